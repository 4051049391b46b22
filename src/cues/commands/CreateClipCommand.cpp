#include "cues/commands/CreateClipCommand.h"

#include "cues/DefaultTable.h"

CreateClipCommand::CreateClipCommand(DefaultTable *table, int row, int column, int type,
                                     const QJsonObject &json, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_table(table)
    , m_row(row)
    , m_column(column)
    , m_type(type)
    , m_json(json)
{
}

CreateClipCommand::~CreateClipCommand() = default;

void CreateClipCommand::redo()
{
    if (!m_table)
        return;
    m_replacedJson = m_table->createClip(m_row, m_column, m_type, m_json);
}

void CreateClipCommand::undo()
{
    if (!m_table)
        return;
    // The clip as it was made: a redo brings back the same clip, id
    // included, rather than a fresh one.
    const QJsonObject made = m_table->deleteClip(m_row, m_column);
    if (!made.isEmpty())
        m_json = made;
    if (!m_replacedJson.isEmpty())
        m_table->createClip(m_row, m_column, m_type, m_replacedJson);
}
