// Partial import: chosen parts of another show merged into the open one.
#include "windows/MainWindow.h"

#include "core/UndoStack.h"
#include "core/Utility.h"
#include "core/WindowDialogs.h"
#include "cues/DefaultTable.h"
#include "cues/Masters.h"
#include "cues/TableauCue.h"
#include "tracks/Mixer.h"
#include "windows/ImportPartielDialog.h"
#include "windows/PartialImport.h"
#include "windows/Ui_MainWindow.h"

#include <QDebug>

namespace {

// The cue table's section name in the show file.
QString tableName(const Ui_MainWindow *ui)
{
    // The open show and the source file are both read under this one name, so it must match the
    // section name used in the saved file.
    if (ui && ui->tableCue && !ui->tableCue->objectName().isEmpty())
        return ui->tableCue->objectName();
    return QStringLiteral("tableCue");
}

// Replaces key in target by source's value when it has that JSON type.
void copyIf(QJsonObject &target, const QJsonObject &source, const QString &key, QJsonValue::Type type)
{
    // An absent key yields an undefined value, whose type matches none of those asked for, so the
    // target keeps its own entry. An empty object or array does match and replaces what was there.
    const QJsonValue value = source.value(key);
    if (value.type() == type)
        target.insert(key, value);
}

// Scenes past what a cue table holds are refused before anything is built:
// true, after saying so, when there are too many.
bool refusedForSceneCount(QWidget *parent, int rows)
{
    // The limit itself is still accepted; only a count above it is refused.
    if (rows <= DefaultTable::MaxLoadedRows)
        return false;
    qWarning().noquote() << "[ImportPartiel] refused: source scenes" << rows << "limit" << DefaultTable::MaxLoadedRows;
    WindowDialogs::ask(parent, QMessageBox::Warning, MainWindow::tr("Partial import"),
                       MainWindow::tr("The source show holds %1 scenes; a cue table holds at most %2. "
                                      "Nothing was imported.")
                           .arg(rows)
                           .arg(DefaultTable::MaxLoadedRows));
    return true;
}

} // namespace

PartialImport::ComponentFlags MainWindow::scanImportableComponents(const QString &path, int *sceneRows) const
{
    // Set before the file is read, so that the caller sees 0 rather than an old count when the
    // scan fails.
    if (sceneRows)
        *sceneRows = 0;
    QJsonObject project;
    QString error;
    if (!readProjectFile(path, project, &error)) {
        qWarning().noquote() << "[ImportPartiel] scan failed" << path << error;
        return {};
    }
    if (sceneRows)
        *sceneRows = PartialImport::sceneRowCount(project, tableName(m_ui.get()));
    PartialImport::ComponentFlags found = PartialImport::scanProject(project, tableName(m_ui.get()));
    // The OSC flag is decided here from the section itself: an absent or empty object counts as
    // nothing to import.
    found.oscMappings = !PartialImport::objectValue(project, QStringLiteral("OscCmdDockWidget")).isEmpty();
    // Cleared whatever the scan found, so audio inserts are not offered as available in the
    // dialog.
    found.audioInserts = false;
    return found;
}

// Collects every answer before anything changes: file, components, then consent to replace. Each
// early return leaves the open show as it was; only applyPartialImport at the end alters it.
void MainWindow::partialLoad()
{
    const QString title = tr("Partial import");
    const QString path = Utility::askFilePath(false, this, title, Utility::defaultDirectory(Utility::ShowFile),
                                              Utility::fileFilter(Utility::ShowFile));
    if (path.isEmpty())
        return;

    int sceneRows = 0;
    const PartialImport::ComponentFlags available = scanImportableComponents(path, &sceneRows);
    if (PartialImport::selectedComponentKeys(available).isEmpty()) {
        WindowDialogs::ask(this, QMessageBox::Information, title,
                           tr("No importable component was detected in this save."));
        return;
    }

    PartialImport::ComponentFlags chosen;
    {
        // The inner block destroys the dialog before the message boxes that may follow; only the
        // selection outlives it.
        ImportPartielDialog dialog(available, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        chosen = dialog.selection();
    }
    const QStringList keys = PartialImport::selectedComponentKeys(chosen);
    if (keys.isEmpty())
        return;
    // Checked here with the count from the scan, so the user is not asked to confirm an import
    // that must fail. applyPartialImport checks again because it reads the file itself.
    if (chosen.masterScenes && refusedForSceneCount(this, sceneRows))
        return;
    // A warning only: the import goes on after it.
    if (chosen.masterScenes && !chosen.clips)
        WindowDialogs::ask(this, QMessageBox::Warning, title,
                           tr("Imported scenes without matching clips/cues can be displayed but not played."));

    // What the import replaces in the open show.
    QJsonObject open;
    // The open show is written to JSON and scanned like the source, so the two sets of flags can
    // be compared by key. If clips and OSC mappings are chosen but the open show has only clips,
    // the question lists clips alone.
    buildProject(open);
    PartialImport::ComponentFlags present = PartialImport::scanProject(open, tableName(m_ui.get()));
    // The OSC section is replaced whole too: say so when the show has one.
    present.oscMappings = !PartialImport::objectValue(open, QStringLiteral("OscCmdDockWidget")).isEmpty();
    QStringList replaced;
    for (const QString &key : keys) {
        if (PartialImport::componentFlag(present, key))
            replaced.append(PartialImport::componentSummaryLabel(key));
    }
    if (!replaced.isEmpty()) {
        // No is the default button, and any answer other than Yes ends the import.
        const QMessageBox::StandardButton answer = WindowDialogs::ask(
            this, QMessageBox::Question, tr("Confirm partial import"),
            tr("The following components will replace existing data:\n- %1\n\nContinue?")
                .arg(replaced.join(QStringLiteral("\n- "))),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    applyPartialImport(path, chosen);
}

// Merges the chosen parts into a JSON copy of the open show and then restores that copy in one go.
// A false result comes from a check made before the restore, so the show is unchanged. True means
// the import was applied, even if warnings were shown.
bool MainWindow::applyPartialImport(const QString &path, const PartialImport::ComponentFlags &chosen)
{
    if (path.isEmpty() || PartialImport::selectedComponentKeys(chosen).isEmpty())
        return false;
    const QString title = tr("Partial import");
    QJsonObject source;
    QString error;
    if (!readProjectFile(path, source, &error)) {
        WindowDialogs::ask(this, QMessageBox::Warning, title, error);
        return false;
    }
    const QString table = tableName(m_ui.get());
    if (chosen.masterScenes && refusedForSceneCount(this, PartialImport::sceneRowCount(source, table)))
        return false;

    QJsonObject current;
    buildProject(current);
    QJsonObject merged = current;

    // Each merge takes the result of the one before, so scenes are in place before tracks and
    // clips are handled.
    if (chosen.masterScenes) {
        copyIf(merged, source, QStringLiteral("masterDockWidget"), QJsonValue::Object);
        merged = PartialImport::mergeSceneRows(merged, source, table);
    }
    // When a track type is chosen, mergeTracks also receives the clips choice. mergeClips runs
    // only when no track type is chosen, so the clips go through one merge, not two.
    const int mask = PartialImport::trackTypeMask(chosen);
    if (mask != 0)
        merged = PartialImport::mergeTracks(merged, source, table, mask, chosen.clips);
    else if (chosen.clips)
        merged = PartialImport::mergeClips(merged, source, table);
    if (chosen.audioPatch)
        copyIf(merged, source, QStringLiteral("AudioPatches"), QJsonValue::Array);
    if (chosen.midiMappings)
        copyIf(merged, source, QStringLiteral("midiDockWidget"), QJsonValue::Object);
    if (chosen.oscMappings)
        copyIf(merged, source, QStringLiteral("OscCmdDockWidget"), QJsonValue::Object);
    if (chosen.projectPreferences) {
        copyIf(merged, source, QStringLiteral("shortcuts"), QJsonValue::Object);
        copyIf(merged, source, QStringLiteral("geo_data"), QJsonValue::String);
        copyIf(merged, source, QStringLiteral("layout_data"), QJsonValue::String);
    }
    // These three choices share the "light" object. It is updated key by key, so a part that was
    // not chosen keeps the open show's value.
    if (chosen.lightPatch || chosen.palettes || chosen.routingMatrices) {
        QJsonObject light = PartialImport::objectValue(merged, QStringLiteral("light"));
        const QJsonObject from = PartialImport::objectValue(source, QStringLiteral("light"));
        if (chosen.lightPatch)
            copyIf(light, from, QStringLiteral("patch"), QJsonValue::Object);
        if (chosen.palettes)
            copyIf(light, from, QStringLiteral("palettes"), QJsonValue::Array);
        if (chosen.routingMatrices) {
            copyIf(light, from, QStringLiteral("dmx"), QJsonValue::Object);
            copyIf(light, from, QStringLiteral("universeRouting"), QJsonValue::Array);
            copyIf(light, from, QStringLiteral("interfaces"), QJsonValue::Array);
            // An older file keeps its routing beside "dmx"; the loader reads a
            // "dmx" object first, so the routing goes into the open show's.
            if (!from.value(QStringLiteral("dmx")).isObject() && light.value(QStringLiteral("dmx")).isObject()) {
                // If the source has only "universeRouting" and the open show has a "dmx" object,
                // the routing ends up in both places: beside it from the copies above, and inside
                // it from here. toObject gives a copy, so the changed object has to be inserted
                // again.
                QJsonObject dmx = light.value(QStringLiteral("dmx")).toObject();
                copyIf(dmx, from, QStringLiteral("universeRouting"), QJsonValue::Array);
                copyIf(dmx, from, QStringLiteral("interfaces"), QJsonValue::Array);
                light.insert(QStringLiteral("dmx"), dmx);
            }
        }
        merged.insert(QStringLiteral("light"), light);
    }

    // From here the open show is replaced. The undo stack is cleared afterwards because its
    // commands were recorded against the show as it stood before.
    const QString warnings = restoreProject(merged);
    if (const QSharedPointer<UndoStack> stack = sharedUndoStack())
        stack->clear();
    // A false result does not undo the import; it only adds a line to the warnings below.
    const bool bound = rebuildRuntime();

    // The import may bring a new patch, palettes, routing and tracks: the
    // views follow as after a load (the restore rebuilt the registries).
    refreshLightUI();
    // May be repeated: clips already linked are skipped and the table's connection is unique.
    connectConduiteDeclarationRecorder();
    if (TableauCue *cues = tableauCue()) {
        cues->refreshPresetHighlight();
        cues->viewport()->update();
    }
    if (m_ui && m_ui->mastersWidget)
        m_ui->mastersWidget->update();
    if (m_ui && m_ui->mixer)
        m_ui->mixer->update();

    QString message = warnings.trimmed();
    // Joins the loader's warnings and the binding failure into one text, so at most one box is
    // shown. The line break is added only when there are warnings to separate.
    if (!bound) {
        if (!message.isEmpty())
            message += QLatin1Char('\n');
        message += tr("Some imported clips could not be reconnected to a track or a runtime player.");
    }
    if (!message.isEmpty())
        WindowDialogs::ask(this, QMessageBox::Warning, title,
                           tr("Import completed with warnings: %1").arg(cappedLines(message)));
    return true;
}
