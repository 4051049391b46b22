#pragma once

#include <QGraphicsView>
#include <QPointer>

class QSlider;
class WaveFormScene;

// Shows a waveform scene, zooming across only: from the scale at which the
// whole clip fits up to a hundred times that with the slider along its
// bottom edge, without limit with the wheel. The height is fitted once and
// kept by every zoom.
class WaveFormEditor : public QGraphicsView
{
    Q_OBJECT
public:
    WaveFormEditor(QWidget *parent, WaveFormScene *scene);
    ~WaveFormEditor() override;

    // Slider value v (0..1000) and horizontal scale x: x = m × 100^(v/1000),
    // m the fitting scale.
    static double scaleForSliderValue(int value, double minimumScale);
    static int sliderValueForScale(double scale, double minimumScale);

    double minimumScaleX() const { return m_minimumScaleX; }
    double scaleY() const { return m_scaleY; }
    bool isFitMode() const { return m_fitMode; }
    QSlider *zoomSlider() const { return m_slider; }

signals:
    void zoomChanged(double scalex);

public slots:
    void setMinimalTrasform(const QTransform &transform);
    void setMinimalScaleX(double theX);
    void setMinimalScaleY(double theY);
    void updateMinimumScale();
    void fitWholeClipHorizontally();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void setZoomFromSlider(int value);

private:
    void syncSliderToZoom();
    void applyScale(double scaleX);

    QPointer<WaveFormScene> m_scene;
    double m_minimumScaleX = 1.0;
    double m_scaleY = 1.0;
    bool m_fitMode = true;
    QSlider *m_slider = nullptr;
};
