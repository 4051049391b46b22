#pragma once

#include "light/output/DmxUniverseRoute.h"

#include <QList>

#include <vector>

// The routing table in insertion order, with an index by universe that the
// send pipeline looks rows up in. Every change goes through this class (a
// non-const access counts as one), so the index never goes stale; it is
// rebuilt on the next lookup. Not thread-safe: the manager guards it.
class DmxRouteTable
{
public:
    using const_iterator = QList<DmxUniverseRoute>::const_iterator;
    using iterator = QList<DmxUniverseRoute>::iterator;

    DmxRouteTable() = default;
    DmxRouteTable &operator=(const QList<DmxUniverseRoute> &rows);

    qsizetype size() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const DmxUniverseRoute &at(qsizetype i) const { return m_rows.at(i); }
    const QList<DmxUniverseRoute> &rows() const { return m_rows; }

    const_iterator begin() const { return m_rows.cbegin(); }
    const_iterator end() const { return m_rows.cend(); }
    iterator begin();
    iterator end();
    DmxUniverseRoute &operator[](qsizetype i);

    void append(const DmxUniverseRoute &row);
    void removeAt(qsizetype i);
    void clear();
    template<typename Predicate>
    qsizetype removeIf(Predicate predicate)
    {
        invalidate();
        return m_rows.removeIf(predicate);
    }

    // The rows of one universe, sorted by interface id (case-sensitive).
    QList<DmxUniverseRoute> rowsOfUniverse(int universe) const;
    // All rows sorted by universe, then interface id.
    QList<DmxUniverseRoute> sortedRows() const;

private:
    void invalidate() { m_indexValid = false; }
    void buildIndex() const;

    QList<DmxUniverseRoute> m_rows;
    // Row positions sorted by (universe, interface id).
    mutable std::vector<qsizetype> m_order;
    mutable bool m_indexValid = false;
};
