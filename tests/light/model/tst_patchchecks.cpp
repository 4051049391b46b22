/*
 * Tests the rules LightPatch applies to its fixtures: channel overlaps, user numbers, validation
 * of a whole record, replacing and inserting records, and the preview of a placement. The tests
 * patch one to three PAR fixtures, in some cases with one disabled, and then hand the patch a
 * record, a number or a set of options. Queries must leave fixtures, messages and signals alone.
 * An accepted edit must refresh the validation messages before patchChanged() goes out, which
 * ChangeWatch makes visible. Refusals are compared by their exact text, so the order of the checks
 * matters too.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "ParFixture.h"
#include "light/library/FixtureLibraryManager.h"
#include "light/model/LightPatch.h"
#include "light/model/PatchPlacement.h"

#include <QJsonDocument>
#include <QSignalSpy>

using namespace Orvalis::Light;

namespace {

// A record ready to be patched, as the patch window builds one.
FixtureInstance record(const QString &name, int modeIndex, int userNumber, int universe, int address)
{
    // The uuid is not set here. A test that wants the record to stand for a patched fixture
    // assigns that fixture's uuid afterwards.
    FixtureInstance fixture;
    fixture.definition = parDefinition();
    fixture.fixtureDefinitionId = fixture.definition.id;
    fixture.manufacturer = fixture.definition.manufacturer;
    fixture.model = fixture.definition.model;
    fixture.selectedModeIndex = modeIndex;
    // Some rows pass an index past the last mode. The guard keeps at() in range, and the mode name
    // then stays empty.
    if (modeIndex >= 0 && modeIndex < fixture.definition.modes.size())
        fixture.modeName = fixture.definition.modes.at(modeIndex).name;
    fixture.name = name;
    fixture.userNumber = userNumber;
    fixture.universe = universe;
    fixture.dmxAddress = address;
    return fixture;
}

// The validation messages as they stand each time patchChanged() fires.
struct ChangeWatch
{
    // The lambda keeps a pointer to this watch, so the watch must not be copied or moved and must
    // outlive the last patchChanged().
    explicit ChangeWatch(LightPatch &patch)
    {
        QObject::connect(&patch, &LightPatch::patchChanged, &patch,
                         [this, &patch] { seen.append(patch.validationErrors()); });
    }
    // One entry per signal, so the size counts the signals. An entry that already holds the new
    // messages shows that validation ran before the signal.
    QList<QStringList> seen;
};

// The universe warning names its caller by full signature and the tests compare the whole line, so
// this text must match it letter for letter.
const char kValidateCaller[] = "bool Orvalis::Light::LightPatch::validateFixture(const "
                               "Orvalis::Light::FixtureInstance&, QString*) const";

} // namespace

class TestPatchChecks : public QObject
{
    Q_OBJECT
private slots:
    // A enabled on 1-4, B disabled on 3-6: only the enabled side counts.
    void conflictsForFixture()
    {
        LightPatch patch;
        const QString a = patch.addFixture(parDefinition(), 0, 1, 1, QStringLiteral("A"));
        const QString b = patch.addFixture(parDefinition(), 0, 1, 3, QStringLiteral("B"));
        QVERIFY(patch.updateFixture(b, QStringLiteral("B"), 0, 1, 3, false));
        const QString c = patch.addFixture(parDefinition(), 0, 2, 1, QStringLiteral("C"));
        // The direct write gives C the number that B holds. It does not refresh the messages, so
        // validatePatch() has to run before they are compared.
        patch.mutableFixture(c)->userNumber = 2;
        QVERIFY(!patch.validatePatch()); // the shared number only

        QCOMPARE(patch.validationErrors(), QStringList(QStringLiteral("Conflit userNumber 2 entre C et B")));
        // The answer is not symmetric. Asked about B on 3-6, the overlap counts because A is
        // enabled; asked about A below, it does not, because B is disabled.
        QCOMPARE(patch.conflictsForFixture(patch.fixture(b)),
                 QStringList({QStringLiteral("Conflit univers 1 entre B et A"),
                              QStringLiteral("User number duplicate: B et C utilisent 2")}));
        QVERIFY(patch.conflictsForFixture(patch.fixture(a)).isEmpty());

        // A record that is not patched: overlaps first, then numbers; its own
        // enabled flag does not matter.
        FixtureInstance probe = record(QStringLiteral("P"), 2, 2, 1, 4);
        probe.enabled = false;
        // The probe starts on A's last channel, 4, and shares number 2 with B and C. Channel 4
        // also lies within B's 3-6, which goes unreported because B is disabled.
        QCOMPARE(patch.conflictsForFixture(probe),
                 QStringList({QStringLiteral("Conflit univers 1 entre P et A"),
                              QStringLiteral("User number duplicate: P et B utilisent 2"),
                              QStringLiteral("User number duplicate: P et C utilisent 2")}));
        // No patched fixture holds number 0, and address 5 is the first channel after A, so both
        // kinds of conflict are gone.
        probe.userNumber = 0;
        probe.dmxAddress = 5;
        QVERIFY(patch.conflictsForFixture(probe).isEmpty());
    }

    // The first check that fails ends the validation, so the failing rows break one rule at a
    // time, except the last row, which breaks three.
    void validateFixture_data()
    {
        QTest::addColumn<QString>("definition"); // own, library or nowhere
        QTest::addColumn<int>("modeIndex");
        QTest::addColumn<int>("userNumber");
        QTest::addColumn<int>("universe");
        QTest::addColumn<int>("address");
        QTest::addColumn<bool>("asA"); // the record carries A's uuid
        QTest::addColumn<QString>("error"); // empty: valid
        QTest::addColumn<bool>("universeWarning");

        QTest::newRow("free place") << "own" << 0 << 3 << 1 << 30 << false << "" << false;
        QTest::newRow("definition found in the library") << "library" << 0 << 3 << 1 << 30 << false << "" << false;
        QTest::newRow("definition nowhere") << "nowhere" << 0 << 3 << 1 << 30 << false
                                            << "Definition invalide pour X" << false;
        QTest::newRow("mode without channels") << "own" << 3 << 3 << 1 << 30 << false << "Mode invalide pour X"
                                               << false;
        QTest::newRow("mode index past the modes") << "own" << 9 << 3 << 1 << 30 << false << "Mode invalide pour X"
                                                   << false;
        QTest::newRow("no user number") << "own" << 0 << 0 << 1 << 30 << false << "X: userNumber manquant" << false;
        // A disabled fixture gives up its channels but keeps its number.
        QTest::newRow("number of a disabled fixture") << "own" << 0 << 2 << 1 << 30 << false
                                                      << "X: userNumber 2 deja utilise" << false;
        QTest::newRow("universe 0") << "own" << 0 << 3 << 0 << 30 << false << "X: univers invalide" << true;
        QTest::newRow("universe 32769") << "own" << 0 << 3 << 32769 << 30 << false << "X: univers invalide" << true;
        QTest::newRow("address 0") << "own" << 0 << 3 << 1 << 0 << false << "X: adresse DMX invalide" << false;
        QTest::newRow("address 513") << "own" << 0 << 3 << 1 << 513 << false << "X: adresse DMX invalide" << false;
        // Mode 0 takes four channels: 509 + 4 - 1 = 512 still fits, while 510 in the next row ends
        // on 513.
        QTest::newRow("ends on 512") << "own" << 0 << 3 << 1 << 509 << false << "" << false;
        QTest::newRow("runs past 512") << "own" << 0 << 3 << 1 << 510 << false << "X: depasse le canal 512" << false;
        // X would take 4-7 and meets A on channel 4.
        QTest::newRow("overlaps an enabled fixture") << "own" << 0 << 3 << 1 << 4 << false
                                                     << "Conflit univers 1 entre X et A" << false;
        // X would take 22-25, over B on 20-23, and passes because B is disabled.
        QTest::newRow("overlaps a disabled fixture") << "own" << 0 << 3 << 1 << 22 << false << "" << false;
        QTest::newRow("same channels, other universe") << "own" << 0 << 3 << 2 << 1 << false << "" << false;
        // Number and channels are the same as A's. They are accepted because the record carries
        // A's uuid, so an edited copy of a patched fixture can be checked before it goes back.
        QTest::newRow("its own uuid is not compared") << "own" << 0 << 1 << 1 << 1 << true << "" << false;
        // Number, universe and address are all wrong. The missing number is reported, and as the
        // universe is not reached, its warning stays out too.
        QTest::newRow("first failure wins") << "own" << 0 << 0 << 0 << 0 << false << "X: userNumber manquant"
                                            << false;
    }
    void validateFixture()
    {
        QFETCH(QString, definition);
        QFETCH(int, modeIndex);
        QFETCH(int, userNumber);
        QFETCH(int, universe);
        QFETCH(int, address);
        QFETCH(bool, asA);
        QFETCH(QString, error);
        QFETCH(bool, universeWarning);

        // A: number 1 on 1-4; B: number 2 on 20-23, disabled.
        LightPatch patch;
        // Holds the PAR definition under its id, so a record whose own copy is broken can still be
        // completed from here.
        FixtureLibraryManager library;
        library.addOrReplaceDefinition(parDefinition());
        patch.setLibraryManager(&library);
        const QString a = patch.addFixture(parDefinition(), 0, 1, 1, QStringLiteral("A"));
        const QString b = patch.addFixture(parDefinition(), 0, 1, 20, QStringLiteral("B"));
        QVERIFY(patch.updateFixture(b, QStringLiteral("B"), 0, 1, 20, false));
        const QList<FixtureInstance> before = patch.fixtures();
        const QStringList validation = patch.validationErrors();
        QSignalSpy changed(&patch, &LightPatch::patchChanged);

        FixtureInstance fixture = record(QStringLiteral("X"), modeIndex, userNumber, universe, address);
        if (asA)
            fixture.uuid = a;
        // With the model cleared, the record's own definition no longer serves and the lookup by
        // id has to supply one. The nowhere rows also swap the id for one the library was not
        // given.
        if (definition != QLatin1String("own"))
            fixture.definition.model.clear(); // invalid; the modes stay
        if (definition == QLatin1String("nowhere"))
            fixture.fixtureDefinitionId = QStringLiteral("acme::unknown");

        const QStringList warnings = universeWarning
            ? QStringList(QStringLiteral("[LightPatch] invalid fixture universe %1 fixture= \"X\" uuid= \"%2\" "
                                         "caller= %3")
                              .arg(QString::number(universe), fixture.uuid, QString::fromLatin1(kValidateCaller)))
            : QStringList();
        LogCapture log;
        // Compared only when the record is refused; what a valid record leaves in the text is not
        // checked.
        QString message = QStringLiteral("untouched");
        QCOMPARE(patch.validateFixture(fixture, &message), error.isEmpty());
        if (!error.isEmpty())
            QCOMPARE(message, error);
        QCOMPARE(log.warnings(), warnings);

        // Without an error text: the same answer, and only the universe warns.
        log.clear();
        QCOMPARE(patch.validateFixture(fixture), error.isEmpty());
        QCOMPARE(log.warnings(), warnings);

        // Validating is a query: fixtures, messages and signals must be untouched, whatever the
        // answer was.
        QCOMPARE(patch.fixtures(), before);
        QCOMPARE(patch.validationErrors(), validation);
        QCOMPARE(changed.size(), 0);
    }

    void setUserNumber_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("error"); // empty: set
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QStringList>("validation");

        // The state before the edit under test: C has been given B's number. A refused edit must
        // leave this message standing.
        const QStringList duplicate(QStringLiteral("Conflit userNumber 2 entre C et B"));
        QTest::newRow("number 0") << "A" << 0 << "User number must be >= 1"
                                  << "LightPatch: setUserNumber failed - number < 1 for \"A\"" << QList<int>{1, 2, 2}
                                  << duplicate;
        QTest::newRow("unknown fixture") << "ghost" << 5 << "Fixture not found"
                                         << "LightPatch: setUserNumber failed - unknown fixture \"ghost\""
                                         << QList<int>{1, 2, 2} << duplicate;
        QTest::newRow("held by another") << "A" << 2 << "User number 2 already in use"
                                         << "LightPatch: duplicate userNumber detected 2 for fixture \"A\""
                                         << QList<int>{1, 2, 2} << duplicate;
        // Setting the number a fixture already has is accepted and still sends one patchChanged(),
        // although the numbers stay the same.
        QTest::newRow("its own number") << "A" << 1 << "" << "" << QList<int>{1, 2, 2} << duplicate;
        QTest::newRow("a free number ends the duplicate") << "C" << 7 << "" << "" << QList<int>{1, 2, 7}
                                                          << QStringList();
    }
    void setUserNumber()
    {
        QFETCH(QString, target);
        QFETCH(int, number);
        QFETCH(QString, error);
        QFETCH(QString, warning);
        QFETCH(QList<int>, numbers);
        QFETCH(QStringList, validation);

        LightPatch patch;
        // ghost maps to itself, so the lookup further down serves known and unknown targets alike.
        // The entry also counts in size(), which puts A, B and C on 11, 21 and 31.
        QHash<QString, QString> uuids{{QStringLiteral("ghost"), QStringLiteral("ghost")}};
        for (const QString &name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
            uuids.insert(name, patch.addFixture(parDefinition(), 1, 1, 1 + 10 * int(uuids.size()), name));
        // The duplicate is written directly because setUserNumber() refuses a number held by
        // another fixture. validatePatch() then brings the messages up to date before the watch
        // starts counting.
        patch.mutableFixture(uuids.value(QStringLiteral("C")))->userNumber = 2;
        patch.validatePatch();
        ChangeWatch watch(patch);

        LogCapture log;
        QString message = QStringLiteral("untouched");
        QCOMPARE(patch.setUserNumber(uuids.value(target), number, &message), error.isEmpty());
        QStringList logged = log.warnings();
        // The uuids are not known to the data rows, so the target's uuid is swapped for the name
        // used there.
        logged.replaceInStrings(uuids.value(target), target);
        // validatePatch's own duplicate warnings are not this edit's.
        logged.removeIf([](const QString &line) { return line.contains(QLatin1String(" between ")); });
        if (error.isEmpty()) {
            QVERIFY(logged.isEmpty());
            // Exactly one signal, with the messages already in their new state when it fired.
            QCOMPARE(watch.seen, QList<QStringList>{validation});
        } else {
            QCOMPARE(message, error);
            QCOMPARE(logged, QStringList(warning));
            QVERIFY(watch.seen.isEmpty());
        }
        // Collected in patch order, so the list lines up with A, B, C in the data rows.
        QList<int> stored;
        for (const FixtureInstance &fixture : patch.fixtures())
            stored.append(fixture.userNumber);
        QCOMPARE(stored, numbers);
        QCOMPARE(patch.validationErrors(), validation);
    }

    void replaceFixture()
    {
        LightPatch patch;
        const QString a = patch.addFixture(parDefinition(), 0, 1, 1, QStringLiteral("A"));
        const QString b = patch.addFixture(parDefinition(), 0, 1, 10, QStringLiteral("B"));
        // Puts channel 10 in the cache. The last check of this test needs 50, which an entry kept
        // across the replacement would miss.
        QCOMPARE(dimmerChannel(patch, b), 10); // now cached
        const QList<FixtureInstance> before = patch.fixtures();
        ChangeWatch watch(patch);
        LogCapture log;

        // Number 9 and address 100 are free, so the unknown uuid is the one thing that stands in
        // the way.
        FixtureInstance unknown = record(QStringLiteral("U"), 0, 9, 1, 100);
        QVERIFY(!patch.replaceFixture(unknown));
        QCOMPARE(log.warnings(),
                 QStringList(QStringLiteral("LightPatch: cannot update unknown fixture \"%1\"").arg(unknown.uuid)));

        log.clear();
        FixtureInstance moved = patch.fixture(b);
        // From address 3, B would take 3-6 and overlap A on 1-4.
        moved.dmxAddress = 3;
        QVERIFY(!patch.replaceFixture(moved));
        QCOMPARE(log.warnings(),
                 QStringList(QStringLiteral("Patch validation failed: \"Conflit univers 1 entre B et A\"")));
        QCOMPARE(patch.fixtures(), before);
        QVERIFY(watch.seen.isEmpty());

        // The whole record goes in, in place: mode, values, notes.
        log.clear();
        // Number 2 is the one B already holds. It passes because the record is not compared with
        // the fixture it replaces.
        moved = record(QStringLiteral("B2"), 2, 2, 1, 50);
        moved.uuid = b;
        moved.notes = QStringLiteral("moved");
        QVERIFY(moved.setParameterValue(QStringLiteral("Dimmer"), 0.5));
        QVERIFY(patch.replaceFixture(moved));
        QVERIFY(log.warnings().isEmpty());
        QCOMPARE(patch.fixtures().size(), 2);
        QCOMPARE(patch.fixtures().at(0).uuid, a);
        // Index 1 shows that B kept its place in the list, and the comparison takes in the new
        // record as a whole.
        QCOMPARE(patch.fixtures().at(1), moved);
        QCOMPARE(watch.seen, QList<QStringList>{QStringList()});
        QCOMPARE(dimmerChannel(patch, b), 50);
    }

    void insertFixture_data()
    {
        QTest::addColumn<int>("userNumber");
        QTest::addColumn<int>("address");
        QTest::addColumn<bool>("uuidOfA");
        QTest::addColumn<QString>("warning"); // empty: inserted

        QTest::newRow("free place") << 2 << 20 << false << "";
        QTest::newRow("no user number") << 0 << 20 << false << "Patch validation failed: \"X: userNumber manquant\"";
        QTest::newRow("overlaps A") << 2 << 4 << false << "Patch validation failed: \"Conflit univers 1 entre X et A\"";
        // Number 9 and address 100 are free, so the record passes validation and is stopped by its
        // uuid alone.
        QTest::newRow("uuid already patched") << 9 << 100 << true
                                              << "LightPatch: cannot insert fixture, uuid already patched \"A\"";
        // With the number missing as well, the validation text is the one logged, so the uuid is
        // looked at after validation.
        QTest::newRow("uuid already patched, checks first") << 0 << 100 << true
                                                            << "Patch validation failed: \"X: userNumber manquant\"";
    }
    void insertFixture()
    {
        QFETCH(int, userNumber);
        QFETCH(int, address);
        QFETCH(bool, uuidOfA);
        QFETCH(QString, warning);

        LightPatch patch;
        const QString a = patch.addFixture(parDefinition(), 0, 1, 1, QStringLiteral("A"));
        FixtureInstance fixture = record(QStringLiteral("X"), 0, userNumber, 1, address);
        if (uuidOfA)
            fixture.uuid = a;
        // A failed lookup is cached too, here as -1 for a uuid that is not patched yet. The insert
        // has to clear it, or the lookup afterwards would still give -1.
        QCOMPARE(dimmerChannel(patch, fixture.uuid), uuidOfA ? 1 : -1); // now cached
        const QList<FixtureInstance> before = patch.fixtures();
        ChangeWatch watch(patch);

        LogCapture log;
        QCOMPARE(patch.insertFixture(fixture), warning.isEmpty());
        QStringList logged = log.warnings();
        logged.replaceInStrings(a, QStringLiteral("A"));
        if (!warning.isEmpty()) {
            QCOMPARE(logged, QStringList(warning));
            QCOMPARE(patch.fixtures(), before);
            QVERIFY(watch.seen.isEmpty());
            return;
        }
        QVERIFY(logged.isEmpty());
        QCOMPARE(patch.fixtures().size(), 2);
        // The new fixture goes to the end of the list and equals the record passed in, so its uuid
        // and number are kept as the caller set them.
        QCOMPARE(patch.fixtures().last(), fixture);
        QCOMPARE(watch.seen, QList<QStringList>{QStringList()});
        QCOMPARE(dimmerChannel(patch, fixture.uuid), address);

        // The same record a second time stays out.
        log.clear();
        // Number and channels are in use by now, but under the record's own uuid, which validation
        // leaves out. The separate uuid check is what refuses it.
        QVERIFY(!patch.insertFixture(fixture));
        QCOMPARE(log.warnings(), QStringList(QStringLiteral("LightPatch: cannot insert fixture, uuid already "
                                                            "patched \"%1\"")
                                                 .arg(fixture.uuid)));
        QCOMPARE(patch.fixtures().size(), 2);
        // Still the one signal of the first insert: the refused repeat sends none.
        QCOMPARE(watch.seen.size(), 1);
    }

    // With autoSpacing the step from one fixture to the next is the footprint of the mode; without
    // it, the step is spacing.
    void previewPatchPlacement_data()
    {
        QTest::addColumn<bool>("validDefinition");
        QTest::addColumn<int>("modeIndex");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<int>("startUniverse");
        QTest::addColumn<int>("startAddress");
        QTest::addColumn<bool>("autoSpacing");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<QString>("baseName");
        QTest::addColumn<QStringList>("items"); // "name universe.address", "!" when in conflict
        QTest::addColumn<QStringList>("errors");

        // Patched: A on 1.10-13 enabled, B on 1.30-33 disabled.
        QTest::newRow("quantity 0") << true << 0 << 0 << 1 << 1 << true << 0 << "PAR" << QStringList()
                                    << QStringList();
        QTest::newRow("mode index outside the modes") << true << 4 << 2 << 1 << 1 << true << 0 << "PAR"
                                                      << QStringList() << QStringList{"Definition ou mode invalide"};
        QTest::newRow("invalid definition") << false << 0 << 2 << 1 << 1 << true << 0 << "PAR" << QStringList()
                                            << QStringList{"Definition ou mode invalide"};
        // With an empty base name the items take the definition's display name and a running
        // number. Four channels each give the starts 1, 5 and 9.
        QTest::newRow("footprint steps, display name")
            << true << 0 << 3 << 2 << 1 << true << 0 << "" << QStringList{"Acme - Par 1 2.1", "Acme - Par 2 2.5",
                                                                          "Acme - Par 3 2.9"}
            << QStringList();
        // Mode 1 takes two channels, so PAR 1 would need 512 and 513. The next start is 512 + 2 =
        // 514, which becomes 514 - 512 = 2 in universe 2.
        QTest::newRow("512 overflows, then carries with its excess")
            << true << 1 << 2 << 1 << 512 << true << 0 << "PAR" << QStringList{"PAR 1 1.512 !", "PAR 2 2.2"}
            << QStringList{"PAR 1: depasse le canal 512"};
        // PAR 1 stays on 510 with its error instead of being shifted. The next start is 510 + 10 =
        // 520, which becomes 520 - 512 = 8 in universe 2.
        QTest::newRow("a fixture is never moved on to fit")
            << true << 2 << 2 << 1 << 510 << false << 10 << "PAR" << QStringList{"PAR 1 1.510 !", "PAR 2 2.8"}
            << QStringList{"PAR 1: depasse le canal 512"};
        // 1 + 1024 = 1025, and taking off 512 twice leaves address 1, so the universe rises by
        // two, from 5 to 7.
        QTest::newRow("1025 lands two universes on") << true << 1 << 2 << 5 << 1 << false << 1024 << "PAR"
                                                     << QStringList{"PAR 1 5.1", "PAR 2 7.1"} << QStringList();
        // PAR 1 on 8-11 meets A on 10-13 at channels 10 and 11, which gives two errors for a
        // single item.
        QTest::newRow("one error per occupied channel")
            << true << 0 << 2 << 1 << 8 << false << 100 << "PAR" << QStringList{"PAR 1 1.8 !", "PAR 2 1.108"}
            << QStringList{"Conflit: PAR 1 (univers 1, canal 10)", "Conflit: PAR 1 (univers 1, canal 11)"};
        // Both items lie on B's 30-33. A spacing of 0 is used as given, so the second item starts
        // on 30 as well.
        QTest::newRow("disabled fixtures are free, planned items never collide")
            << true << 0 << 2 << 1 << 30 << false << 0 << "PAR" << QStringList{"PAR 1 1.30", "PAR 2 1.30"}
            << QStringList();
        // The first address is taken as given: 600 is reported as an overrun and not carried into
        // the next universe.
        QTest::newRow("start past 512") << true << 1 << 1 << 1 << 600 << true << 0 << "PAR"
                                        << QStringList{"PAR 1 1.600 !"} << QStringList{"PAR 1: depasse le canal 512"};
    }
    void previewPatchPlacement()
    {
        QFETCH(bool, validDefinition);
        QFETCH(int, modeIndex);
        QFETCH(int, quantity);
        QFETCH(int, startUniverse);
        QFETCH(int, startAddress);
        QFETCH(bool, autoSpacing);
        QFETCH(int, spacing);
        QFETCH(QString, baseName);
        QFETCH(QStringList, items);
        QFETCH(QStringList, errors);

        LightPatch patch;
        patch.addFixture(parDefinition(), 0, 1, 10, QStringLiteral("A"));
        const QString b = patch.addFixture(parDefinition(), 0, 1, 30, QStringLiteral("B"));
        QVERIFY(patch.updateFixture(b, QStringLiteral("B"), 0, 1, 30, false));
        const QList<FixtureInstance> before = patch.fixtures();
        QSignalSpy changed(&patch, &LightPatch::patchChanged);

        FixtureDefinition definition = parDefinition();
        // Without an id the definition is invalid, and the preview must then hold one error and no
        // items.
        if (!validDefinition)
            definition.id.clear();
        MultiPatchOptions options;
        options.quantity = quantity;
        options.startUniverse = startUniverse;
        options.startAddress = startAddress;
        options.spacing = spacing;
        options.baseName = baseName;
        options.autoSpacing = autoSpacing;

        const PatchPlacementPreview preview = patch.previewPatchPlacement(definition, modeIndex, options);
        QStringList planned;
        for (const PatchPlacementItem &item : preview.items) {
            planned.append(QStringLiteral("%1 %2.%3%4")
                               .arg(item.name)
                               .arg(item.universe)
                               .arg(item.address)
                               .arg(item.conflict ? QStringLiteral(" !") : QString()));
            // at() stays in range because a mode index outside the modes is expected to plan no
            // items, so this loop has nothing to visit.
            QCOMPARE(item.footprint, definition.modes.at(modeIndex).footprint);
        }
        QCOMPARE(planned, items);
        QCOMPARE(preview.errors, errors);
        // Valid means no errors, not that something was planned: quantity 0 gives no items and
        // still counts as valid.
        QCOMPARE(preview.valid, errors.isEmpty());
        // A preview must not patch anything, even when every item would fit.
        QCOMPARE(patch.fixtures(), before);
        QCOMPARE(changed.size(), 0);
    }
};

ORV_TEST_MAIN(TestPatchChecks)
#include "tst_patchchecks.moc"
