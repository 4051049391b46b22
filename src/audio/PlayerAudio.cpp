// PlayerAudio: construction, payload reading, channel choice, play and the
// opening of a file on a channel.

#include "audio/PlayerAudio.h"

#include "audio/AudioErrorText.h"
#include "audio/AudioInsertRack.h"
#include "audio/AudioPatch.h"
#include "audio/BassEngine.h"
#include "audio/BassMixChanel.h"
#include "audio/FileInfo.h"
#include "base/Logging.h"

#include <QDebug>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// One level shared by all audio players; setting it stores the number and touches no channel that
// is already playing.
double g_audioMasterLevel = 1.0;

// The matrix flag lets a source carry its own channel matrix in the mix; the buffer flag keeps its
// decoded data, so that levels can be read without taking data away from the mixer.
constexpr DWORD kSourceLinkFlags = BASS_MIXER_CHAN_MATRIX | BASS_MIXER_CHAN_BUFFER;
// Far beyond any media length; keeps conversions to integers defined.
constexpr double kMaxMs = 1e12;

// Halves round away from zero, so 1234.5 gives 1235. NaN would pass through the clamp, which is
// why payload values go through readNumber first.
qint64 roundMs(double ms)
{
    return std::llround(std::clamp(ms, -kMaxMs, kMaxMs));
}

// A number of the payload; absent gives the default, a value that is not a
// finite number gives the default and is named in `bad`.
double readNumber(const QVariantHash &clip, const QString &key, double fallback, QStringList *bad)
{
    const auto it = clip.constFind(key);
    if (it == clip.constEnd())
        return fallback;
    bool ok = false;
    const double v = it->toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        bad->append(key);
        return fallback;
    }
    return v;
}

// A point in whole milliseconds (-1 = not set). The millisecond key wins
// whenever the payload holds it, whatever its value.
qint64 readPointMs(const QVariantHash &clip, const QString &msKey, const QString &secondsKey, QStringList *bad)
{
    // An unusable value under the millisecond key gives -1 and the seconds key is not consulted.
    // Other negative values come back as they are, so callers must test for below 0 and not for
    // -1.
    if (clip.contains(msKey))
        return roundMs(readNumber(clip, msKey, -1.0, bad));
    const double seconds = readNumber(clip, secondsKey, -1.0, bad);
    if (seconds < 0)
        return -1;
    return roundMs(seconds * 1000.0);
}

} // namespace

PlayerAudio::PlayerAudio(QObject *parent)
    : Player(parent)
    , workMatrix(new float[size_t(kRoutingChannels) * 2]())
{
    BassEngine::panGains(0.0f, &leftPanGains[0], &leftPanGains[1]);
    BassEngine::panGains(0.0f, &rightPanGains[0], &rightPanGains[1]);
    m_insertRack = new AudioInsertRack(this);
    for (int c = 0; c < 2; ++c) {
        // The record stays with its channel for the player's whole life while streams come and go.
        // It watches the channel's isplaying flag and is the user pointer given to the syncs of
        // the streams opened there.
        fileInfos[c] = new FileInfo(this, &isplaying[c]);
        fileInfos[c]->setChanelNumber(c);
        connect(fileInfos[c], &FileInfo::setTimelineOut, this, &PlayerAudio::setTimelineOut);
        connect(fileInfos[c], &FileInfo::sendIsPlaying, this, &PlayerAudio::sendIsPlaying);
    }
    connect(this, &Player::masterOnChanged, this, &PlayerAudio::setVolumeMaster);
}

void PlayerAudio::setAudioMasterLevel(double level)
{
    g_audioMasterLevel = level;
}

double PlayerAudio::audioMasterLevel()
{
    return g_audioMasterLevel;
}

HSTREAM PlayerAudio::sourceHandle(int channel) const
{
    return channel == 0 || channel == 1 ? mychanel[channel] : 0;
}

bool PlayerAudio::isChannelPlaying(int channel) const
{
    return (channel == 0 || channel == 1) && isplaying[channel].load();
}

float PlayerAudio::clipGain(int channel) const
{
    return channel == 0 || channel == 1 ? clipGains[channel] : 0.0f;
}

FileInfo *PlayerAudio::clipRecord(int channel) const
{
    return channel == 0 || channel == 1 ? fileInfos[channel] : nullptr;
}

bool PlayerAudio::isCurrentChannelPlaying() const
{
    // exchanel is the channel opposite newchanel, so this does not ask about the clip that play
    // started last.
    return isplaying[exchanel].load();
}

void PlayerAudio::Error(const QString &mes)
{
    // BASS keeps the code of the latest call on this thread, so Error has to follow the failed
    // call directly. Reading the code does not clear it, which lets play read it again for the
    // refusal text.
    const QString text = mes + QStringLiteral(" error player code: ") + QString::number(BASS_ErrorGetCode())
                         + QStringLiteral(" at track: ") + QString::number(numerTrack);
    qCDebug(lcAudio) << text;
}

void PlayerAudio::switchChanel()
{
    // Alternates the pair: a false toggle gives newchanel 0 and exchanel 1 and leaves true, so the
    // next call gives 1 and 0.
    const bool t = chanelToggle;
    chanelToggle = !t;
    newchanel = t ? 1 : 0;
    exchanel = 1 - newchanel;
}

void PlayerAudio::Rec(QVariantHash clip)
{
    play(clip, false);
}

void PlayerAudio::sendIsPlaying(int chanelnum, bool on)
{
    // Comes before the newchanel test so that the old channel of a crossfade also gives up its
    // stream when it ends.
    if (!on)
        releaseEndedStream(chanelnum);
    // The end of a clip on the other channel is not announced from here. The test also keeps a
    // foreign channel number from being used as an index below.
    if (chanelnum != newchanel)
        return;
    // A report of a stream that has since been replaced on this channel
    // (queued before the new clip started) no longer describes it.
    if (on != isplaying[chanelnum].load())
        return;
    emit isPlayed(clipRows[chanelnum], trackColumn, on);
}

// Starts a clip in numbered steps. Until the channel is chosen a refusal disturbs no running clip;
// once the channel is taken, each failure that ends the play must clear isplaying[c] before it
// returns through refuseClip. The source stays paused in the mix until its level, position and
// syncs are set.
bool PlayerAudio::play(QVariantHash clip, bool withoutfade)
{
    Q_UNUSED(withoutfade);
    QStringList bad;
    // The ramp time serves one play only. It is taken before any refusal can return, so a refused
    // clip cannot leave its ramp to the next one.
    const double startRampMs = std::exchange(m_startRampMs, 0.0);

    // 1. Payload.
    const QString filepath = clip.value(QStringLiteral("filepath")).toString();
    // The clamp comes before the cast because converting a double outside the range of int is
    // undefined; 1e9 fits.
    const int row = int(std::clamp(readNumber(clip, QStringLiteral("row"), 0.0, &bad), -1e9, 1e9));
    int n = -1;
    const double requested = readNumber(clip, QStringLiteral("channel"), -1.0, &bad);
    // Only exactly 0 or 1 names a channel. Anything else, such as the default -1, 0.5 or 2, takes
    // the next channel of the alternation. Either way this is a wish that step 6 may override.
    if (requested == 0.0 || requested == 1.0) {
        n = int(requested);
    } else {
        switchChanel();
        n = newchanel;
    }
    const float gain = float(readNumber(clip, QStringLiteral("gain"), 1.0, &bad));
    const bool mute = clip.value(QStringLiteral("mute"), false).toBool();
    const qint64 startMs = readPointMs(clip, QStringLiteral("startPointMs"), QStringLiteral("startpoint"), &bad);
    const qint64 endMs = readPointMs(clip, QStringLiteral("endPointMs"), QStringLiteral("endpoint"), &bad);
    const qint64 loopStartMs =
        readPointMs(clip, QStringLiteral("startLoopPointMs"), QStringLiteral("startlooppoint"), &bad);
    const qint64 loopEndMs = readPointMs(clip, QStringLiteral("endLoopPointMs"), QStringLiteral("endlooppoint"), &bad);
    const bool loop = clip.value(QStringLiteral("isloop"), false).toBool();
    const int nbloop = int(std::clamp(readNumber(clip, QStringLiteral("nbloop"), 0.0, &bad), -1e9, 1e9));
    const double timeoutMs = readNumber(clip, QStringLiteral("timeout"), 0.0, &bad);
    // Zero and negative times give 0, and times beyond the range of int are held at its maximum.
    const int timeout = timeoutMs > 0 ? int(std::min(timeoutMs, double(std::numeric_limits<int>::max()))) : 0;
    if (!bad.isEmpty())
        qWarning() << "[PlayerAudio] play: values that are not numbers ignored (defaults used):"
                   << bad.join(QLatin1Char(','));

    // 2-5. Refusals that leave every channel as it was.
    if (filepath.isEmpty()) {
        Error(QStringLiteral("PlayerAudio::play -> filepath vide"));
        return refuseClip(row, filepath, QStringLiteral("no file given"));
    }
    if (!m_currentPatch) {
        Error(QStringLiteral("PlayerAudio::play -> patch audio nul"));
        return refuseClip(row, filepath, QStringLiteral("the track has no audio patch"));
    }
    // A GO tries a lost output again at once.
    if (m_currentPatch->engine && m_currentPatch->engine->isDeviceLost(m_currentPatch->deviceIndex)
        && !m_currentPatch->engine->retryLostDevices(m_currentPatch->deviceIndex))
        return refuseClip(row, filepath,
                          QStringLiteral("output device %1 is lost").arg(m_currentPatch->deviceIndex));
    // BASS makes new streams on the device selected for the calling thread, so this has to precede
    // both createMixers and the opening of the file. A negative index becomes 0, the library's
    // no-sound device.
    if (!BASS_SetDevice(DWORD(std::max(0, m_currentPatch->deviceIndex)))) {
        Error(QStringLiteral("PlayerAudio::play -> BASS_SetDevice failed"));
        return refuseClip(row, filepath, audioErrorText(BASS_ErrorGetCode()));
    }
    if (!mixchanel) {
        createMixers();
        if (!mixchanel) {
            Error(QStringLiteral("PlayerAudio::play -> echec creation mixer"));
            return refuseClip(row, filepath, QStringLiteral("its track mixer could not be made"));
        }
    }

    // 6. Channel choice: a playing channel is never replaced while the other is free.
    if (isplaying[0].load()) {
        // Channel 0 is tested first, so it is the one to fade when both play. A request for
        // channel 0 while it plays gives newchanel 1, exchanel 0 and fadeChannel 0.
        newchanel = 1;
        exchanel = 0;
        fadeChannel = 0;
        if (n == 0)
            qCDebug(lcAudio) << "[PlayerAudio::play] Forced channel was playing, switching to" << newchanel;
    } else if (isplaying[1].load()) {
        newchanel = 0;
        exchanel = 1;
        fadeChannel = 1;
        if (n == 1)
            qCDebug(lcAudio) << "[PlayerAudio::play] Forced channel was playing, switching to" << newchanel;
    } else {
        newchanel = n;
        exchanel = 1 - n;
        // -1 means that no clip is being replaced; step 13 tests for it before using it as an
        // index.
        fadeChannel = -1;
    }
    qCDebug(lcAudio) << "[PlayerAudio::play] Channels: new=" << newchanel << ", old=" << exchanel
                     << ", fadeOut=" << fadeChannel;

    // 7-8. With both channels playing, B's clip is replaced: it stops here.
    const int c = newchanel;
    if (isplaying[c].load()) {
        // The end is reported with the old row, so this must happen before clipRows[c] takes the
        // new one.
        isplaying[c].store(false);
        emit isPlayed(clipRows[c], trackColumn, false);
    }
    clipRows[c] = row;
    // Set here and once more after the opening, because the old stream lives until then and its
    // syncs reach this same flag through the channel's record.
    isplaying[c].store(true);
    needStop = false;
    paused = false;
    muted = mute;
    clipGains[c] = gain;
    timeOut = timeout;
    // Opened ahead as a rule; otherwise opened here without decoding the
    // whole file first, so that the sound starts at once.
    if (!adoptPrimed(filepath))
        openNewchanelFilestream(filepath, false);

    // 9.
    const HSTREAM h = mychanel[c];
    if (!h) {
        Error(QStringLiteral("PlayerAudio::play -> stream source nul"));
        isplaying[c].store(false);
        // The code was saved when the file was opened; BASS calls made since then may have
        // replaced the library's last error.
        return refuseClip(row, filepath, audioErrorText(m_openError));
    }
    // The replaced stream (and its syncs) is gone: the channel is this clip's.
    isplaying[c].store(true);

    // 10. Length.
    const double length = BASS_ChannelBytes2Seconds(h, BASS_ChannelGetLength(h, BASS_POS_BYTE));
    // BASS signals an unknown length with a negative result. A file shorter than half a
    // millisecond rounds to 0 and is refused as well, since the range below needs at least 1 ms.
    const qint64 lengthMs = roundMs(length * 1000.0);
    if (length < 0 || lengthMs <= 0) {
        Error(QStringLiteral("PlayerAudio::play -> duree media invalide"));
        BASS_StreamFree(h);
        // The handle is cleared with the free, so that no later call uses a dead stream.
        mychanel[c] = 0;
        isplaying[c].store(false);
        return refuseClip(row, filepath, QStringLiteral("the file holds no audio"));
    }

    // 11. Points: 0 <= in < out <= length and in <= loop start < loop end <= out.
    qint64 s = startMs, e = endMs, ls = loopStartMs, le = loopEndMs;
    // Missing points are filled in before the loop points because those fall back on them: a loop
    // without a start begins at the in point, one without an end runs to the out point.
    if (e < 0)
        e = lengthMs;
    if (s < 0)
        s = 0;
    if (ls < 0)
        ls = s;
    if (le < 0)
        le = e;
    if (lengthMs == 1) {
        s = 0;
        e = 1;
        ls = 0;
        le = 1;
    } else {
        // An out point of 1 ms or less means the whole file.
        const qint64 ePrime = e > 1 ? std::min(e, lengthMs) : lengthMs;
        // Keeps the out point as given, even past the end of the file, as the fallback for the
        // loop end; the last line of this block limits it.
        const qint64 eRaw = e > 1 ? e : lengthMs;
        if (le < 2)
            le = eRaw;
        // The order matters, as each line relies on the ones before. With 10000 ms of audio, in
        // 2000, out 12000 and loop 1000 to 15000, the result is 2000 to 10000 for both ranges.
        // With in 9000, out 4000, loop start 2000 and loop end 1, the in point wins: out becomes
        // 9001 and the loop 9000 to 9001, so neither range is ever empty.
        s = std::min(s, lengthMs - 1);
        e = std::max(s + 1, ePrime);
        ls = std::max(std::min(ls, e - 1), s);
        le = std::max(std::min(le, e), ls + 1);
    }

    // 12.
    startPoint[c] = double(s) / 1000.0;
    endPoint[c] = double(e) / 1000.0;
    loopStartPoint[c] = double(ls) / 1000.0;
    loopEndPoint[c] = double(le) / 1000.0;
    isLoop[c] = loop;
    numberLoop[c] = nbloop;
    // The record outlives the clip, so the passes counted for the channel's previous clip must be
    // dropped.
    fileInfos[c]->setLoopCount(0);

    // 13. Initial volume.
    float v = 0.0f;
    float replaced = 0.0f;
    // Reads the level the old stream has at this moment, a running slide included: if it has faded
    // to 0.4, the new stream starts at 0.4 and no jump is heard.
    if ((fadeChannel == 0 || fadeChannel == 1) && clipRows[fadeChannel] == row && mychanel[fadeChannel]
        && BASS_ChannelGetAttribute(mychanel[fadeChannel], BASS_ATTRIB_VOL, &replaced)) {
        // A cue fired again while it plays continues at the level it replaces.
        v = std::clamp(replaced, 0.0f, 1.0f);
    } else {
        // The start level comes from a property of the parent object. A gain of 0.8 with fadeInVal
        // 0.5 starts at 0.4; without a parent, or with a property that is no finite number, the
        // clip starts at its full gain.
        QObject *track = parent();
        const QVariant fade = track ? track->property("fadeInVal") : QVariant();
        bool ok = false;
        const double fadeInVal = fade.toDouble(&ok);
        if (fade.isValid() && ok && std::isfinite(fadeInVal)) {
            v = float(gain * fadeInVal);
            qCDebug(lcAudio) << "[PlayerAudio::play] Using Track fadeInVal:" << fadeInVal
                             << "→ initial volume:" << v;
        } else {
            v = gain;
            qCDebug(lcAudio) << "[PlayerAudio::play] No Track found, using default volume:" << gain;
        }
        // Limits the start level alone: a gain of 1.5 starts at 1, while clipGains[c] and the
        // target of the ramp keep 1.5.
        v = std::clamp(v, 0.0f, 1.0f);
    }

    // 14.
    fadeStartLevel[c] = v;
    if (!BASS_ChannelSetAttribute(h, BASS_ATTRIB_VOL, v)) {
        Error(QStringLiteral("PlayerAudio::play -> BASS_ChannelSetAttribute(BASS_ATTRIB_VOL) failed"));
        // The stream stays in mychanel[c] and is released when the channel next receives one.
        isplaying[c].store(false);
        return refuseClip(row, filepath, audioErrorText(BASS_ErrorGetCode()));
    }

    // The fade-in's ramp, queued with the level before the source is
    // unpaused, so that the first block already carries it. It rises
    // towards the gain, never to silence (a slide ending at 0 ends the clip).
    m_startRamping[c] = startRampMs > 0 && gain > v
                        && BASS_ChannelSlideAttribute(h, BASS_ATTRIB_VOL, gain,
                                                      DWORD(std::min(startRampMs, 4294967295.0)));

    // 15.
    if (startPoint[c] < endPoint[c]
        && !BASS_ChannelSetPosition(h, BASS_ChannelSeconds2Bytes(h, startPoint[c]), BASS_POS_BYTE))
        Error(QStringLiteral("PlayerAudio::play -> BASS_ChannelSetPosition failed"));

    // 16. The source joins the channel mix paused; it starts at step 19.
    if (BASS_Mixer_ChannelGetMixer(h) != mixchanel
        && !BASS_Mixer_StreamAddChannel(mixchanel, h, kSourceLinkFlags | BASS_MIXER_CHAN_PAUSE)) {
        Error(QStringLiteral("PlayerAudio::play -> addChannel failed"));
        isplaying[c].store(false);
        return refuseClip(row, filepath, audioErrorText(BASS_ErrorGetCode()));
    }

    // 17. Syncs.
    fileInfos[c]->setLoopend(loopEndPoint[c]);
    // The source is still paused, so its loop and end points are in place before any audio can run
    // past them.
    if (isLoop[c])
        setLoop(true, c);
    setLoop(isLoop[c], c);
    setEnd(endPoint[c], c);

    // 18.
    if (!BASS_ChannelSetAttribute(mixchanel, BASS_ATTRIB_VOL, channelMixVolume()))
        Error(QStringLiteral("PlayerAudio::play -> BASS_ChannelSetAttribute(track mix volume) failed"));

    // 19.
    if (BASS_Mixer_ChannelFlags(h, 0, BASS_MIXER_CHAN_PAUSE) == DWORD(-1))
        Error(QStringLiteral("PlayerAudio::play -> BASS_Mixer_ChannelFlags(clear PAUSE) failed"));

    // 20-22.
    if (pisteMixChanel)
        pisteMixChanel->play(false);
    applyMatrixArtistique();
    BASS_ChannelUpdate(mixchanel, 0);
    BASS_ChannelUpdate(h, 0);

    // 23-24.
    qCDebug(lcAudio) << "[PlayerAudio::play] Playback started: row=" << row << "channel=" << c << "volume=" << v;
    // Sent once the source has been released from its pause. Whichever way play returns, it has
    // reported the outcome for this row: true here, false through refuseClip.
    emit isPlayed(row, trackColumn, true);
    return true;
}

// Empties a channel: the stream leaves its mixer, is freed, and its handle and sync handles are
// cleared. BASS_ChannelGetInfo serves as the test of whether the library still knows the handle.
// If the free fails the handle is kept, so that a later call can try again.
void PlayerAudio::releaseChannelStream(int c)
{
    BASS_CHANNELINFO info;
    if (mychanel[c] && BASS_ChannelGetInfo(mychanel[c], &info)) {
        if (BASS_Mixer_ChannelGetMixer(mychanel[c]) && !BASS_Mixer_ChannelRemove(mychanel[c]))
            Error(QStringLiteral("openNewchanelFilestream: BASS_Mixer_ChannelRemove failed"));
        if (BASS_StreamFree(mychanel[c]))
            mychanel[c] = 0;
        else
            Error(QStringLiteral("can't free the stream new chanel "));
    } else {
        mychanel[c] = 0; // unknown to the library: nothing left to free
    }
    // Syncs end with their stream, so these handles must not outlast it.
    syncLoop[c].store(0);
    syncStop[c].store(0);
}

// Frees an ended clip's stream without waiting for the next clip on that channel, for players
// whose freesEndedStreams allows it.
void PlayerAudio::releaseEndedStream(int c)
{
    // sendIsPlaying passes the channel number on unchecked, so its range is tested first. A set
    // isplaying flag means that a newer clip has taken the channel since the report was made, and
    // its stream must stay.
    if ((c != 0 && c != 1) || !freesEndedStreams() || isplaying[c].load() || !mychanel[c] || !m_currentPatch)
        return;
    // Only a stream that has stopped: a fade that still sounds keeps it.
    if (BASS_ChannelIsActive(mychanel[c]) != BASS_ACTIVE_STOPPED
        || !BASS_SetDevice(DWORD(std::max(0, m_currentPatch->deviceIndex))))
        return;
    releaseChannelStream(c);
}

void PlayerAudio::freePrimed()
{
    if (m_primed) {
        BASS_Mixer_ChannelRemove(m_primed);
        BASS_StreamFree(m_primed);
    }
    m_primed = 0;
    m_primedPath.clear();
    // Device indexes are raised to at least 0 before they are compared, so -1 matches none.
    m_primedDevice = -1;
}

// Opens a clip ahead of its play, holding one such stream at a time. The prescan of the whole file
// is paid for here; adoptPrimed then hands the stream over when play asks for the same path on the
// same device.
void PlayerAudio::prime(const QString &filepath)
{
    if (!m_currentPatch || filepath.isEmpty())
        return;
    const int device = std::max(0, m_currentPatch->deviceIndex);
    BASS_CHANNELINFO info;
    // The same file is kept only while its stream is alive and still linked to the present mixer;
    // after a mixer change it has to be opened again.
    if (m_primed && filepath == m_primedPath && device == m_primedDevice && mixchanel
        && BASS_ChannelGetInfo(m_primed, &info) && BASS_Mixer_ChannelGetMixer(m_primed) == mixchanel)
        return;
    if (!BASS_SetDevice(DWORD(device)))
        return;
    // Dropped before the new file is looked for, so priming a missing file leaves nothing primed.
    freePrimed();
    if (!mixchanel) {
        createMixers();
        if (!mixchanel)
            return;
    }
    if (!QFile::exists(filepath))
        return;
    const std::u16string path = filepath.toStdU16String();
    // A mixer source has to be a decoding stream. BASS_UNICODE announces the UTF-16 path, whose
    // string must live until the call returns.
    const HSTREAM h = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0,
                                            BASS_UNICODE | BASS_STREAM_DECODE | BASS_STREAM_PRESCAN
                                                | BASS_SAMPLE_FLOAT);
    if (!h)
        return;
    // Paused in the channel mix until its play has set its volume,
    // position and syncs.
    if (!BASS_Mixer_StreamAddChannel(mixchanel, h, kSourceLinkFlags | BASS_MIXER_CHAN_PAUSE)) {
        BASS_StreamFree(h);
        return;
    }
    // Stored only after the link has succeeded, so a handle held here has joined the channel mix.
    m_primed = h;
    m_primedPath = filepath;
    m_primedDevice = device;
    qCDebug(lcAudio) << "[PlayerAudio] opened ahead:" << filepath << "track" << numerTrack;
}

// Moves the primed stream onto newchanel, which play must have chosen already. False sends play to
// openNewchanelFilestream instead.
bool PlayerAudio::adoptPrimed(const QString &filepath)
{
    if (!m_primed || !m_currentPatch)
        return false;
    const int device = std::max(0, m_currentPatch->deviceIndex);
    BASS_CHANNELINFO info;
    // Path, device and mixer must all still match and the stream must be untouched, that is, still
    // paused. Otherwise it is freed, since it could not be played in the present mix from its
    // start.
    if (filepath != m_primedPath || device != m_primedDevice || !mixchanel || !BASS_ChannelGetInfo(m_primed, &info)
        || BASS_Mixer_ChannelGetMixer(m_primed) != mixchanel
        || BASS_ChannelIsActive(m_primed) != BASS_ACTIVE_PAUSED) {
        freePrimed();
        return false;
    }
    const int c = newchanel;
    if (!BASS_SetDevice(DWORD(device)))
        return false;
    // The old stream is freed before its handle is overwritten; afterwards nothing would refer to
    // it.
    releaseChannelStream(c);
    mychanel[c] = m_primed;
    // Ownership passes to the channel. Were the handle kept, freePrimed would later free a stream
    // that is playing.
    m_primed = 0;
    m_primedPath.clear();
    m_primedDevice = -1;
    m_openError = BASS_OK;
    // These syncs are set here and not in prime because their user pointer is the channel's
    // record, and the channel is known only now. With BASS_SYNC_MIXTIME the callbacks run during
    // mixing, not on the GUI thread.
    BASS_ChannelSetSync(mychanel[c], BASS_SYNC_SLIDE | BASS_SYNC_MIXTIME, 0, &PlayerAudio::slideSync, fileInfos[c]);
    BASS_ChannelSetSync(mychanel[c], BASS_SYNC_END | BASS_SYNC_MIXTIME, 0, &PlayerAudio::endSync, fileInfos[c]);
    return true;
}

// Replaces the stream of newchanel by one for the given file and leaves the result in mychanel and
// m_openError. A true whole prescans the file, which gives an exact length but delays the start.
void PlayerAudio::openNewchanelFilestream(const QString &filepath, bool whole)
{
    const int c = newchanel;
    if (!m_currentPatch) {
        Error(QStringLiteral("openNewchanelFilestream: patch audio nul"));
        return;
    }
    if (!mixchanel) {
        createMixers();
        if (!mixchanel) {
            Error(QStringLiteral("openNewchanelFilestream: mixer nul"));
            return;
        }
    }
    const DWORD device = DWORD(std::max(0, m_currentPatch->deviceIndex));
    BASS_CHANNELINFO info;
    if (mychanel[c] && BASS_ChannelGetInfo(mychanel[c], &info) && !BASS_SetDevice(device)) {
        Error(QStringLiteral("openNewchanelFilestream: BASS_SetDevice failed"));
        return;
    }
    releaseChannelStream(c);

    // Preset for a missing file: no open is attempted then, so BASS would have no matching error
    // to give.
    m_openError = BASS_ERROR_FILEOPEN;
    if (QFile::exists(filepath)) {
        if (!BASS_SetDevice(device)) {
            Error(QStringLiteral("openNewchanelFilestream: BASS_SetDevice failed before create"));
            return;
        }
        const std::u16string path = filepath.toStdU16String();
        mychanel[c] = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0,
                                            BASS_UNICODE | BASS_STREAM_DECODE | (whole ? BASS_STREAM_PRESCAN : 0)
                                                | BASS_SAMPLE_FLOAT);
        // Saved at once, before the calls below change the library's last error.
        m_openError = mychanel[c] ? BASS_OK : BASS_ErrorGetCode();
        if (mychanel[c]) {
            BASS_ChannelSetSync(mychanel[c], BASS_SYNC_SLIDE | BASS_SYNC_MIXTIME, 0, &PlayerAudio::slideSync,
                                fileInfos[c]);
            BASS_ChannelSetSync(mychanel[c], BASS_SYNC_END | BASS_SYNC_MIXTIME, 0, &PlayerAudio::endSync,
                                fileInfos[c]);
        } else {
            Error(QStringLiteral("Can't create stream newchanel from file"));
        }
        // Asks whether the library still knows the mixer before a source is linked to it.
        if (BASS_ChannelGetInfo(mixchanel, &info)) {
            if (!BASS_SetDevice(device)) {
                Error(QStringLiteral("openNewchanelFilestream: BASS_SetDevice failed before addChannel"));
                return;
            }
            // Paused until play has set its volume, position and syncs.
            if (mychanel[c]
                && !BASS_Mixer_StreamAddChannel(mixchanel, mychanel[c], kSourceLinkFlags | BASS_MIXER_CHAN_PAUSE))
                Error(QStringLiteral("Can't add newchanel to mixer "));
        }
    }
    debugMixerState();
}

// The common way out for a clip that cannot play: it logs the reason, reports the row as not
// playing and returns false, so that play can return its result directly. Callers that had taken a
// channel clear isplaying first, so listeners to the signal find it idle.
bool PlayerAudio::refuseClip(int row, const QString &file, const QString &reason)
{
    qWarning().noquote() << QStringLiteral("[PlayerAudio] cannot play \"%1\" on track %2: %3")
                                .arg(file)
                                .arg(numerTrack)
                                .arg(reason);
    emit isPlayed(row, trackColumn, false);
    return false;
}

// Follows the state of the patch's own output and ignores reports about other devices. A loss ends
// the running clips; a recovery goes on to onOutputsReopened.
void PlayerAudio::onDeviceHealthChanged(int device, bool ok)
{
    if (!m_currentPatch || device != m_currentPatch->deviceIndex)
        return;
    if (ok) {
        // The output was opened again: the track mix goes back onto it.
        onOutputsReopened();
        return;
    }
    for (int c = 0; c < 2; ++c) {
        // Tests and clears the flag in one step, as the mixing thread may be using it too; a clip
        // whose flag is already clear is not reported from here.
        if (!isplaying[c].exchange(false))
            continue;
        // The stream is stopped but not freed, so its handle stays with the channel.
        if (mychanel[c])
            BASS_ChannelStop(mychanel[c]);
        qWarning().noquote() << QStringLiteral("[PlayerAudio] output device %1 lost: cue of row %2 on track %3 ended")
                                    .arg(device)
                                    .arg(clipRows[c])
                                    .arg(numerTrack);
        emit isPlayed(clipRows[c], trackColumn, false);
    }
}

// The streams made on a closed output went with it: their cues end, and the
// track mix is made again on the output opened in its place.
void PlayerAudio::onOutputsReopened()
{
    if (!m_currentPatch)
        return;
    for (int c = 0; c < 2; ++c) {
        BASS_CHANNELINFO info;
        // A handle the library still knows belongs to a living stream, and its clip is left
        // running.
        if (!mychanel[c] || BASS_ChannelGetInfo(mychanel[c], &info))
            continue;
        // Only forgotten, not freed, as the stream no longer exists. The exchange below then
        // reports an end just for a channel that was marked as playing.
        mychanel[c] = 0;
        if (isplaying[c].exchange(false))
            emit isPlayed(clipRows[c], trackColumn, false);
    }
    // Comes after the loop, when mychanel holds only streams that BASS still knows.
    rebuildMixerWithCurrentPatch();
}
