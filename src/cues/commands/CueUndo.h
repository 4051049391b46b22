#pragma once

class QString;
class QUndoCommand;

// Pushes the cue grids' commands on the shared undo stack. Before the
// history panel has made the stack, a command still runs (its redo) and
// is dropped, so an edit is never lost for want of a history.
class CueUndo
{
public:
    static void push(QUndoCommand *command);
    static void beginMacro(const QString &text);
    static void endMacro();

private:
    CueUndo() = delete;
};
