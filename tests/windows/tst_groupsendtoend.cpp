#include "OrvTest.h"

#include "MainWindowRig.h"
#include "PatchWindowRig.h"

#include "core/OrvDockWidget.h"
#include "core/WindowDialogs.h"
#include "light/model/FixtureGroupManager.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/render/LightController.h"
#include "lightwindows/palettes/GroupTileWidget.h"
#include "lightwindows/palettes/GroupWindow.h"
#include "lightwindows/patch/LightPatchHost.h"
#include "lightwindows/patch/LightPatchWindow.h"
#include "windows/Ui_MainWindow.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

using namespace Orvalis::Light;

// The group window in the real main window: a click on a tile of the
// "Groups" dock selects the group's fixtures, and the light patch window's
// sheet follows that selection; groups made or changed in the dock show in
// the sheet's Group column at once.
class TestGroupsEndToEnd : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;

    Ui_MainWindow *ui() const { return m_window->form(); }
    LightSelectionManager *selection() const { return LightController::instance()->selectionManager(); }
    static QStringList sorted(QStringList list)
    {
        std::sort(list.begin(), list.end());
        return list;
    }
    // The fixture uuids of the sheet's selected rows.
    QStringList sheetSelection() const
    {
        auto *table = ui()->lightPatch->patchWindow()->findChild<QTableWidget *>(
            QStringLiteral("lightPatchSheetTable"));
        QStringList uuids;
        for (const QModelIndex &index : table->selectionModel()->selectedRows(0))
            uuids.append(table->item(index.row(), 0)->data(Qt::UserRole).toString());
        return sorted(uuids);
    }
    QTableWidget *sheet() const
    {
        return ui()->lightPatch->patchWindow()->findChild<QTableWidget *>(QStringLiteral("lightPatchSheetTable"));
    }
    // The sheet's Group cell of that fixture; "?" when it has no row.
    QString groupCell(const QString &fixture) const
    {
        QTableWidget *table = sheet();
        for (int row = 0; row < table->rowCount(); ++row) {
            const QTableWidgetItem *id = table->item(row, 0);
            if (id && id->data(Qt::UserRole).toString() == fixture)
                return table->item(row, 2) ? table->item(row, 2)->text() : QString();
        }
        return QStringLiteral("?");
    }
    // The tile of that group in the grid (left tiles wait for deletion).
    GroupTileWidget *gridTile(GroupWindow *window, const QString &name) const
    {
        for (GroupTileWidget *tile : window->findChildren<GroupTileWidget *>()) {
            if (tile->groupName() == name && tile->parentWidget()->layout()->indexOf(tile) >= 0)
                return tile;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        PatchWindowRig::clearLightState();
    }

    void cleanupTestCase()
    {
        PatchWindowRig::clearLightState();
        m_window.reset();
        LightController::instance()->shutdown();
    }

    void clickOnATileSelectsTheGroupsFixtures()
    {
        const FixtureDefinition par = PatchWindowRig::parDefinition("acme::par", "Acme", "Par");
        const QString left = PatchWindowRig::patchFixture(par, 0, 1, 1, 1, QStringLiteral("Left"));
        const QString centre = PatchWindowRig::patchFixture(par, 0, 1, 5, 2, QStringLiteral("Centre"));
        const QString right = PatchWindowRig::patchFixture(par, 0, 1, 9, 3, QStringLiteral("Right"));
        QVERIFY(!left.isEmpty() && !centre.isEmpty() && !right.isEmpty());
        FixtureGroupManager *groups = PatchWindowRig::patch()->groupManager();
        const QString sides = groups->createGroup(QStringLiteral("Sides"), QStringLiteral("#336699"), 1, QString());
        groups->addFixtureToGroup(sides, left);
        groups->addFixtureToGroup(sides, right);
        selection()->setSelection({centre});
        QCOMPARE(sheetSelection(), QStringList{centre});

        OrvDockWidget *dock = ui()->groupDockWidget;
        QCOMPARE(dock->windowTitle(), QStringLiteral("Groups"));
        const QList<GroupWindow *> windows = dock->findChildren<GroupWindow *>();
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows.first()->objectName(), QStringLiteral("GroupWindow"));
        dock->show();
        dock->raise();
        GroupTileWidget *tile = gridTile(windows.first(), QStringLiteral("Sides"));
        QVERIFY(tile);
        QTRY_VERIFY(tile->isVisible());

        QTest::mouseClick(tile, Qt::LeftButton);
        QCOMPARE(sorted(selection()->selectedFixtureUuids()), sorted({left, right}));
        QCOMPARE(selection()->selectedGroupUuids(), QStringList{sides});
        QCOMPARE(sheetSelection(), sorted({left, right}));
        QVERIFY(tile->isSelected());

        // Ctrl on the only selected group empties both.
        QTest::mouseClick(tile, Qt::LeftButton, Qt::ControlModifier);
        QVERIFY(selection()->selectedFixtureUuids().isEmpty());
        QVERIFY(sheetSelection().isEmpty());
        QVERIFY(!tile->isSelected());
    }

    // Each change the dock makes (create from the selection, rename, add and
    // remove the selection, delete) reaches the sheet without a reopen.
    void sheetGroupColumnFollowsTheDock()
    {
        PatchWindowRig::clearLightState();
        const FixtureDefinition par = PatchWindowRig::parDefinition("acme::par", "Acme", "Par");
        const QString front = PatchWindowRig::patchFixture(par, 0, 1, 1, 1, QStringLiteral("Front"));
        const QString back = PatchWindowRig::patchFixture(par, 0, 1, 5, 2, QStringLiteral("Back"));
        QVERIFY(!front.isEmpty() && !back.isEmpty());
        QTRY_COMPARE(groupCell(front), QString());
        QCOMPARE(groupCell(back), QString());
        auto *groups = ui()->groupDockWidget->findChild<GroupWindow *>();
        QVERIFY(groups);
        FixtureGroupManager *manager = PatchWindowRig::patch()->groupManager();

        selection()->setSelection({front, back});
        WindowDialogs::setExecHook([](QDialog *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("groupCreateName"))->setText(QStringLiteral("Wash"));
            return int(QDialog::Accepted);
        });
        groups->findChild<QPushButton *>(QStringLiteral("btnGroupCreateFromSelection"))->click();
        WindowDialogs::setExecHook(nullptr);
        QCOMPARE(manager->groups().size(), 1);
        const QString wash = manager->groups().first().uuid;
        QTRY_COMPARE(groupCell(front), QStringLiteral("Wash"));
        QCOMPARE(groupCell(back), QStringLiteral("Wash"));

        WindowDialogs::setTextHook([](const WindowTextDialog &) { return std::optional<QString>(QStringLiteral("Stage")); });
        groups->onGroupRenameRequested(wash);
        WindowDialogs::setTextHook(nullptr);
        QTRY_COMPARE(groupCell(front), QStringLiteral("Stage"));
        QCOMPARE(groupCell(back), QStringLiteral("Stage"));

        selection()->setSelection({back});
        groups->onGroupRemoveSelectionRequested(wash);
        QTRY_COMPARE(groupCell(back), QString());
        QCOMPARE(groupCell(front), QStringLiteral("Stage"));
        groups->onGroupAddSelectionRequested(wash);
        QTRY_COMPARE(groupCell(back), QStringLiteral("Stage"));

        m_dialogs.answer = QMessageBox::Yes;
        groups->onGroupDeleteRequested(wash);
        m_dialogs.answer = QMessageBox::Discard;
        QVERIFY(manager->groups().isEmpty());
        QTRY_COMPARE(groupCell(front), QString());
        QCOMPARE(groupCell(back), QString());
    }
};

ORV_TEST_MAIN(TestGroupsEndToEnd)
#include "tst_groupsendtoend.moc"
