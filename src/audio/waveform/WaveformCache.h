#pragma once

#include "audio/waveform/WaveformLevels.h"

#include <QList>
#include <QString>

class QDataStream;
class QIODevice;

// Peak cache files (".owf", format 3): a header (format, channel count,
// duration), then per channel four level sections of factors 1, 4, 16, 64.

constexpr int kWaveformFormat = 3;
constexpr int kWaveformBlockFrames = 512;
inline constexpr int kWaveformLevelFactors[4] = {1, 4, 16, 64};
// What a readable cache holds: a duration and times from 0 to 100 hours,
// times in order and within the duration, peaks within +-64 (36 dB over
// full scale).
constexpr double kWaveformMaxSeconds = 360000.0;
constexpr double kWaveformMaxPeak = 64.0;

// The points of blocks 0, f, 2f, ... of a channel's full point lists,
// unchanged; empty for fewer than two points.
WaveformLevel decimateWaveformLevel(const QList<double> &times, const QList<double> &peaks, int factor);
// The four levels of one channel.
WaveformChannelLevels buildWaveformChannelLevels(const QList<double> &times, const QList<double> &peaks);

// Reads one level section. A level whose lists would disagree or hold an
// odd count is empty. A count the rest of the stream cannot hold marks the
// stream corrupt and reads nothing more.
void readWaveformLevel(QDataStream &stream, WaveformLevel &level);
void writeWaveformLevel(QDataStream &stream, const WaveformLevel &level);

// Whole files. The reader answers false, with the reason in error, for
// another format, a read error, a number out of its range, times out of
// order or bytes after the last section; the writer replaces the file in
// one step and creates its folder, or leaves the old file and answers false
// with the reason in error. Under the show folder it writes nothing through
// a symbolic link.
bool readWaveformFile(const QString &path, double *duration, QList<WaveformChannelLevels> *channels,
                      QString *error = nullptr);
// The same from any device open for reading, from its current position.
bool readWaveformData(QIODevice &device, double *duration, QList<WaveformChannelLevels> *channels,
                      QString *error = nullptr);
bool writeWaveformFile(const QString &path, double duration, const QList<WaveformChannelLevels> &channels,
                       QString *error = nullptr);

// The cache name of a media file: its complete base name, "-", the first 16
// hexadecimal digits of its media key's SHA-1, ".owf".
QString waveformCacheName(const QString &mediaPath);

// Caches live in the "waveform" folder of the show file's folder (the
// working folder without a show file), or of the working folder.
struct WaveformCachePlaces
{
    QString showPlace;
    QString workingPlace;
};
WaveformCachePlaces waveformCachePlaces(const QString &cacheName);
// The existing cache of a media file, the show folder's first; empty when
// the media file or its cache does not exist.
QString findWaveformCacheFile(const QString &mediaPath);
// Where a new cache of the media file goes: the show folder's place for
// media inside the show folder, else the working folder's.
QString newWaveformCacheFile(const QString &mediaPath);
