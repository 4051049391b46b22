/*
 * Keeps the process-wide undo stack in a function-local static. Each new panel puts a fresh stack
 * there and lists it; the panel's end leaves the stack in place.
 */
#include "core/UndoWidget.h"

#include "core/UndoStack.h"
#include "core/UndoView.h"

#include <QVBoxLayout>

namespace {

QSharedPointer<UndoStack> &sharedStackSlot()
{
    static QSharedPointer<UndoStack> stack;
    return stack;
}

} // namespace

QSharedPointer<UndoStack> sharedUndoStack()
{
    return sharedStackSlot();
}

UndoWidget::UndoWidget(QWidget *parent)
    : OrvWidget(parent)
{
    // A stack shared before is released once its last holder lets go.
    sharedStackSlot() = QSharedPointer<UndoStack>(new UndoStack);

    m_view = new UndoView(this);
    // The view gets a bare pointer; ownership stays with the shared slot.
    m_view->setStack(sharedStackSlot().data());

    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setLayout(layout);
}

UndoWidget::~UndoWidget()
{
    m_view.clear();
}
