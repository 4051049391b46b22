#pragma once

#include <QPointer>
#include <QUndoCommand>

class TableauCue;

// Resizes a track column and its mixer strip. Consecutive resizes of the
// same column are one step: undo restores the width before the first,
// redo the width after the last.
class ResizeTrackCommand : public QUndoCommand
{
public:
    ResizeTrackCommand(TableauCue *table, int logicalIndex, int oldSize, int newSize,
                       QUndoCommand *parent = nullptr);
    ~ResizeTrackCommand() override;

    void undo() override;
    void redo() override;
    int id() const override { return 1238; }
    bool mergeWith(const QUndoCommand *other) override;

private:
    void resizeTo(int size);

    QPointer<TableauCue> m_table;
    int m_logicalIndex;
    int m_oldSize;
    int m_newSize;
};
