/*
 * Accepts a controllable value for a radio button only while it is automable, enabled and named by
 * the key, then leaves the change to the shared button rules.
 */
#include "core/controls/Radio.h"

#include "core/controls/WrappedControlRules.h"

Radio::Radio(QWidget *parent)
    : QRadioButton(parent)
{
    setIsValuable(false);
}

QMap<QString, QPointer<QObject>> Radio::getControlableParameters()
{
    return WrappedControlRules::ownParameter(this, isAutomable());
}

void Radio::setControlableParameters(const QString &key, qreal value)
{
    if (!isAutomable() || !isEnabled() || !WrappedControlRules::keyNamesControl(objectName(), key))
        return;
    WrappedControlRules::applyButtonValue(this, m_clickLatch, value);
}
