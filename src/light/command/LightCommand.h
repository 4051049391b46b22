#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Orvalis::Light {

// The kind of a parsed light command. The values are fixed.
enum class LightCommandType {
    SelectFixtures = 0,
    SelectGroups = 1,
    SetDimmer = 2,
    SetParameters = 3,
    ClearCommandLine = 4,
    ClearSelection = 5,
    ClearProgrammer = 6,
    Invalid = 7,
};

// One parameter write: the name as the token carried it, a level 0 to 1.
struct LightParameterAssignment
{
    QString name;
    double value = 0.0;
};

// A parsed light command; the resolver fills the uuid lists.
struct LightCommand
{
    LightCommandType type = LightCommandType::Invalid;
    QList<int> fixtureNumbers; // in the order given, may repeat
    QList<int> groupNumbers;
    QStringList fixtureUuids;
    QStringList groupUuids;
    QString parameter; // "Dimmer" after AT, else the first assignment's name
    QList<LightParameterAssignment> assignments;
    double value = 0.0;
    QString error; // why the command is Invalid
    QString source = QStringLiteral("Keyboard");
    bool hasValue = false;
    bool useCurrentSelection = false;
    bool hasRange = false; // the last selected THRU range
    int rangeStart = 0;
    int rangeEnd = 0;
};

} // namespace Orvalis::Light
