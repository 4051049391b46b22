/*
 * Saves and restores the track's video settings and offers them as OSC parameters. save() and
 * load() run the AudioTrack part first and return its error text. load() then sets the fader, the
 * surfaces and the check boxes, and last the player, which takes its values from them. The OSC
 * setters go through setAlpha() and setSourceTransform(), so a remote change reaches the player by
 * the track's own methods. Transforms are read from one channel but written to both.
 */
#include "video/VideoTrack.h"

#include "control/OscNumbers.h"
#include "core/controls/Slider.h"
#include "video/PlayerVideo.h"
#include "video/VideoInsertRack.h"
#include "video/VideoSurfaces.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// A whole number, else -1; a huge one reads as INT_MAX.
int wholeNumber(const QJsonValue &value)
{
    // A missing key, a string or null is no number and gives -1 as well.
    if (!value.isDouble())
        return -1;
    const double x = value.toDouble();
    // 2.0 passes as 2, while 2.5, -3 and infinity give -1.
    if (!std::isfinite(x) || x != std::floor(x) || x < 0)
        return -1;
    // Capped before the cast, because converting a double outside the range of int is undefined:
    // 3e9 gives 2147483647, which load() then checks against maxSurfaceIndex.
    return x > 2147483647.0 ? 2147483647 : int(x);
}

} // namespace

// ---- JSON ----------------------------------------------------------------------------

QString VideoTrack::save(QJsonObject &object)
{
    const QString errors = AudioTrack::save(object);
    QJsonArray indices;
    for (int index : std::as_const(m_surfaceIndices))
        indices.append(index);
    object.insert(QStringLiteral("surfaceIndices"), indices);
    // The first surface alone, or -1 for none. load() looks at this key only when "surfaceIndices"
    // is not an array.
    object.insert(QStringLiteral("surfaceIndex"), m_surfaceIndices.isEmpty() ? -1 : m_surfaceIndices.first());
    // The fader's value, whether or not it is switched on.
    if (m_alphaSlider)
        object.insert(QStringLiteral("alpha"), m_alphaSlider->volume());
    if (m_videoPlayer && m_videoPlayer->videoInsertRack())
        object.insert(QStringLiteral("videoInsertRack"), m_videoPlayer->videoInsertRack()->toJson());
    return errors;
}

QString VideoTrack::load(const QJsonObject &object)
{
    const QString errors = AudioTrack::load(object);

    if (m_alphaSlider && object.contains(QStringLiteral("alpha"))) {
        // Without the key the fader keeps its value; a value that is no number sets 0. Signals are
        // not blocked here, so the player may briefly get the new alpha with the old surfaces,
        // until the calls further down.
        const QJsonValue alpha = object.value(QStringLiteral("alpha"));
        m_alphaSlider->setValue(alpha.isDouble() ? alpha.toDouble() : 0.0);
    }

    QList<int> indices;
    // Keeps order and duplicates and skips what it cannot use: [2, 1.5, 2] gives {2, 2} as long as
    // 2 is not above maxSurfaceIndex.
    auto take = [&indices](const QJsonValue &value) {
        const int index = wholeNumber(value);
        if (index < 0)
            return;
        if (index > VideoSurfaces::maxSurfaceIndex) {
            qWarning() << "[VideoTrack] surface index" << index << "above" << VideoSurfaces::maxSurfaceIndex
                       << "dropped";
            return;
        }
        indices.append(index);
    };
    const QJsonValue list = object.value(QStringLiteral("surfaceIndices"));
    // An array wins even when it is empty or holds nothing usable; the single index is then not
    // consulted.
    if (list.isArray()) {
        const QJsonArray array = list.toArray();
        for (const QJsonValue &value : array)
            take(value);
    } else if (object.contains(QStringLiteral("surfaceIndex"))) {
        take(object.value(QStringLiteral("surfaceIndex")));
    }
    // Also reached by a track saved with no surface ticked, so where a registry exists it comes
    // back on surface 0.
    if (indices.isEmpty() && VideoSurfaces::instance()) {
        VideoSurfaces::ensureSurface(0);
        indices = {0};
    }
    m_surfaceIndices = indices;
    // Must follow the assignment, since the boxes are ticked from m_surfaceIndices.
    refreshSurfaceList();

    if (m_videoPlayer) {
        // refreshSurfaceList() returns early when the list widget is gone; these calls reach the
        // player even then.
        m_videoPlayer->setSurfaceIndices(m_surfaceIndices);
        m_videoPlayer->setMasterAlpha(sliderAlpha());
        m_videoPlayer->setLevelSansFade(volumeSlider() ? volumeSlider()->volume() : 1.0);
        const QJsonValue rack = object.value(QStringLiteral("videoInsertRack"));
        // Without a saved rack object the present rack stays as it is.
        if (rack.isObject() && m_videoPlayer->videoInsertRack())
            m_videoPlayer->videoInsertRack()->fromJson(rack.toObject());
    }
    return errors;
}

// ---- placement -----------------------------------------------------------------------

VideoTransform VideoTrack::currentSourceTransform() const
{
    if (!m_videoPlayer)
        return VideoTransform();
    // Channel 0 answers when both channels play a clip, as well as when neither does.
    if (clipForPlayerChannel(0))
        return m_videoPlayer->channelSourceTransform(0);
    if (clipForPlayerChannel(1))
        return m_videoPlayer->channelSourceTransform(1);
    return m_videoPlayer->channelSourceTransform(0);
}

void VideoTrack::setSourceTransform(const VideoTransform &transform)
{
    if (!m_videoPlayer)
        return;
    // With both channels written, it does not matter which one currentSourceTransform() reads
    // next, until a new clip brings its own placement.
    m_videoPlayer->setChannelSourceTransform(0, transform);
    m_videoPlayer->setChannelSourceTransform(1, transform);
}

// ---- OSC -----------------------------------------------------------------------------

QList<OscParameterDescriptor> VideoTrack::oscParameters()
{
    QList<OscParameterDescriptor> list = AudioTrack::oscParameters();
    // The number is fixed when the list is built: for oscNumber() 3 the alpha address ends in
    // tracks/3/alpha. After a change of number the list has to be built again.
    const QString base = QStringLiteral("/Orvalis/tracks/%1").arg(oscNumber());
    const QString number = QString::number(oscNumber());
    // The getters and setters can outlive the strip. The pointer then turns null: getters return
    // an invalid QVariant and setters return false.
    const QPointer<VideoTrack> self(this);
    const QStringList videoTags{QStringLiteral("track"), QStringLiteral("video")};

    // Captures by reference, which holds because it is called only while this function runs. The
    // stored getters and setters must capture by value.
    auto entry = [&](const QString &suffix, const QString &name, const QString &type, const QString &access,
                     const QString &description) {
        OscParameterDescriptor p;
        p.address = base + suffix;
        p.name = name.arg(number);
        p.category = QStringLiteral("video");
        p.type = type;
        p.access = access;
        p.description = description;
        p.tags = videoTags;
        return p;
    };
    const QString rw = QStringLiteral("rw");
    const QString real = QStringLiteral("float");

    OscParameterDescriptor alpha = entry(QStringLiteral("/alpha"), tr("Track %1 Alpha"), real, rw, tr("Video track alpha"));
    alpha.min = 0.0;
    alpha.max = 1.0;
    alpha.getter = [self]() -> QVariant { return self ? QVariant(self->sliderAlpha()) : QVariant(); };
    alpha.setter = [self](const QVariant &v) {
        if (!self || !self->m_alphaSlider)
            return false;
        // min and max only describe the range; it is setAlpha() that limits the value, so 1.5
        // arrives as 1.0.
        self->setAlpha(v.toDouble());
        return true;
    };
    list << alpha;

    OscParameterDescriptor visible =
        entry(QStringLiteral("/video/visible"), tr("Track %1 Visible"), QStringLiteral("bool"), rw,
              tr("Video track visibility"));
    visible.getter = [self]() -> QVariant { return self ? QVariant(self->sliderAlpha() > 0.0) : QVariant(); };
    // Visibility has no state of its own, it is alpha above 0. Hiding and showing a track at 0.4
    // therefore brings it back at 1.0, not at 0.4.
    visible.setter = [self](const QVariant &v) {
        if (!self || !self->m_alphaSlider)
            return false;
        self->setAlpha(v.toBool() ? 1.0 : 0.0);
        return true;
    };
    list << visible;

    // The four placement entries; without a player nothing moves and the
    // setter says so.
    auto placement = [&](const QString &suffix, const QString &name, const QString &description, double min,
                         double max, float VideoTransform::*component, bool uniformScale) {
        OscParameterDescriptor p = entry(suffix, name, real, rw, description);
        p.min = min;
        p.max = max;
        // The member pointer picks the field to read. For the scale it is scaleX, which stands for
        // all three axes because the setter writes them alike.
        p.getter = [self, component]() -> QVariant {
            return self ? QVariant(self->currentSourceTransform().*component) : QVariant();
        };
        p.setter = [self, component, uniformScale](const QVariant &v) {
            if (!self || !self->m_videoPlayer)
                return false;
            // A value that is not finite is refused; the scale is held
            // within 0.01 .. 10, position and rotation are taken as given.
            std::optional<float> x = OscNumbers::asFloat(v);
            if (x && uniformScale)
                x = std::clamp(*x, 0.01f, 10.0f);
            if (!x)
                return false;
            // Starts from the whole current transform so that the other fields survive. As the
            // result goes to both channels, the other channel takes over those fields too.
            VideoTransform transform = self->currentSourceTransform();
            if (uniformScale)
                transform.scaleX = transform.scaleY = transform.scaleZ = *x;
            else
                transform.*component = *x;
            self->setSourceTransform(transform);
            return true;
        };
        return p;
    };
    list << placement(QStringLiteral("/video/position/x"), tr("Track %1 Position X"), tr("Video source translation X"),
                      -10.0, 10.0, &VideoTransform::translationX, false);
    list << placement(QStringLiteral("/video/position/y"), tr("Track %1 Position Y"), tr("Video source translation Y"),
                      -10.0, 10.0, &VideoTransform::translationY, false);
    list << placement(QStringLiteral("/video/scale"), tr("Track %1 Scale"), tr("Uniform video source scale"), 0.01,
                      10.0, &VideoTransform::scaleX, true);
    list << placement(QStringLiteral("/video/rotation"), tr("Track %1 Rotation"), tr("Video source Z rotation"),
                      -360.0, 360.0, &VideoTransform::rotationZ, false);

    OscParameterDescriptor fps = entry(QStringLiteral("/meter/fps"), tr("Track %1 FPS"), real,
                                       QStringLiteral("ro"), tr("Current video FPS"));
    // Replaces the category and, below, the tags that entry() filled in. No setter is assigned,
    // which matches the "ro" access.
    fps.category = QStringLiteral("meters");
    fps.tags = QStringList{QStringLiteral("meter"), QStringLiteral("video")};
    fps.getter = [self]() -> QVariant {
        if (!self)
            return QVariant();
        return QVariant(self->m_videoPlayer ? self->m_videoPlayer->fps() : 0.0);
    };
    list << fps;
    return list;
}
