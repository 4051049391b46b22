/*
 * Compares JsonReader::parse with QJsonDocument::fromJson, which is the reference for both the
 * documents read and the errors reported. The _data slot builds sound and damaged texts, and the
 * slot of the same name parses each of them at three split thresholds. The threshold is static
 * state of JsonReader, so it is saved before a test and put back after it. A last test asks Qt's
 * parser itself whether NestingLimit is the depth past which it refuses, since the nested rows are
 * built around that constant.
 */
#include "OrvTest.h"

#include "NestedJson.h"
#include "core/JsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRandomGenerator>

namespace {
// A show-like document: big arrays of big objects between small members,
// with keys and strings that need escaping.
QJsonObject showLike(int columns, int rows)
{
    QJsonObject table;
    QJsonArray columnArray;
    for (int c = 0; c < columns; ++c) {
        // The quotes and the newline become escapes in the text, so the end of this string cannot
        // be found by looking for the next quote.
        QJsonObject column{{QStringLiteral("name"), QStringLiteral("Track \"%1\"\n").arg(c)}};
        QJsonArray clips;
        for (int r = 0; r < rows; ++r)
            clips.append(QJsonObject{{QStringLiteral("file"), QStringLiteral("C:\\sons\\%1-%2.wav").arg(c).arg(r)},
                                     {QStringLiteral("gain"), r * 0.25},
                                     {QStringLiteral("é clé"), r % 2 == 0},
                                     {QStringLiteral("loop"), QJsonValue()}});
        column.insert(QStringLiteral("clips"), clips);
        columnArray.append(column);
    }
    table.insert(QStringLiteral("tableColumn"), columnArray);
    table.insert(QStringLiteral("rowCount"), rows);
    QJsonArray rowArray;
    for (int r = 0; r < rows; ++r)
        rowArray.append(QJsonArray{r, QStringLiteral("scene %1").arg(r), QJsonObject{{QStringLiteral("x"), r}}});
    table.insert(QStringLiteral("tableRow"), rowArray);
    // columnArray goes in twice, under tableCue and under tracks, which puts the same large array
    // at two different depths. The third key holds a backslash and a quote, so keys need escaping
    // as well as values.
    return QJsonObject{{QStringLiteral("tableaucue"), QJsonObject{{QStringLiteral("tableCue"), table}}},
                       {QStringLiteral("version"), 3},
                       {QStringLiteral("a\\\"b"), QJsonArray{1, 2, 3}},
                       {QStringLiteral("mixer"), QJsonObject{{QStringLiteral("tracks"), columnArray}}}};
}
} // namespace

class TestJsonReader : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init() and cleanup() around every data row, so a threshold set by one row does
    // not reach the next, even when a failed comparison returns early.
    void init() { m_threshold = JsonReader::splitThreshold(); }
    void cleanup() { JsonReader::setSplitThreshold(m_threshold); }

    // Cut into many small pieces, every text reads exactly as the parser
    // reads it whole: the same document, or the same error at the same offset.
    void readsAsTheParser_data()
    {
        QTest::addColumn<QByteArray>("text");
        const QByteArray show = QJsonDocument(showLike(6, 40)).toJson(QJsonDocument::Indented);
        const QByteArray compact = QJsonDocument(showLike(6, 40)).toJson(QJsonDocument::Compact);
        QTest::newRow("indented show") << show;
        QTest::newRow("compact show") << compact;
        QTest::newRow("top array") << QJsonDocument(showLike(3, 30).value(QStringLiteral("mixer")).toObject().value(QStringLiteral("tracks")).toArray()).toJson();
        QTest::newRow("empty containers") << QByteArray(" {\"a\": {}, \"b\": [], \"c\": [[], {}], \"d\": \"x\"} \n");
        // The key comes back with another array after a small member. The result must hold
        // whatever the parser keeps for a repeated key, in this row and in the next, where the
        // repeated values are small.
        QTest::newRow("duplicate keys") << QByteArray("{\"a\": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12], \"b\": 1, \"a\": [13, 14, 15, 16, 17, 18, 19, 20]}");
        QTest::newRow("duplicate small keys") << QByteArray("{\"a\": 1, \"b\": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12], \"a\": 2}");
        // Once the C++ escapes are gone, the first string in the array reads "]\\" in the text: an
        // escaped backslash right before the closing quote. Taking that quote for an escaped one
        // would turn the rest of the text inside out.
        QTest::newRow("escaped quotes and brackets") << QByteArray("{\"k\\\"}\": [\"]\\\\\", \"}{\\\"[\", \"\\\\\\\"]\", 1, 2, 3, 4, 5, 6, 7, 8], \"z\": \"\\\\\"}");
        QTest::newRow("byte order mark") << (QByteArray("\xEF\xBB\xBF") + compact);
        // Damaged texts: cut short, a missing comma, a bad value inside a
        // piece, a closing bracket of the wrong kind, text after the end.
        QTest::newRow("cut short") << show.left(show.size() / 2);
        QByteArray missingComma = show;
        // Two bytes replace two, so the text keeps its length and the offsets after the damage do
        // not move. The search starts a third of the way in, to land inside the nested arrays.
        missingComma.replace(missingComma.indexOf("},\n", show.size() / 3), 2, "} ");
        QTest::newRow("missing comma") << missingComma;
        QByteArray badValue = show;
        badValue.replace(badValue.indexOf("true", show.size() / 2), 4, "tru ");
        QTest::newRow("bad value") << badValue;
        QByteArray wrongBracket = compact;
        // Keys are written in sorted order, so the last "]}" ends the tableRow array and its
        // table. Turning the bracket into a brace closes an array as if it were an object.
        wrongBracket[wrongBracket.lastIndexOf("]}")] = '}';
        QTest::newRow("wrong bracket") << wrongBracket;
        QTest::newRow("garbage after") << (compact + " x");
        QTest::newRow("two documents") << (compact + compact);
        QTest::newRow("unclosed string") << QByteArray("{\"a\": [1, 2, 3, 4, 5, 6, 7, 8, 9], \"b\": \"open}");
        QTest::newRow("not a container") << QByteArray("\"just a string of some length\"");
        QTest::newRow("empty") << QByteArray();
        // Nesting around the parser's limit, every level cut: read up to
        // it, refused past it with the parser's reason and offset.
        using NestedJson::Shape;
        const int limit = JsonReader::NestingLimit;
        const std::pair<const char *, Shape> shapes[] = {
            {"objects", Shape::Objects}, {"arrays", Shape::Arrays}, {"mixed", Shape::Mixed}};
        for (const auto &[name, shape] : shapes) {
            for (const int depth : {limit - 1, limit, limit + 1, 30000})
                QTest::addRow("%s nested %d deep", name, depth) << NestedJson::text(depth, shape);
        }
        // This text has two faults, the bare key and the excessive depth. The key comes first in
        // the text, so it is the one to report.
        QByteArray errorFirst = NestedJson::text(30000);
        errorFirst.replace(errorFirst.indexOf("\"p\"", 1000), 3, "p"); // a key without quotes, level 84
        QTest::newRow("an error before the limit") << errorFirst;
        QByteArray quoted = QJsonDocument(showLike(2, 20)).toJson();
        // Index 1 is just after the opening brace, so this becomes the first member. Its value
        // holds six times the limit in opening brackets, far too many if those within strings were
        // counted.
        quoted.insert(1, "\"[[{\": \"" + QByteArray(3 * limit, '[') + QByteArray(3 * limit, '{') + "\",");
        QTest::newRow("brackets in strings do not nest") << quoted;
    }
    void readsAsTheParser()
    {
        QFETCH(QByteArray, text);
        for (const qsizetype threshold : {qsizetype(16), qsizetype(200), qsizetype(4096)}) {
            // Must come before parse(), which takes no threshold of its own.
            JsonReader::setSplitThreshold(threshold);
            QJsonParseError expectedError;
            const QJsonDocument expected = QJsonDocument::fromJson(text, &expectedError);
            QJsonParseError error;
            const QJsonDocument read = JsonReader::parse(text, &error);
            QCOMPARE(error.error, expectedError.error);
            QCOMPARE(error.offset, expectedError.offset);
            // For a damaged text fromJson returns a null document, so this also demands that no
            // partial result comes back with the error.
            QCOMPARE(read, expected);
            // A second check on the written text, which does not depend on how QJsonDocument
            // compares values.
            QCOMPARE(read.toJson(QJsonDocument::Compact), expected.toJson(QJsonDocument::Compact));
        }
        // A sound show at the smallest threshold is really read in pieces.
        if (QByteArray(QTest::currentDataTag()).endsWith("show"))
            QVERIFY2(JsonReader::lastPieceCount() > 1, QByteArray::number(JsonReader::lastPieceCount()));
    }

    // The limit is the parser's own: it reads the deepest text the reader
    // reads, and refuses one level more.
    void nestingLimitIsTheParsers()
    {
        const int limit = JsonReader::NestingLimit;
        for (const NestedJson::Shape shape : {NestedJson::Shape::Objects, NestedJson::Shape::Arrays}) {
            QJsonParseError error;
            const QJsonDocument deepest = QJsonDocument::fromJson(NestedJson::text(limit, shape), &error);
            QCOMPARE(error.error, QJsonParseError::NoError);
            const QJsonValue root = deepest.isObject() ? QJsonValue(deepest.object()) : QJsonValue(deepest.array());
            // Measures the document too: a parse without error would not prove that the text
            // really had that many levels.
            QCOMPARE(NestedJson::depthOf(root), limit);
            QJsonDocument::fromJson(NestedJson::text(limit + 1, shape), &error);
            QCOMPARE(error.error, QJsonParseError::DeepNesting);
        }
    }

private:
    // Threshold in force before the current test, held from init() to cleanup().
    qsizetype m_threshold = 0;
};

// The .moc include below has to stay, because the class with Q_OBJECT is declared in this source
// file and not in a header.
ORV_TEST_MAIN(TestJsonReader)
#include "tst_jsonreader.moc"
