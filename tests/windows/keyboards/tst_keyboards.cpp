/*
 * Tests the main keypad and the filter that turns Shift plus a digit into an action. The keypad
 * tests find buttons by object name, click them or call setters, and count signals, so that a
 * user's click reports exactly once and a programmed change stays silent. The filter tests install
 * the filter on the application, activate a window and send it keys, then check which actions
 * fired. The window must be active before a key is sent, and the filter is taken off the
 * application at the end.
 */
#include "OrvTest.h"

#include "core/controls/MainBouton.h"
#include "windows/keyboards/MainKeyBoard.h"
#include "windows/keyboards/ShiftDigitShortcutFilter.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <memory>


// QtTest pairs a slot with the one of the same name ending in _data and runs it once for each row
// that one adds.
class TestKeyboards : public QObject
{
    Q_OBJECT

private slots:
    void mainKeyBoardButtons_data();
    void mainKeyBoardButtons();
    void mainKeyBoardSettersDoNotEmit();
    void mainKeyBoardAccessorsFollowDeletion();
    void shiftDigitFilter_data();
    void shiftDigitFilter();
    void shiftDigitFilterFollowsWindow();
};

void TestKeyboards::mainKeyBoardButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("emitted"); // the keypad's signals a click emits, once each

    QTest::newRow("go") << "GoButton" << "go" << QStringList{"go"};
    QTest::newRow("go back") << "GoBackButton" << "goback" << QStringList{"goBack"};
    QTest::newRow("replay") << "replayButton" << "replay" << QStringList{"replay"};
    QTest::newRow("midi") << "MidiButton" << "utility" << QStringList{"setMidiMode"};
    QTest::newRow("cue mode") << "cueModeButton" << ""
                              << QStringList{"cueEditModeRequested", "cueEditShowToggled"};
    QTest::newRow("pause") << "PauseButton" << "pause" << QStringList{"pause"};
    QTest::newRow("stop all") << "StopAllButton" << "stop" << QStringList{"stopAll"};
    QTest::newRow("fade all") << "FadeAllButton" << "fadeall" << QStringList{"fadeAll"};
    QTest::newRow("back to autom") << "AutomBackButton" << "autom" << QStringList{};
}

void TestKeyboards::mainKeyBoardButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, role);
    QFETCH(QStringList, emitted);

    MainKeyBoard keys(nullptr);
    auto *target = keys.findChild<QAbstractButton *>(button);
    QVERIFY(target);
    // A button without the property yields an empty string, which is what the cue mode row
    // expects.
    QCOMPARE(target->property("transportRole").toString(), role);

    // Every signal of the keypad, by name.
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> spies;
    const QMetaObject *meta = keys.metaObject();
    // methodOffset() skips what the base classes declare, so signals such as QWidget's are not
    // spied on.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        spies.emplace_back(QString::fromLatin1(method.name()), std::make_unique<QSignalSpy>(&keys, method));
    }
    // Keeps the loop below from passing on an empty or shortened list.
    QVERIFY(spies.size() >= 14);

    // Read before the click: a signal whose first argument is a bool must carry the new state. The
    // cue button starts checked, so its toggle reports false.
    const bool wasChecked = target->isChecked();
    target->click();
    for (const auto &[name, spy] : spies) {
        QVERIFY2(spy->count() == (emitted.contains(name) ? 1 : 0), qPrintable(name));
        if (spy->count() == 1 && !spy->first().isEmpty() && spy->first().at(0).typeId() == QMetaType::Bool)
            QCOMPARE(spy->first().at(0).toBool(), !wasChecked);
    }
}

void TestKeyboards::mainKeyBoardSettersDoNotEmit()
{
    MainKeyBoard keys(nullptr);
    QSignalSpy cueMode(&keys, &MainKeyBoard::cueEditShowToggled);
    QSignalSpy midi(&keys, &MainKeyBoard::setMidiMode);
    auto *cueButton = keys.findChild<QAbstractButton *>(QStringLiteral("cueModeButton"));
    auto *midiButton = keys.findChild<QAbstractButton *>(QStringLiteral("MidiButton"));
    QVERIFY(cueButton && cueButton->isChecked());
    QVERIFY(midiButton);
    QCOMPARE(cueButton->text(), QStringLiteral("EDIT"));

    keys.setCueEditMode(false);
    QVERIFY(!cueButton->isChecked());
    QCOMPARE(cueButton->text(), QStringLiteral("SHOW LOCK"));
    keys.setMidiModeChecked(true);
    QVERIFY(midiButton->isChecked());
    QCOMPARE(cueMode.count(), 0);
    QCOMPARE(midi.count(), 0);

    // The user's toggles still report, from the state set above.
    cueButton->click();
    midiButton->click();
    // The setters left cue off and MIDI on, so the clicks turn them the other way: cue reports
    // true, MIDI false.
    QCOMPARE(cueMode.count(), 1);
    QCOMPARE(cueMode.first().at(0).toBool(), true);
    QCOMPARE(cueButton->text(), QStringLiteral("EDIT"));
    QCOMPARE(midi.count(), 1);
    QCOMPARE(midi.first().at(0).toBool(), false);

    // A language change re-applies the texts of the current mode.
    keys.setCueEditMode(false);
    // Blanked first, so that the text has to come back through the handling of the language
    // change. sendEvent() delivers at once, with no event loop needed.
    cueButton->setText(QString());
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&keys, &change);
    QCOMPARE(cueButton->text(), QStringLiteral("SHOW LOCK"));
    QCOMPARE(keys.goButton()->text(), QStringLiteral("GO"));
}

void TestKeyboards::mainKeyBoardAccessorsFollowDeletion()
{
    MainKeyBoard keys(nullptr);
    QCOMPARE(keys.pauseButton()->objectName(), QStringLiteral("PauseButton"));
    QCOMPARE(keys.fadeAllButton()->objectName(), QStringLiteral("FadeAllButton"));
    QCOMPARE(keys.stopAllButton()->objectName(), QStringLiteral("StopAllButton"));
    QVERIFY(keys.pauseButton()->isCheckable());

    // Deleting a button directly takes it out of the keypad while the keypad lives on; the
    // accessor must then give null, not the old address.
    delete keys.pauseButton();
    delete keys.stopAllButton();
    delete keys.findChild<QAbstractButton *>(QStringLiteral("cueModeButton"));
    delete keys.findChild<QAbstractButton *>(QStringLiteral("MidiButton"));
    delete keys.findChild<QAbstractButton *>(QStringLiteral("AutomBackButton"));
    QVERIFY(!keys.pauseButton());
    QVERIFY(!keys.stopAllButton());
    QVERIFY(!keys.findChild<QAbstractButton *>(QStringLiteral("cueModeButton")));
    QVERIFY(keys.goButton() && keys.goBackButton() && keys.replayButton() && keys.fadeAllButton());
    // The slots that reach deleted buttons do nothing.
    keys.setCueEditMode(false);
    keys.setMidiModeChecked(true);
    keys.retranslateUi();
    keys.bindTableauCue(nullptr);

    keys.setLightCommandDisplay(QStringLiteral("1 THRU 3"));
    keys.setLightFixtureSelectionDisplay(QStringLiteral("Fixtures 1-3"));
    auto *command = keys.findChild<QLabel *>(QStringLiteral("lightCommandMirrorLabel"));
    auto *selection = keys.findChild<QLabel *>(QStringLiteral("lightFixtureSelectionMirrorLabel"));
    QVERIFY(command && selection);
    QCOMPARE(command->text(), QStringLiteral("Light cmd 1 THRU 3"));
    QCOMPARE(selection->text(), QStringLiteral("Fixtures 1-3"));

    // Without its mirrors and meters the keypad goes on without them.
    delete command;
    delete keys.findChild<QLabel *>(QStringLiteral("resourceCpuLabel"));
    delete keys.findChild<QWidget *>(QStringLiteral("resourceGpuBar"));
    // The label mirroring the command is gone, so this call has nowhere to show its text and must
    // leave the selection label alone.
    keys.setLightCommandDisplay(QStringLiteral("2"));
    keys.retranslateUi();
    QCOMPARE(selection->text(), QStringLiteral("Fixtures 1-3"));
}

void TestKeyboards::shiftDigitFilter_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<bool>("inLineEdit");
    QTest::addColumn<int>("digit"); // -1: nothing fires and the key goes on

    const int shift = Qt::ShiftModifier;
    QTest::newRow("shift 3") << int(Qt::Key_3) << shift << false << false << 3;
    QTest::newRow("shift 0") << int(Qt::Key_0) << shift << false << false << 0;
    // Some platforms report the shifted symbol instead of the digit. On a US layout # sits on 3
    // and ( on 9, so these rows expect those digits.
    QTest::newRow("shifted # (US)") << int(Qt::Key_NumberSign) << shift << false << false << 3;
    QTest::newRow("shifted ( (US)") << int(Qt::Key_ParenLeft) << shift << false << false << 9;
    QTest::newRow("plain 3") << int(Qt::Key_3) << 0 << false << false << -1;
    // A further modifier rules the shortcut out: Shift has to be held alone, not among others.
    QTest::newRow("ctrl shift 3") << int(Qt::Key_3) << int(shift | Qt::ControlModifier) << false << false << -1;
    QTest::newRow("keypad shift 3") << int(Qt::Key_3) << int(shift | Qt::KeypadModifier) << false << false << -1;
    QTest::newRow("shift A") << int(Qt::Key_A) << shift << false << false << -1;
    QTest::newRow("typing in a line edit") << int(Qt::Key_3) << shift << false << true << -1;
    QTest::newRow("auto repeat fires again") << int(Qt::Key_3) << shift << true << false << 3;
}

void TestKeyboards::shiftDigitFilter()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, autoRepeat);
    QFETCH(bool, inLineEdit);
    QFETCH(int, digit);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *button = new QPushButton(QStringLiteral("table"), &window);
    auto *edit = new QLineEdit(&window);
    layout->addWidget(button);
    layout->addWidget(edit);
    ShiftDigitShortcutFilter filter(nullptr, &window);
    QList<QAction *> actions;
    QList<std::shared_ptr<QSignalSpy>> spies;
    for (int i = 0; i < 10; ++i) {
        // The actions are children of the window but are not added to it with addAction(), so Qt's
        // own shortcut handling does not fire them and a trigger comes from the filter.
        actions << new QAction(&window);
        // Key_0 to Key_9 are consecutive, so adding i gives the key of digit i, and position in
        // the list and digit agree.
        actions.last()->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key(Qt::Key_0 + i)));
        spies << std::make_shared<QSignalSpy>(actions.last(), &QAction::triggered);
    }
    filter.setDigitActions(actions);
    QCOMPARE(filter.digitActions(), actions);
    QVERIFY(actions.first()->isEnabled());
    qApp->installEventFilter(&filter);

    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QWidget *target = inLineEdit ? static_cast<QWidget *>(edit) : button;
    target->setFocus();
    // The target must hold the focus before the key is sent, as with real typing; focus may arrive
    // late, so the check retries.
    QTRY_COMPARE(QApplication::focusWidget(), target);

    const auto mods = Qt::KeyboardModifiers(modifiers);
    if (autoRepeat) {
        // keyClick() cannot mark a press as auto-repeat, so the event is built by hand; its last
        // argument is that flag.
        QKeyEvent press(QEvent::KeyPress, key, mods, QStringLiteral("3"), true);
        QApplication::sendEvent(target, &press);
    } else {
        QTest::keyClick(target, Qt::Key(key), mods);
    }
    // One action fires, the one at the digit's position; -1 matches no position, so all ten counts
    // stay at zero.
    for (int i = 0; i < 10; ++i)
        QCOMPARE(spies.at(i)->count(), i == digit ? 1 : 0);
    if (inLineEdit)
        QCOMPARE(edit->text(), QStringLiteral("3"));
    qApp->removeEventFilter(&filter);
}

void TestKeyboards::shiftDigitFilterFollowsWindow()
{
    auto window = std::make_unique<QWidget>();
    ShiftDigitShortcutFilter filter(nullptr, window.get());
    auto *five = new QAction(window.get());
    five->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_5));
    QSignalSpy triggered(five, &QAction::triggered);
    // Has no parent, so it outlives the window and can show what the filter does to its listed
    // actions.
    QAction kept;
    filter.setDigitActions({nullptr, nullptr, nullptr, nullptr, nullptr, &kept});
    qApp->installEventFilter(&filter);

    window->show();
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // % is Shift and 5 on a US keyboard. The action that fires is not in the list given to the
    // filter; it is found by its shortcut among those under the window.
    QTest::keyClick(window.get(), Qt::Key_Percent, Qt::ShiftModifier);
    QCOMPARE(triggered.count(), 1);
    // A digit no action under the window carries passes.
    QTest::keyClick(window.get(), Qt::Key_4, Qt::ShiftModifier);
    QCOMPARE(triggered.count(), 1);

    // Without its window the next update disables its actions.
    window.reset();
    // five went with its window; kept is still in the list, at position 5, and must be disabled
    // although nothing else touched it.
    filter.updateLightDigitShortcutsEnabled();
    QVERIFY(!kept.isEnabled());
    qApp->removeEventFilter(&filter);
}

ORV_TEST_MAIN(TestKeyboards)
#include "tst_keyboards.moc"
