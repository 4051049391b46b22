#pragma once

// Collects the log lines written while it lives, so that a test can check
// exactly which warnings (and enabled debug lines) a call produced. Lines of
// worker threads are collected too.

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <atomic>

class LogCapture
{
public:
    LogCapture()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines(QtMsgType type) const
    {
        const QMutexLocker locker(&m_mutex);
        QStringList result;
        for (const auto &entry : m_entries) {
            if (entry.first == type)
                result.append(entry.second);
        }
        return result;
    }
    QStringList warnings() const { return lines(QtWarningMsg); }
    QStringList debugLines() const { return lines(QtDebugMsg); }
    void clear()
    {
        const QMutexLocker locker(&m_mutex);
        m_entries.clear();
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (LogCapture *current = s_current) {
            const QMutexLocker locker(&current->m_mutex);
            current->m_entries.append({type, text});
        }
    }

    inline static std::atomic<LogCapture *> s_current = nullptr;
    mutable QMutex m_mutex;
    QtMessageHandler m_previous = nullptr;
    QList<QPair<QtMsgType, QString>> m_entries;
};
