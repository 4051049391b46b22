/*
 * Carries values between automation or the operator and one target, through the getter and setter
 * given at construction. Writes go through apply(), which checks that the target lives, converts
 * the value and calls the setter; reads go through currentValue() with the same check.
 * m_currentValue is kept apart from the target: it holds what setCurrentValue() or a manual
 * apply() left, and storedValue() prefers it to asking the getter.
 */
#include "control/AutomationParameter.h"

#include "base/Logging.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

AutomationParameter::AutomationParameter(QObject *parent)
    : QObject(parent)
{
}

AutomationParameter::AutomationParameter(const QString &id, const QString &name, int kind, double minimum,
                                         double maximum, QObject *target, Getter getter, Setter setter,
                                         const QString &ownerDomain, const QString &ownerLabel, QObject *parent)
    : QObject(parent)
    , m_id(id)
    , m_name(name)
    , m_kind(kind)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_target(target)
    , m_getter(std::move(getter))
    , m_setter(std::move(setter))
    , m_ownerDomain(ownerDomain)
    , m_ownerLabel(ownerLabel)
    , m_hadTarget(target != nullptr)
{
    // The id doubles as the Qt object name, so the parameter can be found by it among its parent's
    // children.
    setObjectName(id);
}

AutomationParameter::~AutomationParameter() = default;

// The QPointer turns null when the target is destroyed, which alone looks like a target never
// given. m_hadTarget tells the two apart, so callbacks that may refer to a destroyed object are
// not called.
bool AutomationParameter::isAvailable() const
{
    if (m_target)
        return true;
    if (m_hadTarget)
        return false;
    return bool(m_getter) || bool(m_setter);
}

void AutomationParameter::skip(const char *reason) const
{
    qWarning().nospace() << "[Automation] skip " << m_id << " reason=" << reason;
}

// Automation can ask many times a second; the flag limits the log to one line for the life of the
// parameter.
void AutomationParameter::reportDestroyedOnce()
{
    if (m_destroyedReported)
        return;
    m_destroyedReported = true;
    skip("target-destroyed");
}

QVariant AutomationParameter::currentValue()
{
    if (!isAvailable()) {
        reportDestroyedOnce();
        return {};
    }
    if (!m_getter)
        return {};
    QVariant value = m_getter();
    if (!value.isValid()) {
        skip("invalid-current-value");
        return {};
    }
    return value;
}

// May differ from what the target shows now, because automation writes do not update the
// remembered value.
QVariant AutomationParameter::storedValue()
{
    return m_currentValue.isValid() ? m_currentValue : currentValue();
}

namespace {

// Lists the numeric types by hand so that texts and booleans go to QVariant's own toBool() in
// convert().
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

} // namespace

// A refusal is an invalid QVariant plus a tag. Only an invalid value, or one of a numeric kind
// that is no finite number, is refused; an unknown kind passes through unclamped.
QVariant AutomationParameter::convert(const QVariant &value, int kind, double minimum, double maximum,
                                      QString *reason)
{
    const auto refuse = [reason](const char *tag) {
        if (reason)
            *reason = QLatin1String(tag);
        return QVariant();
    };
    if (!value.isValid())
        return refuse("invalid-value");
    switch (kind) {
    case FloatValue:
    case IntValue:
    case EnumValue: {
        bool ok = false;
        const double raw = value.toDouble(&ok);
        // NaN has to stop here, since the comparisons in the clamp below would not handle it
        // reliably.
        if (!ok || !std::isfinite(raw))
            return refuse("non-numeric-value");
        // Smaller of maximum and value, then larger of that and minimum: an
        // inverted range gives the minimum.
        const double clamped = std::max(std::min(maximum, raw), minimum);
        if (kind == FloatValue)
            return clamped;
        // Half away from zero.
        return int(clamped >= 0.0 ? std::trunc(clamped + 0.5) : std::trunc(clamped - 0.5));
    }
    case BoolValue: {
        // Any non-zero number is on (QVariant reads 0.4 as false).
        bool numeric = false;
        const double number = isNumber(value) ? value.toDouble(&numeric) : 0.0;
        if (numeric)
            return number != 0.0 && !std::isnan(number);
        return value.toBool();
    }
    default:
        return value;
    }
}

// Both sources share the conversion and the setter. They differ in that a manual value is
// remembered, while an automated one is announced by valueApplied. The manual override flag is not
// consulted here.
void AutomationParameter::apply(const QVariant &value, bool fromAutomation)
{
    if (!isAvailable()) {
        reportDestroyedOnce();
        return;
    }
    QString reason;
    const QVariant converted = convert(value, m_kind, m_minimum, m_maximum, &reason);
    if (!converted.isValid() && !reason.isEmpty()) {
        skip(reason.toLatin1().constData());
        return;
    }
    // Stored before the setter is looked for, so a parameter without one still remembers the
    // operator's value. Automation leaves it alone, which keeps that value available through
    // storedValue().
    if (!fromAutomation)
        m_currentValue = converted;
    if (!m_setter) {
        skip("no-setter");
        return;
    }
    m_setter(converted);
    // Emitted after the setter has run, with the converted value and not the one passed in.
    if (fromAutomation)
        emit valueApplied(m_id, converted);
}

void AutomationParameter::setManualOverride(bool overridden)
{
    // Setting the same state again emits nothing, so a listener that sets it back does not start a
    // loop.
    if (overridden == m_manualOverride)
        return;
    m_manualOverride = overridden;
    if (lcPerf().isDebugEnabled())
        qCDebug(lcPerf) << "[AutomationParameter] manual override" << m_id << (overridden ? "true" : "false");
    emit manualOverrideChanged(m_id, overridden);
}
