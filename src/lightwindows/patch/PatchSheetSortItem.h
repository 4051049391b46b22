#pragma once

#include <QTableWidgetItem>

namespace Orvalis::Light {

// A patch sheet cell that sorts by a hidden key (role 257) rather than by its
// text: as numbers in number columns, by the user's locale in text columns.
// Equal keys fall back to the ordinal order of the shown texts, so that rows
// with the same key still come out in a fixed order.
class PatchSheetSortItem : public QTableWidgetItem
{
public:
    static constexpr int SortRole = Qt::UserRole + 1;

    PatchSheetSortItem(const QString &text, bool numeric);

    // This item's flag and key role decide, whatever the other item holds.
    bool operator<(const QTableWidgetItem &other) const override;

private:
    int m_numeric = 0;
    int m_sortRole = SortRole;
};

} // namespace Orvalis::Light
