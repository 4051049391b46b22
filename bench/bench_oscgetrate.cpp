// How many "/Orvalis/get" replies the real program loses when a client asks
// 10,000 times at 20,000 requests a second. The program runs in a process
// of its own (a fresh one per run) with a scratch home and OSC on loopback;
// this bench is the client: one thread sends at the rate, another counts
// the replies. Half the cores are kept busy meanwhile. The kernel's UDP
// drop counters of the run say where datagrams were lost (a receive buffer
// that overflowed, a send that found no room).
//
// Usage: bench_oscgetrate [runs] [requests] [rate per second]
//        (5 runs of 10,000 requests at 20,000/s by default)
// The bench enters a private network namespace of its own (unshare -n) with
// only loopback up; nothing leaves the machine.

#include "BenchRuns.h"
#include "Spinners.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr quint16 kPort = 19124;
constexpr int kStartMs = 180000;
const char *const kParameter = "/Orvalis/transport/state";

QByteArray padded(QByteArray text)
{
    text.append('\0');
    while (text.size() % 4)
        text.append('\0');
    return text;
}

// "/Orvalis/get" with one string argument, or a message without one.
QByteArray oscMessage(const QByteArray &address, const QByteArray &argument = QByteArray())
{
    if (argument.isNull())
        return padded(address) + padded(",");
    return padded(address) + padded(",s") + padded(argument);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The UDP counters of /proc/net/snmp (this namespace's), by name.
QHash<QByteArray, qlonglong> udpCounters()
{
    QHash<QByteArray, qlonglong> counters;
    QFile file(QStringLiteral("/proc/net/snmp"));
    if (!file.open(QIODevice::ReadOnly))
        return counters;
    QList<QByteArray> names;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.startsWith("Udp: "))
            continue;
        const QList<QByteArray> fields = line.mid(5).simplified().split(' ');
        if (names.isEmpty()) {
            names = fields;
            continue;
        }
        for (qsizetype i = 0; i < fields.size() && i < names.size(); ++i)
            counters.insert(names.at(i), fields.at(i).toLongLong());
        break;
    }
    return counters;
}

struct Run
{
    bool ok = false;
    int replies = 0;
    double sendMs = 0;  // from the first request to the last
    double totalMs = 0; // from the first request to the last reply
    qlonglong receiveBufferErrors = 0;
    qlonglong sendBufferErrors = 0;
};

class Client
{
public:
    Client()
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The client's own buffer must not be where replies are lost.
        const int size = 8 * 1024 * 1024;
        if (::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        m_ok = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&local), sizeof local) == 0;
        m_server.sin_family = AF_INET;
        m_server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_server.sin_port = htons(kPort);
    }
    ~Client()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool ok() const { return m_ok; }
    void send(const QByteArray &datagram)
    {
        ::sendto(m_fd, datagram.constData(), size_t(datagram.size()), 0, reinterpret_cast<const sockaddr *>(&m_server),
                 sizeof m_server);
    }
    // One datagram within the time, or an empty array.
    QByteArray receive(int timeoutMs)
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return {};
        char buffer[65536];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        return n > 0 ? QByteArray(buffer, n) : QByteArray();
    }

private:
    int m_fd = -1;
    bool m_ok = false;
    sockaddr_in m_server{};
};

Run measure(int requests, int rate)
{
    Run run;
    QTemporaryDir home;
    if (!home.isValid())
        return run;
    const QString config = home.filePath(QStringLiteral("config"));
    writeFile(config + QStringLiteral("/Orvalis/Orvalis.conf"),
              "[oscApi]\nenabled=true\nlistenAddress=127.0.0.1\nlistenPort=" + QByteArray::number(kPort) + "\n");
    QDir().mkpath(home.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ORVALIS_UPDATE_BASE_URL"), QStringLiteral("https://127.0.0.1:9/"));

    Client client;
    if (!client.ok())
        return run;
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(home.path());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.start(QStringLiteral(ORVALIS_PROGRAM), {});

    // Up when it answers a ping; then the window settles a little.
    const QByteArray ping = oscMessage("/Orvalis/ping");
    QElapsedTimer clock;
    clock.start();
    bool up = false;
    while (!up && clock.elapsed() < kStartMs && program.state() != QProcess::NotRunning) {
        client.send(ping);
        up = client.receive(20).startsWith("/Orvalis/pong");
    }
    if (up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        while (!client.receive(50).isEmpty()) {
        }
        const QByteArray get = oscMessage("/Orvalis/get", kParameter);
        const QByteArray expected = padded(kParameter);
        const QHash<QByteArray, qlonglong> before = udpCounters();
        std::atomic<int> replies{0};
        std::atomic<bool> sending{true};
        std::chrono::steady_clock::time_point lastReply;
        const auto start = std::chrono::steady_clock::now();
        std::thread receiver([&] {
            // Until 1 s passes without a reply once the sending is over.
            for (;;) {
                const QByteArray reply = client.receive(1000);
                if (reply.isEmpty()) {
                    if (!sending.load())
                        break;
                    continue;
                }
                if (reply.startsWith(expected)) {
                    ++replies;
                    lastReply = std::chrono::steady_clock::now();
                }
            }
        });
        const auto period = std::chrono::nanoseconds(1000000000LL / rate);
        for (int i = 0; i < requests; ++i) {
            const auto due = start + period * i;
            while (std::chrono::steady_clock::now() < due) {
            }
            client.send(get);
        }
        const auto sent = std::chrono::steady_clock::now();
        sending = false;
        receiver.join();
        const QHash<QByteArray, qlonglong> after = udpCounters();
        run.ok = true;
        run.replies = replies.load();
        run.sendMs = std::chrono::duration<double, std::milli>(sent - start).count();
        run.totalMs = run.replies ? std::chrono::duration<double, std::milli>(lastReply - start).count() : 0;
        run.receiveBufferErrors = after.value("RcvbufErrors") - before.value("RcvbufErrors");
        run.sendBufferErrors = after.value("SndbufErrors") - before.value("SndbufErrors");
    }
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(5000);
    }
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    // Loopback only: the bench runs itself again in a network namespace of
    // its own.
    if (qEnvironmentVariable("ORVALIS_BENCH_NETNS") != QLatin1String("1")) {
        setenv("ORVALIS_BENCH_NETNS", "1", 1);
        std::vector<char *> args{const_cast<char *>("unshare"), const_cast<char *>("-n"),
                                 const_cast<char *>("sh"), const_cast<char *>("-c"),
                                 const_cast<char *>("ip link set lo up && exec \"$0\" \"$@\"")};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("unshare", args.data());
        std::fprintf(stderr, "bench_oscgetrate: cannot enter a private network namespace (unshare -n)\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const int runs = BenchRuns::runCount(argc, argv);
    const int requests = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 10000;
    const int rate = argc > 3 ? std::max(1, QByteArray(argv[3]).toInt()) : 20000;
    const int busy = std::max(1, QThread::idealThreadCount() / 2);
    const Spinners spinners(busy);
    std::printf("program: %s; %d runs of %d \"/Orvalis/get\" %s at %d/s, %d of %d cores kept busy\n", ORVALIS_PROGRAM,
                runs, requests, kParameter, rate, busy, QThread::idealThreadCount());
    QList<double> losses, sendTimes, totals;
    qlonglong receiveErrors = 0, sendErrors = 0;
    int failures = 0;
    for (int i = 0; i < runs; ++i) {
        const Run run = measure(requests, rate);
        if (!run.ok) {
            std::fprintf(stderr, "run %d: the program did not answer\n", i);
            ++failures;
            continue;
        }
        const double loss = 100.0 * (requests - run.replies) / requests;
        std::printf("run %d: %d replies, loss %.2f %%, receive-buffer drops %lld, send-buffer drops %lld\n", i,
                    run.replies, loss, run.receiveBufferErrors, run.sendBufferErrors);
        losses << loss;
        sendTimes << run.sendMs;
        totals << run.totalMs;
        receiveErrors += run.receiveBufferErrors;
        sendErrors += run.sendBufferErrors;
    }
    BenchRuns::printSummary("replies lost", losses, "%", "   goal: 0 %");
    BenchRuns::printSummary("requests sent in", sendTimes, "ms", "");
    BenchRuns::printSummary("first request to last reply", totals, "ms", "");
    std::printf("kernel UDP drops over all runs: %lld receive-buffer, %lld send-buffer\n", receiveErrors, sendErrors);
    QFile limit(QStringLiteral("/proc/sys/net/core/rmem_max"));
    std::printf("system limit of a socket's receive buffer (net.core.rmem_max): %s bytes\n",
                limit.open(QIODevice::ReadOnly) ? limit.readAll().trimmed().constData() : "unknown");
    std::printf("load average: %s\n", BenchRuns::machineLoad().constData());
    std::printf("left out: the client's own cost; replies are counted, not checked value by value\n");
    return failures ? 1 : 0;
}
