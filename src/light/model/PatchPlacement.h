#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Orvalis::Light {

// A request to place a number of fixtures of one definition and mode.
struct MultiPatchOptions
{
    int quantity = 1;
    int startUniverse = 1;
    int startAddress = 1;
    int spacing = 0; // address step when autoSpacing is false
    QString baseName; // empty: the definition's display name
    QString groupName; // group of each new fixture; empty: none
    bool autoSpacing = true; // step by the mode's footprint

    bool operator==(const MultiPatchOptions &other) const = default;
};

// One planned fixture of a placement.
struct PatchPlacementItem
{
    QString name;
    int universe = 1;
    int address = 1; // first channel
    int footprint = 0;
    bool conflict = false; // a message was produced for it

    bool operator==(const PatchPlacementItem &other) const = default;
};

struct PatchPlacementPreview
{
    QList<PatchPlacementItem> items; // placement order
    QStringList errors;
    bool valid = false; // errors is empty

    bool operator==(const PatchPlacementPreview &other) const = default;
};

} // namespace Orvalis::Light
