/*
 * Carries the players' calls to the engine and recorder singletons, and engine stops back to the
 * players. install() makes the one object; its constructor ties the engine's clipStopped to its
 * own signal, while start, stop, amount and bypass name a running clip by its key. The cue table
 * pointer serves the cell lookup alone, so playback calls work without a table.
 */
#include "automation/AutomationServices.h"

#include "automation/AutomationEngine.h"
#include "automation/AutomationRecorder.h"
#include "core/Utility.h"
#include "cues/AutomationClip.h"
#include "cues/AutomationClipRecord.h"
#include "cues/ClipAutom.h"
#include "cues/TableauCue.h"

#include <QUuid>

AutomationServices *AutomationServices::install()
{
    // The static local is built once; later calls install the same object again, so the signal
    // connection is not doubled.
    static AutomationServices *services = new AutomationServices;
    AutomationPlayerServices::install(services);
    return services;
}

AutomationServices::AutomationServices()
{
    // The recorder installs itself for the strips' Rec switches.
    AutomationRecorder::instance();
    // Direct: the players hear a stop at once, also from inside stop().
    connect(AutomationEngine::instance(), &AutomationEngine::clipStopped, this, &AutomationServices::clipStopped,
            Qt::DirectConnection);
}

void AutomationServices::setCueTable(TableauCue *table)
{
    // Held in a QPointer, which turns null when the table is destroyed; automationCell then finds
    // nothing instead of using a dead table.
    m_table = table;
}

AutomationPlayerClip AutomationServices::clipFromJson(const QJsonObject &automation) const
{
    return AutomationClipRecord::playerClip(AutomationClip::fromJson(automation));
}

bool AutomationServices::isProjectLoading() const
{
    return AutomationEngine::instance()->isProjectLoading();
}

void AutomationServices::start(const AutomationPlayerClip &clip, double fadeInSec, const QString &clipKey)
{
    // Without a record: the default clip under the ids.
    const AutomationClip *held = AutomationClipRecord::clipOf(clip);
    // A copy, so the ids written below stay out of the record the player's clip holds.
    AutomationClip record = held ? *held : AutomationClip();
    // The player may have taken the ids from the payload around the record.
    if (!clip.parameterId.isEmpty())
        record.parameterId = clip.parameterId;
    // Name and id are taken over separately: an empty one leaves the record's own value in place.
    if (!clip.parameterName.isEmpty())
        record.parameterName = clip.parameterName;
    AutomationEngine::instance()->start(record, fadeInSec, clipKey);
}

void AutomationServices::stop(const QString &clipKey, double fadeOutSec)
{
    AutomationEngine::instance()->stop(clipKey, fadeOutSec);
}

void AutomationServices::setClipAmount(const QString &clipKey, double amount)
{
    AutomationEngine::instance()->setClipAmount(clipKey, amount);
}

void AutomationServices::setClipBypass(const QString &clipKey, bool bypass)
{
    AutomationEngine::instance()->setClipBypass(clipKey, bypass);
}

bool AutomationServices::isRecording() const
{
    return AutomationRecorder::instance()->isRecording();
}

void AutomationServices::startRecording(QWidget *cell, const QString &parameterKey)
{
    // The cast gives null for a widget that is no ClipAutom, and the recorder is then called with
    // null.
    AutomationRecorder::instance()->startRecording(qobject_cast<ClipAutom *>(cell), parameterKey);
}

void AutomationServices::stopRecording()
{
    AutomationRecorder::instance()->stopRecording();
}

QWidget *AutomationServices::automationCell(const QUuid &id) const
{
    TableauCue *table = m_table.data();
    // The null id must be refused here: a waiting cell with a missing or malformed ID also parses
    // to a null QUuid and would match it.
    if (!table || id.isNull())
        return nullptr;
    // Only the cells of the grid: a clip the table let go of may live on
    // until its deferred deletion.
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            if (table->clipTypeAt(row, column) != Utility::Autom)
                continue;
            if (Clip *clip = table->liveClipAt(row, column)) {
                if (clip->id() == id)
                    return qobject_cast<ClipAutom *>(clip);
                // A live clip's own id decides; its cell is not looked up in the waiting JSON as
                // well.
                continue;
            }
            // Comparing the ID in the JSON first means only the matching cell is made by clipAt,
            // not every waiting cell the search passes.
            if (QUuid::fromString(table->waitingClipAt(row, column).value(QStringLiteral("ID")).toString()) == id)
                return qobject_cast<ClipAutom *>(table->clipAt(row, column).data());
        }
    }
    return nullptr;
}
