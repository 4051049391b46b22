/*
 * Holds the palettes in one list and finds them by a linear search on the uuid. Storing, replacing
 * and removing first change the list and then emit the specific signal followed by
 * palettesChanged(), so a slot already sees the new state. createFromProgrammer() only builds a
 * palette; it joins the list when it is passed to addPalette(). No path stores an empty uuid,
 * which is why an empty uuid can stand for "absent".
 */
#include "light/programmer/LightPaletteManager.h"

#include "base/Logging.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/ProgrammerEntry.h"

#include <QDebug>
#include <QJsonArray>
#include <QSet>
#include <QUuid>

namespace Orvalis::Light {

LightPaletteManager::LightPaletteManager(QObject *parent)
    : QObject(parent)
{
    qCDebug(lcLight) << "LightPaletteManager created";
}

LightPaletteManager::~LightPaletteManager() = default;

int LightPaletteManager::indexOf(const QString &uuid) const
{
    for (int i = 0; i < m_palettes.size(); ++i) {
        if (m_palettes.at(i).uuid == uuid)
            return i;
    }
    return -1;
}

bool LightPaletteManager::contains(const QString &uuid) const
{
    return indexOf(uuid) >= 0;
}

LightPalette LightPaletteManager::palette(const QString &uuid) const
{
    const int index = indexOf(uuid);
    return index >= 0 ? m_palettes.at(index) : LightPalette();
}

// All acts as "no filter" here. A palette whose own type is All is therefore listed only when All
// is asked for, not under Color or Position.
QList<LightPalette> LightPaletteManager::palettesOfType(LightPaletteType type) const
{
    if (type == LightPaletteType::All)
        return m_palettes;
    QList<LightPalette> result;
    for (const LightPalette &palette : m_palettes) {
        if (palette.type == type)
            result.append(palette);
    }
    return result;
}

QStringList LightPaletteManager::paletteUuidsOfType(LightPaletteType type) const
{
    QStringList uuids;
    for (const LightPalette &palette : palettesOfType(type))
        uuids.append(palette.uuid);
    return uuids;
}

bool LightPaletteManager::matchesType(const LightPalette &palette, LightPaletteType type)
{
    return type == LightPaletteType::All || palette.type == type;
}

bool LightPaletteManager::addPalette(const LightPalette &palette)
{
    if (palette.uuid.isEmpty())
        return false;
    if (contains(palette.uuid))
        return updatePalette(palette);

    m_palettes.append(palette);
    emit paletteCreated(palette.uuid);
    emit palettesChanged();
    qCDebug(lcLight) << "Palette created" << palette.uuid;
    return true;
}

bool LightPaletteManager::updatePalette(const LightPalette &palette)
{
    const int index = indexOf(palette.uuid);
    // The two methods hand over to each other without looping: this one passes on only uuids that
    // are not held, addPalette() only those that are. An empty uuid is not held, so it ends in
    // addPalette() and returns false.
    if (index < 0)
        return addPalette(palette);

    m_palettes[index] = palette;
    emit paletteChanged(palette.uuid);
    emit palettesChanged();
    qCDebug(lcLight) << "Palette updated" << palette.uuid;
    return true;
}

bool LightPaletteManager::removePalette(const QString &uuid)
{
    const int index = indexOf(uuid);
    if (index < 0)
        return false;

    m_palettes.removeAt(index);
    emit paletteRemoved(uuid);
    emit palettesChanged();
    qCDebug(lcLight) << "Palette removed" << uuid;
    return true;
}

// A null programmer still gives a palette with uuid, name and times, only without entries. Scope,
// fixture list and colour keep their defaults.
LightPalette LightPaletteManager::createFromProgrammer(const QString &name, LightPaletteType type,
                                                       const LightProgrammer *programmer) const
{
    LightPalette palette;
    palette.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    palette.name = name.trimmed();
    if (palette.name.isEmpty())
        palette.name = tr("Nouvelle palette");
    palette.type = type;
    palette.createdAt = QDateTime::currentDateTime();
    palette.updatedAt = palette.createdAt;

    const QList<ProgrammerEntry> entries = programmer ? programmer->entries() : QList<ProgrammerEntry>();
    for (const ProgrammerEntry &source : entries) {
        // The filter looks at the parameter type that was resolved from the patch, not at the
        // parameter name.
        if (!source.active || !LightPalette::typeAcceptsParameter(type, source.parameterType))
            continue;
        palette.addEntry(source.toPaletteEntry());
    }

    qCDebug(lcLight) << "Palette created from Programmer" << palette.uuid << palette.name << palette.entries.size();
    return palette;
}

QJsonArray LightPaletteManager::toJson() const
{
    QJsonArray array;
    for (const LightPalette &palette : m_palettes)
        array.append(palette.toJson());
    return array;
}

void LightPaletteManager::loadFromJson(const QJsonArray &array)
{
    // The old palettes go without paletteRemoved() and the new ones come without paletteCreated(),
    // so a listener has to rebuild its view on palettesChanged().
    m_palettes.clear();
    QSet<QString> loaded;
    for (const QJsonValue &value : array) {
        LightPalette palette = LightPalette::fromJson(value.toObject());
        if (palette.uuid.isEmpty())
            continue;
        // Every operation finds a palette by its uuid: a repeated one would
        // make renames and deletions reach the first of them. The later
        // palette is kept under a uuid of its own.
        if (loaded.contains(palette.uuid)) {
            // Uuids A, A, B load as A, a fresh uuid, B: order and contents stay, but references to
            // A reach only the first.
            const QString repeated = palette.uuid;
            palette.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            qWarning() << "[LightPaletteManager] palette" << palette.name << "repeats the uuid" << repeated
                       << "and is kept as" << palette.uuid;
        }
        // This follows the replacement, so the set holds the uuid the palette is really stored
        // under.
        loaded.insert(palette.uuid);
        m_palettes.append(palette);
    }
    emit palettesChanged();
}

} // namespace Orvalis::Light
