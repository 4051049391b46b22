/*
 * Writes keyed values into the edit field while it is enabled; textForKey() must accept the key
 * before the text is replaced, so other keys leave the contents alone.
 */
#include "core/controls/LineEdit.h"

#include "core/controls/WrappedControlRules.h"

LineEdit::LineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setIsValuable(false);
    setIsAutomable(false);
}

QMap<QString, QPointer<QObject>> LineEdit::getControlableParameters()
{
    return WrappedControlRules::ownParameter(this, isAutomable());
}

void LineEdit::setControlableParameters(const QString &key, qreal value)
{
    if (!isEnabled())
        return;
    QString shown;
    if (WrappedControlRules::textForKey(objectName(), key, value, &shown))
        setText(shown);
}
