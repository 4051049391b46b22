#pragma once

// Eight-band equaliser insert: each enabled band is one biquad effect
// (BASS_FX_BFX_BQF) on the insert's channel.

#include "audio/AudioInsert.h"

#include <array>

class AudioInsertEQ : public AudioInsert
{
    Q_OBJECT

public:
    enum FilterType {
        Peak = 0,
        LowShelf = 1,
        HighShelf = 2,
        LowPass = 3,
        HighPass = 4,
        Notch = 5,
        BandPass = 6,
    };
    Q_ENUM(FilterType)

    static constexpr int kBandCount = 8;

    struct EQBand
    {
        bool enabled = true;
        float frequency = 1000.0f;
        float gain = 0.0f;
        float q = 0.707f;
        float bandwidth = 1.0f;
        int type = Peak;
        HFX fxHandle = 0;
    };

    explicit AudioInsertEQ(QObject *parent = nullptr);
    ~AudioInsertEQ() override;

    bool applyToChannel(DWORD channel) override;
    bool removeFromChannel(DWORD channel) override;
    bool updateParameters() override;
    QStringList parameterNames() const override;
    double parameter(const QString &name) const override;
    void setParameter(const QString &name, double value) override;
    QJsonObject toJson() const override;
    void fromJson(const QJsonObject &object) override;
    QWidget *createEditor(QWidget *parent) override;

    // Callers keep index within 0..7.
    EQBand band(int index) const;
    QList<EQBand> bands() const;
    void setBand(int index, const EQBand &band);
    void applyBand(int index, DWORD channel);

    // The library parameters a band is sent with (type mapping and clamps).
    static BASS_BFX_BQF bandParameters(const EQBand &band);

signals:
    void bandChanged(int index);

private:
    void removeBandEffect(int index);

    std::array<EQBand, kBandCount> m_bands;
    // The channel each band's effect was placed on.
    std::array<DWORD, kBandCount> m_bandChannels{};
};

using EQBand = AudioInsertEQ::EQBand;
