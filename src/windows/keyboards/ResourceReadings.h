#pragma once

#include <QList>
#include <QtGlobal>

#include <memory>

// What the transport keypad's resource meters read: the process's CPU time,
// a wall clock, the core count and the video players of the mixer's tracks.
// Tests put their own readings in place of the system's.
class ResourceReadings
{
public:
    struct VideoPlayer
    {
        int activeChannels = 0;
        double fps = 0.0; // measured frame rate, 0 when not measured
    };

    virtual ~ResourceReadings();

    // Kernel plus user CPU time of the process, in nanoseconds; false when
    // the platform gives none.
    virtual bool processCpuTime(quint64 *nanoseconds) = 0;
    // Monotonic wall time in nanoseconds.
    virtual qint64 wallClock() = 0;
    virtual int coreCount() = 0;
    // One entry per live track whose live player is a video player.
    virtual QList<VideoPlayer> videoPlayers() = 0;

    static std::unique_ptr<ResourceReadings> system();
};
