/*
 * Hands the parent to OrvWidget and adds no behaviour of its own.
 */
#include "core/CentralWidget.h"

CentralWidget::CentralWidget(QWidget *parent)
    : OrvWidget(parent)
{
}

CentralWidget::~CentralWidget() = default;
