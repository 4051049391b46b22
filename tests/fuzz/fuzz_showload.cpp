// Show loading from untrusted bytes. Built into the replay test always, and
// into the libFuzzer program when ORVALIS_FUZZ is on (scripts/fuzz.sh).

#include "ShowLoadFuzz.h"

#include "app/WidgetCreators.h"
#include "audio/BassEngine.h"
#include "base/FadeDefaults.h"
#include "core/AppIdentity.h"
#include "core/JsonReader.h"
#include "core/OrvDockWidget.h"
#include "core/UiPreferences.h"
#include "core/UndoStack.h"
#include "core/UndoWidget.h"
#include "cues/CueGridState.h"
#include "cues/Masters.h"
#include "cues/TableMaster.h"
#include "cues/TableauCue.h"
#include "light/model/LightPatch.h"
#include "light/model/LightProjectSerializer.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/render/LightRenderEngine.h"
#include "tracks/Mixer.h"
#include "video/VideoSurfaces.h"
#include "windows/DockWorkspaceManager.h"
#include "windows/DockWorkspaceWindow.h"
#include "windows/PartialImport.h"
#include "windows/Shortcuts.h"

#include <QApplication>
#include <QJsonDocument>
#include <QAction>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace Orvalis::Light;

namespace {

// Feeds one byte string at a time to a loader of the program, lets it load and save what it
// accepted, and hands back counts and messages. Under libFuzzer, LLVMFuzzerInitialize sets up the
// application once and LLVMFuzzerTestOneInput then picks a loader for each input. The main path is
// loadShowBytes, which builds a ShowObjects, restores the parsed root into it, saves it and tears
// it down; mergeImportBytes ends in that same path. Warning hook, cue grid rows and undo stack
// outlive a single load, so they are set again around each show. prepareShowLoading has to run
// before the first load.
void flushDeletes()
{
    // deleteLater only takes effect when its event is delivered, and no event loop runs between
    // inputs. Delivering those events here keeps objects of one input from lingering into the
    // next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What the main window makes and wires for a show, without the windows.
struct ShowObjects
{
    // Declared first and therefore destroyed last, after the light objects below.
    std::unique_ptr<UndoWidget> history = std::make_unique<UndoWidget>();
    std::unique_ptr<Mixer> mixer = std::make_unique<Mixer>();
    std::unique_ptr<OrvDockWidget> masterDock = std::make_unique<OrvDockWidget>();
    // Handed to masterDock in the constructor and not deleted by the destructor, which only resets
    // the dock.
    Masters *masters = new Masters;
    std::unique_ptr<TableauCue> table = std::make_unique<TableauCue>();
    LightRenderEngine engine;
    // Stands before programmer because the programmer is given a pointer to it: members die in
    // reverse order, so the patch outlives its user.
    LightPatch patch;
    LightProgrammer programmer;
    LightPaletteManager palettes;
    DmxInterfaceManager dmx;

    ShowObjects()
    {
        // The object names double as JSON keys: restore looks for the table under "tableCue" and
        // the masters panel under "masterDockWidget", so renaming one changes which section is
        // found.
        mixer->setObjectName(QStringLiteral("mixer"));
        masterDock->setObjectName(QStringLiteral("masterDockWidget"));
        masterDock->setContent(masters);
        table->setObjectName(QStringLiteral("tableCue"));
        table->setMixer(mixer.get());
        table->setTableMaster(masters->masterTable());
        programmer.setPatch(&patch);
        // Discovery sees no serial port: a show names ports, it never finds them.
        dmx.setSerialPortsForTesting({});
        QJsonObject defaults;
        // Saved while the panel is still untouched, so the default section describes a fresh panel
        // and nothing from the input.
        masterDock->save(defaults);
        masterDock->setDefaultSection(defaults);
        // The grid state is static and survives the previous ShowObjects; without this reset an
        // input would start on the rows the last one left behind.
        CueGridState::setPresetRow(0);
        CueGridState::setActiveRow(0);
    }

    ~ShowObjects()
    {
        // The table goes first, since it was given pointers to the mixer and to the master table
        // inside the dock, and both still exist at this point.
        table.reset();
        masterDock.reset();
        // Deletes from the front until the count is zero, so three tracks take three passes.
        while (Mixer::trackCount() > 0)
            mixer->deleteTrack(0);
        // The first flush delivers deletions posted by the table, dock and tracks while the mixer
        // is still there; the second takes those posted by the mixer's own end.
        flushDeletes();
        mixer.reset();
        flushDeletes();
    }

    // The main window's restore, for the sections these objects own.
    QString restore(const QJsonObject &root)
    {
        QString errors;
        const QString endLine = QStringLiteral("\r\n");
        const QJsonValue cues = root.value(QStringLiteral("tableaucue"));
        // Emptied before the section is checked, so a show without a usable cue table leaves an
        // empty one.
        table->deleteAllTrack();
        table->deleteAllScene();
        // Two levels must be objects: {"tableaucue": {}} has the outer one but no "tableCue"
        // inside, so it is reported and load is not called.
        if (cues.isObject() && cues.toObject().value(table->objectName()).isObject())
            errors += table->load(cues.toObject());
        else
            errors += QStringLiteral("Unable to restore the cue board") + endLine;
        const QJsonValue strips = root.value(QStringLiteral("mixer"));
        if (strips.isObject())
            errors += mixer->load(strips.toObject());
        else
            errors += QStringLiteral("Unable to restore the mixer") + endLine;
        // Passed on unchecked: when the key is missing the dock receives an undefined value and
        // deals with it itself.
        errors += masterDock->loadShowSection(root.value(masterDock->objectName()));
        QStringList warnings;
        LightProjectSerializer::replaceLightProject(root.value(QStringLiteral("light")), &patch, &programmer,
                                                    &palettes, &dmx, &engine, &warnings);
        if (!warnings.isEmpty()) {
            errors += QStringLiteral("Light module warnings:\n");
            for (const QString &warning : std::as_const(warnings))
                errors += warning + QLatin1Char('\n');
        }
        // Drops whatever the load pushed on the shared stack, so no step of loading remains to be
        // undone.
        sharedUndoStack()->clear();
        return errors;
    }

    // Writes under the same four keys that restore reads, each section filled in an object of its
    // own, so the result has the shape of a loadable root.
    QJsonObject save()
    {
        QJsonObject root;
        QJsonObject cues;
        table->save(cues);
        root.insert(QStringLiteral("tableaucue"), cues);
        QJsonObject strips;
        mixer->save(strips);
        root.insert(QStringLiteral("mixer"), strips);
        QJsonObject dock;
        masterDock->save(dock);
        root.insert(masterDock->objectName(), dock);
        root.insert(QStringLiteral("light"),
                    LightProjectSerializer::saveLightProject(&patch, &programmer, &palettes, &dmx, &engine, true));
        return root;
    }
};

} // namespace

void prepareShowLoading()
{
    registerWidgetCreators();
    JsonReader::setSplitThreshold(64);
    // An empty hook is the resting state; loadShowBytes swaps in its own and returns to this one.
    Mixer::setWarningHook([](const QString &, const QString &) {});
}

ShowLoadOutcome loadShowBytes(const QByteArray &bytes)
{
    ShowLoadOutcome outcome;
    QJsonParseError parseError{};
    const QJsonDocument document = JsonReader::parse(bytes, &parseError);
    if (!document.isObject()) {
        // Valid JSON of another kind has no parser error to quote: "[]" gives the fixed text,
        // while a cut-off "{" gives the parser's message.
        outcome.errors = parseError.error == QJsonParseError::NoError ? QStringLiteral("not a JSON object")
                                                                      : parseError.errorString();
        return outcome;
    }
    outcome.parsed = true;
    const QJsonObject root = document.object();
    // "{}" still counts as parsed, but ends here with an error and no show objects built.
    if (root.isEmpty()) {
        outcome.errors = QStringLiteral("The file contains no information");
        return outcome;
    }

    // The hook holds a reference to the local outcome, so it must be replaced before this function
    // returns. It is set before the show is built and replaced after the block has destroyed it,
    // which also catches warnings raised during teardown.
    Mixer::setWarningHook([&outcome](const QString &, const QString &text) { outcome.warnings << text; });
    {
        ShowObjects show;
        outcome.errors = show.restore(root);
        show.table->allClips(); // every waiting clip becomes a widget
        outcome.saved = show.save();
        // The writer's last step: the saved show as text.
        QJsonDocument(outcome.saved).toJson(QJsonDocument::Indented);
        // Counts are taken inside the block, while the table and patch still exist.
        outcome.scenes = show.table->rowCount();
        outcome.columns = show.table->columnCount();
        outcome.sceneTableRows = show.masters->masterTable()->rowCount();
        outcome.fixtures = int(show.patch.fixtures().size());
    }
    Mixer::setWarningHook([](const QString &, const QString &) {});
    return outcome;
}

namespace {

// Leaves *object untouched on failure and gives no reason; callers then return with parsed still
// false.
bool parseObject(const QByteArray &bytes, QJsonObject *object)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return false;
    *object = document.object();
    return true;
}

} // namespace

WorkspaceLoadOutcome loadWorkspaceBytes(const QByteArray &bytes)
{
    WorkspaceLoadOutcome outcome;
    QJsonObject layout;
    if (!parseObject(bytes, &layout))
        return outcome;
    outcome.parsed = true;
    {
        QMainWindow main;
        // Made after the main window it points to, so it is destroyed before it.
        DockWorkspaceManager manager(&main, nullptr);
        for (const char *name : {"mixerDockWidget", "cueDockWidget", "clockDockWidget"}) {
            auto *dock = new OrvDockWidget(&main);
            // Each dock gets its name before it is registered, and all three are registered before
            // the restore, so a layout can refer to any of them.
            dock->setObjectName(QLatin1String(name));
            main.addDockWidget(Qt::LeftDockWidgetArea, dock);
            manager.registerDock(dock);
        }
        outcome.restored = manager.restoreFromJson(layout);
        // Read before closeAllWorkspaces, so the count shows what the restore opened.
        outcome.opened = int(manager.workspaceWindows().size());
        outcome.dropped = manager.droppedOnLastRestore();
        QJsonDocument(manager.toJson()).toJson(QJsonDocument::Compact);
        manager.closeAllWorkspaces();
    }
    flushDeletes();
    return outcome;
}

ImportMergeOutcome mergeImportBytes(const QByteArray &bytes)
{
    ImportMergeOutcome outcome;
    QJsonObject source;
    if (!parseObject(bytes, &source))
        return outcome;
    outcome.parsed = true;
    // Two audio columns of two scenes, one clip.
    static const QJsonObject current = QJsonDocument::fromJson(R"({"tableaucue": {"tableCue": {"rowCount": 2,
        "tableRow": [{"logicalIndex": 0, "visualIndex": 0, "clips": [{}, {}], "items": [{}, {}]},
                     {"logicalIndex": 1, "visualIndex": 1, "clips": [{}, {}], "items": [{}, {}]}],
        "tableColumn": [{"type": 2, "Name": "A", "logicalIndex": 0, "visualIndex": 0,
                         "clips": [{"type": 2, "clip": {"filepath": "/a.wav"}}, {}], "items": [{}, {}]},
                        {"type": 2, "Name": "B", "logicalIndex": 1, "visualIndex": 1,
                         "clips": [{}, {}], "items": [{}, {}]}]}},
        "mixer": {"pistes": [{}, {}]}})")
                                          .object();
    // Must match the name ShowObjects gives its table, or the merged show would load with "Unable
    // to restore the cue board".
    const QString table = QStringLiteral("tableCue");
    PartialImport::ComponentFlags every;
    for (const QString &key : PartialImport::componentKeys())
        PartialImport::setComponentFlag(every, key, true);
    // The answer is not used; the call only runs the scan over the input.
    PartialImport::scanProject(source, table);
    // Each merge works on the previous one's result, starting from current, which stays the same
    // for every input.
    QJsonObject merged = PartialImport::mergeTracks(current, source, table, PartialImport::trackTypeMask(every), true);
    merged = PartialImport::mergeClips(merged, source, table);
    merged = PartialImport::mergeSceneRows(merged, source, table);
    // Turned back into text so that the merged show also passes through the show reader.
    outcome.merged = loadShowBytes(QJsonDocument(merged).toJson(QJsonDocument::Compact));
    return outcome;
}

SectionLoadOutcome loadSurfacesBytes(const QByteArray &bytes)
{
    SectionLoadOutcome outcome;
    QJsonObject section;
    if (!parseObject(bytes, &section))
        return outcome;
    outcome.parsed = true;
    {
        VideoSurfaces panel;
        outcome.errors = panel.load(section);
        QJsonObject saved;
        // The saved section is discarded; saving is run for its own sake.
        panel.save(saved);
    }
    flushDeletes();
    return outcome;
}

SectionLoadOutcome loadShortcutsBytes(const QByteArray &bytes)
{
    SectionLoadOutcome outcome;
    QJsonObject root;
    if (!parseObject(bytes, &root))
        return outcome;
    outcome.parsed = true;
    QMainWindow window;
    for (const char *name : {"actionGo", "actionSave", "actionStop"}) {
        auto *action = new QAction(QLatin1String(name), &window);
        action->setObjectName(QLatin1String(name));
        window.addAction(action);
    }
    // The window takes ownership through setCentralWidget, so the editor is not deleted here.
    auto *editor = new Shortcuts;
    window.setCentralWidget(editor);
    editor->setActionSource(&window);
    // Gets the whole root, unlike the surfaces panel, which gets its section directly.
    outcome.errors = editor->load(root);
    QJsonObject saved;
    editor->save(saved);
    return outcome;
}

SectionLoadOutcome loadSettingsBytes(const QByteArray &bytes)
{
    SectionLoadOutcome outcome;
    const QString path = QSettings().fileName();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile replaces the target only on commit, so a failed write leaves the earlier settings
    // file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return outcome;
    // Here parsed means only that the bytes were stored; their syntax is left to the readers
    // below, whose answers are ignored.
    outcome.parsed = true;
    BassEngine::loadSettings();
    BassEngine::storedSampleRate();
    readGeneralFadeDefaults();
    for (const FadeDomain domain :
         {FadeDomain::General, FadeDomain::Audio, FadeDomain::Video, FadeDomain::Light, FadeDomain::Automation})
        readFadeDefaults(domain);
    defaultAudioFadeCurve();
    defaultLightFadeCurve();
    defaultVideoFadeCurve();
    defaultAutomationFadeCurve();
    UiPreferences preferences;
    return outcome;
}

// ---- libFuzzer --------------------------------------------------------------

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Set before QApplication is made, because its constructor chooses the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // No frame leaves the program, whatever interfaces a show names.
    qputenv("ORVALIS_LIGHT_DISABLE_DMX_SEND", "1");
    QStandardPaths::setTestModeEnabled(true);
    applyApplicationIdentity();
    // Qt keeps argc by reference and must not read the fuzzer's options.
    static int argc = 1;
    // Static because QApplication needs argc and argv for its whole life, which here lasts until
    // the process ends.
    static char name[] = "fuzz_showload";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
    if (!qEnvironmentVariableIsSet("ORVALIS_FUZZ_VERBOSE"))
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    prepareShowLoading();
    return 0;
}

// ORVALIS_FUZZ_TARGET: "workspaces", "import", "surfaces", "shortcuts",
// "settings", "osc", "midi", "commandline" (a light command line),
// "runningorder", "owf" or "ofl" (a fixture file) feeds that loader
// instead of the show's.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Read once per process. An unset or unknown name matches no branch and falls through to the
    // show loader.
    static const QByteArray target = qgetenv("ORVALIS_FUZZ_TARGET");
    // Wraps the fuzzer's buffer without copying it, so the bytes are valid only during this call.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (target == "workspaces")
        loadWorkspaceBytes(bytes);
    else if (target == "import")
        mergeImportBytes(bytes);
    else if (target == "surfaces")
        loadSurfacesBytes(bytes);
    else if (target == "shortcuts")
        loadShortcutsBytes(bytes);
    else if (target == "settings")
        loadSettingsBytes(bytes);
    else if (target == "osc")
        feedOscBytes(bytes);
    else if (target == "midi")
        loadMidiSectionBytes(bytes);
    else if (target == "commandline")
        runCommandLineBytes(bytes);
    else if (target == "runningorder")
        loadRunningOrderBytes(bytes);
    else if (target == "owf")
        drawWaveformCacheBytes(bytes);
    else if (target == "ofl")
        importFixtureBytes(bytes);
    else
        loadShowBytes(bytes);
    // Outcomes are dropped: a refused input is a normal result, and libFuzzer notices only
    // crashes, hangs and sanitizer reports.
    return 0;
}
