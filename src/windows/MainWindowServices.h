#pragma once

#include "cues/CueTableServices.h"
#include "cues/ManualCrossfadeCleanup.h"

// What the cue table and its stop cells ask of the master strip, the light
// render engine, the palettes and the video tracks. One per process.
class MainWindowServices : public CueTableServices, public ManualCrossfadeCleanup
{
public:
    static MainWindowServices *instance();

    void resetManualCrossfade() override;
    void prepareLightGo() override;
    void sendLightOfGo() override;
    QColor paletteColor(const QString &paletteId) const override;
    bool isVideoTrack(OrvWidget *track) const override;
    Clip *clipForPlayerChannel(OrvWidget *videoTrack, int channel) const override;
    void stopAllVideoClipsOnTrack(OrvWidget *videoTrack, int fadeOutMs) override;

    bool isManualCrossfadeRunning() const override;
    void markTrackForCleanup(int trackIndex) override;
};
