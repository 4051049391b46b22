/*
 * Watches input events on a control and its child widgets to tell when the operator is moving it.
 * Two flags make up the hold: one follows the mouse buttons, the other is set by an input event
 * and cleared by a queued call.
 */
#include "automation/OperatorHold.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

OperatorHold *OperatorHold::of(QWidget *control)
{
    if (!control)
        return nullptr;
    // Direct children only, so the hold of a control nested inside this one is not taken for its
    // own.
    if (auto *hold = control->findChild<OperatorHold *>(QString(), Qt::FindDirectChildrenOnly))
        return hold;
    return new OperatorHold(control);
}

OperatorHold::OperatorHold(QWidget *control)
    : QObject(control)
{
    control->installEventFilter(this);
    // The parts the events go to: a spin box's line edit, a fader's knob.
    for (QWidget *part : control->findChildren<QWidget *>())
        part->installEventFilter(this);
}

void OperatorHold::holdThisPass()
{
    if (m_pass)
        return;
    m_pass = true;
    QMetaObject::invokeMethod(this, [this] { m_pass = false; }, Qt::QueuedConnection);
}

bool OperatorHold::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_pressed = true;
        holdThisPass();
        break;
    case QEvent::MouseButtonRelease:
        // On release, buttons() leaves out the button just let go: with left released and right
        // still down, the hold stays.
        m_pressed = static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton;
        holdThisPass();
        break;
    case QEvent::MouseMove:
        // Hovering moves nothing.
        if (static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton)
            holdThisPass();
        break;
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        holdThisPass();
        break;
    default:
        break;
    }
    // False lets the event go on to the control.
    return false;
}
