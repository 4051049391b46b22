#pragma once

#include <QIcon>
#include <QPainterPath>
#include <QPixmap>
#include <QRectF>
#include <QSize>

class QPainter;

namespace Orvalis::Light {

// Size of the fade-curve pictures, also used for an invalid size.
inline constexpr QSize FadeCurveIconSize{64, 24};

// A transparent pixmap of the size (64 x 24 when either side is negative).
QPixmap blankFadeCurvePixmap(const QSize &size);
// Where the curve is drawn on a pixmap of that size.
QRectF fadeCurveRect(const QSize &pixmapSize);
// The left and bottom axes of the curve rectangle.
void drawFadeCurveAxes(QPainter &painter, const QRectF &rect);
// The curve through 49 points of its progress, bottom-left to top-right.
QPainterPath fadeCurvePath(int curve, const QRectF &rect);

// The picture of one FadeCurve type: light stroke and end dots.
QIcon fadeCurveIcon(int curve, const QSize &size = FadeCurveIconSize);
// The picture of "the default curve of the preferences": a dashed grey
// diagonal and a blue tick ending in an arrow head.
QIcon defaultFadeCurveIcon(const QSize &size = FadeCurveIconSize);

} // namespace Orvalis::Light
