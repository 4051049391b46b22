#pragma once

#include "light/model/FixtureDefinition.h"

#include <QString>
#include <QStringList>

// What the fixture definition editor does to a definition, without widgets.
namespace Orvalis::Light {

// "Custom" / "New Fixture" with one mode "Mode 1" of one Dimmer channel.
FixtureDefinition makeDefaultDefinition();

// Trimmed manufacturer, "::", trimmed model.
QString customDefinitionId(const FixtureDefinition &definition);

// The display name made a file name: runs of characters other than
// letters, digits, '_', '.' and '-' become one '_'; ".json" is added unless
// already there (any case); "fixture-definition.json" without a name.
QString proposedDefinitionFileName(const FixtureDefinition &definition);

// A channel's number: index, channelIndex, coarseChannelIndex or
// coarseChannel, the first above 0; fallback when none is.
int fixtureChannelNumber(const FixtureChannel &channel, int fallback);

// The parameter's trimmed name, or its type's name when that is blank.
QString parameterLabel(const FixtureParameter &parameter);

// Numbers every channel, drops the links of the channels, then links each
// parameter with a coarse channel onto the channel of that number (name,
// type, fine channel, resolution); a generic channel name ("Channel N",
// "Canal N", blank) takes the parameter's label. Parameters without a
// coarse channel stay unlinked and keep -1.
void normalizeModeChannels(FixtureMode &mode);

// A new mode "Mode <number>" with one channel "Channel 1".
FixtureMode makeNewMode(int number);
// Appends "Channel N+1" and sets the footprint to the channel count.
void appendNewChannel(FixtureMode &mode);
// Removes channel row, numbers the rest 1..n and sets the footprint to n.
// Parameters keep their numbers. False for a row out of range.
bool removeChannelAt(FixtureMode &mode, int row);
// The coarse channel a new parameter takes: the first channel no parameter
// uses, else the channel after the last (1 without channels).
int nextParameterCoarseChannel(const FixtureMode &mode);
// Appends a Custom parameter "Custom" on nextParameterCoarseChannel().
void appendNewParameter(FixtureMode &mode);

// Key under which parameter names are compared for the virtual dimmer.
QString virtualDimmerKey(const QString &text);
// Labels of the first parameter with a DMX channel of each colour: Red,
// Green, Blue, White, Amber, UV (by label or type, each label once).
QStringList defaultVirtualDimmerTargets(const FixtureMode &mode);
// Position of the first Virtual Dimmer parameter, -1 when none.
int virtualDimmerParameterIndex(const FixtureMode &mode);
// Brings the mode's Virtual Dimmer parameter in step with its settings:
// removed when disabled, else added or reset (name, no channel, 8 bit).
// Returns the position of the parameter it removed, -1 when none.
int syncVirtualDimmerParameter(FixtureMode &mode);

} // namespace Orvalis::Light
