#pragma once

#include "light/output/DmxInterface.h"

#include <QByteArray>
#include <QSerialPort>

// Enttec DMX USB Pro widget on its serial port: each universe goes out as one
// output-only send-DMX-packet message (label 6). Never reads from the device.
// GUI thread only; a send blocks up to 100 ms while the port drains.
class EnttecUsbProInterface : public DmxInterface
{
    Q_OBJECT
public:
    static constexpr int MessageSize = 518;
    static constexpr int WriteTimeoutMs = 100;

    EnttecUsbProInterface(const DmxInterfaceDescriptor &descriptor, QObject *parent = nullptr);
    ~EnttecUsbProInterface() override;

    // Used by the next open that finds the port closed.
    void setTargetSerialPort(const QString &port) override;

    bool open() override;
    void close() override;
    bool send(const Orvalis::Light::DmxUniverse &universe) override;
    using DmxInterface::send;

    // 0x7E, label 6, length 513 (low byte first), start code 0, the 512
    // channels, 0xE7.
    static QByteArray buildSendDmxFrame(const Orvalis::Light::DmxUniverse &universe);
    // Why a message write failed, or an empty text when it all left the
    // port. written is the write's result (-1 when refused); drained tells
    // whether the bytes left within the wait (ignored after a refused write).
    static QString writeFailureText(qint64 written, qint64 expected, bool drained, const QString &portError);

private:
    QSerialPort m_port;
    bool m_firstFrameLogged = false;
    bool m_firstWriteLogged = false;
};
