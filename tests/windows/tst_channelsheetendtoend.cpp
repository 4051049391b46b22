#include "OrvTest.h"

#include "LightWindowRig.h"
#include "MainWindowRig.h"

#include "core/Utility.h"
#include "core/controls/Label.h"
#include "core/controls/MainBouton.h"
#include "cues/TableauCue.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightProgrammer.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/programmer/ProgrammerWindow.h"
#include "lightwindows/sheets/ChannelSheet.h"
#include "lightwindows/sheets/ChannelSheetModel.h"
#include "lightwindows/sheets/ChannelSheetWindow.h"
#include "lightwindows/sheets/DmxSheetWidget.h"
#include "lightwindows/sheets/LightChanel.h"
#include "lightwindows/sheets/Ui_DmxSheet.h"
#include "lightwindows/sheets/Ui_LightChanel.h"
#include "lightwindows/strips/ClipLight.h"
#include "tracks/Mixer.h"
#include "windows/Ui_MainWindow.h"
#include "windows/keyboards/LightKeyBoard.h"
#include "windows/keyboards/MainKeyBoard.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QUdpSocket>

using namespace Orvalis::Light;

namespace {

// Two refresh intervals of the sheet: what the operator waits at most.
constexpr int kIntervalMs = 500;

} // namespace

// The channel sheet in the window as the program builds it: a light cue
// fired by Space shows in the sheet in the track colour, and a level typed
// into the sheet reaches the programmer and the rendered frame.
class TestChannelSheetEndToEnd : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;
    QUdpSocket m_receiver;
    QTemporaryDir m_dir;

    Ui_MainWindow *ui() const { return m_window->form(); }
    ChannelSheetWindow *sheet() const
    {
        auto *host = m_window->findChild<ChannelSheet *>(QStringLiteral("lightChannels"));
        return host ? host->channelSheetWindow() : nullptr;
    }
    static int lightColumn(TableauCue *table)
    {
        for (int column = 0; column < table->columnCount(); ++column) {
            const int type = Mixer::getColumnType(column);
            if (type >= 0 && (type & 4) != 0)
                return column;
        }
        return -1;
    }

private slots:
    void initTestCase()
    {
        qputenv("ORVALIS_LIGHT_UI_REFRESH_MS", QByteArray::number(kIntervalMs));
        QVERIFY(m_dir.isValid());
        const QString show = m_dir.filePath(QStringLiteral("sheets.orv"));
        Utility::setFileDialogHook([show](bool, int, const QString &, const QString &) { return show; });
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        QVERIFY(m_receiver.bind(QHostAddress::LocalHost, 0));
        QVERIFY(LightWindowRig::patchLoopbackDimmers({QStringLiteral("dim1")}, m_receiver.localPort()));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        Utility::setFileDialogHook(nullptr);
        m_window.reset();
        LightController::instance()->shutdown();
        qunsetenv("ORVALIS_LIGHT_UI_REFRESH_MS");
    }

    void cueShowsInTheSheetAndTypedLevelsReachTheOutput()
    {
        QVERIFY(sheet());
        LightProgrammer *programmer = LightController::instance()->programmer();
        LightRenderEngine *engine = LightRenderEngine::instance();

        // A cue at 50 % recorded from the programmer, then the programmer cleared.
        programmer->setFadeMs(0);
        programmer->setParameterImmediate(QStringLiteral("dim1"), QStringLiteral("Dimmer"), 0.5,
                                          QStringLiteral("Test"));
        TableauCue *table = ui()->tableCue;
        const int column = lightColumn(table);
        QVERIFY2(column >= 0, "the window has no light track");
        if (table->rowCount() < 1)
            table->addSceneCmd(-1, -1, QJsonObject());
        table->setCurrentCell(0, column);
        auto *send = m_window->findChild<ProgrammerWindow *>()->findChild<QPushButton *>(
            QStringLiteral("btnProgrammerRecordCue"));
        QVERIFY(send);
        send->click();
        auto *clip = qobject_cast<ClipLight *>(table->clipAt(0, column).data());
        QVERIFY(clip);
        // A fade of 0 stands for the default fade: 1 ms is no fade.
        clip->setFadeInMs(1);
        clip->setFadeOutMs(1);
        m_window->lightKeyBoard()->triggerClear();
        QTRY_VERIFY(programmer->isEmpty());

        // The sheet takes the patch in at its next refresh.
        ChannelSheetModel *model = sheet()->model();
        QTRY_VERIFY(model->columnForParameter(QStringLiteral("Dimmer")) >= 0);
        const int dimmer = model->columnForParameter(QStringLiteral("Dimmer"));
        QTRY_COMPARE(model->index(0, dimmer).data().toString(), QStringLiteral("0%"));

        // Space on the cue table fires the cue.
        table->setPressetAt(0);
        QApplication::setActiveWindow(m_window.get());
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(model->index(0, dimmer).data().toString(), QStringLiteral("50%"), 2 * kIntervalMs);
        QCOMPARE(model->index(0, dimmer).data(Qt::BackgroundRole).value<QColor>(), QColor(60, 179, 113, 95));
        QCOMPARE(model->index(0, model->sourceColumn()).data().toString(), QStringLiteral("Track"));

        // 80 typed into the cell, as the operator types it.
        QTableView *view = sheet()->table();
        const QModelIndex cell = model->index(0, dimmer);
        QApplication::setActiveWindow(m_window.get());
        view->setFocus();
        view->setCurrentIndex(cell);
        // The first key opens the cell's editor, which takes the rest.
        QTest::keyClick(view, Qt::Key_8);
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && editor != view);
        QTest::keyClick(editor, Qt::Key_0);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(programmer->parameterValue(QStringLiteral("dim1"), QStringLiteral("dimmer")), 0.8);
        QCOMPARE(programmer->entry(QStringLiteral("dim1"), QStringLiteral("dimmer")).origin,
                 QStringLiteral("ChannelSheet"));
        QTRY_COMPARE(quint8(engine->frame(1).data.at(0)), quint8(204));
        QTRY_COMPARE(model->index(0, dimmer).data().toString(), QStringLiteral("80%"));
    }

    // Four dimmers at the same level on universes 1 and 2: the grouping
    // chosen with the keyboard shows its rows at once and comes back with
    // the show; the DMX dock shows the universe chosen at once.
    void groupingStatusReopenAndTheDmxDock()
    {
        QVERIFY(sheet());
        LightController *light = LightController::instance();
        LightProgrammer *programmer = light->programmer();
        LightRenderEngine *engine = LightRenderEngine::instance();
        const auto definition = LightWindowRig::dimmerDefinition();
        QVERIFY(light->patch()->insertFixture(rigFixture(QStringLiteral("dim2"), definition, 2, 1, 2)));
        QVERIFY(light->patch()->insertFixture(rigFixture(QStringLiteral("dim3"), definition, 3, 1, 3)));
        QVERIFY(light->patch()->insertFixture(rigFixture(QStringLiteral("dim4"), definition, 4, 2, 1)));
        for (const char *uuid : {"dim1", "dim2", "dim3", "dim4"})
            programmer->setParameterImmediate(QString::fromLatin1(uuid), QStringLiteral("Dimmer"), 0.4,
                                              QStringLiteral("Test"));
        QTRY_COMPARE(quint8(engine->frame(2).data.at(0)), quint8(102));
        ChannelSheetModel *model = sheet()->model();
        auto *status = sheet()->findChild<QLabel *>(QStringLiteral("channelSheetStatus"));
        QVERIFY(status);
        QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("1 rows (1 grouped)"), 4 * kIntervalMs);
        QCOMPARE(model->index(0, model->universeColumn()).data().toString(), QStringLiteral("mixed"));

        // "No grouping", chosen with the arrow key: four rows shown at once.
        QComboBox *grouping = sheet()->findChildren<QComboBox *>().value(0);
        QVERIFY(grouping);
        QCOMPARE(grouping->currentText(), QStringLiteral("Group identical values"));
        QApplication::setActiveWindow(m_window.get());
        grouping->setFocus();
        QTest::keyClick(grouping, Qt::Key_Up);
        QCOMPARE(grouping->currentText(), QStringLiteral("No grouping"));
        QCOMPARE(status->text(), QStringLiteral("4 rows (0 grouped)"));

        // Saved, changed, the show opened again: "No grouping" again.
        m_window->saveAs(m_dir.filePath(QStringLiteral("sheets.orv")));
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("sheets.orv"))));
        grouping->setCurrentIndex(1);
        QCOMPARE(status->text(), QStringLiteral("1 rows (1 grouped)"));
        m_window->load();
        QVERIFY(sheet());
        grouping = sheet()->findChildren<QComboBox *>().value(0);
        QCOMPARE(grouping->currentText(), QStringLiteral("No grouping"));
        QCOMPARE(sheet()->model()->groupingMode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(sheet()->findChild<QLabel *>(QStringLiteral("channelSheetStatus"))->text(),
                                  QStringLiteral("4 rows (0 grouped)"), 4 * kIntervalMs);

        // The DMX dock on universe 1, whose channel 2 is dimmer 2 at 40 %;
        // channel 2 of universe 2 is at 0.
        auto *dock = m_window->findChild<DmxSheetWidget *>(QStringLiteral("dmxWidget"));
        QVERIFY(dock);
        QSpinBox *universe = dock->form()->spinBoxuniverse;
        QCOMPARE(universe->value(), 1);
        QLabel *channelTwo = dock->cells().at(1)->form()->LightValueLabel;
        QTRY_COMPARE(channelTwo->text(), QStringLiteral("102"));
        universe->setFocus();
        QTest::keyClick(universe, Qt::Key_Up);
        QCOMPARE(universe->value(), 2);
        QCOMPARE(channelTwo->text(), QStringLiteral("0"));
        QCOMPARE(dock->cells().at(0)->form()->LightValueLabel->text(), QStringLiteral("102"));
        QTest::keyClick(universe, Qt::Key_Down);
        QCOMPARE(channelTwo->text(), QStringLiteral("102"));
        programmer->clearImmediately();
    }
};

ORV_TEST_MAIN(TestChannelSheetEndToEnd)
#include "tst_channelsheetendtoend.moc"
