#pragma once

#include "control/MidiFilterClock.h"
#include "control/MidiMapping.h"
#include "control/midiin/MidiInputLayer.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <utility>

class MidiInputQueue;
class MidiPortWatch;

// One MIDI input port as last listed, or a listened port that is gone.
struct MidiInputInterface
{
    // "%1:%2": the port's device id, the device index it was first listed
    // at; a port that moves or comes back keeps it for the session.
    QString id;
    QString name;
    int deviceIndex = -1; // -1: gone
    bool available = false; // listed now
    bool active = false; // listening: open, or reopened when a gone port returns

    bool operator==(const MidiInputInterface &other) const = default;
};

Q_DECLARE_METATYPE(MidiInputInterface)

// Reads the MIDI input ports, thins out bursts, and hands each message to
// MIDI learn or applies the matching mappings to their parameters. Lives on
// the GUI thread; only the input layer's callbacks run elsewhere.
class MidiManager : public QObject
{
    Q_OBJECT
public:
    // The process-wide manager on the system's MIDI input, made on first use.
    static MidiManager *instance();

    // A manager on the given input layer and filter clock, owning both; a
    // null clock is the monotonic clock.
    explicit MidiManager(std::unique_ptr<MidiInputLayer> layer, std::unique_ptr<MidiFilterClock> clock = {},
                         QObject *parent = nullptr);
    ~MidiManager() override;

    // The listed ports sorted by device index, then the listened ones that
    // are gone, in the order they went.
    QList<MidiInputInterface> inputDevices() const;

    static constexpr int kPortWatchIntervalMs = 1000;
    // Lists the ports every interval on a thread of its own and, when they
    // change, updates the list as refreshInputDevices does.
    void startPortWatch(int intervalMs = kPortWatchIntervalMs);
    // The list changes only by refreshInputDevices again.
    void stopPortWatch();

    QList<MidiMapping> mappings() const { return m_mappings; }
    // Keeps one mapping per target: a later one overwrites the earlier in
    // place, and the log names it. Always signals.
    void setMappings(const QList<MidiMapping> &mappings);
    // Points every mapping whose target the controllable parameter registry
    // knows under another id (an automation key that names a track by its
    // name) at that id; then as setMappings, when one changed.
    void useCurrentTargets();
    // The list setMappings keeps. Each mapping that overwrote an earlier
    // one on its target is reported in repeats as (its index, the earlier
    // one's index), indexes into the given list.
    static QList<MidiMapping> onePerTarget(const QList<MidiMapping> &mappings,
                                           QList<std::pair<qsizetype, qsizetype>> *repeats = nullptr);
    // Stores a learned mapping at row (or where its target is mapped, or at
    // the end); true when an existing entry was overwritten.
    bool storeLearnedMapping(const MidiMapping &mapping, int row);

    bool realtimeFilterEnabled() const { return m_realtimeFilterEnabled; }
    void setRealtimeFilterEnabled(bool enabled);
    int realtimeFilterMinIntervalMs() const { return m_realtimeFilterMinIntervalMs; }
    // Clamped to 0..1000.
    void setRealtimeFilterMinIntervalMs(int ms);
    int realtimeFilterSmallDelta() const { return m_realtimeFilterSmallDelta; }
    // Clamped to 0..127.
    void setRealtimeFilterSmallDelta(int delta);

    // A controller value 0..127 through the mapping's source and
    // destination ranges.
    static double scaleValue(const MidiMapping &mapping, int value);

public slots:
    // Lists the ports again. A port still listed keeps its id, and stays
    // open or is reopened at its new index; a listened port that is gone
    // stays in the list, unavailable, and is reopened when a port of its
    // name comes back.
    void refreshInputDevices();
    void setInterfaceActive(const QString &interfaceId, bool active);
    void setMidiLearnEnabled(bool enabled);
    void learnMappingAt(int row);
    void cancelRowLearn();
    void processIncomingMessage(const QString &interfaceId, MidiMapping::MessageType type, int channel, int number,
                                int value);
    void handleRawMessage(int deviceIndex, const QByteArray &bytes);

signals:
    void inputDevicesChanged();
    void interfaceStateChanged(const QString &interfaceId, bool active);
    // A listened port went, or came back and listens again.
    void interfaceAvailabilityChanged(const QString &interfaceId, const QString &name, bool available);
    void midiMessageReceived(const QString &interfaceId, MidiMapping::MessageType type, int channel, int number,
                             int value);
    void rawMidiMessageReceived(const QString &interfaceId, const QString &interfaceName, const QByteArray &bytes);
    void mappingsChanged(const QList<MidiMapping> &mappings);
    void mappingLearned(const MidiMapping &mapping);
    void mappingReplacedForTarget(const QString &targetParameterId);
    void midiMappingApplied(const QString &targetParameterId, double value);
    void midiLearnEnabledChanged(bool enabled);
    void realtimeFilterSettingsChanged();

private:
    // The realtime filter's memory of one (interface, type, channel, number).
    struct FilterEntry
    {
        int lastValue = -1;
        qint64 lastTimeMs = 0;
        int lastDelivered = -1;
        int trailingValue = -1; // a dropped value still to deliver, -1 none
        qint64 trailingDueMs = 0;
        QString interfaceId;
        MidiMapping::MessageType type = MidiMapping::Unknown;
        int channel = 0;
        int number = 0;
    };

    // A port that went, kept for the session so that it gets its id back.
    struct GonePort
    {
        quint32 deviceId = 0;
        MidiInputInterface port; // active: to reopen when it returns
        bool said = false; // its going was told
    };

    bool openPort(int index);
    void closePort(int index);
    void closeAllPorts();
    bool passesRealtimeFilter(const QString &interfaceId, MidiMapping::MessageType type, int channel, int number,
                              int value);
    void clearFilterState();
    void scheduleTrailing();
    void deliverTrailing();
    void deliver(const QString &interfaceId, MidiMapping::MessageType type, int channel, int number, int value);
    void reportOverflow();

    std::unique_ptr<MidiInputLayer> m_layer;
    std::unique_ptr<MidiFilterClock> m_clock;
    MidiInputQueue *m_queue = nullptr;
    std::unique_ptr<MidiPortWatch> m_watch;
    QTimer *m_reconnectTimer = nullptr;

    QList<MidiInputLayer::Port> m_listed; // by device index
    QList<GonePort> m_gone;
    QHash<int, MidiInputInterface> m_interfaces;
    QHash<QString, int> m_interfaceIndexes;
    QSet<int> m_openDevices;
    QList<MidiMapping> m_mappings;
    QHash<QString, FilterEntry> m_filterState;
    QString m_lastLayerProblem;
    bool m_overflowReported = false;

    bool m_realtimeFilterEnabled = true;
    int m_realtimeFilterMinIntervalMs = 8;
    int m_realtimeFilterSmallDelta = 1;
};
