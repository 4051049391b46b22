/*
 * Builds the main window's form: its actions, the central cue table, the menus and status bar, and
 * the docks with their contents. setupUi creates the actions first because the menus refer to
 * them, then makes each dock with makeDock and passes it with its content to fill, which names,
 * flags and places it. The preferences dock is put together by hand instead. Texts and default
 * shortcuts come last, from retranslateUi, which needs the finished objects and can be called
 * again to change the language. The objects hang on the window through Qt parents, while the form
 * keeps plain pointers to them.
 */
#include "windows/Ui_MainWindow.h"

#include "core/CentralWidget.h"
#include "core/OrvDockWidget.h"
#include "core/OrvWidget.h"
#include "core/UndoWidget.h"
#include "core/controls/Clocks.h"
#include "core/controls/ScrollArea.h"
#include "cues/Masters.h"
#include "cues/TableauCue.h"
#include "lightwindows/palettes/PresetPool.h"
#include "lightwindows/patch/LightPatchHost.h"
#include "lightwindows/programmer/ChanelWidget.h"
#include "lightwindows/sheets/ChannelSheet.h"
#include "lightwindows/sheets/DmxSheetWidget.h"
#include "tracks/AudioPatchWidget.h"
#include "tracks/Mixer.h"
#include "video/VideoSurfaces.h"
#include "windows/PreferenceWindow.h"
#include "windows/Shortcuts.h"
#include "windows/keyboards/LightKeyBoard.h"
#include "windows/keyboards/MainKeyBoard.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// Bits for makeAction, joined with |, which is why it takes an int. App and WithChildren choose
// the shortcut context; an action with neither keeps Qt's default, where the shortcut works while
// its window is active. Checkable | Checked is 2 + 4 = 6.
enum ActionFlag {
    Plain = 0,
    App = 1,
    Checkable = 2,
    Checked = 4,
    Disabled = 8,
    WithChildren = 16,
};

// Creates an action owned by the window, without text or shortcut; retranslateUi supplies those.
// The object name matters beyond this form: connectSlotsByName matches slots by it, and the
// Shortcuts editor uses it as the action's key, so renaming an action breaks both links.
QAction *makeAction(QMainWindow *window, const char *name, int flags = Plain)
{
    auto *action = new QAction(window);
    action->setObjectName(QString::fromLatin1(name));
    if (flags & Checkable)
        action->setCheckable(true);
    // Comes after setCheckable, because a checked state means something only on a checkable
    // action.
    if (flags & Checked)
        action->setChecked(true);
    if (flags & Disabled)
        action->setEnabled(false);
    // The shortcut then works whichever window of the application is active, for example a
    // floating dock.
    if (flags & App)
        action->setShortcutContext(Qt::ApplicationShortcut);
    // Limits the shortcut to moments when the focus is in a widget the action was added to, or in
    // one of that widget's children. Tested after App, so it wins if both bits are given.
    if (flags & WithChildren)
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    return action;
}

QSizePolicy policy(QSizePolicy::Policy h, QSizePolicy::Policy v)
{
    return QSizePolicy(h, v);
}

// The four framework flags; plain widgets carry them as dynamic properties.
void setFlags(QWidget *content, bool valueAble, bool automAble, bool readAble, bool addId)
{
    // setProperty takes names as they are written, with case: readers must ask for "addID", not
    // "AddID". On a class that declares a property of that name the call sets the declared one,
    // otherwise it creates a dynamic one.
    content->setProperty("ValueAble", valueAble);
    content->setProperty("AutomAble", automAble);
    content->setProperty("ReadAble", readAble);
    content->setProperty("addID", addId);
}

// What makeDock needs to know about a dock before it has content. The fields are filled by
// position in setupUi's braces, so a new or moved field means going through each makeDock call. An
// invalid minimum, such as a default QSize, means that no minimum is set.
struct DockPlan
{
    const char *name;
    Qt::DockWidgetArea area;
    bool restricted; // left, right and bottom only
    QSizePolicy::Policy h;
    QSizePolicy::Policy v;
    QSize minimum;
};

// Makes an empty dock owned by the window. It has no place in the window's layout until fill adds
// it, and no title until retranslateUi runs.
OrvDockWidget *makeDock(QMainWindow *window, const DockPlan &plan, const QIcon &icon)
{
    auto *dock = new OrvDockWidget(window);
    // QMainWindow's saveState and restoreState recognise docks by object name, so the names must
    // be unique and stay the same for a stored layout to find its docks.
    dock->setObjectName(QString::fromLatin1(plan.name));
    dock->setSizePolicy(policy(plan.h, plan.v));
    // A default QSize is -1 by -1 and not valid, so such a dock keeps the minimum it was created
    // with.
    if (plan.minimum.isValid())
        dock->setMinimumSize(plan.minimum);
    dock->setWindowIcon(icon);
    // The top area is the one left out. A dock that is not restricted keeps the areas it was
    // created with, so a dock meant for the top, such as the main keyboard, must pass false here.
    if (plan.restricted)
        dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    return dock;
}

// Second half of building a dock: prepares the content, hands it to the dock and adds the dock to
// the window. The name given here becomes the content's object name, which has to differ from the
// dock's own. The size policy is the content's and is independent of the one makeDock gave the
// dock.
void fill(QMainWindow *window, OrvDockWidget *dock, Qt::DockWidgetArea area, QWidget *content,
          const char *name, QSizePolicy::Policy h, QSizePolicy::Policy v, int flags)
{
    content->setObjectName(QString::fromLatin1(name));
    content->setSizePolicy(policy(h, v));
    // A right click on the content shows the actions added to that widget, so adding an action to
    // it is enough to put an entry in its context menu.
    content->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Each mask keeps one bit, and any nonzero result turns into true: 14 gives true, true, true,
    // false for ValueAble, AutomAble, ReadAble and addID.
    setFlags(content, flags & 8, flags & 4, flags & 2, flags & 1);
    // The content's scroll area would reset the dock's minimum size.
    const QSize minimum = dock->minimumSize();
    dock->setContent(content);
    // For the mixer dock this restores 95 by 46. A dock planned without a minimum gets back the
    // value it had before the content went in.
    dock->setMinimumSize(minimum);
    // Docks in the same area line up in the order they are added, side by side at the bottom and
    // from top to bottom on the right. The order of the fill calls in setupUi is therefore the
    // starting arrangement.
    window->addDockWidget(area, dock);
}

// ValueAble, AutomAble, ReadAble, addID as four bits.
constexpr int flags(int valueAble, int automAble, int readAble, int addId)
{
    // flags(1, 1, 1, 0) is 8 + 4 + 2 = 14, flags(0, 1, 1, 0) is 6 and flags(0, 0, 1, 0) is 2. The
    // arguments must be 0 or 1; a 2 would spill into the neighbouring bit. The weights must match
    // the masks fill uses.
    return valueAble * 8 + automAble * 4 + readAble * 2 + addId;
}

} // namespace

// Call once, on a window that has no form yet: a second call would create everything again and
// leave the form pointing at the new set only. The order counts: actions before menus, contents
// before their docks are filled, and texts and slot connections at the end.
void Ui_MainWindow::setupUi(QMainWindow *window)
{
    using P = QSizePolicy;
    // A name given by the caller is kept. The translation context stays "MainWindow" whatever the
    // window is called.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("MainWindow"));
    // Only a starting size; restoring a saved geometry afterwards replaces it.
    window->resize(903, 814);
    QIcon icon;
    icon.addFile(QStringLiteral(":/images/Orvalis/images/Orvalis/favjaune.png"), QSize(), QIcon::Normal, QIcon::Off);
    window->setWindowIcon(icon);
    // Nested docks are not among the options, so an area holds a single row or column of docks.
    // Docks can still be stacked as tabs.
    window->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);

    // Most actions that work from anywhere in the application carry App. Those without a flag
    // respond only while their window is active.
    actionSave = makeAction(window, "actionSave", App);
    actionSave_as = makeAction(window, "actionSave_as", App);
    actionSave_and_build = makeAction(window, "actionSave_and_build", App);
    actionLoad = makeAction(window, "actionLoad", App);
    actionImport_ASCII = makeAction(window, "actionImport_ASCII", App);
    actionExport_ASCII = makeAction(window, "actionExport_ASCII", App);
    actionQuit = makeAction(window, "actionQuit", App);
    // The role tells Qt which entry this is on macOS, where it moves to the application menu. Set
    // explicitly, it does not depend on Qt guessing from the text, which changes with the
    // language.
    actionQuit->setMenuRole(QAction::QuitRole);
    actionPartial_Load = makeAction(window, "actionPartial_Load", App);
    actionUndo = makeAction(window, "actionUndo");
    actionRedo = makeAction(window, "actionRedo", App);
    actionRename = makeAction(window, "actionRename", App);
    actionCut = makeAction(window, "actionCut", App);
    actionCopy = makeAction(window, "actionCopy", App);
    // Unlike Cut and Copy, Paste is bound to the focus. A widget that should react to the shortcut
    // needs this action in its own action list or in that of a parent.
    actionPaste = makeAction(window, "actionPaste", WithChildren);
    // Not the same object as actionPreference further down. This one gets Ctrl+Shift+P in
    // retranslateUi; the other is checkable and is the entry in the File menu.
    actionPreferences = makeAction(window, "actionPreferences");
    // Starts greyed out and without a working shortcut until something enables it. Actions with
    // underscores, such as actionAdd_Light_Track, are separate objects from actionAddLightTrack
    // and its siblings, which fill the Add Track menu.
    actionAdd_Light_Track = makeAction(window, "actionAdd_Light_Track", Disabled);
    actionAdd_Light_Fx_Track = makeAction(window, "actionAdd_Light_Fx_Track");
    actionAdd_Automation_Track = makeAction(window, "actionAdd_Automation_Track");
    actionDelete_Track = makeAction(window, "actionDelete_Track");
    actionDeleteCue = makeAction(window, "actionDeleteCue");
    actionAddStop = makeAction(window, "actionAddStop");
    actionSetTime = makeAction(window, "actionSetTime");
    actionAddScene = makeAction(window, "actionAddScene");
    actionDeleteScene = makeAction(window, "actionDeleteScene");
    actionStoreCue = makeAction(window, "actionStoreCue");
    // The checked state is set before any slot is connected, so no toggled signal reaches a
    // listener from here. Code that connects later has to read isChecked for the starting state.
    actionMixer = makeAction(window, "actionMixer", Checkable | Checked);
    actionPreviewCue = makeAction(window, "actionPreviewCue", Checkable | Checked);
    actionLightChannels = makeAction(window, "actionLightChannels", Checkable | Checked);
    actionMidiAffectation = makeAction(window, "actionMidiAffectation", Checkable | Checked);
    actionLightPatch = makeAction(window, "actionLightPatch", Checkable | Checked);
    actionAudioPatch = makeAction(window, "actionAudioPatch", Checkable | Checked);
    actionCurves = makeAction(window, "actionCurves", Checkable | Checked);
    actionDMXControl = makeAction(window, "actionDMXControl", Checkable | Checked);
    actionArduino = makeAction(window, "actionArduino", Checkable | Checked);
    actionHistory = makeAction(window, "actionHistory", Checkable | Checked);
    actionDefault = makeAction(window, "actionDefault");
    actionMainButtons = makeAction(window, "actionMainButtons", Checkable | Checked);
    actionShortcut = makeAction(window, "actionShortcut", Checkable | Checked);
    actionAddAudioTrack = makeAction(window, "actionAddAudioTrack", App);
    actionAddLightTrack = makeAction(window, "actionAddLightTrack", App);
    actionAddVideoTrack = makeAction(window, "actionAddVideoTrack", App);
    actionAddAutomationTrack = makeAction(window, "actionAddAutomationTrack", App);
    actionAddLightFxTrack = makeAction(window, "actionAddLightFxTrack", App);
    actionAddAudioCue = makeAction(window, "actionAddAudioCue");
    actionAddLightCue = makeAction(window, "actionAddLightCue");
    actionAddVideoCue = makeAction(window, "actionAddVideoCue");
    actionAddAutomationCue = makeAction(window, "actionAddAutomationCue");
    actionAddLightFxCue = makeAction(window, "actionAddLightFxCue");
    actionUpdateCue = makeAction(window, "actionUpdateCue");
    // Checkable but not checked at the start, in contrast to the other checkable actions here.
    actionPreference = makeAction(window, "actionPreference", Checkable);
    actionAboutOrvalis = makeAction(window, "actionAboutOrvalis", App);
    actionAboutOrvalis->setMenuRole(QAction::AboutRole);
    actionAddCue = makeAction(window, "actionAddCue");
    actionOSCIn = makeAction(window, "actionOSCIn", Checkable | Checked);
    actionVideoSurfaces = makeAction(window, "actionVideoSurfaces", Checkable | Checked);
    actionNew = makeAction(window, "actionNew");
    actionSave_template = makeAction(window, "actionSave_template");

    centralwidget = new CentralWidget(window);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    centralwidget->setSizePolicy(policy(P::Expanding, P::Expanding));
    verticalLayout = new QVBoxLayout(centralwidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    // Zero margins and zero spacing let the cue table fill the central area right up to the docks.
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    tableCue = new TableauCue(centralwidget);
    tableCue->setObjectName(QStringLiteral("tableCue"));
    verticalLayout->addWidget(tableCue);
    // The window takes ownership of the central widget and would delete it if another one were
    // set.
    window->setCentralWidget(centralwidget);

    menubar = new QMenuBar(window);
    menubar->setObjectName(QStringLiteral("menubar"));
    menuFile = new QMenu(menubar);
    menuFile->setObjectName(QStringLiteral("menuFile"));
    menuEdition = new QMenu(menubar);
    menuEdition->setObjectName(QStringLiteral("menuEdition"));
    menuTrack = new QMenu(menubar);
    menuTrack->setObjectName(QStringLiteral("menuTrack"));
    // The parent only settles ownership. The submenu shows up in the Track menu because its
    // menuAction is added there further down.
    menuAdd_Track = new QMenu(menuTrack);
    menuAdd_Track->setObjectName(QStringLiteral("menuAdd_Track"));
    menuCue = new QMenu(menubar);
    menuCue->setObjectName(QStringLiteral("menuCue"));
    menuView = new QMenu(menubar);
    menuView->setObjectName(QStringLiteral("menuView"));
    menuStyle = new QMenu(menuView);
    menuStyle->setObjectName(QStringLiteral("menuStyle"));
    menuHelp = new QMenu(menubar);
    menuHelp->setObjectName(QStringLiteral("menuHelp"));
    window->setMenuBar(menubar);
    statusbar = new QStatusBar(window);
    statusbar->setObjectName(QStringLiteral("statusbar"));
    window->setStatusBar(statusbar);

    // The invalid size that makes makeDock skip the minimum.
    const QSize none;
    const auto L = Qt::LeftDockWidgetArea;
    const auto R = Qt::RightDockWidgetArea;
    const auto B = Qt::BottomDockWidgetArea;
    const auto T = Qt::TopDockWidgetArea;

    // The dock plan and the fill call both name the bottom area; keep them the same when moving a
    // dock, as fill's argument is the one that places it.
    mixerDockWidget = makeDock(window, {"mixerDockWidget", B, true, P::Minimum, P::Minimum, QSize(95, 46)}, icon);
    // Contents are created without a parent and stay unowned until fill passes them to the dock's
    // setContent.
    mixerwidget = new OrvWidget();
    // An explicit minimum replaces the one the layout would ask for, so the mixer inside does not
    // keep this widget from getting small.
    mixerwidget->setMinimumSize(20, 20);
    globalLayout = new QVBoxLayout(mixerwidget);
    globalLayout->setObjectName(QStringLiteral("globalLayout"));
    globalLayout->setSpacing(0);
    globalLayout->setContentsMargins(0, 0, 0, 0);
    mixerScroll = new ScrollArea(mixerwidget);
    mixerScroll->setObjectName(QStringLiteral("mixerScroll"));
    // The scroll area then resizes its content to the space available and scrolls only when that
    // is less than the content's minimum.
    mixerScroll->setWidgetResizable(true);
    mixer = new Mixer();
    mixer->setObjectName(QStringLiteral("mixer"));
    // The mixer sits two levels down: the dock holds mixerwidget, whose layout holds the scroll
    // area, which holds the mixer. The flags set by fill go on mixerwidget, not on the mixer.
    mixerScroll->setContent(mixer);
    globalLayout->addWidget(mixerScroll);
    fill(window, mixerDockWidget, B, mixerwidget, "mixerwidget", P::Expanding, P::Expanding, flags(1, 1, 1, 0));

    cueDockWidget = makeDock(window, {"cueDockWidget", B, true, P::Minimum, P::Minimum, none}, icon);
    // Starts as an empty OrvWidget: no child or layout is given to it here.
    cueEdit = new OrvWidget();
    fill(window, cueDockWidget, B, cueEdit, "cueEdit", P::Expanding, P::Expanding, flags(0, 0, 1, 0));

    lightChannelsDockWidget = makeDock(window, {"lightChannelsDockWidget", B, true, P::Minimum, P::Minimum, none}, icon);
    lightChannels = new ChannelSheet();
    fill(window, lightChannelsDockWidget, B, lightChannels, "lightChannels", P::Expanding, P::Expanding,
         flags(1, 1, 1, 0));

    programmerDockWidget = makeDock(window, {"programmerDockWidget", B, true, P::Minimum, P::Minimum, none}, icon);
    // A plain QWidget, so its four flags exist only as properties on the object and must be read
    // with property().
    programmerWidget = new QWidget();
    fill(window, programmerDockWidget, B, programmerWidget, "programmerWidget", P::Expanding, P::Expanding,
         flags(1, 1, 1, 0));

    dmxDockWidget = makeDock(window, {"dmxDockWidget", B, true, P::Minimum, P::Minimum, none}, icon);
    dmxWidget = new DmxSheetWidget();
    fill(window, dmxDockWidget, B, dmxWidget, "dmxWidget", P::Expanding, P::Expanding, flags(1, 1, 1, 0));

    lightControlDockWidget = makeDock(window, {"lightControlDockWidget", B, true, P::Minimum, P::Minimum, none}, icon);
    Channel = new ChanelWidget();
    fill(window, lightControlDockWidget, B, Channel, "Channel", P::Expanding, P::Expanding, flags(1, 1, 1, 0));

    audioPatchDockWidget = makeDock(window, {"audioPatchDockWidget", B, true, P::Minimum, P::Minimum, none}, icon);
    audioPatch = new AudioPatchWidget();
    fill(window, audioPatchDockWidget, B, audioPatch, "audioPatch", P::Expanding, P::Expanding, flags(0, 0, 1, 0));

    lightPatchDockWidget = makeDock(window, {"lightPatchDockWidget", B, true, P::Minimum, P::Minimum, none}, icon);
    lightPatch = new LightPatch();
    fill(window, lightPatchDockWidget, B, lightPatch, "lightPatch", P::Expanding, P::Expanding, flags(0, 0, 1, 0));

    groupDockWidget = makeDock(window, {"groupDockWidget", B, true, P::Minimum, P::Minimum, none}, icon);
    groupWidget = new QWidget();
    fill(window, groupDockWidget, B, groupWidget, "groupWidget", P::Expanding, P::Expanding, flags(0, 0, 1, 0));

    videoSurfaceDockWidget = makeDock(window, {"videoSurfaceDockWidget", B, true, P::Minimum, P::Minimum, none}, icon);
    VideoSurface = new VideoSurfaces();
    fill(window, videoSurfaceDockWidget, B, VideoSurface, "VideoSurface", P::Expanding, P::Expanding,
         flags(0, 0, 1, 0));

    // The only dock placed at the top, so it cannot be restricted. Its minimum height of 100
    // survives setContent because fill puts it back.
    mainKeyboardDockWidget =
        makeDock(window, {"mainKeyboardDockWidget", T, false, P::Expanding, P::MinimumExpanding, QSize(95, 100)}, icon);
    mainKeyboardDockWidget->setBaseSize(0, 100);
    mainKeyboard = new MainKeyBoard();
    fill(window, mainKeyboardDockWidget, T, mainKeyboard, "mainKeyboard", P::Expanding, P::Preferred,
         flags(0, 1, 1, 0));

    // First of the docks on the right, so it starts at the top of that column, with the light
    // keyboard, history, midi, shortcut and preferences docks below it.
    clockDockWidget = makeDock(window, {"clockDockWidget", R, false, P::Preferred, P::Expanding, QSize(95, 42)}, icon);
    clock = new Clocks();
    fill(window, clockDockWidget, R, clock, "clock", P::Preferred, P::Expanding, flags(0, 0, 1, 0));

    // Maximum makes the size hint the upper limit of the width, so the dock does not ask for room
    // that its neighbours could use. The content inside may still expand within the dock.
    lightkeyboardDockWidget = makeDock(window, {"lightkeyboardDockWidget", R, false, P::Maximum, P::Preferred, none}, icon);
    lightKeyBoard = new LightKeyBoard();
    fill(window, lightkeyboardDockWidget, R, lightKeyBoard, "lightKeyBoard", P::Expanding, P::Preferred,
         flags(0, 1, 1, 0));

    historyDockWidget = makeDock(window, {"historyDockWidget", R, false, P::Minimum, P::Minimum, none}, icon);
    historyWidget = new UndoWidget();
    fill(window, historyDockWidget, R, historyWidget, "historyWidget", P::Expanding, P::Expanding, flags(0, 0, 1, 0));

    // Joins the row at the bottom like the docks before it, but is not restricted, so it may also
    // be moved to the top.
    PresetsDockWidget = makeDock(window, {"PresetsDockWidget", B, false, P::Minimum, P::Minimum, none}, icon);
    Presets = new PresetPool();
    fill(window, PresetsDockWidget, B, Presets, "Presets", P::Expanding, P::Expanding, flags(0, 1, 1, 0));

    midiDockWidget = makeDock(window, {"midiDockWidget", R, false, P::Minimum, P::Minimum, none}, icon);
    midiCmd = new OrvWidget();
    fill(window, midiDockWidget, R, midiCmd, "midiCmd", P::Expanding, P::Expanding, flags(0, 0, 1, 0));

    // The only dock on the left. Dock and content both use Maximum for the width and Expanding for
    // the height, which gives a narrow strip along the full side.
    masterDockWidget = makeDock(window, {"masterDockWidget", L, false, P::Maximum, P::Expanding, none}, icon);
    mastersWidget = new Masters();
    fill(window, masterDockWidget, L, mastersWidget, "mastersWidget", P::Maximum, P::Expanding, flags(1, 1, 1, 0));

    shortcutDockWidget = makeDock(window, {"shortcutDockWidget", R, false, P::Minimum, P::Minimum, none}, icon);
    // No action source is set here, so the editor works on the main window's actions.
    shortcuts = new Shortcuts();
    fill(window, shortcutDockWidget, R, shortcuts, "shortcuts", P::Expanding, P::Expanding, flags(0, 0, 1, 0));

    // The preferences dock: no icon, no size policy, no flags of its own.
    preferencesDockWidget = new OrvDockWidget(window);
    preferencesDockWidget->setObjectName(QStringLiteral("preferencesDockWidget"));
    preferencesWidget = new PreferenceWindow();
    preferencesWidget->setObjectName(QStringLiteral("preferencesWidget"));
    // Without fill there is no size policy, context menu policy or flag for the content, and the
    // dock's minimum size is whatever setContent leaves.
    preferencesDockWidget->setContent(preferencesWidget);
    window->addDockWidget(R, preferencesDockWidget);

    // The order of these calls is the order in the menu bar. The menus are still empty and
    // untitled here; both are filled in before setupUi returns.
    menubar->addAction(menuFile->menuAction());
    menubar->addAction(menuEdition->menuAction());
    menubar->addAction(menuTrack->menuAction());
    menubar->addAction(menuCue->menuAction());
    menubar->addAction(menuView->menuAction());
    menubar->addAction(menuHelp->menuAction());
    menuFile->addAction(actionNew);
    menuFile->addAction(actionSave);
    menuFile->addAction(actionSave_as);
    menuFile->addAction(actionSave_and_build);
    menuFile->addAction(actionSave_template);
    menuFile->addSeparator();
    menuFile->addAction(actionLoad);
    menuFile->addAction(actionPartial_Load);
    menuFile->addSeparator();
    menuFile->addAction(actionImport_ASCII);
    menuFile->addAction(actionExport_ASCII);
    menuFile->addSeparator();
    menuFile->addAction(actionPreference);
    menuFile->addSeparator();
    menuFile->addAction(actionQuit);
    // By default QMenu hides separators at its beginning and end, so this one shows only if an
    // entry is inserted before it.
    menuEdition->addSeparator();
    menuEdition->addAction(actionCut);
    menuEdition->addAction(actionCopy);
    menuEdition->addAction(actionPaste);
    menuEdition->addSeparator();
    menuEdition->addAction(actionRename);
    // Adding the submenu's own action is what makes it open from this entry.
    menuTrack->addAction(menuAdd_Track->menuAction());
    menuTrack->addAction(actionDelete_Track);
    menuTrack->addSeparator();
    menuAdd_Track->addAction(actionAddAudioTrack);
    menuAdd_Track->addAction(actionAddLightTrack);
    menuAdd_Track->addAction(actionAddVideoTrack);
    menuAdd_Track->addAction(actionAddAutomationTrack);
    menuAdd_Track->addAction(actionAddLightFxTrack);
    menuCue->addAction(actionDeleteCue);
    menuCue->addAction(actionAddStop);
    menuCue->addSeparator();
    menuCue->addAction(actionAddScene);
    menuCue->addAction(actionDeleteScene);
    menuCue->addSeparator();
    menuCue->addAction(actionStoreCue);
    menuCue->addAction(actionUpdateCue);
    menuView->addAction(menuStyle->menuAction());
    menuView->addSeparator();
    menuStyle->addAction(actionDefault);
    menuHelp->addAction(actionAboutOrvalis);

    // Must follow the creation of the menus, docks and central widgets, because it uses their
    // pointers unchecked.
    retranslateUi(window);
    // Connects slots of the window named on_<object name>_<signal> to the matching children, so
    // on_actionSave_triggered would be connected to actionSave. It sees only children that exist
    // and are named by now. A second call would connect such slots twice, and they would then run
    // twice per signal.
    QMetaObject::connectSlotsByName(window);
}

// Sets titles, texts, accessible names and default shortcuts in the current language, and creates
// nothing. Running it again also writes the default sequences over shortcuts changed since, so a
// caller that switches language at run time has to apply the user's set again afterwards.
void Ui_MainWindow::retranslateUi(QMainWindow *window)
{
    window->setWindowTitle(QCoreApplication::translate("MainWindow", "Orvalis"));
    actionSave->setText(QCoreApplication::translate("MainWindow", "Save"));
    // The sequence is translated too, so a catalogue can give a language its own keys. On macOS Qt
    // reads Ctrl as the Command key. The sequences in this method are all different, and new ones
    // should be as well: when two enabled actions share one in overlapping contexts, Qt reports it
    // as ambiguous and triggers neither.
    actionSave->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "Ctrl+S")));
    actionSave_as->setText(QCoreApplication::translate("MainWindow", "Save as ..."));
    actionSave_as->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "Ctrl+Shift+S")));
    actionSave_and_build->setText(QCoreApplication::translate("MainWindow", "Save and build"));
    actionSave_and_build->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "Ctrl+Alt+Shift+S")));
    actionLoad->setText(QCoreApplication::translate("MainWindow", "Load"));
    actionLoad->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "Ctrl+O")));
    actionImport_ASCII->setText(QCoreApplication::translate("MainWindow", "Import ASCII"));
    actionImport_ASCII->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "Ctrl+Alt+Shift+O")));
    actionExport_ASCII->setText(QCoreApplication::translate("MainWindow", "Export ASCII"));
    actionExport_ASCII->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "Ctrl+Alt+Shift+E")));
    // Quit, Undo, Redo and other actions that get only a text here keep their current shortcut
    // when the language changes.
    actionQuit->setText(QCoreApplication::translate("MainWindow", "Quit"));
    actionPartial_Load->setText(QCoreApplication::translate("MainWindow", "Partial Load"));
    actionPartial_Load->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "Ctrl+Shift+O")));
    actionUndo->setText(QCoreApplication::translate("MainWindow", "Undo"));
    actionRedo->setText(QCoreApplication::translate("MainWindow", "Redo"));
    actionRename->setText(QCoreApplication::translate("MainWindow", "Rename"));
    actionRename->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "Ctrl+R")));
    actionCut->setText(QCoreApplication::translate("MainWindow", "Cut"));
    actionCut->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "Ctrl+X")));
    actionCopy->setText(QCoreApplication::translate("MainWindow", "Copy"));
    actionCopy->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "Ctrl+C")));
    actionPaste->setText(QCoreApplication::translate("MainWindow", "Paste"));
    actionPaste->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "Ctrl+V")));
    actionPreferences->setText(QCoreApplication::translate("MainWindow", "Preferences"));
    actionPreferences->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "Ctrl+Shift+P")));
    actionAdd_Light_Track->setText(QCoreApplication::translate("MainWindow", "Add Light Track"));
    actionAdd_Light_Fx_Track->setText(QCoreApplication::translate("MainWindow", "Add Light Grid Track"));
    actionAdd_Automation_Track->setText(QCoreApplication::translate("MainWindow", "Add Automation Track"));
    actionDelete_Track->setText(QCoreApplication::translate("MainWindow", "Delete Tracks"));
    actionDelete_Track->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "Ctrl+Shift+Backspace")));
    actionDeleteCue->setText(QCoreApplication::translate("MainWindow", "Delete Cue"));
    // A bare key without modifier. A line edit that has the focus claims Backspace for its own
    // editing, so the cue command runs only when the focused widget leaves the key alone.
    actionDeleteCue->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "Backspace")));
    actionAddStop->setText(QCoreApplication::translate("MainWindow", "Add Stop"));
    actionAddStop->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "Ctrl+E")));
    actionSetTime->setText(QCoreApplication::translate("MainWindow", "Set Time"));
    actionSetTime->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "Ctrl+T")));
    actionAddScene->setText(QCoreApplication::translate("MainWindow", "Add Scene"));
    actionAddScene->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "Ctrl+I")));
    actionDeleteScene->setText(QCoreApplication::translate("MainWindow", "Delete Scene"));
    actionStoreCue->setText(QCoreApplication::translate("MainWindow", "Store"));
    actionStoreCue->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "F1")));
    actionMixer->setText(QCoreApplication::translate("MainWindow", "Mixer"));
    actionPreviewCue->setText(QCoreApplication::translate("MainWindow", "Cue"));
    actionLightChannels->setText(QCoreApplication::translate("MainWindow", "Light Channels"));
    actionMidiAffectation->setText(QCoreApplication::translate("MainWindow", "Midi Affectation"));
    actionLightPatch->setText(QCoreApplication::translate("MainWindow", "Light Patch"));
    actionAudioPatch->setText(QCoreApplication::translate("MainWindow", "Audio Patch"));
    actionCurves->setText(QCoreApplication::translate("MainWindow", "Curves"));
    actionDMXControl->setText(QCoreApplication::translate("MainWindow", "DMX Control"));
    actionArduino->setText(QCoreApplication::translate("MainWindow", "Arduino"));
    actionHistory->setText(QCoreApplication::translate("MainWindow", "History"));
    actionDefault->setText(QCoreApplication::translate("MainWindow", "Default"));
    actionMainButtons->setText(QCoreApplication::translate("MainWindow", "Main Buttons"));
    actionShortcut->setText(QCoreApplication::translate("MainWindow", "Shortcut"));
    // Just the kind of track, since the title of the submenu already says "Add Track". Seen
    // outside that menu, the text alone does not tell what the action does.
    actionAddAudioTrack->setText(QCoreApplication::translate("MainWindow", "Audio"));
    actionAddAudioTrack->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "Ctrl+Shift+T")));
    actionAddLightTrack->setText(QCoreApplication::translate("MainWindow", "Light"));
    actionAddLightTrack->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "Ctrl+L")));
    actionAddVideoTrack->setText(QCoreApplication::translate("MainWindow", "Video"));
    actionAddVideoTrack->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "Ctrl+Shift+V")));
    actionAddAutomationTrack->setText(QCoreApplication::translate("MainWindow", "Automation"));
    actionAddAutomationTrack->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "Ctrl+Shift+A")));
    actionAddLightFxTrack->setText(QCoreApplication::translate("MainWindow", "Light Fx"));
    actionAddLightFxTrack->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "Ctrl+Shift+L")));
    // The cue actions share texts with the track actions: "Audio" is both actionAddAudioCue and
    // actionAddAudioTrack. Code that has to tell them apart must use the object name.
    actionAddAudioCue->setText(QCoreApplication::translate("MainWindow", "Audio"));
    actionAddLightCue->setText(QCoreApplication::translate("MainWindow", "Light"));
    actionAddVideoCue->setText(QCoreApplication::translate("MainWindow", "Video"));
    actionAddAutomationCue->setText(QCoreApplication::translate("MainWindow", "Automation"));
    actionAddLightFxCue->setText(QCoreApplication::translate("MainWindow", "LightFx"));
    actionUpdateCue->setText(QCoreApplication::translate("MainWindow", "Update"));
    actionUpdateCue->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "F2")));
    actionPreference->setText(QCoreApplication::translate("MainWindow", "Preferences"));
    actionAboutOrvalis->setText(QCoreApplication::translate("MainWindow", "About Orvalis"));
    actionAddCue->setText(QCoreApplication::translate("MainWindow", "Add Cue"));
    actionOSCIn->setText(QCoreApplication::translate("MainWindow", "OSC In Cmd"));
    actionVideoSurfaces->setText(QCoreApplication::translate("MainWindow", "Video surfaces"));
    actionNew->setText(QCoreApplication::translate("MainWindow", "New"));
    actionSave_template->setText(QCoreApplication::translate("MainWindow", "Save template"));

    // Accessible names are what assistive tools read out. They pass through translate like the
    // other texts, so they can change with the language, while object names stay fixed.
    centralwidget->setAccessibleName(QCoreApplication::translate("MainWindow", "main"));
    tableCue->setAccessibleName(QCoreApplication::translate("MainWindow", "tableauCue"));

    menuFile->setTitle(QCoreApplication::translate("MainWindow", "File"));
    menuEdition->setTitle(QCoreApplication::translate("MainWindow", "Edition"));
    menuTrack->setTitle(QCoreApplication::translate("MainWindow", "Track"));
    menuAdd_Track->setTitle(QCoreApplication::translate("MainWindow", "Add Track"));
    menuCue->setTitle(QCoreApplication::translate("MainWindow", "Cue"));
    menuView->setTitle(QCoreApplication::translate("MainWindow", "View"));
    menuStyle->setTitle(QCoreApplication::translate("MainWindow", "Style"));
    menuHelp->setTitle(QCoreApplication::translate("MainWindow", "Help"));

    // Accessible names do not follow from the object names: groupDockWidget has "lightGroupDock"
    // and audioPatchDockWidget has "audioPatch". Look them up here rather than deriving them.
    mixerDockWidget->setAccessibleName(QCoreApplication::translate("MainWindow", "mixerDock"));
    // The window title is also the dock's tab label and the text of its toggleViewAction, so one
    // call updates all three places.
    mixerDockWidget->setWindowTitle(QCoreApplication::translate("MainWindow", "Mixer"));
    mixerwidget->setAccessibleName(QCoreApplication::translate("MainWindow", "mixerWidget"));
    cueDockWidget->setAccessibleName(QCoreApplication::translate("MainWindow", "cueDock"));
    cueDockWidget->setWindowTitle(QCoreApplication::translate("MainWindow", "Cue"));
    lightChannelsDockWidget->setAccessibleName(QCoreApplication::translate("MainWindow", "lightChannelsDock"));
    lightChannelsDockWidget->setWindowTitle(QCoreApplication::translate("MainWindow", "Channels Sheet"));
    programmerDockWidget->setAccessibleName(QCoreApplication::translate("MainWindow", "programmerDock"));
    programmerDockWidget->setWindowTitle(QCoreApplication::translate("MainWindow", "Programmer"));
    dmxDockWidget->setAccessibleName(QCoreApplication::translate("MainWindow", "dmxDock"));
    dmxDockWidget->setWindowTitle(QCoreApplication::translate("MainWindow", "DMX Sheet"));
    lightControlDockWidget->setAccessibleName(QCoreApplication::translate("MainWindow", "lightControlDock"));
    lightControlDockWidget->setWindowTitle(QCoreApplication::translate("MainWindow", "Channel"));
    audioPatchDockWidget->setAccessibleName(QCoreApplication::translate("MainWindow", "audioPatch"));
    audioPatchDockWidget->setWindowTitle(QCoreApplication::translate("MainWindow", "Audio Patch"));
    lightPatchDockWidget->setAccessibleName(QCoreApplication::translate("MainWindow", "lightPatchDock"));
    lightPatchDockWidget->setWindowTitle(QCoreApplication::translate("MainWindow", "Light Patch"));
    groupDockWidget->setAccessibleName(QCoreApplication::translate("MainWindow", "lightGroupDock"));
    groupDockWidget->setWindowTitle(QCoreApplication::translate("MainWindow", "Groups"));
    videoSurfaceDockWidget->setAccessibleName(QCoreApplication::translate("MainWindow", "videoSurfaceDock"));
    videoSurfaceDockWidget->setWindowTitle(QCoreApplication::translate("MainWindow", "Video Surfaces"));
    mainKeyboardDockWidget->setAccessibleName(QCoreApplication::translate("MainWindow", "mainKeyboardDock"));
    mainKeyboardDockWidget->setWindowTitle(QCoreApplication::translate("MainWindow", "Main Key"));
    clockDockWidget->setAccessibleName(QCoreApplication::translate("MainWindow", "clockDock"));
    clockDockWidget->setWindowTitle(QCoreApplication::translate("MainWindow", "Clock"));
    lightkeyboardDockWidget->setAccessibleName(QCoreApplication::translate("MainWindow", "LightKeyBoardDock"));
    lightkeyboardDockWidget->setWindowTitle(QCoreApplication::translate("MainWindow", "Light Keyboard"));
    historyDockWidget->setAccessibleName(QCoreApplication::translate("MainWindow", "historyDock"));
    historyDockWidget->setWindowTitle(QCoreApplication::translate("MainWindow", "History"));
    PresetsDockWidget->setAccessibleName(QCoreApplication::translate("MainWindow", "presetsDock"));
    // The title differs from the code's word: Presets in member and object names is "Palettes" to
    // the user.
    PresetsDockWidget->setWindowTitle(QCoreApplication::translate("MainWindow", "Palettes"));
    midiDockWidget->setAccessibleName(QCoreApplication::translate("MainWindow", "midiDock"));
    midiDockWidget->setWindowTitle(QCoreApplication::translate("MainWindow", "Midi"));
    masterDockWidget->setAccessibleName(QCoreApplication::translate("MainWindow", "masterDock"));
    masterDockWidget->setWindowTitle(QCoreApplication::translate("MainWindow", "Masters"));
    shortcutDockWidget->setAccessibleName(QCoreApplication::translate("MainWindow", "shortcutDock"));
    shortcutDockWidget->setWindowTitle(QCoreApplication::translate("MainWindow", "Shortcut"));
    preferencesDockWidget->setWindowTitle(QCoreApplication::translate("MainWindow", "Preferences"));
}
