/*
 * Shows the output of one chosen universe in a table and lets the operator type overrides into it.
 * Source signals, the setters, the universe combo and the clear button all lead to one single-shot
 * timer, whose timeout refreshes the model and rewrites the status line. Edits reach the model in
 * two ways, through the table's own editor or through the keyboard controller. The model's
 * dataChanged comes back to propagateEdit(), which copies a value from the table's editor to the
 * other selected cells, while m_propagating marks the writes that must not be copied again.
 */
#include "lightwindows/sheets/DMXSheetWindow.h"

#include "base/Logging.h"
#include "light/model/DmxFrame.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/render/DmxOutputOverride.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/common/LightTableKeyboardEditController.h"
#include "lightwindows/sheets/DMXSheetModel.h"
#include "lightwindows/sheets/LightUiRefresh.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace Orvalis::Light {

namespace {

bool debugEnabled()
{
    return qEnvironmentVariableIsSet("ORVALIS_DEBUG_DMX");
}



// The default editors, loaded once: live refreshes announce every cell,
// and must not overwrite the value being typed.
class LoadOnceDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The mark is a property of the editor widget itself, so each new editor is filled once, with
    // the cell's value at that moment, and then left alone.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static const char *const loaded = "dmxSheetEditorLoaded";
        if (editor->property(loaded).toBool())
            return;
        QStyledItemDelegate::setEditorData(editor, index);
        editor->setProperty(loaded, true);
    }
};

} // namespace

DMXSheetWindow::DMXSheetWindow(QWidget *parent)
    : QWidget(parent)
{
    buildUi();
    if (debugEnabled())
        qCDebug(lcUi) << "[DMXSheetWindow] created";
}

// The timer exists only once a refresh has been scheduled. The base class deletes the child
// objects after this body, so the table has to let go of the model here.
DMXSheetWindow::~DMXSheetWindow()
{
    if (m_refreshTimer)
        m_refreshTimer->stop();
    // An editor still open must not commit into a model already gone.
    if (m_table)
        m_table->setModel(nullptr);
}

void DMXSheetWindow::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    auto *output = new QGroupBox(tr("DMX Output"), this);
    auto *row = new QHBoxLayout(output);
    row->addWidget(new QLabel(tr("Universe"), output));
    m_universeCombo = new QComboBox(output);
    // The universe number travels as item data, and onUniverseComboChanged() reads it from there,
    // not from the index.
    for (int universe = 1; universe <= 16; ++universe)
        m_universeCombo->addItem(QStringLiteral("Universe %1").arg(universe), universe);
    m_universeCombo->setCurrentIndex(0);
    row->addWidget(m_universeCombo);
    m_clearButton = new QPushButton(tr("Clear Overrides"), output);
    m_clearButton->setObjectName(QStringLiteral("btnDMXSheetClearOverrides"));
    row->addWidget(m_clearButton);
    row->addStretch();
    layout->addWidget(output);

    m_model = new DMXSheetModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("dmxSheetTable"));
    m_table->setModel(m_model);
    // A view does not own its delegate; the table is passed as parent so that it deletes it.
    m_table->setItemDelegate(new LoadOnceDelegate(m_table));
    configureBatchEditTable(m_table, QAbstractItemView::SelectItems);
    // Stretched sections are never measured against the values.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->verticalHeader()->setVisible(true);
    m_table->setAlternatingRowColors(true);
    m_table->setShowGrid(true);
    installLightTableKeyboardEditController(
        m_table,
        [this](const QModelIndex &index, const QVariant &value) {
            // Only indexes of this window's own model are written; for others the answer is that
            // nothing was stored.
            if (!m_model || index.model() != m_model)
                return false;
            // The batch entry writes every selected cell itself.
            const QScopedValueRollback<bool> quiet(m_propagating, true);
            return m_model->setData(index, value, Qt::EditRole);
        },
        [](const QModelIndex &index) {
            return index.model() && (index.model()->flags(index) & Qt::ItemIsEditable);
        });
    layout->addWidget(m_table, 1);

    m_statusLabel = new QLabel(tr("DMX Sheet - live DMX output view (editable)"), this);
    m_statusLabel->setObjectName(QStringLiteral("dmxSheetStatus"));
    m_statusLabel->setStyleSheet(QStringLiteral("color: gray; font-style: italic;"));
    layout->addWidget(m_statusLabel);

    setMinimumSize(900, 500);

    // Connected after the combo is filled, so adding the items runs no slot. None is needed, as
    // the model starts at universe 1, the first item.
    connect(m_universeCombo, &QComboBox::currentIndexChanged, this, &DMXSheetWindow::onUniverseComboChanged);
    connect(m_clearButton, &QPushButton::clicked, this, &DMXSheetWindow::onClearOverridesClicked);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &DMXSheetWindow::propagateEdit);
}

// The status line goes back to its opening text here, until the next refresh writes the universe's
// figures again.
void DMXSheetWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_clearButton->setText(tr("Clear Overrides"));
        m_statusLabel->setText(tr("DMX Sheet - live DMX output view (editable)"));
    }
    QWidget::changeEvent(event);
}

// The old engine's connections are cut while m_renderEngine still points to it. Passing the same
// engine again keeps its connections and just refreshes.
void DMXSheetWindow::setRenderEngine(LightRenderEngine *engine)
{
    if (m_renderEngine && m_renderEngine != engine) {
        disconnect(m_renderEngine, nullptr, this, nullptr);
        m_engineConnected = false;
    }
    // An engine destroyed since took its connections with it.
    if (!m_renderEngine)
        m_engineConnected = false;
    m_renderEngine = engine;
    m_model->setRenderEngine(engine);
    if (debugEnabled())
        qCDebug(lcUi) << "[DMXSheetWindow] renderEngine set" << engine;
    if (engine && !m_engineConnected) {
        connect(engine, &LightRenderEngine::renderFinished, this, &DMXSheetWindow::requestRefresh,
                Qt::UniqueConnection);
        connect(engine, &LightRenderEngine::outputChanged, this, &DMXSheetWindow::requestRefresh,
                Qt::UniqueConnection);
        connect(engine, &LightRenderEngine::universeChanged, this, &DMXSheetWindow::onUniverseChanged,
                Qt::UniqueConnection);
        m_engineConnected = true;
    }
    scheduleRefresh();
}

// The four signals only ask for a refresh, so a burst of them ends in one update.
// Qt::UniqueConnection allows the same manager to be set again without doubling the calls.
void DMXSheetWindow::setDmxInterfaceManager(::DmxInterfaceManager *manager)
{
    m_dmxManager = manager;
    m_model->setDmxInterfaceManager(manager);
    if (manager) {
        connect(manager, &DmxInterfaceManager::dmxOutputChanged, this, &DMXSheetWindow::requestRefresh,
                Qt::UniqueConnection);
        connect(manager, &DmxInterfaceManager::universeSent, this, &DMXSheetWindow::requestRefresh,
                Qt::UniqueConnection);
        connect(manager, &DmxInterfaceManager::interfaceUniverseSent, this, &DMXSheetWindow::requestRefresh,
                Qt::UniqueConnection);
        connect(manager, &DmxInterfaceManager::routingChanged, this, &DMXSheetWindow::requestRefresh,
                Qt::UniqueConnection);
    }
    if (debugEnabled())
        qCDebug(lcUi) << "[DMXSheetWindow] dmxInterfaceManager set" << manager;
    scheduleRefresh();
}

// The window keeps the store as well as the model: clearing and the batch in propagateEdit()
// address it directly, while the model uses it for colours and single edits.
void DMXSheetWindow::setOutputOverride(DmxOutputOverride *store)
{
    m_outputOverride = store;
    m_model->setOutputOverride(store);
    scheduleRefresh();
}

void DMXSheetWindow::requestRefresh()
{
    if (!lightUiRefreshDisabled())
        scheduleRefresh();
}

void DMXSheetWindow::onRenderFinished()
{
    requestRefresh();
}

// The number is only logged. The sheet stays on the universe chosen in the combo, and a change of
// another one asks for a refresh too.
void DMXSheetWindow::onUniverseChanged(int universe)
{
    if (debugEnabled())
        qCDebug(lcUi) << "[DMXSheet] selected universe changed" << universe;
    requestRefresh();
}

void DMXSheetWindow::onUniverseComboChanged(int index)
{
    // A combo without a current item reports -1, which has no universe to show.
    if (index < 0)
        return;
    const int universe = m_universeCombo->itemData(index).toInt();
    m_model->setSelectedUniverse(universe);
    if (debugEnabled())
        qCDebug(lcUi) << "[DMXSheet] selected universe changed" << universe;
    scheduleRefresh();
}

// Limits the rate instead of waiting for silence: a running timer is not restarted. With an
// interval of 50 ms, requests at 0, 20 and 40 ms give one refresh at about 50 ms. Restarting it
// each time would hold the refresh back for as long as requests kept coming faster than the
// interval.
void DMXSheetWindow::scheduleRefresh()
{
    // Tested here as well as in requestRefresh(), because the setters and the combo call this
    // method directly.
    if (lightUiRefreshDisabled())
        return;
    // Created on first use; the interval is read at that moment and not again.
    if (!m_refreshTimer) {
        m_refreshTimer = new QTimer(this);
        m_refreshTimer->setObjectName(QStringLiteral("dmxSheetRefreshTimer"));
        m_refreshTimer->setSingleShot(true);
        m_refreshTimer->setInterval(lightUiRefreshIntervalMs());
        connect(m_refreshTimer, &QTimer::timeout, this, &DMXSheetWindow::onDebouncedRefresh);
    }
    if (!m_refreshTimer->isActive())
        m_refreshTimer->start();
}

void DMXSheetWindow::onDebouncedRefresh()
{
    // After a timeout the single-shot timer is already idle; on a direct call this drops the
    // refresh still pending.
    if (m_refreshTimer)
        m_refreshTimer->stop();
    m_model->refresh();
    if (m_statusLabel) {
        const int universe = std::clamp(m_model->selectedUniverse(), 1, 32768);
        // This copy must live as long as bytes, which points into its data.
        const DmxFrame frame = m_model->displayFrame(universe);
        const char *bytes = frame.data.constData();
        // The frame may be shorter than a full universe, so the count stops at whichever end comes
        // first. Bytes of 0, 10 and 255 count as two active channels.
        const int size = std::min<int>(frame.data.size(), DmxFrame::ChannelCount);
        const int active = int(std::count_if(bytes, bytes + size, [](char byte) { return byte != 0; }));
        // isRendered() is also false without an engine, so the engine is tested first: a frame
        // from the manager then still gets its count and sequence number.
        if (m_renderEngine && !m_model->isRendered(universe))
            m_statusLabel->setText(tr("Universe %1 - No rendered frame yet").arg(universe));
        else
            m_statusLabel->setText(tr("Universe %1 - %2 active channels (seq %3)")
                                       .arg(universe)
                                       .arg(active)
                                       .arg(frame.sequence));
    }
    if (debugEnabled())
        qCDebug(lcDmx) << "[DMXSheet] refresh from unified frame" << m_model->selectedUniverse();
}

// The model holds no copy of the overrides and asks the store when a cell is drawn, so a refresh
// is all the table needs afterwards.
void DMXSheetWindow::onClearOverridesClicked()
{
    qCDebug(lcUi) << "[LightUI] Button clicked:" << "btnDMXSheetClearOverrides";
    if (!m_outputOverride) {
        qWarning() << "[DMXSheetWindow] clear overrides ignored: override manager is null";
        return;
    }
    m_outputOverride->clearAll();
    if (debugEnabled())
        qCDebug(lcUi) << "[DMXSheetWindow] cleared all DMX overrides";
    scheduleRefresh();
}

// Spreads one typed value over the selection. With three cells selected and 200 typed into one,
// the model stores 200 for that cell and emits dataChanged; this slot then reads the 200 back and
// stores it for the other two.
void DMXSheetWindow::propagateEdit(const QModelIndex &topLeft, const QModelIndex &, const QList<int> &roles)
{
    if (m_propagating)
        return;
    // An empty list means all roles, and the model sends it for edits and refreshes alike, so this
    // test does not tell them apart.
    if (!roles.isEmpty() && !roles.contains(Qt::EditRole))
        return;
    if (!topLeft.isValid())
        return;
    QItemSelectionModel *selection = m_table->selectionModel();
    if (!selection)
        return;
    const QModelIndexList selected = selection->selectedIndexes();
    if (selected.size() < 2)
        return;
    // The value just stored, not the cell's output, which shows the
    // override only after the next render.
    const QVariant value = m_model->valueBeingStored(topLeft);
    // A refresh of the whole grid also arrives here, with the first cell as topLeft, but no value
    // is being stored then. It ends at this test, and only accepted edits go on.
    if (!value.isValid())
        return;

    // Each setData() below emits dataChanged and enters this slot again, where the first test
    // returns at once. Without the flag every copied cell would start copying to the others in
    // turn, without end.
    const QScopedValueRollback<bool> busy(m_propagating, true);
    // One change of the override store for the whole selection.
    QPointer<DmxOutputOverride> store = m_outputOverride;
    // Both calls go through the same guarded pointer, so the batch is closed on the store that
    // opened it, and skipped if that store is destroyed in between.
    if (store)
        store->beginBatch();
    int count = 0;
    for (const QModelIndex &index : selected) {
        // The typed cell already has its value, so it is neither written again nor counted.
        if (index == topLeft || !(m_model->flags(index) & Qt::ItemIsEditable))
            continue;
        m_model->setData(index, value, Qt::EditRole);
        ++count;
    }
    if (store)
        store->endBatch();
    if (count > 1)
        qCDebug(lcUi) << "[BatchEdit] DMXSheet applied to" << count << "cells";
}

} // namespace Orvalis::Light
