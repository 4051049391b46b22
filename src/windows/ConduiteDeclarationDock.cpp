/*
 * Keeps a list of started clips while recording is on and shows its size in a caption. Starts and
 * stops are matched by cell, row and column, not by clip, and are ignored when recording is off or
 * the clip is null. Switching recording off keeps the entries.
 */
#include "windows/ConduiteDeclarationDock.h"

#include "cues/Clip.h"

#include <QLabel>

ConduiteDeclarationDock::ConduiteDeclarationDock(QWidget *parent)
    : OrvDockWidget(parent)
{
    setObjectName(QStringLiteral("conduiteDeclarationDockWidget"));
    m_caption = new QLabel();
    m_caption->setObjectName(QStringLiteral("conduiteCaption"));
    setContent(m_caption);
    retranslateUi();
}

ConduiteDeclarationDock::~ConduiteDeclarationDock() = default;

void ConduiteDeclarationDock::setRecording(bool recording)
{
    m_recording = recording;
    refreshCaption();
}

void ConduiteDeclarationDock::recordCueEvent(Clip *clip, int row, int column)
{
    if (!m_recording || !clip)
        return;
    Entry entry{row, column, clip->name(), QDateTime::currentDateTime(), QDateTime()};
    for (Entry &existing : m_entries) {
        // A cell has one entry: starting row 2, column 1 twice overwrites the first start in
        // place, and the count stays the same.
        if (existing.row == row && existing.column == column) {
            existing = entry;
            refreshCaption();
            return;
        }
    }
    m_entries.append(entry);
    refreshCaption();
}

void ConduiteDeclarationDock::recordCueStop(Clip *clip, int row, int column)
{
    if (!m_recording || !clip)
        return;
    for (Entry &existing : m_entries) {
        // An entry already stopped keeps its first stop time; a second stop changes nothing.
        if (existing.row == row && existing.column == column && !existing.stopped.isValid())
            existing.stopped = QDateTime::currentDateTime();
    }
}

void ConduiteDeclarationDock::retranslateUi()
{
    setWindowTitle(tr("Running order"));
    refreshCaption();
}

void ConduiteDeclarationDock::refreshCaption()
{
    if (m_caption)
        m_caption->setText(m_recording ? tr("Recording: %n cue(s)", nullptr, int(m_entries.size()))
                                       : tr("Not recording"));
}
