#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QUndoCommand>

class DefaultTable;

// Creates a clip of a kind in a cell of a grid from its JSON; undo removes
// it and brings back the clip it replaced. A redo after an undo makes the
// clip that the undo removed.
class CreateClipCommand : public QUndoCommand
{
public:
    CreateClipCommand(DefaultTable *table, int row, int column, int type, const QJsonObject &json,
                      QUndoCommand *parent = nullptr);
    ~CreateClipCommand() override;

    void undo() override;
    void redo() override;
    int id() const override { return 1233; }
    bool mergeWith(const QUndoCommand *) override { return false; }

private:
    QPointer<DefaultTable> m_table;
    int m_row;
    int m_column;
    int m_type;
    QJsonObject m_json;
    QJsonObject m_replacedJson;
};
