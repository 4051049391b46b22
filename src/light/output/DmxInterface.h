#pragma once

#include "light/output/DmxInterfaceDescriptor.h"

#include <QObject>
#include <QString>

namespace Orvalis::Light {
class DmxUniverse;
}

// Base of the DMX output back ends (virtual, Art-Net, sACN, USB). A back end
// never throws: operations return bool, and a failure is recorded with a
// fixed text through setError, which emits errorOccurred once per new text.
// GUI thread only.
class DmxInterface : public QObject
{
    Q_OBJECT
public:
    DmxInterface(const DmxInterfaceDescriptor &descriptor, QObject *parent = nullptr);
    ~DmxInterface() override;

    QString id() const { return m_descriptor.id; }
    QString name() const { return m_descriptor.name; }
    QString model() const { return m_descriptor.model; }
    bool isOpen() const { return m_open; }
    bool isEnabled() const { return m_descriptor.enabled; }
    // Serial back ends: the trimmed target serial port, else the trimmed
    // location.
    QString portName() const;
    int universe() const { return m_descriptor.universe; }
    QString lastError() const { return m_lastError; }
    const DmxInterfaceDescriptor &descriptor() const { return m_descriptor; }

    // Each setter stores a changed value and emits statusChanged; an equal
    // value emits nothing. None of them opens or closes the device.
    virtual void setName(const QString &name);
    // Clamped to 1 .. 32768 with a warning.
    virtual void setUniverse(int universe);
    virtual void setEnabled(bool enabled);
    virtual void setDirectionMode(int mode);
    virtual void setTargetAddress(const QString &address);
    virtual void setTargetPort(quint16 port);
    virtual void setTargetSerialPort(const QString &port);
    // 0 or below becomes 40.
    virtual void setRefreshRate(int hz);

    virtual bool open() = 0;
    virtual void close() = 0;
    // Opens a closed interface first.
    virtual bool send(const Orvalis::Light::DmxUniverse &universe) = 0;
    // With the Art-Net address of the route; other back ends ignore it.
    virtual bool send(const Orvalis::Light::DmxUniverse &universe, int net, int subnet, int artUniverse);

    // Replaces the whole description; the open flag and last error stay.
    void setDescriptor(const DmxInterfaceDescriptor &descriptor);

signals:
    void opened();
    void closed();
    void errorOccurred(const QString &message);
    void dataSent(int universe);
    void statusChanged();

protected:
    void setOpen(bool open);
    // An empty text clears the error; a new non-empty one emits errorOccurred.
    void setError(const QString &message);
    // The serial back ends' gate before a frame: enabled, not input-only, and
    // open (opening it when needed). False with the error set otherwise.
    bool readyToSendSerial();
    // Logs the serial open attempt's failure, sets the error; false.
    bool failSerialOpen(const QString &error);

    DmxInterfaceDescriptor m_descriptor;
    bool m_open = false;
    QString m_lastError;
};
