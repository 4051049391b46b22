/*
 * Turns Shift+digit presses into triggers of up to ten actions, judging by the active window and
 * the focus widget rather than by the object that the event was sent to. A press has to give a
 * digit, pass the window and text entry tests and find an enabled action; otherwise it goes on to
 * its receiver. The window's lifetime also rules the actions: they are enabled while it exists and
 * disabled when it is destroyed.
 */
#include "windows/ShiftDigitShortcutFilter.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

constexpr int DigitCount = 10;

// Where Shift+digit is ordinary typing.
bool isTextEntry(const QObject *object)
{
    // The parents count too, because the focus may lie on an inner child of a text widget or of an
    // editable combo box.
    for (; object; object = object->parent()) {
        if (qobject_cast<const QLineEdit *>(object) || qobject_cast<const QTextEdit *>(object)
            || qobject_cast<const QPlainTextEdit *>(object) || qobject_cast<const QAbstractSpinBox *>(object))
            return true;
        if (const auto *combo = qobject_cast<const QComboBox *>(object); combo && combo->isEditable())
            return true;
    }
    return false;
}

} // namespace

ShiftDigitShortcutFilter::ShiftDigitShortcutFilter(QObject *parent, QWidget *window)
    : QObject(parent)
    , m_window(window)
{
    if (window) {
        connect(window, &QObject::destroyed, this, [this] {
            m_window = nullptr;
            updateEnabled();
        });
    }
}

ShiftDigitShortcutFilter::~ShiftDigitShortcutFilter() = default;

// The position in the list is the digit, so a null entry has to keep its place. With three actions
// only digits 0 to 2 are handled.
void ShiftDigitShortcutFilter::setDigitActions(QList<QAction *> actions)
{
    m_actions.clear();
    for (qsizetype i = 0; i < actions.size() && i < DigitCount; ++i)
        m_actions << actions.at(i);
    updateEnabled();
}

QList<QAction *> ShiftDigitShortcutFilter::digitActions() const
{
    QList<QAction *> actions;
    for (const QPointer<QAction> &action : m_actions)
        actions << action.data();
    return actions;
}

void ShiftDigitShortcutFilter::updateEnabled()
{
    for (const QPointer<QAction> &action : std::as_const(m_actions)) {
        if (action)
            action->setEnabled(!m_window.isNull());
    }
}

int ShiftDigitShortcutFilter::shiftedDigit(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mask =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::KeypadModifier;
    // The modifiers must be Shift alone. Ctrl+Shift+7 gives -1, and so does a digit that carries
    // the keypad modifier.
    if ((event->modifiers() & mask) != Qt::ShiftModifier)
        return -1;
    const int key = event->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    // The US layout's shifted digit row, from 0 to 9.
    static const int shifted[DigitCount] = {Qt::Key_ParenRight, Qt::Key_Exclam,     Qt::Key_At,
                                            Qt::Key_NumberSign, Qt::Key_Dollar,     Qt::Key_Percent,
                                            Qt::Key_AsciiCircum, Qt::Key_Ampersand, Qt::Key_Asterisk,
                                            Qt::Key_ParenLeft};
    // The index is the digit: an ampersand is found at index 7, so Shift+7 on a US layout gives 7
    // although the key code is not Key_7.
    for (int digit = 0; digit < DigitCount; ++digit) {
        if (key == shifted[digit])
            return digit;
    }
#ifndef Q_OS_MACOS
    // Windows virtual keys and X11 key symbols give the digits these codes;
    // macOS key codes mean other keys there.
    const quint32 native = event->nativeVirtualKey();
    if (native >= 0x30 && native <= 0x39)
        return int(native - 0x30);
#endif
    return -1;
}

bool ShiftDigitShortcutFilter::windowHasKeyboard() const
{
    if (!m_window)
        return false;
    // The focus may be anywhere in the same top-level window, not just inside m_window.
    if (QApplication::activeWindow() == m_window->window())
        return true;
    QWidget *focus = QApplication::focusWidget();
    return focus && (focus == m_window || m_window->isAncestorOf(focus));
}

bool ShiftDigitShortcutFilter::keepsBacktab(const QKeyEvent *event)
{
    if (event->key() != Qt::Key_Backtab && !(event->key() == Qt::Key_Tab && event->modifiers() == Qt::ShiftModifier))
        return false;
    return isTextEntry(QApplication::focusWidget()) || QApplication::activeModalWidget();
}

bool ShiftDigitShortcutFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Shift+Tab is the keypad's THRU, but it moves the focus back in text
    // fields and dialogs: the widget keeps the key there.
    if (event->type() == QEvent::ShortcutOverride && keepsBacktab(static_cast<QKeyEvent *>(event))) {
        // An accepted ShortcutOverride makes Qt deliver the key as an ordinary key press instead
        // of matching it against shortcuts.
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const int digit = shiftedDigit(key);
    // The range test has to come before the lookup below, since the list may hold fewer than ten
    // actions.
    if (digit < 0 || digit >= m_actions.size() || !windowHasKeyboard() || isTextEntry(QApplication::focusWidget()))
        return QObject::eventFilter(watched, event);
    // The entry is null once its action has been deleted; the key press then passes on, as it does
    // for a disabled action.
    QAction *action = m_actions.at(digit);
    if (!action || !action->isEnabled())
        return QObject::eventFilter(watched, event);
    // A held key fires once; its repeats are swallowed.
    if (!key->isAutoRepeat())
        action->trigger();
    return true;
}
