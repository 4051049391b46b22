/*
 * Stands in for the FTDI library by keeping each device's state in memory and applying driver
 * calls to it. A call takes the mutex and is logged before anything can fail; then come the handle
 * check, where there is a handle, and the scripted failure, and only then the effect on the
 * device. Tests set up devices and failures first, let a widget run, then read copies of the state
 * and the call log. Handles are list positions plus one, so devices are only ever appended.
 */
#pragma once

// A driver with scripted FTDI devices, installed for the whole process while
// it lives. Records every call with its arguments, keeps what was written,
// and answers Enttec Pro requests the way a widget would (labelReplies).
// Thread-safe: widgets may call it from their worker threads; tests read
// the records through the locked accessors.

#include "light/output/usbdmx/FtdiDriver.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

#include <cstring>
#include <functional>

class FakeFtdiDriver final : public FtdiDriver
{
public:
    // Serves both as the script a test fills in and as the state the driver changes. Closing and
    // reopening resets none of it except the open flag, so received bytes, baud rate and written
    // data carry over.
    struct Device
    {
        // Device list record.
        quint32 id = 0x04036001;
        // openEx() looks a device up by this serial, while the EEPROM serial below is only
        // returned by readEeprom(); the two may differ on purpose in a test.
        QByteArray serial;
        QByteArray description;
        // EEPROM contents.
        QByteArray eepromManufacturer;
        QByteArray eepromDescription;
        QByteArray eepromSerial;
        // The default ids match the list record above, whose id holds 0x0403 in the high half and
        // 0x6001 in the low half.
        quint16 eepromVendorId = 0x0403;
        quint16 eepromProductId = 0x6001;

        // Only open() looks at this flag: an absent device is still counted and listed, and
        // openEx() still finds it by serial.
        bool present = true;            // open by index finds it
        QByteArray rx;                  // receive queue
        // Lets a test deliver data in steps. With two entries, the first getStatus() reports the
        // first one's size; if nothing is read, the second reports the sum of both.
        QList<QByteArray> arrivals;     // each getStatus moves the next one into rx
        // Set by the test and cleared by a transmit purge; writing does not raise it.
        quint32 txQueue = 0;
        // Reply queued when a message with this label is written.
        QHash<int, QByteArray> labelReplies;
        // Called after each write (under the driver's lock).
        std::function<void(Device &, const QByteArray &)> onWrite;
        // Limits only the reported count. With a cap of 3, a write of 10 bytes reports 3, but all
        // 10 are added to written.
        int writeCap = -1;              // bytes a write reports at most (-1: all)

        // State seen by the driver.
        bool open = false;
        // Counts successful openings over the device's whole life, so a test can detect a
        // reopening.
        int opens = 0;
        // Grows with each successful write; neither a purge nor a close empties it, so comparisons
        // see everything since the device was added.
        QByteArray written;
        quint32 baudRate = 0;
        bool breakOn = false;
        bool rts = true;
    };

    struct Call
    {
        // The method's own name, such as "write". failCall() and callsNamed() compare it exactly,
        // so a misspelled name matches nothing and raises no error.
        QString name;
        QList<quint64> args;
        QByteArray bytes;  // written bytes, or the openEx argument
    };

    FakeFtdiDriver() { FtdiDriver::install(this); }
    // The mutex and the records die here, so whatever may still call the driver, worker threads
    // included, has to be finished first.
    ~FakeFtdiDriver() override { FtdiDriver::install(nullptr); }

    // Index of the new device.
    int addDevice(const Device &device)
    {
        QMutexLocker lock(&m_mutex);
        m_devices.append(device);
        return int(m_devices.size() - 1);
    }
    // Every later call of that name answers status (0 clears it).
    void failCall(const QString &name, FtdiStatus status)
    {
        // The failure is not used up by the first call; it applies until it is cleared with 0.
        QMutexLocker lock(&m_mutex);
        if (status == 0)
            m_failures.remove(name);
        else
            m_failures.insert(name, status);
    }
    // Runs f on a device under the lock.
    void withDevice(int index, const std::function<void(Device &)> &f)
    {
        // The mutex is not recursive: f must work on the reference it is given, since calling the
        // driver's methods from inside it would deadlock. The index has to be valid.
        QMutexLocker lock(&m_mutex);
        f(m_devices[index]);
    }
    Device device(int index) const
    {
        QMutexLocker lock(&m_mutex);
        // Returns a snapshot. Later driver calls do not show in it, so a test that waits for a
        // change must fetch the device again.
        return m_devices.at(index);
    }
    QList<Call> calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    QStringList callNames() const
    {
        QMutexLocker lock(&m_mutex);
        QStringList names;
        for (const Call &call : m_calls)
            names << call.name;
        return names;
    }
    QList<Call> callsNamed(const QString &name) const
    {
        QMutexLocker lock(&m_mutex);
        QList<Call> found;
        for (const Call &call : m_calls)
            if (call.name == name)
                found << call;
        return found;
    }
    void clearCalls()
    {
        QMutexLocker lock(&m_mutex);
        m_calls.clear();
    }
    // An Enttec Pro message: 0x7E, label, length (low byte first), data, 0xE7.
    static QByteArray message(int label, const QByteArray &data)
    {
        QByteArray bytes;
        bytes.append(char(0x7E)).append(char(label));
        // A length of 513 (0x0201) is sent as 0x01, 0x02. The field has 16 bits, so data has to
        // stay within 65535 bytes.
        bytes.append(char(data.size() & 0xFF)).append(char((data.size() >> 8) & 0xFF));
        bytes.append(data).append(char(0xE7));
        return bytes;
    }

    FtdiStatus open(quint32 index, FtdiHandle *handle) override
    {
        QMutexLocker lock(&m_mutex);
        record("open", {index});
        if (FtdiStatus failed = failure("open"))
            return failed;
        // Checked after the scripted failure, so failCall("open") takes effect even without a
        // device.
        if (index >= quint32(m_devices.size()) || !m_devices[index].present)
            return FtdiStatusCode::DeviceNotFound;
        return openDevice(int(index), handle);
    }
    FtdiStatus openEx(const QByteArray &arg, quint32 flags, FtdiHandle *handle) override
    {
        QMutexLocker lock(&m_mutex);
        record("openEx", {flags}, arg);
        if (FtdiStatus failed = failure("openEx"))
            return failed;
        // The first device with a matching serial decides the result: if it is already open the
        // call fails, without trying a later device of the same serial. An empty argument finds
        // nothing, even if a device has no serial.
        for (int i = 0; i < m_devices.size(); ++i)
            if (!arg.isEmpty() && m_devices[i].serial == arg)
                return openDevice(i, handle);
        return FtdiStatusCode::DeviceNotFound;
    }
    FtdiStatus close(FtdiHandle handle) override
    {
        QMutexLocker lock(&m_mutex);
        record("close", {});
        Device *d = deviceFor(handle);
        if (!d)
            return FtdiStatusCode::InvalidHandle;
        d->open = false;  // released whatever the status
        return failure("close");
    }
    FtdiStatus read(FtdiHandle handle, uchar *buffer, quint32 toRead, quint32 *bytesRead) override
    {
        QMutexLocker lock(&m_mutex);
        record("read", {toRead});
        *bytesRead = 0;
        Device *d = deviceFor(handle);
        if (!d)
            return FtdiStatusCode::InvalidHandle;
        if (FtdiStatus failed = failure("read"))
            return failed;
        // Never waits for more: an empty or short queue gives a short count with Ok, as if the
        // read timeout had passed at once.
        const quint32 n = qMin<quint32>(toRead, quint32(d->rx.size()));
        std::memcpy(buffer, d->rx.constData(), n);
        d->rx.remove(0, n);
        *bytesRead = n;
        return FtdiStatusCode::Ok;
    }
    FtdiStatus write(FtdiHandle handle, const uchar *bytes, quint32 count, quint32 *bytesWritten) override
    {
        QMutexLocker lock(&m_mutex);
        const QByteArray data(reinterpret_cast<const char *>(bytes), count);
        // Logged before the checks, so a refused write still shows up in calls() with its bytes,
        // though not in the device's written data.
        record("write", {count}, data);
        *bytesWritten = 0;
        Device *d = deviceFor(handle);
        if (!d)
            return FtdiStatusCode::InvalidHandle;
        if (FtdiStatus failed = failure("write"))
            return failed;
        d->written.append(data);
        *bytesWritten = d->writeCap < 0 ? count : qMin<quint32>(count, quint32(d->writeCap));
        // The reply is found only if the message starts at the first byte of this write and its
        // label is in the same write. Labels go through uchar because 167 held in a signed char
        // would read as -89 and miss the key. The reply stays in place for the next message of
        // that label.
        if (data.size() >= 2 && uchar(data.at(0)) == 0x7E && d->labelReplies.contains(uchar(data.at(1))))
            d->rx.append(d->labelReplies.value(uchar(data.at(1))));
        // Runs after the scripted reply has been queued, so the hook can see or change it. It has
        // to use the device passed in, because the lock is held.
        if (d->onWrite)
            d->onWrite(*d, data);
        return FtdiStatusCode::Ok;
    }
    FtdiStatus resetDevice(FtdiHandle handle) override { return simple("resetDevice", handle, {}); }
    FtdiStatus setBaudRate(FtdiHandle handle, quint32 rate) override
    {
        // The lock spans both the check and the update, hence simpleLocked(); simple() would try
        // to take the same mutex again. The same pattern is used wherever a plain call also
        // changes device state.
        QMutexLocker lock(&m_mutex);
        FtdiStatus status = simpleLocked("setBaudRate", handle, {rate});
        // Ok implies that the handle was valid, so deviceFor() cannot return null here. A failed
        // call leaves the old rate.
        if (status == FtdiStatusCode::Ok)
            deviceFor(handle)->baudRate = rate;
        return status;
    }
    FtdiStatus setDataCharacteristics(FtdiHandle handle, uchar wordLength, uchar stopBits, uchar parity) override
    {
        return simple("setDataCharacteristics", handle, {wordLength, stopBits, parity});
    }
    FtdiStatus setFlowControl(FtdiHandle handle, quint16 flowControl, uchar xon, uchar xoff) override
    {
        return simple("setFlowControl", handle, {flowControl, xon, xoff});
    }
    FtdiStatus clearRts(FtdiHandle handle) override
    {
        QMutexLocker lock(&m_mutex);
        FtdiStatus status = simpleLocked("clearRts", handle, {});
        if (status == FtdiStatusCode::Ok)
            deviceFor(handle)->rts = false;
        return status;
    }
    FtdiStatus purge(FtdiHandle handle, quint32 mask) override
    {
        QMutexLocker lock(&m_mutex);
        FtdiStatus status = simpleLocked("purge", handle, {mask});
        if (status == FtdiStatusCode::Ok) {
            Device *d = deviceFor(handle);
            // Each bit acts on its own queue. Entries still waiting in arrivals are kept and come
            // in with later getStatus() calls.
            if (mask & FtdiArg::PurgeRx)
                d->rx.clear();
            if (mask & FtdiArg::PurgeTx)
                d->txQueue = 0;
        }
        return status;
    }
    FtdiStatus setTimeouts(FtdiHandle handle, quint32 readMs, quint32 writeMs) override
    {
        return simple("setTimeouts", handle, {readMs, writeMs});
    }
    FtdiStatus getStatus(FtdiHandle handle, quint32 *rxQueue, quint32 *txQueue, quint32 *eventStatus) override
    {
        QMutexLocker lock(&m_mutex);
        FtdiStatus status = simpleLocked("getStatus", handle, {});
        if (status != FtdiStatusCode::Ok)
            return status;
        Device *d = deviceFor(handle);
        // Done before the sizes are read, so the new bytes are part of the count reported by this
        // same call.
        if (!d->arrivals.isEmpty())
            d->rx.append(d->arrivals.takeFirst());
        *rxQueue = quint32(d->rx.size());
        *txQueue = d->txQueue;
        *eventStatus = 0;
        return FtdiStatusCode::Ok;
    }
    FtdiStatus setBreakOn(FtdiHandle handle) override
    {
        QMutexLocker lock(&m_mutex);
        FtdiStatus status = simpleLocked("setBreakOn", handle, {});
        if (status == FtdiStatusCode::Ok)
            deviceFor(handle)->breakOn = true;
        return status;
    }
    FtdiStatus setBreakOff(FtdiHandle handle) override
    {
        QMutexLocker lock(&m_mutex);
        FtdiStatus status = simpleLocked("setBreakOff", handle, {});
        if (status == FtdiStatusCode::Ok)
            deviceFor(handle)->breakOn = false;
        return status;
    }
    FtdiStatus readEeprom(FtdiHandle handle, FtdiProgramData *data) override
    {
        QMutexLocker lock(&m_mutex);
        // Logs what the caller put into the structure beforehand, so a test can check that the
        // signature and version fields were filled in.
        record("readEeprom", {data->signature1, data->signature2, data->version});
        Device *d = deviceFor(handle);
        if (!d)
            return FtdiStatusCode::InvalidHandle;
        if (FtdiStatus failed = failure("readEeprom"))
            return failed;
        data->vendorId = d->eepromVendorId;
        data->productId = d->eepromProductId;
        copyText(data->manufacturer, d->eepromManufacturer, FtdiArg::TextBufferSize);
        copyText(data->manufacturerId, QByteArray(), FtdiArg::TextBufferSize);
        copyText(data->description, d->eepromDescription, FtdiArg::TextBufferSize);
        copyText(data->serialNumber, d->eepromSerial, FtdiArg::TextBufferSize);
        return FtdiStatusCode::Ok;
    }
    FtdiStatus createDeviceInfoList(quint32 *count) override
    {
        QMutexLocker lock(&m_mutex);
        record("createDeviceInfoList", {});
        if (FtdiStatus failed = failure("createDeviceInfoList"))
            return failed;
        *count = quint32(m_devices.size());
        return FtdiStatusCode::Ok;
    }
    FtdiStatus getDeviceInfoList(FtdiDeviceRecord *records, quint32 *count) override
    {
        QMutexLocker lock(&m_mutex);
        record("getDeviceInfoList", {*count});
        if (FtdiStatus failed = failure("getDeviceInfoList"))
            return failed;
        // The count works both ways: on entry the room in records, on return the number filled in.
        // Room for 2 with 3 devices yields the first 2.
        const quint32 n = qMin<quint32>(*count, quint32(m_devices.size()));
        for (quint32 i = 0; i < n; ++i) {
            const Device &d = m_devices.at(i);
            // Cleared first so that a short text is followed by zeros. A text that fills its field
            // completely has no terminator.
            records[i] = FtdiDeviceRecord{};
            records[i].id = d.id;
            std::memcpy(records[i].serialNumber, d.serial.constData(),
                        qMin<size_t>(size_t(d.serial.size()), sizeof records[i].serialNumber));
            std::memcpy(records[i].description, d.description.constData(),
                        qMin<size_t>(size_t(d.description.size()), sizeof records[i].description));
        }
        *count = n;
        return FtdiStatusCode::Ok;
    }

private:
    static void copyText(char *target, const QByteArray &text, int size)
    {
        // Leaves room for the terminator: with size 4, "ABCDEF" becomes "ABC". The size must be at
        // least 1.
        const int n = qMin(int(text.size()), size - 1);
        std::memcpy(target, text.constData(), size_t(n));
        target[n] = '\0';
    }
    void record(const QString &name, const QList<quint64> &args, const QByteArray &bytes = {})
    {
        m_calls.append({name, args, bytes});
    }
    // Callers test the result as a condition, which relies on Ok being 0.
    FtdiStatus failure(const QString &name) const { return m_failures.value(name, FtdiStatusCode::Ok); }
    FtdiStatus openDevice(int index, FtdiHandle *handle)
    {
        Device &d = m_devices[index];
        // A second opening fails without touching the handle or the counter.
        if (d.open)
            return FtdiStatusCode::DeviceNotOpened;  // one handle per device
        d.open = true;
        ++d.opens;
        *handle = reinterpret_cast<FtdiHandle>(quintptr(index + 1));
        return FtdiStatusCode::Ok;
    }
    Device *deviceFor(FtdiHandle handle)
    {
        const quintptr index = reinterpret_cast<quintptr>(handle);
        // Refuses null, numbers beyond the list and devices that are closed, so a handle stops
        // working after close(). Reopening the device makes the same number valid again. Callers
        // hold the lock, and the pointer must not be kept beyond it, since adding a device can
        // move the list's storage.
        if (index == 0 || index > quintptr(m_devices.size()) || !m_devices[index - 1].open)
            return nullptr;
        return &m_devices[index - 1];
    }
    FtdiStatus simple(const QString &name, FtdiHandle handle, const QList<quint64> &args)
    {
        QMutexLocker lock(&m_mutex);
        return simpleLocked(name, handle, args);
    }
    FtdiStatus simpleLocked(const QString &name, FtdiHandle handle, const QList<quint64> &args)
    {
        record(name, args);
        if (!deviceFor(handle))
            return FtdiStatusCode::InvalidHandle;
        return failure(name);
    }

    // Mutable so that the const accessors can lock it too.
    mutable QMutex m_mutex;
    QList<Device> m_devices;
    QList<Call> m_calls;
    QHash<QString, FtdiStatus> m_failures;
};
