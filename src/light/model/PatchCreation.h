#pragma once

// The records the patch window's "Ajout" tab hands to the patch, built from
// the values of its fields (tests build them without a window).

#include "light/model/BulkPatch.h"
#include "light/model/FixtureDefinition.h"
#include "light/model/FixtureInstance.h"

#include <QString>

namespace Orvalis::Light {

// The fields of the series box.
struct SeriesForm
{
    int modeIndex = 0;
    int quantity = 1;
    int startUniverse = 1;
    int startAddress = 1;
    bool autoSpacing = true; // step by the footprint; else by spacing
    int spacing = 0;
    QString baseName{}; // trimmed by the request; empty: the definition's name
    int startUserNumber = 0; // 0: the lowest free numbers
    QString groupUuid{};
};

// The fields of the single fixture box.
struct SingleFixtureForm
{
    int modeIndex = 0;
    QString name{}; // trimmed; empty: the definition's display name
    int universe = 1;
    int address = 1;
    int userNumber = 0; // 0: the patch numbers it
    QString groupUuid{};
};

// The fields of the dimmer dialog.
struct DimmerForm
{
    int quantity = 1;
    QString name{}; // trimmed; empty: the default name given to the request
    int startUserNumber = 0;
    int universe = 1;
    int startAddress = 1;
    int spacing = 1;
    bool autoSpacing = true; // one channel apart; else by spacing
    QString groupUuid{};
};

inline constexpr auto GenericDimmerId = "Orvalis::GenericDimmer";
inline constexpr auto GenericDimmerMode = "1ch Dimmer";

// The mode at the form's index; an index outside the modes names no mode
// (the patch then takes the first).
BulkPatchRequest seriesRequest(const FixtureDefinition &definition, const SeriesForm &form);

// A new fixture (fresh uuid) of that definition and mode. The caller has
// checked the mode index.
FixtureInstance singleFixture(const FixtureDefinition &definition, const SingleFixtureForm &form);

// The one-channel dimmer that "Add Dimmer" puts into the library.
FixtureDefinition genericDimmerDefinition();

BulkPatchRequest dimmerSeriesRequest(const DimmerForm &form, const QString &defaultName);

} // namespace Orvalis::Light
