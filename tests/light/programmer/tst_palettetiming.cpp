/*
 * Checks how a timing text becomes two fades and two delays in whole milliseconds, and how a
 * single number of seconds is read. Accepted and refused texts sit in separate tables: the first
 * is compared with four expected times, the second with an error message and four zeros. The last
 * pair of functions calls parseSecondsToMs directly and also watches what happens to its output
 * argument.
 */
#include "OrvTest.h"

#include "light/programmer/PaletteTiming.h"
#include "light/programmer/SecondsText.h"

#include <limits>

using namespace Orvalis::Light;

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot it is named after. Q_OBJECT in a .cpp file needs the .moc include at the bottom, or the
// class does not link.
class TestPaletteTiming : public QObject
{
    Q_OBJECT
private slots:
    void validTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fadeIn");
        QTest::addColumn<int>("fadeOut");
        QTest::addColumn<int>("delayIn");
        QTest::addColumn<int>("delayOut");

        QTest::newRow("one number sets both fades") << "5" << 5000 << 5000 << 0 << 0;
        QTest::newRow("in/out") << "3/5" << 3000 << 5000 << 0 << 0;
        QTest::newRow("asterisk works as slash") << "3*5" << 3000 << 5000 << 0 << 0;
        // The order is fade in, fade out, delay in, delay out, so 1, 5, 6 and 9 seconds give 1000,
        // 5000, 6000 and 9000.
        QTest::newRow("four parts") << "1/5*6*9" << 1000 << 5000 << 6000 << 9000;
        QTest::newRow("separators in any mix") << "1*5/6/9" << 1000 << 5000 << 6000 << 9000;
        QTest::newRow("blanks around and inside") << "  3 / 5  " << 3000 << 5000 << 0 << 0;
        QTest::newRow("tabs around") << "\t5\n" << 5000 << 5000 << 0 << 0;
        QTest::newRow("fractions") << "1.5/0.25" << 1500 << 250 << 0 << 0;
        // 0.0005 s is half a millisecond and becomes 1, while 0.0004 s is 0.4 ms and becomes 0.
        QTest::newRow("half a millisecond rounds up") << "0.0005" << 1 << 1 << 0 << 0;
        QTest::newRow("below half rounds down") << "0.0004" << 0 << 0 << 0 << 0;
        QTest::newRow("zeros") << "0/0/0/0" << 0 << 0 << 0 << 0;
        // No text at all is a valid timing of zeros, although parseSecondsToMs refuses an empty
        // text.
        QTest::newRow("empty") << "" << 0 << 0 << 0 << 0;
        QTest::newRow("blanks only") << "   \t " << 0 << 0 << 0 << 0;
        // 2147483.647 s is exactly the largest 32-bit int in milliseconds; one millisecond more is
        // refused in the table below.
        QTest::newRow("largest int") << "2147483.647" << std::numeric_limits<int>::max()
                                     << std::numeric_limits<int>::max() << 0 << 0;
    }
    void validTexts()
    {
        QFETCH(QString, text);
        const PaletteTiming timing = parsePaletteTiming(text);
        QVERIFY(timing.valid);
        QVERIFY(timing.error.isEmpty());
        QTEST(timing.fadeInMs, "fadeIn");
        QTEST(timing.fadeOutMs, "fadeOut");
        QTEST(timing.delayInMs, "delayIn");
        QTEST(timing.delayOutMs, "delayOut");
    }

    void invalidTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");

        QTest::newRow("three parts") << "1/2/3" << "Timing palette invalide: 1/2/3";
        QTest::newRow("five parts") << "1/2/3/4/5" << "Timing palette invalide: 1/2/3/4/5";
        QTest::newRow("trailing separator") << "3/" << "Timing palette invalide: 3/";
        QTest::newRow("leading separator") << "/3" << "Timing palette invalide: /3";
        // Splitting this gives four parts, an accepted count, so the refusal has to come from the
        // empty second part.
        QTest::newRow("two separators in a row") << "1//2/3" << "Timing palette invalide: 1//2/3";
        QTest::newRow("negative") << "-1" << "Timing palette invalide: -1";
        QTest::newRow("negative second part") << "3/-5" << "Timing palette invalide: 3/-5";
        QTest::newRow("decimal comma") << "0,5" << "Timing palette invalide: 0,5";
        // Read with a group separator this would pass as 1500 seconds.
        QTest::newRow("comma is no group separator") << "1,500" << "Timing palette invalide: 1,500";
        QTest::newRow("word") << "fast" << "Timing palette invalide: fast";
        QTest::newRow("unit suffix") << "5s" << "Timing palette invalide: 5s";
        // Blanks around the text are dropped from the message, those between the parts are not.
        QTest::newRow("message keeps inner blanks") << "  1 / 2 / 3  " << "Timing palette invalide: 1 / 2 / 3";
        QTest::newRow("infinity") << "inf" << "Timing palette invalide: inf";
        QTest::newRow("not a number") << "nan" << "Timing palette invalide: nan";
        QTest::newRow("just above int milliseconds") << "2147483.648" << "Timing palette invalide: 2147483.648";
        QTest::newRow("huge") << "1e10" << "Timing palette invalide: 1e10";
        QTest::newRow("beyond double") << "1e400" << "Timing palette invalide: 1e400";
        // The first three parts are good, but 9999999 s is 9999999000 ms, beyond an int.
        QTest::newRow("overflow after good parts") << "1/2/3/9999999" << "Timing palette invalide: 1/2/3/9999999";
    }
    void invalidTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        const PaletteTiming timing = parsePaletteTiming(text);
        QVERIFY(!timing.valid);
        QCOMPARE(timing.error, message);
        // Never partly filled, whatever parts were read before the bad one.
        QCOMPARE(timing.fadeInMs, 0);
        QCOMPARE(timing.fadeOutMs, 0);
        QCOMPARE(timing.delayInMs, 0);
        QCOMPARE(timing.delayOutMs, 0);
    }

    void secondsParserLeavesOutputOnRefusal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("ms");

        QTest::newRow("trimmed") << " 2.5 " << true << 2500;
        // The sign alone does not cause a refusal: -0 is not below zero, -0.001 is.
        QTest::newRow("negative zero") << "-0" << true << 0;
        QTest::newRow("exponent") << "1.5e1" << true << 15000;
        QTest::newRow("empty") << "" << false << -7;
        QTest::newRow("negative") << "-0.001" << false << -7;
        QTest::newRow("nan") << "NaN" << false << -7;
        QTest::newRow("negative infinity") << "-inf" << false << -7;
        QTest::newRow("too large") << "3000000" << false << -7;
    }
    void secondsParserLeavesOutputOnRefusal()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        // No accepted text gives a negative time, so finding -7 afterwards shows that the parser
        // wrote nothing. The refused rows expect this same number.
        int ms = -7;
        QCOMPARE(parseSecondsToMs(text, ms), accepted);
        QTEST(ms, "ms");
    }
};

ORV_TEST_MAIN(TestPaletteTiming)
#include "tst_palettetiming.moc"
