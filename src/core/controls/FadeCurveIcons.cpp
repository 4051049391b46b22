/*
 * Draws small icons of fade curves on transparent pixmaps. Both icon functions take the same
 * route: a blank pixmap, an inset rectangle, the axes, then a path sampled from
 * FadeCurve::apply(). The default icon always uses the linear curve and adds a tick with an arrow
 * head.
 */
#include "core/controls/FadeCurveIcons.h"

#include "base/FadeCurve.h"

#include <QPainter>
#include <QPen>

namespace Orvalis::Light {

namespace {

const QColor kAxesColour(150, 150, 150, 120);
const QColor kCurveColour(245, 245, 245);
const QColor kDefaultCurveColour(185, 185, 185, 200);
const QColor kMarkerColour(105, 190, 255);
constexpr int kPathSteps = 48;
constexpr double kDotDiameter = 3.0;

// Maps progress to pixels, with y flipped because it grows downwards. In the rectangle (4, 3, 56 x
// 18), t = 0.5 with a progress of 0.5 lands at (32, 12).
QPointF curvePoint(int curve, const QRectF &rect, double t)
{
    return {rect.x() + t * rect.width(), rect.bottom() - FadeCurve::apply(t, curve) * rect.height()};
}

} // namespace

QPixmap blankFadeCurvePixmap(const QSize &size)
{
    QPixmap pixmap(size.width() < 0 || size.height() < 0 ? FadeCurveIconSize : size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QRectF fadeCurveRect(const QSize &pixmapSize)
{
    const int w = pixmapSize.width() - 8;
    const int h = pixmapSize.height() - 6;
    // The margins leave room for the stroke and end dots: 64 x 24 gives 56 x 18 at (4, 3). Sides
    // that would reach zero or less become 1, so the rectangle is never empty.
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
    // Starting at t = 0 and adding 48 segments puts the last point exactly at t = 1.
    QPainterPath path(curvePoint(curve, rect, 0.0));
    for (int i = 1; i <= kPathSteps; ++i)
        path.lineTo(curvePoint(curve, rect, double(i) / kPathSteps));
    return path;
}

QIcon fadeCurveIcon(int curve, const QSize &size)
{
    QPixmap pixmap = blankFadeCurvePixmap(size);
    {
        // The inner scope ends the painter before the pixmap is copied into the icon.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QRectF rect = fadeCurveRect(pixmap.size());
        drawFadeCurveAxes(painter, rect);

        painter.setPen(QPen(kCurveColour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(fadeCurvePath(curve, rect));

        // Without a pen the dots keep their 3-pixel diameter; an outline would widen them.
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

QIcon defaultFadeCurveIcon(const QSize &size)
{
    QPixmap pixmap = blankFadeCurvePixmap(size);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QRectF rect = fadeCurveRect(pixmap.size());
        drawFadeCurveAxes(painter, rect);

        QPen dashed(kDefaultCurveColour, 1.6, Qt::DashLine, Qt::RoundCap);
        painter.setPen(dashed);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(fadeCurvePath(FadeCurve::Linear, rect));

        const auto at = [&rect](double fx, double fy) {
            return QPointF(rect.x() + fx * rect.width(), rect.bottom() - fy * rect.height());
        };
        // Equal fractions put the tick's start on the diagonal; it then dips below the line and
        // rises above it.
        const QPointF a = at(0.68, 0.68);
        const QPointF b = at(0.84, 0.42);
        const QPointF c = at(0.98, 0.86);
        painter.setPen(QPen(kMarkerColour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(a, b);
        painter.drawLine(b, c);

        painter.setPen(Qt::NoPen);
        painter.setBrush(kMarkerColour);
        // The head's offsets are in pixels, so it keeps its size when the icon grows, with its tip
        // at the end of the tick.
        const QPointF head[] = {c, QPointF(c.x() - 4.0, c.y() - 1.5), QPointF(c.x() - 1.8, c.y() + 3.0)};
        painter.drawPolygon(head, 3);
    }
    return QIcon(pixmap);
}

} // namespace Orvalis::Light
