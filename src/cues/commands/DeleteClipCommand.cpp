/*
 * Swaps a clip for its JSON on redo and builds it again from that JSON on undo.
 */
#include "cues/commands/DeleteClipCommand.h"

#include "cues/Clip.h"
#include "cues/DefaultTable.h"

#include <QCoreApplication>

DeleteClipCommand::DeleteClipCommand(DefaultTable *table, int row, int column, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_table(table)
    , m_row(row)
    , m_column(column)
{
    // Read while the clip still exists, because createClip() needs the type beside the JSON; an
    // empty cell leaves -1.
    if (m_table && m_table->hasClipAt(row, column))
        m_type = m_table->clipTypeAt(row, column);
    setText(QCoreApplication::translate("DeleteClipCommand", "Delete a clip"));
}

DeleteClipCommand::~DeleteClipCommand() = default;

void DeleteClipCommand::redo()
{
    if (!m_table)
        return;
    m_json = m_table->deleteClip(m_row, m_column);
}

void DeleteClipCommand::undo()
{
    if (!m_table || m_json.isEmpty())
        return;
    m_table->createClip(m_row, m_column, m_type, m_json);
}
