/*
 * Checks three dialogs built from hand-callable form classes: how they open, what they answer, and
 * how their texts follow a language switch. Forms are tried both inside their own window class and
 * on a plain QDialog, because the two differ in who reacts to the switch. Translations come from a
 * FakeTranslator that is installed just long enough for one retranslation. Each test builds its
 * own windows, so the slots can run in any order.
 */
#include "OrvTest.h"

#include "FakeTranslator.h"

#include "windows/AboutWindow.h"
#include "windows/PreferenceWindow.h"
#include "windows/TimeWindows.h"
#include "windows/Ui_AboutWindow.h"
#include "windows/Ui_PreferenceWindow.h"
#include "windows/Ui_TimeWindows.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTranslator>

#include <functional>

namespace {

// Switches the language while the translator is installed, by the event a
// language switch sends.
void switchLanguage(QWidget *window, FakeTranslator &translator)
{
    QCoreApplication::installTranslator(&translator);
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers the event before it returns, so the texts are renewed while the
    // translator is still installed. A posted event would be handled after the removal below and
    // find no translations.
    QCoreApplication::sendEvent(window, &change);
    QCoreApplication::removeTranslator(&translator);
}

using SetupForm = std::function<void(QDialog *)>;

} // namespace

// Lets the test table of hostKeepsItsObjectName carry a function as a cell, since QTest stores
// cells by their meta type.
Q_DECLARE_METATYPE(SetupForm)

class TestDialogForms : public QObject
{
    Q_OBJECT

private slots:
    // The time editor as it opens: OK at once answers 0 ms for In and Out.
    void timeDialogOpensOnInAndOut()
    {
        TimeWindows window;
        Ui_TimeWindows *ui = window.form();
        QCOMPARE(window.size(), QSize(400, 300));
        QCOMPARE(window.windowTitle(), QStringLiteral("Dialog"));
        QCOMPARE(ui->timeEdit->displayFormat(), QStringLiteral("mm\"ss\"z"));
        const QList<QPushButton *> choices{ui->inButton, ui->outButton, ui->dinButton, ui->doutButton};
        // Paired by index with the buttons above: In and Out start pressed, the two delay buttons
        // do not.
        const QList<bool> pressed{true, true, false, false};
        for (int i = 0; i < choices.size(); ++i) {
            QVERIFY(choices.at(i)->isCheckable());
            QCOMPARE(choices.at(i)->isChecked(), pressed.at(i));
        }
        QCOMPARE(ui->inButton->text(), QStringLiteral("In"));
        QCOMPARE(ui->doutButton->text(), QStringLiteral("Dout"));

        window.setModal(true);
        // exec() blocks, so the click is queued beforehand and runs once the dialog's own event
        // loop turns.
        QTimer::singleShot(0, &window, [ui] { ui->buttonBox->button(QDialogButtonBox::Ok)->click(); });
        // 1 is QDialog::Accepted; Cancel further down gives 0, QDialog::Rejected.
        QCOMPARE(window.exec(), 1);
        QCOMPARE(window.timeMs(), 0.0);
        QVERIFY(window.isInChecked() && window.isOutChecked());
        QVERIFY(!window.isDelayInChecked() && !window.isDelayOutChecked());

        // The same window is opened a second time, so it has to remain usable after an accepted
        // run.
        QTimer::singleShot(0, &window, [ui] { ui->buttonBox->button(QDialogButtonBox::Cancel)->click(); });
        QCOMPARE(window.exec(), 0);
    }

    // Not on the empty Video page: on the first that holds something.
    void preferencesOpenOnTheFirstFilledTab()
    {
        PreferenceWindow window;
        Ui_PreferenceWindow *ui = window.form();
        QCOMPARE(ui->tabWidget->count(), 5); // the window adds Fade and Interface
        QCOMPARE(ui->tabWidget->currentIndex(), 0);
        QCOMPARE(ui->tabWidget->currentWidget(), ui->Audio);
        // Order matters here: the position in this list is the expected tab index, and the names
        // double as object names and captions.
        const QList<QWidget *> pages{ui->Audio, ui->Light, ui->Video};
        const QStringList names{QStringLiteral("Audio"), QStringLiteral("Light"), QStringLiteral("Video")};
        for (int i = 0; i < pages.size(); ++i) {
            QCOMPARE(ui->tabWidget->widget(i), pages.at(i));
            QCOMPARE(pages.at(i)->objectName(), names.at(i));
            QCOMPARE(ui->tabWidget->tabText(i), names.at(i));
        }
        // The window fills the Audio page itself.
        QVERIFY(ui->Audio->findChild<QComboBox *>(QStringLiteral("sampleRateCombo")));
    }

    void aboutBoxShowsLogoAndVersion()
    {
        AboutWindow about;
        Ui_AboutWindow *ui = about.form();
        QCOMPARE(about.size(), QSize(600, 300));
        QCOMPARE(ui->imagelabel->geometry(), QRect(0, 0, 300, 300));
        QCOMPARE(ui->frame->geometry(), QRect(300, 0, 301, 301));
        // A null pixmap would mean that the logo image could not be loaded.
        QVERIFY(!ui->imagelabel->pixmap().isNull());
        QCOMPARE(ui->versionlabel->text(), QStringLiteral("1.3.8"));
        for (QLabel *label : {ui->coyprightlabel, ui->creatbylabel, ui->authorlabel, ui->rightlabel})
            QVERIFY2(!label->text().isEmpty(), qPrintable(label->objectName()));

        // The form alone shows its placeholder; the window its own version,
        // also after a language switch.
        QWidget plain;
        Ui_AboutWindow form;
        form.setupUi(&plain);
        QCOMPARE(form.versionlabel->text(), QStringLiteral("1.0.0"));
        // Keys have to match the source texts exactly, colon included, and the context has to be
        // the form's name, or the lookup finds nothing.
        FakeTranslator french({{"About Orvalis", "A propos d'Orvalis"}, {"Version:", "Version :"}}, "AboutWindow");
        switchLanguage(&about, french);
        QCOMPARE(about.windowTitle(), QStringLiteral("A propos d'Orvalis"));
        QCOMPARE(ui->templabel->text(), QStringLiteral("Version :"));
        // Renewing the form's texts could bring its placeholder 1.0.0 back; the window has to show
        // its own number afterwards.
        QCOMPARE(ui->versionlabel->text(), QStringLiteral("1.3.8"));
    }

    // Every form names a nameless host after itself and leaves a set name.
    void hostKeepsItsObjectName_data()
    {
        QTest::addColumn<SetupForm>("setup");
        QTest::addColumn<QString>("formName");
        QTest::addColumn<QSize>("size");
        // The form object is a temporary that dies with the statement. What it built lives on,
        // because the widgets are children of the host.
        QTest::newRow("about") << SetupForm([](QDialog *host) { Ui_AboutWindow().setupUi(host); })
                               << "AboutWindow" << QSize(600, 300);
        QTest::newRow("time") << SetupForm([](QDialog *host) { Ui_TimeWindows().setupUi(host); })
                              << "TimeWindows" << QSize(400, 300);
        QTest::newRow("preferences") << SetupForm([](QDialog *host) { Ui_PreferenceWindow().setupUi(host); })
                                     << "PreferenceWindow" << QSize(400, 300);
    }
    void hostKeepsItsObjectName()
    {
        QFETCH(SetupForm, setup);
        QFETCH(QString, formName);
        QFETCH(QSize, size);
        QDialog nameless;
        setup(&nameless);
        QCOMPARE(nameless.objectName(), formName);
        QCOMPARE(nameless.size(), size);

        QDialog named;
        // A host that already carries a name, as the docked preferences do; setupUi must not
        // overwrite it, since code may look the widget up by that name.
        named.setObjectName(QStringLiteral("preferencesWidget"));
        setup(&named);
        QCOMPARE(named.objectName(), QStringLiteral("preferencesWidget"));
    }

    // The windows and a form on a named host (as the main window docks the
    // preferences): a language switch renews the texts in place.
    void languageSwitchRenewsTextsInPlace()
    {
        PreferenceWindow preferences;
        Ui_PreferenceWindow *prefUi = preferences.form();
        TimeWindows time;
        Ui_TimeWindows *timeUi = time.form();
        QDialog docked;
        docked.setObjectName(QStringLiteral("preferencesWidget"));
        Ui_PreferenceWindow dockedUi;
        dockedUi.setupUi(&docked);

        // Raising a tab reorders the children, so compare them as sets.
        const auto children = [](QObject *o) {
            // Collects descendants at every depth as pointers, so a widget that was deleted and
            // built anew would show up as a difference.
            const auto list = o->findChildren<QObject *>();
            return QSet<QObject *>(list.cbegin(), list.cend());
        };
        const auto prefBefore = children(&preferences);
        const auto timeBefore = children(&time);
        const auto dockedBefore = children(&docked);
        // Picks the tab explicitly so that the check after the switch has a known starting point.
        prefUi->tabWidget->setCurrentIndex(0);

        FakeTranslator prefFr({{"Preferences", "Préférences"}, {"Light", "Lumiere"}, {"Video", "Vidéo"}},
                              "PreferenceWindow");
        switchLanguage(&preferences, prefFr);
        // The docked host is a plain QDialog, which does not retranslate the form by itself, so
        // retranslateUi is called by hand between installing and removing the translator.
        QCoreApplication::installTranslator(&prefFr);
        dockedUi.retranslateUi(&docked);
        QCoreApplication::removeTranslator(&prefFr);
        // The display format is a translatable text too, so a language can change how the time is
        // written.
        FakeTranslator timeFr({{"Dialog", "Temps"}, {"DIn", "DEntrée"}, {"mm\"ss\"z", "mm:ss.zzz"}},
                              "TimeWindows");
        switchLanguage(&time, timeFr);

        for (Ui_PreferenceWindow *ui : {prefUi, &dockedUi}) {
            // The translator has no entry for Audio, so the source text has to stay; the same
            // holds for the In button below.
            QCOMPARE(ui->tabWidget->tabText(0), QStringLiteral("Audio"));
            QCOMPARE(ui->tabWidget->tabText(1), QStringLiteral("Lumiere"));
            QCOMPARE(ui->tabWidget->tabText(2), QStringLiteral("Vidéo"));
        }
        QCOMPARE(preferences.windowTitle(), QStringLiteral("Préférences"));
        QCOMPARE(preferences.accessibleName(), QStringLiteral("Préférences"));
        QCOMPARE(docked.objectName(), QStringLiteral("preferencesWidget"));
        QCOMPARE(prefUi->tabWidget->currentIndex(), 0); // the operator's tab stays

        QCOMPARE(time.windowTitle(), QStringLiteral("Temps"));
        QCOMPARE(timeUi->dinButton->text(), QStringLiteral("DEntrée"));
        QCOMPARE(timeUi->inButton->text(), QStringLiteral("In"));
        QCOMPARE(timeUi->timeEdit->displayFormat(), QStringLiteral("mm:ss.zzz"));

        // Equal sets mean that the switch changed texts without creating or deleting a child, so
        // pointers kept elsewhere remain valid.
        QCOMPARE(children(&preferences), prefBefore);
        QCOMPARE(children(&time), timeBefore);
        QCOMPARE(children(&docked), dockedBefore);
    }
};

ORV_TEST_MAIN(TestDialogForms)
#include "tst_dialogforms.moc"
