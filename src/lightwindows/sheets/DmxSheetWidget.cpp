/*
 * Mirrors one universe's output bytes in a grid of cells. The spin box and the signals of engine
 * and DMX manager lead to refreshFromFrame, which fetches a frame and passes it to showFrame.
 * m_shown is kept up to date even while no cells exist, so buildCells can fill cells made later
 * with the current values.
 */
#include "lightwindows/sheets/DmxSheetWidget.h"

#include "base/Logging.h"
#include "light/model/DmxFrame.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/sheets/LightChanel.h"
#include "lightwindows/sheets/Ui_DmxSheet.h"

#include <QDockWidget>
#include <QGridLayout>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>

using Orvalis::Light::DmxFrame;
using Orvalis::Light::LightController;
using Orvalis::Light::LightRenderEngine;

DmxSheetWidget::DmxSheetWidget(QWidget *parent)
    : OrvWidget(parent)
    , m_ui(std::make_unique<Ui_DmxSheet>())
{
    m_ui->setupUi(this);
    // Sized before any signal is connected, because showFrame writes ChannelCount bytes through a
    // raw pointer without checking the size.
    m_shown = QByteArray(ChannelCount, '\0');
    m_grid = new QGridLayout();
    m_ui->spinBoxuniverse->setMaximum(16);
    m_ui->mainWidget->setLayout(m_grid);
    // The universe chosen shows at once, not at the next frame sent.
    connect(m_ui->spinBoxuniverse, &QSpinBox::valueChanged, this, &DmxSheetWidget::refreshFromFrame);

    if (LightController *controller = LightController::instance())
        m_manager = controller->dmxInterfaceManager();
    m_engine = LightRenderEngine::instance();

    if (m_engine) {
        connect(m_engine, &LightRenderEngine::outputChanged, this, &DmxSheetWidget::onOutputChanged,
                Qt::UniqueConnection);
        connect(m_engine, &LightRenderEngine::renderFinished, this, &DmxSheetWidget::onOutputChanged,
                Qt::UniqueConnection);
    }
    // Connected even when there is an engine: refreshFromFrame then still reads the engine's
    // frame, and the send only triggers the refresh.
    if (m_manager) {
        connect(m_manager, &DmxInterfaceManager::dmxOutputChanged, this, &DmxSheetWidget::onDmxOutputChanged,
                Qt::UniqueConnection);
        connect(m_manager, &DmxInterfaceManager::universeSent, this, &DmxSheetWidget::onUniverseSent,
                Qt::UniqueConnection);
    }
}

DmxSheetWidget::~DmxSheetWidget() = default;

const QList<LightChanel *> &DmxSheetWidget::cells() const
{
    // Building on demand changes the widget, hence the cast in this const accessor; callers get a
    // filled list even if the sheet was not seen yet.
    const_cast<DmxSheetWidget *>(this)->buildCells();
    return m_cells;
}

void DmxSheetWidget::buildCells()
{
    if (!m_cells.isEmpty())
        return;
    m_cells.reserve(ChannelCount);
    const auto *shown = reinterpret_cast<const uchar *>(m_shown.constData());
    for (int i = 0; i < ChannelCount; ++i) {
        auto *cell = new LightChanel(m_ui->mainWidget);
        m_cells.append(cell);
        cell->setNumber(i + 1);
        // Before the first frame the zeros in m_shown are only filler, so the cells are left
        // without a value.
        if (m_shownValid)
            cell->setValue(shown[i], 0);
        // Fills row by row: i = 25 lands in row 2, column 1 (both from 0) and shows channel 26.
        m_grid->addWidget(cell, i / ColumnCount, i % ColumnCount);
    }
}

// A dock tabbed behind another is shown off-screen, and each dock is made
// the current tab for a moment while the window first shows: the cells are
// made once the sheet is still in sight after the change, or when painted.
void DmxSheetWidget::showEvent(QShowEvent *event)
{
    OrvWidget::showEvent(event);
    if (!m_cells.isEmpty() || m_watchingDock)
        return;
    QDockWidget *dock = nullptr;
    for (QWidget *up = parentWidget(); up && !dock; up = up->parentWidget())
        dock = qobject_cast<QDockWidget *>(up);
    if (!dock) {
        buildCells();
        return;
    }
    // Show events can come many times before the cells exist; this flag keeps the dock from being
    // connected again at each one.
    m_watchingDock = true;
    connect(dock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible && m_cells.isEmpty())
            QTimer::singleShot(0, this, &DmxSheetWidget::buildCellsIfSeen);
    });
}

void DmxSheetWidget::paintEvent(QPaintEvent *event)
{
    OrvWidget::paintEvent(event);
    // Child widgets are not made in the middle of painting but from the event loop afterwards.
    // Several paints may queue several calls; the first that builds makes the later ones do
    // nothing.
    if (m_cells.isEmpty())
        QTimer::singleShot(0, this, &DmxSheetWidget::buildCellsIfSeen);
}

void DmxSheetWidget::buildCellsIfSeen()
{
    // isVisible() alone is also true for a dock tab placed off-screen; its visible region is
    // empty, which tells the two apart.
    if (m_cells.isEmpty() && isVisible() && !visibleRegion().isEmpty())
        buildCells();
}

int DmxSheetWidget::shownUniverse() const
{
    return m_ui->spinBoxuniverse->value();
}

void DmxSheetWidget::refreshFromFrame(int universe)
{
    DmxFrame frame;
    // The engine takes precedence over the manager. Both are QPointers, so a destroyed source
    // reads as null and the next one is used, down to a frame of zeros.
    if (m_engine) {
        frame = m_engine->frame(universe);
    } else if (m_manager) {
        frame = m_manager->lastFrame(universe);
    } else {
        frame.universe = universe;
        frame.data = QByteArray(DmxFrame::ChannelCount, '\0');
        frame.sequence = 0;
    }
    showFrame(frame);
    if (lcDmx().isDebugEnabled() && qEnvironmentVariableIsSet("ORVALIS_DEBUG_DMX"))
        qCDebug(lcDmx) << "[DMXSheet] displayed U" << universe << "seq=" << frame.sequence << "from unified frame";
}

void DmxSheetWidget::showFrame(const DmxFrame &frame)
{
    // Bounds reads for frames of other lengths: with 100 bytes, channels 101 to 512 become 0;
    // bytes past 512 are ignored.
    const int size = static_cast<int>(std::min<qsizetype>(frame.data.size(), ChannelCount));
    const auto *bytes = reinterpret_cast<const uchar *>(frame.data.constData());
    auto *shown = reinterpret_cast<uchar *>(m_shown.data());
    for (int i = 0; i < ChannelCount; ++i) {
        const uchar value = i < size ? bytes[i] : 0;
        // The first frame must set each cell, even to 0, since m_shown starts as zeros and would
        // otherwise compare equal.
        if (m_shownValid && shown[i] == value)
            continue;
        if (!m_cells.isEmpty())
            m_cells[i]->setValue(value, 0);
        shown[i] = value;
    }
    m_shownValid = true;
}

void DmxSheetWidget::onOutputChanged()
{
    refreshFromFrame(shownUniverse());
}

void DmxSheetWidget::onDmxOutputChanged()
{
    refreshFromFrame(shownUniverse());
}

void DmxSheetWidget::onUniverseSent(int universe)
{
    const int shown = shownUniverse();
    // Sends of other universes cannot change what is shown, so they cost no refresh.
    if (shown == universe)
        refreshFromFrame(shown);
}

void DmxSheetWidget::retranslateUi()
{
    m_ui->retranslateUi(this);
}
