/*
 * Builds the lighting objects, wires them to a render engine and passes the engine's DMX frames on
 * to the interface manager at a limited rate. Each outputChanged replaces the pending frame set,
 * which goes out at once or, if the window since the last changed send is still open, when the
 * forward timer fires. Programmer edits are gathered into one render per event loop pass, while
 * other inputs notify the engine directly. A slower timer resends held output when the interface
 * manager asks for it. Nothing flows until connectRenderEngine() has run, and shutdown() ends it
 * for good.
 */
#include "light/render/LightController.h"

#include "base/Logging.h"
#include "light/model/LightPatch.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/render/DmxOutputOverride.h"
#include "light/render/LightClock.h"
#include "light/render/LightRenderEngine.h"
#include "light/render/LightTrackSource.h"

#include <QSettings>
#include <QTimer>

#include <algorithm>

namespace Orvalis::Light {

namespace {

const char *const kDimmerKey = "Light/highlightDefaultDimmer";
const char *const kColorKey = "Light/highlightColor";
const char *const kDefaultColor = "#FFD54A";
constexpr int kDefaultDimmer = 70;

LightController *s_instance = nullptr;
LightController::TrackSourceProvider s_trackSources = nullptr;

} // namespace

LightController::LightController(QObject *parent)
    : QObject(parent)
    , m_clock(LightClock::system())
{
    // Registered so that a snapshot can be carried by queued signal connections, which need the
    // type known at run time.
    qRegisterMetaType<Orvalis::Light::LightOutputSnapshot>();

    m_patch = new LightPatch(this);
    m_dmxInterfaceManager = new ::DmxInterfaceManager(this);
    m_paletteManager = new LightPaletteManager(this);
    m_programmer = new LightProgrammer(this);
    // The patch has to exist by now, as the programmer and the selection manager are both handed
    // it.
    m_programmer->setPatch(m_patch);
    m_selectionManager = new LightSelectionManager(this);
    m_selectionManager->setPatch(m_patch);
    m_programmer->setSelectionManager(m_selectionManager);

    m_outputOverride = DmxOutputOverride::instance();

    m_forwardTimer = new QTimer(this);
    m_forwardTimer->setSingleShot(true);
    m_forwardTimer->setTimerType(Qt::PreciseTimer);
    connect(m_forwardTimer, &QTimer::timeout, this, &LightController::onForwardTimer);
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(RefreshCheckMs);
    connect(m_refreshTimer, &QTimer::timeout, this, &LightController::onRefreshTimer);
    m_programmerRenderTimer = new QTimer(this);
    m_programmerRenderTimer->setSingleShot(true);
    // With interval 0 the timer fires once control is back in the event loop, after the changes
    // made in the current handler.
    m_programmerRenderTimer->setInterval(0);
    connect(m_programmerRenderTimer, &QTimer::timeout, this, &LightController::onProgrammerRenderTimer);

    qCDebug(lcLight) << "[LightController] initialized";
    emit initialized();
}

LightController::~LightController() = default;

LightController *LightController::instance()
{
    if (!s_instance)
        s_instance = new LightController();
    return s_instance;
}

void LightController::setTrackSourceProvider(TrackSourceProvider provider)
{
    // Read only inside connectRenderEngine(), so a provider set later has no effect until that
    // runs again; without one the engine gets an empty track list.
    s_trackSources = provider;
}

// Chooses the engine for the next connectRenderEngine(); null goes back to the process-wide one.
// An engine already connected stays connected.
void LightController::setRenderEngine(LightRenderEngine *engine)
{
    m_engineOverride = engine;
}

// Null restores the system clock. The interface manager is given the same clock, so that both
// measure time on one scale.
void LightController::setClock(LightClock *clock)
{
    m_clock = clock ? clock : LightClock::system();
    if (m_dmxInterfaceManager)
        m_dmxInterfaceManager->setClock(m_clock);
}

bool LightController::isForwardTimerActive() const
{
    return m_forwardTimer->isActive();
}

int LightController::forwardTimerInterval() const
{
    return m_forwardTimer->interval();
}

LightRenderEngine *LightController::renderEngine() const
{
    return m_engineOverride ? m_engineOverride.data() : LightRenderEngine::instance();
}

// Hands the engine its inputs before any signal is connected, so that the first change it hears of
// finds them in place. May be called again: the unique connections keep a repeated call from
// delivering a signal twice.
void LightController::connectRenderEngine()
{
    if (m_shutdown)
        return;
    LightRenderEngine *engine = renderEngine();
    engine->setProgrammer(m_programmer);
    engine->setPaletteManager(m_paletteManager);
    engine->setDmxInterfaceManager(m_dmxInterfaceManager);
    engine->setOutputOverride(m_outputOverride);
    engine->setPatch(m_patch);

    engine->setLightTracks(s_trackSources ? s_trackSources() : QList<LightTrackSource *>());

    if (m_dmxInterfaceManager) {
        // The serial ports are listed off this thread; what is found is
        // opened when the list comes back.
        m_dmxInterfaceManager->requestRescan();
        m_dmxInterfaceManager->openEnabledInterfaces();
    }

    const auto unique = Qt::UniqueConnection;
    // Goes through this controller instead of straight to the engine, so that a burst of
    // programmer edits costs one render.
    connect(m_programmer, &LightProgrammer::programmerChanged, this, &LightController::onProgrammerChanged, unique);
    connect(m_programmer, &LightProgrammer::blindModeChanged, engine, &LightRenderEngine::onInputChanged, unique);
    connect(m_patch, &LightPatch::patchChanged, engine, &LightRenderEngine::onInputChanged, unique);
    connect(m_paletteManager, &LightPaletteManager::paletteChanged, engine, &LightRenderEngine::onInputChanged,
            unique);
    connect(m_paletteManager, &LightPaletteManager::paletteCreated, engine, &LightRenderEngine::onInputChanged,
            unique);
    connect(m_paletteManager, &LightPaletteManager::paletteRemoved, engine, &LightRenderEngine::onInputChanged,
            unique);
    connect(m_paletteManager, &LightPaletteManager::palettesChanged, engine, &LightRenderEngine::onInputChanged,
            unique);
    connect(m_outputOverride, &DmxOutputOverride::overrideChanged, engine, &LightRenderEngine::onInputChanged,
            unique);
    connect(engine, &LightRenderEngine::outputChanged, this, &LightController::onOutputChanged, unique);
    // Remembered because the render, GO and shutdown paths address the engine that was wired here,
    // even if setRenderEngine() names another one later.
    m_connectedEngine = engine;
    m_refreshTimer->start();

    qCDebug(lcLight) << "LightController: connected to LightRenderEngine";
}

void LightController::onProgrammerChanged()
{
    // Leaving an active timer alone folds further changes into the render that is already due.
    if (!m_shutdown && !m_programmerRenderTimer->isActive())
        m_programmerRenderTimer->start();
}

void LightController::onProgrammerRenderTimer()
{
    if (LightRenderEngine *engine = m_connectedEngine.data(); engine && !m_shutdown)
        engine->renderNow();
}

void LightController::onOutputChanged()
{
    if (m_shutdown || !m_dmxInterfaceManager)
        return;
    const LightRenderEngine *engine = m_connectedEngine ? m_connectedEngine.data() : renderEngine();
    // Overwrites whatever was still waiting: only the newest frames matter, and a set overtaken
    // within the window is dropped, not queued.
    m_pendingFrames = engine->frames();
    m_hasPendingFrames = true;
    qCDebug(lcDmx).noquote()
        << QStringLiteral("[DMX Pipeline] outputChanged pendingFrames=%1").arg(m_pendingFrames.size());
    forwardWhenAllowed();
}

// Sends the pending frames now, or arms the forward timer for the rest of the window. A negative
// m_lastForwardUs means no changed frames have gone out yet, so the first set never waits.
void LightController::forwardWhenAllowed()
{
    // Timed in microseconds: a millisecond clock lets two forwards come
    // up to a millisecond closer than the window.
    if (m_lastForwardUs >= 0) {
        constexpr qint64 windowUs = qint64(ForwardIntervalMs) * 1000;
        // A clock that reads earlier than the last forward, as after setClock(), counts as no time
        // passed rather than as a negative span.
        const qint64 elapsedUs = std::max<qint64>(0, m_clock->nowUs() - m_lastForwardUs);
        if (elapsedUs < windowUs) {
            // A running timer already aims at the end of this window; restarting it is not needed,
            // as it will send whatever is pending by then. The wait is rounded up so that it
            // cannot fire early: 3200 µs left gives 4 ms, 3000 µs gives 3 ms.
            if (!m_forwardTimer->isActive())
                m_forwardTimer->start(int(std::max<qint64>(1, (windowUs - elapsedUs + 999) / 1000)));
            return;
        }
    }
    if (!m_shutdown && m_hasPendingFrames)
        forwardToDmx(m_pendingFrames);
}

// Does not test the window again, since the timer was armed for its end.
void LightController::onForwardTimer()
{
    if (!m_shutdown && m_hasPendingFrames)
        forwardToDmx(m_pendingFrames);
}

void LightController::sendGoNow()
{
    if (LightRenderEngine *engine = m_connectedEngine.data(); engine && !m_shutdown)
        engine->renderForGo(GoPromptMs);
}

void LightController::onRefreshTimer()
{
    // Held output is sent again as the interface manager asks: a refresh
    // for receivers that expect one, or a retry after a failed send.
    if (m_shutdown || !m_dmxInterfaceManager || m_hasPendingFrames || !m_dmxInterfaceManager->outputDue())
        return;
    const LightRenderEngine *engine = m_connectedEngine ? m_connectedEngine.data() : renderEngine();
    m_pendingFrames = engine->frames();
    m_hasPendingFrames = true;
    forwardWhenAllowed();
}

// Sends one frame set and clears the pending one, even when no send succeeded; a retry then starts
// from onRefreshTimer(), which fetches the engine's frames afresh.
void LightController::forwardToDmx(const QHash<int, DmxFrame> &frames)
{
    if (m_shutdown || !m_dmxInterfaceManager)
        return;
    qCDebug(lcDmx).noquote() << QStringLiteral("[DMX Pipeline] forwardToDmx frames=%1").arg(frames.size());
    // A timer armed for the window that just closed would otherwise fire
    // into the new one with the next set.
    m_forwardTimer->stop();
    const bool changed = changesWire(frames);
    // The argument may be the pending set itself: send before clearing it.
    const int sent = m_dmxInterfaceManager->sendAllFrames(frames);
    // After a failed send m_wireData keeps the older values, so the same frames still count as
    // changed on the retry.
    if (sent > 0 && changed) {
        // Only changed values that reached the wire open the window: a
        // refresh or a render that moved nothing must not hold back the
        // first step of a fade.
        m_lastForwardUs = m_clock->nowUs();
        // Emptied first so that a universe missing from the new set does not linger and make every
        // later comparison differ.
        m_wireData.clear();
        for (auto it = frames.cbegin(); it != frames.cend(); ++it)
            m_wireData.insert(it.key(), it->data);
    }
    m_pendingFrames.clear();
    m_hasPendingFrames = false;
}

// Compares channel data only, against the last changed set that was sent. With equal sizes,
// finding each key of one table in the other proves that both hold the same universes, so one pass
// is enough.
bool LightController::changesWire(const QHash<int, DmxFrame> &frames) const
{
    if (frames.size() != m_wireData.size())
        return true;
    for (auto it = frames.cbegin(); it != frames.cend(); ++it) {
        const auto sent = m_wireData.constFind(it.key());
        if (sent == m_wireData.cend() || *sent != it->data)
            return true;
    }
    return false;
}

// Final: connectRenderEngine() refuses to run afterwards. Repeated calls do nothing.
void LightController::shutdown()
{
    if (m_shutdown)
        return;
    // Set before anything is closed, so that a slot called during the teardown returns early
    // instead of sending to interfaces being closed.
    m_shutdown = true;
    m_forwardTimer->stop();
    m_refreshTimer->stop();
    m_programmerRenderTimer->stop();
    if (m_dmxInterfaceManager) {
        m_dmxInterfaceManager->stopDiscovery();
        m_dmxInterfaceManager->closeAll();
    }
    if (LightRenderEngine *engine = m_connectedEngine.data()) {
        disconnect(engine, nullptr, this, nullptr);
        disconnect(this, nullptr, engine, nullptr);
    }
    m_pendingFrames.clear();
    m_hasPendingFrames = false;
}

// The first read stores the default, so this const getter can write to the settings.
int LightController::highlightDefaultDimmer() const
{
    QSettings settings;
    if (!settings.contains(kDimmerKey)) {
        settings.setValue(kDimmerKey, kDefaultDimmer);
        return kDefaultDimmer;
    }
    return std::clamp(settings.value(kDimmerKey).toInt(), 0, 255);
}

void LightController::setHighlightDefaultDimmer(int level)
{
    QSettings().setValue(kDimmerKey, std::clamp(level, 0, 100));
    emit highlightPreferencesChanged();
}

// Also stores the default when the key is absent. A stored text that is no valid colour yields the
// default but is left in the settings.
QColor LightController::highlightColor() const
{
    QSettings settings;
    if (!settings.contains(kColorKey)) {
        settings.setValue(kColorKey, QString::fromLatin1(kDefaultColor));
        return QColor::fromString(QLatin1String(kDefaultColor));
    }
    const QColor color = QColor::fromString(settings.value(kColorKey).toString());
    return color.isValid() ? color : QColor::fromString(QLatin1String(kDefaultColor));
}

void LightController::setHighlightColor(const QColor &color)
{
    const QColor stored = color.isValid() ? color : QColor::fromString(QLatin1String(kDefaultColor));
    // HexRgb drops the alpha channel, so a half-transparent colour is read back opaque.
    QSettings().setValue(kColorKey, stored.name(QColor::HexRgb).toUpper());
    emit highlightPreferencesChanged();
}

} // namespace Orvalis::Light
