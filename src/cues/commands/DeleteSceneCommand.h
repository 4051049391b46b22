#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QUndoCommand>

class TableMaster;
class TableauCue;

// Deletes a scene row from the cue table and the scene table, keeping both
// rows' JSON, clips, place and height; undo puts it all back.
class DeleteSceneCommand : public QUndoCommand
{
public:
    DeleteSceneCommand(TableauCue *table, int row, QPointer<TableMaster> tableMaster,
                       QUndoCommand *parent = nullptr);
    ~DeleteSceneCommand() override;

    void undo() override;
    void redo() override;
    int id() const override { return 1236; }
    bool mergeWith(const QUndoCommand *) override { return false; }

private:
    QPointer<TableauCue> m_table;
    int m_row;
    int m_visualIndex = -1;
    QPointer<TableMaster> m_tableMaster;
    QJsonObject m_json;
    QJsonObject m_masterJson;
    int m_height = -1;
};
