#include "control/MidiMapping.h"

namespace {

const QString kCc = QStringLiteral("CC");
const QString kNote = QStringLiteral("Note");
const QString kPitchbend = QStringLiteral("Pitchbend");
const QString kUnknown = QStringLiteral("Unknown");

double numberOr(const QJsonObject &object, const QString &key, const QString &fallbackKey, double fallback)
{
    const QJsonValue value = object.value(key);
    if (value.isDouble())
        return value.toDouble();
    return object.value(fallbackKey).toDouble(fallback);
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

MidiMapping MidiMapping::fromJson(const QJsonObject &object)
{
    MidiMapping mapping;
    mapping.sourceInterfaceId = object.value(QLatin1String("sourceInterfaceId")).toString();
    mapping.sourceInterfaceName = object.value(QLatin1String("sourceInterfaceName")).toString();
    mapping.messageType = messageTypeFromName(object.value(QLatin1String("messageType")).toString());
    mapping.channel = object.value(QLatin1String("channel")).toInt(0);
    mapping.number = object.value(QLatin1String("number")).toInt(0);
    mapping.targetParameterId = object.value(QLatin1String("targetParameterId")).toString();
    mapping.targetParameterName = object.value(QLatin1String("targetParameterName")).toString();
    mapping.sourceMinimum = object.value(QLatin1String("sourceMinimum")).toDouble(0.0);
    mapping.sourceMaximum = object.value(QLatin1String("sourceMaximum")).toDouble(1.0);
    mapping.destinationMinimum = numberOr(object, QStringLiteral("destinationMinimum"), QStringLiteral("minimum"), 0.0);
    mapping.destinationMaximum = numberOr(object, QStringLiteral("destinationMaximum"), QStringLiteral("maximum"), 1.0);
    mapping.inverted = object.value(QLatin1String("inverted")).toBool(false);
    mapping.mode = modeFromName(object.value(QLatin1String("mode")).toString());
    const QJsonValue enabled = object.value(QLatin1String("enabled"));
    mapping.enabled = enabled.isBool() ? enabled.toBool() : object.value(QLatin1String("active")).toBool(true);
    return mapping;
}
