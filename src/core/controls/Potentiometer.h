#pragma once

#include <QDial>
#include <QPoint>

// Rotary knob: a coloured arc, a shaded knob and a red needle, turned by
// dragging vertically (fine with Control) or by the wheel.
class Potentiometer : public QDial
{
    Q_OBJECT
public:
    static constexpr int StartAngle = 3600;     // 225° in 1/16 degree
    static constexpr int FullSpan = -4320;      // 270° clockwise
    static constexpr int WheelSpanLimit = -4336; // one degree past the end

    explicit Potentiometer(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    int angleSpan() const { return m_angleSpan; }

    // value / (maximum − minimum); 0 for an empty range.
    static double valueFraction(int value, int minimum, int maximum);
    // The arc's span for a fraction, truncated to whole 1/16 degrees.
    static int angleSpanFor(double fraction);
    // Needle direction in QLineF degrees: down-left at 0, down-right at 1.
    static float needleAngle(double fraction);
    // Value change of a vertical drag between two positions given in tenths
    // of a pixel; moving up is positive, a tenth as much when fine.
    static int dragStep(int lastY10, int y10, bool fine);
    // Wheel delta in 1/16 degree of arc: the angle delta, a tenth with fine.
    static int wheelDelta(int angleDeltaY, bool fine);
    // One wheel step from angleSpan: false when it would leave the arc,
    // else the new span and value.
    static bool wheelStep(int angleSpan, int delta, int minimum, int maximum, int *newSpan, int *newValue);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    int m_angleSpan = 0;
    int m_startAngle = StartAngle;
    int m_lastY = 0;
    QPoint m_pressPosition;
};
