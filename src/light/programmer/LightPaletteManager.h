#pragma once

#include "light/programmer/LightPalette.h"

#include <QList>
#include <QObject>
#include <QStringList>

namespace Orvalis::Light {

class LightProgrammer;

// The show's palettes in insertion order, addressed by uuid. Every stored
// change is announced by signal. GUI thread only.
class LightPaletteManager : public QObject
{
    Q_OBJECT
public:
    explicit LightPaletteManager(QObject *parent = nullptr);
    ~LightPaletteManager() override;

    // First palette with exactly this uuid; -1 when none.
    int indexOf(const QString &uuid) const;
    bool contains(const QString &uuid) const;
    // A copy; a default palette (empty uuid) when absent.
    LightPalette palette(const QString &uuid) const;
    QList<LightPalette> palettes() const { return m_palettes; }
    // All gives every palette; any other type only its own.
    QList<LightPalette> palettesOfType(LightPaletteType type) const;
    QStringList paletteUuidsOfType(LightPaletteType type) const;
    static bool matchesType(const LightPalette &palette, LightPaletteType type);

    // Both store a new uuid and overwrite a held one; false for an empty uuid.
    bool addPalette(const LightPalette &palette);
    bool updatePalette(const LightPalette &palette);
    bool removePalette(const QString &uuid);

    // A new palette (not stored) of the programmer's active values that the
    // type accepts. Emits nothing.
    LightPalette createFromProgrammer(const QString &name, LightPaletteType type,
                                      const LightProgrammer *programmer) const;

    QJsonArray toJson() const;
    // Replaces the list; elements without a uuid are dropped. One palettesChanged().
    void loadFromJson(const QJsonArray &array);

signals:
    void paletteCreated(const QString &uuid);
    void paletteChanged(const QString &uuid);
    void paletteRemoved(const QString &uuid);
    void palettesChanged();

private:
    QList<LightPalette> m_palettes;
};

} // namespace Orvalis::Light
