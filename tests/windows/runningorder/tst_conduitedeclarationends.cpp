/*
 * Fires clips with GO in a real main window while the running order records, lets them end in
 * different ways, and checks what the recording left in the model. One window, one light patch and
 * one answer to the file dialogs are set up at the start and shared by the tests, so each test
 * empties the table first and cleanup silences everything after it. The model keeps its entries
 * from one test to the next, so new entries are found by the count taken beforehand; the export
 * test clears the model instead. That last test follows an end from the model to the JSON file and
 * into the replay.
 */
#include "OrvTest.h"

// ORV_REAL_TIME_MEDIA: clips play in real time, so the test runs alone.

#include "../../audio/AudioTestFiles.h"
#include "../ConduiteDeclarationRig.h"
#include "../LightWindowRig.h"
#include "../MainWindowRig.h"

#include "core/Utility.h"
#include "core/controls/MainBouton.h"
#include "cues/Clip.h"
#include "cues/TableauCue.h"
#include "light/render/LightController.h"
#include "lightwindows/strips/ClipLight.h"
#include "tracks/Mixer.h"
#include "windows/Ui_MainWindow.h"
#include "windows/keyboards/MainKeyBoard.h"
#include "windows/runningorder/ConduiteDeclarationDock.h"
#include "windows/runningorder/ConduiteDeclarationEntry.h"
#include "windows/runningorder/ConduiteDeclarationModel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <memory>

namespace {

// True only if the program started, finished within 60 s and returned 0. The exit status is
// checked before the exit code, which means nothing after a crash. The -y option overwrites an
// existing file, so ffmpeg does not stop to ask.
bool ffmpeg(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + args);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// How the clip of a row ends without anyone stopping it.
enum class Ending { EndOfFile, EndPoint, EndPointFaded, FadeAll, VideoEnd, LightReleased };

} // namespace

// QTest stores the Ending column in a QVariant, which needs the type declared to the meta-type
// system. The macro specialises a Qt template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Ending)

// The running order of the program's main window, on the null output
// device: a clip that ends by itself closes its entry at that instant, and
// the export and the replay carry that end.
class TestConduiteDeclarationEnds : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    // Holds the generated media and the export. It is declared before m_window, so the window is
    // destroyed first and the folder is removed after it.
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    // Stands in as the destination of the light output. No test reads what arrives; the patch
    // needs its port number.
    QUdpSocket m_artNet;
    QString m_exportPath;
    // -1 means that no column of that kind was found, and initTestCase fails in that case.
    int m_audioColumn = -1;
    int m_videoColumn = -1;
    int m_lightColumn = -1;

    TableauCue *table() const { return m_window->tableauCue(); }
    ConduiteDeclarationDock *dock() const { return m_window->conduiteDeclarationDock(); }
    ConduiteDeclarationModel *model() const { return dock()->model(); }

    // Returns the first column whose type shares a bit with kind, or -1. The sign is tested before
    // the bits because a type of -1 has every bit set and would match any kind.
    static int columnOfKind(int kind)
    {
        for (int column = 0; column < Mixer::trackCount(); ++column) {
            const int type = Mixer::getColumnType(column);
            if (type >= 0 && (type & kind) != 0)
                return column;
        }
        return -1;
    }
    // Writes a stereo file at 48 kHz in which each sample has the same value, so it carries signal
    // from start to end. Returns the path, or an empty string when the write fails.
    QString wav(const QString &name, int seconds)
    {
        const QString file = m_dir.filePath(name);
        const auto data = AudioTestFiles::makeShorts(48000 * seconds, 2, [](int, int) { return 0.25; });
        return AudioTestFiles::writeShorts(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, data) ? file : QString();
    }
    // A mouse click on a disabled button does nothing, so the state is checked first: the test
    // then reports the button by its text instead of timing out later on something else.
    void press(const QString &text)
    {
        QPushButton *found = button(dock(), text);
        QVERIFY2(found && found->isEnabled(), qPrintable(text));
        QTest::mouseClick(found, Qt::LeftButton);
    }
    // GO on that row, with Space as the operator presses it.
    void goOn(int row)
    {
        // Space carries no row, so the row to fire has to be chosen before the key is sent.
        table()->setPressetAt(row);
        QApplication::setActiveWindow(m_window.get());
        QTest::keyClick(m_window.get(), Qt::Key_Space);
    }
    // Deletes every row, which drops the clips of the test before, then adds two blank ones: row 0
    // for the clip under test and row 1 for the stop cell of the light case. Deleting from the
    // bottom leaves the indexes of the remaining rows unchanged.
    void emptyTable()
    {
        while (table()->rowCount() > 0)
            table()->deleteSceneCmd(table()->rowCount() - 1);
        while (table()->rowCount() < 2)
            table()->addSceneCmd(-1, -1, QJsonObject());
    }
    bool nothingPlays() const
    {
        for (const QPointer<Clip> &clip : table()->allClips()) {
            if (clip && clip->isplaying())
                return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_exportPath = m_dir.filePath(QStringLiteral("conduite.json"));
        Utility::setFileDialogHook([this](bool, int, const QString &, const QString &) { return m_exportPath; });
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        // Has to come before the column search below, which needs a column that takes video.
        m_window->addVideoTrack();
        QVERIFY(MainWindowRig::routeToNullDevice(m_window.get()));
        // Port 0 lets the system choose a free port, so the bind must come before the patch that
        // asks for localPort().
        QVERIFY(m_artNet.bind(QHostAddress::LocalHost, 0));
        QVERIFY(LightWindowRig::patchLoopbackDimmers({QStringLiteral("face")}, m_artNet.localPort()));
        m_audioColumn = columnOfKind(Utility::Audio);
        m_videoColumn = columnOfKind(Utility::Video);
        m_lightColumn = columnOfKind(Utility::Light);
        QVERIFY(m_audioColumn >= 0 && m_videoColumn >= 0 && m_lightColumn >= 0);
        m_window->resize(1600, 1000);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    void cleanupTestCase()
    {
        if (m_window && m_window->mixer())
            m_window->mixer()->stopAll();
        m_window.reset();
        Orvalis::Light::LightController::instance()->shutdown();
        // The hook captured this, so it is removed before the test object goes away.
        Utility::setFileDialogHook(nullptr);
    }

    // Runs after each data row too, and also after a failed check, when the recording may still be
    // on. It waits for silence because the next test begins by deleting the clips.
    void cleanup()
    {
        if (dock()->isRecording())
            button(dock(), QStringLiteral("Arrêter enregistrement conduite"))->click();
        m_window->mixer()->stopAll();
        QTRY_VERIFY_WITH_TIMEOUT(nothingPlays(), 10000);
    }

    // Recording on, the clip of row 0 fired by GO and left alone: its entry
    // closes when it ends, while recording goes on, after about as long as
    // it played; a cue without a media length takes that time as its length.
    void clipEndsByItself_data()
    {
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<qint64>("playsMs"); // about, from GO

        QTest::newRow("audio end of file") << Ending::EndOfFile << qint64(1000);
        QTest::newRow("audio end point") << Ending::EndPoint << qint64(1000);
        QTest::newRow("audio end point with its fade-out") << Ending::EndPointFaded << qint64(1000);
        QTest::newRow("audio fade-out done (Fade All)") << Ending::FadeAll << qint64(5500);
        QTest::newRow("video end of file") << Ending::VideoEnd << qint64(2000);
        QTest::newRow("light cue released by a stop cell") << Ending::LightReleased << qint64(1500);
    }

    // The switch builds the clip of its case in row 0; what follows is shared, apart from the Fade
    // All click and the second GO. A new Ending needs a data row, a case here and, if something
    // must trigger its end, a branch after the entry has appeared.
    void clipEndsByItself()
    {
        QFETCH(Ending, ending);
        // Serves three times: as the wait before the second GO of the light case, as the base of
        // the time limit and as the base of the lower bound. With 1000, the entry must close
        // within 9000 ms of waiting and show at least 800 ms.
        QFETCH(qint64, playsMs);

        emptyTable();
        const int entriesBefore = model()->rowCount();
        int column = m_audioColumn;
        switch (ending) {
        case Ending::EndOfFile: {
            QJsonObject clip;
            clip.insert(QStringLiteral("filepath"), wav(QStringLiteral("one.wav"), 1));
            table()->createClipAction(0, column, Utility::Audio, clip);
            break;
        }
        case Ending::EndPoint:
        case Ending::EndPointFaded: {
            QJsonObject clip;
            clip.insert(QStringLiteral("filepath"), wav(QStringLiteral("six.wav"), 6));
            table()->createClipAction(0, column, Utility::Audio, clip);
            // The file lasts 6 s but the end point lies at 1000 ms, so the clip ends with 5 s of
            // the file left.
            table()->clipAt(0, column)->setPointsMs(6000, 0, 1000, 0, 1000);
            if (ending == Ending::EndPointFaded)
                table()->clipAt(0, column)->setOuttime(400);
            break;
        }
        // The 20 s file outlasts the 13.5 s limit for this case (5500 + 8000), so the fade has to
        // close the entry, not the end of the file.
        case Ending::FadeAll: {
            QJsonObject clip;
            clip.insert(QStringLiteral("filepath"), wav(QStringLiteral("twenty.wav"), 20));
            table()->createClipAction(0, column, Utility::Audio, clip);
            break;
        }
        case Ending::VideoEnd: {
            column = m_videoColumn;
            const QString file = m_dir.filePath(QStringLiteral("mire.mp4"));
            // Makes 2 s of plain blue at 25 frames a second, 50 frames in all, with a tone of the
            // same length. Without ffmpeg on the path this case fails; it is not skipped.
            QVERIFY2(ffmpeg({"-f", "lavfi", "-i", "color=c=0x0000FF:s=160x120:r=25:d=2", "-f", "lavfi", "-i",
                             "sine=frequency=440:sample_rate=48000:duration=2", "-c:v", "libx264", "-preset",
                             "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", file}),
                     "ffmpeg could not make the video");
            QJsonObject clip;
            clip.insert(QStringLiteral("filepath"), file);
            table()->createClipAction(0, column, Utility::Video, clip);
            break;
        }
        case Ending::LightReleased: {
            column = m_lightColumn;
            table()->createClipAction(0, column, Utility::Light, QJsonObject());
            auto *light = qobject_cast<ClipLight *>(table()->clipAt(0, column).data());
            QVERIFY(light);
            // The key begins with the name patched in initTestCase, so the two have to change
            // together.
            light->setCueEntryValue(QStringLiteral("face::Dimmer"), 1.0);
            // The light cue has no media that could run out. The stop cell in the same column
            // releases it when the second GO fires row 1.
            table()->createClipAction(1, column, Utility::Stop, QJsonObject());
            break;
        }
        }
        const QPointer<Clip> clip = table()->clipAt(0, column);
        QVERIFY(clip);

        press(QStringLiteral("Démarrer enregistrement conduite"));
        // Started before GO, so closedAt can only be longer than the time the clip had, which
        // makes it usable as the upper bound below.
        QElapsedTimer sinceGo;
        sinceGo.start();
        goOn(0);
        QTRY_VERIFY_WITH_TIMEOUT(clip->isplaying(), 5000);
        QTRY_COMPARE(model()->rowCount(), entriesBefore + 1);
        // Both triggers wait until the entry exists, so they end a run that is already recorded
        // and do not race its creation.
        if (ending == Ending::FadeAll)
            QTest::mouseClick(m_window->form()->mainKeyboard->fadeAllButton(), Qt::LeftButton);
        if (ending == Ending::LightReleased) {
            QTest::qWait(int(playsMs));
            goOn(1);
        }

        const int row = entriesBefore;
        // An empty timecodeEnd marks an entry that is still open.
        QTRY_VERIFY_WITH_TIMEOUT(!model()->entryAt(row).timecodeEnd.isEmpty(), int(playsMs) + 8000);
        const qint64 closedAt = sinceGo.elapsed();
        // Stopping the recording closes open entries as well, so this shows that the end came from
        // the clip.
        QVERIFY(dock()->isRecording());
        const ConduiteDeclarationEntry entry = model()->entryAt(row);
        bool ok = false;
        const qint64 start = parseDurationText(entry.timecodeStart, &ok);
        QVERIFY(ok);
        // The end is stored as text and the duration as a number, and they must agree: a start of
        // 250 ms with 1000 ms used has to read as 1250 ms. The call writes ok again, hence the
        // second check.
        QCOMPARE(parseDurationText(entry.timecodeEnd, &ok), start + entry.usedDurationMs);
        QVERIFY(ok);
        // Never before the clip could have ended, never after it was seen closed.
        QVERIFY2(entry.usedDurationMs >= playsMs * 8 / 10 && entry.usedDurationMs <= closedAt,
                 qPrintable(QStringLiteral("used %1 ms, seen closed after %2 ms")
                                .arg(entry.usedDurationMs)
                                .arg(closedAt)));
        if (ending == Ending::LightReleased) {
            QCOMPARE(entry.type, QStringLiteral("lumiere"));
            QCOMPARE(entry.totalDurationMs, entry.usedDurationMs);
        }

        // Stopping the recording later changes nothing of it.
        QTest::qWait(300);
        press(QStringLiteral("Arrêter enregistrement conduite"));
        // Compared with the copy taken before the stop. An entry closed a second time would end
        // some 300 ms later or more.
        QCOMPARE(model()->entryAt(row).timecodeEnd, entry.timecodeEnd);
        QCOMPARE(model()->entryAt(row).usedDurationMs, entry.usedDurationMs);
    }

    // The same clip fired again while it plays: the first run fades out on
    // the other channel, which ends neither the clip nor its new entry.
    void clipFiredAgainKeepsItsNewEntryOpen()
    {
        emptyTable();
        QJsonObject object;
        // 8 s outlasts the waits of 1 s and 2 s below, so the file cannot run out before the
        // checks.
        object.insert(QStringLiteral("filepath"), wav(QStringLiteral("long.wav"), 8));
        object.insert(QStringLiteral("timeout"), 500.0);
        table()->createClipAction(0, m_audioColumn, Utility::Audio, object);
        const QPointer<Clip> clip = table()->clipAt(0, m_audioColumn);
        QVERIFY(clip);
        const int first = model()->rowCount();
        press(QStringLiteral("Démarrer enregistrement conduite"));
        goOn(0);
        QTRY_COMPARE(model()->rowCount(), first + 1);
        QTest::qWait(1000);
        goOn(0);
        QTRY_COMPARE(model()->rowCount(), first + 2);
        // Leaves the first run time to finish its fade, the moment when a close credited to the
        // wrong entry would show.
        QTest::qWait(2000);
        QVERIFY(clip->isplaying());
        QVERIFY(model()->entryAt(first + 1).timecodeEnd.isEmpty());
        press(QStringLiteral("Arrêter enregistrement conduite"));
        // The clip still plays here, so it is the stop of the recording that closes its entry.
        QVERIFY(!model()->entryAt(first + 1).timecodeEnd.isEmpty());
        clip->clickStop();
        QTRY_VERIFY(!clip->isplaying());
    }

    // A 1 s clip fired among longer ones, the recording stopped 4 s later:
    // the exported file gives its true end, and the replay stops it there.
    void exportAndReplayCarryTheTrueEnd()
    {
        emptyTable();
        QJsonObject shortClip;
        shortClip.insert(QStringLiteral("filepath"), wav(QStringLiteral("Intro.wav"), 1));
        table()->createClipAction(0, m_audioColumn, Utility::Audio, shortClip);
        const QPointer<Clip> intro = table()->clipAt(0, m_audioColumn);
        QVERIFY(intro);
        intro->setName(QStringLiteral("Intro"));
        // Entries of earlier tests would go into the export too, and the checks below expect
        // exactly one.
        model()->clear();

        press(QStringLiteral("Démarrer enregistrement conduite"));
        goOn(0);
        QTRY_COMPARE(model()->rowCount(), 1);
        QTest::qWait(4000);
        press(QStringLiteral("Arrêter enregistrement conduite"));

        press(QStringLiteral("Export JSON"));
        QFile file(m_exportPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A file that is not valid JSON gives an empty array here, so the size check fails before
        // first() is reached.
        const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("entries")).toArray();
        QCOMPARE(entries.size(), 1);
        const ConduiteDeclarationEntry exported = ConduiteDeclarationEntry::fromJson(entries.first().toObject());
        QCOMPARE(exported.cueName, QStringLiteral("Intro"));
        // The clip ends about 3 s before the recording stops. An end taken from that stop would
        // give some 4000 ms, which the bound of 3000 rejects.
        QVERIFY2(exported.usedDurationMs >= 800 && exported.usedDurationMs < 3000,
                 qPrintable(QString::number(exported.usedDurationMs)));
        QCOMPARE(exported.totalDurationMs, qint64(1000));
        const qint64 start = parseDurationText(exported.timecodeStart);
        QCOMPARE(parseDurationText(exported.timecodeEnd), start + exported.usedDurationMs);

        QTRY_VERIFY_WITH_TIMEOUT(nothingPlays(), 5000);
        // Attached once all is quiet, so a stop counted here comes from the replay and not from
        // the recorded run.
        QSignalSpy stops(intro.data(), &Clip::needStop);
        QElapsedTimer replay;
        replay.start();
        press(QStringLiteral("Jouer conduite"));
        QTRY_COMPARE_WITH_TIMEOUT(stops.size(), 1, 10000);
        const qint64 stoppedAt = replay.elapsed();
        // With a start of 200 ms the stop is due near 1200 ms and accepted up to 3200 ms; the end
        // of the recording would have put it near 4200 ms.
        QVERIFY2(stoppedAt < start + 3000, qPrintable(QString::number(stoppedAt)));
        // Its one entry has an end, so the replay finishes without the operator.
        QTRY_VERIFY(!dock()->isReplaying());
    }
};

ORV_TEST_MAIN(TestConduiteDeclarationEnds)
#include "tst_conduitedeclarationends.moc"
