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
#include <QVariant>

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

// The bytes as one OSC datagram handed to the API server of a small show in
// the program's main window (FuzzOsc.cpp), then the first cell played and
// stopped. Levels are at one half and nothing plays before each datagram.
struct OscFeedOutcome
{
    bool decoded = false;    // the bytes are one OSC message
    QString error;           // the decoder's reason when not
    QVariant value;          // the addressed parameter's value after it
    double masterVolume = 0; // the master strip's audio and light faders
    double lightMaster = 0;
    int fadeOutMs = -1;      // the first track's running fade-out after it, -1 none
    int cellStopMs = -1;     // the same once the first cell was played and stopped
};
OscFeedOutcome feedOscBytes(const QByteArray &bytes);
// Closes the window feedOscBytes made (before another loader runs).
void closeOscShow();

// The bytes as a show's "MidiMappings" section read by the MIDI window and
// manager (FuzzMidi.cpp), every cell of the mapping table read, and saved.
struct MidiLoadOutcome
{
    bool parsed = false; // the bytes are one JSON object
    QString errors;      // what the load named
    int rows = 0;        // mapping table rows
    int kept = 0;        // mappings the manager holds
    int saved = 0;       // mappings written back
    int unfinite = 0;    // responses of the kept mappings to 0, 64 and 127 that are no finite number
};
MidiLoadOutcome loadMidiSectionBytes(const QByteArray &bytes);
// The bytes as one light command line: typed (split into words, parsed,
// resolved and executed) and keyed on the light keypad (digits key by key,
// other words as typed entries, then PLEASE), each on a patch of fixtures
// 1, 2 and 4 with a group 1 of its own.
struct CommandLineOutcome
{
    bool typedDone = false; // the executor took the typed line
    QString typed;          // its message, or the first refusal
    int typedWrites = 0;    // programmer entries it left
    QString keyRefused;     // the first refusal of a key, before PLEASE
    bool keyedDone = false;
    QString keyed;          // what the keypad's PLEASE answered
    int keyedWrites = 0;
};
CommandLineOutcome runCommandLineBytes(const QByteArray &bytes);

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

// The bytes as one fixture file (FuzzOfl.cpp): imported, read by the library
// scan, and the definition saved and read back.
#include "light/model/FixtureDefinition.h"
struct FixtureImportOutcome
{
    bool imported = false;        // a definition came out
    QStringList errors;           // the import's report, in order
    QStringList modes;            // the kept modes' names
    QList<int> footprints;        // and footprints
    bool scannedAlike = false;    // the library scan read the same
    bool savedAlike = false;      // its modes read back the same
    Orvalis::Light::FixtureDefinition definition;
};
FixtureImportOutcome importFixtureBytes(const QByteArray &bytes);
