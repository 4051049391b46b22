/*
 * Finds DMX devices in two passes, first over the FTDI driver's device list and then over the
 * serial ports that the first pass did not claim. Each driver device is paired with its best
 * matching port, merged with it into one result and classified by its texts, its label replies and
 * at last the Arduino probe. Serial numbers and locations seen in the first pass are remembered,
 * so the same hardware is not probed again as a plain port. The probes are called by port
 * position, so the port list must keep its order for the whole scan. One device can yield two
 * results, and an unrecognised driver device stays in the list marked as rejected.
 */
#include "light/output/usbdmx/UsbWidgetScan.h"

#include <QDebug>
#include <QSerialPortInfo>
#include <QSet>

#include <cstring>
#include <vector>

namespace {

const char *const RejectionReason =
    "FTDI device did not answer Enttec Pro labels and did not match explicit OpenDMX text";

QString hex(quint16 value)
{
    return QString::number(value, 16);
}

// Text of a device record field: up to the first NUL, at most size bytes.
QString recordText(const char *field, size_t size)
{
    // The length is bounded by the field size because a completely filled field has no NUL to stop
    // at.
    return QString::fromLatin1(field, qsizetype(qstrnlen(field, size)));
}

bool contains(const QString &text, const QString &part)
{
    return text.contains(part, Qt::CaseInsensitive);
}

void logCandidate(const UsbWidgetScan::Result &r)
{
    // All texts go into a single arg() call, which replaces the markers in one pass. With chained
    // calls, a "%2" inside a device's own text would be taken for a marker.
    qInfo().noquote() << QStringLiteral("[DMX Historical Scan] index=%1 serial=%2 description=%3 manufacturer=%4 "
                                        "vid=%5 pid=%6 port=%7 backend candidate=%8")
                             .arg(QString::number(r.deviceIndex), r.serial,
                                  r.portDescription.isEmpty() ? r.description : r.portDescription,
                                  r.portManufacturer.isEmpty() ? r.manufacturer : r.portManufacturer,
                                  hex(r.vendorId), hex(r.productId),
                                  r.systemLocation.isEmpty() ? r.portName : r.systemLocation,
                                  UsbWidgetScan::backendName(r.backend));
}

// Logs and appends a result. Rejected devices pass through here too, and it is their non-empty
// reason that triggers the second log line.
void accept(QList<UsbWidgetScan::Result> &list, const UsbWidgetScan::Result &r)
{
    qInfo().noquote() << QStringLiteral("[DMX Historical Scan] accepted backend=%1 stableId=%2")
                             .arg(UsbWidgetScan::backendName(r.backend), r.stableId);
    if (!r.rejectionReason.isEmpty())
        qInfo().noquote() << QStringLiteral("[DMX Historical Scan] rejection reason=%1").arg(r.rejectionReason);
    list.append(r);
}

// Works on its own copy, so classify() can derive several results from one candidate. Only these
// three fields differ between them; serial and stableId stay equal, so a stableId alone does not
// tell the two results of one device apart.
UsbWidgetScan::Result withKind(UsbWidgetScan::Result r, int backend, int port, bool input = false)
{
    r.backend = backend;
    r.port = port;
    r.input = input;
    return r;
}

// Classification of one driver device; appends one or two results.
void classify(QList<UsbWidgetScan::Result> &list, const UsbWidgetScan::Result &r, quint32 index,
              const UsbWidgetScan::Probes &probes)
{
    const QString d = r.description.toUpper();
    const QString m = r.manufacturer.toUpper();
    const QString pd = r.portDescription.toUpper();

    // Must stay ahead of the other Pro checks: "DMX USB PRO MK2" also contains "USB PRO" and could
    // end up as a plain EnttecPro below. The device has two ports, hence two results.
    if (d.contains(QLatin1String("PRO MK2"))) {
        accept(list, withKind(r, orvftdi::EnttecProMk2, 1));
        accept(list, withKind(r, orvftdi::EnttecProMk2, 2));
        return;
    }
    // Either sign is enough, so a device with an empty manufacturer text is still recognised by
    // its product id.
    if (m.contains(QLatin1String("DMX4ALL")) || r.productId == UsbWidgetScan::Dmx4AllProductId) {
        accept(list, withKind(r, orvftdi::Dmx4All, 0));
        return;
    }
    // Stays 0 unless the query fills it, so a device without a manufacturer id takes the plain Pro
    // branch.
    int manufacturerId = 0;
    int deviceId = 0;
    const QString manufacturerReply = orvftdi::queryLabel(index, 77, &manufacturerId);
    const QString nameReply = orvftdi::queryLabel(index, 78, &deviceId);
    // One non-empty reply out of two is enough to treat the device as a Pro; the id then separates
    // the Ultra Pro from the rest.
    if (!manufacturerReply.isEmpty() || !nameReply.isEmpty()) {
        if (manufacturerId == UsbWidgetScan::UltraProEstaId) {
            accept(list, withKind(r, orvftdi::UltraPro, 1));
            accept(list, withKind(r, orvftdi::UltraPro, 2));
        } else {
            // One device is offered twice, as an output and as an input, and the caller picks
            // between the two results.
            accept(list, withKind(r, orvftdi::EnttecPro, 1));
            accept(list, withKind(r, orvftdi::EnttecProInput, 1, true));
        }
        return;
    }
    // Reached only when both label replies were empty; the texts and the serial then decide.
    if (UsbWidgetScan::looksLikeEnttecPro(r.portDescription, r.portManufacturer, r.description, r.serial)) {
        accept(list, withKind(r, orvftdi::EnttecPro, 1));
        accept(list, withKind(r, orvftdi::EnttecProInput, 1, true));
        return;
    }
    if (d.contains(QLatin1String("OPEN DMX")) || pd.contains(QLatin1String("OPEN DMX"))
        || pd.contains(QLatin1String("OPENDMX"))) {
        accept(list, withKind(r, orvftdi::EnttecOpen, 0));
        return;
    }
    // The probe comes last, after the checks on texts and replies have failed. An unset probe is
    // skipped, because calling an empty std::function throws.
    if (probes.arduinoFtdi && probes.arduinoFtdi(r)) {
        accept(list, withKind(r, orvftdi::ArduinoFtdi, 0));
        return;
    }
    // The device is kept rather than dropped, so that the list can show it together with the
    // reason. The backend Unknown keeps it from becoming a widget.
    UsbWidgetScan::Result rejected = withKind(r, orvftdi::Unknown, 0);
    rejected.rejected = true;
    rejected.rejectionReason = QString::fromLatin1(RejectionReason);
    accept(list, rejected);
}

} // namespace

// Copies a port's data into a plain record. An id is read only when its flag is set and is 0
// otherwise, so test the flag to tell a missing id from a real one.
UsbWidgetScan::Port UsbWidgetScan::Port::from(const QSerialPortInfo &info)
{
    Port port;
    port.portName = info.portName().trimmed();
    port.systemLocation = info.systemLocation().trimmed();
    port.description = info.description().trimmed();
    port.manufacturer = info.manufacturer().trimmed();
    port.serialNumber = info.serialNumber().trimmed();
    port.hasVendorId = info.hasVendorIdentifier();
    port.hasProductId = info.hasProductIdentifier();
    port.vendorId = port.hasVendorId ? info.vendorIdentifier() : 0;
    port.productId = port.hasProductId ? info.productIdentifier() : 0;
    return port;
}

// The four Pro kinds share one name, so the text cannot be turned back into a single kind.
QString UsbWidgetScan::backendName(int backend)
{
    switch (backend) {
    case orvftdi::EnttecPro:
    case orvftdi::EnttecProInput:
    case orvftdi::EnttecProMk2:
    case orvftdi::UltraPro:
        return QStringLiteral("EnttecDMXUSBPro");
    case orvftdi::EnttecOpen:
        return QStringLiteral("EnttecDMXUSBOpen");
    case orvftdi::Dmx4All:
        return QStringLiteral("DMX4ALL");
    case orvftdi::ArduinoFtdi:
        return QStringLiteral("arduinoftdi");
    case orvftdi::ArduinoSerial:
        return QStringLiteral("arduinoserial");
    default:
        return QStringLiteral("Unknown");
    }
}

// Lower-cases letters and digits and turns each run of other characters into one dash: " EN
// 123-/ab" becomes "en-123-ab". A dash is written only when another letter or digit follows, so
// the slug never starts or ends with one. Text without letters or digits gives an empty slug.
QString UsbWidgetScan::slugify(const QString &text)
{
    QString slug;
    bool pendingDash = false;
    // Walks whole code points, so a letter stored as a surrogate pair is tested and kept as one
    // character.
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isLetter(c) || QChar::isDigit(c)) {
            if (pendingDash && !slug.isEmpty())
                slug.append(QLatin1Char('-'));
            pendingDash = false;
            slug.append(QString::fromUcs4(&c, 1).toLower());
        } else {
            pendingDash = true;
        }
    }
    return slug;
}

// Takes the first source that leaves a non-empty slug, from the most to the least specific. With
// no serial, port "COM3" gives "port-com3"; with only the description "USB Serial" and index 2 the
// id is "ftdi-usb-serial-2". A serial such as "--" has an empty slug and falls through as well.
// Only the description form carries the index, so that id changes when the driver's device order
// does.
QString UsbWidgetScan::makeStableId(const QString &serial, const QString &portName, const QString &systemLocation,
                                    const QString &description, int index)
{
    if (const QString slug = slugify(serial.trimmed()); !slug.isEmpty())
        return slug;
    if (const QString slug = slugify(portName.trimmed()); !slug.isEmpty())
        return QStringLiteral("port-%1").arg(slug);
    if (const QString slug = slugify(systemLocation.trimmed()); !slug.isEmpty())
        return QStringLiteral("path-%1").arg(slug);
    if (const QString slug = slugify(description.trimmed()); !slug.isEmpty())
        return QStringLiteral("ftdi-%1-%2").arg(slug).arg(index);
    return QStringLiteral("noserial");
}

// Rates how well a port fits a driver device. The points besides the serial add up to at most 65,
// so a port with the same serial, at 100, beats any port without it. An unrelated port with FTDI
// ids still gets 20, which is why matchPort() has to deal with ties.
int UsbWidgetScan::portMatchScore(const Port &port, const QString &serial, const QString &description,
                                  const QString &manufacturer)
{
    int score = 0;
    // Without the empty check, a device and a port that both lack a serial would count as equal
    // and gain 100 points.
    if (!serial.isEmpty() && port.serialNumber.compare(serial, Qt::CaseInsensitive) == 0)
        score += 100;
    if (port.hasVendorId && port.vendorId == FtdiVendorId)
        score += 10;
    if (port.hasProductId && (port.productId == Ft232ProductId || port.productId == Dmx4AllProductId))
        score += 10;
    // Containment is tried both ways because either side may carry the longer text: "USB Serial"
    // fits "USB Serial Port (COM3)".
    if (!description.isEmpty() && (contains(port.description, description) || contains(description, port.description)))
        score += 25;
    if (!manufacturer.isEmpty()
        && (contains(port.manufacturer, manufacturer) || contains(manufacturer, port.manufacturer)))
        score += 15;
    if (contains(port.description, QStringLiteral("DMX")) || contains(port.description, QStringLiteral("FTDI")))
        score += 5;
    return score;
}

// Needs two signs: a Pro text in one of the descriptions, and Enttec named in a text or a serial
// starting with "EN". "DMX USB PRO" with serial "EN123456" passes; the same description with
// serial "A100" and no Enttec text does not.
bool UsbWidgetScan::looksLikeEnttecPro(const QString &portDescription, const QString &portManufacturer,
                                       const QString &description, const QString &serial)
{
    const QString pd = portDescription.toUpper();
    const QString pm = portManufacturer.toUpper();
    const QString d = description.toUpper();
    auto isPro = [](const QString &t) {
        return t.contains(QLatin1String("DMX USB PRO")) || t.contains(QLatin1String("USB PRO"));
    };
    auto isEnttec = [](const QString &t) { return t.contains(QLatin1String("ENTTEC")); };
    return (isPro(pd) || isPro(d))
        && (isEnttec(pm) || isEnttec(pd) || isEnttec(d) || serial.toUpper().startsWith(QLatin1String("EN")));
}

// Keeps the best score and notes whether it was reached twice. Scores 20 and 120 select position
// 1, while 20 and 20 give -1, since a guess could tie the device to a stranger's port. Ports
// scoring 0 are never chosen.
int UsbWidgetScan::matchPort(const QList<Port> &ports, const QString &serial, const QString &description,
                             const QString &manufacturer)
{
    int best = -1;
    int bestScore = 0;
    bool tied = false;
    for (int i = 0; i < ports.size(); ++i) {
        const int score = portMatchScore(ports.at(i), serial, description, manufacturer);
        if (score > bestScore) {
            best = i;
            bestScore = score;
            // A new best cancels an earlier tie: with 20, 20, 45 the third port wins.
            tied = false;
        } else if (score == bestScore && score > 0) {
            tied = true;
        }
    }
    return tied ? -1 : best;
}

// Merges driver data with the matched port. The driver's texts come first and the port fills the
// gaps. The port fields are then filled the other way round, from the merged texts, so they must
// come after them.
UsbWidgetScan::Result UsbWidgetScan::makeResult(int deviceIndex, const QString &manufacturer,
                                                const QString &description, const QString &serial,
                                                const Port *port, quint16 vendorId, quint16 productId)
{
    // An empty record replaces a null port, so the fallbacks below can read p without further
    // checks.
    const Port none;
    const Port &p = port ? *port : none;
    Result r;
    r.serial = serial.trimmed();
    if (r.serial.isEmpty())
        r.serial = p.serialNumber.trimmed();
    r.description = description.trimmed();
    if (r.description.isEmpty())
        r.description = p.description.trimmed();
    r.manufacturer = manufacturer.trimmed();
    if (r.manufacturer.isEmpty())
        r.manufacturer = p.manufacturer.trimmed();
    r.portManufacturer = p.manufacturer.trimmed();
    if (r.portManufacturer.isEmpty())
        r.portManufacturer = r.manufacturer;
    r.portDescription = p.description.trimmed();
    if (r.portDescription.isEmpty())
        r.portDescription = r.description;
    r.portName = p.portName.trimmed();
    r.systemLocation = p.systemLocation.trimmed();
    // An id of 0 from the driver means that it is not known, and the port's id is used if it has
    // one. An id other than 0 is never overridden.
    r.vendorId = vendorId == 0 && p.hasVendorId ? p.vendorId : vendorId;
    r.productId = productId == 0 && p.hasProductId ? p.productId : productId;
    r.deviceIndex = deviceIndex;
    // Built last because it reads the merged fields above.
    r.stableId = makeStableId(r.serial, r.portName, r.systemLocation, r.description, deviceIndex);
    return r;
}

orvftdi::HistoricalScanResult::HistoricalScanResult(int deviceIndex, const QString &manufacturer,
                                                    const QString &description, const QString &serial,
                                                    const QSerialPortInfo &port, quint16 vendorId,
                                                    quint16 productId)
{
    // Converted even for a null port, but then not used: makeResult() gets a null pointer instead.
    const UsbWidgetScan::Port record = UsbWidgetScan::Port::from(port);
    *this = UsbWidgetScan::makeResult(deviceIndex, manufacturer, description, serial,
                                      port.isNull() ? nullptr : &record, vendorId, productId);
}

QList<UsbWidgetScan::Result> UsbWidgetScan::scan(const QList<Port> &ports, const Probes &probes)
{
    for (const Port &p : ports) {
        qInfo().noquote() << QStringLiteral("[DMX Historical Scan] portName=%1 systemLocation=%2 description=%3 "
                                            "manufacturer=%4 serialNumber=%5 vid=%6 pid=%7")
                                 .arg(p.portName, p.systemLocation, p.description, p.manufacturer, p.serialNumber,
                                      p.hasVendorId ? hex(p.vendorId) : QString(),
                                      p.hasProductId ? hex(p.productId) : QString());
    }

    FtdiDriver *driver = FtdiDriver::instance();
    quint32 count = 0;
    const FtdiStatus created = driver->createDeviceInfoList(&count);
    // A failure here ends the whole scan, so the serial ports are not probed either.
    if (created != FtdiStatusCode::Ok) {
        qWarning() << "static QList<orvftdi::HistoricalScanResult> orvftdi::scanResults()"
                   << "CreateDeviceInfoList:" << created;
        return {};
    }

    QList<Result> results;
    QSet<QString> claimedSerials;
    QSet<QString> claimedLocations;

    std::vector<FtdiDeviceRecord> records(count);
    quint32 listed = count;
    // If only this call fails, the driver pass is skipped and the serial ports are still scanned.
    if (count > 0 && driver->getDeviceInfoList(records.data(), &listed) == FtdiStatusCode::Ok) {
        // Keeps the loop inside the vector, which has room for count records, should the driver
        // report more.
        listed = qMin(listed, count);
        for (quint32 i = 0; i < listed; ++i) {
            const FtdiDeviceRecord &record = records[i];
            QString manufacturer, description, serial;
            const FtdiStatus eeprom = orvftdi::readEepromStrings(i, manufacturer, description, serial);
            // Description and serial are replaced together, so they come from the same source. The
            // manufacturer keeps whatever the EEPROM read left in it.
            if (eeprom != FtdiStatusCode::Ok || description.isEmpty()) {
                description = recordText(record.description, sizeof record.description);
                serial = recordText(record.serialNumber, sizeof record.serialNumber);
            }
            manufacturer = manufacturer.trimmed();
            description = description.trimmed();
            serial = serial.trimmed();

            const int matched = matchPort(ports, serial, description, manufacturer);
            // The record's id holds the vendor in its upper 16 bits and the product in the lower:
            // 0x04036001 splits into 0x0403 and 0x6001.
            const Result candidate = makeResult(int(i), manufacturer, description, serial,
                                                matched >= 0 ? &ports.at(matched) : nullptr,
                                                quint16(record.id >> 16), quint16(record.id & 0xFFFF));
            logCandidate(candidate);
            // Empty texts must not be claimed, or every port without a serial would be skipped
            // below. The claim is made before classification, so the port of a rejected device is
            // not probed either.
            if (!candidate.serial.isEmpty())
                claimedSerials.insert(candidate.serial);
            if (!candidate.systemLocation.isEmpty())
                claimedLocations.insert(candidate.systemLocation);
            classify(results, candidate, i, probes);
        }
    }

    for (int i = 0; i < ports.size(); ++i) {
        const Port &p = ports.at(i);
        const QString serial = p.serialNumber.trimmed();
        const QString location = p.systemLocation.trimmed();
        // One match, serial or location, is enough to skip the port.
        if (claimedSerials.contains(serial) || claimedLocations.contains(location))
            continue;

        Result r;
        // Tells the factory to drive this result through a serial port instead of the FTDI driver.
        r.serialPort = true;
        r.serial = serial;
        r.manufacturer = p.manufacturer.trimmed();
        r.portManufacturer = r.manufacturer;
        r.portDescription = p.description.trimmed();
        r.portName = p.portName.trimmed();
        r.systemLocation = location;
        r.vendorId = p.hasVendorId ? p.vendorId : 0;
        r.productId = p.hasProductId ? p.productId : 0;
        r.deviceIndex = 0;

        QString deviceName;
        // The Enttec probe goes first, and the Arduino probe runs only when it finds nothing. Both
        // get the position i, not the port itself.
        if (probes.enttecProSerial && probes.enttecProSerial(i, &deviceName)) {
            r.backend = orvftdi::EnttecPro;
            r.port = 1;
            r.description = deviceName.trimmed();
        } else if (probes.arduinoSerial && probes.arduinoSerial(i)) {
            r.backend = orvftdi::ArduinoSerial;
            r.port = 0;
            r.description = r.portName;
        } else {
            // A port without an answer leaves no rejected entry, unlike a driver device, since it
            // may belong to any other hardware.
            continue;
        }
        // Has to follow the probes, because the description it may fall back on is set there.
        r.stableId = makeStableId(r.serial, r.portName, r.systemLocation, r.description, 0);
        logCandidate(r);
        accept(results, r);
    }
    return results;
}
