#include "app/ProgramServices.h"

#include "app/WidgetCreators.h"
#include "cues/ClipVideo.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/strips/LightPlayer.h"
#include "tracks/MasterTrack.h"
#include "video/PlayerVideo.h"
#include "video/VideoAudioExtraction.h"
#include "video/VideoStackWarmup.h"
#include "windows/AudioStripServices.h"

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

void installProgramServices()
{
    registerWidgetCreators();
    installAudioStripServices();
    // The tracks reach the light render engine for grand master, blackout
    // and GO; it installs itself when first made.
    Orvalis::Light::LightRenderEngine::instance();
    // Light players leave their cues to the faders while a manual stroke
    // drives the light; with a routing without light they fade on their own.
    Orvalis::Light::LightPlayer::setManualCrossfadeQuery(&MasterTrack::isManualLightCrossfadeRunning);
    // Light model objects and DMX output; rendered frames reach the
    // interfaces from here on.
    Orvalis::Light::LightController::instance()->connectRenderEngine();
    // A video's sound is extracted as soon as its clip is placed or read,
    // and the first video file loads the video back end.
    ClipVideo::setMediaPlacedHook([](const QString &path) {
        VideoAudioExtraction::prefetch(path);
        VideoStackWarmup::instance()->request(path);
    });
    // Why a video clip did not play, in the main window's status bar.
    PlayerVideo::setStatusMessageHandler([](const QString &text) {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *window = qobject_cast<QMainWindow *>(widget); window && window->statusBar()) {
                window->statusBar()->showMessage(text, 15000);
                return;
            }
    });
}

void shutdownProgramServices()
{
    Orvalis::Light::LightController::instance()->shutdown();
    Orvalis::Light::LightRenderEngine::instance()->shutdown();
}
