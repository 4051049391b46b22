/*
 * The editor's table methods: no rows are built, and edits or selection changes have no effect.
 */
#include "light/LightCueEditor.h"

#include <QModelIndex>
#include <QVariant>

void LightCueEditor::rebuildTable()
{
}

QList<Orvalis::Light::LightCueEntryRow> LightCueEditor::buildRows() const
{
    return {};
}

void LightCueEditor::onTableCellChanged(QTableWidgetItem *)
{
}

void LightCueEditor::onTableSelectionChanged()
{
}

// False for every cell, in line with applyBatchCellValue, which refuses every value.
bool LightCueEditor::canBatchEditCell(const QModelIndex &) const
{
    return false;
}

bool LightCueEditor::applyBatchCellValue(const QModelIndex &, const QVariant &)
{
    return false;
}
