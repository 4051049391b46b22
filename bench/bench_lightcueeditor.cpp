// The light cue editor bound to a light clip whose fixed cue holds 500
// entries (the dimmer of each of 500 patched spots) while the clip fades in
// over 5 s on its own fade engine, which publishes to the render engine as
// in a show. The editor is shown (offscreen). Measures the editor's own
// time: every event delivered to the editor or one of its children (the
// coalesced refreshes, layouts and paints), timed at the outermost
// delivery; the refresh timer's share is given apart. Reported per second
// of fade; goal under 50 ms. Also times one full refresh (all 500 rows
// built again, as each of the editor's own edits does) up to the painted
// table. Not counted: the
// calls that only start the refresh timer, made from the render engine's
// and the clip's signals. Each run is a fresh process; prints each run,
// then median, min and max with the machine load. Run by hand.

#include "BenchPatch.h"
#include "BenchRuns.h"

#include "light/model/LightPatch.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/cueeditor/LightCueEditor.h"
#include "lightwindows/strips/ClipLight.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace Orvalis::Light;

namespace {

constexpr int kFixtures = 500;
constexpr int kFadeMs = 5000;

// Times every event whose receiver is the editor or lies under it.
class TimingApplication : public QApplication
{
public:
    using QApplication::QApplication;

    QObject *editor = nullptr;
    QObject *refreshTimer = nullptr;
    bool measuring = false;
    qint64 editorNs = 0;
    qint64 refreshNs = 0;
    int refreshes = 0;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!measuring || m_inside || !underEditor(receiver))
            return QApplication::notify(receiver, event);
        m_inside = true;
        QElapsedTimer timer;
        timer.start();
        const bool result = QApplication::notify(receiver, event);
        const qint64 ns = timer.nsecsElapsed();
        m_inside = false;
        editorNs += ns;
        if (receiver == refreshTimer && event->type() == QEvent::Timer) {
            refreshNs += ns;
            ++refreshes;
        }
        return result;
    }

private:
    bool underEditor(const QObject *object) const
    {
        for (; object; object = object->parent()) {
            if (object == editor)
                return true;
        }
        return false;
    }

    bool m_inside = false;
};

QStringList loadPatch(LightPatch *patch)
{
    const FixtureDefinition definition = BenchPatch::spotDefinition();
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

int child(int argc, char *argv[])
{
    TimingApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\ndefault.warning=false"));
    const QStringList uuids = loadPatch(LightController::instance()->patch());
    if (uuids.size() != kFixtures)
        return 1;

    ClipLight clip;
    clip.setTrackIndex(0);
    clip.setFadeInMs(kFadeMs);
    for (int i = 0; i < kFixtures; ++i)
        clip.setCueEntryValue(uuids.at(i) + QStringLiteral("::dimmer"), (i % 100) / 100.0);

    LightCueEditor editor;
    editor.setPatch(LightController::instance()->patch());
    editor.resize(1400, 900);
    editor.show();
    if (!QTest::qWaitForWindowExposed(&editor))
        return 2;
    editor.setClip(&clip);
    QCoreApplication::processEvents();
    auto *table = editor.findChild<QTableWidget *>(QStringLiteral("cueEntryTable"));
    if (!table || table->rowCount() != kFixtures)
        return 3;
    const QList<QTimer *> timers = editor.findChildren<QTimer *>(Qt::FindDirectChildrenOnly);
    if (timers.size() != 1)
        return 4;

    app.editor = &editor;
    app.refreshTimer = timers.first();
    const int rebuildsBefore = editor.tableRebuildCount();
    QEventLoop loop;
    QObject::connect(&clip, &ClipLight::stateChanged, &loop, [&clip, &loop] {
        if (!clip.isLightFading())
            loop.quit();
    });
    QTimer::singleShot(3 * kFadeMs, &loop, &QEventLoop::quit);

    QElapsedTimer wall;
    wall.start();
    app.measuring = true;
    clip.play(false);
    clip.publishToRenderEngine();
    clip.startFadeIn();
    if (clip.isLightFading())
        loop.exec();
    app.measuring = false;
    const double fadeSeconds = wall.nsecsElapsed() / 1e9;
    if (clip.isLightFading() || clip.currentFadeValue() != 1.0)
        return 5;
    const int rebuilds = editor.tableRebuildCount() - rebuildsBefore;

    // A full refresh, as after each of the editor's own edits, up to the
    // table laid out and painted.
    QList<double> full;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        editor.refresh();
        QCoreApplication::processEvents();
        full.append(timer.nsecsElapsed() / 1e6);
    }
    if (table->rowCount() != kFixtures)
        return 6;

    std::printf("%.3f %.3f %.3f %d %d %.3f\n", fadeSeconds, app.editorNs / 1e6 / fadeSeconds,
                app.refreshNs / 1e6 / fadeSeconds, app.refreshes, rebuilds, BenchRuns::median(full));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (BenchRuns::startsChild(argc, argv))
        return child(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = BenchRuns::runCount(argc, argv);
    std::printf("Light cue editor on a %d-entry cue fading in over %d ms; %d runs (fresh process each)\n", kFixtures,
                kFadeMs, runs);
    std::printf("load before: %s\n", BenchRuns::machineLoad().constData());
    QList<double> editorMs, refreshMs, fullMs;
    for (int i = 0; i < runs; ++i) {
        const QList<QByteArray> fields = BenchRuns::runChild(i, 6, 60000);
        if (fields.isEmpty())
            return 1;
        editorMs.append(fields[1].toDouble());
        refreshMs.append(fields[2].toDouble());
        fullMs.append(fields[5].toDouble());
        std::printf("  run %d: fade %.2f s, editor %.2f ms/s (refreshes %.2f ms/s, %s refreshes, %s table "
                    "rebuilds), full refresh %.2f ms\n",
                    i, fields[0].toDouble(), editorMs.last(), refreshMs.last(), fields[3].constData(),
                    fields[4].constData(), fullMs.last());
    }
    BenchRuns::printSummary("editor time per second of fade", editorMs, "ms", " (goal < 50 ms)");
    BenchRuns::printSummary("of which coalesced refreshes", refreshMs, "ms", "");
    BenchRuns::printSummary("one full refresh of 500 rows, painted", fullMs, "ms", "");
    std::printf("load after: %s\n", BenchRuns::machineLoad().constData());
    return 0;
}
