#pragma once

// A decoding stream of a file: reads the decoder's whole buffer or its ring
// (with anchor caches for jumps) on the mixing thread.

#include "audio/engine/Channel.h"

#include <memory>
#include <string>

namespace AudioEngine {

class FileDecoder;

class FileStream : public Channel
{
public:
    FileStream(std::shared_ptr<FileDecoder> decoder, DWORD flags, int device);
    ~FileStream() override;

    int64_t lengthFrames() const override;
    const char *fileName() const override;
    int originalBits() const override;
    // Caller thread, before a jump is queued: have the audio there ready.
    void prepareSeek(int64_t frame);

protected:
    int produce(float *out, int frames) override;
    void seekFrame(int64_t frame, DWORD mode) override;
    const float *peek(int frames) override;
    const int16_t *peekShorts(int frames) override;

private:
    enum Mode { RingMode, AnchorMode, WaitMode };
    int produceRing(float *out, int frames);
    void releaseAnchor();
    // Read-ahead frames handed out in place by peek: freed for the decoder
    // at the next read, when the mixer is done with them.
    void releaseHeld();
    void request(int64_t frame);
    bool checkSegment();

    std::shared_ptr<FileDecoder> m_decoder;
    // A whole file kept as 16-bit samples: the block peek hands out (a
    // mixer asks for at most kMaxBlock frames at a time).
    static constexpr int kConvertedFrames = kMaxBlock;
    std::unique_ptr<float[]> m_converted;
    Mode m_mode = RingMode;
    int m_anchor = -1;
    uint32_t m_wantSeq = 0;
    uint32_t m_reqCounter = 0;
    int64_t m_held = 0;
};

} // namespace AudioEngine
