#pragma once

#include <QSharedPointer>
#include <QUndoStack>

// The program's undo stack: every undoable edit of a show goes onto the one
// returned by sharedUndoStack().
class UndoStack : public QUndoStack
{
    Q_OBJECT
public:
    explicit UndoStack(QObject *parent = nullptr);
};

// The process-wide stack, made by the history panel (UndoWidget) when it is
// built; empty before that. Lives until the last copy is gone.
QSharedPointer<UndoStack> sharedUndoStack();
