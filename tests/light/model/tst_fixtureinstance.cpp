/*
 * Checks FixtureInstance, a patched fixture that carries its own copy of a FixtureDefinition,
 * along with that fixture's JSON reader and writer. Most tests start from spot(), a fixture at
 * address 101 whose definition has two modes, and change the fields they need. The selected mode
 * drives much of the behaviour: it decides the footprint, the parameter addresses and which
 * parameter values may be stored. The JSON tests show that the writer fills gaps from the
 * definition, while the reader keeps odd values, with few exceptions such as clamping the
 * universe. Functions ending in _data supply the rows for the test of the same name.
 */
#include "OrvTest.h"

#include "light/model/FixtureInstance.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <limits>

using namespace Orvalis::Light;

namespace {

// Stops the whole run on a syntax error, because a typo would otherwise read as an empty object
// and could satisfy tests that expect defaults. Valid JSON whose root is not an object still comes
// back empty.
QJsonObject object(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad test JSON: %s in %s", qPrintable(error.errorString()), json.constData());
    return document.object();
}

bool isPlainUuid(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    return pattern.match(text).hasMatch();
}

// Two modes: "Standard" (12 channels, 16-bit pan, red, dimmer) and "Compact".
FixtureDefinition spotDefinition()
{
    // Two entries are there for edge cases: Dimmer claims 16 bits but has no fine channel, and
    // Master has no channel at all.
    return FixtureDefinition::fromJson(object(R"({
      "id": "acme::spot", "manufacturer": "Acme", "model": "Spot", "sourceFile": "/defs/spot.json",
      "sourceFormat": "Orvalis",
      "modes": [
        {"name": "Standard", "footprint": 12,
         "parameters": [{"type": "Pan", "name": "Pan", "coarseChannel": 1, "fineChannel": 2},
                        {"type": "Red", "name": "Red", "coarseChannel": 5},
                        {"type": "Dimmer", "name": "Dimmer", "coarseChannel": 12, "resolution": 16},
                        {"type": "Virtual Dimmer", "name": "Master"}],
         "virtualDimmer": {"enabled": true, "name": "Master", "controlledParameterIds": ["red"]}},
        {"name": "Compact", "footprint": 3,
         "parameters": [{"type": "Dimmer", "name": "Dimmer", "coarseChannel": 1}]}]})"));
}

// The mode index keeps its default of 0, which selects "Standard". With address 101, channel n of
// the fixture lies at 100 + n.
FixtureInstance spot()
{
    FixtureInstance fixture;
    fixture.definition = spotDefinition();
    fixture.dmxAddress = 101;
    return fixture;
}

// The caller text expected in the universe warning. The warning is matched as a whole, so this has
// to agree with the logged signature character for character.
const char kCaller[] = "static Orvalis::Light::FixtureInstance "
                       "Orvalis::Light::FixtureInstance::fromJson(const QJsonObject&)";

} // namespace

class TestFixtureInstance : public QObject
{
    Q_OBJECT
private slots:
    void defaults()
    {
        const FixtureInstance a;
        const FixtureInstance b;
        // Each new instance gets its own uuid, but a copy keeps the uuid of its source, so copying
        // does not make a new fixture.
        QVERIFY(isPlainUuid(a.uuid));
        QVERIFY(a.uuid != b.uuid);
        QCOMPARE(FixtureInstance(a).uuid, a.uuid);
        QCOMPARE(a.universe, 1);
        QCOMPARE(a.dmxAddress, 1);
        QCOMPARE(a.footprint, 0);
        QVERIFY(a.enabled);
        QCOMPARE(a.userNumber, 0);
        QCOMPARE(a.selectedModeIndex, 0);
        QVERIFY(!a.selectedMode());
        // Without a mode the effective footprint is the stored one, here 0.
        QCOMPARE(a.effectiveFootprint(), 0);
    }

    // An index within the list decides alone, even if modeName says otherwise. Only an index
    // outside it falls back to the name, which must match exactly, including case.
    void selectedMode_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("modeName");
        QTest::addColumn<QString>("expected"); // empty: no mode
        QTest::addColumn<int>("footprint");

        QTest::newRow("index wins over the name") << 0 << "Compact" << "Standard" << 12;
        QTest::newRow("second by index") << 1 << "" << "Compact" << 3;
        QTest::newRow("index beyond, found by name") << 5 << "Compact" << "Compact" << 3;
        QTest::newRow("negative index, found by name") << -1 << "Standard" << "Standard" << 12;
        QTest::newRow("name in other case finds nothing") << 5 << "compact" << "" << 7;
        QTest::newRow("neither") << 5 << "" << "" << 7;
    }

    void selectedMode()
    {
        QFETCH(int, index);
        QFETCH(QString, modeName);
        QFETCH(QString, expected);
        FixtureInstance fixture = spot();
        fixture.selectedModeIndex = index;
        fixture.modeName = modeName;
        // No mode has 7 channels, so a result of 7 shows that the stored footprint was used for
        // want of a mode.
        fixture.footprint = 7;
        const FixtureMode *mode = fixture.selectedMode();
        QCOMPARE(mode ? mode->name : QString(), expected);
        QTEST(fixture.effectiveFootprint(), "footprint");
    }

    // The address is the fixture's address plus the coarse channel minus 1: red on channel 5 gives
    // 101 + 5 - 1 = 105, and the dimmer on channel 12 gives 112.
    void parameterLookups_data()
    {
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<int>("address");
        QTest::addColumn<bool>("is16Bit");

        QTest::newRow("16-bit pan") << "pan" << 101 << true;
        // Names are matched after trimming and without regard to case, and an alias in another
        // language finds the parameter too.
        QTest::newRow("alias") << " ROUGE " << 105 << false;
        QTest::newRow("intensity finds the dimmer") << "Intensity" << 112 << false; // 16-bit, no fine channel
        // A parameter that exists but has no channel gives -1, just like an unknown one, so -1
        // alone does not tell the two apart.
        QTest::newRow("no channel") << "Master" << -1 << false;
        QTest::newRow("unknown") << "Gobo" << -1 << false;
    }

    void parameterLookups()
    {
        QFETCH(QString, parameter);
        const FixtureInstance fixture = spot();
        QTEST(fixture.parameterAddress(parameter), "address");
        QTEST(fixture.isParameter16Bit(parameter), "is16Bit");
    }

    // Values are limited to 0 to 1 and kept under the key of the parameter found in the mode, so
    // "rouge" and "Red" share one entry.
    void storedValues_data()
    {
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("stored");

        QTest::newRow("alias stored under the mode's name") << "rouge" << 0.5 << true << "red" << 0.5;
        QTest::newRow("above 1") << "Pan" << 1.7 << true << "pan" << 1.0;
        QTest::newRow("negative") << "Pan" << -0.2 << true << "pan" << 0.0;
        // NaN compares false with both limits, so a plain range test would let it through. It has
        // to be accepted and stored as 0.
        QTest::newRow("not a number") << "Pan" << std::numeric_limits<double>::quiet_NaN() << true << "pan" << 0.0;
        QTest::newRow("intensity") << "intensité" << 0.25 << true << "dimmer" << 0.25;
        // A refused parameter still has a key, its name in lower case, but nothing is stored and
        // reading it gives 0.
        QTest::newRow("unknown parameter") << "Gobo" << 0.5 << false << "gobo" << 0.0;
    }

    void storedValues()
    {
        QFETCH(QString, parameter);
        QFETCH(double, value);
        QFETCH(QString, key);
        QFETCH(double, stored);
        QFETCH(bool, accepted);
        FixtureInstance fixture = spot();
        QCOMPARE(fixture.setParameterValue(parameter, value), accepted);
        QCOMPARE(fixture.parameterKey(parameter), key);
        QCOMPARE(fixture.parameterValue(parameter), stored);
        // Reading by the upper-case name must reach the same entry, including the accented letter
        // in "intensité".
        QCOMPARE(fixture.parameterValue(parameter.toUpper()), stored);
        // One entry at most: storing through an alias must not leave a second value under the
        // alias itself.
        QCOMPARE(fixture.parameterValues.size(), qsizetype(accepted ? 1 : 0));
    }

    // A fixture without a mode knows no parameters, so setting a value fails. The key is then just
    // the trimmed, lower-case name, and the value reads as 0.
    void noModeStoresNothing()
    {
        FixtureInstance fixture;
        QVERIFY(!fixture.setParameterValue(QStringLiteral("Dimmer"), 0.5));
        QVERIFY(fixture.parameterValues.isEmpty());
        QCOMPARE(fixture.parameterKey(QStringLiteral(" Red ")), QStringLiteral("red"));
        QCOMPARE(fixture.parameterValue(QStringLiteral("Red")), 0.0);
    }

    // The number is put in front only when it is above 0. An empty name is replaced by the
    // definition's manufacturer and model.
    void displayName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("userNumber");
        QTest::addColumn<QString>("expected");

        QTest::newRow("name") << "Wash" << 0 << "Wash";
        QTest::newRow("numbered") << "Wash" << 7 << "7 - Wash";
        QTest::newRow("negative number") << "Wash" << -2 << "Wash";
        QTest::newRow("definition's name") << "" << 12 << "12 - Acme - Spot";
    }

    void displayName()
    {
        QFETCH(QString, name);
        QFETCH(int, userNumber);
        FixtureInstance fixture = spot();
        fixture.name = name;
        fixture.userNumber = userNumber;
        QTEST(fixture.displayName(), "expected");
    }

    // Sets the fields to values other than their defaults, so that one lost in writing or reading
    // shows up in the comparison.
    void jsonRoundTrip()
    {
        FixtureInstance fixture = spot();
        fixture.name = QStringLiteral("Spot SR");
        fixture.fixtureDefinitionId = QStringLiteral("acme::spot");
        fixture.manufacturer = QStringLiteral("Acme");
        fixture.model = QStringLiteral("Spot");
        fixture.modeName = QStringLiteral("Compact");
        fixture.selectedModeIndex = 1;
        fixture.userNumber = 14;
        fixture.universe = 3;
        fixture.dmxAddress = 400;
        fixture.footprint = 3;
        fixture.enabled = false;
        fixture.dimmerGroup = QStringLiteral("SR");
        fixture.groupUuid = QStringLiteral("0f0e0d0c-0000-4000-8000-000000000001");
        fixture.notes = QStringLiteral("hung on LX2");
        // Needs the definition and the mode index set above, because the name is looked up in the
        // selected mode and would be refused without one.
        QVERIFY(fixture.setParameterValue(QStringLiteral("Intensity"), 0.75));

        // Goes through JSON text rather than passing the object straight on, so the values must
        // also survive being printed and parsed.
        const QByteArray text = QJsonDocument(fixture.toJson()).toJson();
        QCOMPARE(FixtureInstance::fromJson(QJsonDocument::fromJson(text).object()), fixture);

        // Written for readers of the patch, never read back.
        const QJsonObject json = fixture.toJson();
        QCOMPARE(json.value(QLatin1String("selectedMode")).toString(), QStringLiteral("Compact"));
        QCOMPARE(json.value(QLatin1String("fixtureSource")).toString(), QStringLiteral("/defs/spot.json"));
        QCOMPARE(json.value(QLatin1String("sourceFormat")).toString(), QStringLiteral("Orvalis"));
    }

    // Fields left empty in the fixture are written from its definition and selected mode. What is
    // read back is therefore fuller than the fixture that was written, so the fields are compared
    // one by one.
    void writerFillsFromTheDefinition()
    {
        FixtureInstance fixture = spot();
        fixture.footprint = 0;
        const QJsonObject json = fixture.toJson();
        QCOMPARE(json.value(QLatin1String("fixtureDefinitionId")).toString(), QStringLiteral("acme::spot"));
        QCOMPARE(json.value(QLatin1String("footprint")).toInt(), 12);

        const FixtureInstance read = FixtureInstance::fromJson(json);
        QCOMPARE(read.manufacturer, QStringLiteral("Acme"));
        QCOMPARE(read.model, QStringLiteral("Spot"));
        QCOMPARE(read.modeName, QStringLiteral("Standard"));
        QCOMPARE(read.footprint, 12);
        QCOMPARE(read.definition, fixture.definition);
    }

    // The fresh uuid goes into the JSON only and is not kept in the fixture. Two writes of the
    // same fixture therefore give two different uuids.
    void emptyUuidIsWrittenFresh()
    {
        FixtureInstance fixture;
        fixture.uuid.clear();
        const QString written = fixture.toJson().value(QLatin1String("uuid")).toString();
        QVERIFY(isPlainUuid(written));
        QVERIFY(fixture.uuid.isEmpty());
        QVERIFY(fixture.toJson().value(QLatin1String("uuid")).toString() != written);
    }

    // A missing uuid is replaced by a new one, but an empty or padded one is kept as it stands.
    void readingRepairsNothingElse_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("uuid"); // "fresh": a new one
        QTest::addColumn<int>("universe");
        QTest::addColumn<int>("dmxAddress");
        QTest::addColumn<QString>("groupUuid");

        QTest::newRow("empty object") << QByteArray("{}") << "fresh" << 1 << 1 << "";
        QTest::newRow("uuid kept untrimmed") << QByteArray(R"({"uuid": " ABC "})") << " ABC " << 1 << 1 << "";
        QTest::newRow("empty uuid kept") << QByteArray(R"({"uuid": ""})") << "" << 1 << 1 << "";
        // 32768 is the highest universe that is accepted, so it passes without a warning. The
        // address is not limited to 512 here.
        QTest::newRow("address out of range kept") << QByteArray(R"({"dmxAddress": 600, "universe": 32768})")
                                                   << "fresh" << 32768 << 600 << "";
        // The dimmer group stands in as the group uuid when groupUuid is absent or, as in the row
        // below, not a string.
        QTest::newRow("dimmer group as group uuid") << QByteArray(R"({"dimmerGroup": "g-1"})") << "fresh" << 1 << 1
                                                    << "g-1";
        // Values of the wrong type fall back to defaults instead of being converted: the text "3"
        // leaves the universe at 1, and "no" leaves the fixture enabled.
        QTest::newRow("wrong member types")
            << QByteArray(R"({"uuid": 5, "name": [], "definition": "spot", "selectedModeIndex": "1",
                              "universe": "3", "dmxAddress": 1.5, "enabled": "no", "groupUuid": 4,
                              "dimmerGroup": "g", "parameterValues": [1, 2]})")
            << "fresh" << 1 << 1 << "g";
    }

    void readingRepairsNothingElse()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, uuid);
        // Turns any warning into a failure, so the reader must take these inputs silently. It only
        // covers messages logged after this point, hence its place before the read.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        const FixtureInstance fixture = FixtureInstance::fromJson(object(json));
        if (uuid == QLatin1String("fresh"))
            QVERIFY(isPlainUuid(fixture.uuid));
        else
            QCOMPARE(fixture.uuid, uuid);
        QTEST(fixture.universe, "universe");
        QTEST(fixture.dmxAddress, "dmxAddress");
        QTEST(fixture.groupUuid, "groupUuid");
        QCOMPARE(fixture.selectedModeIndex, 0);
        QVERIFY(fixture.enabled);
        QVERIFY(fixture.parameterValues.isEmpty());
        // A definition that is missing or not an object reads the same as an empty one. It has no
        // modes, which is why no mode is selected below.
        QCOMPARE(fixture.definition, FixtureDefinition::fromJson({}));
        QVERIFY(!fixture.selectedMode());
    }

    // An address beyond the int range reaches patch validation as out of
    // range instead of reading as address 1 on top of another fixture.
    void addressBeyondTheIntRangeIsNotReadAsOne_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("read");
        QTest::newRow("in range") << "17" << 17;
        QTest::newRow("above 512 kept") << "600" << 600;
        QTest::newRow("beyond the int range") << "1e10" << std::numeric_limits<int>::max();
        QTest::newRow("far below") << "-1e10" << std::numeric_limits<int>::min();
    }
    void addressBeyondTheIntRangeIsNotReadAsOne()
    {
        QFETCH(QString, address);
        QFETCH(int, read);
        // The number is pasted in without quotes, so that "1e10" reaches the parser as a JSON
        // number and not as a string.
        const QByteArray json = QStringLiteral(R"({"uuid": "u-1", "name": "Wash", "dmxAddress": %1, "universe": 2})")
                                    .arg(address)
                                    .toUtf8();
        const FixtureInstance fixture = FixtureInstance::fromJson(object(json));
        QCOMPARE(fixture.dmxAddress, read);
        QCOMPARE(fixture.universe, 2);
    }

    // The allowed range is 1 to 32768. The logged text has its own column because the warning
    // prints plain digits: 1e10 appears as 10000000000.
    void universeIsClamped_data()
    {
        QTest::addColumn<QString>("universe"); // as written in the file
        QTest::addColumn<QString>("logged");
        QTest::addColumn<int>("clamped");

        QTest::newRow("zero") << "0" << "0" << 1;
        QTest::newRow("negative") << "-5" << "-5" << 1;
        QTest::newRow("above the last") << "40000" << "40000" << 32768;
        QTest::newRow("beyond the int range") << "1e10" << "10000000000" << 32768;
        QTest::newRow("far below") << "-1e10" << "-10000000000" << 1;
        // The warning shows 0.5 itself, so the range check sees the number before it is turned
        // into an integer.
        QTest::newRow("just below the first") << "0.5" << "0.5" << 1;
    }

    // Clamped with a warning; the rest of the record is read as usual.
    void universeIsClamped()
    {
        QFETCH(QString, universe);
        QFETCH(QString, logged);
        QFETCH(int, clamped);
        const QByteArray json = QStringLiteral(R"({"uuid": "u-1", "name": "Wash", "dmxAddress": 600, "universe": %1,
                                                   "userNumber": 7, "notes": "front", "enabled": false,
                                                   "parameterValues": {"dimmer": 0.5}})")
                                    .arg(universe)
                                    .toUtf8();
        // Each arg() call fills the lowest marker still open, so the order here has to be the
        // logged value, the caller, then the clamped value.
        const QString line = QStringLiteral(R"([FixtureInstance] invalid universe %1 fixture= "Wash" uuid= "u-1" )"
                                            R"(address= 600 caller= %2 - clamping to %3)")
                                 .arg(logged)
                                 .arg(QLatin1String(kCaller))
                                 .arg(clamped);
        // Must come before the read. The text has to match exactly, and the test also fails if the
        // warning does not appear.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(line));
        const FixtureInstance fixture = FixtureInstance::fromJson(object(json));
        QCOMPARE(fixture.universe, clamped);
        QCOMPARE(fixture.dmxAddress, 600);
        QCOMPARE(fixture.uuid, QStringLiteral("u-1"));
        QCOMPARE(fixture.name, QStringLiteral("Wash"));
        QCOMPARE(fixture.userNumber, 7);
        QCOMPARE(fixture.notes, QStringLiteral("front"));
        QVERIFY(!fixture.enabled);
        QCOMPARE(fixture.parameterValues.value(QStringLiteral("dimmer")), 0.5);
    }

    void storedValuesAreReadAsWritten()
    {
        // Values are limited on reading: 2 becomes 1, -1 becomes 0 and a text becomes 0. Keys are
        // taken over unchanged, so "dimmer" and "Dimmer" are two separate entries.
        FixtureInstance fixture = FixtureInstance::fromJson(object(
            R"({"parameterValues": {"dimmer": 2, "pan": -1, "Dimmer": 0.3, "haze": "x", "tilt": 0.4}})"));
        QCOMPARE(fixture.parameterValues.value(QStringLiteral("dimmer")), 1.0);
        QCOMPARE(fixture.parameterValues.value(QStringLiteral("pan")), 0.0);
        QCOMPARE(fixture.parameterValues.value(QStringLiteral("Dimmer")), 0.3);
        // The fallback of -1 tells a stored 0 from a missing entry, so this shows that "haze" was
        // kept.
        QCOMPARE(fixture.parameterValues.value(QStringLiteral("haze"), -1.0), 0.0);
        QCOMPARE(fixture.parameterValue(QStringLiteral("tilt")), 0.4);

        // Keys are not lower-cased on reading: "Dimmer" is not found under "dimmer".
        fixture = FixtureInstance::fromJson(object(R"({"parameterValues": {"Dimmer": 0.3}})"));
        // The lookup lower-cases the name it is given, so even asking for "Dimmer" searches for
        // "dimmer" and yields 0.
        QCOMPARE(fixture.parameterValue(QStringLiteral("Dimmer")), 0.0);
    }
};

ORV_TEST_MAIN(TestFixtureInstance)
#include "tst_fixtureinstance.moc"
