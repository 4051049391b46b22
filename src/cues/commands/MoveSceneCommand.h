/*
 * Declares an undo step that keeps a row's logical index and its two visual places.
 */
#pragma once

#include <QPointer>
#include <QUndoCommand>

class TableMaster;
class TableauCue;

// Moves a scene row to another visual position on both scene tables.
class MoveSceneCommand : public QUndoCommand
{
public:
    MoveSceneCommand(TableauCue *table, QPointer<TableMaster> tableMaster, int logicalIndex, int oldVisualIndex,
                     int newVisualIndex, QUndoCommand *parent = nullptr);
    ~MoveSceneCommand() override;

    void undo() override;
    void redo() override;
    int id() const override { return 1237; }
    // Refusing to merge keeps each move a separate undo step, even between neighbours with the
    // same id.
    bool mergeWith(const QUndoCommand *) override { return false; }

private:
    void moveTo(int visualIndex);

    // These become null when a table is destroyed, which moveTo() checks before use.
    QPointer<TableauCue> m_table;
    QPointer<TableMaster> m_tableMaster;
    int m_logicalIndex;
    int m_oldVisualIndex;
    int m_newVisualIndex;
};
