#pragma once

#include <QObject>

// The process-wide MIDI learn switch.
class MidiLearnManager : public QObject
{
    Q_OBJECT
public:
    // Created on first use, never deleted.
    static MidiLearnManager *instance();

    bool isLearnEnabled() const { return m_learnEnabled; }

signals:
    void learnEnabledChanged(bool enabled);

public slots:
    // Signals only a change.
    void setLearnEnabled(bool enabled);

private:
    explicit MidiLearnManager(QObject *parent = nullptr);

    bool m_learnEnabled = false;
};
