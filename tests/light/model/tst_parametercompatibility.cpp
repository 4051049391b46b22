/*
 * Table-driven checks of how parameter names are reduced to a shared key, and of the key-to-name
 * map built from a mode's parameters and channels. Qt Test runs each slot once per row filled in
 * by its _data partner. Expected maps are written as text lines, which describe() produces from
 * the real result.
 */
#include "OrvTest.h"

#include "TestFixtureDefinitions.h"
#include "light/model/FixtureMode.h"
#include "light/model/ParameterCompatibility.h"
#include "light/model/ParameterType.h"

using namespace Orvalis::Light;
using TestFixtureDefinitions::parameter;

namespace {

FixtureChannel channel(const QString &name, const QString &parameterName)
{
    FixtureChannel result;
    result.name = name;
    result.parameterName = parameterName;
    return result;
}

// "key=name", sorted.
QStringList describe(const QHash<QString, QString> &map)
{
    QStringList lines;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        lines.append(it.key() + u'=' + it.value());
    // QHash iterates in no fixed order, so unsorted lines could differ between runs. Expected
    // lists in the rows must be in sorted order too.
    lines.sort();
    return lines;
}

} // namespace

// Lets a FixtureMode be a test data column. The macro specialises a Qt template, so it has to stay
// at global scope, ahead of the first use.
Q_DECLARE_METATYPE(FixtureMode)

// Which parameter names stand for the same parameter when a fixture
// changes type, and the names a mode offers for them.
class TestParameterCompatibility : public QObject
{
    Q_OBJECT
private slots:
    void parameterCompatibilityKey_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");

        QTest::newRow("dimmer") << "Dimmer" << "dimmer";
        QTest::newRow("intensity") << "Intensity" << "dimmer";
        QTest::newRow("french intensity, any case") << "INTENSITE" << "dimmer";
        QTest::newRow("shutter folds into strobe") << " Shutter " << "strobe";
        QTest::newRow("strobe") << "strobe" << "strobe";
        QTest::newRow("rouge") << "Rouge" << "red";
        QTest::newRow("vert") << "vert" << "green";
        QTest::newRow("bleu") << "Bleu" << "blue";
        QTest::newRow("blanc") << "blanc" << "white";
        QTest::newRow("pan") << "PAN" << "pan";
        // A shared first word is not enough to match: the whole name decides.
        QTest::newRow("pan fine stays apart") << "Pan Fine" << "pan fine";
        QTest::newRow("amber") << "ambre" << "amber";
        QTest::newRow("prism") << "Prism" << "prism";
        QTest::newRow("virtual dimmer is not the dimmer") << "Virtual Dimmer" << "virtual dimmer";
        // Outer spaces go, the inner one stays.
        QTest::newRow("unknown name, lower case") << "  Colour Temp " << "colour temp";
        QTest::newRow("blank") << "   " << "";
    }
    void parameterCompatibilityKey()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        // Qualified because the slot of the same name would otherwise hide the function under
        // test.
        QCOMPARE(Orvalis::Light::parameterCompatibilityKey(name), key);
    }

    void parameterCompatibilityMap_data()
    {
        QTest::addColumn<FixtureMode>("mode");
        QTest::addColumn<QStringList>("map");

        FixtureMode parameters;
        parameters.parameters = {parameter("Intensity"), parameter("Red", 2), parameter("Shutter", 3)};
        QTest::newRow("parameters") << parameters << QStringList{"dimmer=Intensity", "red=Red", "strobe=Shutter"};

        // "Dimmer" and "Intensity" both give the key dimmer, and the earlier one is kept. The
        // "Shutter" channel loses strobe to the "Strobe" parameter, while "Pan" has a key of its
        // own and is added.
        FixtureMode firstWins;
        firstWins.parameters = {parameter("Dimmer"), parameter("Intensity", 2), parameter("Strobe", 3)};
        firstWins.channels = {channel("Shutter", QString()), channel("Pan", QString())};
        QTest::newRow("the first name of a key wins, parameters before channels")
            << firstWins << QStringList{"dimmer=Dimmer", "pan=Pan", "strobe=Strobe"};

        // "Ch 1" is listed under its parameter name. For "Rouge" that name is only spaces, which
        // counts as blank, so the channel name is used and gives red.
        FixtureMode channelsOnly;
        channelsOnly.channels = {channel("Ch 1", "Intensite"), channel("Rouge", "  "), channel("", ""),
                                 channel("Ch 4", "Tilt")};
        QTest::newRow("channels: parameter name, else channel name; blanks add nothing")
            << channelsOnly << QStringList{"dimmer=Intensite", "red=Rouge", "tilt=Tilt"};

        QTest::newRow("empty mode") << FixtureMode() << QStringList();
    }
    void parameterCompatibilityMap()
    {
        QFETCH(FixtureMode, mode);
        QFETCH(QStringList, map);
        QCOMPARE(describe(Orvalis::Light::parameterCompatibilityMap(mode)), map);
    }
};

ORV_TEST_MAIN(TestParameterCompatibility)
#include "tst_parametercompatibility.moc"
