/*
 * Plays a saved audio show in a MainWindow of this process, then starts the built program as a
 * process of its own and reads its log. The first test writes the show to m_show and leaves its
 * window open; the second goes on with that window and its clips, and the third copies the file as
 * the program's template. They therefore depend on the order in which they are declared. The last
 * test gives the program templates it cannot read, each in a home folder of its own.
 */
#include "OrvTest.h"

#include "../audio/AudioTestFiles.h"
#include "MainWindowRig.h"

#include "audio/PlayerAudio.h"
#include "core/Utility.h"
#include "cues/Clip.h"
#include "cues/TableauCue.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"
#include "windows/runningorder/ConduiteDeclarationDock.h"
#include "windows/runningorder/ConduiteDeclarationModel.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// A two-scene audio show on the null output device, end to end: saved,
// opened again by Load and played by Space in this process; then found as
// the user's own template by the real program at its start.
class TestMainWindowStart : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    QTemporaryDir m_dir;
    // One path for three uses: where the show is saved, what the file dialog hook answers, and
    // what is later copied as the template.
    QString m_show;
    std::unique_ptr<MainWindow> m_window;

    // Looks the player up on each call instead of keeping it, since loading a show can replace the
    // tracks. Null when there is no first track or its player is not an audio one.
    PlayerAudio *audioPlayer() const
    {
        const QPointer<Track> track = Mixer::trackAt(0);
        return track ? qobject_cast<PlayerAudio *>(track->player().data()) : nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("templates")));
        // Points the window at an empty folder before it is made, so templates of whoever runs the
        // test play no part.
        MainWindow::setTemplateFolders({m_dir.filePath(QStringLiteral("templates"))});
        m_show = m_dir.filePath(QStringLiteral("two scenes.orv"));
        Utility::setFileDialogHook([this](bool, int, const QString &, const QString &) { return m_show; });
        m_dialogs.install();
        MainWindowRig::prepareStartup();
    }

    void cleanupTestCase()
    {
        // The window is missing if the first test did not get as far as making it. Playback is
        // stopped before the window and its mixer are destroyed.
        if (m_window && m_window->mixer())
            m_window->mixer()->stopAll();
        m_window.reset();
        Utility::setFileDialogHook(nullptr);
        MainWindow::setTemplateFolders({});
    }

    void loadedShowPlaysOnSpace()
    {
        m_window = std::make_unique<MainWindow>();
        MainWindow &window = *m_window;
        QVERIFY(MainWindowRig::routeToNullDevice(&window));
        TableauCue *table = window.tableauCue();
        const QString file = m_dir.filePath(QStringLiteral("tone.wav"));
        // At 48000 per second, 48000 * 20 gives 20 seconds, long enough for the sound to be still
        // playing while the checks below wait for it. The constant 0.5 gives a steady level to
        // measure.
        const auto data = AudioTestFiles::makeShorts(48000 * 20, 2, [](int, int) { return 0.5; });
        QVERIFY(AudioTestFiles::writeShorts(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, data));
        // A new window may start with more or fewer rows than two; one of the two loops brings it
        // there. Rows are taken from the end, so the others keep their index.
        while (table->rowCount() > 2)
            table->deleteSceneCmd(table->rowCount() - 1);
        while (table->rowCount() < 2)
            table->addSceneCmd(-1, -1, QJsonObject());
        for (int row = 0; row < 2; ++row) {
            QJsonObject clip;
            clip.insert(QStringLiteral("filepath"), file);
            table->createClipAction(row, 0, Utility::Audio, clip);
        }
        window.saveAs(m_show);
        QCOMPARE(Utility::projectPath(), m_show);

        // Emptied before the load, so the clips played below can only come from the file.
        table->deleteAllScene();
        QVERIFY(!table->clipAt(0, 0));
        window.load();
        QCOMPARE(Utility::projectPath(), m_show);
        QVERIFY(m_dialogs.asked.isEmpty());
        table = window.tableauCue();
        QCOMPARE(table->rowCount(), 2);

        window.show();
        // Key presses reach the window's shortcuts only while it is active, so the test waits for
        // that before it sends Space.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Chooses the row Space is to fire; the channel's clip row is compared with the same 0
        // below.
        table->setPressetAt(0);
        QTest::keyClick(&window, Qt::Key_Space);
        PlayerAudio *player = audioPlayer();
        QVERIFY(player);
        // The channel does not have to be active as soon as the key is handled, so the check is
        // repeated while events are processed.
        QTRY_VERIFY(player->isChannelActive(player->newChannel()));
        QCOMPARE(player->clipRowOfChannel(player->newChannel()), 0);
        // BASS packs the left level into the low 16 bits, with 32768 as full scale. A tone at 0.5
        // comes to about 16384, so 4000 leaves room for a lower volume and still rules out
        // silence.
        QTRY_VERIFY_WITH_TIMEOUT((BASS_Mixer_ChannelGetLevel(player->trackMixHandle()) & 0xFFFF) > 4000, 3000);
        window.mixer()->stopAll();
    }

    // Clips made after the load reach the running order when fired: a
    // pasted cue records its play, a stop cell its event and its stop.
    void runningOrderAfterLoad()
    {
        TableauCue *table = m_window->tableauCue();
        ConduiteDeclarationDock *dock = m_window->conduiteDeclarationDock();
        QVERIFY(dock);
        // Called by name, so the method only has to be known to Qt's meta-object system; the
        // result is false if there is none of that name.
        QVERIFY(QMetaObject::invokeMethod(dock, "startRecording"));
        // Adds the third row, index 2, as the place to paste into; the show was saved with two.
        table->addSceneCmd(-1, -1, QJsonObject());
        table->clearSelection();
        table->setCurrentCell(0, 0);
        m_window->copy();
        table->clearSelection();
        table->setCurrentCell(2, 0);
        m_window->paste();
        const QPointer<Clip> pasted = table->clipAt(2, 0);
        QVERIFY(pasted);
        // Played directly, not through Space, so the entry recorded next comes from the pasted
        // clip itself.
        pasted->play();
        QTRY_COMPARE(audioPlayer()->clipRowOfChannel(audioPlayer()->newChannel()), 2);
        QCOMPARE(dock->model()->rowCount(), 1);
        QCOMPARE(dock->model()->entryAt(0).comment, QStringLiteral("row=2 column=0"));
        // The cue is still playing, so its entry has a start and no end yet. The stop cell below
        // fills it in.
        QVERIFY(dock->model()->entryAt(0).timecodeEnd.isEmpty());

        table->addSceneCmd(-1, -1, QJsonObject());
        QJsonObject stop;
        stop.insert(QStringLiteral("type"), int(Utility::Stop));
        // Column 0 is that of the pasted cue, which is what lets this cell end it; row 3 is the
        // scene just added.
        table->createClipAction(3, 0, Utility::Stop, stop);
        const QPointer<Clip> stopCell = table->clipAt(3, 0);
        QVERIFY(stopCell);
        // A stop cell shows only its Stop button.
        stopCell->stop();
        const QList<ConduiteDeclarationEntry> entries = dock->model()->entries();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(1).type, QStringLiteral("stop"));
        QCOMPARE(entries.at(1).comment, QStringLiteral("row=3 column=0"));
        QVERIFY(!entries.at(1).timecodeEnd.isEmpty());
        // The stop cell in the pasted cue's column closed its entry.
        QVERIFY(!entries.at(0).timecodeEnd.isEmpty());
        QVERIFY(QMetaObject::invokeMethod(dock, "stopRecording"));
        m_window->mixer()->stopAll();
        // The path is kept outside the window and would stay set for the tests that follow.
        Utility::setProjectPath(QString());
    }

    // The program itself, with a private HOME and no XDG_DATA_HOME: its
    // output until expected shows (or it stops), and whether it still ran.
    QByteArray runProgram(const QString &home, const QByteArray &expected, bool *running)
    {
        // This helper stands among the slots, but QtTest runs only those that take no parameters
        // and return nothing, so it is not taken for a test.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With these set, the program would look for its data outside the private home; without
        // them Qt falls back to folders under HOME.
        for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The awaited line is a debug message, so debug output is switched on whatever the
        // surrounding settings say. The channels are merged below because Qt logs to the error
        // channel.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("default.debug=true"));
        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(home);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(ORVALIS_PROGRAM), {});
        // The reason it did not start is returned as the output, so it shows in the caller's
        // message. The running flag is not written here, which is why callers set it to false
        // first.
        if (!program.waitForStarted(10000))
            return program.errorString().toUtf8();
        QByteArray output;
        QDeadlineTimer deadline(120000);
        while (!output.contains(expected) && program.state() == QProcess::Running && !deadline.hasExpired()) {
            // Waits at most half a second at a time, so that an exit of the program or the end of
            // the two minutes is noticed even when nothing is printed.
            program.waitForReadyRead(500);
            output += program.readAll();
        }
        // Fetches what arrived after the last read, such as the final words of a program that
        // stopped. Whether it runs is noted before kill(), after which the answer would be no.
        output += program.readAll();
        *running = program.state() == QProcess::Running;
        program.kill();
        program.waitForFinished(10000);
        return output;
    }

    QString userTemplateIn(const QString &home)
    {
        // The data folder Qt uses under HOME when XDG_DATA_HOME is not set, which is why
        // runProgram() removes that variable. An empty result means that the folder could not be
        // made.
        const QString folder = home + QStringLiteral("/.local/share/Orvalis/Orvalis/template");
        return QDir().mkpath(folder) ? folder + QStringLiteral("/template.orv") : QString();
    }

    void programStartsOnTheUserTemplate()
    {
        // Needs the show saved by loadedShowPlaysOnSpace(); run alone, this test stops here.
        QVERIFY(QFileInfo(m_show).isFile());
        const QString home = m_dir.filePath(QStringLiteral("home"));
        const QString userTemplate = userTemplateIn(home);
        QVERIFY(QFile::copy(m_show, userTemplate));

        // The path is part of the awaited line, so a start on another template does not count.
        const QByteArray expected = "void MainWindow::loadTemplate(QString) \"" + userTemplate.toUtf8() + "\" \"\"";
        bool running = false;
        const QByteArray output = runProgram(home, expected, &running);
        QVERIFY2(output.contains(expected), output.right(4000).constData());
        QVERIFY2(running, "the program stopped by itself");
        QVERIFY(!output.contains("[MainWindow] template not loaded"));
    }

    // A user template the program cannot read: the reason told, the new
    // show empty, the file left as it was.
    void programStartsEmptyOnABadTemplate_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("reason");
        // Three ways to be unreadable: text that breaks off inside a list, valid JSON whose top is
        // a list and not an object, and no text at all. The first and last are told with the
        // offset of the parse error.
        QTest::newRow("damaged") << QByteArray("{\n  \"tableaucue\": {\"rows\": [1, 2") << QByteArray("(offset ");
        QTest::newRow("not an object") << QByteArray("[1, 2, 3]") << QByteArray("not a JSON object");
        QTest::newRow("empty") << QByteArray("") << QByteArray("(offset 0)");
    }
    void programStartsEmptyOnABadTemplate()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, reason);
        // A home for each row, named after it, so no file of another row is found at the start.
        const QString home = m_dir.filePath(QStringLiteral("home-%1").arg(QTest::currentDataTag()));
        const QString userTemplate = userTemplateIn(home);
        QVERIFY(!userTemplate.isEmpty());
        {
            // The inner block closes the file before the program starts, so all bytes are on disk
            // when it reads them.
            QFile file(userTemplate);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
        }

        const QByteArray expected = "void MainWindow::loadTemplate(QString) \"" + userTemplate.toUtf8() + "\"";
        bool running = false;
        const QByteArray output = runProgram(home, expected, &running);
        QVERIFY2(output.contains(expected), output.right(4000).constData());
        QVERIFY2(running, "the program stopped by itself");
        const qsizetype warning = output.indexOf("[MainWindow] template not loaded:");
        QVERIFY2(warning >= 0, output.right(4000).constData());
        // Only the rest of the warning's own line is searched, so the same words elsewhere in the
        // log do not count.
        QVERIFY2(output.mid(warning, output.indexOf('\n', warning) - warning).contains(reason),
                 output.mid(warning, 400).constData());
        // The empty show: restored from nothing.
        QVERIFY2(output.contains(expected + " \"The file contains no information\""), output.right(4000).constData());
        // Read after the program has ended, so anything it might have written over the template
        // would show.
        QFile file(userTemplate);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }
};

ORV_TEST_MAIN(TestMainWindowStart)
#include "tst_mainwindowstart.moc"
