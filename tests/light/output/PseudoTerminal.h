#pragma once

// A pseudo-terminal pair standing in for a serial DMX device: the code under
// test opens path(), the test reads what it wrote from the master side.
// Closing the master (hangUp) is what an unplugged cable looks like.

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <algorithm>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

class PseudoTerminal
{
public:
    PseudoTerminal()
    {
        char name[128] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
            m_master = m_slave = -1;
            return;
        }
        // Raw both ways: no echo, no newline translation.
        termios tio{};
        ::tcgetattr(m_slave, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(m_slave, TCSANOW, &tio);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_path = QString::fromLocal8Bit(name);
    }
    ~PseudoTerminal()
    {
        hangUp();
        if (m_slave >= 0)
            ::close(m_slave);
    }
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool isValid() const { return m_master >= 0 && !m_path.isEmpty(); }
    QString path() const { return m_path; }
    // The test's own descriptor of the device side, for reading its settings.
    int slaveFd() const { return m_slave; }

    void hangUp()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }

    // Reads until at least `bytes` arrived or timeoutMs passed.
    QByteArray read(qsizetype bytes, int timeoutMs)
    {
        QByteArray data;
        QElapsedTimer clock;
        clock.start();
        while (data.size() < bytes) {
            const int left = timeoutMs - int(clock.elapsed());
            if (left <= 0 || !readSome(&data, left))
                break;
        }
        return data;
    }

    // Everything that arrives within ms, and when each complete chunk of
    // chunkSize bytes was complete (ms from the start).
    QByteArray readFor(int ms, qsizetype chunkSize = 0, QList<qint64> *chunkTimes = nullptr)
    {
        QByteArray data;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            const qsizetype before = data.size();
            // Never negative: poll() would wait without end.
            const int left = std::max(0, int(ms - clock.elapsed()));
            if (!readSome(&data, left))
                continue;
            if (chunkSize > 0 && chunkTimes) {
                for (qsizetype n = before / chunkSize + 1; n <= data.size() / chunkSize; ++n)
                    chunkTimes->append(clock.elapsed());
            }
        }
        return data;
    }

    // Throws away what is waiting.
    void drain() { readFor(50); }

private:
    bool readSome(QByteArray *data, int timeoutMs)
    {
        if (m_master < 0)
            return false;
        pollfd pfd{m_master, POLLIN, 0};
        if (::poll(&pfd, 1, timeoutMs) <= 0 || !(pfd.revents & POLLIN))
            return false;
        char buffer[4096];
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        data->append(buffer, n);
        return true;
    }

    int m_master = -1;
    int m_slave = -1;
    QString m_path;
};
