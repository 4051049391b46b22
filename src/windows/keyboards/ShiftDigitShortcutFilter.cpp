/*
 * Lets Shift+digit run the window's digit actions unless the user is typing. Two parts work
 * together: focus changes enable or disable the registered actions, and eventFilter turns a
 * Shift+digit press into a search for an enabled action with that shortcut. Text fields thus keep
 * their shifted characters, and the filter also keeps Shift+Tab for them and for modal dialogs.
 * The constructor does not install the filter, so the owner has to do it.
 */
#include "windows/keyboards/ShiftDigitShortcutFilter.h"

#include "core/TextKeyPolicy.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMetaEnum>
#include <QWidget>

namespace {

constexpr int DigitCount = 10;

// Read once: later changes of the environment do not switch the log.
bool keyLogEnabled()
{
    static const bool enabled = qEnvironmentVariableIntValue("ORVALIS_KEYBOARD_DEBUG") > 0;
    return enabled;
}

void logKeyEvent(const QKeyEvent *event)
{
    const char *type = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
    const QByteArray modifiers =
        QMetaEnum::fromType<Qt::KeyboardModifiers>().valueToKeys(int(event->modifiers()));
    qDebug().noquote() << "[KEYBOARD DEBUG]" << QStringLiteral("type=%1").arg(QLatin1String(type))
                       << QStringLiteral("key=%1").arg(event->key())
                       << QStringLiteral("text=%1").arg(event->text())
                       << QStringLiteral("modifiers=%1").arg(QString::fromLatin1(modifiers))
                       << QStringLiteral("nativeScanCode=%1").arg(event->nativeScanCode())
                       << QStringLiteral("nativeVirtualKey=%1").arg(event->nativeVirtualKey())
                       << QStringLiteral("autoRepeat=%1")
                              .arg(event->isAutoRepeat() ? QLatin1String("true") : QLatin1String("false"));
}

} // namespace

bool isTextEntryWidget(const QObject *object)
{
    return TextKeyPolicy::takesText(object);
}

ShiftDigitShortcutFilter::ShiftDigitShortcutFilter(QObject *parent, QWidget *window)
    : QObject(parent)
    , m_root(window)
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        connect(app, &QApplication::focusChanged, this, &ShiftDigitShortcutFilter::updateLightDigitShortcutsEnabled);
    // Without its root nothing can reach the digit actions any more.
    if (window)
        connect(window, &QObject::destroyed, this, &ShiftDigitShortcutFilter::updateLightDigitShortcutsEnabled);
}

ShiftDigitShortcutFilter::~ShiftDigitShortcutFilter() = default;

// Keeps at most the first ten, as guarded pointers: an action deleted later reads as null in its
// place. The new actions take the state for the current focus at once.
void ShiftDigitShortcutFilter::setDigitActions(QList<QAction *> actions)
{
    m_digitActions.clear();
    for (qsizetype i = 0; i < actions.size() && i < DigitCount; ++i)
        m_digitActions << actions.at(i);
    updateLightDigitShortcutsEnabled();
}

QList<QAction *> ShiftDigitShortcutFilter::digitActions() const
{
    QList<QAction *> actions;
    for (const QPointer<QAction> &action : m_digitActions)
        actions << action.data();
    return actions;
}

// A disabled action is skipped by triggerDigitAction and its shortcut stays silent, which leaves
// Shift+digit to the text field. When this runs from the window's destroyed signal, m_root already
// reads null.
void ShiftDigitShortcutFilter::updateLightDigitShortcutsEnabled()
{
    const bool enabled = !m_root.isNull() && !isTextEntryWidget(QApplication::focusWidget());
    for (const QPointer<QAction> &action : std::as_const(m_digitActions)) {
        if (action)
            action->setEnabled(enabled);
    }
}

// Searches by shortcut among the actions found below the window, not in m_digitActions. Two usable
// actions with the same shortcut are ambiguous, so neither runs; false lets the key go on its
// normal way.
bool ShiftDigitShortcutFilter::triggerDigitAction(int digit)
{
    if (!m_root || digit < 0 || digit >= DigitCount)
        return false;
    const QKeySequence wanted(QKeyCombination(Qt::ShiftModifier, Qt::Key(Qt::Key_0 + digit)));
    QAction *found = nullptr;
    const QList<QAction *> actions = m_root->findChildren<QAction *>();
    for (QAction *action : actions) {
        if (!action->isEnabled() || !action->isVisible() || action->shortcut() != wanted)
            continue;
        if (found)
            return false;
        found = action;
    }
    if (!found)
        return false;
    found->activate(QAction::Trigger);
    return true;
}

// Gives 0 to 9, or -1 when the event is no Shift+digit. Shift must be the lone modifier among
// those in the mask, so Ctrl+Shift+1 and keypad digits give -1. A layout may report the digit
// itself or its shifted character: Key_Exclam is found at index 1 and gives 1.
int ShiftDigitShortcutFilter::shiftedDigit(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mask =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::KeypadModifier;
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
    for (int digit = 0; digit < DigitCount; ++digit) {
        if (key == shifted[digit])
            return digit;
    }
#ifndef Q_OS_MACOS
    // Windows virtual keys and X11 key symbols give the digits these codes;
    // macOS key codes mean other keys there.
    const quint32 native = event->nativeVirtualKey();
    // On Windows, a German Shift+3 types a section sign, absent from the table, but its code 0x33
    // gives 3.
    if (native >= 0x30 && native <= 0x39)
        return int(native - 0x30);
#endif
    return -1;
}

bool ShiftDigitShortcutFilter::keepsBacktab(const QKeyEvent *event)
{
    // Shift+Tab can arrive as Key_Backtab or as Key_Tab with Shift, so both are checked.
    if (event->key() != Qt::Key_Backtab && !(event->key() == Qt::Key_Tab && event->modifiers() == Qt::ShiftModifier))
        return false;
    return isTextEntryWidget(QApplication::focusWidget()) || QApplication::activeModalWidget();
}

bool ShiftDigitShortcutFilter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (keyLogEnabled())
        logKeyEvent(key);

    if (type == QEvent::ShortcutOverride) {
        // Shift+Tab is the keypad's THRU, but it moves the focus back in text
        // fields and dialogs; Shift+digit is typing in text fields.
        if (keepsBacktab(key) || (isTextEntryWidget(watched) && shiftedDigit(key) >= 0)) {
            // Accepting the override tells Qt to deliver the key as an ordinary press instead of
            // matching it against shortcuts.
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    // The press is consumed only when an action ran; otherwise it reaches its widget as usual.
    if (type == QEvent::KeyPress && !isTextEntryWidget(watched)) {
        const int digit = shiftedDigit(key);
        if (digit >= 0 && triggerDigitAction(digit))
            return true;
    }
    return QObject::eventFilter(watched, event);
}
