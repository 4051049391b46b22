/*
 * Passes a keyed value and the button's own click latch to applyButtonValue(), provided the button
 * is automatable, enabled and named by the key; otherwise the latch stays untouched.
 */
#include "core/controls/MainBouton.h"

#include "core/controls/WrappedControlRules.h"

MainBouton::MainBouton(QWidget *parent)
    : QPushButton(parent)
{
    setIsValuable(false);
}

QMap<QString, QPointer<QObject>> MainBouton::getControlableParameters()
{
    return WrappedControlRules::ownParameter(this, isAutomable());
}

void MainBouton::setControlableParameters(const QString &key, qreal value)
{
    if (!isAutomable() || !isEnabled() || !WrappedControlRules::keyNamesControl(objectName(), key))
        return;
    WrappedControlRules::applyButtonValue(this, m_clickLatch, value);
}
