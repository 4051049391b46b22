/*
 * Presents a flat list of fixture definitions to a Qt view, computing each cell on demand from the
 * stored copy. setDefinitions() swaps the whole list within a model reset, and data() and
 * definitionAt() then read it by row, so a row number is good only until the next swap.
 */
#include "lightwindows/patch/FixtureSearchModel.h"

#include <algorithm>

namespace Orvalis::Light {

FixtureSearchModel::FixtureSearchModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

FixtureSearchModel::~FixtureSearchModel() = default;

int FixtureSearchModel::rowCount(const QModelIndex &parent) const
{
    // A cell has no children: Qt asks with a valid parent for tree models, and a table has to
    // answer 0.
    return parent.isValid() ? 0 : int(m_definitions.size());
}

int FixtureSearchModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FixtureSearchModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() >= m_definitions.size())
        return {};
    const FixtureDefinition &definition = m_definitions.at(index.row());
    // Answered before the column is looked at, so a caller can get the id from whichever cell is
    // current.
    if (role == Qt::UserRole)
        return definition.id;
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case IdColumn:
        return definition.id;
    case ManufacturerColumn:
        return definition.manufacturer;
    case ModelColumn:
        return definition.model;
    case CategoriesColumn:
        return definition.categories.join(QStringLiteral(", "));
    case ModesColumn:
        return int(definition.modes.size());
    case FootprintColumn: {
        // Modes of 4, 16 and 8 give 16. With no modes, or none above 0, the cell shows 1.
        int largest = 0;
        for (const FixtureMode &mode : definition.modes)
            largest = std::max(largest, mode.footprint);
        return largest > 0 ? largest : 1;
    }
    default:
        return {};
    }
}

QVariant FixtureSearchModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case IdColumn:
        return tr("ID");
    case ManufacturerColumn:
        return tr("Fabricant");
    case ModelColumn:
        return tr("Modele");
    case CategoriesColumn:
        return tr("Categories");
    case ModesColumn:
        return tr("Modes");
    case FootprintColumn:
        return tr("Footprint");
    default:
        return {};
    }
}

void FixtureSearchModel::setDefinitions(const QList<FixtureDefinition> &definitions)
{
    // The list may change only between these two calls; views drop their selection and old indexes
    // on the reset.
    beginResetModel();
    m_definitions = definitions;
    endResetModel();
}

FixtureDefinition FixtureSearchModel::definitionAt(int row) const
{
    if (row < 0 || row >= m_definitions.size())
        return {};
    return m_definitions.at(row);
}

} // namespace Orvalis::Light
