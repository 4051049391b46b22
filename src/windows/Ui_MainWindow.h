/*
 * Gives the code that holds this record direct pointers to the main window's parts, so an action,
 * menu or dock can be reached without searching the object tree by name. Each pointer starts null,
 * which makes setupUi the call to make first, with retranslateUi only after it. The members run
 * from actions through the central area and menus to the docks, where a dock's pointer comes just
 * before those of its contents.
 */
#pragma once

// The main window's form: actions, menus, central cue table and the
// nineteen docks with their first contents. Every object is parented to the
// window or to its container; this record only points at them.

class AudioPatchWidget;
// Forward declarations are enough for pointer members and keep this header light to include. Code
// that calls a method on a member, or passes it where a QWidget or QObject is expected, needs that
// class's full header.
class CentralWidget;
class ChanelWidget;
class ChannelSheet;
class Clocks;
class DmxSheetWidget;
class LightKeyBoard;
class LightPatch;
class MainKeyBoard;
class Masters;
class Mixer;
class OrvDockWidget;
class OrvWidget;
class PreferenceWindow;
class PresetPool;
class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QStatusBar;
class QVBoxLayout;
class QWidget;
class ScrollArea;
class Shortcuts;
class TableauCue;
class UndoWidget;
class VideoSurfaces;

// The pointers are raw and the class has no destructor: destroying the record deletes no widget,
// and deleting a widget does not reset its pointer here. Code that deletes a dock or action early
// must stop using the matching member.
class Ui_MainWindow
{
public:
    // Actions, in creation order.
    QAction *actionSave = nullptr;
    QAction *actionSave_as = nullptr;
    QAction *actionSave_and_build = nullptr;
    QAction *actionLoad = nullptr;
    QAction *actionImport_ASCII = nullptr;
    QAction *actionExport_ASCII = nullptr;
    QAction *actionQuit = nullptr;
    QAction *actionPartial_Load = nullptr;
    QAction *actionUndo = nullptr;
    QAction *actionRedo = nullptr;
    QAction *actionRename = nullptr;
    QAction *actionCut = nullptr;
    QAction *actionCopy = nullptr;
    QAction *actionPaste = nullptr;
    // Differs by one letter from actionPreference further down. Both are QAction pointers, so
    // taking one for the other still compiles.
    QAction *actionPreferences = nullptr;
    // The track actions spelled with underscores and the later actionAddLightTrack,
    // actionAddLightFxTrack and actionAddAutomationTrack are separate members: connecting or
    // disabling one leaves its near namesake untouched.
    QAction *actionAdd_Light_Track = nullptr;
    QAction *actionAdd_Light_Fx_Track = nullptr;
    QAction *actionAdd_Automation_Track = nullptr;
    QAction *actionDelete_Track = nullptr;
    QAction *actionDeleteCue = nullptr;
    QAction *actionAddStop = nullptr;
    QAction *actionSetTime = nullptr;
    QAction *actionAddScene = nullptr;
    QAction *actionDeleteScene = nullptr;
    QAction *actionStoreCue = nullptr;
    QAction *actionMixer = nullptr;
    QAction *actionPreviewCue = nullptr;
    QAction *actionLightChannels = nullptr;
    QAction *actionMidiAffectation = nullptr;
    QAction *actionLightPatch = nullptr;
    QAction *actionAudioPatch = nullptr;
    QAction *actionCurves = nullptr;
    QAction *actionDMXControl = nullptr;
    QAction *actionArduino = nullptr;
    QAction *actionHistory = nullptr;
    QAction *actionDefault = nullptr;
    QAction *actionMainButtons = nullptr;
    QAction *actionShortcut = nullptr;
    QAction *actionAddAudioTrack = nullptr;
    QAction *actionAddLightTrack = nullptr;
    QAction *actionAddVideoTrack = nullptr;
    QAction *actionAddAutomationTrack = nullptr;
    QAction *actionAddLightFxTrack = nullptr;
    QAction *actionAddAudioCue = nullptr;
    QAction *actionAddLightCue = nullptr;
    QAction *actionAddVideoCue = nullptr;
    QAction *actionAddAutomationCue = nullptr;
    QAction *actionAddLightFxCue = nullptr;
    QAction *actionUpdateCue = nullptr;
    QAction *actionPreference = nullptr;
    QAction *actionAboutOrvalis = nullptr;
    QAction *actionAddCue = nullptr;
    QAction *actionOSCIn = nullptr;
    QAction *actionVideoSurfaces = nullptr;
    QAction *actionNew = nullptr;
    QAction *actionSave_template = nullptr;

    // Central area.
    CentralWidget *centralwidget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    TableauCue *tableCue = nullptr;

    QMenuBar *menubar = nullptr;
    QMenu *menuFile = nullptr;
    QMenu *menuEdition = nullptr;
    QMenu *menuTrack = nullptr;
    QMenu *menuAdd_Track = nullptr;
    QMenu *menuCue = nullptr;
    QMenu *menuView = nullptr;
    QMenu *menuStyle = nullptr;
    QMenu *menuHelp = nullptr;
    QStatusBar *statusbar = nullptr;

    // Docks and their contents.
    OrvDockWidget *mixerDockWidget = nullptr;
    OrvWidget *mixerwidget = nullptr;
    QVBoxLayout *globalLayout = nullptr;
    ScrollArea *mixerScroll = nullptr;
    Mixer *mixer = nullptr;
    OrvDockWidget *cueDockWidget = nullptr;
    OrvWidget *cueEdit = nullptr;
    OrvDockWidget *lightChannelsDockWidget = nullptr;
    ChannelSheet *lightChannels = nullptr;
    OrvDockWidget *programmerDockWidget = nullptr;
    // Declared as a bare QWidget, like groupWidget, so only the QWidget interface is available
    // through this pointer without a cast.
    QWidget *programmerWidget = nullptr;
    OrvDockWidget *dmxDockWidget = nullptr;
    DmxSheetWidget *dmxWidget = nullptr;
    OrvDockWidget *lightControlDockWidget = nullptr;
    ChanelWidget *Channel = nullptr;
    OrvDockWidget *audioPatchDockWidget = nullptr;
    AudioPatchWidget *audioPatch = nullptr;
    OrvDockWidget *lightPatchDockWidget = nullptr;
    LightPatch *lightPatch = nullptr;
    OrvDockWidget *groupDockWidget = nullptr;
    QWidget *groupWidget = nullptr;
    OrvDockWidget *videoSurfaceDockWidget = nullptr;
    VideoSurfaces *VideoSurface = nullptr;
    OrvDockWidget *mainKeyboardDockWidget = nullptr;
    MainKeyBoard *mainKeyboard = nullptr;
    OrvDockWidget *clockDockWidget = nullptr;
    Clocks *clock = nullptr;
    OrvDockWidget *lightkeyboardDockWidget = nullptr;
    LightKeyBoard *lightKeyBoard = nullptr;
    OrvDockWidget *historyDockWidget = nullptr;
    UndoWidget *historyWidget = nullptr;
    OrvDockWidget *PresetsDockWidget = nullptr;
    PresetPool *Presets = nullptr;
    OrvDockWidget *midiDockWidget = nullptr;
    OrvWidget *midiCmd = nullptr;
    OrvDockWidget *masterDockWidget = nullptr;
    Masters *mastersWidget = nullptr;
    OrvDockWidget *shortcutDockWidget = nullptr;
    Shortcuts *shortcuts = nullptr;
    OrvDockWidget *preferencesDockWidget = nullptr;
    PreferenceWindow *preferencesWidget = nullptr;

    // Takes a QMainWindow rather than any QWidget, because the menu bar, status bar and dock areas
    // are features of that class.
    void setupUi(QMainWindow *window);
    // Being a separate method, it can be called again on its own, without building the widgets a
    // second time.
    void retranslateUi(QMainWindow *window);
};
