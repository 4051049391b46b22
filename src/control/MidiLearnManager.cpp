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

bool MidiLearnManager::learnFromMessage(const QString &, const QString &, MidiMapping::MessageType, int, int,
                                        MidiMapping &, int *)
{
    return false;
}

void MidiLearnManager::startRowLearn(int row, const QString &)
{
    m_pendingRow = row;
}
