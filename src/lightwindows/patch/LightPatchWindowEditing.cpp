// Editing the patch sheet: cell edits, choosers, deletion, context menu.

#include "lightwindows/patch/LightPatchWindow.h"

#include "base/Logging.h"
#include "core/WindowDialogs.h"
#include "light/model/FixtureGroupManager.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/render/LightController.h"
#include "lightwindows/common/LightTableOperatorSelection.h"
#include "lightwindows/patch/FixtureEditorWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDebug>
#include <QKeyEvent>
#include <QMenu>
#include <QSet>
#include <QTableWidget>

#include <algorithm>
#include <functional>

namespace Orvalis::Light {

namespace {

// Column positions of the sheet as this file uses them. The edit switch, the double-click switch
// and the uuid lookup all go by these numbers, so a column moved in the table has to be moved here
// as well.
constexpr int PatchSheetKind = 0;
constexpr int LastSheetColumn = 12;
constexpr int IdColumn = 0;
constexpr int NameColumn = 1;
constexpr int GroupColumn = 2;
constexpr int ModeColumn = 5;
constexpr int UniverseColumn = 6;
constexpr int AddressColumn = 7;
constexpr int EnabledColumn = 10;
constexpr int NotesColumn = 12;

// Holds the sheet's open cell chooser, a window of its own without a
// parent: one at a time, and deleted with the patch window.
class CellChooserHolder : public QObject
{
public:
    explicit CellChooserHolder(QObject *window)
        : QObject(window)
    {
    }
    ~CellChooserHolder() override
    {
        // The pointer is already null when the chooser deleted itself on closing. Otherwise the
        // filter comes off first, because deleting a widget still sends events, and they would
        // reach this holder halfway through its own destruction.
        if (m_chooser) {
            m_chooser->removeEventFilter(this);
            delete m_chooser.data();
        }
    }

    // Takes charge of a new chooser and deletes the previous one at once, so two never stay open
    // together. Passing the chooser already held keeps it alive.
    void hold(QComboBox *chooser)
    {
        if (m_chooser && m_chooser != chooser) {
            m_chooser->removeEventFilter(this);
            delete m_chooser.data();
        }
        m_chooser = chooser;
        chooser->installEventFilter(this);
    }

    // Closes the chooser that is open and still waits for a choice.
    void closeOpen()
    {
        // A chooser whose choice was made is already hidden and queued for deletion by
        // showCellChooser, so it is left alone here.
        if (m_chooser && !m_chooser->property("choiceMade").toBool())
            m_chooser->close();
    }

    static CellChooserHolder *find(QObject *window)
    {
        // The class has no Q_OBJECT macro, so findChild and qobject_cast cannot tell it from other
        // children; dynamic_cast can.
        for (QObject *child : window->children()) {
            if (auto *holder = dynamic_cast<CellChooserHolder *>(child))
                return holder;
        }
        return nullptr;
    }

    // Creates the holder on first use as a child of the window, which then owns it. Callers that
    // only want to look should use find, which creates nothing.
    static CellChooserHolder *of(QObject *window)
    {
        CellChooserHolder *holder = find(window);
        return holder ? holder : new CellChooserHolder(window);
    }

protected:
    // Escape, or the operator turning to another window, closes it unchosen.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Once the choice is made, hiding the chooser can itself deactivate it. The property check
        // keeps that from queuing a second close.
        if (watched == m_chooser && !m_chooser->property("choiceMade").toBool()) {
            const bool escape = event->type() == QEvent::KeyPress
                && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
            // Not while its own list is open, nor while it is being destroyed
            // (hidden by then).
            const bool left = event->type() == QEvent::WindowDeactivate && m_chooser->isVisible()
                && !QApplication::activePopupWidget();
            if (escape || left) {
                // The close is queued so that the chooser is not closed while it is still handling
                // this event; if it is deleted before then, Qt drops the call. Escape is swallowed
                // by returning true, while a deactivation goes on to the chooser.
                QMetaObject::invokeMethod(m_chooser.data(), &QWidget::close, Qt::QueuedConnection);
                return escape;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Held as a widget: a chooser being destroyed still sends events (it
    // hides), and by then it is no longer a combo box.
    QPointer<QWidget> m_chooser;
};

// The fixture's uuid is kept as user data on the item in the ID column, so a row can be matched to
// its fixture whatever the cell texts say. A missing table or item gives an empty string.
QString rowFixtureUuid(const QTableWidget *table, int row)
{
    const QTableWidgetItem *item = table ? table->item(row, IdColumn) : nullptr;
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// The result points into the list passed in, so the caller must keep that list alive and unchanged
// while using it. That is why callers store patchSheetFixtures() in a local first instead of
// passing the temporary.
const FixtureInstance *findFixture(const QList<FixtureInstance> &fixtures, const QString &uuid)
{
    const auto it = std::find_if(fixtures.cbegin(), fixtures.cend(),
                                 [&uuid](const FixtureInstance &fixture) { return fixture.uuid == uuid; });
    return it == fixtures.cend() ? nullptr : &*it;
}

// Asks whether to take the fixtures out of the patch; on Yes removes them
// and drops them from the selection and the programmer. -1 when the
// operator said no, else the number removed.
int removeFixturesAfterQuestion(QWidget *window, LightPatch *patch, LightSelectionManager *selection,
                                const QStringList &uuids)
{
    WindowDialog question;
    question.icon = QMessageBox::Question;
    question.title = LightPatchWindow::tr("Supprimer du patch");
    question.text = uuids.size() == 1
        ? LightPatchWindow::tr("Supprimer la fixture '%1' du patch ?").arg(patch->fixture(uuids.first()).displayName())
        : LightPatchWindow::tr("Supprimer %1 fixtures du patch ?").arg(uuids.size());
    question.buttons = QMessageBox::Yes | QMessageBox::No;
    question.defaultButton = QMessageBox::NoButton;
    question.textFormat = Qt::PlainText; // fixture names are the operator's
    // Anything but Yes, including closing the dialog, counts as no.
    if (WindowDialogs::ask(window, question) != QMessageBox::Yes)
        return -1;

    const int removed = patch->removeFixtures(uuids);
    // When the patch removed nothing, the selection and the programmer stay untouched. Otherwise
    // both are cleared for every uuid requested, not just for as many as the count says.
    if (removed < 1)
        return removed;
    if (selection)
        selection->removeFixtures(uuids);
    if (LightProgrammer *programmer = LightController::instance()->programmer()) {
        for (const QString &uuid : uuids)
            programmer->clearFixture(uuid);
    }
    return removed;
}

} // namespace

// Carries a changed cell into the patch. The refresh flag makes it return early, so cells written
// while the flag is set are not taken for operator edits.
void LightPatchWindow::handleTableCellChanged(int row, int column)
{
    if (m_sheetRefreshing || !m_sheetTable || row < 0 || row >= m_sheetTable->rowCount())
        return;
    const QTableWidgetItem *item = m_sheetTable->item(row, column);
    if (!item)
        return;
    const QString text = item->text();

    // One typed value goes to every cell of the column the operator selected
    // in the sheet; rows shown selected for the light selection made
    // elsewhere keep their values.
    QSet<int> rowSet{row};
    // The edited row is in the set from the start, selected or not. Editing row 4 with rows 2 and
    // 7 selected in the same column gives rows 2, 4 and 7; cells selected in other columns add
    // nothing.
    for (const QModelIndex &index : operatorSelectedIndexes(m_sheetTable)) {
        if (index.column() == column)
            rowSet.insert(index.row());
    }
    if (rowSet.size() < 2) {
        applyPatchCellEdit(row, column, text);
        return;
    }
    // A QSet has no defined order. Sorting hands the rows to the batch edit from top to bottom, so
    // a policy that depends on position gets the same input each time.
    QList<int> rows(rowSet.cbegin(), rowSet.cend());
    std::sort(rows.begin(), rows.end());
    if (!applyPatchBatchEdit(column, text, rows))
        refreshPatchSheet(); // puts the patch's values back
}

// Single-cell form of the batch edit: the same checks run on a list of one row. A refused edit
// redraws the sheet, since the cell may still show the rejected text.
void LightPatchWindow::applyPatchCellEdit(int row, int column, const QString &text)
{
    if (m_sheetRefreshing)
        return;
    if (!applyPatchBatchEdit(column, text, {row}))
        refreshPatchSheet();
}

// Pairs each row with its fixture's current patch data, in the order given. Rows out of range or
// without a matching fixture are dropped, so the result can be shorter than the input, and later
// steps must index by target and not by row list.
QList<PatchBatchEditRow> LightPatchWindow::collectPatchBatchEditRows(const QList<int> &rows, int column) const
{
    QList<PatchBatchEditRow> targets;
    if (!m_sheetTable)
        return targets;
    const QList<FixtureInstance> fixtures = patchSheetFixtures();
    for (int row : rows) {
        if (row < 0 || row >= m_sheetTable->rowCount())
            continue;
        const FixtureInstance *fixture = findFixture(fixtures, rowFixtureUuid(m_sheetTable, row));
        if (!fixture)
            continue;
        PatchBatchEditRow target;
        target.row = row;
        target.fixtureUuid = fixture->uuid;
        target.userNumber = fixture->userNumber;
        target.footprint = fixture->effectiveFootprint();
        target.dmxAddress = fixture->dmxAddress;
        target.universe = fixture->universe;
        target.column = column;
        if (column >= 0 && column < m_sheetTable->columnCount()) {
            // This is the text now in the cell. For a cell the operator has just edited, it is
            // already the new text, while the other fields still come from the patch.
            if (const QTableWidgetItem *cell = m_sheetTable->item(row, column))
                target.value = cell->text();
        }
        targets.append(target);
    }
    return targets;
}

// Turns one typed value into one value per row by the column's policy, builds changed copies of
// the fixtures, and hands them to the patch in a single update. False means that nothing was taken
// over, and the callers shown here that edit cells then redraw the sheet.
bool LightPatchWindow::applyPatchBatchEdit(int column, const QString &value, const QList<int> &rows)
{
    if (!m_sheetTable || !m_patch || rows.isEmpty())
        return false;
    const int policy = patchColumnEditPolicy(PatchSheetKind, column);
    if (policy == BatchEditPolicy::Forbidden) {
        qWarning() << "[BatchEdit] forbidden column" << column;
        return false;
    }
    const QList<PatchBatchEditRow> targets = collectPatchBatchEditRows(rows, column);
    if (targets.isEmpty())
        return false;

    QString error;
    const QList<QVariant> values = applyBatchEditValue(policy, value, targets, &error);
    // Values and targets are matched by index below, so a result of any other length is treated as
    // a failure and the whole edit is dropped.
    if (values.size() != targets.size()) {
        qWarning().noquote() << "[BatchEdit]" << error << "column=" << column << "value=" << value;
        return false;
    }

    const QList<FixtureInstance> fixtures = patchSheetFixtures();
    QList<FixtureInstance> before;
    QList<FixtureInstance> after;
    // Inside the switch, continue goes to the next target and leaves this fixture out of the
    // update, while break keeps it in. One bad row therefore does not stop the others.
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const PatchBatchEditRow &target = targets.at(i);
        const FixtureInstance *original = findFixture(fixtures, target.fixtureUuid);
        if (!original)
            continue;
        FixtureInstance fixture = *original;
        const QVariant &cellValue = values.at(i);
        const QString &uuid = fixture.uuid;
        switch (column) {
        case IdColumn: {
            const int number = cellValue.toInt();
            // A value that cannot be read as a number converts to 0, so this test rejects text as
            // well as zero and negative numbers.
            if (number <= 0)
                continue;
            qCDebug(lcLight).noquote() << "[BatchEdit] Fixture ID" << uuid << "old=" << fixture.userNumber
                                       << "new=" << number;
            fixture.userNumber = number;
            break;
        }
        case NameColumn: {
            const QString name = cellValue.toString().trimmed();
            // A blank name keeps the old one. The fixture still goes into the update unchanged, so
            // the refresh after it restores the name in the cell.
            if (!name.isEmpty())
                fixture.name = name;
            break;
        }
        case GroupColumn: {
            const QString text = cellValue.toString();
            const QString group = groupUuidForName(text);
            // groupUuidForName gives an empty result both for blank text and for a name it does
            // not find. Blank text means taking the fixture out of its group; an unknown name
            // skips the row instead of silently ungrouping it.
            if (group.isEmpty() && !text.trimmed().isEmpty()) {
                qWarning().noquote() << "[BatchEdit] unknown group" << text;
                continue;
            }
            fixture.groupUuid = group;
            break;
        }
        case ModeColumn: {
            const QString name = cellValue.toString().trimmed();
            const QList<FixtureMode> &modes = fixture.definition.modes;
            // The name is looked up in this fixture's own modes, ignoring case. In a mixed
            // selection, fixtures that have the mode change and the rest are skipped.
            const auto mode = std::find_if(modes.cbegin(), modes.cend(), [&name](const FixtureMode &candidate) {
                return candidate.name.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (mode == modes.cend()) {
                qWarning().noquote() << "[BatchEdit] incompatible mode" << name << "for" << uuid;
                continue;
            }
            // Index, name and footprint describe the same mode and must change together; a stale
            // footprint would give the wrong channel count for the new mode.
            fixture.selectedModeIndex = int(mode - modes.cbegin());
            fixture.modeName = mode->name;
            fixture.footprint = mode->footprint;
            break;
        }
        case UniverseColumn: {
            const int universe = cellValue.toInt();
            // Universes count from 1. With values 3 and 40000 for two rows, the first is kept and
            // the second is logged and skipped.
            if (universe < 1 || universe > 32768) {
                qWarning().noquote() << "[BatchEdit] invalid DMX universe" << universe << "fixture=" << uuid
                                     << "row=" << target.row << "caller="
                                     << "bool Orvalis::Light::LightPatchWindow::applyPatchBatchEdit(int, const "
                                        "QString&, const QList<int>&)";
                continue;
            }
            fixture.universe = universe;
            break;
        }
        case AddressColumn: {
            const int address = cellValue.toInt();
            // Only the start channel is checked here, so 512 passes and 513 does not. Whether the
            // whole footprint fits is not tested at this point.
            if (address < 1 || address > 512) {
                qWarning().noquote() << "[BatchEdit] invalid DMX address" << address;
                continue;
            }
            fixture.dmxAddress = address;
            qCDebug(lcLight).noquote() << "[BatchEdit] Address by footprint" << uuid << "footprint=" << target.footprint
                                       << "newAddress=" << address;
            break;
        }
        case EnabledColumn:
            fixture.enabled = cellValue.toBool();
            break;
        case NotesColumn:
            fixture.notes = cellValue.toString();
            break;
        default:
            qWarning() << "[BatchEdit] forbidden column" << column;
            continue;
        }
        // Both lists grow together and only for accepted rows, so the old record of each changed
        // fixture is at hand when group membership is synchronised.
        before.append(*original);
        after.append(fixture);
    }
    // Every row was rejected, so the patch is not called and the caller restores the sheet.
    if (after.isEmpty())
        return false;

    qCDebug(lcLight).noquote() << "[BatchEdit] table=PatchSheet" << "column=" << column << "policy=" << policy
                               << "input=" << value << "selectedCount=" << rows.size();

    QStringList errors;
    // While the patch updates, cell changes that reach handleTableCellChanged or
    // applyPatchCellEdit must not start another edit. The flag is cleared before the refresh and
    // the messages that follow.
    m_sheetRefreshing = true;
    const bool ok = m_patch->updateFixtures(after, &errors);
    m_sheetRefreshing = false;
    if (ok) {
        // Group member lists are touched only after the patch has accepted the records, so a
        // refused update cannot leave them pointing at a group the fixture never got.
        syncGroupMembershipAfterBatchEdit(before, after);
        validateAndRefresh();
    } else if (!errors.isEmpty()) {
        showMessages(errors);
    }
    return ok;
}

// A fixture's group is stored twice, in its own record and in the group's member list. This brings
// the lists in line with the records, using the earlier copies because the patch already holds the
// new group by now.
void LightPatchWindow::syncGroupMembershipAfterBatchEdit(const QList<FixtureInstance> &before,
                                                         const QList<FixtureInstance> &after)
{
    if (!m_patch)
        return;
    FixtureGroupManager *groups = m_patch->groupManager();
    for (const FixtureInstance &changed : after) {
        const FixtureInstance *earlier = findFixture(before, changed.uuid);
        if (!earlier || earlier->groupUuid == changed.groupUuid)
            continue;
        // An empty uuid means no group. Going from none to a group only adds, going from a group
        // to none only removes, and moving between groups does both, the old one first.
        if (!earlier->groupUuid.isEmpty())
            groups->removeFixtureFromGroup(earlier->groupUuid, changed.uuid);
        if (!changed.groupUuid.isEmpty())
            groups->addFixtureToGroup(changed.groupUuid, changed.uuid);
        qCDebug(lcLight).noquote() << "[BatchEdit] group membership updated" << changed.uuid << "from"
                                   << earlier->groupUuid << "to" << changed.groupUuid;
    }
}

// Matches the trimmed name without regard to case and returns the first hit, so if two groups
// differ only in case, the earlier one in the manager's list wins. Empty means blank text, no
// patch or no match.
QString LightPatchWindow::groupUuidForName(const QString &text) const
{
    const QString name = text.trimmed();
    if (name.isEmpty() || !m_patch)
        return {};
    for (const FixtureGroup &group : m_patch->groupManager()->groups()) {
        if (group.name.compare(name, Qt::CaseInsensitive) == 0)
            return group.uuid;
    }
    return {};
}

// Chooses how a cell is edited: free values in place in the table, group and mode through a
// chooser that offers only existing entries. Other columns ignore the double click.
void LightPatchWindow::handleTableCellDoubleClicked(int row, int column)
{
    if (m_sheetRefreshing || !m_sheetTable || row < 0 || row >= m_sheetTable->rowCount() || column > LastSheetColumn)
        return;
    switch (column) {
    case IdColumn:
    case NameColumn:
    case UniverseColumn:
    case AddressColumn:
    case EnabledColumn:
    case NotesColumn:
        m_sheetTable->edit(m_sheetTable->model()->index(row, column));
        break;
    case GroupColumn:
        openGroupCellChooser(row, column);
        break;
    case ModeColumn:
        openModeCellChooser(row, column);
        break;
    default:
        break;
    }
}

namespace {

// Shows a filled chooser below its cell; the first choice (also of the
// entry already current) runs apply, then the chooser goes away.
void showCellChooser(QObject *window, QTableWidget *table, int row, int column, QComboBox *chooser,
                     const std::function<void(QComboBox *)> &apply)
{
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setMinimumWidth(200);
    // The chooser has no parent, so its position must be in screen coordinates. The cell rectangle
    // is relative to the viewport and is mapped from there, not from the table.
    const QRect cell = table->visualRect(table->model()->index(row, column));
    chooser->move(table->viewport()->mapToGlobal(cell.bottomLeft()));
    CellChooserHolder::of(window)->hold(chooser);

    // Runs for either signal below. The property is set before apply, so a second signal, or an
    // event caused by apply itself, finds the choice already made and does nothing.
    const auto choose = [chooser, apply] {
        if (chooser->property("choiceMade").toBool())
            return;
        chooser->setProperty("choiceMade", true);
        apply(chooser);
        chooser->hide();
        chooser->deleteLater(); // it is still sending
    };
    // Picking a different entry emits both signals, and picking the current entry again emits only
    // activated, so both are needed. Callers must set the starting index before this point, or
    // that preset would count as the choice. With the window as context, the connections end when
    // it is destroyed.
    QObject::connect(chooser, &QComboBox::currentIndexChanged, window, choose);
    QObject::connect(chooser, &QComboBox::activated, window, choose);
    WindowDialogs::showChooser(chooser);
}

} // namespace

// Builds the list of groups for one fixture. The callback keeps the uuid and not the row, because
// the sheet may be refreshed or reordered before the operator chooses.
void LightPatchWindow::openGroupCellChooser(int row, int column)
{
    const QString uuid = rowFixtureUuid(m_sheetTable, row);
    if (uuid.isEmpty() || !m_patch)
        return;
    const QList<FixtureInstance> fixtures = patchSheetFixtures();
    const FixtureInstance *fixture = findFixture(fixtures, uuid);
    if (!fixture)
        return;

    auto *chooser = new QComboBox;
    chooser->setObjectName(QStringLiteral("patchSheetGroupChooser"));
    chooser->addItem(tr("No Group"), QString());
    for (const FixtureGroup &group : m_patch->groupManager()->groups())
        chooser->addItem(group.name, group.uuid);
    // Entry 0 carries an empty uuid and so matches a fixture without a group. It is also the
    // fallback when the fixture's group is no longer in the list.
    int current = 0;
    for (int i = 0; i < chooser->count(); ++i) {
        if (chooser->itemData(i).toString() == fixture->groupUuid) {
            current = i;
            break;
        }
    }
    chooser->setCurrentIndex(current);
    showCellChooser(this, m_sheetTable, row, column, chooser,
                    [this, uuid](QComboBox *box) { applyGroupCellChoice(uuid, box); });
}

void LightPatchWindow::openModeCellChooser(int row, int column)
{
    const QString uuid = rowFixtureUuid(m_sheetTable, row);
    if (uuid.isEmpty() || !m_patch)
        return;
    const QList<FixtureInstance> fixtures = patchSheetFixtures();
    const FixtureInstance *fixture = findFixture(fixtures, uuid);
    if (!fixture)
        return;
    if (!fixture->definition.isValid()) {
        qWarning().noquote() << "LightPatchWindow: mode change failed - missing fixture definition" << uuid;
        return;
    }

    auto *chooser = new QComboBox;
    chooser->setObjectName(QStringLiteral("patchSheetModeChooser"));
    const QList<FixtureMode> &modes = fixture->definition.modes;
    // Each entry carries its mode index as data, which applyModeCellChoice reads back. A mode
    // named Basic with footprint 8 shows as "Basic (8 ch)".
    for (int i = 0; i < modes.size(); ++i)
        chooser->addItem(QStringLiteral("%1 (%2 ch)").arg(modes.at(i).name).arg(modes.at(i).footprint), i);
    // An index past the end of the mode list shows no current entry instead of a wrong one.
    chooser->setCurrentIndex(fixture->selectedModeIndex < modes.size() ? fixture->selectedModeIndex : -1);
    showCellChooser(this, m_sheetTable, row, column, chooser,
                    [this, uuid](QComboBox *box) { applyModeCellChoice(uuid, box); });
}

// Works on the patch as it is at the moment of choice, looking the fixture up again, since it may
// have been changed or removed while the chooser was open. An unchanged group writes nothing, but
// the chooser is hidden and the sheet refreshed in each case.
void LightPatchWindow::applyGroupCellChoice(const QString &fixtureUuid, QComboBox *chooser)
{
    if (!chooser)
        return;
    const QString group = chooser->currentData().toString();
    const QList<FixtureInstance> fixtures = patchSheetFixtures();
    const FixtureInstance *found = findFixture(fixtures, fixtureUuid);
    if (m_patch && found && group != found->groupUuid) {
        FixtureInstance fixture = *found;
        const QString previous = fixture.groupUuid;
        fixture.groupUuid = group;
        // The member lists follow only a record the patch took.
        if (m_patch->replaceFixture(fixture)) {
            FixtureGroupManager *groups = m_patch->groupManager();
            if (!previous.isEmpty())
                groups->removeFixtureFromGroup(previous, fixtureUuid);
            if (!group.isEmpty())
                groups->addFixtureToGroup(group, fixtureUuid);
            qCDebug(lcLight).noquote() << "LightPatchWindow: group changed from table" << fixtureUuid << "to"
                                       << chooser->currentText();
        }
    }
    chooser->hide();
    validateAndRefresh();
}

void LightPatchWindow::applyModeCellChoice(const QString &fixtureUuid, QComboBox *chooser)
{
    if (!chooser)
        return;
    bool ok = false;
    // Without a current entry the data is invalid and ok becomes false. Without that flag it would
    // read as 0 and select the first mode.
    const int index = chooser->currentData().toInt(&ok);
    const QList<FixtureInstance> fixtures = patchSheetFixtures();
    const FixtureInstance *found = findFixture(fixtures, fixtureUuid);
    if (m_patch && found && ok && index != found->selectedModeIndex) {
        FixtureInstance fixture = *found;
        fixture.selectedModeIndex = index;
        if (index >= 0 && index < fixture.definition.modes.size()) {
            fixture.footprint = fixture.definition.modes.at(index).footprint;
            fixture.modeName = fixture.definition.modes.at(index).name;
        }
        m_patch->replaceFixture(fixture); // refused past channel 512, keeping the fixture
        // The last channel used is address + footprint - 1, so a sum of 513 still fits. Address
        // 500 with 13 channels ends at 512; with 14 channels it would need 513.
        if (fixture.dmxAddress + fixture.effectiveFootprint() > 513) {
            qWarning().noquote() << "LightPatchWindow: mode changed from table" << fixtureUuid
                                 << "new mode exceeds 512 channels";
        } else {
            qCDebug(lcLight).noquote() << "LightPatchWindow: mode changed from table" << fixtureUuid << "to"
                                       << chooser->currentText();
        }
    }
    chooser->hide();
    validateAndRefresh();
}

void LightPatchWindow::closeCellChooser()
{
    // Uses find so that closing does not create a holder when no chooser was ever opened.
    if (CellChooserHolder *holder = CellChooserHolder::find(this))
        holder->closeOpen();
}

// Delete and Backspace on the table or its viewport start the deletion question. Returning true
// keeps the table from handling the key as well.
bool LightPatchWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (m_sheetTable && (watched == m_sheetTable || watched == m_sheetTable->viewport())
        && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            onDeleteSelectedClicked();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Removes all selected fixtures after one question; the key filter and the context menu both end
// here. It reads the selection afresh, so callers need not pass it.
void LightPatchWindow::onDeleteSelectedClicked()
{
    qCDebug(lcLight) << "[PatchSheet] Delete Selected clicked";
    if (!m_sheetTable || !m_patch)
        return;
    // Not while a cell editor holds the focus. A table that never had the
    // focus has no focus child: nothing is being edited then.
    const QWidget *focus = m_sheetTable->focusWidget();
    if (focus && focus != m_sheetTable && focus != m_sheetTable->viewport())
        return;

    const QStringList uuids = selectedPatchSheetFixtureUuids();
    qCDebug(lcLight) << "[PatchSheet] selected fixtures for deletion" << uuids;
    if (uuids.isEmpty()) {
        updatePatchSheetButtons();
        refreshPatchSheetLibrarySelectionInfo();
        return;
    }
    const int removed = removeFixturesAfterQuestion(this, m_patch, m_selectionManager, uuids);
    // A negative result means the operator declined, so nothing changed and nothing needs
    // updating. Zero means the answer was yes but the patch removed none.
    if (removed < 0)
        return;
    if (removed < 1) {
        updatePatchSheetButtons();
        return;
    }
    qCDebug(lcLight) << "[PatchSheet] delete completed" << removed;
    updatePatchSheetButtons();
    refreshPatchSheetLibrarySelectionInfo();
}

// Acts on the current fixture only, even when several are selected, unlike
// onDeleteSelectedClicked.
void LightPatchWindow::removeSelectedFixture()
{
    qCDebug(lcLight).noquote() << "[LightUI] Button clicked:" << "btnLightPatchDeleteFixture";
    const QString uuid = currentPatchSheetFixtureUuid();
    if (uuid.isEmpty() || !m_patch)
        return;
    qCDebug(lcLight).noquote() << "LightPatchWindow: remove fixture requested" << uuid;
    if (removeFixturesAfterQuestion(this, m_patch, m_selectionManager, {uuid}) < 0)
        return;
    updatePatchSheetButtons();
    refreshPatchSheetLibrarySelectionInfo();
}

void LightPatchWindow::onPatchSheetContextMenuRequested(const QPoint &)
{
    if (!m_sheetTable)
        return;
    // Both are read before the menu opens, so edit and replace act on what was current or selected
    // at that time. The two can differ: editing needs a current fixture, while replacing and
    // deleting need a selection.
    const QString current = currentPatchSheetFixtureUuid();
    const QStringList selected = selectedPatchSheetFixtureUuids();

    QMenu menu(this);
    QAction *edit = menu.addAction(tr("Editer projecteur"));
    QAction *replace = menu.addAction(tr("Remplacer selection"));
    menu.addSeparator();
    QAction *remove = menu.addAction(tr("Delete Selected"));
    edit->setEnabled(!current.isEmpty());
    replace->setEnabled(!selected.isEmpty());
    remove->setEnabled(!selected.isEmpty());

    // The menu opens at the mouse cursor and not at the point passed with the request. Dismissing
    // it gives a null action.
    QAction *chosen = WindowDialogs::execMenu(&menu, QCursor::pos());
    if (!chosen)
        return;
    if (chosen == edit)
        editPatchedFixtureDefinition(current);
    else if (chosen == replace)
        replaceFixturesWithLibraryDefinition(selected);
    else if (chosen == remove)
        onDeleteSelectedClicked();
}

void LightPatchWindow::onPatchSheetEditFixtureClicked()
{
    qCDebug(lcLight).noquote() << "[LightUI] Button clicked:" << "btnPatchSheetEditDefinition";
    const QStringList selected = selectedPatchSheetFixtureUuids();
    // A single selected fixture opens with its own definition. With none or several there is no
    // one definition to show, so the editor opens without a patched fixture.
    if (selected.size() == 1)
        editPatchedFixtureDefinition(selected.first());
    else
        onOpenFixtureEditor();
}

// Opens the fixture editor on the definition stored with one patched fixture. A uuid no longer in
// the patch, or a fixture without a valid definition, gets a warning and leaves the edit context
// as it was.
void LightPatchWindow::editPatchedFixtureDefinition(const QString &fixtureUuid)
{
    if (!m_patch || fixtureUuid.isEmpty())
        return;
    const FixtureInstance fixture = m_patch->fixture(fixtureUuid);
    if (!m_patch->containsFixture(fixtureUuid) || !fixture.definition.isValid()) {
        WindowDialog warning;
        warning.icon = QMessageBox::Warning;
        warning.title = tr("Patch Sheet");
        warning.text = tr("Fixture invalide ou definition introuvable.");
        warning.buttons = QMessageBox::Ok;
        WindowDialogs::ask(this, warning);
        return;
    }

    FixtureEditorWindow *editor = fixtureEditor();
    // These members record which patched fixture the editor is open for. They are set together, so
    // that none remains from a fixture edited earlier.
    m_editContextActive = true;
    m_editFixtureUuid = fixtureUuid;
    // The id stored on the fixture has priority; the one inside its definition is used only when
    // that is empty.
    m_editDefinitionId = fixture.fixtureDefinitionId.isEmpty() ? fixture.definition.id : fixture.fixtureDefinitionId;
    m_editManufacturer = fixture.manufacturer;
    m_editModel = fixture.model;

    editor->setDefinition(fixture.definition);
    editor->show();
    editor->raise();
    editor->activateWindow();
}

} // namespace Orvalis::Light
