#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>

// The process-wide automation recorder: while recording, keeps the moves of
// registered parameters with their time.
class AutomationRecorder : public QObject
{
    Q_OBJECT
public:
    // Created on first use, never deleted.
    static AutomationRecorder *instance();

    void startRecording();
    void stopRecording();
    bool isRecording() const { return m_recording; }

    // Adds a point while recording for a source the automation registry
    // knows; ignores it otherwise.
    void recordPoint(QObject *source, double value);
    int pointCount() const { return int(m_points.size()); }
    void clearPoints();

private:
    struct Point
    {
        QPointer<QObject> source;
        double value = 0.0;
        qint64 timestampMs = 0;
    };

    explicit AutomationRecorder(QObject *parent = nullptr);

    QList<Point> m_points;
    QElapsedTimer m_clock;
    bool m_recording = false;
};
