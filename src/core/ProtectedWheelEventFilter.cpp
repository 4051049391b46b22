/*
 * Turns wheel events over guarded controls into edits scaled by the held modifiers. eventFilter()
 * passes on other events and wheels over unguarded objects; for the rest it derives a mode, then a
 * multiplier, and gives the turned notches to applyWheelSteps(). That edits the control found by
 * wheelTarget(): a double spin box takes fractions at once, while the others collect them in
 * m_remainders until a whole step is reached. The filter must be installed on the application, or
 * on the objects to guard, to see their events.
 */
#include "core/ProtectedWheelEventFilter.h"

#include "core/UiPreferences.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const char *const ProtectedProperty = "orvWheelProtected";

// A scroll bar is a QAbstractSlider too, but it is left out so that the wheel still scrolls.
bool isEditableControl(const QObject *object)
{
    return (qobject_cast<const QAbstractSlider *>(object) && !qobject_cast<const QScrollBar *>(object))
        || qobject_cast<const QAbstractSpinBox *>(object) || qobject_cast<const QComboBox *>(object);
}

// A popup (the list of an open combo box) is a window of its own: its
// wheel turns scroll the popup and never count as turns over the owner.
const QObject *nextInWalk(const QObject *object)
{
    if (object->isWidgetType() && static_cast<const QWidget *>(object)->windowType() == Qt::Popup)
        return nullptr;
    return object->parent();
}

bool canEdit(const QObject *target)
{
    if (target->isWidgetType() && !static_cast<const QWidget *>(target)->isEnabled())
        return false;
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(target))
        return !spin->isReadOnly();
    return true;
}

// An empty combo box passes the range 0 to -1. Raising the upper end to the lower one keeps
// std::clamp within its precondition and gives 0.
int clampToInt(qint64 value, int minimum, int maximum)
{
    return int(std::clamp<qint64>(value, minimum, std::max(minimum, maximum)));
}

} // namespace

ProtectedWheelEventFilter::ProtectedWheelEventFilter(UiPreferences *preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
{
}

bool ProtectedWheelEventFilter::isProtected(const QObject *object)
{
    for (const QObject *o = object; o; o = nextInWalk(o)) {
        const QVariant flag = o->property(ProtectedProperty);
        // The nearest decision wins. A false flag on a slider lifts its guard, while a false flag
        // on the panel around it does not, because the slider is met first.
        if (flag.isValid())
            return flag.toBool();
        if (qobject_cast<const QScrollBar *>(o))
            continue;
        if (isEditableControl(o))
            return true;
    }
    return false;
}

QObject *ProtectedWheelEventFilter::wheelTarget(QObject *watched)
{
    for (const QObject *o = watched; o; o = nextInWalk(o)) {
        // Stops at the innermost match, so a turn over the line edit of a spin box edits the spin
        // box.
        if (o->property(ProtectedProperty).isValid() || isEditableControl(o))
            return const_cast<QObject *>(o);
    }
    return watched;
}

ProtectedWheelEventFilter::WheelMode ProtectedWheelEventFilter::wheelMode(Qt::KeyboardModifiers modifiers,
                                                                          bool requireModifier)
{
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    if (shift && control)
        return WheelMode::Fast;
    if (control)
        return WheelMode::Normal;
    if (shift)
        return WheelMode::Slow;
    return requireModifier ? WheelMode::None : WheelMode::Normal;
}

double ProtectedWheelEventFilter::multiplierFor(WheelMode mode, const UiPreferences *preferences)
{
    switch (mode) {
    case WheelMode::Fast:
        return preferences ? preferences->wheelFastMultiplier() : UiPreferences::DefaultWheelFastMultiplier;
    case WheelMode::Slow:
        return preferences ? preferences->wheelSlowMultiplier() : UiPreferences::DefaultWheelSlowMultiplier;
    case WheelMode::Normal:
        return 1.0;
    case WheelMode::None:
        break;
    }
    return 0.0;
}

double ProtectedWheelEventFilter::wholeSteps(double accumulated)
{
    // Ten slow steps of 0.1 add up to 0.999…: that is one whole step.
    constexpr double Tolerance = 1e-9;
    if (!std::isfinite(accumulated))
        return 0.0;
    return accumulated >= 0 ? std::floor(accumulated + Tolerance) : std::ceil(accumulated - Tolerance);
}

bool ProtectedWheelEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel)
        return QObject::eventFilter(watched, event);
    // The framework fader steps on the wheel by its own rules.
    if (watched->qt_metacast("OrvSlider"))
        return QObject::eventFilter(watched, event);
    if (!isProtected(watched))
        return QObject::eventFilter(watched, event);

    auto *wheel = static_cast<QWheelEvent *>(event);
    const bool requireModifier = m_preferences ? m_preferences->requireCtrlForWheelEditing()
                                               : UiPreferences::DefaultRequireCtrlForWheelEditing;
    const WheelMode mode = wheelMode(wheel->modifiers(), requireModifier);
    if (mode == WheelMode::None) {
        // Used up as well, so that the turn does not reach the control or scroll the area around
        // it.
        wheel->accept();
        return true;
    }
    // Qt reports 120 units for one notch of a common wheel; a fine wheel sending 60 gives half a
    // step.
    const double steps = wheel->angleDelta().y() / 120.0;
    if (!applyWheelSteps(watched, steps, multiplierFor(mode, m_preferences)))
        return QObject::eventFilter(watched, event);
    wheel->accept();
    return true;
}

bool ProtectedWheelEventFilter::applyWheelSteps(QObject *watched, double steps, double multiplier)
{
    // A sideways turn has no vertical steps and is used up without an edit.
    if (std::abs(steps) <= 1e-12)
        return true;

    QObject *target = wheelTarget(watched);
    // A disabled or read-only control takes no edit, as without the filter.
    if (!canEdit(target))
        return true;

    if (auto *doubleSpin = qobject_cast<QDoubleSpinBox *>(target)) {
        const double value = doubleSpin->value() + steps * multiplier * doubleSpin->singleStep();
        if (std::isfinite(value))
            doubleSpin->setValue(qBound(doubleSpin->minimum(), value, doubleSpin->maximum()));
        return true;
    }

    // A target without an entry is connected once; both paths below then store one. Removing it on
    // destruction keeps a later object at the same address from inheriting the remainder.
    if (!m_remainders.contains(target)) {
        connect(target, &QObject::destroyed, this, [this](QObject *gone) { m_remainders.remove(gone); });
    }
    // Two turns of half a step at multiplier 1 store 0.5 first, then reach 1.0, which applies one
    // step and leaves 0.
    const double accumulated = steps * multiplier + m_remainders.value(target, 0.0);
    const double whole = wholeSteps(accumulated);
    if (whole == 0.0) {
        m_remainders.insert(target, std::isfinite(accumulated) ? accumulated : 0.0);
        return true;
    }
    m_remainders.insert(target, accumulated - whole);

    // Beyond the int range every control is at one of its ends anyway.
    constexpr double Limit = std::numeric_limits<int>::max();
    const int n = int(qBound(-Limit, whole, Limit));

    if (auto *spin = qobject_cast<QAbstractSpinBox *>(target)) {
        spin->stepBy(n);
    } else if (auto *slider = qobject_cast<QAbstractSlider *>(target)) {
        // Computed in 64 bits because the product and the sum can exceed int before clamping.
        const qint64 value = qint64(slider->value()) + qint64(n) * slider->singleStep();
        slider->setValue(clampToInt(value, slider->minimum(), slider->maximum()));
    } else if (auto *combo = qobject_cast<QComboBox *>(target)) {
        const qint64 index = qint64(combo->currentIndex()) + n;
        combo->setCurrentIndex(clampToInt(index, 0, combo->count() - 1));
    } else {
        // Reached, for example, by an object that is marked as protected but is none of these
        // controls; the event then passes on.
        return false;
    }
    return true;
}
