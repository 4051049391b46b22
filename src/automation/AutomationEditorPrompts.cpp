/*
 * Shows the automation editors' message boxes and pop-up menus, or hands them to an installed
 * hook. Setters and prompts reach each hook through the same accessor, so a hook holds for the
 * whole process until it is replaced or set to null. The prompts look at the hook on every call.
 */
#include "automation/AutomationEditorPrompts.h"

#include <QCoreApplication>
#include <QMenu>

QString automationEditorText(const char *context, const char *sourceText)
{
    return QCoreApplication::translate(context, sourceText);
}

namespace {
// A function-local static exists from its first use, so a hook can be set at any point of
// start-up.
AutomationEditorPrompts::MessageHook &messageHook()
{
    static AutomationEditorPrompts::MessageHook hook;
    return hook;
}

AutomationEditorPrompts::MenuHook &menuHook()
{
    static AutomationEditorPrompts::MenuHook hook;
    return hook;
}
} // namespace

void AutomationEditorPrompts::setMessageHook(MessageHook hook)
{
    messageHook() = std::move(hook);
}

void AutomationEditorPrompts::setMenuHook(MenuHook hook)
{
    menuHook() = std::move(hook);
}

void AutomationEditorPrompts::warning(QWidget *parent, const QString &title, const QString &text)
{
    Message message;
    message.icon = QMessageBox::Warning;
    message.title = title;
    message.text = text;
    if (messageHook()) {
        messageHook()(message);
        return;
    }
    QMessageBox::warning(parent, title, text, QMessageBox::Ok);
}

QMessageBox::StandardButton AutomationEditorPrompts::question(QWidget *parent, const QString &title,
                                                               const QString &text)
{
    Message message;
    message.icon = QMessageBox::Question;
    message.title = title;
    message.text = text;
    message.buttons = QMessageBox::Yes | QMessageBox::No;
    message.defaultButton = QMessageBox::Yes;
    const QMessageBox::StandardButton answer =
        messageHook() ? messageHook()(message)
                      : QMessageBox::question(parent, title, text, message.buttons, message.defaultButton);
    // Whatever is not Yes becomes No, also a hook's Ok or NoButton, so callers need to test one
    // value only.
    return answer == QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::No;
}

QAction *AutomationEditorPrompts::execMenu(QMenu *menu, const QPoint &globalPos)
{
    // Tested before the hook, so a hook never receives a null menu.
    if (!menu)
        return nullptr;
    if (menuHook())
        return menuHook()(menu, globalPos);
    return menu->exec(globalPos);
}
