#pragma once

#include <QObject>

class QWidget;

// Tells whether the operator's hand is on a control: an input event on the
// control or on a widget inside it (a press, a drag, the wheel, a key) holds
// it to the end of that event-loop pass, and a pressed mouse button holds it
// until released (a held spin-box arrow repeats on its own). Changes the
// program makes to the control outside those moments are not the hand's.
class OperatorHold : public QObject
{
    Q_OBJECT
public:
    // The control's hold, made on first use; it lives as long as the control.
    static OperatorHold *of(QWidget *control);

    bool isHeld() const { return m_pressed || m_pass; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit OperatorHold(QWidget *control);
    void holdThisPass();

    bool m_pressed = false;
    bool m_pass = false;
};
