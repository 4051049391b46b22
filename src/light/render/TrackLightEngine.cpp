/*
 * Holds the process-wide engine pointer, which is borrowed and never deleted here.
 */
#include "light/render/TrackLightEngine.h"

namespace {
TrackLightEngine *s_engine = nullptr;
}

TrackLightEngine *TrackLightEngine::instance()
{
    return s_engine;
}

void TrackLightEngine::setInstance(TrackLightEngine *engine)
{
    s_engine = engine;
}
