/*
 * Covers the rules that decide which parameters fade, which count as intensity, and which time a
 * fade gets when none is usable. The parameter tests show that fading and intensity are separate
 * questions answered from the same name. The time tests check the returned value first and the
 * optional debug line afterwards. That line depends on an environment variable and on logging
 * rules, both process-wide, so they are reset after each row.
 */
#include "OrvTest.h"

#include "LogCapture.h"

#include "light/render/LightFadeRules.h"

#include <QLoggingCategory>

#include <limits>

using namespace Orvalis::Light;

class TestLightFadeRules : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after every data row. Without it the variable set by the "both on" row
    // would still be set in the "variable unset" row.
    void cleanup()
    {
        qunsetenv("ORVALIS_DEBUG_FADE");
        QLoggingCategory::setFilterRules(QString());
    }

    void parameterKinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fadeable");
        QTest::addColumn<bool>("intensity");

        const char *fadeable[] = {"Dimmer", "Pan", "Tilt", "Red", "Green", "Blue", "White", "Amber", "UV",
                                  "Cyan", "Magenta", "Yellow", "Zoom", "Focus", "Iris", "Frost", "Prism",
                                  "GoboRotate"};
        // Of these names only Dimmer is an intensity as well, so that column is worked out from
        // the name instead of being listed.
        for (const char *name : fadeable)
            QTest::newRow(name) << QString::fromLatin1(name) << true << (qstrcmp(name, "Dimmer") == 0);

        QTest::newRow("blanks and case") << " dimmer " << true << true;
        QTest::newRow("alias of dimmer") << "intensity" << true << true;
        QTest::newRow("French alias of dimmer") << "INTENSITÉ" << true << true;
        QTest::newRow("alias of goborotate") << "gobo rotate" << true << false;
        QTest::newRow("French colour") << "jaune" << true << false;
        // Strobe and shutter are intensities that do not fade, so neither answer can be derived
        // from the other.
        QTest::newRow("strobe jumps") << "Strobe" << false << true;
        QTest::newRow("shutter jumps") << "Shutter" << false << true;
        QTest::newRow("French shutter") << "obturateur" << false << true;
        // Names are matched whole after cleaning: containing "dimmer" or "pan" is not enough, and
        // a fine channel does not inherit its coarse channel's ability to fade.
        QTest::newRow("virtual dimmer") << "Virtual Dimmer" << false << false;
        QTest::newRow("pan fine") << "Pan Fine" << false << false;
        QTest::newRow("tilt fine") << "tilt fine" << false << false;
        QTest::newRow("focus fine") << "Focus Fine" << false << false;
        QTest::newRow("gobo") << "Gobo" << false << false;
        QTest::newRow("colour wheel") << "Color Wheel" << false << false;
        QTest::newRow("unknown") << "Dimmer2" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void parameterKinds()
    {
        QFETCH(QString, name);
        QTEST(isFadeableParameter(name), "fadeable");
        QTEST(isIntensityParameter(name), "intensity");
    }

    // Any time above zero is returned as it is, even 1 ms; zero and everything below become 1000
    // ms. The two limits of int are included to show that the extremes follow the same rule.
    void fadeTime_data()
    {
        QTest::addColumn<int>("raw");
        QTest::addColumn<int>("expected");

        QTest::newRow("1 ms kept") << 1 << 1;
        QTest::newRow("positive kept") << 2500 << 2500;
        QTest::newRow("largest kept") << std::numeric_limits<int>::max() << std::numeric_limits<int>::max();
        QTest::newRow("zero") << 0 << 1000;
        QTest::newRow("negative") << -5 << 1000;
        QTest::newRow("smallest") << std::numeric_limits<int>::min() << 1000;
    }
    void fadeTime()
    {
        QFETCH(int, raw);
        QTEST(fadeTimeOrFallback(raw, QStringLiteral("in")), "expected");
    }

    // The fallback line is written only with the variable set and the
    // category's debug output on, and only when the fallback is taken.
    void fallbackDebugLine_data()
    {
        QTest::addColumn<bool>("variable");
        QTest::addColumn<bool>("debugOn");
        QTest::addColumn<int>("raw");
        QTest::addColumn<QStringList>("lines");

        // The blanks after each "=" are the ones QDebug puts between streamed items, so changing
        // how the line is streamed changes this text.
        const QStringList line = {QStringLiteral("[LightFadeTimeFallback] phase= out rawMs= -5 fallbackMs= 1000")};
        QTest::newRow("both on") << true << true << -5 << line;
        // With both switches on but a usable time of 5 ms, nothing may be logged.
        QTest::newRow("time given") << true << true << 5 << QStringList();
        QTest::newRow("variable unset") << false << true << -5 << QStringList();
        QTest::newRow("debug off") << true << false << -5 << QStringList();
    }
    void fallbackDebugLine()
    {
        QFETCH(bool, variable);
        QFETCH(bool, debugOn);
        QFETCH(int, raw);
        if (variable)
            qputenv("ORVALIS_DEBUG_FADE", "1");
        // The rule is set explicitly either way, so the result does not depend on the category's
        // default.
        QLoggingCategory::setFilterRules(debugOn ? QStringLiteral("orvalis.light.debug=true")
                                                 : QStringLiteral("orvalis.light.debug=false"));
        LogCapture log;
        // The return value is ignored, as fadeTime() already checks it; only the logged line
        // counts here.
        fadeTimeOrFallback(raw, QStringLiteral("out"));
        QTEST(log.debugLines(), "lines");
    }
};

ORV_TEST_MAIN(TestLightFadeRules)
#include "tst_lightfaderules.moc"
