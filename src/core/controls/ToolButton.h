#pragma once

#include "core/OrvBase.h"

#include <QToolButton>

class QMenu;

// Tool button with the framework interface: a controllable value sent to its
// object name clicks it once per rising edge (or checks it when checkable).
// It owns a menu, not installed as its drop-down, whose actions it reports
// as parameters of the button.
class ToolButton : public QToolButton, public OrvBase
{
    Q_OBJECT
public:
    explicit ToolButton(QWidget *parent = nullptr);

    QMenu *actionMenu() const;

    QMap<QString, QPointer<QObject>> getControlableParameters() override;

signals:
    void needParameterChanged(QPointer<QObject> obj, qreal val) override;
    void needIdChanged(QPointer<QObject> ptr, QUuid id = QUuid::createUuid()) override;

public slots:
    void setControlableParameters(const QString &key, qreal value) override;

private:
    bool m_clickLatch = false;
    QMenu *m_menu = nullptr;
};
