#include "OrvTest.h"

// ORV_REAL_TIME_MEDIA: clips play in real time, so the test runs alone.

#include "../windows/MainWindowRig.h"
#include "LogCapture.h"

#include "core/Utility.h"
#include "cues/ClipVideo.h"
#include "cues/TableauCue.h"
#include "tracks/MasterTrack.h"
#include "tracks/Mixer.h"
#include "video/PlayerVideo.h"
#include "video/VideoAudioExtraction.h"
#include "video/VideoSurfaceWindow.h"
#include "video/VideoSurfaces.h"
#include "video/VideoTrack.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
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

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Damaged and oversized video files on a video column of the program's main
// window: GO on such a clip tells the operator at once (status bar, a mark
// on the cell, a warning naming the file), and the rest of the show plays
// and saves as before.
class TestVideoMediaErrors : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    QPointer<VideoTrack> m_track;
    int m_column = -1;
    QString m_good;

    TableauCue *table() const { return m_window->tableauCue(); }
    PlayerVideo *player() const { return m_track->videoPlayer(); }
    bool anyChannelActive() const { return player()->isChannelActive(0) || player()->isChannelActive(1); }

    QByteArray showJson() const
    {
        QJsonObject object;
        table()->save(object);
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    }

    void stopEverything()
    {
        player()->stopBothChannelsImmediately();
        QTRY_VERIFY_WITH_TIMEOUT(!anyChannelActive(), 5000);
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("ffmpeg is not installed");
        QVERIFY(m_dir.isValid());
        m_good = m_dir.filePath(QStringLiteral("good.mp4"));
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "color=c=0xFF0000:s=320x240:r=25:d=4", "-f", "lavfi", "-i",
                        "sine=frequency=1000:sample_rate=48000:duration=4", "-c:v", "libx264", "-preset", "ultrafast",
                        "-g", "5", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", m_good}));

        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        m_window->addVideoTrack();
        QVERIFY(MainWindowRig::routeToNullDevice(m_window.get()));
        for (int c = 0; c < Mixer::trackCount(); ++c)
            if (auto *video = qobject_cast<VideoTrack *>(Mixer::trackAt(c).data()))
                m_track = video, m_column = c;
        QVERIFY(m_track);
        while (table()->rowCount() < 3)
            table()->addSceneCmd(-1, -1, QJsonObject());
        QJsonObject good;
        good.insert(QStringLiteral("filepath"), m_good);
        table()->createClipAction(0, m_column, Utility::Video, good);

        m_window->show();
        VideoSurfaceWindow *render = m_window->videoSurfaces()->renderWindowAt(0);
        QVERIFY(render);
        render->show();
        QVERIFY(QTest::qWaitForWindowExposed(render));
    }

    void cleanupTestCase()
    {
        if (Mixer *mixer = m_window ? m_window->mixer() : nullptr)
            mixer->stopAll();
        m_window.reset();
    }

    void damagedFileIsReported_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason"); // part of the operator's message
        QTest::newRow("missing") << "missing" << "missing";
        QTest::newRow("empty") << "empty" << "";
        QTest::newRow("truncated") << "truncated" << "";
        QTest::newRow("random bytes") << "random" << "";
        QTest::newRow("picture wider than 8192") << "wide" << "8200x64";
    }
    void damagedFileIsReported()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString file = m_dir.filePath(QStringLiteral("bad_%1.mp4").arg(kind));
        if (kind == QLatin1String("empty")) {
            QVERIFY(writeFile(file, QByteArray()));
        } else if (kind == QLatin1String("truncated")) {
            QFile whole(m_good);
            QVERIFY(whole.open(QIODevice::ReadOnly));
            QVERIFY(writeFile(file, whole.read(whole.size() / 4)));
        } else if (kind == QLatin1String("random")) {
            QByteArray bytes(64 * 1024, '\0');
            quint32 x = 12345;
            for (char &b : bytes)
                b = char((x = x * 1664525u + 1013904223u) >> 24);
            QVERIFY(writeFile(file, bytes));
        } else if (kind == QLatin1String("wide")) {
            // Cheap to make and to decode: a thin picture at a tiny bit rate.
            QVERIFY(ffmpeg({"-f", "lavfi", "-i", "color=c=0x0000FF:s=8200x64:r=5:d=2", "-c:v", "libx264", "-preset",
                            "ultrafast", "-b:v", "20k", "-pix_fmt", "yuv420p", file}));
        }
        QJsonObject object;
        object.insert(QStringLiteral("filepath"), file);
        table()->createClipAction(1, m_column, Utility::Video, object);
        auto *cell = qobject_cast<ClipVideo *>(table()->clipAt(1, m_column).data());
        QVERIFY(cell);
        QVERIFY(cell->mediaProblem().isEmpty());
        const QByteArray before = showJson();
        m_window->statusBar()->clearMessage();

        LogCapture log;
        QElapsedTimer timer;
        timer.start();
        table()->setPressetAt(1);
        table()->go();
        // GO does not wait for the file; the bounds only catch a hang (a
        // loaded sanitizer run may take over a second).
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        QTRY_VERIFY_WITH_TIMEOUT(!cell->mediaProblem().isEmpty(), 10000);

        // The cell: marked, with the reason, and not playing.
        QVERIFY(!cell->isPlayable());
        QVERIFY(cell->toolTip().contains(cell->mediaProblem()));
        QTRY_VERIFY_WITH_TIMEOUT(!cell->isplaying(), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(!anyChannelActive(), 2000);
        // The operator reads it in the status bar.
        const QString shown = m_window->statusBar()->currentMessage();
        QVERIFY2(shown.contains(QFileInfo(file).fileName()) && shown.contains(reason), qPrintable(shown));
        // The log names the file, in every line about it.
        const QStringList warnings = log.warnings();
        bool named = false;
        for (const QString &line : warnings) {
            if (line.startsWith(QLatin1String("[PlayerVideo] media invalide:")))
                QVERIFY2(line.contains(file), qPrintable(line));
            named = named || (line.startsWith(QLatin1String("[PlayerVideo]")) && line.contains(file));
        }
        QVERIFY2(named, qPrintable(warnings.join(QLatin1Char('\n'))));

        // Nothing of the show is lost: it saves as before, the good clip plays.
        QCOMPARE(showJson(), before);
        table()->setPressetAt(0);
        table()->go();
        QTRY_VERIFY_WITH_TIMEOUT(table()->clipAt(0, m_column)->isplaying(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(player()->channel(player()->newChannel())->lastPositionMs > 200, 5000);
        stopEverything();

        // A new file in the cell clears the mark.
        QJsonObject fixed;
        fixed.insert(QStringLiteral("filepath"), m_good);
        cell->load(fixed);
        QVERIFY(cell->mediaProblem().isEmpty());
    }

    // Placing a clip starts the extraction of its sound, before any GO.
    void placedClipStartsItsExtraction()
    {
        const QString fresh = m_dir.filePath(QStringLiteral("placed.mp4"));
        QVERIFY(QFile::copy(m_good, fresh));
        QSignalSpy ready(VideoAudioExtraction::notifier(), &VideoAudioExtraction::Notifier::soundReady);
        QJsonObject object;
        object.insert(QStringLiteral("filepath"), fresh);
        table()->createClipAction(2, m_column, Utility::Video, object);
        QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty() && ready.last().at(0).toString() == fresh, 10000);
        bool pending = true;
        QCOMPARE(VideoAudioExtraction::readyAudioSource(fresh, &pending), ready.last().at(1).toString());
        QVERIFY(!pending);
    }

    // A clip that ends gives back its frame memory: no picture, no decoder.
    void endedClipFreesItsFrames()
    {
        table()->setPressetAt(0);
        table()->go();
        QTRY_VERIFY_WITH_TIMEOUT(anyChannelActive(), 3000);
        const int channel = player()->isChannelActive(0) ? 0 : 1;
        QTRY_VERIFY_WITH_TIMEOUT(player()->channel(channel)->lastPositionMs > 200, 5000);
        stopEverything();
        const VideoChannel *ch = player()->channel(channel);
        QTRY_VERIFY_WITH_TIMEOUT(ch->player->source().isEmpty(), 2000);
        QVERIFY(!ch->sink->videoFrame().isValid());
    }
};

ORV_TEST_MAIN(TestVideoMediaErrors)
#include "tst_videomediaerrors.moc"
