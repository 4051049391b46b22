/*
 * Handles Control with Up or Down on a spin box by setting the new value itself. The filter sees
 * an event before the watched object: whatever is not that key press, or not for a spin box,
 * passes on unchanged. For a spin box it reports the event as handled, so the box's own key step
 * does not come on top.
 */
#include "core/FineControlEventFilter.h"

#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

FineControlEventFilter::FineControlEventFilter(QObject *parent)
    : QObject(parent)
{
}

double FineControlEventFilter::fineStep(double singleStep)
{
    return qMax(singleStep * 0.001, singleStep / 10.0);
}

int FineControlEventFilter::fineStep(int singleStep)
{
    // The division rounds down: 25 gives 2. Small steps need the fixed 1, as 5 / 10 would be 0 and
    // move nothing.
    return singleStep <= 19 ? 1 : singleStep / 10;
}

bool FineControlEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (!key->modifiers().testFlag(Qt::ControlModifier)
        || (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down))
        return QObject::eventFilter(watched, event);
    const int direction = key->key() == Qt::Key_Up ? 1 : -1;

    if (auto *doubleSpin = qobject_cast<QDoubleSpinBox *>(watched)) {
        // A read-only box keeps its value, as with the plain arrow keys.
        if (!doubleSpin->isReadOnly()) {
            const double value = doubleSpin->value() + direction * fineStep(doubleSpin->singleStep());
            if (std::isfinite(value))
                doubleSpin->setValue(qBound(doubleSpin->minimum(), value, doubleSpin->maximum()));
        }
        return true;
    }
    if (auto *spin = qobject_cast<QSpinBox *>(watched)) {
        if (!spin->isReadOnly()) {
            // The sum is taken in 64 bits because a value near the int limit plus the step could
            // overflow; after the clamp it fits an int again.
            const qint64 value = qint64(spin->value()) + qint64(direction) * fineStep(spin->singleStep());
            spin->setValue(int(std::clamp<qint64>(value, spin->minimum(), spin->maximum())));
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}
