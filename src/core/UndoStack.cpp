/*
 * Hands the parent to QUndoStack and adds no behaviour of its own.
 */
#include "core/UndoStack.h"

UndoStack::UndoStack(QObject *parent)
    : QUndoStack(parent)
{
}
