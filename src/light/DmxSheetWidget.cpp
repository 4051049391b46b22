/*
 * Sets up a vertical layout without margins and puts nothing in it.
 */
#include "light/DmxSheetWidget.h"

#include <QVBoxLayout>

DmxSheetWidget::DmxSheetWidget(QWidget *parent)
    : OrvWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

DmxSheetWidget::~DmxSheetWidget() = default;
