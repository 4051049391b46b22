#include "lightwindows/sheets/ChannelSheet.h"

#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/sheets/ChannelSheetWindow.h"

#include <QVBoxLayout>

using Orvalis::Light::ChannelSheetWindow;
using Orvalis::Light::LightController;

ChannelSheet::ChannelSheet(QWidget *parent)
    : OrvWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuildWindow();
}

ChannelSheet::~ChannelSheet()
{
    if (m_window)
        m_window->disconnectSources();
}

void ChannelSheet::rebuildWindow()
{
    if (m_window) {
        layout()->removeWidget(m_window);
        m_window->disconnectSources();
        delete m_window.data();
    }
    m_window = new ChannelSheetWindow(this);
    if (LightController *controller = LightController::instance()) {
        m_window->setPatch(controller->patch());
        m_window->setSelectionManager(controller->selectionManager());
        m_window->setRenderEngine(Orvalis::Light::LightRenderEngine::instance());
    }
    layout()->addWidget(m_window);
}

void ChannelSheet::retranslateUi()
{
    rebuildWindow();
}

ChannelSheetWindow *ChannelSheet::channelSheetWindow() const
{
    return m_window.data();
}

void ChannelSheet::setRenderEngine(Orvalis::Light::LightRenderEngine *engine)
{
    if (m_window)
        m_window->setRenderEngine(engine);
}

void ChannelSheet::setPatch(Orvalis::Light::LightPatch *patch)
{
    if (m_window)
        m_window->setPatch(patch);
}

void ChannelSheet::setSelectionManager(Orvalis::Light::LightSelectionManager *selectionManager)
{
    if (m_window)
        m_window->setSelectionManager(selectionManager);
}
