#include "light/LightPatchHost.h"

#include "light/LightPatchWindow.h"

#include <QVBoxLayout>

LightPatch::LightPatch(QWidget *parent)
    : OrvWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("verticalLayout_2"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    rebuildWindow();
}

LightPatch::~LightPatch() = default;

void LightPatch::rebuildWindow()
{
    if (m_window) {
        m_layout->removeWidget(m_window);
        delete m_window;
        m_window = nullptr;
    }
    m_window = new Orvalis::Light::LightPatchWindow(this);
    m_layout->addWidget(m_window);
}

void LightPatch::retranslateUi()
{
    OrvWidget::retranslateUi();
    rebuildWindow();
}
