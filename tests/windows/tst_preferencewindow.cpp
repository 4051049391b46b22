/*
 * Checks the preference window against what it reads and writes: QSettings keys, static fields of
 * BassEngine, a UiPreferences object and the clips of a cue table. Settings are cleared and the
 * engine fields reset before each test, so exact key lists and key counts can be compared. Widgets
 * are found by object name and changed through their setters, whose change signals drive the
 * window as an edit would. One BassEngine serves the whole run and is lent to the windows that
 * need it.
 */
#include "OrvTest.h"

#include "../cues/CueTableRig.h"
#include "FakeTranslator.h"

#include "audio/BassEngine.h"
#include "base/FadeCurve.h"
#include "base/FadeDefaults.h"
#include "core/UiPreferences.h"
#include "core/Utility.h"
#include "core/WindowDialogs.h"
#include "core/controls/FadeCurveIcons.h"
#include "lightwindows/preferences/LightPreferencesWindow.h"
#include "video/VideoAudioExtraction.h"
#include "windows/PreferenceWindow.h"
#include "windows/Ui_PreferenceWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

// The order fade in, fade out, delay in, delay out is relied on by index in
// oneChangeWritesEveryKey. The strings serve both as the end of a widget name and as the last part
// of a settings key.
const char *const kTimeNames[] = {"defaultFadeInMs", "defaultFadeOutMs", "defaultDelayInMs", "defaultDelayOutMs"};
// "default" stands for the general times, which a domain without keys of its own falls back to. It
// has no curve, so the curve test lists the other four.
const char *const kDomainNames[] = {"default", "audio", "video", "light", "automation"};

// Warns with the name and returns null when the widget is missing, so the log tells which object
// name no longer matches.
template<typename T>
T *child(const QWidget &window, const QString &name)
{
    T *found = window.findChild<T *>(name);
    if (!found)
        qWarning("no child %s", qPrintable(name));
    return found;
}

// Joins both parts into an object name such as "audio_defaultFadeOutMs". The spin box shows
// seconds although its name ends in Ms; the stored value is in milliseconds.
QDoubleSpinBox *timeSpin(const QWidget &window, const char *domain, const char *time)
{
    return child<QDoubleSpinBox>(window, QStringLiteral("%1_%2").arg(QLatin1String(domain), QLatin1String(time)));
}

// A missing key gives an invalid QVariant, which toInt() turns into 0. Where 0 is a valid value,
// presence has to be tested separately with contains().
QVariant setting(const QString &key)
{
    return QSettings().value(key);
}

// Boxes asked while it lives.
struct Boxes
{
    // Filled in the order the boxes are asked. The hook holds a pointer to this object, so it must
    // stay where it was built.
    QList<WindowDialog> asked;
    Boxes()
    {
        // Answering in place of a modal box keeps the test from waiting for a click.
        WindowDialogs::setHook([this](const WindowDialog &dialog) {
            asked.append(dialog);
            return QMessageBox::Ok;
        });
    }
    // Sets the global hook to null and does not restore an earlier one, so two of these must not
    // overlap.
    ~Boxes() { WindowDialogs::setHook(nullptr); }
};

// These fields are static and keep their values from one test to the next. The expected lists of
// the audio tests start from these four numbers: driver 0, 48000 Hz, 200 ms, pan law 1.
void setEngineBaseline()
{
    BassEngine::driverType = 0;
    BassEngine::sampleRate = 48000;
    BassEngine::bufferSizeMs = 200;
    BassEngine::panLaw = 1;
}

} // namespace

class TestPreferenceWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;
    // Windows get it as a plain pointer. They are locals of the tests, so they are gone before
    // cleanupTestCase destroys it.
    std::unique_ptr<BassEngine> m_engine;

private slots:
    void initTestCase()
    {
        QVERIFY(m_settings.isValid());
        // Has to come before the first QSettings is built, since setPath does not affect objects
        // that already exist. From then on clear() in init() empties the temporary store and not
        // the user's own.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        registerCueKinds();
        m_engine = std::make_unique<BassEngine>();
    }
    void cleanupTestCase() { m_engine.reset(); }
    void init()
    {
        QSettings().clear();
        setEngineBaseline();
    }

    // The Video page stays empty: the window opens on the first page that
    // holds something.
    void pagesInOrderOpeningOnTheFirstFilled()
    {
        PreferenceWindow window;
        QTabWidget *tabs = window.form()->tabWidget;
        QCOMPARE(tabs->count(), 5);
        // Other tests address the pages by these positions, for example 1 for Light and 3 for
        // Fade.
        const QStringList titles{"Audio", "Light", "Video", "Fade", "Interface"};
        for (int i = 0; i < titles.size(); ++i)
            QCOMPARE(tabs->tabText(i), titles.at(i));
        QVERIFY(window.form()->Video->children().isEmpty());
        QCOMPARE(tabs->currentWidget(), window.form()->Audio);
        QVERIFY(window.form()->Audio->findChild<QComboBox *>(QStringLiteral("driverCombo")));
        // Building the window writes nothing.
        QVERIFY(QSettings().allKeys().isEmpty());
    }

    void curveCombosListEveryCurveWithItsPicture()
    {
        PreferenceWindow window;
        for (const char *name : {"audio", "video", "light", "automation"}) {
            auto *combo = child<QComboBox>(window, QStringLiteral("%1CurveCombo").arg(QLatin1String(name)));
            QVERIFY(combo);
            QCOMPARE(combo->iconSize(), QSize(64, 24));
            QCOMPARE(combo->count(), FadeCurve::Count);
            for (int curve = 0; curve < FadeCurve::Count; ++curve) {
                // The item's position is the curve number and its data is the key written to the
                // settings, so the order of the items matters.
                QCOMPARE(combo->itemData(curve).toString(), FadeCurve::toKey(curve));
                QCOMPARE(combo->itemText(curve), FadeCurve::displayName(curve));
                const QImage picture = combo->itemIcon(curve).pixmap(QSize(64, 24)).toImage();
                QCOMPARE(picture.size(), QSize(64, 24));
                // The end dots sit on the curve rectangle's corners; outside
                // it the picture stays transparent.
                QVERIFY(qAlpha(picture.pixel(4, 21)) > 200);
                QVERIFY(qAlpha(picture.pixel(60, 3)) > 200);
                QCOMPARE(qAlpha(picture.pixel(63, 12)), 0);
            }
        }
        // A size with a negative width is not valid, and the icon then falls back to 64 by 24.
        QCOMPARE(Orvalis::Light::fadeCurveIcon(3, QSize(-1, 5)).availableSizes(), QList<QSize>{QSize(64, 24)});
    }

    void secondsAreStoredAsRoundedMilliseconds_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("ms");
        // The product 1.001 * 1000 may land a hair under 1001 in floating point, where plain
        // truncation would store 1000.
        QTest::newRow("1.001 s is not cut") << 1.001 << 1001;
        QTest::newRow("2.5 s") << 2.5 << 2500;
        // 0.0004 s is 0.4 ms, which rounds down to 0.
        QTest::newRow("below a millisecond") << 0.0004 << 0;
        QTest::newRow("an hour") << 3600.0 << 3600000;
        // The range is 0 to 3600 s, so 5000 ends as 3600 * 1000 ms and, in the next row, -2 ends
        // as 0.
        QTest::newRow("bounded to an hour") << 5000.0 << 3600000;
        QTest::newRow("bounded to 0") << -2.0 << 0;
    }
    void secondsAreStoredAsRoundedMilliseconds()
    {
        QFETCH(double, seconds);
        QFETCH(int, ms);
        PreferenceWindow window;
        QDoubleSpinBox *spin = timeSpin(window, "audio", "defaultFadeOutMs");
        QVERIFY(spin);
        spin->setValue(1.0); // a change even where the value comes out the same
        spin->setValue(seconds);
        QCOMPARE(setting("fade/audio/defaultFadeOutMs").toInt(), ms);
        // The raw key and the reader used by the rest of the program must agree, so both are
        // compared.
        QCOMPARE(readFadeDefaults(FadeDomain::Audio).fadeOutMs, ms);
    }

    // Stored values show; one change writes every curve and time key, so no
    // domain falls back to the general times any more.
    void oneChangeWritesEveryKey()
    {
        {
            QSettings s;
            // Curve keys live under "Fade" and time keys under "fade". Keep both spellings, as a
            // settings lookup can be case-sensitive.
            s.setValue("Fade/lightCurve", "SineIn");
            s.setValue("fade/default/defaultFadeInMs", 2500);
            s.setValue("fade/video/defaultDelayOutMs", 125);
        }
        PreferenceWindow window;
        QCOMPARE(child<QComboBox>(window, "lightCurveCombo")->currentData().toString(), QStringLiteral("SineIn"));
        QCOMPARE(child<QComboBox>(window, "audioCurveCombo")->currentData().toString(), QStringLiteral("Linear"));
        QCOMPARE(timeSpin(window, "default", "defaultFadeInMs")->value(), 2.5);
        // Audio has no key of its own yet, so it shows the general 2500 ms. Light's fade out below
        // has neither a key nor a stored general time and shows the built-in 1000 ms.
        QCOMPARE(timeSpin(window, "audio", "defaultFadeInMs")->value(), 2.5);
        QCOMPARE(timeSpin(window, "video", "defaultDelayOutMs")->value(), 0.125);
        QCOMPARE(timeSpin(window, "light", "defaultFadeOutMs")->value(), 1.0);

        // A single edit in one domain; the loops below then look for the keys of the other domains
        // too.
        timeSpin(window, "automation", "defaultDelayInMs")->setValue(0.75);
        const QStringList curveKeys{"Fade/audioCurve", "Fade/videoCurve", "Fade/lightCurve", "Fade/automationCurve"};
        const QStringList curves{"Linear", "Linear", "SineIn", "Linear"};
        for (int i = 0; i < curveKeys.size(); ++i)
            QCOMPARE(setting(curveKeys.at(i)).toString(), curves.at(i));
        // In the order of kTimeNames: the stored 2500, then built-in values for the three times
        // nobody stored.
        const int general[] = {2500, 1000, 0, 0};
        for (const char *domain : kDomainNames) {
            for (int t = 0; t < 4; ++t) {
                const QString key = QStringLiteral("fade/%1/%2").arg(QLatin1String(domain), QLatin1String(kTimeNames[t]));
                int expected = general[t];
                // Index 3 is the delay out, stored for video as 125 before the window opened.
                // Index 2 below is the delay in just set for automation: 0.75 s gives 750.
                if (qstrcmp(domain, "video") == 0 && t == 3)
                    expected = 125;
                if (qstrcmp(domain, "automation") == 0 && t == 2)
                    expected = 750;
                // Tested before the value, because a missing key would also read as 0 and pass for
                // the delays.
                QVERIFY2(QSettings().contains(key), qPrintable(key));
                QCOMPARE(setting(key).toInt(), expected);
            }
        }
        // Four curves plus five groups of four times make 24, so nothing else was written.
        QCOMPARE(QSettings().allKeys().size(), 24);

        timeSpin(window, "default", "defaultFadeInMs")->setValue(4.0);
        // Audio now has its own 2500, so raising the general time to 4 s no longer reaches it.
        QCOMPARE(readFadeDefaults(FadeDomain::Audio).fadeInMs, 2500);
        child<QComboBox>(window, "videoCurveCombo")->setCurrentIndex(FadeCurve::Exp);
        QCOMPARE(defaultVideoFadeCurve(), FadeCurve(FadeCurve::Exp));
    }

    void audioChangesReinitialiseAtMostOnce_data()
    {
        QTest::addColumn<bool>("withEngine");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("value"); // combo index or spin value
        // How many deviceReset signals the one change may cause. More than one would mean that the
        // output was reopened repeatedly for a single edit.
        QTest::addColumn<int>("resets");
        QTest::addColumn<QList<int>>("engine"); // driver, rate, buffer ms, pan law
        QTest::newRow("driver through the switch")
            << true << "driverCombo" << 2 << 1 << QList<int>{2, 48000, 200, 1};
        // Index 2 of the rate combo is 96 kHz. The other three numbers stay at the baseline and
        // must not move with it.
        QTest::newRow("sample rate") << true << "sampleRateCombo" << 2 << 1 << QList<int>{0, 96000, 200, 1};
        QTest::newRow("buffer") << true << "bufferSpin" << 500 << 1 << QList<int>{0, 48000, 500, 1};
        // Pan law changes from 1 to 0 and is stored, yet the device needs no reset for it.
        QTest::newRow("pan law alone") << true << "panLawCombo" << 0 << 0 << QList<int>{0, 48000, 200, 0};
        // Without an engine the edit must leave the fields at the baseline and store nothing.
        QTest::newRow("no engine") << false << "sampleRateCombo" << 0 << 0 << QList<int>{0, 48000, 200, 1};
    }
    void audioChangesReinitialiseAtMostOnce()
    {
        QFETCH(bool, withEngine);
        QFETCH(QString, control);
        QFETCH(int, value);
        QFETCH(int, resets);
        QFETCH(QList<int>, engine);
        PreferenceWindow window;
        if (withEngine)
            window.setBassEngine(m_engine.get());
        // Built after the engine is handed over, so that step cannot add to the count. It watches
        // the engine even in the row where the window does not have it.
        QSignalSpy reset(m_engine.get(), &BassEngine::deviceReset);
        // The lookup skips the warning helper because a miss is normal here: it means the control
        // is a spin box.
        if (auto *combo = window.findChild<QComboBox *>(control))
            combo->setCurrentIndex(value);
        else
            child<QSpinBox>(window, control)->setValue(value);
        QCOMPARE(reset.count(), resets);
        // The extra parentheses are needed: the preprocessor would otherwise split the braced list
        // at its commas into several macro arguments.
        QCOMPARE((QList<int>{BassEngine::driverType, BassEngine::sampleRate, BassEngine::bufferSizeMs,
                             BassEngine::panLaw}),
                 engine);
        if (withEngine) {
            QSettings s;
            s.beginGroup("Audio");
            // The unchanged settings are expected too. In the sample rate row, for instance,
            // BufferSizeMs must be stored as 200 although nobody touched it.
            QCOMPARE((QList<int>{s.value("DriverType").toInt(), s.value("SampleRate").toInt(),
                                 s.value("BufferSizeMs").toInt(), s.value("PanLaw").toInt()}),
                     engine);
        } else {
            QVERIFY(QSettings().allKeys().isEmpty());
        }
    }

    // An audio setting applied opens a lost output again at once, even one
    // that needs no new initialisation.
    void applyingOpensALostOutputAgain()
    {
        // With the timer stopped, no periodic check comes between the steps, and the loss is
        // noticed exactly when the test calls the check itself.
        m_engine->findChild<QTimer *>()->stop();
        // Swallows the engine's warning while the loss is provoked. The hook is taken off again at
        // the end because the engine is shared with the other tests.
        m_engine->setWarningHook([](const QString &, const QString &) {});
        const int null = m_engine->outputDevices().last().device;
        QVERIFY(BASS_ChannelStop(m_engine->deviceMixer(null)));
        // Must be announced before the message appears. It is also a check, since Qt Test fails a
        // test whose expected message never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Audio device lost: %1").arg(null)));
        // Called by name through the meta-object system. The direct connection runs it to the end
        // before the next line looks at the result.
        QMetaObject::invokeMethod(m_engine.get(), "checkAudioHealth", Qt::DirectConnection);
        QVERIFY(m_engine->isDeviceLost(null));

        PreferenceWindow window;
        window.setBassEngine(m_engine.get());
        QSignalSpy reset(m_engine.get(), &BassEngine::deviceReset);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("Audio device back: %1").arg(null)));
        // Pan law is chosen because it causes no reset, as the table above shows. The output can
        // then be back only because applying a setting reopened it, and the count of 0 below
        // confirms that. The baseline is 1, so index 0 is a real change.
        child<QComboBox>(window, "panLawCombo")->setCurrentIndex(0);
        QVERIFY(!m_engine->isDeviceLost(null));
        QCOMPARE(reset.count(), 0);
        // The cast gives both sides the same type, which QCOMPARE requires.
        QCOMPARE(BASS_ChannelIsActive(m_engine->deviceMixer(null)), DWORD(BASS_ACTIVE_PLAYING));
        m_engine->setWarningHook(nullptr);
    }

    // Values no item carries show the fallback items, and nothing is written
    // back until the operator changes an audio control.
    void unknownStoredValuesShowFallbacks()
    {
        QSettings().setValue("Audio/SampleRate", 22050);
        // The load comes before the two direct assignments so that it cannot overwrite them. The
        // bad rate thus arrives through the settings, the bad driver and pan law through the
        // fields.
        BassEngine::loadSettings();
        BassEngine::driverType = 7;
        BassEngine::panLaw = 5;
        PreferenceWindow window;
        window.setBassEngine(m_engine.get());
        QCOMPARE(child<QComboBox>(window, "sampleRateCombo")->currentText(), QStringLiteral("48 kHz"));
        QCOMPARE(child<QComboBox>(window, "driverCombo")->currentText(), BassEngine::driverNames().first());
        QCOMPARE(child<QComboBox>(window, "panLawCombo")->currentData().toInt(), 1);
        // Showing 48 kHz must not replace the stored 22050, which is why both the key list and the
        // value are compared.
        QCOMPARE(QSettings().allKeys(), QStringList{"Audio/SampleRate"});
        QCOMPARE(setting("Audio/SampleRate").toInt(), 22050);
    }

    // The driver list is this system's audio hosts as PortAudio reports
    // them, then JACK, which our own clients speak to.
    void driverListIsThisSystemsHosts()
    {
        PreferenceWindow window;
        window.setBassEngine(m_engine.get());
        auto *combo = child<QComboBox>(window, "driverCombo");
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i) {
            shown << combo->itemText(i);
            // Data equal to the position means that the driver number kept in the settings is an
            // index into driverNames().
            QCOMPARE(combo->itemData(i).toInt(), i);
        }
        QCOMPARE(shown, BassEngine::driverNames());
        QVERIFY2(shown.contains(QStringLiteral("ALSA")), qPrintable(shown.join(u',')));
        QCOMPARE(shown.last(), QStringLiteral("JACK Audio Connection Kit"));
        // These belong to Windows, so their presence would mean a fixed list and not one asked
        // from the system.
        for (const char *foreign : {"DirectSound", "WASAPI", "ASIO"})
            QVERIFY(!shown.contains(QLatin1String(foreign)));
    }

    void applyDefaultsToExistingClips_data()
    {
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<int>("count");
        // Only the two audio clips have default times to take; the stop and midi clips are neither
        // changed nor counted.
        QTest::newRow("stop, midi and two audio")
            << QList<int>{Utility::Stop, Utility::Midi, Utility::Audio, Utility::Audio} << 2;
        // Five of the eight count: audio, video, light, light effect and automation. Master, Osc
        // and Stop have no fade domain.
        QTest::newRow("every kind") << QList<int>{Utility::Audio, Utility::Video, Utility::Light, Utility::LightFx,
                                                  Utility::Autom, Utility::Master, Utility::Osc, Utility::Stop}
                                    << 5;
        // With no clips the button still reports, with a count of 0.
        QTest::newRow("empty table") << QList<int>{} << 0;
    }
    void applyDefaultsToExistingClips()
    {
        QFETCH(QList<int>, kinds);
        QFETCH(int, count);
        // The thousands digit tells the domain and the hundreds digit the field, so a mix-up shows
        // in the number: 3200 is light, fade out.
        writeFadeDefaults(FadeDomain::Audio, {1100, 1200, 1300, 1400});
        writeFadeDefaults(FadeDomain::Video, {2100, 2200, 2300, 2400});
        writeFadeDefaults(FadeDomain::Light, {3100, 3200, 3300, 3400});
        writeFadeDefaults(FadeDomain::Automation, {4100, 4200, 4300, 4400});
        const QHash<int, FadeDefaults> expected{{Utility::Audio, {1100, 1200, 1300, 1400}},
                                                {Utility::Video, {2100, 2200, 2300, 2400}},
                                                {Utility::Light, {3100, 3200, 3300, 3400}},
                                                {Utility::LightFx, {3100, 3200, 3300, 3400}},
                                                {Utility::Autom, {4100, 4200, 4300, 4400}}};
        CueTableRig rig;
        QList<int> columns;
        // Kinds with their own domain get a column of their own type. Light effects and the
        // remaining kinds are placed in audio columns.
        for (int kind : kinds)
            columns << (expected.contains(kind) && kind != Utility::LightFx ? kind : Utility::Audio);
        rig.build(columns, 1);
        QList<FadeDefaults> before;
        for (int c = 0; c < kinds.size(); ++c) {
            rig.table->createClip(0, c, kinds.at(c));
            Clip *clip = rig.clip(0, c);
            QVERIFY(clip);
            QCOMPARE(clip->type(), kinds.at(c));
            // Remembered for the kinds that must stay as they are; the final loop uses these
            // values as their expectation.
            before << FadeDefaults{int(clip->intime()), int(clip->outtime()), int(clip->delayin()),
                                   int(clip->delayout())};
        }
        // Emptied after the clips are made, so the count of 0 at the end shows that the update
        // itself put nothing on the stack.
        rig.stack()->clear();

        PreferenceWindow window;
        window.setCueTable(rig.table.get());
        // Installed before the click, since the report box is asked during it.
        Boxes boxes;
        child<QPushButton>(window, "applyToClipsButton")->click();
        QCOMPARE(boxes.asked.size(), 1);
        QCOMPARE(boxes.asked.at(0).icon, QMessageBox::Information);
        QCOMPARE(boxes.asked.at(0).title, QStringLiteral("Preferences"));
        QCOMPARE(boxes.asked.at(0).text,
                 QStringLiteral("%1 clip(s) mis a jour avec les temps par defaut courants.").arg(count));
        for (int c = 0; c < kinds.size(); ++c) {
            const Clip *clip = rig.clip(0, c);
            const FadeDefaults now{int(clip->intime()), int(clip->outtime()), int(clip->delayin()),
                                   int(clip->delayout())};
            // A kind missing from the hash falls back to its earlier times, so one comparison
            // covers both updated and untouched clips. A failure prints the kind's number.
            QVERIFY2(now == expected.value(kinds.at(c), before.at(c)), qPrintable(QString::number(kinds.at(c))));
        }
        QCOMPARE(rig.stack()->count(), 0);
    }

    void applyWithoutCueTableWarns()
    {
        PreferenceWindow window;
        Boxes boxes;
        // Called directly on a window that was never given a cue table; it must warn and return.
        window.applyFadeDefaultsToExistingClips();
        QCOMPARE(boxes.asked.size(), 1);
        QCOMPARE(boxes.asked.at(0).icon, QMessageBox::Warning);
        QCOMPARE(boxes.asked.at(0).title, QStringLiteral("Preferences"));
        QCOMPARE(boxes.asked.at(0).text,
                 QStringLiteral("Aucune grille de cues n'est disponible pour appliquer les temps par defaut."));
    }

    void wheelSettingsReachUiPreferences()
    {
        // Stored before the preferences object exists, so that the object can pick it up. It is
        // the source of the 0.25 expected in the bound window.
        QSettings().setValue("ui/wheelSlowMultiplier", 0.25);
        UiPreferences preferences;
        QSignalSpy required(&preferences, &UiPreferences::requireCtrlForWheelEditingChanged);

        // Without the object the controls change nothing.
        PreferenceWindow unbound;
        child<QCheckBox>(unbound, "wheelProtectCheck")->setChecked(false);
        child<QDoubleSpinBox>(unbound, "wheelFastSpin")->setValue(30);
        QCOMPARE(required.count(), 0);
        QCOMPARE(QSettings().allKeys(), QStringList{"ui/wheelSlowMultiplier"});

        PreferenceWindow window;
        // Binding fills the controls from the object: the stored 0.25 next to the defaults,
        // checked and 10. The key count of 1 below shows that this filling is not taken for an
        // edit and saved.
        window.setUiPreferences(&preferences);
        QCOMPARE(window.uiPreferences(), &preferences);
        auto *check = child<QCheckBox>(window, "wheelProtectCheck");
        auto *slow = child<QDoubleSpinBox>(window, "wheelSlowSpin");
        auto *fast = child<QDoubleSpinBox>(window, "wheelFastSpin");
        QVERIFY(check->isChecked());
        QCOMPARE(slow->value(), 0.25);
        QCOMPARE(fast->value(), 10.0);
        QCOMPARE(QSettings().allKeys().size(), 1);

        check->setChecked(false);
        slow->setValue(0.05);
        fast->setValue(250); // bounded to 100
        // One toggle gives one signal; the two multiplier edits must not raise it again.
        QCOMPARE(required.count(), 1);
        QVERIFY(!preferences.requireCtrlForWheelEditing());
        QCOMPARE(preferences.wheelSlowMultiplier(), 0.05);
        QCOMPARE(preferences.wheelFastMultiplier(), 100.0);
        QCOMPARE(setting("ui/requireCtrlForWheelEditing").toBool(), false);
        QCOMPARE(setting("ui/wheelFastMultiplier").toDouble(), 100.0);
    }

    // The size the cache of video sound may take: 4 GB unless the user
    // sets another, read by the cache where it is trimmed.
    void videoSoundCacheLimit()
    {
        PreferenceWindow window;
        auto *spin = child<QSpinBox>(window, "videoCacheSpin");
        // 4096 MB is the 4 GB default. It is shown without being stored, as the next line checks.
        QCOMPARE(spin->value(), 4096);
        QVERIFY(!QSettings().contains("video/audioCacheLimitMB"));
        spin->setValue(700);
        QCOMPARE(setting("video/audioCacheLimitMB").toInt(), 700);
        // The cast comes first so that the product is computed in 64 bits. 700 MB would fit in an
        // int, but 2048 MB and more would not.
        QCOMPARE(VideoAudioExtraction::cacheLimitBytes(), qint64(700) * 1024 * 1024);
        // A second window has to read the limit from the settings, not from the first window's
        // spin box.
        PreferenceWindow again;
        QCOMPARE(child<QSpinBox>(again, "videoCacheSpin")->value(), 700);
    }

    // A language switch renews every text in place, the controls and their
    // values kept; the rebuild renews the texts with new controls and keeps
    // the page.
    // A window made to wait builds nothing and writes nothing until it is
    // first shown; it then shows what was stored and set meanwhile, in the
    // language chosen meanwhile.
    void pagesWaitForTheFirstShow_data()
    {
        QTest::addColumn<bool>("french");
        QTest::addColumn<bool>("rebuilt");
        QTest::newRow("as made") << false << false;
        QTest::newRow("language changed") << true << false;
        // The rebuild is requested inside the language branch, so it has an effect only together
        // with a language change.
        QTest::newRow("language changed and rebuilt") << true << true;
    }
    void pagesWaitForTheFirstShow()
    {
        QFETCH(bool, french);
        QFETCH(bool, rebuilt);
        QSettings().setValue("fade/light/defaultFadeInMs", 1500);
        BassEngine::bufferSizeMs = 340;
        UiPreferences preferences;
        preferences.setRequireCtrlForWheelEditing(false);
        // Taken after the setup has written its own keys and compared again once the window is
        // shown, so a key added by building the pages would be noticed.
        const QStringList stored = QSettings().allKeys();

        PreferenceWindow window(nullptr, PreferenceWindow::Build::WhenShown);
        // Handed over while there are no controls to fill. The window has to keep both pointers
        // and use them when it builds its pages.
        window.setBassEngine(m_engine.get());
        window.setUiPreferences(&preferences);
        QVERIFY(!window.pagesBuilt());
        QVERIFY(!window.findChild<QSpinBox *>(QStringLiteral("bufferSpin")));
        QVERIFY(!window.findChild<LightPreferencesWindow *>());
        // "Fade" is an English source text and "Moteur audio" a French one, so their translations
        // go in opposite directions. The second argument must match the translation context of the
        // window's texts.
        FakeTranslator translator({{"Fade", "Fondu"}, {"Moteur audio", "Audio engine"}}, "PreferenceWindow");
        if (french) {
            QCoreApplication::installTranslator(&translator);
            QEvent change(QEvent::LanguageChange);
            // Sent and not posted, so the window has dealt with it when the call returns, without
            // a turn of the event loop.
            QCoreApplication::sendEvent(&window, &change);
            if (rebuilt)
                window.retranslateUi();
            QVERIFY(!window.pagesBuilt());
        }

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The texts were made while the window was being shown, so the checks below still expect
        // the translated ones.
        QCoreApplication::removeTranslator(&translator);
        QVERIFY(window.pagesBuilt());
        QTabWidget *tabs = window.form()->tabWidget;
        QCOMPARE(tabs->count(), 5);
        QCOMPARE(tabs->currentWidget(), window.form()->Audio);
        QCOMPARE(tabs->tabText(3), french ? QStringLiteral("Fondu") : QStringLiteral("Fade"));
        auto *engineBox = window.form()->Audio->findChild<QGroupBox *>();
        // Visible, not merely created: pages added this late must also be shown in the current
        // tab.
        QVERIFY(engineBox && engineBox->isVisible());
        QCOMPARE(engineBox->title(), french ? QStringLiteral("Audio engine") : QStringLiteral("Moteur audio"));
        QCOMPARE(child<QSpinBox>(window, "bufferSpin")->value(), 340);
        QCOMPARE(timeSpin(window, "light", "defaultFadeInMs")->value(), 1.5);
        QVERIFY(!child<QCheckBox>(window, "wheelProtectCheck")->isChecked());
        // Exactly one, so neither the language change nor the rebuild request left a second light
        // page behind.
        QCOMPARE(window.form()->Light->findChildren<LightPreferencesWindow *>().size(), 1);
        QCOMPARE(QSettings().allKeys(), stored);

        // A change applies at once, as in a window made whole.
        child<QSpinBox>(window, "bufferSpin")->setValue(360);
        QCOMPARE(BassEngine::bufferSizeMs, 360);
    }

    void languageSwitchAndRebuild_data()
    {
        QTest::addColumn<int>("page");
        // The row values are tab positions. The two beyond the first page show that the rebuild
        // returns to the page in use and not to the start.
        QTest::newRow("audio") << 0;
        QTest::newRow("fade") << 3;
        QTest::newRow("interface") << 4;
    }
    void languageSwitchAndRebuild()
    {
        QFETCH(int, page);
        QSettings().setValue("fade/light/defaultFadeInMs", 1500);
        BassEngine::bufferSizeMs = 340;
        PreferenceWindow window;
        QTabWidget *tabs = window.form()->tabWidget;
        tabs->setCurrentIndex(page);
        // A QPointer turns null when its object is deleted, which lets the test tell a control
        // renewed in place from one that was replaced.
        const QPointer<QSpinBox> oldBuffer = child<QSpinBox>(window, "bufferSpin");
        const QPointer<QGroupBox> oldEngineBox = window.form()->Audio->findChild<QGroupBox *>();

        FakeTranslator french({{"Light", "Lumiere"}, {"Fade", "Fondu"}, {"Moteur audio", "Audio engine"}},
                              "PreferenceWindow");
        QCoreApplication::installTranslator(&french);
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&window, &change);
        QCOMPARE(tabs->tabText(1), QStringLiteral("Lumiere"));
        QCOMPARE(tabs->tabText(3), QStringLiteral("Fondu"));
        // After the language event alone the same objects must still be alive, now with new texts
        // and the old value.
        QVERIFY(oldBuffer && oldEngineBox);
        QCOMPARE(oldEngineBox->title(), QStringLiteral("Audio engine"));
        QCOMPARE(oldBuffer->value(), 340);

        window.retranslateUi();
        QCoreApplication::removeTranslator(&french);
        // The rebuild is the opposite case: the old controls must already be deleted here, with no
        // event loop run in between, so deferred deletion would fail.
        QVERIFY(!oldBuffer && !oldEngineBox);
        QCOMPARE(tabs->currentIndex(), page);
        const QStringList titles{"Audio", "Lumiere", "Video", "Fondu", "Interface"};
        for (int i = 0; i < titles.size(); ++i)
            QCOMPARE(tabs->tabText(i), titles.at(i));
        QCOMPARE(window.form()->Audio->findChild<QGroupBox *>()->title(), QStringLiteral("Audio engine"));
        QCOMPARE(window.form()->Light->findChildren<LightPreferencesWindow *>().size(), 1);
        QCOMPARE(child<QSpinBox>(window, "bufferSpin")->value(), 340);
        // The stored 1500 ms must come back in the new spin box, since the old one that showed it
        // is gone.
        QCOMPARE(timeSpin(window, "light", "defaultFadeInMs")->value(), 1.5);
        // The window's own combo boxes; the light page's rows have theirs.
        qsizetype ownCombos = 0;
        for (QComboBox *combo : window.findChildren<QComboBox *>()) {
            QObject *parent = combo->parent();
            // Climbs until it meets the light page or runs out of parents. A null end means that
            // the combo box belongs to the window itself and is counted.
            while (parent && !qobject_cast<LightPreferencesWindow *>(parent))
                parent = parent->parent();
            ownCombos += parent ? 0 : 1;
        }
        // Driver, sample rate and pan law plus the four curve combos. A higher count would mean
        // that old ones survived the rebuild.
        QCOMPARE(ownCombos, 7);
        // Still just the fade time stored at the start, so neither the switch nor the rebuild
        // saved anything.
        QCOMPARE(QSettings().allKeys().size(), 1);
    }
};

ORV_TEST_MAIN(TestPreferenceWindow)
#include "tst_preferencewindow.moc"
