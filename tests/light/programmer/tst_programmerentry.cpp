/*
 * Checks the keys, matching, sorting, swapping and JSON form of ProgrammerEntry. The tests build
 * an entry or a short JSON text, pass it through the method under test and compare the resulting
 * fields, so none depends on what another left behind. Two rules recur: parameter names may be
 * aliases that resolve to a canonical name, and reading JSON fills absent values from related
 * ones. The tests that expect warnings, or their absence, collect them with a LogCapture made
 * before fromJson is called.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "light/model/ParameterType.h"
#include "light/programmer/ProgrammerEntry.h"

#include <QJsonDocument>

#include <limits>

using namespace Orvalis::Light;

namespace {

// Malformed text, or text whose top level is not an object, gives an empty object and no failure
// here. A slip in a JSON literal therefore shows up as default values in the entry that is read.
QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Every field away from its default.
ProgrammerEntry fullEntry()
{
    // A field added to ProgrammerEntry needs a value here that differs from its default. Otherwise
    // the swap and round-trip tests cannot notice that it was forgotten.
    ProgrammerEntry entry;
    entry.fixtureUuid = QStringLiteral("0b7f3c3e-5d1a-4c55-9a1e-2f64d0c1a9b2");
    entry.fixtureName = QStringLiteral("Spot 3");
    // The JSON form leaves this id out, so jsonRoundTrip expects 0 in its place.
    entry.fixtureId = 3;
    entry.groupUuid = QStringLiteral("group-1");
    entry.groupName = QStringLiteral("Face");
    entry.parameterName = QStringLiteral("Pan");
    entry.parameterType = QStringLiteral("Pan");
    // Also fills both DMX forms: 0.25 * 255 = 63.75 becomes 64, and 0.25 * 65535 = 16383.75
    // becomes 16384.
    entry.setLevel(0.25);
    entry.universe = 2;
    entry.dmxAddress = 101;
    entry.coarseChannel = 101;
    entry.fineChannel = 102;
    entry.is16Bit = true;
    entry.fadeInMs = 1500;
    entry.fadeOutMs = 2500;
    entry.delayInMs = 300;
    entry.delayOutMs = 400;
    // Has to equal delayInMs, since toJson writes delayInMs under both keys and another value
    // would not survive the round trip.
    entry.delayMs = 300;
    entry.hasCustomFadeIn = true;
    entry.hasCustomFadeOut = true;
    entry.hasCustomDelay = true;
    entry.timingMode = QStringLiteral("Split");
    entry.interpolable = false;
    entry.parameterCategory = QStringLiteral("Position");
    // The one source that comes back unchanged from JSON, because both directions put this text in
    // place of any other.
    entry.source = QStringLiteral("Programmer");
    entry.origin = QStringLiteral("Keyboard");
    // Whole seconds in UTC, as the saved form has no milliseconds.
    entry.updatedAt = QDateTime(QDate(2024, 3, 1), QTime(12, 30, 5), Qt::UTC);
    entry.active = false;
    entry.error = QStringLiteral("last failure");
    return entry;
}

} // namespace

class TestProgrammerEntry : public QObject
{
    Q_OBJECT
private slots:
    void defaultEntry()
    {
        const ProgrammerEntry entry;
        QCOMPARE(entry.universe, 1);
        QCOMPARE(entry.dmxAddress, 1);
        // -1 stands for no channel. In JSON, a fine channel of -1 likewise leaves the entry 8-bit.
        QCOMPARE(entry.coarseChannel, -1);
        QCOMPARE(entry.fineChannel, -1);
        QCOMPARE(entry.dmx8Value, 0);
        QCOMPARE(entry.dmx16Value, 0);
        QVERIFY(!entry.is16Bit);
        QVERIFY(entry.interpolable);
        QVERIFY(entry.active);
        QVERIFY(entry.updatedAt.isNull());
        // Empty only in an entry built in code; one read from JSON has "Programmer" here, even
        // when the object was empty.
        QVERIFY(entry.source.isEmpty());
    }

    void keys_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("entryKey");
        QTest::addColumn<QString>("ownKey");

        // entryKey resolves the alias to its canonical name, while key() only trims and
        // lower-cases the stored name. An entry stored under an alias thus has an own key that
        // differs from the one entryKey builds for the same parameter.
        QTest::newRow("blanks around id, accented alias") << " A1 " << "intensité" << "A1::dimmer" << "A1::intensité";
        QTest::newRow("alias in capitals") << "A1" << "INTENSITÉ" << "A1::dimmer" << "A1::intensité";
        QTest::newRow("canonical name") << "A1" << "Dimmer" << "A1::dimmer" << "A1::dimmer";
        QTest::newRow("unknown name keeps its words") << "A1" << " Haze Level" << "A1::haze level" << "A1::haze level";
        // Only the parameter part is lower-cased. Fixture ids "a1" and "A1" give different keys.
        QTest::newRow("id keeps its case") << "a1" << "Dimmer" << "a1::dimmer" << "a1::dimmer";
        QTest::newRow("fine is its own parameter") << "A1" << "pan fine" << "A1::pan fine" << "A1::pan fine";
        QTest::newRow("tab and newline trimmed") << "\tA1\n" << "\tRouge " << "A1::red" << "A1::rouge";
    }
    void keys()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, parameter);
        QTEST(ProgrammerEntry::entryKey(fixture, parameter), "entryKey");
        ProgrammerEntry entry;
        entry.fixtureUuid = fixture;
        entry.parameterName = parameter;
        QTEST(entry.key(), "ownKey");
        // Filed under a canonical name, both keys agree.
        entry.parameterName = canonicalParameterName(parameter);
        QCOMPARE(entry.key(), ProgrammerEntry::entryKey(fixture, parameter));
    }

    void tolerantMatch_data()
    {
        QTest::addColumn<QString>("storedParameter");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<bool>("matches");

        QTest::newRow("same name") << "Dimmer" << "A1" << "Dimmer" << true;
        QTest::newRow("alias") << "Dimmer" << "A1" << "INTENSITY" << true;
        QTest::newRow("blanks around") << "Dimmer" << " A1 " << " dimmer " << true;
        // The tolerance covers blanks around the id but not its letter case, in line with the
        // keys.
        QTest::newRow("id case differs") << "Dimmer" << "a1" << "Dimmer" << false;
        QTest::newRow("other parameter") << "Dimmer" << "A1" << "Pan" << false;
        QTest::newRow("coarse is not fine") << "Pan" << "A1" << "Pan Fine" << false;
        QTest::newRow("stored alias, raw name") << "rouge" << "A1" << " ROUGE" << true;
        // The stored entry has the key "A1::rouge", while entryKey gives "A1::red" for the name
        // asked for. Comparing those keys would miss this pair; matches() finds it.
        QTest::newRow("stored alias, other alias") << "rouge" << "A1" << "red" << true;
    }
    void tolerantMatch()
    {
        QFETCH(QString, storedParameter);
        QFETCH(QString, fixture);
        QFETCH(QString, parameter);
        ProgrammerEntry entry;
        entry.fixtureUuid = QStringLiteral("A1");
        entry.parameterName = storedParameter;
        QTEST(entry.matches(fixture, parameter), "matches");
    }

    void levelsAndDmxForms_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("dmx8");
        QTest::addColumn<int>("dmx16");

        QTest::newRow("above one") << 1.5 << 1.0 << 255 << 65535;
        QTest::newRow("full") << 1.0 << 1.0 << 255 << 65535;
        // Both forms round to the nearest step: 0.5 * 255 = 127.5 becomes 128, and 0.5 * 65535 =
        // 32767.5 becomes 32768.
        QTest::newRow("half") << 0.5 << 0.5 << 128 << 32768;
        // The two forms are rounded separately from the level: 0.002 * 255 = 0.51 becomes 1, and
        // 0.002 * 65535 = 131.07 becomes 131. Scaling the 8-bit value up would give 257 instead.
        QTest::newRow("small") << 0.002 << 0.002 << 1 << 131;
        QTest::newRow("negative") << -0.2 << 0.0 << 0 << 0;
        // NaN compares false with every number, so a clamp built from comparisons alone can let it
        // through. It has to end as 0, whereas infinity clamps to 1.
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0.0 << 0 << 0;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 1.0 << 255 << 65535;
    }
    void levelsAndDmxForms()
    {
        QFETCH(double, level);
        QFETCH(double, stored);
        ProgrammerEntry entry;
        entry.setLevel(level);
        QCOMPARE(entry.normalizedValue, stored);
        QTEST(entry.dmx8Value, "dmx8");
        QTEST(entry.dmx16Value, "dmx16");

        // The JSON form clamps a level set behind its back, and reads back
        // the same DMX forms when they are absent.
        ProgrammerEntry raw;
        // Written directly, without setLevel, so the level may be out of range and the DMX forms
        // stay at their defaults.
        raw.normalizedValue = level;
        QJsonObject json = raw.toJson();
        QCOMPARE(json.value(QStringLiteral("normalizedValue")).toDouble(), stored);
        // fromJson keeps DMX forms it finds in the object. Only with both keys gone does it work
        // them out from the clamped level.
        json.remove(QStringLiteral("dmx8Value"));
        json.remove(QStringLiteral("dmx16Value"));
        const ProgrammerEntry read = ProgrammerEntry::fromJson(json);
        QCOMPARE(read.normalizedValue, stored);
        QTEST(read.dmx8Value, "dmx8");
        QTEST(read.dmx16Value, "dmx16");
    }

    void entryOrder()
    {
        // Sets just the two names that sortText is made of.
        auto make = [](const char *fixture, const char *parameter) {
            ProgrammerEntry entry;
            entry.fixtureName = QString::fromUtf8(fixture);
            entry.parameterName = QString::fromUtf8(parameter);
            return entry;
        };
        QList<ProgrammerEntry> entries{make("Spot 2", "Dimmer"), make("Spot 1", "Tilt"), make("Spot 1", "Pan"),
                                       make("Par 1", "Red")};
        ProgrammerEntry::sortEntries(entries);
        QStringList order;
        for (const ProgrammerEntry &entry : entries)
            order.append(entry.sortText());
        // Fixture name comes first and the parameter decides within a fixture, so Pan precedes
        // Tilt on Spot 1. The extra parentheses stop the preprocessor from splitting the braced
        // list at its commas into more macro arguments.
        QCOMPARE(order, (QStringList{"Par 1::Red", "Spot 1::Pan", "Spot 1::Tilt", "Spot 2::Dimmer"}));
    }

    void swapExchangesEveryField()
    {
        // One side starts full and the other at its defaults, so a field that swap skips leaves
        // both comparisons wrong, provided fullEntry() sets it and the equality operator looks at
        // it.
        const ProgrammerEntry full = fullEntry();
        ProgrammerEntry a = full;
        ProgrammerEntry b;
        swap(a, b);
        QCOMPARE(a, ProgrammerEntry());
        QCOMPARE(b, full);
    }

    void jsonRoundTrip()
    {
        const ProgrammerEntry entry = fullEntry();
        const QJsonObject json = entry.toJson();

        // QJsonObject returns its keys sorted, so a new key belongs at its alphabetical place in
        // this list, not at the end.
        const QStringList expectedKeys{"active", "coarseChannel", "delayInMs", "delayMs", "delayOutMs", "dmx16Value",
            "dmx8Value", "dmxAddress", "error", "fadeInMs", "fadeOutMs", "fineChannel", "fixtureName", "fixtureUuid",
            "groupName", "groupUuid", "hasCustomDelay", "hasCustomFadeIn", "hasCustomFadeOut", "interpolable",
            "is16Bit", "normalizedValue", "origin", "parameterCategory", "parameterName", "parameterType", "source",
            "timingMode", "universe", "updatedAt"};
        QCOMPARE(json.keys(), expectedKeys);
        QCOMPARE(json.value(QStringLiteral("updatedAt")).toString(), QStringLiteral("2024-03-01T12:30:05Z"));
        QCOMPARE(json.value(QStringLiteral("dmx8Value")).toInt(), 64);
        QCOMPARE(json.value(QStringLiteral("dmx16Value")).toInt(), 16384);

        // Through the saved text, as a show file holds it.
        const QJsonObject reread = QJsonDocument::fromJson(QJsonDocument(json).toJson()).object();
        ProgrammerEntry expected = entry;
        expected.fixtureId = 0;
        QCOMPARE(ProgrammerEntry::fromJson(reread), expected);
    }

    void jsonNormalisesSourceIdAndDelay()
    {
        // Starts from values that the JSON form must not pass on: a foreign source, a fixture id,
        // and a delayMs of 90 that disagrees with the delayInMs of 750.
        ProgrammerEntry entry = fullEntry();
        entry.source = QStringLiteral("Keyboard");
        entry.fixtureId = 42;
        entry.delayInMs = 750;
        entry.delayMs = 90;
        entry.updatedAt = QDateTime();
        const QJsonObject json = entry.toJson();
        QCOMPARE(json.value(QStringLiteral("source")).toString(), QStringLiteral("Programmer"));
        QCOMPARE(json.value(QStringLiteral("delayMs")).toInt(), 750);
        QCOMPARE(json.value(QStringLiteral("updatedAt")).toString(), QString());

        // The object just written is already normalised. Putting foreign values back in tests the
        // reading side by itself.
        QJsonObject tampered = json;
        tampered.insert(QStringLiteral("source"), QStringLiteral("Cue"));
        tampered.insert(QStringLiteral("fixtureId"), 42);
        const ProgrammerEntry read = ProgrammerEntry::fromJson(tampered);
        QCOMPARE(read.source, QStringLiteral("Programmer"));
        // An id found in the JSON is ignored, so whoever loads entries cannot get fixtureId from
        // there.
        QCOMPARE(read.fixtureId, 0);
        QCOMPARE(read.delayInMs, 750);
        QCOMPARE(read.delayMs, 750);
        QVERIFY(read.updatedAt.isNull());
    }

    void jsonDropsMillisecondsAndKeepsTheRest()
    {
        ProgrammerEntry entry;
        entry.fixtureUuid = QStringLiteral("u-1");
        entry.parameterName = QStringLiteral("Dimmer");
        // The 250 ms are cut off on writing. An entry stamped like this does not compare equal to
        // itself after being saved and read back.
        entry.updatedAt = QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30, 250), Qt::UTC);
        const QJsonObject json = entry.toJson();
        QCOMPARE(json.value(QStringLiteral("updatedAt")).toString(), QStringLiteral("2024-05-01T10:20:30Z"));
        const ProgrammerEntry read = ProgrammerEntry::fromJson(json);
        QCOMPARE(read.updatedAt, QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30), Qt::UTC));
        // QDateTime equality compares moments, not time specs, so the comparison above would also
        // accept the same moment expressed in local time.
        QCOMPARE(read.updatedAt.timeSpec(), Qt::UTC);

        // Delay-in wins over the delay copy, and is written as both.
        const ProgrammerEntry delayed = ProgrammerEntry::fromJson(parse(R"({"delayInMs":100,"delayMs":250})"));
        QCOMPARE(delayed.delayInMs, 100);
        QCOMPARE(delayed.toJson().value(QStringLiteral("delayInMs")).toInt(), 100);
        QCOMPARE(delayed.toJson().value(QStringLiteral("delayMs")).toInt(), 100);

        // What set the value travels; what holds it is always the programmer.
        const ProgrammerEntry typed = ProgrammerEntry::fromJson(parse(R"({"source":"Keyboard","origin":"Keyboard"})"));
        QCOMPARE(typed.source, QStringLiteral("Programmer"));
        QCOMPARE(typed.origin, QStringLiteral("Keyboard"));
        QCOMPARE(typed.toJson().value(QStringLiteral("source")).toString(), QStringLiteral("Programmer"));
        QCOMPARE(typed.toJson().value(QStringLiteral("origin")).toString(), QStringLiteral("Keyboard"));

        // Stored out of range: kept as stored, both ways.
        const ProgrammerEntry odd =
            ProgrammerEntry::fromJson(parse(R"({"dmxAddress":-5,"dmx8Value":300,"fadeInMs":-20})"));
        // Unlike the level and the universe, these numbers are not clamped. Code that uses a
        // loaded entry can meet a negative address or fade, or an 8-bit value of 300.
        QCOMPARE(odd.dmxAddress, -5);
        QCOMPARE(odd.dmx8Value, 300);
        QCOMPARE(odd.fadeInMs, -20);
        QCOMPARE(odd.toJson().value(QStringLiteral("dmx8Value")).toInt(), 300);
    }

    void ownKeyIgnoresTheGroup()
    {
        ProgrammerEntry plain;
        plain.fixtureUuid = QStringLiteral("ABC");
        plain.parameterName = QStringLiteral("Dimmer");
        ProgrammerEntry padded;
        padded.fixtureUuid = QStringLiteral(" ABC ");
        padded.parameterName = QStringLiteral("dimmer ");
        padded.groupUuid = QStringLiteral("g-1");
        // The id keeps its capitals and the parameter loses its own.
        QCOMPARE(plain.key(), QStringLiteral("ABC::dimmer"));
        QCOMPARE(padded.key(), plain.key());

        ProgrammerEntry groupOnly;
        groupOnly.groupUuid = QStringLiteral("g-1");
        groupOnly.parameterName = QStringLiteral("Dimmer");
        // With no fixture the id part is empty and the group does not replace it. Entries for two
        // different groups with the same parameter therefore share the key "::dimmer".
        QCOMPARE(groupOnly.key(), QStringLiteral("::dimmer"));
        QCOMPARE(ProgrammerEntry().key(), QStringLiteral("::"));
    }

    void fromJsonEmptyObject()
    {
        ProgrammerEntry expected;
        // The only field in which an entry read from an empty object differs from a default one.
        expected.source = QStringLiteral("Programmer");
        LogCapture log;
        QCOMPARE(ProgrammerEntry::fromJson(QJsonObject()), expected);
        // A missing universe takes the default quietly; only a number out of range is reported.
        QVERIFY(log.warnings().isEmpty());
    }

    void fromJsonFillsAbsentKeys_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<double>("level");
        QTest::addColumn<int>("dmx8");
        QTest::addColumn<int>("dmx16");
        QTest::addColumn<bool>("is16Bit");
        QTest::addColumn<int>("delayIn");
        QTest::addColumn<bool>("customFadeIn");
        QTest::addColumn<bool>("customFadeOut");
        QTest::addColumn<bool>("customDelay");

        QTest::newRow("level gives dmx forms") << R"({"normalizedValue":0.5})" << 0.5 << 128 << 32768 << false << 0
                                               << false << false << false;
        QTest::newRow("level clamped") << R"({"normalizedValue":1.5})" << 1.0 << 255 << 65535 << false << 0 << false
                                       << false << false;
        QTest::newRow("negative level") << R"({"normalizedValue":-3})" << 0.0 << 0 << 0 << false << 0 << false << false
                                        << false;
        // Each DMX form is filled on its own: the stored 10 stays although 0.5 would give 128, and
        // the absent 16-bit form is still derived as 32768.
        QTest::newRow("stored dmx form kept") << R"({"normalizedValue":0.5,"dmx8Value":10})" << 0.5 << 10 << 32768
                                              << false << 0 << false << false << false;
        QTest::newRow("fine channel means 16-bit") << R"({"fineChannel":12})" << 0.0 << 0 << 0 << true << 0 << false
                                                   << false << false;
        // The 16-bit flag is derived from the fine channel only when the object does not give it.
        QTest::newRow("explicit 8-bit wins") << R"({"fineChannel":12,"is16Bit":false})" << 0.0 << 0 << 0 << false << 0
                                             << false << false << false;
        // Older or partial objects may carry delayMs alone; it then fills both delay fields and
        // marks the delay as custom.
        QTest::newRow("delayMs stands in") << R"({"delayMs":300})" << 0.0 << 0 << 0 << false << 300 << false << false
                                           << true;
        QTest::newRow("delayInMs wins") << R"({"delayInMs":200,"delayMs":300})" << 0.0 << 0 << 0 << false << 200
                                        << false << false << true;
        QTest::newRow("fade in given") << R"({"fadeInMs":100})" << 0.0 << 0 << 0 << false << 0 << true << false
                                       << false;
        QTest::newRow("fade out given") << R"({"fadeOutMs":100})" << 0.0 << 0 << 0 << false << 0 << false << true
                                        << false;
        QTest::newRow("explicit flag wins") << R"({"fadeInMs":100,"hasCustomFadeIn":false})" << 0.0 << 0 << 0 << false
                                            << 0 << false << false << false;
        // A flag that is present but not a boolean reads as true, whatever it holds. Even "no" and
        // 0 switch it on.
        QTest::newRow("flag of wrong type is set") << R"({"hasCustomFadeOut":"no","hasCustomDelay":0})" << 0.0 << 0
                                                   << 0 << false << 0 << false << true << true;
        QTest::newRow("no fine channel is 8-bit") << R"({"fineChannel":-1})" << 0.0 << 0 << 0 << false << 0 << false
                                                  << false << false;
        // The presence of the key makes the fade custom, not its length, so a fade of 0 ms can be
        // told from no fade given.
        QTest::newRow("fade in of zero counts") << R"({"fadeInMs":0})" << 0.0 << 0 << 0 << false << 0 << true << false
                                                << false;
        QTest::newRow("flag given as a number") << R"({"hasCustomFadeIn":0})" << 0.0 << 0 << 0 << false << 0 << true
                                                << false << false;
        // Text is not converted to a number, so the quoted 0.5 counts as no level.
        QTest::newRow("level of wrong type") << R"({"normalizedValue":"0.5"})" << 0.0 << 0 << 0 << false << 0 << false
                                             << false << false;
    }
    void fromJsonFillsAbsentKeys()
    {
        QFETCH(QString, json);
        QFETCH(int, delayIn);
        const ProgrammerEntry entry = ProgrammerEntry::fromJson(parse(json.toUtf8().constData()));
        QTEST(entry.normalizedValue, "level");
        QTEST(entry.dmx8Value, "dmx8");
        QTEST(entry.dmx16Value, "dmx16");
        QTEST(entry.is16Bit, "is16Bit");
        // One column serves both fields, since after reading delayMs repeats delayInMs whichever
        // key supplied the value.
        QCOMPARE(entry.delayInMs, delayIn);
        QCOMPARE(entry.delayMs, delayIn);
        QTEST(entry.hasCustomFadeIn, "customFadeIn");
        QTEST(entry.hasCustomFadeOut, "customFadeOut");
        QTEST(entry.hasCustomDelay, "customDelay");
    }

    void fromJsonOtherFields()
    {
        // The two literals join into one object, so the comma that ends the first is needed. Three
        // values are unusable on purpose: a number as a name, text as an address and a word as a
        // date.
        const ProgrammerEntry entry = ProgrammerEntry::fromJson(parse(
            R"({"fixtureName":42,"parameterName":"Tilt","interpolable":false,"active":false,"dmxAddress":"7",)"
            R"("updatedAt":"yesterday","timingMode":"Split","origin":"OSC"})"));
        QCOMPARE(entry.fixtureName, QString());
        QCOMPARE(entry.parameterName, QStringLiteral("Tilt"));
        QVERIFY(!entry.interpolable);
        QVERIFY(!entry.active);
        // The text "7" is not converted; the address falls back to its default of 1.
        QCOMPARE(entry.dmxAddress, 1);
        QVERIFY(!entry.updatedAt.isValid());
        QCOMPARE(entry.timingMode, QStringLiteral("Split"));
        QCOMPARE(entry.origin, QStringLiteral("OSC"));
        QCOMPARE(entry.coarseChannel, -1);

        const ProgrammerEntry dated = ProgrammerEntry::fromJson(parse(R"({"updatedAt":"2024-03-01T12:30:05Z"})"));
        QCOMPARE(dated.updatedAt, QDateTime(QDate(2024, 3, 1), QTime(12, 30, 5), Qt::UTC));
    }

    void universeClamping_data()
    {
        QTest::addColumn<QString>("universe");
        QTest::addColumn<int>("read");
        QTest::addColumn<QString>("warning");

        // The common part of the warnings is compared character by character, including the spaces
        // and the full signature of fromJson. Changing that signature or its namespace, or using a
        // compiler that spells signatures differently, changes the expected text.
        const QString tail = QStringLiteral(
            " fixture= \"Spot 1\" fixtureUuid= \"u-1\" parameter= \"Dimmer\" address= 17 caller= static "
            "Orvalis::Light::ProgrammerEntry Orvalis::Light::ProgrammerEntry::fromJson(const QJsonObject&) "
            "- clamping to ");
        QTest::newRow("zero") << "0" << 1 << "[ProgrammerEntry] invalid universe 0" + tail + "1";
        QTest::newRow("negative") << "-5" << 1 << "[ProgrammerEntry] invalid universe -5" + tail + "1";
        QTest::newRow("one above") << "32769" << 32768 << "[ProgrammerEntry] invalid universe 32769" + tail + "32768";
        // 5000000000 does not fit an int. Cut to 32 bits it would be 705032704, which still clamps
        // to 32768 but would put the wrong number in the warning.
        QTest::newRow("beyond int") << "5000000000" << 32768
                                    << "[ProgrammerEntry] invalid universe 5000000000" + tail + "32768";
        QTest::newRow("far above") << "40000" << 32768 << "[ProgrammerEntry] invalid universe 40000" + tail + "32768";
        // A fraction is treated like a value of the wrong type: universe 1 and no warning, not
        // rounding to 2 or 3.
        QTest::newRow("fraction") << "2.5" << 1 << QString();
        QTest::newRow("first") << "1" << 1 << QString();
        QTest::newRow("last") << "32768" << 32768 << QString();
        // A null QString marks a key to be left out of the object.
        QTest::newRow("absent") << QString() << 1 << QString();
        QTest::newRow("wrong type") << "\"7\"" << 1 << QString();
    }
    void universeClamping()
    {
        QFETCH(QString, universe);
        QFETCH(QString, warning);
        // Built as text so that the universe column can be inserted as raw JSON, either a bare
        // number or, in the last row, a quoted string.
        QString text = QStringLiteral(R"({"fixtureName":"Spot 1","fixtureUuid":"u-1","parameterName":"Dimmer",)"
                                      R"("dmxAddress":17)");
        if (!universe.isNull())
            text += QStringLiteral(",\"universe\":") + universe;
        text += QLatin1Char('}');

        LogCapture log;
        const ProgrammerEntry entry = ProgrammerEntry::fromJson(parse(text.toUtf8().constData()));
        QTEST(entry.universe, "read");
        // The whole list is compared, so a clamped universe must give exactly one warning and the
        // other rows none.
        QCOMPARE(log.warnings(), warning.isEmpty() ? QStringList() : QStringList{warning});
    }
};

ORV_TEST_MAIN(TestProgrammerEntry)
#include "tst_programmerentry.moc"
