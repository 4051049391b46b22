#pragma once

#include <QUndoView>

// List of the undo history; choosing an entry undoes or redoes up to it.
class UndoView : public QUndoView
{
    Q_OBJECT
public:
    explicit UndoView(QWidget *parent = nullptr);
};
