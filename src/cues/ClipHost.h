#pragma once

class OrvWidget;

// What a clip asks of the table it sits in (its direct parent): the track
// of a column, taken from the table's mixer. The cue table implements it.
class ClipHost
{
public:
    // The mixer's track at the column; null without a live mixer or track.
    virtual OrvWidget *trackAtColumn(int column) const = 0;

protected:
    ~ClipHost() = default;
};
