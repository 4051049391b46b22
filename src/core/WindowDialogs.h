#pragma once

#include <QHash>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QColor;
class QDialog;
class QDrag;
class QMenu;
class QPoint;
class QWidget;

// Every message box of the main window goes through ask(): a modal
// QMessageBox, or the installed hook (tests answer the boxes with it).
struct WindowDialog
{
    QMessageBox::Icon icon = QMessageBox::Question;
    QString title;
    QString text;
    QString informativeText;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // Own texts for some of the buttons.
    QHash<QMessageBox::StandardButton, QString> buttonTexts;
    // Of the text and the informative text; PlainText for outside texts.
    Qt::TextFormat textFormat = Qt::AutoText;
};

// A one-line text question, asked through askText().
struct WindowTextDialog
{
    QString title;
    QString label;
    QLineEdit::EchoMode echoMode = QLineEdit::Normal;
    QString text; // the text the field starts with
};

// A choice among texts, asked through askItem().
struct WindowItemDialog
{
    QString title;
    QString label;
    QStringList items;
    int current = 0; // the item preselected
    bool editable = false;
};

class WindowDialogs
{
public:
    using Hook = std::function<QMessageBox::StandardButton(const WindowDialog &)>;

    // Null restores the modal message box.
    static void setHook(Hook hook);
    static bool hasHook();
    // The button chosen; Cancel or NoButton when the box was closed.
    static QMessageBox::StandardButton ask(QWidget *parent, const WindowDialog &dialog);
    // The modal box that ask() runs without a hook.
    static std::unique_ptr<QMessageBox> makeBox(QWidget *parent, const WindowDialog &dialog);
    static QMessageBox::StandardButton ask(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                           const QString &text,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                           QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    using TextHook = std::function<std::optional<QString>(const WindowTextDialog &)>;

    // Null restores the modal input dialog.
    static void setTextHook(TextHook hook);
    static bool hasTextHook();
    // The text entered, as typed; nothing when the dialog was cancelled.
    static std::optional<QString> askText(QWidget *parent, const WindowTextDialog &dialog);
    static std::optional<QString> askText(QWidget *parent, const QString &title, const QString &label,
                                          const QString &text);

    // Several existing files to open: given the caption, the start folder
    // and the filter, the chosen paths; none when cancelled.
    using FilesHook = std::function<QStringList(const QString &caption, const QString &folder, const QString &filter)>;
    // Null restores the file dialog.
    static void setFilesHook(FilesHook hook);
    static QStringList askOpenFiles(QWidget *parent, const QString &caption, const QString &folder,
                                    const QString &filter);

    // An existing folder: given the caption and the start folder, the chosen
    // folder; empty when cancelled.
    using FolderHook = std::function<QString(const QString &caption, const QString &folder)>;
    // Null restores the folder dialog.
    static void setFolderHook(FolderHook hook);
    static QString askFolder(QWidget *parent, const QString &caption, const QString &folder);

    using ItemHook = std::function<std::optional<QString>(const WindowItemDialog &)>;
    // Null restores the modal item dialog.
    static void setItemHook(ItemHook hook);
    // The item chosen; nothing when the dialog was cancelled.
    static std::optional<QString> askItem(QWidget *parent, const WindowItemDialog &dialog);

    // A window's own modal dialog, already filled: the hook may fill its
    // fields and returns what exec() would (QDialog::Accepted or Rejected).
    using ExecHook = std::function<int(QDialog *dialog)>;
    // Null restores exec().
    static void setExecHook(ExecHook hook);
    static int exec(QDialog *dialog);

    // A colour: given the colour to start from and the title, the colour
    // chosen; an invalid colour when cancelled.
    using ColorHook = std::function<QColor(const QColor &initial, const QString &title)>;
    // Null restores the colour dialog.
    static void setColorHook(ColorHook hook);
    static QColor askColor(QWidget *parent, const QColor &initial, const QString &title);

    // A pop-up menu at a global position: the action chosen, or null.
    using MenuHook = std::function<QAction *(QMenu *menu, const QPoint &globalPos)>;
    // Null restores QMenu::exec().
    static void setMenuHook(MenuHook hook);
    static QAction *execMenu(QMenu *menu, const QPoint &globalPos);

    // A small window of its own that stays until the operator picks from it
    // (a drop-down chooser): shown and focused, then handed to the hook.
    using ChooserHook = std::function<void(QWidget *chooser)>;
    static void setChooserHook(ChooserHook hook);
    static void showChooser(QWidget *chooser);

    // A drag and drop, already filled: the hook takes the drag (and its MIME
    // data) and returns what exec() would.
    using DragHook = std::function<Qt::DropAction(QDrag *drag)>;
    // Null restores QDrag::exec().
    static void setDragHook(DragHook hook);
    static Qt::DropAction execDrag(QDrag *drag, Qt::DropActions actions, Qt::DropAction defaultAction);
};
