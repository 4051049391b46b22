/*
 * Fills the cue entry table and carries edits made in its cells back into the bound clip. Rows
 * come from the clip's effective cue, and each row's first cell holds the key under which the clip
 * stores that entry, so an edit finds its entry through that key and not through the row number.
 * Edits typed in the table refresh it at once, while batch edits arrive cell by cell and refresh
 * later from the event loop. A palette-linked cue is shown but takes no edits. While the table is
 * being filled, its signals are blocked and m_updating is set, so filling is not mistaken for
 * editing.
 */
#include "lightwindows/cueeditor/LightCueEditor.h"

#include "base/Logging.h"
#include "light/programmer/ProgrammerEntry.h"
#include "lightwindows/common/LightTableBatchEdit.h"
#include "lightwindows/common/LightWindowText.h"
#include "lightwindows/cueeditor/LightCueEditorInputs.h"
#include "lightwindows/strips/ClipLight.h"

#include <QBrush>
#include <QColor>
#include <QItemSelectionModel>
#include <QModelIndex>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <QVariant>

using namespace Orvalis::Light;

namespace {

constexpr int KeyColumn = 0;
constexpr int ValueColumn = 4;
constexpr int FadeInColumn = 5;
// Columns 5 to 8 are the timing columns and must stay adjacent: isEditableColumn tests them as a
// range, and EntryTiming::replace switches on the bare numbers.
constexpr int DelayOutColumn = 8;
constexpr int ActiveColumn = 16;
constexpr int ErrorColumn = 17;
// One more than the last column filled, 18. The inactive colouring in rebuildTable loops up to it
// and needs an item in every column.
constexpr int ColumnCount = 19;

QString editorText(const char *sourceText)
{
    return lightWindowText("LightCueEditor", sourceText);
}

bool isEditableColumn(int column)
{
    return (column >= ValueColumn && column <= DelayOutColumn) || column == ActiveColumn;
}

// A negative time shows as 0. Without a custom time the stored milliseconds are hidden behind the
// word Inherit, which is not translated.
QString timingText(bool custom, int ms)
{
    return custom ? QString::number(std::max(ms, 0)) : QStringLiteral("Inherit");
}

// The entry's stored timing with the pair of one timing column replaced.
struct EntryTiming
{
    int fadeInMs = 0;
    int fadeOutMs = 0;
    int delayInMs = 0;
    int delayOutMs = 0;
    bool customFadeIn = false;
    bool customFadeOut = false;
    bool customDelay = false;

    // The values are matched to the fields by position, so this order must follow the declarations
    // above.
    static EntryTiming of(const ClipLight &clip, const QString &key)
    {
        return {clip.cueEntryFadeInMs(key),  clip.cueEntryFadeOutMs(key), clip.cueEntryDelayInMs(key),
                clip.cueEntryDelayOutMs(key), clip.hasCustomFadeIn(key),  clip.hasCustomFadeOut(key),
                clip.hasCustomDelay(key)};
    }

    // Both delay columns set the one customDelay flag: making delay in inherit makes delay out
    // inherit too, though delayOutMs keeps its number. The default branch stands for column 8, so
    // callers must have ruled out non-timing columns first.
    void replace(int column, bool custom, int ms)
    {
        switch (column) {
        case 5:
            fadeInMs = ms;
            customFadeIn = custom;
            break;
        case 6:
            fadeOutMs = ms;
            customFadeOut = custom;
            break;
        case 7:
            delayInMs = ms;
            customDelay = custom;
            break;
        default:
            delayOutMs = ms;
            customDelay = custom;
            break;
        }
    }

    // The clip's setter takes all seven values together, so a single-column edit has to go through
    // of, replace and writeTo to keep the others.
    void writeTo(ClipLight &clip, const QString &key) const
    {
        clip.setCueEntryTiming(key, fadeInMs, fadeOutMs, delayInMs, delayOutMs, customFadeIn, customFadeOut,
                               customDelay);
    }
};

// The view lays its items out once, after the rebuild, instead of placing
// (and measuring its columns for) every new item as it comes.
struct DeferredLayout : QAbstractItemView
{
    // scheduleDelayedItemsLayout is protected in QAbstractItemView. Naming it through the derived
    // struct gives a base-class member pointer that works on a plain view; no DeferredLayout
    // object is ever created.
    static void schedule(QAbstractItemView *view) { (view->*(&DeferredLayout::scheduleDelayedItemsLayout))(); }
};

const char *trueFalse(bool value)
{
    return value ? "true" : "false";
}

} // namespace

// Empty without a clip or a patch. The effective cue is used, so a palette-linked clip lists the
// entries it resolves to.
QList<LightCueEntryRow> LightCueEditor::buildRows() const
{
    if (!m_clip || !m_patch)
        return {};
    return rowsOf(m_clip->effectiveCue());
}

QList<LightCueEntryRow> LightCueEditor::rowsOf(const LightCue &cue) const
{
    QList<LightCueEntryRow> rows = resolveLightCueRows(cue, m_patch);
    // A row addresses the entry under the key the clip stores it by: a key
    // from a file may differ from the entry key (upper case, a missing
    // fixture or parameter), and edits or a removal must reach that entry,
    // not add another one.
    const QHash<QString, double> stored = m_clip ? m_clip->cueValues() : QHash<QString, double>();
    // For fixture F1 and parameter Dimmer the fallback key is "F1::Dimmer". With no parameter it
    // tries "F1", then "F1::". If none of these is stored, the row keeps the key it came with.
    for (LightCueEntryRow &row : rows) {
        if (stored.contains(row.key))
            continue;
        const QString &parameter = row.entryParameterName;
        const QString whole = parameter.isEmpty() ? row.fixtureUuid
                                                  : row.fixtureUuid + QStringLiteral("::") + parameter;
        if (stored.contains(whole))
            row.key = whole;
        else if (parameter.isEmpty() && stored.contains(row.fixtureUuid + QStringLiteral("::")))
            row.key = row.fixtureUuid + QStringLiteral("::");
    }
    return rows;
}

void LightCueEditor::rebuildTable()
{
    const QList<LightCueEntryRow> rows = buildRows();
    // Items are changed after they are already in the table (check state, colours, key), and each
    // such change would otherwise reach onTableCellChanged as a user edit.
    const QSignalBlocker blocker(m_table);
    m_updating = true;
    const bool fixed = isFixedCue();
    const Qt::ItemFlags readOnly = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const Qt::ItemFlags editable = fixed ? readOnly | Qt::ItemIsEditable : readOnly;
    const QBrush inactiveBrush{QColor(QStringLiteral("#777777"))};
    const QBrush errorBrush{QColor(QStringLiteral("#b00020"))};
    const QString notAvailable = editorText("N/A");
    const QString sourceText = editorText("Palette");
    const QString fixedSourceText = editorText("Fixe");
    const QString actionText = fixed ? editorText("Edit") : editorText("Preview");

    DeferredLayout::schedule(m_table);
    m_table->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const LightCueEntryRow &row = rows.at(r);
        const auto put = [this, r](int column, const QString &text, Qt::ItemFlags flags) {
            auto *item = new QTableWidgetItem(text);
            item->setFlags(flags);
            // The table takes ownership of the item and deletes the one that was in this cell
            // before, so pointers to items do not survive a rebuild.
            m_table->setItem(r, column, item);
            return item;
        };
        QTableWidgetItem *keyItem =
            put(0, row.fixtureId >= 1 ? QStringLiteral("%1 - %2").arg(row.fixtureId).arg(row.fixtureName)
                                      : row.fixtureName,
                readOnly);
        // The edit handlers read the key from here. The visible text, such as "12 - Spot", is only
        // for display.
        keyItem->setData(Qt::UserRole, row.key);
        put(1, row.groupName, readOnly);
        put(2, row.parameterName, readOnly);
        put(3, row.category, readOnly);
        // The level is stored as a fraction and shown as a percentage with one decimal: 0.333
        // becomes "33.3".
        put(4, QString::number(row.normalizedValue * 100.0, 'f', 1), editable);
        put(5, timingText(row.hasCustomFadeIn, row.fadeInMs), editable);
        put(6, timingText(row.hasCustomFadeOut, row.fadeOutMs), editable);
        put(7, timingText(row.hasCustomDelay, row.delayInMs), editable);
        put(8, timingText(row.hasCustomDelay, row.delayOutMs), editable);
        put(9, QString::number(row.dmx8Value), readOnly);
        put(10, QString::number(row.dmx16Value), readOnly);
        put(11, QString::number(row.universe), readOnly);
        put(12, QString::number(row.dmxAddress), readOnly);
        put(13, QString::number(row.coarseAddress), readOnly);
        put(14, row.is16Bit ? QString::number(row.fineAddress) : notAvailable, readOnly);
        put(15, row.paletteLinked ? sourceText : fixedSourceText, readOnly);
        // The box stays checkable for a palette-linked cue as well; onTableCellChanged turns the
        // click down and has the table redrawn.
        QTableWidgetItem *activeItem =
            put(ActiveColumn, QString(), Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        activeItem->setCheckState(row.active ? Qt::Checked : Qt::Unchecked);
        QTableWidgetItem *errorItem = put(ErrorColumn, row.error, readOnly);
        if (!row.error.isEmpty())
            errorItem->setForeground(errorBrush);
        put(18, actionText, readOnly);
        // Runs last, so the grey also replaces the red of an error text in an inactive row.
        if (!row.active) {
            for (int column = 0; column < ColumnCount; ++column)
                m_table->item(r, column)->setForeground(inactiveBrush);
        }
    }
    m_shownRows = rows;
    // Makes sameRows answer false until noteRows records the inputs again.
    m_inputs->rowsKnown = false;
    ++m_tableRebuilds;
    m_updating = false;
}

// Applies one cell edit to the clip, and to the whole selection in that column when the edited
// cell belongs to it. Text that cannot be read writes nothing to any entry.
void LightCueEditor::onTableCellChanged(QTableWidgetItem *item)
{
    if (m_updating || !item || !m_clip)
        return;
    const int column = item->column();
    if (!isEditableColumn(column))
        return;
    // Emptying m_shownRows keeps the refresh from taking the rows as unchanged and leaving the
    // refused edit on screen.
    if (m_clip->cueSource() == ClipLight::LinkedPalette) {
        // The cue takes no edit: the next refresh shows it again as it is.
        m_shownRows.clear();
        scheduleRefresh();
        return;
    }

    QList<QTableWidgetItem *> targets;
    // With value cells of rows 1, 2 and 3 selected, an edit in row 2 sets all three. An edit
    // outside the selection changes its own row only.
    if (item->isSelected()) {
        const QList<QTableWidgetItem *> selected = m_table->selectedItems();
        for (QTableWidgetItem *other : selected) {
            if (other->column() == column)
                targets.append(other);
        }
    } else {
        targets.append(item);
    }
    // The keys are copied out before the first write, so the write loops below no longer touch
    // table items.
    QStringList keys;
    for (const QTableWidgetItem *target : std::as_const(targets)) {
        const QTableWidgetItem *keyItem = m_table->item(target->row(), KeyColumn);
        const QString key = keyItem ? keyItem->data(Qt::UserRole).toString() : QString();
        if (!key.isEmpty())
            keys.append(key);
    }

    if (column == ValueColumn) {
        // "45,5 %" loses the percent sign and the outer spaces, reads as 45.5 and is written as
        // 0.455.
        bool ok = false;
        // A decimal comma reads as a point.
        const double number =
            item->text().remove(QLatin1Char('%')).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok) {
            // The typed text stays until the next refresh.
            m_shownRows.clear();
            scheduleRefresh();
            return;
        }
        const double value = ProgrammerEntry::clampLevel(number / 100.0);
        for (const QString &key : std::as_const(keys)) {
            m_clip->setCueEntryValue(key, value);
            qCDebug(lcLight) << "Cue entry modified" << key << value;
        }
    } else if (column == ActiveColumn) {
        // All targets take the edited cell's new state; they are not toggled one by one.
        const bool active = item->checkState() == Qt::Checked;
        for (const QString &key : std::as_const(keys)) {
            m_clip->setCueEntryActive(key, active);
            qCDebug(lcLight) << "Cue entry modified active state" << key << trueFalse(active);
        }
    } else {
        bool custom = false;
        int ms = 0;
        if (!parseTimingCell(item->text(), &custom, &ms)) {
            m_shownRows.clear();
            scheduleRefresh();
            return;
        }
        for (const QString &key : std::as_const(keys)) {
            // Read anew for each key, so every entry keeps its own values in the other timing
            // columns.
            EntryTiming timing = EntryTiming::of(*m_clip, key);
            timing.replace(column, custom, ms);
            timing.writeTo(*m_clip, key);
            qCDebug(lcLight).nospace() << "Cue entry timing modified " << key << " fadeInMs=" << timing.fadeInMs
                                       << " fadeOutMs=" << timing.fadeOutMs << " delayInMs=" << timing.delayInMs
                                       << " delayOutMs=" << timing.delayOutMs
                                       << " customFadeIn=" << trueFalse(timing.customFadeIn)
                                       << " customFadeOut=" << trueFalse(timing.customFadeOut)
                                       << " customDelay=" << trueFalse(timing.customDelay);
        }
    }
    // Once per edit, however many entries were written.
    refresh();
    emit cueChanged();
}

// Removal needs both a selection and a fixed cue.
void LightCueEditor::onTableSelectionChanged()
{
    const QItemSelectionModel *selection = m_table->selectionModel();
    m_removeEntryButton->setEnabled(selection && selection->hasSelection() && isFixedCue());
}

// applyBatchCellValue uses m_clip without a check of its own, so this must stay false while no
// clip is bound.
bool LightCueEditor::canBatchEditCell(const QModelIndex &index) const
{
    return index.isValid() && index.row() >= 0 && index.column() >= 0 && index.model() && isFixedCue()
           && isEditableColumn(index.column());
}

// Writes one cell of a batch. False means nothing was written: the cell is not editable, its row
// has no key, or the text was not accepted.
bool LightCueEditor::applyBatchCellValue(const QModelIndex &index, const QVariant &value)
{
    if (!canBatchEditCell(index))
        return false;
    const QTableWidgetItem *keyItem = m_table->item(index.row(), KeyColumn);
    const QString key = keyItem ? keyItem->data(Qt::UserRole).toString() : QString();
    if (key.isEmpty())
        return false;
    const QString text = value.toString();
    const int column = index.column();
    if (column == ValueColumn) {
        double level = 0.0;
        if (!parsePercentValue(text, &level, true))
            return false;
        m_clip->setCueEntryValue(key, level);
    } else if (column == ActiveColumn) {
        // Text that does not parse as a boolean switches the entry on instead of rejecting the
        // cell.
        bool active = true;
        if (!parseBooleanValue(text, &active))
            active = true;
        m_clip->setCueEntryActive(key, active);
    } else {
        bool custom = false;
        int ms = 0;
        if (!parseTimingCell(text, &custom, &ms))
            return false;
        EntryTiming timing = EntryTiming::of(*m_clip, key);
        timing.replace(column, custom, ms);
        timing.writeTo(*m_clip, key);
    }
    // After the batch editor has walked the whole selection.
    QTimer::singleShot(0, this, [this] {
        // Refreshing right away could replace items while the batch is still going through its
        // cells. Each written cell queues its own call, and the calls are dropped if the editor is
        // destroyed first.
        refresh();
        emit cueChanged();
    });
    return true;
}
