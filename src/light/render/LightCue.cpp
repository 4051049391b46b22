/*
 * Turns cues to and from JSON and works out the state a cue plays. resolveCueState asks
 * isPaletteLinked first: a linked cue gets a state built from the palette's active entries, any
 * other cue its stored state. The fade and delay times exist twice, on the cue and inside its
 * state. setState keeps the two equal, while fromJson reads them from separate keys, so loaded
 * values may differ.
 */
#include "light/render/LightCue.h"

#include "light/programmer/LightPalette.h"
#include "light/programmer/LightPaletteManager.h"

#include <QDebug>
#include <QUuid>

namespace Orvalis::Light {

bool LightCue::isPaletteLinked() const
{
    // A cue of type FixedCue with linkedToPalette set counts as linked, and toJson then writes its
    // type as "PaletteCue". Such a cue comes back from JSON with the other type but plays the same
    // way.
    return cueType == LightCueType::PaletteCue || linkedToPalette;
}

bool LightCue::isFixedCue() const
{
    return !isPaletteLinked();
}

void LightCue::setState(const LightCueState &newState)
{
    state = newState;
    // The palette branch of resolveCueState reads the cue's own times, so they must follow the new
    // state here.
    fadeInMs = newState.fadeInMs;
    fadeOutMs = newState.fadeOutMs;
    delayMs = newState.delayMs;
}

QJsonObject LightCue::toJson() const
{
    QJsonObject json;
    // An empty uuid is written as a fresh one, not stored back.
    json.insert(QStringLiteral("uuid"), uuid.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : uuid);
    json.insert(QStringLiteral("name"), name);
    json.insert(QStringLiteral("cueType"),
                isPaletteLinked() ? QStringLiteral("PaletteCue") : QStringLiteral("FixedCue"));
    json.insert(QStringLiteral("state"), state.toJson());
    json.insert(QStringLiteral("paletteUuid"), paletteUuid);
    json.insert(QStringLiteral("paletteName"), paletteName);
    json.insert(QStringLiteral("paletteType"), LightPalette::typeName(paletteType));
    json.insert(QStringLiteral("linkedToPalette"), linkedToPalette);
    json.insert(QStringLiteral("fadeInMs"), fadeInMs);
    json.insert(QStringLiteral("fadeOutMs"), fadeOutMs);
    json.insert(QStringLiteral("delayMs"), delayMs);
    return json;
}

LightCue LightCue::fromJson(const QJsonObject &json)
{
    LightCue cue;
    cue.uuid = json.value(QStringLiteral("uuid")).toString();
    cue.name = json.value(QStringLiteral("name")).toString();
    // Any other text, and a missing key, gives FixedCue; linkedToPalette, read below, can still
    // make the cue linked.
    cue.cueType = json.value(QStringLiteral("cueType")).toString() == QLatin1String("PaletteCue")
                      ? LightCueType::PaletteCue
                      : LightCueType::FixedCue;
    const QJsonValue state = json.value(QStringLiteral("state"));
    if (state.isObject())
        cue.state = LightCueState::fromJson(state.toObject());
    cue.paletteUuid = json.value(QStringLiteral("paletteUuid")).toString();
    cue.paletteName = json.value(QStringLiteral("paletteName")).toString();
    cue.paletteType = LightPalette::typeFromString(json.value(QStringLiteral("paletteType")).toString());
    cue.linkedToPalette = json.value(QStringLiteral("linkedToPalette")).toBool(false);
    cue.fadeInMs = json.value(QStringLiteral("fadeInMs")).toInt(0);
    cue.fadeOutMs = json.value(QStringLiteral("fadeOutMs")).toInt(0);
    cue.delayMs = json.value(QStringLiteral("delayMs")).toInt(0);
    return cue;
}

LightCueState resolveCueState(const LightCue &cue, const LightPaletteManager *paletteManager)
{
    if (!cue.isPaletteLinked() || cue.paletteUuid.isEmpty())
        return cue.state;

    const LightPalette palette = paletteManager ? paletteManager->palette(cue.paletteUuid) : LightPalette();
    // An empty uuid is the sign that no palette was found.
    if (palette.uuid.isEmpty()) {
        qWarning() << "Missing palette for cue" << cue.paletteUuid;
        return cue.state;
    }

    // Identity and timing come from the cue, only the entries from the palette; notes and dates
    // stay unset.
    LightCueState resolved;
    resolved.uuid = cue.uuid;
    resolved.name = cue.name;
    resolved.fadeInMs = cue.fadeInMs;
    resolved.fadeOutMs = cue.fadeOutMs;
    resolved.delayMs = cue.delayMs;
    const QList<LightPaletteEntry> active = palette.activeEntries();
    for (const LightPaletteEntry &source : active)
        resolved.entries.append(ProgrammerEntry::fromPaletteEntry(source));
    return resolved;
}

} // namespace Orvalis::Light
