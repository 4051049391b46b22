#pragma once

#include <QItemSelectionModel>
#include <QModelIndexList>

class QAbstractItemView;

namespace Orvalis::Light {

// A light table may show a selection made elsewhere (the keypad's or another
// window's light selection) among the cells the operator selects in it. Only
// the operator's cells take a value typed over a selection.

// Applies a selection made elsewhere to the table, without selection
// signals. The cells it adds become the operator's only when the operator
// selects them in the table.
void selectForProgram(QAbstractItemView *view, const QItemSelection &selection,
                      QItemSelectionModel::SelectionFlags command);

// The cells the operator selected count no longer: a selection made
// elsewhere took their place.
void forgetOperatorSelection(QAbstractItemView *view);

// The given cells, those of them still selected, are the operator's
// selection again (after a refill that moved the rows).
void keepOperatorSelection(QAbstractItemView *view, const QModelIndexList &cells);

// The selected cells that the operator selected in the table, in no
// particular order; every selected cell of a table that never showed a
// selection made elsewhere.
QModelIndexList operatorSelectedIndexes(const QAbstractItemView *view);

} // namespace Orvalis::Light
