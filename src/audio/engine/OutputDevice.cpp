#include "audio/engine/OutputDevice.h"

#include "audio/engine/AudioLibrary.h"
#include "audio/engine/ChannelTable.h"
#include "audio/engine/Config.h"
#include "audio/engine/MixerStream.h"
#include "audio/engine/Reclaimer.h"
#include "audio/engine/ThreadContext.h"

#include <jack/jack.h>
#include <portaudio.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <vector>

namespace AudioEngine {

namespace {
constexpr const char *kJackClientName = "Orvalis";

void quietJack(const char *) {}

jack_client_t *openJackClient()
{
    OutputDevice::silenceJack();
    jack_status_t status;
    return jack_client_open(kJackClientName, JackNoStartServer, &status);
}

// The physical playback ports of the named client, in the server's order.
std::vector<std::string> playbackPorts(jack_client_t *client, const std::string &owner)
{
    std::vector<std::string> out;
    const char **ports = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
    for (int i = 0; ports && ports[i]; ++i) {
        const std::string name = ports[i];
        const size_t colon = name.find(':');
        if (colon != std::string::npos && name.compare(0, colon, owner) == 0 && colon == owner.size())
            out.push_back(name);
    }
    jack_free(ports);
    return out;
}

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

struct JackGlue
{
    static int process(jack_nframes_t frames, void *user)
    {
        auto *self = static_cast<OutputDevice *>(user);
        const int n = self->m_openChans.load(std::memory_order_acquire);
        float *buffers[OutputDevice::kMaxChans];
        for (int c = 0; c < n; ++c)
            buffers[c] = static_cast<float *>(
                jack_port_get_buffer(static_cast<jack_port_t *>(self->m_jackPorts[size_t(c)]), frames));
        const float *in = self->m_interleaved.get();
        jack_nframes_t done = 0;
        while (done < frames) {
            const jack_nframes_t k = std::min<jack_nframes_t>(frames - done, jack_nframes_t(kMaxBlock));
            self->renderInto(self->m_interleaved.get(), k, n);
            for (int c = 0; c < n; ++c) {
                float *out = buffers[c] + done;
                for (jack_nframes_t f = 0; f < k; ++f)
                    out[f] = in[size_t(f) * size_t(n) + size_t(c)];
            }
            done += k;
        }
        return 0;
    }

    // A JACK thread: the server went away or dropped the client.
    static void shutdown(jack_status_t, const char *, void *user)
    {
        static_cast<OutputDevice *>(user)->m_lost.store(true);
    }
};

void OutputDevice::silenceJack()
{
    static std::once_flag once;
    std::call_once(once, [] {
        jack_set_error_function(quietJack);
        jack_set_info_function(quietJack);
    });
}

std::vector<OutputDevice::Info> OutputDevice::jackOutputs()
{
    std::vector<Info> list;
    jack_client_t *client = openJackClient();
    if (!client)
        return list;
    const char **ports = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
    for (int i = 0; ports && ports[i]; ++i) {
        const std::string name = ports[i];
        const std::string owner = name.substr(0, name.find(':'));
        auto it = std::find_if(list.begin(), list.end(), [&](const Info &x) { return x.name == owner; });
        if (it == list.end()) {
            Info info;
            info.name = owner;
            info.driver = kJackDriverName;
            info.jack = true;
            info.chans = 0;
            info.defaultRate = jack_get_sample_rate(client);
            list.push_back(info);
            it = list.end() - 1;
        }
        it->chans = std::min(it->chans + 1, kMaxChans);
    }
    jack_free(ports);
    jack_client_close(client);
    return list;
}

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
    if (m_info.jack)
        return openJack(rate, exactRate, error);
    if (m_info.isNull()) {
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

bool OutputDevice::openJack(int rate, bool exactRate, int *error)
{
    jack_client_t *client = openJackClient();
    if (!client) {
        *error = BASS_ERROR_DRIVER;
        return false;
    }
    // The server may have been restarted with other ports.
    const size_t ports = playbackPorts(client, m_info.name).size();
    const int serverRate = int(jack_get_sample_rate(client));
    if (ports == 0 || (exactRate && serverRate != rate)) {
        jack_client_close(client);
        *error = ports == 0 ? BASS_ERROR_DEVICE : BASS_ERROR_FREQ;
        return false;
    }
    m_jackClient = client;
    m_info.chans = std::min(int(ports), kMaxChans);
    m_info.defaultRate = serverRate;
    m_rate = serverRate;
    m_lost.store(false);
    m_output = new MixerStream(m_rate, m_info.chans, BASS_SAMPLE_FLOAT, m_number, true);
    m_scratch.reset(new float[size_t(kMaxBlock) * size_t(m_info.chans)]());
    m_interleaved.reset(new float[size_t(kMaxBlock) * size_t(m_info.chans)]());
    m_openChans.store(0);
    jack_set_process_callback(client, &JackGlue::process, this);
    jack_on_info_shutdown(client, &JackGlue::shutdown, this);
    if (!addJackPorts(std::min(2, m_info.chans)) || jack_activate(client) != 0) {
        close();
        *error = BASS_ERROR_START;
        return false;
    }
    // Ports are connected once the client runs.
    const std::vector<std::string> targets = playbackPorts(client, m_info.name);
    for (int c = 0; c < m_openChans.load() && size_t(c) < targets.size(); ++c)
        jack_connect(client, jack_port_name(static_cast<jack_port_t *>(m_jackPorts[size_t(c)])),
                     targets[size_t(c)].c_str());
    jack_latency_range_t range{0, 0};
    jack_port_get_latency_range(static_cast<jack_port_t *>(m_jackPorts[0]), JackPlaybackLatency, &range);
    const jack_nframes_t frames = std::max<jack_nframes_t>(range.max, jack_get_buffer_size(client));
    m_latencyMs = int(1000.0 * frames / m_rate + 0.5);
    return true;
}

// Registers (and, once running, connects) ports up to count. Caller thread.
bool OutputDevice::addJackPorts(int count)
{
    auto *client = static_cast<jack_client_t *>(m_jackClient);
    const int open = m_openChans.load();
    if (count <= open)
        return true;
    const bool running = open > 0;
    const std::vector<std::string> targets = running ? playbackPorts(client, m_info.name) : std::vector<std::string>{};
    int made = open;
    for (int c = open; c < count; ++c) {
        const std::string name = "out_" + std::to_string(c + 1);
        jack_port_t *port = jack_port_register(client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        if (!port)
            break;
        m_jackPorts[size_t(c)] = port;
        if (running && size_t(c) < targets.size())
            jack_connect(client, jack_port_name(port), targets[size_t(c)].c_str());
        made = c + 1;
    }
    // The callback reads the ports below the count it loads.
    m_openChans.store(made, std::memory_order_release);
    return made == count;
}

// Caller thread, under the library's lock.
bool OutputDevice::ensureChannels(int wanted)
{
    if (m_jackClient) {
        wanted = std::clamp(wanted, 1, m_info.chans);
        return wanted <= m_openChans.load() || (alive(true) && addJackPorts(wanted));
    }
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

void OutputDevice::close()
{
    if (m_thread.joinable()) {
        m_stop.store(true);
        ThreadContext::graphChanged();
        m_thread.join();
    }
    if (m_stream) {
        PaStream *s = static_cast<PaStream *>(m_stream);
        Pa_AbortStream(s);
        Pa_CloseStream(s);
        m_stream = nullptr;
    }
    if (m_jackClient) {
        // Both return at once when the server went away.
        auto *client = static_cast<jack_client_t *>(m_jackClient);
        jack_deactivate(client);
        jack_client_close(client);
        m_jackClient = nullptr;
        m_jackPorts.fill(nullptr);
        m_openChans.store(0);
    }
    if (m_output) {
        // Nothing renders it any more; its links go back to their channels.
        m_output->freed.store(true);
        ChannelTable::instance().release(m_output);
        m_output = nullptr;
    }
}

bool OutputDevice::alive(bool mayQuery) const
{
    if (m_lost.load())
        return false;
    if (m_info.jack)
        return m_jackClient != nullptr;
    if (m_info.isNull())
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

bool OutputDevice::resting(uint64_t version) const
{
    return m_restingBlocks >= kRestingBlocksBeforeSkip && version == m_restingVersion;
}

bool OutputDevice::resting() const
{
    return resting(ThreadContext::graphVersion());
}

void OutputDevice::renderInto(float *out, unsigned long frames, int outChans)
{
    m_callbacks.fetch_add(1, std::memory_order_relaxed);
    // A graph that rested through the last blocks, unchanged since, renders
    // the same silence again: skipped, one load per block.
    const uint64_t version = ThreadContext::graphVersion();
    if (resting(version)) {
        std::memset(out, 0, size_t(frames) * size_t(outChans) * sizeof(float));
        return;
    }
    Reclaimer::Guard guard;
    ThreadContext::MixingScope scope;
    m_graphRenders.fetch_add(1, std::memory_order_relaxed);
    ThreadContext::takeWork();
    bool work = false;
    const int ch = m_info.chans;
    unsigned long done = 0;
    while (done < frames) {
        const int n = int(std::min<unsigned long>(frames - done, kMaxBlock));
        // The output stage renders every channel of the device; the stream
        // takes the first outChans of them.
        float *target = outChans == ch ? out + done * ch : m_scratch.get();
        if (m_output->tryAcquire()) {
            m_output->render(target, n);
            work = work || !m_output->silentBlock() || m_output->sliding();
            m_output->release();
        } else {
            std::memset(target, 0, size_t(n) * ch * sizeof(float));
            work = true;
        }
        if (target != out + done * ch) {
            for (int f = 0; f < n; ++f)
                std::memcpy(out + (done + unsigned(f)) * unsigned(outChans), target + size_t(f) * size_t(ch),
                            size_t(outChans) * sizeof(float));
        }
        done += unsigned(n);
    }
    finishOutput(out, size_t(frames) * size_t(outChans), globalStreamVolume());
    if (ThreadContext::takeWork() || work) {
        m_restingBlocks = 0;
    } else if (version != m_restingVersion || m_restingBlocks == 0) {
        m_restingVersion = version;
        m_restingBlocks = 1;
    } else {
        ++m_restingBlocks;
    }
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
        if (resting()) {
            // Nothing to consume until the graph changes: the clock starts
            // again from the block that change is rendered in.
            ThreadContext::waitGraphChange(m_restingVersion, 1000);
            next = std::chrono::steady_clock::now();
            continue;
        }
        next += period;
        const auto now = std::chrono::steady_clock::now();
        if (now - next > std::chrono::seconds(1))
            next = now; // far behind (suspended): do not rush to catch up
        std::this_thread::sleep_until(next);
    }
}

} // namespace AudioEngine
