#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QKeyEvent;
class QWidget;

// Application-wide event filter for the light keypad's Shift+digit keys:
// while the window (or a widget inside it) has the keyboard, a Shift+digit
// press triggers the matching digit action and goes no further. Text entry
// widgets keep their typing.
class ShiftDigitShortcutFilter : public QObject
{
    Q_OBJECT
public:
    ShiftDigitShortcutFilter(QObject *parent, QWidget *window);
    ~ShiftDigitShortcutFilter() override;

    // Index 0 to 9 for the digits; further actions are ignored.
    void setDigitActions(QList<QAction *> actions);
    QList<QAction *> digitActions() const;

    // The digit of a Shift-only digit key press (the shifted US symbols
    // included), else -1.
    static int shiftedDigit(const QKeyEvent *event);
    // Shift+Tab while a text field has the focus or a dialog is modal.
    static bool keepsBacktab(const QKeyEvent *event);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateEnabled();
    bool windowHasKeyboard() const;

    QPointer<QWidget> m_window;
    QList<QPointer<QAction>> m_actions;
};
