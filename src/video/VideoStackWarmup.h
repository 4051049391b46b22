#pragma once

// Loads the media back end's demuxers and decoders ahead of the first video
// GO. The first video file a show places or reads is opened by a muted,
// unseen media player set up as a video track's; once its first frame is
// decoded the player goes, the libraries stay loaded and what the load used
// is trimmed off the heap. It waits for a window's first paint, so start-up
// never pays for it, and a show without video never starts it. The loading
// runs on the back end's own threads. GUI thread only.

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

class QMediaPlayer;

class VideoStackWarmup : public QObject
{
    Q_OBJECT
public:
    enum class State {
        Idle, // nothing asked yet, or the last file could not be loaded
        Waiting, // a file is known; waits for a window's first paint
        Loading,
        Warm,
    };

    // A load that takes longer is given up; the libraries are in by then.
    static constexpr int kGiveUpMs = 10000;

    explicit VideoStackWarmup(QObject *parent = nullptr);
    ~VideoStackWarmup() override;
    // The program's own, made on first use.
    static VideoStackWarmup *instance();

    // A video file of the show. The first readable one starts the load
    // (after a window's first paint); later ones only once a load failed.
    void request(const QString &path);
    State state() const { return m_state; }
    // The file being loaded or loaded last.
    QString path() const { return m_path; }

signals:
    void stateChanged(VideoStackWarmup::State state);

private:
    void setState(State state);
    void start();
    void finish(bool loaded);

    State m_state = State::Idle;
    QString m_path;
    QSet<QString> m_tried;
    QPointer<QMediaPlayer> m_player;
    QTimer m_giveUp;
};
