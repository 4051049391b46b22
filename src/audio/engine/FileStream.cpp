/*
 * Feeds the mixing thread from a FileDecoder, either straight from audio held whole in memory or
 * from the ring buffer the decoder thread fills. In ring mode a jump outside the buffered frames
 * goes through states: AnchorMode plays cached audio while the decoder seeks to the end of that
 * cache, WaitMode holds until the requested segment has begun, and RingMode reads it. Requests and
 * answers are matched by sequence number, which keeps ring data from before the jump out of the
 * output. Frames lent by peek stay in the ring until the next read, peek or seek gives them back.
 */
#include "audio/engine/FileStream.h"

#include "audio/engine/DecoderThread.h"
#include "audio/engine/FileDecoder.h"
#include "audio/engine/ThreadContext.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <immintrin.h>
#include <thread>

namespace AudioEngine {

FileStream::FileStream(std::shared_ptr<FileDecoder> decoder, DWORD flags, int device)
    : Channel(FileKind, decoder->rate(), decoder->chans(), flags, device), m_decoder(std::move(decoder))
{
    // A file of exact length zero also counts as whole, so it needs neither the decoder thread nor
    // a conversion buffer.
    if (!m_decoder->whole())
        DecoderThread::instance().add(m_decoder);
    else if (!m_decoder->wholeData() && m_decoder->frames() > 0) {
        m_converted.reset(new float[size_t(kConvertedFrames) * size_t(chans())]);
        m_peekSequential = false; // the decoder fetches the samples ahead
    }
}

FileStream::~FileStream()
{
    if (!m_decoder->whole())
        DecoderThread::instance().remove(m_decoder.get());
}

int64_t FileStream::lengthFrames() const { return m_decoder->frames(); }
const char *FileStream::fileName() const { return m_decoder->path().c_str(); }
int FileStream::originalBits() const { return m_decoder->originalBits(); }

void FileStream::prepareSeek(int64_t frame)
{
    m_decoder->prepareCue(frame);
}

// Does not move m_pos. A block that would run past the end gives null rather than a shorter block.
const float *FileStream::peek(int frames)
{
    if (m_decoder->whole()) {
        if (m_pos + frames > m_decoder->frames())
            return nullptr;
        if (const float *data = m_decoder->wholeData())
            return data + m_pos * chans();
        // 16-bit samples: converted here, readable until the next read.
        if (!m_converted || frames > kConvertedFrames)
            return nullptr;
        m_decoder->readWhole(m_pos, m_converted.get(), frames);
        return m_converted.get();
    }
    releaseHeld();
    FileDecoder &d = *m_decoder;
    // Outside RingMode the frames at the read index may still belong to the position before a
    // jump.
    if (m_mode != RingMode || m_pos + frames > std::min(d.frames(), d.eofAt.load(std::memory_order_acquire)))
        return nullptr;
    const float *p = d.ring()->peek(frames);
    if (p)
        m_held = frames;
    return p;
}

const int16_t *FileStream::peekShorts(int frames)
{
    const int16_t *shorts = m_decoder->wholeShorts();
    if (!shorts || m_pos + frames > m_decoder->frames())
        return nullptr;
    const int16_t *in = shorts + m_pos * chans();
    // What comes a few blocks later is fetched while this one is mixed: with
    // many sources at once the processor's own prefetching loses track.
    constexpr size_t kAhead = 16384;
    const size_t bytes = size_t(frames) * size_t(chans()) * sizeof(int16_t);
    // For 512 stereo frames this fetches 2048 bytes, or 32 steps of 64, starting 4096 frames past
    // the block's end. Near the end of the file the addresses run past the samples, where a
    // prefetch does not fault.
    const char *next = reinterpret_cast<const char *>(in) + bytes + kAhead;
    for (size_t b = 0; b < bytes; b += 64)
        _mm_prefetch(next + b, _MM_HINT_T0);
    return in;
}

void FileStream::releaseHeld()
{
    if (m_held > 0) {
        m_decoder->ring()->skip(m_held);
        m_held = 0;
    }
}

int FileStream::produce(float *out, int frames)
{
    const int64_t total = m_decoder->frames();
    if (m_decoder->whole()) {
        const int64_t n = std::max<int64_t>(0, std::min<int64_t>(frames, total - m_pos));
        if (n > 0)
            m_decoder->readWhole(m_pos, out, n);
        m_pos += n;
        // The end is flagged in the call that delivers the last frame; the ring path flags it only
        // when one more frame is wanted.
        if (m_pos >= total)
            m_atEnd = true;
        return int(n);
    }
    int done = produceRing(out, frames);
    // A short count without m_atEnd means the decoder is behind. After five seconds the short
    // count is returned as it is.
    if (done < frames && !m_atEnd && ThreadContext::mayBlock()) {
        // A get-data caller is not a real-time thread: wait for the decoder.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (done < frames && !m_atEnd && std::chrono::steady_clock::now() < until) {
            DecoderThread::instance().wake();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            done += produceRing(out + size_t(done) * chans(), frames - done);
        }
    }
    return done;
}

bool FileStream::checkSegment()
{
    FileDecoder &d = *m_decoder;
    // The acquire makes the relaxed load of segStartIndex below see the value published with this
    // sequence number.
    if (d.segSeq.load(std::memory_order_acquire) != m_wantSeq)
        return false;
    d.ring()->setReadIndex(d.segStartIndex.load(std::memory_order_relaxed));
    return true;
}

int FileStream::produceRing(float *out, int frames)
{
    releaseHeld();
    FileDecoder &d = *m_decoder;
    const int64_t end = std::min(d.frames(), d.eofAt.load(std::memory_order_acquire));
    int done = 0;
    while (done < frames) {
        if (m_pos >= end) {
            m_atEnd = true;
            break;
        }
        const int64_t want = std::min<int64_t>(frames - done, end - m_pos);
        if (m_mode == AnchorMode) {
            // The decoder has answered while the anchor still plays: moving the read index now
            // gives up the old ring frames early, leaving more room to read ahead.
            if (m_wantSeq != 0 && d.segSeq.load(std::memory_order_acquire) == m_wantSeq
                && d.ring()->readIndex() < d.segStartIndex.load())
                checkSegment();
            FileDecoder::Anchor &a = d.anchor(m_anchor);
            // With an anchor at 48000 of 4800 frames and m_pos at 50000, off is 2000 and 2800
            // frames remain. At 52800 n drops to zero and the ring takes over.
            const int64_t off = m_pos - a.pos.load(std::memory_order_relaxed);
            const int64_t n = std::min(want, a.len.load(std::memory_order_relaxed) - off);
            if (n > 0) {
                std::memcpy(out + size_t(done) * chans(), a.data.data() + off * chans(),
                            size_t(n) * chans() * sizeof(float));
                done += int(n);
                m_pos += n;
                continue;
            }
            releaseAnchor();
            m_mode = WaitMode;
        }
        if (m_mode == WaitMode) {
            if (!checkSegment()) {
                DecoderThread::instance().wake();
                break;
            }
            m_mode = RingMode;
        }
        const int64_t n = d.ring()->read(out + size_t(done) * chans(), want);
        if (n <= 0) {
            DecoderThread::instance().wake();
            break;
        }
        done += int(n);
        m_pos += n;
    }
    return done;
}

void FileStream::releaseAnchor()
{
    if (m_anchor >= 0)
        m_decoder->anchor(m_anchor).inUse.store(false, std::memory_order_seq_cst);
    m_anchor = -1;
}

void FileStream::request(int64_t frame)
{
    FileDecoder &d = *m_decoder;
    // Zero is skipped when the counter wraps, because m_wantSeq uses it for no request made yet.
    m_wantSeq = ++m_reqCounter;
    if (m_wantSeq == 0)
        m_wantSeq = ++m_reqCounter;
    d.seekReqFrame.store(frame, std::memory_order_relaxed);
    // Stored last with release, so whoever acquires the new number also sees its frame.
    d.seekReqSeq.store(m_wantSeq, std::memory_order_release);
    DecoderThread::instance().wake();
}

void FileStream::seekFrame(int64_t frame, DWORD mode)
{
    (void)mode;
    releaseHeld();
    const int64_t total = m_decoder->frames();
    frame = std::clamp<int64_t>(frame, 0, total);
    if (m_decoder->whole()) {
        m_pos = frame;
        return;
    }
    FileDecoder &d = *m_decoder;
    // A short jump forward inside the buffered frames only moves the read index: from 1000 to 1200
    // with 500 readable skips 200 frames and needs no request.
    if (m_mode == RingMode && frame >= m_pos && frame < m_pos + d.ring()->readable()) {
        d.ring()->setReadIndex(d.ring()->readIndex() + (frame - m_pos));
        m_pos = frame;
        return;
    }
    releaseAnchor();
    m_pos = frame;
    for (int i = 0; i < FileDecoder::kAnchors; ++i) {
        FileDecoder::Anchor &a = d.anchor(i);
        // The anchor is claimed before its position is read. Checking first would leave a gap in
        // which it could be refilled between the check and the claim.
        a.inUse.store(true, std::memory_order_seq_cst);
        const int64_t p = a.pos.load(std::memory_order_seq_cst);
        const int64_t len = a.len.load(std::memory_order_relaxed);
        if (p >= 0 && frame >= p && frame < p + len) {
            m_anchor = i;
            m_mode = AnchorMode;
            // The decoder is sent to the anchor's end, not to the jump target, so that the ring
            // continues exactly where the cached frames stop.
            request(p + len);
            return;
        }
        a.inUse.store(false, std::memory_order_seq_cst);
    }
    m_mode = WaitMode;
    request(frame);
    d.learnReq.store(frame);
}

} // namespace AudioEngine
