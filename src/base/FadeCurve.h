#pragma once

#include <QString>

// One of the ten shapes a fade's progress goes through. Holds the curve as
// an int so that any stored value can be carried; values outside the ten
// known curves behave as Linear. Settings and clips store the curve's key.
class FadeCurve
{
public:
    enum Curve : int {
        Linear = 0,
        EaseIn = 1,
        EaseOut = 2,
        EaseInOut = 3,
        SineIn = 4,
        SineOut = 5,
        SineInOut = 6,
        Log = 7,
        Exp = 8,
        SCubic = 9,
    };
    static constexpr int Count = 10;

    constexpr FadeCurve(int curve = Linear) noexcept : m_curve(curve) {}
    constexpr operator int() const noexcept { return m_curve; }

    // Shaped progress of t, clamped to 0 .. 1 (NaN counts as 0).
    static double apply(double t, FadeCurve curve);
    // Stable key ("Linear", "EaseIn", ...); unknown values give "Linear".
    static QString toKey(FadeCurve curve);
    // Translated name shown to the operator (context "FadeCurve").
    static QString displayName(FadeCurve curve);
    // Curve whose key equals text exactly (case-sensitive); Linear when
    // none does, with *ok set to false.
    static FadeCurve fromKey(const QString &key, bool *ok = nullptr);

private:
    int m_curve;
};
