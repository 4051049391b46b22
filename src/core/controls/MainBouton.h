#pragma once

#include "core/OrvBase.h"

#include <QPushButton>

// Push button with the framework interface: a controllable value sent to its
// object name clicks it once per rising edge (or checks it when checkable).
class MainBouton : public QPushButton, public OrvBase
{
    Q_OBJECT
public:
    explicit MainBouton(QWidget *parent = nullptr);

    QMap<QString, QPointer<QObject>> getControlableParameters() override;

signals:
    void needParameterChanged(QPointer<QObject> obj, qreal val) override;
    void needIdChanged(QPointer<QObject> ptr, QUuid id = QUuid::createUuid()) override;

public slots:
    void setControlableParameters(const QString &key, qreal value) override;

private:
    bool m_clickLatch = false;
};
