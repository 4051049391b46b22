/*
 * Compresses a BASS channel's float samples in place from a DSP callback. The setters clamp a
 * value into a member, storeSettings and computeCoefficients turn the members into the atomics of
 * CompressorDspState, and process picks those up at the start of its next block. applyToChannel
 * has to fill that state before it places the callback, and removeDsp has to take the callback off
 * before the state is freed. The measured gain reduction travels the other way, from the callback
 * to gainReduction.
 */
#include "audio/AudioInsertCompressor.h"

#include "base/Logging.h"

#include <QDebug>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString kThreshold = QStringLiteral("Threshold");
const QString kRatio = QStringLiteral("Ratio");
const QString kAttack = QStringLiteral("Attack");
const QString kRelease = QStringLiteral("Release");
const QString kMakeupGain = QStringLiteral("MakeupGain");

// With an infinite ratio the slope term in process becomes 0, which holds the output at the
// threshold like a limiter.
constexpr float kNoUpperLimit = std::numeric_limits<float>::infinity();

// v held within lo..hi; NaN becomes lo.
float limited(float v, float lo, float hi)
{
    if (!(v >= lo))
        return lo;
    return v > hi ? hi : v;
}

} // namespace

AudioInsertCompressor::AudioInsertCompressor(QObject *parent)
    : AudioInsert(Compressor, QStringLiteral("Compressor"), parent)
    , m_dspState(std::make_unique<CompressorDspState>())
{
}

AudioInsertCompressor::~AudioInsertCompressor()
{
    // The callback holds a raw pointer to m_dspState, so it must be gone before the unique_ptr
    // frees the state.
    removeDsp();
}

// The divisor is the time constant counted in samples: 5 ms at 48000 Hz is 240, which gives
// exp(-1/240), about 0.996.
float AudioInsertCompressor::timeCoefficient(float ms, double rate)
{
    // A rate of 0 gives exp(-inf) = 0.
    return std::exp(-1.0f / (ms * float(rate) / 1000.0f));
}

void AudioInsertCompressor::process(CompressorDspState &state, float *samples, int count)
{
    // Each setting is loaded once, so a change made during a block is heard from the next one. The
    // loads are independent: a block may pair a new threshold with an old ratio.
    const float threshold = state.thresholdDb.load(std::memory_order_relaxed);
    const float ratio = state.ratio.load(std::memory_order_relaxed);
    const float attack = state.attackCoef.load(std::memory_order_relaxed);
    const float release = state.releaseCoef.load(std::memory_order_relaxed);
    const float makeup = state.makeupDb.load(std::memory_order_relaxed);
    float envelope = state.envelope.load(std::memory_order_relaxed);
    float deepest = 0.0f;
    for (int i = 0; i < count; ++i) {
        const float a = std::fabs(samples[i]);
        const float c = a > envelope ? attack : release;
        // The closer c is to 1, the slower the envelope moves; 0 makes it follow at once.
        envelope = (1.0f - c) * a + c * envelope;
        state.envelope.store(envelope, std::memory_order_relaxed);
        // An envelope of 1e-10 is -200 dB. Below that log10 heads for minus infinity, so the
        // sample passes unchanged, without makeup gain.
        if (envelope > 1e-10f) {
            const float level = 20.0f * std::log10(envelope);
            // The excess over the threshold is divided by the ratio. Level -8, threshold -20 and
            // ratio 4 give 12 / 4 - 20 + 8 = -9 dB, so the output sits at -17 dB before makeup.
            const float gr = level > threshold ? (level - threshold) / ratio + threshold - level : 0.0f;
            samples[i] *= float(std::pow(10.0, double(gr + makeup) / 20.0));
            deepest = std::min(deepest, gr);
        }
    }
    state.gainReductionDb.store(deepest, std::memory_order_relaxed);
}

void CALLBACK AudioInsertCompressor::dspProc(HDSP handle, DWORD channel, void *buffer, DWORD length, void *user)
{
    Q_UNUSED(handle);
    Q_UNUSED(channel);
    // length counts bytes: 4096 bytes are 1024 floats.
    process(*static_cast<CompressorDspState *>(user), static_cast<float *>(buffer), int(length / sizeof(float)));
}

// The callback only ever sees values the setters allow, whatever fromJson stored.
void AudioInsertCompressor::storeSettings()
{
    CompressorDspState &s = *m_dspState;
    s.thresholdDb.store(limited(m_threshold, -60.0f, 0.0f), std::memory_order_relaxed);
    // A ratio below 1 would turn the reduction into a boost, and 0 would divide by zero in
    // process.
    s.ratio.store(limited(m_ratio, 1.0f, kNoUpperLimit), std::memory_order_relaxed);
    s.makeupDb.store(limited(m_makeupGain, -60.0f, 60.0f), std::memory_order_relaxed);
}

void AudioInsertCompressor::computeCoefficients(double rate)
{
    CompressorDspState &s = *m_dspState;
    s.attackCoef.store(timeCoefficient(limited(m_attack, 0.01f, 1000.0f), rate), std::memory_order_relaxed);
    s.releaseCoef.store(timeCoefficient(limited(m_release, 0.01f, 5000.0f), rate), std::memory_order_relaxed);
}

// Returns only once the callback is idle, so the state may be touched after.
void AudioInsertCompressor::removeDsp()
{
    if (!m_dspHandle)
        return;
    // m_channel is no guide here: the rack writes it directly, while the callback stays where it
    // was placed.
    BASS_ChannelRemoveDSP(m_dspChannel, m_dspHandle);
    m_dspHandle = 0;
    m_dspChannel = 0;
    m_dspState->gainReductionDb.store(0.0f, std::memory_order_relaxed);
}

bool AudioInsertCompressor::applyToChannel(DWORD channel)
{
    if (!channel) {
        qWarning() << "[Compressor] cannot apply DSP on null channel";
        return false;
    }
    // There is one handle and one state. Without this an earlier callback would lose its handle
    // and go on running on the same envelope.
    removeDsp();
    m_channel = channel;
    BASS_CHANNELINFO info{};
    if (!BASS_ChannelGetInfo(channel, &info)) {
        qWarning() << "[Compressor] BASS_ChannelGetInfo failed, error:" << BASS_ErrorGetCode();
        m_channel = 0;
        return false;
    }
    // All state is written before BASS_ChannelSetDSP, since the callback can run as soon as it is
    // placed. The envelope restarts at 0 so that nothing carries over from the last channel.
    storeSettings();
    computeCoefficients(info.freq);
    m_dspState->envelope.store(0.0f, std::memory_order_relaxed);
    m_dspState->gainReductionDb.store(0.0f, std::memory_order_relaxed);
    m_dspHandle = BASS_ChannelSetDSP(channel, &AudioInsertCompressor::dspProc, m_dspState.get(), m_priority);
    if (!m_dspHandle) {
        qWarning() << "[Compressor] BASS_ChannelSetDSP FAILED, error:" << BASS_ErrorGetCode();
        return false;
    }
    m_dspChannel = channel;
    qCDebug(lcAudio) << "[Compressor] apply DSP handle:" << m_dspHandle << "threshold:" << m_threshold
                     << "ratio:" << m_ratio << "attack:" << m_attack << "release:" << m_release
                     << "makeup:" << m_makeupGain;
    return true;
}

bool AudioInsertCompressor::removeFromChannel(DWORD channel)
{
    Q_UNUSED(channel); // the callback comes off the channel it was placed on
    removeDsp();
    m_channel = 0;
    return true;
}

// Changes a running callback without replacing it. Without a channel the coefficients wait for
// applyToChannel. The result tells only whether a callback is placed.
bool AudioInsertCompressor::updateParameters()
{
    storeSettings();
    if (m_channel) {
        BASS_CHANNELINFO info{};
        computeCoefficients(BASS_ChannelGetInfo(m_channel, &info) ? info.freq : 0);
    }
    return m_dspHandle != 0;
}

QStringList AudioInsertCompressor::parameterNames() const
{
    return {kThreshold, kRatio, kAttack, kRelease, kMakeupGain};
}

double AudioInsertCompressor::parameter(const QString &name) const
{
    if (name == kThreshold)
        return m_threshold;
    if (name == kRatio)
        return m_ratio;
    if (name == kAttack)
        return m_attack;
    if (name == kRelease)
        return m_release;
    if (name == kMakeupGain)
        return m_makeupGain;
    return 0.0;
}

void AudioInsertCompressor::setParameter(const QString &name, double value)
{
    const float v = float(value);
    if (name == kThreshold)
        setThreshold(v);
    else if (name == kRatio)
        setRatio(v);
    else if (name == kAttack)
        setAttack(v);
    else if (name == kRelease)
        setRelease(v);
    else if (name == kMakeupGain)
        setMakeupGain(v);
}

// All five setters clamp, update the callback's state, then signal the clamped value: 5 reaches
// the slots as 0. They signal even if nothing changed, so a slot that sets the value again would
// recurse.
void AudioInsertCompressor::setThreshold(float v)
{
    m_threshold = limited(v, -60.0f, 0.0f);
    updateParameters();
    emit thresholdChanged(m_threshold);
    emit parameterChanged(kThreshold, m_threshold);
}

void AudioInsertCompressor::setRatio(float v)
{
    m_ratio = limited(v, 1.0f, kNoUpperLimit);
    updateParameters();
    emit ratioChanged(m_ratio);
    emit parameterChanged(kRatio, m_ratio);
}

void AudioInsertCompressor::setAttack(float v)
{
    m_attack = limited(v, 0.01f, 1000.0f);
    updateParameters();
    emit attackChanged(m_attack);
    emit parameterChanged(kAttack, m_attack);
}

void AudioInsertCompressor::setRelease(float v)
{
    m_release = limited(v, 0.01f, 5000.0f);
    updateParameters();
    emit releaseChanged(m_release);
    emit parameterChanged(kRelease, m_release);
}

void AudioInsertCompressor::setMakeupGain(float v)
{
    m_makeupGain = limited(v, -60.0f, 60.0f);
    updateParameters();
    emit makeupGainChanged(m_makeupGain);
    emit parameterChanged(kMakeupGain, m_makeupGain);
}

float AudioInsertCompressor::gainReduction() const
{
    return m_dspState->gainReductionDb.load(std::memory_order_relaxed);
}

QJsonObject AudioInsertCompressor::toJson() const
{
    QJsonObject o = AudioInsert::toJson();
    o.insert(QStringLiteral("threshold"), double(m_threshold));
    o.insert(QStringLiteral("ratio"), double(m_ratio));
    o.insert(QStringLiteral("attack"), double(m_attack));
    o.insert(QStringLiteral("release"), double(m_release));
    o.insert(QStringLiteral("makeupGain"), double(m_makeupGain));
    return o;
}

// Fills the members as read, without clamping, signals or an update; they reach the callback at
// the next applyToChannel or updateParameters. A missing key keeps the current value, and the
// fallback serves a key whose value is not a number.
void AudioInsertCompressor::fromJson(const QJsonObject &object)
{
    AudioInsert::fromJson(object);
    const auto read = [&object](const QString &key, float &field, double fallback) {
        if (object.contains(key))
            field = float(object.value(key).toDouble(fallback));
    };
    read(QStringLiteral("threshold"), m_threshold, -20.0);
    read(QStringLiteral("ratio"), m_ratio, 4.0);
    read(QStringLiteral("attack"), m_attack, 5.0);
    read(QStringLiteral("release"), m_release, 100.0);
    read(QStringLiteral("makeupGain"), m_makeupGain, 0.0);
}

QWidget *AudioInsertCompressor::createEditor(QWidget *parent)
{
    Q_UNUSED(parent);
    return nullptr;
}
