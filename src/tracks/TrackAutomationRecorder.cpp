/*
 * Keeps the one recorder pointer that the tracks fetch; it is not owned, and installing null
 * clears it.
 */
#include "tracks/TrackAutomationRecorder.h"

namespace {
TrackAutomationRecorder *s_recorder = nullptr;
}

TrackAutomationRecorder *TrackAutomationRecorder::instance()
{
    return s_recorder;
}

void TrackAutomationRecorder::setInstance(TrackAutomationRecorder *recorder)
{
    s_recorder = recorder;
}
