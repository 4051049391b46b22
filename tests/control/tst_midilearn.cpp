/*
 * Exercises MIDI learn through a real window holding a fader, a container with a label inside, and
 * a line edit, the fader and the container being registered as parameters. The learn manager and
 * the registry are singletons, so init() disarms the one, empties the other and rebuilds the
 * window before each test. A test then arms learning, sends mouse or key events, hands the manager
 * an already decoded MIDI message where it needs one, and checks that manager, registry and
 * highlight frame agree. Frames go away by deferred deletion, so those events are flushed before a
 * test checks that one has gone.
 */
#include "OrvTest.h"

#include "FakeTranslator.h"
#include "LogCapture.h"

#include "control/ControllableParameterRegistry.h"
#include "control/MidiLearnManager.h"
#include "control/MidiLearnOverlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>

namespace {
// Counts the keys that reach it.
class KeyCounter : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    // Stays 0 when a press was consumed before it reached the widget and becomes 1 when it was
    // delivered, which is how the tests tell the two apart.
    int escapes = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape)
            ++escapes;
        // The line edit still handles the key, so typing works and a test can read back the letter
        // it sent.
        QLineEdit::keyPressEvent(event);
    }
};
} // namespace

// MIDI learn driven as the operator does: arm, click a control, move a
// controller; Escape and the transport buttons.
class TestMidiLearn : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;
    // The widget pointers refer into the tree owned by m_window. They dangle once cleanup() resets
    // it, until the next init() sets them again.
    QSlider *m_fader = nullptr;
    QWidget *m_container = nullptr;
    QLabel *m_label = nullptr;
    KeyCounter *m_edit = nullptr;

    static ControllableParameterRegistry *registry() { return ControllableParameterRegistry::instance(); }
    static MidiLearnManager *learn() { return MidiLearnManager::instance(); }

    // Registers target under id. The range matters, because a learned mapping takes its
    // destination ends from it, and the name is built from the id so that a test can write out the
    // name it expects.
    void tag(QObject *target, const QString &id, double minimum, double maximum)
    {
        ControllableParameter parameter;
        parameter.id = id;
        parameter.name = QStringLiteral("Name of ") + id;
        parameter.minimum = minimum;
        parameter.maximum = maximum;
        parameter.target = target;
        // Does nothing, as these tests look at the target chosen and the mapping built, not at
        // values written.
        parameter.setter = [](const QVariant &) {};
        registry()->registerParameter(parameter);
    }
    // Looks at direct children only. A frame on the label is a grandchild of the container and so
    // does not count as a frame on the container.
    static QWidget *frameOn(QWidget *widget)
    {
        return widget->findChild<QWidget *>(QStringLiteral("MidiLearnYellowHighlight"), Qt::FindDirectChildrenOnly);
    }
    static void click(QWidget *widget)
    {
        // Clicks the centre; the events posted by the click are then run, so that callers can
        // check the result at once.
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        QCoreApplication::processEvents();
    }

private slots:
    void init()
    {
        // Disarms before the registry and the window are replaced, so that the start of a test
        // does not depend on how the one before it ended.
        learn()->setLearnEnabled(false);
        registry()->clear();
        m_window = std::make_unique<QWidget>();
        auto *layout = new QHBoxLayout(m_window.get());
        m_fader = new QSlider(Qt::Vertical);
        m_fader->setRange(0, 100);
        m_container = new QWidget;
        auto *inner = new QHBoxLayout(m_container);
        m_label = new QLabel(QStringLiteral("Send 1"));
        inner->addWidget(m_label);
        m_edit = new KeyCounter;
        layout->addWidget(m_fader);
        layout->addWidget(m_container);
        layout->addWidget(m_edit);
        m_window->resize(400, 200);
        m_window->show();
        // click() aims at the centre of a widget's rectangle, which has its final size only once
        // the layout has been applied to the shown window.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        tag(m_fader, QStringLiteral("Orvalis/track/1/volume"), 0.0, 2.0);
        tag(m_container, QStringLiteral("Orvalis/track/1/send1"), 0.0, 1.0);
    }
    void cleanup()
    {
        // Learning goes off while the widgets still exist; the window is destroyed after that.
        learn()->setLearnEnabled(false);
        m_window.reset();
        // Plain event processing can leave deleteLater() requests waiting. Flushing them here
        // keeps them from running in the middle of the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void offLeavesClicksAndKeysAlone()
    {
        QSignalSpy chosen(learn(), &MidiLearnManager::targetSelected);
        click(m_fader);
        m_edit->setFocus();
        QTest::keyClick(m_edit, Qt::Key_Escape);
        QCOMPARE(m_edit->escapes, 1);
        QCOMPARE(chosen.size(), 0);
        QVERIFY(!frameOn(m_fader));
    }

    void clickChoosesHighlightsAndStillMoves()
    {
        learn()->setLearnEnabled(true);
        QVERIFY(registry()->isMidiLearnEnabled());
        QSignalSpy chosen(learn(), &MidiLearnManager::targetSelected);
        QSignalSpy pending(registry(), &ControllableParameterRegistry::pendingLearnParameterChanged);
        // The slider starts at 0 with its handle at the bottom, so a click at the centre lands
        // away from the handle and has to change the value.
        const int before = m_fader->value();
        click(m_fader);
        QVERIFY(m_fader->value() != before); // the click reached the fader
        QCOMPARE(learn()->currentTargetAddress(), QStringLiteral("Orvalis/track/1/volume"));
        QCOMPARE(registry()->pendingLearnParameter(), QStringLiteral("Orvalis/track/1/volume"));
        QCOMPARE(chosen.size(), 1); // one click, one choice
        QCOMPARE(chosen.last().at(0).toString(), QStringLiteral("Orvalis/track/1/volume"));
        QCOMPARE(pending.last().at(0).toString(), QStringLiteral("Orvalis/track/1/volume"));
        QWidget *frame = frameOn(m_fader);
        QVERIFY(frame);
        // The frame is a child of the fader, so its geometry is in the fader's own coordinates and
        // is compared with rect(), not with geometry().
        QCOMPARE(frame->geometry(), m_fader->rect());
        QVERIFY(frame->isVisible());
        // The frame covers the whole fader. Without this attribute it would take the next click in
        // the fader's place.
        QVERIFY(frame->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(frame->styleSheet().contains(QStringLiteral("rgba(255, 230, 0, 95)")));
        QCOMPARE(learn()->highlightedWidget(), m_fader);

        // A label inside a tagged container chooses the container's
        // parameter (the label carries its id); the frame moves there.
        click(m_label);
        QCOMPARE(learn()->currentTargetAddress(), QStringLiteral("Orvalis/track/1/send1"));
        QVERIFY(frameOn(m_label));
        // The fader's old frame can still be found as a child until its deferred deletion has run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frameOn(m_fader));
        // Choosing a target, even twice, does not end learning.
        QVERIFY(learn()->isLearnEnabled());
    }

    void unknownIdIsRefusedButHighlighted()
    {
        // Replaces the address the fader carries with one that was not registered. The click goes
        // by this property: the warning names track 9, although the fader was registered for track
        // 1.
        m_fader->setProperty("orvalisParameterAddress", QStringLiteral("Orvalis/track/9/volume"));
        learn()->setLearnEnabled(true);
        LogCapture log;
        click(m_fader);
        QVERIFY(log.warnings().contains(QStringLiteral("[MIDI LEARN] target refused, unknown parameter: Orvalis/track/9/volume")));
        QVERIFY(learn()->currentTargetAddress().isEmpty());
        QVERIFY(frameOn(m_fader));
    }

    void learnBuildsTheMapping_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("number");
        // Channels count from 0, so channel 1 is stored as 0 and channel 16 as 15.
        QTest::newRow("CC 7 on channel 1") << int(MidiMapping::CC) << 0 << 7;
        QTest::newRow("note 60 on channel 16") << int(MidiMapping::Note) << 15 << 60;
        QTest::newRow("pitch bend on channel 3") << int(MidiMapping::Pitchbend) << 2 << 0;
    }
    void learnBuildsTheMapping()
    {
        QFETCH(int, type);
        QFETCH(int, channel);
        QFETCH(int, number);
        MidiMapping mapping;
        // Starts at a value that must be overwritten: without a chosen row, learnFromMessage() has
        // to report -1.
        int row = 99;
        // Nothing to learn while off, or armed without a target.
        QVERIFY(!learn()->learnFromMessage(QStringLiteral("0:1"), QStringLiteral("Pad"), MidiMapping::CC, 0, 7, mapping));
        learn()->setLearnEnabled(true);
        QVERIFY(!learn()->learnFromMessage(QStringLiteral("0:1"), QStringLiteral("Pad"), MidiMapping::CC, 0, 7, mapping));
        // A message refused for want of a target does not use up the arming, so a click can still
        // follow.
        QVERIFY(learn()->isLearnEnabled());

        click(m_fader);
        QStringList heard;
        // Records the order of the two signals: the mapping is announced first, and learning goes
        // off after it.
        connect(learn(), &MidiLearnManager::mappingCreated, this, [&] { heard << "created"; });
        connect(learn(), &MidiLearnManager::learnEnabledChanged, this,
                [&](bool on) { heard << (on ? "on" : "off"); });
        QVERIFY(learn()->learnFromMessage(QStringLiteral("12:0"), QStringLiteral("Korg nano"),
                                          MidiMapping::MessageType(type), channel, number, mapping, &row));
        // The manager outlives this function, while both lambdas write to a local list, so they
        // have to be disconnected before it ends.
        disconnect(learn(), nullptr, this, nullptr);
        QCOMPARE(heard, QStringList({"created", "off"}));

        MidiMapping expected;
        expected.sourceInterfaceId = QStringLiteral("12:0");
        expected.sourceInterfaceName = QStringLiteral("Korg nano");
        expected.messageType = MidiMapping::MessageType(type);
        expected.channel = channel;
        expected.number = number;
        expected.targetParameterId = QStringLiteral("Orvalis/track/1/volume");
        expected.targetParameterName = QStringLiteral("Name of Orvalis/track/1/volume");
        // The ends come from the range the fader was registered with, 0 to 2. Fields not set here
        // are expected to keep their defaults.
        expected.destinationMinimum = 0.0;
        expected.destinationMaximum = 2.0;
        QCOMPARE(mapping, expected);
        QCOMPARE(row, -1);
        QVERIFY(!learn()->isLearnEnabled());
        QVERIFY(!registry()->isMidiLearnEnabled());
        QVERIFY(learn()->currentTargetAddress().isEmpty());
        QVERIFY(registry()->pendingLearnParameter().isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frameOn(m_fader));
    }

    // The parameter disappeared between the click and the message.
    void aVanishedTargetLearnsNothing()
    {
        learn()->setLearnEnabled(true);
        click(m_fader);
        // The manager has accepted the address by now, but the parameter has to exist when the
        // message arrives. With the registry empty the learn fails and leaves learning armed.
        registry()->clear();
        MidiMapping mapping;
        QVERIFY(!learn()->learnFromMessage(QStringLiteral("0:1"), QString(), MidiMapping::CC, 0, 7, mapping));
        QVERIFY(learn()->isLearnEnabled());
    }

    void escapeIsConsumedAndDisarms()
    {
        m_edit->setFocus();
        learn()->setLearnEnabled(true);
        click(m_fader);
        QVERIFY(frameOn(m_fader));
        QTest::keyClick(m_edit, Qt::Key_A);
        QVERIFY(learn()->isLearnEnabled()); // other keys pass
        QCOMPARE(m_edit->text(), QStringLiteral("a"));
        // The key is sent straight to the edit, yet its counter stays at 0. One press clears the
        // flag, the target and, after the flush, the frame.
        QTest::keyClick(m_edit, Qt::Key_Escape);
        QCOMPARE(m_edit->escapes, 0);
        QVERIFY(!learn()->isLearnEnabled());
        QVERIFY(!registry()->isMidiLearnEnabled());
        QVERIFY(learn()->currentTargetAddress().isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frameOn(m_fader));
        // With learning off the key belongs to the widget again, so the counter moves to 1.
        QTest::keyClick(m_edit, Qt::Key_Escape);
        QCOMPARE(m_edit->escapes, 1);
    }

    // The registry's flag and the manager's stay equal, whichever moves.
    void armedFromTheRegistry()
    {
        QSignalSpy changed(learn(), &MidiLearnManager::learnEnabledChanged);
        registry()->setMidiLearnEnabled(true);
        QVERIFY(learn()->isLearnEnabled());
        // Learning is already on through the registry, so this call changes nothing and emits
        // nothing. The count stays at 1 until disarming makes it 2.
        learn()->setLearnEnabled(true);
        QCOMPARE(changed.size(), 1);
        learn()->setLearnEnabled(false);
        QVERIFY(!registry()->isMidiLearnEnabled());
        QCOMPARE(changed.size(), 2);
    }

    // Transport buttons run while learning and choose nothing, whatever
    // their text; the other keypad buttons can be learned.
    void transportButtonsRunAndChooseNothing_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("skipped");
        for (const char *role : {"go", "goback", "replay", "pause", "stop", "fadeall"})
            QTest::newRow(role) << QString::fromLatin1(role) << true;
        QTest::newRow("autom") << QStringLiteral("autom") << false;
        QTest::newRow("utility") << QStringLiteral("utility") << false;
    }
    void transportButtonsRunAndChooseNothing()
    {
        QFETCH(QString, role);
        QFETCH(bool, skipped);
        // The text is the same for each role, so the transportRole property alone decides. The
        // button is placed by hand outside the layout and goes away with its parent window.
        auto *button = new QPushButton(QStringLiteral("ALLER"), m_window.get());
        button->setProperty("transportRole", role);
        button->setGeometry(300, 150, 80, 30);
        button->show();
        // Registered whatever its role, so that a skipped button is passed over for its role and
        // not for lack of a parameter.
        tag(button, QStringLiteral("Orvalis/track/0/button_X"), 0.0, 1.0);
        QSignalSpy clicked(button, &QPushButton::clicked);
        learn()->setLearnEnabled(true);
        click(button);
        // The button works in both cases; the role decides only whether the click also chooses a
        // target.
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(learn()->currentTargetAddress().isEmpty(), skipped);
        QCOMPARE(!frameOn(button), skipped);
        QVERIFY(learn()->isLearnEnabled());
    }

    void rowRelearn()
    {
        {
            LogCapture log;
            // Two refusals: a negative row with a good address, then a good row with an empty
            // address. Neither arms learning or leaves a row pending.
            learn()->startRowLearn(-1, QStringLiteral("Orvalis/track/1/volume"));
            learn()->startRowLearn(2, QString());
            QCOMPARE(log.warnings().size(), 2);
            QVERIFY(log.warnings().at(0).startsWith(QStringLiteral("[MIDI LEARN] cannot arm invalid mapping row -1")));
            QVERIFY(!learn()->isLearnEnabled());
            QCOMPARE(learn()->pendingRow(), -1);
        }
        // Arms with the target already chosen, so no click is needed before the controller is
        // moved.
        learn()->startRowLearn(3, QStringLiteral("Orvalis/track/1/send1"));
        QVERIFY(learn()->isLearnEnabled());
        QCOMPARE(learn()->pendingRow(), 3);
        QCOMPARE(learn()->currentTargetAddress(), QStringLiteral("Orvalis/track/1/send1"));
        QVERIFY(!frameOn(m_container)); // nothing clicked yet
        // A click before the controller moves rebinds the row.
        click(m_fader);
        MidiMapping mapping;
        // Neither a row nor the -1 that stands for no row, so the 3 read below must have been
        // written by learnFromMessage().
        int row = -5;
        QVERIFY(learn()->learnFromMessage(QStringLiteral("1:0"), QStringLiteral("Pad"), MidiMapping::CC, 4, 21, mapping,
                                          &row));
        QCOMPARE(row, 3);
        QCOMPARE(mapping.targetParameterId, QStringLiteral("Orvalis/track/1/volume"));
        // One learn uses up the pending row; if it stayed, the next mapping learned would land on
        // row 3 too.
        QCOMPARE(learn()->pendingRow(), -1);

        // A row whose target is gone stays armed without a target.
        {
            LogCapture log;
            learn()->startRowLearn(1, QStringLiteral("Orvalis/track/7/gone"));
        }
        QVERIFY(learn()->isLearnEnabled());
        QCOMPARE(learn()->pendingRow(), 1);
        QVERIFY(learn()->currentTargetAddress().isEmpty());
        learn()->cancelRowLearn();
        QCOMPARE(learn()->pendingRow(), -1);
        learn()->setLearnEnabled(false);
    }

    void overlayBannerFollowsSizeAndLanguage_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("pointSize");
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << 25;
        QTest::newRow("1024 x 546") << QSize(1024, 546) << 13;
        QTest::newRow("800 x 500") << QSize(800, 500) << 12;
    }
    void overlayBannerFollowsSizeAndLanguage()
    {
        QFETCH(QSize, size);
        QFETCH(int, pointSize);
        QWidget window;
        MidiLearnOverlay overlay(&window);
        // The overlay is sized directly and the window is not shown; font and rectangle have to
        // follow from the size set here.
        overlay.resize(size);
        QCOMPARE(overlay.bannerFont().pointSize(), pointSize);
        QVERIFY(overlay.bannerFont().bold());
        const QRect banner = overlay.bannerRect();
        QCOMPARE(banner.top(), 28);
        // The banner is one text line plus 24 pixels high. Its width leaves at least 48 pixels
        // free, so at 800 pixels it may be 752 wide at most.
        QCOMPARE(banner.height(), QFontMetrics(overlay.bannerFont()).height() + 24);
        QVERIFY(banner.width() <= size.width() - 48);
        // One pixel of slack, because QRect::center() works in whole pixels and rounds.
        QVERIFY(qAbs(banner.center().x() - size.width() / 2) <= 1);

        FakeTranslator english({{QStringLiteral("MIDI LEARN — cliquez sur un paramètre puis bougez un contrôleur MIDI"),
                                 QStringLiteral("MIDI LEARN — click a parameter, then move a MIDI controller")}},
                               "MidiLearnOverlay");
        QCoreApplication::installTranslator(&english);
        // Installing a translator makes the application post LanguageChange to its windows.
        // Sending those events now lets the overlay take up the new text before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCOMPARE(overlay.bannerText(), QStringLiteral("MIDI LEARN — click a parameter, then move a MIDI controller"));
        QCoreApplication::removeTranslator(&english);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the generated .moc has to be included after
// it.
ORV_TEST_MAIN(TestMidiLearn)
#include "tst_midilearn.moc"
