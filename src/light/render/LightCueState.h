#pragma once

#include "light/programmer/ProgrammerEntry.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace Orvalis::Light {

// A recorded light look: a named, timed list of programmer entries. Fixtures
// are named by uuid only; inactive entries stay in the list.
struct LightCueState
{
    QString uuid; // may be empty: the JSON writer then writes a fresh one
    QString name;
    QList<ProgrammerEntry> entries;
    int fadeInMs = 0;
    int fadeOutMs = 0;
    int delayMs = 0;
    QString notes;
    QDateTime createdAt;
    QDateTime updatedAt;

    // The entries whose active flag is set, in stored order.
    QList<ProgrammerEntry> activeEntries() const;
    // True when no entry is active.
    bool isEmpty() const;

    QJsonObject toJson() const;
    // Never fails: missing or mistyped keys read as defaults.
    static LightCueState fromJson(const QJsonObject &json);

    bool operator==(const LightCueState &other) const = default;
};

} // namespace Orvalis::Light
