/*
 * Turns play, record, stop and fade requests into calls on the automation services, and tracks
 * which of two channels holds which clip. A request first picks the channel with switchChannel,
 * then stores its row, column and clip there, since those steps write to currentChannel. The key
 * in clipKeys ties a channel to its running clip and is what later amount, bypass and stop calls
 * address. A clip told to fade out keeps its key and playing flag until onClipStopped or the last
 * applyFadeOut step clears them.
 */
#include "audio/AutomPlayer.h"

#include "base/Logging.h"

#include <QDebug>
#include <QJsonObject>
#include <QJsonValue>
#include <QUuid>
#include <QWidget>

namespace {

// "timein" / "timeout" of a payload: milliseconds to seconds, 0 unless above 0.
double fadeSeconds(const QVariantHash &clip, const char *key)
{
    // A missing or non-numeric value reads as 0, and NaN fails the test below, so both mean no
    // fade; 1500 gives 1.5.
    const double ms = clip.value(QLatin1String(key)).toDouble();
    return ms > 0.0 ? ms / 1000.0 : 0.0;
}

int payloadColumn(const QVariantHash &clip)
{
    return clip.value(QStringLiteral("column"), -1).toInt();
}

QString payloadParameterId(const QVariantHash &clip)
{
    return clip.value(QStringLiteral("parameterId")).toString();
}

// Payload values are read as their JSON form would read them.
QString textOf(const QVariant &value)
{
    // QJsonValue::toString does not convert, so a number in place of an id gives an empty string
    // and the next source is tried.
    return QJsonValue::fromVariant(value).toString();
}

// The members of a payload object, a clip among them kept as it is; false
// when the value is no object.
bool readObject(const QVariant &value, QVariantHash &members)
{
    // Hashes and maps are unpacked directly because JSON has no form for an AutomationPlayerClip
    // stored among the members. On false, members is left as it was.
    if (value.typeId() == QMetaType::QVariantHash) {
        members = value.toHash();
        return true;
    }
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        members = QVariantHash();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            members.insert(it.key(), it.value());
        return true;
    }
    const QJsonValue json = QJsonValue::fromVariant(value);
    if (!json.isObject())
        return false;
    members = json.toObject().toVariantHash();
    return true;
}

// An "automation" value: the clip a cell handed over, taken as it is, or a
// JSON object through the record's reader; false when it is neither.
bool readAutomation(const QVariant &value, AutomationPlayerClip &clip)
{
    // On false the target clip stays untouched, which lets clipFromHash ignore the result for the
    // nested clip.
    if (value.metaType() == QMetaType::fromType<AutomationPlayerClip>()) {
        clip = value.value<AutomationPlayerClip>();
        return true;
    }
    const QJsonValue json = QJsonValue::fromVariant(value);
    if (!json.isObject())
        return false;
    clip = AutomationPlayerServices::instance()->clipFromJson(json.toObject());
    return true;
}

// Guards the two-element arrays; it also makes the fadingChannel value -1 count as no channel.
bool isChannel(int channel)
{
    return channel == 0 || channel == 1;
}

} // namespace

AutomPlayer::AutomPlayer(QObject *parent)
    : Player(parent)
{
    services();
}

AutomationPlayerServices *AutomPlayer::services()
{
    // The set may be installed after this player was made.
    AutomationPlayerServices *s = AutomationPlayerServices::instance();
    // This runs on each services() call, so the unique flag keeps one connection per set of
    // services however often it is asked for.
    connect(s, &AutomationPlayerServices::clipStopped, this, &AutomPlayer::onClipStopped,
            Qt::UniqueConnection);
    return s;
}

QString AutomPlayer::typeKey()
{
    return QStringLiteral("autom");
}

QString AutomPlayer::channelKey(int channel) const
{
    return isChannel(channel) ? clipKeys[channel] : QString();
}

bool AutomPlayer::isChannelPlaying(int channel) const
{
    return isChannel(channel) && playing[channel];
}

int AutomPlayer::channelRow(int channel) const
{
    return isChannel(channel) ? rows[channel] : -1;
}

int AutomPlayer::channelColumn(int channel) const
{
    return isChannel(channel) ? columns[channel] : -1;
}

AutomationPlayerClip AutomPlayer::channelClip(int channel) const
{
    return isChannel(channel) ? clips[channel] : AutomationPlayerClip();
}

QString AutomPlayer::automationChannelTag(int channel)
{
    return channel == 1 ? QStringLiteral("B") : QStringLiteral("A");
}

QString AutomPlayer::channelClipKey(const QString &base, int channel)
{
    return base + QStringLiteral("__CH") + automationChannelTag(channel);
}

QString AutomPlayer::primaryParameterId(const AutomationPlayerClip &clip)
{
    if (!clip.parameterId.isEmpty()) {
        const auto own = clip.curves.constFind(clip.parameterId);
        // An id with no entry in curves is accepted as it stands; one whose curve is listed as
        // empty is passed over unless the clip has own points. With parameterId "/b", no own
        // points and the curves "/a" true and "/b" false, the result is "/a".
        if (own == clip.curves.constEnd() || own.value() || clip.hasOwnPoints)
            return clip.parameterId;
    }
    for (auto it = clip.curves.constBegin(); it != clip.curves.constEnd(); ++it) {
        if (it.value())
            return it.key();
    }
    return clip.parameterId;
}

AutomationPlayerClip AutomPlayer::clipFromHash(const QVariantHash &hash)
{
    const QString automationKey = QStringLiteral("automation");
    const QString idKey = QStringLiteral("parameterId");
    const QString nameKey = QStringLiteral("parameterName");

    AutomationPlayerClip clip;
    QVariantHash cell;
    if (readObject(hash.value(QStringLiteral("clip")), cell)) {
        readAutomation(cell.value(automationKey), clip);
        if (clip.parameterId.isEmpty())
            clip.parameterId = textOf(cell.value(idKey));
        if (clip.parameterName.isEmpty())
            clip.parameterName = textOf(cell.value(nameKey));
    }
    // Reached when the nested clip gave no id at all. A readable top-level automation then
    // replaces the whole clip, curves included, instead of being merged into it; the plain id and
    // name fields fill what is still empty.
    if (clip.parameterId.isEmpty()) {
        AutomationPlayerClip top;
        if (readAutomation(hash.value(automationKey), top))
            clip = top;
    }
    if (clip.parameterId.isEmpty())
        clip.parameterId = textOf(hash.value(idKey));
    if (clip.parameterName.isEmpty())
        clip.parameterName = textOf(hash.value(nameKey));
    return clip;
}

// toggle holds the channel to use next, so successive calls give 0, 1, 0 and so on.
void AutomPlayer::switchChannel()
{
    currentChannel = toggle ? 1 : 0;
    otherChannel = 1 - currentChannel;
    toggle = !toggle;
}

// A missing or non-numeric value keeps what the channel had from its previous clip.
void AutomPlayer::takeRowAndColumn(const QVariantHash &clip)
{
    bool ok = false;
    const QVariant row = clip.value(QStringLiteral("row"));
    if (row.isValid()) {
        const int value = row.toInt(&ok);
        if (ok)
            rows[currentChannel] = value;
    }
    const QVariant column = clip.value(QStringLiteral("column"));
    if (column.isValid()) {
        const int value = column.toInt(&ok);
        if (ok)
            columns[currentChannel] = value;
    }
}

// Row, column and clip stay readable afterwards, and no signal is sent; callers emit isPlayed
// themselves.
void AutomPlayer::markIdle(int channel)
{
    playing[channel] = false;
    clipKeys[channel].clear();
}

bool AutomPlayer::play(QVariantHash clip, bool withfade)
{
    AutomationPlayerServices *s = services();
    if (s->isProjectLoading()) {
        qWarning() << "[Automation] skip type=play track=" << payloadColumn(clip) << "param="
                   << payloadParameterId(clip) << "reason=project-loading";
        return false;
    }
    if (s->isRecording())
        s->stopRecording();

    switchChannel();
    takeRowAndColumn(clip);
    const int cur = currentChannel;
    clips[cur] = clipFromHash(clip);
    const QString key = primaryParameterId(clips[cur]);
    if (key.isEmpty()) {
        qWarning() << "[Automation] skip type=play track=" << columns[cur] << "param="
                   << clips[cur].parameterId << "reason=no-automation-data";
        return false;
    }

    const QString clipKey = channelClipKey(key, cur);
    const double fadeInSec = withfade ? fadeSeconds(clip, "timein") : 0.0;
    // The fade-out time comes from the new clip but is applied to the old one: timein 500 and
    // timeout 2000 bring the new clip in over 0.5 s while the other channel leaves over 2 s.
    const double fadeOutSec = withfade ? fadeSeconds(clip, "timeout") : 0.0;

    const int other = otherChannel;
    if (playing[other] && !clipKeys[other].isEmpty()) {
        // A copy is needed because stop can emit clipStopped before it returns, and onClipStopped
        // then clears clipKeys[other] while the key is still in use.
        const QString otherKey = clipKeys[other];
        if (fadeOutSec > 0.0) {
            // The key and playing flag stay set here, so the fading clip can still be weighted by
            // key and its end can be matched.
            fadingChannel = other;
            s->stop(otherKey, fadeOutSec);
        } else {
            s->stop(otherKey, 0.0);
            playing[other] = false;
            emit isPlayed(rows[other], columns[other], false);
            clipKeys[other].clear();
        }
    }

    // channelFlag moves once the clip has been accepted, so after a refused play, stop still looks
    // first at the channel that was started last.
    channelFlag = cur == 1;
    clipKeys[cur] = clipKey;
    playing[cur] = true;
    const double startWith = startAmount();
    s->start(clips[cur], fadeInSec, clipKey);
    // Under bypass the clip starts with weight 0; setBypass(false) later sends the real amount.
    s->setClipAmount(clipKey, startWith);
    emit isPlayed(rows[cur], columns[cur], true);
    qCDebug(lcPerf) << "[AutomPlayer] play" << key << "on channel" << automationChannelTag(cur) << "key="
                    << clipKey << "withfade=" << withfade << "fadeInSec=" << fadeInSec
                    << "fadeOutSec=" << fadeOutSec << "amount=" << startWith;
    return true;
}

void AutomPlayer::Rec(QVariantHash clip)
{
    AutomationPlayerServices *s = services();
    if (s->isProjectLoading()) {
        qWarning() << "[Automation] skip type=record track=" << payloadColumn(clip) << "param="
                   << payloadParameterId(clip) << "reason=project-loading";
        return;
    }
    if (s->isRecording())
        s->stopRecording();

    switchChannel();
    takeRowAndColumn(clip);
    const int cur = currentChannel;
    clips[cur] = clipFromHash(clip);
    const QString key = primaryParameterId(clips[cur]);

    // A missing or malformed ID parses to a null id, and the recorder is then started without a
    // cell.
    const QUuid id = QUuid::fromString(clip.value(QStringLiteral("ID")).toString());
    QWidget *cell = id.isNull() ? nullptr : s->automationCell(id);

    // Unlike play, an empty clip is accepted here, since recording may be what fills it. It takes
    // the stand-by key "rec", for example "rec__CHB" on channel 1, and nothing is started in the
    // engine for it.
    const QString clipKey = channelClipKey(key.isEmpty() ? QStringLiteral("rec") : key, cur);
    clipKeys[cur] = clipKey;
    playing[cur] = true;
    s->startRecording(cell, key);
    if (!key.isEmpty()) {
        s->start(clips[cur], fadeSeconds(clip, "timein"), clipKey);
        s->setClipAmount(clipKey, startAmount());
    }
    emit isPlayed(rows[cur], columns[cur], true);
    qCDebug(lcPerf) << "[AutomPlayer] record automation"
                    << (key.isEmpty() ? QStringLiteral("<empty clip>") : key) << "channel="
                    << automationChannelTag(cur) << "clipWidget=" << cell;
}

void AutomPlayer::stop(qreal timeout)
{
    AutomationPlayerServices *s = services();
    // The channel started last is preferred; if it is already idle, the one picked last is used.
    int ch = channelFlag ? 1 : 0;
    if (!playing[ch])
        ch = currentChannel;
    if (!clipKeys[ch].isEmpty()) {
        const QString key = clipKeys[ch];
        // With a fade, given in milliseconds and passed on in seconds, the channel stays marked as
        // playing until the engine reports the end, although isPlayed(false) goes out right away
        // below.
        if (timeout > 0) {
            fadingChannel = ch;
            s->stop(key, timeout / 1000.0);
        } else {
            s->stop(key, 0.0);
            markIdle(ch);
        }
    }
    emit isPlayed(rows[ch], columns[ch], false);
    s->stopRecording();
    qCDebug(lcPerf) << "[AutomPlayer] stop channel" << ch << "timeout=" << timeout;
}

void AutomPlayer::stopAll(qreal timeout)
{
    Q_UNUSED(timeout);
    AutomationPlayerServices *s = services();
    for (int ch = 0; ch < 2; ++ch) {
        // Reported before the stop, because a synchronous clipStopped would already have cleared
        // the playing flag.
        if (playing[ch])
            emit isPlayed(rows[ch], columns[ch], false);
        if (!clipKeys[ch].isEmpty()) {
            const QString key = clipKeys[ch];
            s->stop(key, 0.0);
        }
        markIdle(ch);
    }
    s->stopRecording();
    // Later applyFadeOut steps then find no channel to act on.
    fadingChannel = -1;
    qCDebug(lcPerf) << "[AutomPlayer] stopAll";
}

void AutomPlayer::pause(bool pause)
{
    qCDebug(lcPerf) << "[AutomPlayer] pause" << pause;
}

void AutomPlayer::refreshParameter()
{
    qCDebug(lcPerf) << "[AutomPlayer] refreshParameter";
}

// Keys carry the channel tag, so one key matches at most one channel here. The playing test
// ignores a report for a channel that is already idle.
void AutomPlayer::onClipStopped(const QString &clipKey)
{
    for (int ch = 0; ch < 2; ++ch) {
        if (clipKeys[ch] != clipKey || !playing[ch])
            continue;
        playing[ch] = false;
        emit isPlayed(rows[ch], columns[ch], false);
        clipKeys[ch].clear();
        qCDebug(lcPerf) << "[AutomPlayer] clip finished naturally" << clipKey << "channel" << ch;
        return;
    }
}

void AutomPlayer::setAutomationAmount(double a)
{
    // NaN fails both comparisons and so ends at 0.
    amount = a > 1.0 ? 1.0 : (a > 0.0 ? a : 0.0);
    // During bypass the new amount is just stored; setBypass sends it when the bypass ends.
    if (bypass)
        return;
    AutomationPlayerServices *s = services();
    for (const QString &key : clipKeys) {
        if (!key.isEmpty())
            s->setClipAmount(key, amount);
    }
}

void AutomPlayer::setBypass(bool b)
{
    bypass = b;
    AutomationPlayerServices *s = services();
    for (const QString &key : clipKeys) {
        if (key.isEmpty())
            continue;
        // Leaving bypass also resends the amount, which may have changed meanwhile and which clips
        // started under bypass have not yet received.
        s->setClipBypass(key, b);
        if (!b)
            s->setClipAmount(key, amount);
    }
}

void AutomPlayer::applyFadeIn(double value)
{
    const QString &key = clipKeys[currentChannel];
    // The fade step scales the track amount instead of replacing it: amount 0.8 at step 0.5 gives
    // 0.4. Under bypass no weight is sent, but the signal still goes out.
    if (!key.isEmpty() && !bypass)
        services()->setClipAmount(key, amount * value);
    emit fadeInValueChanged(value);
}

void AutomPlayer::applyFadeOut(double value)
{
    const bool fading = isChannel(fadingChannel);
    if (fading && !clipKeys[fadingChannel].isEmpty() && !bypass)
        services()->setClipAmount(clipKeys[fadingChannel], amount * value);
    emit fadeOutValueChanged(value);
    // The last step ends the clip for real. The key is copied first for the same reason as in
    // play, and fadingChannel is released even if the clip had already finished.
    if (value <= 0.0 && fading) {
        const int ch = fadingChannel;
        if (!clipKeys[ch].isEmpty()) {
            const QString key = clipKeys[ch];
            services()->stop(key, 0.0);
            playing[ch] = false;
            emit isPlayed(rows[ch], columns[ch], false);
            clipKeys[ch].clear();
        }
        fadingChannel = -1;
    }
}
