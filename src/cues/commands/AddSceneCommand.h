#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QUndoCommand>

class TableMaster;
class TableauCue;

// Adds a scene row to the cue table and the scene table; undo removes it
// from both, keeping the rows' JSON so that a redo brings its texts back.
class AddSceneCommand : public QUndoCommand
{
public:
    AddSceneCommand(TableauCue *table, int row, int visualIndex, QPointer<TableMaster> tableMaster,
                    const QJsonObject &json, QUndoCommand *parent = nullptr);
    ~AddSceneCommand() override;

    void undo() override;
    void redo() override;
    int id() const override { return 1235; }
    bool mergeWith(const QUndoCommand *) override { return false; }

private:
    QPointer<TableauCue> m_table;
    int m_row;
    int m_visualIndex;
    QPointer<TableMaster> m_tableMaster;
    QJsonObject m_json;
    QJsonObject m_masterJson;
};
