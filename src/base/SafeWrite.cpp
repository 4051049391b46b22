/*
 * Writes a file by way of a temporary one that replaces the target only at the end. Both write()
 * forms meet in the producer form, which checks the folder, lets the producer write through a
 * CheckedDevice, then compares sizes and commits. Until commit() the target is untouched, so each
 * failure after opening cancels the QSaveFile and returns a Result with a translated reason. The
 * order matters: links are looked for before a folder is made, and a failed write is reported
 * ahead of a producer that stopped.
 */
#include "base/SafeWrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace {

// The texts of the results, translated in the context "SafeWrite".
const char *const kNotWhole = QT_TRANSLATE_NOOP("SafeWrite", "the file was not written whole");
const char *const kLinked = QT_TRANSLATE_NOOP("SafeWrite", "%1 is a symbolic link: nothing is written through it.");
const char *const kOutside = QT_TRANSLATE_NOOP("SafeWrite", "%1 lies outside %2: nothing is written there.");
const char *const kNoFolder = QT_TRANSLATE_NOOP("SafeWrite", "The folder %1 could not be made.");
const char *const kExists = QT_TRANSLATE_NOOP("SafeWrite", "%1 already exists.");
const char *const kCancelled = QT_TRANSLATE_NOOP("SafeWrite", "The write was cancelled.");

QString text(const char *source)
{
    return QCoreApplication::translate("SafeWrite", source);
}

// Windows junctions redirect a folder as links do, but Qt reports them separately from symbolic
// links, so both are asked.
bool isLink(const QString &path)
{
    const QFileInfo info(path);
    return info.isSymLink() || info.isJunction();
}

// Why a write failed: the system's reason when it gave one (Qt may not
// carry it: disk full, file too large), else the file's.
QString reasonOf(int error, const QFileDevice &file)
{
    QString reason = error != 0 ? qt_error_string(error) : QString();
    if (reason.isEmpty() && file.error() != QFileDevice::NoError)
        reason = file.errorString();
    if (reason.isEmpty())
        reason = text(kNotWhole);
    return reason;
}

// Hands every write to the file and remembers the first that failed, so
// that a producer which ignores a write's result cannot hide it.
class CheckedDevice : public QIODevice
{
public:
    explicit CheckedDevice(QSaveFile &file)
        : m_file(file)
    {
    }

    // Sequential, so a producer cannot seek back and overwrite: the sum in m_given then stays
    // comparable with the file's size.
    bool isSequential() const override { return true; }
    bool failed() const { return m_failed; }
    int failure() const { return m_errno; }
    qint64 given() const { return m_given; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override
    {
        // After the first failure nothing more reaches the file, so m_errno keeps the cause and
        // not a later consequence.
        if (m_failed)
            return -1;
        // Cleared first, so that a value left by an earlier call is not taken for the reason of
        // this write.
        errno = 0;
        const qint64 written = m_file.write(data, len);
        // Counts the bytes asked for, not those accepted. In text mode Qt has already expanded the
        // line ends here, so the count matches what belongs on disk.
        m_given += len;
        if (written != len) {
            m_failed = true;
            m_errno = errno;
        }
        return written;
    }

private:
    QSaveFile &m_file;
    bool m_failed = false;
    int m_errno = 0;
    qint64 m_given = 0;
};

SafeWrite::Result failed(SafeWrite::Failure failure, const QString &error)
{
    return {failure, error};
}

} // namespace

namespace SafeWrite {

// Compares the paths as text first, then walks from root down one part at a time, and last
// compares the resolved paths. With root /shows and folder /shows/a/b it tests /shows, /shows/a
// and /shows/a/b.
QString linkedFolder(const QString &folder, const QString &root)
{
    const QString base = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    const QString target = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString relative = QDir(base).relativeFilePath(target);
    // An absolute result means there is no relative way, as between two Windows drives. The slash
    // in "../" keeps a folder whose name merely starts with two dots inside.
    if (relative == QLatin1String("..") || relative.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(relative))
        return target;
    if (isLink(base))
        return base;
    QString walked = base;
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        walked += QLatin1Char('/') + part;
        if (isLink(walked))
            return walked;
    }
    const QString canonicalBase = QFileInfo(base).canonicalFilePath();
    const QString canonicalTarget = QFileInfo(target).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist.
    if (canonicalBase.isEmpty() || canonicalTarget.isEmpty())
        return {}; // not made yet: nothing on the way was a link
    // The added slash keeps /shows2 from passing as a folder under /shows.
    if (canonicalTarget == canonicalBase || canonicalTarget.startsWith(canonicalBase + QLatin1Char('/')))
        return {};
    return target;
}

Result write(const QString &path, const QByteArray &bytes, const Options &options)
{
    // A short write returns false, but the device has noted the failure by then, so the result is
    // Write and not Cancelled.
    return write(path, [&bytes](QIODevice &device) { return device.write(bytes) == bytes.size(); }, options);
}

Result write(const QString &path, const Producer &produce, const Options &options)
{
    QString target = path;
    if (!options.confine.isEmpty()) {
        // The path checked is the path written.
        target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        const QString linked = linkedFolder(QFileInfo(target).absolutePath(), options.confine);
        if (!linked.isEmpty()) {
            const QString shown = QDir::toNativeSeparators(linked);
            // linkedFolder() returns a path for both refusals; asking again whether it is a link
            // picks the message.
            if (isLink(linked))
                return failed(Failure::Refused, text(kLinked).arg(shown));
            return failed(Failure::Refused, text(kOutside).arg(shown, QDir::toNativeSeparators(options.confine)));
        }
    }
    if (options.makeFolder) {
        const QString folder = QFileInfo(target).absolutePath();
        if (!QDir().mkpath(folder))
            return failed(Failure::Open, text(kNoFolder).arg(QDir::toNativeSeparators(folder)));
    }
    // exists() follows links and is false for a dangling one, so the link itself is asked for too.
    const auto taken = [&target] { return QFileInfo::exists(target) || QFileInfo(target).isSymLink(); };
    const QString alreadyThere = text(kExists).arg(QDir::toNativeSeparators(target));
    if (options.newOnly && taken())
        return failed(Failure::Refused, alreadyThere);

    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return failed(Failure::Open, file.errorString());
    CheckedDevice device(file);
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
    if (options.text)
        mode |= QIODevice::Text;
    device.open(mode);

    // Without a producer the result is an empty file.
    const bool produced = produce ? produce(device) : true;
    // Tested before the producer's answer: a producer may return true after a failed write, or
    // false because of it.
    if (device.failed()) {
        const QString reason = reasonOf(device.failure(), file);
        file.cancelWriting();
        return failed(Failure::Write, reason);
    }
    if (!produced) {
        file.cancelWriting();
        return failed(Failure::Cancelled, text(kCancelled));
    }
    // What is still buffered, and what reached the disk.
    errno = 0;
    // QSaveFile buffers, so a full disk may show only here, after every write has seemed to
    // succeed.
    const bool flushed = file.flush();
    const int flushErrno = flushed ? 0 : errno;
    if (!flushed || file.size() != device.given()) {
        const QString reason = reasonOf(flushErrno, file);
        file.cancelWriting();
        return failed(Failure::Write, reason);
    }
    // Asked again because another program may have made the file while the producer ran.
    if (options.newOnly && taken()) {
        file.cancelWriting();
        return failed(Failure::Refused, alreadyThere);
    }
    if (!file.commit())
        return failed(Failure::Write, reasonOf(0, file));
    return {};
}

} // namespace SafeWrite
