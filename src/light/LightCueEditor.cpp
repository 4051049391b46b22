#include "light/LightCueEditor.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace Orvalis::Light {

LightCueEditor::LightCueEditor(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LightCueEditor"));
    auto *layout = new QVBoxLayout(this);
    m_titleLabel = new QLabel(this);
    layout->addWidget(m_titleLabel);
    layout->addStretch();
    retranslateUi();
}

LightCueEditor::~LightCueEditor() = default;

void LightCueEditor::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void LightCueEditor::retranslateUi()
{
    m_titleLabel->setText(tr("Light cue"));
}

} // namespace Orvalis::Light
