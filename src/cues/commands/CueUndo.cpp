/*
 * Routes commands and macro brackets to the shared undo stack when there is one.
 */
#include "cues/commands/CueUndo.h"

#include "core/UndoStack.h"

#include <memory>

void CueUndo::push(QUndoCommand *command)
{
    if (!command)
        return;
    const QSharedPointer<UndoStack> stack = sharedUndoStack();
    if (stack) {
        stack->push(command);
        return;
    }
    // With no stack to own it, the command is freed on return, so this edit cannot be undone.
    std::unique_ptr<QUndoCommand> owned(command);
    owned->redo();
}

void CueUndo::beginMacro(const QString &text)
{
    if (const QSharedPointer<UndoStack> stack = sharedUndoStack())
        stack->beginMacro(text);
}

void CueUndo::endMacro()
{
    if (const QSharedPointer<UndoStack> stack = sharedUndoStack())
        stack->endMacro();
}
