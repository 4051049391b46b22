#pragma once

// A mixer: sums its sources through their links. Also the output stage of a
// device (the channels played on it). Its own thread owns the link array.

#include "audio/engine/Channel.h"

#include <atomic>

namespace AudioEngine {

class MixerStream : public Channel
{
public:
    MixerStream(int rate, int chans, DWORD flags, int device, bool deviceOutput);
    ~MixerStream() override;

    bool isDeviceOutput() const { return kind() == OutputKind; }
    static constexpr int kMaxLinks = 256;
    std::atomic<int> apiLinks{0};

protected:
    int produce(float *out, int frames) override;
    void applyLink(MixerLink *link) override;
    bool measuresCpu() const override { return true; }

private:
    void drop(MixerLink *link);
    MixerLink *m_links[kMaxLinks];
    int m_count = 0;
};

} // namespace AudioEngine
