#pragma once

// Collects the log lines written while it lives, so that a test can check
// exactly which warnings (and enabled debug lines) a call produced.

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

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
        QStringList result;
        for (const auto &entry : m_entries) {
            if (entry.first == type)
                result.append(entry.second);
        }
        return result;
    }
    QStringList warnings() const { return lines(QtWarningMsg); }
    QStringList debugLines() const { return lines(QtDebugMsg); }
    void clear() { m_entries.clear(); }

private:
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (s_current)
            s_current->m_entries.append({type, text});
    }

    inline static LogCapture *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    QList<QPair<QtMsgType, QString>> m_entries;
};
