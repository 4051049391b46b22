#pragma once

#include "core/OrvBase.h"

#include <QDoubleSpinBox>

// Spin box with the framework interface: a controllable value sent to its
// object name becomes its value, limited to the spin box's own range.
class DoubleSpinBox : public QDoubleSpinBox, public OrvBase
{
    Q_OBJECT
public:
    explicit DoubleSpinBox(QWidget *parent = nullptr);

    QMap<QString, QPointer<QObject>> getControlableParameters() override;

signals:
    void needParameterChanged(QPointer<QObject> obj, qreal val) override;
    void needIdChanged(QPointer<QObject> ptr, QUuid id = QUuid::createUuid()) override;

public slots:
    void setControlableParameters(const QString &key, qreal value) override;
};
