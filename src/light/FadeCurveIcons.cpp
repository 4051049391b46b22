/*
 * Draws a small icon of a fade curve on a transparent pixmap: two axis lines, the curve itself,
 * and a dot at each end. One helper maps a curve position to pixel coordinates, and both the path
 * and the dots use it, so the dots sit exactly on the line's ends. The drawing area is derived
 * from the pixmap's real size, not from the requested one.
 */
#include "light/FadeCurveIcons.h"

#include "core/FadeCurve.h"

#include <QPainter>
#include <QPen>

namespace Orvalis::Light {

namespace {

const QColor kAxesColour(150, 150, 150, 120);
const QColor kCurveColour(245, 245, 245);
constexpr int kPathSteps = 48;
constexpr double kDotDiameter = 3.0;

QPointF curvePoint(int curve, const QRectF &rect, double t)
{
    // Pixel y grows downwards, so the level is subtracted from the bottom edge: level 0 lies on
    // the bottom axis, level 1 on the top edge.
    return {rect.x() + t * rect.width(), rect.bottom() - FadeCurve::apply(t, curve) * rect.height()};
}

} // namespace

QPixmap blankFadeCurvePixmap(const QSize &size)
{
    // A default QSize is -1 by -1 and so takes the standard icon size.
    QPixmap pixmap(size.width() < 0 || size.height() < 0 ? FadeCurveIconSize : size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QRectF fadeCurveRect(const QSize &pixmapSize)
{
    // Leaves 4 pixels left and right, 3 above and below: 32 by 24 gives a 24 by 18 area. Tiny
    // pixmaps still get a 1 pixel side.
    const int w = pixmapSize.width() - 8;
    const int h = pixmapSize.height() - 6;
    return QRectF(4, 3, w > 0 ? w : 1, h > 0 ? h : 1);
}

void drawFadeCurveAxes(QPainter &painter, const QRectF &rect)
{
    painter.setPen(QPen(kAxesColour, 1, Qt::SolidLine));
    painter.drawLine(rect.bottomLeft(), rect.topLeft());
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

QPainterPath fadeCurvePath(int curve, const QRectF &rect)
{
    QPainterPath path(curvePoint(curve, rect, 0.0));
    // Counting in integers makes the last step 48/48, exactly 1.0, so the path ends where the end
    // dot is drawn.
    for (int i = 1; i <= kPathSteps; ++i)
        path.lineTo(curvePoint(curve, rect, double(i) / kPathSteps));
    return path;
}

QIcon fadeCurveIcon(int curve, const QSize &size)
{
    QPixmap pixmap = blankFadeCurvePixmap(size);
    {
        // The inner scope ends the painter before the pixmap is handed to the icon.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QRectF rect = fadeCurveRect(pixmap.size());
        drawFadeCurveAxes(painter, rect);

        painter.setPen(QPen(kCurveColour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(fadeCurvePath(curve, rect));

        painter.setPen(Qt::NoPen);
        painter.setBrush(kCurveColour);
        const double r = kDotDiameter / 2;
        for (const double t : {0.0, 1.0}) {
            const QPointF centre = curvePoint(curve, rect, t);
            painter.drawEllipse(QRectF(centre.x() - r, centre.y() - r, kDotDiameter, kDotDiameter));
        }
    }
    return QIcon(pixmap);
}

} // namespace Orvalis::Light
