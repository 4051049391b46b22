/*
 * Turns the serial ports of the system into interface descriptors. Each port is first copied into
 * plain facts, then given a key and a kind; the kind picks the id prefix, texts and protocol, and
 * the key completes the id. Ports of no known kind are dropped, as are later ports whose id was
 * already found. Classification and keys depend only on the facts, so they can be worked out
 * without a real device.
 */
#include "light/output/DmxSerialDiscovery.h"

#include "light/output/DmxInterfaceManager.h"
#include "light/output/DmxInterfaceTypes.h"
#include "light/output/DmxManagerLog.h"

#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSet>

namespace {

constexpr quint16 FtdiVendor = 0x0403;
constexpr quint16 FtdiSerialProduct = 0x6001;

bool has(const QString &text, const char *needle)
{
    return text.contains(QLatin1String(needle), Qt::CaseInsensitive);
}

// Gives lower-case hex without prefix or padding, so 0x0403 becomes "403". The text goes into
// fallback keys, so another format would change those interface ids.
QString hexId(bool present, quint16 id, const QString &absent)
{
    return present ? QString::number(id, 16) : absent;
}

} // namespace

SerialPortFacts serialPortFacts(const QSerialPortInfo &port)
{
    SerialPortFacts facts;
    facts.portName = port.portName();
    facts.systemLocation = port.systemLocation();
    facts.description = port.description();
    facts.manufacturer = port.manufacturer();
    facts.serialNumber = port.serialNumber();
    facts.hasVendorId = port.hasVendorIdentifier();
    // The has-flags tell a missing id from a real one, since both can hold 0 here.
    facts.vendorId = facts.hasVendorId ? port.vendorIdentifier() : 0;
    facts.hasProductId = port.hasProductIdentifier();
    facts.productId = facts.hasProductId ? port.productIdentifier() : 0;
    return facts;
}

// The order matters: a genuine Enttec Pro or Open DMX also matches the broad candidate test on the
// manufacturer, so the specific rules must come first. The shorter description texts count only
// when the manufacturer contains "ENTTEC".
SerialPortKind classifySerialPort(const SerialPortFacts &port)
{
    const QString description = port.description.trimmed();
    const QString manufacturer = port.manufacturer.trimmed();
    if (has(description, "DMX USB PRO") || (has(description, "USB PRO") && has(manufacturer, "ENTTEC")))
        return SerialPortKind::EnttecPro;
    if (has(description, "OPEN DMX") || (has(description, "OPENDMX") && has(manufacturer, "ENTTEC")))
        return SerialPortKind::OpenDmxUsb;
    // A port that reports the FTDI vendor but no product still qualifies. Vendor 0x0403 with
    // product 0x6015 does not, and becomes a candidate only if its texts name FTDI or ENTTEC.
    const bool ftdiSerial =
        port.hasVendorId && port.vendorId == FtdiVendor && (!port.hasProductId || port.productId == FtdiSerialProduct);
    if (ftdiSerial || has(description, "FTDI") || has(manufacturer, "FTDI") || has(manufacturer, "ENTTEC"))
        return SerialPortKind::Candidate;
    return SerialPortKind::Ignored;
}

QString slugText(const QString &text)
{
    static const QRegularExpression runs(QStringLiteral("[^a-z0-9]+"));
    static const QRegularExpression ends(QStringLiteral("^-+|-+$"));
    // Lower-casing must come before the replacement, because the pattern would turn capitals into
    // dashes. "/dev/ttyUSB0" becomes "-dev-ttyusb0" and, after trimming the ends, "dev-ttyusb0".
    QString slug = text.trimmed().toLower();
    slug.replace(runs, QStringLiteral("-"));
    slug.remove(ends);
    return slug;
}

// Tries three sources in turn and never returns an empty key. An "en" followed by digits anywhere
// in the serial number wins, so "EN123456 A" gives "en123456" and the rest is ignored.
QString stableSerialKey(const SerialPortFacts &port)
{
    static const QRegularExpression enttecSerial(QStringLiteral("(en\\d+)"));
    const QString serial = port.serialNumber.trimmed().toLower();
    const QRegularExpressionMatch match = enttecSerial.match(serial);
    if (match.hasMatch())
        return match.captured(1);
    // Other serial numbers lose everything except a-z and 0-9: "A-50 1" gives "a501". One made up
    // only of punctuation ends up empty and falls through to the port.
    const QString compact = slugText(serial).remove(QLatin1Char('-'));
    if (!compact.isEmpty())
        return compact;
    // Without a usable serial number the key names the port, for example "403-6001-dev-ttyusb0",
    // so the same device gets another key when it is plugged in elsewhere.
    const QString location = port.systemLocation.isEmpty() ? port.portName : port.systemLocation;
    const QString path = slugText(location);
    return QStringLiteral("%1-%2-%3")
        .arg(hexId(port.hasVendorId, port.vendorId, QStringLiteral("novid")),
             hexId(port.hasProductId, port.productId, QStringLiteral("nopid")),
             path.isEmpty() ? QStringLiteral("nopath") : path);
}

QString stableSerialKey(const QSerialPortInfo &port)
{
    return stableSerialKey(serialPortFacts(port));
}

// Display text, unlike dmxProtocolToString, whose names can be read back. The numbers are those of
// DmxProtocol; a candidate (5) shows as "DMX".
QString dmxProtocolLabel(int protocol)
{
    switch (protocol) {
    case 0:
        return QStringLiteral("Virtual");
    case 1:
        return QStringLiteral("Open DMX USB");
    case 2:
        return QStringLiteral("Enttec Pro");
    case 3:
        return QStringLiteral("ArtNet");
    case 4:
        return QStringLiteral("sACN");
    default:
        return QStringLiteral("DMX");
    }
}

DmxInterfaceDescriptor makeSerialDescriptor(const SerialPortFacts &port, const QString &id, const QString &name,
                                            const QString &model, const QString &statusText, int protocol,
                                            bool candidate)
{
    DmxInterfaceDescriptor d;
    d.id = id;
    d.name = name;
    d.model = model;
    d.statusText = statusText;
    d.location = port.systemLocation.trimmed();
    if (d.location.isEmpty())
        d.location = port.portName.trimmed();
    d.serialNumber = port.serialNumber.trimmed();
    d.manufacturer = port.manufacturer.trimmed();
    d.description = port.description.trimmed();
    d.vendorId = port.hasVendorId ? port.vendorId : 0;
    d.productId = port.hasProductId ? port.productId : 0;
    // Taken from the location after its fallback, so the port name is used when the system
    // location is blank.
    d.targetSerialPort = d.location;
    d.refreshRate = 40;
    d.available = true;
    d.connected = true;
    // A found device starts disabled whether or not it needs confirmation.
    d.enabled = false;
    d.requiresConfirmation = candidate;
    d.origin = int(candidate ? DmxInterfaceOrigin::Candidate : DmxInterfaceOrigin::Detected);
    d.universe = 1;
    d.directionMode = int(DmxDirection::Output);
    d.protocolType = protocol;
    return d;
}

DmxInterfaceDescriptor makeSerialDescriptor(const QSerialPortInfo &port, const QString &id, const QString &name,
                                            const QString &model, const QString &statusText, int protocol,
                                            bool candidate)
{
    return makeSerialDescriptor(serialPortFacts(port), id, name, model, statusText, protocol, candidate);
}

QList<DmxInterfaceDescriptor> discoverSerialDescriptors(const QList<SerialPortFacts> &ports)
{
    qCInfo(dmxDefaultCategory).noquote() << QStringLiteral("[DMX Rescan] serial ports found=%1").arg(ports.size());
    QList<DmxInterfaceDescriptor> found;
    QSet<QString> seen;
    for (const SerialPortFacts &port : ports) {
        const QString description = port.description.trimmed();
        const QString manufacturer = port.manufacturer.trimmed();
        // The texts go through one multi-argument arg() call, so a "%5" inside a device's
        // description is not taken for a placeholder.
        qCInfo(dmxDefaultCategory).noquote()
            << QStringLiteral("[DMX Rescan] port=%1 description=%2 manufacturer=%3 serial=%4 vid=%5 pid=%6")
                   .arg(port.portName, description, manufacturer, port.serialNumber.trimmed(),
                        hexId(port.hasVendorId, port.vendorId, QStringLiteral("-")),
                        hexId(port.hasProductId, port.productId, QStringLiteral("-")));
        // The key does not depend on the kind. The prefixes added below keep ids apart, so one key
        // under two kinds gives two descriptors.
        const QString key = stableSerialKey(port);
        DmxInterfaceDescriptor d;
        QString line;
        // The protocol numbers 2, 1 and 5 passed below are EnttecPro, OpenDmxUsb and
        // OpenDmxCandidate, and must stay in step with that enum.
        switch (classifySerialPort(port)) {
        case SerialPortKind::EnttecPro:
            d = makeSerialDescriptor(port, QStringLiteral("serial:enttecpro:") + key, QStringLiteral("Enttec DMX USB Pro"),
                                     QStringLiteral("Enttec DMX USB Pro"), QStringLiteral("Available"), 2, false);
            line = QStringLiteral("[DMX Discovery] accepted physical interface id=%1 supportedDirections=Input,Output");
            break;
        case SerialPortKind::OpenDmxUsb:
            d = makeSerialDescriptor(port, QStringLiteral("serial:opendmxusb:") + key,
                                     QStringLiteral("Enttec Open DMX USB"), QStringLiteral("Enttec Open DMX USB"),
                                     QStringLiteral("Available"), 1, false);
            line = QStringLiteral("[DMX Discovery] accepted protocol=OpenDmxUsb stableId=%1");
            break;
        case SerialPortKind::Candidate:
            d = makeSerialDescriptor(port, QStringLiteral("serial:opendmxcandidate:") + key,
                                     description.isEmpty() ? QStringLiteral("Open DMX Candidate") : description,
                                     QStringLiteral("OpenDmxCandidate"), QStringLiteral("Confirmation required"), 5,
                                     true);
            line = QStringLiteral("[DMX Discovery] candidate protocol=OpenDmxCandidate stableId=%1");
            break;
        case SerialPortKind::Ignored:
            // Moves on to the next port, skipping the log line and the insertion after the switch.
            continue;
        }
        // Logged before the duplicate check, so a second port with the same id still appears in
        // the log but adds no descriptor.
        qCInfo(dmxDefaultCategory).noquote() << line.arg(d.id);
        if (seen.contains(d.id))
            continue;
        seen.insert(d.id);
        found.append(d);
    }
    return found;
}
