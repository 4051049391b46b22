/*
 * Tests the light command keypad from key press to result, with a patch, a programmer and a
 * selection manager behind it. A Rig wires these together and types lines by clicking the real
 * buttons; PLEASE then sends the line through parser, resolver and executor, and a test reads the
 * outcome label, the line, its hint, the selection and the programmer. Further tests cover the
 * CLEAR click count, the status texts and the highlight, which writes to a DMX override store
 * shared by the whole process. That store and the stored default level are reset before each test,
 * since both outlive a Rig.
 */
#include "OrvTest.h"

#include "FakeTranslator.h"
#include "LogCapture.h"
#include "RelaxedJson.h"
#include "light/model/FixtureGroupManager.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/render/DmxOutputOverride.h"
#include "light/render/LightController.h"
#include "windows/keyboards/LightKeyBoard.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSettings>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTranslator>

#include <memory>

using namespace Orvalis::Light;

namespace {

// One mode: the given channels JSON and a dimmer parameter at place `dimmerAt`.
FixtureDefinition definition(const char *id, const QString &channels, int dimmerAt, int fine = -1)
{
    // The footprint is one channel more than the dimmer's last, and Red takes that extra channel:
    // dimmer 1 with fine 2 gives footprint 3 and Red on 3. A fine of -1 means no fine channel. The
    // caller must list as many channels as the footprint needs.
    const QString json = QStringLiteral(R"({'id': 'acme::%1', 'manufacturer': 'Acme', 'model': '%1',
      'modes': [{'name': 'm', 'footprint': %2, 'channels': [%3],
                 'parameters': [{'type': 'Dimmer', 'name': 'Dimmer', 'coarseChannel': %4, 'fineChannel': %5},
                                {'type': 'Red', 'name': 'Red', 'coarseChannel': %2}]}]})")
                             .arg(QLatin1String(id))
                             .arg(qMax(dimmerAt, fine) + 1)
                             .arg(channels)
                             .arg(dimmerAt)
                             .arg(fine);
    return FixtureDefinition::fromJson(parse(json.toUtf8().constData()));
}

FixtureDefinition plainDimmer()
{
    // Dimmer on channel 1 and Red on channel 2, so test fixtures ten addresses apart do not
    // overlap.
    return definition("plain", QStringLiteral("{'channelIndex': 1}, {'channelIndex': 2}"), 1);
}

// Red, green and blue on channels 1 to 3, no intensity.
FixtureDefinition rgbOnly()
{
    return FixtureDefinition::fromJson(parse(R"({'id': 'acme::rgb', 'manufacturer': 'Acme', 'model': 'rgb',
      'modes': [{'name': '3ch', 'footprint': 3,
                 'channels': [{'channelIndex': 1}, {'channelIndex': 2}, {'channelIndex': 3}],
                 'parameters': [{'type': 'Red', 'name': 'Red', 'coarseChannel': 1},
                                {'type': 'Green', 'name': 'Green', 'coarseChannel': 2},
                                {'type': 'Blue', 'name': 'Blue', 'coarseChannel': 3}]}]})"));
}

FixtureInstance fixture(const QString &uuid, int userNumber, int address, const FixtureDefinition &def = plainDimmer())
{
    FixtureInstance f;
    f.uuid = uuid;
    f.name = uuid;
    f.definition = def;
    f.fixtureDefinitionId = def.id;
    f.userNumber = userNumber;
    f.universe = 1;
    f.dmxAddress = address;
    return f;
}

// Adds fixtures as a loaded show file would, past the patch's own checks
// (overlaps, channels beyond 512).
void loadLoose(LightPatch &patch, const QList<FixtureInstance> &extra)
{
    QJsonObject json = patch.toJson();
    QJsonArray fixtures = json.value(QLatin1String("fixtures")).toArray();
    for (const FixtureInstance &f : extra)
        fixtures.append(f.toJson());
    json.insert(QStringLiteral("fixtures"), fixtures);
    // A failure here leaves this helper alone; the calling test is marked failed but carries on.
    QVERIFY(patch.fromJson(json));
}

// Fixtures numbered 1, 2 and 4 (uuids f1, f2, f4 at 1, 11, 21) and a keypad on them.
struct Rig
{
    // The patch is declared first and so destroyed last, after the objects that were given its
    // address.
    LightPatch patch;
    LightProgrammer programmer;
    LightSelectionManager selection;
    std::unique_ptr<LightKeyBoard> keys;

    Rig()
    {
        patch.insertFixture(fixture(QStringLiteral("f1"), 1, 1));
        patch.insertFixture(fixture(QStringLiteral("f2"), 2, 11));
        patch.insertFixture(fixture(QStringLiteral("f4"), 4, 21));
        programmer.setPatch(&patch);
        selection.setPatch(&patch);
        keys = std::make_unique<LightKeyBoard>();
        keys->setPatch(&patch);
        keys->setProgrammer(&programmer);
        keys->setSelectionManager(&selection);
    }
    // The keypad was given pointers to the members above and withdraws its highlight when
    // destroyed, so it goes first.
    ~Rig() { keys.reset(); }

    // Gives null for an unknown object name, so a test line must use keys the form has.
    QPushButton *key(const char *name) const { return keys->findChild<QPushButton *>(QString::fromLatin1(name)); }
    void click(const char *name) const { QTest::mouseClick(key(name), Qt::LeftButton); }
    // Clicks the keys of a line: digits one by one, words by their key.
    void type(const QString &line) const
    {
        static const QHash<QString, const char *> words = {
            {"THRU", "thruButton"}, {"@", "atButton"},     {"+", "plusButton"},   {"-", "minusButton"},
            {"RED", "redButton"},   {"FULL", "fullButton"}, {"GROUP", "groupButton"}, {".", "pointButton"},
            {"GREEN", "greenButton"}, {"PAN", "panButton"},
        };
        // The position is the digit. The 8 key's object name is heightButton, as the form has it.
        static const char *digits[] = {"zeroButton", "oneButton", "twoButton",   "threeButton", "fourButton",
                                       "fiveButton", "sixButton", "sevenButton", "heightButton", "nineButton"};
        // Spaces separate clicks, not numbers: "5 0" clicks 5 then 0 and the keypad joins them to
        // 50, just as "50" would. A word that is not in the table must consist of digits, because
        // digitValue() is -1 for anything else and is used as an index.
        for (const QString &word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (words.contains(word)) {
                click(words.value(word));
                continue;
            }
            for (const QChar c : word)
                click(digits[c.digitValue()]);
        }
    }
    // The label named errorLabel carries successes too; its style, green or red, tells them apart.
    QString outcome() const { return keys->findChild<QLabel *>(QStringLiteral("errorLabel"))->text(); }
    QString outcomeStyle() const { return keys->findChild<QLabel *>(QStringLiteral("errorLabel"))->styleSheet(); }
    QString commandLine() const { return keys->findChild<QLineEdit *>(QStringLiteral("commandLine"))->text(); }
    // The hint is seen while the line is empty, which is where a refused command is shown.
    QString commandHint() const
    {
        return keys->findChild<QLineEdit *>(QStringLiteral("commandLine"))->placeholderText();
    }
    QString statusLine() const { return keys->findChild<QLabel *>(QStringLiteral("lightSelectionInfoLabel"))->text(); }
};

uint8_t highlightAt(int channel)
{
    // A negative value means the highlight source holds nothing there. It is folded into 0, so
    // this cannot tell a missing override from a level of 0; anyHighlight() can.
    const double value = DmxOutputOverride::instance()->sourceValue(1, channel, LightKeyBoard::highlightSource());
    return value < 0 ? 0 : uint8_t(value);
}

// Scans the 512 channels of universe 1, where fixture() places its fixtures, and looks at the
// highlight's own source, not at overrides from others.
bool anyHighlight()
{
    DmxOutputOverride *store = DmxOutputOverride::instance();
    for (int channel = 1; channel <= 512; ++channel) {
        if (store->hasSourceOverride(1, channel, LightKeyBoard::highlightSource()))
            return true;
    }
    return false;
}

} // namespace

class TestLightKeyboard : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and each data row. The setting and the override
    // store outlive a Rig: a stored default of 150 from one row would otherwise change the level
    // expected by the next.
    void init()
    {
        QSettings().remove(QStringLiteral("Light/highlightDefaultDimmer"));
        DmxOutputOverride::instance()->clearAll();
    }

    void formHasTheKeysInTheirCells()
    {
        // names and texts run in parallel, in reading order of a grid four keys wide. Index 25 is
        // heightButton with the text 8, at row 25 / 4 = 6, column 25 % 4 = 1.
        static const char *names[] = {
            "fixtureButton", "groupButton",     "thruButton",     "atButton",          "plusButton",
            "minusButton",   "fullButton",      "keywordZeroButton", "dimmerButton",   "redButton",
            "greenButton",   "blueButton",      "whiteButton",    "panButton",         "tiltButton",
            "strobeButton",  "zoomButton",      "focusButton",    "selectionButton",   "programmerButton",
            "highlightButton", "previousButton", "nextButton",    "FonctionButton",    "sevenButton",
            "heightButton",  "nineButton",      "backspaceButton", "fourButton",       "fiveButton",
            "sixButton",     "clearButton",     "oneButton",      "twoButton",         "threeButton",
            "PleaseButton",  "zeroButton",      "pointButton"};
        static const char *texts[] = {"FIXTURE", "GROUP", "THRU", "@",   "+",    "-",   "FULL",     "ZERO",
                                      "DIMMER",  "RED",   "GREEN", "BLUE", "WHITE", "PAN", "TILT",   "STROBE",
                                      "ZOOM",    "FOCUS", "SEL",  "PROG", "HIGHLIGHT", "PREVIOUS", "NEXT", "Fn",
                                      "7",       "8",     "9",    "<-",  "4",    "5",   "6",        "CLEAR",
                                      "1",       "2",     "3",    "PLEASE", "0",  "."};
        Rig rig;
        auto *grid = rig.keys->findChild<QGridLayout *>(QStringLiteral("buttonGrid"));
        QVERIFY(grid);
        // An exact count, so a key added to the form must be added to both tables.
        QCOMPARE(rig.keys->findChildren<QPushButton *>().size(), 38);
        for (int index = 0; index < 38; ++index) {
            QPushButton *key = rig.key(names[index]);
            QVERIFY2(key, names[index]);
            QCOMPARE(key->text(), QString::fromLatin1(texts[index]));
            // Starting values that no cell has, so a key that is not in this grid cannot pass for
            // the one at 0, 0.
            int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(grid->indexOf(key), &row, &column, &rowSpan, &columnSpan);
            QCOMPARE(QPoint(column, row), QPoint(index % 4, index / 4));
            QCOMPARE(key->minimumSize(), QSize(64, 22));
            QCOMPARE(key->maximumSize(), QSize(64, 22));
            QCOMPARE(key->font().pointSize(), 8);
            // Index 20 is HIGHLIGHT, the one key that toggles.
            QCOMPARE(key->isCheckable(), index == 20);
        }
        QCOMPARE(rig.key("PleaseButton")->styleSheet(),
                 QStringLiteral("background-color: #2a7d2a; color: white; font-weight: bold;"));
        QCOMPARE(rig.keys->windowTitle(), QStringLiteral("Light Keyboard"));
        auto *line = rig.keys->findChild<QLineEdit *>(QStringLiteral("commandLine"));
        QVERIFY(line && line->isReadOnly());

        // Fn does nothing.
        QSignalSpy display(rig.keys.get(), &LightKeyBoard::commandDisplayChanged);
        rig.click("FonctionButton");
        QCOMPARE(display.size(), 0);
        QVERIFY(rig.commandLine().isEmpty());
    }

    void keysBuildTokens()
    {
        Rig rig;
        // Digits join onto a number before them, while a word starts a new token.
        rig.type(QStringLiteral("1 2 3 THRU 8"));
        QCOMPARE(rig.commandLine(), QStringLiteral("123 THRU 8"));
        // The 8 goes and THRU stays, so the 4 typed next makes a new last token.
        rig.click("backspaceButton");
        rig.type(QStringLiteral("4"));
        QCOMPARE(rig.keys->commandDisplay(), QStringLiteral("123 THRU 4"));

        rig.keys->clearBuffer();
        QSignalSpy display(rig.keys.get(), &LightKeyBoard::commandDisplayChanged);
        // appendToken() puts words in capitals and joins 5 and 7 to 57. addToken() trims the
        // spaces but keeps 0042 as written, leading zeros included, and the point stands alone, so
        // the 3 after it does not join 0042.
        rig.keys->appendToken(QStringLiteral("thru"));
        rig.keys->appendToken(QStringLiteral("@"));
        rig.keys->appendToken(QStringLiteral("5"));
        rig.keys->appendToken(QStringLiteral("7"));
        rig.keys->appendToken(QStringLiteral("red"));
        rig.keys->addToken(QStringLiteral(" 0042 "));
        rig.click("pointButton");
        rig.type(QStringLiteral("3"));
        QCOMPARE(rig.keys->commandDisplay(), QStringLiteral("THRU @ 57 RED 0042 . 3"));
        // Listeners get the same text as the getter returns after the last key.
        QCOMPARE(display.last().at(0).toString(), QStringLiteral("THRU @ 57 RED 0042 . 3"));
    }

    void pleaseRunsTheStages()
    {
        Rig rig;
        QSignalSpy executed(rig.keys.get(), &LightKeyBoard::commandExecuted);
        QSignalSpy errors(rig.keys.get(), &LightKeyBoard::commandError);

        // 1 and 2 are both patched, so the level reaches two fixtures and the programmer gains one
        // entry for each.
        rig.type(QStringLiteral("1 THRU 2 @ 5 0"));
        rig.click("PleaseButton");
        QCOMPARE(rig.outcome(), QStringLiteral("Dimmer 50% sur 2 fixtures"));
        QCOMPARE(rig.outcomeStyle(), QStringLiteral("color: green;"));
        QCOMPARE(executed.size(), 1);
        QCOMPARE(executed.last().at(0).toString(), rig.outcome());
        QVERIFY(rig.commandLine().isEmpty());
        QCOMPARE(rig.programmer.entries().size(), 2);

        // A missing fixture: the line goes.
        rig.type(QStringLiteral("1 + 3"));
        rig.click("PleaseButton");
        // Named singly, 3 has to be patched; inside a THRU range such a gap is tolerated.
        QCOMPARE(rig.outcome(), QStringLiteral("Fixture 3 introuvable"));
        QCOMPARE(rig.outcomeStyle(), QStringLiteral("color: red;")); // not the last success's green
        QVERIFY(rig.commandLine().isEmpty());

        // A parse error keeps the keyed tokens, not the PLEASE: the
        // corrections keyed next are read. A keyed word names its parameter
        // as a typed one does.
        rig.type(QStringLiteral("1 RED @ 5 0"));
        rig.click("PleaseButton");
        // A named parameter takes its value straight after the name. The @ stands where a number
        // is due, so Red has none.
        QCOMPARE(rig.outcome(), QStringLiteral("Valeur manquante pour Red"));
        QCOMPARE(rig.commandLine(), QStringLiteral("1 RED @ 50"));
        // Backspace removes a whole token: first 50, then @. That leaves 1 RED, and the new 50
        // completes it.
        rig.click("backspaceButton");
        rig.click("backspaceButton");
        rig.type(QStringLiteral("5 0"));
        rig.click("PleaseButton");
        QCOMPARE(rig.outcome(), QStringLiteral("Red 50% sur 1 fixtures"));
        rig.type(QStringLiteral("1 RED @"));
        rig.click("PleaseButton");
        QCOMPARE(rig.outcomeStyle(), QStringLiteral("color: red;"));
        rig.keys->clearBuffer();
        // The value comes from the command that ran; the failed 1 RED @ after it wrote nothing.
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("f1"), QStringLiteral("Red")), 0.5);

        rig.click("PleaseButton");
        QCOMPARE(rig.outcome(), QStringLiteral("Empty command"));
        QCOMPARE(errors.last().at(0).toString(), QStringLiteral("Empty command"));
        // The missing fixture, the two parse errors and the empty line.
        QCOMPARE(errors.size(), 4);

        // A PLEASE already keyed is not doubled; an execution failure empties the line.
        rig.keys->addToken(QStringLiteral("9"));
        rig.keys->addToken(QStringLiteral("THRU"));
        rig.keys->addToken(QStringLiteral("9"));
        rig.keys->addToken(QStringLiteral("PLEASE"));
        rig.click("PleaseButton");
        // The range runs from 9 to 9. Gaps in a range are tolerated, but one with nothing patched
        // in it is refused.
        QCOMPARE(rig.outcome(), QStringLiteral("Aucun fixture patche dans la plage 9 a 9"));
        rig.selection.setSelection({QStringLiteral("f1")});
        // The selection gives @ 50 its target, so parsing and resolving succeed and the failure
        // comes from the execution alone.
        rig.keys->setProgrammer(nullptr);
        rig.type(QStringLiteral("@ 5 0"));
        rig.click("PleaseButton");
        QCOMPARE(rig.outcome(), QStringLiteral("Programmer indisponible"));
        QCOMPARE(rig.outcomeStyle(), QStringLiteral("color: red;"));
        QVERIFY(rig.commandLine().isEmpty());
        QCOMPARE(rig.commandHint(), QStringLiteral("Refused: @ 50"));
    }

    // A command that parses but cannot run leaves the line: the error shows,
    // the refused command stays in sight in the empty line, and the next
    // keys make a new command instead of joining the refused one.
    void refusedCommandLeavesTheLine_data()
    {
        // As typed into Rig::type(). The test derives the displayed line by joining "5 0" to "50",
        // so a row with another value of several digits needs that step extended.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("error");
        QTest::newRow("level on a fixture without intensity")
            << "7 @ 5 0" << QStringLiteral("Aucune fixture ciblee pour le niveau");
        QTest::newRow("parameter no target has") << "1 PAN 5 0" << QStringLiteral("Aucune fixture ciblee pour le parametre");
        QTest::newRow("fixture not patched") << "1 + 3 @ 5 0" << QStringLiteral("Fixture 3 introuvable");
        QTest::newRow("range with nothing patched")
            << "8 THRU 9 @ 5 0" << QStringLiteral("Aucun fixture patche dans la plage 8 a 9");
        QTest::newRow("level without a selection") << "@ 5 0" << QStringLiteral("Aucune selection courante");
    }
    void refusedCommandLeavesTheLine()
    {
        QFETCH(QString, keys);
        QFETCH(QString, error);
        Rig rig;
        // Fixture 7 has red, green and blue but no dimmer: the first row targets it with a level,
        // and the closing command gives it colours.
        rig.patch.insertFixture(fixture(QStringLiteral("f7"), 7, 31, rgbOnly()));
        QSignalSpy errors(rig.keys.get(), &LightKeyBoard::commandError);
        QSignalSpy display(rig.keys.get(), &LightKeyBoard::commandDisplayChanged);
        QCOMPARE(rig.commandHint(), QStringLiteral("Enter command..."));

        rig.type(keys);
        rig.click("PleaseButton");
        QCOMPARE(rig.outcome(), error);
        QCOMPARE(rig.outcomeStyle(), QStringLiteral("color: red;"));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.last().at(0).toString(), error);
        QVERIFY(rig.commandLine().isEmpty());
        QVERIFY(display.last().at(0).toString().isEmpty());
        // replace() changes the string in place, so it works on a copy of the fetched keys.
        const QString refused = QString(keys).replace(QStringLiteral("5 0"), QStringLiteral("50"));
        QCOMPARE(rig.commandHint(), QStringLiteral("Refused: %1").arg(refused));
        // Refused as a whole: in 1 + 3 @ 50, fixture 1 exists and still receives nothing.
        QVERIFY(rig.programmer.isEmpty());

        // The operator's next command runs on its own.
        rig.type(QStringLiteral("7 RED 1 0 0 GREEN 5 0"));
        QCOMPARE(rig.commandLine(), QStringLiteral("7 RED 100 GREEN 50"));
        rig.click("PleaseButton");
        QCOMPARE(rig.outcome(), QStringLiteral("2 parametres appliques sur 1 fixtures"));
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("f7"), QStringLiteral("Red")), 1.0);
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("f7"), QStringLiteral("Green")), 0.5);
        // Still one error, so the second command did not drag in words from the refused one.
        QCOMPARE(errors.size(), 1);
        QCOMPARE(rig.commandHint(), QStringLiteral("Enter command..."));
    }

    // A parse error keeps the keyed words for correction: no refused
    // command replaces the hint. CLEAR forgets a refused command.
    void onlyARunRefusalShowsTheRefusedCommand()
    {
        Rig rig;
        rig.type(QStringLiteral("1 @"));
        rig.click("PleaseButton");
        // The level is missing, so the parser fails and the line itself stays; showing it as
        // refused as well would repeat it.
        QCOMPARE(rig.commandLine(), QStringLiteral("1 @"));
        QCOMPARE(rig.commandHint(), QStringLiteral("Enter command..."));
        rig.keys->clearBuffer();

        rig.type(QStringLiteral("3 @ 5 0"));
        rig.click("PleaseButton");
        QCOMPARE(rig.commandHint(), QStringLiteral("Refused: 3 @ 50"));
        // triggerClear() and, further down, clearBuffer() each have to drop the hint, so the
        // refusal is set up twice.
        rig.keys->triggerClear();
        QCOMPARE(rig.commandHint(), QStringLiteral("Enter command..."));
        rig.type(QStringLiteral("3 @ 5 0"));
        rig.click("PleaseButton");
        rig.keys->clearBuffer();
        QCOMPARE(rig.commandHint(), QStringLiteral("Enter command..."));
    }

    // A show loaded or started afresh: the keypad shows nothing of the
    // show before, and a pending CLEAR does not reach into the new one.
    void resetStartsAfresh()
    {
        Rig rig;
        // Three leftovers are built up: a refused command in the hint, an unfinished line with its
        // error, and two CLEAR clicks still being counted that would drop the selection.
        rig.type(QStringLiteral("3 @ 5 0"));
        rig.click("PleaseButton");
        rig.type(QStringLiteral("1 @"));
        rig.click("PleaseButton");
        QCOMPARE(rig.outcome(), QStringLiteral("Valeur invalide: PLEASE"));
        rig.selection.setSelection({QStringLiteral("f1")});
        rig.click("clearButton");
        rig.click("clearButton");
        QSignalSpy display(rig.keys.get(), &LightKeyBoard::commandDisplayChanged);

        rig.keys->resetCommandLine();
        QVERIFY(rig.commandLine().isEmpty());
        QVERIFY(rig.keys->commandDisplay().isEmpty());
        QVERIFY(display.last().at(0).toString().isEmpty());
        QVERIFY(rig.outcome().isEmpty());
        QCOMPARE(rig.commandHint(), QStringLiteral("Enter command..."));
        // Longer than the 350 ms during which CLEAR clicks are counted, so a pending double click
        // would have emptied the selection by now.
        QTest::qWait(400);
        QCOMPARE(rig.selection.selectedFixtureUuids(), QStringList{QStringLiteral("f1")});
    }

    // Every answer of the keypad, from the parser, the resolver or the
    // executor, reaches the screen through the translator.
    void answersAreTranslated_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QStringList>("texts"); // source, translation, ...
        QTest::addColumn<QString>("shown");
        QTest::newRow("level set")
            << "1 @ 5 0" << "LightCommandExecutor"
            << QStringList{"Dimmer %1% sur %2 fixtures", "Dimmer %1% on %2 fixtures"} << "Dimmer 50% on 1 fixtures";
        // Fixture 7 has no dimmer, so 1 is set and 7 is ignored. The ignored count is a text of
        // its own with its own %1, translated separately and appended.
        QTest::newRow("level with ignored fixtures")
            << "1 + 7 @ 5 0" << "LightCommandExecutor"
            << QStringList{"Dimmer %1% sur %2 fixtures", "Dimmer %1% on %2 fixtures", " (%1 ignorees)",
                           " (%1 ignored)"}
            << "Dimmer 50% on 1 fixtures (1 ignored)";
        QTest::newRow("parameters set")
            << "7 RED 1 0 0 GREEN 5 0" << "LightCommandExecutor"
            << QStringList{"%1 parametres appliques sur %2 fixtures", "%1 parameters set on %2 fixtures"}
            << "2 parameters set on 1 fixtures";
        QTest::newRow("selection") << "1 + 2" << "LightCommandExecutor"
                                   << QStringList{"%1 fixtures selectionnees", "%1 fixtures selected"}
                                   << "2 fixtures selected";
        QTest::newRow("no intensity") << "7 @ 5 0" << "LightCommandExecutor"
                                      << QStringList{"Aucune fixture ciblee pour le niveau",
                                                     "No fixture to take the level"}
                                      << "No fixture to take the level";
        QTest::newRow("fixture missing") << "1 + 3" << "LightCommandResolver"
                                         << QStringList{"Fixture %1 introuvable", "Fixture %1 not found"}
                                         << "Fixture 3 not found";
        QTest::newRow("no selection") << "@ 5 0" << "LightCommandResolver"
                                      << QStringList{"Aucune selection courante", "No current selection"}
                                      << "No current selection";
        QTest::newRow("missing value") << "1 RED @ 5 0" << "LightCommandParser"
                                       << QStringList{"Valeur manquante pour %1", "Missing value for %1"}
                                       << "Missing value for Red";
        // The point is the word the parser rejects; the numbers around it are valid.
        QTest::newRow("unexpected number") << "1 . 2" << "LightCommandParser"
                                           << QStringList{"Token inattendu: %1", "Unexpected word: %1"}
                                           << "Unexpected word: .";
    }
    void answersAreTranslated()
    {
        QFETCH(QString, keys);
        QFETCH(QString, context);
        QFETCH(QStringList, texts);
        QFETCH(QString, shown);
        QHash<QString, QString> table;
        // Steps by pairs; testing i + 1 keeps a source without a translation from reading past the
        // list.
        for (qsizetype i = 0; i + 1 < texts.size(); i += 2)
            table.insert(texts.at(i), texts.at(i + 1));
        const QByteArray contextName = context.toLatin1();
        // The translator gets a pointer into contextName, which is a named local so that the bytes
        // outlast it.
        FakeTranslator english(table, contextName.constData());
        QVERIFY(QCoreApplication::installTranslator(&english));
        // Runs on any return, a failed QCOMPARE included, so the translator does not reach later
        // tests. It is declared after english and thus runs before english is destroyed.
        const auto removed = qScopeGuard([&english] { QCoreApplication::removeTranslator(&english); });

        Rig rig;
        rig.patch.insertFixture(fixture(QStringLiteral("f7"), 7, 31, rgbOnly()));
        rig.type(keys);
        rig.click("PleaseButton");
        QCOMPARE(rig.outcome(), shown);
    }

    // A keyed number beyond 32 bits, or ranges past the command's total, is
    // refused by name at PLEASE: nothing selected or written, the line kept
    // for correction, and the next valid command carried out.
    void keyedLinesPastTheLimits_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("refusal");
        const QString beyond = QStringLiteral("Number out of range: %1 (from -2147483648 to 2147483647)");
        QTest::newRow("number after thru") << "1 THRU 99999999999 @ FULL" << beyond.arg("99999999999");
        // Read as 0, it fell in the range's tolerance and 2 and 4 were set.
        QTest::newRow("number beside a range") << "2 THRU 4 + 99999999999 @ 5 0" << beyond.arg("99999999999");
        // 4294967297 is 2^32 + 1; cut to 32 bits it would read as group 1.
        QTest::newRow("group number") << "GROUP 4294967297 @ FULL" << beyond.arg("4294967297");
        // Both ranges name the same numbers, yet they count 10000 + 10000 = 20000 against the
        // limit of 10000, so duplicates do not shrink the total.
        QTest::newRow("ranges past the total")
            << "1 THRU 10000 + 1 THRU 10000 @ FULL"
            << QStringLiteral("Too many fixture numbers: a command selects and subtracts at most 10000 each "
                              "(THRU ranges counted whole)");
    }
    void keyedLinesPastTheLimits()
    {
        QFETCH(QString, keys);
        QFETCH(QString, refusal);
        Rig rig;
        QSignalSpy errors(rig.keys.get(), &LightKeyBoard::commandError);
        QSignalSpy executed(rig.keys.get(), &LightKeyBoard::commandExecuted);
        rig.type(keys);
        // The line is shown as keyed, 99999999999 in full: the number is judged at PLEASE, not
        // while typing.
        QCOMPARE(rig.commandLine(), QString(keys).replace(QStringLiteral("5 0"), QStringLiteral("50")));
        rig.click("PleaseButton");
        QCOMPARE(rig.outcome(), refusal);
        QCOMPARE(rig.outcomeStyle(), QStringLiteral("color: red;"));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.last().at(0).toString(), refusal);
        QCOMPARE(executed.size(), 0);
        // Not even the valid part takes effect: in 2 THRU 4 + 99999999999 the fixtures 2 and 4
        // stay untouched.
        QVERIFY(rig.programmer.isEmpty());
        QVERIFY(!rig.selection.hasSelection());

        // Cleared, the keypad carries out the next valid command.
        rig.keys->clearBuffer();
        rig.type(QStringLiteral("1 @ FULL"));
        rig.click("PleaseButton");
        QCOMPARE(rig.outcome(), QStringLiteral("Dimmer 100% sur 1 fixtures"));
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("f1"), QStringLiteral("Dimmer")), 1.0);
    }

    // The issue's huge line keyed range after range: the key that would
    // pass 4096 characters is refused and named, the line stays as it was,
    // PLEASE refuses what is there and the keypad goes on working.
    void keyedLineStopsAtTheLimit()
    {
        Rig rig;
        QSignalSpy errors(rig.keys.get(), &LightKeyBoard::commandError);
        const QStringList range{QStringLiteral("1"), QStringLiteral("THRU"), QStringLiteral("10000"),
                                QStringLiteral("+")};
        QString before;
        // One range with its spaces adds 15 characters, so 4096 is reached after about 1100 keys;
        // the bound of 10000 just ends the loop if no error comes.
        for (int i = 0; i < 10000 && errors.isEmpty(); ++i) {
            // Taken ahead of each key, so after the loop it holds the line as it was before the
            // refused one.
            before = rig.commandLine();
            rig.keys->appendToken(range.at(i % range.size()));
        }
        QCOMPARE(errors.size(), 1);
        // The refused key is a 10000 after THRU, at 4095 characters.
        const QString refusal = QStringLiteral("Command line too long: 4101 characters (at most 4096)");
        QCOMPARE(errors.last().at(0).toString(), refusal);
        QCOMPARE(rig.outcome(), refusal);
        QCOMPARE(rig.outcomeStyle(), QStringLiteral("color: red;"));
        QCOMPARE(rig.commandLine(), before);
        QVERIFY(rig.commandLine().size() <= 4096);
        // A digit joined onto the last number is refused the same way.
        rig.keys->clearBuffer();
        // Digits join without spaces, so 4096 of them fill the line exactly and the next makes
        // 4097.
        for (int i = 0; i < 4096; ++i)
            rig.keys->addNumber(7);
        QCOMPARE(rig.commandLine(), QString(4096, QLatin1Char('7')));
        rig.keys->addNumber(7);
        QCOMPARE(errors.size(), 2);
        QCOMPARE(rig.outcome(), QStringLiteral("Command line too long: 4097 characters (at most 4096)"));
        QCOMPARE(rig.commandLine().size(), 4096);

        // The line fits by length, but a number of 4096 digits is far beyond 32 bits, so PLEASE
        // must not select or write anything.
        rig.click("PleaseButton");
        QCOMPARE(rig.outcomeStyle(), QStringLiteral("color: red;"));
        QVERIFY(rig.programmer.isEmpty());
        QVERIFY(!rig.selection.hasSelection());

        rig.keys->clearBuffer();
        rig.type(QStringLiteral("1 THRU 4 @ 5 0"));
        rig.click("PleaseButton");
        // The range 1 to 4 covers 1, 2 and 4; the gap at 3 is passed over.
        QCOMPARE(rig.outcome(), QStringLiteral("Dimmer 50% sur 3 fixtures"));
        QCOMPARE(rig.programmer.entries().size(), 3);
    }

    // The refusals are in the French catalogue, and the keypad shows them
    // in French once it is installed.
    void refusalsInFrench()
    {
        QTranslator french;
        // The catalogue is read from the compiled-in resources, so a missing one fails here and
        // not as an untranslated text below.
        QVERIFY(french.load(QStringLiteral(":/i18n/orvalis_fr.qm")));
        // Asked directly, the catalogue returns %1 and %2 untouched; the numbers are filled in
        // after translation.
        QCOMPARE(french.translate("LightCommandParser", "Command line too long: %1 characters (at most %2)"),
                 QStringLiteral("Ligne de commande trop longue : %1 caract\u00e8res (au plus %2)"));
        QCOMPARE(french.translate("LightCommandParser",
                                  "Too many fixture numbers: a command selects and subtracts at most %1 each "
                                  "(THRU ranges counted whole)"),
                 QStringLiteral("Trop de num\u00e9ros de projecteurs : une commande en s\u00e9lectionne et en retire "
                                "au plus %1 chacun (plages THRU compt\u00e9es en entier)"));
        QVERIFY(QCoreApplication::installTranslator(&french));
        const auto removed = qScopeGuard([&french] { QCoreApplication::removeTranslator(&french); });
        Rig rig;
        rig.type(QStringLiteral("1 THRU 99999999999 @ FULL"));
        rig.click("PleaseButton");
        QCOMPARE(rig.outcome(),
                 QStringLiteral("Nombre hors limites : 99999999999 (de -2147483648 \u00e0 2147483647)"));
        QVERIFY(rig.programmer.isEmpty());
    }

    void clearCountsClicks()
    {
        // The log line expected after three clicks is a debug message, which needs its category
        // switched on.
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.ui.debug=true"));
        Rig rig;
        const auto prepare = [&rig] {
            // Starts from nothing, then gives fixtures 1, 2 and 4 a Dimmer and f1 and f2 a Red: 3
            // + 2 = 5 entries. The command leaves three fixtures selected, and the lone 2 stays on
            // the line.
            rig.keys->triggerClear();
            rig.type(QStringLiteral("1 THRU 4 @ 5 0"));
            rig.click("PleaseButton");
            for (const char *uuid : {"f1", "f2"})
                rig.programmer.setParameter(QString::fromLatin1(uuid), QStringLiteral("Red"), 1.0,
                                            QStringLiteral("Test"));
            rig.type(QStringLiteral("2"));
            QCOMPARE(rig.programmer.activeEntryCount(), 5);
        };

        prepare();
        // One click empties the line and leaves selection and programmer as they are.
        rig.click("clearButton");
        QCOMPARE(rig.commandLine(), QStringLiteral("2")); // not before 350 ms
        QTRY_VERIFY(rig.commandLine().isEmpty());
        QCOMPARE(rig.selection.selection().size(), 3);
        QCOMPARE(rig.programmer.activeEntryCount(), 5);

        prepare();
        // Two clicks take the selection as well; the five entries stay.
        rig.click("clearButton");
        rig.click("clearButton");
        QTRY_VERIFY(!rig.selection.hasSelection());
        QVERIFY(rig.commandLine().isEmpty());
        QCOMPARE(rig.programmer.activeEntryCount(), 5);

        prepare();
        {
            // Three clicks also empty the programmer. The capture lives in its own block so that
            // it ends with this case.
            LogCapture log;
            for (int i = 0; i < 3; ++i)
                rig.click("clearButton");
            QTRY_VERIFY(rig.programmer.isEmpty());
            QVERIFY(!rig.selection.hasSelection());
            QVERIFY(log.debugLines().contains(QStringLiteral("[LightProgrammer] clearAll entries before= 5 after= 0")));
        }

        // Two clicks 400 ms apart are two single clears.
        prepare();
        rig.click("clearButton");
        QTest::qWait(400);
        rig.click("clearButton");
        QTest::qWait(400);
        // A counted double click would have cleared the selection; it still holds three.
        QCOMPARE(rig.selection.selection().size(), 3);

        // Keys pressed while the clicks are counted end the count: the clear
        // takes the line before them, and they stay on the line.
        prepare();
        rig.click("clearButton");
        // The first of these keys makes the pending clear run at once: it takes the old 2, and the
        // new 2 @ 30 stays. One click was counted, so the selection is kept.
        rig.type(QStringLiteral("2 @ 3 0"));
        QCOMPARE(rig.commandLine(), QStringLiteral("2 @ 30"));
        QCOMPARE(rig.selection.selection().size(), 3);
        rig.click("clearButton");
        rig.click("clearButton");
        // PLEASE ends the count as the keys above did. The double clear runs first and takes 2 @
        // 30 with it, so the command is not executed and fixture 2 is not selected.
        rig.click("PleaseButton");
        QVERIFY(!rig.selection.hasSelection());
        QCOMPARE(rig.programmer.activeEntryCount(), 5);
        QVERIFY(rig.commandLine().isEmpty());

        // The shortcut clears everything at once.
        prepare();
        // Takes effect during the call, so the checks need no waiting.
        rig.keys->triggerClear();
        QVERIFY(rig.commandLine().isEmpty());
        QVERIFY(!rig.selection.hasSelection());
        QVERIFY(rig.programmer.isEmpty());
        QLoggingCategory::setFilterRules(QString());
    }

    void statusLineAndCaption()
    {
        Rig rig;
        QSignalSpy caption(rig.keys.get(), &LightKeyBoard::fixtureSelectionDisplayChanged);
        // f4 comes first on purpose: the caption keeps the order of selection and shows user
        // numbers, not uuids.
        rig.selection.setSelection({QStringLiteral("f4"), QStringLiteral("f1")});
        for (const char *parameter : {"Dimmer", "Red"}) {
            rig.programmer.setParameter(QStringLiteral("f1"), QString::fromLatin1(parameter), 0.5, QStringLiteral("T"));
            rig.programmer.setParameter(QStringLiteral("f4"), QString::fromLatin1(parameter), 0.5, QStringLiteral("T"));
        }
        // Two parameters on two fixtures and one more on f2 make 5. f2 is not selected, so the
        // count covers the programmer, not the selection.
        rig.programmer.setParameter(QStringLiteral("f2"), QStringLiteral("Dimmer"), 0.5, QStringLiteral("T"));
        QCOMPARE(rig.statusLine(), QStringLiteral("Fixtures: 2 | Groups: 0 | Highlight: <span style=\"color:#cfcfcf;\">"
                                                  "OFF</span> | Programmer: 5 params"));
        QCOMPARE(rig.keys->fixtureSelectionDisplay(), QStringLiteral("Fixtures 4 1"));
        QCOMPARE(caption.last().at(0).toString(), QStringLiteral("Fixtures 4 1"));

        // NEXT from 2 selects 4, then wraps to 1.
        rig.selection.setSelection({QStringLiteral("f2")});
        rig.click("nextButton");
        QCOMPARE(rig.selection.selection(), QStringList{QStringLiteral("f4")});
        rig.click("nextButton");
        QCOMPARE(rig.selection.selection(), QStringList{QStringLiteral("f1")});
        rig.click("previousButton");
        QCOMPARE(rig.selection.selection(), QStringList{QStringLiteral("f4")});

        // Fixtures without a number show none.
        rig.selection.setPatch(nullptr);
        // With no patch there is no user number to look up for z, so the caption shows dashes.
        rig.selection.setSelection({QStringLiteral("z")});
        QCOMPARE(rig.keys->fixtureSelectionDisplay(), QStringLiteral("Fixtures --"));
        rig.selection.setPatch(&rig.patch);

        rig.key("highlightButton")->click();
        QVERIFY(rig.statusLine().contains(QStringLiteral("font-weight:600;\">ON</span>")));
        // Without a selection manager the caption has nothing to show.
        rig.keys->setSelectionManager(nullptr);
        QCOMPARE(rig.keys->fixtureSelectionDisplay(), QStringLiteral("Fixtures --"));
        QVERIFY(rig.statusLine().startsWith(QStringLiteral("Fixtures: 0 | Groups: 0")));
    }

    void highlightLevels_data()
    {
        QTest::addColumn<QString>("channels");
        QTest::addColumn<int>("dimmerAt");
        QTest::addColumn<int>("fine");
        QTest::addColumn<int>("address");
        QTest::addColumn<QVariant>("storedDefault"); // invalid: none stored
        QTest::addColumn<int>("coarse");             // expected at address + dimmerAt - 1
        QTest::addColumn<int>("fineValue");          // expected on the fine channel, -1: none
        QTest::addColumn<QString>("warning");        // a warning that must appear, or ""
        QTest::addColumn<bool>("fallbackWarned");

        const QString plain = QStringLiteral("{'channelIndex': 1}, {'channelIndex': 2}");
        // 70 percent of 255 is 178.5, rounded to 179.
        QTest::newRow("default 70") << plain << 1 << -1 << 101 << QVariant() << 179 << -1 << "" << true;
        // A stored value above 100 is held at 100 percent, which is 255.
        QTest::newRow("stored 150 acts as 100") << plain << 1 << -1 << 101 << QVariant(150) << 255 << -1 << "" << true;
        // A highlightValue in the definition is a DMX level used as it stands, so there is no
        // percentage and no fallback warning.
        QTest::newRow("definition value")
            << QStringLiteral("{'channelIndex': 1, 'highlightValue': 200}, {'channelIndex': 2}") << 1 << -1 << 101
            << QVariant() << 200 << -1 << "" << false;
        // 70 percent of 65535 is 45874.5, rounded to 45875 = 179 * 256 + 51: 179 on the coarse
        // channel, 51 on the fine one.
        QTest::newRow("16-bit dimmer") << QStringLiteral("{'channelIndex': 1}, {'channelIndex': 2}, {'channelIndex': 3}")
                                       << 1 << 2 << 101 << QVariant() << 179 << 51 << "" << true;
        // Address 511 puts channel 3 at 511 + 3 - 1 = 513, outside the universe, so nothing is
        // lit.
        QTest::newRow("dimmer past 512")
            << QStringLiteral("{'channelIndex': 1}, {'channelIndex': 2}, {'channelIndex': 3}, {'channelIndex': 4}")
            << 3 << -1 << 511 << QVariant() << -1 << -1 << "[Highlight] invalid dimmer channel fixture=" << false;
    }

    void highlightLevels()
    {
        QFETCH(QString, channels);
        QFETCH(int, dimmerAt);
        QFETCH(int, fine);
        QFETCH(int, address);
        QFETCH(QVariant, storedDefault);
        QFETCH(int, coarse);
        QFETCH(int, fineValue);
        QFETCH(QString, warning);
        QFETCH(bool, fallbackWarned);

        // Set before the keypad exists, so it is there whenever the keypad reads it. An invalid
        // variant leaves the key absent, as init() did.
        if (storedDefault.isValid())
            QSettings().setValue(QStringLiteral("Light/highlightDefaultDimmer"), storedDefault);
        Rig rig;
        // loadLoose() lets in the fixture at 511, whose four channels run past 512.
        loadLoose(rig.patch, {fixture(QStringLiteral("x"), 9, address, definition("x", channels, dimmerAt, fine))});
        rig.selection.setSelection({QStringLiteral("x")});
        LogCapture log;
        rig.keys->setHighlightEnabled(true);
        const int channel = address + dimmerAt - 1;
        // highlightAt() reads 0 for a channel without an override, so absence is checked over the
        // whole universe.
        if (coarse >= 0)
            QCOMPARE(int(highlightAt(channel)), coarse);
        else
            QVERIFY(!anyHighlight());
        if (fineValue >= 0)
            QCOMPARE(int(highlightAt(address + fine - 1)), fineValue);
        if (!warning.isEmpty())
            QVERIFY2(!log.warnings().filter(warning).isEmpty(), qPrintable(log.warnings().join('\n')));
        // Compared both ways: the warning has to appear when the default level is used and stay
        // away otherwise.
        QCOMPARE(!log.warnings().filter(QStringLiteral("no highlight level in patch, fallback")).isEmpty(),
                 fallbackWarned);
    }

    // HIGHLIGHT on fixtures without an intensity channel lights nothing:
    // the status line says so while it lasts.
    void highlightSaysWhenItLightsNothing()
    {
        Rig rig;
        rig.patch.insertFixture(fixture(QStringLiteral("f7"), 7, 31, rgbOnly()));
        const QString nothing = QStringLiteral("(no intensity channel in the selection)");
        rig.selection.setSelection({QStringLiteral("f7")});
        // Highlight is still off, so the note has no place yet.
        QVERIFY(!rig.statusLine().contains(nothing));
        rig.key("highlightButton")->click();
        QVERIFY(!anyHighlight());
        QVERIFY2(rig.statusLine().contains(nothing), qPrintable(rig.statusLine()));

        // One fixture with a dimmer is enough: f1 lights on channel 1 and the note goes, though f7
        // has nothing to light.
        rig.selection.setSelection({QStringLiteral("f7"), QStringLiteral("f1")});
        QCOMPARE(int(highlightAt(1)), 179);
        QVERIFY(!rig.statusLine().contains(nothing));
        rig.selection.setSelection({QStringLiteral("f7")});
        QVERIFY(rig.statusLine().contains(nothing));
        rig.key("highlightButton")->click();
        QVERIFY(!rig.statusLine().contains(nothing));
        // No selection is no refusal: the highlight waits for one.
        rig.selection.clearSelection();
        rig.key("highlightButton")->click();
        QVERIFY(!rig.statusLine().contains(nothing));
    }

    void highlightFollowsSelection()
    {
        Rig rig;
        QSignalSpy changes(DmxOutputOverride::instance(), &DmxOutputOverride::overrideChanged);
        LogCapture log;
        // No selection: nothing, no warning.
        rig.key("highlightButton")->click();
        QVERIFY(!anyHighlight());
        QVERIFY(log.warnings().isEmpty());

        // A stray uuid goes, with a warning; the others light. f2 and the
        // stray share nothing; two passes warn about the fallback once.
        changes.clear();
        rig.selection.setSelection({QStringLiteral("f1"), QStringLiteral("f2")});
        QCOMPARE(int(highlightAt(1)), 179);
        QCOMPARE(int(highlightAt(11)), 179);
        // Selecting two fixtures may signal at most two changes, which leaves no room for clearing
        // and rewriting channels on the way.
        QVERIFY(changes.size() <= 2);
        rig.patch.insertFixture(fixture(QStringLiteral("f5"), 5, 31));
        // f1 and f2 both use the default level, and inserting f5 changes the patch meanwhile; the
        // log still holds one fallback warning in all.
        QCOMPARE(log.warnings().filter(QStringLiteral("fallback")).size(), 1);

        // A channel shared by two selected fixtures takes the first one's value.
        loadLoose(rig.patch,
                  {fixture(QStringLiteral("hi"), 6, 41,
                           definition("hi", QStringLiteral("{'channelIndex': 1, 'highlightValue': 90}, {'channelIndex': 2}"), 1)),
                   fixture(QStringLiteral("lo"), 7, 41,
                           definition("lo", QStringLiteral("{'channelIndex': 1, 'highlightValue': 30}, {'channelIndex': 2}"), 1))});
        // lo is selected first, so its 30 wins over 90, although hi is higher and was added to the
        // patch first.
        rig.selection.setSelection({QStringLiteral("lo"), QStringLiteral("hi")});
        QCOMPARE(int(highlightAt(41)), 30);
        // f1 left the selection, so its channel 1 must be released, not just set to 0.
        QVERIFY(!DmxOutputOverride::instance()->hasSourceOverride(1, 1, LightKeyBoard::highlightSource()));

        // A uuid the keypad's patch does not hold (the selection manager
        // follows another patch) is dropped from the selection.
        LightPatch other;
        other.insertFixture(fixture(QStringLiteral("stray"), 1, 101));
        other.insertFixture(fixture(QStringLiteral("f4"), 4, 21));
        rig.selection.setPatch(&other);
        log.clear();
        // The manager accepts stray because its own patch holds it; the keypad then looks it up in
        // the rig's patch, finds nothing and takes it out of the selection.
        rig.selection.setSelection({QStringLiteral("stray"), QStringLiteral("f4")});
        QVERIFY(!log.warnings().filter(QStringLiteral("[Highlight] ignored invalid fixture")).isEmpty());
        QCOMPARE(rig.selection.selectedFixtureUuids(), QStringList{QStringLiteral("f4")});
        QCOMPARE(int(highlightAt(21)), 179);

        // other is destroyed before the rig, so the manager must stop pointing at it.
        rig.selection.setPatch(&rig.patch);

        // Off: every highlight value goes.
        rig.key("highlightButton")->click();
        QVERIFY(!anyHighlight());
        rig.keys->setHighlightEnabled(true);
        QVERIFY(anyHighlight());
        // The override store outlives the keypad, so the keypad has to withdraw its values when
        // destroyed; the levels would otherwise stay in the store.
        rig.keys.reset();
        QVERIFY(!anyHighlight());
    }
};

ORV_TEST_MAIN(TestLightKeyboard)
#include "tst_lightkeyboard.moc"
