#pragma once

#include <QString>

// Kinds and text forms shared by the DMX interface records. The records store
// these values as plain int; the text forms are those of the show file.

enum class DmxDirection : int {
    Output = 0,
    Input = 1,
    InputOutput = 2,
};

enum class DmxProtocol : int {
    Virtual = 0,
    OpenDmxUsb = 1,
    EnttecPro = 2,
    ArtNet = 3,
    sACN = 4,
    // A serial device the operator has not confirmed yet: no back end.
    OpenDmxCandidate = 5,
};

enum class DmxInterfaceOrigin : int {
    Detected = 0,
    SavedMissing = 1,
    NetworkConfigured = 2,
    Virtual = 3,
    Candidate = 4,
};

// "Output", "Input" or "InputOutput"; unknown values read as "Output".
QString dmxDirectionToString(int direction);
// Case-insensitive, untrimmed; "Input+Output" is accepted too.
int dmxDirectionFromString(const QString &text, int fallback);

// "Virtual", "OpenDmxUsb", "EnttecPro", "ArtNet", "sACN", else "Unknown".
QString dmxProtocolToString(int protocol);
// Case-insensitive; "Unknown" gives 5.
int dmxProtocolFromString(const QString &text, int fallback);

// Whether the protocol's back end puts frames on the wire. sACN does not
// (its sends are refused), nor does an unconfirmed candidate, which has no
// back end.
bool dmxProtocolSends(int protocol);

// Unknown values read as "Detected".
QString dmxInterfaceOriginToString(int origin);
