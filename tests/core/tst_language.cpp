/*
 * Tests how a language code is normalised, stored and applied to the running application. Qt Test
 * runs the slots in the order they are declared, and that order matters: the early ones need an
 * application to which no language was applied, as seen from the missing orvalis.currentLanguage
 * property, and the later ones call applyLanguage on qApp and change it for good. The locale test
 * starts this same program again as a child process, because it needs another environment and
 * empty settings. Widgets that count or react to LanguageChange events show what the broadcast
 * does to open windows.
 */
#include "OrvTest.h"

#include "core/Language.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>

namespace {

// Environment variable with two uses: its presence tells systemLocale() that it runs in the child,
// and its value is the language expected there.
const char kChildEnv[] = "ORVALIS_LANGUAGE_TEST_EXPECT";

// Counts the LanguageChange events it receives.
class LanguageProbe : public QWidget
{
public:
    int changes = 0;

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange)
            ++changes;
        QWidget::changeEvent(event);
    }
};

// Deletes another widget when the language changes.
class Destroyer : public QWidget
{
public:
    // Cleared by QPointer when the widget dies, so if the victim is already gone the delete below
    // acts on null and does nothing.
    QPointer<QWidget> victim;

protected:
    void changeEvent(QEvent *event) override
    {
        // Deletes at once instead of using deleteLater(), so the widget vanishes while the event
        // is still being sent around.
        if (event->type() == QEvent::LanguageChange)
            delete victim.data();
        QWidget::changeEvent(event);
    }
};

// Reads the raw setting, without the normalisation that savedLanguage() applies, so a test can see
// exactly what was written.
QString storedLanguage()
{
    return QSettings().value(QStringLiteral("ui/language")).toString();
}

// The caption comes from Qt's own catalog, not the application's, so it shows whether Qt's
// translations are installed. The box must have been made with a Close button.
QString closeButtonText(QDialogButtonBox &box)
{
    return box.button(QDialogButtonBox::Close)->text();
}

} // namespace

class TestLanguage : public QObject
{
    Q_OBJECT
private slots:
    void normalize_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        // Blanks around the code and its case are ignored, and a code starting with "fr" gives
        // French. The rows from "de" down give English, including "afr", where the letters are
        // present but not at the start.
        QTest::newRow("fr") << "fr" << "fr";
        QTest::newRow("FR with blanks") << "  FR \t" << "fr";
        QTest::newRow("fr_CA") << "fr_CA" << "fr";
        QTest::newRow("fr-BE") << "fr-BE" << "fr";
        QTest::newRow("french") << "French" << "fr";
        QTest::newRow("en") << "en" << "en";
        QTest::newRow("en_US") << "en_US" << "en";
        QTest::newRow("de") << "de" << "en";
        QTest::newRow("empty") << "" << "en";
        QTest::newRow("blanks") << "   " << "en";
        QTest::newRow("f alone") << "f" << "en";
        QTest::newRow("fr not first") << "afr" << "en";
        QTest::newRow("path-like") << "../fr" << "en";
    }
    void normalize()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(normalizeLanguageCode(code), expected);
    }

    void catalogPath_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("path");
        QTest::newRow("fr") << "fr" << ":/i18n/orvalis_fr.qm";
        QTest::newRow("Fr_ch") << " Fr_ch" << ":/i18n/orvalis_fr.qm";
        QTest::newRow("en") << "en" << ":/i18n/orvalis_en.qm";
        QTest::newRow("Deutsch") << "Deutsch" << ":/i18n/orvalis_en.qm";
        // The path is built from the normalised code, not from the text passed in, so separators
        // in the input do not reach it.
        QTest::newRow("traversal") << "../../etc/passwd" << ":/i18n/orvalis_en.qm";
    }
    void catalogPath()
    {
        QFETCH(QString, code);
        QFETCH(QString, path);
        QCOMPARE(languageCatalogPath(code), path);
        QVERIFY2(QFile::exists(path), qPrintable(path));
        QTranslator translator;
        // Existence alone would accept any resource of that name; loading proves that it is a
        // catalog Qt can read.
        QVERIFY(translator.load(path));
    }

    // Default names written into shows read the same in both languages: the
    // catalogs carry nothing else for them.
    void textsKeptInFrench_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::newRow("palette name") << "Orvalis::Light::LightPaletteManager" << "Nouvelle palette";
        QTest::newRow("patch window") << "AudioPatchWindows" << "Stéréo par défaut";
        QTest::newRow("patch name") << "AudioPatchWindows" << "Par défaut";
    }
    void textsKeptInFrench()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);
        for (const QString &path : {QStringLiteral(":/i18n/orvalis_en.qm"), QStringLiteral(":/i18n/orvalis_fr.qm")}) {
            QTranslator translator;
            QVERIFY(translator.load(path));
            const QString translated =
                translator.translate(context.toUtf8().constData(), source.toUtf8().constData());
            // translate() returns an empty string when the catalog has no entry, and the
            // application then shows the source text. An entry equal to the source has the same
            // effect, so both are accepted.
            QVERIFY2(translated.isEmpty() || translated == source, qPrintable(path + ": " + translated));
        }
    }

    // Runs before any language is applied to this application.
    void currentFollowsSettingUntilApplied()
    {
        QVERIFY(!qApp->property("orvalis.currentLanguage").isValid());
        QSettings settings;
        // With no stored choice, both functions fall back to the system language.
        settings.remove(QStringLiteral("ui/language"));
        QCOMPARE(savedLanguage(), systemLanguage());
        QCOMPARE(currentLanguage(), systemLanguage());
        settings.setValue(QStringLiteral("ui/language"), QStringLiteral("FR_fr"));
        QCOMPARE(savedLanguage(), QStringLiteral("fr"));
        QCOMPARE(currentLanguage(), QStringLiteral("fr"));
        // A stored but unknown language gives English, not the system language: the fallback to
        // the system is for a missing setting.
        settings.setValue(QStringLiteral("ui/language"), QStringLiteral("klingon"));
        QCOMPARE(savedLanguage(), QStringLiteral("en"));
        QCOMPARE(currentLanguage(), QStringLiteral("en"));
    }

    void nullApplicationOnlyStoresChoice()
    {
        // Stores English first, so the "fr" found below can only come from the call, which returns
        // false and yet saves the normalised choice.
        QSettings().setValue(QStringLiteral("ui/language"), QStringLiteral("en"));
        QCOMPARE(applyLanguage(nullptr, QStringLiteral(" FR_ca")), false);
        QCOMPARE(storedLanguage(), QStringLiteral("fr"));
        QVERIFY(!qApp->property("orvalis.currentLanguage").isValid());
        // No translator was created either, so the text looked up next comes back as its source.
        QVERIFY(qApp->findChildren<QTranslator *>().isEmpty());
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Close"), QStringLiteral("Close"));
    }

    // The system's locale decides when nothing is stored.
    void systemLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fr_FR") << "fr_FR.UTF-8" << "fr";
        QTest::newRow("fr_CA") << "fr_CA.UTF-8" << "fr";
        QTest::newRow("de_DE") << "de_DE.UTF-8" << "en";
        QTest::newRow("en_GB") << "en_GB.UTF-8" << "en";
    }
    void systemLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        // The same function runs in both processes. The child finds the variable set, does its
        // checks and returns before the part that would start yet another process.
        const QString childExpect = qEnvironmentVariable(kChildEnv);
        if (!childExpect.isEmpty()) {
            // Child process: fresh settings, locale from the environment.
            QVERIFY(!QSettings().contains(QStringLiteral("ui/language")));
            QCOMPARE(systemLanguage(), childExpect);
            QCOMPARE(savedLanguage(), childExpect);
            QCOMPARE(currentLanguage(), childExpect);
            return;
        }
        // An empty home and config folder hide the user's settings from the child, which requires
        // that no language is stored. The folder is deleted when this object goes out of scope.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        // LC_ALL outranks LANG and the other LC_ variables. LANGUAGE is removed because it is a
        // separate list of preferred languages that could override the locale under test.
        env.insert(QStringLiteral("LC_ALL"), locale);
        env.insert(QStringLiteral("LANG"), locale);
        env.remove(QStringLiteral("LANGUAGE"));
        env.insert(QString::fromLatin1(kChildEnv), expected);
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The argument "systemLocale:fr_FR", for example, makes Qt Test run that one row and
        // nothing else.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("systemLocale:") + QString::fromLatin1(QTest::currentDataTag())});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 output.constData());
        // The exit code is also 0 for a skipped test, so the output must show a pass. The space
        // before "0 failed" keeps "10 failed" from matching.
        QVERIFY2(output.contains("PASS   : TestLanguage::systemLocale(") && output.contains(" 0 failed"),
                 output.constData());
    }

    void applyFrenchRetranslatesOpenWidgets()
    {
        // Without Qt's catalog the Close button would stay in English, so this fails early with
        // the reason.
        QVERIFY2(QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                               + QStringLiteral("/qtbase_fr.qm")),
                 "Qt's French catalog (qt6-translations-l10n) is missing");
        LanguageProbe window;
        auto *child = new LanguageProbe;
        // The window now owns the child and deletes it, so the test does not.
        child->setParent(&window);
        QDialogButtonBox buttons(QDialogButtonBox::Close);
        window.show();
        buttons.show();
        // This starting point holds because no earlier slot has installed a translator in this
        // process.
        QCOMPARE(closeButtonText(buttons), QStringLiteral("Close"));

        QVERIFY(applyLanguage(qApp, QStringLiteral(" Fr_FR ")));
        // Sent synchronously, to children too, before the event loop runs.
        QVERIFY(window.changes >= 1);
        QVERIFY(child->changes >= 1);
        QCOMPARE(closeButtonText(buttons), QStringLiteral("Fermer"));
        QCOMPARE(currentLanguage(), QStringLiteral("fr"));
        QCOMPARE(qApp->property("orvalis.currentLanguage").toString(), QStringLiteral("fr"));
        QCOMPARE(storedLanguage(), QStringLiteral("fr"));

        // The active language is the applied one, whatever the setting says later.
        QSettings().setValue(QStringLiteral("ui/language"), QStringLiteral("en"));
        QCOMPARE(currentLanguage(), QStringLiteral("fr"));
        QCOMPARE(savedLanguage(), QStringLiteral("en"));

        // Applying the active language again repeats the broadcast.
        const int before = window.changes;
        QVERIFY(applyLanguage(qApp, QStringLiteral("fr")));
        QVERIFY(window.changes > before);
        QCOMPARE(closeButtonText(buttons), QStringLiteral("Fermer"));
    }

    void backToEnglishRemovesFrenchCatalogs()
    {
        QDialogButtonBox buttons(QDialogButtonBox::Close);
        // Applies French itself instead of relying on the previous test, so the change back to
        // English is a real one even when this slot runs alone.
        QVERIFY(applyLanguage(qApp, QStringLiteral("fr")));
        QCOMPARE(closeButtonText(buttons), QStringLiteral("Fermer"));
        QVERIFY(applyLanguage(qApp, QStringLiteral("en_US")));
        QCOMPARE(closeButtonText(buttons), QStringLiteral("Close"));
        QCOMPARE(QCoreApplication::translate("QProgressDialog", "Cancel"), QStringLiteral("Cancel"));
        QCOMPARE(currentLanguage(), QStringLiteral("en"));
        // The two translators are made once and reused.
        QCOMPARE(qApp->findChildren<QTranslator *>().size(), 2);
    }

    void choicePersists()
    {
        QVERIFY(applyLanguage(qApp, QStringLiteral("FR")));
        QSettings settings;
        // Writes pending changes to disk, because the file itself is read next. The key
        // ui/language appears there as "language" under the group [ui].
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
        QFile file(settings.fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY2(text.contains("[ui]") && text.contains("language=fr"), text.constData());
        // Leaves the application in English for the tests that follow.
        QVERIFY(applyLanguage(qApp, QStringLiteral("en")));
    }

    void widgetDeletedDuringBroadcast()
    {
        auto *first = new Destroyer;
        auto *second = new Destroyer;
        auto *third = new LanguageProbe;
        // Each is the other's victim, so the test does not depend on which of them gets the event
        // first. The survivor finds its own pointer cleared and deletes nothing more.
        first->victim = second;
        second->victim = first;
        QPointer<QWidget> guardFirst(first);
        QPointer<QWidget> guardSecond(second);
        QVERIFY(applyLanguage(qApp, QStringLiteral("fr")));
        // Whichever ran first deleted the other; the broadcast went on.
        QCOMPARE(int(guardFirst.isNull()) + int(guardSecond.isNull()), 1);
        QVERIFY(third->changes >= 1);
        // The guard of the widget that died is null, and deleting null is harmless, so both lines
        // can run without asking which one survived.
        delete guardFirst.data();
        delete guardSecond.data();
        delete third;
        QVERIFY(applyLanguage(qApp, QStringLiteral("en")));
    }
};

ORV_TEST_MAIN(TestLanguage)
#include "tst_language.moc"
