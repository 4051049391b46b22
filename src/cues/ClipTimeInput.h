#pragma once

// The clip time window that a grid opens when a clip's time caption is
// double-clicked: one time and which of the clip's four times take it. The
// main window installs a maker for its dialog (DefaultTable::setTimeInputMaker).
class ClipTimeInput
{
public:
    virtual ~ClipTimeInput() = default;

    // Runs the window modally: 1 for OK, 0 for Cancel.
    virtual int exec() = 0;
    virtual bool isInChecked() const = 0;
    virtual bool isOutChecked() const = 0;
    virtual bool isDelayInChecked() const = 0;
    virtual bool isDelayOutChecked() const = 0;
    // The edited time in milliseconds.
    virtual double timeMs() const = 0;
};
