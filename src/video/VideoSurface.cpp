/*
 * Holds the state of one projection target and announces changes by signal. Pictures arrive as
 * images or as video frames turned into images, are stored in m_sources under a normalized name,
 * and leave through sortedSources() as a list in drawing order, cached until m_sortedStale is set.
 * A change to the drawn set or its order must set that flag before refreshCurrentImage() runs,
 * because the current image is read from the same list. The mapping half keeps source polygon,
 * target polygon and edge handles as lists matched by index, with coordinates clamped to 0..1.
 */
#include "video/VideoSurface.h"

#include "video/VideoFrameConverter.h"

#include <QUuid>
#include <QVideoFrame>

#include <algorithm>
#include <cmath>

namespace {

// The entry that setImage(), setFrame() and clear() work on. A caller who passes this very text as
// a name reaches the same entry.
const QString kDefaultSource = QStringLiteral("__default__");
constexpr double kMinArea = 0.0001;      // twice the signed area
constexpr double kMinEdge = 0.0001;
// Tolerance for cross products and coordinates alike. A point that misses an edge by less than
// this counts as touching it.
constexpr double kEpsilon = 1e-6;

// Above 1 gives 1, above 0 stays, anything else (0, negative, NaN) gives 0.
double clampUnit(double value)
{
    if (value > 1.0)
        return 1.0;
    if (value > 0.0)
        return value;
    return 0.0;
}

QPointF clampPoint(const QPointF &p)
{
    return {clampUnit(p.x()), clampUnit(p.y())};
}

QList<QPointF> clampPoints(const QList<QPointF> &points)
{
    QList<QPointF> out;
    out.reserve(points.size());
    for (const QPointF &p : points)
        out.append(clampPoint(p));
    return out;
}

// Both control points on the point itself make the adjoining edges straight, so straight and
// curved polygons share one representation.
QList<MappingHandle> handlesOn(const QList<QPointF> &points)
{
    QList<MappingHandle> handles;
    handles.reserve(points.size());
    for (const QPointF &p : points)
        handles.append({p, p});
    return handles;
}

// The order runs around the square. A crossed order such as (0,0), (1,1), (1,0), (0,1) would fail
// isSimplePolygon().
QList<QPointF> unitSquare()
{
    return {QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)};
}

// Cross product of q-p and r-p, which is twice the signed area of the triangle. The sign tells on
// which side of the line pq the point r lies: p (0,0), q (1,0) and r (0,1) give 1, r (0,-1) gives
// -1, and a point on the line gives 0.
double orientation(const QPointF &p, const QPointF &q, const QPointF &r)
{
    return (q.x() - p.x()) * (r.y() - p.y()) - (q.y() - p.y()) * (r.x() - p.x());
}

// The cross product alone would accept the whole infinite line; the bounding box limits it to the
// stretch between q and r.
bool onSegment(const QPointF &q, const QPointF &r, const QPointF &p)
{
    return std::fabs(orientation(q, r, p)) <= kEpsilon
        && p.x() >= std::min(q.x(), r.x()) - kEpsilon && p.x() <= std::max(q.x(), r.x()) + kEpsilon
        && p.y() >= std::min(q.y(), r.y()) - kEpsilon && p.y() <= std::max(q.y(), r.y()) + kEpsilon;
}

// A value within kEpsilon of zero has no sign here, which leaves touching and collinear cases to
// onSegment().
bool oppositeSigns(double a, double b)
{
    return (a > kEpsilon && b < -kEpsilon) || (a < -kEpsilon && b > kEpsilon);
}

// Two segments cross when each has its ends on different sides of the other. For (0,0)-(1,1) and
// (0,1)-(1,0) the values are d1 = 1, d2 = -1, d3 = -1 and d4 = 1, so both pairs differ in sign.
bool segmentsIntersect(const QPointF &a1, const QPointF &a2, const QPointF &b1, const QPointF &b2)
{
    const double d1 = orientation(a1, a2, b1);
    const double d2 = orientation(a1, a2, b2);
    const double d3 = orientation(b1, b2, a1);
    const double d4 = orientation(b1, b2, a2);
    if (oppositeSigns(d1, d2) && oppositeSigns(d3, d4))
        return true;
    // An end that lies on the other segment counts as meeting too, which also catches segments
    // that overlap on one line.
    return (std::fabs(d1) <= kEpsilon && onSegment(a1, a2, b1))
        || (std::fabs(d2) <= kEpsilon && onSegment(a1, a2, b2))
        || (std::fabs(d3) <= kEpsilon && onSegment(b1, b2, a1))
        || (std::fabs(d4) <= kEpsilon && onSegment(b1, b2, a2));
}

// A polygon with some area whose edges all have length and never meet
// except at their shared points.
bool isSimplePolygon(const QList<QPointF> &points)
{
    const qsizetype n = points.size();
    if (n < 3)
        return false;
    // Shoelace sum; the unit square gives 2. The sign depends on the winding direction and is
    // dropped below, so both directions are accepted.
    double twiceArea = 0.0;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF &a = points.at(i);
        const QPointF &b = points.at((i + 1) % n);
        twiceArea += a.x() * b.y() - b.x() * a.y();
    }
    // Written as a negated comparison so that NaN is rejected as well; the edge length test below
    // does the same.
    if (!(std::fabs(twiceArea) > kMinArea))
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype i1 = (i + 1) % n;
        const QPointF edge = points.at(i1) - points.at(i);
        if (!(std::hypot(edge.x(), edge.y()) > kMinEdge))
            return false;
        for (qsizetype j = i + 1; j < n; ++j) {
            const qsizetype j1 = (j + 1) % n;
            // Neighbouring edges share a point and would count as meeting. With four points this
            // leaves edge 0 against 2 and edge 1 against 3.
            if (j == i1 || j1 == i || j1 == i1)
                continue;
            if (segmentsIntersect(points.at(i), points.at(i1), points.at(j), points.at(j1)))
                return false;
        }
    }
    return true;
}

// Images in these formats are handed on unchanged by frameToImage(); others are converted once
// there, so that the conversion is not left to each draw.
bool isDrawableFormat(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return true;
    default:
        return false;
    }
}

} // namespace

// The id is newly generated for each object and stays the same, while the index can be changed
// later through setIndex(). The handles are built from m_mappingPoints, which works because the
// header declares that member before m_mappingHandles.
VideoSurface::VideoSurface(int index, QObject *parent)
    : QObject(parent)
    , m_id(QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_index(index)
    , m_sourceMappingPoints(unitSquare())
    , m_mappingPoints(unitSquare())
    , m_mappingHandles(handlesOn(m_mappingPoints))
{
}

// Each access to m_sources by name goes through here; a lookup with the raw name would miss the
// entry or create a second one. " cam " and "cam" are the same source.
QString VideoSurface::normalizedSourceName(const QString &name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? kDefaultSource : trimmed;
}

QImage VideoSurface::frameToImage(const QVideoFrame &frame)
{
    if (!frame.isValid())
        return {};
    // YUV frames are converted here, with the matrix and range the frame
    // declares; the library's own conversion is kept for the other formats.
    if (VideoFrameConverter::canConvert(frame.pixelFormat())) {
        // A failed conversion is not final: a null result falls through to the library's
        // conversion below.
        QImage converted = VideoFrameConverter::convert(frame);
        if (!converted.isNull())
            return converted;
    }
    QImage image = frame.toImage();
    if (image.isNull()) {
        // Second attempt with the frame mapped for reading. The copy is needed because map() is
        // not const; it refers to the same frame data.
        QVideoFrame mapped(frame);
        if (mapped.map(QVideoFrame::ReadOnly)) {
            image = mapped.toImage();
            mapped.unmap();
        }
    }
    // A null image is returned as it is, and setSourceImage() ignores it, so an unreadable frame
    // leaves the last picture in place.
    if (image.isNull() || isDrawableFormat(image.format()))
        return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Sources

void VideoSurface::setSourceImage(const QString &name, const QImage &image, int layer,
                                  const VideoTransform &transform)
{
    if (image.isNull())
        return;
    // Creates the entry when the name is new. An entry that already exists keeps its opacity,
    // including one set by setSourceOpacity() before the first picture arrived.
    VideoSurfaceSource &source = m_sources[normalizedSourceName(name)];
    const bool wasEmpty = source.image.isNull();
    const bool sameTransform = source.transform == transform;
    source.image = image;
    source.layer = layer;
    source.transform = transform;
    // Only a source that had no picture gets a new number. A running video keeps its place within
    // its layer from frame to frame, while a source that was cleared and starts again goes above
    // the others of that layer.
    if (wasEmpty)
        source.sequence = ++m_sourceSequence;
    m_sortedStale = true;
    refreshCurrentImage();
    emit frameChanged();
    if (!sameTransform)
        emit transformChanged();
}

void VideoSurface::setSourceImage(const QString &name, const QImage &image, int layer)
{
    // Without a transform argument the default one is stored, which replaces a transform set
    // earlier for this source.
    setSourceImage(name, image, layer, VideoTransform());
}

void VideoSurface::setImage(const QImage &image)
{
    setSourceImage(QString(), image, 0, VideoTransform());
}

void VideoSurface::setImage(const QImage &image, const VideoTransform &transform)
{
    setSourceImage(QString(), image, 0, transform);
}

void VideoSurface::setSourceFrame(const QString &name, const QVideoFrame &frame, int layer)
{
    setSourceImage(name, frameToImage(frame), layer, VideoTransform());
}

void VideoSurface::setSourceFrame(const QString &name, const QVideoFrame &frame, int layer,
                                  const VideoTransform &transform)
{
    setSourceImage(name, frameToImage(frame), layer, transform);
}

void VideoSurface::setFrame(const QVideoFrame &frame)
{
    setSourceFrame(QString(), frame, 0, VideoTransform());
}

void VideoSurface::setFrame(const QVideoFrame &frame, const VideoTransform &transform)
{
    setSourceFrame(QString(), frame, 0, transform);
}

// Keeps the entry with its opacity, layer and transform, so the source can resume with them.
// removeSource() forgets these as well.
void VideoSurface::clearSourceImage(const QString &name)
{
    const auto it = m_sources.find(normalizedSourceName(name));
    if (it == m_sources.end() || it->image.isNull())
        return;
    it->image = QImage();
    m_sortedStale = true;
    refreshCurrentImage();
    emit frameChanged();
}

void VideoSurface::clear()
{
    clearSourceImage(QString());
}

void VideoSurface::removeSource(const QString &name)
{
    const auto it = m_sources.find(normalizedSourceName(name));
    if (it == m_sources.end())
        return;
    // Read before erase(), which invalidates the iterator. A source without a picture was not
    // drawn, so its removal needs no frameChanged().
    const bool hadImage = !it->image.isNull();
    m_sources.erase(it);
    m_sortedStale = true;
    refreshCurrentImage();
    if (hadImage)
        emit frameChanged();
    emit transformChanged();
}

// May run before the source has a picture: the entry is then created and holds opacity and layer,
// though setSourceImage() later overwrites the layer with its own.
void VideoSurface::setSourceOpacity(const QString &name, double opacity, int layer)
{
    const double clamped = clampUnit(opacity);
    VideoSurfaceSource &source = m_sources[normalizedSourceName(name)];
    if (source.layer == layer && qFuzzyCompare(source.opacity, clamped))
        return;
    source.opacity = clamped;
    source.layer = layer;
    m_sortedStale = true;
    refreshCurrentImage();
    emit frameChanged();
}

// Unlike the opacity setter this does not create an entry. The list is marked stale because it
// carries copies of the transforms; the current image is left alone, since neither pictures nor
// order change.
void VideoSurface::setSourceTransform(const QString &name, const VideoTransform &transform)
{
    const auto it = m_sources.find(normalizedSourceName(name));
    if (it == m_sources.end() || it->transform == transform)
        return;
    it->transform = transform;
    m_sortedStale = true;
    emit transformChanged();
}

void VideoSurface::invalidateSources()
{
    m_sortedStale = true;
}

// Rebuilds the list only when it is stale and leaves out sources without a picture. The result is
// a copy, so a caller may keep it while sources change.
QList<VideoSurface::SortedSource> VideoSurface::sortedSources()
{
    if (m_sortedStale) {
        m_sortedSources.clear();
        for (auto it = m_sources.cbegin(); it != m_sources.cend(); ++it) {
            const VideoSurfaceSource &s = it.value();
            if (!s.image.isNull())
                m_sortedSources.append({it.key(), s.image, s.opacity, s.layer, s.sequence, s.transform});
        }
        // Layer first, then arrival, then name. The name settles any remaining tie, as the
        // iteration order of the hash is arbitrary and std::sort is not stable.
        std::sort(m_sortedSources.begin(), m_sortedSources.end(),
                  [](const SortedSource &a, const SortedSource &b) {
                      if (a.layer != b.layer)
                          return a.layer < b.layer;
                      if (a.sequence != b.sequence)
                          return a.sequence < b.sequence;
                      return a.name < b.name;
                  });
        m_sortedStale = false;
    }
    return m_sortedSources;
}

// Takes the topmost picture whatever its opacity, so a source faded to 0 can still be the current
// image.
void VideoSurface::refreshCurrentImage()
{
    const QList<SortedSource> sorted = sortedSources();
    m_currentImage = sorted.isEmpty() ? QImage() : sorted.constLast().image;
}

// Mapping

void VideoSurface::setMappingPoints(const QList<QPointF> &points)
{
    // Source and target become the same polygon with straight edges, so the picture is cut to a
    // shape without being distorted.
    if (points.size() < 4)
        return;
    const QList<QPointF> clamped = clampPoints(points);
    m_sourceMappingPoints = clamped;
    m_mappingPoints = clamped;
    m_mappingHandles = handlesOn(clamped);
    emit mappingChanged();
}

void VideoSurface::setMapping(const QList<QPointF> &source, const QList<QPointF> &target,
                              const QList<MappingHandle> &handles)
{
    const qsizetype n = target.size();
    // Nothing is stored unless the lists match in length; index i must mean the same point in all
    // three. An empty handle list is allowed and stands for straight edges.
    if (source.size() < 4 || n < 4 || source.size() != n || (!handles.isEmpty() && handles.size() != n))
        return;
    m_sourceMappingPoints = clampPoints(source);
    m_mappingPoints = clampPoints(target);
    if (handles.isEmpty()) {
        m_mappingHandles = handlesOn(m_mappingPoints);
    } else {
        m_mappingHandles.clear();
        m_mappingHandles.reserve(n);
        for (const MappingHandle &h : handles)
            m_mappingHandles.append({clampPoint(h.incoming), clampPoint(h.outgoing)});
    }
    emit mappingChanged();
}

void VideoSurface::setMapping(const QList<QPointF> &source, const QList<QPointF> &target)
{
    setMapping(source, target, {});
}

// Returns the index the point really got, which differs from the request when that was out of
// range.
int VideoSurface::insertMappingPoint(int index, const QPointF &sourcePoint, const QPointF &targetPoint)
{
    const QPointF sourceClamped = clampPoint(sourcePoint);
    const QPointF target = clampPoint(targetPoint);
    const int n = int(m_mappingPoints.size());
    // An index equal to the count appends, which places the point on the closing edge between the
    // last point and the first.
    const int at = std::clamp(index, 0, n);
    m_sourceMappingPoints.insert(at, sourceClamped);
    m_mappingPoints.insert(at, target);
    m_mappingHandles.insert(std::min<qsizetype>(at, m_mappingHandles.size()), MappingHandle{target, target});

    // Catmull-Rom control points through the neighbours.
    const int count = int(m_mappingPoints.size());
    // Neighbours are looked up after the insertion and wrap around: at index 0 of five points the
    // previous one is index 4.
    const QPointF prev = m_mappingPoints.at((at - 1 + count) % count);
    const QPointF next = m_mappingPoints.at((at + 1) % count);
    // A sixth of the way between the neighbours gives a tangent parallel to the line joining them.
    // For (0.5,0) between (0,0) and (1,0), d is (1/6,0) and the handles land at about 0.333 and
    // 0.667. The neighbours' own handles stay as they were.
    const QPointF d = (next - prev) / 6.0;
    MappingHandle &handle = m_mappingHandles[std::min<qsizetype>(at, m_mappingHandles.size() - 1)];
    handle.incoming = clampPoint(target - d);
    handle.outgoing = clampPoint(target + d);
    emit mappingChanged();
    return at;
}

bool VideoSurface::removeMappingPoint(int index)
{
    const qsizetype n = m_mappingPoints.size();
    // Four points are the least a mapping may have, the same limit the setters apply.
    if (index < 0 || index >= n || n <= 4)
        return false;
    if (index < m_sourceMappingPoints.size())
        m_sourceMappingPoints.removeAt(index);
    m_mappingPoints.removeAt(index);
    if (index < m_mappingHandles.size())
        m_mappingHandles.removeAt(index);
    emit mappingChanged();
    return true;
}

void VideoSurface::moveMappingPoint(int index, const QPointF &point)
{
    if (index < 0 || index >= m_mappingPoints.size() || index >= m_mappingHandles.size())
        return;
    const QPointF clamped = clampPoint(point);
    const QPointF old = m_mappingPoints.at(index);
    if (clamped == old)
        return;
    // The move is tried on a copy and dropped whole if the polygon would cross itself or collapse.
    // The test sees straight edges between the points, not the curves.
    QList<QPointF> candidate = m_mappingPoints;
    candidate[index] = clamped;
    if (!isSimplePolygon(candidate))
        return;
    m_mappingPoints = candidate;
    // The handles travel with their point to keep the shape of the curve. Each is clamped on its
    // own, so near the border a handle can lose part of its distance.
    const QPointF delta = clamped - old;
    MappingHandle &handle = m_mappingHandles[index];
    handle.incoming = clampPoint(handle.incoming + delta);
    handle.outgoing = clampPoint(handle.outgoing + delta);
    emit mappingChanged();
}

// Moves one side only; the outgoing handle is not mirrored, so a point can be a sharp corner.
void VideoSurface::setIncomingHandle(int index, const QPointF &point)
{
    if (index < 0 || index >= m_mappingHandles.size())
        return;
    const QPointF clamped = clampPoint(point);
    if (clamped == m_mappingHandles.at(index).incoming)
        return;
    m_mappingHandles[index].incoming = clamped;
    emit mappingChanged();
}

void VideoSurface::setOutgoingHandle(int index, const QPointF &point)
{
    if (index < 0 || index >= m_mappingHandles.size())
        return;
    const QPointF clamped = clampPoint(point);
    if (clamped == m_mappingHandles.at(index).outgoing)
        return;
    m_mappingHandles[index].outgoing = clamped;
    emit mappingChanged();
}

// Appearance

void VideoSurface::setAlpha(double alpha)
{
    const double clamped = clampUnit(alpha);
    // Around 0 this holds only for equal values, because qFuzzyCompare() is relative; a fade to
    // exactly 0 is therefore not swallowed.
    if (qFuzzyCompare(clamped, m_alpha))
        return;
    m_alpha = clamped;
    emit alphaChanged(m_alpha);
    emit frameChanged();
}

void VideoSurface::setLayerOrder(int order)
{
    if (order == m_layerOrder)
        return;
    m_layerOrder = order;
    emit frameChanged();
}

void VideoSurface::setBackgroundColor(const QColor &color)
{
    // An invalid colour stands for black, which makes it equal to a reset.
    const QColor valid = color.isValid() ? color : QColor(Qt::black);
    if (valid == m_backgroundColor)
        return;
    m_backgroundColor = valid;
    emit frameChanged();
}

void VideoSurface::resetBackgroundColor()
{
    setBackgroundColor(QColor(Qt::black));
}

void VideoSurface::setSurfaceTransform(const VideoTransform &transform)
{
    // Compared after sanitizing, so input that ends up as the stored transform emits no signal.
    const VideoTransform guarded = transform.sanitized();
    if (guarded == m_surfaceTransform)
        return;
    m_surfaceTransform = guarded;
    emit transformChanged();
}

void VideoSurface::resetSurfaceTransform()
{
    if (m_surfaceTransform.isIdentity())
        return;
    m_surfaceTransform = VideoTransform();
    emit transformChanged();
}
