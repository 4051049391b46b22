/*
 * Drives a surround panner widget and the window around it, and checks gains, positions, signals
 * and saved JSON. The panner tests call PanSurround directly or send it mouse events; the window
 * tests work through child controls found by object name and compare what the panner then holds
 * with what the window reports. Gains are read as a flat matrix ordered by output, then input. Two
 * orders matter throughout: a maximum is set before the count it limits, and a panner is painted
 * before mouse events are sent to it.
 */
#include "OrvTest.h"

#include <QDoubleSpinBox>

#include "audio/SurroundGains.h"
#include "audio/SurroundPanSource.h"
#include "audio/windows/PanSurround.h"
#include "audio/windows/SurroundPanWindows.h"
#include "core/controls/DoubleSpinBox.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>

#include <cmath>
#include <memory>

namespace {

// The widened float is not the double 0.05 but about 0.05000000075. The panner's radii are
// compared with values such as 1.5 - kSize, and QCOMPARE tolerates roughly one part in 10^12, so
// writing 0.05 here would make those comparisons fail.
const double kSize = double(0.05f);

// Sends a mouse event straight to the panner, at a pixel of its area.
void mouse(QWidget *w, QEvent::Type type, QPoint pos)
{
    // A move has no button that caused it, so button() is NoButton while buttons() below still
    // reports the left one as held. That also applies to a move sent after a release, so the
    // panner has to remember by itself that the drag is over.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
    // sendEvent() delivers before it returns, so the tests can read positions and spies on the
    // next line. It also skips the window system's hit testing, which lets points outside the
    // widget, such as (450, 300), reach the panner.
    QApplication::sendEvent(w, &event);
}

// A panner of 400 x 400 pixels, painted once so its hit areas exist.
std::unique_ptr<PanSurround> sizedPanner()
{
    auto pan = std::make_unique<PanSurround>();
    pan->resize(400, 400);
    // grab() renders the widget into a pixmap without showing it. It has to follow resize(), as
    // the painting uses the size in force at that moment.
    pan->grab();
    return pan;
}

// Turns a position in fractions of the area into a pixel. With the default 400 x 400 size, (0.75,
// 0.25) becomes (300, 100). A panner laid out inside a window has another size and must be passed
// as w.
QPoint pixelOf(const QPointF &p, const QWidget *w = nullptr)
{
    const QSize size = w ? w->size() : QSize(400, 400);
    return QPoint(qRound(p.x() * size.width()), qRound(p.y() * size.height()));
}

// Finds a spin box by its object name, whose trailing number counts from 1: "doublespinboxsurrX 1"
// belongs to panner input 0. An unknown name gives null, and the callers use the result unchecked,
// so renaming a control breaks them at once.
DoubleSpinBox *spin(SurroundPanWindows &w, const QString &name)
{
    return w.findChild<DoubleSpinBox *>(name);
}

// Every signalChange value sent for `object`.
QList<float> reportsFor(const QSignalSpy &spy, QObject *object)
{
    // The order of the signals is kept and repeats are not merged, so comparing with a one-element
    // list also proves that the object reported exactly once. It works for sendValueChange spies
    // as well, since that signal carries the object and the value in the same places.
    QList<float> values;
    for (const auto &args : spy)
        if (args.at(0).value<QObject *>() == object)
            values << args.at(1).toFloat();
    return values;
}

// Takes a snapshot of the window's state as JSON. Comparing two snapshots is how the load tests
// detect a change in any saved field without naming the fields.
QJsonObject saved(SurroundPanWindows &w)
{
    QJsonObject o;
    w.save(o);
    return o;
}

} // namespace

class TestSurroundPanWindows : public QObject
{
    Q_OBJECT

private slots:
    // Panner
    void pannerClampsCounts_data();
    void pannerClampsCounts();
    void pannerIgnoresBadIndexes();
    void pannerMatrixBuffer();
    void linkedMove_data();
    void linkedMove();
    void customLayoutUsesMaximum();
    void mouseDragsInput();
    void mouseDragsLinkedInput();
    void mouseMovesSpeakerOnlyWhenAllowed();
    void doubleClickIsNotAPress();

    // Window
    void newWindow();
    void sourceInterface();
    void presets_data();
    void presets();
    void changeReports();
    void linkReport_data();
    void linkReport();
    void clickReports();
    void linkSpinLinksInputs();
    void moreOutputsThanMaximum();
    void noControlCoversAnother();
    void closeReportsOnce();
    void saveLoadRoundTrip();
    void loadClampsBadInput_data();
    void loadClampsBadInput();
    void loadWithoutObject();
};

// A maximum is first brought into 0 to 32, then the count is brought under that maximum. Outputs
// 33 with a maximum of 99 become 32 because the maximum itself has become 32; inputs 2 with a
// maximum of -2 become 0.
void TestSurroundPanWindows::pannerClampsCounts_data()
{
    QTest::addColumn<int>("maxIn");
    QTest::addColumn<int>("maxOut");
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    QTest::addColumn<int>("expectedIn");
    QTest::addColumn<int>("expectedOut");
    QTest::newRow("outputs above the maximum") << 2 << 4 << 2 << 8 << 2 << 4;
    QTest::newRow("within") << 8 << 8 << 3 << 5 << 3 << 5;
    QTest::newRow("maxima above 32") << 40 << 99 << 40 << 33 << 32 << 32;
    QTest::newRow("negative counts") << 4 << 4 << -1 << -30 << 0 << 0;
    QTest::newRow("negative maxima") << -2 << -5 << 2 << 2 << 0 << 0;
}

void TestSurroundPanWindows::pannerClampsCounts()
{
    QFETCH(int, maxIn);
    QFETCH(int, maxOut);
    QFETCH(int, in);
    QFETCH(int, out);
    QFETCH(int, expectedIn);
    QFETCH(int, expectedOut);
    PanSurround pan;
    // The maxima come first because a count is clamped when it is set. Setting the counts earlier
    // would measure them against the panner's starting maxima instead of the row's.
    pan.setNbEntreeMax(maxIn);
    pan.setNbSortieMax(maxOut);
    pan.setNbEntree(in);
    pan.setNbSortie(out);
    QCOMPARE(pan.getNbEntree(), expectedIn);
    QCOMPARE(pan.getNbSortie(), expectedOut);
    QVERIFY(pan.getNbEntreeMax() >= 0 && pan.getNbEntreeMax() <= 32);
    QVERIFY(pan.getNbSortieMax() >= 0 && pan.getNbSortieMax() <= 32);
    // The list has one entry for each output and input pair: 3 inputs and 5 outputs give 15, and a
    // count of zero gives an empty list.
    QCOMPARE(pan.volumeSendMatrix().size(), expectedIn * expectedOut);
    // Lowering a maximum clamps the count in use.
    pan.setNbSortieMax(1);
    // The minimum covers the rows that already ended at 0 outputs: a maximum of 1 must not raise
    // them to 1.
    QCOMPARE(pan.getNbSortie(), std::min(expectedOut, 1));
}

// Setters given an index outside 0 to 31 must change nothing and emit nothing, and getters must
// answer 0.0 instead of reading past the arrays.
void TestSurroundPanWindows::pannerIgnoresBadIndexes()
{
    PanSurround pan;
    pan.setAreaEnceintes(0, 1.5, false);
    QSignalSpy volume(&pan, &PanSurround::aVolumeChanged);
    // 32 is the first index past the end, so it catches a bound written as "greater than" where
    // "greater or equal" is needed. The setters get true as their last argument, the value with
    // which a valid setInX() emits aVolumeChanged, so an accepted index would show up in the spy.
    for (int index : {32, -1, 1000}) {
        pan.setActiveOutput(index, false);
        pan.setAreaEnceintes(index, 1.0, true);
        pan.setInX(index, 0.5, true);
        pan.setInY(index, 0.5, true);
        pan.setEnceinteposcenter(index, QPointF(0.5, 0.5));
        QCOMPARE(pan.getInX(index), 0.0);
        QCOMPARE(pan.getInY(index), 0.0);
    }
    QCOMPARE(volume.count(), 0);
    // A bad index must not be folded onto a real speaker either. All 32 start active, so one
    // switched off by the loop above would be found here.
    for (int i = 0; i < 32; ++i)
        QVERIFY(pan.isActiveOutput(i));
    QCOMPARE(pan.getInX(40), 0.0);

    // No link is stored as -1. An index that is too high and other negative values both end there,
    // so code reading inLink() has one value to test for.
    pan.setInLink(40);
    QCOMPARE(pan.inLink(), -1);
    pan.setInLink(-7);
    QCOMPARE(pan.inLink(), -1);
}

// The buffer keeps its address across computations and count changes;
// the list form drops inputs beyond the second.
void TestSurroundPanWindows::pannerMatrixBuffer()
{
    PanSurround pan;
    pan.setNbEntreeMax(3);
    pan.setNbEntree(3);
    // The layout goes first because it also puts inputs back to their starting places; called
    // after the loop it would undo the positions set there. It places speaker 1 at (0, 0), exactly
    // where the loop puts the three inputs.
    pan.drawCustomChanel();
    for (int i = 0; i < 3; ++i) {
        pan.setInX(i, 0.0, false);
        pan.setInY(i, 0.0, false);
    }
    pan.setAreaEnceintes(0, 1.5, false);
    pan.setAreaEnceintes(1, 1.5, false);

    // With 3 inputs and 2 outputs, entry (output, input) is at output * 3 + input. Index 2 is
    // therefore the third input on speaker 1, and index 5 the third input on speaker 2.
    const float *first = pan.computeVolumeSend();
    QVERIFY(first);
    QVERIFY(first[2] > 0.9f); // input 3 on speaker 1: full R gain
    const QList<float> list = pan.volumeSendMatrix();
    // Dropped inputs keep their places as zeros: the list still has 2 * 3 entries, so the same
    // index arithmetic serves both forms. Indexes 1 and 4, the second input, must match the
    // buffer.
    QCOMPARE(list.size(), 6);
    QCOMPARE(list[2], 0.0f);
    QCOMPARE(list[5], 0.0f);
    QCOMPARE(list[1], first[1]);
    QCOMPARE(list[4], first[4]);

    pan.setNbEntree(1);
    // This compares addresses, not gains. A caller may hold on to the pointer while counts change,
    // so the panner must not reallocate the buffer when the input count drops from 3 to 1.
    QCOMPARE(pan.computeVolumeSend(), first);
    pan.setActiveOutput(0, false);
    const float *again = pan.computeVolumeSend();
    QCOMPARE(again, first);
    // The input still sits on speaker 1, so this zero comes from switching that speaker off and
    // not from distance.
    QCOMPARE(again[0], 0.0f);
}

// otherStep is the signed step expected of the inputs that were not moved by hand. From 0.5, a
// step of 0.1 takes them to 0.6 when they follow and to 0.4 when they mirror. In the last row the
// moved input is not the linked one, so the others stay.
void TestSurroundPanWindows::linkedMove_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<int>("moved");
    QTest::addColumn<double>("otherStep");
    QTest::newRow("x follows") << true << false << 1 << 0.1;
    QTest::newRow("x mirrors") << true << true << 1 << -0.1;
    QTest::newRow("y follows") << false << false << 1 << 0.1;
    QTest::newRow("y mirrors") << false << true << 1 << -0.1;
    QTest::newRow("other input moves alone") << true << false << 0 << 0.0;
}

// Link on input 2 of 3: moving it by 0.1 moves inputs 1 and 3.
void TestSurroundPanWindows::linkedMove()
{
    QFETCH(bool, horizontal);
    QFETCH(bool, mirror);
    QFETCH(int, moved);
    QFETCH(double, otherStep);

    PanSurround pan;
    pan.setNbEntreeMax(3);
    pan.setNbEntree(3);
    for (int i = 0; i < 3; ++i) {
        pan.setInX(i, 0.5, false);
        pan.setInY(i, 0.5, false);
    }
    // The index counts from 0, so this is the second input. The link works one way: moving this
    // input carries the others, while moving another input carries nothing.
    pan.setInLink(1);
    if (horizontal)
        pan.setLeftRightLink(mirror);
    else
        pan.setUpDownLink(mirror);
    // The other axis' mirror flag does not matter.
    if (horizontal)
        pan.setUpDownLink(!mirror);
    else
        pan.setLeftRightLink(!mirror);

    // The spies are created after the setup so that they count signals from the single move below
    // and not from placing the inputs.
    QSignalSpy spins(&pan, &PanSurround::needSetInSpin);
    QSignalSpy volume(&pan, &PanSurround::aVolumeChanged);
    if (horizontal)
        pan.setInX(moved, 0.6, true);
    else
        pan.setInY(moved, 0.6, true);
    // One move gives one volume signal even when three inputs change place. A signal for each
    // input would make listeners handle half-finished positions.
    QCOMPARE(volume.count(), 1);

    auto coord = [&](int i) { return horizontal ? pan.getInX(i) : pan.getInY(i); };
    auto other = [&](int i) { return horizontal ? pan.getInY(i) : pan.getInX(i); };
    QCOMPARE(coord(moved), 0.6);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(other(i), 0.5);
        // The followers are reached by adding a difference, and 0.6 - 0.5 is not exactly 0.1 in
        // binary, hence the small tolerance. The moved input is stored as given and is compared
        // directly above.
        if (i != moved)
            QVERIFY2(std::fabs(coord(i) - (0.5 + otherStep)) < 1e-12, qPrintable(QString::number(coord(i))));
    }
    if (moved == 1) {
        // needSetInSpin names the inputs that were carried along, in ascending order. The moved
        // input is left out, as its caller already knows the new value.
        QCOMPARE(spins.count(), 2);
        QCOMPARE(spins[0][0].toInt(), 0);
        QCOMPARE(spins[1][0].toInt(), 2);
    } else {
        QCOMPARE(spins.count(), 0);
    }
}

// The custom layout spreads as many speakers as the maximum allows, not as many as are in use. It
// leaves speakers beyond the maximum where they are and does not alter the output count.
void TestSurroundPanWindows::customLayoutUsesMaximum()
{
    PanSurround pan;
    pan.setNbSortieMax(5);
    pan.setNbSortie(2);
    pan.setEnceinteposcenter(5, QPointF(0.3, 0.3));
    // Moves the input off its starting place so that the 0.25 checked below proves the layout put
    // it back.
    pan.setInX(0, 0.9, false);
    QSignalSpy volume(&pan, &PanSurround::aVolumeChanged);
    pan.drawCustomChanel();
    QCOMPARE(volume.count(), 0); // layouts emit nothing
    // Index 4 is the fifth and last speaker under a maximum of 5, although two are in use. Index 5
    // lies just beyond and must keep the position given above.
    QCOMPARE(pan.enceintePos(4), QPointF(1, 1));
    QCOMPARE(pan.enceintePos(5), QPointF(0.3, 0.3));
    QCOMPARE(pan.getInX(0), 0.25);
    QCOMPARE(pan.getNbSortie(), 2);

    pan.setNbSortieMax(1);
    pan.drawCustomChanel();
    // A single speaker has no partner to be spread against and goes to the middle of the top edge;
    // y grows downwards, as in pixels.
    QCOMPARE(pan.enceintePos(0), QPointF(0.5, 0.0));
}

void TestSurroundPanWindows::mouseDragsInput()
{
    auto pan = sizedPanner();
    pan->drawCustomChanel();
    // Painting again is needed because the layout moved the inputs after sizedPanner() had
    // painted; the press below must meet the current hit areas.
    pan->grab();
    QSignalSpy clicked(pan.get(), &PanSurround::inWasClicked);
    QSignalSpy spins(pan.get(), &PanSurround::needSetInSpin);
    QSignalSpy volume(pan.get(), &PanSurround::aVolumeChanged);

    // Pixel (300, 100), the centre of the second input. The signal carries its index counted from
    // 0, which is 1.
    mouse(pan.get(), QEvent::MouseButtonPress, pixelOf(QPointF(0.75, 0.25)));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked[0][0].toInt(), 1);

    // 200 / 400 gives x = 0.5 and 300 / 400 gives y = 0.75.
    mouse(pan.get(), QEvent::MouseMove, QPoint(200, 300));
    QCOMPARE(pan->getInX(1), 0.5);
    QCOMPARE(pan->getInY(1), 0.75);
    QCOMPARE(pan->getInX(0), 0.25); // no link
    QCOMPARE(spins.count(), 1);
    // A lower bound, because the press and the move may both recompute the gains and the exact
    // number is not part of the contract.
    QVERIFY(volume.count() >= 2);

    // Outside the area the input stays put.
    mouse(pan.get(), QEvent::MouseMove, QPoint(450, 300));
    QCOMPARE(pan->getInX(1), 0.5);
    // The border itself counts as inside.
    mouse(pan.get(), QEvent::MouseMove, QPoint(400, 0));
    QCOMPARE(pan->getInX(1), 1.0);
    QCOMPARE(pan->getInY(1), 0.0);

    // Clearing isolates the release, which asks for two spin box refreshes of its own without a
    // further move.
    spins.clear();
    mouse(pan.get(), QEvent::MouseButtonRelease, QPoint(400, 0));
    QCOMPARE(spins.count(), 2);
    // Released: moves no longer drag.
    mouse(pan.get(), QEvent::MouseMove, QPoint(100, 100));
    QCOMPARE(pan->getInX(1), 1.0);
}

// Dragging the linked input must treat the axes separately: the left-right flag mirrors x, while
// y, whose flag is off, is followed.
void TestSurroundPanWindows::mouseDragsLinkedInput()
{
    auto pan = sizedPanner();
    pan->drawCustomChanel();
    pan->setInLink(0);
    pan->setLeftRightLink(true);
    pan->grab();
    QSignalSpy spins(pan.get(), &PanSurround::needSetInSpin);

    mouse(pan.get(), QEvent::MouseButtonPress, QPoint(100, 100));
    // Pixel (140, 120) is (0.35, 0.30), a step of +0.10 and +0.05 from (0.25, 0.25). The second
    // input starts at (0.75, 0.25), so it goes to 0.75 - 0.10 = 0.65 and 0.25 + 0.05 = 0.30.
    mouse(pan.get(), QEvent::MouseMove, QPoint(140, 120));
    QCOMPARE(pan->getInX(0), 0.35);
    QVERIFY(std::fabs(pan->getInX(1) - 0.65) < 1e-12); // mirrored
    QVERIFY(std::fabs(pan->getInY(1) - 0.30) < 1e-12); // followed
    QCOMPARE(spins.count(), 2); // the other input, then the dragged one

    // Outside: no step, but the spin boxes are still asked to refresh.
    spins.clear();
    mouse(pan.get(), QEvent::MouseMove, QPoint(-5, 120));
    QVERIFY(std::fabs(pan->getInX(1) - 0.65) < 1e-12);
    QCOMPARE(spins.count(), 2);
    mouse(pan.get(), QEvent::MouseButtonRelease, QPoint(-5, 120));
}

void TestSurroundPanWindows::mouseMovesSpeakerOnlyWhenAllowed()
{
    auto pan = sizedPanner();
    pan->drawCustomChanel(); // speakers at (0,0) and (1,0)
    pan->grab();
    QSignalSpy custom(pan.get(), &PanSurround::aCustomType);

    // The press is slightly off the speaker's centre at pixel (400, 0), so it also relies on the
    // hit area having some extent. The whole gesture is made once with moving forbidden and then
    // repeated unchanged with it allowed.
    mouse(pan.get(), QEvent::MouseButtonPress, QPoint(399, 2));
    mouse(pan.get(), QEvent::MouseMove, QPoint(300, 200));
    mouse(pan.get(), QEvent::MouseButtonRelease, QPoint(300, 200));
    QCOMPARE(pan->enceintePos(1), QPointF(1, 0));
    QCOMPARE(custom.count(), 0);

    pan->setEnceintesCouldMove(true);
    mouse(pan.get(), QEvent::MouseButtonPress, QPoint(399, 2));
    mouse(pan.get(), QEvent::MouseMove, QPoint(300, 200));
    mouse(pan.get(), QEvent::MouseButtonRelease, QPoint(300, 200));
    QCOMPARE(pan->enceintePos(1), QPointF(0.75, 0.5));
    // The complete press, move and release announces the custom layout once, so a listener is not
    // told again at the end of the drag.
    QCOMPARE(custom.count(), 1);
}

void TestSurroundPanWindows::doubleClickIsNotAPress()
{
    auto pan = sizedPanner();
    pan->drawCustomChanel();
    pan->grab();
    QSignalSpy clicked(pan.get(), &PanSurround::inWasClicked);
    // A double click arrives as its own event type. If it started a drag, the move to (200, 200)
    // would take the first input to 0.5 instead of leaving it at 0.25.
    mouse(pan.get(), QEvent::MouseButtonDblClick, QPoint(100, 100));
    QCOMPARE(clicked.count(), 0);
    mouse(pan.get(), QEvent::MouseMove, QPoint(200, 200));
    QCOMPARE(pan->getInX(0), 0.25);
}

// Pins the state a window has before anyone touches it. Other tests lean on these numbers, such as
// inputs at x 0.25 and 0.75 and areas of 1.5.
void TestSurroundPanWindows::newWindow()
{
    SurroundPanWindows w;
    PanSurround *pan = w.panner();
    QCOMPARE(w.objectName(), QStringLiteral("SurroundPan"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Surround Pan"));
    QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(w.getNbEntree(), 2);
    QCOMPARE(w.getNbSortie(), 2);
    QCOMPARE(QPointF(pan->getInX(0), pan->getInY(0)), QPointF(0.25, 0.25));
    QCOMPARE(QPointF(pan->getInX(1), pan->getInY(1)), QPointF(0.75, 0.25));
    QCOMPARE(w.inX(1), 0.75);
    QCOMPARE(w.inY(1), 0.25);
    QCOMPARE(w.inX(40), 0.0);
    QCOMPARE(pan->enceintePos(0), QPointF(0, 0));
    QCOMPARE(pan->enceintePos(1), QPointF(1, 0));
    QCOMPARE(spin(w, "doublespinboxsurrarea 1")->value(), 1.5);
    QCOMPARE(spin(w, "doublespinboxsurrarea 2")->value(), 1.5);
    // The panner's radius is the spin box value less kSize, so 1.5 on screen is about 1.45 in the
    // panner. A speaker that is not in use has radius 0.
    QCOMPARE(pan->area(0), 1.5 - kSize);
    QCOMPARE(pan->area(2), 0.0);
    QCOMPARE(pan->inLink(), -1);
    // The spin box counts inputs from 1 and shows 0 for no link; the panner counts from 0 and uses
    // -1. The two differ by one throughout.
    QCOMPARE(w.findChild<QSpinBox *>("linknumber")->value(), 0);
    // isHidden() tells whether the control itself was hidden. isVisible() would be false for all
    // of them here, because the window has not been shown.
    QVERIFY(!spin(w, "doublespinboxsurrX 2")->isHidden());
    QVERIFY(spin(w, "doublespinboxsurrX 3")->isHidden());
    QVERIFY(!spin(w, "doublespinboxsurrarea 2")->isHidden());
    QVERIFY(spin(w, "doublespinboxsurrarea 3")->isHidden());

    // Input 1 leans to the left speaker, input 2 to the right one.
    const QList<float> m = w.volumeSendMatrix();
    QCOMPARE(m.size(), 4);
    // For two inputs, indexes 0 and 1 are the left speaker and 2 and 3 the right one. The first
    // input is at 0 and 2, the second at 1 and 3.
    QVERIFY(m[0] > m[2]);
    QVERIFY(m[3] > m[1]);
}

// Repeats the basic operations through the SurroundPanSource base, the view a strip has of the
// panner window.
void TestSurroundPanWindows::sourceInterface()
{
    SurroundPanWindows w;
    SurroundPanSource *source = &w;
    QCOMPARE(source->pannerWidget(), &w);
    QCOMPARE(source->pannerSignals(), &w);
    QCOMPARE(source->inputCount(), 2);
    source->setNbSortieMax(6);
    source->setNbSortie(6);
    QCOMPARE(source->outputCount(), 6);
    QCOMPARE(source->volumeSendMatrix().size(), 12);

    // The strip connects by signature text.
    QSignalSpy matrix(source->pannerSignals(), SIGNAL(sendMatrixToPlayer(float*,int,int)));
    // Text signatures are checked when the connection is made, not by the compiler. Changing a
    // parameter type of the signal would still build, and this validity check is what would fail.
    QVERIFY(matrix.isValid());
    QVERIFY(QSignalSpy(source->pannerSignals(), SIGNAL(moved(float,float))).isValid());
    w.setInX(0, 0.1);
    QCOMPARE(matrix.count(), 1);
    // The arguments after the buffer are the output count, then the input count. Swapping them
    // would make a receiver step through the matrix wrongly.
    QCOMPARE(matrix[0][1].toInt(), 6);
    QCOMPARE(matrix[0][2].toInt(), 2);
    // The buffer holds what the list form holds for two inputs.
    const float *vol = w.panner()->computeVolumeSend();
    const QList<float> list = source->volumeSendMatrix();
    for (int k = 0; k < list.size(); ++k)
        QCOMPARE(vol[k], list[k]);
}

void TestSurroundPanWindows::presets_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("outputs");
    QTest::addColumn<QList<double>>("areas"); // first five spin boxes
    QTest::addColumn<QPointF>("speaker1");
    QTest::addColumn<double>("area5");        // the panner's radius of speaker 5
    // The presets give a speaker's position shifted by half of kSize, so one in the top left
    // corner is at about (0.025, 0.025) and not at (0, 0).
    const double h = kSize / 2;
    QTest::newRow("2in/2out") << 1 << 2 << QList<double>{2, 2, 2, 2, 1} << QPointF(h, h) << 0.0;
    QTest::newRow("2in/4out") << 2 << 4 << QList<double>{2, 2, 2, 2, 1} << QPointF(h, h) << 0.0;
    QTest::newRow("2in/5out leaves speaker 5 silent") << 3 << 5 << QList<double>{1.5, 1.5, 2, 2, 1} << QPointF(h, h)
                                                      << 0.0;
    QTest::newRow("2in/8out") << 4 << 8 << QList<double>{2, 2, 2, 2, 1} << QPointF(h, h) << 0.0;
    QTest::newRow("2in/8outrounded") << 5 << 8 << QList<double>{1.5, 1.5, 1.5, 1.5, 1.5}
                                     << QPointF(0.125 + h, 0.125 + h) << 1.5 - kSize;
}

void TestSurroundPanWindows::presets()
{
    QFETCH(int, type);
    QFETCH(int, outputs);
    QFETCH(QList<double>, areas);
    QFETCH(QPointF, speaker1);
    QFETCH(double, area5);

    SurroundPanWindows w;
    w.setNbEntreeeMax(4);
    w.setNbSortieMax(8);
    // Four inputs are set beforehand so that the check for 2 proves the preset changed the count;
    // a new window already has 2.
    w.setNbEntree(4);
    QSignalSpy matrix(&w, &SurroundPanWindows::sendMatrixToPlayer);
    w.findChild<QComboBox *>()->setCurrentIndex(type);
    QCOMPARE(w.getNbEntree(), 2);
    QCOMPARE(w.getNbSortie(), outputs);
    for (int i = 0; i < areas.size(); ++i)
        QCOMPARE(spin(w, QStringLiteral("doublespinboxsurrarea %1").arg(i + 1))->value(), areas[i]);
    QCOMPARE(w.panner()->enceintePos(0), speaker1);
    QCOMPARE(w.panner()->area(4), area5);
    QVERIFY(matrix.count() > 0);
    // Speaker 5 has a place in the matrix from five outputs on. Its two entries start at 4 * 2 =
    // 8, past the end of the 4 or 8 entries that the smaller presets give. Its spin box shows 1 in
    // these rows while the panner's radius is 0, so the gains must be silent.
    if (area5 == 0.0 && outputs >= 5) {
        const QList<float> m = w.volumeSendMatrix();
        QCOMPARE(m[4 * 2], 0.0f);
        QCOMPARE(m[4 * 2 + 1], 0.0f);
    }
}

// signalChange carries the value a controller would use and sendValueChange is its companion; for
// the controls tried here both report the same number.
void TestSurroundPanWindows::changeReports()
{
    SurroundPanWindows w;
    QSignalSpy change(&w, &SurroundPanWindows::signalChange);
    QSignalSpy value(&w, &SurroundPanWindows::sendValueChange);

    DoubleSpinBox *area = spin(w, "doublespinboxsurrarea 2");
    // An area is reported as half its value: 1.2 becomes 0.6. The panner receives the full value,
    // less kSize. X positions are already fractions and are reported unchanged.
    area->setValue(1.2);
    QCOMPARE(reportsFor(change, area), QList<float>{0.6f});
    QCOMPARE(reportsFor(value, area), QList<float>{0.6f});
    QCOMPARE(w.panner()->area(1), 1.2 - kSize);

    DoubleSpinBox *x = spin(w, "doublespinboxsurrX 1");
    x->setValue(0.4);
    QCOMPARE(reportsFor(change, x), QList<float>{0.4f});
    QCOMPARE(w.panner()->getInX(0), 0.4);

    auto *up = w.findChild<QPushButton *>("UpDownLink");
    up->click();
    QVERIFY(w.panner()->upDownLink());
    QCOMPARE(reportsFor(change, up), QList<float>{1.0f});
    QCOMPARE(reportsFor(value, up), QList<float>{1.0f});
    auto *side = w.findChild<QPushButton *>("LeftRightLink");
    side->click();
    side->click();
    QVERIFY(!w.panner()->leftRightLink());
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // comma in the list would otherwise split the macro's arguments.
    QCOMPARE(reportsFor(change, side), (QList<float>{1.0f, 0.0f}));

    // Calls from elsewhere report nothing.
    change.clear();
    w.setSignalChange();
    w.setArea(1, 0.5);
    QCOMPARE(change.count(), 0);
}

// Whole-number division makes the last input report 1 and lower ones 0: 4 / 4 is 1, but 3 / 4 is 0
// and not 0.75.
void TestSurroundPanWindows::linkReport_data()
{
    QTest::addColumn<int>("inputs");
    QTest::addColumn<int>("link");
    QTest::addColumn<float>("report");
    QTest::newRow("2 of 2") << 2 << 2 << 1.0f;
    QTest::newRow("1 of 2") << 2 << 1 << 0.0f;
    QTest::newRow("4 of 4") << 4 << 4 << 1.0f;
    QTest::newRow("3 of 4") << 4 << 3 << 0.0f;
}

// The link spin box reports its value divided by the inputs, in whole numbers.
void TestSurroundPanWindows::linkReport()
{
    QFETCH(int, inputs);
    QFETCH(int, link);
    QFETCH(float, report);
    SurroundPanWindows w;
    w.setNbEntreeeMax(inputs);
    w.setNbEntree(inputs);
    auto *linkSpin = w.findChild<QSpinBox *>("linknumber");
    // The test makes this connection itself. The comparisons below then expect exactly one report
    // for the one change of value.
    connect(linkSpin, &QSpinBox::valueChanged, &w, &SurroundPanWindows::setSignalChange);
    QSignalSpy change(&w, &SurroundPanWindows::signalChange);
    QSignalSpy value(&w, &SurroundPanWindows::sendValueChange);
    linkSpin->setValue(link);
    QCOMPARE(reportsFor(change, linkSpin), QList<float>{report});
    // sendValueChange differs here: it carries the undivided value, so link 3 of 4 sends 3 where
    // signalChange sends 0.
    QCOMPARE(reportsFor(value, linkSpin), QList<float>{float(link)});
    QCOMPARE(w.panner()->inLink(), link - 1);
}

void TestSurroundPanWindows::clickReports()
{
    SurroundPanWindows w;
    w.findChild<QSpinBox *>("linknumber")->setValue(2);
    // The window must be laid out before the panner has its real size, which is why pixelOf() gets
    // the panner below instead of assuming 400 x 400.
    w.resize(400, 800);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    PanSurround *pan = w.panner();
    pan->grab();
    QSignalSpy change(&w, &SurroundPanWindows::signalChange);

    mouse(pan, QEvent::MouseButtonPress, pixelOf(QPointF(0.25, 0.25), pan));
    mouse(pan, QEvent::MouseButtonRelease, pixelOf(QPointF(0.25, 0.25), pan));
    QCOMPARE(reportsFor(change, spin(w, "doublespinboxsurrX 1")), QList<float>{0.25f});
    QCOMPARE(reportsFor(change, spin(w, "doublespinboxsurrY 1")), QList<float>{0.25f});
    QCOMPARE(change.count(), 2);

    change.clear();
    mouse(pan, QEvent::MouseButtonPress, pixelOf(QPointF(0.75, 0.25), pan));
    mouse(pan, QEvent::MouseButtonRelease, pixelOf(QPointF(0.75, 0.25), pan));
    // Clicking the linked input reports X and Y for all 32 inputs, 32 * 2 = 64, including those
    // not in use, which report 0. A click on an unlinked input reports its own two values.
    QCOMPARE(change.count(), 64);
    QCOMPARE(reportsFor(change, spin(w, "doublespinboxsurrX 2")), QList<float>{0.75f});
    QCOMPARE(reportsFor(change, spin(w, "doublespinboxsurrY 32")), QList<float>{0.0f});
}

// Link spin value 2 with 2 inputs: moving the second input moves the first,
// and the first input's spin boxes follow.
void TestSurroundPanWindows::linkSpinLinksInputs()
{
    SurroundPanWindows w;
    w.findChild<QSpinBox *>("linknumber")->setValue(2);
    QSignalSpy value(&w, &SurroundPanWindows::sendValueChange);
    spin(w, "doublespinboxsurrX 2")->setValue(0.8);
    QCOMPARE(w.panner()->getInX(1), 0.8);
    // The second input goes from 0.75 to 0.8, a step of 0.05, which takes the first from 0.25 to
    // 0.3.
    QVERIFY(std::fabs(w.panner()->getInX(0) - 0.3) < 1e-9);
    QCOMPARE(w.inX(0), 0.3);
    QCOMPARE(reportsFor(value, spin(w, "doublespinboxsurrX 1")), QList<float>{0.3f});
}

// The controls follow the requested count while the panner follows the clamped one: asking for 12
// with a maximum of 8 shows 12 area boxes but gives 8 outputs.
void TestSurroundPanWindows::moreOutputsThanMaximum()
{
    SurroundPanWindows w;
    w.setNbSortieMax(8);
    w.setNbSortie(12);
    QCOMPARE(w.getNbSortie(), 8);
    QVERIFY(!spin(w, "doublespinboxsurrarea 12")->isHidden());
    QVERIFY(spin(w, "doublespinboxsurrarea 13")->isHidden());
    bool labelled = false;
    // Several labels share this object name, so the text has to be searched for among them.
    for (QLabel *label : w.findChildren<QLabel *>("panlabel"))
        labelled = labelled || label->text() == QStringLiteral("Outputs 12");
    QVERIFY(labelled);

    // Counts beyond the arrays are kept at 32.
    w.setNbSortieMax(50);
    w.setNbSortie(50);
    w.setNbEntreeeMax(-4);
    w.setNbEntree(-4);
    QCOMPARE(w.getNbSortie(), 32);
    QCOMPARE(w.getNbEntree(), 0);
    QVERIFY(!spin(w, "doublespinboxsurrarea 32")->isHidden());
    QCOMPARE(w.volumeSendMatrix().size(), 0);
}

// With every speaker and every input shown, the area boxes and the X and Y
// boxes each have a place of their own.
void TestSurroundPanWindows::noControlCoversAnother()
{
    SurroundPanWindows w;
    w.setNbSortieMax(32);
    w.setNbSortie(32);
    w.setNbEntreeeMax(32);
    w.setNbEntree(32);
    w.resize(900, 1400);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QList<QDoubleSpinBox *> boxes;
    for (QDoubleSpinBox *box : w.findChildren<QDoubleSpinBox *>()) {
        if (box->isVisible())
            boxes << box;
    }
    // 32 areas, 32 X and 32 Y boxes. Without this count the loops below would pass even if no box
    // were visible.
    QCOMPARE(boxes.size(), 32 * 3);
    for (int a = 0; a < boxes.size(); ++a) {
        for (int b = a + 1; b < boxes.size(); ++b)
            QVERIFY2(!boxes[a]->geometry().intersects(boxes[b]->geometry()),
                     qPrintable(boxes[a]->objectName() + QStringLiteral(" covers ") + boxes[b]->objectName()));
    }
}

// The window is shown first because closing is meant to be told once by an open window; the signal
// carries false.
void TestSurroundPanWindows::closeReportsOnce()
{
    SurroundPanWindows w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSignalSpy closed(&w, &SurroundPanWindows::signalClose);
    QVERIFY(w.close());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed[0][0].toBool(), false);
    QVERIFY(!w.isVisible());
}

void TestSurroundPanWindows::saveLoadRoundTrip()
{
    SurroundPanWindows a;
    a.setNameTrack(QStringLiteral("  Piano  "));
    a.setNbEntreeeMax(4);
    a.setNbSortieMax(8);
    a.findChild<QComboBox *>()->setCurrentIndex(4);
    // This follows the preset because choosing one sets the input count to 2.
    a.setNbEntree(3);
    spin(a, "doublespinboxsurrarea 3")->setValue(0.735);
    a.setEnceintePosCenter(2, QPointF(0.123456789, 0.987654321), true);
    spin(a, "doublespinboxsurrX 1")->setValue(0.1);
    spin(a, "doublespinboxsurrY 3")->setValue(0.9);
    a.findChild<QSpinBox *>("linknumber")->setValue(2);
    a.findChild<QPushButton *>("UpDownLink")->setChecked(true);
    const QJsonObject first = saved(a);

    const QJsonObject o = first.value("surroundwindow").toObject();
    QCOMPARE(o.value("name").toString(), QStringLiteral("  Piano  "));
    QCOMPARE(o.value("In").toInt(), 3);
    QCOMPARE(o.value("Out").toInt(), 8);
    QCOMPARE(o.value("surroundType").toInt(), 4);
    // Inputs are saved up to the count in use, speakers to the full 32, so places of speakers not
    // in use survive a reload.
    QCOMPARE(o.value("inPoints").toArray().size(), 3);
    QCOMPARE(o.value("enceintes").toArray().size(), 32);
    // Speakers at full precision.
    QCOMPARE(o.value("enceintes").toArray()[2].toObject().value("OutX").toDouble(), 0.123456789);

    SurroundPanWindows b;
    QCOMPARE(b.load(first), QString());
    // Saving what was loaded must give the same object, which covers the saved fields at once; the
    // checks after it make sure the panner received them too.
    QCOMPARE(saved(b), first);
    QCOMPARE(b.panner()->inLink(), 1);
    QVERIFY(b.panner()->upDownLink());
    QCOMPARE(b.panner()->area(2), 0.735 - kSize);
    QCOMPARE(b.panner()->getInX(0), 0.1);
    QCOMPARE(b.inY(2), 0.9);
    QCOMPARE(b.volumeSendMatrix(), a.volumeSendMatrix());

    // Loading into a window whose link is on moves no input twice.
    spin(a, "doublespinboxsurrX 2")->setValue(0.6);
    // The link is on the second input, so the first, at 0.1, is carried left with it and stops at
    // the lower bound.
    QCOMPARE(a.panner()->getInX(0), 0.0);
    QCOMPARE(a.load(first), QString());
    QCOMPARE(saved(a), first);
    // If loading placed the inputs with the link still acting, setting the second would push the
    // first away from the 0.1 just read.
    QCOMPARE(a.panner()->getInX(0), 0.1);
}

void TestSurroundPanWindows::loadClampsBadInput_data()
{
    QTest::addColumn<QJsonObject>("object");
    QTest::addColumn<int>("maxIn");
    QTest::addColumn<int>("maxOut");
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    QTest::addColumn<QString>("errorKey");

    auto points = [](int n, double v) {
        // The entries hold both the input keys and the speaker keys, so one helper fills either
        // list.
        QJsonArray list;
        for (int i = 0; i < n; ++i)
            list.append(QJsonObject{{"inX", v}, {"inY", v}, {"Area", 1.5}, {"OutX", v}, {"OutY", v}});
        return list;
    };
    QTest::newRow("counts above 32")
        << QJsonObject{{"MaxIn", 40}, {"MaxOut", 99}, {"In", 40}, {"Out", 64}, {"surroundType", 1}} << 32 << 32 << 32
        << 32 << "MaxIn";
    QTest::newRow("negative counts")
        << QJsonObject{{"MaxIn", -3}, {"MaxOut", -1}, {"In", -5}, {"Out", -2}, {"surroundType", 1}} << 0 << 0 << 0 << 0
        << "MaxIn";
    QTest::newRow("40 speakers and inputs")
        << QJsonObject{{"MaxIn", 32}, {"MaxOut", 32}, {"In", 32}, {"Out", 32}, {"surroundType", 0},
                       {"enceintes", points(40, 0.5)}, {"inPoints", points(40, 0.5)}}
        << 32 << 32 << 32 << 32 << "enceintes";
    QTest::newRow("wrong types")
        << QJsonObject{{"MaxIn", "many"}, {"MaxOut", 4}, {"In", 2}, {"Out", 4}, {"surroundType", "x"},
                       {"enceintes", 5}, {"inPoints", QJsonArray{1, "a", QJsonObject{{"inX", 0.5}}}}}
        << 2 << 4 << 2 << 4 << "MaxIn";
    QTest::newRow("unknown preset") << QJsonObject{{"MaxIn", 2}, {"MaxOut", 2}, {"In", 2}, {"Out", 2},
                                                   {"surroundType", 9}}
                                    << 2 << 2 << 2 << 2 << "surroundType";
}

void TestSurroundPanWindows::loadClampsBadInput()
{
    QFETCH(QJsonObject, object);
    QFETCH(int, maxIn);
    QFETCH(int, maxOut);
    QFETCH(int, in);
    QFETCH(int, out);
    QFETCH(QString, errorKey);

    SurroundPanWindows w;
    const QString errors = w.load(QJsonObject{{"surroundwindow", object}});
    QVERIFY2(errors.contains(errorKey), qPrintable(errors));
    // Problems are returned as text, which must mention the offending key and end with a line
    // break. Loading goes on regardless: the checks below expect usable values.
    QVERIFY(errors.endsWith("\r\n"));
    QCOMPARE(w.panner()->getNbEntreeMax(), maxIn);
    QCOMPARE(w.panner()->getNbSortieMax(), maxOut);
    QCOMPARE(w.getNbEntree(), in);
    QCOMPARE(w.getNbSortie(), out);
    QCOMPARE(w.volumeSendMatrix().size(), in * out);

    // What was read saves back within bounds.
    const QJsonObject o = saved(w).value("surroundwindow").toObject();
    QCOMPARE(o.value("In").toInt(), in);
    QCOMPARE(o.value("MaxOut").toInt(), maxOut);
    QCOMPARE(o.value("enceintes").toArray().size(), 32);
    // Neither a text nor an unknown number may leave the preset index negative.
    QVERIFY(o.value("surroundType").toInt() >= 0);
}

// A missing key and a value that is not an object are both refused with a message, and the window
// must stay exactly as it was, without a partly applied load.
void TestSurroundPanWindows::loadWithoutObject()
{
    SurroundPanWindows w;
    const QJsonObject before = saved(w);
    QVERIFY(!w.load(QJsonObject{{"other", 1}}).isEmpty());
    QVERIFY(!w.load(QJsonObject{{"surroundwindow", 3}}).isEmpty());
    QCOMPARE(saved(w), before);
}

// The test class is declared in this source file, so its generated meta-object code has to be
// included after it.
ORV_TEST_MAIN(TestSurroundPanWindows)
#include "tst_surroundpanwindows.moc"
