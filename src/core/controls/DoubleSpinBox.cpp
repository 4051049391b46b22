/*
 * Lets a keyed value set the spin box, but only while it is automatable, enabled and named by the
 * key.
 */
#include "core/controls/DoubleSpinBox.h"

#include "core/controls/WrappedControlRules.h"

#include <cmath>

DoubleSpinBox::DoubleSpinBox(QWidget *parent)
    : QDoubleSpinBox(parent)
{
}

QMap<QString, QPointer<QObject>> DoubleSpinBox::getControlableParameters()
{
    return WrappedControlRules::ownParameter(this, isAutomable());
}

void DoubleSpinBox::setControlableParameters(const QString &key, qreal value)
{
    if (!isAutomable() || !isEnabled() || !WrappedControlRules::keyNamesControl(objectName(), key))
        return;
    // NaN has no place in the range, so the current value is kept.
    if (std::isnan(value))
        return;
    setValue(value);
}
