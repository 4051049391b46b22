#pragma once

#include <QList>
#include <QString>

#include <memory>

class MidiInputQueue;

// The system's MIDI input ports, by index. Every call comes from the GUI
// thread; received messages go into the queue from the layer's own threads.
class MidiInputLayer
{
public:
    struct Port
    {
        QString name;
        quint32 deviceId = 0; // stable across runs for the same port
        // The port as the system lists it now, unique among the listed
        // ports (ALSA's client:port numbers kept); empty: name stands for it.
        QString systemName;

        bool operator==(const Port &other) const = default;
    };

    // A port as listed by the system ("alsa" or "jack"): the name without
    // ALSA's client:port numbers, which change between runs, and an id made
    // from the system and that name alone.
    static Port portFromListedName(const QString &system, const QString &listedName);

    virtual ~MidiInputLayer() = default;

    // Lists the ports anew; indexes refer to this list until the next call.
    // problem: why some input system offers nothing (empty when all is well).
    virtual QList<Port> ports(QString *problem) = 0;
    // The ports as ports() would list them now, for a watch on its own
    // thread: touches nothing the other calls use, and may keep its own
    // connections to the input systems from one call to the next. Called
    // from one thread at a time; cheap enough for every second.
    virtual QList<Port> watchPorts() = 0;
    // GUI thread, beside ports(): when the watch lost an input system (its
    // server went away), tries to reach it again; true when it is back.
    virtual bool reconnectWatch() { return false; }
    // Opens port index, sending its messages into queue under that index.
    virtual bool init(int index, MidiInputQueue *queue) = 0;
    virtual bool start(int index) = 0;
    virtual void stop(int index) = 0;
    virtual void free(int index) = 0;
    // Why the last init or start failed.
    virtual QString errorString() const = 0;
};

// ALSA sequencer and JACK input through RtMidi; never starts a JACK server.
std::unique_ptr<MidiInputLayer> makeSystemMidiInputLayer();
