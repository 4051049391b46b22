#pragma once

// What the running-order dock's tests share: a clock stepped by hand and
// the dock's buttons found by their text.

#include "windows/runningorder/ConduiteDeclarationDock.h"

#include <QDateTime>
#include <QPushButton>

// Both times of the dock, stepped by hand.
class StepClock : public ConduiteDeclarationClock
{
public:
    QDateTime base{QDate(2026, 3, 14), QTime(20, 31, 7)};
    qint64 ms = 0;
    QDateTime localNow() const override { return base.addMSecs(ms); }
    qint64 monotonicMs() const override { return ms; }
};

inline QPushButton *button(ConduiteDeclarationDock *dock, const QString &text)
{
    for (QPushButton *found : dock->findChildren<QPushButton *>()) {
        if (found->text() == text)
            return found;
    }
    return nullptr;
}
