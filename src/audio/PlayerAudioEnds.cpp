// PlayerAudio: the syncs that end and loop a clip, marker changes, stop,
// stop all, pause and the position queries.

#include "audio/AudioPatch.h"
#include "audio/BassMixChanel.h"
#include "audio/FileInfo.h"
#include "audio/PlayerAudio.h"
#include "base/Logging.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

// Used by the jumps the syncs make on the mixing thread; positions are in bytes. A seek from
// setPositionLect uses BASS_POS_BYTE alone.
constexpr DWORD kJumpMode = BASS_POS_BYTE | BASS_POS_MIXER_RESET;

// True while the clip must still jump back at its loop end; the out point is ignored as long as
// this holds. A numberLoop of 0 loops without end. With numberLoop 3, loop counts 0, 1 and 2 give
// true and 3 gives false.
bool loopsRemain(const FileInfo *record)
{
    if (!record->isLoop())
        return false;
    const int wanted = record->numberLoop();
    return wanted == 0 || record->loopCount() < wanted;
}

void setFlag(const FileInfo *record, bool on)
{
    if (std::atomic<bool> *flag = record->activeFlag())
        flag->store(on);
}

// The handle is taken out of its slot atomically, so when both threads get here only one of them
// removes the sync. A slot holding 0 means no sync is installed.
void removeSyncIn(DWORD stream, std::atomic<HSYNC> *entry)
{
    if (!entry)
        return;
    if (const HSYNC old = entry->exchange(0))
        BASS_ChannelRemoveSync(stream, old);
}

// Ends a stream now or fades it to silence over the record's time-out; the
// slide sync then stops it.
void endStream(DWORD stream, const FileInfo *record)
{
    // A time-out of 0 cuts at once. Otherwise it is a length in milliseconds, capped to what a
    // DWORD holds. If the slide cannot start, control falls through to the immediate stop, so the
    // stream never plays on without an end.
    const quint64 t = record->timeOut();
    if (t != 0 && BASS_ChannelSlideAttribute(stream, BASS_ATTRIB_VOL, 0.0f, DWORD(std::min<quint64>(t, 0xFFFFFFFFu))))
        return;
    BASS_ChannelStop(stream);
    BASS_Mixer_ChannelRemove(stream);
}

const char *tag(int c)
{
    return c == 0 ? "A" : "B";
}

} // namespace

// --- Syncs (mixing thread) -------------------------------------------------

void CALLBACK PlayerAudio::slideSync(HSYNC, DWORD channel, DWORD data, void *user)
{
    auto *record = static_cast<FileInfo *>(user);
    float value = 1.0f;
    const bool read = BASS_ChannelGetAttribute(channel, data, &value);
    // Only a slide that ended on silence ends the clip. A slide to another level, such as a start
    // ramp, or a volume that cannot be read leaves the channel marked as playing.
    if (!read || !(value == 0.0f)) {
        setFlag(record, true);
        return;
    }
    // The flag drops before the signal is queued, so by the time the GUI thread handles the signal
    // the channel already reads as ended.
    setFlag(record, false);
    record->needSendIsPlaying();
    BASS_ChannelStop(channel);
    BASS_Mixer_ChannelRemove(channel);
}

// Reached at the end of the stream itself: no sound is left to fade, so the record's time-out is
// not consulted and the stream leaves the mix at once.
void CALLBACK PlayerAudio::endSync(HSYNC, DWORD channel, DWORD, void *user)
{
    auto *record = static_cast<FileInfo *>(user);
    setFlag(record, false);
    record->needSendIsPlaying();
    BASS_ChannelStop(channel);
    BASS_Mixer_ChannelRemove(channel);
}

void CALLBACK PlayerAudio::endPointSync(HSYNC, DWORD channel, DWORD, void *user)
{
    auto *record = static_cast<FileInfo *>(user);
    // Loop settings can change after this sync was installed, so they are checked again when it
    // fires. With a loop still to play, the out point is passed over.
    if (loopsRemain(record))
        return;
    // The channel counts as ended from the out point on, even though a fade may still be heard for
    // the length of the time-out. slideSync then clears the flag and signals again when that fade
    // reaches silence.
    setFlag(record, false);
    record->needSendIsPlaying();
    // The stream is put exactly on the out point first, so a fade-out plays on from there. If the
    // time cannot be converted, the fade starts from wherever the stream stands.
    const QWORD out = BASS_ChannelSeconds2Bytes(channel, record->end());
    if (out != QWORD(-1))
        BASS_ChannelSetPosition(channel, out, kJumpMode);
    endStream(channel, record);
}

void CALLBACK PlayerAudio::loopSync(HSYNC handle, DWORD channel, DWORD, void *user)
{
    auto *record = static_cast<FileInfo *>(user);
    // Counts the jump being made now. With numberLoop 2, the first arrival gives n = 1 and jumps
    // back; the second gives n = 2, which is the last, and still jumps back. After that the clip
    // runs on to its out point.
    const int n = record->loopCount() + 1;
    const int wanted = record->numberLoop();
    const bool last = wanted != 0 && n >= wanted;
    // The sync must go before the last jump, or the playhead would meet the loop end once more and
    // jump again. Without a slot in the record, the handle passed to the callback is removed
    // directly.
    if (last) {
        if (std::atomic<HSYNC> *slot = record->syncLoop())
            removeSyncIn(channel, slot);
        else
            BASS_ChannelRemoveSync(channel, handle);
    }
    // If the loop start cannot be converted or reached, the clip restarts from the beginning of
    // the file rather than running past the loop end.
    const QWORD back = BASS_ChannelSeconds2Bytes(channel, record->loopStart());
    if (back == QWORD(-1) || !BASS_ChannelSetPosition(channel, back, kJumpMode))
        BASS_ChannelSetPosition(channel, 0, kJumpMode);
    // The count is stored before installEndSync runs, because that method asks loopsRemain: with
    // the old count it would still see a loop to play and install no out point.
    record->setLoopCount(n);
    if (last)
        installEndSync(channel, record->syncStop(), record);
}

// GUI thread and mixing thread (after the last loop).
void PlayerAudio::installEndSync(DWORD stream, std::atomic<HSYNC> *syncStopEntry, FileInfo *record)
{
    if (!stream || !syncStopEntry || !record)
        return;
    // The out point and a pending loop exclude each other: while loops remain, any out-point sync
    // is taken away. loopSync calls back here after the last loop to install it.
    if (loopsRemain(record)) {
        removeSyncIn(stream, syncStopEntry);
        return;
    }
    removeSyncIn(stream, syncStopEntry);
    const QWORD at = BASS_ChannelSeconds2Bytes(stream, record->end());
    // BASS_SYNC_MIXTIME runs the callback when the position is mixed rather than when it is heard,
    // which lets the callback change the sound right at that point. A failed conversion leaves 0,
    // meaning no sync.
    const HSYNC h = at == QWORD(-1)
                        ? 0
                        : BASS_ChannelSetSync(stream, BASS_SYNC_POS | BASS_SYNC_MIXTIME, at, &PlayerAudio::endPointSync,
                                              record);
    // Another thread may have installed one meanwhile: keep only ours.
    if (const HSYNC displaced = syncStopEntry->exchange(h))
        BASS_ChannelRemoveSync(stream, displaced);
    // The record has to know the slot, since loopSync on the mixing thread finds it only through
    // the record.
    if (record->syncStop() != syncStopEntry)
        record->setSyncStop(syncStopEntry);
}

// --- Points of a playing clip ----------------------------------------------

void PlayerAudio::copyChannelToRecord(int c)
{
    // The syncs read the record and not the player's arrays, so this runs before any sync is
    // installed or kept. The loop count is left alone: moving a marker during play does not give
    // back loops already played.
    FileInfo *r = fileInfos[c];
    r->setChanelNumber(c);
    r->setStart(startPoint[c]);
    r->setEnd(endPoint[c]);
    r->setLoopStart(loopStartPoint[c]);
    r->setLoopend(loopEndPoint[c]);
    r->setNumberLoop(numberLoop[c]);
    r->setIsLoop(isLoop[c]);
    // A negative time-out becomes 0, which endStream takes as an immediate stop.
    r->setTimeOut(quint64(std::max(0, timeOut)));
}

void PlayerAudio::setEnd(double pos, int chanelnum)
{
    if (chanelnum != 0 && chanelnum != 1)
        return;
    const int c = chanelnum;
    FileInfo *record = fileInfos[c];
    endPoint[c] = pos;
    copyChannelToRecord(c);
    record->setSyncStop(&syncStop[c]);
    const HSTREAM h = mychanel[c];
    if (!h)
        return;
    // Zero, a negative value or NaN means no out point: the clip then runs to the end of its
    // stream, where endSync closes it.
    if (!(pos > 0)) {
        removeSyncIn(h, &syncStop[c]);
        return;
    }
    // Installed before the playhead is read. In the other order, the playhead could cross the new
    // point between the reading and the installation, and nothing would end the clip.
    installEndSync(h, &syncStop[c], record);
    if (loopsRemain(record))
        return;
    const QWORD bytes = BASS_Mixer_ChannelGetPosition(h, BASS_POS_BYTE);
    // An unreadable position becomes -1, which a positive out point can never be behind, so the
    // clip keeps playing. With pos 12 and the playhead at 15, the clip ends now, fading over its
    // time-out if it has one.
    const double p = bytes == QWORD(-1) ? -1.0 : BASS_ChannelBytes2Seconds(h, bytes);
    if (pos <= p) {
        // The new out point is already behind: the clip ends now.
        isplaying[c].store(false);
        record->needSendIsPlaying();
        endStream(h, record);
    }
}

void PlayerAudio::setLoop(bool on, int chanelnum)
{
    if (chanelnum != 0 && chanelnum != 1)
        return;
    const int c = chanelnum;
    FileInfo *record = fileInfos[c];
    isLoop[c] = on;
    copyChannelToRecord(c);
    const HSTREAM h = mychanel[c];
    // loopSync removes itself through this slot after the last loop, so the record gets it before
    // the sync is set.
    record->setSyncLoop(&syncLoop[c]);
    bool remain = loopsRemain(record);
    // A loop needs a start strictly before its end; otherwise no loop sync is kept, since a jump
    // would not move the playhead back.
    if (h && remain && loopStartPoint[c] < loopEndPoint[c]) {
        // The loop start of a streamed file is read ahead now: no jump back
        // ever waits for the disk.
        const QWORD back = BASS_ChannelSeconds2Bytes(h, loopStartPoint[c]);
        if (back != QWORD(-1))
            BASS_ChannelPreload(h, back, BASS_POS_BYTE);
        const QWORD at = BASS_ChannelSeconds2Bytes(h, loopEndPoint[c]);
        // A loop end that stays where it is keeps its sync: the playhead may
        // stand on that very frame, where a new sync would never fire.
        if (syncLoop[c].load() == 0 || syncLoopAt[c] != at) {
            const HSYNC s = at == QWORD(-1) ? 0
                                            : BASS_ChannelSetSync(h, BASS_SYNC_POS | BASS_SYNC_MIXTIME, at,
                                                                  &PlayerAudio::loopSync, record);
            syncLoopAt[c] = at;
            // The old loop end goes once the new one is set: the mixing
            // thread takes its syncs at the start of a block, and one taken
            // with neither would play on past the loop.
            if (const HSYNC old = syncLoop[c].exchange(s))
                BASS_ChannelRemoveSync(h, old);
        }
        // The old one may have played the last loop meanwhile.
        remain = loopsRemain(record);
        // If the last loop was played while the sync was being replaced, the new one would add a
        // jump too many.
        if (!remain)
            removeSyncIn(h, &syncLoop[c]);
    } else {
        if (h)
            removeSyncIn(h, &syncLoop[c]);
        remain = loopsRemain(record);
    }
    // Exactly one kind of end applies: with loops left the out-point sync is cleared, otherwise it
    // is installed. Without a stream there is nothing to remove, so the slot is merely zeroed.
    if (remain) {
        if (h)
            removeSyncIn(h, &syncStop[c]);
        else
            syncStop[c].store(0);
    } else if (h) {
        installEndSync(h, &syncStop[c], record);
    }
}

void PlayerAudio::setClipMarkers(double startpoint, double endpoint, double startlooppoint, double endlooppoint,
                                 bool loop, int numberloop, int chanelnum)
{
    if (chanelnum != 0 && chanelnum != 1)
        return;
    const int c = chanelnum;
    startPoint[c] = startpoint;
    loopStartPoint[c] = startlooppoint;
    loopEndPoint[c] = endlooppoint;
    isLoop[c] = loop;
    numberLoop[c] = numberloop;
    // The count restarts before the two calls below, as both decide through loopsRemain which sync
    // to install. The new loop values are also stored by then, so the record setEnd fills is
    // already complete.
    fileInfos[c]->setLoopCount(0);
    setEnd(endpoint, c);
    setLoop(loop, c);
}

// --- Stop, stop all, pause -------------------------------------------------

void PlayerAudio::stop(qreal timeout)
{
    if (!m_currentPatch) {
        Error(QStringLiteral("PlayerAudio::stop → patch audio nul"));
        return;
    }
    BASS_SetDevice(DWORD(std::max(0, m_currentPatch->deviceIndex)));
    // Seconds become milliseconds: 2.5 gives 2500, 0 gives the short 10 ms fade, and a negative
    // value keeps 0, an immediate stop. stopAll takes milliseconds instead, and there 0 stops at
    // once.
    DWORD fade = 0;
    if (timeout == 0)
        fade = 10;
    else if (timeout > 0)
        fade = DWORD(std::min(timeout * 1000.0, 4294967295.0));
    for (const int c : {newchanel, exchanel}) {
        const HSTREAM h = mychanel[c];
        if (!h || BASS_ChannelIsActive(h) == BASS_ACTIVE_STOPPED)
            continue;
        needStop = true;
        qCDebug(lcAudio).noquote() << QStringLiteral("[PLAYER] %1 stop fade=%2").arg(QLatin1String(tag(c))).arg(fade);
        if (fade > 0) {
            if (!BASS_ChannelSlideAttribute(h, BASS_ATTRIB_VOL, 0.0f, fade))
                Error(QStringLiteral("Fade-out failed on channel %1 (err=%2)").arg(c).arg(BASS_ErrorGetCode()));
        } else {
            BASS_ChannelStop(h);
        }
        // The row is reported as stopped right away, even when a fade has just begun. stopAll
        // differs: it leaves the flag and the report of a fading channel to slideSync.
        isplaying[c].store(false);
        emit isPlayed(clipRows[c], trackColumn, false);
        releaseEndedStream(c);
    }
}

void PlayerAudio::stopAll(qreal timeout)
{
    if (!m_currentPatch)
        return;
    const DWORD fade = timeout > 0 ? DWORD(std::min(timeout, 4294967295.0)) : 0;
    BASS_SetDevice(DWORD(std::max(0, m_currentPatch->deviceIndex)));
    for (int c = 0; c < 2; ++c) {
        const HSTREAM h = mychanel[c];
        if (!h)
            continue;
        const DWORD state = BASS_ChannelIsActive(h);
        if (state == BASS_ACTIVE_STOPPED || state == DWORD(-1))
            continue;
        qCDebug(lcAudio).noquote() << QStringLiteral("[PLAYER] %1 stop fade=%2").arg(QLatin1String(tag(c))).arg(fade);
        if (fade > 0) {
            BASS_ChannelSlideAttribute(h, BASS_ATTRIB_VOL, 0.0f, fade);
        } else {
            // Stopped at once: no sync will end the channel, so it is free now
            // and its clip is told stopped here (a fade's end reports it).
            BASS_ChannelStop(h);
            // The exchange reports the row only if the channel was still marked as playing; a clip
            // that a sync has already ended is not reported a second time.
            if (isplaying[c].exchange(false))
                emit isPlayed(clipRows[c], trackColumn, false);
            releaseEndedStream(c);
        }
    }
    needStop = true;
    paused = false;
}

void PlayerAudio::pause(bool p)
{
    paused = p;
    qCDebug(lcAudio).noquote() << QStringLiteral("[PAUSE] PlayerAudio pause %1")
                                      .arg(p ? QLatin1String("ON") : QLatin1String("OFF"));
    if (m_currentPatch)
        BASS_SetDevice(DWORD(std::max(0, m_currentPatch->deviceIndex)));
    for (int c = 0; c < 2; ++c) {
        const HSTREAM h = mychanel[c];
        if (!h)
            continue;
        const QLatin1String t(tag(c));
        // A source inside the channel mix is pulled by the mixer and is held with the mixer's
        // pause flag. A stream outside it is paused and played directly. Neither way touches
        // isplaying, so a paused clip still counts as playing.
        const bool inMixer = BASS_Mixer_ChannelGetMixer(h) != 0;
        if (p) {
            qCDebug(lcAudio).noquote() << QStringLiteral("[PLAYER] %1 pause").arg(t);
            qCDebug(lcAudio).noquote() << QStringLiteral("[PAUSE] PlayerAudio pause %1").arg(t);
            if (!inMixer) {
                if (!BASS_ChannelPause(h))
                    Error(QStringLiteral("PlayerAudio::pause -> cannot pause source %1").arg(c));
            } else if (BASS_Mixer_ChannelFlags(h, BASS_MIXER_CHAN_PAUSE, BASS_MIXER_CHAN_PAUSE) == DWORD(-1)) {
                Error(QStringLiteral("PlayerAudio::pause -> cannot pause mixer source %1").arg(c));
            }
        } else {
            qCDebug(lcAudio).noquote() << QStringLiteral("[PLAYER] %1 resume").arg(t);
            qCDebug(lcAudio).noquote() << QStringLiteral("[PAUSE] PlayerAudio resume %1").arg(t);
            if (!inMixer) {
                if (!BASS_ChannelPlay(h, FALSE))
                    Error(QStringLiteral("PlayerAudio::pause -> cannot resume source %1").arg(c));
            } else if (BASS_Mixer_ChannelFlags(h, 0, BASS_MIXER_CHAN_PAUSE) == DWORD(-1)) {
                Error(QStringLiteral("PlayerAudio::pause -> cannot resume mixer source %1").arg(c));
            }
        }
    }
    if (pisteMixChanel) {
        if (p)
            pisteMixChanel->pause();
        else
            pisteMixChanel->resume();
    }
}

// --- Positions -------------------------------------------------------------

double PlayerAudio::channelPositionSeconds(int channel)
{
    if (channel != 0 && channel != 1)
        return -1.0;
    // Asked through the mixer, which allows for what it has buffered and so gives the position
    // being heard. A bad channel, a missing stream and a failed conversion all give -1.
    const QWORD bytes = BASS_Mixer_ChannelGetPosition(mychanel[channel], BASS_POS_BYTE);
    if (bytes == QWORD(-1))
        return -1.0;
    const double s = BASS_ChannelBytes2Seconds(mychanel[channel], bytes);
    return s < 0 ? -1.0 : s;
}

double PlayerAudio::lengthSeconds()
{
    // Length of the whole file on the new channel, whatever its start, out and loop points; 0 when
    // it cannot be read.
    const HSTREAM h = mychanel[newchanel];
    const QWORD bytes = BASS_ChannelGetLength(h, BASS_POS_BYTE);
    if (bytes == QWORD(-1)) {
        Error(QStringLiteral("canot get-lenght_sec: "));
        return 0.0;
    }
    return BASS_ChannelBytes2Seconds(h, bytes);
}

void PlayerAudio::setPositionLect(double sec, int channel)
{
    if (channel != 0 && channel != 1)
        return;
    // Only the playhead moves: the loop count and the installed syncs stay as they are. A time
    // that cannot be converted leaves it in place.
    const QWORD b = BASS_ChannelSeconds2Bytes(mychanel[channel], sec);
    if (b == QWORD(-1))
        return;
    BASS_ChannelSetPosition(mychanel[channel], b, BASS_POS_BYTE);
}
