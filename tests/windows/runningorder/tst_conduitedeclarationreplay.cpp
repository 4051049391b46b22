/*
 * Runs a recorded conduite through the dock's own buttons and checks which cells are clicked, in
 * what order and at what time. Each test gets a fresh cue table, window and dock, plus a clock
 * that moves only when the test sets it. Entries come from recording real clips or are handed to
 * recordCueEvent(), and clips are made through clipAt(), which logs their button presses in
 * m_clicks with the clock's time. A test then starts the replay, steps it with tick() and compares
 * the log. Clips have to exist before the replay starts, because the schedule is built at that
 * moment.
 */
#include "OrvTest.h"

#include "../ConduiteDeclarationRig.h"

#include "../../cues/CueTableRig.h"

#include "core/Utility.h"
#include "cues/Clip.h"
#include "windows/runningorder/ConduiteDeclarationDock.h"
#include "windows/runningorder/ConduiteDeclarationModel.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>

#include <limits>
#include <memory>

namespace {

// Leaves the type, title and durations at their defaults; tests that need them set them on the
// result. A comment of the form "row=R column=C" ties the entry to a cell, and without one the
// replay has to find the clip by name or title.
ConduiteDeclarationEntry entryFor(const QString &name, const QString &start, const QString &end,
                                  const QString &comment = QString())
{
    ConduiteDeclarationEntry entry;
    entry.cueName = name;
    entry.timecodeStart = start;
    entry.timecodeEnd = end;
    entry.comment = comment;
    return entry;
}

// The Play and Stop buttons of a cell, which the replay clicks.
struct ClipButtons : Clip
{
    // Naming the member through the derived class satisfies protected access, while the pointer
    // still has Clip's type. It can therefore be applied to any Clip, and no ClipButtons object is
    // ever created.
    static QPushButton *play(Clip *clip) { return (clip->*(&ClipButtons::playButton))(); }
    static QPushButton *stop(Clip *clip) { return (clip->*(&ClipButtons::stopButton))(); }
};

} // namespace

// The replay of a running order: clips of a real cue table, clicked at the
// recorded times of a stepped clock.
class TestConduiteDeclarationReplay : public QObject
{
    Q_OBJECT

    std::unique_ptr<CueTableRig> m_rig;
    std::unique_ptr<QMainWindow> m_window;
    // Owned by m_window as its parent, so it dies with the window and cleanup() only clears the
    // pointer.
    ConduiteDeclarationDock *m_dock = nullptr;
    // The dock keeps the address of this member, so init() resets its value in place instead of
    // making a new clock.
    StepClock m_clock;
    // "play r,c @ms" / "stop r,c @ms", in the order the buttons were pressed.
    QStringList m_clicks;

    ConduiteDeclarationModel *model() const { return m_dock->model(); }

    // Returns null when the cell got no clip, so callers wrap the call in QVERIFY. An empty name
    // leaves the clip with the name it was created with.
    Clip *clipAt(int row, int column, const QString &name = QString(), int type = Utility::Audio)
    {
        m_rig->table->createClipAction(row, column, type);
        Clip *clip = m_rig->clip(row, column);
        if (!clip)
            return nullptr;
        if (!name.isEmpty())
            clip->setName(name);
        // The pressed signal fires as the button goes down, so the logged time is that of the step
        // that clicked it, not that of the release settle() waits for. With the dock as context
        // object, the connection ends when the dock is destroyed.
        connect(ClipButtons::play(clip), &QPushButton::pressed, m_dock, [this, row, column] {
            m_clicks << QStringLiteral("play %1,%2 @%3").arg(row).arg(column).arg(m_clock.ms);
        });
        connect(ClipButtons::stop(clip), &QPushButton::pressed, m_dock, [this, row, column] {
            m_clicks << QStringLiteral("stop %1,%2 @%3").arg(row).arg(column).arg(m_clock.ms);
        });
        // Recording, as the main window links every clip.
        ConduiteDeclarationDock *conduite = m_dock;
        // These links stay in place during a replay too, which is what lets recordedEntryReplays()
        // prove that replayed clips add no rows.
        connect(clip, &Clip::needPlay, conduite,
                [conduite, clip](const QVariantHash &, int r, int c, bool) { conduite->recordCueEvent(clip, r, c); });
        connect(clip, &Clip::needStop, conduite,
                [conduite, clip](int r, int c, qreal, qreal) { conduite->recordCueStop(clip, r, c); });
        return clip;
    }
    // Steps the clock and lets the replay carry out what is due, then lets
    // the clicked buttons come back up.
    void tick(qint64 ms)
    {
        m_clock.ms = ms;
        // Called by name through the meta-object. Dock and test share a thread, so the slot has
        // finished before settle() starts.
        QMetaObject::invokeMethod(m_dock, "processReplayTick");
        settle();
    }
    // Waits in the event loop until no Play or Stop button is down. Without it, a later click
    // could meet a button that is still pressed from the step before.
    void settle()
    {
        // The copy keeps the loop steady while events run, and the null check below skips a clip
        // deleted in the meantime.
        const auto clips = m_rig->table->allClips();
        for (const QPointer<Clip> &clip : clips) {
            if (clip)
                QTRY_VERIFY(!ClipButtons::play(clip)->isDown() && !ClipButtons::stop(clip)->isDown());
        }
    }
    // Clicks as the operator would, so a missing or disabled button fails the test. Tests that
    // must get past a disabled button invoke the slot by name instead.
    void press(const QString &text)
    {
        QPushButton *found = button(m_dock, text);
        QVERIFY2(found, qPrintable(text));
        QVERIFY2(found->isEnabled(), qPrintable(text));
        found->click();
    }
    // A button that does not exist counts as disabled, so the text must match the dock's label
    // exactly, accents included.
    bool enabled(const QString &text) const
    {
        QPushButton *found = button(m_dock, text);
        return found && found->isEnabled();
    }
    // Recognises the status label by the "entrée(s)" that ends its text, and gives an empty string
    // when no label has it.
    QString status() const
    {
        for (QLabel *label : m_dock->findChildren<QLabel *>()) {
            if (label->text().contains(QStringLiteral("entrée(s)")))
                return label->text();
        }
        return QString();
    }

private slots:
    void initTestCase()
    {
        registerCueKinds();
        Utility::setProjectPath(QString());
    }
    void init()
    {
        m_rig = std::make_unique<CueTableRig>();
        // The tests address rows 0 to 5 and columns 0 to 2 of this table.
        m_rig->build({Utility::Audio, Utility::Audio, Utility::Video}, 6);
        m_window = std::make_unique<QMainWindow>();
        auto *central = new QWidget(m_window.get());
        m_window->setCentralWidget(central);
        // The dock looks for the table in the window it was made in, so the table has to sit under
        // that window.
        m_rig->table->setParent(central);
        m_dock = new ConduiteDeclarationDock(m_window.get());
        m_window->addDockWidget(Qt::BottomDockWidgetArea, m_dock);
        m_clock = StepClock();
        m_dock->setClock(&m_clock);
        m_clicks.clear();
    }
    void cleanup()
    {
        // Undoes the debug rule of missingClips(). Doing it here covers a test that stops at a
        // failed check.
        QLoggingCategory::setFilterRules(QString());
        // The rig owns the table.
        m_rig->table->setParent(nullptr);
        // The window deletes its children, the dock among them. Had the table not been detached
        // first, it would be destroyed here and then released again by the rig.
        m_window.reset();
        m_dock = nullptr;
        m_rig.reset();
    }

    // A recorded clip is clicked to play and to stop at its show times,
    // counted from the start of the replay; then the dock goes idle.
    void recordedEntryReplays()
    {
        Clip *clip = clipAt(3, 1);
        QVERIFY(clip);
        m_clock.ms = 0;
        press(QStringLiteral("Démarrer enregistrement conduite"));
        QVERIFY(!enabled(QStringLiteral("Jouer conduite")));
        m_clock.ms = 5000;
        // Called on the clip and not through its button, so recording leaves m_clicks empty for
        // the replay check further down.
        clip->play();
        m_clock.ms = 12500;
        clip->stop();
        press(QStringLiteral("Arrêter enregistrement conduite"));
        QCOMPARE(model()->rowCount(), 1);
        QCOMPARE(model()->entryAt(0).timecodeStart, QStringLiteral("00:00:05.000"));
        QCOMPARE(model()->entryAt(0).timecodeEnd, QStringLiteral("00:00:12.500"));

        // Starting at 100000 shows that times are relative to the start: the play recorded at 5000
        // is due at 105000 and the stop recorded at 12500 at 112500.
        m_clock.ms = 100000;
        QVERIFY(!enabled(QStringLiteral("Stop conduite")));
        press(QStringLiteral("Jouer conduite"));
        QVERIFY(m_dock->isReplaying());
        QCOMPARE(status(), QStringLiteral("Replay actif - 1 entrée(s)"));
        QVERIFY(!enabled(QStringLiteral("Jouer conduite")));
        QVERIFY(!enabled(QStringLiteral("Démarrer enregistrement conduite")));
        QVERIFY(enabled(QStringLiteral("Stop conduite")));
        // One millisecond early must do nothing; the same is checked before the stop.
        tick(104999);
        QVERIFY(m_clicks.isEmpty());
        tick(105000);
        QCOMPARE(m_clicks, QStringList{QStringLiteral("play 3,1 @105000")});
        tick(112499);
        QCOMPARE(m_clicks.size(), 1);
        tick(112500);
        QCOMPARE(m_clicks.last(), QStringLiteral("stop 3,1 @112500"));
        // Carrying out the last action ends the replay within that same tick.
        QVERIFY(!m_dock->isReplaying());
        QCOMPARE(status(), QStringLiteral("En attente - 1 entrée(s)"));
        QVERIFY(enabled(QStringLiteral("Jouer conduite")));
        // The replay records nothing.
        QCOMPARE(model()->rowCount(), 1);
    }

    // Show times and their fallbacks, as the replay reads them.
    void showTimes_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<qint64>("used");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QStringList>("clicks");
        const auto play = [](qint64 ms) { return QStringLiteral("play 0,0 @%1").arg(ms); };
        const auto stop = [](qint64 ms) { return QStringLiteral("stop 0,0 @%1").arg(ms); };
        // 60000 + 5000 + 250 gives 65250, and the end may leave out its milliseconds.
        QTest::newRow("full") << "00:01:05.250" << "00:01:06" << qint64(0) << qint64(0)
                              << QStringList{play(65250), stop(66000)};
        QTest::newRow("minutes") << "1:05" << "1:06.5" << qint64(0) << qint64(0)
                                 << QStringList{play(65000), stop(66500)};
        // 3600000 + 120000 + 3400 gives 3723400, as ".4" is a fraction of a second and not 4 ms.
        // Without an end, the total of 1000 sets the stop.
        QTest::newRow("hours") << "01:02:03.4" << "" << qint64(0) << qint64(1000)
                               << QStringList{play(3723400), stop(3724400)};
        // A bare number counts as seconds and may exceed 59.
        QTest::newRow("plain seconds") << "90" << "1:40" << qint64(0) << qint64(0)
                                       << QStringList{play(90000), stop(100000)};
        QTest::newRow("decimal seconds") << "2.5" << "" << qint64(500) << qint64(0)
                                         << QStringList{play(2500), stop(3000)};
        // The used duration wins over the total: 2000 + 3000 and not 2000 + 9000.
        QTest::newRow("used time") << "00:00:02.000" << "" << qint64(3000) << qint64(9000)
                                   << QStringList{play(2000), stop(5000)};
        QTest::newRow("total time") << "00:00:02.000" << "" << qint64(0) << qint64(4000)
                                    << QStringList{play(2000), stop(6000)};
        // An end of 3000 lies before the start of 4000 and is dropped, so the stop is 4000 + 1500.
        QTest::newRow("end before start") << "00:00:04" << "00:00:03" << qint64(1500) << qint64(0)
                                          << QStringList{play(4000), stop(5500)};
        // An unreadable start becomes 0, and an unreadable end counts as no end.
        QTest::newRow("unreadable") << "1:x" << "abc" << qint64(0) << qint64(700)
                                    << QStringList{play(0), stop(700)};
        // Four parts are not a time, so the start reads as 0. With no end and no duration, only
        // the play is scheduled.
        QTest::newRow("four parts") << "1:2:3:4" << "" << qint64(0) << qint64(0) << QStringList{play(0)};
        // Beyond 596:31:23.647 a show time reads as 0 and a duration as none.
        QTest::newRow("start beyond the limit") << "3000000000000:00:00" << "" << qint64(0) << qint64(700)
                                                << QStringList{play(0), stop(700)};
        // 596:31:23.647 is 2147483647 ms, the largest 32-bit signed value, and is still accepted
        // as a start. The huge used duration is ignored in favour of the total, and the stop at
        // 2147484647 needs 64-bit arithmetic.
        QTest::newRow("duration beyond the limit")
            << "596:31:23.647" << "" << std::numeric_limits<qint64>::max() << qint64(1000)
            << QStringList{play(2147483647), stop(2147484647)};
    }
    void showTimes()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(qint64, used);
        QFETCH(qint64, total);
        QFETCH(QStringList, clicks);
        QVERIFY(clipAt(0, 0, QStringLiteral("Ouverture")));
        // Has no cell comment, so the clip is found by its name.
        ConduiteDeclarationEntry entry = entryFor(QStringLiteral("Ouverture"), start, end);
        entry.usedDurationMs = used;
        entry.totalDurationMs = total;
        m_dock->recordCueEvent(entry);
        press(QStringLiteral("Jouer conduite"));
        for (const QString &click : clicks) {
            // The clock stands at 0 when the replay starts, so the number after "@" is also the
            // show time. Ticking one millisecond before it first would give an early click a
            // different stamp and fail the comparison.
            const qint64 at = click.section(QLatin1Char('@'), 1).toLongLong();
            tick(at - 1);
            tick(at);
        }
        QCOMPARE(m_clicks, clicks);
        // Without a stop the replay waits for the operator.
        QCOMPARE(m_dock->isReplaying(), clicks.size() == 1);
    }

    // At one time stops come first, then plays by label, case-sensitively.
    void simultaneousActions()
    {
        QVERIFY(clipAt(0, 0));
        QVERIFY(clipAt(1, 0));
        QVERIFY(clipAt(2, 0));
        m_dock->recordCueEvent(entryFor(QStringLiteral("b"), QStringLiteral("0:02"), QString(),
                                        QStringLiteral("row=1 column=0")));
        m_dock->recordCueEvent(entryFor(QStringLiteral("C"), QStringLiteral("0:02"), QStringLiteral("0:03"),
                                        QStringLiteral("row=2 column=0")));
        m_dock->recordCueEvent(entryFor(QStringLiteral("z"), QStringLiteral("0:01"), QStringLiteral("0:02"),
                                        QStringLiteral("row=0 column=0")));
        press(QStringLiteral("Jouer conduite"));
        tick(1000);
        tick(2000);
        // At 2000 the stop of "z" goes first although it was recorded last. Then "C" comes before
        // "b", because upper-case letters sort before lower-case ones when case counts.
        QCOMPARE(m_clicks, (QStringList{QStringLiteral("play 0,0 @1000"), QStringLiteral("stop 0,0 @2000"),
                                        QStringLiteral("play 2,0 @2000"), QStringLiteral("play 1,0 @2000")}));
        // The row of the latest play is the selected one.
        auto *table = m_dock->findChild<QTableView *>();
        // "b" was recorded first and played last, so row 0 is selected. With no selection,
        // value(0) yields an invalid index whose row is -1, and the check fails cleanly.
        QCOMPARE(table->selectionModel()->selectedRows(0).value(0).row(), 0);
    }

    // The cell first, then a Stop clip for a stop entry, then the names.
    void clipLookup_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("played");
        // The clip named "Final" is in 4,0, yet the cell in the comment decides.
        QTest::newRow("cell wins over name") << "Final" << "audio" << "" << "row=2 column=1" << "2,1";
        // Cell 5,1 is empty, so the name is used, with outer spaces and case ignored.
        QTest::newRow("empty cell, name") << " final " << "audio" << "" << "row=5 column=1" << "4,0";
        QTest::newRow("stop entry") << "Noir" << "Stop" << "" << "row=5 column=0" << "3,1";
        // No clip has the entry's name, so its title is tried, again ignoring case.
        QTest::newRow("title") << "inconnu" << "audio" << "FINAL" << "" << "4,0";
    }
    void clipLookup()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, title);
        QFETCH(QString, comment);
        QFETCH(QString, played);
        QVERIFY(clipAt(2, 1, QStringLiteral("Entracte")));
        QVERIFY(clipAt(3, 1, QStringLiteral("Noir"), Utility::Stop));
        QVERIFY(clipAt(4, 0, QStringLiteral("Final")));
        ConduiteDeclarationEntry entry = entryFor(name, QStringLiteral("0:00"), QString(), comment);
        entry.type = type;
        entry.title = title;
        m_dock->recordCueEvent(entry);
        press(QStringLiteral("Jouer conduite"));
        tick(0);
        // Keeps "play r,c" and drops the time. If nothing was clicked, value(0) is empty and the
        // comparison fails without reading past the list.
        QCOMPARE(m_clicks.value(0).section(QLatin1Char(' '), 0, 1), QStringLiteral("play ") + played);
    }

    // Entries without a clip are left out and logged; a clip gone during the
    // replay loses its actions and the replay goes on.
    void missingClips()
    {
        // The expected messages are debug output; with the category off they would never arrive,
        // and the ignoreMessage() calls would fail the test.
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.ui.debug=true"));
        QVERIFY(clipAt(0, 0));
        QPointer<Clip> doomed = clipAt(1, 0);
        QVERIFY(doomed);
        m_dock->recordCueEvent(entryFor(QStringLiteral("fantome"), QStringLiteral("0:00"), QStringLiteral("0:01"),
                                        QStringLiteral("row=5 column=2")));
        m_dock->recordCueEvent(entryFor(QStringLiteral("un"), QStringLiteral("0:01"), QStringLiteral("0:04"),
                                        QStringLiteral("row=0 column=0")));
        m_dock->recordCueEvent(entryFor(QStringLiteral("deux"), QStringLiteral("0:02"), QStringLiteral("0:03"),
                                        QStringLiteral("row=1 column=0")));
        // Each expected message has to be announced before the step that logs it.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("replay clip not found.*fantome")));
        // "un" and "deux" bring a play and a stop each, which makes 4; "fantome" has an empty cell
        // and an unknown name and brings none.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("replay schedule built actions= 4")));
        press(QStringLiteral("Jouer conduite"));
        tick(1000);
        m_rig->table->deleteClipAction(1, 0);
        // Carries out the pending deletion at once, so that the clip is really gone before the
        // next tick.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(doomed.isNull());
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("replay action skipped, clip null label= \"deux\" isStop= false")));
        // The play and the stop of the lost clip are skipped one by one, each with its own message
        // at its own time.
        tick(2000);
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("replay action skipped, clip null label= \"deux\" isStop= true")));
        tick(3000);
        tick(4000);
        QCOMPARE(m_clicks, (QStringList{QStringLiteral("play 0,0 @1000"), QStringLiteral("stop 0,0 @4000")}));
        QVERIFY(!m_dock->isReplaying());
    }

    // No clip at all: the replay does not start.
    void nothingToReplay()
    {
        m_dock->recordCueEvent(entryFor(QStringLiteral("fantome"), QStringLiteral("0:00"), QString()));
        press(QStringLiteral("Jouer conduite"));
        QVERIFY(!m_dock->isReplaying());
        QCOMPARE(status(), QStringLiteral("En attente - 1 entrée(s)"));
    }

    // An entry without end waits for "Stop conduite", which stops once each
    // clip the replay started and did not stop.
    void stopConduiteStopsWhatStillPlays()
    {
        QVERIFY(clipAt(0, 0));
        QVERIFY(clipAt(1, 0));
        m_dock->recordCueEvent(entryFor(QStringLiteral("sans fin"), QStringLiteral("0:00"), QString(),
                                        QStringLiteral("row=0 column=0")));
        m_dock->recordCueEvent(entryFor(QStringLiteral("court"), QStringLiteral("0:00"), QStringLiteral("0:01"),
                                        QStringLiteral("row=1 column=0")));
        press(QStringLiteral("Jouer conduite"));
        tick(0);
        tick(1000);
        // Long after the last scheduled action the replay is still active, because the clip in 0,0
        // was played and never stopped.
        tick(60000);
        QVERIFY(m_dock->isReplaying());
        QCOMPARE(status(), QStringLiteral("Replay actif - 2 entrée(s)"));
        press(QStringLiteral("Stop conduite"));
        settle();
        QVERIFY(!m_dock->isReplaying());
        // "court" sorts before "sans fin", so 1,0 plays first although it was recorded second. It
        // already stopped at 1000, so the button at 60000 stops only 0,0.
        QCOMPARE(m_clicks, (QStringList{QStringLiteral("play 1,0 @0"), QStringLiteral("play 0,0 @0"),
                                        QStringLiteral("stop 1,0 @1000"), QStringLiteral("stop 0,0 @60000")}));
        QCOMPARE(status(), QStringLiteral("En attente - 2 entrée(s)"));
    }

    // Replay and recording exclude each other.
    void replayAndRecording()
    {
        QVERIFY(clipAt(0, 0));
        m_dock->recordCueEvent(entryFor(QStringLiteral("un"), QStringLiteral("0:00"), QString(),
                                        QStringLiteral("row=0 column=0")));
        press(QStringLiteral("Démarrer enregistrement conduite"));
        QVERIFY(!enabled(QStringLiteral("Jouer conduite")));
        // Bypasses the disabled button to show that the slot itself refuses while recording.
        QMetaObject::invokeMethod(m_dock, "playConduite");
        QVERIFY(!m_dock->isReplaying());
        QVERIFY(m_dock->isRecording());
        press(QStringLiteral("Arrêter enregistrement conduite"));

        press(QStringLiteral("Jouer conduite"));
        tick(0);
        QCOMPARE(m_clicks, QStringList{QStringLiteral("play 0,0 @0")});
        // Recording asked for in the middle of a replay ends the replay first.
        m_clock.ms = 500;
        // The start button is disabled during a replay, so the slot is invoked by name. Ending the
        // replay also stops the clip it left playing, at the current 500.
        QMetaObject::invokeMethod(m_dock, "startRecording");
        settle();
        QVERIFY(!m_dock->isReplaying());
        QVERIFY(m_dock->isRecording());
        QCOMPARE(m_clicks.last(), QStringLiteral("stop 0,0 @500"));
        press(QStringLiteral("Arrêter enregistrement conduite"));

        // A new replay asked for while one runs starts again from 0.
        m_clicks.clear();
        m_clock.ms = 1000;
        press(QStringLiteral("Jouer conduite"));
        tick(1000);
        m_clock.ms = 3000;
        QMetaObject::invokeMethod(m_dock, "playConduite");
        // Lets the Stop button come back up before the next tick presses Play on the same clip.
        settle();
        tick(3000);
        // The restart first stops the clip of the old run, then counts the entry's 0:00 from 3000.
        QCOMPARE(m_clicks, (QStringList{QStringLiteral("play 0,0 @1000"), QStringLiteral("stop 0,0 @3000"),
                                        QStringLiteral("play 0,0 @3000")}));
        QVERIFY(m_dock->isReplaying());
    }

    // A floating dock still finds the table of the window it was made in.
    void floatingDock()
    {
        QVERIFY(clipAt(3, 1, QStringLiteral("Ouverture")));
        m_dock->setFloating(true);
        // A floating dock is its own window, so window() no longer leads to the main window and
        // its table.
        QVERIFY(m_dock->window() != m_window.get());
        // Without a cell comment the clip can only be found by searching the table by name.
        m_dock->recordCueEvent(entryFor(QStringLiteral("ouverture"), QStringLiteral("90"), QStringLiteral("1:40")));
        press(QStringLiteral("Jouer conduite"));
        tick(90000);
        tick(100000);
        QCOMPARE(m_clicks, (QStringList{QStringLiteral("play 3,1 @90000"), QStringLiteral("stop 3,1 @100000")}));
    }

    // Loading a show ends a replay without stopping its clips.
    void loadingEndsTheReplay()
    {
        QVERIFY(clipAt(0, 0));
        m_dock->recordCueEvent(entryFor(QStringLiteral("un"), QStringLiteral("0:00"), QStringLiteral("0:05"),
                                        QStringLiteral("row=0 column=0")));
        press(QStringLiteral("Jouer conduite"));
        tick(0);
        QJsonObject saved;
        m_dock->save(saved);
        QCOMPARE(saved.value(QStringLiteral("conduiteDeclarationReplaying")).toBool(), true);
        // The saved state says a replay was running, but loading it does not start one again.
        m_dock->load(saved);
        QVERIFY(!m_dock->isReplaying());
        // The stop was due at 5000; no new click shows that the old schedule is gone.
        tick(5000);
        QCOMPARE(m_clicks, QStringList{QStringLiteral("play 0,0 @0")});
        QCOMPARE(model()->rowCount(), 1);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after it.
ORV_TEST_MAIN(TestConduiteDeclarationReplay)
#include "tst_conduitedeclarationreplay.moc"
