/*
 * Draws one channel's peaks as a filled envelope with an outline, at a level of detail that
 * follows the view's scale. The paths come either from peak levels, converted when a level is
 * needed, or from lanes built beforehand by buildChannelLanes, which make a change of level a mere
 * copy. Both forms go through buildLines, so they look the same. The current paths and bounds are
 * replaced together, and takeData empties the item before it is deleted.
 */
#include "windows/inspector/WaveformItem.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace {

constexpr double kUnitsPerSecond = 120.0;
constexpr double kUnitsPerPeak = 80.0;

// The upper edge is kept apart for its own stroke; the envelope runs round both edges and is
// filled.
struct Lines
{
    QPainterPath upper;
    QPainterPath envelope;
};

// The pairs used: the smaller count, rounded down to even.
qsizetype usedCount(const WaveformLevel &level)
{
    const qsizetype n = std::min(level.times.size(), level.peaks.size());
    return n - n % 2;
}

// Fewer than two blocks draw nothing (false).
bool buildLines(const WaveformLevel &level, double baseline, bool mirrored, Lines &lines)
{
    const qsizetype n = usedCount(level);
    if (n <= 2)
        return false;
    const double sign = mirrored ? -1.0 : 1.0;
    // Scene y grows downwards: at baseline 50 a peak of 0.5 lies at y = 10, or at 90 when
    // mirrored.
    auto y = [&](double peak) { return baseline - sign * peak * kUnitsPerPeak; };

    // The first pair starts at x = 0 whatever its time, so the shape begins at the left edge of
    // the axis.
    QPainterPath upper(QPointF(0.0, y(level.peaks.at(0))));
    QPainterPath lower(QPointF(0.0, y(level.peaks.at(1))));
    // Peaks come in pairs, even entries for the upper path and odd ones for the lower, both at the
    // time of the even entry. A time of 0.5 s gives x = 60.
    for (qsizetype i = 2; i <= n - 2; i += 2) {
        const double x = level.times.at(i) * kUnitsPerSecond;
        upper.lineTo(x, y(level.peaks.at(i)));
        lower.lineTo(x, y(level.peaks.at(i + 1)));
    }
    QPainterPath envelope = upper;
    // The lower edge is appended backwards, so the outline goes right along the top and returns
    // along the bottom without crossing over.
    envelope.connectPath(lower.toReversed());
    lines.upper = upper;
    lines.envelope = envelope;
    return true;
}

QRectF boundsOf(const QPainterPath &upper, const QPainterPath &envelope)
{
    // Two units more on the sides leave room for the pen; the left edge is then put back to time
    // 0.
    QRectF bounds = upper.boundingRect().united(envelope.boundingRect()).adjusted(-2.0, -2.0, 2.0, 2.0);
    bounds.setLeft(0.0);
    return bounds;
}

QRectF fromLeftEdge(QRectF bounds)
{
    bounds.setLeft(0.0);
    return bounds;
}

} // namespace

WaveformLanePaths buildLanePaths(const WaveformLevel &level, double baseline, bool mirrored)
{
    WaveformLanePaths lane;
    Lines lines;
    // A level that is too short gives an empty lane, which updateLevelOfDetail recognises by its
    // empty upper line.
    if (!buildLines(level, baseline, mirrored, lines))
        return lane;
    lane.upperLine = lines.upper;
    lane.envelope = lines.envelope;
    lane.bounds = boundsOf(lines.upper, lines.envelope);
    return lane;
}

// Needs neither an item nor a scene, so it can run before they exist. The baseline and mirroring
// must be those later given to the WaveformItem.
WaveformChannelLanes buildChannelLanes(const WaveformChannelLevels &levels, double baseline, bool mirrored)
{
    WaveformChannelLanes lanes;
    for (size_t i = 0; i < levels.size(); ++i)
        lanes[i] = buildLanePaths(levels[i], baseline, mirrored);
    return lanes;
}

WaveformItem::WaveformItem(const WaveformChannelLanes &lanes, double baseline, bool mirrored, QGraphicsItem *parent)
    : QGraphicsItem(parent)
    , m_lanes(lanes)
    , m_baseline(baseline)
    , m_laneForm(true)
    , m_mirrored(mirrored)
{
    // The paths are ready, so the baseline serves only for the centre line in paint.
    m_upperLine = m_lanes[0].upperLine;
    m_envelope = m_lanes[0].envelope;
    m_bounds = fromLeftEdge(m_lanes[0].bounds);
}

WaveformItem::WaveformItem(const WaveformChannelLevels &levels, double baseline, bool mirrored,
                           QGraphicsItem *parent)
    : QGraphicsItem(parent)
    , m_levels(levels)
    , m_baseline(baseline)
    , m_mirrored(mirrored)
{
    rebuildPaths(m_levels[0]);
    if (!m_upperLine.isEmpty())
        m_bounds = boundsOf(m_upperLine, m_envelope);
}

WaveformItem::~WaveformItem() = default;

QRectF WaveformItem::boundingRect() const
{
    return m_bounds;
}

void WaveformItem::rebuildPaths(const WaveformLevel &level)
{
    Lines lines;
    // Too few peaks leave the previous paths in place, so the item goes on showing the detail it
    // had.
    if (!buildLines(level, m_baseline, m_mirrored, lines))
        return;
    m_upperLine = lines.upper;
    m_envelope = lines.envelope;
}

void WaveformItem::updateLevelOfDetail(double scale)
{
    // Smaller scales select higher levels: 0.1 gives 3, 0.5 gives 2, 1.0 gives 1 and 2.0 gives 0.
    const int level = scale < 0.25 ? 3 : scale < 0.75 ? 2 : scale < 2.0 ? 1 : 0;
    if (level == m_currentLevel)
        return;
    // Recorded even if the level turns out empty; the old paths then stay until another level is
    // chosen.
    m_currentLevel = level;
    if (m_laneForm) {
        const WaveformLanePaths &lane = m_lanes[size_t(level)];
        if (lane.upperLine.isEmpty())
            return;
        // Has to precede the change of m_bounds, so that the scene still knows the area to clear.
        prepareGeometryChange();
        m_upperLine = lane.upperLine;
        m_envelope = lane.envelope;
        m_bounds = fromLeftEdge(lane.bounds);
    } else {
        const WaveformLevel &peaks = m_levels[size_t(level)];
        if (peaks.times.isEmpty())
            return;
        prepareGeometryChange();
        rebuildPaths(peaks);
        m_bounds = boundsOf(m_upperLine, m_envelope);
    }
    update();
}

void WaveformItem::applyLanePaths(const WaveformLanePaths &lane)
{
    prepareGeometryChange();
    m_upperLine = lane.upperLine;
    m_envelope = lane.envelope;
    m_bounds = fromLeftEdge(lane.bounds);
    update();
}

void WaveformItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing, false);

    // The translucent fill goes first, so that the outlines and the centre line lie on top of it.
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 140, 255, 50));
    painter->drawPath(m_envelope);

    painter->setPen(QPen(QColor(0, 140, 255), 1.0, Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(m_upperLine);
    painter->drawPath(m_envelope);

    painter->setPen(QPen(QColor(0, 180, 50, 120), 1.0, Qt::SolidLine));
    // In scene units as they are: a long media reaches past the int range.
    painter->drawLine(QLineF(0.0, m_baseline, boundingRect().right(), m_baseline));
}

WaveformItem::Data WaveformItem::takeData()
{
    prepareGeometryChange();
    Data data{std::move(m_levels), std::move(m_upperLine), std::move(m_envelope), std::move(m_lanes)};
    // Moved-from members are reset to a known empty state, so the item stays valid, with nothing
    // to draw, until it is deleted.
    m_levels = {};
    m_upperLine = QPainterPath();
    m_envelope = QPainterPath();
    m_lanes = {};
    m_bounds = QRectF();
    return data;
}
