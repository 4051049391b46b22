/*
 * Lets a check box be set by key and value, passing the value to the shared button rules only
 * while the box is automable, enabled and named by the key.
 */
#include "core/controls/CheckBox.h"

#include "core/controls/WrappedControlRules.h"

CheckBox::CheckBox(QWidget *parent)
    : QCheckBox(parent)
{
    setIsValuable(false);
}

QMap<QString, QPointer<QObject>> CheckBox::getControlableParameters()
{
    return WrappedControlRules::ownParameter(this, isAutomable());
}

void CheckBox::setControlableParameters(const QString &key, qreal value)
{
    if (!isAutomable() || !isEnabled() || !WrappedControlRules::keyNamesControl(objectName(), key))
        return;
    WrappedControlRules::applyButtonValue(this, m_clickLatch, value);
}
