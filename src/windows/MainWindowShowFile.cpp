// The show file: its top level built from and restored into the window's
// parts, and the File menu's show commands.

#include "windows/MainWindow.h"

#include "audio/windows/AudioPatchWindows.h"
#include "automation/AutomationEngine.h"
#include "base/SafeWrite.h"
#include "base/SectionKeys.h"
#include "control/OscApiServer.h"
#include "control/OscNetworkWindow.h"
#include "core/Factory.h"
#include "core/OrvDockWidget.h"
#include "core/UndoStack.h"
#include "core/Utility.h"
#include "core/WindowDialogs.h"
#include "core/WindowGeometry.h"
#include "cues/Clip.h"
#include "cues/TableauCue.h"
#include "light/model/LightPatch.h"
#include "light/model/LightProjectSerializer.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/strips/LightTrack.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"
#include "windows/DockWorkspaceManager.h"
#include "windows/Shortcuts.h"
#include "windows/Ui_MainWindow.h"
#include "windows/keyboards/LightKeyBoard.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QStatusBar>
#include <QStandardPaths>

using Orvalis::Light::LightController;
using Orvalis::Light::LightRenderEngine;

namespace {
const QString kCrLf = QStringLiteral("\r\n");

QString defaultTemplateName(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("template.orv") : name;
}
} // namespace

QStringList MainWindow::templateCandidates(const QString &name)
{
    const QString app = QCoreApplication::applicationDirPath();
    // The user's own place comes first (a template saved there is the one
    // read), never the working folder.
    const QString user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QStringList candidates = {user + QStringLiteral("/template/") + name,
                              app + QStringLiteral("/ressources/template/") + name,
                              app + QStringLiteral("/../ressources/template/") + name,
                              app + QStringLiteral("/../../ressources/template/") + name,
                              app + QStringLiteral("/template/") + name};
    for (QString &candidate : candidates)
        candidate = QDir::cleanPath(candidate);
    if (!s_templateFolders.isEmpty()) {
        candidates.clear();
        for (const QString &folder : std::as_const(s_templateFolders))
            candidates << QDir::cleanPath(folder + QLatin1Char('/') + name);
    }
    return candidates;
}

void MainWindow::setTemplateFolders(const QStringList &folders)
{
    s_templateFolders = folders;
}

QString MainWindow::templateFilePath(const QString &name, bool forWriting)
{
    const QStringList candidates = templateCandidates(name);
    // Templates are written into the user's own folder, made when missing,
    // never into the program's folders (a build tree's are its sources).
    if (forWriting && s_templateFolders.isEmpty()) {
        const QString user = candidates.value(0);
        QDir().mkpath(QFileInfo(user).absolutePath());
        return user;
    }
    for (const QString &candidate : candidates) {
        const QFileInfo info(candidate);
        if (forWriting ? QDir(info.absolutePath()).exists() : info.isFile())
            return candidate;
    }
    return candidates.value(0);
}

QString MainWindow::buildProject(QJsonObject &root)
{
    QString warnings;
    if (m_factory)
        warnings += m_factory->save(root);
    if (TableauCue *table = tableauCue()) {
        QJsonObject section;
        table->save(section);
        root.insert(QStringLiteral("tableaucue"), section);
    }
    if (m_audioPatchWindows)
        warnings += m_audioPatchWindows->save(root);
    if (Mixer *m = mixer()) {
        QJsonObject section;
        m->save(section);
        root.insert(QStringLiteral("mixer"), section);
    }
    if (m_ui && m_ui->shortcuts)
        m_ui->shortcuts->save(root);
    for (const QPointer<OrvDockWidget> &dock : managedDocks()) {
        if (!dock)
            continue;
        QJsonObject section;
        warnings += dock->save(section);
        root.insert(dock->objectName(), section);
    }
    QJsonObject actionStates;
    const QList<QAction *> own = findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly);
    for (QAction *action : own) {
        QJsonObject state;
        if (action->isCheckable())
            state.insert(QStringLiteral("On"), action->isChecked());
        state.insert(QStringLiteral("separator"), action->isSeparator());
        actionStates.insert(actionStateKey(action), state);
    }
    root.insert(QStringLiteral("geo_data"), QString::fromLatin1(saveGeometry().toBase64()));
    root.insert(QStringLiteral("layout_data"), QString::fromLatin1(saveState(0).toBase64()));
    if (m_dockWorkspaceManager)
        root.insert(QStringLiteral("workspace_layout"), m_dockWorkspaceManager->toJson());
    if (LightController *light = LightController::instance()) {
        const QJsonObject section = Orvalis::Light::LightProjectSerializer::saveLightProject(
            light->patch(), light->programmer(), light->paletteManager(), light->dmxInterfaceManager(),
            LightRenderEngine::instance(), true);
        if (!section.isEmpty())
            root.insert(QStringLiteral("light"), section);
    }
    if (!actionStates.isEmpty())
        root.insert(objectName(), actionStates);
    return warnings;
}

namespace {
const QString kTableSection = QStringLiteral("tableaucue");
const QString kAudioPatches = QStringLiteral("AudioPatches");
const QString kShortcuts = QStringLiteral("shortcuts");
const QString kLight = QStringLiteral("light");
const QString kWorkspaces = QStringLiteral("workspace_layout");
const QString kActionStates = QStringLiteral("actionStates");

void appendLines(QString &text, const QStringList &lines)
{
    for (const QString &line : lines)
        text += line + kCrLf;
}

// The editor's dock section holds a copy of the keys: only the show's own
// "shortcuts" sets them.
QJsonObject withoutShortcutCopy(QJsonObject section, const QString &editorName)
{
    QJsonObject content = section.value(editorName).toObject();
    if (!section.value(editorName).isObject() || !content.contains(kShortcuts))
        return section;
    content.remove(kShortcuts);
    section.insert(editorName, content);
    return section;
}
} // namespace

void MainWindow::keepDefaultSections()
{
    const QString editor = m_ui && m_ui->shortcuts ? m_ui->shortcuts->objectName() : QString();
    for (const QPointer<OrvDockWidget> &dock : managedDocks()) {
        if (!dock)
            continue;
        QJsonObject section;
        dock->save(section);
        if (!editor.isEmpty() && dock->isAncestorOf(m_ui->shortcuts))
            section = withoutShortcutCopy(section, editor);
        dock->setDefaultSection(section);
    }
    QJsonObject defaults;
    if (TableauCue *table = tableauCue()) {
        QJsonObject section;
        table->save(section);
        defaults.insert(kTableSection, section);
    }
    if (m_audioPatchWindows)
        m_audioPatchWindows->save(defaults);
    if (m_ui && m_ui->shortcuts)
        m_ui->shortcuts->save(defaults);
    QJsonObject states;
    for (QAction *action : findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (action->isCheckable())
            states.insert(actionStateKey(action), QJsonObject{{QStringLiteral("On"), action->isChecked()}});
    }
    defaults.insert(kActionStates, states);
    m_defaultSections = defaults;
}

QStringList MainWindow::checkShowKeys(const QJsonObject &root) const
{
    // The cue table, the mixer and the window's place have their own texts;
    // the docks check their own sections. What a save writes only in some
    // cases may be missing.
    SectionKeys keys;
    keys.knownProperties(this)
        .known({kTableSection, QStringLiteral("mixer"), QStringLiteral("geo_data"), QStringLiteral("layout_data")})
        .required(kShortcuts, SectionKeys::Object)
        .optional(kAudioPatches, SectionKeys::Array)
        .optional(kWorkspaces, SectionKeys::Object)
        .optional(kLight, SectionKeys::Object)
        .optional(objectName(), SectionKeys::Object);
    for (const QPointer<OrvDockWidget> &dock : managedDocks()) {
        if (dock)
            keys.known({dock->objectName()});
    }
    QStringList texts = keys.check(root);
    if (const TableauCue *table = tableauCue(); table && root.value(kTableSection).isObject()) {
        const QJsonObject cues = root.value(kTableSection).toObject();
        SectionKeys cueKeys(kTableSection);
        cueKeys.known({table->objectName()});
        texts += cueKeys.check(cues);
        if (cues.value(table->objectName()).isObject()) {
            SectionKeys tableKeys(cueKeys.pathOf(table->objectName()));
            tableKeys.required(QStringLiteral("tableRow"))
                .required(QStringLiteral("tableColumn"))
                .known({QStringLiteral("rowCount"), QStringLiteral("columnCount")});
            texts += tableKeys.check(cues.value(table->objectName()).toObject());
        }
    }
    if (root.value(QStringLiteral("mixer")).isObject()) {
        SectionKeys mixerKeys(QStringLiteral("mixer"));
        mixerKeys.known({QStringLiteral("pistes")});
        texts += mixerKeys.check(root.value(QStringLiteral("mixer")).toObject());
    }
    if (root.value(kWorkspaces).isObject())
        texts += DockWorkspaceManager::checkLayoutKeys(root.value(kWorkspaces).toObject(), kWorkspaces);
    return texts;
}

void MainWindow::clearCueTable()
{
    TableauCue *table = tableauCue();
    if (!table)
        return;
    // The strips let go of are deleted now, not by the event loop: until
    // then they count against the track limit of the new show.
    QList<QPointer<Track>> previous;
    for (int i = 0; i < Mixer::trackCount(); ++i)
        previous << Mixer::trackAt(i);
    table->deleteAllTrack();
    for (const QPointer<Track> &track : std::as_const(previous)) {
        if (track && Mixer::indexOfTrack(track) < 0)
            delete track.data();
    }
    table->deleteAllScene();
}

void MainWindow::resetShowParts()
{
    if (m_dockWorkspaceManager)
        m_dockWorkspaceManager->closeAllWorkspaces();
    for (const QPointer<OrvDockWidget> &dock : managedDocks()) {
        if (dock)
            dock->loadDefaultSection();
    }
    if (TableauCue *table = tableauCue()) {
        const QSharedPointer<UndoStack> stack = sharedUndoStack();
        if (stack)
            stack->beginMacro(QString());
        clearCueTable();
        const QJsonObject section = m_defaultSections.value(kTableSection).toObject();
        if (!section.isEmpty())
            table->load(section);
        if (stack)
            stack->endMacro();
    }
    if (m_audioPatchWindows)
        m_audioPatchWindows->load({{kAudioPatches, m_defaultSections.value(kAudioPatches)}});
    if (m_ui && m_ui->shortcuts)
        m_ui->shortcuts->load({{kShortcuts, m_defaultSections.value(kShortcuts)}});
    restoreActionStates(m_defaultSections.value(kActionStates).toObject());
}

QString MainWindow::restoreProject(const QJsonObject &root)
{
    AutomationEngine::instance()->setProjectLoading(true);
    // The OSC list is filled once, from the new show's tree, if its panel
    // is shown at the end (the layout's restore shows every panel a while).
    const QPointer<OscNetworkWindow> oscWindow = m_oscNetworkWindow;
    if (oscWindow)
        oscWindow->holdTable(true);
    QString result;
    if (root.isEmpty()) {
        result = tr("The file contains no information");
    } else {
        // Every section of the open show is replaced: by the file's where it
        // can be read, else by the empty default, never kept.
        appendLines(result, checkShowKeys(root));
        if (m_dockWorkspaceManager)
            m_dockWorkspaceManager->closeAllWorkspaces();
        // The docks first return to a new show's state: the cue table then
        // sizes the masters' scene list, and what a dock's section lacks is
        // not the show's before.
        for (const QPointer<OrvDockWidget> &dock : managedDocks()) {
            if (dock)
                dock->loadDefaultSection();
        }
        TableauCue *table = tableauCue();
        const QJsonValue cues = root.value(kTableSection);
        if (table) {
            // The table's commands go into one entry, so the history and its
            // view follow once, not once per clip; the callers empty it after.
            const QSharedPointer<UndoStack> stack = sharedUndoStack();
            if (stack)
                stack->beginMacro(QString());
            clearCueTable();
            const QJsonValue section = cues.toObject().value(table->objectName());
            if (section.isObject())
                result += table->load(QJsonObject{{table->objectName(), section}});
            else
                result += tr("Unable to restore the cue board") + kCrLf;
            if (stack)
                stack->endMacro();
        } else {
            result += tr("Unable to restore the cue board") + kCrLf;
        }
        if (m_audioPatchWindows) {
            const QJsonValue patches = root.value(kAudioPatches);
            result += m_audioPatchWindows->load(
                {{kAudioPatches, patches.isArray() ? patches : m_defaultSections.value(kAudioPatches)}});
        }
        const QJsonValue mixerSection = root.value(QStringLiteral("mixer"));
        if (mixer() && mixerSection.isObject())
            result += mixer()->load(mixerSection.toObject());
        else
            result += tr("Unable to restore the mixer") + kCrLf;
        if (m_factory)
            result += m_factory->load(root);
        if (m_ui && m_ui->shortcuts) {
            // Actions the file names no key for get their own.
            QJsonObject keys = m_defaultSections.value(kShortcuts).toObject();
            const QJsonObject saved = root.value(kShortcuts).toObject();
            for (auto it = saved.begin(); it != saved.end(); ++it)
                keys.insert(it.key(), it.value());
            m_ui->shortcuts->load({{kShortcuts, keys}});
        }
        const QString editor = m_ui && m_ui->shortcuts ? m_ui->shortcuts->objectName() : QString();
        for (const QPointer<OrvDockWidget> &dock : managedDocks()) {
            if (!dock)
                continue;
            QJsonValue section = root.value(dock->objectName());
            if (!editor.isEmpty() && section.isObject() && dock->isAncestorOf(m_ui->shortcuts))
                section = withoutShortcutCopy(section.toObject(), editor);
            result += dock->loadShowSection(section);
        }
        restoreActionStates(m_defaultSections.value(kActionStates).toObject());
        restoreActionStates(root.value(objectName()).toObject());

        const QJsonValue geometry = root.value(QStringLiteral("geo_data"));
        if (geometry.isString()) {
            // A place saved on another screen is fitted to this one.
            if (!WindowGeometry::restore(this, QByteArray::fromBase64(geometry.toString().toUtf8())))
                result += tr("Unable to restore window geometry from Base64") + kCrLf;
        } else {
            result += tr("Unable to restore window geometry") + kCrLf;
        }
        const QJsonValue layoutState = root.value(QStringLiteral("layout_data"));
        if (!layoutState.isString() || !restoreState(QByteArray::fromBase64(layoutState.toString().toUtf8()), 0))
            result += tr("Unable to restore window state") + kCrLf;
        const QJsonValue workspaces = root.value(kWorkspaces);
        if (m_dockWorkspaceManager && workspaces.isObject()) {
            if (!m_dockWorkspaceManager->restoreFromJson(workspaces.toObject())) {
                result += tr("Unable to restore multi-window state") + kCrLf;
                restoreDefaultDockLayout();
            }
            if (const int dropped = m_dockWorkspaceManager->droppedOnLastRestore())
                result += tr("%1 workspaces were not opened: a show opens at most %2.")
                              .arg(dropped)
                              .arg(DockWorkspaceManager::MaxRestoredWorkspaces)
                          + kCrLf;
        }

        const QJsonValue light = root.value(kLight);
        if (light.isObject())
            qDebug() << "MainWindow: loading light project section";
        if (LightController *controller = LightController::instance()) {
            QStringList warnings;
            Orvalis::Light::LightProjectSerializer::replaceLightProject(
                light, controller->patch(), controller->programmer(), controller->paletteManager(),
                controller->dmxInterfaceManager(), LightRenderEngine::instance(), &warnings);
            if (!warnings.isEmpty()) {
                result += QStringLiteral("Light module warnings:\n");
                for (const QString &warning : std::as_const(warnings))
                    result += warning + QLatin1Char('\n');
            }
        }
    }
    // Automation keys and links name tracks by their ids: one track each.
    result += Mixer::giveRepeatedIdsFreshOnes();
    refreshAutomationRegistry();
    rebuildOscRegistry();
    if (oscWindow)
        oscWindow->holdTable(false);
    AutomationEngine::instance()->setProjectLoading(false);
    return result;
}

// An action is saved under its object name (two actions may share a text:
// File > Preferences and the Preferences panel's View entry); one without a
// name under its text.
QString MainWindow::actionStateKey(const QAction *action)
{
    return action->objectName().isEmpty() ? action->text() : action->objectName();
}

// Checked states of the window's own checkable actions, matched by object
// name; files written before are matched by text, where the text names one
// action alone. Entries without "On" are skipped.
void MainWindow::restoreActionStates(const QJsonObject &states)
{
    const QList<QAction *> own = findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly);
    QHash<QString, int> sameText;
    bool byName = false;
    for (QAction *action : own) {
        ++sameText[action->text()];
        byName = byName || (!action->objectName().isEmpty() && states.contains(action->objectName()));
    }
    for (QAction *action : own) {
        QJsonObject state = states.value(actionStateKey(action)).toObject();
        if (!byName && sameText.value(action->text()) == 1)
            state = states.value(action->text()).toObject();
        if (!state.contains(QStringLiteral("On")))
            continue;
        action->setCheckable(true);
        action->setChecked(state.value(QStringLiteral("On")).toBool(false));
    }
}

bool MainWindow::saveProject()
{
    QString path = Utility::projectPath();
    if (!confirmSavePath(tr("Save File"), &path))
        return false;
    if (path.isEmpty() && !Utility::projectPath().isEmpty())
        return writeShow(QString(), tr("Save File As"), "void MainWindow::saveAs(QString)");
    return writeShow(path, tr("Save File"), "void MainWindow::save()");
}

bool MainWindow::confirmSavePath(const QString &title, QString *path)
{
    if (m_loadedWithErrors && !path->isEmpty()) {
        // What was lost when the show was read would be lost from the file.
        WindowDialog box;
        box.icon = QMessageBox::Warning;
        box.title = title;
        box.text = tr("%1 opened with errors: saving now replaces it with the show as it was loaded.")
                       .arg(QDir::toNativeSeparators(*path));
        box.informativeText = tr("Replace the file?");
        box.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Save;
        box.defaultButton = QMessageBox::No;
        box.buttonTexts.insert(QMessageBox::Save, tr("Save As\u2026"));
        box.textFormat = Qt::PlainText;
        const QMessageBox::StandardButton answer = WindowDialogs::ask(this, box);
        if (answer == QMessageBox::Save)
            path->clear();
        else if (answer != QMessageBox::Yes)
            return false;
    }
    return true;
}

void MainWindow::updateWindowTitle()
{
    const QString path = Utility::projectPath();
    const QString name = path.isEmpty() ? tr("Untitled") : QFileInfo(path).fileName();
    setWindowTitle(QStringLiteral("%1[*] - %2").arg(name, QCoreApplication::applicationName()));
    const QSharedPointer<UndoStack> stack = sharedUndoStack();
    setWindowModified(stack && !stack->isClean());
}

bool MainWindow::hasShowSection(const QJsonObject &root) const
{
    static const char *const sections[] = {"tableaucue", "mixer", "AudioPatches", "shortcuts", "geo_data",
                                           "layout_data", "workspace_layout", "light"};
    for (const char *key : sections) {
        if (root.contains(QLatin1String(key)))
            return true;
    }
    for (const QPointer<OrvDockWidget> &dock : managedDocks()) {
        if (dock && root.contains(dock->objectName()))
            return true;
    }
    return false;
}

QString MainWindow::cappedLines(const QString &text, int maxLines)
{
    QStringList lines;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        if (!line.trimmed().isEmpty())
            lines << line;
    }
    const qsizetype more = lines.size() - maxLines;
    if (more > 0) {
        lines = lines.mid(0, maxLines);
        lines << tr("\u2026 and %1 more").arg(more);
    }
    return lines.join(QLatin1Char('\n'));
}

bool MainWindow::writeShow(const QString &path, const QString &title, const char *signature)
{
    // The file is chosen first. A show written into another folder keeps its
    // clips on their files: a path stored against the old folder would name
    // a file beside the new one.
    const QString chosen = Utility::savePath(Utility::ShowFile, title, path);
    if (chosen.isEmpty())
        return false;
    const QString previous = Utility::projectPath();
    const bool moves = previous.isEmpty()
        || QFileInfo(previous).absolutePath() != QFileInfo(chosen).absolutePath();
    QList<TableauCue::ClipMedia> media;
    if (moves) {
        if (TableauCue *table = tableauCue())
            media = table->clipMedia();
        Utility::setProjectPath(chosen);
        for (const TableauCue::ClipMedia &clip : std::as_const(media)) {
            if (clip.clip)
                clip.clip->setFilepath(clip.file);
        }
    }
    QJsonObject project;
    const QString warnings = buildProject(project);
    QString error;
    QString target;
    const QString written = Utility::saveFile(Utility::ShowFile, project, title, chosen,
                                              Utility::SaveFormat(m_saveFormat), &error, &target);
    qDebug() << signature << written << warnings;
    if (!written.isEmpty()) {
        Utility::setProjectPath(written);
        m_loadedWithErrors = false;
        if (const QSharedPointer<UndoStack> stack = sharedUndoStack())
            stack->setClean();
        updateWindowTitle();
        return true;
    }
    // Nothing written: the show keeps its file and its clips their paths,
    // and a failure is told.
    if (moves) {
        Utility::setProjectPath(previous);
        for (const TableauCue::ClipMedia &clip : std::as_const(media)) {
            if (clip.clip)
                clip.clip->setFilepath(clip.stored);
        }
    }
    if (!error.isEmpty()) {
        WindowDialogs::ask(this, QMessageBox::Warning, title,
                           tr("The show could not be saved to %1:\n%2").arg(QDir::toNativeSeparators(target), error));
    }
    return false;
}

void MainWindow::saveAs(const QString &filepath)
{
    writeShow(filepath, tr("Save File As"), "void MainWindow::saveAs(QString)");
}

void MainWindow::saveTemplate(const QString &templateName)
{
    const QString path = templateFilePath(defaultTemplateName(templateName), true);
    qDebug() << "[MainWindow] template path" << path;
    QJsonObject project;
    const QString warnings = buildProject(project);
    QString error;
    const QString written = Utility::saveFile(Utility::ShowFile, project, tr("Save File As"), path,
                                              Utility::SaveFormat(m_saveFormat), &error);
    qDebug() << "void MainWindow::saveTemplate(QString)" << written << warnings;
    if (written.isEmpty() && !error.isEmpty())
        WindowDialogs::ask(this, QMessageBox::Warning, tr("Save File As"),
                           tr("The template could not be saved to %1:\n%2").arg(QDir::toNativeSeparators(path), error));
    else if (!written.isEmpty())
        statusBar()->showMessage(tr("Template saved to %1").arg(QDir::toNativeSeparators(written)), 10000);
}

void MainWindow::loadTemplate(const QString &templateName, bool emptyWithout)
{
    const QString path = templateFilePath(defaultTemplateName(templateName), false);
    QJsonObject project;
    QString error;
    if (QFileInfo(path).isFile())
        Utility::openJsonFile(Utility::ShowFile, project, tr("Open File"), path, Utility::SaveFormat(m_saveFormat),
                              &error);
    if (!error.isEmpty()) {
        qWarning() << "[MainWindow] template not loaded:" << QDir::toNativeSeparators(path) << error;
        project = QJsonObject();
    }
    if (project.isEmpty() && emptyWithout)
        resetShowParts();
    const QString result = restoreProject(project);
    if (const QSharedPointer<UndoStack> stack = sharedUndoStack())
        stack->clear();
    qDebug() << "void MainWindow::loadTemplate(QString)" << path << result;
    connectConduiteDeclarationRecorder();
    // The restore rebuilt the automation registry already.
    refreshLightUI();
    // A show without a file is unchanged while it is as it started: a
    // template read whole is that show, as a show file is (compared alike,
    // and not written out a second time); else the show as it was made.
    if (!project.isEmpty() && cappedLines(result).isEmpty())
        m_untitledState = project;
    else
        m_untitledState = showState();
}

QJsonObject MainWindow::showState()
{
    QJsonObject root;
    buildProject(root);
    return root;
}

namespace {
// Where and how big a widget is, whether it is shown, has the focus or is
// the active window: saved with every widget, changed by moving panels.
// Also the widgets' run-time ids ("m_ID", new at every start and read by no
// loader) and the time of a write ("updatedAt", a programmer entry's is the
// time it was loaded): nothing the operator changed.
bool isWindowPlace(const QString &key)
{
    static const QSet<QString> places = {
        QStringLiteral("geometry"), QStringLiteral("frameGeometry"), QStringLiteral("normalGeometry"),
        QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("width"), QStringLiteral("height"),
        QStringLiteral("rect"), QStringLiteral("childrenRect"), QStringLiteral("frameSize"), QStringLiteral("pos"),
        QStringLiteral("size"), QStringLiteral("sizeHint"), QStringLiteral("minimumSizeHint"),
        QStringLiteral("maximized"), QStringLiteral("minimized"), QStringLiteral("fullScreen"),
        QStringLiteral("fullscreen"), QStringLiteral("floating"), QStringLiteral("visible"),
        QStringLiteral("focus"), QStringLiteral("isActiveWindow"), QStringLiteral("windowTitle"),
        QStringLiteral("windowModified"), QStringLiteral("_q_styleSheetWidgetFont"), QStringLiteral("m_ID"),
        QStringLiteral("updatedAt"),
        // How the channel sheet shows the output: a view, like a panel's
        // place, and a show written before the sheet kept it has none.
        QStringLiteral("sheetGrouping"), QStringLiteral("sheetFilter"), QStringLiteral("sheetShowDimmer"),
        QStringLiteral("sheetShowColor"), QStringLiteral("sheetShowPosition"), QStringLiteral("sheetShowBeam")};
    return places.contains(key);
}

// A clip's point in milliseconds beside the same point in seconds: a load
// fills it in from the seconds, so a show reopened unchanged writes it where
// its file did not.
bool isSecondsTwin(const QJsonObject &object, const QString &key)
{
    static const QHash<QString, QString> seconds = {
        {QStringLiteral("startPointMs"), QStringLiteral("startpoint")},
        {QStringLiteral("endPointMs"), QStringLiteral("endpoint")},
        {QStringLiteral("startLoopPointMs"), QStringLiteral("startlooppoint")},
        {QStringLiteral("endLoopPointMs"), QStringLiteral("endlooppoint")}};
    if (!key.endsWith(QLatin1String("Ms")))
        return false;
    const auto twin = seconds.constFind(key);
    return twin != seconds.constEnd() && object.contains(*twin);
}

bool sameAsidePlaces(const QJsonValue &a, const QJsonValue &b);

// The keys of a compared, places and twins aside (and the top level's
// skipped ones), and as many kept in b: both keep the same keys.
bool sameObjectAsidePlaces(const QJsonObject &a, const QJsonObject &b, const QStringList &skipped = {})
{
    auto kept = [&skipped](const QJsonObject &object, const QString &key) {
        return !isWindowPlace(key) && !isSecondsTwin(object, key) && !skipped.contains(key);
    };
    qsizetype count = 0;
    for (auto it = a.begin(); it != a.end(); ++it) {
        const QString key = it.key();
        if (!kept(a, key))
            continue;
        ++count;
        const auto other = b.constFind(key);
        if (other == b.constEnd() || !kept(b, key) || !sameAsidePlaces(it.value(), other.value()))
            return false;
    }
    for (auto it = b.begin(); it != b.end(); ++it) {
        if (kept(b, it.key()))
            --count;
    }
    return count == 0;
}

bool sameAsidePlaces(const QJsonValue &a, const QJsonValue &b)
{
    if (a.isObject() && b.isObject())
        return sameObjectAsidePlaces(a.toObject(), b.toObject());
    if (a.isArray() && b.isArray()) {
        const QJsonArray left = a.toArray();
        const QJsonArray right = b.toArray();
        if (left.size() != right.size())
            return false;
        for (qsizetype i = 0; i < left.size(); ++i) {
            if (!sameAsidePlaces(left.at(i), right.at(i)))
                return false;
        }
        return true;
    }
    return a == b;
}
} // namespace

bool MainWindow::sameShow(const QJsonObject &a, const QJsonObject &b) const
{
    return sameObjectAsidePlaces(a, b,
                                 {QStringLiteral("geo_data"), QStringLiteral("layout_data"),
                                  QStringLiteral("workspace_layout"), objectName()});
}

// Compared with the show's file as it is on disk (or, without a file, with
// the show as it started): whatever differs, or a file that cannot be read,
// counts as a change.
bool MainWindow::hasUnsavedChanges()
{
    const QString path = Utility::projectPath();
    if (path.isEmpty())
        return !sameShow(showState(), m_untitledState);
    if (m_loadedWithErrors)
        return true;
    QJsonObject onDisk;
    QString error;
    if (Utility::openJsonFile(Utility::ShowFile, onDisk, tr("Open File"), path, Utility::SaveFormat(m_saveFormat),
                              &error)
            .isEmpty()
        || !error.isEmpty())
        return true;
    return !sameShow(showState(), onDisk);
}

void MainWindow::load()
{
    QJsonObject project;
    QString error;
    const QString path = Utility::openJsonFile(Utility::ShowFile, project, tr("Open File"), QString(),
                                               Utility::SaveFormat(m_saveFormat), &error);
    // Cancelled: nothing changes.
    if (path.isEmpty() && error.isEmpty())
        return;
    if (!error.isEmpty()) {
        // An unreadable file's message names it already.
        const QString text = path.isEmpty() ? error
                                            : tr("%1 is not a show file that can be opened:\n%2")
                                                  .arg(QDir::toNativeSeparators(path), error);
        WindowDialogs::ask(this, QMessageBox::Warning, tr("Open File"), text);
        return;
    }
    // A file with nothing of a show is refused like one that does not parse.
    if (!hasShowSection(project)) {
        WindowDialogs::ask(this, QMessageBox::Warning, tr("Open File"),
                           tr("%1 is not a show file that can be opened:\n%2")
                               .arg(QDir::toNativeSeparators(path), tr("It holds no section of a show.")));
        return;
    }
    const QString result = restoreProject(project);
    qDebug() << "void MainWindow::load()" << path << result;
    if (const QSharedPointer<UndoStack> stack = sharedUndoStack())
        stack->clear();
    Utility::setProjectPath(path);
    m_loadedWithErrors = !cappedLines(result).isEmpty();
    // The restore rebuilt the OSC tree already.
    refreshLightUI();
    updateWindowTitle();
    if (m_loadedWithErrors) {
        WindowDialog box;
        box.icon = QMessageBox::Warning;
        box.title = tr("Open File");
        box.text = tr("%1 opened with errors; what could not be read is missing from the show.")
                       .arg(QDir::toNativeSeparators(path));
        box.informativeText = cappedLines(result);
        box.textFormat = Qt::PlainText;
        WindowDialogs::ask(this, box);
    }
}

bool MainWindow::readProjectFile(const QString &path, QJsonObject &project, QString *error)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = tr("Unable to open %1\n%2").arg(shown, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = tr("JSON error in %1: %2").arg(shown, parseError.errorString());
        return false;
    }
    if (!document.isObject()) {
        if (error)
            *error = tr("The file %1 does not contain a valid project.").arg(shown);
        return false;
    }
    project = document.object();
    return true;
}

namespace {

const char *const kShowSubFolders[] = {"audio", "video", "images", "waveform"};

} // namespace

// Save and Build writes into the show folder (named after the file, or the
// file's own folder when it already bears that name) and its media folders:
// the first of them that is a symbolic link, dangling or not; empty when
// none is. The folders above the show folder are the user's choice.
QString MainWindow::showFolderLink(const QString &showFile)
{
    const QFileInfo info(showFile);
    const QDir folder = info.absoluteDir();
    const QString name = info.completeBaseName();
    const QString showFolder = folder.dirName() == name ? folder.absolutePath() : folder.absoluteFilePath(name);
    for (const char *sub : kShowSubFolders) {
        const QString linked = SafeWrite::linkedFolder(showFolder + QLatin1Char('/') + QLatin1String(sub), showFolder);
        if (!linked.isEmpty())
            return linked;
    }
    return {};
}

void MainWindow::saveAndBuild()
{
    static const char signature[] = "void MainWindow::saveAndBuild()";
    QJsonObject project;
    const QString warnings = buildProject(project);
    const QString title = tr("Save File and Build");
    QString path = Utility::projectPath();
    if (!confirmSavePath(title, &path))
        return;
    // The file is chosen first: nothing is written before the show folder
    // it would build is checked.
    path = Utility::savePath(Utility::ShowFile, title, path);
    if (path.isEmpty())
        return;
    const QString linked = showFolderLink(path);
    if (!linked.isEmpty()) {
        qWarning() << signature << "show folder through a link:" << linked;
        WindowDialogs::ask(this, QMessageBox::Warning, title,
                           tr("%1 is a symbolic link: Save and Build writes nothing through it.")
                               .arg(QDir::toNativeSeparators(linked)));
        return;
    }
    QString error;
    QString target;
    const QString written = Utility::saveFile(Utility::ShowFile, project, title, path,
                                              Utility::SaveFormat(m_saveFormat), &error, &target);
    if (written.isEmpty() || !QFileInfo::exists(written)) {
        if (!error.isEmpty()) {
            WindowDialogs::ask(this, QMessageBox::Warning, title,
                               tr("The show could not be saved to %1:\n%2").arg(QDir::toNativeSeparators(target), error));
        }
        return;
    }
    const QFileInfo info(written);
    if (!info.permission(QFile::WriteUser)) {
        qDebug() << signature << written << warnings;
        return;
    }

    // The show folder is named after the file; the file moves into it.
    QDir folder = info.absoluteDir();
    const QString name = info.completeBaseName();
    QString current = info.absoluteFilePath();
    if (folder.dirName() != name) {
        const QString target = folder.absoluteFilePath(name) + QLatin1Char('/') + info.fileName();
        const bool moved = folder.mkpath(name) && !QFileInfo::exists(target) && QFile::rename(current, target);
        if (!moved) {
            // Nothing is gathered: the media would land beside no show file.
            WindowDialogs::ask(this, QMessageBox::Warning, title,
                               tr("The show was saved to %1 but could not be moved to %2.")
                                   .arg(QDir::toNativeSeparators(current), QDir::toNativeSeparators(target)));
            qDebug() << signature << written << warnings;
            return;
        }
        qDebug() << "move" << signature << current << target;
        folder.setPath(folder.absoluteFilePath(name));
        current = target;
    }
    for (const char *sub : kShowSubFolders) {
        if (!folder.exists(QLatin1String(sub)))
            folder.mkdir(QLatin1String(sub));
    }
    if (TableauCue *table = tableauCue())
        table->reunirAndCopie(folder);
    Utility::setProjectPath(current);
    // Written again so that the file holds the clips' new paths.
    writeShow(current, title, signature);
    qDebug() << signature << Utility::projectPath() << warnings;
}

void MainWindow::newProject()
{
    clearLightData();
    // The new show has no file: a save asks for one.
    Utility::setProjectPath(QString());
    m_loadedWithErrors = false;
    // Nothing of the open show stays, with or without a template.
    loadTemplate(QString(), true);
    rebuildOscRegistry();
    updateWindowTitle();
}

void MainWindow::clearLightData()
{
    LightController *light = LightController::instance();
    if (!light)
        return;
    qDebug() << "MainWindow: clearing all light data for new project";
    if (light->programmer())
        light->programmer()->clearAll();
    if (light->paletteManager())
        light->paletteManager()->loadFromJson(QJsonArray());
    if (Orvalis::Light::LightPatch *patch = light->patch()) {
        const auto fixtures = patch->fixtures();
        for (const auto &fixture : fixtures)
            patch->removeFixture(fixture.uuid);
    }
    if (LightRenderEngine *engine = LightRenderEngine::instance()) {
        engine->setGrandMaster(1.0);
        engine->setBlackout(false);
        engine->clearLightData();
    }
    qDebug() << "MainWindow: light data cleared";
}

void MainWindow::refreshLightUI()
{
    qDebug() << "MainWindow: refreshing light UI windows";
    if (LightController *light = LightController::instance()) {
        if (light->patch()) {
            emit light->patch()->patchChanged();
            emit light->patch()->groupsChanged();
        }
        if (light->paletteManager())
            emit light->paletteManager()->palettesChanged();
        if (light->programmer())
            emit light->programmer()->programmerChanged();
        QList<LightTrack *> tracks;
        for (int i = 0; i < Mixer::trackCount(); ++i) {
            if (auto *track = qobject_cast<LightTrack *>(Mixer::trackAt(i).data()))
                tracks << track;
        }
        LightRenderEngine::instance()->setLightTracks(tracks);
    }
    // A command keyed for the show before would point into this one.
    if (LightKeyBoard *keys = lightKeyBoard())
        keys->resetCommandLine();
    qDebug() << "MainWindow: light UI refresh signaled";
}

void MainWindow::exportAscii()
{
    const QString path =
        Utility::askFilePath(true, this, tr("Export ASCII"), QDir::homePath() + QStringLiteral("/orvalis_export.asc"),
                             tr("ASCII/Text Files (*.asc *.txt *.json)"));
    if (path.isEmpty())
        return;
    QJsonObject project;
    const QString warnings = buildProject(project);
    if (!warnings.isEmpty())
        qWarning() << "[MainWindow] exportAscii write warnings:" << warnings;
    // A failed export keeps the previous file and says why.
    SafeWrite::Options text;
    text.text = true;
    const SafeWrite::Result result = SafeWrite::write(path, QJsonDocument(project).toJson(QJsonDocument::Indented), text);
    if (!result.ok()) {
        qWarning() << (result.failure == SafeWrite::Failure::Open ? "[MainWindow] exportAscii failed to open"
                                                                  : "[MainWindow] exportAscii failed to write")
                   << path << result.error;
        WindowDialogs::ask(this, QMessageBox::Warning, tr("Export ASCII"),
                           tr("%1 could not be exported:\n%2").arg(QDir::toNativeSeparators(path), result.error));
        return;
    }
    qDebug() << "[MainWindow] exportAscii wrote" << path;
}

void MainWindow::importAscii()
{
    const QString path = Utility::askFilePath(false, this, tr("Import ASCII"), QDir::homePath(),
                                              tr("ASCII/Text Files (*.asc *.txt *.json)"));
    if (path.isEmpty())
        return;
    // A file that cannot be read says so; the show stays as it is.
    const auto refuse = [this, &path](const QString &reason) {
        WindowDialogs::ask(this, QMessageBox::Warning, tr("Import ASCII"),
                           tr("%1 could not be imported:\n%2").arg(QDir::toNativeSeparators(path), reason));
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning() << "[MainWindow] importAscii failed to open" << path << file.errorString();
        refuse(file.errorString());
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning() << "[MainWindow] importAscii invalid JSON" << path << error.errorString();
        refuse(error.error != QJsonParseError::NoError ? error.errorString() : tr("It holds no JSON object."));
        return;
    }
    const QString result = restoreProject(document.object());
    qDebug() << "[MainWindow] importAscii loaded" << path << result;
    // A new show state: no undo across it, the light windows follow (the
    // restore rebuilt the OSC tree); the show keeps its own file.
    if (const QSharedPointer<UndoStack> stack = sharedUndoStack())
        stack->clear();
    refreshLightUI();
}
