/*
 * Adds one source channel's audio to a mixer's output block through a gain matrix with one row per
 * output and one column per input. setMatrix publishes the gains under a sequence count; mix takes
 * a consistent copy, reduces it to a list of non-zero taps, renders the child and passes the block
 * to the routine that suits its sample format and channel counts. A child at another sample rate
 * goes through a FIFO and a resampler first. The child is held from tryAcquire to release while it
 * renders, and ThreadContext is told when the next block may not be the same silence.
 */
#include "audio/engine/MixerLink.h"

#include "audio/engine/Channel.h"
#include "audio/engine/ChannelTable.h"
#include "audio/engine/MixerStream.h"
#include "audio/engine/Resampler.h"
#include "audio/engine/ThreadContext.h"

#include <algorithm>
#include <immintrin.h>
#include <cmath>
#include <cstring>

namespace AudioEngine {

namespace {
constexpr int kRampFrames = 64;
}

MixerLink::MixerLink(MixerStream *mixer, Channel *child, DWORD f, int srcQuality)
    : flags(f), m_mixer(mixer), m_child(child), m_out(mixer->chans()), m_in(child->chans())
{
    // The link keeps this reference for its whole life; the destructor gives it back through
    // ChannelTable.
    child->ref();
    const int n = m_out * m_in;
    m_apiMatrix.reset(new float[size_t(n)]());
    m_matrix.reset(new float[size_t(n)]());
    m_taps.reset(new Tap[size_t(n)]);
    // Default routing: mono to the first two outputs; with downmix, extra
    // inputs fold onto the outputs; otherwise channel k to output k.
    if (m_in == 1) {
        for (int o = 0; o < std::min(2, m_out); ++o)
            m_apiMatrix[size_t(o)] = 1.0f;
    } else if ((f & BASS_MIXER_CHAN_DOWNMIX) && m_in > m_out) {
        // The divisor is inputs per output, rounded up. Six inputs on two outputs give 1/3 each,
        // with inputs 0, 2 and 4 on output 0 and 1, 3 and 5 on output 1, so full-scale inputs
        // can't add up past full scale.
        const float g = 1.0f / float((m_in + m_out - 1) / m_out);
        for (int i = 0; i < m_in; ++i)
            m_apiMatrix[size_t((i % m_out) * m_in + i)] = g;
    } else {
        for (int k = 0; k < std::min(m_in, m_out); ++k)
            m_apiMatrix[size_t(k * m_in + k)] = 1.0f;
    }
    // An even count marks a finished matrix; pullMatrix turns odd ones away.
    m_matrixSeq.store(2);
    m_src.reset(new float[size_t(kMaxBlock) * size_t(m_in)]());
    if (child->rate() != mixer->rate()) {
        m_resampler.reset(new Resampler(m_in, child->rate(), mixer->rate(), ChannelTable::instance().srcQuality()));
        m_fifo.reset(new float[size_t(kMaxBlock) * size_t(m_in)]());
        m_resampled.reset(new float[size_t(kMaxBlock) * size_t(m_in)]());
    }
    (void)srcQuality;
}

MixerLink::~MixerLink()
{
    ChannelTable::instance().release(m_child);
}

// Takes m_out * m_in gains, output by output. It doesn't wait: false means another writer is busy
// and nothing was stored. The count goes odd before the gains change and even after, for example
// 2, 3, 4. Two writers at once would make it even in the middle of a write, which is why m_writer
// admits one at a time.
bool MixerLink::setMatrix(const float *matrix)
{
    if (m_writer.test_and_set(std::memory_order_acquire))
        return false;
    m_matrixSeq.fetch_add(1, std::memory_order_acq_rel);
    const int n = m_out * m_in;
    for (int i = 0; i < n; ++i)
        std::atomic_ref<float>(m_apiMatrix[size_t(i)]).store(matrix[i], std::memory_order_relaxed);
    m_matrixSeq.fetch_add(1, std::memory_order_release);
    m_writer.clear(std::memory_order_release);
    return true;
}

// One more than the highest output with a non-zero gain, or 0 when the matrix is silent. A link
// that feeds only outputs 2 and 3 gives 4, as the unused outputs below them count too.
int MixerLink::usedOutputs() const
{
    for (int o = m_out - 1; o >= 0; --o) {
        for (int i = 0; i < m_in; ++i) {
            if (std::atomic_ref<float>(m_apiMatrix[size_t(o * m_in + i)]).load(std::memory_order_relaxed) != 0.0f)
                return o + 1;
        }
    }
    return 0;
}

// Takes over a new matrix without locking. While a write is under way the previous taps stay in
// use and the next block tries again.
void MixerLink::pullMatrix()
{
    const uint32_t seq = m_matrixSeq.load(std::memory_order_acquire);
    if (seq == m_seenSeq || (seq & 1u))
        return;
    const int n = m_out * m_in;
    for (int i = 0; i < n; ++i)
        m_matrix[size_t(i)] = std::atomic_ref<float>(m_apiMatrix[size_t(i)]).load(std::memory_order_relaxed);
    // m_matrix may now hold a mixture of old and new gains, but the taps are built only after this
    // check, so the mixing never uses it.
    if (m_matrixSeq.load(std::memory_order_acquire) != seq)
        return; // torn: take it next block
    m_seenSeq = seq;
    m_tapCount = 0;
    for (int o = 0; o < m_out; ++o) {
        for (int i = 0; i < m_in; ++i) {
            const float g = m_matrix[size_t(o * m_in + i)];
            // Taps come out sorted by output, then by input. The neighbouring-outputs path in
            // accumulateStereoTaps recognises its case by this order.
            if (g != 0.0f)
                m_taps[size_t(m_tapCount++)] = {o, i, g};
        }
    }
}

namespace {

// Left (even samples) and right (odd samples) peaks of interleaved stereo.
inline void stereoPeaks(__m128 acc, float *left, float *right)
{
    // The values already in left and right take part in the maximum, so a caller can go on with
    // leftover frames afterwards.
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, acc);
    *left = std::max(*left, std::max(lanes[0], lanes[2]));
    *right = std::max(*right, std::max(lanes[1], lanes[3]));
}

} // namespace

// A stereo source reaching a few of many outputs (a track on its patch's
// outputs): each tap on its own, with the source's peaks.
bool MixerLink::accumulateStereoTaps(float *out, const float *in, float gain, int frames, float *peakL, float *peakR)
{
    // Room for four taps: accumulate calls this only with a stereo source, a constant gain, more
    // than two outputs and at most four taps. With no taps at all nothing is added, yet the peaks
    // are still measured. They are those of the source before any gain.
    int to[4] = {}, ti[4] = {};
    float tk[4] = {};
    const int n = m_tapCount;
    for (int t = 0; t < n; ++t) {
        to[t] = m_taps[size_t(t)].out;
        ti[t] = m_taps[size_t(t)].in;
        tk[t] = m_taps[size_t(t)].gain * gain;
    }
    const int co = m_out;
    float l = 0, r = 0;
    const __m128 signMask = _mm_set1_ps(-0.0f);
    __m128 pk = _mm_setzero_ps();
    int f = 0;
    if (n == 2 && ti[0] == 0 && ti[1] == 1 && to[1] == to[0] + 1) {
        // Left and right onto two neighbouring outputs: each frame's pair
        // of products added as one, the peaks taken on the way.
        const __m128 k = _mm_setr_ps(tk[0], tk[1], tk[0], tk[1]);
        float *o = out + to[0];
        for (; f + 2 <= frames; f += 2) {
            const __m128 x = _mm_loadu_ps(in + 2 * f);
            pk = _mm_max_ps(pk, _mm_andnot_ps(signMask, x));
            const __m128 p = _mm_mul_ps(x, k);
            // o0 and o1 are the same output pair in two successive frames, co floats apart. Only
            // these two floats per frame are loaded and stored, so the other outputs of the mixer
            // stay untouched.
            float *o0 = o + size_t(f) * size_t(co), *o1 = o0 + co;
            const __m128 sums = _mm_add_ps(
                _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64 *>(o0)),
                             reinterpret_cast<const __m64 *>(o1)),
                p);
            _mm_storel_pi(reinterpret_cast<__m64 *>(o0), sums);
            _mm_storeh_pi(reinterpret_cast<__m64 *>(o1), sums);
        }
        stereoPeaks(pk, &l, &r);
        for (; f < frames; ++f) {
            l = std::max(l, std::fabs(in[2 * f]));
            r = std::max(r, std::fabs(in[2 * f + 1]));
            float *o0 = o + size_t(f) * size_t(co);
            o0[0] += tk[0] * in[2 * f];
            o0[1] += tk[1] * in[2 * f + 1];
        }
        *peakL = l;
        *peakR = r;
        return true;
    }
    for (; f + 2 <= frames; f += 2)
        pk = _mm_max_ps(pk, _mm_andnot_ps(signMask, _mm_loadu_ps(in + 2 * f)));
    stereoPeaks(pk, &l, &r);
    for (; f < frames; ++f) {
        l = std::max(l, std::fabs(in[2 * f]));
        r = std::max(r, std::fabs(in[2 * f + 1]));
    }
    // Adding one tap after the other also holds when both go to the same output or come from the
    // same input.
    if (n == 2) {
        // Left and right each to an output of their own, the usual patch.
        for (f = 0; f < frames; ++f) {
            const float *x = in + 2 * f;
            float *o = out + size_t(f) * size_t(co);
            o[to[0]] += tk[0] * x[ti[0]];
            o[to[1]] += tk[1] * x[ti[1]];
        }
    } else {
        for (f = 0; f < frames; ++f) {
            const float *x = in + 2 * f;
            float *o = out + size_t(f) * size_t(co);
            for (int t = 0; t < n; ++t)
                o[to[t]] += tk[t] * x[ti[t]];
        }
    }
    *peakL = l;
    *peakR = r;
    return true;
}

namespace {

// Interleaved stereo 16-bit samples into two outputs: out += direct * x +
// cross * x swapped, x the samples as floats; gains scaled by 1/32768 give
// the same products as the scaled samples would. pk gets the largest |x|.
__attribute__((target("avx2"))) int stereoShortsAvx2(float *out, const int16_t *in, const float *direct4,
                                                     const float *cross4, int frames, __m128 *pk)
{
    // Needs a processor with AVX2, so callers test g_avx2 first. It handles whole groups of eight
    // frames and returns how many it did; the caller finishes the rest.
    const __m256 signMask = _mm256_set1_ps(-0.0f);
    const __m256 direct = _mm256_setr_m128(_mm_loadu_ps(direct4), _mm_loadu_ps(direct4));
    const __m256 cross = _mm256_setr_m128(_mm_loadu_ps(cross4), _mm_loadu_ps(cross4));
    __m256 peak = _mm256_setzero_ps();
    int f = 0;
    for (; f + 8 <= frames; f += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 2 * f));
        const __m256 a = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(v)));
        const __m256 b = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_extracti128_si256(v, 1)));
        peak = _mm256_max_ps(peak, _mm256_max_ps(_mm256_andnot_ps(signMask, a), _mm256_andnot_ps(signMask, b)));
        // The permute swaps left and right within each frame, so L R becomes R L. The even lanes
        // then hold direct[0] * L + cross[0] * R and the odd lanes direct[1] * R + cross[1] * L.
        const __m256 sa = _mm256_add_ps(_mm256_mul_ps(a, direct), _mm256_mul_ps(_mm256_permute_ps(a, 0xB1), cross));
        const __m256 sb = _mm256_add_ps(_mm256_mul_ps(b, direct), _mm256_mul_ps(_mm256_permute_ps(b, 0xB1), cross));
        _mm256_storeu_ps(out + 2 * f, _mm256_add_ps(_mm256_loadu_ps(out + 2 * f), sa));
        _mm256_storeu_ps(out + 2 * f + 8, _mm256_add_ps(_mm256_loadu_ps(out + 2 * f + 8), sb));
    }
    *pk = _mm_max_ps(*pk, _mm_max_ps(_mm256_castps256_ps128(peak), _mm256_extractf128_ps(peak, 1)));
    // Clears the upper register halves, which avoids a penalty on some processors when the SSE
    // code of the caller goes on.
    _mm256_zeroupper();
    return f;
}

// The same from interleaved stereo floats.
__attribute__((target("avx"))) int stereoFloatsAvx(float *out, const float *in, const float *direct4,
                                                   const float *cross4, int frames, __m128 *pk)
{
    // Needs AVX, tested through g_avx. Works in groups of four frames and returns the number done,
    // with the coefficients laid out as for the 16-bit version.
    const __m256 signMask = _mm256_set1_ps(-0.0f);
    const __m256 direct = _mm256_setr_m128(_mm_loadu_ps(direct4), _mm_loadu_ps(direct4));
    const __m256 cross = _mm256_setr_m128(_mm_loadu_ps(cross4), _mm_loadu_ps(cross4));
    __m256 peak = _mm256_setzero_ps();
    int f = 0;
    for (; f + 4 <= frames; f += 4) {
        const __m256 x = _mm256_loadu_ps(in + 2 * f);
        peak = _mm256_max_ps(peak, _mm256_andnot_ps(signMask, x));
        const __m256 sum = _mm256_add_ps(_mm256_mul_ps(x, direct), _mm256_mul_ps(_mm256_permute_ps(x, 0xB1), cross));
        _mm256_storeu_ps(out + 2 * f, _mm256_add_ps(_mm256_loadu_ps(out + 2 * f), sum));
    }
    *pk = _mm_max_ps(*pk, _mm_max_ps(_mm256_castps256_ps128(peak), _mm256_extractf128_ps(peak, 1)));
    _mm256_zeroupper();
    return f;
}

const bool g_avx = __builtin_cpu_supports("avx");
const bool g_avx2 = __builtin_cpu_supports("avx2");

} // namespace

// Mixes a mono or stereo 16-bit source into exactly two outputs at a single gain for the block. It
// knows no ramp-in, so mix asks the child for 16-bit samples only once the ramp has finished.
// Peaks are gathered in sample units and scaled at the end, where -32768 gives 1.0.
void MixerLink::accumulateShorts(float *out, const int16_t *in, float gain, int frames, float *peakL, float *peakR)
{
    // Gains as the float path forms them, then scaled: exact, a power of two.
    // Formed again only when the matrix or the volume changed.
    constexpr float kScale = 1.0f / 32768.0f;
    // m_seenSeq stands for the matrix here, because the taps are rebuilt exactly when it changes.
    if (m_shortsSeq != m_seenSeq || m_shortsGain != gain) {
        float l[2] = {}, r[2] = {};
        for (int t = 0; t < m_tapCount; ++t) {
            const Tap &tap = m_taps[size_t(t)];
            (tap.in == 0 ? l : r)[tap.out] = tap.gain * gain;
        }
        for (int o = 0; o < 2; ++o) {
            m_shortsKl[o] = l[o] * kScale;
            m_shortsKr[o] = r[o] * kScale;
        }
        m_shortsSeq = m_seenSeq;
        m_shortsGain = gain;
    }
    const float kl[2] = {m_shortsKl[0], m_shortsKl[1]}, kr[2] = {m_shortsKr[0], m_shortsKr[1]};
    const __m128 signMask = _mm_set1_ps(-0.0f);
    const __m128i zero = _mm_setzero_si128();
    __m128 pk = _mm_setzero_ps();
    int f = 0;
    float l = 0, r = 0;
    if (m_in == 1) {
        const __m128 k = _mm_setr_ps(kl[0], kl[1], kl[0], kl[1]);
        for (; f + 8 <= frames; f += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + f));
            // Unpacking against zero puts each sample in the upper half of a 32-bit lane; the
            // arithmetic shift brings it down again with its sign, without needing SSE4.1.
            const __m128 a = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(zero, v), 16));
            const __m128 b = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(zero, v), 16));
            pk = _mm_max_ps(pk, _mm_max_ps(_mm_andnot_ps(signMask, a), _mm_andnot_ps(signMask, b)));
            // Each sample is doubled, a0 a0 a1 a1, to line up with the left and right gains
            // repeated in k.
            const __m128 x[4] = {_mm_unpacklo_ps(a, a), _mm_unpackhi_ps(a, a), _mm_unpacklo_ps(b, b),
                                 _mm_unpackhi_ps(b, b)};
            for (int q = 0; q < 4; ++q) {
                float *o = out + 2 * f + 4 * q;
                _mm_storeu_ps(o, _mm_add_ps(_mm_loadu_ps(o), _mm_mul_ps(x[q], k)));
            }
        }
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, pk);
        l = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
        for (; f < frames; ++f) {
            const float x = float(in[f]);
            l = std::max(l, std::fabs(x));
            out[2 * f] += kl[0] * x;
            out[2 * f + 1] += kl[1] * x;
        }
        *peakL = *peakR = l * kScale;
        return;
    }
    // Output 0 is kl[0] * L + kr[0] * R and output 1 is kr[1] * R + kl[1] * L. The first products
    // use the samples in place, the second ones the swapped samples.
    const float direct[4] = {kl[0], kr[1], kl[0], kr[1]};
    const float cross[4] = {kr[0], kl[1], kr[0], kl[1]};
    if (g_avx2)
        f = stereoShortsAvx2(out, in, direct, cross, frames, &pk);
    const __m128 d = _mm_loadu_ps(direct), c = _mm_loadu_ps(cross);
    // Goes on from where the AVX2 loop stopped, or from zero without it. Of 103 frames AVX2 does
    // 96, this loop 4 and the scalar loop the last 3.
    for (; f + 4 <= frames; f += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 2 * f));
        const __m128 x[2] = {_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(zero, v), 16)),
                             _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(zero, v), 16))};
        for (int h = 0; h < 2; ++h) {
            pk = _mm_max_ps(pk, _mm_andnot_ps(signMask, x[h]));
            const __m128 swapped = _mm_shuffle_ps(x[h], x[h], _MM_SHUFFLE(2, 3, 0, 1));
            const __m128 sum = _mm_add_ps(_mm_mul_ps(x[h], d), _mm_mul_ps(swapped, c));
            float *o = out + 2 * f + 4 * h;
            _mm_storeu_ps(o, _mm_add_ps(_mm_loadu_ps(o), sum));
        }
    }
    stereoPeaks(pk, &l, &r);
    for (; f < frames; ++f) {
        const float xl = float(in[2 * f]), xr = float(in[2 * f + 1]);
        l = std::max(l, std::fabs(xl));
        r = std::max(r, std::fabs(xr));
        for (int o = 0; o < 2; ++o)
            out[2 * f + o] += kl[o] * xl + kr[o] * xr;
    }
    *peakL = l * kScale;
    *peakR = r * kScale;
}

// Adds a block of float samples through the taps. True means the peaks of the source were measured
// on the way; false leaves peakL and peakR unset, and the caller has to meter the block itself.
// gains holds one value when constant is set, otherwise one per frame. frames must not exceed
// kMaxBlock, the size of the ramp buffer.
bool MixerLink::accumulate(float *out, const float *in, const float *gains, bool constant, int frames, float *peakL,
                           float *peakR)
{
    float ramp[kMaxBlock];
    const float *g = gains;
    // Fades a link in over its first 64 mixed frames, from 1/64 up to 1, to avoid a click. The
    // position is kept in m_ramp across blocks; in a block of 512 the remaining 448 frames take
    // the plain gain. The gain now differs per frame, so the block goes to the general loop at the
    // end.
    if (m_ramp < kRampFrames) {
        for (int f = 0; f < frames; ++f) {
            const float r = m_ramp < kRampFrames ? float(m_ramp + 1) / float(kRampFrames) : 1.0f;
            if (m_ramp < kRampFrames)
                ++m_ramp;
            ramp[f] = r * (constant ? gains[0] : gains[f]);
        }
        g = ramp;
        constant = false;
    }
    // Comes after the ramp, so a muted source still uses up its ramp-in.
    if (constant && g[0] == 0.0f)
        return false;
    const int co = m_out, ci = m_in;
    const __m128 signMask = _mm_set1_ps(-0.0f);
    if (constant && ci == 2 && m_tapCount <= 2 * co) {
        // A stereo source, the common case: the matrix as two columns, and
        // the source's peaks measured on the way.
        if (co > 2 && m_tapCount <= 4)
            return accumulateStereoTaps(out, in, g[0], frames, peakL, peakR);
        // kl[c] and kr[c] are what left and right add to output c. Outputs without a tap keep
        // zero, so the loops below can run over all outputs without testing.
        float kl[kMaxChannels], kr[kMaxChannels];
        std::fill_n(kl, co, 0.0f);
        std::fill_n(kr, co, 0.0f);
        for (int t = 0; t < m_tapCount; ++t) {
            const Tap &tap = m_taps[size_t(t)];
            (tap.in == 0 ? kl : kr)[tap.out] = tap.gain * g[0];
        }
        __m128 pk = _mm_setzero_ps();
        int f = 0;
        if (co == 2) {
            // Stereo to stereo: two frames per step.
            const __m128 direct = _mm_setr_ps(kl[0], kr[1], kl[0], kr[1]);
            const __m128 cross = _mm_setr_ps(kr[0], kl[1], kr[0], kl[1]);
            if (g_avx) {
                alignas(16) float d4[4], c4[4];
                _mm_store_ps(d4, direct);
                _mm_store_ps(c4, cross);
                f = stereoFloatsAvx(out, in, d4, c4, frames, &pk);
            }
            for (; f + 2 <= frames; f += 2) {
                const __m128 x = _mm_loadu_ps(in + 2 * f);
                pk = _mm_max_ps(pk, _mm_andnot_ps(signMask, x));
                const __m128 swapped = _mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 3, 0, 1));
                const __m128 sum = _mm_add_ps(_mm_mul_ps(x, direct), _mm_mul_ps(swapped, cross));
                _mm_storeu_ps(out + 2 * f, _mm_add_ps(_mm_loadu_ps(out + 2 * f), sum));
            }
        } else if (co % 4 == 0) {
            // Stereo to a multiple of four outputs: each output row of four
            // takes left x its column plus right x its column.
            for (; f + 2 <= frames; f += 2) {
                const __m128 x = _mm_loadu_ps(in + 2 * f);
                pk = _mm_max_ps(pk, _mm_andnot_ps(signMask, x));
                for (int h = 0; h < 2; ++h) {
                    // Both outputs rows of four and the frame's two samples are spread over whole
                    // registers; with eight outputs each frame takes two such rows.
                    const __m128 xl = _mm_set1_ps(in[2 * (f + h)]), xr = _mm_set1_ps(in[2 * (f + h) + 1]);
                    float *o = out + size_t(f + h) * size_t(co);
                    for (int c = 0; c < co; c += 4) {
                        const __m128 sum = _mm_add_ps(_mm_mul_ps(xl, _mm_loadu_ps(kl + c)),
                                                      _mm_mul_ps(xr, _mm_loadu_ps(kr + c)));
                        _mm_storeu_ps(o + c, _mm_add_ps(_mm_loadu_ps(o + c), sum));
                    }
                }
            }
        } else {
            for (; f + 2 <= frames; f += 2) {
                const __m128 x = _mm_loadu_ps(in + 2 * f);
                pk = _mm_max_ps(pk, _mm_andnot_ps(signMask, x));
                for (int h = 0; h < 2; ++h) {
                    const float xl = in[2 * (f + h)], xr = in[2 * (f + h) + 1];
                    float *o = out + size_t(f + h) * size_t(co);
                    for (int c = 0; c < co; ++c)
                        o[c] += kl[c] * xl + kr[c] * xr;
                }
            }
        }
        float l = 0, r = 0;
        stereoPeaks(pk, &l, &r);
        // At most one frame is left here, after the two-frame loops.
        for (; f < frames; ++f) {
            const float xl = in[2 * f], xr = in[2 * f + 1];
            l = std::max(l, std::fabs(xl));
            r = std::max(r, std::fabs(xr));
            float *o = out + size_t(f) * size_t(co);
            for (int c = 0; c < co; ++c)
                o[c] += kl[c] * xl + kr[c] * xr;
        }
        *peakL = l;
        *peakR = r;
        return true;
    }
    // Reached by sources that aren't stereo, such as mono onto two outputs. Peaks aren't measured
    // here or in the loop below.
    if (constant && m_tapCount <= 8) {
        // Few taps: one pass over the frames with every tap in registers.
        int to[8], ti[8];
        float tk[8];
        const int n = m_tapCount;
        for (int t = 0; t < n; ++t) {
            to[t] = m_taps[size_t(t)].out;
            ti[t] = m_taps[size_t(t)].in;
            tk[t] = m_taps[size_t(t)].gain * g[0];
        }
        for (int f = 0; f < frames; ++f) {
            const float *x = in + f * ci;
            float *o = out + f * co;
            for (int t = 0; t < n; ++t)
                o[to[t]] += tk[t] * x[ti[t]];
        }
        return false;
    }
    // The general case: many taps, or a gain that moves within the block because of the ramp-in or
    // the source's own gains. Each tap walks the block with strides of co and ci.
    for (int t = 0; t < m_tapCount; ++t) {
        const Tap tap = m_taps[size_t(t)];
        float *o = out + tap.out;
        const float *x = in + tap.in;
        if (constant) {
            const float k = tap.gain * g[0];
            for (int f = 0; f < frames; ++f)
                o[f * co] += k * x[f * ci];
        } else {
            for (int f = 0; f < frames; ++f)
                o[f * co] += tap.gain * g[f] * x[f * ci];
        }
    }
    return false;
}

// Keeps a paused child's commands and meters going without rendering it. Clearing m_active makes
// the link ramp in again when the pause ends. If another thread holds the child, this block is
// left out.
void MixerLink::idle(int frames)
{
    m_active = false;
    if (!m_child->tryAcquire())
        return;
    m_child->drainCommands();
    m_child->meterSilence(frames);
    m_child->release();
}

// Whether the source, just rendered, will render the same nothing next
// block: a mixer asleep, or a source that is neither running nor sliding.
bool MixerLink::restsNextBlock(const Channel *c, bool heard)
{
    // A slide can change what a silent source gives in the next block, so it counts as activity.
    if (heard || c->sliding())
        return false;
    if (c->kind() == Channel::MixerKind || c->kind() == Channel::OutputKind)
        return c->silentBlock();
    return !c->running();
}

// Adds up to frames frames of the child to out and returns whether anything was added. out is only
// added to, so the caller must have prepared it.
bool MixerLink::mix(float *out, int frames)
{
    Channel *c = m_child;
    // The child has moved to another link or was freed. mix may be called again before the link is
    // collected, so the exchange on detached makes sure it is queued only once.
    if (c->activeLink.load(std::memory_order_acquire) != this || c->freed.load(std::memory_order_acquire)) {
        if (!detached.exchange(true))
            ChannelTable::instance().pushGarbage(this);
        ThreadContext::noteWork();
        return false;
    }
    const DWORD f = flags.load(std::memory_order_acquire);
    if (f & BASS_MIXER_CHAN_PAUSE) {
        idle(frames);
        return false;
    }
    // The child is in use elsewhere. This block goes without it, but the work is noted because the
    // next one may have sound.
    if (!c->tryAcquire()) {
        ThreadContext::noteWork();
        return false;
    }
    if (!m_active) {
        m_active = true;
        // Starting at kRampFrames means the ramp is already over.
        m_ramp = (f & BASS_MIXER_CHAN_NORAMPIN) ? kRampFrames : 0;
    }
    // A plain load first: the exchange is a full barrier, costly every block.
    if (resetRequest.load(std::memory_order_relaxed) && resetRequest.exchange(false, std::memory_order_acq_rel)) {
        // The filter history and the queued frames both go, or audio from before the request would
        // still be heard.
        if (m_resampler)
            m_resampler->reset();
        m_fifoCount = 0;
        m_fifoStart = 0;
    }
    pullMatrix();
    if (!m_resampler) {
        // Two outputs past the ramp-in: 16-bit samples are mixed as they are.
        c->setMeterDeferred(true);
        c->setShortsWanted(m_in <= 2 && m_out == 2 && m_ramp >= kRampFrames);
        const int got = c->render(m_src.get(), frames);
        c->setMeterDeferred(false);
        c->setShortsWanted(false);
        const int16_t *shorts = c->shortData();
        mixedPos.store(c->position(), std::memory_order_relaxed);
        float left = 0, right = 0;
        // A sleeping mixer's silence adds nothing; the ramp-in runs on as if
        // it had been mixed.
        const bool heard = got > 0 && !c->silentBlock();
        if (got > 0 && !heard)
            m_ramp = std::min(kRampFrames, m_ramp + frames);
        // A plain load and store instead of an atomic increment spares a locked instruction; it
        // counts correctly as long as one thread at a time runs mix.
        if (heard)
            m_accumulations.store(m_accumulations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        bool measured = false;
        if (heard && shorts) {
            accumulateShorts(out, shorts, c->gains()[0], frames, &left, &right);
            measured = true;
        } else if (heard) {
            measured = accumulate(out, c->data(), c->gains(), c->gainsConstant(), frames, &left, &right);
        }
        // A source that has stopped and run dry ramps in afresh when it starts again.
        if (!got && !c->running())
            m_active = false;
        if (!restsNextBlock(c, heard))
            ThreadContext::noteWork();
        // Done before the release, since the child's data is read here. Paths that didn't measure,
        // such as the ramp-in or a zero gain, leave the metering to the child.
        if (c->meterPending()) {
            if (measured)
                c->storePeaks(left, right, frames);
            else
                c->meter(c->data(), frames);
        }
        c->release();
        return heard;
    }
    int done = 0;
    int idleLoops = 0;
    while (done < frames) {
        if (m_fifoCount == 0) {
            // A stopped child is still rendered once in this call, and that block pushes the
            // resampler's last frames out; after one empty render there is nothing more to fetch.
            if (!c->running() && c->position() >= 0 && idleLoops > 0)
                break;
            // ratio is output frames per source frame. From 44100 to 48000, 512 output frames need
            // 470.4 source frames, so 471 plus 2 spare, 473 in all. The clamp keeps the request
            // within the buffers; the loop fetches again if that was too little.
            const int need = std::clamp(int(std::ceil((frames - done) / m_resampler->ratio())) + 2, 1, kMaxBlock);
            const int got = c->render(m_src.get(), need);
            const float *gains = c->gains();
            const float *src = c->data();
            const bool constant = c->gainsConstant();
            // The gain goes in before resampling, while the gains still match the source frames
            // one to one. All need frames are queued even if render returned fewer, so the rest of
            // data() must be readable as well.
            for (int k = 0; k < need; ++k) {
                const float gk = constant ? gains[0] : gains[k];
                for (int ch = 0; ch < m_in; ++ch)
                    m_fifo[size_t(k * m_in + ch)] = src[size_t(k * m_in + ch)] * gk;
            }
            m_fifoStart = 0;
            m_fifoCount = need;
            if (got == 0)
                ++idleLoops;
            if (idleLoops > 1)
                break;
        }
        long used = 0, produced = 0;
        m_resampler->process(m_fifo.get() + size_t(m_fifoStart) * m_in, m_fifoCount,
                             m_resampled.get() + size_t(done) * m_in, frames - done, &used, &produced);
        // Unused frames stay for the next call. If 471 of 473 are taken, 2 remain at offset 471
        // and are used up before the child is rendered again.
        m_fifoStart += int(used);
        m_fifoCount -= int(used);
        done += int(produced);
        // Without progress on either side the loop would never end.
        if (used == 0 && produced == 0)
            break;
    }
    mixedPos.store(c->position(), std::memory_order_relaxed);
    // Queued frames count as work too, as they can still sound in the next block although the
    // child has stopped.
    if (done > 0 || m_fifoCount > 0 || !restsNextBlock(c, false))
        ThreadContext::noteWork();
    // The child can go before the mixing, which reads only the link's own m_resampled.
    c->release();
    if (done > 0) {
        // The source's gains are already in the samples, so a constant 1 is passed. The peaks are
        // dropped because metering wasn't put off on this path.
        float one = 1.0f, left, right;
        m_accumulations.store(m_accumulations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        accumulate(out, m_resampled.get(), &one, true, done, &left, &right);
    }
    return done > 0;
}

} // namespace AudioEngine
