#pragma once

// An endless silent decoding stream (STREAMPROC_DUMMY).

#include "audio/engine/Channel.h"

namespace AudioEngine {

class DummyStream : public Channel
{
public:
    DummyStream(int rate, int chans, DWORD flags, int device);

protected:
    int produce(float *out, int frames) override;
};

} // namespace AudioEngine
