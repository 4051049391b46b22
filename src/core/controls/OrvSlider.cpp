/*
 * Replaces the slider's left-button and wheel handling so that a press jumps straight to the
 * pointer and a drag follows it. Both turn the position into a value and snap it to a step chosen
 * by the modifier keys. The wheel uses the same step but moves relative to the current value,
 * without snapping. A press marks the slider down and the release lifts it, so the two signals
 * enclose the drag.
 */
#include "core/controls/OrvSlider.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

OrvSlider::OrvSlider(QWidget *parent)
    : QSlider(parent)
{
    init();
}

OrvSlider::OrvSlider(Qt::Orientation orientation, QWidget *parent)
    : QSlider(orientation, parent)
{
    init();
}

void OrvSlider::init()
{
    setTracking(true);
    // Moves therefore arrive with no button held, which is why mouseMoveEvent() checks the
    // buttons.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setSingleStep(1);
    setPageStep(10);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

// Control gives fine steps and wins over Shift, which gives coarse ones. For 0 to 1000 with steps
// 1 and 10, plain is 25, Shift 100 and Control 1. The result is at least 1, so snap() never
// divides by zero.
int OrvSlider::stepFor(Qt::KeyboardModifiers modifiers, int singleStep, int pageStep, int minimum, int maximum)
{
    const int range = std::max(maximum - minimum, 1);
    int step;
    if (modifiers & Qt::ControlModifier)
        step = singleStep < 20 ? 1 : singleStep / 10;
    else if (modifiers & Qt::ShiftModifier)
        step = std::max(pageStep, range / 10);
    else
        step = std::max(singleStep, range / 40);
    return std::max(step, 1);
}

// The grid starts at the minimum, not at zero: from 5 with step 10, 18 becomes 15. With 0 to 127
// and step 3, the top would round to 126 without the early return.
int OrvSlider::snap(int value, int step, int minimum, int maximum)
{
    // The top of the travel must stay reachable, whatever the step.
    if (step <= 1 || value >= maximum)
        return std::clamp(value, minimum, std::max(minimum, maximum));
    const double steps = double(value - minimum) / step;
    const long snapped = minimum + step * std::lround(steps);
    return int(std::clamp<long>(snapped, minimum, std::max(minimum, maximum)));
}

int OrvSlider::valueAt(const QPointF &position) const
{
    QStyleOptionSlider option;
    // Fills upsideDown from the orientation and inverted appearance, so that a normal vertical
    // slider has its minimum at the bottom.
    initStyleOption(&option);
    const QPoint pos = position.toPoint();
    if (orientation() == Qt::Horizontal)
        return QStyle::sliderValueFromPosition(minimum(), maximum(), pos.x(), std::max(width() - 1, 1),
                                               option.upsideDown);
    return QStyle::sliderValueFromPosition(minimum(), maximum(), pos.y(), std::max(height() - 1, 1),
                                           option.upsideDown);
}

int OrvSlider::snappedValueAt(const QPointF &position, Qt::KeyboardModifiers modifiers) const
{
    const int step = stepFor(modifiers, singleStep(), pageStep(), minimum(), maximum());
    return snap(valueAt(position), step, minimum(), maximum());
}

void OrvSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QSlider::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // Set before the value changes, so listeners hear of the press first.
    setSliderDown(true); // emits sliderPressed()
    setValue(snappedValueAt(event->position(), event->modifiers()));
    event->accept();
}

void OrvSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QSlider::mouseMoveEvent(event);
        return;
    }
    const int value = snappedValueAt(event->position(), event->modifiers());
    if (value != this->value())
        setValue(value);
    event->accept();
}

void OrvSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QSlider::mouseReleaseEvent(event);
        return;
    }
    setSliderDown(false); // emits sliderReleased()
    event->accept();
}

void OrvSlider::wheelEvent(QWheelEvent *event)
{
    // One wheel notch is 120 units. Smaller turns divide to 0 and are ignored, which leaves the
    // event to the parent.
    int notches = event->angleDelta().y() / 120;
    if (notches == 0) {
        event->ignore();
        return;
    }
    // An inverted event carries a delta already flipped by the system; negating it follows the
    // wheel's physical direction.
    if (event->inverted())
        notches = -notches;
    if (invertedControls())
        notches = -notches;
    const int step = stepFor(event->modifiers(), singleStep(), pageStep(), minimum(), maximum());
    // From 7 with step 25, one notch up gives 32, not a grid value.
    const long target = long(value()) + long(notches) * step;
    setValue(int(std::clamp<long>(target, minimum(), maximum())));
    event->accept();
}
