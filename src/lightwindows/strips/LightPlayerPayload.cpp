/*
 * Turns a clip's payload into a LightClipState, the form LightPlayer::startClip takes. Small
 * helpers read values that may be stored under several names and replace missing or out-of-range
 * ones. The cue values are filtered by their active flags, clamped to 0..1 and put under
 * normalized keys. The timing tables are then filled under the same keys, so that a parameter's
 * level and its times can be found together.
 */
#include "lightwindows/strips/LightPlayer.h"

#include "light/render/LightCueKey.h"

#include <QVariantMap>

#include <algorithm>
#include <initializer_list>

namespace Orvalis::Light {

namespace {

// The value of the first key the payload holds; invalid when none.
QVariant firstOf(const QVariantHash &payload, std::initializer_list<const char *> keys)
{
    // The order of the list is the order of preference: with both "lightFadeInMs" and "timein"
    // present, the first wins.
    for (const char *key : keys) {
        const auto found = payload.constFind(QLatin1String(key));
        if (found != payload.constEnd())
            return *found;
    }
    return {};
}

double realOf(const QVariantHash &payload, std::initializer_list<const char *> keys, double fallback)
{
    const QVariant value = firstOf(payload, keys);
    // The fallback covers a missing value only; text that is not a number reads as 0.
    return value.isValid() ? value.toDouble() : fallback;
}

// A hash reads as the map of its entries; what does not convert reads empty.
QVariantMap mapOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QVariantHash) {
        const QVariantHash hash = value.toHash();
        QVariantMap map;
        for (auto it = hash.constBegin(); it != hash.constEnd(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    return value.toMap();
}

int intOf(const QVariantMap &map, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const auto found = map.constFind(QLatin1String(key));
        // Negative times become 0, as does text that is no number, so -50 gives 0.
        if (found != map.constEnd())
            return std::max(0, found->toInt());
    }
    return 0;
}

bool holdsAny(const QVariantMap &map, std::initializer_list<const char *> keys)
{
    return std::any_of(keys.begin(), keys.end(), [&map](const char *key) { return map.contains(QLatin1String(key)); });
}

bool customFlag(const QVariantMap &map, const char *flagKey, std::initializer_list<const char *> valueKeys)
{
    // An explicit flag decides. Without one, the presence of a value means custom: a lone fadeInMs
    // of 300 counts, but not next to a flag set to false.
    const auto found = map.constFind(QLatin1String(flagKey));
    return found != map.constEnd() ? found->toBool() : holdsAny(map, valueKeys);
}

double clampCueValue(double value)
{
    // NaN fails both comparisons and gives 0.
    return value > 1.0 ? 1.0 : (value > 0.0 ? value : 0.0);
}

// Stores the value under both spellings, so a lookup with either finds it; startClip uses the
// normalized one.
template<typename T>
void insertTwice(QHash<QString, T> &table, const QString &trimmed, const QString &normalized, T value)
{
    table.insert(trimmed, value);
    table.insert(normalized, value);
}

} // namespace

QString LightPlayer::clipIdFromPayload(const QVariantHash &payload)
{
    const QString id = payload.value(QStringLiteral("ID")).toString();
    if (!id.isEmpty())
        return id;
    const int column = payload.value(QStringLiteral("column"), -1).toInt();
    const int row = payload.value(QStringLiteral("row"), -1).toInt();
    // Without an ID the position names the clip: column 3, row 5 gives "light:3:5". Payloads that
    // lack the position too all get "light:-1:-1" and so share one id.
    return QStringLiteral("light:%1:%2").arg(column).arg(row);
}

QHash<QString, double> cueValuesFromPayload(const QVariantHash &payload)
{
    const QVariantMap cue = mapOf(payload.value(QStringLiteral("lightCue")));
    const QVariantMap active = mapOf(payload.value(QStringLiteral("lightCueActive")));
    QHash<QString, double> values;
    for (auto it = cue.constBegin(); it != cue.constEnd(); ++it) {
        // Only a flag that is present and false removes a value; a key without a flag stays. Keys
        // are compared as written, before they are normalized, so both maps have to spell them
        // alike.
        const auto flag = active.constFind(it.key());
        if (flag != active.constEnd() && !flag->toBool())
            continue;
        values.insert(it.key(), clampCueValue(it.value().toDouble()));
    }
    return values;
}

QHash<QString, double> normalizedCueValues(const QHash<QString, double> &values)
{
    QStringList keys = values.keys();
    // Two spellings can normalize to one key, and the later insert wins. Sorting makes that choice
    // repeatable, as the order of a QHash is not fixed.
    keys.sort();
    QHash<QString, double> normalized;
    normalized.reserve(values.size());
    for (const QString &key : std::as_const(keys))
        normalized.insert(normalizeCueKey(key), values.value(key));
    return normalized;
}

LightClipState buildClipState(const LightPlayer &player, const QVariantHash &payload)
{
    Q_UNUSED(player);
    LightClipState state;
    state.row = -1;
    state.column = -1;
    state.trackIndex = -1;
    // -1 is outside the range curveOr accepts, so startClip takes the default curve.
    state.fadeInCurve = -1;
    state.fadeOutCurve = -1;
    state.trackMaster = 1.0;

    state.clipId = LightPlayer::clipIdFromPayload(payload);
    state.name = payload.value(QStringLiteral("name")).toString();
    state.row = payload.value(QStringLiteral("row"), -1).toInt();
    state.column = payload.value(QStringLiteral("column"), -1).toInt();

    // -1 stands for no time given; the player turns it into its fallback time. A missing delay is
    // simply 0.
    state.fadeInMs = realOf(payload, {"lightFadeInMs", "timein"}, -1.0);
    state.fadeOutMs = realOf(payload, {"lightFadeOutMs", "timeout"}, -1.0);
    state.delayInMs = realOf(payload, {"lightDelayMs", "delayin"}, 0.0);
    // "lightTimeoutMs" is read as a delay here, not as a fade time.
    state.delayOutMs = realOf(payload, {"lightDelayOutMs", "delayout", "lightTimeoutMs"}, 0.0);

    state.linkedPaletteId = payload.value(QStringLiteral("linkedPaletteId")).toString();
    // startClip tests for 1 to play the linked palette; any other source text leaves the clip on
    // its own values.
    state.cueSource = payload.value(QStringLiteral("lightCueSource")).toString() == QLatin1String("linkedPalette") ? 1 : 0;

    // One key form everywhere, so replays and releases find their entries.
    state.cueValues = normalizedCueValues(cueValuesFromPayload(payload));

    const QVariantMap timing = mapOf(payload.value(QStringLiteral("lightCueTiming")));
    for (auto it = timing.constBegin(); it != timing.constEnd(); ++it) {
        const QString trimmed = it.key().trimmed();
        if (trimmed.isEmpty())
            continue;
        const QString normalized = normalizeCueKey(trimmed);
        const QVariantMap t = mapOf(it.value());
        // A missing time is stored as 0. It counts only if the matching flag below is set,
        // otherwise startClip uses the clip's time.
        insertTwice(state.fadeInByKey, trimmed, normalized, intOf(t, {"fadeInMs"}));
        insertTwice(state.fadeOutByKey, trimmed, normalized, intOf(t, {"fadeOutMs"}));
        insertTwice(state.delayInByKey, trimmed, normalized, intOf(t, {"delayInMs", "delayMs"}));
        insertTwice(state.delayOutByKey, trimmed, normalized, intOf(t, {"delayOutMs"}));
        insertTwice(state.hasCustomFadeIn, trimmed, normalized, customFlag(t, "hasCustomFadeIn", {"fadeInMs"}));
        insertTwice(state.hasCustomFadeOut, trimmed, normalized, customFlag(t, "hasCustomFadeOut", {"fadeOutMs"}));
        // One delay key is enough to set the flag for both directions. With only delayInMs at 200,
        // startClip takes 200 in and 0 out, and releaseClip then replaces that 0 with the release
        // delay.
        insertTwice(state.hasCustomDelay, trimmed, normalized,
                    customFlag(t, "hasCustomDelay", {"delayInMs", "delayOutMs", "delayMs"}));
    }
    return state;
}

} // namespace Orvalis::Light
