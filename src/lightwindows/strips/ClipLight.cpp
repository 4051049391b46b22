/*
 * Holds the stored side of a light clip: its cue entries, its palette link, its times, and their
 * JSON form. Entry data lies in parallel hashes under one trimmed key, and m_cueValues decides
 * which entries exist; the other hashes only add flags and times to them. effectiveCue() turns the
 * link or the hashes into the cue that publication and fades use. A change of cue source or
 * palette id goes through refreshPaletteMark(), which drives the red frame of paintEvent(). load()
 * rebuilds the same state and passes the times on to the base clip last.
 */
#include "lightwindows/strips/ClipLight.h"

#include "base/Logging.h"
#include "core/Utility.h"
#include "light/output/LogThrottle.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/render/LightController.h"
#include "light/render/LightCue.h"
#include "light/render/LightFadeRules.h"

#include <QDebug>
#include <QJsonValue>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Orvalis::Light;

ClipLight::ClipLight(QWidget *parent)
    : Clip(parent)
{
    setType(Utility::Light);
    // A new clip fades in and out over 50 ms with no delay; these times are in milliseconds.
    setIntime(50);
    setOuttime(50);
    setDelayin(0);
    setDelayout(0);
    setFilepath(QStringLiteral("lumiere"));
    setLegendeTime();
}

ClipLight::~ClipLight() = default;

void ClipLight::setCueSource(int source)
{
    // A value other than LinkedPalette is treated as a fixed cue wherever the source is tested.
    m_cueSource = source;
    refreshPaletteMark();
}

void ClipLight::setLinkedPaletteId(const QString &id)
{
    m_linkedPaletteId = id;
    refreshPaletteMark();
}

void ClipLight::refreshPaletteMark()
{
    // Both the source and a non-empty id are needed for a link, so an id left over from an earlier
    // link has no effect while the source is fixed.
    const bool linked = m_cueSource == LinkedPalette && !m_linkedPaletteId.isEmpty();
    // The controller is asked for its manager only once a link exists or has existed; a clip that
    // was never linked does not touch it.
    LightPaletteManager *manager = linked || m_palettesWatched ? LightController::instance()->paletteManager() : nullptr;
    // Connects once per clip. The connections stay after an unlink; the slot then finds no link
    // and clears the mark. If there is no manager yet, the flag stays false and the next call
    // tries again.
    if (linked && manager && !m_palettesWatched) {
        m_palettesWatched = true;
        connect(manager, &LightPaletteManager::paletteRemoved, this, &ClipLight::refreshPaletteMark);
        connect(manager, &LightPaletteManager::paletteCreated, this, &ClipLight::refreshPaletteMark);
        connect(manager, &LightPaletteManager::palettesChanged, this, &ClipLight::refreshPaletteMark);
    }
    // A lookup without result shows as an empty uuid. With no manager the palette is not reported
    // as missing, since nothing could be looked up.
    const bool missing = linked && manager && manager->palette(m_linkedPaletteId).uuid.isEmpty();
    // The palette signals can come often, so tooltip and repaint are skipped unless the state has
    // changed.
    if (missing == m_paletteMissing)
        return;
    m_paletteMissing = missing;
    setToolTip(missing ? tr("Palette introuvable : ce cue ne joue rien.") : QString());
    update();
}

void ClipLight::paintEvent(QPaintEvent *event)
{
    // The base clip paints first, so that the frame and cross lie on top of it.
    Clip::paintEvent(event);
    if (!m_paletteMissing)
        return;
    // A red dashed frame and a crossed corner: the linked palette is gone.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(220, 40, 40), 3, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    // Moves the rectangle in by half the 3-pixel pen, so the whole stroke falls inside the widget
    // instead of being cut at its edge.
    painter.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
    // The cross is at most 14 pixels and at most a third of the cell: a 60 x 30 cell gives min(14,
    // 20, 10) = 10. Below 15 pixels in width or height the result is 4 or less and no cross is
    // drawn.
    const int side = std::min({14, width() / 3, height() / 3});
    if (side > 4) {
        painter.setPen(QPen(QColor(220, 40, 40), 3));
        const QRectF corner(width() - side - 4, 4, side, side);
        painter.drawLine(corner.topLeft(), corner.bottomRight());
        painter.drawLine(corner.topRight(), corner.bottomLeft());
    }
}

// ---- helpers ---------------------------------------------------------------

double ClipLight::clampUnit(double value)
{
    // std::clamp would hand a NaN back unchanged, because its comparisons are all false, so NaN is
    // caught first.
    if (std::isnan(value))
        return 0.0;
    return std::clamp(value, 0.0, 1.0);
}

int ClipLight::roundMs(double ms)
{
    if (std::isnan(ms))
        return 0;
    // 2.5 gives 3 and -2.5 gives -3. The limits are tested before the cast because converting a
    // double outside the int range is undefined behaviour.
    const double rounded = std::round(ms);
    if (rounded >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (rounded <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(rounded);
}

bool ClipLight::fadeDebug()
{
    return lcLight().isDebugEnabled() && qEnvironmentVariableIsSet("ORVALIS_DEBUG_FADE");
}

QString ClipLight::idText() const
{
    return id().toString(QUuid::WithoutBraces);
}

// ---- cue entries -----------------------------------------------------------

void ClipLight::setCueEntryValue(const QString &key, double value)
{
    const QString k = key.trimmed();
    if (k.isEmpty())
        return;
    // NaN fails both comparisons and is stored as 0; 1.7 becomes 1 and -0.2 becomes 0.
    m_cueValues.insert(k, value > 1.0 ? 1.0 : (value > 0.0 ? value : 0.0));
    // Giving a value also switches the entry back on, so a caller that wants it inactive must call
    // setCueEntryActive() afterwards.
    m_cueActive.insert(k, true);
}

void ClipLight::setCueEntryActive(const QString &key, bool active)
{
    const QString k = key.trimmed();
    if (k.isEmpty() || !m_cueValues.contains(k))
        return;
    m_cueActive.insert(k, active);
}

void ClipLight::setCueEntryTiming(const QString &key, int fadeInMs, int fadeOutMs, int delayInMs, int delayOutMs,
                                  bool hasCustomFadeIn, bool hasCustomFadeOut, bool hasCustomDelay)
{
    const QString k = key.trimmed();
    if (k.isEmpty())
        return;
    // No value is required for the key. Timing without a value is kept but neither played nor
    // saved, because effectiveCue() and save() walk m_cueValues; a value set later picks it up.
    m_entryFadeInMs.insert(k, std::max(fadeInMs, 0));
    m_entryFadeOutMs.insert(k, std::max(fadeOutMs, 0));
    m_entryDelayInMs.insert(k, std::max(delayInMs, 0));
    m_entryDelayOutMs.insert(k, std::max(delayOutMs, 0));
    m_entryHasCustomFadeIn.insert(k, hasCustomFadeIn);
    m_entryHasCustomFadeOut.insert(k, hasCustomFadeOut);
    m_entryHasCustomDelay.insert(k, hasCustomDelay);
}

bool ClipLight::removeCueEntry(const QString &key)
{
    const QString k = key.trimmed();
    if (k.isEmpty())
        return false;
    // Every side table is cleaned too, or a key added again would inherit the old timing. A key
    // that had timing but no value is cleaned as well, yet the result is false.
    m_cueActive.remove(k);
    m_entryFadeInMs.remove(k);
    m_entryFadeOutMs.remove(k);
    m_entryDelayInMs.remove(k);
    m_entryDelayOutMs.remove(k);
    m_entryHasCustomFadeIn.remove(k);
    m_entryHasCustomFadeOut.remove(k);
    m_entryHasCustomDelay.remove(k);
    return m_cueValues.remove(k) > 0;
}

void ClipLight::clearCue()
{
    m_cueValues.clear();
    m_cueActive.clear();
    m_entryFadeInMs.clear();
    m_entryFadeOutMs.clear();
    m_entryDelayInMs.clear();
    m_entryDelayOutMs.clear();
    m_entryHasCustomFadeIn.clear();
    m_entryHasCustomFadeOut.clear();
    m_entryHasCustomDelay.clear();
}

bool ClipLight::isCueEntryActive(const QString &key) const
{
    // A key without a flag counts as active, the same default that effectiveCue() uses.
    return m_cueActive.value(key.trimmed(), true);
}

bool ClipLight::hasCustomFadeIn(const QString &key) const
{
    return m_entryHasCustomFadeIn.value(key.trimmed(), false);
}

bool ClipLight::hasCustomFadeOut(const QString &key) const
{
    return m_entryHasCustomFadeOut.value(key.trimmed(), false);
}

bool ClipLight::hasCustomDelay(const QString &key) const
{
    return m_entryHasCustomDelay.value(key.trimmed(), false);
}

int ClipLight::cueEntryFadeInMs(const QString &key) const
{
    return m_entryFadeInMs.value(key.trimmed(), 0);
}

int ClipLight::cueEntryFadeOutMs(const QString &key) const
{
    return m_entryFadeOutMs.value(key.trimmed(), 0);
}

int ClipLight::cueEntryDelayInMs(const QString &key) const
{
    return m_entryDelayInMs.value(key.trimmed(), 0);
}

int ClipLight::cueEntryDelayOutMs(const QString &key) const
{
    return m_entryDelayOutMs.value(key.trimmed(), 0);
}

// ---- plain accessors -------------------------------------------------------

void ClipLight::setFadeInMs(int ms)
{
    setIntime(std::max(ms, 0));
}

void ClipLight::setFadeOutMs(int ms)
{
    setOuttime(std::max(ms, 0));
}

void ClipLight::setDelayInMs(int ms)
{
    setDelayin(std::max(ms, 0));
}

void ClipLight::setDelayOutMs(int ms)
{
    setDelayout(std::max(ms, 0));
}

double ClipLight::normalizedFadeValue() const
{
    return clampUnit(m_currentFadeValue);
}

void ClipLight::setTrackMaster(double master)
{
    m_trackMaster = clampUnit(master);
}

// ---- effective cue ---------------------------------------------------------

LightCue ClipLight::effectiveCue() const
{
    // The cue and its inner state carry the clip's own id, name and times, also when the values
    // come from a palette.
    LightCue cue;
    cue.uuid = idText();
    cue.name = name();
    const bool linked = m_cueSource == LinkedPalette;
    cue.cueType = linked ? LightCueType::PaletteCue : LightCueType::FixedCue;
    cue.paletteUuid = m_linkedPaletteId;
    cue.linkedToPalette = linked;
    cue.fadeInMs = roundMs(intime());
    cue.fadeOutMs = roundMs(outtime());
    cue.delayMs = roundMs(delayin());
    cue.paletteType = LightPaletteType(0);
    cue.state.uuid = cue.uuid;
    cue.state.name = cue.name;
    cue.state.fadeInMs = cue.fadeInMs;
    cue.state.fadeOutMs = cue.fadeOutMs;
    cue.state.delayMs = cue.delayMs;

    if (linked && !m_linkedPaletteId.isEmpty()) {
        const LightPaletteManager *manager = LightController::instance()->paletteManager();
        if (!manager) {
            qWarning() << "PaletteCue missing palette manager" << m_linkedPaletteId;
        } else {
            const LightPalette palette = manager->palette(m_linkedPaletteId);
            // An empty uuid means the palette was not found. This branch does not return, so the
            // clip's own entries are used below.
            if (palette.uuid.isEmpty()) {
                // The cue editor reads the cue on every refresh: once per few seconds is enough.
                const QString key = QStringLiteral("PaletteCue missing palette %1 %2").arg(idText(), m_linkedPaletteId);
                // The throttle key holds both the clip and the palette id, so a warning from one
                // clip does not hold back that of another.
                if (logThrottleAllows(key, 5000))
                    qWarning() << "PaletteCue missing palette" << m_linkedPaletteId;
            } else {
                cue.paletteUuid = palette.uuid;
                cue.paletteName = palette.name;
                cue.paletteType = palette.type;
                for (const LightPaletteEntry &source : palette.activeEntries()) {
                    ProgrammerEntry entry = ProgrammerEntry::fromPaletteEntry(source);
                    // Whether a value may fade is decided here from the parameter name, replacing
                    // what the conversion set.
                    entry.interpolable = isFadeableParameter(source.parameterName);
                    cue.state.entries.append(entry);
                }
                if (fadeDebug())
                    qCDebug(lcLight) << "PaletteCue resolved" << cue.uuid << m_linkedPaletteId
                                     << cue.state.entries.size();
                // A found palette ends the method, so its entries never mix with the clip's own,
                // even when it has no active entry.
                return cue;
            }
        }
    }

    for (auto it = m_cueValues.constBegin(); it != m_cueValues.constEnd(); ++it) {
        const QString &key = it.key();
        ProgrammerEntry entry;
        // A key that cannot be split is kept whole as the fixture id instead of being dropped.
        if (!splitCueKey(key, &entry.fixtureUuid, &entry.parameterName))
            entry.fixtureUuid = key;
        entry.normalizedValue = it.value();
        entry.active = m_cueActive.value(key, true);
        entry.fadeInMs = m_entryFadeInMs.value(key, 0);
        entry.fadeOutMs = m_entryFadeOutMs.value(key, 0);
        entry.delayInMs = m_entryDelayInMs.value(key, 0);
        entry.delayOutMs = m_entryDelayOutMs.value(key, 0);
        entry.delayMs = entry.delayInMs;
        entry.hasCustomFadeIn = m_entryHasCustomFadeIn.value(key, false);
        entry.hasCustomFadeOut = m_entryHasCustomFadeOut.value(key, false);
        entry.hasCustomDelay = m_entryHasCustomDelay.value(key, false);
        entry.interpolable = isFadeableParameter(entry.parameterName);
        cue.state.entries.append(entry);
    }
    return cue;
}

// ---- JSON ------------------------------------------------------------------

QString ClipLight::save(QJsonObject &object)
{
    if (!isReadable())
        return QString();

    QJsonObject cue;
    QJsonObject timing;
    // Timing is written for each key that has a value, with 0 and false where none was set, so
    // load() finds the flags explicitly and need not derive them.
    for (auto it = m_cueValues.constBegin(); it != m_cueValues.constEnd(); ++it) {
        const QString &key = it.key();
        cue.insert(key, clampUnit(it.value()));
        timing.insert(key, QJsonObject{
                               {QStringLiteral("fadeInMs"), m_entryFadeInMs.value(key, 0)},
                               {QStringLiteral("fadeOutMs"), m_entryFadeOutMs.value(key, 0)},
                               {QStringLiteral("delayInMs"), m_entryDelayInMs.value(key, 0)},
                               {QStringLiteral("delayOutMs"), m_entryDelayOutMs.value(key, 0)},
                               {QStringLiteral("hasCustomFadeIn"), m_entryHasCustomFadeIn.value(key, false)},
                               {QStringLiteral("hasCustomFadeOut"), m_entryHasCustomFadeOut.value(key, false)},
                               {QStringLiteral("hasCustomDelay"), m_entryHasCustomDelay.value(key, false)},
                           });
    }
    QJsonObject active;
    for (auto it = m_cueActive.constBegin(); it != m_cueActive.constEnd(); ++it)
        active.insert(it.key(), it.value());

    object.insert(QStringLiteral("lightCue"), cue);
    object.insert(QStringLiteral("lightCueActive"), active);
    object.insert(QStringLiteral("lightCueTiming"), timing);
    object.insert(QStringLiteral("lightCueSource"), m_cueSource == LinkedPalette
                                                        ? QStringLiteral("linkedPalette")
                                                        : QStringLiteral("fixedProgrammer"));
    object.insert(QStringLiteral("linkedPaletteId"), m_linkedPaletteId);
    // The times go out twice, under light keys and under plain keys. Note the names: "timeout" is
    // the fade-out time, while "lightTimeoutMs" is a delay.
    object.insert(QStringLiteral("lightFadeInMs"), intime());
    object.insert(QStringLiteral("lightFadeOutMs"), outtime());
    object.insert(QStringLiteral("lightDelayMs"), delayin());
    // "lightTimeoutMs" carries the delay-out time.
    object.insert(QStringLiteral("lightTimeoutMs"), delayout());
    object.insert(QStringLiteral("lightDelayOutMs"), delayout());
    object.insert(QStringLiteral("timein"), intime());
    object.insert(QStringLiteral("timeout"), outtime());
    object.insert(QStringLiteral("delayin"), delayin());
    object.insert(QStringLiteral("delayout"), delayout());
    object.insert(QStringLiteral("lightIsPlaying"), isplaying());
    object.insert(QStringLiteral("lightIsPaused"), m_lightPaused);
    object.insert(QStringLiteral("lightIsFading"), m_lightFading);
    object.insert(QStringLiteral("lightCurrentFadeValue"), m_currentFadeValue);
    object.insert(QStringLiteral("lightManualFadeValue"), m_manualFadeValue);
    // JSON numbers are stored here as doubles, which hold whole numbers exactly up to 2^53.
    object.insert(QStringLiteral("lightPlayOrder"), double(m_playOrder));
    object.insert(QStringLiteral("lightTrackIndex"), m_trackIndex);
    object.insert(QStringLiteral("lightTrackMaster"), m_trackMaster);
    const QString errors = Clip::save(object);
    if (fadeDebug())
        qCDebug(lcLight) << "[ProjectSave] save scene position" << id() << "row=" << row()
                         << "column=" << Clip::column() << "trackIndex=" << m_trackIndex;
    return errors;
}

QString ClipLight::load(const QJsonObject &object)
{
    // An unreadable cell refuses the whole object, as the base clip does.
    if (!isReadable())
        return Clip::load(object);
    // An empty object is refused before clearCue(), so the clip keeps its present cue.
    if (object.isEmpty())
        return QObject::tr("impossible de restaurer le clip lumière") + QStringLiteral("\r\n");

    clearCue();
    const QJsonObject cue = object.value(QStringLiteral("lightCue")).toObject();
    for (auto it = cue.constBegin(); it != cue.constEnd(); ++it) {
        m_cueValues.insert(it.key(), clampUnit(it.value().toDouble(0.0)));
        // Entries start out active; the "lightCueActive" object read next overrides this where it
        // names the key.
        m_cueActive.insert(it.key(), true);
    }
    const QJsonObject active = object.value(QStringLiteral("lightCueActive")).toObject();
    for (auto it = active.constBegin(); it != active.constEnd(); ++it)
        m_cueActive.insert(it.key(), it.value().toBool(true));
    const QJsonObject timing = object.value(QStringLiteral("lightCueTiming")).toObject();
    for (auto it = timing.constBegin(); it != timing.constEnd(); ++it) {
        const QJsonObject t = it.value().toObject();
        auto read = [&t](const char *name, int fallback) { return t.value(QLatin1String(name)).toInt(fallback); };
        auto has = [&t](const char *name) { return t.contains(QLatin1String(name)); };
        // A single "delayMs" stands in for a missing "delayInMs": {"delayMs": 200} gives a
        // delay-in of 200, a delay-out of 0 and a custom delay.
        const int legacyDelay = read("delayMs", 0);
        const QString &key = it.key();
        m_entryFadeInMs.insert(key, std::max(read("fadeInMs", 0), 0));
        m_entryFadeOutMs.insert(key, std::max(read("fadeOutMs", 0), 0));
        m_entryDelayInMs.insert(key, std::max(read("delayInMs", legacyDelay), 0));
        m_entryDelayOutMs.insert(key, std::max(read("delayOutMs", 0), 0));
        // Without an explicit flag, the mere presence of the time makes it custom, so "fadeInMs":
        // 0 counts as a custom time of 0.
        m_entryHasCustomFadeIn.insert(key, t.value(QLatin1String("hasCustomFadeIn")).toBool(has("fadeInMs")));
        m_entryHasCustomFadeOut.insert(key, t.value(QLatin1String("hasCustomFadeOut")).toBool(has("fadeOutMs")));
        m_entryHasCustomDelay.insert(key, t.value(QLatin1String("hasCustomDelay"))
                                              .toBool(has("delayInMs") || has("delayMs")));
    }

    m_cueSource = object.value(QStringLiteral("lightCueSource")).toString(QStringLiteral("fixedProgrammer"))
                          == QLatin1String("linkedPalette")
                      ? LinkedPalette
                      : FixedProgrammer;
    m_linkedPaletteId = object.value(QStringLiteral("linkedPaletteId")).toString();
    // Called once source and id are both in place; going through the two setters would check a
    // half-loaded pair in between.
    refreshPaletteMark();

    // The saved run-time flags are not restored: nothing runs after a load,
    // and a clip left marked as playing would wait forever for a release.
    m_lightPaused = false;
    m_lightFading = false;
    m_lightPlaying = false;
    m_releaseByEngine = false;
    m_releasePending = false;
    setIsplaying(false);

    m_currentFadeValue = clampUnit(object.value(QStringLiteral("lightCurrentFadeValue")).toDouble(0.0));
    m_manualFadeValue = clampUnit(object.value(QStringLiteral("lightManualFadeValue")).toDouble(1.0));
    // The upper bound in the test below is 2^64 once rounded to a double, so >= stops values that
    // quint64 cannot hold before the cast.
    const double order = object.value(QStringLiteral("lightPlayOrder")).toDouble(0.0);
    // Negative or not a number gives 0; too large gives the largest order.
    if (!(order > 0.0))
        m_playOrder = 0;
    else if (order >= 18446744073709551615.0)
        m_playOrder = std::numeric_limits<quint64>::max();
    else
        m_playOrder = quint64(order);
    m_trackIndex = object.value(QStringLiteral("lightTrackIndex")).toInt(m_trackIndex);
    m_trackMaster = clampUnit(object.value(QStringLiteral("lightTrackMaster")).toDouble(m_trackMaster));

    // Older objects carry the times under the light keys only.
    QJsonObject completed = object;
    // Fills in a time only when its plain key is absent: "lightFadeInMs": 800 without "timein"
    // gives 800, but with "timein": 300 the 300 stays. With neither key the clip keeps its current
    // time.
    auto complete = [&](const char *key, const char *lightKey, double current) {
        if (!completed.contains(QLatin1String(key)))
            completed.insert(QLatin1String(key), object.value(QLatin1String(lightKey)).toDouble(current));
    };
    complete("timein", "lightFadeInMs", intime());
    complete("timeout", "lightFadeOutMs", outtime());
    complete("delayin", "lightDelayMs", delayin());
    complete("delayout", "lightTimeoutMs", delayout());
    // The base clip gets the completed copy, so it reads the times from the plain keys whichever
    // form the object had.
    const QString errors = Clip::load(completed);
    if (fadeDebug())
        qCDebug(lcLight) << "[ProjectLoad] restore scene position" << id() << "row=" << row()
                         << "column=" << Clip::column() << "trackIndex=" << m_trackIndex;
    return errors;
}
