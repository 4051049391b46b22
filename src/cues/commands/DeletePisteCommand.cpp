/*
 * Removes a track column on redo and rebuilds it on undo from the JSON that deleteTrack()
 * returned. That JSON holds the track, its type, index and visual place, and its clips and items;
 * the width is kept apart, read from the header. Undo works in a fixed order: track, place, width,
 * then cell contents, since the later steps need the column to exist.
 */
#include "cues/commands/DeletePisteCommand.h"

#include "cues/TableauCue.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"

#include <QHeaderView>
#include <QJsonArray>

DeletePisteCommand::DeletePisteCommand(TableauCue *table, int index, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_table(table)
    , m_index(index)
{
}

DeletePisteCommand::~DeletePisteCommand() = default;

void DeletePisteCommand::redo()
{
    if (!m_table)
        return;
    // The width must be read before deleteTrack() takes the column away; -1 marks an index out of
    // range and makes undo() skip the resize.
    const bool exists = m_index >= 0 && m_index < m_table->columnCount();
    m_width = exists ? m_table->horizontalHeader()->sectionSize(m_index) : -1;
    m_json = m_table->deleteTrack(m_index);
}

void DeletePisteCommand::undo()
{
    if (!m_table || m_json.isEmpty())
        return;
    const int visual = m_json.value(QStringLiteral("visualindex")).toInt();
    const QPointer<Track> track =
        m_table->addTrack(m_json.value(QStringLiteral("type")).toInt(), m_json.value(QStringLiteral("index")).toInt(),
                          visual, m_json.value(QStringLiteral("track")).toObject());
    if (!track)
        return;
    // The column is asked of the mixer rather than taken from m_index, and everything below uses
    // it.
    const int column = Mixer::indexOfTrack(track);

    // The column goes back to its place and width; the header's own
    // signals would make new undo steps, so they are held meanwhile.
    QHeaderView *header = m_table->horizontalHeader();
    QObject::disconnect(header, SIGNAL(sectionMoved(int,int,int)), m_table, SLOT(moveTrack(int,int,int)));
    QObject::disconnect(header, SIGNAL(sectionResized(int,int,int)), m_table, SLOT(changeTrackWidth(int,int,int)));
    // moveSection() takes visual positions, not logical ones: a column now shown at 5 and saved at
    // 2 gives moveSection(5, 2).
    const int from = header->visualIndex(column);
    if (from >= 0 && visual >= 0 && visual < header->count() && from != visual)
        header->moveSection(from, visual);
    if (m_width > 0) {
        header->resizeSection(column, m_width);
        if (const QPointer<Mixer> mixer = m_table->mixer())
            mixer->setTrackWidth(column, m_width);
    }
    // Reconnected only after the move and resize; UniqueConnection keeps a second identical link
    // from forming.
    QObject::connect(header, SIGNAL(sectionMoved(int,int,int)), m_table, SLOT(moveTrack(int,int,int)),
                     Qt::UniqueConnection);
    QObject::connect(header, SIGNAL(sectionResized(int,int,int)), m_table, SLOT(changeTrackWidth(int,int,int)),
                     Qt::UniqueConnection);

    // Each clip entry carries its own row, so its position in the array does not matter.
    const QJsonArray clips = m_json.value(QStringLiteral("clips")).toArray();
    for (const QJsonValue &value : clips) {
        const QJsonObject entry = value.toObject();
        m_table->createClip(entry.value(QStringLiteral("row")).toInt(), column,
                            entry.value(QStringLiteral("type")).toInt(),
                            entry.value(QStringLiteral("clip")).toObject());
    }
    const QJsonArray items = m_json.value(QStringLiteral("items")).toArray();
    for (const QJsonValue &value : items) {
        const QJsonObject entry = value.toObject();
        m_table->chargerJsonItem(entry, entry.value(QStringLiteral("row")).toInt(), column);
    }
}
