// The public API: argument checks, handle lookups and dispatch to the engine.

#include "audio/engine/AudioLibrary.h"

#include "audio/engine/BiquadEffect.h"
#include "audio/engine/Channel.h"
#include "audio/engine/ChannelTable.h"
#include "audio/engine/Config.h"
#include "audio/engine/DeviceManager.h"
#include "audio/engine/DummyStream.h"
#include "audio/engine/FileDecoder.h"
#include "audio/engine/FileStream.h"
#include "audio/engine/MixerLink.h"
#include "audio/engine/MixerStream.h"
#include "audio/engine/Reclaimer.h"
#include "audio/engine/ThreadContext.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

using namespace AudioEngine;

namespace {

// All bits set is the error result of the calls that return a position, so the same value is
// refused when it comes in as one.
constexpr QWORD kBadPos = ~QWORD(0);
constexpr DWORD kBadDword = ~DWORD(0);

std::atomic<DWORD> g_config[64] = {};
// The global stream volume is 10000 (full) until it is set.
std::atomic<DWORD> g_streamVolume{10000};

// Maps a supported option to its own slot in g_config. The slots must stay distinct and below the
// array size; -1 makes BASS_SetConfig reject the option.
int configIndex(DWORD option)
{
    switch (option) {
    case BASS_CONFIG_BUFFER: return 0;
    case BASS_CONFIG_UPDATEPERIOD: return 1;
    case BASS_CONFIG_GVOL_STREAM: return 2;
    case BASS_CONFIG_CURVE_VOL: return 3;
    case BASS_CONFIG_FLOATDSP: return 4;
    case BASS_CONFIG_PAUSE_NOPLAY: return 5;
    case BASS_CONFIG_UPDATETHREADS: return 6;
    case BASS_CONFIG_SRC: return 7;
    case BASS_CONFIG_ASYNCFILE_BUFFER: return 8;
    case BASS_CONFIG_DEV_NONSTOP: return 9;
    case BASS_CONFIG_FLOAT: return 10;
    case BASS_CONFIG_MIXER_BUFFER: return 11;
    default: return -1;
    }
}

// Stores the error for the calling thread and passes the value through, so a return statement can
// do both. ok below does the same with BASS_OK, which clears the error of an earlier call.
template <typename T>
T fail(int code, T value)
{
    ThreadContext::setError(code);
    return value;
}

template <typename T>
T ok(T value)
{
    ThreadContext::setError(BASS_OK);
    return value;
}

ChannelTable &table() { return ChannelTable::instance(); }

// Calls that create, free or open things: refused on mixing threads, else
// serialised by the API mutex; retired objects are collected first.
class Exclusive
{
public:
    // On a mixing thread the constructor takes no lock, because waiting for the API mutex there
    // could hold up the audio. ok() then stays false and the caller has to answer BASS_ERROR_BUSY
    // before touching anything.
    Exclusive()
    {
        if (ThreadContext::isMixing())
            return;
        m_lock = std::unique_lock<std::mutex>(table().mutex());
        table().collect();
    }
    bool ok() const { return m_lock.owns_lock(); }

private:
    std::unique_lock<std::mutex> m_lock;
};

// Calls that change what a mixing thread renders: counted once made, so an
// output resting on an unchanged graph renders again.
class GraphChange
{
public:
    GraphChange() = default;
    // Counting happens on destruction, so the object is declared first in a function: it is then
    // destroyed last, after the change is made and any lock declared later is released. Failed
    // calls are counted too.
    ~GraphChange() { ThreadContext::graphChanged(); }
    GraphChange(const GraphChange &) = delete;
    GraphChange &operator=(const GraphChange &) = delete;
};

std::string utf16ToUtf8(const char16_t *s)
{
    std::string out;
    for (size_t i = 0; s[i]; ++i) {
        uint32_t c = s[i];
        // A valid surrogate pair is joined into one code point: D834 DD1E becomes 0x1D11E and is
        // written as F0 9D 84 9E. Looking one unit ahead stays within the string because of its
        // terminator. A lone surrogate falls through and is written as three bytes.
        if (c >= 0xD800 && c <= 0xDBFF && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(s[i + 1]) - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Device check for creating a channel on the calling thread's device.
// Rate and channel count a new stream may have.
int streamFormatError(DWORD freq, DWORD chans)
{
    // Both bounds are inclusive. Mixers and streams share these limits, and the check runs before
    // the API mutex is taken.
    if (freq < 1000 || freq > 384000)
        return BASS_ERROR_FREQ;
    if (chans < 1 || chans > DWORD(kMaxChannels))
        return BASS_ERROR_FORMAT;
    return BASS_OK;
}

// Device 0 has no output, so only decoding channels may be created on it; other devices must
// already be open. The device number is written even when the check fails.
bool deviceUsable(DWORD flags, int *device, int *error)
{
    *device = ThreadContext::device();
    if (*device == 0) {
        if (!(flags & BASS_STREAM_DECODE)) {
            *error = BASS_ERROR_NOPLAY;
            return false;
        }
        return true;
    }
    if (!DeviceManager::instance().openDevice(*device)) {
        *error = BASS_ERROR_INIT;
        return false;
    }
    return true;
}

// Takes ownership of the channel: the table holds it on success, and it is deleted here when the
// table gives no handle.
HSTREAM registerChannel(Channel *c)
{
    const DWORD h = table().add(c);
    if (!h) {
        delete c;
        return fail(BASS_ERROR_MEM, HSTREAM(0));
    }
    return ok(HSTREAM(h));
}

// The link of a channel inside a user mixer (not a device's output stage).
MixerLink *mixerLinkOf(Channel *c)
{
    // Links into a device's output stage are hidden, so a channel that is played directly is
    // reported as not being in a mixer. Calls that have to see such links, like
    // BASS_ChannelIsActive, read activeLink themselves.
    MixerLink *l = c->activeLink.load(std::memory_order_acquire);
    if (!l || l->mixer()->freed.load() || l->mixer()->isDeviceOutput())
        return nullptr;
    return l;
}

void detach(Channel *c)
{
    // The exchange lets just one of several concurrent callers take the link, and the detached
    // flag ensures it is queued as garbage once. It is not deleted here because a mixing thread
    // may still be using it.
    MixerLink *l = c->activeLink.exchange(nullptr);
    if (l && !l->detached.exchange(true))
        table().pushGarbage(l);
}

// A link into a freed mixer or a closed device is stale: let it go.
void detachStale(Channel *c)
{
    // Without this, a channel whose mixer was freed would be refused as already linked when it is
    // added or played again.
    MixerLink *l = c->activeLink.load();
    if (l && l->mixer()->freed.load())
        detach(c);
}

// The stream of a device carries only the channels that reach it: grows it
// when what feeds a mixer played on the device reaches further. Caller
// threads, under the API mutex.
void fitDeviceStream(Channel *mixer, int used)
{
    // Works only one level up: the mixer must itself be linked to a device's output stage. A mixer
    // nested deeper does not make the device grow. The stream is never shrunk here.
    MixerLink *up = mixer->activeLink.load();
    if (used <= 0 || !up || !up->mixer()->isDeviceOutput())
        return;
    OutputDevice *d = DeviceManager::instance().openDevice(up->mixer()->device());
    if (d && used > d->openChans())
        d->ensureChannels(used);
}

// The outputs of a mixer that its sources reach.
int usedOutputsOf(Channel *mixer)
{
    // Takes the highest reach among the direct sources: sources reaching outputs 2 and 6 give 6,
    // and a mixer without sources gives 0.
    int used = 0;
    table().forEach([&](Channel *c) {
        MixerLink *l = c->activeLink.load();
        if (l && l->mixer() == mixer)
            used = std::max(used, l->usedOutputs());
    });
    return used;
}

bool deviceAlive(int device)
{
    OutputDevice *d = DeviceManager::instance().openDevice(device);
    return d && d->alive(!ThreadContext::isMixing());
}

// Retires a channel; the caller holds the API mutex. The order matters: the freed flag and the
// removed handle stop new users from finding it, the links are cut next, and only then does it
// wait for a render in progress and give up the table's reference.
void freeChannel(Channel *c)
{
    c->freed.store(true, std::memory_order_release);
    table().removeHandle(c->handle());
    detach(c);
    if (c->kind() == Channel::MixerKind) {
        // Its sources are free again at once.
        table().forEach([c](Channel *other) {
            // The sources of a mixer are not freed with it; they lose their link and can be added
            // to another mixer straight away.
            MixerLink *l = other->activeLink.load();
            if (l && l->mixer() == c)
                detach(other);
        });
    }
    c->waitIdle();
    table().release(c);
}

} // namespace

BOOL BASS_SetConfig(DWORD option, DWORD value)
{
    const GraphChange change;
    const int i = configIndex(option);
    if (i < 0)
        return fail(BASS_ERROR_ILLTYPE, FALSE);
    // The raw value is stored for every known option, but two have an immediate effect: the stream
    // volume is capped at 10000, and the resampling quality is passed to the table, from which
    // links created later take it.
    g_config[i].store(value);
    if (option == BASS_CONFIG_GVOL_STREAM)
        g_streamVolume.store(std::min<DWORD>(value, 10000));
    if (option == BASS_CONFIG_SRC)
        table().setSrcQuality(int(value));
    return ok(TRUE);
}

const char *BASS_GetHostName(DWORD index)
{
    Exclusive ex;
    if (!ex.ok())
        return fail(BASS_ERROR_BUSY, static_cast<const char *>(nullptr));
    DeviceManager &dm = DeviceManager::instance();
    // The device scan runs only when no host is known yet, so walking the indexes does not rescan
    // each time. The returned text belongs to the manager's list and is not a copy.
    if (dm.hosts().empty())
        dm.refreshIfIdle();
    if (index >= dm.hosts().size())
        return fail(BASS_ERROR_DEVICE, static_cast<const char *>(nullptr));
    return ok(dm.hosts()[index].c_str());
}

BOOL BASS_GetDeviceInfo(DWORD device, BASS_DEVICEINFO *info)
{
    if (!info)
        return fail(BASS_ERROR_ILLPARAM, FALSE);
    Exclusive ex;
    if (!ex.ok())
        return fail(BASS_ERROR_BUSY, FALSE);
    // Device 0 is built in and reported as enabled and initialised without consulting the device
    // manager.
    if (device == 0) {
        info->name = "No sound";
        info->driver = "";
        info->flags = BASS_DEVICE_ENABLED | BASS_DEVICE_INIT;
        return ok(TRUE);
    }
    DeviceManager &dm = DeviceManager::instance();
    // Asking for device 1 is taken as the start of an enumeration and refreshes the list. Later
    // indexes read the same list, so numbers do not shift halfway through; they trigger a scan
    // only if nothing is known.
    if (device == 1)
        dm.refreshIfIdle();
    else if (dm.count() == 0)
        dm.refreshIfIdle();
    const OutputDevice::Info *i = dm.info(int(device));
    if (!i)
        return fail(BASS_ERROR_DEVICE, FALSE);
    // The name and driver pointers refer to the manager's own strings, so a caller that needs them
    // beyond a later refresh has to copy them.
    info->name = i->name.c_str();
    info->driver = i->driver.c_str();
    info->flags = BASS_DEVICE_ENABLED | (i->isDefault ? BASS_DEVICE_DEFAULT : 0u)
                  | (dm.openDevice(int(device)) ? BASS_DEVICE_INIT : 0u);
    return ok(TRUE);
}

BOOL BASS_Init(int device, DWORD freq, DWORD flags, void *win, const void *clsid)
{
    (void)win;
    (void)clsid;
    Exclusive ex;
    if (!ex.ok())
        return fail(BASS_ERROR_BUSY, FALSE);
    if (device == 0) {
        ThreadContext::setDevice(0);
        return ok(TRUE);
    }
    DeviceManager &dm = DeviceManager::instance();
    // The list is refreshed before a negative device is resolved, so the default is chosen among
    // the devices present now.
    dm.refreshIfIdle();
    if (device < 0)
        device = dm.defaultDevice();
    // A rate of 0 is passed on to the device manager instead of being checked against the limits.
    if (freq != 0 && (freq < 8000 || freq > 384000))
        return fail(BASS_ERROR_FREQ, FALSE);
    int error = BASS_OK;
    if (!dm.init(device, int(freq), (flags & BASS_DEVICE_FREQ) != 0, &error))
        return fail(error, FALSE);
    // Only a successful opening changes the calling thread's device; after a failure the earlier
    // selection stays.
    ThreadContext::setDevice(device);
    return ok(TRUE);
}

// Selects the device for the calling thread alone. A device that is not open is refused and the
// previous one stays selected, so callers that ignore the result go on working on the old device.
BOOL BASS_SetDevice(DWORD device)
{
    if (device == 0) {
        ThreadContext::setDevice(0);
        return ok(TRUE);
    }
    DeviceManager &dm = DeviceManager::instance();
    if (!dm.openDevice(int(device))) {
        if (int(device) > DeviceManager::kMaxDevices)
            return fail(BASS_ERROR_DEVICE, FALSE);
        return fail(BASS_ERROR_INIT, FALSE);
    }
    ThreadContext::setDevice(int(device));
    return ok(TRUE);
}

DWORD BASS_GetDevice()
{
    return ok(DWORD(ThreadContext::device()));
}

BOOL BASS_Free()
{
    const GraphChange change;
    Exclusive ex;
    if (!ex.ok())
        return fail(BASS_ERROR_BUSY, FALSE);
    const int device = ThreadContext::device();
    if (device == 0)
        return ok(TRUE);
    DeviceManager &dm = DeviceManager::instance();
    if (!dm.openDevice(device))
        return fail(BASS_ERROR_INIT, FALSE);
    // The channels are gathered first and freed afterwards, so the table is not altered while it
    // is being walked.
    std::vector<Channel *> mine;
    table().forEach([device, &mine](Channel *c) {
        if (c->device() == device)
            mine.push_back(c);
    });
    for (Channel *c : mine)
        freeChannel(c);
    // The device closes only after its channels have gone, since their links may point into its
    // output stage. The second collect then picks up what was just retired.
    dm.free(device);
    table().collect();
    return ok(TRUE);
}

BOOL BASS_GetInfo(BASS_INFO *info)
{
    if (!info)
        return fail(BASS_ERROR_ILLPARAM, FALSE);
    const int device = ThreadContext::device();
    // Fields that are not set below read as 0. Device 0 reports fixed values, 2 speakers at 48000
    // Hz.
    std::memset(info, 0, sizeof *info);
    if (device == 0) {
        info->speakers = 2;
        info->freq = 48000;
        return ok(TRUE);
    }
    OutputDevice *d = DeviceManager::instance().openDevice(device);
    if (!d)
        return fail(BASS_ERROR_INIT, FALSE);
    // This is the device's full channel count, not openChans(), which is what its stream carries
    // at the moment and can grow.
    info->speakers = DWORD(d->chans());
    info->freq = DWORD(d->rate());
    info->latency = DWORD(d->latencyMs());
    info->minbuf = DWORD(d->latencyMs());
    return ok(TRUE);
}

int BASS_ErrorGetCode()
{
    return ThreadContext::error();
}

DWORD BASS_FX_GetVersion()
{
    return ok(DWORD(BASSFX_VERSION));
}

HSTREAM BASS_StreamCreateFile(BOOL mem, const void *file, QWORD offset, QWORD length, DWORD flags)
{
    if (mem)
        return fail(BASS_ERROR_NOTAVAIL, HSTREAM(0));
    // Only whole files are supported, so a start offset or a length is refused rather than
    // ignored.
    if (!file || offset != 0 || length != 0)
        return fail(BASS_ERROR_ILLPARAM, HSTREAM(0));
    Exclusive ex;
    if (!ex.ok())
        return fail(BASS_ERROR_BUSY, HSTREAM(0));
    int device = 0, error = BASS_OK;
    if (!deviceUsable(flags, &device, &error))
        return fail(error, HSTREAM(0));
    // With BASS_UNICODE the pointer is read as 16-bit units ending in zero and converted to UTF-8;
    // otherwise the bytes are used as given.
    const std::string path = (flags & BASS_UNICODE) ? utf16ToUtf8(static_cast<const char16_t *>(file))
                                                    : std::string(static_cast<const char *>(file));
    auto decoder = FileDecoder::open(path, (flags & BASS_STREAM_PRESCAN) != 0, &error);
    if (!decoder)
        return fail(error, HSTREAM(0));
    // The decoder moves into the stream, which becomes its owner; registerChannel deletes both if
    // no handle is available.
    return registerChannel(new FileStream(std::move(decoder), flags, device));
}

HSTREAM BASS_StreamCreate(DWORD freq, DWORD chans, DWORD flags, STREAMPROC *proc, void *user)
{
    (void)user;
    // Streams fed by a user callback are not available. Only the dummy marker is accepted, and it
    // makes a DummyStream.
    if (proc != STREAMPROC_DUMMY)
        return fail(BASS_ERROR_NOTAVAIL, HSTREAM(0));
    int error = streamFormatError(freq, chans);
    if (error != BASS_OK)
        return fail(error, HSTREAM(0));
    Exclusive ex;
    if (!ex.ok())
        return fail(BASS_ERROR_BUSY, HSTREAM(0));
    int device = 0;
    if (!deviceUsable(flags, &device, &error))
        return fail(error, HSTREAM(0));
    return registerChannel(new DummyStream(int(freq), int(chans), flags, device));
}

// Frees sources and mixers alike. On a mixing thread, for instance from a sync callback, it
// answers BASS_ERROR_BUSY and the channel stays alive.
BOOL BASS_StreamFree(HSTREAM handle)
{
    const GraphChange change;
    Exclusive ex;
    if (!ex.ok())
        return fail(BASS_ERROR_BUSY, FALSE);
    Reclaimer::Guard guard;
    Channel *c = table().lookup(handle);
    if (!c)
        return fail(BASS_ERROR_HANDLE, FALSE);
    freeChannel(c);
    return ok(TRUE);
}

HSTREAM BASS_Mixer_StreamCreate(DWORD freq, DWORD chans, DWORD flags)
{
    int error = streamFormatError(freq, chans);
    if (error != BASS_OK)
        return fail(error, HSTREAM(0));
    Exclusive ex;
    if (!ex.ok())
        return fail(BASS_ERROR_BUSY, HSTREAM(0));
    int device = 0;
    if (!deviceUsable(flags, &device, &error))
        return fail(error, HSTREAM(0));
    return registerChannel(new MixerStream(int(freq), int(chans), flags, device, false));
}

BOOL BASS_Mixer_StreamAddChannel(HSTREAM mixer, DWORD channel, DWORD flags)
{
    const GraphChange change;
    Exclusive ex;
    if (!ex.ok())
        return fail(BASS_ERROR_BUSY, FALSE);
    Reclaimer::Guard guard;
    Channel *m = table().lookup(mixer);
    Channel *c = table().lookup(channel);
    if (!m || !c || m->kind() != Channel::MixerKind)
        return fail(BASS_ERROR_HANDLE, FALSE);
    // A mixer pulls data from its sources, so a channel that plays on a device by itself cannot be
    // one.
    if (!c->isDecode())
        return fail(BASS_ERROR_DECODE, FALSE);
    if (c == m)
        return fail(BASS_ERROR_ILLPARAM, FALSE);
    // A mixer may not be fed into its own chain.
    for (Channel *up = m; up;) {
        // Walks from the target mixer up to its last parent. If A is in B and B in C, adding C to
        // A meets C on the way up and is refused; without this check rendering would go round in a
        // circle.
        MixerLink *l = up->activeLink.load();
        if (!l)
            break;
        up = l->mixer();
        if (up == c)
            return fail(BASS_ERROR_ILLPARAM, FALSE);
    }
    detachStale(c);
    if (c->activeLink.load())
        return fail(BASS_ERROR_ALREADY, FALSE);
    auto *mix = static_cast<MixerStream *>(m);
    auto *link = new MixerLink(mix, c, flags, table().srcQuality());
    // The link is published on the channel before it is queued to the mixer. If the queue refuses
    // it, both steps are undone and the channel can be added again.
    c->activeLink.store(link, std::memory_order_release);
    if (!mix->postAddLink(link)) {
        c->activeLink.store(nullptr);
        delete link;
        return fail(BASS_ERROR_BUSY, FALSE);
    }
    // Done after the link exists, because its routing decides how many outputs the device stream
    // has to carry.
    fitDeviceStream(m, link->usedOutputs());
    return ok(TRUE);
}

BOOL BASS_Mixer_ChannelSetMatrix(DWORD handle, const void *matrix)
{
    const GraphChange change;
    Reclaimer::Guard guard;
    Channel *c = table().lookup(handle);
    if (!c)
        return fail(BASS_ERROR_HANDLE, FALSE);
    MixerLink *l = mixerLinkOf(c);
    if (!l)
        return fail(BASS_ERROR_HANDLE, FALSE);
    // The matrix capability is fixed when the channel is added: BASS_Mixer_ChannelFlags cannot
    // switch it on later.
    if (!(l->flags.load() & BASS_MIXER_CHAN_MATRIX))
        return fail(BASS_ERROR_NOTAVAIL, FALSE);
    if (!matrix)
        return fail(BASS_ERROR_ILLPARAM, FALSE);
    // The array has no length, so the caller must supply a float for each pairing of mixer channel
    // and source channel, row by row per mixer channel.
    if (!l->setMatrix(static_cast<const float *>(matrix)))
        return fail(BASS_ERROR_BUSY, FALSE);
    // The API mutex is taken only if the device stream must grow, so ordinary matrix changes do
    // not wait for it. Mixing threads skip the step, as Exclusive would refuse them anyway. The
    // matrix counts as set even when the growth cannot be done.
    if (!ThreadContext::isMixing()) {
        // Reaching outputs the device's stream does not carry yet: it grows.
        const int used = l->usedOutputs();
        MixerLink *up = l->mixer()->activeLink.load();
        OutputDevice *d = up && up->mixer()->isDeviceOutput() ? DeviceManager::instance().openDevice(up->mixer()->device())
                                                               : nullptr;
        if (d && used > d->openChans()) {
            Exclusive ex;
            if (ex.ok())
                fitDeviceStream(l->mixer(), used);
        }
    }
    return ok(TRUE);
}

DWORD BASS_Mixer_ChannelFlags(DWORD handle, DWORD flags, DWORD mask)
{
    const GraphChange change;
    Reclaimer::Guard guard;
    Channel *c = table().lookup(handle);
    if (!c)
        return fail(BASS_ERROR_HANDLE, kBadDword);
    MixerLink *l = mixerLinkOf(c);
    if (!l)
        return fail(BASS_ERROR_HANDLE, kBadDword);
    // Other bits in the mask are dropped silently, so flags chosen at creation, such as the matrix
    // flag, stay as they were.
    const DWORD changeable = BASS_MIXER_CHAN_PAUSE | BASS_MIXER_CHAN_NORAMPIN | BASS_MIXER_CHAN_BUFFER;
    mask &= changeable;
    DWORD old = l->flags.load();
    DWORD now;
    // Retries until no other thread has changed the flags in between, so a concurrent pause is not
    // overwritten. With buffer and pause set, flags 0 and the pause mask leave buffer alone; a
    // mask of 0 just returns the current flags.
    do {
        now = (old & ~mask) | (flags & mask);
    } while (!l->flags.compare_exchange_weak(old, now));
    return ok(now);
}

// Returns 0 with BASS_ERROR_HANDLE both for an unknown channel and for one that is not in a user
// mixer, so 0 can be used as a test for being unlinked.
HSTREAM BASS_Mixer_ChannelGetMixer(DWORD handle)
{
    Reclaimer::Guard guard;
    Channel *c = table().lookup(handle);
    if (!c)
        return fail(BASS_ERROR_HANDLE, HSTREAM(0));
    MixerLink *l = mixerLinkOf(c);
    if (!l)
        return fail(BASS_ERROR_HANDLE, HSTREAM(0));
    return ok(HSTREAM(l->mixer()->handle()));
}

BOOL BASS_Mixer_ChannelRemove(DWORD handle)
{
    const GraphChange change;
    Reclaimer::Guard guard;
    Channel *c = table().lookup(handle);
    if (!c)
        return fail(BASS_ERROR_HANDLE, FALSE);
    // Only links to user mixers can be removed here; a channel played on a device is taken off by
    // BASS_ChannelStop.
    if (!mixerLinkOf(c))
        return fail(BASS_ERROR_HANDLE, FALSE);
    detach(c);
    return ok(TRUE);
}

QWORD BASS_Mixer_ChannelGetPosition(DWORD handle, DWORD mode)
{
    Reclaimer::Guard guard;
    Channel *c = table().lookup(handle);
    if (!c || !mixerLinkOf(c))
        return fail(BASS_ERROR_HANDLE, kBadPos);
    if ((mode & 0xFFFF) != BASS_POS_BYTE)
        return fail(BASS_ERROR_NOTAVAIL, kBadPos);
    // Positions are kept in frames inside the engine and converted to bytes at this boundary, so
    // the result falls on a frame border.
    return ok(QWORD(c->position()) * QWORD(c->bytesPerFrame()));
}

DWORD BASS_Mixer_ChannelGetLevel(DWORD handle)
{
    Reclaimer::Guard guard;
    Channel *c = table().lookup(handle);
    if (!c || !mixerLinkOf(c))
        return fail(BASS_ERROR_HANDLE, kBadDword);
    return ok(c->level());
}

BOOL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO *info)
{
    Reclaimer::Guard guard;
    Channel *c = table().lookup(handle);
    if (!c)
        return fail(BASS_ERROR_HANDLE, FALSE);
    if (!info)
        return fail(BASS_ERROR_ILLPARAM, FALSE);
    info->freq = DWORD(c->rate());
    info->chans = DWORD(c->chans());
    info->flags = c->flags();
    // The type reported is the engine's own channel kind.
    info->ctype = DWORD(c->kind());
    info->origres = DWORD(c->originalBits());
    info->filename = c->fileName();
    return ok(TRUE);
}

DWORD BASS_ChannelIsActive(DWORD handle)
{
    Reclaimer::Guard guard;
    Channel *c = table().lookup(handle);
    if (!c)
        return fail(BASS_ERROR_HANDLE, kBadDword);
    ThreadContext::setError(BASS_OK);
    MixerLink *l = c->activeLink.load();
    // A played channel has its state in its link: no link, a freed mixer or a lost device all read
    // as stopped, and the pause flag as paused.
    if (!c->isDecode()) {
        if (!l || l->mixer()->freed.load() || !deviceAlive(c->device()))
            return BASS_ACTIVE_STOPPED;
        if (l->flags.load() & BASS_MIXER_CHAN_PAUSE)
            return BASS_ACTIVE_PAUSED;
        return BASS_ACTIVE_PLAYING;
    }
    // For a decoding channel the order of the tests sets the priority: stopped wins over paused,
    // and paused over stalled. A decoding channel outside a mixer that is neither stopped nor
    // stalled reads as playing.
    if (c->stopped())
        return BASS_ACTIVE_STOPPED;
    if (l && !l->mixer()->freed.load() && (l->flags.load() & BASS_MIXER_CHAN_PAUSE))
        return BASS_ACTIVE_PAUSED;
    if (c->stalled())
        return BASS_ACTIVE_STALLED;
    return BASS_ACTIVE_PLAYING;
}

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart)
{
    const GraphChange change;
    Exclusive ex;
    if (!ex.ok())
        return fail(BASS_ERROR_BUSY, FALSE);
    Reclaimer::Guard guard;
    Channel *c = table().lookup(handle);
    if (!c)
        return fail(BASS_ERROR_HANDLE, FALSE);
    if (c->isDecode())
        return fail(BASS_ERROR_DECODE, FALSE);
    OutputDevice *d = DeviceManager::instance().openDevice(c->device());
    if (!d)
        return fail(BASS_ERROR_INIT, FALSE);
    if (!d->alive(true))
        return fail(BASS_ERROR_START, FALSE);
    detachStale(c);
    // A restart goes to frame 0. A stopped channel is posted to its current position, which gets
    // it going again from there, and a running one without restart keeps its position untouched.
    if (restart || c->stopped())
        c->postPosition(restart ? 0 : c->position(), 0);
    MixerLink *l = c->activeLink.load();
    // A channel that is still linked was only paused, so clearing the flag is enough and no second
    // link is made.
    if (l) {
        l->flags.fetch_and(~DWORD(BASS_MIXER_CHAN_PAUSE));
        return ok(TRUE);
    }
    auto *link = new MixerLink(d->output(), c, 0, table().srcQuality());
    c->activeLink.store(link, std::memory_order_release);
    // The device's stream carries what this channel reaches: a mixer's
    // sources' outputs, or every channel of a stream.
    d->ensureChannels(c->kind() == Channel::MixerKind ? usedOutputsOf(c) : c->chans());
    if (!d->output()->postAddLink(link)) {
        c->activeLink.store(nullptr);
        delete link;
        return fail(BASS_ERROR_BUSY, FALSE);
    }
    return ok(TRUE);
}

BOOL BASS_ChannelStop(DWORD handle)
{
    const GraphChange change;
    Reclaimer::Guard guard;
    Channel *c = table().lookup(handle);
    if (!c)
        return fail(BASS_ERROR_HANDLE, FALSE);
    // A decoding channel is told to stop and keeps its link to a mixer; a played one is simply
    // taken off the device output. Stopping twice gives BASS_ERROR_ALREADY in both cases.
    if (c->isDecode()) {
        if (c->stopped())
            return fail(BASS_ERROR_ALREADY, FALSE);
        if (!c->postStop())
            return fail(BASS_ERROR_BUSY, FALSE);
        return ok(TRUE);
    }
    if (!c->activeLink.load())
        return fail(BASS_ERROR_ALREADY, FALSE);
    detach(c);
    return ok(TRUE);
}

BOOL BASS_ChannelPause(DWORD handle)
{
    const GraphChange change;
    Reclaimer::Guard guard;
    Channel *c = table().lookup(handle);
    if (!c)
        return fail(BASS_ERROR_HANDLE, FALSE);
    // Decoding channels are paused through the pause flag of their mixer link with
    // BASS_Mixer_ChannelFlags instead.
    if (c->isDecode())
        return fail(BASS_ERROR_DECODE, FALSE);
    MixerLink *l = c->activeLink.load();
    if (!l || l->mixer()->freed.load())
        return fail(BASS_ERROR_NOPLAY, FALSE);
    // fetch_or returns the flags from before, so setting the bit and finding out whether it was
    // set already is one atomic step.
    if (l->flags.fetch_or(BASS_MIXER_CHAN_PAUSE) & BASS_MIXER_CHAN_PAUSE)
        return fail(BASS_ERROR_ALREADY, FALSE);
    return ok(TRUE);
}

namespace {
// The frame of a byte position on a channel; a library error code when the
// channel, the mode or the position is not valid.
int positionFrame(Channel *c, QWORD pos, DWORD mode, int64_t *frame)
{
    // The null check lives here so that callers can pass the result of a lookup directly; they
    // must look at the error before using the channel.
    if (!c)
        return BASS_ERROR_HANDLE;
    if ((mode & 0xFFFF) != BASS_POS_BYTE)
        return BASS_ERROR_NOTAVAIL;
    *frame = int64_t(pos / QWORD(c->bytesPerFrame()));
    // A negative length means it is not known, and the upper limit is then not applied. A position
    // equal to the length is allowed. Positions inside a frame round down: with 4 bytes per frame,
    // byte 10 is frame 2.
    const int64_t length = c->lengthFrames();
    if (pos == kBadPos || (length >= 0 && *frame > length))
        return BASS_ERROR_POSITION;
    return BASS_OK;
}
} // namespace

BOOL BASS_CollectFreed()
{
    // Taking the API collects what no mixing thread can see any more.
    Exclusive ex;
    if (!ex.ok())
        return fail(BASS_ERROR_BUSY, FALSE);
    return ok(TRUE);
}

BOOL BASS_ChannelPreload(DWORD handle, QWORD pos, DWORD mode)
{
    const GraphChange change;
    // Preparing is refused on mixing threads, and it runs without the API mutex, so other calls
    // are not held up by it.
    if (ThreadContext::isMixing())
        return fail(BASS_ERROR_BUSY, FALSE);
    Reclaimer::Guard guard;
    Channel *c = table().lookup(handle);
    int64_t frame = 0;
    if (const int error = positionFrame(c, pos, mode, &frame))
        return fail(error, FALSE);
    // Only file streams have something to prepare; other kinds report success without doing
    // anything.
    if (c->kind() == Channel::FileKind)
        static_cast<FileStream *>(c)->prepareSeek(frame);
    return ok(TRUE);
}

BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode)
{
    const GraphChange change;
    Reclaimer::Guard guard;
    Channel *c = table().lookup(handle);
    int64_t frame = 0;
    if (const int error = positionFrame(c, pos, mode, &frame))
        return fail(error, FALSE);
    // The target is prepared before the jump is posted, so the data can be at hand when the jump
    // is carried out. A jump made from a sync on a mixing thread skips this and relies on an
    // earlier BASS_ChannelPreload.
    if (c->kind() == Channel::FileKind && !ThreadContext::isMixing())
        static_cast<FileStream *>(c)->prepareSeek(frame);
    if (!c->postPosition(frame, mode))
        return fail(BASS_ERROR_BUSY, FALSE);
    // A jump made by a sync inside the channel's own render (a loop) is
    // already in the data the mixer is taking: the converter goes on through
    // the seam without losing or repeating a frame. Other jumps drop what the
    // mixer buffered from the old position.
    if ((mode & BASS_POS_MIXER_RESET) && ThreadContext::renderingChannel() != c) {
        // The reset is only a request left on the link for the mixer to pick up; the buffer is not
        // touched from this thread.
        if (MixerLink *l = c->activeLink.load())
            l->resetRequest.store(true);
    }
    return ok(TRUE);
}

QWORD BASS_ChannelGetPosition(DWORD handle, DWORD mode)
{
    Reclaimer::Guard guard;
    Channel *c = table().lookup(handle);
    if (!c)
        return fail(BASS_ERROR_HANDLE, kBadPos);
    if ((mode & 0xFFFF) != BASS_POS_BYTE)
        return fail(BASS_ERROR_NOTAVAIL, kBadPos);
    return ok(QWORD(c->position()) * QWORD(c->bytesPerFrame()));
}

QWORD BASS_ChannelGetLength(DWORD handle, DWORD mode)
{
    Reclaimer::Guard guard;
    Channel *c = table().lookup(handle);
    if (!c)
        return fail(BASS_ERROR_HANDLE, kBadPos);
    // An unknown length is reported as not available, so callers must test for the error value
    // before calculating with it.
    if ((mode & 0xFFFF) != BASS_POS_BYTE || c->lengthFrames() < 0)
        return fail(BASS_ERROR_NOTAVAIL, kBadPos);
    return ok(QWORD(c->lengthFrames()) * QWORD(c->bytesPerFrame()));
}

double BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos)
{
    Reclaimer::Guard guard;
    Channel *c = table().lookup(handle);
    if (!c)
        return fail(BASS_ERROR_HANDLE, -1.0);
    if (pos == kBadPos)
        return fail(BASS_ERROR_ILLPARAM, -1.0);
    // The integer division drops an incomplete frame: at 44100 Hz and 4 bytes per frame, 176402
    // bytes are 44100 frames, exactly 1 second.
    return ok(double(pos / QWORD(c->bytesPerFrame())) / double(c->rate()));
}

QWORD BASS_ChannelSeconds2Bytes(DWORD handle, double pos)
{
    Reclaimer::Guard guard;
    Channel *c = table().lookup(handle);
    if (!c)
        return fail(BASS_ERROR_HANDLE, kBadPos);
    // The negated comparison refuses NaN together with negative times; infinity is caught by the
    // second test.
    if (!(pos >= 0) || !std::isfinite(pos))
        return fail(BASS_ERROR_ILLPARAM, kBadPos);
    // The small addition makes up for rounding in the product: a result of 4409.9999999 still
    // gives frame 4410 instead of 4409. The byte position returned is a whole number of frames.
    const QWORD frames = QWORD(std::floor(pos * c->rate() + 1e-6));
    return ok(frames * QWORD(c->bytesPerFrame()));
}

BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value)
{
    const GraphChange change;
    Reclaimer::Guard guard;
    Channel *c = table().lookup(handle);
    if (!c)
        return fail(BASS_ERROR_HANDLE, FALSE);
    if (attrib != BASS_ATTRIB_VOL)
        return fail(BASS_ERROR_ILLTYPE, FALSE);
    if (!std::isfinite(value))
        return fail(BASS_ERROR_ILLPARAM, FALSE);
    // Negative volumes are raised to 0, but values above 1 pass and amplify. The change is posted
    // to the channel, and a refused post is reported as busy, leaving the caller to try again.
    if (!c->postSetVolume(std::max(0.0f, value)))
        return fail(BASS_ERROR_BUSY, FALSE);
    return ok(TRUE);
}

BOOL BASS_ChannelGetAttribute(DWORD handle, DWORD attrib, float *value)
{
    Reclaimer::Guard guard;
    Channel *c = table().lookup(handle);
    if (!c)
        return fail(BASS_ERROR_HANDLE, FALSE);
    if (!value)
        return fail(BASS_ERROR_ILLPARAM, FALSE);
    // Volume and processor load are the two readable attributes; of these, only the volume can be
    // set.
    if (attrib == BASS_ATTRIB_VOL)
        *value = c->volume();
    else if (attrib == BASS_ATTRIB_CPU)
        *value = c->cpu();
    else
        return fail(BASS_ERROR_ILLTYPE, FALSE);
    return ok(TRUE);
}

BOOL BASS_ChannelSlideAttribute(DWORD handle, DWORD attrib, float value, DWORD time)
{
    const GraphChange change;
    Reclaimer::Guard guard;
    Channel *c = table().lookup(handle);
    if (!c)
        return fail(BASS_ERROR_HANDLE, FALSE);
    if (attrib != BASS_ATTRIB_VOL)
        return fail(BASS_ERROR_ILLTYPE, FALSE);
    if (!std::isfinite(value))
        return fail(BASS_ERROR_ILLPARAM, FALSE);
    // The same limits apply as for setting the volume directly. The slide is posted too, so this
    // returns before the slide has finished; BASS_ChannelIsSliding tells when it has.
    if (!c->postSlideVolume(std::max(0.0f, value), time))
        return fail(BASS_ERROR_BUSY, FALSE);
    return ok(TRUE);
}

BOOL BASS_ChannelIsSliding(DWORD handle, DWORD attrib)
{
    Reclaimer::Guard guard;
    Channel *c = table().lookup(handle);
    if (!c)
        return fail(BASS_ERROR_HANDLE, FALSE);
    // An attribute of 0 asks about a slide of any kind. Attributes that cannot slide answer FALSE
    // with no error, unlike an unknown handle, which also returns FALSE but sets one.
    if (attrib != BASS_ATTRIB_VOL && attrib != 0)
        return ok(FALSE);
    return ok(c->sliding() ? TRUE : FALSE);
}

BOOL BASS_ChannelUpdate(DWORD handle, DWORD length)
{
    const GraphChange change;
    (void)length;
    Reclaimer::Guard guard;
    // Nothing is rendered here. The call checks the handle, and its GraphChange makes a resting
    // output render again.
    if (!table().lookup(handle))
        return fail(BASS_ERROR_HANDLE, FALSE);
    return ok(TRUE); // mixing is pull-based: changes apply at the next block
}

BOOL BASS_ChannelLock(DWORD handle, BOOL lock)
{
    const GraphChange change;
    Reclaimer::Guard guard;
    Channel *c = table().lookup(handle);
    if (!c)
        return fail(BASS_ERROR_HANDLE, FALSE);
    // Locks are counted, so a channel locked twice needs two unlocks.
    if (lock) {
        c->lockCount.fetch_add(1);
    } else {
        int n = c->lockCount.load();
        // A failed exchange reloads n, so the loop goes on with the current count and stops at 0;
        // an unlock without a lock has no effect.
        while (n > 0 && !c->lockCount.compare_exchange_weak(n, n - 1)) {
        }
    }
    return ok(TRUE);
}

DWORD BASS_ChannelGetLevel(DWORD handle)
{
    Reclaimer::Guard guard;
    Channel *c = table().lookup(handle);
    if (!c)
        return fail(BASS_ERROR_HANDLE, kBadDword);
    return ok(c->level());
}

// Works in three stages: the checks and a reference are taken under the API mutex, the rendering
// runs without it so that other calls are not blocked, and the reference is returned under the
// mutex again.
DWORD BASS_ChannelGetData(DWORD handle, void *buffer, DWORD length)
{
    Channel *c = nullptr;
    {
        Exclusive ex;
        Reclaimer::Guard guard;
        c = table().lookup(handle);
        if (!c)
            return fail(BASS_ERROR_HANDLE, kBadDword);
        // A linked channel is already being pulled by its mixer, and reading it here as well would
        // take frames away from the mix.
        if (!c->isDecode() || c->activeLink.load())
            return fail(BASS_ERROR_NOTAVAIL, kBadDword);
        if (!buffer)
            return fail(BASS_ERROR_ILLPARAM, kBadDword);
        // Checked after the arguments, so a mixing thread still learns about a bad handle first;
        // it must stay ahead of ref(), which counts on the mutex being held.
        if (!ex.ok())
            return fail(BASS_ERROR_BUSY, kBadDword);
        // Another thread may free the channel once the mutex is dropped; this reference keeps the
        // object alive until the release below.
        c->ref();
    }
    const bool isFloat = (c->flags() & BASS_SAMPLE_FLOAT) != 0;
    const int64_t frames = int64_t(length) / c->bytesPerFrame();
    int64_t done = 0;
    bool ended = false;
    {
        Reclaimer::Guard guard;
        // For the duration of the render this thread counts as a mixing one, so callbacks that run
        // inside it are refused the calls that need the API mutex, just as on an audio thread.
        ThreadContext::MixingScope scope;
        const bool oldBlock = ThreadContext::mayBlock();
        // The caller is asking for data and can wait, so blocking is allowed during the render;
        // the earlier setting is restored because the thread may have other work.
        ThreadContext::setMayBlock(true);
        if (c->tryAcquire()) {
            float tmp[kMaxBlock * 2];
            // Float data is rendered straight into the caller's buffer in full blocks. For 16-bit
            // output the block has to fit tmp: stereo gets kMaxBlock frames at a time, 8 channels
            // a quarter of that.
            const int chunk = isFloat ? kMaxBlock : std::max(1, int(sizeof tmp / sizeof(float)) / c->chans());
            while (done < frames) {
                const int n = int(std::min<int64_t>(frames - done, chunk));
                float *dst = isFloat ? static_cast<float *>(buffer) + done * c->chans() : tmp;
                const int got = c->render(dst, n);
                const float *src = c->data();
                // A render may leave its result in the channel's own buffer instead of the one
                // offered, so the data is copied when the two differ.
                if (isFloat && src != dst) {
                    std::memcpy(dst, src, size_t(got) * c->chans() * sizeof(float));
                } else if (!isFloat) {
                    int16_t *o = static_cast<int16_t *>(buffer) + done * c->chans();
                    // The clamp comes before the conversion because 1.0 would give 32768, which
                    // does not fit; it becomes 32767, while 0.5 gives 16384.
                    for (int i = 0; i < got * c->chans(); ++i)
                        o[i] = int16_t(std::lround(std::clamp(src[i] * 32768.0f, -32768.0f, 32767.0f)));
                }
                done += got;
                // A short block ends the read. Whether the channel is still running tells a real
                // end from data that is merely not there yet.
                if (got < n) {
                    ended = !c->running();
                    break;
                }
            }
            c->release();
        }
        ThreadContext::setMayBlock(oldBlock);
    }
    {
        std::lock_guard<std::mutex> lock(table().mutex());
        table().release(c);
    }
    // The end is reported only when nothing was delivered. The last partial read returns its byte
    // count normally, and the next call gives BASS_ERROR_ENDED.
    if (done == 0 && ended)
        return fail(BASS_ERROR_ENDED, kBadDword);
    return ok(DWORD(done * c->bytesPerFrame()));
}

HSYNC BASS_ChannelSetSync(DWORD handle, DWORD type, QWORD param, SYNCPROC *proc, void *user)
{
    const GraphChange change;
    Reclaimer::Guard guard;
    Channel *c = table().lookup(handle);
    if (!c)
        return fail(BASS_ERROR_HANDLE, HSYNC(0));
    if (!proc)
        return fail(BASS_ERROR_ILLPARAM, HSYNC(0));
    // Only the low 16 bits choose the type; extra flags in the upper half are accepted and
    // dropped.
    const DWORD base = type & 0xFFFF;
    int64_t frame = 0;
    // param matters for position syncs alone and is turned from bytes into a frame, so a position
    // inside a frame fires at that frame's start.
    if (base == BASS_SYNC_POS) {
        if (param == kBadPos)
            return fail(BASS_ERROR_ILLPARAM, HSYNC(0));
        frame = int64_t(param / QWORD(c->bytesPerFrame()));
    } else if (base != BASS_SYNC_END && base != BASS_SYNC_SLIDE) {
        return fail(BASS_ERROR_ILLTYPE, HSYNC(0));
    }
    const HSYNC h = c->addSync(base, frame, proc, user);
    if (!h)
        return fail(BASS_ERROR_BUSY, HSYNC(0));
    return ok(h);
}

BOOL BASS_ChannelRemoveSync(DWORD handle, HSYNC sync)
{
    const GraphChange change;
    Reclaimer::Guard guard;
    Channel *c = table().lookup(handle);
    if (!c || !c->removeSync(sync))
        return fail(BASS_ERROR_HANDLE, FALSE);
    return ok(TRUE);
}

HDSP BASS_ChannelSetDSP(DWORD handle, DSPPROC *proc, void *user, int priority)
{
    const GraphChange change;
    Reclaimer::Guard guard;
    Channel *c = table().lookup(handle);
    if (!c)
        return fail(BASS_ERROR_HANDLE, HDSP(0));
    if (!proc)
        return fail(BASS_ERROR_ILLPARAM, HDSP(0));
    // The handle is 0 when the channel cannot take another entry, which is reported as busy.
    const HDSP h = c->addDsp(proc, user, priority);
    if (!h)
        return fail(BASS_ERROR_BUSY, HDSP(0));
    return ok(h);
}

BOOL BASS_ChannelRemoveDSP(DWORD handle, HDSP dsp)
{
    const GraphChange change;
    Reclaimer::Guard guard;
    Channel *c = table().lookup(handle);
    // The top bit tells DSP handles from effect handles, which share one chain. Testing it here
    // and in BASS_ChannelRemoveFX keeps either call from removing an entry of the other kind.
    if (!c || !(dsp & 0x80000000u) || !c->removeChainEntry(dsp, nullptr))
        return fail(BASS_ERROR_HANDLE, FALSE);
    return ok(TRUE);
}

HFX BASS_ChannelSetFX(DWORD handle, DWORD type, int priority)
{
    const GraphChange change;
    Exclusive ex;
    if (!ex.ok())
        return fail(BASS_ERROR_BUSY, HFX(0));
    Reclaimer::Guard guard;
    Channel *c = table().lookup(handle);
    if (!c)
        return fail(BASS_ERROR_HANDLE, HFX(0));
    if (type != BASS_FX_BFX_BQF)
        return fail(BASS_ERROR_ILLTYPE, HFX(0));
    auto *fx = new BiquadEffect(c->rate(), c->chans());
    const HFX h = table().addFx(fx);
    // The effect needs its handle from the table before it can enter the channel's chain. If the
    // second step fails the handle is withdrawn, and the effect can be deleted directly because no
    // chain refers to it.
    if (!h || !c->addFx(h, fx, priority)) {
        if (h)
            table().removeFx(h);
        delete fx;
        return fail(BASS_ERROR_BUSY, HFX(0));
    }
    return ok(h);
}

BOOL BASS_ChannelRemoveFX(DWORD handle, HFX fx)
{
    const GraphChange change;
    Exclusive ex;
    if (!ex.ok())
        return fail(BASS_ERROR_BUSY, FALSE);
    Reclaimer::Guard guard;
    Channel *c = table().lookup(handle);
    BiquadEffect *e = nullptr;
    if (!c || (fx & 0x80000000u) || !c->removeChainEntry(fx, &e))
        return fail(BASS_ERROR_HANDLE, FALSE);
    table().removeFx(fx);
    // Deletion is handed to the reclaimer because a mixing thread may still be running the effect
    // at the moment it leaves the chain.
    Reclaimer::instance().retire([e] { delete e; });
    return ok(TRUE);
}

BOOL BASS_FXSetParameters(HFX handle, const void *params)
{
    const GraphChange change;
    Reclaimer::Guard guard;
    BiquadEffect *fx = table().fx(handle);
    if (!fx)
        return fail(BASS_ERROR_HANDLE, FALSE);
    if (!params)
        return fail(BASS_ERROR_ILLPARAM, FALSE);
    const auto *p = static_cast<const BASS_BFX_BQF *>(params);
    // NaN is refused in all of these fields, since in a recursive filter one such value would
    // persist in its state. The centre test is negated for the same reason: it rejects NaN along
    // with zero and negative frequencies.
    if (!Biquad::validType(p->lFilter) || !(p->fCenter > 0) || !std::isfinite(p->fGain) || !std::isfinite(p->fQ)
        || !std::isfinite(p->fBandwidth) || !std::isfinite(p->fS))
        return fail(BASS_ERROR_ILLPARAM, FALSE);
    if (!fx->setParameters(*p))
        return fail(BASS_ERROR_BUSY, FALSE);
    return ok(TRUE);
}

namespace {
// Kept apart from the main error code and per thread, so a failed ASIO call does not overwrite
// what BASS_ErrorGetCode reports.
thread_local int t_asioError = 0;
}

// No ASIO device exists in this engine, so selecting one fails for every number; callers see an
// ordinary missing device and can fall back to another output.
BOOL BASS_ASIO_SetDevice(DWORD device)
{
    (void)device;
    t_asioError = BASS_ERROR_DEVICE;
    return FALSE;
}

DWORD BASS_ASIO_GetDevice()
{
    t_asioError = BASS_ERROR_INIT;
    return kBadDword;
}

int BASS_ASIO_ErrorGetCode()
{
    return t_asioError;
}

// Fails from index 0 on, so a loop that lists WASAPI devices ends at once with an empty list. The
// error goes to the main code, and info is left untouched.
BOOL BASS_WASAPI_GetDeviceInfo(DWORD device, BASS_WASAPI_DEVICEINFO *info)
{
    (void)device;
    (void)info;
    return fail(BASS_ERROR_DEVICE, FALSE);
}

// Scales the stored 0..10000 to a factor: 10000 gives 1.0 and 5000 gives 0.5. Relaxed order is
// enough because the number stands alone and no other data depends on it.
float AudioEngine::globalStreamVolume()
{
    return float(g_streamVolume.load(std::memory_order_relaxed)) / 10000.0f;
}
