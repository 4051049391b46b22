#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Orvalis::Light {

class LightPatch;
class LightSelectionManager;

// The nine families that group parameters on the encoder pages.
struct ParameterFamily
{
    enum Value : int {
        Intensity = 0,
        Position = 1,
        Beam = 2,
        Color = 3,
        Gobo = 4,
        Prism = 5,
        Shutter = 6,
        Control = 7,
        Custom = 8,
    };
};

// What an encoder shows: Empty (no value found), Active, Partial (only some
// selected fixtures have the parameter) or Unavailable.
struct EncoderState
{
    enum Value : int {
        Empty = 0,
        Active = 1,
        Partial = 2,
        Unavailable = 3,
    };
};

// One parameter of a set of fixtures, identified by its key (the lower-case
// canonical name).
struct EncoderParameter
{
    QString name;
    QString key;
    QString typeLabel;
    int family = ParameterFamily::Custom;
    QStringList fixtureUuids;
    bool is16Bit = false;
    int sortRank = 0;
};

// One encoder page: a family's parameter names in banks of at most four.
struct ChannelPageDefinition
{
    QString name;
    QList<QStringList> banks;
};

// What one encoder of a page is given.
struct EncoderAssignment
{
    int encoderIndex = 0;
    QString parameterName;
    int family = ParameterFamily::Custom;
    QStringList fixtureUuids;
    bool partial = false;
    bool enabled = false;
    bool is16Bit = false;
};

// True when the first occurrence of word in text (case-sensitive) stands
// between non-alphanumeric characters or the text's ends.
bool containsWholeWord(const QString &text, const QString &word);
// "Intensity" ... "Custom"; "Custom" for any value outside 0..8.
QString parameterFamilyName(int family);
// Family of a parameter name, by its type, else by words of the name.
int parameterFamily(const QString &parameterName);
// Family x 100 plus the name's place inside its family (50 when unknown).
int parameterSortRank(const QString &parameterName);
// The order of parameters: by rank, then locale-aware by name.
bool parameterNameLess(const QString &a, const QString &b);
bool encoderParameterLess(const EncoderParameter &a, const EncoderParameter &b);

// The distinct parameters of the fixtures' selected modes, sorted; disabled,
// unknown and modeless fixtures give nothing.
QList<EncoderParameter> collectParameterNames(const LightPatch *patch, const QStringList &fixtureUuids);
// The same for the selected fixtures; empty without a manager.
QList<EncoderParameter> collectSelectionParameters(const LightPatch *patch, LightSelectionManager *selection);
// The records' names, without blanks or repeats, in list order.
QStringList uniqueTrimmedStrings(const QList<EncoderParameter> &parameters);
// One page per family that has names, in family order.
QList<ChannelPageDefinition> buildChannelPageDefinitions(const QStringList &parameterNames);

} // namespace Orvalis::Light
