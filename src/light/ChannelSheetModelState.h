#pragma once

// The channel sheet's working records, shared by the model's sources only.

#include "light/ChannelSheetModel.h"
#include "light/FixtureInstance.h"
#include "light/RenderedLightValue.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

#include <vector>

namespace Orvalis::Light {

// What one parameter of one fixture shows; every field that a row record
// holds for the key.
struct ChannelSheetCellState
{
    double value = -1.0;
    bool hasDmx = false;
    int dmx8 = 0;
    int dmx16 = 0;
    bool hasCoarse = false; // universe and coarse channel entries
    int universe = 0;
    int coarse = 0;
    bool hasFine = false;
    int fine = 0;
    bool hasSource = false; // category, label, background (and text colour)
    QString source;
    QString sourceName;
    QColor background;
    QColor textColor;
    bool hasMerge = false;
    QString mergeTag;
    QString toolTip;
    bool active = false;

    bool sameAs(const ChannelSheetCellState &other) const;
};

// One parameter key of a fixture: what the patch gives it, the last shown
// state, and the texts made from the last rendered value it showed (made
// again only when that value's shown fields change).
struct ChannelSheetCell
{
    int keyId = -1;
    bool fromPatch = false;
    bool patchHasCoarse = false;
    bool patchHasFine = false;
    int patchUniverse = 0;
    int patchCoarse = 0;
    int patchFine = 0;
    QString patchToolTip;

    ChannelSheetCellState state;

    bool hasRendered = false;
    RenderedLightValue rendered;
    QString renderedSource;
    QColor renderedBackground;
    QColor renderedTextColor;
    QString renderedMergeTag;
    QString renderedToolTip;
    int renderedSourceId = -1; // interned category, for grouping by source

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

    // The last render's lookups, kept for speed between updates.
    std::vector<int> nextValue;
    std::vector<int> firstValue;
    std::vector<int> lastValue;

    // Cached signature pieces.
    QList<FixtureInstance> signatureFixtures;
    QStringList signatureEntries;
    bool signatureEntriesValid = false;
};

} // namespace Orvalis::Light
