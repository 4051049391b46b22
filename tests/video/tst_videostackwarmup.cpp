#include "OrvTest.h"

// ORV_REAL_TIME_MEDIA: a clip plays in real time, so the test runs alone.

#include "../windows/MainWindowRig.h"

#include "core/Utility.h"
#include "cues/Clip.h"
#include "cues/TableauCue.h"
#include "tracks/Mixer.h"
#include "video/PlayerVideo.h"
#include "video/VideoStackWarmup.h"
#include "video/VideoTrack.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVideoSink>

#include <memory>

namespace {

bool ffmpeg(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + args);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool makeClip(const QString &file, const char *colour)
{
    return ffmpeg({"-f", "lavfi", "-i", QStringLiteral("color=c=%1:s=320x240:r=25:d=3").arg(QLatin1String(colour)),
                   "-f", "lavfi", "-i", QStringLiteral("sine=frequency=1000:sample_rate=48000:duration=3"), "-c:v",
                   "libx264", "-preset", "ultrafast", "-g", "5", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", file});
}

} // namespace

// The video back end loaded ahead of the first video GO: after a window's
// first paint, only for a show holding a video clip, through a new show
// during the load; the first clip plays after it.
class TestVideoStackWarmup : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    QString m_red, m_green, m_sound;

    TableauCue *table() const { return m_window->tableauCue(); }

    bool windowShown()
    {
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window.get());
    }

    VideoTrack *videoTrack(int *column = nullptr) const
    {
        for (int c = 0; c < Mixer::trackCount(); ++c)
            if (auto *video = qobject_cast<VideoTrack *>(Mixer::trackAt(c).data())) {
                if (column)
                    *column = c;
                return video;
            }
        return nullptr;
    }

    // A show of rows + 1 scenes: an audio column with the sound in the
    // first and a video column with the file in the last (or a stop where
    // there is no file).
    QJsonObject show(const QString &video, int row = 0)
    {
        m_window->newProject();
        m_window->addAudioTrack();
        m_window->addVideoTrack();
        while (table()->rowCount() < row + 1)
            table()->addSceneCmd(-1, -1, QJsonObject());
        int column = -1;
        if (!videoTrack(&column))
            return {};
        table()->createClipAction(0, 0, Utility::Audio, QJsonObject{{QStringLiteral("filepath"), m_sound}});
        if (video.isEmpty())
            table()->createClipAction(row, column, Utility::Stop, QJsonObject());
        else
            table()->createClipAction(row, column, Utility::Video, QJsonObject{{QStringLiteral("filepath"), video}});
        QJsonObject root;
        m_window->buildProject(root);
        return root;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_red = m_dir.filePath(QStringLiteral("red.mp4"));
        m_green = m_dir.filePath(QStringLiteral("green.mp4"));
        m_sound = m_dir.filePath(QStringLiteral("tone.wav"));
        QVERIFY(makeClip(m_red, "0xFF0000"));
        QVERIFY(makeClip(m_green, "0x00FF00"));
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2", m_sound}));
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        QVERIFY(MainWindowRig::routeToNullDevice(m_window.get()));
    }

    void cleanupTestCase()
    {
        if (Mixer *mixer = m_window ? m_window->mixer() : nullptr)
            mixer->stopAll();
        m_window.reset();
    }

    // Nothing loads while no window was painted (start-up reads the show
    // before it shows the window); the first paint starts the load.
    void waitsForAWindowsFirstPaint()
    {
        VideoStackWarmup warmup;
        warmup.request(m_red);
        QCOMPARE(warmup.state(), VideoStackWarmup::State::Waiting);
        QTest::qWait(300);
        QCOMPARE(warmup.state(), VideoStackWarmup::State::Waiting);
        QVERIFY(windowShown());
        QTRY_COMPARE_WITH_TIMEOUT(warmup.state(), VideoStackWarmup::State::Warm, 15000);
        QCOMPARE(warmup.path(), m_red);
    }

    // A show with a video column but no video clip, opened and shown.
    void showWithoutVideoLoadsNothing()
    {
        QVERIFY(windowShown());
        QCOMPARE(VideoStackWarmup::instance()->state(), VideoStackWarmup::State::Idle);
        const QJsonObject root = show(QString());
        QVERIFY(!root.isEmpty());
        m_window->newProject();
        m_window->restoreProject(root);
        QVERIFY(videoTrack());
        QTest::qWait(500);
        QCOMPARE(VideoStackWarmup::instance()->state(), VideoStackWarmup::State::Idle);
        QVERIFY(VideoStackWarmup::instance()->path().isEmpty());
    }

    // A file that cannot load leaves the load to the next video file.
    void badFileLeavesTheWayToTheNext_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("missing") << QStringLiteral("missing.mp4") << QByteArray();
        QTest::newRow("not a video") << QStringLiteral("notes.mp4") << QByteArray("not a video\n");
        QTest::newRow("empty") << QStringLiteral("empty.mp4") << QByteArray("");
        QTest::newRow("folder") << QStringLiteral("folder.mp4") << QByteArray();
    }

    void badFileLeavesTheWayToTheNext()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QVERIFY(windowShown());
        const QString path = m_dir.filePath(name);
        if (name.startsWith(QLatin1String("folder")))
            QVERIFY(QDir().mkpath(path));
        else if (!name.startsWith(QLatin1String("missing"))) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        VideoStackWarmup warmup;
        warmup.request(path);
        QTRY_COMPARE_WITH_TIMEOUT(warmup.state(), VideoStackWarmup::State::Idle, 15000);
        warmup.request(m_green);
        QTRY_COMPARE_WITH_TIMEOUT(warmup.state(), VideoStackWarmup::State::Warm, 15000);
        QCOMPARE(warmup.path(), m_green);
    }

    // A show opened whose video clip is far out of view (read, not made
    // yet), and a new show opened while its video still loads: the load
    // ends, and the first video GO of the new show plays.
    void newShowWhileLoadingThenFirstClipPlays()
    {
        // The shows name files that do not exist yet: building them loads
        // nothing.
        QVERIFY(windowShown());
        const QString first = m_dir.filePath(QStringLiteral("first.mp4"));
        const QString second = m_dir.filePath(QStringLiteral("second.mp4"));
        const QJsonObject showA = show(first, 300);
        const QJsonObject showB = show(second);
        QVERIFY(!showA.isEmpty() && !showB.isEmpty());
        QCOMPARE(VideoStackWarmup::instance()->state(), VideoStackWarmup::State::Idle);
        QVERIFY(QFile::copy(m_red, first));
        QVERIFY(QFile::copy(m_green, second));

        VideoStackWarmup *warmup = VideoStackWarmup::instance();
        bool replaced = false;
        connect(warmup, &VideoStackWarmup::stateChanged, this, [&](VideoStackWarmup::State state) {
            if (state != VideoStackWarmup::State::Loading || replaced)
                return;
            replaced = true;
            m_window->newProject();
            m_window->restoreProject(showB);
        });
        m_window->newProject();
        m_window->restoreProject(showA);
        int column = -1;
        QVERIFY(videoTrack(&column));
        QVERIFY(!table()->liveClipAt(300, column));
        QCOMPARE(warmup->state(), VideoStackWarmup::State::Waiting);
        QTRY_VERIFY_WITH_TIMEOUT(replaced, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(warmup->state(), VideoStackWarmup::State::Warm, 15000);
        QCOMPARE(warmup->path(), first);
        disconnect(warmup, nullptr, this, nullptr);

        VideoTrack *track = videoTrack(&column);
        QVERIFY(track);
        QVERIFY(MainWindowRig::routeToNullDevice(m_window.get()));
        QVERIFY(table()->clipAt(0, column));
        QCOMPARE(table()->clipAt(0, column)->absoluteFilepath(), second);
        PlayerVideo *player = track->videoPlayer();
        bool framed = false;
        // Ends the connections with this scope: frames keep coming after it.
        QObject watch;
        for (int c = 0; c < 2; ++c)
            if (const VideoChannel *ch = player->channel(c); ch && ch->sink)
                connect(ch->sink, &QVideoSink::videoFrameChanged, &watch, [&](const QVideoFrame &frame) {
                    framed = framed || frame.isValid();
                });
        table()->goRow(0);
        QTRY_VERIFY_WITH_TIMEOUT(framed, 10000);
        QTRY_VERIFY(table()->clipAt(0, column)->isplaying());
        m_window->mixer()->stopAll();
        QTRY_VERIFY_WITH_TIMEOUT(!player->isChannelActive(0) && !player->isChannelActive(1), 8000);
    }
};

ORV_TEST_MAIN(TestVideoStackWarmup)
#include "tst_videostackwarmup.moc"
