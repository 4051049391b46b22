/*
 * Builds, sorts and refreshes a page's DMX table from the patch, the selection and the render
 * engine's values. A ChannelPageLookup copies the engine's values once and answers by merge key;
 * buildChannelRows turns the selected fixtures' modes into sorted rows; rebuildChannelTable stores
 * the rows, indexes them by merge key and fills the cells. After that refreshTableValues changes
 * just the two value columns, relying on row i of the table being entry i of m_channelRows. During
 * a tick both table methods share m_lookup; outside one they make their own lookup.
 */
#include "lightwindows/programmer/ChannelPage.h"
#include "lightwindows/programmer/ChannelPageLookup.h"

#include "light/model/FixtureInstance.h"
#include "light/model/FixtureMode.h"
#include "light/model/LightPatch.h"
#include "light/model/ParameterType.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/render/LightRenderEngine.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QSet>
#include <QTableWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace Orvalis::Light {

// ---- Engine values of one refresh ------------------------------------------

namespace {

// The first value of each key wins, as LightOutputSnapshot::value reads.
void indexValues(const QList<RenderedLightValue> &values, const QSet<QString> &fixtures,
                 QHash<QString, double> &index)
{
    for (const RenderedLightValue &v : values) {
        // The set holds trimmed uuids, so the value's uuid is trimmed too before the test.
        if (!fixtures.contains(v.fixtureUuid.trimmed()))
            continue;
        const QString key = v.mergeKey();
        if (!index.contains(key))
            index.insert(key, v.finalValue);
    }
}

} // namespace

// Without an engine the lists and indexes stay empty, so lookups by key give -1.0. The fixture set
// has to be filled before indexValues runs, since that filters by it. The full lists are kept
// beside the indexes to answer for fixtures that were not listed.
ChannelPageLookup::ChannelPageLookup(const LightRenderEngine *engine, const QSet<QString> &fixtures)
{
    if (!engine)
        return;
    m_hasEngine = true;
    for (const QString &uuid : fixtures)
        m_fixtures.insert(uuid.trimmed());
    m_mergedList = engine->mergedValues().values;
    m_renderedList = engine->renderedValues().values;
    m_universes = engine->universes();
    indexValues(m_mergedList, m_fixtures, m_merged);
    indexValues(m_renderedList, m_fixtures, m_rendered);
}

// The uuids must come in already trimmed, as they are compared as they stand. An empty set counts
// as covered.
bool ChannelPageLookup::covers(const QSet<QString> &trimmedFixtures) const
{
    for (const QString &uuid : trimmedFixtures) {
        if (!m_fixtures.contains(uuid))
            return false;
    }
    return true;
}

// A listed fixture costs one hash lookup, and a key missing there gives -1.0 without a search of
// the list. For another fixture the whole merged list is searched.
double ChannelPageLookup::merged(const QString &fixtureUuid, const QString &parameter) const
{
    if (isIndexed(fixtureUuid))
        return mergedByKey(RenderedLightValue::mergeKeyOf(fixtureUuid, parameter));
    return LightOutputSnapshot::value(m_mergedList, fixtureUuid, parameter);
}

double ChannelPageLookup::rendered(const QString &fixtureUuid, const QString &parameter,
                                   const QString &keySuffix) const
{
    const QString fixture = fixtureUuid.trimmed();
    // The merge key starts with the trimmed uuid, so appending the prepared suffix gives the same
    // key as mergeKeyOf without working out the parameter part again for each fixture.
    if (m_fixtures.contains(fixture))
        return renderedByKey(fixture + keySuffix);
    return LightOutputSnapshot::value(m_renderedList, fixtureUuid, parameter);
}

double ChannelPageLookup::rendered(const QString &fixtureUuid, const QString &parameter) const
{
    if (isIndexed(fixtureUuid))
        return renderedByKey(RenderedLightValue::mergeKeyOf(fixtureUuid, parameter));
    return LightOutputSnapshot::value(m_renderedList, fixtureUuid, parameter);
}

// ---- Free helpers ----------------------------------------------------------

int channelRowKind(const QString &parameterName, const QString &typeText)
{
    // The tests below run in order and the first match wins, by name or by type text. A canonical
    // name "prism" with the type text "beam" therefore gives 3, not 6, and "gobo rotate" gives 4
    // before the search for "rotate" could make it 7. Moving a test changes both the label and the
    // sorting of such rows.
    const QString n = canonicalParameterName(parameterName).trimmed().toLower();
    const QString t = typeText.trimmed().toLower();
    auto isOneOf = [](const QString &text, std::initializer_list<const char *> words) {
        return std::any_of(words.begin(), words.end(), [&text](const char *w) { return text == QLatin1String(w); });
    };
    if (isOneOf(n, {"dimmer", "intensity", "virtual dimmer"}) || isOneOf(t, {"dimmer", "intensity", "virtual dimmer"}))
        return 0;
    if (isOneOf(n, {"pan", "tilt", "pan fine", "tilt fine"}) || isOneOf(t, {"pan", "tilt", "position"}))
        return 1;
    if (isOneOf(n, {"red", "green", "blue", "cyan", "magenta", "yellow", "white", "amber", "uv", "colorwheel",
                    "color wheel", "cto"})
        || t == QLatin1String("color"))
        return 2;
    if (isOneOf(n, {"zoom", "focus", "iris", "frost"}) || isOneOf(t, {"zoom", "focus", "iris", "frost", "beam"}))
        return 3;
    if (isOneOf(n, {"gobo", "goborotate", "gobo rotate"}) || t == QLatin1String("gobo"))
        return 4;
    if (isOneOf(n, {"shutter", "strobe"}) || isOneOf(t, {"shutter", "strobe"}))
        return 5;
    if (n == QLatin1String("prism") || t == QLatin1String("prism"))
        return 6;
    if (n == QLatin1String("speed") || n.contains(QLatin1String("rotate")) || n.contains(QLatin1String("rotation"))
        || t == QLatin1String("speed") || t.contains(QLatin1String("rotation")))
        return 7;
    if (isOneOf(n, {"control", "reset", "macro"}) || isOneOf(t, {"control", "macro"}))
        return 8;
    // Neither the name nor the type text is known; the label for this is the default case of
    // channelRowKindLabel.
    return 9;
}

QString channelRowKindLabel(int kind)
{
    switch (kind) {
    case 0:
        return QStringLiteral("Intensity");
    case 1:
        return QStringLiteral("Position");
    case 2:
        return QStringLiteral("Color");
    case 3:
        return QStringLiteral("Beam");
    case 4:
        return QStringLiteral("Gobo");
    case 5:
        return QStringLiteral("Shutter / Strobe");
    case 6:
        return QStringLiteral("Prism");
    case 7:
        return QStringLiteral("Speed / Rotation");
    case 8:
        return QStringLiteral("Control / Reset");
    default:
        return QStringLiteral("Custom");
    }
}

// The kind is worked out again from the stored label in place of the type text. A label such as
// "Shutter / Strobe" equals none of the type words, so such a row is placed by its name alone.
// Within equal kind, name and universe, rows without a channel (-1) come first. sortChannelRows
// repeats this order, so the two must change together.
bool channelRowLessThan(const ChannelTableRow &a, const ChannelTableRow &b)
{
    const int kindA = channelRowKind(a.parameterName, a.kindLabel);
    const int kindB = channelRowKind(b.parameterName, b.kindLabel);
    if (kindA != kindB)
        return kindA < kindB;
    const int names = QString::localeAwareCompare(a.fixtureName, b.fixtureName);
    if (names != 0)
        return names < 0;
    if (a.universe != b.universe)
        return a.universe < b.universe;
    return a.dmxChannel < b.dmxChannel;
}

QString formatChannelValue(double value, bool is16Bit)
{
    if (!(value >= 0.0)) // negative: no value (a NaN reads the same)
        return QStringLiteral("-");
    // Values above full are shown as full: 1.2 reads "1.000 (255)". The DMX number is rounded, not
    // cut: 0.25 gives 63.75 and so 64 in 8 bits, 16383.75 and so 16384 in 16 bits.
    const double v = std::min(value, 1.0);
    const long dmx = std::lround(v * (is16Bit ? 65535.0 : 255.0));
    return QStringLiteral("%1 (%2)").arg(QString::number(v, 'f', 3), QString::number(dmx));
}

QTableWidgetItem *makeReadOnlyItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    // Just the editable flag is cleared, so the cell can still be selected.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// ---- Rows ------------------------------------------------------------------

namespace {

// Sorts as channelRowLessThan does, with each row's kind worked out once and
// the fixture names ranked once (locale-aware), not at every comparison.
void sortChannelRows(QList<ChannelTableRow> &rows)
{
    // The hash first serves to collect the distinct names; the zeros are replaced by the real
    // ranks below.
    QHash<QString, int> nameRanks;
    for (const ChannelTableRow &row : std::as_const(rows))
        nameRanks.insert(row.fixtureName, 0);
    QStringList names = nameRanks.keys();
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b) < 0; });
    int rank = 0;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The rank rises only where the locale puts one name before the next. Different spellings
        // that compare equal share a rank, so their rows go on to be ordered by universe and
        // channel, as in channelRowLessThan. Sorted names A, B, C get 0, 1, 2; if A and B compare
        // equal they get 0, 0, 1.
        if (i > 0 && QString::localeAwareCompare(names.at(i - 1), names.at(i)) < 0)
            ++rank;
        nameRanks.insert(names.at(i), rank);
    }

    struct SortKey
    {
        int kind;
        int name;
        int universe;
        int channel;
        // The row's place before sorting, used to fetch it afterwards; the comparison does not
        // look at it.
        qsizetype index;
    };
    std::vector<SortKey> keys;
    keys.reserve(size_t(rows.size()));
    QHash<QString, int> kinds; // by name and label: rows repeat them
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ChannelTableRow &row = rows.at(i);
        // The null character keeps the two parts apart: without it "ab" with "c" and "a" with "bc"
        // would share one entry.
        const QString kindKey = row.parameterName + QChar(0) + row.kindLabel;
        auto kind = kinds.constFind(kindKey);
        if (kind == kinds.cend())
            kind = kinds.insert(kindKey, channelRowKind(row.parameterName, row.kindLabel));
        keys.push_back({*kind, nameRanks.value(row.fixtureName), row.universe, row.dmxChannel, i});
    }
    std::sort(keys.begin(), keys.end(), [](const SortKey &a, const SortKey &b) {
        if (a.kind != b.kind)
            return a.kind < b.kind;
        if (a.name != b.name)
            return a.name < b.name;
        if (a.universe != b.universe)
            return a.universe < b.universe;
        return a.channel < b.channel;
    });
    QList<ChannelTableRow> sorted;
    sorted.reserve(rows.size());
    // Each index occurs once in keys, so no row is moved from twice.
    for (const SortKey &key : keys)
        sorted.append(std::move(rows[key.index]));
    rows = std::move(sorted);
}

// Must match the columns filled in rebuildChannelTable, 0 to 8, as it sizes the array that put
// writes to.
constexpr int ChannelColumnCount = 9;

// The widest of a column's texts, each distinct text measured once.
struct WidestText
{
    QHash<QString, int> widths;
    // Starting below zero lets an empty text, of width 0, still record its row. A row of -1 then
    // means that the column got no text at all.
    int width = -1;
    int row = -1;

    void see(const QString &text, int at, const QFontMetrics &metrics)
    {
        auto it = widths.constFind(text);
        if (it == widths.cend())
            it = widths.insert(text, metrics.horizontalAdvance(text));
        // A tie keeps the earlier row. With widths 40, 55, 55 the second row is remembered.
        if (*it > width) {
            width = *it;
            row = at;
        }
    }
};

} // namespace

// For callers outside a tick: reads the engine afresh and indexes the selected fixtures, so that
// the rows' values come from the hashes.
QList<ChannelTableRow> ChannelPage::buildChannelRows() const
{
    if (!m_patch || !m_selectionManager)
        return {};
    const QStringList selected = m_selectionManager->selectedFixtureUuids();
    if (selected.isEmpty())
        return {};
    const ChannelPageLookup lookup(m_renderEngine, QSet<QString>(selected.cbegin(), selected.cend()));
    return buildChannelRows(lookup);
}

// Each fixture gives rows in two passes: first the mode's parameters, then those of its channels
// that no parameter has claimed. Fixtures that are not in the patch, are disabled or have no
// selected mode give none. The values are read from the lookup as the rows are made.
QList<ChannelTableRow> ChannelPage::buildChannelRows(const ChannelPageLookup &lookup) const
{
    QList<ChannelTableRow> rows;
    if (!m_patch || !m_selectionManager)
        return rows;
    const QStringList selected = m_selectionManager->selectedFixtureUuids();
    // Names and kinds repeat across fixtures: each is worked out once.
    QHash<QString, QString> canonicalNames;
    QHash<QString, QString> kindLabels;
    for (const QString &uuid : selected) {
        const FixtureInstance *fixture = m_patch->findFixture(uuid);
        if (!fixture || fixture->uuid.isEmpty() || !fixture->enabled)
            continue;
        const FixtureMode *mode = fixture->selectedMode();
        if (!mode)
            continue;
        const QString fixtureName = fixture->displayName();
        // Mode channels that a parameter already shows, counted within this fixture.
        QSet<int> used;

        auto addRow = [&](const QString &name, const QString &typeText, int modeChannel, bool isFine, bool is16Bit) {
            const QString parameterName = name.trimmed();
            if (parameterName.isEmpty())
                return;
            ChannelTableRow row;
            row.fixtureUuid = fixture->uuid;
            row.fixtureName = fixtureName;
            row.universe = fixture->universe;
            row.dmxAddress = fixture->dmxAddress;
            // Mode channels count from 1 and the address is that of the first one: channel 3 of a
            // fixture at address 101 is DMX channel 103. A mode channel below 1 gives -1, which
            // the table shows as not available.
            row.dmxChannel = modeChannel >= 1 ? modeChannel + fixture->dmxAddress - 1 : -1;
            row.parameterName = parameterName;
            const QString kindKey = parameterName + QChar(0) + typeText;
            auto label = kindLabels.constFind(kindKey);
            if (label == kindLabels.cend())
                label = kindLabels.insert(kindKey, channelRowKindLabel(channelRowKind(parameterName, typeText)));
            row.kindLabel = *label;
            row.modeChannel = modeChannel >= 1 ? modeChannel : -1;
            row.isFine = isFine;
            row.is16Bit = is16Bit;
            row.mergedValue = lookup.merged(row.fixtureUuid, parameterName);
            row.renderedValue = lookup.rendered(row.fixtureUuid, parameterName);
            rows.append(std::move(row));
        };

        for (const FixtureParameter &parameter : mode->parameters) {
            QString name = parameter.name.trimmed();
            // An unnamed parameter takes its type's display name; should that be empty too, addRow
            // drops the row.
            if (name.isEmpty())
                name = parameterDisplayName(parameter.type, QString());
            const QString typeText = parameterTypeToString(parameter.type);
            // A virtual dimmer gets one row without a channel, whatever channel numbers it
            // carries, and claims none of them in used.
            if (parameter.type == ParameterType::VirtualDimmer) {
                addRow(name, typeText, -1, false, false);
            } else if (parameter.coarseChannel >= 1) {
                addRow(name, typeText, parameter.coarseChannel, false, parameter.is16Bit());
                used.insert(parameter.coarseChannel);
                if (parameter.fineChannel >= 1) {
                    // The fine row carries the same parameter name as the coarse one, so both have
                    // the same merge key and show the same value.
                    addRow(name, typeText, parameter.fineChannel, true, true);
                    used.insert(parameter.fineChannel);
                }
            } else if (parameter.fineChannel >= 1) {
                addRow(name, typeText, parameter.fineChannel, true, true);
                used.insert(parameter.fineChannel);
            } else {
                addRow(name, typeText, -1, false, false);
            }
        }

        for (const FixtureChannel &channel : mode->channels) {
            // The first positive number is taken, in this order: with coarseChannelIndex 0,
            // coarseChannel 4 and channelIndex 7 the result is 4. If none is positive there is no
            // coarse row, but a fine row may still follow.
            const int number = channel.coarseChannelIndex > 0 ? channel.coarseChannelIndex
                               : channel.coarseChannel > 0    ? channel.coarseChannel
                                                              : channel.channelIndex;
            // A claimed coarse number skips the whole entry, its fine channel included. This loop
            // adds nothing to used, so two entries with the same unclaimed number each get a row.
            if (number > 0 && used.contains(number))
                continue;
            QString source = channel.effectiveParameterName().trimmed();
            if (source.isEmpty())
                source = parameterTypeToString(channel.parameterType);
            // The iterator is used for both addRow calls below. That works because addRow inserts
            // into kindLabels and not into canonicalNames, where an insertion could invalidate it.
            auto canonical = canonicalNames.constFind(source);
            if (canonical == canonicalNames.cend())
                canonical = canonicalNames.insert(source, canonicalParameterName(source));
            if (number > 0)
                addRow(*canonical, channel.type, number, false, channel.is16Bit() || channel.hasFineChannel());
            const int fine = channel.fineChannelIndex > 0 ? channel.fineChannelIndex : channel.fineChannel;
            if (fine > 0 && !used.contains(fine))
                addRow(*canonical, channel.type, fine, true, true);
        }
    }
    sortChannelRows(rows);
    return rows;
}

// ---- Table -----------------------------------------------------------------

void ChannelPage::rebuildChannelTable()
{
    if (!m_channelTable || !m_summaryLabel)
        return;
    // Owns the lookup made outside a tick and keeps it alive until the method returns; within a
    // tick it stays empty and m_lookup is used.
    std::unique_ptr<ChannelPageLookup> own;
    const ChannelPageLookup *lookup = m_lookup;
    if (!lookup) {
        own = std::make_unique<ChannelPageLookup>(m_renderEngine, m_shownFixtures);
        lookup = own.get();
    }
    m_channelRows = buildChannelRows(*lookup);
    // The indexes stored here are positions in the sorted m_channelRows, so both containers have
    // to be rebuilt whenever the rows are.
    m_rowsByKey.clear();
    m_rowFixtures.clear();
    for (int i = 0; i < m_channelRows.size(); ++i) {
        const ChannelTableRow &row = m_channelRows.at(i);
        // One key can have several rows, such as the coarse and fine rows of one parameter.
        m_rowsByKey[RenderedLightValue::mergeKeyOf(row.fixtureUuid, row.parameterName)].append(i);
        m_rowFixtures.insert(row.fixtureUuid.trimmed());
    }

    // Holds back repainting while the cells are replaced. Both ways out below have to switch
    // updates on again, or the table would stay frozen.
    m_channelTable->setUpdatesEnabled(false);
    // Removes the old rows with their items, so that an empty selection leaves an empty table.
    m_channelTable->setRowCount(0);
    if (!m_selectionManager || !m_selectionManager->hasSelection()) {
        m_summaryFixtures = -1;
        updateSummary();
        m_channelTable->setUpdatesEnabled(true);
        return;
    }
    m_summaryFixtures = m_selectionManager->count();
    updateSummary();

    const QString notAvailable = tr("N/A");
    const QString virtualRole = tr("virtual");
    const QString fineRole = tr("fine");
    const QString coarseRole = tr("coarse");
    const int count = int(m_channelRows.size());
    m_channelTable->setRowCount(count);
    std::array<WidestText, ChannelColumnCount> widest;
    const QFontMetrics metrics(m_channelTable->font());
    auto put = [&](int row, int column, const QString &text) {
        m_channelTable->setItem(row, column, makeReadOnlyItem(text));
        // Remembers which row holds the column's widest text, so that below one cell per column is
        // asked for its size hint instead of all of them.
        widest[size_t(column)].see(text, row, metrics);
    };
    for (int i = 0; i < count; ++i) {
        const ChannelTableRow &row = m_channelRows.at(i);
        const bool placed = row.dmxChannel > 0;
        put(i, 0, row.fixtureName);
        put(i, 1, placed ? QString::number(row.universe) : notAvailable);
        put(i, 2, placed ? QString::number(row.dmxAddress) : notAvailable);
        put(i, 3, placed ? QString::number(row.dmxChannel) : notAvailable);
        put(i, 4, row.parameterName);
        put(i, 5, row.kindLabel);
        // A row without a channel is shown as virtual before isFine is looked at.
        put(i, 6, !placed ? virtualRole : row.isFine ? fineRole : coarseRole);
        put(i, 7, formatChannelValue(row.mergedValue, row.is16Bit));
        put(i, 8, formatChannelValue(row.renderedValue, row.is16Bit));
    }
    const bool any16Bit = std::any_of(m_channelRows.cbegin(), m_channelRows.cend(),
                                      [](const ChannelTableRow &row) { return row.is16Bit; });
    // Sized for full value, "1.000 (65535)" as soon as one row is 16-bit, else "1.000 (255)".
    // refreshTableValues does not resize columns, so the room has to be there from the start.
    const QString widestValue = formatChannelValue(1.0, any16Bit);
    // As resizeColumnsToContents, from the widest text of each column.
    QHeaderView *header = m_channelTable->horizontalHeader();
    for (int column = 0; column < ChannelColumnCount; ++column) {
        // The header's own hint is the lower limit, so the title fits even when the table has no
        // rows.
        int width = header->sectionSizeHint(column);
        if (const int row = widest[size_t(column)].row; row >= 0) {
            const QModelIndex index = m_channelTable->model()->index(row, column);
            width = std::max(width, m_channelTable->sizeHintForIndex(index).width()
                                        + (m_channelTable->showGrid() ? 1 : 0));
        }
        // The value columns leave room for the widest value they may show.
        if (column >= 7)
            width = std::max(width, metrics.horizontalAdvance(widestValue) + 16);
        header->resizeSection(column, width);
    }
    m_channelTable->setUpdatesEnabled(true);
}

// Writes new values into the existing rows without adding, removing or sorting any. Without an
// engine it returns at once and the cells keep their last text.
void ChannelPage::refreshTableValues()
{
    if (!m_channelTable || m_channelRows.isEmpty() || !m_renderEngine)
        return;
    std::unique_ptr<ChannelPageLookup> own;
    const ChannelPageLookup *lookup = m_lookup;
    if (!lookup) {
        // Indexes exactly the fixtures of the rows, so the covers test below succeeds and the
        // faster path is taken.
        own = std::make_unique<ChannelPageLookup>(m_renderEngine, m_rowFixtures);
        lookup = own.get();
    }
    // The smaller of the two sizes bounds the vectors and the loops, so no index runs past the
    // rows or the table.
    const int count = int(std::min<qsizetype>(m_channelRows.size(), m_channelTable->rowCount()));
    // The new values of the rows: through the rows' keys when the lookup
    // indexed all their fixtures (a pass over the values, not the rows).
    std::vector<double> merged(size_t(count), -1.0);
    // Rows whose key has no value any more keep the -1.0 and so change to "-".
    std::vector<double> rendered(size_t(count), -1.0);
    if (lookup->covers(m_rowFixtures)) {
        auto spread = [this, count](const QHash<QString, double> &index, std::vector<double> &values) {
            for (auto it = index.cbegin(); it != index.cend(); ++it) {
                const auto rows = m_rowsByKey.constFind(it.key());
                // The fixture has a value for a parameter that this table does not list.
                if (rows == m_rowsByKey.cend())
                    continue;
                for (int row : *rows) {
                    if (row < count)
                        values[size_t(row)] = it.value();
                }
            }
        };
        spread(lookup->mergedIndex(), merged);
        spread(lookup->renderedIndex(), rendered);
    } else {
        // Some row's fixture is not indexed, as when m_lookup was made for another set of
        // fixtures. Each row is then looked up by itself, which may search the engine's full list.
        for (int i = 0; i < count; ++i) {
            const ChannelTableRow &row = m_channelRows.at(i);
            merged[size_t(i)] = lookup->merged(row.fixtureUuid, row.parameterName);
            rendered[size_t(i)] = lookup->rendered(row.fixtureUuid, row.parameterName);
        }
    }

    auto updateCell = [this](int row, int column, double value, bool is16Bit) {
        QTableWidgetItem *item = m_channelTable->item(row, column);
        if (!item)
            return;
        const QString text = formatChannelValue(value, is16Bit);
        // Different values can give the same text: 0.5 and 0.5001 both read "0.500 (128)" in 8
        // bits. Setting the text just when it differs spares the table a change and a repaint.
        if (item->text() != text)
            item->setText(text);
    };
    for (int i = 0; i < count; ++i) {
        ChannelTableRow &row = m_channelRows[i];
        // A cell shows its row's value: an unchanged value keeps its text.
        if (merged[size_t(i)] != row.mergedValue) {
            // The new value is stored in the row as well, since the next refresh compares against
            // it and channelRows() hands it out.
            row.mergedValue = merged[size_t(i)];
            updateCell(i, 7, row.mergedValue, row.is16Bit);
        }
        if (rendered[size_t(i)] != row.renderedValue) {
            row.renderedValue = rendered[size_t(i)];
            updateCell(i, 8, row.renderedValue, row.is16Bit);
        }
    }
}

} // namespace Orvalis::Light
