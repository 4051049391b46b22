/*
 * Pins down how a cue state filters its entries and how it travels to JSON and back. Small helpers
 * build entries and parse literal JSON, so the reading tests can feed in values that toJson would
 * not produce. Reading is lenient: wrong types, missing keys and unusable dates end in neutral
 * values such as 0, an empty list or a null date. The tests share no cue state, but the date test
 * changes the process's time zone for a moment and puts it back.
 */
#include "OrvTest.h"

#include "light/render/LightCueState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

using namespace Orvalis::Light;

namespace {

// The uuid doubles as the name, so a failed comparison is easy to trace. The source is the same
// text that entriesReadWhatever expects on an entry read without one.
ProgrammerEntry entry(const char *fixture, const char *parameter, double level, bool active)
{
    ProgrammerEntry e;
    e.fixtureUuid = QString::fromUtf8(fixture);
    e.fixtureName = QString::fromUtf8(fixture);
    e.parameterName = QString::fromUtf8(parameter);
    e.setLevel(level);
    e.source = QStringLiteral("Programmer");
    e.active = active;
    return e;
}

// Malformed text yields an empty object without an error, so a typing mistake in a literal would
// look like missing keys.
QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

bool isBareUuid(const QString &text)
{
    // The length matters: 32 digits and 4 hyphens make 36, while the form in braces, which QUuid
    // also reads, has 38.
    return text.size() == 36 && !QUuid::fromString(text).isNull();
}

} // namespace

class TestLightCueState : public QObject
{
    Q_OBJECT
private slots:
    void activeEntriesKeepOrder()
    {
        LightCueState state;
        // The fixtures are deliberately out of alphabetical order: dropping the inactive A must
        // leave C and then B, which sorting would turn round.
        state.entries = {entry("C", "Dimmer", 0.1, true), entry("A", "Pan", 0.2, false), entry("B", "Tilt", 0.3, true)};
        const QList<ProgrammerEntry> active = state.activeEntries();
        QCOMPARE(active.size(), 2);
        QCOMPARE(active.at(0), state.entries.at(0));
        QCOMPARE(active.at(1), state.entries.at(2));
        QVERIFY(!state.isEmpty());
    }

    // Empty here means that no entry is active, not that the list has none. Saving therefore must
    // not rely on isEmpty(), or the inactive entries would be lost.
    void allInactiveIsEmptyButSaved()
    {
        LightCueState state;
        state.entries = {entry("A", "Dimmer", 1.0, false), entry("B", "Dimmer", 0.5, false)};
        QVERIFY(state.isEmpty());
        QVERIFY(state.activeEntries().isEmpty());

        const QJsonArray saved = state.toJson().value(QStringLiteral("entries")).toArray();
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved.at(1).toObject().value(QStringLiteral("fixtureUuid")).toString(), QStringLiteral("B"));
        // The default of true makes a missing "active" field fail the check instead of passing as
        // false.
        QCOMPARE(saved.at(1).toObject().value(QStringLiteral("active")).toBool(true), false);
        QCOMPARE(LightCueState::fromJson(state.toJson()).entries, state.entries);
    }

    void roundTripThroughText()
    {
        // The fields get values other than their defaults, so one dropped on the way shows up as a
        // difference. The dash and the line break also test UTF-8 and JSON escaping.
        LightCueState state;
        state.uuid = QStringLiteral("6f1c2b8e-0d3a-4e2b-8f4c-9a7d5e3b1c20");
        state.name = QStringLiteral("Acte 1 – ouverture");
        state.entries = {entry("A", "Dimmer", 0.75, true), entry("A", "Pan", 0.5, false), entry("B", "Red", 1.0, true)};
        state.fadeInMs = 3000;
        state.fadeOutMs = 5000;
        state.delayMs = 250;
        state.notes = QStringLiteral("line 1\nline 2");
        // Whole seconds only: the saved form has no milliseconds, so any given here would make the
        // read state differ.
        state.createdAt = QDateTime(QDate(2024, 5, 1), QTime(20, 15, 0), Qt::UTC);
        state.updatedAt = QDateTime(QDate(2024, 5, 2), QTime(9, 0, 30), Qt::UTC);

        const QByteArray text = QJsonDocument(state.toJson()).toJson(QJsonDocument::Compact);
        const LightCueState read = LightCueState::fromJson(QJsonDocument::fromJson(text).object());
        QCOMPARE(read, state);
        // QJsonObject returns its keys sorted, hence the alphabetical list; a key added to the
        // format has to be added here in its place.
        QCOMPARE(state.toJson().keys(), (QStringList{"createdAt", "delayMs", "entries", "fadeInMs", "fadeOutMs", "name",
                                             "notes", "updatedAt", "uuid"}));
    }

    // An empty uuid is replaced only in the JSON, with a new one at each call, so saving the same
    // state twice gives two different identifiers.
    void uuidWrittenFreshButNotStored()
    {
        const LightCueState state;
        const QString first = state.toJson().value(QStringLiteral("uuid")).toString();
        const QString second = state.toJson().value(QStringLiteral("uuid")).toString();
        QVERIFY(isBareUuid(first));
        QVERIFY(isBareUuid(second));
        QVERIFY(first != second);
        QVERIFY(state.uuid.isEmpty());

        // Reading keeps whatever uuid text it finds, well-formed or not, and does not invent one
        // when the key is missing.
        QCOMPARE(LightCueState::fromJson(state.toJson()).uuid.size(), 36);
        QCOMPARE(LightCueState::fromJson(parse(R"({"uuid":"custom id"})")).uuid, QStringLiteral("custom id"));
        QVERIFY(LightCueState::fromJson(QJsonObject()).uuid.isEmpty());
    }

    void timesRead_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("ms");

        // Only whole numbers that fit an int are taken. 3000000000 exceeds 2147483647 and becomes
        // 0 instead of wrapping, and 1500.5 becomes 0 instead of being rounded. A negative number
        // passes through, so range checks are left to whoever uses the time.
        QTest::newRow("integer") << "1500" << 1500;
        QTest::newRow("fraction") << "1500.5" << 0;
        QTest::newRow("string") << "\"1500\"" << 0;
        QTest::newRow("beyond int") << "3000000000" << 0;
        QTest::newRow("null") << "null" << 0;
        QTest::newRow("negative kept") << "-200" << -200;
    }
    void timesRead()
    {
        QFETCH(QString, value);
        for (const QString &key : {QStringLiteral("fadeInMs"), QStringLiteral("fadeOutMs"), QStringLiteral("delayMs")}) {
            // Each key is tried alone in its own object, so the three times are shown to follow
            // the same rules independently.
            const LightCueState state = LightCueState::fromJson(parse(QStringLiteral("{\"%1\":%2}").arg(key, value)));
            const int read = key == QLatin1String("fadeInMs") ? state.fadeInMs
                : key == QLatin1String("fadeOutMs")           ? state.fadeOutMs
                                                              : state.delayMs;
            QTEST(read, "ms");
        }
    }

    void dates()
    {
        LightCueState state;
        // The 999 ms are cut off, not rounded: the saved time stays at second 30.
        state.updatedAt = QDateTime(QDate(2024, 5, 2), QTime(9, 0, 30, 999), Qt::UTC);
        const QJsonObject json = state.toJson();
        QCOMPARE(json.value(QStringLiteral("createdAt")).toString(), QString());
        QCOMPARE(json.value(QStringLiteral("updatedAt")).toString(), QStringLiteral("2024-05-02T09:00:30Z"));

        const LightCueState read = LightCueState::fromJson(parse(R"({"createdAt":"","updatedAt":"not a date"})"));
        QVERIFY(read.createdAt.isNull());
        QVERIFY(read.updatedAt.isNull());
        QVERIFY(LightCueState::fromJson(parse(R"({"createdAt":12})")).createdAt.isNull());

        // A local time skipped by a clock change names no moment: null, too.
        const QByteArray zone = qgetenv("TZ");
        // Paris clocks jumped from 02:00 to 03:00 that night, so 02:30 did not exist. The text
        // carries no offset and is therefore read as local time, which is why the zone must be set
        // first.
        qputenv("TZ", "Europe/Paris");
        const LightCueState gap = LightCueState::fromJson(parse(R"({"createdAt":"2024-03-31T02:30:00"})"));
        // The zone is restored before the check, because a failing QVERIFY leaves the function at
        // once and would leak the setting into later tests. An unset variable is unset again, not
        // set to empty.
        zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
        QVERIFY(gap.createdAt.isNull());
    }

    void entriesReadWhatever_data()
    {
        QTest::addColumn<QString>("entries");
        QTest::addColumn<int>("count");

        QTest::newRow("missing") << QString() << 0;
        QTest::newRow("not an array") << R"("entries":{"fixtureUuid":"A"})" << 0;
        QTest::newRow("non-object elements kept") << R"("entries":[3,{"fixtureUuid":"A"},null])" << 3;
    }
    void entriesReadWhatever()
    {
        QFETCH(QString, entries);
        // The row's text becomes the body of an object, so the "missing" row parses as {}.
        const LightCueState state = LightCueState::fromJson(parse(QLatin1Char('{') + entries + QLatin1Char('}')));
        QTEST(int(state.entries.size()), "count");
        if (state.entries.size() == 3) {
            // Elements that are not objects still take a place in the list, as blank entries, so
            // the positions of their neighbours hold. Such a blank differs from a
            // default-constructed entry in its source.
            ProgrammerEntry blank;
            blank.source = QStringLiteral("Programmer");
            QCOMPARE(state.entries.at(0), blank);
            QCOMPARE(state.entries.at(1).fixtureUuid, QStringLiteral("A"));
            QCOMPARE(state.entries.at(2), blank);
        }
    }
};

ORV_TEST_MAIN(TestLightCueState)
#include "tst_lightcuestate.moc"
