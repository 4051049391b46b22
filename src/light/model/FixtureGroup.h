#pragma once

#include <QColor>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace Orvalis::Light {

// A numbered, coloured set of patched fixtures, addressed by the operator
// through its user number. Fixture uuids compare exactly.
class FixtureGroup
{
public:
    // Fresh uuid, user number 0, unset colour, no fixtures.
    FixtureGroup();

    bool containsFixture(const QString &fixtureUuid) const;
    int fixtureCount() const;
    // Appends unless empty or already present.
    void addFixture(const QString &fixtureUuid);
    // Removes every occurrence.
    void removeFixture(const QString &fixtureUuid);

    QJsonObject toJson() const;
    // Never fails: missing or mistyped members read as defaults; a missing
    // or unreadable colour reads as #444444.
    static FixtureGroup fromJson(const QJsonObject &json);

    QString uuid;
    int userNumber = 0;
    QString name;
    QColor color;
    QString notes;
    QStringList fixtures;
};

} // namespace Orvalis::Light
