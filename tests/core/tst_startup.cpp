/*
 * Checks what has to be in place when the program starts: its names, settings scope, log
 * categories, widget factory, languages and built-in resources, and one run of the main window
 * from show to exit. Much of this is state of the whole process, such as the dialog hook, the
 * signal handling, the language and the registered creators, so it outlasts the test that sets it.
 * The main window test therefore clears its hook, and the language test ends in English. Tests
 * that need the creators register them themselves, which may be repeated.
 */
#include "OrvTest.h"

#include "app/WidgetCreators.h"
#include "base/Logging.h"
#include "core/AppIdentity.h"
#include "core/Factory.h"
#include "core/Language.h"
#include "core/WindowDialogs.h"
#include "core/controls/Clocks.h"
#include "lightwindows/programmer/ChanelWidget.h"
#include "lightwindows/programmer/ChannelWindow.h"
#include "windows/MainWindow.h"

#include <QAction>
#include <QSettings>
#include <QTimer>

#include <memory>

#include <signal.h>

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void identity()
    {
        // Nothing in this test sets these names; they have to be set before the first test runs.
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Orvalis"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Orvalis"));
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("1.3.8"));
        QVERIFY(!QCoreApplication::organizationDomain().isEmpty());
    }

    void fileSizeLimitSignalIsIgnored()
    {
        // SIGXFSZ is sent when a write passes the file-size limit, and by default it ends the
        // process. Once it is ignored, the write fails with an error that the caller can report.
        ignoreFileSizeLimitSignal();
        struct sigaction current = {};
        // With a null new action, sigaction changes nothing and just fills in the current one.
        QCOMPARE(sigaction(SIGXFSZ, nullptr, &current), 0);
        QVERIFY(current.sa_handler == SIG_IGN);
    }

    void defaultSettingsUseProgramScope()
    {
        // Built without arguments, QSettings takes its names from QCoreApplication, so those names
        // must be set before the first use.
        QSettings settings;
        QCOMPARE(settings.organizationName(), QStringLiteral("Orvalis"));
        QCOMPARE(settings.applicationName(), QStringLiteral("Orvalis"));
        // Tests run in QStandardPaths test mode: never the user's own settings.
        QVERIFY2(settings.fileName().contains(QStringLiteral("/.qttest/")), qPrintable(settings.fileName()));
    }

    void loggingCategories_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        // Logging rules match on these names, so a changed name makes existing rules miss their
        // category.
        QTest::newRow("light") << QString::fromLatin1(lcLight().categoryName()) << "orvalis.light";
        QTest::newRow("dmx") << QString::fromLatin1(lcDmx().categoryName()) << "orvalis.dmx";
        QTest::newRow("ui") << QString::fromLatin1(lcUi().categoryName()) << "orvalis.ui";
        QTest::newRow("audio") << QString::fromLatin1(lcAudio().categoryName()) << "orvalis.audio";
        QTest::newRow("perf") << QString::fromLatin1(lcPerf().categoryName()) << "orvalis.perf";
        // This name starts with orv, not orvalis, so a rule for "orvalis.*" does not cover it.
        QTest::newRow("crossfade") << QString::fromLatin1(lcCrossfadeManual().categoryName())
                                   << "orv.crossfade.manual";
    }
    void loggingCategories()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void categoriesWarnButStayQuietBelow()
    {
        // Without logging rules: debug and info off, warnings on.
        QVERIFY(!lcLight().isDebugEnabled());
        QVERIFY(!lcLight().isInfoEnabled());
        QVERIFY(lcLight().isWarningEnabled());
        QVERIFY(lcCrossfadeManual().isCriticalEnabled());
        // Has to come before the message. It also makes the test fail if the warning never
        // arrives.
        QTest::ignoreMessage(QtWarningMsg, "audio warning");
        qCWarning(lcAudio) << "audio warning";
        bool formatted = false;
        // Notes whether a streamed argument is evaluated. qCDebug skips the whole statement while
        // its category is off, so costly arguments cost nothing then, and side effects in them do
        // not happen.
        auto touch = [&formatted]() { formatted = true; return 1; };
        qCDebug(lcLight) << touch();
        QVERIFY(!formatted);
    }

    void mainWindowClosesWithExitCodeZero()
    {
        // As main: the creators first; the close question answered.
        registerWidgetCreators();
        // Answers Discard in place of a user; a real question box would wait for a click and hold
        // up the close.
        WindowDialogs::setHook([](const WindowDialog &) { return QMessageBox::Discard; });
        MainWindow window;
        window.show();
        // A show without a file yet.
        QCOMPARE(window.windowTitle(), QStringLiteral("Untitled[*] - Orvalis"));
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A zero timer fires once the event loop runs, so the close happens inside exec(). The
        // loop ends when the last window closes and returns 0.
        QTimer::singleShot(0, &window, &QWidget::close);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!window.isVisible());
        // The hook is static and would go on answering dialogs in later tests.
        WindowDialogs::setHook(nullptr);
    }

    void registryCreatesEveryListedClass()
    {
        registerWidgetCreators();
        const QStringList keys = Factory::registeredKeys();
        // The least that must be registered; more keys are allowed, and the loop below tries every
        // key there is.
        for (const char *expected : {"OrvDockWidget", "OrvWidget", "OrvContainer", "OrvWindow", "ScrollArea",
                                     "CheckBox", "ComboBox", "DoubleSpinBox", "MainBouton", "Radio", "ToolButton",
                                     "AnalogClock", "DigitalClock", "Clocks", "Label", "LineEdit", "Potentiometer",
                                     "Slider", "ClipAudio", "ClipAutom", "ClipLight", "ClipStop", "ClipVideo",
                                     "ClipOsc", "ClipMidi", "ClipMaster", "ClipLightFx", "TableauCue", "TableMaster", "Mixer", "AudioTrack",
                                     "OscTrack", "MidiTrack", "MasterTrack", "AudioInsertsWindow",
                                     "AudioInsertWidget", "OutsWindow", "SendsWindow", "SurroundWindow", "LightKeyBoard",
                                     "MainKeyBoard", "PreferenceWindow", "ChanelWidget"})
            QVERIFY2(keys.contains(QLatin1String(expected)), expected);
        Factory factory;
        QWidget parent;
        for (const QString &key : keys) {
            QObject *object = factory.CreateObject(key, &parent);
            QVERIFY2(object, qPrintable(key));
            // The key must equal the class name the object reports, because that name is what save
            // writes: a dock stores "OrvDockWidget" as its className.
            QCOMPARE(QString::fromLatin1(object->metaObject()->className()), key);
        }
        // The encoder host comes with its window, under a widget or without parent.
        std::unique_ptr<QObject> hosted(factory.CreateObject(QStringLiteral("ChanelWidget"), &parent));
        // hosted is declared after parent and so is destroyed first. It then takes itself off the
        // parent's list of children and is not deleted twice.
        auto *channel = qobject_cast<ChanelWidget *>(hosted.get());
        QVERIFY(channel && channel->channelWindow());
        QCOMPARE(channel->parentWidget(), &parent);
        // A widget cannot have a plain QObject as its parent. The factory still makes the object,
        // without a parent, so orphan alone owns it.
        QObject notAWidget;
        std::unique_ptr<QObject> orphan(factory.CreateObject(QStringLiteral("ChanelWidget"), &notAWidget));
        channel = qobject_cast<ChanelWidget *>(orphan.get());
        QVERIFY(channel && channel->channelWindow());
        QVERIFY(!channel->parent());
        // Registering again changes nothing.
        registerWidgetCreators();
        // Comparing the lists also compares their order, so a second registration may neither add
        // nor move a key.
        QCOMPARE(Factory::registeredKeys(), keys);
    }

    void languageSwitchRetranslatesOpenWindows()
    {
        // Shown before the switch, so the new text has to reach an action that already exists.
        Clocks clocks;
        clocks.show();
        // One call does three things checked here: it retranslates what is open, stores the choice
        // under ui/language and changes what currentLanguage() returns.
        applyLanguage(qApp, QStringLiteral("fr"));
        QCOMPARE(clocks.switchAction()->text(), QStringLiteral("analogique/numérique"));
        QCOMPARE(QSettings().value(QStringLiteral("ui/language")).toString(), QStringLiteral("fr"));
        QCOMPARE(currentLanguage(), QStringLiteral("fr"));
        // Proves that the switch works in both directions, and leaves English set for what runs
        // next.
        applyLanguage(qApp, QStringLiteral("en"));
        QCOMPARE(clocks.switchAction()->text(), QStringLiteral("analog/digital"));
        QCOMPARE(QSettings().value(QStringLiteral("ui/language")).toString(), QStringLiteral("en"));
    }

    void windowIconResourceExists()
    {
        // Paths that start with ":/" are Qt resources built into the program, so this does not
        // depend on installed files.
        QVERIFY(QFile::exists(QStringLiteral(":/images/Orvalis/ORVALIS.svg")));
        QVERIFY(QFile::exists(QStringLiteral(":/i18n/orvalis_en.qm")));
        QVERIFY(QFile::exists(QStringLiteral(":/i18n/orvalis_fr.qm")));
    }
};

ORV_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
