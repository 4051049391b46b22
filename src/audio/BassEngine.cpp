/*
 * Opens the audio library's output devices, keeps a mixer running on each device that is asked
 * for, and watches those mixers for lost outputs. The settings are process-wide statics, loaded
 * before the library is configured and the devices are opened with them. deviceMixer fills
 * m_deviceMixers on demand, the health check reads it, and m_deviceHealth remembers the stopped
 * devices so that retryLostDevices can reopen them. Signals and warning boxes can run other code,
 * even code that deletes the engine, so the health state is written before they go out.
 */
#include "audio/BassEngine.h"

#include "audio/BassDeviceScope.h"
#include "base/Logging.h"
#include "core/IdleMemoryTrim.h"

#include <QDebug>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kHealthIntervalMs = 2000;
constexpr int kMinBufferMs = 20;
constexpr int kMaxBufferMs = 2000;

int rateFromIndex(int index)
{
    switch (index) {
    case 0: return 44100;
    case 1: return 48000;
    case 2: return 96000;
    case 3: return 192000;
    default: return 48000;
    }
}

// Inverse of rateFromIndex. A rate outside the four gives index 1, so setFrequencyValue(22050)
// ends up at 48000.
int indexFromRate(int rate)
{
    switch (rate) {
    case 44100: return 0;
    case 96000: return 2;
    case 192000: return 3;
    default: return 1;
    }
}

int validRate(int rate)
{
    return (rate == 44100 || rate == 48000 || rate == 96000 || rate == 192000) ? rate : 48000;
}

// Rounds to the nearest 100 ms step, never below 1: 20 ms gives 1, 250 ms gives 3 and 2000 ms
// gives 20.
int multiplierFor(int ms)
{
    return std::max(1, int(std::lround(ms / 100.0)));
}

} // namespace

// The settings come first because setBassConfig reads the buffer size and sample rate. driverType
// is then set to -1, since switchAudioDriver returns early when the type is unchanged and no
// device would be opened. A negative stored type becomes 0.
BassEngine::BassEngine(QObject *parent)
    : QObject(parent)
    , m_healthTimer(new QTimer(this))
{
    loadSettings();
    setBassConfig();
    m_deviceHealth.clear();
    const int loaded = driverType;
    driverType = -1;
    switchAudioDriver(loaded < 0 ? 0 : loaded);
    // Streams freed at their clips' end go before the heap is trimmed.
    connect(IdleMemoryTrim::instance(), &IdleMemoryTrim::aboutToTrim, this, [] { BASS_CollectFreed(); });
}

BassEngine::~BassEngine()
{
    freeAllDevices();
}

// Pushes the current statics into the library. The buffer and rate setters only store their
// values, so a new size reaches BASS the next time this runs, for instance from initAllDevices.
void BassEngine::setBassConfig()
{
    BASS_SetConfig(BASS_CONFIG_UPDATEPERIOD, 10);
    BASS_SetConfig(BASS_CONFIG_UPDATETHREADS, 24);
    BASS_SetConfig(BASS_CONFIG_BUFFER, DWORD(bufferSizeMs));
    // Integer tenth of the buffer size: 200 ms gives 20.
    BASS_SetConfig(BASS_CONFIG_MIXER_BUFFER, DWORD(bufferSizeMs < 20 ? 1 : bufferSizeMs / 10));
    BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 9800);
    BASS_SetConfig(BASS_CONFIG_PAUSE_NOPLAY, 1);
    BASS_SetConfig(BASS_CONFIG_CURVE_VOL, 0);
    BASS_SetConfig(BASS_CONFIG_FLOAT, 1);
    BASS_SetConfig(BASS_CONFIG_FLOATDSP, 1);
    BASS_SetConfig(BASS_CONFIG_DEV_NONSTOP, 1);
    BASS_SetConfig(BASS_CONFIG_SRC, 3);
    BASS_SetConfig(BASS_CONFIG_ASYNCFILE_BUFFER, DWORD(sampleRate * 4));
    BASS_SetConfig(BASS_CONFIG_DEV_NONSTOP, 1);
}

// Reopens every enabled device from scratch. The mixers of an earlier run are freed, so handles
// from deviceMixer must be fetched again after deviceReset.
bool BassEngine::initAllDevices()
{
    qCDebug(lcAudio) << "[BassEngine] initAllDevices ENTER";
    if (m_initialized)
        freeAllDevices();

    setBassConfig();
    qCDebug(lcAudio) << "[BassEngine] Initialisation de tous les périphériques audio";
    m_outputDeviceIndexes.clear();
    m_outputDevices.clear();
    m_deviceHealth.clear();

    BASS_DEVICEINFO info;
    // Device 0 is the library's silent "no sound" device, so the scan starts at 1.
    // BASS_GetDeviceInfo fails past the last device, which ends the loop; disabled devices are
    // skipped without ending it.
    for (DWORD device = 1; BASS_GetDeviceInfo(device, &info); ++device) {
        if (!(info.flags & BASS_DEVICE_ENABLED))
            continue;
        const QString name = QString::fromUtf8(info.name ? info.name : "");
        // The first try asks the device to run at sampleRate. If that fails, the second one drops
        // the flag and leaves the device at its own rate.
        if (!BASS_Init(int(device), DWORD(sampleRate), BASS_DEVICE_FREQ, nullptr, nullptr)) {
            qWarning() << "[BassEngine] BASS_Init a échoué pour le device" << device << "err =" << BASS_ErrorGetCode();
            qWarning() << "[BassEngine] Retry without BASS_DEVICE_FREQ for device" << device << "freq =" << sampleRate;
            if (!BASS_Init(int(device), DWORD(sampleRate), 0, nullptr, nullptr))
                continue;
        }
        m_outputDeviceIndexes.insert(name, int(device));
        if (BASS_SetDevice(device)) {
            BASS_INFO bi{};
            BASS_GetInfo(&bi);
            // A reported speaker count of 0 is listed as stereo.
            m_outputDevices.append(OutputDevice{name, int(device), bi.speakers ? int(bi.speakers) : 2});
        } else {
            qWarning() << "[BassEngine] BASS_SetDevice a échoué pour" << device;
            BASS_Free();
        }
    }

    const DWORD fx = BASS_FX_GetVersion();
    if (fx == 0) {
        qWarning() << "[BassEngine] BASS_FX_GetVersion failed, error:" << BASS_ErrorGetCode();
    } else if ((fx >> 16) == 0x204) {
        qCDebug(lcAudio) << "[BassEngine] BASS_FX loaded, version:" << Qt::hex << fx;
    } else {
        qWarning() << "[BassEngine] BASS_FX version mismatch:" << Qt::hex << fx << "BASSVERSION:" << 0x204;
    }

    m_initialized = true;
    // Queued: a check that opens a box returns from the timer first, so
    // that the timer keeps firing (and lost outputs are tried again) while
    // the box is open.
    connect(m_healthTimer, &QTimer::timeout, this, &BassEngine::checkAudioHealth,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    // freeAllDevices stops the timer, so a new initialisation has to start it again.
    if (!m_healthTimer->isActive())
        m_healthTimer->start(kHealthIntervalMs);

    qCDebug(lcAudio) << "[BassEngine] initAllDevices LEAVE, ok=" << (m_initialized ? "true" : "false");
    // Emitted last, when the device lists are complete and m_initialized is set, so a slot can ask
    // for mixers at once.
    emit deviceReset();
    qCDebug(lcAudio) << "[BassEngine] deviceReset emitted after initAllDevices";
    return m_initialized;
}

// Walks the host numbers until the library returns no name. The fallback entry keeps the list from
// being empty.
QStringList BassEngine::driverNames()
{
    QStringList names;
    for (DWORD i = 0;; ++i) {
        const char *name = BASS_GetHostName(i);
        if (!name)
            break;
        names << QString::fromUtf8(name);
    }
    if (names.isEmpty())
        names << QStringLiteral("JACK Audio Connection Kit");
    return names;
}

// Does nothing when the type is already current. Otherwise it stores the new type and reopens the
// devices, which invalidates every device mixer. A type outside driverNames() is still stored; it
// is only left out of the log.
void BassEngine::switchAudioDriver(int type)
{
    if (type == driverType)
        return;
    freeDeviceMixers();
    driverType = type;
    saveSettings();
    const QStringList names = driverNames();
    if (type >= 0 && type < names.size())
        qCDebug(lcAudio).noquote() << "[BassEngine] Switching to" << names.at(type);
    initAllDevices();
}

// Returns the cached mixer if its handle still answers, and otherwise builds a new one. BASS
// creates a stream on the thread's current device, so the switch must come before the creation;
// the scope restores the caller's device on each return.
DWORD BassEngine::deviceMixer(int device)
{
    BassDeviceScope scope;
    if (!scope.switchTo(device)) {
        qWarning() << "[BassEngine] Failed to switch to device" << device << "err=" << BASS_ErrorGetCode();
        return 0;
    }
    const auto found = m_deviceMixers.constFind(device);
    if (found != m_deviceMixers.constEnd()) {
        BASS_CHANNELINFO ci;
        const DWORD existing = found.value();
        // A handle can outlive its stream, for example after BASS_Free on the device. Asking for
        // its info exposes that, and the stale entry is dropped and replaced below.
        if (existing && BASS_ChannelGetInfo(existing, &ci))
            return existing;
        qWarning() << "[BassEngine] Existing mixer invalid on device" << device << "existing=" << existing
                   << "err=" << BASS_ErrorGetCode();
        m_deviceMixers.remove(device);
    }
    const int channels = deviceChannelCount(device);
    if (channels < 1) {
        qWarning() << "[BassEngine] Invalid channel count for device" << device;
        return 0;
    }
    // BASS_MIXER_NONSTOP keeps the mixer running while it has no sources, so the health check does
    // not take silence for a lost device.
    const HSTREAM mixer = BASS_Mixer_StreamCreate(DWORD(sampleRate), DWORD(channels),
                                                  BASS_MIXER_NONSTOP | BASS_SAMPLE_FLOAT);
    if (!mixer) {
        qWarning() << "[BassEngine] Failed to create device mixer err=" << BASS_ErrorGetCode();
        return 0;
    }
    if (!BASS_ChannelPlay(mixer, FALSE)) {
        qWarning() << "[BassEngine] Failed to start device mixer err=" << BASS_ErrorGetCode();
        // The mixer is not in the map yet, so nothing else would free it.
        BASS_StreamFree(mixer);
        return 0;
    }
    m_deviceMixers.insert(device, mixer);
    return mixer;
}

// Answers 2 when the device cannot be queried. BASS_GetInfo reads the current device, hence the
// short switch around it.
int BassEngine::deviceChannelCount(int device)
{
    BASS_DEVICEINFO info;
    if (device < 0 || !BASS_GetDeviceInfo(DWORD(device), &info)) {
        qWarning() << "[BassEngine] Cannot get device info for" << device;
        return 2;
    }
    BASS_INFO bi{};
    bool read = false;
    {
        BassDeviceScope scope;
        read = scope.switchTo(device) && BASS_GetInfo(&bi);
    }
    if (!read) {
        qWarning() << "[BassEngine] Using default 2 channels for device" << device;
        return 2;
    }
    qCDebug(lcAudio) << "[BassEngine] Device" << device << "has" << bi.speakers << "speakers";
    return int(bi.speakers);
}

// Reads only the mixer with the lowest device number. The outputs are zeroed first, so a failed
// level read returns true with silence; false means that there is no mixer.
bool BassEngine::masterLevel(float *left, float *right)
{
    if (left)
        *left = 0.0f;
    if (right)
        *right = 0.0f;
    if (m_deviceMixers.isEmpty())
        return false;
    const auto first = m_deviceMixers.constBegin();
    BassDeviceScope scope;
    scope.switchTo(first.key());
    const DWORD level = BASS_ChannelGetLevel(first.value());
    // The low 16 bits hold the left peak and the high 16 bits the right one, with 32768 as full
    // scale: a word of 16384 gives 0.5.
    if (level != DWORD(-1)) {
        if (left)
            *left = float(level & 0xFFFFu) / 32768.0f;
        if (right)
            *right = float(level >> 16) / 32768.0f;
    }
    return true;
}

// Frees the mixers but leaves the devices open, so deviceMixer can build new ones.
void BassEngine::freeDeviceMixers()
{
    for (const DWORD mixer : std::as_const(m_deviceMixers)) {
        if (mixer)
            BASS_StreamFree(mixer);
    }
    m_deviceMixers.clear();
}

// Mixers go first, then the timer, then the devices they played on. A second call returns at once
// because m_initialized is cleared.
void BassEngine::freeAllDevices()
{
    if (!m_initialized)
        return;
    qCDebug(lcAudio) << "[BassEngine] Cleaning up device mixers";
    for (const DWORD mixer : std::as_const(m_deviceMixers)) {
        if (mixer) {
            BASS_ChannelStop(mixer);
            BASS_StreamFree(mixer);
        }
    }
    m_deviceMixers.clear();
    if (m_healthTimer->isActive())
        m_healthTimer->stop();
    {
        BassDeviceScope scope;
        for (const int device : std::as_const(m_outputDeviceIndexes)) {
            // BASS_Free acts on the thread's current device, so each one must be selected first. A
            // device that cannot be selected is skipped, so that another one is not freed in its
            // place.
            if (scope.switchTo(device))
                BASS_Free();
        }
    }
    qCDebug(lcAudio) << "[BassEngine] Déinitialisation de tous les périphériques";
    m_outputDeviceIndexes.clear();
    m_initialized = false;
    // Starts the next run as healthy, so a loss found then is reported as new.
    m_lastOverallHealthy = true;
}

void BassEngine::setWarningHook(WarningHook hook)
{
    m_warningHook = std::move(hook);
}

// The state is recorded before any box opens: a modal box runs its own event
// loop, in which the timer keeps firing and checks run again.
void BassEngine::checkAudioHealth()
{
    if (!m_initialized)
        return;
    // Outputs lost on an earlier check are tried again first.
    QPointer<BassEngine> self(this);
    // Reopening emits signals whose slots may delete the engine, hence the self check after it and
    // after each later signal or box.
    retryLostDevices();
    if (!self)
        return;
    bool anyOk = false;
    QList<int> lost;
    for (auto it = m_deviceMixers.cbegin(); it != m_deviceMixers.cend(); ++it) {
        const DWORD mixer = it.value();
        const DWORD state = mixer ? BASS_ChannelIsActive(mixer) : DWORD(BASS_ACTIVE_STOPPED);
        // A stalled mixer is only short of data, so its output still counts as present.
        if (mixer && (state == BASS_ACTIVE_PLAYING || state == BASS_ACTIVE_STALLED)) {
            anyOk = true;
            m_deviceHealth.insert(it.key(), true);
        } else if (m_deviceHealth.value(it.key(), true)) {
            // Only a change from healthy to stopped lands in lost, so an output that stays dead is
            // not reported again on each check.
            m_deviceHealth.insert(it.key(), false);
            lost.append(it.key());
        }
    }
    // Must read m_lastOverallHealthy before the next line overwrites it; it is true only on the
    // check where the last working output went away.
    const bool noOutputLeft = !anyOk && m_lastOverallHealthy;
    m_lastOverallHealthy = anyOk;

    for (const int device : std::as_const(lost)) {
        qWarning() << "[BassEngine] Audio device lost:" << device;
        emit deviceHealthChanged(device, false);
        if (!self)
            return;
    }
    // Sent on each check that gets this far, not just on changes.
    emit audioHealthChanged(anyOk);
    if (!self)
        return;

    // One warning per lost output: if devices 1 and 2 stop in the same check, two boxes follow one
    // another, and the general one comes last if nothing else plays.
    for (qsizetype i = 0; i < lost.size(); ++i) {
        showWarning(tr("Vous avez perdu une sortie audio.\n"
                       "Vérifiez vos périphériques audio et la configuration."));
        if (!self)
            return;
    }
    // Unless an output came back while a box was open.
    if (noOutputLeft && !m_lastOverallHealthy)
        showWarning(tr("Plus aucune sortie audio valide n'est active.\n"
                       "Vérifiez vos périphériques audio et la configuration."));
}

// With device 0 the result is true only if something came back and nothing is still lost. If 1 and
// 3 are lost and only 1 reopens, the call returns false, though device 1 is announced;
// retryLostDevices(1) would return true. It is also false when nothing was lost.
bool BassEngine::retryLostDevices(int device)
{
    if (!m_initialized)
        return false;
    QList<int> back;
    bool stillLost = false;
    // The health map is not changed inside this loop, which would disturb the iteration; devices
    // that came back are collected and marked afterwards.
    for (auto it = m_deviceHealth.cbegin(); it != m_deviceHealth.cend(); ++it) {
        if (it.value() || (device != 0 && it.key() != device))
            continue;
        if (reopenDevice(it.key()))
            back.append(it.key());
        else
            stillLost = true;
    }
    if (back.isEmpty())
        return false;
    QPointer<BassEngine> self(this);
    for (const int d : std::as_const(back)) {
        // Marked healthy before the signal, so isDeviceLost already answers false in the slots.
        m_deviceHealth.insert(d, true);
        const QString name = m_outputDeviceIndexes.key(d);
        qInfo().noquote() << QStringLiteral("[BassEngine] Audio device back: %1 (%2)").arg(d).arg(name);
        // The patches routed to it play through it again.
        emit deviceHealthChanged(d, true);
        if (!self)
            return false;
    }
    // After this signal only locals and the parameter are read, so a slot may delete the engine
    // here.
    if (!m_lastOverallHealthy) {
        m_lastOverallHealthy = true;
        emit audioHealthChanged(true);
    }
    return !stillLost || device != 0;
}

// Frees what is left of a lost output and opens it again, with its device
// mixer. Fails while the device cannot be opened, or when the list now holds
// another device at its index.
bool BassEngine::reopenDevice(int device)
{
    const QString name = m_outputDeviceIndexes.key(device);
    const DWORD previous = BASS_GetDevice();
    if (const DWORD mixer = m_deviceMixers.take(device))
        BASS_StreamFree(mixer);
    // BASS_Init refuses a device that is still initialised, so whatever remains of it is freed
    // first.
    if (BASS_SetDevice(DWORD(device)))
        BASS_Free();
    BASS_DEVICEINFO info;
    // Device numbers can be handed to other hardware when the list changes, so the name must still
    // match before the device is opened.
    bool opened = BASS_GetDeviceInfo(DWORD(device), &info) && QString::fromUtf8(info.name) == name
                  && (BASS_Init(device, DWORD(sampleRate), BASS_DEVICE_FREQ, nullptr, nullptr)
                      || BASS_Init(device, DWORD(sampleRate), 0, nullptr, nullptr));
    // A device without a running mixer is no use as an output. It is closed again, and the next
    // retry starts from the same state.
    if (opened && !deviceMixer(device)) {
        BASS_SetDevice(DWORD(device));
        BASS_Free();
        opened = false;
    }
    if (opened) {
        // The device may return with another speaker layout, so the listed count is refreshed.
        const int speakers = deviceChannelCount(device);
        for (OutputDevice &d : m_outputDevices) {
            if (d.device == device)
                d.speakers = speakers;
        }
    }
    BASS_SetDevice(previous);
    return opened;
}

// Shows one warning at a time. The health check goes on running inside a modal box's event loop,
// and without m_warningOpen it could stack further boxes; a text that arrives meanwhile is only
// logged.
void BassEngine::showWarning(const QString &text)
{
    if (m_warningOpen) {
        qCDebug(lcAudio) << "[BassEngine] warning not shown, a warning is already open:" << text;
        return;
    }
    m_warningOpen = true;
    const QString title = tr("Problème audio Orvalis");
    // Called through a copy, so replacing the hook while a warning is open does not destroy the
    // function being run.
    const WarningHook hook = m_warningHook;
    QPointer<BassEngine> self(this);
    if (hook)
        hook(title, text);
    else
        QMessageBox::warning(nullptr, title, text, QMessageBox::Ok);
    if (self)
        m_warningOpen = false;
}

// Stores the type and announces it without reopening devices, unlike switchAudioDriver. Types 0 to
// 2 are accepted even with fewer hosts; with one host, 3 falls back to 0.
void BassEngine::setAudioDriverType(int type)
{
    driverType = (type >= 0 && type <= std::max(2, int(driverNames().size()) - 1)) ? type : 0;
    saveSettings();
    qCDebug(lcAudio) << "audio driver type: " << driverType;
    emit deviceReset();
    qCDebug(lcAudio) << "[BassEngine] deviceReset emitted";
}

// Sets the size from a number of 100 ms steps, capped at kMaxBufferMs: 3 gives 300 ms. Zero and
// negative values count as 1.
void BassEngine::setBufferMultiplier(int mult)
{
    bufferMultiplier = mult <= 0 ? 1 : mult;
    bufferSizeMs = std::min(bufferMultiplier * 100, kMaxBufferMs);
    saveSettings();
    qCDebug(lcAudio) << "buffer multiplier: " << bufferMultiplier;
}

// Keeps the exact size within 20 to 2000 ms and derives the rounded multiplier from it: 250 ms
// stays 250 with a multiplier of 3.
void BassEngine::setAudioBufferSize(int milliseconds)
{
    bufferSizeMs = std::clamp(milliseconds, kMinBufferMs, kMaxBufferMs);
    bufferMultiplier = multiplierFor(bufferSizeMs);
    saveSettings();
    qCDebug(lcAudio) << "audio buffer ms:" << bufferSizeMs;
}

// The new rate applies to devices and mixers created from now on; running mixers keep the rate
// they were created with.
void BassEngine::setFrequency(int freqindex)
{
    sampleRate = rateFromIndex(freqindex);
    saveSettings();
    qCDebug(lcAudio) << "SetFrequency: " << sampleRate;
    emit frequencyChanged();
    qCDebug(lcAudio) << "[BassEngine] frequencyChanged emitted";
}

void BassEngine::setFrequencyValue(int frequency)
{
    setFrequency(indexFromRate(frequency));
}

void BassEngine::setPanLaw(int law)
{
    panLaw = law != 0 ? 1 : 0;
    saveSettings();
    qCDebug(lcAudio) << "pan law:" << panLaw;
}

// Law 1 moves along a quarter circle, so the squares of both gains add up to 1: centre gives about
// 0.707 each. Law 0 is linear, with gains that add up to 1: centre gives 0.5 each. Pan is limited
// to -1 (left) to 1 (right), and either pointer may be null.
void BassEngine::panGains(float pan, float *left, float *right)
{
    const float p = std::clamp(pan, -1.0f, 1.0f);
    float l, r;
    if (panLaw == 1) {
        const float angle = (p + 1.0f) * 0.7853982f;
        l = std::cos(angle);
        r = std::sin(angle);
    } else {
        l = (1.0f - p) * 0.5f;
        r = (1.0f + p) * 0.5f;
    }
    if (left)
        *left = l;
    if (right)
        *right = r;
}

// Reads the stored rate without touching the sampleRate in use.
int BassEngine::storedSampleRate()
{
    QSettings s;
    s.beginGroup(QStringLiteral("Audio"));
    return validRate(s.value(QStringLiteral("SampleRate"), 48000).toInt());
}

// Stored values are brought into range here because the file may hold anything. The multiplier is
// not stored; it is derived from the size.
void BassEngine::loadSettings()
{
    QSettings s;
    s.beginGroup(QStringLiteral("Audio"));
    driverType = s.value(QStringLiteral("DriverType"), 0).toInt();
    bufferSizeMs = std::clamp(s.value(QStringLiteral("BufferSizeMs"), 200).toInt(), kMinBufferMs, kMaxBufferMs);
    bufferMultiplier = multiplierFor(bufferSizeMs);
    sampleRate = validRate(s.value(QStringLiteral("SampleRate"), 48000).toInt());
    panLaw = s.value(QStringLiteral("PanLaw"), 1).toInt() == 0 ? 0 : 1;
}

void BassEngine::saveSettings()
{
    QSettings s;
    s.beginGroup(QStringLiteral("Audio"));
    s.setValue(QStringLiteral("DriverType"), driverType);
    s.setValue(QStringLiteral("SampleRate"), sampleRate);
    s.setValue(QStringLiteral("BufferSizeMs"), bufferSizeMs);
    s.setValue(QStringLiteral("PanLaw"), panLaw);
}

// Prefers the listed devices in scan order, then the index map in name order. Without an engine or
// a usable device it answers 1, the first real device number.
int firstUsableOutputDevice(BassEngine *engine)
{
    if (!engine)
        return 1;
    for (const BassEngine::OutputDevice &d : engine->outputDevices()) {
        if (d.device > 0)
            return d.device;
    }
    for (const int device : engine->outputDeviceIndexes()) {
        if (device > 0)
            return device;
    }
    return 1;
}
