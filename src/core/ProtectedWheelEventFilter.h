#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class UiPreferences;

// Application-wide wheel guard: over a protected control (slider, spin box,
// combo box, or any object marked "orvWheelProtected") a plain wheel turn
// does nothing; Shift, Control or both edit the control slowly, normally or
// fast. Fractional steps accumulate per control.
class ProtectedWheelEventFilter : public QObject
{
    Q_OBJECT
public:
    enum class WheelMode { None, Slow, Normal, Fast };

    explicit ProtectedWheelEventFilter(UiPreferences *preferences, QObject *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;

    // Whether the wheel over this object is guarded (walks up the parents).
    static bool isProtected(const QObject *object);
    // The control a wheel turn over this object edits; the object itself
    // when no control is found above it.
    static QObject *wheelTarget(QObject *watched);
    // Mode from the held modifiers. Without the Control requirement a plain
    // turn edits at normal speed.
    static WheelMode wheelMode(Qt::KeyboardModifiers modifiers, bool requireModifier = true);
    // Multiplier of a mode; the built-in defaults apply without preferences.
    static double multiplierFor(WheelMode mode, const UiPreferences *preferences);
    // Whole steps in an accumulated step count, truncated towards zero; a
    // count within rounding noise of a whole number counts as that number.
    static double wholeSteps(double accumulated);

    // Edits the target of `watched` by steps × multiplier. Returns true when
    // the event is used up, false when it should pass on unchanged.
    bool applyWheelSteps(QObject *watched, double steps, double multiplier);

    // Fractional steps not yet applied to this target.
    double remainder(const QObject *target) const { return m_remainders.value(target, 0.0); }

private:
    QPointer<UiPreferences> m_preferences;
    QHash<const QObject *, double> m_remainders;
};
