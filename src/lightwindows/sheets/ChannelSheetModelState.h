#pragma once

// The channel sheet's working records, shared by the model's sources only.

#include "light/model/DmxFrame.h"
#include "light/model/FixtureInstance.h"
#include "light/render/RenderedLightValue.h"
#include "lightwindows/sheets/ChannelSheetModel.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

#include <vector>

namespace Orvalis::Light {

// What one parameter of one fixture shows. The texts (category, label,
// tags, tooltip) follow from the origin and are made only when asked.
struct ChannelSheetCellState
{
    enum Origin : quint8 { Patch, Rendered, Highlight, Manual };

    double value = -1.0;
    bool hasDmx = false;
    int dmx8 = 0;
    int dmx16 = 0;
    bool hasCoarse = false; // universe and coarse channel entries
    int universe = 0;
    int coarse = 0;
    bool hasFine = false;
    int fine = 0;
    Origin origin = Patch;
    int forced = 0; // the override's level, Highlight and Manual
    quint32 renderedVersion = 0;
    bool active = false;

    bool hasSource() const { return origin != Patch; }
    bool hasMerge() const { return origin == Rendered || origin == Highlight; }
    bool sameAs(const ChannelSheetCellState &other) const
    {
        return qFuzzyCompare(1.0 + value, 1.0 + other.value) && hasDmx == other.hasDmx && dmx8 == other.dmx8
               && dmx16 == other.dmx16 && hasCoarse == other.hasCoarse && universe == other.universe
               && coarse == other.coarse && hasFine == other.hasFine && fine == other.fine
               && origin == other.origin && forced == other.forced && renderedVersion == other.renderedVersion
               && active == other.active;
    }
};

// One parameter key of a fixture: what the patch gives it, the last shown
// state and the last rendered value it showed.
struct ChannelSheetCell
{
    int keyId = -1;
    bool fromPatch = false;
    bool patchHasCoarse = false;
    bool patchHasFine = false;
    int patchUniverse = 0;
    int patchCoarse = 0;
    int patchFine = 0;
    // The patch tooltip, from the first patch entry of the key.
    int tipUniverse = 0;
    int tipCoarse = 0;
    int tipFine = 0;

    ChannelSheetCellState state;

    int shownIndex = -1; // its rendered value in Sheet::shownValues, or -1
    quint64 shownPrint = 0;
    quint32 renderedVersion = 0; // bumped when the shown fields change
    mutable bool sourceMade = false;
    mutable QString renderedSource;
    mutable bool toolTipMade = false;
    mutable QString renderedToolTip;

    int renderIndex = -1; // during an update: this render's value, or -1
};

// One enabled, listed fixture of the patch and its cells in key order.
struct ChannelSheetRecord
{
    QString uuid;
    int userNumber = -1;
    QString name;
    QString groups;
    int universe = 1;
    std::vector<ChannelSheetCell> cells;
    bool active = false;
    bool hasError = false;
    QString errorText;
    bool changed = false;      // cells changed in the last update
    bool flagsChanged = false; // active or error changed in the last update
    std::vector<qint64> groupKey;

    // The cell of each place of the fixture's last rendered values.
    struct ChainEntry
    {
        QString name;
        int keyId = -1;
        int cell = -1;
    };
    std::vector<ChainEntry> chain;

    int cellIndex(int keyId) const
    {
        for (int i = 0; i < int(cells.size()); ++i) {
            if (cells[size_t(i)].keyId == keyId)
                return i;
        }
        return -1;
    }
    const ChannelSheetCell *cell(int keyId) const
    {
        const int index = cellIndex(keyId);
        return index < 0 ? nullptr : &cells[size_t(index)];
    }
};

struct ChannelSheetModel::Sheet
{
    // Keys (lower-cased canonical names) by id, and the ids of raw names.
    QStringList keys;
    QHash<QString, int> keyIds;
    mutable QHash<QString, int> keyIdByName; // -1 for names without key
    QHash<QString, int> sourceIds;

    std::vector<Record> records; // patch order
    QHash<QString, int> recordByUuid;

    // The shown rows: record indices, first member shown.
    QList<QList<int>> rowMembers;
    QList<QString> rowNames;
    QList<int> columnKeyIds; // per parameter column; -1 for an empty key

    // The rendered values that the cells show.
    QList<RenderedLightValue> shownValues;
    QList<RenderedLightValue> retiredValues; // released once back in the event loop
    QHash<int, DmxFrame> shownFrames;
    bool recordsFresh = true;
    bool overridesChanged = true;

    // The last render's lookups, kept for speed between updates: each
    // place's uuid text and record.
    std::vector<const void *> placeUuids;
    std::vector<int> placeRecords;
    std::vector<int> nextValue;
    std::vector<int> firstValue;
    std::vector<int> lastValue;

    // The highlight colour, read once per update when needed.
    mutable bool highlightRead = false;
    mutable QColor highlightBackground;

    // Cached signature pieces.
    QList<FixtureInstance> signatureFixtures;
    QStringList signatureEntries;
    bool signatureEntriesValid = false;
};

} // namespace Orvalis::Light
