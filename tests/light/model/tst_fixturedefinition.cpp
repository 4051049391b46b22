/*
 * Checks how fixture definitions are read from JSON and written back, from single ranges, channels
 * and parameters up to modes and whole definitions. Malformed or missing members must turn into
 * defaults, so most tests feed small JSON texts through object() into a fromJson reader and
 * compare the fields. Reading a mode goes further than reading its parts: it numbers the channels,
 * links parameters to them and brings the virtual dimmer's record and parameter into step.
 * Validity is asked for separately through isValid, since reading itself accepts unusable input.
 */
#include "OrvTest.h"

#include "TestData.h"
#include "light/model/FixtureDefinition.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Orvalis::Light;

// Lets the enum be a test data column, as parameterJson_data uses it. The macro has to stand
// outside any namespace, hence the full name.
Q_DECLARE_METATYPE(Orvalis::Light::ParameterType)

namespace {

// Stops the whole run on a syntax error. Otherwise a typo in a test's JSON would give an empty
// object, which the readers accept as defaults, and the row could pass or fail for the wrong
// reason.
QJsonObject object(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad test JSON: %s in %s", qPrintable(error.errorString()), json.constData());
    return document.object();
}

// Returns the settled channel numbers in list order. A channel whose four fields disagree makes
// the result empty, which fails the comparison because the rows of channelNumbering_data expect at
// least one number.
QList<int> channelNumbers(const FixtureMode &mode)
{
    QList<int> numbers;
    for (const FixtureChannel &channel : mode.channels) {
        // The reader settles all four number fields to one value.
        if (channel.index != channel.channelIndex || channel.coarseChannel != channel.channelIndex
            || channel.coarseChannelIndex != channel.channelIndex)
            return {};
        numbers.append(channel.channelIndex);
    }
    return numbers;
}

// A definition as the editor writes it: every mode already normalised.
const char kDefinition[] = R"({
  "id": "acme::spot-575", "manufacturer": "Acme", "model": "Spot 575",
  "categories": ["Moving Head", "Spot"], "keywords": ["575", "hmi"],
  "sourceFile": "/defs/acme/spot-575.json", "sourceFormat": "Orvalis",
  "modes": [
    {"name": "Standard", "footprint": 4,
     "channels": [
       {"index": 1, "name": "Pan", "type": "Pan"},
       {"index": 2, "name": "Pan Fine", "type": "Pan Fine"},
       {"index": 3, "name": "Canal 3", "type": "Dimmer", "defaultValue": 255, "highlightValue": 200,
        "ranges": [{"from": 0, "to": 127, "name": "Dim"}, {"from": 128, "to": 255, "name": "Full", "functionType": "Intensity"}]},
       {"index": 4, "name": "Haze", "type": ""}],
     "parameters": [
       {"type": "Pan", "name": "Pan", "coarseChannel": 1, "fineChannel": 2, "resolution": 16},
       {"type": "Intensity", "name": "Intensity", "coarseChannel": 3},
       {"type": "Custom", "name": "Haze Level", "coarseChannel": 4}],
     "virtualDimmer": {"enabled": true, "name": "Master", "controlledParameterIds": ["intensity"]}},
    {"name": "Basic", "footprint": 1, "channels": [{}], "parameters": [{"type": "Dimmer", "coarseChannel": 1}]}
  ]})";

} // namespace

// A channel read on its own keeps -1 where it has no number, while the same channel read inside a
// mode gets one. Expected values in channelReading_data and channelNumbering_data differ for that
// reason.
class TestFixtureDefinition : public QObject
{
    Q_OBJECT
private slots:
    void channelReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("channelIndex");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("resolution");
        QTest::addColumn<bool>("is16Bit");
        QTest::addColumn<bool>("hasFine");
        QTest::addColumn<QString>("parameterName");
        QTest::addColumn<QString>("effectiveName");

        // With no channelIndex, or with -1, the index is used for both fields. If both are
        // missing, both stay at -1.
        QTest::newRow("index only") << QByteArray(R"({"index": 4})") << 4 << 4 << 8 << false << false << "" << "";
        QTest::newRow("channelIndex -1 takes index")
            << QByteArray(R"({"channelIndex": -1, "index": 5})") << 5 << 5 << 8 << false << false << "" << "";
        QTest::newRow("fine channel makes 16-bit")
            << QByteArray(R"({"fineChannel": 2})") << -1 << -1 << 16 << true << true << "" << "";
        QTest::newRow("fine channel 0 stays 8-bit")
            << QByteArray(R"({"fineChannel": 0})") << -1 << -1 << 8 << false << false << "" << "";
        // The default resolution looks at fineChannel alone: 2 gives 16 bits and 0 gives 8. A
        // fineChannelIndex is enough for hasFineChannel() but leaves the resolution at 8.
        QTest::newRow("fine channel index alone")
            << QByteArray(R"({"fineChannelIndex": 3})") << -1 << -1 << 8 << false << true << "" << "";
        QTest::newRow("16-bit without fine channel")
            << QByteArray(R"({"resolution": 16})") << -1 << -1 << 16 << true << false << "" << "";
        QTest::newRow("type gives parameter name")
            << QByteArray(R"({"type": "Pan"})") << -1 << -1 << 8 << false << false << "Pan" << "Pan";
        // A parameter name that is present but empty is kept, and effectiveParameterName() falls
        // back to the type. When the name is missing or not a string, the type is copied into the
        // field itself.
        QTest::newRow("empty parameter name kept")
            << QByteArray(R"({"type": "Pan", "parameterName": ""})") << -1 << -1 << 8 << false << false << ""
            << "Pan";
        QTest::newRow("parameter name of wrong type")
            << QByteArray(R"({"type": "Pan", "parameterName": 3})") << -1 << -1 << 8 << false << false << "Pan"
            << "Pan";
        // No conversion between JSON types takes place: the text "3" reads as -1, not 3, and the
        // text "16" leaves the resolution at 8.
        QTest::newRow("wrong types read as defaults")
            << QByteArray(R"({"channelIndex": "3", "index": true, "resolution": "16", "fineChannel": [2], "type": 4})")
            << -1 << -1 << 8 << false << false << "" << "";
        // 4294967296 is 2 to the power of 32 and does not fit an int. Like the fractions, it gives
        // the default instead of being rounded or cut off.
        QTest::newRow("fractions and huge numbers are not integers")
            << QByteArray(R"({"channelIndex": 3.5, "index": 4294967296, "fineChannel": 2.5})") << -1 << -1 << 8
            << false << false << "" << "";
    }

    void channelReading()
    {
        QFETCH(QByteArray, json);
        const FixtureChannel channel = FixtureChannel::fromJson(object(json));
        // QTEST compares with the column of that name in the current row, so the expected values
        // need no QFETCH.
        QTEST(channel.channelIndex, "channelIndex");
        QTEST(channel.index, "index");
        QTEST(channel.resolution, "resolution");
        QTEST(channel.is16Bit(), "is16Bit");
        QTEST(channel.hasFineChannel(), "hasFine");
        QTEST(channel.parameterName, "parameterName");
        QTEST(channel.effectiveParameterName(), "effectiveName");
    }

    void channelJson()
    {
        // An empty object (or a value that is not one) reads as a new record.
        QCOMPARE(FixtureChannel::fromJson({}), FixtureChannel());

        FixtureChannel channel;
        channel.channelIndex = 3;
        channel.name = QStringLiteral("Gobo");
        channel.type = QStringLiteral("Gobo");
        channel.parameterName = QStringLiteral("Gobo 1");
        channel.parameterType = ParameterType::Gobo;
        channel.index = 3;
        channel.coarseChannel = 3;
        channel.fineChannel = 4;
        channel.resolution = 16;
        channel.coarseChannelIndex = 3;
        channel.fineChannelIndex = 4;
        channel.defaultValue = 10;
        // 300 lies above both 255 and the maxValue set below, and it has to come back unchanged:
        // reading and writing do not limit levels.
        channel.highlightValue = 300;
        channel.blackoutValue = 5;
        channel.minValue = 2;
        channel.maxValue = 250;
        // The second range leaves one text empty, so the round trip also covers an empty member
        // inside a list.
        channel.ranges = {{0, 9, QStringLiteral("Open"), QStringLiteral("no gobo"), QStringLiteral("Open")},
                          {10, 250, QStringLiteral("Spin"), {}, QStringLiteral("Rotation")}};
        QCOMPARE(FixtureChannel::fromJson(channel.toJson()), channel);

        // Unknown kinds travel as their number.
        channel.parameterType = static_cast<ParameterType>(99);
        QCOMPARE(channel.toJson().value(QLatin1String("parameterType")).toInt(), 99);
        // The reader must take the number back as the same enum value, or a kind this build does
        // not know would be lost on saving.
        QCOMPARE(FixtureChannel::fromJson(channel.toJson()), channel);

        // A negative channelIndex is written as the index.
        channel.channelIndex = -1;
        channel.index = 5;
        QCOMPARE(channel.toJson().value(QLatin1String("channelIndex")).toInt(), 5);

        // The number 7 still takes up an entry, as a default range, so later ranges keep their
        // positions. Inside the second one the bad members default one by one while the valid 12
        // is read.
        const FixtureChannel odd = FixtureChannel::fromJson(
            object(R"({"ranges": [7, {"from": "1", "to": 12, "name": ["x"]}]})"));
        QCOMPARE(odd.ranges.size(), 2);
        QCOMPARE(odd.ranges.at(0), FixtureChannelRange());
        QCOMPARE(odd.ranges.at(1).from, 0);
        QCOMPARE(odd.ranges.at(1).to, 12);
        QVERIFY(odd.ranges.at(1).name.isEmpty());
        // A single range that is not wrapped in an array is not picked up; the list stays empty.
        QVERIFY(FixtureChannel::fromJson(object(R"({"ranges": {"from": 1}})")).ranges.isEmpty());
    }

    // Both ends are inclusive and may be equal. The upper limit is the caller's argument, 255 in
    // this test, so 256 is one too many.
    void rangeValidity_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("valid");

        QTest::newRow("whole range") << 0 << 255 << true;
        QTest::newRow("single value") << 7 << 7 << true;
        QTest::newRow("past the maximum") << 0 << 256 << false;
        QTest::newRow("negative from") << -1 << 10 << false;
        QTest::newRow("to below from") << 10 << 9 << false;
    }

    void rangeValidity()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        FixtureChannelRange range;
        range.from = from;
        range.to = to;
        QTEST(range.isValid(255), "valid");
    }

    // A missing or empty id is built as manufacturer, "::" and model. The display name joins the
    // two with " - ", or is the model alone when there is no manufacturer. Validity needs an id, a
    // model and at least one mode.
    void definitionReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("modeCount");

        QTest::newRow("missing id") << QByteArray(R"({"manufacturer": "Acme", "model": "Par", "modes": [{}]})")
                                    << "Acme::Par" << "Acme - Par" << true << 1;
        QTest::newRow("missing id and manufacturer")
            << QByteArray(R"({"model": "Par", "modes": [{}]})") << "::Par" << "Par" << true << 1;
        // Blanks are carried along unchanged: " A " and "B " give the id " A ::B " and the display
        // name " A  - B ".
        QTest::newRow("empty id") << QByteArray(R"({"id": "", "manufacturer": " A ", "model": "B "})") << " A ::B "
                                  << " A  - B " << false << 0;
        QTest::newRow("no mode") << QByteArray(R"({"id": "x", "model": "Par"})") << "x" << "Par" << false << 0;
        QTest::newRow("no model")
            << QByteArray(R"({"id": "x", "manufacturer": "Acme", "modes": [{"name": "m", "footprint": 1}]})") << "x"
            << "Acme - " << false << 1;
        QTest::newRow("blank texts are not trimmed")
            << QByteArray(R"({"id": " ", "model": " ", "modes": [{}]})") << " " << " " << true << 1;
        // The number 3 still counts as one mode, and that is enough for a valid definition,
        // because isValid() on the definition does not ask whether its modes are valid.
        QTest::newRow("mode that is not an object") << QByteArray(R"({"id": "x", "model": "Par", "modes": [3]})")
                                                    << "x" << "Par" << true << 1;
        // With neither text readable the generated id is just the separator "::". The modes member
        // is an object instead of an array, so it yields no mode.
        QTest::newRow("wrong member types")
            << QByteArray(R"({"id": 5, "manufacturer": ["Acme"], "model": {"a": 1}, "categories": "Spot",
                              "keywords": [1, "wash"], "modes": {"name": "m"}, "sourceFile": false})")
            << "::" << "" << false << 0;
    }

    void definitionReading()
    {
        QFETCH(QByteArray, json);
        const FixtureDefinition definition = FixtureDefinition::fromJson(object(json));
        QTEST(definition.id, "id");
        QTEST(definition.displayName(), "displayName");
        QTEST(definition.isValid(), "valid");
        // The cast matches the int column; QTEST needs the value and the column to have the same
        // type, and size() returns qsizetype.
        QTEST(int(definition.modes.size()), "modeCount");
    }

    void definitionReadsWrongTypesAsDefaults()
    {
        const FixtureDefinition definition = FixtureDefinition::fromJson(
            object(R"({"categories": "Spot", "keywords": [1, "wash", null], "modes": [3]})"));
        QVERIFY(definition.categories.isEmpty());
        // List entries that are not strings become empty strings and keep their place, so three
        // entries stay three. A plain string where a list belongs gives no entries, as the
        // categories show.
        QCOMPARE(definition.keywords, (QStringList{QString(), QStringLiteral("wash"), QString()}));
        // A mode that is not an object reads as an empty, invalid mode.
        QCOMPARE(definition.modes.size(), 1);
        const FixtureMode &mode = definition.modes.first();
        QVERIFY(mode.name.isEmpty());
        QCOMPARE(mode.footprint, 0);
        QVERIFY(!mode.isValid());
        QCOMPARE(mode.virtualDimmer, VirtualDimmerConfig());
    }

    void definitionRoundTrip()
    {
        // This first read is the reference for the passes below. It already differs from the text:
        // "Canal 3" is a placeholder and takes the name Intensity, and the empty channel type
        // becomes Custom.
        const FixtureDefinition read = FixtureDefinition::fromJson(object(kDefinition));
        QVERIFY(read.isValid());
        QCOMPARE(read.modes.size(), 2);
        QVERIFY(read.modes.at(0).isValid());
        QCOMPARE(read.modes.at(0).channels.at(2).ranges.size(), 2);

        // Through the file's text and back, twice: nothing moves once normalised.
        FixtureDefinition current = read;
        for (int pass = 0; pass < 2; ++pass) {
            // Going through serialised text, not just the JSON object, also covers what the writer
            // and the parser do to numbers and strings.
            const QByteArray text = QJsonDocument(current.toJson()).toJson();
            const FixtureDefinition again = FixtureDefinition::fromJson(QJsonDocument::fromJson(text).object());
            // Comparing with the first read instead of the previous pass reveals drift that builds
            // up slowly.
            QCOMPARE(again, read);
            current = again;
        }
    }

    // Files of another format (Open Fixture Library) read through the
    // definition reader: nothing crashes and nothing usable comes out.
    void otherFormatFilesAreNotValid()
    {
        const QString folder = TestData::oflFolder();
        ORV_REQUIRE_TEST_DATA(folder);
        int files = 0;
        QDirIterator it(folder, {QStringLiteral("*.json")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Unlike object(), this accepts a file that does not parse: the document is then null
            // and its object empty, which must come out as an invalid definition too.
            const FixtureDefinition definition
                = FixtureDefinition::fromJson(QJsonDocument::fromJson(file.readAll()).object());
            ++files;
            QVERIFY2(!definition.isValid(), qPrintable(file.fileName()));
            for (const FixtureMode &mode : definition.modes) {
                QVERIFY(!mode.isValid());
                // Channel keys are strings there: numbered by position, typed Custom.
                for (qsizetype i = 0; i < mode.channels.size(); ++i) {
                    QCOMPARE(mode.channels.at(i).channelIndex, int(i) + 1);
                    QCOMPARE(mode.channels.at(i).type, QStringLiteral("Custom"));
                }
            }
        }
        // Without a minimum count the test would pass on an empty folder, having checked nothing.
        QVERIFY(files > 10);
    }

    // A mode is valid with a non-empty name and a footprint from 1 to 512. Channels play no part,
    // as the valid rows have none, and a name made of blanks is accepted.
    void modeValidity_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");

        QTest::newRow("no footprint") << QByteArray(R"({"name": "m"})") << false;
        QTest::newRow("footprint 0") << QByteArray(R"({"name": "m", "footprint": 0})") << false;
        QTest::newRow("footprint 513") << QByteArray(R"({"name": "m", "footprint": 513})") << false;
        QTest::newRow("footprint -4") << QByteArray(R"({"name": "m", "footprint": -4})") << false;
        QTest::newRow("footprint 1") << QByteArray(R"({"name": "m", "footprint": 1})") << true;
        QTest::newRow("footprint 512") << QByteArray(R"({"name": "m", "footprint": 512})") << true;
        // Text and fractions are not turned into a footprint, so "12" and 12.5 fail just like a
        // missing one.
        QTest::newRow("footprint as text") << QByteArray(R"({"name": "m", "footprint": "12"})") << false;
        QTest::newRow("footprint 12.5") << QByteArray(R"({"name": "m", "footprint": 12.5})") << false;
        QTest::newRow("empty name") << QByteArray(R"({"name": "", "footprint": 12})") << false;
        QTest::newRow("name of wrong type") << QByteArray(R"({"name": 7, "footprint": 12})") << false;
        QTest::newRow("blank name counts") << QByteArray(R"({"name": " ", "footprint": 12})") << true;
    }

    void modeValidity()
    {
        QFETCH(QByteArray, json);
        QTEST(FixtureMode::fromJson(object(json)).isValid(), "valid");
    }

    // The dimmer can be declared by its own record, by a parameter of the kind Virtual Dimmer, or
    // by both. The rows fix which side supplies the name and the channels. Where parameterName is
    // empty the last two columns are placeholders that are not compared.
    void virtualDimmer_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("dimmerName");
        QTest::addColumn<QString>("parameterName"); // empty: no Virtual Dimmer parameter
        QTest::addColumn<int>("coarse");
        QTest::addColumn<int>("resolution");

        QTest::newRow("none") << QByteArray(R"({"parameters": [{"type": "Red", "coarseChannel": 1}]})") << false
                              << "Dimmer" << "" << 0 << 0;
        QTest::newRow("object of wrong type")
            << QByteArray(R"({"virtualDimmer": [true]})") << false << "Dimmer" << "" << 0 << 0;
        QTest::newRow("enabled adds a parameter")
            << QByteArray(R"({"virtualDimmer": {"enabled": true}})") << true << "Dimmer" << "Dimmer" << -1 << 8;
        // The record keeps its name exactly as written; the parameter made from it gets the
        // trimmed form.
        QTest::newRow("enabled, name with blanks")
            << QByteArray(R"({"virtualDimmer": {"enabled": true, "name": "  Master "}})") << true << "  Master "
            << "Master" << -1 << 8;
        // The empty name stays in the record, but the parameter needs a label and falls back to
        // "Dimmer".
        QTest::newRow("enabled, empty name")
            << QByteArray(R"({"virtualDimmer": {"enabled": true, "name": ""}})") << true << "" << "Dimmer" << -1 << 8;
        // The parameter alone switches the dimmer on and keeps its channels, with fine channel 6
        // giving 16 bits. There is no record to hold an empty name, so the dimmer's name is the
        // default "Dimmer" and not "Intens".
        QTest::newRow("parameter enables the dimmer")
            << QByteArray(R"({"parameters": [{"type": "Virtual Dimmer", "name": "Intens", "coarseChannel": 5,
                              "fineChannel": 6}]})")
            << true << "Dimmer" << "Intens" << 5 << 16;
        // The record exists with an empty name here, and this is the case in which the parameter's
        // name is copied into it.
        QTest::newRow("parameter names an unnamed dimmer")
            << QByteArray(R"({"parameters": [{"type": "Virtual Dimmer", "name": "Intens", "coarseChannel": 5}],
                              "virtualDimmer": {"name": ""}})")
            << true << "Intens" << "Intens" << 5 << 8;
        // An enabled record wins over the parameter: it comes out named "Dimmer", with channel -1
        // and 8 bits, although the JSON gave "Intens" on channels 5 and 6.
        QTest::newRow("enabled dimmer takes the parameter's channels")
            << QByteArray(R"({"parameters": [{"type": "Virtual Dimmer", "name": "Intens", "coarseChannel": 5,
                              "fineChannel": 6}], "virtualDimmer": {"enabled": true}})")
            << true << "Dimmer" << "Dimmer" << -1 << 8;
    }

    void virtualDimmer()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, parameterName);
        const FixtureMode mode = FixtureMode::fromJson(object(json));
        QTEST(mode.virtualDimmer.enabled, "enabled");
        QTEST(mode.virtualDimmer.name, "dimmerName");
        const FixtureParameter *parameter = mode.virtualDimmerParameter();
        if (parameterName.isEmpty()) {
            // The parameter's absence has to be settled first, since the checks below dereference
            // the pointer.
            QVERIFY(!parameter);
            return;
        }
        QVERIFY(parameter);
        QCOMPARE(parameter->name, parameterName);
        QTEST(parameter->coarseChannel, "coarse");
        QTEST(parameter->resolution, "resolution");
        // A dimmer without a coarse channel must not keep a leftover fine channel.
        if (parameter->coarseChannel < 0)
            QCOMPARE(parameter->fineChannel, -1);
        // Counts the matching parameters, a true comparison adding 1. Enabling a dimmer must not
        // add a second one when the list already holds one.
        int count = 0;
        for (const FixtureParameter &p : mode.parameters)
            count += p.type == ParameterType::VirtualDimmer;
        QCOMPARE(count, 1);
    }

    void virtualDimmerTargets_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("dropped");

        // "Red" and " rouge " both become "Red", and the repetition is kept. "dimmer" is found
        // through the parameter of kind Intensity. "Haze" matches nothing and is dropped with a
        // warning, while the blank text and the number 5 disappear silently.
        QTest::newRow("aliases become canonical names")
            << QByteArray(R"({"parameters": [{"type": "Red", "coarseChannel": 1}, {"type": "Intensity", "name": "Int"}],
                              "virtualDimmer": {"enabled": true,
                                "controlledParameterIds": ["Red", " rouge ", "dimmer", "Haze", "   ", 5]}})")
            << QStringList{"Red", "Red", "Dimmer"} << QStringList{"Haze"};
        // A free name has no canonical form, so it keeps the spelling of the reference, "haze
        // level", although the parameter is called "Haze Level".
        QTest::newRow("free names of custom parameters")
            << QByteArray(R"({"parameters": [{"name": "Haze Level"}],
                              "virtualDimmer": {"controlledParameterIds": ["haze level", "Custom"]}})")
            << QStringList{"haze level", "Custom"} << QStringList{};
        // Enabling the dimmer adds a parameter that is itself named "Dimmer". Neither name may
        // resolve to it, so both are dropped with a warning.
        QTest::newRow("the dimmer does not control itself")
            << QByteArray(R"({"virtualDimmer": {"enabled": true, "controlledParameterIds": ["Dimmer", "Virtual Dimmer"]}})")
            << QStringList{} << QStringList{"Dimmer", "Virtual Dimmer"};
    }

    void virtualDimmerTargets()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, dropped);
        // The messages have to be announced before the read that causes them. An announced message
        // that does not arrive fails the test as well, so the dropped column is checked in both
        // directions.
        for (const QString &id : dropped) {
            const QString line = QStringLiteral("[FixtureMode] dropping unknown virtual dimmer target \"%1\"").arg(id);
            QTest::ignoreMessage(QtWarningMsg, qPrintable(line));
        }
        // Turns other warnings into failures, which proves that blank and non-text targets are
        // skipped without a message.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QTEST(FixtureMode::fromJson(object(json)).virtualDimmer.controlledParameterIds, "expected");
    }

    // The first positive number wins, in the order index, channelIndex, coarseChannelIndex,
    // coarseChannel. Without one, the channel takes its position in the list, counted from 1.
    void channelNumbering_data()
    {
        QTest::addColumn<QByteArray>("channels");
        QTest::addColumn<QList<int>>("numbers");

        QTest::newRow("unnumbered") << QByteArray(R"([{}, {"name": "b"}, {"type": "Pan"}])") << QList<int>{1, 2, 3};
        // Position does not continue from the neighbour: after channel 7 come 2 and 3, not 8 and
        // 9.
        QTest::newRow("index wins wherever it stands")
            << QByteArray(R"([{"index": 7}, {}, {}])") << QList<int>{7, 2, 3};
        QTest::newRow("index before channelIndex")
            << QByteArray(R"([{"index": 4, "channelIndex": 9}])") << QList<int>{4};
        QTest::newRow("channelIndex before coarse")
            << QByteArray(R"([{"channelIndex": 9, "coarseChannel": 2}])") << QList<int>{9};
        QTest::newRow("coarse index before coarse")
            << QByteArray(R"([{"coarseChannelIndex": 6, "coarseChannel": 2}])") << QList<int>{6};
        QTest::newRow("coarse channel last") << QByteArray(R"([{"coarseChannel": 2}])") << QList<int>{2};
        QTest::newRow("zero and negatives are no number")
            << QByteArray(R"([{"index": 0, "channelIndex": -3}, {"index": -1}])") << QList<int>{1, 2};
        // Each element takes up a channel even if nothing can be read from it, so the numbers of
        // those after it do not shift.
        QTest::newRow("elements that are not objects")
            << QByteArray(R"(["Red", 12, null])") << QList<int>{1, 2, 3};
    }

    void channelNumbering()
    {
        QFETCH(QByteArray, channels);
        // The footprint of 3 does not limit the numbers: rows that give channel 7 or 9 expect them
        // back unchanged.
        const QByteArray json = R"({"name": "m", "footprint": 3, "channels": )" + channels + "}";
        const FixtureMode mode = FixtureMode::fromJson(object(json));
        QTEST(channelNumbers(mode), "numbers");
        // Reading a mode must leave no channel without a type, including those made from empty
        // objects or from bare strings.
        for (const FixtureChannel &channel : mode.channels)
            QVERIFY(!channel.type.trimmed().isEmpty());
    }

    // Parameters find their channel by coarseChannel. The channels carry no numbers here, so their
    // positions 1 to 6 count.
    void parameterLinksToItsChannel()
    {
        const FixtureMode mode = FixtureMode::fromJson(object(R"({"name": "m", "footprint": 6,
            "channels": [{"name": "Channel 1"}, {"name": " canal 2 ", "type": "Pan Fine"}, {"name": "Motor"},
                         {"name": "CHANNEL 4"}, {"name": "Channel 4"}, {"type": "  "}],
            "parameters": [{"type": "Pan", "name": " Pan ", "coarseChannel": 1, "fineChannel": 2, "resolution": 16},
                           {"type": "Tilt", "name": "Tilt", "coarseChannel": 3},
                           {"type": "Red", "name": "", "coarseChannel": 4},
                           {"type": "Green", "coarseChannel": 5},
                           {"type": "Blue", "coarseChannel": 9},
                           {"type": "White", "coarseChannel": 4}]})"));
        // Blue points to channel 9, which does not exist. It is left unlinked and no channel is
        // added for it.
        QCOMPARE(mode.channels.size(), 6);

        const FixtureChannel &pan = mode.channels.at(0);
        // "Channel 1" is a placeholder on the first channel, so it gives way to the parameter's
        // name, trimmed from " Pan " to "Pan".
        QCOMPARE(pan.name, QStringLiteral("Pan"));
        QCOMPARE(pan.parameterName, QStringLiteral("Pan"));
        QCOMPARE(pan.parameterType, ParameterType::Pan);
        QCOMPARE(pan.fineChannel, 2);
        // The fine channel is written to both of its fields, so code that reads either one sees
        // the same number.
        QCOMPARE(pan.fineChannelIndex, 2);
        QCOMPARE(pan.resolution, 16);
        QVERIFY(pan.hasFineChannel());

        // The fine channel's record is left alone.
        const FixtureChannel &fine = mode.channels.at(1);
        QCOMPARE(fine.name, QStringLiteral(" canal 2 "));
        // This name comes from the channel's own type and not from a link, which is why the kind
        // stays Custom and the placeholder name stays as it was.
        QCOMPARE(fine.parameterName, QStringLiteral("Pan Fine"));
        QCOMPARE(fine.parameterType, ParameterType::Custom);
        QCOMPARE(fine.fineChannel, -1);

        // A real name is kept; the channel only gains the parameter.
        QCOMPARE(mode.channels.at(2).name, QStringLiteral("Motor"));
        QCOMPARE(mode.channels.at(2).parameterName, QStringLiteral("Tilt"));

        // An unnamed parameter is labelled by its kind; a later parameter on the
        // same channel links it again, the placeholder already being replaced.
        QCOMPARE(mode.channels.at(3).name, QStringLiteral("Red"));
        QCOMPARE(mode.channels.at(3).parameterName, QStringLiteral("White"));
        // Parameters are applied in list order, so White, listed after Red, decides the kind,
        // while the name "Red" no longer counts as a placeholder and stays.
        QCOMPARE(mode.channels.at(3).parameterType, ParameterType::White);

        // "Channel 4" is a placeholder only on channel 4.
        QCOMPARE(mode.channels.at(4).name, QStringLiteral("Channel 4"));
        QCOMPARE(mode.channels.at(4).parameterName, QStringLiteral("Green"));

        QCOMPARE(mode.channels.at(5).type, QStringLiteral("Custom"));
        // The blank type is replaced by Custom without that word spreading into the parameter
        // name, so the channel still shows that nothing is linked to it.
        QVERIFY(mode.channels.at(5).parameterName.trimmed().isEmpty());
    }

    // A placeholder is a blank name, or "Channel" or "Canal" with a blank and the channel's own
    // number, regardless of case and outer blanks. A wrong answer matters: reading a mode
    // overwrites placeholder names when it links a parameter.
    void defaultChannelNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("placeholder");

        QTest::newRow("empty") << "" << 3 << true;
        QTest::newRow("blank") << "  " << 3 << true;
        QTest::newRow("english") << "Channel 3" << 3 << true;
        QTest::newRow("french, other case, blanks") << " CANAL 3 " << 3 << true;
        QTest::newRow("other number") << "Channel 4" << 3 << false;
        QTest::newRow("no blank") << "Channel3" << 3 << false;
        QTest::newRow("real name") << "Dimmer" << 3 << false;
    }

    void defaultChannelNames()
    {
        QFETCH(QString, name);
        QFETCH(int, number);
        QTEST(isDefaultChannelName(name, number), "placeholder");
    }

    // A query can match a parameter's own name or an alias of its kind, ignoring case and outer
    // blanks. "intensity" therefore finds the Dimmer at position 0, which is called "Master".
    void findParameter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("found"); // position, -1 for none

        QTest::newRow("intensity finds the dimmer kind") << "intensity" << 0;
        QTest::newRow("by own name") << "master" << 0;
        QTest::newRow("french alias") << "ROUGE" << 1;
        QTest::newRow("free name, other case, blanks") << "  haze LEVEL " << 2;
        // Pan stands before "Pan Fine" in the list, so treating the fine name as an alias of Pan
        // would wrongly return position 3.
        QTest::newRow("fine name is another parameter") << "pan fine" << 4;
        QTest::newRow("coarse pan") << "Pan" << 3;
        QTest::newRow("unknown") << "Fog" << -1;
        QTest::newRow("empty") << "" << -1;
    }

    void findParameter()
    {
        FixtureMode mode;
        // Filled directly instead of through fromJson, so the lookup is tested on exactly these
        // five entries, without the normalising that reading does.
        mode.parameters = {{ParameterType::Dimmer, QStringLiteral("Master"), 1},
                           {ParameterType::Red, QStringLiteral("Red"), 2},
                           {ParameterType::Custom, QStringLiteral("Haze Level"), 3},
                           {ParameterType::Pan, QStringLiteral("Pan"), 4},
                           {ParameterType::Custom, QStringLiteral("Pan Fine"), 5}};
        QFETCH(QString, query);
        QFETCH(int, found);
        const FixtureParameter *parameter = mode.findParameter(query);
        // The result points into the mode's own list, so subtracting the start of the list gives
        // the position. The pointer holds only as long as that list is not changed.
        QCOMPARE(parameter ? int(parameter - mode.parameters.constData()) : -1, found);
    }

    // Channels are listed coarse first, and numbers below 1 are left out: 0 and -1 both mean that
    // there is no channel.
    void parameterChannels_data()
    {
        QTest::addColumn<int>("coarse");
        QTest::addColumn<int>("fine");
        QTest::addColumn<QList<int>>("channels");

        QTest::newRow("coarse and fine") << 3 << 4 << QList<int>{3, 4};
        QTest::newRow("coarse 0, no fine") << 0 << -1 << QList<int>{};
        QTest::newRow("fine only") << -1 << 2 << QList<int>{2};
    }

    void parameterChannels()
    {
        QFETCH(int, coarse);
        QFETCH(int, fine);
        // The constructor takes just the coarse channel, so the fine one is set afterwards.
        FixtureParameter parameter(ParameterType::Zoom, QStringLiteral("Zoom"), coarse);
        parameter.fineChannel = fine;
        QTEST(parameter.channels(), "channels");
    }

    // A name that is missing or not a string is replaced by the canonical name of the kind, so
    // "rouge" yields "Red". An empty string counts as given and stays empty. As with channels, a
    // fine channel raises the default resolution to 16.
    void parameterJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<ParameterType>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("resolution");
        QTest::addColumn<bool>("intensityRelated");

        QTest::newRow("type as number") << QByteArray(R"({"type": 5})") << ParameterType::Custom << "Custom" << 8
                                        << false;
        QTest::newRow("french type, no name") << QByteArray(R"({"type": "rouge"})") << ParameterType::Red << "Red"
                                              << 8 << false;
        QTest::newRow("name of wrong type") << QByteArray(R"({"type": "Strobe", "name": 3})")
                                            << ParameterType::Strobe << "Strobe" << 8 << true;
        QTest::newRow("fine channel gives 16-bit") << QByteArray(R"({"type": "Dimmer", "fineChannel": 3})")
                                                   << ParameterType::Dimmer << "Dimmer" << 16 << true;
        QTest::newRow("virtual dimmer") << QByteArray(R"({"type": "virtual dimmer", "name": ""})")
                                        << ParameterType::VirtualDimmer << "" << 8 << true;
    }

    void parameterJson()
    {
        QFETCH(QByteArray, json);
        const FixtureParameter parameter = FixtureParameter::fromJson(object(json));
        QTEST(parameter.type, "type");
        QTEST(parameter.name, "name");
        QTEST(parameter.resolution, "resolution");
        QTEST(parameter.isIntensityRelated(), "intensityRelated");
        // Writing and reading again must reproduce the values that were filled in by default, and
        // an empty name must not be replaced on the way.
        QCOMPARE(FixtureParameter::fromJson(parameter.toJson()), parameter);
    }
};

ORV_TEST_MAIN(TestFixtureDefinition)
#include "tst_fixturedefinition.moc"
