/*
 * Offers each surface to OSC as a set of parameters under its row number: visibility, alpha,
 * corners, position, scale and rotation. registerOscParameters fills one descriptor per address
 * with a getter and a setter and hands it to the registry. The getters and setters hold a QPointer
 * to the surface, so after the surface is gone they return an empty QVariant or false. Received
 * values are limited, converted or refused inside the setters before the surface changes.
 */
#include "video/VideoSurfaces.h"

#include "control/OscNumbers.h"
#include "control/OscParameterRegistry.h"
#include "video/VideoSurface.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include <optional>

namespace {

// Above the upper bound gives it, above the lower one stays, anything else
// (the lower bound, below it, NaN) gives the lower one.
double limitAbove(double value, double lower, double upper)
{
    if (value > upper)
        return upper;
    if (value > lower)
        return value;
    return lower;
}

// The received "/corners" value as a list: a text as a JSON array of
// numbers (0 for an element that is not a number), anything else through
// the list conversion. The text goes first: converted as a list it would
// give its characters.
QVariantList cornerListFrom(const QVariant &value)
{
    QVariantList list;
    if (value.typeId() != QMetaType::QString)
        return value.toList();
    const QJsonDocument document = QJsonDocument::fromJson(value.toString().toUtf8());
    // A text that is not a JSON array gives an empty list, which the "/corners" setter then
    // refuses for being shorter than 8.
    if (!document.isArray())
        return list;
    const QJsonArray array = document.array();
    for (const QJsonValue &element : array)
        list.append(element.toDouble());
    return list;
}

} // namespace

void VideoSurfaces::registerOscParameters(OscParameterRegistry *registry)
{
    if (!registry)
        return;
    const int n = int(surfaceNames().size());
    for (int i = 0; i < n; ++i) {
        VideoSurface *surface = surfaceAt(i);
        if (!surface)
            continue;
        const QPointer<VideoSurface> s(surface);
        // The address keeps the row from the time of this call, while the getters and setters
        // below stay with the surface object itself, even if its row changes later.
        const QString base = QStringLiteral("/Orvalis/surfaces/%1").arg(i);

        // entry and number capture by reference, which holds only because they run within this
        // pass of the loop. The getters and setters outlive it and so capture by value.
        auto entry = [&](const QString &suffix, const QString &name, const QString &type,
                         const QString &description) {
            OscParameterDescriptor p;
            p.address = base + suffix;
            p.name = name;
            p.category = QStringLiteral("surfaces");
            p.type = type;
            p.access = QStringLiteral("rw");
            p.description = description;
            return p;
        };
        auto number = [&](const QString &suffix, const QString &name, double min, double max,
                          const QString &description) {
            OscParameterDescriptor p = entry(suffix, name, QStringLiteral("float"), description);
            // The range goes into the descriptor; the setters of alpha, single corners and scale
            // also apply their limits themselves.
            p.min = min;
            p.max = max;
            return p;
        };

        OscParameterDescriptor visible =
            entry(QStringLiteral("/visible"), tr("Surface %1 Visible").arg(i), QStringLiteral("bool"),
                  tr("Surface visibility"));
        // Visibility has no state of its own: alpha above 0 counts as visible.
        visible.getter = [s]() -> QVariant { return s ? QVariant(s->alpha() > 0.0) : QVariant(); };
        visible.setter = [s](const QVariant &v) {
            if (!s)
                return false;
            // Switching on writes full alpha, not the former one: 0.4 goes to 0 when switched off
            // and to 1 when switched on again.
            s->setAlpha(v.toBool() ? 1.0 : 0.0);
            return true;
        };
        registry->registerParameter(std::move(visible));

        OscParameterDescriptor alpha =
            number(QStringLiteral("/alpha"), tr("Surface %1 Alpha").arg(i), 0.0, 1.0, tr("Surface alpha"));
        alpha.getter = [s]() -> QVariant { return s ? QVariant(s->alpha()) : QVariant(); };
        alpha.setter = [s](const QVariant &v) {
            if (!s)
                return false;
            // 1.5 becomes 1; a value that QVariant cannot convert reads as 0.
            s->setAlpha(limitAbove(v.toDouble(), 0.0, 1.0));
            return true;
        };
        registry->registerParameter(std::move(alpha));

        for (int j = 0; j < 4; ++j) {
            for (const bool isX : {true, false}) {
                OscParameterDescriptor corner =
                    isX ? number(QStringLiteral("/corner/%1/x").arg(j), tr("Surface %1 Corner %2 X").arg(i).arg(j),
                                 0.0, 1.0, tr("Surface corner X"))
                        : number(QStringLiteral("/corner/%1/y").arg(j), tr("Surface %1 Corner %2 Y").arg(i).arg(j),
                                 0.0, 1.0, tr("Surface corner Y"));
                corner.getter = [s, j, isX]() -> QVariant {
                    if (!s)
                        return {};
                    const QList<QPointF> points = s->mappingPoints();
                    // Gives an empty answer for a corner the current mapping does not have.
                    if (j >= points.size())
                        return {};
                    return isX ? points.at(j).x() : points.at(j).y();
                };
                // Moves target point j and its two handles by the same
                // offset; the source polygon and the other handles stay.
                corner.setter = [s, j, isX](const QVariant &v) {
                    if (!s)
                        return false;
                    QList<QPointF> target = s->mappingPoints();
                    if (j >= target.size())
                        return false;
                    const QPointF old = target.at(j);
                    const double value = limitAbove(v.toDouble(), 0.0, 1.0);
                    QPointF moved = old;
                    if (isX)
                        moved.setX(value);
                    else
                        moved.setY(value);
                    // A corner that is already there counts as set, and the mapping is not written
                    // again. QPointF compares with a small tolerance.
                    if (moved == old)
                        return true;
                    target[j] = moved;
                    QList<MappingHandle> handles = s->mappingHandles();
                    // Moving the corner from (0.2, 0.3) to x 0.5 gives an offset of (0.3, 0), so
                    // an incoming handle at (0.1, 0.3) lands at (0.4, 0.3) and keeps its place
                    // relative to the point. The check covers a mapping with fewer handles than
                    // points.
                    if (j < handles.size()) {
                        const QPointF delta = moved - old;
                        handles[j].incoming += delta;
                        handles[j].outgoing += delta;
                    }
                    s->setMapping(s->sourceMappingPoints(), target, handles);
                    // Reads the point back, so the caller gets false if the surface did not take
                    // the new mapping.
                    return s->mappingPoints().value(j) == moved;
                };
                registry->registerParameter(std::move(corner));
            }
        }

        OscParameterDescriptor corners = entry(QStringLiteral("/corners"), tr("Surface %1 Corners").arg(i),
                                               QStringLiteral("list"), tr("Surface corner list"));
        corners.getter = [s]() -> QVariant {
            if (!s)
                return {};
            QVariantList list;
            const QList<QPointF> points = s->mappingPoints();
            // Lists every point, not just four, as x, y, x, y: a mapping with six points gives 12
            // numbers.
            for (const QPointF &p : points)
                list << p.x() << p.y();
            return list;
        };
        corners.setter = [s](const QVariant &v) {
            if (!s)
                return false;
            const QVariantList list = cornerListFrom(v);
            // Eight numbers make four points; further ones are ignored. The list 0, 0, 1, 0, 1, 1,
            // 0, 1 gives (0, 0), (1, 0), (1, 1), (0, 1).
            if (list.size() < 8)
                return false;
            QList<QPointF> points;
            for (int k = 0; k < 8; k += 2)
                points.append(QPointF(list.at(k).toDouble(), list.at(k + 1).toDouble()));
            s->setMappingPoints(points);
            return true;
        };
        registry->registerParameter(std::move(corners));

        // The transform entries: read one component, write through a
        // copy of the surface transform.
        auto transformEntry = [&](const QString &suffix, const QString &name, double min, double max,
                                  const QString &description, float VideoTransform::*component,
                                  std::function<void(VideoTransform &, float)> write) {
            OscParameterDescriptor p = number(suffix, name, min, max, description);
            p.getter = [s, component]() -> QVariant {
                return s ? QVariant(double(s->surfaceTransform().*component)) : QVariant();
            };
            p.setter = [s, write](const QVariant &v) {
                if (!s)
                    return false;
                // A value that is not finite is refused.
                const std::optional<float> x = OscNumbers::asFloat(v);
                if (!x)
                    return false;
                // Starts from the transform as it is at this moment, so the components that are
                // not written stay as they are.
                VideoTransform transform = s->surfaceTransform();
                write(transform, *x);
                s->setSurfaceTransform(transform);
                return true;
            };
            registry->registerParameter(std::move(p));
        };
        transformEntry(QStringLiteral("/position/x"), tr("Surface %1 Position X").arg(i), -10.0, 10.0,
                       tr("Surface translation X"), &VideoTransform::translationX,
                       [](VideoTransform &t, float x) { t.translationX = x; });
        transformEntry(QStringLiteral("/position/y"), tr("Surface %1 Position Y").arg(i), -10.0, 10.0,
                       tr("Surface translation Y"), &VideoTransform::translationY,
                       [](VideoTransform &t, float y) { t.translationY = y; });
        // Reads scaleX alone but writes all three axes, so scales of 1, 2 and 3 read as 1, and
        // writing 2 makes them all 2.
        transformEntry(QStringLiteral("/scale"), tr("Surface %1 Scale").arg(i), 0.01, 10.0,
                       tr("Uniform surface scale"), &VideoTransform::scaleX, [](VideoTransform &t, float x) {
                           // The lower limit keeps the scale above 0, where the surface would
                           // collapse: 0 and -3 give 0.01, and 50 gives 10.
                           const float scale = float(limitAbove(x, 0.01, 10.0));
                           t.scaleX = scale;
                           t.scaleY = scale;
                           t.scaleZ = scale;
                       });
        transformEntry(QStringLiteral("/rotation"), tr("Surface %1 Rotation").arg(i), -360.0, 360.0,
                       tr("Surface Z rotation"), &VideoTransform::rotationZ,
                       [](VideoTransform &t, float z) { t.rotationZ = z; });
    }
}
