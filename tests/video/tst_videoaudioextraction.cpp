/*
 * Checks that a video's sound is extracted to a WAV cache, reused from there and trimmed to a size
 * limit, using real ffmpeg runs and small shell scripts that fail, stall or run slowly in its
 * place. Setup moves HOME to a temporary folder and, if the tools are found, makes two short
 * clips. The tests then share those clips and one cache folder, so a test that needs a first
 * extraction copies the clip to a new path. Scoped guards change process-wide state (environment,
 * current folder, timeout) and restore it even when a failed check returns early from a test.
 */
#include "OrvTest.h"

#include "audio/BassEngine.h"
#include "video/VideoAudioExtraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Puts an environment variable back when the scope ends.
class EnvGuard
{
public:
    EnvGuard(const char *name, const QByteArray &value)
        : m_name(name)
        , m_old(qgetenv(name))
        , m_had(qEnvironmentVariableIsSet(name))
    {
        // The old value is read in the initialiser list, before this line overwrites it.
        qputenv(name, value);
    }
    ~EnvGuard()
    {
        // qgetenv returns an empty array both for an unset variable and for an empty one, so the
        // flag decides between restoring and unsetting.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; the tests pass string
    // literals.
    const char *m_name;
    QByteArray m_old;
    bool m_had;
};

class CwdGuard
{
public:
    explicit CwdGuard(const QString &dir)
        : m_old(QDir::currentPath())
    {
        QDir::setCurrent(dir);
    }
    ~CwdGuard() { QDir::setCurrent(m_old); }

private:
    QString m_old;
};

class TimeoutGuard
{
public:
    // The timeout is shared by the whole process, so a short value left behind would also cut off
    // the real extractions of later tests.
    explicit TimeoutGuard(int ms)
        : m_old(VideoAudioExtraction::finishTimeoutMs())
    {
        VideoAudioExtraction::setFinishTimeoutMs(ms);
    }
    ~TimeoutGuard() { VideoAudioExtraction::setFinishTimeoutMs(m_old); }

private:
    int m_old;
};

QString cacheFolder()
{
    // Worked out again on each call because the location follows HOME, which initTestCase changes.
    // It is also built apart from cacheFolderPath(), so the extraction test can check where the
    // WAV really lands.
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
           + QStringLiteral("/orvalis_video_audio_cache");
}

QStringList workFiles()
{
    // A folder that does not exist yet gives an empty list, the same as a folder without work
    // files.
    return QDir(cacheFolder()).entryList({QStringLiteral("*.part.wav")}, QDir::Files | QDir::Hidden);
}

QStringList cacheFiles()
{
    // entryList sorts by name by default, so lists taken before and after a call compare directly,
    // and the trim test can spell out the order it expects.
    return QDir(cacheFolder()).entryList(QDir::Files | QDir::Hidden);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A shell script named ffmpeg in its own folder, for PATH.
bool writeFakeFfmpeg(const QString &dir, const QByteArray &body)
{
    // The script starts with an absolute /bin/sh and is executable by its owner, so it can be
    // found and started when PATH holds nothing but this folder. Commands in the body are still
    // looked up in that PATH.
    const QString path = dir + QStringLiteral("/ffmpeg");
    return writeFile(path, "#!/bin/sh\n" + body + "\n")
           && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Tells whether a file was left alone: a replaced file gets another inode, and one rewritten in
// place gets another modification time.
struct FileId
{
    dev_t dev = 0;
    ino_t ino = 0;
    qint64 mtimeNs = 0;
    bool operator==(const FileId &o) const { return dev == o.dev && ino == o.ino && mtimeNs == o.mtimeNs; }
};

FileId fileId(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    // The cast comes before the multiplication to keep the sum in 64 bits: 2 s and 5 ns give
    // 2000000005.
    return {st.st_dev, st.st_ino, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

QByteArray fileHead(const QString &path, int size)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(size) : QByteArray();
}

} // namespace

// Qt Test runs the private slots in the order they are declared and takes rows from the slot of
// the same name ending in _data. The cache outlives each test and some tests empty it, so a test
// must not count on an entry made by an earlier one.
class TestVideoAudioExtraction : public QObject
{
    Q_OBJECT

private:
    QString m_ffmpeg;
    QString m_ffprobe;
    QByteArray m_oldHome;
    QTemporaryDir m_home;
    QTemporaryDir m_media;
    QString m_clip;       // 3 s, 320x240 H.264 with a 1 kHz sine tone
    QString m_silentClip; // 1 s, picture only

    bool ffmpeg(const QStringList &args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(m_ffmpeg, QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + args);
        // waitForFinished is also false when the program could not be started, and the exit code
        // means something only after a normal exit, hence the order. The merged channels let the
        // output printed on failure include ffmpeg's error text.
        const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!ok)
            qDebug().noquote() << p.readAll();
        return ok;
    }

    // codec_name, sample_rate, channels and duration of the first stream.
    QMap<QString, QString> probe(const QString &path)
    {
        QProcess p;
        // The file: prefix keeps a colon in the path from being read as a protocol. The duration
        // asked for is that of the container, not of a stream.
        p.start(m_ffprobe, {"-v", "error", "-show_entries", "stream=codec_name,sample_rate,channels:format=duration",
                            "-of", "default=noprint_wrappers=1", QStringLiteral("file:") + path});
        p.waitForFinished(30000);
        QMap<QString, QString> values;
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // The first value of a repeated key wins. "sample_rate=48000" has its sign at index 11
            // and gives the key sample_rate with 48000. A failed run leaves the map empty, which
            // verifyWav then reports as a wrong codec.
            if (eq > 0 && !values.contains(line.left(eq)))
                values.insert(line.left(eq), line.mid(eq + 1));
        }
        return values;
    }

    // A fresh copy of the sound clip, so it has no cache entry yet.
    QString freshClip(const QString &dir, const QString &name)
    {
        const QString path = dir + QLatin1Char('/') + name;
        // QFile::copy refuses to overwrite, so an earlier file of that name has to go first.
        QFile::remove(path);
        return QFile::copy(m_clip, path) ? path : QString();
    }

    void verifyWav(const QString &path, double seconds)
    {
        // A failed check in here returns only from this helper: the test is marked as failed, but
        // its caller carries on.
        const QMap<QString, QString> info = probe(path);
        QCOMPARE(info.value("codec_name"), QStringLiteral("pcm_s16le"));
        QCOMPARE(info.value("sample_rate"), QStringLiteral("48000"));
        QCOMPARE(info.value("channels"), QStringLiteral("2"));
        // For 3 seconds a duration of 2.9 passes and 2.8 does not; a missing duration reads as 0
        // and fails.
        QVERIFY2(qAbs(info.value("duration").toDouble() - seconds) < 0.15, qPrintable(info.value("duration")));
    }

private slots:
    void initTestCase()
    {
        // The cache lives under the test's own home, never the user's.
        QVERIFY(m_home.isValid() && m_media.isValid());
        m_oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(m_home.path()));
        // Stops the whole run if the cache would still land elsewhere, for instance because
        // XDG_CACHE_HOME is set.
        QVERIFY(QStandardPaths::writableLocation(QStandardPaths::CacheLocation).startsWith(m_home.path()));
        // Differs on purpose from the 44100 Hz of the clip's tone, so a WAV at 48000 Hz shows that
        // the sound was resampled to the engine's rate.
        BassEngine::sampleRate = 48000;

        m_ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        m_ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
        // Returns instead of skipping, because a QSKIP in initTestCase would skip all tests,
        // including those that need no real ffmpeg.
        if (m_ffmpeg.isEmpty() || m_ffprobe.isEmpty())
            return;
        m_clip = m_media.filePath(QStringLiteral("clip.mp4"));
        m_silentClip = m_media.filePath(QStringLiteral("silent.mp4"));
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=3", "-f", "lavfi", "-i",
                        "sine=frequency=1000:sample_rate=44100:duration=3", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                        "yuv420p", "-c:a", "aac", "-shortest", m_clip}));
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=1", "-c:v", "libx264", "-preset", "ultrafast",
                        "-pix_fmt", "yuv420p", m_silentClip}));
    }

    void cleanupTestCase()
    {
        if (m_oldHome.isEmpty())
            qunsetenv("HOME");
        else
            qputenv("HOME", m_oldHome);
    }

    void extractsStereoWavAtEngineRate()
    {
        if (m_ffmpeg.isEmpty())
            QSKIP("ffmpeg and ffprobe are not installed");
        const QString wav = VideoAudioExtraction::audioSourceForVideo(m_clip);
        QVERIFY(!wav.isEmpty());
        QCOMPARE(QFileInfo(wav).absolutePath(), cacheFolder());
        // The pattern accepts only 40 lowercase hex digits before .wav, so the name of a work file
        // ending in .part.wav would not pass.
        QVERIFY2(QRegularExpression("^[0-9a-f]{40}\\.wav$").match(QFileInfo(wav).fileName()).hasMatch(),
                 qPrintable(wav));
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                          | QFile::WriteOther | QFile::ExeOther;
        const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        // The mask leaves out the extra bits Qt reports for the current user. What remains must be
        // full access for the owner and none for group or others.
        QCOMPARE(QFileInfo(cacheFolder()).permissions() & (owner | others), owner);
        verifyWav(wav, 3.0);
        QCOMPARE(workFiles(), QStringList());
    }

    void cacheReusedUntilFileChanges()
    {
        if (m_ffmpeg.isEmpty())
            QSKIP("ffmpeg and ffprobe are not installed");
        QTemporaryDir dir;
        const QString clip = freshClip(dir.path(), QStringLiteral("reuse.mov"));
        QVERIFY(!clip.isEmpty());
        const QString first = VideoAudioExtraction::extractAudioFromVideo(clip);
        QVERIFY(!first.isEmpty());
        const FileId firstId = fileId(first);

        {
            // Any ffmpeg run now would fail: a hit must not start one.
            QTemporaryDir bin;
            QVERIFY(writeFakeFfmpeg(bin.path(), "exit 1"));
            EnvGuard path("PATH", QFile::encodeName(bin.path()));
            QCOMPARE(VideoAudioExtraction::extractAudioFromVideo(clip), first);
            QCOMPARE(VideoAudioExtraction::audioSourceForVideo(clip), first);
        }
        // The same identity as before shows that the two hits neither replaced nor rewrote the
        // WAV.
        QVERIFY(fileId(first) == firstId);

        QFile video(clip);
        QVERIFY(video.open(QIODevice::ReadWrite));
        // Moves the modification time by a minute without touching the content: that alone must
        // lead to a new cache name. The old entry is expected to stay. setFileTime needs an open
        // file.
        QVERIFY(video.setFileTime(QFileInfo(clip).lastModified().addSecs(60), QFileDevice::FileModificationTime));
        video.close();
        const QString touched = VideoAudioExtraction::extractAudioFromVideo(clip);
        QVERIFY(!touched.isEmpty());
        QVERIFY(touched != first);
        QVERIFY(QFileInfo::exists(first));
        verifyWav(touched, 3.0);
    }

    void videoWithoutSoundFails()
    {
        if (m_ffmpeg.isEmpty())
            QSKIP("ffmpeg and ffprobe are not installed");
        const QStringList before = cacheFiles();
        // An expected message that never arrives fails the test, so both warnings are required
        // here, not merely tolerated. The second must contain the stream name 0:a:0.
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("[PlayerVideo] echec extraction audio ffmpeg pour \"%1\"")
                                            .arg(m_silentClip)));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("0:a:0")));
        QCOMPARE(VideoAudioExtraction::audioSourceForVideo(m_silentClip), QString());
        QCOMPARE(cacheFiles(), before);
    }

    void audioFilesUsedDirectly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exists");
        QTest::newRow("capital MP3") << "X.MP3" << true;
        QTest::newRow("flac mixed case") << "take.Flac" << true;
        QTest::newRow("aif") << "loop.aif" << true;
        QTest::newRow("missing video") << "gone.mp4" << false;
        QTest::newRow("missing audio") << "gone.wav" << false;
    }

    void audioFilesUsedDirectly()
    {
        QFETCH(QString, name);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (exists)
            QVERIFY(writeFile(path, "not really sound"));
        // The pattern matches any warning with text in it, so the rows with a missing file must
        // give an empty result silently.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        // No ffmpeg either: nothing here may try to extract.
        QTemporaryDir bin;
        EnvGuard envPath("PATH", QFile::encodeName(bin.path()));
        QCOMPARE(VideoAudioExtraction::audioSourceForVideo(path), exists ? path : QString());
    }

    void noFfmpegOnPath()
    {
        QTemporaryDir dir;
        const QString clip = dir.filePath(QStringLiteral("show.mp4"));
        // The content need not be a real video, since no program is there to read it.
        QVERIFY(writeFile(clip, "video bytes"));
        QTemporaryDir bin;
        EnvGuard path("PATH", QFile::encodeName(bin.path()));
        QTest::ignoreMessage(
            QtWarningMsg,
            qPrintable(
                QStringLiteral("[PlayerVideo] ffmpeg introuvable, extraction audio impossible pour \"%1\"").arg(clip)));
        QCOMPARE(VideoAudioExtraction::audioSourceForVideo(clip), QString());
    }

    void protocolLikeNameIsPlainFile()
    {
        if (m_ffmpeg.isEmpty())
            QSKIP("ffmpeg and ffprobe are not installed");
        QTemporaryDir dir;
        QVERIFY(!freshClip(dir.path(), QStringLiteral("concat:a.mp4")).isEmpty());
        // Makes the bare name resolve inside the folder. ffmpeg would by itself take "concat:" as
        // a protocol and look for a.mp4. The guard is declared after the folder, so the current
        // folder is restored before the temporary one is deleted.
        CwdGuard cwd(dir.path());
        const QString wav = VideoAudioExtraction::audioSourceForVideo(QStringLiteral("concat:a.mp4"));
        QVERIFY(!wav.isEmpty());
        verifyWav(wav, 3.0);
    }

    void stalledFfmpegIsKilled()
    {
        QTemporaryDir dir;
        const QString clip = dir.filePath(QStringLiteral("stall.mp4"));
        QVERIFY(writeFile(clip, "video bytes"));
        // Looked up while PATH is still the normal one; the script gets the full path because its
        // own PATH holds only the fake ffmpeg.
        const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        QVERIFY(!sleep.isEmpty());
        QTemporaryDir bin;
        const QString started = bin.filePath(QStringLiteral("started"));
        // The script first creates a marker file, then exec turns the shell itself into sleep, so
        // killing the started process ends the sleep and leaves no child running. The 30 s are far
        // beyond the 1000 ms timeout set below.
        QVERIFY(writeFakeFfmpeg(bin.path(), ": > '" + QFile::encodeName(started) + "'\nexec '"
                                                + QFile::encodeName(sleep) + "' 30"));
        EnvGuard path("PATH", QFile::encodeName(bin.path()));
        TimeoutGuard timeout(1000);
        const QStringList before = cacheFiles();
        QTest::ignoreMessage(
            QtWarningMsg,
            qPrintable(QStringLiteral("[PlayerVideo] echec extraction audio ffmpeg pour \"%1\"").arg(clip)));
        QCOMPARE(VideoAudioExtraction::extractAudioFromVideo(clip), QString());
        // Proves that the script really ran, so the empty result comes from the stall and not from
        // a failed start.
        QVERIFY(QFileInfo::exists(started));
        QCOMPARE(cacheFiles(), before);
    }

    void badCacheFileExtractedAgain_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The length is passed because the text holds zero bytes: 4 + 4 + 4 + 4 = 16. The size
        // field 0x24 is 36, the 44 bytes of the padded header less the first 8, so the header is
        // plausible but has no sound behind it.
        QByteArray header("RIFF\x24\0\0\0WAVEfmt ", 16);
        header.resize(44, '\0');
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("bare header") << header;
        QTest::newRow("not RIFF") << QByteArray(4096, 'x');
        QTest::newRow("RIFF but not WAVE") << QByteArray("RIFF\x24\0\0\0AVI ", 12) + QByteArray(4096, '\0');
    }

    // The cache stays under its limit: the least recently used files go
    // first, the file just made or asked for stays.
    void cacheTrimmedLeastRecentlyUsedFirst()
    {
        const QString folder = VideoAudioExtraction::cacheFolderPath();
        QVERIFY(!folder.isEmpty());
        // Entries of earlier tests would count towards the limit and spoil the sums below.
        for (const QString &name : cacheFiles())
            QFile::remove(folder + QLatin1Char('/') + name);
        const QDateTime now = QDateTime::currentDateTime();
        // Written oldest first; "b" was used (read) last, after "c".
        const QStringList names = {"a.wav", "b.wav", "c.wav"};
        // Hours since the last read for a, b and c. The modification times are all set to 6 hours
        // ago, so only the access times can decide the order of removal.
        const int usedHoursAgo[] = {5, 1, 3};
        for (int i = 0; i < 3; ++i) {
            const QString path = folder + QLatin1Char('/') + names[i];
            QVERIFY(writeFile(path, QByteArray(400 * 1024, 'w')));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.setFileTime(now.addSecs(-6 * 3600), QFileDevice::FileModificationTime));
            QVERIFY(file.setFileTime(now.addSecs(-usedHoursAgo[i] * 3600), QFileDevice::FileAccessTime));
        }
        // Three files of 400 KiB make 1200 KiB. Dropping a.wav, unread for longest, leaves 800
        // KiB, which is under 900, so the trimming must stop there.
        VideoAudioExtraction::trimCache(900 * 1024);
        QCOMPARE(cacheFiles(), (QStringList{"b.wav", "c.wav"}));
        // The file kept is never removed, however old.
        VideoAudioExtraction::trimCache(100 * 1024, folder + QStringLiteral("/c.wav"));
        // The limit was 100 KiB, yet c.wav stays with its 400 KiB because it was named as the one
        // to keep; b.wav goes although it was read more recently.
        QCOMPARE(cacheFiles(), QStringList{"c.wav"});
        VideoAudioExtraction::trimCache(0);
        QCOMPARE(cacheFiles(), QStringList());
    }

    // The limit is a setting; an extraction keeps the cache under it.
    void extractionKeepsTheCacheUnderItsLimit()
    {
        if (m_ffmpeg.isEmpty())
            QSKIP("ffmpeg and ffprobe are not installed");
        QSettings settings;
        settings.remove(QStringLiteral("video/audioCacheLimitMB"));
        // With no setting stored the limit is 4096 MB; the stored number counts units of 1024 *
        // 1024 bytes.
        QCOMPARE(VideoAudioExtraction::cacheLimitBytes(), qint64(4096) * 1024 * 1024);
        settings.setValue(QStringLiteral("video/audioCacheLimitMB"), 1);
        QCOMPARE(VideoAudioExtraction::cacheLimitBytes(), qint64(1024 * 1024));

        const QString folder = VideoAudioExtraction::cacheFolderPath();
        for (const QString &name : cacheFiles())
            QFile::remove(folder + QLatin1Char('/') + name);
        const QString old = folder + QStringLiteral("/old.wav");
        // These 819200 bytes fit under the 1 MB limit alone, and so does the new WAV: 3 s * 48000
        // * 2 channels * 2 bytes is about 576000. Together they reach about 1395200, over the
        // 1048576 allowed, so one has to go.
        QVERIFY(writeFile(old, QByteArray(800 * 1024, 'w')));
        {
            QFile file(old);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileAccessTime));
        }
        QTemporaryDir dir;
        const QString clip = freshClip(dir.path(), QStringLiteral("limit.mp4"));
        const QString wav = VideoAudioExtraction::extractAudioFromVideo(clip);
        // Removed ahead of the checks, so that a failure in them does not leave the small limit to
        // later tests.
        settings.remove(QStringLiteral("video/audioCacheLimitMB"));
        QVERIFY(!wav.isEmpty());
        QVERIFY(QFileInfo::exists(wav));
        QVERIFY(!QFileInfo::exists(old));
    }

    // The extraction in the background: the caller does not wait, the end
    // is told once, and a second request while it runs starts nothing new.
    void prefetchRunsOffTheCallingThread()
    {
        if (m_ffmpeg.isEmpty())
            QSKIP("ffmpeg and ffprobe are not installed");
        QTemporaryDir bin;
        // ffmpeg that takes its time.
        QVERIFY(writeFakeFfmpeg(bin.path(), "sleep 1\nexec \"" + QFile::encodeName(m_ffmpeg) + "\" \"$@\""));
        // The fake folder is put in front of the old PATH instead of replacing it, because the
        // script still has to find sleep.
        EnvGuard path("PATH", QFile::encodeName(bin.path()) + ':' + qgetenv("PATH"));
        QTemporaryDir dir;
        const QString clip = freshClip(dir.path(), QStringLiteral("later.mp4"));
        // Connected before the extraction is requested, so that its signal cannot be missed.
        QSignalSpy ready(VideoAudioExtraction::notifier(), &VideoAudioExtraction::Notifier::soundReady);
        QElapsedTimer timer;
        timer.start();
        bool pending = false;
        QCOMPARE(VideoAudioExtraction::readyAudioSource(clip, &pending), QString());
        QVERIFY(pending);
        VideoAudioExtraction::prefetch(clip);
        // 300 ms is well below the script's one second of sleep, so a call that waited for the
        // extraction would fail here.
        QVERIFY2(timer.elapsed() < 300, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(VideoAudioExtraction::isExtracting(clip));
        QVERIFY(ready.wait(10000));
        // wait() returns at the first signal; the extra 200 ms give a wrongly repeated one time to
        // arrive before the count.
        QTest::qWait(200);
        QCOMPARE(ready.size(), 1);
        QCOMPARE(ready.first().at(0).toString(), clip);
        const QString wav = ready.first().at(1).toString();
        verifyWav(wav, 3.0);
        QVERIFY(!VideoAudioExtraction::isExtracting(clip));
        QCOMPARE(VideoAudioExtraction::readyAudioSource(clip, &pending), wav);
        QVERIFY(!pending);
        // An audio file is used as it is, with nothing to extract.
        const QString mp3 = dir.filePath(QStringLiteral("tone.MP3"));
        QVERIFY(writeFile(mp3, "ID3"));
        QCOMPARE(VideoAudioExtraction::readyAudioSource(mp3, &pending), mp3);
        QVERIFY(!pending);
    }

    void badCacheFileExtractedAgain()
    {
        if (m_ffmpeg.isEmpty())
            QSKIP("ffmpeg and ffprobe are not installed");
        QFETCH(QByteArray, content);
        // Gives the cache name for the clip, whether just extracted or already there. The clip
        // does not change, so the bad content written next sits exactly where the second call
        // looks.
        const QString wav = VideoAudioExtraction::extractAudioFromVideo(m_clip);
        QVERIFY(!wav.isEmpty());
        QVERIFY(writeFile(wav, content));
        // Left by an interrupted run.
        const QString stale = wav + QStringLiteral(".Ab12Cd.part.wav");
        // The name matches what workFiles() lists, so the empty list expected at the end means the
        // new extraction also cleared this leftover.
        QVERIFY(writeFile(stale, "partial"));

        QCOMPARE(VideoAudioExtraction::extractAudioFromVideo(m_clip), wav);
        QVERIFY(fileHead(wav, 4) == "RIFF");
        verifyWav(wav, 3.0);
        QCOMPARE(workFiles(), QStringList());
    }
};

ORV_TEST_MAIN(TestVideoAudioExtraction)
#include "tst_videoaudioextraction.moc"
