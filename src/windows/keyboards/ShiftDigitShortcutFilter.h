#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QKeyEvent;
class QWidget;

// Where Shift with a digit is ordinary typing: wherever the object takes
// text (TextKeyPolicy::takesText).
bool isTextEntryWidget(const QObject *object);

// Application-wide event filter for the light keypad's Shift+digit keys.
// While a text entry widget has the focus, Shift+digit stays typing and the
// digit actions are disabled; elsewhere a Shift+digit key press fires the
// one enabled, visible action under the root whose shortcut is that key.
class ShiftDigitShortcutFilter : public QObject
{
    Q_OBJECT
public:
    ShiftDigitShortcutFilter(QObject *parent, QWidget *window);
    ~ShiftDigitShortcutFilter() override;

    // Index 0 to 9 for the digits; further actions are ignored.
    void setDigitActions(QList<QAction *> actions);
    QList<QAction *> digitActions() const;

    // Fires the single enabled, visible action under the root whose shortcut
    // is Shift with the digit; false when there is none or more than one.
    bool triggerDigitAction(int digit);

    // The digit of a Shift-only digit key press (the shifted US symbols
    // included), else -1.
    static int shiftedDigit(const QKeyEvent *event);
    // Shift+Tab while a text field has the focus or a dialog is modal.
    static bool keepsBacktab(const QKeyEvent *event);

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    // The digit actions are enabled unless a text entry widget has the focus.
    void updateLightDigitShortcutsEnabled();

private:
    QPointer<QWidget> m_root;
    QList<QPointer<QAction>> m_digitActions;
};
