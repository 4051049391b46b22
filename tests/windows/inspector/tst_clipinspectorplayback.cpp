/*
 * Plays generated media through the program's mixer and compares what the inspector shows or
 * pushes with what the players report. One fixture, built in initTestCase, serves the whole run:
 * row 0 holds the same tone on two audio tracks and, when ffmpeg is found, rows 1 and 2 hold
 * generated videos. The slots run in the order they are declared and lean on it: audio started by
 * one test is still playing in the next, and the in point set by one preview test is where the
 * seek tests start. Helpers find the inspector's widgets by title, style or interval, so those are
 * part of what is tested.
 */
#include "OrvTest.h"

#include "../../audio/AudioTestFiles.h"
#include "../MainWindowRig.h"

#include "audio/PlayerAudio.h"
#include "core/UndoStack.h"
#include "core/Utility.h"
#include "cues/Clip.h"
#include "cues/ClipVideo.h"
#include "cues/TableauCue.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"
#include "video/PlayerVideo.h"
#include "video/VideoTrack.h"
#include "windows/inspector/ClipInspector.h"
#include "windows/inspector/WaveFormEditor.h"
#include "windows/inspector/WaveFormScene.h"

#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QMediaPlayer>
#include <QProcess>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

#include <cmath>
#include <memory>

namespace {

// True only when ffmpeg ended within 60 s, did not crash and returned 0. A program that cannot be
// started also gives false, because waitForFinished fails when nothing runs. With -y an existing
// output is overwritten without a question.
bool ffmpeg(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + args);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// One second of red, one of green, one of blue, a key frame every 5 frames.
bool makeRedGreenBlue(const QString &file)
{
    // %1 takes the hex digits of the colour. Each source lasts 1 s at 25 frames/s, so the joined
    // file has 75 frames and lasts 3000 ms, with green from 1000 to 2000 ms. A key frame every 5
    // frames is one every 200 ms, which leaves little to decode after a seek.
    const QString colour = QStringLiteral("color=c=0x%1:s=160x120:r=25:d=1");
    return ffmpeg({"-f", "lavfi", "-i", colour.arg("FF0000"), "-f", "lavfi", "-i", colour.arg("00FF00"), "-f", "lavfi",
                   "-i", colour.arg("0000FF"), "-filter_complex", "[0:v][1:v][2:v]concat=n=3:v=1:a=0[v]", "-map",
                   "[v]", "-c:v", "libx264", "-preset", "ultrafast", "-g", "5", "-pix_fmt", "yuv420p", file});
}

// A grey picture with a tone, long enough to be edited while it plays.
bool makeLongVideo(const QString &file, int seconds)
{
    // Picture and tone get the same duration, and -shortest ends the file with whichever stream is
    // shorter.
    return ffmpeg({"-f", "lavfi", "-i", QStringLiteral("color=c=gray:s=160x120:r=25:d=%1").arg(seconds), "-f", "lavfi",
                   "-i", QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds), "-c:v",
                   "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", file});
}

// The largest difference over the three channels, so two colours are near only when red, green and
// blue are all near. (10, 240, 5) against pure green gives max(10, 15, 5) = 15, under the limit of
// 40 used by the tests; mid grey gives 128 and fails.
int distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

} // namespace

// The clip inspector beside the program's main window, on the null output
// device: edits reach the clip's own channel once, 35 ms after the last;
// the playhead follows that channel; the video preview opens paused on the
// clip's in point and seeks as the operator and the playhead ask.
class TestClipInspectorPlayback : public QObject
{
    Q_OBJECT

    static constexpr int Generous = 20000; // ms, under a loaded ctest

    MainWindowRig::Dialogs m_dialogs;
    // Holds the generated media and deletes it when destroyed. Declared before the window and the
    // inspector, it is destroyed after them.
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<ClipInspector> m_inspector;
    // The inspector's clock in milliseconds, moved by hand and only forwards, so the time between
    // two seeks does not depend on the speed of the machine.
    qint64 m_now = 1000000;
    // When false, rows 1 and 2 get no video clip and the tests that need one skip themselves.
    bool m_haveFfmpeg = false;
    // Stays -1 until initTestCase finds the video track; if several columns matched, the last
    // would be kept.
    int m_videoColumn = -1;

    TableauCue *table() const { return m_window->tableauCue(); }
    // Null when the column has no track or its player is not a PlayerAudio. The transform test
    // casts the result for the video column on to PlayerVideo, so that player has to pass this
    // cast too.
    static PlayerAudio *playerOf(int column)
    {
        const QPointer<Track> track = Mixer::trackAt(column);
        return track ? qobject_cast<PlayerAudio *>(track->player().data()) : nullptr;
    }
    // The channel of the player that plays that row; -1 when none.
    static int channelOf(PlayerAudio *player, int row)
    {
        // The active test comes before the row test, so a row number still held by an idle channel
        // does not count as playing. A null player fails on both turns and gives -1; if both
        // channels played the row, channel 0 would win.
        for (int channel = 0; channel < 2; ++channel) {
            if (player && player->isChannelActive(channel) && player->clipRowOfChannel(channel) == row)
                return channel;
        }
        return -1;
    }
    // Searches start from the visible page, so widgets with the same title or style on another
    // page are not picked up. Call setClip first, since the kind of clip decides the page.
    QWidget *currentPage() const { return m_inspector->findChild<QStackedWidget *>()->currentWidget(); }
    // Only direct children of the group are considered, so spin boxes nested deeper are passed
    // over. The lookup hangs on the group's title: if that text changes, the result is null and
    // the caller's QVERIFY fails.
    QDoubleSpinBox *gainBox() const
    {
        for (auto *group : currentPage()->findChildren<QGroupBox *>()) {
            if (group->title() == QLatin1String("Clip Parameters"))
                return group->findChild<QDoubleSpinBox *>(QString(), Qt::FindDirectChildrenOnly);
        }
        return nullptr;
    }
    // Searches the group at any depth and keeps the order of the children, which the transform
    // test relies on: box 0 must drive scaleX and box 4 translationY.
    QList<QDoubleSpinBox *> transformBoxes() const
    {
        for (auto *group : currentPage()->findChildren<QGroupBox *>()) {
            if (group->title() == QLatin1String("Transform source"))
                return group->findChildren<QDoubleSpinBox *>();
        }
        return {};
    }
    // The read-out beside "Position:", in bold.
    QLabel *positionLabel() const
    {
        // The style sheet is the only mark that tells this label from the others, so the text must
        // match exactly, semicolon included.
        for (QLabel *label : currentPage()->findChildren<QLabel *>()) {
            if (label->styleSheet() == QLatin1String("font-weight: bold;"))
                return label;
        }
        return nullptr;
    }
    // The timer is recognised by being single-shot with a 35 ms interval. If the inspector's delay
    // changes, this returns null, so the two numbers must be kept in step.
    QTimer *livePushTimer() const
    {
        for (QTimer *timer : m_inspector->findChildren<QTimer *>()) {
            if (timer->isSingleShot() && timer->interval() == 35)
                return timer;
        }
        return nullptr;
    }
    QVideoWidget *videoWidget() const { return m_inspector->findChild<QVideoWidget *>(); }
    // Reads the middle pixel of the last frame the sink received, which needs no visible widget.
    // Without a frame it answers mid grey, 128 away from pure green and pure blue, so a wait for
    // either colour goes on instead of passing early.
    QRgb previewCentre() const
    {
        const QImage image = videoWidget()->videoSink()->videoFrame().toImage();
        return image.isNull() ? qRgb(128, 128, 128) : image.pixel(image.width() / 2, image.height() / 2);
    }
    Clip *audioClip(int column) const { return table()->clipAt(0, column); }
    ClipVideo *videoClip(int row) const { return qobject_cast<ClipVideo *>(table()->clipAt(row, m_videoColumn).data()); }
    void stopAll()
    {
        m_window->onTransportStopAll();
        QTRY_VERIFY_WITH_TIMEOUT(channelOf(playerOf(0), 0) < 0 && channelOf(playerOf(1), 0) < 0, Generous);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_haveFfmpeg = !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        m_window->addVideoTrack();
        QVERIFY2(MainWindowRig::routeToNullDevice(m_window.get()), "no null output device to play on");
        QCOMPARE(Mixer::getColumnType(0), int(Utility::Audio));
        QCOMPARE(Mixer::getColumnType(1), int(Utility::Audio));
        // The two audio columns are checked above; the video column is searched for, so its place
        // after them is not assumed.
        for (int c = 0; c < Mixer::trackCount(); ++c) {
            if (qobject_cast<VideoTrack *>(Mixer::trackAt(c).data()))
                m_videoColumn = c;
        }
        QVERIFY(m_videoColumn >= 0);

        const QString tone = m_dir.filePath(QStringLiteral("tone.wav"));
        // 60 s at 48 kHz, 2,880,000 stereo frames. The length matches the 60000 ms given to
        // setPointsMs below, so the clip that starts at 30 s still has 30 s to play.
        const auto data = AudioTestFiles::makeShorts(48000 * 60, 2, [](int frame, int) {
            return 0.5 * std::sin(2.0 * M_PI * 440.0 * frame / 48000.0);
        });
        QVERIFY(AudioTestFiles::writeShorts(tone, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, data));
        // Three rows are needed before any clip is created: 0 for the two audio clips, 1 for the
        // grey video, 2 for the coloured one.
        while (table()->rowCount() < 3)
            table()->addSceneCmd(-1, -1, QJsonObject());
        // Row 0 on both audio tracks: the second starts 30 s in.
        for (int column : {0, 1}) {
            QJsonObject clip;
            clip.insert(QStringLiteral("filepath"), tone);
            table()->createClipAction(0, column, Utility::Audio, clip);
            QVERIFY(audioClip(column));
        }
        // The two calls differ only in the second and fourth values, 0 against 30000. Started
        // together, the clips stay about 30 s apart, and that gap is what later shows whose
        // channel the playhead reads.
        audioClip(0)->setPointsMs(60000, 0, 60000, 0, 60000);
        audioClip(1)->setPointsMs(60000, 30000, 60000, 30000, 60000);
        if (m_haveFfmpeg) {
            const QString grey = m_dir.filePath(QStringLiteral("grey.mp4"));
            const QString rgb = m_dir.filePath(QStringLiteral("rgb.mp4"));
            QVERIFY(makeLongVideo(grey, 30));
            QVERIFY(makeRedGreenBlue(rgb));
            // Row 1 gets 30 s of grey, long enough to edit its transform while it plays. Row 2
            // gets the 3 s of colours, whose picture tells where the preview stands.
            for (const auto &[row, file] : {std::pair{1, grey}, std::pair{2, rgb}}) {
                QJsonObject clip;
                clip.insert(QStringLiteral("filepath"), file);
                table()->createClipAction(row, m_videoColumn, Utility::Video, clip);
                QVERIFY(videoClip(row));
            }
        }

        m_inspector = std::make_unique<ClipInspector>();
        m_inspector->setMixer(m_window->mixer());
        // The lambda reads m_now at each call, so adding to m_now changes the inspector's time at
        // once. It captures this, so the inspector must not outlive the fixture; cleanupTestCase
        // destroys it.
        m_inspector->setClock([this] { return m_now; });
        m_inspector->resize(900, 1100);
        m_inspector->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_inspector.get()));
        // The frames are read from the widget's sink. Painted, they would
        // make Qt Multimedia 6.4's video window allocate a backing store it
        // never frees, which the sanitizer run reports.
        videoWidget()->hide();
    }

    void cleanupTestCase()
    {
        // The inspector was given the window's mixer, so it goes first. Playback is stopped next,
        // before the window is destroyed. The null checks cover a run where initTestCase failed
        // before the window was made.
        m_inspector.reset();
        if (m_window && m_window->mixer())
            m_window->mixer()->stopAll();
        m_window.reset();
    }

    // Five gain edits at once: one push, to the edited clip's channel, not
    // to the other track's clip of the same row.
    void burstOfEditsGivesOnePushToTheClipsChannel()
    {
        // Starts row 0 on both tracks. Nothing stops it at the end of this test, and the next ones
        // count on it still playing.
        table()->goRow(0);
        QTRY_VERIFY_WITH_TIMEOUT(channelOf(playerOf(0), 0) >= 0 && channelOf(playerOf(1), 0) >= 0, Generous);
        QTRY_VERIFY_WITH_TIMEOUT(audioClip(1)->isplaying(), Generous);
        PlayerAudio *edited = playerOf(1);
        PlayerAudio *other = playerOf(0);
        const int channel = channelOf(edited, 0);
        const int otherChannel = channelOf(other, 0);
        const float otherGain = other->clipGain(otherChannel);

        m_inspector->setClip(audioClip(1));
        QCOMPARE(m_inspector->currentPage(), int(ClipInspector::AudioPage));
        QTimer *push = livePushTimer();
        QVERIFY(push);
        // Attached before the first edit, so that no timeout can be missed.
        QSignalSpy pushes(push, &QTimer::timeout);
        QDoubleSpinBox *gain = gainBox();
        QVERIFY(gain);
        const double before = edited->clipGain(channel);
        // The event loop does not run between the five values, so the timer cannot fire until the
        // last one is set.
        for (double value : {0.9, 0.8, 0.7, 0.6, 0.5})
            gain->setValue(value);
        // The clip itself holds the new gain at once; only the push to the player is delayed.
        QCOMPARE(audioClip(1)->gain(), 0.5);
        // Nothing reached the player yet: the push waits for the edits to end.
        QCOMPARE(edited->clipGain(channel), float(before));
        QVERIFY(push->isActive());
        QTRY_COMPARE_WITH_TIMEOUT(pushes.count(), 1, Generous);
        QCOMPARE(edited->clipGain(channel), 0.5f);
        QCOMPARE(other->clipGain(otherChannel), otherGain);
        // More than five times the 35 ms delay, so a second push still waiting would show up in
        // the count.
        QTest::qWait(200);
        QCOMPARE(pushes.count(), 1);
        QCOMPARE(other->clipGain(otherChannel), otherGain);
        QCOMPARE(audioClip(0)->gain(), 1.0);
    }

    // A marker step undone on a playing clip reaches its channel too.
    void undoneMarkerStepIsPushed()
    {
        // Row 0 is started only when the previous test did not leave it playing, so this test also
        // works when run alone.
        if (!audioClip(1)->isplaying()) {
            table()->goRow(0);
            QTRY_VERIFY_WITH_TIMEOUT(audioClip(1)->isplaying(), Generous);
        }
        m_inspector->setClip(audioClip(1));
        QTRY_COMPARE_WITH_TIMEOUT(m_inspector->mediaLengthMs(), qint64(60000), Generous);
        const QSharedPointer<UndoStack> stack = sharedUndoStack();
        QVERIFY(stack);
        WaveFormScene *scene = m_inspector->currentWaveformScene();
        const double end = audioClip(1)->end();
        QSignalSpy pushes(livePushTimer(), &QTimer::timeout);
        // The signals of one marker drag, emitted by hand in order. The scene speaks in
        // milliseconds and the clip in seconds: 45000 becomes an end of 45.0. Afterwards the undo
        // stack's index points past the new step, hence index() - 1 to read its text.
        emit scene->markerDragStarted();
        emit scene->changeEndPoint(45000);
        emit scene->needRefrechClip();
        QCOMPARE(audioClip(1)->end(), 45.0);
        QCOMPARE(stack->text(stack->index() - 1), QStringLiteral("Move Markers"));
        QTRY_COMPARE_WITH_TIMEOUT(pushes.count(), 1, Generous);

        // Undo has to restore the clip, then the scene's marker, then the channel. The first two
        // are compared at once; the channel follows when the timer fires again, so the same spy
        // goes from 1 to 2.
        stack->undo();
        QCOMPARE(audioClip(1)->end(), end);
        // Seconds are rounded to milliseconds rather than cut, so a binary fraction just under a
        // whole value does not lose 1 ms.
        QCOMPARE(scene->endMs(), qint64(std::llround(end * 1000)));
        QTRY_COMPARE_WITH_TIMEOUT(pushes.count(), 2, Generous);
    }

    // The playhead reads the clip's own channel: the second track's clip
    // started 30 s in, the first track's at 0.
    void playheadFollowsTheClipsOwnTrack_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        // The two ranges do not overlap, so a reading can belong to only one clip: above 30 s it
        // is the second track's, under 29 s the first track's. The second row therefore needs the
        // first clip to have played for less than 29 s.
        QTest::newRow("second track") << 1 << 30.0 << 60.0;
        QTest::newRow("first track") << 0 << 0.0 << 29.0;
    }

    void playheadFollowsTheClipsOwnTrack()
    {
        QFETCH(int, column);
        QFETCH(double, low);
        QFETCH(double, high);
        // This test starts nothing itself: row 0 must still be playing from the tests before it.
        QTRY_VERIFY_WITH_TIMEOUT(audioClip(column)->isplaying(), Generous);
        m_inspector->setClip(audioClip(column));
        WaveFormScene *scene = m_inspector->currentWaveformScene();
        // The waveform comes on its own; without it the scene is given the
        // media length, so that the playhead has room to move.
        if (scene->durationMs() <= 0)
            scene->setDurationOnly(60.0);
        QLabel *position = positionLabel();
        QVERIFY(position);
        // Turns "31.250 s" into 31.25. The "--" of a silent clip does not parse and gives -1.0,
        // below both lower bounds, so the wait on it goes on.
        const auto shown = [position] {
            bool ok = false;
            const double s = QString(position->text()).remove(QStringLiteral(" s")).toDouble(&ok);
            return ok ? s : -1.0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(shown() > low, Generous);
        const double seconds = shown();
        QVERIFY2(seconds < high, qPrintable(position->text()));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d{3} s$")).match(position->text()).hasMatch());
        PlayerAudio *player = playerOf(column);
        // The 5 s allow for playback moving on between the label's update and this reading, yet
        // stay far below the 30 s that separate the two clips.
        QVERIFY(std::abs(player->channelPositionSeconds(channelOf(player, 0)) - seconds) < 5.0);
        // The drawn marker is checked as well as the text, by turning its x back into
        // milliseconds.
        QTRY_VERIFY_WITH_TIMEOUT(scene->xToTime(scene->marker(Playhead)->x()) > qint64(low * 1000), Generous);
    }

    // A clip that stops shows "--" again.
    void stoppedClipShowsUnknownPosition()
    {
        if (!audioClip(1)->isplaying())
            table()->goRow(0);
        QTRY_VERIFY_WITH_TIMEOUT(audioClip(1)->isplaying(), Generous);
        m_inspector->setClip(audioClip(1));
        QLabel *position = positionLabel();
        QTRY_VERIFY_WITH_TIMEOUT(position->text().endsWith(QLatin1String(" s")), Generous);
        // Both clips of the row are stopped, though only the second is watched, so no audio clip
        // plays on into the video tests.
        audioClip(0)->clickStop();
        audioClip(1)->clickStop();
        QTRY_VERIFY_WITH_TIMEOUT(!audioClip(1)->isplaying(), Generous);
        QTRY_COMPARE_WITH_TIMEOUT(position->text(), QStringLiteral("--"), Generous);
    }

    // The picture transform of a playing video clip reaches its channel.
    void transformEditReachesTheVideoChannel()
    {
        if (!m_haveFfmpeg)
            QSKIP("ffmpeg is not installed");
        auto *player = qobject_cast<PlayerVideo *>(playerOf(m_videoColumn));
        QVERIFY(player);
        table()->goRow(1);
        QTRY_VERIFY_WITH_TIMEOUT(channelOf(player, 1) >= 0, Generous);
        QTRY_VERIFY_WITH_TIMEOUT(videoClip(1)->isplaying(), Generous);
        const int channel = channelOf(player, 1);
        m_inspector->setClip(videoClip(1));
        QCOMPARE(m_inspector->currentPage(), int(ClipInspector::VideoPage));
        const QList<QDoubleSpinBox *> boxes = transformBoxes();
        QCOMPARE(boxes.size(), 9);
        boxes.at(0)->setValue(0.5);
        boxes.at(4)->setValue(0.25);
        // Both edits were made before this wait, so the push that brings scaleX must bring
        // translationY too, and the next line compares it without waiting.
        QTRY_COMPARE_WITH_TIMEOUT(player->channelSourceTransform(channel).scaleX, 0.5f, Generous);
        QCOMPARE(player->channelSourceTransform(channel).translationY, 0.25f);
        QCOMPARE(videoClip(1)->sourceTransform().scaleX, 0.5f);
        // Stops row 1 so that it does not play on behind the preview tests.
        player->stopBothChannelsImmediately();
        QTRY_VERIFY_WITH_TIMEOUT(channelOf(player, 1) < 0, Generous);
    }

    // The preview opens paused on the clip's in point.
    void previewOpensPausedOnTheInPoint()
    {
        if (!m_haveFfmpeg)
            QSKIP("ffmpeg is not installed");
        ClipVideo *clip = videoClip(2);
        // 1500 ms is the middle of the green second. A green picture thus proves the preview
        // reached the in point, since the file starts in red. The value stays on the clip for
        // previewSeeks.
        clip->setVideoInMs(1500);
        m_inspector->setClip(clip);
        QMediaPlayer *preview = m_inspector->previewPlayer();
        QVERIFY(preview);
        QTRY_COMPARE_WITH_TIMEOUT(m_inspector->videoDurationMs(), qint64(3000), Generous);
        // 20 ms is half of one frame at 25 frames/s.
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(preview->position() - 1500) <= 20, Generous);
        QCOMPARE(preview->playbackState(), QMediaPlayer::PausedState);
        // The picture is waited for apart from the position, as the frame may reach the sink
        // later.
        QTRY_VERIFY_WITH_TIMEOUT(distance(previewCentre(), qRgb(0, 255, 0)) < 40, Generous);
        // Opening the preview must not write another in point into the clip.
        QCOMPARE(clip->videoInMs(), qint64(1500));
        QCOMPARE(preview->playbackState(), QMediaPlayer::PausedState);
    }

    // Seeks thinned out by distance and by time since the last one (the
    // inspector's clock is the test's).
    void previewSeeks_data()
    {
        QTest::addColumn<qint64>("priorSeek"); // forced seek made first, -1 none
        QTest::addColumn<qint64>("since");     // ms on the clock after it
        QTest::addColumn<qint64>("target");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<bool>("sought");
        // The distance rule, from the in point at 1500 with no seek before: 1600 is 100 ms away
        // and is ignored, 1700 is 200 ms away and is followed.
        QTest::newRow("playhead 100 ms away") << qint64(-1) << qint64(0) << qint64(1600) << false << false;
        QTest::newRow("playhead 200 ms away") << qint64(-1) << qint64(0) << qint64(1700) << false << true;
        // The time rule. After a forced seek to 1000, the target 1700 is 700 ms away, so distance
        // would let it through and the clock alone decides. 249 ms is too early and 250 ms is
        // enough, which pins the limit to the millisecond.
        QTest::newRow("playhead 100 ms after a seek") << qint64(1000) << qint64(100) << qint64(1700) << false << false;
        QTest::newRow("playhead 249 ms after a seek") << qint64(1000) << qint64(249) << qint64(1700) << false << false;
        QTest::newRow("playhead 250 ms after a seek") << qint64(1000) << qint64(250) << qint64(1700) << false << true;
        // A forced seek ignores the time rule but not the distance: 1520 is only 20 ms from 1500
        // and is dropped, while 1080 is 80 ms from 1000 and is sought 5 ms after the previous
        // seek.
        QTest::newRow("placed 20 ms away") << qint64(-1) << qint64(0) << qint64(1520) << true << false;
        QTest::newRow("placed 80 ms away just after a seek") << qint64(1000) << qint64(5) << qint64(1080) << true << true;
    }

    void previewSeeks()
    {
        if (!m_haveFfmpeg)
            QSKIP("ffmpeg is not installed");
        QFETCH(qint64, priorSeek);
        QFETCH(qint64, since);
        QFETCH(qint64, target);
        QFETCH(bool, forced);
        QFETCH(bool, sought);
        ClipVideo *clip = videoClip(2);
        QMediaPlayer *preview = m_inspector->previewPlayer();
        // Shown again: the preview goes back to the in point, no seek made.
        m_inspector->setClip(nullptr);
        m_inspector->setClip(clip);
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(preview->position() - 1500) <= 20 && m_inspector->videoDurationMs() == 3000,
                                 Generous);
        // Where the preview must still stand if the seek is refused: the in point, or the prior
        // seek when there was one.
        qint64 from = 1500;
        if (priorSeek >= 0) {
            m_inspector->seekPreview(double(priorSeek) / 1000.0, true);
            QTRY_VERIFY_WITH_TIMEOUT(std::abs(preview->position() - priorSeek) <= 20, Generous);
            from = priorSeek;
        }
        // The clock moves only once the prior seek has landed, so the gap the inspector sees is
        // exactly since, however long the wait really took.
        m_now += since;
        m_inspector->seekPreview(double(target) / 1000.0, forced);
        if (sought) {
            QTRY_VERIFY_WITH_TIMEOUT(std::abs(preview->position() - target) <= 20, Generous);
        } else {
            // A refused seek gives nothing to wait for, so real time is left for a wrong one to
            // show.
            QTest::qWait(300);
            QVERIFY2(std::abs(preview->position() - from) <= 20, qPrintable(QString::number(preview->position())));
        }
        QCOMPARE(preview->playbackState(), QMediaPlayer::PausedState);
        // Ten seconds are far above the 250 ms limit, so a seek of this data row cannot hold back
        // one of the next.
        m_now += 10000;
    }

    // A double click on the video view places the playhead, seeks the
    // preview there and announces the time.
    void doubleClickSeeksAndAnnounces()
    {
        if (!m_haveFfmpeg)
            QSKIP("ffmpeg is not installed");
        m_inspector->setClip(videoClip(2));
        QMediaPlayer *preview = m_inspector->previewPlayer();
        QTRY_VERIFY_WITH_TIMEOUT(m_inspector->videoDurationMs() == 3000, Generous);
        WaveFormScene *scene = m_inspector->currentWaveformScene();
        WaveFormEditor *view = m_inspector->currentWaveformView();
        if (scene->durationMs() <= 0)
            scene->setDurationOnly(3.0);
        QSignalSpy moved(m_inspector.get(), &ClipInspector::playheadMoved);
        // 2500 ms becomes a scene x, then a whole viewport pixel. That rounding shifts the time a
        // little, hence the 0.05 s allowed below.
        const QPoint at = view->mapFromScene(QPointF(scene->timeToX(2500), scene->waveformRect().center().y()));
        QVERIFY(view->viewport()->rect().contains(at));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(moved.count(), 1);
        const double seconds = moved.at(0).at(0).toDouble();
        QVERIFY2(std::abs(seconds - 2.5) < 0.05, qPrintable(QString::number(seconds)));
        // Label and preview are compared with the announced time rather than with 2.5, because the
        // pixel clicked decides the exact value.
        QCOMPARE(positionLabel()->text(), QStringLiteral("%1 s").arg(seconds, 0, 'f', 3));
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(preview->position() - std::llround(seconds * 1000)) <= 20, Generous);
        // 2.5 s lies in the blue second, from 2000 to 3000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(distance(previewCentre(), qRgb(0, 0, 255)) < 40, Generous);
        QCOMPARE(preview->playbackState(), QMediaPlayer::PausedState);
    }

    // An audio clip empties the preview.
    void audioClipEmptiesThePreview()
    {
        // Declared last: with ffmpeg present, the preview has just shown the coloured video and so
        // has a source to lose. Source and duration are read without a wait, so setClip must clear
        // them itself.
        m_inspector->setClip(audioClip(0));
        QVERIFY(m_inspector->previewPlayer()->source().isEmpty());
        QCOMPARE(m_inspector->videoDurationMs(), qint64(-1));
    }
};

ORV_TEST_MAIN(TestClipInspectorPlayback)
#include "tst_clipinspectorplayback.moc"
