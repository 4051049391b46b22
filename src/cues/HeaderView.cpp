/*
 * Turns on section moving and clicking, which a plain QHeaderView leaves off.
 */
#include "cues/HeaderView.h"

HeaderView::HeaderView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{
    setSectionsMovable(true);
    setSectionResizeMode(QHeaderView::Interactive);
    setSectionsClickable(true);
}

HeaderView::~HeaderView() = default;
