/*
 * Implements the FtdiDriver interface on top of libftdi1 and chooses which driver the program
 * uses. A handle is a pointer to a LibFtdiDevice: openMatching() creates it, close() destroys it,
 * and the methods in between cast it back and reject null. Received bytes can take two routes,
 * because getStatus() moves them into the pending buffer and read() empties that buffer before
 * asking the device. Listing takes two calls: createDeviceInfoList() scans and stores records, and
 * getDeviceInfoList() copies them out.
 */
#include "light/output/usbdmx/FtdiDriver.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cstring>

#include <ftdi.h>
#include <libusb.h>

namespace {

using namespace FtdiStatusCode;

// An open device of the libftdi1 driver. Bytes that getStatus pulled from
// the device wait in pending until read.
struct LibFtdiDevice
{
    // Owned by this struct from a successful open until close() frees it.
    ftdi_context *ctx = nullptr;
    QByteArray pending;
    // Kept because libftdi sets break and line format in one request, so each break change has to
    // repeat these three values.
    ftdi_bits_type bits = BITS_8;
    ftdi_stopbits_type stopBits = STOP_BIT_1;
    ftdi_parity_type parity = NONE;
};

// How long getStatus waits for bytes the device may hold.
constexpr int StatusPollTimeoutMs = 1;
// The most one getStatus() call can pull; anything beyond it stays for a later call.
constexpr int StatusPollChunk = 4096;

// The mutex guards only the stored records. Calls on one handle must not overlap, since
// getStatus(), read() and purge() change its pending bytes without a lock.
class LibFtdiDriver final : public FtdiDriver
{
public:
    FtdiStatus open(quint32 index, FtdiHandle *handle) override
    {
        if (!handle)
            return InvalidParameter;
        *handle = nullptr;
        // The index counts through a fresh scan, so it can point at another device if one was
        // plugged in or removed since the list was made.
        return openMatching(handle, [index](ftdi_context *, libusb_device *, quint32 position) {
            return position == index;
        });
    }

    FtdiStatus openEx(const QByteArray &arg, quint32 flags, FtdiHandle *handle) override
    {
        // Opening by serial number is the one supported lookup; any other flag is refused.
        if (!handle || flags != FtdiArg::OpenBySerialNumber)
            return InvalidParameter;
        *handle = nullptr;
        return openMatching(handle, [&arg](ftdi_context *ctx, libusb_device *dev, quint32) {
            char serial[128] = {};
            // A device whose strings can't be read counts as no match, and the scan moves on to
            // the next one.
            if (ftdi_usb_get_strings(ctx, dev, nullptr, 0, nullptr, 0, serial, sizeof serial) < 0)
                return false;
            return arg == QByteArray(serial);
        });
    }

    FtdiStatus close(FtdiHandle handle) override
    {
        auto *device = static_cast<LibFtdiDevice *>(handle);
        if (!device)
            return InvalidHandle;
        // Everything is released even when closing reports an error, so the handle is invalid
        // afterwards in either case and must not be closed again.
        const int rc = ftdi_usb_close(device->ctx);
        ftdi_free(device->ctx);
        delete device;
        return rc < 0 ? IoError : Ok;
    }

    FtdiStatus read(FtdiHandle handle, uchar *buffer, quint32 toRead, quint32 *bytesRead) override
    {
        auto *device = static_cast<LibFtdiDevice *>(handle);
        // Set early so that the error returns below report zero bytes.
        if (bytesRead)
            *bytesRead = 0;
        if (!device)
            return InvalidHandle;
        if (!buffer && toRead > 0)
            return InvalidParameter;
        // Pending bytes are older than those still in the device and must go first to keep the
        // order. With 3 pending and 10 wanted, 3 come from here and up to 7 from the device.
        quint32 done = qMin<quint32>(toRead, quint32(device->pending.size()));
        if (done > 0) {
            std::memcpy(buffer, device->pending.constData(), done);
            device->pending.remove(0, qsizetype(done));
        }
        if (done < toRead) {
            // May deliver fewer bytes than asked for, or none, and still end in Ok; callers have
            // to look at bytesRead.
            const int rc = ftdi_read_data(device->ctx, buffer + done, int(toRead - done));
            if (rc < 0) {
                // The bytes taken from pending are already in the caller's buffer and gone from
                // the queue, so they are reported along with the error.
                if (bytesRead)
                    *bytesRead = done;
                return IoError;
            }
            done += quint32(rc);
        }
        if (bytesRead)
            *bytesRead = done;
        return Ok;
    }

    FtdiStatus write(FtdiHandle handle, const uchar *bytes, quint32 count, quint32 *bytesWritten) override
    {
        auto *device = static_cast<LibFtdiDevice *>(handle);
        if (bytesWritten)
            *bytesWritten = 0;
        if (!device)
            return InvalidHandle;
        // Nothing to send succeeds without touching the device or looking at the pointer.
        if (count == 0)
            return Ok;
        const int rc = ftdi_write_data(device->ctx, bytes, int(count));
        if (rc < 0)
            return IoError;
        if (bytesWritten)
            *bytesWritten = quint32(rc);
        return Ok;
    }

    FtdiStatus resetDevice(FtdiHandle handle) override
    {
        auto *device = static_cast<LibFtdiDevice *>(handle);
        if (!device)
            return InvalidHandle;
        // These bytes were received before the reset; kept, they would be read as if they were
        // new.
        device->pending.clear();
        return ftdi_usb_reset(device->ctx) < 0 ? IoError : Ok;
    }

    FtdiStatus setBaudRate(FtdiHandle handle, quint32 rate) override
    {
        auto *device = static_cast<LibFtdiDevice *>(handle);
        if (!device)
            return InvalidHandle;
        return ftdi_set_baudrate(device->ctx, int(rate)) < 0 ? InvalidParameter : Ok;
    }

    FtdiStatus setDataCharacteristics(FtdiHandle handle, uchar wordLength, uchar stopBits, uchar parity) override
    {
        auto *device = static_cast<LibFtdiDevice *>(handle);
        if (!device)
            return InvalidHandle;
        // The range check makes the parity cast below valid: libftdi numbers its parities 0 (none)
        // to 4 (space).
        if ((wordLength != 7 && wordLength != 8) || stopBits > 2 || parity > 4)
            return InvalidParameter;
        device->bits = wordLength == 7 ? BITS_7 : BITS_8;
        // Any accepted value other than StopBits2 selects one stop bit.
        device->stopBits = stopBits == FtdiArg::StopBits2 ? STOP_BIT_2 : STOP_BIT_1;
        device->parity = ftdi_parity_type(parity);
        // Sends the stored format and also ends a break that is still on.
        return lineProperty(device, BREAK_OFF);
    }

    FtdiStatus setFlowControl(FtdiHandle handle, quint16 flowControl, uchar xon, uchar xoff) override
    {
        auto *device = static_cast<LibFtdiDevice *>(handle);
        if (!device)
            return InvalidHandle;
        int rc = 0;
        // The xon and xoff characters matter only for software handshake; other modes go to
        // libftdi unchanged.
        if (flowControl == FtdiArg::FlowNone)
            rc = ftdi_setflowctrl(device->ctx, SIO_DISABLE_FLOW_CTRL);
        else if (flowControl == SIO_XON_XOFF_HS)
            rc = ftdi_setflowctrl_xonxoff(device->ctx, xon, xoff);
        else
            rc = ftdi_setflowctrl(device->ctx, flowControl);
        return rc < 0 ? IoError : Ok;
    }

    FtdiStatus clearRts(FtdiHandle handle) override
    {
        auto *device = static_cast<LibFtdiDevice *>(handle);
        if (!device)
            return InvalidHandle;
        return ftdi_setrts(device->ctx, 0) < 0 ? IoError : Ok;
    }

    FtdiStatus purge(FtdiHandle handle, quint32 mask) override
    {
        auto *device = static_cast<LibFtdiDevice *>(handle);
        if (!device)
            return InvalidHandle;
        if (mask & FtdiArg::PurgeRx) {
            // Input waits in two places, here and in the device, and a purge has to empty both.
            device->pending.clear();
            if (ftdi_tciflush(device->ctx) < 0)
                return IoError;
        }
        if ((mask & FtdiArg::PurgeTx) && ftdi_tcoflush(device->ctx) < 0)
            return IoError;
        return Ok;
    }

    FtdiStatus setTimeouts(FtdiHandle handle, quint32 readMs, quint32 writeMs) override
    {
        auto *device = static_cast<LibFtdiDevice *>(handle);
        if (!device)
            return InvalidHandle;
        // Only stored in the context, where later transfers pick them up; nothing is sent to the
        // device.
        device->ctx->usb_read_timeout = int(readMs);
        device->ctx->usb_write_timeout = int(writeMs);
        return Ok;
    }

    // libftdi keeps no queue count: pull what the device holds into pending.
    FtdiStatus getStatus(FtdiHandle handle, quint32 *rxQueue, quint32 *txQueue, quint32 *eventStatus) override
    {
        auto *device = static_cast<LibFtdiDevice *>(handle);
        if (!device)
            return InvalidHandle;
        const int savedTimeout = device->ctx->usb_read_timeout;
        device->ctx->usb_read_timeout = StatusPollTimeoutMs;
        uchar chunk[StatusPollChunk];
        const int rc = ftdi_read_data(device->ctx, chunk, sizeof chunk);
        // Restored before the result is checked, so a failed poll can't leave the 1 ms timeout
        // behind for later reads.
        device->ctx->usb_read_timeout = savedTimeout;
        if (rc < 0)
            return IoError;
        device->pending.append(reinterpret_cast<const char *>(chunk), rc);
        // The count covers earlier polls too: 5 bytes still unread plus 3 new ones report 8.
        if (rxQueue)
            *rxQueue = quint32(device->pending.size());
        if (txQueue)
            *txQueue = 0; // writes complete before they return
        if (eventStatus)
            *eventStatus = 0;
        return Ok;
    }

    FtdiStatus setBreakOn(FtdiHandle handle) override
    {
        auto *device = static_cast<LibFtdiDevice *>(handle);
        return device ? lineProperty(device, BREAK_ON) : InvalidHandle;
    }

    FtdiStatus setBreakOff(FtdiHandle handle) override
    {
        auto *device = static_cast<LibFtdiDevice *>(handle);
        return device ? lineProperty(device, BREAK_OFF) : InvalidHandle;
    }

    FtdiStatus readEeprom(FtdiHandle handle, FtdiProgramData *data) override
    {
        auto *device = static_cast<LibFtdiDevice *>(handle);
        if (!device)
            return InvalidHandle;
        if (!data || !data->manufacturer || !data->manufacturerId || !data->description || !data->serialNumber)
            return InvalidParameter;
        // Decoding works on the image that the read leaves in the context, so the order is fixed.
        if (ftdi_read_eeprom(device->ctx) < 0 || ftdi_eeprom_decode(device->ctx, 0) < 0)
            return EepromReadFailed;
        int vendor = 0;
        int product = 0;
        ftdi_get_eeprom_value(device->ctx, VENDOR_ID, &vendor);
        ftdi_get_eeprom_value(device->ctx, PRODUCT_ID, &product);
        data->vendorId = quint16(vendor);
        data->productId = quint16(product);
        // Starts all four texts as empty strings. manufacturerId gets no other value here.
        data->manufacturer[0] = data->manufacturerId[0] = data->description[0] = data->serialNumber[0] = '\0';
        constexpr int size = FtdiArg::TextBufferSize;
        if (ftdi_eeprom_get_strings(device->ctx, data->manufacturer, size, data->description, size,
                                    data->serialNumber, size)
            < 0)
            return EepromReadFailed;
        // Ensures termination even when a text fills its whole buffer.
        data->manufacturer[size - 1] = data->description[size - 1] = data->serialNumber[size - 1] = '\0';
        return Ok;
    }

    FtdiStatus createDeviceInfoList(quint32 *count) override
    {
        QList<FtdiDeviceRecord> records;
        ftdi_context *ctx = ftdi_new();
        if (!ctx)
            return OtherError;
        ftdi_device_list *list = nullptr;
        // Vendor and product 0 make libftdi look for its default FTDI ids.
        const int found = ftdi_usb_find_all(ctx, &list, 0, 0);
        if (found < 0) {
            // No USB here (no bus, no permission): an empty list.
            ftdi_free(ctx);
            setRecords({});
            if (count)
                *count = 0;
            return Ok;
        }
        for (ftdi_device_list *node = list; node; node = node->next) {
            FtdiDeviceRecord record;
            libusb_device_descriptor descriptor{};
            // Vendor in the upper half, product in the lower: 0x0403 and 0x6001 give 0x04036001.
            if (libusb_get_device_descriptor(node->dev, &descriptor) == 0)
                record.id = (quint32(descriptor.idVendor) << 16) | descriptor.idProduct;
            // The result is ignored on purpose of numbering: a device with unreadable strings
            // still gets a record, so list positions stay in step with the index open() counts.
            ftdi_usb_get_strings(ctx, node->dev, nullptr, 0, record.description, sizeof record.description,
                                 record.serialNumber, sizeof record.serialNumber);
            records.append(record);
        }
        // The list holds libusb devices of this context, so it has to be freed first.
        ftdi_list_free(&list);
        ftdi_free(ctx);
        if (count)
            *count = quint32(records.size());
        setRecords(records);
        return Ok;
    }

    FtdiStatus getDeviceInfoList(FtdiDeviceRecord *records, quint32 *count) override
    {
        // A null array is accepted only together with a count of 0.
        if (!count || (!records && *count > 0))
            return InvalidParameter;
        QMutexLocker lock(&m_mutex);
        // The count is the array's capacity on entry and the number copied on return: room for 4
        // with 2 records stored gives 2.
        const quint32 n = qMin<quint32>(*count, quint32(m_records.size()));
        for (quint32 i = 0; i < n; ++i)
            records[i] = m_records.at(qsizetype(i));
        *count = n;
        return Ok;
    }

private:
    // Scans the bus and opens the first device that match accepts, given the context, the device
    // and its position. The context passes to the new handle on success and is freed here
    // otherwise.
    template<typename Match>
    FtdiStatus openMatching(FtdiHandle *handle, Match match)
    {
        ftdi_context *ctx = ftdi_new();
        if (!ctx)
            return OtherError;
        ftdi_device_list *list = nullptr;
        if (ftdi_usb_find_all(ctx, &list, 0, 0) <= 0) {
            ftdi_list_free(&list);
            ftdi_free(ctx);
            return DeviceNotFound;
        }
        FtdiStatus status = DeviceNotFound;
        quint32 position = 0;
        // Position advances over rejected devices as well, so it is the place in the whole scan.
        for (ftdi_device_list *node = list; node; node = node->next, ++position) {
            if (!match(ctx, node->dev, position))
                continue;
            if (ftdi_usb_open_dev(ctx, node->dev) < 0) {
                // The first match decides: if it can't be opened, no later device is tried.
                status = DeviceNotOpened;
                break;
            }
            auto *device = new LibFtdiDevice;
            device->ctx = ctx;
            *handle = device;
            status = Ok;
            break;
        }
        // The opened device stays usable, since libusb keeps its own reference for an open handle.
        ftdi_list_free(&list);
        if (status != Ok)
            ftdi_free(ctx);
        return status;
    }

    FtdiStatus lineProperty(LibFtdiDevice *device, ftdi_break_type breakType)
    {
        return ftdi_set_line_property2(device->ctx, device->bits, device->stopBits, device->parity, breakType) < 0
            ? IoError
            : Ok;
    }

    void setRecords(const QList<FtdiDeviceRecord> &records)
    {
        // Held only while the records are replaced; the slow USB scan has finished by then.
        QMutexLocker lock(&m_mutex);
        m_records = records;
    }

    QMutex m_mutex;
    QList<FtdiDeviceRecord> m_records;
};

// Null means that the built-in libftdi driver is in use.
std::atomic<FtdiDriver *> s_installed{nullptr};

} // namespace

FtdiDriver *FtdiDriver::instance()
{
    // Acquire pairs with the release in install(), so a thread that sees the pointer also sees the
    // driver fully constructed.
    if (FtdiDriver *driver = s_installed.load(std::memory_order_acquire))
        return driver;
    // Built on the first call that finds nothing installed; C++ makes this initialisation
    // thread-safe.
    static LibFtdiDriver libFtdi;
    return &libFtdi;
}

void FtdiDriver::install(FtdiDriver *driver)
{
    // Takes no ownership, so the driver must outlive its use here; null brings the built-in one
    // back. Handles belong to the driver that opened them, so switch only when none are open.
    s_installed.store(driver, std::memory_order_release);
}
