#pragma once

// What a track asks of the automation recorder: to end a recording when an
// automation strip's Rec is switched off. The recorder implements it and
// installs itself with setInstance; until then instance() is null.
class TrackAutomationRecorder
{
public:
    virtual void stopRecording() = 0;

    static TrackAutomationRecorder *instance();
    static void setInstance(TrackAutomationRecorder *recorder);

protected:
    ~TrackAutomationRecorder() = default;
};
