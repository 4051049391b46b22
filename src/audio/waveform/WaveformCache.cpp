/*
 * Thins a channel's full point lists into four levels, stores the levels of all channels with the
 * duration in a binary file, and reads such files back with duration, times and peaks checked.
 * Writing runs from writeWaveformFile to writeWaveformLevel, reading from readWaveformFile through
 * readWaveformData to readWaveformLevel; both sides must keep the same field order. Failures
 * travel as a false return with an optional text, and read results are handed out after the whole
 * input has passed. The path functions turn a media path into the cache's name and place, asking
 * for the show folder anew at each call.
 */
#include "audio/waveform/WaveformCache.h"

#include "base/SafeWrite.h"
#include "core/MediaFileKey.h"
#include "core/Utility.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Bytes of one point in a level section: a time and a peak.
constexpr qint64 kPointBytes = 16;

QString showFolder()
{
    const QString show = Utility::projectPath();
    // Without a show file, both places of waveformCachePlaces are the same path.
    if (show.isEmpty())
        return QDir::currentPath();
    return QFileInfo(show).absolutePath();
}

// A list of doubles as the stream writes them, read in one block: a cache
// holds millions of them.
void readDoubles(QDataStream &stream, QList<double> &values)
{
    const qsizetype bytes = values.size() * qsizetype(sizeof(double));
    // The block read needs 8-byte doubles in the stream and a length that fits an int; otherwise
    // the values are read one by one.
    if (stream.floatingPointPrecision() != QDataStream::DoublePrecision || bytes > std::numeric_limits<int>::max()) {
        for (double &value : values)
            stream >> value;
        return;
    }
    auto *raw = reinterpret_cast<char *>(values.data());
    if (stream.readRawData(raw, int(bytes)) != bytes) {
        // The caller learns of a short read through the stream's status; the zeros replace bytes
        // that were not yet converted to numbers.
        stream.setStatus(QDataStream::ReadPastEnd);
        std::fill(values.begin(), values.end(), 0.0);
        return;
    }
    // The bytes are swapped in place as 64-bit integers, so no double is interpreted before its
    // bytes are in the machine's order.
    if (stream.byteOrder() == QDataStream::BigEndian)
        qFromBigEndian<quint64>(raw, values.size(), raw);
    else
        qFromLittleEndian<quint64>(raw, values.size(), raw);
}

} // namespace

WaveformLevel decimateWaveformLevel(const QList<double> &times, const QList<double> &peaks, int factor)
{
    WaveformLevel level;
    const qsizetype n = std::min(times.size(), peaks.size());
    if (factor < 1 || n <= 1)
        return level;
    // A block is two neighbouring points, so skipping to every factor-th block means a step of 2 *
    // factor points. With factor 4 and 10 points (5 blocks) the step is 8: k is 1, then 9, which
    // takes points 0, 1 and 8, 9, that is blocks 0 and 4.
    const qsizetype step = 2 * qsizetype(factor);
    level.times.reserve((n + step - 1) / step * 2);
    level.peaks.reserve((n + step - 1) / step * 2);
    // k is the second point of a block; k < n therefore drops an unpaired last point, and the
    // result has an even count, as readWaveformLevel demands.
    for (qsizetype k = 1; k < n; k += step) {
        level.times << times.at(k - 1) << times.at(k - 1);
        level.peaks << peaks.at(k - 1) << peaks.at(k);
    }
    return level;
}

WaveformChannelLevels buildWaveformChannelLevels(const QList<double> &times, const QList<double> &peaks)
{
    WaveformChannelLevels levels;
    // Each level is thinned from the full lists, not from the level before it, so the factors are
    // absolute.
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] = decimateWaveformLevel(times, peaks, kWaveformLevelFactors[i]);
    return levels;
}

void readWaveformLevel(QDataStream &stream, WaveformLevel &level)
{
    level = WaveformLevel();
    qint32 count = 0;
    stream >> count;
    // A count of 0 or less is an empty level, not an error: the status stays Ok and the next
    // section follows directly.
    if (stream.status() != QDataStream::Ok || count < 1)
        return;
    // A damaged count would ask for gigabytes: the file must hold it.
    const QIODevice *device = stream.device();
    // With 100 bytes left, 100 / 16 allows 6 points, so a count of 7 is refused before anything is
    // allocated.
    if (device && qint64(count) > device->bytesAvailable() / kPointBytes) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return;
    }
    level.times.resize(count);
    level.peaks.resize(count);
    readDoubles(stream, level.times);
    readDoubles(stream, level.peaks);
    // An odd count cannot be split into highest and lowest pairs. Its bytes have been consumed by
    // now, so the following section is still read from the right position.
    if (level.times.size() != level.peaks.size() || level.times.size() % 2 != 0)
        level = WaveformLevel();
}

void writeWaveformLevel(QDataStream &stream, const WaveformLevel &level)
{
    // The number of times decides the section's size: missing peaks are written as 0 and surplus
    // ones left out, so that 16 bytes per announced point follow the count.
    const qsizetype n = level.times.size();
    stream << qint32(n);
    for (double time : level.times)
        stream << time;
    for (qsizetype i = 0; i < n; ++i)
        stream << (i < level.peaks.size() ? level.peaks.at(i) : 0.0);
}

namespace {

// False, with the reason, for a value the drawing cannot take: a time out
// of order or beyond the duration, a peak out of range.
bool checkLevel(const WaveformLevel &level, double duration, int channel, int index, QString *error)
{
    // Starting at 0 makes the order test refuse negative times as well. Equal times pass, which
    // they must, since both points of a block share one.
    double previous = 0.0;
    for (qsizetype i = 0; i < level.times.size(); ++i) {
        const double time = level.times.at(i);
        const double peak = level.peaks.at(i);
        // The comparisons are negated so that NaN, for which every comparison is false, counts as
        // a fault.
        const char *fault = !(time >= previous)                       ? "time out of order or below 0"
                            : !(time <= duration)                     ? "time beyond the duration"
                            : !(std::fabs(peak) <= kWaveformMaxPeak) ? "peak out of range"
                                                                      : nullptr;
        if (fault) {
            if (error)
                *error = QStringLiteral("channel %1, level %2, point %3: %4 (time %5, peak %6)")
                             .arg(channel)
                             .arg(index)
                             .arg(i)
                             .arg(QLatin1String(fault))
                             .arg(time, 0, 'g', 17)
                             .arg(peak, 0, 'g', 17);
            return false;
        }
        previous = time;
    }
    return true;
}

// Returns false in every case, so that a caller can store the reason and leave in one statement;
// error may be null.
bool refuse(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

bool readWaveformData(QIODevice &device, double *duration, QList<WaveformChannelLevels> *channels, QString *error)
{
    QDataStream stream(&device);
    qint32 format = 0;
    stream >> format;
    if (stream.status() != QDataStream::Ok)
        return refuse(error, QStringLiteral("shorter than its header"));
    // The format is tested before the rest of the header is read, because another format may lay
    // out those fields differently.
    if (format != kWaveformFormat)
        return refuse(error, QStringLiteral("format %1, not %2").arg(format).arg(kWaveformFormat));
    qint8 count = 0;
    double seconds = 0.0;
    stream >> count >> seconds;
    if (stream.status() != QDataStream::Ok)
        return refuse(error, QStringLiteral("shorter than its header"));
    // Written as a negated range so that a NaN duration is refused too.
    if (!(seconds >= 0.0 && seconds <= kWaveformMaxSeconds))
        return refuse(error, QStringLiteral("duration %1 s out of range").arg(seconds, 0, 'g', 17));
    // Four level sections of at least a count each per channel.
    if (count > 0 && qint64(count) * 16 > device.bytesAvailable())
        return refuse(error,
                      QStringLiteral("%1 channels announced in %2 bytes").arg(int(count)).arg(device.bytesAvailable()));
    // A negative channel count is treated as no channels; the input must then end right after the
    // header.
    QList<WaveformChannelLevels> read(count > 0 ? count : 0);
    for (int c = 0; c < read.size(); ++c) {
        for (int l = 0; l < 4; ++l) {
            readWaveformLevel(stream, read[c][size_t(l)]);
            if (stream.status() != QDataStream::Ok)
                return refuse(error, QStringLiteral("channel %1, level %2: more points announced than the file holds")
                                         .arg(c)
                                         .arg(l));
            if (!checkLevel(read[c][size_t(l)], seconds, c, l, error))
                return false;
        }
    }
    if (!device.atEnd())
        return refuse(error, QStringLiteral("%1 bytes after the last section").arg(device.bytesAvailable()));
    // Both outputs are optional and stay untouched on failure, so a caller can keep its old
    // values.
    if (duration)
        *duration = seconds;
    if (channels)
        *channels = read;
    return true;
}

bool readWaveformFile(const QString &path, double *duration, QList<WaveformChannelLevels> *channels, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(error, file.errorString());
    return readWaveformData(file, duration, channels, error);
}

bool writeWaveformFile(const QString &path, double duration, const QList<WaveformChannelLevels> &channels,
                       QString *error)
{
    // Readers never meet half a file: it replaces the old one when complete.
    // In the show folder nothing is written through a link (a received show
    // may hold one).
    SafeWrite::Options options;
    options.makeFolder = true;
    // The added slash keeps a sibling out: with the show in /a/show, the path /a/show2/x.owf is
    // not below it.
    const QString show = showFolder();
    if (QDir::cleanPath(QFileInfo(path).absoluteFilePath()).startsWith(QDir::cleanPath(show) + QLatin1Char('/')))
        options.confine = show;
    const SafeWrite::Result result = SafeWrite::write(
        path,
        [duration, &channels](QIODevice &device) {
            QDataStream stream(&device);
            // These 13 bytes (4, 1 and 8) are the header readWaveformData expects, in this order.
            stream << qint32(kWaveformFormat) << qint8(channels.size()) << duration;
            for (const WaveformChannelLevels &levels : channels) {
                for (const WaveformLevel &level : levels)
                    writeWaveformLevel(stream, level);
            }
            return stream.status() == QDataStream::Ok;
        },
        options);
    // Assigned on success as well, unlike in the readers, which leave error alone when they
    // succeed.
    if (error)
        *error = result.error;
    return result.ok();
}

QString waveformCacheName(const QString &mediaPath)
{
    const QFileInfo info(mediaPath);
    // The complete base name keeps inner dots: take.1.wav gives take.1, then the dash and the
    // digits. The digest part separates media of the same name.
    return info.completeBaseName() + QLatin1Char('-') + mediaFileDigest(info).left(16) + QStringLiteral(".owf");
}

WaveformCachePlaces waveformCachePlaces(const QString &cacheName)
{
    const QString tail = QStringLiteral("/waveform/") + cacheName;
    return {showFolder() + tail, QDir::currentPath() + tail};
}

QString findWaveformCacheFile(const QString &mediaPath)
{
    if (!QFileInfo::exists(mediaPath))
        return {};
    // Media is looked up before its cache, so a leftover cache of a deleted media file is not
    // reported.
    const WaveformCachePlaces places = waveformCachePlaces(waveformCacheName(mediaPath));
    if (QFileInfo::exists(places.showPlace))
        return places.showPlace;
    if (QFileInfo::exists(places.workingPlace))
        return places.workingPlace;
    return {};
}

QString newWaveformCacheFile(const QString &mediaPath)
{
    // Only a path is chosen here; the folder is created later by writeWaveformFile. Both possible
    // answers are places that findWaveformCacheFile searches.
    const WaveformCachePlaces places = waveformCachePlaces(waveformCacheName(mediaPath));
    const QString media = QFileInfo(mediaPath).absoluteFilePath();
    return media.startsWith(QDir(showFolder()).absolutePath()) ? places.showPlace : places.workingPlace;
}
