#pragma once

class Clip;
class OrvWidget;
class QColor;
class QString;

// What the cue table asks of the parts around it that come after it: the
// reset of the master strip's manual crossfade, the light render engine,
// the light palettes and the video tracks. The main window installs one
// (TableauCue::setServices); without it nothing is reset or prepared, no
// palette colour is known and no track counts as a video track.
class CueTableServices
{
public:
    virtual ~CueTableServices() = default;

    // MasterTrack::resetManualCrossfade: a manual GO met a row without clips.
    virtual void resetManualCrossfade() = 0;
    // Before a GO with light kinds and no manual crossfade: the light
    // render engine's prepareGo, then its resetManualCrossfade.
    virtual void prepareLightGo() = 0;
    // After a GO played light, stop or light effect clips: the light
    // leaves now, with the sound, not at the next coalesced render.
    virtual void sendLightOfGo() {}
    // Colour of the light palette with that id; invalid when none has it.
    virtual QColor paletteColor(const QString &paletteId) const = 0;

    // True when the track is a VideoTrack.
    virtual bool isVideoTrack(OrvWidget *track) const = 0;
    // VideoTrack::clipForPlayerChannel: the cue-table clip playing on
    // channel 0 (A) or 1 (B) of the video track; null when none.
    virtual Clip *clipForPlayerChannel(OrvWidget *videoTrack, int channel) const = 0;
    // VideoTrack::stopAllVideoClipsOnTrack.
    virtual void stopAllVideoClipsOnTrack(OrvWidget *videoTrack, int fadeOutMs) = 0;
};
