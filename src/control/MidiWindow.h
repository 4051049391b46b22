#pragma once

#include "control/MidiMapping.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class MidiManager;
class MidiMappingModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableView;
class QTableWidget;
class QTableWidgetItem;
class QTimer;

// The operator's view of MIDI: input interfaces and which listen, the
// mapping table, the realtime filter, the learn status and a live monitor.
// It also writes and reads the show's "MidiMappings" object.
class MidiWindow : public QWidget
{
    Q_OBJECT
public:
    // On the process-wide MIDI manager unless another is given, which
    // must outlive the window.
    explicit MidiWindow(QWidget *parent = nullptr, MidiManager *manager = nullptr);
    ~MidiWindow() override;

    QJsonObject toJson() const;
    // Reads what it can; returns the problems met, one line each (empty
    // when none): mistyped or out-of-range numbers, elements that are no
    // mapping, mappings that repeat a target.
    QString loadFromJson(const QJsonObject &object);
    MidiMappingModel *mappingModel() const { return m_model; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void refreshDevicesTable();
    void onDeviceItemChanged(QTableWidgetItem *item);
    void onMappingsChanged(const QList<MidiMapping> &mappings);
    void showManagerMappings(const QList<MidiMapping> &mappings);
    void removeSelectedMappings();
    void learnSelectedMapping();
    void updateLearnStatus();
    void appendRawMidiDebugMessage(const QString &interfaceId, const QString &interfaceName, const QByteArray &bytes);
    void appendAvailabilityDebug(const QString &interfaceId, const QString &name, bool available);
    void appendLearnEnabledDebug(bool enabled);
    void appendLearnTargetDebug(const QString &parameterId);
    void appendLearnMappingDebug(const MidiMapping &mapping);
    void appendLearnReplacementDebug(const QString &targetParameterId);
    void appendMappingAppliedDebug(const QString &targetParameterId, double value);
    void clearMidiDebug();
    void resetMidiInIndicator();
    void syncRealtimeFilterControls();

private:
    void buildLayout();
    void connectControls();
    void applyTexts();
    void refillInterfaceFilter();
    void appendMonitorLine(const QString &text);
    void flushMonitor();

    MidiManager *m_manager = nullptr;
    MidiMappingModel *m_model = nullptr;
    QCheckBox *m_realtimeFilterCheck = nullptr;
    QLabel *m_minIntervalLabel = nullptr;
    QSpinBox *m_minIntervalSpin = nullptr;
    QLabel *m_smallDeltaLabel = nullptr;
    QSpinBox *m_smallDeltaSpin = nullptr;
    QLabel *m_interfacesLabel = nullptr;
    QPushButton *m_refreshButton = nullptr;
    QTableWidget *m_devicesTable = nullptr;
    QLabel *m_mappingsLabel = nullptr;
    QLabel *m_learnStatusLabel = nullptr;
    QPushButton *m_learnButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QTableView *m_mappingsView = nullptr;
    QLabel *m_monitorLabel = nullptr;
    QLabel *m_midiInIndicator = nullptr;
    QLabel *m_interfaceFilterLabel = nullptr;
    QComboBox *m_interfaceFilter = nullptr;
    QCheckBox *m_pauseCheck = nullptr;
    QCheckBox *m_autoScrollCheck = nullptr;
    QPushButton *m_clearButton = nullptr;
    QListWidget *m_monitorList = nullptr;
    QTimer *m_lampTimer = nullptr;
    QTimer *m_monitorTimer = nullptr;
    QStringList m_pendingLines;
    bool m_updatingDevices = false;
    bool m_pushingEdits = false;
    int m_maxDebugLines = 1000;
};
