/*
 * Holds the settings and live state common to DMX outputs and announces their changes by signals.
 * Setters write into one descriptor and emit only when a value really changed. Open state and last
 * error are kept in members of their own and mirrored into the descriptor, so subclasses must go
 * through setOpen and setError to keep both in step. Serial outputs also get shared checks to run
 * before sending and a common way to fail an open.
 */
#include "light/output/DmxInterface.h"

#include "light/model/DmxUniverse.h"
#include "light/output/DmxInterfaceTypes.h"

#include <QDebug>

namespace {

// Returns true only when the field was changed. The setters emit on that result, so a listener
// that writes the same value back causes no endless round of signals.
template<typename T>
bool storeIfChanged(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

DmxInterface::DmxInterface(const DmxInterfaceDescriptor &descriptor, QObject *parent)
    : QObject(parent)
    , m_descriptor(descriptor)
{
}

DmxInterface::~DmxInterface() = default;

void DmxInterface::setName(const QString &name)
{
    if (storeIfChanged(m_descriptor.name, name))
        emit statusChanged();
}

void DmxInterface::setUniverse(int universe)
{
    using Orvalis::Light::DmxUniverse;
    if (universe < DmxUniverse::MinUniverse || universe > DmxUniverse::MaxUniverse) {
        qWarning() << "DmxInterface: invalid universe" << universe << "- clamping";
        // An out-of-range number is moved to the nearer limit, not rejected.
        universe = universe < DmxUniverse::MinUniverse ? DmxUniverse::MinUniverse : DmxUniverse::MaxUniverse;
    }
    if (storeIfChanged(m_descriptor.universe, universe))
        emit statusChanged();
}

void DmxInterface::setEnabled(bool enabled)
{
    if (storeIfChanged(m_descriptor.enabled, enabled))
        emit statusChanged();
}

void DmxInterface::setDirectionMode(int mode)
{
    if (storeIfChanged(m_descriptor.directionMode, mode))
        emit statusChanged();
}

void DmxInterface::setTargetAddress(const QString &address)
{
    if (storeIfChanged(m_descriptor.targetAddress, address))
        emit statusChanged();
}

void DmxInterface::setTargetPort(quint16 port)
{
    if (storeIfChanged(m_descriptor.targetPort, port))
        emit statusChanged();
}

void DmxInterface::setTargetSerialPort(const QString &port)
{
    if (storeIfChanged(m_descriptor.targetSerialPort, port))
        emit statusChanged();
}

void DmxInterface::setRefreshRate(int hz)
{
    // Zero and negative rates become 40 before the comparison, so setting 0 while the rate is 40
    // emits nothing.
    if (storeIfChanged(m_descriptor.refreshRate, hz <= 0 ? 40 : hz))
        emit statusChanged();
}

// Outputs without Art-Net addressing ignore the three numbers. A subclass whose send(universe)
// forwards to this overload must override it as well, or the two would call each other forever.
bool DmxInterface::send(const Orvalis::Light::DmxUniverse &universe, int net, int subnet, int artUniverse)
{
    Q_UNUSED(net)
    Q_UNUSED(subnet)
    Q_UNUSED(artUniverse)
    return send(universe);
}

void DmxInterface::setDescriptor(const DmxInterfaceDescriptor &descriptor)
{
    m_descriptor = descriptor;
    // Error and connection belong to the running object, so they overwrite what the new descriptor
    // says. Its statusText is taken over, and the signal is emitted even if nothing differs.
    m_descriptor.lastError = m_lastError;
    m_descriptor.connected = m_open;
    emit statusChanged();
}

void DmxInterface::setOpen(bool open)
{
    if (open == m_open)
        return;
    // State is stored before any signal goes out, so a slot that asks isOpen() sees the new value.
    m_open = open;
    m_descriptor.connected = open;
    m_descriptor.statusText = open ? QStringLiteral("Open") : QStringLiteral("Closed");
    emit statusChanged();
    if (open)
        emit opened();
    else
        emit closed();
}

void DmxInterface::setError(const QString &text)
{
    // A copy: the caller's text may live in an object that a listener changes.
    const QString message = text;
    // An output that fails on each frame with the same text reports it once, until the error
    // changes or is cleared.
    if (message == m_lastError)
        return;
    m_lastError = message;
    m_descriptor.lastError = message;
    // Clearing the error restores "Open" only while open; a closed interface keeps its status
    // text.
    if (!message.isEmpty())
        m_descriptor.statusText = message;
    else if (m_open)
        m_descriptor.statusText = QStringLiteral("Open");
    emit statusChanged();
    if (!message.isEmpty())
        emit errorOccurred(message);
}

bool DmxInterface::readyToSendSerial()
{
    if (!isEnabled()) {
        setError(QStringLiteral("Interface disabled"));
        return false;
    }
    // Only the exact Input mode blocks output; other values pass.
    if (m_descriptor.directionMode == int(DmxDirection::Input)) {
        setError(QStringLiteral("Interface configured for input only"));
        qInfo().noquote() << QStringLiteral("[DMX Direction] output blocked id=%1 direction=Input").arg(id());
        return false;
    }
    // Opens on demand and leaves the reporting of a failure to open().
    return isOpen() || open();
}

// The chosen serial port wins; if it is blank, the descriptor's location is used, which may be
// empty too.
QString DmxInterface::portName() const
{
    const QString target = m_descriptor.targetSerialPort.trimmed();
    return target.isEmpty() ? m_descriptor.location.trimmed() : target;
}

// Returns false in every case, so that an open() can end with it in one statement. The open flag
// is not touched.
bool DmxInterface::failSerialOpen(const QString &error)
{
    setError(error);
    qInfo().noquote() << QStringLiteral("[DMX Serial] opened=false error=%1").arg(lastError());
    return false;
}
