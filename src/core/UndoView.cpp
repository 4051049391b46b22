/*
 * Hands the parent to QUndoView and adds no behaviour of its own.
 */
#include "core/UndoView.h"

UndoView::UndoView(QWidget *parent)
    : QUndoView(parent)
{
}
