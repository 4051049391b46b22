#include "control/MidiLearnOverlay.h"

#include <QPainter>

namespace {
constexpr int FrameWidth = 4;
}

MidiLearnOverlay::MidiLearnOverlay(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MidiLearnOverlay"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void MidiLearnOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor red(Qt::red);

    // The frame, drawn inside the widget's edge.
    QPen pen(red, FrameWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal half = FrameWidth / 2.0;
    painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));

    // The banner across the top.
    const QString text = tr("MIDI LEARN");
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    const int bannerHeight = painter.fontMetrics().height() + 8;
    const QRect banner(0, 0, width(), bannerHeight);
    painter.fillRect(banner, red);
    painter.setPen(Qt::white);
    painter.drawText(banner, Qt::AlignCenter, text);
}
