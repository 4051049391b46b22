#pragma once

#include "core/OrvBase.h"

#include <QScrollArea>

// Framework scroll area. Reports every scroll-bar move with scroolChanged so
// that other areas can follow through setScrool, forwards controllable values
// to a content carrying the framework interface, and scrolls sideways only:
// its content is never taller than the viewport.
class ScrollArea : public QScrollArea, public OrvBase
{
    Q_OBJECT
public:
    explicit ScrollArea(QWidget *parent = nullptr);

    // Makes `content` the area's content and chains its framework signals to
    // the area's. Does nothing once the area's factory is gone.
    void setContent(QWidget *content);

    QMap<QString, QPointer<QObject>> getControlableParameters() override;

signals:
    void scroolChanged(int step, int min, int max, int val, bool horizontal = true);
    void needParameterChanged(QPointer<QObject> obj, qreal val) override;
    void needIdChanged(QPointer<QObject> ptr, QUuid id = QUuid::createUuid()) override;

public slots:
    void setControlableParameters(const QString &key, qreal value) override;
    void setScrool(int step, int min, int max, int val, bool horizontal = true);
    void setHorizontalScrool(int val);
    void setVerticalScrool(int val);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void chain(QObject *child);
    void limitContentHeight();
};
