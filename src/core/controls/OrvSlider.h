#pragma once

#include <QSlider>

// Linear fader: jumps to the clicked position, snaps to a step chosen by the
// keyboard modifiers (fine with Ctrl, coarse with Shift) and moves by the
// same step on the wheel.
class OrvSlider : public QSlider
{
    Q_OBJECT
public:
    explicit OrvSlider(QWidget *parent = nullptr);
    explicit OrvSlider(Qt::Orientation orientation, QWidget *parent = nullptr);

    // Step for the modifiers (Ctrl tested first), at least 1.
    static int stepFor(Qt::KeyboardModifiers modifiers, int singleStep, int pageStep, int minimum, int maximum);
    // value on the step grid from minimum, within minimum … maximum; the
    // ends stay reachable.
    static int snap(int value, int step, int minimum, int maximum);

    // The value under a point given in the slider's coordinates.
    int valueAt(const QPointF &position) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void init();
    int snappedValueAt(const QPointF &position, Qt::KeyboardModifiers modifiers) const;
};
