/*
 * Swaps a typed comma or point for the decimal point of the box's locale, through an event filter
 * that the box owns. In a German locale "." arrives as ",".
 */
#include "core/DecimalKeyFilter.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>

namespace {
class DecimalKeyFilter : public QObject
{
public:
    explicit DecimalKeyFilter(QAbstractSpinBox *box)
        : QObject(box)
        , m_box(box)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (text != QLatin1String(",") && text != QLatin1String("."))
            return false;
        const QString point = m_box->locale().decimalPoint();
        // Also ends the recursion: the replacement sent below passes this filter again and leaves
        // here.
        if (text == point)
            return false;
        QKeyEvent replaced(QEvent::KeyPress, key->key(), key->modifiers(), point, key->isAutoRepeat(),
                           ushort(key->count()));
        QCoreApplication::sendEvent(watched, &replaced);
        // The original key is swallowed, or both characters would be typed.
        return true;
    }

private:
    QAbstractSpinBox *m_box;
};
} // namespace

void acceptEitherDecimalSeparator(QAbstractSpinBox *box)
{
    if (box)
        box->installEventFilter(new DecimalKeyFilter(box));
}
