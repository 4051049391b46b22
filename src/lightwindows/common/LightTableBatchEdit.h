#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace Orvalis::Light {

// One patch sheet row taking part in a batch edit.
struct PatchBatchEditRow
{
    int row = 0;
    QString fixtureUuid;
    int userNumber = 0;
    int footprint = 0; // channels of the fixture
    int dmxAddress = 0;
    int universe = 0;
    int column = -1;
    QVariant value; // the cell's display text before the edit
};

// How one typed value is spread over the edited cells of a column.
namespace BatchEditPolicy {
enum : int {
    Value = 0,              // the text for every row
    StartValueSeries = 1,   // n, n + 1, n + 2, ...
    StartAddressSeries = 2, // a, then each previous value plus the previous footprint
    Boolean = 3,            // one parsed boolean for every row
    Text = 4,               // the text for every row
    Forbidden = 6,          // the column cannot be batch-edited
};
} // namespace BatchEditPolicy

// Trimmed, inner runs of white space made one blank.
QString normalizedBatchText(const QString &text);

// "1", "true", "on", "yes", "oui" and "0", "false", "off", "no", "non"
// (any case). Anything else, or a null output, returns false and leaves
// the output alone.
bool parseBooleanValue(const QString &text, bool *value);

// A percentage ("50", "50 %", "12.5") as a level bounded to 0..1; with
// keywords, "FULL" is 1 and "ZERO" is 0. Failure leaves the output alone.
bool parsePercentValue(const QString &text, double *level, bool allowKeywords);

// The policy of a column: table kind 0 is the patch sheet; kinds 1..6 let
// columns 0..12 take plain values.
int patchColumnEditPolicy(int tableKind, int column);

// One value per target in target order, or an empty list and the reason in
// error (when given) when the text does not fit the policy.
QList<QVariant> applyBatchEditValue(int policy, const QVariant &value, const QList<PatchBatchEditRow> &targets,
                                    QString *error = nullptr);

} // namespace Orvalis::Light
