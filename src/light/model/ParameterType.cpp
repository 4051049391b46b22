/*
 * Turns free parameter names into a kind or into one agreed spelling, and kinds back into English
 * text. Two separate alias tables serve the lookups and differ in places: "pan fine" is of kind
 * Pan but keeps the spelling "Pan Fine", while "intensity" is of kind Intensity but is spelled
 * "Dimmer". Both tables are built on first use and only read afterwards. Lookups trim and
 * lower-case their text, so a new alias must be entered in lower case, and in both tables if both
 * lookups are to know it.
 */
#include "light/model/ParameterType.h"

#include <QHash>

namespace Orvalis::Light {

namespace {

using AliasTable = QHash<QString, ParameterType>;

// Alias to kind, for parameterTypeFromString. "intensite" and "obturateur" have no entry here
// although canonicalAliases knows them, so they come out as Custom.
const AliasTable &typeAliases()
{
    // Initialised once, on the first call, even when several threads arrive together; later calls
    // return the same table.
    static const AliasTable table = [] {
        const struct
        {
            ParameterType type;
            std::initializer_list<const char *> aliases;
        } rows[] = {
            {ParameterType::Intensity, {"intensity"}},
            {ParameterType::Dimmer, {"dimmer"}},
            {ParameterType::VirtualDimmer, {"virtual dimmer", "virtualdimmer"}},
            {ParameterType::Pan, {"pan", "pan fine"}},
            {ParameterType::Tilt, {"tilt", "tilt fine"}},
            {ParameterType::Red, {"red", "rouge", "r"}},
            {ParameterType::Green, {"green", "vert", "verte", "g", "v"}},
            {ParameterType::Blue, {"blue", "bleu", "b"}},
            {ParameterType::White, {"white", "blanc", "blanche"}},
            {ParameterType::Amber, {"amber", "ambre"}},
            {ParameterType::UV, {"uv"}},
            {ParameterType::Cyan, {"cyan"}},
            {ParameterType::Magenta, {"magenta"}},
            {ParameterType::Yellow, {"yellow", "jaune"}},
            {ParameterType::Shutter, {"shutter"}},
            {ParameterType::Strobe, {"strobe"}},
            {ParameterType::Zoom, {"zoom"}},
            {ParameterType::Focus, {"focus", "focus fine"}},
            {ParameterType::Iris, {"iris"}},
            {ParameterType::Gobo, {"gobo"}},
            {ParameterType::GoboRotate, {"goborotate", "gobo rotate"}},
            {ParameterType::ColorWheel, {"colorwheel", "color wheel"}},
            {ParameterType::Prism, {"prism"}},
            {ParameterType::Frost, {"frost"}},
            {ParameterType::Control, {"control"}},
            {ParameterType::Speed, {"speed"}},
            {ParameterType::Macro, {"macro"}},
        };
        AliasTable t;
        // insert() replaces an existing key, so an alias entered in two rows would silently take
        // the kind of the later row.
        for (const auto &row : rows)
            for (const char *alias : row.aliases)
                t.insert(QString::fromUtf8(alias), row.type);
        return t;
    }();
    return table;
}

using CanonicalTable = QHash<QString, QString>;

// Alias to agreed spelling, for canonicalParameterName. Fine channels have rows of their own, so
// "pan" and "pan fine" stay different names. Each spelling in lower case is also an alias of its
// own row, so a canonical name passed in again comes back unchanged; a new row must keep this.
const CanonicalTable &canonicalAliases()
{
    static const CanonicalTable table = [] {
        const struct
        {
            const char *canonical;
            std::initializer_list<const char *> aliases;
        } rows[] = {
            {"Dimmer", {"dimmer", "intensity", "intensite", "intensité"}},
            {"Virtual Dimmer", {"virtual dimmer", "virtualdimmer"}},
            {"Red", {"red", "rouge", "r"}},
            {"Green", {"green", "vert", "verte", "g", "v"}},
            {"Blue", {"blue", "bleu", "b"}},
            {"Pan", {"pan"}},
            {"Pan Fine", {"pan fine"}},
            {"Tilt", {"tilt"}},
            {"Tilt Fine", {"tilt fine"}},
            {"White", {"white", "blanc", "blanche"}},
            {"Amber", {"amber", "ambre"}},
            {"UV", {"uv"}},
            {"Cyan", {"cyan"}},
            {"Magenta", {"magenta"}},
            {"Yellow", {"yellow", "jaune"}},
            {"Shutter", {"shutter", "obturateur"}},
            {"Strobe", {"strobe"}},
            {"Zoom", {"zoom"}},
            {"Focus", {"focus", "netteté", "nettete"}},
            {"Focus Fine", {"focus fine"}},
            {"Iris", {"iris"}},
            {"Gobo", {"gobo"}},
            {"GoboRotate", {"goborotate", "gobo rotate"}},
            {"ColorWheel", {"colorwheel", "color wheel", "roue couleur", "roue de couleur"}},
            {"Prism", {"prism"}},
            {"Frost", {"frost"}},
            {"Control", {"control"}},
            {"Speed", {"speed"}},
            {"Macro", {"macro"}},
        };
        CanonicalTable t;
        // fromUtf8 matters for accented aliases such as "intensité": decoded as Latin-1, their
        // bytes would form a key that no typed name matches.
        for (const auto &row : rows)
            for (const char *alias : row.aliases)
                t.insert(QString::fromUtf8(alias), QString::fromUtf8(row.canonical));
        return t;
    }();
    return table;
}

} // namespace

// Each text returned here, once lower-cased, is an alias of the same kind in typeAliases or, for
// "Custom", unknown there, so parameterTypeFromString turns it back into the kind it came from.
QString parameterTypeToString(ParameterType type)
{
    // Without a default label a compiler can warn about an enumerator that has no text. An integer
    // cast to the enum that matches no case leaves the switch and gets the text below.
    switch (type) {
    case ParameterType::Intensity: return QStringLiteral("Intensity");
    case ParameterType::Dimmer: return QStringLiteral("Dimmer");
    case ParameterType::VirtualDimmer: return QStringLiteral("Virtual Dimmer");
    case ParameterType::Pan: return QStringLiteral("Pan");
    case ParameterType::Tilt: return QStringLiteral("Tilt");
    case ParameterType::Red: return QStringLiteral("Red");
    case ParameterType::Green: return QStringLiteral("Green");
    case ParameterType::Blue: return QStringLiteral("Blue");
    case ParameterType::White: return QStringLiteral("White");
    case ParameterType::Amber: return QStringLiteral("Amber");
    case ParameterType::UV: return QStringLiteral("UV");
    case ParameterType::Cyan: return QStringLiteral("Cyan");
    case ParameterType::Magenta: return QStringLiteral("Magenta");
    case ParameterType::Yellow: return QStringLiteral("Yellow");
    case ParameterType::Shutter: return QStringLiteral("Shutter");
    case ParameterType::Strobe: return QStringLiteral("Strobe");
    case ParameterType::Zoom: return QStringLiteral("Zoom");
    case ParameterType::Focus: return QStringLiteral("Focus");
    case ParameterType::Iris: return QStringLiteral("Iris");
    case ParameterType::Gobo: return QStringLiteral("Gobo");
    case ParameterType::GoboRotate: return QStringLiteral("GoboRotate");
    case ParameterType::ColorWheel: return QStringLiteral("ColorWheel");
    case ParameterType::Prism: return QStringLiteral("Prism");
    case ParameterType::Frost: return QStringLiteral("Frost");
    case ParameterType::Control: return QStringLiteral("Control");
    case ParameterType::Speed: return QStringLiteral("Speed");
    case ParameterType::Macro: return QStringLiteral("Macro");
    case ParameterType::Custom: break;
    }
    return QStringLiteral("Custom");
}

// " Rouge " is looked up as "rouge" and gives Red; an empty text is in no row and gives Custom.
ParameterType parameterTypeFromString(const QString &text)
{
    return typeAliases().value(text.trimmed().toLower(), ParameterType::Custom);
}

QString parameterDisplayName(ParameterType type, const QString &name)
{
    // Only the exact value Custom shows the name, and it is returned untrimmed. A value outside
    // the enum is not equal to Custom, so it shows "Custom" even when a name is given.
    if (type == ParameterType::Custom && !name.isEmpty())
        return name;
    return parameterTypeToString(type);
}

QString canonicalParameterName(const QString &name)
{
    const QString trimmed = name.trimmed();
    const auto &table = canonicalAliases();
    const auto it = table.constFind(trimmed.toLower());
    // "ROUGE" gives "Red"; " Laser " is in no row and gives "Laser".
    return it != table.cend() ? *it : trimmed;
}

} // namespace Orvalis::Light
