/*
 * Drives the main window's light patch through its own buttons and fields, answering the file
 * question with a hook, then reads the outcome from the library count, the search model and the
 * message pane. All tests share the one window built at the start, so definitions, search text and
 * messages left by one test are still there for the next. Counts are therefore compared with a
 * value taken at the start of each test. The user library is emptied before the window is built
 * and again after it is destroyed.
 */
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
#include <QTemporaryDir>
#include <QTextEdit>

using namespace Orvalis::Light;

// The light patch window in the main window as the program builds it: Open
// Fixture Library files imported through the file question, a search, and a
// definition derived in the fixture editor joining the library.
class TestLightPatchEndToEnd : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    // Held by pointer so that the window can be built after the startup preparation and destroyed
    // before the last checks of cleanupTestCase.
    std::unique_ptr<MainWindow> m_window;

    Ui_MainWindow *ui() const { return m_window->form(); }
    LightPatchWindow *patchWindow() const { return ui()->lightPatch->patchWindow(); }
    template<typename T>
    T *child(const char *name) const
    {
        // Both the type and the object name must match a descendant of the patch window; otherwise
        // the result is null, and callers here use it directly.
        return patchWindow()->findChild<T *>(QLatin1String(name));
    }
    QStringList shownModels() const
    {
        QStringList models;
        // Keeps the search model's order, so a position in this list can serve as a row of the
        // library table.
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
        // The window goes first: the patch points at the library manager its patch window owns,
        // and the check below expects that pointer to be null once the owner is gone.
        m_window.reset();
        PatchWindowLibrary::clearUserLibrary();
        QCOMPARE(LightController::instance()->patch()->libraryManager(), nullptr);
        LightController::instance()->shutdown();
    }

    void dockHoldsTheWindow()
    {
        OrvDockWidget *dock = ui()->lightPatchDockWidget;
        QCOMPARE(dock->windowTitle(), QStringLiteral("Light Patch"));
        // The search is recursive, so a second patch window nested anywhere in the dock would be
        // counted too.
        const QList<LightPatchWindow *> windows = dock->findChildren<LightPatchWindow *>();
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows.first(), patchWindow());
        QCOMPARE(LightController::instance()->patch()->libraryManager(), &patchWindow()->libraryManager());
    }

    void importSearchAndDeriveADefinition()
    {
        const int before = patchWindow()->libraryManager().count();
        const int boxesBefore = m_dialogs.asked.size();
        // Two fixtures and one file that is no fixture: the count must rise by 2, and the only
        // message must name the third file.
        const QStringList files{TestData::ofl("etc/source-four-led-series-2-daylight-hd.json"),
                                TestData::ofl("generic/pan-tilt.json"), TestData::ofl("manufacturers.json")};
        for (const QString &file : files)
            ORV_REQUIRE_TEST_DATA(file);
        // The lambda holds the list by reference, so it is good only within this test; the next
        // test sets its own hook before it clicks import.
        WindowDialogs::setFilesHook([&files](const QString &, const QString &, const QString &) { return files; });
        child<QPushButton>("btnLightPatchImportLibrary")->click();
        QCOMPARE(patchWindow()->libraryManager().count(), before + 2);
        QCOMPARE(child<QTextEdit>("lightPatchMessages")->toPlainText(), "Fichier ignore: " + files.at(2));

        child<QLineEdit>("lightPatchSearchField")->setText(QStringLiteral("pan"));
        // Read straight after the text is set, without waiting, so the filter has to apply
        // synchronously.
        const int row = shownModels().indexOf(QStringLiteral("Pan/Tilt Fader"));
        QVERIFY2(row >= 0, qPrintable(shownModels().join(", ")));
        auto *table = child<QTableView>("lightPatchLibraryTable");
        table->setCurrentIndex(table->model()->index(row, 0));

        child<QPushButton>("btnLightPatchOpenFixtureEditor")->click();
        auto *editor = patchWindow()->findChild<FixtureEditorWindow *>();
        QVERIFY(editor);
        QTRY_VERIFY(editor->isVisible());
        QCOMPARE(editor->definition().model, QStringLiteral("Pan/Tilt Fader"));
        // The field is recognised by its placeholder text, so a change to that wording makes this
        // lookup fail.
        QLineEdit *modelField = nullptr;
        for (QLineEdit *field : editor->findChildren<QLineEdit *>()) {
            if (field->placeholderText() == QLatin1String("Modele"))
                modelField = field;
        }
        QVERIFY(modelField);
        modelField->setText(QStringLiteral("Pan/Tilt Fader B"));
        editor->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->click();

        QTRY_VERIFY(!editor->isVisible());
        // Two imports plus the derived definition: saving under a new model name adds an entry and
        // leaves the source definition in place.
        QCOMPARE(patchWindow()->libraryManager().count(), before + 3);
        // The search for "pan" is still active, and the new name matches it.
        QVERIFY(shownModels().contains(QStringLiteral("Pan/Tilt Fader B")));
        const QString manufacturer = editor->definition().manufacturer.trimmed();
        // The library id is the trimmed manufacturer, "::" and the model name.
        const FixtureDefinition derived = patchWindow()->libraryManager().definitionById(
            manufacturer + QStringLiteral("::Pan/Tilt Fader B"));
        QVERIFY(derived.isValid());
        QCOMPARE(derived.modes.size(), editor->definition().modes.size());
        QVERIFY(child<QTextEdit>("lightPatchMessages")
                    ->toPlainText()
                    .startsWith(QStringLiteral("Definition %1 - Pan/Tilt Fader B sauvegardee.").arg(manufacturer)));
        // Neither the import, with its ignored file, nor the save may have raised a dialog box.
        QCOMPARE(m_dialogs.asked.size(), boxesBefore);
    }

    // The import report says what each file left out, and why: a redirect
    // whose target is missing, a partial mode whose pixels resolve only in
    // part; a redirect whose target is there is followed.
    void importReportNamesWhatIsLeftOut()
    {
        const QString redirect = TestData::ofl("cameo/ts60.json");
        const QString stand = TestData::ofl("cameo/auro-spot-400.json");
        ORV_REQUIRE_TEST_DATA(redirect);
        ORV_REQUIRE_TEST_DATA(stand);
        QTemporaryDir library;
        // The matrix has pixels 1 and 2 but the mode also lists "Red 3", so exactly one channel
        // cannot be resolved and the report counts 1.
        const QString partial = library.filePath(QStringLiteral("acme/strip.json"));
        QVERIFY(PatchWindowLibrary::writeFile(
            partial, R"({"name": "Strip", "templateChannels": {"Red $pixelKey": {"capability": {"type": "ColorIntensity",
                "color": "Red"}}}, "matrix": {"pixelKeys": [["1", "2"]]},
                "modes": [{"name": "2px", "channels": ["Red 1", "Red 2", "Red 3"]}]})"));
        const QString followed = library.filePath(QStringLiteral("cameo/ts60.json"));
        // QFile::copy does not create directories, so the folder must exist before the two copies.
        QVERIFY(QDir().mkpath(library.filePath(QStringLiteral("cameo"))));
        QVERIFY(QFile::copy(redirect, followed));
        // Another fixture's file is copied under the name the redirect points to, so the same
        // redirect that fails in the test data resolves here.
        QVERIFY(QFile::copy(stand, library.filePath(QStringLiteral("cameo/ts-60-rgbw.json"))));

        const int before = patchWindow()->libraryManager().count();
        const QStringList files{redirect, partial, followed};
        WindowDialogs::setFilesHook([&files](const QString &, const QString &, const QString &) { return files; });
        child<QPushButton>("btnLightPatchImportLibrary")->click();
        // The partial fixture and the followed redirect are added; the redirect without a target
        // adds nothing.
        QCOMPARE(patchWindow()->libraryManager().count(), before + 2);
        // The whole text is compared: one line per problem in the order of the files, nothing for
        // the followed redirect, and nothing left from the previous import.
        QCOMPARE(child<QTextEdit>("lightPatchMessages")->toPlainText(),
                 QStringList({"Redirection non suivie dans " + redirect + ": fichier cible "
                                  + TestData::ofl("cameo/ts-60-rgbw.json") + " absent",
                              "[FixtureLibraryManager] Mode partiel : fixture=\"Strip\" mode=\"2px\" "
                              "reason=\"1 canaux remplacés par des génériques\""})
                     .join('\n'));
        child<QLineEdit>("lightPatchSearchField")->setText(QStringLiteral("ts60"));
        // The followed definition is listed as "ts60", after the redirect and not after the file
        // it leads to.
        QCOMPARE(shownModels(), QStringList{"ts60"});
    }
};

ORV_TEST_MAIN(TestLightPatchEndToEnd)
#include "tst_lightpatchendtoend.moc"
