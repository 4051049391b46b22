/*
 * Turns keyed values into label text: textForKey() decides whether the key applies and supplies
 * the text, which is shown only on success. A disabled label ignores them.
 */
#include "core/controls/Label.h"

#include "core/controls/WrappedControlRules.h"

Label::Label(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setIsValuable(false);
}

QMap<QString, QPointer<QObject>> Label::getControlableParameters()
{
    return WrappedControlRules::ownParameter(this, isAutomable());
}

void Label::setControlableParameters(const QString &key, qreal value)
{
    if (!isEnabled())
        return;
    QString shown;
    if (WrappedControlRules::textForKey(objectName(), key, value, &shown))
        setText(shown);
}
