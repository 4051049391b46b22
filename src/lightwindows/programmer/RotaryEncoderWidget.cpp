/*
 * Turns vertical drags and wheel notches into a value from 0 to 1 and shows it as a painted dial
 * with text lines. Both gestures end in setUserValue, which stores through setValue and then
 * emits, while setValue itself emits nothing, so a page can write a value back from its signal
 * handler without starting a loop. The setters store their fields and call refreshLabels, which
 * rebuilds all four texts at once. Those that affect the dial also call update, and paintEvent
 * then draws from the same fields. A press records the start value and position that later moves
 * are measured from.
 */
#include "lightwindows/programmer/RotaryEncoderWidget.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QRectF>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Orvalis::Light {

namespace {

// Widget y grows downward, so the negative step makes an upward drag raise the value: 40 pixels up
// give -40 * -0.005 = 0.2, and 200 pixels cross the whole range. With Ctrl the whole range takes
// 2000 pixels.
constexpr double DragStep = -0.005;
constexpr double FineDragStep = -0.0005;
// Change per wheel notch: 20 notches cross the range, 10 with Shift and 500 with Ctrl.
constexpr double WheelStep = 0.05;
constexpr double ShiftWheelStep = 0.1;
constexpr double CtrlWheelStep = 0.002;
// At this value the arc would span 270 * 0.001 = 0.27 degrees, so up to here paintEvent leaves it
// out and the pointer alone shows the position.
constexpr double MinimumDrawnValue = 0.001;

int roundedCoordinate(qreal coordinate)
{
    return static_cast<int>(std::lround(coordinate));
}

struct DialColours
{
    QColor track;
    QColor value;
};

// A dial that takes no input is dark whatever its state; Empty and unknown states end in the
// neutral grey below the switch.
DialColours dialColours(int state, bool interactive)
{
    if (!interactive)
        return {QColor(25, 25, 25), QColor(50, 50, 50)};
    switch (state) {
    case EncoderState::Active: return {QColor(40, 40, 40), QColor(0, 200, 100)};
    case EncoderState::Partial: return {QColor(40, 40, 40), QColor(255, 180, 0)};
    case EncoderState::Unavailable: return {QColor(30, 30, 30), QColor(60, 60, 60)};
    default: break;
    }
    return {QColor(40, 40, 40), QColor(100, 100, 100)};
}

// The text ends in a semicolon because refreshLabels appends it to a style string that stops right
// after "color: ".
QString valueLineColour(int state)
{
    switch (state) {
    case EncoderState::Active: return QStringLiteral("#0c8;");
    case EncoderState::Partial: return QStringLiteral("#fb0;");
    case EncoderState::Unavailable: return QStringLiteral("#555;");
    default: break;
    }
    return QStringLiteral("#888;");
}

} // namespace

// At 200 x 220 the side is min(200, 160) = 160 and the square starts at (20, 30). A height of 60
// or less gives a side of zero or below, which a caller has to check before drawing.
QRectF rotaryEncoderDialRect(const QSize &size)
{
    const int w = size.width();
    const int h = size.height();
    const int side = std::min(w, h - 60);
    const int x = (w - side) / 2;
    const int y = 30 + (h - 60 - side) / 2;
    return QRectF(x, y, side, side);
}

RotaryEncoderWidget::RotaryEncoderWidget(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(140, 160);
    setMaximumSize(200, 220);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMouseTracking(true);
    // A right click clears the value; no menu of a parent opens with it.
    setContextMenuPolicy(Qt::PreventContextMenu);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);

    m_nameLabel = new QLabel(this);
    m_nameLabel->setAlignment(Qt::AlignCenter);
    m_nameLabel->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 12px; color: #ddd;"));
    m_valueLabel = new QLabel(this);
    m_valueLabel->setAlignment(Qt::AlignCenter);
    m_dmxLabel = new QLabel(this);
    m_dmxLabel->setAlignment(Qt::AlignCenter);
    m_dmxLabel->setStyleSheet(QStringLiteral("font-size: 11px; color: #aaa;"));
    m_statusLabel = new QLabel(this);
    m_statusLabel->setAlignment(Qt::AlignCenter);
    m_statusLabel->setStyleSheet(QStringLiteral("font-size: 10px; color: #888;"));

    layout->addWidget(m_nameLabel);
    // The stretch keeps the name at the top and the other lines at the bottom; the dial is no
    // child widget but is painted into the space between them.
    layout->addStretch();
    layout->addWidget(m_valueLabel);
    layout->addWidget(m_dmxLabel);
    layout->addWidget(m_statusLabel);

    // Needs all four labels, since it writes to each of them without a null check.
    refreshLabels();
}

RotaryEncoderWidget::~RotaryEncoderWidget() = default;

void RotaryEncoderWidget::setParameterName(const QString &name)
{
    m_parameterName = name;
    refreshLabels();
}

void RotaryEncoderWidget::setValue(double value)
{
    // !(value > 0) also turns a NaN into 0.
    if (value > 1.0)
        value = 1.0;
    else if (!(value > 0.0))
        value = 0.0;
    // An unchanged value returns before the DMX numbers are derived, so numbers given through
    // setDmx8 or setDmx16 stay as they are.
    if (qFuzzyCompare(m_value, value))
        return;
    m_value = value;
    // Both numbers come from the clamped value and round halves up: 0.5 gives 127.5, so 128, and
    // 32767.5, so 32768.
    m_dmx8 = static_cast<int>(std::lround(255.0 * value));
    m_dmx16 = static_cast<int>(std::lround(65535.0 * value));
    refreshLabels();
    update();
}

// Replaces only the number shown; the value and the dial stay, and the next setValue that changes
// the value derives both DMX numbers again.
void RotaryEncoderWidget::setDmx8(int value)
{
    m_dmx8 = std::clamp(value, 0, 255);
    refreshLabels();
}

void RotaryEncoderWidget::setDmx16(int value)
{
    m_dmx16 = std::clamp(value, 0, 65535);
    refreshLabels();
}

void RotaryEncoderWidget::setDisplayState(int state)
{
    m_displayState = state;
    refreshLabels();
    update();
}

void RotaryEncoderWidget::setSixteenBit(bool sixteenBit)
{
    m_sixteenBit = sixteenBit;
    refreshLabels();
}

void RotaryEncoderWidget::setInteractive(bool interactive)
{
    m_interactive = interactive;
    refreshLabels();
    update();
}

void RotaryEncoderWidget::setAssignment(const EncoderAssignment &assignment)
{
    m_encoderIndex = assignment.encoderIndex;
    m_parameterName = assignment.parameterName;
    m_family = assignment.family;
    m_enabled = assignment.enabled;
    m_partial = assignment.partial;
    m_sixteenBit = assignment.is16Bit;
    // An enabled assignment that is not partial leaves the display state as it was, so the caller
    // sets it with setDisplayState. The value is not touched in either case.
    if (!m_enabled)
        m_displayState = EncoderState::Unavailable;
    else if (m_partial)
        m_displayState = EncoderState::Partial;
    // This replaces whatever setInteractive was given before.
    m_interactive = m_enabled;
    refreshLabels();
    update();
}

QString RotaryEncoderWidget::nameText() const
{
    return m_nameLabel->text();
}

QString RotaryEncoderWidget::valueText() const
{
    return m_valueLabel->text();
}

QString RotaryEncoderWidget::dmxText() const
{
    return m_dmxLabel->text();
}

QString RotaryEncoderWidget::statusText() const
{
    return m_statusLabel->text();
}

void RotaryEncoderWidget::refreshLabels()
{
    // Up to 20 characters are shown whole; longer names keep 18 and get two dots, so the line
    // never exceeds 20.
    if (m_parameterName.isEmpty())
        m_nameLabel->setText(tr("Vide"));
    else if (m_parameterName.size() > 20)
        m_nameLabel->setText(m_parameterName.left(18) + QStringLiteral(".."));
    else
        m_nameLabel->setText(m_parameterName);

    // Empty hides the numbers behind a dash even when a value is stored; they return as soon as
    // the state changes.
    if (m_displayState == EncoderState::Empty) {
        const QString dash(QChar(0x2014));
        m_valueLabel->setText(dash);
        m_dmxLabel->setText(dash);
    } else {
        m_valueLabel->setText(QStringLiteral("%1%").arg(std::lround(100.0 * m_value)));
        QString dmx = QStringLiteral("8b:%1").arg(m_dmx8);
        if (m_sixteenBit)
            dmx += QStringLiteral(" 16b:%1").arg(m_dmx16);
        m_dmxLabel->setText(dmx);
    }

    QString status;
    // As in dialColours, lack of input outranks the state, so a disabled encoder never reads as
    // active.
    if (!m_interactive) {
        status = tr("Desactive");
    } else {
        switch (m_displayState) {
        case EncoderState::Empty: status = tr("Vide"); break;
        case EncoderState::Active: status = tr("Actif"); break;
        case EncoderState::Partial: status = tr("Partiel"); break;
        case EncoderState::Unavailable: status = tr("N/A"); break;
        default: break;
        }
    }
    m_statusLabel->setText(status);

    m_valueLabel->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: bold; color: ")
                                + valueLineColour(m_displayState));
}

void RotaryEncoderWidget::setUserValue(double value)
{
    // Steps add up with rounding errors (ten notches of 0.05 give
    // 0.49999999999999994): a grid far finer than 16 bits removes them.
    setValue(std::round(value * 1e9) / 1e9);
    // Sent even when setValue found no change, as when turning on at the end of the range. The
    // signals carry m_value, so listeners get the clamped number and not the one asked for.
    emit valueChanged(m_value);
    emit userValueChanged(m_value);
}

void RotaryEncoderWidget::paintEvent(QPaintEvent *)
{
    const QRectF dial = rotaryEncoderDialRect(size());
    const qreal side = dial.width();
    if (side <= 0)
        return;
    const DialColours colours = dialColours(m_displayState, m_interactive);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);

    // The track runs from 225 degrees (zero, lower left) to -45 degrees
    // (full, lower right), leaving the gap at the bottom.
    painter.setPen(QPen(colours.track.lighter(130), 3));
    // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock.
    painter.drawArc(dial, -45 * 16, 270 * 16);

    if (m_value > MinimumDrawnValue) {
        painter.setPen(QPen(colours.value, 4));
        // The value arc starts at the pointer and runs counterclockwise back to zero at 225
        // degrees: for 0.5 it starts at 90 degrees (1440) and spans 135 (2160).
        const int start = static_cast<int>((225.0 - 270.0 * m_value) * 16.0);
        const int span = static_cast<int>(270.0 * m_value * 16.0);
        painter.drawArc(dial, start, span);
    }

    const QPointF centre = dial.center();
    const qreal radius = 0.45 * side;
    const qreal hubRadius = 0.15 * radius;
    // The same angle in radians for the pointer; sines are subtracted below because widget y grows
    // downward while the angle grows upward.
    const double theta = (225.0 - 270.0 * m_value) * std::numbers::pi / 180.0;
    const qreal cosTheta = std::cos(theta);
    const qreal sinTheta = std::sin(theta);
    painter.setPen(QPen(QColor(255, 80, 80), 3));
    painter.drawLine(QPointF(centre.x() + hubRadius * cosTheta, centre.y() - hubRadius * sinTheta),
                     QPointF(centre.x() + 0.75 * radius * cosTheta, centre.y() - 0.75 * radius * sinTheta));

    painter.setPen(QPen(QColor(200, 200, 200), 2));
    painter.drawEllipse(centre, hubRadius, hubRadius);

    if (m_dragging) {
        painter.setPen(QPen(QColor(100, 200, 255, 100), 1, Qt::DashLine));
        painter.drawEllipse(dial.adjusted(-4, -4, 4, 4));
    }
}

void RotaryEncoderWidget::mousePressEvent(QMouseEvent *event)
{
    if (!m_interactive || m_displayState == EncoderState::Unavailable)
        return;
    if (event->button() == Qt::LeftButton) {
        // Start value and position are taken before the signal goes out, so a listener that calls
        // setValue does not shift the origin of the drag.
        m_dragStartValue = m_value;
        m_dragging = true;
        m_pressPosition = QPoint(roundedCoordinate(event->position().x()), roundedCoordinate(event->position().y()));
        emit encoderPressed();
        update();
    } else if (event->button() == Qt::RightButton) {
        emit clearRequested();
    }
}

void RotaryEncoderWidget::mouseMoveEvent(QMouseEvent *event)
{
    // Mouse tracking also delivers moves with no button held; only those after a left press count.
    if (!m_dragging || !m_interactive)
        return;
    const int dy = roundedCoordinate(event->position().y()) - m_pressPosition.y();
    const bool fine = QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    // Computed from the press and not from the last move, so rounding does not build up and
    // returning to the starting height restores the starting value.
    setUserValue(m_dragStartValue + dy * (fine ? FineDragStep : DragStep));
}

void RotaryEncoderWidget::mouseReleaseEvent(QMouseEvent *)
{
    // Tests only the drag flag and not m_interactive, so a drag is closed with encoderReleased
    // even if the encoder was disabled meanwhile.
    if (!m_dragging)
        return;
    m_dragging = false;
    emit encoderReleased();
    update();
}

void RotaryEncoderWidget::wheelEvent(QWheelEvent *event)
{
    if (!m_interactive || m_displayState == EncoderState::Unavailable)
        return;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    double step = WheelStep;
    // Ctrl is tested first, so holding both keys gives the fine step.
    if (modifiers.testFlag(Qt::ControlModifier))
        step = CtrlWheelStep;
    else if (modifiers.testFlag(Qt::ShiftModifier))
        step = ShiftWheelStep;
    // A standard notch reports 120, which makes one step; finer wheels report less and turn the
    // value by a fraction of it.
    setUserValue(m_value + (event->angleDelta().y() / 120.0) * step);
}

void RotaryEncoderWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The dial square is derived from the size at paint time, so the whole widget has to be
    // redrawn.
    update();
}

void RotaryEncoderWidget::changeEvent(QEvent *event)
{
    // The status and empty-name texts come from tr() and are stored in the labels, so they must be
    // set again for the new language.
    if (event->type() == QEvent::LanguageChange)
        refreshLabels();
    QWidget::changeEvent(event);
}

} // namespace Orvalis::Light
