/*
 * Decides whether a pressed key belongs to the focused text or to the shortcuts. Qt sends
 * ShortcutOverride to the focus widget before it looks up a shortcut; the application-wide filter
 * accepts that event for typing keys over text, and the key then goes to the widget as normal
 * input. setTakesText() marks further widgets and installs the filter, which sits on the
 * application object.
 */
#include "core/TextKeyPolicy.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace {

const char *const kTakesText = "orvalisTakesText";

bool isTextWidget(const QObject *object)
{
    if (qobject_cast<const QLineEdit *>(object) || qobject_cast<const QTextEdit *>(object)
        || qobject_cast<const QPlainTextEdit *>(object) || qobject_cast<const QAbstractSpinBox *>(object))
        return true;
    if (const auto *combo = qobject_cast<const QComboBox *>(object))
        return combo->isEditable();
    if (!object->property(kTakesText).toBool())
        return false;
    // A marked table while a typed key starts an edit in it.
    if (const auto *view = qobject_cast<const QAbstractItemView *>(object))
        return view->editTriggers().testFlag(QAbstractItemView::AnyKeyPressed);
    return true;
}

// Claims the keys of the focused text before the shortcut map sees them.
class TextKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (TextKeyPolicy::belongsToFocus(watched, key)) {
            key->accept();
            return true;
        }
        // Shift+Space types a blank in a Qt field; here it is the transport's.
        if (key->key() == Qt::Key_Space && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
            // Ending the event here, unaccepted, keeps the field from claiming the key, so a
            // shortcut can still use it.
            key->ignore();
            return true;
        }
        return false;
    }
};

} // namespace

void TextKeyPolicy::setTakesText(QWidget *widget)
{
    if (!widget)
        return;
    widget->setProperty(kTakesText, true);
    install();
}

bool TextKeyPolicy::takesText(const QObject *object)
{
    // Walks up from the object so that focus on a child inside a text widget counts as well.
    for (const QObject *o = object; o; o = o->parent()) {
        if (isTextWidget(o))
            return true;
    }
    // A dialog keeps what is typed into it.
    if (object && object->isWidgetType())
        return qobject_cast<const QDialog *>(static_cast<const QWidget *>(object)->window());
    return false;
}

bool TextKeyPolicy::isTypingKey(const QKeyEvent *event)
{
    if (!event || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // These keys edit or move the cursor without printing a character, so they are listed by hand.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    case Qt::Key_Space:
        // Shift+Space is the transport's.
        return !(event->modifiers() & Qt::ShiftModifier);
    default:
        break;
    }
    // An "a" counts as typing; F5 has no printable text and stays with the shortcuts.
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

bool TextKeyPolicy::belongsToFocus(const QObject *focus, const QKeyEvent *event)
{
    return isTypingKey(event) && takesText(focus);
}

void TextKeyPolicy::install()
{
    // The application owns the filter and deletes it, which clears this pointer, so a new
    // application object gets a new filter. Without an application nothing is installed, and
    // install() must be called again later.
    static QPointer<QObject> filter;
    QCoreApplication *app = QCoreApplication::instance();
    if (filter || !app)
        return;
    filter = new TextKeyFilter(app);
    app->installEventFilter(filter);
}
