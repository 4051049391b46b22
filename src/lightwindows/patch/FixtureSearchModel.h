#pragma once

#include "light/model/FixtureDefinition.h"

#include <QAbstractTableModel>
#include <QList>

namespace Orvalis::Light {

// Read-only table of fixture definitions, one per row: id, manufacturer,
// model, categories, mode count and largest footprint. Qt::UserRole gives the
// row's definition id in every column.
class FixtureSearchModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { IdColumn = 0, ManufacturerColumn, ModelColumn, CategoriesColumn, ModesColumn, FootprintColumn,
                  ColumnCount };

    explicit FixtureSearchModel(QObject *parent = nullptr);
    ~FixtureSearchModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Replaces every row at once (a model reset).
    void setDefinitions(const QList<FixtureDefinition> &definitions);
    QList<FixtureDefinition> definitions() const { return m_definitions; }
    // An empty, invalid definition out of range.
    FixtureDefinition definitionAt(int row) const;

private:
    QList<FixtureDefinition> m_definitions;
};

} // namespace Orvalis::Light
