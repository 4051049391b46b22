/*
 * Checks the hand-driven clock, which starts at 1 and adds the steps it is given, and the system
 * clock, which must not run backwards.
 */
#include "OrvTest.h"

#include "light/render/LightClock.h"
#include "light/render/ManualLightClock.h"

#include <limits>

using namespace Orvalis::Light;

class TestLightClock : public QObject
{
    Q_OBJECT
private slots:
    void manualClockMovesOnlyForward_data()
    {
        QTest::addColumn<QList<qint64>>("steps");
        QTest::addColumn<qint64>("expected");

        QTest::newRow("starts at 1, never 0") << QList<qint64>{} << qint64(1);
        QTest::newRow("steps add up") << QList<qint64>{10, 5, 1000} << qint64(1016);
        QTest::newRow("zero step") << QList<qint64>{0} << qint64(1);
        // 1 + 100 gives 101, and the -50 is dropped instead of subtracted.
        QTest::newRow("negative step does not go back") << QList<qint64>{100, -50} << qint64(101);
        // 1 plus the largest qint64 would overflow, so the sum is held at that value, and the
        // further step of 5 leaves it there.
        QTest::newRow("huge step stops at the top")
            << QList<qint64>{std::numeric_limits<qint64>::max(), 5} << std::numeric_limits<qint64>::max();
    }
    void manualClockMovesOnlyForward()
    {
        QFETCH(QList<qint64>, steps);
        ManualLightClock clock;
        for (qint64 step : steps)
            clock.advance(step);
        const LightClock &asClock = clock;
        QTEST(asClock.nowMs(), "expected");
    }

    void systemClockIsSteady()
    {
        LightClock *clock = LightClock::system();
        QVERIFY(clock);
        QCOMPARE(LightClock::system(), clock);

        qint64 previous = clock->nowMs();
        QVERIFY(previous >= 1);
        // Equal readings are fine, as many reads fall into the same millisecond; a smaller one is
        // the failure.
        for (int i = 0; i < 100000; ++i) {
            const qint64 now = clock->nowMs();
            QVERIFY2(now >= previous, qPrintable(QStringLiteral("%1 after %2").arg(now).arg(previous)));
            previous = now;
        }

        const qint64 before = clock->nowMs();
        QTest::qSleep(20);
        QVERIFY(clock->nowMs() - before >= 20);
    }
};

ORV_TEST_MAIN(TestLightClock)
#include "tst_lightclock.moc"
