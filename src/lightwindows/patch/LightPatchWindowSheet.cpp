// The "Patch Sheet" tab: one row per patched fixture.

#include "lightwindows/patch/LightPatchWindow.h"

#include "base/Logging.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/render/LightController.h"
#include "lightwindows/common/LightTableKeyboardEditController.h"
#include "lightwindows/common/LightTableOperatorSelection.h"
#include "lightwindows/patch/PatchSheetSortItem.h"

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace Orvalis::Light {

namespace {

// Columns 0 to 12 are shown and filled; 13 and 14 exist in the table but are hidden and get no
// cells from the refill.
constexpr int ColumnCount = 15;
constexpr int VisibleColumns = 13;
constexpr int ConflictColumn = 11;

const QColor &conflictColor()
{
    static const QColor color(255, 225, 225);
    return color;
}

// Dark text, so that a conflicting row stays readable on its pale background
// whatever the palette of the current style.
const QColor &conflictTextColor()
{
    static const QColor color(60, 0, 0);
    return color;
}

// setPatchSheetCell stores the uuid in every cell it creates, so any filled cell of a row
// identifies the fixture. A missing cell gives an empty string.
QString uuidOf(const QTableWidgetItem *item)
{
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// Last channel, inclusive: address 101 with footprint 16 ends at 116. The sum is made in 64 bits
// so that large values from a show file cannot overflow an int.
qint64 lastChannelOf(int address, int footprint)
{
    return qint64(address) + footprint - 1;
}

// The text of a fixture without an overlap or a shared user number: the
// first thing the patch's check of the fixture alone refuses, in the
// patch's order, else "OK". A fixture that
// a show file brought in past channel 512, or without its definition, does
// not read "OK".
QString ownProblemText(const FixtureInstance &fixture, const FixtureLibraryManager &library)
{
    // The library only settles whether a definition exists. The mode and footprint below still
    // come from the fixture itself, so a fixture known to the library can go on to read "Invalid
    // mode".
    bool definitionValid = fixture.definition.isValid();
    if (!definitionValid && !fixture.fixtureDefinitionId.isEmpty())
        definitionValid = library.definitionById(fixture.fixtureDefinitionId).isValid();
    if (!definitionValid)
        return LightPatchWindow::tr("Missing fixture definition");
    const FixtureMode *mode = fixture.selectedMode();
    if (!mode || !mode->isValid())
        return LightPatchWindow::tr("Invalid mode");
    if (fixture.userNumber < 1)
        return LightPatchWindow::tr("User number missing");
    const int footprint = fixture.effectiveFootprint();
    // The last channel counts as well as the first: address 505 with footprint 8 ends at 512 and
    // passes, while 506 ends at 513 and does not.
    if (fixture.universe < 1 || fixture.universe > 32768 || fixture.dmxAddress < 1 || fixture.dmxAddress > 512
        || footprint < 1 || lastChannelOf(fixture.dmxAddress, footprint) > 512)
        return LightPatchWindow::tr("Address out of range");
    return LightPatchWindow::tr("OK");
}

// Answers, for every fixture of the patch at once, whether
// LightPatch::conflictsForFixture would report an overlap or a shared user
// number, without scanning the whole patch once per fixture.
class ConflictFinder
{
public:
    // Keeps pointers to the uuids inside the given list, so that list must outlive the finder and
    // stay unmodified. refreshPatchSheet holds it in a const local declared before the finder.
    explicit ConflictFinder(const QList<FixtureInstance> &patched)
    {
        QHash<int, std::vector<Span>> byUniverse;
        for (const FixtureInstance &fixture : patched) {
            // A disabled fixture takes no channels from others, so it gets no span; its user
            // number is still counted below.
            if (fixture.enabled)
                byUniverse[fixture.universe].push_back(
                    {fixture.dmxAddress, lastChannelOf(fixture.dmxAddress, fixture.effectiveFootprint()),
                     &fixture.uuid});
            // A number below 1 means none. For each other number the first holder is remembered,
            // and shared is set once a different uuid carries it too. If A and B both have 7,
            // first is A and shared is true, which makes the answer true for both.
            if (fixture.userNumber >= 1) {
                auto found = m_numbers.find(fixture.userNumber);
                if (found == m_numbers.end())
                    m_numbers.insert(fixture.userNumber, {&fixture.uuid, false});
                else if (*found->first != fixture.uuid)
                    found->shared = true;
            }
        }
        // Per universe, the spans by start address, each with the two largest
        // ends of the spans up to it that belong to different fixtures.
        for (auto it = byUniverse.begin(); it != byUniverse.end(); ++it) {
            Universe &universe = m_universes[it.key()];
            universe.spans = std::move(it.value());
            std::vector<Span> &spans = universe.spans;
            // The reach indexes built below refer to this order, so the spans must not be
            // reordered afterwards.
            std::stable_sort(spans.begin(), spans.end(),
                             [](const Span &a, const Span &b) { return a.first < b.first; });
            universe.reach.reserve(spans.size());
            // Example: A covers 1-10, B 5-20 and C 8-12. After A, best is A. B ends later, so best
            // becomes B and second A. C ends before B but after A, so second becomes C. The last
            // entry is thus B and C.
            Reach current;
            for (int i = 0; i < int(spans.size()); ++i) {
                const Span &span = spans[std::size_t(i)];
                // A further span of the fixture that already holds best may only extend best.
                // Letting it into second would make the fixture look as if it overlapped itself.
                if (current.best >= 0 && *spans[std::size_t(current.best)].uuid == *span.uuid) {
                    if (span.last > spans[std::size_t(current.best)].last)
                        current.best = i;
                } else if (current.best < 0 || span.last > spans[std::size_t(current.best)].last) {
                    // The former best belongs to another fixture and ends no earlier than the
                    // former second, so it is the right new second.
                    current.second = current.best;
                    current.best = i;
                } else if (current.second < 0 || span.last > spans[std::size_t(current.second)].last) {
                    current.second = i;
                }
                // Entry i covers spans 0 to i, which lets overlaps answer with one lookup after
                // its binary search.
                universe.reach.push_back(current);
            }
        }
    }

    // Another enabled fixture of the same universe shares a channel with it.
    bool overlaps(const FixtureInstance &fixture) const
    {
        // Two fixtures overlap when the other starts at or before this one's last channel and ends
        // at or after its first. The search settles the first condition and the largest end among
        // those spans the second. The fixture's own enabled flag is not looked at, so a disabled
        // one lying on an enabled one's channels is reported too.
        const auto found = m_universes.constFind(fixture.universe);
        if (found == m_universes.cend())
            return false;
        const std::vector<Span> &spans = found->spans;
        const qint64 last = lastChannelOf(fixture.dmxAddress, fixture.effectiveFootprint());
        // The spans that start at or before its last channel.
        const auto end = std::upper_bound(spans.cbegin(), spans.cend(), last,
                                          [](qint64 value, const Span &span) { return value < span.first; });
        if (end == spans.cbegin())
            return false;
        // end is one past the last span that qualifies, and the reach entry just before it sums up
        // all of those spans.
        const Reach &reach = found->reach.at(std::size_t(end - spans.cbegin()) - 1);
        // When the furthest end is the fixture's own, the runner-up decides. With the spans A
        // 1-10, B 5-20 and C 8-12, B finds itself as best and takes C, whose end 12 is past B's
        // start 5: an overlap. With no other fixture, second is -1.
        const int other = *spans[std::size_t(reach.best)].uuid != fixture.uuid ? reach.best : reach.second;
        return other >= 0 && spans[std::size_t(other)].last >= fixture.dmxAddress;
    }

    // Another fixture carries its user number.
    bool sharesUserNumber(const FixtureInstance &fixture) const
    {
        if (fixture.userNumber < 1)
            return false;
        const auto found = m_numbers.constFind(fixture.userNumber);
        // The first holder has to look at shared; a later holder already differs from first.
        return found != m_numbers.cend() && (*found->first != fixture.uuid || found->shared);
    }

private:
    // Channels first to last, both included. The uuid is borrowed from the list given to the
    // constructor.
    struct Span
    {
        qint64 first = 0;
        qint64 last = 0;
        const QString *uuid = nullptr;
    };
    // Indexes into the universe's spans; -1 for none.
    struct Reach
    {
        int best = -1;
        int second = -1; // the largest end among the fixtures other than best's
    };
    // The two vectors run in parallel: reach has one entry for each span, in the sorted order.
    struct Universe
    {
        std::vector<Span> spans;
        std::vector<Reach> reach;
    };
    struct Number
    {
        const QString *first = nullptr;
        bool shared = false;
    };
    // Keyed by universe number, and the next one by user number.
    QHash<int, Universe> m_universes;
    QHash<int, Number> m_numbers;
};

// Names of the named groups holding each fixture, in the manager's order.
QHash<QString, QStringList> groupNamesByFixture(const FixtureGroupManager &manager)
{
    // Built once per refill, so that a row needs one lookup instead of a search through the
    // groups. A fixture in no named group has no entry.
    QHash<QString, QStringList> names;
    for (const FixtureGroup &group : manager.groups()) {
        // The name the manager gives for the uuid (its first group so named).
        const FixtureGroup *named = manager.findGroup(group.uuid);
        if (!named || named->name.isEmpty())
            continue;
        // Started anew for each group: a uuid listed twice in one group gets its name once, while
        // a fixture in several groups collects a name from each.
        QSet<QString> seen;
        for (const QString &uuid : group.fixtures) {
            if (!seen.contains(uuid)) {
                seen.insert(uuid);
                names[uuid].append(named->name);
            }
        }
    }
    return names;
}

// Sorts the rows by the items of one column, keeping every row's cells
// together; descending compares the same items the other way round.
void sortRows(QTableWidget *table, int column, int order)
{
    // Order 0 is ascending and any other value descending.
    table->sortItems(column, order == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

} // namespace

// Builds the tab with an empty table, then makes the connections, and last sets the buttons and
// the library summary, which need the widgets to exist. The rows come from refreshPatchSheet.
void LightPatchWindow::buildPatchSheetPanel()
{
    auto *page = new QWidget(m_tabs);
    auto *layout = new QVBoxLayout(page);
    auto *box = new QGroupBox(tr("Projecteur bibliotheque selectionne"), page);
    auto *boxLayout = new QVBoxLayout(box);
    m_librarySummaryLabel = new QLabel(box);
    m_librarySummaryLabel->setObjectName(QStringLiteral("lightPatchLibrarySummary"));
    m_librarySummaryLabel->setWordWrap(true);
    boxLayout->addWidget(m_librarySummaryLabel);
    auto *modeRow = new QHBoxLayout;
    m_libraryModeCombo = new QComboBox(box);
    m_libraryModeCombo->setObjectName(QStringLiteral("lightPatchLibraryModeCombo"));
    modeRow->addWidget(new QLabel(tr("Mode"), box));
    modeRow->addWidget(m_libraryModeCombo, 1);
    boxLayout->addLayout(modeRow);
    layout->addWidget(box);

    auto *buttons = new QHBoxLayout;
    m_editFixtureButton = new QPushButton(tr("Editer"), page);
    m_editFixtureButton->setObjectName(QStringLiteral("btnPatchSheetEditDefinition"));
    m_replaceButton = new QPushButton(tr("Remplacer"), page);
    m_replaceButton->setObjectName(QStringLiteral("btnPatchSheetReplaceSelection"));
    m_sheetDeleteSelectedButton = new QPushButton(tr("Delete Selected"), page);
    m_sheetDeleteSelectedButton->setObjectName(QStringLiteral("btnPatchSheetDeleteSelected"));
    buttons->addWidget(m_editFixtureButton);
    buttons->addWidget(m_replaceButton);
    buttons->addWidget(m_sheetDeleteSelectedButton);
    buttons->addStretch();
    layout->addLayout(buttons);

    m_sheetTable = new QTableWidget(0, ColumnCount, page);
    m_sheetTable->setObjectName(QStringLiteral("lightPatchSheetTable"));
    m_sheetTable->setHorizontalHeaderLabels({tr("Fixture ID"), tr("Nom"), tr("Group"), tr("Fabricant"), tr("Modele"),
                                             tr("Mode"), tr("Univers"), tr("Adresse"), tr("End"), tr("Footprint"),
                                             tr("Actif"), tr("Conflit"), tr("Notes"), QString(), QString()});
    QHeaderView *header = m_sheetTable->horizontalHeader();
    for (int column = 0; column < VisibleColumns; ++column) {
        // Name and notes share the spare width; the other visible columns fit their contents.
        // refreshPatchSheet suspends that fitting while it fills the table.
        header->setSectionResizeMode(column, column == 1 || column == 12 ? QHeaderView::Stretch
                                                                          : QHeaderView::ResizeToContents);
    }
    m_sheetTable->setColumnHidden(13, true);
    m_sheetTable->setColumnHidden(14, true);
    // Headers sort on a double click only. A clickable header would select
    // its whole column on the first click of it, and the sheet's selection
    // is the program's fixture selection: every fixture would be selected.
    header->setSectionsClickable(false);
    header->setSortIndicatorShown(false);
    // With automatic sorting on, Qt would move a row as soon as its sort cell was set, and the
    // remaining cells of the fill would land on other rows. Sorting is done explicitly through
    // sortRows.
    m_sheetTable->setSortingEnabled(false);
    configureBatchEditTable(m_sheetTable, QAbstractItemView::SelectItems);
    m_sheetTable->setContextMenuPolicy(Qt::CustomContextMenu);
    // Filtered on both objects, since key events reach the table while mouse events go to its
    // viewport.
    m_sheetTable->installEventFilter(this);
    m_sheetTable->viewport()->installEventFilter(this);
    layout->addWidget(m_sheetTable, 1);

    m_tabs->addTab(page, tr("Patch Sheet"));

    // cellChanged is also emitted for cells set by code, which is one reason the refill blocks the
    // table's signals.
    connect(m_sheetTable, &QTableWidget::cellChanged, this, &LightPatchWindow::handleTableCellChanged);
    connect(m_sheetTable, &QTableWidget::cellDoubleClicked, this, &LightPatchWindow::handleTableCellDoubleClicked);
    connect(m_sheetTable, &QTableWidget::itemSelectionChanged, this, &LightPatchWindow::onPatchSelectionChanged);
    connect(m_sheetTable, &QTableWidget::customContextMenuRequested, this,
            &LightPatchWindow::onPatchSheetContextMenuRequested);
    connect(header, &QHeaderView::sectionDoubleClicked, this, &LightPatchWindow::onPatchSheetHeaderDoubleClicked);
    connect(m_editFixtureButton, &QPushButton::clicked, this, &LightPatchWindow::onPatchSheetEditFixtureClicked);
    connect(m_replaceButton, &QPushButton::clicked, this, &LightPatchWindow::onPatchSheetReplaceFixtureClicked);
    connect(m_libraryModeCombo, &QComboBox::currentIndexChanged, this,
            [this] { refreshPatchSheetLibrarySelectionInfo(); });
    connect(m_sheetDeleteSelectedButton, &QPushButton::clicked, this, &LightPatchWindow::onDeleteSelectedClicked);

    updatePatchSheetButtons();
    refreshPatchSheetLibrarySelectionInfo();
}

// Rebuilds every row from the patch and then restores what the refill disturbs: sort order, column
// fitting, the program's selection and the operator's cells. That order matters, because
// selections are placed by row and the sort moves rows.
void LightPatchWindow::refreshPatchSheet()
{
    if (!m_sheetTable)
        return;
    // A chooser left open would stand over a row that may now show another
    // fixture.
    closeCellChooser();
    // The previous states are saved and put back at the end, so a caller that had already blocked
    // signals or updates finds them still blocked.
    const bool wasBlocked = m_sheetTable->blockSignals(true);
    const bool updates = m_sheetTable->updatesEnabled();
    m_sheetTable->setUpdatesEnabled(false);
    m_sheetRefreshing = true;
    // While the cells go in, no column fits its contents: the view would
    // measure the column again for every new cell. They fit once at the end.
    QHeaderView *header = m_sheetTable->horizontalHeader();
    QList<int> fitted;
    for (int column = 0; column < m_sheetTable->columnCount(); ++column) {
        if (header->sectionResizeMode(column) == QHeaderView::ResizeToContents) {
            fitted.append(column);
            header->setSectionResizeMode(column, QHeaderView::Interactive);
        }
    }

    // The cells the operator selected, by fixture: the refill may put other
    // fixtures on their rows.
    QList<QPair<QString, int>> operatorCells;
    // Has to be read before the row count or any cell changes, while the uuids in column 0 still
    // match the selected rows.
    for (const QModelIndex &index : operatorSelectedIndexes(m_sheetTable))
        operatorCells.append({uuidOf(m_sheetTable->item(index.row(), 0)), index.column()});

    const QList<FixtureInstance> fixtures = patchSheetFixtures();
    m_sheetTable->setRowCount(int(fixtures.size()));
    // A fixture without its own definition is judged by the library's.
    if (std::any_of(fixtures.cbegin(), fixtures.cend(), [](const FixtureInstance &fixture) {
            return !fixture.definition.isValid() && !fixture.fixtureDefinitionId.isEmpty();
        }))
        m_libraryManager.waitForLoad();

    // The whole patch, not the filtered rows: a fixture shown under a group filter can conflict
    // with one that is not shown.
    const QList<FixtureInstance> patched = m_patch ? m_patch->fixtures() : QList<FixtureInstance>();
    const ConflictFinder conflicts(patched);
    const QHash<QString, QStringList> groupNames
        = m_patch ? groupNamesByFixture(*m_patch->groupManager()) : QHash<QString, QStringList>();
    const QString yes = tr("Oui");
    const QString no = tr("Non");
    const QString separator = QStringLiteral(", ");

    for (int row = 0; row < fixtures.size(); ++row) {
        const FixtureInstance &fixture = fixtures.at(row);
        // The patch's own hasConflict decides the row's colour, while the text of the conflict
        // column is worked out separately below.
        const SheetRow context{fixture, m_patch && m_patch->hasConflict(fixture), row};

        // Overlaps come first in the patch's list and always read as a
        // universe conflict; only a shared user number needs its messages.
        QString conflictText;
        if (conflicts.overlaps(fixture))
            conflictText = tr("DMX conflict");
        else if (conflicts.sharesUserNumber(fixture))
            conflictText = patchSheetConflictText(fixture);
        else
            conflictText = ownProblemText(fixture, m_libraryManager);

        const QString groups = groupNames.value(fixture.uuid).join(separator);
        const FixtureMode *mode = fixture.selectedMode();
        const QString modeName = mode ? mode->name : QString();
        const int footprint = fixture.effectiveFootprint();
        // A real last channel is at least 1, so 0 is free to mean none; the End cell is then left
        // blank but still sorts as 0.
        const qint64 last
            = fixture.dmxAddress > 0 && footprint >= 1 ? lastChannelOf(fixture.dmxAddress, footprint) : 0;
        const QString number = fixture.userNumber < 1 ? QStringLiteral("-") : QString::number(fixture.userNumber);

        // Each call passes the shown text, the raw value to sort by, whether it is numeric and
        // whether it can be edited. A missing user number thus shows "-" and keeps its number as
        // sort value. Group, manufacturer, model, mode, end, footprint and conflict are read-only
        // here.
        setPatchSheetCell(context, 0, number, fixture.userNumber, true, true);
        setPatchSheetCell(context, 1, fixture.name, fixture.name, false, true);
        setPatchSheetCell(context, 2, groups, groups, false, false);
        setPatchSheetCell(context, 3, fixture.definition.manufacturer, fixture.definition.manufacturer, false, false);
        setPatchSheetCell(context, 4, fixture.definition.model, fixture.definition.model, false, false);
        setPatchSheetCell(context, 5, modeName, modeName, false, false);
        setPatchSheetCell(context, 6, QString::number(fixture.universe), fixture.universe, true, true);
        setPatchSheetCell(context, 7, QString::number(fixture.dmxAddress), fixture.dmxAddress, true, true);
        setPatchSheetCell(context, 8, last == 0 ? QString() : QString::number(last), last, true, false);
        setPatchSheetCell(context, 9, QString::number(footprint), footprint, true, false);
        setPatchSheetCell(context, 10, fixture.enabled ? yes : no, fixture.enabled, false, true);
        setPatchSheetCell(context, ConflictColumn, conflictText, conflictText, false, false);
        setPatchSheetCell(context, 12, fixture.notes, fixture.notes, false, true);
    }

    // The rows were filled in patch order, so the operator's last sort is applied again once all
    // cells are in place.
    if (m_sheetSorted && m_sheetSortColumn >= 0 && m_sheetSortColumn < m_sheetTable->columnCount()) {
        sortRows(m_sheetTable, m_sheetSortColumn, m_sheetSortOrder);
        header->setSortIndicator(m_sheetSortColumn, Qt::SortOrder(m_sheetSortOrder));
        header->setSortIndicatorShown(true);
    }
    for (int column : std::as_const(fitted))
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);

    m_sheetRefreshing = false;
    // Comes after the sort, since it selects by row. The operator's cells follow it, because it
    // replaces the selection that is there.
    applyGlobalSelectionToPatchSheet();
    if (!operatorCells.isEmpty()) {
        // Looked up again by uuid because fixtures may have changed rows. A selected cell whose
        // fixture has left the sheet, for instance through the group filter, finds -1 and is
        // dropped.
        QHash<QString, int> rowOfFixture;
        for (int row = 0; row < m_sheetTable->rowCount(); ++row)
            rowOfFixture.insert(uuidOf(m_sheetTable->item(row, 0)), row);
        QModelIndexList cells;
        for (const auto &[uuid, column] : std::as_const(operatorCells)) {
            const int row = rowOfFixture.value(uuid, -1);
            if (!uuid.isEmpty() && row >= 0)
                cells.append(m_sheetTable->model()->index(row, column));
        }
        keepOperatorSelection(m_sheetTable, cells);
    }
    // Called directly: with the table's signals blocked, no selection change would bring the
    // buttons up to date.
    updatePatchSheetButtons();
    m_sheetTable->setUpdatesEnabled(updates);
    m_sheetTable->blockSignals(wasBlocked);
}

// Creates the cell anew on each refill instead of changing the old one, so no colour or flag from
// a previous fixture can linger on the row.
void LightPatchWindow::setPatchSheetCell(const SheetRow &context, int column, const QString &text,
                                         const QVariant &sortValue, bool numeric, bool editable)
{
    // Filled before it goes into the table, so that the model signals once.
    auto *item = new PatchSheetSortItem(text, numeric);
    item->setData(Qt::UserRole, context.fixture.uuid);
    item->setData(PatchSheetSortItem::SortRole, sortValue);
    // Only the editable flag is taken away; the cell can still be selected.
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (context.conflict) {
        item->setBackground(QBrush(conflictColor()));
        item->setForeground(QBrush(conflictTextColor()));
    }
    // The table takes ownership of the item and deletes the one it replaces.
    m_sheetTable->setItem(context.row, column, item);
}

// An empty filter means the whole patch. The order returned is the row order before any sort is
// applied.
QList<FixtureInstance> LightPatchWindow::patchSheetFixtures() const
{
    if (!m_patch)
        return {};
    return m_groupFilter.isEmpty() ? m_patch->fixtures() : m_patch->fixturesOfGroup(m_groupFilter);
}

// Shortens the patch's first message to a fixed label by looking for fragments of its wording. The
// fragments must match the texts conflictsForFixture produces; a message that matches none is
// shown in full.
QString LightPatchWindow::patchSheetConflictText(const FixtureInstance &fixture) const
{
    const QStringList messages = m_patch ? m_patch->conflictsForFixture(fixture) : QStringList();
    if (messages.isEmpty())
        return ownProblemText(fixture, m_libraryManager);
    const QString &first = messages.first();
    if (first.contains(QLatin1String("Conflit univers")))
        return tr("DMX conflict");
    if (first.contains(QLatin1String("User number")))
        return tr("User number duplicate");
    if (first.contains(QLatin1String("depasse")))
        return tr("Address out of range");
    if (first.contains(QLatin1String("Mode invalide")))
        return tr("Invalid mode");
    if (first.contains(QLatin1String("Definition")))
        return tr("Missing fixture definition");
    return first;
}

// Returns the fixtures in row order, not in the order they were clicked, one uuid per selected
// row. A single selected cell is enough to count its row.
QStringList LightPatchWindow::selectedPatchSheetFixtureUuids() const
{
    if (!m_sheetTable)
        return {};
    // Rows from the selection's ranges: a whole-row selection of a large
    // sheet holds far more cells than rows.
    const int rows = m_sheetTable->rowCount();
    std::vector<bool> selected(std::size_t(std::max(rows, 0)), false);
    const QItemSelection selection = m_sheetTable->selectionModel()->selection();
    for (const QItemSelectionRange &range : selection) {
        bool visible = false;
        // A range that lies wholly in hidden columns does not count: columns 13 to 14 are skipped,
        // 12 to 14 are taken.
        for (int column = range.left(); column <= range.right() && !visible; ++column)
            visible = !m_sheetTable->isColumnHidden(column);
        if (!visible)
            continue;
        // Clamped to the existing rows, since the row numbers index the vector directly.
        for (int row = std::max(range.top(), 0); row <= range.bottom() && row < rows; ++row)
            selected[std::size_t(row)] = true;
    }
    QStringList uuids;
    for (int row = 0; row < rows; ++row) {
        if (!selected[std::size_t(row)])
            continue;
        const QString uuid = uuidOf(m_sheetTable->item(row, 0));
        if (!uuid.isEmpty())
            uuids.append(uuid);
    }
    return uuids;
}

// The current row wins even if it is not selected; the first selected cell is used only when there
// is no current row.
QString LightPatchWindow::currentPatchSheetFixtureUuid() const
{
    if (!m_sheetTable)
        return {};
    const int row = m_sheetTable->currentRow();
    if (row >= 0 && row < m_sheetTable->rowCount())
        return uuidOf(m_sheetTable->item(row, 0));
    const QList<QTableWidgetItem *> items = m_sheetTable->selectedItems();
    return items.isEmpty() ? QString() : uuidOf(items.first());
}

// Selects whole rows for the fixtures in the selection manager, and clears the sheet's selection
// when none of them is shown.
void LightPatchWindow::applyGlobalSelectionToPatchSheet()
{
    if (!m_sheetTable || !m_selectionManager)
        return;
    const QStringList uuids = m_selectionManager->selectedFixtureUuids();
    const QSet<QString> wanted(uuids.cbegin(), uuids.cend());
    QAbstractItemModel *model = m_sheetTable->model();
    const int lastColumn = m_sheetTable->columnCount() - 1;

    // While this is set, onPatchSelectionChanged does not send the sheet's rows back to the
    // manager. Under a group filter that would drop the selected fixtures that have no row.
    m_selectionSyncing = true;
    QItemSelection selection;
    const int rows = m_sheetTable->rowCount();
    for (int row = 0; row < rows;) {
        if (!wanted.contains(uuidOf(m_sheetTable->item(row, 0)))) {
            ++row;
            continue;
        }
        // One range per run of neighbouring rows.
        int end = row;
        // Wanted rows 2, 3, 4 and 7 give two ranges, 2-4 and 7-7, which keeps the selection small
        // when a large sheet is selected.
        while (end + 1 < rows && wanted.contains(uuidOf(m_sheetTable->item(end + 1, 0))))
            ++end;
        selection.select(model->index(row, 0), model->index(end, lastColumn));
        // The row after the run is either unwanted or past the end, so the scan moves forward on
        // every pass.
        row = end + 1;
    }
    // Silent, and apart from the cells the operator selects in the sheet.
    selectForProgram(m_sheetTable, selection, QItemSelectionModel::ClearAndSelect);
    m_selectionSyncing = false;
    // The view heard nothing of the change: it repaints the new selection.
    m_sheetTable->viewport()->update();
}

// Deleting needs selected fixtures, replacing needs fixtures and a library row, and editing works
// with either. Each button is tested for null, so calling this before the panel is built does no
// harm.
void LightPatchWindow::updatePatchSheetButtons()
{
    const bool fixtures = !selectedPatchSheetFixtureUuids().isEmpty();
    const bool definitionChosen = selectedLibraryRow() >= 0;
    if (m_sheetDeleteSelectedButton)
        m_sheetDeleteSelectedButton->setEnabled(fixtures);
    if (m_editFixtureButton)
        m_editFixtureButton->setEnabled(fixtures || definitionChosen);
    if (m_replaceButton)
        m_replaceButton->setEnabled(fixtures && definitionChosen);
}

// Sorts now and remembers column and order, so that refreshPatchSheet can apply the same sort
// after its next refill. An order other than 0 is stored as 1, which matches the values of
// Qt::SortOrder.
void LightPatchWindow::sortPatchSheet(int column, int order)
{
    if (!m_sheetTable || column < 0 || column >= m_sheetTable->columnCount())
        return;
    order = order == 0 ? 0 : 1;
    m_sheetSorted = true;
    m_sheetSortColumn = column;
    m_sheetSortOrder = order;
    qCDebug(lcLight) << "[PatchSheet] sort column" << column << "order" << order;
    sortRows(m_sheetTable, column, order);
    m_sheetTable->horizontalHeader()->setSortIndicator(column, Qt::SortOrder(order));
    m_sheetTable->horizontalHeader()->setSortIndicatorShown(true);
}

// The first double click on a column sorts ascending and the next ones on it alternate. Going to
// another column starts again at ascending.
void LightPatchWindow::onPatchSheetHeaderDoubleClicked(int section)
{
    if (!m_sheetTable)
        return;
    if (m_sheetSorted && section == m_sheetSortColumn)
        sortPatchSheet(section, m_sheetSortOrder == 0 ? 1 : 0);
    else
        sortPatchSheet(section, 0);
}

// Passes the operator's selection on to the selection manager. Changes made by a refill or by
// applyGlobalSelectionToPatchSheet only update the buttons.
void LightPatchWindow::onPatchSelectionChanged()
{
    if (m_selectionSyncing || m_sheetRefreshing || !m_selectionManager) {
        updatePatchSheetButtons();
        return;
    }
    const QStringList uuids = selectedPatchSheetFixtureUuids();
    qCDebug(lcLight) << "[PatchSheet] selection changed" << uuids;
    // If the manager reports the change during the call, onGlobalSelectionChanged sees the flag
    // and leaves the sheet alone. Otherwise the few cells the operator picked would be widened to
    // whole rows.
    m_selectionSyncing = true;
    m_selectionManager->setSelection(uuids);
    m_selectionSyncing = false;
    updatePatchSheetButtons();
}

// The buttons are updated in both cases, because they depend on the sheet's selection whichever
// side changed it.
void LightPatchWindow::onGlobalSelectionChanged()
{
    if (!m_selectionSyncing) {
        // A selection made elsewhere replaces the operator's in the sheet: a
        // value typed then goes to the cell typed in only.
        forgetOperatorSelection(m_sheetTable);
        applyGlobalSelectionToPatchSheet();
    }
    updatePatchSheetButtons();
}

// The filter stays in force for later refills, until another group or an empty uuid is given.
void LightPatchWindow::onGroupSelectionChanged(const QString &groupUuid)
{
    m_groupFilter = groupUuid;
    refreshPatchSheet();
}

} // namespace Orvalis::Light
