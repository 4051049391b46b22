#include "light/model/FixtureGroup.h"

#include <QJsonArray>
#include <QUuid>

namespace Orvalis::Light {

namespace {
QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
} // namespace

FixtureGroup::FixtureGroup()
    : uuid(newUuid())
{
}

bool FixtureGroup::containsFixture(const QString &fixtureUuid) const
{
    return fixtures.contains(fixtureUuid);
}

int FixtureGroup::fixtureCount() const
{
    return int(fixtures.size());
}

void FixtureGroup::addFixture(const QString &fixtureUuid)
{
    if (fixtureUuid.isEmpty() || fixtures.contains(fixtureUuid))
        return;
    fixtures.append(fixtureUuid);
}

void FixtureGroup::removeFixture(const QString &fixtureUuid)
{
    fixtures.removeAll(fixtureUuid);
}

QJsonObject FixtureGroup::toJson() const
{
    QJsonObject json;
    // An empty uuid is written as a fresh one, not stored back.
    json.insert(QStringLiteral("uuid"), uuid.isEmpty() ? newUuid() : uuid);
    json.insert(QStringLiteral("userNumber"), userNumber);
    json.insert(QStringLiteral("name"), name);
    // An unset colour is written as an empty text, so that it reads back unset.
    json.insert(QStringLiteral("color"), color.isValid() ? color.name(QColor::HexArgb) : QString());
    json.insert(QStringLiteral("notes"), notes);
    json.insert(QStringLiteral("fixtures"), QJsonArray::fromStringList(fixtures));
    return json;
}

FixtureGroup FixtureGroup::fromJson(const QJsonObject &json)
{
    FixtureGroup group;
    const QJsonValue uuidValue = json.value(QStringLiteral("uuid"));
    if (uuidValue.isString())
        group.uuid = uuidValue.toString();
    group.userNumber = json.value(QStringLiteral("userNumber")).toInt(0);
    group.name = json.value(QStringLiteral("name")).toString();
    group.notes = json.value(QStringLiteral("notes")).toString();
    // Without the member: the default grey. An empty or unreadable text
    // leaves the colour unset.
    const QJsonValue colorValue = json.value(QStringLiteral("color"));
    if (colorValue.isUndefined())
        group.color = QColor(0x44, 0x44, 0x44);
    else
        group.color = QColor::fromString(colorValue.toString());
    const QJsonArray fixtures = json.value(QStringLiteral("fixtures")).toArray();
    for (const QJsonValue &fixture : fixtures)
        group.fixtures.append(fixture.toString());
    return group;
}

} // namespace Orvalis::Light
