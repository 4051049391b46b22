/*
 * Drives the curve editor with synthetic mouse, key and context-menu events and checks the bound
 * cell's clip, the emitted signals and the painted pixels. Typically a test builds a Fixture,
 * turns curve times and values into canvas pixels with the editor's own mapping, sends events
 * through mouse(), drag() or click(), and reads the result back from the cell. The engine, the
 * parameter registry and the menu hook are shared by the whole process, so cleanup() resets them
 * after each test. The playback test also needs the manual clock that initTestCase() gives to the
 * engine. A slot ending in _data supplies the rows for the slot it is named after.
 */
#include "OrvTest.h"

#include "LogCapture.h"

#include "automation/AutomationCurveEditorWidget.h"
#include "automation/AutomationEditorPrompts.h"
#include "automation/AutomationEngine.h"
#include "automation/AutomationRegistry.h"
#include "control/AutomationParameter.h"
#include "cues/ClipAutom.h"
#include "tracks/ManualTrackClock.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QLoggingCategory>
#include <QMenu>
#include <QPaintEvent>
#include <QRegion>
#include <QSignalSpy>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// The address decides part of the behaviour: the display menu offers dB for kVolume but not for
// kPan. kEqGain serves as a second curve whose values, such as -12, may lie outside the volume
// parameter's range.
const QString kVolume = QStringLiteral("/Audio/Piano_1/Volume/Main");
const QString kEqGain = QStringLiteral("/Audio/Piano_1/Eq/Band1/Gain");
const QString kPan = QStringLiteral("/Audio/Piano_1/Pan/Left");

// Sets time and value only; the handles keep their defaults, so a test that needs an enabled
// handle sets it on the clip itself.
AutomationPoint point(double t, double v)
{
    AutomationPoint p;
    p.timeSec = t;
    p.value = v;
    return p;
}

// Leaves the values out, so a test can check which times are stored and in which order without
// caring about pixel rounding in the values.
QList<double> timesOf(const QList<AutomationPoint> &points)
{
    QList<double> times;
    for (const AutomationPoint &p : points)
        times << p.timeSec;
    return times;
}

// The getter and setter are empty, so this parameter only tells the editor a kind, a range and a
// name. runningClipPlaysTheEdit() needs a parameter that really writes and builds its own.
QSharedPointer<AutomationParameter> parameterFor(const QString &key, int kind = AutomationParameter::FloatValue,
                                                 double minimum = 0.0, double maximum = 1.0)
{
    return QSharedPointer<AutomationParameter>::create(key, QStringLiteral("Volume"), kind, minimum, maximum, nullptr,
                                                       AutomationParameter::Getter(),
                                                       AutomationParameter::Setter(), QStringLiteral("Audio"),
                                                       QStringLiteral("Piano 1"));
}

// A real mouse event at a sub-pixel canvas position.
void mouse(QWidget *canvas, QEvent::Type type, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Qt reports no changed button for a move; the button being held appears only in the buttons
    // set below.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // On release the left button is already up, so the held set is empty although the event still
    // names the left button as the one that changed.
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, at, canvas->mapToGlobal(at), button, buttons, modifiers);
    // sendEvent() returns after the canvas has handled the event, so a test can check the result
    // on its next line without running the event loop.
    QApplication::sendEvent(canvas, &event);
}

// Sends exactly two moves, one halfway and one at the end; handleDrag() relies on this when it
// expects two commits. The modifiers accompany the press and the release, while the moves carry
// none.
void drag(QWidget *canvas, QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    mouse(canvas, QEvent::MouseButtonPress, from, modifiers);
    mouse(canvas, QEvent::MouseMove, (from + to) / 2);
    mouse(canvas, QEvent::MouseMove, to);
    mouse(canvas, QEvent::MouseButtonRelease, to, modifiers);
}

// There is no move between press and release, so the gesture cannot turn into a drag or a rubber
// band.
void click(QWidget *canvas, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    mouse(canvas, QEvent::MouseButtonPress, at, modifiers);
    mouse(canvas, QEvent::MouseButtonRelease, at, modifiers);
}

// A shown 400 x 300 editor bound to a cell whose 5 s clip holds the volume
// curve, with a float parameter 0..1.
struct Fixture
{
    // Declared before the editor on purpose: members are destroyed in reverse order, so the cell
    // outlives the editor that is bound to its address.
    ClipAutom cell;
    AutomationCurveEditorWidget editor;

    explicit Fixture(const QList<AutomationPoint> &points, const QString &key = kVolume,
                     const QSharedPointer<AutomationParameter> &parameter = {})
    {
        AutomationClip clip;
        // An empty list stores no curve and only names the parameter, so the first added point has
        // to create the curve.
        if (!points.isEmpty())
            clip.setCurvePoints(key, points);
        else
            clip.parameterId = key;
        cell.setAutomationClip(clip);
        // The size fixes the pixel scale: 5 s span 328 px, or 65.6 px per second. Tests with
        // literal pixel offsets depend on it.
        editor.resize(400, 300);
        editor.show();
        // Bound once the cell already holds its clip. The address and the parameter then pick the
        // curve and its range, and the reload comes last so that it runs with all of them set.
        editor.setClip(&cell);
        editor.setCurrentAddress(key);
        editor.setParameter(parameter ? parameter : parameterFor(key));
        editor.reloadIfIdle();
    }
    QWidget *canvas() const { return editor.canvas(); }
    // Uses the editor's own mapping, so an event lands where the point is drawn. The result keeps
    // its fraction of a pixel.
    QPointF at(double t, double v) const { return editor.toPixel(t, v); }
    // Reads the cell and not the editor, so it shows what has been committed. multiPointDrag()
    // uses this to see that nothing is written before the release.
    QList<AutomationPoint> cellPoints(const QString &key = kVolume) const
    {
        return cell.automationClip().curve(key).points;
    }
};

// The region of the paints a widget receives.
class PaintedRegion : public QObject
{
public:
    // Adds up over all paint events seen, in the coordinates of the watched widget, and is not
    // reset; use a new object for each measurement.
    QRegion region;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        // Returning false passes the event on, so the widget still paints while it is being
        // watched.
        return false;
    }
};

} // namespace

// The curve editor driven through its canvas with real mouse and key events.
class TestAutomationCurveEditor : public QObject
{
    Q_OBJECT

    ManualTrackClock m_clock;

private slots:
    // Runs once, before the tests. The clock is a member of the test object, so the pointer given
    // to the engine stays valid from one test to the next.
    void initTestCase()
    {
        AutomationEngine::instance()->setClock(&m_clock);
    }

    // Qt Test calls this after each test and after each data row, also when a failed check has
    // left the function early.
    void cleanup()
    {
        // The hooks of the menu tests capture local variables by reference. Those are gone by now,
        // so the hook must not survive into a test that opens a menu.
        AutomationEditorPrompts::setMenuHook({});
        // Playback stops before the registry is emptied. In runningClipPlaysTheEdit() the setter
        // writes to a local variable, so no later tick may reach it.
        AutomationEngine::instance()->stopAll();
        AutomationRegistry::instance()->clear();
    }

    // The result column is the return code of addOrReplacePoint(): 0 for an added point, 1 for a
    // replaced one, 2 when the time is taken and replacing was not asked for. Code 3 is covered by
    // addRefused().
    void addOrReplace_data()
    {
        QTest::addColumn<double>("time");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<int>("result");
        QTest::addColumn<QList<double>>("times");
        QTest::addColumn<double>("valueAtSecond"); // of the point now at 1.234

        QTest::newRow("another time adds") << 2.0 << false << 0 << QList<double>{1.234, 2.0} << 0.3;
        // 1.2341 and the existing point's 1.2344 both round to 1.234, so they count as the same
        // time.
        QTest::newRow("same millisecond refused") << 1.2341 << false << 2 << QList<double>{1.234} << 0.3;
        QTest::newRow("same millisecond replaced") << 1.2341 << true << 1 << QList<double>{1.234} << 0.8;
    }
    void addOrReplace()
    {
        QFETCH(double, time);
        QFETCH(bool, replace);
        QFETCH(int, result);
        QFETCH(QList<double>, times);
        QFETCH(double, valueAtSecond);
        Fixture f({});
        // Times are stored in whole milliseconds: 1.2344 goes in and 1.234 is what the cell must
        // hold.
        QCOMPARE(f.editor.addOrReplacePoint(1.2344, 0.3, false), 0);
        QCOMPARE(timesOf(f.cellPoints()), QList<double>{1.234});

        // Handles of the existing point survive a replacement.
        AutomationClip clip = f.cell.automationClip();
        clip.curveRef(kVolume).points[0].handleOutEnabled = true;
        clip.curveRef(kVolume).points[0].handleOutX = 0.4;
        // The editor follows the cell, so the add below meets a point that already has its handle.
        f.cell.setAutomationClip(clip);

        // Created after the setup, so the first add and the handle change are not counted.
        QSignalSpy edited(&f.editor, &AutomationCurveEditorWidget::clipEdited);
        QCOMPARE(f.editor.addOrReplacePoint(time, 0.8, replace), result);
        // A refusal with code 2 must stay silent; adding and replacing each report one edit.
        QCOMPARE(edited.size(), result == 2 ? 0 : 1);
        const QList<AutomationPoint> points = f.cellPoints();
        QCOMPARE(timesOf(points), times);
        QCOMPARE(points[0].value, valueAtSecond);
        QVERIFY(points[0].handleOutEnabled);
        QCOMPARE(points[0].handleOutX, 0.4);
    }

    // Refused adds change nothing in the cell.
    void addRefused_data()
    {
        QTest::addColumn<bool>("bound");
        QTest::addColumn<double>("time");
        QTest::addColumn<double>("value");
        QTest::newRow("no cell") << false << 1.0 << 0.5;
        // A NaN fails no ordinary range comparison in a useful way, since each ordered comparison
        // with it is false, so it needs a row of its own next to the infinite value.
        QTest::newRow("time not a number") << true << std::numeric_limits<double>::quiet_NaN() << 0.5;
        QTest::newRow("value infinite") << true << 1.0 << std::numeric_limits<double>::infinity();
    }
    void addRefused()
    {
        QFETCH(bool, bound);
        QFETCH(double, time);
        QFETCH(double, value);
        Fixture f({point(3.0, 0.25)});
        if (!bound)
            f.editor.setClip(nullptr);
        // Replacing is allowed here, so a taken time cannot be the reason for the refusal; 3
        // stands for a missing cell or a number that is not finite.
        QCOMPARE(f.editor.addOrReplacePoint(time, value, true), 3);
        // The cell belongs to the fixture and lives on after the editor is unbound, so it can be
        // checked in the first row too.
        QCOMPARE(f.cellPoints(), QList<AutomationPoint>{point(3.0, 0.25)});
    }

    // Values and times that the parameter and the clip cannot hold are limited.
    void addedPointsAreLimited_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("time");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("storedTime");
        QTest::addColumn<double>("storedValue");
        // A bool parameter stores only 0 or 1, and the value goes to the nearer one: 0.6 becomes
        // 1.0 and 0.4 becomes 0.0.
        QTest::newRow("bool above half") << int(AutomationParameter::BoolValue) << 1.0 << 0.6 << 1.0 << 1.0;
        QTest::newRow("bool below half") << int(AutomationParameter::BoolValue) << 1.0 << 0.4 << 1.0 << 0.0;
        QTest::newRow("float above range") << int(AutomationParameter::FloatValue) << 1.0 << 3.0 << 1.0 << 1.0;
        // The clip lasts 5 s, so a point asked for at 9.0 is stored at 5.0, and in the next row
        // -2.0 becomes 0.0.
        QTest::newRow("beyond the clip") << int(AutomationParameter::FloatValue) << 9.0 << 0.5 << 5.0 << 0.5;
        QTest::newRow("negative time") << int(AutomationParameter::FloatValue) << -2.0 << 0.5 << 0.0 << 0.5;
    }
    void addedPointsAreLimited()
    {
        QFETCH(int, kind);
        QFETCH(double, time);
        QFETCH(double, value);
        QFETCH(double, storedTime);
        QFETCH(double, storedValue);
        Fixture f({}, kVolume, parameterFor(kVolume, kind));
        // Limiting is not a refusal: the call returns 0, as for any added point, and stores the
        // limited one.
        QCOMPARE(f.editor.addOrReplacePoint(time, value, false), 0);
        QCOMPARE(f.cellPoints(), QList<AutomationPoint>{point(storedTime, storedValue)});
    }

    // The bug this guards: the edit of one curve limited every curve of the
    // clip to the edited parameter's range.
    void editingOneCurveKeepsTheOthers()
    {
        AutomationClip clip;
        // Both gains lie outside the 0..1 range of the volume parameter. Limited to that range,
        // -12 would become 0 and 6 would become 1, so a wrong write shows at once.
        clip.setCurvePoints(kEqGain, {point(1.0, -12.0), point(2.0, 6.0)});
        clip.setCurvePoints(kVolume, {point(1.0, 0.5)});
        ClipAutom cell;
        cell.setAutomationClip(clip);
        AutomationCurveEditorWidget editor;
        editor.setClip(&cell);
        editor.setCurrentAddress(kVolume);
        editor.setParameter(parameterFor(kVolume));
        editor.reloadIfIdle();
        QCOMPARE(editor.addOrReplacePoint(3.0, 0.9, false), 0);
        const AutomationClip stored = cell.automationClip();
        // Compares whole points, so neither the times nor the values of the gain curve may differ
        // after the volume edit.
        QCOMPARE(stored.curve(kEqGain).points, (QList<AutomationPoint>{point(1.0, -12.0), point(2.0, 6.0)}));
        QCOMPARE(timesOf(stored.curve(kVolume).points), (QList<double>{1.0, 3.0}));
    }

    // Points past the clip's end (a cell shortened after they were made)
    // stay where they are through an edit of another point, on the edited
    // curve and on the others.
    void anEditMovesOnlyWhatItTouched_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QList<double>>("times"); // of the edited curve
        // The starting times are 1, 3, 6 and 9 in a clip of 5 s, so 6 and 9 lie past its end. The
        // rows add a point at 2, move 1 to 2, or delete 3.
        QTest::newRow("add") << QStringLiteral("add") << QList<double>{1, 2, 3, 6, 9};
        QTest::newRow("move") << QStringLiteral("move") << QList<double>{2, 3, 6, 9};
        QTest::newRow("delete") << QStringLiteral("delete") << QList<double>{1, 6, 9};
    }
    void anEditMovesOnlyWhatItTouched()
    {
        QFETCH(QString, edit);
        QFETCH(QList<double>, times);
        const QList<AutomationPoint> points{point(1, 0.5), point(3, 0.5), point(6, 0.25), point(9, 0.75)};
        const QList<AutomationPoint> others{point(2, 0.1), point(7, 0.2), point(120, 0.3)};
        Fixture f(points);
        AutomationClip clip = f.cell.automationClip();
        clip.curveRef(kPan).points = others;
        clip.curveRef(kEqGain).points = others;
        f.cell.setAutomationClip(clip);
        // Loading alone must leave the points past the end alone; otherwise the checks below could
        // not tell whether the load or the edit had moved them.
        QCOMPARE(f.editor.clip().curve(kVolume).points, points);

        if (edit == QLatin1String("add")) {
            QCOMPARE(f.editor.addOrReplacePoint(2.0, 0.5, false), 0);
        } else if (edit == QLatin1String("move")) {
            drag(f.canvas(), f.at(1.0, 0.5), f.at(2.0, 0.5));
        } else {
            // The click selects the point, and the Delete key then acts on the selection.
            click(f.canvas(), f.at(3.0, 0.5));
            QTest::keyClick(f.canvas(), Qt::Key_Delete);
        }
        const AutomationClip stored = f.cell.automationClip();
        QCOMPARE(timesOf(stored.curve(kVolume).points), times);
        // The last two stored points are the ones at 6 and 9 s, and they must be unchanged as
        // whole points, not only in their times.
        QCOMPARE(stored.curve(kVolume).points.mid(stored.curve(kVolume).points.size() - 2), points.mid(2));
        QCOMPARE(stored.curve(kPan).points, others);
        QCOMPARE(stored.curve(kEqGain).points, others);
        // Being past the end must survive saving as well: the point at 120 s comes back from JSON
        // where it was.
        QCOMPARE(AutomationClip::fromJson(stored.toJson()).curve(kEqGain).points, others);
    }

    void clickTakesTheLowerIndex()
    {
        // Puts the second point exactly 5 px to the right of the first: 5 px times 5 s over 328 px
        // is about 0.076 s.
        Fixture f({point(2.0, 0.5), point(2.0 + 5.0 * 5.0 / 328.0, 0.5)});
        const QPointF first = f.at(2.0, 0.5);
        QCOMPARE(f.at(2.0 + 5.0 * 5.0 / 328.0, 0.5).x() - first.x(), 5.0);
        QSignalSpy selected(&f.editor, &AutomationCurveEditorWidget::pointSelectionChanged);
        // 2.5 px is equally far from both points, so distance cannot decide and the lower index
        // has to win.
        click(f.canvas(), first + QPointF(2.5, 0));
        QCOMPARE(f.editor.selectedPointIndices(), QList<int>{0});
        QCOMPARE(selected.size(), 1);
        // The first argument of the signal is the index of the selected point.
        QCOMPARE(selected.first().first().toInt(), 0);
    }

    void handleDrag_data()
    {
        QTest::addColumn<bool>("outgoing");
        QTest::addColumn<double>("toTime");
        // Offset of the handle from its point at 3.0 s, in seconds. A drag to 2.5 gives -0.5. A
        // drag to 0.2 would give -2.8 but stops at the previous point, at -2.0. Crossing its own
        // point gives 0, and the end of the clip limits the outgoing side to 2.0.
        QTest::addColumn<double>("x");
        QTest::newRow("in, right of its point") << false << 4.0 << 0.0;
        QTest::newRow("in, left of the previous point") << false << 0.2 << -2.0;
        QTest::newRow("in, between") << false << 2.5 << -0.5;
        QTest::newRow("out, left of its point") << true << 1.0 << 0.0;
        QTest::newRow("out, past the end") << true << 5.0 << 2.0;
    }
    void handleDrag()
    {
        QFETCH(bool, outgoing);
        QFETCH(double, toTime);
        QFETCH(double, x);
        Fixture f({point(1.0, 0.5), point(3.0, 0.5)});
        click(f.canvas(), f.at(3.0, 0.5)); // a selected point shows both handles
        // A handle that has not been set yet is offered 0.25 s to either side of its point, at the
        // point's own value, so the press has to land there.
        const QPointF handle = f.at(outgoing ? 3.25 : 2.75, 0.5);
        // Created after the selecting click, so only the drag of the handle is counted.
        QSignalSpy edited(&f.editor, &AutomationCurveEditorWidget::clipEdited);
        drag(f.canvas(), handle, f.at(toTime, 0.7));
        QCOMPARE(edited.size(), 2); // every move commits
        const AutomationPoint p = f.cellPoints()[1];
        // Dragging one handle enables that side alone; the other stays off although both were
        // shown.
        QCOMPARE(outgoing ? p.handleOutEnabled : p.handleInEnabled, true);
        QCOMPARE(outgoing ? p.handleInEnabled : p.handleOutEnabled, false);
        QVERIFY(std::abs((outgoing ? p.handleOutX : p.handleInX) - x) < 1e-9);
        // The handle's height is also relative to its point: 0.7 - 0.5 = 0.2. The tolerance
        // absorbs the way through pixels and back.
        QVERIFY(std::abs((outgoing ? p.handleOutY : p.handleInY) - 0.2) < 1e-9);
        QCOMPARE(f.cellPoints()[0], point(1.0, 0.5));
    }

    // A point dragged past its neighbour stays the dragged one.
    void pointDragFollowsThePoint()
    {
        Fixture f({point(1.0, 0.5), point(2.0, 0.5), point(3.0, 0.5)});
        mouse(f.canvas(), QEvent::MouseButtonPress, f.at(1.0, 0.5));
        // This move passes the point at 2.0, so the dragged point goes from index 0 to 1; the next
        // one passes 3.0 and makes it index 2. A drag that held on to the old index would start
        // moving a neighbour.
        mouse(f.canvas(), QEvent::MouseMove, f.at(2.5, 0.25));
        mouse(f.canvas(), QEvent::MouseMove, f.at(3.5, 0.75));
        mouse(f.canvas(), QEvent::MouseButtonRelease, f.at(3.5, 0.75));
        QCOMPARE(f.cellPoints(), (QList<AutomationPoint>{point(2.0, 0.5), point(3.0, 0.5), point(3.5, 0.75)}));
        QCOMPARE(f.editor.selectedPointIndices(), QList<int>{2});
        // The tooltip gives the time of the dragged point with three decimals.
        QVERIFY(f.canvas()->toolTip().startsWith(QStringLiteral("3.500 s / ")));
    }

    void rubberBand_data()
    {
        QTest::addColumn<QPointF>("corner"); // offset of the far corner
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QList<int>>("selection");
        QTest::newRow("3 x 3 px selects nothing") << QPointF(3, 3) << false << QList<int>();
        // At 65.6 px per second, 150 px are about 2.29 s, so a band from 1.5 s ends near 3.79 s.
        // It holds the points at 2.0 and 3.0 but not the one at 4.0.
        QTest::newRow("around points 1 and 2") << QPointF(150, 40) << false << QList<int>{1, 2};
        QTest::newRow("with Shift, still replaces") << QPointF(150, 40) << true << QList<int>{1, 2};
    }
    void rubberBand()
    {
        QFETCH(QPointF, corner);
        QFETCH(bool, shift);
        QFETCH(QList<int>, selection);
        Fixture f({point(1.0, 0.5), point(2.0, 0.5), point(3.0, 0.5), point(4.0, 0.5)});
        // Starts each row with a selected point outside the band, so the result also shows that
        // the old selection is dropped.
        click(f.canvas(), f.at(4.0, 0.5));
        QCOMPARE(f.editor.selectedPointIndices(), QList<int>{3});
        // Starts 20 px above the points, on empty space, so the press opens a band and does not
        // grab a point. A band 40 px high then ends 20 px below them.
        const QPointF start = f.at(1.5, 0.5) - QPointF(0, 20);
        const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
        QSignalSpy multi(&f.editor, &AutomationCurveEditorWidget::multiSelectionChanged);
        drag(f.canvas(), start, start + corner, modifiers);
        QCOMPARE(f.editor.selectedPointIndices(), selection);
        QVERIFY(!multi.isEmpty());
    }

    void shiftClickTogglesSelection()
    {
        Fixture f({point(1.0, 0.5), point(2.0, 0.5), point(3.0, 0.5)});
        click(f.canvas(), f.at(1.0, 0.5));
        click(f.canvas(), f.at(3.0, 0.5), Qt::ShiftModifier);
        QCOMPARE(f.editor.selectedPointIndices(), (QList<int>{0, 2}));
        // A second Shift click on a selected point takes it out again and leaves the rest of the
        // selection as it is.
        click(f.canvas(), f.at(1.0, 0.5), Qt::ShiftModifier);
        QCOMPARE(f.editor.selectedPointIndices(), QList<int>{2});
        // The current point must be one that is still selected, not the one just removed.
        QCOMPARE(f.editor.currentPointIndex(), 2);
        click(f.canvas(), f.at(2.5, 0.9)); // empty space
        QCOMPARE(f.editor.selectedPointIndices(), QList<int>());
    }

    void paste_data()
    {
        QTest::addColumn<double>("playhead");
        QTest::addColumn<QList<double>>("times");
        QTest::addColumn<QList<int>>("selection");
        // Pasted points keep their distances to the first copied one, here 0, 0.5 and 1.0 s. At
        // playhead 4.0 they land on 4.0, 4.5 and 5.0; the last sits exactly on the clip's end and
        // is kept.
        QTest::newRow("playhead 4.0") << 4.0 << QList<double>{1.0, 1.5, 2.0, 4.0, 4.5, 5.0} << QList<int>{3, 4, 5};
        // The third point would land on 5.5, past the end of the clip. It is left out, not limited
        // to 5.0, where it would collide with the second.
        QTest::newRow("playhead 4.5: third dropped") << 4.5 << QList<double>{1.0, 1.5, 2.0, 4.5, 5.0}
                                                     << QList<int>{3, 4};
        // 2.0 is already taken when the first point arrives, so two points end up 1 ms apart. The
        // selection holds index 2 and not 3, so the one at 2.001 stays unselected.
        QTest::newRow("collision shifts 1 ms") << 2.0 << QList<double>{1.0, 1.5, 2.0, 2.001, 2.5, 3.0}
                                               << QList<int>{2, 4, 5};
    }
    void paste()
    {
        QFETCH(double, playhead);
        QFETCH(QList<double>, times);
        QFETCH(QList<int>, selection);
        Fixture f({point(1.0, 0.1), point(1.5, 0.2), point(2.0, 0.3)});
        const QPointF from = f.at(0.8, 0.0) - QPointF(0, 0);
        // The band runs from 0.8 s to 2.2 s and over most of the canvas height, which encloses all
        // three points whatever their values.
        drag(f.canvas(), QPointF(from.x(), 30), QPointF(f.at(2.2, 0).x(), 270));
        QCOMPARE(f.editor.selectedPointIndices(), (QList<int>{0, 1, 2}));
        QTest::keyClick(f.canvas(), Qt::Key_C, Qt::ControlModifier);
        // Paste starts at the playhead, so it has to be moved before Ctrl+V is sent.
        f.editor.setPlaybackPosition(playhead);
        QSignalSpy edited(&f.editor, &AutomationCurveEditorWidget::clipEdited);
        QTest::keyClick(f.canvas(), Qt::Key_V, Qt::ControlModifier);
        // However many points are pasted, they reach the cell in a single commit.
        QCOMPARE(edited.size(), 1);
        const QList<AutomationPoint> points = f.cellPoints();
        QCOMPARE(points.size(), times.size());
        for (int i = 0; i < times.size(); ++i)
            QVERIFY2(std::abs(points[i].timeSec - times[i]) < 1e-9, qPrintable(QString::number(points[i].timeSec)));
        // With five points the third copy was dropped, so the last one is the second copy with
        // value 0.2; otherwise it is the third with 0.3.
        QCOMPARE(points.last().value, times.size() == 5 ? 0.2 : 0.3); // values and order kept
        QCOMPARE(f.editor.selectedPointIndices(), selection);
    }

    // The window's own copy, paste and delete shortcuts (the cue table's)
    // do not take the canvas's keys.
    void canvasKeysWinOverWindowShortcuts()
    {
        QWidget window;
        QList<QString> fired;
        for (const QKeySequence &keys : {QKeySequence(QKeySequence::Copy), QKeySequence(QKeySequence::Paste),
                                         QKeySequence(Qt::Key_Delete)}) {
            auto *action = new QAction(&window);
            action->setShortcut(keys);
            // An application-wide shortcut fires whichever widget has the focus, so the canvas
            // gets these keys only if it claims them itself.
            action->setShortcutContext(Qt::ApplicationShortcut);
            connect(action, &QAction::triggered, &window, [&fired, keys]() { fired.append(keys.toString()); });
            window.addAction(action);
        }
        Fixture f({point(1.0, 0.1), point(1.5, 0.2)});
        // Changing the parent hides a widget that was shown, so this comes before window.show(),
        // which shows the editor together with the window.
        f.editor.setParent(&window);
        window.resize(400, 300);
        f.editor.resize(400, 300);
        window.show();
        // Key events are sent only once the window is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        click(f.canvas(), f.at(1.0, 0.1));
        QTest::keyClick(f.canvas(), Qt::Key_C, Qt::ControlModifier);
        f.editor.setPlaybackPosition(3.0);
        QTest::keyClick(f.canvas(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(timesOf(f.cellPoints()), (QList<double>{1.0, 1.5, 3.0}));
        // The pasted point is now the selection, so Delete removes the one at 3.0 and not the
        // point it was copied from.
        QTest::keyClick(f.canvas(), Qt::Key_Delete);
        QCOMPARE(timesOf(f.cellPoints()), (QList<double>{1.0, 1.5}));
        QCOMPARE(fired, QList<QString>());
        // Other keys still reach the window's shortcuts.
        auto *other = new QAction(&window);
        other->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
        other->setShortcutContext(Qt::ApplicationShortcut);
        connect(other, &QAction::triggered, &window, [&fired]() { fired.append(QStringLiteral("undo")); });
        window.addAction(other);
        // This also proves that shortcuts do fire in this setup; without it, the empty list above
        // could just mean that no key ever reached them.
        QTest::keyClick(f.canvas(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(fired, QList<QString>{QStringLiteral("undo")});
        // A QWidget deletes its children, but this editor is a member of f, so it is taken out of
        // the window before both go out of scope.
        f.editor.setParent(nullptr);
    }

    void copyWithNothingSelectedEmptiesTheClipboard()
    {
        Fixture f({point(1.0, 0.1), point(1.5, 0.2)});
        click(f.canvas(), f.at(1.0, 0.1));
        QTest::keyClick(f.canvas(), Qt::Key_C, Qt::ControlModifier);
        click(f.canvas(), f.at(3.0, 0.9)); // clears the selection
        // The first copy has filled the clipboard. Copying an empty selection must empty it again,
        // or the paste below would add a point at 3.0.
        QTest::keyClick(f.canvas(), Qt::Key_C, Qt::ControlModifier);
        f.editor.setPlaybackPosition(3.0);
        QSignalSpy edited(&f.editor, &AutomationCurveEditorWidget::clipEdited);
        QTest::keyClick(f.canvas(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edited.size(), 0);
        QCOMPARE(timesOf(f.cellPoints()), (QList<double>{1.0, 1.5}));
    }

    void markerDrag_data()
    {
        QTest::addColumn<int>("marker");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<QList<double>>("markers"); // in, out, loop start, loop end
        // The markers start at in 1, out 4 and loop 2 to 3. Each row drags one of them past its
        // limit.
        QTest::newRow("loop start before in stops at in")
            << int(HitMarkerLoopStart) << 2.0 << 0.4 << QList<double>{1.0, 4.0, 1.0, 3.0};
        // The in marker takes the loop with it: asked for 4.8, it stops at the out point at 4.0,
        // and both loop markers are pushed up to 4.0 because the loop must stay between in and
        // out.
        QTest::newRow("in past out stops at out") << int(HitMarkerIn) << 1.0 << 4.8 << QList<double>{4.0, 4.0, 4.0, 4.0};
        // The mirror case: the out marker stops at 1.0 and pulls both loop markers down to it.
        QTest::newRow("out before in stops at in") << int(HitMarkerOut) << 4.0 << 0.2 << QList<double>{1.0, 1.0, 1.0, 1.0};
        QTest::newRow("loop end past out stops at out")
            << int(HitMarkerLoopEnd) << 3.0 << 4.6 << QList<double>{1.0, 4.0, 2.0, 4.0};
    }
    void markerDrag()
    {
        QFETCH(int, marker);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(QList<double>, markers);
        Fixture f({point(0.5, 0.5)});
        AutomationClip clip = f.cell.automationClip();
        clip.inPoint = 1.0;
        clip.outPoint = 4.0;
        clip.loopStart = 2.0;
        clip.loopEnd = 3.0;
        f.cell.setAutomationClip(clip);
        // Pressing 2 px beside the line must still hit the marker. The offset does not show in the
        // expected values, since each row ends at a limit.
        const QPointF press(f.at(from, 0).x() + 2, 200);
        QCOMPARE(int(f.editor.markerAt(press)), marker);
        drag(f.canvas(), press, QPointF(f.at(to, 0).x(), 200));
        const AutomationClip stored = f.cell.automationClip();
        QCOMPARE((QList<double>{stored.inPoint, stored.outPoint, stored.loopStart, stored.loopEnd}), markers);
        QCOMPARE(f.editor.selectedPointIndices(), QList<int>()); // a marker leaves the selection alone
    }

    void playMarkerDragMovesThePlayheadOnly()
    {
        Fixture f({point(0.5, 0.5)});
        f.editor.setPlaybackPosition(2.0);
        QSignalSpy edited(&f.editor, &AutomationCurveEditorWidget::clipEdited);
        // Only the x positions matter here; the height of 200 px merely lies within the canvas.
        drag(f.canvas(), QPointF(f.at(2.0, 0).x(), 200), QPointF(f.at(3.0, 0).x(), 200));
        QCOMPARE(f.editor.playbackPosition(), 3.0);
        // The playhead is not part of the clip, so moving it must not report an edit.
        QCOMPARE(edited.size(), 0);
    }

    void doubleClick()
    {
        Fixture f({point(1.0, 0.5), point(3.0, 0.5)});
        // mouseDClick() takes whole pixels, so the position is rounded and may be up to half a
        // pixel off the point, which must still be hit.
        QTest::mouseDClick(f.canvas(), Qt::LeftButton, {}, f.at(1.0, 0.5).toPoint());
        QCOMPARE(timesOf(f.cellPoints()), QList<double>{3.0});
        QCOMPARE(f.editor.selectedPointIndices(), QList<int>());

        const QPointF empty = f.at(2.0, 0.25);
        QTest::mouseDClick(f.canvas(), Qt::LeftButton, {}, empty.toPoint());
        const QList<AutomationPoint> points = f.cellPoints();
        QCOMPARE(points.size(), 2);
        // The expected point is computed from the rounded pixel that was really clicked. Comparing
        // with 2.0 and 0.25 would fail by the rounding.
        const CurvePosition expected = f.editor.fromPixel(QPointF(empty.toPoint()));
        QCOMPARE(points[0].timeSec, AutomationCurveEditorWidget::roundedTime(expected.time));
        QCOMPARE(points[0].value, expected.value);
        // The new point lies before the one left at 3.0, so it gets index 0, and it becomes the
        // selection.
        QCOMPARE(f.editor.selectedPointIndices(), QList<int>{0});
    }

    void deleteKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QList<int>>("select");
        QTest::addColumn<QList<double>>("left");
        QTest::newRow("Delete, one point") << int(Qt::Key_Delete) << QList<int>{1} << QList<double>{1.0, 3.0};
        QTest::newRow("Backspace, one point") << int(Qt::Key_Backspace) << QList<int>{0} << QList<double>{2.0, 3.0};
        // The indices refer to the list before the deletion. Removing 0 and 2 must leave the point
        // at 2.0; an index that shifted halfway would remove the wrong one.
        QTest::newRow("Delete, two points") << int(Qt::Key_Delete) << QList<int>{2, 0} << QList<double>{2.0};
        QTest::newRow("Delete, none") << int(Qt::Key_Delete) << QList<int>() << QList<double>{1.0, 2.0, 3.0};
    }
    void deleteKey()
    {
        QFETCH(int, key);
        QFETCH(QList<int>, select);
        QFETCH(QList<double>, left);
        Fixture f({point(1.0, 0.5), point(2.0, 0.5), point(3.0, 0.5)});
        // A click on empty space clears the selection, so the Shift clicks below build it up from
        // nothing.
        click(f.canvas(), f.at(2.5, 0.9));
        // The points lie at 1, 2 and 3 s, so index + 1 is the time of the point to click.
        for (int index : select)
            click(f.canvas(), f.at(index + 1.0, 0.5), Qt::ShiftModifier);
        // The selection keeps the order of the clicks: after 2 and then 0 it reads {2, 0}.
        QCOMPARE(f.editor.selectedPointIndices(), select);
        QTest::keyClick(f.canvas(), Qt::Key(key));
        QCOMPARE(timesOf(f.cellPoints()), left);
        QCOMPARE(f.editor.selectedPointIndices(), QList<int>());
    }

    // Several selected points move together; the others stay, and the cell
    // is written once, on release.
    void multiPointDrag()
    {
        Fixture f({point(1.0, 0.2), point(2.0, 0.5), point(3.0, 0.2), point(4.0, 0.5)});
        click(f.canvas(), f.at(1.0, 0.2));
        click(f.canvas(), f.at(3.0, 0.2), Qt::ShiftModifier);
        QSignalSpy edited(&f.editor, &AutomationCurveEditorWidget::clipEdited);
        // Pressing without Shift on a point that is already selected must keep the whole
        // selection, or only this point would move.
        mouse(f.canvas(), QEvent::MouseButtonPress, f.at(1.0, 0.2));
        mouse(f.canvas(), QEvent::MouseMove, f.at(1.75, 0.3));
        mouse(f.canvas(), QEvent::MouseMove, f.at(2.5, 0.4));
        // While the button is down the cell is left as it was; compare handleDrag(), where each
        // move commits.
        QCOMPARE(edited.size(), 0);
        QCOMPARE(timesOf(f.cellPoints()), (QList<double>{1.0, 2.0, 3.0, 4.0}));
        mouse(f.canvas(), QEvent::MouseButtonRelease, f.at(2.5, 0.4));
        QCOMPARE(edited.size(), 1);
        const QList<AutomationPoint> points = f.cellPoints();
        // The drag adds 1.5 s and 0.2 to both selected points: 1.0 becomes 2.5 and 3.0 becomes
        // 4.5. Each passes an unselected neighbour, so the stored order changes.
        QCOMPARE(timesOf(points), (QList<double>{2.0, 2.5, 4.0, 4.5}));
        QCOMPARE(points[0].value, 0.5);
        QVERIFY(std::abs(points[1].value - 0.4) < 1e-9);
        QCOMPARE(points[2].value, 0.5);
        QVERIFY(std::abs(points[3].value - 0.4) < 1e-9);
        // The selection follows the points to their new places, from {0, 2} to {1, 3}.
        QCOMPARE(f.editor.selectedPointIndices(), (QList<int>{1, 3}));
    }

    void displayModeMenu_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("choose");
        QTest::addColumn<bool>("dbShown");
        QTest::addColumn<bool>("percentEnabled");
        QTest::addColumn<int>("stored");
        QTest::newRow("volume: dB") << kVolume << int(AutomationParameter::FloatValue) << "Affichage en dB" << true
                                    << true << int(DisplayDb);
        QTest::newRow("pan: percent") << kPan << int(AutomationParameter::FloatValue) << "Affichage en %" << false
                                      << true << int(DisplayPercent);
        // A bool parameter offers neither percent nor dB, so the choice asked for here cannot be
        // made and the mode stays absolute.
        QTest::newRow("bool: absolute only") << kPan << int(AutomationParameter::BoolValue) << "Affichage en %"
                                             << false << false << int(DisplayAbsolute);
    }
    void displayModeMenu()
    {
        QFETCH(QString, address);
        QFETCH(int, kind);
        QFETCH(QString, choose);
        QFETCH(bool, dbShown);
        QFETCH(bool, percentEnabled);
        QFETCH(int, stored);
        Fixture f({point(1.0, 0.5)}, address, parameterFor(address, kind));
        QStringList texts;
        bool dbVisible = false;
        bool percentOn = false;
        // The hook receives the finished menu and its return value stands for the user's choice;
        // null means that nothing was chosen.
        AutomationEditorPrompts::setMenuHook([&](QMenu *menu, const QPoint &) -> QAction * {
            QAction *chosen = nullptr;
            for (QAction *action : menu->actions()) {
                texts << action->text();
                if (action->text() == QLatin1String("Affichage en dB"))
                    dbVisible = action->isVisible() && action->isEnabled();
                if (action->text() == QLatin1String("Affichage en %"))
                    percentOn = action->isEnabled();
                // A disabled entry is never returned, just as a user could not pick it.
                if (action->text() == choose && action->isEnabled())
                    chosen = action;
            }
            return chosen;
        });
        QSignalSpy edited(&f.editor, &AutomationCurveEditorWidget::clipEdited);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(200, 100), f.canvas()->mapToGlobal(QPoint(200, 100)));
        QApplication::sendEvent(f.canvas(), &event);
        QCOMPARE(texts, (QStringList{QStringLiteral("Affichage en valeur absolue"), QStringLiteral("Affichage en %"),
                                     QStringLiteral("Affichage en dB")}));
        QCOMPARE(dbVisible, dbShown);
        QCOMPARE(percentOn, percentEnabled);
        QCOMPARE(int(f.cell.automationClip().curve(address).displayMode), stored);
        // A new curve is in absolute mode, so only a row that stores another mode reports an edit.
        QCOMPARE(edited.size(), stored == int(DisplayAbsolute) ? 0 : 1);
        // The mode the editor really uses must agree with the one stored in the clip.
        QCOMPARE(int(f.editor.effectiveDisplayMode()), stored);
    }

    void unboundOpensNoMenu()
    {
        // This editor never gets a cell, so the context-menu event must end before the hook is
        // asked.
        AutomationCurveEditorWidget editor;
        editor.resize(400, 300);
        editor.show();
        bool opened = false;
        AutomationEditorPrompts::setMenuHook([&](QMenu *, const QPoint &) -> QAction * {
            opened = true;
            return nullptr;
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(200, 100), editor.canvas()->mapToGlobal(QPoint(200, 100)));
        QApplication::sendEvent(editor.canvas(), &event);
        QVERIFY(!opened);
    }

    void setDisplayMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("commits");
        QTest::newRow("dB") << int(DisplayDb) << int(DisplayDb) << 1;
        QTest::newRow("percent") << int(DisplayPercent) << int(DisplayPercent) << 1;
        QTest::newRow("already absolute") << int(DisplayAbsolute) << int(DisplayAbsolute) << 0;
        // 9 is none of the modes and counts as absolute. That is already stored, so there is no
        // commit either.
        QTest::newRow("unknown mode is absolute") << 9 << int(DisplayAbsolute) << 0;
    }
    void setDisplayMode()
    {
        QFETCH(int, mode);
        QFETCH(int, stored);
        QFETCH(int, commits);
        Fixture f({point(1.0, 0.5)});
        // The commit line is read from the debug log, so its category is switched on just before
        // the call and the rules are replaced right after it, which keeps the output of other
        // tests unaffected.
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.perf.debug=true"));
        LogCapture log;
        QSignalSpy edited(&f.editor, &AutomationCurveEditorWidget::clipEdited);
        f.editor.setDisplayMode(mode);
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(edited.size(), commits);
        QCOMPARE(int(f.cell.automationClip().curve(kVolume).displayMode), stored);
        const QStringList commitLines = log.debugLines().filter(QStringLiteral("[AutomationCurveEditor] commit"));
        // The log must show as many commits as the signal did, and the line names the reason for
        // the commit.
        QCOMPARE(commitLines.size(), commits);
        if (commits)
            QVERIFY(commitLines.first().contains(QStringLiteral("\"display-mode\"")));
    }

    // An emptied curve leaves the clip, and the editor follows the primary.
    void committingAnEmptyCurveRemovesIt()
    {
        AutomationClip clip;
        clip.setCurvePoints(kPan, {point(1.0, 0.25)});
        clip.setCurvePoints(kVolume, {point(2.0, 0.5)});
        ClipAutom cell;
        cell.setAutomationClip(clip);
        AutomationCurveEditorWidget editor;
        editor.setClip(&cell);
        editor.setCurrentAddress(kVolume);
        // No parameter is set in this test; deleting points has to work without one.
        editor.reloadIfIdle();
        editor.setSelectedPoint(0);
        editor.deleteSelectedPoints();
        const AutomationClip stored = cell.automationClip();
        QVERIFY(!stored.curvesByOscAddress.contains(kVolume));
        // With the volume curve gone, pan is the primary one, and three things must agree on it:
        // the clip's parameterId, the editor's current address and the clip's own point list.
        QCOMPARE(stored.parameterId, kPan);
        QCOMPARE(editor.currentAddress(), kPan);
        QCOMPARE(stored.points, QList<AutomationPoint>{point(1.0, 0.25)});
    }

    void commitTakesTheCellIdAndParameterName()
    {
        Fixture f({point(1.0, 0.5)});
        QSignalSpy changed(&f.cell, &ClipAutom::automationClipChanged);
        f.editor.commitClip(QStringLiteral("test"));
        // Even without a change to the points, a commit writes to the cell, and exactly once.
        QCOMPARE(changed.size(), 1);
        const AutomationClip stored = f.cell.automationClip();
        QCOMPARE(stored.parameterId, kVolume);
        // The fixture never puts a name into its clip; this one comes from the parameter set on
        // the editor.
        QCOMPARE(stored.parameterName, QStringLiteral("Volume"));
        // The clip's own point list repeats the curve of its primary address, and a commit has to
        // keep the two equal.
        QCOMPARE(stored.points, stored.curve(kVolume).points);
        QCOMPARE(f.editor.clip(), stored);
    }

    // The cell's changes reach the editor; a destroyed cell unbinds it.
    void followsTheCell()
    {
        auto f = std::make_unique<Fixture>(QList<AutomationPoint>{point(1.0, 0.5)});
        AutomationClip clip = f->cell.automationClip();
        clip.setCurvePoints(kVolume, {point(2.0, 0.75)});
        f->cell.setAutomationClip(clip);
        // No events are processed in between, so the editor must have taken over the change by the
        // time setAutomationClip() returns.
        QCOMPARE(f->editor.clip().curve(kVolume).points, QList<AutomationPoint>{point(2.0, 0.75)});

        // On the heap, so that it can be destroyed while the editor is still alive.
        auto *cell = new ClipAutom;
        cell->setAutomationClip(clip);
        AutomationCurveEditorWidget editor;
        editor.setClip(cell);
        // No address was chosen here; on binding, the editor takes the one the clip brings along.
        QCOMPARE(editor.currentAddress(), kVolume);
        delete cell;
        // 3 is the same answer as for an editor that has no cell, so the editor has let go of the
        // deleted one.
        QCOMPARE(editor.addOrReplacePoint(1.0, 0.5, false), 3);
    }

    void paintProbe()
    {
        // Equal values give a horizontal line between 2.0 and 4.0 s, so the probe at 3.3 s lies on
        // the curve at the same height.
        Fixture f({point(2.0, 0.2), point(4.0, 0.2)});
        AutomationClip clip = f.cell.automationClip();
        clip.inPoint = 1.0;
        clip.loopStart = 2.5;
        f.cell.setAutomationClip(clip);
        const int markerX = int(f.at(1.0, 0).x());
        const QPointF pointCentre = f.at(2.0, 0.2);
        const QPointF segment = f.at(3.3, 0.2);
        // grab() paints the canvas into an image at once, so the colours reflect the current state
        // without waiting for a repaint.
        const QImage bound = f.canvas()->grab().toImage();
        QCOMPARE(bound.pixelColor(300, 60), QColor(26, 26, 26));
        QCOMPARE(bound.pixelColor(markerX, 150), QColor(70, 150, 255));
        QCOMPARE(bound.pixelColor(int(segment.x()), int(segment.y())), QColor(130, 180, 255));
        QCOMPARE(bound.pixelColor(int(pointCentre.x()), int(pointCentre.y())), QColor(80, 180, 255));

        f.editor.setSelectedPoint(0);
        const QImage selected = f.canvas()->grab().toImage();
        QCOMPARE(selected.pixelColor(int(pointCentre.x()), int(pointCentre.y())), QColor(255, 220, 80));
        // The value box above the only selected point.
        QCOMPARE(selected.pixelColor(int(pointCentre.x()) + 14, int(pointCentre.y()) - 10), QColor(255, 235, 120));

        f.editor.setClip(nullptr);
        const QImage unbound = f.canvas()->grab().toImage();
        // The background stays the same without a cell, while the marker, the curve and the
        // selected point must be gone.
        QCOMPARE(unbound.pixelColor(300, 60), QColor(26, 26, 26));
        QVERIFY(unbound.pixelColor(markerX, 150) != QColor(70, 150, 255));
        QVERIFY(unbound.pixelColor(int(segment.x()), int(segment.y())) != QColor(130, 180, 255));
        QVERIFY(unbound.pixelColor(int(pointCentre.x()), int(pointCentre.y())) != QColor(255, 220, 80));
    }

    // A change of the cell (a recorded point) or of the playhead repaints
    // only the strip it changes, and the canvas then shows what a full paint
    // of the new state shows; a change of the axes or with a selection
    // repaints it all.
    void repaintsWhatChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("painted"); // 0 nothing, 1 a strip, 2 the whole canvas

        // The first five rows must repaint little or nothing. The last three change the axes or a
        // marker, or happen while a point is selected, and repaint the whole canvas.
        QTest::newRow("point recorded after the others") << "append" << 1;
        QTest::newRow("point recorded between two others") << "insert" << 1;
        QTest::newRow("point changed in the middle") << "middle" << 1;
        QTest::newRow("playhead moved") << "playhead" << 1;
        QTest::newRow("the same clip again") << "same" << 0;
        QTest::newRow("clip made longer") << "longer" << 2;
        QTest::newRow("marker moved") << "marker" << 2;
        QTest::newRow("point changed while one is selected") << "selected" << 2;
    }
    void repaintsWhatChanged()
    {
        QFETCH(QString, change);
        QFETCH(int, painted);
        // 2,000 points over 4 s of the 5 s clip.
        QList<AutomationPoint> curve;
        // One point each 2 ms, so the last lies at 3.998 s. At 65.6 px per second that is about
        // seven or eight points per pixel column.
        for (int i = 0; i < 2000; ++i)
            curve << point(i * 0.002, 0.5 + 0.4 * std::sin(i * 0.01));
        Fixture f(curve);
        QVERIFY(QTest::qWaitForWindowExposed(&f.editor));
        if (change == QLatin1String("selected"))
            f.editor.setSelectedPoint(10);
        f.editor.setPlaybackPosition(1.0);
        // Handles the paints still pending from the setup, so they are not counted as caused by
        // the change.
        QCoreApplication::processEvents();
        // Taken before the probe is installed, because grab() sends a paint event for the whole
        // canvas.
        QImage shown = f.canvas()->grab().toImage();
        PaintedRegion probe;
        f.canvas()->installEventFilter(&probe);

        AutomationClip clip = f.cell.automationClip();
        // A reference into clip, so the edits below change the curve in place.
        QList<AutomationPoint> &points = clip.curveRef(kVolume).points;
        // Each edit keeps the times in order: 4.5 follows the last point, and 2.9991 fits between
        // point 1499 at 2.998 s and point 1500 at 3.000 s. Point 1000 lies at 2.0 s.
        if (change == QLatin1String("append"))
            points.append(point(4.5, 0.9));
        else if (change == QLatin1String("insert"))
            points.insert(1500, point(2.9991, 0.05));
        else if (change == QLatin1String("middle") || change == QLatin1String("selected"))
            points[1000].value = 0.95;
        else if (change == QLatin1String("longer"))
            clip.duration = clip.outPoint = clip.loopEnd = 8.0;
        else if (change == QLatin1String("marker"))
            clip.inPoint = 0.5;
        // The clip's own list must match its primary curve, which was changed directly through the
        // reference.
        clip.points = points;
        if (change == QLatin1String("playhead"))
            f.editor.setPlaybackPosition(1.02);
        else if (change == QLatin1String("same"))
            f.cell.setAutomationClip(f.cell.automationClip());
        else
            f.cell.setAutomationClip(clip);
        // update() only schedules a paint; this delivers it while the probe is still listening.
        QCoreApplication::processEvents();
        // Removed before the comparison, which paints the canvas again and would add to the
        // region.
        f.canvas()->removeEventFilter(&probe);

        const QRect bounds = probe.region.boundingRect();
        // A strip may take less than a quarter of the canvas width. Moving the playhead by 0.02 s
        // shifts it by little more than a pixel, so that leaves ample room.
        if (painted == 0)
            QVERIFY2(probe.region.isEmpty(), qPrintable(QStringLiteral("%1 px wide").arg(bounds.width())));
        else if (painted == 1)
            QVERIFY2(!probe.region.isEmpty() && bounds.width() < f.canvas()->width() / 4,
                     qPrintable(QStringLiteral("%1 px wide").arg(bounds.width())));
        else
            QCOMPARE(bounds, f.canvas()->rect());
        // What the repaints leave equals a full paint of the new state.
        f.canvas()->render(&shown, bounds.topLeft(), probe.region);
        // For a strip, only its region has been painted over the old picture, at its own place. If
        // the strip were too narrow, old pixels would remain beside it and the images would
        // differ.
        QVERIFY(shown == f.canvas()->grab().toImage());
    }

    // A point moved while the clip plays is what the next tick writes.
    void runningClipPlaysTheEdit()
    {
        // Stands in for the controlled value: the setter below writes it, so it shows what a tick
        // has played.
        double target = 0.0;
        auto parameter = AutomationRegistry::ParameterPtr::create(
            kVolume, QStringLiteral("Volume"), AutomationParameter::FloatValue, 0.0, 1.0, nullptr,
            [&target]() -> QVariant { return target; }, [&target](const QVariant &v) { target = v.toDouble(); },
            QStringLiteral("Audio"), QStringLiteral("Piano 1"));
        AutomationParameterDescriptor descriptor;
        descriptor.key = kVolume;
        // Registered before playback starts, so that the engine can find the parameter by its key.
        AutomationRegistry::instance()->registerParameter(parameter, descriptor);

        // The curve is flat at 0.2, so the first tick gives 0.2 wherever playback stands.
        Fixture f({point(0.0, 0.2), point(2.0, 0.2), point(5.0, 0.2)}, kVolume, parameter);
        // The engine is given the clip as it is now; the drag below changes the cell only after
        // playback has begun.
        AutomationEngine::instance()->start(f.cell.automationClip(), 0.0, kVolume + QStringLiteral("__CHA"));
        m_clock.advance(2000, 1000000);
        AutomationEngine::instance()->tick();
        QVERIFY(std::abs(target - 0.2) < 1e-9);

        drag(f.canvas(), f.at(2.0, 0.2), f.at(2.0, 0.8));
        // The clock has not moved since the first tick, so only the edit can change the value. 0.8
        // is reached at 2.0 s alone, with 0.2 at both neighbours, so this also confirms the play
        // position.
        AutomationEngine::instance()->tick();
        QVERIFY2(std::abs(target - 0.8) < 1e-9, qPrintable(QString::number(target)));
    }
};

// The test class is declared in this source file, so its moc output has to be included below,
// after the class is complete.
ORV_TEST_MAIN(TestAutomationCurveEditor)
#include "tst_automationcurveeditor.moc"
