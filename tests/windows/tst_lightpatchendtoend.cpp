#include "OrvTest.h"

#include "MainWindowRig.h"
#include "PatchWindowLibrary.h"
#include "TestData.h"

#include "core/OrvDockWidget.h"
#include "core/WindowDialogs.h"
#include "light/model/LightPatch.h"
#include "light/render/LightController.h"
#include "lightwindows/patch/FixtureEditorWindow.h"
#include "lightwindows/patch/FixtureSearchModel.h"
#include "lightwindows/patch/LightPatchHost.h"
#include "lightwindows/patch/LightPatchWindow.h"
#include "windows/Ui_MainWindow.h"

#include <QDialogButtonBox>
#include <QTableView>
#include <QTextEdit>

using namespace Orvalis::Light;

// The light patch window in the main window as the program builds it: Open
// Fixture Library files imported through the file question, a search, and a
// definition derived in the fixture editor joining the library.
class TestLightPatchEndToEnd : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;

    Ui_MainWindow *ui() const { return m_window->form(); }
    LightPatchWindow *patchWindow() const { return ui()->lightPatch->patchWindow(); }
    template<typename T>
    T *child(const char *name) const
    {
        return patchWindow()->findChild<T *>(QLatin1String(name));
    }
    QStringList shownModels() const
    {
        QStringList models;
        for (const FixtureDefinition &definition : patchWindow()->findChild<FixtureSearchModel *>()->definitions())
            models.append(definition.model);
        return models;
    }

private slots:
    void initTestCase()
    {
        // A start with no definition of the user's from an earlier run.
        QVERIFY(PatchWindowLibrary::clearUserLibrary());
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        WindowDialogs::setFilesHook(nullptr);
        m_window.reset();
        PatchWindowLibrary::clearUserLibrary();
        QCOMPARE(LightController::instance()->patch()->libraryManager(), nullptr);
        LightController::instance()->shutdown();
    }

    void dockHoldsTheWindow()
    {
        OrvDockWidget *dock = ui()->lightPatchDockWidget;
        QCOMPARE(dock->windowTitle(), QStringLiteral("Light Patch"));
        const QList<LightPatchWindow *> windows = dock->findChildren<LightPatchWindow *>();
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows.first(), patchWindow());
        QCOMPARE(LightController::instance()->patch()->libraryManager(), &patchWindow()->libraryManager());
    }

    void importSearchAndDeriveADefinition()
    {
        const int before = patchWindow()->libraryManager().count();
        const int boxesBefore = m_dialogs.asked.size();
        const QStringList files{TestData::ofl("etc/source-four-led-series-2-daylight-hd.json"),
                                TestData::ofl("generic/pan-tilt.json"), TestData::ofl("manufacturers.json")};
        for (const QString &file : files)
            ORV_REQUIRE_TEST_DATA(file);
        WindowDialogs::setFilesHook([&files](const QString &, const QString &, const QString &) { return files; });
        child<QPushButton>("btnLightPatchImportLibrary")->click();
        QCOMPARE(patchWindow()->libraryManager().count(), before + 2);
        QCOMPARE(child<QTextEdit>("lightPatchMessages")->toPlainText(), "Fichier ignore: " + files.at(2));

        child<QLineEdit>("lightPatchSearchField")->setText(QStringLiteral("pan"));
        const int row = shownModels().indexOf(QStringLiteral("Pan/Tilt Fader"));
        QVERIFY2(row >= 0, qPrintable(shownModels().join(", ")));
        auto *table = child<QTableView>("lightPatchLibraryTable");
        table->setCurrentIndex(table->model()->index(row, 0));

        child<QPushButton>("btnLightPatchOpenFixtureEditor")->click();
        auto *editor = patchWindow()->findChild<FixtureEditorWindow *>();
        QVERIFY(editor);
        QTRY_VERIFY(editor->isVisible());
        QCOMPARE(editor->definition().model, QStringLiteral("Pan/Tilt Fader"));
        QLineEdit *modelField = nullptr;
        for (QLineEdit *field : editor->findChildren<QLineEdit *>()) {
            if (field->placeholderText() == QLatin1String("Modele"))
                modelField = field;
        }
        QVERIFY(modelField);
        modelField->setText(QStringLiteral("Pan/Tilt Fader B"));
        editor->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->click();

        QTRY_VERIFY(!editor->isVisible());
        QCOMPARE(patchWindow()->libraryManager().count(), before + 3);
        QVERIFY(shownModels().contains(QStringLiteral("Pan/Tilt Fader B")));
        const QString manufacturer = editor->definition().manufacturer.trimmed();
        const FixtureDefinition derived = patchWindow()->libraryManager().definitionById(
            manufacturer + QStringLiteral("::Pan/Tilt Fader B"));
        QVERIFY(derived.isValid());
        QCOMPARE(derived.modes.size(), editor->definition().modes.size());
        QVERIFY(child<QTextEdit>("lightPatchMessages")
                    ->toPlainText()
                    .startsWith(QStringLiteral("Definition %1 - Pan/Tilt Fader B sauvegardee.").arg(manufacturer)));
        QCOMPARE(m_dialogs.asked.size(), boxesBefore);
    }
};

ORV_TEST_MAIN(TestLightPatchEndToEnd)
#include "tst_lightpatchendtoend.moc"
