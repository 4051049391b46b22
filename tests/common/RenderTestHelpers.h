#pragma once

// Small helpers of the render-engine and sheet tests.

#include "light/render/DmxOutputOverride.h"

#include <QString>

inline QString s(const char *text)
{
    return QString::fromLatin1(text);
}

// Clears the process-wide override store however the test ends.
struct OverrideGuard
{
    OverrideGuard() { Orvalis::Light::DmxOutputOverride::instance()->clearAll(); }
    ~OverrideGuard() { Orvalis::Light::DmxOutputOverride::instance()->clearAll(); }
    OverrideGuard(const OverrideGuard &) = delete;
    OverrideGuard &operator=(const OverrideGuard &) = delete;
};
