/*
 * Lets an outside value operate a tool button under its object name, leaving the click or check to
 * WrappedControlRules and keeping the latch between calls.
 */
#include "core/controls/ToolButton.h"

#include "core/controls/WrappedControlRules.h"

#include <QAction>
#include <QMenu>

ToolButton::ToolButton(QWidget *parent)
    : QToolButton(parent)
    , m_menu(new QMenu(this))
{
    setIsValuable(false);
}

QMenu *ToolButton::actionMenu() const
{
    return m_menu;
}

QMap<QString, QPointer<QObject>> ToolButton::getControlableParameters()
{
    QMap<QString, QPointer<QObject>> parameters = WrappedControlRules::ownParameter(this, isAutomable());
    if (!isAutomable() || !isEnabled())
        return parameters;
    const QList<QAction *> actions = m_menu->actions();
    for (QAction *action : actions) {
        // The entry points to the button, not to the action. Actions sharing a text collapse into
        // one entry, and those without text are left out.
        if (!action->text().isEmpty())
            parameters.insert(action->text(), QPointer<QObject>(this));
    }
    return parameters;
}

void ToolButton::setControlableParameters(const QString &key, qreal value)
{
    // Keys naming the menu's actions are reported but have no effect.
    if (!isAutomable() || !isEnabled() || !WrappedControlRules::keyNamesControl(objectName(), key))
        return;
    WrappedControlRules::applyButtonValue(this, m_clickLatch, value);
}
