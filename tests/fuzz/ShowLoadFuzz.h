#pragma once

// The bytes of a show file loaded into a fresh cue table, mixer, masters
// panel and light model, section by section in the order the main window
// reads a show, then made whole (every clip widget) and saved again. Shared
// by the libFuzzer program and the replay test of tests/fuzz/regressions/.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

struct ShowLoadOutcome
{
    bool parsed = false;     // the bytes are one JSON object
    QString errors;          // the load errors, as the show reader reports them
    QStringList warnings;    // warnings shown to the operator
    int scenes = 0;          // cue table rows
    int columns = 0;         // cue table columns
    int sceneTableRows = 0;  // rows of the scene table beside it
    int fixtures = 0;        // fixtures of the light patch
    QJsonObject saved;       // the sections saved again after the load
};

// Once per process, with the QApplication made: registers the widget
// classes and silences the operator's message boxes. The show's text is
// read by the program's reader, cut into pieces from 64 bytes on.
void prepareShowLoading();

ShowLoadOutcome loadShowBytes(const QByteArray &bytes);

// The bytes of a show's "workspace_layout" restored by the dock workspace
// manager of a main window with three panels, then saved again.
struct WorkspaceLoadOutcome
{
    bool parsed = false;
    bool restored = false; // restoreFromJson's answer
    int opened = 0;        // workspace windows made
    int dropped = 0;       // workspaces left out
};
WorkspaceLoadOutcome loadWorkspaceBytes(const QByteArray &bytes);

// The bytes of another show merged into a small open show by the partial
// import, every component chosen, and the merged show loaded.
struct ImportMergeOutcome
{
    bool parsed = false;
    ShowLoadOutcome merged; // the load of the merged show
};
ImportMergeOutcome mergeImportBytes(const QByteArray &bytes);

// The bytes of one panel's section read by that panel, then saved again:
// the video surfaces panel, or the shortcut editor over a window of a few
// actions (the bytes are then the show's root holding "shortcuts").
struct SectionLoadOutcome
{
    bool parsed = false;
    QString errors; // what the panel's load answered
};
SectionLoadOutcome loadSurfacesBytes(const QByteArray &bytes);
SectionLoadOutcome loadShortcutsBytes(const QByteArray &bytes);
// The bytes as the program's settings file, read by the audio engine's,
// the fades' and the mouse wheel's settings readers.
SectionLoadOutcome loadSettingsBytes(const QByteArray &bytes);

// The bytes as the running-order dock's section of a show, loaded beside a
// cue table of two clips ("A" in row 0, "B" in row 1), then replayed to its
// end on a stepped clock (FuzzRunningOrder.cpp).
struct RunningOrderOutcome
{
    bool parsed = false;
    QString errors;     // what the dock's load answered
    int entries = 0;    // rows of its table
    QStringList clicks; // "play 0,0 @ms" and "stop 0,0 @ms", as the replay pressed them
    bool replaying = false; // still waiting for a stop after the last tick
    QJsonArray saved;   // the entries saved again
};
RunningOrderOutcome loadRunningOrderBytes(const QByteArray &bytes);

// The bytes as a waveform cache file, read, then drawn by the waveform
// scene and its view into small images (FuzzWaveformCache.cpp).
struct WaveformCacheOutcome
{
    bool read = false;
    QString error; // the reader's reason when it refused
    double duration = 0.0;
    int channels = 0;
    int peakItems = 0; // items the scene drew
};
WaveformCacheOutcome drawWaveformCacheBytes(const QByteArray &bytes);
