#pragma once

#include <QPointer>
#include <QUndoCommand>

class TableMaster;
class TableauCue;

// Resizes a scene row on both scene tables. Consecutive resizes of the
// same row are one step: undo restores the height before the first, redo
// the height after the last.
class ResizeSceneCommand : public QUndoCommand
{
public:
    ResizeSceneCommand(TableauCue *table, QPointer<TableMaster> tableMaster, int logicalIndex, int oldSize,
                       int newSize, QUndoCommand *parent = nullptr);
    ~ResizeSceneCommand() override;

    void undo() override;
    void redo() override;
    int id() const override { return 1238; }
    bool mergeWith(const QUndoCommand *other) override;

private:
    void resizeTo(int size);

    QPointer<TableauCue> m_table;
    QPointer<TableMaster> m_tableMaster;
    int m_logicalIndex;
    int m_oldSize;
    int m_newSize;
};
