#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QPoint;
class QWidget;

// The automation editors' texts are looked up in their class's context but
// have no catalogue entries: they show as written in every language. Going
// through this function keeps them out of the extracted catalogues.
QString automationEditorText(const char *context, const char *sourceText);

// The automation editors' message boxes and pop-up menus. Without a hook
// they are the real modal ones; tests install hooks that answer them.
class AutomationEditorPrompts
{
public:
    struct Message
    {
        QMessageBox::Icon icon = QMessageBox::Warning;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons = QMessageBox::Ok;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };
    using MessageHook = std::function<QMessageBox::StandardButton(const Message &)>;
    // The action chosen from the menu, or null.
    using MenuHook = std::function<QAction *(QMenu *menu, const QPoint &globalPos)>;

    // Null restores the real boxes / menus.
    static void setMessageHook(MessageHook hook);
    static void setMenuHook(MenuHook hook);

    static void warning(QWidget *parent, const QString &title, const QString &text);
    // Yes or No (No also when the box is closed).
    static QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text);
    static QAction *execMenu(QMenu *menu, const QPoint &globalPos);
};
