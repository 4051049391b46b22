#include "app/ProgramServices.h"

#include "app/WidgetCreators.h"
#include "light/LightController.h"
#include "light/LightPlayer.h"
#include "light/LightRenderEngine.h"
#include "tracks/MasterTrack.h"
#include "windows/AudioStripServices.h"

void installProgramServices()
{
    registerWidgetCreators();
    installAudioStripServices();
    // The tracks reach the light render engine for grand master, blackout
    // and GO; it installs itself when first made.
    Orvalis::Light::LightRenderEngine::instance();
    // Light players hold back their GO work while a manual stroke runs.
    Orvalis::Light::LightPlayer::setManualCrossfadeQuery(&MasterTrack::isManualCrossfadeRunning);
    // Light model objects and DMX output; rendered frames reach the
    // interfaces from here on.
    Orvalis::Light::LightController::instance()->connectRenderEngine();
}

void shutdownProgramServices()
{
    Orvalis::Light::LightController::instance()->shutdown();
    Orvalis::Light::LightRenderEngine::instance()->shutdown();
}
