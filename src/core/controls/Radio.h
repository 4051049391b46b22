#pragma once

#include "core/OrvBase.h"

#include <QRadioButton>

// Radio button with the framework interface: a controllable value sent to its
// object name checks it (value > 0) or unchecks it where its group allows.
class Radio : public QRadioButton, public OrvBase
{
    Q_OBJECT
public:
    explicit Radio(QWidget *parent = nullptr);

    QMap<QString, QPointer<QObject>> getControlableParameters() override;

signals:
    void needParameterChanged(QPointer<QObject> obj, qreal val) override;
    void needIdChanged(QPointer<QObject> ptr, QUuid id = QUuid::createUuid()) override;

public slots:
    void setControlableParameters(const QString &key, qreal value) override;

private:
    bool m_clickLatch = false;
};
