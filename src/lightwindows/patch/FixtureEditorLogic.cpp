/*
 * Applies the fixture editor's changes to the definition or mode the caller passes in and keeps no
 * state between calls. A mode holds channels and parameters in two lists tied together by coarse
 * channel number, and normalizeModeChannels() writes that tie onto the channels. Adding or
 * removing entries does not relink anything, so a caller normalizes the mode afterwards. The
 * virtual dimmer is a parameter without a channel; syncVirtualDimmerParameter() reports the
 * position it removed so that a caller holding row numbers can correct them.
 */
#include "lightwindows/patch/FixtureEditorLogic.h"

#include <QRegularExpression>

namespace Orvalis::Light {

namespace {

const QString kDimmerName = QStringLiteral("Dimmer");

// Fills only index and coarseChannel. appendNewChannel() sets the other two numbers itself; for
// makeNewMode() they wait until normalizeModeChannels() copies them from index.
FixtureChannel makeCustomChannel(int number)
{
    FixtureChannel channel;
    channel.name = QStringLiteral("Channel %1").arg(number);
    channel.type = QStringLiteral("Custom");
    channel.parameterType = ParameterType::Custom;
    channel.index = number;
    channel.coarseChannel = number;
    return channel;
}

} // namespace

// The channel already carries its parameter's name and type, as if normalizeModeChannels() had
// linked the two.
FixtureDefinition makeDefaultDefinition()
{
    FixtureChannel channel;
    channel.name = kDimmerName;
    channel.type = kDimmerName;
    channel.parameterName = kDimmerName;
    channel.parameterType = ParameterType::Dimmer;
    channel.channelIndex = 1;
    channel.index = 1;
    channel.coarseChannel = 1;
    channel.coarseChannelIndex = 1;

    FixtureParameter parameter(ParameterType::Dimmer, kDimmerName, 1);

    FixtureMode mode;
    mode.name = QStringLiteral("Mode 1");
    mode.footprint = 1;
    mode.channels.append(channel);
    mode.parameters.append(parameter);

    FixtureDefinition definition;
    definition.manufacturer = QStringLiteral("Custom");
    definition.model = QStringLiteral("New Fixture");
    definition.sourceFormat = QStringLiteral("Custom");
    definition.modes.append(mode);
    return definition;
}

QString customDefinitionId(const FixtureDefinition &definition)
{
    return definition.manufacturer.trimmed() + QLatin1String("::") + definition.model.trimmed();
}

QString proposedDefinitionFileName(const FixtureDefinition &definition)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_.-]+"));
    QString name = definition.displayName().trimmed();
    // Tested before the replacement, so a name made only of replaced characters becomes "_.json"
    // and not the fallback. "A / B" becomes "A_B.json".
    if (name.isEmpty())
        name = QStringLiteral("fixture-definition");
    name.replace(unsafe, QStringLiteral("_"));
    if (!name.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
        name += QLatin1String(".json");
    return name;
}

int fixtureChannelNumber(const FixtureChannel &channel, int fallback)
{
    // index comes first because the channel table and removeChannelAt() write it without touching
    // channelIndex. With index 5 and an older channelIndex 3 the answer is 5.
    for (int candidate : {channel.index, channel.channelIndex, channel.coarseChannelIndex, channel.coarseChannel}) {
        if (candidate > 0)
            return candidate;
    }
    return fallback;
}

QString parameterLabel(const FixtureParameter &parameter)
{
    const QString trimmed = parameter.name.trimmed();
    return trimmed.isEmpty() ? parameterDisplayName(parameter.type, QString()) : trimmed;
}

void normalizeModeChannels(FixtureMode &mode)
{
    for (qsizetype i = 0; i < mode.channels.size(); ++i) {
        FixtureChannel &channel = mode.channels[i];
        // A channel without any number takes its position: the third one gets 3. Numbers are not
        // made unique here.
        const int number = fixtureChannelNumber(channel, int(i) + 1);
        channel.channelIndex = number;
        channel.index = number;
        channel.coarseChannel = number;
        channel.coarseChannelIndex = number;
        // Dropped first so that a channel whose parameter moved away or was deleted does not keep
        // its name and type; the loop below sets them again where a parameter still points here.
        channel.parameterName.clear();
        channel.parameterType = parameterTypeFromString(channel.type);
        if (channel.type.trimmed().isEmpty())
            channel.type = parameterTypeToString(channel.parameterType);
    }

    // Runs after all channels are numbered, because the match is on channel.index. If two
    // parameters share a coarse channel, the later one overwrites the link.
    for (const FixtureParameter &parameter : std::as_const(mode.parameters)) {
        if (parameter.coarseChannel <= 0)
            continue;
        for (FixtureChannel &channel : mode.channels) {
            if (channel.index != parameter.coarseChannel)
                continue;
            const QString label = parameterLabel(parameter);
            channel.parameterName = label;
            channel.parameterType = parameter.type;
            channel.coarseChannel = parameter.coarseChannel;
            channel.coarseChannelIndex = parameter.coarseChannel;
            channel.fineChannel = parameter.fineChannel;
            channel.fineChannelIndex = parameter.fineChannel;
            channel.resolution = parameter.resolution;
            // "Channel 3" linked to a parameter "Pan" is renamed "Pan", while a name typed by the
            // user stays.
            if (isDefaultChannelName(channel.name, channel.index))
                channel.name = label;
            break;
        }
    }
}

FixtureMode makeNewMode(int number)
{
    FixtureMode mode;
    mode.name = QStringLiteral("Mode %1").arg(number);
    mode.footprint = 1;
    mode.channels.append(makeCustomChannel(1));
    return mode;
}

void appendNewChannel(FixtureMode &mode)
{
    // Taken from the channel count, not from the highest number in use: channels 1 and 5 are
    // followed by 3.
    const int number = int(mode.channels.size()) + 1;
    FixtureChannel channel = makeCustomChannel(number);
    channel.channelIndex = number;
    channel.coarseChannelIndex = number;
    mode.channels.append(channel);
    mode.footprint = int(mode.channels.size());
}

bool removeChannelAt(FixtureMode &mode, int row)
{
    if (row < 0 || row >= mode.channels.size())
        return false;
    mode.channels.removeAt(row);
    // channelIndex and coarseChannelIndex keep their old values until normalizeModeChannels()
    // runs; index wins there, so the new numbering holds.
    for (qsizetype j = 0; j < mode.channels.size(); ++j) {
        mode.channels[j].index = int(j) + 1;
        mode.channels[j].coarseChannel = int(j) + 1;
    }
    mode.footprint = int(mode.channels.size());
    return true;
}

int nextParameterCoarseChannel(const FixtureMode &mode)
{
    QList<int> used;
    for (const FixtureParameter &parameter : mode.parameters) {
        if (parameter.coarseChannel > 0)
            used.append(parameter.coarseChannel);
    }
    for (const FixtureChannel &channel : mode.channels) {
        // The fallback 0 makes a channel without a number drop out of the search.
        const int number = fixtureChannelNumber(channel, 0);
        if (number > 0 && !used.contains(number))
            return number;
    }
    if (mode.channels.isEmpty())
        return 1;
    // With channels 1 to 3 all used this gives 4. Such a parameter links to nothing until a
    // channel 4 exists.
    return fixtureChannelNumber(mode.channels.constLast(), int(mode.channels.size())) + 1;
}

void appendNewParameter(FixtureMode &mode)
{
    mode.parameters.append(FixtureParameter(ParameterType::Custom, QStringLiteral("Custom"),
                                            nextParameterCoarseChannel(mode)));
}

QString virtualDimmerKey(const QString &text)
{
    return canonicalParameterName(text).toLower();
}

QStringList defaultVirtualDimmerTargets(const FixtureMode &mode)
{
    // The result follows this order, not the order of the mode's parameters.
    static const QStringList targetNames{QStringLiteral("Red"),   QStringLiteral("Green"),
                                         QStringLiteral("Blue"),  QStringLiteral("White"),
                                         QStringLiteral("Amber"), QStringLiteral("UV")};
    QStringList labels;
    for (const QString &target : targetNames) {
        const QString targetKey = virtualDimmerKey(target);
        for (const FixtureParameter &parameter : mode.parameters) {
            if (parameter.type == ParameterType::VirtualDimmer || parameter.coarseChannel <= 0)
                continue;
            const QString label = parameterLabel(parameter);
            // Either match is enough, so a renamed parameter can still be found through its type.
            if (virtualDimmerKey(label) != targetKey
                && virtualDimmerKey(parameterTypeToString(parameter.type)) != targetKey)
                continue;
            if (!labels.contains(label))
                labels.append(label);
            break;
        }
    }
    return labels;
}

int virtualDimmerParameterIndex(const FixtureMode &mode)
{
    for (qsizetype i = 0; i < mode.parameters.size(); ++i) {
        if (mode.parameters.at(i).type == ParameterType::VirtualDimmer)
            return int(i);
    }
    return -1;
}

// The position returned is the one before the removal: after a result of 2, what stood at 3 is now
// at 2. Only the disabled branch removes; appending at the end or resetting in place moves
// nothing, hence -1.
int syncVirtualDimmerParameter(FixtureMode &mode)
{
    const int found = virtualDimmerParameterIndex(mode);
    if (!mode.virtualDimmer.enabled) {
        if (found >= 0)
            mode.parameters.removeAt(found);
        return found;
    }
    const QString trimmed = mode.virtualDimmer.name.trimmed();
    const QString name = trimmed.isEmpty() ? kDimmerName : trimmed;
    if (found < 0) {
        mode.parameters.append(FixtureParameter(ParameterType::VirtualDimmer, name, -1));
        return -1;
    }
    // Overwrites what was edited in the parameter's own row. Coarse channel -1 also keeps
    // normalizeModeChannels() from linking it.
    FixtureParameter &parameter = mode.parameters[found];
    parameter.type = ParameterType::VirtualDimmer;
    parameter.name = name;
    parameter.coarseChannel = -1;
    parameter.fineChannel = -1;
    parameter.resolution = 8;
    return -1;
}

} // namespace Orvalis::Light
