#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Orvalis::Light {

// A number of fixtures of one library definition, placed in one universe.
// Every field has an initializer, so that a request can be written with
// designated initializers.
struct BulkPatchRequest
{
    QString definitionId{};
    QString modeName{}; // empty or unknown: the first mode
    int quantity = 1;
    int universe = 1;
    int startAddress = 1;
    int useCustomSpacing = 0; // non-zero: step by spacing, else by the footprint
    int spacing = 0;
    QString baseName{}; // empty: the definition's display name
    int nameStartIndex = 1;
    int startUserNumber = 0; // below 1: the lowest free number
    QString groupUuid{}; // group of every new fixture; empty: none

    bool operator==(const BulkPatchRequest &other) const = default;
};

// One planned fixture of a bulk patch.
struct BulkPatchItem
{
    int userNumber = 0;
    QString name;
    int universe = 1;
    int address = 1; // first channel
    int endAddress = 0; // last channel
    int footprint = 0;
    bool conflict = false;
    QString problem; // the last problem found; empty when none

    bool operator==(const BulkPatchItem &other) const = default;
};

struct BulkPatchPreview
{
    QList<BulkPatchItem> items; // placement order
    QStringList errors; // every problem, in the order found
    bool valid = false; // a complete preview without errors

    bool operator==(const BulkPatchPreview &other) const = default;
};

struct BulkPatchResult
{
    QStringList createdFixtureUuids; // insertion order
    QList<BulkPatchItem> items; // of the preview run by the apply
    QStringList previewErrors;
    bool previewValid = false;
    QStringList errors; // the preview's errors, then those of the apply
    bool success = false;

    bool operator==(const BulkPatchResult &other) const = default;
};

} // namespace Orvalis::Light
