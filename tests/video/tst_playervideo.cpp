/*
 * Encodes short clips with ffmpeg, plays them through a PlayerVideo and checks what arrives on the
 * surfaces, in the mixer and in the isPlayed signal. initTestCase has to run first, as it fills
 * the audio patch, the clip paths and the VideoSurfaces object that the tests share. A test then
 * builds its own player with makePlayer, starts a clip from the hash made by clip(), and polls
 * with waitFor, because playback and fades advance through the event loop. Pictures are read back
 * from a surface by the player's source name for the channel, and sound positions straight from
 * the BASS stream.
 */
#include "OrvTest.h"

// ORV_REAL_TIME_MEDIA: clips play in real time, so the test runs alone.

#include "audio/AudioPatch.h"
#include "audio/BassEngine.h"
#include "audio/engine/AudioLibrary.h"
#include "video/PlayerVideo.h"
#include "video/VideoInsertRack.h"
#include "video/VideoSurface.h"
#include "video/VideoSurfaceRenderer.h"
#include "video/VideoSurfaces.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QVideoSink>

#include <array>
#include <cmath>
#include <memory>

namespace {

// The largest of the three component differences, not their sum: (250, 3, 0) is 5 away from pure
// red. Alpha is ignored. Tests allow a distance of 8 because lossy yuv420p video does not return
// pure colours exactly.
int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Runs the event loop until the condition holds or the time is up.
bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is checked before the clock, so one that already holds succeeds without any
    // event being processed.
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // qWait processes events. A plain sleep would block the timers and signals that the
        // condition depends on.
        QTest::qWait(5);
    }
    return true;
}

// The rows reported playing (true) and stopped (false), in order.
struct Reports
{
    // Has to be constructed before play(), since earlier reports are not recorded. The signal's
    // middle argument is dropped.
    explicit Reports(PlayerVideo *player)
    {
        QObject::connect(player, &Player::isPlayed, player,
                         [this](int row, int, bool on) { list.append({row, on}); });
    }
    // Tells whether such a report ever came, not the present state: a row that started and stopped
    // matches both true and false.
    bool has(int row, bool on) const { return list.contains(qMakePair(row, on)); }
    QList<QPair<int, bool>> list;
};

} // namespace

class TestPlayerVideo : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Owned by the test object through its QObject parent.
    BassEngine *m_engine = nullptr;
    // Each player gets the address of this patch, so it has to outlive the players.
    AudioPatch m_patch;
    std::unique_ptr<VideoSurfaces> m_surfaces;
    QString m_clip; // 3 s: red, green, blue, 1 kHz tone
    QString m_silent; // 2 s red, no sound
    QString m_tone; // 2 s 1 kHz tone, no pictures

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Returns a player routed to the shared patch and showing on surface 0. The patch is applied
    // first because the mixer is then rebuilt from it. Callers leave the parent null, so the
    // unique_ptr is the only owner.
    std::unique_ptr<PlayerVideo> makePlayer(QObject *parent = nullptr)
    {
        auto player = std::make_unique<PlayerVideo>(parent);
        player->applyPatch(&m_patch);
        player->rebuildMixerWithCurrentPatch();
        player->setSurfaceIndex(0);
        return player;
    }

    // Builds the hash that play() takes. The extra pairs are inserted last, so a "row" or
    // "filepath" among them would replace the argument.
    QVariantHash clip(const QString &file, int row, std::initializer_list<std::pair<const char *, QVariant>> extra = {})
    {
        QVariantHash h{{QStringLiteral("filepath"), file}, {QStringLiteral("row"), row}};
        for (const auto &kv : extra)
            h.insert(QString::fromLatin1(kv.first), kv.second);
        return h;
    }

    // Finds the picture that a surface holds for one channel of this player. A null image means
    // that the surface does not exist or has no picture under that name, which the tests read as
    // black.
    QImage sourceImage(const PlayerVideo &player, int channel, int surface = 0) const
    {
        VideoSurface *s = VideoSurfaces::surfaceAt(surface);
        if (!s)
            return {};
        for (const VideoSurface::SortedSource &source : s->sortedSources())
            if (source.name == player.sourceName(channel))
                return source.image;
        return {};
    }

    // Returns 0 when there is no picture. That is 255 away from red, green or blue in one
    // component, so a missing picture cannot pass for an expected colour.
    QRgb centre(const PlayerVideo &player, int channel) const
    {
        const QImage image = sourceImage(player, channel);
        return image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2);
    }

    // waitForFinished is false both when ffmpeg cannot start and when it runs over 60 s. The exit
    // status is checked as well, since the exit code means nothing after a crash.
    static bool ffmpeg(const QStringList &args)
    {
        QProcess process;
        process.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + args);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

private slots:
    void initTestCase()
    {
        // A skip during initTestCase skips all the tests of the class.
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("ffmpeg is not installed");
        QVERIFY(m_dir.isValid());
        BASS_DEVICEINFO info;
        int null = 0;
        // BASS numbers its devices without gaps, so the first failing call ends the list and the
        // last device found is kept. With no device beyond 0 the result stays 0, which is BASS's
        // "no sound" device.
        for (DWORD d = 1; BASS_GetDeviceInfo(d, &info); ++d)
            null = int(d);
        m_engine = new BassEngine(this);
        m_engine->setWarningHook([](const QString &, const QString &) {});
        m_patch.engine = m_engine;
        m_patch.deviceIndex = null;
        m_patch.numOutputs = 2;
        m_patch.numInputs = 2;
        m_patch.matrix = AudioPatch::defaultMatrix(2, 2);

        m_clip = path(QStringLiteral("rgb.mp4"));
        // Arguments for one generated input at 25 frames per second, so a frame lasts 40 ms.
        auto colour = [](const char *c, int seconds) {
            return QStringList{"-f", "lavfi", "-i", QStringLiteral("color=c=%1:s=320x240:r=25:d=%2").arg(QLatin1String(c)).arg(seconds)};
        };
        // The three colours are inputs 0 to 2, which makes the sine input 3, hence the "3:a"
        // mapping. A key frame every 5 frames, or 200 ms, gives loops and seeks a near starting
        // point.
        QVERIFY(ffmpeg(colour("0xFF0000", 1) + colour("0x00FF00", 1) + colour("0x0000FF", 1)
                       + QStringList{"-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000:duration=3",
                                     "-filter_complex", "[0:v][1:v][2:v]concat=n=3:v=1:a=0[v]", "-map", "[v]", "-map",
                                     "3:a", "-c:v", "libx264", "-preset", "ultrafast", "-g", "5", "-pix_fmt", "yuv420p", "-c:a",
                                     "aac", m_clip}));
        m_silent = path(QStringLiteral("silent.mp4"));
        QVERIFY(ffmpeg(colour("0xFF0000", 2) + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                                                             "yuv420p", m_silent}));
        m_tone = path(QStringLiteral("tone.wav"));
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000:duration=2", m_tone}));
        m_surfaces = std::make_unique<VideoSurfaces>();
        // No window shows the surfaces: frames count as seen (a hidden
        // window would make the player skip them).
        m_surfaces->deleteRenderWindow(0);
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.perf.debug=true"));
    }

    void cleanupTestCase()
    {
        // Has no effect when the setup ended before the surfaces were created.
        m_surfaces.reset();
    }

    void playsPicturesAndSound()
    {
        auto player = makePlayer();
        Reports reports(player.get());
        VideoSurfaceRenderer renderer;
        renderer.resize(640, 360);
        QVERIFY(player->play(clip(m_clip, 3)));
        renderer.setSurface(VideoSurfaces::surfaceAt(0));
        const int channel = player->newChannel();
        // No event loop has run since play(), so the start has to be reported before play()
        // returns.
        QVERIFY(reports.has(3, true));

        const QRgb expected[3] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
        for (int i = 0; i < 3; ++i) {
            // The colours are awaited in turn and a colour that has passed does not come back, so
            // this also proves their order.
            QVERIFY2(waitFor([&] { return channelDistance(centre(*player, channel), expected[i]) <= 8; }, 3000),
                     qPrintable(QColor(centre(*player, channel)).name()));
            // The widget and the meter are checked once, while the first colour is known to be on
            // the surface. Pixel (320, 180) is the middle of the 640 by 360 widget.
            if (i == 0) {
                const QImage shown = renderer.grab().toImage();
                QVERIFY(channelDistance(shown.pixel(320, 180), expected[0]) <= 8);
                float levels[2] = {0, 0};
                QVERIFY(waitFor([&] { return player->meterLevels(levels) && levels[0] > 0.05f; }, 1500));
            }
        }
        // The stop report may come before the picture is cleared, so each has its own wait.
        QVERIFY(waitFor([&] { return reports.has(3, false); }, 3000));
        QVERIFY(waitFor([&] { return sourceImage(*player, channel).isNull(); }, 1000)); // Black at the end
    }

    void emptyPathIsRefused()
    {
        auto player = makePlayer();
        // Has to be registered before the call. Qt Test also fails the test if the announced
        // message never comes.
        QTest::ignoreMessage(QtWarningMsg, "[PlayerVideo] filepath vide");
        QVERIFY(!player->play(clip(QString(), 1)));
    }

    void surfaceList()
    {
        auto player = makePlayer();
        // The duplicate 2 is dropped and -1 comes out as surface 0, so {2, 2, -1} is kept as {2,
        // 0}.
        player->setSurfaceIndices({2, 2, -1});
        QCOMPARE(player->surfaceIndices(), (QList<int>{2, 0}));
        VideoSurface *two = VideoSurfaces::surfaceAt(2);
        QVERIFY(two);
        // The picture is put there by hand under the player's source name, so the removal can be
        // checked without playing a clip.
        two->setSourceImage(player->sourceName(0), QImage(4, 4, QImage::Format_RGB32), 1);
        QVERIFY(two->sources().contains(player->sourceName(0)));
        // Surface 2 is no longer in the list, so it has to lose the player's pictures for both
        // channels.
        player->setSurfaceIndices({0});
        QVERIFY(!two->sources().contains(player->sourceName(0)));
        QVERIFY(!two->sources().contains(player->sourceName(1)));
    }

    void endModes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("freeze") << "freeze_last_frame";
        QTest::newRow("black") << "black";
    }
    void endModes()
    {
        QFETCH(QString, mode);
        auto player = makePlayer();
        Reports reports(player.get());
        // The out point at 1000 ms is where red turns to green. A picture frozen one frame too
        // late would be green.
        QVERIFY(player->play(clip(m_clip, 4, {{"videoOutMs", 1000}, {"videoEndMode", mode}})));
        const int channel = player->newChannel();
        QVERIFY(waitFor([&] { return reports.has(4, false); }, 4000));
        // Leaves time for a late frame or a late clear, so that the state checked below is the
        // final one.
        QTest::qWait(300);
        if (mode == QLatin1String("black")) {
            QVERIFY(sourceImage(*player, channel).isNull());
            return;
        }
        QVERIFY(player->channel(channel)->holdingLastFrame);
        QVERIFY(channelDistance(centre(*player, channel), qRgb(255, 0, 0)) <= 8);
        // The out point is exclusive: 999 ms still belongs to the red part, 1000 ms is already the
        // first green frame.
        QVERIFY(player->channel(channel)->player->position() <= 999);
        // A frozen picture stays frozen through pause and resume.
        player->pause(true);
        player->pause(false);
        QTest::qWait(300);
        QCOMPARE(player->channel(channel)->player->playbackState(), QMediaPlayer::PausedState);
        // The next clip goes to the other channel.
        QVERIFY(player->play(clip(m_clip, 5)));
        // The channels are numbered 0 and 1, so 1 - channel is the other one. The held picture
        // keeps its own channel meanwhile.
        QCOMPARE(player->newChannel(), 1 - channel);
    }

    void loopsBetweenItsPoints()
    {
        auto player = makePlayer();
        // The clip starts at 0, runs to 1500 ms and then repeats the second from 500 to 1500 ms.
        QVERIFY(player->play(clip(m_clip, 6, {{"videoEndMode", "loop"}, {"loopInMs", 500}, {"loopOutMs", 1500}})));
        const int channel = player->newChannel();
        // Times of the jumps back to the loop-in point.
        QList<qint64> restarts;
        qint64 last = 0;
        QElapsedTimer timer;
        timer.start();
        while (restarts.size() < 2 && timer.elapsed() < 6000) {
            QTest::qWait(5);
            const qint64 position = player->channel(channel)->player->position();
            // A jump from loop-out to loop-in drops the position by about 1000 ms. The margin of
            // 400 keeps small backward corrections from counting as jumps.
            if (position + 400 < last)
                restarts.append(timer.elapsed());
            last = position;
            // Allows the jump to come up to half a second late. A position beyond that means the
            // loop-out point was missed.
            QVERIFY(position < 2000);
        }
        QCOMPARE(restarts.size(), 2);
        // One lap takes about 1000 ms. Two jumps set off by the same loop-out point would lie much
        // closer together.
        QVERIFY2(restarts[1] - restarts[0] > 600, "restarted twice at once");
    }

    void fadeSteps()
    {
        auto player = makePlayer();
        player->setMasterAlpha(0.0); // the clip starts at 0
        QVERIFY(player->play(clip(m_silent, 1)));
        const int channel = player->newChannel();
        player->setMasterAlpha(0.8);
        // The fade-in level is multiplied by the master level: 0.5 * 0.8 = 0.4.
        player->applyFadeIn(0.5);
        QCOMPARE(player->channelAlpha(channel), 0.4);

        // A crossfade armed once keeps its first levels; play disarms it.
        player->setChannelAlpha(channel, 0.8);
        player->armManualCrossfadeStop();
        player->setChannelAlpha(channel, 0.2);
        player->armManualCrossfadeStop();
        // A quarter of the way leaves three quarters of the level held at the first arming: 0.75 *
        // 0.8 = 0.6. Had the second arming taken the new level, the result would be 0.75 * 0.2 =
        // 0.15.
        player->setManualCrossfadeProgress(0.25);
        QCOMPARE(player->channelAlpha(channel), 0.6);
        QVERIFY(player->play(clip(m_silent, 2)));
        QVERIFY(!player->isManualCrossfadeArmed());

        QSignalSpy finished(player.get(), &PlayerVideo::fadeOutFinished);
        player->armManualCrossfadeStop();
        // Full progress ends the crossfade: it disarms itself and leaves no channel active.
        // fadeOutFinished stays silent here, as the spy shows; in stopFades it follows stop().
        player->setManualCrossfadeProgress(1.0);
        QVERIFY(!player->isManualCrossfadeArmed());
        QCOMPARE(player->activeVideoChannelCount(), 0);
        QCOMPARE(finished.size(), 0);
    }

    void stopFades()
    {
        auto player = makePlayer();
        Reports reports(player.get());
        QVERIFY(player->play(clip(m_silent, 1)));
        // The second play() leaves the first clip running on the other channel, so the stop below
        // has two channels to fade.
        QVERIFY(player->play(clip(m_silent, 2)));
        const int a = player->previousChannel(), b = player->newChannel();
        player->setChannelAlpha(a, 1.0);
        player->setChannelAlpha(b, 0.5);

        QSignalSpy started(player.get(), &PlayerVideo::fadeOutStarted);
        QSignalSpy finished(player.get(), &PlayerVideo::fadeOutFinished);
        // (progress, alpha of A, alpha of B) at every step of the fade.
        QList<std::array<double, 3>> steps;
        // Emitter and receiver share a thread, so the lambda runs inside the emit and reads the
        // levels that belong to this very step.
        connect(player.get(), &PlayerVideo::fadeOutProgress, this, [&](double percent) {
            steps.append({percent, player->channelAlpha(a), player->channelAlpha(b)});
        });
        player->stop(400);
        QCOMPARE(started.size(), 1);
        QCOMPARE(started.first().first().toLongLong(), 400);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("DUPLICATE IGNORED"));
        // A second request during the fade has to be logged and dropped. The count of finished
        // signals further down shows that it did not start a fade of its own.
        player->requestStopFade(400, 2);
        QVERIFY(waitFor([&] { return finished.size() == 1; }, 3000));
        QVERIFY(steps.size() >= 3);
        QCOMPARE(steps.last()[0], 100.0);
        // Both levels fall at the same rate rather than over the same time: at 40 percent A is at
        // 0.6 and B at 0.1, at 60 percent A is at 0.4 and B at 0. Steps between 45 and 55 percent
        // are left out because B reaches zero around there.
        for (const auto &[percent, alphaA, alphaB] : steps) {
            // B, at half the level, ends at half the time; A at the end.
            if (percent < 45)
                QVERIFY(alphaB > 0.0 && std::abs(alphaA - (1.0 - percent / 100)) < 0.02);
            if (percent > 55 && percent < 95)
                QVERIFY(alphaB == 0.0 && alphaA > 0.0);
        }
        QCOMPARE(player->channelAlpha(a), 0.0);
        QVERIFY(reports.has(1, false) && reports.has(2, false));
        // Gives a second finished signal the time to show up.
        QTest::qWait(100);
        QCOMPARE(finished.size(), 1);

        // The track's fade-out level (1 down to 0) drives a stop fade.
        QVERIFY(player->play(clip(m_silent, 3)));
        player->setChannelAlpha(player->newChannel(), 1.0);
        // With a fade of one minute the timer has hardly moved the level yet, so the 0.9 read
        // below comes from applyFadeOut.
        player->stop(60000);
        player->applyFadeOut(0.9);
        QVERIFY(std::abs(player->channelAlpha(player->newChannel()) - 0.9) < 0.01);
        player->stop(0); // a second request is ignored
        // stopAll(0) does end the running fade. Together with the first fade that makes two
        // finished signals; an obeyed stop(0) would have added another.
        player->stopAll(0);
        QCOMPARE(finished.size(), 2);

        // Nothing running: an immediate cut.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("zero fade duration, cutting immediately"));
        player->stop(0);
        QCOMPARE(finished.size(), 3);
    }

    // The picture follows the sound when they drift more than 80 ms apart.
    // The media side reports its position with a steady offset of its own,
    // so the sound is moved from the settled drift.
    void syncFollowsTheSound_data()
    {
        QTest::addColumn<int>("behindMs");
        QTest::addColumn<bool>("reseeked");
        // The two rows lie on either side of the 80 ms limit, so one needs a correction and the
        // other must be left alone.
        QTest::newRow("picture 100 ms behind") << 100 << true;
        QTest::newRow("picture 60 ms behind") << 60 << false;
    }
    void syncFollowsTheSound()
    {
        QFETCH(int, behindMs);
        QFETCH(bool, reseeked);
        auto player = makePlayer();
        QVERIFY(player->play(clip(m_clip, 1)));
        const int channel = player->newChannel();
        const HSTREAM stream = player->sourceHandle(channel);
        QVERIFY(stream);
        QMediaPlayer *media = player->channel(channel)->player;
        // Asks the mixer for the source's position, which allows for the mixer's buffering, then
        // converts bytes to milliseconds. The plain channel call would count data decoded but not
        // yet heard.
        auto soundMs = [&] {
            return qint64(std::round(
                BASS_ChannelBytes2Seconds(stream, BASS_Mixer_ChannelGetPosition(stream, BASS_POS_BYTE)) * 1000));
        };
        // Positive when the picture is behind the sound.
        auto drift = [&] { return soundMs() - media->position(); };
        QVERIFY(waitFor([&] { return media->position() > 500; }, 3000));
        // The median of five readings, 20 ms apart, is used, so that one or two stray values do
        // not shift the baseline.
        QList<qint64> samples;
        for (int i = 0; i < 5; ++i, QTest::qWait(20))
            samples.append(drift());
        std::sort(samples.begin(), samples.end());
        // The settled drift is subtracted from the jump. With a settled drift of 20 ms and 100
        // wanted, the sound moves forward by 80, and the drift goes from 20 to 100.
        const qint64 settled = samples[2];
        // Beyond 80 ms the player would be correcting already, and the test would have no steady
        // baseline.
        QVERIFY2(std::abs(settled) <= 80, qPrintable(QString::number(settled)));
        // The sound jumps (a seek of the audio side does not block) so that
        // the picture is that far behind it.
        player->setPositionLect((soundMs() + behindMs - settled) / 1000.0, channel);
        if (reseeked) {
            QVERIFY2(waitFor([&] { return std::abs(drift()) <= 80; }, 2500), qPrintable(QString::number(drift())));
        } else {
            // No correction may happen here, so the gap has to be still there after the wait. A
            // reseek would have closed it.
            QTest::qWait(200);
            QVERIFY2(std::abs(drift() - behindMs) < 25, qPrintable(QString::number(drift())));
        }
    }

    // A new clip's sound waits at its start for the first picture, so that
    // no corrective seek is needed; a file without pictures is not kept
    // waiting.
    void soundStartsWithThePicture_data()
    {
        QTest::addColumn<bool>("pictures");
        QTest::newRow("video clip") << true;
        QTest::newRow("audio file") << false;
    }
    void soundStartsWithThePicture()
    {
        QFETCH(bool, pictures);
        auto player = makePlayer();
        // Captured by reference and filled once play() has chosen a channel. The sinks have to be
        // connected earlier than that, or the first frame could be missed.
        HSTREAM stream = 0;
        auto soundMs = [&] {
            return qint64(std::round(
                BASS_ChannelBytes2Seconds(stream, BASS_Mixer_ChannelGetPosition(stream, BASS_POS_BYTE)) * 1000));
        };
        qint64 soundAtFirstFrame = -1;
        // The channel that will take the clip is not known before play(), so both sinks are
        // watched.
        for (int c = 0; c < 2; ++c)
            connect(player->channel(c)->sink, &QVideoSink::videoFrameChanged, player.get(),
                    [&](const QVideoFrame &frame) {
                        // Only the first valid frame counts; -1 means that none has come yet. An
                        // invalid frame carries no picture.
                        if (frame.isValid() && soundAtFirstFrame < 0)
                            soundAtFirstFrame = soundMs();
                    });
        QVERIFY(player->play(clip(pictures ? m_clip : m_tone, 1)));
        stream = player->sourceHandle(player->newChannel());
        QVERIFY(stream);
        if (pictures) {
            QVERIFY(waitFor([&] { return soundAtFirstFrame >= 0; }, 3000));
            // Sound that ran ahead while the first picture was being decoded would show here as a
            // larger position.
            QVERIFY2(soundAtFirstFrame <= 60, qPrintable(QString::number(soundAtFirstFrame)));
        }
        // Well before the longest wait for a picture (2 s).
        QVERIFY2(waitFor([&] { return soundMs() > 200; }, 1500), qPrintable(QString::number(soundMs())));
    }

    // After a stop nothing plays again by itself, and the next clip is not
    // taken for part of the stopped ones.
    void stopLeavesThePlayerIdle()
    {
        auto player = makePlayer();
        Reports reports(player.get());
        // A looping clip is used because a jump left over from it would start playback again after
        // the stop.
        QVERIFY(player->play(clip(m_clip, 1, {{"videoEndMode", "loop"}, {"loopInMs", 200}, {"loopOutMs", 600}})));
        QVERIFY(waitFor([&] { return player->channel(player->newChannel())->player->position() > 300; }, 3000));
        player->armFadeOutForAllChannels(); // as a track's stop does
        player->stop(0);
        QVERIFY(reports.has(1, false));
        // From here on any report, playing or stopped, is a failure.
        reports.list.clear();
        player->pause(true);
        player->pause(false);
        // Longer than two laps of the 400 ms loop, so a loop still at work would have jumped by
        // now.
        QTest::qWait(1000);
        QVERIFY2(reports.list.isEmpty(), "a stopped row came back");
        for (int c = 0; c < 2; ++c)
            QCOMPARE(player->channel(c)->player->playbackState(), QMediaPlayer::StoppedState);
        QCOMPARE(player->activeVideoChannelCount(), 0);

        // A fade-out step aims at the clip the new one replaces, not at both.
        QVERIFY(player->play(clip(m_silent, 2)));
        QVERIFY(player->play(clip(m_silent, 3)));
        const int incoming = player->newChannel();
        player->setChannelAlpha(incoming, 1.0);
        player->setChannelAlpha(1 - incoming, 1.0);
        // Only the outgoing channel takes the step, 1.0 * 0.5 = 0.5. If the incoming clip took it
        // too, it would dim while it should be coming in.
        player->applyFadeOut(0.5);
        QCOMPARE(player->channelAlpha(incoming), 1.0);
        QCOMPARE(player->channelAlpha(1 - incoming), 0.5);

        // The file of the stopped clip again: its range holds.
        player->stop(0);
        // Loop points left over from row 1, 200 to 600 ms, would keep this clip from ever reaching
        // its out point at 800 ms.
        QVERIFY(player->play(clip(m_clip, 4, {{"videoOutMs", 800}})));
        QVERIFY(waitFor([&] { return reports.has(4, false); }, 3000));
    }

    void pauseStopsThePictures()
    {
        auto player = makePlayer();
        QVERIFY(player->play(clip(m_clip, 1)));
        const int channel = player->newChannel();
        QVERIFY(waitFor([&] { return player->channel(channel)->player->position() > 200; }, 3000));
        player->pause(true);
        QCOMPARE(player->channel(channel)->player->playbackState(), QMediaPlayer::PausedState);
        const qint64 at = player->channel(channel)->player->position();
        QTest::qWait(300);
        // Allows for a frame already on its way, at 40 ms each. Playing on would add about 300 ms.
        QVERIFY(player->channel(channel)->player->position() - at < 60);
        player->pause(false);
        QCOMPARE(player->channel(channel)->player->playbackState(), QMediaPlayer::PlayingState);
    }

    void insertChangeRepublishesTheLastFrame()
    {
        auto player = makePlayer();
        QVERIFY(player->play(clip(m_silent, 1)));
        const int channel = player->newChannel();
        QVERIFY(waitFor([&] { return channelDistance(centre(*player, channel), qRgb(255, 0, 0)) <= 8; }, 3000));
        // A paused clip delivers no new frames, so the changed picture can only come from the last
        // one being processed again.
        player->pause(true);
        player->videoInsertRack()->addInsert(VideoInsert::Invert);
        // Inverted red is cyan. There is no wait before the check, so addInsert has to republish
        // before it returns.
        QVERIFY(channelDistance(centre(*player, channel), qRgb(0, 255, 255)) <= 8);
    }

    // A GO before the sound is extracted: the picture starts at once, the
    // sound comes in when ffmpeg is done, where the picture is by then.
    void soundComesInWhenExtracted()
    {
        // Looked up before PATH changes. Afterwards the name leads to the script, which would then
        // call itself.
        const QString real = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString fake = bin.filePath(QStringLiteral("ffmpeg"));
        {
            QFile script(fake);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // Sleeps 1.2 s, then hands over to the real ffmpeg with the same arguments, so the
            // extraction gives its normal result, only later.
            script.write("#!/bin/sh\nsleep 1.2\nexec \"" + QFile::encodeName(real) + "\" \"$@\"\n");
        }
        // Without the execute permission the search through PATH would pass over the script.
        QVERIFY(QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + oldPath);
        // A failing QVERIFY returns from the function at once. The guard restores PATH on that way
        // out too, so later tests find the real ffmpeg.
        const auto restore = qScopeGuard([&] { qputenv("PATH", oldPath); });
        // A copy of the clip: no cached sound yet.
        const QString fresh = path(QStringLiteral("fresh_%1.mp4").arg(QDateTime::currentMSecsSinceEpoch()));
        QVERIFY(QFile::copy(m_clip, fresh));

        auto player = makePlayer();
        Reports reports(player.get());
        QElapsedTimer timer;
        timer.start();
        QVERIFY(player->play(clip(fresh, 7)));
        // The script alone takes 1.2 s, so a play() that waited for the extraction could not
        // return within 500 ms.
        QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));
        const int channel = player->newChannel();
        QVERIFY(reports.has(7, true));
        QMediaPlayer *media = player->channel(channel)->player;
        QVERIFY(waitFor([&] { return media->position() > 300; }, 3000));
        // Handle 0 means that the channel has no sound yet, although its picture is already
        // moving.
        QCOMPARE(player->sourceHandle(channel), HSTREAM(0));
        QVERIFY(waitFor([&] { return player->sourceHandle(channel) != 0; }, 8000));
        const HSTREAM stream = player->sourceHandle(channel);
        auto soundMs = [&] {
            return qint64(std::round(
                BASS_ChannelBytes2Seconds(stream, BASS_Mixer_ChannelGetPosition(stream, BASS_POS_BYTE)) * 1000));
        };
        QVERIFY(waitFor([&] { return soundMs() > 0; }, 1000));
        // Sound that began at the clip's start would now stand at little more than 200 ms. Sound
        // that joined the picture is past the 1.2 s delay less the picture's start-up time, so the
        // limit of 900 tells them apart.
        QTest::qWait(200);
        // Where the picture is, not at the clip's start.
        QVERIFY2(soundMs() > 900, qPrintable(QString::number(soundMs())));
        QVERIFY2(std::abs(soundMs() - media->position()) <= 120,
                 qPrintable(QStringLiteral("%1 %2").arg(soundMs()).arg(media->position())));
        float levels[2] = {0, 0};
        QVERIFY(waitFor([&] { return player->meterLevels(levels) && levels[0] > 0.05f; }, 1500));
        // The row still plays.
        QCOMPARE(reports.list.last(), qMakePair(7, true));
        QVERIFY(player->isChannelActive(channel));
    }

    void badFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("exists");
        QTest::newRow("zero length") << QByteArray() << true;
        QTest::newRow("random bytes") << QByteArray(4096, '\x5a') << true;
        QTest::newRow("truncated") << QByteArray() << true; // filled from the clip below
        QTest::newRow("missing") << QByteArray() << false;
    }
    // A file that cannot be played is still accepted and its row reported as playing. The failure
    // turns up later and has to end in a stop report, or the row would stay playing for good. An
    // empty path, by contrast, is refused by play() itself.
    void badFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, exists);
        const QString file = path(QStringLiteral("bad_%1.mp4").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_')));
        if (exists) {
            // The view compares the text of the tag; comparing the plain pointers would compare
            // addresses.
            if (QByteArrayView(QTest::currentDataTag()) == "truncated") {
                QFile whole(m_clip);
                QVERIFY(whole.open(QIODevice::ReadOnly));
                // ffmpeg writes the index of an MP4 file at its end by default, so the first third
                // has picture and sound data but no index.
                bytes = whole.read(whole.size() / 3);
            }
            // Opening creates the file even when there are no bytes to write. It is flushed and
            // closed at the end of this block, before play() reads it.
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        auto player = makePlayer();
        Reports reports(player.get());
        QVERIFY(player->play(clip(file, 9)));
        QVERIFY(reports.has(9, true));
        QVERIFY2(waitFor([&] { return reports.has(9, false); }, 10000), "the row stays playing");
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its generated .moc has to be included here,
// or the program does not link.
ORV_TEST_MAIN(TestPlayerVideo)
#include "tst_playervideo.moc"
