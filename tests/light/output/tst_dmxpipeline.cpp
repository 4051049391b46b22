/*
 * Follows DMX frames through DmxInterfaceManager, from the rendered set to what back ends receive.
 * sendAllFrames compares each frame with the one stored for its universe, passes changed ones
 * along the universe's rows, and zeroes universes that dropped out of the set. Much of what is
 * checked rests on that stored frame, which test frames, blackouts and priming share with normal
 * sending. A test adds its interfaces and rows, connects spies, sends, and then compares signals,
 * stored frames and log lines. The manager is renewed for each test.
 */
#include "OrvTest.h"

#include "FakeDmxInterface.h"
#include "LogCapture.h"
#include "light/output/ArtNetDmxInterface.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/output/VirtualDmxInterface.h"

#include <QLoggingCategory>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QUdpSocket>

using Orvalis::Light::DmxFrame;
using Orvalis::Light::DmxUniverse;

namespace {

// Channels count from 1 and the bytes from 0, so {5, 3} puts the value 3 into data[4]. Channels
// must lie within 1 to 512, the size a new frame has; those not named stay 0.
DmxFrame frameOf(int universe, std::initializer_list<std::pair<int, int>> levels, quint64 sequence = 1)
{
    DmxFrame frame;
    frame.universe = universe;
    frame.sequence = sequence;
    for (const auto &[channel, value] : levels)
        frame.data[channel - 1] = char(value);
    return frame;
}

// The key is taken from the frame itself, so key and content agree. If two frames name the same
// universe, the later one replaces the earlier.
QHash<int, DmxFrame> framesOf(std::initializer_list<DmxFrame> list)
{
    QHash<int, DmxFrame> frames;
    for (const DmxFrame &frame : list)
        frames.insert(frame.universe, frame);
    return frames;
}

// The defaults describe a row that sends; a test names the mode or the enabled flag just when the
// row should not.
DmxUniverseRoute routeOf(int universe, const QString &id, const QString &mode = QStringLiteral("Output"),
                         bool enabled = true)
{
    DmxUniverseRoute route;
    route.universe = universe;
    route.interfaceId = id;
    route.mode = mode;
    route.enabled = enabled;
    return route;
}

// "interface:universe" of every interfaceUniverseSent, in order.
QStringList sentPairs(const QSignalSpy &spy)
{
    // The signal's first argument is the interface id and the second the universe, so a send of
    // universe 2 to "a" becomes "a:2".
    QStringList result;
    for (const QList<QVariant> &args : spy)
        result.append(QStringLiteral("%1:%2").arg(args.at(0).toString()).arg(args.at(1).toInt()));
    return result;
}

// Copies the 512 channel values into a byte array, the form in which a frame holds them, so the
// two can be compared directly.
QByteArray levelsOf(const DmxUniverse &universe)
{
    return QByteArray(reinterpret_cast<const char *>(universe.data()), DmxUniverse::ChannelCount);
}

// Turns on the debug level of "orvalis.dmx", where the send trace goes,
// while it lives.
struct DmxTrace
{
    // The filter rules apply to the whole process, so just one such object should live at a time:
    // the first to be destroyed would end the trace for the other as well.
    DmxTrace() { QLoggingCategory::setFilterRules(QStringLiteral("orvalis.dmx.debug=true")); }
    ~DmxTrace() { QLoggingCategory::setFilterRules(QString()); }
    // Copying is ruled out because the destructor of a copy would reset the rules while the
    // original is still in use.
    DmxTrace(const DmxTrace &) = delete;
    DmxTrace &operator=(const DmxTrace &) = delete;
};

} // namespace

// The helpers return plain pointers to back ends whose QObject parent is the manager. Such a
// pointer is good until cleanup() destroys the manager, or until a test takes the back end out and
// deletes it.
class TestDmxPipeline : public QObject
{
    Q_OBJECT

    std::unique_ptr<DmxInterfaceManager> m_manager;

    // The id also serves as the name under which rows refer to the back end; its own universe
    // plays no part in the rows that route() adds.
    VirtualDmxInterface *addVirtual(const QString &id, int universe = 1, bool enabled = true)
    {
        DmxInterfaceDescriptor d = FakeDmxInterface::descriptorFor(id, universe);
        d.enabled = enabled;
        auto *backEnd = new VirtualDmxInterface(d, m_manager.get());
        m_manager->addInterface(backEnd);
        return backEnd;
    }
    FakeDmxInterface *addFake(const QString &id, int universe = 1)
    {
        auto *backEnd = new FakeDmxInterface(FakeDmxInterface::descriptorFor(id, universe), m_manager.get());
        m_manager->addInterface(backEnd);
        return backEnd;
    }
    // The first two arguments of setRoute tell which existing row to change. Universe 0 with no id
    // matches none, so repeated calls add rows side by side.
    void route(int universe, const QString &id) { m_manager->setRoute(0, QString(), routeOf(universe, id)); }

private slots:
    // Each test starts with a manager whose virtual test interface has no
    // row; no warning key is shared between tests.
    void init()
    {
        m_manager = std::make_unique<DmxInterfaceManager>();
        // With this row gone, the table holds nothing but what the test puts there, and the lists
        // of sent pairs can be compared exactly.
        m_manager->removeRoute(1, QStringLiteral("virtual:test"));
    }
    void cleanup()
    {
        // Destroying the manager also deletes the back ends parented to it.
        m_manager.reset();
        // Qt Test calls cleanup() after a failed test too. Were the variable left set, later tests
        // would send nothing.
        qunsetenv("ORVALIS_LIGHT_DISABLE_DMX_SEND");
    }

    // Only changed universes go out, each once to every interface routed
    // to it; the stored frame keeps the render pass's sequence.
    void sendsOnlyChangedUniverses()
    {
        VirtualDmxInterface *a = addVirtual(QStringLiteral("a"));
        VirtualDmxInterface *b = addVirtual(QStringLiteral("b"));
        route(1, QStringLiteral("a"));
        route(1, QStringLiteral("b"));
        route(2, QStringLiteral("a"));
        // Two signals with different counts: this one comes per interface and universe,
        // universeSent per universe. Three rows over two universes therefore give 3 and 2.
        QSignalSpy sent(m_manager.get(), &DmxInterfaceManager::interfaceUniverseSent);
        QSignalSpy universes(m_manager.get(), &DmxInterfaceManager::universeSent);

        m_manager->sendAllFrames(framesOf({frameOf(1, {{1, 10}}, 7), frameOf(2, {{5, 3}}, 7)}));
        QStringList pairs = sentPairs(sent);
        // The frames come from a QHash, whose order is unspecified, so pairs of different
        // universes are sorted before comparing.
        pairs.sort();
        QCOMPARE(pairs, QStringList({"a:1", "a:2", "b:1"}));
        QCOMPARE(universes.size(), 2);
        // Nobody opened this interface explicitly; the first send did.
        QVERIFY(a->isOpen());
        QCOMPARE(b->lastUniverse().channel(1), quint8(10));

        sent.clear();
        // Only the sequence number differs from the previous call. The change filter looks at the
        // channel values, so nothing goes out.
        m_manager->sendAllFrames(framesOf({frameOf(1, {{1, 10}}, 8), frameOf(2, {{5, 3}}, 8)}));
        QVERIFY(sent.isEmpty());

        // Just channel 512 of universe 1 differs, which shows that the comparison reaches the last
        // channel and that an unchanged universe 2 is left out.
        m_manager->sendAllFrames(framesOf({frameOf(1, {{1, 10}, {512, 1}}, 9), frameOf(2, {{5, 3}}, 9)}));
        // No sorting is needed here: a single universe is sent, and its rows are served in table
        // order.
        QCOMPARE(sentPairs(sent), QStringList({"a:1", "b:1"}));
        QCOMPARE(b->lastUniverse().channel(512), quint8(1));
        QCOMPARE(m_manager->lastFrame(1).sequence, quint64(9));
        QCOMPARE(m_manager->lastFrame(1).data, frameOf(1, {{1, 10}, {512, 1}}).data);
        QCOMPARE(m_manager->lastFrameForInterface(QStringLiteral("b")).sequence, quint64(9));
        QCOMPARE(m_manager->lastSentForInterface(QStringLiteral("a")).channel(512), quint8(1));
        QCOMPARE(m_manager->lastSentUniverse(2).channel(5), quint8(3));

        // Nothing goes out while back ends are being rebuilt.
        sent.clear();
        // The flag is set by hand to put the manager into the state it has during a rebuild. While
        // it is set, both ways of sending must return without storing anything, or the change
        // would count as delivered; the sequence still being 9 confirms that.
        m_manager->m_activationInProgress = true;
        m_manager->sendAllFrames(framesOf({frameOf(1, {{1, 99}})}));
        m_manager->sendUniverse(1, DmxUniverse(1));
        m_manager->m_activationInProgress = false;
        QVERIFY(sent.isEmpty());
        QCOMPARE(m_manager->lastFrame(1).sequence, quint64(9));
    }

    // An interface gets a universe once per call, however many rows name
    // it, even when the first attempt failed.
    void interfaceServedOncePerUniverse()
    {
        VirtualDmxInterface *a = addVirtual(QStringLiteral("a"));
        FakeDmxInterface *failing = addFake(QStringLiteral("f"));
        // The attempt itself still reaches the fake and is recorded there, but reports failure.
        failing->sendResult = false;
        QSignalSpy data(a, &DmxInterface::dataSent);
        QSignalSpy failed(m_manager.get(), &DmxInterfaceManager::sendFailed);
        // The table is assigned directly so that it holds identical rows twice.
        m_manager->m_routes = {routeOf(3, QStringLiteral("a")), routeOf(3, QStringLiteral("a")),
                               routeOf(3, QStringLiteral("f")), routeOf(3, QStringLiteral("f"))};

        m_manager->sendAllFrames(framesOf({frameOf(3, {{2, 200}})}));
        QCOMPARE(data.size(), 1);
        // The second row for the failing interface must not lead to another attempt, otherwise one
        // fault would be reported once per row.
        QCOMPARE(failing->sends.size(), 1);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().at(1).toString(), QStringLiteral("write error"));
    }

    // A universe that is no longer rendered gets exactly one zero frame.
    void staleUniverseClearedOnce()
    {
        addVirtual(QStringLiteral("a"));
        route(1, QStringLiteral("a"));
        route(2, QStringLiteral("a"));
        QSignalSpy sent(m_manager.get(), &DmxInterfaceManager::interfaceUniverseSent);
        m_manager->sendAllFrames(framesOf({frameOf(1, {{1, 1}}, 4), frameOf(2, {{1, 2}}, 4)}));
        // Clears the two sends of the setup, so the counts from here on cover just the zero
        // frames.
        sent.clear();

        // Universe 2 is missing from this set while its stored frame has a value, so it is
        // cleared. The zero frame takes sequence 5 from the set being sent.
        m_manager->sendAllFrames(framesOf({frameOf(1, {{1, 1}}, 5)}));
        QCOMPARE(sentPairs(sent), QStringList{"a:2"});
        QCOMPARE(m_manager->lastFrame(2).data, DmxFrame().data);
        QCOMPARE(m_manager->lastFrame(2).sequence, quint64(5));
        // The stored frame of universe 2 is zero by now, so it no longer differs and the count
        // stays at 1.
        m_manager->sendAllFrames(framesOf({frameOf(1, {{1, 1}}, 6)}));
        QCOMPARE(sent.size(), 1);

        // An empty set clears universe 1 as well. With no frame to take a sequence from, the zero
        // frame is stored with sequence 0.
        m_manager->sendAllFrames({});
        // The spy was not cleared in between, so the earlier "a:2" is still first in the list.
        QCOMPARE(sentPairs(sent), QStringList({"a:2", "a:1"}));
        QCOMPARE(m_manager->lastFrame(1).sequence, quint64(0));
        m_manager->sendAllFrames({});
        QCOMPARE(sent.size(), 2);
    }

    // Silence of a universe never sent is no change: nothing is sent or kept.
    void zeroFrameOfNewUniverseIsNotSent()
    {
        addVirtual(QStringLiteral("a"));
        route(7, QStringLiteral("a"));
        QSignalSpy sent(m_manager.get(), &DmxInterfaceManager::interfaceUniverseSent);
        m_manager->sendAllFrames(framesOf({frameOf(7, {}, 3)}));
        QVERIFY(sent.isEmpty());
        // The stored frames must not gain an entry either, so that the universe keeps counting as
        // never sent.
        QVERIFY(!m_manager->lastFrames().contains(7));
    }

    void disabledByEnvironment()
    {
        VirtualDmxInterface *a = addVirtual(QStringLiteral("a"));
        route(1, QStringLiteral("a"));
        route(2, QStringLiteral("a"));
        // Gives both universes a stored value, so that the next calls have a change in one and a
        // missing frame in the other.
        m_manager->sendAllFrames(framesOf({frameOf(1, {{1, 1}}), frameOf(2, {{1, 2}})}));
        QSignalSpy data(a, &DmxInterface::dataSent);

        // The variable takes effect on a manager that is already running, so it is looked up when
        // sending and not just once at construction.
        qputenv("ORVALIS_LIGHT_DISABLE_DMX_SEND", "1");
        m_manager->sendAllFrames(framesOf({frameOf(1, {{1, 50}}, 2)}));
        QVERIFY(data.isEmpty());
        // Universe 1 keeps the value 1 instead of 50 and universe 2 is not cleared. Because the
        // stored frames still describe what was sent, the pending differences are found again once
        // sending is allowed.
        QCOMPARE(m_manager->lastFrame(1).data, frameOf(1, {{1, 1}}).data);
        QCOMPARE(m_manager->lastFrame(2).data, frameOf(2, {{1, 2}}).data);

        qunsetenv("ORVALIS_LIGHT_DISABLE_DMX_SEND");
        m_manager->sendAllFrames(framesOf({frameOf(1, {{1, 50}}, 3)}));
        QCOMPARE(data.size(), 2); // the change and the stale universe 2
    }

    // 0 in the last column means the frame must be refused; another number is the universe under
    // which it has to go out.
    void invalidFrames_data()
    {
        QTest::addColumn<int>("universe");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<int>("sentAs");
        QTest::newRow("universe 0") << 0 << 512 << "[DmxInterfaceManager] refused invalid DMX frame 0 512" << 0;
        QTest::newRow("negative") << -3 << 512 << "[DmxInterfaceManager] refused invalid DMX frame -3 512" << 0;
        QTest::newRow("511 bytes") << 4 << 511 << "[DmxInterfaceManager] refused invalid DMX frame 4 511" << 0;
        QTest::newRow("513 bytes") << 4 << 513 << "[DmxInterfaceManager] refused invalid DMX frame 4 513" << 0;
        QTest::newRow("empty") << 4 << 0 << "[DmxInterfaceManager] refused invalid DMX frame 4 0" << 0;
        QTest::newRow("universe 40000") << 40000 << 512 << "DmxUniverse: invalid universe 40000" << 32768;
    }
    // Bad frames are refused with the universe and size and change nothing;
    // a universe above the range goes out as 32768.
    void invalidFrames()
    {
        QFETCH(int, universe);
        QFETCH(int, size);
        QFETCH(QString, warning);
        QFETCH(int, sentAs);
        addVirtual(QStringLiteral("a"));
        route(4, QStringLiteral("a"));
        // The oversized universe needs a row under its limited number, since that is the one used
        // for routing.
        route(32768, QStringLiteral("a"));
        QSignalSpy sent(m_manager.get(), &DmxInterfaceManager::universeSent);
        DmxFrame frame = frameOf(universe, {{1, 9}});
        // Shortening cuts bytes off the end; lengthening to 513 adds one byte with the value 9. At
        // 512 the frame stays as built.
        frame.data.resize(size, char(9));
        LogCapture log;
        m_manager->sendAllFrames({{universe, frame}});
        QCOMPARE(log.warnings().size(), 1);
        // Compared by its beginning, because more text may follow; the actual line is printed if
        // the check fails.
        QVERIFY2(log.warnings().first().startsWith(warning), qPrintable(log.warnings().first()));
        if (sentAs == 0) {
            QVERIFY(sent.isEmpty());
            QVERIFY(m_manager->lastFrames().isEmpty());
        } else {
            QCOMPARE(sent.size(), 1);
            QCOMPARE(sent.first().first().toInt(), sentAs);
            // The frame came in under 40000 but is stored under 32768. The search for stale
            // universes has to use the limited number as well, or the second call would take 32768
            // for missing and clear it.
            QCOMPARE(m_manager->lastFrame(sentAs).data, frame.data);
            // Not cleared as stale right after, nor sent again unchanged.
            m_manager->sendAllFrames({{universe, frame}});
            QCOMPARE(sent.size(), 1);
        }
    }

    // The warnings of a send that cannot be routed pass once per 2000 ms per
    // key; the debug trace line is written every time.
    void unroutableWarningsAreThrottled()
    {
        // The manager reads its time from this variable, so the limit of 2000 ms can be tested
        // exactly and without waiting.
        qint64 now = 4'000'000'000'000;
        m_manager->setThrottleClock([&now] { return now; });
        addFake(QStringLiteral("x"));
        route(21, QStringLiteral("x"));
        DmxInterface *x = m_manager->interfaceForId(QStringLiteral("x"));
        // Taking a back end out of the manager leaves the object alive, so the test deletes it
        // itself; the pointer had to be fetched beforehand. The row for universe 21 stays and now
        // names an interface that no longer exists.
        m_manager->removeRuntimeInterface(QStringLiteral("x"));
        delete x;

        DmxTrace trace;
        LogCapture log;
        // The value changes with each step because unchanged frames would be filtered out before
        // routing. Universe 20 has no row and universe 21 has a row without an interface, which
        // makes two separate warning keys.
        const auto step = [&](qint64 t, int value) {
            now = t;
            m_manager->sendAllFrames(framesOf({frameOf(20, {{1, value}}), frameOf(21, {{1, value}})}));
        };
        step(4'000'000'000'000, 1);
        step(4'000'000'001'000, 2);
        step(4'000'000'001'999, 3);
        QStringList warnings = log.warnings();
        warnings.sort();
        // Three steps at 0, 1000 and 1999 ms leave one warning per key, while the trace lines
        // below are counted three times.
        QCOMPARE(warnings, QStringList({"[DmxInterfaceManager] no interface for route 21 \"x\"",
                                        "[DmxInterfaceManager] no routing for universe 20"}));
        QCOMPARE(log.debugLines().filter(QStringLiteral("[DMX Pipeline] sendUniverse no routing universe=20")).size(),
                 3);
        QCOMPARE(
            log.debugLines().filter(QStringLiteral("[DMX Pipeline] route missing interface universe=21 interfaceId=x")).size(),
            3);
        // Exactly 2000 ms after the first warnings both keys may warn again, giving 2 + 2 = 4. The
        // suppressed attempts at 1000 and 1999 ms did not extend the wait.
        step(4'000'000'002'000, 4);
        QCOMPARE(log.warnings().size(), 4);
    }

    // A universe sent before whose rows are gone keeps taking each new frame
    // as its stored one (with the trace line), though nothing goes out;
    // unchanged values write nothing but the frame count.
    void unroutedUniverseKeepsItsStoredFrame()
    {
        // The clock stands still, so a repeated warning would be throttled in any case. The
        // missing warning of the second call therefore proves little; its trace lines show that no
        // routing was tried.
        qint64 now = 5'000'000'000'000;
        m_manager->setThrottleClock([&now] { return now; });
        VirtualDmxInterface *a = addVirtual(QStringLiteral("a"));
        route(8, QStringLiteral("a"));
        m_manager->sendAllFrames(framesOf({frameOf(8, {{1, 1}}, 1)}));
        // Removed after a first send, so the universe already has a stored frame while nothing is
        // left to receive it.
        m_manager->removeRoute(8, QStringLiteral("a"));
        QSignalSpy data(a, &DmxInterface::dataSent);

        DmxTrace trace;
        LogCapture log;
        m_manager->sendAllFrames(framesOf({frameOf(8, {{1, 2}}, 2)}));
        QVERIFY(data.isEmpty());
        QCOMPARE(log.debugLines().filter(QStringLiteral("sendUniverse no routing universe=8")).size(), 1);
        QCOMPARE(log.warnings(), QStringList{"[DmxInterfaceManager] no routing for universe 8"});
        QCOMPARE(m_manager->lastFrame(8).data, frameOf(8, {{1, 2}}).data);
        QCOMPARE(m_manager->lastFrame(8).sequence, quint64(2));

        log.clear();
        m_manager->sendAllFrames(framesOf({frameOf(8, {{1, 2}}, 3)}));
        QCOMPARE(log.debugLines(), QStringList{"[DMX Pipeline] sendAllFrames frames=1 changedUniverses=0"});
        QVERIFY(log.warnings().isEmpty());

        // Routed again, the unchanged values are not resent.
        route(8, QStringLiteral("a"));
        // The filter compares with the stored frame and not with what the interface last received.
        // The value 2 was stored while there was no row, so "a" still holds the old value after
        // this call; primeInterface is what replays stored values.
        m_manager->sendAllFrames(framesOf({frameOf(8, {{1, 2}}, 4)}));
        QVERIFY(data.isEmpty());
    }

    void skippedRows_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("rowEnabled");
        QTest::addColumn<bool>("interfaceEnabled");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("traceLine");
        QTest::newRow("row disabled") << "Output" << false << true << 0 << "";
        QTest::newRow("mode input") << "Input" << true << true << 0 << "";
        QTest::newRow("mode disabled") << "Disabled" << true << true << 0 << "";
        QTest::newRow("interface disabled") << "Output" << true << false << 0
                                            << "[DMX Pipeline] route disabled universe=6 interfaceId=s";
        // The mode "Input+Output" counts as one that can send, so it is the interface's own
        // direction, 1, that stops this row.
        QTest::newRow("input-only interface") << "Input+Output" << true << true << 1
                                              << "[DMX Pipeline] route input-only universe=6 interfaceId=s";
    }
    // Rows that cannot send are skipped (with a trace line when the
    // interface is the reason); the other rows of the universe still go out.
    void skippedRows()
    {
        QFETCH(QString, mode);
        QFETCH(bool, rowEnabled);
        QFETCH(bool, interfaceEnabled);
        QFETCH(int, direction);
        QFETCH(QString, traceLine);
        VirtualDmxInterface *skipped = addVirtual(QStringLiteral("s"), 1, interfaceEnabled);
        skipped->setDirectionMode(direction);
        addVirtual(QStringLiteral("t"));
        m_manager->setRoute(0, QString(), routeOf(6, QStringLiteral("s"), mode, rowEnabled));
        // A second row that can send, added after the skipped one, shows that skipping does not
        // end the work on the universe.
        route(6, QStringLiteral("t"));
        QSignalSpy sent(m_manager.get(), &DmxInterfaceManager::interfaceUniverseSent);
        DmxTrace trace;
        LogCapture log;
        m_manager->sendAllFrames(framesOf({frameOf(6, {{3, 3}})}));
        QCOMPARE(sentPairs(sent), QStringList{"t:6"});
        // An empty trace column expects no line at all, so a row that is itself the reason must be
        // passed over silently.
        const QStringList lines = log.debugLines().filter(QStringLiteral("interfaceId=s"));
        QCOMPARE(lines, traceLine.isEmpty() ? QStringList() : QStringList{traceLine});
        // The row is dropped before the interface would be opened for sending.
        QVERIFY(!skipped->isOpen());
    }

    // A failing interface is reported and the universe's other rows are
    // still served.
    void failuresAreReportedAndOthersServed()
    {
        FakeDmxInterface *closed = addFake(QStringLiteral("f1"));
        // The two fakes fail at different stages: this one cannot be opened, the next opens but
        // cannot write.
        closed->openResult = false;
        FakeDmxInterface *broken = addFake(QStringLiteral("f2"));
        broken->sendResult = false;
        VirtualDmxInterface *good = addVirtual(QStringLiteral("v"));
        // The working interface comes last, so it is reached only if both failures before it leave
        // the loop running.
        for (const char *id : {"f1", "f2", "v"})
            route(4, QString::fromLatin1(id));
        QSignalSpy failed(m_manager.get(), &DmxInterfaceManager::sendFailed);
        QSignalSpy errors(m_manager.get(), &DmxInterfaceManager::errorOccurred);

        m_manager->sendAllFrames(framesOf({frameOf(4, {{1, 1}})}));
        QCOMPARE(failed.size(), 2);
        QCOMPARE(failed.at(0), QList<QVariant>({"f1", "open refused"}));
        QCOMPARE(failed.at(1), QList<QVariant>({"f2", "write error"}));
        // Each failure text is also passed on through errorOccurred. The spy is searched rather
        // than compared whole, because other messages may be emitted there too.
        QVERIFY(errors.contains(QList<QVariant>{"open refused"}));
        QVERIFY(errors.contains(QList<QVariant>{"write error"}));
        QCOMPARE(good->lastUniverse().channel(1), quint8(1));
        QVERIFY(!closed->isOpen());
        // Only successful sends are recorded per interface, so the failing ones must not appear.
        QCOMPARE(m_manager->lastSentByInterface().keys(), QStringList{"v"});
    }

    // Priming replays the cached universes of the interface's output rows
    // through the whole send, so every output row of them receives it.
    void primeReplaysCachedUniverses()
    {
        addVirtual(QStringLiteral("a"));
        addVirtual(QStringLiteral("b"));
        VirtualDmxInterface *fresh = addVirtual(QStringLiteral("c"));
        route(1, QStringLiteral("a"));
        route(1, QStringLiteral("b"));
        route(2, QStringLiteral("b"));
        // An input row of "b" for a universe that appears in the set below; priming has to leave
        // it out.
        m_manager->setRoute(0, QString(), routeOf(3, QStringLiteral("b"), QStringLiteral("Input")));
        route(9, QStringLiteral("c"));
        m_manager->sendAllFrames(framesOf({frameOf(1, {{1, 77}}), frameOf(3, {{1, 1}})}));
        QSignalSpy sent(m_manager.get(), &DmxInterfaceManager::interfaceUniverseSent);

        m_manager->primeInterface(m_manager->interfaceForId(QStringLiteral("b")));
        // Of the rows of "b", universe 1 is replayed, universe 2 was never sent and so has nothing
        // to replay, and universe 3 is input. "a" is served too, because the replay goes to the
        // universe and not to "b" alone.
        QCOMPARE(sentPairs(sent), QStringList({"a:1", "b:1"}));
        // Universe 9 has a row but no stored frame, so nothing is sent; a null interface is
        // likewise accepted without effect.
        m_manager->primeInterface(fresh);
        m_manager->primeInterface(nullptr);
        QCOMPARE(sent.size(), 2);
    }

    // A test frame goes to the output rows of the interface's own universe,
    // which need not include the interface itself.
    void testAndBlackout()
    {
        VirtualDmxInterface *a = addVirtual(QStringLiteral("a"));
        // Its universe is 5, but the only row added for 5 names "a", which is why the test frame
        // arrives there.
        addVirtual(QStringLiteral("t"), 5);
        route(5, QStringLiteral("a"));
        QSignalSpy sent(m_manager.get(), &DmxInterfaceManager::interfaceUniverseSent);

        m_manager->testInterface(QStringLiteral("t"));
        QCOMPARE(sentPairs(sent), QStringList{"a:5"});
        QCOMPARE(a->lastUniverse().channel(1), quint8(255));
        LogCapture log;
        m_manager->testInterface(QStringLiteral("none"));
        QCOMPARE(log.warnings(), QStringList{"DmxInterfaceManager: test requested for unknown interface \"none\""});

        // The stored frame is what the filter compares with: the rendered
        // values go out again after a test.
        m_manager->sendAllFrames(framesOf({frameOf(5, {{1, 255}})}));
        // No resend: the stored test frame equals a frame with channel 1 at 255 and the rest at 0,
        // so that is exactly what a test sends.
        QCOMPARE(sent.size(), 1);
        m_manager->sendAllFrames(framesOf({frameOf(5, {{2, 4}})}));
        QCOMPARE(sent.size(), 2);

        sent.clear();
        m_manager->blackoutAll();
        QStringList pairs = sentPairs(sent);
        pairs.sort();
        // Universe 5 by its row, universe 1 as the own universe of "a".
        QCOMPARE(pairs, QStringList({"a:1", "a:5"}));
        // The blackout covers the full universe and not just the channels that were in use.
        QCOMPARE(levelsOf(a->lastUniverse()), DmxFrame().data);
        m_manager->sendAllFrames(framesOf({frameOf(5, {{2, 4}})}));
        // Two sends from the blackout and one more now: the blackout stored zeros, so rendered
        // values that went out before count as changed again.
        QCOMPARE(sent.size(), 3);
    }

    void lastFrameReaders()
    {
        addVirtual(QStringLiteral("a"));
        route(1, QStringLiteral("a"));
        route(32768, QStringLiteral("a"));
        m_manager->sendAllFrames(framesOf({frameOf(1, {{1, 1}}, 2), frameOf(32768, {{1, 2}}, 2)}));
        // Reading limits the number to the valid range: 0 and -1 read universe 1, and 40000 reads
        // 32768.
        QCOMPARE(m_manager->lastFrame(0).data, frameOf(1, {{1, 1}}).data);
        QCOMPARE(m_manager->lastFrame(40000).data, frameOf(1, {{1, 2}}).data);
        // A universe without a stored frame yields a blank one that carries the requested number
        // and sequence 0.
        const DmxFrame blank = m_manager->lastFrame(12);
        QCOMPARE(blank.universe, 12);
        QCOMPARE(blank.data, DmxFrame().data);
        QCOMPARE(blank.sequence, quint64(0));
        QCOMPARE(m_manager->lastSentUniverse(-1).channel(1), quint8(1));
        QCOMPARE(m_manager->lastSentUniverse(13).universe(), 13);
        // "A" is not "a": the lookup by id is case-sensitive here too and falls back to a blank
        // universe 1.
        QCOMPARE(m_manager->lastSentForInterface(QStringLiteral("A")).universe(), 1);
        QCOMPARE(m_manager->lastFrameForInterface(QStringLiteral("A")).data, DmxFrame().data);

        QHash<int, DmxUniverse> universes;
        DmxUniverse u(1);
        u.setChannel(3, 33);
        universes.insert(1, u);
        // This entry point takes universes without sequence numbers but fills the same stored
        // frames, so channel 3 shows up at byte 2.
        m_manager->sendAllUniverses(universes);
        QCOMPARE(m_manager->lastFrame(1).data.at(2), char(33));
    }

    // Art-Net on a real socket: each row's address reaches the packet.
    void artNetRoutesToLoopback()
    {
        QUdpSocket receiver;
        // Port 0 lets the system choose a free port, which is then passed to the back end through
        // localPort(), so no fixed port has to be available.
        QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
        DmxInterfaceDescriptor d = FakeDmxInterface::descriptorFor(QStringLiteral("artnet:loop"), 1, DmxProtocol::ArtNet);
        d.targetAddress = QStringLiteral("127.0.0.1");
        d.targetPort = receiver.localPort();
        DmxInterface *artNet = m_manager->createInterface(d);
        m_manager->addInterface(artNet);
        // Net 1, subnet 2 and universe 3 are packed into one port address: 1 * 256 + 2 * 16 + 3 =
        // 0x123. It is independent of the DMX universe, which is 1.
        m_manager->setRouteWithArtNetAddress(1, d.id, 1, 2, 3, QStringLiteral("Output"), true);
        DmxUniverseRoute derived = routeOf(18, d.id);
        // With -1 the address is derived from the DMX universe, counted from 0: 18 - 1 = 17 =
        // 0x011.
        derived.artNetSubnet = -1;
        m_manager->m_routes.append(derived);

        m_manager->sendAllFrames(framesOf({frameOf(1, {{1, 11}}), frameOf(18, {{512, 18}})}));
        QMap<int, QByteArray> packets; // port address to channel data
        // The lambda is run again until both packets have come in or 5000 ms have passed. It
        // empties the socket on each run and keeps what it has gathered in the map outside.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                while (receiver.hasPendingDatagrams()) {
                    const QByteArray bytes = receiver.receiveDatagram().data();
                    // Datagrams of another length are ignored. In an Art-Net data packet the low
                    // address byte is at 14, the high one at 15, and the channels start at 18; the
                    // casts to quint8 keep bytes above 127 from turning negative.
                    if (bytes.size() == ArtNetDmxInterface::PacketSize)
                        packets.insert(quint8(bytes.at(14)) | (quint8(bytes.at(15)) << 8), bytes.mid(18));
                }
                return packets.size() == 2;
            }(),
            5000);
        // QMap returns its keys in ascending order, so the comparison does not depend on which
        // packet arrived first.
        QCOMPARE(packets.keys(), QList<int>({0x011, 0x123}));
        QCOMPARE(packets.value(0x123).at(0), char(11));
        // Channel 512 is the last byte, so finding its value shows that the universe was
        // transmitted in full length.
        QCOMPARE(packets.value(0x011).at(511), char(18));
    }
};

ORV_TEST_MAIN(TestDmxPipeline)
#include "tst_dmxpipeline.moc"
