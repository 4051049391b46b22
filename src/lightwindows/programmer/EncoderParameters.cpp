/*
 * Turns a set of fixtures into a sorted list of encoder parameters and lays parameter names out as
 * pages. Each enabled fixture's selected mode is fed to a collector, which merges equal parameters
 * under a lower-case canonical key and remembers which fixtures have them. The family of a
 * parameter drives both results: it sets the base of the sort rank and the page a name lands on.
 * The window collects first, reduces the list to names, then builds page definitions with banks of
 * up to four. Apart from one constant lookup table, no state is kept between calls.
 */
#include "lightwindows/programmer/EncoderParameters.h"

#include "light/model/FixtureChannel.h"
#include "light/model/FixtureInstance.h"
#include "light/model/FixtureMode.h"
#include "light/model/FixtureParameter.h"
#include "light/model/LightPatch.h"
#include "light/model/ParameterType.h"
#include "light/programmer/LightSelectionManager.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace Orvalis::Light {

namespace {

// Decides what can't border a whole word. Spaces, hyphens and underscores count as borders, so
// "lamp_on" contains the word "lamp", while "fantasy" doesn't contain "fan". Beyond ASCII, Unicode
// letters and digits count as word characters too.
bool isWordCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 128)
        return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
    return c.isLetterOrNumber();
}

int familyOfType(ParameterType type)
{
    switch (type) {
    case ParameterType::Intensity:
    case ParameterType::Dimmer:
    case ParameterType::VirtualDimmer:
        return ParameterFamily::Intensity;
    case ParameterType::Pan:
    case ParameterType::Tilt:
        return ParameterFamily::Position;
    case ParameterType::Zoom:
    case ParameterType::Focus:
    case ParameterType::Iris:
    case ParameterType::Frost:
        return ParameterFamily::Beam;
    case ParameterType::Red:
    case ParameterType::Green:
    case ParameterType::Blue:
    case ParameterType::White:
    case ParameterType::Amber:
    case ParameterType::UV:
    case ParameterType::Cyan:
    case ParameterType::Magenta:
    case ParameterType::Yellow:
    case ParameterType::ColorWheel:
        return ParameterFamily::Color;
    case ParameterType::Gobo:
    case ParameterType::GoboRotate:
        return ParameterFamily::Gobo;
    case ParameterType::Prism:
        return ParameterFamily::Prism;
    case ParameterType::Shutter:
    case ParameterType::Strobe:
        return ParameterFamily::Shutter;
    case ParameterType::Control:
    case ParameterType::Speed:
    case ParameterType::Macro:
        return ParameterFamily::Control;
    // Custom, like any value without a case, ends in the Custom family.
    case ParameterType::Custom:
        break;
    }
    return ParameterFamily::Custom;
}

bool containsAnyWholeWord(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *word : words)
        if (containsWholeWord(text, QLatin1String(word)))
            return true;
    return false;
}

// Family of a Custom parameter, from the words of its lower-case name.
int familyOfCustomName(const QString &lower)
{
    // The first match wins, so the order of the tests matters: "zoom speed" is Beam and "gobo
    // speed" is Gobo, although "speed" alone means Control. The input must already be lower case,
    // as the comparisons are case-sensitive.
    if (containsAnyWholeWord(lower, {"zoom", "focus", "iris", "frost"}))
        return ParameterFamily::Beam;
    if (lower.startsWith(QLatin1String("gobo")))
        return ParameterFamily::Gobo;
    if (lower.startsWith(QLatin1String("prism")))
        return ParameterFamily::Prism;
    if (containsAnyWholeWord(lower, {"shutter", "strobe"}))
        return ParameterFamily::Shutter;
    if (containsAnyWholeWord(lower, {"reset", "lamp", "fan", "control", "macro", "speed"}))
        return ParameterFamily::Control;
    return ParameterFamily::Custom;
}

// Place of a known parameter inside its family; 50 for any other name.
int rankOffset(const QString &lower)
{
    // Built once, on first use. Families can share an offset because their base ranks differ:
    // "pan" and "red" are both 0. Names not listed, such as "cyan" and "magenta", tie at 50 and
    // are then ordered by name.
    static const QHash<QString, int> offsets = [] {
        const struct
        {
            int offset;
            std::initializer_list<const char *> names;
        } rows[] = {
            {0, {"dimmer", "intensity", "virtual dimmer", "pan", "zoom", "red", "gobo", "prism", "shutter", "reset"}},
            {1, {"pan fine", "focus", "green", "goborotate", "gobo rotation", "prism rotation", "strobe", "lamp"}},
            {2, {"tilt", "iris", "blue", "fan"}},
            {3, {"tilt fine", "frost", "white"}},
            {4, {"amber"}},
            {5, {"uv"}},
            {6, {"colorwheel", "color wheel"}},
        };
        QHash<QString, int> table;
        for (const auto &row : rows)
            for (const char *name : row.names)
                table.insert(QLatin1String(name), row.offset);
        return table;
    }();
    return offsets.value(lower, 50);
}

// Gathers parameters from many fixtures, one record per key. Records sit in a list in order of
// arrival, and the hash maps each key to its index; an index stays valid when the list
// reallocates, where a pointer wouldn't.
class ParameterCollector
{
public:
    // Adds one fixture's parameter, creating the record on first sight. The first spelling met
    // supplies the displayed name, family and rank; later ones only add to the record. A name with
    // a blank key is dropped.
    void merge(const QString &fixtureUuid, const QString &name, const QString &typeText, bool is16Bit)
    {
        const QString trimmed = name.trimmed();
        const QString key = canonicalParameterName(trimmed).toLower();
        if (key.trimmed().isEmpty())
            return;
        auto position = m_positions.constFind(key);
        if (position == m_positions.cend()) {
            EncoderParameter record;
            record.name = trimmed;
            record.key = key;
            record.family = parameterFamily(trimmed);
            // A blank type text falls back to the family name, so a new record always has a label.
            record.typeLabel = typeText.trimmed().isEmpty() ? parameterFamilyName(record.family) : typeText;
            record.is16Bit = is16Bit;
            record.sortRank = parameterSortRank(trimmed);
            position = m_positions.insert(key, static_cast<int>(m_records.size()));
            m_records.append(record);
        }
        EncoderParameter &record = m_records[*position];
        // A mode may list the same parameter twice; the fixture is still recorded once.
        if (!record.fixtureUuids.contains(fixtureUuid))
            record.fixtureUuids.append(fixtureUuid);
        // One fixture with 16-bit resolution is enough to mark the shared parameter as 16-bit.
        record.is16Bit = record.is16Bit || is16Bit;
        const QString label = record.typeLabel.trimmed();
        // An "Unknown" label gives way to the text of a later fixture; any other label stays.
        if (label.isEmpty() || label == QLatin1String("Unknown"))
            record.typeLabel = typeText;
    }

    // Has to be the last call on a collector: sorting makes the stored indexes wrong, and the
    // records are then moved out.
    QList<EncoderParameter> takeSorted()
    {
        std::sort(m_records.begin(), m_records.end(), encoderParameterLess);
        return std::move(m_records);
    }

private:
    QList<EncoderParameter> m_records;
    QHash<QString, int> m_positions;
};

// A mode's parameter list takes precedence; its channels are read only when that list is empty, so
// the same parameter isn't taken from both.
void mergeMode(ParameterCollector &collector, const QString &fixtureUuid, const FixtureMode &mode)
{
    if (!mode.parameters.isEmpty()) {
        for (const FixtureParameter &parameter : mode.parameters) {
            QString name = parameter.name.trimmed();
            if (name.isEmpty())
                name = parameterDisplayName(parameter.type, QString());
            // Either a fine channel number of 1 or more or the parameter's own 16-bit flag counts
            // as 16-bit.
            collector.merge(fixtureUuid, name, parameterTypeToString(parameter.type),
                            parameter.fineChannel >= 1 || parameter.is16Bit());
        }
        return;
    }
    for (const FixtureChannel &channel : mode.channels) {
        QString name = canonicalParameterName(channel.effectiveParameterName()).trimmed();
        // A channel without a usable name is named after its parameter type, so it can still be
        // merged.
        if (name.isEmpty())
            name = canonicalParameterName(parameterTypeToString(channel.parameterType));
        QString typeText = channel.type.trimmed();
        if (typeText.isEmpty())
            typeText = parameterTypeToString(channel.parameterType);
        collector.merge(fixtureUuid, name, typeText, channel.hasFineChannel() || channel.is16Bit());
    }
}

} // namespace

bool containsWholeWord(const QString &text, const QString &word)
{
    const qsizetype at = text.indexOf(word, 0, Qt::CaseSensitive);
    if (at < 0)
        return false;
    if (at > 0 && isWordCharacter(text.at(at - 1)))
        return false;
    const qsizetype end = at + word.size();
    if (end < text.size() && isWordCharacter(text.at(end)))
        return false;
    return true;
}

QString parameterFamilyName(int family)
{
    switch (family) {
    case ParameterFamily::Intensity: return QStringLiteral("Intensity");
    case ParameterFamily::Position: return QStringLiteral("Position");
    case ParameterFamily::Beam: return QStringLiteral("Beam");
    case ParameterFamily::Color: return QStringLiteral("Color");
    case ParameterFamily::Gobo: return QStringLiteral("Gobo");
    case ParameterFamily::Prism: return QStringLiteral("Prism");
    case ParameterFamily::Shutter: return QStringLiteral("Shutter");
    case ParameterFamily::Control: return QStringLiteral("Control");
    default: break;
    }
    return QStringLiteral("Custom");
}

int parameterFamily(const QString &parameterName)
{
    QString canonical = canonicalParameterName(parameterName);
    if (canonical.isEmpty())
        return ParameterFamily::Custom;
    // Drops the five characters of " Fine", space included, so "Pan Fine" is looked up as "Pan"
    // and lands in the same family as its coarse partner.
    if (canonical.endsWith(QLatin1String(" Fine"), Qt::CaseInsensitive))
        canonical.chop(5);
    const ParameterType type = parameterTypeFromString(canonical);
    // A recognised type settles the family; words in the name are searched only for Custom.
    if (type != ParameterType::Custom)
        return familyOfType(type);
    return familyOfCustomName(canonical.toLower());
}

// Joins family and place within it into one number: a family numbered 3 has base 300, and an
// offset of 2 makes 302. Offsets go no higher than 50, so families a hundred apart never mix.
// Families outside the Intensity to Control range start at 800.
int parameterSortRank(const QString &parameterName)
{
    const QString canonical = canonicalParameterName(parameterName);
    const int family = parameterFamily(canonical);
    const int base = family >= ParameterFamily::Intensity && family <= ParameterFamily::Control ? family * 100 : 800;
    return base + rankOffset(canonical.toLower());
}

// Works out both ranks at every comparison, as it has only the names. encoderParameterLess() gives
// the same kind of order from the rank stored in the record.
bool parameterNameLess(const QString &a, const QString &b)
{
    const int rankA = parameterSortRank(a);
    const int rankB = parameterSortRank(b);
    if (rankA != rankB)
        return rankA < rankB;
    return QString::localeAwareCompare(a, b) < 0;
}

bool encoderParameterLess(const EncoderParameter &a, const EncoderParameter &b)
{
    if (a.sortRank != b.sortRank)
        return a.sortRank < b.sortRank;
    return QString::localeAwareCompare(a.name, b.name) < 0;
}

// The order of the uuids matters only for merging, where the first fixture supplies a parameter's
// spelling. A null patch or an empty list gives an empty result.
QList<EncoderParameter> collectParameterNames(const LightPatch *patch, const QStringList &fixtureUuids)
{
    if (!patch || fixtureUuids.isEmpty())
        return {};
    ParameterCollector collector;
    for (const QString &uuid : fixtureUuids) {
        // The mode pointer points into this copy: keep it alive while merging.
        const FixtureInstance fixture = patch->fixture(uuid);
        // Disabled fixtures and those with a blank uuid add nothing, so a selection of only such
        // fixtures yields no parameters.
        if (fixture.uuid.trimmed().isEmpty() || !fixture.enabled)
            continue;
        const FixtureMode *mode = fixture.selectedMode();
        if (!mode)
            continue;
        mergeMode(collector, fixture.uuid, *mode);
    }
    return collector.takeSorted();
}

QList<EncoderParameter> collectSelectionParameters(const LightPatch *patch, LightSelectionManager *selection)
{
    if (!selection)
        return {};
    return collectParameterNames(patch, selection->selectedFixtureUuids());
}

// Keeps the first of equal names and the incoming order, and skips blank ones. The comparison is
// case-sensitive and the names are passed on unchanged.
QStringList uniqueTrimmedStrings(const QList<EncoderParameter> &parameters)
{
    QStringList names;
    QSet<QString> seen;
    for (const EncoderParameter &parameter : parameters) {
        if (parameter.name.trimmed().isEmpty() || seen.contains(parameter.name))
            continue;
        seen.insert(parameter.name);
        names.append(parameter.name);
    }
    return names;
}

QList<ChannelPageDefinition> buildChannelPageDefinitions(const QStringList &parameterNames)
{
    constexpr int familyCount = ParameterFamily::Custom + 1;
    QList<QStringList> groups(familyCount);
    // The clamp keeps the index inside the list whatever number the family has; groups was created
    // with one empty list per family.
    for (const QString &name : parameterNames)
        groups[std::clamp(parameterFamily(name), 0, familyCount - 1)].append(name);

    QList<ChannelPageDefinition> pages;
    for (int family = 0; family < familyCount; ++family) {
        QStringList &group = groups[family];
        // Families without names get no page, so a page's index isn't its family number.
        if (group.isEmpty())
            continue;
        // Sorted here again, so the layout doesn't depend on the order in which the caller passes
        // the names.
        std::sort(group.begin(), group.end(), parameterNameLess);
        ChannelPageDefinition page;
        page.name = parameterFamilyName(family);
        // Cuts the group into banks of four: six names give a bank of four and one of two, as
        // mid() returns just what is left.
        for (qsizetype first = 0; first < group.size(); first += 4)
            page.banks.append(group.mid(first, 4));
        pages.append(page);
    }
    return pages;
}

} // namespace Orvalis::Light
