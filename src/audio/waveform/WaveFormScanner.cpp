/*
 * Builds the drawable levels of an audio file's waveform, from a cache file when one is found and
 * otherwise by decoding the audio. initiate chooses between readFile and createFile, and readFile
 * falls back to createFile when the cache does not parse. createFile opens a decoding stream, lets
 * scanWaveform reduce it to a highest and a lowest value per block and channel, then writes the
 * cache. Both routes leave their result in m_levels before they emit finished.
 */
#include "audio/waveform/WaveFormScanner.h"

#include "audio/BassEngine.h"
#include "audio/engine/AudioLibrary.h"
#include "audio/waveform/WaveformCache.h"
#include "base/Logging.h"

#include <QDebug>
#include <QFileInfo>

#include <string>
#include <vector>

WaveFormScanner::WaveFormScanner(const QString &path, int sampleRate, QObject *parent)
    : QObject(parent)
    , m_path(path)
    , m_sampleRate(sampleRate)
{
}

WaveFormScanner::~WaveFormScanner() = default;

// Call it right after the failing BASS call, as a later call can replace the error code.
void WaveFormScanner::logFailure(const char *message) const
{
    qCDebug(lcAudio) << "WaveFormScanner error:" << message << " (BASS err:" << BASS_ErrorGetCode() << ")";
}

void WaveFormScanner::initiate(const QString &path, int freq)
{
    m_path = path;
    m_sampleRate = freq;
    if (!QFileInfo::exists(m_path))
        return;
    const QString existing = findWaveformCacheFile(m_path);
    if (!existing.isEmpty())
        readFile(existing);
    else
        createFile(newWaveformCacheFile(m_path));
}

void WaveFormScanner::createFile(const QString &filepathofwave)
{
    const std::u16string path = m_path.toStdU16String();
    // A decoding stream plays nothing and is pulled with BASS_ChannelGetData. Prescan makes the
    // length exact, which the block count depends on, and the float flag matches the scan buffer's
    // sample type.
    m_stream = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0,
                                     BASS_UNICODE | BASS_STREAM_DECODE | BASS_STREAM_PRESCAN | BASS_SAMPLE_FLOAT);
    if (!m_stream) {
        logFailure("Can't create BASS stream");
        return;
    }
    BASS_CHANNELINFO info{};
    BASS_ChannelGetInfo(m_stream, &info);
    // The file's own rate replaces the one given to initiate, because block counts and times are
    // worked out from it.
    m_sampleRate = int(info.freq);
    m_channels = int(info.chans);
    scanWaveform(kWaveformBlockFrames);
    BASS_StreamFree(m_stream);
    m_stream = 0;

    // A cache that cannot be written is only lost time: the scan stands.
    QString error;
    if (!writeWaveformFile(filepathofwave, m_duration, m_levels, &error))
        qCWarning(lcAudio).noquote() << "[WaveFormScanner] waveform cache not written:" << filepathofwave << error;
    emit finished();
}

void WaveFormScanner::scanWaveform(int blockSize)
{
    if (!m_stream || blockSize < 1)
        return;
    // 64 bits: media of 4 GiB of decoded data and more keep their length.
    m_lengthBytes = BASS_ChannelGetLength(m_stream, BASS_POS_BYTE);
    m_duration = BASS_ChannelBytes2Seconds(m_stream, m_lengthBytes);
    BASS_CHANNELINFO info{};
    BASS_ChannelGetInfo(m_stream, &info);
    m_channels = int(info.chans);
    if (m_channels < 1 || m_sampleRate < 1)
        return;
    // Ten seconds at 44100 in blocks of 441 frames give 1000 blocks; the division drops a tail
    // shorter than a block.
    const qint64 blocks = qint64(double(m_sampleRate) * m_duration) / blockSize;

    m_times = QList<QList<double>>(m_channels);
    m_peaks = QList<QList<double>>(m_channels);
    std::vector<float> buffer(size_t(m_channels) * size_t(blockSize), 0.0f);
    const DWORD request = DWORD(buffer.size() * sizeof(float));
    for (qint64 i = 0; i < blocks; ++i) {
        // BASS reports an error as DWORD -1; the cast makes it negative, so one test covers both
        // failure and the end of data.
        const int got = int(BASS_ChannelGetData(m_stream, buffer.data(), request));
        if (got < 1)
            break;
        // A read can come up short: 4096 bytes of stereo float are 512 frames, and only those are
        // searched, not stale samples behind them.
        const size_t frames = size_t(got) / (size_t(m_channels) * sizeof(float));
        const double t = double(i * blockSize) / m_sampleRate;
        for (int c = 0; c < m_channels; ++c) {
            // Each starts at the opposite end of the nominal range, so the first sample inside it
            // replaces both.
            float highest = -1.0f;
            float lowest = 1.0f;
            for (size_t f = 0; f < frames; ++f) {
                const float sample = buffer[f * size_t(m_channels) + size_t(c)];
                highest = std::max(highest, sample);
                lowest = std::min(lowest, sample);
            }
            // Each block adds two points at the same time, the highest and then the lowest: block
            // 3 sits at indexes 6 and 7. Times and peaks must stay in step, as the level builder
            // takes them as a pair.
            m_times[c] << t << t;
            m_peaks[c] << double(highest) << double(lowest);
        }
    }
    m_pointCount = m_times.value(0).size();

    m_levels.clear();
    for (int c = 0; c < m_channels; ++c)
        m_levels.append(buildWaveformChannelLevels(m_times.at(c), m_peaks.at(c)));
    qCDebug(lcAudio) << "SCAN DONE:"
                     << "x0 =" << m_times.value(0).size() << "y0 =" << m_peaks.value(0).size()
                     << "lod0 =" << (m_levels.isEmpty() ? 0 : m_levels.first()[0].times.size());
}

void WaveFormScanner::readFile(const QString &filepathofwave)
{
    QFile probe(filepathofwave);
    if (!probe.open(QIODevice::ReadOnly))
        return;
    probe.close();
    double duration = 0.0;
    QList<WaveformChannelLevels> channels;
    QString reason;
    if (!readWaveformFile(filepathofwave, &duration, &channels, &reason)) {
        qCDebug(lcAudio).noquote() << "[WaveFormScanner] waveform cache rebuilt:" << filepathofwave << reason;
        m_levels.clear();
        // Rebuilds into the same path, so a successful write replaces the rejected cache.
        // createFile emits finished itself, hence the return.
        createFile(filepathofwave);
        return;
    }
    m_channels = int(channels.size());
    m_duration = duration;
    // readWaveformFile hands back only duration and levels, so the rate has to come from the
    // engine.
    m_sampleRate = BassEngine::storedSampleRate();
    m_levels = channels;
    // Raw points come only from a scan; those of an earlier file must not remain beside the loaded
    // levels.
    m_times.clear();
    m_peaks.clear();
    emit finished();
}
