/*
 * Holds both complete sets of marker positions, given at construction, so redo and undo each pass
 * one set to apply() and never read the clip's present state.
 */
#include "cues/commands/MoveMarkerCommand.h"

#include "cues/Clip.h"

MoveMarkerCommand::MoveMarkerCommand(QPointer<Clip> clip, double oldStart, double oldEnd, double oldLoopStart,
                                     double oldLoopEnd, double newStart, double newEnd, double newLoopStart,
                                     double newLoopEnd, std::function<void()> afterApply, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_clip(clip)
    , m_oldStart(oldStart)
    , m_oldEnd(oldEnd)
    , m_oldLoopStart(oldLoopStart)
    , m_oldLoopEnd(oldLoopEnd)
    , m_newStart(newStart)
    , m_newEnd(newEnd)
    , m_newLoopStart(newLoopStart)
    , m_newLoopEnd(newLoopEnd)
    , m_afterApply(std::move(afterApply))
{
}

MoveMarkerCommand::~MoveMarkerCommand() = default;

void MoveMarkerCommand::redo()
{
    apply(m_newStart, m_newEnd, m_newLoopStart, m_newLoopEnd);
}

void MoveMarkerCommand::undo()
{
    apply(m_oldStart, m_oldEnd, m_oldLoopStart, m_oldLoopEnd);
}

void MoveMarkerCommand::apply(double start, double end, double loopStart, double loopEnd)
{
    // A destroyed clip clears the pointer; the callback is then skipped too.
    if (!m_clip)
        return;
    m_clip->setStart(start);
    m_clip->setEnd(end);
    m_clip->setLoopStart(loopStart);
    m_clip->setLoopEnd(loopEnd);
    // Called after the fourth setter, so the callback sees the whole new set and not a mixture of
    // old and new markers.
    if (m_afterApply)
        m_afterApply();
}
