/*
 * Builds its sheet window through fillHost(), which lays it out in this widget and connects it
 * before returning.
 */
#include "light/ChannelSheet.h"

#include "light/ChannelSheetWindow.h"

ChannelSheet::ChannelSheet(QWidget *parent)
    : OrvWidget(parent)
{
    m_sheetWindow = Orvalis::Light::ChannelSheetWindow::fillHost(this);
}

ChannelSheet::~ChannelSheet() = default;

Orvalis::Light::ChannelSheetWindow *ChannelSheet::sheetWindow() const
{
    return m_sheetWindow.data();
}
