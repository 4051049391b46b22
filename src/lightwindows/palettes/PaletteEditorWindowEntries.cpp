// The palette editor's entries table, its Add Entry form and the choices
// offered from the patch.

#include "lightwindows/palettes/PaletteEditorWindow.h"

#include "base/Logging.h"
#include "light/model/FixtureGroupManager.h"
#include "light/model/FixtureInstance.h"
#include "light/model/FixtureMode.h"
#include "light/model/LightPatch.h"
#include "light/programmer/ResolvedParameter.h"
#include "lightwindows/common/LightTableBatchEdit.h"
#include "lightwindows/common/LightWindowText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QLayout>
#include <QListWidget>
#include <QSet>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace Orvalis::Light {

namespace {

// The numbers must follow the header labels set in buildUi(). Parameter, value and active cells
// accept edits; setEntryRow() makes the others read-only.
enum Column : int {
    FixtureIdColumn = 0,
    FixtureNameColumn = 1,
    ParameterColumn = 2,
    ValueColumn = 3,
    Dmx8Column = 4,
    Dmx16Column = 5,
    UniverseColumn = 6,
    CoarseColumn = 7,
    FineColumn = 8,
    ActiveColumn = 9,
    SourceColumn = 10,
};

QString text(const char *source)
{
    return lightWindowText("QWidget", source);
}

QString dash()
{
    return QStringLiteral("-");
}

// Half away from zero.
long roundScaled(double value, double scale)
{
    // A value of 0.5 gives 50 for the percent scale, 128 for 255 (from 127.5) and 32768 for 65535
    // (from 32767.5).
    return std::lround(value * scale);
}

QTableWidgetItem *readOnlyItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    // Clears just the edit flag: the cell stays selectable, so a row can be picked for removal
    // through it.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// The view's state, which QAbstractItemView keeps protected.
struct ViewState : QAbstractItemView
{
    static bool isEditing(const QAbstractItemView *view)
    {
        // Naming the member through the derived struct satisfies the protected access rule, yet
        // the pointer has the base class's type, so it can be applied to any view without a cast.
        // No ViewState object is ever made.
        return (view->*(&ViewState::state))() == QAbstractItemView::EditingState;
    }
};

// A label that shows a name as written: no mnemonic.
QString checkBoxText(QString name)
{
    // A single '&' would mark a shortcut letter and vanish from the label: "Pan & Tilt" becomes
    // "Pan && Tilt" and is drawn with one. The argument is a copy, so the caller's name keeps its
    // spelling.
    return name.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

void PaletteEditorWindow::refreshParameterChoices()
{
    m_parameterCombo->clear();
    QStringList names;
    if (m_sourceCombo->currentText() == text("Group")) {
        const QString groupUuid = selectedGroupUuid();
        if (!groupUuid.isEmpty()) {
            for (const QString &fixtureUuid : fixturesOfGroup(groupUuid))
                names += parameterNamesOfFixture(fixtureUuid);
        }
    } else {
        const QString fixtureUuid = selectedFixtureUuid();
        if (!fixtureUuid.isEmpty())
            names = parameterNamesOfFixture(fixtureUuid);
    }
    // A group offers the names of its fixtures taken together, in the order first met: {Dimmer,
    // Pan} and {Dimmer, Red} give Dimmer, Pan, Red. A name offered here may therefore be missing
    // from some fixtures of the group.
    names.removeDuplicates();
    m_parameterCombo->addItems(names);
}

void PaletteEditorWindow::refreshFixtureList()
{
    // Items join the list before their data and check mark are set, so each would emit
    // itemChanged. The blocker silences the list widget's own signals; its model still updates the
    // view.
    const QSignalBlocker blocker(m_fixtureList);
    m_fixtureList->clear();
    QList<int> listed;
    const auto addItem = [&](const QString &label, int userNumber) {
        auto *item = new QListWidgetItem(label, m_fixtureList);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setData(Qt::UserRole, userNumber);
        item->setCheckState(m_palette.fixtureIds.contains(userNumber) ? Qt::Checked : Qt::Unchecked);
        listed.append(userNumber);
    };
    if (m_patch) {
        for (const FixtureInstance &fixture : m_patch->fixtures()) {
            const int userNumber = m_patch->fixtureUserNumber(fixture.uuid);
            // The palette refers to fixtures by positive number, so a fixture without one cannot
            // be offered. The two-string arg() fills both places in one pass, so a percent sign in
            // a manufacturer's name is not taken for a place marker.
            if (userNumber > 0)
                addItem(QStringLiteral("%1 - %2 %3").arg(userNumber).arg(fixture.manufacturer, fixture.model),
                        userNumber);
        }
    }
    // Numbers the patch does not offer stay checked until unchecked.
    for (int userNumber : std::as_const(m_palette.fixtureIds)) {
        // addItem() also records the number as listed, so one stored twice in the palette gets a
        // single row.
        if (!listed.contains(userNumber))
            addItem(text("%1 - (not patched)").arg(userNumber), userNumber);
    }
}

void PaletteEditorWindow::refreshFixtureTypeChoices()
{
    const QSignalBlocker blocker(m_fixtureTypeCombo);
    m_fixtureTypeCombo->clear();
    // Row 0 stands for no choice: its empty id is what updatePaletteFromForm() stores while it is
    // selected.
    m_fixtureTypeCombo->addItem(text("(select fixture type)"), QString());
    if (m_patch) {
        QSet<QString> listed;
        for (const FixtureInstance &fixture : m_patch->fixtures()) {
            const QString id = fixture.fixtureDefinitionId;
            // One row per definition id; the label comes from the first fixture in the patch that
            // uses it.
            if (id.isEmpty() || listed.contains(id))
                continue;
            listed.insert(id);
            // When one of the two names is empty, joining them gives the other alone with no stray
            // space. When both are empty, the id serves as the label.
            QString label;
            if (!fixture.manufacturer.isEmpty() && !fixture.model.isEmpty())
                label = fixture.manufacturer + QLatin1Char(' ') + fixture.model;
            else if (!fixture.manufacturer.isEmpty() || !fixture.model.isEmpty())
                label = fixture.manufacturer + fixture.model;
            else
                label = id;
            m_fixtureTypeCombo->addItem(label, id);
        }
    }
    int index = m_fixtureTypeCombo->findData(m_palette.fixtureTypeId);
    if (index < 0 && !m_palette.fixtureTypeId.isEmpty()) {
        // A type the patch does not offer stays chosen until another is.
        m_fixtureTypeCombo->addItem(m_palette.fixtureTypeId, m_palette.fixtureTypeId);
        index = m_fixtureTypeCombo->count() - 1;
    }
    m_fixtureTypeCombo->setCurrentIndex(std::max(index, 0));
}

void PaletteEditorWindow::rebuildCustomParameterChecks()
{
    // Deleting a check box also takes it out of the box's layout. Both lists are cleared straight
    // after, so no pointer to a deleted box remains.
    qDeleteAll(m_customParameterChecks);
    m_customParameterChecks.clear();
    m_customParameterNames.clear();

    QSet<QString> offered;
    if (m_patch) {
        const QList<FixtureInstance> fixtures = m_patch->fixtures();
        for (const FixtureInstance &fixture : fixtures) {
            const FixtureMode *mode = fixture.selectedMode();
            if (!mode)
                continue;
            for (const FixtureChannel &channel : mode->channels) {
                const QString name = channel.effectiveParameterName();
                if (!name.isEmpty())
                    offered.insert(name);
            }
        }
    }
    // A QSet has no dependable order, so the names are sorted the way the user's locale would.
    QStringList names(offered.begin(), offered.end());
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b) < 0; });
    // Parameters the patch does not offer stay checked until unchecked.
    for (const QString &name : std::as_const(m_palette.customParameters)) {
        // The first test skips names the patch offers, the second skips a name the palette holds
        // twice. The additions follow the sorted names in their stored order.
        if (!offered.contains(name) && !names.contains(name))
            names.append(name);
    }

    for (const QString &name : std::as_const(names)) {
        auto *check = new QCheckBox(checkBoxText(name), m_customBox);
        check->setChecked(m_palette.customParameters.contains(name));
        m_customBox->layout()->addWidget(check);
        // Both lists grow together: updatePaletteFromForm() pairs box i with name i. It stores
        // that name rather than the box's text, in which each '&' is doubled.
        m_customParameterChecks.append(check);
        m_customParameterNames.append(name);
    }
}

void PaletteEditorWindow::refreshEntriesTable()
{
    // Placing an item emits itemChanged, which would otherwise reach onEntryItemChanged() as if
    // the user had typed it.
    const QSignalBlocker blocker(m_entriesTable);
    m_entriesTable->setRowCount(0);
    m_entriesTable->setRowCount(int(m_palette.entries.size()));
    // Table row n shows entries[n]. Editing and removal index the palette by table row, so letting
    // the table sort itself would make them hit the wrong entries.
    for (int row = 0; row < m_palette.entries.size(); ++row)
        setEntryRow(row, m_palette.entries.at(row));
}

void PaletteEditorWindow::setEntryRow(int row, const LightPaletteEntry &entry)
{
    ResolvedParameter resolved;
    bool resolvedOk = false;
    int userNumber = -1;
    if (m_patch) {
        resolvedOk = m_patch->resolveParameter(entry.fixtureUuid, entry.parameterName, &resolved);
        userNumber = m_patch->fixtureUserNumber(entry.fixtureUuid);
    }
    // Drawing a row also completes the working copy: an entry whose fixtureId is 0 learns its
    // number from the patch. A number already stored is kept, while the ID column shows the
    // patch's current one.
    if (userNumber > 0 && row >= 0 && row < m_palette.entries.size() && m_palette.entries.at(row).fixtureId == 0)
        m_palette.entries[row].fixtureId = userNumber;

    // Supplies the fixture name and a fallback source for display; neither is written to the
    // stored entry.
    const LightPaletteEntry shown = displayEntry(entry);
    const double value = entry.normalizedValue;
    m_entriesTable->setItem(row, FixtureIdColumn,
                            readOnlyItem(userNumber > 0 ? QString::number(userNumber) : dash()));
    m_entriesTable->setItem(row, FixtureNameColumn, readOnlyItem(shown.fixtureName));
    m_entriesTable->setItem(row, ParameterColumn, new QTableWidgetItem(entry.parameterName));
    // Shown as a whole percent, so 0.333 reads "33 %", while the entry keeps its exact value
    // unless the cell is edited. onEntryItemChanged() strips the percent sign again.
    m_entriesTable->setItem(row, ValueColumn,
                            new QTableWidgetItem(QStringLiteral("%1 %").arg(roundScaled(value, 100.0))));
    m_entriesTable->setItem(row, Dmx8Column, readOnlyItem(QString::number(roundScaled(value, 255.0))));
    m_entriesTable->setItem(row, Dmx16Column, readOnlyItem(QString::number(roundScaled(value, 65535.0))));
    m_entriesTable->setItem(row, UniverseColumn,
                            readOnlyItem(resolvedOk ? QString::number(resolved.universe) : dash()));
    m_entriesTable->setItem(row, CoarseColumn,
                            readOnlyItem(resolvedOk ? QString::number(resolved.coarseChannel) : dash()));
    // A parameter can resolve without a fine channel; a negative number then shows as a dash.
    m_entriesTable->setItem(row, FineColumn,
                            readOnlyItem(resolvedOk && resolved.fineChannel >= 0
                                             ? QString::number(resolved.fineChannel)
                                             : dash()));
    auto *active = new QTableWidgetItem;
    // Not text-editable: a click on the check mark is the edit, and it arrives in
    // onEntryItemChanged() like a typed value.
    active->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    active->setCheckState(entry.active ? Qt::Checked : Qt::Unchecked);
    m_entriesTable->setItem(row, ActiveColumn, active);
    // A stored source wins, so the text from displayEntry() appears just for entries that have
    // none.
    m_entriesTable->setItem(row, SourceColumn, readOnlyItem(entry.source.isEmpty() ? shown.source : entry.source));
}

LightPaletteEntry PaletteEditorWindow::displayEntry(const LightPaletteEntry &entry) const
{
    LightPaletteEntry shown = entry;
    if (!m_patch) {
        shown.source = text("No patch");
        return shown;
    }
    ResolvedParameter resolved;
    // The patch's current fixture name replaces the stored one. If the parameter does not resolve,
    // the stored name stays and the error becomes the source text, which setEntryRow() shows when
    // the entry has no source of its own.
    if (m_patch->resolveParameter(entry.fixtureUuid, entry.parameterName, &resolved)) {
        shown.fixtureName = resolved.fixtureName;
        shown.source.clear();
    } else {
        shown.source = resolved.error;
    }
    return shown;
}

QString PaletteEditorWindow::selectedFixtureUuid() const
{
    // An empty result means no fixture is chosen, and the callers check for that.
    return m_fixtureCombo->currentIndex() >= 0 ? m_fixtureCombo->currentData().toString() : QString();
}

QString PaletteEditorWindow::selectedGroupUuid() const
{
    return m_groupCombo->currentIndex() >= 0 ? m_groupCombo->currentData().toString() : QString();
}

QStringList PaletteEditorWindow::fixturesOfGroup(const QString &groupUuid) const
{
    if (!m_patch)
        return {};
    return m_patch->groupManager()->fixturesOfGroup(groupUuid);
}

QStringList PaletteEditorWindow::parameterNamesOfFixture(const QString &fixtureUuid) const
{
    QStringList names;
    if (!m_patch)
        return names;
    const FixtureInstance *fixture = m_patch->findFixture(fixtureUuid);
    // An unknown fixture and one without a selected mode both end in an empty list.
    const FixtureMode *mode = fixture ? fixture->selectedMode() : nullptr;
    if (!mode)
        return names;
    for (const FixtureChannel &channel : mode->channels) {
        const QString name = channel.effectiveParameterName();
        // Channels without a name are skipped. Repeated names stay in; refreshParameterChoices()
        // removes them.
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

void PaletteEditorWindow::addEntryFromForm()
{
    if (!m_patch)
        return;
    const QString parameter = m_parameterCombo->currentText().trimmed();
    if (parameter.isEmpty())
        return;

    QStringList fixtures;
    QString groupUuid;
    QString groupName;
    // A group is expanded into its fixtures now: each gets its own entry, which notes the group's
    // uuid and name. Fixtures that join the group later are not added to the palette by this.
    if (m_sourceCombo->currentText() == text("Group")) {
        groupUuid = selectedGroupUuid();
        if (groupUuid.isEmpty())
            return;
        fixtures = fixturesOfGroup(groupUuid);
        groupName = m_patch->groupManager()->group(groupUuid).name;
    } else {
        const QString fixtureUuid = selectedFixtureUuid();
        if (!fixtureUuid.isEmpty())
            fixtures.append(fixtureUuid);
    }

    // 45 in the spin box becomes 0.45.
    const double value = std::clamp(m_valueSpin->value() / 100.0, 0.0, 1.0);
    for (const QString &fixtureUuid : std::as_const(fixtures)) {
        LightPaletteEntry entry;
        entry.fixtureUuid = fixtureUuid;
        // Left at 0 for setEntryRow() to fill from the patch during the refresh below.
        entry.fixtureId = 0;
        entry.groupUuid = groupUuid;
        entry.groupName = groupName;
        entry.parameterName = parameter;
        entry.normalizedValue = value;
        entry.active = true;
        entry.source = QStringLiteral("PaletteEditor");
        entry.updatedAt = QDateTime::currentDateTime();
        m_palette.addEntry(entry);
    }
    refresh();
}

void PaletteEditorWindow::removeSelectedEntries()
{
    QItemSelectionModel *selection = m_entriesTable->selectionModel();
    if (!selection)
        return;
    QList<int> rows;
    for (const QModelIndex &index : selection->selectedIndexes()) {
        // Several selected cells in one row still count as a single row to remove.
        if (!rows.contains(index.row()))
            rows.append(index.row());
    }
    // Highest row first: with rows 1 and 3 selected, removing 1 first would move the entry at 3 to
    // 2, and the second removal would miss it.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    // By row: the entry shown there is the one removed, whatever its key.
    for (int row : std::as_const(rows)) {
        if (row >= 0 && row < m_palette.entries.size())
            m_palette.entries.removeAt(row);
    }
    refresh();
}

void PaletteEditorWindow::clearEntries()
{
    m_palette.entries.clear();
    refresh();
}

void PaletteEditorWindow::onEntryItemChanged(QTableWidgetItem *item)
{
    // Fills do not arrive here, as refreshEntriesTable() blocks the signal; m_updating covers the
    // rest of a refresh.
    if (!item || m_updating || !item->tableWidget())
        return;
    const int row = item->row();
    const int column = item->column();
    if (row < 0 || row >= m_palette.entries.size())
        return;

    if (column == ValueColumn || column == ActiveColumn) {
        QList<int> rows;
        const QList<QTableWidgetItem *> selected = m_entriesTable->selectedItems();
        // An edit inside the selection goes to each selected cell of that column: with the value
        // cells of rows 1, 2 and 4 selected, typing 50 in row 2 sets all three to 0.5. An edit
        // outside the selection changes its own row alone.
        if (selected.contains(item)) {
            for (const QTableWidgetItem *other : selected) {
                if (other->column() == column)
                    rows.append(other->row());
            }
        } else {
            rows.append(row);
        }

        double value = 0.0;
        if (column == ValueColumn) {
            QString typed = item->text();
            typed.remove(QLatin1Char('%'));
            bool ok = false;
            const double number = typed.trimmed().toDouble(&ok);
            if (!ok)
                return;
            value = number / 100.0;
            value = value > 0.0 ? std::min(value, 1.0) : 0.0;
        }
        const bool active = item->checkState() == Qt::Checked;
        const QDateTime now = QDateTime::currentDateTime();
        for (int target : std::as_const(rows)) {
            if (target < 0 || target >= m_palette.entries.size())
                continue;
            LightPaletteEntry &entry = m_palette.entries[target];
            if (column == ValueColumn)
                entry.normalizedValue = value;
            else
                entry.active = active;
            entry.updatedAt = now;
        }
        refreshAfterEdit();
        return;
    }
    if (column != ParameterColumn)
        return;

    const QString name = item->text().trimmed();
    if (name.isEmpty()) {
        // An entry without a parameter would apply to nothing: keep the name.
        refreshAfterEdit();
        return;
    }
    // Works on a copy, because the new name may belong to another entry of the same fixture and
    // the list must not change before that is known.
    LightPaletteEntry entry = m_palette.entries.at(row);
    entry.parameterName = name;
    entry.updatedAt = QDateTime::currentDateTime();
    const int other = m_palette.indexOfEntry(entry.fixtureUuid, entry.parameterName);
    // Finding the entry's own row means the name did not really change, so it is stored in place.
    if (other < 0 || other == row) {
        m_palette.entries[row] = entry;
    } else {
        // The edited entry takes over the other one's place and its own row goes. The write has to
        // come first: if row 1 now matches row 3, removing row 1 would shift the target to 2 and
        // make the index stale.
        m_palette.entries[other] = entry;
        m_palette.entries.removeAt(row);
        qCDebug(lcLight) << "[PaletteEditorWindow] merged duplicate entry" << entry.fixtureUuid
                         << entry.parameterName;
    }
    refreshAfterEdit();
}

// A waiting rebuild runs once control is back in the event loop. The window is the timer's context
// object, so the rebuild is dropped if the window is destroyed first.
void PaletteEditorWindow::refreshAfterEdit()
{
    // Rebuilding the rows under an open cell editor would pull it away while
    // it commits: the rebuild then waits for the editor to close.
    if (ViewState::isEditing(m_entriesTable))
        QTimer::singleShot(0, this, [this] { refresh(); });
    else
        refresh();
}

bool PaletteEditorWindow::isBatchEditableCell(const QModelIndex &index) const
{
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return false;
    // These are the columns applyBatchValue() has a case for; the two have to be changed together.
    return index.column() == ParameterColumn || index.column() == ValueColumn || index.column() == ActiveColumn;
}

bool PaletteEditorWindow::applyBatchValue(const QModelIndex &index, const QVariant &value)
{
    if (!index.isValid() || m_updating || index.row() >= m_palette.entries.size())
        return false;
    // Edits a copy, so a value that is refused below leaves the entry and its time stamp
    // untouched.
    LightPaletteEntry entry = m_palette.entries.at(index.row());
    const QString typed = value.toString();
    switch (index.column()) {
    case ValueColumn: {
        double level = 0.0;
        if (!parsePercentValue(typed, &level, true))
            return false;
        entry.normalizedValue = level;
        break;
    }
    case ActiveColumn: {
        bool active = true;
        // Text that cannot be read as a boolean switches the entry on instead of being refused.
        entry.active = parseBooleanValue(typed, &active) ? active : true;
        break;
    }
    case ParameterColumn:
        entry.parameterName = typed.trimmed();
        if (entry.parameterName.isEmpty())
            return false;
        break;
    default:
        return false;
    }
    entry.updatedAt = QDateTime::currentDateTime();
    // Unlike onEntryItemChanged(), this does not look for another entry with the same fixture and
    // parameter after a rename.
    m_palette.entries[index.row()] = entry;
    // Put off until control returns to the event loop, so a caller stepping through several cells
    // finds each row still in place. Each accepted cell queues a pass of its own.
    QTimer::singleShot(0, this, [this] {
        m_palette.normalizeEntries();
        refresh();
    });
    return true;
}

} // namespace Orvalis::Light
