/*
 * Turns a BASS error code into a short phrase through one switch, with no state and no call into
 * the library. The caller passes in the code it has already obtained.
 */
#include "audio/AudioErrorText.h"

#include "audio/engine/AudioLibrary.h"

// The phrases are plain literals that do not go through Qt's translation, so log text stays the
// same in every interface language.
QString audioErrorText(int code)
{
    switch (code) {
    case BASS_OK: return QStringLiteral("no error");
    case BASS_ERROR_MEM: return QStringLiteral("out of memory");
    case BASS_ERROR_FILEOPEN: return QStringLiteral("the file could not be opened");
    case BASS_ERROR_DRIVER: return QStringLiteral("the device's driver failed");
    case BASS_ERROR_BUSY: return QStringLiteral("busy");
    case BASS_ERROR_HANDLE: return QStringLiteral("invalid handle");
    case BASS_ERROR_FORMAT: return QStringLiteral("unsupported sample format or channel count");
    case BASS_ERROR_POSITION: return QStringLiteral("position out of range");
    case BASS_ERROR_INIT: return QStringLiteral("the device is not initialised");
    case BASS_ERROR_START: return QStringLiteral("the device could not be started");
    case BASS_ERROR_NOPLAY: return QStringLiteral("not playing");
    // BASS reports this when the requested action is not possible on a decoding channel, so the
    // phrase names the cause, not a failure to decode.
    case BASS_ERROR_DECODE: return QStringLiteral("decoding channel");
    case BASS_ERROR_DEVICE: return QStringLiteral("invalid device");
    case BASS_ERROR_FREQ: return QStringLiteral("unsupported sample rate");
    case BASS_ERROR_ALREADY: return QStringLiteral("already done");
    case BASS_ERROR_ILLTYPE: return QStringLiteral("unknown type");
    case BASS_ERROR_ILLPARAM: return QStringLiteral("invalid parameter");
    case BASS_ERROR_NOTAVAIL: return QStringLiteral("not available");
    case BASS_ERROR_FILEFORM: return QStringLiteral("not an audio file, or a damaged header");
    case BASS_ERROR_EMPTY: return QStringLiteral("the file is empty");
    case BASS_ERROR_ENDED: return QStringLiteral("the channel has ended");
    case BASS_ERROR_CODEC: return QStringLiteral("the file's encoding is not supported");
    // Codes without a case keep their number in the text, so 999 gives "unknown error 999" and can
    // still be looked up.
    default: return QStringLiteral("unknown error %1").arg(code);
    }
}
