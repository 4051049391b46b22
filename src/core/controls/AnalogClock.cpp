/*
 * Paints a round clock on a face of 200 by 200 units that is scaled to the widget, so the numbers
 * in the drawing code hold for any widget size. The timer and some of the setters ask for a
 * repaint; paintEvent() then reads currentTime() once and the static angle functions turn that one
 * time into the three hand rotations. resizeEvent() cuts the widget to a circle to match the face.
 */
#include "core/controls/AnalogClock.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QTimer>

#include <QtMath>
#include <algorithm>
#include <cmath>

AnalogClock::AnalogClock(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);

    m_timer = new QTimer(this);
    // update() is overloaded; qOverload<> picks the one without arguments. The timer runs from
    // construction and not from the start of a second, so the display can lag by up to a second.
    connect(m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_timer->start(1000);

    auto *quitAction = new QAction(tr("E&xit"), this);
    quitAction->setShortcut(QKeySequence(tr("Ctrl+Q")));
    connect(quitAction, &QAction::triggered, qApp, &QCoreApplication::quit);
    // The shortcut works only once the action is added to a widget; being its child is not enough.
    addAction(quitAction);

    retranslateUi();
    // A right click goes to the parent's menu.
    setContextMenuPolicy(Qt::NoContextMenu);
    // In face units, because the painter is scaled: on a 400 px clock the digits come out 32 px
    // high.
    m_numberFont.setPixelSize(16);
    update();
}

// The quit action keeps the text it was made with: an action without a name
// is known to the shortcut list by its text.
void AnalogClock::retranslateUi()
{
    setToolTip(tr("Drag the clock with the left mouse button.\n"
                  "Use the right mouse button to open a context menu."));
    setWindowTitle(tr("Analog Clock"));
}

void AnalogClock::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

QSize AnalogClock::sizeHint() const
{
    return QSize(200, 200);
}

void AnalogClock::setBackground(const QPixmap &background)
{
    m_background = background;
    // repaint() paints at once, where update() would only queue a paint event.
    repaint();
}

void AnalogClock::setScaledContents(bool scaled)
{
    m_scaledContents = scaled;
    repaint();
}

void AnalogClock::setTimeSource(TimeSource source)
{
    m_timeSource = std::move(source);
    update();
}

QTime AnalogClock::currentTime() const
{
    return m_timeSource ? m_timeSource() : QTime::currentTime();
}

// 30 degrees an hour plus the share of the minutes: 15:30 gives 465, which the painter turns to
// the same place as 105.
qreal AnalogClock::hourHandAngle(const QTime &time)
{
    return 30.0 * (time.hour() + time.minute() / 60.0);
}

// 6 degrees a minute plus the share of the seconds: 15 min 30 s gives 93.
qreal AnalogClock::minuteHandAngle(const QTime &time)
{
    return 6.0 * (time.minute() + time.second() / 60.0);
}

qreal AnalogClock::secondHandAngle(const QTime &time)
{
    return 6.0 * time.second();
}

QPoint AnalogClock::numberPosition(int n)
{
    // Angle 0 points right and y grows downwards, so 90 degrees are taken off to start at the top:
    // 12 lands on (0, -75), 3 on (75, 0) and 1 on (37, -64).
    const double a = qDegreesToRadians(30.0 * n - 90.0);
    return QPoint(int(std::trunc(75.0 * std::cos(a))), int(std::trunc(75.0 * std::sin(a))));
}

QRect AnalogClock::faceSquare(const QSize &size)
{
    // A widget of 300x200 gives a square of 200 starting at (50, 0).
    const int side = std::min(size.width(), size.height());
    return QRect((size.width() - side) / 2, (size.height() - side) / 2, side, side);
}

QRect AnalogClock::maskRect(const QSize &size)
{
    // 200x200 gives a circle of 192, radius 96, which is where the tick marks end. The max keeps a
    // widget under 8 px from getting a negative diameter.
    const int diameter = std::max(0, std::min(size.width(), size.height()) - 8);
    return QRect((size.width() - diameter) / 2, (size.height() - diameter) / 2, diameter, diameter);
}

void AnalogClock::paintEvent(QPaintEvent *)
{
    // Both hands are drawn pointing to twelve, which is negative y, with the pivot at the origin
    // and a short tail behind it.
    static const QPoint hourHand[3] = {QPoint(5, 6), QPoint(-5, 6), QPoint(0, -40)};
    static const QPoint minuteHand[3] = {QPoint(3, 4), QPoint(-3, 4), QPoint(0, -70)};

    const QTime time = currentTime();
    const int side = std::min(width(), height());

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // Has to come before the transform below, since faceSquare() is in widget pixels. The picture
    // is stretched to the square.
    if (!m_background.isNull())
        painter.drawPixmap(faceSquare(size()), m_background);

    // From here on the origin is the centre of the clock and a unit is 1/200 of the shorter side.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(side / 200.0, side / 200.0);

    painter.setPen(m_hourColor);
    painter.setBrush(m_hourColor);
    painter.save();
    for (int i = 0; i < 12; ++i) {
        painter.drawLine(88, 0, 96, 0);
        painter.rotate(30.0);
    }
    painter.restore();

    // rotate() adds to the current transform, so each hand is drawn between save() and restore();
    // otherwise the minute hand would also turn by the angle of the hour hand.
    painter.save();
    painter.rotate(hourHandAngle(time));
    painter.drawConvexPolygon(hourHand, 3);
    painter.restore();

    painter.setPen(m_minuteColor);
    painter.setBrush(m_minuteColor);
    painter.save();
    painter.rotate(minuteHandAngle(time));
    painter.drawConvexPolygon(minuteHand, 3);
    painter.restore();

    painter.save();
    for (int j = 0; j < 60; ++j) {
        // Every fifth mark is an hour mark, already drawn longer and in the hour colour.
        if (j % 5 != 0)
            painter.drawLine(92, 0, 96, 0);
        painter.rotate(6.0);
    }
    painter.restore();

    painter.setPen(m_secondColor);
    painter.setBrush(m_secondColor);
    painter.save();
    painter.rotate(secondHandAngle(time));
    painter.drawLine(0, 15, 0, -80);
    painter.restore();

    painter.setPen(m_centerColor);
    painter.setBrush(m_centerColor);
    // Radii beyond half the side are cut down to it, so the square becomes a disc that covers the
    // pivot of the hands.
    painter.drawRoundedRect(QRectF(-6, -6, 12, 12), 99, 99, Qt::AbsoluteSize);

    painter.setPen(m_numberColor);
    painter.setBrush(m_numberColor);
    painter.setFont(m_numberFont);
    for (int n = 1; n <= 12; ++n)
        painter.drawText(numberPosition(n), QString::number(n));
}

void AnalogClock::resizeEvent(QResizeEvent *event)
{
    // The mask depends on the size and must be set anew on each resize. Outside it the widget
    // neither shows nor takes mouse clicks.
    setMask(QRegion(maskRect(size()), QRegion::Ellipse));
    QWidget::resizeEvent(event);
}

void AnalogClock::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragPosition = event->globalPosition().toPoint() - frameGeometry().topLeft();
        // Accepting the press keeps it from going on to the parent widget.
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void AnalogClock::mouseMoveEvent(QMouseEvent *event)
{
    // Move events carry no single button, so the buttons held down are tested.
    if (event->buttons() & Qt::LeftButton) {
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}
