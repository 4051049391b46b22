/*
 * Shows a time that is refreshed once a second by a timer the widget owns. Each tick runs
 * showTime(), which asks the time source or the system clock, formats the result and hands it to
 * the LCD. A background picture is kept separately and goes into both the palette and the paint
 * step.
 */
#include "core/controls/DigitalClock.h"

#include <QPainter>
#include <QPalette>
#include <QTimer>

DigitalClock::DigitalClock(QWidget *parent)
    : QLCDNumber(parent)
{
    setSegmentStyle(QLCDNumber::Filled);

    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &DigitalClock::showTime);
    m_timer->start(1000);

    showTime();
    setContextMenuPolicy(Qt::NoContextMenu);
    setWindowTitle(tr("Digital Clock"));
    resize(150, 60);
}

void DigitalClock::setBackground(const QPixmap &background)
{
    m_background = background;
    installBackgroundBrush();
    update();
}

void DigitalClock::setScaledContents(bool scaled)
{
    m_scaledContents = scaled;
    installBackgroundBrush();
    update();
}

void DigitalClock::setTimeSource(TimeSource source)
{
    m_timeSource = std::move(source);
    // Refreshes at once, so the old source's time does not stay up until the next tick.
    showTime();
}

QTime DigitalClock::currentTime() const
{
    return m_timeSource ? m_timeSource() : QTime::currentTime();
}

QString DigitalClock::timeText(const QTime &time)
{
    QString text = time.toString(QStringLiteral("hh:mm"));
    // 12:34:56 gives "12 34" and 12:34:57 gives "12:34". The size test keeps the index valid for
    // an empty text.
    if (time.second() % 2 == 0 && text.size() > 2)
        text[2] = QLatin1Char(' ');
    return text;
}

void DigitalClock::showTime()
{
    m_text = timeText(currentTime());
    display(m_text);
}

void DigitalClock::installBackgroundBrush()
{
    QPalette pal = palette();
    if (m_background.isNull()) {
        pal.setBrush(QPalette::All, QPalette::Window, QPalette().brush(QPalette::Window));
        setPalette(pal);
        return;
    }
    const QPixmap picture = m_scaledContents
        ? m_background.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
        : m_background;
    pal.setBrush(QPalette::All, QPalette::Window, QBrush(picture));
    setPalette(pal);
}

void DigitalClock::paintEvent(QPaintEvent *event)
{
    if (!m_background.isNull()) {
        QPainter painter(this);
        painter.drawPixmap(rect(), m_background);
    }
    // The base class paints after the picture, so the digits lie on top.
    QLCDNumber::paintEvent(event);
}
