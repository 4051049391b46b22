/*
 * Keeps a mode's channels, parameters and virtual dimmer consistent with one another, finds
 * parameters by name and converts modes to and from JSON. fromJson() first reads the parts as they
 * stand and then runs normalizeFixtureMode(), which reconciles the dimmer with its parameter,
 * filters the dimmer's targets, numbers the channels and finally copies parameter data onto them.
 * Names are compared through canonicalKey(), so different spellings of one parameter can meet.
 */
#include "light/model/FixtureMode.h"
#include "light/model/FixtureModeNormalize.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <array>

namespace Orvalis::Light {

namespace {

// Lower case is applied last, so canonical names that differ only in case still share one key.
QString canonicalKey(const QString &name)
{
    return canonicalParameterName(name).toLower();
}

// canonicalKey of a kind's text, built once per kind.
const QString &kindKey(ParameterType type)
{
    // Built on the first call, which C++ guards against concurrent threads, and only read
    // afterwards. This spares findParameter() a conversion per parameter. The kinds must be
    // numbered from 0 without gaps up to ParameterTypeCount.
    static const auto keys = [] {
        std::array<QString, ParameterTypeCount> k;
        for (int i = 0; i < ParameterTypeCount; ++i)
            k[i] = canonicalKey(parameterTypeToString(static_cast<ParameterType>(i)));
        return k;
    }();
    const int i = static_cast<int>(type);
    // A kind outside the table gets the key of Custom instead of an index past the end.
    return keys[i >= 0 && i < ParameterTypeCount ? i : static_cast<int>(ParameterType::Custom)];
}

void normalizeVirtualDimmerParameter(FixtureMode &mode)
{
    VirtualDimmerConfig &dimmer = mode.virtualDimmer;
    const QString trimmedName = dimmer.name.trimmed();

    // The dimmer is recorded twice, as a configuration and as a parameter. Only the first
    // parameter of this kind is matched with the configuration; further ones stay as they are.
    FixtureParameter *found = nullptr;
    for (FixtureParameter &parameter : mode.parameters) {
        if (parameter.type == ParameterType::VirtualDimmer) {
            found = &parameter;
            break;
        }
    }

    // Both exist: a non-blank configured name wins, and the channels are cleared so that
    // linkParametersToChannels() skips the parameter.
    if (found && dimmer.enabled) {
        if (!trimmedName.isEmpty())
            found->name = trimmedName;
        found->coarseChannel = -1;
        found->fineChannel = -1;
        found->resolution = 8;
    } else if (found) {
        // Only the parameter exists, so it switches the configuration on and lends its name if
        // none is configured.
        dimmer.enabled = true;
        if (trimmedName.isEmpty())
            dimmer.name = found->name;
    } else if (dimmer.enabled) {
        // Only the configuration exists, so a parameter is added that findParameter() and
        // virtualDimmerParameter() can return.
        FixtureParameter parameter(ParameterType::VirtualDimmer,
                                   trimmedName.isEmpty() ? QStringLiteral("Dimmer") : trimmedName, -1);
        mode.parameters.append(parameter);
    }
}

void normalizeVirtualDimmerTargets(FixtureMode &mode)
{
    QSet<QString> known;
    for (const FixtureParameter &parameter : std::as_const(mode.parameters)) {
        // Left out so that the dimmer's own name and kind do not count as targets.
        if (parameter.type == ParameterType::VirtualDimmer)
            continue;
        // A target may name a parameter or its kind, as in findParameter().
        known.insert(canonicalKey(parameter.name));
        known.insert(kindKey(parameter.type));
    }

    QStringList kept;
    for (const QString &id : std::as_const(mode.virtualDimmer.controlledParameterIds)) {
        // Kept targets are stored in canonical spelling, in their original order; repeated ones
        // are not merged.
        const QString canonical = canonicalParameterName(id);
        if (known.contains(canonical.toLower()))
            kept.append(canonical);
        else
            qWarning() << "[FixtureMode] dropping unknown virtual dimmer target" << id;
    }
    mode.virtualDimmer.controlledParameterIds = kept;
}

void numberChannels(FixtureMode &mode)
{
    for (qsizetype i = 0; i < mode.channels.size(); ++i) {
        FixtureChannel &channel = mode.channels[i];
        // The position is the last resort; otherwise the first positive candidate in the order
        // below wins. A third channel with index -1, channelIndex 0 and coarseChannelIndex 5
        // becomes 5, and with no positive field it becomes 3.
        int number = static_cast<int>(i) + 1;
        for (int candidate : {channel.index, channel.channelIndex, channel.coarseChannelIndex,
                              channel.coarseChannel}) {
            if (candidate > 0) {
                number = candidate;
                break;
            }
        }
        // After this the four fields agree, whichever of them the source had filled. Two channels
        // may still share a number.
        channel.index = number;
        channel.channelIndex = number;
        channel.coarseChannelIndex = number;
        channel.coarseChannel = number;
        if (channel.type.trimmed().isEmpty())
            channel.type = QStringLiteral("Custom");
    }
}

void linkParametersToChannels(FixtureMode &mode)
{
    // Each number's first channel.
    QHash<int, qsizetype> firstChannel;
    firstChannel.reserve(mode.channels.size());
    for (qsizetype i = 0; i < mode.channels.size(); ++i) {
        // Tested first because insert() would replace the entry, and the last channel with a
        // number would win instead of the first.
        if (!firstChannel.contains(mode.channels.at(i).channelIndex))
            firstChannel.insert(mode.channels.at(i).channelIndex, i);
    }
    // If two parameters share a coarse channel, the later one overwrites the link data. The
    // channel may still keep the earlier one's label as its name, as that no longer looks like a
    // default name.
    for (const FixtureParameter &parameter : std::as_const(mode.parameters)) {
        if (parameter.coarseChannel <= 0)
            continue;
        const auto found = firstChannel.constFind(parameter.coarseChannel);
        if (found != firstChannel.constEnd()) {
            FixtureChannel &channel = mode.channels[*found];
            const QString trimmedName = parameter.name.trimmed();
            const QString label = trimmedName.isEmpty() ? parameterDisplayName(parameter.type, trimmedName)
                                                        : trimmedName;
            channel.parameterName = label;
            channel.parameterType = parameter.type;
            channel.coarseChannel = parameter.coarseChannel;
            channel.coarseChannelIndex = parameter.coarseChannel;
            channel.fineChannel = parameter.fineChannel;
            channel.fineChannelIndex = parameter.fineChannel;
            channel.resolution = parameter.resolution;
            // Only a blank or generated name is replaced; a descriptive one from the source
            // survives.
            if (isDefaultChannelName(channel.name, channel.channelIndex))
                channel.name = label;
        }
    }
}

} // namespace

void normalizeFixtureMode(FixtureMode &mode)
{
    normalizeVirtualDimmerParameter(mode);
    normalizeVirtualDimmerTargets(mode);
    // Must precede the linking, which looks channels up by channelIndex: a channel still at -1
    // would not be found for coarse channel 2.
    numberChannels(mode);
    linkParametersToChannels(mode);
}

bool FixtureMode::isValid() const
{
    // 512 is the number of channels in one DMX universe.
    return !name.isEmpty() && footprint >= 1 && footprint <= 512;
}

const FixtureParameter *FixtureMode::findParameter(const QString &name) const
{
    const QString key = canonicalKey(name);
    const QString trimmed = name.trimmed();
    for (const FixtureParameter &parameter : parameters) {
        // The first parameter that passes one of the three tests is returned, so an earlier match
        // by kind beats a later match by name. List order therefore matters when a mode has
        // several parameters of one kind.
        if (canonicalKey(parameter.name) == key
            || kindKey(parameter.type) == key
            || parameter.name.trimmed().compare(trimmed, Qt::CaseInsensitive) == 0)
            return &parameter;
    }
    return nullptr;
}

const FixtureParameter *FixtureMode::virtualDimmerParameter() const
{
    // Picks the same parameter as the normalisation does. The pointer refers into the list and
    // does not survive changes to it.
    for (const FixtureParameter &parameter : parameters) {
        if (parameter.type == ParameterType::VirtualDimmer)
            return &parameter;
    }
    return nullptr;
}

QJsonObject FixtureMode::toJson() const
{
    QJsonArray channelArray;
    for (const FixtureChannel &channel : channels)
        channelArray.append(channel.toJson());
    QJsonArray parameterArray;
    for (const FixtureParameter &parameter : parameters)
        parameterArray.append(parameter.toJson());

    const QJsonObject dimmer{
        {QStringLiteral("enabled"), virtualDimmer.enabled},
        {QStringLiteral("name"), virtualDimmer.name},
        {QStringLiteral("controlledParameterIds"), QJsonArray::fromStringList(virtualDimmer.controlledParameterIds)},
    };

    return {
        {QStringLiteral("name"), name},
        {QStringLiteral("footprint"), footprint},
        {QStringLiteral("channels"), channelArray},
        {QStringLiteral("parameters"), parameterArray},
        {QStringLiteral("virtualDimmer"), dimmer},
    };
}

FixtureMode FixtureMode::fromJson(const QJsonObject &object)
{
    FixtureMode mode;
    mode.name = object.value(QLatin1String("name")).toString();
    // Not derived from the channels: a missing footprint stays 0 and makes isValid() false.
    mode.footprint = object.value(QLatin1String("footprint")).toInt(0);

    const QJsonArray channelArray = object.value(QLatin1String("channels")).toArray();
    mode.channels.reserve(channelArray.size());
    for (const QJsonValue &value : channelArray)
        mode.channels.append(FixtureChannel::fromJson(value.toObject()));

    const QJsonArray parameterArray = object.value(QLatin1String("parameters")).toArray();
    mode.parameters.reserve(parameterArray.size());
    for (const QJsonValue &value : parameterArray)
        mode.parameters.append(FixtureParameter::fromJson(value.toObject()));

    const QJsonObject dimmer = object.value(QLatin1String("virtualDimmer")).toObject();
    mode.virtualDimmer.enabled = dimmer.value(QLatin1String("enabled")).toBool(false);
    // A missing name reads as "Dimmer", which replaces the dimmer parameter's own name when the
    // dimmer is enabled. A blank name that is present lets the parameter keep its own.
    mode.virtualDimmer.name = dimmer.value(QLatin1String("name")).toString(QStringLiteral("Dimmer"));
    const QJsonArray idArray = dimmer.value(QLatin1String("controlledParameterIds")).toArray();
    for (const QJsonValue &value : idArray) {
        const QString id = value.toString().trimmed();
        if (!id.isEmpty())
            mode.virtualDimmer.controlledParameterIds.append(id);
    }

    // Runs once all parts are read, as each step compares or links them. A mode built by other
    // means needs this call to get the same guarantees.
    normalizeFixtureMode(mode);
    return mode;
}

bool isDefaultChannelName(const QString &name, int channelNumber)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return true;
    // For channel 3, "channel 3" and " Canal 3 " count as default names, while "Channel 4" does
    // not.
    const QString number = QString::number(channelNumber);
    return trimmed.compare(QLatin1String("Channel ") + number, Qt::CaseInsensitive) == 0
           || trimmed.compare(QLatin1String("Canal ") + number, Qt::CaseInsensitive) == 0;
}

} // namespace Orvalis::Light
