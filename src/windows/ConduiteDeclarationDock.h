#pragma once

#include "core/OrvDockWidget.h"

#include <QDateTime>
#include <QList>

class Clip;
class QLabel;

// The running-order dock: while recording, keeps one entry per started
// clip (replaced when it starts again) with the time its playback ended.
class ConduiteDeclarationDock : public OrvDockWidget
{
    Q_OBJECT
public:
    struct Entry
    {
        int row = -1;
        int column = -1;
        QString name;
        QDateTime started;
        QDateTime stopped;
    };

    explicit ConduiteDeclarationDock(QWidget *parent = nullptr);
    ~ConduiteDeclarationDock() override;

    bool isRecording() const { return m_recording; }
    QList<Entry> entries() const { return m_entries; }

public slots:
    void setRecording(bool recording);
    void recordCueEvent(Clip *clip, int row, int column);
    void recordCueStop(Clip *clip, int row, int column);
    void retranslateUi() override;

private:
    void refreshCaption();

    bool m_recording = false;
    QList<Entry> m_entries;
    QLabel *m_caption = nullptr;
};
