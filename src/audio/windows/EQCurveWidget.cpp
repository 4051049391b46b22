/*
 * Paints an equaliser's response curve over a grid and turns mouse drags into requests for band
 * changes. Painting, hit testing and dragging share one mapping, EqDisplayCurve's functions fed
 * with the current size(), so a marker is grabbed where it was drawn. A left press stores the hit
 * band in m_dragIndex, moves with the button held emit bandDragged, and a release clears the
 * index.
 */
#include "audio/windows/EQCurveWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

EQCurveWidget::EQCurveWidget(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(400, 200);
    // Moves then arrive with no button held too, which is why mouseMoveEvent tests the button
    // itself.
    setMouseTracking(true);
}

void EQCurveWidget::setBands(const QList<EQBand> &bands)
{
    m_bands = bands;
    update();
}

QPointF EQCurveWidget::freqGainToPoint(double frequency, double gain) const
{
    return EqDisplayCurve::freqGainToPoint(frequency, gain, size());
}

EqDisplayCurve::FreqGain EQCurveWidget::pointToFreqGain(const QPointF &point) const
{
    return EqDisplayCurve::pointToFreqGain(point, size());
}

int EQCurveWidget::hitTest(const QPointF &point) const
{
    return EqDisplayCurve::hitTest(m_bands, point, size());
}

void EQCurveWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragIndex = hitTest(event->position());
}

void EQCurveWidget::mouseMoveEvent(QMouseEvent *event)
{
    // For a move event button() is NoButton, so the held buttons come from buttons(). A negative
    // index means that no drag is under way.
    if (m_dragIndex < 0 || !(event->buttons() & Qt::LeftButton))
        return;
    const EqDisplayCurve::FreqGain fg = pointToFreqGain(event->position());
    // Qt keeps sending moves to the pressed widget when the pointer leaves it, so the values are
    // held to the axis limits.
    const double f = std::clamp(fg.frequency, EqDisplayCurve::kMinFrequency, EqDisplayCurve::kMaxFrequency);
    const double g = std::clamp(fg.gain, -EqDisplayCurve::kMaxGain, EqDisplayCurve::kMaxGain);
    emit bandDragged(m_dragIndex, float(f), float(g));
}

void EQCurveWidget::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event);
    // Releasing any button ends the drag, even while the left one is still down.
    m_dragIndex = -1;
}

void EQCurveWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    using namespace EqDisplayCurve;
    const int w = width();
    const int h = height();
    const double m = kMargin;

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(40, 40, 40));

    p.setPen(QPen(QColor(60, 60, 60), 1));
    for (int f : kGridFrequencies) {
        const double x = freqGainToPoint(f, 0.0).x();
        p.drawLine(QPointF(x, m), QPointF(x, h - m));
    }
    for (int g = -24; g <= 24; g += 6) {
        const double y = freqGainToPoint(kMinFrequency, g).y();
        p.drawLine(QPointF(m, y), QPointF(w - m, y));
    }

    p.setPen(QPen(QColor(80, 80, 80), 1));
    const double zeroY = freqGainToPoint(kMinFrequency, 0.0).y();
    p.drawLine(QPointF(m, zeroY), QPointF(w - m, zeroY));

    if (!m_bands.isEmpty()) {
        const QList<QPointF> points = curvePoints(m_bands, size());
        QPainterPath path;
        for (int i = 0; i < points.size(); ++i) {
            if (i == 0)
                path.moveTo(points[i]);
            else
                path.lineTo(points[i]);
        }
        p.setPen(QPen(QColor(100, 180, 255, 200), 2));
        p.setBrush(QColor(100, 180, 255, 30));
        // The path is left open; filling joins its last point to its first, so the tint lies
        // between the curve and that straight line.
        p.drawPath(path);

        QFont markerFont(QStringLiteral("sans-serif"), 9);
        markerFont.setBold(true);
        p.setFont(markerFont);
        for (int i = 0; i < m_bands.size(); ++i) {
            const EQBand &band = m_bands[i];
            // A disabled band keeps its marker while its gain is not 0. Skipping a band does not
            // renumber the others.
            if (!band.enabled && band.gain == 0.0f)
                continue;
            const QPointF c = freqGainToPoint(band.frequency, band.gain);
            p.setPen(QPen(Qt::black, 2));
            p.setBrush(QColor(255, 200, 50));
            p.drawEllipse(c, 6.0, 6.0);
            p.setPen(Qt::white);
            p.drawText(QRectF(c.x() + 8, c.y() - 8, 20, 16), Qt::AlignCenter, QString::number(i + 1));
        }
        p.setBrush(Qt::NoBrush);
    }

    p.setPen(QColor(180, 180, 180));
    p.setFont(QFont(QStringLiteral("sans-serif"), 8));
    p.drawText(QRectF(0, 0, m, h), Qt::AlignCenter, QStringLiteral("dB"));
    for (int f : kGridFrequencies) {
        const double x = freqGainToPoint(f, 0.0).x();
        p.drawText(QRectF(x - 20, h - 28, 40, 28), Qt::AlignCenter, frequencyLabel(f));
    }
}
