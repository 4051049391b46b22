/*
 * Pins down the text functions around ParameterType: parsing a name into a type, bringing a name
 * to its canonical form and choosing the text to display. A loop sends the types to text and back,
 * and two data tables cover aliases and display names. Parsing and canonicalising answer
 * independently, so a word can be unknown as a type and still have a canonical name, which is why
 * the larger table expects one result from each.
 */
#include "OrvTest.h"

#include "light/model/ParameterType.h"

using namespace Orvalis::Light;

// Lets ParameterType be a test data column. It stands at global scope because the macro
// specialises a Qt template.
Q_DECLARE_METATYPE(Orvalis::Light::ParameterType)

namespace {

// Takes a plain int so that values outside the enum, such as 28 and -1, can be passed as well.
QString typeText(int value)
{
    return parameterTypeToString(static_cast<ParameterType>(value));
}

} // namespace

class TestParameterType : public QObject
{
    Q_OBJECT
private slots:
    void everyTypeRoundTripsByName()
    {
        // Relies on the enum running from 0 without gaps. Two types with the same text would fail
        // here, since a text parses back to a single value.
        for (int value = 0; value < ParameterTypeCount; ++value) {
            const QString text = typeText(value);
            QCOMPARE(static_cast<int>(parameterTypeFromString(text)), value);
            QCOMPARE(static_cast<int>(parameterTypeFromString(QLatin1String("  ") + text.toUpper() + QLatin1String("\t"))), value);
            // Intensity and Dimmer meet under one canonical name.
            QCOMPARE(canonicalParameterName(text), value == 0 ? QStringLiteral("Dimmer") : text);
        }
        // These fixed numbers hold the order of the enum; the loop alone would not notice two
        // types trading places. Beyond either end the text is Custom.
        QCOMPARE(typeText(0), QStringLiteral("Intensity"));
        QCOMPARE(typeText(2), QStringLiteral("Virtual Dimmer"));
        QCOMPARE(typeText(20), QStringLiteral("GoboRotate"));
        QCOMPARE(typeText(27), QStringLiteral("Custom"));
        QCOMPARE(typeText(28), QStringLiteral("Custom"));
        QCOMPARE(typeText(-1), QStringLiteral("Custom"));
    }

    void parsesAndCanonicalises_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<ParameterType>("type");
        QTest::addColumn<QString>("canonical");

        // Type and canonical name may disagree: Intensité parses as Custom but leads to Dimmer,
        // and Pan Fine parses as Pan yet keeps its suffix in the canonical name.
        const struct
        {
            const char *row;
            const char *name;
            ParameterType type;
            const char *canonical;
        } rows[] = {
            {"french alias, capitals, blanks", "  ROUGE  ", ParameterType::Red, "Red"},
            {"intensité is a name only", "Intensité", ParameterType::Custom, "Dimmer"},
            {"intensité in capitals", "INTENSITÉ", ParameterType::Custom, "Dimmer"},
            {"intensite without accent", "intensite", ParameterType::Custom, "Dimmer"},
            {"intensity", "INTENSITY", ParameterType::Intensity, "Dimmer"},
            {"pan fine", "Pan Fine", ParameterType::Pan, "Pan Fine"},
            {"tilt fine", "tilt fine", ParameterType::Tilt, "Tilt Fine"},
            {"focus fine", "FOCUS FINE", ParameterType::Focus, "Focus Fine"},
            {"gobo rotate with blank", "Gobo Rotate", ParameterType::GoboRotate, "GoboRotate"},
            {"gobo rotate with underscore", "Gobo_Rotate", ParameterType::Custom, "Gobo_Rotate"},
            {"color wheel", "Color Wheel", ParameterType::ColorWheel, "ColorWheel"},
            {"roue de couleur", "Roue de couleur", ParameterType::Custom, "ColorWheel"},
            {"roue couleur", "roue couleur", ParameterType::Custom, "ColorWheel"},
            {"obturateur", "Obturateur", ParameterType::Custom, "Shutter"},
            {"netteté", "Netteté", ParameterType::Custom, "Focus"},
            {"nettete", "nettete", ParameterType::Custom, "Focus"},
            {"virtualdimmer", "VirtualDimmer", ParameterType::VirtualDimmer, "Virtual Dimmer"},
            {"letter r", "r", ParameterType::Red, "Red"},
            {"letter g", "G", ParameterType::Green, "Green"},
            {"letter v", "v", ParameterType::Green, "Green"},
            {"letter b", "b", ParameterType::Blue, "Blue"},
            {"letter w is nothing", "w", ParameterType::Custom, "w"},
            {"letter a is nothing", "A", ParameterType::Custom, "A"},
            {"verte", "verte", ParameterType::Green, "Green"},
            {"bleu", "Bleu", ParameterType::Blue, "Blue"},
            {"blanche", "blanche", ParameterType::White, "White"},
            {"ambre", "ambre", ParameterType::Amber, "Amber"},
            {"jaune", "Jaune", ParameterType::Yellow, "Yellow"},
            {"custom with blanks", " Custom ", ParameterType::Custom, "Custom"},
            {"free name keeps its case", "  Haze Level ", ParameterType::Custom, "Haze Level"},
            {"blank", "   ", ParameterType::Custom, ""},
            {"empty", "", ParameterType::Custom, ""},
        };
        // Names with accents, such as Netteté, need fromUtf8(): read as Latin-1, each accented
        // letter would turn into two characters.
        for (const auto &r : rows)
            QTest::newRow(r.row) << QString::fromUtf8(r.name) << r.type << QString::fromUtf8(r.canonical);
    }

    void parsesAndCanonicalises()
    {
        QFETCH(QString, name);
        QFETCH(ParameterType, type);
        QFETCH(QString, canonical);

        QCOMPARE(parameterTypeFromString(name), type);
        QCOMPARE(canonicalParameterName(name), canonical);
        // A canonical name must map to itself, or applying the function twice would give a
        // different name.
        QCOMPARE(canonicalParameterName(canonical), canonical);
    }

    void displayName_data()
    {
        QTest::addColumn<ParameterType>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");

        // Custom shows the given name as it stands, blanks included, unlike
        // canonicalParameterName(), which trims it.
        QTest::newRow("custom shows its name untrimmed") << ParameterType::Custom << " Haze " << " Haze ";
        QTest::newRow("custom without name") << ParameterType::Custom << "" << "Custom";
        QTest::newRow("other kinds show the kind") << ParameterType::Red << "rouge" << "Red";
        QTest::newRow("virtual dimmer") << ParameterType::VirtualDimmer << "" << "Virtual Dimmer";
    }

    void displayName()
    {
        QFETCH(ParameterType, type);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(parameterDisplayName(type, name), expected);
    }
};

ORV_TEST_MAIN(TestParameterType)
#include "tst_parametertype.moc"
