/*
 * Converts the light part of a show to and from JSON: patch, palettes, programmer, DMX settings
 * and render settings. Saving gathers one section per subsystem into a single object. A full
 * replacement goes through replaceLightProject(), which checks the keys, empties the parts the
 * file cannot fill and then calls loadLightProject(); that hands each section to its own loader
 * and carries on after a failure. Problems are collected as texts in the caller's list, beside the
 * returned result. The DMX section is left to the manager's own project calls, while the functions
 * at the end convert its interface and route rows.
 */
#include "light/model/LightProjectSerializer.h"

#include "base/Logging.h"
#include "base/SectionKeys.h"
#include "light/model/LightPatch.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/output/DmxInterfaceTypes.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/ProgrammerEntry.h"
#include "light/render/LightRenderEngine.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>

namespace Orvalis::Light {

namespace {

// Written on save, and also assumed for a light object that has no version, so raising it changes
// how such files are read.
constexpr int ProjectVersion = 1;
// Both bounds are inclusive. An interface row outside them is clamped to the nearer bound, while a
// routing row outside them is skipped.
constexpr int MinUniverse = 1;
constexpr int MaxUniverse = 32768;

// The loaders of single sections may be given no list; the text is then dropped.
void report(QStringList *errors, const QString &text)
{
    if (errors)
        errors->append(text);
}

bool validUniverse(int universe)
{
    return universe >= MinUniverse && universe <= MaxUniverse;
}

QString compactText(const QJsonObject &object)
{
    // The compact form has no line breaks, so a whole row stays on one log line.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A number as the file wrote it, for log lines.
QString numberText(double value)
{
    // With 15 significant digits 3000000000 is printed in full, where the six digits a debug
    // stream uses by default would give 3e+09.
    return QString::number(value, 'g', 15);
}

// The programmer fade time as written, within what the programmer takes;
// toInt() would read a whole number beyond the int range as 0.
int readFadeMs(const QJsonValue &value)
{
    // A missing value or one of another type means no fade and gives no warning.
    if (!value.isDouble())
        return 0;
    const double ms = value.toDouble();
    // The range is settled on the double before toInt() runs: -20 ends as 0 and 3000000000 as
    // MaxFadeMs, both with a warning. A fraction within the range ends as 0 without one, because
    // toInt() falls back to its default for a number that is not whole.
    if (ms >= 0.0 && ms <= LightProgrammer::MaxFadeMs)
        return value.toInt(0);
    const int clamped = ms < 0.0 ? 0 : LightProgrammer::MaxFadeMs;
    qWarning().noquote() << "LightProjectSerializer: invalid programmer fadeMs" << numberText(ms) << "- clamping to"
                         << clamped;
    return clamped;
}

// Serves as the mark of a readable patch in replaceLightProject() and as the only key of the empty
// patch that resetPatch() loads.
const QString kPatchFormat = QStringLiteral("OrvalisLightPatch");

void resetPatch(LightPatch *patch)
{
    if (!patch)
        return;
    // An object with nothing but the format stands for a patch without fixtures. Reading it does
    // not touch the groups, so they need the second call; without it the groups of the previous
    // show would remain.
    patch->fromJson(QJsonObject{{QStringLiteral("format"), kPatchFormat}});
    patch->groupManager()->fromJson(QJsonObject());
}

void resetProgrammer(LightProgrammer *programmer)
{
    if (!programmer)
        return;
    // The entries go first, while the old fade time is still in force. Setting the fade time to 0
    // before this call could change how they are released.
    programmer->clearAll();
    programmer->setBlindMode(false);
    programmer->setFadeMs(0);
}

void resetRender(LightRenderEngine *renderEngine)
{
    if (!renderEngine)
        return;
    // The same state that loadRenderSettings() reaches for an empty object: full grand master and
    // no blackout.
    renderEngine->setGrandMaster(1.0);
    renderEngine->setBlackout(false);
}

// The keys of the light object and of its sections, as the show reads them.
QStringList checkLightKeys(const QJsonObject &light)
{
    // The check only gathers texts and changes nothing. It takes the top level first, then each
    // section with a key set of its own, whose path is derived from the parent's through pathOf().
    SectionKeys keys(QStringLiteral("light"));
    keys.optional(QStringLiteral("version"))
        .required(QStringLiteral("patch"), SectionKeys::Object)
        .required(QStringLiteral("palettes"), SectionKeys::Array)
        .required(QStringLiteral("programmer"), SectionKeys::Object)
        .optional(QStringLiteral("dmx"), SectionKeys::Object)
        .required(QStringLiteral("render"), SectionKeys::Object)
        // The older place of the DMX settings.
        .optional(QStringLiteral("interfaces"), SectionKeys::Array)
        .optional(QStringLiteral("universeRouting"), SectionKeys::Array);
    QStringList texts = keys.check(light);

    const QJsonObject patch = light.value(QLatin1String("patch")).toObject();
    SectionKeys patchKeys(keys.pathOf(QStringLiteral("patch")));
    // Patches of older shows have no groups.
    patchKeys.optional(QStringLiteral("format"), SectionKeys::String)
        .optional(QStringLiteral("version"))
        .required(QStringLiteral("fixtures"), SectionKeys::Array)
        .optional(QStringLiteral("groups"), SectionKeys::Object);
    // toObject() turns a missing or wrongly typed section into an empty object. Without the type
    // test, that empty object would be checked for the section's required keys as well. The other
    // sections below are guarded in the same way.
    if (light.value(QLatin1String("patch")).isObject())
        texts += patchKeys.check(patch);
    if (patch.value(QLatin1String("groups")).isObject()) {
        // The name occurs twice: the outer "groups" is an object inside the patch, the inner one
        // is the array that this object holds.
        SectionKeys groupKeys(patchKeys.pathOf(QStringLiteral("groups")));
        groupKeys.optional(QStringLiteral("groups"), SectionKeys::Array);
        texts += groupKeys.check(patch.value(QLatin1String("groups")).toObject());
    }

    SectionKeys programmerKeys(keys.pathOf(QStringLiteral("programmer")));
    // saveProgrammer() writes both required keys even when no entries are kept, so a show saved
    // without its programmer still has them.
    programmerKeys.required(QStringLiteral("saveProgrammerWithProject"), SectionKeys::Bool)
        .optional(QStringLiteral("blindMode"), SectionKeys::Bool)
        .optional(QStringLiteral("fadeMs"), SectionKeys::Number)
        .required(QStringLiteral("entries"), SectionKeys::Array);
    if (light.value(QLatin1String("programmer")).isObject())
        texts += programmerKeys.check(light.value(QLatin1String("programmer")).toObject());

    // Only the grand master is read; the other values are written.
    SectionKeys renderKeys(keys.pathOf(QStringLiteral("render")));
    renderKeys.required(QStringLiteral("grandMasterValue"), SectionKeys::Number)
        .known({QStringLiteral("blackoutEnabled"), QStringLiteral("defaultMergeMode"),
                QStringLiteral("renderRefreshRate"), QStringLiteral("debugRender")});
    if (light.value(QLatin1String("render")).isObject())
        texts += renderKeys.check(light.value(QLatin1String("render")).toObject());

    SectionKeys dmxKeys(keys.pathOf(QStringLiteral("dmx")));
    // These rules apply only to the dmx object. In the older layout the two arrays sit at the top
    // level and are covered by the optional keys there.
    dmxKeys.optional(QStringLiteral("version"))
        .required(QStringLiteral("interfaces"), SectionKeys::Array)
        .required(QStringLiteral("universeRouting"), SectionKeys::Array)
        .optional(QStringLiteral("deletedInterfaceIds"), SectionKeys::Array);
    if (light.value(QLatin1String("dmx")).isObject())
        texts += dmxKeys.check(light.value(QLatin1String("dmx")).toObject());
    return texts;
}

} // namespace

// ---- Saving ----------------------------------------------------------------

QJsonObject LightProjectSerializer::saveLightProject(const LightPatch *patch, const LightProgrammer *programmer,
                                                     const LightPaletteManager *paletteManager,
                                                     const ::DmxInterfaceManager *dmxManager,
                                                     const LightRenderEngine *renderEngine,
                                                     bool saveProgrammerWithProject)
{
    qCDebug(lcLight) << "LightProjectSerializer: saveLightProject started";
    QJsonObject light;
    // The section names here have to match those read by loadLightProject() and listed in
    // checkLightKeys(). A name changed in one place only would make the section go unread on load.
    light.insert(QStringLiteral("version"), ProjectVersion);
    light.insert(QStringLiteral("patch"), savePatch(patch));
    light.insert(QStringLiteral("palettes"), savePalettes(paletteManager));
    light.insert(QStringLiteral("programmer"), saveProgrammer(programmer, saveProgrammerWithProject));
    // Without a manager the key is left out altogether, and loading such a show resets the DMX
    // settings to their defaults.
    if (dmxManager)
        light.insert(QStringLiteral("dmx"), dmxManager->saveProjectSettings());
    light.insert(QStringLiteral("render"), saveRenderSettings(renderEngine));
    qCDebug(lcLight) << "LightProjectSerializer: saveLightProject finished";
    return light;
}

QJsonObject LightProjectSerializer::savePatch(const LightPatch *patch)
{
    // The empty object has no format, so replaceLightProject() empties the patch when it reads
    // this back.
    if (!patch) {
        qWarning() << "LightProjectSerializer: cannot save null patch";
        return {};
    }
    return patch->toJson();
}

QJsonArray LightProjectSerializer::savePalettes(const LightPaletteManager *paletteManager)
{
    // The empty array still satisfies the type expected of the section, and loading it is also how
    // the reset empties the palettes.
    if (!paletteManager) {
        qWarning() << "LightProjectSerializer: cannot save null palette manager";
        return {};
    }
    return paletteManager->toJson();
}

QJsonObject LightProjectSerializer::saveProgrammer(const LightProgrammer *programmer, bool saveProgrammerWithProject)
{
    QJsonObject json;
    json.insert(QStringLiteral("saveProgrammerWithProject"), saveProgrammerWithProject);
    // Both conditions are needed for the real values; otherwise the same keys are written with
    // neutral ones. The flag itself is stored as passed, so a null programmer with the flag set
    // gives true next to an empty entry list.
    if (programmer && saveProgrammerWithProject) {
        QJsonArray entries;
        const QList<ProgrammerEntry> list = programmer->programmedEntries();
        for (const ProgrammerEntry &entry : list)
            entries.append(entry.toJson());
        json.insert(QStringLiteral("blindMode"), programmer->blindMode());
        json.insert(QStringLiteral("fadeMs"), programmer->fadeMs());
        json.insert(QStringLiteral("entries"), entries);
        qCDebug(lcLight) << "LightProjectSerializer: programmer saved with" << entries.size() << "entries";
    } else {
        json.insert(QStringLiteral("blindMode"), false);
        json.insert(QStringLiteral("fadeMs"), 0);
        json.insert(QStringLiteral("entries"), QJsonArray());
    }
    return json;
}

QJsonObject LightProjectSerializer::saveRenderSettings(const LightRenderEngine *renderEngine)
{
    if (!renderEngine) {
        qWarning() << "LightProjectSerializer: cannot save null render engine";
        return {};
    }
    QJsonObject json;
    // The values written are constants, and the engine is consulted only for the null test above.
    // Of these keys, loadRenderSettings() reads back just the grand master.
    json.insert(QStringLiteral("grandMasterValue"), 1.0);
    json.insert(QStringLiteral("blackoutEnabled"), false);
    json.insert(QStringLiteral("defaultMergeMode"), QStringLiteral("HTP"));
    json.insert(QStringLiteral("renderRefreshRate"), 40);
    json.insert(QStringLiteral("debugRender"), false);
    return json;
}

// ---- Loading ---------------------------------------------------------------

void LightProjectSerializer::resetLightProject(LightPatch *patch, LightProgrammer *programmer,
                                               LightPaletteManager *paletteManager, ::DmxInterfaceManager *dmxManager,
                                               LightRenderEngine *renderEngine)
{
    qCDebug(lcLight) << "LightProjectSerializer: light project reset to defaults";
    // Each target may be null and is then left out, either by the tests here or by those inside
    // the helpers, so a caller can reset only some of the parts.
    resetPatch(patch);
    if (paletteManager)
        paletteManager->loadFromJson(QJsonArray());
    resetProgrammer(programmer);
    if (dmxManager)
        dmxManager->resetProjectSettings();
    resetRender(renderEngine);
}

bool LightProjectSerializer::replaceLightProject(const QJsonValue &value, LightPatch *patch,
                                                 LightProgrammer *programmer, LightPaletteManager *paletteManager,
                                                 ::DmxInterfaceManager *dmxManager, LightRenderEngine *renderEngine,
                                                 QStringList *errors)
{
    // A show whose light value is missing or not an object is not an error: everything goes back
    // to defaults, no text is added and the result is true.
    if (!value.isObject()) {
        resetLightProject(patch, programmer, paletteManager, dmxManager, renderEngine);
        return true;
    }
    const QJsonObject light = value.toObject();
    // The texts do not stop the load. They reach the caller ahead of those from the loaders and
    // count again in the result at the end.
    const QStringList texts = checkLightKeys(light);
    if (errors)
        errors->append(texts);

    // The loader leaves a part it cannot read as it was: it is emptied first.
    const QJsonValue patchValue = light.value(QLatin1String("patch"));
    const QJsonObject patchObject = patchValue.toObject();
    // A missing format compares unequal too, so it also leads to the reset. That reset covers the
    // groups, which is why the other branch deals only with a patch of the right format.
    if (patchObject.value(QLatin1String("format")).toString() != kPatchFormat) {
        resetPatch(patch);
    } else if (patch && patchObject.value(QLatin1String("groups")).toObject().isEmpty()) {
        // Read alone, a patch without groups keeps the groups it had.
        patch->groupManager()->fromJson(QJsonObject());
    }
    // DMX has no step of this kind here, because loadLightProject() resets the manager itself when
    // the file has no DMX data.
    if (!light.value(QLatin1String("palettes")).isArray() && paletteManager)
        paletteManager->loadFromJson(QJsonArray());
    if (!light.value(QLatin1String("programmer")).isObject())
        resetProgrammer(programmer);
    if (!light.value(QLatin1String("render")).isObject())
        resetRender(renderEngine);

    const bool loaded = loadLightProject(light, patch, programmer, paletteManager, dmxManager, renderEngine, errors);
    // A load in which every section succeeded still returns false if the key check had anything to
    // report.
    return loaded && texts.isEmpty();
}

bool LightProjectSerializer::loadLightProject(const QJsonObject &light, LightPatch *patch,
                                              LightProgrammer *programmer, LightPaletteManager *paletteManager,
                                              ::DmxInterfaceManager *dmxManager, LightRenderEngine *renderEngine,
                                              QStringList *errors)
{
    // The manager's own loader judges success by the list: it always gets one.
    QStringList dropped;
    QStringList *list = errors ? errors : &dropped;

    qCDebug(lcLight) << "LightProjectSerializer: loadLightProject started";

    // A missing version, or one that is not a number, is taken as the current one. Version 2 would
    // add a text and a warning but leave ok alone, so the result can be true although the list is
    // not empty.
    const int version = light.value(QLatin1String("version")).toInt(ProjectVersion);
    qCDebug(lcLight) << "LightProjectSerializer: loadLightProject version" << version;
    if (version != ProjectVersion) {
        qWarning() << "LightProjectSerializer: unknown light project version" << version
                   << "- attempting to load known fields";
        list->append(QStringLiteral("Unknown light project version: %1").arg(version));
    }

    bool ok = true;
    const QJsonValue patchValue = light.value(QLatin1String("patch"));
    // A null target matters only when its section is present: without a patch object in the file,
    // a null patch does not fail the load. The palettes, the programmer and the render settings
    // follow the same rule.
    if (patchValue.isObject())
        ok = loadPatch(patchValue.toObject(), patch, list);
    else
        qCDebug(lcLight) << "LightProjectSerializer: no patch section found, using defaults";

    const QJsonValue palettesValue = light.value(QLatin1String("palettes"));
    // The loader stands to the left of && so that it runs even when ok is already false. The other
    // way round, a failed patch would keep the palettes and the sections after them from being
    // loaded.
    if (palettesValue.isArray())
        ok = loadPalettes(palettesValue.toArray(), paletteManager, list) && ok;
    else
        qCDebug(lcLight) << "LightProjectSerializer: no palettes section found, using defaults";

    const QJsonValue programmerValue = light.value(QLatin1String("programmer"));
    if (programmerValue.isObject())
        ok = loadProgrammer(programmerValue.toObject(), programmer, list) && ok;
    else
        qCDebug(lcLight) << "LightProjectSerializer: no programmer section found, using defaults";

    const QJsonValue dmxValue = light.value(QLatin1String("dmx"));
    // DMX differs from the other sections in two ways: a null manager fails the load even if the
    // file has no DMX data, and a file without such data resets the manager instead of leaving it
    // as it was. A dmx object takes precedence over the older keys.
    if (!dmxManager) {
        list->append(QStringLiteral("Cannot load DMX interfaces: null pointer"));
        ok = false;
    } else if (dmxValue.isObject()) {
        ok = dmxManager->loadProjectSettings(dmxValue.toObject(), list) && ok;
    } else if (light.contains(QLatin1String("interfaces")) || light.contains(QLatin1String("universeRouting"))) {
        // The older layout: both arrays directly in the light object.
        QJsonObject dmx;
        // The arrays are repacked in the shape of a dmx object, so both layouts go through the
        // same manager call. With interfaces as an array and universeRouting as a string, the
        // result holds only version and interfaces.
        dmx.insert(QStringLiteral("version"), 1);
        for (const QString &key : {QStringLiteral("interfaces"), QStringLiteral("universeRouting")}) {
            const QJsonValue rows = light.value(key);
            if (rows.isArray())
                dmx.insert(key, rows);
        }
        ok = dmxManager->loadProjectSettings(dmx, list) && ok;
    } else {
        dmxManager->resetProjectSettings();
        qCDebug(lcLight) << "LightProjectSerializer: no project-local DMX section found, using defaults";
    }

    const QJsonValue renderValue = light.value(QLatin1String("render"));
    if (renderValue.isObject())
        ok = loadRenderSettings(renderValue.toObject(), renderEngine, list) && ok;
    else
        qCDebug(lcLight) << "LightProjectSerializer: no render section found, using defaults";

    qCDebug(lcLight) << "LightProjectSerializer: loadLightProject finished" << (ok ? "success" : "with errors");
    return ok;
}

bool LightProjectSerializer::loadPatch(const QJsonObject &json, LightPatch *patch, QStringList *errors)
{
    if (!patch) {
        report(errors, QStringLiteral("Cannot load patch: null pointer"));
        return false;
    }
    qCDebug(lcLight) << "LightProjectSerializer: patch loading started";
    // A refusal by the patch becomes an error text for the caller. The fixtures are counted
    // afterwards from the patch itself, so the log shows what it now holds, not what the file
    // listed.
    if (!patch->fromJson(json)) {
        report(errors, QStringLiteral("Failed to load light patch"));
        qWarning() << "LightProjectSerializer: patch loading failed";
        return false;
    }
    qCDebug(lcLight) << "LightProjectSerializer: patch loaded" << patch->fixtures().size() << "fixtures";
    return true;
}

bool LightProjectSerializer::loadPalettes(const QJsonArray &json, LightPaletteManager *paletteManager,
                                          QStringList *errors)
{
    if (!paletteManager) {
        report(errors, QStringLiteral("Cannot load palettes: null pointer"));
        return false;
    }
    qCDebug(lcLight) << "LightProjectSerializer: palettes loading started";
    // Only a null manager makes this function fail. The number logged below is that of the rows in
    // the file.
    paletteManager->loadFromJson(json);
    qCDebug(lcLight) << "LightProjectSerializer: palettes loaded" << json.size() << "palettes";
    return true;
}

bool LightProjectSerializer::loadProgrammer(const QJsonObject &json, LightProgrammer *programmer, QStringList *errors)
{
    if (!programmer) {
        report(errors, QStringLiteral("Cannot load programmer: null pointer"));
        return false;
    }
    // A missing flag counts as false. Any entries in the file are then ignored and the current
    // ones are cleared, while blind mode and fade time are not set on this path.
    if (!json.value(QLatin1String("saveProgrammerWithProject")).toBool(false)) {
        qCDebug(lcLight) << "LightProjectSerializer: programmer not saved with project, clearing";
        programmer->clearAll();
        return true;
    }

    qCDebug(lcLight) << "LightProjectSerializer: programmer loading started";
    // Under the fade time in force until now: the old entries may fade out.
    programmer->clearAll();
    // These settings have to precede the loop over the entries: with the fade time set after it,
    // the restored values would come in over the time left from before.
    programmer->setBlindMode(json.value(QLatin1String("blindMode")).toBool(false));
    programmer->setFadeMs(readFadeMs(json.value(QLatin1String("fadeMs"))));

    // Only who, what and how much are restored; the set operation fills in
    // the rest and fades in over the restored fade time.
    const QJsonArray entries = json.value(QLatin1String("entries")).toArray();
    for (const QJsonValue &value : entries) {
        const ProgrammerEntry entry = ProgrammerEntry::fromJson(value.toObject());
        // A row that names no fixture or no parameter has nothing to act on. It is passed over
        // without an error text, but still counts in the number logged at the end.
        if (entry.fixtureUuid.isEmpty() || entry.parameterName.isEmpty())
            continue;
        programmer->setParameter(entry.fixtureUuid, entry.parameterName, entry.normalizedValue, entry.source);
    }
    qCDebug(lcLight) << "LightProjectSerializer: programmer loaded" << entries.size() << "entries";
    return true;
}

bool LightProjectSerializer::loadRenderSettings(const QJsonObject &json, LightRenderEngine *renderEngine,
                                                QStringList *errors)
{
    if (!renderEngine) {
        report(errors, QStringLiteral("Cannot load render settings: null pointer"));
        return false;
    }
    qCDebug(lcLight) << "LightProjectSerializer: render settings loading started";
    const double read = json.value(QLatin1String("grandMasterValue")).toDouble(1.0);
    // Clamps to 0.0 to 1.0: 1.7 becomes 1.0, -0.2 becomes 0.0 and 0.4 stays. A missing or
    // non-numeric value was already read as 1.0. The log line below gives the number before
    // clamping.
    const double grandMaster = read > 1.0 ? 1.0 : (read > 0.0 ? read : 0.0);
    renderEngine->setGrandMaster(grandMaster);
    renderEngine->setBlackout(false);
    qCDebug(lcLight) << "LightProjectSerializer: render settings loaded - grandMaster" << read
                     << "blackout forced false";
    return true;
}

// ---- DMX rows --------------------------------------------------------------

QJsonArray LightProjectSerializer::saveInterfaces(const ::DmxInterfaceManager *manager)
{
    if (!manager) {
        qWarning() << "LightProjectSerializer: cannot save null interface manager";
        return {};
    }
    QJsonArray rows;
    const QList<DmxInterfaceDescriptor> descriptors = manager->interfaces();
    for (const DmxInterfaceDescriptor &d : descriptors) {
        // The mode is turned into text and parsed back, with Output as the fallback passed to the
        // parser. The two flags below are thus derived from the very text stored in directionMode
        // and cannot disagree with how it is parsed.
        const QString directionText = dmxDirectionToString(d.directionMode);
        const int direction = dmxDirectionFromString(directionText, int(DmxDirection::Output));
        QJsonObject row;
        row.insert(QStringLiteral("id"), d.id);
        row.insert(QStringLiteral("name"), d.name);
        row.insert(QStringLiteral("enabled"), d.enabled);
        row.insert(QStringLiteral("universe"), d.universe);
        row.insert(QStringLiteral("directionMode"), directionText);
        row.insert(QStringLiteral("protocolType"), dmxProtocolToString(d.protocolType));
        row.insert(QStringLiteral("refreshRate"), d.refreshRate);
        row.insert(QStringLiteral("targetAddress"), d.targetAddress);
        row.insert(QStringLiteral("targetPort"), int(d.targetPort));
        row.insert(QStringLiteral("targetSerialPort"), d.targetSerialPort);
        // InputOutput sets both flags, Input only this one and Output only the next.
        // loadInterfaces() does not read them; it restores the direction from directionMode alone.
        row.insert(QStringLiteral("inputEnabled"),
                   direction == int(DmxDirection::Input) || direction == int(DmxDirection::InputOutput));
        row.insert(QStringLiteral("outputEnabled"),
                   direction == int(DmxDirection::Output) || direction == int(DmxDirection::InputOutput));
        rows.append(row);
    }
    qCDebug(lcLight) << "LightProjectSerializer: interfaces saved" << rows.size();
    return rows;
}

QJsonArray LightProjectSerializer::saveUniverseRouting(const ::DmxInterfaceManager *manager)
{
    if (!manager) {
        qWarning() << "LightProjectSerializer: cannot save null interface manager routing";
        return {};
    }
    QJsonArray rows;
    const QList<DmxUniverseRoute> routes = manager->routes();
    // The row layout is decided by dmxRouteToJson(), so a key renamed there also has to be renamed
    // in loadUniverseRouting().
    for (const DmxUniverseRoute &route : routes)
        rows.append(dmxRouteToJson(route));
    qCDebug(lcLight) << "LightProjectSerializer: universe routing saved" << rows.size();
    return rows;
}

bool LightProjectSerializer::loadInterfaces(const QJsonArray &json, ::DmxInterfaceManager *manager,
                                            QStringList *errors)
{
    if (!manager) {
        report(errors, QStringLiteral("Cannot load interfaces: null pointer"));
        return false;
    }
    qCDebug(lcLight) << "LightProjectSerializer: dmx interfaces loading started";
    // Rows are applied one after the other through the manager's setters, addressed by id. Nothing
    // is cleared beforehand and nothing is undone if a later row is skipped.
    for (const QJsonValue &value : json) {
        const QJsonObject row = value.toObject();
        const QString id = row.value(QLatin1String("id")).toString();
        // The id is the only handle for the setters below, so a row without one cannot be applied.
        // A row that is not an object also ends here, since it is read as an empty one.
        if (id.isEmpty()) {
            qWarning() << "LightProjectSerializer: skipping interface with empty id";
            continue;
        }
        const QString name = row.value(QLatin1String("name")).toString();
        const bool enabled = row.value(QLatin1String("enabled")).toBool(false);
        // The range is tested on the number as written, as for fadeMs.
        const QJsonValue universeValue = row.value(QLatin1String("universe"));
        // toInt(1) alone would read 3000000000 as 1 and hide that it is out of range. The double
        // keeps the written size for the test below, and a missing value gives 1 in both readings.
        const double universeRead = universeValue.isDouble() ? universeValue.toDouble() : 1.0;
        int universe = universeValue.toInt(1);
        const QString directionText = row.value(QLatin1String("directionMode")).toString(QStringLiteral("Output"));
        const QString protocolText = row.value(QLatin1String("protocolType")).toString(QStringLiteral("Unknown"));
        const int refreshRate = row.value(QLatin1String("refreshRate")).toInt(40);
        const QString targetAddress = row.value(QLatin1String("targetAddress")).toString();
        const auto targetPort = quint16(row.value(QLatin1String("targetPort")).toInt(0));
        const QString targetSerialPort = row.value(QLatin1String("targetSerialPort")).toString();

        // 0 becomes 1, and 40000 or 3000000000 becomes 32768. The row is still applied and the
        // function still returns true; only the list and the log tell of the change.
        if (universeRead < MinUniverse || universeRead > MaxUniverse) {
            qWarning().noquote() << "LightProjectSerializer: invalid universe" << numberText(universeRead)
                                 << "for interface" << id;
            universe = universeRead < MinUniverse ? MinUniverse : MaxUniverse;
            report(errors, QStringLiteral("Invalid DMX universe for interface %1").arg(id));
        }

        // An empty name is not passed on, so the manager keeps the one it has. The target address
        // and serial port below are treated alike, whereas the other settings are set even when
        // the row lacks them.
        if (!name.isEmpty())
            manager->setInterfaceName(id, name);
        manager->setInterfaceEnabled(id, enabled);
        manager->setInterfaceUniverse(id, universe);
        manager->setInterfaceDirection(id, dmxDirectionFromString(directionText, int(DmxDirection::Output)));
        manager->setInterfaceProtocol(id, dmxProtocolFromString(protocolText, int(DmxProtocol::OpenDmxCandidate)));
        manager->setInterfaceRefreshRate(id, refreshRate);
        if (!targetAddress.isEmpty())
            manager->setInterfaceTargetAddress(id, targetAddress);
        // 0 is what a missing port reads as, so it means that the manager's port is left alone.
        if (targetPort != 0)
            manager->setInterfaceTargetPort(id, targetPort);
        if (!targetSerialPort.isEmpty())
            manager->setInterfaceTargetSerialPort(id, targetSerialPort);
    }
    qCDebug(lcLight) << "LightProjectSerializer: dmx interfaces loaded" << json.size() << "configs";
    return true;
}

bool LightProjectSerializer::loadUniverseRouting(const QJsonArray &json, ::DmxInterfaceManager *manager,
                                                 QStringList *errors)
{
    if (!manager) {
        report(errors, QStringLiteral("Cannot load universe routing: null pointer"));
        return false;
    }
    qCDebug(lcLight) << "LightProjectSerializer: universe routing loading started";
    for (const QJsonValue &value : json) {
        const QJsonObject row = value.toObject();
        // The default 0 lies below the valid range on purpose of the test that follows: a row
        // without a universe is skipped, not assigned to universe 1.
        const int universe = row.value(QLatin1String("universe")).toInt(0);
        const QString interfaceId = row.value(QLatin1String("interfaceId")).toString();
        const int outputIndex = row.value(QLatin1String("outputIndex")).toInt(-1);
        const int net = row.value(QLatin1String("artNetNet")).toInt(0);
        // -1 marks an absent value here and for artNetUniverse, because 0 is a usable number for
        // both. The net defaults to 0 and plays no part in choosing the kind of route.
        const int subnet = row.value(QLatin1String("artNetSubnet")).toInt(-1);
        const int artNetUniverse = row.value(QLatin1String("artNetUniverse")).toInt(-1);
        const QString mode = row.value(QLatin1String("mode")).toString(QStringLiteral("Output"));
        // A route without this key is enabled, whereas an interface row without it is disabled.
        const bool enabled = row.value(QLatin1String("enabled")).toBool(true);

        // A skipped row is logged but adds no error text, and the result stays true.
        if (!validUniverse(universe)) {
            qWarning().noquote() << "LightProjectSerializer: skipping invalid universe routing" << compactText(row);
            continue;
        }
        // Both numbers must be present for an Art-Net address. Subnet 0 with universe 5 and no net
        // gives the address 0, 0, 5; subnet 2 without a universe falls to the output index, which
        // is -1 if the row has none.
        if (subnet >= 0 && artNetUniverse >= 0)
            manager->setRouteWithArtNetAddress(universe, interfaceId, net, subnet, artNetUniverse, mode, enabled);
        else
            manager->setRouteWithOutputIndex(universe, interfaceId, outputIndex, mode, enabled);
    }
    qCDebug(lcLight) << "LightProjectSerializer: universe routing loaded" << json.size();
    return true;
}

} // namespace Orvalis::Light
