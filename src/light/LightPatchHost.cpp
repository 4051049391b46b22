#include "light/LightPatchHost.h"

#include "light/LightController.h"
#include "light/LightPatch.h"

#include <QLabel>
#include <QVBoxLayout>

LightPatch::LightPatch(QWidget *parent)
    : OrvWidget(parent)
{
    m_titleLabel = new QLabel(this);
    m_countLabel = new QLabel(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_countLabel);
    layout->addStretch();

    m_patch = Orvalis::Light::LightController::instance()->patch();
    if (m_patch)
        connect(m_patch, &Orvalis::Light::LightPatch::patchChanged, this, &::LightPatch::refresh);
    retranslateUi();
}

LightPatch::~LightPatch() = default;

void LightPatch::retranslateUi()
{
    m_titleLabel->setText(tr("Light patch"));
    refresh();
}

void LightPatch::refresh()
{
    const int count = m_patch ? int(m_patch->fixtures().size()) : 0;
    m_countLabel->setText(tr("%n patched fixture(s)", nullptr, count));
}
