/*
 * Drives one FTDI USB device through the installed or default FtdiDriver and, in separate static
 * probes, asks devices to identify themselves. The device calls share one handle, an open count
 * and the virtual-COM-port flag; until open() has stored a handle they refuse and give false, zero
 * or empty results. readDmxPacket() builds on them to cut one received-DMX message out of the byte
 * stream. The probes open and close a handle or serial port of their own and leave the object
 * state alone, while findPortInfo() matches a scan result against the shared port list.
 */
#include "light/output/usbdmx/OrvFtdi.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QThread>

#include <limits>

QList<QSerialPortInfo> lastScanPorts;

namespace {

constexpr char EnttecStart = char(0x7E);
constexpr char EnttecEnd = char(0xE7);
constexpr char ReceivedDmxLabel = 0x05;
constexpr int ProbeBaudRate = 250000;
constexpr quint32 ProbeReadTimeoutMs = 5;
constexpr quint32 ProbeReplySize = 40;
constexpr int PortWriteWaitMs = 100;
constexpr int PortFirstReplyWaitMs = 500;
constexpr int PortRestWaitMs = 200;
constexpr quint16 Dmx4AllProductId = 0xC850;

// Looked up again for each call, so a newly installed driver takes effect at once. A handle
// belongs to the driver that opened it, so close devices before switching drivers.
FtdiDriver *driver()
{
    return FtdiDriver::instance();
}

// Header 0x7E, label, zero-length data, end byte.
QByteArray labelRequest(uchar label)
{
    QByteArray request;
    request.append(EnttecStart).append(char(label)).append('\0').append('\0').append(EnttecEnd);
    return request;
}

// The caller must make sure that offset + 1 is inside the array. The uchar casts stop sign
// extension: bytes 0xC8 0x01 give 200 + 256 = 456, whereas a signed 0xC8 would set the high bits.
quint16 littleEndian16(const QByteArray &bytes, int offset)
{
    return quint16(uchar(bytes.at(offset)) | (uchar(bytes.at(offset + 1)) << 8));
}

// Stops at the first NUL or after size bytes, so a text that fills its buffer without a terminator
// is not read past the end.
QString bufferText(const char *buffer, int size)
{
    return QString::fromUtf8(buffer, qsizetype(qstrnlen(buffer, size_t(size))));
}

} // namespace

// Opens nothing: the handle stays null and the open count 0 until open() is called.
orvftdi::orvftdi(const QString &serial, const QString &name, const QString &vendor, quint32 deviceIndex,
                 bool vcom, QObject *parent)
    : QObject(parent)
    , m_vcom(vcom)
    , m_name(name)
    , m_vendor(vendor)
    , m_deviceIndex(deviceIndex)
    , m_serial(serial)
{
}

// The loop ends because close() either lowers a count above 1 or clears the handle. With a count
// of 2, the first pass makes it 1 and the second releases the handle.
orvftdi::~orvftdi()
{
    // Release the handle even when several opens are still counted.
    while (!m_vcom && m_handle)
        close();
}

void orvftdi::set_vcom(bool on)
{
    close();
    m_vcom = on;
    // With the mode switched on, this returns false without a driver call.
    open();
}

bool orvftdi::checkStatus(const char *signature, FtdiStatus status) const
{
    if (status == FtdiStatusCode::Ok)
        return true;
    qWarning() << signature << m_name << status;
    return false;
}

bool orvftdi::open()
{
    if (m_vcom)
        return false;
    if (m_handle)
        return true;
    // The count never rises above the number of users, however often open() is retried.
    if (m_openCount < m_users)
        ++m_openCount;

    FtdiHandle handle = nullptr;
    const FtdiStatus byIndex = driver()->open(m_deviceIndex, &handle);
    if (byIndex == FtdiStatusCode::Ok) {
        m_handle = handle;
        return true;
    }
    if (m_serial.isEmpty()) {
        qWarning() << "bool orvftdi::open()" << m_name << byIndex;
        return false;
    }
    // Cleared again so that nothing left by the failed open by index can be taken for a handle.
    handle = nullptr;
    const FtdiStatus bySerial = driver()->openEx(m_serial.toLatin1(), FtdiArg::OpenBySerialNumber, &handle);
    if (bySerial == FtdiStatusCode::Ok) {
        m_handle = handle;
        qInfo().noquote() << QStringLiteral("[DMX Device] opened via serial=%1 id=%2").arg(m_serial).arg(m_deviceIndex);
        return true;
    }
    qWarning() << "bool orvftdi::open()" << m_name << "FT_Open failed with" << byIndex
               << "and FT_OpenEx(serial) failed with" << bySerial << "serial=" << m_serial;
    return false;
}

bool orvftdi::close()
{
    // Other opens are still counted, so the handle stays valid for them and only the count drops.
    if (m_openCount > 1) {
        --m_openCount;
        return true;
    }
    if (!m_handle)
        return false;
    m_openCount = qMax(0, m_openCount - 1);
    const FtdiStatus status = driver()->close(m_handle);
    // Cleared even when the driver reports a failure, so the handle is not used again and the
    // destructor's loop can end.
    m_handle = nullptr;
    return checkStatus("bool orvftdi::close()", status);
}

// canCall() stands first because && then skips the driver call when there is no handle or the
// device is in virtual-COM-port mode. The other one-line calls below rely on the same order.
bool orvftdi::reset()
{
    return canCall() && checkStatus("bool orvftdi::reset()", driver()->resetDevice(m_handle));
}

bool orvftdi::setBaudRate(int rate)
{
    return canCall() && checkStatus("bool orvftdi::setBaudRate(int)", driver()->setBaudRate(m_handle, quint32(rate)));
}

bool orvftdi::setDataCharacteristics()
{
    if (!canCall())
        return false;
    const FtdiStatus status =
        driver()->setDataCharacteristics(m_handle, FtdiArg::Bits8, FtdiArg::StopBits2, FtdiArg::ParityNone);
    if (status == FtdiStatusCode::Ok)
        return true;
    qWarning() << m_name + QString::number(status);
    return false;
}

bool orvftdi::setFlowControl()
{
    return canCall()
        && checkStatus("bool orvftdi::setFlowControl()", driver()->setFlowControl(m_handle, FtdiArg::FlowNone, 0, 0));
}

bool orvftdi::clearRts()
{
    return canCall() && checkStatus("bool orvftdi::clearRts()", driver()->clearRts(m_handle));
}

bool orvftdi::purgeBuffers()
{
    return canCall()
        && checkStatus("bool orvftdi::purgeBuffers()", driver()->purge(m_handle, FtdiArg::PurgeRx | FtdiArg::PurgeTx));
}

bool orvftdi::purgereadBuffers()
{
    return canCall() && checkStatus("bool orvftdi::purgereadBuffers()", driver()->purge(m_handle, FtdiArg::PurgeRx));
}

bool orvftdi::setBreak(bool on)
{
    if (!canCall())
        return false;
    return checkStatus("bool orvftdi::setBreak(bool)",
                       on ? driver()->setBreakOn(m_handle) : driver()->setBreakOff(m_handle));
}

bool orvftdi::write(const QByteArray &data)
{
    if (!canCall())
        return false;
    quint32 written = 0;
    const FtdiStatus status = driver()->write(m_handle, reinterpret_cast<const uchar *>(data.constData()),
                                              quint32(data.size()), &written);
    return checkStatus("bool orvftdi::write(const QByteArray&)", status);
}

int orvftdi::bytesAvailable()
{
    if (!canCall())
        return 0;
    quint32 rx = 0, tx = 0, events = 0;
    if (!checkStatus("int orvftdi::bytesAvailable()", driver()->getStatus(m_handle, &rx, &tx, &events)))
        return 0;
    // Clamped before the cast, since a larger unsigned count would turn negative as an int.
    return int(qMin<quint32>(rx, quint32(std::numeric_limits<int>::max())));
}

uchar orvftdi::readByte(bool *ok)
{
    // Set first so that every early return reports failure; the returned 0 alone could also be a
    // real data byte.
    if (ok)
        *ok = false;
    if (!canCall())
        return 0;
    quint32 rx = 0, tx = 0, events = 0;
    // Asking for the queue length first avoids a read that would have to wait for data when the
    // queue is empty.
    if (!checkStatus("uchar orvftdi::readByte(bool*)", driver()->getStatus(m_handle, &rx, &tx, &events)) || rx == 0)
        return 0;
    uchar byte = 0;
    quint32 got = 0;
    if (!checkStatus("uchar orvftdi::readByte(bool*)", driver()->read(m_handle, &byte, 1, &got)) || got != 1)
        return 0;
    if (ok)
        *ok = true;
    return byte;
}

QByteArray orvftdi::read(int size, uchar *buffer)
{
    if (!canCall() || size <= 0)
        return {};
    QByteArray owned;
    uchar *target = buffer;
    // Without a caller's buffer the bytes go into an array of the full size, which is cut down to
    // the count received at the end.
    if (!target) {
        owned.resize(size);
        target = reinterpret_cast<uchar *>(owned.data());
    }
    quint32 got = 0;
    if (!checkStatus("QByteArray orvftdi::read(int, uchar*)", driver()->read(m_handle, target, quint32(size), &got)))
        got = 0;
    // Keeps the result within the buffer whatever count the driver reports.
    got = qMin<quint32>(got, quint32(size));
    if (buffer)
        return QByteArray::fromRawData(reinterpret_cast<const char *>(buffer), qsizetype(got));
    owned.resize(qsizetype(got));
    return owned;
}

bool orvftdi::enableDmxReceive()
{
    purgeBuffers();
    // The length is given explicitly because the request contains zero bytes, which would
    // otherwise end the string early. After the label come the length 1 (low byte first), one data
    // byte 0 and the end byte.
    static const QByteArray request("\x7E\x08\x01\x00\x00\xE7", 6);
    return write(request);
}

QByteArray orvftdi::readDmxPacket()
{
    if (!canCall())
        return {};
    quint32 rx = 0, tx = 0, events = 0;
    // A failed status query counts as empty queues: the receive request is still sent, then the
    // length test below ends the call.
    if (driver()->getStatus(m_handle, &rx, &tx, &events) != FtdiStatusCode::Ok)
        rx = tx = 0;
    if (tx > 0)
        purgeBuffers();
    enableDmxReceive();
    // The shortest message has 7 bytes: start byte, label, two length bytes, two data bytes and
    // the end byte.
    if (rx < 7)
        return {};

    QByteArray buffer = read(int(qMin<quint32>(rx, quint32(std::numeric_limits<int>::max()))));
    if (buffer.isEmpty())
        return {};

    static const QByteArray header("\x7E\x05", 2);
    const qsizetype start = buffer.indexOf(header);
    // Needs the four header bytes and the status byte after the match, so the length can be read
    // without leaving the array.
    if (start < 0 || start + 5 > buffer.size())
        return {};
    const int length = littleEndian16(buffer, int(start + 2));
    if (length < MinDmxPacketLength || length > MaxDmxPacketLength)
        return {};
    // The length field counts only the data, so 5 bytes are added for the header and end byte. A
    // full universe has length 514 and takes 519 bytes.
    const qsizetype messageSize = qsizetype(length) + 5;

    // Wait for the rest of the message, within a total time limit.
    QElapsedTimer elapsed;
    elapsed.start();
    while (buffer.size() - start < messageSize && elapsed.elapsed() < ReadDmxPacketTimeoutMs) {
        quint32 queued = 0;
        if (driver()->getStatus(m_handle, &queued, &tx, &events) != FtdiStatusCode::Ok)
            break;
        // Sleeps briefly instead of spinning while the rest is still on its way.
        if (queued == 0) {
            QThread::msleep(1);
            continue;
        }
        const QByteArray more = read(int(qMin<quint32>(queued, quint32(messageSize))));
        if (more.isEmpty())
            break;
        buffer.append(more);
    }

    buffer.remove(0, start);
    // The size must match exactly: a message still incomplete after the wait, or followed by more
    // bytes, is dropped.
    if (buffer.size() != messageSize)
        return {};
    // Byte 4 is the status and must be 0. For length 514 the end byte is at index 518, and the
    // result is the 513 bytes from index 5: start code and 512 channels.
    if (buffer.at(4) != 0 || buffer.at(length + 4) != EnttecEnd)
        return {};
    return buffer.mid(5, length - 1);
}

FtdiStatus orvftdi::readEepromStrings(quint32 index, QString &manufacturer, QString &description, QString &serial)
{
    FtdiHandle handle = nullptr;
    const FtdiStatus opened = driver()->open(index, &handle);
    if (opened != FtdiStatusCode::Ok)
        return opened;

    constexpr int size = FtdiArg::TextBufferSize;
    char manufacturerBuffer[size] = {};
    char manufacturerIdBuffer[size] = {};
    char descriptionBuffer[size] = {};
    char serialBuffer[size] = {};
    FtdiProgramData data;
    data.manufacturer = manufacturerBuffer;
    data.manufacturerId = manufacturerIdBuffer;
    data.description = descriptionBuffer;
    data.serialNumber = serialBuffer;

    const FtdiStatus status = driver()->readEeprom(handle, &data);
    if (status == FtdiStatusCode::Ok) {
        // This product id gets a fixed manufacturer name in place of the EEPROM text.
        manufacturer = data.productId == Dmx4AllProductId ? QStringLiteral("DMX4ALL") : bufferText(manufacturerBuffer, size);
        description = bufferText(descriptionBuffer, size);
        serial = bufferText(serialBuffer, size);
    }
    // Runs after a failed EEPROM read too, and the caller gets the read status, not the close
    // status.
    driver()->close(handle);
    return status;
}

QString orvftdi::queryLabel(quint32 index, uchar label, int *id)
{
    FtdiDriver *d = driver();
    FtdiHandle handle = nullptr;
    if (d->open(index, &handle) != FtdiStatusCode::Ok)
        return {};
    // Every failure after the open must return through this, or the handle would stay open.
    auto fail = [d, handle]() {
        d->close(handle);
        return QString();
    };
    if (d->resetDevice(handle) != FtdiStatusCode::Ok || d->setBaudRate(handle, ProbeBaudRate) != FtdiStatusCode::Ok
        || d->setDataCharacteristics(handle, FtdiArg::Bits8, FtdiArg::StopBits2, FtdiArg::ParityNone)
            != FtdiStatusCode::Ok
        || d->setFlowControl(handle, FtdiArg::FlowNone, 0, 0) != FtdiStatusCode::Ok)
        return fail();

    const QByteArray request = labelRequest(label);
    quint32 written = 0;
    if (d->write(handle, reinterpret_cast<const uchar *>(request.constData()), quint32(request.size()), &written)
            != FtdiStatusCode::Ok
        || written == 0)
        return fail();

    // Set before the read so that a device that stays silent holds up the scan only briefly.
    d->setTimeouts(handle, ProbeReadTimeoutMs, 0);
    uchar reply[ProbeReplySize] = {};
    quint32 got = 0;
    if (d->read(handle, reply, ProbeReplySize, &got) != FtdiStatusCode::Ok)
        got = 0;
    got = qMin(got, ProbeReplySize);
    if (got == 0 || reply[0] != uchar(EnttecStart))
        return fail();

    QByteArray bytes(reinterpret_cast<const char *>(reply), qsizetype(got));
    // The first two data bytes, after the four header bytes, form the id. A shorter reply leaves
    // *id unchanged and gives an empty text.
    if (bytes.size() >= 6 && id)
        *id = littleEndian16(bytes, 4);
    bytes.remove(0, 6);
    bytes.replace(EnttecEnd, '\0');
    d->close(handle);
    return QString::fromUtf8(bytes);
}

QString orvftdi::queryLabelOnPort(const QSerialPortInfo &portInfo, int label, int *id)
{
    QSerialPort port(portInfo);
    if (!port.open(QIODevice::ReadWrite))
        return {};
    if (!port.setBaudRate(ProbeBaudRate, QSerialPort::AllDirections) || !port.setDataBits(QSerialPort::Data8)
        || !port.setStopBits(QSerialPort::TwoStop) || !port.setParity(QSerialPort::NoParity)
        || !port.setFlowControl(QSerialPort::NoFlowControl)) {
        port.close();
        return {};
    }
    // Drops bytes already buffered, so that they are not mistaken for the start of the reply.
    port.clear(QSerialPort::AllDirections);

    const QByteArray request = labelRequest(uchar(label));
    if (port.write(request) != request.size() || !port.waitForBytesWritten(PortWriteWaitMs)
        || !port.waitForReadyRead(PortFirstReplyWaitMs)) {
        port.close();
        return {};
    }
    QByteArray reply = port.readAll();
    // The first chunk may hold only part of the reply, so one more wait collects the rest. Its
    // result is ignored because the reply may already be complete.
    port.waitForReadyRead(PortRestWaitMs);
    reply.append(port.readAll());
    port.close();

    if (reply.size() < 6 || reply.at(0) != EnttecStart)
        return {};
    if (id)
        *id = littleEndian16(reply, 4);
    // The text runs from index 6 to the end byte. For 7E 01 04 00 34 12 41 42 E7 the id is 0x1234
    // and the text is "AB".
    QByteArray text = reply.mid(6);
    const qsizetype end = text.indexOf(EnttecEnd);
    if (end >= 0)
        text.truncate(end);
    return QString::fromUtf8(text).trimmed();
}

// The first port in list order that matches by serial, location or name wins, ignoring case. Empty
// fields of the result are skipped, as they would otherwise match ports that lack that value.
QSerialPortInfo orvftdi::findPortInfo(const HistoricalScanResult &result)
{
    for (const QSerialPortInfo &port : std::as_const(lastScanPorts)) {
        if (!result.serial.isEmpty() && port.serialNumber().compare(result.serial, Qt::CaseInsensitive) == 0)
            return port;
        if (!result.systemLocation.isEmpty()
            && port.systemLocation().compare(result.systemLocation, Qt::CaseInsensitive) == 0)
            return port;
        if (!result.portName.isEmpty() && port.portName().compare(result.portName, Qt::CaseInsensitive) == 0)
            return port;
    }
    return QSerialPortInfo();
}
