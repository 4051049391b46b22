/*
 * Checks how rendered values are looked up by fixture and parameter, and how the shared engine
 * limits its global settings. The lookup is tested on a hand-made list and then through the
 * engine, whose last render is replaced by test lists. The engine tests work on the one instance
 * that instance() returns, so each puts back what it changed before it ends.
 */
#include "OrvTest.h"

#include "light/render/LightRenderEngine.h"

#include <limits>

using namespace Orvalis::Light;

namespace {
// The other fields keep their defaults, as the lookup tests here depend on names and the final
// value alone.
RenderedLightValue valueOf(const QString &fixture, const QString &parameter, double finalValue)
{
    RenderedLightValue v;
    v.fixtureUuid = fixture;
    v.parameterName = parameter;
    v.finalValue = finalValue;
    return v;
}
} // namespace

class TestLightRenderEngine : public QObject
{
    Q_OBJECT
private slots:
    void lookupByMergeKey_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<double>("expected");

        QTest::newRow("exact") << "f1" << "Dimmer" << 0.25;
        QTest::newRow("parameter in lower case") << "f1" << "dimmer" << 0.25;
        QTest::newRow("blanks and upper case") << "  f1 " << " DIMMER " << 0.25;
        // The parameter ignores case and the fixture id does not, so F1 is not found although f1
        // is in the list. The answer -1 means absent, which keeps it apart from a stored 0.
        QTest::newRow("uuid keeps its case") << "F1" << "Dimmer" << -1.0;
        QTest::newRow("stored with blanks, asked trimmed") << "f2" << "pan" << 0.0;
        QTest::newRow("first of two with one key") << "f3" << "Tilt" << 0.5;
        QTest::newRow("absent") << "f9" << "Dimmer" << -1.0;
    }
    void lookupByMergeKey()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, parameter);
        QFETCH(double, expected);
        // The last two entries differ only in the case of the parameter and so have one key; the
        // earlier one, 0.5, must be the answer.
        const QList<RenderedLightValue> values{valueOf(QStringLiteral("f1"), QStringLiteral("Dimmer"), 0.25),
                                               valueOf(QStringLiteral(" f2 "), QStringLiteral("Pan "), 0.0),
                                               valueOf(QStringLiteral("f3"), QStringLiteral("tilt"), 0.5),
                                               valueOf(QStringLiteral("f3"), QStringLiteral("Tilt"), 0.9)};
        QCOMPARE(LightOutputSnapshot::value(values, fixture, parameter), expected);
        QCOMPARE(LightOutputSnapshot::value({}, fixture, parameter), -1.0);
    }

    void engineReadsTheLastRender()
    {
        LightRenderEngine *engine = LightRenderEngine::instance();
        QCOMPARE(LightRenderEngine::instance(), engine);
        // The first list feeds playbackValue(), the second renderedValues(). They hold 0.4 and 0.2
        // for the same key, so a mix-up would show.
        engine->setLastRenderForTesting({valueOf(QStringLiteral("f1"), QStringLiteral("Dimmer"), 0.4),
                                         valueOf(QStringLiteral("f2"), QStringLiteral("Dimmer"), -0.5)},
                                        {valueOf(QStringLiteral("f1"), QStringLiteral("Dimmer"), 0.2)});
        QCOMPARE(engine->playbackValue(QStringLiteral("f1"), QStringLiteral("dimmer")), 0.4);
        QCOMPARE(engine->playbackValue(QStringLiteral("f2"), QStringLiteral("Dimmer")), 0.0); // never negative
        QCOMPARE(engine->playbackValue(QStringLiteral("f3"), QStringLiteral("Dimmer")), 0.0);
        QCOMPARE(engine->renderedValues().values.size(), 1);
        QCOMPARE(engine->renderedValues().values.first().finalValue, 0.2);
        engine->setLastRenderForTesting({}, {});
    }

    void globalOutputSettings()
    {
        LightRenderEngine *engine = LightRenderEngine::instance();
        // Levels outside 0 to 1 are limited to the nearer end: 1.7 becomes 1 and -2 becomes 0.
        engine->setGrandMaster(1.7);
        QCOMPARE(engine->grandMaster(), 1.0);
        engine->setGrandMaster(-2);
        QCOMPARE(engine->grandMaster(), 0.0);
        engine->setGrandMaster(std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(engine->grandMaster(), 0.0);
        engine->setGrandMaster(0.5);
        QCOMPARE(engine->grandMaster(), 0.5);
        engine->setBlackout(true);
        QVERIFY(engine->isBlackout());
        engine->setBlackout(false);
        QVERIFY(!engine->isBlackout());
        // The instance is shared, so the master goes back to full for whatever runs next.
        engine->setGrandMaster(1.0);
    }
};

ORV_TEST_MAIN(TestLightRenderEngine)
#include "tst_lightrenderengine.moc"
