#pragma once

#include "core/OrvDockWidget.h"
#include "windows/ConduiteDeclarationEntry.h"

#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QVariantHash>

class Clip;
class ConduiteDeclarationModel;
class OrvWidget;
class QLabel;
class QPushButton;
class QTableView;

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
// closed by its stop, by the next clip started in its column or by the end
// of recording; manual entries, removal, CSV and JSON export, and the list
// kept in the show file.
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

private slots:
    void startRecording();
    void stopRecording();
    void addManualEntry();
    void removeSelectedEntry();
    void exportCsv();
    void exportJson();
    void updateUiState();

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

    QPointer<OrvWidget> m_content;
    QPointer<QTableView> m_table;
    QPointer<QLabel> m_statusLabel;
    QPointer<QPushButton> m_startRecordingButton;
    QPointer<QPushButton> m_stopRecordingButton;
    QPointer<QPushButton> m_manualEntryButton;
    QPointer<QPushButton> m_removeButton;
    QPointer<QPushButton> m_exportCsvButton;
    QPointer<QPushButton> m_exportJsonButton;
    QPointer<ConduiteDeclarationModel> m_model;
    ConduiteDeclarationClock *m_clock = nullptr;
    // Monotonic time of the latest start of recording; -1 before the first.
    qint64 m_recordingStartMs = -1;
    QHash<Clip *, OpenPlaybackRecord> m_openEntries;
    QHash<int, Clip *> m_activeClipByColumn;
    bool m_recording = false;
    // Never set yet: there is no replay.
    bool m_replaying = false;
};
