/*
 * Checks the conduite declaration from duration texts through the JSON form of an entry to the
 * table model and its CSV and JSON exports. Many tests come in pairs, where a _data slot fills a
 * table and the slot of the same name runs once for each row. Tests that use a model build their
 * own, so no order between them is needed, and kNow replaces the model's clock where a filled-in
 * time is compared. Exports go to temporary folders and are read back as bytes, by Qt, or by
 * python3 and jq as independent readers.
 */
#include "OrvTest.h"

#include "windows/runningorder/ConduiteDeclarationEntry.h"
#include "windows/runningorder/ConduiteDeclarationModel.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <limits>

namespace {

// The 345 ms matter: a default time that lost its milliseconds would no longer equal this value.
const QDateTime kNow(QDate(2026, 12, 17), QTime(10, 11, 12, 345));

// A file that cannot be opened reads as empty, so a comparison with expected content fails without
// a separate check.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A program's standard output, or a failure naming what went wrong.
bool runProgram(const QString &program, const QStringList &arguments, QByteArray *output, QString *why)
{
    QProcess process;
    process.start(program, arguments);
    // Covers a program that does not start, runs past 60 seconds, crashes or returns a non-zero
    // code. In these cases output stays untouched and why receives the error text read so far.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *why = program + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAllStandardError());
        return false;
    }
    *output = process.readAllStandardOutput();
    return true;
}

// Every field is set, so a field lost on the way through JSON shows up in a comparison. The
// timecodes agree with the used duration: 66.250 s less 1.000 s is 65250 ms.
ConduiteDeclarationEntry sampleEntry()
{
    ConduiteDeclarationEntry entry;
    entry.triggeredAt = QDateTime(QDate(2025, 3, 14), QTime(20, 31, 7, 125));
    entry.cueName = QStringLiteral("Ouverture");
    entry.type = QStringLiteral("audio");
    entry.title = QStringLiteral("Boléro");
    entry.author = QStringLiteral("A");
    entry.composer = QStringLiteral("C");
    entry.performer = QStringLiteral("P");
    entry.publisher = QStringLiteral("E");
    entry.totalDurationMs = 900125;
    entry.usedDurationMs = 65250;
    entry.timecodeStart = QStringLiteral("00:00:01.000");
    entry.timecodeEnd = QStringLiteral("00:01:06.250");
    entry.source = QStringLiteral("fichier local");
    entry.identifier = QStringLiteral("ISRC-1");
    entry.comment = QStringLiteral("row=3 column=0");
    return entry;
}

} // namespace

class TestConduiteDeclaration : public QObject
{
    Q_OBJECT

private slots:
    // Rows run from accepted forms (seconds, minutes:seconds, hours:minutes:seconds) to refused
    // ones, which give 0 with ok false.
    void parseDuration_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<bool>("ok");
        // Empty and blank texts are a valid zero and not an error, which is what lets a user clear
        // a duration cell.
        QTest::newRow("empty") << QString() << qint64(0) << true;
        QTest::newRow("blank") << QStringLiteral("   ") << qint64(0) << true;
        QTest::newRow("seconds") << QStringLiteral("90") << qint64(90000) << true;
        QTest::newRow("fraction") << QStringLiteral("0.25") << qint64(250) << true;
        QTest::newRow("minutes") << QStringLiteral("1:30") << qint64(90000) << true;
        QTest::newRow("hours") << QStringLiteral("01:00:00") << qint64(3600000) << true;
        // Digits after the point count by place: .5 is 500 ms here, while .05 in the next row is
        // 50 ms.
        QTest::newRow("tenth") << QStringLiteral("1:05.5") << qint64(65500) << true;
        QTest::newRow("hundredths") << QStringLiteral("1:05.05") << qint64(65050) << true;
        // Digits past the thousandths do not reach the result: 5.12345 s adds 5123 ms to the 60000
        // of the minute.
        QTest::newRow("long fraction") << QStringLiteral("1:05.12345") << qint64(65123) << true;
        QTest::newRow("empty fraction") << QStringLiteral("1:05.") << qint64(65000) << true;
        // -3.0625 s is exactly -3062.5 ms, and halves go away from zero, to -3063 here and to 3063
        // in the positive row.
        QTest::newRow("negative half") << QStringLiteral("-3.0625") << qint64(-3063) << true;
        QTest::newRow("positive half") << QStringLiteral("3.0625") << qint64(3063) << true;
        QTest::newRow("trimmed") << QStringLiteral(" 2:00 ") << qint64(120000) << true;
        // Hours have no cap at 24 or 99: 100 times 3600000 ms is 360000000.
        QTest::newRow("hundred hours") << QStringLiteral("100:00:00") << qint64(360000000) << true;
        QTest::newRow("four parts") << QStringLiteral("1:2:3:4") << qint64(0) << false;
        QTest::newRow("letter minutes") << QStringLiteral("1:x") << qint64(0) << false;
        QTest::newRow("word") << QStringLiteral("abc") << qint64(0) << false;
        // A part before a colon may not be left out, although a wholly empty text is accepted.
        QTest::newRow("empty minutes") << QStringLiteral(":30") << qint64(0) << false;
        QTest::newRow("bad fraction") << QStringLiteral("1:05.x") << qint64(0) << false;
        QTest::newRow("comma") << QStringLiteral("1,5") << qint64(0) << false;
        // QString's number conversion accepts "inf", so a successful conversion alone does not
        // make a text a duration.
        QTest::newRow("infinite") << QStringLiteral("inf") << qint64(0) << false;
        // This many hours is about 3.6e22 ms, more than a qint64 holds; it must be refused and not
        // wrap round to some other value.
        QTest::newRow("overflow") << QStringLiteral("9999999999999999:00:00") << qint64(0) << false;
    }

    void parseDuration()
    {
        QFETCH(QString, text);
        QFETCH(qint64, ms);
        QFETCH(bool, ok);
        // Starts as the opposite of the expected flag, so a parser that never writes it fails on
        // each row.
        bool accepted = !ok;
        QCOMPARE(parseDurationText(text, &accepted), ms);
        QCOMPARE(accepted, ok);
        // The flag is optional, and leaving it out must not change the value.
        QCOMPARE(parseDurationText(text), ms);
    }

    // Show times and durations as far as 596:31:23.647 either sign; beyond,
    // a text is refused and says so.
    void durationLimit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<bool>("beyond");
        // 596 h, 31 min and 23 s make 2147483 s; with 647 ms that is 2147483647, the largest
        // signed 32-bit number.
        QTest::newRow("the limit") << QStringLiteral("596:31:23.647") << qint64(2147483647) << false;
        // The negative limit mirrors the positive one, so -2147483648 is already refused, though a
        // 32-bit integer could hold it.
        QTest::newRow("the limit in seconds") << QStringLiteral("-2147483.647") << qint64(-2147483647) << false;
        QTest::newRow("past the limit") << QStringLiteral("596:31:23.648") << qint64(0) << true;
        QTest::newRow("past in seconds") << QStringLiteral("-2147483.648") << qint64(0) << true;
        // 35791 min are 2147460 s, and 23.648 s more gives 2147483648 ms, one past the limit. The
        // limit applies to the total, however the text is divided.
        QTest::newRow("minutes past") << QStringLiteral("35791:23.648") << qint64(0) << true;
        // 3000000000000 h come to 1.08e19 ms, which overflows a qint64. The overflow must still be
        // reported as beyond the limit and not as an unreadable text.
        QTest::newRow("hours overflow") << QStringLiteral("3000000000000:00:00") << qint64(0) << true;
        QTest::newRow("seconds past any clock") << QStringLiteral("1e300") << qint64(0) << true;
        // Fails without being beyond the limit, so a caller can tell the two kinds of refusal
        // apart.
        QTest::newRow("unreadable") << QStringLiteral("1:x") << qint64(0) << false;
    }
    void durationLimit()
    {
        QFETCH(QString, text);
        QFETCH(qint64, ms);
        QFETCH(bool, beyond);
        bool ok = false;
        // Set to the wrong answer first, so the parser has to write this flag on success as well
        // as on refusal.
        bool past = !beyond;
        QCOMPARE(parseDurationText(text, &ok, &past), ms);
        QCOMPARE(past, beyond);
        // The unreadable row has beyond false and must still fail, so it is excluded by its text.
        QCOMPARE(ok, !beyond && text != QStringLiteral("1:x"));
    }

    void formatDuration_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("00:00:00.000");
        QTest::newRow("minute") << qint64(65250) << QStringLiteral("00:01:05.250");
        // 90000000 ms is 25 hours; hours run on and do not turn into days.
        QTest::newRow("day") << qint64(90000000) << QStringLiteral("25:00:00.000");
        QTest::newRow("hundred hours") << qint64(360000000) << QStringLiteral("100:00:00.000");
        QTest::newRow("minus one") << qint64(-1) << QStringLiteral("-00:00:00.001");
        // The sign stands once in front and the parts are those of the magnitude: 3723004 ms is 1
        // h, 2 min, 3 s and 4 ms.
        QTest::newRow("minus hour") << qint64(-3723004) << QStringLiteral("-01:02:03.004");
        // The lowest qint64 has no positive counterpart, so a plain negation would overflow before
        // the parts are worked out.
        QTest::newRow("lowest") << std::numeric_limits<qint64>::min()
                                << QStringLiteral("-2562047788015:12:55.808");
    }

    void formatDuration()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(formatDurationMs(ms), text);
        // Reads the text back for the non-negative rows. The largest here is 360000000, well
        // inside the limit that durationLimit sets for parsing.
        if (ms >= 0 && ms < 1000000000000) {
            bool ok = false;
            QCOMPARE(parseDurationText(text, &ok), ms);
            QVERIFY(ok);
        }
    }

    void secondsAsMs_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<qint64>("ms");
        QTest::newRow("zero") << 0.0 << qint64(0);
        // 0.0625 s is exactly 62.5 ms, and the half goes up to 63.
        QTest::newRow("half up") << 0.0625 << qint64(63);
        QTest::newRow("whole") << 2.5 << qint64(2500);
        QTest::newRow("negative") << -0.001 << qint64(-1);
        // Any negative input gives -1: the result marks a negative value and does not convert it,
        // as -12 s shows, where a conversion would give -12000.
        QTest::newRow("negative large") << -12.0 << qint64(-1);
        // NaN compares false with everything, so a test for values below zero does not catch it;
        // it must end as -1 too.
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << qint64(-1);
    }

    void secondsAsMs()
    {
        QFETCH(double, seconds);
        QFETCH(qint64, ms);
        QCOMPARE(secondsToMs(seconds), ms);
    }

    void entryJsonForm()
    {
        const ConduiteDeclarationEntry entry = sampleEntry();
        const QJsonObject object = entry.toJson();
        QStringList keys = object.keys();
        QStringList expected = {"triggeredAt", "cueName", "type", "title", "author", "composer", "performer",
                                "publisher", "totalDurationMs", "usedDurationMs", "timecodeStart", "timecodeEnd",
                                "source", "identifier", "comment"};
        // Sorting both lists compares the set of keys and not their order. A field added to
        // toJson() has to be added here, and to the count of 15 in jsonReadByJq.
        keys.sort();
        expected.sort();
        QCOMPARE(keys, expected);
        QCOMPARE(object.value("triggeredAt").toString(), QStringLiteral("2025-03-14T20:31:07.125"));
        // Durations must be written as JSON numbers, because fromJson reads a duration given as a
        // string as 0.
        QVERIFY(object.value("usedDurationMs").isDouble());
        QCOMPARE(object.value("usedDurationMs").toInteger(), 65250);

        // Through a text document, as in a show file.
        const QJsonObject reread = QJsonDocument::fromJson(QJsonDocument(object).toJson()).object();
        const ConduiteDeclarationEntry back = ConduiteDeclarationEntry::fromJson(reread);
        QCOMPARE(back.triggeredAt, entry.triggeredAt);
        QCOMPARE(back.triggeredAt.time().msec(), 125);
        QVERIFY(back == entry);

        // Unset time: written empty, read back unset.
        ConduiteDeclarationEntry unset;
        QCOMPARE(unset.toJson().value("triggeredAt"), QJsonValue(QString()));
        QVERIFY(!ConduiteDeclarationEntry::fromJson(unset.toJson()).triggeredAt.isValid());
        // Absent keys leave the defaults, so an empty object and a new entry are equal.
        QVERIFY(ConduiteDeclarationEntry::fromJson(QJsonObject()) == ConduiteDeclarationEntry());

        // Travels in a variant under its own name.
        QCOMPARE(QByteArray(QMetaType::fromType<ConduiteDeclarationEntry>().name()),
                 QByteArray("ConduiteDeclarationEntry"));
        // The round trip through a QVariant has to keep all that operator== compares.
        QVERIFY(QVariant::fromValue(entry).value<ConduiteDeclarationEntry>() == entry);
    }

    void entryReadsLooseJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("used");
        QTest::addColumn<QString>("title");
        // Milliseconds are optional in the date and read as zero when missing.
        QTest::newRow("no milliseconds")
            << QByteArray("{\"triggeredAt\":\"2025-03-14T20:31:07\",\"totalDurationMs\":10,\"usedDurationMs\":5}")
            << QDateTime(QDate(2025, 3, 14), QTime(20, 31, 7)) << qint64(10) << qint64(5) << QString();
        // A string is not converted, even when it holds digits or a valid duration: "1500" and
        // "2:30" both read as 0. The other fields of the entry are still taken.
        QTest::newRow("durations as strings")
            << QByteArray("{\"totalDurationMs\":\"1500\",\"usedDurationMs\":\"2:30\",\"title\":\"T\"}") << QDateTime()
            << qint64(0) << qint64(0) << QStringLiteral("T");
        // Fractions are cut towards zero and not rounded: 1500.9 gives 1500 and -2.7 gives -2.
        QTest::newRow("fractions truncated")
            << QByteArray("{\"totalDurationMs\":1500.9,\"usedDurationMs\":-2.7}") << QDateTime() << qint64(1500)
            << qint64(-2) << QString();
        // One bad field does not reject the entry. The date stays unset, a title given as the
        // number 42 becomes empty, and 1e300 reads as 0.
        QTest::newRow("unreadable date and number title")
            << QByteArray("{\"triggeredAt\":\"yesterday\",\"title\":42,\"usedDurationMs\":1e300}") << QDateTime()
            << qint64(0) << qint64(0) << QString();
    }

    void entryReadsLooseJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(QDateTime, at);
        QFETCH(qint64, total);
        QFETCH(qint64, used);
        QFETCH(QString, title);
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(json, &error).object();
        // Makes sure the row itself is valid JSON, since a typing error would otherwise read as an
        // empty object.
        QCOMPARE(error.error, QJsonParseError::NoError);
        const ConduiteDeclarationEntry entry = ConduiteDeclarationEntry::fromJson(object);
        QCOMPARE(entry.triggeredAt, at);
        QCOMPARE(entry.totalDurationMs, total);
        QCOMPARE(entry.usedDurationMs, used);
        QCOMPARE(entry.title, title);
    }

    // What the reader of a show changes is named, one line per change;
    // show times stay as written.
    void entryNamesWhatItDrops_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("problems");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("used");
        const QString limit = QStringLiteral("596:31:23.647");
        // An entry written by toJson() must come back without a single problem, or every reload of
        // a show would report some.
        QTest::newRow("as saved") << QJsonDocument(sampleEntry().toJson()).toJson() << QStringList() << qint64(900125)
                                  << qint64(65250);
        // The fraction goes before the limit is applied: -2147483647.9 becomes -2147483647, which
        // is still allowed.
        QTest::newRow("at the limits")
            << QByteArray("{\"totalDurationMs\":2147483647,\"usedDurationMs\":-2147483647.9,"
                          "\"timecodeStart\":\"596:31:23.647\",\"timecodeEnd\":\"-2147483.647\"}")
            << QStringList() << qint64(2147483647) << qint64(-2147483647);
        // Show times are free text, so one that cannot be read as a time is no problem; only a
        // readable time beyond the limit is named.
        QTest::newRow("free text show times")
            << QByteArray("{\"timecodeStart\":\"avant l'entracte\",\"timecodeEnd\":\"1:x\"}") << QStringList()
            << qint64(0) << qint64(0);
        // Durations beyond the limit are replaced by 0 in the entry, while the show times keep
        // their text and the message tells what the replay will make of them. Large numbers are
        // named with up to 17 significant digits, hence the form of -1e300.
        QTest::newRow("beyond the limits")
            << QByteArray("{\"totalDurationMs\":2147483648,\"usedDurationMs\":-1e300,"
                          "\"timecodeStart\":\"596:31:23.648\",\"timecodeEnd\":\"9999999999999999:00:00\"}")
            << QStringList{"totalDurationMs 2147483648 lies beyond " + limit + ": read as 0",
                           "usedDurationMs -1.0000000000000001e+300 lies beyond " + limit + ": read as 0",
                           "timecodeStart \"596:31:23.648\" lies beyond " + limit + ": the replay reads it as 0",
                           "timecodeEnd \"9999999999999999:00:00\" lies beyond " + limit
                               + ": the replay reads it as 0"}
            << qint64(0) << qint64(0);
        // A null counts as a wrong type and is named, whereas the rows that leave a duration out
        // get no message for it. The number 5 is quoted like a text in the date message.
        QTest::newRow("wrong types")
            << QByteArray("{\"triggeredAt\":5,\"totalDurationMs\":\"1500\",\"usedDurationMs\":null}")
            << QStringList{"date \"5\" is unreadable: left unset", "totalDurationMs is not a number: read as 0",
                           "usedDurationMs is not a number: read as 0"}
            << qint64(0) << qint64(0);
        QTest::newRow("unreadable date")
            << QByteArray("{\"triggeredAt\":\"yesterday\"}")
            << QStringList{"date \"yesterday\" is unreadable: left unset"} << qint64(0) << qint64(0);
    }
    void entryNamesWhatItDrops()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, problems);
        QFETCH(qint64, total);
        QFETCH(qint64, used);
        const QJsonObject object = QJsonDocument::fromJson(json).object();
        // Guards against a mistyped row, which would parse to an empty object.
        QVERIFY(!object.isEmpty());
        QStringList named;
        const ConduiteDeclarationEntry entry = ConduiteDeclarationEntry::fromJson(object, &named);
        // The order counts as well: the date first, then the two durations, then the two show
        // times.
        QCOMPARE(named, problems);
        QCOMPARE(entry.totalDurationMs, total);
        QCOMPARE(entry.usedDurationMs, used);
        // The text must survive even when a problem was named for it.
        QCOMPARE(entry.timecodeStart, object.value("timecodeStart").toString());
        // Read the same way without a list to name them in.
        QVERIFY(ConduiteDeclarationEntry::fromJson(object) == entry);
    }

    // Each row edits one cell of an entry that starts with a used duration of 5000 ms, so 5000 in
    // the usedMs column means the edit left that field alone.
    void cellEdits_data()
    {
        QTest::addColumn<QString>("columnTitle");
        QTest::addColumn<QDateTime>("before");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QDateTime>("after");
        QTest::addColumn<qint64>("usedMs");
        QTest::addColumn<QString>("shown");

        const QDateTime set(QDate(2024, 1, 2), QTime(8, 9, 10, 123));
        const QDateTime unset;
        // A time typed into an entry without a date takes its date from the model's clock; seconds
        // left out become 0.
        QTest::newRow("time on unset date") << "Heure" << unset << "21:05" << true
                                            << QDateTime(kNow.date(), QTime(21, 5)) << qint64(5000) << "21:05:00";
        QTest::newRow("time 25:00") << "Heure" << unset << "25:00" << false << unset << qint64(5000) << "";
        // The 125 ms are stored but the cell shows whole seconds, so the stored value and the
        // shown text are checked separately.
        QTest::newRow("time with ms keeps date")
            << "Heure" << set << "20:31:07.125" << true << QDateTime(set.date(), QTime(20, 31, 7, 125))
            << qint64(5000) << "20:31:07";
        // A typed time replaces the whole time of day, so the 123 ms of the old value do not
        // remain.
        QTest::newRow("time seconds") << "Heure" << set << " 07:08:09 " << true
                                      << QDateTime(set.date(), QTime(7, 8, 9)) << qint64(5000) << "07:08:09";
        QTest::newRow("time word") << "Heure" << set << "midi" << false << set << qint64(5000) << "08:09:10";
        // Both day/month/year and ISO dates are accepted and the cell shows ISO. The old time of
        // day is kept, down to its 123 ms.
        QTest::newRow("french date keeps time") << "Date" << set << "14/03/2025" << true
                                                << QDateTime(QDate(2025, 3, 14), set.time()) << qint64(5000)
                                                << "2025-03-14";
        QTest::newRow("iso date keeps time") << "Date" << set << "2025-03-14" << true
                                             << QDateTime(QDate(2025, 3, 14), set.time()) << qint64(5000)
                                             << "2025-03-14";
        // The reverse of a time on an unset date: here the clock gives the time of day,
        // milliseconds included.
        QTest::newRow("date on unset time") << "Date" << unset << "2025-03-14" << true
                                            << QDateTime(QDate(2025, 3, 14), kNow.time()) << qint64(5000)
                                            << "2025-03-14";
        // A day that does not exist is refused and not carried over into March.
        QTest::newRow("31 February") << "Date" << set << "31/02/2025" << false << set << qint64(5000)
                                     << "2024-01-02";
        QTest::newRow("used 2:30") << "DureeUtilisee" << set << "2:30" << true << set << qint64(150000)
                                   << "00:02:30.000";
        QTest::newRow("used empty") << "DureeUtilisee" << set << "" << true << set << qint64(0) << "00:00:00.000";
        // A negative used duration is a valid value in the table, as long as its size is within
        // the limit.
        QTest::newRow("used negative") << "DureeUtilisee" << set << "-0.001" << true << set << qint64(-1)
                                       << "-00:00:00.001";
        QTest::newRow("used word") << "DureeUtilisee" << set << "abc" << false << set << qint64(5000)
                                   << "00:00:05.000";
        // 600 h are 2160000000 ms, above 2147483647, so the cell keeps its old value.
        QTest::newRow("used beyond the limit") << "DureeUtilisee" << set << "600:00:00" << false << set << qint64(5000)
                                               << "00:00:05.000";
        QTest::newRow("title trimmed") << "Titre" << set << "  Boléro  " << true << set << qint64(5000)
                                       << "Boléro";
    }

    void cellEdits()
    {
        QFETCH(QString, columnTitle);
        QFETCH(QDateTime, before);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(QDateTime, after);
        QFETCH(qint64, usedMs);
        QFETCH(QString, shown);

        int column = 0;
        // Finds the column by its title, so the rows do not depend on column positions; a title
        // that matches none fails below.
        while (column < 16 && ConduiteDeclarationModel::columnTitle(column) != columnTitle)
            ++column;
        QVERIFY(column < 16);

        ConduiteDeclarationModel model;
        model.setClock([] { return kNow; });
        ConduiteDeclarationEntry entry;
        entry.triggeredAt = before;
        entry.usedDurationMs = 5000;
        model.setEntries({entry});
        // Attached after setEntries(), so it counts only what the edit sends.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        const QModelIndex index = model.index(0, column);
        QVERIFY(model.flags(index) & Qt::ItemIsEditable);
        QCOMPARE(model.setData(index, text, Qt::EditRole), accepted);
        const ConduiteDeclarationEntry stored = model.entryAt(0);
        QCOMPARE(stored.triggeredAt, after);
        QCOMPARE(stored.usedDurationMs, usedMs);
        QCOMPARE(model.data(index, Qt::DisplayRole).toString(), shown);
        QCOMPARE(model.data(index, Qt::EditRole).toString(), shown);
        // A refused edit leaves the whole entry as it was and sends no signal, so views have
        // nothing to redraw.
        if (!accepted) {
            QVERIFY(stored == entry);
            QCOMPARE(changed.count(), 0);
            return;
        }
        QCOMPARE(changed.count(), 1);
        // The signal names just the edited cell, as both its first and last index.
        QCOMPARE(changed.at(0).at(0).toModelIndex(), index);
        QCOMPARE(changed.at(0).at(1).toModelIndex(), index);
        // UserRole belongs in the list because it returns the whole entry as JSON, which changes
        // with any accepted edit.
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int>({Qt::DisplayRole, Qt::EditRole, Qt::UserRole}));
        QCOMPARE(model.data(index, Qt::UserRole).toJsonObject(), stored.toJson());
    }

    void editsOutsideTheTableAreRefused()
    {
        ConduiteDeclarationModel model;
        model.setEntries({sampleEntry()});
        // Only EditRole writes; the same text under another role is refused.
        QVERIFY(!model.setData(model.index(0, 4), "Autre titre", Qt::DisplayRole));
        QVERIFY(!model.setData(QModelIndex(), "x", Qt::EditRole));
        QVERIFY(!model.data(model.index(0, 4), Qt::ToolTipRole).isValid());
        // The model has one row, so row 1 is the first one past the end, here and in the calls
        // below.
        QVERIFY(!model.data(model.index(1, 4)).isValid());
        QVERIFY(!model.updateEntry(1, ConduiteDeclarationEntry()));
        QVERIFY(!model.updateEntry(-1, ConduiteDeclarationEntry()));
        QVERIFY(!model.removeEntry(1));
        // A row outside the table gives a default entry, so the caller cannot tell it from a
        // stored empty one and should check the row first.
        QVERIFY(model.entryAt(5) == ConduiteDeclarationEntry());
        // None of the refused calls above may have touched the stored row.
        QVERIFY(model.entryAt(0) == sampleEntry());
        QCOMPARE(model.headerData(4, Qt::Horizontal).toString(), QStringLiteral("Titre"));
        // Row headers count from 1 while rows count from 0.
        QCOMPARE(model.headerData(0, Qt::Vertical).toInt(), 1);
        QVERIFY(!model.headerData(4, Qt::Horizontal, Qt::ToolTipRole).isValid());
        QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
        // The table is flat: a cell has no child rows.
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        QCOMPARE(model.columnCount(), 16);
        QVERIFY(ConduiteDeclarationModel::columnTitle(16).isEmpty());
    }

    void appendingFillsDefaults_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("storedType");
        QTest::addColumn<QString>("storedSource");
        QTest::newRow("empty") << QString() << QString() << "autre"
                               << "autre";
        // Spaces and tabs count as empty and are replaced by "autre", but a text with content is
        // stored with its outer spaces, as the next row shows.
        QTest::newRow("blank") << "  " << "\t" << "autre"
                               << "autre";
        QTest::newRow("kept untrimmed") << " audio " << "Deezer" << " audio "
                                        << "Deezer";
    }

    void appendingFillsDefaults()
    {
        QFETCH(QString, type);
        QFETCH(QString, source);
        QFETCH(QString, storedType);
        QFETCH(QString, storedSource);
        ConduiteDeclarationModel model;
        model.setClock([] { return kNow; });
        // A first row puts the tested one at index 1, so an insertion signalled or made at the
        // wrong place is noticed.
        model.appendEntry(sampleEntry());
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        ConduiteDeclarationEntry entry;
        entry.type = type;
        entry.source = source;
        model.appendEntry(entry);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 1);
        QCOMPARE(inserted.at(0).at(2).toInt(), 1);
        QCOMPARE(model.rowCount(), 2);
        const ConduiteDeclarationEntry stored = model.entryAt(1);
        QCOMPARE(stored.type, storedType);
        QCOMPARE(stored.source, storedSource);
        // The clock fills only a time that is unset; the first entry came with its own and keeps
        // it.
        QCOMPARE(stored.triggeredAt, kNow);
        QCOMPARE(model.entryAt(0).triggeredAt, sampleEntry().triggeredAt);
    }

    void listOperations()
    {
        ConduiteDeclarationModel model;
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.clear();
        // Clearing an empty model is no change, so no reset is sent.
        QCOMPARE(reset.count(), 0);

        // The 7 is not an object; it still takes a row, as a default entry, so the entries after
        // it keep their positions.
        QJsonArray array = {sampleEntry().toJson(), 7, QJsonObject()};
        model.loadJsonArray(array);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model.rowCount(), 3);
        QVERIFY(model.entryAt(0) == sampleEntry());
        QVERIFY(model.entryAt(1) == ConduiteDeclarationEntry());
        QCOMPARE(model.data(model.index(1, 3)).toString(), QString()); // taken as is, no "autre"
        QCOMPARE(model.toJsonArray().at(0).toObject(), sampleEntry().toJson());

        ConduiteDeclarationEntry changed = sampleEntry();
        // updateEntry() stores the entry as given: the emptied type is not replaced by "autre", as
        // it would be on appending.
        changed.usedDurationMs = -1;
        changed.type.clear();
        QSignalSpy dataChanged(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(model.updateEntry(2, changed));
        QVERIFY(model.entryAt(2) == changed);
        QCOMPARE(dataChanged.count(), 1);
        // Replacing an entry announces the whole row, columns 0 to 15, unlike the single cell of
        // an edit.
        QCOMPARE(dataChanged.at(0).at(0).toModelIndex(), model.index(2, 0));
        QCOMPARE(dataChanged.at(0).at(1).toModelIndex(), model.index(2, 15));
        QCOMPARE(model.data(model.index(2, 10)).toString(), QStringLiteral("-00:00:00.001"));

        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QVERIFY(model.removeEntry(1));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(model.entries().size(), 2);
        // Removing row 1 moves the entry from row 2 up into its place.
        QVERIFY(model.entryAt(1) == changed);

        model.clear();
        // One reset came from loading the array and one from this clear; the update and the
        // removal sent none.
        QCOMPARE(reset.count(), 2);
        QCOMPARE(model.rowCount(), 0);
    }

    void emptyExports()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ConduiteDeclarationModel model;
        const QString csv = dir.filePath("empty.csv");
        QString error;
        QVERIFY(model.writeCsv(csv, &error));
        QVERIFY(error.isEmpty());
        // Even without entries the file holds the byte order mark and the title line, ended by a
        // carriage return and line feed. The mark lets spreadsheets recognise UTF-8.
        QCOMPARE(fileBytes(csv),
                 QByteArray("\xEF\xBB\xBF"
                            "Date;Heure;Cue;Type;Titre;Auteur;Compositeur;Interprete;Editeur;DureeTotale;"
                            "DureeUtilisee;TimecodeDebut;TimecodeFin;Source;Identifiant;Commentaire\r\n"));

        const QString json = dir.filePath("empty.json");
        QVERIFY(model.writeJson(json));
        const QJsonObject root = QJsonDocument::fromJson(fileBytes(json)).object();
        QCOMPARE(root.value("count").toInteger(), 0);
        // Tells an empty array from a missing key, since both would give an empty toArray().
        QVERIFY(root.value("entries").isArray());
        QVERIFY(root.value("entries").toArray().isEmpty());
    }

    // The CSV file read back by Python's csv module, as a spreadsheet would.
    void csvReadByPython()
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        // A missing program skips the test and does not fail it.
        if (python.isEmpty())
            QSKIP("python3 is not installed: scripts/install-deps.sh installs it");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());

        ConduiteDeclarationModel model;
        // Each changed field holds one difficulty for a CSV reader: the separator, quotes, both
        // kinds of line break, and outer spaces.
        ConduiteDeclarationEntry tricky = sampleEntry();
        tricky.title = QStringLiteral("Acte 1; scène 2");
        tricky.comment = QStringLiteral("dit \"bis\" deux fois");
        tricky.author = QStringLiteral("première ligne\nseconde ligne\r\nfin");
        tricky.composer = QStringLiteral("  espaces  ");
        tricky.usedDurationMs = -1;
        model.appendEntry(tricky);
        // These texts begin with characters that can make a spreadsheet treat a cell as a formula.
        // The comment holds its equals sign inside and so must stay as it is.
        ConduiteDeclarationEntry formulas;
        formulas.triggeredAt = QDateTime(QDate(2025, 3, 14), QTime(21, 0));
        formulas.title = QStringLiteral("=1+1");
        formulas.author = QStringLiteral("+33 6 12");
        formulas.composer = QStringLiteral("-x");
        formulas.performer = QStringLiteral("@SUM(A1)");
        formulas.publisher = QStringLiteral("\tcmd");
        formulas.identifier = QStringLiteral("=\"a;b\"");
        formulas.comment = QStringLiteral("a=b");
        formulas.timecodeStart = QStringLiteral("-00:00:01.000");
        formulas.totalDurationMs = -2;
        model.appendEntry(formulas);

        const QString csv = dir.filePath("conduite.csv");
        QString error;
        QVERIFY2(model.writeCsv(csv, &error), qPrintable(error));
        // Checked on the raw bytes, because the script's utf-8-sig decoding removes the mark.
        QVERIFY(fileBytes(csv).startsWith("\xEF\xBB\xBF"));
        QVERIFY(fileBytes(csv).contains("'=1+1;"));

        // Without utf-8-sig the mark would stick to the first title. The empty newline argument
        // leaves line breaks to the csv module, so a carriage return inside a quoted field
        // survives.
        const QString script = QStringLiteral(
            "import csv, json, sys\n"
            "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
            "    rows = list(csv.reader(f, delimiter=';'))\n"
            "json.dump(rows, sys.stdout)\n");
        QByteArray output;
        QString why;
        QVERIFY2(runProgram(python, {"-c", script, csv}, &output, &why), qPrintable(why));
        const QJsonArray rows = QJsonDocument::fromJson(output).array();
        // A title line and two entries: the line breaks inside the author field must not make
        // extra rows.
        QCOMPARE(rows.size(), 3);

        QStringList header;
        for (const QJsonValue &v : rows.at(0).toArray())
            header << v.toString();
        QCOMPARE(header.join(';'), ConduiteDeclarationModel::csvHeaderLine());

        // Looks a field up by its column title in the header just read; a title that is not there
        // gives an empty text.
        auto cell = [&](int row, const char *title) {
            const QJsonArray fields = rows.at(row).toArray();
            return fields.at(header.indexOf(QLatin1String(title))).toString();
        };
        QCOMPARE(rows.at(1).toArray().size(), 16);
        QCOMPARE(cell(1, "Date"), QStringLiteral("2025-03-14"));
        QCOMPARE(cell(1, "Heure"), QStringLiteral("20:31:07"));
        QCOMPARE(cell(1, "Titre"), tricky.title);
        QCOMPARE(cell(1, "Commentaire"), tricky.comment);
        QCOMPARE(cell(1, "Auteur"), tricky.author);
        QCOMPARE(cell(1, "Compositeur"), tricky.composer);
        // 900125 ms is 15 min and 0.125 s.
        QCOMPARE(cell(1, "DureeTotale"), QStringLiteral("00:15:00.125"));
        QCOMPARE(cell(1, "DureeUtilisee"), QStringLiteral("-00:00:00.001"));
        QCOMPARE(cell(1, "Source"), QStringLiteral("fichier local"));

        // Texts a spreadsheet would run are written as text; durations stay.
        QCOMPARE(cell(2, "Titre"), QStringLiteral("'=1+1"));
        QCOMPARE(cell(2, "Auteur"), QStringLiteral("'+33 6 12"));
        QCOMPARE(cell(2, "Compositeur"), QStringLiteral("'-x"));
        QCOMPARE(cell(2, "Interprete"), QStringLiteral("'@SUM(A1)"));
        QCOMPARE(cell(2, "Editeur"), QStringLiteral("'\tcmd"));
        QCOMPARE(cell(2, "Identifiant"), QStringLiteral("'=\"a;b\""));
        QCOMPARE(cell(2, "Commentaire"), QStringLiteral("a=b"));
        // The start timecode is free text and gets the apostrophe, while the durations are
        // formatted from numbers and keep their plain minus sign.
        QCOMPARE(cell(2, "TimecodeDebut"), QStringLiteral("'-00:00:01.000"));
        QCOMPARE(cell(2, "DureeTotale"), QStringLiteral("-00:00:00.002"));
        QCOMPARE(cell(2, "Type"), QStringLiteral("autre"));

        // A second export replaces the first.
        model.removeEntry(1);
        // Writes to the same path with the formula entry removed, so any remainder of the longer
        // first file would show its text.
        QVERIFY(model.writeCsv(csv));
        QVERIFY(!fileBytes(csv).contains("=1+1"));
    }

    void csvFieldQuoting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "abc" << "abc";
        // Outer spaces alone do not call for quotes.
        QTest::newRow("spaces") << " a b " << " a b ";
        QTest::newRow("semicolon") << "a;b" << "\"a;b\"";
        // Quotes inside are doubled and the field is then enclosed, so say "hi" ends in three
        // quotes.
        QTest::newRow("quotes") << "say \"hi\"" << "\"say \"\"hi\"\"\"";
        QTest::newRow("line feed") << "a\nb" << "\"a\nb\"";
        // A lone carriage return needs quoting as much as a line feed, as a reader may take either
        // for the end of a row.
        QTest::newRow("carriage return") << "a\rb" << "\"a\rb\"";
    }

    void csvFieldQuoting()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QCOMPARE(ConduiteDeclarationModel::csvField(text), field);
    }

    void jsonReadByJq()
    {
        const QString jq = QStandardPaths::findExecutable(QStringLiteral("jq"));
        if (jq.isEmpty())
            QSKIP("jq is not installed: scripts/install-deps.sh installs it");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ConduiteDeclarationModel model;
        model.appendEntry(sampleEntry());
        ConduiteDeclarationEntry second;
        second.title = QStringLiteral("Nuit \"blanche\"");
        second.usedDurationMs = -1;
        // This entry has no time and no clock is set, so appendEntry() fills in a time that
        // changes from run to run; the query below leaves it out.
        model.appendEntry(second);
        const QString json = dir.filePath("conduite.json");
        QString error;
        QVERIFY2(model.writeJson(json, &error), qPrintable(error));
        // JSON goes without the byte order mark that the CSV export has.
        QVERIFY(!fileBytes(json).startsWith("\xEF\xBB\xBF"));

        QByteArray output;
        QString why;
        // Gathers all checked values in one array, which -c prints on a single line, so one
        // comparison covers them. The last value counts the keys of an entry.
        QVERIFY2(runProgram(jq,
                            {"-c",
                             "[.format, .version, .count, (.entries | length), .entries[0].triggeredAt, "
                             ".entries[0].usedDurationMs, .entries[1].title, .entries[1].usedDurationMs, "
                             "(.entries[0] | keys | length)]",
                             json},
                            &output, &why),
                 qPrintable(why));
        QCOMPARE(output.trimmed(),
                 QByteArray("[\"OrvalisConduiteDeclaration\",1,2,2,\"2025-03-14T20:31:07.125\",65250,"
                            "\"Nuit \\\"blanche\\\"\",-1,15]"));
    }

    void exportFailuresReportTheReason_data()
    {
        QTest::addColumn<bool>("csv");
        QTest::newRow("csv") << true;
        QTest::newRow("json") << false;
    }

    void exportFailuresReportTheReason()
    {
        QFETCH(bool, csv);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The parent is a plain file: no folder, even for root, can hold the target.
        const QString plain = dir.filePath("plain");
        // Closed before the export is tried, so its content is on disk for the final comparison.
        QFile file(plain);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep");
        file.close();
        const QString target = plain + QStringLiteral("/conduite.") + (csv ? "csv" : "json");

        ConduiteDeclarationModel model;
        model.appendEntry(sampleEntry());
        QString error;
        QVERIFY(!(csv ? model.writeCsv(target, &error) : model.writeJson(target, &error)));
        const QString prefix = csv ? QStringLiteral("Impossible d'ouvrir le fichier CSV: ")
                                   : QStringLiteral("Impossible d'ouvrir le fichier JSON: ");
        // The reason after the fixed prefix depends on the system, so only its presence is
        // checked, by length.
        QVERIFY2(error.startsWith(prefix), qPrintable(error));
        QVERIFY2(error.size() > prefix.size(), qPrintable(error));
        // The error text is optional on failure too; without it the call still has to return
        // false.
        QVERIFY(!(csv ? model.writeCsv(target) : model.writeJson(target)));
        // The failed exports must not have replaced or emptied the file that stands in the way.
        QCOMPARE(fileBytes(plain), QByteArray("keep"));
    }
};

ORV_TEST_MAIN(TestConduiteDeclaration)
#include "tst_conduitedeclaration.moc"
