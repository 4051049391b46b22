/*
 * Draws a rotary knob in a fixed 200 by 200 coordinate system and turns vertical drags and wheel
 * movement into values. Painting derives arc and needle from the current value and stores the
 * arc's span in m_angleSpan; the next wheel step starts from that span, while a drag starts from
 * value() itself. The static helpers hold the arithmetic and touch no widget state. The pointer
 * handlers accept their events without calling QDial's, so its own mouse and wheel handling does
 * not run.
 */
#include "core/controls/Potentiometer.h"

#include <QGuiApplication>
#include <QLineF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

Potentiometer::Potentiometer(QWidget *parent)
    : QDial(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

QSize Potentiometer::sizeHint() const
{
    return QSize(200, 200);
}

QSize Potentiometer::minimumSizeHint() const
{
    return QSize(20, 20);
}

double Potentiometer::valueFraction(int value, int minimum, int maximum)
{
    // Subtracted in 64 bits, since the distance between two ints may not fit in an int.
    const qint64 range = qint64(maximum) - minimum;
    return range == 0 ? 0.0 : double(value) / double(range);
}

int Potentiometer::angleSpanFor(double fraction)
{
    return int(fraction * FullSpan);
}

float Potentiometer::needleAngle(double fraction)
{
    // A fraction of 0.5 gives 225 - 135 = 90, which QLineF takes as straight up.
    return 225.0f - 270.0f * float(fraction);
}

int Potentiometer::dragStep(int lastY10, int y10, bool fine)
{
    const int delta = y10 - lastY10;
    return -(fine ? delta / 10 : delta);
}

int Potentiometer::wheelDelta(int angleDeltaY, bool fine)
{
    // Rounding keeps small touchpad deltas alive: 5 becomes 1 with fine, where integer division
    // would give 0.
    return fine ? int(std::lround(angleDeltaY / 10.0)) : angleDeltaY;
}

bool Potentiometer::wheelStep(int angleSpan, int delta, int minimum, int maximum, int *newSpan, int *newValue)
{
    // A positive delta lengthens the negative span. With a range of 0 to 1000, -2160 and a delta
    // of 120 give -2280 and the value 1000 * -2280 / -4320 = 527. At the limit of -4336 the result
    // is 1003, which setValue bounds to the maximum.
    const int diff = angleSpan - delta;
    if (diff < WheelSpanLimit || diff > 0)
        return false;
    *newSpan = diff;
    *newValue = int((qint64(maximum) - minimum) * diff / FullSpan);
    return true;
}

void Potentiometer::paintEvent(QPaintEvent *)
{
    const double fraction = valueFraction(value(), minimum(), maximum());
    const QRect area(0, 0, 200, 200);

    {
        // Each layer paints in its own scope because a widget can have only one active painter at
        // a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setWindow(area);
        QLinearGradient gradient(0, 0, 200, 200);
        gradient.setColorAt(0, Qt::green);
        gradient.setColorAt(1, Qt::yellow);
        painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(gradient);
        m_angleSpan = angleSpanFor(fraction);
        painter.drawPie(area, m_startAngle, m_angleSpan);
    }
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setWindow(area);
        QRadialGradient gradient(60, 100, 75);
        gradient.setColorAt(0, Qt::white);
        gradient.setColorAt(1, Qt::gray);
        painter.setPen(QPen(Qt::black, 4, Qt::DotLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(gradient);
        painter.drawEllipse(QRect(40, 40, 120, 120));
    }
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setWindow(area);
        painter.setPen(QPen(Qt::red, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QLineF needle(QPointF(100, 100), QPointF(160, 100));
        needle.setAngle(needleAngle(fraction));
        painter.drawLine(needle);
    }
}

void Potentiometer::mousePressEvent(QMouseEvent *event)
{
    m_lastY = qRound(10 * event->position().y());
    m_pressPosition = event->globalPosition().toPoint();
    setCursor(Qt::BlankCursor);
    event->accept();
    emit sliderPressed();
}

void Potentiometer::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    // Only a held button drags, even with mouse tracking on.
    if (event->buttons() == Qt::NoButton)
        return;
    const int y10 = qRound(10 * event->position().y());
    const bool fine = QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    const int step = dragStep(m_lastY, y10, fine);
    m_lastY = y10;
    // Added in 64 bits and clamped before the cast, so a step near the int limits cannot wrap
    // round.
    const qint64 target = qint64(value()) + step;
    setValue(int(std::clamp<qint64>(target, minimum(), maximum())));
}

void Potentiometer::mouseReleaseEvent(QMouseEvent *event)
{
    setCursor(Qt::ArrowCursor);
    // The pointer was hidden while it travelled; it reappears where the press began.
    QCursor::setPos(m_pressPosition);
    event->accept();
    emit sliderReleased();
}

void Potentiometer::wheelEvent(QWheelEvent *event)
{
    const bool fine = event->modifiers().testFlag(Qt::ControlModifier);
    const int delta = wheelDelta(event->angleDelta().y(), fine);
    int span = 0;
    int newValue = 0;
    if (wheelStep(m_angleSpan, delta, minimum(), maximum(), &span, &newValue)) {
        m_angleSpan = span;
        setValue(newValue);
        update();
    }
    event->accept();
}
