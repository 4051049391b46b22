/*
 * Checks the fade curve shapes and the fade defaults kept in QSettings. The curve tests compare
 * computed values with fixed tables and probe progress outside 0 .. 1 and curve numbers that do
 * not exist. The settings tests write raw or typed values and read them back through the getters,
 * which fall back from a domain to the general values and then to built-in ones. Stored settings
 * outlast a test, so init wipes both settings groups before each row.
 */
#include "OrvTest.h"

#include "base/FadeCurve.h"
#include "base/FadeDefaults.h"

#include <QFile>
#include <QSettings>

#include <cmath>
#include <limits>

// Readable failure messages for the record.
char *toString(const FadeDefaults &d)
{
    // QCOMPARE finds this overload through the argument's namespace, so it has to stay outside the
    // anonymous one below. QTest::toString allocates the text, and Qt Test frees it after
    // printing. The order is that of the braces in the tests: fade in, fade out, delay in, delay
    // out.
    return QTest::toString(QStringLiteral("{%1, %2, %3, %4}")
                               .arg(d.fadeInMs)
                               .arg(d.fadeOutMs)
                               .arg(d.delayInMs)
                               .arg(d.delayOutMs));
}

namespace {

// Maps a settings key to the getter that reads it. Any key not named here ends at the automation
// getter, so a mistyped key would test that one without notice.
FadeCurve curveGetter(const QString &settingKey)
{
    if (settingKey == QLatin1String("Fade/audioCurve"))
        return defaultAudioFadeCurve();
    if (settingKey == QLatin1String("Fade/lightCurve"))
        return defaultLightFadeCurve();
    if (settingKey == QLatin1String("Fade/videoCurve"))
        return defaultVideoFadeCurve();
    return defaultAutomationFadeCurve();
}

// Has to stay in step with curveGetter. Plain C strings, because addRow formats them with %s.
const char *const kCurveKeys[] = {"Fade/audioCurve", "Fade/lightCurve", "Fade/videoCurve",
                                  "Fade/automationCurve"};

} // namespace

class TestFadeCurves : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // The curves are stored under "Fade" and the times under "fade". Whether QSettings tells
        // the two apart depends on the platform's storage, so both are removed by name.
        QSettings settings;
        settings.remove(QStringLiteral("Fade"));
        settings.remove(QStringLiteral("fade"));
    }

    void shapes_data()
    {
        QTest::addColumn<int>("curve");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("expected");

        // Values worked out by hand from each curve's formula.
        const double ts[] = {0.0, 0.25, 0.5, 0.75, 1.0};
        // Examples at t = 0.25: EaseIn is t cubed, 0.015625; EaseOut is 1 - 0.75 cubed, 0.578125;
        // EaseInOut is 4 times t cubed, 0.0625; SCubic is 3t² - 2t³, 0.1875 - 0.03125 = 0.15625.
        // Log is ln(1 + (e - 1)t) and Exp is (e^t - 1) / (e - 1), so each is the inverse of the
        // other.
        const struct
        {
            int curve;
            const char *name;
            // Entry i is the expected result at ts[i], so both arrays must keep the same length
            // and order.
            double values[5];
        } table[] = {
            {FadeCurve::Linear, "Linear", {0.0, 0.25, 0.5, 0.75, 1.0}},
            {FadeCurve::EaseIn, "EaseIn", {0.0, 0.015625, 0.125, 0.421875, 1.0}},
            {FadeCurve::EaseOut, "EaseOut", {0.0, 0.578125, 0.875, 0.984375, 1.0}},
            {FadeCurve::EaseInOut, "EaseInOut", {0.0, 0.0625, 0.5, 0.9375, 1.0}},
            {FadeCurve::SineIn, "SineIn",
             {0.0, 0.07612046748871326, 0.2928932188134524, 0.6173165676349102, 1.0}},
            {FadeCurve::SineOut, "SineOut",
             {0.0, 0.3826834323650898, 0.7071067811865475, 0.9238795325112867, 1.0}},
            {FadeCurve::SineInOut, "SineInOut",
             {0.0, 0.1464466094067262, 0.5, 0.8535533905932737, 1.0}},
            {FadeCurve::Log, "Log",
             {0.0, 0.35737401950878844, 0.6201145069582775, 0.8279889392428698, 1.0}},
            {FadeCurve::Exp, "Exp",
             {0.0, 0.16529617667111998, 0.3775406687981455, 0.6500679912412274, 1.0}},
            {FadeCurve::SCubic, "SCubic", {0.0, 0.15625, 0.5, 0.84375, 1.0}},
        };
        for (const auto &row : table) {
            for (int i = 0; i < 5; ++i) {
                QTest::addRow("%s@%.2f", row.name, ts[i]) << row.curve << ts[i] << row.values[i];
            }
        }
    }
    void shapes()
    {
        QFETCH(int, curve);
        QFETCH(double, t);
        QFETCH(double, expected);
        const double actual = FadeCurve::apply(t, curve);
        // An absolute tolerance also works for an expected 0.0, where a relative comparison has no
        // room. It lets SineIn pass at t = 1 as well, although its result is not exactly 1. The
        // message prints 17 digits so that a tiny difference can be seen.
        QVERIFY2(std::abs(actual - expected) < 1e-12,
                 qPrintable(QStringLiteral("got %1, expected %2").arg(actual, 0, 'g', 17).arg(expected, 0, 'g', 17)));
    }

    void progressIsClamped_data()
    {
        QTest::addColumn<int>("curve");
        // Runs up to Count, so a curve added before Count is covered without touching this test.
        for (int c = 0; c < FadeCurve::Count; ++c)
            QTest::addRow("%s", qPrintable(FadeCurve::toKey(c))) << c;
    }
    void progressIsClamped()
    {
        QFETCH(int, curve);
        // Taken from the curve itself and not written as 1.0, because SineIn ends a hair below it.
        const double end = FadeCurve::apply(1.0, curve);
        QCOMPARE(FadeCurve::apply(1.7, curve), end);
        QCOMPARE(FadeCurve::apply(std::numeric_limits<double>::infinity(), curve), end);
        QCOMPARE(FadeCurve::apply(-0.3, curve), 0.0);
        QCOMPARE(FadeCurve::apply(-std::numeric_limits<double>::infinity(), curve), 0.0);
        // NaN fails every comparison, so a clamp made of plain less-than tests would let it
        // through; it has to count as no progress.
        QCOMPARE(FadeCurve::apply(std::numeric_limits<double>::quiet_NaN(), curve), 0.0);
        // Shapes never leave 0 .. 1 nor run backwards inside the range.
        double previous = FadeCurve::apply(0.0, curve);
        for (int i = 1; i <= 100; ++i) {
            const double value = FadeCurve::apply(i / 100.0, curve);
            // Equal neighbours are allowed, so a curve may stand still but not fall back. The
            // message is the step number, in hundredths of the range.
            QVERIFY2(value >= previous && value <= 1.0, qPrintable(QString::number(i)));
            previous = value;
        }
    }

    void sineInEndsJustBelowOne()
    {
        // The double nearest to pi/2 has a cosine of about 6e-17 instead of 0. Subtracted from 1,
        // that rounds to the next double below 1.
        const double end = FadeCurve::apply(1.0, FadeCurve::SineIn);
        // Compared directly, since QCOMPARE on doubles is fuzzy and would take this value for 1.0.
        QVERIFY(end < 1.0);
        QCOMPARE(end, 1.0 - std::cos(1.5707963267948966));
    }

    void unknownCurvesAreLinear_data()
    {
        QTest::addColumn<int>("curve");
        // The first number past the known curves, which run from 0 to 9.
        QTest::newRow("10") << 10;
        QTest::newRow("12") << 12;
        QTest::newRow("-1") << -1;
        QTest::newRow("huge") << std::numeric_limits<int>::max();
    }
    void unknownCurvesAreLinear()
    {
        QFETCH(int, curve);
        QCOMPARE(FadeCurve::apply(0.5, curve), 0.5);
        // 0.5 alone would prove little, because EaseInOut, SineInOut and SCubic also give 0.5
        // there. At 0.3 they differ from Linear.
        QCOMPARE(FadeCurve::apply(0.3, curve), 0.3);
        // The clamp applies to unknown numbers too.
        QCOMPARE(FadeCurve::apply(2.0, curve), 1.0);
        QCOMPARE(FadeCurve::toKey(curve), QStringLiteral("Linear"));
        QCOMPARE(FadeCurve::displayName(curve), QStringLiteral("Linear (Linear)"));
    }

    // The numbers are written out instead of using the enum names, so reordering the enum fails
    // here.
    void keysAndNames_data()
    {
        QTest::addColumn<int>("curve");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << "Linear" << "Linear (Linear)";
        QTest::newRow("1") << 1 << "EaseIn" << "Ease In (EaseIn)";
        QTest::newRow("2") << 2 << "EaseOut" << "Ease Out (EaseOut)";
        QTest::newRow("3") << 3 << "EaseInOut" << "Ease In/Out (EaseInOut)";
        QTest::newRow("4") << 4 << "SineIn" << "Sine In (SineIn)";
        QTest::newRow("5") << 5 << "SineOut" << "Sine Out (SineOut)";
        QTest::newRow("6") << 6 << "SineInOut" << "Sine In/Out (SineInOut)";
        QTest::newRow("7") << 7 << "Log" << "Logarithmic (Log)";
        QTest::newRow("8") << 8 << "Exp" << "Exponential (Exp)";
        // The one row where the word in brackets differs from the key: "S-Cubic" is shown,
        // "SCubic" is the key.
        QTest::newRow("9") << 9 << "SCubic" << "S-Curve Cubic (S-Cubic)";
    }
    void keysAndNames()
    {
        QFETCH(int, curve);
        QFETCH(QString, key);
        QFETCH(QString, name);
        QCOMPARE(FadeCurve::toKey(curve), key);
        QCOMPARE(FadeCurve::displayName(curve), name);
        // Starts as false, so the check below proves that fromKey reported success itself.
        bool ok = false;
        QCOMPARE(int(FadeCurve::fromKey(key, &ok)), curve);
        QVERIFY(ok);
    }

    // An invalid QVariant means that nothing is stored. The stored text must match a curve's key
    // exactly, including case and spacing; anything else reads as Linear.
    void defaultCurveSettings_data()
    {
        QTest::addColumn<QString>("settingKey");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("expected");
        for (const char *key : kCurveKeys) {
            const QString k = QString::fromLatin1(key);
            QTest::addRow("%s unset", key) << k << QVariant() << int(FadeCurve::Linear);
            QTest::addRow("%s SineOut", key) << k << QVariant(QStringLiteral("SineOut"))
                                             << int(FadeCurve::SineOut);
        }
        const QString light = QStringLiteral("Fade/lightCurve");
        QTest::newRow("SCubic") << light << QVariant(QStringLiteral("SCubic")) << int(FadeCurve::SCubic);
        QTest::newRow("lower case") << light << QVariant(QStringLiteral("sineout")) << int(FadeCurve::Linear);
        QTest::newRow("padded") << light << QVariant(QStringLiteral(" SineOut ")) << int(FadeCurve::Linear);
        QTest::newRow("no such key") << light << QVariant(QStringLiteral("Cubic")) << int(FadeCurve::Linear);
        QTest::newRow("display name") << light << QVariant(QStringLiteral("Sine Out (SineOut)"))
                                      << int(FadeCurve::Linear);
        QTest::newRow("empty") << light << QVariant(QString()) << int(FadeCurve::Linear);
        // 5 is the number of SineOut, but the setting is matched by key and not by number, so it
        // reads as Linear.
        QTest::newRow("number") << light << QVariant(5) << int(FadeCurve::Linear);
    }
    void defaultCurveSettings()
    {
        QFETCH(QString, settingKey);
        QFETCH(QVariant, stored);
        QFETCH(int, expected);
        // The "empty" row holds a valid QVariant with an empty string, so it is written, unlike
        // the unset rows.
        if (stored.isValid())
            QSettings().setValue(settingKey, stored);
        QCOMPARE(int(curveGetter(settingKey)), expected);
    }

    void curveSettingsAreIndependent()
    {
        QSettings().setValue(QStringLiteral("Fade/videoCurve"), QStringLiteral("Exp"));
        QCOMPARE(int(defaultVideoFadeCurve()), int(FadeCurve::Exp));
        QCOMPARE(int(defaultAudioFadeCurve()), int(FadeCurve::Linear));
        QCOMPARE(int(defaultLightFadeCurve()), int(FadeCurve::Linear));
        QCOMPARE(int(defaultAutomationFadeCurve()), int(FadeCurve::Linear));
    }

    // Numbers that name no domain share the general path, fade/default.
    void settingKeys_data()
    {
        QTest::addColumn<int>("domain");
        QTest::addColumn<QString>("key");
        QTest::newRow("general") << 0 << "fade/default/defaultFadeInMs";
        QTest::newRow("audio") << 1 << "fade/audio/defaultFadeInMs";
        QTest::newRow("video") << 2 << "fade/video/defaultFadeInMs";
        QTest::newRow("light") << 3 << "fade/light/defaultFadeInMs";
        QTest::newRow("automation") << 4 << "fade/automation/defaultFadeInMs";
        QTest::newRow("unknown") << 9 << "fade/default/defaultFadeInMs";
        QTest::newRow("negative") << -1 << "fade/default/defaultFadeInMs";
    }
    void settingKeys()
    {
        QFETCH(int, domain);
        QFETCH(QString, key);
        QCOMPARE(fadeSettingKey(FadeDomain(domain), QStringLiteral("defaultFadeInMs")), key);
    }

    void timesWithNothingStored()
    {
        // The built-in values: one second for each fade and no delay.
        const FadeDefaults expected{1000, 1000, 0, 0};
        QCOMPARE(readGeneralFadeDefaults(), expected);
        for (int d = 0; d <= 4; ++d)
            QCOMPARE(readFadeDefaults(FadeDomain(d)), expected);
    }

    void domainsFallBackToGeneralPerValue()
    {
        QSettings settings;
        settings.setValue(QStringLiteral("fade/default/defaultFadeInMs"), 2500);
        // Each value is looked up on its own: the fade in of 2500 comes from the general settings,
        // the fade out of 1000 is built in.
        QCOMPARE(readFadeDefaults(FadeDomain::Audio), (FadeDefaults{2500, 1000, 0, 0}));

        // A domain's own value wins for that value only.
        settings.setValue(QStringLiteral("fade/audio/defaultDelayOutMs"), 40);
        // Now three sources mix in one record: 2500 is general, 1000 is built in and 40 is audio's
        // own.
        QCOMPARE(readFadeDefaults(FadeDomain::Audio), (FadeDefaults{2500, 1000, 0, 40}));
        QCOMPARE(readFadeDefaults(FadeDomain::Light), (FadeDefaults{2500, 1000, 0, 0}));
        QCOMPARE(readFadeDefaults(FadeDomain::General), (FadeDefaults{2500, 1000, 0, 0}));
    }

    void writeClampsNegativeTimes()
    {
        writeFadeDefaults(FadeDomain::Audio, FadeDefaults{-5, 300, 0, 0});
        QCOMPARE(readFadeDefaults(FadeDomain::Audio), (FadeDefaults{0, 300, 0, 0}));
        // Read straight from QSettings to show that the clamp happens on writing: 0 is stored, not
        // -5. Being stored, this 0 also wins over the general 1000.
        QCOMPARE(QSettings().value(QStringLiteral("fade/audio/defaultFadeInMs")).toInt(), 0);
        // The general values and the other domains stay as they were.
        QCOMPARE(readGeneralFadeDefaults(), (FadeDefaults{1000, 1000, 0, 0}));
        QCOMPARE(readFadeDefaults(FadeDomain::Video), (FadeDefaults{1000, 1000, 0, 0}));
    }

    void writeGeneralReachesDomainsWithoutOwnValues_data()
    {
        QTest::addColumn<int>("domain");
        QTest::newRow("general") << 0;
        QTest::newRow("unnamed") << 17;
    }
    void writeGeneralReachesDomainsWithoutOwnValues()
    {
        QFETCH(int, domain);
        // Light gets all four values of its own, so the general write that follows cannot show
        // through in any of them.
        writeFadeDefaults(FadeDomain::Light, FadeDefaults{50, 60, 70, 80});
        // 17 names no domain, so the write goes to the general keys exactly as 0 does.
        writeFadeDefaults(FadeDomain(domain), FadeDefaults{1, 2, 3, 4});
        QCOMPARE(QSettings().value(QStringLiteral("fade/default/defaultDelayOutMs")).toInt(), 4);
        QCOMPARE(readGeneralFadeDefaults(), (FadeDefaults{1, 2, 3, 4}));
        QCOMPARE(readFadeDefaults(FadeDomain::Automation), (FadeDefaults{1, 2, 3, 4}));
        QCOMPARE(readFadeDefaults(FadeDomain::Light), (FadeDefaults{50, 60, 70, 80}));
    }

    void badStoredTimes()
    {
        QSettings settings;
        settings.setValue(QStringLiteral("fade/default/defaultFadeOutMs"), QStringLiteral("slow"));
        settings.setValue(QStringLiteral("fade/video/defaultFadeInMs"), QStringLiteral("abc"));
        settings.setValue(QStringLiteral("fade/video/defaultDelayInMs"), -40);
        // "slow" is not a number, so the built-in 1000 takes its place.
        QCOMPARE(readGeneralFadeDefaults(), (FadeDefaults{1000, 1000, 0, 0}));
        // "abc" falls through to the general fade in, which is unset and gives 1000, and the
        // stored -40 never comes out as a negative delay.
        QCOMPARE(readFadeDefaults(FadeDomain::Video), (FadeDefaults{1000, 1000, 0, 0}));
    }

    void timesPersistOnDisk()
    {
        writeFadeDefaults(FadeDomain::Automation, FadeDefaults{1200, 3400, 560, 78});
        QSettings settings;
        // QSettings may delay its writes, so they are forced out before the file is opened
        // separately.
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
        QFile file(settings.fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // In the INI format the first part of a key becomes the section and further slashes become
        // backslashes, so fade/automation/defaultFadeInMs is stored as automation\defaultFadeInMs
        // under [fade].
        QVERIFY2(text.contains("[fade]"), text.constData());
        QVERIFY2(text.contains("automation\\defaultFadeInMs=1200"), text.constData());
        QVERIFY2(text.contains("automation\\defaultDelayOutMs=78"), text.constData());
    }
};

ORV_TEST_MAIN(TestFadeCurves)
#include "tst_fadecurves.moc"
