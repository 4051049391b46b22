/*
 * The shared system clock is created on first use and never deleted here.
 */
#include "tracks/TrackClock.h"

#include "tracks/SystemTrackClock.h"

TrackClock::TrackClock(QObject *parent) : QObject(parent) {}

TrackClock::~TrackClock() = default;

TrackClock *TrackClock::system()
{
    static SystemTrackClock *clock = new SystemTrackClock();
    return clock;
}
