/*
 * Builds the application's main window, connects its panels to each other and gives other code
 * access to them. The constructor runs in a fixed order: the ui, services and audio engine, the
 * light panels and docks, the saved default layout, the start-up show, and only then the tracking
 * of unsaved changes. The first show event gives the docks their working sizes, and later fits are
 * put off to the event loop. Requests from panels arrive as signals or callbacks and are passed on
 * to the cue table, the palette window or the audio player. Methods that may run without a window
 * or table test for it and return null, zero, false or -1.
 */
#include "windows/MainWindow.h"

#include "audio/BassEngine.h"
#include "audio/PlayerAudio.h"
#include "audio/windows/AudioPatchWindows.h"
#include "automation/AutomationServices.h"
#include "control/MidiAffectations.h"
#include "control/MidiLearnOverlay.h"
#include "control/OscApiServer.h"
#include "control/OscNetworkWindow.h"
#include "core/AfterFirstPaint.h"
#include "core/CopyDialog.h"
#include "core/Factory.h"
#include "core/JsonFilePrefetch.h"
#include "core/OrvDockWidget.h"
#include "core/UiPreferences.h"
#include "core/UndoStack.h"
#include "core/Utility.h"
#include "core/WindowDialogs.h"
#include "core/controls/ScrollArea.h"
#include "cues/Clip.h"
#include "cues/ClipStop.h"
#include "cues/Masters.h"
#include "cues/TableMaster.h"
#include "cues/TableauCue.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/ProgrammerEntry.h"
#include "light/render/LightController.h"
#include "light/render/LightCueState.h"
#include "lightwindows/palettes/GroupWindow.h"
#include "lightwindows/palettes/PaletteWindow.h"
#include "lightwindows/programmer/ChanelWidget.h"
#include "lightwindows/programmer/ChannelWindow.h"
#include "lightwindows/programmer/ProgrammerWindow.h"
#include "lightwindows/strips/ClipLight.h"
#include "tracks/AudioPatchWidget.h"
#include "tracks/MasterTrack.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"
#include "video/VideoSurfaces.h"
#include "windows/AboutWindow.h"
#include "windows/DockWorkspaceManager.h"
#include "windows/DockWorkspaceWindow.h"
#include "windows/MainWindowServices.h"
#include "windows/PreferenceWindow.h"
#include "windows/TimeWindows.h"
#include "windows/Ui_MainWindow.h"
#include "windows/UpdateChecker.h"
#include "windows/inspector/ClipInspector.h"
#include "windows/keyboards/LightKeyBoard.h"
#include "windows/keyboards/MainKeyBoard.h"
#include "windows/runningorder/ConduiteDeclarationDock.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHeaderView>
#include <QLayout>
#include <QMenu>
#include <QPalette>
#include <QScrollArea>
#include <QTabBar>
#include <QStyle>
#include <QTimer>
#include <QUrl>

using Orvalis::Light::LightController;

namespace {
// A local static is created on first use, so it does not depend on the order in which other static
// objects are built. The guarded pointer becomes null by itself when the window is destroyed.
QPointer<MainWindow> &instancePointer()
{
    static QPointer<MainWindow> window;
    return window;
}

// Sets the Window brush for all colour groups, so the highlight looks the same in an active,
// inactive or disabled widget.
QPalette highlightPalette(Qt::GlobalColor colour)
{
    QPalette palette;
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(colour, Qt::SolidPattern));
    return palette;
}
} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_ui(std::make_unique<Ui_MainWindow>())
{
    // Set before the rest is built, so code that runs during this constructor already gets this
    // window from instance().
    setInstance(this);
    // The start-up show (loadTemplate's) is read while the window is built.
    if (const QString path = templateFilePath(QStringLiteral("template.orv"), false); QFileInfo(path).isFile())
        prefetchJsonFile(path, Utility::SaveFormat(m_saveFormat));
    TimeWindows::installTimeInputMaker();

    Utility::setRowHighlightPalette(highlightPalette(Qt::red));
    Utility::setColumnHighlightPalette(highlightPalette(Qt::blue));

    setOsVersion();
    setMyObjectSize();

    // The colours before any widget; the style sheet once the window is
    // built, so each widget made by then is restyled once.
    applyDefaultPalette();
    m_ui->setupUi(this);
    setDockOptions(dockOptions() | QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks);
    setDockNestingEnabled(true);

    // The cue table's neighbours: master strip, light engine, palettes, video.
    m_ui->tableCue->setServices(MainWindowServices::instance());
    // Automation cells fired by GO run in the automation engine.
    AutomationServices::install()->setCueTable(m_ui->tableCue);
    ClipStop::setCrossfadeCleanup(MainWindowServices::instance());
    // The hook belongs to the class, not to one mixer, so it captures no window and looks up the
    // current one at each call. The copy dialog's hook below does the same.
    Mixer::setWarningHook([](const QString &title, const QString &text) {
        WindowDialogs::ask(MainWindow::instance(), QMessageBox::Warning, title, text);
    });
    CopyDialog::setMessageHook([](QMessageBox::Icon icon, const QString &title, const QString &text) {
        WindowDialogs::ask(MainWindow::instance(), icon, title, text);
    });

    if (auto *channel = qobject_cast<ChanelWidget *>(m_ui->lightControlDockWidget->contentWidget())) {
        channel->connectChannelWindow();
        connect(channel, &ChanelWidget::storePaletteRequested, this, &MainWindow::storePaletteFromChannelWindow);
        connect(channel, &ChanelWidget::recordCueRequested, this, [this]() {
            qDebug() << "[Light] record cue requested";
            if (m_ui && m_ui->cueDockWidget)
                showDockAsActiveTab(m_ui->cueDockWidget);
        });
    }

    m_bassEngine = new BassEngine(this);
    m_bassEngine->setWarningHook([this](const QString &title, const QString &text) {
        WindowDialogs::ask(this, QMessageBox::Warning, title, text);
    });
    m_audioPatchWindows = new AudioPatchWindows(m_bassEngine, this);
    // A child widget would otherwise be drawn inside this window. The Window flag makes it a
    // separate top-level window that still belongs to its parent.
    m_audioPatchWindows->setWindowFlag(Qt::Window);
    m_audioPatchWindows->hide();

    if (MasterTrack *strip = m_ui->mastersWidget->masterTrack())
        strip->setBassEngine(m_bassEngine);
    MasterTrack::setCueTable(m_ui->tableCue);
    m_ui->preferencesWidget->setBassEngine(m_bassEngine);

    // Owned by the shared pointer, which the destructor resets explicitly, not left to the end of
    // the members' life.
    m_preferenceWindow =
        std::shared_ptr<PreferenceWindow>(new PreferenceWindow(this, PreferenceWindow::Build::WhenShown),
                                          [](PreferenceWindow *w) { delete w; });
    m_updateChecker = new UpdateChecker(this);

    m_preferenceWindow->setBassEngine(m_bassEngine);
    m_preferenceWindow->setCueTable(m_ui->tableCue);
    // Both preference windows edit the application's one set of interface
    // preferences.
    if (auto *preferences = qApp->findChild<UiPreferences *>(QString(), Qt::FindDirectChildrenOnly)) {
        m_ui->preferencesWidget->setUiPreferences(preferences);
        m_preferenceWindow->setUiPreferences(preferences);
    }
    m_preferenceWindow->hide();
    // The menu action and the window follow each other in both directions. This does not loop,
    // because setChecked() on an action emits toggled, not triggered.
    connect(m_preferenceWindow.get(), SIGNAL(visibilityChanged(bool)), m_ui->actionPreference,
            SLOT(setChecked(bool)));
    connect(m_ui->actionPreference, SIGNAL(triggered(bool)), m_preferenceWindow.get(), SLOT(setVisible(bool)));

    m_oscServer = new OscApiServer(this);
    m_oscServer->setMainWindow(this);
    // The server keeps this callback, so it holds a guarded pointer and does nothing once the
    // window is gone.
    m_oscServer->setRegistryProvider([self = QPointer<MainWindow>(this)](OscParameterRegistry *registry) {
        if (self)
            self->registerOscParameters(registry);
    });
    m_oscNetworkWindow = new OscNetworkWindow(this);
    m_oscNetworkWindow->setServer(m_oscServer);
    m_oscCmdDock = new OrvDockWidget(this);
    m_oscCmdDock->setObjectName(QStringLiteral("OscCmdDockWidget"));
    m_oscCmdDock->setContent(m_oscNetworkWindow);
    m_oscCmdDock->hide();
    addDockWidget(Qt::RightDockWidgetArea, m_oscCmdDock);
    if (m_ui->actionOSCIn) {
        connect(m_ui->actionOSCIn, &QAction::triggered, this, [this]() {
            if (m_oscCmdDock) {
                showDockAsActiveTab(m_oscCmdDock);
            } else if (m_oscNetworkWindow) {
                m_oscNetworkWindow->show();
                m_oscNetworkWindow->raise();
                m_oscNetworkWindow->activateWindow();
            }
        });
    }
    // Started only after the window and the registry provider have been set, so the server has
    // them from its first moment.
    if (m_oscServer->settings().enabled)
        m_oscServer->startServer();

    connect(m_updateChecker, &UpdateChecker::updateAvailable, this, &MainWindow::showUpdateAvailableDialog);
    connect(m_updateChecker, &UpdateChecker::noUpdateAvailable, this, &MainWindow::showNoUpdateNotice);
    connect(m_updateChecker, &UpdateChecker::checkFailed, this, &MainWindow::showUpdateFailedNotice);

    m_ui->tableCue->setMixer(m_ui->mixer);
    m_ui->tableCue->setTableMaster(m_ui->mastersWidget->masterTable());
    m_ui->audioPatch->setPatchWindows(m_audioPatchWindows);
    m_ui->mixer->setAudioPatchWindows(m_audioPatchWindows);

    buildLightWindows();

    auto *midi = new MidiAffectations(this);
    m_ui->midiDockWidget->setContent(midi);
    // The new content takes the place of the widget this pointer stood for, so the pointer is
    // cleared to keep other code from using it. The same is done for cueEdit, groupWidget,
    // programmerWidget and Presets.
    m_ui->midiCmd = nullptr;
    if (m_oscCmdDock)
        tabifyDockWidget(m_ui->midiDockWidget, m_oscCmdDock);

    m_clipInspector = new ClipInspector(this);
    m_clipInspector->setMixer(m_ui->mixer);
    m_ui->cueDockWidget->setContent(m_clipInspector);
    m_ui->cueEdit = nullptr;
    connect(m_ui->tableCue, &DefaultTable::clipSelected, m_clipInspector.data(), &ClipInspector::setClip);
    // Through the inspector: its light cue editor is rebuilt on a language change.
    connect(m_clipInspector.data(), &ClipInspector::openPaletteEditorRequested, this, [this](const QString &id) {
        if (!m_paletteWindow)
            return;
        m_paletteWindow->editPalette(id);
        if (m_ui && m_ui->PresetsDockWidget)
            showDockAsActiveTab(m_ui->PresetsDockWidget);
    });
    connect(m_clipInspector.data(), &ClipInspector::playheadMoved, this, &MainWindow::seekInspectedClip);

    m_conduiteDeclarationDock = new ConduiteDeclarationDock(this);
    addDockWidget(Qt::RightDockWidgetArea, m_conduiteDeclarationDock);
    tabifyDockWidget(m_ui->cueDockWidget, m_conduiteDeclarationDock);

    // Comes after the running order and OSC docks are created, since the pairs name them, and
    // before the workspace manager registers the docks and the default layout is saved.
    arrangeDocks();

    m_dockWorkspaceManager = new DockWorkspaceManager(this, this);
    connect(m_dockWorkspaceManager.data(), &DockWorkspaceManager::workspacesChanged, this,
            &MainWindow::rebuildWorkspaceMenu, Qt::UniqueConnection);
    for (const QPointer<OrvDockWidget> &dock : managedDocks()) {
        if (dock)
            m_dockWorkspaceManager->registerDock(dock);
    }
    // A first default, replaced after the first show. The 1 is a version number: restoreState()
    // refuses a state saved under a different one, so both sides must change together.
    m_defaultGeometry = saveGeometry();
    m_defaultState = saveState(1);

    applyDefaultStyleSheet();
    m_factory = new Factory(this);
    init();
    keepDefaultSections();
    loadTemplate(QString());
    connectOscRebuildSignals();
    connectConduiteDeclarationRecorder();
    // Connected after the start-up show is loaded, so undo stack changes during loading do not
    // mark the window as modified. From here on, a stack that is no longer clean sets the mark and
    // a clean one removes it.
    if (const QSharedPointer<UndoStack> stack = sharedUndoStack())
        connect(stack.data(), &QUndoStack::cleanChanged, this, [this](bool clean) { setWindowModified(!clean); });
    updateWindowTitle();

    // The check sets up the network's encryption: after the window is up.
    QPointer<MainWindow> self(this);
    callAfterFirstPaint(this, [self]() {
        if (self && self->m_updateChecker && !self->m_shutdownDone)
            self->m_updateChecker->checkForUpdates(true);
    });
    update();
}

MainWindow::~MainWindow()
{
    shutdownBeforeClose();
    // Children go in order: the audio patches and then the engine last, after
    // the tracks and players that play through them.
    if (m_audioPatchWindows)
        m_audioPatchWindows->setParent(this, m_audioPatchWindows->windowFlags());
    if (m_bassEngine)
        m_bassEngine->setParent(this);
    // Both windows go before the base destructor deletes this window's children, because the
    // preference window was given the bass engine, which is one of them.
    m_preferenceWindow.reset();
    m_aboutWindow.reset();
}

QPointer<MainWindow> MainWindow::instance()
{
    return instancePointer();
}

void MainWindow::setInstance(QPointer<MainWindow> window)
{
    instancePointer() = window;
}

// The light panels are given the same patch, programmer and selection manager from the one
// LightController, so a selection or value set in one of them concerns the others too. A panel
// whose dock is missing is left out.
void MainWindow::buildLightWindows()
{
    LightController *light = LightController::instance();
    if (m_ui->groupDockWidget) {
        auto *groups = new Orvalis::Light::GroupWindow(this);
        groups->setPatch(light->patch());
        groups->setSelectionManager(light->selectionManager());
        m_ui->groupDockWidget->setContent(groups);
        m_ui->groupWidget = nullptr;
    }
    if (m_ui->programmerDockWidget) {
        auto *programmer = new Orvalis::Light::ProgrammerWindow(this);
        m_ui->programmerDockWidget->setContent(programmer);
        m_ui->programmerWidget = nullptr;
        // These are plain callbacks, not signal connections, so Qt does not cut them when the
        // window is destroyed. The guarded pointer does that job.
        QPointer<MainWindow> self(this);
        programmer->setRecordCueCallback([self](const Orvalis::Light::LightCueState &state) {
            if (self)
                self->recordLightCue(state);
        });
        programmer->setStorePaletteCallback([self]() {
            if (self)
                self->storePaletteFromProgrammer();
        });
    }
    if (m_ui->PresetsDockWidget) {
        m_paletteWindow = new Orvalis::Light::PaletteWindow(this);
        m_paletteWindow->setObjectName(QStringLiteral("PaletteWindow"));
        m_paletteWindow->setPatch(light->patch());
        m_paletteWindow->setProgrammer(light->programmer());
        m_paletteWindow->setSelectionManager(light->selectionManager());
        m_paletteWindow->setPaletteManager(light->paletteManager());
        m_paletteWindow->setLinkedCueCounter([this](const QString &uuid) { return lightCuesLinkedTo(uuid); });
        m_ui->PresetsDockWidget->setContent(m_paletteWindow);
        m_ui->Presets = nullptr;
    }
    if (m_ui->lightkeyboardDockWidget) {
        // The keypad is not made here but looked up by type at any depth inside its dock, as
        // lightKeyBoard() does.
        if (auto *keys = m_ui->lightkeyboardDockWidget->findChild<LightKeyBoard *>()) {
            keys->setPatch(light->patch());
            keys->setProgrammer(light->programmer());
            keys->setSelectionManager(light->selectionManager());
            if (MainKeyBoard *transport = m_ui->mainKeyboard) {
                connect(keys, &LightKeyBoard::commandDisplayChanged, transport,
                        &MainKeyBoard::setLightCommandDisplay, Qt::UniqueConnection);
                connect(keys, &LightKeyBoard::fixtureSelectionDisplayChanged, transport,
                        &MainKeyBoard::setLightFixtureSelectionDisplay, Qt::UniqueConnection);
                // The signals only report later changes. The texts the keypad already holds are
                // copied once, so the transport keypad does not start out of step.
                transport->setLightCommandDisplay(keys->commandDisplay());
                transport->setLightFixtureSelectionDisplay(keys->fixtureSelectionDisplay());
            }
            qDebug() << "MainWindow: LightKeyboard wired to light controller";
        }
    }
}

// Each pair moves the second dock onto the first one's place, so order matters and a later pair
// can take a dock out of an earlier group. The first pair puts the running order behind the cue
// dock, the second moves the cue dock alone to the mixer. That is why the first pair comes again
// at the end of the list.
void MainWindow::arrangeDocks()
{
    Ui_MainWindow &ui = *m_ui;
    const QList<QPair<QDockWidget *, QDockWidget *>> pairs = {
        {ui.cueDockWidget, m_conduiteDeclarationDock},
        {ui.mixerDockWidget, ui.cueDockWidget},
        {ui.cueDockWidget, ui.lightControlDockWidget},
        {ui.lightControlDockWidget, ui.lightChannelsDockWidget},
        {ui.lightChannelsDockWidget, ui.programmerDockWidget},
        {ui.lightChannelsDockWidget, ui.dmxDockWidget},
        {ui.dmxDockWidget, ui.PresetsDockWidget},
        {ui.PresetsDockWidget, ui.audioPatchDockWidget},
        {ui.audioPatchDockWidget, ui.lightPatchDockWidget},
        {ui.lightPatchDockWidget, ui.groupDockWidget},
        {ui.lightPatchDockWidget, ui.videoSurfaceDockWidget},
        {ui.lightkeyboardDockWidget, ui.historyDockWidget},
        {ui.historyDockWidget, ui.shortcutDockWidget},
        {ui.shortcutDockWidget, ui.midiDockWidget},
        // The running order and the hidden OSC dock follow the cue and MIDI
        // docks into their groups.
        {ui.cueDockWidget, m_conduiteDeclarationDock},
        {ui.midiDockWidget, m_oscCmdDock},
    };
    for (const auto &pair : pairs) {
        if (pair.first && pair.second)
            tabifyDockWidget(pair.first, pair.second);
    }
    // The top area takes both top corners and so spans the full width. The bottom corners go to
    // the side areas, which leaves the bottom area between them.
    setCorner(Qt::TopLeftCorner, Qt::TopDockWidgetArea);
    setCorner(Qt::TopRightCorner, Qt::TopDockWidgetArea);
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
    // The side areas carry their tabs on the edge that faces the middle of the window: East for
    // the left area, West for the right one.
    setTabPosition(Qt::BottomDockWidgetArea, QTabWidget::North);
    setTabPosition(Qt::LeftDockWidgetArea, QTabWidget::East);
    setTabPosition(Qt::RightDockWidgetArea, QTabWidget::West);
    setTabPosition(Qt::TopDockWidgetArea, QTabWidget::North);
    raiseDefaultTabs();
}

// The order of the calls decides within a group. arrangeDocks() tabs the mixer and the programmer
// together, so the programmer, coming last, ends up in front there.
void MainWindow::raiseDefaultTabs()
{
    applyDockLayout();
    setActiveDockTab(m_ui->lightkeyboardDockWidget);
    setActiveDockTab(m_ui->mixerDockWidget);
    setActiveDockTab(m_ui->programmerDockWidget);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The tab bars exist once the window is laid out for the first time.
    if (m_defaultTabsRaised)
        return;
    // The sizes are set on the first show only, so hiding and showing the window again keeps the
    // operator's own layout.
    m_defaultTabsRaised = true;
    // A zero timer runs once control is back in the event loop, after the events of this first
    // show already under way, rather than in the middle of the show event.
    QTimer::singleShot(0, this, [this]() {
        // Docks hold their contents in scroll areas that ask for no room:
        // give the keypad, the masters, the side panels and the bottom
        // group a working size on the first show.
        Ui_MainWindow &ui = *m_ui;
        // The keypad shows both rows of keys and its meters whole.
        int keypadHeight = 120;
        if (ui.mainKeyboard && ui.mainKeyboardDockWidget) {
            const int titleBar = ui.mainKeyboardDockWidget->style()->pixelMetric(QStyle::PM_TitleBarHeight);
            // The height is the larger of 120 and what the keys need. With a hint of 130 and a
            // title bar of 20 it is 130 + 20 + 8 = 158; with a hint of 80 the sum is 108 and 120
            // stays.
            keypadHeight = std::max(keypadHeight, ui.mainKeyboard->minimumSizeHint().height() + titleBar + 8);
        }
        // Two fifths of the window's height go to the programmer's group, 400 for a height of
        // 1000. resizeDocks() treats sizes as wishes and keeps to the docks' own limits, so the
        // result may differ.
        resizeDocks({ui.mainKeyboardDockWidget, ui.programmerDockWidget}, {keypadHeight, height() * 2 / 5},
                    Qt::Vertical);
        resizeDocks({ui.masterDockWidget, ui.lightkeyboardDockWidget}, {220, 260}, Qt::Horizontal);
        raiseDefaultTabs();
        fitKeypadDocks();
        // The default layout is the one the operator first sees, with these
        // working sizes: the constructor's has panels of no size.
        m_defaultGeometry = saveGeometry();
        m_defaultState = saveState(1);
    });
}

// Once the window has its new size or every panel its new texts.
void MainWindow::scheduleKeypadFit()
{
    // Joins a burst of requests, such as the many resize events of one drag, into a single fit:
    // while one is pending, further calls return at once.
    if (m_keypadFitPending || m_shutdownDone)
        return;
    m_keypadFitPending = true;
    QTimer::singleShot(0, this, [this]() {
        // Cleared before the fit, so a request made while fitting schedules another run and is not
        // lost. Shutdown is tested again because it may have begun since the timer was set.
        m_keypadFitPending = false;
        if (!m_shutdownDone)
            fitKeypadDocks();
    });
}

// The clock's, the keypads' and the Programmer's panels grow until their
// contents are whole in view: at the first show, and when the window's size
// or the language changes.
void MainWindow::fitKeypadDocks()
{
    if (!m_ui)
        return;
    // The list may hold null docks, since fitDockToContent() tests for them.
    for (OrvDockWidget *dock : {m_ui->clockDockWidget, m_ui->lightkeyboardDockWidget, m_ui->programmerDockWidget,
                                m_ui->mainKeyboardDockWidget})
        fitDockToContent(dock);
}

// Grows a dock until its content fits its scroll area without scrolling. Hidden and floating docks
// are skipped, and so are docks that are not in this window's layout, for which dockWidgetArea()
// gives NoDockWidgetArea: resizeDocks() here could not size them.
void MainWindow::fitDockToContent(OrvDockWidget *dock)
{
    QScrollArea *area = dock ? dock->scrollArea() : nullptr;
    QWidget *content = dock ? dock->contentWidget() : nullptr;
    if (!area || !content || !dock->isVisible() || dock->isFloating() || dockWidgetArea(dock) == Qt::NoDockWidgetArea)
        return;
    applyDockLayout();
    // The width is settled first, because the height of content that wraps is worked out from the
    // width it gets.
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        // The size asked is the panel's tab group's, tab bar included, and
        // the panels beside it give up only part of it: more passes make up
        // for both.
        int asked = orientation == Qt::Horizontal ? dock->width() : dock->height();
        // If a dock 300 wide lacks 40, 340 is asked. Should its content gain only 25 of that, the
        // next pass finds 15 missing and asks 355. The limit of six passes ends the loop when the
        // window has no more room to give.
        for (int pass = 0; pass < 6; ++pass) {
            // This is the viewport's size as if no scroll bars were shown, so a bar that is about
            // to disappear is not counted as missing room.
            const QSize room = area->maximumViewportSize();
            const QSize least = content->minimumSizeHint();
            int missing = least.width() - room.width();
            if (orientation == Qt::Vertical) {
                const int height = content->hasHeightForWidth()
                                       ? std::max(least.height(), content->heightForWidth(room.width()))
                                       : least.height();
                missing = height - room.height();
            }
            // The dock is only ever enlarged here. One with room to spare keeps the size it has.
            if (missing <= 0)
                break;
            asked += missing;
            resizeDocks({dock}, {asked}, orientation);
            applyDockLayout();
        }
    }
}

// The dock tab bars follow the layout only once it is applied.
void MainWindow::applyDockLayout()
{
    if (QLayout *dockLayout = layout()) {
        // Invalidating first makes activate() work the layout out again now, instead of finding it
        // up to date and leaving it as it is.
        dockLayout->invalidate();
        dockLayout->activate();
    }
}

// A hidden dock has no tab, so the dock is shown and the layout applied before the tab is chosen.
void MainWindow::showDockAsActiveTab(QDockWidget *dock)
{
    if (!dock)
        return;
    dock->show();
    dock->raise();
    applyDockLayout();
    setActiveDockTab(dock);
}

// The type and name of the new palette come from the page open in the channel window. If a part is
// missing no palette is made, but the palettes panel still comes to the front.
void MainWindow::storePaletteFromChannelWindow()
{
    qDebug() << "[Light] store palette requested";
    auto *channel = qobject_cast<ChanelWidget *>(m_ui->lightControlDockWidget
                                                     ? m_ui->lightControlDockWidget->contentWidget()
                                                     : nullptr);
    if (m_paletteWindow && channel && channel->channelWindow()) {
        Orvalis::Light::ChannelWindow *window = channel->channelWindow();
        m_paletteWindow->createPaletteFromProgrammer(static_cast<int>(window->currentPaletteType()),
                                                     window->currentPageName());
    }
    if (m_ui->PresetsDockWidget)
        showDockAsActiveTab(m_ui->PresetsDockWidget);
}

void MainWindow::storePaletteFromProgrammer()
{
    qDebug() << "[Light] store palette requested from ProgrammerWindow";
    if (!m_paletteWindow)
        return;
    // No channel page is involved here, so the type is the one the palette window is filtered to,
    // and the name is a general one.
    m_paletteWindow->createPaletteFromProgrammer(m_paletteWindow->typeFilter(), tr("Palette"));
    if (m_ui->PresetsDockWidget)
        showDockAsActiveTab(m_ui->PresetsDockWidget);
}

// Null when there is no ui object. Code that reaches the table through here tests the result, so
// that it can be called at any time.
TableauCue *MainWindow::tableauCue() const
{
    return m_ui ? m_ui->tableCue : nullptr;
}

Mixer *MainWindow::mixer() const
{
    return m_ui ? m_ui->mixer : nullptr;
}

Masters *MainWindow::masters() const
{
    return m_ui ? m_ui->mastersWidget : nullptr;
}

VideoSurfaces *MainWindow::videoSurfaces() const
{
    if (!m_ui || !m_ui->videoSurfaceDockWidget)
        return nullptr;
    return qobject_cast<VideoSurfaces *>(m_ui->videoSurfaceDockWidget->contentWidget());
}

LightKeyBoard *MainWindow::lightKeyBoard() const
{
    if (!m_ui || !m_ui->lightkeyboardDockWidget)
        return nullptr;
    return m_ui->lightkeyboardDockWidget->findChild<LightKeyBoard *>();
}

// Counts the cells of the cue table that follow this palette; the palette window calls it through
// the counter set in buildLightWindows(). Ids are trimmed on both sides before comparing. A blank
// id gives 0 at once, as it would otherwise match linked clips whose palette id is empty.
int MainWindow::lightCuesLinkedTo(const QString &paletteUuid) const
{
    const TableauCue *table = tableauCue();
    const QString uuid = paletteUuid.trimmed();
    if (!table || uuid.isEmpty())
        return 0;
    int count = 0;
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            if (const Clip *clip = table->liveClipAt(row, column)) {
                const auto *light = qobject_cast<const ClipLight *>(clip);
                if (light && light->cueSource() == ClipLight::LinkedPalette
                    && light->linkedPaletteId().trimmed() == uuid)
                    ++count;
                // A live clip has been judged by its own state, whether it matched or not, so the
                // cell's JSON is not looked at and no cell counts twice.
                continue;
            }
            // A waiting cell is read from its JSON, not made.
            const QJsonObject json = table->waitingClipAt(row, column);
            if (!json.isEmpty() && json.value(QStringLiteral("lightCueSource")).toString() == QLatin1String("linkedPalette")
                && json.value(QStringLiteral("linkedPaletteId")).toString().trimmed() == uuid)
                ++count;
        }
    }
    return count;
}

Orvalis::Light::PaletteWindow *MainWindow::paletteWindow() const
{
    return m_paletteWindow.data();
}

ConduiteDeclarationDock *MainWindow::conduiteDeclarationDock() const
{
    return m_conduiteDeclarationDock.data();
}

OscApiServer *MainWindow::oscServer() const
{
    return m_oscServer.data();
}

OscNetworkWindow *MainWindow::oscNetworkWindow() const
{
    return m_oscNetworkWindow.data();
}

OrvDockWidget *MainWindow::oscCmdDock() const
{
    return m_oscCmdDock.data();
}

UpdateChecker *MainWindow::updateChecker() const
{
    return m_updateChecker.data();
}

DockWorkspaceManager *MainWindow::dockWorkspaceManager() const
{
    return m_dockWorkspaceManager.data();
}

ClipInspector *MainWindow::clipInspector() const
{
    // Whole for callers; the window itself makes its pages for the first clip.
    if (m_clipInspector)
        m_clipInspector->ensurePages();
    return m_clipInspector.data();
}

MidiLearnOverlay *MainWindow::midiLearnOverlay() const
{
    return qobject_cast<MidiLearnOverlay *>(m_midiLearnOverlay.data());
}

Factory *MainWindow::factory() const
{
    return m_factory.data();
}

QMenu *MainWindow::languageMenu() const
{
    return m_languageMenu.data();
}

QMenu *MainWindow::windowMenu() const
{
    return m_windowMenu.data();
}

// An id that is not in the map gives a null guarded pointer, so the result is null both for an
// unknown id and for an object deleted since.
QObject *MainWindow::objectById(const QUuid &id) const
{
    return m_objectsById.value(id).data();
}

// Either output may be null. Both are set to -1 first, which is what the caller gets when there is
// no table. The position is also reported for a cell that holds no clip.
QPointer<Clip> MainWindow::selectedClip(int *row, int *column) const
{
    if (row)
        *row = -1;
    if (column)
        *column = -1;
    TableauCue *table = tableauCue();
    if (!table)
        return nullptr;
    int r = table->currentRow();
    int c = table->currentColumn();
    if (QItemSelectionModel *selection = table->selectionModel()) {
        const QModelIndexList indexes = selection->selectedIndexes();
        // The first selected cell takes precedence over the current one, since the two can differ.
        if (!indexes.isEmpty()) {
            r = indexes.first().row();
            c = indexes.first().column();
        }
    }
    if (row)
        *row = r;
    if (column)
        *column = c;
    return table->clipAt(r, c);
}

// Looks outward from the preferred column and gives -1 if no column has the type. With six columns
// and 4 preferred, the order is 4, 5, 3, 2, 1, 0: at equal distance the right side wins.
int MainWindow::nearestColumnOfType(int type, int preferred) const
{
    TableauCue *table = tableauCue();
    const int n = table ? table->columnCount() : 0;
    if (n == 0)
        return -1;
    // Type 1 is not checked against the tracks: the preferred column is taken as it is, or column
    // 0 if it is out of range.
    if (type == 1)
        return (preferred >= 0 && preferred < n) ? preferred : 0;
    auto hasType = [type](int column) { return Mixer::getColumnType(column) == type; };
    if (preferred >= 0 && preferred < n && hasType(preferred))
        return preferred;
    for (int d = 1; d < n; ++d) {
        const int right = preferred + d;
        if (right >= 0 && right < n && hasType(right))
            return right;
        const int left = preferred - d;
        if (left >= 0 && left < n && hasType(left))
            return left;
    }
    // Only matters when the preferred column is out of range. With three columns and -1 preferred,
    // the loop above tries 0 and 1 but never 2.
    for (int column = 0; column < n; ++column) {
        if (hasType(column))
            return column;
    }
    return -1;
}

void MainWindow::selectCueRow(int row)
{
    TableauCue *table = tableauCue();
    if (!table)
        return;
    QItemSelectionModel *selection = table->selectionModel();
    if (!selection || row < 0 || row >= table->rowCount())
        return;
    // Blocked so that listeners do not react to each cell as the row is selected one column at a
    // time. The table view depends on the same signals, so it has to be repainted by hand below.
    // The previous blocking state is put back at the end.
    const bool wasBlocked = selection->blockSignals(true);
    table->clearSelection();
    table->setCurrentCell(row, 0);
    for (int column = 0; column < table->columnCount(); ++column)
        selection->select(table->model()->index(row, column), QItemSelectionModel::Select);
    table->viewport()->update();
    table->viewport()->repaint();
    table->refreshPresetHighlight();
    selection->blockSignals(wasBlocked);
}

// Brings a dock's tab to the front, in this window or in a workspace window. If no tab bar holds
// the dock, nothing happens.
void MainWindow::setActiveDockTab(const QDockWidget *dock)
{
    if (!dock)
        return;
    const quintptr address = reinterpret_cast<quintptr>(dock);
    // The dock areas' tab bars are the windows' own children: no search
    // through the cells of the cue table.
    QList<QTabBar *> bars = findChildren<QTabBar *>(Qt::FindDirectChildrenOnly);
    if (m_dockWorkspaceManager) {
        for (DockWorkspaceWindow *workspace : m_dockWorkspaceManager->workspaceWindows())
            bars += workspace->findChildren<QTabBar *>(Qt::FindDirectChildrenOnly);
    }
    for (QTabBar *bar : bars) {
        for (int index = 0; index < bar->count(); ++index) {
            // Qt's main window keeps the dock's address in the tab's data, and that is what
            // identifies the tab. Titles would not do, as they change with the language and may be
            // the same for two docks.
            if (bar->tabData(index).value<quintptr>() == address)
                bar->setCurrentIndex(index);
        }
    }
}

// Does nothing without a server. The cue and scene commands below call it after changing the
// table, so the registry is built from the new contents; the colour commands do not need it.
void MainWindow::rebuildOscRegistry()
{
    if (m_oscServer)
        m_oscServer->rebuildRegistry();
}

void MainWindow::deleteCue()
{
    if (TableauCue *table = tableauCue())
        table->deleteSelectedClip();
    rebuildOscRegistry();
}

void MainWindow::addStop()
{
    if (TableauCue *table = tableauCue())
        table->createClipStopAction();
    rebuildOscRegistry();
}

void MainWindow::addScene()
{
    if (TableauCue *table = tableauCue())
        table->addSceneCmd(-1, -1, QJsonObject());
    rebuildOscRegistry();
}

void MainWindow::deleteScene()
{
    if (TableauCue *table = tableauCue())
        table->deleteSceneSelected();
    rebuildOscRegistry();
}

void MainWindow::chooseTrackColor()
{
    if (TableauCue *table = tableauCue())
        table->chooseSelectedTrackColor();
}

void MainWindow::resetTrackColor()
{
    if (TableauCue *table = tableauCue())
        table->resetSelectedTrackColor();
}

// Keeps the cue table level with its neighbours: sideways scrolling is shared with the mixer, up
// and down with the masters. The receiver is chosen from sender(), so this works only as a slot; a
// direct call finds no sender and returns. Other combinations, such as vertical scrolling from the
// mixer, are ignored.
void MainWindow::setScrool(int step, int min, int max, int val, bool horizontal)
{
    if (!m_ui)
        return;
    QObject *from = sender();
    if (!from)
        return;
    if (from == m_ui->tableCue) {
        if (horizontal)
            m_ui->mixerScroll->setScrool(step, min, max, val, true);
        else
            m_ui->mastersWidget->setScrool(step, min, max, val, false);
    } else if (from == m_ui->mixerScroll && horizontal) {
        m_ui->tableCue->setScrool(step, min, max, val, true);
    } else if (from == m_ui->mastersWidget && !horizontal) {
        m_ui->tableCue->setScrool(step, min, max, val, false);
    }
}

void MainWindow::deleteDockWorkspaceWindow(DockWorkspaceWindow *workspace)
{
    if (workspace && m_dockWorkspaceManager)
        m_dockWorkspaceManager->closeWorkspace(workspace, true);
}

void MainWindow::seekInspectedClip(double timeSec)
{
    if (!m_clipInspector)
        return;
    const QPointer<Clip> clip = m_clipInspector->clip();
    if (!clip)
        return;
    // The clip's own player, on the channel that plays the clip's row.
    auto *player = qobject_cast<PlayerAudio *>(clip->player().data());
    // Clips whose player is not an audio player are not moved.
    if (!player)
        return;
    for (int channel = 0; channel < 2; ++channel) {
        // The channel must be active and on this clip's row, so a seek does not move a channel
        // that is playing another row. If neither channel matches, the request is dropped.
        if (player->isChannelActive(channel) && player->clipRowOfChannel(channel) == clip->row()) {
            player->setPositionLect(timeSec, channel);
            return;
        }
    }
}

// Gives a clip its track and tells whether it has one. A clip that already has a track is left as
// it is. The table is looked for up the clip's parent chain; a clip without a table, or in one
// without a mixer, goes to the main window's table, which must have a mixer too.
bool MainWindow::resolveClipTrack(Clip *clip, int column)
{
    if (!clip)
        return false;
    if (clip->track())
        return true;
    // The clip's own table when its mixer lives, else the window's.
    TableauCue *table = nullptr;
    for (QObject *ancestor = clip->parent(); ancestor && !table; ancestor = ancestor->parent())
        table = qobject_cast<TableauCue *>(ancestor);
    if (!table || !table->mixer()) {
        const QPointer<MainWindow> window = instance();
        table = window ? window->tableauCue() : nullptr;
        if (!table || !window->mixer())
            return false;
    }
    return table->resolveClipTrack(clip, 0, column);
}

// Resolves the track of each clip in the window's table. The result is true only if all of them
// succeeded, which includes a table without clips, where 0 equals 0; a missing window, table or
// mixer gives false.
bool MainWindow::rebuildRuntime()
{
    const QPointer<MainWindow> window = instance();
    TableauCue *table = window ? window->tableauCue() : nullptr;
    if (!table || !window->mixer())
        return false;
    int clips = 0;
    int resolved = 0;
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            const QPointer<Clip> clip = table->clipAt(row, column);
            if (!clip)
                continue;
            ++clips;
            if (resolveClipTrack(clip, column))
                ++resolved;
        }
    }
    qDebug().noquote() << QStringLiteral("[PartialImport] rebuildRuntime: resolved %1 of %2 clips").arg(resolved).arg(clips);
    return resolved == clips;
}

// Unlike resolveClipTrack(), the fallback is the table the caller passes in, so no main window is
// needed. A table found among the clip's parents is used without asking for its mixer, and the
// clip's real row is handed on.
bool MainWindow::resolveClipTrackIn(TableauCue *showTable, Clip *clip, int row, int column)
{
    if (!clip)
        return false;
    if (clip->track())
        return true;
    TableauCue *table = nullptr;
    for (QObject *ancestor = clip->parent(); ancestor && !table; ancestor = ancestor->parent())
        table = qobject_cast<TableauCue *>(ancestor);
    if (!table)
        table = showTable;
    return table && table->resolveClipTrack(clip, row, column);
}

// Turns the programmer's state into a new light clip in the cue table. The values come from the
// state passed in; the live programmer is read only for the log. An empty state ends the method at
// once, while a missing cell is logged and the cue panel is still brought forward.
void MainWindow::recordLightCue(const Orvalis::Light::LightCueState &state)
{
    using namespace Orvalis::Light;
    qDebug() << "[RecordCue] requested";
    LightController *controller = LightController::instance();
    LightProgrammer *programmer = controller ? controller->programmer() : nullptr;
    qDebug() << "[RecordCue] programmer entries =" << (programmer ? programmer->entries().size() : 0);
    qDebug() << "[RecordCue] cue state entries =" << state.entries.size();
    if (state.isEmpty()) {
        qWarning().noquote() << "Impossible d'enregistrer un cue lumiere : Programmer vide";
        return;
    }

    if (TableauCue *table = tableauCue()) {
        // With no current cell the row falls back to the table's active row, which may itself be
        // negative and is checked below.
        const int row = table->currentRow() >= 0 ? table->currentRow() : DefaultTable::activeRow();
        // A column without a track has type -1: no light bit.
        const auto isLight = [](int column) {
            const int type = Mixer::getColumnType(column);
            // The type is a set of bits and 4 marks light: 6 & 4 gives 4, 3 & 4 gives 0. The sign
            // test comes first because -1 has all its bits set and would pass as light.
            return type >= 0 && (type & 4) != 0;
        };
        int column = table->currentColumn();
        if (column < 0 || !isLight(column)) {
            column = -1;
            const QHeaderView *header = table->horizontalHeader();
            // Columns are tried in the order they appear on screen, so after columns have been
            // moved the leftmost light track seen by the operator is chosen.
            for (int visual = 0; visual < table->columnCount() && column < 0; ++visual) {
                const int logical = header->logicalIndex(visual);
                if (logical >= 0 && isLight(logical))
                    column = logical;
            }
        }
        // The last row played may lie beyond a show loaded since.
        if (column < 0 || row < 0 || row >= table->rowCount()) {
            qWarning().noquote() << "[Light] record cue failed: no light track cell available";
        } else {
            QJsonObject values;
            QJsonObject active;
            for (const ProgrammerEntry &e : state.entries) {
                // Inactive entries and those without a fixture or parameter name are left out, so
                // the clip may hold fewer values than the state has entries.
                if (!e.active || e.fixtureUuid.trimmed().isEmpty() || e.parameterName.trimmed().isEmpty())
                    continue;
                // Both objects use the same key, so each value has its active mark. If two entries
                // share a key, the later one replaces the earlier.
                values.insert(e.key(), e.normalizedValue);
                active.insert(e.key(), true);
            }
            QJsonObject json;
            json.insert(QStringLiteral("type"), 4);
            json.insert(QStringLiteral("row"), row);
            json.insert(QStringLiteral("column"), column);
            json.insert(QStringLiteral("name"), state.name.isEmpty() ? tr("Light Cue") : state.name);
            // Each recording is its own clip: a fresh id, never the state's.
            json.insert(QStringLiteral("ID"), QUuid::createUuid().toString(QUuid::WithoutBraces));
            json.insert(QStringLiteral("filepath"), QStringLiteral("lumiere"));
            json.insert(QStringLiteral("lightCueSource"), QStringLiteral("fixedProgrammer"));
            json.insert(QStringLiteral("linkedPaletteId"), QString());
            json.insert(QStringLiteral("lightFadeInMs"), state.fadeInMs);
            json.insert(QStringLiteral("lightFadeOutMs"), state.fadeOutMs);
            json.insert(QStringLiteral("lightDelayMs"), state.delayMs);
            // The delay-out of a light clip; the fade-out is "lightFadeOutMs".
            json.insert(QStringLiteral("lightTimeoutMs"), 0);
            // The same times are written again under the general clip names, so both sets must be
            // kept equal: a fade-in of 2000 stands in both "lightFadeInMs" and "timein".
            json.insert(QStringLiteral("timein"), state.fadeInMs);
            json.insert(QStringLiteral("timeout"), state.fadeOutMs);
            json.insert(QStringLiteral("delayin"), state.delayMs);
            json.insert(QStringLiteral("delayout"), 0);
            json.insert(QStringLiteral("lightCue"), values);
            json.insert(QStringLiteral("lightCueActive"), active);
            table->createClipAction(row, column, 4, json);
            // The clip is read back from its cell, and the name is set only if a light clip is
            // really there.
            if (auto *clip = qobject_cast<ClipLight *>(table->clipAt(row, column).data())) {
                clip->setName(json.value(QStringLiteral("name")).toString());
                qDebug() << "[RecordCue] LightClip created =" << clip->id();
                qDebug() << "[RecordCue] added to LightTrack =" << table->horizontalHeaderText(column);
            }
        }
    }
    // Reached whether or not a clip was made, so the operator sees the cue panel in both cases.
    if (m_ui && m_ui->cueDockWidget)
        showDockAsActiveTab(m_ui->cueDockWidget);
}

void MainWindow::showUpdateAvailableDialog(const QString &currentVersion, const QString &latestVersion,
                                           const QString &downloadUrl, const QString &changelog)
{
    // A check started earlier may answer while the application is closing, and no dialog may open
    // then. The two notices below have the same guard.
    if (m_shutdownDone)
        return;
    // Versions and notes come from the network: shown as plain text, the
    // notes cut to a readable length.
    QString info = tr("Installed version: %1\nAvailable version: %2").arg(currentVersion, latestVersion);
    // Blank notes add nothing to the text; longer ones keep their first 4000 characters.
    const QString notes = changelog.trimmed();
    if (!notes.isEmpty())
        info += QStringLiteral("\n\n") + notes.left(4000);
    WindowDialog box;
    box.icon = QMessageBox::NoIcon;
    box.title = tr("Update available");
    box.text = tr("A new version of Orvalis is available.");
    box.informativeText = info;
    box.textFormat = Qt::PlainText;
    box.buttons = QMessageBox::Open | QMessageBox::Cancel;
    box.buttonTexts.insert(QMessageBox::Open, tr("Download"));
    box.buttonTexts.insert(QMessageBox::Cancel, tr("Later"));
    // The page opens only if Open was chosen; any other answer leaves things as they are.
    if (WindowDialogs::ask(this, box) == QMessageBox::Open)
        QDesktopServices::openUrl(QUrl(downloadUrl, QUrl::TolerantMode));
}

void MainWindow::showNoUpdateNotice(const QString &currentVersion)
{
    if (m_shutdownDone)
        return;
    WindowDialogs::ask(this, QMessageBox::Information, tr("Updates"),
                       tr("You already have the latest version (%1).").arg(currentVersion));
}

void MainWindow::showUpdateFailedNotice(const QString &error)
{
    if (m_shutdownDone)
        return;
    WindowDialog box;
    box.icon = QMessageBox::Warning;
    box.title = tr("Update check");
    // The server's message goes on its own line below the translated sentence, which is why the
    // text holds a line break before %1.
    box.text = tr("Unable to check for updates.\n%1").arg(error);
    // The error may carry the server's own words.
    box.textFormat = Qt::PlainText;
    WindowDialogs::ask(this, box);
}
