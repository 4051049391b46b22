#include "control/midiin/MidiInputLayer.h"
#include "control/midiin/MidiInputQueue.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <jack/jack.h>
#include <rtmidi/RtMidi.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char *kClientName = "Orvalis";

void quietJack(const char *) {}

// A show program never launches a sound server by itself, and libjack's
// complaints about a missing one are not the operator's business.
void prepareJack()
{
    static std::once_flag once;
    std::call_once(once, [] {
        setenv("JACK_NO_START_SERVER", "1", 0);
        jack_set_error_function(quietJack);
        jack_set_info_function(quietJack);
    });
}

// FNV-1a: the same name gives the same id in every run.
quint32 stableId(const QByteArray &text)
{
    quint32 hash = 2166136261u;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

// RtMidi reports its errors here instead of printing or throwing.
void keepError(RtMidiError::Type, const std::string &text, void *user)
{
    *static_cast<std::string *>(user) = text;
}

// RtMidi prints its construction errors before it throws or goes on: the
// text becomes the error instead.
std::unique_ptr<RtMidiIn> makeInput(RtMidi::Api api, std::string *printed)
{
    std::ostringstream text;
    std::streambuf *previous = std::cerr.rdbuf(text.rdbuf());
    std::unique_ptr<RtMidiIn> input;
    try {
        input = std::make_unique<RtMidiIn>(api, kClientName);
    } catch (const RtMidiError &error) {
        std::cerr.rdbuf(previous);
        *printed = error.getMessage();
        return nullptr;
    }
    std::cerr.rdbuf(previous);
    *printed = QString::fromStdString(text.str()).trimmed().toStdString();
    return input;
}

bool alsaSequencerPresent()
{
    return QFileInfo::exists(QStringLiteral("/dev/snd/seq"));
}

struct OpenPort
{
    std::unique_ptr<RtMidiIn> input;
    MidiInputQueue *queue = nullptr;
    int index = -1;
    unsigned int apiPort = 0;
    std::string error;
    bool jack = false;
    unsigned jackEpoch = 0; // of the JACK server it was opened on
};

// A JACK port whose server went away is never closed nor destroyed: libjack
// crashes on it. It is kept here, reachable, until the process ends.
void abandon(std::shared_ptr<OpenPort> port)
{
    static auto *abandoned = new std::vector<std::shared_ptr<OpenPort>>;
    abandoned->push_back(std::move(port));
}

// The input callback: RtMidi's thread (JACK's real-time cycle on JACK).
void received(double, std::vector<unsigned char> *message, void *user)
{
    auto *port = static_cast<OpenPort *>(user);
    if (!port || !message || message->empty())
        return;
    port->queue->push(port->index, message->data(), message->size());
}

// The watch's own connections, kept from one listing to the next: making
// an ALSA or JACK client every second would cost more than the listing.
// list() runs on the watch's thread.
class PortWatchProbes
{
public:
    ~PortWatchProbes() { closeJack(); }

    QList<MidiInputLayer::Port> list()
    {
        QList<MidiInputLayer::Port> result;
        listAlsa(&result);
        listJack(&result);
        return result;
    }

private:
    void listAlsa(QList<MidiInputLayer::Port> *result)
    {
        if (!alsaSequencerPresent()) {
            m_alsa.reset();
            return;
        }
        std::string error;
        if (!m_alsa) {
            m_alsa = makeInput(RtMidi::LINUX_ALSA, &error);
            if (!m_alsa || !error.empty()) {
                m_alsa.reset();
                return;
            }
            m_alsa->setErrorCallback(keepError, &m_alsaError);
        }
        try {
            const unsigned int count = m_alsa->getPortCount();
            for (unsigned int i = 0; i < count; ++i) {
                // Empty: gone since it was counted; the next listing sees it.
                const std::string name = m_alsa->getPortName(i);
                if (!name.empty())
                    result->append(
                        MidiInputLayer::portFromListedName(QStringLiteral("alsa"), QString::fromStdString(name)));
            }
        } catch (const RtMidiError &) {
            m_alsa.reset();
        }
    }

    // Through JACK itself: RtMidi's client does not learn that its server went.
    void listJack(QList<MidiInputLayer::Port> *result)
    {
        const std::lock_guard lock(m_jackMutex);
        if (!m_jack || m_jackGone.load(std::memory_order_acquire))
            return;
        const char **ports = jack_get_ports(m_jack, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput);
        if (!ports)
            return;
        for (const char **name = ports; *name; ++name)
            result->append(MidiInputLayer::portFromListedName(QStringLiteral("jack"), QString::fromUtf8(*name)));
        jack_free(ports);
    }

    static void jackShutdown(void *probes)
    {
        auto *self = static_cast<PortWatchProbes *>(probes);
        self->m_jackGone.store(true, std::memory_order_release);
        self->m_jackEpoch.fetch_add(1, std::memory_order_acq_rel);
    }

    void closeJack()
    {
        // A client whose server went away is dropped, not closed: closing
        // it crashes inside libjack.
        if (m_jack && !m_jackGone.load(std::memory_order_acquire))
            jack_client_close(m_jack);
        else if (m_jack)
            m_jackLost = true;
        m_jack = nullptr;
    }

public:
    // Changes each time the JACK server this watch is connected to goes away.
    unsigned jackEpoch() const { return m_jackEpoch.load(std::memory_order_acquire); }

    // GUI thread, beside the other JACK clients of the program: libjack's
    // clients are opened and closed from one thread only. The watch lists
    // through this client while it lasts; a server that appears later is
    // found by the next listing on the GUI thread.
    void connectJack()
    {
        const std::lock_guard lock(m_jackMutex);
        if (m_jack && m_jackGone.load(std::memory_order_acquire))
            closeJack();
        if (m_jack)
            return;
        prepareJack();
        m_jackGone.store(false, std::memory_order_release);
        m_jack = jack_client_open(kClientName, JackNoStartServer, nullptr);
        if (m_jack) {
            jack_on_shutdown(m_jack, jackShutdown, this);
            m_jackLost = false;
        }
    }

    // GUI thread: after the server went away, a new client once it is back.
    bool reconnectJack()
    {
        {
            const std::lock_guard lock(m_jackMutex);
            if (!m_jackLost && !(m_jack && m_jackGone.load(std::memory_order_acquire)))
                return false;
        }
        connectJack();
        const std::lock_guard lock(m_jackMutex);
        return m_jack != nullptr;
    }

private:
    std::unique_ptr<RtMidiIn> m_alsa;
    std::string m_alsaError;
    std::mutex m_jackMutex;
    jack_client_t *m_jack = nullptr;
    std::atomic<bool> m_jackGone{false};
    std::atomic<unsigned> m_jackEpoch{0};
    bool m_jackLost = false; // its server went away; guarded by m_jackMutex
};

class RtMidiInputLayer : public MidiInputLayer
{
public:
    ~RtMidiInputLayer() override
    {
        for (auto &port : m_open) {
            if (port && onDeadServer(*port))
                abandon(std::move(port));
            else if (port)
                port->input->closePort();
        }
    }

    QList<Port> watchPorts() override { return m_probes.list(); }
    bool reconnectWatch() override { return m_probes.reconnectJack(); }

    QList<Port> ports(QString *problem) override
    {
        m_listed.clear();
        QList<Port> result;
        QStringList problems;
        list(RtMidi::LINUX_ALSA, "alsa", &result, &problems);
        prepareJack();
        list(RtMidi::UNIX_JACK, "jack", &result, &problems);
        m_probes.connectJack();
        if (problem)
            *problem = problems.join(QStringLiteral("; "));
        return result;
    }

    bool init(int index, MidiInputQueue *queue) override
    {
        m_error.clear();
        if (index < 0 || index >= m_listed.size()) {
            m_error = QStringLiteral("no such port");
            return false;
        }
        const Listed &listed = m_listed.at(index);
        if (listed.api == RtMidi::UNIX_JACK)
            prepareJack();
        auto port = std::make_unique<OpenPort>();
        port->queue = queue;
        port->index = index;
        std::string printed;
        port->input = makeInput(listed.api, &printed);
        if (!port->input) {
            m_error = QString::fromStdString(printed);
            return false;
        }
        port->input->setErrorCallback(keepError, &port->error);
        port->jack = listed.api == RtMidi::UNIX_JACK;
        port->jackEpoch = m_probes.jackEpoch();
        // The ports may have moved since they were listed: find this one again.
        const unsigned int count = port->input->getPortCount();
        bool found = false;
        for (unsigned int i = 0; i < count && !found; ++i) {
            if (QString::fromStdString(port->input->getPortName(i)) == listed.fullName) {
                port->apiPort = i;
                found = true;
            }
        }
        if (!found) {
            m_error = port->error.empty() ? QStringLiteral("the port is gone") : QString::fromStdString(port->error);
            return false;
        }
        port->input->ignoreTypes(true, false, false);
        port->input->setCallback(received, port.get());
        m_open.insert(index, std::shared_ptr<OpenPort>(std::move(port)));
        return true;
    }

    bool start(int index) override
    {
        m_error.clear();
        const auto port = m_open.value(index);
        if (!port) {
            m_error = QStringLiteral("not initialised");
            return false;
        }
        port->error.clear();
        port->input->openPort(port->apiPort, "MIDI in");
        if (!port->input->isPortOpen()) {
            m_error = port->error.empty() ? QStringLiteral("cannot open the port") : QString::fromStdString(port->error);
            return false;
        }
        return true;
    }

    void stop(int index) override
    {
        if (const auto port = m_open.value(index); port && !onDeadServer(*port))
            port->input->closePort();
    }

    void free(int index) override
    {
        std::shared_ptr<OpenPort> port = m_open.take(index);
        if (port && onDeadServer(*port))
            abandon(std::move(port));
    }

    QString errorString() const override { return m_error; }

private:
    bool onDeadServer(const OpenPort &port) const { return port.jack && port.jackEpoch != m_probes.jackEpoch(); }

    struct Listed
    {
        RtMidi::Api api;
        QString fullName;
    };

    void list(RtMidi::Api api, const QByteArray &prefix, QList<Port> *result, QStringList *problems)
    {
        const QString system = api == RtMidi::LINUX_ALSA ? QStringLiteral("ALSA sequencer") : QStringLiteral("JACK");
        if (api == RtMidi::LINUX_ALSA && !alsaSequencerPresent()) {
            problems->append(QStringLiteral("%1: no /dev/snd/seq").arg(system));
            return;
        }
        std::string error;
        std::unique_ptr<RtMidiIn> input = makeInput(api, &error);
        if (!input || !error.empty()) {
            const QString text = QString::fromStdString(error);
            problems->append(api == RtMidi::UNIX_JACK && text.contains(QLatin1String("not running"))
                                 ? QStringLiteral("JACK: no server running")
                                 : QStringLiteral("%1: %2").arg(system, text));
            return;
        }
        RtMidiIn &probe = *input;
        try {
            probe.setErrorCallback(keepError, &error);
            const unsigned int count = probe.getPortCount();
            if (!error.empty()) {
                problems->append(QStringLiteral("%1: %2").arg(system, QString::fromStdString(error)));
                return;
            }
            for (unsigned int i = 0; i < count; ++i) {
                const QString fullName = QString::fromStdString(probe.getPortName(i));
                result->append(portFromListedName(QString::fromLatin1(prefix), fullName));
                m_listed.append({api, fullName});
            }
        } catch (const RtMidiError &e) {
            problems->append(QStringLiteral("%1: %2").arg(system, QString::fromStdString(e.getMessage())));
        }
    }

    QList<Listed> m_listed;
    QHash<int, std::shared_ptr<OpenPort>> m_open;
    PortWatchProbes m_probes;
    QString m_error;
};

} // namespace

MidiInputLayer::Port MidiInputLayer::portFromListedName(const QString &system, const QString &listedName)
{
    // Per thread: the port watch lists on its own.
    static thread_local const QRegularExpression alsaNumbers(QStringLiteral("\\s+\\d+:\\d+$"));
    QString name = listedName;
    if (system == QLatin1String("alsa"))
        name.remove(alsaNumbers);
    return {name, stableId(system.toUtf8() + ':' + name.toUtf8()), system + QLatin1Char(':') + listedName};
}

std::unique_ptr<MidiInputLayer> makeSystemMidiInputLayer()
{
    return std::make_unique<RtMidiInputLayer>();
}
