/*
 * Builds the numbered list of outputs and owns the devices opened from it. refreshIfIdle rebuilds
 * the list through scan, init opens an entry, and openDevice finds it again through an atomic
 * pointer without touching the list. Device numbers start at 1: device 3 is m_list[2] but
 * m_open[3].
 */
#include "audio/engine/DeviceManager.h"

#include "audio/engine/AudioLibrary.h"
#include "audio/engine/ChannelTable.h"

#include <portaudio.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

namespace AudioEngine {

namespace {
// A steady clock, so that setting the system time does not disturb the rescan interval.
int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
constexpr int kNullChannels = 8;

// PortAudio's own JACK layer hangs for ever on a stream whose server went
// away, and then on every later call: JACK outputs are our own clients, and
// PortAudio looks for a server of a name none has. The name is given back
// as it was ("default" is what an unset name means).
class PortAudioWithoutJack
{
public:
    PortAudioWithoutJack()
    {
        const char *current = std::getenv("JACK_DEFAULT_SERVER");
        m_saved = current && *current ? current : "default";
        setenv("JACK_DEFAULT_SERVER", "orvalis-no-server-for-portaudio", 1);
    }
    ~PortAudioWithoutJack() { setenv("JACK_DEFAULT_SERVER", m_saved.c_str(), 1); }

private:
    std::string m_saved;
};
}

DeviceManager &DeviceManager::instance()
{
    static DeviceManager m;
    return m;
}

DeviceManager::DeviceManager()
{
    // Closing a device hands its output stage to the table: the table is
    // made first, so it is destroyed after this.
    ChannelTable::instance();
}

DeviceManager::~DeviceManager()
{
    // Devices go before PortAudio is terminated, since their streams may belong to it.
    for (auto &slot : m_open)
        delete slot.exchange(nullptr);
    if (m_paInit)
        Pa_Terminate();
}

bool DeviceManager::anyOpen() const
{
    for (const auto &slot : m_open) {
        if (slot.load())
            return true;
    }
    return false;
}

// Scanning restarts PortAudio and can renumber the list, so it must not happen under an open
// device. An empty list is scanned regardless; afterwards it holds at least the null output.
void DeviceManager::refreshIfIdle()
{
    const int64_t now = nowMs();
    if (!m_list.empty() && (anyOpen() || now - m_lastScanMs < 1000))
        return;
    m_lastScanMs = now;
    scan();
}

// PortAudio reads the devices when it is initialised, so a fresh list needs a terminate and a new
// start. If that fails, the list still gets the JACK outputs and the null output.
void DeviceManager::scan()
{
    if (m_paInit) {
        Pa_Terminate();
        m_paInit = false;
    }
    // A show program never launches a sound server by itself.
    setenv("JACK_NO_START_SERVER", "1", 0);
    OutputDevice::silenceJack();
    {
        PortAudioWithoutJack away;
        m_paInit = Pa_Initialize() == paNoError;
    }
    std::vector<OutputDevice::Info> list;
    std::vector<std::string> hosts;
    if (m_paInit) {
        for (int i = 0; i < Pa_GetHostApiCount(); ++i) {
            const PaHostApiInfo *api = Pa_GetHostApiInfo(i);
            if (api && api->type != paJACK && api->name)
                hosts.emplace_back(api->name);
        }
        const int n = Pa_GetDeviceCount();
        const PaDeviceIndex def = Pa_GetDefaultOutputDevice();
        for (int i = 0; i < n; ++i) {
            const PaDeviceInfo *di = Pa_GetDeviceInfo(i);
            if (!di || di->maxOutputChannels < 1)
                continue;
            OutputDevice::Info info;
            info.name = di->name ? di->name : "";
            const PaHostApiInfo *api = Pa_GetHostApiInfo(di->hostApi);
            if (api && api->type == paJACK)
                continue;
            info.driver = api && api->name ? api->name : "";
            // Skipped entries make list positions differ from PortAudio's indices, so the index is
            // kept. If PortAudio's device 0 is only an input, its device 1 becomes our device 1,
            // at position 0.
            info.paIndex = i;
            info.chans = std::min(di->maxOutputChannels, OutputDevice::kMaxChans);
            info.defaultRate = di->defaultSampleRate;
            info.isDefault = i == def;
            list.push_back(info);
            if (int(list.size()) >= kMaxDevices)
                break;
        }
    }
    bool anyDefault = std::any_of(list.begin(), list.end(), [](const OutputDevice::Info &i) { return i.isDefault; });
    for (OutputDevice::Info &info : OutputDevice::jackOutputs()) {
        if (int(list.size()) >= kMaxDevices)
            break;
        // One entry ends up as the default: PortAudio's own if it is listed, else the first JACK
        // output, else the null output.
        info.isDefault = !anyDefault;
        anyDefault = true;
        list.push_back(std::move(info));
    }
    OutputDevice::Info null;
    null.name = "No sound (null output)";
    null.driver = "null";
    null.paIndex = -1;
    null.chans = kNullChannels;
    null.defaultRate = 48000;
    null.isDefault = !anyDefault;
    // Must stay last, because nullDevice() returns count().
    list.push_back(null);
    // Pointers handed out by info() end here.
    m_list = std::move(list);
    hosts.emplace_back(OutputDevice::kJackDriverName);
    m_hosts = std::move(hosts);
}

const OutputDevice::Info *DeviceManager::info(int device) const
{
    if (device < 1 || device > count())
        return nullptr;
    return &m_list[size_t(device - 1)];
}

int DeviceManager::defaultDevice() const
{
    for (int i = 0; i < count(); ++i) {
        if (m_list[size_t(i)].isDefault)
            return i + 1;
    }
    return nullDevice();
}

// Opens a listed device and publishes it in m_open. On failure nothing is published and the
// unique_ptr deletes the half-opened device.
bool DeviceManager::init(int device, int rate, bool exactRate, int *error)
{
    const OutputDevice::Info *i = info(device);
    if (!i) {
        *error = BASS_ERROR_DEVICE;
        return false;
    }
    if (m_open[device].load()) {
        *error = BASS_ERROR_ALREADY;
        return false;
    }
    // The null output has index -1, so it opens even when PortAudio did not start.
    if (i->paIndex >= 0 && !m_paInit) {
        *error = BASS_ERROR_DRIVER;
        return false;
    }
    auto dev = std::make_unique<OutputDevice>(device, *i);
    if (!dev->open(rate, exactRate, error))
        return false;
    // A JACK output opened on a restarted server has that server's ports.
    m_list[size_t(device - 1)].chans = dev->chans();
    m_list[size_t(device - 1)].defaultRate = dev->info().defaultRate;
    // Ownership passes to m_open. The release store pairs with the acquire in openDevice, so a
    // mixing thread that finds the pointer sees a fully opened device.
    m_open[device].store(dev.release(), std::memory_order_release);
    return true;
}

void DeviceManager::free(int device)
{
    if (device < 1 || device > kMaxDevices)
        return;
    // The pointer is taken out before the device is destroyed, so later lookups get null. For a
    // device that is not open this deletes null, which does nothing.
    delete m_open[device].exchange(nullptr);
}

OutputDevice *DeviceManager::openDevice(int device) const
{
    if (device < 1 || device > kMaxDevices)
        return nullptr;
    // Null when the device is not open. The caller does not own the result.
    return m_open[device].load(std::memory_order_acquire);
}

} // namespace AudioEngine
