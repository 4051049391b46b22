#pragma once

#include <QLoggingCategory>

// The interface manager writes its info lines to Qt's default category; with
// qCInfo(dmxDefaultCategory) the line is only built when that level is on.
inline const QLoggingCategory &dmxDefaultCategory()
{
    return *QLoggingCategory::defaultCategory();
}
