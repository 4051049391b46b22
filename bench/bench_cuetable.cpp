// Load and save of a large cue table: 1,000 scenes by 32 audio tracks with
// a clip in every second cell (16,000 clips). Goals: load under 1 s, save
// under 0.5 s. Prints the figures; run by hand.

#include "core/AppIdentity.h"
#include "core/Factory.h"
#include "core/UndoStack.h"
#include "core/UndoWidget.h"
#include "core/WidgetCreators.h"
#include "cues/ClipAudio.h"
#include "cues/CueGridState.h"
#include "cues/TableMaster.h"
#include "cues/TableauCue.h"
#include "tracks/AudioTrack.h"
#include "tracks/Mixer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTextStream>
#include <QUuid>

#include <cstdio>
#include <memory>

namespace {

constexpr int kScenes = 1000;
constexpr int kTracks = 32;

// The "tableaucue" section as the cue table writes it.
QJsonObject makeShow()
{
    ClipAudio prototype;
    prototype.setFilepath(QStringLiteral("/show/audio/cue.wav"));
    prototype.setIntime(1000);
    prototype.setOuttime(2500);
    QJsonObject clipTemplate;
    prototype.save(clipTemplate);

    AudioTrack trackPrototype;
    QJsonObject trackTemplate;
    trackPrototype.save(trackTemplate);

    auto clipAt = [&](int row, int column) {
        QJsonObject clip = clipTemplate;
        clip.insert(QStringLiteral("ID"), QUuid::createUuid().toString(QUuid::WithoutBraces));
        clip.insert(QStringLiteral("name"), QStringLiteral("Cue %1.%2").arg(row).arg(column));
        clip.insert(QStringLiteral("filepath"), QStringLiteral("/show/audio/cue_%1_%2.wav").arg(row).arg(column));
        clip.insert(QStringLiteral("row"), row);
        clip.insert(QStringLiteral("column"), column);
        return QJsonObject{{QStringLiteral("type"), 2},
                           {QStringLiteral("row"), row},
                           {QStringLiteral("column"), column},
                           {QStringLiteral("clip"), clip}};
    };
    auto itemAt = [](int row, int column) {
        return QJsonObject{{QStringLiteral("row"), row}, {QStringLiteral("column"), column}, {QStringLiteral("text"), QString()}};
    };
    auto hasClip = [](int row, int column) { return (row * kTracks + column) % 2 == 0; };

    QList<QList<QJsonObject>> clips(kScenes, QList<QJsonObject>(kTracks));
    for (int r = 0; r < kScenes; ++r)
        for (int c = 0; c < kTracks; ++c)
            if (hasClip(r, c))
                clips[r][c] = clipAt(r, c);

    QJsonArray rows;
    for (int r = 0; r < kScenes; ++r) {
        QJsonArray rowClips;
        QJsonArray rowItems;
        for (int c = 0; c < kTracks; ++c) {
            rowClips.append(clips[r][c]);
            rowItems.append(itemAt(r, c));
        }
        rows.append(QJsonObject{{QStringLiteral("sceneGridId"), QStringLiteral("tableCue")},
                                {QStringLiteral("visualIndex"), r},
                                {QStringLiteral("logicalIndex"), r},
                                {QStringLiteral("clips"), rowClips},
                                {QStringLiteral("items"), rowItems}});
    }
    QJsonArray columns;
    for (int c = 0; c < kTracks; ++c) {
        QJsonArray columnClips;
        QJsonArray columnItems;
        for (int r = 0; r < kScenes; ++r) {
            columnClips.append(clips[r][c]);
            columnItems.append(itemAt(r, c));
        }
        QJsonObject track = trackTemplate;
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        track.insert(QStringLiteral("trackId"), id);
        track.insert(QStringLiteral("name"), QStringLiteral("Audio %1").arg(c + 1));
        track.insert(QStringLiteral("displayOrder"), c);
        columns.append(QJsonObject{{QStringLiteral("logicalIndex"), c},
                                   {QStringLiteral("visualIndex"), c},
                                   {QStringLiteral("Width"), 120},
                                   {QStringLiteral("Name"), QStringLiteral("Audio %1").arg(c + 1)},
                                   {QStringLiteral("clips"), columnClips},
                                   {QStringLiteral("items"), columnItems},
                                   {QStringLiteral("type"), 2},
                                   {QStringLiteral("trackId"), id},
                                   {QStringLiteral("displayOrder"), c},
                                   {QStringLiteral("track"), track}});
    }
    const QJsonObject inner{{QStringLiteral("tableRow"), rows},
                            {QStringLiteral("tableColumn"), columns},
                            {QStringLiteral("rowCount"), kScenes},
                            {QStringLiteral("columnCount"), kTracks}};
    return QJsonObject{{QStringLiteral("tableCue"), inner}};
}

void report(const char *what, qint64 ns, double goalMs = -1)
{
    const double ms = ns / 1e6;
    if (goalMs > 0)
        std::printf("%-44s %9.1f ms   (goal < %.0f ms: %s)\n", what, ms, goalMs, ms < goalMs ? "met" : "MISSED");
    else
        std::printf("%-44s %9.1f ms\n", what, ms);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    applyApplicationIdentity();
    QApplication app(argc, argv);
    registerWidgetCreators();
    Factory::registerClass<AudioTrack>(QStringLiteral("AudioTrack"));
    Mixer::setWarningHook([](const QString &, const QString &) {});
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\ndefault.warning=false"));

    std::printf("Cue table: %d scenes x %d tracks, clip in every second cell (%d clips)\n", kScenes, kTracks,
                kScenes * kTracks / 2);

    QElapsedTimer timer;
    timer.start();
    const QJsonObject show{{QStringLiteral("tableaucue"), makeShow()}};
    const QByteArray bytes = QJsonDocument(show).toJson(QJsonDocument::Indented);
    std::printf("%-44s %9.1f MB\n", "show file size", bytes.size() / 1e6);

    timer.restart();
    const QJsonObject read = QJsonDocument::fromJson(bytes).object();
    report("parse the show file (JSON text)", timer.nsecsElapsed());
    const QJsonObject section = read.value(QStringLiteral("tableaucue")).toObject();

    UndoWidget history;
    Mixer mixer;
    TableMaster master;
    master.setObjectName(QStringLiteral("masterTable"));
    auto table = std::make_unique<TableauCue>();
    table->setObjectName(QStringLiteral("tableCue"));
    table->setMixer(&mixer);
    table->setTableMaster(&master);
    table->resize(1600, 900);

    timer.restart();
    const QString errors = table->load(section);
    report("load \"tableaucue\" into the cue table", timer.nsecsElapsed(), 1000);
    if (!errors.isEmpty())
        std::printf("load errors: %s\n", qPrintable(errors.left(400)));
    std::printf("%-44s %9d rows, %d columns, %d clips waiting\n", "loaded", table->rowCount(), table->columnCount(),
                table->waitingClipCount());

    timer.restart();
    sharedUndoStack()->clear();
    report("empty the undo history after the load", timer.nsecsElapsed());

    timer.restart();
    QJsonObject saved;
    table->save(saved);
    report("save the cue table as loaded", timer.nsecsElapsed(), 500);

    timer.restart();
    const QByteArray written = QJsonDocument(QJsonObject{{QStringLiteral("tableaucue"), saved}}).toJson();
    report("write the show file (JSON text)", timer.nsecsElapsed());

    timer.restart();
    CueGridState::setPresetRow(500);
    table->refreshPresetHighlight();
    table->go();
    report("one GO on the loaded table", timer.nsecsElapsed());

    timer.restart();
    const auto clips = table->allClips();
    report("make every clip widget (worst case)", timer.nsecsElapsed());
    std::printf("%-44s %9lld clips\n", "made", static_cast<long long>(clips.size()));

    timer.restart();
    QJsonObject savedAgain;
    table->save(savedAgain);
    report("save the cue table with every clip made", timer.nsecsElapsed(), 500);

    timer.restart();
    CueGridState::setPresetRow(700);
    table->go();
    report("one GO with every clip made", timer.nsecsElapsed());

    timer.restart();
    table->deleteAllTrack();
    table.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    report("tear down", timer.nsecsElapsed());
    return written.isEmpty() ? 1 : 0;
}
