// Initialisation, parameter propagation and the ordered shut-down.

#include "windows/MainWindow.h"

#include "automation/AutomationEngine.h"
#include "automation/AutomationRecorder.h"
#include "automation/AutomationRegistry.h"
#include "automation/AutomationServices.h"
#include "core/CentralWidget.h"
#include "core/Factory.h"
#include "core/OrvDockWidget.h"
#include "core/TextKeyPolicy.h"
#include "core/Utility.h"
#include "core/WindowDialogs.h"
#include "cues/Clip.h"
#include "cues/TableauCue.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/programmer/ChannelWindow.h"
#include "lightwindows/sheets/ChannelSheetWindow.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"
#include "windows/DockWorkspaceManager.h"
#include "windows/Shortcuts.h"
#include "windows/Ui_MainWindow.h"
#include "windows/keyboards/ShiftDigitShortcutFilter.h"
#include "windows/runningorder/ConduiteDeclarationDock.h"

#include <QApplication>
#include <QCloseEvent>
#include <QJsonObject>
#include <QScreen>
#include <QSettings>

using Orvalis::Light::LightController;
using Orvalis::Light::LightRenderEngine;

namespace {
// One flag for the whole process, beside m_shutdownDone, which belongs to one window.
bool s_processShutdownDone = false;
}

bool MainWindow::processShutdownDone()
{
    return s_processShutdownDone;
}

// The menus and actions are created before registerShortcutActions and the shortcut tree, which
// come after so that they can find them. m_ui is used here without a test, so it must already be
// set.
void MainWindow::init()
{
    connectWidgets();
    createConnectAction();
    createViewMenu();
    createLanguageMenu();
    createWindowMenu();

    // Keys typed into a field or a cell are the field's, never a shortcut's.
    TextKeyPolicy::install();
    // Installed on the application object, the filter sees events for every window, not just this
    // one. Its parent is this window, so it is destroyed with it.
    m_digitFilter = new ShiftDigitShortcutFilter(this, this);
    qApp->installEventFilter(m_digitFilter);
    createLightKeyboardActions();
    registerShortcutActions();
    // Gives the language entries their first texts and check marks, ahead of the shortcut tree
    // being built.
    retranslateDynamicMenus();
    if (m_ui->shortcuts)
        m_ui->shortcuts->rebuildTree();

    if (TableauCue *table = m_ui->tableCue) {
        // A new window starts with four tracks in this order: two audio, one light, one
        // automation.
        for (const int type : {Utility::Audio, Utility::Audio, Utility::Light, Utility::Autom})
            table->addTrack(type, -1, -1, QJsonObject());
    }

    const QList<QPointer<OrvDockWidget>> docks = managedDocks();
    for (const QPointer<OrvDockWidget> &dock : docks) {
        if (!dock)
            continue;
        // String-based connections are matched by name at run time. A misspelt signal or a changed
        // argument type still compiles and shows up only as a Qt warning when this runs.
        connect(dock, SIGNAL(needParameterChanged(QPointer<QObject>,qreal)), this,
                SLOT(parameterChanged(QPointer<QObject>,qreal)));
        connect(dock, SIGNAL(needIdChanged(QPointer<QObject>,QUuid)), this,
                SLOT(idChanged(QPointer<QObject>,QUuid)));
    }
    if (docks.isEmpty())
        qWarning() << "void MainWindow::init()" << "no dock detected";
    if (m_ui->centralwidget) {
        connect(m_ui->centralwidget, SIGNAL(needParameterChanged(QPointer<QObject>,qreal)), this,
                SLOT(parameterChanged(QPointer<QObject>,qreal)));
        connect(m_ui->centralwidget, SIGNAL(needIdChanged(QPointer<QObject>,QUuid)), this,
                SLOT(idChanged(QPointer<QObject>,QUuid)));
    }
    // parameterChanged ignores everything until this is set, so values changed while the starting
    // tracks are built are neither recorded nor passed to the engine. It is set before
    // connectChild so that changes from there on count.
    m_initDone = true;
    if (m_factory)
        m_factory->connectChild();
}

bool MainWindow::mayReplaceShow()
{
    if (!hasUnsavedChanges())
        return true;
    // Fixed English texts: the last question before the show goes, asked
    // when something would be lost.
    const QMessageBox::StandardButton answer =
        WindowDialogs::ask(this, QMessageBox::Question, QStringLiteral("Close Confirmation"),
                           QStringLiteral("Close without save?"),
                           QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    // A save that wrote nothing (its dialog cancelled, the disk refused)
    // keeps the show.
    if (answer == QMessageBox::Save)
        return saveProject();
    // Cancel, or any answer other than Save and Discard, keeps the show.
    return answer == QMessageBox::Discard;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Refused first and accepted only once the show may go, so the early return leaves the window
    // open.
    event->ignore();
    if (!mayReplaceShow())
        return;
    event->accept();
    // The geometry is stored before the shutdown and the closing of the workspaces, while the
    // window is still as the user left it.
    QSettings().setValue(QStringLiteral("ui/mainWindowGeometry"), saveGeometry());
    shutdownBeforeClose();
    if (m_dockWorkspaceManager)
        m_dockWorkspaceManager->closeAllWorkspaces();
    // Other top-level windows are closed as well, since by default Qt keeps running while one is
    // still visible. This window is skipped because its own close is in progress.
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window != this)
            window->close();
    }
}

void MainWindow::showAtSavedGeometry()
{
    const QByteArray geometry = QSettings().value(QStringLiteral("ui/mainWindowGeometry")).toByteArray();
    // restoreGeometry returns false for data it cannot use, and the window then opens as on a
    // first start.
    if (!geometry.isEmpty() && restoreGeometry(geometry)) {
        show();
        return;
    }
    // The whole screen also where no window manager maximises.
    if (const QScreen *screen = this->screen())
        setGeometry(screen->availableGeometry());
    showMaximized();
}

// May be called more than once. With two windows, the first call sets both flags and does the
// work; a call on the second sets only its own flag and returns, because the controller, engine
// and registry below are shared.
void MainWindow::shutdownBeforeClose()
{
    if (m_shutdownDone)
        return;
    // The window is shutting down even when another one did the work.
    m_shutdownDone = true;
    if (s_processShutdownDone)
        return;
    // Set before the work starts, so a call arriving during the steps below returns at once.
    s_processShutdownDone = true;
    qDebug() << "[Shutdown] begin";

    // The windows and the cue table are detached first, and the light controller and render engine
    // go last, so that the users of these services let go before they stop.
    const auto channelWindows = findChildren<Orvalis::Light::ChannelWindow *>();
    for (Orvalis::Light::ChannelWindow *window : channelWindows)
        window->shutdown();
    const auto sheets = findChildren<Orvalis::Light::ChannelSheetWindow *>();
    for (Orvalis::Light::ChannelSheetWindow *sheet : sheets)
        sheet->disconnectSources();
    if (m_ui && m_ui->tableCue)
        m_ui->tableCue->disconnectAll();
    AutomationRegistry::instance()->shutdown();
    // The cue table is withdrawn only if it is this window's own; one registered by another window
    // stays.
    if (m_ui && AutomationServices::install()->cueTable() == m_ui->tableCue)
        AutomationServices::install()->setCueTable(nullptr);
    if (LightController *controller = LightController::instance())
        controller->shutdown();
    if (LightRenderEngine *engine = LightRenderEngine::instance())
        engine->shutdown();
    // Removes only the connections from this window to itself. Those to other objects remain.
    disconnect(this, nullptr, this, nullptr);
    qDebug() << "[Shutdown] end";
}

void MainWindow::parameterChanged(QPointer<QObject> obj, qreal val)
{
    // The object may have been deleted between the signal and this call, in which case the
    // QPointer is null.
    if (!m_initDone || !obj)
        return;
    const QString key = obj->objectName().trimmed();
    qDebug() << "void MainWindow::parameterChanged(QPointer<QObject>, qreal)"
             << "propagate parameter" << "source=" << obj.data() << "key=" << key << "value=" << val;
    // The recorder gets the point first, then the engine learns that the value was moved by hand.
    AutomationRecorder::instance()->recordPoint(obj, val);
    AutomationEngine::instance()->handleManualChange(obj, val);
}

void MainWindow::idChanged(QPointer<QObject> ptr, QUuid id)
{
    // The old entry is removed before the new one goes in, so an object that changes from id A to
    // id B is found under B only. With a null id it ends up under none.
    wasDeleted(ptr.data());
    if (id.isNull()) {
        qWarning() << "void MainWindow::idChanged(QPointer<QObject>, QUuid)" << "id is null" << id
                   << (ptr ? ptr->objectName() : QStringLiteral("(deleted object)"));
        return;
    }
    m_objectsById.insert(id, ptr);
}

void MainWindow::wasDeleted(QObject *obj)
{
    if (!obj)
        return;
    // The map is keyed by id, so finding an object means walking through the values. The return
    // straight after the erase matters: the iterator is no longer valid for another step.
    for (auto it = m_objectsById.begin(); it != m_objectsById.end(); ++it) {
        if (it.value() && it.value().data() == obj) {
            if (!it.key().isNull())
                m_objectsById.erase(it);
            return;
        }
    }
}

void MainWindow::refrechControlParameters(QUuid id)
{
    Q_UNUSED(id);
}

void MainWindow::save()
{
    saveProject();
}

void MainWindow::connectConduiteDeclarationRecorder()
{
    TableauCue *table = tableauCue();
    if (!m_conduiteDeclarationDock || !table)
        return;
    // The clips made so far; a clip made later is linked as it is created,
    // so nothing here makes the clips a loaded table still keeps as JSON.
    const QList<Clip *> clips = table->liveClips();
    for (Clip *clip : clips)
        linkClipToRecorder(clip);
    // Qt::UniqueConnection lets this method run again after each import without linking the same
    // table twice.
    connect(table, &DefaultTable::clipCreated, this, &MainWindow::linkClipToRecorder, Qt::UniqueConnection);
    qDebug() << "[MainWindow] conduite recorder connected to clips:" << clips.size();
}

void MainWindow::linkClipToRecorder(Clip *clip)
{
    ConduiteDeclarationDock *dock = m_conduiteDeclarationDock;
    // Once per clip.
    if (!dock || !clip || clip->property("conduiteRecorderLinked").toBool())
        return;
    clip->setProperty("conduiteRecorderLinked", true);
    // The dock is the context object, so Qt drops the connection when it is destroyed. The clip is
    // the sender, so the captured pointer is valid whenever the lambda runs.
    connect(clip, &Clip::needPlay, dock, [dock, clip](const QVariantHash &, int row, int column, bool) {
        dock->recordCueEvent(clip, row, column);
    });
    // A stop cell is a cue of its own: its event, then its stop.
    connect(clip, &Clip::needStop, dock, [dock, clip](int row, int column, qreal, qreal) {
        if (clip->type() == Utility::Stop)
            dock->recordCueEvent(clip, row, column);
        dock->recordCueStop(clip, row, column);
    });
    // Every kind ends here, whether asked to or by itself.
    connect(clip, &Clip::playingEnded, dock, [dock, clip](int row, int column) {
        dock->recordCueEnd(clip, row, column);
    });
}
