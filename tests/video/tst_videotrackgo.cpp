/*
 * Plays generated clips through a real main window and checks what comes out: pixels of the render
 * window, opacity on the surface, level on the mix, channel states and the logged stop requests.
 * initTestCase makes the files, builds one window and fills four table rows; the tests then share
 * that window, its video track and its table. Playback advances on its own, so states that take
 * time to arrive are polled with a timeout. A test that passes leaves both player channels idle,
 * because the next one counts on starting from there.
 */
#include "OrvTest.h"

// ORV_REAL_TIME_MEDIA: clips play in real time, so the test runs alone.

#include "../windows/MainWindowRig.h"
#include "LogCapture.h"

#include "core/Utility.h"
#include "cues/Clip.h"
#include "cues/TableauCue.h"
#include "tracks/MasterTrack.h"
#include "tracks/Mixer.h"
#include "video/PlayerVideo.h"
#include "video/VideoSurface.h"
#include "video/VideoSurfaceRenderer.h"
#include "video/VideoSurfaceWindow.h"
#include "video/VideoSurfaces.h"
#include "video/VideoTrack.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QProcess>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

// True only when the program started, ended within 60 seconds and returned exit code 0.
// waitForFinished also gives false for a program that never started, so a failed start needs no
// check of its own.
bool ffmpeg(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + args);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A clip of one colour with a 1 kHz tone.
bool makeClip(const QString &file, const char *colour, int seconds)
{
    // At 25 frames a second, "-g 5" puts a keyframe at least every 0.2 s. Both inputs are given
    // the same length, and "-shortest" ends the file with the shorter of the two streams.
    return ffmpeg({"-f", "lavfi", "-i", QStringLiteral("color=c=%1:s=320x240:r=25:d=%2").arg(QLatin1String(colour)).arg(seconds),
                   "-f", "lavfi", "-i", QStringLiteral("sine=frequency=1000:sample_rate=48000:duration=%1").arg(seconds),
                   "-c:v", "libx264", "-preset", "ultrafast", "-g", "5", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
                   file});
}

// The largest difference of the three colour parts, alpha left out. For example (250, 12, 3)
// against pure red (255, 0, 0) gives max(5, 12, 3) = 12, which passes the tests' limit of 40 and
// leaves room for the losses of video coding.
int distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

} // namespace

// A video column and an audio column of the program's main window, on the
// null output device, with render window 0 showing surface 0: GO, the next
// GO, stops and the manual crossfade, as the operator runs them.
class TestVideoTrackGo : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    // Declared before m_window and so destroyed after it: the clip files stay on disk for as long
    // as the window exists.
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    // A QPointer becomes null when the track is destroyed, so no stale address is left once the
    // window is gone.
    QPointer<VideoTrack> m_track;
    // Index of the video track in the Mixer, used as the column of the cue table too. It stays -1
    // until initTestCase has found the track.
    int m_column = -1;
    QString m_red, m_green;

    TableauCue *table() const { return m_window->tableauCue(); }
    PlayerVideo *player() const { return m_track->videoPlayer(); }

    // Puts a video clip in the track's column. The "timeout" value is the clip's fade-out in
    // milliseconds, the number that stopsUseTheClipsFadeOuts expects back as fadeOutMs.
    void videoClip(int row, const QString &file, double timeIn, double timeOut)
    {
        QJsonObject object;
        object.insert(QStringLiteral("filepath"), file);
        object.insert(QStringLiteral("timein"), timeIn);
        object.insert(QStringLiteral("timeout"), timeOut);
        table()->createClipAction(row, m_column, Utility::Video, object);
        QVERIFY(table()->clipAt(row, m_column));
    }

    // Opacity of the channel's picture on surface 0; -1 when not shown.
    double opacityOn(int channel) const
    {
        VideoSurface *surface = VideoSurfaces::surfaceAt(0);
        if (!surface)
            return -1;
        // The surface lists its sources by name, so the channel is matched through the player's
        // name for it. A channel that has left the surface is not in the list and ends at the -1
        // below.
        for (const VideoSurface::SortedSource &source : surface->sortedSources())
            if (source.name == player()->sourceName(channel))
                return source.opacity;
        return -1;
    }

    // A grab that yields no image counts as colour 0. That is 255 away from pure red and from pure
    // green, so a polling caller goes on waiting instead of passing.
    QRgb windowCentre() const
    {
        VideoSurfaceWindow *window = m_window->videoSurfaces()->renderWindowAt(0);
        const QImage image = window->renderer()->grab().toImage();
        return image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2);
    }

    bool anyChannelActive() const { return player()->isChannelActive(0) || player()->isChannelActive(1); }

    // Plays row 0 (red, fade-out 2000) then row 1 (green, fade-out 3500):
    // both channels play; *first is the channel of row 0.
    void playBothRows(int *first)
    {
        // Only the first GO is given a row. The second one relies on the first having moved the
        // preset on to row 1.
        table()->setPressetAt(0);
        table()->go();
        QTRY_VERIFY_WITH_TIMEOUT(anyChannelActive(), 5000);
        *first = player()->isChannelActive(0) ? 0 : 1;
        table()->go();
        QTRY_VERIFY_WITH_TIMEOUT(player()->isChannelActive(1 - *first), 5000);
        // Holds only while row 0 is still on its way out, so row 1 has to come up before the red
        // clip's fade of 2000 ms is over.
        QVERIFY(player()->isChannelActive(*first));
    }

    // Waits for the fade as well as for the channels. While a fade-out is active a new stop
    // request is ignored as a duplicate, so a leftover fade would spoil the next test's stop.
    void stopEverything()
    {
        player()->stopBothChannelsImmediately();
        QTRY_VERIFY_WITH_TIMEOUT(!anyChannelActive(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!player()->isFadeOutActive(), 5000);
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips all the tests of the class, so a machine without ffmpeg
        // reports no failure.
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("ffmpeg is not installed");
        QVERIFY(m_dir.isValid());
        m_red = m_dir.filePath(QStringLiteral("red.mp4"));
        m_green = m_dir.filePath(QStringLiteral("green.mp4"));
        QVERIFY(makeClip(m_red, "0xFF0000", 8));
        QVERIFY(makeClip(m_green, "0x00FF00", 8));
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.perf.debug=true"));

        // The dialog handling and the startup settings have to be in place before the MainWindow
        // constructor runs.
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        m_window->addAudioTrack();
        m_window->addVideoTrack();
        QVERIFY(MainWindowRig::routeToNullDevice(m_window.get()));
        // Looks the track up by type instead of assuming its position. With more than one video
        // track, the last would be taken.
        for (int c = 0; c < Mixer::trackCount(); ++c)
            if (auto *video = qobject_cast<VideoTrack *>(Mixer::trackAt(c).data()))
                m_track = video, m_column = c;
        QVERIFY(m_track);
        // opacityOn() and windowCentre() read surface 0 and render window 0, so the player must be
        // routed there and nowhere else.
        QCOMPARE(player()->surfaceIndices(), QList<int>{0});

        // Four rows are needed: 0 and 1 take the two videos, 2 takes the Stop clip, and 3 keeps
        // its cell empty for the "empty cell" case.
        while (table()->rowCount() < 4)
            table()->addSceneCmd(-1, -1, QJsonObject());
        videoClip(0, m_red, 0, 2000);
        videoClip(1, m_green, 1500, 3500);
        table()->createClipAction(2, m_column, Utility::Stop, QJsonObject());

        m_window->show();
        VideoSurfaceWindow *render = m_window->videoSurfaces()->renderWindowAt(0);
        QVERIFY(render);
        render->show();
        // The tests grab this window's pixels, so they must not start before it is really on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(render));
    }

    void cleanupTestCase()
    {
        // cleanupTestCase runs even when initTestCase skipped or failed early, and m_window is
        // then still null. Otherwise playback is stopped before the window is destroyed.
        if (Mixer *mixer = m_window ? m_window->mixer() : nullptr)
            mixer->stopAll();
        m_window.reset();
    }

    void init()
    {
        // The flag is static and outlives a test. If manualCrossfadeArmsTheStop fails halfway it
        // returns before clearing it, and the stops of later tests would be armed instead of run.
        MasterTrack::setManualCrossfadeRunning(false);
    }

    // GO: red in the window, the tone on the track's mix, the cell playing;
    // the next GO brings the green clip up while the red one goes.
    void goPlaysThenCrossfades()
    {
        table()->setPressetAt(0);
        table()->go();
        QTRY_VERIFY_WITH_TIMEOUT(distance(windowCentre(), qRgb(255, 0, 0)) < 40, 8000);
        // BASS packs two levels into one number, the left one in the low 16 bits with 32768 as
        // full scale. Above 1000 is about 3 percent, enough to tell the tone from silence.
        QTRY_VERIFY_WITH_TIMEOUT((BASS_Mixer_ChannelGetLevel(player()->trackMixHandle()) & 0xFFFF) > 1000, 5000);
        QTRY_VERIFY(table()->clipAt(0, m_column)->isplaying());
        QVERIFY(!m_track->fpsLabel()->text().isEmpty());

        table()->go();
        // Channel 1 is taken for the green clip, so the first GO must have landed on channel 0.
        // This test runs first, on a fresh player; the later ones ask which channel is in use.
        QTRY_VERIFY_WITH_TIMEOUT(opacityOn(1) > 0.05, 5000);
        const double newEarly = opacityOn(1);
        const double oldEarly = opacityOn(0);
        // Two samples show the direction of the fade. If green was first seen at 0.06, this waits
        // until it is above 0.26, and by then red must have dropped or left the surface, which
        // reads as -1.
        QTRY_VERIFY_WITH_TIMEOUT(opacityOn(1) > newEarly + 0.2, 5000);
        const double oldLater = opacityOn(0);
        QVERIFY2(oldLater < oldEarly || oldLater < 0,
                 qPrintable(QStringLiteral("%1 -> %2").arg(oldEarly).arg(oldLater)));
        QTRY_VERIFY_WITH_TIMEOUT(!player()->isChannelActive(0), 8000);
        QTRY_VERIFY_WITH_TIMEOUT(distance(windowCentre(), qRgb(0, 255, 0)) < 40, 5000);
        QTRY_VERIFY(!table()->clipAt(0, m_column)->isplaying());
        QVERIFY(table()->clipAt(1, m_column)->isplaying());
        stopEverything();
    }

    // One table of the ways a stop finds its length.
    void stopsUseTheClipsFadeOuts_data()
    {
        // The column names must match the variable names in the QFETCH lines of the test, which
        // looks them up by name.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("line");
        // Rows 0 and 1 are both playing here, with fade-outs of 2000 and 3500. The stop is
        // expected to take 3500, although row 0 asks for less.
        QTest::newRow("stop 0") << QStringLiteral("stop")
                                << QStringLiteral("[VideoTrack] requestVideoStopFade source= 0 fadeOutMs= 3500 delayOutMs= 0");
        QTest::newRow("stopAll -1") << QStringLiteral("stopAll")
                                    << QStringLiteral("[VideoTrack] requestVideoStopFade source= 2 fadeOutMs= 3500 delayOutMs= 0");
        QTest::newRow("delay-out 1000")
            << QStringLiteral("delayed")
            << QStringLiteral("[VideoTrack] requestVideoStopFade source= 0 fadeOutMs= 3500 delayOutMs= 1000");
        QTest::newRow("stop clip") << QStringLiteral("stopclip")
                                   << QStringLiteral("[VideoTrack] requestVideoStopFade source= 0 fadeOutMs= 0 delayOutMs= 0");
        QTest::newRow("empty cell") << QStringLiteral("empty")
                                    << QStringLiteral("[VideoTrack] requestVideoStopFade source= 0 fadeOutMs= 0 delayOutMs= 0");
    }

    void stopsUseTheClipsFadeOuts()
    {
        QFETCH(QString, entry);
        QFETCH(QString, line);
        const bool noLength = entry == QLatin1String("stopclip") || entry == QLatin1String("empty");
        if (noLength) {
            // The cell of the playing channel holds a Stop clip, or nothing:
            // no length.
            const int row = entry == QLatin1String("empty") ? 3 : 2;
            // Plays the red file directly on the player, past the table. The "row" entry ties the
            // channel to a cell that has no fade-out to offer, so the expected length is 0.
            player()->play(QVariantHash{{QStringLiteral("filepath"), m_red}, {QStringLiteral("row"), row}});
            QTRY_VERIFY_WITH_TIMEOUT(anyChannelActive(), 5000);
        } else {
            int first = 0;
            playBothRows(&first);
        }
        QProgressBar *bar = m_track->progressOutBar();
        // Created after playback has started, so it holds the lines of the stop and not those of
        // the GOs before it.
        LogCapture log;
        if (entry == QLatin1String("stop") || noLength)
            m_track->stop(0, 0);
        else if (entry == QLatin1String("stopAll"))
            m_track->stopAll(-1, 0);
        else
            m_track->stop(0, 1000);
        // The whole line has to match, including the blank that debug output puts after each "=".
        // On failure all captured lines are printed.
        QVERIFY2(log.debugLines().contains(line), qPrintable(log.debugLines().join(QLatin1Char('\n'))));
        if (!noLength) {
            // The fade starts at once (a delay-out is not applied) and the
            // bar runs from 0 up while it lasts.
            QVERIFY(player()->isFadeOutActive());
            QVERIFY(!bar->isHidden());
            QVERIFY(bar->value() < 10);
            // The limit of 3000 ms is shorter than the fade of 3500, so the bar must be seen
            // moving while the fade still runs.
            QTRY_VERIFY_WITH_TIMEOUT(bar->value() > 20 && bar->value() < 100, 3000);
            // Takes the larger alpha, so both channels must have gone below 0.9; one fading alone
            // is not enough.
            QTRY_VERIFY_WITH_TIMEOUT(std::max(player()->channelAlpha(0), player()->channelAlpha(1)) < 0.9, 3000);

            // A second request leaves the running fade alone.
            LogCapture again;
            m_track->stopAllVideoClipsOnTrack(100);
            QVERIFY(again.debugLines().contains(QStringLiteral(
                "[VideoTrack] requestVideoStopFade SKIPPED (fade already active, duplicate ignored) source= 1")));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!anyChannelActive(), 8000);
        QTRY_VERIFY_WITH_TIMEOUT(bar->isHidden(), 3000);
        QCOMPARE(bar->value(), 100);
        QTRY_VERIFY(!table()->clipAt(0, m_column)->isplaying());
        QTRY_VERIFY(!table()->clipAt(1, m_column)->isplaying());
        stopEverything();
    }

    // A stop the manual crossfade arms follows the faders: a quarter of the
    // way leaves alpha and volume at three quarters; the top stops.
    void manualCrossfadeArmsTheStop()
    {
        table()->setPressetAt(0);
        table()->go();
        QTRY_VERIFY_WITH_TIMEOUT(anyChannelActive(), 5000);
        const int c = player()->isChannelActive(0) ? 0 : 1;
        // Waits for full alpha and volume first, so that the quarter step below is measured from
        // 1: 1 - 0.25 = 0.75.
        QTRY_VERIFY_WITH_TIMEOUT(player()->channelAlpha(c) > 0.99 && player()->channelVolume(c) > 0.99, 5000);

        // Must be set before the stop. With the flag on, the stop only arms the track, and the
        // channel goes on playing until the progress reaches 1.
        MasterTrack::setManualCrossfadeRunning(true);
        m_window->mixer()->stop(0, m_column, -1, -1);
        QVERIFY(m_track->isManualCrossfadeStopActive());
        QVERIFY(player()->isChannelActive(c));

        m_track->setManualCrossfadeProgress(0.25);
        QVERIFY2(std::abs(player()->channelAlpha(c) - 0.75) < 0.01, qPrintable(QString::number(player()->channelAlpha(c))));
        QVERIFY2(std::abs(player()->channelVolume(c) - 0.75) < 0.01, qPrintable(QString::number(player()->channelVolume(c))));
        m_track->setManualCrossfadeProgress(1.0);
        QTRY_VERIFY_WITH_TIMEOUT(!anyChannelActive(), 5000);
        QVERIFY(!m_track->isManualCrossfadeStopActive());
        MasterTrack::setManualCrossfadeRunning(false);
    }

    // "/video/position/x" while only one channel plays copies that
    // channel's placement, with the new x, to both channels.
    void oscPositionFollowsThePlayingChannel()
    {
        int a = 0;
        playBothRows(&a);
        const int b = 1 - a;
        // Ends one channel by hand, so that the other is the only source a placement can be copied
        // from.
        player()->stopVideoPlayback(a, true);
        player()->stopChannel(a);
        QTRY_VERIFY_WITH_TIMEOUT(!player()->isChannelActive(a), 3000);
        VideoTransform moved;
        // Scale and rotation are set on channel b alone. Finding them on channel a afterwards
        // proves that the whole placement was copied, not just the new x.
        moved.scaleX = moved.scaleY = 2.0f;
        moved.rotationZ = 30.0f;
        player()->setChannelSourceTransform(b, moved);
        QCOMPARE(m_track->clipForPlayerChannel(a), nullptr);
        QVERIFY(m_track->clipForPlayerChannel(b));

        OscParameterDescriptor x;
        for (const OscParameterDescriptor &entry : m_track->oscParameters())
            if (entry.address.endsWith(QLatin1String("/video/position/x")))
                x = entry;
        QVERIFY(x.setter(0.5));
        moved.translationX = 0.5f;
        QCOMPARE(player()->channelSourceTransform(0), moved);
        QCOMPARE(player()->channelSourceTransform(1), moved);
        stopEverything();
    }
};

ORV_TEST_MAIN(TestVideoTrackGo)
#include "tst_videotrackgo.moc"
