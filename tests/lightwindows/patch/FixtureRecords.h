#pragma once

// Small channel and parameter records for fixture definition tests.

#include "light/model/FixtureChannel.h"
#include "light/model/FixtureParameter.h"

inline Orvalis::Light::FixtureChannel channel(int index, const QString &name,
                                              const QString &type = QStringLiteral("Custom"))
{
    Orvalis::Light::FixtureChannel c;
    c.index = index;
    c.name = name;
    c.type = type;
    return c;
}

// 16-bit when it has a fine channel.
inline Orvalis::Light::FixtureParameter parameter(Orvalis::Light::ParameterType type, const QString &name, int coarse,
                                                  int fine = -1)
{
    Orvalis::Light::FixtureParameter p(type, name, coarse);
    p.fineChannel = fine;
    p.resolution = fine > 0 ? 16 : 8;
    return p;
}
