#pragma once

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

} // namespace VideoAudioExtraction
