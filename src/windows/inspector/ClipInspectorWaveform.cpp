/*
 * Gets the shown clip's waveform while the slow work runs on pool threads or in ffmpeg.
 * prepareWaveform takes the cheapest source: stored peaks, then, for a video, raw audio extracted
 * earlier, then a new extraction; other media are scanned directly. Every pool task goes through
 * startWaveformTask and comes back to deliverWaveform on the GUI thread. m_waveformRequestId
 * decides which result counts: new work raises it, and a result carrying an older number is
 * dropped. An extraction is current as long as m_extractProcess points to its process.
 */
#include "windows/inspector/ClipInspector.h"

#include "audio/waveform/WaveformCache.h"
#include "audio/waveform/WaveformPeaks.h"
#include "core/MediaFileKey.h"
#include "core/Utility.h"
#include "cues/Clip.h"
#include "video/VideoAudioExtraction.h"
#include "windows/inspector/ClipInspectorWaveform.h"
#include "windows/inspector/WaveFormEditor.h"
#include "windows/inspector/WaveFormScene.h"

#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <functional>

namespace {

// The raw files have no header, so the reader must assume exactly what ffmpeg was told to write:
// 8000 mono samples of 2 bytes, or 16000 bytes per second. The rate is not part of a raw file's
// name, so after a change here the files already stored would be read with the wrong length.
constexpr int kRawSampleRate = 8000;
constexpr int kRawChannels = 1;

using ResultTask = std::function<WaveformPreparedResult()>;

WaveformPreparedResult buildPreparedResult(bool valid, double duration, const QList<WaveformChannelLevels> &levels)
{
    WaveformPreparedResult result;
    result.valid = valid;
    result.durationSeconds = duration;
    result.levels = levels;
    if (!valid || levels.isEmpty())
        return result;
    // The lambda holds levels by reference, so the tasks must not outlive this call; waiting for
    // every result below ensures that. Channel 0 gets 50.0 and false, channel 1 gets 170.0 and
    // true.
    const auto lanesOf = [&levels](qsizetype c) {
        return buildChannelLanes(levels.at(c), 50.0 + 120.0 * double(c), c % 2 == 1);
    };
    // Long media: the channels' paths are built side by side; a wait on a
    // task not yet started runs it here.
    QList<QFuture<WaveformChannelLanes>> others;
    for (qsizetype c = 1; c < levels.size(); ++c)
        others.append(QtConcurrent::run(QThreadPool::globalInstance(), lanesOf, c));
    result.paths.reserve(levels.size());
    // Channel 0 is built on this thread and the others are appended in channel order, so paths and
    // levels share their indexes.
    result.paths.append(lanesOf(0));
    for (QFuture<WaveformChannelLanes> &other : others)
        result.paths.append(other.result());
    return result;
}

void writeWaveformCacheFile(const QString &path, const WaveformPreparedResult &result)
{
    // A cache that cannot be written is only lost time: the result stands.
    QString error;
    if (!writeWaveformFile(path, result.durationSeconds, result.levels, &error))
        qWarning().noquote() << QStringLiteral("[ClipInspector] waveform cache not written: %1").arg(path) << error;
}

bool levelsUsable(const QList<WaveformChannelLevels> &levels)
{
    // Looks at the first level of the first channel alone: without times there, nothing can be
    // drawn and the cache counts as damaged.
    return !levels.isEmpty() && !levels.first()[0].times.isEmpty();
}

// Only the first four bytes are read: the GUI thread never decodes.
bool cacheHasCurrentFormat(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDataStream stream(&file);
    qint32 format = 0;
    stream >> format;
    // A file shorter than four bytes leaves the stream in an error status and is refused as well.
    return format == kWaveformFormat && stream.status() == QDataStream::Ok;
}

// The existing cache of a file, when it has the current format; an
// outdated or unreadable one is removed.
QString usableCacheFile(const QString &path)
{
    const QString cache = findWaveformCacheFile(path);
    if (cache.isEmpty())
        return {};
    if (cacheHasCurrentFormat(cache))
        return cache;
    QFile::remove(cache);
    return {};
}

// Runs on a pool thread, so it touches no widget. An empty cachePath means the peaks are shown but
// not stored, and a failed scan is never stored.
WaveformPreparedResult scanWaveformTask(const QString &mediaPath, const QString &cachePath)
{
    const WaveformPeaks peaks = scanMediaPeaks(mediaPath);
    const WaveformPreparedResult result = buildPreparedResult(peaks.valid, peaks.durationSeconds, peaks.levels);
    if (peaks.valid && !cachePath.isEmpty())
        writeWaveformCacheFile(cachePath, result);
    return result;
}

// Headerless signed 16-bit little-endian frames.
WaveformPreparedResult readExtractedAudioTask(const QString &rawPath, int sampleRate, int channels,
                                              const QString &cachePath)
{
    const WaveformPeaks peaks = scanRawS16lePeaks(rawPath, sampleRate, channels);
    if (!peaks.valid)
        return buildPreparedResult(false, 0.0, {});
    const WaveformPreparedResult result = buildPreparedResult(true, peaks.durationSeconds, peaks.levels);
    if (!cachePath.isEmpty())
        writeWaveformCacheFile(cachePath, result);
    return result;
}

// Reads a cache file; one that fails here would fail every time, so it is
// removed and its peaks are made again in the same request.
WaveformPreparedResult loadWaveformCacheTask(const QString &cachePath, const ResultTask &remake)
{
    double duration = 0.0;
    QList<WaveformChannelLevels> levels;
    QString reason;
    if (readWaveformFile(cachePath, &duration, &levels, &reason)) {
        if (levelsUsable(levels))
            return buildPreparedResult(true, duration, levels);
        reason = QStringLiteral("no peaks");
    }
    qWarning().noquote() << QStringLiteral("[ClipInspector] damaged waveform cache removed: %1 (%2)")
                                .arg(cachePath, reason);
    QFile::remove(cachePath);
    // The remake function writes a new cache itself if it has a target, so the next request finds
    // a good file again.
    return remake ? remake() : buildPreparedResult(false, 0.0, {});
}

// The extraction files of a video: raw audio named by the media's digest in
// an owner-only cache folder, and the partial file ffmpeg writes. Empty when
// the media file does not exist or the folder cannot be made.
QString videoAudioCachePath(const QString &mediaPath, QString *partPath)
{
    const QFileInfo info(mediaPath);
    if (mediaPath.isEmpty() || !info.exists())
        return {};
    const QString folder =
        VideoAudioExtraction::privateCacheFolder(QStringLiteral("orvalis_video_waveform_cache/v2"));
    if (folder.isEmpty())
        return {};
    // The partial file lies in the same folder, which keeps the final rename a move within one
    // file system. A digest abc gives abc.raw and abc.raw.part.raw.
    const QString raw = folder + QLatin1Char('/') + mediaFileDigest(info) + QStringLiteral(".raw");
    if (partPath)
        *partPath = raw + QStringLiteral(".part.raw");
    return raw;
}

// Peaks of a video's raw audio always go to the show folder's place.
QString rawCacheTarget(const QString &rawPath)
{
    // Without the raw file there is no target, and the reading tasks take an empty target as a
    // request not to store.
    if (!QFileInfo::exists(rawPath))
        return {};
    return waveformCachePlaces(waveformCacheName(rawPath)).showPlace;
}

// A missing file and an empty one both give 0, so callers test for more than 0 to know that there
// is audio to read.
qint64 fileSize(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

void showDurationOnly(WaveFormScene *scene, WaveFormEditor *view, double knownSeconds)
{
    if (scene)
        scene->setDurationOnly(knownSeconds);
    if (view)
        view->updateMinimumScale();
}

// Stops an extraction without waiting for it: the GUI thread never blocks
// on ffmpeg. Whatever it still wrote is removed once it is gone.
void discardProcess(QProcess *process, const QString &partPath)
{
    // Disconnected first, so that the kill below does not reach the handlers set in
    // extractVideoAudio, which would treat it as a failed extraction.
    QObject::disconnect(process, nullptr, nullptr, nullptr);
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    // The process object must live until ffmpeg has ended, so its deletion waits for the finished
    // signal.
    QObject::connect(process, &QProcess::finished, process, [process, partPath] {
        if (!partPath.isEmpty())
            QFile::remove(partPath);
        process->deleteLater();
    });
    process->kill();
}

} // namespace

// Runs a task on the pool and brings its result back to the GUI thread. The caller raises
// m_waveformRequestId beforehand, as the number is copied here and compared on delivery. Clip,
// scene and view are held by QPointer because they can be deleted while the task runs.
template <typename Task>
void ClipInspector::startWaveformTask(Clip *clip, WaveFormScene *scene, WaveFormEditor *view, double knownSeconds,
                                      Task &&task)
{
    auto *watcher = new QFutureWatcher<WaveformPreparedResult>(this);
    m_waveformWatcher = watcher;
    const int requestId = m_waveformRequestId;
    connect(watcher, &QFutureWatcherBase::finished, this,
            [this, watcher, requestId, guardedClip = QPointer<Clip>(clip), guardedScene = QPointer<WaveFormScene>(scene),
             guardedView = QPointer<WaveFormEditor>(view), knownSeconds] {
                deliverWaveform(watcher, requestId, guardedClip, guardedScene, guardedView, knownSeconds);
            });
    // The future is set after the connection, or a task that ends very quickly could finish before
    // anyone listens.
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), std::forward<Task>(task)));
}

void ClipInspector::prepareWaveform(Clip *clip, WaveFormScene *scene, WaveFormEditor *view, double knownSeconds)
{
    // Comes before the argument check, so a call with a null clip, scene or view still ends the
    // work for the previous clip.
    cancelWaveformWork();
    if (!clip || !scene || !view)
        return;
    const bool video = clip->type() == Utility::Video;
    const QString mediaPath = clip->absoluteFilepath();
    if (mediaPath.isEmpty() || !QFileInfo::exists(mediaPath)) {
        scene->setDurationOnly(knownSeconds);
        view->updateMinimumScale();
        // Logs the missing file.
        showWaveformOrRelink(clip, view, video ? m_video.relink : m_audio.relink);
        return;
    }
    if (!video) {
        loadOrScanWaveform(clip, scene, view, mediaPath, knownSeconds);
        return;
    }

    QString partPath;
    const QString rawPath = videoAudioCachePath(mediaPath, &partPath);
    if (rawPath.isEmpty()) {
        showDurationOnly(scene, view, knownSeconds);
        return;
    }
    // Stored peaks come first, as they spare both ffmpeg and the scan of the raw audio.
    if (!usableCacheFile(rawPath).isEmpty()) {
        loadOrScanWaveform(clip, scene, view, rawPath, knownSeconds);
        return;
    }
    // An empty raw file counts as absent, so the audio is extracted again.
    if (fileSize(rawPath) > 0) {
        readExtractedAudio(clip, scene, view, rawPath, knownSeconds);
        return;
    }
    scene->showPlaceholder();
    view->updateMinimumScale();
    extractVideoAudio(clip, scene, view, mediaPath, rawPath, partPath, knownSeconds);
}

// Shows stored peaks or makes them anew. For a video, prepareWaveform passes the raw audio's path
// as mediaPath, not the video's own, so the existence check and the cache lookup concern the raw
// file.
void ClipInspector::loadOrScanWaveform(Clip *clip, WaveFormScene *scene, WaveFormEditor *view,
                                       const QString &mediaPath, double knownSeconds)
{
    ++m_waveformRequestId;
    forgetWaveformWatcher();
    if (!clip || !scene || !view)
        return;
    const bool video = clip->type() == Utility::Video;
    if (mediaPath.isEmpty() || !QFileInfo::exists(mediaPath)) {
        if (!mediaPath.isEmpty())
            qWarning().noquote() << QStringLiteral("[MEDIA] missing file: %1").arg(mediaPath);
        scene->setDurationOnly(knownSeconds);
        view->updateMinimumScale();
        showWaveformOrRelink(clip, view, video ? m_video.relink : m_audio.relink);
        return;
    }
    scene->showPlaceholder();
    view->updateMinimumScale();

    // A video's peaks come from its extracted raw audio, which only this
    // reader understands; other media are decoded.
    ResultTask remake;
    // The cache target is worked out now, on the calling thread, and travels with the task. The
    // same function serves as the fallback for a damaged cache and as the whole task when there is
    // none.
    if (video) {
        remake = [rawPath = mediaPath, target = rawCacheTarget(mediaPath)] {
            return readExtractedAudioTask(rawPath, kRawSampleRate, kRawChannels, target);
        };
    } else {
        remake = [mediaPath, target = newWaveformCacheFile(mediaPath)] { return scanWaveformTask(mediaPath, target); };
    }
    const QString cache = usableCacheFile(mediaPath);
    if (!cache.isEmpty()) {
        startWaveformTask(clip, scene, view, knownSeconds,
                          [cache, remake] { return loadWaveformCacheTask(cache, remake); });
        return;
    }
    startWaveformTask(clip, scene, view, knownSeconds, std::move(remake));
}

// Makes running work irrelevant without waiting for it. A pool task cannot be interrupted here: it
// runs to its end and may still store its peaks, but its result carries an old number.
void ClipInspector::cancelWaveformWork()
{
    ++m_waveformRequestId;
    stopExtraction();
}

// Deleting the watcher does not stop its task. If its finished signal still arrives before the
// deletion, the request number rejects the result.
void ClipInspector::forgetWaveformWatcher()
{
    if (m_waveformWatcher)
        m_waveformWatcher->deleteLater();
    m_waveformWatcher = nullptr;
}

// Starts ffmpeg on the video's first audio track and returns at once. One of three handlers ends
// the run: finished, errorOccurred or the time limit. Each first checks that its process is still
// m_extractProcess, so a run that was replaced or stopped changes nothing.
void ClipInspector::extractVideoAudio(Clip *clip, WaveFormScene *scene, WaveFormEditor *view,
                                      const QString &mediaPath, const QString &rawPath, const QString &partPath,
                                      double knownSeconds)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (program.isEmpty() || mediaPath.isEmpty() || rawPath.isEmpty() || partPath.isEmpty()) {
        showDurationOnly(scene, view, knownSeconds);
        return;
    }
    // One extraction runs at a time for the inspector, and the three fields below describe that
    // one, so the former is let go before they are set.
    stopExtraction();
    QFile::remove(partPath);

    auto *process = new QProcess(this);
    m_extractProcess = process;
    m_extractPartPath = partPath;
    m_extractRawPath = rawPath;

    // "file:" keeps ffmpeg from reading a protocol in the file's name.
    const QStringList arguments = {
        QStringLiteral("-y"),    QStringLiteral("-i"),
        QStringLiteral("file:") + QFileInfo(mediaPath).absoluteFilePath(),
        QStringLiteral("-map"),  QStringLiteral("0:a:0"),
        QStringLiteral("-vn"),   QStringLiteral("-f"),
        QStringLiteral("s16le"), QStringLiteral("-ar"),
        QString::number(kRawSampleRate), QStringLiteral("-ac"),
        QString::number(kRawChannels), partPath,
    };

    const QPointer<QProcess> guardedProcess = process;
    const QPointer<Clip> guardedClip = clip;
    const QPointer<WaveFormScene> guardedScene = scene;
    const QPointer<WaveFormEditor> guardedView = view;
    const auto isCurrent = [this, guardedClip, guardedScene, guardedView] {
        return guardedClip && guardedClip == m_clip && guardedScene && guardedView;
    };

    connect(process, &QProcess::finished, this,
            [this, guardedProcess, guardedClip, guardedScene, guardedView, isCurrent, rawPath, partPath,
             knownSeconds](int exitCode, QProcess::ExitStatus status) {
                if (!guardedProcess || guardedProcess != m_extractProcess)
                    return;
                // The fields are cleared before anything else, because readExtractedAudio and
                // later requests must not find a finished process there.
                m_extractProcess = nullptr;
                m_extractPartPath.clear();
                m_extractRawPath.clear();
                if (exitCode == 0 && status == QProcess::NormalExit && fileSize(partPath) > 0) {
                    // The raw file only ever appears whole.
                    QFile::remove(rawPath);
                    if (!QFile::rename(partPath, rawPath))
                        QFile::remove(partPath);
                } else {
                    QFile::remove(partPath);
                }
                // The files are settled before the clip is checked, so audio extracted for a clip
                // no longer shown remains for a later request.
                if (isCurrent() && fileSize(rawPath) > 0)
                    readExtractedAudio(guardedClip, guardedScene, guardedView, rawPath, knownSeconds);
                else if (isCurrent())
                    showDurationOnly(guardedScene, guardedView, knownSeconds);
                guardedProcess->deleteLater();
            });
    // A program that fails to start sends no finished signal, so this handler has to clean up and
    // show the duration itself.
    connect(process, &QProcess::errorOccurred, this,
            [this, guardedProcess, guardedScene, guardedView, isCurrent, partPath, knownSeconds](QProcess::ProcessError) {
                if (!guardedProcess || guardedProcess != m_extractProcess)
                    return;
                m_extractProcess = nullptr;
                m_extractPartPath.clear();
                m_extractRawPath.clear();
                QFile::remove(partPath);
                discardProcess(guardedProcess, partPath);
                if (isCurrent())
                    showDurationOnly(guardedScene, guardedView, knownSeconds);
            });

    // An extraction that never ends is given up like a failed one.
    auto *limit = new QTimer(process);
    limit->setSingleShot(true);
    limit->setInterval(VideoAudioExtraction::finishTimeoutMs());
    connect(limit, &QTimer::timeout, this, [this, guardedProcess, guardedScene, guardedView, isCurrent, knownSeconds] {
        if (!guardedProcess || guardedProcess != m_extractProcess)
            return;
        qWarning().noquote() << QStringLiteral("[ClipInspector] ffmpeg took too long, audio extraction stopped");
        // stopExtraction cuts the process's signals, so neither of the other handlers will run and
        // the duration must be shown from here.
        stopExtraction();
        if (isCurrent())
            showDurationOnly(guardedScene, guardedView, knownSeconds);
    });

    // Nothing is read from ffmpeg and nothing is typed into it.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(program, arguments, QIODevice::ReadOnly);
    // A failed start can be reported from within start(), in which case the error handler has
    // already cleared m_extractProcess and no time limit is needed.
    if (m_extractProcess == process)
        limit->start();
}

// Makes peaks from a raw file already on disk, without looking for stored ones: prepareWaveform
// has done so, and audio just extracted has to be scanned anyway.
void ClipInspector::readExtractedAudio(Clip *clip, WaveFormScene *scene, WaveFormEditor *view,
                                       const QString &rawPath, double knownSeconds)
{
    ++m_waveformRequestId;
    forgetWaveformWatcher();
    const QString target = rawCacheTarget(rawPath);
    if (scene && view) {
        scene->showPlaceholder();
        view->updateMinimumScale();
    }
    startWaveformTask(clip, scene, view, knownSeconds, [rawPath, target] {
        return readExtractedAudioTask(rawPath, kRawSampleRate, kRawChannels, target);
    });
}

void ClipInspector::stopExtraction()
{
    const QPointer<QProcess> process = m_extractProcess;
    const QString partPath = m_extractPartPath;
    // The fields are copied and cleared first, so a handler that runs later no longer takes this
    // process for the current one.
    m_extractProcess = nullptr;
    m_extractPartPath.clear();
    m_extractRawPath.clear();
    // Removed here and once more when the process has ended, since ffmpeg may go on writing until
    // the kill takes effect.
    if (!partPath.isEmpty())
        QFile::remove(partPath);
    if (process)
        discardProcess(process, partPath);
}

void ClipInspector::deliverWaveform(QFutureWatcherBase *watcher, int requestId, QPointer<Clip> clip,
                                    QPointer<WaveFormScene> scene, QPointer<WaveFormEditor> view, double knownSeconds)
{
    if (!watcher)
        return;
    // The cast relies on startWaveformTask, which creates its watchers with exactly this result
    // type.
    auto *typed = static_cast<QFutureWatcher<WaveformPreparedResult> *>(watcher);
    const QFuture<WaveformPreparedResult> future = typed->future();
    // result() needs a result to return, so a future that ended without one is replaced by a
    // default result.
    const WaveformPreparedResult result =
        future.resultCount() > 0 ? future.result() : WaveformPreparedResult();
    if (m_waveformWatcher == watcher)
        m_waveformWatcher = nullptr;
    // Released before the check below, so dropped results free their watcher too.
    watcher->deleteLater();

    if (requestId != m_waveformRequestId || !clip || clip != m_clip || !scene || !view)
        return;
    // The scan sets the length of sound clips only; a video's length comes from the preview
    // player. 2.5 s becomes 2500 ms, while 0.0003 s rounds to 0 and is raised to 1, because the
    // point rules need a length above 0.
    if (clip->type() != Utility::Video && result.valid) {
        qint64 ms = std::llround(1000.0 * result.durationSeconds);
        if (ms <= 0)
            ms = 1;
        m_mediaLengthMs = ms;
        applyPreparedDuration(clip, ms);
        updateAudioPositionRanges(ms);
        refreshDurations();
    }
    // Called for invalid results too, with knownSeconds as the length known without the peaks.
    applyPreparedWaveform(scene, view, clip, result, knownSeconds);
}
