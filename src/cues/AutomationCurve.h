#pragma once

#include "cues/AutomationPoint.h"

#include <QList>
#include <QString>

// How the curve editor shows a curve's values; no effect on playback.
// Stored as "absolute", "percent", "db".
enum AutomationDisplayMode { DisplayAbsolute = 0, DisplayPercent = 1, DisplayDb = 2 };

// The points driving one automation parameter, sorted by time.
struct AutomationCurve
{
    QString oscAddress; // the parameter's automation key, equal to the curve's key in the clip
    QList<AutomationPoint> points;
    AutomationDisplayMode displayMode = DisplayAbsolute;

    bool operator==(const AutomationCurve &other) const = default;
};
