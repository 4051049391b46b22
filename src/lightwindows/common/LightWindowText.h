#pragma once

#include <QCoreApplication>
#include <QString>

namespace Orvalis::Light {

// Texts of light windows that are looked up in their class's context but
// have no catalogue entries: they show as written in every language. The
// indirection keeps them out of the extracted catalogues.
inline QString lightWindowText(const char *context, const char *sourceText)
{
    return QCoreApplication::translate(context, sourceText);
}

// The light windows' refresh interval: ORVALIS_LIGHT_UI_REFRESH_MS when it
// is a number of 1 or more, else 50 ms.
int lightWindowRefreshMs();

} // namespace Orvalis::Light
