#include "light/DmxSheetWidget.h"

#include "light/ChannelSheetWindow.h"

DmxSheetWidget::DmxSheetWidget(QWidget *parent)
    : OrvWidget(parent)
{
    m_sheetWindow = Orvalis::Light::ChannelSheetWindow::fillHost(this);
}

DmxSheetWidget::~DmxSheetWidget() = default;

Orvalis::Light::ChannelSheetWindow *DmxSheetWidget::sheetWindow() const
{
    return m_sheetWindow.data();
}
