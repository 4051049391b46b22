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

namespace {
PaStreamParameters streamParameters(int paIndex, int chans)
{
    PaStreamParameters out;
    std::memset(&out, 0, sizeof out);
    out.device = paIndex;
    out.channelCount = chans;
    out.sampleFormat = paFloat32;
    const PaDeviceInfo *di = Pa_GetDeviceInfo(paIndex);
    out.suggestedLatency = di ? di->defaultLowOutputLatency : 0.02;
    return out;
}
} // namespace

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
        m_openChans.store(m_info.chans);
        m_rate = rate;
        m_latencyMs = int(1000.0 * kNullBlock / rate + 0.5);
        m_output = new MixerStream(m_rate, m_info.chans, BASS_SAMPLE_FLOAT, m_number, true);
        m_stop.store(false);
        m_thread = std::thread([this] { nullLoop(); });
        return true;
    }
    // The stream carries the channels the device's patches use (two at
    // first); the output stage keeps the device's full count.
    m_openChans.store(std::min(2, m_info.chans));
    PaStreamParameters out = streamParameters(m_info.paIndex, m_openChans.load());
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
    m_scratch.reset(new float[size_t(kMaxBlock) * size_t(m_info.chans)]());
    if (!startStream(error)) {
        delete m_output;
        m_output = nullptr;
        return false;
    }
    PaStream *stream = static_cast<PaStream *>(m_stream);
    const PaStreamInfo *si = Pa_GetStreamInfo(stream);
    m_latencyMs = si ? int(si->outputLatency * 1000.0 + 0.5) : 0;
    return true;
}


bool OutputDevice::startStream(int *error)
{
    const PaStreamParameters out = streamParameters(m_info.paIndex, m_openChans.load());
    PaStream *stream = nullptr;
    if (Pa_OpenStream(&stream, nullptr, &out, m_rate, paFramesPerBufferUnspecified, paClipOff,
                      reinterpret_cast<PaStreamCallback *>(&OutputDevice::paCallback), this)
        != paNoError) {
        *error = BASS_ERROR_DRIVER;
        return false;
    }
    if (Pa_StartStream(stream) != paNoError) {
        Pa_CloseStream(stream);
        *error = BASS_ERROR_START;
        return false;
    }
    m_stream = stream;
    return true;
}

// Caller thread, under the library's lock.
bool OutputDevice::ensureChannels(int wanted)
{
    if (m_info.paIndex < 0 || !m_stream)
        return true;
    wanted = std::clamp(wanted, 1, m_info.chans);
    const int open = m_openChans.load();
    if (wanted <= open)
        return true;
    if (!alive(true))
        return false;
    PaStream *old = static_cast<PaStream *>(m_stream);
    Pa_StopStream(old);
    Pa_CloseStream(old);
    m_stream = nullptr;
    m_openChans.store(wanted);
    int error = 0;
    if (startStream(&error))
        return true;
    // The device refuses that many: back to what it played before.
    m_openChans.store(open);
    startStream(&error);
    return false;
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
    self->renderInto(static_cast<float *>(output), frames, self->m_openChans.load(std::memory_order_relaxed));
    return paContinue;
}

void OutputDevice::renderInto(float *out, unsigned long frames, int outChans)
{
    Reclaimer::Guard guard;
    ThreadContext::MixingScope scope;
    m_callbacks.fetch_add(1, std::memory_order_relaxed);
    const int ch = m_info.chans;
    unsigned long done = 0;
    while (done < frames) {
        const int n = int(std::min<unsigned long>(frames - done, kMaxBlock));
        // The output stage renders every channel of the device; the stream
        // takes the first outChans of them.
        float *target = outChans == ch ? out + done * ch : m_scratch.get();
        if (m_output->tryAcquire()) {
            m_output->render(target, n);
            m_output->release();
        } else {
            std::memset(target, 0, size_t(n) * ch * sizeof(float));
        }
        if (target != out + done * ch) {
            for (int f = 0; f < n; ++f)
                std::memcpy(out + (done + unsigned(f)) * unsigned(outChans), target + size_t(f) * size_t(ch),
                            size_t(outChans) * sizeof(float));
        }
        done += unsigned(n);
    }
    finishOutput(out, size_t(frames) * size_t(outChans), globalStreamVolume());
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
        renderInto(buf.data(), kNullBlock, m_info.chans);
        next += period;
        const auto now = std::chrono::steady_clock::now();
        if (now - next > std::chrono::seconds(1))
            next = now; // far behind (suspended): do not rush to catch up
        std::this_thread::sleep_until(next);
    }
}

} // namespace AudioEngine
