#include "cues/commands/AddPisteCommand.h"

#include "cues/TableauCue.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"

AddPisteCommand::AddPisteCommand(TableauCue *table, int type, int index, int visualIndex, const QJsonObject &json,
                                 QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_table(table)
    , m_type(type)
    , m_index(index)
    , m_visualIndex(visualIndex)
    , m_json(json)
{
}

AddPisteCommand::~AddPisteCommand() = default;

void AddPisteCommand::redo()
{
    if (!m_table)
        return;
    m_track = m_table->addTrack(m_type, m_index, m_visualIndex, QJsonObject());
    if (!m_track)
        return;
    m_index = Mixer::indexOfTrack(m_track);
    if (!m_json.isEmpty())
        m_track->load(m_json);
}

void AddPisteCommand::undo()
{
    // A redo that made no track (a kind the mixer does not make, the track
    // cap) added no column: there is nothing to save or remove.
    if (!m_table || !m_track)
        return;
    m_json = QJsonObject();
    m_track->save(m_json);
    if (m_index >= 0 && m_index < m_table->columnCount())
        m_table->deleteTrack(m_index);
    m_track.clear();
}
