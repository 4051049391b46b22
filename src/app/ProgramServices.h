#pragma once

// The start-up steps that come before the main window, as the program runs
// them: every widget class registered, the audio strips' services, the
// light render engine made and the DMX output connected to it. Once per
// process, after the QApplication exists.
void installProgramServices();

// DMX output closes before the render engine stops; after the window.
void shutdownProgramServices();
