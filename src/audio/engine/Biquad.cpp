#include "audio/engine/Biquad.h"

#include <algorithm>
#include <cmath>
#include <complex>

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

} // namespace AudioEngine
