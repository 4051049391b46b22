#include "light/DmxSheetWidget.h"

#include "light/ChannelSheetWindow.h"

#include <QVBoxLayout>

DmxSheetWidget::DmxSheetWidget(QWidget *parent)
    : OrvWidget(parent)
{
    m_sheetWindow = new Orvalis::Light::ChannelSheetWindow(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_sheetWindow);
    m_sheetWindow->connectSources();
}

DmxSheetWidget::~DmxSheetWidget() = default;

Orvalis::Light::ChannelSheetWindow *DmxSheetWidget::sheetWindow() const
{
    return m_sheetWindow.data();
}
