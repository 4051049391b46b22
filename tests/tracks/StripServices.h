#pragma once

// The cue table's services as the main window gives them for a manual
// crossfade: an empty row met during the GO resets the master strip.

#include "cues/CueTableServices.h"
#include "tracks/MasterTrack.h"

#include <QColor>

class StripServices : public CueTableServices
{
public:
    void resetManualCrossfade() override { MasterTrack::resetManualCrossfade(); }
    void prepareLightGo() override {}
    QColor paletteColor(const QString &) const override { return QColor(); }
    bool isVideoTrack(OrvWidget *) const override { return false; }
    Clip *clipForPlayerChannel(OrvWidget *, int) const override { return nullptr; }
    void stopAllVideoClipsOnTrack(OrvWidget *, int) override {}
};
