/*
 * Drives the real main window with mouse clicks and key presses and checks that the transport
 * keypad, the cue table, the audio player and the light keypad stay in step. initTestCase builds
 * one window and gives its table three playable scenes, and the test slots then share that window
 * in declaration order, so a sound or cue mode left by one is what the next finds. Results are
 * read from signals, button texts, grabbed pixels and captured log lines. cleanupTestCase stops
 * the mixer before it destroys the window.
 */
#include "OrvTest.h"

#include "../../audio/AudioTestFiles.h"
#include "../MainWindowRig.h"

#include "audio/PlayerAudio.h"
#include "core/Utility.h"
#include "core/controls/MainBouton.h"
#include "cues/Clip.h"
#include "cues/TableauCue.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"
#include "windows/Ui_MainWindow.h"
#include "windows/keyboards/LightKeyBoard.h"
#include "windows/keyboards/MainKeyBoard.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>

// The transport keypad in the window as the program builds it, a show of
// three scenes with a sound each playing on the null output device.
class TestTransportKeypadEndToEnd : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    // Declared before m_window, so the folder with the sound file is destroyed after the window
    // whose clips refer to it.
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;

    Ui_MainWindow *ui() const { return m_window->form(); }
    MainKeyBoard *keys() const { return ui()->mainKeyboard; }
    TableauCue *table() const { return ui()->tableCue; }
    PlayerAudio *player() const
    {
        // Gives null both when there is no first track and when its player is of another type; the
        // tests check for it before use.
        const QPointer<Track> track = Mixer::trackAt(0);
        return track ? qobject_cast<PlayerAudio *>(track->player().data()) : nullptr;
    }
    MainBouton *cueModeButton() const { return keys()->findChild<MainBouton *>(QStringLiteral("cueModeButton")); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.perf.debug=true"));
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        QVERIFY2(MainWindowRig::routeToNullDevice(m_window.get()), "no null output device to play on");

        const QString file = m_dir.filePath(QStringLiteral("tone.wav"));
        // A constant level is enough, because the tests look at the state of channels and not at
        // the signal.
        const auto data = AudioTestFiles::makeShorts(48000 * 20, 2, [](int, int) { return 0.5; });
        QVERIFY(AudioTestFiles::writeShorts(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, data));
        // Adds only the rows that are lacking, so rows 0 to 2 exist whatever the new window starts
        // with.
        while (table()->rowCount() < 3)
            table()->addSceneCmd(-1, -1, QJsonObject());
        for (int row = 0; row < 3; ++row) {
            QJsonObject clip;
            clip.insert(QStringLiteral("filepath"), file);
            table()->createClipAction(row, 0, Utility::Audio, clip);
            QVERIFY(table()->clipAt(row, 0));
        }
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        // The keyboard test needs focus inside an active window, so a window that never becomes
        // active fails here and not later.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    void cleanupTestCase()
    {
        // The window is still null if initTestCase failed early, so it is tested before its mixer
        // is asked for.
        if (Mixer *mixer = m_window ? m_window->mixer() : nullptr)
            mixer->stopAll();
        m_window.reset();
    }

    // A click on GO plays the preset row, the second scene here.
    void goPlaysThePresetRow()
    {
        PlayerAudio *audio = player();
        QVERIFY(audio);
        table()->setPressetAt(1);
        // Arguments 1 and 2 of the signal are compared with row 1 and column 0, the preset scene
        // and its only clip made here.
        QSignalSpy played(table(), &TableauCue::needPlay);
        QTest::mouseClick(keys()->goButton(), Qt::LeftButton);
        QCOMPARE(played.size(), 1);
        QCOMPARE(played.first().at(1).toInt(), 1);
        QCOMPARE(played.first().at(2).toInt(), 0);
        // The channel may become active some time after the click, so this polls and asks for
        // newChannel() again on each try.
        QTRY_VERIFY(audio->isChannelActive(audio->newChannel()));
        QCOMPARE(audio->clipRowOfChannel(audio->newChannel()), 1);
    }

    // The button puts the table in SHOW; the table's own changes show on it.
    void cueModeFollowsTheTable()
    {
        MainBouton *button = cueModeButton();
        QVERIFY(button);
        // Mode 0 is EDIT and 1 is SHOW; setting it first makes the test independent of the mode
        // left before.
        table()->setCueMode(0);
        QVERIFY(table()->isCueEditMode());
        QCOMPARE(button->text(), QStringLiteral("EDIT"));

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!table()->isCueEditMode());
        QCOMPARE(button->text(), QStringLiteral("SHOW LOCK"));
        QVERIFY(button->styleSheet().contains(QLatin1String("#7a0000")));

        table()->setCueMode(0);
        QCOMPARE(button->text(), QStringLiteral("EDIT"));
        // The checked state means EDIT, so locking the show unchecks the button.
        QVERIFY(button->isChecked());
        table()->setCueMode(1);
        QCOMPARE(button->text(), QStringLiteral("SHOW LOCK"));
        QVERIFY(!button->isChecked());
        // A click from there goes back to EDIT.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(table()->isCueEditMode());
        QCOMPARE(button->text(), QStringLiteral("EDIT"));
    }

    // The window's dark theme paints GO in its own green.
    void goWearsItsRoleColour()
    {
        MainBouton *go = keys()->goButton();
        QVERIFY(go->isVisible());
        QCOMPARE(go->property("transportRole").toString(), QStringLiteral("go"));
        const QImage image = go->grab().toImage();
        QVERIFY(!image.isNull());
        // Left and right of the text, half way down.
        const QColor expected(0x1c, 0x6f, 0x42);
        for (const int x : {6, image.width() - 7}) {
            const QColor shown = image.pixelColor(x * image.width() / go->width(), image.height() / 2);
            QVERIFY2(shown == expected, qPrintable(shown.name()));
        }
    }

    // Shift+Escape is the light keypad's CLEAR: the command goes, the sound
    // playing goes on.
    void shiftEscapeClearsTheLightCommandOnly()
    {
        PlayerAudio *audio = player();
        QVERIFY(audio);
        // Reuses a sound left playing by an earlier test, and starts scene 0 only when none is
        // active.
        if (!audio->isChannelActive(audio->newChannel())) {
            table()->setPressetAt(0);
            keys()->goButton()->click();
            QTRY_VERIFY(audio->isChannelActive(audio->newChannel()));
        }
        // Kept as a number so the last check looks at the very channel that was playing before the
        // key press.
        const int channel = audio->newChannel();
        LightKeyBoard *light = m_window->lightKeyBoard();
        QVERIFY(light);
        light->triggerDigit1();
        light->triggerThru();
        light->triggerDigit5();
        QVERIFY(!light->commandDisplay().trimmed().isEmpty());
        auto *mirror = keys()->findChild<QLabel *>(QStringLiteral("lightCommandMirrorLabel"));
        QVERIFY(mirror);
        QCOMPARE(mirror->text(), QStringLiteral("Light cmd %1").arg(light->commandDisplay().trimmed()));

        // The spy and the log capture start just before the key press, so earlier signals and
        // messages cannot count against it.
        QSignalSpy fade(keys(), &MainKeyBoard::fadeAll);
        LogCapture log;
        // Focus sits on the table, so the shortcut has to work from outside the light keypad.
        table()->setFocus();
        QTest::keyClick(m_window.get(), Qt::Key_Escape, Qt::ShiftModifier);
        QCoreApplication::processEvents();
        QVERIFY(light->commandDisplay().trimmed().isEmpty());
        QCOMPARE(mirror->text(), QStringLiteral("Light cmd --"));
        QCOMPARE(fade.count(), 0);
        const QString lines = log.debugLines().join(QLatin1Char('\n'));
        QVERIFY2(!lines.contains(QLatin1String("fadeAll")) && !lines.contains(QLatin1String("Fade All")),
                 qPrintable(lines));
        QVERIFY(audio->isChannelActive(channel));
    }
};

ORV_TEST_MAIN(TestTransportKeypadEndToEnd)
#include "tst_transportkeypadendtoend.moc"
