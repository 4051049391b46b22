// Cut, copy and paste of one cue through the clipboard, rename mode, and the
// track commands. The cue table makes every change through its undo stack.

#include "windows/MainWindow.h"

#include "control/OscApiServer.h"
#include "core/Utility.h"
#include "cues/Clip.h"
#include "cues/TableauCue.h"
#include "tracks/Mixer.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>

namespace {
// copySelectedCue writes under this key and paste looks it up, so both must share it.
const char *const kClip = "clip";
}

// Shared by copy and cut. Both pointers must be valid: selectedClip fills them and they are read
// back at once. On success they name the copied cell, which cut then deletes. On failure the
// clipboard keeps its former content.
bool MainWindow::copySelectedCue(const char *ignoredLine, int *row, int *column)
{
    QPointer<Clip> clip = selectedClip(row, column);
    if (*row < 0 || *column < 0 || !clip) {
        qDebug() << ignoredLine;
        return false;
    }
    QJsonObject json;
    clip->save(json);
    QJsonObject payload;
    payload.insert(QLatin1String(kClip), json);
    payload.insert(QStringLiteral("row"), *row);
    payload.insert(QStringLiteral("column"), *column);
    payload.insert(QStringLiteral("columntype"), Mixer::getColumnType(*column));
    QApplication::clipboard()->setText(
        QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)), QClipboard::Clipboard);
    return true;
}

void MainWindow::copy()
{
    int row = -1;
    int column = -1;
    if (copySelectedCue("[MainWindow] copy ignored, no selected cue", &row, &column))
        qDebug() << "[MainWindow] copied cue" << row << column;
}

void MainWindow::cut()
{
    int row = -1;
    int column = -1;
    // The deletion depends on the copy having succeeded, so a cue is not removed without being on
    // the clipboard first.
    if (!copySelectedCue("[MainWindow] cut ignored, no selected cue", &row, &column))
        return;
    if (TableauCue *table = tableauCue())
        table->deleteClipAction(row, column);
    qDebug() << "[MainWindow] cut cue" << row << column;
}

void MainWindow::paste()
{
    const QByteArray text = QApplication::clipboard()->text(QClipboard::Clipboard).trimmed().toUtf8();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // Valid JSON is not enough: an array at the top level is refused as well, because the cue is
    // read by key.
    if (text.isEmpty() || error.error != QJsonParseError::NoError || !document.isObject()) {
        qDebug() << "[MainWindow] paste ignored, clipboard does not contain a cue";
        return;
    }
    const QJsonObject payload = document.object();
    // A clip object copied by hand from a show file pastes as it is.
    QJsonObject clip = payload.value(QLatin1String(kClip)).isObject() ? payload.value(QLatin1String(kClip)).toObject()
                                                                       : payload;
    int row = -1;
    int column = -1;
    // Only the position matters here. The returned clip is ignored, so an empty cell can be the
    // target as long as its row and column are not negative.
    selectedClip(&row, &column);
    TableauCue *table = tableauCue();
    if (!table || row < 0 || column < 0) {
        qDebug() << "[MainWindow] paste ignored, no target cell";
        return;
    }
    // A missing or non-numeric type becomes 0, and the column search then runs with that value.
    const int type = clip.value(QStringLiteral("type")).toInt(0);
    // The selected column is only a preference: the cue stays in the selected row but may land in
    // another column whose track suits its type. A negative result means there is none, and
    // nothing is created.
    const int target = nearestColumnOfType(type, column);
    if (target < 0) {
        qWarning() << "[MainWindow] paste refused, no compatible track" << "sourceType=" << type
                   << "preferredColumn=" << column;
        return;
    }
    // The copy is a cue of its own: the light player keys on the clip id.
    clip.remove(QStringLiteral("ID"));
    table->createClipAction(row, target, type, clip);
    qDebug() << "[MainWindow] pasted cue to" << row << target << "type=" << type;
}

void MainWindow::storeCue()
{
    // Storing goes through the clipboard, so it replaces what was there, and updateCue pastes
    // whatever the clipboard holds by then.
    copy();
}

void MainWindow::updateCue()
{
    paste();
}

void MainWindow::setRenameMode(bool active)
{
    qDebug() << "void MainWindow::setRenameMode(bool)" << "active=" << active;
    // Only entering the mode has an effect; leaving it changes nothing here.
    if (!active)
        return;
    int row = -1;
    int column = -1;
    QPointer<Clip> clip = selectedClip(&row, &column);
    if (!clip) {
        qDebug() << "[MainWindow] setRenameMode no selected cue";
        return;
    }
    // The first line edit found among the clip's descendants is taken. Selecting its whole text
    // lets typing replace the old name at once.
    if (auto *edit = clip->findChild<QLineEdit *>()) {
        edit->setFocus();
        edit->selectAll();
        qDebug() << "[MainWindow] rename focus set" << row << column;
    }
}

void MainWindow::addTrackOfType(int type)
{
    if (TableauCue *table = tableauCue())
        table->addTrackCmd(type, -1, -1, QJsonObject());
    // Both calls come after the table's change so that they work from the new set of tracks. The
    // add commands for each type all pass through here.
    refreshAutomationRegistry();
    rebuildOscRegistry();
}

void MainWindow::addAudioTrack()
{
    addTrackOfType(Utility::Audio);
}

void MainWindow::addLightTrack()
{
    addTrackOfType(Utility::Light);
}

void MainWindow::addLightFxTrack()
{
    addTrackOfType(Utility::LightFx);
}

void MainWindow::addAutomTrack()
{
    addTrackOfType(Utility::Autom);
}

void MainWindow::addVideoTrack()
{
    addTrackOfType(Utility::Video);
}

void MainWindow::addMidiTrack()
{
    addTrackOfType(Utility::Midi);
}

void MainWindow::addOSCTrack()
{
    addTrackOfType(Utility::Osc);
}

void MainWindow::deleteTrack()
{
    if (TableauCue *table = tableauCue())
        table->deleteTrackSelected();
    // As after adding a track, these follow the deletion so that they do not work from the old
    // set.
    refreshAutomationRegistry();
    rebuildOscRegistry();
}
