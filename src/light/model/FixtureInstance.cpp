/*
 * Resolves a patched fixture's mode and, through it, parameter addresses and values, and converts
 * the record to and from JSON. Parameter lookups go from selectedMode() to the mode's
 * findParameter(), so changing the mode or the definition can change what a name refers to. Values
 * are stored under the resolved parameter's own name in lower case, which lets aliases share one
 * entry. Reading clamps the universe and the levels, but keeps a DMX address outside the valid
 * range.
 */
#include "light/model/FixtureInstance.h"

#include <QDebug>
#include <QUuid>

#include <algorithm>
#include <limits>

namespace Orvalis::Light {

namespace {

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// NaN and negatives give 0.
double clampUnit(double value)
{
    // NaN fails both comparisons, which is why 0 is the fall-through result.
    if (value > 1.0)
        return 1.0;
    if (value > 0.0)
        return value;
    return 0.0;
}

// Both bounds are included. Only fromJson() applies them; a universe assigned directly to the
// field is not limited.
constexpr int MinUniverse = 1;
constexpr int MaxUniverse = 32768;

} // namespace

FixtureInstance::FixtureInstance()
    : uuid(newUuid())
{
}

const FixtureMode *FixtureInstance::selectedMode() const
{
    // A usable index wins even if modeName says otherwise. With three modes, index 3 or -1 falls
    // back to the name.
    if (selectedModeIndex >= 0 && selectedModeIndex < definition.modes.size())
        return &definition.modes.at(selectedModeIndex);
    if (!modeName.isEmpty()) {
        for (const FixtureMode &mode : definition.modes) {
            if (mode.name == modeName)
                return &mode;
        }
    }
    return nullptr;
}

int FixtureInstance::effectiveFootprint() const
{
    const FixtureMode *mode = selectedMode();
    // The mode's footprint counts even when it is 0; the stored one does not step in for it.
    return mode ? mode->footprint : footprint;
}

// Channel and address both count from 1, hence the minus one: coarse channel 3 of a fixture at
// address 10 is DMX channel 12. A result above 512 is returned as it is.
int FixtureInstance::parameterAddress(const QString &parameterName) const
{
    const FixtureMode *mode = selectedMode();
    const FixtureParameter *parameter = mode ? mode->findParameter(parameterName) : nullptr;
    // A coarse channel of 0 or below means the parameter has no DMX channel of its own, as with a
    // normalised virtual dimmer.
    if (!parameter || parameter->coarseChannel <= 0)
        return -1;
    // In 64 bits and held within the int range: never wraps.
    return int(std::min<qint64>(qint64(parameter->coarseChannel) + dmxAddress - 1, std::numeric_limits<int>::max()));
}

bool FixtureInstance::isParameter16Bit(const QString &parameterName) const
{
    const FixtureMode *mode = selectedMode();
    const FixtureParameter *parameter = mode ? mode->findParameter(parameterName) : nullptr;
    // Resolution alone is not enough: without a fine channel there is nowhere to send the low
    // byte.
    return parameter && parameter->is16Bit() && parameter->fineChannel > 0;
}

QString FixtureInstance::displayName() const
{
    const QString base = name.isEmpty() ? definition.displayName() : name;
    // User number 7 and the name "Spot" give "7 - Spot"; an unnumbered fixture shows "Spot" alone.
    if (userNumber >= 1)
        return QStringLiteral("%1 - %2").arg(userNumber).arg(base);
    return base;
}

QString FixtureInstance::parameterKey(const QString &parameterName) const
{
    const FixtureMode *mode = selectedMode();
    const FixtureParameter *parameter = mode ? mode->findParameter(parameterName) : nullptr;
    // A name the mode does not know serves as its own key, so a value loaded for such a parameter
    // can still be read.
    return (parameter ? parameter->name : parameterName).trimmed().toLower();
}

double FixtureInstance::parameterValue(const QString &parameterName) const
{
    // Spares the mode and parameter search when nothing is stored.
    if (parameterValues.isEmpty())
        return 0.0;
    return parameterValues.value(parameterKey(parameterName), 0.0);
}

bool FixtureInstance::setParameterValue(const QString &parameterName, double value)
{
    const FixtureMode *mode = selectedMode();
    const FixtureParameter *parameter = mode ? mode->findParameter(parameterName) : nullptr;
    if (!parameter)
        return false;
    // Must form the key exactly as parameterKey() does, or parameterValue() would miss the entry.
    // A value of 1.5 is stored as 1.
    parameterValues.insert(parameter->name.trimmed().toLower(), clampUnit(value));
    return true;
}

QJsonObject FixtureInstance::toJson() const
{
    const FixtureMode *mode = selectedMode();
    const QString selectedModeName = mode ? mode->name : QString();

    QJsonObject values;
    for (auto it = parameterValues.cbegin(); it != parameterValues.cend(); ++it)
        values.insert(it.key(), it.value());

    // Empty identity fields are filled from the definition in the output only; the record stays
    // unchanged. An empty uuid is therefore drawn anew on each call, and two writes of such a
    // record differ.
    return {
        {QStringLiteral("uuid"), uuid.isEmpty() ? newUuid() : uuid},
        {QStringLiteral("name"), name},
        {QStringLiteral("fixtureDefinitionId"), fixtureDefinitionId.isEmpty() ? definition.id : fixtureDefinitionId},
        {QStringLiteral("manufacturer"), manufacturer.isEmpty() ? definition.manufacturer : manufacturer},
        {QStringLiteral("model"), model.isEmpty() ? definition.model : model},
        {QStringLiteral("modeName"), modeName.isEmpty() ? selectedModeName : modeName},
        {QStringLiteral("definition"), definition.toJson()},
        {QStringLiteral("fixtureSource"), definition.sourceFile},
        {QStringLiteral("sourceFormat"), definition.sourceFormat},
        {QStringLiteral("selectedModeIndex"), selectedModeIndex},
        {QStringLiteral("selectedMode"), selectedModeName},
        {QStringLiteral("userNumber"), userNumber},
        {QStringLiteral("universe"), universe},
        {QStringLiteral("dmxAddress"), dmxAddress},
        {QStringLiteral("footprint"), effectiveFootprint()},
        {QStringLiteral("enabled"), enabled},
        {QStringLiteral("dimmerGroup"), dimmerGroup},
        {QStringLiteral("groupUuid"), groupUuid},
        {QStringLiteral("notes"), notes},
        {QStringLiteral("parameterValues"), values},
    };
}

FixtureInstance FixtureInstance::fromJson(const QJsonObject &object)
{
    const auto text = [&object](const char *key) { return object.value(QLatin1String(key)).toString(); };

    FixtureInstance fixture;
    // The uuid drawn by the constructor remains when the member is missing or not a text; an empty
    // text replaces it.
    fixture.uuid = object.value(QLatin1String("uuid")).toString(fixture.uuid);
    fixture.name = text("name");
    fixture.fixtureDefinitionId = text("fixtureDefinitionId");
    fixture.manufacturer = text("manufacturer");
    fixture.model = text("model");
    fixture.modeName = text("modeName");
    fixture.definition = FixtureDefinition::fromJson(object.value(QLatin1String("definition")).toObject());
    fixture.selectedModeIndex = object.value(QLatin1String("selectedModeIndex")).toInt(0);
    fixture.userNumber = object.value(QLatin1String("userNumber")).toInt(0);
    // Not clamped to 1..512 (patch validation reports it), but a whole
    // number beyond the int range must not read as the default 1.
    const QJsonValue addressValue = object.value(QLatin1String("dmxAddress"));
    const double address = addressValue.isDouble() ? addressValue.toDouble() : 1.0;
    // Compared as doubles, which hold both int limits exactly. An address of 3000000000 becomes
    // the largest int and 600 stays 600, while 12.5 reads as 1 because toInt() accepts whole
    // numbers only.
    fixture.dmxAddress = address > double(std::numeric_limits<int>::max())       ? std::numeric_limits<int>::max()
        : address < double(std::numeric_limits<int>::min()) ? std::numeric_limits<int>::min()
                                                            : addressValue.toInt(1);

    // The range is tested on the number as written: toInt() would read a
    // whole number beyond the int range as the default.
    const QJsonValue universeValue = object.value(QLatin1String("universe"));
    const double universe = universeValue.isDouble() ? universeValue.toDouble() : 1.0;
    // Universe 0 becomes 1 and 40000 becomes 32768, each with a warning. A missing or non-numeric
    // universe has already become 1 and passes silently.
    if (universe >= MinUniverse && universe <= MaxUniverse) {
        fixture.universe = universeValue.toInt(1);
    } else {
        fixture.universe = universe < MinUniverse ? MinUniverse : MaxUniverse;
        // Name, uuid and address have to be read before this point, since the message reports
        // them. Fifteen digits print 3000000000 in full, where the default six would give 3e+09.
        qWarning() << "[FixtureInstance] invalid universe" << qUtf8Printable(QString::number(universe, 'g', 15))
                   << "fixture=" << fixture.name << "uuid=" << fixture.uuid << "address=" << fixture.dmxAddress << "caller="
                   << "static Orvalis::Light::FixtureInstance "
                      "Orvalis::Light::FixtureInstance::fromJson(const QJsonObject&)"
                   << "- clamping to" << fixture.universe;
    }

    fixture.footprint = object.value(QLatin1String("footprint")).toInt(0);
    fixture.enabled = object.value(QLatin1String("enabled")).toBool(true);
    fixture.dimmerGroup = text("dimmerGroup");
    // Falls back to dimmerGroup, which must be read first. An empty groupUuid that is present
    // stays empty.
    fixture.groupUuid = object.value(QLatin1String("groupUuid")).toString(fixture.dimmerGroup);
    fixture.notes = text("notes");

    const QJsonObject values = object.value(QLatin1String("parameterValues")).toObject();
    // Keys are taken as written, without parameterKey(); a value that is not a number reads as 0.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        fixture.parameterValues.insert(it.key(), clampUnit(it.value().toDouble(0.0)));
    return fixture;
}

} // namespace Orvalis::Light
