/*
 * Sets a column's width in the table header and in the mixer, so both show the same size. Resizes
 * of the same column merge into the first command, which holds the starting width and learns the
 * last one in undo().
 */
#include "cues/commands/ResizeTrackCommand.h"

#include "cues/TableauCue.h"
#include "tracks/Mixer.h"

#include <QHeaderView>

ResizeTrackCommand::ResizeTrackCommand(TableauCue *table, int logicalIndex, int oldSize, int newSize,
                                       QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_table(table)
    , m_logicalIndex(logicalIndex)
    , m_oldSize(oldSize)
    , m_newSize(newSize)
{
}

ResizeTrackCommand::~ResizeTrackCommand() = default;

void ResizeTrackCommand::redo()
{
    resizeTo(m_newSize);
}

void ResizeTrackCommand::undo()
{
    // The width shown now is the last of a merged series: redo restores it.
    if (m_table)
        m_newSize = m_table->horizontalHeader()->sectionSize(m_logicalIndex);
    resizeTo(m_oldSize);
}

bool ResizeTrackCommand::mergeWith(const QUndoCommand *other)
{
    const auto *resize = dynamic_cast<const ResizeTrackCommand *>(other);
    // For 80 to 100 and then 100 to 120, the kept command undoes to 80 and redoes to 120; a
    // different column starts a new step.
    return resize && resize->m_logicalIndex == m_logicalIndex;
}

void ResizeTrackCommand::resizeTo(int size)
{
    if (!m_table)
        return;
    QHeaderView *header = m_table->horizontalHeader();
    // Cut so that resizeSection() does not call changeTrackWidth() while the command runs; the
    // mixer is therefore told directly below.
    QObject::disconnect(header, SIGNAL(sectionResized(int,int,int)), m_table, SLOT(changeTrackWidth(int,int,int)));
    header->resizeSection(m_logicalIndex, size);
    if (const QPointer<Mixer> mixer = m_table->mixer())
        mixer->setTrackWidth(m_logicalIndex, size);
    m_table->update();
    m_table->viewport()->update();
    QObject::connect(header, SIGNAL(sectionResized(int,int,int)), m_table, SLOT(changeTrackWidth(int,int,int)),
                     Qt::UniqueConnection);
}
