/*
 * Holds the shared decisions on whether a key addresses a control and what a value does to it; the
 * only state is the click latch, which the caller owns.
 */
#include "core/controls/WrappedControlRules.h"

#include <QAbstractButton>
#include <QString>
#include <QStringList>

#include <cmath>

namespace WrappedControlRules {

bool keyNamesControl(const QString &name, const QString &key)
{
    return !name.isEmpty() && key == name;
}

QMap<QString, QPointer<QObject>> ownParameter(QWidget *control, bool automable)
{
    QMap<QString, QPointer<QObject>> parameters;
    if (control && automable && control->isEnabled() && !control->objectName().isEmpty())
        parameters.insert(control->objectName(), QPointer<QObject>(control));
    return parameters;
}

void applyButtonValue(QAbstractButton *button, bool &latch, qreal value)
{
    if (!button || std::isnan(value))
        return;
    if (button->isCheckable()) {
        button->setChecked(value > 0);
        return;
    }
    if (value <= 0) {
        latch = false;
        return;
    }
    // The values 0.2, 0.7, 0, 0.5 click twice: 0.7 finds the latch set, and 0 clears it for 0.5.
    if (latch)
        return;
    latch = true;
    button->animateClick();
}

bool textForKey(const QString &name, const QString &key, qreal value, QString *text)
{
    if (name.isEmpty())
        return false;
    const int slash = key.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        // Only the bare name turns the value into text, so NaN is refused here but ignored for
        // "name/text".
        if (key != name || std::isnan(value))
            return false;
        if (text)
            *text = QString::number(value, 'g', 6);
        return true;
    }
    const QStringList parts = key.split(QLatin1Char('/'));
    if (parts.at(0) != name)
        return false;
    if (text)
        *text = parts.at(1);
    return true;
}

int indexForValue(int count, qreal value)
{
    if (count <= 0 || std::isnan(value))
        return -1;
    // Limits are compared as doubles before the cast, so a huge or infinite value never reaches
    // int(). With 4 items, 0.5 gives index 2 and 1.0 gives 3.
    const double scaled = double(count) * value;
    if (scaled >= double(count))
        return count - 1;
    if (scaled <= 0.0)
        return 0;
    return int(scaled);
}

} // namespace WrappedControlRules
