/*
 * Starts the program in a strict order: identity and low-level set-up, the application object, the
 * saved language, two application-wide event filters, the program services and last the main
 * window.
 */
#include "app/ProgramServices.h"
#include "core/AppIdentity.h"
#include "core/FineControlEventFilter.h"
#include "core/Language.h"
#include "core/ProtectedWheelEventFilter.h"
#include "core/UiPreferences.h"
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

    // Qt calls the most recently installed filter first, so the order of the two
    // installEventFilter calls decides which one sees an event first.
    auto *fineControl = new FineControlEventFilter(&app);
    app.installEventFilter(fineControl);
    auto *uiPreferences = new UiPreferences(&app);
    // Installed last, so it sees each event before the fine-control filter.
    auto *wheelFilter = new ProtectedWheelEventFilter(uiPreferences, &app);
    app.installEventFilter(wheelFilter);

    installProgramServices();

    MainWindow window;
    window.showAtSavedGeometry();
    const int result = QApplication::exec();
    // Runs once the event loop has ended, while window still exists: it is destroyed only when
    // main returns.
    shutdownProgramServices();
    return result;
}
