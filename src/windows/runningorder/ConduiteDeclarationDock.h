#pragma once

#include "core/OrvDockWidget.h"
#include "windows/runningorder/ConduiteDeclarationEntry.h"

#include <QHash>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QVariantHash>

class Clip;
class ConduiteDeclarationModel;
class OrvWidget;
class QLabel;
class QPushButton;
class QTableView;
class QTimer;

// One click of a running-order replay.
struct ReplayAction
{
    qint64 timeMs = 0;
    bool isStop = false;
    QPointer<Clip> clip;
    int row = -1;
    QString label;

    // Earlier first; at equal times stops before plays, then by label.
    friend bool operator<(const ReplayAction &a, const ReplayAction &b)
    {
        if (a.timeMs != b.timeMs)
            return a.timeMs < b.timeMs;
        if (a.isStop != b.isStop)
            return a.isStop;
        return a.label < b.label;
    }
};

// Where the running order reads time: the local date-time that stamps its
// entries and the monotonic milliseconds its show times are measured in.
// Tests install one they step by hand.
class ConduiteDeclarationClock
{
public:
    virtual ~ConduiteDeclarationClock();
    virtual QDateTime localNow() const;
    virtual qint64 monotonicMs() const;

    // The system's clock, never null.
    static ConduiteDeclarationClock *system();
};

// The running-order dock: while recording, one entry per started clip,
// closed by its stop, by its end, by the next clip started in its column or
// by the end of recording; manual entries, removal, CSV and JSON export,
// and the list kept in the show file.
class ConduiteDeclarationDock : public OrvDockWidget
{
    Q_OBJECT
public:
    explicit ConduiteDeclarationDock(QWidget *parent = nullptr);
    ~ConduiteDeclarationDock() override;

    QString load(const QJsonObject &object) override;
    QString save(QJsonObject &object) override;

    ConduiteDeclarationModel *model() const;
    bool isRecording() const { return m_recording; }
    bool isReplaying() const { return m_replaying; }
    // Not owned; null puts the system clock back. Feeds the model's stamps too.
    void setClock(ConduiteDeclarationClock *clock);

public slots:
    // A ready-made entry (a manual one), whatever the state.
    void recordCueEvent(const ConduiteDeclarationEntry &entry);
    // A clip asked to play in that cell; recorded while recording.
    void recordCueEvent(Clip *clip, int row, int column);
    // A play payload without a clip object; recorded while recording, never closed.
    void recordCueEvent(const QVariantHash &payload, int row, int column);
    // A clip asked to stop: closes its open entry while recording. The times
    // and the cell only go to the log; the entry is found by the clip.
    void recordCueStop(Clip *clip, int row, int column, double timeOut = -1, double delayOut = -1);
    // A clip stopped playing (asked to, replaced, or by itself): closes its
    // open entry at once while recording.
    void recordCueEnd(Clip *clip, int row, int column);

private slots:
    void startRecording();
    void stopRecording();
    void addManualEntry();
    void removeSelectedEntry();
    void exportCsv();
    void exportJson();
    void updateUiState();
    void playConduite();
    void stopConduite();
    // Carries out every due action and arms the timer for the next one.
    void processReplayTick();

private:
    struct OpenPlaybackRecord
    {
        int row = -1;
        int column = -1;
        // Follows its entry when rows above it go; invalid once it is removed.
        QPersistentModelIndex entryIndex;
        qint64 startMs = 0;
        ConduiteDeclarationEntry entry;
    };

    const ConduiteDeclarationClock &clock() const;
    qint64 recordingTimeMs() const;
    void finalizeEntry(Clip *clip, qint64 nowMs, const QString &reason);
    void finalizeOpenEntries();
    void selectLastEntry();
    void exportTo(bool csv);
    void resetToIdle();
    qint64 replayTimeMs() const;
    void buildReplaySchedule();
    Clip *findClipForEntry(const ConduiteDeclarationEntry &entry) const;
    void selectReplayRow(int row);

    QPointer<OrvWidget> m_content;
    QPointer<QTableView> m_table;
    QPointer<QLabel> m_statusLabel;
    QPointer<QPushButton> m_startRecordingButton;
    QPointer<QPushButton> m_stopRecordingButton;
    QPointer<QPushButton> m_manualEntryButton;
    QPointer<QPushButton> m_removeButton;
    QPointer<QPushButton> m_exportCsvButton;
    QPointer<QPushButton> m_exportJsonButton;
    QPointer<QPushButton> m_playConduiteButton;
    QPointer<QPushButton> m_stopConduiteButton;
    // The window the dock was made in: it holds the cue table even while the
    // dock floats.
    QPointer<QWidget> m_mainWindow;
    QPointer<ConduiteDeclarationModel> m_model;
    ConduiteDeclarationClock *m_clock = nullptr;
    // Monotonic time of the latest start of recording; -1 before the first.
    qint64 m_recordingStartMs = -1;
    QHash<Clip *, OpenPlaybackRecord> m_openEntries;
    QHash<int, Clip *> m_activeClipByColumn;
    bool m_recording = false;
    bool m_replaying = false;
    // Sorted, consumed from the front.
    QList<ReplayAction> m_replaySchedule;
    // Started by the replay and not stopped by it yet.
    QList<QPointer<Clip>> m_replayActiveClips;
    // Monotonic time the replay started at; -1 before the first.
    qint64 m_replayStartMs = -1;
    QTimer *m_replayTimer = nullptr;
};
