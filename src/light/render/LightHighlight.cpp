/*
 * Writes highlight levels for a list of fixtures into the output overrides. Each fixture is
 * checked for patch, universe, address and mode, then its intensity channels are turned into
 * absolute DMX channels and given a level. The set of written channels spans the whole call, so
 * where fixtures overlap the first one in the list decides. All writes sit between beginBatch and
 * endBatch, and a bad fixture is skipped without leaving that pair.
 */
#include "light/render/LightHighlight.h"

#include "base/Logging.h"
#include "light/model/DmxValueMapper.h"
#include "light/model/FixtureChannel.h"
#include "light/model/FixtureInstance.h"
#include "light/model/FixtureMode.h"
#include "light/model/LightPatch.h"
#include "light/model/ParameterType.h"
#include "light/render/DmxOutputOverride.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace Orvalis::Light {

namespace {

// Packs both numbers into one key: universe in the high 32 bits, channel in the low 32. Universe
// 2, channel 5 gives 0x200000005. The casts to quint32 keep a negative number from spreading its
// sign into the other half.
quint64 channelKey(int universe, int channel)
{
    return (quint64(quint32(universe)) << 32) | quint32(channel);
}

} // namespace

LightHighlightResult writeHighlight(const LightPatch &patch, const QStringList &fixtureUuids, int defaultLevel,
                                    DmxOutputOverride &store, const QString &source)
{
    // Must be matched by endBatch at the end; the loop below leaves a fixture with continue, not
    // return, so the batch is closed.
    store.beginBatch();
    const QList<FixtureInstance> fixtures = patch.fixtures();
    // Holds pointers into the local fixtures list, which must stay alive and unchanged until the
    // loop is done.
    QHash<QString, const FixtureInstance *> byUuid;
    byUuid.reserve(fixtures.size());
    for (const FixtureInstance &fixture : fixtures) {
        if (!byUuid.contains(fixture.uuid)) // the first patched fixture with the uuid
            byUuid.insert(fixture.uuid, &fixture);
    }
    QSet<quint64> written;
    LightHighlightResult result;

    for (const QString &uuid : fixtureUuids) {
        const FixtureInstance *fixture = byUuid.value(uuid);
        if (!fixture || !patch.containsFixture(uuid)) {
            qWarning() << "[Highlight] ignored invalid fixture" << uuid;
            continue;
        }
        if (fixture->universe < 1 || fixture->universe > 32768) {
            qWarning() << "[Highlight] invalid universe fixture=" << uuid << "universe=" << fixture->universe;
            continue;
        }
        if (fixture->dmxAddress < 1 || fixture->dmxAddress > 512) {
            qWarning() << "[Highlight] invalid address fixture=" << uuid << "address=" << fixture->dmxAddress;
            continue;
        }
        const FixtureMode *mode = fixture->selectedMode();
        if (!mode) {
            qWarning() << "[Highlight] ignored fixture without mode" << uuid;
            continue;
        }
        bool dimmerWritten = false;
        for (const FixtureChannel &channel : mode->channels) {
            // The first of the three numbers that is set gives the place in the mode, counted from
            // 1; a place below 1 skips the channel.
            const int place = channel.coarseChannelIndex > 0 ? channel.coarseChannelIndex
                : channel.coarseChannel > 0                  ? channel.coarseChannel
                                                             : channel.channelIndex;
            if ((channel.parameterType != ParameterType::Intensity && channel.parameterType != ParameterType::Dimmer)
                || place < 1)
                continue;
            const int start = fixture->dmxAddress;
            // Address and place both count from 1, hence the minus 1: address 101 with place 3 is
            // channel 103.
            const int coarse = start + place - 1;
            // 0 stands for no fine channel and fails the range test of sixteenBit below.
            const int fine = channel.fineChannelIndex > 0 ? start + channel.fineChannelIndex - 1
                : channel.fineChannel > 0                 ? start + channel.fineChannel - 1
                                                          : 0;
            if (coarse < 1 || coarse > 512) {
                qWarning() << "[Highlight] invalid dimmer channel fixture=" << uuid << "U=" << fixture->universe
                           << "CH=" << coarse;
                continue;
            }
            int value = 0;
            double fraction = 0.0;
            const char *scale = nullptr;
            // 0 is a level of its own, so only a negative value falls through to the default. A
            // highlight value of 51 gives 51 / 255 = 0.2, a default of 50 percent gives 0.5.
            if (channel.highlightValue >= 0) {
                value = qMin(channel.highlightValue, 255);
                fraction = value / 255.0;
                scale = "dmx";
                result.definitionLevel = true;
            } else {
                value = std::clamp(defaultLevel, 0, 100);
                fraction = value / 100.0;
                scale = "percent";
            }
            fraction = std::clamp(fraction, 0.0, 1.0);
            // A fine channel past 512 drops the value to 8 bits instead of skipping it.
            const bool sixteenBit = channel.is16Bit() && fine >= 1 && fine <= 512;
            const quint64 coarseKey = channelKey(fixture->universe, coarse);
            if (!written.contains(coarseKey)) {
                const quint8 byte = sixteenBit ? DmxValueMapper::coarseByte(DmxValueMapper::toDmx16(fraction))
                                               : DmxValueMapper::toDmx8(fraction);
                store.setChannel(fixture->universe, coarse, byte, source);
                written.insert(coarseKey);
                ++result.applied;
                qCDebug(lcUi) << "[Highlight] fixture=" << uuid << "U=" << fixture->universe << "CH=" << coarse
                              << "value=" << value << "scale=" << scale << "dmx=" << byte;
                dimmerWritten = true;
            }
            // The fine byte has its own key, so it is checked apart from the coarse one and is not
            // counted in applied.
            const quint64 fineKey = channelKey(fixture->universe, fine);
            if (sixteenBit && !written.contains(fineKey)) {
                store.setChannel(fixture->universe, fine, DmxValueMapper::fineByte(DmxValueMapper::toDmx16(fraction)),
                                  source);
                written.insert(fineKey);
            }
        }
        if (!dimmerWritten)
            qWarning() << "[Highlight] no dimmer fixture=" << uuid;
    }
    store.endBatch();
    return result;
}

} // namespace Orvalis::Light
