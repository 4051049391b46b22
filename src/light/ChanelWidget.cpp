/*
 * Hosts the channel window and swaps it for a new one when the widget is retranslated. The
 * constructor and retranslateUi() share one rebuild routine, which carries over page and bank,
 * ties the light controller to the render engine and forwards the window's two requests as this
 * widget's own signals.
 */
#include "light/ChanelWidget.h"

#include "light/ChannelWindow.h"

#include <QVBoxLayout>

using Orvalis::Light::ChannelWindow;

ChanelWidget::ChanelWidget(QWidget *parent)
    : OrvWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Needs the layout made above, since the rebuild adds the window through layout(). With no old
    // window, page stays empty and showPage() is skipped.
    rebuildChannelWindow();
}

ChanelWidget::~ChanelWidget() = default;

void ChanelWidget::retranslateUi()
{
    rebuildChannelWindow();
}

ChannelWindow *ChanelWidget::channelWindow() const
{
    return m_channelWindow.data();
}

void ChanelWidget::connectChannelWindow()
{
    if (m_channelWindow)
        Orvalis::Light::connectLightControllerToRenderEngine();
}

void ChanelWidget::rebuildChannelWindow()
{
    // The new window shows the page and bank the old one showed.
    QString page;
    int bank = 0;
    if (m_channelWindow) {
        page = m_channelWindow->currentPageName();
        bank = m_channelWindow->currentBank();
        layout()->removeWidget(m_channelWindow);
        m_channelWindow->shutdown();
        // Deleted at once, not later, so the old window is gone before its successor is made; the
        // QPointer turns null by itself.
        delete m_channelWindow.data();
    }
    m_channelWindow = new ChannelWindow(this);
    Orvalis::Light::connectLightControllerToRenderEngine();
    layout()->addWidget(m_channelWindow);
    connect(m_channelWindow, &ChannelWindow::storePaletteRequested, this, &ChanelWidget::storePaletteRequested);
    connect(m_channelWindow, &ChannelWindow::recordCueRequested, this, &ChanelWidget::recordCueRequested);
    if (!page.isEmpty())
        m_channelWindow->showPage(page, bank);
}
