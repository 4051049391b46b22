/*
 * Supplies the real system's readings to the keypad's meters. system() hands out a SystemReadings,
 * whose wall clock starts with the object and whose other values are read afresh at each call, so
 * a caller works with differences between two readings of one object.
 */
#include "windows/keyboards/ResourceReadings.h"

#include "tracks/Mixer.h"
#include "tracks/Track.h"
#include "video/PlayerVideo.h"

#include <QElapsedTimer>
#include <QThread>

#if defined(Q_OS_LINUX)
#include <ctime>
#endif

ResourceReadings::~ResourceReadings() = default;

namespace {

class SystemReadings final : public ResourceReadings
{
public:
    SystemReadings() { m_clock.start(); }

    bool processCpuTime(quint64 *nanoseconds) override
    {
#if defined(Q_OS_LINUX)
        timespec now{};
        // Sums the CPU time of all the process's threads, so it can grow faster than wall time.
        if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now) != 0)
            return false;
        *nanoseconds = quint64(now.tv_sec) * 1000000000ULL + quint64(now.tv_nsec);
        return true;
#else
        Q_UNUSED(nanoseconds);
        return false;
#endif
    }

    qint64 wallClock() override { return m_clock.nsecsElapsed(); }

    int coreCount() override { return QThread::idealThreadCount(); }

    QList<VideoPlayer> videoPlayers() override
    {
        QList<VideoPlayer> players;
        const int count = Mixer::trackCount();
        for (int i = 0; i < count; ++i) {
            const QPointer<Track> track = Mixer::trackAt(i);
            if (!track)
                continue;
            // The guarded pointers keep a deleted track or player from being read; a null player
            // fails the cast and is skipped too.
            const QPointer<Player> player = track->player();
            auto *video = qobject_cast<PlayerVideo *>(player.data());
            if (!video)
                continue;
            players.append({video->activeVideoChannelCount(), video->fps()});
        }
        return players;
    }

private:
    QElapsedTimer m_clock;
};

} // namespace

std::unique_ptr<ResourceReadings> ResourceReadings::system()
{
    return std::make_unique<SystemReadings>();
}
