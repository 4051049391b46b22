#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

class DmxInterfaceManager;

namespace Orvalis::Light {

class LightPaletteManager;
class LightPatch;
class LightProgrammer;
class LightRenderEngine;

// The "light" object of a show file: patch, palettes, programmer, DMX
// settings and render settings. Stateless; every pointer may be null.
// Loaders append their error texts to the caller's list (null allowed) and
// go on with the other sections; there is no rollback. GUI thread only.
class LightProjectSerializer
{
public:
    LightProjectSerializer() = delete;

    // Never fails: a missing object gives an empty or default section.
    static QJsonObject saveLightProject(const LightPatch *patch, const LightProgrammer *programmer,
                                        const LightPaletteManager *paletteManager,
                                        const ::DmxInterfaceManager *dmxManager, const LightRenderEngine *renderEngine,
                                        bool saveProgrammerWithProject);
    // The light of an opened show replaced by a show file's "light" value
    // (undefined when the file has none): the keys of the light object and
    // of its sections are checked (unknown, missing, of another type: one
    // text each), and every part the value lacks or that cannot be read is
    // the empty default, never what the show open before held. The rest is
    // loadLightProject. False when a text was added.
    static bool replaceLightProject(const QJsonValue &light, LightPatch *patch, LightProgrammer *programmer,
                                    LightPaletteManager *paletteManager, ::DmxInterfaceManager *dmxManager,
                                    LightRenderEngine *renderEngine, QStringList *errors);
    // Every part to its empty default: no fixture, group, palette or
    // programmer entry, default DMX settings, grand master 1, no blackout.
    static void resetLightProject(LightPatch *patch, LightProgrammer *programmer,
                                  LightPaletteManager *paletteManager, ::DmxInterfaceManager *dmxManager,
                                  LightRenderEngine *renderEngine);
    // True when every section that was loaded reported success.
    static bool loadLightProject(const QJsonObject &light, LightPatch *patch, LightProgrammer *programmer,
                                 LightPaletteManager *paletteManager, ::DmxInterfaceManager *dmxManager,
                                 LightRenderEngine *renderEngine, QStringList *errors);

    static QJsonObject savePatch(const LightPatch *patch);
    static QJsonArray savePalettes(const LightPaletteManager *paletteManager);
    static QJsonObject saveProgrammer(const LightProgrammer *programmer, bool saveProgrammerWithProject);
    // Fixed values: grand master 1, blackout off, "HTP", 40 Hz, no debug.
    static QJsonObject saveRenderSettings(const LightRenderEngine *renderEngine);

    static bool loadPatch(const QJsonObject &json, LightPatch *patch, QStringList *errors);
    static bool loadPalettes(const QJsonArray &json, LightPaletteManager *paletteManager, QStringList *errors);
    static bool loadProgrammer(const QJsonObject &json, LightProgrammer *programmer, QStringList *errors);
    // Reads only the grand master; blackout is always switched off.
    static bool loadRenderSettings(const QJsonObject &json, LightRenderEngine *renderEngine, QStringList *errors);

    // Row by row through the manager's setters.
    static QJsonArray saveInterfaces(const ::DmxInterfaceManager *manager);
    static QJsonArray saveUniverseRouting(const ::DmxInterfaceManager *manager);
    static bool loadInterfaces(const QJsonArray &json, ::DmxInterfaceManager *manager, QStringList *errors);
    static bool loadUniverseRouting(const QJsonArray &json, ::DmxInterfaceManager *manager, QStringList *errors);
};

} // namespace Orvalis::Light
