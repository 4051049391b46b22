#include "OrvTest.h"

#include "windows/inspector/WaveFormEditor.h"
#include "windows/inspector/WaveFormScene.h"
#include "windows/inspector/WaveformItem.h"

#include <QSignalSpy>
#include <QSlider>
#include <QWheelEvent>

#include <cmath>

namespace {

// A view whose viewport is exactly the given size.
struct ViewRig
{
    WaveFormScene scene;
    WaveFormEditor view{nullptr, &scene};

    ViewRig(const QRectF &sceneRect, const QSize &viewport)
    {
        scene.setSceneRect(sceneRect);
        view.setFrameShape(QFrame::NoFrame);
        view.resize(viewport);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCoreApplication::processEvents();
    }
    double scaleX() const { return view.transform().m11(); }
    double scaleY() const { return view.transform().m22(); }
};

// One wheel turn on the viewport; whether the view accepted it.
bool wheel(WaveFormEditor &view, const QPoint &angle, const QPoint &pixel = QPoint())
{
    const QPointF at(view.viewport()->width() / 2.0, view.viewport()->height() / 2.0);
    QWheelEvent event(at, view.viewport()->mapToGlobal(at), pixel, angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &event);
    return event.isAccepted();
}

} // namespace

// The waveform view: the whole-clip fit, the slider and the wheel zoom.
class TestWaveformEditor : public QObject
{
    Q_OBJECT
private slots:
    void sliderMapping_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<double>("scale");
        QTest::newRow("below the range") << -5 << 0.5;
        QTest::newRow("fit") << 0 << 0.5;
        QTest::newRow("middle") << 500 << 5.0;
        QTest::newRow("top") << 1000 << 50.0;
        QTest::newRow("above") << 1200 << 50.0;
    }
    void sliderMapping()
    {
        QFETCH(int, value);
        QFETCH(double, scale);
        QVERIFY(std::abs(WaveFormEditor::scaleForSliderValue(value, 0.5) - scale) < 1e-9);
        QCOMPARE(WaveFormEditor::sliderValueForScale(scale, 0.5), std::clamp(value, 0, 1000));
        QCOMPARE(WaveFormEditor::sliderValueForScale(0.5 * 1.15, 0.5), 30);
        QCOMPARE(WaveFormEditor::sliderValueForScale(0.1, 0.5), 0);
    }

    void fitsTheWholeClip()
    {
        ViewRig rig(QRectF(0, 0, 1224, 124), QSize(600, 216));
        QCOMPARE(rig.view.viewport()->size(), QSize(600, 216));
        QVERIFY(rig.view.isFitMode());
        QCOMPARE(rig.scaleX(), 600.0 / 1224);
        QCOMPARE(rig.scaleY(), 1.0);
        QCOMPARE(rig.view.minimumScaleX(), 600.0 / 1224);
        QCOMPARE(rig.view.zoomSlider()->value(), 0);
        QCOMPARE(rig.view.zoomSlider()->geometry(), QRect(0, 200, 600, 16));

        // A narrower scene is never enlarged beyond 1:1.
        ViewRig narrow(QRectF(0, 0, 300, 124), QSize(600, 216));
        QCOMPARE(narrow.scaleX(), 1.0);
        // A taller one is fitted into the height above the slider.
        ViewRig tall(QRectF(0, 0, 1224, 400), QSize(600, 216));
        QCOMPARE(tall.scaleY(), 200.0 / 400);
    }

    void wheelZoom()
    {
        ViewRig rig(QRectF(0, 0, 1224, 124), QSize(600, 216));
        QSignalSpy zooms(&rig.view, &WaveFormEditor::zoomChanged);
        const double fit = rig.scaleX();

        QVERIFY(wheel(rig.view, QPoint(0, 120)));
        QCOMPARE(rig.scaleX(), fit * 1.15);
        QCOMPARE(rig.scaleY(), 1.0);
        QCOMPARE(rig.view.zoomSlider()->value(), 30);
        QVERIFY(!rig.view.isFitMode());
        QCOMPARE(zooms.size(), 1);
        QCOMPARE(zooms.last().at(0).toDouble(), fit * 1.15);

        // The first non-zero delta decides: x, then the pixel deltas.
        QVERIFY(wheel(rig.view, QPoint(-120, 0)));
        QCOMPARE(rig.scaleX(), fit);
        QVERIFY(wheel(rig.view, QPoint(), QPoint(0, 3)));
        QCOMPARE(rig.scaleX(), fit * 1.15);

        // Zooming out stops at the fit.
        for (int i = 0; i < 5; ++i)
            QVERIFY(wheel(rig.view, QPoint(0, -120)));
        QCOMPARE(rig.scaleX(), fit);
        QCOMPARE(rig.view.zoomSlider()->value(), 0);

        // All deltas zero: not accepted, nothing changes.
        const int before = int(zooms.size());
        QVERIFY(!wheel(rig.view, QPoint()));
        QCOMPARE(zooms.size(), before);
        QCOMPARE(rig.scaleX(), fit);

        // Far beyond the slider's range the slider stays at its end.
        for (int i = 0; i < 40; ++i)
            wheel(rig.view, QPoint(0, 120));
        QVERIFY(rig.scaleX() > 100 * fit);
        QCOMPARE(rig.view.zoomSlider()->value(), 1000);
    }

    void sliderZoom()
    {
        ViewRig rig(QRectF(0, 0, 1224, 124), QSize(600, 216));
        QSignalSpy zooms(&rig.view, &WaveFormEditor::zoomChanged);
        const double fit = rig.scaleX();
        rig.view.zoomSlider()->setValue(500);
        QVERIFY(std::abs(rig.scaleX() - fit * 10) < 1e-9);
        QCOMPARE(rig.scaleY(), 1.0);
        QVERIFY(!rig.view.isFitMode());
        QCOMPARE(zooms.size(), 1);
    }

    // The peak items follow the zoom's level of detail.
    void itemsFollowTheZoom()
    {
        ViewRig rig(QRectF(0, 0, 600, 124), QSize(600, 216));
        WaveformChannelLevels levels;
        for (WaveformLevel &level : levels) {
            level.times = {0, 0, 1, 1, 2, 2};
            level.peaks = {0.5, -0.5, 0.5, -0.5, 0.5, -0.5};
        }
        rig.scene.setWaveform({levels}, 100.0);
        WaveformItem *item = rig.scene.peakItems().value(0);
        QVERIFY(item);
        rig.view.fitWholeClipHorizontally();
        QCOMPARE(item->currentLevel(), 3); // fit: 600 / 12044
        rig.view.zoomSlider()->setValue(500); // × 10
        QCOMPARE(item->currentLevel(), 2);
        rig.view.zoomSlider()->setValue(1000); // × 100
        QCOMPARE(item->currentLevel(), 0);
    }

    void resizes()
    {
        ViewRig rig(QRectF(0, 0, 1224, 124), QSize(600, 216));
        // In fit mode a resize refits after one turn of the event loop.
        rig.view.resize(900, 216);
        QCOMPARE(rig.scaleX(), 600.0 / 1224);
        QTRY_COMPARE(rig.scaleX(), 900.0 / 1224);
        QCOMPARE(rig.view.zoomSlider()->width(), 900);

        // A zoomed view keeps its zoom and learns the new fit.
        QVERIFY(wheel(rig.view, QPoint(0, 120)));
        const double zoomed = rig.scaleX();
        rig.view.resize(612, 216);
        QCoreApplication::processEvents();
        QCOMPARE(rig.scaleX(), zoomed);
        QCOMPARE(rig.view.minimumScaleX(), 0.5);
    }
};

ORV_TEST_MAIN(TestWaveformEditor)
#include "tst_waveformeditor.moc"
