#pragma once

#include <QPointer>
#include <QUndoCommand>

#include <functional>

class Clip;

// Moves the four markers of a clip (start, end, loop start, loop end, in
// seconds); undo puts the old ones back. After each, the callback (when
// set) lets the clip inspector refresh its waveform and form.
class MoveMarkerCommand : public QUndoCommand
{
public:
    MoveMarkerCommand(QPointer<Clip> clip, double oldStart, double oldEnd, double oldLoopStart,
                      double oldLoopEnd, double newStart, double newEnd, double newLoopStart, double newLoopEnd,
                      std::function<void()> afterApply, QUndoCommand *parent = nullptr);
    ~MoveMarkerCommand() override;

    void undo() override;
    void redo() override;

private:
    void apply(double start, double end, double loopStart, double loopEnd);

    QPointer<Clip> m_clip;
    double m_oldStart;
    double m_oldEnd;
    double m_oldLoopStart;
    double m_oldLoopEnd;
    double m_newStart;
    double m_newEnd;
    double m_newLoopStart;
    double m_newLoopEnd;
    std::function<void()> m_afterApply;
};
