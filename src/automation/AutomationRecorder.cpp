#include "automation/AutomationRecorder.h"

#include "automation/AutomationRegistry.h"

AutomationRecorder *AutomationRecorder::instance()
{
    static AutomationRecorder *recorder = new AutomationRecorder;
    return recorder;
}

AutomationRecorder::AutomationRecorder(QObject *parent)
    : QObject(parent)
{
}

void AutomationRecorder::startRecording()
{
    if (m_recording)
        return;
    m_recording = true;
    m_clock.start();
}

void AutomationRecorder::stopRecording()
{
    m_recording = false;
}

void AutomationRecorder::recordPoint(QObject *source, double value)
{
    if (!m_recording || !AutomationRegistry::instance()->knowsSource(source))
        return;
    m_points << Point{source, value, m_clock.elapsed()};
}

void AutomationRecorder::clearPoints()
{
    m_points.clear();
}
