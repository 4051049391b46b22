#include "audio/engine/FileDecoder.h"

#include "audio/engine/AudioLibrary.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace AudioEngine {

namespace {
std::atomic<double> g_predecodeLimit{30.0};
constexpr int64_t kChunk = 4096;

int bitsOf(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8: case SF_FORMAT_PCM_U8: return 8;
    case SF_FORMAT_PCM_16: return 16;
    case SF_FORMAT_PCM_24: return 24;
    case SF_FORMAT_PCM_32: case SF_FORMAT_FLOAT: return 32;
    case SF_FORMAT_DOUBLE: return 64;
    default: return 0;
    }
}
}

void FileDecoder::setPredecodeLimitSeconds(double seconds) { g_predecodeLimit.store(seconds); }
double FileDecoder::predecodeLimitSeconds() { return g_predecodeLimit.load(); }

std::shared_ptr<FileDecoder> FileDecoder::open(const std::string &path, bool prescan, int *error)
{
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        *error = BASS_ERROR_FILEOPEN;
        return nullptr;
    }
    if (st.st_size == 0) {
        *error = BASS_ERROR_EMPTY;
        return nullptr;
    }
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    SNDFILE *sf = sf_open(path.c_str(), SFM_READ, &info);
    if (!sf) {
        switch (sf_error(nullptr)) {
        case SF_ERR_SYSTEM: *error = BASS_ERROR_FILEOPEN; break;
        case SF_ERR_UNSUPPORTED_ENCODING: *error = BASS_ERROR_CODEC; break;
        default: *error = BASS_ERROR_FILEFORM; break;
        }
        return nullptr;
    }
    if (info.channels < 1 || info.samplerate < 1) {
        sf_close(sf);
        *error = BASS_ERROR_FILEFORM;
        return nullptr;
    }
    if (info.channels > 32 || info.samplerate < 1000 || info.samplerate > 384000) {
        sf_close(sf);
        *error = BASS_ERROR_FORMAT;
        return nullptr;
    }
    sf_command(sf, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);

    std::shared_ptr<FileDecoder> d(new FileDecoder);
    d->m_path = path;
    d->m_rate = info.samplerate;
    d->m_chans = info.channels;
    d->m_bits = bitsOf(info.format);
    int64_t frames = info.frames;
    const bool mpeg = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
    const bool estimated = frames < 0 || frames == SF_COUNT_MAX || mpeg;
    const int64_t limit = int64_t(g_predecodeLimit.load() * info.samplerate);

    if (prescan && (!estimated ? frames <= limit : true)) {
        // Decode whole; a compressed file whose length is only estimated is
        // decoded as long as it stays short, else counted and streamed.
        std::vector<float> buf;
        buf.reserve(size_t(std::max<int64_t>(0, std::min(frames, limit)) + kChunk) * size_t(info.channels));
        int64_t total = 0;
        bool tooLong = false;
        for (;;) {
            buf.resize(size_t(total + kChunk) * size_t(info.channels));
            const sf_count_t n = sf_readf_float(sf, buf.data() + total * info.channels, kChunk);
            if (n <= 0)
                break;
            total += n;
            if (total > limit) {
                tooLong = true;
                break;
            }
        }
        if (!tooLong) {
            buf.resize(size_t(total) * size_t(info.channels));
            buf.shrink_to_fit();
            sf_close(sf);
            d->m_full = std::move(buf);
            d->m_frames = total;
            return d;
        }
        // Long compressed file: count its exact length, then stream it.
        std::vector<float> scratch(size_t(kChunk) * size_t(info.channels));
        for (;;) {
            const sf_count_t n = sf_readf_float(sf, scratch.data(), kChunk);
            if (n <= 0)
                break;
            total += n;
        }
        frames = total;
        sf_seek(sf, 0, SEEK_SET);
    } else if (frames < 0 || frames == SF_COUNT_MAX) {
        frames = 0;
    }

    d->m_frames = frames;
    d->m_sf = sf;
    const int64_t ringFrames = std::max<int64_t>(int64_t(info.samplerate) * 2, 65536);
    d->m_ring.reset(new RingBuffer(info.channels, ringFrames));
    const int64_t anchorFrames = std::max<int64_t>(info.samplerate / 2, 16384);
    for (Anchor &a : d->m_anchors)
        a.data.assign(size_t(anchorFrames) * size_t(info.channels), 0.0f);
    // The start is ready before the stream is handed out.
    d->fillAnchor(d->m_anchors[0], 0);
    d->m_cueStamps[0] = ++d->m_cueCounter;
    for (int i = 0; i < 8 && d->service(); ++i) {
    }
    return d;
}

FileDecoder::~FileDecoder()
{
    if (m_sf)
        sf_close(m_sf);
}

int64_t FileDecoder::readAt(int64_t frame, float *out, int64_t frames)
{
    if (sf_seek(m_sf, frame, SEEK_SET) < 0)
        return 0;
    int64_t total = 0;
    while (total < frames) {
        const sf_count_t n = sf_readf_float(m_sf, out + total * m_chans, frames - total);
        if (n <= 0)
            break;
        total += n;
    }
    return total;
}

bool FileDecoder::fillAnchor(Anchor &a, int64_t frame)
{
    // The reader marks an anchor in use before it checks its position; the
    // writer hides the position before it checks the mark: never both.
    const int64_t old = a.pos.exchange(-1, std::memory_order_seq_cst);
    if (a.inUse.load(std::memory_order_seq_cst)) {
        a.pos.store(old, std::memory_order_seq_cst);
        return false;
    }
    const int64_t cap = int64_t(a.data.size()) / m_chans;
    const int64_t n = readAt(frame, a.data.data(), cap);
    sf_seek(m_sf, m_writeFrame, SEEK_SET);
    a.len.store(n, std::memory_order_relaxed);
    if (n > 0)
        a.pos.store(frame, std::memory_order_release);
    return true;
}

void FileDecoder::prepareCue(int64_t frame)
{
    if (whole() || !m_sf)
        return;
    std::lock_guard<std::mutex> lock(m_fileMutex);
    for (Anchor &a : m_anchors) {
        const int64_t p = a.pos.load();
        if (p >= 0 && frame >= p && frame < p + a.len.load() - m_rate / 10)
            return; // already cached with room to spare
    }
    // The older of the two cue anchors goes first; one being read is kept.
    const int older = m_cueStamps[0] <= m_cueStamps[1] ? 0 : 1;
    for (int i : {older, 1 - older}) {
        if (fillAnchor(m_anchors[i], frame)) {
            m_cueStamps[i] = ++m_cueCounter;
            return;
        }
    }
}

bool FileDecoder::service()
{
    if (!m_sf || !m_ring)
        return false;
    std::lock_guard<std::mutex> lock(m_fileMutex);
    bool worked = false;
    const uint32_t req = seekReqSeq.load(std::memory_order_acquire);
    if (req != m_handledSeq) {
        int64_t frame = std::clamp<int64_t>(seekReqFrame.load(std::memory_order_relaxed), 0, m_frames);
        if (sf_seek(m_sf, frame, SEEK_SET) < 0) {
            frame = 0;
            sf_seek(m_sf, 0, SEEK_SET);
        }
        m_writeFrame = frame;
        m_handledSeq = req;
        segStartIndex.store(m_ring->writeIndex(), std::memory_order_relaxed);
        segSeq.store(req, std::memory_order_release);
        worked = true;
    }
    const int64_t learn = learnReq.exchange(-1);
    if (learn >= 0) {
        fillAnchor(m_anchors[2], learn);
        worked = true;
    }
    if (m_writeFrame < std::min(m_frames, eofAt.load())) {
        int64_t room = 0;
        float *p = m_ring->writeRegion(kChunk, &room);
        if (room > 0) {
            const sf_count_t n = sf_readf_float(m_sf, p, room);
            if (n > 0) {
                m_ring->commitWrite(n);
                m_writeFrame += n;
                worked = true;
            }
            if (n < room)
                eofAt.store(m_writeFrame);
        }
    }
    return worked;
}

} // namespace AudioEngine
