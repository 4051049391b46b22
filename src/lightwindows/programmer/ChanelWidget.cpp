/*
 * Hosts a ChannelWindow in the form's layout and replaces it whole whenever the texts are
 * translated again. The constructor and retranslateUi() share rebuildChannelWindow(), which
 * carries page and bank across and wires the new window's requests to this widget's signals. A
 * QPointer holds the window and reads null once it is deleted, so the model getters test it first.
 */
#include "lightwindows/programmer/ChanelWidget.h"

#include "lightwindows/programmer/ChannelWindow.h"
#include "lightwindows/programmer/Ui_ChanelWidget.h"

#include <QTabWidget>
#include <QVBoxLayout>

using Orvalis::Light::ChannelWindow;

ChanelWidget::ChanelWidget(QWidget *parent)
    : OrvWidget(parent)
    , m_ui(std::make_unique<Ui_ChanelWidget>())
{
    m_ui->setupUi(this);
    m_ui->tabWidget->hide();
    rebuildChannelWindow();
}

ChanelWidget::~ChanelWidget() = default;

void ChanelWidget::retranslateUi()
{
    m_ui->retranslateUi(this);
    m_ui->tabWidget->hide();
    rebuildChannelWindow();
}

ChannelWindow *ChanelWidget::channelWindow() const
{
    return m_channelWindow.data();
}

Orvalis::Light::LightPatch *ChanelWidget::patch() const
{
    return m_channelWindow ? m_channelWindow->patch() : nullptr;
}

Orvalis::Light::LightProgrammer *ChanelWidget::programmer() const
{
    return m_channelWindow ? m_channelWindow->programmer() : nullptr;
}

Orvalis::Light::LightSelectionManager *ChanelWidget::selectionManager() const
{
    return m_channelWindow ? m_channelWindow->selectionManager() : nullptr;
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
    // Null on the constructor's call: page then stays empty and showPage() is skipped.
    if (m_channelWindow) {
        page = m_channelWindow->currentPageName();
        bank = m_channelWindow->currentBank();
        m_ui->verticalLayout->removeWidget(m_channelWindow);
        m_channelWindow->shutdown();
        // Deleted at once, not later, which nulls the QPointer before the new window is assigned.
        delete m_channelWindow.data();
    }
    m_channelWindow = new ChannelWindow(this);
    Orvalis::Light::connectLightControllerToRenderEngine();
    m_ui->verticalLayout->addWidget(m_channelWindow);
    // These connections end with the window they come from, so each new window needs both again.
    connect(m_channelWindow, &ChannelWindow::storePaletteRequested, this, &ChanelWidget::storePaletteRequested);
    connect(m_channelWindow, &ChannelWindow::recordCueRequested, this, &ChanelWidget::recordCueRequested);
    if (!page.isEmpty())
        m_channelWindow->showPage(page, bank);
}
