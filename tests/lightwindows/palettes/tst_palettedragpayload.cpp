/*
 * Writes palettes to the JSON payload of a drag and reads them back, to pin down what the writer
 * emits and what the reader accepts. Round trips pass through compact bytes, while the reader
 * tests build payloads by hand to cover type words, missing uuids and damaged input. Where a
 * refused payload must leave the outputs untouched, they start at marker values that show a stray
 * write.
 */
#include "light/programmer/LightPalette.h"
#include "lightwindows/palettes/PaletteDragPayload.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Orvalis::Light;

// Makes the enum usable in a QVariant, which the test data columns of this type need.
Q_DECLARE_METATYPE(Orvalis::Light::LightPaletteType)

// The payload a palette tile's drag carries to the cue table, as bytes.
class TestPaletteDragPayload : public QObject
{
    Q_OBJECT

    static QJsonObject throughBytes(const QJsonObject &object)
    {
        const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
        return QJsonDocument::fromJson(bytes).object();
    }

private slots:
    void eachTypeRoundTrips_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        // The position in this array is the enum's number, so a reordered enum or a changed text
        // fails its row.
        const char *names[] = {"All", "Color", "Position", "Beam", "Gobo", "Dimmer", "Strobe", "Custom"};
        for (int type = 0; type < 8; ++type)
            QTest::newRow(names[type]) << type << QString::fromLatin1(names[type]);
    }

    void eachTypeRoundTrips()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        LightPalette palette;
        palette.uuid = QStringLiteral("8a1c-uuid");
        // Type 0 goes out with a null name, so a palette without a name is covered too; the other
        // rows carry outer blanks and markup, which must come back unchanged.
        palette.name = type == 0 ? QString() : QStringLiteral(" Warm <b>front</b> ");
        palette.type = LightPaletteType(type);

        const QJsonObject written = PaletteDragPayload::toJson(palette);
        QCOMPARE(written.size(), 3);
        QCOMPARE(written.value(QStringLiteral("paletteType")).toString(), text);
        QCOMPARE(QJsonDocument(written).toJson(QJsonDocument::Compact).count('\n'), 0);

        QString uuid, name;
        LightPaletteType read = LightPaletteType::All;
        QVERIFY(PaletteDragPayload::fromJson(throughBytes(written), &uuid, &name, &read));
        QCOMPARE(uuid, palette.uuid);
        QCOMPARE(name, palette.name);
        QCOMPARE(int(read), type);
    }

    void readsTypeTexts_data()
    {
        QTest::addColumn<QJsonValue>("type");
        QTest::addColumn<LightPaletteType>("read");
        QTest::newRow("beam in capitals, padded") << QJsonValue(QStringLiteral(" BEAM ")) << LightPaletteType::Beam;
        // The reader takes words the writer does not use: focus reads as Beam and intensity as
        // Dimmer. Case and outer blanks do not count, and a type that is no known text becomes
        // Custom instead of a refusal.
        QTest::newRow("focus") << QJsonValue(QStringLiteral("focus")) << LightPaletteType::Beam;
        QTest::newRow("intensity") << QJsonValue(QStringLiteral("Intensity")) << LightPaletteType::Dimmer;
        QTest::newRow("empty") << QJsonValue(QString()) << LightPaletteType::Custom;
        QTest::newRow("a number") << QJsonValue(3) << LightPaletteType::Custom;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << LightPaletteType::Custom;
        QTest::newRow("unknown word") << QJsonValue(QStringLiteral("smoke")) << LightPaletteType::Custom;
    }

    void readsTypeTexts()
    {
        QFETCH(QJsonValue, type);
        QFETCH(LightPaletteType, read);
        QJsonObject payload{{QStringLiteral("paletteUuid"), QStringLiteral("u")}};
        // An undefined value stands for a key that is not there, so nothing is inserted for it.
        if (!type.isUndefined())
            payload.insert(QStringLiteral("paletteType"), type);
        LightPaletteType got = LightPaletteType::All;
        QVERIFY(PaletteDragPayload::fromJson(payload, nullptr, nullptr, &got));
        QCOMPARE(got, read);
        // The cue table's reader gives the same type as its integer.
        int stored = -1;
        QVERIFY(readPaletteDragPayload(payload, nullptr, nullptr, &stored));
        QCOMPARE(stored, int(read));
    }

    void refusesAPayloadWithoutUuid_data()
    {
        QTest::addColumn<QJsonObject>("payload");
        QTest::addColumn<bool>("usable");
        QTest::newRow("missing") << QJsonObject{{"paletteName", "Warm"}, {"paletteType", "Color"}} << false;
        QTest::newRow("empty") << QJsonObject{{"paletteUuid", ""}, {"paletteType", "Color"}} << false;
        QTest::newRow("not a text") << QJsonObject{{"paletteUuid", 12}, {"paletteType", "Color"}} << false;
        QTest::newRow("not JSON: empty object") << QJsonObject() << false;
        // Two blanks count as a uuid: the reader does not trim, so the receiver gets them as they
        // are.
        QTest::newRow("blanks pass unchanged") << QJsonObject{{"paletteUuid", "  "}, {"paletteType", "Color"}} << true;
    }

    void refusesAPayloadWithoutUuid()
    {
        QFETCH(QJsonObject, payload);
        QFETCH(bool, usable);
        // Marker values: a refused payload must leave all three outputs as they were. The accepted
        // one overwrites them, the name with an empty text because that row has no paletteName.
        QString uuid = QStringLiteral("kept");
        QString name = QStringLiteral("kept");
        LightPaletteType type = LightPaletteType::Gobo;
        QCOMPARE(PaletteDragPayload::fromJson(payload, &uuid, &name, &type), usable);
        QCOMPARE(uuid, usable ? QStringLiteral("  ") : QStringLiteral("kept"));
        QCOMPARE(name, usable ? QString() : QStringLiteral("kept"));
        QCOMPARE(type, usable ? LightPaletteType::Color : LightPaletteType::Gobo);
        // Any outputs may be left out; with none the call only answers.
        QCOMPARE(PaletteDragPayload::fromJson(payload), usable);
        QCOMPARE(PaletteDragPayload::fromJson(payload, &uuid), usable);
    }

    void damagedBytesGiveNoPayload()
    {
        // Text that does not parse, an array and no bytes at all each turn into an empty
        // QJsonObject, which is refused for its missing uuid.
        for (const QByteArray &bytes : {QByteArray("not json"), QByteArray("[1,2]"), QByteArray()}) {
            const QJsonObject object = QJsonDocument::fromJson(bytes).object();
            QVERIFY(!PaletteDragPayload::fromJson(object));
        }
    }
};

QTEST_GUILESS_MAIN(TestPaletteDragPayload)
#include "tst_palettedragpayload.moc"
