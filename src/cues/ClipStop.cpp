/*
 * Turns play and stop of a stop cell into signals with its row and column; whoever is connected
 * does the stopping. While a manual crossfade runs, play first marks its column with the cleanup
 * object, which is shared by the whole process and not deleted here.
 */
#include "cues/ClipStop.h"

#include "core/Utility.h"
#include "cues/ManualCrossfadeCleanup.h"

#include <QLineEdit>
#include <QPushButton>

namespace {
ManualCrossfadeCleanup *s_cleanup = nullptr;
} // namespace

ClipStop::ClipStop(QWidget *parent)
    : Clip(parent)
{
    setType(Utility::Stop);
    setControlsShown(false, false, true);
    setStopButtonMinimumSide(height() / 2);
    setTimeVisible(false);
}

void ClipStop::controlsMade()
{
    const int side = height() / 2;
    stopButton()->setMinimumSize(side, side);
    // Both buttons stop.
    disconnect(playButton(), &QPushButton::clicked, this, &ClipStop::onPlayButtonClicked);
    connect(playButton(), &QPushButton::clicked, this, &ClipStop::onStopButtonClicked,
            Qt::UniqueConnection);
}

ClipStop::~ClipStop() = default;

void ClipStop::setCrossfadeCleanup(ManualCrossfadeCleanup *cleanup)
{
    s_cleanup = cleanup;
}

ManualCrossfadeCleanup *ClipStop::crossfadeCleanup()
{
    return s_cleanup;
}

void ClipStop::play(bool)
{
    if (s_cleanup && s_cleanup->isManualCrossfadeRunning())
        s_cleanup->markTrackForCleanup(column());
    emit stopOtherClip(row(), column(), -1, -1);
}

void ClipStop::stop(double, double)
{
    emit needStop(row(), column(), -1, -1);
}

// The argument is ignored, so the caption stays hidden.
void ClipStop::setTimeVisible(bool)
{
    Clip::setTimeVisible(false);
}
