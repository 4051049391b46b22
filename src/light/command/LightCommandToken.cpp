/*
 * Gives each token type its readable name through a table indexed by the enum's fixed values.
 */
#include "light/command/LightCommandToken.h"

#include <array>

namespace Orvalis::Light {

QString lightCommandTokenTypeName(LightCommandTokenType type)
{
    static const std::array<const char *, 17> names = {
        "Number", "Fixture", "Group", "Thru", "Plus", "Minus", "At", "Full", "Zero",
        "Clear", "Selection", "Programmer", "Please", "Parameter", "Palette", "Store", "Update",
    };
    const int value = static_cast<int>(type);
    // Unknown is 17, one past the table's last index 16, so it ends here too.
    if (value < 0 || value >= static_cast<int>(names.size()))
        return QStringLiteral("Unknown");
    return QString::fromLatin1(names[static_cast<size_t>(value)]);
}

} // namespace Orvalis::Light
