#pragma once

#include "cues/ClipKeepingTrack.h"
#include "light/render/LightTrackSource.h"
#include "tracks/Track.h"

#include <QList>
#include <QPointer>
#include <QSet>

class ClipLight;

namespace Orvalis::Light {
class LightPlayer;
}

// Mixer strip of a light column (type 4, key "light"). Plays the column's
// light clips through its own light player, carries the track's light
// master (its fader) and merge mode (0 HTP, 1 LTP), which the light render
// engine reads per track index, and keeps the light clips it holds.
class LightTrack : public Track, public ClipKeepingTrack, public Orvalis::Light::LightTrackSource
{
    Q_OBJECT
public:
    explicit LightTrack(QWidget *parent = nullptr);
    ~LightTrack() override;

    Orvalis::Light::LightPlayer *lightPlayer() const;
    double lightMaster() const { return m_lightMaster; }
    int mergeMode() const { return m_mergeMode; }
    // Clamped to 0..1 (NaN gives 0); an equal level changes nothing.
    void setLightMaster(double level);
    void setMergeMode(int mode);

    // The held clips that still exist, in the order they were added.
    QList<ClipLight *> activeClips() const;
    // The active clips whose light plays or fades.
    QList<ClipLight *> playingClips() const;
    void addClip(ClipLight *clip);
    // A light clip is added; other clips are ignored.
    void keepClip(Clip *clip) override;
    // Drops the clip with this id (braceless text) and every dead entry.
    void removeClip(const QString &id);
    void playClip(const QString &id);
    void stopClip(const QString &id);
    void stopClipsExcept(const QString &id);
    void stopAllClips();
    void fadeAllClips(int ms);
    void pauseAllClips();
    void resumeAllClips();
    void markClipsAsStopped(const QSet<QString> &clipIds);

    // Stops the automatic fades of the track's clips so that a manual
    // crossfade stroke takes them over.
    virtual void freezeClipsForManualCrossfade();

    // What the render engine reads.
    QObject *sourceObject() override { return this; }
    int sourceIndex() const override { return index(); }
    QString sourceId() const override;
    double sourceMaster() const override { return m_lightMaster; }
    bool sourceOn() const override { return isOn(); }
    bool sourceLtp() const override { return m_mergeMode != 0; }
    void watchSource(QObject *context, const std::function<void()> &changed) override;
    void crossfadeIn(double position) override { manualFadeIn(position); }
    void crossfadeOut(double position) override { manualFadeOut(position); }
    void freezeForCrossfade() override { freezeClipsForManualCrossfade(); }

public slots:
    QString typeKey() const override;
    void setIndex(int index) override;
    void setDefaultName() override;
    void setLightMasterFromSlider(qreal value);

signals:
    void masterChanged(double level);
    void mergeModeChanged(int mode);

private:
    QPointer<Orvalis::Light::LightPlayer> m_lightPlayer;
    // Held as QObject: a clip being destroyed is no ClipLight any more, and
    // is never cast to one.
    QList<QPointer<QObject>> m_clips;
    double m_lightMaster = 1.0;
    int m_mergeMode = 0;
};
