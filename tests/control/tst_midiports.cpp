#include "OrvTest.h"

#include "JackTestServer.h"
#include "LogCapture.h"

#include "control/MidiManager.h"
#include "control/midiin/MidiInputLayer.h"

#include <QFileInfo>
#include <QSet>
#include <QSignalSpy>

#include <rtmidi/RtMidi.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

// Allocations made on any thread but the test's own while counting: JACK's
// process threads, where the MIDI callback runs, must make none.
namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_offMainAllocations{0};
std::thread::id g_mainThread;

void *counted(std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed) && std::this_thread::get_id() != g_mainThread)
        g_offMainAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}

void *countedAligned(std::size_t size, std::align_val_t align)
{
    if (g_counting.load(std::memory_order_relaxed) && std::this_thread::get_id() != g_mainThread)
        g_offMainAllocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = std::size_t(align);
    return std::aligned_alloc(a, (size + a - 1) / a * a);
}
} // namespace

void *operator new(std::size_t size)
{
    if (void *p = counted(size))
        return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size)
{
    return operator new(size);
}
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return counted(size);
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return counted(size);
}
void *operator new(std::size_t size, std::align_val_t align)
{
    if (void *p = countedAligned(size, align))
        return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size, std::align_val_t align)
{
    return operator new(size, align);
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void *p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void *p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

// A JACK MIDI output owned by the test, on its own client.
std::unique_ptr<RtMidiOut> jackOutput(const char *client)
{
    auto out = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, client);
    out->openVirtualPort("out");
    return out;
}

QString idOf(MidiManager &manager, const QString &name)
{
    for (const MidiInputInterface &port : manager.inputDevices()) {
        if (port.name == name)
            return port.id;
    }
    return {};
}

MidiInputInterface portById(MidiManager &manager, const QString &id)
{
    for (const MidiInputInterface &port : manager.inputDevices()) {
        if (port.id == id)
            return port;
    }
    return {};
}

} // namespace

class TestMidiPorts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { g_mainThread = std::this_thread::get_id(); }

    // No ALSA sequencer device and no JACK server: no port, no crash, one
    // line, and no server started behind the operator's back.
    void noInputSystem()
    {
        if (QFileInfo::exists(QStringLiteral("/dev/snd/seq")))
            QSKIP("this machine has an ALSA sequencer");
        qputenv("JACK_DEFAULT_SERVER", QByteArray("orvalis-none-") + QByteArray::number(QCoreApplication::applicationPid()));
        LogCapture log;
        MidiManager manager(makeSystemMidiInputLayer());
        manager.refreshInputDevices();
        manager.setInterfaceActive(QStringLiteral("1:0"), true);
        QVERIFY(manager.inputDevices().isEmpty());
        QCOMPARE(log.warnings().size(), 2);
        QCOMPARE(log.warnings().at(0),
                 QStringLiteral("[MidiManager] MIDI input unavailable: ALSA sequencer: no /dev/snd/seq; "
                                "JACK: no server running"));
        QVERIFY(log.warnings().at(1).startsWith(QStringLiteral("[MidiManager] cannot change unknown MIDI interface")));
        // The program's own manager, closed when the application goes. Its
        // watch would join the JACK servers of the tests below.
        QVERIFY(MidiManager::instance()->inputDevices().isEmpty());
        MidiManager::instance()->stopPortWatch();
    }

    void onJack()
    {
        JackTestServer server;
        ORV_START_JACK(server, "orvmidi");

        auto out1 = jackOutput("first");
        auto out2 = jackOutput("second");
        auto out3 = jackOutput("third");
        MidiManager manager(makeSystemMidiInputLayer());
        const QString first = idOf(manager, QStringLiteral("first:out"));
        const QString second = idOf(manager, QStringLiteral("second:out"));
        const QString third = idOf(manager, QStringLiteral("third:out"));
        QVERIFY(!first.isEmpty() && !second.isEmpty() && !third.isEmpty());

        // The device id comes from the name alone: the same in another run.
        MidiManager again(makeSystemMidiInputLayer());
        QCOMPARE(idOf(again, QStringLiteral("second:out")), second);

        // Listen opens one; its messages cross in order, without allocating
        // on JACK's threads.
        QSignalSpy state(&manager, &MidiManager::interfaceStateChanged);
        manager.setInterfaceActive(second, true);
        QCOMPARE(state.count(), 1);
        QVERIFY(portById(manager, second).active);
        QTRY_VERIFY(!server.ports(QStringLiteral("Orvalis")).isEmpty());
        // Each value once, in arrival order; a value that arrives again is
        // kept apart (a batch sent twice may arrive twice).
        QList<int> got;
        QSet<int> seen;
        QList<int> twice;
        connect(&manager, &MidiManager::rawMidiMessageReceived, this,
                [&](const QString &id, const QString &, const QByteArray &b) {
                    if (id != second || b.size() != 3 || quint8(b.at(0)) != 0xB0)
                        return;
                    const int value = b.at(1) * 128 + b.at(2);
                    if (seen.contains(value)) {
                        twice << value;
                        return;
                    }
                    seen.insert(value);
                    got << value;
                });
        int warmUps = 0;
        connect(&manager, &MidiManager::rawMidiMessageReceived, this,
                [&](const QString &, const QString &, const QByteArray &b) { warmUps += quint8(b.at(0)) == 0xB1; });
        // JACK connects the ports asynchronously: send until one arrives.
        std::vector<unsigned char> warmUp{0xB1, 0, 0};
        QTRY_VERIFY_WITH_TIMEOUT((out2->sendMessage(&warmUp), warmUps > 0), 10000);
        std::vector<unsigned char> message{0xB0, 0, 0};

        const int total = 10000;
        g_counting = true;
        // An overloaded JACK server skips a late client's cycle, and the
        // events of that cycle with it, whole or from the middle of a batch:
        // what is missing of a batch is sent again (a few times at most) and
        // must then come. A value only late, not lost, then arrives twice.
        QSet<int> resent;
        for (int sent = 0; sent < total;) {
            const int batch = std::min(50, total - sent);
            auto missing = [&] {
                QList<int> values;
                for (int i = sent; i < sent + batch; ++i) {
                    if (!seen.contains(i))
                        values << i;
                }
                return values;
            };
            for (int attempt = 0; attempt < 3 && !missing().isEmpty(); ++attempt) {
                for (int i : missing()) {
                    if (attempt > 0)
                        resent.insert(i);
                    message[1] = (unsigned char)(i / 128);
                    message[2] = (unsigned char)(i % 128);
                    out2->sendMessage(&message);
                }
                (void)QTest::qWaitFor([&] { return missing().isEmpty(); }, 5000);
            }
            QVERIFY2(missing().isEmpty(), qPrintable(QStringLiteral("batch from %1 incomplete").arg(sent)));
            sent += batch;
        }
        g_counting = false;
        QCOMPARE(g_offMainAllocations.load(), 0L);
        QCOMPARE(int(got.size()), total);
        // Arrival order holds for every value sent once.
        int last = -1;
        for (int value : std::as_const(got)) {
            if (resent.contains(value))
                continue;
            QVERIFY2(value > last, qPrintable(QStringLiteral("%1 arrived after %2").arg(value).arg(last)));
            last = value;
        }
        // A healthy server delivers each value once.
        if (resent.isEmpty()) {
            for (int value : std::as_const(twice))
                QVERIFY2(false, qPrintable(QStringLiteral("%1 arrived twice, sent once").arg(value)));
        }

        // The first unplugged: the second moves to its index and listens
        // there under its own id; the third, now at the second's index,
        // stays closed.
        out1.reset();
        QTRY_VERIFY(server.ports(QStringLiteral("first:")).isEmpty());
        LogCapture log;
        manager.refreshInputDevices();
        for (const MidiInputInterface &port : manager.inputDevices())
            QVERIFY2(port.active == (port.id == second), qPrintable(port.name));
        QCOMPARE(portById(manager, second).deviceIndex, 0);
        QVERIFY(log.warnings().isEmpty());
        warmUps = 0;
        QTRY_VERIFY_WITH_TIMEOUT((out2->sendMessage(&warmUp), warmUps > 0), 10000);
        manager.setInterfaceActive(second, false);
        QVERIFY(server.ports(QStringLiteral("Orvalis")).isEmpty());
    }

    // A JACK port that goes and comes back, seen by the manager's watch at
    // its own pace: said gone, reopened when back, and its messages come
    // through again.
    void jackPortBackListensAgain()
    {
        JackTestServer server;
        ORV_START_JACK(server, "orvmidiback");

        auto out = jackOutput("pads");
        MidiManager manager(makeSystemMidiInputLayer());
        manager.startPortWatch();
        const QString pads = idOf(manager, QStringLiteral("pads:out"));
        QVERIFY(!pads.isEmpty());
        manager.setInterfaceActive(pads, true);
        QSignalSpy said(&manager, &MidiManager::interfaceAvailabilityChanged);

        out.reset();
        QTRY_COMPARE(said.count(), 1);
        QCOMPARE(said.at(0), (QList<QVariant>{pads, QStringLiteral("pads:out"), false}));
        QVERIFY(!portById(manager, pads).available);
        QVERIFY(portById(manager, pads).active);
        QTRY_VERIFY(server.ports(QStringLiteral("Orvalis")).isEmpty());

        out = jackOutput("pads");
        QTRY_COMPARE(said.count(), 2);
        QCOMPARE(said.at(1), (QList<QVariant>{pads, QStringLiteral("pads:out"), true}));
        QVERIFY(portById(manager, pads).available);
        int got = 0;
        connect(&manager, &MidiManager::midiMessageReceived, this,
                [&](const QString &id, MidiMapping::MessageType, int, int number, int) { got += id == pads && number == 7; });
        std::vector<unsigned char> message{0xB0, 7, 100};
        QTRY_VERIFY_WITH_TIMEOUT((out->sendMessage(&message), got > 0), 10000);
    }

    // The JACK server itself stops and starts again: the program lives on,
    // says the port went and came back, and listens to it again.
    void jackServerBackListensAgain()
    {
        JackTestServer server;
        ORV_START_JACK(server, "orvmidiserver");

        auto out = jackOutput("pads");
        MidiManager manager(makeSystemMidiInputLayer());
        manager.startPortWatch();
        const QString pads = idOf(manager, QStringLiteral("pads:out"));
        QVERIFY(!pads.isEmpty());
        manager.setInterfaceActive(pads, true);
        QSignalSpy said(&manager, &MidiManager::interfaceAvailabilityChanged);

        // A client of a server that went away cannot be closed safely.
        static auto *gone = new std::vector<std::unique_ptr<RtMidiOut>>;
        gone->push_back(std::move(out));
        server.stop();
        QTRY_COMPARE_WITH_TIMEOUT(said.count(), 1, 5000);
        QCOMPARE(said.at(0).at(2).toBool(), false);
        // Refresh while the server is away, as the operator may.
        manager.refreshInputDevices();

        ORV_START_JACK(server, "orvmidiserver");
        out = jackOutput("pads");
        QTRY_COMPARE_WITH_TIMEOUT(said.count(), 2, 10000);
        QCOMPARE(said.at(1), (QList<QVariant>{pads, QStringLiteral("pads:out"), true}));
        int got = 0;
        connect(&manager, &MidiManager::midiMessageReceived, this,
                [&](const QString &id, MidiMapping::MessageType, int, int number, int) { got += id == pads && number == 7; });
        std::vector<unsigned char> message{0xB0, 7, 100};
        QTRY_VERIFY_WITH_TIMEOUT((out->sendMessage(&message), got > 0), 10000);
        manager.refreshInputDevices();
    }
};

ORV_TEST_MAIN(TestMidiPorts)
#include "tst_midiports.moc"
