/*
 * Edits a list of audio patches, each joining an output device to a gain matrix, and stores them
 * in the show file's JSON. Selecting a patch leads to loadPatch, which sets the current index and
 * fills the form; buildMatrixUI creates the cells and updateFromPatch fills them. User edits go
 * the other way, from a slot into the patch, followed by signals to listeners. Where filling a
 * control would look like a user edit, its signals are blocked, and m_updating holds back a second
 * rebuild. Patches are held through QPointers, so an entry can become null.
 */
#include "audio/windows/AudioPatchWindows.h"

#include "audio/AudioPatch.h"
#include "audio/BassEngine.h"
#include "base/Logging.h"

#include <QColor>
#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Shared by save and load. If it changes, load no longer finds the section in show files already
// written.
const QString kSectionKey = QStringLiteral("AudioPatches");

QIcon drawWarningIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::red, 2));
    painter.setBrush(QColor(255, 200, 200));
    painter.drawEllipse(QRect(2, 2, 12, 12));
    QFont font = painter.font();
    font.setWeight(QFont::Bold);
    font.setPointSize(9);
    painter.setFont(font);
    painter.setPen(Qt::red);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("!"));
    // Painting must end before the pixmap is copied into the icon, as an active painter still
    // holds it.
    painter.end();
    return QIcon(pixmap);
}

// A count read from a show file, limited to what the editor can show.
int clampedCount(int value, const char *key)
{
    // Only the upper limit is checked. Callers deal with zero and negative counts first, so those
    // don't reach this function.
    if (value <= AudioPatchWindows::kMaxChannels)
        return value;
    qWarning() << "[AudioPatchWindows] read:" << key << value << "out of range - using"
               << AudioPatchWindows::kMaxChannels;
    return AudioPatchWindows::kMaxChannels;
}

} // namespace

// The controls must exist before refreshListWidget and selectPatch use them. Without an engine no
// default patch can be made, so the list starts empty and selectPatch returns early.
AudioPatchWindows::AudioPatchWindows(BassEngine *engine, QWidget *parent)
    : OrvWidget(parent)
    , m_engine(engine)
{
    buildUi();
    m_warningIcon = drawWarningIcon();
    createDefaultPatch(tr("Stéréo par défaut"));
    if (m_engine) {
        connect(m_engine, &BassEngine::deviceHealthChanged, this, &AudioPatchWindows::onDeviceHealthChanged,
                Qt::UniqueConnection);
        connect(m_engine, &BassEngine::deviceReset, this, &AudioPatchWindows::onEngineDeviceReset,
                Qt::UniqueConnection);
    }
    refreshListWidget();
    selectPatch(0);
}

AudioPatchWindows::~AudioPatchWindows() = default;

// ---- patch list ----------------------------------------------------------------------

QList<AudioPatch *> AudioPatchWindows::patches() const
{
    QList<AudioPatch *> out;
    out.reserve(m_patches.size());
    // Null entries are kept, so a position in the result is the same index that patchAt takes.
    for (const QPointer<AudioPatch> &p : m_patches)
        out << p.data();
    return out;
}

int AudioPatchWindows::patchCount() const
{
    return int(m_patches.size());
}

AudioPatch *AudioPatchWindows::patchAt(int index) const
{
    return index >= 0 && index < m_patches.size() ? m_patches.at(index).data() : nullptr;
}

QStringList AudioPatchWindows::patchNames() const
{
    QStringList names;
    for (const QPointer<AudioPatch> &p : m_patches) {
        // Null entries are left out, so the names line up with patch indexes only while no entry
        // is null.
        if (p)
            names << p->name;
    }
    return names;
}

AudioPatch *AudioPatchWindows::currentPatch() const
{
    return patchAt(m_currentIndex);
}

// Chooses the device and output count for a patch read from a show file, using channelCount to ask
// whether a device is usable. If stored device 3 reports 0 channels and firstUsable is 1 with 8
// channels, the result is device 1 with 8 outputs, whatever count was stored. The stored count
// matters only when the chosen device reports no channels: 6 stays 6, and 0 becomes 2.
AudioPatchWindows::LoadedDevice AudioPatchWindows::loadedDevice(int storedDevice, int storedOutputs, int firstUsable,
                                                                const std::function<int(int)> &channelCount)
{
    LoadedDevice result;
    result.device = channelCount(storedDevice) <= 0 ? firstUsable : storedDevice;
    const int channels = channelCount(result.device);
    if (channels > 0)
        result.outputs = channels;
    else if (storedOutputs > 0)
        result.outputs = clampedCount(storedOutputs, "numOutputs");
    else
        result.outputs = 2;
    return result;
}

// ---- building ------------------------------------------------------------------------

void AudioPatchWindows::buildUi()
{
    resize(650, 450);

    m_patchList = new QListWidget(this);
    m_addButton = new QPushButton(this);
    m_removeButton = new QPushButton(this);
    m_patchesLabel = new QLabel(this);
    auto *left = new QVBoxLayout;
    left->addWidget(m_patchesLabel);
    left->addWidget(m_patchList);
    left->addWidget(m_addButton);
    left->addWidget(m_removeButton);

    m_nameEdit = new QLineEdit(this);
    m_deviceCombo = new QComboBox(this);
    m_inputsSpin = new QSpinBox(this);
    m_inputsSpin->setRange(1, kMaxChannels);
    // Set before the valueChanged connection below, so this first value doesn't reach
    // onNumOutputsChanged.
    m_inputsSpin->setValue(2);
    m_matrixContainer = new QWidget(this);
    m_matrixLayout = new QGridLayout(m_matrixContainer);
    m_matrixLayout->setSpacing(4);
    m_resetButton = new QPushButton(this);
    m_nameLabel = new QLabel(this);
    m_deviceLabel = new QLabel(this);
    m_inputsLabel = new QLabel(this);
    auto *right = new QVBoxLayout;
    right->addWidget(m_nameLabel);
    right->addWidget(m_nameEdit);
    right->addWidget(m_deviceLabel);
    right->addWidget(m_deviceCombo);
    right->addWidget(m_inputsLabel);
    right->addWidget(m_inputsSpin);
    right->addWidget(m_matrixContainer, 1);
    right->addWidget(m_resetButton);

    auto *box = new QHBoxLayout(this);
    box->addLayout(left, 1);
    box->addLayout(right, 2);

    connect(m_addButton, &QPushButton::clicked, this, &AudioPatchWindows::onAddPatch, Qt::UniqueConnection);
    connect(m_removeButton, &QPushButton::clicked, this, &AudioPatchWindows::onRemovePatch, Qt::UniqueConnection);
    connect(m_patchList, &QListWidget::currentRowChanged, this, &AudioPatchWindows::onListRowChanged,
            Qt::UniqueConnection);
    connect(m_nameEdit, &QLineEdit::editingFinished, this, &AudioPatchWindows::onNameEdited, Qt::UniqueConnection);
    connect(m_deviceCombo, &QComboBox::currentIndexChanged, this, &AudioPatchWindows::onDeviceChanged,
            Qt::UniqueConnection);
    connect(m_resetButton, &QPushButton::clicked, this, &AudioPatchWindows::onResetMatrix, Qt::UniqueConnection);
    connect(m_inputsSpin, &QSpinBox::valueChanged, this, &AudioPatchWindows::onNumOutputsChanged,
            Qt::UniqueConnection);
    // The labels and buttons are created without text; this gives them their first one.
    retranslateUi();
}

void AudioPatchWindows::retranslateUi()
{
    m_addButton->setText(tr("+"));
    m_removeButton->setText(tr("–"));
    m_patchesLabel->setText(tr("Patches :"));
    m_resetButton->setText(tr("Reset"));
    m_nameLabel->setText(tr("Nom :"));
    m_deviceLabel->setText(tr("Device :"));
    m_inputsLabel->setText(tr("Nombre d'entrées du patch :"));
}

// Builds a patch with two inputs on the first usable device and appends it to the list. It returns
// null without an engine. The list widget isn't refreshed and nothing is selected; callers do
// both.
AudioPatch *AudioPatchWindows::createDefaultPatch(const QString &name)
{
    if (!m_engine) {
        qWarning() << "[AudioPatchWindows] createDefaultPatch: engine is null";
        return nullptr;
    }
    auto *patch = new AudioPatch(this);
    patch->engine = m_engine;
    patch->name = name;
    patch->deviceIndex = firstUsableOutputDevice(m_engine);
    int outputs = m_engine->deviceChannelCount(patch->deviceIndex);
    if (outputs <= 0) {
        qWarning() << "[AudioPatchWindows] default device unavailable, using 2 outputs";
        outputs = 2;
    }
    patch->setNumOutputs(outputs);
    patch->setNumInputs(2);
    patch->resetMatrix();
    // Connected after the sizes and matrix are set, so these setup steps can't run
    // onPatchStructureChanged for a patch that isn't in the list yet.
    connect(patch, &AudioPatch::patchChanged, this, &AudioPatchWindows::onPatchStructureChanged,
            Qt::UniqueConnection);
    m_patches.append(patch);
    return patch;
}

// Restores the rule that there is at least one patch to edit. It can't do so without an engine, so
// callers still have to allow for an empty list.
void AudioPatchWindows::ensureDefaultPatch()
{
    if (!m_patches.isEmpty())
        return;
    createDefaultPatch(tr("Stéréo par défaut"));
    refreshListWidget();
}

void AudioPatchWindows::refreshListWidget()
{
    m_patchList->clear();
    // A null patch still gets a row, which keeps list rows equal to indexes in m_patches;
    // onListRowChanged relies on that.
    for (const QPointer<AudioPatch> &p : m_patches)
        m_patchList->addItem(p ? p->name : QStringLiteral("null"));
}

// ---- editor --------------------------------------------------------------------------

void AudioPatchWindows::selectPatch(int index)
{
    ensureDefaultPatch();
    if (index < 0 || index >= m_patches.size()) {
        qWarning() << "[AudioPatchWindows] selectPatch: invalid index" << index;
        if (m_patches.isEmpty())
            return;
        // An invalid index falls back to the first patch, so asking for 5 in a list of three
        // selects 0.
        index = 0;
    }
    if (m_patchList->currentRow() != index) {
        // Without the blocker the row change would run onListRowChanged, and the patch would be
        // loaded there and again below.
        const QSignalBlocker blocker(m_patchList);
        m_patchList->setCurrentRow(index);
    }
    loadPatch(index);
}

// Makes the patch at index current and fills the whole form from it. The index is stored before
// the null test, so a null patch still becomes current and the slots that call currentPatch then
// find null and return. The matrix comes last because its cells depend on the sizes settled here.
void AudioPatchWindows::loadPatch(int index)
{
    if (!m_engine || !m_deviceCombo || !m_nameEdit || !m_inputsSpin) {
        qWarning() << "[AudioPatchWindows] loadPatch: missing engine or UI";
        return;
    }
    if (index < 0 || index >= m_patches.size()) {
        qWarning() << "[AudioPatchWindows] loadPatch: invalid index" << index;
        return;
    }
    m_currentIndex = index;
    AudioPatch *patch = m_patches.at(index);
    if (!patch) {
        qWarning() << "[AudioPatchWindows] loadPatch: null patch at index" << index;
        return;
    }
    m_nameEdit->setText(patch->name);

    {
        // The first item added to an empty combo becomes current and emits currentIndexChanged.
        // Unblocked, that would run onDeviceChanged and write the first device into the patch just
        // by showing it.
        const QSignalBlocker blocker(m_deviceCombo);
        m_deviceCombo->clear();
        int row = -1;
        for (const BassEngine::OutputDevice &d : m_engine->outputDevices()) {
            m_deviceCombo->addItem(d.name, d.device);
            if (row < 0 && d.device == patch->deviceIndex)
                row = m_deviceCombo->count() - 1;
        }
        if (m_deviceCombo->count() == 0)
            qWarning() << "[AudioPatchWindows] loadPatch: no output devices available";
        else
            m_deviceCombo->setCurrentIndex(std::max(row, 0));
    }

    // A patch without outputs has no matrix to show, so it takes the device's channel count, or 2
    // if the device reports none.
    if (patch->numOutputs <= 0) {
        const int channels = m_engine->deviceChannelCount(patch->deviceIndex);
        patch->setNumOutputs(channels > 0 ? channels : 2);
    }
    patch->ensureMatrixSize();

    // Keeps setValue from reaching onNumOutputsChanged, which would treat loading as an edit and
    // emit change signals.
    const QSignalBlocker blocker(m_inputsSpin);
    m_inputsSpin->setValue(patch->numInputs);
    buildMatrixUI();
    updateFromPatch();
}

// Replaces the cell widgets with one per output and input, for the current patch. The new cells
// all start at 0, so callers run updateFromPatch afterwards to show the gains.
void AudioPatchWindows::buildMatrixUI()
{
    if (!m_matrixLayout) {
        qWarning() << "[AudioPatchWindows] buildMatrixUI: matrixLayout is null";
        return;
    }
    while (QLayoutItem *item = m_matrixLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // The cell may be the sender of the signal being handled.
            w->hide();
            w->deleteLater();
        }
        // The layout item is no longer owned by the layout after takeAt; the widget is deleted
        // separately.
        delete item;
    }
    // Cleared before the early returns below, so no entry is left pointing at a cell that is about
    // to be deleted.
    m_matrixCells.clear();

    if (m_currentIndex < 0 || m_currentIndex >= m_patches.size())
        return;
    AudioPatch *patch = currentPatch();
    if (!patch) {
        qWarning() << "[AudioPatchWindows] buildMatrixUI: null patch at index" << m_currentIndex;
        return;
    }
    const int outputs = patch->numOutputs;
    const int inputs = patch->numInputs;
    if (outputs <= 0 || inputs <= 0) {
        qWarning() << "[AudioPatchWindows] buildMatrixUI: invalid matrix size" << outputs << "x" << inputs;
        return;
    }
    m_matrixCells.resize(qsizetype(outputs) * inputs);
    for (int o = 0; o < outputs; ++o) {
        for (int i = 0; i < inputs; ++i) {
            auto *cell = new QDoubleSpinBox(this);
            cell->setRange(0.0, 1.0);
            cell->setSingleStep(0.01);
            connect(cell, &QDoubleSpinBox::valueChanged, this, &AudioPatchWindows::onMatrixCellChanged,
                    Qt::UniqueConnection);
            // Cells are stored row by row, one row per output. With 2 inputs, output 1 and input 0
            // give 1 * 2 + 0 = 2, which is also the position of that gain in the patch matrix.
            m_matrixCells[qsizetype(o) * inputs + i] = cell;
            m_matrixLayout->addWidget(cell, o, i);
        }
    }
}

// Copies the gains of the current patch into the cells, and rebuilds the cells first if their
// number doesn't fit.
void AudioPatchWindows::updateFromPatch()
{
    if (m_currentIndex < 0 || m_currentIndex >= m_patches.size())
        return;
    AudioPatch *patch = currentPatch();
    if (!patch) {
        qWarning() << "[AudioPatchWindows] updateFromPatch: null patch at index" << m_currentIndex;
        return;
    }
    const qsizetype n = qsizetype(patch->numInputs) * patch->numOutputs;
    if (n < 1) {
        qWarning() << "[AudioPatchWindows] updateFromPatch: invalid matrix size" << patch->numOutputs << "x"
                   << patch->numInputs;
        return;
    }
    if (m_matrixCells.size() != n)
        buildMatrixUI();
    if (patch->matrix.size() != n) {
        qWarning() << "[AudioPatchWindows] updateFromPatch: matrix size mismatch, size=" << patch->matrix.size()
                   << "expected=" << n;
    }
    // Takes the smallest of the three sizes, so a matrix that is too short leaves the remaining
    // cells as they are and isn't read past its end.
    const qsizetype count = std::min({patch->matrix.size(), m_matrixCells.size(), n});
    for (qsizetype p = 0; p < count; ++p) {
        QDoubleSpinBox *cell = m_matrixCells.at(p);
        if (!cell)
            continue;
        // Unblocked, the first setValue would run onMatrixCellChanged, which reads every cell and
        // would overwrite the patch with cells not filled yet.
        const QSignalBlocker blocker(cell);
        cell->setValue(patch->matrix.at(p));
    }
}

void AudioPatchWindows::rebuildDeviceCombo()
{
    if (!m_deviceCombo || !m_engine)
        return;
    // Refilling changes the current row, which must not count as the user choosing a device.
    const QSignalBlocker blocker(m_deviceCombo);
    m_deviceCombo->clear();
    for (const BassEngine::OutputDevice &d : m_engine->outputDevices())
        m_deviceCombo->addItem(d.name, d.device);
}

void AudioPatchWindows::refreshDeviceListAfterRecovery()
{
    if (!m_deviceCombo || !m_engine)
        return;
    const int remembered = m_deviceCombo->currentIndex();
    {
        // As in the other refills, the blocker keeps onDeviceChanged from assigning a device to
        // the patch.
        const QSignalBlocker blocker(m_deviceCombo);
        m_deviceCombo->clear();
        const QMap<QString, int> devices = m_engine->outputDeviceIndexes();
        for (auto it = devices.constBegin(); it != devices.constEnd(); ++it)
            m_deviceCombo->addItem(it.key(), it.value());
        if (remembered >= 0 && remembered < m_deviceCombo->count())
            m_deviceCombo->setCurrentIndex(remembered);
        else if (m_deviceCombo->count() > 0)
            m_deviceCombo->setCurrentIndex(0);
    }
    qCDebug(lcAudio) << "[AudioPatchWindows] Device list refreshed after recovery";
}

// ---- slots ---------------------------------------------------------------------------

void AudioPatchWindows::bassReady()
{
}

// Brings the list and form in line with m_patches, keeping the current patch where its index is
// still valid.
void AudioPatchWindows::refreshPatchList()
{
    ensureDefaultPatch();
    refreshListWidget();
    if (m_currentIndex < 0 && !m_patches.isEmpty()) {
        m_currentIndex = 0;
        selectPatch(0);
    } else if (m_currentIndex >= 0 && m_currentIndex < m_patches.size()) {
        selectPatch(m_currentIndex);
    }
    emit patchListChanged();
}

void AudioPatchWindows::onEngineDeviceReset()
{
    if (!m_engine)
        return;
    rebuildDeviceCombo();
    // Loading refills the combo too, and this time selects the patch's own device. The rebuild
    // above still serves when no patch is current.
    if (m_currentIndex >= 0 && m_currentIndex < m_patches.size())
        loadPatch(m_currentIndex);
    emit patchListChanged();
    // Iterates over a copy, since a slot connected to patchUpdated may change m_patches during the
    // loop. The QPointers in the copy turn null if a patch is deleted meanwhile.
    const QList<QPointer<AudioPatch>> list = m_patches;
    for (const QPointer<AudioPatch> &p : list) {
        if (p)
            emit patchUpdated(p);
    }
}

// Marks a failed device in the combo with red text and the warning icon, and clears the mark when
// it works again. The signal carries an index, so it is first turned into a name, and the row is
// then found by its exact text.
void AudioPatchWindows::onDeviceHealthChanged(int bassIndex, bool ok)
{
    if (!m_deviceCombo || !m_engine)
        return;
    QString name;
    const QMap<QString, int> devices = m_engine->outputDeviceIndexes();
    for (auto it = devices.constBegin(); it != devices.constEnd(); ++it) {
        if (it.value() == bassIndex) {
            name = it.key();
            break;
        }
    }
    // The name stays null when no listed device has this index, and then there is no row to mark.
    if (name.isNull())
        return;
    const int row = m_deviceCombo->findData(name, Qt::DisplayRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (row < 0)
        return;
    // A QComboBox uses a QStandardItemModel by default. With another model the cast gives null and
    // nothing is marked.
    auto *model = qobject_cast<QStandardItemModel *>(m_deviceCombo->model());
    QStandardItem *item = model ? model->item(row) : nullptr;
    if (!item)
        return;
    if (!ok) {
        item->setData(QColor(Qt::red), Qt::ForegroundRole);
        item->setData(m_warningIcon, Qt::DecorationRole);
        return;
    }
    item->setData(QColor(Qt::black), Qt::ForegroundRole);
    item->setData(QIcon(), Qt::DecorationRole);
    refreshDeviceListAfterRecovery();
}

void AudioPatchWindows::onAddPatch()
{
    if (!m_engine)
        return;
    if (!createDefaultPatch(tr("Par défaut")))
        return;
    // The list needs its new row before selectPatch can make it current.
    refreshListWidget();
    selectPatch(int(m_patches.size()) - 1);
    emit patchListChanged();
}

void AudioPatchWindows::onRemovePatch()
{
    if (m_currentIndex < 0 || m_currentIndex >= m_patches.size())
        return;
    // Taken out of the list before deletion, so m_patches doesn't keep a null entry for it.
    delete m_patches.takeAt(m_currentIndex).data();
    refreshListWidget();
    if (!m_patches.isEmpty()) {
        // Selects the patch that moved into the freed place, or the new last one. Removing index 2
        // of three leaves two patches, and min(2, 1) selects 1.
        selectPatch(std::max(0, std::min(m_currentIndex, int(m_patches.size()) - 1)));
    } else {
        ensureDefaultPatch();
        refreshListWidget();
        selectPatch(0);
    }
    emit patchListChanged();
}

void AudioPatchWindows::onListRowChanged(int row)
{
    // Row -1 means the list has no current row; the form then keeps the patch it shows.
    if (row >= 0)
        loadPatch(row);
}

void AudioPatchWindows::onNameEdited()
{
    AudioPatch *patch = currentPatch();
    if (!patch)
        return;
    patch->name = m_nameEdit->text();
    refreshListWidget();
    emit patchListChanged();
    emit patchUpdated(patch);
}

void AudioPatchWindows::onDeviceChanged(int comboIdx)
{
    AudioPatch *patch = currentPatch();
    if (!m_engine || !patch)
        return;
    if (comboIdx < 0 || comboIdx >= m_deviceCombo->count()) {
        qWarning() << "[AudioPatchWindows] onDeviceChanged: invalid combo index" << comboIdx;
        return;
    }
    // addItem stores its second argument under UserRole, so this is the device number and not the
    // combo row.
    const int device = m_deviceCombo->itemData(comboIdx, Qt::UserRole).toInt();
    patch->deviceIndex = device;
    int outputs = m_engine->deviceChannelCount(device);
    if (outputs <= 0) {
        qWarning() << "[AudioPatchWindows] onDeviceChanged: device unavailable" << device
                   << "- keeping stereo fallback";
        // Outputs must not drop to 0, as buildMatrixUI would then have no cells to show.
        outputs = 2;
    }
    patch->setNumOutputs(outputs);
    buildMatrixUI();
    updateFromPatch();
    emit patchUpdated(patch);
    emit patchListChanged();
}

void AudioPatchWindows::onDriverChanged(int driver)
{
    AudioPatch *patch = currentPatch();
    if (!m_engine || !patch)
        return;
    patch->driverMode = driver;
    m_engine->switchAudioDriver(driver);
    // Reloads the form so that the combo and matrix are filled from what the engine lists after
    // the switch.
    loadPatch(m_currentIndex);
    emit patchUpdated(patch);
    emit deviceChanged(m_currentIndex, patch->deviceIndex);
    emit patchListChanged();
}

// Runs for patchChanged from any patch in the list and refreshes the current one, without testing
// which patch sent it.
void AudioPatchWindows::onPatchStructureChanged()
{
    if (m_updating)
        return;
    if (m_currentIndex >= 0 && m_currentIndex < m_patches.size()) {
        buildMatrixUI();
        updateFromPatch();
    }
    emit patchStructureChanged();
    emit patchListChanged();
}

// Despite its name, this handles the input spin box: n is the new number of inputs. m_updating
// makes onPatchStructureChanged ignore a patchChanged sent meanwhile, so the matrix is rebuilt and
// the signals are emitted once, from here.
void AudioPatchWindows::onNumOutputsChanged(int n)
{
    AudioPatch *patch = currentPatch();
    if (!patch)
        return;
    m_updating = true;
    patch->setNumInputs(n);
    buildMatrixUI();
    updateFromPatch();
    m_updating = false;
    emit patchStructureChanged();
    emit patchListChanged();
    emit patchUpdated(patch);
}

// Collects the gains from all cells, not only from the one that changed, and hands them to the
// patch as one matrix.
void AudioPatchWindows::onMatrixCellChanged(double val)
{
    Q_UNUSED(val);
    AudioPatch *patch = currentPatch();
    if (!patch)
        return;
    const qsizetype n = qsizetype(patch->numOutputs) * patch->numInputs;
    QList<float> values = patch->matrix;
    // Fits the copy to outputs times inputs. Added entries start at 0, and entries without a cell
    // keep the patch's own gain.
    values.resize(std::max<qsizetype>(0, n), 0.0f);
    const qsizetype count = std::min(values.size(), m_matrixCells.size());
    for (qsizetype p = 0; p < count; ++p) {
        if (QDoubleSpinBox *cell = m_matrixCells.at(p))
            values[p] = float(cell->value());
        else
            qWarning() << "[AudioPatchWindows] onMatrixCellChanged: null cell" << p;
    }
    // Without this flag a patchChanged from the call would rebuild the matrix and remove the cell
    // the user is still typing in.
    m_updating = true;
    patch->setPatchMatrix(values);
    m_updating = false;
    emit matrixChanged();
    emit patchUpdated(patch);
}

void AudioPatchWindows::onResetMatrix()
{
    if (m_currentIndex < 0 || m_currentIndex >= m_patches.size()) {
        qWarning() << "[AudioPatchWindows] onResetMatrix: no current patch";
        return;
    }
    AudioPatch *patch = currentPatch();
    if (!patch) {
        qWarning() << "[AudioPatchWindows] onResetMatrix: current patch is null";
        return;
    }
    patch->resetMatrix();
    buildMatrixUI();
    updateFromPatch();
    emit matrixChanged();
    emit patchUpdated(patch);
}

// ---- show file -----------------------------------------------------------------------

QString AudioPatchWindows::save(QJsonObject &object)
{
    QJsonArray list;
    for (const QPointer<AudioPatch> &patch : m_patches) {
        if (!patch)
            continue;
        const qsizetype n = qsizetype(patch->numInputs) * patch->numOutputs;
        if (patch->matrix.size() != n) {
            qWarning() << "[AudioPatchWindows] write: matrix size mismatch for" << patch->name
                       << "size=" << patch->matrix.size() << "expected=" << n;
        }
        QJsonArray gains;
        // Writes at most outputs times inputs gains, so surplus values are dropped. A shorter
        // matrix is written as it is, and load fills the rest with 0.
        const qsizetype count = std::min(std::max<qsizetype>(0, n), patch->matrix.size());
        for (qsizetype p = 0; p < count; ++p)
            gains.append(double(patch->matrix.at(p)));
        QJsonObject entry;
        entry.insert(QStringLiteral("name"), patch->name);
        entry.insert(QStringLiteral("driverMode"), patch->driverMode);
        entry.insert(QStringLiteral("deviceIndex"), patch->deviceIndex);
        entry.insert(QStringLiteral("numOutputs"), patch->numOutputs);
        entry.insert(QStringLiteral("numInputs"), patch->numInputs);
        entry.insert(QStringLiteral("matrix"), gains);
        list.append(entry);
    }
    object.insert(kSectionKey, list);
    return QString();
}

// Replaces all patches with those in the show file. The section is tested before anything is
// deleted, so a file without it leaves the current patches alone and returns a message. An empty
// result means the section was read, even if single values had to be replaced.
QString AudioPatchWindows::load(const QJsonObject &object)
{
    const QJsonValue section = object.value(kSectionKey);
    if (!section.isArray())
        return QStringLiteral("no AudioPatches object in json");

    for (const QPointer<AudioPatch> &patch : std::as_const(m_patches))
        delete patch.data();
    m_patches.clear();
    // No patch is current while the list is rebuilt; selectPatch sets the index again at the end.
    m_currentIndex = -1;

    const QJsonArray list = section.toArray();
    for (qsizetype index = 0; index < list.size(); ++index) {
        const QJsonValue element = list.at(index);
        if (!element.isObject())
            qWarning() << "[AudioPatchWindows] read: element" << index << "is not an object - using defaults";
        // Anything but an object converts to an empty one, so each field below takes its default
        // and the element still yields a patch.
        const QJsonObject entry = element.toObject();
        // Unnamed patches are numbered from 1, so the element at index 0 becomes "Patch 1".
        const QString name = entry.value(QStringLiteral("name"))
                                 .toString(QStringLiteral("Patch %1").arg(index + 1));
        const int driverMode = entry.value(QStringLiteral("driverMode")).toInt(0);
        const int storedDevice = entry.value(QStringLiteral("deviceIndex")).toInt(firstUsableOutputDevice(m_engine));
        const int storedOutputs = entry.value(QStringLiteral("numOutputs")).toInt(2);
        // A missing input count takes the stored output count, so a file with only numOutputs 6
        // gives six inputs. Zero or a negative number becomes 2 further down.
        int inputs = entry.value(QStringLiteral("numInputs")).toInt(storedOutputs);
        const QJsonArray gains = entry.value(QStringLiteral("matrix")).toArray();

        auto *patch = new AudioPatch(this);
        patch->engine = m_engine;
        patch->name = name;
        patch->driverMode = driverMode;

        LoadedDevice placed;
        if (m_engine) {
            BassEngine *engine = m_engine;
            placed = loadedDevice(storedDevice, storedOutputs, firstUsableOutputDevice(engine),
                                  [engine](int device) { return engine->deviceChannelCount(device); });
        } else {
            // Without an engine the device can't be checked, so the stored one is kept and only
            // the output count is limited.
            placed.device = storedDevice;
            placed.outputs = storedOutputs > 0 ? clampedCount(storedOutputs, "numOutputs") : 2;
        }
        patch->deviceIndex = placed.device;
        inputs = inputs > 0 ? clampedCount(inputs, "numInputs") : 2;
        patch->setNumOutputs(placed.outputs);
        patch->setNumInputs(inputs);

        const qsizetype n = qsizetype(patch->numOutputs) * patch->numInputs;
        // Positions the file doesn't cover stay at 0. Four stored gains for 2 outputs and 2
        // inputs, loaded on a device with 4 outputs, fill positions 0 to 3 of 8, so the first two
        // outputs keep their gains and the others are silent.
        QList<float> values(n, 0.0f);
        const qsizetype count = std::min(n, gains.size());
        bool nonNumbers = false;
        for (qsizetype p = 0; p < count; ++p) {
            const float gain = float(gains.at(p).toDouble(0.0));
            // Also a number too large for a float gain.
            const bool usable = gains.at(p).isDouble() && std::isfinite(gain);
            nonNumbers = nonNumbers || !usable;
            values[p] = usable ? gain : 0.0f;
        }
        if (nonNumbers)
            qWarning() << "[AudioPatchWindows] read: gains that are not numbers read as 0 for" << name;
        // A missing or empty matrix gets the patch's reset gains, since the zeros in values would
        // mute it.
        if (gains.isEmpty()) {
            patch->resetMatrix();
        } else {
            if (gains.size() != n) {
                qWarning() << "[AudioPatchWindows] read: matrix size mismatch for" << name << "size=" << gains.size()
                           << "expected=" << n;
            }
            patch->setPatchMatrix(values);
        }

        // Connected once the patch is complete, so the calls above don't rebuild the form during
        // loading.
        connect(patch, &AudioPatch::patchChanged, this, &AudioPatchWindows::onPatchStructureChanged,
                Qt::UniqueConnection);
        m_patches.append(patch);
    }

    // An empty section is valid but leaves no patch, so a default one is added if there is an
    // engine.
    ensureDefaultPatch();
    refreshListWidget();
    selectPatch(0);
    emit patchListChanged();
    return QString();
}
