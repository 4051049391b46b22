#pragma once

#include "control/MidiMapping.h"

#include <QObject>

// The process-wide MIDI learn switch.
class MidiLearnManager : public QObject
{
    Q_OBJECT
public:
    // Created on first use, never deleted.
    static MidiLearnManager *instance();

    bool isLearnEnabled() const { return m_learnEnabled; }
    QString currentTargetAddress() const { return m_currentTargetAddress; }
    int pendingRow() const { return m_pendingRow; }

    // True when the message made a mapping for the waiting target: mapping
    // (and row, the mapping row to replace or -1) are then filled.
    bool learnFromMessage(const QString &interfaceId, const QString &interfaceName, MidiMapping::MessageType type,
                          int channel, int number, MidiMapping &mapping, int *row = nullptr);

signals:
    void learnEnabledChanged(bool enabled);

public slots:
    // Signals only a change.
    void setLearnEnabled(bool enabled);
    void startRowLearn(int row, const QString &targetParameterId);
    void cancelRowLearn() { m_pendingRow = -1; }

private:
    explicit MidiLearnManager(QObject *parent = nullptr);

    bool m_learnEnabled = false;
    QString m_currentTargetAddress;
    int m_pendingRow = -1;
};
