#pragma once

#include <QObject>
#include <QString>

// The sound of a video file for the audio side of the video player: audio
// files are used as they are; the first sound track of any other file is
// extracted once with ffmpeg into a WAV file kept in the user's cache.
namespace VideoAudioExtraction {

// The path the audio side should open: the path itself for an audio file,
// the cached WAV file for a video, or an empty text (no file at the path,
// or no WAV could be made).
QString audioSourceForVideo(const QString &path);

// The cached WAV file of the video's first sound track, extracted with
// ffmpeg unless a valid one exists; an empty text when none could be made.
// Runs on the calling thread until ffmpeg ends.
QString extractAudioFromVideo(const QString &path);

// Longest wait for ffmpeg to finish, in ms (300000 by default); after it the
// process is killed and the extraction fails.
int finishTimeoutMs();
void setFinishTimeoutMs(int ms);

// What the audio side can open now without waiting: the path of an audio
// file, or a valid cached WAV (marked as just used). Otherwise an empty
// text; when a WAV can still be made, its extraction is started in the
// background (see prefetch) and *pending is set.
QString readyAudioSource(const QString &path, bool *pending = nullptr);

// Starts the extraction of a video's sound off the calling thread, once per
// file at a time; nothing for an audio file, a missing file, a valid cached
// WAV or without ffmpeg. The notifier's soundReady tells the end.
void prefetch(const QString &path);
// True while an extraction of the file runs or waits.
bool isExtracting(const QString &path);

// Emits, on the GUI thread, the end of each background extraction.
class Notifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    // wavPath is empty when no WAV could be made.
    void soundReady(const QString &videoPath, const QString &wavPath);
};
Notifier *notifier();

// Cache size limit in bytes: the setting "video/audioCacheLimitMB"
// (default 4096 MB); 0 or less in the setting means the default.
qint64 cacheLimitBytes();
// Stores the limit (megabytes, at least 1) and trims the cache to it.
void setCacheLimitMB(int megabytes);
// Removes the least recently used cached WAV files until the folder holds
// at most maxBytes; `keep` (a cache file path) is never removed.
void trimCache(qint64 maxBytes, const QString &keep = QString());
// The cache folder; empty when it cannot be made.
QString cacheFolderPath();

// A folder under the user's cache location, made with every level of
// relativePath owner-only (mode 0700); empty when it cannot be made or a
// level is not a plain folder.
QString privateCacheFolder(const QString &relativePath);

} // namespace VideoAudioExtraction
