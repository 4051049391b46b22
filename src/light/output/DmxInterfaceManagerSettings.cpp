/*
 * Turns the manager's DMX interface records, universe routes and deleted ids into project JSON,
 * and rebuilds them from that JSON or from the older global QSettings group. Both loaders clear
 * the running state, read each element through a small typed reader, refuse bad values, bring ids
 * to their current form and merge entries that end up with the same id. Interfaces come before
 * routes, because the id changes collected in the first pass are applied to the routes in the
 * second. Configurations, routes and back ends are touched under m_mutex, which is held for short
 * steps and released before back ends are closed or signals emitted.
 */
#include "light/output/DmxInterfaceManager.h"

#include "base/Logging.h"
#include "light/output/DmxInterface.h"
#include "light/output/DmxInterfaceTypes.h"
#include "light/output/DmxManagerLog.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace {

// These inclusive bounds apply both to interface records, which are clamped into them, and to
// routes, which are dropped when outside them.
constexpr int MinUniverse = Orvalis::Light::DmxUniverse::MinUniverse;
constexpr int MaxUniverse = Orvalis::Light::DmxUniverse::MaxUniverse;

// USB protocols follow their own rules here: an enabled one also gets reconnectOnReturn on a
// project load, its target text is not parsed as an address, and it is saved as enabled while it
// waits. OpenDmxCandidate does not count as USB.
bool isUsbProtocol(int protocol)
{
    return protocol == int(DmxProtocol::OpenDmxUsb) || protocol == int(DmxProtocol::EnttecPro);
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString universeErrorText(const QString &id)
{
    return QStringLiteral("Invalid DMX universe for interface %1").arg(id);
}

// A value read from saved settings: the fallback when its type is wrong.
// shown quotes the value as read, for an error text.
template<typename T>
struct Checked
{
    T value;
    // Stays true for a missing value, since absence just means the fallback; it turns false when
    // something is there that cannot be used.
    bool typeOk = true;
    QString shown;
};

// Example: 1e12 becomes INT_MAX, which a later port or universe check still refuses, whereas a
// bare cast of such a number is undefined behaviour. A NaN passes through std::clamp, so callers
// must rule it out first. Fractions are cut: 2.7 gives 2.
int clampedToInt(double number)
{
    // Out-of-range numbers stay out of range, so range checks see them.
    return int(std::clamp(number, double(INT_MIN), double(INT_MAX)));
}

// Typed reads of one element of a show file; a missing or wrongly typed
// value gives the fallback.
class JsonFields
{
public:
    // Only a reference is kept, so the object must outlive the reader.
    explicit JsonFields(const QJsonObject &object)
        : m_object(object)
    {
    }
    QString text(const QString &key, const QString &fallback) const { return m_object.value(key).toString(fallback); }
    bool flag(const QString &key, bool fallback) const { return m_object.value(key).toBool(fallback); }
    // The lenient read, for settings that raise no error: 2.7 gives 2, while the text "40" or null
    // gives the fallback.
    int integer(const QString &key, int fallback) const
    {
        const QJsonValue value = m_object.value(key);
        if (!value.isDouble())
            return fallback;
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return fallback;
        return clampedToInt(number);
    }
    // A present value that is not a whole number has the wrong type.
    Checked<int> checkedInteger(const QString &key, int fallback) const
    {
        const QJsonValue value = m_object.value(key);
        // Undefined means the key is absent. A JSON null is present, so it falls through to the
        // next test and is refused as a wrong type.
        if (value.isUndefined())
            return {fallback, true, QString()};
        const double number = value.toDouble();
        if (!value.isDouble() || !std::isfinite(number) || number != std::trunc(number))
            return {fallback, false, shown(value)};
        return {clampedToInt(number), true, shown(value)};
    }
    Checked<QString> checkedText(const QString &key, const QString &fallback) const
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined())
            return {fallback, true, QString()};
        if (!value.isString())
            return {fallback, false, shown(value)};
        return {value.toString(), true, value.toString()};
    }

private:
    // The JSON form, so that a number written as text shows its quotes.
    static QString shown(const QJsonValue &value)
    {
        // A QJsonDocument holds an array or an object, not a bare value, so the value is wrapped
        // in an array and the brackets are cut off again: the text 5 becomes ["5"] and is shown as
        // "5" with its quotes.
        const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(array.mid(1, array.size() - 2));
    }

    const QJsonObject &m_object;
};

// The same reads from the current array element of a QSettings group. Its
// values are often text (an INI file has no types): a number written as
// text reads as that number.
class SettingsFields
{
public:
    // Reads resolve against the group and array index set on this same QSettings object, so the
    // caller must call setArrayIndex before each record is read.
    explicit SettingsFields(const QSettings &settings)
        : m_settings(settings)
    {
    }
    QString text(const QString &key, const QString &fallback) const { return m_settings.value(key, fallback).toString(); }
    bool flag(const QString &key, bool fallback) const { return m_settings.value(key, fallback).toBool(); }
    int integer(const QString &key, int fallback) const
    {
        bool ok = false;
        const int value = m_settings.value(key, fallback).toInt(&ok);
        return ok ? value : fallback;
    }
    Checked<int> checkedInteger(const QString &key, int fallback) const
    {
        // No default is passed here, so that an absent key shows as an invalid QVariant and can be
        // told from a badly typed one.
        const QVariant value = m_settings.value(key);
        if (!value.isValid())
            return {fallback, true, QString()};
        bool ok = false;
        double number = 0;
        switch (value.typeId()) {
        case QMetaType::QString:
        case QMetaType::QByteArray:
            // Parsing as 64 bits lets a text such as "3000000000" count as a number, to be clamped
            // and then refused by range. " 12 " reads as 12, but "7.5" is not a whole number in
            // text form and is refused for its type.
            number = double(value.toString().trimmed().toLongLong(&ok));
            break;
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Float:
        case QMetaType::Double:
            number = value.toDouble(&ok);
            // A stored 7.0 is accepted as 7, while 7.5, infinity and NaN are refused.
            ok = ok && std::isfinite(number) && number == std::trunc(number);
            break;
        default:
            // Other types, such as a bool or a list, leave ok false and are refused.
            break;
        }
        if (!ok)
            return {fallback, false, shown(value)};
        return {clampedToInt(number), true, shown(value)};
    }
    Checked<QString> checkedText(const QString &key, const QString &fallback) const
    {
        const QVariant value = m_settings.value(key);
        if (!value.isValid())
            return {fallback, true, QString()};
        // An unquoted comma in an INI value makes QSettings return a string list, which is refused
        // here rather than read as one address.
        if (value.typeId() != QMetaType::QString)
            return {fallback, false, shown(value)};
        return {value.toString(), true, value.toString()};
    }

private:
    static QString shown(const QVariant &value)
    {
        // QVariant::toString gives an empty text for a list of several items, so the items are
        // joined to let the error text show what was read.
        if (value.typeId() == QMetaType::QStringList)
            return value.toStringList().join(QStringLiteral(", "));
        return value.toString();
    }

    const QSettings &m_settings;
};

// The settings of a loaded record that were refused for their type, quoted
// as read. Ranges are checked once the record is complete.
struct RecordChecks
{
    bool universeTypeOk = true;
    // An optional rather than a plain text, because the quoted value can itself be empty and must
    // still count as refused.
    std::optional<QString> badTarget;
    std::optional<QString> badPort;
};

// Shared by both loaders, so JSON and QSettings use the same keys and defaults; Fields needs text,
// flag, integer, checkedInteger and checkedText. Nothing is rejected here: type problems and a bad
// port go into checks, for refuseBadSettings to report. The keys must match those interfaceToJson
// writes.
template<typename Fields>
DmxInterfaceConfig readInterfaceRecord(const Fields &fields, RecordChecks *checks)
{
    DmxInterfaceConfig record;
    record.id = fields.text(QStringLiteral("id"), QString()).trimmed();
    record.name = fields.text(QStringLiteral("name"), QString());
    record.enabled = fields.flag(QStringLiteral("enabled"), false);
    const Checked<int> universe = fields.checkedInteger(QStringLiteral("universe"), 1);
    record.universe = universe.value;
    checks->universeTypeOk = universe.typeOk;
    record.directionMode = dmxDirectionFromString(fields.text(QStringLiteral("directionMode"), QStringLiteral("Output")),
                                                  int(DmxDirection::Output));
    record.protocolType = dmxProtocolFromString(fields.text(QStringLiteral("protocolType"), QStringLiteral("Unknown")),
                                                int(DmxProtocol::OpenDmxCandidate));
    record.refreshRate = fields.integer(QStringLiteral("refreshRate"), 40);
    const Checked<QString> target = fields.checkedText(QStringLiteral("targetAddress"), QString());
    record.targetAddress = target.value;
    if (!target.typeOk)
        checks->badTarget = target.shown;
    // 0 is the protocol's default port.
    const Checked<int> port = fields.checkedInteger(QStringLiteral("targetPort"), 0);
    // The range is tested before the cast, since quint16 would wrap: 65537 would turn into port 1.
    // A port of the wrong type and one out of range both end up in badPort, and targetPort then
    // keeps its initial value.
    if (port.typeOk && port.value >= 0 && port.value <= 65535)
        record.targetPort = quint16(port.value);
    else
        checks->badPort = port.shown;
    record.targetSerialPort = fields.text(QStringLiteral("targetSerialPort"), QString());
    const int direction = record.directionMode;
    // Records without explicit flags take them from the direction, so directionMode must be read
    // first. Input gives input alone, InputOutput gives both.
    record.inputEnabled = fields.flag(QStringLiteral("inputEnabled"), direction == int(DmxDirection::Input)
                                                                        || direction == int(DmxDirection::InputOutput));
    record.outputEnabled = fields.flag(QStringLiteral("outputEnabled"), direction == int(DmxDirection::Output)
                                                                          || direction == int(DmxDirection::InputOutput));
    // Without a saved value, an interface that was enabled also counts as one to reconnect.
    record.reconnectOnReturn = fields.flag(QStringLiteral("reconnectOnReturn"), record.enabled);
    return record;
}

// The id is trimmed as in readInterfaceRecord, so that it matches the keys of the loaders' id
// maps. The -1 defaults of artNetSubnet and artNetUniverse mark an address that was not saved;
// appendLoadedRoute then works it out from the universe.
template<typename Fields>
DmxUniverseRoute readRoute(const Fields &fields)
{
    DmxUniverseRoute route;
    route.universe = fields.integer(QStringLiteral("universe"), 1);
    route.interfaceId = fields.text(QStringLiteral("interfaceId"), QString()).trimmed();
    route.outputIndex = fields.integer(QStringLiteral("outputIndex"), -1);
    route.artNetNet = fields.integer(QStringLiteral("artNetNet"), 0);
    route.artNetSubnet = fields.integer(QStringLiteral("artNetSubnet"), -1);
    route.artNetUniverse = fields.integer(QStringLiteral("artNetUniverse"), -1);
    route.mode = normalizedRouteMode(fields.text(QStringLiteral("mode"), QStringLiteral("Output")));
    route.enabled = fields.flag(QStringLiteral("enabled"), true);
    return route;
}

// The older Enttec Pro id forms fix protocol and direction; true when one
// applied.
bool applyHistoricalForm(DmxInterfaceConfig *record, const QString &idRead)
{
    // Only the test is case-insensitive; the record's id is left for the caller to replace. The
    // colon ending each prefix keeps the "enttecpro:" and "enttecprorx:" forms apart.
    const QString lower = idRead.toLower();
    if (lower.startsWith(QLatin1String("historical:enttecprorx:"))) {
        record->directionMode = int(DmxDirection::Input);
        record->protocolType = int(DmxProtocol::EnttecPro);
        return true;
    }
    if (lower.startsWith(QLatin1String("historical:enttecpro:"))) {
        // This form is an output, so a saved Input is turned into Output; other directions, such
        // as InputOutput, stay as they are.
        record->protocolType = int(DmxProtocol::EnttecPro);
        if (record->directionMode == int(DmxDirection::Input))
            record->directionMode = int(DmxDirection::Output);
        return true;
    }
    return false;
}

// The error texts of a loaded record's refused universe, target and port. A
// refused record is kept, but disabled: it opens and sends nothing until the
// operator mends it. The universe is clamped, a target or port of the wrong
// type is left empty, an unparsable target text is kept (enabling refuses
// it).
QStringList refuseBadSettings(DmxInterfaceConfig *record, const RecordChecks &checks, const QString &universeId)
{
    // One record can yield up to three texts, one each for universe, target and port, and the
    // loaders count every text as a rejection.
    QStringList texts;
    if (!checks.universeTypeOk || record->universe < MinUniverse || record->universe > MaxUniverse) {
        texts.append(universeErrorText(universeId));
        // A universe of the wrong type is already at the fallback 1. One that was merely out of
        // range moves to the nearer bound, so the kept record holds a usable number.
        record->universe = std::clamp(record->universe, MinUniverse, MaxUniverse);
    }
    const QString target = record->targetAddress.trimmed();
    // A wrongly typed target was read as empty, so its quoted form must be looked at before the
    // parse test, which passes over empty targets. QHostAddress parses literal addresses without a
    // name lookup, so a host name is refused too.
    if (checks.badTarget)
        texts.append(QStringLiteral("Adresse ArtNet invalide: %1").arg(*checks.badTarget));
    else if (!isUsbProtocol(record->protocolType) && !target.isEmpty() && QHostAddress(target).isNull())
        texts.append(QStringLiteral("Adresse ArtNet invalide: %1").arg(target));
    if (checks.badPort)
        texts.append(QStringLiteral("Port ArtNet invalide: %1").arg(*checks.badPort));
    // Both flags have to go: for a USB interface, reconnectOnReturn alone would have it saved as
    // enabled again.
    if (!texts.isEmpty()) {
        record->enabled = false;
        record->reconnectOnReturn = false;
        qWarning().noquote() << QStringLiteral("[DMX Restore] interface %1 left closed: %2")
                                    .arg(record->id, texts.join(QStringLiteral("; ")));
    }
    return texts;
}

// An Art-Net record without target sends to broadcast, as it always did;
// the operator hears of it once per load.
void warnOfBroadcastTarget(const DmxInterfaceConfig &record)
{
    // OpenDmxCandidate is treated as a protocol not yet settled, so the id prefix decides whether
    // such a record is Art-Net.
    const bool artNet = record.protocolType == int(DmxProtocol::ArtNet)
        || (record.protocolType == int(DmxProtocol::OpenDmxCandidate)
            && record.id.toLower().startsWith(QLatin1String("artnet:")));
    if (artNet && record.targetAddress.trimmed().isEmpty()) {
        qWarning().noquote() << QStringLiteral("[DMX Restore] Art-Net interface %1 has no target address: it sends "
                                               "to the broadcast address 255.255.255.255")
                                    .arg(record.id);
    }
}

QJsonObject interfaceToJson(const DmxInterfaceConfig &record)
{
    // A USB interface waiting for its hardware is saved as enabled.
    const bool usb = isUsbProtocol(record.protocolType);
    // Example: a USB interface with enabled false and reconnectOnReturn true is written with both
    // true, while any other protocol writes its two flags unchanged.
    const bool wanted = record.enabled || record.reconnectOnReturn;
    QJsonObject object;
    object.insert(QStringLiteral("id"), record.id);
    object.insert(QStringLiteral("name"), record.name);
    object.insert(QStringLiteral("enabled"), usb ? wanted : record.enabled);
    object.insert(QStringLiteral("universe"), record.universe);
    object.insert(QStringLiteral("directionMode"), dmxDirectionToString(record.directionMode));
    object.insert(QStringLiteral("protocolType"), dmxProtocolToString(record.protocolType));
    object.insert(QStringLiteral("refreshRate"), record.refreshRate);
    object.insert(QStringLiteral("targetAddress"), record.targetAddress);
    object.insert(QStringLiteral("targetPort"), int(record.targetPort));
    object.insert(QStringLiteral("targetSerialPort"), record.targetSerialPort);
    object.insert(QStringLiteral("inputEnabled"), record.inputEnabled);
    object.insert(QStringLiteral("outputEnabled"), record.outputEnabled);
    object.insert(QStringLiteral("reconnectOnReturn"), usb ? wanted : record.reconnectOnReturn);
    return object;
}


} // namespace

// Reduces free text to a comparable device key. "Pro EN123456 (COM3)" gives "en123456"; without
// such a serial, "Open-DMX COM3" gives "opendmxcom3". Text with no ASCII letter or digit gives an
// empty key.
QString deviceKeyFromText(const QString &text)
{
    const QString lower = text.trimmed().toLower();
    static const QRegularExpression enttecSerial(QStringLiteral("(en\\d+)"));
    const QRegularExpressionMatch match = enttecSerial.match(lower);
    if (match.hasMatch())
        return match.captured(1);
    QString key;
    key.reserve(lower.size());
    for (const QChar c : lower) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            key.append(c);
    }
    return key;
}

// Maps the saved forms of an id to one current form, so that entries for the same device meet
// under one key. An empty result tells the loaders to drop the interface. Prefixes are compared in
// lower case, but an id that is kept retains its own spelling apart from outer spaces.
QString normalizeInterfaceId(const DmxInterfaceConfig &record)
{
    const QString id = record.id.trimmed();
    const QString lower = id.toLower();
    if (lower.startsWith(QLatin1String("historical:unknown:")))
        return {};
    // Ids of the current forms are those discovery gives: kept as they are.
    for (const QLatin1String prefix : {QLatin1String("serial:"), QLatin1String("artnet:"), QLatin1String("sacn:"),
                                       QLatin1String("virtual:")}) {
        if (lower.startsWith(prefix))
            return id;
    }
    // Name and port are joined in because the serial may stand in any of the three. Without a
    // serial they become part of the key, so a different name or port then gives a different id:
    // id "opendmx", name "Desk" and port "COM3" give "opendmxdeskcom3".
    const QString key = deviceKeyFromText(QStringList{id, record.name, record.targetSerialPort}.join(u' '));
    const QString enttecPro = QStringLiteral("serial:enttecpro:");
    if (lower.startsWith(QLatin1String("historical:enttecprorx:")))
        return enttecPro + key;
    if (key.isEmpty())
        return id;
    // Pro is decided first, so an id that contains both "enttecpro" and "opendmx" becomes a Pro
    // id.
    const bool pro = lower.contains(QLatin1String("enttecpro"));
    if (!pro && !lower.contains(QLatin1String("opendmx")) && !lower.contains(QLatin1String("enttecopen")))
        return id;
    // The key is the device's "en<digits>" serial, or else every letter and
    // digit of the id, name and port.
    return (pro ? enttecPro : QStringLiteral("serial:opendmxusb:")) + key;
}

QJsonObject DmxInterfaceManager::saveProjectSettings() const
{
    QJsonObject dmx;
    dmx.insert(QStringLiteral("version"), 1);

    // The records are copied under the lock, which is released before sorting, building the JSON
    // and calling routes().
    QList<DmxInterfaceConfig> records;
    {
        QMutexLocker locker(&m_mutex);
        records = m_configs.values();
    }
    // Sorting by id, and sorting the deleted ids below, keeps the output order independent of the
    // containers, so unchanged settings give the same project data.
    std::sort(records.begin(), records.end(),
              [](const DmxInterfaceConfig &a, const DmxInterfaceConfig &b) { return a.id < b.id; });
    QJsonArray interfaces;
    for (const DmxInterfaceConfig &record : std::as_const(records))
        interfaces.append(interfaceToJson(record));
    dmx.insert(QStringLiteral("interfaces"), interfaces);

    QJsonArray routing;
    const QList<DmxUniverseRoute> rows = routes();
    for (const DmxUniverseRoute &route : rows)
        routing.append(dmxRouteToJson(route));
    dmx.insert(QStringLiteral("universeRouting"), routing);

    QStringList deletedIds(m_deletedInterfaceIds.cbegin(), m_deletedInterfaceIds.cend());
    deletedIds.sort();
    dmx.insert(QStringLiteral("deletedInterfaceIds"), QJsonArray::fromStringList(deletedIds));

    qCInfo(dmxDefaultCategory).noquote() << QStringLiteral("[DMX Project] saved interfaces=%1 routes=%2 deleted=%3")
                                                .arg(interfaces.size())
                                                .arg(routing.size())
                                                .arg(deletedIds.size());
    return dmx;
}

// Inserts the record, or merges it into the one already stored under its id, and returns true only
// for an insert. Callers must have set the normalized id. With showRules, the merge also covers
// refresh rate, target, port, reconnection and the input and output flags.
bool DmxInterfaceManager::storeLoadedRecord(const DmxInterfaceConfig &record, bool showRules)
{
    QMutexLocker locker(&m_mutex);
    const auto it = m_configs.find(record.id);
    if (it == m_configs.end()) {
        m_configs.insert(record.id, record);
        return true;
    }
    // Two saved entries for one device: keep what either of them knew.
    DmxInterfaceConfig &stored = it.value();
    if (stored.name.isEmpty())
        stored.name = record.name;
    if (stored.targetSerialPort.isEmpty())
        stored.targetSerialPort = record.targetSerialPort;
    // Enabled is joined by OR while the universe follows the later entry: an enabled record on
    // universe 1 merged with a disabled one on universe 3 ends up enabled on universe 3.
    stored.enabled = stored.enabled || record.enabled;
    if (record.universe >= 1)
        stored.universe = record.universe;
    // An unsettled protocol must not overwrite one that the earlier entry already knew.
    if (record.protocolType != int(DmxProtocol::OpenDmxCandidate))
        stored.protocolType = record.protocolType;
    // Input wins from either entry; any other direction in the later record leaves the stored one
    // alone.
    if (record.directionMode == int(DmxDirection::Input))
        stored.directionMode = int(DmxDirection::Input);
    if (!showRules)
        return false;
    if (record.refreshRate >= 1)
        stored.refreshRate = record.refreshRate;
    if (!record.targetAddress.isEmpty())
        stored.targetAddress = record.targetAddress;
    if (record.targetPort != 0)
        stored.targetPort = record.targetPort;
    stored.reconnectOnReturn = stored.reconnectOnReturn || record.reconnectOnReturn || record.enabled;
    stored.inputEnabled = record.inputEnabled;
    stored.outputEnabled = record.outputEnabled;
    return false;
}

void DmxInterfaceManager::keepRefusedClosed(const QSet<QString> &ids)
{
    // A record merged with a later one of the same id stays disabled too.
    QMutexLocker locker(&m_mutex);
    // The merge joins enabled by OR, so a valid second entry can switch a refused record back on.
    // The loaders therefore call this after their last interface, and the ids must be the
    // normalized ones used as keys in m_configs.
    for (const QString &id : ids) {
        const auto it = m_configs.find(id);
        if (it == m_configs.end())
            continue;
        it->enabled = false;
        it->reconnectOnReturn = false;
    }
}

// Returns false only for an unusable universe or an empty interface id. The route is taken by
// value because its output index and Art-Net address may be filled in before it is stored.
bool DmxInterfaceManager::appendLoadedRoute(DmxUniverseRoute route)
{
    if (route.universe < MinUniverse || route.universe > MaxUniverse || route.interfaceId.isEmpty())
        return false;
    // Output index 0 is kept only with universe 1; with another universe it becomes -1, the value
    // readRoute gives for a missing index.
    if (route.outputIndex == 0 && route.universe != 1)
        route.outputIndex = -1;
    // The address is derived only when both parts are missing. If either one was saved, all three
    // values stay as read.
    if (route.artNetSubnet < 0 && route.artNetUniverse < 0) {
        const ArtNetAddress address = artNetAddressForUniverse(route.universe);
        route.artNetNet = address.net;
        route.artNetSubnet = address.subnet;
        route.artNetUniverse = address.universe;
    }
    {
        QMutexLocker locker(&m_mutex);
        // A repeated pair of universe and interface is no error: the first route stays and the
        // later one is ignored. Search and append share one lock, so no other thread can add the
        // same pair in between.
        if (indexOfRouteLocked(route.universe, route.interfaceId) >= 0)
            return true;
        m_routes.append(route);
    }
    qCInfo(dmxDefaultCategory).noquote() << QStringLiteral("[DMX Restore] loading saved route interfaceId=%1 universe=%2")
                                                .arg(route.interfaceId)
                                                .arg(route.universe);
    return true;
}

// Replaces the whole DMX state with that of a project. Bad entries do not stop the load: each is
// reported and the rest is still read, so false means that something was refused, not that nothing
// was loaded.
bool DmxInterfaceManager::loadProjectSettings(const QJsonObject &dmx, QStringList *errors)
{
    int rejected = 0;
    // Counting is separate from the list, so the result is right even when errors is null.
    const auto reject = [&rejected, errors](const QString &text) {
        ++rejected;
        if (errors)
            errors->append(text);
    };

    qCInfo(dmxDefaultCategory).noquote() << "[DMX Project] loading project-local DMX settings";
    clearInterfaceState();

    // Old id to new id, so that the routes of this load follow their
    // interface.
    QHash<QString, QString> idMap;
    QSet<QString> refusedIds;
    const QJsonArray interfaces = dmx.value(QLatin1String("interfaces")).toArray();
    for (const QJsonValue &element : interfaces) {
        const QJsonObject object = element.toObject();
        RecordChecks checks;
        DmxInterfaceConfig record = readInterfaceRecord(JsonFields(object), &checks);
        // A USB interface saved as enabled should come back when its hardware does, whatever its
        // saved reconnectOnReturn says.
        if (isUsbProtocol(record.protocolType) && record.enabled)
            record.reconnectOnReturn = true;
        if (record.id.isEmpty())
            continue;
        const QString idRead = record.id;
        const QString id = normalizeInterfaceId(record);
        if (id.isEmpty()) {
            qCInfo(dmxDefaultCategory).noquote()
                << QStringLiteral("[DMX Restore] skipped invalid saved descriptor id=%1").arg(idRead);
            continue;
        }
        const bool historical = applyHistoricalForm(&record, idRead);
        // Repeated because applyHistoricalForm may only now have made this an Enttec Pro record,
        // which the first test could not see.
        if ((historical || isUsbProtocol(record.protocolType)) && record.enabled)
            record.reconnectOnReturn = true;
        record.id = id;
        if (id != idRead)
            idMap.insert(idRead, id);
        // Has to follow the lines that set reconnectOnReturn, since a refusal clears it again.
        const QStringList refused = refuseBadSettings(&record, checks, id);
        for (const QString &text : refused)
            reject(text);
        if (refused.isEmpty())
            warnOfBroadcastTarget(record);
        else
            refusedIds.insert(id);
        storeLoadedRecord(record, true);

        // Read back rather than taken from record, so that the log shows the result of a merge.
        const DmxInterfaceConfig stored = interfaceConfig(id);
        const bool wanted = isUsbProtocol(stored.protocolType) ? stored.reconnectOnReturn : stored.enabled;
        qCInfo(dmxDefaultCategory).noquote() << QStringLiteral("[DMX Project] restored interface id=%1 direction=%2 enabled=%3")
                                                    .arg(id, dmxDirectionToString(stored.directionMode), boolText(wanted));
        qCInfo(dmxDefaultCategory).noquote() << QStringLiteral("[DMX Restore] loading saved descriptor id=%1").arg(id);
    }

    keepRefusedClosed(refusedIds);

    const QJsonArray deletedIds = dmx.value(QLatin1String("deletedInterfaceIds")).toArray();
    for (const QJsonValue &element : deletedIds) {
        // Deleted ids get the same normalization as interfaces, so old and current spellings
        // compare equal. Unlike an interface, an id that normalizes to nothing is kept as read.
        QString id = element.toString().trimmed();
        if (id.isEmpty())
            continue;
        DmxInterfaceConfig record;
        record.id = id;
        const QString mapped = normalizeInterfaceId(record);
        if (!mapped.isEmpty())
            id = mapped;
        m_deletedInterfaceIds.insert(id);
    }

    const QJsonArray routing = dmx.value(QLatin1String("universeRouting")).toArray();
    for (const QJsonValue &element : routing) {
        const QJsonObject object = element.toObject();
        DmxUniverseRoute route = readRoute(JsonFields(object));
        // A route that names an old id follows its interface to the new one; an id missing from
        // the map is used unchanged.
        route.interfaceId = idMap.value(route.interfaceId, route.interfaceId);
        if (!appendLoadedRoute(route))
            reject(QStringLiteral("Invalid DMX route for interface %1").arg(route.interfaceId));
    }

    // Comes last, when configurations, deleted ids and routes are all in place; the helpers above
    // have released the mutex by then.
    refreshInterfaces();
    emit routingChanged();
    return rejected == 0;
}

void DmxInterfaceManager::resetProjectSettings()
{
    clearInterfaceState();
    refreshInterfaces();
    emit routingChanged();
}

// Closes the back ends and empties the stored state, in preparation for a load or reset.
// m_activationInProgress is set for the whole teardown, and the timer is stopped first so that no
// pending reconnection fires for the old interfaces.
void DmxInterfaceManager::clearInterfaceState()
{
    m_activationInProgress = true;
    if (m_reconnectTimer)
        m_reconnectTimer->stop();

    // The list is taken out under the lock and worked through without it, so close() does not run
    // with m_mutex held.
    QList<QPointer<DmxInterface>> backEnds;
    {
        QMutexLocker locker(&m_mutex);
        backEnds = m_runtimeInterfaces;
        m_runtimeInterfaces.clear();
    }
    for (qsizetype i = backEnds.size() - 1; i >= 0; --i) {
        // The list holds QPointers, which read null once their object has been destroyed; such
        // entries are skipped.
        DmxInterface *backEnd = backEnds.at(i).data();
        if (!backEnd)
            continue;
        // A back end on its way out reports nothing more: closing it must
        // not store settings or schedule a reconnection.
        disconnect(backEnd, nullptr, this, nullptr);
        backEnd->close();
        // Deletion waits for the event loop, so events and calls still in progress do not meet a
        // destroyed object.
        backEnd->deleteLater();
    }

    {
        QMutexLocker locker(&m_mutex);
        m_configuredInterfaceIds.clear();
        m_descriptors.clear();
        m_configs.clear();
        m_routes.clear();
    }
    m_deletedInterfaceIds.clear();
    m_lastSentByInterface.clear();
    m_lastFramesByInterface.clear();
    m_activationInProgress = false;
}

// Loads the same records and routes from the application's QSettings, with the shorter merge
// rules. It restores no deleted ids, does not refresh the interfaces and does not emit
// routingChanged. The result reflects refused interface settings; routes that appendLoadedRoute
// turns down are skipped without counting.
bool DmxInterfaceManager::loadLegacySettings(QStringList *errors)
{
    int rejected = 0;
    if (lcDmx().isDebugEnabled())
        qCDebug(lcDmx) << "DmxInterfaceManager: loading legacy global DMX interface settings";
    clearInterfaceState();

    QSettings settings;
    settings.beginGroup(QStringLiteral("Light/DmxInterfaces"));
    QHash<QString, QString> idMap;
    const int interfaceCount = settings.beginReadArray(QStringLiteral("interfaces"));
    QSet<QString> refusedIds;
    for (int i = 0; i < interfaceCount; ++i) {
        settings.setArrayIndex(i);
        RecordChecks checks;
        DmxInterfaceConfig record = readInterfaceRecord(SettingsFields(settings), &checks);
        if (record.id.isEmpty())
            continue;
        const QString idRead = record.id;
        // Done before the id is normalized, so an entry whose id is then dropped has still been
        // reported, under the id as read.
        const QStringList refused = refuseBadSettings(&record, checks, idRead);
        rejected += int(refused.size());
        if (errors)
            errors->append(refused);
        const QString id = normalizeInterfaceId(record);
        if (id.isEmpty())
            continue;
        applyHistoricalForm(&record, idRead);
        record.id = id;
        if (id != idRead)
            idMap.insert(idRead, id);
        if (refused.isEmpty())
            warnOfBroadcastTarget(record);
        else
            refusedIds.insert(id);
        if (storeLoadedRecord(record, false))
            qCInfo(dmxDefaultCategory).noquote() << QStringLiteral("[DMX Restore] loading saved descriptor id=%1").arg(id);
    }
    // The first array must be closed before the next one is opened, or QSettings would look for
    // universeRouting inside interfaces.
    settings.endArray();
    keepRefusedClosed(refusedIds);

    const int routeCount = settings.beginReadArray(QStringLiteral("universeRouting"));
    for (int i = 0; i < routeCount; ++i) {
        settings.setArrayIndex(i);
        DmxUniverseRoute route = readRoute(SettingsFields(settings));
        route.interfaceId = idMap.value(route.interfaceId, route.interfaceId);
        appendLoadedRoute(route);
    }
    settings.endArray();
    settings.endGroup();
    return rejected == 0;
}

bool DmxInterfaceManager::loadLegacySettings()
{
    return loadLegacySettings(nullptr);
}

// The keys must match those readRoute looks up. The Art-Net address is written as stored, so a
// reload takes it as given instead of deriving it from the universe, unless subnet and universe
// are both negative.
QJsonObject dmxRouteToJson(const DmxUniverseRoute &route)
{
    QJsonObject object;
    object.insert(QStringLiteral("universe"), route.universe);
    object.insert(QStringLiteral("interfaceId"), route.interfaceId);
    object.insert(QStringLiteral("outputIndex"), route.outputIndex);
    object.insert(QStringLiteral("artNetNet"), route.artNetNet);
    object.insert(QStringLiteral("artNetSubnet"), route.artNetSubnet);
    object.insert(QStringLiteral("artNetUniverse"), route.artNetUniverse);
    object.insert(QStringLiteral("mode"), route.mode);
    object.insert(QStringLiteral("enabled"), route.enabled);
    return object;
}
