#pragma once

#include "light/LightClock.h"

namespace Orvalis::Light {

// A light clock that moves only when told. It starts at 1 ms.
class ManualLightClock : public LightClock
{
    Q_OBJECT
public:
    explicit ManualLightClock(QObject *parent = nullptr);
    ~ManualLightClock() override;

    qint64 nowMs() const override { return m_now; }
    // Moves the time forward by ms; zero or negative steps change nothing,
    // and the time stops at the largest qint64 instead of wrapping.
    void advance(qint64 ms);

private:
    qint64 m_now = 1;
};

} // namespace Orvalis::Light
