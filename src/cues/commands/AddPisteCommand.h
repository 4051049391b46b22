#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QUndoCommand>

class TableauCue;
class Track;

// Adds a mixer track and its cue-table column; undo removes both, keeping
// the track's JSON so that a redo brings back its name, colour and settings.
class AddPisteCommand : public QUndoCommand
{
public:
    AddPisteCommand(TableauCue *table, int type, int index, int visualIndex, const QJsonObject &json,
                    QUndoCommand *parent = nullptr);
    ~AddPisteCommand() override;

    void undo() override;
    void redo() override;
    int id() const override { return 1235; }
    bool mergeWith(const QUndoCommand *) override { return false; }

private:
    QPointer<TableauCue> m_table;
    int m_type;
    int m_index;
    int m_visualIndex;
    QPointer<Track> m_track;
    QJsonObject m_json;
};
