/*
 * Tests light palettes: how names of types, scopes and parameters are read, how entries are added,
 * merged, removed and queried, and how a palette goes to JSON and back. Much of it rests on one
 * rule: an entry is identified by its fixture uuid, compared exactly, and its parameter name,
 * brought to a canonical spelling. Adding, normalizing and loading all merge entries that share
 * that identity. The tests build their own palettes; what they share is Qt's logging setup, which
 * one of them changes and puts back.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "RelaxedJson.h"
#include "light/programmer/LightPalette.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRegularExpression>

using namespace Orvalis::Light;

namespace {

// Accepts lower-case hex digits in groups of 8-4-4-4-12. The default text form of QUuid would fail
// because of its braces.
bool isBracelessUuid(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    return re.match(text).hasMatch();
}

// A fixture number of 0 stands for no number. Fields without an argument, among them the source
// and the update time, keep their defaults.
LightPaletteEntry entry(const QString &uuid, const QString &parameter, double value, int fixtureId = 0,
                        bool active = true)
{
    LightPaletteEntry e;
    e.fixtureUuid = uuid;
    e.parameterName = parameter;
    e.normalizedValue = value;
    e.fixtureId = fixtureId;
    e.active = active;
    return e;
}

// Gives texts such as "A1/Dimmer=0.8", so that one comparison covers order, identity and value.
// The fixture number and the active flag are left out and need checks of their own.
QStringList names(const QList<LightPaletteEntry> &entries)
{
    QStringList result;
    for (const LightPaletteEntry &e : entries)
        result.append(e.fixtureUuid + QLatin1Char('/') + e.parameterName + QLatin1Char('=')
                      + QString::number(e.normalizedValue));
    return result;
}

} // namespace

class TestLightPalette : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs typeFromString() once for each row. Blanks at the ends and case are ignored,
    // "focus" and "intensity" are second names for Beam and Dimmer, and unknown text gives Custom
    // instead of an error.
    void typeFromString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<LightPaletteType>("expected");

        QTest::newRow("all") << "All" << LightPaletteType::All;
        QTest::newRow("color") << "COLOR" << LightPaletteType::Color;
        QTest::newRow("position") << "position" << LightPaletteType::Position;
        QTest::newRow("beam") << "Beam" << LightPaletteType::Beam;
        QTest::newRow("focus padded") << "  FoCuS \t" << LightPaletteType::Beam;
        QTest::newRow("gobo") << "gobo" << LightPaletteType::Gobo;
        QTest::newRow("dimmer") << "Dimmer" << LightPaletteType::Dimmer;
        QTest::newRow("intensity") << "intensity" << LightPaletteType::Dimmer;
        QTest::newRow("strobe") << "Strobe" << LightPaletteType::Strobe;
        QTest::newRow("custom") << "custom" << LightPaletteType::Custom;
        QTest::newRow("empty") << "" << LightPaletteType::Custom;
        QTest::newRow("british colour") << "Colour" << LightPaletteType::Custom;
        // The beginning of a name is not enough; the whole word has to match.
        QTest::newRow("prefix only") << "pos" << LightPaletteType::Custom;
        // The number of a type is not accepted as its name, so numeric text falls back to Custom.
        QTest::newRow("number") << "1" << LightPaletteType::Custom;
    }
    void typeFromString()
    {
        QFETCH(QString, text);
        QFETCH(LightPaletteType, expected);
        QCOMPARE(LightPalette::typeFromString(text), expected);
    }

    // Here the fallback is Global, so a scope that can't be read widens the palette instead of
    // leaving it without fixtures.
    void scopeFromString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<LightPaletteScope>("expected");

        QTest::newRow("global") << "Global" << LightPaletteScope::Global;
        QTest::newRow("empty") << "" << LightPaletteScope::Global;
        QTest::newRow("unknown") << "everything" << LightPaletteScope::Global;
        QTest::newRow("fixtureids") << "FixtureIds" << LightPaletteScope::FixtureIds;
        QTest::newRow("fixtures") << " fixtures " << LightPaletteScope::FixtureIds;
        QTest::newRow("fixture") << "FIXTURE" << LightPaletteScope::FixtureIds;
        QTest::newRow("fixturetype") << "FixtureType" << LightPaletteScope::FixtureType;
        QTest::newRow("type") << "type" << LightPaletteScope::FixtureType;
        QTest::newRow("fixture-type") << "fixture-type" << LightPaletteScope::FixtureType;
        // The joined and the hyphenated spelling are known, the one with a blank isn't.
        QTest::newRow("fixture type with blank") << "fixture type" << LightPaletteScope::Global;
    }
    void scopeFromString()
    {
        QFETCH(QString, text);
        QFETCH(LightPaletteScope, expected);
        QCOMPARE(LightPalette::scopeFromString(text), expected);
    }

    void namesRoundTripAndFallBack()
    {
        // Runs over the type numbers 0 to 7, so each name that is written must be one that can be
        // read. A type added behind them needs a higher limit, or it goes untested.
        for (int v = 0; v <= 7; ++v) {
            const auto type = LightPaletteType(v);
            QCOMPARE(LightPalette::typeFromString(LightPalette::typeName(type)), type);
        }
        for (int v = 0; v <= 2; ++v) {
            const auto scope = LightPaletteScope(v);
            QCOMPARE(LightPalette::scopeFromString(LightPalette::scopeName(scope)), scope);
        }
        // Numbers outside the enum get the same fallback that the readers use for unknown text, so
        // writing and reading stay in step.
        QCOMPARE(LightPalette::typeName(LightPaletteType(42)), QStringLiteral("Custom"));
        QCOMPARE(LightPalette::typeName(LightPaletteType(-1)), QStringLiteral("Custom"));
        QCOMPARE(LightPalette::scopeName(LightPaletteScope(-1)), QStringLiteral("Global"));
        QCOMPARE(LightPalette::scopeName(LightPaletteScope(3)), QStringLiteral("Global"));
    }

    void typeAcceptsParameter_data()
    {
        QTest::addColumn<LightPaletteType>("type");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<bool>("accepted");

        // "Virtual Dimmer" is a parameter of its own and not another spelling of Dimmer, so the
        // Dimmer filter refuses it.
        QTest::newRow("dimmer refuses virtual dimmer") << LightPaletteType::Dimmer << "Virtual Dimmer" << false;
        QTest::newRow("dimmer takes intensity") << LightPaletteType::Dimmer << "Intensity" << true;
        QTest::newRow("dimmer refuses pan") << LightPaletteType::Dimmer << "Pan" << false;
        QTest::newRow("color takes padded colorwheel") << LightPaletteType::Color << "  ColorWheel " << true;
        QTest::newRow("color takes uv") << LightPaletteType::Color << "UV" << true;
        QTest::newRow("color refuses dimmer") << LightPaletteType::Color << "Dimmer" << false;
        QTest::newRow("position takes pan fine") << LightPaletteType::Position << "Pan Fine" << true;
        QTest::newRow("position refuses zoom") << LightPaletteType::Position << "Zoom" << false;
        // The Beam filter covers more than the shape of the beam, speed included, while Gobo
        // belongs to a type of its own.
        QTest::newRow("beam takes speed") << LightPaletteType::Beam << "Speed" << true;
        QTest::newRow("beam refuses gobo") << LightPaletteType::Beam << "Gobo" << false;
        QTest::newRow("gobo takes gobo rotate") << LightPaletteType::Gobo << "Gobo Rotate" << true;
        QTest::newRow("strobe takes shutter") << LightPaletteType::Strobe << "Shutter" << true;
        QTest::newRow("strobe refuses dimmer") << LightPaletteType::Strobe << "Dimmer" << false;
        // A missing name passes even a narrow filter such as Strobe; the row below shows that
        // blanks are trimmed first.
        QTest::newRow("every filter takes empty") << LightPaletteType::Strobe << "" << true;
        QTest::newRow("blanks count as empty") << LightPaletteType::Color << "   " << true;
        QTest::newRow("custom takes macro") << LightPaletteType::Custom << "Macro" << true;
        QTest::newRow("all takes control") << LightPaletteType::All << "Control" << true;
        // An unknown type number doesn't filter, the same as All and Custom.
        QTest::newRow("out of range takes anything") << LightPaletteType(42) << "Macro" << true;
        // Names are compared as a whole: "red fine" fails though Red is a colour, while "Pan Fine"
        // passes for Position because that full name is known.
        QTest::newRow("whole text only") << LightPaletteType::Color << "red fine" << false;
    }
    void typeAcceptsParameter()
    {
        QFETCH(LightPaletteType, type);
        QFETCH(QString, parameter);
        QFETCH(bool, accepted);
        QCOMPARE(LightPalette::typeAcceptsParameter(type, parameter), accepted);
    }

    // Known names and short forms get one fixed spelling. Other names are trimmed but keep their
    // case, so "amber" stays "amber" and doesn't become "Amber".
    void canonicalParameterName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");

        QTest::newRow("padded r") << "  R " << "Red";
        QTest::newRow("intensity") << "INTENSITY" << "Dimmer";
        QTest::newRow("virtualdimmer") << "virtualDimmer" << "Virtual Dimmer";
        QTest::newRow("w") << "w" << "White";
        QTest::newRow("tilt") << "tilt" << "Tilt";
        QTest::newRow("amber unchanged") << "amber" << "amber";
        QTest::newRow("pan fine unchanged") << " pan fine " << "pan fine";
        // Only the English word is an alias, so this one comes back as it was given.
        QTest::newRow("french not known") << "intensité" << "intensité";
        QTest::newRow("blanks") << "   " << "";
    }
    void canonicalParameterName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(LightPalette::canonicalParameterName(name), expected);
    }

    void entryKeys()
    {
        // The parameter is made canonical, but the uuid is taken as it stands, leading blank
        // included.
        QCOMPARE(LightPalette::entryKey(QStringLiteral(" A1"), QStringLiteral("intensity")),
                 QStringLiteral(" A1::Dimmer"));
        // Uuids that differ in case give different keys, whereas the parameter name ignores case.
        QVERIFY(LightPalette::entryKey(QStringLiteral("a1"), QStringLiteral("Dimmer"))
                != LightPalette::entryKey(QStringLiteral("A1"), QStringLiteral("Dimmer")));

        // The render engine's key trims and keeps the name as stored.
        const LightPaletteEntry e = entry(QStringLiteral(" A1 "), QStringLiteral(" r "), 0.5);
        // entryKey() would turn the same parameter into Red, so the two kinds of key must not be
        // mixed in one lookup.
        QCOMPARE(e.key(), QStringLiteral("A1::r"));
    }

    void addEntryReplacesDuplicateInPlace()
    {
        LightPalette palette;
        palette.addEntry(entry(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.2));
        palette.addEntry(entry(QStringLiteral("A1"), QStringLiteral("Pan"), 0.3));
        // Taken before the second add, to show that addEntry() sets the time itself.
        const QDateTime before = QDateTime::currentDateTime();

        // " intensity " becomes Dimmer, which makes this a duplicate of the first entry. It has to
        // take over position 0 and leave Pan at position 1.
        LightPaletteEntry later = entry(QStringLiteral("A1"), QStringLiteral(" intensity "), 0.8, 4);
        later.source = QStringLiteral("Programmer");
        // An old time that must not survive; addEntry() replaces it with the current one.
        later.updatedAt = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
        palette.addEntry(later);

        QCOMPARE(names(palette.entries), QStringList({"A1/Dimmer=0.8", "A1/Pan=0.3"}));
        // The whole entry is exchanged, not just its value, so the number and the source come from
        // the later one.
        QCOMPARE(palette.entries.at(0).fixtureId, 4);
        QCOMPARE(palette.entries.at(0).source, QStringLiteral("Programmer"));
        QVERIFY(palette.entries.at(0).updatedAt >= before);

        // Uuids differing in case are two fixtures.
        palette.addEntry(entry(QStringLiteral("a1"), QStringLiteral("Dimmer"), 0.1));
        QCOMPARE(palette.entries.size(), 3);
        // The lookup makes the name canonical too, so "intensity" finds the entry stored as
        // Dimmer.
        QCOMPARE(palette.indexOfEntry(QStringLiteral("a1"), QStringLiteral("intensity")), 2);
        QCOMPARE(palette.indexOfEntry(QStringLiteral("A2"), QStringLiteral("Dimmer")), -1);
    }

    void addEntryLogsWhenDebugEnabled()
    {
        // Has to be set before the entries are added.
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.light.debug=true"));
        LightPalette palette;
        LogCapture log;
        palette.addEntry(entry(QStringLiteral("A1"), QStringLiteral("r"), 0.2));
        // "r" and "red" both become Red, so the second add is a replacement and is logged as one.
        palette.addEntry(entry(QStringLiteral("A1"), QStringLiteral("red"), 0.3));
        // Reset before the checks: a failing check returns from the function and would leave debug
        // output on for the tests that follow.
        QLoggingCategory::setFilterRules(QString());
        const QStringList lines = log.debugLines();
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(0).startsWith(QStringLiteral("[LightPalette] added entry")));
        // The log shows the canonical name and not the "r" that was passed in.
        QVERIFY(lines.at(0).contains(QStringLiteral("Red")));
        QVERIFY(lines.at(1).startsWith(QStringLiteral("[LightPalette] replaced duplicate entry")));
    }

    void removeEntryNeedsTheFixtureNumber()
    {
        LightPalette palette;
        // Assigned directly and not through addEntry(), so the entries are stored exactly as
        // written.
        palette.entries = {entry(QStringLiteral("A1"), QStringLiteral("Red"), 0.1, 3),
                           entry(QStringLiteral("A1"), QStringLiteral("Green"), 0.2, 3),
                           entry(QStringLiteral("A2"), QStringLiteral("Red"), 0.3, 5)};

        // Uuid and parameter match, but number 9 isn't 3, so nothing is removed. The lookup below
        // ignores the number and still finds the entry.
        palette.removeEntry(entry(QStringLiteral("A1"), QStringLiteral("r"), 0.0, 9));
        QCOMPARE(palette.entries.size(), 3);
        QCOMPARE(palette.indexOfEntry(QStringLiteral("A1"), QStringLiteral("r")), 0);

        // Here the number fits and the uuid differs in case, which is enough to keep the entry.
        palette.removeEntry(entry(QStringLiteral("a1"), QStringLiteral("red"), 0.0, 3));
        QCOMPARE(palette.entries.size(), 3);

        // All three parts match and the first entry goes. The value 0.0 differs from the stored
        // 0.1, which shows that values play no part.
        palette.removeEntry(entry(QStringLiteral("A1"), QStringLiteral("r"), 0.0, 3));
        QCOMPARE(names(palette.entries), QStringList({"A1/Green=0.2", "A2/Red=0.3"}));
    }

    void queriesSeeOnlyActiveValues()
    {
        LightPalette palette;
        QVERIFY(palette.isEmpty());
        // A mix chosen for the queries below: an inactive entry, two without a uuid, two fixtures
        // sharing number 3, and one fixture with number 0.
        palette.entries = {entry(QStringLiteral("A1"), QStringLiteral("Red"), 0.1, 3),
                           entry(QStringLiteral("A1"), QStringLiteral("Green"), 0.2, 3, false),
                           entry(QString(), QStringLiteral("Red"), 0.3),
                           entry(QString(), QStringLiteral("Red"), 0.4),
                           entry(QStringLiteral("A2"), QStringLiteral("Red"), 0.5, 3),
                           entry(QStringLiteral("A3"), QStringLiteral("Blue"), 0.6, 0)};

        // Keeps the stored order and drops Green, the inactive one. Duplicates aren't merged here,
        // so both entries without a uuid appear.
        QCOMPARE(names(palette.activeEntries()),
                 QStringList({"A1/Red=0.1", "/Red=0.3", "/Red=0.4", "A2/Red=0.5", "A3/Blue=0.6"}));
        QVERIFY(!palette.isEmpty());

        const auto byFixture = palette.valuesByFixtureId();
        // Only number 3 remains, since entries with number 0 are left out.
        QCOMPARE(byFixture.size(), 1);
        // A1 and A2 both set Red under number 3, to 0.1 and 0.5, and the later one wins.
        QCOMPARE(byFixture.value(3), (QHash<QString, double>{{QStringLiteral("Red"), 0.5}}));
        // Global means an empty uuid, not number 0: A3 has number 0 but a uuid, so its Blue is
        // missing here. Of 0.3 and 0.4 the later value stays.
        QCOMPARE(palette.globalValues(), (QHash<QString, double>{{QStringLiteral("Red"), 0.4}}));

        QVERIFY(palette.containsFixture(QStringLiteral("A1")));
        QVERIFY(!palette.containsFixture(QStringLiteral("a1")));
        // Green is inactive and still found, so this query looks at all stored entries. It ignores
        // case but, as the next two checks show, neither trims its argument nor accepts a single
        // letter.
        QVERIFY(palette.containsParameter(QStringLiteral("GREEN")));
        QVERIFY(!palette.containsParameter(QStringLiteral(" green")));
        QVERIFY(!palette.containsParameter(QStringLiteral("g")));

        for (LightPaletteEntry &e : palette.entries)
            e.active = false;
        // Six entries are still stored; empty means that none of them is active.
        QVERIFY(palette.isEmpty());
        QVERIFY(palette.activeEntries().isEmpty());
    }

    void normalizeKeepsFirstPositionAndLaterValue()
    {
        LightPalette palette;
        // Pan comes first with 0.2 and again as "pan" with 0.9. The merged entry keeps position 0
        // and its canonical name and takes the value 0.9; "b" is merely renamed to Blue.
        palette.entries = {entry(QStringLiteral("A1"), QStringLiteral("Pan"), 0.2),
                           entry(QStringLiteral("A1"), QStringLiteral("Tilt"), 0.4),
                           entry(QStringLiteral("A1"), QStringLiteral("pan"), 0.9),
                           entry(QStringLiteral("A1"), QStringLiteral("b"), 0.5)};
        LogCapture log;
        palette.normalizeEntries();
        QCOMPARE(names(palette.entries), QStringList({"A1/Pan=0.9", "A1/Tilt=0.4", "A1/Blue=0.5"}));
        QCOMPARE(log.warnings(), QStringList(QStringLiteral("[LightPalette] duplicate entries found during load, replaced")));

        log.clear();
        // A second run finds nothing to merge, so it changes nothing and stays silent.
        palette.normalizeEntries();
        QCOMPARE(palette.entries.size(), 3);
        QVERIFY(log.warnings().isEmpty());

        LightPalette empty;
        empty.normalizeEntries();
        QVERIFY(empty.entries.isEmpty());
    }

    void jsonRoundTrip()
    {
        LightPalette palette;
        palette.uuid = QStringLiteral("p-1");
        palette.name = QStringLiteral("Warm wash");
        palette.type = LightPaletteType::Color;
        palette.scope = LightPaletteScope::FixtureIds;
        palette.fixtureIds = {3, 7};
        palette.fixtureTypeId = QStringLiteral("par-64");
        // The empty name is there to check that it isn't dropped, which would shorten the list.
        palette.customParameters = {QStringLiteral("Haze"), QString()};
        // Eight digits mean alpha first, so 80 is the opacity. It has to survive the trip together
        // with the colour.
        palette.color = QColor::fromString(QStringLiteral("#80A0B0C0"));
        palette.notes = QStringLiteral("act 2");
        // JSON times stop at whole seconds, so the 456 ms are lost and the check after reading
        // expects 20:15:30.
        palette.createdAt = QDateTime(QDate(2024, 3, 1), QTime(20, 15, 30, 456));
        palette.updatedAt = QDateTime(QDate(2024, 3, 2), QTime(8, 0, 1));
        // Inactive, because a missing flag reads as active; with an active entry a lost flag would
        // go unnoticed.
        LightPaletteEntry first = entry(QStringLiteral("A1"), QStringLiteral("Red"), 0.25, 3, false);
        first.fixtureName = QStringLiteral("PAR 1");
        first.groupUuid = QStringLiteral("g-1");
        first.groupName = QStringLiteral("Front");
        first.parameterType = QStringLiteral("Red");
        first.source = QStringLiteral("Programmer");
        first.updatedAt = QDateTime(QDate(2024, 3, 1), QTime(20, 0, 0, 999));
        palette.entries = {first, entry(QString(), QStringLiteral("amber"), 1.0)};

        const QJsonObject json = palette.toJson();
        QCOMPARE(json.value("type").toString(), QStringLiteral("Color"));
        QCOMPARE(json.value("scope").toString(), QStringLiteral("FixtureIds"));
        QCOMPARE(json.value("color").toString(), QStringLiteral("#80a0b0c0"));
        QCOMPARE(json.value("createdAt").toString(), QStringLiteral("2024-03-01T20:15:30"));
        // The second entry never got an update time, which is written as empty text and reads back
        // as an invalid time.
        QCOMPARE(json.value("entries").toArray().at(1).toObject().value("updatedAt").toString(), QString());

        // Through text, as a show file carries it.
        const LightPalette back =
            LightPalette::fromJson(QJsonDocument::fromJson(QJsonDocument(json).toJson()).object());
        QCOMPARE(back.uuid, palette.uuid);
        QCOMPARE(back.name, palette.name);
        QCOMPARE(back.type, palette.type);
        QCOMPARE(back.scope, palette.scope);
        QCOMPARE(back.fixtureIds, palette.fixtureIds);
        QCOMPARE(back.fixtureTypeId, palette.fixtureTypeId);
        QCOMPARE(back.customParameters, palette.customParameters);
        QCOMPARE(back.color.name(QColor::HexArgb), QStringLiteral("#80a0b0c0"));
        QCOMPARE(back.notes, palette.notes);
        QCOMPARE(back.createdAt, QDateTime(QDate(2024, 3, 1), QTime(20, 15, 30)));
        QCOMPARE(back.updatedAt, palette.updatedAt);
        QCOMPARE(back.entries.size(), 2);
        const LightPaletteEntry &e = back.entries.at(0);
        QCOMPARE(e.fixtureUuid, first.fixtureUuid);
        QCOMPARE(e.fixtureId, 3);
        QCOMPARE(e.fixtureName, first.fixtureName);
        QCOMPARE(e.groupUuid, first.groupUuid);
        QCOMPARE(e.groupName, first.groupName);
        QCOMPARE(e.parameterName, first.parameterName);
        QCOMPARE(e.parameterType, first.parameterType);
        QCOMPARE(e.normalizedValue, 0.25);
        QCOMPARE(e.active, false);
        QCOMPARE(e.source, first.source);
        QCOMPARE(e.updatedAt, QDateTime(QDate(2024, 3, 1), QTime(20, 0, 0)));
        QVERIFY(!back.entries.at(1).updatedAt.isValid());
        // One pass has already removed the milliseconds, so further passes must change nothing.
        // This needs a palette with a uuid, as an empty one would be written with a new id on each
        // call.
        QCOMPARE(back.toJson(), LightPalette::fromJson(back.toJson()).toJson());
    }

    void emptyUuidAndColourAreWrittenWithoutStoring()
    {
        LightPalette palette;
        // A palette without a uuid gets a new one in each JSON object, and none is stored. Two
        // writes of the same palette therefore differ, and code that needs a lasting id has to set
        // it beforehand.
        const QString first = palette.toJson().value("uuid").toString();
        const QString second = palette.toJson().value("uuid").toString();
        QVERIFY(isBracelessUuid(first));
        QVERIFY(isBracelessUuid(second));
        QVERIFY(first != second);
        QVERIFY(palette.uuid.isEmpty());
        // Compared as a JSON value, because the key must be present with empty text; a missing key
        // would give an undefined value and fail.
        QCOMPARE(palette.toJson().value("color"), QJsonValue(QString()));
        QCOMPARE(palette.toJson().value("createdAt"), QJsonValue(QString()));
    }

    void fromJsonReadsTypes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<LightPaletteType>("type");

        QTest::newRow("missing type") << QByteArray("{'uuid':'p'}") << LightPaletteType::Custom;
        // 1 would be a valid type number, but the field is read as text, so it counts as missing.
        QTest::newRow("type not text") << QByteArray("{'type':1}") << LightPaletteType::Custom;
        QTest::newRow("focus") << QByteArray("{'type':' Focus '}") << LightPaletteType::Beam;
        // A palette called intensity whose entries are all of shutter or strobe type is read as
        // Strobe. Blanks and case in the entry types don't matter.
        QTest::newRow("intensity of shutters")
            << QByteArray("{'type':'INTENSITY','entries':[{'fixtureUuid':'A','parameterName':'Shutter',"
                          "'parameterType':' Shutter'},{'fixtureUuid':'B','parameterName':'Strobe',"
                          "'parameterType':'strobe'}]}")
            << LightPaletteType::Strobe;
        // One Dimmer among the entries is enough to keep the type at Dimmer.
        QTest::newRow("intensity mixed")
            << QByteArray("{'type':'intensity','entries':[{'fixtureUuid':'A','parameterName':'Shutter',"
                          "'parameterType':'Shutter'},{'fixtureUuid':'A','parameterName':'Dimmer',"
                          "'parameterType':'Dimmer'}]}")
            << LightPaletteType::Dimmer;
        // Without entries there is nothing to hint at a strobe, so an empty list must not count as
        // all strobes.
        QTest::newRow("intensity without entries") << QByteArray("{'type':'Intensity'}") << LightPaletteType::Dimmer;
        QTest::newRow("strobe stays strobe") << QByteArray("{'type':'Strobe'}") << LightPaletteType::Strobe;
    }
    void fromJsonReadsTypes()
    {
        QFETCH(QByteArray, json);
        QFETCH(LightPaletteType, type);
        QCOMPARE(LightPalette::fromJson(parse(json)).type, type);
    }

    void fromJsonToleratesBadValues()
    {
        LogCapture log;
        // Each field holds a value of the wrong kind or out of range. Loading must go on and give
        // that field its default instead of rejecting the palette.
        const LightPalette palette = LightPalette::fromJson(parse(
            "{'uuid':5,'name':['x'],'scope':'fixture-type','fixtureIds':['7',2.5,4,true,99999999999],"
            "'customParameters':['Haze',3],'color':'not a colour','notes':null,'createdAt':'yesterday',"
            "'updatedAt':7,'entries':[{'fixtureUuid':'A','parameterName':'Red','normalizedValue':1.7},"
            "{'fixtureUuid':'A','parameterName':'Green','normalizedValue':-3,'active':'no'},"
            "{'fixtureUuid':'A','parameterName':'Blue','normalizedValue':'0.5','active':false,"
            "'fixtureId':'2','updatedAt':'2024-13-40T00:00:00'}, 12]}"));

        QVERIFY(palette.uuid.isEmpty());
        QVERIFY(palette.name.isEmpty());
        QCOMPARE(palette.scope, LightPaletteScope::FixtureType);
        // Text, a fraction, a boolean and a number too large for int each turn into 0. They keep
        // their places, so the list still has five elements and 4 stays third.
        QCOMPARE(palette.fixtureIds, QList<int>({0, 0, 4, 0, 0}));
        // The number 3 isn't text and becomes an empty name, again without shortening the list.
        QCOMPARE(palette.customParameters, QStringList({QStringLiteral("Haze"), QString()}));
        QVERIFY(!palette.color.isValid());
        QVERIFY(palette.notes.isEmpty());
        QVERIFY(palette.createdAt.isNull());
        QVERIFY(palette.updatedAt.isNull());

        QCOMPARE(palette.entries.size(), 4);
        // Numbers are limited to the range 0 to 1: 1.7 becomes 1 and the -3 of the next entry
        // becomes 0.
        QCOMPARE(palette.entries.at(0).normalizedValue, 1.0);
        QCOMPARE(palette.entries.at(1).normalizedValue, 0.0);
        // "no" is text and not a boolean, so the default applies and the entry counts as active.
        QCOMPARE(palette.entries.at(1).active, true);
        // The text "0.5" isn't converted to a number; the value falls back to 0.
        QCOMPARE(palette.entries.at(2).normalizedValue, 0.0);
        QCOMPARE(palette.entries.at(2).active, false);
        QCOMPARE(palette.entries.at(2).fixtureId, 0);
        // Month 13 and day 40 make no valid date, so the time stays null.
        QVERIFY(palette.entries.at(2).updatedAt.isNull());
        // A non-object element reads as an empty entry.
        QVERIFY(palette.entries.at(3).fixtureUuid.isEmpty());
        QVERIFY(palette.entries.at(3).active);
        // Bad values are replaced silently; a warning appears for duplicates, as the next test
        // shows.
        QVERIFY(log.warnings().isEmpty());

        const LightPalette nothing = LightPalette::fromJson(QJsonObject());
        // Reading doesn't invent a uuid; that happens when the palette is written.
        QVERIFY(nothing.uuid.isEmpty());
        QCOMPARE(nothing.scope, LightPaletteScope::Global);
        QVERIFY(nothing.entries.isEmpty());
    }

    void fromJsonMergesDuplicateEntries()
    {
        LogCapture log;
        const LightPalette palette = LightPalette::fromJson(parse(
            "{'uuid':'p','type':'Position','entries':[{'fixtureUuid':'A','parameterName':'Pan','normalizedValue':0.2},"
            "{'fixtureUuid':'A','parameterName':'Tilt','normalizedValue':0.4},"
            "{'fixtureUuid':'A','parameterName':'pan','normalizedValue':0.9}]}"));
        // Loading merges as normalizeEntries() does: "pan" overwrites the first Pan with 0.9 and
        // leaves Tilt behind it.
        QCOMPARE(names(palette.entries), QStringList({"A/Pan=0.9", "A/Tilt=0.4"}));
        QCOMPARE(log.warnings().size(), 1);
    }
};

// The moc include below is needed because a class with Q_OBJECT is declared in this source file
// and not in a header.
ORV_TEST_MAIN(TestLightPalette)
#include "tst_lightpalette.moc"
