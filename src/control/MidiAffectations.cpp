#include "control/MidiAffectations.h"

#include <QLabel>
#include <QVBoxLayout>

MidiAffectations::MidiAffectations(QWidget *parent)
    : OrvWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("midiCmd"));
    auto *layout = new QVBoxLayout(this);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    layout->addWidget(m_titleLabel);
    layout->addStretch();
    retranslateUi();
}

void MidiAffectations::retranslateUi()
{
    m_titleLabel->setText(tr("MIDI mappings"));
}
