#include "control/MidiAffectations.h"

#include <QLabel>
#include <QVBoxLayout>

MidiAffectations::MidiAffectations(QWidget *parent)
    : OrvWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("midiCmd"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("MIDI mappings"), this);
    label->setObjectName(QStringLiteral("titleLabel"));
    layout->addWidget(label);
    layout->addStretch();
}
