#include "audio/engine/OutputDevice.h"

#include "audio/engine/AudioLibrary.h"
#include "audio/engine/ChannelTable.h"
#include "audio/engine/Config.h"
#include "audio/engine/MixerStream.h"
#include "audio/engine/Reclaimer.h"
#include "audio/engine/ThreadContext.h"

#include <portaudio.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace AudioEngine {

OutputDevice::OutputDevice(int number, const Info &info)
    : m_number(number), m_info(info)
{
}

OutputDevice::~OutputDevice()
{
    close();
}

bool OutputDevice::open(int rate, bool exactRate, int *error)
{
    if (rate <= 0)
        rate = int(m_info.defaultRate > 0 ? m_info.defaultRate : 48000);
    if (m_info.paIndex < 0) {
        m_rate = rate;
        m_latencyMs = int(1000.0 * kNullBlock / rate + 0.5);
        m_output = new MixerStream(m_rate, m_info.chans, BASS_SAMPLE_FLOAT, m_number, true);
        m_stop.store(false);
        m_thread = std::thread([this] { nullLoop(); });
        return true;
    }
    PaStreamParameters out;
    std::memset(&out, 0, sizeof out);
    out.device = m_info.paIndex;
    out.channelCount = m_info.chans;
    out.sampleFormat = paFloat32;
    const PaDeviceInfo *di = Pa_GetDeviceInfo(m_info.paIndex);
    out.suggestedLatency = di ? di->defaultLowOutputLatency : 0.02;
    PaStream *stream = nullptr;
    int tryRate = rate;
    PaError e = Pa_IsFormatSupported(nullptr, &out, tryRate);
    if (e != paFormatIsSupported) {
        if (exactRate) {
            *error = BASS_ERROR_FREQ;
            return false;
        }
        tryRate = int(m_info.defaultRate);
    }
    m_rate = tryRate;
    m_output = new MixerStream(m_rate, m_info.chans, BASS_SAMPLE_FLOAT, m_number, true);
    e = Pa_OpenStream(&stream, nullptr, &out, tryRate, paFramesPerBufferUnspecified, paClipOff,
                      reinterpret_cast<PaStreamCallback *>(&OutputDevice::paCallback), this);
    if (e != paNoError) {
        delete m_output;
        m_output = nullptr;
        *error = BASS_ERROR_DRIVER;
        return false;
    }
    m_stream = stream;
    if (Pa_StartStream(stream) != paNoError) {
        Pa_CloseStream(stream);
        m_stream = nullptr;
        delete m_output;
        m_output = nullptr;
        *error = BASS_ERROR_START;
        return false;
    }
    const PaStreamInfo *si = Pa_GetStreamInfo(stream);
    m_latencyMs = si ? int(si->outputLatency * 1000.0 + 0.5) : 0;
    return true;
}

bool OutputDevice::close()
{
    bool abandoned = false;
    if (m_thread.joinable()) {
        m_stop.store(true);
        m_thread.join();
    }
    if (m_stream) {
        PaStream *s = static_cast<PaStream *>(m_stream);
        if (!alive(true) && m_info.jack) {
            abandoned = true; // PortAudio's JACK layer hangs on a dead server
        } else {
            Pa_AbortStream(s);
            Pa_CloseStream(s);
        }
        m_stream = nullptr;
    }
    if (m_output) {
        // Nothing renders it any more; its links go back to their channels.
        m_output->freed.store(true);
        ChannelTable::instance().release(m_output);
        m_output = nullptr;
    }
    return abandoned;
}

bool OutputDevice::alive(bool mayQuery) const
{
    if (m_lost.load())
        return false;
    if (m_info.paIndex < 0)
        return m_thread.joinable();
    if (!m_stream)
        return false;
    if (mayQuery && Pa_IsStreamActive(static_cast<PaStream *>(m_stream)) != 1) {
        m_lost.store(true);
        return false;
    }
    return true;
}

int OutputDevice::paCallback(const void *, void *output, unsigned long frames, const void *, unsigned long,
                             void *user)
{
    auto *self = static_cast<OutputDevice *>(user);
    self->renderInto(static_cast<float *>(output), frames);
    return paContinue;
}

void OutputDevice::renderInto(float *out, unsigned long frames)
{
    Reclaimer::Guard guard;
    ThreadContext::MixingScope scope;
    m_callbacks.fetch_add(1, std::memory_order_relaxed);
    const int ch = m_info.chans;
    unsigned long done = 0;
    while (done < frames) {
        const int n = int(std::min<unsigned long>(frames - done, kMaxBlock));
        if (m_output->tryAcquire()) {
            m_output->render(out + done * ch, n);
            m_output->release();
        } else {
            std::memset(out + done * ch, 0, size_t(n) * ch * sizeof(float));
        }
        done += unsigned(n);
    }
    finishOutput(out, size_t(frames) * size_t(ch), globalStreamVolume());
}

// The global stream volume, then every sample held within full scale: a
// device that takes integers would otherwise wrap a sum above 1.0 round to
// the other rail. The bound is the float just below 1.0, since 1.0 itself
// scaled to a 32-bit integer in single precision already overflows.
void OutputDevice::finishOutput(float *out, size_t samples, float volume)
{
    constexpr float kTop = 0.99999994f;
    for (size_t i = 0; i < samples; ++i)
        out[i] = std::clamp(out[i] * volume, -kTop, kTop);
}

void OutputDevice::nullLoop()
{
    std::vector<float> buf(size_t(kNullBlock) * m_info.chans);
    const auto period = std::chrono::nanoseconds(int64_t(1e9 * kNullBlock / m_rate));
    auto next = std::chrono::steady_clock::now();
    while (!m_stop.load(std::memory_order_acquire)) {
        renderInto(buf.data(), kNullBlock);
        next += period;
        const auto now = std::chrono::steady_clock::now();
        if (now - next > std::chrono::seconds(1))
            next = now; // far behind (suspended): do not rush to catch up
        std::this_thread::sleep_until(next);
    }
}

} // namespace AudioEngine
