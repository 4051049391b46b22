#pragma once

#include "light/programmer/LightPaletteEntry.h"
#include "light/programmer/LightPaletteType.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace Orvalis::Light {

// A named, reusable set of normalised parameter values. Plain value record:
// timing comes with applying it, not from the palette.
class LightPalette
{
public:
    static QString typeName(LightPaletteType type);
    static QString scopeName(LightPaletteScope scope);
    // Unknown texts give Custom, respectively Global.
    static LightPaletteType typeFromString(const QString &text);
    static LightPaletteScope scopeFromString(const QString &text);
    // Whether a parameter (type) text belongs to palettes of the type.
    static bool typeAcceptsParameter(LightPaletteType type, const QString &parameter);
    // The palettes' own alias table: a few short and alternative names map to
    // one form, anything else comes back trimmed with its case kept.
    static QString canonicalParameterName(const QString &name);
    // Duplicate key: the uuid as given, "::", the canonical parameter name.
    static QString entryKey(const QString &fixtureUuid, const QString &parameterName);

    // -1 when absent.
    int indexOfEntry(const QString &fixtureUuid, const QString &parameterName) const;
    int indexOfEntryFor(const QString &fixtureUuid, const QString &parameterName, int fixtureId) const;
    // Adds, or replaces in place the entry with the same duplicate key.
    void addEntry(const LightPaletteEntry &entry);
    void removeEntry(const LightPaletteEntry &entry);

    QList<LightPaletteEntry> activeEntries() const;
    // True when no entry is active.
    bool isEmpty() const;
    bool containsFixture(const QString &fixtureUuid) const;
    bool containsParameter(const QString &parameterName) const;
    // Canonical names, one entry per duplicate key (the later value wins).
    void normalizeEntries();

    QHash<int, QHash<QString, double>> valuesByFixtureId() const;
    QHash<QString, double> globalValues() const;

    QJsonObject toJson() const;
    // Never fails; entries come back normalised.
    static LightPalette fromJson(const QJsonObject &json);

    QString uuid;
    QString name;
    LightPaletteType type = LightPaletteType::All;
    LightPaletteScope scope = LightPaletteScope::Global;
    QList<int> fixtureIds;
    QString fixtureTypeId;
    QStringList customParameters;
    QList<LightPaletteEntry> entries;
    QColor color;
    QString notes;
    QDateTime createdAt;
    QDateTime updatedAt;
};

} // namespace Orvalis::Light
