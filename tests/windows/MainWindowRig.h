#pragma once

// Builds the main window as the program's start-up does, with every box the
// window asks answered by a hook, and the show's audio on the null device.

#include "LogCapture.h"

#include "app/ProgramServices.h"
#include "audio/AudioPatch.h"
#include "audio/BassEngine.h"
#include "audio/windows/AudioPatchWindows.h"
#include "core/WindowDialogs.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"
#include "tracks/Mixer.h"
#include "windows/AudioStripServices.h"
#include "windows/MainWindow.h"

#include <QList>

#include <memory>

namespace MainWindowRig {

// Start-up steps that come before the window (as main runs them).
inline void prepareStartup()
{
    installProgramServices();
}

// Boxes asked so far, and the answer given to each.
struct Dialogs
{
    QList<WindowDialog> asked;
    QMessageBox::StandardButton answer = QMessageBox::Discard;

    void install()
    {
        WindowDialogs::setHook([this](const WindowDialog &dialog) {
            asked.append(dialog);
            return answer;
        });
    }
    ~Dialogs() { WindowDialogs::setHook(nullptr); }
};

// The "No sound (null output)" device of the window's engine; 0 when none.
inline int nullDevice(MainWindow *window)
{
    for (const BassEngine::OutputDevice &d : window->bassEngine()->outputDevices()) {
        if (d.name == QLatin1String("No sound (null output)"))
            return d.device;
    }
    return 0;
}

// Points every audio patch of the show at the null output device.
inline bool routeToNullDevice(MainWindow *window)
{
    const int device = nullDevice(window);
    if (device <= 0)
        return false;
    const QList<AudioPatch *> patches = window->audioPatchWindows()->patches();
    for (AudioPatch *patch : patches) {
        if (patch)
            patch->deviceIndex = device;
    }
    return !patches.isEmpty();
}

} // namespace MainWindowRig
