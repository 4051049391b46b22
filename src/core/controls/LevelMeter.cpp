/*
 * Paints a level bar with a text band whose number lags behind the bar. setValue() stores a
 * reading and requests a paint; painting draws the bar, then the band, and emits the level. The
 * text is formatted from the highest level seen since the last formatting, so the paint count, not
 * a clock, decides how long a peak is held. setValue() keeps requesting paints for an unchanged
 * reading until that peak has dropped.
 */
#include "core/controls/LevelMeter.h"

#include "core/controls/LevelMeterScale.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
// The text is formatted once every this many paints.
constexpr int LabelPaintCycle = 11;
// After a drop, the first formatting may still show the old peak and only the second shows the
// level. These come within 11 and 22 paints, hence two cycles.
static_assert(LevelMeter::SettleReadings >= 2 * LabelPaintCycle);
} // namespace

LevelMeter::LevelMeter(QWidget *parent)
    : QWidget(parent)
{
    update();
}

QSize LevelMeter::sizeHint() const
{
    return m_horizontal ? QSize(700, 20) : QSize(90, 700);
}

QSize LevelMeter::minimumSizeHint() const
{
    return m_horizontal ? QSize(5, 20) : QSize(20, 5);
}

void LevelMeter::setValue(double amplitude)
{
    const LevelMeterScale::Reading reading = LevelMeterScale::readingFor(amplitude, m_dbOffset);
    // The same reading repaints only while the held peak still has to fall
    // back to it.
    if (reading.level == m_level && reading.levelDb == m_levelDb && (m_clip || !reading.clip) && labelSettled())
        return;
    m_level = reading.level;
    m_levelDb = reading.levelDb;
    // Clipping is latched: a quieter reading leaves it set, and only a left click clears it.
    if (reading.clip)
        m_clip = true;
    update();
}

void LevelMeter::settle()
{
    // Reset even when the text is already right, or the next formatting would bring the old peak
    // back.
    m_peak = m_level;
    if (m_labelPeak == m_level)
        return;
    m_labelPeak = m_level;
    m_labelText = LevelMeterScale::labelText(m_level, m_dbOffset, m_horizontal, m_width, m_height);
    update();
}

void LevelMeter::setHorizontal(bool horizontal)
{
    m_horizontal = horizontal;
}

void LevelMeter::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_height = height();
    m_width = width();
    // Painting uses this cached thickness, so it must be worked out before the text and the
    // repaint that follow.
    m_bandSize = LevelMeterScale::bandSize(m_horizontal, m_width, m_height);
    // The held text, laid out for the new size.
    if (m_labelPeak >= 0.0)
        m_labelText = LevelMeterScale::labelText(m_labelPeak, m_dbOffset, m_horizontal, m_width, m_height);
    update();
}

void LevelMeter::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_clip = false;
    repaint();
}

void LevelMeter::paintEvent(QPaintEvent *)
{
    // The bar goes first because it fills the whole background; the text band then covers any part
    // of the bar that reaches under it.
    paintBar();
    paintLabel();
    emit valueChanged(m_level);
}

void LevelMeter::paintBar()
{
    QPainter painter(this);
    painter.setWindow(rect());
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setBrush(m_backgroundColor);
    painter.drawRect(rect());

    const double fraction = LevelMeterScale::barFraction(m_levelDb, m_dbOffset, m_scaleExponent);
    // The gradient spans the meter, not the bar, so a short bar shows only its low colours. At
    // height 700 with a band of 20 it runs from y = 20 to 680, with the middle colour at 86 and
    // the bottom colour from 482 down.
    QLinearGradient gradient;
    if (m_horizontal) {
        gradient = QLinearGradient(0, 0, m_width - m_bandSize, 0);
        gradient.setColorAt(1.0, m_topColor);
        gradient.setColorAt(0.7, m_middleColor);
        gradient.setColorAt(0.4, m_bottomColor);
    } else {
        gradient = QLinearGradient(0, m_bandSize, 0, m_height - m_bandSize);
        gradient.setColorAt(0.0, m_topColor);
        gradient.setColorAt(0.1, m_middleColor);
        gradient.setColorAt(0.7, m_bottomColor);
    }
    gradient.setSpread(QGradient::PadSpread);
    m_barRect = LevelMeterScale::barRect(fraction, m_horizontal, m_width, m_height, m_bandSize);
    if (!m_barRect.isEmpty()) {
        painter.setBrush(gradient);
        painter.drawRect(m_barRect);
    }

    painter.setPen(QPen(Qt::gray, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // Ten intervals need eleven lines, so the loop includes the last index.
    for (int i = 0; i <= m_tickCount; ++i) {
        const int at =
            LevelMeterScale::tickPosition(i, m_tickCount, m_horizontal, m_width, m_height, m_bandSize);
        if (m_horizontal)
            painter.drawLine(at, 0, at, int(m_height - 2));
        else
            painter.drawLine(0, at, int(m_width - 2), at);
    }
}

void LevelMeter::paintLabel()
{
    QPainter painter(this);
    painter.setWindow(rect());
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF band = LevelMeterScale::textRect(m_horizontal, m_width, m_height, m_bandSize);
    painter.setBrush(m_clip ? Qt::red : Qt::black);
    painter.drawRect(band);

    m_peak = std::max(m_peak, m_level);
    // The counter starts at 0, so the first paint formats a text. If the level falls from 0.8 to
    // 0.2 within a cycle, the next formatting shows 0.8 and the one after it 0.2.
    if (m_paintCounter == 0) {
        m_labelText = LevelMeterScale::labelText(m_peak, m_dbOffset, m_horizontal, m_width, m_height);
        m_labelPeak = m_peak;
        // Restarting from the current level rather than zero is what lets labelSettled() become
        // true.
        m_peak = m_level;
    }

    // Without a band there is no room for text (and no valid font size).
    if (m_bandSize > 0) {
        painter.setPen(QPen(m_textColor, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(m_bandSize / 2);
        font.setWeight(QFont::Bold);
        font.setItalic(false);
        painter.setFont(font);
        painter.drawText(band, Qt::AlignCenter, m_labelText);
    }

    m_paintCounter = (m_paintCounter + 1) % LabelPaintCycle;
}
