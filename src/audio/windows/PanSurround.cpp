/*
 * Shows speakers and inputs as points that can be dragged, and computes the gain matrix from their
 * positions. Positions are fractions of the widget, 0 to 1 across the visible area, and paintEvent
 * scales them to pixels. It also records the size and the drawn rectangles, which the mouse
 * handlers use for hit testing and for turning pixels back into fractions. Setters such as setInX
 * emit aVolumeChanged, and a listener then fetches the matrix with computeVolumeSend. Moving the
 * link input makes the other inputs follow through moveLinked.
 */
#include "audio/windows/PanSurround.h"

#include "audio/SurroundGains.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>
#include <QtDebug>

#include <algorithm>
#include <new>

namespace {

// 0.05 in single precision, widened.
const double kDefaultSize = double(0.05f);

} // namespace

PanSurround::PanSurround(QWidget *parent)
    : QFrame(parent)
    , m_enceinteSize(kDefaultSize)
    , m_inSize(kDefaultSize)
{
    setObjectName(QStringLiteral("SurroundPan"));
    // Value initialisation leaves the flags false, so every output is switched on here.
    m_activeOutput.fill(true);
    if (!reserveVolumeSend())
        qCritical() << "Échec de l' allocation mémoire pour volumesend";
    m_width = width();
    m_height = height();
    update();
}

PanSurround::~PanSurround() = default;

bool PanSurround::reserveVolumeSend()
{
    // Allocated once at full size, 32 * 32 = 1024 floats. A failed attempt leaves the pointer null
    // and computeVolumeSend tries again.
    if (!m_volumesend)
        m_volumesend.reset(new (std::nothrow) float[MaxPoints * MaxPoints]);
    return bool(m_volumesend);
}

float *PanSurround::computeVolumeSend()
{
    if (!reserveVolumeSend())
        return nullptr;
    SurroundGains::computeMatrix(m_volumesend.get(), m_nbEntree, m_nbSortie, m_inPoints.data(), m_enceintes.data(),
                                 m_area.data(), m_activeOutput.data());
    return m_volumesend.get();
}

QList<float> PanSurround::volumeSendMatrix()
{
    const float *gains = computeVolumeSend();
    // Without a buffer the caller still gets a list of the expected size, filled with zeros.
    if (!gains)
        return QList<float>(m_nbEntree * m_nbSortie, 0.0f);
    return SurroundGains::matrixList(gains, m_nbEntree, m_nbSortie);
}

double PanSurround::getInX(int num) const
{
    return SurroundGains::validIndex(num) ? m_inPoints[num].x() : 0.0;
}

double PanSurround::getInY(int num) const
{
    return SurroundGains::validIndex(num) ? m_inPoints[num].y() : 0.0;
}

QPointF PanSurround::enceintePos(int num) const
{
    return SurroundGains::validIndex(num) ? m_enceintes[num] : QPointF();
}

bool PanSurround::isActiveOutput(int num) const
{
    return SurroundGains::validIndex(num) && m_activeOutput[num];
}

double PanSurround::area(int num) const
{
    return SurroundGains::validIndex(num) ? m_area[num] : 0.0;
}

QRectF PanSurround::enceinteRect(int num) const
{
    return SurroundGains::validIndex(num) ? m_enceinteRects[num] : QRectF();
}

QRectF PanSurround::inRect(int num) const
{
    return SurroundGains::validIndex(num) ? m_inRects[num] : QRectF();
}

void PanSurround::emitNeedSetInSpin(int num)
{
    // Lets SurroundPanWindows have its boxes filled at start-up, with no input moved.
    emit needSetInSpin(num);
}

void PanSurround::clampCounts()
{
    // std::clamp requires that the upper bound is not below 0, so the setters pass a new maximum
    // through clampCount first. Lowering a maximum cuts the count, 5 under a new maximum of 2
    // becoming 2; raising it leaves the count alone.
    m_nbEntree = std::clamp(m_nbEntree, 0, m_nbEntreeMax);
    m_nbSortie = std::clamp(m_nbSortie, 0, m_nbSortieMax);
}

void PanSurround::setNbEntreeMax(int nb)
{
    m_nbEntreeMax = SurroundGains::clampCount(nb);
    clampCounts();
    emit aVolumeChanged();
    update();
}

void PanSurround::setNbSortieMax(int nb)
{
    m_nbSortieMax = SurroundGains::clampCount(nb);
    clampCounts();
    update();
    emit aVolumeChanged();
}

void PanSurround::setNbEntree(int nb)
{
    m_nbEntree = nb;
    clampCounts();
    emit aVolumeChanged();
    update();
}

void PanSurround::setNbSortie(int nb)
{
    m_nbSortie = nb;
    clampCounts();
    emit aVolumeChanged();
    update();
}

void PanSurround::setAreaEnceintes(int numEnceintes, double area, bool shouldrepaint)
{
    if (!SurroundGains::validIndex(numEnceintes))
        return;
    // area() returns this converted radius, not the argument.
    m_area[numEnceintes] = SurroundGains::areaRadius(area, m_enceinteSize);
    emit aVolumeChanged();
    if (shouldrepaint)
        update();
}

void PanSurround::setEnceintesCouldMove(bool could)
{
    m_enceintesCouldMove = could;
}

void PanSurround::setInLink(int numin)
{
    // An index out of range removes the link.
    m_inLink = SurroundGains::validIndex(numin) ? numin : -1;
}

void PanSurround::drawCustomChanel()
{
    SurroundGains::placeInputs(m_inPoints.data(), m_nbEntree);
    // Lays out by the output maximum, not by the count in use. Neither this nor the other two
    // layouts emit aVolumeChanged, so the caller must trigger the new matrix, as setDefaultType
    // does through setNbSortie.
    SurroundGains::customLayout(m_enceintes.data(), m_nbSortieMax);
    update();
}

void PanSurround::drawHeightChanel()
{
    SurroundGains::placeInputs(m_inPoints.data(), m_nbEntree);
    SurroundGains::heightLayout(m_enceintes.data(), m_enceinteSize);
    update();
}

void PanSurround::drawHeightChanelRounded()
{
    SurroundGains::placeInputs(m_inPoints.data(), m_nbEntree);
    SurroundGains::heightRoundedLayout(m_enceintes.data(), m_enceinteSize);
    update();
}

void PanSurround::setUpDownLink(bool on)
{
    m_upDownLink = on;
}

void PanSurround::setLeftRightLink(bool on)
{
    m_leftRightLink = on;
}

void PanSurround::moveLinked(double dx, double dy)
{
    // With a link flag on, the followers mirror that axis: a step of +0.1 moves them by -0.1.
    if (m_leftRightLink)
        dx = -dx;
    if (m_upDownLink)
        dy = -dy;
    for (int j = 0; j < m_nbEntree; ++j) {
        // The link input has already moved. Points are written directly, since going through
        // setInX would add an aVolumeChanged per follower.
        if (j == m_inLink)
            continue;
        m_inPoints[j] += QPointF(dx, dy);
        emit needSetInSpin(j);
    }
}

void PanSurround::setInX(int numEnceintes, double x, bool shouldrepaint)
{
    if (!SurroundGains::validIndex(numEnceintes))
        return;
    // Read before the write, as the followers move by the difference and not to the same place.
    const double old = m_inPoints[numEnceintes].x();
    m_inPoints[numEnceintes].setX(x);
    if (numEnceintes == m_inLink)
        moveLinked(x - old, 0.0);
    emit aVolumeChanged();
    if (shouldrepaint)
        update();
}

void PanSurround::setInY(int numEnceintes, double y, bool shouldrepaint)
{
    if (!SurroundGains::validIndex(numEnceintes))
        return;
    const double old = m_inPoints[numEnceintes].y();
    m_inPoints[numEnceintes].setY(y);
    if (numEnceintes == m_inLink)
        moveLinked(0.0, y - old);
    emit aVolumeChanged();
    if (shouldrepaint)
        update();
}

void PanSurround::setEnceinteposcenter(int numer, QPointF point, bool shouldrepaint)
{
    if (!SurroundGains::validIndex(numer))
        return;
    // Unlike setInX this emits no aVolumeChanged, so a new matrix is sent with the next change
    // that does.
    m_enceintes[numer] = point;
    if (shouldrepaint)
        update();
}

void PanSurround::setActiveOutput(int numer, bool on)
{
    if (!SurroundGains::validIndex(numer))
        return;
    m_activeOutput[numer] = on;
    emit aVolumeChanged();
    update();
}

void PanSurround::refresh()
{
    update();
}

void PanSurround::mousePressEvent(QMouseEvent *event)
{
    const QPointF point = event->position().toPoint();
    update();
    // There is no break: where shapes overlap the highest index wins, which is the one painted
    // last. One press can pick up a speaker and an input together.
    for (int i = 0; i < m_nbSortie; ++i) {
        if (m_enceinteRects[i].contains(point)) {
            m_selectedEnceinte = i;
            emit aVolumeChanged();
        }
    }
    for (int i = 0; i < m_nbEntree; ++i) {
        if (m_inRects[i].contains(point)) {
            m_selectedIn = i;
            emit aVolumeChanged();
            emit inWasClicked(i);
        }
    }
}

void PanSurround::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pixel = event->position().toPoint();
    // The right and bottom edges count as inside and give exactly 1.0; zero sizes are excluded
    // because of the divisions below.
    const bool inside = m_width > 0.0 && m_height > 0.0 && pixel.x() >= 0 && pixel.x() <= m_width
                        && pixel.y() >= 0 && pixel.y() <= m_height;
    const QPointF point = inside ? QPointF(double(float(pixel.x())) / m_width, double(float(pixel.y())) / m_height)
                                 : QPointF();
    // The counts can change during a drag, so the index is checked against the current one.
    if (m_selectedEnceinte >= 0 && m_selectedEnceinte < m_nbSortie && inside && m_enceintesCouldMove) {
        m_enceintes[m_selectedEnceinte] = point;
        emit aVolumeChanged();
        emit aCustomType();
    }
    if (m_selectedIn >= 0 && m_selectedIn < m_nbEntree) {
        const QPointF old = m_inPoints[m_selectedIn];
        if (inside) {
            m_inPoints[m_selectedIn] = point;
            emit aVolumeChanged();
        }
        if (m_selectedIn == m_inLink) {
            // Outside the widget the point has not changed, so the step is zero and the followers
            // stay put.
            const QPointF step = m_inPoints[m_selectedIn] - old;
            moveLinked(step.x(), step.y());
        }
        emit needSetInSpin(m_selectedIn);
    }
    update();
}

void PanSurround::mouseReleaseEvent(QMouseEvent *)
{
    // A linked drag may have moved the other inputs as well, so all in use are announced.
    if (m_selectedIn >= 0) {
        for (int j = 0; j < m_nbEntree; ++j)
            emit needSetInSpin(j);
    }
    m_selectedEnceinte = -1;
    m_selectedIn = -1;
}

// Replaces QWidget's default, which would call mousePressEvent.
void PanSurround::mouseDoubleClickEvent(QMouseEvent *)
{
    // A double click is not a press.
}

void PanSurround::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    // The whole area, even when only part of it is exposed.
    m_width = width();
    m_height = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QPixmap active(QStringLiteral(":/images/enceinte.png"));
    const QPixmap inactive(QStringLiteral(":/images/nonactiveenceinte.png"));
    const QRectF source(0, 0, 60, 67);

    for (int i = 0; i < m_nbSortie; ++i) {
        const QPointF c(m_enceintes[i].x() * m_width, m_enceintes[i].y() * m_height);
        const double a = m_area[i];
        QRectF areaRect(0, 0, a * m_width, a * m_height);
        areaRect.moveCenter(c);
        m_areaRects[i] = areaRect;
        QRadialGradient gradient(c, a * m_width);
        gradient.setColorAt(0, QColor(0, 0, 255, 150));
        gradient.setColorAt(1, QColor(255, 255, 255, 0));
        painter.setPen(Qt::black);
        painter.setBrush(gradient);
        painter.drawEllipse(areaRect);
    }
    painter.setBrush(Qt::NoBrush);
    // A second pass, so that no area drawn above covers a speaker; inputs come last, on top.
    for (int i = 0; i < m_nbSortie; ++i) {
        const QPointF c(m_enceintes[i].x() * m_width, m_enceintes[i].y() * m_height);
        QRectF square(0, 0, m_enceinteSize * m_width, m_enceinteSize * m_height);
        square.moveCenter(c);
        // Kept for mousePressEvent, which tests against what was last painted.
        m_enceinteRects[i] = square;
        painter.drawPixmap(square, m_activeOutput[i] ? active : inactive, source);
        painter.setPen(Qt::white);
        painter.drawText(square, Qt::AlignCenter, QString::number(i + 1));
    }
    for (int i = 0; i < m_nbEntree; ++i) {
        const QPointF c(m_inPoints[i].x() * m_width, m_inPoints[i].y() * m_height);
        QRectF disc(0, 0, m_inSize * m_width, m_inSize * m_height);
        disc.moveCenter(c);
        m_inRects[i] = disc;
        // Inputs alternate between left and right: index 0 is drawn as blue L:1, index 1 as red
        // R:2.
        const bool left = i % 2 == 0;
        painter.setPen(Qt::white);
        painter.setBrush(left ? Qt::blue : Qt::red);
        painter.drawEllipse(disc);
        painter.drawText(disc, Qt::AlignCenter, (left ? QStringLiteral("L:") : QStringLiteral("R:")) + QString::number(i + 1));
    }
}
