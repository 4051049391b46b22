#pragma once

#include <QPointer>
#include <QUndoCommand>

class TableauCue;

// Moves a track column to another visual position, and its mixer strip
// with it.
class MoveTrackCommand : public QUndoCommand
{
public:
    MoveTrackCommand(TableauCue *table, int logicalIndex, int oldVisualIndex, int newVisualIndex,
                     QUndoCommand *parent = nullptr);
    ~MoveTrackCommand() override;

    void undo() override;
    void redo() override;
    int id() const override { return 1237; }
    bool mergeWith(const QUndoCommand *) override { return false; }

private:
    void moveTo(int visualIndex);

    QPointer<TableauCue> m_table;
    int m_logicalIndex;
    int m_oldVisualIndex;
    int m_newVisualIndex;
};
