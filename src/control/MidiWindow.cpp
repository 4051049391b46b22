/*
 * Builds the MIDI window: realtime filter settings, input interfaces, an editable mapping table
 * and a message monitor. The manager holds the settings; controls push changes to it and are
 * refilled from its signals, with blocked signals or m_updatingDevices keeping a refill from
 * passing as a user's change. A mapping edit goes from the model through onMappingsChanged to the
 * manager and comes back through showManagerMappings. Monitor lines wait in m_pendingLines until a
 * timer moves them to the list. The set-up is saved as JSON, and loading it returns the problems
 * found as text.
 */
#include "control/MidiWindow.h"

#include "base/Logging.h"
#include "control/ControllableParameterRegistry.h"
#include "control/MidiLearnManager.h"
#include "control/MidiManager.h"
#include "control/MidiMappingModel.h"
#include "core/TextKeyPolicy.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kLampLit = QStringLiteral(
    "QLabel { background: #00c853; color: #07140b; border-radius: 4px; padding: 2px 8px; font-weight: bold; }");
const QString kLampIdle = QStringLiteral(
    "QLabel { background: #343434; color: #cfcfcf; border-radius: 4px; padding: 2px 8px; font-weight: bold; }");
constexpr int kLampMs = 90;
// The monitor list is updated about 25 times a second at most (1000 / 40).
constexpr int kMonitorMs = 40;

QString norm(double value)
{
    // Clamped and fixed to three decimals: 64 / 127 gives "0.504".
    return QString::number(std::clamp(value, 0.0, 1.0), 'f', 3);
}

// The message part of a monitor line, from its raw bytes.
QString describeBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QStringLiteral(" | RAW | bytes=<empty>");
    // The cast matters because char may be signed: without it 0xB0 could read as -80 and fail
    // every range test below. The low four bits hold the channel, so 0xB2 is channel 3.
    const int status = quint8(bytes.at(0));
    const int channel = (status & 0x0F) + 1;
    // Shorter messages and other status bytes fall through to the hexadecimal form at the end.
    if (bytes.size() >= 3) {
        const int data1 = quint8(bytes.at(1));
        const int data2 = quint8(bytes.at(2));
        if (status >= 0xB0 && status <= 0xBF)
            return QStringLiteral(" | CC | ch=%1 | cc=%2 | value=%3 | norm=%4")
                .arg(channel)
                .arg(data1)
                .arg(data2)
                .arg(norm(data2 / 127.0));
        if (status >= 0x80 && status <= 0x9F) {
            // A note-on with velocity 0 means note-off in MIDI. The bytes 90 3C 00 are shown as
            // NOTE_OFF, channel 1, note 60.
            const bool on = status >= 0x90 && data2 > 0;
            return QStringLiteral(" | %1 | ch=%2 | note=%3 | velocity=%4 | norm=%5")
                .arg(on ? QStringLiteral("NOTE_ON") : QStringLiteral("NOTE_OFF"))
                .arg(channel)
                .arg(data1)
                .arg(data2)
                .arg(norm(data2 / 127.0));
        }
        if (status >= 0xE0 && status <= 0xEF) {
            // Pitch bend comes as two 7-bit halves, the low one first. E0 00 40 gives 64 * 128 + 0
            // = 8192, about the middle of 0 to 16383, shown as 0.500.
            const int value = data2 * 128 + data1;
            return QStringLiteral(" | PITCHBEND | ch=%1 | value=%2 | norm=%3")
                .arg(channel)
                .arg(value)
                .arg(norm(value / 16383.0));
        }
    }
    QStringList hex;
    hex.reserve(bytes.size());
    for (char byte : bytes)
        hex << QStringLiteral("%1").arg(quint8(byte), 2, 16, QLatin1Char('0'));
    return QStringLiteral(" | RAW | bytes=%1").arg(hex.join(QLatin1Char(' ')));
}

QString describeMapping(const MidiMapping &mapping)
{
    // A channel read from a file may be any int.
    const qint64 channel = qint64(mapping.channel) + 1;
    switch (mapping.messageType) {
    case MidiMapping::CC:
        return QStringLiteral("CC ch=%1 cc=%2").arg(channel).arg(mapping.number);
    case MidiMapping::Note:
        return QStringLiteral("NOTE ch=%1 note=%2").arg(channel).arg(mapping.number);
    case MidiMapping::Pitchbend:
        return QStringLiteral("PITCHBEND ch=%1").arg(channel);
    default:
        return QStringLiteral("UNKNOWN ch=%1").arg(channel);
    }
}

} // namespace

MidiWindow::MidiWindow(QWidget *parent, MidiManager *midiManager)
    : QWidget(parent)
    , m_manager(midiManager ? midiManager : MidiManager::instance())
{
    // The model has to exist before buildLayout, which gives it to the table view, and the widgets
    // before connectControls. m_manager is set still earlier, as buildLayout already asks it for
    // the interfaces.
    m_model = new MidiMappingModel(this);
    buildLayout();
    connectControls();

    MidiManager *manager = m_manager;
    ControllableParameterRegistry *registry = ControllableParameterRegistry::instance();
    connect(manager, &MidiManager::inputDevicesChanged, this, &MidiWindow::refreshDevicesTable);
    connect(manager, &MidiManager::mappingsChanged, this, &MidiWindow::showManagerMappings);
    // mappingLearned has two receivers here: this one renews the status label, the other writes a
    // monitor line.
    connect(manager, &MidiManager::mappingLearned, this, &MidiWindow::updateLearnStatus);
    connect(manager, &MidiManager::rawMidiMessageReceived, this, &MidiWindow::appendRawMidiDebugMessage);
    connect(manager, &MidiManager::interfaceAvailabilityChanged, this, &MidiWindow::appendAvailabilityDebug);
    connect(manager, &MidiManager::mappingLearned, this, &MidiWindow::appendLearnMappingDebug);
    connect(manager, &MidiManager::mappingReplacedForTarget, this, &MidiWindow::appendLearnReplacementDebug);
    connect(manager, &MidiManager::midiMappingApplied, this, &MidiWindow::appendMappingAppliedDebug);
    connect(m_model, &MidiMappingModel::mappingsEdited, this, &MidiWindow::onMappingsChanged);
    connect(registry, &ControllableParameterRegistry::pendingLearnParameterChanged, this,
            &MidiWindow::updateLearnStatus);
    connect(MidiLearnManager::instance(), &MidiLearnManager::targetSelected, this, &MidiWindow::appendLearnTargetDebug);
    connect(registry, &ControllableParameterRegistry::midiLearnEnabledChanged, this, &MidiWindow::updateLearnStatus);
    connect(registry, &ControllableParameterRegistry::midiLearnEnabledChanged, this,
            &MidiWindow::appendLearnEnabledDebug);
    connect(manager, &MidiManager::realtimeFilterSettingsChanged, this, &MidiWindow::syncRealtimeFilterControls);

    // First fill from the manager. It raises no mappingsEdited, so the list isn't sent straight
    // back.
    m_model->setMappings(manager->mappings());
    refreshDevicesTable();
    updateLearnStatus();
    syncRealtimeFilterControls();
    // The widgets have no captions until this call, which also serves a change of language.
    applyTexts();
}

MidiWindow::~MidiWindow() = default;

// Creates the widgets without captions and lays them out in rows from top to bottom. The calls at
// its end use the lamp label and the interface filter, so they must stay after the creation of
// both.
void MidiWindow::buildLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    auto *filterRow = new QHBoxLayout;
    m_realtimeFilterCheck = new QCheckBox(this);
    m_minIntervalLabel = new QLabel(this);
    m_minIntervalSpin = new QSpinBox(this);
    // This range and the one of the small delta also appear as limits in loadFromJson; change them
    // together, or the messages on loading would state other limits than the controls.
    m_minIntervalSpin->setRange(0, 1000);
    m_smallDeltaLabel = new QLabel(this);
    m_smallDeltaSpin = new QSpinBox(this);
    m_smallDeltaSpin->setRange(0, 127);
    filterRow->addWidget(m_realtimeFilterCheck);
    filterRow->addSpacing(8);
    filterRow->addWidget(m_minIntervalLabel);
    filterRow->addWidget(m_minIntervalSpin);
    filterRow->addSpacing(8);
    filterRow->addWidget(m_smallDeltaLabel);
    filterRow->addWidget(m_smallDeltaSpin);
    filterRow->addStretch();
    layout->addLayout(filterRow);

    auto *interfacesRow = new QHBoxLayout;
    m_interfacesLabel = new QLabel(this);
    m_refreshButton = new QPushButton(this);
    interfacesRow->addWidget(m_interfacesLabel);
    interfacesRow->addStretch();
    interfacesRow->addWidget(m_refreshButton);
    layout->addLayout(interfacesRow);

    m_devicesTable = new QTableWidget(0, 3, this);
    m_devicesTable->horizontalHeader()->setStretchLastSection(true);
    m_devicesTable->verticalHeader()->setVisible(false);
    m_devicesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Stops text editing in the cells; the Listen check boxes still work, since they depend on the
    // item's flags.
    m_devicesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_devicesTable);

    auto *mappingsRow = new QHBoxLayout;
    m_mappingsLabel = new QLabel(this);
    m_learnStatusLabel = new QLabel(this);
    m_learnButton = new QPushButton(this);
    m_deleteButton = new QPushButton(this);
    mappingsRow->addWidget(m_mappingsLabel);
    mappingsRow->addStretch();
    mappingsRow->addWidget(m_learnStatusLabel);
    mappingsRow->addWidget(m_learnButton);
    mappingsRow->addWidget(m_deleteButton);
    layout->addLayout(mappingsRow);

    m_mappingsView = new QTableView(this);
    m_mappingsView->setModel(m_model);
    m_mappingsView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_mappingsView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_mappingsView->horizontalHeader()->setStretchLastSection(true);
    m_mappingsView->setAlternatingRowColors(true);
    m_mappingsView->setObjectName(QStringLiteral("midiMappingsView"));
    // Values typed into a mapping cell are the cell's.
    TextKeyPolicy::setTakesText(m_mappingsView);
    // The one widget with a stretch factor, so spare height goes to the mapping table.
    layout->addWidget(m_mappingsView, 1);

    auto *monitorRow = new QHBoxLayout;
    m_monitorLabel = new QLabel(this);
    m_midiInIndicator = new QLabel(this);
    m_interfaceFilterLabel = new QLabel(this);
    m_interfaceFilter = new QComboBox(this);
    m_pauseCheck = new QCheckBox(this);
    m_autoScrollCheck = new QCheckBox(this);
    m_autoScrollCheck->setChecked(true);
    m_clearButton = new QPushButton(this);
    monitorRow->addWidget(m_monitorLabel);
    monitorRow->addWidget(m_midiInIndicator);
    monitorRow->addStretch();
    monitorRow->addWidget(m_interfaceFilterLabel);
    monitorRow->addWidget(m_interfaceFilter);
    monitorRow->addWidget(m_pauseCheck);
    monitorRow->addWidget(m_autoScrollCheck);
    monitorRow->addWidget(m_clearButton);
    layout->addLayout(monitorRow);

    m_monitorList = new QListWidget(this);
    // Lets the list assume one height for all lines instead of measuring each, which holds as long
    // as a monitor line is a single line of text.
    m_monitorList->setUniformItemSizes(true);
    m_monitorList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_monitorList->setMinimumHeight(120);
    layout->addWidget(m_monitorList);

    m_lampTimer = new QTimer(this);
    // Single shot, and started again by each shown message, so it runs out once messages have
    // paused for kLampMs.
    m_lampTimer->setSingleShot(true);
    m_lampTimer->setInterval(kLampMs);
    connect(m_lampTimer, &QTimer::timeout, this, &MidiWindow::resetMidiInIndicator);
    m_monitorTimer = new QTimer(this);
    m_monitorTimer->setObjectName(QStringLiteral("midiMonitorFlush"));
    m_monitorTimer->setSingleShot(true);
    m_monitorTimer->setInterval(kMonitorMs);
    connect(m_monitorTimer, &QTimer::timeout, this, &MidiWindow::flushMonitor);

    resetMidiInIndicator();
    refillInterfaceFilter();
}

void MidiWindow::connectControls()
{
    MidiManager *manager = m_manager;
    connect(m_refreshButton, &QPushButton::clicked, manager, &MidiManager::refreshInputDevices);
    connect(m_deleteButton, &QPushButton::clicked, this, &MidiWindow::removeSelectedMappings);
    connect(m_learnButton, &QPushButton::clicked, this, &MidiWindow::learnSelectedMapping);
    connect(m_devicesTable, &QTableWidget::itemChanged, this, &MidiWindow::onDeviceItemChanged);
    connect(m_clearButton, &QPushButton::clicked, this, &MidiWindow::clearMidiDebug);
    // The filter controls write directly to the manager. Its realtimeFilterSettingsChanged signal
    // leads back to syncRealtimeFilterControls, which blocks their signals while it sets them, so
    // the exchange ends there.
    connect(m_realtimeFilterCheck, &QCheckBox::toggled, manager, &MidiManager::setRealtimeFilterEnabled);
    connect(m_minIntervalSpin, &QSpinBox::valueChanged, manager, &MidiManager::setRealtimeFilterMinIntervalMs);
    connect(m_smallDeltaSpin, &QSpinBox::valueChanged, manager, &MidiManager::setRealtimeFilterSmallDelta);
}

void MidiWindow::applyTexts()
{
    setWindowTitle(tr("MIDI"));
    m_realtimeFilterCheck->setText(tr("MIDI realtime filter"));
    m_minIntervalLabel->setText(tr("Min interval"));
    m_minIntervalSpin->setSuffix(tr(" ms"));
    m_smallDeltaLabel->setText(tr("Small delta"));
    m_interfacesLabel->setText(tr("MIDI interfaces"));
    m_refreshButton->setText(tr("Refresh"));
    m_devicesTable->setHorizontalHeaderLabels({tr("Device"), tr("State"), tr("Listen")});
    m_mappingsLabel->setText(tr("MIDI mappings"));
    m_deleteButton->setText(tr("Delete"));
    m_learnButton->setText(tr("Learn selection"));
    m_monitorLabel->setText(tr("MIDI Debug / Monitor"));
    m_midiInIndicator->setText(tr("MIDI IN"));
    m_interfaceFilterLabel->setText(tr("Interface"));
    m_pauseCheck->setText(tr("Pause"));
    m_autoScrollCheck->setText(tr("Auto-scroll"));
    m_clearButton->setText(tr("Clear"));
    // State cells, the "All interfaces" entry and the learn status hold text translated when they
    // were filled, so they have to be filled again in the new language.
    refreshDevicesTable();
    refillInterfaceFilter();
    updateLearnStatus();
}

void MidiWindow::changeEvent(QEvent *event)
{
    // Qt sends this event when a translator is installed or removed.
    if (event->type() == QEvent::LanguageChange)
        applyTexts();
    QWidget::changeEvent(event);
}

void MidiWindow::closeEvent(QCloseEvent *event)
{
    // Learn mode doesn't outlast the window that shows its status.
    MidiLearnManager::instance()->setLearnEnabled(false);
    QWidget::closeEvent(event);
}

void MidiWindow::refreshDevicesTable()
{
    // Filling the table raises itemChanged for the new cells. Without this flag
    // onDeviceItemChanged would take the Listen boxes being set here for clicks and send them to
    // the manager.
    m_updatingDevices = true;
    m_devicesTable->setRowCount(0);
    const QList<MidiInputInterface> devices = m_manager->inputDevices();
    for (const MidiInputInterface &device : devices) {
        const int row = m_devicesTable->rowCount();
        m_devicesTable->insertRow(row);
        auto *name = new QTableWidgetItem(device.name);
        name->setData(Qt::UserRole, device.id);
        name->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        auto *state = new QTableWidgetItem(device.available ? tr("Available") : tr("Disconnected"));
        state->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        auto *listen = new QTableWidgetItem;
        // The id is stored on the check box item itself, because onDeviceItemChanged receives just
        // the item that changed.
        listen->setData(Qt::UserRole, device.id);
        listen->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        listen->setCheckState(device.active ? Qt::Checked : Qt::Unchecked);
        m_devicesTable->setItem(row, 0, name);
        m_devicesTable->setItem(row, 1, state);
        m_devicesTable->setItem(row, 2, listen);
    }
    m_devicesTable->resizeColumnsToContents();
    refillInterfaceFilter();
    // Cleared last, after the cells are in place; left set, it would make later clicks on Listen
    // go unheard.
    m_updatingDevices = false;
}

void MidiWindow::refillInterfaceFilter()
{
    // Read before the list is cleared, so the chosen interface can be found again by its id even
    // if its position has changed.
    const QString current = m_interfaceFilter->currentData().toString();
    // Hides the passing states between clearing and choosing again from receivers of the combo
    // box's signals.
    const QSignalBlocker blocker(m_interfaceFilter);
    m_interfaceFilter->clear();
    m_interfaceFilter->addItem(tr("All interfaces"), QString());
    const QList<MidiInputInterface> devices = m_manager->inputDevices();
    for (const MidiInputInterface &device : devices)
        m_interfaceFilter->addItem(device.name, device.id);
    const int found = m_interfaceFilter->findData(current);
    // If the chosen interface is gone, the filter returns to the first entry, which shows all
    // interfaces.
    m_interfaceFilter->setCurrentIndex(found >= 0 ? found : 0);
}

void MidiWindow::onDeviceItemChanged(QTableWidgetItem *item)
{
    // Besides refills, this skips changes in the name and state columns; just column 2 holds the
    // Listen box.
    if (m_updatingDevices || !item || item->column() != 2)
        return;
    m_manager->setInterfaceActive(item->data(Qt::UserRole).toString(),
                                                item->checkState() == Qt::Checked);
}

void MidiWindow::onMappingsChanged(const QList<MidiMapping> &mappings)
{
    // The manager may send mappingsChanged from within setMappings, while the table is still in
    // its own edit. The flag tells showManagerMappings to put off a refill in that case.
    m_pushingEdits = true;
    m_manager->setMappings(mappings);
    m_pushingEdits = false;
}

// The manager's list back in the table. An edit the table made itself comes
// back unchanged and leaves the table (its editor, its current row) alone;
// one the manager changed (a target given twice) is shown once the edit is
// over, never from inside the table's own setData.
void MidiWindow::showManagerMappings(const QList<MidiMapping> &mappings)
{
    // Compares every field of every mapping, in order. Stopping here when nothing differs spares
    // the table a reset, and with it the loss of its selection and open editor.
    if (mappings == m_model->mappings())
        return;
    if (!m_pushingEdits) {
        m_model->setMappings(mappings);
        return;
    }
    // Runs once control is back in the event loop, and not at all if the window is gone by then.
    // The manager's list is read anew at that moment, so it may be newer than the one passed in,
    // and of several waiting calls the later ones find nothing left to do.
    QTimer::singleShot(0, this, [this] {
        const QList<MidiMapping> current = m_manager->mappings();
        if (current != m_model->mappings())
            m_model->setMappings(current);
    });
}

void MidiWindow::removeSelectedMappings()
{
    // With no row selected the model still reports its list, so the manager receives the unchanged
    // mappings.
    m_model->removeMappings(m_mappingsView->selectionModel()->selectedRows());
}

void MidiWindow::learnSelectedMapping()
{
    // Learning works on the current row alone, however many rows are selected.
    const QModelIndex current = m_mappingsView->currentIndex();
    if (!current.isValid()) {
        qWarning().noquote() << "[MidiWindow] Learn requested without selected mapping";
        return;
    }
    // The table's row number serves as the position in the manager's list, so both must hold the
    // same mappings in the same order; showManagerMappings keeps them aligned.
    m_manager->learnMappingAt(current.row());
    updateLearnStatus();
}

// Chooses among three texts: learn mode off, on without a chosen parameter, and on while waiting
// for a message for the named parameter.
void MidiWindow::updateLearnStatus()
{
    ControllableParameterRegistry *registry = ControllableParameterRegistry::instance();
    if (!registry->isMidiLearnEnabled()) {
        m_learnStatusLabel->setText(tr("MIDI Learn disabled"));
        return;
    }
    const QString pending = registry->pendingLearnParameter();
    if (pending.isEmpty())
        m_learnStatusLabel->setText(tr("MIDI Learn active: click a parameter"));
    else
        m_learnStatusLabel->setText(tr("Waiting for MIDI: %1").arg(registry->parameter(pending).name));
}

void MidiWindow::syncRealtimeFilterControls()
{
    MidiManager *manager = m_manager;
    if (m_realtimeFilterCheck) {
        // Without the blocker, setting the box would raise toggled and write the value back to the
        // manager. The two spin boxes below need the same, each for its own signal.
        const QSignalBlocker blocker(m_realtimeFilterCheck);
        m_realtimeFilterCheck->setChecked(manager->realtimeFilterEnabled());
    }
    if (m_minIntervalSpin) {
        const QSignalBlocker blocker(m_minIntervalSpin);
        m_minIntervalSpin->setValue(manager->realtimeFilterMinIntervalMs());
    }
    if (m_smallDeltaSpin) {
        const QSignalBlocker blocker(m_smallDeltaSpin);
        m_smallDeltaSpin->setValue(manager->realtimeFilterSmallDelta());
    }
}

// Each message is written to the trace first; pause and the interface filter then decide about the
// monitor line and the lamp together, so a hidden message doesn't light the lamp.
void MidiWindow::appendRawMidiDebugMessage(const QString &interfaceId, const QString &interfaceName,
                                           const QByteArray &bytes)
{
    QString line = QStringLiteral("IN | %1").arg(interfaceName) + describeBytes(bytes);
    ControllableParameterRegistry *registry = ControllableParameterRegistry::instance();
    if (registry->isMidiLearnEnabled()) {
        const QString pending = registry->pendingLearnParameter();
        // "armed" means that learn mode is on but no parameter has been chosen; otherwise the
        // waiting parameter's id is added.
        line += pending.isEmpty() ? QStringLiteral(" | learn=armed") : QStringLiteral(" | learn=target=%1").arg(pending);
    }
    // A trace, like the manager's own per-message lines: written to the
    // default log, a controller's clock or active sensing would fill it.
    qCDebug(lcPerf).noquote() << "[MIDI]" << line;

    // appendMonitorLine checks pause as well; this earlier return also keeps the lamp dark.
    if (m_pauseCheck->isChecked())
        return;
    const QString shown = m_interfaceFilter->currentData().toString();
    // The "All interfaces" entry carries an empty id, which lets every interface through.
    // Comparison is by id, not by the name shown.
    if (!shown.isEmpty() && shown != interfaceId)
        return;
    appendMonitorLine(QStringLiteral("[MIDI] ") + line);

    // Lit until kLampMs after the last message; restyled only when it changes.
    if (!m_lampTimer->isActive())
        m_midiInIndicator->setStyleSheet(kLampLit);
    // Starting a running timer begins its interval again, which extends the light with each
    // message.
    m_lampTimer->start();
}

void MidiWindow::appendAvailabilityDebug(const QString &interfaceId, const QString &name, bool available)
{
    // An interface without a name is shown by its id, so the line still tells which one is meant.
    const QString shown = name.isEmpty() ? interfaceId : name;
    appendMonitorLine(available ? tr("[MIDI] %1 is back: listening again").arg(shown)
                                : tr("[MIDI] %1 disconnected: listening again when it is back").arg(shown));
}

void MidiWindow::appendLearnEnabledDebug(bool enabled)
{
    appendMonitorLine(enabled ? QStringLiteral("[MIDI LEARN] enabled") : QStringLiteral("[MIDI LEARN] disabled"));
}

void MidiWindow::appendLearnTargetDebug(const QString &parameterId)
{
    // An empty id names no target, so neither line is written.
    if (parameterId.isEmpty())
        return;
    appendMonitorLine(QStringLiteral("[MIDI LEARN] target selected: %1").arg(parameterId));
    appendMonitorLine(QStringLiteral("[MIDI LEARN] waiting input"));
}

void MidiWindow::appendLearnMappingDebug(const MidiMapping &mapping)
{
    appendMonitorLine(
        QStringLiteral("[MIDI LEARN] mapping created: %1 -> %2").arg(describeMapping(mapping), mapping.targetParameterId));
}

void MidiWindow::appendLearnReplacementDebug(const QString &targetParameterId)
{
    appendMonitorLine(QStringLiteral("[MIDI LEARN] replaced existing mapping for %1").arg(targetParameterId));
}

void MidiWindow::appendMappingAppliedDebug(const QString &targetParameterId, double value)
{
    // Both texts go into a single arg call, so a percent sign with a digit in the parameter id
    // isn't taken for the place of the value. Unlike norm, the value isn't clamped, and shows with
    // three decimals as received.
    appendMonitorLine(
        QStringLiteral("[MIDI MAP] applied: %1 = %2").arg(targetParameterId, QString::number(value, 'f', 3)));
}

// Lines reach the list once per frame: adding, trimming and scrolling lay
// the list out again, which a controller sending a thousand messages a
// second must not pay per message.
void MidiWindow::appendMonitorLine(const QString &text)
{
    // Lines that arrive during a pause are dropped, not kept for later. Those already waiting
    // still reach the list.
    if (text.isEmpty() || m_pauseCheck->isChecked())
        return;
    m_pendingLines.append(text);
    // One line is added per call, so dropping the oldest one is enough to keep the waiting lines
    // within the limit, even if the timer is late.
    if (m_pendingLines.size() > m_maxDebugLines)
        m_pendingLines.removeFirst();
    // A running timer isn't started again: under a steady stream a restart with each line would
    // keep putting off the flush.
    if (!m_monitorTimer->isActive())
        m_monitorTimer->start();
}

void MidiWindow::flushMonitor()
{
    if (!m_pendingLines.isEmpty()) {
        // How many old lines must go so that the total stays within the limit. With a limit of
        // 500, 490 lines in the list and 30 waiting, the excess is 20: the 20 oldest go, and 470 +
        // 30 makes 500.
        const int excess = int(m_monitorList->count() + m_pendingLines.size()) - m_maxDebugLines;
        // The waiting lines never exceed the limit, so the excess is at most the number of lines
        // in the list; when it reaches that, the whole list is replaced.
        if (excess >= m_monitorList->count())
            m_monitorList->clear();
        else if (excess > 0)
            m_monitorList->model()->removeRows(0, excess);
        m_monitorList->addItems(m_pendingLines);
        // Emptied after the copy, or the next flush would add the same lines again.
        m_pendingLines.clear();
    }
    if (m_autoScrollCheck->isChecked())
        m_monitorList->scrollToBottom();
}

void MidiWindow::clearMidiDebug()
{
    // The waiting lines go too, otherwise the next flush would bring back messages from before the
    // click.
    m_pendingLines.clear();
    m_monitorList->clear();
}

void MidiWindow::resetMidiInIndicator()
{
    m_midiInIndicator->setStyleSheet(kLampIdle);
}

// Mappings come from the table's model, the filter settings and interfaces from the manager. Of
// the interfaces just the ids are kept.
QJsonObject MidiWindow::toJson() const
{
    MidiManager *manager = m_manager;
    QJsonObject object;
    object.insert(QStringLiteral("mappings"), m_model->toJsonArray());
    object.insert(QStringLiteral("realtimeFilterEnabled"), manager->realtimeFilterEnabled());
    object.insert(QStringLiteral("realtimeFilterMinIntervalMs"), manager->realtimeFilterMinIntervalMs());
    object.insert(QStringLiteral("realtimeFilterSmallDelta"), manager->realtimeFilterSmallDelta());
    QJsonArray active;
    const QList<MidiInputInterface> devices = manager->inputDevices();
    for (const MidiInputInterface &device : devices) {
        // Whether the interface is available isn't considered, so a listed one that is active but
        // disconnected is saved as well.
        if (device.active)
            active.append(device.id);
    }
    object.insert(QStringLiteral("activeInterfaces"), active);
    return object;
}

// Applies a saved set-up to the manager and the table. A missing key leaves its setting as it is.
// Returns the problems one per line with a newline at the end, or an empty string if there were
// none.
QString MidiWindow::loadFromJson(const QJsonObject &object)
{
    MidiManager *manager = m_manager;
    // The first problems in full, then how many more.
    constexpr qsizetype kShown = 10;
    QStringList problems;
    int unshown = 0;
    // Keeps the first ten problems and counts the rest: twelve problems give ten lines and a
    // closing one that speaks of 2 more.
    const auto note = [&](const QString &problem) {
        if (problems.size() < kShown)
            problems << problem;
        else
            ++unshown;
    };
    const QJsonValue mappings = object.value(QStringLiteral("mappings"));
    if (mappings.isArray()) {
        // Each mapping is named by its place in the file, from 1.
        const QJsonArray array = mappings.toArray();
        QList<MidiMapping> read;
        // Runs parallel to read and gives each mapping's place in the file. If the second of three
        // elements is skipped, read holds two mappings and places holds 1 and 3, so later messages
        // still name the right element.
        QList<qsizetype> places;
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (!array.at(i).isObject()) {
                note(tr("MIDI mapping %1 is not a mapping: skipped").arg(i + 1));
                continue;
            }
            QStringList own;
            read << MidiMapping::fromJson(array.at(i).toObject(), &own);
            places << i + 1;
            for (const QString &problem : std::as_const(own))
                note(tr("MIDI mapping %1: %2").arg(i + 1).arg(problem));
        }
        QList<std::pair<qsizetype, qsizetype>> repeats;
        // Called for the repeats it reports; its result isn't used. The pairs serve as positions
        // in read, the later mapping first, and go through places to become numbers of the file.
        MidiManager::onePerTarget(read, &repeats);
        for (const auto &[later, earlier] : std::as_const(repeats))
            note(tr("MIDI mappings %1 and %2 drive the same parameter %3: mapping %2 is kept, in place of %1")
                     .arg(places.at(earlier))
                     .arg(places.at(later))
                     .arg(read.at(later).targetParameterId));
        // The table takes the list first and silently. If the manager then announces the same
        // list, showManagerMappings finds no difference; if it announces another one, the table is
        // refilled at once, as no table edit is under way.
        m_model->setMappings(read);
        manager->setMappings(read);
    }
    // A value that isn't a boolean counts as true.
    if (object.contains(QStringLiteral("realtimeFilterEnabled")))
        manager->setRealtimeFilterEnabled(object.value(QStringLiteral("realtimeFilterEnabled")).toBool(true));
    // Whole numbers within the filter's ranges; anything else is named.
    const auto filterSetting = [&](const QString &key, int fallback, int most) {
        const QJsonValue value = object.value(key);
        const int read = value.toInt(fallback);
        // toInt gives the fallback for anything but a whole number, so 2.5 with fallback 8 reads
        // as 8, differs from the stored value and is named.
        if (!(value.isDouble() && value.toDouble() == double(read)))
            note(tr("MIDI filter: \"%1\" holds no usable whole number: %2 is used").arg(key).arg(fallback));
        else if (read < 0 || read > most)
            note(tr("MIDI filter: \"%1\" %2 is not between 0 and %3: %4 is used")
                     .arg(key)
                     .arg(read)
                     .arg(most)
                     .arg(std::clamp(read, 0, most)));
        // The number is passed on as read; the clamped value above appears just in the message,
        // where 1500 against a limit of 1000 is reported as 1000.
        return read;
    };
    // Asking contains first matters: filterSetting would report a missing key as an unusable
    // number.
    if (object.contains(QStringLiteral("realtimeFilterMinIntervalMs")))
        manager->setRealtimeFilterMinIntervalMs(filterSetting(QStringLiteral("realtimeFilterMinIntervalMs"), 8, 1000));
    if (object.contains(QStringLiteral("realtimeFilterSmallDelta")))
        manager->setRealtimeFilterSmallDelta(filterSetting(QStringLiteral("realtimeFilterSmallDelta"), 1, 127));
    // The devices are refreshed first, then the saved ids are applied.
    manager->refreshInputDevices();
    const QJsonValue active = object.value(QStringLiteral("activeInterfaces"));
    if (active.isArray()) {
        const QJsonArray ids = active.toArray();
        // Listed interfaces are switched on; this loop switches none off.
        for (const QJsonValue &id : ids)
            manager->setInterfaceActive(id.toString(), true);
    }
    // The count is passed as %n, so a translation can choose its singular or plural form.
    if (unshown > 0)
        problems << tr("MIDI set-up: %n more problem(s)", nullptr, unshown);
    return problems.isEmpty() ? QString() : problems.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
