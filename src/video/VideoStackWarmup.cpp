#include "video/VideoStackWarmup.h"

#include "base/Logging.h"
#include "core/AfterFirstPaint.h"
#include "core/IdleMemoryTrim.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoSink>

VideoStackWarmup::VideoStackWarmup(QObject *parent)
    : QObject(parent)
{
    m_giveUp.setSingleShot(true);
    m_giveUp.setInterval(kGiveUpMs);
    connect(&m_giveUp, &QTimer::timeout, this, [this] { finish(true); });
    // A load still running at the end goes before the application does.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            m_giveUp.stop();
            delete m_player.data();
        });
}

VideoStackWarmup::~VideoStackWarmup() = default;

VideoStackWarmup *VideoStackWarmup::instance()
{
    static QPointer<VideoStackWarmup> s_instance;
    if (!s_instance)
        s_instance = new VideoStackWarmup(QCoreApplication::instance());
    return s_instance;
}

void VideoStackWarmup::request(const QString &path)
{
    if (m_state != State::Idle || path.isEmpty())
        return;
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return;
    const QString absolute = info.absoluteFilePath();
    if (m_tried.contains(absolute))
        return;
    m_tried.insert(absolute);
    m_path = absolute;
    setState(State::Waiting);
    callAfterFirstPaint(this, [this] { start(); });
}

void VideoStackWarmup::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void VideoStackWarmup::start()
{
    if (m_state != State::Waiting)
        return;
    // Loading from here on, told once the source is set (a file refused at
    // once ends the load before).
    m_state = State::Loading;
    qCDebug(lcPerf) << "[VideoStackWarmup] loading the video back end with" << m_path;
    // Set up as a video track's channel, so the same elements load.
    m_player = new QMediaPlayer(this);
    auto *audio = new QAudioOutput(m_player);
    audio->setMuted(true);
    audio->setVolume(0.0f);
    m_player->setAudioOutput(audio);
    m_player->setVideoSink(new QVideoSink(m_player));
    connect(m_player.data(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia)
            finish(true);
        else if (status == QMediaPlayer::InvalidMedia)
            finish(false);
    });
    connect(m_player.data(), &QMediaPlayer::errorOccurred, this, [this] { finish(false); });
    m_giveUp.start();
    m_player->setSource(QUrl::fromLocalFile(m_path));
    if (m_state == State::Loading)
        emit stateChanged(m_state);
}

void VideoStackWarmup::finish(bool loaded)
{
    if (m_state != State::Loading)
        return;
    m_giveUp.stop();
    if (m_player) {
        disconnect(m_player.data(), nullptr, this, nullptr);
        m_player->deleteLater();
        m_player = nullptr;
        // What the load used is given back once the player is gone.
        IdleMemoryTrim::instance()->trimSoon();
    }
    qCDebug(lcPerf) << "[VideoStackWarmup]" << (loaded ? "loaded" : "could not load") << m_path;
    // A file that does not load leaves the way to the next video file.
    setState(loaded ? State::Warm : State::Idle);
}
