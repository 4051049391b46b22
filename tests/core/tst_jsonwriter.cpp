/*
 * Checks that JsonWriter::indented writes, byte for byte, what QJsonDocument::toJson writes in its
 * indented format. The inputs are hand-picked edge cases, 300 pseudo-random objects, JSON files
 * from a test data folder and one large object. Each goes through both writers, with qtText giving
 * the expected bytes. The helpers feed one another: awkwardText supplies the characters from which
 * randomValue draws its strings and keys.
 */
#include "OrvTest.h"

#include "TestData.h"
#include "core/JsonWriter.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <cmath>
#include <limits>

namespace {
QByteArray qtText(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Indented); }

// Every character class the escaping distinguishes, lone surrogates included.
QString awkwardText()
{
    // The order of the appended characters matters. 0xD800 is followed by x and 0xDC00 by another
    // high surrogate, so neither finds a partner, and the final 0xDBFF is a high surrogate with
    // nothing after it. 0x7FF and 0x800 lie on either side of the step from two to three UTF-8
    // bytes.
    QString text;
    for (int c = 0; c < 0x80; ++c)
        text += QChar(c);
    text += QString::fromUtf8("é€ß\xF0\x9F\x98\x80");
    text += QChar(0xD800);
    text += u'x';
    text += QChar(0xDC00);
    text += QChar(0xDBFF);
    text += QChar(0xFFFF);
    text += QChar(0xFEFF);
    text += QChar(0x7FF);
    text += QChar(0x800);
    text += QChar(0xDBFF);
    return text;
}

QJsonValue randomValue(QRandomGenerator &random, int depth)
{
    static const QString pool = awkwardText();
    // Past depth 3 the draw stops at kind 5, which leaves scalars and so ends the recursion. A
    // container at depth 3 can still have members, but those are at depth 4 and cannot nest
    // further.
    const int kind = int(random.bounded(depth > 3 ? 6 : 8));
    auto text = [&] {
        QString s;
        const int length = int(random.bounded(12));
        // Picks single UTF-16 units, so the emoji's surrogate pair can be split and its halves can
        // meet other characters.
        for (int i = 0; i < length; ++i)
            s += pool.at(int(random.bounded(pool.size())));
        return s;
    };
    switch (kind) {
    case 0: return QJsonValue();
    case 1: return random.bounded(2) == 1;
    case 2: return qint64(random.generate64());
    case 3: {
        // Doubles of every magnitude, integral ones included.
        const double d = std::ldexp(random.generateDouble() - 0.5, int(random.bounded(140)) - 70);
        // The exponent runs from -70 to 69 and the factor from -0.5 up to 0.5. About one value in
        // three is rounded, which gives integral doubles, and zeros when the magnitude is small.
        return random.bounded(3) == 0 ? std::round(d) : d;
    }
    case 4: return double(int(random.bounded(2000000)) - 1000000);
    case 5: return text();
    case 6: {
        QJsonArray array;
        const int count = int(random.bounded(5));
        for (int i = 0; i < count; ++i)
            array.append(randomValue(random, depth + 1));
        return array;
    }
    // Random keys can collide, and insert() then replaces the earlier member, so count is an upper
    // bound. Both arguments draw from the same generator and C++ does not fix which is evaluated
    // first, so the objects made from one seed may differ between compilers.
    default: {
        QJsonObject object;
        const int count = int(random.bounded(5));
        for (int i = 0; i < count; ++i)
            object.insert(text(), randomValue(random, depth + 1));
        return object;
    }
    }
}
} // namespace

class TestJsonWriter : public QObject
{
    Q_OBJECT
private slots:
    void sameBytesAsQt_data()
    {
        QTest::addColumn<QJsonObject>("object");
        const QString awkward = awkwardText();
        QTest::newRow("empty") << QJsonObject();
        QTest::newRow("empty containers") << QJsonObject{
            {"o", QJsonObject()}, {"a", QJsonArray()}, {"n", QJsonArray{QJsonArray(), QJsonObject(), QJsonArray{QJsonObject{{"a", 1}}}}}};
        QTest::newRow("scalars") << QJsonObject{{"null", QJsonValue()}, {"t", true}, {"f", false}, {"s", QString()}};
        QTest::newRow("awkward text") << QJsonObject{{awkward, awkward}};
        // JSON has no notation for infinities or NaN, so the numbers row ties the writer to Qt's
        // choice for them. The row also straddles 2^53: 9007199254740993.0 has no exact double and
        // rounds to the value before it.
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("numbers") << QJsonObject{{"n", QJsonArray{
            1.0, 1e6, 1e15, 1e16, 9007199254740992.0, 9007199254740993.0, 1e300, -0.0, 0.1, 1.5e-7, 2.5, -3.0,
            2147483648.0, 1e21, 12345678901234567890.0, 0.5e-320, inf, -inf, std::nan(""),
            qint64(123456789012345678LL), std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min(), qint64(-5), 0}}};
        // Numbers keep the form the parser stored them in.
        QTest::newRow("parsed numbers") << QJsonDocument::fromJson("{\"a\": [5, 5.0, 1e3, 99999999999999999999, -0, 1.25e-300]}").object();

        // The fixed seed repeats the same rows on every run of a build, so a failing "random N"
        // can be run again by name.
        QRandomGenerator random(20261214);
        for (int i = 0; i < 300; ++i) {
            QJsonObject object;
            const int count = int(random.bounded(6));
            for (int k = 0; k < count; ++k)
                object.insert(QString::number(random.bounded(100)), randomValue(random, 0));
            QTest::newRow(qPrintable(QStringLiteral("random %1").arg(i))) << object;
        }
    }

    void sameBytesAsQt()
    {
        QFETCH(QJsonObject, object);
        QCOMPARE(JsonWriter::indented(object), qtText(object));
    }

    // Files another program wrote: the fixture library's definitions.
    void sameBytesOnOutsideFiles()
    {
        const QString folder = TestData::oflFolder();
        ORV_REQUIRE_TEST_DATA(folder);
        QDirIterator it(folder, {QStringLiteral("*.json")}, QDir::Files, QDirIterator::Subdirectories);
        int files = 0;
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
            // indented() takes an object, so files with a top-level array are passed over, and so
            // are those that do not parse, whose document is null. Neither counts below.
            if (!document.isObject())
                continue;
            QCOMPARE(JsonWriter::indented(document.object()), qtText(document.object()));
            ++files;
        }
        // Without a minimum, a folder with no usable files would pass with nothing compared.
        QVERIFY2(files > 50, qPrintable(QStringLiteral("%1 files read in %2").arg(files).arg(folder)));
    }

    void largeTextGrowsItsBuffer()
    {
        // 20000 rows come to well over a megabyte of text, and the é takes two bytes in each name,
        // so a size reckoned in characters would fall short.
        QJsonArray rows;
        for (int i = 0; i < 20000; ++i)
            rows.append(QJsonObject{{"name", QStringLiteral("scene %1 é").arg(i)}, {"time", i * 0.5}});
        const QJsonObject object{{"rows", rows}};
        QCOMPARE(JsonWriter::indented(object), qtText(object));
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in this source file.
ORV_TEST_MAIN(TestJsonWriter)
#include "tst_jsonwriter.moc"
