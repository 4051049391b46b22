#pragma once

#include "core/OrvBase.h"

#include <QLabel>

// Label with the framework interface. Its text comes from controllable keys
// (MIDI, OSC, automation), so it shows plain text only, never markup. The key
// alone shows the value as a number; "name/text" shows the text.
class Label : public QLabel, public OrvBase
{
    Q_OBJECT
public:
    explicit Label(QWidget *parent = nullptr);

    QMap<QString, QPointer<QObject>> getControlableParameters() override;

signals:
    void needParameterChanged(QPointer<QObject> obj, qreal val) override;
    void needIdChanged(QPointer<QObject> ptr, QUuid id = QUuid::createUuid()) override;

public slots:
    void setControlableParameters(const QString &key, qreal value) override;
};
