/*
 * Removes a scene row from the cue table and, if present, the master table, keeping one JSON
 * object for each. Undo inserts an empty row in both, corrects the preset and active rows, then
 * refills each row through restoreRow() and sets the height. Visual place and height are not taken
 * from the JSON but read from the table before deletion.
 */
#include "cues/commands/DeleteSceneCommand.h"

#include "cues/CueGridState.h"
#include "cues/TableMaster.h"
#include "cues/TableauCue.h"

#include <QHeaderView>
#include <QJsonArray>

namespace {

// The saved row's place, clips and texts back into row r of the grid.
void restoreRow(DefaultTable *grid, const QJsonObject &json, int row)
{
    if (!grid || json.isEmpty())
        return;
    grid->chargerJsonRow(json, false, row);
    const QJsonArray clips = json.value(QStringLiteral("clips")).toArray();
    // The position in the array is the column, so an entry without a type is skipped yet still
    // counts: a clip at position 3 goes to column 3.
    for (int i = 0; i < clips.size(); ++i) {
        const QJsonObject entry = clips.at(i).toObject();
        if (!entry.contains(QStringLiteral("type")))
            continue;
        grid->createClip(row, i, entry.value(QStringLiteral("type")).toInt(),
                         entry.value(QStringLiteral("clip")).toObject());
    }
    const QJsonArray items = json.value(QStringLiteral("items")).toArray();
    for (int i = 0; i < items.size(); ++i)
        grid->chargerJsonItem(items.at(i).toObject(), row, i);
}

} // namespace

DeleteSceneCommand::DeleteSceneCommand(TableauCue *table, int row, QPointer<TableMaster> tableMaster,
                                       QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_table(table)
    , m_row(row)
    , m_tableMaster(tableMaster)
{
}

DeleteSceneCommand::~DeleteSceneCommand() = default;

void DeleteSceneCommand::redo()
{
    if (!m_table)
        return;
    // Place and height can be read only while the row exists; a height of -1 makes undo() leave
    // the size alone.
    m_visualIndex = m_table->visualRow(m_row);
    const bool exists = m_row >= 0 && m_row < m_table->rowCount();
    m_height = exists ? m_table->verticalHeader()->sectionSize(m_row) : -1;
    m_json = m_table->deleteScene(m_row);
    m_masterJson = m_tableMaster ? m_tableMaster->deleteScene(m_row) : QJsonObject();
}

void DeleteSceneCommand::undo()
{
    if (!m_table || m_json.isEmpty())
        return;
    // Back at its own logical index, so later commands find their rows;
    // the preset and active rows stay on their scenes.
    const int preset = CueGridState::presetRowIndex();
    // Both are read before the insertion, so the shift below starts from the old numbering.
    const int active = CueGridState::activeRow();
    const int row = m_table->insertScene(m_row, m_visualIndex);
    // The next redo() deletes the row that was really inserted.
    m_row = row;
    if (m_tableMaster)
        m_tableMaster->insertScene(row, m_visualIndex);
    // Rows at or below the insertion point move down by one: with row 2 restored, a preset of 4
    // becomes 5, while an active row of 1, or -1, stays as it is.
    CueGridState::setPresetRow(preset >= row ? preset + 1 : preset);
    CueGridState::setActiveRow(active >= row ? active + 1 : active);
    restoreRow(m_table, m_json, row);
    restoreRow(m_tableMaster, m_masterJson, row);
    if (m_height > 0) {
        QHeaderView *masterHeader = m_tableMaster ? m_tableMaster->verticalHeader() : nullptr;
        // Held off so that resizing the master row does not call changeSceneHeight() in the middle
        // of the undo.
        if (masterHeader)
            QObject::disconnect(masterHeader, SIGNAL(sectionResized(int,int,int)), m_table,
                                SLOT(changeSceneHeight(int,int,int)));
        m_table->verticalHeader()->resizeSection(row, m_height);
        if (masterHeader) {
            masterHeader->resizeSection(row, m_height);
            QObject::connect(masterHeader, SIGNAL(sectionResized(int,int,int)), m_table,
                             SLOT(changeSceneHeight(int,int,int)), Qt::UniqueConnection);
        }
    }
}
