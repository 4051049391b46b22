#pragma once

// Orvalis audio library: decoding, mixing and output behind a C-style API.
//
// Threads and ownership
// - Caller threads (GUI, workers, tests) make API calls. Calls that create or
//   free objects, open devices or take a lock run only there; they share one
//   API mutex. Every per-channel call (attributes, slides, positions, flags,
//   matrices, syncs, levels, state) is lock-free and may also be made from a
//   sync or DSP callback on a mixing thread.
// - Mixing threads: one per open output device (the PortAudio callback, or
//   the clock thread of the null device), plus any thread inside
//   BASS_ChannelGetData of a decoding channel. A mixing thread renders its
//   graph in blocks of at most 1024 frames, applies queued changes at block
//   boundaries and splits blocks at sync positions and slide ends, so syncs
//   fire at the exact sample. It never locks, allocates or touches a file.
// - Decoder thread: reads long files ahead into lock-free ring buffers (files
//   of up to 30 s opened with BASS_STREAM_PRESCAN are decoded whole when the
//   stream is created).
// - Channels, links, effects are reference counted; freed objects are
//   reclaimed by caller threads once no mixing thread can still see them.
//
// Devices: number 0 is the silent device (decoding only, always usable,
// never output). Numbers 1..n are PortAudio's output devices in PortAudio's
// order; the last number, n + 1, is the null output device "No sound (null
// output)": 8 outputs, clock-driven at real-time pace without hardware. On a
// machine without a sound card it is therefore device 1.
//
// Decoding: libsndfile (WAV, AIFF, FLAC, Ogg/Vorbis, MP3, ...) into 32-bit
// float; resampling to the mixer's rate with libsamplerate.

#include <cstdint>

typedef uint32_t DWORD;
typedef uint64_t QWORD;
typedef int BOOL;
typedef DWORD HSTREAM;
typedef DWORD HSYNC;
typedef DWORD HDSP;
typedef DWORD HFX;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef CALLBACK
#define CALLBACK
#endif

// Error codes (BASS_ErrorGetCode, per thread)
#define BASS_OK 0
#define BASS_ERROR_MEM 1        // out of memory
#define BASS_ERROR_FILEOPEN 2   // the file could not be opened (missing, unreadable, a folder)
#define BASS_ERROR_DRIVER 3     // the device's driver failed
#define BASS_ERROR_BUSY 4       // not possible from a mixing thread, or a queue is full
#define BASS_ERROR_HANDLE 5     // unknown or freed handle; channel not in a mixer
#define BASS_ERROR_FORMAT 6     // unsupported sample format or channel count
#define BASS_ERROR_POSITION 7   // position out of range
#define BASS_ERROR_INIT 8       // the device is not initialised
#define BASS_ERROR_START 9      // the device could not be started
#define BASS_ERROR_NOPLAY 10    // the channel is not playing / cannot play on the silent device
#define BASS_ERROR_DECODE 11    // a decoding channel cannot be played, paused or stopped that way
#define BASS_ERROR_DEVICE 12    // invalid device number
#define BASS_ERROR_FREQ 13      // unsupported sample rate
#define BASS_ERROR_ALREADY 14   // already initialised / stopped / in a mixer
#define BASS_ERROR_ILLTYPE 15   // unknown attribute, sync, effect or config type
#define BASS_ERROR_ILLPARAM 16  // invalid parameter
#define BASS_ERROR_NOTAVAIL 17  // not available for this kind of channel
#define BASS_ERROR_FILEFORM 18  // not an audio file, or a damaged header
#define BASS_ERROR_EMPTY 19     // the file is empty
#define BASS_ERROR_ENDED 20     // the channel has ended
#define BASS_ERROR_CODEC 21     // the file's encoding is not supported
#define BASS_ERROR_UNKNOWN -1

// Config options (BASS_SetConfig)
#define BASS_CONFIG_BUFFER 0
#define BASS_CONFIG_UPDATEPERIOD 1
#define BASS_CONFIG_GVOL_STREAM 5
#define BASS_CONFIG_CURVE_VOL 7
#define BASS_CONFIG_FLOATDSP 9
#define BASS_CONFIG_PAUSE_NOPLAY 13
#define BASS_CONFIG_UPDATETHREADS 24
#define BASS_CONFIG_SRC 43          // 0 linear, 1 fastest sinc, 2..3 medium sinc, 4+ best sinc
#define BASS_CONFIG_ASYNCFILE_BUFFER 45
#define BASS_CONFIG_DEV_NONSTOP 50
#define BASS_CONFIG_FLOAT 54
#define BASS_CONFIG_MIXER_BUFFER 0x10601

// Device flags (BASS_DEVICEINFO.flags, BASS_Init)
#define BASS_DEVICE_ENABLED 1
#define BASS_DEVICE_DEFAULT 2
#define BASS_DEVICE_INIT 4
#define BASS_DEVICE_FREQ 0x4000     // BASS_Init: open the device at exactly this rate

// Stream and sample flags
#define BASS_SAMPLE_FLOAT 0x100
#define BASS_STREAM_PRESCAN 0x20000
#define BASS_STREAM_DECODE 0x200000
#define BASS_ASYNCFILE 0x40000000
#define BASS_UNICODE 0x80000000      // the file name is UTF-16 (char16_t)

// Mixer flags
#define BASS_MIXER_POSEX 0x2000
#define BASS_MIXER_NONSTOP 0x20000
#define BASS_MIXER_CHAN_BUFFER 0x2000
#define BASS_MIXER_CHAN_MATRIX 0x10000
#define BASS_MIXER_CHAN_PAUSE 0x20000
#define BASS_MIXER_CHAN_DOWNMIX 0x400000
#define BASS_MIXER_CHAN_NORAMPIN 0x800000

// Position modes
#define BASS_POS_BYTE 0
#define BASS_POS_MIXER_RESET 0x10000

// Activity states
#define BASS_ACTIVE_STOPPED 0
#define BASS_ACTIVE_PLAYING 1
#define BASS_ACTIVE_STALLED 2
#define BASS_ACTIVE_PAUSED 3

// Attributes
#define BASS_ATTRIB_VOL 2
#define BASS_ATTRIB_CPU 7           // read only: mixing time as a percentage of real time

// Syncs (all run at mix time on the mixing thread)
#define BASS_SYNC_POS 0             // param: position in bytes
#define BASS_SYNC_END 2
#define BASS_SYNC_SLIDE 5           // data: the attribute whose slide ended
#define BASS_SYNC_MIXTIME 0x40000000

// Effects
#define BASS_FX_BFX_BQF 0x10013
#define BASS_BFX_BQF_LOWPASS 0
#define BASS_BFX_BQF_HIGHPASS 1
#define BASS_BFX_BQF_BANDPASS 2
#define BASS_BFX_BQF_NOTCH 4
#define BASS_BFX_BQF_PEAKINGEQ 6
#define BASS_BFX_BQF_LOWSHELF 7
#define BASS_BFX_BQF_HIGHSHELF 8
#define BASS_BFX_CHANALL -1         // lChannel: -1 all channels, else a bit mask (bit k = channel k)

struct BASS_DEVICEINFO
{
    const char *name;   // UTF-8
    const char *driver; // host API name
    DWORD flags;        // BASS_DEVICE_ENABLED | BASS_DEVICE_DEFAULT | BASS_DEVICE_INIT
};

struct BASS_INFO
{
    DWORD flags;
    DWORD speakers;     // output channels of the current device
    DWORD freq;         // its output rate
    DWORD latency;      // ms
    DWORD minbuf;       // ms
};

struct BASS_CHANNELINFO
{
    DWORD freq;
    DWORD chans;
    DWORD flags;        // creation flags
    DWORD ctype;        // 1 file stream, 2 mixer, 3 dummy stream
    DWORD origres;      // bits per sample of the file, 0 when unknown
    const char *filename; // UTF-8, null for other channels
};

// Biquad filter parameters (BASS_FX_BFX_BQF). fQ is used when above 0, else
// fBandwidth (octaves); the shelves use the slope fS when above 0.
struct BASS_BFX_BQF
{
    int lFilter;
    float fCenter;
    float fGain;
    float fBandwidth;
    float fQ;
    float fS;
    int lChannel;
};

struct BASS_WASAPI_DEVICEINFO
{
    const char *name;
    const char *id;
    DWORD type;
    DWORD flags;
    float minperiod;
    float defperiod;
    DWORD mixfreq;
    DWORD mixchans;
};

typedef void CALLBACK SYNCPROC(HSYNC handle, DWORD channel, DWORD data, void *user);
typedef void CALLBACK DSPPROC(HDSP handle, DWORD channel, void *buffer, DWORD length, void *user);
typedef DWORD CALLBACK STREAMPROC(HSTREAM handle, void *buffer, DWORD length, void *user);
#define STREAMPROC_DUMMY (static_cast<STREAMPROC *>(nullptr))

#define BASSFX_VERSION 0x02040000

// Configuration and devices
BOOL BASS_SetConfig(DWORD option, DWORD value);
BOOL BASS_GetDeviceInfo(DWORD device, BASS_DEVICEINFO *info);
// The name of this system's audio host number index (0 first), or null past
// the last one. Every host's outputs are listed by BASS_GetDeviceInfo.
const char *BASS_GetHostName(DWORD index);
BOOL BASS_Init(int device, DWORD freq, DWORD flags, void *win, const void *clsid);
BOOL BASS_SetDevice(DWORD device);
DWORD BASS_GetDevice();
BOOL BASS_Free();
BOOL BASS_GetInfo(BASS_INFO *info);
int BASS_ErrorGetCode();
DWORD BASS_FX_GetVersion();

// Streams and mixers
HSTREAM BASS_StreamCreateFile(BOOL mem, const void *file, QWORD offset, QWORD length, DWORD flags);
HSTREAM BASS_StreamCreate(DWORD freq, DWORD chans, DWORD flags, STREAMPROC *proc, void *user);
BOOL BASS_StreamFree(HSTREAM handle);
HSTREAM BASS_Mixer_StreamCreate(DWORD freq, DWORD chans, DWORD flags);
BOOL BASS_Mixer_StreamAddChannel(HSTREAM mixer, DWORD channel, DWORD flags);
BOOL BASS_Mixer_ChannelSetMatrix(DWORD handle, const void *matrix);
DWORD BASS_Mixer_ChannelFlags(DWORD handle, DWORD flags, DWORD mask);
HSTREAM BASS_Mixer_ChannelGetMixer(DWORD handle);
BOOL BASS_Mixer_ChannelRemove(DWORD handle);
QWORD BASS_Mixer_ChannelGetPosition(DWORD handle, DWORD mode);
DWORD BASS_Mixer_ChannelGetLevel(DWORD handle);

// Channels
BOOL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO *info);
DWORD BASS_ChannelIsActive(DWORD handle);
BOOL BASS_ChannelPlay(DWORD handle, BOOL restart);
BOOL BASS_ChannelStop(DWORD handle);
BOOL BASS_ChannelPause(DWORD handle);
BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode);
QWORD BASS_ChannelGetPosition(DWORD handle, DWORD mode);
QWORD BASS_ChannelGetLength(DWORD handle, DWORD mode);
double BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos);
QWORD BASS_ChannelSeconds2Bytes(DWORD handle, double pos);
BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value);
BOOL BASS_ChannelGetAttribute(DWORD handle, DWORD attrib, float *value);
BOOL BASS_ChannelSlideAttribute(DWORD handle, DWORD attrib, float value, DWORD time);
BOOL BASS_ChannelIsSliding(DWORD handle, DWORD attrib);
BOOL BASS_ChannelUpdate(DWORD handle, DWORD length);
BOOL BASS_ChannelLock(DWORD handle, BOOL lock);
DWORD BASS_ChannelGetLevel(DWORD handle);
DWORD BASS_ChannelGetData(DWORD handle, void *buffer, DWORD length);
HSYNC BASS_ChannelSetSync(DWORD handle, DWORD type, QWORD param, SYNCPROC *proc, void *user);
BOOL BASS_ChannelRemoveSync(DWORD handle, HSYNC sync);
HDSP BASS_ChannelSetDSP(DWORD handle, DSPPROC *proc, void *user, int priority);
BOOL BASS_ChannelRemoveDSP(DWORD handle, HDSP dsp);
HFX BASS_ChannelSetFX(DWORD handle, DWORD type, int priority);
BOOL BASS_ChannelRemoveFX(DWORD handle, HFX fx);
BOOL BASS_FXSetParameters(HFX handle, const void *params);

// Our own addition: keeps the audio at pos (BASS_POS_BYTE) of a streamed file
// read ahead, so that a later jump there (a loop start) never waits for the
// disk. Caller threads; nothing to do for files decoded whole.
BOOL BASS_ChannelPreload(DWORD handle, QWORD pos, DWORD mode);
// Our own addition: deletes now what freed streams left for the mixing
// threads to pass (their decoded audio); caller threads.
BOOL BASS_CollectFreed();

// Other driver families: listed for the preferences, none on this platform.
BOOL BASS_ASIO_SetDevice(DWORD device);
DWORD BASS_ASIO_GetDevice();
int BASS_ASIO_ErrorGetCode();
BOOL BASS_WASAPI_GetDeviceInfo(DWORD device, BASS_WASAPI_DEVICEINFO *info);
