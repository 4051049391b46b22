/*
 * Exercises the text form of a cue key, a fixture and a parameter joined by "::", first as plain
 * strings and then as a CueKey value. One table of keys goes through both splitCueKey and
 * normalizeCueKey, so a row shows the raw halves next to the canonical text. The remaining tests
 * settle what a failed split leaves behind, and that different spellings meet on one text, one
 * value and one hash entry. The tests share no state, so their order does not matter.
 */
#include "OrvTest.h"

#include "light/render/LightCueKey.h"

using namespace Orvalis::Light;

class TestLightCueKey : public QObject
{
    Q_OBJECT
private slots:
    // The fixture and parameter columns hold the halves exactly as split, while normalized is
    // checked separately. Where splits is false both halves are expected empty, because the test
    // starts from empty strings and a failed split does not write to them. Normalising such a key
    // only trims it: "  fxDimmer  " becomes "fxDimmer" with its capital kept.
    void splitAndNormalize_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("splits");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("normalized");

        QTest::newRow("plain") << "Fixture::Dimmer" << true << "Fixture" << "Dimmer" << "Fixture::dimmer";
        QTest::newRow("blanks kept by split, dropped by normalize")
            << " fx :: Red " << true << " fx " << " Red " << "fx::red";
        QTest::newRow("alias made canonical, fixture case kept")
            << "Par-A::Intensity" << true << "Par-A" << "Intensity" << "Par-A::dimmer";
        QTest::newRow("French alias") << "u1::Rouge" << true << "u1" << "Rouge" << "u1::red";
        // The fine channel must not fold into "pan", or coarse and fine would share one key.
        QTest::newRow("fine channel keeps its own name") << "u1::Pan Fine" << true << "u1" << "Pan Fine" << "u1::pan fine";
        QTest::newRow("unknown parameter lower-cased") << "u1::MyChannel" << true << "u1" << "MyChannel" << "u1::mychannel";
        QTest::newRow("one character each side") << "a::x" << true << "a" << "x" << "a::x";
        QTest::newRow("one-letter alias") << "a::b" << true << "a" << "b" << "a::blue";
        // The parameter here is the whole of "b::c", so the alias that turns a lone "b" into
        // "blue" does not apply.
        QTest::newRow("splits at the first separator") << "a::b::c" << true << "a" << "b::c" << "a::b::c";
        // Both sides need text: with either one empty the split is refused and the key comes back
        // unchanged.
        QTest::newRow("separator first") << "::Dimmer" << false << "" << "" << "::Dimmer";
        QTest::newRow("separator last") << "fx::" << false << "" << "" << "fx::";
        QTest::newRow("no separator") << "  fxDimmer  " << false << "" << "" << "fxDimmer";
        QTest::newRow("single colon") << "fx:Dimmer" << false << "" << "" << "fx:Dimmer";
        QTest::newRow("slash is no separator") << "fx/Dimmer" << false << "" << "" << "fx/Dimmer";
        QTest::newRow("dot is no separator") << "fx.Dimmer" << false << "" << "" << "fx.Dimmer";
        QTest::newRow("separator alone") << "::" << false << "" << "" << "::";
        QTest::newRow("empty") << "" << false << "" << "" << "";
    }
    void splitAndNormalize()
    {
        QFETCH(QString, key);
        QFETCH(bool, splits);

        QString fixture;
        QString parameter;
        QCOMPARE(splitCueKey(key, &fixture, &parameter), splits);
        QTEST(fixture, "fixture");
        QTEST(parameter, "parameter");
        // Null out-pointers are accepted, for callers that only ask whether the key splits.
        QCOMPARE(splitCueKey(key, nullptr, nullptr), splits);
        QTEST(normalizeCueKey(key), "normalized");
    }

    void failedSplitLeavesOutTextsAlone()
    {
        // The texts start non-empty on purpose, since an empty start could not tell "left alone"
        // from "cleared".
        QString fixture = QStringLiteral("kept");
        QString parameter = QStringLiteral("kept too");
        QVERIFY(!splitCueKey(QStringLiteral("fx::"), &fixture, &parameter));
        QCOMPARE(fixture, QStringLiteral("kept"));
        QCOMPARE(parameter, QStringLiteral("kept too"));
    }

    // Every spelling of one parameter lands on one normalised key, which is
    // how the per-key timing tables are looked up.
    void spellingsMeetOnOneKey()
    {
        const QStringList keys = {QStringLiteral("fx::Dimmer"), QStringLiteral(" fx::dimmer"),
                                  QStringLiteral("fx :: INTENSITY "), QStringLiteral("fx::intensité")};
        for (const QString &key : keys)
            QCOMPARE(normalizeCueKey(key), QStringLiteral("fx::dimmer"));
        // Normalising twice gives the same text as normalising once, so a key may be normalised
        // again without harm.
        QCOMPARE(normalizeCueKey(normalizeCueKey(keys.last())), QStringLiteral("fx::dimmer"));
        QVERIFY(normalizeCueKey(QStringLiteral("FX::Dimmer")) != QStringLiteral("fx::dimmer"));
    }

    // The value type: every spelling of one fixture parameter is one key,
    // in a hash too; fixtures stay apart by case and by where "::" falls.
    void oneKeyForEverySpelling()
    {
        const CueKey pan(QStringLiteral(" w1 "), QStringLiteral("Pan"));
        QCOMPARE(pan.fixtureId(), QStringLiteral("w1"));
        QCOMPARE(pan.text(), QStringLiteral("w1::pan"));
        QVERIFY(pan.isValid());
        // Finding the other spellings in the set needs equal hashes as well as equality.
        QSet<CueKey> seen{pan};
        for (const QString &text : {QStringLiteral("w1::pan"), QStringLiteral("w1::PAN"), QStringLiteral(" w1 :: Pan ")}) {
            QCOMPARE(CueKey::fromText(text), pan);
            QVERIFY(seen.contains(CueKey::fromText(text)));
        }
        QCOMPARE(CueKey(QStringLiteral("w1"), QStringLiteral("intensity")),
                 CueKey(QStringLiteral("w1"), QStringLiteral("Dimmer")));
        QVERIFY(CueKey(QStringLiteral("W1"), QStringLiteral("Pan")) != pan);
        // Joined by "::" both pairs of arguments read "a::b::c", so the boundary between fixture
        // and parameter has to count in the comparison.
        QVERIFY(CueKey(QStringLiteral("a::b"), QStringLiteral("c")) != CueKey(QStringLiteral("a"), QStringLiteral("b::c")));

        // By default "::" alone separates; slash and dot are accepted only with
        // CueKeySeparators::Any.
        QVERIFY(!CueKey::fromText(QStringLiteral("w1/Pan")).isValid());
        QCOMPARE(CueKey::fromText(QStringLiteral("w1/Pan"), CueKeySeparators::Any), pan);
        QCOMPARE(CueKey::fromText(QStringLiteral(" w1.pan "), CueKeySeparators::Any), pan);
        // A half made only of blanks counts as empty, which makes the key invalid.
        QVERIFY(!CueKey::fromText(QStringLiteral("w1:: ")).isValid());
        QVERIFY(!CueKey(QStringLiteral(" "), QStringLiteral("Pan")).isValid());
        QVERIFY(!CueKey().isValid());
    }
};

ORV_TEST_MAIN(TestLightCueKey)
#include "tst_lightcuekey.moc"
