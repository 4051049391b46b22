#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QUndoCommand>

class TableauCue;

// Deletes a track column and its mixer track, keeping the track's JSON,
// its clips, place and width; undo puts them back.
class DeletePisteCommand : public QUndoCommand
{
public:
    DeletePisteCommand(TableauCue *table, int index, QUndoCommand *parent = nullptr);
    ~DeletePisteCommand() override;

    void undo() override;
    void redo() override;
    int id() const override { return 1236; }
    bool mergeWith(const QUndoCommand *) override { return false; }

private:
    QPointer<TableauCue> m_table;
    int m_index;
    QJsonObject m_json;
    int m_width = -1;
};
