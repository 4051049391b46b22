/*
 * Presents one DMX universe as an editable grid and tells what drives each channel. Cell indexes
 * are turned into channel numbers, and reads then go to the render engine, the DMX manager and the
 * override store at the time of the call. No output value is kept here, so a refresh only has to
 * tell the views to ask again. An edit goes the other way: it is written to the override store and
 * announced, while the cell goes on showing the output. Changing a source or the universe resets
 * the grid, which also renews the fonts.
 */
#include "lightwindows/sheets/DMXSheetModel.h"

#include "base/Logging.h"
#include "light/model/DmxFrame.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/render/DmxOutputOverride.h"
#include "light/render/LightRenderEngine.h"
#include "light/render/RenderedLightState.h"

#include <QColor>
#include <QScopedValueRollback>

#include <algorithm>
#include <array>

namespace Orvalis::Light {

namespace {

// Stored with each edited channel. dmxSheetSourceLabel() turns this text into "Input" through its
// "override" test.
const QString kManualSource = QStringLiteral("Manual DMX Override");
// Compared exactly, case included, with the store's source text to give highlighted channels their
// own colours in data().
const QString kHighlightSource = QStringLiteral("Highlight");

// Only the presence of the variable counts, so setting it to 0 turns the logging on as well.
bool debugEnabled()
{
    return qEnvironmentVariableIsSet("ORVALIS_DEBUG_DMX");
}

// The texts of the 256 values, shared by every cell.
const QString &valueText(int value)
{
    // Built on the first call and then kept, so repainting the grid hands out shared strings
    // instead of formatting numbers again.
    static const std::array<QString, 256> texts = [] {
        std::array<QString, 256> list;
        for (int i = 0; i < 256; ++i)
            list[size_t(i)] = QString::number(i);
        return list;
    }();
    return texts[size_t(std::clamp(value, 0, 255))];
}

// Channels count from 1 and bytes from 0, so channel 1 reads byte 0. A channel out of range, or
// past the end of a short frame, reads as 0.
int byteAt(const QByteArray &data, int channel)
{
    if (channel < 1 || channel > DmxFrame::ChannelCount || channel > data.size())
        return 0;
    // QByteArray holds plain char, which may be signed: without the cast a byte of 0xFF could come
    // out as -1 instead of 255.
    return static_cast<uint8_t>(data.at(channel - 1));
}

} // namespace

// The first matching test wins, so their order matters: a text naming both a programmer and a cue
// gives "Programmer". Matching looks for lower-case parts, so "Manual DMX Override" is found by
// "override" and gives "Input". A text that matches nothing gives "Input" too.
QString dmxSheetSourceLabel(const QString &sourceText)
{
    const QString text = sourceText.trimmed().toLower();
    if (text.isEmpty())
        return QStringLiteral("-");
    const auto has = [&text](const char *part) { return text.contains(QLatin1String(part)); };
    if (has("highlight"))
        return QStringLiteral("Highlight");
    if (has("programmer"))
        return QStringLiteral("Programmer");
    if (has("palette"))
        return QStringLiteral("Palette");
    if (has("fx") || has("effect"))
        return QStringLiteral("FX");
    if (has("input") || has("keyboard") || has("channelwindow") || has("/channel") || has("override"))
        return QStringLiteral("Input");
    if (has("track") || has("clip") || has("cue") || has("fixedcue"))
        return QStringLiteral("Track");
    return QStringLiteral("Input");
}

// The colours are translucent, with an alpha of 80 out of 255, so what lies beneath still shows.
// "Highlight" and "-" have no colour of their own and take the fainter grey at the end.
QColor dmxSheetSourceBackground(const QString &sourceText)
{
    const QString label = dmxSheetSourceLabel(sourceText);
    if (label == QLatin1String("Programmer"))
        return QColor(255, 165, 0, 80);
    if (label == QLatin1String("Track"))
        return QColor(0, 120, 255, 80);
    if (label == QLatin1String("Input"))
        return QColor(135, 206, 250, 80);
    if (label == QLatin1String("Palette"))
        return QColor(255, 105, 180, 80);
    if (label == QLatin1String("FX"))
        return QColor(138, 43, 226, 80);
    return QColor(200, 200, 200, 60);
}

// Only "Programmer" and "Input" have their own text colour; the other labels share one grey.
QColor dmxSheetSourceForeground(const QString &sourceText)
{
    const QString label = dmxSheetSourceLabel(sourceText);
    if (label == QLatin1String("Programmer"))
        return QColor(180, 100, 0);
    if (label == QLatin1String("Input"))
        return QColor(40, 90, 120);
    return QColor(100, 100, 100);
}

DMXSheetModel::DMXSheetModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    m_boldFont.setWeight(QFont::Bold);
}

DMXSheetModel::~DMXSheetModel() = default;

// A table has no child rows, so a valid parent must report none.
int DMXSheetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Rows;
}

int DMXSheetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Columns;
}

// Returns 0 for an index that is invalid, outside the grid or from another model such as a proxy;
// callers take 0 as "no channel". Row 1, column 4 gives 1 * 32 + 4 + 1 = 37, and the last cell,
// row 15, column 31, gives 512.
int DMXSheetModel::channelOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.row() >= Rows || index.column() < 0
        || index.column() >= Columns)
        return 0;
    const int channel = index.row() * Columns + index.column() + 1;
    return channel <= DmxFrame::ChannelCount ? channel : 0;
}

// Cells are editable even while no override store is set; setData() then refuses the edit.
Qt::ItemFlags DMXSheetModel::flags(const QModelIndex &index) const
{
    if (channelOf(index) == 0)
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

int DMXSheetModel::sanitizeUniverse(int universe)
{
    if (universe >= 1 && universe <= 32768)
        return universe;
    const int replacement = universe < 1 ? 1 : 32768;
    qWarning() << "[DMXSheetModel] invalid selected universe" << universe << "- using" << replacement;
    return replacement;
}

// The manager is asked only when there is no engine. An engine without a frame for the universe
// gives the zero frame, not the manager's last one, and isRendered() tells that from a rendered
// frame of zeros.
DmxFrame DMXSheetModel::displayFrame(int universe) const
{
    // The whole frame sets are implicitly shared: looking a universe up in
    // them allocates nothing, unlike the readers of one frame.
    if (m_engine) {
        // The local copy keeps the iterator valid until the frame has been copied out.
        const QHash<int, DmxFrame> frames = m_engine->frames();
        const auto found = frames.constFind(universe);
        if (found != frames.constEnd())
            return *found;
    } else if (m_manager) {
        const QMap<int, DmxFrame> frames = m_manager->lastFrames();
        const auto found = frames.constFind(universe);
        if (found != frames.constEnd())
            return *found;
    }
    DmxFrame zero;
    zero.universe = universe;
    return zero;
}

bool DMXSheetModel::isRendered(int universe) const
{
    return m_engine && m_engine->frames().contains(universe);
}

// Chooses its source as displayFrame() does, but reads one byte in place, since data() calls it
// for several roles of a cell.
int DMXSheetModel::outputValue(int channel) const
{
    if (m_engine) {
        const QHash<int, DmxFrame> frames = m_engine->frames();
        const auto found = frames.constFind(m_universe);
        return found != frames.constEnd() ? byteAt(found->data, channel) : 0;
    }
    if (m_manager) {
        const QMap<int, DmxFrame> frames = m_manager->lastFrames();
        const auto found = frames.constFind(m_universe);
        return found != frames.constEnd() ? byteAt(found->data, channel) : 0;
    }
    return 0;
}

QVariant DMXSheetModel::data(const QModelIndex &index, int role) const
{
    const int channel = channelOf(index);
    if (channel == 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return valueText(outputValue(channel));
    case Qt::EditRole:
        return outputValue(channel);
    case Qt::ToolTipRole:
        return toolTip(channel, outputValue(channel));
    case Qt::FontRole:
        return outputValue(channel) != 0 ? m_boldFont : m_font;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    // The override is tested before the value, so a channel held at 0 is still coloured.
    case Qt::BackgroundRole: {
        if (m_override && m_override->hasChannelOverride(m_universe, channel)) {
            if (m_override->effectiveSource(m_universe, channel) == kHighlightSource)
                return QColor(255, 213, 74, 155);
            return QColor(255, 165, 0, 100);
        }
        const int value = outputValue(channel);
        if (value == 0)
            return {};
        // The alpha grows with the level, in integer division: 1 gives 40, 128 gives 40 + 70 = 110
        // and 255 gives 40 + 140 = 180.
        return QColor(0, 120, 255, 40 + value * 140 / 255);
    }
    // Makes the same override test as the background, so text and fill change together. Without an
    // override the text has three steps: 0, 1 to 128, and above 128.
    case Qt::ForegroundRole: {
        if (m_override && m_override->hasChannelOverride(m_universe, channel)) {
            if (m_override->effectiveSource(m_universe, channel) == kHighlightSource)
                return QColor(32, 32, 32);
            return QColor(255, 244, 229);
        }
        const int value = outputValue(channel);
        if (value > 128)
            return QColor(Qt::white);
        if (value > 0)
            return QColor(231, 234, 240);
        return QColor(154, 163, 178);
    }
    default:
        return {};
    }
}

// The override and the rendered value can each add a source line: the first with the store's own
// text, the second shortened to a label.
QString DMXSheetModel::toolTip(int channel, int value) const
{
    QStringList lines{tr("Universe %1  Channel %2").arg(m_universe).arg(channel), tr("Value: %1").arg(value)};
    if (!isRendered(m_universe))
        lines << tr("No rendered frame yet");
    if (m_override && m_override->hasChannelOverride(m_universe, channel))
        lines << tr("Source: %1").arg(m_override->effectiveSource(m_universe, channel));
    if (m_engine) {
        const RenderedLightState state = m_engine->renderedValues();
        for (const RenderedLightValue &rendered : state.values) {
            if (rendered.universe != m_universe)
                continue;
            // A rendered value may use the channel as its coarse or its fine one. The first value
            // that uses it ends the search, and if both numbers match, coarse counts.
            const bool coarse = rendered.coarseChannel == channel;
            if (!coarse && rendered.fineChannel != channel)
                continue;
            lines << tr("Fixture: %1").arg(rendered.fixtureName)
                  << (coarse ? tr("Parameter: %1") : tr("Parameter: %1 (fine)")).arg(rendered.parameterName);
            if (!rendered.sourceType.isEmpty())
                lines << tr("Source: %1").arg(dmxSheetSourceLabel(rendered.sourceType));
            break;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

bool DMXSheetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int channel = channelOf(index);
    if (channel == 0 || role != Qt::EditRole)
        return false;
    bool ok = false;
    const int typed = value.toInt(&ok);
    if (!ok)
        return false;
    if (!m_override) {
        qWarning() << "[DMXSheetModel] cannot edit: no DmxOutputOverride available";
        return false;
    }
    // Whole numbers out of range are accepted and clamped, so 300 is stored as 255 and -5 as 0;
    // text that is no integer was refused above.
    const int level = std::clamp(typed, 0, 255);
    if (debugEnabled())
        qCDebug(lcDmx) << "[DMXSheetModel] edit U" << m_universe << "CH" << channel << "=" << level
                       << "source=Manual DMX Override";
    m_override->setChannel(m_universe, channel, uint8_t(level), kManualSource);
    // Who copies the edit elsewhere reads the stored value while the
    // change goes out: the cell still shows the output until the next render.
    const QPersistentModelIndex storing(index);
    // A slot on dataChanged may call setData() for further cells. Each nested edit then puts back
    // the index and value of the edit around it, which a plain reset to empty would lose. Both
    // must be set before the signal goes out and last until it returns.
    QScopedValueRollback<QPersistentModelIndex> keepIndex(m_storingIndex, storing);
    QScopedValueRollback<QVariant> keepValue(m_storingValue, QVariant(level));
    // The empty role list stands for all roles, as an override changes the colours and the tooltip
    // too.
    emit dataChanged(index, index, {});
    return true;
}

// Lets a listener tell an edit from new output: during a plain refresh no index is being stored,
// so the answer is an invalid QVariant.
QVariant DMXSheetModel::valueBeingStored(const QModelIndex &index) const
{
    if (!index.isValid() || !m_storingIndex.isValid() || m_storingIndex != index)
        return {};
    return m_storingValue;
}

// A row header is the row's first channel: 1, 33 and so on up to 481. Row header plus column
// header minus 1 gives the channel, as in 33 + 5 - 1 = 37.
QVariant DMXSheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section >= 0 && section < Rows ? QVariant(QString::number(section * Columns + 1)) : QVariant();
    // The offset of the column's channel within its row.
    return section >= 0 && section < Columns ? QVariant(QString::number(section + 1)) : QVariant();
}

// Setting the engine already in use only announces new values, so the views keep their selection;
// another one resets the grid. The two setters below work the same way.
void DMXSheetModel::setRenderEngine(LightRenderEngine *engine)
{
    if (m_engine == engine) {
        refresh();
        return;
    }
    m_engine = engine;
    resetGrid();
}

void DMXSheetModel::setOutputOverride(DmxOutputOverride *store)
{
    if (m_override == store) {
        refresh();
        return;
    }
    m_override = store;
    resetGrid();
}

void DMXSheetModel::setDmxInterfaceManager(::DmxInterfaceManager *manager)
{
    if (m_manager == manager) {
        refresh();
        return;
    }
    m_manager = manager;
    resetGrid();
}

// The corrected number is compared, so asking for 0 while universe 1 is shown resets nothing.
void DMXSheetModel::setSelectedUniverse(int universe)
{
    const int number = sanitizeUniverse(universe);
    if (number == m_universe)
        return;
    m_universe = number;
    if (debugEnabled())
        qCDebug(lcDmx) << "[DMXSheetModel] selected universe changed" << number;
    resetGrid();
}

void DMXSheetModel::refresh()
{
    emit dataChanged(index(0, 0), index(Rows - 1, Columns - 1), {});
    emit modelRefreshed();
    logRefresh();
}

// A reset makes the views drop their selection and editors, so cells picked in one universe do not
// stay selected in the next.
void DMXSheetModel::resetGrid()
{
    beginResetModel();
    // The application's font may have changed since.
    m_font = QFont();
    m_boldFont = m_font;
    m_boldFont.setWeight(QFont::Bold);
    endResetModel();
    emit modelRefreshed();
    logRefresh();
}

void DMXSheetModel::logRefresh() const
{
    if (debugEnabled())
        qCDebug(lcDmx) << "[DMXSheetModel] refresh universe" << m_universe << "renderFrame" << bool(m_engine);
}

// Works for any universe, not just the one shown, and ignores a null info. Later steps overwrite
// earlier ones: first the output byte, then the override's value and source, then the names from
// the first rendered value that uses the channel.
void DMXSheetModel::channelInfo(int universe, int channel, DmxSheetChannelInfo *info) const
{
    if (!info)
        return;
    const int number = sanitizeUniverse(universe);
    const DmxFrame frame = displayFrame(number);
    info->channel = channel;
    info->value = uint8_t(byteAt(frame.data, channel));
    // Cleared first, so that a struct reused from another channel does not keep its names when
    // nothing matches below.
    info->fixtureName.clear();
    info->parameterName.clear();
    if (m_override && m_override->hasChannelOverride(number, channel)) {
        info->overridden = true;
        info->source = m_override->effectiveSource(number, channel);
        info->value = m_override->effectiveValue(number, channel);
    } else {
        info->overridden = false;
        info->source = isRendered(number) ? QStringLiteral("Rendered DMX") : QStringLiteral("No rendered frame");
    }
    if (!m_engine || channel < 1)
        return;
    const RenderedLightState state = m_engine->renderedValues();
    for (const RenderedLightValue &rendered : state.values) {
        if (rendered.universe != number || (rendered.coarseChannel != channel && rendered.fineChannel != channel))
            continue;
        info->fixtureName = rendered.fixtureName;
        info->parameterName = rendered.parameterName;
        // The text is passed on in full, unlike in toolTip(); an empty one leaves the source set
        // above.
        if (!rendered.sourceType.isEmpty())
            info->source = rendered.sourceType;
        break;
    }
}

} // namespace Orvalis::Light
