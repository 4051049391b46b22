/*
 * Reduces audio to the highest and lowest sample per block and channel, then passes the full lists
 * to buildWaveformChannelLevels for the four levels. One function pulls decoded float samples from
 * BASS under a lock shared by the whole program; the other reads raw 16-bit samples from a file
 * and needs no lock. Both return an invalid result with no duration on failure, and both stamp a
 * block with the time of its first frame.
 */
#include "audio/waveform/WaveformPeaks.h"

#include "audio/engine/AudioLibrary.h"
#include "audio/waveform/WaveformCache.h"

#include <QFile>
#include <QMutex>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// One BASS decode at a time, for every inspector.
QMutex &scanMutex()
{
    static QMutex mutex;
    return mutex;
}

} // namespace

WaveformPeaks scanMediaPeaks(const QString &mediaPath)
{
    WaveformPeaks result;
    // Held until the function returns, on the early exits too, so the stream is also freed under
    // the lock.
    const QMutexLocker locker(&scanMutex());
    const std::u16string path = mediaPath.toStdU16String();
    // A decoding stream plays nothing and hands its samples to BASS_ChannelGetData; the prescan
    // makes the length exact for files such as variable bit rate MP3.
    const HSTREAM stream =
        BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0,
                              BASS_UNICODE | BASS_STREAM_DECODE | BASS_STREAM_PRESCAN | BASS_SAMPLE_FLOAT);
    if (!stream)
        return result;
    const double seconds = BASS_ChannelBytes2Seconds(stream, BASS_ChannelGetLength(stream, BASS_POS_BYTE));
    BASS_CHANNELINFO info{};
    // From here on the stream exists, so each way out has to free it. The negated test also
    // refuses a NaN length.
    if (!BASS_ChannelGetInfo(stream, &info) || info.chans < 1 || info.freq < 1 || !(seconds > 0.0)) {
        BASS_StreamFree(stream);
        return result;
    }
    const int channels = int(info.chans);
    const double rate = double(info.freq);
    const qint64 frames = std::llround(seconds * rate);
    // Whole blocks are counted, but at least one: 48000 frames give 93 blocks, 600 frames give 1.
    const qint64 blocks = frames < 1024 ? 1 : frames / kWaveformBlockFrames;

    QList<QList<double>> times(channels);
    QList<QList<double>> peaks(channels);
    std::vector<float> buffer(size_t(channels) * kWaveformBlockFrames, 0.0f);
    const DWORD request = DWORD(buffer.size() * sizeof(float));
    for (qint64 i = 0; i < blocks; ++i) {
        // BASS reports an error as the largest DWORD, which becomes -1 as an int, so one test ends
        // the loop for errors and for the end of the data.
        const int got = int(BASS_ChannelGetData(stream, buffer.data(), request));
        if (got < 1)
            break;
        const size_t blockFrames = size_t(got) / (size_t(channels) * sizeof(float));
        const double t = double(i * kWaveformBlockFrames) / rate;
        for (int c = 0; c < channels; ++c) {
            // Each extreme starts at the opposite end of full scale, so the first sample within -1
            // to 1 replaces both.
            float highest = -1.0f;
            float lowest = 1.0f;
            for (size_t f = 0; f < blockFrames; ++f) {
                const float sample = buffer[f * size_t(channels) + size_t(c)];
                highest = std::max(highest, sample);
                lowest = std::min(lowest, sample);
            }
            times[c] << t << t;
            peaks[c] << double(highest) << double(lowest);
        }
    }
    BASS_StreamFree(stream);
    // At least one channel was required above, so first() has an element.
    if (!times.first().isEmpty()) {
        for (int c = 0; c < channels; ++c)
            result.levels.append(buildWaveformChannelLevels(times.at(c), peaks.at(c)));
        result.valid = !result.levels.first()[0].times.isEmpty();
    }
    if (result.valid)
        result.durationSeconds = seconds;
    return result;
}

WaveformPeaks scanRawS16lePeaks(const QString &rawPath, int sampleRate, int channels)
{
    WaveformPeaks result;
    QFile file(rawPath);
    if (channels < 1 || sampleRate < 1 || !file.open(QIODevice::ReadOnly))
        return result;
    // A stereo frame takes 4 bytes, so a file of 10 bytes holds 2 frames and the last 2 bytes are
    // ignored.
    const qint64 totalFrames = file.size() / (qint64(channels) * 2);
    if (totalFrames < 1)
        return result;

    QList<QList<double>> times(channels);
    QList<QList<double>> peaks(channels);
    QByteArray buffer(qsizetype(channels) * kWaveformBlockFrames * 2, Qt::Uninitialized);
    bool anyBlock = false;
    for (qint64 i = 0; !file.atEnd(); ++i) {
        const qint64 got = file.read(buffer.data(), buffer.size());
        // A failed read returns -1, which divides to 0 frames and ends the loop like a leftover of
        // less than one frame. A short last block is kept: 1000 frames give blocks of 512 and 488.
        const qint64 blockFrames = got / (qint64(channels) * 2);
        if (blockFrames < 1)
            break;
        anyBlock = true;
        const auto *bytes = reinterpret_cast<const uchar *>(buffer.constData());
        // At 48000 Hz, block 3 starts at 3 * 512 / 48000 = 0.032 s.
        const double t = double(i * kWaveformBlockFrames) / sampleRate;
        for (int c = 0; c < channels; ++c) {
            float highest = -1.0f;
            float lowest = 1.0f;
            for (qint64 f = 0; f < blockFrames; ++f) {
                // Samples of the channels alternate: in stereo, frame 3 of channel 1 starts at
                // byte (3 * 2 + 1) * 2 = 14.
                const qsizetype at = qsizetype((f * channels + c) * 2);
                // Joining the bytes by hand gives the same value on any machine: 0x00, 0x80
                // becomes 0x8000, which is -32768 and scales to -1.0.
                const auto value = qint16(quint16(bytes[at]) | quint16(quint16(bytes[at + 1]) << 8));
                const float sample = float(value) * (1.0f / 32768.0f);
                highest = std::max(highest, sample);
                lowest = std::min(lowest, sample);
            }
            times[c] << t << t;
            peaks[c] << double(highest) << double(lowest);
        }
    }
    file.close();
    if (!anyBlock)
        return result;
    for (int c = 0; c < channels; ++c)
        result.levels.append(buildWaveformChannelLevels(times.at(c), peaks.at(c)));
    result.valid = true;
    // Taken from the file size rather than the block count, so a short last block counts with its
    // true length.
    result.durationSeconds = double(totalFrames) / sampleRate;
    return result;
}
