/*
 * Keeps route rows in insertion order beside a list of row positions sorted by universe and
 * interface id. A change only marks that list out of date; the next sorted lookup rebuilds it, and
 * later lookups reuse it. Sorting moves positions, not rows, so at() and removeAt() keep using
 * insertion order.
 */
#include "light/output/DmxRouteTable.h"

#include <algorithm>

namespace {

bool routeLess(const DmxUniverseRoute &a, const DmxUniverseRoute &b)
{
    if (a.universe != b.universe)
        return a.universe < b.universe;
    return a.interfaceId < b.interfaceId;
}

} // namespace

DmxRouteTable &DmxRouteTable::operator=(const QList<DmxUniverseRoute> &rows)
{
    m_rows = rows;
    invalidate();
    return *this;
}

// The index is dropped when the iterator is handed out, not when a row is written through it, so
// finish changes before the next lookup.
DmxRouteTable::iterator DmxRouteTable::begin()
{
    invalidate();
    return m_rows.begin();
}

DmxRouteTable::iterator DmxRouteTable::end()
{
    invalidate();
    return m_rows.end();
}

DmxUniverseRoute &DmxRouteTable::operator[](qsizetype i)
{
    invalidate();
    return m_rows[i];
}

void DmxRouteTable::append(const DmxUniverseRoute &row)
{
    invalidate();
    m_rows.append(row);
}

void DmxRouteTable::removeAt(qsizetype i)
{
    invalidate();
    m_rows.removeAt(i);
}

void DmxRouteTable::clear()
{
    invalidate();
    m_rows.clear();
}

// Rows (2,"b"), (1,"a"), (2,"a") give the order 1, 2, 0.
void DmxRouteTable::buildIndex() const
{
    m_order.resize(size_t(m_rows.size()));
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_order[size_t(i)] = i;
    // Stable: rows with the same key keep their insertion order.
    std::stable_sort(m_order.begin(), m_order.end(),
                     [this](qsizetype a, qsizetype b) { return routeLess(m_rows.at(a), m_rows.at(b)); });
    m_indexValid = true;
}

QList<DmxUniverseRoute> DmxRouteTable::rowsOfUniverse(int universe) const
{
    if (!m_indexValid)
        buildIndex();
    // With that order, universe 2 spans positions 1 and 2 and yields rows 2 and 0. A universe
    // without rows leaves first equal to last and gives an empty list.
    const auto first = std::lower_bound(m_order.cbegin(), m_order.cend(), universe,
                                        [this](qsizetype i, int u) { return m_rows.at(i).universe < u; });
    auto last = first;
    while (last != m_order.cend() && m_rows.at(*last).universe == universe)
        ++last;
    QList<DmxUniverseRoute> result;
    result.reserve(last - first);
    for (auto it = first; it != last; ++it)
        result.append(m_rows.at(*it));
    return result;
}

QList<DmxUniverseRoute> DmxRouteTable::sortedRows() const
{
    if (!m_indexValid)
        buildIndex();
    QList<DmxUniverseRoute> result;
    result.reserve(m_rows.size());
    for (qsizetype i : m_order)
        result.append(m_rows.at(i));
    return result;
}
