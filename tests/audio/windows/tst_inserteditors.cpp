/*
 * Checks the editors of the equaliser and the compressor in both directions: an edit in a control
 * must reach the insert, and a change of the insert must show in the controls without being sent
 * back. RecordingEQ logs what arrives at the equaliser by name, and signal spies do the same for
 * the compressor and the curve. Mouse input is sent as synthetic events, and painted results are
 * read from grabbed images. Both editors are also run with a null insert and with one deleted
 * while they are open.
 */
#include "OrvTest.h"

#include "../AudioTestFiles.h"
#include "audio/AudioInsertCompressor.h"
#include "audio/AudioInsertEQ.h"
#include "audio/windows/AudioInsertCompressorWidget.h"
#include "audio/windows/AudioInsertEQWidget.h"
#include "audio/windows/EQCurveWidget.h"
#include "audio/windows/GainReductionMeter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

using namespace AudioTestFiles;

namespace {

// Records every parameter sent to the equaliser by name, then applies it.
class RecordingEQ : public AudioInsertEQ
{
public:
    using AudioInsertEQ::AudioInsertEQ;
    // Since the method is virtual, calls made by the editor through a base pointer land here too.
    // Changes made with setBand are not logged by this override.
    void setParameter(const QString &name, double value) override
    {
        calls.append({name, value});
        AudioInsertEQ::setParameter(name, value);
    }
    // In order of arrival, and including the calls a test makes itself. Tests clear it or count
    // their own call.
    QList<QPair<QString, double>> calls;
};

// Delivers the event directly and returns once it is handled, so results can be checked on the
// next line and the widget need not be shown. For a move, button is NoButton and buttons tells
// what is held down.
void sendMouse(QWidget *w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Compares channel by channel. With the default tolerance, the background (40, 40, 40) matches
// values from 34 to 46.
bool near(const QColor &c, const QColor &expected, int tolerance = 6)
{
    return std::abs(c.red() - expected.red()) <= tolerance && std::abs(c.green() - expected.green()) <= tolerance
           && std::abs(c.blue() - expected.blue()) <= tolerance;
}

// Counts the paint events of the widget it watches.
class PaintCounter : public QObject
{
public:
    // Keeps only the pointer, so the counter variable has to outlive this object.
    explicit PaintCounter(int *count) : m_count(count) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++*m_count;
        // Returning false passes the event on, so the widget still paints as usual.
        return false;
    }

private:
    int *m_count;
};

} // namespace

class TestInsertEditors : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Device 0 is BASS's "no sound" device. The call fails for a device that has not been
        // initialised, so that has to have happened before this slot runs.
        QVERIFY(BASS_SetDevice(0));
    }

    // ---- equaliser editor ----

    void eqFormFollowsTheEqualiser()
    {
        RecordingEQ eq;
        // 30 dB lies beyond the range of the gain box, so the shown value and the stored one
        // differ. The log is cleared so that only calls made by the editor count.
        eq.setParameter(QStringLiteral("Band2/Gain"), 30.0);
        eq.calls.clear();
        AudioInsertEQWidget w(&eq);
        QCOMPARE(w.bandsGroup()->title(), QStringLiteral("Bands"));

        // 31.5 Hz shows as 32 (no decimals); 30 dB shows as 24; nothing is sent back.
        QCOMPARE(w.row(0).frequencySpin->value(), 32.0);
        QCOMPARE(w.row(1).gainSpin->value(), 24.0);
        QVERIFY(eq.calls.isEmpty());
        // An editor that sent its rounded values back would turn 31.5 into 32 and 30 into 24 just
        // by being opened.
        QCOMPARE(eq.band(0).frequency, 31.5f);
        QCOMPARE(eq.band(1).gain, 30.0f);
        QCOMPARE(w.curve()->bands().size(), 8);
        // The curve gets the stored gain, not the limited one in the box.
        QCOMPARE(w.curve()->bands()[1].gain, 30.0f);

        // A change from elsewhere (automation, setBand) refills its row and the curve.
        EQBand b = eq.band(3);
        b.type = AudioInsertEQ::Notch;
        b.enabled = false;
        b.q = 2.5f;
        b.frequency = 8000.0f;
        // One call changes four fields, and the row has to pick up all of them. Bands count from 0
        // here, so this is "Band4" by name.
        eq.setBand(3, b);
        QCOMPARE(w.row(3).typeCombo->currentIndex(), 5);
        QCOMPARE(w.row(3).activeCheck->isChecked(), false);
        QCOMPARE(w.row(3).qSpin->value(), 2.5);
        QCOMPARE(w.row(3).frequencySpin->value(), 8000.0);
        QCOMPARE(w.curve()->bands()[3].type, int(AudioInsertEQ::Notch));
        QCOMPARE(w.curve()->bands()[3].enabled, false);
        // Refilling the row changes its controls, but none of those changes may go back to the
        // equaliser.
        QCOMPARE(eq.calls.size(), 0);

        eq.setParameter(QStringLiteral("Band8/Q"), 0.3);
        // The band holds 0.3f, which is 0.30000001 as a double. The comparison holds because the
        // box rounds to its decimals.
        QCOMPARE(w.row(7).qSpin->value(), 0.3);
        QCOMPARE(w.curve()->bands()[7].q, 0.3f);
        // The single entry is the test's own call; the refilled row added none.
        QCOMPARE(eq.calls.size(), 1);
    }

    // Rows count from 0 and parameter names from 1, so row 2 goes with "Band3". Each value has to
    // differ from the band's starting value, because a control set to what it already shows emits
    // nothing.
    void eqRowEditsGoByName_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("control");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("sent");
        QTest::newRow("frequency of band 3") << 2 << "frequency" << 440.0 << "Band3/Frequency" << 440.0;
        QTest::newRow("gain of band 8") << 7 << "gain" << -6.5 << "Band8/Gain" << -6.5;
        QTest::newRow("q of band 1") << 0 << "q" << 2.5 << "Band1/Q" << 2.5;
        // The position in the type list is sent as it is, as a number.
        QTest::newRow("type of band 2") << 1 << "type" << 6.0 << "Band2/Type" << 6.0;
        QTest::newRow("band 5 off") << 4 << "active" << 0.0 << "Band5/Active" << 0.0;
    }
    void eqRowEditsGoByName()
    {
        QFETCH(int, row);
        QFETCH(QString, control);
        QFETCH(double, value);
        QFETCH(QString, name);
        QFETCH(double, sent);
        RecordingEQ eq;
        AudioInsertEQWidget w(&eq);
        // The row gives access to the real controls, so the edits take the same path as a user's.
        const AudioInsertEQWidget::BandRow &r = w.row(row);
        if (control == QLatin1String("frequency"))
            r.frequencySpin->setValue(value);
        else if (control == QLatin1String("gain"))
            r.gainSpin->setValue(value);
        else if (control == QLatin1String("q"))
            r.qSpin->setValue(value);
        else if (control == QLatin1String("type"))
            r.typeCombo->setCurrentIndex(int(value));
        else
            r.activeCheck->setChecked(value > 0.5);
        // One call, and the equaliser's echo sends nothing back.
        QCOMPARE(eq.calls.size(), 1);
        QCOMPARE(eq.calls[0].first, name);
        QCOMPARE(eq.calls[0].second, sent);
        // Reading the parameter back shows that the edit was applied and not only logged. The
        // values used are exact as floats, so nothing is lost on the way.
        QCOMPARE(eq.parameter(name), sent);
        QCOMPARE(w.curve()->bands()[row].enabled, eq.band(row).enabled);
        QCOMPARE(w.curve()->bands()[row].type, eq.band(row).type);
    }

    void eqCurveDragSendsClampedValues_data()
    {
        QTest::addColumn<QPointF>("target"); // relative to the plot: 0..1 across and down
        QTest::addColumn<double>("frequency");
        QTest::addColumn<double>("gain");
        QTest::newRow("inside") << QPointF(-1, -1) << 0.0 << 0.0;
        QTest::newRow("above and right") << QPointF(1.5, -0.5) << 20000.0 << 24.0;
        QTest::newRow("below and left") << QPointF(-0.5, 1.5) << 20.0 << -24.0;
    }
    void eqCurveDragSendsClampedValues()
    {
        QFETCH(QPointF, target);
        QFETCH(double, frequency);
        QFETCH(double, gain);
        RecordingEQ eq;
        AudioInsertEQWidget w(&eq);
        EQCurveWidget *curve = w.curve();
        // This size, less a margin of 30 on each side, gives the 400 x 200 plot that the pixel
        // positions below rely on.
        curve->resize(460, 260);

        QPointF to;
        if (target.x() < 0) {
            // 2 kHz +6 dB, inside the plot.
            to = curve->freqGainToPoint(2000.0, 6.0);
            frequency = 2000.0;
            gain = 6.0;
        } else {
            // For the target (1.5, -0.5) this gives x = 30 + 600 = 630 and y = 30 - 100 = -70,
            // well outside the widget. The expected values are then the upper ends of both axes,
            // 20000 Hz and 24 dB.
            to = QPointF(30 + target.x() * 400, 30 + target.y() * 200);
        }
        // Band 5 sits at 500 Hz, 0 dB.
        const QPointF from = curve->freqGainToPoint(500.0, 0.0) + QPointF(5, -5);
        QSignalSpy dragged(curve, &EQCurveWidget::bandDragged);
        sendMouse(curve, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(curve->dragIndex(), 4);
        sendMouse(curve, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(dragged.size(), 1);
        QCOMPARE(dragged[0][0].toInt(), 4);
        // The frequency is compared by ratio, which allows 0.2 Hz at 2000 Hz, and the gain by
        // difference in dB. Both arrive as floats.
        QVERIFY(std::abs(dragged[0][1].toFloat() / frequency - 1.0) < 1e-4);
        QVERIFY(std::abs(dragged[0][2].toFloat() - gain) < 1e-4);

        // One drag step becomes two parameter calls, frequency first, and the echo adds no third.
        QCOMPARE(eq.calls.size(), 2);
        QCOMPARE(eq.calls[0].first, QStringLiteral("Band5/Frequency"));
        QCOMPARE(eq.calls[1].first, QStringLiteral("Band5/Gain"));
        QCOMPARE(eq.calls[0].second, double(dragged[0][1].toFloat()));
        QCOMPARE(eq.calls[1].second, double(dragged[0][2].toFloat()));
        QCOMPARE(eq.band(4).frequency, dragged[0][1].toFloat());
        // The boxes show rounded values, whole hertz and tenths of a dB, while the band keeps the
        // full float.
        QCOMPARE(w.row(4).frequencySpin->value(), std::round(eq.band(4).frequency));
        QCOMPARE(w.row(4).gainSpin->value(), std::round(gain * 10) / 10);
        // The marker moves through the equaliser's echo.
        QCOMPARE(curve->bands()[4].gain, dragged[0][2].toFloat());

        sendMouse(curve, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(curve->dragIndex(), -1);
        // This move still claims that the left button is down, so it is the release that ended the
        // drag, not the button state of the move.
        sendMouse(curve, QEvent::MouseMove, from, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(dragged.size(), 1);
    }

    void eqCurveIgnoresOtherDrags()
    {
        RecordingEQ eq;
        AudioInsertEQWidget w(&eq);
        EQCurveWidget *curve = w.curve();
        curve->resize(460, 260);
        QSignalSpy dragged(curve, &EQCurveWidget::bandDragged);
        const QPointF marker = curve->freqGainToPoint(500.0, 0.0);
        const QPointF away = curve->freqGainToPoint(3000.0, 12.0);

        // A right-button press on the marker must not select a band, so the move after it has
        // nothing to drag.
        sendMouse(curve, QEvent::MouseButtonPress, marker, Qt::RightButton, Qt::RightButton);
        QCOMPARE(curve->dragIndex(), -1);
        sendMouse(curve, QEvent::MouseMove, away, Qt::NoButton, Qt::RightButton);
        sendMouse(curve, QEvent::MouseButtonRelease, away, Qt::RightButton, Qt::NoButton);
        // Hovering over a marker and pressing on an empty spot.
        sendMouse(curve, QEvent::MouseMove, marker, Qt::NoButton, Qt::NoButton);
        // The press decides what is dragged. Starting on an empty spot and then moving over a
        // marker does not pick it up.
        sendMouse(curve, QEvent::MouseButtonPress, away, Qt::LeftButton, Qt::LeftButton);
        sendMouse(curve, QEvent::MouseMove, marker, Qt::NoButton, Qt::LeftButton);
        sendMouse(curve, QEvent::MouseButtonRelease, marker, Qt::LeftButton, Qt::NoButton);
        // Left press on the marker, then a move with the left button no longer held.
        sendMouse(curve, QEvent::MouseButtonPress, marker, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(curve->dragIndex(), 4);
        // Band 5 is selected at this point, but a move without the left button held must not
        // change it.
        sendMouse(curve, QEvent::MouseMove, away, Qt::NoButton, Qt::RightButton);
        QCOMPARE(dragged.size(), 0);
        QVERIFY(eq.calls.isEmpty());
    }

    void eqCurveIsDrawnWhereTheBandsPutIt()
    {
        AudioInsertEQ eq;
        eq.setParameter(QStringLiteral("Band6/Gain"), 12.0); // 1 kHz peak
        AudioInsertEQWidget w(&eq);
        // The window is shown for real here, so that the layout gives the curve its size.
        w.resize(700, 800);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        EQCurveWidget *curve = w.curve();
        // Pixels 12 rows above and below the curve are probed further down. The plot has to be
        // tall enough for the lower one to stay short of the 0 dB line.
        QVERIFY(curve->height() >= 200);
        const QImage img = curve->grab().toImage();
        // Equal sizes mean one image pixel for each widget unit. On a scaled display the grab
        // would be larger and the points below would hit the wrong pixels.
        QCOMPARE(img.size(), curve->size());

        // At 300 Hz, away from markers and grid lines: the curve lies on the
        // band's level, the area above is background, between the curve and
        // 0 dB it is filled.
        const double f = 300.0;
        // The expected level of a peak band, with 0.707 as its Q. 300 Hz is about 1.74 octaves
        // below 1 kHz, so the level is 12 / (1 + 0.5 * 3.02), or about 4.8 dB.
        const double lvl = 12.0 / (1.0 + 0.707 * 0.707 * std::pow(std::log2(f / 1000.0), 2));
        const QPointF on = curve->freqGainToPoint(f, lvl);
        // The pixel that holds the point.
        const int x = int(on.x());
        const int y = int(on.y());
        const QColor curveColour = img.pixelColor(x, y);
        // Loose limits rather than an exact colour, since a smoothed line blends with what lies
        // behind it.
        QVERIFY2(curveColour.blue() > 150 && curveColour.red() < 120,
                 qPrintable(QStringLiteral("curve pixel %1 at %2,%3").arg(curveColour.name()).arg(x).arg(y)));
        QVERIFY(near(img.pixelColor(x, y - 12), QColor(40, 40, 40)));
        const QColor fill = img.pixelColor(x, y + 12);
        QVERIFY2(fill.blue() > fill.red() + 10, qPrintable(fill.name()));

        // A change of the band moves the drawn curve.
        eq.setParameter(QStringLiteral("Band6/Gain"), -12.0);
        // grab() renders the widget anew, so there is no need to wait for a paint event after the
        // change.
        const QImage after = curve->grab().toImage();
        QVERIFY(near(after.pixelColor(x, y), QColor(40, 40, 40)));
        // With the gain negated, the curve passes as far below 0 dB as it did above, so the old
        // pixel is background again.
        const QPointF mirrored = curve->freqGainToPoint(f, -lvl);
        QVERIFY(after.pixelColor(x, int(mirrored.y())).blue() > 150);
    }

    void eqEditorOfADeletedEqualiserDoesNothing()
    {
        // Allocated on the heap so that it can be deleted while its editor is still open, as
        // happens when an insert is removed.
        auto *eq = new RecordingEQ;
        AudioInsertEQWidget w(eq);
        w.curve()->resize(460, 260);
        const QList<EQBand> before = w.curve()->bands();
        delete eq;
        // The controls still work and emit; their handlers have to notice that the equaliser is
        // gone. A stale pointer would crash here.
        w.row(0).gainSpin->setValue(6.0);
        w.row(1).activeCheck->setChecked(false);
        const QPointF marker = w.curve()->freqGainToPoint(500.0, 0.0);
        sendMouse(w.curve(), QEvent::MouseButtonPress, marker, Qt::LeftButton, Qt::LeftButton);
        sendMouse(w.curve(), QEvent::MouseMove, marker + QPointF(30, 30), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(w.curve()->bands().size(), before.size());
        // The marker moves only through the equaliser's echo. With nothing left to answer, band 5
        // stays at 0 dB in spite of the drag.
        QCOMPARE(w.curve()->bands()[4].gain, 0.0f);

        // With a null equaliser the rows exist but the curve has no bands. Editing a row must do
        // nothing.
        AudioInsertEQWidget orphan(nullptr);
        QCOMPARE(orphan.curve()->bands().size(), 0);
        orphan.row(2).gainSpin->setValue(3.0);
    }

    // ---- compressor editor ----

    void compressorFormStartsFromTheCompressor()
    {
        AudioInsertCompressor c;
        c.setThreshold(-30.0f);
        c.setRatio(8.0f);
        c.setAttack(20.0f);
        c.setRelease(250.0f);
        c.setMakeupGain(3.5f);
        AudioInsertCompressorWidget w(&c);
        QCOMPARE(w.thresholdSpin()->value(), -30.0);
        QCOMPARE(w.ratioSpin()->value(), 8.0);
        QCOMPARE(w.attackSpin()->value(), 20.0);
        QCOMPARE(w.releaseSpin()->value(), 250.0);
        QCOMPARE(w.makeupSpin()->value(), 3.5);
        QCOMPARE(w.groupBox()->title(), QStringLiteral("Compressor"));
        QCOMPARE(w.gainReductionLabel()->text(), QStringLiteral("GR: 0.0 dB"));
        // The timer polls the gain reduction and runs only when there is a compressor to read; the
        // orphan below leaves it stopped.
        QVERIFY(w.refreshTimer()->isActive());
        QCOMPARE(w.refreshTimer()->interval(), 50);
        // Filling the form sent nothing back: the attack is still exactly 20.
        QCOMPARE(c.attack(), 20.0f);

        AudioInsertCompressorWidget orphan(nullptr);
        QVERIFY(!orphan.refreshTimer()->isActive());
        QCOMPARE(orphan.thresholdSpin()->value(), -20.0);
        // The box has to allow 0.0, because the next test types it and expects the compressor, not
        // the box, to raise it.
        QCOMPARE(orphan.attackSpin()->minimum(), 0.0);
    }

    // Keeps what is typed, what the box then shows and what the compressor stores apart, as the
    // last two can differ.
    void compressorSpinsSendToSetters_data()
    {
        QTest::addColumn<QString>("param");
        QTest::addColumn<double>("typed");
        QTest::addColumn<double>("shown");
        QTest::addColumn<float>("stored");
        QTest::newRow("threshold") << "Threshold" << -35.5 << -35.5 << -35.5f;
        QTest::newRow("ratio") << "Ratio" << 12.0 << 12.0 << 12.0f;
        // The compressor stores 0.01 for a typed 0, while the box goes on showing 0.0.
        QTest::newRow("attack 0.0 is raised to 0.01") << "Attack" << 0.0 << 0.0 << 0.01f;
        QTest::newRow("release 0.0 is raised to 0.01") << "Release" << 0.0 << 0.0 << 0.01f;
        QTest::newRow("release") << "Release" << 1200.0 << 1200.0 << 1200.0f;
        QTest::newRow("makeup") << "MakeupGain" << -12.5 << -12.5 << -12.5f;
    }
    void compressorSpinsSendToSetters()
    {
        QFETCH(QString, param);
        QFETCH(double, typed);
        QFETCH(double, shown);
        QFETCH(float, stored);
        AudioInsertCompressor c;
        AudioInsertCompressorWidget w(&c);
        QDoubleSpinBox *spin = param == QLatin1String("Threshold") ? w.thresholdSpin()
                               : param == QLatin1String("Ratio")   ? w.ratioSpin()
                               : param == QLatin1String("Attack")  ? w.attackSpin()
                               : param == QLatin1String("Release") ? w.releaseSpin()
                                                                   : w.makeupSpin();
        // Created after the editor, so signals from building the form are not counted. Exactly one
        // must follow the edit, which rules out a second one caused by the echo.
        QSignalSpy changed(&c, &AudioInsert::parameterChanged);
        spin->setValue(typed);
        QCOMPARE(spin->value(), shown);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].toString(), param);
        // Narrowed to float because the expected values are floats: 0.01 and 0.01f differ as
        // doubles.
        QCOMPARE(float(c.parameter(param)), stored);
    }

    void gainReductionMeter_data()
    {
        QTest::addColumn<float>("g");
        QTest::addColumn<float>("value");
        QTest::addColumn<QColor>("colour");
        // The drop in dB, limited to 0..30, is scaled to the 192 rows left of a height of 200 and
        // cut to a whole number: 6 / 30 * 192 = 38.4 gives 38.
        QTest::addColumn<int>("bar"); // of H = 192
        QTest::newRow("-45: full red") << -45.0f << 30.0f << QColor(255, 50, 50) << 192;
        QTest::newRow("-30: full red") << -30.0f << 30.0f << QColor(255, 50, 50) << 192;
        QTest::newRow("-6: green fifth") << -6.0f << 6.0f << QColor(100, 255, 100) << 38;
        QTest::newRow("-15: yellow half") << -15.0f << 15.0f << QColor(255, 255, 100) << 96;
        // 24 / 30 * 192 is 153.6 and the bar is 153, so the height is cut off, not rounded.
        QTest::newRow("-24: red") << -24.0f << 24.0f << QColor(255, 50, 50) << 153;
        // The colour is left invalid because it is not read when the bar is empty.
        QTest::newRow("0: empty") << 0.0f << 0.0f << QColor() << 0;
        QTest::newRow("positive: empty") << 3.0f << 0.0f << QColor() << 0;
    }
    // The compressor's 50 ms readings repaint the meter only when the
    // reduction changed.
    void gainReductionMeterRepaintsOnChange()
    {
        GainReductionMeter meter;
        meter.resize(40, 200);
        meter.show();
        // A hidden widget gets no paint events, so the meter has to be on screen. The filter goes
        // in after this wait, which keeps the first painting out of the count.
        QVERIFY(QTest::qWaitForWindowExposed(&meter));
        int paints = 0;
        PaintCounter counter(&paints);
        meter.installEventFilter(&counter);
        // Feeds the same reading several times and returns the number of paints it caused.
        const auto readings = [&meter, &paints](float g, int times) {
            const int before = paints;
            for (int i = 0; i < times; ++i) {
                meter.setGainReduction(g);
                // Handled after each reading, since Qt merges pending updates into one paint. With
                // a single call after the loop, five needless repaints would count as one.
                QCoreApplication::processEvents();
            }
            return paints - before;
        };
        QCOMPARE(readings(-6.0f, 5), 1);
        // The reading is the same as in the line above, so not even its first call may paint.
        QCOMPARE(readings(-6.0f, 5), 0);
        QCOMPARE(readings(-12.0f, 5), 1);
        // Below the range and above zero read as the same full and empty bars.
        QCOMPARE(readings(-40.0f, 1) + readings(-50.0f, 5), 1);
        // Both readings clamp to 0, so whichever operand is evaluated first causes the one paint
        // and the other causes none.
        QCOMPARE(readings(0.0f, 1) + readings(2.0f, 5), 1);
    }

    // Takes its rows from gainReductionMeter_data, matched by name.
    void gainReductionMeter()
    {
        QFETCH(float, g);
        QFETCH(float, value);
        QFETCH(QColor, colour);
        QFETCH(int, bar);
        GainReductionMeter meter;
        meter.resize(40, 200);
        meter.setGainReduction(g);
        QCOMPARE(meter.value(), value);
        QCOMPARE(GainReductionMeter::barHeight(meter.value(), 200), bar);

        const QImage img = meter.grab().toImage();
        const QColor background(30, 30, 30);
        // The bar hangs from the top down to row bar + 3.
        if (bar > 0) {
            // Column 20 is the middle of the 40-pixel width. Row 6 lies just inside the top of the
            // bar and row bar + 2 just inside its lower end.
            QVERIFY2(near(img.pixelColor(20, 6), colour), qPrintable(img.pixelColor(20, 6).name()));
            QVERIFY(near(img.pixelColor(20, bar + 2), colour));
        } else {
            QVERIFY(near(img.pixelColor(20, 6), background));
        }
        // Eight rows down is past the end of the bar. For the full bar that would be row 200,
        // outside an image whose rows end at 199, so the long bars skip this check.
        if (bar < 150)
            QVERIFY2(near(img.pixelColor(20, bar + 8), background), qPrintable(img.pixelColor(20, bar + 8).name()));
    }

    void gainReductionReadOut()
    {
        AudioInsertCompressor c;
        AudioInsertCompressorWidget w(&c);
        // The label shows the reading as it is, while the meter stops at 30.
        w.showGainReduction(-45.0f);
        QCOMPARE(w.gainReductionLabel()->text(), QStringLiteral("GR: -45.0 dB"));
        QCOMPARE(w.meter()->value(), 30.0f);
        w.showGainReduction(-3.5f);
        QCOMPARE(w.gainReductionLabel()->text(), QStringLiteral("GR: -3.5 dB"));
        QCOMPARE(w.meter()->value(), 3.5f);
    }

    // A compressor working on a loud decoding stream: the editor reads its
    // reduction on its own every 50 ms.
    void editorFollowsALiveCompressor()
    {
        const QString path = m_dir.filePath(QStringLiteral("loud.wav"));
        // Five seconds of a constant half-scale signal, about -6 dB, so the level does not vary
        // from one block to the next.
        QVERIFY(writeShorts(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1,
                            makeShorts(48000 * 5, 1, [](int, int) { return 0.5; })));
        const std::u16string p = path.toStdU16String();
        // A decoding channel is not played: its audio is processed only when data is pulled from
        // it, which makes the test independent of a sound card's timing. BASS_UNICODE marks the
        // path as UTF-16.
        const HSTREAM stream = BASS_StreamCreateFile(FALSE, p.c_str(), 0, 0,
                                                     BASS_UNICODE | BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
        QVERIFY(stream);
        AudioInsertCompressor c;
        AudioInsertCompressorWidget w(&c);
        // Set through the editor, so this relies on the edits reaching the compressor. By the
        // usual ratio formula, a signal 54 dB over the threshold at 50:1 is reduced by about 53
        // dB, far beyond the meter's 30.
        w.thresholdSpin()->setValue(-60.0);
        w.ratioSpin()->setValue(50.0);
        QVERIFY(c.applyToChannel(stream));
        std::vector<float> buf(4800);
        // Pulls 4800 samples, a tenth of a second of mono audio, through the compressor. The
        // length is given in bytes, and failure is reported as -1 cast to DWORD.
        QVERIFY(BASS_ChannelGetData(stream, buf.data(), DWORD(buf.size() * sizeof(float))) != DWORD(-1));
        QVERIFY(c.gainReduction() < -30.0f);
        // Runs the event loop until the editor's own timer has fetched the reading. Nothing here
        // calls showGainReduction.
        QTRY_COMPARE_WITH_TIMEOUT(w.meter()->value(), 30.0f, 1000);
        QCOMPARE(w.gainReductionLabel()->text(),
                 QStringLiteral("GR: %1 dB").arg(double(c.gainReduction()), 0, 'f', 1));
        // Detached while the stream handle is still valid, so before the stream is freed.
        c.removeFromChannel(stream);
        BASS_StreamFree(stream);
    }

    void compressorEditorOfADeletedInsertDoesNothing()
    {
        auto *c = new AudioInsertCompressor;
        AudioInsertCompressorWidget w(c);
        // No event loop runs between this call and the deletion, so the timer cannot replace the
        // reading first.
        w.showGainReduction(-6.0f);
        delete c;
        w.thresholdSpin()->setValue(-50.0);
        w.attackSpin()->setValue(0.0);
        // Long enough for two ticks of the 50 ms timer. They must neither touch the deleted
        // compressor nor reset the display, so the last reading stays.
        QTest::qWait(120);
        QCOMPARE(w.gainReductionLabel()->text(), QStringLiteral("GR: -6.0 dB"));
        QCOMPARE(w.meter()->value(), 6.0f);
    }
};

ORV_TEST_MAIN(TestInsertEditors)
#include "tst_inserteditors.moc"
