#include "windows/MainWindow.h"

#include "cues/Clip.h"
#include "cues/TableauCue.h"
#include "windows/TimeWindows.h"

#include <QIcon>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Orvalis"));
    resize(1280, 800);
    TimeWindows::installTimeInputMaker();
}

MainWindow::~MainWindow() = default;

void MainWindow::setCueTable(TableauCue *table)
{
    m_cueTable = table;
}

TableauCue *MainWindow::cueTable() const
{
    return m_cueTable.data();
}

bool MainWindow::resolveClipTrack(Clip *clip, int row, int column)
{
    if (!clip)
        return false;
    if (clip->track())
        return true;
    // The clip's own cue table first, else the show's.
    TableauCue *table = nullptr;
    for (QObject *ancestor = clip->parent(); ancestor && !table; ancestor = ancestor->parent())
        table = qobject_cast<TableauCue *>(ancestor);
    if (!table)
        table = m_cueTable.data();
    return table && table->resolveClipTrack(clip, row, column);
}
