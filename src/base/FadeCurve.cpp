/*
 * Shapes a fade position with a chosen curve and turns curves into key and display text and keys
 * back into curves. Position is clamped to 0..1 first, and each curve runs from 0 to 1 over that
 * range. The text functions share one table indexed by the curve's value, and unknown values or
 * keys end up as Linear.
 */
#include "base/FadeCurve.h"

#include <QCoreApplication>

#include <cmath>

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kPi = 3.141592653589793;
// e - 1, which scales Log and Exp to end at 1: ln(1 + (e - 1)) = 1 and (e - 1) / (e - 1) = 1.
constexpr double kEMinusOne = 1.718281828459045;

struct CurveText
{
    const char *key;
    const char *name;
};

// Rows must stand in the order of the enum's values, since the value is the index. The keys are
// matched literally by fromKey; the names are only marked here and translated on each displayName
// call.
const CurveText kCurves[FadeCurve::Count] = {
    {"Linear", QT_TRANSLATE_NOOP("FadeCurve", "Linear (Linear)")},
    {"EaseIn", QT_TRANSLATE_NOOP("FadeCurve", "Ease In (EaseIn)")},
    {"EaseOut", QT_TRANSLATE_NOOP("FadeCurve", "Ease Out (EaseOut)")},
    {"EaseInOut", QT_TRANSLATE_NOOP("FadeCurve", "Ease In/Out (EaseInOut)")},
    {"SineIn", QT_TRANSLATE_NOOP("FadeCurve", "Sine In (SineIn)")},
    {"SineOut", QT_TRANSLATE_NOOP("FadeCurve", "Sine Out (SineOut)")},
    {"SineInOut", QT_TRANSLATE_NOOP("FadeCurve", "Sine In/Out (SineInOut)")},
    {"Log", QT_TRANSLATE_NOOP("FadeCurve", "Logarithmic (Log)")},
    {"Exp", QT_TRANSLATE_NOOP("FadeCurve", "Exponential (Exp)")},
    {"SCubic", QT_TRANSLATE_NOOP("FadeCurve", "S-Curve Cubic (S-Cubic)")},
};

bool isKnown(int curve)
{
    return curve >= 0 && curve < FadeCurve::Count;
}

} // namespace

double FadeCurve::apply(double t, FadeCurve curve)
{
    // The negated test also sends NaN to 0.
    if (!(t > 0.0))
        t = 0.0;
    else if (t > 1.0)
        t = 1.0;

    switch (int(curve)) {
    case EaseIn:
        return t * t * t;
    case EaseOut: {
        const double u = 1.0 - t;
        return 1.0 - u * u * u;
    }
    case EaseInOut: {
        // The halves meet at t = 0.5: 4 * 0.125 = 0.5 here, and below u = 1 gives 1 - 1 / 2 = 0.5.
        if (t < 0.5)
            return 4.0 * t * t * t;
        const double u = 2.0 - 2.0 * t;
        return 1.0 - u * u * u / 2.0;
    }
    case SineIn:
        return 1.0 - std::cos(t * kHalfPi);
    case SineOut:
        return std::sin(t * kHalfPi);
    case SineInOut:
        return -(std::cos(kPi * t) - 1.0) / 2.0;
    case Log:
        return std::log(1.0 + kEMinusOne * t);
    case Exp:
        return (std::exp(t) - 1.0) / kEMinusOne;
    case SCubic:
        // For example t = 0.25 gives 0.0625 * 2.5 = 0.15625.
        return t * t * (3.0 - 2.0 * t);
    case Linear:
    default:
        return t;
    }
}

QString FadeCurve::toKey(FadeCurve curve)
{
    const int index = isKnown(curve) ? int(curve) : int(Linear);
    return QString::fromLatin1(kCurves[index].key);
}

QString FadeCurve::displayName(FadeCurve curve)
{
    const int index = isKnown(curve) ? int(curve) : int(Linear);
    return QCoreApplication::translate("FadeCurve", kCurves[index].name);
}

// The match is exact and case-sensitive. Only ok, which may be null, tells an unknown key from a
// real "Linear".
FadeCurve FadeCurve::fromKey(const QString &key, bool *ok)
{
    for (int i = 0; i < Count; ++i) {
        if (key == QLatin1String(kCurves[i].key)) {
            if (ok)
                *ok = true;
            return FadeCurve(i);
        }
    }
    if (ok)
        *ok = false;
    return FadeCurve(Linear);
}
