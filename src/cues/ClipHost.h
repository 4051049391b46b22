#pragma once

class Clip;
class OrvWidget;

// What a clip asks of the table it sits in (its direct parent): the track
// of a column, taken from the table's mixer, and the styling of controls it
// makes late. The cue table implements it.
class ClipHost
{
public:
    // The mixer's track at the column; null without a live mixer or track.
    virtual OrvWidget *trackAtColumn(int column) const = 0;
    // The clip has just made its child controls.
    virtual void clipControlsMade(Clip *) {}
    // The clip's playing flag changed.
    virtual void clipPlayingChanged(Clip *, bool) {}

protected:
    ~ClipHost() = default;
};
