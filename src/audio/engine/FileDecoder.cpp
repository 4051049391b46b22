#include "audio/engine/FileDecoder.h"

#include "audio/engine/AudioLibrary.h"

#include <sndfile.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <immintrin.h>
#include <map>
#include <string_view>
#include <tuple>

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

namespace {

// Files decoded whole, by path and identity, shared while a stream uses them.
struct WholeKey
{
    std::string path;
    dev_t dev;
    ino_t ino;
    off_t size;
    int64_t mtimeNs;
    bool operator<(const WholeKey &o) const
    {
        return std::tie(path, dev, ino, size, mtimeNs) < std::tie(o.path, o.dev, o.ino, o.size, o.mtimeNs);
    }
};
std::mutex g_wholeMutex;
std::map<WholeKey, std::weak_ptr<const FileDecoder::WholeAudio>> g_wholeCache;

// Whether an MPEG audio file carries a length tag (Xing, Info or VBRI) in its
// first frame, from which the decoder takes its exact length; without one
// the length is only estimated from the bit rate.
bool mpegHasLengthTag(const std::string &path)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    unsigned char head[10];
    long skip = 0;
    if (std::fread(head, 1, 10, f) == 10 && std::memcmp(head, "ID3", 3) == 0)
        skip = 10 + ((long(head[6] & 0x7F) << 21) | (long(head[7] & 0x7F) << 14) | (long(head[8] & 0x7F) << 7)
                     | long(head[9] & 0x7F));
    std::vector<char> buf(8192);
    bool found = false;
    if (std::fseek(f, skip, SEEK_SET) == 0) {
        const size_t n = std::fread(buf.data(), 1, buf.size(), f);
        // The tag sits in the first frame, after its side information.
        size_t sync = 0;
        while (sync + 1 < n && !(uint8_t(buf[sync]) == 0xFF && (uint8_t(buf[sync + 1]) & 0xE0) == 0xE0))
            ++sync;
        const std::string_view frame(buf.data() + std::min(sync, n), std::min<size_t>(n - std::min(sync, n), 200));
        found = frame.find("Xing") != std::string_view::npos || frame.find("Info") != std::string_view::npos
                || frame.find("VBRI") != std::string_view::npos;
    }
    std::fclose(f);
    return found;
}

// Ring and anchor sizes: a few seconds of audio, never more frames than the
// file can hold, and never more than a fixed number of samples, whatever
// rate and channel count the header claims.
int64_t bufferFrames(int64_t wanted, int64_t fileFrames, int chans, int64_t maxSamples)
{
    int64_t n = wanted;
    if (fileFrames > 0)
        n = std::min(n, fileFrames + kChunk);
    n = std::min(n, std::max<int64_t>(kChunk, maxSamples / chans));
    return std::max<int64_t>(n, kChunk);
}

// Room for bytes bytes, uninitialised. Large buffers are aligned for huge
// pages, so that filling them costs few page faults.
void *allocateBytes(size_t bytes)
{
    constexpr size_t kHuge = size_t(2) << 20;
    const size_t rounded = (bytes + kHuge - 1) / kHuge * kHuge;
    // Huge pages only where rounding up wastes little.
    if (rounded - bytes > bytes / 8)
        return std::malloc(bytes);
    void *p = std::aligned_alloc(kHuge, rounded);
    if (p)
        ::madvise(p, rounded, MADV_HUGEPAGE);
    return p;
}

__attribute__((target("avx2"))) size_t shortsToFloatsAvx2(const short *in, float *o, size_t count)
{
    const __m256 scale = _mm256_set1_ps(1.0f / 32768.0f);
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + i));
        const __m256i lo = _mm256_cvtepi16_epi32(_mm256_castsi256_si128(v));
        const __m256i hi = _mm256_cvtepi16_epi32(_mm256_extracti128_si256(v, 1));
        _mm256_storeu_ps(o + i, _mm256_mul_ps(_mm256_cvtepi32_ps(lo), scale));
        _mm256_storeu_ps(o + i + 8, _mm256_mul_ps(_mm256_cvtepi32_ps(hi), scale));
    }
    return i;
}
const bool g_avx2 = __builtin_cpu_supports("avx2");

// 16-bit samples to floats, s / 32768.
void shortsToFloats(const short *in, float *o, size_t count)
{
    const __m128 scale = _mm_set1_ps(1.0f / 32768.0f);
    size_t i = g_avx2 ? shortsToFloatsAvx2(in, o, count) : 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        // Each short into the top half of a 32-bit lane, then shifted down
        // with its sign.
        const __m128i lo = _mm_srai_epi32(_mm_unpacklo_epi16(_mm_setzero_si128(), v), 16);
        const __m128i hi = _mm_srai_epi32(_mm_unpackhi_epi16(_mm_setzero_si128(), v), 16);
        _mm_storeu_ps(o + i, _mm_mul_ps(_mm_cvtepi32_ps(lo), scale));
        _mm_storeu_ps(o + i + 4, _mm_mul_ps(_mm_cvtepi32_ps(hi), scale));
    }
    for (; i < count; ++i)
        o[i] = float(in[i]) * (1.0f / 32768.0f);
}

// Reads up to frames frames at the file's position as floats. 16-bit files
// are read as integers and scaled here, several times faster than the
// general conversion, to the same values (s / 32768).
int64_t readFloats(SNDFILE *sf, int format, int chans, float *out, int64_t frames, std::vector<short> &scratch)
{
    if ((format & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_16)
        return std::max<sf_count_t>(0, sf_readf_float(sf, out, frames));
    constexpr int64_t kBlock = 16384;
    scratch.resize(size_t(kBlock) * size_t(chans));
    int64_t total = 0;
    while (total < frames) {
        const sf_count_t n = sf_readf_short(sf, scratch.data(), std::min(kBlock, frames - total));
        if (n <= 0)
            break;
        shortsToFloats(scratch.data(), out + total * chans, size_t(n) * size_t(chans));
        total += n;
    }
    return total;
}

// Reads up to frames frames at the file's position as 16-bit samples.
int64_t readShorts(SNDFILE *sf, short *out, int chans, int64_t frames)
{
    int64_t total = 0;
    while (total < frames) {
        const sf_count_t n = sf_readf_short(sf, out + total * chans, frames - total);
        if (n <= 0)
            break;
        total += n;
    }
    return total;
}

} // namespace

void FileDecoder::WholeAudio::Free::operator()(void *p) const
{
    std::free(p);
}

void FileDecoder::readWhole(int64_t frame, float *out, int64_t frames) const
{
    const size_t at = size_t(frame) * size_t(m_chans), count = size_t(frames) * size_t(m_chans);
    if (m_whole->data) {
        std::memcpy(out, m_whole->data.get() + at, count * sizeof(float));
        return;
    }
    const short *in = m_whole->shorts.get() + at;
    shortsToFloats(in, out, count);
    // What comes a few blocks later is fetched while this one is mixed: with
    // many sources at once the processor's own prefetching loses track.
    constexpr size_t kAhead = 16384;
    const char *next = reinterpret_cast<const char *>(in + count) + kAhead;
    for (size_t b = 0; b < count * sizeof(short); b += 64)
        _mm_prefetch(next + b, _MM_HINT_T0);
}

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
    const WholeKey key{path, st.st_dev, st.st_ino, st.st_size,
                       int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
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
    d->m_format = info.format;
    const bool unknown = info.frames < 0 || info.frames == SF_COUNT_MAX;
    const bool mpeg = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
    const bool exact = !unknown && (!mpeg || mpegHasLengthTag(path));
    const int64_t frames = unknown ? 0 : int64_t(info.frames);
    const int64_t limit = int64_t(g_predecodeLimit.load() * info.samplerate);

    // Decoded whole: only a file whose header gives an exact, short length.
    if (prescan && exact && frames <= limit) {
        {
            std::lock_guard<std::mutex> lock(g_wholeMutex);
            if (std::shared_ptr<const WholeAudio> shared = g_wholeCache[key].lock()) {
                sf_close(sf);
                d->m_whole = std::move(shared);
                d->m_frames.store(d->m_whole->frames);
                return d;
            }
        }
        auto audio = std::make_shared<WholeAudio>();
        // Exactly the frames the header gives; no zero fill.
        const size_t samples = size_t(std::max<int64_t>(frames, 1)) * size_t(info.channels);
        const bool shorts = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
        if (shorts)
            audio->shorts.reset(static_cast<int16_t *>(allocateBytes(samples * sizeof(int16_t))));
        else
            audio->data.reset(static_cast<float *>(allocateBytes(samples * sizeof(float))));
        if (!audio->data && !audio->shorts) {
            sf_close(sf);
            *error = BASS_ERROR_MEM;
            return nullptr;
        }
        std::vector<short> scratch;
        const int64_t total = shorts ? readShorts(sf, audio->shorts.get(), info.channels, frames)
                                     : readFloats(sf, info.format, info.channels, audio->data.get(), frames, scratch);
        sf_close(sf);
        audio->frames = total;
        d->m_frames.store(total);
        {
            std::lock_guard<std::mutex> lock(g_wholeMutex);
            for (auto it = g_wholeCache.begin(); it != g_wholeCache.end();)
                it = it->second.expired() ? g_wholeCache.erase(it) : std::next(it);
            g_wholeCache[key] = audio;
        }
        d->m_whole = std::move(audio);
        return d;
    }

    // Streamed; an estimated length is counted exactly by the decoder thread.
    d->m_frames.store(frames);
    d->m_exact.store(exact);
    d->m_sf = sf;
    constexpr int64_t kRingSamples = int64_t(1) << 21;   // 8 MB of floats
    constexpr int64_t kAnchorSamples = int64_t(1) << 19; // 2 MB of floats
    const int64_t known = exact ? frames : 0;
    d->m_ring.reset(new RingBuffer(info.channels,
                                   bufferFrames(std::max<int64_t>(int64_t(info.samplerate) * 2, 65536), known,
                                                info.channels, kRingSamples)));
    const int64_t anchorFrames =
        bufferFrames(std::max<int64_t>(info.samplerate / 2, 16384), known, info.channels, kAnchorSamples);
    for (Anchor &a : d->m_anchors)
        a.data.resize(size_t(anchorFrames) * size_t(info.channels));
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
    if (m_countSf)
        sf_close(m_countSf);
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

// Decodes a second handle of the file chunk by chunk to its end: the exact
// length of a file whose header only estimated it.
bool FileDecoder::countStep()
{
    if (m_exact.load(std::memory_order_relaxed))
        return false;
    if (!m_countSf) {
        SF_INFO info;
        std::memset(&info, 0, sizeof info);
        m_countSf = sf_open(m_path.c_str(), SFM_READ, &info);
        if (!m_countSf) {
            m_exact.store(true); // keep the estimate
            return false;
        }
        m_countScratch.resize(size_t(kChunk) * size_t(m_chans));
    }
    for (int i = 0; i < 16; ++i) {
        const sf_count_t n = sf_readf_float(m_countSf, m_countScratch.data(), kChunk);
        if (n <= 0) {
            sf_close(m_countSf);
            m_countSf = nullptr;
            std::vector<float>().swap(m_countScratch);
            m_frames.store(m_counted, std::memory_order_release);
            m_exact.store(true, std::memory_order_release);
            return true;
        }
        m_counted += n;
    }
    return true;
}

bool FileDecoder::service()
{
    if (!m_sf || !m_ring)
        return false;
    const bool counted = countStep();
    std::lock_guard<std::mutex> lock(m_fileMutex);
    bool worked = counted;
    const uint32_t req = seekReqSeq.load(std::memory_order_acquire);
    if (req != m_handledSeq) {
        int64_t frame = std::clamp<int64_t>(seekReqFrame.load(std::memory_order_relaxed), 0, m_frames.load());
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
    if (m_writeFrame < std::min(m_frames.load(), eofAt.load())) {
        int64_t room = 0;
        float *p = m_ring->writeRegion(kChunk, &room);
        if (room > 0) {
            const sf_count_t n = readFloats(m_sf, m_format, m_chans, p, room, m_scratch);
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
