/*
 * Dialogs, menus and drags go through functions here that first look for an installed hook and, if
 * there is one, return its answer instead of running the real thing. Each kind has its own hook in
 * a function-local static that starts empty, so replacing one leaves the others alone. The hook is
 * looked up at each call, and installing an empty one brings the real dialog back. showChooser
 * differs: it shows the widget and then tells the hook.
 */
#include "core/WindowDialogs.h"

#include <QAbstractButton>
#include <QColor>
#include <QColorDialog>
#include <QDialog>
#include <QDrag>
#include <QMenu>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>

namespace {
// Returns a reference, so the setter replaces the very object that the asking function calls. The
// accessors below work the same way, each for its own hook.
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

WindowDialogs::FilesHook &filesHook()
{
    static WindowDialogs::FilesHook h;
    return h;
}

WindowDialogs::FolderHook &folderHook()
{
    static WindowDialogs::FolderHook h;
    return h;
}
WindowDialogs::ItemHook &itemHook()
{
    static WindowDialogs::ItemHook h;
    return h;
}

WindowDialogs::ExecHook &execHook()
{
    static WindowDialogs::ExecHook h;
    return h;
}

WindowDialogs::ColorHook &colorHook()
{
    static WindowDialogs::ColorHook h;
    return h;
}

WindowDialogs::MenuHook &menuHook()
{
    static WindowDialogs::MenuHook h;
    return h;
}

WindowDialogs::ChooserHook &chooserHook()
{
    static WindowDialogs::ChooserHook h;
    return h;
}

WindowDialogs::DragHook &dragHook()
{
    static WindowDialogs::DragHook h;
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

std::unique_ptr<QMessageBox> WindowDialogs::makeBox(QWidget *parent, const WindowDialog &dialog)
{
    auto box = std::make_unique<QMessageBox>(dialog.icon, dialog.title, dialog.text, dialog.buttons, parent);
    box->setTextFormat(dialog.textFormat);
    if (!dialog.informativeText.isEmpty()) {
        box->setInformativeText(dialog.informativeText);
        // The label is made by setInformativeText, so it is looked up afterwards, under the name
        // Qt gives it inside. If it is not found, its format stays as it is.
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
            label->setTextFormat(dialog.textFormat);
    }
    for (auto it = dialog.buttonTexts.cbegin(); it != dialog.buttonTexts.cend(); ++it) {
        // A text for a button that is not among dialog.buttons finds no button and is skipped.
        if (QAbstractButton *button = box->button(it.key()))
            button->setText(it.value());
    }
    if (dialog.defaultButton != QMessageBox::NoButton)
        box->setDefaultButton(dialog.defaultButton);
    return box;
}

QMessageBox::StandardButton WindowDialogs::ask(QWidget *parent, const WindowDialog &dialog)
{
    // The hook gets the description alone: no box is built and parent is not used.
    if (hook())
        return hook()(dialog);
    const std::unique_ptr<QMessageBox> box = makeBox(parent, dialog);
    return QMessageBox::StandardButton(box->exec());
}

QMessageBox::StandardButton WindowDialogs::ask(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                               const QString &text, QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton)
{
    // Fields not set here, such as informativeText and buttonTexts, keep WindowDialog's defaults.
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
    bool ok = false;
    const QString text = QInputDialog::getText(parent, dialog.title, dialog.label, dialog.echoMode, dialog.text, &ok);
    // No value means cancelled; an empty string means accepted with the field left empty. Callers
    // must keep the two apart.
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

void WindowDialogs::setFilesHook(FilesHook hook)
{
    filesHook() = std::move(hook);
}

QStringList WindowDialogs::askOpenFiles(QWidget *parent, const QString &caption, const QString &folder,
                                        const QString &filter)
{
    if (filesHook())
        return filesHook()(caption, folder, filter);
    // Cancelling gives an empty list.
    return QFileDialog::getOpenFileNames(parent, caption, folder, filter);
}

void WindowDialogs::setFolderHook(FolderHook hook)
{
    folderHook() = std::move(hook);
}

QString WindowDialogs::askFolder(QWidget *parent, const QString &caption, const QString &folder)
{
    if (folderHook())
        return folderHook()(caption, folder);
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}

void WindowDialogs::setItemHook(ItemHook h)
{
    itemHook() = std::move(h);
}

std::optional<QString> WindowDialogs::askItem(QWidget *parent, const WindowItemDialog &dialog)
{
    if (itemHook())
        return itemHook()(dialog);
    bool ok = false;
    // With editable set, the result may be typed text that is not one of dialog.items.
    const QString item =
        QInputDialog::getItem(parent, dialog.title, dialog.label, dialog.items, dialog.current, dialog.editable, &ok);
    if (!ok)
        return std::nullopt;
    return item;
}

void WindowDialogs::setExecHook(ExecHook h)
{
    execHook() = std::move(h);
}

int WindowDialogs::exec(QDialog *dialog)
{
    // The hook gets the dialog itself, so it can fill in fields before it answers with a result
    // code.
    if (execHook())
        return execHook()(dialog);
    return dialog->exec();
}

void WindowDialogs::setColorHook(ColorHook h)
{
    colorHook() = std::move(h);
}

QColor WindowDialogs::askColor(QWidget *parent, const QColor &initial, const QString &title)
{
    if (colorHook())
        return colorHook()(initial, title);
    // Cancelling gives an invalid colour, not initial, so test isValid() before using the result.
    return QColorDialog::getColor(initial, parent, title);
}

void WindowDialogs::setMenuHook(MenuHook h)
{
    menuHook() = std::move(h);
}

QAction *WindowDialogs::execMenu(QMenu *menu, const QPoint &globalPos)
{
    if (menuHook())
        return menuHook()(menu, globalPos);
    // Null when the menu is closed without a choice.
    return menu->exec(globalPos);
}

void WindowDialogs::setChooserHook(ChooserHook h)
{
    chooserHook() = std::move(h);
}

void WindowDialogs::showChooser(QWidget *chooser)
{
    chooser->show();
    chooser->raise();
    chooser->activateWindow();
    chooser->setFocus();
    // Called last, so the hook meets a chooser that has already been shown and given the focus.
    if (chooserHook())
        chooserHook()(chooser);
}

void WindowDialogs::setDragHook(DragHook h)
{
    dragHook() = std::move(h);
}

Qt::DropAction WindowDialogs::execDrag(QDrag *drag, Qt::DropActions actions, Qt::DropAction defaultAction)
{
    // The hook is not told actions or defaultAction, and its answer is returned as it is.
    if (dragHook())
        return dragHook()(drag);
    return drag->exec(actions, defaultAction);
}
