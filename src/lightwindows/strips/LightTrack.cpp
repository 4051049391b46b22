/*
 * Implements the mixer strip that holds a column's light clips and plays them through a
 * LightPlayer. Level, index and transport calls arrive at the track and are passed on to the
 * player, to the held clips or to both. Clips are kept as weak pointers and looked up by their
 * braceless id text, so one that has been destroyed drops out of each walk. Changes of level and
 * merge mode are stored first and then signalled, and watchSource ties an outside listener to
 * those signals.
 */
#include "lightwindows/strips/LightTrack.h"

#include "base/Logging.h"
#include "core/controls/LineEdit.h"
#include "core/controls/Slider.h"
#include "light/render/LightController.h"
#include "lightwindows/strips/ClipLight.h"
#include "lightwindows/strips/LightPlayer.h"
#include "tracks/Mixer.h"

#include <cmath>

namespace {

QString idText(const ClipLight *clip)
{
    return clip->id().toString(QUuid::WithoutBraces);
}

QList<Orvalis::Light::LightTrackSource *> mixerLightTracks()
{
    // Built afresh on each call, in mixer order, so added or removed tracks show up at the next
    // call. The cast leaves out other kinds of track.
    QList<Orvalis::Light::LightTrackSource *> tracks;
    const int count = Mixer::trackCount();
    for (int i = 0; i < count; ++i) {
        if (auto *track = qobject_cast<LightTrack *>(Mixer::trackAt(i).data()))
            tracks.append(track);
    }
    return tracks;
}

} // namespace

LightTrack::LightTrack(QWidget *parent) : Track(parent)
{
    setType(4);
    // Called by its qualified name because virtual dispatch does not reach a subclass during
    // construction.
    LightTrack::setDefaultName();
    // Every light track hands over the same function, which lists all of them, so it does not
    // matter which one was created last.
    Orvalis::Light::LightController::setTrackSourceProvider(&mixerLightTracks);

    m_lightPlayer = new Orvalis::Light::LightPlayer(this);
    setPlayer(m_lightPlayer.data());
    // Passes on the index known at this point; setIndex repeats it for the player whenever the
    // track moves.
    m_lightPlayer->setTrackIndex(index());
    connect(m_lightPlayer.data(), &Player::isPlayed, this, &Track::isPlayed);

    if (Slider *fader = volumeSlider()) {
        fader->setRange(0, 255);
        fader->setIsPourcent(true);
        // Set before the connection is made, so this does not reach setLightMasterFromSlider; the
        // level is read from the fader explicitly below.
        fader->setValue(255);
        connect(fader, &Slider::valueChanged, this, &LightTrack::setLightMasterFromSlider, Qt::UniqueConnection);
        const double v = fader->volume();
        setLightMaster(v > 1.0 ? 1.0 : (v > 0.0 ? v : 0.0));
    }
    qCDebug(lcLight) << "LightTrack created" << index();
}

LightTrack::~LightTrack() = default;

Orvalis::Light::LightPlayer *LightTrack::lightPlayer() const
{
    return m_lightPlayer.data();
}

void LightTrack::setLightMaster(double level)
{
    // NaN fails both comparisons and gives 0. In the test below, 0.5 and 0.5 + 1e-13 count as
    // equal, since 0.1 is not above 0.5, while going from 0 to 0.001 is a change.
    const double x = level > 1.0 ? 1.0 : (level > 0.0 ? level : 0.0);
    // Relative comparison, so 0 equals only 0.
    if (std::abs(x - m_lightMaster) * 1e12 <= std::min(std::abs(x), std::abs(m_lightMaster)))
        return;
    // Stored before anyone is told, so a slot of masterChanged that reads the level back gets the
    // new one.
    m_lightMaster = x;
    qCDebug(lcLight) << "LightTrack master changed" << index() << x;
    if (m_lightPlayer)
        m_lightPlayer->setTrackMaster(x);
    const QList<ClipLight *> clips = activeClips();
    for (ClipLight *clip : clips)
        clip->setTrackMaster(x);
    emit masterChanged(x);
}

void LightTrack::setLightMasterFromSlider(qreal value)
{
    if (!m_lightPlayer)
        return;
    setLightMaster(value > 1.0 ? 1.0 : (value > 0.0 ? value : 0.0));
}

void LightTrack::setMergeMode(int mode)
{
    // Compares the raw numbers, while sourceLtp treats every non-zero mode as LTP. Going from 1 to
    // 2 therefore still signals a change.
    if (mode == m_mergeMode)
        return;
    m_mergeMode = mode;
    qCDebug(lcLight) << "LightTrack merge mode changed" << index() << (mode != 0 ? "LTP" : "HTP");
    emit mergeModeChanged(mode);
}

QList<ClipLight *> LightTrack::activeClips() const
{
    QList<ClipLight *> clips;
    // An entry whose clip is gone gives null, and so does one whose ClipLight part is already
    // destroyed; both are passed over.
    for (const QPointer<QObject> &entry : m_clips) {
        if (auto *clip = qobject_cast<ClipLight *>(entry.data()))
            clips.append(clip);
    }
    return clips;
}

QList<ClipLight *> LightTrack::playingClips() const
{
    QList<ClipLight *> clips;
    for (ClipLight *clip : activeClips()) {
        if (clip->isLightPlaying() || clip->isLightFading())
            clips.append(clip);
    }
    return clips;
}

void LightTrack::addClip(ClipLight *clip)
{
    // Turning away a clip already held also keeps destroyed from being connected twice.
    if (!clip || activeClips().contains(clip))
        return;
    m_clips.append(QPointer<QObject>(clip));
    // Later changes of index and master go only to clips already held, so a new one has to be
    // given the current values here.
    clip->setTrackIndex(index());
    clip->setTrackMaster(m_lightMaster);
    qCDebug(lcLight) << "LightTrack addClip" << clip->objectName() << idText(clip) << "trackIndex=" << index();
    // The id is copied now because a clip that is emitting destroyed is no longer a ClipLight and
    // cannot be asked for it.
    const QString id = idText(clip);
    connect(clip, &QObject::destroyed, this, [this, id] { removeClip(id); });
}

void LightTrack::keepClip(Clip *clip)
{
    if (auto *light = qobject_cast<ClipLight *>(clip))
        addClip(light);
}

void LightTrack::removeClip(const QString &id)
{
    m_clips.removeIf([&id](const QPointer<QObject> &entry) {
        const auto *clip = qobject_cast<const ClipLight *>(entry.data());
        // When the call comes from destroyed, the dying clip fails the cast and is removed by the
        // first test, not by its id.
        return !clip || idText(clip) == id;
    });
}

void LightTrack::playClip(const QString &id)
{
    qCDebug(lcLight) << "[LightTrack] playClip" << id;
    for (ClipLight *clip : activeClips()) {
        if (idText(clip) == id) {
            clip->play(false);
            // Leaves the loop instead of returning, so the count below is logged even when no clip
            // matched.
            break;
        }
    }
    qCDebug(lcLight) << "[LightTrack] active clips =" << playingClips().size();
}

void LightTrack::stopClip(const QString &id)
{
    for (ClipLight *clip : activeClips()) {
        if (idText(clip) == id) {
            // In LightPlayer::releaseClip a negative time or delay means the clip's own, which 0
            // does not.
            clip->stop(-1, -1);
            return;
        }
    }
}

void LightTrack::stopClipsExcept(const QString &id)
{
    for (ClipLight *clip : activeClips()) {
        // An id that matches no held clip stops all of them.
        if (idText(clip) != id)
            clip->stop(-1, -1);
    }
}

void LightTrack::stopAllClips()
{
    qCDebug(lcLight) << "LightTrack stopAllClips" << index();
    for (ClipLight *clip : activeClips())
        clip->stop(-1, -1);
}

void LightTrack::fadeAllClips(int ms)
{
    qCDebug(lcLight) << "LightTrack fadeAllClips" << index() << ms;
    // The delay is an explicit 0 here, where the other stop calls pass -1.
    for (ClipLight *clip : activeClips())
        clip->stop(ms, 0);
}

void LightTrack::pauseAllClips()
{
    for (ClipLight *clip : activeClips())
        clip->pause();
}

void LightTrack::resumeAllClips()
{
    for (ClipLight *clip : activeClips())
        clip->resume();
}

void LightTrack::markClipsAsStopped(const QSet<QString> &clipIds)
{
    if (m_lightPlayer)
        m_lightPlayer->markClipsAsStopped(clipIds);
}

QString LightTrack::sourceId() const
{
    return id().toString(QUuid::WithoutBraces);
}

void LightTrack::watchSource(QObject *context, const std::function<void()> &changed)
{
    // With context as the receiver, Qt drops these connections when it is destroyed. Each lambda
    // has its own copy of the callback.
    connect(this, &LightTrack::masterChanged, context, [changed] { changed(); });
    connect(this, &LightTrack::mergeModeChanged, context, [changed] { changed(); });
    connect(this, &Track::onChanged, context, [changed] { changed(); });
}

void LightTrack::freezeClipsForManualCrossfade()
{
    // The player's automatic fades are frozen first, then the timers of the clips themselves.
    if (m_lightPlayer)
        m_lightPlayer->freezeAutoFadesForManualCrossfade();
    for (ClipLight *clip : activeClips())
        clip->stopFadeTimers();
}

QString LightTrack::typeKey() const
{
    return QStringLiteral("light");
}

void LightTrack::setIndex(int index)
{
    // The base class goes first, so index() already gives the new number when the player and the
    // clips are told.
    Track::setIndex(index);
    if (m_lightPlayer)
        m_lightPlayer->setTrackIndex(index);
    for (ClipLight *clip : activeClips())
        clip->setTrackIndex(index);
}

void LightTrack::setDefaultName()
{
    // The index counts from 0 and the name from 1, so index 0 reads "Light Track 1".
    m_name = tr("Light Track") + QLatin1Char(' ') + QString::number(index() + 1);
    setWindowTitle(m_name);
    nameEdit()->setText(m_name);
}
