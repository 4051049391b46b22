#pragma once

// The curve editor's arithmetic without a widget: value limits and display
// units, the mapping between canvas pixels and (time, value), hit tests and
// the placing of pasted points.

#include "cues/AutomationClip.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

// Where a canvas position lands: a point, one of its handles, or a marker.
enum CurveHitKind {
    HitNone = 0,
    HitPoint = 1,
    HitHandleIn = 2,
    HitHandleOut = 3,
    HitMarkerIn = 4,
    HitMarkerOut = 5,
    HitMarkerLoopStart = 6,
    HitMarkerLoopEnd = 7,
    HitMarkerPlay = 8
};

// The bound parameter's range and kind (AutomationParameter::ValueType).
// Without a parameter, values lie in 0..1.
struct CurveValueLimits
{
    bool hasParameter = false;
    int kind = 0;
    double minimum = 0.0;
    double maximum = 1.0;
};

// What the canvas shows: the pointers stay owned by the caller and must
// outlive the view.
struct CurveView
{
    QRectF canvas;
    const AutomationClip *clip = nullptr;
    const QList<AutomationPoint> *points = nullptr; // the current curve's
    const QList<int> *selection = nullptr;
    CurveValueLimits value;
    AutomationDisplayMode mode = DisplayAbsolute; // the effective one
    double playback = 0.0;
    bool bound = false; // a cell is bound
};

struct CurvePosition
{
    double time = 0.0;
    double value = 0.0;
};

struct CurveHit
{
    CurveHitKind kind = HitNone;
    int index = -1;
};

struct HandleHit
{
    int index = -1;
    bool outgoing = false;
};

struct DisplayRange
{
    double low = 0.0;
    double high = 1.0;
};

// Where copied points land: the copies with their new times, and the
// targets before any shift off an occupied time.
struct PastePlan
{
    QList<AutomationPoint> added;
    QList<double> targets;
};

// The curve the editor shows: the address's, else the primary, else the
// first; null when the clip has none of them.
const AutomationCurve *currentCurve(const AutomationClip &clip, const QString &address);
// Builds the view; the effective display mode comes from the current curve.
CurveView makeCurveView(const QRectF &canvas, const AutomationClip &clip, const QString &address,
                        const CurveValueLimits &value, const QList<int> &selection, double playback, bool bound);

// Limited to the parameter's range (0..1 without one); booleans snap to 0
// or 1, integers and enumerations round half away from zero.
double clampValue(const CurveValueLimits &limits, double value);
double toDisplayValue(const CurveValueLimits &limits, AutomationDisplayMode mode, double value);
double fromDisplayValue(const CurveValueLimits &limits, AutomationDisplayMode mode, double display);
QString formatValue(const CurveValueLimits &limits, AutomationDisplayMode mode, double value);
DisplayRange displayRange(const CurveValueLimits &limits, AutomationDisplayMode mode);
// The parameter value at the middle of the value axis, which is linear in
// display units (about -50 dB, not -6 dB, on a dB axis).
double axisMiddleValue(const CurveValueLimits &limits, AutomationDisplayMode mode);
bool isDisplayModeAllowed(const CurveValueLimits &limits, const QString &address, int mode);
AutomationDisplayMode effectiveDisplayMode(const CurveValueLimits &limits, const QString &address,
                                           AutomationDisplayMode stored);

// The clip's time limit for points and markers: its duration, at least 1 ms.
double editDuration(const AutomationClip &clip);
// The time axis: the clip's duration, at least 1 s.
double visibleDuration(const AutomationClip &clip);
// Curves sorted with no negative time (points past the end stay there, where
// they do not play), markers ordered inside 0..duration; only the
// current curve's values are limited to the bound parameter, so a clip's
// other curves keep their own units.
void normaliseClip(AutomationClip &clip, const QString &currentAddress, const CurveValueLimits &limits);

QRectF plotRect(const QRectF &canvas);
QPointF toPixel(const CurveView &view, double time, double value);
CurvePosition fromPixel(const CurveView &view, const QPointF &position);
QPointF handlePixel(const CurveView &view, const AutomationPoint &point, bool outgoing);
double markerTime(const CurveView &view, CurveHitKind marker);

// How far a point's drawing reaches around its centre: its circle, a
// handle's square and the pens, in pixels.
constexpr double kPointReach = 10.0;

// The canvas area drawn differently after than before, for two views of the
// same canvas and address: empty when nothing drawn changed; the whole
// canvas when the time or value axis, a marker, the display or a selection
// is involved; else the strip over the current curve's changed points and
// their neighbours (what a recorded point changes), handles included.
QRectF changedArea(const CurveView &before, const CurveView &after);

// Indices of the first and last point, inclusive.
struct PointSpan
{
    qsizetype first = 0;
    qsizetype last = -1;
};
// The points whose drawing (circle, handles, segments to their neighbours)
// can reach into the area: all of them when the curve has an enabled handle,
// is out of time order or the view has a selection.
PointSpan pointsReaching(const CurveView &view, const QList<AutomationPoint> &points, const QRectF &area);

int pointAt(const CurveView &view, const QPointF &position);
HandleHit handleAt(const CurveView &view, const QPointF &position);
CurveHitKind markerAt(const CurveView &view, const QPointF &position);
CurveHit hitTest(const CurveView &view, const QPointF &position);

// Whole milliseconds, half away from zero, never negative (0 when not a number).
double roundedTime(double time);
// Equal within 1e-12 relative to 1 + the times.
bool sameTime(double a, double b);

// Places the clipboard's points so that the first lands on the playhead:
// those beyond the duration are dropped, an occupied time moves 1 ms on.
PastePlan planPaste(const QList<AutomationPoint> &clipboard, const QList<AutomationPoint> &curve,
                    double playhead, double duration);
