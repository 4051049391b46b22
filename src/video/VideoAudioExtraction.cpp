/*
 * Finds or makes an audio file for a media path, with a folder of WAV files as cache. Callers
 * either wait in audioSourceForVideo or ask readyAudioSource, which answers from the cache or
 * queues the work through prefetch on a single-thread pool. Both ways end in
 * extractAudioFromVideo, which has ffmpeg write a work file, renames it to its cache name and
 * trims the folder. s_running, guarded by s_runningMutex, holds the paths prefetch has queued
 * until their extraction ends; the notifier then reports the result.
 */
#include "video/VideoAudioExtraction.h"

#include "audio/BassEngine.h"
#include "base/Logging.h"
#include "core/MediaFileKey.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThreadPool>

#include <algorithm>

namespace {

// Passed to QProcess::waitForFinished, where -1 means no limit.
int s_finishTimeoutMs = 300000;

constexpr qint64 kWavHeaderSize = 44;

QString cacheFolder()
{
    // Checked and made again at each call, so a folder deleted while the program runs comes back.
    return VideoAudioExtraction::privateCacheFolder(QStringLiteral("orvalis_video_audio_cache"));
}

const QSet<QString> &audioSuffixes()
{
    // Lower case without the dot; callers lower the file's suffix before looking it up. The
    // contents are not examined.
    static const QSet<QString> suffixes = {
        QStringLiteral("wav"), QStringLiteral("aif"), QStringLiteral("aiff"),
        QStringLiteral("mp3"), QStringLiteral("ogg"), QStringLiteral("flac"),
    };
    return suffixes;
}

// Name of the cached WAV of a file: SHA-1 of its absolute path, time and size.
QString cacheFileName(const QFileInfo &info)
{
    // A video that is modified gets another name, so its former WAV is no longer found and stays
    // until trimCache removes it.
    return mediaFileDigest(info) + QStringLiteral(".wav");
}

// A cache file counts as used now: its access time is the last use, and
// the trim removes the least recently used first. The contents and the
// modification time stay.
void touch(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileAccessTime);
}

QDateTime lastUse(const QFileInfo &info)
{
    // The later of the two, because a file system that does not update access times can show one
    // older than the write.
    return std::max(info.lastRead(), info.lastModified());
}

// Files whose extraction runs or waits, by absolute path.
QMutex s_runningMutex;
QSet<QString> s_running;

QThreadPool *extractionPool()
{
    // One ffmpeg at a time: a show of many clips does not load the machine.
    // The application owns the pool: its teardown waits for the running
    // extraction and joins the thread.
    static QPointer<QThreadPool> pool;
    // The QPointer turns null when the application deletes the pool, so a dangling pointer is not
    // returned.
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(1);
    }
    return pool.data();
}

// More than a bare header, and a RIFF/WAVE header at the start.
bool isUsableWav(const QString &path)
{
    QFile file(path);
    // A missing file has size 0 and fails here too. A WAV of exactly 44 bytes is refused, as it
    // would hold no samples.
    if (file.size() <= kWavHeaderSize || !file.open(QIODevice::ReadOnly))
        return false;
    // Bytes 0 to 3 are "RIFF", 4 to 7 a size that is not checked, 8 to 11 "WAVE".
    const QByteArray head = file.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

// Work files left behind by an interrupted extraction of the same cache name.
void removeStaleWorkFiles(const QString &folder, const QString &cacheFileName)
{
    const QDir dir(folder);
    const QStringList stale =
        dir.entryList({cacheFileName + QStringLiteral(".*.part.wav")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : stale)
        QFile::remove(dir.filePath(name));
}

} // namespace

namespace VideoAudioExtraction {

QString privateCacheFolder(const QString &relativePath)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty() || !QDir().mkpath(base))
        return {};
    const QFileDevice::Permissions ownerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QString folder = base;
    const QStringList parts = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        // Dot parts are refused so that the result stays below the cache location.
        if (part == QLatin1String("..") || part == QLatin1String("."))
            return {};
        folder += QLatin1Char('/') + part;
        // Each level is a real folder of ours that only we can enter.
        const QFileInfo info(folder);
        // Tested before isDir(), which follows links and would accept a link to a folder
        // elsewhere.
        if (info.isSymLink())
            return {};
        // The second isDir() accepts a folder that another thread or process made between the
        // first test and mkdir.
        if (!info.isDir() && !QDir().mkdir(folder, ownerOnly) && !QFileInfo(folder).isDir())
            return {};
        // Applied to existing folders as well, which may have been made with wider permissions.
        if (!QFile::setPermissions(folder, ownerOnly))
            return {};
    }
    // Without parts the result is empty rather than the cache location itself, whose permissions
    // were not narrowed.
    return parts.isEmpty() ? QString() : folder;
}

int finishTimeoutMs()
{
    return s_finishTimeoutMs;
}

void setFinishTimeoutMs(int ms)
{
    s_finishTimeoutMs = ms;
}

QString audioSourceForVideo(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (audioSuffixes().contains(info.suffix().toLower()))
        return path;
    return extractAudioFromVideo(path);
}

QString extractAudioFromVideo(const QString &path)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        qWarning() << "[PlayerVideo] ffmpeg introuvable, extraction audio impossible pour" << path;
        return {};
    }

    const QFileInfo info(path);
    const QString absolutePath = info.absoluteFilePath();
    const QString folder = cacheFolder();
    // The "::" is needed: the local variable of the same name is already in scope in its own
    // initialiser and hides the function.
    const QString cacheFileName = ::cacheFileName(info);
    const QString cachePath = folder + QLatin1Char('/') + cacheFileName;
    if (!folder.isEmpty() && isUsableWav(cachePath)) {
        touch(cachePath);
        return cachePath;
    }

    // ffmpeg overwrites a work file of our own, created exclusively.
    QString workPath;
    if (!folder.isEmpty()) {
        removeStaleWorkFiles(folder, cacheFileName);
        // The work file sits beside the final one, so the rename stays within one folder. Its name
        // matches the pattern of removeStaleWorkFiles and ends in ".part.wav", which trimCache
        // skips. It must outlive this object for ffmpeg to write it, hence no auto-removal; from
        // here on the failure paths delete it themselves. As it already exists, ffmpeg needs "-y"
        // to overwrite it.
        QTemporaryFile work(cachePath + QStringLiteral(".XXXXXX.part.wav"));
        work.setAutoRemove(false);
        if (work.open())
            workPath = work.fileName();
    }
    if (workPath.isEmpty()) {
        qWarning() << "[PlayerVideo] echec extraction audio ffmpeg pour" << path;
        return {};
    }

    // "file:" keeps ffmpeg from reading a protocol in the file's name.
    const QStringList arguments = {
        QStringLiteral("-y"),
        QStringLiteral("-i"),
        QStringLiteral("file:") + absolutePath,
        QStringLiteral("-map"),
        QStringLiteral("0:a:0"),
        QStringLiteral("-vn"),
        QStringLiteral("-f"),
        QStringLiteral("wav"),
        QStringLiteral("-acodec"),
        QStringLiteral("pcm_s16le"),
        QStringLiteral("-ar"),
        QString::number(BassEngine::sampleRate),
        QStringLiteral("-ac"),
        QStringLiteral("2"),
        workPath,
    };
    qCDebug(lcPerf) << "[PlayerVideo] extraction audio ffmpeg ->" << workPath;

    QProcess process;
    // ffmpeg logs to standard error; merging the channels lets readAll() below return that log for
    // the warning.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(ffmpeg, arguments, QIODevice::ReadWrite);
    if (!process.waitForStarted(3000)) {
        qWarning() << "[PlayerVideo] impossible de lancer ffmpeg pour" << path;
        QFile::remove(workPath);
        return {};
    }

    const bool finished = process.waitForFinished(s_finishTimeoutMs);
    if (!finished) {
        process.kill();
        // kill() does not wait, so the process gets up to 5 seconds to end before its work file is
        // removed.
        process.waitForFinished(5000);
    }
    const QByteArray output = process.readAll();
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning() << "[PlayerVideo] echec extraction audio ffmpeg pour" << path;
        if (!output.isEmpty())
            qWarning().noquote() << output;
        QFile::remove(workPath);
        return {};
    }

    // QFile::rename does not overwrite. A file still under this name failed isUsableWav above or
    // appeared since, so it is replaced.
    QFile::remove(cachePath);
    if (!QFile::rename(workPath, cachePath)) {
        qWarning() << "[PlayerVideo] impossible de finaliser le cache audio" << cachePath;
        QFile::remove(workPath);
        return {};
    }
    // The new WAV is exempt, so one larger than the whole limit still survives for the caller.
    trimCache(cacheLimitBytes(), cachePath);
    return cachePath;
}

QString cacheFolderPath()
{
    return cacheFolder();
}

QString readyAudioSource(const QString &path, bool *pending)
{
    if (pending)
        *pending = false;
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    if (audioSuffixes().contains(info.suffix().toLower()))
        return path;
    // The cache is tried before looking for ffmpeg, so a WAV made earlier can be used without it.
    const QString folder = cacheFolder();
    if (!folder.isEmpty()) {
        const QString cachePath = folder + QLatin1Char('/') + cacheFileName(info);
        if (isUsableWav(cachePath)) {
            touch(cachePath);
            return cachePath;
        }
    }
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        return {};
    prefetch(path);
    // prefetch registers the path before it returns, so this is true for a new request and for one
    // queued earlier that has not ended.
    if (pending)
        *pending = isExtracting(path);
    return {};
}

bool isExtracting(const QString &path)
{
    const QMutexLocker lock(&s_runningMutex);
    return s_running.contains(QFileInfo(path).absoluteFilePath());
}

void prefetch(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || audioSuffixes().contains(info.suffix().toLower()))
        return;
    const QString folder = cacheFolder();
    if (folder.isEmpty() || isUsableWav(folder + QLatin1Char('/') + cacheFileName(info)))
        return;
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        return;
    const QString absolute = info.absoluteFilePath();
    {
        // Test and insertion share one lock, so two callers cannot both queue the same file.
        const QMutexLocker lock(&s_runningMutex);
        if (s_running.contains(absolute))
            return;
        s_running.insert(absolute);
    }
    // Fetched here rather than in the task, so that a first call does not create the object on a
    // pool thread.
    Notifier *target = notifier();
    extractionPool()->start([absolute, path, target] {
        // The absolute path keeps the task independent of later changes of the current folder; the
        // signal carries the path as the caller wrote it.
        const QString wav = extractAudioFromVideo(absolute);
        {
            const QMutexLocker lock(&s_runningMutex);
            // Removed on failure too, which allows a retry, and before the signal is posted, so
            // that a slot can call prefetch for the file again.
            s_running.remove(absolute);
        }
        // Queued to the notifier's thread, so slots called directly do not run on the pool thread.
        QMetaObject::invokeMethod(target, [target, path, wav] { emit target->soundReady(path, wav); },
                                  Qt::QueuedConnection);
    });
}

Notifier *notifier()
{
    static Notifier *instance = new Notifier(QCoreApplication::instance());
    return instance;
}

qint64 cacheLimitBytes()
{
    const qint64 megabytes = QSettings().value(QStringLiteral("video/audioCacheLimitMB"), 4096).toLongLong();
    // The product is computed in 64 bits: 4096 MB gives 4294967296, which does not fit a 32-bit
    // int.
    return (megabytes > 0 ? megabytes : 4096) * 1024 * 1024;
}

void setCacheLimitMB(int megabytes)
{
    QSettings().setValue(QStringLiteral("video/audioCacheLimitMB"), std::max(1, megabytes));
    trimCache(cacheLimitBytes());
}

void trimCache(qint64 maxBytes, const QString &keep)
{
    const QString folder = cacheFolder();
    if (folder.isEmpty())
        return;
    QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.wav")}, QDir::Files);
    // "*.wav" also matches work files, which ffmpeg may be writing; they are neither counted nor
    // removed.
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const QFileInfo &f) { return f.fileName().endsWith(QLatin1String(".part.wav")); }),
                files.end());
    qint64 total = 0;
    for (const QFileInfo &f : std::as_const(files))
        total += f.size();
    // Least recently used first.
    std::sort(files.begin(), files.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return lastUse(a) < lastUse(b); });
    // Compared as text with absolute paths below; an empty `keep` matches no file.
    const QString kept = keep.isEmpty() ? QString() : QFileInfo(keep).absoluteFilePath();
    // With files of 40, 30 and 50 MB from oldest to newest and a limit of 60 MB, the total of 120
    // falls to 80, then 50, and the newest stays. A file that cannot be removed remains in the
    // total, so the loop goes on to the next one; the kept file counts as well.
    for (const QFileInfo &f : std::as_const(files)) {
        if (total <= maxBytes)
            break;
        if (f.absoluteFilePath() == kept)
            continue;
        if (QFile::remove(f.absoluteFilePath())) {
            total -= f.size();
            qCDebug(lcPerf) << "[PlayerVideo] audio cache trimmed:" << f.fileName();
        }
    }
}

} // namespace VideoAudioExtraction
