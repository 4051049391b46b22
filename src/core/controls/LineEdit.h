#pragma once

#include "core/OrvBase.h"

#include <QLineEdit>

// Line edit with the framework interface. The key alone sets the value as a
// number; "name/text" sets the text. Not automatable until its owner says so.
class LineEdit : public QLineEdit, public OrvBase
{
    Q_OBJECT
public:
    explicit LineEdit(QWidget *parent = nullptr);

    QMap<QString, QPointer<QObject>> getControlableParameters() override;

signals:
    void needParameterChanged(QPointer<QObject> obj, qreal val) override;
    void needIdChanged(QPointer<QObject> ptr, QUuid id = QUuid::createUuid()) override;

public slots:
    void setControlableParameters(const QString &key, qreal value) override;
};
