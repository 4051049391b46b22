/*
 * Drives one real main window with synthesized keys, clicks and hand-emitted signals, and checks
 * what reaches the cue table, the audio player, the mixer, the light keypad and the MIDI learn
 * overlay. The window is built once, its first audio column filled with a generated tone on three
 * rows and its sound routed to the null device. The slots then run in declaration order on that
 * same window and pass state on: the row left active by one GO is where the next slot starts, so
 * reordering them or running one alone can change the result. Results are read from signal spies,
 * widget and player state, and captured log lines.
 */
#include "OrvTest.h"

#include "../audio/AudioTestFiles.h"
#include "MainWindowRig.h"

#include "audio/PlayerAudio.h"
#include "automation/AutomationRegistry.h"
#include "control/ControllableParameterRegistry.h"
#include "control/MidiLearnManager.h"
#include "control/MidiLearnOverlay.h"
#include "control/OscApiServer.h"
#include "core/Utility.h"
#include "core/controls/MainBouton.h"
#include "core/controls/ScrollArea.h"
#include "cues/Clip.h"
#include "cues/Masters.h"
#include "cues/TableMaster.h"
#include "cues/TableauCue.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"
#include "windows/Shortcuts.h"
#include "windows/Ui_MainWindow.h"
#include "windows/keyboards/LightKeyBoard.h"
#include "windows/keyboards/MainKeyBoard.h"
#include "windows/runningorder/ConduiteDeclarationDock.h"
#include "windows/runningorder/ConduiteDeclarationModel.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QDockWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>


// The window as the program builds it, driven by real keys: GO, Go Back,
// Pause and the timed fades reach the mixer; the panes and the transport
// registry are wired as the operator expects.
class TestMainWindowTransport : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    // Holds tone.wav, which the clips name by path. The directory is removed with this object,
    // after cleanupTestCase has dropped the window.
    QTemporaryDir m_dir;
    // Created in initTestCase, not with the test object, so that the dialog hooks and the startup
    // settings are in place before its constructor runs.
    std::unique_ptr<MainWindow> m_window;

    Ui_MainWindow *ui() const { return m_window->form(); }
    // Null means either that the column has no track or that its track's player is not an audio
    // one. Callers that dereference the result at once depend on column 0 being audio.
    PlayerAudio *audioPlayer(int column) const
    {
        const QPointer<Track> track = Mixer::trackAt(column);
        return track ? qobject_cast<PlayerAudio *>(track->player().data()) : nullptr;
    }
    // The key is sent to the window itself, and posted events are handled before returning, so
    // callers can check signals and button states straight away. Effects that take longer, such as
    // a channel starting, still have to be polled.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(m_window.get(), Qt::Key(key), modifiers);
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // setFilterRules replaces the whole rule set, so each later call in this class names this
        // category again to keep it on.
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.perf.debug=true"));
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        // Done before any clip plays. The mix is still computed on the null device, which is what
        // lets spacePlaysThePresetRows read a level from it.
        QVERIFY(MainWindowRig::routeToNullDevice(m_window.get()));

        // Three scenes with a sound each in the first audio column.
        const QString file = m_dir.filePath(QStringLiteral("tone.wav"));
        // Twenty seconds at 48 kHz are 960000 frames. The value is constant instead of a wave, so
        // a level reading does not depend on the moment it is taken, and half of full scale, about
        // 16384 of 32768, leaves ample room above the 4000 that spacePlaysThePresetRows asks for.
        const auto data = AudioTestFiles::makeShorts(48000 * 20, 2, [](int, int) { return 0.5; });
        QVERIFY(AudioTestFiles::writeShorts(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, data));
        TableauCue *table = ui()->tableCue;
        // Tops up whatever rows the window starts with. The loop ends only if the command raises
        // rowCount, and a window that already has three rows is left as it is.
        while (table->rowCount() < 3)
            table->addSceneCmd(-1, -1, QJsonObject());
        for (int row = 0; row < 3; ++row) {
            QJsonObject clip;
            clip.insert(QStringLiteral("filepath"), file);
            table->createClipAction(row, 0, Utility::Audio, clip);
            QVERIFY(table->clipAt(row, 0));
        }
        // GO plays the preset row, so the first Space of the run must find it at 0.
        table->setPressetAt(0);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        // Keyboard focus and window shortcuts need an active window, so no key is sent before this
        // holds.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    void cleanupTestCase()
    {
        // QtTest runs this slot even when initTestCase has failed, possibly before the window was
        // made, hence the null check. Playback is stopped while the mixer still exists.
        if (Mixer *mixer = m_window ? m_window->mixer() : nullptr)
            mixer->stopAll();
        m_window.reset();
    }

    // Space three times: the three rows play in turn on the null device.
    void spacePlaysThePresetRows()
    {
        PlayerAudio *player = audioPlayer(0);
        QVERIFY(player);
        // The preset is not set again inside the loop: rows 0, 1 and 2 come up in turn only if
        // each GO moves the preset on by one.
        for (int row = 0; row < 3; ++row) {
            // The per-GO trace is a debug line of the interface category.
            QLoggingCategory::setFilterRules(QStringLiteral("orvalis.perf.debug=true\norvalis.ui.debug=true"));
            LogCapture log;
            QSignalSpy played(ui()->tableCue, &TableauCue::needPlay);
            press(Qt::Key_Space);
            QCOMPARE(played.size(), 1);
            // Arguments 1 and 2 of needPlay are the row and the column; the sounds all sit in
            // column 0.
            QCOMPARE(played.first().at(1).toInt(), row);
            QCOMPARE(played.first().at(2).toInt(), 0);
            // Polled because the channel may start after the key has been handled. newChannel() is
            // evaluated again at each try, so a change of channel caused by this GO is picked up.
            QTRY_VERIFY(player->isChannelActive(player->newChannel()));
            QCOMPARE(player->clipRowOfChannel(player->newChannel()), row);
            // Turns the interface category off again for the rest of the run; the lines already
            // captured stay in log.
            QLoggingCategory::setFilterRules(QStringLiteral("orvalis.perf.debug=true"));
            QVERIFY(log.debugLines().contains(
                QStringLiteral("[GO TRACE] requestId=? source=KeyboardShortcut(Space) manualCrossfade=false")));
            // The trace has to stay at debug level: the same text among the info lines is a
            // failure.
            QVERIFY(!log.lines(QtInfoMsg).join(QLatin1Char('\n')).contains(QLatin1String("[GO TRACE]")));
            // Heard there: the track's mix carries the sound.
            QTRY_VERIFY_WITH_TIMEOUT((BASS_Mixer_ChannelGetLevel(player->trackMixHandle()) & 0xFFFF) > 4000, 3000);
        }
    }

    // Recording starts before the GO and ends after the check, so the list holds this one cue. The
    // two recording slots are invoked by name, which means a rename shows up here as a failed
    // check and not as a build error.
    void playedCuesReachTheRunningOrder()
    {
        ConduiteDeclarationDock *dock = m_window->conduiteDeclarationDock();
        QVERIFY(dock);
        QVERIFY(QMetaObject::invokeMethod(dock, "startRecording"));
        // Connected twice on purpose: one GO must still produce one entry, so a repeated call may
        // not double the connection.
        m_window->connectConduiteDeclarationRecorder();
        m_window->connectConduiteDeclarationRecorder();
        // The earlier slot has played through to row 2, so the row is chosen explicitly. It also
        // leaves row 1 active, which ctrlSpaceGoesBack needs.
        ui()->tableCue->setPressetAt(1);
        press(Qt::Key_Space);
        const QList<ConduiteDeclarationEntry> entries = dock->model()->entries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().comment, QStringLiteral("row=1 column=0"));
        QVERIFY(QMetaObject::invokeMethod(dock, "stopRecording"));
    }

    // Go Back plays the row before the active one: with row 1 active from the slot above, needPlay
    // must carry row 0.
    void ctrlSpaceGoesBack()
    {
        PlayerAudio *player = audioPlayer(0);
        const int active = DefaultTable::activeRow();
        // Row 0 has no row before it, so this stops the slot early if no later row was played
        // first.
        QVERIFY(active > 0);
        QSignalSpy played(ui()->tableCue, &TableauCue::needPlay);
        press(Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(played.size(), 1);
        QCOMPARE(played.first().at(1).toInt(), active - 1);
        QTRY_COMPARE(player->clipRowOfChannel(player->newChannel()), active - 1);
    }

    // Each press flips the state, and three things must agree after it: the button, the player and
    // the log line. The slot requires an unpaused start and ends unpaused, so the slots after it
    // find the transport running.
    void shiftSpacePausesAndResumes()
    {
        PlayerAudio *player = audioPlayer(0);
        QAbstractButton *pause = ui()->mainKeyboard->pauseButton();
        QVERIFY(pause && !pause->isChecked());
        // One capture spans both presses; the true and false lines differ, so neither check can be
        // met by the other press.
        LogCapture log;
        press(Qt::Key_Space, Qt::ShiftModifier);
        QVERIFY(pause->isChecked());
        QVERIFY(player->isPaused());
        QVERIFY(log.debugLines().contains(QStringLiteral("[TRANSPORT DIRECT] Pause: true")));
        press(Qt::Key_Space, Qt::ShiftModifier);
        QVERIFY(!pause->isChecked());
        QVERIFY(!player->isPaused());
        QVERIFY(log.debugLines().contains(QStringLiteral("[TRANSPORT DIRECT] Pause: false")));
    }

    // Shift keys drive the light keypad; Shift+Tab stays the focus key in a
    // text field.
    void lightKeypadKeys()
    {
        LightKeyBoard *keys = m_window->lightKeyBoard();
        QVERIFY(keys);
        // Digits add to what is already on the display, so the comparison with "5" needs an empty
        // one.
        keys->triggerClear();
        // With the focus in the table and not in a text field, the Shift keys belong to the
        // keypad.
        ui()->tableCue->setFocus();
        press(Qt::Key_5, Qt::ShiftModifier);
        QCOMPARE(keys->commandDisplay(), QStringLiteral("5"));
        // Qt reports Shift+Tab as Key_Backtab, not as Key_Tab with a modifier.
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(keys->commandDisplay().contains(QStringLiteral("THRU")));
        // Without this the THRU just entered would still be displayed and the check made from the
        // text field would fail.
        keys->triggerClear();

        QLineEdit *filter = ui()->shortcuts->findChild<QLineEdit *>(QStringLiteral("filterEdit"));
        QVERIFY(filter);
        // The filter's tab is brought to the front first, because a widget that is not visible
        // cannot take the focus.
        m_window->setActiveDockTab(ui()->shortcutDockWidget);
        filter->setFocus();
        QTRY_VERIFY(filter->hasFocus());
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(!keys->commandDisplay().contains(QStringLiteral("THRU")));
        // Shows that the key did its usual work of moving the focus, and was not simply swallowed.
        QVERIFY(!filter->hasFocus());
        // Puts the keypad's tab and the table's focus back for the slots that follow.
        m_window->setActiveDockTab(ui()->lightkeyboardDockWidget);
        ui()->tableCue->setFocus();
    }

    // Each row pairs a key with the complete log line it must cause. The times are milliseconds: D
    // fades in 3 seconds, F in 5 and G in 10.
    void timedFadeKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("line");
        QTest::newRow("D") << int(Qt::Key_D) << QStringLiteral("[MIXER] fadeAll timeout=3000 delay=0");
        QTest::newRow("F") << int(Qt::Key_F) << QStringLiteral("[MIXER] fadeAll timeout=5000 delay=0");
        QTest::newRow("G") << int(Qt::Key_G) << QStringLiteral("[MIXER] fadeAll timeout=10000 delay=0");
    }

    void timedFadeKeys()
    {
        QFETCH(int, key);
        QFETCH(QString, line);
        LogCapture log;
        press(key);
        // Exactly one line: a key that was handled twice would start two fades and give a count of
        // 2.
        QCOMPARE(log.debugLines().count(line), 1);
        // The timed fades call the mixer directly.
        QVERIFY(!log.debugLines().contains(QStringLiteral("[TRANSPORT DIRECT] Fade All")));
    }

    // The button must ask for the same 5000 ms as the F key, and a click may start the fade just
    // once.
    void fadeAllButtonUsesFiveSeconds()
    {
        LogCapture log;
        QTest::mouseClick(ui()->mainKeyboard->fadeAllButton(), Qt::LeftButton);
        QCOMPARE(log.debugLines().count(QStringLiteral("[MIXER] fadeAll timeout=5000 delay=0")), 1);
    }

    // The signals are emitted by hand, so no real scrolling is needed: page step 13, range 0 to
    // 200, a value and the direction. A follower has to take over all of them, not the position
    // alone.
    void panesScrollTogether()
    {
        // The senders are of three classes, each with its own scroolChanged, so the pointer is
        // kept as a QObject and cast back in the loop.
        const struct
        {
            QObject *sender;
            bool horizontal;
            QScrollBar *follower;
        } cases[] = {
            {ui()->tableCue, true, ui()->mixerScroll->horizontalScrollBar()},
            {ui()->tableCue, false, ui()->mastersWidget->masterTable()->verticalScrollBar()},
            {ui()->mixerScroll, true, ui()->tableCue->horizontalScrollBar()},
            {ui()->mastersWidget, false, ui()->tableCue->verticalScrollBar()},
        };
        int value = 7;
        for (const auto &c : cases) {
            // The cases use 8, 9, 10 and 11, so a value left by an earlier case cannot satisfy a
            // later one.
            ++value;
            if (auto *table = qobject_cast<TableauCue *>(c.sender))
                emit table->scroolChanged(13, 0, 200, value, c.horizontal);
            else if (auto *area = qobject_cast<ScrollArea *>(c.sender))
                emit area->scroolChanged(13, 0, 200, value, c.horizontal);
            else
                emit qobject_cast<Masters *>(c.sender)->scroolChanged(13, 0, 200, value, c.horizontal);
            QCOMPARE(c.follower->pageStep(), 13);
            QCOMPARE(c.follower->maximum(), 200);
            QCOMPARE(c.follower->value(), value);
        }
        // The masters' horizontal bar leads nothing.
        const int before = ui()->tableCue->horizontalScrollBar()->value();
        // 99 lies within the range of 0 to 200 and differs from the 10 that the third case gave
        // the table's bar, so a table that followed would show it.
        emit ui()->mastersWidget->scroolChanged(13, 0, 200, 99, true);
        QCOMPARE(ui()->tableCue->horizontalScrollBar()->value(), before);
    }

    // Only a click in column 0 of the scene table selects the cue row; a click in column 1 of the
    // same row must leave the selection empty.
    void sceneTableClickSelectsTheCueRow()
    {
        TableauCue *table = ui()->tableCue;
        QPointer<TableMaster> scenes = ui()->mastersWidget->masterTable();
        QVERIFY(scenes);
        table->clearSelection();
        emit scenes->cellClicked(1, 1);
        QVERIFY(table->selectionModel()->selectedIndexes().isEmpty());
        // Created after the selection was cleared, so it counts nothing but what the second click
        // causes.
        QSignalSpy selection(table->selectionModel(), &QItemSelectionModel::selectionChanged);
        emit scenes->cellClicked(1, 0);
        QCOMPARE(selection.size(), 0); // selected with the signals blocked
        // One index for each column, all on row 1, means that the whole row is selected and
        // nothing else.
        QCOMPARE(table->selectionModel()->selectedIndexes().size(), table->columnCount());
        for (const QModelIndex &index : table->selectionModel()->selectedIndexes())
            QCOMPARE(index.row(), 1);
        QCOMPARE(table->currentRow(), 1);
        // Outside the table: nothing changes.
        m_window->selectCueRow(table->rowCount());
        // rowCount() is the first row past the end and -1 the one before the start; both must
        // leave row 1 current.
        m_window->selectCueRow(-1);
        QCOMPARE(table->currentRow(), 1);
    }

    // The transport actions are reachable as registry parameters, whether or not a button stands
    // behind them: Go has the keyboard's button as its target, while Next has none and still has
    // to play a row.
    void registryTransportButtons()
    {
        AutomationRegistry *registry = AutomationRegistry::instance();
        const QString prefix = QStringLiteral("/Global/Transport/Button/");
        for (const char *id : {"Go", "GoBack", "Replay", "Next", "Previous", "Pause", "StopAll", "FadeAll"})
            QVERIFY2(registry->contains(prefix + QLatin1String(id)), id);
        QCOMPARE(registry->parameter(prefix + QStringLiteral("Go"))->target(),
                 static_cast<QObject *>(ui()->mainKeyboard->goButton()));
        QVERIFY(!registry->parameter(prefix + QStringLiteral("Next"))->target());
        // Next plays the row after the active one, though no button owns it;
        // a button fires on the next event-loop pass.
        TableauCue *table = ui()->tableCue;
        const int active = DefaultTable::activeRow();
        // Next needs a row below the active one. With three rows and row 0 active, 1 < 3 holds and
        // row 1 is played.
        QVERIFY(active + 1 < table->rowCount());
        QSignalSpy played(table, &TableauCue::needPlay);
        registry->parameter(prefix + QStringLiteral("Next"))->apply(1.0, true);
        // Nothing may have been played before the event loop has run, which proves that the action
        // is queued and not run inside apply().
        QCOMPARE(played.size(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(played.size(), 1);
        QCOMPARE(played.first().at(1).toInt(), active + 1);
        QAbstractButton *pause = ui()->mainKeyboard->pauseButton();
        // The value counts as a press, not as a state: 1.0 is applied twice, the first checking
        // the button and the second releasing it.
        registry->parameter(prefix + QStringLiteral("Pause"))->apply(1.0, true);
        QCoreApplication::processEvents();
        QVERIFY(pause->isChecked());
        registry->parameter(prefix + QStringLiteral("Pause"))->apply(1.0, true);
        QCoreApplication::processEvents();
        QVERIFY(!pause->isChecked());
    }

    // Distance decides, not table order: from column 3, audio is found at column 1, two away, and
    // not at 0. A type without a column gives -1. Stop gives back the column asked for when it
    // exists, as with 2, and 0 for 7, which is past the last one. A start of -1 is accepted too.
    void nearestColumnOfType()
    {
        // The window's own table: audio, audio, light, automation.
        QCOMPARE(m_window->nearestColumnOfType(Utility::Light, 0), 2);
        QCOMPARE(m_window->nearestColumnOfType(Utility::Audio, 3), 1);
        QCOMPARE(m_window->nearestColumnOfType(Utility::Autom, 1), 3);
        QCOMPARE(m_window->nearestColumnOfType(Utility::Video, 1), -1);
        QCOMPARE(m_window->nearestColumnOfType(Utility::Stop, 7), 0);
        QCOMPARE(m_window->nearestColumnOfType(Utility::Stop, 2), 2);
        QCOMPARE(m_window->nearestColumnOfType(Utility::Audio, -1), 0);
    }

    // Turning learn on, off and on again must reuse a single overlay that covers the window, while
    // the MIDI button follows the learn state in both directions.
    void midiLearnShowsOneOverlay()
    {
        MidiLearnManager *learn = MidiLearnManager::instance();
        learn->setLearnEnabled(true);
        QPointer<MidiLearnOverlay> overlay = m_window->midiLearnOverlay();
        QVERIFY(overlay && overlay->isVisible());
        QCOMPARE(overlay->geometry(), QRect(0, 0, m_window->width(), m_window->height()));
        QVERIFY(ui()->mainKeyboard->findChild<QAbstractButton *>(QStringLiteral("MidiButton"))->isChecked());
        learn->setLearnEnabled(false);
        QVERIFY(overlay->isHidden());
        QVERIFY(!ui()->mainKeyboard->findChild<QAbstractButton *>(QStringLiteral("MidiButton"))->isChecked());
        // Resized while the overlay is hidden: when shown again it must have the new size, not the
        // one it had when first shown.
        m_window->resize(m_window->width() + 40, m_window->height());
        learn->setLearnEnabled(true);
        QCOMPARE(m_window->midiLearnOverlay(), overlay.data());
        // The pointer check alone would miss a second overlay left behind as a child of the
        // window.
        QCOMPARE(m_window->findChildren<MidiLearnOverlay *>().size(), 1);
        QCOMPARE(overlay->size(), m_window->size());
        learn->setLearnEnabled(false);
    }

    // The starting mode is read, not assumed. Two clicks bring it back, so later slots find the
    // table as it was, and after each click the button must show the table's mode.
    void cueModeButtonDrivesTheTable()
    {
        auto *mode = ui()->mainKeyboard->findChild<QAbstractButton *>(QStringLiteral("cueModeButton"));
        QVERIFY(mode);
        TableauCue *table = ui()->tableCue;
        const bool edit = table->isCueEditMode();
        mode->click();
        QCOMPARE(table->isCueEditMode(), !edit);
        QCOMPARE(mode->isChecked(), table->isCueEditMode());
        mode->click();
        QCOMPARE(table->isCueEditMode(), edit);
        QCOMPARE(mode->isChecked(), edit);
    }

    // Learning in French with the keypad: GO and GO BACK still run the show
    // and choose nothing; the first audio track's fader is learned under its
    // own id, not the master's; Escape ends it all.
    void midiLearnInFrenchKeepsTheTransportRunning()
    {
        m_window->setLanguage(QStringLiteral("fr"));
        // Delivers the waiting language events to all objects now, so the retranslation is done
        // before the first click.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        MainKeyBoard *keys = ui()->mainKeyboard;
        MidiLearnManager *learn = MidiLearnManager::instance();
        QTest::mouseClick(keys->findChild<QAbstractButton *>(QStringLiteral("MidiButton")), Qt::LeftButton);
        QVERIFY(learn->isLearnEnabled());
        QVERIFY(m_window->midiLearnOverlay() && m_window->midiLearnOverlay()->isVisible());

        QSignalSpy go(keys, &MainKeyBoard::go);
        QSignalSpy goBack(keys, &MainKeyBoard::goBack);
        QSignalSpy chosen(learn, &MidiLearnManager::targetSelected);
        // GO does carry a parameter address, so the empty chosen spy below means that learning
        // passes the transport by, not that the button lacks an id.
        QVERIFY(!keys->goButton()->property("orvalisParameterAddress").toString().isEmpty());
        QTest::mouseClick(keys->goButton(), Qt::LeftButton);
        QTest::mouseClick(keys->goBackButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(go.size(), 1);
        QCOMPARE(goBack.size(), 1);
        QCOMPARE(chosen.size(), 0);
        QVERIFY(!learn->highlightedWidget());
        QVERIFY(learn->isLearnEnabled());

        ControllableParameterRegistry *controllable = ControllableParameterRegistry::instance();
        // The same fader is looked up in both registries, by track index here and by the track's
        // name below. Both have to lead to one widget, or learning and automation would address
        // different controls.
        auto *fader = qobject_cast<QWidget *>(controllable->parameter(QStringLiteral("Orvalis/track/0/volume")).target);
        QVERIFY(fader);
        QCOMPARE(fader, qobject_cast<QWidget *>(AutomationRegistry::instance()
                                                    ->parameter(QStringLiteral("/Audio/%1/Volume/Main")
                                                                    .arg(AutomationRegistry::sanitizeKeyPart(
                                                                        Mixer::trackAt(0)->name())))
                                                    ->target()));
        // The rig leaves the mixer dock out of sight: bring it in.
        auto *dock = m_window->findChild<QDockWidget *>(QStringLiteral("mixerDockWidget"));
        QVERIFY(dock);
        m_window->addDockWidget(Qt::BottomDockWidgetArea, dock);
        dock->show();
        QCoreApplication::processEvents();
        // Scroll areas can be nested, so each one up the parent chain is scrolled. The click goes
        // to the fader's centre, which has to be in view.
        for (QWidget *parent = fader->parentWidget(); parent; parent = parent->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(parent))
                area->ensureWidgetVisible(fader);
        }
        QCoreApplication::processEvents();
        QTest::mouseClick(fader, Qt::LeftButton, {}, fader->rect().center());
        QCOMPARE(learn->currentTargetAddress(), QStringLiteral("Orvalis/track/0/volume"));
        // The fader or the part of it under the mouse, which carries its id.
        QWidget *framed = learn->highlightedWidget();
        QVERIFY(framed == fader || fader->isAncestorOf(framed));
        // The highlight is looked for among the fader's own children, which ties the frame to this
        // control and not to another one.
        QVERIFY(fader->findChild<QWidget *>(QStringLiteral("MidiLearnYellowHighlight")));

        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QVERIFY(!learn->isLearnEnabled());
        QVERIFY(m_window->midiLearnOverlay()->isHidden());
        QVERIFY(!keys->findChild<QAbstractButton *>(QStringLiteral("MidiButton"))->isChecked());
        // Escape must also drop the parameter that was waiting for a MIDI message, not just hide
        // the overlay.
        QVERIFY(controllable->pendingLearnParameter().isEmpty());

        // The clicks on GO and GO BACK started cues, so playback is stopped before the language is
        // set to English.
        m_window->mixer()->stopAll();
        m_window->setLanguage(QStringLiteral("en"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    }
};

// The class is declared in a .cpp file, so its moc code has to be included after it, as the next
// line does.
ORV_TEST_MAIN(TestMainWindowTransport)
#include "tst_mainwindowtransport.moc"
