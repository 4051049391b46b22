#pragma once

// The two faults a file write meets on disk, made without privileges:
// - DiskFull: no file of this process may grow past a few hundred bytes
//   (RLIMIT_FSIZE); a write is cut short part way and the next one fails,
//   as on a full disk. The signal the kernel sends is ignored meanwhile.
// - ReadOnlyFolder: the folder's mode is 0555; a root process also gives up,
//   on the calling thread and while the fault lives, the capability that
//   lets root write anyway (CAP_DAC_OVERRIDE).
// Both are undone when the object goes. holds() tells whether the fault
// really stops a write here: a test checks it and fails, never skips.

#include <QDir>
#include <QFile>
#include <QString>

#include <csignal>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace WriteFaults {

class DiskFull
{
public:
    explicit DiskFull(rlim_t bytes = 256)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes < m_saved.rlim_max ? bytes : m_saved.rlim_max;
        m_set = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
        m_bytes = lowered.rlim_cur;
    }
    ~DiskFull()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    DiskFull(const DiskFull &) = delete;
    DiskFull &operator=(const DiskFull &) = delete;

    // A probe file in folder cannot take more than the limit.
    bool holds(const QString &folder) const
    {
        const QString probe = QDir(folder).filePath(QStringLiteral(".disk-full-probe"));
        QFile file(probe);
        if (!m_set || !file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray bytes(int(m_bytes) + 1024, 'x');
        const bool stopped = file.write(bytes) != bytes.size();
        file.close();
        QFile::remove(probe);
        return stopped;
    }

private:
    rlimit m_saved{};
    rlim_t m_bytes = 0;
    bool m_set = false;
    void (*m_handler)(int) = nullptr;
};

class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &folder)
        : m_folder(folder)
        , m_permissions(QFile::permissions(folder))
    {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser
                                          | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                          | QFile::ExeOther);
        if (::geteuid() == 0 && capabilities(false, m_caps)) {
            __user_cap_data_struct lowered[2] = {m_caps[0], m_caps[1]};
            lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
            m_dropped = capabilities(true, lowered);
        }
    }
    ~ReadOnlyFolder()
    {
        if (m_dropped)
            capabilities(true, m_caps);
        QFile::setPermissions(m_folder, m_permissions);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // No new file can be made in the folder.
    bool holds() const
    {
        QFile probe(QDir(m_folder).filePath(QStringLiteral(".read-only-probe")));
        if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        probe.close();
        probe.remove();
        return false;
    }

private:
    // Reads or sets this thread's capability sets.
    static bool capabilities(bool set, __user_cap_data_struct *data)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
    }

    QString m_folder;
    QFile::Permissions m_permissions;
    __user_cap_data_struct m_caps[2]{};
    bool m_dropped = false;
};

} // namespace WriteFaults
