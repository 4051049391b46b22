/*
 * Links a scroll area's bars and content to the framework. Bar movements go out through
 * scroolChanged together with page step and range, and setScrool applies such a set to this area's
 * bar. Controllable parameters go straight to the content, provided the area is automable and
 * enabled and the content is an OrvBase. setContent chains either the content or its direct
 * children to the area's factory, and each resize caps the content at the viewport's height.
 */
#include "core/controls/ScrollArea.h"

#include "base/Logging.h"
#include "core/Factory.h"

#include <QResizeEvent>
#include <QScrollBar>

ScrollArea::ScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &ScrollArea::setHorizontalScrool);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ScrollArea::setVerticalScrool);
    setFactory(new Factory(this));
}

void ScrollArea::setContent(QWidget *content)
{
    Factory *areaFactory = factory();
    if (!areaFactory || !content)
        return;
    // QScrollArea takes ownership here and deletes the content it held before.
    setWidget(content);
    Factory::syncNamesFromAccessibleName(content);
    // Capped at once, since no resize of the area need follow.
    limitContentHeight();
    // A framework content re-emits its own children's signals through its
    // own factory; otherwise its direct framework children are chained here.
    if (Factory::passesChainingTest(this, content)) {
        // Chaining the children as well would report their signals twice, as the content already
        // passes them on.
        chain(content);
        return;
    }
    const QObjectList children = content->children();
    for (QObject *child : children) {
        if (child->isWidgetType())
            Factory::syncNamesFromAccessibleName(child);
        if (Factory::passesChainingTest(this, child))
            chain(child);
    }
}

// A control the area's factory created is already chained: chain once only.
void ScrollArea::chain(QObject *child)
{
    if (Factory *areaFactory = factory())
        areaFactory->chain(this, child, true);
}

QMap<QString, QPointer<QObject>> ScrollArea::getControlableParameters()
{
    QWidget *content = widget();
    if (!isAutomable() || !isEnabled() || !content)
        return {};
    if (OrvBase *contentBase = orvBaseOf(content))
        return contentBase->getControlableParameters();
    qWarning().noquote() << "virtual QMap<QString, QPointer<QObject> > ScrollArea::getControlableParameters()"
                         << QStringLiteral("widget ") + content->objectName() + QStringLiteral(" dont inherit from OrvBase");
    return {};
}

void ScrollArea::setControlableParameters(const QString &key, qreal value)
{
    QWidget *content = widget();
    if (!isAutomable() || !isEnabled() || !content)
        return;
    if (OrvBase *contentBase = orvBaseOf(content)) {
        contentBase->setControlableParameters(key, value);
        return;
    }
    qWarning().noquote() << "virtual void ScrollArea::setControlableParameters(QString, qreal)"
                         << QStringLiteral("widget ") + content->objectName() + QStringLiteral(" dont inherit from OrvBase");
}

// Page step and range go first because the bar clamps a value to the range it has at that moment.
// Two areas that follow each other settle, as a bar already at the value emits no valueChanged.
void ScrollArea::setScrool(int step, int min, int max, int val, bool horizontal)
{
    QScrollBar *bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
    bar->setPageStep(step);
    bar->setRange(min, max);
    bar->setValue(val);
}

void ScrollArea::setHorizontalScrool(int val)
{
    if (lcUi().isDebugEnabled())
        qCDebug(lcUi) << "void ScrollArea::setHorizontalScrool(int)" << val;
    const QScrollBar *bar = horizontalScrollBar();
    emit scroolChanged(bar->pageStep(), bar->minimum(), bar->maximum(), val, true);
}

void ScrollArea::setVerticalScrool(int val)
{
    if (lcUi().isDebugEnabled())
        qCDebug(lcUi) << "void ScrollArea::setVerticalScrool(int)" << val;
    const QScrollBar *bar = verticalScrollBar();
    emit scroolChanged(bar->pageStep(), bar->minimum(), bar->maximum(), val, false);
}

void ScrollArea::resizeEvent(QResizeEvent *event)
{
    // Runs before the base handler, so that the content is arranged under the new limit.
    limitContentHeight();
    QScrollArea::resizeEvent(event);
}

void ScrollArea::limitContentHeight()
{
    if (QWidget *content = widget())
        content->setMaximumHeight(viewport()->height());
}
