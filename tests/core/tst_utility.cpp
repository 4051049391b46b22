/*
 * Checks the file helpers of Utility: names, filters and suffixes by file type, and above all how
 * shows are saved and read as JSON or CBOR. Tests put bytes or objects into a temporary folder, go
 * through saveFile or openJsonFile, and compare the path returned, the object, the error text and
 * the bytes on disk. A path returned and a usable object are separate results: a damaged file
 * still gives its path. Settings of the whole process, such as the project path, the file-size
 * limit and the signal handling, are put back after use, so that later tests start clean.
 */
#include "OrvTest.h"

#include <cmath>

#include "NestedJson.h"
#include "core/JsonFilePrefetch.h"
#include "core/JsonReader.h"
#include "core/Utility.h"

#include <QCborValue>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace {
// A file that cannot be opened gives an empty array, which compares equal to the content of an
// empty file. Where the difference matters, check that the file exists.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed QVERIFY leaves this helper but not the test that called it, which goes on with the
// failure recorded. The file is closed on return, so the bytes are there for the next reader.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

class TestUtility : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function and every data row. The project path is static
    // and would otherwise stay set after defaultDirectory.
    void cleanup() { Utility::setProjectPath(QString()); }

    void typeNames_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::newRow("audio") << 2 << "Audio";
        QTest::newRow("autom") << 32 << "Automation";
        QTest::newRow("audio bus") << 1024 << "Audio Bus";
        QTest::newRow("show") << 2048 << "Orvalis";
        // The types with a name here are single bits. 6 is 2 + 4, two types at once, and has no
        // name.
        QTest::newRow("combination") << 6 << QString();
        QTest::newRow("zero") << 0 << QString();
        // A single bit is not enough either: 8192 stands for no listed type and gives an empty
        // name.
        QTest::newRow("unknown bit") << 8192 << QString();
    }
    void typeNames()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QCOMPARE(Utility::typeName(type), name);
    }

    void typeFromSuffix_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("type");
        // Blanks around the suffix are dropped and case does not matter, so " WAV " is read as
        // wav.
        QTest::newRow("blanks upper") << " WAV " << 2;
        QTest::newRow("aiff") << "aiff" << 2;
        QTest::newRow("Mp4") << "Mp4" << 128;
        // lightfx is 64 and light is 4: the whole suffix has to match, not just its beginning.
        QTest::newRow("lightfx") << "lightfx" << 64;
        QTest::newRow("light") << "light" << 4;
        QTest::newRow("autom") << "autom" << 32;
        QTest::newRow("orv") << "orv" << 2048;
        // -1 marks a suffix without a type; 0 is not used for that here.
        QTest::newRow("txt") << "txt" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void typeFromSuffix()
    {
        QFETCH(QString, suffix);
        QFETCH(int, type);
        QCOMPARE(Utility::typeFromSuffix(suffix), type);
    }

    void filtersAndDurations()
    {
        QCOMPARE(Utility::fileFilter(2), QStringLiteral("Audio (*.wav *.mp3 *.aif *.aiff)"));
        QCOMPARE(Utility::fileFilter(2048), QStringLiteral("Orvalis (*.orv)"));
        QCOMPARE(Utility::fileFilter(1), QString());
        // 83456 ms is 1 minute, 23 seconds and 456 ms; the last figure is tenths of a second, cut
        // off and not rounded, hence 4.
        QCOMPARE(Utility::durationText(83456), QStringLiteral("1'23''4"));
        // With rounding this would become a full second; cut off, it stays at 9 tenths.
        QCOMPARE(Utility::durationText(999), QStringLiteral("0'0''9"));
        QCOMPARE(Utility::durationText(60000), QStringLiteral("1'0''0"));
        // Far beyond an int of milliseconds, or not a number.
        QCOMPARE(Utility::durationText(9e9), QStringLiteral("150000'0''0"));
        QCOMPARE(Utility::durationText(std::nan("")), QStringLiteral("0'0''0"));
        QCOMPARE(Utility::screenSize(), QSize(-1, -1));
    }

    void defaultDirectory()
    {
        // Without a project path, type 128 leads to the system's folder for films. value(0) gives
        // an empty string if the system lists none, where first() would fail.
        QCOMPARE(Utility::defaultDirectory(128), QStandardPaths::standardLocations(QStandardPaths::MoviesLocation).value(0));
        // Once set, the project path wins over the folder for the type.
        Utility::setProjectPath(QStringLiteral("/shows/a.orv"));
        QCOMPARE(Utility::defaultDirectory(128), QStringLiteral("/shows/a.orv"));
    }

    void saveWritesIndentedJson()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.orv"));
        // A save that succeeds returns the path it was given; a failed one returns an empty
        // string.
        QCOMPARE(Utility::saveFile(2048, QJsonObject{{"a", 1}}, QString(), path, Utility::Json), path);
        // Compares the exact bytes: four blanks of indent and a line end after the last brace.
        QCOMPARE(readAll(path), QByteArray("{\n    \"a\": 1\n}\n"));

        QJsonObject back;
        QCOMPARE(Utility::openJsonFile(2048, back, QString(), path, Utility::Json), path);
        QCOMPARE(back, (QJsonObject{{"a", 1}}));
    }

    void saveRefusals()
    {
        QTemporaryDir dir;
        const QString show = dir.filePath(QStringLiteral("empty.orv"));
        // An object without keys is refused before a file is made, so an empty show cannot replace
        // a full one.
        QCOMPARE(Utility::saveFile(2048, QJsonObject(), QString(), show, Utility::Json), QString());
        QVERIFY(!QFile::exists(show));
        const QString song = dir.filePath(QStringLiteral("song.wav"));
        // For audio the path comes back although nothing is written: a path returned by saveFile
        // does not by itself prove that there is a file.
        QCOMPARE(Utility::saveFile(2, QJsonObject{{"a", 1}}, QString(), song, Utility::Json), song);
        QVERIFY(!QFile::exists(song));
        // Unlike audio, type 8 is refused with an empty string.
        QCOMPARE(Utility::saveFile(8, QJsonObject{{"a", 1}}, QString(), dir.filePath("x.mid"), Utility::Json), QString());
    }

    void failedSaveKeepsPreviousShow()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("show.orv"));
        const QByteArray original("{\n    \"tableaucue\": {}\n}\n");
        writeAll(path, original);

        // The folder becomes read-only: no temporary file can be made beside the show.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        // An account such as root may write despite the permissions. The probe really opens a
        // file, since the permission bits alone do not tell.
        if (QFileInfo(dir.path()).isWritable() && QFile(dir.filePath("probe")).open(QIODevice::WriteOnly)) {
            // Write permission has to return before the skip as well, or the temporary folder
            // could not be removed.
            QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("running with privileges that ignore folder permissions");
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Failed to save")));
        QCOMPARE(Utility::saveFile(2048, QJsonObject{{"new", true}}, QString(), path, Utility::Json), QString());
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(readAll(path), original);
    }

    void failedWriteKeepsPreviousShow()
    {
        // A full disk: a file-size limit makes the write fail part way.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("show.orv"));
        const QByteArray original("{\n    \"mixer\": {}\n}\n");
        writeAll(path, original);
        // 200 values of 36 characters make more than 7200 bytes, well past the limit of 1024 set
        // below, so the write stops part way.
        QJsonObject big;
        for (int i = 0; i < 200; ++i)
            big.insert(QStringLiteral("key%1").arg(i), QStringLiteral("a fairly long value to fill the disk"));

        struct rlimit previous;
        getrlimit(RLIMIT_FSIZE, &previous);
        struct rlimit limit = previous;
        // Only the soft limit is lowered. The hard limit keeps its value, so the process is
        // allowed to raise the soft one again.
        limit.rlim_cur = 1024;
        // By default this signal would end the test program at the limit. Ignored, it lets the
        // write fail with the error whose text is "File too large".
        auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limit);
        // The system's reason is reported, not "Unknown error".
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Error writing to .*File too large")));
        const QString result = Utility::saveFile(2048, big, QString(), path, Utility::Json);
        // Put back before the first check: a failed QCOMPARE returns at once and would leave the
        // limit on all later tests.
        setrlimit(RLIMIT_FSIZE, &previous);
        signal(SIGXFSZ, oldHandler);

        QCOMPARE(result, QString());
        QCOMPARE(readAll(path), original);
        // The show is the only file left, so the failed save also removed whatever it had begun to
        // write.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("show.orv")});

        // A path in a missing folder fails cleanly too.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Failed to save")));
        QCOMPARE(Utility::saveFile(2048, QJsonObject{{"x", 1}}, QString(), dir.filePath("missing/show.orv"), Utility::Json), QString());
    }

    void openJsonFileBadInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("array") << QByteArray("[1, 2, 3]");
        QTest::newRow("not json") << QByteArray("hello, this is not a show");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated") << QByteArray("{\n    \"tableaucue\": {\"rows\": [1, 2");
        // The bytes are sound CBOR, but the file is opened as JSON: the format asked for decides,
        // not the content.
        QTest::newRow("cbor read as json") << QCborValue::fromJsonValue(QJsonObject{{"a", 1}}).toCbor();
        // The length is given because the first byte is zero; without it the array would end there
        // and be empty.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4);
    }
    void openJsonFileBadInput()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.orv"));
        writeAll(path, bytes);
        QJsonObject object;
        // The path comes back because the file could be opened; that its content is no show is
        // seen from the object, which stays empty.
        QCOMPARE(Utility::openJsonFile(2048, object, QString(), path, Utility::Json), path);
        QVERIFY(object.isEmpty());
    }

    // A read started ahead is the open's read: the same path back, object
    // and error text as a read at the open, the object passed in kept on
    // errors; a file changed since, or another file, is read at the open.
    void prefetchedReadIsTheOpensRead_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // null: no file
        QTest::addColumn<QByteArray>("changedTo"); // null: unchanged after the prefetch
        QTest::addColumn<bool>("otherFile"); // the prefetch reads another file
        const QByteArray show("{\"tableaucue\": {\"rows\": [1, 2]}}");
        QTest::newRow("show") << show << QByteArray() << false;
        QTest::newRow("not an object") << QByteArray("[1, 2, 3]") << QByteArray() << false;
        QTest::newRow("damaged") << QByteArray("{\n    \"tableaucue\": {\"rows\": [1, 2") << QByteArray() << false;
        // QByteArray("") is empty but not null, so a file without bytes is written. The null array
        // in the next row means no file at all.
        QTest::newRow("empty") << QByteArray("") << QByteArray() << false;
        QTest::newRow("missing") << QByteArray() << QByteArray() << false;
        QTest::newRow("changed since") << show << QByteArray("{\"mixer\": {}, \"more\": true}") << false;
        QTest::newRow("damaged since") << show << QByteArray("{ not json") << false;
        QTest::newRow("another file") << show << QByteArray() << true;
    }
    void prefetchedReadIsTheOpensRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, changedTo);
        QFETCH(bool, otherFile);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("template.orv"));
        const QString other = dir.filePath(QStringLiteral("other.orv"));
        writeAll(other, "{\"other\": 1}");
        if (!bytes.isNull())
            writeAll(path, bytes);
        // Starts the read ahead. In the "another file" row it reads a different path, so its
        // result must not be used for the open below.
        prefetchJsonFile(otherFile ? other : path, Utility::Json);
        if (!changedTo.isNull()) {
            QTest::qWait(100); // most often after the read ahead
            writeAll(path, changedTo);
        }

        // Both values are filled beforehand, so the checks can see whether a failed read keeps the
        // object and whether a good one clears the old error text.
        const QJsonObject kept{{"kept", 1}};
        QJsonObject prefetched = kept;
        QString prefetchedError = QStringLiteral("stale");
        const QString prefetchedPath =
            Utility::openJsonFile(2048, prefetched, QString(), path, Utility::Json, &prefetchedError);
        // Opens the same file again to get the values to compare with; path, object and error text
        // must all agree.
        QJsonObject direct = kept;
        QString directError = QStringLiteral("stale");
        const QString directPath = Utility::openJsonFile(2048, direct, QString(), path, Utility::Json, &directError);

        QCOMPARE(prefetchedPath, directPath);
        QCOMPARE(prefetched, direct);
        QCOMPARE(prefetchedError, directError);
        // Only a missing file gives an empty path; a damaged or empty one still returns its own.
        QCOMPARE(prefetchedPath, bytes.isNull() ? QString() : path);
        const QByteArray last = changedTo.isNull() ? bytes : changedTo;
        QJsonParseError parse;
        const QJsonDocument expected = QJsonDocument::fromJson(last, &parse);
        // Worked out from the last bytes written, independently of Utility: the file counts as
        // readable only if it exists, parses and holds an object. An array parses but does not
        // count.
        const bool readable = !last.isNull() && parse.error == QJsonParseError::NoError && expected.isObject();
        QCOMPARE(prefetched, readable ? expected.object() : kept);
        QCOMPARE(prefetchedError.isEmpty(), readable);
        // Nothing written.
        QCOMPARE(readAll(path), last);
        QCOMPARE(readAll(other), QByteArray("{\"other\": 1}"));
    }

    void openMissingFiles()
    {
        QJsonObject object;
        // The warning is announced before the call, and the pattern asks for the file's name in
        // it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Failed to open .*nowhere.orv")));
        QCOMPARE(Utility::openJsonFile(2048, object, QString(), QStringLiteral("/nowhere/nowhere.orv"), Utility::Json), QString());
        QVERIFY(object.isEmpty());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Failed to open")));
        QCOMPARE(Utility::openFile(2, QString(), QStringLiteral("/nowhere/a.wav")), QString());
    }

    void cborRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("c.orv"));
        // An array inside an object inside an object, so the round trip covers nesting and not
        // just flat keys.
        const QJsonObject show{{"mixer", QJsonObject{{"pistes", QJsonArray{1, 2}}}}};
        QCOMPARE(Utility::saveFile(2048, show, QString(), path, Utility::Cbor), path);
        QJsonObject back;
        Utility::openJsonFile(2048, back, QString(), path, Utility::Cbor);
        QCOMPARE(back, show);
    }

    // A show of several megabytes (read through its own buffer) in both
    // formats: the object read is whole and lives on after the read.
    void largeShowsReadWhole_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("json") << int(Utility::Json);
        QTest::newRow("cbor") << int(Utility::Cbor);
    }
    void largeShowsReadWhole()
    {
        QFETCH(int, format);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.orv"));
        QJsonArray rows;
        for (int r = 0; r < 20000; ++r)
            rows.append(QJsonObject{{"row", r}, {"name", QStringLiteral("Cue %1 with a longer name").arg(r)},
                                    {"file", QStringLiteral("/show/audio/cue_%1.wav").arg(r)}});
        const QJsonObject show{{"tableaucue", QJsonObject{{"rows", rows}}}};
        QCOMPARE(Utility::saveFile(2048, show, QString(), path, Utility::SaveFormat(format)), path);
        // 1 << 20 is 1,048,576 bytes. This keeps the test honest: if the rows shrank, it would no
        // longer be about large files.
        QVERIFY(QFileInfo(path).size() > (1 << 20));
        QJsonObject back;
        QCOMPARE(Utility::openJsonFile(2048, back, QString(), path, Utility::SaveFormat(format)), path);
        QCOMPARE(back, show);
        // Reads the very last row, so a file cut short would be noticed. Rows count from 0, so the
        // last of 20000 is 19999.
        QCOMPARE(back.value("tableaucue").toObject().value("rows").toArray().last().toObject().value("name").toString(),
                 QStringLiteral("Cue 19999 with a longer name"));
    }

    // A show file nested deeper than the parsers read, in either format and
    // big enough for the text to be read in pieces: refused with the
    // parser's reason (and, for text, its offset) before any deep
    // recursion; the object passed in is left as it was.
    void deepNestingIsRefused_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("pad"); // bytes per level
        const int limit = JsonReader::NestingLimit;
        // limit - 1 and limit must be read, limit + 1 is the first depth refused, and 30000 lies
        // far beyond it. Taken from JsonReader, so the rows follow if the limit changes.
        for (const int depth : {limit - 1, limit, limit + 1, 30000}) {
            QTest::addRow("json, %d deep", depth) << int(Utility::Json) << depth << 0;
            // 4.9 MB: above the size read in pieces.
            QTest::addRow("json of 4.9 MB, %d deep", depth) << int(Utility::Json) << depth << 4'900'000 / depth;
            QTest::addRow("cbor, %d deep", depth) << int(Utility::Cbor) << depth << 0;
        }
    }
    void deepNestingIsRefused()
    {
        QFETCH(int, format);
        QFETCH(int, depth);
        QFETCH(int, pad);
        const QByteArray bytes = format == Utility::Cbor ? NestedJson::cborMaps(depth)
                                                         : NestedJson::text(depth, NestedJson::Shape::Objects, pad);
        // pad is the number of bytes added per level: for 30000 levels 4'900'000 / 30000 is 163,
        // which makes 4,890,000 bytes. The check ensures that the padded rows really pass the size
        // from which text is read in pieces.
        if (pad > 0)
            QVERIFY(bytes.size() > JsonReader::splitThreshold());
        // What Qt's own parsers say of these bytes.
        QString reason;
        if (format == Utility::Cbor) {
            QCborParserError error;
            // The value is dropped; just the parser's verdict is wanted.
            QCborValue::fromCbor(bytes, &error);
            if (error.error != QCborError::NoError)
                reason = error.errorString();
        } else {
            QJsonParseError error;
            QJsonDocument::fromJson(bytes, &error);
            if (error.error != QJsonParseError::NoError)
                reason = QStringLiteral("%1 (offset %2)").arg(error.errorString()).arg(error.offset);
        }
        // Ties NestingLimit to the limit of Qt's own parsers. If the two ever differ, this fails
        // first and shows that the constant is what has to follow.
        QCOMPARE(reason.isEmpty(), depth <= JsonReader::NestingLimit);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("deep.orv"));
        writeAll(path, bytes);
        // Stands for the show already open. It is not empty, so a refusal that cleared or partly
        // filled it would be seen.
        const QJsonObject open{{"tableaucue", QJsonObject{{"rowCount", 3}}}};
        QJsonObject object = open;
        QString error;
        // Announced only when a refusal is expected, since an announced message that never comes
        // fails the test. The reason contains parentheses, which escape() keeps from acting as a
        // group in the pattern.
        if (!reason.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(reason)));
        QCOMPARE(Utility::openJsonFile(2048, object, QString(), path, Utility::SaveFormat(format), &error), path);
        // The error handed back is the parser's reason word for word, and empty when the file was
        // read.
        QCOMPARE(error, reason);
        // A file that was accepted must have kept all its levels; a refused one must leave the
        // object exactly as it was.
        if (reason.isEmpty())
            QCOMPARE(NestedJson::depthOf(object), depth);
        else
            QCOMPARE(object, open);
    }
};

ORV_TEST_MAIN(TestUtility)
#include "tst_utility.moc"
