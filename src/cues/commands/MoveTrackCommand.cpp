/*
 * Moves a track's mixer strip and its table column to the same visual position, redo and undo
 * differing only in the target. The header's link to moveTrack() is cut during the move, so the
 * command does not trigger that slot itself.
 */
#include "cues/commands/MoveTrackCommand.h"

#include "cues/TableauCue.h"
#include "tracks/Mixer.h"

#include <QHeaderView>

MoveTrackCommand::MoveTrackCommand(TableauCue *table, int logicalIndex, int oldVisualIndex, int newVisualIndex,
                                   QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_table(table)
    , m_logicalIndex(logicalIndex)
    , m_oldVisualIndex(oldVisualIndex)
    , m_newVisualIndex(newVisualIndex)
{
}

MoveTrackCommand::~MoveTrackCommand() = default;

void MoveTrackCommand::redo()
{
    moveTo(m_newVisualIndex);
}

void MoveTrackCommand::undo()
{
    moveTo(m_oldVisualIndex);
}

void MoveTrackCommand::moveTo(int visualIndex)
{
    if (!m_table)
        return;
    QHeaderView *header = m_table->horizontalHeader();
    QObject::disconnect(header, SIGNAL(sectionMoved(int,int,int)), m_table, SLOT(moveTrack(int,int,int)));
    if (const QPointer<Mixer> mixer = m_table->mixer())
        mixer->moveTrackMixer(m_logicalIndex, visualIndex);
    // The logical index is turned into the present visual one for moveSection(); it is -1 for an
    // unknown section, and the test below then skips the move.
    const int from = header->visualIndex(m_logicalIndex);
    if (from >= 0 && visualIndex >= 0 && visualIndex < header->count() && from != visualIndex)
        header->moveSection(from, visualIndex);
    m_table->update();
    // The cells are painted on the viewport, so it is refreshed as well as the table.
    m_table->viewport()->update();
    QObject::connect(header, SIGNAL(sectionMoved(int,int,int)), m_table, SLOT(moveTrack(int,int,int)),
                     Qt::UniqueConnection);
}
