/*
 * Shows the programmer's entries as a table with one row per entry, under a fade field and buttons
 * that clear, record, copy or switch blind mode. Signals from the programmer, the patch and the
 * selection manager lead to one queued refresh, which reads the entries, completes them from the
 * patch and then updates the cells or rebuilds the rows. Edits go the other way: a cell is turned
 * back into a fixture UUID and a parameter name, and the change is sent to the programmer. A flag
 * and blocked signals keep the refresh's own writes from being taken for edits.
 */
#include "lightwindows/programmer/ProgrammerWindow.h"

#include "base/Logging.h"
#include "core/DecimalKeyFilter.h"
#include "core/Factory.h"
#include "light/model/LightPatch.h"
#include "light/model/ParameterType.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/programmer/ProgrammerEntry.h"
#include "light/programmer/ResolvedParameter.h"
#include "light/render/LightController.h"
#include "light/render/LightCueState.h"
#include "lightwindows/common/LightTableBatchEdit.h"
#include "lightwindows/common/LightTableKeyboardEditController.h"

#include <QApplication>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Orvalis::Light {

namespace {

// Text colour of rows whose entry is not active; active rows set no colour of their own.
const QColor InactiveColour(QStringLiteral("#777777"));

// Limits a level to 0..1: 1.5 becomes 1.0 and -0.2 becomes 0.0.
double limitedLevel(double level)
{
    // The negated test also catches NaN, which fails every comparison and so becomes 0 instead of
    // passing through.
    if (!(level > 0.0))
        return 0.0;
    return level > 1.0 ? 1.0 : level;
}

// The form in which parameter names are compared: spellings with the same canonical name count as
// one parameter, whatever their case or outer blanks. It is for comparing only; calls to the
// programmer get the entry's own name.
QString parameterIdentity(const QString &text)
{
    return canonicalParameterName(text.trimmed()).toLower();
}

// The two button groups side by side, the second at the right, where the
// width holds both; else one above the other. Narrow panels keep every
// button whole.
class ButtonGroupsLayout : public QLayout
{
public:
    // The order of the arguments fixes the places: the first group goes left or on top, the second
    // right or below. addChildLayout only sets the parent, so each group must also be put in the
    // list, from which the destructor deletes it.
    ButtonGroupsLayout(QLayout *first, QLayout *second)
    {
        setContentsMargins(0, 0, 0, 0);
        for (QLayout *group : {first, second}) {
            addChildLayout(group);
            m_items.append(group);
        }
    }
    ~ButtonGroupsLayout() override
    {
        // Out of the list before it goes: a layout's removal looks it up.
        while (!m_items.isEmpty())
            delete m_items.takeLast();
    }

    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    // value() gives a null pointer for an index out of range, which is how QLayout expects the end
    // of the items to be reported.
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    // The caller owns the item taken out; the destructor no longer sees it.
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    // The width first decides the arrangement, then the height follows from it. With groups of
    // 300x30 and 400x30 and a gap of 6, a width of 800 needs a height of 30, while 600 needs 66.
    int heightForWidth(int width) const override { return size(sideBySide(width)).height(); }
    // The preferred size is the single row, but the minimum is the stack, so the window may shrink
    // to the width of the wider group.
    QSize sizeHint() const override { return size(true); }
    QSize minimumSize() const override { return size(false); }

    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        // The same test as in heightForWidth, so the groups are placed in the arrangement for
        // which the height was reserved.
        const bool oneRow = sideBySide(rect.width());
        int y = rect.top();
        int rowHeight = 0;
        for (int i = 0; i < m_items.size(); ++i) {
            const QSize hint = m_items.at(i)->sizeHint();
            // A group is never made wider than the space given, even if its hint asks for more.
            const int width = std::min(hint.width(), rect.width());
            if (oneRow) {
                // QRect::right() is left + width - 1, hence the + 1. In a rectangle from 0 with a
                // width of 800, a group of 400 starts at 799 + 1 - 400 = 400 and ends flush with
                // the right edge.
                const int x = i == 0 ? rect.left() : rect.right() + 1 - width;
                m_items.at(i)->setGeometry(QRect(x, y, width, hint.height()));
                rowHeight = std::max(rowHeight, hint.height());
            } else {
                m_items.at(i)->setGeometry(QRect(rect.left(), y, width, hint.height()));
                y += hint.height() + gap();
            }
        }
    }

private:
    QList<QLayoutItem *> m_items;

    // spacing() can be negative when neither the layout nor the style gives a single value; 6
    // pixels stand in then.
    int gap() const { return spacing() >= 0 ? spacing() : 6; }

    bool sideBySide(int width) const { return size(true).width() <= width; }

    // Size of both groups in one of the two arrangements. Margins are not counted, which holds
    // because the constructor sets them to 0.
    QSize size(bool oneRow) const
    {
        QSize total;
        for (int i = 0; i < m_items.size(); ++i) {
            const QSize hint = m_items.at(i)->sizeHint();
            if (oneRow) {
                // Side by side, the groups are kept at least two gaps apart: 300 and 400 with a
                // gap of 6 need 300 + 400 + 12 = 712. Stacked, one gap is enough.
                total.rwidth() += hint.width() + (i > 0 ? 2 * gap() : 0);
                total.setHeight(std::max(total.height(), hint.height()));
            } else {
                total.setWidth(std::max(total.width(), hint.width()));
                total.rheight() += hint.height() + (i > 0 ? gap() : 0);
            }
        }
        return total;
    }
};

} // namespace

ProgrammerWindow::ProgrammerWindow(QWidget *parent)
    : OrvWidget(parent)
{
    setObjectName(QStringLiteral("ProgrammerWindow"));

    LightController *controller = LightController::instance();
    LightPatch *patch = controller->patch();
    LightProgrammer *programmer = controller->programmer();
    LightSelectionManager *selection = controller->selectionManager();

    // The widgets come first, because the setters below end in a refresh that writes to them. The
    // controller must already exist, as its instance is used without a check.
    buildUi();
    retranslateUi();
    if (m_factory)
        m_factory->connectChild();

    // Each setter connects its object's signals and refreshes, so the table is completed in steps:
    // the entries first, then the patch data, then the selection count.
    setProgrammer(programmer);
    setPatch(patch);
    setSelectionManager(selection);
    refresh();
}

ProgrammerWindow::~ProgrammerWindow() = default;

// Creates the widgets and their connections but sets hardly any visible text; that is left to
// retranslateUi, so a change of language needs no new widgets.
void ProgrammerWindow::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    auto *header = new QHBoxLayout();
    m_selectionLabel = new QLabel(this);
    m_selectionLabel->setObjectName(QStringLiteral("programmerSelectionLabel"));
    m_fadeCaption = new QLabel(this);
    m_fadeField = new QDoubleSpinBox(this);
    m_fadeField->setObjectName(QStringLiteral("programmerFadeField"));
    acceptEitherDecimalSeparator(m_fadeField);
    // The field is in seconds while the programmer keeps milliseconds. Two decimals make 10 ms the
    // finest step that can be shown or entered.
    m_fadeField->setRange(0.0, 999.0);
    m_fadeField->setDecimals(2);
    m_fadeField->setSingleStep(0.1);
    m_modeCaption = new QLabel(this);
    m_modeLabel = new QLabel(this);
    m_modeLabel->setObjectName(QStringLiteral("programmerModeLabel"));
    m_modeLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
    header->addWidget(m_selectionLabel);
    header->addSpacing(12);
    header->addWidget(m_fadeCaption);
    header->addWidget(m_fadeField);
    header->addStretch();
    header->addWidget(m_modeCaption);
    header->addWidget(m_modeLabel);
    layout->addLayout(header);

    // The object name is also what logClick writes to the log.
    auto makeButton = [this](const char *name) {
        auto *button = new QPushButton(this);
        button->setObjectName(QLatin1String(name));
        return button;
    };
    m_clearAllButton = makeButton("btnProgrammerClearAll");
    m_clearSelectedButton = makeButton("btnProgrammerClearSelected");
    m_clearFixtureButton = makeButton("btnProgrammerClearFixture");
    m_clearParameterButton = makeButton("btnProgrammerClearParameter");
    m_recordCueButton = makeButton("btnProgrammerRecordCue");
    m_storePaletteButton = makeButton("btnProgrammerStorePalette");
    m_blindButton = makeButton("btnProgrammerBlindToggle");
    m_refreshButton = makeButton("btnProgrammerRefresh");
    m_copyJsonButton = makeButton("btnProgrammerCopyJson");
    connect(m_clearAllButton, &QPushButton::clicked, this, &ProgrammerWindow::onClearAllClicked);
    connect(m_clearSelectedButton, &QPushButton::clicked, this, &ProgrammerWindow::onClearSelectedClicked);
    connect(m_clearFixtureButton, &QPushButton::clicked, this, &ProgrammerWindow::onClearFixtureClicked);
    connect(m_clearParameterButton, &QPushButton::clicked, this, &ProgrammerWindow::onClearParameterClicked);
    connect(m_recordCueButton, &QPushButton::clicked, this, &ProgrammerWindow::onRecordCueClicked);
    connect(m_storePaletteButton, &QPushButton::clicked, this, &ProgrammerWindow::storePalette);
    connect(m_blindButton, &QPushButton::clicked, this, &ProgrammerWindow::onToggleBlindClicked);
    connect(m_refreshButton, &QPushButton::clicked, this, [this] {
        logClick(m_refreshButton);
        refresh();
    });
    connect(m_copyJsonButton, &QPushButton::clicked, this, &ProgrammerWindow::onCopyJsonClicked);

    // The four clear buttons, then the five others.
    auto *clearButtons = new QHBoxLayout();
    clearButtons->addWidget(m_clearAllButton);
    clearButtons->addWidget(m_clearSelectedButton);
    clearButtons->addWidget(m_clearFixtureButton);
    clearButtons->addWidget(m_clearParameterButton);
    auto *otherButtons = new QHBoxLayout();
    otherButtons->addWidget(m_recordCueButton);
    otherButtons->addWidget(m_storePaletteButton);
    otherButtons->addWidget(m_blindButton);
    otherButtons->addWidget(m_refreshButton);
    otherButtons->addWidget(m_copyJsonButton);
    // The two rows are handed over here and must not be added to another layout as well.
    auto *buttons = new ButtonGroupsLayout(clearButtons, otherButtons);
    buttons->setSpacing(layout->spacing());
    layout->addLayout(buttons);

    m_emptyLabel = new QLabel(this);
    m_emptyLabel->setObjectName(QStringLiteral("programmerEmptyLabel"));
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setStyleSheet(QStringLiteral("color: #888; font-size: 13px; padding: 12px;"));
    // The label and the table below share the space: updateEmptyState shows one and hides the
    // other.
    layout->addWidget(m_emptyLabel);

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("programmerTable"));
    // The column count must be set before retranslateUi names the columns, and the labels there
    // must stay in the order of the column constants.
    m_table->setColumnCount(ColumnCount);
    // Single cells are selected, not rows, so selectedRows() has to derive the rows from the
    // cells.
    configureBatchEditTable(m_table, QAbstractItemView::SelectItems);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Column widths follow the rows in view: measuring every cell of a large
    // programmer on each fade step would cost more than the step itself.
    m_table->horizontalHeader()->setResizeContentsPrecision(0);
    // Rows must stay in the order of the entries: sameRows and updateRows match row n with entry
    // n, and sorting by a column would break that.
    m_table->setSortingEnabled(false);
    layout->addWidget(m_table, 1);

    connect(m_fadeField, &QDoubleSpinBox::valueChanged, this, &ProgrammerWindow::onFadeValueChanged);
    connect(m_table, &QTableWidget::itemChanged, this, &ProgrammerWindow::onTableItemChanged);
    // The controller asks canBatchEdit whether a cell takes typed values and writes through
    // applyBatchValue. Both callbacks use this window, so they must not be called after it is
    // gone.
    installLightTableKeyboardEditController(
        m_table, [this](const QModelIndex &index, const QVariant &value) { return applyBatchValue(index, value); },
        [this](const QModelIndex &index) { return canBatchEdit(index); });
}

void ProgrammerWindow::retranslateUi()
{
    if (!m_table)
        return; // the base constructor's call, before the widgets exist
    m_fadeField->setSuffix(tr(" s"));
    m_fadeCaption->setText(tr("Fade:"));
    m_modeCaption->setText(tr("Mode:"));
    m_clearAllButton->setText(tr("Clear All"));
    m_clearSelectedButton->setText(tr("Clear Selected"));
    m_clearFixtureButton->setText(tr("Clear Fixture"));
    m_clearParameterButton->setText(tr("Clear Parameter"));
    m_recordCueButton->setText(tr("Send To Cue"));
    m_storePaletteButton->setText(tr("Store Palette"));
    // This text stays only while there is no programmer; with one, the refresh below replaces it
    // with the mode that a click switches to.
    m_blindButton->setText(tr("Blind / Live"));
    m_refreshButton->setText(tr("Refresh"));
    m_copyJsonButton->setText(tr("Copy Programmer JSON"));
    m_emptyLabel->setText(tr("Programmer vide"));
    m_table->setHorizontalHeaderLabels({tr("Fixture"), tr("Fixture ID"), tr("Group"), tr("Parameter"), tr("Type"),
                                        tr("Value %"), tr("DMX 8"), tr("DMX 16"), tr("Universe"), tr("Address"),
                                        tr("Coarse"), tr("Fine"), tr("Source"), tr("Updated"), tr("Active"),
                                        tr("Error")});
    if (m_selectionLabel->text().isEmpty())
        m_selectionLabel->setText(tr("Selection: 0"));
    if (m_modeLabel->text().isEmpty())
        m_modeLabel->setText(tr("LIVE"));
    // Rewrites the texts that depend on state, such as the selection count, the mode and the "N/A"
    // cells, in the new language.
    refresh();
}

// Replaces the earlier callback; an empty one is allowed and makes the record button hand over
// nothing.
void ProgrammerWindow::setRecordCueCallback(std::function<void(const LightCueState &)> callback)
{
    m_recordCueCallback = std::move(callback);
}

void ProgrammerWindow::setStorePaletteCallback(std::function<void()> callback)
{
    m_storePaletteCallback = std::move(callback);
}

void ProgrammerWindow::setProgrammer(LightProgrammer *programmer)
{
    // Drops each connection from the old programmer to this window, so that it no longer triggers
    // refreshes and setting the same object again does not connect it twice.
    if (m_programmer)
        disconnect(m_programmer, nullptr, this, nullptr);
    m_programmer = programmer;
    if (programmer) {
        connect(programmer, &LightProgrammer::programmerChanged, this, &ProgrammerWindow::scheduleRefresh);
        connect(programmer, &LightProgrammer::entryChanged, this, &ProgrammerWindow::onEntryChanged,
                Qt::UniqueConnection);
        connect(programmer, &LightProgrammer::programmerCleared, this, &ProgrammerWindow::scheduleRefresh);
        connect(programmer, &LightProgrammer::blindModeChanged, this, &ProgrammerWindow::scheduleRefresh);
        connect(programmer, &LightProgrammer::programmerFadeChanged, this, &ProgrammerWindow::scheduleRefresh,
                Qt::UniqueConnection);
    } else {
        qWarning() << "[ProgrammerWindow] NO PROGRAMMER - refresh will not work";
    }
    // Runs for a null programmer too: the rows go and the empty label appears.
    refresh();
}

void ProgrammerWindow::setPatch(LightPatch *patch)
{
    if (m_patch)
        disconnect(m_patch, nullptr, this, nullptr);
    // The patch supplies names, types and addresses. Without one, the rows show what the entries
    // themselves carry.
    m_patch = patch;
    if (patch) {
        connect(patch, &LightPatch::patchChanged, this, &ProgrammerWindow::scheduleRefresh);
        connect(patch, &LightPatch::groupsChanged, this, &ProgrammerWindow::scheduleRefresh);
    }
    refresh();
}

void ProgrammerWindow::setSelectionManager(LightSelectionManager *manager)
{
    if (m_selectionManager)
        disconnect(m_selectionManager, nullptr, this, nullptr);
    m_selectionManager = manager;
    if (manager)
        connect(manager, &LightSelectionManager::selectionChanged, this, &ProgrammerWindow::scheduleRefresh);
    refresh();
}

// A programmer fade signals every entry it moves on each tick; the rows are
// rebuilt once when those signals are done.
void ProgrammerWindow::scheduleRefresh()
{
    // The flag merges bursts: a hundred entry signals before the event loop runs again give one
    // refresh.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A direct refresh in the meantime clears the flag, and this queued call then has
            // nothing left to do. As the window is the context object, Qt drops the call if the
            // window is destroyed first.
            if (m_refreshPending)
                refresh();
        },
        Qt::QueuedConnection);
}

void ProgrammerWindow::onEntryChanged(const ProgrammerEntry &entry)
{
    // The entry itself is not needed, since the refresh reads the whole list again.
    Q_UNUSED(entry);
    scheduleRefresh();
}

void ProgrammerWindow::refresh()
{
    // Cleared before the work starts, so that a change signalled during the refresh can queue
    // another one.
    m_refreshPending = false;
    if (!m_table)
        return;
    // Makes onFadeValueChanged and onTableItemChanged return at once, besides the blocked signals
    // below; without this guard a refresh could write its rounded values back to the programmer.
    m_updating = true;
    {
        const QSignalBlocker blockTable(m_table);

        QList<ProgrammerEntry> entries;
        if (m_programmer) {
            entries = m_programmer->entries();
            const QSignalBlocker blockFade(m_fadeField);
            // Milliseconds to seconds: 2500 is shown as 2.50. The blocker keeps this from coming
            // back through onFadeValueChanged.
            m_fadeField->setValue(m_programmer->fadeMs() / 1000.0);
        }
        if (m_patch) {
            // Works on the local list, so the names and addresses filled in here do not reach the
            // programmer's own entries.
            for (ProgrammerEntry &entry : entries) {
                ResolvedParameter resolved;
                if (m_patch->resolveParameter(entry.fixtureUuid, entry.parameterName, &resolved)) {
                    entry.fixtureName = resolved.fixtureName;
                    entry.parameterType = resolved.parameterType;
                    entry.universe = resolved.universe;
                    entry.dmxAddress = resolved.dmxAddress;
                    entry.coarseChannel = resolved.coarseChannel;
                    entry.fineChannel = resolved.fineChannel;
                    entry.is16Bit = resolved.is16Bit;
                    entry.fixtureId = m_patch->userNumberOf(entry.fixtureUuid);
                    entry.error.clear();
                } else {
                    // An entry that cannot be resolved keeps its row and its own values; only the
                    // error text is taken over.
                    entry.error = resolved.error;
                }
            }
        }
        // During a fade usually only values change, and then the existing items are kept.
        // Different entries, another order or a selection lead to a rebuild.
        if (sameRows(entries)) {
            updateRows(entries);
        } else {
            // Going through zero rows deletes the old items, and with them goes any selection,
            // current cell or open editor.
            m_table->setRowCount(0);
            m_table->setRowCount(int(entries.size()));
            for (int row = 0; row < entries.size(); ++row)
                populateRow(row, entries.at(row));
        }
    }
    m_updating = false;

    m_selectionLabel->setText(m_selectionManager ? tr("Selection: %1").arg(m_selectionManager->count())
                                                 : tr("Selection: 0"));
    updateModeIndicator();
    updateEmptyState();
}

// Fills one row with new items. What is set here must also be compared in updateRows, or it would
// stay stale when the rows are kept.
void ProgrammerWindow::populateRow(int row, const ProgrammerEntry &entry)
{
    const QVariant foreground = rowForeground(entry);
    for (int column = 0; column < ColumnCount; ++column) {
        QTableWidgetItem *item;
        if (column == ActiveColumn) {
            item = new QTableWidgetItem();
            // Leaves out the editable flag, so this cell is ticked and never opens a text editor.
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            item->setCheckState(entry.active ? Qt::Checked : Qt::Unchecked);
        } else {
            item = new QTableWidgetItem(cellText(entry, column));
            // Items are editable by default; only the value cell keeps that.
            if (column != ValueColumn)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        }
        // This tooltip is more than a hint: rowTarget and sameRows read the fixture's UUID back
        // from it, because the visible name need not be unique.
        if (column == FixtureColumn)
            item->setToolTip(entry.fixtureUuid);
        else if (column == GroupColumn)
            item->setToolTip(entry.groupUuid);
        if (foreground.isValid())
            item->setData(Qt::ForegroundRole, foreground);
        // The table takes ownership of the item and deletes the one it replaces.
        m_table->setItem(row, column, item);
    }
}

// The single source of cell text for both populateRow and updateRows, so a kept row and a rebuilt
// row read the same.
QString ProgrammerWindow::cellText(const ProgrammerEntry &entry, int column)
{
    // Channel numbers count from 1; 0 or less is shown as not available, for instance for a
    // parameter without a fine channel.
    const auto channel = [](int value) { return value >= 1 ? QString::number(value) : tr("N/A"); };
    switch (column) {
    case FixtureColumn:
        return entry.fixtureName;
    case FixtureIdColumn:
        return entry.fixtureId >= 1 ? QString::number(entry.fixtureId) : tr("-");
    case GroupColumn:
        return entry.groupName;
    case ParameterColumn:
        return entry.parameterName;
    case TypeColumn:
        return entry.parameterType;
    case ValueColumn:
        // Rounds to whole percent: 0.754 is shown as "75 %". onTableItemChanged removes the
        // percent sign again when the cell is edited.
        return QStringLiteral("%1 %").arg(std::lround(entry.normalizedValue * 100.0));
    case Dmx8Column:
        return QString::number(entry.dmx8Value);
    case Dmx16Column:
        return QString::number(entry.dmx16Value);
    case UniverseColumn:
        return QString::number(entry.universe);
    case AddressColumn:
        return QString::number(entry.dmxAddress);
    case CoarseColumn:
        return channel(entry.coarseChannel);
    case FineColumn:
        return channel(entry.fineChannel);
    case SourceColumn:
        return entry.source;
    case UpdatedColumn:
        return entry.updatedAt.isValid() ? entry.updatedAt.toString(Qt::ISODate) : QString();
    case ErrorColumn:
        return entry.error;
    // Reached for the "Active" column, which has a check box and no text.
    default:
        return QString();
    }
}

// An invalid variant means no own colour. Setting it on an item again takes the grey away when an
// entry becomes active.
QVariant ProgrammerWindow::rowForeground(const ProgrammerEntry &entry)
{
    return entry.active ? QVariant() : QVariant(QBrush(InactiveColour));
}

// The rows can be kept when they name the same entries in the same order and
// nothing a rebuild would drop is there: a selection, a current cell or an
// open editor.
bool ProgrammerWindow::sameRows(const QList<ProgrammerEntry> &entries) const
{
    // No entries at all also count as different; the rebuild then just empties the table.
    if (entries.isEmpty() || m_table->rowCount() != entries.size())
        return false;
    // The view creates its cell editors as child widgets of the viewport, so a visible one means
    // that someone is typing.
    const QObjectList &children = m_table->viewport()->children();
    for (const QObject *child : children) {
        if (child->isWidgetType() && static_cast<const QWidget *>(child)->isVisible())
            return false; // an editor
    }
    if (const QItemSelectionModel *selection = m_table->selectionModel()) {
        if (selection->hasSelection() || selection->currentIndex().isValid())
            return false;
    }
    // Only the UUID and the parameter name are compared, as together they name an entry; differing
    // values are left to updateRows.
    for (int row = 0; row < entries.size(); ++row) {
        const QTableWidgetItem *fixture = m_table->item(row, FixtureColumn);
        const QTableWidgetItem *parameter = m_table->item(row, ParameterColumn);
        if (!fixture || !parameter || fixture->toolTip() != entries.at(row).fixtureUuid
            || parameter->text() != entries.at(row).parameterName)
            return false;
    }
    return true;
}

// Sets only what differs, with the model quiet, then signals the changed cells
// once: the view repaints them and the header measures its columns once.
void ProgrammerWindow::updateRows(const QList<ProgrammerEntry> &entries)
{
    QAbstractItemModel *model = m_table->model();
    int top = -1;
    int bottom = -1;
    // The range starts out empty, with left beyond the last column and right before the first, so
    // the first changed cell sets both.
    int left = ColumnCount;
    int right = -1;
    {
        // Keeps setText and setData from signalling each cell. The blocker must end before the one
        // signal below is emitted.
        const QSignalBlocker blockModel(model);
        for (int row = 0; row < entries.size(); ++row) {
            const ProgrammerEntry &entry = entries.at(row);
            const QVariant foreground = rowForeground(entry);
            for (int column = 0; column < ColumnCount; ++column) {
                QTableWidgetItem *item = m_table->item(row, column);
                if (!item)
                    continue;
                bool changed = false;
                if (column == ActiveColumn) {
                    const Qt::CheckState state = entry.active ? Qt::Checked : Qt::Unchecked;
                    if (item->checkState() != state) {
                        item->setCheckState(state);
                        changed = true;
                    }
                } else {
                    const QString text = cellText(entry, column);
                    if (item->text() != text) {
                        item->setText(text);
                        changed = true;
                    }
                }
                // The fixture's tooltip needs no such check, because sameRows has already found it
                // equal.
                if (column == GroupColumn && item->toolTip() != entry.groupUuid) {
                    item->setToolTip(entry.groupUuid);
                    changed = true;
                }
                if (item->data(Qt::ForegroundRole) != foreground) {
                    item->setData(Qt::ForegroundRole, foreground);
                    changed = true;
                }
                if (changed) {
                    // Rows are visited from top to bottom, so the first changed row is the top and
                    // the latest one the bottom.
                    if (top < 0)
                        top = row;
                    bottom = row;
                    left = std::min(left, column);
                    right = std::max(right, column);
                }
            }
        }
    }
    // One rectangle covers the changes: cells (2, 5) and (4, 7) give rows 2 to 4 and columns 5 to
    // 7, with unchanged cells in between. With nothing changed, right is still -1 and no signal is
    // sent.
    if (right >= 0)
        emit model->dataChanged(model->index(top, left), model->index(bottom, right));
}

void ProgrammerWindow::updateModeIndicator()
{
    // Without a programmer the blind button keeps its text.
    if (!m_programmer) {
        m_modeLabel->setText(tr("LIVE"));
        return;
    }
    if (m_programmer->blindMode()) {
        m_modeLabel->setText(tr("BLIND"));
        m_modeLabel->setStyleSheet(QStringLiteral("font-weight: bold; color: #b36b00;"));
        // The label names the current mode, the button the one that a click leads to.
        m_blindButton->setText(tr("Switch to Live"));
    } else {
        m_modeLabel->setText(tr("LIVE"));
        m_modeLabel->setStyleSheet(QStringLiteral("font-weight: bold; color: #1f7a1f;"));
        m_blindButton->setText(tr("Switch to Blind"));
    }
}

void ProgrammerWindow::updateEmptyState()
{
    const bool empty = !m_programmer || m_programmer->isEmpty();
    m_emptyLabel->setVisible(empty);
    m_table->setVisible(!empty);
}

// The rows that the clear buttons act on, ascending and without repeats: three selected cells in
// row 4 give a single 4.
QList<int> ProgrammerWindow::selectedRows() const
{
    QSet<int> rows;
    if (QItemSelectionModel *selection = m_table->selectionModel()) {
        // This yields only rows selected over their full width; the loops after it add rows of
        // which just some cells are selected.
        for (const QModelIndex &index : selection->selectedRows())
            rows.insert(index.row());
        for (const QModelIndex &index : selection->selectedIndexes())
            rows.insert(index.row());
    }
    for (const QTableWidgetItem *item : m_table->selectedItems())
        rows.insert(item->row());
    rows.remove(-1);
    // With nothing selected, the row of the current cell is used. The list is empty only if there
    // is no such row either.
    if (rows.isEmpty() && m_table->currentRow() >= 0)
        rows.insert(m_table->currentRow());
    // A QSet has no defined order, hence the sort.
    QList<int> sorted(rows.cbegin(), rows.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// Turns a row back into the pair by which the programmer knows an entry. The target is filled only
// when the result is true.
bool ProgrammerWindow::rowTarget(int row, RowTarget *target) const
{
    const QTableWidgetItem *fixture = m_table->item(row, FixtureColumn);
    const QTableWidgetItem *parameter = m_table->item(row, ParameterColumn);
    if (!fixture || !parameter)
        return false;
    target->fixtureUuid = fixture->toolTip();
    target->parameterName = parameter->text();
    return true;
}

void ProgrammerWindow::logClick(const QObject *button)
{
    qCDebug(lcLight) << "[LightUI] Button clicked:" << button->objectName();
}

void ProgrammerWindow::onClearAllClicked()
{
    logClick(m_clearAllButton);
    if (!m_programmer) {
        qWarning() << "[ProgrammerWindow] clear all ignored: programmer is null";
        return;
    }
    // The table is not touched here; it follows through the programmer's signals.
    m_programmer->clearAll();
}

void ProgrammerWindow::onClearSelectedClicked()
{
    logClick(m_clearSelectedButton);
    if (!m_programmer) {
        qWarning() << "[ProgrammerWindow] clear selected ignored: programmer is null";
        return;
    }
    // The targets are copied out of the table first, so the loop that clears does not depend on
    // rows that a refresh may replace.
    QList<RowTarget> targets;
    for (int row : selectedRows()) {
        RowTarget target;
        if (rowTarget(row, &target))
            targets.append(target);
    }
    for (const RowTarget &target : std::as_const(targets)) {
        // Checked on each pass, because code run by the previous call's signals may have changed
        // or removed the programmer.
        if (!m_programmer)
            return;
        m_programmer->clearParameter(target.fixtureUuid, target.parameterName);
    }
}

void ProgrammerWindow::onClearFixtureClicked()
{
    logClick(m_clearFixtureButton);
    if (!m_programmer) {
        qWarning() << "[ProgrammerWindow] clear fixture ignored: programmer is null";
        return;
    }
    // The set makes several selected rows of one fixture lead to a single call.
    QSet<QString> fixtures;
    for (int row : selectedRows()) {
        RowTarget target;
        if (rowTarget(row, &target))
            fixtures.insert(target.fixtureUuid);
    }
    for (const QString &uuid : std::as_const(fixtures)) {
        if (!m_programmer)
            return;
        m_programmer->clearFixture(uuid);
    }
}

// The selected rows only supply parameter names; the clearing then covers the entries of all
// fixtures. One selected row of a parameter held by three fixtures clears it on all three.
void ProgrammerWindow::onClearParameterClicked()
{
    logClick(m_clearParameterButton);
    if (!m_programmer) {
        qWarning() << "[ProgrammerWindow] clear parameter ignored: programmer is null";
        return;
    }
    QSet<QString> parameters;
    for (int row : selectedRows()) {
        const QTableWidgetItem *parameter = m_table->item(row, ParameterColumn);
        if (!parameter)
            continue;
        const QString identity = parameterIdentity(parameter->text());
        if (!identity.isEmpty())
            parameters.insert(identity);
    }
    // Without a usable name there is nothing to match, so the entries are not read.
    if (parameters.isEmpty())
        return;
    // A list of its own, since the loop removes entries from the programmer while walking through
    // it.
    const QList<ProgrammerEntry> entries = m_programmer->entries();
    for (const ProgrammerEntry &entry : entries) {
        if (!m_programmer)
            return;
        // Names are matched by identity, but the call passes the entry's own spelling.
        if (parameters.contains(parameterIdentity(entry.parameterName)))
            m_programmer->clearParameter(entry.fixtureUuid, entry.parameterName);
    }
}

void ProgrammerWindow::onRecordCueClicked()
{
    logClick(m_recordCueButton);
    if (!m_programmer) {
        qWarning() << "[ProgrammerWindow] record cue ignored: programmer is null";
        return;
    }
    // The state lives only until this method returns; a callback that wants to keep it must copy
    // it.
    const LightCueState state = m_programmer->toCueState();
    if (m_recordCueCallback)
        m_recordCueCallback(state);
}

// Needs no programmer here: the work is left to the callback, and without one the click is only
// logged.
void ProgrammerWindow::storePalette()
{
    logClick(m_storePaletteButton);
    qCDebug(lcLight) << "ProgrammerWindow: store palette requested";
    if (m_storePaletteCallback)
        m_storePaletteCallback();
}

void ProgrammerWindow::onToggleBlindClicked()
{
    logClick(m_blindButton);
    if (!m_programmer) {
        qWarning() << "[ProgrammerWindow] blind toggle ignored: programmer is null";
        return;
    }
    m_programmer->setBlindMode(!m_programmer->blindMode());
    // Updates the label and the button at once, without waiting for the queued refresh.
    updateModeIndicator();
}

void ProgrammerWindow::onCopyJsonClicked()
{
    logClick(m_copyJsonButton);
    if (!m_programmer) {
        qWarning() << "[ProgrammerWindow] copy JSON ignored: programmer is null";
        return;
    }
    // The same cue state that the record button hands over, here as JSON on one line.
    const QJsonObject json = m_programmer->toCueState().toJson();
    QApplication::clipboard()->setText(QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)),
                                       QClipboard::Clipboard);
    qCDebug(lcLight) << "ProgrammerWindow: copied programmer JSON";
}

void ProgrammerWindow::onFadeValueChanged(double seconds)
{
    if (!m_programmer || m_updating)
        return;
    // Rounds instead of cutting off, as a decimal fraction held in a double can land just below
    // the whole millisecond. 2.35 s gives 2350.
    m_programmer->setFadeMs(int(std::lround(seconds * 1000.0)));
}

// Sends an edited value or a ticked box to the programmer. If the cell belongs to the selection,
// the change goes to the selected cells of the same column as well.
void ProgrammerWindow::onTableItemChanged(QTableWidgetItem *item)
{
    if (!item || m_updating || !m_programmer)
        return;
    const int column = item->column();
    if (column != ValueColumn && column != ActiveColumn)
        return;

    QList<QTableWidgetItem *> items;
    const QList<QTableWidgetItem *> selected = m_table->selectedItems();
    // An edited cell outside the selection changes only itself, so the selected rows stay as they
    // are.
    if (selected.contains(item)) {
        for (QTableWidgetItem *candidate : selected) {
            if (candidate->column() == column)
                items.append(candidate);
        }
    }
    if (items.isEmpty())
        items.append(item);

    // UUIDs and names are read before the first call to the programmer, so the loops below no
    // longer need the table's items.
    QList<RowTarget> targets;
    for (const QTableWidgetItem *target : std::as_const(items)) {
        RowTarget pair;
        if (rowTarget(target->row(), &pair))
            targets.append(pair);
    }

    if (column == ValueColumn) {
        // The cell may hold "75 %" or just "75"; both give 0.75. An entry of 150 is limited to
        // 1.0, and text that is not a number sends nothing.
        QString typed = item->text();
        typed.remove(QLatin1Char('%'));
        bool ok = false;
        const double number = typed.trimmed().toDouble(&ok);
        if (!ok)
            return;
        const double level = limitedLevel(number / 100.0);
        for (const RowTarget &target : std::as_const(targets)) {
            if (!m_programmer)
                return;
            m_programmer->setParameter(target.fixtureUuid, target.parameterName, level,
                                       QStringLiteral("ProgrammerWindow"));
        }
        return;
    }

    // The box that was clicked decides for all targets: they take its new state and are not
    // toggled one by one.
    const bool active = item->checkState() == Qt::Checked;
    for (const RowTarget &target : std::as_const(targets)) {
        if (!m_programmer)
            return;
        m_programmer->setEntryActive(target.fixtureUuid, target.parameterName, active);
    }
}

// Typed batch entry reaches the "Value %" cells only: the "Active" cells are
// check boxes, ticked one by one.
bool ProgrammerWindow::canBatchEdit(const QModelIndex &index) const
{
    return index.isValid() && index.row() >= 0 && index.column() == ValueColumn && index.model();
}

// Writes one cell and, unlike onTableItemChanged, does not extend the change to the selection. The
// result is false when nothing was sent to the programmer.
bool ProgrammerWindow::applyBatchValue(const QModelIndex &index, const QVariant &value)
{
    if (!index.isValid() || !m_programmer || index.column() != ValueColumn)
        return false;
    RowTarget target;
    if (!rowTarget(index.row(), &target))
        return false;
    double level = 0.0;
    // Text that cannot be read leaves the entry as it was, so the initial 0.0 is not sent in its
    // place.
    if (!parsePercentValue(value.toString(), &level, true))
        return false;
    m_programmer->setParameter(target.fixtureUuid, target.parameterName, level, QStringLiteral("ProgrammerWindow"));
    return true;
}

} // namespace Orvalis::Light
