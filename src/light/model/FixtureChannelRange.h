#pragma once

#include <QJsonObject>
#include <QString>

namespace Orvalis::Light {

// One named range of DMX values of a channel.
struct FixtureChannelRange
{
    int from = 0;
    int to = 0; // included
    QString name;
    QString description;
    QString functionType;

    bool isValid(int maximum) const;

    QJsonObject toJson() const;
    static FixtureChannelRange fromJson(const QJsonObject &object);

    bool operator==(const FixtureChannelRange &other) const = default;
};

} // namespace Orvalis::Light
