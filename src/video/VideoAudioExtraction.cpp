#include "video/VideoAudioExtraction.h"

#include "audio/BassEngine.h"
#include "core/Logging.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

int s_finishTimeoutMs = 300000;

constexpr qint64 kWavHeaderSize = 44;

// The cache folder in the user's own cache location, owner-only; empty when
// it cannot be made.
QString cacheFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty() || !QDir().mkpath(base))
        return {};
    const QString folder = base + QStringLiteral("/orvalis_video_audio_cache");
    const QFileDevice::Permissions ownerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder, ownerOnly) && !QFileInfo(folder).isDir())
        return {};
    QFile::setPermissions(folder, ownerOnly);
    return folder;
}

// More than a bare header, and a RIFF/WAVE header at the start.
bool isUsableWav(const QString &path)
{
    QFile file(path);
    if (file.size() <= kWavHeaderSize || !file.open(QIODevice::ReadOnly))
        return false;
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
    static const QSet<QString> audioSuffixes = {
        QStringLiteral("wav"), QStringLiteral("aif"), QStringLiteral("aiff"),
        QStringLiteral("mp3"), QStringLiteral("ogg"), QStringLiteral("flac"),
    };
    if (audioSuffixes.contains(info.suffix().toLower()))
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
    const QByteArray key = absolutePath.toUtf8() + '|'
                           + QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + '|'
                           + QByteArray::number(info.size());
    const QString cacheName = QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex());

    const QString folder = cacheFolder();
    const QString cacheFileName = cacheName + QStringLiteral(".wav");
    const QString cachePath = folder + QLatin1Char('/') + cacheFileName;
    if (!folder.isEmpty() && isUsableWav(cachePath))
        return cachePath;

    // ffmpeg overwrites a work file of our own, created exclusively.
    QString workPath;
    if (!folder.isEmpty()) {
        removeStaleWorkFiles(folder, cacheFileName);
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

    QFile::remove(cachePath);
    if (!QFile::rename(workPath, cachePath)) {
        qWarning() << "[PlayerVideo] impossible de finaliser le cache audio" << cachePath;
        QFile::remove(workPath);
        return {};
    }
    return cachePath;
}

} // namespace VideoAudioExtraction
