// The running-order dock's section of a show from untrusted bytes: loaded
// beside a cue table of two clips and replayed on a stepped clock.

#include "ShowLoadFuzz.h"

#include "../cues/CueTableRig.h"
#include "../windows/ConduiteDeclarationRig.h"

#include "core/Utility.h"
#include "cues/Clip.h"
#include "windows/runningorder/ConduiteDeclarationDock.h"
#include "windows/runningorder/ConduiteDeclarationModel.h"

#include <QJsonDocument>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace {

// The Play and Stop buttons of a cell, which the replay presses.
struct ClipButtons : Clip
{
    static QPushButton *play(Clip *clip) { return (clip->*(&ClipButtons::playButton))(); }
    static QPushButton *stop(Clip *clip) { return (clip->*(&ClipButtons::stopButton))(); }
};

} // namespace

RunningOrderOutcome loadRunningOrderBytes(const QByteArray &bytes)
{
    RunningOrderOutcome outcome;
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return outcome;
    outcome.parsed = true;
    {
        // Two audio clips, "A" in row 0 and "B" in row 1, in a window the
        // dock finds its cue table in.
        CueTableRig rig;
        rig.build({Utility::Audio}, 2);
        StepClock clock;
        QStringList clicks;
        QMainWindow window;
        auto *central = new QWidget(&window);
        window.setCentralWidget(central);
        rig.table->setParent(central);
        auto *dock = new ConduiteDeclarationDock(&window);
        window.addDockWidget(Qt::BottomDockWidgetArea, dock);
        dock->setClock(&clock);
        for (int row = 0; row < 2; ++row) {
            rig.table->createClipAction(row, 0, Utility::Audio);
            Clip *clip = rig.clip(row, 0);
            if (!clip)
                continue;
            clip->setName(row == 0 ? QStringLiteral("A") : QStringLiteral("B"));
            const auto record = [&clicks, &clock, row](const char *what) {
                return [&clicks, &clock, row, what] {
                    clicks << QStringLiteral("%1 %2,0 @%3").arg(QLatin1String(what)).arg(row).arg(clock.ms);
                };
            };
            QObject::connect(ClipButtons::play(clip), &QPushButton::pressed, dock, record("play"));
            QObject::connect(ClipButtons::stop(clip), &QPushButton::pressed, dock, record("stop"));
        }

        outcome.errors = dock->load(document.object());
        outcome.entries = dock->model()->rowCount();
        for (int row = 0; row < outcome.entries; ++row) {
            for (int column = 0; column < ConduiteDeclarationModel::ColumnCount; ++column)
                dock->model()->data(dock->model()->index(row, column));
        }
        // The clock steps to each time the replay's timer is armed for, as
        // the event loop would; each tick carries out at least one action,
        // or re-arms once for a wait longer than a timer takes.
        auto *timer = dock->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
        QMetaObject::invokeMethod(dock, "playConduite");
        for (int ticks = 0; timer && timer->isActive() && ticks < 4 * outcome.entries + 4; ++ticks) {
            clock.ms += timer->interval();
            timer->stop();
            QMetaObject::invokeMethod(dock, "processReplayTick");
        }
        outcome.replaying = dock->isReplaying();
        outcome.clicks = clicks;
        QMetaObject::invokeMethod(dock, "stopConduite");
        QJsonObject saved;
        dock->save(saved);
        outcome.saved = saved.value(QStringLiteral("conduiteDeclarationEntries")).toArray();
        rig.table->setParent(nullptr);
    }
    flushDeletes();
    return outcome;
}
