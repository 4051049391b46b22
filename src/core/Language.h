#pragma once

class QApplication;
class QString;

// Interface language: "en" or "fr", chosen at run time and kept in the
// setting "ui/language".

// Trimmed, lower-cased code beginning with "fr" gives "fr"; anything else "en".
QString normalizeLanguageCode(const QString &code);
// The system locale's language, normalised.
QString systemLanguage();
// Compiled-in catalog of the code: ":/i18n/orvalis_<code>.qm".
QString languageCatalogPath(const QString &code);
// "ui/language", or the system language when nothing is stored.
QString savedLanguage();
// The language applied last to the running application, else savedLanguage().
QString currentLanguage();
// Stores the choice, installs the application's and Qt's catalogs on app and
// sends LanguageChange to every widget. False when app is null or no
// catalog could be installed.
bool applyLanguage(QApplication *app, const QString &code);
