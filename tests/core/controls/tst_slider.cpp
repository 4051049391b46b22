/*
 * Checks the volume slider from its conversion formulas up to the assembled widget with its
 * faders, knob, readout, switch and meters. Volume is the central quantity, a number from 0 to 1:
 * it is converted to a fader position of 0 to 4096 and to a readout in plain values, percent or
 * decibels, and user input travels the same way back. Two signals tell changes apart: valueChanged
 * reports what is to be heard, needParameterChanged what the user did. The readout is refreshed by
 * a timer, so the cases read and type through helpers that wait for it. Stepping and snapping of
 * the bare fader are checked at the end.
 */
#include "OrvTest.h"

#include "core/Factory.h"
#include "core/controls/CheckBox.h"
#include "core/controls/DoubleSpinBox.h"
#include "core/controls/Label.h"
#include "core/controls/LevelMeter.h"
#include "core/controls/OrvSlider.h"
#include "core/controls/Potentiometer.h"
#include "core/controls/Slider.h"
#include "core/controls/SliderLaw.h"

#include <QAction>
#include <QBoxLayout>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

#include <cmath>
#include <limits>

using Shown = SliderLaw::Display;
// Test data columns look up their type in Qt's meta-type system, so the enum has to be declared
// there before addColumn() and QFETCH can carry it.
Q_DECLARE_METATYPE(Shown)

namespace {
// Searches the whole widget tree by object name and type. The result is null when nothing matches,
// and callers use it unchecked, so renaming a child in the form crashes the cases that ask for it.
template<typename T>
T *child(Slider &slider, const char *name)
{
    return slider.findChild<T *>(QString::fromLatin1(name));
}

// Object names of a layout's widgets, "-" for spacers and nested layouts.
QStringList layoutNames(QLayout *layout)
{
    QStringList names;
    for (int i = 0; i < layout->count(); ++i) {
        QWidget *widget = layout->itemAt(i)->widget();
        // Meters are recognised by type before names are considered, so their object names do not
        // matter to the expected lists.
        if (qobject_cast<LevelMeter *>(widget))
            names << QStringLiteral("meter");
        else
            names << (widget ? widget->objectName() : QStringLiteral("-"));
    }
    return names;
}

// Reads the spin box as the operator sees it.
// The readout once the values of its frame reached it.
double shown(Slider &slider)
{
    // While the frame timer runs, the box may still show an older value. The wait ends as soon as
    // the timer stops; after a second it gives up without an error, and a stuck timer then shows
    // as a wrong number in the caller.
    if (auto *frame = slider.findChild<QTimer *>(QStringLiteral("lcdFrame")))
        (void)QTest::qWaitFor([frame] { return !frame->isActive(); }, 1000);
    return child<DoubleSpinBox>(slider, "m_spinbox")->value();
}

// Types into the spin box as the operator does, once it shows the value.
void typeIntoSpinBox(Slider &slider, double value)
{
    // The box must be up to date first: a spin box emits nothing when it is set to the number it
    // already holds, and a refresh still pending could overwrite the typed one.
    shown(slider);
    child<DoubleSpinBox>(slider, "m_spinbox")->setValue(value);
}
} // namespace

class TestSlider : public QObject
{
    Q_OBJECT
private slots:
    void displayFromVolume_data()
    {
        QTest::addColumn<Shown>("display");
        QTest::addColumn<double>("volume");
        QTest::addColumn<double>("expected");
        QTest::newRow("value silence") << Shown::Value << 0.0 << 0.0;
        // The value display scales the volume over the range, 0.5 * 255 = 127.5. Volumes outside
        // 0..1 are limited first, so 1.5 shows 255 and not 382.5.
        QTest::newRow("value half") << Shown::Value << 0.5 << 127.5;
        QTest::newRow("value unity") << Shown::Value << 1.0 << 255.0;
        QTest::newRow("value above maximum") << Shown::Value << 1.5 << 255.0;
        QTest::newRow("value below silence") << Shown::Value << -0.2 << 0.0;
        QTest::newRow("percent silence") << Shown::Percent << 0.0 << 0.0;
        QTest::newRow("percent half") << Shown::Percent << 0.5 << 50.0;
        QTest::newRow("percent unity") << Shown::Percent << 1.0 << 100.0;
        QTest::newRow("percent above maximum") << Shown::Percent << 2.0 << 100.0;
        QTest::newRow("dB unity") << Shown::Decibel << 1.0 << 0.0;
        QTest::newRow("dB above maximum") << Shown::Decibel << 1.5 << 0.0;
        // Decibels follow 20 * log10(volume): 0.5 gives -6.0206, and 0.125, three halvings, gives
        // -18.0618.
        QTest::newRow("dB half") << Shown::Decibel << 0.5 << -6.0206;
        QTest::newRow("dB cubic middle") << Shown::Decibel << 0.125 << -18.0618;
        QTest::newRow("dB silence is the floor") << Shown::Decibel << 0.0 << -100.0;
        // 1e-6 would be -120 dB and is held at the floor of -100, the same reading as for silence.
        QTest::newRow("dB below the floor") << Shown::Decibel << 1e-6 << -100.0;
        QTest::newRow("dB NaN is silence") << Shown::Decibel << std::nan("") << -100.0;
    }
    void displayFromVolume()
    {
        QFETCH(Shown, display);
        QFETCH(double, volume);
        QFETCH(double, expected);
        // The tolerance of 1e-4 allows for the expected decibel figures, which are written with
        // only four decimals.
        QVERIFY(std::abs(SliderLaw::displayFromVolume(volume, display, 0.0, 255.0) - expected) < 1e-4);
    }

    void volumeFromDisplay_data()
    {
        QTest::addColumn<Shown>("display");
        QTest::addColumn<double>("shown");
        QTest::addColumn<double>("expected");
        QTest::newRow("value zero") << Shown::Value << 0.0 << 0.0;
        QTest::newRow("value half") << Shown::Value << 127.5 << 0.5;
        QTest::newRow("value maximum") << Shown::Value << 255.0 << 1.0;
        QTest::newRow("percent half") << Shown::Percent << 50.0 << 0.5;
        QTest::newRow("percent full") << Shown::Percent << 100.0 << 1.0;
        QTest::newRow("dB unity") << Shown::Decibel << 0.0 << 1.0;
        QTest::newRow("dB -6") << Shown::Decibel << -6.0 << 0.501187;
        // The floor means true silence, not 10^(-100/20) = 0.00001. The tolerance of 1e-6 is tight
        // enough to tell the two apart, and the next row shows that the formula applies again just
        // above the floor.
        QTest::newRow("dB floor is silence") << Shown::Decibel << -100.0 << 0.0;
        QTest::newRow("dB just above the floor") << Shown::Decibel << -99.9 << 1.0115e-5;
    }
    void volumeFromDisplay()
    {
        QFETCH(Shown, display);
        QFETCH(double, shown);
        QFETCH(double, expected);
        const double volume = SliderLaw::volumeFromDisplay(shown, display, 0.0, 255.0);
        QVERIFY2(std::abs(volume - expected) < 1e-6, qPrintable(QString::number(volume)));
    }

    void valueDisplayStartsAtMinimum()
    {
        // A pan-like range: the middle of the travel is the middle of the range.
        QCOMPARE(SliderLaw::displayFromVolume(0.5, Shown::Value, -100.0, 200.0), 0.0);
        // The last two arguments are the minimum and the width of the range, not its maximum: (100
        // - -100) / 200 = 1.
        QCOMPARE(SliderLaw::volumeFromDisplay(100.0, Shown::Value, -100.0, 200.0), 1.0);
        // With a width of 0 the division yields 0/0, which is NaN, and for 12 it yields 2/0, which
        // is infinity. The formula passes both on, so callers have to reject non-finite results.
        QVERIFY(!std::isfinite(SliderLaw::volumeFromDisplay(10.0, Shown::Value, 10.0, 0.0)));
        QVERIFY(!std::isfinite(SliderLaw::volumeFromDisplay(12.0, Shown::Value, 10.0, 0.0)));
    }

    void percentTakesPrecedence()
    {
        // The arguments are percent first, then decibels. With both set, percent wins, so a slider
        // can keep its decibel fader under a percent readout.
        QCOMPARE(SliderLaw::displayFor(true, true), Shown::Percent);
        QCOMPARE(SliderLaw::displayFor(false, true), Shown::Decibel);
        QCOMPARE(SliderLaw::displayFor(false, false), Shown::Value);
    }

    void positions_data()
    {
        QTest::addColumn<bool>("isDb");
        QTest::addColumn<double>("volume");
        QTest::addColumn<int>("position");
        QTest::newRow("linear silence") << false << 0.0 << 0;
        QTest::newRow("linear below silence") << false << -1.0 << 0;
        // The linear law is volume * 4096, so 0.5 lands on 2048.
        QTest::newRow("linear half") << false << 0.5 << 2048;
        QTest::newRow("linear unity") << false << 1.0 << 4096;
        QTest::newRow("linear above maximum") << false << 1.5 << 4096;
        QTest::newRow("dB silence") << true << 0.0 << 0;
        // The decibel law takes the root given by the factor: the cube root of 0.125 is 0.5, which
        // puts the fader at 2048, half of its travel.
        QTest::newRow("dB cubic middle") << true << 0.125 << 2048;
        QTest::newRow("dB unity") << true << 1.0 << 4096;
        // Converting NaN to an integer is undefined in C++, so it must be caught before the
        // conversion; it ends at the bottom like silence.
        QTest::newRow("dB NaN") << true << std::nan("") << 0;
    }
    void positions()
    {
        QFETCH(bool, isDb);
        QFETCH(double, volume);
        QFETCH(int, position);
        QCOMPARE(SliderLaw::positionFromVolume(volume, isDb, 3.0), position);
    }

    void volumesFromPositions()
    {
        QCOMPARE(SliderLaw::volumeFromPosition(1024, false, 3.0), 0.25);
        // The reverse of the cube root: (2048 / 4096)^3 = 0.125.
        QCOMPARE(SliderLaw::volumeFromPosition(2048, true, 3.0), 0.125);
        QCOMPARE(SliderLaw::volumeFromPosition(4096, true, 3.0), 1.0);
        QCOMPARE(SliderLaw::volumeFromPosition(0, true, 3.0), 0.0);
        // Single precision, as the fader law has always been.
        const double v = SliderLaw::volumeFromPosition(3000, true, 3.0);
        // 3000 was chosen because the exact result, (375 / 512)^3, needs more bits than a float
        // has. A calculation in double precision would therefore change when narrowed, and the
        // comparison would fail.
        QCOMPARE(v, double(float(v)));
    }

    void newSlider()
    {
        Slider slider;
        QCOMPARE(slider.objectName(), QStringLiteral("MultiSlider"));
        QCOMPARE(slider.volume(), 1.0);
        QVERIFY(slider.isOn());
        QVERIFY(!slider.isPourcent());
        QVERIFY(!slider.isDb());
        QCOMPARE(slider.minimum(), 0.0);
        QCOMPARE(slider.maximum(), 255.0);
        QCOMPARE(slider.sliderType(), Slider::Vertical);
        QCOMPARE(slider.minimumSize(), QSize(10, 10));
        QCOMPARE(slider.contextMenuPolicy(), Qt::ActionsContextMenu);
        QCOMPARE(shown(slider), 255.0);
        QCOMPARE(child<DoubleSpinBox>(slider, "m_spinbox")->suffix(), QString());
        QCOMPARE(child<OrvSlider>(slider, "m_Slider")->value(), 4096);
        // isHidden() tells whether a widget was explicitly hidden. isVisible() would be false for
        // every child here, because the slider itself is never shown.
        QVERIFY(!child<OrvSlider>(slider, "m_Slider")->isHidden());
        QVERIFY(child<Potentiometer>(slider, "rotary")->isHidden());
        QVERIFY(child<OrvSlider>(slider, "horizontalSlider")->isHidden());
        QVERIFY(child<CheckBox>(slider, "On")->isChecked());
        QCOMPARE(child<Label>(slider, "namelabel")->text(), QStringLiteral("Volume"));
        QCOMPARE(slider.meters().size(), 2);
        for (LevelMeter *meter : slider.meters())
            QVERIFY(meter->isHidden());
        const auto actions = slider.actions();
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions.at(0), slider.percentAction());
        QVERIFY(actions.at(0)->isCheckable() && !actions.at(0)->isChecked());
        QCOMPARE(actions.at(0)->text(), QStringLiteral("%"));
        QVERIFY(actions.at(1)->isSeparator());
        // The form's flags are plain dynamic properties of the children.
        QCOMPARE(child<DoubleSpinBox>(slider, "m_spinbox")->property("AutomAble").toBool(), false);
        // Reading an absent property also converts to false, so the comparison above would pass
        // without the flag. Only the list of names proves that it was set.
        QVERIFY(child<DoubleSpinBox>(slider, "m_spinbox")->dynamicPropertyNames().contains("AutomAble"));
    }

    void setValueClamps_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("stored");
        QTest::newRow("above maximum") << 1.5 << 1.0;
        QTest::newRow("below silence") << -0.2 << 0.0;
        QTest::newRow("silence") << 0.0 << 0.0;
        QTest::newRow("inside") << 0.3 << 0.3;
    }
    void setValueClamps()
    {
        QFETCH(double, value);
        QFETCH(double, stored);
        Slider slider;
        // Both spies are needed: a value set by the program is announced through valueChanged in
        // its clamped form, while needParameterChanged must stay silent so that it is not taken
        // for a user's action.
        QSignalSpy changed(&slider, &Slider::valueChanged);
        QSignalSpy parameter(&slider, &OrvWidget::needParameterChanged);
        slider.setValue(value);
        QCOMPARE(slider.volume(), stored);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toDouble(), stored);
        QCOMPARE(parameter.count(), 0);
    }

    void nonFiniteValueChangesNothing_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("+inf") << std::numeric_limits<double>::infinity();
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity();
    }
    void nonFiniteValueChangesNothing()
    {
        QFETCH(double, value);
        Slider slider;
        // Starts from 0.4 rather than the default so that a reset to 0 or 1 would be noticed as
        // well as a stored NaN.
        slider.setValue(0.4);
        QSignalSpy changed(&slider, &Slider::valueChanged);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ignored non-finite value")));
        slider.setValue(value);
        QCOMPARE(slider.volume(), 0.4);
        QCOMPARE(changed.count(), 0);
    }

    void offCarriesSilence()
    {
        Slider slider;
        slider.setOn(false);
        QVERIFY(!child<CheckBox>(slider, "On")->isChecked());
        QSignalSpy changed(&slider, &Slider::valueChanged);
        QSignalSpy parameter(&slider, &OrvWidget::needParameterChanged);
        // Switched off, the slider still stores 0.8 but sends 0. Switching it on again sends the
        // stored 0.8, so nobody has to set the volume a second time.
        slider.setValue(0.8);
        QCOMPARE(slider.volume(), 0.8);
        QCOMPARE(changed.takeFirst().at(0).toDouble(), 0.0);
        slider.setOn(true);
        QCOMPARE(changed.takeFirst().at(0).toDouble(), 0.8);
        QCOMPARE(parameter.count(), 0);

        // Clicking the box switches too.
        child<CheckBox>(slider, "On")->click();
        QVERIFY(!slider.isOn());
        QCOMPARE(changed.takeLast().at(0).toDouble(), 0.0);
    }

    void faderFollowsTheLaw()
    {
        Slider slider;
        auto *fader = child<OrvSlider>(slider, "m_Slider");
        slider.setValue(0.5);
        QCOMPARE(fader->value(), 2048);
        QSignalSpy parameter(&slider, &OrvWidget::needParameterChanged);
        // Moving the fader counts as user input, so it also emits needParameterChanged, with the
        // slider as sender and the new volume, 1024 / 4096 = 0.25.
        fader->setValue(1024);
        QCOMPARE(slider.volume(), 0.25);
        QCOMPARE(parameter.count(), 1);
        QCOMPARE(parameter.at(0).at(0).value<QPointer<QObject>>().data(), &slider);
        QCOMPARE(parameter.at(0).at(1).toDouble(), 0.25);

        slider.setIsDb(true);
        // The same kind of move now runs through the decibel law, so half the travel gives 0.125
        // instead of 0.5. The two end points, checked next, are the same under both laws.
        fader->setValue(2048);
        QCOMPARE(slider.volume(), 0.125);
        slider.setValue(1.0);
        QCOMPARE(fader->value(), 4096);
        slider.setValue(0.0);
        QCOMPARE(fader->value(), 0);
    }

    void decibelDisplay()
    {
        Slider slider;
        slider.setIsDb(true);
        QCOMPARE(child<DoubleSpinBox>(slider, "m_spinbox")->suffix(), QStringLiteral("dB"));
        slider.setValue(1.0);
        QCOMPARE(shown(slider), 0.0);
        slider.setValue(0.0);
        QCOMPARE(shown(slider), -100.0);
        // The new floor is followed by another setIsDb(true), which sets up the display again;
        // silence, still the current volume, then reads as -60.
        slider.setMinDb(-60);
        slider.setIsDb(true);
        QCOMPARE(shown(slider), -60.0);

        slider.setMinDb(-100);
        slider.setIsDb(true);
        slider.setValue(0.5);
        QSignalSpy parameter(&slider, &OrvWidget::needParameterChanged);
        // The volume was set to 0.5 beforehand, so the box shows about -6 and typing -100 is a
        // real change that it reports.
        typeIntoSpinBox(slider, -100);
        QCOMPARE(slider.volume(), 0.0);
        typeIntoSpinBox(slider, -6);
        QVERIFY(std::abs(slider.volume() - 0.501187) < 1e-5);
        // The spy was created after the last setValue(), so the count of 2 stands for the two
        // typed numbers alone.
        QCOMPARE(parameter.count(), 2);
        QVERIFY(std::abs(parameter.at(1).at(1).toDouble() - 0.501187) < 1e-5);
    }

    // A stream of values (a controller, a fade) redraws the readout once per
    // frame: the first value at once, the last one at the frame's end.
    void readoutFollowsAStreamOncePerFrame()
    {
        Slider slider;
        slider.setIsDb(false);
        auto *spin = child<DoubleSpinBox>(slider, "m_spinbox");
        slider.setValue(0.1);
        const double first = spin->value();
        // The loop never returns to the event loop, so the frame timer cannot fire in between and
        // the box must stay at the first reading, 0.1 * 255 = 25.5. The limit of 0.95 keeps
        // rounding errors in the summed step from dropping the last pass, 0.9.
        for (double v = 0.2; v < 0.95; v += 0.1) {
            slider.setValue(v);
            QCOMPARE(spin->value(), first);
        }
        // After the frame the box has to show the last value of the stream, 0.9 * 255 = 229.5; the
        // tolerance leaves room for its rounding.
        QVERIFY(std::abs(shown(slider) - SliderLaw::displayFromVolume(0.9, SliderLaw::displayFor(false, false), 0.0,
                                                                      255.0)) < 0.05);
        QCOMPARE(slider.volume(), 0.9);
        // At rest again, a value shows at once.
        slider.setValue(0.3);
        QVERIFY(spin->value() != first);
    }

    void percentDisplay()
    {
        Slider slider;
        QSignalSpy pourcent(&slider, &Slider::pourcentChanged);
        slider.setIsDb(true);
        slider.setIsPourcent(true);
        QCOMPARE(pourcent.count(), 1);
        QVERIFY(slider.percentAction()->isChecked());
        // Percent changes the readout only. The fader stands at the cube root of 0.5 times 4096,
        // about 3250.997, and the fraction is cut off, so it reads 3250 and not 3251.
        slider.setValue(0.5);
        QCOMPARE(shown(slider), 50.0);
        QCOMPARE(child<DoubleSpinBox>(slider, "m_spinbox")->suffix(), QStringLiteral("%"));
        // The fader keeps the decibel law.
        QCOMPARE(child<OrvSlider>(slider, "m_Slider")->value(), int(4096 * std::cbrt(0.5)));

        // The context menu action switches back, once.
        QSignalSpy changed(&slider, &Slider::valueChanged);
        // The action and the property follow each other, so this one change could run round in a
        // circle; single increments in both counts show that it does not. The readout then rounds
        // -6.0206 to -6.0.
        slider.percentAction()->setChecked(false);
        QVERIFY(!slider.isPourcent());
        QCOMPARE(pourcent.count(), 2);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(shown(slider), -6.0); // back to the decibel display
    }

    void changingDisplayKeepsTheVolume()
    {
        // A narrower range clamps what the box shows, never the volume.
        Slider slider;
        slider.setValue(0.5);
        QSignalSpy parameter(&slider, &OrvWidget::needParameterChanged);
        slider.setIsDb(true);
        slider.setIsPourcent(true);
        slider.setIsPourcent(false);
        slider.setIsDb(false);
        // The dangerous step: a box limited from 127.5 to 10 reports a change of its own, and
        // taken for typing that would mean 10 / 10 = full volume.
        slider.setRange(0, 10);
        QCOMPARE(slider.volume(), 0.5);
        QCOMPARE(parameter.count(), 0);
    }

    void emptyValueRangeEmitsNothing()
    {
        Slider slider;
        slider.setValue(0.6);
        QSignalSpy changed(&slider, &Slider::valueChanged);
        QSignalSpy parameter(&slider, &OrvWidget::needParameterChanged);
        slider.setRange(10, 10);
        // With both ends at 10 the readout is 10 + 0.6 * 0, so it stays finite; only the way back
        // divides by the width.
        QCOMPARE(slider.span(), 0.0);
        QCOMPARE(shown(slider), 10.0);

        // Whatever reaches the display, no NaN or infinity goes out.
        changed.clear();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ignored non-finite value")));
        // Calls the slot by name with the number the box would deliver. 10 leads to 0/0 and 12 to
        // 2/0, and both must be stopped with a warning before the volume or a signal is touched.
        QVERIFY(QMetaObject::invokeMethod(&slider, "setVolumeFromLCD", Q_ARG(qreal, 10.0)));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ignored non-finite value")));
        QVERIFY(QMetaObject::invokeMethod(&slider, "setVolumeFromLCD", Q_ARG(qreal, 12.0)));
        QCOMPARE(parameter.count(), 0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(slider.volume(), 0.6);
    }

    void valueDisplayOfAnOffsetRange()
    {
        Slider slider;
        slider.setRange(-100, 100);
        slider.setValue(0.5);
        QCOMPARE(shown(slider), 0.0);
        // Going back, the minimum is subtracted first: (50 + 100) / 200 = 0.75.
        typeIntoSpinBox(slider, 50);
        QCOMPARE(slider.volume(), 0.75);
    }

    void mouseMovesEmitOncePerPosition()
    {
        Slider slider;
        slider.resize(100, 400);
        slider.show();
        // Waits for the window so that the layout is final; the click positions below are derived
        // from the fader's real size.
        QVERIFY(QTest::qWaitForWindowExposed(&slider));
        auto *fader = child<OrvSlider>(slider, "m_Slider");
        QSignalSpy changed(&slider, &Slider::valueChanged);
        QSignalSpy parameter(&slider, &OrvWidget::needParameterChanged);
        const int x = fader->width() / 2;
        QTest::mousePress(fader, Qt::LeftButton, {}, QPoint(x, fader->height() / 2));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(parameter.count(), 1);
        // A press jumps to the nearest multiple of the plain step of 102, not to the exact pixel.
        QCOMPARE(fader->value() % 102, 0);
        QTest::mouseMove(fader, QPoint(x, fader->height() / 2 + 1)); // same snapped step
        QTest::mouseMove(fader, QPoint(x, fader->height() / 4));
        QTest::mouseRelease(fader, Qt::LeftButton, {}, QPoint(x, fader->height() / 4));
        // Dragging is user input, so the two signals must come in pairs. The exact number depends
        // on the layout, which is why only a lower bound is checked next.
        QCOMPARE(parameter.count(), changed.count());
        QVERIFY(parameter.count() >= 2);
        QCOMPARE(parameter.last().at(1).toDouble(), slider.volume());
        QCOMPARE(slider.volume(), fader->value() / 4096.0);

        // The top of the travel is full volume.
        QTest::mouseClick(fader, Qt::LeftButton, {}, QPoint(x, 0));
        // 4096 is no multiple of 102, the last one being 4080, so the top is reached only because
        // snapping treats the end of the range separately.
        QCOMPARE(fader->value(), 4096);
        QCOMPARE(slider.volume(), 1.0);
    }

    void pressOnTheStripItself()
    {
        Slider slider;
        QSignalSpy pressed(&slider, &Slider::sliderPressed);
        QSignalSpy released(&slider, &Slider::sliderReleased);
        QTest::mouseClick(&slider, Qt::LeftButton);
        // The right button must add neither a press nor a release, so both counts stay at the one
        // left click.
        QTest::mouseClick(&slider, Qt::RightButton);
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(released.count(), 1);
    }

    void rotaryType()
    {
        Slider slider;
        slider.setValue(0.5);
        QSignalSpy typeChanged(&slider, &Slider::sliderTypeChanged);
        // Written as a bare number through the property system, so the conversion from int to the
        // enum is tested along with the setter.
        QVERIFY(slider.setProperty("sliderType", 2));
        QCOMPARE(typeChanged.count(), 1);
        QCOMPARE(typeChanged.at(0).at(0).value<Slider::SliderTypes>(), Slider::Rotary);
        auto *rotary = child<Potentiometer>(slider, "rotary");
        QVERIFY(!rotary->isHidden());
        QVERIFY(child<OrvSlider>(slider, "m_Slider")->isHidden());
        QVERIFY(child<OrvSlider>(slider, "horizontalSlider")->isHidden());
        auto *lower = slider.findChild<QBoxLayout *>(QStringLiteral("HSliderLayout"));
        // Hidden widgets keep their place in the layout, which is why horizontalSlider is listed
        // although the knob has replaced it. The two meters enclose the spin box here.
        QCOMPARE(layoutNames(lower), (QStringList{"rotary", "-", "horizontalSlider", "meter", "m_spinbox", "meter"}));
        for (LevelMeter *meter : slider.meters())
            QVERIFY(meter->isHorizontal());

        // Only the knob drives the volume now.
        QSignalSpy parameter(&slider, &OrvWidget::needParameterChanged);
        // The vertical fader really moves, from 2048 to 100, so the missing signal means that it
        // was disconnected and not that nothing changed.
        child<OrvSlider>(slider, "m_Slider")->setValue(100);
        QCOMPARE(parameter.count(), 0);
        rotary->setValue(1024);
        QCOMPARE(parameter.count(), 1);
        QCOMPARE(slider.volume(), 0.25);
        // Refreshing again adds no second connection.
        slider.setSliderType(Slider::Rotary);
        // A second connection made by the repeated setSliderType() would raise the count to 3
        // here.
        rotary->setValue(2048);
        QCOMPARE(parameter.count(), 2);
    }

    void unknownTypeIsRefused()
    {
        Slider slider;
        QSignalSpy changed(&slider, &Slider::sliderTypeChanged);
        QTest::ignoreMessage(QtWarningMsg, "[Slider] unknown slider type 5 refused");
        // The result of setProperty() is not used: it tells whether the property could be written,
        // not whether the setter accepted the number.
        slider.setProperty("sliderType", 5);
        QCOMPARE(int(slider.sliderType()), int(Slider::Vertical));
        QVERIFY(changed.isEmpty());
        QVERIFY(!child<OrvSlider>(slider, "m_Slider")->isHidden());
        QVERIFY(child<Potentiometer>(slider, "rotary")->isHidden());
        // The vertical fader is still the connected one.
        QSignalSpy parameter(&slider, &OrvWidget::needParameterChanged);
        child<OrvSlider>(slider, "m_Slider")->setValue(2048);
        QCOMPARE(parameter.count(), 1);
    }

    void metersFlankTheFader_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<QStringList>("upper");
        QTest::newRow("two") << 2 << QStringList{"meter", "-", "meter", "m_Slider", "-"};
        // An odd number puts the extra meter in the group before the first spacer: three channels
        // give two there and one next to the fader.
        QTest::newRow("three") << 3 << QStringList{"meter", "meter", "-", "meter", "m_Slider", "-"};
        QTest::newRow("none") << 0 << QStringList{"-", "m_Slider", "-"};
    }
    void metersFlankTheFader()
    {
        QFETCH(int, channels);
        QFETCH(QStringList, upper);
        Slider slider;
        // The channel count is set before the meters are shown, so the visibility has to reach the
        // meters of the new set.
        slider.setNbChannels(channels);
        slider.showVumeter(true);
        QCOMPARE(slider.meters().size(), channels);
        QCOMPARE(layoutNames(slider.findChild<QBoxLayout *>(QStringLiteral("VSliderLayout"))), upper);
        for (LevelMeter *meter : slider.meters())
            QVERIFY(!meter->isHidden() && !meter->isHorizontal());
    }

    void levelsReachTheMeters()
    {
        Slider slider;
        slider.setVumeterLevel(0.5, 1);
        QCOMPARE(slider.meters().at(1)->value(), 0.5);
        QCOMPARE(slider.meters().at(0)->value(), 0.0);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("index out of range -1")));
        // Without a channel the index defaults to -1, which is refused with a warning instead of
        // being applied to some meter.
        slider.setVumeterLevel(0.7);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("index out of range 2")));
        slider.setVumeterLevel(0.7, 2);

        // Fewer channels: a meter that is gone is never fed.
        slider.setNbChannels(1);
        // Index 1 was valid with two meters and is out of range with one, so the bounds have to
        // follow the current list and not the initial count.
        QCOMPARE(slider.meters().size(), 1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("index out of range 1")));
        slider.setVumeterLevel(0.7, 1);
    }

    void nameSurvivesLanguageChange()
    {
        Slider slider;
        slider.setName(QStringLiteral("Piste 3"));
        QCOMPARE(slider.windowTitle(), QStringLiteral("Piste 3"));
        QCOMPARE(child<Label>(slider, "namelabel")->text(), QStringLiteral("Piste 3"));
        // Percent is switched on before the event because translating the texts again could put
        // back both the default label "Volume" and an empty suffix.
        slider.setIsPourcent(true);
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&slider, &change);
        QCOMPARE(child<Label>(slider, "namelabel")->text(), QStringLiteral("Piste 3"));
        QCOMPARE(child<DoubleSpinBox>(slider, "m_spinbox")->suffix(), QStringLiteral("%"));
    }

    void automationNeverMovesTheFader()
    {
        Slider slider;
        slider.setValue(0.3);
        // Tried with the slider's own name and with that of a child, as a parameter could be
        // addressed either way; neither may change the volume.
        slider.setControlableParameters(slider.objectName(), 0.9);
        slider.setControlableParameters(QStringLiteral("m_spinbox"), 0.9);
        QCOMPARE(slider.volume(), 0.3);
        QVERIFY(slider.getControlableParameters().isEmpty());
    }

    void jsonForm()
    {
        Slider slider;
        slider.setIsDb(true);
        slider.setValue(0.25);
        slider.setNbChannels(4);
        slider.setRange(0, 127);
        slider.setSliderType(Slider::Horizontal);
        // A key from elsewhere is placed in the object to show that save() starts from an empty
        // one rather than adding to what it was given.
        QJsonObject json{{"stale", true}};
        QVERIFY(slider.save(json).isEmpty());
        QVERIFY(!json.contains("stale"));
        QCOMPARE(json.value("className").toString(), QStringLiteral("Slider"));
        QCOMPARE(json.value("objectName").toString(), QStringLiteral("MultiSlider"));
        QCOMPARE(json.value("on").toBool(), true);
        QCOMPARE(json.value("isDb").toBool(), true);
        QCOMPARE(json.value("isPourcent").toBool(), false);
        // The volume is saved as the plain 0..1 number, independent of the decibel display and the
        // cubic fader; factor, limits and display flags have entries of their own.
        QCOMPARE(json.value("volume").toDouble(), 0.25);
        QCOMPARE(json.value("factor").toDouble(), 3.0);
        QCOMPARE(json.value("min").toDouble(), 0.0);
        QCOMPARE(json.value("max").toDouble(), 127.0);
        QCOMPARE(json.value("minDb").toDouble(), -100.0);
        QCOMPARE(json.value("maxDb").toDouble(), 0.0);
        QCOMPARE(json.value("nbChannels").toDouble(), 4.0);
        // The type is stored by its enumerator name, so renaming an enumerator would change the
        // saved form.
        QCOMPARE(json.value("sliderType").toString(), QStringLiteral("Horizontal"));
        QCOMPARE(json.value("VisibleVu").toBool(), false);
        QCOMPARE(json.value("VisibleSpin").toBool(), true);
        QCOMPARE(json.value("VisibleOn").toBool(), true);
        QCOMPARE(json.value("VisibleName").toBool(), true);
        QCOMPARE(json.value("InvertedAppearance").toBool(), false);
        QCOMPARE(json.value("InvertedControls").toBool(), false);
        QCOMPARE(json.value("addID").toBool(), false);
        QVERIFY(!json.contains("palette"));
    }

    void createdByName()
    {
        Factory::registerClass<Slider>(QStringLiteral("Slider"));
        QWidget parent;
        Factory factory;
        // The new slider belongs to the parent widget, which deletes it, so the test must not.
        auto *slider = qobject_cast<Slider *>(factory.CreateObject(QStringLiteral("Slider"), &parent));
        QVERIFY(slider);
        QCOMPARE(slider->parentWidget(), &parent);
    }

    void steps_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("step");
        // Of the 4096 travel, 102 is a fortieth and 409 a tenth, both cut to whole numbers, while
        // 5 is a tenth of the single step of 50. Ctrl is decided before Shift, so holding both
        // gives the fine step.
        QTest::newRow("plain") << int(Qt::NoModifier) << 102;
        QTest::newRow("shift") << int(Qt::ShiftModifier) << 409;
        QTest::newRow("ctrl") << int(Qt::ControlModifier) << 5;
        QTest::newRow("ctrl wins") << int(Qt::ControlModifier | Qt::ShiftModifier) << 5;
    }
    void steps()
    {
        QFETCH(int, modifiers);
        QFETCH(int, step);
        QCOMPARE(OrvSlider::stepFor(Qt::KeyboardModifiers(modifiers), 50, 100, 0, 4096), step);

        OrvSlider fader(Qt::Vertical);
        fader.setRange(0, 4096);
        fader.setSingleStep(50);
        fader.setPageStep(100);
        fader.setValue(2000);
        // An angle of 120 is one wheel notch. The move is relative and not snapped: from 2000 the
        // plain step leads to 2102, which is no multiple of 102.
        QWheelEvent up(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                       Qt::KeyboardModifiers(modifiers), Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&fader, &up);
        QVERIFY(up.isAccepted());
        QCOMPARE(fader.value(), 2000 + step);
        // The last argument marks the event as inverted, so the same angle counts the other way
        // and brings the fader back to exactly 2000.
        QWheelEvent inverted(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                             Qt::KeyboardModifiers(modifiers), Qt::NoScrollPhase, true);
        QCoreApplication::sendEvent(&fader, &inverted);
        QCOMPARE(fader.value(), 2000);
    }

    void stepEdges()
    {
        QCOMPARE(OrvSlider::stepFor(Qt::ControlModifier, 10, 10, 0, 100), 1);
        // With an empty range the step is still 1, so code that divides by it has nothing to fear
        // from zero.
        QCOMPARE(OrvSlider::stepFor(Qt::NoModifier, 1, 10, 0, 0), 1);
        // The step may exceed the range: a page step of 10 stands although the travel is only 4
        // long.
        QCOMPARE(OrvSlider::stepFor(Qt::ShiftModifier, 1, 10, 0, 4), 10);
    }

    void snapping_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("snapped");
        // 1000 / 102 is about 9.8, which rounds to 10 steps, or 1020; exactly half a step, 51,
        // goes up to 102.
        QTest::newRow("down") << 1000 << 102 << 1020;
        QTest::newRow("half away from zero") << 51 << 102 << 102;
        QTest::newRow("below half") << 50 << 102 << 0;
        // Plain rounding would give 40 steps, or 4080, and the top could never be reached; the end
        // of the range therefore counts as a stop of its own.
        QTest::newRow("top stays reachable") << 4096 << 102 << 4096;
        QTest::newRow("past the top") << 5000 << 409 << 4096;
        QTest::newRow("below the bottom") << -30 << 102 << 0;
        QTest::newRow("step 1 clamps only") << 4097 << 1 << 4096;
    }
    void snapping()
    {
        QFETCH(int, value);
        QFETCH(int, step);
        QFETCH(int, snapped);
        QCOMPARE(OrvSlider::snap(value, step, 0, 4096), snapped);
    }

    void wheelWithoutNotchIsLeftAlone()
    {
        OrvSlider fader(Qt::Horizontal);
        fader.setRange(0, 4096);
        fader.setValue(100);
        // 60 is half a notch. The event stays unaccepted, so Qt can offer it to the parent widget,
        // and the fader does not move.
        QWheelEvent small(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 60), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&fader, &small);
        QVERIFY(!small.isAccepted());
        QCOMPARE(fader.value(), 100);
        fader.setInvertedControls(true);
        // Two notches up with inverted controls go down, and from 100 the plain step of 102
        // already passes the bottom, so the fader stops at 0.
        QWheelEvent up(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&fader, &up);
        QCOMPARE(fader.value(), 0);
    }
};

ORV_TEST_MAIN(TestSlider)
#include "tst_slider.moc"
