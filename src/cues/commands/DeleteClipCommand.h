#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QUndoCommand>

class DefaultTable;

// Deletes the clip of a cell, keeping its JSON; undo makes it again.
class DeleteClipCommand : public QUndoCommand
{
public:
    DeleteClipCommand(DefaultTable *table, int row, int column, QUndoCommand *parent = nullptr);
    ~DeleteClipCommand() override;

    void undo() override;
    void redo() override;
    int id() const override { return 1234; }
    bool mergeWith(const QUndoCommand *) override { return false; }

private:
    QPointer<DefaultTable> m_table;
    int m_row;
    int m_column;
    int m_type = -1;
    QJsonObject m_json;
};
