/*
 * Builds the live channel sheet: a table of output values with grouping, filter and column
 * controls, a colour legend and a status line. Signals from the render engine, patch, light
 * selection, controller and output override end in one single-shot timer, whose tick refreshes the
 * model, then the status counts, then the table selection. Controls act on the model directly, and
 * the public setters go through the controls so that both stay in step. Column widths follow on a
 * timer of their own. Sources may be bound in any order, but signals are connected only once a
 * render engine is set.
 */
#include "lightwindows/sheets/ChannelSheetWindow.h"

#include "base/Logging.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/render/DmxOutputOverride.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/common/LightTableKeyboardEditController.h"
#include "lightwindows/common/LightTableOperatorSelection.h"
#include "lightwindows/sheets/ChannelSheetModel.h"
#include "lightwindows/sheets/LightUiRefresh.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace Orvalis::Light {

namespace {

bool debugEnabled()
{
    // Only the variable's presence counts, so setting it to 0 or to nothing also turns the
    // messages on. It is read again at each call.
    return qEnvironmentVariableIsSet("ORVALIS_DEBUG_CHANNEL_SHEET");
}



// Paints the model's source colours itself, so that a style's own item
// background does not hide them.
class ChannelSheetSourceColorDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Cells without a background from the model keep the style's normal painting. For the others
    // this method draws fill, selection tint, text and focus frame itself, in that order, since
    // each layer lies over the one before.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QVariant background = index.data(Qt::BackgroundRole);
        if (!background.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The option passed in is const, so a copy is filled with the index's text, font,
        // alignment and palette.
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        QBrush brush;
        // The background role may carry a brush or a colour. A brush is taken as it is, pattern
        // included, while anything convertible to a colour becomes a solid brush.
        if (background.canConvert<QBrush>() && background.userType() == QMetaType::QBrush)
            brush = background.value<QBrush>();
        else if (background.canConvert<QColor>())
            brush = QBrush(background.value<QColor>());
        // A value that gave no usable brush, or a brush set to paint nothing, falls back to the
        // normal painting, or the cell would lose its styled look.
        if (brush.style() == Qt::NoBrush) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }

        // Picks the palette group the style would use: disabled first, then active or inactive by
        // window. Text and selection tint both come from this group.
        const QPalette::ColorGroup group = (item.state & QStyle::State_Enabled)
                                               ? ((item.state & QStyle::State_Active) ? QPalette::Active
                                                                                      : QPalette::Inactive)
                                               : QPalette::Disabled;
        QColor textColor = item.palette.color(group, QPalette::Text);
        const QVariant foreground = index.data(Qt::ForegroundRole);
        // A brush is tested before a colour, and one with no style leaves the palette's text
        // colour in place. Of a patterned brush only the colour is used, because the pen needs a
        // plain colour.
        if (foreground.userType() == QMetaType::QBrush) {
            const QBrush textBrush = foreground.value<QBrush>();
            if (textBrush.style() != Qt::NoBrush)
                textColor = textBrush.color();
        } else if (foreground.canConvert<QColor>() && foreground.value<QColor>().isValid()) {
            textColor = foreground.value<QColor>();
        }

        // The view uses the same painter for the following cells, so font and pen must be restored
        // afterwards.
        painter->save();
        painter->fillRect(item.rect, brush);
        if (item.state & QStyle::State_Selected) {
            QColor highlight = item.palette.color(group, QPalette::Highlight);
            // Alpha 55 of 255 is about 22 percent, so the source colour still shows through a
            // selected cell. The text keeps its normal colour, as the background is only tinted.
            highlight.setAlpha(55);
            painter->fillRect(item.rect, highlight);
        }
        painter->setFont(item.font);
        painter->setPen(textColor);
        // Four pixels are kept free on the left and right: a cell 100 pixels wide leaves 92 for
        // the text.
        painter->drawText(item.rect.adjusted(4, 0, -4, 0), int(item.displayAlignment), item.text);
        if (item.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            // Assigns only the part that the two option types share. The state, rectangle and
            // background colour are then adapted for the focus frame.
            focus.QStyleOption::operator=(item);
            focus.state |= QStyle::State_KeyboardFocusChange;
            focus.rect = item.rect.adjusted(1, 1, -1, -1);
            focus.backgroundColor = brush.color();
            // An option without a widget has no style of its own, so the application's style draws
            // the frame.
            QStyle *style = item.widget ? item.widget->style() : QApplication::style();
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, item.widget);
        }
        painter->restore();
    }
};

} // namespace

ChannelSheetWindow::ChannelSheetWindow(QWidget *parent)
    : QWidget(parent)
{
    // Must come first: the two calls after it write into labels and check boxes that are created
    // here.
    buildUi();
    updateLegend();
    retranslateUi();
    if (debugEnabled())
        qCDebug(lcUi) << "ChannelSheetWindow: created";
}

ChannelSheetWindow::~ChannelSheetWindow()
{
    // Stops the refresh timer and cuts the sources first, so that none of them calls into a window
    // that is being taken apart.
    disconnectSources();
    // An editor still open must not commit into a model already gone.
    if (m_table)
        m_table->setModel(nullptr);
}

// Creates the widgets, sets their initial state and only then connects them. Because of that order
// the initial settings run no slot, and the model's grouping mode has to be set explicitly at the
// end.
void ChannelSheetWindow::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    // "&" would mark a shortcut in a group box title: double it to show it.
    auto *filters = new QGroupBox(tr("Filters & Grouping").replace(QLatin1Char('&'), QLatin1String("&&")), this);
    auto *grid = new QGridLayout(filters);
    m_groupingCombo = new QComboBox(filters);
    m_groupingCombo->addItems({tr("No grouping"), tr("Group identical values"), tr("Group identical values + sources")});
    m_groupingCombo->setCurrentIndex(1);
    m_filterCombo = new QComboBox(filters);
    m_filterCombo->addItems({tr("All fixtures"), tr("Active only"), tr("Selected only")});
    m_filterCombo->setCurrentIndex(0);
    // These boxes get no text here, and neither do the column boxes below; retranslateUi()
    // supplies it, also after a language change.
    m_activeOnlyBox = new QCheckBox(filters);
    m_selectedOnlyBox = new QCheckBox(filters);
    m_includeSourceBox = new QCheckBox(filters);
    grid->addWidget(new QLabel(tr("Grouping"), filters), 0, 0);
    grid->addWidget(m_groupingCombo, 0, 1);
    grid->addWidget(new QLabel(tr("Filter"), filters), 0, 2);
    grid->addWidget(m_filterCombo, 0, 3);
    grid->addWidget(m_activeOnlyBox, 1, 0);
    grid->addWidget(m_selectedOnlyBox, 1, 1);
    grid->addWidget(m_includeSourceBox, 1, 2, 1, 2);
    layout->addWidget(filters);

    auto *columns = new QGroupBox(tr("Columns"), this);
    auto *row = new QHBoxLayout(columns);
    m_dimmerBox = new QCheckBox(columns);
    m_colorBox = new QCheckBox(columns);
    m_positionBox = new QCheckBox(columns);
    m_beamBox = new QCheckBox(columns);
    for (QCheckBox *box : {m_dimmerBox, m_colorBox, m_positionBox, m_beamBox}) {
        box->setChecked(true);
        row->addWidget(box);
    }
    row->addStretch();
    layout->addWidget(columns);

    // The window owns both the model and the table. A view does not take ownership of its model,
    // which is why the destructor detaches it before the children are deleted.
    m_model = new ChannelSheetModel(this);
    m_table = new QTableView(this);
    m_table->setModel(m_model);
    // The view does not own its delegate either, so the table is made its parent.
    m_table->setItemDelegate(new ChannelSheetSourceColorDelegate(m_table));
    configureBatchEditTable(m_table, QAbstractItemView::SelectItems);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Columns fit the rows in view. A header that fits its sections itself
    // measures the rows in view again for every changed row, which costs
    // about a millisecond each while a show plays: the window fits them at
    // once after a reset and at most every ColumnFitMs after value changes.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Zero limits the content measurement to the rows in view, and the table's column size hints
    // follow this header setting. The cost of fitColumns() therefore does not grow with the number
    // of fixtures.
    m_table->horizontalHeader()->setResizeContentsPrecision(0);
    m_table->verticalHeader()->hide();
    m_table->setAlternatingRowColors(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The edit callback may outlive the table, so it holds a guarded pointer instead of the raw
    // one.
    QPointer<QTableView> table = m_table;
    installLightTableKeyboardEditController(
        m_table,
        [table](const QModelIndex &index, const QVariant &value) {
            // An index is accepted only if it belongs to the model the table shows now. After the
            // table is gone or its model is detached, the edit reports failure and writes nothing.
            QAbstractItemModel *model = table ? table->model() : nullptr;
            return model && model == index.model() && model->setData(index, value, Qt::EditRole);
        },
        [](const QModelIndex &index) {
            return index.model() && (index.model()->flags(index) & Qt::ItemIsEditable);
        });
    layout->addWidget(m_table, 1);

    m_legendLabel = new QLabel(this);
    m_legendLabel->setObjectName(QStringLiteral("channelSheetLegend"));
    m_legendLabel->setWordWrap(true);
    m_legendLabel->setStyleSheet(QStringLiteral("font-size: 11px; padding: 4px;"));
    layout->addWidget(m_legendLabel);

    m_statusLabel = new QLabel(QStringLiteral("Channel Sheet - live output view (editable)"), this);
    m_statusLabel->setObjectName(QStringLiteral("channelSheetStatus"));
    m_statusLabel->setStyleSheet(QStringLiteral("color: gray; font-style: italic;"));
    layout->addWidget(m_statusLabel);

    setMinimumSize(800, 400);

    m_columnFitTimer = new QTimer(this);
    m_columnFitTimer->setSingleShot(true);
    m_columnFitTimer->setInterval(ColumnFitMs);
    connect(m_columnFitTimer, &QTimer::timeout, this, &ChannelSheetWindow::fitColumns);
    const auto fitSoon = [this] {
        // A running timer is left alone rather than restarted. With values changing all the time,
        // restarting would push the fit back forever.
        if (!m_columnFitTimer->isActive())
            m_columnFitTimer->start();
    };
    // After a reset the widths are fitted at once, since columns and rows may all be different.
    // Scrolling needs a fit too, because only the rows in view are measured.
    connect(m_model, &QAbstractItemModel::modelReset, this, &ChannelSheetWindow::fitColumns);
    connect(m_model, &QAbstractItemModel::dataChanged, this, fitSoon);
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this, fitSoon);

    // These connections find signals and slots by their text at run time. Renaming a slot or
    // changing its parameters still compiles, but the connection then fails with only a warning.
    connect(m_groupingCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(onGroupingModeChanged(int)));
    connect(m_filterCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(onFilterChanged(int)));
    connect(m_activeOnlyBox, SIGNAL(stateChanged(int)), this, SLOT(onShowActiveOnlyChanged(int)));
    connect(m_selectedOnlyBox, SIGNAL(stateChanged(int)), this, SLOT(onShowSelectedOnlyChanged(int)));
    connect(m_includeSourceBox, SIGNAL(stateChanged(int)), this, SLOT(onIncludeSourceInGroupingChanged(int)));
    connect(m_dimmerBox, SIGNAL(toggled(bool)), m_model, SLOT(setShowDimmerColumn(bool)));
    connect(m_colorBox, SIGNAL(toggled(bool)), m_model, SLOT(setShowColorColumns(bool)));
    connect(m_positionBox, SIGNAL(toggled(bool)), m_model, SLOT(setShowPositionColumns(bool)));
    connect(m_beamBox, SIGNAL(toggled(bool)), m_model, SLOT(setShowBeamColumns(bool)));
    connect(m_table, SIGNAL(doubleClicked(QModelIndex)), this, SLOT(onTableCellDoubleClicked(QModelIndex)));

    // What the grouping combo shows.
    m_model->setGroupingMode(1);
}

void ChannelSheetWindow::fitColumns()
{
    // Drops a fit that is still pending, as this one already covers it.
    m_columnFitTimer->stop();
    // Every column but the last, which keeps stretching.
    QHeaderView *header = m_table->horizontalHeader();
    // The size hint is public in the base view class but protected in QTableView, hence the base
    // pointer.
    const QAbstractItemView *view = m_table;
    const int last = m_model->columnCount() - 1;
    // Each column gets the wider of its header and its visible content. With 5 columns, 0 to 3 are
    // fitted; with none, last is -1 and the loop does not run.
    for (int column = 0; column < last; ++column)
        header->resizeSection(column, qMax(header->sectionSizeHint(column), view->sizeHintForColumn(column)));
}

int ChannelSheetWindow::groupingChoice() const
{
    return m_groupingCombo->currentIndex();
}

void ChannelSheetWindow::setGroupingChoice(int index)
{
    // Goes through the combo box, whose change signal passes the mode to the model. Setting the
    // index it already has emits nothing and leaves the model alone.
    m_groupingCombo->setCurrentIndex(index);
}

int ChannelSheetWindow::filterChoice() const
{
    return m_filterCombo->currentIndex();
}

void ChannelSheetWindow::setFilterChoice(int index)
{
    // As with the grouping, the model hears of this through the combo's signal, and only when the
    // index really changes.
    m_filterCombo->setCurrentIndex(index);
}

namespace {
// Maps a family number to its box: 0 dimmer, 1 color, 2 position, 3 beam. Any other number gives
// null, which callers must check.
QCheckBox *familyBox(int family, QCheckBox *dimmer, QCheckBox *color, QCheckBox *position, QCheckBox *beam)
{
    switch (family) {
    case 0:
        return dimmer;
    case 1:
        return color;
    case 2:
        return position;
    case 3:
        return beam;
    default:
        return nullptr;
    }
}
} // namespace

bool ChannelSheetWindow::showsColumnFamily(int family) const
{
    QCheckBox *box = familyBox(family, m_dimmerBox, m_colorBox, m_positionBox, m_beamBox);
    // An unknown family counts as not shown.
    return box && box->isChecked();
}

void ChannelSheetWindow::setShowsColumnFamily(int family, bool show)
{
    // Ticking the box emits toggled, which is connected to the model's column setter. An unknown
    // family is ignored.
    if (QCheckBox *box = familyBox(family, m_dimmerBox, m_colorBox, m_positionBox, m_beamBox))
        box->setChecked(show);
}

void ChannelSheetWindow::retranslateUi()
{
    m_activeOnlyBox->setText(tr("Active only"));
    m_selectedOnlyBox->setText(tr("Selected only"));
    m_includeSourceBox->setText(tr("Include source in grouping"));
    m_dimmerBox->setText(tr("Dimmer"));
    m_colorBox->setText(tr("Color"));
    m_positionBox->setText(tr("Position"));
    m_beamBox->setText(tr("Beam"));
    m_statusLabel->setText(QStringLiteral("Channel Sheet - live output view (editable)"));
}

void ChannelSheetWindow::showEvent(QShowEvent *event)
{
    // The base class handles the event first, so the columns are measured afterwards.
    QWidget::showEvent(event);
    // A hidden window measures its columns without the style sheet's fonts.
    fitColumns();
}

void ChannelSheetWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void ChannelSheetWindow::updateLegend()
{
    // Without a controller a fixed amber stands in for the highlight colour. The legend is a
    // snapshot, so it has to be built again when the preference changes; connectSources() sees to
    // that.
    const QColor highlight = LightController::instance() ? LightController::instance()->highlightColor()
                                                          : QColor(QStringLiteral("#FFD54A"));
    // The arg() call applies to the highlight span alone, because it binds before the plus signs.
    // The colour goes in as #rrggbb, a form that the label's rich text understands.
    const QString text =
        QStringLiteral("<b>Input Colors:</b> ")
        + QStringLiteral("<span style='background:%1;color:#202020;padding:1px 4px;'>High</span> Highlight ")
              .arg(highlight.name(QColor::HexRgb))
        + QStringLiteral(
            "<span style='background:#FFA500;color:#000;padding:1px 4px;'>Prog</span> Programmer "
            "<span style='background:#87CEFA;color:#000;padding:1px 4px;'>Channel</span> ChannelWindow "
            "<span style='background:#BA55D3;color:#fff;padding:1px 4px;'>UI</span> LightKeyboard input "
            "<span style='background:#228B22;color:#fff;padding:1px 4px;'>Clip</span> Clip "
            "<span style='background:#3CB371;color:#fff;padding:1px 4px;'>Track</span> Track "
            "<span style='background:#00BFFF;color:#000;padding:1px 4px;'>Cue</span> FixedCue "
            "<span style='background:#FF69B4;color:#000;padding:1px 4px;'>Pal</span> Palette "
            "<span style='background:#500000;color:#f88;padding:1px 4px;'>BLACKOUT</span> "
            "<span style='background:#C8C8C8;color:#000;padding:1px 4px;'>Mixed</span>  | <b>Tags:</b> HTP LTP GM TM");
    m_legendLabel->setText(text);
}

// Binds the engine whose output the sheet shows. Null is allowed: the model is told, the old
// engine is disconnected and nothing new is connected.
void ChannelSheetWindow::setRenderEngine(LightRenderEngine *engine)
{
    // Replacing one engine with another clears the flag, so that the block below connects the new
    // one. Passing the same engine again skips both steps.
    if (m_renderEngine && m_renderEngine != engine) {
        disconnect(m_renderEngine, nullptr, this, nullptr);
        m_sourcesConnected = false;
    }
    m_renderEngine = engine;
    m_model->setRenderEngine(engine);
    if (!m_sourcesConnected && engine) {
        connectSources();
        m_sourcesConnected = true;
    }
    if (debugEnabled())
        qCDebug(lcUi) << "[PTR] ChannelSheet renderEngine =" << engine;
    // The refresh waits for the timer, while the selection is synchronised right away against the
    // rows the model has now.
    scheduleRefresh();
    syncTableSelection();
}

void ChannelSheetWindow::setPatch(LightPatch *patch)
{
    // Cuts only what the old patch sends to this window; connections made by other receivers stay.
    if (m_patch && m_patch != patch) {
        disconnect(m_patch, nullptr, this, nullptr);
        m_sourcesConnected = false;
    }
    m_patch = patch;
    m_model->setPatch(patch);
    // Without an engine nothing is connected yet. The patch is already stored, and
    // setRenderEngine() connects it later along with the rest.
    if (m_renderEngine) {
        connectSources();
        m_sourcesConnected = true;
    }
    scheduleRefresh();
}

void ChannelSheetWindow::setSelectionManager(LightSelectionManager *selectionManager)
{
    // Same pattern as for the patch: release the old manager, store the new one, and connect now
    // if an engine is present.
    if (m_selectionManager && m_selectionManager != selectionManager) {
        disconnect(m_selectionManager, nullptr, this, nullptr);
        m_sourcesConnected = false;
    }
    m_selectionManager = selectionManager;
    m_model->setSelectionManager(selectionManager);
    if (m_renderEngine) {
        connectSources();
        m_sourcesConnected = true;
    }
    scheduleRefresh();
    syncTableSelection();
}

// Runs again whenever a source is set, so each connection must bear being made twice. Patch and
// selection manager are optional here, but without an engine nothing is connected.
void ChannelSheetWindow::connectSources()
{
    if (!m_renderEngine)
        return;
    connect(m_renderEngine, &LightRenderEngine::renderFinished, this, &ChannelSheetWindow::requestRefresh,
            Qt::UniqueConnection);
    connect(m_renderEngine, &LightRenderEngine::outputChanged, this, &ChannelSheetWindow::requestRefresh,
            Qt::UniqueConnection);
    connect(m_renderEngine, &LightRenderEngine::clipStateChanged, this, &ChannelSheetWindow::requestRefresh,
            Qt::UniqueConnection);
    // Unique as well: a source bound again must not deliver twice.
    if (m_patch) {
        connect(m_patch, &LightPatch::patchChanged, this, &ChannelSheetWindow::onPatchChanged, Qt::UniqueConnection);
        connect(m_patch, &LightPatch::groupsChanged, this, &ChannelSheetWindow::onGroupsChanged,
                Qt::UniqueConnection);
    }
    if (m_selectionManager)
        connect(m_selectionManager, &LightSelectionManager::selectionChanged, this,
                &ChannelSheetWindow::onSelectionChanged, Qt::UniqueConnection);
    if (LightController *controller = LightController::instance()) {
        // A unique connection works only for member functions, not for a lambda. The previous
        // connection is removed first instead, or each further call would add one more legend
        // update per change.
        disconnect(controller, &LightController::highlightPreferencesChanged, this, nullptr);
        connect(controller, &LightController::highlightPreferencesChanged, this, [this] {
            // The legend is recoloured even while sheet refreshes are disabled.
            updateLegend();
            if (!lightUiRefreshDisabled())
                scheduleRefresh();
        });
    }
    if (DmxOutputOverride *store = DmxOutputOverride::instance())
        connect(store, &DmxOutputOverride::overrideChanged, this, &ChannelSheetWindow::requestRefresh,
                Qt::UniqueConnection);
}

void ChannelSheetWindow::disconnectSources()
{
    // A tick still pending would otherwise refresh after the sources are cut.
    if (m_refreshTimer)
        m_refreshTimer->stop();
    disconnect(this, nullptr, this, nullptr);
    // The casts give the list one common element type. Entries may be null, since a source may
    // never have been set or may already be gone.
    for (QObject *source : {static_cast<QObject *>(m_renderEngine.data()), static_cast<QObject *>(m_patch.data()),
                            static_cast<QObject *>(m_selectionManager.data()),
                            static_cast<QObject *>(LightController::instance()),
                            static_cast<QObject *>(DmxOutputOverride::instance())}) {
        if (source)
            disconnect(source, nullptr, this, nullptr);
    }
}

void ChannelSheetWindow::requestRefresh()
{
    if (!lightUiRefreshDisabled())
        scheduleRefresh();
}

void ChannelSheetWindow::onRenderFinished()
{
    requestRefresh();
}

void ChannelSheetWindow::onProgrammerChanged()
{
    requestRefresh();
}

void ChannelSheetWindow::onPatchChanged()
{
    requestRefresh();
}

void ChannelSheetWindow::onPaletteChanged()
{
    requestRefresh();
}

void ChannelSheetWindow::onGroupsChanged()
{
    scheduleRefresh();
}

// Gathers requests into one refresh per interval. If the interval were 50 ms, requests at 0, 20
// and 45 ms would give one refresh at 50 ms, and a request at 60 ms the next one at 110 ms.
void ChannelSheetWindow::scheduleRefresh()
{
    if (lightUiRefreshDisabled())
        return;
    // The timer is made at the first request, and the interval is read only then. A later change
    // of the interval does not reach a timer that exists.
    if (!m_refreshTimer) {
        m_refreshTimer = new QTimer(this);
        m_refreshTimer->setObjectName(QStringLiteral("channelSheetRefreshTimer"));
        m_refreshTimer->setSingleShot(true);
        m_refreshTimer->setInterval(lightUiRefreshIntervalMs());
        connect(m_refreshTimer, SIGNAL(timeout()), this, SLOT(onDebouncedRefresh()));
    }
    // Not restarted while it runs: a steady stream of renders would otherwise keep postponing the
    // refresh.
    if (!m_refreshTimer->isActive())
        m_refreshTimer->start();
}

void ChannelSheetWindow::onDebouncedRefresh()
{
    if (m_refreshTimer)
        m_refreshTimer->stop();
    if (debugEnabled())
        qCDebug(lcUi) << "[ChannelSheet] refresh rendered values ="
                      << (m_renderEngine ? m_renderEngine->renderedValues().values.size() : 0);
    // The model goes first, because the status counts and the selected rows are both read from its
    // new rows.
    m_model->refresh();
    updateStatus();
    syncTableSelection();
}

void ChannelSheetWindow::updateStatus()
{
    m_statusLabel->setText(
        QStringLiteral("%1 rows (%2 grouped)").arg(m_model->rowCount()).arg(m_model->groupedRowCount()));
}

void ChannelSheetWindow::onSelectionChanged()
{
    // With this box ticked the light selection may change which rows are listed, so the model has
    // to refresh, and the selection is synchronised after that. Otherwise marking the rows again
    // is enough.
    if (m_selectedOnlyBox->checkState() == Qt::Checked)
        scheduleRefresh();
    else
        syncTableSelection();
}

// Rebuilds the table selection from two parts: the editable cells already selected, and the full
// row of each selected fixture that is in the patch and has a row.
void ChannelSheetWindow::syncTableSelection()
{
    QItemSelectionModel *selection = m_table ? m_table->selectionModel() : nullptr;
    if (!selection || !m_model || !m_selectionManager || !m_patch)
        return;
    // Both copies are taken before anything changes: one to detect a move at the end, the other to
    // carry cells over.
    const QItemSelection before = selection->selection();
    const QModelIndexList remembered = selection->selectedIndexes();
    // The final step clears the selection before it selects, so cells that are to stay selected
    // must be collected here.
    QItemSelection kept;
    for (const QModelIndex &index : remembered) {
        if (index.isValid() && (m_model->flags(index) & Qt::ItemIsEditable))
            kept.select(index, index);
    }
    const int lastColumn = qMax(0, m_model->columnCount() - 1);
    for (const QString &uuid : m_selectionManager->selectedFixtureUuids()) {
        // The light selection may name fixtures that this patch does not contain.
        if (!m_patch->containsFixture(uuid))
            continue;
        // A negative row means the sheet has no row for the fixture at present, and it is skipped.
        const int row = rowForFixture(uuid);
        if (row >= 0)
            kept.select(m_model->index(row, 0), m_model->index(row, lastColumn));
    }
    // Silent, and apart from the cells the operator selects: a value typed
    // in the sheet never reaches the rows of the light selection.
    selectForProgram(m_table, kept, QItemSelectionModel::ClearAndSelect);
    // The selection model was silent: repaint when the selection moved.
    if (selection->selection() != before)
        m_table->viewport()->update();
}

// Returns -1 for a blank uuid without asking the model; callers treat a negative row as not shown.
int ChannelSheetWindow::rowForFixture(const QString &fixtureUuid) const
{
    if (fixtureUuid.trimmed().isEmpty())
        return -1;
    return m_model->rowOfFixture(fixtureUuid);
}

void ChannelSheetWindow::onTableCellDoubleClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // Only grouped rows open or close; a double click on any other row does nothing here.
    if (m_model->isRowGrouped(index.row()))
        m_model->toggleRowExpanded(index.row());
}

void ChannelSheetWindow::onGroupingModeChanged(int index)
{
    if (debugEnabled())
        qCDebug(lcUi) << "ChannelSheetWindow: grouping mode changed to" << index;
    // Indexes 0 and 2 pass through unchanged. Everything else becomes mode 1, including the -1 a
    // combo box reports when it has no current item.
    m_model->setGroupingMode(index == 0 ? 0 : index == 2 ? 2 : 1);
    updateStatus();
}

void ChannelSheetWindow::onFilterChanged(int index)
{
    if (debugEnabled())
        qCDebug(lcUi) << "ChannelSheetWindow: filter changed to" << index;
    // Here the fallback is 0, all fixtures, so an index of -1 removes the filter.
    m_model->setFilterMode(index == 1 ? 1 : index == 2 ? 2 : 0);
    updateStatus();
}

void ChannelSheetWindow::onShowActiveOnlyChanged(int state)
{
    const bool ticked = state == Qt::Checked;
    // Sets the model directly and then moves the combo. If the combo's index changes,
    // onFilterChanged() sets the same mode once more; if it already matches, no signal comes and
    // this call alone does the work.
    m_model->setFilterMode(ticked ? 1 : 0);
    m_filterCombo->setCurrentIndex(ticked ? 1 : 0);
    updateStatus();
}

void ChannelSheetWindow::onShowSelectedOnlyChanged(int state)
{
    const bool ticked = state == Qt::Checked;
    // Works like the active-only box but with mode 2, and again moves the combo to the matching
    // entry.
    m_model->setFilterMode(ticked ? 2 : 0);
    m_filterCombo->setCurrentIndex(ticked ? 2 : 0);
    updateStatus();
}

void ChannelSheetWindow::onIncludeSourceInGroupingChanged(int state)
{
    const bool ticked = state == Qt::Checked;
    // Unticking goes to mode 1, not back to the earlier choice: starting from no grouping, a tick
    // gives 2 and the untick then gives 1.
    m_model->setGroupingMode(ticked ? 2 : 1);
    m_groupingCombo->setCurrentIndex(ticked ? 2 : 1);
    updateStatus();
}

} // namespace Orvalis::Light
