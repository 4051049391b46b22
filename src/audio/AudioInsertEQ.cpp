/*
 * Keeps eight band records and mirrors each enabled one as its own biquad effect on a BASS
 * channel. applyBand is the one place that creates effects: it takes the band's old effect off and
 * sets a new one only if the band is enabled and the insert is active and not bypassed.
 * setParameter and setBand change a record and then go through it, while updateParameters only
 * re-sends values to effects already placed. fromJson fills the records alone, so the channel
 * follows at the next apply or update.
 */
#include "audio/AudioInsertEQ.h"

#include "base/Logging.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr float kBandFrequencies[AudioInsertEQ::kBandCount] = {31.5f, 63.0f, 125.0f, 250.0f,
                                                             500.0f, 1000.0f, 2000.0f, 4000.0f};

// Field order of one band's names, as parameterNames lists them.
enum BandField { Frequency = 0, Gain, Q, Type, Active, FieldCount };

// A name's position is band * FieldCount + field, and parameter and setParameter decode it that
// way. Names count bands from 1, the array from 0: "Band3/Q" is at 12, so its band is 12 / 5 = 2
// and its field 12 % 5 = 2.
const QStringList &allNames()
{
    static const QStringList names = [] {
        QStringList n;
        for (int b = 1; b <= AudioInsertEQ::kBandCount; ++b) {
            n << QStringLiteral("Band%1/Frequency").arg(b) << QStringLiteral("Band%1/Gain").arg(b)
              << QStringLiteral("Band%1/Q").arg(b) << QStringLiteral("Band%1/Type").arg(b)
              << QStringLiteral("Band%1/Active").arg(b);
        }
        return n;
    }();
    return names;
}

// Upper bound first, then the lower one.
float clampBand(float v, float lo, float hi)
{
    return std::max(std::min(v, hi), lo);
}

// Truncated towards zero; values beyond int are held at its ends.
int truncatedType(double value)
{
    const double t = std::trunc(value);
    // NaN fails this comparison too and ends as INT_MIN. Converting a double outside the range of
    // int is undefined, hence the limits before the cast.
    if (!(t >= double(INT_MIN)))
        return INT_MIN;
    if (t > double(INT_MAX))
        return INT_MAX;
    return int(t);
}

} // namespace

AudioInsertEQ::AudioInsertEQ(QObject *parent)
    : AudioInsert(EQ8, QStringLiteral("EQ8"), parent)
{
    for (int i = 0; i < kBandCount; ++i)
        m_bands[size_t(i)].frequency = kBandFrequencies[i];
}

AudioInsertEQ::~AudioInsertEQ()
{
    for (int i = 0; i < kBandCount; ++i)
        removeBandEffect(i);
}

void AudioInsertEQ::removeBandEffect(int index)
{
    EQBand &b = m_bands[size_t(index)];
    if (!b.fxHandle)
        return;
    // BASS needs the channel the effect was set on, which m_channel may no longer name.
    BASS_ChannelRemoveFX(m_bandChannels[size_t(index)], b.fxHandle);
    b.fxHandle = 0;
    m_bandChannels[size_t(index)] = 0;
}

BASS_BFX_BQF AudioInsertEQ::bandParameters(const EQBand &band)
{
    BASS_BFX_BQF p{};
    switch (band.type) {
    case LowShelf: p.lFilter = BASS_BFX_BQF_LOWSHELF; break;
    case HighShelf: p.lFilter = BASS_BFX_BQF_HIGHSHELF; break;
    case LowPass: p.lFilter = BASS_BFX_BQF_LOWPASS; break;
    case HighPass: p.lFilter = BASS_BFX_BQF_HIGHPASS; break;
    case Notch: p.lFilter = BASS_BFX_BQF_NOTCH; break;
    case BandPass: p.lFilter = BASS_BFX_BQF_BANDPASS; break;
    // Peak and numbers outside FilterType land here; type is a plain int that setParameter and
    // fromJson fill without a range check.
    default: p.lFilter = BASS_BFX_BQF_PEAKINGEQ; break;
    }
    p.fCenter = band.frequency;
    // The limits apply only to what is sent: a gain of 20 goes out as 15, while the record, and so
    // toJson, keeps 20.
    p.fGain = clampBand(band.gain, -15.0f, 15.0f);
    p.fBandwidth = clampBand(band.bandwidth, 0.1f, 9.999f);
    p.fQ = clampBand(band.q, 0.1f, 1.0f);
    p.fS = (band.type == LowShelf || band.type == HighShelf) ? 0.707f : 0.0f;
    p.lChannel = BASS_BFX_CHANALL;
    return p;
}

void AudioInsertEQ::applyBand(int index, DWORD channel)
{
    if (index < 0 || index >= kBandCount)
        return;
    if (!channel) {
        qWarning() << "[EQ8] Band" << index << "cannot apply FX on null channel";
        return;
    }
    // The old effect goes even if the band is now off; that is how disabling a band takes it off
    // the channel.
    removeBandEffect(index);
    EQBand &b = m_bands[size_t(index)];
    if (!b.enabled || !m_active || m_bypassed)
        return;
    // Consecutive priorities give the bands of this insert a fixed order among themselves.
    b.fxHandle = BASS_ChannelSetFX(channel, BASS_FX_BFX_BQF, m_priority + index);
    if (!b.fxHandle) {
        qWarning() << "[EQ8] Band" << index << "BASS_ChannelSetFX FAILED, error:" << BASS_ErrorGetCode();
        return;
    }
    m_bandChannels[size_t(index)] = channel;
    const BASS_BFX_BQF p = bandParameters(b);
    const bool ok = BASS_FXSetParameters(b.fxHandle, &p);
    // Read at once, as the next BASS call replaces the error code.
    const int error = ok ? 0 : BASS_ErrorGetCode();
    qCDebug(lcAudio) << "[EQ8] Band" << index << "FX handle:" << b.fxHandle << "type:" << p.lFilter
                     << "freq:" << p.fCenter << "gain:" << p.fGain << "Q:" << p.fQ
                     << "BASS_FXSetParameters:" << (ok ? "OK" : "FAIL") << "error:" << error;
}

bool AudioInsertEQ::applyToChannel(DWORD channel)
{
    // Effects still on another channel come off it first.
    for (int i = 0; i < kBandCount; ++i) {
        // applyBand removes a band's old effect as well, but not for a null channel, where it
        // returns early; there this loop does the work.
        if (m_bands[size_t(i)].fxHandle && m_bandChannels[size_t(i)] != channel)
            removeBandEffect(i);
    }
    m_channel = channel;
    bool placed = false;
    for (int i = 0; i < kBandCount; ++i) {
        applyBand(i, channel);
        placed = placed || m_bands[size_t(i)].fxHandle != 0;
    }
    // False can also mean that the insert is bypassed or inactive, or that no band is enabled.
    return placed;
}

bool AudioInsertEQ::removeFromChannel(DWORD channel)
{
    Q_UNUSED(channel); // each effect comes off the channel it was placed on
    for (int i = 0; i < kBandCount; ++i)
        removeBandEffect(i);
    m_channel = 0;
    return true;
}

// Sends values to effects already placed and neither adds nor removes one; a band that was
// switched on or off needs applyBand. A failure is only logged.
bool AudioInsertEQ::updateParameters()
{
    for (const EQBand &b : m_bands) {
        if (!b.fxHandle)
            continue;
        const BASS_BFX_BQF p = bandParameters(b);
        if (!BASS_FXSetParameters(b.fxHandle, &p))
            qWarning() << "[EQ8] BASS_FXSetParameters failed, error:" << BASS_ErrorGetCode();
    }
    return true;
}

QStringList AudioInsertEQ::parameterNames() const
{
    return allNames();
}

double AudioInsertEQ::parameter(const QString &name) const
{
    const int k = int(allNames().indexOf(name));
    if (k < 0)
        return 0.0;
    const EQBand &b = m_bands[size_t(k / FieldCount)];
    switch (k % FieldCount) {
    case Frequency: return b.frequency;
    case Gain: return b.gain;
    case Q: return b.q;
    case Type: return b.type;
    default: return b.enabled ? 1.0 : 0.0;
    }
}

void AudioInsertEQ::setParameter(const QString &name, double value)
{
    const int k = int(allNames().indexOf(name));
    if (k < 0)
        return;
    const int index = k / FieldCount;
    EQBand &b = m_bands[size_t(index)];
    switch (k % FieldCount) {
    case Frequency: b.frequency = float(value); break;
    case Gain: b.gain = float(value); break;
    case Q: b.q = float(value); break;
    case Type: b.type = truncatedType(value); break;
    default: b.enabled = value > 0.5; break;
    }
    // Rebuilds the band's effect, so a change of Active works here too. Without a channel
    // applyBand only warns, and the record waits for applyToChannel.
    applyBand(index, m_channel);
    emit bandChanged(index);
    emit parametersChanged();
}

AudioInsertEQ::EQBand AudioInsertEQ::band(int index) const
{
    return m_bands[size_t(index)];
}

QList<AudioInsertEQ::EQBand> AudioInsertEQ::bands() const
{
    return QList<EQBand>(m_bands.begin(), m_bands.end());
}

void AudioInsertEQ::setBand(int index, const EQBand &band)
{
    if (index < 0 || index >= kBandCount)
        return;
    EQBand &b = m_bands[size_t(index)];
    // Copying the record overwrites the live handle; if that were lost, removeBandEffect could no
    // longer take the effect off.
    const HFX handle = b.fxHandle; // the record's handle is not ours
    b = band;
    b.fxHandle = handle;
    if (m_active && !m_bypassed && m_channel)
        applyBand(index, m_channel);
    emit bandChanged(index);
    emit parametersChanged();
}

QJsonObject AudioInsertEQ::toJson() const
{
    QJsonObject o = AudioInsert::toJson();
    QJsonArray list;
    for (const EQBand &b : m_bands) {
        list.append(QJsonObject{
            {QStringLiteral("active"), b.enabled},
            {QStringLiteral("frequency"), double(b.frequency)},
            {QStringLiteral("gain"), double(b.gain)},
            {QStringLiteral("q"), double(b.q)},
            {QStringLiteral("bandwidth"), double(b.bandwidth)},
            {QStringLiteral("type"), b.type},
        });
    }
    o.insert(QStringLiteral("bands"), list);
    return o;
}

void AudioInsertEQ::fromJson(const QJsonObject &object)
{
    AudioInsert::fromJson(object);
    if (!object.contains(QStringLiteral("bands")))
        return;
    const QJsonArray list = object.value(QStringLiteral("bands")).toArray();
    // Extra entries are ignored and missing ones leave their bands alone: a list of 3 replaces
    // bands 0 to 2.
    const int n = std::min(int(list.size()), int(kBandCount));
    for (int i = 0; i < n; ++i) {
        const QJsonObject e = list.at(i).toObject();
        EQBand &b = m_bands[size_t(i)];
        // A field missing from an entry takes the default given here, not the band's current
        // value.
        b.enabled = e.value(QStringLiteral("active")).toBool(true);
        b.frequency = float(e.value(QStringLiteral("frequency")).toDouble(1000.0));
        b.gain = float(e.value(QStringLiteral("gain")).toDouble(0.0));
        b.q = float(e.value(QStringLiteral("q")).toDouble(0.707));
        b.bandwidth = float(e.value(QStringLiteral("bandwidth")).toDouble(1.0));
        // A number that is not whole, such as 2.5, also becomes Peak.
        b.type = e.value(QStringLiteral("type")).toInt(Peak);
    }
}

QWidget *AudioInsertEQ::createEditor(QWidget *parent)
{
    Q_UNUSED(parent);
    return nullptr;
}
