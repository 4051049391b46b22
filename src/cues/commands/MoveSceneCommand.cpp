/*
 * Moves one scene row to a visual position, with redo and undo both going through moveTo(). The
 * row is named by its logical index, which a visual move does not change, so one index serves both
 * directions. While the two tables are moved, the master header's link to moveRowCmd() is cut.
 */
#include "cues/commands/MoveSceneCommand.h"

#include "base/Logging.h"
#include "cues/TableMaster.h"
#include "cues/TableauCue.h"

#include <QCoreApplication>
#include <QHeaderView>

MoveSceneCommand::MoveSceneCommand(TableauCue *table, QPointer<TableMaster> tableMaster, int logicalIndex,
                                   int oldVisualIndex, int newVisualIndex, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_table(table)
    , m_tableMaster(tableMaster)
    , m_logicalIndex(logicalIndex)
    , m_oldVisualIndex(oldVisualIndex)
    , m_newVisualIndex(newVisualIndex)
{
}

MoveSceneCommand::~MoveSceneCommand() = default;

void MoveSceneCommand::redo()
{
    moveTo(m_newVisualIndex);
}

void MoveSceneCommand::undo()
{
    moveTo(m_oldVisualIndex);
}

void MoveSceneCommand::moveTo(int visualIndex)
{
    if (!m_table)
        return;
    QHeaderView *masterHeader = m_tableMaster ? m_tableMaster->verticalHeader() : nullptr;
    // Without this, moving the master row would call moveRowCmd() from inside the command.
    if (masterHeader)
        QObject::disconnect(masterHeader, SIGNAL(sectionMoved(int,int,int)), m_table, SLOT(moveRowCmd(int,int,int)));
    // Read before the move, and used only for the log line.
    const int previous = m_table->visualRow(m_logicalIndex);
    m_table->moveRow(m_logicalIndex, visualIndex);
    if (m_tableMaster)
        m_tableMaster->moveRow(m_logicalIndex, visualIndex);
    qCDebug(lcUi) << QCoreApplication::translate("MoveSceneCommand", "Move scene") << m_logicalIndex
                  << QCoreApplication::translate("MoveSceneCommand", " From ") << previous
                  << QCoreApplication::translate("MoveSceneCommand", " To ") << visualIndex;
    // The only early return comes before the disconnect, so the link is restored whenever it was
    // cut.
    if (masterHeader)
        QObject::connect(masterHeader, SIGNAL(sectionMoved(int,int,int)), m_table, SLOT(moveRowCmd(int,int,int)),
                         Qt::UniqueConnection);
}
