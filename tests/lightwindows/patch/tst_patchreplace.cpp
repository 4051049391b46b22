/*
 * Changes the type of fixtures that are already patched and checks what becomes of their records,
 * programmer values, palette entries and forced DMX values. initTestCase() writes four small
 * library files once, and init() opens a new window on them for each data row. A test patches
 * fixtures of the type Old Par, chooses a library row, selects the fixtures in the program and
 * presses the button; the last test instead emits the editor's save signal. The patch, programmer,
 * palettes and overrides are shared by the whole process, so they are cleared both before and
 * after each row.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "PatchWindowLibrary.h"
#include "PatchWindowRig.h"
#include "light/model/FixtureMode.h"
#include "light/render/DmxOutputOverride.h"
#include "lightwindows/patch/FixtureEditorWindow.h"
#include "lightwindows/patch/FixtureSearchModel.h"
#include "lightwindows/patch/LightPatchWindow.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include <memory>

using namespace Orvalis::Light;
using namespace PatchWindowRig;
using PatchWindowLibrary::writeFile;
using TestFixtureDefinitions::parameter;

namespace {

// An Open Fixture Library file. Channels are "name:capability type"; a mode
// is "name=channel,channel,...".
QByteArray oflFixture(const QString &name, const QStringList &channels, const QStringList &modes)
{
    // For example "Red:Generic" becomes the channel "Red" whose capability has the type "Generic",
    // and "2ch=Dimmer,Red" a mode "2ch" with two channels. QJsonObject sorts its keys, so the DMX
    // order comes from the mode's channel array alone. Names must not contain the separators ':',
    // '=' or ','.
    QJsonObject available;
    for (const QString &channel : channels) {
        const QStringList parts = channel.split(u':');
        // value() gives an empty string when the separator is missing, where at() would assert.
        available.insert(parts.value(0), QJsonObject{{"capability", QJsonObject{{"type", parts.value(1)}}}});
    }
    QJsonArray modeArray;
    for (const QString &mode : modes) {
        const QStringList parts = mode.split(u'=');
        modeArray.append(QJsonObject{{"name", parts.value(0)},
                                     {"channels", QJsonArray::fromStringList(parts.value(1).split(u','))}});
    }
    return QJsonDocument(QJsonObject{{"name", name}, {"availableChannels", available}, {"modes", modeArray}})
        .toJson();
}

// "fixture parameter value" of every entry.
QStringList describe(const QList<LightPaletteEntry> &entries)
{
    QStringList lines;
    // The two strings are filled in by one arg() call, so a percent sign in a uuid is not taken
    // for a place marker. The number is written in its short form, 0.7 and not 0.70, which is what
    // the expected texts rely on.
    for (const LightPaletteEntry &entry : entries)
        lines.append(QStringLiteral("%1 %2 %3").arg(entry.fixtureUuid, entry.parameterName).arg(entry.normalizedValue));
    return lines;
}

// Sets just the fields these tests compare; the others keep their defaults.
LightPaletteEntry paletteEntry(const QString &fixture, const QString &parameterName, double value)
{
    LightPaletteEntry entry;
    entry.fixtureUuid = fixture;
    entry.parameterName = parameterName;
    entry.normalizedValue = value;
    return entry;
}

} // namespace

// Changing the type of patched fixtures with the "Remplacer" command of the
// patch sheet: what it carries over (programmer, palettes), what it asks and
// what it refuses.
class TestPatchReplace : public QObject
{
    Q_OBJECT

    QTemporaryDir m_library;
    // Declared after the temporary directory, so a window still open at the end is destroyed
    // before its library folder is deleted.
    std::unique_ptr<LightPatchWindow> m_window;

    template<typename T>
    T *child(const char *name) const
    {
        return namedChild<T>(m_window.get(), name);
    }
    // The whole message panel as one string, its lines separated by '\n'; the tests compare it
    // with complete texts.
    QString messages() const { return child<QTextEdit>("lightPatchMessages")->toPlainText(); }
    QPushButton *replaceButton() const { return child<QPushButton>("btnPatchSheetReplaceSelection"); }
    QComboBox *libraryModeCombo() const { return child<QComboBox>("lightPatchLibraryModeCombo"); }
    LightProgrammer *programmer() const { return LightController::instance()->programmer(); }
    LightPaletteManager *palettes() const { return LightController::instance()->paletteManager(); }

    // Reports a missing model with qWarning, because QVERIFY returns without a value and cannot
    // stand in a function that has a result. The caller then gets an empty definition. The result
    // is a copy, so a test can edit it without touching the library.
    FixtureDefinition libraryDefinition(const QString &model) const
    {
        for (const FixtureDefinition &definition : m_window->libraryManager().definitions()) {
            if (definition.model == model)
                return definition;
        }
        qWarning("no library definition %s", qPrintable(model));
        return {};
    }
    // Makes the library row of that model the chosen definition.
    void chooseLibraryDefinition(const QString &model)
    {
        auto *table = child<QTableView>("lightPatchLibraryTable");
        auto *searchModel = m_window->findChild<FixtureSearchModel *>();
        // The rows are those of the search model as it is filtered now, so the position in this
        // list is also the row number for index().
        const QList<FixtureDefinition> shown = searchModel->definitions();
        for (int row = 0; row < shown.size(); ++row) {
            if (shown.at(row).model == model) {
                // Makes the row current as a click in the table would; the window reads the chosen
                // definition from there.
                table->setCurrentIndex(searchModel->index(row, 0));
                return;
            }
        }
        qWarning("no library row %s", qPrintable(model));
    }
    // Selects the fixtures in the program, which selects their sheet rows,
    // and presses "Remplacer".
    void replaceSelected(const QStringList &uuids)
    {
        // A library row has to be chosen beforehand: the button is enabled only when there is both
        // a selection and a chosen definition.
        LightController::instance()->selectionManager()->setSelection(uuids);
        // If this fails the helper returns without clicking, and the test goes on to its own
        // comparisons, already marked as failed.
        QVERIFY(replaceButton()->isEnabled());
        replaceButton()->click();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_library.isValid());
        // The starting type of every test: Dimmer on channel 1 and Red on channel 2.
        QVERIFY(writeFile(m_library.filePath("acme/old-par.json"),
                          oflFixture("Old Par", {"Dimmer:Intensity", "Red:Generic"}, {"2ch=Dimmer,Red"})));
        // The only type here with two modes, so the only one that brings up the question for the
        // mode. The file names no manufacturer; the messages expected later say "gamma", the
        // folder's name.
        QVERIFY(writeFile(m_library.filePath("gamma/duo.json"),
                          oflFixture("Duo", {"Dimmer:Intensity", "Ch 2:Generic", "Ch 3:Generic", "Ch 4:Generic"},
                                     {"2ch=Dimmer,Ch 2", "4ch=Dimmer,Ch 2,Ch 3,Ch 4"})));
        QStringList wideChannels{"Dimmer:Intensity"};
        QStringList wideMode{"Dimmer"};
        // Adds Ch 2 to Ch 16 to the Dimmer, which makes sixteen channels, enough to run past the
        // end of a universe from a late address.
        for (int i = 2; i <= 16; ++i) {
            wideChannels.append(QStringLiteral("Ch %1:Generic").arg(i));
            wideMode.append(QStringLiteral("Ch %1").arg(i));
        }
        QVERIFY(writeFile(m_library.filePath("delta/wide.json"),
                          oflFixture("Wide", wideChannels, {"16ch=" + wideMode.join(u',')})));
        // Written by the definition editor: one mode whose only parameter is
        // named Intensity, on its second channel.
        FixtureDefinition mono;
        mono.id = QStringLiteral("beta::mono");
        mono.manufacturer = QStringLiteral("Beta");
        mono.model = QStringLiteral("Mono");
        FixtureMode mode;
        mode.name = QStringLiteral("2ch");
        // The footprint is larger than the parameter list: channel 1 carries nothing. Moving the
        // dimmer from channel 1 to channel 2 makes a value that was written for the new type
        // recognisable by its channel.
        mode.footprint = 2;
        mode.parameters = {parameter(QStringLiteral("Intensity"), 2)};
        mono.modes = {mode};
        // Saved in the application's own format through toJson(), unlike the three Open Fixture
        // Library files above.
        QVERIFY(writeFile(m_library.filePath("beta/mono.json"), QJsonDocument(mono.toJson()).toJson()));
    }

    void init()
    {
        clearLightState();
        // The forced values live in a singleton of their own and are cleared by a call of their
        // own.
        DmxOutputOverride::instance()->clearAll();
        m_window = std::make_unique<LightPatchWindow>();
        m_window->setLibraryPath(m_library.path());
        // One definition per file written above. A local copy left behind by another row would
        // make it five.
        QCOMPARE(m_window->libraryManager().count(), 4);
    }

    void cleanup()
    {
        // The window goes first, so it does not have to react while the shared state is emptied.
        m_window.reset();
        clearLightState();
        DmxOutputOverride::instance()->clearAll();
    }

    // The fixtures keep who they are; programmer values follow the new
    // parameter names, inactive ones stay inactive, the others go with a
    // log line; palettes are renamed where a fixture's entry changes.
    void replaceCarriesValuesOver()
    {
        // Given no answers, because this replacement must not ask anything; the recorder is there
        // to show that nothing was opened.
        Dialogs dialogs;
        const FixtureDefinition oldPar = libraryDefinition(QStringLiteral("Old Par"));
        // Ten addresses apart: the fixtures cover 1-2, 11-12 and 21-22, so the two-channel Mono
        // fits in the same places.
        const QString f = patchFixture(oldPar, 0, 1, 1, 1, QStringLiteral("F"));
        const QString g = patchFixture(oldPar, 0, 1, 11, 2, QStringLiteral("G"));
        const QString h = patchFixture(oldPar, 0, 1, 21, 3, QStringLiteral("H"));
        QVERIFY(!f.isEmpty() && !g.isEmpty() && !h.isEmpty());
        // Edited as a copy and put back with replaceFixture(). Notes and group belong to the
        // fixture and not to its type, so they must survive the change.
        FixtureInstance noted = patch()->fixture(f);
        noted.notes = QStringLiteral("stage left");
        noted.groupUuid = QStringLiteral("front-uuid");
        QVERIFY(patch()->replaceFixture(noted));

        // Three cases: F has active values, G has the same parameters switched off, and H is not
        // replaced and must keep its entry unchanged.
        programmer()->setParameterImmediate(f, QStringLiteral("Dimmer"), 0.5, QStringLiteral("Keyboard"));
        programmer()->setParameterImmediate(f, QStringLiteral("Red"), 0.8, QStringLiteral("Keyboard"));
        programmer()->setParameterImmediate(g, QStringLiteral("Dimmer"), 0.3, QStringLiteral("Keyboard"));
        programmer()->setEntryActive(g, QStringLiteral("Dimmer"), false);
        programmer()->setParameterImmediate(g, QStringLiteral("Red"), 0.6, QStringLiteral("Keyboard"));
        programmer()->setEntryActive(g, QStringLiteral("Red"), false);
        programmer()->setParameterImmediate(h, QStringLiteral("Red"), 0.9, QStringLiteral("Keyboard"));
        // Kept as a whole entry, so any change to H's value, origin or channel would show in the
        // comparison further down.
        const ProgrammerEntry untouched = programmer()->entry(h, QStringLiteral("Red"));
        QCOMPARE(programmer()->entries().size(), 5);

        // Holds all cases at once: F's Dimmer is to be renamed, F's "intensite" falls on the same
        // key once normalised, F's Red has no counterpart in Mono, and H's Red belongs to a
        // fixture that stays.
        LightPalette mixed;
        mixed.uuid = QStringLiteral("mixed");
        mixed.entries = {paletteEntry(f, "Dimmer", 0.2), paletteEntry(f, "intensite", 0.7),
                         paletteEntry(f, "Red", 0.4), paletteEntry(h, "Red", 0.9)};
        LightPalette others;
        others.uuid = QStringLiteral("others");
        others.entries = {paletteEntry(h, "Dimmer", 1.0)};
        // G is replaced, but this entry already bears the new type's name. Nothing changes, so the
        // palette must not be stored again.
        LightPalette sameName;
        sameName.uuid = QStringLiteral("same-name");
        sameName.entries = {paletteEntry(g, "Intensity", 0.5)};
        for (const LightPalette &palette : {mixed, others, sameName})
            QVERIFY(palettes()->addPalette(palette));
        // Created after the palettes are added, so it counts only what the replacement stores.
        QSignalSpy stored(palettes(), &LightPaletteManager::paletteChanged);

        // Channel 1 lies within F and is forced by the highlight; channel 30 lies outside all
        // three fixtures and is forced by hand.
        DmxOutputOverride::instance()->setChannel(1, 1, 200, QStringLiteral("Highlight"));
        DmxOutputOverride::instance()->setChannel(1, 30, 100, QStringLiteral("Manual DMX Override"));

        // The records as they stand before the change, F's notes and group included; they are the
        // base for the expected records below.
        const QList<FixtureInstance> before = patch()->fixtures();
        chooseLibraryDefinition(QStringLiteral("Mono"));
        // Starts only here, so that warnings from the preparation do not enter the exact
        // comparison of warnings below.
        LogCapture log;
        replaceSelected({f, g});

        QVERIFY2(dialogs.boxes.isEmpty(), qPrintable(dialogs.boxTexts().join(u'\n')));
        QVERIFY(dialogs.items.isEmpty()); // one mode: no choice
        // The result of the patch check comes first, then the count with manufacturer, model and
        // mode.
        QCOMPARE(messages(), QStringLiteral("Patch valide.\n2 fixture(s) remplacee(s) avec Beta - Mono / 2ch."));

        // Records: only the type changed.
        const FixtureDefinition mono = libraryDefinition(QStringLiteral("Mono"));
        // Compared by index, so the fixtures must also keep their order in the patch. F and G are
        // expected with the seven type fields exchanged; H is compared as it was.
        for (qsizetype i = 0; i < before.size(); ++i) {
            FixtureInstance expected = before.at(i);
            if (expected.uuid != h) {
                expected.definition = mono;
                expected.fixtureDefinitionId = QStringLiteral("beta::mono");
                expected.manufacturer = QStringLiteral("Beta");
                expected.model = QStringLiteral("Mono");
                expected.selectedModeIndex = 0;
                expected.modeName = QStringLiteral("2ch");
                expected.footprint = 2;
            }
            QCOMPARE(patch()->fixtures().at(i), expected);
        }
        QCOMPARE(patch()->fixture(f).notes, QStringLiteral("stage left"));

        // Programmer: Dimmer written again as Intensity (now channel 2).
        QVERIFY(programmer()->hasEntry(f, QStringLiteral("Intensity")));
        const ProgrammerEntry kept = programmer()->entry(f, QStringLiteral("Intensity"));
        // The value is kept although the parameter has a new name and channel. The origin changes
        // from "Keyboard" to "Programmer", which the other tests use as the sign that an entry was
        // written again.
        QCOMPARE(kept.normalizedValue, 0.5);
        QCOMPARE(kept.origin, QStringLiteral("Programmer"));
        QCOMPARE(kept.source, QStringLiteral("Programmer"));
        QVERIFY(kept.active);
        // Absolute in the universe: address 1 plus channel 2 minus 1 gives 2. For G it is 11 + 2 -
        // 1 = 12.
        QCOMPARE(kept.coarseChannel, 2);
        QVERIFY(!programmer()->hasEntry(f, QStringLiteral("Red")));
        const ProgrammerEntry inactive = programmer()->entry(g, QStringLiteral("Intensity"));
        QCOMPARE(inactive.normalizedValue, 0.3);
        // Writing the value again must not switch it on, or G would suddenly send a level the
        // operator had turned off.
        QVERIFY(!inactive.active);
        QCOMPARE(inactive.coarseChannel, 12);
        QVERIFY(!programmer()->hasEntry(g, QStringLiteral("Red")));
        QCOMPARE(programmer()->entry(h, QStringLiteral("Red")), untouched);
        // Of the five entries the Reds of F and G are gone, which leaves Intensity for F,
        // Intensity for G and Red for H; the first and the last are active.
        QCOMPARE(programmer()->entries().size(), 3);
        QCOMPARE(programmer()->activeEntryCount(), 2);

        const QStringList info = log.lines(QtInfoMsg);
        QVERIFY2(info.contains(QStringLiteral("[PatchReplace] kept parameter Dimmer -> Intensity fixture %1").arg(f)),
                 qPrintable(info.join(u'\n')));
        QVERIFY(info.contains(QStringLiteral("[PatchReplace] removed incompatible parameter Red from fixture %1").arg(f)));
        QVERIFY(info.contains(QStringLiteral("[PatchReplace] kept parameter Dimmer -> Intensity fixture %1").arg(g)));
        QVERIFY(info.contains(QStringLiteral("[PatchReplace] removed incompatible parameter Red from fixture %1").arg(g)));
        QVERIFY(info.contains(
            QStringLiteral("[PatchReplace] removed incompatible palette parameter Red fixture %1 palette mixed").arg(f)));
        // The palette's own note of the two entries merged by normalising.
        QCOMPARE(log.warnings(), QStringList("[LightPalette] duplicate entries found during load, replaced"));

        // Palettes: only the one whose entries changed is stored again,
        // renamed then normalised (the later of two same-key entries wins).
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.at(0).at(0).toString(), QStringLiteral("mixed"));
        // F had Dimmer 0.2 and "intensite" 0.7. Both end on the key Dimmer, where the later one
        // wins with 0.7; F's Red is dropped and H's Red stays.
        QCOMPARE(describe(palettes()->palette(QStringLiteral("mixed")).entries),
                 QStringList({QStringLiteral("%1 Dimmer 0.7").arg(f), QStringLiteral("%1 Red 0.9").arg(h)}));
        // The spelling "Intensity" is still there, where a palette stored again would show
        // "Dimmer" as the one above does.
        QCOMPARE(describe(palettes()->palette(QStringLiteral("same-name")).entries),
                 QStringList(QStringLiteral("%1 Intensity 0.5").arg(g)));

        // Highlight gone, other forced values stay.
        QVERIFY(!DmxOutputOverride::instance()->hasSourceOverride(1, 1, QStringLiteral("Highlight")));
        QVERIFY(DmxOutputOverride::instance()->hasSourceOverride(1, 30, QStringLiteral("Manual DMX Override")));
    }

    void modeChoice_data()
    {
        // The mode box's index is also what the dialog must offer as its current choice.
        QTest::addColumn<int>("comboIndex"); // of the library mode box before
        QTest::addColumn<QString>("answer"); // "<cancel>": the dialog is cancelled
        QTest::addColumn<QString>("mode"); // of the fixture afterwards
        QTest::addColumn<QStringList>("boxes");

        QTest::newRow("second mode") << 0 << "4ch (4 ch)" << "4ch" << QStringList();
        // The answer differs from the box, so the mode must come from the dialog and the box has
        // to follow it.
        QTest::newRow("first mode, box was on the second") << 1 << "2ch (2 ch)" << "2ch" << QStringList();
        QTest::newRow("cancelled") << 1 << "<cancel>" << "" << QStringList();
        QTest::newRow("empty choice") << 0 << "" << "" << QStringList();
        // "4ch" is the name of a mode but not a line of the list, which reads "4ch (4 ch)". The
        // whole line has to match, and this is the one row that ends in a warning.
        QTest::newRow("text not in the list") << 0 << "4ch" << "" << QStringList("Mode DMX invalide.");
    }
    void modeChoice()
    {
        QFETCH(int, comboIndex);
        QFETCH(QString, answer);
        QFETCH(QString, mode);
        QFETCH(QStringList, boxes);

        Dialogs dialogs;
        // Answers the warning of the last row; the other rows open no message box.
        dialogs.defaultAnswer = QMessageBox::Ok;
        // nullopt stands for a cancelled dialog, an empty string for a confirmed empty choice;
        // both must leave the fixture alone without a message.
        dialogs.onItem = [&](const WindowItemDialog &) -> std::optional<QString> {
            if (answer == QLatin1String("<cancel>"))
                return std::nullopt;
            return answer;
        };
        const QString f = patchFixture(libraryDefinition(QStringLiteral("Old Par")), 0, 1, 1, 1, QStringLiteral("F"));
        programmer()->setParameterImmediate(f, QStringLiteral("Dimmer"), 0.5, QStringLiteral("Keyboard"));
        chooseLibraryDefinition(QStringLiteral("Duo"));
        // Set after the definition is chosen, since the box lists the modes of the chosen
        // definition.
        libraryModeCombo()->setCurrentIndex(comboIndex);
        const FixtureInstance before = patch()->fixture(f);
        // Created after the preparation, so that a refused choice can be held to exactly zero
        // changes.
        QSignalSpy changed(patch(), &LightPatch::patchChanged);

        replaceSelected({f});

        QCOMPARE(dialogs.items.size(), 1);
        const WindowItemDialog &asked = dialogs.items.at(0);
        QCOMPARE(asked.title, QStringLiteral("Choisir le mode DMX"));
        QCOMPARE(asked.label, QStringLiteral("Mode a appliquer"));
        QCOMPARE(asked.items, QStringList({"2ch (2 ch)", "4ch (4 ch)"}));
        QCOMPARE(asked.current, comboIndex);
        QVERIFY(!asked.editable);
        QCOMPARE(dialogs.boxTexts(), boxes);
        for (const WindowDialog &box : std::as_const(dialogs.boxes)) {
            QCOMPARE(box.title, QStringLiteral("Remplacer projecteur"));
            QCOMPARE(box.icon, QMessageBox::Warning);
            QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        }

        // No mode was applied: the record is equal, the patch announced nothing, the value still
        // bears its first origin, and the mode box has not moved.
        if (mode.isEmpty()) {
            QCOMPARE(patch()->fixture(f), before);
            QCOMPARE(changed.size(), 0);
            QCOMPARE(programmer()->entry(f, QStringLiteral("Dimmer")).origin, QStringLiteral("Keyboard"));
            QCOMPARE(libraryModeCombo()->currentIndex(), comboIndex);
            return;
        }
        const FixtureInstance after = patch()->fixture(f);
        QCOMPARE(after.model, QStringLiteral("Duo"));
        QCOMPARE(after.modeName, mode);
        QCOMPARE(after.footprint, mode == QLatin1String("4ch") ? 4 : 2);
        // In the row that starts with the box on the second mode it has to go from 1 back to 0.
        QCOMPARE(libraryModeCombo()->currentIndex(), after.selectedModeIndex);
        // Both types name the parameter Dimmer, yet the entry is written again, so that it takes
        // its place in the new mode.
        QCOMPARE(programmer()->entry(f, QStringLiteral("Dimmer")).origin, QStringLiteral("Programmer"));
        QVERIFY(messages().endsWith(QStringLiteral("1 fixture(s) remplacee(s) avec gamma - Duo / %1.").arg(mode)));
    }

    // What the patch refuses keeps its type and its values.
    void refusedByThePatch_data()
    {
        QTest::addColumn<int>("secondAddress"); // 0: only the fixture at 500
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("message");

        QTest::newRow("every target refused") << 0 << QStringList("Remplacement refuse par le patch.") << "";
        // A partial refusal opens no box; the message simply counts the one fixture that was
        // replaced.
        QTest::newRow("one of two refused")
            << 100 << QStringList() << "Patch valide.\n1 fixture(s) remplacee(s) avec delta - Wide / 16ch.";
    }
    void refusedByThePatch()
    {
        QFETCH(int, secondAddress);
        QFETCH(QStringList, boxes);
        QFETCH(QString, message);

        Dialogs dialogs;
        dialogs.defaultAnswer = QMessageBox::Ok;
        const FixtureDefinition oldPar = libraryDefinition(QStringLiteral("Old Par"));
        // Old Par fits here, on 500 and 501. The sixteen channels of Wide would end at 515, while
        // a universe ends at 512, so 497 is the last address that would do.
        const QString late = patchFixture(oldPar, 0, 1, 500, 1, QStringLiteral("Late"));
        QStringList targets{late};
        if (secondAddress > 0)
            targets.append(patchFixture(oldPar, 0, 1, secondAddress, 2, QStringLiteral("Early")));
        // Wide has no Red, so a replacement would remove this value and the palette entry below.
        // Both must survive, which shows that values are carried over only for fixtures the patch
        // has accepted.
        programmer()->setParameterImmediate(late, QStringLiteral("Red"), 0.4, QStringLiteral("Keyboard"));
        LightPalette palette;
        palette.uuid = QStringLiteral("p");
        palette.entries = {paletteEntry(late, "Red", 0.4)};
        QVERIFY(palettes()->addPalette(palette));
        const FixtureInstance lateBefore = patch()->fixture(late);
        chooseLibraryDefinition(QStringLiteral("Wide"));

        replaceSelected(targets);

        QCOMPARE(dialogs.boxTexts(), boxes);
        if (!boxes.isEmpty())
            QCOMPARE(dialogs.boxes.at(0).title, QStringLiteral("Remplacer projecteur"));
        // The whole record is compared, so a type exchanged and only partly restored would fail as
        // well.
        QCOMPARE(patch()->fixture(late), lateBefore); // 500 + 16 runs past 512
        QCOMPARE(programmer()->entry(late, QStringLiteral("Red")).origin, QStringLiteral("Keyboard"));
        QCOMPARE(palettes()->palette(QStringLiteral("p")).entries.size(), 1);
        // The second fixture at 100 ends at 115 and is accepted; the refusal of the first must not
        // hold it back.
        if (secondAddress > 0) {
            QCOMPARE(patch()->fixture(targets.at(1)).model, QStringLiteral("Wide"));
            QCOMPARE(messages(), message);
        }
    }

    void nothingToReplace_data()
    {
        QTest::addColumn<bool>("selectFixture");
        QTest::addColumn<QString>("search"); // of the library
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("box");

        // Forgetting the fixtures gives an information box, whereas a missing library choice gives
        // a warning.
        QTest::newRow("no fixture selected")
            << false << "" << int(QMessageBox::Information) << "Selectionnez au moins une fixture dans la PatchSheet.";
        QTest::newRow("no library row") << true << "nothing matches this" << int(QMessageBox::Warning)
                                        << "Selectionnez un projecteur dans la bibliotheque.";
    }
    void nothingToReplace()
    {
        QFETCH(bool, selectFixture);
        QFETCH(QString, search);
        QFETCH(int, icon);
        QFETCH(QString, box);

        Dialogs dialogs;
        dialogs.defaultAnswer = QMessageBox::Ok;
        const QString f = patchFixture(libraryDefinition(QStringLiteral("Old Par")), 0, 1, 1, 1, QStringLiteral("F"));
        chooseLibraryDefinition(QStringLiteral("Mono"));
        // In the second row the text matches no definition, so the table is emptied and the row
        // chosen just above is lost. In the first row it is empty and Mono stays chosen.
        child<QLineEdit>("lightPatchSearchField")->setText(search);
        if (selectFixture)
            LightController::instance()->selectionManager()->setSelection({f});
        QVERIFY(!replaceButton()->isEnabled());
        const FixtureInstance before = patch()->fixture(f);

        // Called directly, since a click on the disabled button would do nothing; the slot has to
        // check its conditions for itself.
        m_window->onPatchSheetReplaceFixtureClicked();

        QCOMPARE(dialogs.boxTexts(), QStringList(box));
        QCOMPARE(dialogs.boxes.at(0).title, QStringLiteral("Remplacer projecteur"));
        QCOMPARE(int(dialogs.boxes.at(0).icon), icon);
        QVERIFY(dialogs.items.isEmpty());
        QCOMPARE(patch()->fixture(f), before);
    }

    // A definition saved from "Editer" asks for its scope: this fixture
    // (replaced, values carried over), every fixture of the type, or a local
    // copy for this fixture beside the shared definition.
    void scopeOfAnEditedDefinition_data()
    {
        // One answer per save: the test emits the editor's signal as many times as there are
        // answers.
        QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
        // The complete text of the panel afterwards. "before" is what the test itself puts there,
        // so the cancelled row expects an untouched panel.
        QTest::addColumn<QString>("messages");
        QTest::addColumn<bool>("fChanged");
        QTest::addColumn<bool>("gChanged");
        QTest::addColumn<bool>("localCopy");
        QTest::addColumn<bool>("carried"); // F's programmer values written again

        const QString saved = QStringLiteral("Definition acme - Old Par sauvegardee.\n");
        QTest::newRow("this fixture") << QList<QMessageBox::StandardButton>{QMessageBox::Yes}
                                      << saved + "Fixture 1 - F mise a jour." << true << false << false << true;
        // F and G both receive the new modes, but F's programmer entry is not written again: only
        // the answers for a single fixture carry values over.
        QTest::newRow("every fixture of the type")
            << QList<QMessageBox::StandardButton>{QMessageBox::YesToAll} << saved + "2 fixture(s) patchee(s) mise(s) a jour."
            << true << true << false << false;
        QTest::newRow("local copy")
            << QList<QMessageBox::StandardButton>{QMessageBox::Apply}
            << saved + "Copie locale creee pour la fixture 1 - F.\nFixture 1 - F mise a jour." << true << false << true
            << true;
        // Cancelling does not use up the edit: the next save asks again, and the panel then shows
        // the outcome of that save alone.
        QTest::newRow("cancelled, then asked again")
            << QList<QMessageBox::StandardButton>{QMessageBox::Cancel, QMessageBox::Yes}
            << saved + "Fixture 1 - F mise a jour." << true << false << false << true;
        QTest::newRow("cancelled") << QList<QMessageBox::StandardButton>{QMessageBox::Cancel} << "before" << false
                                   << false << false << false;
    }
    void scopeOfAnEditedDefinition()
    {
        QFETCH(QList<QMessageBox::StandardButton>, answers);
        QFETCH(QString, messages);
        QFETCH(bool, fChanged);
        QFETCH(bool, gChanged);
        QFETCH(bool, localCopy);
        QFETCH(bool, carried);

        Dialogs dialogs;
        dialogs.answers = answers;
        const FixtureDefinition oldPar = libraryDefinition(QStringLiteral("Old Par"));
        const QString f = patchFixture(oldPar, 0, 1, 1, 1, QStringLiteral("F"));
        const QString g = patchFixture(oldPar, 0, 1, 11, 2, QStringLiteral("G"));
        programmer()->setParameterImmediate(f, QStringLiteral("Dimmer"), 0.5, QStringLiteral("Keyboard"));
        const FixtureInstance fBefore = patch()->fixture(f);
        const FixtureInstance gBefore = patch()->fixture(g);

        LightController::instance()->selectionManager()->setSelection({f});
        // Opens the editor for the type of the selected fixture F, which is also the fixture that
        // "this fixture" and the local copy refer to.
        child<QPushButton>("btnPatchSheetEditDefinition")->click();
        auto *editor = m_window->findChild<FixtureEditorWindow *>();
        QVERIFY(editor);
        // Sets a known text, so that whatever the panel holds later comes from the save.
        m_window->showMessages({QStringLiteral("before")});

        // The edited type: the dimmer now on the second channel, named Intensity.
        FixtureDefinition edited = oldPar;
        edited.modes[0].parameters = {parameter(QStringLiteral("Red"), 1), parameter(QStringLiteral("Intensity"), 2)};
        // Emits the signal in place of filling in the editor's form; the question is asked and
        // answered within the emit.
        for (qsizetype i = 0; i < answers.size(); ++i)
            emit editor->definitionSaved(edited);

        QCOMPARE(dialogs.boxes.size(), answers.size());
        for (const WindowDialog &box : std::as_const(dialogs.boxes)) {
            QCOMPARE(box.title, QStringLiteral("Appliquer la definition"));
            QCOMPARE(box.text, QStringLiteral("Ce type est utilise par 2 fixture(s)."));
            QCOMPARE(box.informativeText, QStringLiteral("Choisir la portee des modifications."));
            // The standard buttons carry texts of their own: Yes is this fixture, YesToAll is all
            // of the type, and Apply is the local copy.
            QCOMPARE(box.buttonTexts.value(QMessageBox::Yes), QStringLiteral("Seulement cette fixture"));
            QCOMPARE(box.buttonTexts.value(QMessageBox::YesToAll), QStringLiteral("Appliquer a tous du meme type"));
            QCOMPARE(box.buttonTexts.value(QMessageBox::Apply), QStringLiteral("Creer une copie locale"));
        }
        QCOMPARE(this->messages(), messages);

        // The copy's id is the shared id, "::local::" and F's uuid, so each fixture can have a
        // copy of its own.
        const QString localId = oldPar.id + QStringLiteral("::local::") + f;
        const FixtureInstance fAfter = patch()->fixture(f);
        QCOMPARE(fAfter.definition.modes, fChanged ? edited.modes : oldPar.modes);
        // Only the local copy moves F to another id; in the other rows F keeps the shared id, even
        // where its modes differ from G's.
        QCOMPARE(fAfter.fixtureDefinitionId, localCopy ? localId : oldPar.id);
        QCOMPARE(patch()->fixture(g).definition.modes, gChanged ? edited.modes : oldPar.modes);
        QCOMPARE(fAfter.dmxAddress, fBefore.dmxAddress);
        QCOMPARE(fAfter.userNumber, fBefore.userNumber);
        QCOMPARE(patch()->fixture(g).uuid, gBefore.uuid);

        // The saved definition stays listed, beside a local copy too.
        const FixtureLibraryManager &library = m_window->libraryManager();
        QCOMPARE(library.count(), localCopy ? 5 : 4);
        // This holds in the cancelled row too: the library has the edited modes, while F and G
        // still carry the old ones in their own records.
        QCOMPARE(library.definitionById(oldPar.id).modes, edited.modes); // stored before the question
        QCOMPARE(library.definitionById(localId).isValid(), localCopy);
        // The next start reads them again, from the user library, as their
        // files give them.
        {
            // The edited modes are sent through toJson() and fromJson() first, because a
            // definition read from a file need not equal the one built in memory.
            const QList<FixtureMode> stored = FixtureDefinition::fromJson(edited.toJson()).modes;
            // A second window that is given no library path, standing for the next start; the
            // block closes it before the last checks.
            const LightPatchWindow next;
            QVERIFY(PatchWindowLibrary::libraryRead(next.libraryManager()));
            QCOMPARE(next.libraryManager().definitionById(oldPar.id).modes, stored);
            // An unknown id gives an invalid definition without modes, which equals the empty list
            // expected when no copy was made.
            QCOMPARE(next.libraryManager().definitionById(localId).modes, localCopy ? stored : QList<FixtureMode>());
        }

        // Asked for by the old name Dimmer, although the edited type calls the parameter
        // Intensity; the value has to be 0.5 in every row.
        const ProgrammerEntry dimmer = programmer()->entry(f, QStringLiteral("Dimmer"));
        QCOMPARE(dimmer.normalizedValue, 0.5);
        // The origin tells the cases apart: "Programmer" after being written again, "Keyboard"
        // when left as it was. Where it was written again the dimmer lies on channel 1 + 2 - 1 =
        // 2.
        QCOMPARE(dimmer.origin, carried ? QStringLiteral("Programmer") : QStringLiteral("Keyboard"));
        if (carried)
            QCOMPARE(dimmer.coarseChannel, 2);
    }
};

ORV_TEST_MAIN(TestPatchReplace)
#include "tst_patchreplace.moc"
