/*
 * Drives a MainKeyBoard from outside, through its public calls, its signals and the object names
 * of its child widgets, so renaming a child breaks the lookups here. A keypad is built inside the
 * test function that uses it, which keeps button and meter state from passing between tests. For
 * the meters, a test fills a ReadingsState, hands it over through FakeReadings, stops the keypad's
 * own timer and triggers refreshes by hand, then reads the labels and bars. The last test works on
 * process-wide automation singletons, so it hooks them to local objects first and unhooks them at
 * its end.
 */
#include "OrvTest.h"

#include "HandMoves.h"
#include "LogCapture.h"

#include "app/WidgetCreators.h"
#include "automation/AutomationEngine.h"
#include "automation/AutomationRecorder.h"
#include "automation/AutomationRegistry.h"
#include "control/AutomationParameter.h"
#include "core/controls/MainBouton.h"
#include "core/controls/Slider.h"
#include "tracks/AudioTrack.h"
#include "tracks/ManualTrackClock.h"
#include "windows/keyboards/MainKeyBoard.h"
#include "windows/keyboards/ResourceReadings.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

#if defined(Q_OS_LINUX)
#include <ctime>
#endif

namespace {

// Readings a test sets tick by tick.
struct ReadingsState
{
    QList<qint64> cpu;  // one per tick, nanoseconds; -1: the query fails
    QList<qint64> wall; // one per tick, nanoseconds
    // Index into cpu and wall. The test moves it, not the fake, so the CPU time and wall time read
    // during one refresh belong together however often they are asked for.
    int tick = 0;
    int cores = 4;
    QList<ResourceReadings::VideoPlayer> players;
};

// Stands in for the system's readings. It keeps no data of its own: each call looks at the shared
// state afresh, so a change made by the test between two refreshes shows at the next one.
class FakeReadings : public ResourceReadings
{
public:
    explicit FakeReadings(std::shared_ptr<ReadingsState> state)
        : m_state(std::move(state))
    {
    }
    bool processCpuTime(quint64 *nanoseconds) override
    {
        // The default of -1 makes a tick beyond the end of the list a failed query too. On failure
        // the output argument is left unwritten, so the caller has to go by the return value.
        const qint64 value = m_state->cpu.value(m_state->tick, -1);
        if (value < 0)
            return false;
        *nanoseconds = quint64(value);
        return true;
    }
    // A tick without an entry reads as 0, so a test that leaves wall empty has a clock that stands
    // still.
    qint64 wallClock() override { return m_state->wall.value(m_state->tick); }
    int coreCount() override { return m_state->cores; }
    QList<VideoPlayer> videoPlayers() override { return m_state->players; }

private:
    // Shared because the keypad takes ownership of the FakeReadings object, while the test still
    // needs a handle on the state to move the tick and change the players.
    std::shared_ptr<ReadingsState> m_state;
};

// Runs one meter update as a timer tick would, but at once: the keypad lives in the calling
// thread, so the invocation by name is direct and the labels are up to date on return. A renamed
// or no longer invokable method fails here at run time, not at compile time. QVERIFY leaves only
// this helper, the calling test goes on.
void refreshMeters(MainKeyBoard &keys)
{
    QVERIFY(QMetaObject::invokeMethod(&keys, "refreshResourceIndicators"));
}

// Looks among the keypad's direct children only, so timers owned by nested widgets are not picked
// up. The result is null if there is none, and the first match if there are several.
QTimer *resourceTimer(MainKeyBoard &keys)
{
    return keys.findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
}

// The grid that holds the widget, and where.
QString cellOf(const MainKeyBoard &keys, QWidget *widget, int *row, int *column, int *rowSpan)
{
    // The keypad holds several grids, and indexOf finds only items a grid manages itself, so the
    // search goes through each grid until one knows the widget.
    for (QGridLayout *grid : keys.findChildren<QGridLayout *>()) {
        const int index = grid->indexOf(widget);
        if (index < 0)
            continue;
        int columnSpan = 0;
        grid->getItemPosition(index, row, column, rowSpan, &columnSpan);
        return grid->objectName();
    }
    // Not found: the null name matches no expected grid, and row, column and rowSpan keep what the
    // caller put in them.
    return QString();
}

AutomationPoint point(double t, double v)
{
    AutomationPoint p;
    p.timeSec = t;
    p.value = v;
    return p;
}

// The arguments go in by position: first the core count, then the raw load already formatted with
// one decimal. The percent sign after the second marker is literal text.
const QString kCpuTip = QStringLiteral("Charge processeur d'Orvalis normalisee sur %1 coeurs.\n"
                                       "Equivalent charge brute: %2%.");

} // namespace

// The transport keypad on its own: its form, its signals, the cue-mode
// button, the mirror lines, the meters on set readings and on the system's,
// and back to automation.
class TestMainKeyboard : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once, ahead of the test functions, so the creators are registered before
    // the first keypad is built.
    void initTestCase()
    {
        registerWidgetCreators();
    }

    // One row per button. An empty shortcut means the button must have none, and an empty
    // accessible name must be empty on the button as well, as for GoBack and the cue-mode button.
    void form_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("accessible");
        QTest::addColumn<QString>("role"); // empty: none
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("rowSpan");
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<QString>("shortcut");

        QTest::newRow("replay") << "replayButton" << "REPLAY" << "Replay" << "replay" << "gridLayout2" << 0 << 0
                                << 1 << false << "";
        QTest::newRow("pause") << "PauseButton" << "PAUSE" << "Pause" << "pause" << "gridLayout2" << 0 << 1 << 1
                               << true << "";
        // Shift+Escape stays the light keypad's CLEAR.
        QTest::newRow("fade all") << "FadeAllButton" << "FADE ALL" << "FadeAll" << "fadeall" << "gridLayout2" << 0
                                  << 2 << 1 << false << "";
        QTest::newRow("go back") << "GoBackButton" << "GoBack" << "" << "goback" << "gridLayout2" << 1 << 0 << 1
                                 << false << "";
        QTest::newRow("go") << "GoButton" << "GO" << "Go" << "go" << "gridLayout2" << 1 << 1 << 1 << false << "";
        QTest::newRow("stop") << "StopAllButton" << "STOP" << "StopAll" << "stop" << "gridLayout2" << 1 << 2 << 1
                              << false << "Ctrl+Alt+Backspace";
        QTest::newRow("midi") << "MidiButton" << "Midi" << "MidiAffect" << "utility" << "gridLayout_3" << 0 << 1
                              << 1 << true << "";
        QTest::newRow("back to autom") << "AutomBackButton" << "Back To Autom" << "BackToAutom" << "autom"
                                       << "gridLayout_3" << 0 << 2 << 1 << false << "";
        QTest::newRow("cue mode") << "cueModeButton" << "EDIT" << "" << "" << "gridLayout_3" << 0 << 4 << 2 << true
                                  << "";
    }
    // Builds a fresh keypad per row and checks one button in full, from its texts to its cell and
    // shortcut. The lookup is by type as well as name, so a plain QPushButton of the same name
    // would fail.
    void form()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, accessible);
        QFETCH(QString, role);
        QFETCH(QString, grid);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, rowSpan);
        QFETCH(bool, checkable);
        QFETCH(QString, shortcut);

        MainKeyBoard keys;
        QCOMPARE(keys.objectName(), QStringLiteral("MainKeyboard"));
        QCOMPARE(keys.accessibleName(), QStringLiteral("mainKey"));
        auto *button = keys.findChild<MainBouton *>(name);
        QVERIFY(button);
        QCOMPARE(button->text(), text);
        QCOMPARE(button->accessibleName(), accessible);
        QCOMPARE(button->property("transportRole").toString(), role);
        // An unset property and one set to an empty string both read as empty text. Only isValid
        // tells them apart, and a button without a role must not carry the property at all.
        QCOMPARE(button->property("transportRole").isValid(), !role.isEmpty());
        // No cell has negative values, so a lookup that finds nothing cannot pass for row 0,
        // column 0.
        int r = -1, c = -1, span = -1;
        QCOMPARE(cellOf(keys, button, &r, &c, &span), grid);
        QCOMPARE(r, row);
        QCOMPARE(c, column);
        QCOMPARE(span, rowSpan);
        QCOMPARE(button->isCheckable(), checkable);
        // An empty string gives an empty key sequence, which equals the shortcut of a button that
        // has none.
        QCOMPARE(button->shortcut(), QKeySequence(shortcut));

        // The resource panel sits beside the cue-mode button, over both rows.
        auto *panel = keys.findChild<QWidget *>(QStringLiteral("mainKeyboardResourcePanel"));
        QVERIFY(panel);
        QCOMPARE(cellOf(keys, panel, &r, &c, &span), QStringLiteral("gridLayout_3"));
        QCOMPARE(QList<int>({r, c, span}), QList<int>({0, 3, 2}));
    }

    // The button, its shortcut-free key and the slot all fade over 5000.
    void fadeAll_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("button") << true;
        QTest::newRow("needFadeAll") << false;
    }
    void fadeAll()
    {
        QFETCH(bool, byButton);
        MainKeyBoard keys;
        QSignalSpy fade(&keys, &MainKeyBoard::fadeAll);
        if (byButton)
            keys.fadeAllButton()->click();
        else
            keys.needFadeAll();
        QCOMPARE(fade.count(), 1);
        // The fade time travels as the signal's first argument, and both ways in must send the
        // same one.
        QCOMPARE(fade.first().at(0).toDouble(), 5000.0);
        QVERIFY(keys.fadeAllButton()->shortcut().isEmpty());
    }

    // The click has to write one line, emit, then write the second line. The lambda counts the
    // lines while the signal is being delivered, so the expected list holding a single 1 proves
    // both the order and the single emission.
    void stopEmitsOnceAndLogsTwice()
    {
        MainKeyBoard keys;
        QSignalSpy stop(&keys, &MainKeyBoard::stopAll);
        LogCapture log;
        // The lines written by the time the signal goes out.
        QList<int> linesAtSignal;
        // Sender and receiver share a thread, so the lambda runs inside the emission and sees the
        // log exactly as it stands at that moment.
        connect(&keys, &MainKeyBoard::stopAll, &keys, [&]() {
            linesAtSignal << int(log.debugLines().filter(QStringLiteral("[TRANSPORT UI]")).size());
        });
        keys.stopAllButton()->click();
        QCOMPARE(stop.count(), 1);
        const QStringList lines = log.debugLines().filter(QStringLiteral("[TRANSPORT UI]"));
        QCOMPARE(lines, QStringList({QStringLiteral("[TRANSPORT UI] Stop All clicked -> emitting stopAll()"),
                                     QStringLiteral("[TRANSPORT UI] Stop All clicked (log only)")}));
        QCOMPARE(linesAtSignal, QList<int>{1});
    }

    // The button is checkable, so two clicks take it on and off again. The signal argument and the
    // log line must both carry the new state: true, then false.
    void pauseEmitsThenLogs()
    {
        MainKeyBoard keys;
        QSignalSpy pause(&keys, &MainKeyBoard::pause);
        LogCapture log;
        keys.pauseButton()->click();
        keys.pauseButton()->click();
        QCOMPARE(pause.count(), 2);
        QCOMPARE(pause.at(0).at(0).toBool(), true);
        QCOMPARE(pause.at(1).at(0).toBool(), false);
        QCOMPARE(log.debugLines().filter(QStringLiteral("Pause toggled")),
                 QStringList({QStringLiteral("[TRANSPORT UI] Pause toggled: true"),
                              QStringLiteral("[TRANSPORT UI] Pause toggled: false")}));
    }

    // Setting the state from code must not emit, or a caller that only mirrors the mode would
    // trigger a mode change. The click then starts from checked, so its signal carries false.
    void midiCheckedQuietlyClickedLoudly()
    {
        MainKeyBoard keys;
        auto *midi = keys.findChild<MainBouton *>(QStringLiteral("MidiButton"));
        QVERIFY(midi);
        QSignalSpy mode(&keys, &MainKeyBoard::setMidiMode);
        keys.setMidiModeChecked(true);
        QVERIFY(midi->isChecked());
        QCOMPARE(mode.count(), 0);
        midi->click();
        QCOMPARE(mode.count(), 1);
        QCOMPARE(mode.first().at(0).toBool(), false);
    }

    // The keypad starts in EDIT, so the first click must lead to the locked show mode and the
    // second one back. Text, colour, property and signals are checked together because they have
    // to change as one.
    void cueModeButtonFromEdit()
    {
        MainKeyBoard keys;
        auto *button = keys.findChild<MainBouton *>(QStringLiteral("cueModeButton"));
        QVERIFY(button);
        QVERIFY(button->styleSheet().contains(QLatin1String("#d98200")));
        QCOMPARE(button->toolTip(), QStringLiteral("Basculer le mode du TableauCue"));
        // Both signals write into one list, which records their order as well as their values. Two
        // separate spies would not show that the request goes out before the toggle.
        QStringList emitted;
        connect(&keys, &MainKeyBoard::cueEditModeRequested, &keys,
                [&emitted](bool edit) { emitted << QStringLiteral("requested %1").arg(edit ? "true" : "false"); });
        connect(&keys, &MainKeyBoard::cueEditShowToggled, &keys,
                [&emitted](bool edit) { emitted << QStringLiteral("toggled %1").arg(edit ? "true" : "false"); });

        button->click();
        QCOMPARE(button->text(), QStringLiteral("SHOW LOCK"));
        QVERIFY(button->styleSheet().contains(QLatin1String("background:#7a0000")));
        QCOMPARE(button->property("cueEditMode").toBool(), false);
        // The button is checkable, yet it must not stay down after the click: the mode lives in
        // the cueEditMode property and the text, not in the checked state.
        QVERIFY(!button->isChecked());
        QCOMPARE(emitted, QStringList({QStringLiteral("requested false"), QStringLiteral("toggled false")}));

        // The same mode again, or no table to follow: nothing changes.
        const QString sheet = button->styleSheet();
        keys.setCueEditMode(false);
        keys.bindTableauCue(nullptr);
        QCOMPARE(button->text(), QStringLiteral("SHOW LOCK"));
        QCOMPARE(button->styleSheet(), sheet);
        QCOMPARE(emitted.size(), 2);

        // The next click goes back to EDIT from the mode shown.
        button->click();
        QCOMPARE(button->text(), QStringLiteral("EDIT"));
        // Skips the two entries of the first click, so only what the second click emitted is
        // compared.
        QCOMPARE(emitted.mid(2), QStringList({QStringLiteral("requested true"), QStringLiteral("toggled true")}));
    }

    // Switching the mode moves nothing on the keypad.
    void cueModeButtonKeepsItsPlace()
    {
        MainKeyBoard keys;
        keys.resize(900, 120);
        keys.show();
        // Geometry means something only once the window is up and its layouts have run, so the
        // reference rectangle is read after this wait.
        QVERIFY(QTest::qWaitForWindowExposed(&keys));
        auto *button = keys.findChild<MainBouton *>(QStringLiteral("cueModeButton"));
        QVERIFY(button);
        const QRect edit = button->geometry();
        // The width is compared with the size hint in both modes. The longer SHOW LOCK must fit
        // into the very width the button has while it reads EDIT.
        QVERIFY2(edit.width() >= button->sizeHint().width(), "EDIT is cut");
        button->click();
        // A changed text may post a layout request instead of moving widgets at once. Handling the
        // pending events first lets a shift show up before the comparison.
        QCoreApplication::processEvents();
        QCOMPARE(button->text(), QStringLiteral("SHOW LOCK"));
        QCOMPARE(button->geometry(), edit);
        QVERIFY2(button->width() >= button->sizeHint().width(), "SHOW LOCK is cut");
    }

    // The input is trimmed before it is shown and kept as tooltip. If nothing is left, the line
    // shows its prefix with two dashes and the tooltip is empty.
    void mirrors_data()
    {
        QTest::addColumn<bool>("command"); // else the selection line
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("tip");

        QTest::newRow("command, blanks around") << true << " 1 THRU 5 " << "Light cmd 1 THRU 5" << "1 THRU 5";
        QTest::newRow("command, blanks only") << true << "   " << "Light cmd --" << "";
        QTest::newRow("command, empty") << true << "" << "Light cmd --" << "";
        QTest::newRow("selection, text") << false << "\tFixtures 1-3\n" << "Fixtures 1-3" << "Fixtures 1-3";
        QTest::newRow("selection, blanks only") << false << "  " << "Fixtures --" << "";
    }
    void mirrors()
    {
        QFETCH(bool, command);
        QFETCH(QString, input);
        QFETCH(QString, shown);
        QFETCH(QString, tip);
        MainKeyBoard keys;
        auto *label = keys.findChild<QLabel *>(command ? QStringLiteral("lightCommandMirrorLabel")
                                                      : QStringLiteral("lightFixtureSelectionMirrorLabel"));
        QVERIFY(label);
        QCOMPARE(label->text(), command ? QStringLiteral("Light cmd --") : QStringLiteral("Fixtures --"));
        // A former text is replaced, not kept.
        const auto show = [&keys, command](const QString &text) {
            if (command)
                keys.setLightCommandDisplay(text);
            else
                keys.setLightFixtureSelectionDisplay(text);
        };
        // Puts a real text in place first, so that the rows with blank input prove the old text is
        // cleared and not merely that the label was never set.
        show(QStringLiteral("9"));
        show(input);
        QCOMPARE(label->text(), shown);
        QCOMPARE(label->toolTip(), tip);
        QVERIFY(label->wordWrap());
        // A language change shows the same line again, from the tooltip.
        label->setText(QString());
        // The label was emptied just before, so the text can only come back through the keypad's
        // handling of this event. sendEvent delivers it at once, and the event may therefore live
        // on the stack.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&keys, &change);
        QCOMPARE(label->text(), shown);
    }

    // The cpu and wall lists of a row have one entry per refresh, and the expected texts are those
    // after the last one. In cpuTip an empty string demands an empty tooltip, while a null one
    // skips the check. The load is CPU time spent divided by wall time passed and by the core
    // count, shown as a whole number.
    void meters_data()
    {
        QTest::addColumn<QList<qint64>>("cpu");
        QTest::addColumn<QList<qint64>>("wall");
        QTest::addColumn<int>("cores");
        QTest::addColumn<QList<int>>("channels"); // one entry per video player
        QTest::addColumn<QList<double>>("fps");
        QTest::addColumn<QString>("cpuText");
        QTest::addColumn<QString>("cpuTip"); // null: not checked
        QTest::addColumn<int>("cpuBar");
        QTest::addColumn<QString>("gpuText");
        QTest::addColumn<int>("gpuBar");

        using L = QList<qint64>;
        // One second in nanoseconds, the unit of both clocks.
        const qint64 s = 1000000000;
        QTest::newRow("first tick") << L{s} << L{5 * s} << 4 << QList<int>{} << QList<double>{} << "CPU ..."
                                    << "" << 0 << "GPU act. 0%" << 0;
        // 0.5 s of CPU in 1 s is a raw load of 50.0%. Spread over 4 cores it is 12.5%, which
        // rounds up to 13, while the tooltip keeps the raw figure.
        QTest::newRow("500 ms of CPU in 1000 ms on 4 cores")
            << L{s, s + s / 2} << L{0, s} << 4 << QList<int>{} << QList<double>{} << "CPU 13%"
            << kCpuTip.arg(4).arg(QStringLiteral("50.0")) << 13 << "GPU act. 0%" << 0;
        QTest::newRow("no advance") << L{s, s} << L{0, s} << 4 << QList<int>{} << QList<double>{} << "CPU 0%"
                                    << kCpuTip.arg(4).arg(QStringLiteral("0.0")) << 0 << "GPU act. 0%" << 0;
        QTest::newRow("failing source") << L{-1} << L{0} << 4 << QList<int>{} << QList<double>{} << "CPU n/d"
                                        << "Mesure CPU indisponible sur cette plateforme." << 0 << "GPU act. 0%"
                                        << 0;
        // The failed query leaves the sample and its clock as they were.
        QTest::newRow("a failure between two samples")
            << L{s, -1, s + s / 2} << L{0, s / 2, s} << 4 << QList<int>{} << QList<double>{} << "CPU 13%"
            << kCpuTip.arg(4).arg(QStringLiteral("50.0")) << 13 << "GPU act. 0%" << 0;
        // The second reading is lower than the first and becomes the new starting point. The third
        // then counts 0.25 s in 1 s: 25.0% raw, 6.25% over 4 cores, shown as 6. Measured from the
        // first reading the difference would be negative.
        QTest::newRow("CPU time going back resets the sample")
            << L{2 * s, s, s + s / 4} << L{0, s, 2 * s} << 4 << QList<int>{} << QList<double>{} << "CPU 6%"
            << kCpuTip.arg(4).arg(QStringLiteral("25.0")) << 6 << "GPU act. 0%" << 0;
        // Both readings carry the same wall time, so there is no interval to divide by, and the
        // label keeps its waiting text although CPU time went up.
        QTest::newRow("no wall time: nothing shown") << L{0, s} << L{7, 7} << 4 << QList<int>{} << QList<double>{}
                                                     << "CPU ..." << "" << 0 << "GPU act. 0%" << 0;
        // 8 s of CPU in 1 s is 800% raw and 200% over 4 cores. Label and bar stop at 100, but the
        // tooltip still reports 800.0.
        QTest::newRow("more than the cores") << L{0, 8 * s} << L{0, s} << 4 << QList<int>{} << QList<double>{}
                                             << "CPU 100%" << kCpuTip.arg(4).arg(QStringLiteral("800.0")) << 100
                                             << "GPU act. 0%" << 0;
        // A core count of 0 is taken as 1, which avoids a division by zero: 0.5 s in 1 s stays
        // 50%, and the tooltip names 1 core.
        QTest::newRow("no core count") << L{0, s / 2} << L{0, s} << 0 << QList<int>{} << QList<double>{}
                                       << "CPU 50%" << kCpuTip.arg(1).arg(QStringLiteral("50.0")) << 50
                                       << "GPU act. 0%" << 0;
        // The graphics rows need one refresh only, as the figure comes from the players' present
        // state and not from a difference. The CPU label therefore still waits for its second
        // sample.
        QTest::newRow("one channel without frame rate") << L{s} << L{0} << 4 << QList<int>{1} << QList<double>{0.0}
                                                        << "CPU ..." << QString() << 0 << "GPU act. 34%" << 34;
        QTest::newRow("four channels at 60 fps") << L{s} << L{0} << 4 << QList<int>{2, 2}
                                                 << QList<double>{60.0, 60.0} << "CPU ..." << QString() << 0
                                                 << "GPU act. 100%" << 100;
        QTest::newRow("two channels at 30 fps") << L{s} << L{0} << 4 << QList<int>{2} << QList<double>{30.0}
                                                << "CPU ..." << QString() << 0 << "GPU act. 50%" << 50;
        // Next to the 34% of one channel without a frame rate, this row shows that the rate adds
        // to the figure. The cap keeps 120 fps from adding more than 60 would.
        QTest::newRow("over 60 fps counts as 60") << L{s} << L{0} << 4 << QList<int>{1} << QList<double>{120.0}
                                                  << "CPU ..." << QString() << 0 << "GPU act. 51%" << 51;
        // An idle player's frame rate takes no part in the average.
        QTest::newRow("idle player") << L{s} << L{0} << 4 << QList<int>{0, 1} << QList<double>{60.0, 0.0}
                                     << "CPU ..." << QString() << 0 << "GPU act. 34%" << 34;
    }
    void meters()
    {
        QFETCH(QList<qint64>, cpu);
        QFETCH(QList<qint64>, wall);
        QFETCH(int, cores);
        QFETCH(QList<int>, channels);
        QFETCH(QList<double>, fps);
        QFETCH(QString, cpuText);
        QFETCH(QString, cpuTip);
        QFETCH(int, cpuBar);
        QFETCH(QString, gpuText);
        QFETCH(int, gpuBar);

        MainKeyBoard keys;
        QTimer *timer = resourceTimer(keys);
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 1000);
        QVERIFY(!timer->isSingleShot());
        // From here on refreshMeters is the only source of ticks, so the number of updates matches
        // the row exactly.
        timer->stop();
        auto *cpuLabel = keys.findChild<QLabel *>(QStringLiteral("resourceCpuLabel"));
        auto *cpuMeter = keys.findChild<QProgressBar *>(QStringLiteral("resourceCpuBar"));
        auto *gpuLabel = keys.findChild<QLabel *>(QStringLiteral("resourceGpuLabel"));
        auto *gpuMeter = keys.findChild<QProgressBar *>(QStringLiteral("resourceGpuBar"));
        QVERIFY(cpuLabel && cpuMeter && gpuLabel && gpuMeter);

        auto state = std::make_shared<ReadingsState>();
        state->cpu = cpu;
        state->wall = wall;
        state->cores = cores;
        for (int i = 0; i < channels.size(); ++i)
            state->players.append({channels.at(i), fps.at(i)});
        // The keypad owns the fake from now on. A new source also starts the sampling over: the
        // first tick after it has to show the waiting text, not a difference to readings of the
        // former source.
        keys.setResourceReadings(std::make_unique<FakeReadings>(state));
        // Cleared so that an expected empty tooltip speaks of what the refreshes wrote, not of
        // what was there before.
        cpuLabel->setToolTip(QString());
        // The tick in the shared state is itself the loop variable, so each refresh sees the next
        // pair of readings.
        for (state->tick = 0; state->tick < cpu.size(); ++state->tick)
            refreshMeters(keys);

        QCOMPARE(cpuLabel->text(), cpuText);
        if (!cpuTip.isNull())
            QCOMPARE(cpuLabel->toolTip(), cpuTip);
        QCOMPARE(cpuMeter->value(), cpuBar);
        QCOMPARE(gpuLabel->text(), gpuText);
        QCOMPARE(gpuMeter->value(), gpuBar);
    }

    // Checks the numbers in the graphics tooltip, first with no player and then with two. The
    // second refresh picks up the new players through the same FakeReadings object.
    void graphicsTooltip()
    {
        MainKeyBoard keys;
        resourceTimer(keys)->stop();
        auto state = std::make_shared<ReadingsState>();
        state->cpu = {0};
        keys.setResourceReadings(std::make_unique<FakeReadings>(state));
        refreshMeters(keys);
        const QString idle = QStringLiteral("Indicateur d'activite graphique estime a partir des sorties video "
                                            "actives et du debit d'images.\nCanaux video actifs: %1\n"
                                            "FPS moyen: %2\nCe n'est pas un pourcentage GPU macOS direct.");
        auto *label = keys.findChild<QLabel *>(QStringLiteral("resourceGpuLabel"));
        QCOMPARE(label->toolTip(), idle.arg(0).arg(QStringLiteral("0.0")));
        // The channels add up to 3. The frame rate is averaged per player, not per channel: (24 +
        // 25) / 2 gives 24.5, whereas weighting by channels would give 24.3.
        state->players = {{2, 24.0}, {1, 25.0}};
        refreshMeters(keys);
        QCOMPARE(label->toolTip(), idle.arg(3).arg(QStringLiteral("24.5")));
    }

    // The system's readings: a second of work shows.
    void systemCpuTime()
    {
#if defined(Q_OS_LINUX)
        MainKeyBoard keys;
        // Without the timer, the single refresh below covers the whole stretch of work. One
        // refresh suffices for a figure here, so the test relies on the keypad having taken a
        // first sample before it.
        resourceTimer(keys)->stop();
        auto *label = keys.findChild<QLabel *>(QStringLiteral("resourceCpuLabel"));
        QCOMPARE(label->text(), QStringLiteral("CPU ..."));
        // CPU time of the whole process in nanoseconds, read independently of the keypad.
        const auto cpuNow = []() {
            timespec now{};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
            return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
        };
        const qint64 start = cpuNow();
        volatile quint64 work = 0;
        // Waits for a second of CPU time, not of wall time, so a busy machine makes the loop last
        // longer but not do less. The volatile counter keeps the work from being optimised away.
        while (cpuNow() - start < 1000000000)
            work = work + 1;
        refreshMeters(keys);
        // Digits are required, so the waiting text and the text for a failed measurement do not
        // pass. The exact figure depends on the machine: one busy core out of 4 gives about 25%.
        const QRegularExpressionMatch shown = QRegularExpression(QStringLiteral("^CPU (\\d+)%$")).match(label->text());
        QVERIFY2(shown.hasMatch(), qPrintable(label->text()));
        QVERIFY2(shown.captured(1).toInt() > 0, qPrintable(label->text()));
        const QRegularExpressionMatch raw =
            QRegularExpression(QStringLiteral("brute: (\\d+\\.\\d)%")).match(label->toolTip());
        QVERIFY2(raw.hasMatch() && raw.captured(1).toDouble() > 0.0, qPrintable(label->toolTip()));
#else
        QSKIP("the process CPU time is read on Linux only");
#endif
    }

    // A hand move on a driven fader lights Back To Autom; a click brings the
    // curve back once and puts the button out.
    void backToAutomation()
    {
        ManualTrackClock clock;
        AutomationEngine *engine = AutomationEngine::instance();
        AutomationRegistry *registry = AutomationRegistry::instance();
        engine->setClock(&clock);
        // Engine and recorder are singletons that outlive this test, so both get the same
        // hand-driven clock and both are detached from it at the end.
        AutomationRecorder::instance()->setClock(&clock);
        AudioTrack strip;
        strip.setName(QStringLiteral("Piano 1"));
        registry->registerTrack(&strip);
        // The key derives from the strip's name, with the space turned into an underscore, which
        // is why the name is set before the track is registered.
        const QString key = QStringLiteral("/Audio/Piano_1/Volume/Main");
        const auto parameter = registry->parameter(key);
        QVERIFY(parameter);
        auto *fader = qobject_cast<Slider *>(parameter->target());
        QVERIFY(fader);

        MainKeyBoard keys;
        auto *back = keys.findChild<MainBouton *>(QStringLiteral("AutomBackButton"));
        QVERIFY(back);
        QVERIFY(!back->property("manualOverrideActive").toBool());

        AutomationClip clip;
        clip.duration = clip.outPoint = clip.loopEnd = 2.0;
        // The curve rises from 0 to 1 over 2 s, so half a second after the start it stands at
        // 0.25.
        clip.setCurvePoints(key, {point(0, 0.0), point(2, 1.0)});
        const qint64 origin = clock.nowMs();
        engine->start(clip, 0.0, QStringLiteral("k"));
        // Advances by what is left up to 500 ms after the origin, read before the start. The tick
        // that follows then applies the curve at 0.5 s.
        clock.advance(origin + 500 - clock.nowMs(), 1000000);
        engine->tick();
        QVERIFY(qAbs(fader->volume() - 0.25) < 1e-6);

        handMove(fader, 0.9);
        QVERIFY(back->property("manualOverrideActive").toBool());

        // Created after the hand move, so the spy counts only the change caused by the click.
        QSignalSpy state(engine, &AutomationEngine::manualOverrideStateChanged);
        back->click();
        QCOMPARE(state.count(), 1);
        QCOMPARE(state.first().at(0).toBool(), false);
        // Neither the clock nor the engine was moved on since the hand move, so the return from
        // 0.9 to 0.25 is the work of the click itself.
        QVERIFY(qAbs(fader->volume() - 0.25) < 1e-6);
        QVERIFY(!back->property("manualOverrideActive").toBool());
        QVERIFY(!back->isChecked());

        // Playback ends before the registry lets go of the parameters, and the clock is detached
        // last. The strip and the clock are local and go away on return, so the singletons must
        // not keep pointing to them.
        engine->stopAll();
        registry->clear();
        engine->setClock(nullptr);
        AutomationRecorder::instance()->setClock(nullptr);
    }
};

ORV_TEST_MAIN(TestMainKeyboard)
#include "tst_mainkeyboard.moc"
