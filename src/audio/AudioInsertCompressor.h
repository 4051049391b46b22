#pragma once

// Downward compressor insert: a sample callback on the insert's channel.
// The callback runs on the mixing thread and shares its settings with the
// GUI thread through atomics, without a lock.

#include "audio/AudioInsert.h"

#include <atomic>
#include <memory>

// What the sample callback reads and updates.
struct CompressorDspState
{
    std::atomic<float> envelope{0.0f};
    std::atomic<float> thresholdDb{-20.0f};
    std::atomic<float> ratio{4.0f};
    std::atomic<float> attackCoef{0.0f};
    std::atomic<float> releaseCoef{0.0f};
    std::atomic<float> makeupDb{0.0f};
    // Deepest gain change (dB, 0 or negative) of the last processed block.
    std::atomic<float> gainReductionDb{0.0f};
};

class AudioInsertCompressor : public AudioInsert
{
    Q_OBJECT

public:
    explicit AudioInsertCompressor(QObject *parent = nullptr);
    ~AudioInsertCompressor() override;

    bool applyToChannel(DWORD channel) override;
    bool removeFromChannel(DWORD channel) override;
    bool updateParameters() override;
    QStringList parameterNames() const override;
    double parameter(const QString &name) const override;
    void setParameter(const QString &name, double value) override;
    QJsonObject toJson() const override;
    void fromJson(const QJsonObject &object) override;
    QWidget *createEditor(QWidget *parent) override;

    void setThreshold(float v);
    void setRatio(float v);
    void setAttack(float v);
    void setRelease(float v);
    void setMakeupGain(float v);

    float threshold() const { return m_threshold; }
    float ratio() const { return m_ratio; }
    float attack() const { return m_attack; }
    float release() const { return m_release; }
    float makeupGain() const { return m_makeupGain; }
    // Current gain change in dB (0 or negative), as the callback measured it.
    float gainReduction() const;

    // One block through the compressor, as the callback runs it: samples
    // interleaved, changed in place.
    static void process(CompressorDspState &state, float *samples, int count);
    // Envelope coefficient of a time constant in ms at a sample rate.
    static float timeCoefficient(float ms, double rate);

signals:
    void thresholdChanged(float v);
    void ratioChanged(float v);
    void attackChanged(float v);
    void releaseChanged(float v);
    void makeupGainChanged(float v);
    void gainReductionUpdated(float db);

private:
    static void CALLBACK dspProc(HDSP handle, DWORD channel, void *buffer, DWORD length, void *user);
    void storeSettings();
    void computeCoefficients(double rate);
    void removeDsp();

    float m_threshold = -20.0f;
    float m_ratio = 4.0f;
    float m_attack = 5.0f;
    float m_release = 100.0f;
    float m_makeupGain = 0.0f;
    std::unique_ptr<CompressorDspState> m_dspState;
    HDSP m_dspHandle = 0;
    DWORD m_dspChannel = 0; // where the callback was placed
};
