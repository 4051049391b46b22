#pragma once

#include <QMainWindow>
#include <QPointer>

class Clip;
class TableauCue;

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The show's cue table: it resolves the tracks of clips that sit in
    // no cue table of their own.
    void setCueTable(TableauCue *table);
    TableauCue *cueTable() const;

    // Binds a clip that lost its track: true at once when its track lives;
    // else by its saved track id, the track at column, or the first track
    // of its kind. False for a null clip or when no track is found.
    bool resolveClipTrack(Clip *clip, int row, int column);

private:
    QPointer<TableauCue> m_cueTable;
};
