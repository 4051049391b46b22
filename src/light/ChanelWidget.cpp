#include "light/ChanelWidget.h"

#include "light/ChannelWindow.h"
#include "light/LightController.h"
#include "light/LightRenderEngine.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using Orvalis::Light::ChannelWindow;
using Orvalis::Light::LightController;
using Orvalis::Light::LightRenderEngine;

ChanelWidget::ChanelWidget(QWidget *parent)
    : OrvWidget(parent)
{
    m_channelWindow = new ChannelWindow(this);
    m_storePaletteButton = new QPushButton(this);
    m_storePaletteButton->setObjectName(QStringLiteral("storePaletteButton"));
    m_recordCueButton = new QPushButton(this);
    m_recordCueButton->setObjectName(QStringLiteral("recordCueButton"));
    connect(m_storePaletteButton, &QPushButton::clicked, this, &ChanelWidget::storePaletteRequested);
    connect(m_recordCueButton, &QPushButton::clicked, this, &ChanelWidget::recordCueRequested);

    auto *buttons = new QHBoxLayout();
    buttons->addWidget(m_storePaletteButton);
    buttons->addWidget(m_recordCueButton);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_channelWindow);
    layout->addLayout(buttons);
    retranslateUi();
}

ChanelWidget::~ChanelWidget() = default;

void ChanelWidget::retranslateUi()
{
    m_storePaletteButton->setText(tr("Store Palette"));
    m_recordCueButton->setText(tr("Record Cue"));
}

ChannelWindow *ChanelWidget::channelWindow() const
{
    return m_channelWindow.data();
}

void ChanelWidget::connectChannelWindow()
{
    if (!m_channelWindow)
        return;
    LightController *controller = LightController::instance();
    m_channelWindow->connectSources(controller->selectionManager(), controller->programmer(),
                                    LightRenderEngine::instance());
}
