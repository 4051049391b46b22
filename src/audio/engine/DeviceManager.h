#pragma once

// The output device list (0 silent, 1..n PortAudio outputs in PortAudio's
// order then the JACK server's outputs, n + 1 the null output) and the open
// devices. Caller threads only, under the API mutex, except openDevice()
// lookups from mixing threads.

#include "audio/engine/OutputDevice.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace AudioEngine {

class DeviceManager
{
public:
    static DeviceManager &instance();
    static constexpr int kMaxDevices = 64;

    // Refreshes the list when no device is open (at most once a second).
    void refreshIfIdle();
    int count() const { return int(m_list.size()); }
    const OutputDevice::Info *info(int device) const;
    int defaultDevice() const;
    int nullDevice() const { return count(); }
    // This system's audio hosts as the list was last read: PortAudio's host
    // APIs in its order, then the JACK server our own clients speak to.
    const std::vector<std::string> &hosts() const { return m_hosts; }

    bool init(int device, int rate, bool exactRate, int *error);
    void free(int device);
    // Lock-free lookup of an open device.
    OutputDevice *openDevice(int device) const;
    bool anyOpen() const;

private:
    DeviceManager();
    ~DeviceManager();
    void scan();

    bool m_paInit = false;
    int64_t m_lastScanMs = -100000;
    std::vector<OutputDevice::Info> m_list;
    std::vector<std::string> m_hosts;
    std::atomic<OutputDevice *> m_open[kMaxDevices + 2] = {};
};

} // namespace AudioEngine
