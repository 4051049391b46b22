/*
 * Drives one real main window with synthetic key presses and button clicks, then checks the result
 * in the keypad's labels, in the selection and in DMX frames read back from a UDP socket. The
 * setup step builds the window, binds the socket and patches a dimmer and an RGB fixture to send
 * to it; the test slots then share that window, patch and socket. Because state carries over from
 * slot to slot, each slot clears the keypad before it types. Frames arrive asynchronously, so
 * levels that must change are polled with a timeout rather than read once.
 */
#include "OrvTest.h"

#include "../LightWindowRig.h"
#include "../MainWindowRig.h"

#include "core/OrvDockWidget.h"
#include "core/Utility.h"
#include "cues/TableauCue.h"
#include "light/model/LightPatch.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/render/LightController.h"
#include "windows/Shortcuts.h"
#include "windows/Ui_MainWindow.h"
#include "windows/keyboards/LightKeyBoard.h"
#include "windows/keyboards/MainKeyBoard.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUdpSocket>

using namespace Orvalis::Light;

// The light keypad in the window as the program builds it: Shift keys from
// the cue table, the caption on the transport keypad, and HIGHLIGHT reaching
// an Art-Net receiver on loopback.
class TestLightKeypadWindow : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;
    QUdpSocket m_receiver;
    QByteArray m_universe; // the last ArtDmx data received
    QTemporaryDir m_dir;
    // The file dialog hook returns this string, so a test sets it before an action that asks for a
    // file.
    QString m_fileAnswer;

    Ui_MainWindow *ui() const { return m_window->form(); }
    // Channel n of the last frame on the wire, -1 before the first.
    int channel(int n)
    {
        // Drains the whole queue so that the newest frame wins. Each call does this again, which
        // is what lets the QTRY macros poll this function until a level arrives.
        while (m_receiver.hasPendingDatagrams()) {
            const QByteArray packet = m_receiver.receiveDatagram().data();
            // An ArtDmx packet has an 18-byte header before its data, so a full universe is 530
            // bytes. Packets of another size are dropped and the last good frame stays.
            if (packet.size() == 18 + 512)
                m_universe = packet.mid(18);
        }
        // Channels count from 1 and the array from 0, so n must be 1 to 512. The cast to quint8
        // matters: a level of 255 held in a signed char would read as -1, the value that means no
        // frame yet.
        return m_universe.isEmpty() ? -1 : quint8(m_universe.at(n - 1));
    }
    int channelOne() { return channel(1); }
    void press(int key, Qt::KeyboardModifiers modifiers)
    {
        // Sends the key to whatever has the focus, as a real keyboard would, and falls back to the
        // window when nothing has it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_window.get(), Qt::Key(key),
                        modifiers);
        QCoreApplication::processEvents();
    }
    // Types a line with the Shift shortcuts from the cue table: digits,
    // A for @, R and G for RED and GREEN, Return for PLEASE.
    void typeShifted(const QString &keys)
    {
        ui()->tableCue->setFocus();
        // On a timeout this leaves the helper alone, not the test slot that called it; the slot
        // runs on with the failure recorded.
        QTRY_VERIFY(ui()->tableCue->hasFocus());
        for (const QChar c : keys) {
            if (c == QLatin1Char(' '))
                continue;
            // Qt key codes for digits and capital letters equal their character codes, so '5'
            // becomes Key_5 and 'a', once upper-cased, Key_A. Return has no such match and is
            // mapped by hand. Spaces in the string are skipped and serve readability.
            const int key = c == QLatin1Char('\n') ? int(Qt::Key_Return) : int(c.toUpper().unicode());
            press(key, Qt::ShiftModifier);
        }
    }
    QString outcome() const
    {
        return m_window->lightKeyBoard()->findChild<QLabel *>(QStringLiteral("errorLabel"))->text();
    }
    QString commandHint() const
    {
        // A refused command is shown in the placeholder, not in the text, so it is visible while
        // the line itself is empty.
        return m_window->lightKeyBoard()->findChild<QLineEdit *>(QStringLiteral("commandLine"))->placeholderText();
    }
    QString commandMirror() const
    {
        return ui()->mainKeyboard->findChild<QLabel *>(QStringLiteral("lightCommandMirrorLabel"))->text();
    }

private slots:
    void initTestCase()
    {
        // The dialog handling and startup preparation come before the window is constructed, so
        // they are in place for anything its constructor does.
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        QVERIFY(m_dir.isValid());
        // The lambda captures this and reads the member when it is called, so later changes to the
        // answer take effect without a new hook.
        Utility::setFileDialogHook([this](bool, int, const QString &, const QString &) { return m_fileAnswer; });
        // Port 0 lets the system pick a free port. The bind has to come before the patch call,
        // which passes the chosen port on as the destination.
        QVERIFY(m_receiver.bind(QHostAddress::LocalHost, 0));
        QVERIFY(LightWindowRig::patchLoopbackDimmers({QStringLiteral("dim")}, m_receiver.localPort()));
        // Fixture 2: red, green and blue on channels 2 to 4, no intensity.
        const auto rgb = Orvalis::Light::FixtureDefinition::fromJson(parse(R"({
          'id': 'acme::rgb', 'manufacturer': 'Acme', 'model': 'RGB',
          'modes': [{'name': '3ch', 'footprint': 3,
                     'parameters': [{'type': 'Red', 'name': 'Red', 'coarseChannel': 1},
                                    {'type': 'Green', 'name': 'Green', 'coarseChannel': 2},
                                    {'type': 'Blue', 'name': 'Blue', 'coarseChannel': 3}]}]})"));
        QVERIFY(LightController::instance()->patch()->insertFixture(rigFixture(QStringLiteral("rgb"), rgb, 2, 1, 2)));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        m_window.reset();
        // The hook captures this test object, so it is removed before the object goes away.
        Utility::setFileDialogHook(nullptr);
        LightController::instance()->shutdown();
    }

    void shiftKeysSelectAndHighlightLights()
    {
        LightKeyBoard *keys = m_window->lightKeyBoard();
        QVERIFY(keys);
        LightController *light = LightController::instance();
        keys->triggerClear();
        ui()->tableCue->setFocus();
        QTRY_VERIFY(ui()->tableCue->hasFocus());

        press(Qt::Key_1, Qt::ShiftModifier);
        QCOMPARE(keys->commandDisplay(), QStringLiteral("1"));
        press(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(light->selectionManager()->selectedFixtureUuids(), QStringList{QStringLiteral("dim")});
        auto *mirror = ui()->mainKeyboard->findChild<QLabel *>(QStringLiteral("lightFixtureSelectionMirrorLabel"));
        QVERIFY(mirror);
        QCOMPARE(mirror->text(), QStringLiteral("Fixtures 1"));

        // HIGHLIGHT lights the selected dimmer with an empty programmer.
        QVERIFY(light->programmer()->isEmpty());
        auto *highlight = keys->findChild<QPushButton *>(QStringLiteral("highlightButton"));
        QVERIFY(highlight);
        highlight->click();
        QVERIFY(highlight->isChecked());
        // The programmer was checked to be empty just before, so this level can come from
        // HIGHLIGHT alone.
        QTRY_COMPARE_WITH_TIMEOUT(channelOne(), 179, 3000);
        highlight->click();
        // Back to 0 shows that releasing the button withdraws the level.
        QTRY_COMPARE_WITH_TIMEOUT(channelOne(), 0, 3000);
    }

    // The operator's walk: a level on a fixture without intensity is
    // refused, and the next command keyed runs on its own and reaches the
    // wire.
    void refusedCommandLeavesTheLine()
    {
        LightKeyBoard *keys = m_window->lightKeyBoard();
        keys->triggerClear();
        // Keys 2, A, 5, 0 and Return make the command "2 @ 50". Fixture 2 has red, green and blue
        // parameters but no intensity for the level to act on.
        typeShifted(QStringLiteral("2 A 5 0 \n"));
        QCOMPARE(outcome(), QStringLiteral("Aucune fixture ciblee pour le niveau"));
        QVERIFY(keys->commandDisplay().isEmpty());
        QCOMPARE(commandHint(), QStringLiteral("Refused: 2 @ 50"));
        QCOMPARE(commandMirror(), QStringLiteral("Light cmd --"));

        // Typed without Return so that the pending line can be compared before it runs. It also
        // shows that the refused command left nothing in front of the new one.
        typeShifted(QStringLiteral("2 R 1 0 0 G 5 0"));
        QCOMPARE(keys->commandDisplay(), QStringLiteral("2 RED 100 GREEN 50"));
        typeShifted(QStringLiteral("\n"));
        QCOMPARE(outcome(), QStringLiteral("2 parametres appliques sur 1 fixtures"));
        QVERIFY(keys->commandDisplay().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(channel(2), 255, 3000);
        // Half of 255 is 127.5, so rounding either way is accepted.
        QTRY_VERIFY_WITH_TIMEOUT(channel(3) >= 127 && channel(3) <= 128, 3000);
        QCOMPARE(channel(4), 0);
        keys->triggerClear();
    }

    // The keypad's status line counts the patched fixtures, with or
    // without a selection.
    // The status line counts the selection keyed on the pad.
    void statusLineCountsTheSelection()
    {
        LightKeyBoard *keys = m_window->lightKeyBoard();
        keys->triggerClear();
        // Makes the starting count of 0 independent of what an earlier slot left selected.
        LightController::instance()->selectionManager()->clearSelection();
        auto *status = keys->findChild<QLabel *>(QStringLiteral("lightSelectionInfoLabel"));
        QVERIFY(status);
        // The bar is part of the expected prefix so that the whole number is matched: "Fixtures: 1
        // |" does not accept a count of 10.
        QVERIFY2(status->text().startsWith(QStringLiteral("Fixtures: 0 |")), qPrintable(status->text()));
        typeShifted(QStringLiteral("1 \n"));
        QCOMPARE(LightController::instance()->selectionManager()->selectedFixtureUuids(),
                 QStringList{QStringLiteral("dim")});
        QVERIFY2(status->text().startsWith(QStringLiteral("Fixtures: 1 |")), qPrintable(status->text()));
        keys->triggerClear();
    }

    // HIGHLIGHT on the RGB fixture lights nothing: the status line says so,
    // and nothing of it reaches the wire.
    void highlightSaysWhenItLightsNothing()
    {
        LightKeyBoard *keys = m_window->lightKeyBoard();
        keys->triggerClear();
        typeShifted(QStringLiteral("2 \n"));
        QCOMPARE(LightController::instance()->selectionManager()->selectedFixtureUuids(),
                 QStringList{QStringLiteral("rgb")});
        auto *status = keys->findChild<QLabel *>(QStringLiteral("lightSelectionInfoLabel"));
        auto *highlight = keys->findChild<QPushButton *>(QStringLiteral("highlightButton"));
        const QString nothing = QStringLiteral("(no intensity channel in the selection)");
        QVERIFY(!status->text().contains(nothing));
        // An earlier slot may have left red at full. Waiting for 0 here keeps that old level from
        // being taken for an effect of HIGHLIGHT below.
        QTRY_COMPARE_WITH_TIMEOUT(channel(2), 0, 3000);
        highlight->click();
        QVERIFY(highlight->isChecked());
        QVERIFY2(status->text().contains(nothing), qPrintable(status->text()));
        // The absence of a change cannot be polled, since a comparison with 0 would pass at once
        // on the old frame. The fixed wait gives a wrong level time to arrive.
        QTest::qWait(200);
        for (int n = 1; n <= 4; ++n)
            QCOMPARE(channel(n), 0);
        highlight->click();
        QVERIFY(!status->text().contains(nothing));
        keys->triggerClear();
    }

    // The counterpart of the shortcut tests: with the focus in a line edit, Shift+1 must go into
    // the text and leave the light command line empty.
    void shiftDigitTypesInATextField()
    {
        LightKeyBoard *keys = m_window->lightKeyBoard();
        keys->triggerClear();
        QLineEdit *filter = ui()->shortcuts->findChild<QLineEdit *>(QStringLiteral("filterEdit"));
        QVERIFY(filter);
        // A widget on a hidden tab cannot take the focus, so its dock is brought to the front
        // first.
        m_window->setActiveDockTab(ui()->shortcutDockWidget);
        filter->setFocus();
        QTRY_VERIFY(filter->hasFocus());
        filter->clear();
        QTest::keyClick(filter, Qt::Key_1, Qt::ShiftModifier, 0);
        QCoreApplication::processEvents();
        QVERIFY(keys->commandDisplay().isEmpty());
        // The text of a simulated Shift+1 may be the plain digit or the shifted character, so both
        // are accepted.
        QVERIFY(filter->text().endsWith(QLatin1Char('1')) || filter->text().endsWith(QLatin1Char('!')));
        filter->clear();
    }

    // A show opened or started afresh starts with an empty command line, no
    // message and no refused command of the show before.
    void newShowStartsTheKeypadAfresh_data()
    {
        QTest::addColumn<bool>("open"); // else File > New
        QTest::newRow("open") << true;
        QTest::newRow("new") << false;
    }
    void newShowStartsTheKeypadAfresh()
    {
        QFETCH(bool, open);
        LightKeyBoard *keys = m_window->lightKeyBoard();
        keys->triggerClear();
        const QString file = m_dir.filePath(QStringLiteral("show.orv"));
        // The show is saved before the commands are typed, and just once, so the open row has a
        // file to load.
        if (open && !QFileInfo::exists(file))
            m_window->saveAs(file);
        // Setup patches fixtures 1 and 2, so a command for 9 has no target. The next line then
        // leaves an unfinished command and a message, giving the new show leftovers to clear.
        typeShifted(QStringLiteral("9 A 5 \n"));
        typeShifted(QStringLiteral("1 A \n"));
        // A level with no value is an input error, and the line stays for correction, unlike a
        // refused command, which leaves it.
        QCOMPARE(keys->commandDisplay(), QStringLiteral("1 @"));
        QCOMPARE(outcome(), QStringLiteral("Valeur invalide: PLEASE"));
        QCOMPARE(commandMirror(), QStringLiteral("Light cmd 1 @"));

        // Forgets dialogs from earlier steps, so the check below covers just the load or the new
        // project.
        m_dialogs.asked.clear();
        if (open) {
            m_fileAnswer = file;
            m_window->load();
            // Confirms that the file was really opened; otherwise the checks below would say
            // nothing about loading.
            QCOMPARE(Utility::projectPath(), file);
        } else {
            m_window->newProject();
        }
        QVERIFY(m_dialogs.asked.isEmpty());
        QVERIFY(keys->commandDisplay().isEmpty());
        QVERIFY(outcome().isEmpty());
        QCOMPARE(commandHint(), QStringLiteral("Enter command..."));
        QCOMPARE(commandMirror(), QStringLiteral("Light cmd --"));
    }
};

ORV_TEST_MAIN(TestLightKeypadWindow)
#include "tst_lightkeypadwindow.moc"
