// How long after its start the real program first answers OSC, with and
// without a large fixture file in the user's fixture folder: the program
// runs in a process of its own with a scratch home, OSC on loopback, and
// this bench pings it from outside until the answer comes back on the wire.
// Half the cores are kept busy meanwhile.
//
// Usage: bench_firstoscanswer [runs]   (5 runs of each case by default)
// The bench enters a private network namespace of its own (unshare -n) with
// only loopback up; nothing leaves the machine.

#include "BenchRuns.h"
#include "LargeFixtureFiles.h"
#include "Spinners.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

constexpr quint16 kPort = 19123;
constexpr int kGiveUpMs = 180000;

// An OSC message without arguments: the address and an empty type tag.
QByteArray oscMessage(const QByteArray &address)
{
    auto padded = [](QByteArray text) {
        text.append('\0');
        while (text.size() % 4)
            text.append('\0');
        return text;
    };
    return padded(address) + padded(",");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Milliseconds from the program's start to the first answer to a ping, or
// -1 when none came.
double firstAnswer(const QByteArray &fixtureFile)
{
    QTemporaryDir home;
    if (!home.isValid())
        return -1;
    const QString config = home.filePath(QStringLiteral("config"));
    const QString data = home.filePath(QStringLiteral("data"));
    writeFile(config + QStringLiteral("/Orvalis/Orvalis.conf"),
              "[oscApi]\nenabled=true\nlistenAddress=127.0.0.1\nlistenPort=" + QByteArray::number(kPort) + "\n");
    if (!fixtureFile.isEmpty())
        writeFile(data + QStringLiteral("/Orvalis/Orvalis/fixtures/acme/large.json"), fixtureFile);
    QDir().mkpath(home.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ORVALIS_UPDATE_BASE_URL"), QStringLiteral("https://127.0.0.1:9/"));

    QUdpSocket socket;
    if (!socket.bind(QHostAddress::LocalHost, 0))
        return -1;
    const QByteArray ping = oscMessage("/Orvalis/ping");

    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(home.path());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    program.start(QStringLiteral(ORVALIS_PROGRAM), {});
    double answered = -1;
    while (clock.elapsed() < kGiveUpMs && program.state() != QProcess::NotRunning) {
        socket.writeDatagram(ping, QHostAddress::LocalHost, kPort);
        if (socket.waitForReadyRead(20)) {
            const QNetworkDatagram reply = socket.receiveDatagram();
            if (reply.data().startsWith("/Orvalis/pong")) {
                answered = double(clock.nsecsElapsed()) / 1e6;
                break;
            }
        }
    }
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(5000);
    }
    return answered;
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
        std::fprintf(stderr, "bench_firstoscanswer: cannot enter a private network namespace (unshare -n)\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const int runs = BenchRuns::runCount(argc, argv);
    const Spinners busy(std::max(1, QThread::idealThreadCount() / 2));

    const struct
    {
        const char *name;
        std::function<QByteArray()> file;
    } cases[] = {
        {"first OSC answer, no file added", [] { return QByteArray(); }},
        {"first OSC answer, 100,000 fine aliases", [] { return LargeFixtureFiles::fineAliases(100000); }},
        {"first OSC answer, 100,000 pixel groups", [] { return LargeFixtureFiles::pixelGroups(100000); }},
        {"first OSC answer, native definition of 1,000,000 channels",
         [] { return LargeFixtureFiles::ownFormChannels(1000000); }},
    };
    std::printf("program: %s; %d runs per case, %d of %d cores kept busy\n", ORVALIS_PROGRAM, runs,
                std::max(1, QThread::idealThreadCount() / 2), QThread::idealThreadCount());
    int failures = 0;
    for (const auto &c : cases) {
        const QByteArray file = c.file();
        QList<double> values;
        for (int run = 0; run < runs; ++run) {
            const double ms = firstAnswer(file);
            if (ms < 0) {
                std::fprintf(stderr, "%s: no answer within %d s\n", c.name, kGiveUpMs / 1000);
                ++failures;
                continue;
            }
            values << ms;
        }
        BenchRuns::printSummary(c.name, values, "ms", "");
    }
    std::printf("load average: %s\n", BenchRuns::machineLoad().constData());
    return failures ? 1 : 0;
}
