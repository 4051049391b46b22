#pragma once

// The frame that the fixture parameter list and the DMX channel list share:
// an intro text above a read-only table that lists one row per item of the
// first selected fixture's mode. Internal to those two windows.

#include "light/model/FixtureInstance.h"
#include "light/model/FixtureMode.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightSelectionManager.h"

#include <QHeaderView>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>

namespace Orvalis::Light::FixtureListFrame {

inline constexpr int ColumnCount = 10;

inline void build(QWidget *owner, QLabel *&intro, QTableWidget *&table)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);

    intro = new QLabel(owner);
    intro->setObjectName(QStringLiteral("introLabel"));
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    table = new QTableWidget(0, ColumnCount, owner);
    table->setObjectName(QStringLiteral("table"));
    table->horizontalHeader()->setStretchLastSection(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->hide();
    layout->addWidget(table);
}

inline void setTexts(QLabel *intro, QTableWidget *table, const QStringList &introLines, const QStringList &headers)
{
    intro->setText(introLines.join(QLatin1Char('\n')));
    table->setHorizontalHeaderLabels(headers);
}

// Stops listening to the previous manager and follows the new one.
template <typename Window>
void bindSelection(Window *window, QPointer<LightSelectionManager> &bound, LightSelectionManager *manager)
{
    if (bound)
        QObject::disconnect(bound, nullptr, window, nullptr);
    bound = manager;
    if (manager)
        QObject::connect(manager, &LightSelectionManager::selectionChanged, window, &Window::onSelectionChanged);
}

// The cell texts of each row for a fixture in its mode.
using RowTexts = std::function<QList<QStringList>(const FixtureInstance &, const FixtureMode &)>;

// Empties the table, then lists the first selected fixture when it is
// patched, enabled and in a known mode. Cells of the tooltip columns carry
// their text as tooltip too.
inline void refresh(QTableWidget *table, LightPatch *patch, LightSelectionManager *selection, const RowTexts &rowTexts,
                    const QList<int> &toolTipColumns = {})
{
    table->setRowCount(0);
    if (!patch || !selection)
        return;
    const QStringList uuids = selection->selectedFixtureUuids();
    if (uuids.isEmpty())
        return;
    const FixtureInstance fixture = patch->fixture(uuids.first());
    if (fixture.uuid.trimmed().isEmpty() || !fixture.enabled)
        return;
    const FixtureMode *mode = fixture.selectedMode();
    if (!mode)
        return;

    const QList<QStringList> rows = rowTexts(fixture, *mode);
    table->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        const QStringList &cells = rows.at(row);
        for (int column = 0; column < cells.size() && column < ColumnCount; ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            if (toolTipColumns.contains(column))
                item->setToolTip(cells.at(column));
            table->setItem(row, column, item);
        }
    }
    table->resizeColumnsToContents();
}

inline QString resolutionText(int resolution)
{
    return resolution > 8 ? QStringLiteral("16-bit") : QStringLiteral("8-bit");
}

} // namespace Orvalis::Light::FixtureListFrame
