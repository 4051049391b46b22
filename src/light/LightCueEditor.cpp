#include "light/LightCueEditor.h"

#include <QLabel>
#include <QVBoxLayout>

namespace Orvalis::Light {

LightCueEditor::LightCueEditor(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LightCueEditor"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Light cue"), this));
    layout->addStretch();
}

LightCueEditor::~LightCueEditor() = default;

} // namespace Orvalis::Light
