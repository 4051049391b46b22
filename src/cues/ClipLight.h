#pragma once

#include "cues/Clip.h"

#include <QJsonObject>

// Cell of a light column. It holds its light cue (the cue objects as they
// were read, or a link to a palette), the index and master level of the
// light track that plays it, and its playback flags. Its column is the
// light track's index. The cue's playback belongs to the light engine;
// this class only stores and saves the cue.
class ClipLight : public Clip
{
    Q_OBJECT
public:
    enum LightCueSource { FixedProgrammer = 0, LinkedPalette = 1 };

    explicit ClipLight(QWidget *parent = nullptr);
    ~ClipLight() override;

    int column() const override { return m_trackIndex; }

    int cueSource() const { return m_cueSource; }
    void setCueSource(int source) { m_cueSource = source; }
    // Empty when the cue is not linked to a palette.
    QString linkedPaletteId() const { return m_linkedPaletteId; }
    void setLinkedPaletteId(const QString &id) { m_linkedPaletteId = id; }

    bool isLightPlaying() const { return m_lightPlaying; }
    bool isLightPaused() const { return m_lightPaused; }
    bool isLightFading() const { return m_lightFading; }

    int trackIndex() const { return m_trackIndex; }
    void setTrackIndex(int index) { m_trackIndex = index; }
    double trackMaster() const { return m_trackMaster; }
    // Clamped to 0..1; not a number gives 0.
    void setTrackMaster(double master);

    // Pause and resume act only while the light cue plays.
    void pause();
    void resume();
    void stopFadeTimers();

signals:
    void paused();
    void resumed();
    void stateChanged();

public slots:
    QString load(const QJsonObject &object) override;
    QString save(QJsonObject &object) override;

private:
    int m_cueSource = FixedProgrammer;
    QString m_linkedPaletteId;
    QJsonObject m_lightCue;
    QJsonObject m_lightCueActive;
    QJsonObject m_lightCueTiming;
    bool m_lightPlaying = false;
    bool m_lightPaused = false;
    bool m_lightFading = false;
    int m_trackIndex = -1;
    double m_trackMaster = 1.0;
};
