/*
 * Keeps four video points beside the clip's own start, end and loop points and pushes them there
 * through setPointsMs when they change. Loading lets Clip read the object first, takes the clip's
 * points where video points are missing and finally reports the media path to a process-wide hook.
 * The media problem is separate state that is not saved: it makes the clip unplayable and is
 * painted over the cell until cleared.
 */
#include "cues/ClipVideo.h"

#include "core/Utility.h"
#include "cues/VideoRange.h"

#include <QJsonValue>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// A whole number of milliseconds from JSON; false for anything else.
bool readMs(const QJsonValue &value, qint64 *out)
{
    // On failure the output is left untouched. A fraction is rounded, 2.6 to 3, and the size limit
    // is tested before llround, whose result is unspecified for numbers too large for its type.
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::fabs(number) > 9.0e15)
        return false;
    *out = std::llround(number);
    return true;
}

// Built on first use, so it can be set at any point of the start-up.
std::function<void(const QString &)> &mediaPlacedHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

} // namespace

void ClipVideo::setMediaPlacedHook(std::function<void(const QString &)> hook)
{
    mediaPlacedHook() = std::move(hook);
}

void ClipVideo::mediaPlaced(const QString &storedPath)
{
    if (const auto &hook = mediaPlacedHook(); hook && !storedPath.isEmpty())
        hook(absolutePathOf(storedPath));
}

void ClipVideo::setMediaProblem(const QString &reason)
{
    // The same reason again costs no repaint.
    if (m_mediaProblem == reason)
        return;
    m_mediaProblem = reason;
    setToolTip(reason.isEmpty() ? QString() : tr("Cannot play: %1").arg(reason));
    update();
}

bool ClipVideo::isPlayable() const
{
    return Clip::isPlayable() && m_mediaProblem.isEmpty();
}

void ClipVideo::paintEvent(QPaintEvent *event)
{
    Clip::paintEvent(event);
    if (m_mediaProblem.isEmpty())
        return;
    // A red frame and a crossed corner: the media would not play.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(220, 40, 40), 3));
    painter.setBrush(Qt::NoBrush);
    // The inset of 1.5 is half the pen width, which keeps the whole stroke inside the cell.
    painter.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
    // A third of the smaller side, at most 14: a 90 by 30 cell gets a cross of 10 pixels, while
    // one 14 high comes to 4 and gets none.
    const int side = std::min({14, width() / 3, height() / 3});
    if (side > 4) {
        const QRectF corner(width() - side - 4, 4, side, side);
        painter.drawLine(corner.topLeft(), corner.bottomRight());
        painter.drawLine(corner.topRight(), corner.bottomLeft());
    }
}

ClipVideo::ClipVideo(QWidget *parent)
    : Clip(parent)
{
    setType(Utility::Video);
}

ClipVideo::~ClipVideo() = default;

void ClipVideo::setSourceTransform(const VideoTransform &transform)
{
    m_sourceTransform = transform;
    m_sourceTransform.scaleX = VideoTransform::sanitizeScale(transform.scaleX);
    m_sourceTransform.scaleY = VideoTransform::sanitizeScale(transform.scaleY);
    m_sourceTransform.scaleZ = VideoTransform::sanitizeScale(transform.scaleZ);
}

void ClipVideo::resetSourceTransform()
{
    m_sourceTransform = VideoTransform();
}

void ClipVideo::setVideoInMs(qint64 ms)
{
    m_videoInMs = ms;
    applyVideoRange();
}

void ClipVideo::setVideoOutMs(qint64 ms)
{
    m_videoOutMs = ms;
    applyVideoRange();
}

void ClipVideo::setLoopInMs(qint64 ms)
{
    m_loopInMs = ms;
    applyVideoRange();
}

void ClipVideo::setLoopOutMs(qint64 ms)
{
    m_loopOutMs = ms;
    applyVideoRange();
}

// The fitted points replace the stored ones, so points cut to a short media do not return when a
// longer one follows.
void ClipVideo::setMediaDurationMs(qint64 ms)
{
    const VideoRange range =
        normalizeVideoRange(ms, VideoRange{m_videoInMs, m_videoOutMs, m_loopInMs, m_loopOutMs});
    m_videoInMs = range.in;
    m_videoOutMs = range.out;
    m_loopInMs = range.loopIn;
    m_loopOutMs = range.loopOut;
    setPointsMs(ms, m_videoInMs, m_videoOutMs, m_loopInMs, m_loopOutMs);
}

void ClipVideo::applyVideoRange()
{
    setPointsMs(lenghtMs(), m_videoInMs, m_videoOutMs, m_loopInMs, m_loopOutMs);
}

QString ClipVideo::load(const QJsonObject &object)
{
    // Clip has to load first, because startMs, endMs and the loop points serve as fallbacks below.
    const QString errors = Clip::load(object);
    setMediaProblem(QString());
    // A clip that refused the object (unreadable clip, empty object) keeps
    // its video settings too.
    if (!isReadable() || object.isEmpty())
        return errors;

    m_sourceTransform = videoTransformFromJson(object.value(QStringLiteral("sourceTransform")));

    // Case and outer spaces do not matter; an unknown or missing mode means black.
    const QString endMode = object.value(QStringLiteral("videoEndMode")).toString().trimmed().toLower();
    if (endMode == QLatin1String("freeze_last_frame"))
        m_videoEndMode = FreezeLastFrame;
    else if (endMode == QLatin1String("loop"))
        m_videoEndMode = Loop;
    else
        m_videoEndMode = Black;

    auto readPoint = [&object](const char *key, qint64 fallback) {
        qint64 ms = fallback;
        if (!readMs(object.value(QLatin1String(key)), &ms))
            ms = fallback;
        return ms;
    };
    m_videoInMs = readPoint("videoInMs", startMs());
    m_videoOutMs = readPoint("videoOutMs", endMs());
    m_loopInMs = readPoint("loopInMs", loopStartMs());
    m_loopOutMs = readPoint("loopOutMs", loopEndMs());

    // With no video point set, the points that Clip::load left on the clip stay as they are.
    if (m_videoInMs >= 0 || m_videoOutMs >= 0 || m_loopInMs >= 0 || m_loopOutMs >= 0)
        applyVideoRange();
    mediaPlaced(filepath());
    return errors;
}

QString ClipVideo::save(QJsonObject &object)
{
    const QString errors = Clip::save(object);
    if (!isReadable())
        return errors;
    object.insert(QStringLiteral("sourceTransform"), videoTransformToJson(m_sourceTransform));
    // Black is also written for a mode outside the enum, since setVideoEndMode takes any int.
    QString endMode = QStringLiteral("black");
    if (m_videoEndMode == FreezeLastFrame)
        endMode = QStringLiteral("freeze_last_frame");
    else if (m_videoEndMode == Loop)
        endMode = QStringLiteral("loop");
    object.insert(QStringLiteral("videoEndMode"), endMode);
    object.insert(QStringLiteral("videoInMs"), m_videoInMs);
    object.insert(QStringLiteral("videoOutMs"), m_videoOutMs);
    object.insert(QStringLiteral("loopInMs"), m_loopInMs);
    object.insert(QStringLiteral("loopOutMs"), m_loopOutMs);
    return errors;
}
