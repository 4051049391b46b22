/*
 * Converts the plain int kinds held in interface records to text and back. Writing goes through a
 * switch whose default absorbs stray numbers, while reading ignores case and returns the caller's
 * fallback when no name matches. No function changes shared state, so call order does not matter.
 */
#include "light/output/DmxInterfaceTypes.h"

namespace {

bool sameText(const QString &text, QLatin1String name)
{
    return text.compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

QString dmxDirectionToString(int direction)
{
    switch (direction) {
    case int(DmxDirection::Input):
        return QStringLiteral("Input");
    case int(DmxDirection::InputOutput):
        return QStringLiteral("InputOutput");
    default:
        return QStringLiteral("Output");
    }
}

// The fallback comes back unchecked, so a caller can pass a value outside the enum, such as -1, to
// tell unknown text from a real direction.
int dmxDirectionFromString(const QString &text, int fallback)
{
    if (sameText(text, QLatin1String("Output")))
        return int(DmxDirection::Output);
    if (sameText(text, QLatin1String("Input")))
        return int(DmxDirection::Input);
    // Both spellings read as 2, but 2 is written back only as "InputOutput".
    if (sameText(text, QLatin1String("InputOutput")) || sameText(text, QLatin1String("Input+Output")))
        return int(DmxDirection::InputOutput);
    return fallback;
}

QString dmxProtocolToString(int protocol)
{
    switch (protocol) {
    case int(DmxProtocol::Virtual):
        return QStringLiteral("Virtual");
    case int(DmxProtocol::OpenDmxUsb):
        return QStringLiteral("OpenDmxUsb");
    case int(DmxProtocol::EnttecPro):
        return QStringLiteral("EnttecPro");
    case int(DmxProtocol::ArtNet):
        return QStringLiteral("ArtNet");
    case int(DmxProtocol::sACN):
        return QStringLiteral("sACN");
    // OpenDmxCandidate (5) has no case and lands here with any stray number. As "Unknown" reads
    // back as 5, a candidate survives the round trip, while a stray 9 returns as 5.
    default:
        return QStringLiteral("Unknown");
    }
}

int dmxProtocolFromString(const QString &text, int fallback)
{
    static const struct {
        QLatin1String name;
        DmxProtocol protocol;
    } names[] = {
        {QLatin1String("Virtual"), DmxProtocol::Virtual},
        {QLatin1String("OpenDmxUsb"), DmxProtocol::OpenDmxUsb},
        {QLatin1String("EnttecPro"), DmxProtocol::EnttecPro},
        {QLatin1String("ArtNet"), DmxProtocol::ArtNet},
        {QLatin1String("sACN"), DmxProtocol::sACN},
        {QLatin1String("Unknown"), DmxProtocol::OpenDmxCandidate},
    };
    for (const auto &entry : names) {
        if (sameText(text, entry.name))
            return int(entry.protocol);
    }
    return fallback;
}

// Lists the protocols that do not send, so one added to the enum counts as sending until it is
// excluded here.
bool dmxProtocolSends(int protocol)
{
    return protocol != int(DmxProtocol::sACN) && protocol != int(DmxProtocol::OpenDmxCandidate);
}

QString dmxInterfaceOriginToString(int origin)
{
    switch (origin) {
    case int(DmxInterfaceOrigin::SavedMissing):
        return QStringLiteral("SavedMissing");
    case int(DmxInterfaceOrigin::NetworkConfigured):
        return QStringLiteral("NetworkConfigured");
    case int(DmxInterfaceOrigin::Virtual):
        return QStringLiteral("Virtual");
    case int(DmxInterfaceOrigin::Candidate):
        return QStringLiteral("Candidate");
    default:
        return QStringLiteral("Detected");
    }
}
