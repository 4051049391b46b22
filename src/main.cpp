#include "core/AppIdentity.h"
#include "app/WidgetCreators.h"
#include "core/FineControlEventFilter.h"
#include "core/Language.h"
#include "core/ProtectedWheelEventFilter.h"
#include "core/UiPreferences.h"
#include "light/LightController.h"
#include "light/LightRenderEngine.h"
#include "windows/AudioStripServices.h"
#include "windows/MainWindow.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    // Identity first: every default QSettings resolves to this scope.
    applyApplicationIdentity();
    ignoreFileSizeLimitSignal();
    keepFrameSizedMemory();
    QApplication app(argc, argv);

    applyLanguage(&app, savedLanguage());
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/images/Orvalis/ORVALIS.svg")));

    auto *fineControl = new FineControlEventFilter(&app);
    app.installEventFilter(fineControl);
    auto *uiPreferences = new UiPreferences(&app);
    // Installed last, so it sees each event before the fine-control filter.
    auto *wheelFilter = new ProtectedWheelEventFilter(uiPreferences, &app);
    app.installEventFilter(wheelFilter);

    registerWidgetCreators();
    installAudioStripServices();
    // The tracks reach the light render engine for grand master, blackout
    // and GO; it installs itself when first made.
    Orvalis::Light::LightRenderEngine::instance();
    // Light model objects and DMX output; rendered frames reach the
    // interfaces from here on.
    Orvalis::Light::LightController::instance()->connectRenderEngine();

    MainWindow window;
    window.show();
    const int result = QApplication::exec();
    // DMX output closes before the render engine stops.
    Orvalis::Light::LightController::instance()->shutdown();
    Orvalis::Light::LightRenderEngine::instance()->shutdown();
    return result;
}
