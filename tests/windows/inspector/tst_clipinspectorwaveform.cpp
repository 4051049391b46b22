/*
 * Selects clips in a ClipInspector and follows their waveform from the media to the scene, reading
 * back the files left on disk. Audio clips go through setClip; videos go through selectVideo,
 * which sets the inspector's members directly and supplies the length. A video's sound is first
 * extracted by ffmpeg into a raw file, which is then scanned like audio, so a video has two cached
 * files, the second made from the first. A script placed on PATH as ffmpeg records each run, which
 * lets the tests prove when no extraction took place.
 */
#include "OrvTest.h"

#include "../../audio/AudioTestFiles.h"
#include "LogCapture.h"
#include "audio/waveform/WaveformCache.h"
#include "core/MediaFileKey.h"
#include "core/Utility.h"
#include "cues/Clip.h"
#include "cues/ClipVideo.h"
#include "light/render/LightController.h"
#include "video/VideoAudioExtraction.h"
#include "windows/inspector/ClipInspector.h"
#include "windows/inspector/WaveFormEditor.h"
#include "windows/inspector/WaveFormScene.h"

#include <QDataStream>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <memory>

#include <signal.h>
#include <sys/stat.h>

namespace {

// Private home and cache folders: the extraction cache is the test's own.
void useTemporaryHome()
{
    // Static, so the folder lasts until the process ends, as both variables point into it for the
    // whole run. They must be set before a cache path is asked for, because QStandardPaths takes
    // it from the environment.
    static QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + QStringLiteral("/cache")));
}

// frames counts per channel, so the length is frames / rate: 44100 * 3 at the default rate lasts 3
// s. The first channel peaks at 0.3 and the second at 0.6, so their waveforms differ.
bool writeTone(const QString &path, int frames, int channels, int rate = 44100)
{
    const auto data = AudioTestFiles::makeShorts(frames, channels, [rate](int f, int c) {
        return (c + 1) * 0.3 * std::sin(2.0 * M_PI * 440.0 * f / rate);
    });
    return AudioTestFiles::writeShorts(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, channels, data);
}

// The full path makes this independent of PATH, which the tests replace. QProcess::execute gives a
// negative number when the program cannot start or crashes, so those cases return false as well.
bool runFfmpeg(const QStringList &arguments)
{
    QStringList all = {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                       QStringLiteral("-y")};
    all += arguments;
    return QProcess::execute(QStringLiteral("/usr/bin/ffmpeg"), all) == 0;
}

// The mask drops the file type and keeps the permission, set-id and sticky bits: a folder whose
// st_mode is 040700 gives 0700, and an extra special bit would break the comparison. A path that
// cannot be read gives -1, which equals no mode.
int modeOf(const QString &path)
{
    struct stat info{};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// Hidden files are listed too, so a leftover whose name starts with a dot is not missed. A folder
// that does not exist also gives an empty list.
QStringList partFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.part.raw")}, QDir::Files | QDir::Hidden);
}

} // namespace

// The inspector's waveform: caches, scans, relinking and the extraction of
// a video's sound with ffmpeg.
class TestClipInspectorWaveform : public QObject
{
    Q_OBJECT

    QTemporaryDir m_show;
    // Holds the ffmpeg script, its run log and its pid file.
    QTemporaryDir m_bin;
    // PATH as it was at the start; cleanup puts it back after each test.
    QByteArray m_path;
    std::unique_ptr<ClipInspector> m_inspector;

    QString showFile(const QString &name) const { return m_show.filePath(name); }
    // The waveform file kept beside the show. Its folder follows the project path, so this is
    // meaningful only after initTestCase has set that.
    QString cacheOf(const QString &media) const { return waveformCachePlaces(waveformCacheName(media)).showPlace; }
    // The cache folder comes from the environment set by useTemporaryHome. The rest is spelled out
    // here and has to match the folder the inspector writes to.
    QString extractionFolder() const
    {
        return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
               QStringLiteral("/orvalis_video_waveform_cache/v2");
    }
    // Unfinished output has the same name with a further ending, so for a digest D the finished
    // file is D.raw and the unfinished one D.raw.part.raw.
    QString rawOf(const QString &video) const
    {
        return extractionFolder() + QLatin1Char('/') + mediaFileDigest(QFileInfo(video)) + QStringLiteral(".raw");
    }
    QString runLog() const { return m_bin.filePath(QStringLiteral("runs.log")); }
    // The script writes one end mark per start, before it runs its tail, so a run that later fails
    // or hangs is counted too. No log means no run.
    int ffmpegRuns() const
    {
        QFile log(runLog());
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        return int(log.readAll().count("--end--"));
    }

    // An ffmpeg first on PATH that logs its arguments, then runs `tail`.
    void installFfmpeg(const QString &tail)
    {
        const QString script = m_bin.filePath(QStringLiteral("ffmpeg"));
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // %1 is the log, %2 the pid file and %3 the tail; the %s of printf is left alone because
        // it has no digit. The log gets one argument per line, then the end mark. $$ is the
        // shell's pid, and a tail that uses exec keeps it, so the pid file names the program that
        // really runs.
        file.write(QStringLiteral("#!/bin/sh\n"
                                  "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n"
                                  "echo --end-- >> '%1'\n"
                                  "echo $$ > '%2'\n"
                                  "%3\n")
                       .arg(runLog(), m_bin.filePath(QStringLiteral("pid")), tail)
                       .toUtf8());
        // Closing writes the text out, and Linux refuses to execute a file that is still open for
        // writing.
        file.close();
        QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // This folder becomes the whole of PATH, so a tail must name programs by full path or use
        // what the shell has built in.
        qputenv("PATH", QFile::encodeName(m_bin.path()));
    }

    // The clip is given owner as its parent, so the callers do not delete it themselves.
    static Clip *makeAudioClip(const QString &path, QWidget *owner)
    {
        auto *clip = new Clip(owner);
        clip->setType(Utility::Audio);
        clip->setName(QFileInfo(path).completeBaseName());
        clip->setFilepath(path);
        return clip;
    }

    // Runs only the waveform part of a selection. The length is passed in, so nothing waits for a
    // player to report it; the tests give 2.0, the length of the videos made in initTestCase.
    void selectVideo(ClipVideo *clip, double knownSeconds)
    {
        m_inspector->m_clip = clip;
        m_inspector->prepareWaveform(clip, m_inspector->m_video.scene, m_inspector->m_video.view, knownSeconds);
    }
    WaveFormScene *videoScene() const { return m_inspector->m_video.scene; }
    WaveFormScene *audioScene() const { return m_inspector->m_audio.scene; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_show.isValid() && m_bin.isValid());
        m_path = qgetenv("PATH");
        // Waveform files go to a folder beside this show file, so the path is set before any clip
        // is selected.
        Utility::setProjectPath(showFile(QStringLiteral("show.orv")));
        Orvalis::Light::LightController::instance();
        m_inspector = std::make_unique<ClipInspector>();
        m_inspector->resize(900, 500);

        // Videos: with a sound track, and without one.
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=2", "-f", "lavfi", "-i",
                           "sine=frequency=440:duration=2", "-shortest", "-c:v", "mpeg4", "-c:a", "pcm_s16le",
                           showFile(QStringLiteral("withsound.mkv"))}));
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=2", "-c:v", "mpeg4",
                           showFile(QStringLiteral("silent.mkv"))}));
    }

    void cleanupTestCase()
    {
        // The inspector is destroyed before the light controller is shut down.
        m_inspector.reset();
        Orvalis::Light::LightController::instance()->shutdown();
    }

    // Runs after each test, failed ones included. Letting go of the clip ends work on it, removing
    // the log restarts ffmpegRuns at 0, and the time limit returns from the 500 ms of one test to
    // 300000 ms.
    void cleanup()
    {
        if (m_inspector)
            m_inspector->setClip(nullptr);
        qputenv("PATH", m_path);
        QFile::remove(runLog());
        VideoAudioExtraction::setFinishTimeoutMs(300000);
    }

    void onlyTheNewestSelectionIsShown()
    {
        QWidget owner;
        const QString a = showFile(QStringLiteral("long.wav"));
        const QString b = showFile(QStringLiteral("short.wav"));
        // 60 s of stereo against 2 s of mono: A's scan has far more to read, so it is likely to be
        // still running when B is selected.
        QVERIFY(writeTone(a, 44100 * 60, 2));
        QVERIFY(writeTone(b, 44100 * 2, 1));
        Clip *clipA = makeAudioClip(a, &owner);
        Clip *clipB = makeAudioClip(b, &owner);

        m_inspector->setClip(clipA);
        m_inspector->setClip(clipB);
        // The scene holds one peak item per channel, so the count tells whose waveform is shown: 1
        // for the mono B, 2 for the stereo A.
        QTRY_VERIFY_WITH_TIMEOUT(!audioScene()->peakItems().isEmpty(), 20000);
        QCOMPARE(audioScene()->peakItems().size(), 1);
        QCOMPARE(m_inspector->mediaLengthMs(), 2000);
        // A's scan still ends and leaves its cache, and its result stays unused.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(cacheOf(a)), 20000);
        // Leaves time for a late result of A to be delivered before the same checks are made
        // again.
        QTest::qWait(100);
        QCOMPARE(audioScene()->durationMs(), 2000);
        QCOMPARE(audioScene()->peakItems().size(), 1);
        QCOMPARE(m_inspector->mediaLengthMs(), 2000);
        // A's 60 s must not have been written into the clip that replaced it.
        QCOMPARE(clipB->end(), 2.0);
        double duration = 0.0;
        QList<WaveformChannelLevels> levels;
        QVERIFY(readWaveformFile(cacheOf(a), &duration, &levels));
        QCOMPARE(levels.size(), 2);
        QCOMPARE(duration, 60.0);

        // Selected again, A comes from its cache.
        m_inspector->setClip(clipA);
        QTRY_COMPARE_WITH_TIMEOUT(audioScene()->peakItems().size(), 2, 20000);
        QCOMPARE(m_inspector->mediaLengthMs(), 60000);
    }

    void damagedCacheIsRemadeAtOnce_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The header is a 32-bit format number, an 8-bit channel count and the length in seconds
        // as a double. This one says format 2, the next two say 3. The 1.5 s written here is not
        // the 3 s of the media, so a length of 3000 ms cannot have come from a damaged file.
        QByteArray format2;
        {
            QDataStream out(&format2, QIODevice::WriteOnly);
            out << qint32(2) << qint8(1) << 1.5 << qint32(0);
        }
        QByteArray badCount;
        {
            // Four channels announced, the data of one.
            QDataStream out(&badCount, QIODevice::WriteOnly);
            out << qint32(3) << qint8(4) << 1.5;
            // Enough for one channel; a reader that trusts the announced count runs out of data at
            // the second.
            for (int level = 0; level < 4; ++level)
                out << qint32(2) << 0.0 << 0.0 << 0.5 << -0.5;
        }
        QByteArray noChannel;
        {
            QDataStream out(&noChannel, QIODevice::WriteOnly);
            out << qint32(3) << qint8(0) << 1.5;
        }
        QTest::newRow("format 2") << format2;
        QTest::newRow("bad channel count") << badCount;
        QTest::newRow("no channel") << noChannel;
        QTest::newRow("empty file") << QByteArray();
    }
    void damagedCacheIsRemadeAtOnce()
    {
        QFETCH(QByteArray, content);
        QWidget owner;
        // Each data row gets its own media and so its own cache: "bad channel count" gives
        // damaged-bad-channel-count.wav.
        const QString media = showFile(QStringLiteral("damaged-%1.wav").arg(QTest::currentDataTag()).replace(' ', '-'));
        QVERIFY(writeTone(media, 44100 * 3, 2));
        const QString cache = cacheOf(media);
        // The damaged cache has to be in place before the clip is selected, and its folder may not
        // exist yet.
        QVERIFY(QDir().mkpath(QFileInfo(cache).absolutePath()));
        QFile file(cache);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        m_inspector->setClip(makeAudioClip(media, &owner));
        QTRY_COMPARE_WITH_TIMEOUT(audioScene()->peakItems().size(), 2, 20000);
        QCOMPARE(m_inspector->mediaLengthMs(), 3000);
        double duration = 0.0;
        QList<WaveformChannelLevels> levels;
        QVERIFY(readWaveformFile(cache, &duration, &levels));
        QCOMPARE(levels.size(), 2);
        QCOMPARE(duration, 3.0);
        // A right header is not enough: the first level of the first channel must hold points.
        QVERIFY(!levels.first()[0].times.isEmpty());
    }

    void missingMediaAndRelink()
    {
        QWidget owner;
        const QString missing = showFile(QStringLiteral("gone.wav"));
        Clip *clip = makeAudioClip(missing, &owner);
        // Emptied because relinking names a clip after its file only when the clip has no name or
        // a default one.
        clip->setName(QString());
        {
            // Captures this block only, so the warning expected further down cannot be answered by
            // this one. The warning is read right after setClip, which must therefore log it
            // before it returns.
            LogCapture log;
            m_inspector->setClip(clip);
            QVERIFY(log.warnings().contains(QStringLiteral("[MEDIA] missing file: %1").arg(missing)));
        }
        QVERIFY(!m_inspector->m_audio.relink->isHidden());
        QVERIFY(m_inspector->m_audio.view->isHidden());
        QVERIFY(audioScene()->peakItems().isEmpty());

        // A typed path that does not exist changes nothing.
        const QString typed = showFile(QStringLiteral("typo.wav"));
        // The hook answers in place of the file dialog, so nothing waits for a user. It stays in
        // force until it is replaced or cleared.
        Utility::setFileDialogHook([typed](bool, int, const QString &, const QString &) { return typed; });
        {
            LogCapture log;
            m_inspector->onRelinkMediaClicked();
            QVERIFY(log.warnings().contains(QStringLiteral("[MEDIA] missing file: %1").arg(typed)));
        }
        QCOMPARE(clip->absoluteFilepath(), missing);
        QCOMPARE(clip->name(), QString());
        QVERIFY(!m_inspector->m_audio.relink->isHidden());

        // A real file: named after it, its waveform shown.
        const QString intro = showFile(QStringLiteral("intro.wav"));
        QVERIFY(writeTone(intro, 44100, 1));
        Utility::setFileDialogHook([intro](bool, int, const QString &, const QString &) { return intro; });
        m_inspector->onRelinkMediaClicked();
        // Cleared so that a later dialog is not answered with this path.
        Utility::setFileDialogHook({});
        QCOMPARE(clip->name(), QStringLiteral("intro"));
        QCOMPARE(m_inspector->m_audio.name->text(), QStringLiteral("intro"));
        QVERIFY(m_inspector->m_audio.relink->isHidden());
        QTRY_COMPARE_WITH_TIMEOUT(audioScene()->peakItems().size(), 1, 20000);
        QCOMPARE(m_inspector->mediaLengthMs(), 1000);
    }

    // The relink button names the clip after the file unless the operator
    // named it; the inspector's name field shows what the clip holds.
    void relinkButtonNamesADefaultClip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // An empty name and both default names are replaced, and a name the operator typed is
        // kept. "Mire.take" from Mire.take.wav shows that only the last suffix is dropped.
        QTest::newRow("unnamed") << "" << "Mire.take";
        QTest::newRow("default name, English") << "Event" << "Mire.take";
        QTest::newRow("default name, French") << "Evenement" << "Mire.take";
        QTest::newRow("operator's name") << "Ouverture" << "Ouverture";
    }

    void relinkButtonNamesADefaultClip()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QWidget owner;
        Clip *clip = makeAudioClip(showFile(QStringLiteral("lost.wav")), &owner);
        clip->setName(name);
        m_inspector->setClip(clip);
        QVERIFY(!m_inspector->m_audio.relink->isHidden());
        const QString found = showFile(QStringLiteral("Mire.take.wav"));
        QVERIFY(writeTone(found, 44100, 1));
        Utility::setFileDialogHook([found](bool, int, const QString &, const QString &) { return found; });
        // Clicks the button itself, where the test above calls the slot, so the connection between
        // them is covered too.
        m_inspector->m_audio.relink->click();
        Utility::setFileDialogHook({});
        QCOMPARE(clip->absoluteFilepath(), found);
        QCOMPARE(clip->name(), expected);
        QCOMPARE(m_inspector->m_audio.name->text(), expected);
        m_inspector->setClip(nullptr);
    }

    void shortestMediaLastsOneMillisecond()
    {
        QWidget owner;
        // Four frames at 10 kHz: 0.0004 s, one block.
        const QString media = showFile(QStringLiteral("blip.wav"));
        QVERIFY(writeTone(media, 4, 1, 10000));
        m_inspector->setClip(makeAudioClip(media, &owner));
        // 4 / 10000 s is 0.4 ms, which would be 0 as a whole number of milliseconds. The inspector
        // must show 1 instead, while the cache keeps the exact 0.0004 s.
        QTRY_COMPARE_WITH_TIMEOUT(m_inspector->mediaLengthMs(), 1, 20000);
        QCOMPARE(audioScene()->peakItems().size(), 1);
        double duration = 0.0;
        QList<WaveformChannelLevels> levels;
        QVERIFY(readWaveformFile(cacheOf(media), &duration, &levels));
        QCOMPARE(duration, 0.0004);
    }

    void extractsOnceIntoThePrivateCache()
    {
        // The script hands its arguments unchanged to the real ffmpeg, so the run is recorded and
        // still produces the sound.
        installFfmpeg(QStringLiteral("exec /usr/bin/ffmpeg \"$@\""));
        const QString video = showFile(QStringLiteral("withsound.mkv"));
        ClipVideo clip;
        clip.setFilepath(video);
        selectVideo(&clip, 2.0);
        // This video has neither a raw file nor a waveform file yet, so a process must exist as
        // soon as it is selected.
        QVERIFY(m_inspector->extractionProcess());
        QTRY_VERIFY_WITH_TIMEOUT(!videoScene()->peakItems().isEmpty(), 30000);
        QCOMPARE(videoScene()->durationMs(), 2000);

        const QString raw = rawOf(video);
        QFile log(runLog());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QStringList arguments = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The whole command is compared, in order. The file: prefix keeps a path containing a
        // colon from being read as a protocol, and 0:a:0 takes the first sound track only. Output
        // goes to the .part.raw name, so the final name stands for a finished extraction.
        const QStringList expected = {"-y",    "-i",  QStringLiteral("file:") + QFileInfo(video).absoluteFilePath(),
                                      "-map",  "0:a:0", "-vn", "-f", "s16le", "-ar", "8000", "-ac", "1",
                                      raw + QStringLiteral(".part.raw"), "--end--"};
        QCOMPARE(arguments, expected);

        // 2 s at 8000 frames/s, 16-bit mono, in a folder only we can enter.
        QCOMPARE(QFileInfo(raw).size(), 32000);
        QCOMPARE(modeOf(extractionFolder()), 0700);
        QCOMPARE(modeOf(QFileInfo(extractionFolder()).absolutePath()), 0700);
        QVERIFY(!QFileInfo::exists(QDir::tempPath() + QStringLiteral("/orvalis_video_waveform_cache")));
        QVERIFY(partFiles(extractionFolder()).isEmpty());
        // The waveform file is named after the raw file, not after the video, so cacheOf is asked
        // about raw.
        const QString owf = cacheOf(raw);
        QVERIFY(owf.startsWith(m_show.path() + QStringLiteral("/waveform/")));
        QVERIFY(QFileInfo::exists(owf));

        // Selected again: from the cache, no second run.
        m_inspector->setClip(nullptr);
        selectVideo(&clip, 2.0);
        // Checked at once, without a wait: a cached video must not start a process at all.
        QVERIFY(!m_inspector->extractionProcess());
        QTRY_VERIFY_WITH_TIMEOUT(!videoScene()->peakItems().isEmpty(), 20000);
        QCOMPARE(ffmpegRuns(), 1);

        // Without its .owf, the raw file is read again; still no run.
        QVERIFY(QFile::remove(owf));
        m_inspector->setClip(nullptr);
        selectVideo(&clip, 2.0);
        QVERIFY(!m_inspector->extractionProcess());
        QTRY_VERIFY_WITH_TIMEOUT(!videoScene()->peakItems().isEmpty(), 20000);
        // The waveform may be on screen before its file is written, so the file is waited for.
        QTRY_VERIFY(QFileInfo::exists(owf));

        // A damaged .owf is removed and made again from the raw file.
        QFile damaged(owf);
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        {
            QDataStream out(&damaged);
            // Format 3 and the right length, but three channels announced and no data after them,
            // so the damage shows only past the header.
            out << qint32(3) << qint8(3) << 2.0;
        }
        damaged.close();
        m_inspector->setClip(nullptr);
        selectVideo(&clip, 2.0);
        QTRY_VERIFY_WITH_TIMEOUT(!videoScene()->peakItems().isEmpty(), 20000);
        double duration = 0.0;
        QList<WaveformChannelLevels> levels;
        QVERIFY(readWaveformFile(owf, &duration, &levels));
        // One channel, because ffmpeg was asked for mono. A count of 3 would mean the damaged
        // header had survived.
        QCOMPARE(levels.size(), 1);
        QCOMPARE(duration, 2.0);
        QCOMPARE(ffmpegRuns(), 1);
    }

    void failedExtractionShowsTheDurationOnly_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("withFfmpeg");
        // Two different failures: here ffmpeg runs but finds no sound track to map, while in the
        // next row no program can be started.
        QTest::newRow("no sound track") << QStringLiteral("silent.mkv") << true;
        QTest::newRow("no ffmpeg on PATH") << QStringLiteral("withsound.mkv") << false;
    }
    void failedExtractionShowsTheDurationOnly()
    {
        QFETCH(QString, source);
        QFETCH(bool, withFfmpeg);
        // A copy of its own: no earlier raw file answers for it.
        const QString video = showFile(QStringLiteral("failed-%1").arg(source));
        // QFile::copy does not overwrite, so a copy left from before has to go first.
        QFile::remove(video);
        QVERIFY(QFile::copy(showFile(source), video));
        // In the other case PATH points to the media folder, which holds no program named ffmpeg.
        if (withFfmpeg)
            installFfmpeg(QStringLiteral("exec /usr/bin/ffmpeg \"$@\""));
        else
            qputenv("PATH", QFile::encodeName(m_show.path()));

        ClipVideo clip;
        clip.setFilepath(video);
        selectVideo(&clip, 2.0);
        QTRY_VERIFY_WITH_TIMEOUT(!m_inspector->extractionProcess(), 30000);
        QCOMPARE(ffmpegRuns(), withFfmpeg ? 1 : 0);
        QVERIFY(videoScene()->peakItems().isEmpty());
        // With no sound to scan, the scene still gets its length from the 2.0 s passed to
        // selectVideo.
        QCOMPARE(videoScene()->durationMs(), 2000);
        QVERIFY(!QFileInfo::exists(rawOf(video)));
        QVERIFY(partFiles(extractionFolder()).isEmpty());
    }

    void stoppedExtractionLeavesNothing_data()
    {
        QTest::addColumn<bool>("byTimeout");
        QTest::newRow("another selection") << false;
        QTest::newRow("time limit") << true;
    }
    void stoppedExtractionLeavesNothing()
    {
        QFETCH(bool, byTimeout);
        // An ffmpeg that starts its output, then hangs.
        installFfmpeg(QStringLiteral("for last; do :; done\nprintf 'abcd' > \"$last\"\nexec /bin/sleep 60"));
        // Set before the selection so that the limit applies to this extraction.
        if (byTimeout)
            VideoAudioExtraction::setFinishTimeoutMs(500);
        const QString video = showFile(QStringLiteral("stopped.mkv"));
        QFile::remove(video);
        QVERIFY(QFile::copy(showFile(QStringLiteral("withsound.mkv")), video));
        // The script's empty loop leaves the last argument, this path, in $last and writes four
        // bytes there. The file thus exists while the process hangs, giving the test something
        // that must be cleaned up.
        const QString part = rawOf(video) + QStringLiteral(".part.raw");

        ClipVideo clip;
        clip.setFilepath(video);
        selectVideo(&clip, 2.0);
        // The pointer turns null when the process object is deleted, so the test can wait for that
        // without touching a dead object.
        const QPointer<QProcess> process = m_inspector->extractionProcess();
        QVERIFY(process);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(part), 10000);
        QFile pidFile(m_bin.filePath(QStringLiteral("pid")));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        // The script writes its pid before the output file, so the pid can be read once that file
        // exists. Through exec, the sleep runs under the same pid.
        const pid_t pid = pid_t(pidFile.readAll().trimmed().toInt());
        QVERIFY(pid > 0);

        // Declared outside the branch so that the audio clip made there lives through the checks
        // at the end.
        QWidget owner;
        if (byTimeout) {
            QTRY_VERIFY_WITH_TIMEOUT(!m_inspector->extractionProcess(), 10000);
            QCOMPARE(videoScene()->durationMs(), 2000);
            QVERIFY(videoScene()->peakItems().isEmpty());
        } else {
            const QString other = showFile(QStringLiteral("other.wav"));
            QVERIFY(writeTone(other, 44100, 1));
            m_inspector->setClip(makeAudioClip(other, &owner));
            // No wait here: selecting another clip must end the extraction before setClip returns.
            QVERIFY(!m_inspector->extractionProcess());
        }
        QVERIFY(!QFileInfo::exists(part));
        QVERIFY(!QFileInfo::exists(rawOf(video)));
        QTRY_VERIFY(!process);
        // Signal 0 delivers nothing and only asks whether the pid exists. A failure means the
        // process has ended and been reaped, since one not yet reaped would still be found.
        QVERIFY(::kill(pid, 0) != 0);
        // A stopped extraction is not tried again.
        QCOMPARE(ffmpegRuns(), 1);
    }
};

ORV_TEST_MAIN_WITH(TestClipInspectorWaveform, useTemporaryHome();)
#include "tst_clipinspectorwaveform.moc"
