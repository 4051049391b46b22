#pragma once

#include "control/MidiMapping.h"

#include <QObject>
#include <QPointer>

class QWidget;

// The process-wide MIDI learn state. Armed, it watches the application's
// events: a click on a control tagged with "orvalisParameterAddress" makes
// that parameter the target (the control is framed in yellow, the click
// still reaches it), Escape disarms. The next MIDI message handed over by
// the MIDI manager then builds the mapping and disarms.
class MidiLearnManager : public QObject
{
    Q_OBJECT
public:
    // Created on first use, never deleted.
    static MidiLearnManager *instance();

    bool isLearnEnabled() const { return m_learnEnabled; }
    QString currentTargetAddress() const { return m_currentTargetAddress; }
    int pendingRow() const { return m_pendingRow; }
    // The control under the yellow frame, null when none.
    QWidget *highlightedWidget() const { return m_highlightedWidget.data(); }

    // True when the message made a mapping for the waiting target: mapping
    // (and row, the mapping row to replace or -1) are then filled.
    bool learnFromMessage(const QString &interfaceId, const QString &interfaceName, MidiMapping::MessageType type,
                          int channel, int number, MidiMapping &mapping, int *row = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void learnEnabledChanged(bool enabled);
    void currentTargetAddressChanged(const QString &address);
    void targetSelected(const QString &address);
    void mappingCreated(const MidiMapping &mapping);

public slots:
    // Signals only a change.
    void setLearnEnabled(bool enabled);
    void setCurrentTargetAddress(const QString &address);
    void clearCurrentTargetAddress();
    // Arms learn for an existing mapping row with that row's target.
    void startRowLearn(int row, const QString &targetParameterId);
    void cancelRowLearn() { m_pendingRow = -1; }

private:
    explicit MidiLearnManager(QObject *parent = nullptr);
    void highlight(QWidget *widget);
    void removeHighlight();

    bool m_learnEnabled = false;
    // The press handled last (compared, never read).
    const void *m_lastPress = nullptr;
    quint64 m_lastPressTime = 0;
    QString m_currentTargetAddress;
    int m_pendingRow = -1;
    QPointer<QWidget> m_highlightedWidget;
    QPointer<QWidget> m_highlightFrame;
};
