#include "control/MidiLearnManager.h"

MidiLearnManager *MidiLearnManager::instance()
{
    static MidiLearnManager *manager = new MidiLearnManager;
    return manager;
}

MidiLearnManager::MidiLearnManager(QObject *parent)
    : QObject(parent)
{
}

void MidiLearnManager::setLearnEnabled(bool enabled)
{
    if (m_learnEnabled == enabled)
        return;
    m_learnEnabled = enabled;
    emit learnEnabledChanged(enabled);
}
