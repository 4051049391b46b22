/*
 * Converts form values into patch records: bulk requests for a series of fixtures, or one complete
 * fixture. A request names its definition and mode by text only, whereas the single fixture
 * carries a full copy of the definition. The built-in dimmer and its series request are tied
 * together by the shared id and mode name constants, so changing one side alone breaks the link.
 * Quantities, universes and addresses pass through unchecked.
 */
#include "light/model/PatchCreation.h"

#include <algorithm>

namespace Orvalis::Light {

BulkPatchRequest seriesRequest(const FixtureDefinition &definition, const SeriesForm &form)
{
    BulkPatchRequest request;
    request.definitionId = definition.id;
    // An index outside the modes leaves modeName as the request was created with it, instead of
    // reading past the list.
    if (form.modeIndex >= 0 && form.modeIndex < definition.modes.size())
        request.modeName = definition.modes.at(form.modeIndex).name;
    request.quantity = form.quantity;
    request.universe = form.startUniverse;
    request.startAddress = form.startAddress;
    // The form's flag is inverted: automatic spacing gives 0, custom spacing gives 1. The spacing
    // value is copied in both cases.
    request.useCustomSpacing = form.autoSpacing ? 0 : 1;
    request.spacing = form.spacing;
    request.baseName = form.baseName.trimmed();
    request.nameStartIndex = 1;
    request.startUserNumber = form.startUserNumber;
    request.groupUuid = form.groupUuid;
    return request;
}

FixtureInstance singleFixture(const FixtureDefinition &definition, const SingleFixtureForm &form)
{
    // value() returns a default-constructed mode for a bad index where at() would assert, but
    // selectedModeIndex below still takes that index, hence the caller's check.
    const FixtureMode mode = definition.modes.value(form.modeIndex);
    FixtureInstance fixture;
    fixture.definition = definition;
    fixture.fixtureDefinitionId = definition.id;
    fixture.manufacturer = definition.manufacturer;
    fixture.model = definition.model;
    fixture.selectedModeIndex = form.modeIndex;
    fixture.modeName = mode.name;
    const QString name = form.name.trimmed();
    fixture.name = name.isEmpty() ? definition.displayName() : name;
    fixture.universe = form.universe;
    fixture.dmxAddress = form.address;
    // Copied from the mode so that the fixture carries its own channel count next to its address.
    fixture.footprint = mode.footprint;
    fixture.enabled = true;
    fixture.groupUuid = form.groupUuid;
    // Negative numbers become 0, which leaves the numbering to the patch.
    fixture.userNumber = std::max(0, form.userNumber);
    return fixture;
}

// Channel and parameter describe the same single 8-bit slot and must agree: coarse channel 1, no
// fine channel (-1), footprint 1. The level runs from 0 to 255, with 255 for highlight and 0 for
// default and blackout.
FixtureDefinition genericDimmerDefinition()
{
    FixtureChannel channel;
    channel.channelIndex = -1;
    channel.name = QStringLiteral("Dimmer");
    channel.type = QStringLiteral("Intensity");
    channel.parameterName = QStringLiteral("Dimmer");
    channel.parameterType = ParameterType::Dimmer;
    channel.index = 1;
    channel.coarseChannel = 1;
    channel.fineChannel = -1;
    channel.resolution = 8;
    channel.coarseChannelIndex = -1;
    channel.fineChannelIndex = -1;
    channel.defaultValue = 0;
    channel.highlightValue = 255;
    channel.blackoutValue = 0;
    channel.minValue = 0;
    channel.maxValue = 255;

    FixtureParameter parameter;
    parameter.type = ParameterType::Dimmer;
    parameter.name = QStringLiteral("Dimmer");
    parameter.coarseChannel = 1;
    parameter.fineChannel = -1;
    parameter.resolution = 8;

    FixtureMode mode;
    mode.name = QLatin1String(GenericDimmerMode);
    mode.footprint = 1;
    mode.channels = {channel};
    mode.parameters = {parameter};
    // The mode has a real dimmer channel, so the virtual one stays off and controls nothing.
    mode.virtualDimmer.enabled = false;
    mode.virtualDimmer.name = QStringLiteral("Dimmer");
    mode.virtualDimmer.controlledParameterIds.clear();

    FixtureDefinition definition;
    definition.id = QLatin1String(GenericDimmerId);
    definition.manufacturer = QStringLiteral("Orvalis");
    definition.model = QStringLiteral("Generic Dimmer");
    definition.categories = {QStringLiteral("Intensity")};
    definition.keywords = {QStringLiteral("dimmer"), QStringLiteral("intensity"), QStringLiteral("generic")};
    definition.sourceFormat = QStringLiteral("Orvalis");
    definition.modes = {mode};
    return definition;
}

// Works like seriesRequest but takes no definition: it refers to genericDimmerDefinition by id and
// mode name, and resolves an empty name here with the caller's default.
BulkPatchRequest dimmerSeriesRequest(const DimmerForm &form, const QString &defaultName)
{
    const QString name = form.name.trimmed();
    BulkPatchRequest request;
    request.definitionId = QLatin1String(GenericDimmerId);
    request.modeName = QLatin1String(GenericDimmerMode);
    request.quantity = form.quantity;
    request.universe = form.universe;
    request.startAddress = form.startAddress;
    request.useCustomSpacing = form.autoSpacing ? 0 : 1;
    request.spacing = form.spacing;
    request.baseName = name.isEmpty() ? defaultName : name;
    request.nameStartIndex = 1;
    request.startUserNumber = form.startUserNumber;
    request.groupUuid = form.groupUuid;
    return request;
}

} // namespace Orvalis::Light
