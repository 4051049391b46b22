/*
 * Passes cue table requests on to the master strip, the light singletons and the video tracks, and
 * keeps no state of its own. Video tracks are reached by class and method name through Qt's
 * meta-object system, so their type is not named here.
 */
#include "windows/MainWindowServices.h"

#include "core/OrvWidget.h"
#include "cues/Clip.h"
#include "light/programmer/LightPalette.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"
#include "tracks/MasterTrack.h"

#include <QColor>

using Orvalis::Light::LightController;
using Orvalis::Light::LightRenderEngine;

MainWindowServices *MainWindowServices::instance()
{
    // Built on the first call and owned here: callers must not delete it.
    static MainWindowServices services;
    return &services;
}

void MainWindowServices::resetManualCrossfade()
{
    MasterTrack::resetManualCrossfade();
}

void MainWindowServices::prepareLightGo()
{
    LightRenderEngine *engine = LightRenderEngine::instance();
    engine->prepareGo();
    // Resets the engine's crossfade; the master strip's has its own reset above.
    engine->resetManualCrossfade();
}

void MainWindowServices::sendLightOfGo()
{
    LightController::instance()->sendGoNow();
}

QColor MainWindowServices::paletteColor(const QString &paletteId) const
{
    auto *palettes = LightController::instance()->paletteManager();
    // The trim serves this test only: " " gives an invalid colour, while " a " is looked up with
    // its spaces.
    if (!palettes || paletteId.trimmed().isEmpty())
        return QColor();
    const Orvalis::Light::LightPalette palette = palettes->palette(paletteId);
    return palette.uuid.isEmpty() ? QColor() : palette.color;
}

bool MainWindowServices::isVideoTrack(OrvWidget *track) const
{
    return track && track->inherits("VideoTrack");
}

Clip *MainWindowServices::clipForPlayerChannel(OrvWidget *videoTrack, int channel) const
{
    Clip *clip = nullptr;
    // A direct call finishes before invokeMethod returns, so clip is set by then; it stays null
    // for other widgets or when the call fails.
    if (isVideoTrack(videoTrack))
        QMetaObject::invokeMethod(videoTrack, "clipForPlayerChannel", Qt::DirectConnection,
                                  Q_RETURN_ARG(Clip *, clip), Q_ARG(int, channel));
    return clip;
}

void MainWindowServices::stopAllVideoClipsOnTrack(OrvWidget *videoTrack, int fadeOutMs)
{
    // The name and argument type are matched at run time: renaming the track's method still
    // compiles, but nothing stops.
    if (isVideoTrack(videoTrack))
        QMetaObject::invokeMethod(videoTrack, "stopAllVideoClipsOnTrack", Qt::DirectConnection,
                                  Q_ARG(int, fadeOutMs));
}

bool MainWindowServices::isManualCrossfadeRunning() const
{
    return MasterTrack::isManualCrossfadeRunning();
}

void MainWindowServices::markTrackForCleanup(int trackIndex)
{
    LightRenderEngine::instance()->markTrackForCleanup(trackIndex);
}
