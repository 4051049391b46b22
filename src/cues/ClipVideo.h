#pragma once

#include "cues/Clip.h"
#include "cues/VideoTransform.h"

#include <functional>

// Cell of a video column. Its four video points (milliseconds, -1 = not
// set) drive the clip's start, end and loop points; it adds the source
// transform and what the picture does at the end of the clip.
class ClipVideo : public Clip
{
    Q_OBJECT
public:
    enum EndMode { Black = 0, FreezeLastFrame = 1, Loop = 2 };

    explicit ClipVideo(QWidget *parent = nullptr);
    ~ClipVideo() override;

    VideoTransform sourceTransform() const { return m_sourceTransform; }
    // Scale components closer to 0 than 0.0001 are stored as 0.0001 with
    // their sign.
    void setSourceTransform(const VideoTransform &transform);
    void resetSourceTransform();

    int videoEndMode() const { return m_videoEndMode; }
    void setVideoEndMode(int mode) { m_videoEndMode = mode; }

    qint64 videoInMs() const { return m_videoInMs; }
    qint64 videoOutMs() const { return m_videoOutMs; }
    qint64 loopInMs() const { return m_loopInMs; }
    qint64 loopOutMs() const { return m_loopOutMs; }
    void setVideoInMs(qint64 ms);
    void setVideoOutMs(qint64 ms);
    void setLoopInMs(qint64 ms);
    void setLoopOutMs(qint64 ms);
    // Fits the four video points into the media length, then applies them.
    void setMediaDurationMs(qint64 ms);
    // Hands the media length and the four video points to setPointsMs.
    void applyVideoRange();

    // Why the media of the clip could not play the last time (a damaged or
    // missing file, a picture too large); empty while nothing is known
    // against it. The cell shows the mark and the reason as its tool tip;
    // it is never saved, and a new load of the clip clears it.
    QString mediaProblem() const { return m_mediaProblem; }
    void setMediaProblem(const QString &reason);
    bool isPlayable() const override;

    // Called with the clip's media file each time a clip is loaded (placed
    // in the table, or read with the show), so that the program can prepare
    // the media ahead of GO. The top of the program installs it.
    static void setMediaPlacedHook(std::function<void(const QString &)> hook);
    // Hands a stored media path to the hook: a clip read with the show
    // that waits to be made calls it before it is made.
    static void mediaPlaced(const QString &storedPath);

public slots:
    QString load(const QJsonObject &object) override;
    QString save(QJsonObject &object) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_mediaProblem;
    VideoTransform m_sourceTransform;
    int m_videoEndMode = Black;
    qint64 m_videoInMs = -1;
    qint64 m_videoOutMs = -1;
    qint64 m_loopInMs = -1;
    qint64 m_loopOutMs = -1;
};
