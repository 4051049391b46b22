#pragma once

#include <QtGlobal>

class QByteArray;

// The FTDI driver calls the USB-DMX widget family makes, behind one abstract
// interface. Every call returns a status: 0 is success, any other value is a
// failure (the numbers below are this layer's own). The process uses one
// driver at a time: the libftdi1 one by default, or one installed with
// FtdiDriver::install (tests install a fake device there).

using FtdiStatus = quint32;
using FtdiHandle = void *; // opaque, owned by the driver; null = no device

namespace FtdiStatusCode {
constexpr FtdiStatus Ok = 0;
constexpr FtdiStatus InvalidHandle = 1;
constexpr FtdiStatus DeviceNotFound = 2;
constexpr FtdiStatus DeviceNotOpened = 3;
constexpr FtdiStatus IoError = 4;
constexpr FtdiStatus InvalidParameter = 5;
constexpr FtdiStatus EepromReadFailed = 6;
constexpr FtdiStatus OtherError = 7;
} // namespace FtdiStatusCode

// Arguments the family passes.
namespace FtdiArg {
constexpr quint32 PurgeRx = 1;             // receive buffer
constexpr quint32 PurgeTx = 2;             // transmit buffer
constexpr uchar Bits8 = 8;                 // data bits
constexpr uchar StopBits2 = 2;             // two stop bits
constexpr uchar ParityNone = 0;
constexpr quint16 FlowNone = 0;
constexpr quint32 OpenBySerialNumber = 1;  // openEx flag
constexpr int TextBufferSize = 256;        // each EEPROM text buffer
} // namespace FtdiArg

// EEPROM programming data. The caller sets the signatures and version and
// points the four texts at buffers of FtdiArg::TextBufferSize bytes; the
// driver fills vendorId, productId and NUL-terminated texts.
struct FtdiProgramData
{
    quint32 signature1 = 0;
    quint32 signature2 = 0xFFFFFFFF;
    quint32 version = 5;
    quint16 vendorId = 0;
    quint16 productId = 0;
    char *manufacturer = nullptr;
    char *manufacturerId = nullptr;
    char *description = nullptr;
    char *serialNumber = nullptr;
};

// One entry of the device info list. Texts are NUL-terminated unless they
// fill their field.
struct FtdiDeviceRecord
{
    quint32 id = 0;  // vendor id << 16 | product id
    char serialNumber[16] = {};
    char description[64] = {};
};

class FtdiDriver
{
public:
    virtual ~FtdiDriver() = default;

    virtual FtdiStatus open(quint32 index, FtdiHandle *handle) = 0;
    // flags: FtdiArg::OpenBySerialNumber (arg is the serial, Latin-1).
    virtual FtdiStatus openEx(const QByteArray &arg, quint32 flags, FtdiHandle *handle) = 0;
    virtual FtdiStatus close(FtdiHandle handle) = 0;
    virtual FtdiStatus read(FtdiHandle handle, uchar *buffer, quint32 toRead, quint32 *bytesRead) = 0;
    virtual FtdiStatus write(FtdiHandle handle, const uchar *bytes, quint32 count, quint32 *bytesWritten) = 0;
    virtual FtdiStatus resetDevice(FtdiHandle handle) = 0;
    virtual FtdiStatus setBaudRate(FtdiHandle handle, quint32 rate) = 0;
    virtual FtdiStatus setDataCharacteristics(FtdiHandle handle, uchar wordLength, uchar stopBits, uchar parity) = 0;
    virtual FtdiStatus setFlowControl(FtdiHandle handle, quint16 flowControl, uchar xon, uchar xoff) = 0;
    virtual FtdiStatus clearRts(FtdiHandle handle) = 0;
    // mask: FtdiArg::PurgeRx | FtdiArg::PurgeTx
    virtual FtdiStatus purge(FtdiHandle handle, quint32 mask) = 0;
    virtual FtdiStatus setTimeouts(FtdiHandle handle, quint32 readMs, quint32 writeMs) = 0;
    virtual FtdiStatus getStatus(FtdiHandle handle, quint32 *rxQueue, quint32 *txQueue, quint32 *eventStatus) = 0;
    virtual FtdiStatus setBreakOn(FtdiHandle handle) = 0;
    virtual FtdiStatus setBreakOff(FtdiHandle handle) = 0;
    virtual FtdiStatus readEeprom(FtdiHandle handle, FtdiProgramData *data) = 0;
    // Takes a snapshot of the attached devices; indexes refer to it.
    virtual FtdiStatus createDeviceInfoList(quint32 *count) = 0;
    // Fills up to *count records; *count becomes the number filled.
    virtual FtdiStatus getDeviceInfoList(FtdiDeviceRecord *records, quint32 *count) = 0;

    // The driver in use: the installed one, else the libftdi1 one.
    static FtdiDriver *instance();
    // Installs a driver for the whole process (null restores the default).
    // The caller keeps ownership and uninstalls it before deleting it.
    static void install(FtdiDriver *driver);
};
