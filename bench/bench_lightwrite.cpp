// Writing the patch's stored values into universes: 2,000 fixtures (16-bit
// pan and tilt, red, green, blue, white, dimmer: 9 channels each) spread
// over 64 universes. Times one full write through applyToUniverse, and the
// same values resolved one parameter at a time and written through the
// value mapper (the render engine's road). Goal: a full write under 0.5 ms.
// Prints the figures; run by hand.

#include "BenchSpotRig.h"
#include "light/model/DmxUniverse.h"
#include "light/model/DmxValueMapper.h"
#include "light/model/FixtureDefinition.h"
#include "light/model/FixtureInstance.h"
#include "light/model/LightPatch.h"
#include "light/model/ParameterType.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Orvalis::Light;

namespace {

// Builds a patch of generated fixtures, loads it into a LightPatch and fills the same universes by
// two roads: the patch's own writer, and one resolved parameter at a time through the value
// mapper. Both roads run under measure(), and their last results are compared by checksum. The
// second road depends on a list of values read beforehand in the same fixture and name order in
// which it is later consumed. After a pass with the resolve cache cold, smaller loops time the
// parts of the work alone. The exit status reflects loading and the comparison; a missed goal is
// just printed.
constexpr int kFixtures = 2000;
constexpr int kUniverses = 64;
// An odd count gives a true middle: with 101 sorted times the median is element 50, with 50 on
// either side.
constexpr int kRuns = 101;
constexpr double kGoalMs = 0.5;

// The patch JSON of the rig, every parameter holding a value.
QJsonObject makePatchJson()
{
    const FixtureDefinition definition = spotDefinition();
    QJsonArray fixtures;
    for (int i = 0; i < kFixtures; ++i) {
        FixtureInstance fixture = spotFixture(definition, i, kUniverses);
        int k = 0;
        // Spreads values over 0.00 to 1.00 in steps of 0.01, the same on each run of the program.
        // For fixture 10 and the fourth parameter (k = 3): 70 + 39 = 109, 109 % 101 = 8, so the
        // value is 0.08.
        for (const char *name : kSpotParameters)
            fixture.setParameterValue(QLatin1String(name), double((i * 7 + k++ * 13) % 101) / 100.0);
        fixtures.append(fixture.toJson());
    }
    return {{QStringLiteral("format"), QStringLiteral("OrvalisLightPatch")},
            {QStringLiteral("version"), 1},
            {QStringLiteral("fixtures"), fixtures}};
}

// Filled by position, both in measure() and in the cold-cache report, so the order median, min,
// max must stay.
struct Stats
{
    double medianMs;
    double minMs;
    double maxMs;
};

// Calls work runs + 1 times and leaves the first call out of the figures. runs must be at least 1,
// because the result reads the front and back of the sorted times. For an even count the median is
// the upper of the two middle times.
Stats measure(int runs, const std::function<void()> &work)
{
    work(); // warm up
    std::vector<double> ms;
    ms.reserve(runs);
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        work();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms.back()};
}

// The verdict goes by the median, not the worst run. The default goal of -1 leaves the verdict
// out.
void report(const char *what, const Stats &s, double goalMs = -1)
{
    std::printf("%-52s median %8.3f ms  min %8.3f  max %8.3f", what, s.medianMs, s.minMs, s.maxMs);
    if (goalMs > 0)
        std::printf("   (goal < %.1f ms: %s)", goalMs, s.medianMs < goalMs ? "met" : "MISSED");
    std::printf("\n");
}

// Order matters as well as content: the bytes 1, 2 give 1 * 31 + 2 = 33, while 2, 1 give 63. The
// sum wraps at 64 bits, which is well defined for an unsigned type. Different sums prove a
// difference; equal sums make equality very likely.
quint64 checksum(const std::vector<DmxUniverse> &universes)
{
    quint64 sum = 0;
    for (const DmxUniverse &u : universes)
        for (int i = 0; i < DmxUniverse::ChannelCount; ++i)
            sum = sum * 31 + u.data()[i];
    return sum;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));

    LightPatch patch;
    QElapsedTimer timer;
    timer.start();
    const QJsonObject json = makePatchJson();
    const double buildMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    // Validation runs only once loading has succeeded, and both count towards the load time.
    if (!patch.fromJson(json) || !patch.validatePatch()) {
        std::printf("the bench patch does not load cleanly\n");
        return 1;
    }
    const double loadMs = timer.nsecsElapsed() / 1e6;
    // The cold part further down reloads the patch from the same JSON, while the loops keep
    // walking this list as it was read here.
    const QList<FixtureInstance> fixtures = patch.fixtures();
    // Seven parameters, two of them 16-bit, make 9 channels. The labels below carry 14,000 (2,000
    // x 7), 18,000 (2,000 x 9) and 64 as fixed text, so they must be edited along with the
    // constants.
    const int parameterCount = int(std::size(kSpotParameters));
    std::printf("Light write: %d fixtures x %d parameters (9 channels) over %d universes, %d runs\n", kFixtures,
                parameterCount, kUniverses, kRuns);
    std::printf("%-52s %8.1f ms\n", "make the patch JSON (setup)", buildMs);
    std::printf("%-52s %8.1f ms\n", "load and validate the patch (setup)", loadMs);

    // 1. The patch's own writer, one call per universe, into fresh universes
    //    as the patch router builds them.
    std::vector<DmxUniverse> written;
    // Constructing the universes is part of the timed work. clear() keeps the vector's memory, so
    // the reserve allocates just in the warm-up call. The last run's universes stay in `written`
    // for the checksum.
    const Stats apply = measure(kRuns, [&] {
        written.clear();
        written.reserve(kUniverses);
        for (int u = 1; u <= kUniverses; ++u) {
            written.emplace_back(u);
            patch.applyToUniverse(written.back());
        }
    });
    report("full write: applyToUniverse x 64 (fresh universes)", apply, kGoalMs);

    // 2. Resolve every fixture parameter and write its value through the
    //    value mapper. The values are read beforehand: only resolution and
    //    writing are timed.
    QStringList names;
    for (const char *name : kSpotParameters)
        names.append(QLatin1String(name));
    // One flat list, fixture by fixture: with 7 names, name n of fixture f sits at f * 7 + n.
    // resolveAndWrite must walk fixtures and names in this same order.
    std::vector<double> values;
    values.reserve(size_t(kFixtures) * names.size());
    for (const FixtureInstance &fixture : fixtures)
        for (const QString &name : std::as_const(names))
            values.push_back(fixture.parameterValue(name));

    std::vector<DmxUniverse> resolvedWrite;
    ResolvedParameter resolved;
    const auto resolveAndWrite = [&] {
        resolvedWrite.clear();
        resolvedWrite.reserve(kUniverses);
        for (int u = 1; u <= kUniverses; ++u)
            resolvedWrite.emplace_back(u);
        size_t v = 0;
        for (const FixtureInstance &fixture : fixtures) {
            for (const QString &name : std::as_const(names)) {
                // The index moves on before the skip below, so a parameter that does not resolve
                // cannot shift the values of those after it.
                const double value = values[v++];
                if (!patch.resolveParameter(fixture.uuid, name, &resolved) || resolved.coarseChannel < 1)
                    continue;
                // Universe numbers start at 1 and vector indexes at 0: universe 64 is element 63.
                // The number must lie within 1 to kUniverses, as the index is not checked.
                DmxUniverse &universe = resolvedWrite[resolved.universe - 1];
                if (resolved.is16Bit)
                    DmxValueMapper::apply16Bit(universe, resolved.coarseChannel, resolved.fineChannel, value);
                else
                    DmxValueMapper::apply8Bit(universe, resolved.coarseChannel, value);
            }
        }
    };
    // The warm-up call inside measure() fills the resolve cache, so the timed runs find it filled.
    const Stats resolveWarm = measure(kRuns, resolveAndWrite);
    report("full write: resolveParameter x 14,000 + mapper", resolveWarm, kGoalMs);
    const bool same = checksum(written) == checksum(resolvedWrite);

    // Cold: the first pass after an edit, which empties the cache.
    std::vector<double> coldMs;
    // measure() would not do here, since its warm-up call would fill the cache first. The reload
    // stays outside the timing, and each round times a single pass.
    for (int i = 0; i < 15; ++i) {
        patch.fromJson(json);
        timer.restart();
        resolveAndWrite();
        coldMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(coldMs.begin(), coldMs.end());
    report("first write after an edit (resolve cache cold)",
           {coldMs[coldMs.size() / 2], coldMs.front(), coldMs.back()});

    // Where the time of the two roads goes, measured piece by piece.
    std::printf("\nWhere the time goes, piece by piece:\n");
    // Takes in a result from the read-only loops below and is read in the exit status, so the
    // compiler cannot drop those loops as having no effect.
    long long sink = 0;
    // One run makes 64 x 2,000 = 128,000 tests.
    report("  walk all fixtures once per universe (skip test)", measure(kRuns, [&] {
               for (int u = 1; u <= kUniverses; ++u)
                   for (const FixtureInstance &f : fixtures)
                       sink += (f.enabled && f.universe == u) ? 1 : 0;
           }));
    report("  selectedMode + value-hash copy per fixture", measure(kRuns, [&] {
               for (const FixtureInstance &f : fixtures) {
                   const FixtureMode *mode = f.selectedMode();
                   // Copying a QHash shares its data until one side is changed, so this costs a
                   // reference count and not a copy of the entries.
                   const QHash<QString, double> values = f.parameterValues;
                   sink += mode ? values.size() : 0;
               }
           }));
    report("  value key: name.trimmed().toLower() + lookup", measure(kRuns, [&] {
               for (const FixtureInstance &f : fixtures)
                   for (const FixtureParameter &p : f.selectedMode()->parameters)
                       sink += f.parameterValues.contains(p.name.trimmed().toLower()) ? 1 : 0;
           }));
    report("  18,000 channel writes into fresh universes", measure(kRuns, [&] {
               std::vector<DmxUniverse> universes;
               universes.reserve(kUniverses);
               for (int u = 1; u <= kUniverses; ++u)
                   universes.emplace_back(u);
               for (int i = 0; i < kFixtures; ++i) {
                   // Fixtures are dealt out round robin, 9 channels apart within a universe.
                   // Fixture 130 goes to index 130 % 64 = 2 with base (130 / 64) * 9 = 18, so
                   // channels 19 to 27. The last fixture, 1999, ends at channel 288.
                   DmxUniverse &universe = universes[i % kUniverses];
                   const int base = (i / kUniverses) * 9;
                   // The values run from 1 to 250, so no channel is written as zero.
                   for (int c = 1; c <= 9; ++c)
                       universe.setChannel(base + c, quint8(1 + (i + c) % 250));
               }
           }));
    report("  14,000 canonicalParameterName", measure(kRuns, [&] {
               for (int i = 0; i < kFixtures; ++i)
                   for (const QString &name : std::as_const(names))
                       sink += canonicalParameterName(name).size();
           }));
    report("  14,000 resolve keys (uuid.trimmed() + \"::\" + name)", measure(kRuns, [&] {
               for (const FixtureInstance &f : fixtures)
                   for (const QString &name : std::as_const(names))
                       sink += (f.uuid.trimmed() + QLatin1String("::") + name).size();
           }));
    // Runs 15 times instead of 101. The names only set how often each uuid is looked up, to reach
    // the same 14,000 calls.
    report("  14,000 findFixture (linear scan by uuid)", measure(15, [&] {
               for (const FixtureInstance &f : fixtures)
                   for (qsizetype k = 0; k < names.size(); ++k)
                       sink += patch.findFixture(f.uuid) ? 1 : 0;
           }));
    report("  14,000 findParameter", measure(kRuns, [&] {
               for (const FixtureInstance &f : fixtures)
                   for (const QString &name : std::as_const(names))
                       sink += f.selectedMode()->findParameter(name) ? 1 : 0;
           }));

    std::printf("\nBoth roads give the same universes: %s\n", same ? "yes" : "NO");
    std::printf("Left out: sending, frame building and the render merge; one thread; values only read.\n");
    // sink adds up only zeros, ones and sizes, so its test holds and the checksum comparison
    // decides the status.
    return (same && sink >= 0) ? 0 : 1;
}
