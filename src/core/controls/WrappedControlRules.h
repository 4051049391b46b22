#pragma once

#include <QMap>
#include <QPointer>
#include <QtGlobal>

class QAbstractButton;
class QObject;
class QString;
class QWidget;

// How the wrapped Qt controls answer a controllable value sent to their
// object name. Plain functions so every control shares one rule.
namespace WrappedControlRules {

// True when a control named `name` is addressed by `key` exactly. An unnamed
// control is addressed by nothing.
bool keyNamesControl(const QString &name, const QString &key);

// The control's own entry: its object name mapped to it, when it is named,
// enabled and automatable; otherwise empty.
QMap<QString, QPointer<QObject>> ownParameter(QWidget *control, bool automable);

// Checkable: checked when value > 0. Not checkable: one click on each rising
// edge (value > 0 with the latch clear); a value <= 0 re-arms the latch.
void applyButtonValue(QAbstractButton *button, bool &latch, qreal value);

// Text of a label or line edit named `name` for `key`: the key alone gives
// the value as a number, "name/text" gives the text (later parts dropped).
// False when the key does not address the control.
bool textForKey(const QString &name, const QString &key, qreal value, QString *text);

// Item chosen by a value among `count` items: int(count * value), kept within
// 0 .. count - 1; -1 when there is no item or the value is not a number.
int indexForValue(int count, qreal value);

} // namespace WrappedControlRules
