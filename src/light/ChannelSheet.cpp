#include "light/ChannelSheet.h"

#include "light/ChannelSheetWindow.h"

#include <QVBoxLayout>

ChannelSheet::ChannelSheet(QWidget *parent)
    : OrvWidget(parent)
{
    m_sheetWindow = new Orvalis::Light::ChannelSheetWindow(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_sheetWindow);
    m_sheetWindow->connectSources();
}

ChannelSheet::~ChannelSheet() = default;

Orvalis::Light::ChannelSheetWindow *ChannelSheet::sheetWindow() const
{
    return m_sheetWindow.data();
}
