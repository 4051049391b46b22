/*
 * Shows a list of MIDI bindings as an editable table and converts between the stored values and
 * what a cell displays, such as 1-based channels and type names. Edits, additions, replacements
 * and removals first change the list, then tell the views, and finally send the whole list through
 * mappingsEdited. Replacing the list with setMappings skips that last signal, so an owner can
 * refill the table without getting its own list back. Loading from JSON takes the same silent
 * path.
 */
#include "control/MidiMappingModel.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

MidiMappingModel::MidiMappingModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

MidiMappingModel::~MidiMappingModel() = default;

int MidiMappingModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_mappings.size());
}

int MidiMappingModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(ColumnCount);
}

QVariant MidiMappingModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_mappings.size())
        return {};
    const MidiMapping &mapping = m_mappings.at(index.row());
    const int column = index.column();

    if (role == Qt::CheckStateRole) {
        if (column == InvertedColumn)
            return mapping.inverted ? Qt::Checked : Qt::Unchecked;
        if (column == EnabledColumn)
            return mapping.enabled ? Qt::Checked : Qt::Unchecked;
        // No value at all, not Unchecked, keeps views from drawing a check box in the other
        // columns.
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};

    switch (column) {
    case InterfaceColumn:
        return mapping.sourceInterfaceName;
    case TypeColumn:
        return MidiMapping::messageTypeName(mapping.messageType);
    case ChannelColumn: {
        // 1-based; a channel read from a file may be any int.
        const qint64 shown = qint64(mapping.channel) + 1;
        // The largest int plus one, 2147483648, needs the wider type; a channel that fits stays an
        // int like the number column.
        return shown <= std::numeric_limits<int>::max() ? QVariant(int(shown)) : QVariant(shown);
    }
    case NumberColumn:
        if (mapping.messageType == MidiMapping::Pitchbend)
            return QStringLiteral("-");
        return mapping.number;
    case ParameterIdColumn:
        return mapping.targetParameterId;
    case ParameterNameColumn:
        return mapping.targetParameterName;
    case SourceMinimumColumn:
        return mapping.sourceMinimum;
    case SourceMaximumColumn:
        return mapping.sourceMaximum;
    case DestinationMinimumColumn:
        return mapping.destinationMinimum;
    case DestinationMaximumColumn:
        return mapping.destinationMaximum;
    case InvertedColumn:
        return mapping.inverted;
    case ModeColumn:
        return MidiMapping::modeName(mapping.mode);
    case EnabledColumn:
        return mapping.enabled;
    default:
        return {};
    }
}

bool MidiMappingModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_mappings.size())
        return false;
    // Non-const access detaches the shared list, so copies handed out earlier by mappings() or the
    // signal keep their old content.
    MidiMapping &mapping = m_mappings[index.row()];
    const int column = index.column();

    if (column == InvertedColumn || column == EnabledColumn) {
        bool checked = false;
        // A partially checked state counts as unchecked, since just Qt::Checked compares equal.
        if (role == Qt::CheckStateRole)
            checked = value.toInt() == Qt::Checked;
        else if (role == Qt::EditRole)
            checked = value.toBool();
        else
            return false;
        (column == InvertedColumn ? mapping.inverted : mapping.enabled) = checked;
    } else {
        if (role != Qt::EditRole)
            return false;
        switch (column) {
        case TypeColumn:
            mapping.messageType = MidiMapping::messageTypeFromName(value.toString());
            break;
        case ChannelColumn:
            // Typed channels are 1-based. 17 becomes 16 and is cut to 15, shown as 16; text that
            // is no number reads as 0, becomes -1 and is raised to 0, shown as 1. The 64-bit
            // subtraction keeps the smallest int from overflowing.
            mapping.channel = int(std::clamp(qint64(value.toInt()) - 1, qint64(0), qint64(15)));
            break;
        case NumberColumn:
            mapping.number = value.toInt();
            break;
        case ParameterIdColumn:
            mapping.targetParameterId = value.toString();
            break;
        case SourceMinimumColumn:
        case SourceMaximumColumn:
        case DestinationMinimumColumn:
        case DestinationMaximumColumn: {
            // A text such as "inf" or "nan" is refused.
            const double number = value.toDouble();
            // Leaves before anything is stored, so a refused value changes no field and sends no
            // signal.
            if (!std::isfinite(number))
                return false;
            (column == SourceMinimumColumn        ? mapping.sourceMinimum
             : column == SourceMaximumColumn      ? mapping.sourceMaximum
             : column == DestinationMinimumColumn ? mapping.destinationMinimum
                                                  : mapping.destinationMaximum) = number;
            break;
        }
        case ModeColumn:
            mapping.mode = MidiMapping::modeFromName(value.toString());
            break;
        default: // the interface, the parameter's name and beyond
            return false;
        }
    }

    // Both signals go out after the value is stored and before setData returns, so a directly
    // connected receiver runs inside the edit. Storing the same value again is reported too.
    emit dataChanged(index, index, {role});
    emit mappingsEdited(m_mappings);
    return true;
}

QVariant MidiMappingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case InterfaceColumn:
        return tr("Interface");
    case TypeColumn:
        return tr("Type");
    case ChannelColumn:
        return tr("Channel");
    case NumberColumn:
        return tr("CC/Note");
    case ParameterIdColumn:
        return tr("Param ID");
    case ParameterNameColumn:
        return tr("Paramètre");
    case SourceMinimumColumn:
        return tr("Src Min");
    case SourceMaximumColumn:
        return tr("Src Max");
    case DestinationMinimumColumn:
        return tr("Dest Min");
    case DestinationMaximumColumn:
        return tr("Dest Max");
    case InvertedColumn:
        return tr("Inversé");
    case ModeColumn:
        return tr("Mode");
    case EnabledColumn:
        return tr("Actif");
    default:
        return {};
    }
}

Qt::ItemFlags MidiMappingModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags base = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Keep this in step with setData: the columns marked editable here are the ones it accepts,
    // and the two plain ones are those it refuses.
    switch (index.column()) {
    case InterfaceColumn:
    case ParameterNameColumn:
        return base;
    case InvertedColumn:
    case EnabledColumn:
        return base | Qt::ItemIsEditable | Qt::ItemIsUserCheckable;
    default:
        return index.column() < ColumnCount ? base | Qt::ItemIsEditable : base;
    }
}

MidiMapping MidiMappingModel::mappingAt(int row) const
{
    if (row < 0 || row >= m_mappings.size())
        return MidiMapping();
    return m_mappings.at(row);
}

void MidiMappingModel::setMappings(const QList<MidiMapping> &mappings)
{
    // A reset makes views drop their selection, current row and open editor, which is why callers
    // should avoid it when the list is unchanged.
    beginResetModel();
    m_mappings = mappings;
    endResetModel();
}

void MidiMappingModel::appendMapping(const MidiMapping &mapping)
{
    const int row = int(m_mappings.size());
    // Must come before the list grows. First and last row are inclusive, so with three mappings
    // the new one is announced as 3 to 3.
    beginInsertRows(QModelIndex(), row, row);
    m_mappings.append(mapping);
    endInsertRows();
    emit mappingsEdited(m_mappings);
}

void MidiMappingModel::updateMapping(int row, const MidiMapping &mapping)
{
    if (row < 0 || row >= m_mappings.size())
        return;
    m_mappings[row] = mapping;
    // The whole row is announced because a replaced mapping may differ in any column.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    emit mappingsEdited(m_mappings);
}

void MidiMappingModel::removeMappings(const QModelIndexList &indexes)
{
    // Several selected cells of one row yield the same row number repeatedly; without the set,
    // each repeat would remove a further mapping.
    QSet<int> unique;
    for (const QModelIndex &index : indexes) {
        if (index.isValid())
            unique.insert(index.row());
    }
    QList<int> rows(unique.begin(), unique.end());
    // Removing a row shifts those below it up. For rows 1 and 3, taking 1 first would make the
    // second removal hit the former row 4.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows) {
        if (row < 0 || row >= m_mappings.size())
            continue;
        // The rows may lie apart, so each gets its own begin and end pair around the change.
        beginRemoveRows(QModelIndex(), row, row);
        m_mappings.removeAt(row);
        endRemoveRows();
    }
    emit mappingsEdited(m_mappings);
}

void MidiMappingModel::notifyMappingsEdited()
{
    // Sends the current list again without changing it or telling the views.
    emit mappingsEdited(m_mappings);
}

QJsonArray MidiMappingModel::toJsonArray() const
{
    QJsonArray array;
    for (const MidiMapping &mapping : m_mappings)
        array.append(MidiMapping::toJson(mapping));
    return array;
}

void MidiMappingModel::loadFromJsonArray(const QJsonArray &array)
{
    QList<MidiMapping> mappings;
    for (const QJsonValue &value : array) {
        if (value.isObject())
            mappings.append(MidiMapping::fromJson(value.toObject()));
    }
    // The list is built in full first, so views see a single reset. Problems found by fromJson
    // aren't collected on this path.
    setMappings(mappings);
}
