/*
 * Checks when a throttled log message may pass again, by calling logThrottleAllows with chosen
 * times instead of waiting. Each data row replays a list of offsets against one key and compares
 * the answer of each call in order, since an answer depends on the calls before it. The recorded
 * times outlive a test function, so tests must not share keys. One test leaves out the time
 * argument and so runs on the real clock.
 */
#include "OrvTest.h"

#include "light/output/LogThrottle.h"

using namespace Orvalis::Light;

namespace {
constexpr qint64 kStart = 1700000000000; // a wall-clock time, ms since the epoch
}

class TestLogThrottle : public QObject
{
    Q_OBJECT
private slots:
    // Calls for one key at the given offsets from kStart, with the expected
    // answer of each call.
    void passesOncePerInterval_data()
    {
        QTest::addColumn<int>("intervalMs");
        QTest::addColumn<QList<qint64>>("offsets");
        QTest::addColumn<QList<bool>>("passes");

        QTest::newRow("first passes, then blocked within the interval")
            << 2000 << QList<qint64>{0, 1, 1999} << QList<bool>{true, false, false};
        // Equal counts as elapsed. The pass at 2000 becomes the new start, so 3999 is only 1999 ms
        // later and is blocked, while 4000 passes.
        QTest::newRow("exactly the interval passes and restarts it")
            << 2000 << QList<qint64>{0, 2000, 3999, 4000} << QList<bool>{true, true, false, true};
        // If the blocked call at 1999 were recorded, the call at 2000 would come 1 ms after it and
        // fail.
        QTest::newRow("blocked calls do not move the recorded time")
            << 2000 << QList<qint64>{0, 1500, 1999, 2000} << QList<bool>{true, false, false, true};
        QTest::newRow("5000 ms key") << 5000 << QList<qint64>{0, 4999, 5000} << QList<bool>{true, false, true};
        QTest::newRow("interval 0 lets every call pass")
            << 0 << QList<qint64>{0, 0, 1, 1} << QList<bool>{true, true, true, true};
        QTest::newRow("negative interval lets every call pass")
            << -100 << QList<qint64>{0, 0, 5} << QList<bool>{true, true, true};
        // The early call must not be recorded either: measured from -60000, the call at 1999 would
        // be 61999 ms later and would pass.
        QTest::newRow("clock stepping back stays blocked until caught up")
            << 2000 << QList<qint64>{0, -60000, 1999, 2000} << QList<bool>{true, false, false, true};
    }
    void passesOncePerInterval()
    {
        QFETCH(int, intervalMs);
        QFETCH(QList<qint64>, offsets);
        QFETCH(QList<bool>, passes);

        // The table is process-wide: one key per row.
        const QString key = QStringLiteral("tst_%1").arg(QLatin1String(QTest::currentDataTag()));
        for (qsizetype i = 0; i < offsets.size(); ++i)
            QVERIFY2(logThrottleAllows(key, intervalMs, kStart + offsets.at(i)) == passes.at(i),
                     qPrintable(QStringLiteral("call %1 at +%2").arg(i).arg(offsets.at(i))));
    }

    void keysAreCaseSensitive()
    {
        QVERIFY(logThrottleAllows(QStringLiteral("dmx_no_route_1"), 2000, kStart));
        QVERIFY(logThrottleAllows(QStringLiteral("DMX_NO_ROUTE_1"), 2000, kStart));
        QVERIFY(logThrottleAllows(QStringLiteral("dmx_no_route_2"), 2000, kStart));
        QVERIFY(!logThrottleAllows(QStringLiteral("dmx_no_route_1"), 2000, kStart + 10));
    }

    void usesTheWallClock()
    {
        const QString key = QStringLiteral("tst_wall_clock");
        QVERIFY(logThrottleAllows(key, 60000));
        // The interval of 60000 ms leaves a slow machine ample time to get here while the key is
        // still blocked.
        QVERIFY(!logThrottleAllows(key, 60000));
        QVERIFY(logThrottleAllows(key, 0));
    }
};

ORV_TEST_MAIN(TestLogThrottle)
#include "tst_logthrottle.moc"
