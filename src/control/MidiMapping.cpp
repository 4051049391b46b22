/*
 * Turns one MIDI binding into JSON and back, and decides whether an incoming message belongs to
 * it. Type and mode travel as text through paired name functions, so a name written by toJson must
 * read back to the same value in fromJson. Number reading goes through small helpers that put a
 * fallback in place of an unusable value and, when given a list, add a translated sentence about
 * it. No state is kept between calls.
 */
#include "control/MidiMapping.h"

#include <QCoreApplication>
#include <QJsonValue>

namespace {

// These names are written to JSON and compared on reading, so changing one makes mappings saved
// with the former text read back as Unknown.
const QString kCc = QStringLiteral("CC");
const QString kNote = QStringLiteral("Note");
const QString kPitchbend = QStringLiteral("Pitchbend");
const QString kUnknown = QStringLiteral("Unknown");

// A present value of another JSON type than a number.
void nameIfNotNumber(const QJsonObject &object, const QString &key, double used, QStringList *problems)
{
    const QJsonValue value = object.value(key);
    // A missing key is undefined and passes in silence, while a JSON null is present and gets
    // named. A null problems pointer turns reporting off.
    if (problems && !value.isUndefined() && !value.isDouble())
        *problems << QCoreApplication::translate("MidiMapping", "\"%1\" is not a number: %2 is used")
                         .arg(key)
                         .arg(used);
}

double numberOr(const QJsonObject &object, const QString &key, const QString &fallbackKey, double fallback,
                QStringList *problems)
{
    const QJsonValue value = object.value(key);
    if (value.isDouble())
        return value.toDouble();
    // The second key stands in when the first is missing or mistyped. With "destinationMinimum" as
    // the text "5" and "minimum" as 0.2, the result is 0.2 and the message says that 0.2 is used.
    // A mistyped second key gives the fallback without a message of its own.
    const double used = object.value(fallbackKey).toDouble(fallback);
    nameIfNotNumber(object, key, used, problems);
    return used;
}

// A whole number that an int holds, else the fallback, named when present.
int wholeOr(const QJsonObject &object, const QString &key, int fallback, QStringList *problems)
{
    const QJsonValue value = object.value(key);
    // toInt gives the fallback for a fraction, a value too large for an int or another type, so
    // comparing the result with the stored number reveals the replacement. 64.0 reads as 64 and
    // matches; 3.5 with fallback 0 reads as 0, differs and is named.
    const int read = value.toInt(fallback);
    if (problems && !value.isUndefined() && !(value.isDouble() && value.toDouble() == double(read)))
        *problems << QCoreApplication::translate("MidiMapping", "\"%1\" holds no usable whole number: %2 is used")
                         .arg(key)
                         .arg(fallback);
    return read;
}

} // namespace

QString MidiMapping::messageTypeName(MessageType type)
{
    switch (type) {
    case CC:
        return kCc;
    case Note:
        return kNote;
    case Pitchbend:
        return kPitchbend;
    default:
        return kUnknown;
    }
}

MidiMapping::MessageType MidiMapping::messageTypeFromName(const QString &name)
{
    if (name.compare(kCc, Qt::CaseInsensitive) == 0)
        return CC;
    if (name.compare(kNote, Qt::CaseInsensitive) == 0)
        return Note;
    if (name.compare(kPitchbend, Qt::CaseInsensitive) == 0)
        return Pitchbend;
    return Unknown;
}

QString MidiMapping::modeName(Mode mode)
{
    switch (mode) {
    case Toggle:
        // The mode texts are repeated in modeFromName; change both together, or a saved toggle
        // would load as absolute.
        return QStringLiteral("toggle");
    case Relative:
        return QStringLiteral("relative");
    default:
        return QStringLiteral("absolute");
    }
}

MidiMapping::Mode MidiMapping::modeFromName(const QString &name)
{
    if (name.compare(QLatin1String("toggle"), Qt::CaseInsensitive) == 0)
        return Toggle;
    if (name.compare(QLatin1String("relative"), Qt::CaseInsensitive) == 0)
        return Relative;
    return Absolute;
}

bool MidiMapping::matches(const QString &interfaceId, MessageType type, int messageChannel, int messageNumber) const
{
    if (!enabled || sourceInterfaceId != interfaceId || messageType != type || channel != messageChannel)
        return false;
    // A pitch bend is identified by its channel alone, so whatever number is stored or received
    // plays no part.
    return messageType == Pitchbend || number == messageNumber;
}

QJsonObject MidiMapping::toJson(const MidiMapping &mapping)
{
    // QJsonObject keeps its keys sorted, as every object of the show file.
    QJsonObject object;
    object.insert(QStringLiteral("sourceInterfaceId"), mapping.sourceInterfaceId);
    object.insert(QStringLiteral("sourceInterfaceName"), mapping.sourceInterfaceName);
    object.insert(QStringLiteral("messageType"), messageTypeName(mapping.messageType));
    object.insert(QStringLiteral("channel"), mapping.channel);
    object.insert(QStringLiteral("number"), mapping.number);
    object.insert(QStringLiteral("targetParameterId"), mapping.targetParameterId);
    object.insert(QStringLiteral("targetParameterName"), mapping.targetParameterName);
    object.insert(QStringLiteral("sourceMinimum"), mapping.sourceMinimum);
    object.insert(QStringLiteral("sourceMaximum"), mapping.sourceMaximum);
    object.insert(QStringLiteral("destinationMinimum"), mapping.destinationMinimum);
    object.insert(QStringLiteral("destinationMaximum"), mapping.destinationMaximum);
    object.insert(QStringLiteral("inverted"), mapping.inverted);
    object.insert(QStringLiteral("mode"), modeName(mapping.mode));
    object.insert(QStringLiteral("enabled"), mapping.enabled);
    return object;
}

MidiMapping MidiMapping::fromJson(const QJsonObject &object, QStringList *problems)
{
    MidiMapping mapping;
    mapping.sourceInterfaceId = object.value(QLatin1String("sourceInterfaceId")).toString();
    mapping.sourceInterfaceName = object.value(QLatin1String("sourceInterfaceName")).toString();
    // A missing type reads as Unknown, not as the CC a new MidiMapping starts with, because the
    // empty text fits none of the names.
    mapping.messageType = messageTypeFromName(object.value(QLatin1String("messageType")).toString());
    const QString channelKey = QStringLiteral("channel");
    const QString numberKey = QStringLiteral("number");
    // The stored channel is 0-based and the message adds one: a stored 16 is reported as channel
    // 17. The sum is made in 64 bits because the largest int would overflow. A mistyped channel is
    // named by wholeOr and becomes 0, which the range check accepts, so it isn't reported twice.
    mapping.channel = wholeOr(object, channelKey, 0, problems);
    mapping.number = wholeOr(object, numberKey, 0, problems);
    // Out of range values stay as read; a message never carries such a channel.
    if (problems && object.value(channelKey).isDouble() && (mapping.channel < 0 || mapping.channel > 15))
        *problems << QCoreApplication::translate("MidiMapping",
                                                 "channel %1 is not a MIDI channel (1 to 16): the mapping never responds")
                         .arg(qint64(mapping.channel) + 1);
    // Needs messageType to be read already: a number out of range matters just for CC and Note.
    if (problems && object.value(numberKey).isDouble() && (mapping.messageType == CC || mapping.messageType == Note)
        && (mapping.number < 0 || mapping.number > 127))
        *problems << QCoreApplication::translate("MidiMapping",
                                                 "number %1 is not a MIDI controller or note number (0 to 127)")
                         .arg(mapping.number);
    mapping.targetParameterId = object.value(QLatin1String("targetParameterId")).toString();
    mapping.targetParameterName = object.value(QLatin1String("targetParameterName")).toString();
    mapping.sourceMinimum = object.value(QLatin1String("sourceMinimum")).toDouble(0.0);
    // Called after the read, since the message quotes the value that was put in place.
    nameIfNotNumber(object, QStringLiteral("sourceMinimum"), mapping.sourceMinimum, problems);
    mapping.sourceMaximum = object.value(QLatin1String("sourceMaximum")).toDouble(1.0);
    nameIfNotNumber(object, QStringLiteral("sourceMaximum"), mapping.sourceMaximum, problems);
    mapping.destinationMinimum =
        numberOr(object, QStringLiteral("destinationMinimum"), QStringLiteral("minimum"), 0.0, problems);
    mapping.destinationMaximum =
        numberOr(object, QStringLiteral("destinationMaximum"), QStringLiteral("maximum"), 1.0, problems);
    mapping.inverted = object.value(QLatin1String("inverted")).toBool(false);
    mapping.mode = modeFromName(object.value(QLatin1String("mode")).toString());
    const QJsonValue enabled = object.value(QLatin1String("enabled"));
    // Without a boolean "enabled", the key "active" decides, and without that one the mapping is
    // on. An object holding just "active": false loads as disabled.
    mapping.enabled = enabled.isBool() ? enabled.toBool() : object.value(QLatin1String("active")).toBool(true);
    return mapping;
}
