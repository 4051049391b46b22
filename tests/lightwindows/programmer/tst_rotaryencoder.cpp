/*
 * Checks the RotaryEncoderWidget as a display and as a control. Display tests call setters and
 * read back texts, colours, DMX numbers and the painted arc, expecting the setters to stay silent.
 * Input tests send mouse and wheel events, then compare the value with the signals that came out
 * and the numbers they carried. Order matters: the start value is set before EncoderSpies is
 * built, so that only the input under test is counted.
 */
#include "OrvTest.h"

#include "lightwindows/programmer/RotaryEncoderWidget.h"

#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QContextMenuEvent>
#include <QWheelEvent>

#include <memory>

using namespace Orvalis::Light;

namespace {

// The dash is given by code point, so comparisons with it do not depend on how the source file is
// encoded.
const QString EmDash(QChar(0x2014));

// Spies on the five signals of an encoder.
struct EncoderSpies
{
    // A spy counts from the moment it is built, so tests create this struct after setting the
    // start state.
    explicit EncoderSpies(RotaryEncoderWidget *encoder)
        : value(encoder, &RotaryEncoderWidget::valueChanged)
        , user(encoder, &RotaryEncoderWidget::userValueChanged)
        , pressed(encoder, &RotaryEncoderWidget::encoderPressed)
        , released(encoder, &RotaryEncoderWidget::encoderReleased)
        , clear(encoder, &RotaryEncoderWidget::clearRequested)
    {
    }

    // A total of 0 proves silence on all the signals at once. A total equal to the signals a test
    // expects proves that the others stayed silent.
    int total() const { return value.count() + user.count() + pressed.count() + released.count() + clear.count(); }

    // A spy keeps the arguments of each emission: value.at(i).at(0) is the number sent by emission
    // i, counted from 0.
    QSignalSpy value;
    QSignalSpy user;
    QSignalSpy pressed;
    QSignalSpy released;
    QSignalSpy clear;
};

// Hands over a visible encoder at 140 by 160, so the press point (70, 100) used by the tests lies
// inside it. The caller owns the widget, which goes away with the pointer. The value is left alone
// and is 0 until a test sets one.
std::unique_ptr<RotaryEncoderWidget> shownEncoder(int state = EncoderState::Active)
{
    auto encoder = std::make_unique<RotaryEncoderWidget>();
    encoder->setParameterName(QStringLiteral("Dimmer"));
    encoder->setDisplayState(state);
    encoder->resize(140, 160);
    encoder->show();
    // QVERIFY leaves with a plain return and does not fit a function that returns a value. A
    // window that is not exposed is therefore logged, and the test goes on.
    if (!QTest::qWaitForWindowExposed(encoder.get()))
        qWarning("encoder window not exposed");
    return encoder;
}

// Delivers one wheel event synchronously, so the new value can be read as soon as this returns. Qt
// counts the angle in eighths of a degree and a usual mouse notch is 120, so 60 is half a notch.
// The pixel delta stays null, which leaves the angle as the only movement.
void sendWheel(QWidget *widget, int angleDeltaY, Qt::KeyboardModifiers modifiers)
{
    const QPointF position = widget->rect().center();
    QWheelEvent event(position, widget->mapToGlobal(position), QPoint(), QPoint(0, angleDeltaY), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// Searches the child labels at any depth and returns the first whose text matches exactly, or null
// when none does. Callers check for null before they read the style sheet.
QLabel *labelShowing(const QWidget *widget, const QString &text)
{
    for (QLabel *label : widget->findChildren<QLabel *>())
        if (label->text() == text)
            return label;
    return nullptr;
}

// Pixels of a colour close to the value arc's green in a box around a point.
int greenPixelsNear(const QImage &image, QPointF centre, int radius)
{
    // The box includes both ends, so radius 5 looks at 11 by 11 = 121 pixels. The centre is cut to
    // whole image pixels, which equal widget coordinates at a device pixel ratio of 1.
    int count = 0;
    for (int y = int(centre.y()) - radius; y <= int(centre.y()) + radius; ++y) {
        for (int x = int(centre.x()) - radius; x <= int(centre.x()) + radius; ++x) {
            // Parts of the box outside the image are skipped, because pixelColor needs a valid
            // position.
            if (!image.valid(x, y))
                continue;
            const QColor c = image.pixelColor(x, y);
            // For example #0c8 is (0, 204, 136): 204 > 120, 0 < 80 and 204 - 136 = 68 > 40, so it
            // counts. Greys fail, since their channels are equal.
            if (c.green() > 120 && c.red() < 80 && c.green() - c.blue() > 40)
                ++count;
        }
    }
    return count;
}

} // namespace

// QtTest runs each private slot as a test, and a slot ending in _data fills the table for the slot
// of the same name. Each test builds its own encoder, so none depends on what another left behind.
class TestRotaryEncoder : public QObject
{
    Q_OBJECT
private slots:
    void newEncoderReadsEmpty()
    {
        // Without an assignment the numbers read as dashes, not as 0%, so an empty encoder differs
        // from one at zero. Interactive and available are separate flags: here the first is set
        // and the second is not.
        RotaryEncoderWidget encoder;
        QCOMPARE(encoder.nameText(), QStringLiteral("Vide"));
        QCOMPARE(encoder.valueText(), EmDash);
        QCOMPARE(encoder.dmxText(), EmDash);
        QCOMPARE(encoder.statusText(), QStringLiteral("Vide"));
        QCOMPARE(encoder.encoderIndex(), -1);
        QCOMPARE(encoder.family(), int(ParameterFamily::Custom));
        QVERIFY(encoder.isInteractive());
        QVERIFY(!encoder.isAvailable());
        QCOMPARE(encoder.minimumSize(), QSize(140, 160));
        QCOMPARE(encoder.maximumSize(), QSize(200, 220));
    }

    void dialSquare_data()
    {
        // The rows fit a square whose side is the smaller of the width and the height less 60,
        // with 30 kept free at the top. At 140 by 160 the side is min(140, 100) = 100 and the left
        // edge (140 - 100) / 2 = 20.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRectF>("dial");

        QTest::newRow("minimum size") << QSize(140, 160) << QRectF(20, 30, 100, 100);
        QTest::newRow("maximum size") << QSize(200, 220) << QRectF(20, 30, 160, 160);
        QTest::newRow("wide") << QSize(200, 160) << QRectF(50, 30, 100, 100);
        // The height leaves 221 - 60 = 161, but the width limits the side to 140. The spare 21 is
        // halved to 10, not 10.5, so the dial stays on whole pixels.
        QTest::newRow("tall, odd height") << QSize(140, 221) << QRectF(0, 30 + 10, 140, 140);
        // (151 - 100) / 2 = 25.5 comes out as 25.
        QTest::newRow("odd width") << QSize(151, 160) << QRectF(25, 30, 100, 100);
    }

    void dialSquare()
    {
        QFETCH(QSize, size);
        QFETCH(QRectF, dial);
        QCOMPARE(rotaryEncoderDialRect(size), dial);
    }

    void valueIsClampedAndRoundedIntoDmx_data()
    {
        QTest::addColumn<double>("input");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("dmx8");
        QTest::addColumn<int>("dmx16");
        QTest::addColumn<QString>("valueText");

        QTest::newRow("above one") << 1.7 << 1.0 << 255 << 65535 << "100%";
        QTest::newRow("below zero") << -0.2 << 0.0 << 0 << 0 << "0%";
        // Ordered comparisons with NaN are false, so a simple range check can let it through. It
        // has to end as 0.
        QTest::newRow("not a number") << qQNaN() << 0.0 << 0 << 0 << "0%";
        // 0.5 * 255 = 127.5 becomes 128 and 0.5 * 65535 = 32767.5 becomes 32768.
        QTest::newRow("halves away from zero") << 0.5 << 0.5 << 128 << 32768 << "50%";
        // 12.5 percent shows as 13%, 31.875 gives 32 and 8191.875 gives 8192. The value itself
        // keeps 0.125, as only the text and the DMX numbers are rounded.
        QTest::newRow("percent half") << 0.125 << 0.125 << 32 << 8192 << "13%";
    }

    void valueIsClampedAndRoundedIntoDmx()
    {
        QFETCH(double, input);
        QFETCH(double, value);
        QFETCH(int, dmx8);
        QFETCH(int, dmx16);
        QFETCH(QString, valueText);

        RotaryEncoderWidget encoder;
        encoder.setDisplayState(EncoderState::Active);
        encoder.setSixteenBit(true);
        // No row ends on 0.3, so a setValue that did nothing would be noticed even where 0 is
        // expected.
        encoder.setValue(0.3);
        EncoderSpies spies(&encoder);
        encoder.setValue(input);
        QCOMPARE(encoder.value(), value);
        QCOMPARE(encoder.dmx8(), dmx8);
        QCOMPARE(encoder.dmx16(), dmx16);
        QCOMPARE(encoder.valueText(), valueText);
        QCOMPARE(encoder.dmxText(), QStringLiteral("8b:%1 16b:%2").arg(dmx8).arg(dmx16));
        QCOMPARE(spies.total(), 0);

        encoder.setSixteenBit(false);
        QCOMPARE(encoder.dmxText(), QStringLiteral("8b:%1").arg(dmx8));
    }

    void dmxSettersClampIndependently()
    {
        RotaryEncoderWidget encoder;
        // The DMX numbers can be set apart from the value and from each other. 300 is held at 255
        // and -4 at 0, while the value stays 0.5, although its own numbers would be 128 and 32768.
        encoder.setValue(0.5);
        encoder.setDmx8(300);
        encoder.setDmx16(-4);
        QCOMPARE(encoder.dmx8(), 255);
        QCOMPARE(encoder.dmx16(), 0);
        QCOMPARE(encoder.value(), 0.5);
    }

    void longNamesAreShortened_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");

        // At 21 characters the first 18 are kept and two dots follow, which makes 20. A name of
        // exactly 20 is shown whole.
        QTest::newRow("21 characters") << "Color Temperature CTO" << "Color Temperature ..";
        QTest::newRow("20 characters") << "Color Temperature CT" << "Color Temperature CT";
        QTest::newRow("empty") << "" << "Vide";
    }

    void longNamesAreShortened()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        RotaryEncoderWidget encoder;
        encoder.setParameterName(name);
        QCOMPARE(encoder.nameText(), shown);
        // Shortening touches the shown text alone.
        QCOMPARE(encoder.parameterName(), name);
    }

    void statusAndValueColourFollowTheState_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("colour");

        QTest::newRow("active") << int(EncoderState::Active) << true << "Actif" << "#0c8;";
        QTest::newRow("partial") << int(EncoderState::Partial) << true << "Partiel" << "#fb0;";
        // Unavailable greys the value but keeps the 25% readable, unlike the dash of an empty
        // encoder.
        QTest::newRow("unavailable") << int(EncoderState::Unavailable) << true << "N/A" << "#555;";
        // For the status text the lock wins over the state, while the colour still follows the
        // state.
        QTest::newRow("not interactive") << int(EncoderState::Active) << false << "Desactive" << "#0c8;";
    }

    void statusAndValueColourFollowTheState()
    {
        QFETCH(int, state);
        QFETCH(bool, interactive);
        QFETCH(QString, status);
        QFETCH(QString, colour);

        RotaryEncoderWidget encoder;
        encoder.setValue(0.25);
        encoder.setDisplayState(state);
        encoder.setInteractive(interactive);
        QCOMPARE(encoder.statusText(), status);
        QCOMPARE(encoder.valueText(), QStringLiteral("25%"));
        // The label is found by its text, so the value must be set before the search. The whole
        // style sheet is compared, so a new font size breaks this test as well as a new colour.
        QLabel *valueLabel = labelShowing(&encoder, QStringLiteral("25%"));
        QVERIFY(valueLabel);
        QCOMPARE(valueLabel->styleSheet(), QStringLiteral("font-size: 12px; font-weight: bold; color: ") + colour);
    }

    void assignmentSetsStateAndInteractivity()
    {
        RotaryEncoderWidget encoder;
        encoder.setDisplayState(EncoderState::Active);
        EncoderSpies spies(&encoder);

        EncoderAssignment assignment;
        assignment.encoderIndex = 2;
        assignment.parameterName = QStringLiteral("Zoom");
        assignment.family = ParameterFamily::Beam;
        // A disabled assignment has two effects: the state becomes Unavailable and interaction is
        // turned off. The status then reads Desactive rather than N/A.
        assignment.enabled = false;
        assignment.is16Bit = true;
        encoder.setAssignment(assignment);
        QCOMPARE(encoder.encoderIndex(), 2);
        QCOMPARE(encoder.parameterName(), QStringLiteral("Zoom"));
        QCOMPARE(encoder.family(), int(ParameterFamily::Beam));
        QVERIFY(encoder.isSixteenBit());
        QCOMPARE(encoder.displayState(), int(EncoderState::Unavailable));
        QVERIFY(!encoder.isInteractive());
        QCOMPARE(encoder.statusText(), QStringLiteral("Desactive"));
        QLabel *valueLabel = labelShowing(&encoder, QStringLiteral("0%"));
        QVERIFY(valueLabel);
        QVERIFY(valueLabel->styleSheet().endsWith(QStringLiteral("#555;")));

        // Enabled and partial: Partial; enabled alone keeps the page's state.
        assignment.enabled = true;
        assignment.partial = true;
        encoder.setAssignment(assignment);
        QCOMPARE(encoder.displayState(), int(EncoderState::Partial));
        QVERIFY(encoder.isInteractive());
        QVERIFY(encoder.isPartial());
        // The state is moved away from Partial first. The next assignment has to leave it as it
        // is, so Active can only come from this call.
        encoder.setDisplayState(EncoderState::Active);
        assignment.partial = false;
        encoder.setAssignment(assignment);
        QCOMPARE(encoder.displayState(), int(EncoderState::Active));
        QCOMPARE(encoder.statusText(), QStringLiteral("Actif"));
        QCOMPARE(spies.total(), 0);
    }

    // Each move sets the press value plus the vertical distance from the press point over 200
    // pixels, clamped to 0..1: 40 up from 0.2 gives 0.2 + 40 / 200 = 0.4. As the distance is not
    // added up from move to move, overshooting leaves no offset: after 300 up, returning to the
    // press point gives 0.2 again.
    void dragIsComputedFromThePressPoint()
    {
        auto encoder = shownEncoder();
        encoder->setValue(0.2);
        EncoderSpies spies(encoder.get());
        const QPoint press(70, 100);

        QTest::mousePress(encoder.get(), Qt::LeftButton, {}, press);
        QCOMPARE(spies.pressed.count(), 1);
        QTest::mouseMove(encoder.get(), press - QPoint(0, 300));
        QCOMPARE(encoder->value(), 1.0);
        QTest::mouseMove(encoder.get(), press - QPoint(0, 40));
        QCOMPARE(encoder->value(), 0.4);
        QTest::mouseMove(encoder.get(), press);
        QCOMPARE(encoder->value(), 0.2);
        QTest::mouseMove(encoder.get(), press + QPoint(0, 100));
        QCOMPARE(encoder->value(), 0.0);
        // The same place again still reports the value.
        QTest::mouseMove(encoder.get(), press + QPoint(0, 100));
        QTest::mouseRelease(encoder.get(), Qt::LeftButton, {}, press + QPoint(0, 100));

        const QList<double> expected = {1.0, 0.4, 0.2, 0.0, 0.0};
        // One emission for each move during the drag, and none for the press or the release. The
        // fifth entry is the repeated 0.0.
        QCOMPARE(spies.value.count(), expected.size());
        QCOMPARE(spies.user.count(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(spies.value.at(i).at(0).toDouble(), expected.at(i));
            QCOMPARE(spies.user.at(i).at(0).toDouble(), expected.at(i));
        }
        QCOMPARE(spies.released.count(), 1);
        QCOMPARE(spies.clear.count(), 0);

        // Without a drag, moves and releases do nothing.
        QTest::mouseMove(encoder.get(), press - QPoint(0, 50));
        QCOMPARE(encoder->value(), 0.0);
        QCOMPARE(spies.value.count(), expected.size());
        QCOMPARE(spies.released.count(), 1);
    }

    // With Ctrl held, 2000 pixels cover the full range instead of 200, so 400 up adds 0.2 and 40
    // down takes away 0.02. The modifier counts on each move, not just at the press.
    void ctrlMakesTheDragTenTimesFiner()
    {
        auto encoder = shownEncoder();
        encoder->setValue(0.2);
        const QPoint press(70, 100);
        QTest::mousePress(encoder.get(), Qt::LeftButton, {}, press);
        // The move carries the keyboard state, as a real mouse does.
        QTest::mouseEvent(QTest::MouseMove, encoder.get(), Qt::NoButton, Qt::ControlModifier, press - QPoint(0, 400));
        QCOMPARE(encoder->value(), 0.4);
        QTest::mouseEvent(QTest::MouseMove, encoder.get(), Qt::NoButton, Qt::ControlModifier, press + QPoint(0, 40));
        QCOMPARE(encoder->value(), 0.18);
        // Ctrl let go within the same drag: the coarse step, from the start.
        QTest::mouseMove(encoder.get(), press - QPoint(0, 40));
        QCOMPARE(encoder->value(), 0.4);
        QTest::mouseRelease(encoder.get(), Qt::LeftButton, {}, press);
    }

    void wheelSteps_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<double>("value");

        // A notch moves 0.05, with Shift 0.1 and with Ctrl 0.002. Other angles scale, so 60 gives
        // 0.025.
        const Qt::KeyboardModifiers none;
        QTest::newRow("notch up") << 0.5 << 120 << none << 0.55;
        QTest::newRow("notch down") << 0.5 << -120 << none << 0.45;
        QTest::newRow("shift") << 0.5 << 120 << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0.6;
        QTest::newRow("ctrl") << 0.5 << 120 << Qt::KeyboardModifiers(Qt::ControlModifier) << 0.502;
        QTest::newRow("ctrl wins over shift")
            << 0.5 << -120 << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << 0.498;
        QTest::newRow("half notch") << 0.5 << 60 << none << 0.525;
        QTest::newRow("down to zero") << 0.03 << -120 << none << 0.0;
        QTest::newRow("up to one") << 0.99 << 240 << none << 1.0;
    }

    void wheelSteps()
    {
        QFETCH(double, start);
        QFETCH(int, delta);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(double, value);

        auto encoder = shownEncoder();
        encoder->setValue(start);
        EncoderSpies spies(encoder.get());
        sendWheel(encoder.get(), delta, modifiers);
        QCOMPARE(encoder->value(), value);
        QCOMPARE(spies.value.count(), 1);
        QCOMPARE(spies.user.count(), 1);
        QCOMPARE(spies.value.first().first().toDouble(), value);
        QCOMPARE(spies.user.first().first().toDouble(), value);
        // Two in total: a wheel turn has no press or release around it, unlike a drag.
        QCOMPARE(spies.total(), 2);
    }

    // Ten steps of 0.05 run from 0 to 0.5. The check uses == because QCOMPARE accepts nearly equal
    // doubles and would miss the error. That error matters: 0.49999999999999994 * 255 lies just
    // under 127.5 and rounds to 127.
    void notchesAddUpToExactSteps()
    {
        auto encoder = shownEncoder();
        for (int i = 0; i < 10; ++i)
            sendWheel(encoder.get(), 120, {});
        // Not 0.49999999999999994, which the programmer would send as 127.
        QVERIFY2(encoder->value() == 0.5, qPrintable(QString::number(encoder->value(), 'g', 17)));
        QCOMPARE(encoder->dmx8(), 128);
        QCOMPARE(encoder->valueText(), QStringLiteral("50%"));
    }

    void refusedInputEmitsNothing_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("interactive");

        QTest::newRow("unavailable") << int(EncoderState::Unavailable) << true;
        QTest::newRow("not interactive") << int(EncoderState::Active) << false;
    }

    void refusedInputEmitsNothing()
    {
        QFETCH(int, state);
        QFETCH(bool, interactive);

        auto encoder = shownEncoder(state);
        encoder->setInteractive(interactive);
        // Only user input is refused; setting the value from code still works.
        encoder->setValue(0.5);
        EncoderSpies spies(encoder.get());
        const QPoint press(70, 100);
        QTest::mousePress(encoder.get(), Qt::RightButton, {}, press);
        QTest::mouseRelease(encoder.get(), Qt::RightButton, {}, press);
        QTest::mousePress(encoder.get(), Qt::LeftButton, {}, press);
        QTest::mouseMove(encoder.get(), press - QPoint(0, 50));
        QTest::mouseRelease(encoder.get(), Qt::LeftButton, {}, press - QPoint(0, 50));
        sendWheel(encoder.get(), 120, {});
        QCOMPARE(spies.total(), 0);
        QCOMPARE(encoder->value(), 0.5);
    }

    // The right button stays out of the drag path: no pressed or released, and the value is kept,
    // so acting on the request is left to the receiver.
    void rightPressAsksForAClearOnly()
    {
        auto encoder = shownEncoder();
        encoder->setValue(0.5);
        EncoderSpies spies(encoder.get());
        QTest::mousePress(encoder.get(), Qt::RightButton, {}, QPoint(70, 100));
        QTest::mouseRelease(encoder.get(), Qt::RightButton, {}, QPoint(70, 100));
        QCOMPARE(spies.clear.count(), 1);
        QCOMPARE(spies.total(), 1);
        QCOMPARE(encoder->value(), 0.5);
    }

    void rightPressOpensNoMenuAround()
    {
        // A parent with a menu of its own, as the docks have.
        class MenuHost : public QWidget
        {
        public:
            int menus = 0;

        protected:
            void contextMenuEvent(QContextMenuEvent *) override { ++menus; }
        };
        MenuHost host;
        // The host owns the encoder as its child and deletes it at the end of the test.
        auto *encoder = new RotaryEncoderWidget(&host);
        encoder->setParameterName(QStringLiteral("Dimmer"));
        encoder->setDisplayState(EncoderState::Active);
        encoder->setGeometry(0, 0, 140, 160);
        host.resize(200, 200);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QSignalSpy clear(encoder, &RotaryEncoderWidget::clearRequested);
        // mouseClick sends a press and a release but no menu request, so that is sent by hand
        // below.
        QTest::mouseClick(encoder, Qt::RightButton, {}, QPoint(70, 100));
        QCOMPARE(clear.count(), 1);
        // The menu request that follows a right press stays with the encoder.
        const auto askMenu = [encoder] {
            QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(70, 100), encoder->mapToGlobal(QPoint(70, 100)));
            QApplication::sendEvent(encoder, &request);
        };
        askMenu();
        QCOMPARE(host.menus, 0);
        // A plain widget hands it on to the host.
        encoder->setContextMenuPolicy(Qt::DefaultContextMenu);
        askMenu();
        // This counter-check shows that the 0 above came from the encoder's menu policy. Under the
        // default policy the child ignores the same event and Qt passes it to the parent.
        QCOMPARE(host.menus, 1);
    }

    void valueArcStartsAboveOneThousandth()
    {
        auto encoder = shownEncoder();
        const QRectF dial = rotaryEncoderDialRect(encoder->size());
        // The zero end of the arc, at 225 degrees on the dial's circle.
        const double angle = qDegreesToRadians(225.0);
        // Screen y grows downwards, so the sine is subtracted. With the centre at (70, 80) and
        // radius 50, the zero end lies near (34.6, 115.4), at the lower left.
        const QPointF zeroEnd(dial.center().x() + dial.width() / 2 * std::cos(angle),
                              dial.center().y() - dial.height() / 2 * std::sin(angle));

        encoder->setValue(0.001);
        const int atThreshold = greenPixelsNear(encoder->grab().toImage(), zeroEnd, 5);
        encoder->setValue(0.0011);
        const int above = greenPixelsNear(encoder->grab().toImage(), zeroEnd, 5);
        // The 0 also shows that nothing else in the box passes as green, so the other counts come
        // from the arc.
        QCOMPARE(atThreshold, 0);
        QVERIFY2(above > 0, qPrintable(QString::number(above)));
        encoder->setValue(0.5);
        QVERIFY(greenPixelsNear(encoder->grab().toImage(), zeroEnd, 5) > above);
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output is included after it.
ORV_TEST_MAIN(TestRotaryEncoder)
#include "tst_rotaryencoder.moc"
