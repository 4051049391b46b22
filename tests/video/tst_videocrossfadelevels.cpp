#include "OrvTest.h"

// ORV_REAL_TIME_MEDIA: clips play in real time, so the test runs alone.

#include "../windows/MainWindowRig.h"

#include "core/Utility.h"
#include "core/controls/Slider.h"
#include "cues/Clip.h"
#include "cues/Masters.h"
#include "cues/TableauCue.h"
#include "tracks/MasterTrack.h"
#include "tracks/Mixer.h"
#include "video/PlayerVideo.h"
#include "video/VideoSurface.h"
#include "video/VideoSurfaceWindow.h"
#include "video/VideoSurfaces.h"
#include "video/VideoTrack.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

bool ffmpeg(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + args);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A clip of one colour with a 1 kHz tone.
bool makeClip(const QString &file, const char *colour, int seconds)
{
    return ffmpeg({"-f", "lavfi", "-i", QStringLiteral("color=c=%1:s=160x120:r=25:d=%2").arg(QLatin1String(colour)).arg(seconds),
                   "-f", "lavfi", "-i", QStringLiteral("sine=frequency=1000:sample_rate=48000:duration=%1").arg(seconds),
                   "-c:v", "libx264", "-preset", "ultrafast", "-g", "5", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
                   file});
}

// The fader positions of a stroke to `target`: in jumps of a quarter or in
// steps of 0.02. A stroke to 0 goes up a quarter and comes back.
QList<double> strokeTo(double target, bool steps)
{
    const double step = steps ? 0.02 : 0.25;
    const double top = target > 0 ? target : 0.25;
    QList<double> positions;
    for (int k = 1; k * step < top - 1e-9; ++k)
        positions << k * step;
    positions << top;
    if (target == 0.0) {
        for (qsizetype k = positions.size() - 2; k >= 0; --k)
            positions << positions.at(k);
        positions << 0.0;
    }
    return positions;
}

} // namespace

// The manual crossfade of a video column seen by render window 0 of the
// program's main window (offscreen, sound on the null device), the
// track's alpha fader at 0.8: the old clip and the new one follow the
// fader, in opacity on the surface 0.8 (1 - p) and 0.8 p, in the sound's
// volume 1 - p and p.
class TestVideoCrossfadeLevels : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    QPointer<VideoTrack> m_track;
    int m_column = -1;
    static constexpr double kAlpha = 0.8;

    TableauCue *table() const { return m_window->tableauCue(); }
    PlayerVideo *player() const { return m_track->videoPlayer(); }
    Slider *fader() const { return m_window->masters()->masterTrack()->crossInSlider(); }
    bool anyChannelActive() const { return player()->isChannelActive(0) || player()->isChannelActive(1); }

    // Opacity of the channel's picture on surface 0; 0 when not shown.
    double opacityOn(int channel) const
    {
        VideoSurface *surface = VideoSurfaces::surfaceAt(0);
        if (!surface)
            return -1;
        for (const VideoSurface::SortedSource &source : surface->sortedSources())
            if (source.name == player()->sourceName(channel))
                return source.opacity;
        return 0;
    }

    bool shown(int channel) const
    {
        VideoSurface *surface = VideoSurfaces::surfaceAt(0);
        if (!surface)
            return false;
        for (const VideoSurface::SortedSource &source : surface->sortedSources())
            if (source.name == player()->sourceName(channel))
                return true;
        return false;
    }

    void videoClip(int row, const QString &file)
    {
        QJsonObject object;
        object.insert(QStringLiteral("filepath"), file);
        table()->createClipAction(row, m_column, Utility::Video, object);
        QVERIFY(table()->clipAt(row, m_column));
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("ffmpeg is not installed");
        QVERIFY(m_dir.isValid());
        const QString red = m_dir.filePath(QStringLiteral("red.mp4"));
        const QString green = m_dir.filePath(QStringLiteral("green.mp4"));
        QVERIFY(makeClip(red, "0xFF0000", 10));
        QVERIFY(makeClip(green, "0x00FF00", 10));

        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        m_window->addVideoTrack();
        QVERIFY(MainWindowRig::routeToNullDevice(m_window.get()));
        for (int c = 0; c < Mixer::trackCount(); ++c)
            if (auto *video = qobject_cast<VideoTrack *>(Mixer::trackAt(c).data()))
                m_track = video, m_column = c;
        QVERIFY(m_track);
        m_track->setAlpha(kAlpha);
        QCOMPARE(player()->surfaceIndices(), QList<int>{0});

        while (table()->rowCount() < 3)
            table()->addSceneCmd(-1, -1, QJsonObject());
        videoClip(0, red);
        videoClip(1, green);

        m_window->show();
        VideoSurfaceWindow *render = m_window->videoSurfaces()->renderWindowAt(0);
        QVERIFY(render);
        render->show();
        QVERIFY(QTest::qWaitForWindowExposed(render));
        MasterTrack::setCrossLink(true);
        MasterTrack::setCrossFadeType(0);
    }

    void cleanupTestCase()
    {
        if (Mixer *mixer = m_window ? m_window->mixer() : nullptr)
            mixer->stopAll();
        m_window.reset();
    }

    void faderPositionSetsBothPictures_data()
    {
        QTest::addColumn<double>("p");
        QTest::addColumn<bool>("steps");
        for (double p : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            QTest::addRow("jump %g", p) << p << false;
            QTest::addRow("steps %g", p) << p << true;
        }
    }

    void faderPositionSetsBothPictures()
    {
        QFETCH(double, p);
        QFETCH(bool, steps);
        table()->setPressetAt(0);
        table()->go();
        QTRY_VERIFY_WITH_TIMEOUT(anyChannelActive(), 5000);
        const int old = player()->isChannelActive(0) ? 0 : 1;
        QTRY_VERIFY_WITH_TIMEOUT(std::fabs(opacityOn(old) - kAlpha) < 0.001 && player()->channelVolume(old) > 0.999, 5000);

        for (double v : strokeTo(p, steps))
            fader()->setValue(v);
        const int fresh = 1 - old;
        // The picture's level as the player holds it, then as the surface
        // draws it once the new clip's first picture is there.
        auto report = [&] {
            return qPrintable(QStringLiteral("old %1 / %2 / %3, new %4 / %5 / %6 (alpha / opacity / volume)")
                                  .arg(player()->channelAlpha(old))
                                  .arg(opacityOn(old))
                                  .arg(player()->channelVolume(old))
                                  .arg(player()->channelAlpha(fresh))
                                  .arg(opacityOn(fresh))
                                  .arg(player()->channelVolume(fresh)));
        };
        QVERIFY2(std::fabs(player()->channelAlpha(old) - kAlpha * (1.0 - p)) <= 0.01 * kAlpha, report());
        QVERIFY2(std::fabs(player()->channelAlpha(fresh) - kAlpha * p) <= 0.01 * kAlpha, report());
        QVERIFY2(std::fabs(player()->channelVolume(old) - (1.0 - p)) <= 0.01, report());
        QVERIFY2(std::fabs(player()->channelVolume(fresh) - p) <= 0.01, report());
        QVERIFY2(std::fabs(opacityOn(old) - kAlpha * (1.0 - p)) <= 0.01 * kAlpha, report());
        if (p > 0)
            QTRY_VERIFY_WITH_TIMEOUT(shown(fresh), 5000);
        QVERIFY2(std::fabs(opacityOn(fresh) - kAlpha * p) <= 0.01 * kAlpha, report());
    }

    // The top ends the stroke; back at zero the faders are armed again.
    void cleanup()
    {
        fader()->setValue(1.0);
        fader()->setValue(0.0);
        QCOMPARE(m_window->masters()->masterTrack()->crossfadeState(), int(MasterTrack::Armed));
        player()->stopBothChannelsImmediately();
        QTRY_VERIFY_WITH_TIMEOUT(!anyChannelActive(), 5000);
    }
};

ORV_TEST_MAIN(TestVideoCrossfadeLevels)
#include "tst_videocrossfadelevels.moc"
