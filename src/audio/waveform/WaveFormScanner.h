#pragma once

#include "audio/waveform/WaveformLevels.h"

#include <QList>
#include <QObject>
#include <QString>

// Scans a media file into peaks through the audio library, keeps them in a
// ".owf" cache file, and reads that file back the next time. Works in the
// calling thread; reports only through finished().
class WaveFormScanner : public QObject
{
    Q_OBJECT
public:
    explicit WaveFormScanner(const QString &path = QString(), int sampleRate = 0, QObject *parent = nullptr);
    ~WaveFormScanner() override;

    QList<WaveformChannelLevels> levels() const { return m_levels; }
    double duration() const { return m_duration; }
    int channelCount() const { return m_channels; }
    qsizetype pointCount() const { return m_pointCount; }
    QList<double> times(int channel) const { return m_times.value(channel); }
    QList<double> peaks(int channel) const { return m_peaks.value(channel); }

public slots:
    // Reads the media file's cache, or scans the media and writes one.
    void initiate(const QString &path, int freq);
    // Loads the peaks from a cache file; rebuilds the file from the media
    // when it cannot be used.
    void readFile(const QString &filepathofwave);
    void createFile(const QString &filepathofwave);
    // Scans the stream createFile opened, in blocks of that many frames.
    void scanWaveform(int blockSize);

signals:
    void finished();
    void progressRangeChanged(int min, int max);
    void progressValueChanged(int val);

private:
    void logFailure(const char *message) const;

    QList<WaveformChannelLevels> m_levels;
    QString m_path;
    int m_sampleRate = 0;
    int m_channels = 1;
    quint32 m_stream = 0;
    quint64 m_lengthBytes = 0;
    double m_duration = 0.0;
    QList<QList<double>> m_times;
    QList<QList<double>> m_peaks;
    qsizetype m_pointCount = 0;
};
