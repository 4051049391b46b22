#pragma once

// A private JACK server with its dummy driver: a real PortAudio output device
// whose callbacks run at real-time pace. Named after the test process, so
// tests running in parallel never share one; stopped by its process id.

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

class JackTestServer
{
public:
    enum Result { Started, NotInstalled, RegistryFull, Failed };

    ~JackTestServer() { stop(); }

    // Call before the audio library first looks at its devices.
    // playbackPorts: output channels of the server's (dummy) device.
    Result start(const QString &prefix, QByteArray *log, int playbackPorts = 2)
    {
        const QString jackd = QStandardPaths::findExecutable(QStringLiteral("jackd"));
        if (jackd.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("jack_wait")).isEmpty())
            return NotInstalled;
        m_server = QStringLiteral("%1%2").arg(prefix).arg(QCoreApplication::applicationPid());
        qputenv("JACK_DEFAULT_SERVER", m_server.toUtf8());
        qputenv("JACK_NO_START_SERVER", "1");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("JACK_DEFAULT_SERVER"), m_server);
        env.insert(QStringLiteral("JACK_NO_START_SERVER"), QStringLiteral("1"));
        m_jackd.setProcessEnvironment(env);
        m_jackd.setProcessChannelMode(QProcess::MergedChannels);
        m_jackd.start(jackd, {QStringLiteral("--no-realtime"), QStringLiteral("-d"), QStringLiteral("dummy"),
                              QStringLiteral("-r"), QStringLiteral("48000"), QStringLiteral("-p"), QStringLiteral("256"),
                              QStringLiteral("-P"), QString::number(playbackPorts)});
        if (!m_jackd.waitForStarted(5000))
            return Failed;
        if (ready(10))
            return Started;
        const QByteArray output = m_jackd.readAll();
        if (log)
            *log = output;
        return output.contains("Too many servers") ? RegistryFull : Failed;
    }

    // The ports of the server whose names contain what, as jack_lsp lists them.
    QStringList ports(const QString &what)
    {
        QProcess lsp;
        lsp.setProcessEnvironment(m_jackd.processEnvironment());
        lsp.start(QStandardPaths::findExecutable(QStringLiteral("jack_lsp")), {});
        if (!lsp.waitForFinished(5000))
            return {};
        QStringList found;
        for (const QByteArray &line : lsp.readAllStandardOutput().split('\n')) {
            if (line.contains(what.toUtf8()))
                found << QString::fromUtf8(line.trimmed());
        }
        return found;
    }

    // The server goes away, as a device that disappears mid-show.
    bool terminate(int timeoutMs = 5000)
    {
        m_jackd.terminate();
        return m_jackd.waitForFinished(timeoutMs);
    }

    void stop()
    {
        if (m_jackd.state() != QProcess::NotRunning) {
            // SIGTERM: a killed server stays in JACK's registry.
            m_jackd.terminate();
            if (!m_jackd.waitForFinished(5000)) {
                m_jackd.kill();
                m_jackd.waitForFinished(5000);
            }
        }
        if (m_server.isEmpty())
            return;
        // Semaphores left by our own client of the private server.
        QDir shm(QStringLiteral("/dev/shm"));
        for (const QString &f : shm.entryList({QStringLiteral("jack_sem.*_%1_*").arg(m_server)}, QDir::Files))
            shm.remove(f);
    }

private:
    bool ready(int timeoutSeconds)
    {
        QProcess wait;
        wait.setProcessEnvironment(m_jackd.processEnvironment());
        wait.start(QStandardPaths::findExecutable(QStringLiteral("jack_wait")),
                   {QStringLiteral("-w"), QStringLiteral("-t"), QString::number(timeoutSeconds)});
        return wait.waitForFinished((timeoutSeconds + 2) * 1000) && wait.exitCode() == 0;
    }

    QProcess m_jackd;
    QString m_server;
};

// Starts the server in a QtTest initTestCase, skipping or failing as it must.
#define ORV_START_JACK(server, prefix)                                              \
    do {                                                                            \
        QByteArray jackLog;                                                         \
        switch ((server).start(QStringLiteral(prefix), &jackLog)) {                 \
        case JackTestServer::NotInstalled:                                          \
            QSKIP("jackd is not installed");                                        \
        case JackTestServer::RegistryFull:                                          \
            QSKIP("JACK's server registry is full of stale servers");               \
        case JackTestServer::Failed:                                                \
            QFAIL(jackLog.constData());                                             \
        case JackTestServer::Started:                                               \
            break;                                                                  \
        }                                                                           \
    } while (false)
