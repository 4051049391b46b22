/*
 * Drives a LightPatchWindow through its named widgets, with hooks answering the dialogs, then
 * compares the widgets, the window's library manager and the patch. The patch and the user library
 * folder outlive a window and are shared by the tests, so init() and cleanup() clear both. Three
 * fixtures are written once by initTestCase(), and init() points a new window at them, which is
 * the state a test starts from. Tests that replay a start destroy the window, build another
 * without setting a library path, and use libraryRead() where they need the finished read.
 */
#include "OrvTest.h"

#include "FakeTranslator.h"
#include "PatchWindowLibrary.h"
#include "PatchWindowRig.h"
#include "TestData.h"
#include "core/WindowDialogs.h"
#include "light/library/FixtureLibraryImporter.h"
#include "light/library/FixtureLibraryManager.h"
#include "light/model/LightPatch.h"
#include "light/model/LightProjectSerializer.h"
#include "light/render/LightController.h"
#include "lightwindows/patch/FixtureEditorWindow.h"
#include "lightwindows/patch/FixtureSearchModel.h"
#include "lightwindows/patch/LightPatchHost.h"
#include "lightwindows/patch/LightPatchWindow.h"
#include "lightwindows/patch/Ui_LightPatch.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>

#include <memory>

using namespace Orvalis::Light;
using namespace PatchWindowLibrary;
using namespace PatchWindowRig;

// The light patch window's library tab: search and filters, the selected
// definition, imports, definitions saved from the editor, and the patch
// never resolving through the library of a window that is gone.
class TestLightPatchWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_library;
    // Filled by the hook set in initTestCase() and emptied by init(). It must be empty again at
    // cleanup(), so an unexpected message box fails the test that caused it.
    QList<WindowDialog> m_boxes;
    // Tests replace this window to replay a start. Widgets, models and references to its library
    // manager taken earlier die with it and have to be fetched again.
    std::unique_ptr<LightPatchWindow> m_window;

    // Looks the widget up at each call instead of keeping a pointer, so the accessors below stay
    // right after m_window has been replaced.
    template<typename T>
    T *child(const char *name) const
    {
        return namedChild<T>(m_window.get(), name);
    }
    QLineEdit *searchField() const { return child<QLineEdit>("lightPatchSearchField"); }
    QComboBox *manufacturerFilter() const { return child<QComboBox>("lightPatchManufacturerFilter"); }
    QComboBox *categoryFilter() const { return child<QComboBox>("lightPatchCategoryFilter"); }
    QTableView *table() const { return child<QTableView>("lightPatchLibraryTable"); }
    FixtureSearchModel *model() const { return m_window->findChild<FixtureSearchModel *>(); }
    QString messages() const { return child<QTextEdit>("lightPatchMessages")->toPlainText(); }

    // Keeps the order of the model's rows, so an index in this list is also a row of the table.
    // definitionBoxAndTableNameOneDefinition() relies on that.
    QStringList shownModels() const
    {
        QStringList models;
        for (const FixtureDefinition &definition : model()->definitions())
            models.append(definition.model);
        return models;
    }
    // The files of the user library, by name.
    static QStringList userLibraryFiles()
    {
        // Lists plain files directly in the folder. Subfolders and what they hold are left out, so
        // the tests that count or name these files expect definitions to be written at the top
        // level.
        return QDir(FixtureLibraryManager::defaultUserLibraryPath()).entryList(QDir::Files, QDir::Name);
    }
    // Imports those files through the import button.
    void importFiles(const QStringList &files)
    {
        // The list is captured by copy because the hook outlives this call: it stays set until
        // another one replaces it or cleanup() removes it.
        WindowDialogs::setFilesHook([files](const QString &, const QString &, const QString &) { return files; });
        child<QPushButton>("btnLightPatchImportLibrary")->click();
    }
    // Saves the definition from the editor opened with the library button.
    void saveFromEditor(const FixtureDefinition &definition)
    {
        // The editor's signal is emitted directly, so its form takes no part and the definition
        // arrives exactly as given. A failed QVERIFY leaves this helper only; the calling test is
        // marked as failed but runs on.
        child<QPushButton>("btnLightPatchOpenFixtureEditor")->click();
        auto *editor = m_window->findChild<FixtureEditorWindow *>();
        QVERIFY(editor);
        emit editor->definitionSaved(definition);
    }
    void clearPatch()
    {
        // The uuids are gathered first, so the patch is not changed while its fixtures are being
        // walked.
        QStringList uuids;
        for (const FixtureInstance &fixture : patch()->fixtures())
            uuids.append(fixture.uuid);
        patch()->removeFixtures(uuids);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_library.isValid());
        // The three fixtures are chosen so that the filters tell them apart: the footprints are
        // 18, 12 with 16, and 8, two of them share "Color Changer", and one stands alone with its
        // manufacturer.
        QVERIFY(writeFixture(m_library.path(), "acme", "Spot 18", {18}, {"Moving Head"}));
        QVERIFY(writeFixture(m_library.path(), "acme", "Par 12", {12, 16}, {"Color Changer"}));
        QVERIFY(writeFixture(m_library.path(), "beta", "Wash 8", {8}, {"Color Changer", "Dimmer"}));
        // Answering at once keeps a modal box from blocking the run, and Cancel is the answer the
        // tested code receives.
        WindowDialogs::setHook([this](const WindowDialog &dialog) {
            m_boxes.append(dialog);
            return QMessageBox::Cancel;
        });
    }

    void init()
    {
        m_boxes.clear();
        clearPatch();
        // The user library has to be cleared before the window is built, since a new window reads
        // it. A definition left there by another test could upset the count of 3 below.
        QVERIFY(clearUserLibrary());
        m_window = std::make_unique<LightPatchWindow>();
        m_window->setLibraryPath(m_library.path());
        // Compared without waiting, so the library is expected to be complete when
        // setLibraryPath() returns.
        QCOMPARE(m_window->libraryManager().count(), 3);
    }

    void cleanup()
    {
        // The window goes before the patch and the folder are cleared, so it does not react to
        // either. The check for boxes comes last: it also covers boxes opened during this
        // teardown, and its failure cannot skip the clearing.
        m_window.reset();
        WindowDialogs::setFilesHook(nullptr);
        clearPatch();
        QVERIFY(clearUserLibrary());
        QVERIFY(m_boxes.isEmpty());
    }

    // The hook captures this object, so it must be gone before the object is.
    void cleanupTestCase() { WindowDialogs::setHook(nullptr); }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QStringList>("models");

        const QStringList all{"Par 12", "Spot 18", "Wash 8"};
        // A maximum of 0 means no upper limit, as a minimum of 0 means no lower one: with both at
        // 0 and a blank text, the three fixtures stay.
        QTest::newRow("blanks are no filter") << "   " << "" << "" << 0 << 0 << all;
        QTest::newRow("max 16 hides 18 channels") << "" << "" << "" << 0 << 16 << QStringList{"Par 12", "Wash 8"};
        // Here the maximum is 0 while the minimum is 12, and the fixture of 18 channels must still
        // show. Reading 0 as a real limit would leave the list empty.
        QTest::newRow("min 12") << "" << "" << "" << 12 << 0 << QStringList{"Par 12", "Spot 18"};
        QTest::newRow("text, any case") << "WASH" << "" << "" << 0 << 0 << QStringList{"Wash 8"};
        // Neither model nor manufacturer contains "16ch"; the match comes from the second mode of
        // "Par 12".
        QTest::newRow("text in a mode name") << "16ch" << "" << "" << 0 << 0 << QStringList{"Par 12"};
        QTest::newRow("manufacturer") << "" << "beta" << "" << 0 << 0 << QStringList{"Wash 8"};
        // The category alone would keep "Par 12" and "Wash 8", and the text then drops the second.
        // Filters narrow each other.
        QTest::newRow("category and text")
            << "par" << "" << "Color Changer" << 0 << 0 << QStringList{"Par 12"};
    }

    void search()
    {
        QFETCH(QString, text);
        QFETCH(QString, manufacturer);
        QFETCH(QString, category);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(QStringList, models);

        // Filled from the library, not only after an import.
        QCOMPARE(entries(manufacturerFilter()), (QStringList{"Tous", "acme", "beta"}));
        QCOMPARE(entries(categoryFilter()), (QStringList{"Toutes", "Color Changer", "Dimmer", "Moving Head"}));

        // An empty value leaves the box on its first entry, "Tous" or "Toutes", which stands for
        // no filter.
        if (!manufacturer.isEmpty())
            manufacturerFilter()->setCurrentText(manufacturer);
        if (!category.isEmpty())
            categoryFilter()->setCurrentText(category);
        child<QSpinBox>("lightPatchMinFootprint")->setValue(minimum);
        child<QSpinBox>("lightPatchMaxFootprint")->setValue(maximum);
        searchField()->setText(text);

        // Sorted before comparing, because the expected lists are alphabetical and the order of
        // the rows is not what this test is about.
        QStringList shown = shownModels();
        shown.sort();
        QCOMPARE(shown, models);
        // The first result is the selected definition, in the table and the
        // "Ajout" tab alike.
        QCOMPARE(table()->currentIndex().row(), 0);
        QCOMPARE(m_window->selectedLibraryRow(), 0);
        // The box offers the filtered definitions, not the whole library: with "max 16" it holds 2
        // entries.
        QCOMPARE(child<QComboBox>("lightPatchDefinitionCombo")->count(), models.size());
        QCOMPARE(child<QComboBox>("lightPatchDefinitionCombo")->currentIndex(), 0);
        QVERIFY(child<QLabel>("lightPatchEmptyLibraryLabel")->isHidden());
        QVERIFY(child<QPushButton>("btnLightPatchBrowseLibrary")->isHidden());
    }

    void noMatchAndEmptyLibrary()
    {
        auto *label = child<QLabel>("lightPatchEmptyLibraryLabel");
        auto *browse = child<QPushButton>("btnLightPatchBrowseLibrary");
        searchField()->setText(QStringLiteral("nothing like this"));
        QCOMPARE(model()->rowCount(), 0);
        // isHidden() is asked instead of isVisible(), because this test does not show the window,
        // and a child of an unshown window is never visible even when it was not hidden itself.
        QVERIFY(!label->isHidden());
        QCOMPARE(label->text(), QStringLiteral("Aucun resultat"));
        QVERIFY(browse->isHidden());
        // No result means no selection: the row is -1, the value for which the model gives an
        // invalid definition.
        QCOMPARE(m_window->selectedLibraryRow(), -1);
        QCOMPARE(child<QLabel>("lightPatchLibrarySummary")->text(),
                 QStringLiteral("Projecteur bibliotheque selectionne : aucun"));
        QVERIFY(!child<QPushButton>("btnPatchSheetReplaceSelection")->isEnabled());

        // A folder without fixtures empties the library.
        QTemporaryDir empty;
        // The new folder is set while the hopeless search still stands, and the search is cleared
        // afterwards. Only then can an empty list come from the library alone, which has its own
        // text and shows the browse button.
        m_window->setLibraryPath(empty.path());
        searchField()->clear();
        QCOMPARE(label->text(), QStringLiteral("Bibliotheque projecteurs vide"));
        QVERIFY(!label->isHidden());
        QVERIFY(!browse->isHidden());
        QCOMPARE(entries(manufacturerFilter()), QStringList{"Tous"});
    }

    void definitionBoxAndTableNameOneDefinition()
    {
        auto *definitions = child<QComboBox>("lightPatchDefinitionCombo");
        auto *modes = child<QComboBox>("lightPatchModeCombo");
        // The row is looked up instead of being written down, so the test does not depend on how
        // the table orders its definitions.
        const int par = shownModels().indexOf(QStringLiteral("Par 12"));
        QVERIFY(par >= 0);

        // Choosing in the box moves the table.
        definitions->setCurrentIndex(par);
        QCOMPARE(table()->currentIndex().row(), par);
        QCOMPARE(m_window->selectedLibraryRow(), par);
        QCOMPARE(entries(modes), (QStringList{"12ch (12 ch)", "16ch (16 ch)"}));
        // The summary describes the first mode: 12 channels and 12 parameters, although the second
        // mode has 16.
        QCOMPARE(child<QLabel>("lightPatchLibrarySummary")->text(),
                 QStringLiteral("Fabricant : acme\nModele : Par 12\nCanaux : 12\nParametres : Dimmer, Ch 2, Ch 3, Ch 4, "
                                "Ch 5, Ch 6, Ch 7, Ch 8, Ch 9, Ch 10, Ch 11, Ch 12"));
        QCOMPARE(entries(child<QComboBox>("lightPatchLibraryModeCombo")), entries(modes));

        // Choosing in the table moves the box.
        const int other = par == 0 ? 1 : 0;
        // Column 2 is used to show that the row decides, whichever of its cells becomes current.
        table()->setCurrentIndex(model()->index(other, 2));
        QCOMPARE(definitions->currentIndex(), other);
        QCOMPARE(modes->count(), model()->definitionAt(other).modes.size());
    }

    void filtersFollowTheLibrary()
    {
        categoryFilter()->setCurrentText(QStringLiteral("Color Changer"));
        // "Par 12" and "Wash 8" carry this category.
        QCOMPARE(model()->rowCount(), 2);

        // A definition saved from the editor brings its manufacturer; the
        // category chosen stays, and so does the search.
        child<QPushButton>("btnLightPatchOpenFixtureEditor")->click();
        auto *editor = m_window->findChild<FixtureEditorWindow *>();
        QVERIFY(editor);
        FixtureDefinition custom = parDefinition(QStringLiteral("gamma::led"), QStringLiteral("gamma"),
                                                 QStringLiteral("Led"));
        // The new definition needs the chosen category, or the filter that stays in place would
        // hide it and the count below would remain at 2 instead of reaching 3.
        custom.categories = QStringList{QStringLiteral("Color Changer")};
        emit editor->definitionSaved(custom);
        QCOMPARE(entries(manufacturerFilter()), (QStringList{"Tous", "acme", "beta", "gamma"}));
        QCOMPARE(categoryFilter()->currentText(), QStringLiteral("Color Changer"));
        QCOMPARE(model()->rowCount(), 3);

        // A library without that category: back on "Toutes", everything shown.
        QTemporaryDir other;
        QVERIFY(writeFixture(other.path(), "delta", "Blinder", {2}, {"Blinder"}));
        // Setting a path replaces the contents as a whole, the definition just saved included:
        // neither its model nor its "Color Changer" is left in the lists below.
        m_window->setLibraryPath(other.path());
        QCOMPARE(categoryFilter()->currentIndex(), 0);
        QCOMPARE(entries(categoryFilter()), (QStringList{"Toutes", "Blinder"}));
        QCOMPARE(shownModels(), QStringList{"Blinder"});
    }

    void import_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("added");
        QTest::addColumn<QString>("message");

        const QString dir = TestData::oflFolder() + QLatin1Char('/');
        // A file that is not a fixture is reported by name and does not stop the others: one of
        // the two is added.
        QTest::newRow("one refused") << QStringList{dir + "generic/pan-tilt.json", dir + "manufacturers.json"} << 1
                                     << "Fichier ignore: " + dir + "manufacturers.json";
        QTest::newRow("two accepted")
            << QStringList{dir + "generic/pan-tilt.json", dir + "etc/source-four-led-series-2-daylight-hd.json"} << 2
            << QStringLiteral("2 definitions importees.");
        // The target is expected beside the redirecting file, and the message names both files, so
        // that the user knows which one to fetch.
        QTest::newRow("redirect without its target: the reason")
            << QStringList{dir + "cameo/ts60.json", dir + "generic/pan-tilt.json"} << 1
            << "Redirection non suivie dans " + dir + "cameo/ts60.json: fichier cible " + dir
                   + "cameo/ts-60-rgbw.json absent";
        // An empty list is what a cancelled file dialog gives. The empty message here stands for
        // an untouched message area, not for an empty one.
        QTest::newRow("cancelled") << QStringList{} << 0 << QString();
    }

    void import()
    {
        QFETCH(QStringList, files);
        QFETCH(int, added);
        QFETCH(QString, message);
        for (const QString &file : std::as_const(files))
            ORV_REQUIRE_TEST_DATA(file);

        // Both filters are set beforehand to values that show a single fixture, so that the return
        // to "Tous" and "Toutes" after the import can be seen.
        manufacturerFilter()->setCurrentText(QStringLiteral("beta"));
        categoryFilter()->setCurrentText(QStringLiteral("Dimmer"));
        // A marker text: a cancelled import must leave it, while the other rows must replace it.
        m_window->showMessages({QStringLiteral("before")});
        QString caption;
        // This hook captures locals by reference, so it may only run while this function does.
        // cleanup() removes it afterwards.
        WindowDialogs::setFilesHook([&](const QString &title, const QString &, const QString &filter) {
            caption = title + QLatin1Char('|') + filter;
            return files;
        });
        child<QPushButton>("btnLightPatchImportLibrary")->click();
        QCOMPARE(caption, QStringLiteral("Importer depuis Open Fixture Library|Open Fixture Library JSON (*.json)"));

        QCOMPARE(m_window->libraryManager().count(), 3 + added);
        QCOMPARE(messages(), message.isEmpty() ? QStringLiteral("before") : message);
        // After a cancelled dialog the filters are not reset, so the checks below do not apply.
        if (files.isEmpty())
            return;
        QCOMPARE(manufacturerFilter()->currentText(), QStringLiteral("Tous"));
        QCOMPARE(categoryFilter()->currentText(), QStringLiteral("Toutes"));
        // mid(1) drops the leading "Tous", which belongs to the box and not to the library.
        QCOMPARE(entries(manufacturerFilter()).mid(1), m_window->libraryManager().manufacturers());
        QCOMPARE(entries(categoryFilter()).mid(1), m_window->libraryManager().categories());
        QCOMPARE(model()->rowCount(), 3 + added);
    }

    void savedDefinitionUpdatesItsType_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("updated");

        // The definition saved below is "acme::par", Acme, Par. The first row matches by id
        // although both names differ, the second by manufacturer and model without regard to case
        // although the id differs, and the third shares the manufacturer alone, which is not
        // enough.
        QTest::newRow("same id") << "acme::par" << "Other" << "Name" << true;
        QTest::newRow("same type, other case") << "old-id" << "ACME" << "par" << true;
        QTest::newRow("another type") << "old-id" << "Acme" << "Spot" << false;
    }

    void savedDefinitionUpdatesItsType()
    {
        QFETCH(QString, id);
        QFETCH(QString, manufacturer);
        QFETCH(QString, model);
        QFETCH(bool, updated);

        FixtureInstance fixture;
        fixture.name = QStringLiteral("Patched");
        // The modes are 4 and 6 channels, and the second is selected. Its name is written "6CH"
        // further down, so that the search for the same mode in the new definition has to ignore
        // case.
        fixture.definition = parDefinition(id, manufacturer, model, {4, 6});
        fixture.fixtureDefinitionId = id;
        fixture.manufacturer = manufacturer;
        fixture.model = model;
        fixture.selectedModeIndex = 1;
        fixture.modeName = QStringLiteral("6CH");
        fixture.userNumber = 7;
        fixture.dmxAddress = 10;
        QVERIFY(patch()->insertFixture(fixture));

        child<QPushButton>("btnLightPatchOpenFixtureEditor")->click();
        auto *editor = m_window->findChild<FixtureEditorWindow *>();
        QVERIFY(editor);
        QVERIFY(editor->isVisible());
        // The saved type has its modes the other way round.
        const FixtureDefinition saved
            = parDefinition(QStringLiteral("acme::par"), QStringLiteral("Acme"), QStringLiteral("Par"), {6, 4});
        emit editor->definitionSaved(saved);

        // The hook answers Cancel, so a question asked here would also change the outcome.
        QVERIFY(m_boxes.isEmpty()); // no question without a fixture being edited
        const FixtureInstance after = patch()->fixture(fixture.uuid);
        if (updated) {
            QCOMPARE(messages(), QStringLiteral("Definition Acme - Par sauvegardee.\n"
                                                "1 fixture(s) patchee(s) mise(s) a jour."));
            QCOMPARE(after.definition, saved);
            QCOMPARE(after.fixtureDefinitionId, QStringLiteral("acme::par"));
            QCOMPARE(after.manufacturer, QStringLiteral("Acme"));
            QCOMPARE(after.model, QStringLiteral("Par"));
            // The mode of the same name, ignoring case.
            QCOMPARE(after.selectedModeIndex, 0);
            QCOMPARE(after.modeName, QStringLiteral("6ch"));
        } else {
            // Without a matching fixture the second line of the message is left out, and the
            // patched fixture keeps its own copy of the definition.
            QCOMPARE(messages(), QStringLiteral("Definition Acme - Par sauvegardee."));
            QCOMPARE(after.definition, fixture.definition);
        }
        // The address is kept whether or not the definition was replaced.
        QCOMPARE(after.dmxAddress, 10);
        QVERIFY(m_window->libraryManager().isCustomDefinition(QStringLiteral("Acme"), QStringLiteral("Par")));
        QCOMPARE(m_window->libraryManager().definitionById(QStringLiteral("acme::par")), saved);
    }

    // A definition imported or saved from the editor is written to the user
    // library and read again by the next window, as at the next start.
    void userDefinitionsComeBackAtTheNextStart_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("id");
        QTest::newRow("imported file") << "import" << "pan-tilt";
        QTest::newRow("saved from the editor") << "editor" << "gamma::led";
    }
    void userDefinitionsComeBackAtTheNextStart()
    {
        QFETCH(QString, writer);
        QFETCH(QString, id);
        if (writer == QLatin1String("import")) {
            importFiles({TestData::ofl(QStringLiteral("generic/pan-tilt.json"))});
            QCOMPARE(messages(), QStringLiteral("1 definitions importees."));
        } else {
            saveFromEditor(parDefinition(id, QStringLiteral("Gamma"), QStringLiteral("Led"), {3, 5}));
            QCOMPARE(messages(), QStringLiteral("Definition Gamma - Led sauvegardee."));
        }
        // Taken by value, since the library it comes from is destroyed with the window a few lines
        // below.
        const FixtureDefinition made = m_window->libraryManager().definitionById(id);
        QVERIFY(made.isValid());
        QCOMPARE(userLibraryFiles().size(), 1);

        m_window.reset();
        // No library path is set this time, so what the window finds of this definition can only
        // come from what was written to disk.
        m_window = std::make_unique<LightPatchWindow>();
        const FixtureLibraryManager &library = m_window->libraryManager();
        // A new window reads its library in the background. Without this wait the lookups below
        // could run too early.
        QVERIFY(libraryRead(library));
        const FixtureDefinition back = library.definitionById(id);
        // Compared field by field and not as a whole, because the source file is checked on its
        // own: it must now be the copy in the user library.
        QCOMPARE(back.manufacturer, made.manufacturer);
        QCOMPARE(back.model, made.model);
        QCOMPARE(back.categories, made.categories);
        QCOMPARE(back.modes, made.modes);
        QCOMPARE(back.sourceFile, library.userDefinitionPath(id));
        QVERIFY(shownModels().contains(made.model));
        QVERIFY(child<QLabel>("lightPatchEmptyLibraryLabel")->isHidden());
    }

    // A definition that takes the place of another in the library takes it
    // in the user library too: the next start has the new one alone.
    void replacedDefinitionStaysReplaced()
    {
        importFiles({TestData::ofl(QStringLiteral("generic/pan-tilt.json"))});
        const FixtureDefinition imported = m_window->libraryManager().definitionById(QStringLiteral("pan-tilt"));
        QVERIFY(imported.isValid());
        // Edited: another id (the editor's), the same manufacturer and model.
        FixtureDefinition edited = parDefinition(QStringLiteral("generic::Pan/Tilt Fader"), imported.manufacturer,
                                                 imported.model, {7});
        // The saved definition keeps the manufacturer and model but not the id, so the library has
        // to recognise it by type, and the file written for the old id must go.
        saveFromEditor(edited);
        QCOMPARE(messages(), QStringLiteral("Definition generic - Pan/Tilt Fader sauvegardee."));
        // One file is expected, named after the new id. A second one would bring the imported
        // definition back at the next start.
        QCOMPARE(userLibraryFiles(),
                 QStringList(QFileInfo(m_window->libraryManager().userDefinitionPath(edited.id)).fileName()));

        m_window.reset();
        m_window = std::make_unique<LightPatchWindow>();
        QVERIFY(libraryRead(m_window->libraryManager()));
        QList<FixtureDefinition> ofType;
        for (const FixtureDefinition &definition : m_window->libraryManager().definitions()) {
            // The id is left out of the comparison on purpose: an old entry that survived under
            // "pan-tilt" would be counted too and make the size 2.
            if (definition.model == imported.model)
                ofType.append(definition);
        }
        QCOMPARE(ofType.size(), 1);
        QCOMPARE(ofType.first().id, edited.id);
        QCOMPARE(ofType.first().modes, edited.modes);
    }

    // A show opened while the library is still read at the window's start
    // (given on the command line, or File > Load at once) comes back whole:
    // what is saved meanwhile is what is saved after, and a fixture the show
    // knows by its definition id alone is judged as after the read.
    void showOpenedWhileTheLibraryIsRead()
    {
        const QString user = FixtureLibraryManager::defaultUserLibraryPath();
        // Written before the window exists, so that its read at the start has a definition to
        // find.
        QVERIFY(writeFixture(user, "acme", "Spot 18", {18}, {"Moving Head"}));
        // Imported directly from the file, which gives the test the definition without waiting for
        // a window's library.
        const QList<FixtureDefinition> read
            = OpenFixtureLibraryImporter().importFile(user + QStringLiteral("/acme/spot-18.json"));
        QCOMPARE(read.size(), 1);
        const FixtureDefinition spot = read.first();
        FixtureInstance inlined = fixtureRecord(spot, 0, 1, 1, 1, QStringLiteral("Inline"));
        FixtureInstance byId = fixtureRecord(spot, 0, 1, 101, 2, QStringLiteral("By id"));
        QJsonObject byIdJson = byId.toJson();
        byIdJson.remove(QStringLiteral("definition")); // as older shows wrote it
        const auto show = [](const QJsonArray &fixtures) {
            return QJsonObject{{"format", "OrvalisLightPatch"}, {"version", 1}, {"fixtures", fixtures}};
        };
        // Starts a round with an empty patch and a new window. The result tells whether the read
        // is still going on; if it were already over, the round would not test what it is meant
        // to, so both callers verify it.
        const auto freshWindow = [this] {
            clearPatch();
            m_window.reset();
            m_window = std::make_unique<LightPatchWindow>();
            return m_window->libraryManager().isLoading();
        };

        QVERIFY(freshWindow());
        QStringList errors;
        QVERIFY(LightProjectSerializer::loadPatch(show({inlined.toJson()}), patch(), &errors));
        // Checked again after the load, to be sure the show really went in before the read ended.
        QVERIFY(m_window->libraryManager().isLoading());
        const QJsonObject savedMeanwhile = LightProjectSerializer::savePatch(patch());
        QVERIFY(libraryRead(m_window->libraryManager()));
        // The end of the read must not alter the patch: the two saves, one before and one after
        // it, have to be identical.
        QCOMPARE(LightProjectSerializer::savePatch(patch()), savedMeanwhile);
        QCOMPARE(patch()->fixtures().size(), 1);
        // The expected definition also goes through JSON, so both sides have lost or kept the same
        // things on the way.
        QCOMPARE(patch()->fixtures().first().definition, FixtureInstance::fromJson(inlined.toJson()).definition);

        // In this round nothing waits for the read: the checks on the patch and the sheet come
        // straight after the load and must already give the final verdict.
        QVERIFY(freshWindow());
        QVERIFY(LightProjectSerializer::loadPatch(show({inlined.toJson(), byIdJson}), patch(), &errors));
        QCOMPARE(errors, QStringList());
        QCOMPARE(patch()->fixtures().size(), 2);
        // The patch as a whole reports no error, although the sheet and validateFixture() find
        // fault with the mode of the second fixture.
        QCOMPARE(patch()->validationErrors(), QStringList());
        auto *sheet = child<QTableWidget>("lightPatchSheetTable");
        QCOMPARE(sheet->rowCount(), 2);
        QCOMPARE(sheet->item(0, 11)->text(), QStringLiteral("OK"));
        // Without its own copy it has no mode, as after the read; its
        // definition is not missing.
        QCOMPARE(sheet->item(1, 11)->text(), QStringLiteral("Invalid mode"));
        QString error;
        // Validates the stored fixture, not the record built above, since loading is what left it
        // without a definition of its own.
        QVERIFY(!patch()->validateFixture(patch()->fixtures().at(1), &error));
        QCOMPARE(error, QStringLiteral("Mode invalide pour By id"));
        // The table follows once the event loop runs.
        QTRY_VERIFY(shownModels().contains(spot.model));
    }

    // A definition that cannot be written says so in the message area, and
    // stays in the library; a file it was to replace stays as it was.
    void failedWriteSaysSoAndLosesNothing_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("blocker"); // "folder": a file where the folder goes; "file": a folder where the file goes
        QTest::addColumn<QString>("reason");
        QTest::newRow("import, no folder") << "import" << "folder" << "le dossier ne peut pas etre cree";
        // An empty reason means the wording is not compared. The test then only asks that some
        // text follows the fixed start of the line.
        QTest::newRow("import, file not written") << "import" << "file" << "";
        QTest::newRow("editor, no folder") << "editor" << "folder" << "le dossier ne peut pas etre cree";
        QTest::newRow("editor, file not written") << "editor" << "file" << "";
    }
    void failedWriteSaysSoAndLosesNothing()
    {
        QFETCH(QString, writer);
        QFETCH(QString, blocker);
        QFETCH(QString, reason);
        const FixtureLibraryManager &library = m_window->libraryManager();
        const QString id = writer == QLatin1String("import") ? QStringLiteral("pan-tilt") : QStringLiteral("gamma::led");
        // Asked for before anything is written, so the obstacle can be put exactly where the
        // definition would go.
        const QString target = library.userDefinitionPath(id);
        if (blocker == QLatin1String("folder")) {
            // init() has cleared the user library, so a plain file can take the folder's own path,
            // and the folder can then not be created.
            QVERIFY(writeFile(library.userLibraryPath(), "not a folder"));
        } else {
            // The target path becomes a folder with something in it, so the library folder exists
            // but the file cannot take its place.
            QVERIFY(QDir().mkpath(target + QStringLiteral("/inside")));
        }

        FixtureDefinition made;
        if (writer == QLatin1String("import")) {
            importFiles({TestData::ofl(QStringLiteral("generic/pan-tilt.json"))});
            // For an import the definition is only known afterwards; it is read from the library
            // to get the display name used in the message.
            made = library.definitionById(id);
        } else {
            made = parDefinition(id, QStringLiteral("Gamma"), QStringLiteral("Led"));
            saveFromEditor(made);
        }
        QVERIFY(library.definitionById(id).isValid());
        // The three fixtures of the suite plus this one: the failed write does not take it out of
        // the library.
        QCOMPARE(library.count(), 4);

        // The message shows the path with the platform's own separators, so the expected text has
        // to be converted as well.
        const QString shown = QDir::toNativeSeparators(target);
        // The failure comes last, after the line on the import or the save, which the editor rows
        // check separately.
        const QString line = messages().split(QLatin1Char('\n')).last();
        const QString start = QStringLiteral("Definition %1 non enregistree dans la bibliotheque utilisateur (%2) : ")
                                  .arg(made.displayName(), shown);
        QVERIFY2(line.startsWith(start), qPrintable(line));
        QVERIFY2(line.size() > start.size(), qPrintable(line));
        if (!reason.isEmpty())
            QCOMPARE(line.mid(start.size()), reason);
        if (writer == QLatin1String("editor"))
            QVERIFY(messages().startsWith(QStringLiteral("Definition Gamma - Led sauvegardee.\n")));
        // What stood there is untouched.
        if (blocker == QLatin1String("folder"))
            QVERIFY(QFileInfo(library.userLibraryPath()).isFile());
        else
            QVERIFY(QFileInfo(target + QStringLiteral("/inside")).isDir());
        // Takes away the plain file of the "folder" rows. In the "file" rows the path is a folder,
        // which QFile::remove() does not delete; clearing it is left to cleanup().
        QFile::remove(library.userLibraryPath());
    }

    void patchNeverReadsAGoneLibrary()
    {
        // Written with its namespace because the host widget, created below as ::LightPatch, has
        // the same name, and the using directive above makes the short form ambiguous.
        Orvalis::Light::LightPatch *lightPatch = patch();
        QCOMPARE(lightPatch->libraryManager(), &m_window->libraryManager());

        // A newer window's library stays with the patch when an older one goes.
        auto newer = std::make_unique<LightPatchWindow>();
        QCOMPARE(lightPatch->libraryManager(), &newer->libraryManager());
        // The older window may only detach its own library when it goes. Clearing the pointer
        // regardless would cut the patch off from the newer window.
        m_window.reset();
        QCOMPARE(lightPatch->libraryManager(), &newer->libraryManager());

        // The host rebuilds its window in the new language.
        newer.reset();
        auto host = std::make_unique<::LightPatch>();
        QCOMPARE(host->objectName(), QStringLiteral("LightPatch"));
        // Only the patch window shows: one of it, the form's tabs and "+" hidden.
        const auto showsOnlyTheWindow = [&host] {
            QCOMPARE(host->findChildren<LightPatchWindow *>().size(), 1);
            QCOMPARE(host->form()->verticalLayout_2->indexOf(host->patchWindow()), 2);
            QVERIFY(host->form()->tabWidget->isHidden());
            QVERIFY(host->form()->addButton->isHidden());
        };
        showsOnlyTheWindow();
        QCOMPARE(host->windowTitle(), QStringLiteral("Form"));
        // A QPointer turns null when its window is destroyed, which is how the rebuilds are
        // noticed further down.
        QPointer<LightPatchWindow> first = host->patchWindow();
        QVERIFY(first);
        QCOMPARE(lightPatch->libraryManager(), &first->libraryManager());
        // The library folder chosen in the window outlives its rebuild.
        QTemporaryDir folder;
        const QString panTilt = TestData::ofl(QStringLiteral("generic/pan-tilt.json"));
        ORV_REQUIRE_TEST_DATA(panTilt);
        QVERIFY(QFile::copy(panTilt, folder.filePath(QStringLiteral("pan-tilt.json"))));
        first->setLibraryPath(folder.path());
        QCOMPARE(first->libraryManager().definitions().size(), 1);
        // One switch installs several catalogues: the window is rebuilt once.
        FakeTranslator english({{"Bibliotheque", "Library"}}, "Orvalis::Light::LightPatchWindow");
        // This translator holds no texts, but installing or removing it announces a language
        // change all the same. It serves to show that the announcement alone triggers a rebuild.
        FakeTranslator other({}, "Orvalis::Light::LightPatchWindow");
        // The form's texts change at once, in their own context.
        FakeTranslator form({{"Form", "Patch"}, {"nom", "name"}, {"Appareils", "Fixtures"}, {"Nom", "Name"}},
                            "LightPatch");
        QVERIFY(QCoreApplication::installTranslator(&english));
        QVERIFY(QCoreApplication::installTranslator(&form));
        QVERIFY(QCoreApplication::installTranslator(&other));
        // Waits in the event loop instead of comparing at once, so a change that arrives through a
        // posted event is seen too.
        QTRY_COMPARE(host->windowTitle(), QStringLiteral("Patch"));
        QCOMPARE(host->form()->treeWidget->headerItem()->text(0), QStringLiteral("Channel"));
        QCOMPARE(host->form()->treeWidget->headerItem()->text(1), QStringLiteral("name"));
        QCOMPARE(host->form()->treeWidget_2->headerItem()->text(1), QStringLiteral("Name"));
        QCOMPARE(host->form()->tabWidget->tabText(0), QStringLiteral("Fixtures"));
        // "Groupe" has no entry in the form's translator, so the source text stays.
        QCOMPARE(host->form()->tabWidget->tabText(1), QStringLiteral("Groupe"));
        QCOMPARE(host->form()->addButton->text(), QStringLiteral("+"));
        QTRY_VERIFY(!first);
        QPointer<LightPatchWindow> second = host->patchWindow();
        QVERIFY(second);
        // Leaves time for a second rebuild. Three translators were installed, and one rebuild for
        // each would have replaced the window again by now.
        QTest::qWait(50);
        QCOMPARE(host->patchWindow(), second.data());
        showsOnlyTheWindow();
        QCoreApplication::removeTranslator(&form);
        QTRY_COMPARE(host->windowTitle(), QStringLiteral("Form"));
        QTRY_VERIFY(!second);
        // The old pointer is null by now. It is fetched anew after each rebuild, so that the next
        // wait watches the window that currently exists.
        second = host->patchWindow();
        QCoreApplication::removeTranslator(&other);
        QTRY_VERIFY(!second);
        second = host->patchWindow();
        QCOMPARE(second->libraryManager().libraryPath(), folder.path());
        QCOMPARE(second->libraryManager().definitions().size(), 1);
        QCOMPARE(host->findChildren<LightPatchWindow *>().size(), 1);
        // The English translator is still installed at this point, so the rebuilt window takes its
        // text from it.
        QCOMPARE(second->findChild<QTabWidget *>()->tabText(0), QStringLiteral("Library"));
        QCOMPARE(lightPatch->libraryManager(), &second->libraryManager());
        QCoreApplication::removeTranslator(&english);
        QTRY_VERIFY(!second);
        showsOnlyTheWindow();
        QCOMPARE(lightPatch->libraryManager(), &host->patchWindow()->libraryManager());

        // With every window gone, a fixture known by its definition id alone
        // is checked without a library.
        host.reset();
        FixtureInstance byIdOnly;
        byIdOnly.name = QStringLiteral("By id");
        byIdOnly.fixtureDefinitionId = QStringLiteral("acme::par");
        // With neither a definition of its own nor a library to look the id up in, the fixture is
        // refused, and the patch stays empty.
        QVERIFY(!lightPatch->insertFixture(byIdOnly));
        QCOMPARE(lightPatch->libraryManager(), nullptr);
        QVERIFY(lightPatch->fixtures().isEmpty());
    }
};

ORV_TEST_MAIN(TestLightPatchWindow)
#include "tst_lightpatchwindow.moc"
