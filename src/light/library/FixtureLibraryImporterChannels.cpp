// One channel of an imported fixture: finding its definition, comparing
// channel names, and the channel and parameter records made of it.

#include "light/library/FixtureLibraryImporter.h"
#include "light/library/FixtureLibraryImporterMemo.h"

#include <QJsonArray>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace Orvalis::Light {

namespace {

// Row key to aliases, all in comparison form.
const QHash<QString, QStringList> &channelAliases()
{
    // Lookups compare these strings exactly against text from normalizeChannelKey, so a new entry
    // must be lower case, without accents, spaces or separators: "intensite", "pan16bit". An entry
    // written any other way would not be found.
    static const QHash<QString, QStringList> table{
        {QStringLiteral("red"), {"redmaster", "masterred", "redall", "redallzones", "allred", "rouge"}},
        {QStringLiteral("green"), {"greenmaster", "mastergreen", "greenall", "allgreen", "vert", "verte"}},
        {QStringLiteral("blue"), {"bluemaster", "masterblue", "blueall", "allblue", "bleu"}},
        {QStringLiteral("white"),
         {"whitemaster", "masterwhite", "whiteall", "allwhite", "blanc", "blanche", "warmwhite", "coldwhite", "cto",
          "ctb"}},
        {QStringLiteral("amber"), {"amberall", "ambre", "masteramber"}},
        {QStringLiteral("dimmer"),
         {"intensity", "masterdimmer", "dimmermaster", "intensityall", "dim", "masterintensity", "intensite"}},
        {QStringLiteral("cyan"), {"cyanall", "cyanzone", "cmycyan", "mastercyan"}},
        {QStringLiteral("magenta"), {"magentaall", "magentazone", "cmymagenta", "mastermagenta"}},
        {QStringLiteral("yellow"), {"yellowall", "yellowzone", "cmyyellow", "masteryellow", "jaune"}},
        {QStringLiteral("uv"), {"ultraviolet", "uvall", "masteruv"}},
        {QStringLiteral("strobe"), {"shutter", "masterstrobe", "strobemaster", "shuttermaster", "obturateur"}},
        {QStringLiteral("goborotation"),
         {"goboindexing", "goborotate", "rotation", "rotatinggobocontrol", "indexing", "gobowheel", "goboshake"}},
        {QStringLiteral("pan"), {"panfine", "pan16bit", "pan16"}},
        {QStringLiteral("tilt"), {"tiltfine", "tilt16bit", "tilt16"}},
        {QStringLiteral("zoom"), {"zoomfine", "zoom16bit", "zoomwide", "zoomtele"}},
        {QStringLiteral("focus"), {"focusfine", "focus16bit", "nettete", "autofocus"}},
        {QStringLiteral("iris"), {"irisall", "iriscontrol"}},
        {QStringLiteral("frost"), {"frostall", "frostcontrol", "diffusion"}},
        {QStringLiteral("prism"), {"prismrotation", "prismrotate", "prismindexing", "prismall"}},
    };
    return table;
}

// A number, a null or a missing value gives the fallback. An empty string is still a string and is
// returned as it is, so an empty "name" does not fall back to the key.
QString textOr(const QJsonValue &value, const QString &fallback)
{
    return value.isString() ? value.toString() : fallback;
}

// Kind of an emitter's colour; Custom for a colour no kind stands for
// (Lime, Indigo...): the channel then keeps its own name.
ParameterType emitterKind(const QString &colour)
{
    static const QHash<QString, ParameterType> kinds{
        {QStringLiteral("red"), ParameterType::Red},
        {QStringLiteral("green"), ParameterType::Green},
        {QStringLiteral("blue"), ParameterType::Blue},
        {QStringLiteral("cyan"), ParameterType::Cyan},
        {QStringLiteral("magenta"), ParameterType::Magenta},
        {QStringLiteral("yellow"), ParameterType::Yellow},
        {QStringLiteral("amber"), ParameterType::Amber},
        {QStringLiteral("white"), ParameterType::White},
        {QStringLiteral("warm white"), ParameterType::White},
        {QStringLiteral("cold white"), ParameterType::White},
        {QStringLiteral("uv"), ParameterType::UV},
    };
    // Case and outer spaces are ignored but the inner space counts: " Warm White " finds "warm
    // white", while "warmwhite" comes out as Custom.
    return kinds.value(colour.trimmed().toLower(), ParameterType::Custom);
}

// The wheel a wheel capability acts on: its "wheel" (the first of a list),
// else the channel's name.
QString wheelOf(const QJsonObject &capability, const QString &channelName)
{
    QJsonValue wheel = capability.value(QLatin1String("wheel"));
    // at(0) of an empty list is an undefined value, which textOr then replaces with the channel's
    // name. The result is lower case because capabilityKind searches it for lower-case fragments.
    if (wheel.isArray())
        wheel = wheel.toArray().at(0);
    return textOr(wheel, channelName).toLower();
}

// Kind told by the first capability that does something; none when that
// capability says nothing of one (the name decides then). emitter is set
// for a colour emitter.
std::optional<ParameterType> capabilityKind(const QJsonObject &channel, const QString &name, bool *emitter)
{
    QJsonArray capabilities;
    const QJsonValue single = channel.value(QLatin1String("capability"));
    // A filled "capability" object wins over the "capabilities" list. An empty object counts as
    // absent, so the list is still read.
    if (single.isObject() && !single.toObject().isEmpty())
        capabilities.append(single);
    else
        capabilities = channel.value(QLatin1String("capabilities")).toArray();

    static const QHash<QString, ParameterType> kinds{
        {QStringLiteral("Intensity"), ParameterType::Dimmer},
        {QStringLiteral("Pan"), ParameterType::Pan},
        {QStringLiteral("PanContinuous"), ParameterType::Pan},
        {QStringLiteral("Tilt"), ParameterType::Tilt},
        {QStringLiteral("TiltContinuous"), ParameterType::Tilt},
        {QStringLiteral("PanTiltSpeed"), ParameterType::Speed},
        {QStringLiteral("ShutterStrobe"), ParameterType::Strobe},
        {QStringLiteral("StrobeSpeed"), ParameterType::Strobe},
        {QStringLiteral("StrobeDuration"), ParameterType::Strobe},
        {QStringLiteral("Zoom"), ParameterType::Zoom},
        {QStringLiteral("Focus"), ParameterType::Focus},
        {QStringLiteral("Iris"), ParameterType::Iris},
        {QStringLiteral("IrisEffect"), ParameterType::Iris},
        {QStringLiteral("Frost"), ParameterType::Frost},
        {QStringLiteral("FrostEffect"), ParameterType::Frost},
        {QStringLiteral("Prism"), ParameterType::Prism},
        {QStringLiteral("PrismRotation"), ParameterType::Prism},
        {QStringLiteral("Speed"), ParameterType::Speed},
        {QStringLiteral("EffectSpeed"), ParameterType::Speed},
        {QStringLiteral("Effect"), ParameterType::Macro},
        {QStringLiteral("Maintenance"), ParameterType::Control},
    };
    // The first capability that passes the filter below settles the answer, since every path after
    // it returns. For NoFunction, ShutterStrobe, Intensity the result is Strobe, and Intensity is
    // not looked at.
    for (const QJsonValue &value : std::as_const(capabilities)) {
        const QJsonObject capability = value.toObject();
        const QString type = capability.value(QLatin1String("type")).toString();
        if (type.isEmpty() || type == QLatin1String("NoFunction") || type == QLatin1String("Generic"))
            continue;
        // The flag is raised before the colour is examined, so that classifyChannel knows it has
        // an emitter even when no kind comes back. A missing colour returns nothing and leaves the
        // choice to the name; an unlisted one such as Lime returns Custom, which is an answer and
        // ends the search.
        if (type == QLatin1String("ColorIntensity")) {
            *emitter = true;
            const QString colour = capability.value(QLatin1String("color")).toString();
            if (colour.trimmed().isEmpty())
                return std::nullopt;
            return emitterKind(colour);
        }
        if (const auto kind = kinds.constFind(type); kind != kinds.constEnd())
            return *kind;
        const bool slot = type == QLatin1String("WheelSlot") || type == QLatin1String("WheelShake");
        const bool turn = type == QLatin1String("WheelSlotRotation") || type == QLatin1String("WheelRotation");
        // A type that is neither in the table nor a wheel type hands over to the name, even if
        // later capabilities in the list could have told a kind.
        if (!slot && !turn)
            return std::nullopt;
        const QString wheel = wheelOf(capability, name);
        // The wheel's name picks the kind, tested in the order gobo, prism, colour. Only gobo
        // wheels separate choosing a slot from turning; the others give one kind for both. A wheel
        // named otherwise leaves the decision to the channel's name.
        if (wheel.contains(QLatin1String("gobo")))
            return slot ? ParameterType::Gobo : ParameterType::GoboRotate;
        if (wheel.contains(QLatin1String("prism")))
            return ParameterType::Prism;
        // The fragment "colo" covers both "color" and "colour".
        if (wheel.contains(QLatin1String("colo")))
            return ParameterType::ColorWheel;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

// Turns the alias table round, so that the names channelNamesMatch accepts for a form come from
// one lookup. "red" gives its aliases and "rouge" gives "red". The form itself is not in its own
// list, and "rouge" does not lead to "allred", because two aliases of one row do not match each
// other.
const QStringList &channelNamesMatching(const QString &form)
{
    static const QHash<QString, QStringList> matching = [] {
        QHash<QString, QStringList> result;
        const QHash<QString, QStringList> &table = channelAliases();
        for (auto row = table.constBegin(); row != table.constEnd(); ++row) {
            // Entries are added to, not assigned, so a name that is a key in one row and an alias
            // in another, or an alias in two rows, would keep all its partners.
            result[row.key()] += row.value();
            for (const QString &alias : row.value())
                result[alias].append(row.key());
        }
        return result;
    }();
    // The function returns a reference, so the empty answer has to outlive the call as well.
    static const QStringList none;
    const auto found = matching.constFind(form);
    return found == matching.constEnd() ? none : *found;
}

QString OpenFixtureLibraryImporter::normalizeChannelKey(const QString &text)
{
    // Compatibility decomposition splits an accented letter into the bare letter and a combining
    // mark, which the loop then drops: "Intensité" becomes "intensite". It also turns a no-break
    // space into a plain one, which is dropped below.
    const QString decomposed = text.trimmed().toLower().normalized(QString::NormalizationForm_KD);
    QString result;
    result.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        switch (c.category()) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            // This continue belongs to the for loop and skips the character, whereas the break
            // below merely leaves the switch.
            continue;
        default:
            break;
        }
        switch (c.unicode()) {
        // Space, hyphen, underscore, slash, backslash, dot, apostrophe and double quote are
        // dropped, so "Pan 16-bit" and "pan_16bit" both become "pan16bit".
        case 0x20: case 0x2D: case 0x5F: case 0x2F: case 0x5C: case 0x2E: case 0x27: case 0x22:
            continue;
        default:
            result.append(c);
        }
    }
    return result;
}

// Both names must already be in the form normalizeChannelKey gives. The match works in either
// direction but does not chain: "rouge" and "allred" each match "red", yet not one another.
bool OpenFixtureLibraryImporter::channelNamesMatch(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    const QHash<QString, QStringList> &table = channelAliases();
    // Either name may be the row key, so the table is asked once from each side.
    const auto rowOfA = table.constFind(a);
    if (rowOfA != table.constEnd() && rowOfA->contains(b))
        return true;
    const auto rowOfB = table.constFind(b);
    return rowOfB != table.constEnd() && rowOfB->contains(a);
}

QStringList OpenFixtureLibraryImporter::fineChannelAliasesOf(const QJsonObject &channel)
{
    QStringList aliases;
    const QJsonValue value = channel.value(QLatin1String("fineChannelAliases"));
    if (!value.isArray())
        return aliases;
    // Entries that are not strings read as empty text and are dropped. The file's order is kept
    // because pairedFineChannel takes the first alias the mode holds, and dmxValueBytes relies on
    // the count.
    for (const QJsonValue &alias : value.toArray()) {
        const QString text = alias.toString();
        if (!text.isEmpty())
            aliases.append(text);
    }
    return aliases;
}

// Unlike capabilityKind, this takes the first capability as it stands, so a channel whose list
// opens with NoFunction reports "NoFunction". "Custom" stands in when there is no readable type.
QString OpenFixtureLibraryImporter::channelCapabilityType(const QJsonObject &channel)
{
    const QString custom = QStringLiteral("Custom");
    const QJsonValue single = channel.value(QLatin1String("capability"));
    if (single.isObject() && !single.toObject().isEmpty())
        return textOr(single.toObject().value(QLatin1String("type")), custom);
    const QJsonValue list = channel.value(QLatin1String("capabilities"));
    if (!list.isArray() || list.toArray().isEmpty())
        return custom;
    const QJsonValue first = list.toArray().first();
    if (!first.isObject())
        return custom;
    return textOr(first.toObject().value(QLatin1String("type")), custom);
}

int OpenFixtureLibraryImporter::parseDmxValue(const QJsonValue &value, int defaultValue)
{
    return parseDmxValue(value, defaultValue, 1);
}

int OpenFixtureLibraryImporter::dmxValueBytes(const QJsonObject &channel)
{
    const QString written = channel.value(QLatin1String("dmxValueResolution")).toString();
    if (written == QLatin1String("8bit"))
        return 1;
    if (written == QLatin1String("16bit"))
        return 2;
    if (written == QLatin1String("24bit"))
        return 3;
    // Without a recognised resolution the aliases are counted, at most two of them: none gives 1
    // byte, one gives 2, and two or more give 3.
    return int(std::min<qsizetype>(fineChannelAliasesOf(channel).size(), 2)) + 1;
}

int OpenFixtureLibraryImporter::parseDmxValue(const QJsonValue &value, int defaultValue, int bytes)
{
    // The coarse byte of a wider value.
    const int shift = 8 * (std::clamp(bytes, 1, 3) - 1);
    // Keeps the top byte and limits it to a level. With two bytes, 32768 >> 8 is 128 and 65535 >>
    // 8 is 255, while 200 becomes 0. With one byte there is no shift, and 300 is held at 255.
    // Negative numbers end at 0.
    const auto level = [shift](qint64 number) { return int(std::clamp<qint64>(number >> shift, 0, 255)); };
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The range is checked before the conversion because casting a double that does not fit an
        // integer is undefined. A fraction such as 12.5, or a number beyond int, counts as 0 here
        // and not as defaultValue.
        const bool whole = std::isfinite(number) && number == std::trunc(number) && number >= double(INT_MIN)
            && number <= double(INT_MAX);
        return level(whole ? qint64(number) : 0);
    }
    if (!value.isString())
        return defaultValue;
    const QString text = value.toString().trimmed();
    bool ok = false;
    // A percentage refers to the full range whatever the resolution, so no shift is applied: "50%"
    // is 127.5, rounded to 128. NaN is turned away first, as it would pass through the clamp and
    // has no defined integer value.
    if (text.endsWith(QLatin1Char('%'))) {
        const double percent = text.chopped(1).toDouble(&ok);
        if (!ok || std::isnan(percent))
            return defaultValue;
        return int(std::clamp(std::round(percent * 255.0 / 100.0), 0.0, 255.0));
    }
    // Text that is not a whole decimal number within int gives defaultValue, unlike the number
    // branch, where such a value becomes 0. defaultValue is returned unclamped, which lets a
    // caller pass -1 as a marker.
    const int number = text.toInt(&ok, 10);
    return ok ? level(number) : defaultValue;
}

ParameterType OpenFixtureLibraryImporter::classifyChannel(const QString &key, const QJsonObject &channel)
{
    const QString name = textOr(channel.value(QLatin1String("name")), key);
    // The capabilities decide first: an emitter is its colour whatever its
    // name, and only a real intensity channel is a dimmer.
    bool emitter = false;
    // Custom counts as an answer too: an emitter of colour Lime named "Lime Green" stops here and
    // does not become Green through the keywords.
    if (const std::optional<ParameterType> kind = capabilityKind(channel, name, &emitter))
        return *kind;
    // Row order is priority, since the first row with a keyword inside the text wins: "Gobo Wheel"
    // is Gobo because that row stands before "wheel". Keywords must be lower case, like the texts
    // they are sought in.
    static const struct
    {
        std::initializer_list<const char *> keywords;
        ParameterType type;
    } rows[] = {
        {{"intensity", "dimmer"}, ParameterType::Dimmer},
        {{"pan"}, ParameterType::Pan},
        {{"tilt"}, ParameterType::Tilt},
        {{"red"}, ParameterType::Red},
        {{"green"}, ParameterType::Green},
        {{"blue"}, ParameterType::Blue},
        {{"cyan"}, ParameterType::Cyan},
        {{"magenta"}, ParameterType::Magenta},
        {{"yellow"}, ParameterType::Yellow},
        {{"white"}, ParameterType::White},
        {{"amber"}, ParameterType::Amber},
        {{"uv", "ultraviolet"}, ParameterType::UV},
        {{"strobe", "shutter"}, ParameterType::Strobe},
        {{"zoom"}, ParameterType::Zoom},
        {{"focus"}, ParameterType::Focus},
        {{"iris"}, ParameterType::Iris},
        {{"gobo"}, ParameterType::Gobo},
        {{"colour", "colorwheel", "color wheel", "wheel"}, ParameterType::ColorWheel},
    };
    // Then the name, then the capability type's text; an emitter whose
    // colour is not told is a colour or nothing, never a dimmer.
    QStringList texts{name.toLower()};
    // The type ColorIntensity contains the dimmer keyword "intensity", so an emitter's type is not
    // offered as a text.
    if (!emitter)
        texts.append(channelCapabilityType(channel).toLower());
    // The name goes through all the rows before the type text gets a turn, so a weak match in the
    // name beats a strong one in the type.
    for (const QString &text : std::as_const(texts)) {
        for (const auto &row : rows) {
            // With this row skipped, an emitter named "Red Intensity" and given no colour reaches
            // the red row.
            if (emitter && row.type == ParameterType::Dimmer)
                continue;
            for (const char *keyword : row.keywords) {
                if (text.contains(QLatin1String(keyword)))
                    return row.type;
            }
        }
    }
    return ParameterType::Custom;
}

bool OpenFixtureLibraryImporter::findChannelDefinition(const QString &key, const QJsonObject &fixture,
                                                       QJsonObject *definition)
{
    if (!definition)
        return false;
    // The memo lives for this one call, so repeated lookups through here share nothing. On failure
    // the caller's object is emptied rather than left with its earlier content.
    ChannelMemo memo(fixture);
    ModeChannelEntry entry;
    const bool found = memo.findDefinition(key, &entry);
    *definition = found ? entry.definition : QJsonObject();
    return found;
}

int OpenFixtureLibraryImporter::pairedFineChannel(const QString &key, const QJsonObject &channel,
                                                  const QHash<QString, int> *keyPositions)
{
    if (!keyPositions)
        return -1;
    // Keys and aliases are compared exactly, without normalizeChannelKey. A key that is itself one
    // of the aliases is a fine channel and gets no partner, otherwise it could be paired with
    // itself.
    const QStringList aliases = fineChannelAliasesOf(channel);
    // A fine channel found through its coarse channel's definition.
    if (aliases.contains(key))
        return -1;
    for (const QString &alias : aliases) {
        const auto position = keyPositions->constFind(alias);
        if (position != keyPositions->constEnd())
            return *position;
    }
    return -1;
}

FixtureChannel OpenFixtureLibraryImporter::channelFromDefinition(const QString &key, int number,
                                                                const QJsonObject &channel,
                                                                const QHash<QString, int> *keyPositions)
{
    FixtureChannel record;
    record.name = textOr(channel.value(QLatin1String("name")), key);
    record.parameterName = record.name;
    record.type = channelCapabilityType(channel);
    // This kind comes from the type text alone, while parameterForChannel asks classifyChannel,
    // which also weighs the name; the two need not agree.
    record.parameterType = parameterTypeFromString(record.type);
    record.channelIndex = number;
    record.index = number;
    record.coarseChannel = number;
    record.coarseChannelIndex = number;
    // Values are written in the channel's resolution; records hold levels.
    const int bytes = dmxValueBytes(channel);
    record.defaultValue = parseDmxValue(channel.value(QLatin1String("defaultValue")), 0, bytes);
    // Parsed levels lie between 0 and 255, so -1 marks a highlight value that is absent or
    // unreadable.
    record.highlightValue = parseDmxValue(channel.value(QLatin1String("highlightValue")), -1, bytes);
    record.blackoutValue = parseDmxValue(channel.value(QLatin1String("blackoutValue")), 0, bytes);
    record.minValue = 0;
    record.maxValue = 255;

    const int fine = pairedFineChannel(key, channel, keyPositions);
    // Needs a channel number above 0. The resolution is 16 when a fine channel is present in the
    // mode, even for values written in three bytes; bytes describes how the file writes values,
    // not what the mode holds.
    if (fine > 0) {
        record.resolution = 16;
        record.fineChannel = fine;
        record.fineChannelIndex = fine;
    }

    // Ranges come from the list alone; a channel described by a single "capability" object gets
    // none.
    const QJsonArray capabilities = channel.value(QLatin1String("capabilities")).toArray();
    record.ranges.reserve(capabilities.size());
    for (const QJsonValue &value : capabilities) {
        const QJsonObject capability = value.toObject();
        const QJsonArray range = capability.value(QLatin1String("dmxRange")).toArray();
        FixtureChannelRange item;
        // A missing "dmxRange" yields undefined ends, hence the full span 0 to 255. In two bytes,
        // 0 to 32767 becomes 0 to 127, and 32768 to 65535 becomes 128 to 255.
        item.from = parseDmxValue(range.at(0), 0, bytes);
        item.to = parseDmxValue(range.at(1), 255, bytes);
        // The order is tested on the coarse levels: in two bytes, 300 to 260 becomes 1 to 1 and is
        // kept, whereas 600 to 260 becomes 2 to 1 and is dropped.
        if (item.from > item.to)
            continue;
        item.name = textOr(capability.value(QLatin1String("name")), record.name);
        item.description = capability.value(QLatin1String("comment")).toString();
        item.functionType = capability.value(QLatin1String("type")).toString();
        record.ranges.append(item);
    }
    return record;
}

FixtureParameter OpenFixtureLibraryImporter::parameterForChannel(const QString &key, int number,
                                                                 const QJsonObject &channel,
                                                                 const QHash<QString, int> *keyPositions)
{
    FixtureParameter parameter;
    parameter.type = classifyChannel(key, channel);
    parameter.name = parameterDisplayName(parameter.type, textOr(channel.value(QLatin1String("name")), key));
    parameter.coarseChannel = number;
    // Uses the same pairing call as channelFromDefinition, so that for equal arguments the
    // parameter and the channel record name the same fine channel.
    const int fine = pairedFineChannel(key, channel, keyPositions);
    if (fine > 0) {
        parameter.resolution = 16;
        parameter.fineChannel = fine;
    }
    return parameter;
}

} // namespace Orvalis::Light
