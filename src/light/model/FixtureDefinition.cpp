/*
 * Derives a fixture type's display name and completeness test, and converts the type with its
 * modes to and from JSON. The modes convert themselves, and their reader also normalises them, so
 * a definition read from JSON can differ from the text it came from. Reading does not fail on bad
 * input; isValid() tells afterwards whether the essentials were there.
 */
#include "light/model/FixtureDefinition.h"

#include <QJsonArray>

namespace Orvalis::Light {

namespace {

// Elements that are not strings read as empty texts.
QStringList readStringList(const QJsonValue &value)
{
    // A value that is not an array gives an empty array and so an empty list.
    const QJsonArray array = value.toArray();
    QStringList list;
    list.reserve(array.size());
    for (const QJsonValue &element : array)
        list.append(element.toString());
    return list;
}

} // namespace

bool FixtureDefinition::isValid() const
{
    return !id.isEmpty() && !model.isEmpty() && !modes.isEmpty();
}

QString FixtureDefinition::displayName() const
{
    // The separator appears only with a manufacturer: "A" and "B" give "A - B", an empty one and
    // "B" give "B".
    return manufacturer.isEmpty() ? model : manufacturer + QLatin1String(" - ") + model;
}

QJsonObject FixtureDefinition::toJson() const
{
    QJsonArray modeArray;
    for (const FixtureMode &mode : modes)
        modeArray.append(mode.toJson());

    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("manufacturer"), manufacturer},
        {QStringLiteral("model"), model},
        {QStringLiteral("categories"), QJsonArray::fromStringList(categories)},
        {QStringLiteral("keywords"), QJsonArray::fromStringList(keywords)},
        {QStringLiteral("modes"), modeArray},
        {QStringLiteral("sourceFile"), sourceFile},
        {QStringLiteral("sourceFormat"), sourceFormat},
    };
}

FixtureDefinition FixtureDefinition::fromJson(const QJsonObject &object)
{
    FixtureDefinition definition;
    definition.id = object.value(QLatin1String("id")).toString();
    definition.manufacturer = object.value(QLatin1String("manufacturer")).toString();
    definition.model = object.value(QLatin1String("model")).toString();
    definition.categories = readStringList(object.value(QLatin1String("categories")));
    definition.keywords = readStringList(object.value(QLatin1String("keywords")));
    const QJsonArray modeArray = object.value(QLatin1String("modes")).toArray();
    definition.modes.reserve(modeArray.size());
    // An element that is not an object still adds a mode, read from an empty object, so positions
    // keep matching the array.
    for (const QJsonValue &value : modeArray)
        definition.modes.append(FixtureMode::fromJson(value.toObject()));
    definition.sourceFile = object.value(QLatin1String("sourceFile")).toString();
    definition.sourceFormat = object.value(QLatin1String("sourceFormat")).toString();

    // Must follow the reading of manufacturer and model, from which the id is built.
    if (definition.id.isEmpty())
        definition.id = definition.manufacturer + QLatin1String("::") + definition.model;
    return definition;
}

} // namespace Orvalis::Light
