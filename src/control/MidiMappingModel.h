#pragma once

#include "control/MidiMapping.h"

#include <QAbstractTableModel>
#include <QJsonArray>
#include <QList>

// The MIDI mapping table: one row per mapping, thirteen columns. It holds a
// copy of the list; every change it makes is reported with mappingsEdited,
// and it is refilled from outside with setMappings.
class MidiMappingModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        InterfaceColumn,
        TypeColumn,
        ChannelColumn,
        NumberColumn,
        ParameterIdColumn,
        ParameterNameColumn,
        SourceMinimumColumn,
        SourceMaximumColumn,
        DestinationMinimumColumn,
        DestinationMaximumColumn,
        InvertedColumn,
        ModeColumn,
        EnabledColumn,
        ColumnCount
    };

    explicit MidiMappingModel(QObject *parent = nullptr);
    ~MidiMappingModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QList<MidiMapping> mappings() const { return m_mappings; }
    // The default mapping for a row out of range.
    MidiMapping mappingAt(int row) const;

    void appendMapping(const MidiMapping &mapping);
    void updateMapping(int row, const MidiMapping &mapping);
    // Removes the rows of the valid indexes, highest first; reports once,
    // also when nothing was removed.
    void removeMappings(const QModelIndexList &indexes);
    void notifyMappingsEdited();

    QJsonArray toJsonArray() const;
    // Elements that are not objects are skipped.
    void loadFromJsonArray(const QJsonArray &array);

public slots:
    // Never reports mappingsEdited.
    void setMappings(const QList<MidiMapping> &mappings);

signals:
    void mappingsEdited(const QList<MidiMapping> &mappings);

private:
    QList<MidiMapping> m_mappings;
};
