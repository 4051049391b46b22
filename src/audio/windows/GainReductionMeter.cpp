/*
 * Turns a gain change in dB into a positive reduction of 0 to 30 and paints it as a bar with its
 * figure. setGainReduction stores the value and asks for a repaint only when it changed;
 * paintEvent takes height and colour from the two static helpers.
 */
#include "audio/windows/GainReductionMeter.h"

#include <QPainter>

namespace {
constexpr float kRange = 30.0f;
}

GainReductionMeter::GainReductionMeter(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(40, 200);
}

void GainReductionMeter::setGainReduction(float dB)
{
    float value = 0.0f;
    // Zero, positive and NaN input match neither branch and show as 0.
    if (dB <= -kRange)
        value = kRange;
    else if (dB < 0.0f)
        value = -dB;
    // The same reduction draws the same bar and text.
    if (value == m_value)
        return;
    m_value = value;
    update();
}

int GainReductionMeter::barHeight(float value, int h)
{
    const float e = value / kRange;
    const int full = h - 8;
    // At h = 200, 15 dB gives 96 of 192 pixels.
    return e > 1.0f ? full : int(full * e);
}

QColor GainReductionMeter::barColor(float value)
{
    const float e = value / kRange;
    if (e < 0.3f)
        return QColor(100, 255, 100);
    if (e < 0.7f)
        return QColor(255, 255, 100);
    return QColor(255, 50, 50);
}

void GainReductionMeter::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    const int w = width();
    const int h = height();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(30, 30, 30));

    p.setPen(QPen(QColor(60, 60, 60), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(4, 4), QPoint(w - 5, h - 5)));

    const QRect bar(QPoint(5, 5), QPoint(w - 6, barHeight(m_value, h) + 3));
    // The top is 5 and the bottom barHeight + 3, so heights below 2 leave nothing to fill.
    if (bar.isValid())
        p.fillRect(bar, barColor(m_value));

    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("sans-serif"), 9));
    p.drawText(rect(), Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("%1 dB").arg(double(m_value), 0, 'f', 1));
}
