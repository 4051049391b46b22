// The palette window over 500 patched four-parameter spots (dimmer, red,
// green, blue), shown offscreen:
// - a palette of 2,000 entries (the four parameters of every spot) applied
//   at once to the 500 selected spots (applyPaletteWithTiming, timing 0),
//   the call alone and up to the window painted again; the programmer is
//   emptied between applies; goal under 50 ms;
// - the window rebuilt (refresh) over 500 palettes of 500 entries each (the
//   dimmer of every spot), the call alone and up to the tiles laid out and
//   painted; goal under 200 ms; then the same grid built with no tile to
//   keep (type filter Color, then All), up to the old tiles deleted too.
// Each figure is the median of 5 repeats after one warm-up; each run is a
// fresh process; prints each run, then median, min and max with the
// machine load. Run by hand.

#include "BenchPatch.h"
#include "BenchRuns.h"

#include "light/model/LightPatch.h"
#include "light/programmer/LightPalette.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/programmer/PaletteTiming.h"
#include "light/render/LightController.h"
#include "lightwindows/palettes/PaletteTileWidget.h"
#include "lightwindows/palettes/PaletteWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QTest>

#include <cstdio>

using namespace Orvalis::Light;

namespace {

constexpr int kFixtures = 500;
constexpr int kPalettes = 500;
constexpr int kRepeats = 5;
const char *const kParameters[] = {"Dimmer", "Red", "Green", "Blue"};

// Counts the paint events delivered to palette tiles.
class PaintCountingApplication : public QApplication
{
public:
    using QApplication::QApplication;

    int tilePaints = 0;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && dynamic_cast<PaletteTileWidget *>(receiver))
            ++tilePaints;
        return QApplication::notify(receiver, event);
    }
};

FixtureDefinition spotDefinition()
{
    FixtureDefinition definition = BenchPatch::spotDefinition();
    FixtureMode &mode = definition.modes.first();
    mode.parameters.append(FixtureParameter(ParameterType::Red, QStringLiteral("Red"), 2));
    mode.parameters.append(FixtureParameter(ParameterType::Green, QStringLiteral("Green"), 3));
    mode.parameters.append(FixtureParameter(ParameterType::Blue, QStringLiteral("Blue"), 4));
    return definition;
}

QStringList loadPatch(LightPatch *patch)
{
    const FixtureDefinition definition = spotDefinition();
    QJsonArray fixtures;
    QStringList uuids;
    for (int i = 0; i < kFixtures; ++i) {
        const FixtureInstance fixture = BenchPatch::spot(definition, i);
        uuids.append(fixture.uuid);
        fixtures.append(fixture.toJson());
    }
    if (!patch->fromJson(QJsonObject{{"format", "OrvalisLightPatch"}, {"version", 1}, {"fixtures", fixtures}}))
        return {};
    return uuids;
}

LightPaletteEntry entry(const QString &uuid, int number, const char *parameter, double value)
{
    LightPaletteEntry entry;
    entry.fixtureUuid = uuid;
    entry.fixtureId = number;
    entry.parameterName = QString::fromLatin1(parameter);
    entry.parameterType = entry.parameterName;
    entry.normalizedValue = value;
    entry.source = QStringLiteral("Programmer");
    return entry;
}

LightPalette palette(const QString &uuid, const QString &name, LightPaletteType type)
{
    LightPalette palette;
    palette.uuid = uuid;
    palette.name = name;
    palette.type = type;
    palette.color = QColor::fromHsv(qHash(uuid) % 360, 180, 220);
    return palette;
}

double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// The old tiles deleted, the new ones laid out and painted.
bool settle(PaintCountingApplication &app)
{
    app.tilePaints = 0;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return app.tilePaints > 0;
}

struct Figures
{
    double callMs = 0;
    double paintedMs = 0;
};

Figures medianOf(const QList<Figures> &runs)
{
    QList<double> calls, painted;
    for (const Figures &f : runs) {
        calls.append(f.callMs);
        painted.append(f.paintedMs);
    }
    return {BenchRuns::median(calls), BenchRuns::median(painted)};
}

int child(int argc, char *argv[])
{
    PaintCountingApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\ndefault.warning=false"));
    LightController *light = LightController::instance();
    const QStringList uuids = loadPatch(light->patch());
    if (uuids.size() != kFixtures)
        return 1;

    LightPalette big = palette(QStringLiteral("p-big"), QStringLiteral("Full rig"), LightPaletteType::All);
    for (int i = 0; i < kFixtures; ++i) {
        for (const char *parameter : kParameters)
            big.entries.append(entry(uuids.at(i), i + 1, parameter, (i % 100) / 100.0));
    }
    if (big.entries.size() != 2000 || !light->paletteManager()->addPalette(big))
        return 2;

    PaletteWindow window;
    window.resize(1000, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 3;
    settle(app);
    if (window.tiles().size() != 1)
        return 4;

    // (a) the 2,000 entries on the 500 selected spots.
    light->selectionManager()->setSelection(uuids);
    LightProgrammer *programmer = light->programmer();
    QList<Figures> applies;
    for (int i = 0; i <= kRepeats; ++i) {
        programmer->clearImmediately();
        settle(app);
        if (!programmer->isEmpty())
            return 5;
        BenchRuns::ProfiledStep profiled("apply");
        QElapsedTimer timer;
        timer.start();
        window.applyPaletteWithTiming(big.uuid, PaletteTiming());
        const double call = msSince(timer);
        settle(app);
        const double painted = msSince(timer);
        if (programmer->entries().size() != 2000)
            return 6;
        if (i > 0)
            applies.append({call, painted});
    }
    programmer->clearImmediately();
    light->paletteManager()->removePalette(big.uuid);

    // (b) 500 palettes of 500 entries each in the grid, loaded as a show
    // loads them (one change signal).
    QJsonArray stored;
    for (int p = 0; p < kPalettes; ++p) {
        LightPalette one = palette(QStringLiteral("p-%1").arg(p), QStringLiteral("Look %1").arg(p + 1),
                                   LightPaletteType::Dimmer);
        one.entries.reserve(kFixtures);
        for (int i = 0; i < kFixtures; ++i)
            one.entries.append(entry(uuids.at(i), i + 1, "Dimmer", ((p + i) % 100) / 100.0));
        stored.append(one.toJson());
    }
    light->paletteManager()->loadFromJson(stored);
    if (light->paletteManager()->palettes().size() != kPalettes)
        return 7;
    settle(app);
    QList<Figures> rebuilds;
    for (int i = 0; i <= kRepeats; ++i) {
        BenchRuns::ProfiledStep profiled("rebuild");
        QElapsedTimer timer;
        timer.start();
        window.refresh();
        const double call = msSince(timer);
        if (!settle(app))
            return 8;
        const double painted = msSince(timer);
        if (window.tiles().size() != kPalettes)
            return 9;
        if (i > 0)
            rebuilds.append({call, painted});
    }

    // The same grid built with no tile to keep: from a type that has no
    // palette back to All.
    QList<Figures> coldRebuilds;
    for (int i = 0; i <= kRepeats; ++i) {
        window.setTypeFilter(int(LightPaletteType::Color));
        settle(app);
        if (!window.tiles().isEmpty())
            return 10;
        BenchRuns::ProfiledStep profiled("cold");
        QElapsedTimer timer;
        timer.start();
        window.setTypeFilter(int(LightPaletteType::All));
        const double call = msSince(timer);
        if (!settle(app))
            return 11;
        const double painted = msSince(timer);
        if (window.tiles().size() != kPalettes)
            return 12;
        if (i > 0)
            coldRebuilds.append({call, painted});
    }

    const Figures apply = medianOf(applies);
    const Figures rebuild = medianOf(rebuilds);
    const Figures cold = medianOf(coldRebuilds);
    std::printf("%.3f %.3f %.3f %.3f %.3f %.3f\n", apply.callMs, apply.paintedMs, rebuild.callMs, rebuild.paintedMs,
                cold.callMs, cold.paintedMs);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (BenchRuns::startsChild(argc, argv))
        return child(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = BenchRuns::runCount(argc, argv);
    std::printf("Palette window over %d spots: a 2,000-entry palette applied to all, %d palettes of %d entries "
                "rebuilt; %d runs (fresh process each)\n",
                kFixtures, kPalettes, kFixtures, runs);
    std::printf("load before: %s\n", BenchRuns::machineLoad().constData());
    QList<double> applyCalls, applyPainted, rebuildCalls, rebuildPainted, coldCalls, coldPainted;
    for (int i = 0; i < runs; ++i) {
        const QList<QByteArray> fields = BenchRuns::runChild(i, 6, 120000);
        if (fields.isEmpty())
            return 1;
        applyCalls.append(fields[0].toDouble());
        applyPainted.append(fields[1].toDouble());
        rebuildCalls.append(fields[2].toDouble());
        rebuildPainted.append(fields[3].toDouble());
        coldCalls.append(fields[4].toDouble());
        coldPainted.append(fields[5].toDouble());
        std::printf("  run %d: apply %.2f ms (painted %.2f), rebuild %.2f ms (painted %.2f), built anew %.2f ms "
                    "(painted %.2f)\n",
                    i, applyCalls.last(), applyPainted.last(), rebuildCalls.last(), rebuildPainted.last(),
                    coldCalls.last(), coldPainted.last());
    }
    BenchRuns::printSummary("2,000-entry palette applied to 500 fixtures", applyCalls, "ms", " (goal < 50 ms)");
    BenchRuns::printSummary("  up to the window painted", applyPainted, "ms", "");
    BenchRuns::printSummary("500 palettes rebuilt (refresh call)", rebuildCalls, "ms", "");
    BenchRuns::printSummary("  up to the tiles laid out and painted", rebuildPainted, "ms", " (goal < 200 ms)");
    BenchRuns::printSummary("500 palettes built anew, no tile kept (refresh call)", coldCalls, "ms", "");
    BenchRuns::printSummary("  up to the tiles laid out and painted", coldPainted, "ms", " (goal < 200 ms)");
    std::printf("load after: %s\n", BenchRuns::machineLoad().constData());
    return 0;
}
