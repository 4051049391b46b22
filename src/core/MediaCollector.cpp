/*
 * Plans and carries out the gathering of files into one folder. The constructor makes the plan: it
 * merges repeated sources, keeps those already in the folder, then finds a name for each of the
 * rest. run() follows the plan entry by entry, copying through SafeWrite, and updates the
 * collected flags that collectedPath() and notCollected() read. Time may pass between plan and
 * run, so copyOne() checks its source again.
 */
#include "core/MediaCollector.h"

#include "base/SafeWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

constexpr qint64 kBlock = 64 * 1024;

// Same file for two spellings of its path.
QString identity(const QString &path)
{
    const QFileInfo info(path);
    // The canonical path is empty for a file that does not exist; the cleaned absolute path then
    // serves, so a missing source still has a key.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Names compare without case: the folder may be on a case-blind disk.
QString nameKey(const QString &name)
{
    return name.toCaseFolded();
}

QString candidateName(const QFileInfo &source, int n)
{
    if (n == 0)
        return source.fileName();
    // Only the last extension is split off: "a.tar.gz" with n = 1 gives "a.tar_1.gz".
    const QString base = source.completeBaseName();
    const QString suffix = source.suffix();
    const QString numbered = QStringLiteral("%1_%2").arg(base).arg(n);
    return suffix.isEmpty() ? numbered : numbered + QLatin1Char('.') + suffix;
}

bool sameBytes(const QString &a, const QString &b)
{
    // The type is checked before opening, as opening a FIFO could block, and differing sizes
    // settle the matter without reading.
    if (!MediaCollector::isRegularFile(b) || QFileInfo(a).size() != QFileInfo(b).size())
        return false;
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    while (!fa.atEnd()) {
        if (fa.read(kBlock) != fb.read(kBlock))
            return false;
    }
    return fb.atEnd();
}

} // namespace

MediaCollector::MediaCollector(const QStringList &sources, const QDir &folder, const QString &confine)
{
    const QString root = QDir::cleanPath(folder.absolutePath());
    const QString rootIdentity = identity(root);
    const bool allowed = confine.isEmpty() || liesInside(root, confine);
    m_confine = confine;

    for (const QString &source : sources) {
        const QString key = identity(source);
        // The first spelling of a file wins; later ones share its entry.
        if (m_index.contains(key))
            continue;
        // Inserted before the append, so the current size is the index the entry is about to get.
        m_index.insert(key, int(m_entries.size()));
        Entry entry;
        entry.source = source;
        m_entries.append(entry);
    }

    // The entries keep their defaults, Skip and not collected, so copyCount() is 0 and
    // notCollected() lists them all.
    if (!allowed)
        return;
    // Files already in the folder hold their names first.
    QSet<QString> taken;
    for (Entry &entry : m_entries) {
        const QFileInfo info(entry.source);
        if (!isRegularFile(entry.source))
            continue;
        entry.size = info.size();
        // Compares the parent folder by identity, so a source that reaches the folder by another
        // spelling or a link still matches. Files in its subfolders do not.
        if (identity(info.absolutePath()) == rootIdentity) {
            entry.action = Action::Keep;
            // Kept files count as collected from the plan on, even before run().
            entry.collected = true;
            entry.destination = root + QLatin1Char('/') + info.fileName();
            taken.insert(nameKey(info.fileName()));
        }
    }

    for (Entry &entry : m_entries) {
        if (entry.action == Action::Keep || !isRegularFile(entry.source))
            continue;
        const QFileInfo info(entry.source);
        // Ends at the first name that is not claimed in this plan and is either free on disk or
        // holds the same bytes. If "Photo.jpg" is claimed, "photo.JPG" from elsewhere becomes
        // "photo_1.JPG", because the claims ignore case.
        for (int n = 0;; ++n) {
            const QString name = candidateName(info, n);
            if (taken.contains(nameKey(name)))
                continue;
            const QString destination = root + QLatin1Char('/') + name;
            const QFileInfo target(destination);
            // exists() follows links and is false for a dangling one, so isSymLink() is needed to
            // see that the name is occupied.
            if (target.exists() || target.isSymLink()) {
                if (!sameBytes(entry.source, destination))
                    continue;
                entry.action = Action::Reuse;
            } else {
                entry.action = Action::Copy;
            }
            entry.destination = destination;
            // Reused names are claimed as well, so two sources with equal bytes still get one
            // destination each.
            taken.insert(nameKey(name));
            break;
        }
    }
}

int MediaCollector::copyCount() const
{
    int count = 0;
    for (const Entry &entry : m_entries)
        count += entry.action == Action::Copy ? 1 : 0;
    return count;
}

qint64 MediaCollector::copyBytes() const
{
    qint64 bytes = 0;
    for (const Entry &entry : m_entries)
        bytes += entry.action == Action::Copy ? entry.size : 0;
    return bytes;
}

bool MediaCollector::isRegularFile(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
#ifdef Q_OS_UNIX
    struct stat buffer;
    if (::stat(QFile::encodeName(path).constData(), &buffer) != 0 || !S_ISREG(buffer.st_mode))
        return false;
#endif
    return true;
}

bool MediaCollector::liesInside(const QString &path, const QString &root)
{
    return SafeWrite::linkedFolder(path, root).isEmpty();
}

bool MediaCollector::copyOne(Entry &entry, int index, int count, qint64 &totalDone, const Progress &progress,
                             QString &error)
{
    // Checked again: the file may have changed since the plan.
    if (!isRegularFile(entry.source)) {
        error = QStringLiteral("not a regular file");
        return false;
    }
    QFile in(entry.source);
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString();
        return false;
    }
    const qint64 size = in.size();
    QString readError;
    // Fills the destination for SafeWrite; false abandons it. readError is set only when reading
    // failed, which later tells that case from a cancelled run.
    const auto copy = [&](QIODevice &out) {
        qint64 done = 0;
        if (progress)
            progress(index, count, 0, size, totalDone);
        while (!m_cancel) {
            const QByteArray block = in.read(kBlock);
            // An empty block means the end of the file or a read error, and only in.error() tells
            // which.
            if (block.isEmpty()) {
                if (in.error() != QFileDevice::NoError) {
                    readError = in.errorString();
                    return false;
                }
                return true;
            }
            if (out.write(block) != block.size())
                return false;
            done += block.size();
            totalDone += block.size();
            if (progress)
                progress(index, count, done, size, totalDone);
        }
        return false;
    };
    // NewOnly: a file that appeared meanwhile is not overwritten. Nothing
    // of a failed or cancelled copy stays behind.
    SafeWrite::Options options;
    options.newOnly = true;
    options.confine = m_confine;
    const SafeWrite::Result result = SafeWrite::write(entry.destination, copy, options);
    if (result.ok()) {
        // Remembered so that run() can remove the file if the run is cancelled later.
        m_created.append(entry.destination);
        return true;
    }
    if (result.failure == SafeWrite::Failure::Cancelled)
        error = readError; // empty when the run was cancelled
    else
        error = result.error;
    return false;
}

bool MediaCollector::run(const Progress &progress, const Failure &failure)
{
    const int count = copyCount();
    qint64 totalDone = 0;
    int index = 0;
    for (Entry &entry : m_entries) {
        // Nothing clears m_cancel, so a request made before run() stops it here at once.
        if (m_cancel)
            break;
        if (entry.action == Action::Reuse) {
            entry.collected = true;
            continue;
        }
        if (entry.action != Action::Copy)
            continue;
        QString error;
        // index advances for failed copies too, keeping it in step with count, which covers every
        // planned copy.
        entry.collected = copyOne(entry, index++, count, totalDone, progress, error);
        // A copy stopped by cancelling leaves error empty and is not reported as a failure.
        if (!error.isEmpty() && failure)
            failure(entry.source, error);
    }
    // A request that arrives after the last copy still counts and undoes the run.
    if (!m_cancel)
        return true;

    for (const QString &path : std::as_const(m_created))
        QFile::remove(path);
    m_created.clear();
    // Reused files stay on disk but lose their mark, so after a cancelled run only kept sources
    // have a collected path.
    for (Entry &entry : m_entries)
        entry.collected = entry.action == Action::Keep;
    return false;
}

QString MediaCollector::collectedPath(const QString &source) const
{
    // Looked up by identity, so another spelling of the source finds the same entry; an unknown
    // source gives -1 and an empty result.
    const int i = m_index.value(identity(source), -1);
    return i >= 0 && m_entries.at(i).collected ? m_entries.at(i).destination : QString();
}

QStringList MediaCollector::notCollected() const
{
    QStringList sources;
    for (const Entry &entry : m_entries) {
        if (!entry.collected)
            sources.append(entry.source);
    }
    return sources;
}
