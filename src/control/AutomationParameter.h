#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

// One automatable parameter as the automation registry keeps it: a fader of
// a strip or a global button.
struct AutomationParameter
{
    QString key;
    QString label;
    QString domain;
    QString target;
    double minimum = 0;
    double maximum = 1;
    QPointer<QObject> object;
    std::function<void()> trigger;
};
