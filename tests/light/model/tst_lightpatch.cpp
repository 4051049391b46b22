/*
 * Tests LightPatch through its public calls: adding, updating, removing and looking up fixtures,
 * groups, JSON loading and saving, and validation. Each test builds its own patch, mostly from
 * parDefinition(), so no state passes from one to the next. The usual path is to set up the patch,
 * then create signal spies and a LogCapture, make the call under test, and compare its result, the
 * signals and the exact warning texts. Because the capture starts after the setup, warnings from
 * the setup stay out of the comparison. The table tests take their rows from the slot of the same
 * name ending in _data.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "RelaxedJson.h"
#include "light/library/FixtureLibraryManager.h"
#include "light/model/LightPatch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>

#include <limits>

using namespace Orvalis::Light;

namespace {

// Three modes of 4, 1 and 6 channels.
FixtureDefinition parDefinition()
{
    // parse() accepts single quotes, which keeps the JSON readable inside a raw string. In the 6ch
    // mode channels 2 to 4 have no parameter, so its footprint of 6 can't be had by counting
    // parameters; tests rely on the mode order 4ch, 1ch, 6ch as indexes 0, 1, 2.
    return FixtureDefinition::fromJson(parse(R"({
      'id': 'acme::par', 'manufacturer': 'Acme', 'model': 'Par',
      'modes': [
        {'name': '4ch', 'footprint': 4,
         'parameters': [{'type': 'Dimmer', 'name': 'Dimmer', 'coarseChannel': 1},
                        {'type': 'Red', 'name': 'Red', 'coarseChannel': 2},
                        {'type': 'Green', 'name': 'Green', 'coarseChannel': 3},
                        {'type': 'Blue', 'name': 'Blue', 'coarseChannel': 4}]},
        {'name': '1ch', 'footprint': 1,
         'parameters': [{'type': 'Dimmer', 'name': 'Dimmer', 'coarseChannel': 1}]},
        {'name': '6ch', 'footprint': 6,
         'parameters': [{'type': 'Dimmer', 'name': 'Dimmer', 'coarseChannel': 1},
                        {'type': 'Pan', 'name': 'Pan', 'coarseChannel': 5, 'fineChannel': 6}]}]})"));
}

// The refusal warning ends in the full signature of the method that refused, so a change to the
// parameter types of addFixture must be repeated here.
const char kAddCaller[] = "QString Orvalis::Light::LightPatch::addFixture(const Orvalis::Light::FixtureDefinition&, "
                          "int, int, int, const QString&)";
// Same rule for updateFixture, whose refusal carries its own signature and not that of a shared
// helper.
const char kUpdateCaller[] = "bool Orvalis::Light::LightPatch::updateFixture(const QString&, const QString&, int, "
                             "int, int, bool)";

// One fixture of a validation table; set straight into the record.
struct Row
{
    // Starts the expected messages and also identifies the row in the list of conflicting
    // fixtures, so names within one table row must differ.
    QString name;
    int userNumber;
    int universe;
    int address;
    int footprint;
    // The default lets table rows leave the value out; only rows about disabled fixtures spell out
    // false.
    bool enabled = true;
};

} // namespace

// Lets a QTest column hold a QList<Row> and QFETCH read it back. The macro belongs at global
// scope, which is why it stands outside the namespace above.
Q_DECLARE_METATYPE(QList<Row>)

class TestLightPatch : public QObject
{
    Q_OBJECT
private slots:
    void emptyPatch()
    {
        LightPatch patch;
        QVERIFY(patch.fixtures().isEmpty());
        QCOMPARE(patch.nextFreeUserNumber(), 1);
        QVERIFY(patch.validatePatch());
        QVERIFY(patch.validationErrors().isEmpty());
        // A record that was never added is not in conflict, even though its fields hold only
        // defaults.
        QVERIFY(!patch.hasConflict(FixtureInstance()));
    }

    // Each row gives the arguments of one addFixture call and its expected outcome. The mode index
    // is clamped rather than refused: with three modes, 10 becomes 2 and selects 6ch, while -3
    // becomes 0 and selects 4ch.
    void addFixture_data()
    {
        QTest::addColumn<bool>("validDefinition");
        QTest::addColumn<int>("modeIndex");
        QTest::addColumn<int>("universe");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("modeName"); // empty: refused
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QStringList>("warnings");

        // Universe and caller are filled in per row; the address 7 and the name Wash are fixed and
        // must match what the test below passes in.
        const QString refused = QStringLiteral("[LightPatch] refusing invalid fixture universe %1 fixture= \"Wash\" "
                                               "uuid= \"<uuid>\" address= 7 caller= %2");
        const QString caller = QString::fromLatin1(kAddCaller);
        QTest::newRow("added") << true << 1 << 3 << "Wash" << "1ch" << "Wash" << QStringList();
        QTest::newRow("empty name takes the display name") << true << 0 << 1 << "" << "4ch" << "Acme - Par"
                                                           << QStringList();
        QTest::newRow("mode index past the end") << true << 10 << 1 << "Wash" << "6ch" << "Wash" << QStringList();
        QTest::newRow("negative mode index") << true << -3 << 1 << "Wash" << "4ch" << "Wash" << QStringList();
        QTest::newRow("invalid definition") << false << 0 << 1 << "Wash" << "" << ""
                                            << QStringList(QStringLiteral("LightPatch: refusing invalid fixture definition"));
        // The two refused universes lie one step outside the range 1 to 32768.
        QTest::newRow("universe 0") << true << 0 << 0 << "Wash" << "" << "" << QStringList(refused.arg(0).arg(caller));
        QTest::newRow("universe 32769") << true << 0 << 32769 << "Wash" << "" << ""
                                        << QStringList(refused.arg(32769).arg(caller));
    }
    // Runs one row. Return value, signal count and list size must agree: a refusal gives an empty
    // uuid, no patchChanged and no stored fixture.
    void addFixture()
    {
        QFETCH(bool, validDefinition);
        QFETCH(int, modeIndex);
        QFETCH(int, universe);
        QFETCH(QString, name);
        QFETCH(QString, modeName);
        QFETCH(QString, storedName);
        QFETCH(QStringList, warnings);
        const bool added = !modeName.isEmpty();

        LightPatch patch;
        QSignalSpy changed(&patch, &LightPatch::patchChanged);
        FixtureDefinition definition = parDefinition();
        // Clearing the model is enough to make the definition invalid, so addFixture refuses it
        // before a record is stored.
        if (!validDefinition)
            definition.model.clear();

        LogCapture log;
        const QString uuid = patch.addFixture(definition, modeIndex, universe, 7, name);
        // The refused record's uuid was drawn inside the call.
        QStringList logged = log.warnings();
        // The pattern takes 36 lower case hex digits and dashes, the length of a uuid without
        // braces. An id with braces or capitals would not reduce to the placeholder and the
        // comparison would fail.
        logged.replaceInStrings(QRegularExpression(QStringLiteral("[0-9a-f-]{36}")), QStringLiteral("<uuid>"));
        QCOMPARE(logged, warnings);
        QCOMPARE(!uuid.isEmpty(), added);
        QCOMPARE(changed.size(), added ? 1 : 0);
        QCOMPARE(patch.fixtures().size(), added ? 1 : 0);
        if (!added)
            return;

        const FixtureInstance fixture = patch.fixture(uuid);
        QCOMPARE(fixture.uuid, uuid);
        QCOMPARE(fixture.name, storedName);
        QCOMPARE(fixture.modeName, modeName);
        QCOMPARE(fixture.selectedMode()->name, modeName);
        // The record carries its own copy of the footprint, which has to match the mode chosen
        // after clamping, for example 6 for index 10.
        QCOMPARE(fixture.footprint, fixture.selectedMode()->footprint);
        QCOMPARE(fixture.fixtureDefinitionId, QStringLiteral("acme::par"));
        QCOMPARE(fixture.manufacturer, QStringLiteral("Acme"));
        QCOMPARE(fixture.model, QStringLiteral("Par"));
        QCOMPARE(fixture.universe, universe);
        QCOMPARE(fixture.dmxAddress, 7);
        // The patch was empty, so the first number handed out is 1.
        QCOMPARE(fixture.userNumber, 1);
        QVERIFY(fixture.enabled);
    }

    // The number is the list length plus 1, not the lowest free number.
    void userNumbersAfterRemoval()
    {
        LightPatch patch;
        const FixtureDefinition definition = parDefinition();
        const QString a = patch.addFixture(definition, 1, 1, 1, QStringLiteral("A"));
        patch.addFixture(definition, 1, 1, 2, QStringLiteral("B"));
        const QString c = patch.addFixture(definition, 1, 1, 3, QStringLiteral("C"));
        QCOMPARE(patch.userNumberOf(c), 3);
        QVERIFY(patch.removeFixture(a));
        // Removing A leaves B with 2 and C with 3. The lowest free number is therefore 1, but
        // addFixture below does not use it.
        QCOMPARE(patch.nextFreeUserNumber(), 1);

        LogCapture log;
        // Two fixtures are left, so D gets 2 + 1 = 3, the number C already holds. The duplicate is
        // stored and reported, not refused.
        const QString d = patch.addFixture(definition, 1, 1, 4, QStringLiteral("D"));
        QCOMPARE(patch.userNumberOf(d), 3);
        // The message names the later fixture first and the earlier holder second. No
        // validatePatch() call is needed after adding for the error to be there.
        QCOMPARE(patch.validationErrors(), QStringList(QStringLiteral("Conflit userNumber 3 entre D et C")));
        QVERIFY(patch.hasConflict(patch.fixture(c)));
        QVERIFY(patch.hasConflict(patch.fixture(d)));
        // One warning covers the whole stretch since the capture began, so reading the errors and
        // asking hasConflict() twice add none of their own.
        QCOMPARE(log.warnings(),
                 QStringList(QStringLiteral("LightPatch: duplicate userNumber detected 3 between \"D\" and "
                                            "\"Conflit userNumber 3 entre D et C\"")));
    }

    // Covers the read-only queries on three fixtures: One in 4ch at 1, Two in 6ch at 11 and Three
    // in 1ch at 21, numbered 1 to 3 in that order.
    void lookups()
    {
        LightPatch patch;
        const FixtureDefinition definition = parDefinition();
        const QString one = patch.addFixture(definition, 0, 1, 1, QStringLiteral("One"));
        const QString two = patch.addFixture(definition, 2, 1, 11, QStringLiteral("Two"));
        const QString three = patch.addFixture(definition, 1, 1, 21, QStringLiteral("Three"));
        LogCapture log;

        const QString unknown = QStringLiteral("00000000-0000-0000-0000-000000000000");
        QVERIFY(!patch.findFixture(unknown));
        // fixture() returns by value and has no null to give, so a miss yields a record with
        // another uuid. Callers who must tell a miss apart can use findFixture() or
        // containsFixture().
        QVERIFY(patch.fixture(unknown).uuid != unknown);
        QVERIFY(!patch.containsFixture(unknown));
        QCOMPARE(patch.userNumberOf(unknown), -1);
        QCOMPARE(patch.fixtureUserNumber(two), 2);
        QCOMPARE(patch.findFixture(two)->name, QStringLiteral("Two"));
        // The uuid is compared with case, so the same id in capitals is not found.
        QVERIFY(!patch.findFixture(two.toUpper()));

        // mutableFixture() points at the stored record itself; a change made through it shows in
        // the next fixture() call.
        patch.mutableFixture(two)->notes = QStringLiteral("edited in place");
        QCOMPARE(patch.fixture(two).notes, QStringLiteral("edited in place"));

        QCOMPARE(patch.fixtureUuidForUserNumber(3), three);
        QCOMPARE(patch.findFixtureUuidByNumber(1, true), one);
        // This lookup misses silently, whereas findFixtureUuidByNumber() with true as its second
        // argument logs the missing number.
        QVERIFY(patch.fixtureUuidForUserNumber(99).isEmpty());
        QVERIFY(log.warnings().isEmpty());
        QVERIFY(patch.findFixtureUuidByNumber(99, true).isEmpty());
        QCOMPARE(log.warnings(), QStringList(QStringLiteral("LightPatch: fixture userNumber 99 not found")));

        log.clear();
        // The result follows the request: 3 asked for twice gives the uuid twice, and the unknown
        // 99 is skipped with a warning.
        QCOMPARE(patch.fixtureUuidsForUserNumbers({3, 99, 3}), QStringList({three, three}));
        QCOMPARE(log.warnings(), QStringList(QStringLiteral("LightPatch: fixture userNumber 99 not found")));
        log.clear();
        // When not one number is found, a summary warning follows those for the single numbers.
        QVERIFY(patch.fixtureUuidsForUserNumbers({98, 99}).isEmpty());
        QCOMPARE(log.warnings(), QStringList({QStringLiteral("LightPatch: fixture userNumber 98 not found"),
                                              QStringLiteral("LightPatch: fixture userNumber 99 not found"),
                                              QStringLiteral("LightPatch: no fixtures found for userNumbers "
                                                             "QList(98, 99)")}));
        log.clear();
        // Reversed bounds are swapped and walked upwards, so 5 and 2 visit 2, 3, 4, 5. The first
        // two are found and the last two are logged in that order.
        QCOMPARE(patch.fixtureUuidsForUserNumberRange(5, 2), QStringList({two, three}));
        QCOMPARE(log.warnings(), QStringList({QStringLiteral("LightPatch: fixture userNumber 4 not found"),
                                              QStringLiteral("LightPatch: fixture userNumber 5 not found")}));

        QVERIFY(patch.isUserNumberUsed(2));
        QVERIFY(!patch.isUserNumberUsed(4));
        // 0 is no usable number, even though no fixture holds it.
        QVERIFY(!patch.isUserNumberAvailable(0, QString()));
        QVERIFY(!patch.isUserNumberAvailable(2, QString()));
        // The second argument names the fixture that wants the number. Two may keep its own 2,
        // while One may not take it.
        QVERIFY(!patch.isUserNumberAvailable(2, one));
        QVERIFY(patch.isUserNumberAvailable(2, two));
        QVERIFY(patch.isUserNumberAvailable(4, QString()));
        QCOMPARE(patch.nextFreeUserNumber(), 4);

        // Parameter names are trimmed and matched without regard to aliases' spelling: intensity
        // finds Dimmer and rouge finds Red.
        QVERIFY(patch.hasParameter(one, QStringLiteral(" intensity ")));
        QVERIFY(patch.hasParameter(one, QStringLiteral("rouge")));
        // Three is in the 1ch mode, so Red is absent although other modes of the same definition
        // have it. The selected mode decides.
        QVERIFY(!patch.hasParameter(three, QStringLiteral("Red")));
        QVERIFY(!patch.hasParameter(unknown, QStringLiteral("Dimmer")));

        // The last channel is address plus footprint minus 1, here 11 + 6 - 1 = 16.
        QCOMPARE(LightPatch::addressRangeText(patch.fixture(two)), QStringLiteral("11-16"));
        QVERIFY(LightPatch::addressRangeText(FixtureInstance()).isEmpty());
        FixtureInstance wide;
        wide.dmxAddress = 3;
        wide.footprint = std::numeric_limits<int>::max();
        // 3 + 2147483647 - 1 = 2147483649 is beyond the int range, so the end has to be computed
        // in a wider type.
        QCOMPARE(LightPatch::addressRangeText(wide), QStringLiteral("3-2147483649"));
        // The key is the universe, a colon and the channel, in that order.
        QCOMPARE(LightPatch::channelKey(3, 17), QStringLiteral("3:17"));
    }

    void groupsAndLibrary()
    {
        LightPatch patch;
        QSignalSpy groups(&patch, &LightPatch::groupsChanged);
        const QString a = patch.addFixture(parDefinition(), 0, 1, 1, QStringLiteral("A"));
        const QString b = patch.addFixture(parDefinition(), 0, 1, 5, QStringLiteral("B"));
        const QString group = patch.groupManager()->createGroup(QStringLiteral("Front"), QString(), 0, QString());
        patch.groupManager()->addFixtureToGroup(group, b);
        // A group accepts a uuid the patch does not know; fixturesOfGroup() drops it later because
        // there is no record to return.
        patch.groupManager()->addFixtureToGroup(group, QStringLiteral("not-patched"));
        patch.groupManager()->addFixtureToGroup(group, a);
        // A lower bound, so the test does not depend on how many signals one group change sends.
        QVERIFY(groups.size() >= 3);
        const QList<FixtureInstance> members = patch.fixturesOfGroup(group);
        QCOMPARE(members.size(), 2);
        // Members come in the order they joined the group, B before A, and not in patch order.
        QCOMPARE(members.at(0).uuid, b);
        QCOMPARE(members.at(1).uuid, a);
        QVERIFY(patch.fixturesOfGroup(QStringLiteral("no-such-group")).isEmpty());

        const FixtureDefinition definition = parDefinition();
        QCOMPARE(LightPatch::findMode(definition, QStringLiteral("6ch"))->name, QStringLiteral("6ch"));
        // Mode names are compared with case. A name that matches none, as well as an empty one,
        // falls back to the first mode; only a definition without modes gives null.
        QCOMPARE(LightPatch::findMode(definition, QStringLiteral("6CH"))->name, QStringLiteral("4ch"));
        QCOMPARE(LightPatch::findMode(definition, QString())->name, QStringLiteral("4ch"));
        QVERIFY(!LightPatch::findMode(FixtureDefinition(), QStringLiteral("4ch")));

        // Without a library manager the patch cannot resolve an id and returns an invalid
        // definition instead of failing.
        QVERIFY(!patch.resolveDefinition(QStringLiteral("acme::par")).isValid());
        FixtureLibraryManager library;
        library.addOrReplaceDefinition(definition);
        patch.setLibraryManager(&library);
        QCOMPARE(patch.libraryManager(), &library);
        QCOMPARE(patch.resolveDefinition(QStringLiteral("acme::par")).model, QStringLiteral("Par"));
        // Definition ids are compared with case, as mode names are.
        QVERIFY(!patch.resolveDefinition(QStringLiteral("ACME::par")).isValid());
    }

    // Takes one fixture through an unknown uuid, a refused universe and two accepted updates, and
    // checks what each leaves in the record, the signals and the log.
    void updateFixture()
    {
        LightPatch patch;
        const QString uuid = patch.addFixture(parDefinition(), 0, 1, 1, QStringLiteral("Wash"));
        patch.addFixture(parDefinition(), 0, 1, 100, QStringLiteral("Other"));
        const FixtureInstance before = patch.fixture(uuid);
        QSignalSpy changed(&patch, &LightPatch::patchChanged);
        LogCapture log;

        QVERIFY(!patch.updateFixture(QStringLiteral("nobody"), QStringLiteral("X"), 0, 1, 1, true));
        QCOMPARE(log.warnings(), QStringList(QStringLiteral("LightPatch: cannot update unknown fixture \"nobody\"")));

        // A refused universe leaves the whole fixture as it was.
        log.clear();
        // The universe must be checked before any field is written. The warning shows this: it has
        // the stored name Wash, not Renamed, but the requested address 300.
        QVERIFY(!patch.updateFixture(uuid, QStringLiteral("Renamed"), 2, 40000, 300, false));
        QCOMPARE(patch.fixture(uuid), before);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(log.warnings(),
                 QStringList(QStringLiteral("[LightPatch] refusing invalid fixture universe 40000 fixture= \"Wash\" "
                                            "uuid= \"%1\" address= 300 caller= %2")
                                 .arg(uuid, QString::fromLatin1(kUpdateCaller))));

        // Accepted: the name is kept as given, the mode clamped, the address
        // unchecked; disabled, it does not collide with Other.
        log.clear();
        // At address 99 the four channels run to 102 and would share 100 to 102 with Other, which
        // starts at 100. Only the false for enabled keeps the patch valid.
        QVERIFY(patch.updateFixture(uuid, QStringLiteral(" "), -3, 1, 99, false));
        QCOMPARE(changed.size(), 1);
        FixtureInstance after = patch.fixture(uuid);
        QCOMPARE(after.name, QStringLiteral(" "));
        QCOMPARE(after.selectedModeIndex, 0);
        QCOMPARE(after.modeName, QStringLiteral("4ch"));
        QCOMPARE(after.dmxAddress, 99);
        QVERIFY(!after.enabled);
        QVERIFY(patch.validatePatch());

        QVERIFY(patch.updateFixture(uuid, QStringLiteral("Wash"), 2, 2, 600, true));
        after = patch.fixture(uuid);
        QCOMPARE(after.selectedModeIndex, 2);
        QCOMPARE(after.modeName, QStringLiteral("4ch")); // found by index from now on
        QCOMPARE(after.selectedMode()->name, QStringLiteral("6ch"));
        // Address 600 is stored by updateFixture() and left for validation to report. It gives
        // just the address message, with no second one for passing channel 512.
        QCOMPARE(patch.validationErrors(), QStringList(QStringLiteral("Wash: adresse DMX invalide 600")));
    }

    // Checks the returned count, the order of signals, the cleanup of groups and the fresh
    // validation after removal.
    void removeFixtures()
    {
        LightPatch patch;
        const QString a = patch.addFixture(parDefinition(), 0, 1, 1, QStringLiteral("A"));
        const QString b = patch.addFixture(parDefinition(), 0, 1, 1, QStringLiteral("B"));
        const QString c = patch.addFixture(parDefinition(), 0, 1, 9, QStringLiteral("C"));
        const QString group = patch.groupManager()->createGroup(QStringLiteral("G"), QString(), 0, QString());
        patch.groupManager()->addFixtureToGroup(group, b);
        // A and B both start at channel 1 of universe 1, so the patch begins with an overlap that
        // removing B must clear.
        QVERIFY(!patch.validatePatch());

        QStringList order;
        // Both lambdas run directly during the emit, so the list records the real order of the two
        // signals.
        connect(&patch, &LightPatch::groupsChanged, this, [&] { order.append(QStringLiteral("groups")); });
        connect(&patch, &LightPatch::patchChanged, this, [&] { order.append(QStringLiteral("patch")); });
        LogCapture log;

        // An empty list removes nothing and logs nothing; an unknown uuid is logged. Neither sends
        // a signal.
        QCOMPARE(patch.removeFixtures({}), 0);
        QCOMPARE(patch.removeFixtures({QStringLiteral("ghost")}), 0);
        QVERIFY(order.isEmpty());
        QCOMPARE(log.warnings(),
                 QStringList(QStringLiteral("[LightPatch] remove fixture failed, unknown uuid \"ghost\"")));

        log.clear();
        // An unknown uuid does not stop the rest, and the result counts only fixtures actually
        // removed.
        QCOMPARE(patch.removeFixtures({QStringLiteral("ghost"), b}), 1);
        QCOMPARE(log.warnings(),
                 QStringList(QStringLiteral("[LightPatch] remove fixture failed, unknown uuid \"ghost\"")));
        // Groups are cleaned up and announced first, so a listener to patchChanged finds no group
        // still holding the removed uuid. One call sends one signal of each kind.
        QCOMPARE(order, QStringList({QStringLiteral("groups"), QStringLiteral("patch")}));
        QVERIFY(patch.groupManager()->fixturesOfGroup(group).isEmpty());
        QCOMPARE(patch.fixtures().size(), 2);
        QCOMPARE(patch.fixtures().at(0).uuid, a);
        QCOMPARE(patch.fixtures().at(1).uuid, c);
        QVERIFY(patch.validationErrors().isEmpty());

        // Not in any group: no groupsChanged.
        order.clear();
        QVERIFY(patch.removeFixture(a));
        QCOMPARE(order, QStringList(QStringLiteral("patch")));
        QVERIFY(!patch.removeFixture(a));
    }

    // Sets values that differ from the defaults, such as a disabled fixture, parameter values and
    // a group with colour and notes, so that a field lost on the way shows up in the comparison.
    void jsonRoundTrip()
    {
        LightPatch patch;
        const QString a = patch.addFixture(parDefinition(), 2, 4, 17, QStringLiteral("Spot"));
        const QString b = patch.addFixture(parDefinition(), 0, 1, 1, QString());
        patch.updateFixture(b, QStringLiteral("Par"), 0, 1, 1, false);
        QVERIFY(patch.setFixtureParameterValue(a, QStringLiteral("Pan"), 0.25));
        // Values can be set by alias too: rouge reaches the Red parameter of the 4ch mode.
        QVERIFY(patch.setFixtureParameterValue(b, QStringLiteral("rouge"), 1.0));
        const QString group = patch.groupManager()->createGroup(QStringLiteral("Front"), QStringLiteral("#ff0000"), 3,
                                                                QStringLiteral("notes"));
        patch.groupManager()->addFixtureToGroup(group, a);

        const QJsonObject json = patch.toJson();
        QCOMPARE(json.value(QLatin1String("format")).toString(), QStringLiteral("OrvalisLightPatch"));
        QCOMPARE(json.value(QLatin1String("version")).toInt(), 1);
        // The groups part is exactly what the group manager writes, so its format is owned there
        // and not by the patch.
        QCOMPARE(json.value(QLatin1String("groups")).toObject(), patch.groupManager()->toJson());

        // Through text, as a file would carry it.
        const QJsonObject reread = QJsonDocument::fromJson(QJsonDocument(json).toJson()).object();
        LightPatch copy;
        QSignalSpy changed(&copy, &LightPatch::patchChanged);
        QSignalSpy groups(&copy, &LightPatch::groupsChanged);
        LogCapture log;
        QVERIFY(copy.fromJson(reread));
        QVERIFY(log.warnings().isEmpty());
        // Loading announces itself once, however many fixtures and groups were read.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(groups.size(), 1);
        QCOMPARE(copy.fixtures().size(), 2);
        QCOMPARE(copy.fixtures(), patch.fixtures());
        QCOMPARE(copy.groupManager()->toJson(), patch.groupManager()->toJson());
        QCOMPARE(copy.fixturesOfGroup(group).size(), 1);
        QCOMPARE(copy.fixture(a).parameterValue(QStringLiteral("Pan")), 0.25);
        // Writing the copy again gives the same object, so uuids and user numbers survive loading
        // and are not drawn anew.
        QCOMPARE(copy.toJson(), json);
    }

    // The format text is the one condition for refusal and is compared with case. A number in its
    // place reads as an empty string, so it logs the same text as a missing key.
    void fromJsonRefused_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("warning");

        QTest::newRow("other letter case") << QByteArray("{'format': 'orvalisLightPatch', 'fixtures': []}")
                                           << "LightPatch: unsupported patch format \"orvalisLightPatch\"";
        QTest::newRow("missing format") << QByteArray("{'fixtures': []}") << "LightPatch: unsupported patch format \"\"";
        QTest::newRow("format as a number") << QByteArray("{'format': 1, 'fixtures': []}")
                                            << "LightPatch: unsupported patch format \"\"";
        QTest::newRow("empty object") << QByteArray("{}") << "LightPatch: unsupported patch format \"\"";
    }
    // A refused load must leave the present patch alone: same fixtures, no signal and a single
    // warning.
    void fromJsonRefused()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, warning);

        LightPatch patch;
        patch.addFixture(parDefinition(), 0, 1, 1, QStringLiteral("Kept"));
        const QList<FixtureInstance> before = patch.fixtures();
        QSignalSpy changed(&patch, &LightPatch::patchChanged);
        LogCapture log;
        QVERIFY(!patch.fromJson(parse(json)));
        QCOMPARE(log.warnings(), QStringList(warning));
        QCOMPARE(patch.fixtures(), before);
        QCOMPARE(changed.size(), 0);
    }

    // The right format is always accepted; what the fixtures hold is
    // defaulted by the readers and reported by validation.
    void fromJsonLenient_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QList<int>>("userNumbers");
        QTest::addColumn<QStringList>("names");
        // The test starts with one group, so 1 means it was kept; 0 and 2 mean the file's groups
        // took over.
        QTest::addColumn<int>("groupCount");
        QTest::addColumn<int>("autoNumbered");
        QTest::addColumn<QString>("firstAutoLine");

        const QString line = QStringLiteral("LightPatch: auto-assigned userNumber %1 for fixture \"%2\" "
                                            "(missing in old project)");
        QTest::newRow("no fixtures empties the patch, keeps the groups")
            << QByteArray("{'format': 'OrvalisLightPatch'}") << QList<int>() << QStringList() << 1 << 0 << QString();
        QTest::newRow("fixtures of the wrong type read as none")
            << QByteArray("{'format': 'OrvalisLightPatch', 'fixtures': {'name': 'x'}, 'groups': []}") << QList<int>()
            << QStringList() << 1 << 0 << QString();
        // Each element counts even when it is no object. All four become unnamed fixtures and are
        // numbered 1 to 4.
        QTest::newRow("elements of the wrong type read as empty fixtures")
            << QByteArray("{'format': 'OrvalisLightPatch', 'version': 'x', 'fixtures': [3, 'a', null, []]}")
            << QList<int>{1, 2, 3, 4} << QStringList{"", "", "", ""} << 1 << 4 << line.arg(1).arg("");
        QTest::newRow("three without numbers")
            << QByteArray("{'format': 'OrvalisLightPatch', 'fixtures': [{'name': 'A'}, {'name': 'B'}, {'name': 'C'}]}")
            << QList<int>{1, 2, 3} << QStringList{"A", "B", "C"} << 1 << 3 << line.arg(1).arg("A");
        // B's negative number and C's number in quotes count as missing. The file holds 2 and 1,
        // so B gets 3 and C gets 4. D stands after B, so the numbers in use must be collected
        // before any is assigned.
        QTest::newRow("numbers of the file are avoided")
            << QByteArray("{'format': 'OrvalisLightPatch', 'fixtures': [{'name': 'A', 'userNumber': 2}, "
                          "{'name': 'B', 'userNumber': -4}, {'name': 'C', 'userNumber': '7'}, "
                          "{'name': 'D', 'userNumber': 1}]}")
            << QList<int>{2, 3, 4, 1} << QStringList{"A", "B", "C", "D"} << 1 << 2 << line.arg(3).arg("B");
        // An empty groups object is treated like a missing one, which differs from the last row,
        // where an object with content but no array clears the groups.
        QTest::newRow("empty groups object keeps the groups")
            << QByteArray("{'format': 'OrvalisLightPatch', 'fixtures': [{'name': 'A', 'userNumber': 5}], 'groups': {}}")
            << QList<int>{5} << QStringList{"A"} << 1 << 0 << QString();
        QTest::newRow("groups replaced")
            << QByteArray("{'format': 'OrvalisLightPatch', 'groups': {'groups': [{'name': 'X'}, {'name': 'Y'}]}}")
            << QList<int>() << QStringList() << 2 << 0 << QString();
        QTest::newRow("groups without their array")
            << QByteArray("{'format': 'OrvalisLightPatch', 'groups': {'version': 1}}") << QList<int>() << QStringList()
            << 0 << 0 << QString();
    }
    // Loads over a patch that already has a fixture and a group, to show that old fixtures always
    // go while old groups go only when the file brings its own.
    void fromJsonLenient()
    {
        QFETCH(QByteArray, json);
        QFETCH(QList<int>, userNumbers);
        QFETCH(QStringList, names);
        QFETCH(int, groupCount);
        QFETCH(int, autoNumbered);
        QFETCH(QString, firstAutoLine);

        LightPatch patch;
        patch.addFixture(parDefinition(), 0, 1, 1, QStringLiteral("Old"));
        patch.groupManager()->createGroup(QStringLiteral("Old group"), QString(), 0, QString());
        QSignalSpy changed(&patch, &LightPatch::patchChanged);
        LogCapture log;
        QVERIFY(patch.fromJson(parse(json)));
        // Even a load that leaves the patch empty reports one change.
        QCOMPARE(changed.size(), 1);

        QList<int> numbers;
        QStringList readNames;
        QSet<QString> uuids;
        for (const FixtureInstance &fixture : patch.fixtures()) {
            numbers.append(fixture.userNumber);
            readNames.append(fixture.name);
            uuids.insert(fixture.uuid);
        }
        QCOMPARE(numbers, userNumbers);
        QCOMPARE(readNames, names);
        QCOMPARE(uuids.size(), numbers.size()); // missing ids are drawn fresh
        QCOMPARE(patch.groupManager()->groupCount(), groupCount);

        // Loaded fixtures may trigger other warnings from validation, so only the numbering lines
        // are counted.
        const QStringList autoLines = log.warnings().filter(QStringLiteral("auto-assigned"));
        QCOMPARE(autoLines.size(), autoNumbered);
        if (autoNumbered > 0)
            QCOMPARE(autoLines.first(), firstAutoLine);
    }

    // Each row lists fixtures, the messages they must produce in exact order, and the names for
    // which hasConflict() is true. A message does not always mean a conflict: a bad universe,
    // address or footprint alone leaves the third list empty.
    void validatePatch_data()
    {
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("inConflict");

        // A ends at channel 4 and B starts at 5, so they touch without overlapping; C reuses
        // channel 1 in another universe.
        QTest::newRow("clean") << QList<Row>{{"A", 1, 1, 1, 4}, {"B", 2, 1, 5, 4}, {"C", 3, 2, 1, 4}} << QStringList()
                               << QStringList();
        // C is reported against A, the first holder, and not against B, the last one seen.
        QTest::newRow("duplicate user numbers name the first holder")
            << QList<Row>{{"A", 5, 1, 1, 1}, {"B", 5, 1, 2, 1}, {"C", 5, 1, 3, 1}}
            << QStringList{"Conflit userNumber 5 entre B et A", "Conflit userNumber 5 entre C et A"}
            << QStringList{"A", "B", "C"};
        QTest::newRow("disabled fixtures still hold numbers")
            << QList<Row>{{"A", 5, 1, 1, 1, false}, {"B", 5, 2, 1, 1, false}}
            << QStringList{"Conflit userNumber 5 entre B et A"} << QStringList{"A", "B"};
        // A missing number marks the fixture as in conflict although no second fixture is
        // involved.
        QTest::newRow("missing user number") << QList<Row>{{"A", 0, 1, 1, 1}} << QStringList{"A: userNumber manquant"}
                                             << QStringList{"A"};
        // A covers 1 to 4 and B covers 3 to 6, so channels 3 and 4 are shared. The message names
        // the later fixture, but both are marked.
        QTest::newRow("overlap, one message per channel")
            << QList<Row>{{"A", 1, 1, 1, 4}, {"B", 2, 1, 3, 4}}
            << QStringList{"Conflit univers 1 canal 3 entre B et une autre fixture",
                           "Conflit univers 1 canal 4 entre B et une autre fixture"}
            << QStringList{"A", "B"};
        QTest::newRow("disabled fixtures do not occupy channels")
            << QList<Row>{{"A", 1, 1, 1, 4}, {"B", 2, 1, 3, 4, false}, {"C", 3, 2, 1, 4}} << QStringList()
            << QStringList();
        // A would end at 510 + 6 - 1 = 515. It still holds 510 to 512, which is why B at 512
        // collides with it.
        QTest::newRow("overflow past 512, its channels still occupied")
            << QList<Row>{{"A", 1, 1, 510, 6}, {"B", 2, 1, 512, 1}}
            << QStringList{"A: depasse le canal 512", "Conflit univers 1 canal 512 entre B et une autre fixture"}
            << QStringList{"A", "B"};
        QTest::newRow("universe 0, no overlap test")
            << QList<Row>{{"A", 1, 0, 1, 4}, {"B", 2, 0, 1, 4}}
            << QStringList{"A: univers invalide 0", "B: univers invalide 0"} << QStringList();
        QTest::newRow("universe past 32768") << QList<Row>{{"A", 1, 32769, 1, 4}}
                                             << QStringList{"A: univers invalide 32769"} << QStringList();
        QTest::newRow("address 0 and 513")
            << QList<Row>{{"A", 1, 1, 0, 4}, {"B", 2, 1, 513, 1}}
            << QStringList{"A: adresse DMX invalide 0", "B: adresse DMX invalide 513"} << QStringList();
        // With no channels A neither passes 512 nor occupies it, so B can sit at the same address.
        QTest::newRow("footprint 0, no overflow, no overlap")
            << QList<Row>{{"A", 1, 1, 512, 0}, {"B", 2, 1, 512, 1}} << QStringList{"A: footprint invalide 0"}
            << QStringList();
        // The footprint is out of range, yet A still occupies 1 to 512 and therefore hits B at
        // 300.
        QTest::newRow("footprint 600 tested up to 512")
            << QList<Row>{{"A", 1, 1, 1, 600}, {"B", 2, 1, 300, 1}}
            << QStringList{"A: footprint invalide 600", "A: depasse le canal 512",
                           "Conflit univers 1 canal 300 entre B et une autre fixture"}
            << QStringList{"A", "B"};
        // The end lies past the int range; still one overflow and every
        // channel up to 512 occupied.
        QTest::newRow("largest footprint at address 2")
            << QList<Row>{{"A", 1, 1, 2, std::numeric_limits<int>::max()}, {"B", 2, 1, 512, 1}}
            << QStringList{QStringLiteral("A: footprint invalide %1").arg(std::numeric_limits<int>::max()),
                           "A: depasse le canal 512", "Conflit univers 1 canal 512 entre B et une autre fixture"}
            << QStringList{"A", "B"};
        // The name looks like an arg() placeholder and must come out unchanged, so building a
        // message may not substitute into text already inserted. The row also fixes the order of
        // checks: number, universe, address, footprint.
        QTest::newRow("several problems of one fixture")
            << QList<Row>{{"%2", 0, 0, 0, 0}}
            << QStringList{"%2: userNumber manquant", "%2: univers invalide 0", "%2: adresse DMX invalide 0",
                           "%2: footprint invalide 0"}
            << QStringList{"%2"};
    }
    // Loads bare records, writes the row's values straight into them and then validates. This
    // route gets values into the patch that addFixture() would refuse, such as universe 0.
    void validatePatch()
    {
        QFETCH(QList<Row>, rows);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, inConflict);

        // Records without a mode: the stored footprint counts.
        QJsonArray array;
        // Numbering the records from 1 keeps the load from assigning numbers; the row's own values
        // replace these below.
        for (qsizetype i = 0; i < rows.size(); ++i)
            array.append(QJsonObject{{QStringLiteral("userNumber"), int(i) + 1}});
        LightPatch patch;
        patch.fromJson({{QStringLiteral("format"), QStringLiteral("OrvalisLightPatch")},
                        {QStringLiteral("fixtures"), array}});
        // This copy gives the uuids in list order, so row i is written to fixture i.
        const QList<FixtureInstance> loaded = patch.fixtures();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            FixtureInstance *fixture = patch.mutableFixture(loaded.at(i).uuid);
            const Row &row = rows.at(i);
            fixture->name = row.name;
            fixture->userNumber = row.userNumber;
            fixture->universe = row.universe;
            fixture->dmxAddress = row.address;
            fixture->footprint = row.footprint;
            fixture->enabled = row.enabled;
        }

        QSignalSpy changed(&patch, &LightPatch::patchChanged);
        LogCapture log;
        QCOMPARE(patch.validatePatch(), messages.isEmpty());
        QCOMPARE(patch.validationErrors(), messages);
        // Validation only reports; it must not announce a change of the patch.
        QCOMPARE(changed.size(), 0);
        // Collected in patch order, the same order in which the table lists the names.
        QStringList conflicting;
        for (const FixtureInstance &fixture : patch.fixtures()) {
            if (patch.hasConflict(fixture))
                conflicting.append(fixture.name);
        }
        QCOMPARE(conflicting, inConflict);

        // A second run rebuilds rather than adds.
        QCOMPARE(patch.validatePatch(), messages.isEmpty());
        QCOMPARE(patch.validationErrors(), messages);
    }

    void validationWarnings()
    {
        LightPatch patch;
        const QString a = patch.addFixture(parDefinition(), 0, 1, 1, QStringLiteral("A"));
        patch.addFixture(parDefinition(), 1, 1, 4, QStringLiteral("B"));
        // A covers 1 to 4 and B sits at 4. Moving A to universe 0 takes it out of the overlap
        // test, so only the universe is reported.
        patch.mutableFixture(a)->universe = 0;
        LogCapture log;
        QVERIFY(!patch.validatePatch());
        // An invalid universe is logged in its own form with uuid and caller, and not a second
        // time as a quoted validation message.
        QCOMPARE(log.warnings(),
                 QStringList(QStringLiteral("[LightPatch] invalid fixture universe 0 fixture= \"A\" uuid= \"%1\" "
                                            "address= 1 caller= bool Orvalis::Light::LightPatch::validatePatch()")
                                 .arg(a)));
        // Back in universe 1, A overlaps B at channel 4 again, and this problem is logged as the
        // quoted message text.
        patch.mutableFixture(a)->universe = 1;
        log.clear();
        QVERIFY(!patch.validatePatch());
        QCOMPARE(log.warnings(), QStringList(QStringLiteral("LightPatch: \"Conflit univers 1 canal 4 entre B et une "
                                                            "autre fixture\"")));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc file has to be included here, after the
// class is complete.
ORV_TEST_MAIN(TestLightPatch)
#include "tst_lightpatch.moc"
