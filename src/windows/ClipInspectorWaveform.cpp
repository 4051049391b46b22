/*
 * Waveform functions of the inspector. Cancelling moves the request number on and calls
 * stopExtraction, and the watcher can be dropped; the remaining functions have empty bodies.
 */
#include "windows/ClipInspector.h"

#include "windows/ClipInspectorWaveform.h"

#include <QFutureWatcher>
#include <QProcess>

void ClipInspector::prepareWaveform(Clip *, WaveFormScene *, WaveFormEditor *, double) {}
void ClipInspector::loadOrScanWaveform(Clip *, WaveFormScene *, WaveFormEditor *, const QString &, double) {}
void ClipInspector::cancelWaveformWork()
{
    ++m_waveformRequestId;
    stopExtraction();
}
void ClipInspector::forgetWaveformWatcher()
{
    // Deletion waits for the event loop, so this may be called while the watcher is still
    // emitting. Clearing the pointer at once makes a second call harmless.
    if (m_waveformWatcher)
        m_waveformWatcher->deleteLater();
    m_waveformWatcher = nullptr;
}
void ClipInspector::extractVideoAudio(Clip *, WaveFormScene *, WaveFormEditor *, const QString &, const QString &,
                                      const QString &, double)
{
}
void ClipInspector::readExtractedAudio(Clip *, WaveFormScene *, WaveFormEditor *, const QString &, double) {}
void ClipInspector::stopExtraction() {}
void ClipInspector::deliverWaveform(QFutureWatcherBase *, int, QPointer<Clip>,
                                    QPointer<WaveFormScene>, QPointer<WaveFormEditor>, double)
{
}
