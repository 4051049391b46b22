/*
 * Switches the interface between English and French. Codes are reduced to "en" or "fr" before they
 * are stored, used or returned. applyLanguage() saves the choice, reloads two shared translators
 * and notes the language as a property of the application; currentLanguage() prefers that property
 * to the saved setting.
 */
#include "core/Language.h"

#include "base/Logging.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QSettings>
#include <QTranslator>
#include <QWidget>

namespace {

const char kLanguageSetting[] = "ui/language";
const char kCurrentLanguageProperty[] = "orvalis.currentLanguage";

// Created on first use with the application as parent; the guards let a
// later application object get fresh ones.
QPointer<QTranslator> &appTranslator()
{
    static QPointer<QTranslator> translator;
    return translator;
}

QPointer<QTranslator> &qtTranslator()
{
    static QPointer<QTranslator> translator;
    return translator;
}

// English needs no catalog, since Qt's own source texts are English. For French the names are
// tried in this order and the first that loads is used.
QStringList qtCatalogCandidates(const QString &code)
{
    if (code == QLatin1String("fr"))
        return {QStringLiteral("qtbase_fr.qm"), QStringLiteral("qt_fr.qm")};
    return {};
}

} // namespace

QString normalizeLanguageCode(const QString &code)
{
    // Only the beginning matters: " FR_CA " gives "fr", "de_DE" gives "en".
    const QString lowered = code.trimmed().toLower();
    return lowered.startsWith(QLatin1String("fr")) ? QStringLiteral("fr") : QStringLiteral("en");
}

QString systemLanguage()
{
    return normalizeLanguageCode(QLocale::system().name());
}

QString languageCatalogPath(const QString &code)
{
    return QStringLiteral(":/i18n/%1")
        .arg(QStringLiteral("orvalis_%1.qm").arg(normalizeLanguageCode(code)));
}

QString savedLanguage()
{
    const QSettings settings;
    return normalizeLanguageCode(
        settings.value(QLatin1String(kLanguageSetting), systemLanguage()).toString());
}

QString currentLanguage()
{
    if (QCoreApplication *app = QCoreApplication::instance()) {
        // The property is not there until applyLanguage() has run on this application object.
        const QVariant current = app->property(kCurrentLanguageProperty);
        if (current.isValid())
            return normalizeLanguageCode(current.toString());
    }
    return savedLanguage();
}

bool applyLanguage(QApplication *app, const QString &code)
{
    const QString language = normalizeLanguageCode(code);
    // Stored before app is checked, so the choice is kept even when the call returns false for a
    // null app.
    QSettings().setValue(QLatin1String(kLanguageSetting), language);
    if (!app)
        return false;

    // References, so that a translator created here is the one the next call finds.
    QPointer<QTranslator> &appCatalog = appTranslator();
    QPointer<QTranslator> &qtCatalog = qtTranslator();
    if (!appCatalog)
        appCatalog = new QTranslator(app);
    if (!qtCatalog)
        qtCatalog = new QTranslator(app);

    // Both come out before anything is loaded. Otherwise a switch from French to English, which
    // loads no Qt catalog, would leave Qt's French one installed.
    QCoreApplication::removeTranslator(appCatalog);
    QCoreApplication::removeTranslator(qtCatalog);

    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool qtLoaded = false;
    for (const QString &candidate : qtCatalogCandidates(language)) {
        if (qtCatalog->load(candidate, qtFolder)) {
            qtLoaded = true;
            break;
        }
    }

    const QString catalogPath = languageCatalogPath(language);
    const bool appLoaded = appCatalog->load(catalogPath);
    if (!appLoaded)
        qCWarning(lcUi).noquote() << "[I18N] Failed to load application catalog:" << catalogPath;

    // The translator installed last is searched first: the program's own
    // texts take precedence over Qt's.
    // installTranslator() reports false for a catalog without messages even
    // though it installs it: count what loaded.
    if (qtLoaded)
        QCoreApplication::installTranslator(qtCatalog);
    if (appLoaded)
        QCoreApplication::installTranslator(appCatalog);
    const bool installed = qtLoaded || appLoaded;

    // Set before the events go out, so a widget that asks currentLanguage() while handling one
    // gets the new language.
    app->setProperty(kCurrentLanguageProperty, language);
    qCInfo(lcUi).noquote() << "[I18N] Active language:" << language;

    // A widget may delete another while it retranslates: hold guards.
    const QWidgetList widgets = QApplication::allWidgets();
    QList<QPointer<QWidget>> snapshot;
    snapshot.reserve(widgets.size());
    for (QWidget *widget : widgets)
        snapshot.append(widget);
    for (const QPointer<QWidget> &widget : std::as_const(snapshot)) {
        // The guard is null when an earlier widget's handler deleted this one.
        if (widget) {
            QEvent event(QEvent::LanguageChange);
            QCoreApplication::sendEvent(widget, &event);
        }
    }
    return installed;
}
