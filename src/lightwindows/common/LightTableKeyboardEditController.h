#pragma once

#include <QAbstractItemView>

#include <functional>

class QModelIndex;
class QVariant;

namespace Orvalis::Light {

// Stores one typed value into one cell; true when the cell took it.
using BatchEditApplyFunction = std::function<bool(const QModelIndex &, const QVariant &)>;
// Whether a cell may take a batch value; an empty function accepts every
// editable cell.
using BatchEditCanEditFunction = std::function<bool(const QModelIndex &)>;

// Extended selection with the given behaviour; editing starts on a double
// click, a click on a selected cell, the edit key or any typed key.
void configureBatchEditTable(QAbstractItemView *view, QAbstractItemView::SelectionBehavior behavior);

// Typing over a selection of several cells opens a small entry over the
// table; Return, Enter or Tab hands the trimmed text to applyValue once per
// editable selected cell, in row-major order. Replaces a controller
// installed on the view before.
void installLightTableKeyboardEditController(QAbstractItemView *view, BatchEditApplyFunction applyValue,
                                             BatchEditCanEditFunction canEdit = {});

} // namespace Orvalis::Light
