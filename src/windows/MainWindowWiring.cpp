// The circuit a GO travels: keypad to cue table, cue table to mixer, masters
// to both, the panes scrolled together; transport commands and the
// automation registry's transport buttons.

#include "windows/MainWindow.h"

#include "automation/AutomationEditorWidget.h"
#include "automation/AutomationRegistry.h"
#include "base/Logging.h"
#include "control/ControllableParameterRegistry.h"
#include "control/MidiLearnManager.h"
#include "control/MidiLearnOverlay.h"
#include "control/MidiManager.h"
#include "core/TextKeyPolicy.h"
#include "core/controls/MainBouton.h"
#include "core/Utility.h"
#include "core/controls/ScrollArea.h"
#include "cues/ClipAutom.h"
#include "cues/Masters.h"
#include "cues/TableMaster.h"
#include "cues/TableauCue.h"
#include "tracks/MasterTrack.h"
#include "tracks/Mixer.h"
#include "windows/DockWorkspaceManager.h"
#include "windows/DockWorkspaceWindow.h"
#include "windows/Ui_MainWindow.h"
#include "windows/inspector/ClipInspector.h"
#include "windows/keyboards/MainKeyBoard.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QShortcutEvent>

#include <algorithm>
#include <functional>

namespace {
// The application-wide transport keys (Space is GO) give way to a focused
// field, check box, button, spin box or list of a dialog or of the
// preferences: there a key the control uses is the control's. Outside the
// show's windows a key of the show (GO, Go Back, Pause, Stop All, the fades)
// is no shortcut at all: it is the window's own.
class TransportKeysGiveWay : public QObject
{
public:
    // Installed on the application but parented to the window, so it dies with the window and Qt
    // drops it from the filter list then. The actions are held as QPointer because they may be
    // deleted before the filter.
    TransportKeysGiveWay(QMainWindow *window, const QList<QAction *> &actions,
                         std::function<bool(const QWidget *)> showWindow)
        : QObject(window), m_window(window), m_showWindow(std::move(showWindow))
    {
        for (QAction *action : actions)
            m_actions << action;
    }

    // The actions that drive the show, by name (some are made later).
    static const QList<QLatin1String> &showActionNames()
    {
        // These are object names, matched against the window's direct children at each key press,
        // so an action created after the filter is still found. A name changed where an action is
        // made must change here too.
        static const QList<QLatin1String> names{
            QLatin1String("actionGo"),        QLatin1String("actionGoBack"),    QLatin1String("actionPause"),
            QLatin1String("actionStopAll"),   QLatin1String("actionFadeAll"),   QLatin1String("actionFadeAll3s"),
            QLatin1String("actionFadeAll5s"), QLatin1String("actionFadeAll10s")};
        return names;
    }

protected:
    // Accepting a ShortcutOverride tells Qt to send the key on as an ordinary key press instead of
    // matching it against shortcuts. Returning true also ends the delivery of the override itself,
    // so the focused widget does not see that event but does get the key press that follows.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Sent to the focus widget first.
        if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
            return false;
        auto *focus = static_cast<QWidget *>(watched);
        auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->keyCombination());
        // The order of the test matters: isShowKey is false once the window is gone, so
        // m_showWindow, which calls back into the window, is not reached after that.
        if (isShowKey(pressed) && !m_showWindow(focus->window())) {
            key->accept();
            return true;
        }
        // Keys no control uses (Shift+Space, Ctrl+Space) stay the transport's.
        if (!TextKeyPolicy::isTypingKey(key) || !takesKeys(focus) || !inDialogOrPreferences(focus))
            return false;
        // This handles controls inside the main window's own preferences and show windows other
        // than the main one. With Space on a check box in the preferences, the key equals the
        // shortcut of actionGo, is accepted here, and toggles the box instead of firing a GO.
        for (const QAction *action : std::as_const(m_actions)) {
            if (action && !action->shortcut().isEmpty() && action->shortcut() == pressed) {
                key->accept();
                return true;
            }
        }
        return false;
    }

private:
    // Looks at the whole shortcut list of each action, so a second key assigned to GO counts as a
    // show key as well. The keys are read from the actions at each press, so a reassigned shortcut
    // takes effect at once.
    bool isShowKey(const QKeySequence &pressed) const
    {
        if (!m_window)
            return false;
        for (const QLatin1String &name : showActionNames()) {
            const auto *action = m_window->findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
            if (action && action->shortcuts().contains(pressed))
                return true;
        }
        return false;
    }

    static bool takesKeys(QWidget *w)
    {
        return TextKeyPolicy::takesText(w) || qobject_cast<QAbstractButton *>(w)
               || qobject_cast<QAbstractItemView *>(w) || qobject_cast<QComboBox *>(w);
    }

    // A window other than the main one counts as a dialog here, and that includes a floating
    // panel, whose window() is the panel itself. Inside the main window the parent chain is
    // climbed, starting at the widget itself, to find an embedded preferences pane.
    bool inDialogOrPreferences(QWidget *w) const
    {
        if (w->window() != m_window)
            return true;
        for (QWidget *p = w; p; p = p->parentWidget()) {
            // The class is matched by name, which avoids including its header. Renaming the class
            // would not break the build, but the match would stop working.
            if (p->inherits("PreferenceWindow"))
                return true;
        }
        return false;
    }

    QPointer<QMainWindow> m_window;
    std::function<bool(const QWidget *)> m_showWindow;
    QList<QPointer<QAction>> m_actions;
};
} // namespace

// Joins the widgets by signals so that they need not know each other. A GO from the keypad reaches
// TableauCue::go, the table answers with needPlay, and the mixer plays the cue. The pointers in
// m_ui are used unchecked at the start, so the interface must be built before this runs.
void MainWindow::connectWidgets()
{
    Ui_MainWindow &ui = *m_ui;
    // The three panes report their scrolling to the same slot, which is where their positions are
    // brought together.
    connect(ui.mixerScroll, &ScrollArea::scroolChanged, this, &MainWindow::setScrool);
    connect(ui.tableCue, &DefaultTable::scroolChanged, this, &MainWindow::setScrool);
    connect(ui.mastersWidget, &Masters::scroolChanged, this, &MainWindow::setScrool);
    connect(ui.mastersWidget, &Masters::verticalSectionPresed, ui.tableCue, &TableauCue::setPressetAt);
    // The masters pane may have no table yet, hence the check. A click in the first column selects
    // the matching cue row, while clicks in other columns are left alone.
    if (QPointer<TableMaster> scenes = ui.mastersWidget->masterTable()) {
        connect(scenes.data(), &QTableWidget::cellClicked, this, [this](int row, int column) {
            if (column == 0)
                selectCueRow(row);
        });
    }
    connect(ui.mastersWidget, &Masters::audioMasterChanged, ui.mixer, &Mixer::audioMasterChanged);
    connect(ui.mastersWidget, &Masters::lightMasterChanged, ui.mixer, &Mixer::lightMasterChanged);
    connect(ui.tableCue, &DefaultTable::wasResized, ui.mastersWidget, &Masters::setTableSize);
    // Three arguments: the without-fade flag stays behind.
    connect(ui.tableCue, SIGNAL(needPlay(QVariantHash,int,int,bool)), ui.mixer, SLOT(play(QVariantHash,int,int)));
    connect(ui.tableCue, &TableauCue::needStop, ui.mixer, &Mixer::stop);
    // The without-fade state takes two hops: the masters tell the mixer through setGoWithoutFade,
    // and the mixer has its own goWithoutFade signal that tells the table.
    connect(ui.mixer, &Mixer::goWithoutFade, ui.tableCue, &TableauCue::goWithoutFade);
    connect(ui.mastersWidget, &Masters::goWithoutFade, ui.mixer, &Mixer::setGoWithoutFade);
    connect(ui.mastersWidget, &Masters::fadeInChanged, ui.mixer, &Mixer::setManualFadeIn);
    connect(ui.mastersWidget, &Masters::fadeOutChanged, ui.mixer, &Mixer::setManualFadeOut);
    connect(ui.mastersWidget, &Masters::isvisibleIOchanged, ui.mixer, &Mixer::visibleIO);

    MainKeyBoard *keys = ui.mainKeyboard;
    TableauCue *table = ui.tableCue;
    // go() can also be called with an argument, as the automation button does, so the signal
    // without arguments goes through a lambda. Naming the table as context ends the connection
    // when the table is destroyed.
    connect(keys, &MainKeyBoard::go, table, [table]() { table->go(); });
    connect(keys, &MainKeyBoard::goBack, table, &TableauCue::goBack);
    connect(keys, &MainKeyBoard::replay, table, &TableauCue::goReplay);
    connect(keys, &MainKeyBoard::jumpPlus, table, &TableauCue::goNext);
    connect(keys, &MainKeyBoard::jumpMoins, table, &TableauCue::goMoins);
    // The keypad speaks of edit mode as a boolean, the table of a numbered cue mode: edit becomes
    // 0 and show becomes 1. Swapping the two would make the button act in reverse.
    connect(keys, &MainKeyBoard::cueEditShowToggled, this, [this](bool editMode) {
        if (!m_ui || !m_ui->tableCue)
            return;
        qDebug() << "[CueMode] received in TableauCue bridge =" << editMode;
        m_ui->tableCue->setCueMode(editMode ? 0 : 1);
    });
    // The return path: a mode change made in the table itself brings the keypad button back in
    // line.
    connect(table, &TableauCue::cueEditModeChanged, keys, &MainKeyBoard::setCueEditMode, Qt::UniqueConnection);
    keys->bindTableauCue(table);
    // The signal above reports changes alone, so the state the table already has must be copied to
    // the keypad once.
    keys->setCueEditMode(table->isCueEditMode());

    wireTransportButtons();
    createTransportActions();

    MidiLearnManager *learn = MidiLearnManager::instance();
    // Learn mode lives in the shared manager. The keypad button asks for a change, and the
    // manager's answer sets the button and shows or hides the overlay, so a change made elsewhere
    // reaches both as well.
    connect(keys, &MainKeyBoard::setMidiMode, learn, &MidiLearnManager::setLearnEnabled, Qt::UniqueConnection);
    connect(learn, &MidiLearnManager::learnEnabledChanged, keys, &MainKeyBoard::setMidiModeChecked,
            Qt::UniqueConnection);
    connect(learn, &MidiLearnManager::learnEnabledChanged, this, &MainWindow::setMidiLearnOverlayVisible);
}

// The buttons are wired twice on purpose. Mouse releases are taken by eventFilter, which acts on
// the mixer and swallows the event, while the signal connections here serve the keyboard and calls
// to click() or toggle(). Neither way doubles the other.
void MainWindow::wireTransportButtons()
{
    MainKeyBoard *keys = m_ui->mainKeyboard;
    QAbstractButton *pause = keys ? keys->pauseButton() : nullptr;
    QAbstractButton *fadeAll = keys ? keys->fadeAllButton() : nullptr;
    QAbstractButton *stopAll = keys ? keys->stopAllButton() : nullptr;
    qDebug() << "[TRANSPORT DEBUG] pauseBtn:" << pause << "enabled:" << (pause && pause->isEnabled())
             << "visible:" << (pause && pause->isVisible()) << "checkable:" << (pause && pause->isCheckable());
    // Pause follows toggled, because the mixer needs the new state and not the mere press. The
    // other two are momentary and follow clicked.
    if (pause)
        connect(pause, &QAbstractButton::toggled, this, &MainWindow::onTransportPause);
    qDebug() << "[TRANSPORT DEBUG] fadeAllBtn:" << fadeAll << "enabled:" << (fadeAll && fadeAll->isEnabled())
             << "visible:" << (fadeAll && fadeAll->isVisible());
    if (fadeAll)
        connect(fadeAll, &QAbstractButton::clicked, this, &MainWindow::onTransportFadeAll);
    qDebug() << "[TRANSPORT DEBUG] stopAllBtn:" << stopAll << "enabled:" << (stopAll && stopAll->isEnabled())
             << "visible:" << (stopAll && stopAll->isVisible());
    if (stopAll)
        connect(stopAll, &QAbstractButton::clicked, this, &MainWindow::onTransportStopAll);
    for (QAbstractButton *button : {pause, fadeAll, stopAll}) {
        if (button)
            button->installEventFilter(this);
    }
}

// Makes the actions that carry the transport keys and then installs the filter that decides when
// those keys give way. The actions must exist before the filter is built, since it is handed a
// fixed list of them.
void MainWindow::createTransportActions()
{
    // Texts come with the window's other actions made in code.
    auto make = [this](const char *name, const QKeySequence &key) {
        auto *action = new QAction(this);
        // The name is more than a label: eventFilter recognises the GO action by it, and
        // TransportKeysGiveWay finds the show's actions with it.
        action->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty())
            action->setShortcut(key);
        // Application context lets the keys work while another window of the show, such as a
        // workspace window or a floating panel, has the focus. The two event filters narrow this
        // down again for windows outside the show.
        action->setShortcutContext(Qt::ApplicationShortcut);
        // A shortcut is active once its action belongs to a widget; being a child object of the
        // window is not enough.
        addAction(action);
        return action;
    };
    connect(make("actionStopAll", QKeySequence()), &QAction::triggered, this,
            &MainWindow::onTransportStopAll);
    QAction *go = make("actionGo", QKeySequence(Qt::Key_Space));
    connect(go, &QAction::triggered, this, &MainWindow::onTransportGo);
    // Its keys reach it through the window's filter (see eventFilter).
    go->installEventFilter(this);
    // Emits the keypad's own signal, so the key follows the same connection to TableauCue::goBack
    // as the keypad button.
    connect(make("actionGoBack", QKeySequence(Qt::CTRL | Qt::Key_Space)), &QAction::triggered, this,
            [this]() {
                if (m_ui && m_ui->mainKeyboard)
                    emit m_ui->mainKeyboard->goBack();
            });
    // Toggling the button keeps its look and the mixer in step: toggled is emitted,
    // onTransportPause receives the new state and passes it to the mixer.
    connect(make("actionPause", QKeySequence(Qt::SHIFT | Qt::Key_Space)), &QAction::triggered, this,
            [this]() {
                QAbstractButton *pause = m_ui && m_ui->mainKeyboard ? m_ui->mainKeyboard->pauseButton() : nullptr;
                if (pause)
                    pause->toggle();
            });
    QAction *fadeAll = make("actionFadeAll", QKeySequence());
    connect(fadeAll, &QAction::triggered, this, &MainWindow::onTransportFadeAll);
    // The list is gathered by object name from the five actions just made. The timed fades named
    // in showActionNames are not in it, so inside a dialog of the show their keys do not give way
    // through this list.
    QList<QAction *> transport;
    for (const char *name : {"actionStopAll", "actionGo", "actionGoBack", "actionPause", "actionFadeAll"})
        transport << findChild<QAction *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    qApp->installEventFilter(
        new TransportKeysGiveWay(this, transport, [this](const QWidget *window) { return isShowWindow(window); }));
}

// m_goKey is filled just for the time eventFilter delivers a GO shortcut. With Space the source
// reads KeyboardShortcut(Space), while a plain call of the slot finds the key empty and logs the
// slot's name.
void MainWindow::onTransportGo()
{
    // A key of the GO action names itself; a call of the slot is the slot.
    transportGo(m_goKey.isEmpty()
                    ? QStringLiteral("MainWindow::onTransportGo")
                    : QStringLiteral("KeyboardShortcut(%1)").arg(m_goKey.toString(QKeySequence::PortableText)));
}

// The source is used for the trace alone. The GO itself is the keypad's go signal, so a key and
// the keypad take the same road to the cue table.
void MainWindow::transportGo(const QString &source)
{
    qCDebug(lcUi) << "[TRANSPORT SHORTCUT] Go";
    qCDebug(lcUi) << "[GO TRACE] requestId=?" << qUtf8Printable(QStringLiteral("source=") + source)
            << QStringLiteral("manualCrossfade=%1")
                   .arg(MasterTrack::isManualCrossfadeRunning() ? QStringLiteral("true") : QStringLiteral("false"))
                   .toUtf8()
                   .constData();
    if (m_ui && m_ui->mainKeyboard)
        emit m_ui->mainKeyboard->go();
}

// Answers for the main window, for workspace windows the manager lists, and for floating panels
// belonging to either. A null pointer, as when the application has no active window, gives false.
bool MainWindow::isShowWindow(const QWidget *window) const
{
    while (window) {
        if (window == this)
            return true;
        // The loop goes on with the window the panel docks into. A panel floating off a workspace
        // window thus takes two rounds: the panel first, then the workspace.
        if (const auto *dock = qobject_cast<const QDockWidget *>(window)) {
            // A floating panel belongs to the window it docks into.
            window = dock->parentWidget() ? dock->parentWidget()->window() : nullptr;
            continue;
        }
        // A workspace window counts as long as the manager still lists it. The cast drops const
        // just to fit the list's element type; the window is not changed.
        const auto *workspace = qobject_cast<const DockWorkspaceWindow *>(window);
        return workspace && m_dockWorkspaceManager
               && m_dockWorkspaceManager->workspaceWindows().contains(const_cast<DockWorkspaceWindow *>(workspace));
    }
    return false;
}

void MainWindow::onTransportStopAll()
{
    qDebug() << "[TRANSPORT DIRECT] Stop All";
    if (Mixer *m = mixer())
        m->stopAll();
}

// Reached by the action and by clicked signals. The mouse path in eventFilter calls fadeAll with
// the same arguments, so a change to them belongs in both places.
void MainWindow::onTransportFadeAll()
{
    qDebug() << "[TRANSPORT DIRECT] Fade All";
    if (Mixer *m = mixer())
        m->fadeAll(5000, 0);
}

void MainWindow::onTransportPause(bool paused)
{
    qDebug() << "[TRANSPORT DIRECT] Pause:" << paused;
    if (Mixer *m = mixer())
        m->pause(paused);
}

// Serves two kinds of watched objects: the GO action, whose shortcut events are checked against
// the active window, and the three transport buttons, whose mouse releases are handled here in
// place of the button's own handling. Everything else goes on to the base class.
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Shortcut && watched->parent() == this && watched->objectName() == QLatin1String("actionGo")) {
        // A GO key fires only while a window of the show is active: in the
        // preferences, the about box or any other window it is no GO (the
        // window's keys give way first, see TransportKeysGiveWay).
        const QKeySequence key = static_cast<QShortcutEvent *>(event)->key();
        const QWidget *active = QApplication::activeWindow();
        // Returning true swallows the shortcut, so the action is not triggered. The refusal is
        // logged with the key and the class of the active window.
        if (!isShowWindow(active)) {
            qCDebug(lcUi) << "[TRANSPORT SHORTCUT] Go refused outside the main window, key"
                          << qUtf8Printable(key.toString(QKeySequence::PortableText)) << "window"
                          << (active ? active->metaObject()->className() : "none");
            return true;
        }
        // The key is kept in a member because triggered carries no key. The event is handed to the
        // action directly, which skips the filters and so does not come back here; onTransportGo
        // runs within that call, and the key is cleared right after so that a later call is not
        // taken for a key press.
        m_goKey = key;
        watched->event(event);
        m_goKey = QKeySequence();
        return true;
    }
    // Presses and double clicks are logged and passed on, so the button still shows itself
    // pressed. Only the release acts.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick) {
        auto *button = qobject_cast<QAbstractButton *>(watched);
        qDebug().noquote() << "[TRANSPORT EVENTFILTER]" << watched->objectName() << "type:"
                           << QMetaEnum::fromType<QEvent::Type>().valueToKey(type)
                           << "enabled:" << (button && button->isEnabled())
                           << "checkable:" << (button && button->isCheckable())
                           << "down:" << (button && button->isDown());
        if (auto *mouse = dynamic_cast<QMouseEvent *>(event))
            qDebug() << "  pos:" << mouse->position() << "rect:" << (button ? button->rect() : QRect());
        // The branches below return true, so the button does not see the release and emits neither
        // clicked nor toggled for it. Without that the connections of wireTransportButtons would
        // call the mixer a second time.
        if (button && type == QEvent::MouseButtonRelease) {
            const QString name = button->objectName();
            Mixer *m = mixer();
            if (name == QLatin1String("PauseButton")) {
                qDebug() << "[TRANSPORT EVENTFILTER] Triggering Pause action";
                // The button changes its state on release, which it will not see, so isChecked()
                // is still the old state. An unpressed Pause gives paused = true, is checked
                // silently, and the mixer is told to pause.
                const bool paused = !button->isChecked();
                {
                    // The mixer is told once, here.
                    const QSignalBlocker blocker(button);
                    button->setChecked(paused);
                }
                // The press had set the button down, and with the release swallowed nothing else
                // would raise it again.
                button->setDown(false);
                if (m)
                    m->pause(paused);
                return true;
            }
            if (name == QLatin1String("FadeAllButton")) {
                qDebug() << "[TRANSPORT EVENTFILTER] Triggering FadeAll action";
                button->setDown(false);
                if (m)
                    m->fadeAll(5000, 0);
                return true;
            }
            if (name == QLatin1String("StopAllButton")) {
                qDebug() << "[TRANSPORT EVENTFILTER] Triggering StopAll action";
                button->setDown(false);
                if (m)
                    m->stopAll();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// The overlay is made at the first request and belongs to the window from then on. Hiding before
// it was ever shown does nothing.
void MainWindow::setMidiLearnOverlayVisible(bool visible)
{
    if (!visible) {
        if (m_midiLearnOverlay)
            m_midiLearnOverlay->hide();
        return;
    }
    if (!m_midiLearnOverlay)
        m_midiLearnOverlay = new MidiLearnOverlay(this);
    // The size is taken anew at each showing, because the window may have been resized while the
    // overlay was hidden. It is then raised above the other children so that none covers it.
    m_midiLearnOverlay->setGeometry(0, 0, width(), height());
    m_midiLearnOverlay->raise();
    m_midiLearnOverlay->show();
    qDebug() << "[MIDI LEARN] overlay red visible";
    qDebug().noquote() << QStringLiteral("[MIDI LEARN] overlay transparent for mouse: %1")
                    .arg(m_midiLearnOverlay->testAttribute(Qt::WA_TransparentForMouseEvents) ? QStringLiteral("true")
                                                                                              : QStringLiteral("false"));
}

namespace {
// An address of the cell's JSON form that the registry files under another
// key.
bool namesOldKey(const QJsonObject &cell, const AutomationRegistry *registry)
{
    const QJsonObject automation = cell.value(QStringLiteral("automation")).toObject();
    const QString primary = automation.value(QStringLiteral("parameterId")).toString();
    // currentKey gives back the same text for a key that is up to date, so any difference means
    // the cell must be rewritten.
    if (registry->currentKey(primary) != primary)
        return true;
    const QStringList keys = automation.value(QStringLiteral("curvesByOscAddress")).toObject().keys();
    return std::any_of(keys.cbegin(), keys.cend(),
                       [registry](const QString &key) { return registry->currentKey(key) != key; });
}

// The automation cells that name tracks by their names name them by their
// ids from now on, and are saved so. A waiting cell is made only for that.
void useCurrentAutomationKeys(TableauCue *table, const AutomationRegistry *registry)
{
    if (!table)
        return;
    // Goes through the whole grid, and the cheap type test comes first so that cells of other
    // kinds are left alone.
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            if (table->clipTypeAt(row, column) != Utility::Autom)
                continue;
            // A live cell skips the JSON test, because its own object is examined below. A waiting
            // cell is judged by its JSON form, since the clipAt call further down would build it.
            if (!table->liveClipAt(row, column) && !namesOldKey(table->waitingClipAt(row, column), registry))
                continue;
            auto *cell = qobject_cast<ClipAutom *>(table->clipAt(row, column).data());
            if (!cell)
                continue;
            // The keys are replaced in a local copy, and it is written back just when
            // useCurrentKeys reports a change, so cells already up to date are not touched.
            AutomationClip clip = cell->automationClip();
            if (registry->useCurrentKeys(clip))
                cell->setAutomationClip(clip);
        }
    }
}
} // namespace

// Rebuilds the registry from the mixer and then brings everything that refers to its keys up to
// date. The order counts: tracks, master strip and buttons are registered first, and the cells,
// the editor and the controllable parameters follow, since they read the registry.
void MainWindow::refreshAutomationRegistry()
{
    if (!m_ui || !m_ui->mixer || !m_ui->mastersWidget)
        return;
    AutomationRegistry *registry = AutomationRegistry::instance();
    registry->rebuildFromTracks(m_ui->mixer);
    if (QPointer<MasterTrack> strip = m_ui->mastersWidget->masterTrack())
        registry->registerMasterTrack(strip);

    // The callbacks are kept by a shared registry and may be called after the window is gone. They
    // hold a guarded pointer and look up the table or keypad at each call instead of keeping a raw
    // pointer.
    QPointer<MainWindow> self(this);
    auto table = [self]() -> TableauCue * { return self ? self->tableauCue() : nullptr; };
    auto keypad = [self]() -> MainKeyBoard * { return self && self->m_ui ? self->m_ui->mainKeyboard : nullptr; };
    MainKeyBoard *keys = m_ui->mainKeyboard;
    // Takes the getter of a button, not the button, and asks the keypad for it when the callback
    // runs. click() sends no mouse event, so the action goes through the signal connections of
    // wireTransportButtons and not through eventFilter.
    auto click = [keypad](MainBouton *(MainKeyBoard::*which)() const) {
        return [keypad, which]() {
            if (MainKeyBoard *k = keypad()) {
                if (QAbstractButton *button = (k->*which)())
                    button->click();
            }
        };
    };
    // Cue moves call the table directly, while Pause, Stop All and Fade All below click their
    // buttons. The translated text is for display; the second, fixed text stays the same in every
    // language.
    registry->registerGlobalButton(tr("Go"), QStringLiteral("Go"), [table]() {
        if (TableauCue *t = table())
            t->go(-1);
    }, keys ? keys->goButton() : nullptr);
    registry->registerGlobalButton(tr("Go Back"), QStringLiteral("GoBack"), [table]() {
        if (TableauCue *t = table())
            t->goBack();
    }, keys ? keys->goBackButton() : nullptr);
    registry->registerGlobalButton(tr("Replay"), QStringLiteral("Replay"), [table]() {
        if (TableauCue *t = table())
            t->goReplay();
    }, keys ? keys->replayButton() : nullptr);
    // Next and Previous are registered without a button of the keypad, so their callbacks are all
    // they have.
    registry->registerGlobalButton(tr("Next"), QStringLiteral("Next"), [table]() {
        if (TableauCue *t = table())
            t->goNext();
    }, nullptr);
    registry->registerGlobalButton(tr("Previous"), QStringLiteral("Previous"), [table]() {
        if (TableauCue *t = table())
            t->goMoins();
    }, nullptr);
    registry->registerGlobalButton(tr("Pause"), QStringLiteral("Pause"), click(&MainKeyBoard::pauseButton),
                                   keys ? keys->pauseButton() : nullptr);
    registry->registerGlobalButton(tr("Stop All"), QStringLiteral("StopAll"), click(&MainKeyBoard::stopAllButton),
                                   keys ? keys->stopAllButton() : nullptr);
    registry->registerGlobalButton(tr("Fade All"), QStringLiteral("FadeAll"), click(&MainKeyBoard::fadeAllButton),
                                   keys ? keys->fadeAllButton() : nullptr);

    // Must come after the registrations above, because old keys are translated by what the
    // registry now holds.
    useCurrentAutomationKeys(tableauCue(), registry);

    // The inspector and its editor may not exist at this point; when they do, the editor's
    // parameter list is read again from the rebuilt registry.
    if (ClipInspector *inspector = findChild<ClipInspector *>()) {
        if (auto *editor = inspector->findChild<AutomationEditorWidget *>())
            editor->reloadParameters();
    }
    ControllableParameterRegistry::instance()->registerFromAutomationRegistry();
    MidiManager::instance()->useCurrentTargets();
    qDebug() << "[MainWindow] automation registry refreshed" << registry->keys().size() << "parameters";
}
