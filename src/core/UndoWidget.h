#pragma once

#include "core/OrvWidget.h"

#include <QPointer>

class UndoView;

// History panel of the main window. Building it makes a fresh shared undo
// stack (see sharedUndoStack()) and shows it; the stack outlives the panel.
class UndoWidget : public OrvWidget
{
    Q_OBJECT
public:
    explicit UndoWidget(QWidget *parent = nullptr);
    ~UndoWidget() override;

private:
    QPointer<UndoView> m_view;
};
