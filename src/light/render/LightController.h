#pragma once

#include "light/model/DmxFrame.h"
#include "light/render/RenderedLightValue.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>

class DmxInterfaceManager;
class QTimer;

namespace Orvalis::Light {

class DmxOutputOverride;
class LightClock;
class LightPaletteManager;
class LightPatch;
class LightProgrammer;
class LightRenderEngine;
class LightSelectionManager;
class LightTrackSource;

// Process-wide owner of the light model objects (patch, DMX interfaces,
// palettes, programmer, selection) and the bridge from the render engine to
// DMX output: each newly rendered set of frames is forwarded to the
// interface manager, at most once per 20 ms window and always the newest.
// Only a forward that put changed values on the wire opens a window. Programmer changes
// render at the next pass of the event loop, so the writes of one command,
// one batch edit or one fixture replacement reach one render and one frame.
// GUI thread only.
class LightController : public QObject
{
    Q_OBJECT
public:
    static constexpr int ForwardIntervalMs = 20;
    // How often held output is checked for a refresh or a failed send.
    static constexpr int RefreshCheckMs = 100;
    // How long after a GO the render engine renders without coalescing:
    // past the first steps of the GO's fades in and out.
    static constexpr int GoPromptMs = 50;

    explicit LightController(QObject *parent = nullptr);
    ~LightController() override;

    // Created on first call, never deleted.
    static LightController *instance();

    LightPatch *patch() const { return m_patch; }
    ::DmxInterfaceManager *dmxInterfaceManager() const { return m_dmxInterfaceManager; }
    LightPaletteManager *paletteManager() const { return m_paletteManager; }
    LightProgrammer *programmer() const { return m_programmer; }
    LightSelectionManager *selectionManager() const { return m_selectionManager; }
    DmxOutputOverride *outputOverride() const { return m_outputOverride; }

    // The show's light tracks, as the mixer holds them. The light strips
    // install it when the first one is made; until then the engine is
    // connected with no track.
    using TrackSourceProvider = QList<LightTrackSource *> (*)();
    static void setTrackSourceProvider(TrackSourceProvider provider);

    // Hands the model objects and the mixer's light tracks to the render
    // engine, reopens DMX output and wires rendering; safe to repeat.
    void connectRenderEngine();
    // A GO played light: renders and forwards at once, without waiting for
    // the engine's coalescing, and so does each render of the next
    // GoPromptMs (the first steps of the GO's fades).
    void sendGoNow();
    // Stops forwarding and closes DMX output; only the first call acts.
    void shutdown();
    bool isShutDown() const { return m_shutdown; }

    // Highlight preferences, kept in the application settings.
    int highlightDefaultDimmer() const;
    void setHighlightDefaultDimmer(int level);
    QColor highlightColor() const;
    void setHighlightColor(const QColor &color);

    // The engine to wire in place of the process-wide one, and the clock of
    // the forward window; for tests, before connectRenderEngine.
    void setRenderEngine(LightRenderEngine *engine);
    void setClock(LightClock *clock);
    bool isForwardTimerActive() const;
    int forwardTimerInterval() const;
    bool hasPendingFrames() const { return m_hasPendingFrames; }

signals:
    void initialized();
    void engineStarted();
    void engineStopped();
    void snapshotReceived(const Orvalis::Light::LightOutputSnapshot &snapshot);
    void highlightPreferencesChanged();

private:
    LightRenderEngine *renderEngine() const;
    void onOutputChanged();
    void onProgrammerChanged();
    void onProgrammerRenderTimer();
    void onForwardTimer();
    void onRefreshTimer();
    // Forwards the pending set now, or arms the timer for the end of the
    // 20 ms window.
    void forwardWhenAllowed();
    void forwardToDmx(const QHash<int, DmxFrame> &frames);
    // Whether the set differs from the last one that reached the wire.
    bool changesWire(const QHash<int, DmxFrame> &frames) const;

    LightPatch *m_patch = nullptr;
    ::DmxInterfaceManager *m_dmxInterfaceManager = nullptr;
    LightPaletteManager *m_paletteManager = nullptr;
    LightProgrammer *m_programmer = nullptr;
    LightSelectionManager *m_selectionManager = nullptr;
    DmxOutputOverride *m_outputOverride = nullptr;
    QHash<int, DmxFrame> m_pendingFrames;
    bool m_hasPendingFrames = false;
    QTimer *m_forwardTimer = nullptr;
    QTimer *m_refreshTimer = nullptr;
    // Zero-interval: fires once the writes of the current event are made.
    QTimer *m_programmerRenderTimer = nullptr;
    // Clock time of the last forward, in microseconds; -1 until the first.
    qint64 m_lastForwardUs = -1;
    // Channels of each universe of the last set that reached the wire.
    QHash<int, QByteArray> m_wireData;
    bool m_shutdown = false;
    LightClock *m_clock = nullptr;
    QPointer<LightRenderEngine> m_engineOverride;
    // The engine wired by connectRenderEngine, for the disconnection.
    QPointer<LightRenderEngine> m_connectedEngine;
};

} // namespace Orvalis::Light
