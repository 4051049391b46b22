#pragma once

#include "light/render/LightClock.h"

#include <limits>

namespace Orvalis::Light {

// A light clock that moves only when told. It starts at 1 ms.
class ManualLightClock : public LightClock
{
    Q_OBJECT
public:
    explicit ManualLightClock(QObject *parent = nullptr);
    ~ManualLightClock() override;

    qint64 nowMs() const override
    {
        return m_nowUs == std::numeric_limits<qint64>::max() ? m_nowUs : m_nowUs / 1000;
    }
    qint64 nowUs() const override { return m_nowUs; }
    // Moves the time forward by ms (or us); zero or negative steps change
    // nothing, and the time stops at its largest value instead of wrapping.
    void advance(qint64 ms);
    void advanceUs(qint64 us);

private:
    qint64 m_nowUs = 1000;
};

} // namespace Orvalis::Light
