#include "cues/commands/AddSceneCommand.h"

#include "cues/TableMaster.h"
#include "cues/TableauCue.h"

#include <QJsonArray>

namespace {

// A saved row back into row r of the grid: place, clips and texts. The
// clips are those the row held when the undo removed it (its master cell,
// with its name, on the scene table).
void restoreRow(DefaultTable *grid, const QJsonObject &json, int row)
{
    if (!grid || json.isEmpty())
        return;
    grid->chargerJsonRow(json, false, row);
    const QJsonArray clips = json.value(QStringLiteral("clips")).toArray();
    for (int i = 0; i < clips.size(); ++i) {
        const QJsonObject entry = clips.at(i).toObject();
        if (entry.contains(QStringLiteral("type")))
            grid->createClip(row, i, entry.value(QStringLiteral("type")).toInt(),
                             entry.value(QStringLiteral("clip")).toObject());
    }
    const QJsonArray items = json.value(QStringLiteral("items")).toArray();
    for (int i = 0; i < items.size(); ++i)
        grid->chargerJsonItem(items.at(i).toObject(), row, i);
}

} // namespace

AddSceneCommand::AddSceneCommand(TableauCue *table, int row, int visualIndex, QPointer<TableMaster> tableMaster,
                                 const QJsonObject &json, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_table(table)
    , m_row(row)
    , m_visualIndex(visualIndex)
    , m_tableMaster(tableMaster)
    , m_json(json)
{
}

AddSceneCommand::~AddSceneCommand() = default;

void AddSceneCommand::redo()
{
    if (!m_table)
        return;
    const int row = m_table->addScene(m_row, m_visualIndex);
    m_row = row;
    if (m_tableMaster)
        m_tableMaster->addScene(row, m_visualIndex);
    restoreRow(m_table, m_json, row);
    restoreRow(m_tableMaster, m_masterJson, row);
}

void AddSceneCommand::undo()
{
    if (!m_table)
        return;
    m_json = m_table->deleteScene(m_row);
    if (m_tableMaster)
        m_masterJson = m_tableMaster->deleteScene(m_row);
}
