#pragma once

#include <QHeaderView>

// Header of the cue grids: movable, clickable sections resized by hand.
class HeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit HeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);
    ~HeaderView() override;

signals:
    void scrollTabX(int x, bool needscroll);
    void scrollTabY(int y, bool needscroll);
};
