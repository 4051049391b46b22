/*
 * Sends wheel turns and key presses to controls through the application-wide event filters and
 * checks the value each control ends up with. The filters take their settings from UiPreferences,
 * which is backed by QSettings; init() empties that store before each test, and a test that needs
 * other settings writes them before it builds InstalledFilters. Events are delivered
 * synchronously, so a value can be read right after the turn. The static helpers that decide which
 * widget is protected are also checked directly, with no filter installed.
 */
#include "OrvTest.h"

#include "core/FineControlEventFilter.h"
#include "core/ProtectedWheelEventFilter.h"
#include "core/UiPreferences.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>
#include <memory>

#include "core/controls/OrvSlider.h"

namespace {

// Sends a wheel turn to a widget the way the application delivers it, so the
// application-wide filters see it first.
void turnWheel(QWidget *widget, int angleDelta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF pos(widget->width() / 2.0, widget->height() / 2.0);
    // The pixel delta stays null, so only the angle counts. An angle of 120 is one notch of an
    // ordinary wheel, and a positive one turns up.
    QWheelEvent event(pos, widget->mapToGlobal(pos), QPoint(), QPoint(0, angleDelta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    // Unlike a posted event, this one is handled before the call returns, so it may live on the
    // stack.
    QApplication::sendEvent(widget, &event);
}

// Sends the press alone, without a release or text. Sent directly, it needs neither focus nor a
// visible window.
void pressKey(QWidget *widget, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &event);
}

// The start-up set: fine-control filter, preferences, wheel filter.
struct InstalledFilters
{
    InstalledFilters()
        : fine(new FineControlEventFilter)
        , preferences(new UiPreferences)
        , wheel(new ProtectedWheelEventFilter(preferences.get()))
    {
        // Qt asks the filter installed last first, so the wheel filter sees an event before the
        // fine-control filter does.
        qApp->installEventFilter(fine.get());
        qApp->installEventFilter(wheel.get());
    }
    // The order of these members matters: the wheel filter is built from the preferences and is
    // destroyed before them. A destroyed filter also drops off the application, so nothing stays
    // installed for the next test.
    std::unique_ptr<FineControlEventFilter> fine;
    std::unique_ptr<UiPreferences> preferences;
    std::unique_ptr<ProtectedWheelEventFilter> wheel;
};

// The full flags type is spelled out because a test row only accepts the exact type of its column;
// a bare Qt::ShiftModifier is an enum value of another type.
const auto Shift = Qt::KeyboardModifiers(Qt::ShiftModifier);
const auto Ctrl = Qt::KeyboardModifiers(Qt::ControlModifier);
const auto CtrlShift = Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier);
const auto None = Qt::KeyboardModifiers(Qt::NoModifier);

} // namespace

// Apart from the scroll area, the controls are never shown; events are sent straight to them.
class TestInputFilters : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test function and every data row, so multipliers stored by one row cannot
    // reach the next.
    void init() { QSettings().clear(); }

    void preferencesDefaults()
    {
        const UiPreferences preferences;
        // The store is empty here, so these are the built-in defaults. The rows further down that
        // use 0.1 and 10.0 store the same numbers explicitly.
        QCOMPARE(preferences.requireCtrlForWheelEditing(), true);
        QCOMPARE(preferences.wheelSlowMultiplier(), 0.1);
        QCOMPARE(preferences.wheelFastMultiplier(), 10.0);
    }

    void preferencesPersistAndSignal()
    {
        {
            // The scope ends this object before the values are read back, so the later checks see
            // what was stored and not what was held in memory.
            UiPreferences preferences;
            QSignalSpy changed(&preferences, &UiPreferences::requireCtrlForWheelEditingChanged);
            preferences.setRequireCtrlForWheelEditing(true); // unchanged: silent
            QCOMPARE(changed.count(), 0);
            // Setting the value already in force must not write the key either; the default stays
            // a default.
            QVERIFY(!QSettings().contains(QStringLiteral("ui/requireCtrlForWheelEditing")));
            preferences.setRequireCtrlForWheelEditing(false);
            QCOMPARE(changed.count(), 1);
            QCOMPARE(changed.at(0).at(0).toBool(), false);
            preferences.setWheelSlowMultiplier(0.25);
            preferences.setWheelFastMultiplier(4.0);
            // Fuzzy-equal values store nothing.
            preferences.setWheelFastMultiplier(4.0 + 1e-15);
            QCOMPARE(preferences.wheelFastMultiplier(), 4.0);
        }
        const UiPreferences reread;
        QCOMPARE(reread.requireCtrlForWheelEditing(), false);
        QCOMPARE(reread.wheelSlowMultiplier(), 0.25);
        QCOMPARE(reread.wheelFastMultiplier(), 4.0);
    }

    void preferencesRejectBrokenMultipliers_data()
    {
        QTest::addColumn<QVariant>("stored");
        // This text fails to parse as a number, while the two rows below do parse, into values
        // that are not finite. The fallback therefore has to cover both a failed conversion and a
        // non-finite result.
        QTest::newRow("text") << QVariant(QStringLiteral("fast"));
        QTest::newRow("nan") << QVariant(QStringLiteral("nan"));
        QTest::newRow("inf") << QVariant(QStringLiteral("inf"));
    }
    void preferencesRejectBrokenMultipliers()
    {
        QFETCH(QVariant, stored);
        QSettings().setValue(QStringLiteral("ui/wheelSlowMultiplier"), stored);
        QSettings().setValue(QStringLiteral("ui/wheelFastMultiplier"), stored);
        UiPreferences preferences;
        QCOMPARE(preferences.wheelSlowMultiplier(), 0.1);
        QCOMPARE(preferences.wheelFastMultiplier(), 10.0);
        // The setter guards as well: a NaN is dropped and the former value stays.
        preferences.setWheelFastMultiplier(qQNaN());
        QCOMPARE(preferences.wheelFastMultiplier(), 10.0);
    }

    void wheelOnControl_data()
    {
        // Expected values follow from notches × multiplier × single step, added to the start and
        // clamped to the range. Notches are the angle divided by 120; the multiplier is slow with
        // Shift, fast with Control and Shift, and 1 otherwise. Controls with whole values apply
        // only whole steps and keep the rest.
        QTest::addColumn<QString>("control");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("angleDelta");
        QTest::addColumn<bool>("requireCtrl");
        QTest::addColumn<double>("slow");
        QTest::addColumn<double>("fast");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("expected");

        // Spin box 0 … 100, step 1.
        QTest::newRow("spin plain swallowed") << "spin" << None << 120 << true << 0.1 << 10.0 << 5.0 << 5.0;
        QTest::newRow("spin ctrl up") << "spin" << Ctrl << 120 << true << 0.1 << 10.0 << 5.0 << 6.0;
        QTest::newRow("spin ctrl down") << "spin" << Ctrl << -120 << true << 0.1 << 10.0 << 5.0 << 4.0;
        // One notch × 0.1 is a tenth of a step, which an integer box cannot show, so the value
        // stays at 5.
        QTest::newRow("spin shift keeps tenth") << "spin" << Shift << 120 << true << 0.1 << 10.0 << 5.0 << 5.0;
        // 2 notches × 0.5 make exactly one whole step, so 5 becomes 6.
        QTest::newRow("spin shift slow 0.5 two notches")
            << "spin" << Shift << 240 << true << 0.5 << 10.0 << 5.0 << 6.0;
        QTest::newRow("spin fast default") << "spin" << CtrlShift << 120 << true << 0.1 << 10.0 << 5.0 << 15.0;
        QTest::newRow("spin fast 3") << "spin" << CtrlShift << 120 << true << 0.1 << 3.0 << 5.0 << 8.0;
        // 5 - 10 would be -5, so the box stops at its minimum.
        QTest::newRow("spin fast clamps") << "spin" << CtrlShift << -120 << true << 0.1 << 10.0 << 5.0 << 0.0;
        // An angle of 60 is half a notch, less than a whole step even at normal speed.
        QTest::newRow("spin half notch pending") << "spin" << Ctrl << 60 << true << 0.1 << 10.0 << 5.0 << 5.0;
        // Without the Control requirement a plain turn edits at normal speed.
        QTest::newRow("spin plain no ctrl needed") << "spin" << None << 120 << false << 0.1 << 10.0 << 5.0 << 6.0;
        // Dropping the Control requirement does not change Shift: the turn is still slow and only
        // a tenth is kept.
        QTest::newRow("spin shift no ctrl needed") << "spin" << Shift << 120 << false << 0.1 << 10.0 << 5.0 << 5.0;

        // Slider 0 … 100, single step 2.
        QTest::newRow("slider plain swallowed") << "slider" << None << 120 << true << 0.1 << 10.0 << 0.0 << 0.0;
        // 1 notch × 10 × single step 2 moves the slider by 20.
        QTest::newRow("slider fast") << "slider" << CtrlShift << 120 << true << 0.1 << 10.0 << 0.0 << 20.0;
        // 95 + 20 is 115, past the end of the range.
        QTest::newRow("slider fast clamps") << "slider" << CtrlShift << 120 << true << 0.1 << 10.0 << 95.0
                                            << 100.0;
        QTest::newRow("slider ctrl") << "slider" << Ctrl << 120 << true << 0.1 << 10.0 << 50.0 << 52.0;

        // Combo box of five entries: up moves to later entries.
        QTest::newRow("combo plain swallowed") << "combo" << None << -120 << true << 0.1 << 10.0 << 1.0 << 1.0;
        // This is the reverse of a plain QComboBox, where turning up goes to an earlier entry.
        QTest::newRow("combo ctrl up") << "combo" << Ctrl << 120 << true << 0.1 << 10.0 << 1.0 << 2.0;
        // 2 notches × 10 ask for 20 entries back from index 1; the move stops at the first entry.
        QTest::newRow("combo fast two down") << "combo" << CtrlShift << -240 << true << 0.1 << 10.0 << 1.0
                                             << 0.0;
        QTest::newRow("combo stays at end") << "combo" << Ctrl << 120 << true << 0.1 << 10.0 << 4.0 << 4.0;

        // Double spin box 0 … 10, step 0.5: no remainder, fractions apply.
        QTest::newRow("double plain swallowed") << "double" << None << 120 << true << 0.1 << 10.0 << 1.0 << 1.0;
        // 0.1 × 0.5 is 0.05, applied at once because the box can show fractions.
        QTest::newRow("double shift") << "double" << Shift << 120 << true << 0.1 << 10.0 << 1.0 << 1.05;
        QTest::newRow("double shift slow 0.2") << "double" << Shift << 120 << true << 0.2 << 10.0 << 1.0 << 1.1;
        QTest::newRow("double ctrl") << "double" << Ctrl << -120 << true << 0.1 << 10.0 << 1.0 << 0.5;
        // 2 × 10 × 0.5 is 10, so 1 would become 11 and is held at the maximum of 10.
        QTest::newRow("double fast clamps") << "double" << CtrlShift << 240 << true << 0.1 << 10.0 << 1.0
                                            << 10.0;
    }
    void wheelOnControl()
    {
        QFETCH(QString, control);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, angleDelta);
        QFETCH(bool, requireCtrl);
        QFETCH(double, slow);
        QFETCH(double, fast);
        QFETCH(double, start);
        QFETCH(double, expected);

        // The settings must be stored before InstalledFilters is built, since its preferences
        // object takes its values from them.
        QSettings settings;
        settings.setValue(QStringLiteral("ui/requireCtrlForWheelEditing"), requireCtrl);
        settings.setValue(QStringLiteral("ui/wheelSlowMultiplier"), slow);
        settings.setValue(QStringLiteral("ui/wheelFastMultiplier"), fast);
        settings.sync();
        InstalledFilters filters;

        // Declared after the filters, so the control is destroyed while they still exist.
        std::unique_ptr<QWidget> widget;
        // Gives all four kinds of control one way to be read as a double. The lambdas hold a raw
        // pointer that is valid as long as widget owns the control.
        std::function<double()> read;
        if (control == QLatin1String("spin")) {
            auto *spin = new QSpinBox;
            spin->setRange(0, 100);
            spin->setValue(int(start));
            read = [spin] { return double(spin->value()); };
            widget.reset(spin);
        } else if (control == QLatin1String("slider")) {
            auto *slider = new QSlider;
            slider->setRange(0, 100);
            slider->setSingleStep(2);
            slider->setValue(int(start));
            read = [slider] { return double(slider->value()); };
            widget.reset(slider);
        } else if (control == QLatin1String("combo")) {
            auto *combo = new QComboBox;
            combo->addItems({"a", "b", "c", "d", "e"});
            combo->setCurrentIndex(int(start));
            read = [combo] { return double(combo->currentIndex()); };
            widget.reset(combo);
        } else {
            // The box keeps its default of two decimals, which is enough for the finest expected
            // value, 1.05.
            auto *spin = new QDoubleSpinBox;
            spin->setRange(0, 10);
            spin->setSingleStep(0.5);
            spin->setValue(start);
            read = [spin] { return spin->value(); };
            widget.reset(spin);
        }

        turnWheel(widget.get(), angleDelta, modifiers);
        QCOMPARE(read(), expected);
    }

    void slowTurnsAccumulatePerControl()
    {
        InstalledFilters filters;
        QSpinBox spin;
        spin.setRange(0, 100);
        spin.setValue(5);
        QSpinBox other;
        other.setValue(5);

        // Nine slow notches add up to 0.9 of a step, so the value must not move yet.
        for (int i = 0; i < 9; ++i)
            turnWheel(&spin, 120, Shift);
        // The single tenth given to the other box must go to a remainder of its own; a shared one
        // would complete a step here.
        turnWheel(&other, 120, Shift);
        QCOMPARE(spin.value(), 5);
        QCOMPARE(filters.wheel->remainder(&spin), 0.9);
        // The tenth slow notch completes one whole step, despite rounding.
        turnWheel(&spin, 120, Shift);
        // Adding 0.1 ten times in doubles gives slightly less than 1, so plain truncation would
        // lose this step. The whole step has to be taken with a small tolerance, leaving a
        // remainder near 0.
        QCOMPARE(spin.value(), 6);
        QCOMPARE(other.value(), 5);
        QVERIFY(qAbs(filters.wheel->remainder(&spin)) < 1e-9);
        // The slow turn down leaves -0.1 and the normal one adds -1. Of the sum of -1.1 one whole
        // step is applied, 6 to 5, and -0.1 stays for later.
        turnWheel(&spin, -120, Shift);
        turnWheel(&spin, -120, Ctrl);
        QCOMPARE(spin.value(), 5);
        QCOMPARE(filters.wheel->remainder(&spin), -0.1);
    }

    void remainderDiesWithItsControl()
    {
        InstalledFilters filters;
        auto *spin = new QSpinBox;
        turnWheel(spin, 120, Shift);
        QCOMPARE(filters.wheel->remainder(spin), 0.1);
        // Only the address is kept, to ask for it after the deletion. If the entry outlived its
        // control, a new one at the same address would start with a leftover tenth.
        const QObject *gone = spin;
        delete spin;
        QCOMPARE(filters.wheel->remainder(gone), 0.0);
    }

    void scrollAreaScrollsOnlyOutsideControls()
    {
        InstalledFilters filters;
        QScrollArea area;
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        auto *spin = new QSpinBox;
        spin->setValue(5);
        layout->addWidget(spin);
        // Makes the content far taller than the 200 pixel area, so there is something to scroll.
        layout->addSpacing(2000);
        area.setWidget(content);
        area.resize(200, 200);
        area.show();
        // The scroll range comes from the layout of the shown window, so the test waits before it
        // reads the maximum.
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QScrollBar *bar = area.verticalScrollBar();
        QVERIFY(bar->maximum() > 0);

        // A swallowed turn must end at the spin box: it neither edits the value nor passes on to
        // the scroll area around it.
        turnWheel(spin, -120);
        QCOMPARE(spin->value(), 5);
        QCOMPARE(bar->value(), 0);

        turnWheel(area.viewport(), -120);
        const int scrolled = bar->value();
        QVERIFY(scrolled > 0);

        // A scroll bar is a slider by class, yet it is not protected, so a plain turn still moves
        // it.
        turnWheel(bar, -120);
        QVERIFY(bar->value() > scrolled);

        // The property overrides that exemption: once marked, the bar ignores a plain turn like
        // any protected control.
        bar->setProperty("orvWheelProtected", true);
        const int before = bar->value();
        turnWheel(bar, -120);
        QCOMPARE(bar->value(), before);
    }

    void protectionWalk_data()
    {
        // Here over names the widget under the pointer, and target the widget at which the walk up
        // through the parents settles.
        QTest::addColumn<QString>("over");
        QTest::addColumn<bool>("isProtected");
        QTest::addColumn<QString>("target");
        QTest::newRow("spin box") << "spin" << true << "spin";
        // The pointer is really over the line edit, a child of the spin box, so the walk has to
        // climb to the box that owns the value.
        QTest::newRow("edit inside spin box") << "spinEdit" << true << "spin";
        QTest::newRow("plain panel") << "panel" << false << "panel";
        QTest::newRow("scroll bar") << "bar" << false << "bar";
        // The label has no mark and is no control, so the nearest marked ancestor decides, and the
        // panel's mark says unprotected.
        QTest::newRow("label under unprotected panel") << "label" << false << "unprotectedPanel";
        // The walk meets the spin box before the panel, so a mark on an ancestor does not free a
        // control inside it.
        QTest::newRow("spin under unprotected panel") << "innerSpin" << true << "innerSpin";
        QTest::newRow("spin marked unprotected") << "freeSpin" << false << "freeSpin";
        // The popup list is a descendant of the combo box, but the walk must not climb as far as
        // the box, or the open list could not be scrolled.
        QTest::newRow("list of combo popup") << "comboList" << false << "comboList";
        QTest::newRow("marked plain widget") << "marked" << true << "marked";
    }
    void protectionWalk()
    {
        QFETCH(QString, over);
        QFETCH(bool, isProtected);
        QFETCH(QString, target);

        QWidget root;
        auto *spin = new QSpinBox(&root);
        spin->setObjectName("spin");
        // The inner line edit is created by Qt, so it is looked up and given a name the rows can
        // use.
        spin->findChild<QLineEdit *>()->setObjectName("spinEdit");
        auto *panel = new QWidget(&root);
        panel->setObjectName("panel");
        auto *bar = new QScrollBar(panel);
        bar->setObjectName("bar");
        auto *unprotected = new QWidget(&root);
        unprotected->setObjectName("unprotectedPanel");
        unprotected->setProperty("orvWheelProtected", false);
        (new QWidget(unprotected))->setObjectName("label");
        (new QSpinBox(unprotected))->setObjectName("innerSpin");
        auto *freeSpin = new QSpinBox(&root);
        freeSpin->setObjectName("freeSpin");
        freeSpin->setProperty("orvWheelProtected", false);
        auto *combo = new QComboBox(&root);
        combo->addItems({"a", "b"});
        // Wheel events of a list arrive at its viewport, so that is the widget to name, not the
        // view.
        combo->view()->viewport()->setObjectName("comboList");
        auto *marked = new QWidget(&root);
        marked->setObjectName("marked");
        marked->setProperty("orvWheelProtected", true);

        auto *watched = root.findChild<QWidget *>(over);
        QVERIFY(watched);
        // Both helpers are static and judge the widget tree alone, so no filters are installed
        // here.
        QCOMPARE(ProtectedWheelEventFilter::isProtected(watched), isProtected);
        QCOMPARE(ProtectedWheelEventFilter::wheelTarget(watched)->objectName(), target);
    }

    void unprotectedControlKeepsQtWheel()
    {
        InstalledFilters filters;
        QSpinBox spin;
        spin.setValue(5);
        // Control is required by default, yet the plain turn below still edits: the mark hands the
        // event back to the box, which takes its own step from 5 to 6.
        spin.setProperty("orvWheelProtected", false);
        turnWheel(&spin, 120);
        QCOMPARE(spin.value(), 6);
    }

    void frameworkSliderIsNeverFiltered()
    {
        InstalledFilters filters;
        OrvSlider slider;
        slider.setRange(0, 4096);
        slider.setValue(2000);
        turnWheel(&slider, 120);
        // The turn has no modifier and must still move the slider. Only a change is checked, as
        // the size of the step is the slider's own affair.
        QVERIFY(slider.value() != 2000);
    }

    void disabledAndReadOnlyControlsKeepTheirValue()
    {
        InstalledFilters filters;
        QSpinBox disabled;
        disabled.setValue(5);
        disabled.setEnabled(false);
        turnWheel(&disabled, 120, Ctrl);
        QCOMPARE(disabled.value(), 5);

        QDoubleSpinBox readOnly;
        readOnly.setValue(1.0);
        readOnly.setReadOnly(true);
        // With Control held the filters would normally edit the value themselves, so they have to
        // respect the read-only state. The turn covers the wheel filter and the key press below
        // the fine-control one.
        turnWheel(&readOnly, 120, Ctrl);
        pressKey(&readOnly, Qt::Key_Up, Ctrl);
        QCOMPARE(readOnly.value(), 1.0);
    }

    void fineControlKeys_data()
    {
        QTest::addColumn<bool>("isDouble");
        QTest::addColumn<double>("singleStep");
        QTest::addColumn<double>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<double>("expected");

        // Control makes an arrow key move a tenth of the single step: 0.5 / 10 is 0.05.
        QTest::newRow("double ctrl up") << true << 0.5 << 1.0 << int(Qt::Key_Up) << Ctrl << 1.05;
        QTest::newRow("double ctrl down") << true << 0.5 << 1.0 << int(Qt::Key_Down) << Ctrl << 0.95;
        // 0.02 - 0.05 would be negative, so the box stops at 0.
        QTest::newRow("double clamps at minimum") << true << 0.5 << 0.02 << int(Qt::Key_Down) << Ctrl << 0.0;
        // An integer box takes the whole part of a tenth, but at least 1: 25 gives 2, 19 gives 1,
        // and 1 would give 0 and is raised to 1.
        QTest::newRow("int step 25 adds 2") << false << 25.0 << 50.0 << int(Qt::Key_Up) << Ctrl << 52.0;
        QTest::newRow("int step 19 adds 1") << false << 19.0 << 50.0 << int(Qt::Key_Up) << Ctrl << 51.0;
        QTest::newRow("int step 1 adds 1") << false << 1.0 << 50.0 << int(Qt::Key_Up) << Ctrl << 51.0;
        // Adding Shift changes nothing for the keys: the step is still 2, so 50 becomes 48.
        QTest::newRow("int ctrl shift down") << false << 25.0 << 50.0 << int(Qt::Key_Down) << CtrlShift << 48.0;
        // 99 + 2 is 101, held at the maximum of 100.
        QTest::newRow("int clamps at maximum") << false << 25.0 << 99.0 << int(Qt::Key_Up) << Ctrl << 100.0;
        // Without Control the box takes its own full step.
        QTest::newRow("int plain up is Qt's") << false << 25.0 << 50.0 << int(Qt::Key_Up) << None << 75.0;
    }
    void fineControlKeys()
    {
        QFETCH(bool, isDouble);
        QFETCH(double, singleStep);
        QFETCH(double, start);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(double, expected);

        InstalledFilters filters;
        if (isDouble) {
            QDoubleSpinBox spin;
            spin.setRange(0, 10);
            spin.setSingleStep(singleStep);
            // The range is set before the value, because setValue() clamps to the range in force
            // at that moment.
            spin.setValue(start);
            pressKey(&spin, key, modifiers);
            QCOMPARE(spin.value(), expected);
        } else {
            QSpinBox spin;
            spin.setRange(0, 100);
            spin.setSingleStep(int(singleStep));
            spin.setValue(int(start));
            pressKey(&spin, key, modifiers);
            QCOMPARE(double(spin.value()), expected);
        }
    }
};

ORV_TEST_MAIN(TestInputFilters)
#include "tst_inputfilters.moc"
