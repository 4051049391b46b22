#include "audio/engine/Biquad.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <immintrin.h>

namespace AudioEngine {

bool Biquad::validType(int type)
{
    switch (type) {
    case LowPass: case HighPass: case BandPass: case Notch: case Peaking: case LowShelf: case HighShelf:
        return true;
    default:
        return false;
    }
}

void Biquad::design(int type, double rate, double freq, double gainDb, double q, double bandwidthOctaves,
                    double slope)
{
    const double nyquistSafe = rate * 0.49;
    const double f0 = std::clamp(freq, 1.0, nyquistSafe);
    const double w0 = 2.0 * M_PI * f0 / rate;
    const double cw = std::cos(w0), sw = std::sin(w0);
    const double A = std::pow(10.0, gainDb / 40.0);
    double alpha;
    if (q > 0)
        alpha = sw / (2.0 * q);
    else if (bandwidthOctaves > 0)
        alpha = sw * std::sinh(std::log(2.0) / 2.0 * bandwidthOctaves * w0 / sw);
    else
        alpha = sw / (2.0 * M_SQRT1_2);
    if ((type == LowShelf || type == HighShelf) && slope > 0)
        alpha = sw / 2.0 * std::sqrt((A + 1.0 / A) * (1.0 / slope - 1.0) + 2.0);

    double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
    switch (type) {
    case LowPass:
        b0 = (1 - cw) / 2; b1 = 1 - cw; b2 = (1 - cw) / 2; a0 = 1 + alpha; a1 = -2 * cw; a2 = 1 - alpha;
        break;
    case HighPass:
        b0 = (1 + cw) / 2; b1 = -(1 + cw); b2 = (1 + cw) / 2; a0 = 1 + alpha; a1 = -2 * cw; a2 = 1 - alpha;
        break;
    case BandPass: // constant 0 dB peak gain
        b0 = alpha; b1 = 0; b2 = -alpha; a0 = 1 + alpha; a1 = -2 * cw; a2 = 1 - alpha;
        break;
    case Notch:
        b0 = 1; b1 = -2 * cw; b2 = 1; a0 = 1 + alpha; a1 = -2 * cw; a2 = 1 - alpha;
        break;
    case Peaking:
        b0 = 1 + alpha * A; b1 = -2 * cw; b2 = 1 - alpha * A; a0 = 1 + alpha / A; a1 = -2 * cw; a2 = 1 - alpha / A;
        break;
    case LowShelf: {
        const double s = 2 * std::sqrt(A) * alpha;
        b0 = A * ((A + 1) - (A - 1) * cw + s); b1 = 2 * A * ((A - 1) - (A + 1) * cw);
        b2 = A * ((A + 1) - (A - 1) * cw - s); a0 = (A + 1) + (A - 1) * cw + s;
        a1 = -2 * ((A - 1) + (A + 1) * cw); a2 = (A + 1) + (A - 1) * cw - s;
        break;
    }
    case HighShelf: {
        const double s = 2 * std::sqrt(A) * alpha;
        b0 = A * ((A + 1) + (A - 1) * cw + s); b1 = -2 * A * ((A - 1) + (A + 1) * cw);
        b2 = A * ((A + 1) + (A - 1) * cw - s); a0 = (A + 1) - (A - 1) * cw + s;
        a1 = 2 * ((A - 1) - (A + 1) * cw); a2 = (A + 1) - (A - 1) * cw - s;
        break;
    }
    default:
        break;
    }
    m_b0 = b0 / a0; m_b1 = b1 / a0; m_b2 = b2 / a0; m_a1 = a1 / a0; m_a2 = a2 / a0;
}

void Biquad::reset()
{
    for (State &st : m_state)
        st = State();
}

void Biquad::process(float *data, int frames, int channels, unsigned channelMask)
{
    const double b0 = m_b0, b1 = m_b1, b2 = m_b2, a1 = m_a1, a2 = m_a2;
    channels = std::min(channels, kMaxChannels);
    auto flush = [](double v) { return std::fabs(v) < 1e-30 ? 0.0 : v; };
    if (channels == 2 && (channelMask & 3u) == 3u) {
        State l = m_state[0], r = m_state[1];
        for (int f = 0; f < frames; ++f) {
            const double xl = data[2 * f], xr = data[2 * f + 1];
            // Everything but the last term is known before the previous output.
            const double tl = b0 * xl + b1 * l.x1 + b2 * l.x2 - a2 * l.y2;
            const double tr = b0 * xr + b1 * r.x1 + b2 * r.x2 - a2 * r.y2;
            const double yl = tl - a1 * l.y1, yr = tr - a1 * r.y1;
            l.x2 = l.x1; l.x1 = xl; l.y2 = l.y1; l.y1 = yl;
            r.x2 = r.x1; r.x1 = xr; r.y2 = r.y1; r.y1 = yr;
            data[2 * f] = float(yl);
            data[2 * f + 1] = float(yr);
        }
        l.y1 = flush(l.y1); l.y2 = flush(l.y2); r.y1 = flush(r.y1); r.y2 = flush(r.y2);
        m_state[0] = l;
        m_state[1] = r;
        return;
    }
    for (int c = 0; c < channels; ++c) {
        if (!(channelMask & (1u << c)))
            continue;
        State st = m_state[c];
        float *p = data + c;
        for (int f = 0; f < frames; ++f, p += channels) {
            const double x = *p;
            const double y = b0 * x + b1 * st.x1 + b2 * st.x2 - a2 * st.y2 - a1 * st.y1;
            st.x2 = st.x1; st.x1 = x; st.y2 = st.y1; st.y1 = y;
            *p = float(y);
        }
        st.y1 = flush(st.y1);
        st.y2 = flush(st.y2);
        m_state[c] = st;
    }
}

double Biquad::magnitude(double freq, double rate) const
{
    const std::complex<double> z = std::polar(1.0, -2.0 * M_PI * freq / rate);
    const std::complex<double> num = m_b0 + m_b1 * z + m_b2 * z * z;
    const std::complex<double> den = 1.0 + m_a1 * z + m_a2 * z * z;
    return std::abs(num / den);
}

namespace {

constexpr int kMaxStages = 32;

inline double flushTiny(double v)
{
    return std::fabs(v) < 1e-30 ? 0.0 : v;
}

// Two lanes of doubles.
typedef double v2d __attribute__((vector_size(16)));

struct Lanes
{
    v2d b0, b1, b2, a1, a2;
};

// One output of the recursion, in the order every path of the cascade uses
// (the wide one included), so that they give the same samples to the last
// bit: b1 x1 + b2 x2 - a2 y2 + b0 x - a1 y1, each step fused with the one
// before where the processor fuses (Fused), else rounded on its own. The
// last term is the only one that waits for the previous output.
template <bool Fused>
__attribute__((always_inline)) inline double stepOne(const double *k, double x, double x1, double x2, double y1,
                                                     double y2)
{
    if constexpr (Fused) {
        double t = k[1] * x1;
        t = __builtin_fma(k[2], x2, t);
        t = __builtin_fma(-k[4], y2, t);
        t = __builtin_fma(k[0], x, t);
        return __builtin_fma(-k[3], y1, t);
    } else {
        double t = k[1] * x1;
        t = t + k[2] * x2;
        t = t - k[4] * y2;
        t = t + k[0] * x;
        return t - k[3] * y1;
    }
}

template <bool Fused>
__attribute__((always_inline)) inline v2d stepPair(const Lanes &k, v2d x, v2d x1, v2d x2, v2d y1, v2d y2)
{
    if constexpr (Fused) {
        // Lane by lane: the compiler makes one packed fused multiply-add of
        // each pair.
        v2d y;
        for (int i = 0; i < 2; ++i) {
            const double c[5] = {k.b0[i], k.b1[i], k.b2[i], k.a1[i], k.a2[i]};
            y[i] = stepOne<true>(c, x[i], x1[i], x2[i], y1[i], y2[i]);
        }
        return y;
    } else {
        v2d t = k.b1 * x1;
        t = t + k.b2 * x2;
        t = t - k.a2 * y2;
        t = t + k.b0 * x;
        return t - k.a1 * y1;
    }
}

// Two channels of interleaved data at a time (channel c and c + 1), for a
// group of N stages. In a cascade the input history of a stage is the output
// history of the one before, so N stages need N + 1 histories (h[2i] the
// last value of signal i, h[2i + 1] the one before), which stay in registers
// for the whole block. Inlined into one wrapper per target, each compiled for
// its own instruction set.
template <int N, bool Fused>
__attribute__((always_inline)) inline void cascadeGroup(const Lanes *k, v2d *hist, float *data, int frames, int stride)
{
    v2d h[2 * (N + 1)];
#pragma GCC unroll 16
    for (int i = 0; i < 2 * (N + 1); ++i)
        h[i] = hist[i];
    for (int f = 0; f < frames; ++f) {
        float *p = data + size_t(f) * size_t(stride);
        v2d x = {p[0], p[1]};
#pragma GCC unroll 8
        for (int s = 0; s < N; ++s) {
            const v2d y = stepPair<Fused>(k[s], x, h[2 * s], h[2 * s + 1], h[2 * s + 2], h[2 * s + 3]);
            h[2 * s + 1] = h[2 * s];
            h[2 * s] = x;
            x = y;
        }
        h[2 * N + 1] = h[2 * N];
        h[2 * N] = x;
        p[0] = float(x[0]);
        p[1] = float(x[1]);
    }
#pragma GCC unroll 16
    for (int i = 0; i < 2 * (N + 1); ++i)
        hist[i] = h[i];
}

template <bool Fused>
__attribute__((always_inline)) inline void cascadePair(const Lanes *k, v2d *hist, int count, float *data, int frames,
                                                        int stride)
{
    // Groups of two stages: their histories and coefficients fit the
    // registers, and the two recursions overlap.
    for (; count > 0; k += 2, hist += 4, count -= 2) {
        if (count == 1)
            cascadeGroup<1, Fused>(k, hist, data, frames, stride);
        else
            cascadeGroup<2, Fused>(k, hist, data, frames, stride);
    }
}

template <bool Fused>
__attribute__((always_inline)) inline void cascadeOne(const double (*k)[5], double *x1, double *x2, double *y1,
                                                       double *y2, int count, float *data, int frames, int stride)
{
    for (int f = 0; f < frames; ++f) {
        float *p = data + size_t(f) * size_t(stride);
        double x = *p;
        for (int s = 0; s < count; ++s) {
            const double y = stepOne<Fused>(k[s], x, x1[s], x2[s], y1[s], y2[s]);
            x2[s] = x1[s];
            x1[s] = x;
            y2[s] = y1[s];
            y1[s] = y;
            x = y;
        }
        *p = float(x);
    }
}

// Two adjacent floats of a frame as one 64-bit lane, widened to doubles,
// and back. The samples are only float-aligned: no double access.
inline __m128d loadFloatPair(const float *p)
{
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p))));
}

inline void storeFloatPair(float *p, __m128d pair)
{
    _mm_storel_epi64(reinterpret_cast<__m128i *>(p), _mm_castps_si128(_mm_cvtpd_ps(pair)));
}

// One stage over n values of one channel (k: b0, b1, b2, a1, a2; h: x1,
// x2, y1, y2), for the edges of the wide path.
__attribute__((target("avx,fma"), always_inline)) inline void edgeStage(const double *k, double *h, const double *in,
                                                                        double *out, int n)
{
    double x1 = h[0], x2 = h[1], y1 = h[2], y2 = h[3];
    for (int i = 0; i < n; ++i) {
        const double y = stepOne<true>(k, in[i], x1, x2, y1, y2);
        x2 = x1;
        x1 = in[i];
        y2 = y1;
        y1 = y;
        out[i] = y;
    }
    h[0] = x1;
    h[1] = x2;
    h[2] = y1;
    h[3] = y2;
}

// The same on the left and right channel at once (lanes 0 and 1); hl, hr:
// x1, x2, y1, y2 of each.
__attribute__((target("avx,fma"), always_inline)) inline void edgePair(const double *k, double *hl, double *hr,
                                                                       const __m128d *in, __m128d *out, int n)
{
    const __m128d b0 = _mm_set1_pd(k[0]), b1 = _mm_set1_pd(k[1]), b2 = _mm_set1_pd(k[2]);
    const __m128d a1 = _mm_set1_pd(k[3]), a2 = _mm_set1_pd(k[4]);
    __m128d x1 = _mm_setr_pd(hl[0], hr[0]), x2 = _mm_setr_pd(hl[1], hr[1]);
    __m128d y1 = _mm_setr_pd(hl[2], hr[2]), y2 = _mm_setr_pd(hl[3], hr[3]);
    for (int i = 0; i < n; ++i) {
        __m128d t = _mm_mul_pd(b1, x1);
        t = _mm_fmadd_pd(b2, x2, t);
        t = _mm_fnmadd_pd(a2, y2, t);
        t = _mm_fmadd_pd(b0, in[i], t);
        const __m128d y = _mm_fnmadd_pd(a1, y1, t);
        x2 = x1;
        x1 = in[i];
        y2 = y1;
        y1 = y;
        out[i] = y;
    }
    alignas(16) double v[4][2];
    _mm_store_pd(v[0], x1);
    _mm_store_pd(v[1], x2);
    _mm_store_pd(v[2], y1);
    _mm_store_pd(v[3], y2);
    for (int field = 0; field < 4; ++field) {
        hl[field] = v[field][0];
        hr[field] = v[field][1];
    }
}

struct QuadCoef
{
    __m256d b0, b1, b2, a1, a2;
};

__attribute__((target("avx,fma"), always_inline)) inline __m256d quadStage(const QuadCoef &c, __m256d x, __m256d x1,
                                                                         __m256d x2, __m256d y1, __m256d y2)
{
    __m256d t = _mm256_mul_pd(c.b1, x1);
    t = _mm256_fmadd_pd(c.b2, x2, t);
    t = _mm256_fnmadd_pd(c.a2, y2, t);
    t = _mm256_fmadd_pd(c.b0, x, t);
    return _mm256_fnmadd_pd(c.a1, y1, t);
}

// Four stages on a stereo pair with 256-bit vectors: vector 0 holds stages 0
// and 1 (left and right of each), vector 1 stages 2 and 3, and stage s works
// on frame t - 2s while stage 0 works on frame t. A stage's input is then
// what the stage before gave two iterations earlier, which is already in its
// history: no stage waits for the one before, and each vector's recursions
// run alongside the other's. The stages' frames that lie outside that
// stagger (stage s's first 6 - 2s frames and its last 2s) run one channel
// and one stage at a time, in the same arithmetic.
// k[s]: b0, b1, b2, a1, a2 of stage s. st[2s], st[2s + 1]: x1, x2, y1, y2 of
// stage s on the left and right channel. Both are gathered into registers
// from single values: a wide load of narrow stores just made would wait for
// them to retire.
__attribute__((target("avx,fma"))) void quadAvx(const double (*k)[5], double (*st)[4], float *data, int frames,
                                                 int stride)
{
    constexpr int kLag = 6; // of the last stage
    if (frames < kLag) {
        for (int side = 0; side < 2; ++side) {
            for (int f = 0; f < frames; ++f) {
                float *p = data + size_t(f) * size_t(stride) + side;
                double x = *p;
                for (int s = 0; s < 4; ++s)
                    edgeStage(k[s], st[2 * s + side], &x, &x, 1);
                *p = float(x);
            }
        }
        return;
    }
    {
        // Both channels of the first frames at once.
        __m128d in[kLag], o0[kLag], o1[4], o2[2];
        for (int f = 0; f < kLag; ++f)
            in[f] = loadFloatPair(data + size_t(f) * size_t(stride));
        edgePair(k[0], st[0], st[1], in, o0, 6);
        edgePair(k[1], st[2], st[3], o0, o1, 4);
        edgePair(k[2], st[4], st[5], o1, o2, 2);
    }
    QuadCoef c[2];
    __m256d x1[2], x2[2], y1[2], y2[2];
    for (int v = 0; v < 2; ++v) {
        const double *p = k[2 * v], *q = k[2 * v + 1];
        __m256d f[5];
        for (int field = 0; field < 5; ++field)
            f[field] = _mm256_set_pd(q[field], q[field], p[field], p[field]);
        c[v] = {f[0], f[1], f[2], f[3], f[4]};
        // x1, x2, y1, y2 of stages 2v (lanes 0, 1) and 2v + 1 (lanes 2, 3).
        const double *h0 = st[4 * v], *h1 = st[4 * v + 1], *h2 = st[4 * v + 2], *h3 = st[4 * v + 3];
        x1[v] = _mm256_set_pd(h3[0], h2[0], h1[0], h0[0]);
        x2[v] = _mm256_set_pd(h3[1], h2[1], h1[1], h0[1]);
        y1[v] = _mm256_set_pd(h3[2], h2[2], h1[2], h0[2]);
        y2[v] = _mm256_set_pd(h3[3], h2[3], h1[3], h0[3]);
    }
    for (int t = kLag; t < frames; ++t) {
        const float *p = data + size_t(t) * size_t(stride);
        const __m128d x = loadFloatPair(p);
        const __m256d in0 = _mm256_insertf128_pd(_mm256_castpd128_pd256(x), _mm256_castpd256_pd128(y2[0]), 1);
        const __m256d in1 = _mm256_permute2f128_pd(y2[0], y2[1], 0x21);
        const __m256d out0 = quadStage(c[0], in0, x1[0], x2[0], y1[0], y2[0]);
        const __m256d out1 = quadStage(c[1], in1, x1[1], x2[1], y1[1], y2[1]);
        x2[0] = x1[0];
        x1[0] = in0;
        y2[0] = y1[0];
        y1[0] = out0;
        x2[1] = x1[1];
        x1[1] = in1;
        y2[1] = y1[1];
        y1[1] = out1;
        float *o = data + size_t(t - kLag) * size_t(stride);
        storeFloatPair(o, _mm256_extractf128_pd(out1, 1));
    }
    alignas(32) double out[4][2][4];
    for (int v = 0; v < 2; ++v) {
        _mm256_store_pd(out[0][v], x1[v]);
        _mm256_store_pd(out[1][v], x2[v]);
        _mm256_store_pd(out[2][v], y1[v]);
        _mm256_store_pd(out[3][v], y2[v]);
    }
    for (int v = 0; v < 2; ++v) {
        for (int lane = 0; lane < 4; ++lane) {
            for (int field = 0; field < 4; ++field)
                st[4 * v + lane][field] = out[field][v][lane];
        }
    }
    // Stage s still owes its last 2s frames; its inputs are the last two
    // outputs of the stage before in the stagger, then what that stage gave
    // here.
    {
        __m128d in[kLag], prev[kLag];
        __m128d before2 = _mm_setr_pd(st[0][3], st[1][3]), before1 = _mm_setr_pd(st[0][2], st[1][2]);
        int n = 0;
        for (int s = 1; s < 4; ++s) {
            in[0] = before2;
            in[1] = before1;
            for (int i = 0; i < n; ++i)
                in[2 + i] = prev[i];
            before2 = _mm_setr_pd(st[2 * s][3], st[2 * s + 1][3]);
            before1 = _mm_setr_pd(st[2 * s][2], st[2 * s + 1][2]);
            n += 2;
            edgePair(k[s], st[2 * s], st[2 * s + 1], in, prev, n);
        }
        for (int i = 0; i < kLag; ++i)
            storeFloatPair(data + size_t(frames - kLag + i) * size_t(stride), prev[i]);
    }
}

using PairKernel = void (*)(const Lanes *, v2d *, int, float *, int, int);
using OneKernel = void (*)(const double (*)[5], double *, double *, double *, double *, int, float *, int, int);

__attribute__((target("fma"))) void pairFma(const Lanes *k, v2d *hist, int count, float *data, int frames,
                                            int stride)
{
    cascadePair<true>(k, hist, count, data, frames, stride);
}
void pairPlain(const Lanes *k, v2d *hist, int count, float *data, int frames, int stride)
{
    cascadePair<false>(k, hist, count, data, frames, stride);
}
__attribute__((target("fma"))) void oneFma(const double (*k)[5], double *x1, double *x2, double *y1, double *y2,
                                           int count, float *data, int frames, int stride)
{
    cascadeOne<true>(k, x1, x2, y1, y2, count, data, frames, stride);
}
void onePlain(const double (*k)[5], double *x1, double *x2, double *y1, double *y2, int count, float *data,
              int frames, int stride)
{
    cascadeOne<false>(k, x1, x2, y1, y2, count, data, frames, stride);
}

// Chosen once for the processor the program runs on.
const bool g_fma = __builtin_cpu_supports("fma");
const bool g_avx = g_fma && __builtin_cpu_supports("avx");
const PairKernel g_pair = g_fma ? &pairFma : &pairPlain;
const OneKernel g_one = g_fma ? &oneFma : &onePlain;

} // namespace

void Biquad::processCascade(Biquad *const *filters, int count, float *data, int frames, int channels)
{
    channels = std::min(channels, kMaxChannels);
    while (count > kMaxStages) {
        processCascade(filters, kMaxStages, data, frames, channels);
        filters += kMaxStages;
        count -= kMaxStages;
    }
    if (count <= 0 || frames <= 0)
        return;
    int c = 0;
    for (; c + 1 < channels; c += 2) {
        // Whole groups of four stages with wide vectors where the processor
        // has them, whatever the block size.
        int done = 0;
        if (g_avx) {
            for (; done + 4 <= count; done += 4) {
                double k[4][5], h[8][4];
                for (int s = 0; s < 4; ++s) {
                    const Biquad &b = *filters[done + s];
                    const double k5[5] = {b.m_b0, b.m_b1, b.m_b2, b.m_a1, b.m_a2};
                    std::copy(k5, k5 + 5, k[s]);
                    for (int side = 0; side < 2; ++side) {
                        const State &from = b.m_state[c + side];
                        const double h4[4] = {from.x1, from.x2, from.y1, from.y2};
                        std::copy(h4, h4 + 4, h[2 * s + side]);
                    }
                }
                quadAvx(k, h, data + c, frames, channels);
                for (int s = 0; s < 4; ++s) {
                    for (int side = 0; side < 2; ++side) {
                        State &to = filters[done + s]->m_state[c + side];
                        to.x1 = h[2 * s + side][0];
                        to.x2 = h[2 * s + side][1];
                        to.y1 = flushTiny(h[2 * s + side][2]);
                        to.y2 = flushTiny(h[2 * s + side][3]);
                    }
                }
            }
        }
        if (done == count)
            continue;
        Biquad *const *rest = filters + done;
        const int restCount = count - done;
        Lanes k[kMaxStages];
        // Group g's histories start at 4g and hold its input's and every
        // stage output's; a group's input history is the output history of
        // the group before, copied in before it runs.
        v2d hist[kMaxStages * 2 + 16];
        for (int s = 0; s < restCount; ++s) {
            const Biquad &b = *rest[s];
            k[s] = {v2d{b.m_b0, b.m_b0}, v2d{b.m_b1, b.m_b1}, v2d{b.m_b2, b.m_b2}, v2d{b.m_a1, b.m_a1},
                    v2d{b.m_a2, b.m_a2}};
        }
        for (int g = 0; g * 2 < restCount; ++g) {
            v2d *h = hist + 4 * g;
            const int n = std::min(2, restCount - 2 * g);
            const State &first = rest[2 * g]->m_state[c], &firstR = rest[2 * g]->m_state[c + 1];
            h[0] = v2d{first.x1, firstR.x1};
            h[1] = v2d{first.x2, firstR.x2};
            for (int s = 0; s < n; ++s) {
                const State &l = rest[2 * g + s]->m_state[c], &r = rest[2 * g + s]->m_state[c + 1];
                h[2 * s + 2] = v2d{l.y1, r.y1};
                h[2 * s + 3] = v2d{l.y2, r.y2};
            }
            g_pair(k + 2 * g, h, n, data + c, frames, channels);
            for (int s = 0; s < n; ++s) {
                State &l = rest[2 * g + s]->m_state[c], &r = rest[2 * g + s]->m_state[c + 1];
                l.x1 = h[2 * s][0];
                r.x1 = h[2 * s][1];
                l.x2 = h[2 * s + 1][0];
                r.x2 = h[2 * s + 1][1];
                l.y1 = flushTiny(h[2 * s + 2][0]);
                r.y1 = flushTiny(h[2 * s + 2][1]);
                l.y2 = flushTiny(h[2 * s + 3][0]);
                r.y2 = flushTiny(h[2 * s + 3][1]);
            }
        }
    }
    if (c < channels) {
        // The odd channel: the same groups of stages as the pairs above, each
        // rounded to float after it as theirs are, so every channel of a
        // signal gives the same samples.
        auto runGroup = [&](int first, int n) {
            double k[4][5], x1[4], x2[4], y1[4], y2[4];
            for (int s = 0; s < n; ++s) {
                const Biquad &b = *filters[first + s];
                k[s][0] = b.m_b0;
                k[s][1] = b.m_b1;
                k[s][2] = b.m_b2;
                k[s][3] = b.m_a1;
                k[s][4] = b.m_a2;
                const State &st = b.m_state[c];
                x1[s] = st.x1;
                x2[s] = st.x2;
                y1[s] = st.y1;
                y2[s] = st.y2;
            }
            g_one(k, x1, x2, y1, y2, n, data + c, frames, channels);
            for (int s = 0; s < n; ++s) {
                State &st = filters[first + s]->m_state[c];
                st.x1 = x1[s];
                st.x2 = x2[s];
                st.y1 = flushTiny(y1[s]);
                st.y2 = flushTiny(y2[s]);
            }
        };
        int s = 0;
        if (g_avx) {
            for (; s + 4 <= count; s += 4)
                runGroup(s, 4);
        }
        for (; s < count; s += 2)
            runGroup(s, std::min(2, count - s));
    }
}

} // namespace AudioEngine
