#include "OrvTest.h"

#include "core/AppIdentity.h"
#include "core/IdleMemoryTrim.h"

#include <QFile>
#include <QThread>

#include <thread>
#include <vector>

// The heap trim once nothing plays: one trim per move to idle, cancelled by
// a start, run on the object's thread; the free memory kept follows.

namespace {
// As the program does first, before any thread.
const bool s_memorySet = [] {
    keepFrameSizedMemory();
    return true;
}();

// The process's anonymous memory in kB (heaps, stacks), -1 when unknown.
qint64 anonymousKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
} // namespace

class TestIdleMemoryTrim : public QObject
{
    Q_OBJECT

    struct Counted
    {
        IdleMemoryTrim trim;
        int trims = 0;
        QList<bool> kept;
        QList<QThread *> threads;
        Counted()
        {
            trim.setDelayMs(0);
            trim.setTrimFunction([this] {
                ++trims;
                threads << QThread::currentThread();
            });
            trim.setKeepFunction([this](bool playing) { kept << playing; });
        }
    };

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

private slots:
    void oneTrimPerMoveToIdle_data()
    {
        // '+' something plays, '-' nothing plays, '|' the event loop runs.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("trims");
        QTest::addColumn<QList<bool>>("kept");
        QTest::newRow("last clip ends") << "+-|" << 1 << QList<bool>{true, false};
        QTest::newRow("idle told twice") << "+-|-|" << 1 << QList<bool>{true, false};
        QTest::newRow("ends reported in a row") << "+--|" << 1 << QList<bool>{true, false};
        QTest::newRow("playing told twice") << "++-|" << 1 << QList<bool>{true, false};
        QTest::newRow("a GO before the trim cancels it") << "+-+|" << 0 << QList<bool>{true, false, true};
        QTest::newRow("cancelled, then the end") << "+-+|-|" << 1 << QList<bool>{true, false, true, false};
        QTest::newRow("two shows of clips") << "+-|+-|" << 2 << QList<bool>{true, false, true, false};
        QTest::newRow("never played") << "-|" << 0 << QList<bool>{};
        QTest::newRow("still playing") << "+|" << 0 << QList<bool>{true};
        // 's': a trim asked for (a video load that ended).
        QTest::newRow("asked while idle") << "s|" << 1 << QList<bool>{};
        QTest::newRow("asked twice") << "ss|" << 1 << QList<bool>{};
        QTest::newRow("asked while playing") << "+s|" << 0 << QList<bool>{true};
        QTest::newRow("asked, then a GO") << "s+|" << 0 << QList<bool>{true};
    }

    void oneTrimPerMoveToIdle()
    {
        QFETCH(QString, steps);
        QFETCH(int, trims);
        QFETCH(QList<bool>, kept);
        Counted counted;
        for (const QChar step : steps) {
            if (step == QLatin1Char('+'))
                counted.trim.setPlaying(true);
            else if (step == QLatin1Char('-'))
                counted.trim.setPlaying(false);
            else if (step == QLatin1Char('s'))
                counted.trim.trimSoon();
            else
                settle();
        }
        QCOMPARE(counted.trims, trims);
        QCOMPARE(counted.trim.trimCount(), trims);
        QCOMPARE(counted.kept, kept);
        QVERIFY(!counted.trim.isTrimPending());
    }

    // The end comes from a mixing thread as a queued report: the trim runs
    // later on the object's thread, never on the reporting one.
    void trimRunsOnTheObjectsThread()
    {
        Counted counted;
        counted.trim.setPlaying(true);
        std::thread mixing([&counted] {
            QMetaObject::invokeMethod(&counted.trim, [&counted] { counted.trim.setPlaying(false); },
                                      Qt::QueuedConnection);
        });
        mixing.join();
        QCOMPARE(counted.trims, 0);
        QTRY_COMPARE(counted.trims, 1);
        QCOMPARE(counted.threads, QList<QThread *>{QThread::currentThread()});
    }

    // Those who free memory late are told just before the trim.
    void lateOwnersAreToldFirst()
    {
        Counted counted;
        QStringList order;
        connect(&counted.trim, &IdleMemoryTrim::aboutToTrim, this, [&order] { order << QStringLiteral("told"); });
        counted.trim.setTrimFunction([&order] { order << QStringLiteral("trimmed"); });
        counted.trim.setPlaying(true);
        counted.trim.setPlaying(false);
        settle();
        QCOMPARE(order, (QStringList{QStringLiteral("told"), QStringLiteral("trimmed")}));
    }

    // What the GUI thread freed while clips played (frames, decoded sound)
    // is kept for the next while playing and goes back to the system at the
    // trim after the end. (A worker thread's own heap keeps as much until
    // that heap serves its next thread.)
    void freedMemoryGoesBackAtIdle()
    {
        QVERIFY(s_memorySet);
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the address sanitizer's allocator is not the C library's: nothing to trim");
#endif
        IdleMemoryTrim trim;
        trim.setDelayMs(0);
        const qint64 before = anonymousKb();
        QVERIFY(before > 0);
        trim.setPlaying(true);
        constexpr int kBlocks = 12; // 1 MB each: less than kept free while playing
        {
            std::vector<std::vector<char>> blocks;
            for (int i = 0; i < kBlocks; ++i)
                blocks.emplace_back(size_t(1) << 20, char('a' + i));
        }
        QVERIFY2(anonymousKb() > before + 8 * 1024, "the freed blocks are kept while playing");
        trim.setPlaying(false);
        settle();
        QCOMPARE(trim.trimCount(), 1);
        const qint64 after = anonymousKb();
        QVERIFY2(after < before + 4 * 1024, qPrintable(QStringLiteral("%1 kB stay").arg(after - before)));
    }

    // The real trim and the real setting run and leave the heap usable.
    void realTrimLeavesTheHeapUsable()
    {
        IdleMemoryTrim trim;
        trim.setDelayMs(0);
        trim.setPlaying(true);
        std::vector<char> big(size_t(8) << 20, 'x');
        big = {};
        trim.setPlaying(false);
        settle();
        QCOMPARE(trim.trimCount(), 1);
        std::vector<char> again(size_t(8) << 20, 'y');
        QCOMPARE(again.back(), 'y');
    }
};

ORV_TEST_MAIN(TestIdleMemoryTrim)
#include "tst_idlememorytrim.moc"
