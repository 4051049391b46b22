/*
 * Puts message boxes and text prompts behind two replaceable functions, so a caller gets its
 * answer from an installed hook or else from a modal Qt dialog. The overloads with separate
 * arguments fill a description struct and pass it to the main overload, which tests the hook
 * first. Both hooks are process-wide state: one stays in force until it is replaced or set to
 * null.
 */
#include "windows/WindowDialogs.h"

#include <QAbstractButton>
#include <QInputDialog>

namespace {
// The function-local static is built on first use, so a hook can be set even during static
// initialisation.
WindowDialogs::Hook &hook()
{
    static WindowDialogs::Hook h;
    return h;
}

WindowDialogs::TextHook &textHook()
{
    static WindowDialogs::TextHook h;
    return h;
}
} // namespace

void WindowDialogs::setHook(Hook h)
{
    hook() = std::move(h);
}

bool WindowDialogs::hasHook()
{
    return bool(hook());
}

QMessageBox::StandardButton WindowDialogs::ask(QWidget *parent, const WindowDialog &dialog)
{
    if (hook())
        return hook()(dialog);
    QMessageBox box(dialog.icon, dialog.title, dialog.text, dialog.buttons, parent);
    if (!dialog.informativeText.isEmpty())
        box.setInformativeText(dialog.informativeText);
    // button() returns null for a key that is not among the box's buttons, so a text for an absent
    // button is ignored.
    for (auto it = dialog.buttonTexts.cbegin(); it != dialog.buttonTexts.cend(); ++it) {
        if (QAbstractButton *button = box.button(it.key()))
            button->setText(it.value());
    }
    if (dialog.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(dialog.defaultButton);
    const int answer = box.exec();
    return QMessageBox::StandardButton(answer);
}

QMessageBox::StandardButton WindowDialogs::ask(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                               const QString &text, QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton)
{
    WindowDialog dialog;
    dialog.icon = icon;
    dialog.title = title;
    dialog.text = text;
    dialog.buttons = buttons;
    dialog.defaultButton = defaultButton;
    return ask(parent, dialog);
}

void WindowDialogs::setTextHook(TextHook h)
{
    textHook() = std::move(h);
}

bool WindowDialogs::hasTextHook()
{
    return bool(textHook());
}

std::optional<QString> WindowDialogs::askText(QWidget *parent, const WindowTextDialog &dialog)
{
    if (textHook())
        return textHook()(dialog);
    // ok tells a confirmed empty text, returned as an empty string, from a cancelled dialog,
    // returned as nullopt.
    bool ok = false;
    const QString text = QInputDialog::getText(parent, dialog.title, dialog.label, dialog.echoMode, dialog.text, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> WindowDialogs::askText(QWidget *parent, const QString &title, const QString &label,
                                              const QString &text)
{
    WindowTextDialog dialog;
    dialog.title = title;
    dialog.label = label;
    dialog.text = text;
    return askText(parent, dialog);
}
