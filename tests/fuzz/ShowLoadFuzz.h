#pragma once

// The bytes of a show file loaded into a fresh cue table, mixer, masters
// panel and light model, section by section in the order the main window
// reads a show, then made whole (every clip widget) and saved again. Shared
// by the libFuzzer program and the replay test of tests/fuzz/regressions/.

#include <QByteArray>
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
