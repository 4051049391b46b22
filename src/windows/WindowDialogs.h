#pragma once

#include <QHash>
#include <QMessageBox>
#include <QString>

#include <functional>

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
    static QMessageBox::StandardButton ask(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                           const QString &text,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                           QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
};
