/*
 * Takes one main window through the life of a show: clips fired by GO while the running order
 * records, a save, a load and a replay. A second test edits a saved show so that its entry holds
 * values out of range, then loads and replays that. File dialogs are answered with whatever path
 * m_show holds at that moment, which is how load() finds the file just saved. The second test uses
 * the window left by the first, or builds one when it runs alone. The dock is worked through the
 * texts of its buttons and its status label, so a change of wording breaks the tests.
 */
#include "OrvTest.h"

#include "../../audio/AudioTestFiles.h"
#include "../MainWindowRig.h"
#include "../WindowResponds.h"

#include "audio/PlayerAudio.h"
#include "core/Utility.h"
#include "cues/Clip.h"
#include "cues/TableauCue.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"
#include "windows/runningorder/ConduiteDeclarationDock.h"
#include "windows/runningorder/ConduiteDeclarationEntry.h"
#include "windows/runningorder/ConduiteDeclarationModel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

// A three-scene audio show on the null output device: recorded by GO,
// saved while recording, opened again and replayed by the running order.
class TestConduiteDeclarationEndToEnd : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    QTemporaryDir m_dir;
    // The hook reads this member when it is called, so a new path set here takes effect at the
    // next dialog.
    QString m_show;
    std::unique_ptr<MainWindow> m_window;

    // Matches the whole visible text. Returns null when no button of the dock shows that text at
    // the moment, which press reports as a failure.
    QPushButton *button(const QString &text) const
    {
        for (QPushButton *found : m_window->conduiteDeclarationDock()->findChildren<QPushButton *>()) {
            if (found->text() == text)
                return found;
        }
        return nullptr;
    }
    void press(const QString &text)
    {
        // A failed check returns from press and not from the calling test, which goes on to its
        // own next check.
        QPushButton *found = button(text);
        QVERIFY2(found && found->isEnabled(), qPrintable(text));
        found->click();
    }
    // Finds the label by the words that its idle and replay texts share. An empty result means
    // that no label holds them, and the comparison in the caller then fails.
    QString status() const
    {
        for (QLabel *label : m_window->conduiteDeclarationDock()->findChildren<QLabel *>()) {
            if (label->text().contains(QStringLiteral("entrée(s)")))
                return label->text();
        }
        return QString();
    }

private slots:
    // Creates no window: the tests do that, and they need the hook, the dialogs and the startup
    // preparation in place before it.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_show = m_dir.filePath(QStringLiteral("trois scenes.orv"));
        Utility::setFileDialogHook([this](bool, int, const QString &, const QString &) { return m_show; });
        m_dialogs.install();
        MainWindowRig::prepareStartup();
    }

    void cleanupTestCase()
    {
        // The window is still null when no test got as far as creating one.
        if (m_window && m_window->mixer())
            m_window->mixer()->stopAll();
        m_window.reset();
        Utility::setFileDialogHook(nullptr);
    }

    // The recording supplies the reference for all that follows: the start texts are compared with
    // the reopened show, and the same starts in ms give the earliest time at which each clip may
    // be replayed.
    void recordSaveOpenAndReplay()
    {
        m_window = std::make_unique<MainWindow>();
        MainWindow &window = *m_window;
        QVERIFY(MainWindowRig::routeToNullDevice(&window));
        TableauCue *table = window.tableauCue();
        const QString file = m_dir.filePath(QStringLiteral("tone.wav"));
        // 20 s is far longer than the gaps between the GOs, so no clip is expected to end by
        // itself: the next GO closes an entry, and the last one is still open at the save.
        const auto data = AudioTestFiles::makeShorts(48000 * 20, 2, [](int, int) { return 0.25; });
        QVERIFY(AudioTestFiles::writeShorts(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, data));
        while (table->rowCount() > 3)
            table->deleteSceneCmd(table->rowCount() - 1);
        while (table->rowCount() < 3)
            table->addSceneCmd(-1, -1, QJsonObject());
        // The three clips share column 0, so each start takes the place of the clip before it.
        for (int row = 0; row < 3; ++row) {
            QJsonObject clip;
            clip.insert(QStringLiteral("filepath"), file);
            table->createClipAction(row, 0, Utility::Audio, clip);
        }
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        ConduiteDeclarationDock *dock = window.conduiteDeclarationDock();
        QVERIFY(dock);
        press(QStringLiteral("Démarrer enregistrement conduite"));
        QVERIFY(dock->isRecording());
        // Set once, before the loop. Each GO moves on to the next row, as the rows 0, 1 and 2
        // found in the entries confirm.
        table->setPressetAt(0);
        for (int go = 0; go < 3; ++go) {
            // Keeps the starts apart, so that their order and the replay times can be told from
            // one another.
            QTest::qWait(300);
            QTest::keyClick(&window, Qt::Key_Space);
            QTRY_COMPARE_WITH_TIMEOUT(dock->model()->rowCount(), go + 1, 10000);
        }
        // Saved while recording: the file says so, the reopened show does not record.
        window.saveAs(m_show);
        QFile saved(m_show);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // This searches the raw text, so the space after the colon counts: Qt writes it in
        // indented JSON and leaves it out in the compact form.
        QVERIFY(saved.readAll().contains("\"conduiteDeclarationRecording\": true"));
        saved.close();
        press(QStringLiteral("Arrêter enregistrement conduite"));

        // A copy, since load() below fills the same model again.
        const QList<ConduiteDeclarationEntry> recorded = dock->model()->entries();
        QCOMPARE(recorded.size(), 3);
        QList<qint64> starts;
        for (int row = 0; row < 3; ++row) {
            const ConduiteDeclarationEntry &entry = recorded.at(row);
            // This text names the cell of the entry. showTimeBeyondTheLimit writes the same form
            // by hand.
            QCOMPARE(entry.comment, QStringLiteral("row=%1 column=0").arg(row));
            bool ok = false;
            starts << parseDurationText(entry.timecodeStart, &ok);
            QVERIFY2(ok, qPrintable(entry.timecodeStart));
            if (row > 0)
                QVERIFY(starts.at(row) > starts.at(row - 1));
        }
        // The next start in the column closed each of the first two.
        QCOMPARE(recorded.at(0).timecodeEnd, recorded.at(1).timecodeStart);
        QCOMPARE(recorded.at(1).timecodeEnd, recorded.at(2).timecodeStart);
        window.mixer()->stopAll();

        window.load();
        // A show within the limits opens without a message; the other test expects exactly one.
        QVERIFY(m_dialogs.asked.isEmpty());
        // Asked for again, so that the code below does not depend on the table from before the
        // load.
        table = window.tableauCue();
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(dock->model()->rowCount(), 3);
        QVERIFY(!dock->isRecording());
        QVERIFY(!dock->isReplaying());
        QCOMPARE(status(), QStringLiteral("En attente - 3 entrée(s)"));
        // Saved before the recording stopped: the last entry is still open.
        for (int row = 0; row < 3; ++row)
            QCOMPARE(dock->model()->entryAt(row).timecodeStart, recorded.at(row).timecodeStart);
        QVERIFY(dock->model()->entryAt(2).timecodeEnd.isEmpty());

        QList<int> played;
        // Times in ms since the replay was started. They are compared with nine tenths of the
        // recorded start: a clip recorded at 1000 ms may play from 900 ms on.
        QList<qint64> playedAt;
        QElapsedTimer replay;
        for (int row = 0; row < 3; ++row) {
            const QPointer<Clip> clip = table->clipAt(row, 0);
            QVERIFY(clip);
            connect(clip, &Clip::needPlay, this, [&played, &playedAt, &replay](const QVariantHash &, int r, int, bool) {
                played << r;
                playedAt << replay.elapsed();
            });
        }
        // Started before the press, so a measured time includes the click and cannot make a clip
        // look earlier than it was.
        replay.start();
        press(QStringLiteral("Jouer conduite"));
        QVERIFY(dock->isReplaying());
        QTRY_COMPARE_WITH_TIMEOUT(played.size(), 3, 30000);
        QCOMPARE(played, (QList<int>{0, 1, 2}));
        // Never ahead of the recording (a timer may fire a little early).
        for (int row = 0; row < 3; ++row)
            QVERIFY2(playedAt.at(row) >= starts.at(row) * 9 / 10, qPrintable(QString::number(playedAt.at(row))));
        // The signals show that the clips were asked to play; this looks at the player of column 0
        // to see that the clip of row 2 is the one it holds.
        PlayerAudio *player = qobject_cast<PlayerAudio *>(Mixer::trackAt(0)->player().data());
        QVERIFY(player);
        QTRY_COMPARE(player->clipRowOfChannel(player->newChannel()), 2);
        // The last entry has no end: the replay waits for the operator.
        QVERIFY(dock->isReplaying());
        QCOMPARE(status(), QStringLiteral("Replay actif - 3 entrée(s)"));
        press(QStringLiteral("Stop conduite"));
        QVERIFY(!dock->isReplaying());
        QCOMPARE(status(), QStringLiteral("En attente - 3 entrée(s)"));
        window.mixer()->stopAll();
        // The path is held statically and would outlast this test.
        Utility::setProjectPath(QString());
    }

    // A show whose running order holds a show time and a duration far
    // beyond what the dock takes: the opening names both, the replay plays
    // the entry at once and stops it after its total duration, and the
    // window goes on answering OSC and GO.
    void showTimeBeyondTheLimit()
    {
        if (!m_window) {
            m_window = std::make_unique<MainWindow>();
            QVERIFY(MainWindowRig::routeToNullDevice(m_window.get()));
            m_window->show();
            QApplication::setActiveWindow(m_window.get());
            QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        }
        MainWindow &window = *m_window;
        TableauCue *table = window.tableauCue();
        const QString file = m_dir.filePath(QStringLiteral("short.wav"));
        const auto data = AudioTestFiles::makeShorts(48000 * 5, 2, [](int, int) { return 0.25; });
        QVERIFY(AudioTestFiles::writeShorts(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, data));
        if (table->rowCount() < 1)
            table->addSceneCmd(-1, -1, QJsonObject());
        QJsonObject clip;
        clip.insert(QStringLiteral("filepath"), file);
        table->createClipAction(0, 0, Utility::Audio, clip);
        QVERIFY(table->clipAt(0, 0));

        // The show as the window saves it, with one entry of the dock's
        // section replaced.
        m_show = m_dir.filePath(QStringLiteral("hors limites.orv"));
        window.saveAs(m_show);
        QFile saved(m_show);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QJsonObject show = QJsonDocument::fromJson(saved.readAll()).object();
        saved.close();
        const QString dockKey = QStringLiteral("conduiteDeclarationDockWidget");
        QJsonObject section = show.value(dockKey).toObject();
        // A missing key gives an empty object without any error. This check makes sure that the
        // section is the one the window wrote, not a new one begun here.
        QVERIFY(section.contains(QStringLiteral("floating")));
        ConduiteDeclarationEntry entry;
        entry.cueName = QStringLiteral("short");
        // Read as hours, this is 1.08e19 ms, more than a signed 64-bit integer can hold (about
        // 9.22e18), so the conversion itself would overflow, not just the limit.
        entry.timecodeStart = QStringLiteral("3000000000000:00:00");
        // Shorter than the 5 s file, so the replay has to stop the clip while it still plays.
        entry.totalDurationMs = 1500;
        entry.comment = QStringLiteral("row=0 column=0");
        QJsonObject entryJson = entry.toJson();
        // Put in as a floating-point number, which the message quotes as 9e+18. This one fits in
        // 64 bits but lies far beyond the limit.
        entryJson.insert(QStringLiteral("usedDurationMs"), 9e18);
        section.insert(QStringLiteral("conduiteDeclarationEntries"), QJsonArray{entryJson});
        // value() gave a copy of the section, so the edited one has to be put back into the show.
        show.insert(dockKey, section);
        QVERIFY(saved.open(QIODevice::WriteOnly | QIODevice::Truncate));
        saved.write(QJsonDocument(show).toJson());
        // Closing writes out what is still buffered, before load() reads the file.
        saved.close();

        // Drops messages from earlier steps, so that the count below belongs to this load.
        m_dialogs.asked.clear();
        window.load();
        table = window.tableauCue();
        ConduiteDeclarationDock *dock = window.conduiteDeclarationDock();
        QCOMPARE(dock->model()->rowCount(), 1);
        QCOMPARE(m_dialogs.asked.size(), 1);
        const QString named = m_dialogs.asked.first().informativeText;
        // The limit 596:31:23.647 is 2147483647 ms, the largest signed 32-bit number. Both
        // findings are expected in the same message.
        QVERIFY2(named.contains(QStringLiteral("Running order entry 1: usedDurationMs 9e+18 lies beyond "
                                               "596:31:23.647: read as 0")),
                 qPrintable(named));
        QVERIFY2(named.contains(QStringLiteral("Running order entry 1: timecodeStart \"3000000000000:00:00\" lies "
                                               "beyond 596:31:23.647: the replay reads it as 0")),
                 qPrintable(named));
        // The model keeps the text as it was in the file, although the replay counts it as 0.
        QCOMPARE(dock->model()->entryAt(0).timecodeStart, QStringLiteral("3000000000000:00:00"));

        const QPointer<Clip> played = table->clipAt(0, 0);
        QVERIFY(played);
        // Both spies are in place before the press, because an entry that starts at 0 plays at
        // once.
        QSignalSpy plays(played.data(), &Clip::needPlay);
        QSignalSpy stops(played.data(), &Clip::needStop);
        press(QStringLiteral("Jouer conduite"));
        QVERIFY(dock->isReplaying());
        QTRY_COMPARE_WITH_TIMEOUT(plays.size(), 1, 10000);
        // The used duration was read as 0 and the entry has no end, so the total duration of 1500
        // ms decides when the clip stops.
        QTRY_COMPARE_WITH_TIMEOUT(stops.size(), 1, 10000);
        QTRY_VERIFY(!dock->isReplaying());
        QCOMPARE(status(), QStringLiteral("En attente - 1 entrée(s)"));

        QVERIFY(WindowResponds::goPlays(&window, 0));
        QVERIFY(WindowResponds::oscAnswers(&window));
        window.mixer()->stopAll();
        Utility::setProjectPath(QString());
    }
};

ORV_TEST_MAIN(TestConduiteDeclarationEndToEnd)
#include "tst_conduitedeclarationendtoend.moc"
