#pragma once

#include <QHash>
#include <QJsonObject>
#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>
#include <QUuid>
#include <QVariant>

#include <memory>

class AboutWindow;
class AudioPatchWindows;
class BassEngine;
class Clip;
class ClipInspector;
class ConduiteDeclarationDock;
class DockWorkspaceManager;
class DockWorkspaceWindow;
class Factory;
class LightKeyBoard;
class Masters;
class MasterTrack;
class MidiLearnOverlay;
class Mixer;
class OrvDockWidget;
class OscApiServer;
class OscNetworkWindow;
class OscParameterRegistry;
class PreferenceWindow;
class QAction;
class QActionGroup;
class QDockWidget;
class QMenu;
class ShiftDigitShortcutFilter;
class TableauCue;
class Ui_MainWindow;
class UpdateChecker;
class VideoSurfaces;
namespace PartialImport {
struct ComponentFlags;
}
namespace Orvalis::Light {
class FixtureGroup;
class PaletteWindow;
struct FixtureInstance;
struct LightCueState;
class LightPalette;
}

// The application window: builds the form, the engines and the tool windows,
// wires them into the circuit a GO travels, and stops them in order on close.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    static QPointer<MainWindow> instance();
    static void setInstance(QPointer<MainWindow> window);

    // Interface font sizes for a screen of that size at that logical dpi.
    struct FontSizes
    {
        int small = 0;
        int normal = 0;
        int large = 0;
    };
    static FontSizes fontSizesFor(const QSize &screen, double dpi);
    // "<PRODUCT TYPE>/<cpu>/<pretty name>" of the running system.
    static QString osVersionText();
    // Style sheet files tried when the bundled theme cannot be opened.
    static QStringList legacyStyleSheetPaths();
    // The bundled theme; tests point it elsewhere.
    static void setBundledStyleSheetPath(const QString &path);
    // True once shutdownBeforeClose ran in this process.
    static bool processShutdownDone();
    // The template file places, in search order (tests replace them).
    static QStringList templateCandidates(const QString &name);
    static void setTemplateFolders(const QStringList &folders);
    // Reading: the first place holding the file; writing: the first whose
    // folder exists. Never empty.
    static QString templateFilePath(const QString &name, bool forWriting);
    // The folder Save and Build of this show file would write through that
    // is a symbolic link; empty when none is.
    static QString showFolderLink(const QString &showFile);
    // Something differs from the show's file (or from a new show as it
    // started); the close question is asked only then.
    bool hasUnsavedChanges();
    // Before the open show is replaced or closed: true when nothing would
    // be lost, or the operator saved it or chose to discard it.
    bool mayReplaceShow();
    // Shows the window where the operator left it (settings key
    // "ui/mainWindowGeometry"); maximised on the first start.
    void showAtSavedGeometry();
    // The key of an action's state in the show file.
    static QString actionStateKey(const QAction *action);
    void restoreActionStates(const QJsonObject &states);
    // The show as a save would write it.
    QJsonObject showState();
    // Two show roots hold the same show: what only places windows is left
    // out of the comparison, nothing is copied.
    bool sameShow(const QJsonObject &a, const QJsonObject &b) const;

    // The open show as the show file's root object; the writers' warnings.
    QString buildProject(QJsonObject &root);
    // Replaces the open show by root's; the error lines, empty on success.
    QString restoreProject(const QJsonObject &root);

    Ui_MainWindow *form() const { return m_ui.get(); }
    TableauCue *tableauCue() const;
    Mixer *mixer() const;
    Masters *masters() const;
    VideoSurfaces *videoSurfaces() const;
    LightKeyBoard *lightKeyBoard() const;
    Orvalis::Light::PaletteWindow *paletteWindow() const;
    ConduiteDeclarationDock *conduiteDeclarationDock() const;
    BassEngine *bassEngine() const { return m_bassEngine; }
    AudioPatchWindows *audioPatchWindows() const { return m_audioPatchWindows; }
    OscApiServer *oscServer() const;
    OscNetworkWindow *oscNetworkWindow() const;
    OrvDockWidget *oscCmdDock() const;
    UpdateChecker *updateChecker() const;
    DockWorkspaceManager *dockWorkspaceManager() const;
    ClipInspector *clipInspector() const;
    PreferenceWindow *preferenceWindow() const { return m_preferenceWindow.get(); }
    // Made when the operator first opens it; null before.
    AboutWindow *aboutWindow() const { return m_aboutWindow.get(); }
    MidiLearnOverlay *midiLearnOverlay() const;
    Factory *factory() const;
    ShiftDigitShortcutFilter *digitFilter() const { return m_digitFilter; }
    QMenu *languageMenu() const;
    QMenu *windowMenu() const;
    bool isInitDone() const { return m_initDone; }
    bool isShutdownDone() const { return m_shutdownDone; }
    QByteArray defaultGeometry() const { return m_defaultGeometry; }
    QByteArray defaultState() const { return m_defaultState; }
    int indexedObjectCount() const { return int(m_objectsById.size()); }
    QObject *objectById(const QUuid &id) const;

    QPointer<Clip> selectedClip(int *row = nullptr, int *column = nullptr) const;
    int nearestColumnOfType(int type, int preferred) const;
    void selectCueRow(int row);
    QList<QPointer<OrvDockWidget>> managedDocks() const;
    void retranslateDynamicMenus();
    void setLanguage(const QString &code);
    void refreshAutomationRegistry();
    // Every action among the window's descendants.
    virtual QList<QAction *> allActions() const;
    // The action of that object name, else a new application-wide light
    // keypad action in the window's list.
    QAction *ensureLightKeyboardAction(const QString &objectName, const QString &text, const QKeySequence &keys);

    // Binds a clip that lost its track: by its saved track id, the track at
    // its column, or the first track of its kind. False when none is found
    // or no mixer exists.
    static bool resolveClipTrack(Clip *clip, int column);
    // Binds every clip of the window's cue table; false when one stays
    // unbound or the window, its table or its mixer is missing.
    static bool rebuildRuntime();
    // The show file at path as a JSON object; false with a message (when
    // error is given) when it cannot be read or holds no show.
    static bool readProjectFile(const QString &path, QJsonObject &project, QString *error);
    // Whether root holds at least one section of a show file.
    bool hasShowSection(const QJsonObject &root) const;
    // The lines of text, at most maxLines of them, then "... and N more".
    static QString cappedLines(const QString &text, int maxLines = 20);
    // The components the show file at path holds; none when unreadable.
    // sceneRows, when given, receives the number of scenes of its cue table.
    PartialImport::ComponentFlags scanImportableComponents(const QString &path, int *sceneRows = nullptr) const;
    // Merges the chosen components of the show file at path into the open
    // show; false when nothing was chosen, the file cannot be read, or its
    // scenes, chosen, are more than a cue table holds (then nothing changes).
    bool applyPartialImport(const QString &path, const PartialImport::ComponentFlags &chosen);
    // The same, asking the clip's own cue table first, else showTable.
    static bool resolveClipTrackIn(TableauCue *showTable, Clip *clip, int row, int column);

    // The window's OSC entries under "/Orvalis/", with those of every track,
    // the cue table and the video surfaces in between.
    void registerOscParameters(OscParameterRegistry *registry) const;
    // What the OSC entries run. Setters answer true when the value was applied.
    bool oscTransportPlay(const QVariant &value);
    bool oscTransportStop(const QVariant &value);
    // Sets the keypad's PAUSE without its own signal; the mixer is told once.
    bool oscTransportPause(const QVariant &value);
    // The keypad's PAUSE; false without keypad.
    QVariant oscTransportPauseGet() const;
    // A fade time in ms: none 5000, not above 0 gives 0, held within the
    // longest fade time.
    bool oscTransportFadeAll(const QVariant &value);
    bool oscTransportStopAll(const QVariant &value);
    static QVariant oscTransportState();
    static QVariant oscMasterVolumeGet(const QPointer<MasterTrack> &strip);
    static bool oscMasterVolumeSet(const QPointer<MasterTrack> &strip, const QVariant &value);
    static QVariant oscMasterSoloGet();
    static QVariant oscMasterName();
    static QVariant oscMasterStatus();
    static QVariant oscLightMasterGet(const QPointer<MasterTrack> &strip);
    static bool oscLightMasterSet(const QPointer<MasterTrack> &strip, const QVariant &value);
    static QVariant oscFixtureParameterGet(const Orvalis::Light::FixtureInstance &fixture, const QString &parameter);
    static bool oscFixtureParameterSet(const Orvalis::Light::FixtureInstance &fixture, const QString &parameter,
                                       const QVariant &value);
    static bool oscLightGroupSelect(const Orvalis::Light::FixtureGroup &group);
    bool oscLightPaletteApply(const Orvalis::Light::LightPalette &palette);
    static QVariant oscAutomationParameterCount();
    static QVariant oscAutomationState();
    static QVariant oscDmxStatus();

public slots:
    void init();
    void shutdownBeforeClose();
    void connectWidgets();
    void createConnectAction();
    void createViewMenu();
    void createLanguageMenu();
    void createWindowMenu();
    void createLightKeyboardActions();
    void registerShortcutActions();
    void registerManagedDock(OrvDockWidget *dock);
    void rebuildWorkspaceMenu();
    void rebuildDockTransferMenu();
    void restoreDefaultDockLayout();
    void createDockWorkspaceWindow();
    void renameDockWorkspaceWindow(DockWorkspaceWindow *workspace);
    void deleteDockWorkspaceWindow(DockWorkspaceWindow *workspace);
    void setActiveDockTab(const QDockWidget *dock);

    void setLanguageEnglish();
    void setLanguageFrench();
    void setMyObjectSize();
    void setOsVersion();
    void applyDefaultStyleSheet();

    void parameterChanged(QPointer<QObject> obj, qreal val);
    void idChanged(QPointer<QObject> ptr = QPointer<QObject>(), QUuid id = QUuid());
    void wasDeleted(QObject *obj);
    void refrechControlParameters(QUuid id = QUuid());

    void deleteCue();
    void addStop();
    void addScene();
    void deleteScene();
    void chooseTrackColor();
    void resetTrackColor();
    void setScrool(int step, int min, int max, int val, bool horizontal = true);

    void cut();
    void copy();
    void paste();
    void storeCue();
    void updateCue();
    void setRenameMode(bool active);
    void addAudioTrack();
    void addLightTrack();
    void addLightFxTrack();
    void addAutomTrack();
    void addVideoTrack();
    void addMidiTrack();
    void addOSCTrack();
    void deleteTrack();

    // GO from a key of the GO action (the key that fired it is logged).
    void onTransportGo();
    void onTransportStopAll();
    void onTransportFadeAll();
    void onTransportPause(bool paused);

    void save();
    void saveAs(const QString &filepath = QString());
    void saveTemplate(const QString &templateName = QString());
    // emptyWithout: without a readable template, the open show's parts are
    // emptied first (a new show); at start they are new already.
    void loadTemplate(const QString &name = QString(), bool emptyWithout = false);
    void load();
    // Saves the show into a folder named after it, with copies of its media.
    void saveAndBuild();
    // Merges chosen parts of another show file into the open show.
    void partialLoad();
    void newProject();
    void clearLightData();
    void refreshLightUI();
    void exportAscii();
    void importAscii();
    void connectConduiteDeclarationRecorder();
    void linkClipToRecorder(Clip *clip);
    void recordLightCue(const Orvalis::Light::LightCueState &state);
    // The update check's notices; none once the shut-down began.
    void showUpdateAvailableDialog(const QString &currentVersion, const QString &latestVersion,
                                   const QString &downloadUrl, const QString &changelog);
    void showNoUpdateNotice(const QString &currentVersion);
    void showUpdateFailedNotice(const QString &error);
    void setMidiLearnOverlayVisible(bool visible);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // registerManagedDock without the panel menu's rebuild; false for no panel.
    bool addManagedDock(OrvDockWidget *dock);
    void buildLightWindows();
    // The theme's colours; nothing when the application has them already.
    void applyDefaultPalette();
    // What a new show holds of the sections a file may lack: the docks' own
    // sections, the audio patches, the keys and the actions' states. Taken
    // once, before the first show is loaded.
    void keepDefaultSections();
    // The keys of the root of a show file that restoreProject does not read
    // or that a show file needs, one text each.
    QStringList checkShowKeys(const QJsonObject &root) const;
    // No track, no scene; the strips let go of are deleted at once.
    void clearCueTable();
    // The show's parts as a new show has them, before any template.
    void resetShowParts();
    // False when no file was written (cancelled, refused or failed).
    bool saveProject();
    bool writeShow(const QString &path, const QString &title, const char *signature);
    // The show's file name in the title, marked while edits are unsaved.
    void updateWindowTitle();
    // Asks before a save over a file that loaded with errors; false when
    // refused, path emptied when the operator chose "Save As...".
    bool confirmSavePath(const QString &title, QString *path);
    void arrangeDocks();
    void applyDockLayout();
    void raiseDefaultTabs();
    void scheduleKeypadFit();
    void fitKeypadDocks();
    void fitDockToContent(OrvDockWidget *dock);
    void showDockAsActiveTab(QDockWidget *dock);
    void storePaletteFromChannelWindow();
    void storePaletteFromProgrammer();
    // Light cells of the cue table that play that palette, made or waiting.
    int lightCuesLinkedTo(const QString &paletteUuid) const;
    void seekInspectedClip(double timeSec);
    void rebuildOscRegistry();
    // Structural signals of the cue table, video surfaces and light model
    // ask the server for one rebuild per event-loop pass.
    void connectOscRebuildSignals();
    // The selected cue's payload on the clipboard; logs ignoredLine and
    // answers false when no cell with a clip is selected.
    bool copySelectedCue(const char *ignoredLine, int *row, int *column);
    void addTrackOfType(int type);
    void createTransportActions();
    void wireTransportButtons();
    // Logs the GO and its source, then fires the keypad's GO.
    void transportGo(const QString &source);
    // The main window, one of its dock windows or one of their floating
    // panels: where a key may fire GO.
    bool isShowWindow(const QWidget *window) const;
    // Texts of the actions made in code and of the OSC panel, in the
    // current language.
    void retranslateCodeActions();
    // Undo and Redo name the shared stack's next command.
    void labelUndoActions();
    void labelWorkspaceMenu();
    void labelDockTransferMenu();

    std::unique_ptr<Ui_MainWindow> m_ui;
    QPointer<QWidget> m_midiLearnOverlay;
    std::shared_ptr<AboutWindow> m_aboutWindow;
    std::shared_ptr<PreferenceWindow> m_preferenceWindow;
    QPointer<UpdateChecker> m_updateChecker;
    QPointer<DockWorkspaceManager> m_dockWorkspaceManager;
    QByteArray m_defaultGeometry;
    QByteArray m_defaultState;
    // A show without a file as it started (its root as read or written).
    QJsonObject m_untitledState;
    QJsonObject m_defaultSections;
    bool m_initDone = false;
    bool m_shutdownDone = false;
    bool m_defaultTabsRaised = false;
    bool m_keypadFitPending = false;
    // The open show came from a file that loaded with errors: the first
    // save over that file asks first.
    bool m_loadedWithErrors = false;
    QPointer<Factory> m_factory;
    BassEngine *m_bassEngine = nullptr;
    AudioPatchWindows *m_audioPatchWindows = nullptr;
    QPointer<ConduiteDeclarationDock> m_conduiteDeclarationDock;
    QPointer<OrvDockWidget> m_oscCmdDock;
    QPointer<Orvalis::Light::PaletteWindow> m_paletteWindow;
    QPointer<OscApiServer> m_oscServer;
    QPointer<OscNetworkWindow> m_oscNetworkWindow;
    QPointer<ClipInspector> m_clipInspector;
    ShiftDigitShortcutFilter *m_digitFilter = nullptr;
    // The key of the GO action's shortcut being delivered; empty otherwise.
    QKeySequence m_goKey;
    int m_saveFormat = 0;
    QHash<QUuid, QPointer<QObject>> m_objectsById;
    inline static QStringList s_templateFolders;

    QPointer<QMenu> m_languageMenu;
    QActionGroup *m_languageGroup = nullptr;
    QAction *m_englishAction = nullptr;
    QAction *m_frenchAction = nullptr;
    QPointer<QMenu> m_windowMenu;
    QPointer<QMenu> m_workspaceMenu;
    QPointer<QMenu> m_dockTransferMenu;
};
