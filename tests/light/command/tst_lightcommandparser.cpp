/*
 * Pushes typed words and whole lines through LightCommandParser and compares what comes out. The
 * two tables do most of the work: one checks how a single word is classified and stored as a
 * token, the other sends a line through tokenize and then parse and compares the LightCommand with
 * the row. Each row must stream its values in the order and with the types of the columns declared
 * at the top of its table. Refused lines are compared by their exact message. The remaining cases
 * cover type names, splitting, the range fields and tokens whose parameter was changed after
 * tokenizing.
 */
#include "OrvTest.h"

#include "light/command/LightCommandParser.h"

#include <QElapsedTimer>

#include <cmath>

using namespace Orvalis::Light;

// Lets the two enums be used as data columns and read back with QFETCH.
Q_DECLARE_METATYPE(Orvalis::Light::LightCommandTokenType)
Q_DECLARE_METATYPE(Orvalis::Light::LightCommandType)

namespace {

using T = LightCommandTokenType;
using C = LightCommandType;

QList<int> span(int from, int to)
{
    // Both ends are included, and from greater than to gives an empty list, so descending
    // expectations are written out by hand. The counter has to step past to, which must therefore
    // stay below the largest int; the row that ends at 2147483647 lists its numbers instead.
    QList<int> numbers;
    for (int n = from; n <= to; ++n)
        numbers.append(n);
    return numbers;
}

// "Red=0.5 Green=0.2": names as carried, values to six significant digits.
QString assignmentsText(const QList<LightParameterAssignment> &assignments)
{
    // Order and repeats are kept, so the text also checks the order of the writes. A whole value
    // prints without decimals: 1.0 becomes "1".
    QStringList parts;
    for (const auto &assignment : assignments)
        parts.append(assignment.name + QLatin1Char('=') + QString::number(assignment.value, 'g', 6));
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestLightCommandParser : public QObject
{
    Q_OBJECT

private slots:
    // One word: its type, and what tokenize stores for it.
    void words_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<T>("type");
        // A word that is not a number must leave number at 0, and a word that is not a parameter
        // must leave the parameter text empty, so each row also checks the fields its type does
        // not use.
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("parameter");

        QTest::newRow("at") << "at" << T::At << 0 << "";
        QTest::newRow("At") << "At" << T::At << 0 << "";
        QTest::newRow("@") << "@" << T::At << 0 << "";
        QTest::newRow("please") << "please" << T::Please << 0 << "";
        QTest::newRow("thru") << "Thru" << T::Thru << 0 << "";
        QTest::newRow("fixture") << "fixture" << T::Fixture << 0 << "";
        QTest::newRow("update") << "update" << T::Update << 0 << "";
        // A sign directly followed by digits belongs to the number. The same sign standing alone
        // is an operator, as the rows for "+" and "-" show.
        QTest::newRow("+5") << "+5" << T::Number << 5 << "";
        QTest::newRow("-3") << "-3" << T::Number << -3 << "";
        // 2147483648 does not fit an int before the minus is applied, so the constant is formed as
        // a long long and then narrowed.
        QTest::newRow("int min") << "-2147483648" << T::Number << int(-2147483648LL) << "";
        QTest::newRow("+") << "+" << T::Plus << 0 << "";
        QTest::newRow("-") << "-" << T::Minus << 0 << "";
        // Not a number token, yet still usable as a level: the row "at decimal" in the parse table
        // reads the same text after AT.
        QTest::newRow("decimal") << "50.5" << T::Unknown << 0 << "";
        // One more than the largest int. The token becomes Unknown and its number stays 0; it is
        // neither wrapped nor clamped.
        QTest::newRow("beyond 32 bits") << "2147483648" << T::Unknown << 0 << "";
        QTest::newRow("sign only twice") << "+-1" << T::Unknown << 0 << "";
        QTest::newRow("hex") << "0x10" << T::Unknown << 0 << "";
        // The token type Palette exists, as typeNames shows, but the typed word does not produce
        // it.
        QTest::newRow("palette") << "PALETTE" << T::Unknown << 0 << "";
        // An alias: the stored parameter is the name that fixtures use, Dimmer, and not the typed
        // word.
        QTest::newRow("intensity") << "intensity" << T::Parameter << 0 << "Dimmer";
        QTest::newRow("gobo_rotate") << "gobo_rotate" << T::Parameter << 0 << "Gobo Rotate";
        QTest::newRow("TiltFine") << "TiltFine" << T::Parameter << 0 << "Tilt Fine";
        QTest::newRow("uv") << "uv" << T::Parameter << 0 << "UV";
        // An underscore joins the parts of a parameter word, as in gobo_rotate. A hyphen does not.
        QTest::newRow("gobo rotate spaced") << "gobo-rotate" << T::Unknown << 0 << "";
        // The second parameter of a kind on, numbered after an underscore.
        QTest::newRow("gobo_2") << "gobo_2" << T::Parameter << 0 << "Gobo 2";
        // The numbered form keeps GoboRotate in one piece, while the plain word gobo_rotate gives
        // "Gobo Rotate". The two names are not one text with a number added.
        QTest::newRow("GOBO_ROTATE_3") << "GOBO_ROTATE_3" << T::Parameter << 0 << "GoboRotate 3";
        QTest::newRow("intensity_2") << "intensity_2" << T::Parameter << 0 << "Dimmer 2";
        QTest::newRow("colorwheel") << "ColorWheel" << T::Parameter << 0 << "ColorWheel";
        QTest::newRow("colorwheel_12") << "COLORWHEEL_12" << T::Parameter << 0 << "ColorWheel 12";
        QTest::newRow("control") << "control" << T::Parameter << 0 << "Control";
        // Numbering begins at 2, because the first parameter of a kind is written without a
        // number. The rows below also refuse 0, four digits, a sign and a missing number, while
        // COLORWHEEL_12 above is accepted.
        QTest::newRow("first has no number") << "GOBO_1" << T::Unknown << 0 << "";
        QTest::newRow("number zero") << "GOBO_0" << T::Unknown << 0 << "";
        QTest::newRow("number of four digits") << "GOBO_1000" << T::Unknown << 0 << "";
        QTest::newRow("signed number") << "GOBO_+2" << T::Unknown << 0 << "";
        QTest::newRow("no number") << "GOBO_" << T::Unknown << 0 << "";
        QTest::newRow("no parameter word") << "PALETTE_2" << T::Unknown << 0 << "";
        QTest::newRow("number alone") << "_2" << T::Unknown << 0 << "";
    }
    void words()
    {
        QFETCH(QString, word);
        QFETCH(T, type);
        QFETCH(int, number);
        QFETCH(QString, parameter);

        // The same word is put through each entry point in turn, so classifyToken, isParameterWord
        // and tokenize cannot drift apart.
        QCOMPARE(LightCommandParser::classifyToken(word), type);
        QCOMPARE(LightCommandParser::isParameterWord(word), type == T::Parameter);
        const QList<LightCommandToken> tokens = LightCommandParser::tokenize(word);
        QCOMPARE(tokens.size(), 1);
        QCOMPARE(tokens.first().type, type);
        // The token's text is the whole word in upper case, even when the word is not recognised.
        // Error messages quote that form, for example NAN for nan.
        QCOMPARE(tokens.first().text, word.toUpper());
        QCOMPARE(tokens.first().number, number);
        QCOMPARE(tokens.first().parameter, parameter);
        if (type == T::Parameter)
            QCOMPARE(LightCommandParser::parameterDisplayName(word), parameter);
    }

    void typeNames()
    {
        QCOMPARE(lightCommandTokenTypeName(T::Number), QStringLiteral("Number"));
        QCOMPARE(lightCommandTokenTypeName(T::Palette), QStringLiteral("Palette"));
        QCOMPARE(lightCommandTokenTypeName(T::Update), QStringLiteral("Update"));
        QCOMPARE(lightCommandTokenTypeName(T::Unknown), QStringLiteral("Unknown"));
        // Values on both sides of the enum must give the fallback name, so the lookup has to check
        // the lower bound as well as the upper one.
        QCOMPARE(lightCommandTokenTypeName(static_cast<T>(99)), QStringLiteral("Unknown"));
        QCOMPARE(lightCommandTokenTypeName(static_cast<T>(-1)), QStringLiteral("Unknown"));
    }

    void tokenizeLine()
    {
        // Leading, trailing and repeated blanks produce no empty tokens, so exactly four remain.
        const auto tokens = LightCommandParser::tokenize(QStringLiteral("  1   thru 5 please "));
        QCOMPARE(tokens.size(), 4);
        QCOMPARE(tokens[0].type, T::Number);
        QCOMPARE(tokens[0].text, QStringLiteral("1"));
        QCOMPARE(tokens[0].number, 1);
        QCOMPARE(tokens[1].type, T::Thru);
        QCOMPARE(tokens[1].text, QStringLiteral("THRU"));
        QCOMPARE(tokens[2].number, 5);
        QCOMPARE(tokens[3].type, T::Please);
        QCOMPARE(tokens[3].text, QStringLiteral("PLEASE"));

        // Nothing but blanks, tabs and line breaks gives an empty list, not a single empty token.
        QVERIFY(LightCommandParser::tokenize(QString()).isEmpty());
        QVERIFY(LightCommandParser::tokenize(QStringLiteral(" \t\n  ")).isEmpty());
    }

    // A line through tokenize and parse: kind, numbers, writes and error.
    void parse_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<C>("type");
        QTest::addColumn<QList<int>>("fixtures");
        QTest::addColumn<QList<int>>("groups");
        QTest::addColumn<QString>("assignments");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("error");
        // A typed empty list for rows without targets, so that the streamed value matches the
        // column's type.
        const QList<int> none;

        // Numbers, ranges, + and -.
        QTest::newRow("thru") << "1 THRU 5 PLEASE" << C::SelectFixtures << span(1, 5) << none << "" << 0.0 << "";
        // A range may run downwards, and the numbers keep the order in which they were typed.
        QTest::newRow("thru down") << "5 THRU 1 PLEASE" << C::SelectFixtures << QList<int>{5, 4, 3, 2, 1} << none << "" << 0.0 << "";
        QTest::newRow("plus thru") << "1 + 3 THRU 5 PLEASE" << C::SelectFixtures << QList<int>{1, 3, 4, 5} << none << "" << 0.0 << "";
        // Repeats are kept in the parser's list: 2 and 3 appear twice here.
        QTest::newRow("overlapping ranges") << "1 THRU 3 + 2 THRU 4 PLEASE" << C::SelectFixtures << QList<int>{1, 2, 3, 2, 4} << none << "" << 0.0 << "";
        QTest::newRow("repeat") << "1 + 1 PLEASE" << C::SelectFixtures << QList<int>{1, 1} << none << "" << 0.0 << "";
        QTest::newRow("minus") << "1 THRU 10 - 5 PLEASE" << C::SelectFixtures << QList<int>{1, 2, 3, 4, 6, 7, 8, 9, 10} << none << "" << 0.0 << "";
        // Subtraction is applied to the whole selection at the end, not at the place where it is
        // typed. Adding 1 again afterwards does not bring it back, and the list ends up empty.
        QTest::newRow("subtraction wins") << "1 - 1 + 1 PLEASE" << C::Invalid << none << none << "" << 0.0 << "No fixture numbers remaining after subtraction";
        QTest::newRow("number after number") << "1 2 PLEASE" << C::Invalid << none << none << "" << 0.0 << "Nombre inattendu: 2";
        QTest::newRow("thru after plus") << "1 + THRU 5 PLEASE" << C::Invalid << none << none << "" << 0.0 << "THRU requires a number before it";
        QTest::newRow("thru last") << "1 THRU PLEASE" << C::Invalid << none << none << "" << 0.0 << "THRU requires a number after it";
        QTest::newRow("fixture") << "FIXTURE 5 PLEASE" << C::SelectFixtures << QList<int>{5} << none << "" << 0.0 << "";
        QTest::newRow("fixture alone") << "FIXTURE PLEASE" << C::Invalid << none << none << "" << 0.0 << "FIXTURE requires a number";

        // Levels after AT.
        QTest::newRow("at 50") << "1 AT 50 PLEASE" << C::SetDimmer << QList<int>{1} << none << "" << 0.5 << "";
        // Up to 100 a level is a percentage; from 101 it is a DMX value out of 255. So 100 gives
        // 1.0, while 101 drops to 101 / 255, about 0.396. The rows below show 300 held at 1.0 and
        // -5 held at 0.0.
        QTest::newRow("at 100") << "1 AT 100 PLEASE" << C::SetDimmer << QList<int>{1} << none << "" << 1.0 << "";
        QTest::newRow("at 101 is dmx") << "1 AT 101 PLEASE" << C::SetDimmer << QList<int>{1} << none << "" << 101.0 / 255.0 << "";
        QTest::newRow("at 300") << "1 AT 300 PLEASE" << C::SetDimmer << QList<int>{1} << none << "" << 1.0 << "";
        QTest::newRow("at -5") << "1 AT -5 PLEASE" << C::SetDimmer << QList<int>{1} << none << "" << 0.0 << "";
        QTest::newRow("at full") << "1 @ full PLEASE" << C::SetDimmer << QList<int>{1} << none << "" << 1.0 << "";
        QTest::newRow("at zero") << "1 AT ZERO PLEASE" << C::SetDimmer << QList<int>{1} << none << "" << 0.0 << "";
        // The token itself is Unknown, so the level has to be read from its text: 50.5 percent is
        // 0.505. In first place the same word is refused, as the next row shows.
        QTest::newRow("at decimal") << "1 AT 50.5 PLEASE" << C::SetDimmer << QList<int>{1} << none << "" << 0.505 << "";
        QTest::newRow("decimal first") << "50.5 PLEASE" << C::Invalid << none << none << "" << 0.0 << "Token inconnu: 50.5";
        QTest::newRow("at please") << "1 AT PLEASE" << C::Invalid << none << none << "" << 0.0 << "Valeur invalide: PLEASE";
        QTest::newRow("at nan") << "1 AT nan PLEASE" << C::Invalid << none << none << "" << 0.0 << "Valeur invalide: NAN";

        // Parameter words.
        QTest::newRow("red alone") << "1 RED PLEASE" << C::SetParameters << QList<int>{1} << none << "Red=1" << 1.0 << "";
        // GOBO_2 and GOBO are separate parameters and keep their typed order. The value column
        // follows the first assignment, 0.4.
        QTest::newRow("numbered gobo") << "1 GOBO_2 40 GOBO 10 PLEASE" << C::SetParameters << QList<int>{1} << none << "Gobo 2=0.4 Gobo=0.1" << 0.4 << "";
        QTest::newRow("red green") << "1 RED 50 GREEN 20 PLEASE" << C::SetParameters << QList<int>{1} << none << "Red=0.5 Green=0.2" << 0.5 << "";
        // A level typed after parameter words is added as a Dimmer assignment at the end, so the
        // command's value stays that of Red, 0.2.
        QTest::newRow("level after words") << "1 RED 20 AT 50 PLEASE" << C::SetParameters << QList<int>{1} << none << "Red=0.2 Dimmer=0.5" << 0.2 << "";
        // A bare word means full when PLEASE follows it, but before AT it is reported as missing
        // its value.
        QTest::newRow("red at") << "1 RED AT 50 PLEASE" << C::Invalid << none << none << "" << 0.0 << "Valeur manquante pour Red";
        QTest::newRow("red thru") << "1 RED THRU PLEASE" << C::Invalid << none << none << "" << 0.0 << "Valeur invalide pour Red: THRU";

        // Groups.
        QTest::newRow("fixture and group") << "1 GROUP 2 PLEASE" << C::SelectFixtures << QList<int>{1} << QList<int>{2} << "" << 0.0 << "";
        QTest::newRow("fixture and group at") << "1 GROUP 2 AT 50 PLEASE" << C::SetDimmer << QList<int>{1} << QList<int>{2} << "" << 0.5 << "";
        QTest::newRow("group number last") << "1 GROUP PLEASE" << C::Invalid << none << none << "" << 0.0 << "GROUP requires a number after it";
        // After GROUP, numbers may follow one another without a plus. Among fixtures the same
        // spelling is refused, as in "1 2 PLEASE".
        QTest::newRow("groups") << "GROUP 1 2 PLEASE" << C::SelectGroups << none << QList<int>{1, 2} << "" << 0.0 << "";
        QTest::newRow("groups plus") << "GROUP 1 + 2 GROUP 3 PLEASE" << C::SelectGroups << none << QList<int>{1, 2, 3} << "" << 0.0 << "";
        QTest::newRow("group at") << "GROUP 1 AT 50 PLEASE" << C::SetDimmer << none << QList<int>{1} << "" << 0.5 << "";
        QTest::newRow("group minus") << "GROUP 1 - 2 PLEASE" << C::Invalid << none << none << "" << 0.0 << "Token inattendu dans GROUP: -";
        QTest::newRow("group without number") << "GROUP PLEASE" << C::Invalid << none << none << "" << 0.0 << "No group number specified";
        // The missing PLEASE is reported ahead of the missing group number. "AT" and "1 AT" below
        // behave the same way.
        QTest::newRow("group last") << "GROUP" << C::Invalid << none << none << "" << 0.0 << "PLEASE manquant";

        // The current selection.
        QTest::newRow("selection at") << "AT 80 PLEASE" << C::SetDimmer << none << none << "" << 0.8 << "";
        // Both target lists are empty and the line is still valid, because it writes to the
        // current selection. The test body checks useCurrentSelection for such rows.
        QTest::newRow("selection blue") << "BLUE 30 PLEASE" << C::SetParameters << none << none << "Blue=0.3" << 0.3 << "";
        QTest::newRow("selection then number") << "AT 80 1 PLEASE" << C::Invalid << none << none << "" << 0.0 << "Token inattendu: 1";
        QTest::newRow("at last") << "AT" << C::Invalid << none << none << "" << 0.0 << "PLEASE manquant";
        QTest::newRow("at no value") << "1 AT" << C::Invalid << none << none << "" << 0.0 << "PLEASE manquant";

        // CLEAR and words of no form.
        QTest::newRow("clear") << "CLEAR PLEASE" << C::ClearCommandLine << none << none << "" << 0.0 << "";
        QTest::newRow("clear selection") << "CLEAR SELECTION PLEASE" << C::ClearSelection << none << none << "" << 0.0 << "";
        QTest::newRow("clear programmer") << "clear programmer please" << C::ClearProgrammer << none << none << "" << 0.0 << "";
        // A second word other than SELECTION or PROGRAMMER is passed over here, and the line
        // counts as a plain CLEAR.
        QTest::newRow("clear 5") << "CLEAR 5 PLEASE" << C::ClearCommandLine << none << none << "" << 0.0 << "";
        QTest::newRow("store") << "STORE 1 PLEASE" << C::Invalid << none << none << "" << 0.0 << "Token inconnu: STORE";
        QTest::newRow("update inside") << "1 UPDATE PLEASE" << C::Invalid << none << none << "" << 0.0 << "Token inattendu: UPDATE";
        QTest::newRow("please alone") << "PLEASE" << C::Invalid << none << none << "" << 0.0 << "Token inconnu: PLEASE";
        QTest::newRow("no please") << "1 AT 50" << C::Invalid << none << none << "" << 0.0 << "PLEASE manquant";
        QTest::newRow("empty") << "" << C::Invalid << none << none << "" << 0.0 << "Empty command";
        // Everything after PLEASE is ignored, even words that would be errors before it, such as a
        // number directly after a number.
        QTest::newRow("after please unread") << "1 AT 50 PLEASE 2 2 STORE AT" << C::SetDimmer << QList<int>{1} << none << "" << 0.5 << "";

        // A level before the parameter words is written first, as Dimmer.
        QTest::newRow("level before words") << "1 AT 50 RED 20 PLEASE" << C::SetParameters << QList<int>{1} << none << "Dimmer=0.5 Red=0.2" << 0.5 << "";
        QTest::newRow("selection level before words") << "AT 50 RED 20 PLEASE" << C::SetParameters << none << none << "Dimmer=0.5 Red=0.2" << 0.5 << "";
        // RED has no number and PLEASE follows, so it is written as full after the Dimmer level.
        QTest::newRow("group level before words") << "GROUP 3 AT 50 RED PLEASE" << C::SetParameters << none << QList<int>{3} << "Dimmer=0.5 Red=1" << 0.5 << "";

        // THRU while subtracting subtracts the whole range.
        QTest::newRow("minus thru") << "1 THRU 10 - 3 THRU 5 PLEASE" << C::SelectFixtures << QList<int>{1, 2, 6, 7, 8, 9, 10} << none << "" << 0.0 << "";
        // The range 9 down to 7 is removed as a whole, and the 8 added afterwards stays removed,
        // which leaves 1 to 6 and 10.
        QTest::newRow("minus thru down") << "1 THRU 10 - 9 THRU 7 + 8 PLEASE" << C::SelectFixtures << QList<int>{1, 2, 3, 4, 5, 6, 10} << none << "" << 0.0 << "";
        QTest::newRow("minus all by thru") << "2 THRU 4 - 1 THRU 5 PLEASE" << C::Invalid << none << none << "" << 0.0 << "No fixture numbers remaining after subtraction";

        // THRU spans are bounded.
        QTest::newRow("widest span") << "1 THRU 10000 PLEASE" << C::SelectFixtures << span(1, 10000) << none << "" << 0.0 << "";
        // Both ends count, so 1 to 10001 is 10001 numbers, one more than a range may hold.
        QTest::newRow("span too wide") << "1 THRU 10001 PLEASE" << C::Invalid << none << none << "" << 0.0 << "Plage THRU trop grande: 1 a 10001";
        QTest::newRow("span too wide down") << "10001 THRU 1 PLEASE" << C::Invalid << none << none << "" << 0.0 << "Plage THRU trop grande: 10001 a 1";
        // This range holds 2^32 numbers, more than an int can express, so its width has to be
        // worked out in a wider type before it is compared with the limit.
        QTest::newRow("span of the whole range") << "-2147483648 THRU 2147483647 PLEASE" << C::Invalid << none << none << "" << 0.0 << "Plage THRU trop grande: -2147483648 a 2147483647";
        QTest::newRow("subtracted span too wide") << "1 - 1 THRU 2000000 PLEASE" << C::Invalid << none << none << "" << 0.0 << "Plage THRU trop grande: 1 a 2000000";
        // The range ends at the largest int, so walking it must stop without stepping past the
        // last number.
        QTest::newRow("span at the top") << "2147483640 THRU 2147483647 PLEASE" << C::SelectFixtures << QList<int>{2147483640, 2147483641, 2147483642, 2147483643, 2147483644, 2147483645, 2147483646, 2147483647} << none << "" << 0.0 << "";

        // A command selects at most 10000 numbers and subtracts at most
        // 10000, every number of its ranges counted, repeats included.
        const QString tooMany = QStringLiteral("Too many fixture numbers: a command selects and subtracts at most 10000 each (THRU ranges counted whole)");
        // The expected list for "1 THRU 10000 - 5": removeOne takes out the single 5 and leaves
        // the order alone.
        QList<int> allBut5 = span(1, 10000);
        allBut5.removeOne(5);
        QTest::newRow("two ranges at the total") << "1 THRU 5000 + 5001 THRU 10000 PLEASE" << C::SelectFixtures << span(1, 10000) << none << "" << 0.0 << "";
        // Neither range is too wide by itself. Together they hold 5000 + 5001 = 10001 numbers, one
        // over the total.
        QTest::newRow("two ranges past the total") << "1 THRU 5000 + 5001 THRU 10001 PLEASE" << C::Invalid << none << none << "" << 0.0 << tooMany;
        // Only 10000 different numbers are named, but each walk through the range counts, which
        // makes 20000.
        QTest::newRow("a range walked twice") << "1 THRU 10000 + 1 THRU 10000 @ FULL PLEASE" << C::Invalid << none << none << "" << 0.0 << tooMany;
        QTest::newRow("a number past a full range") << "1 THRU 10000 + 10001 PLEASE" << C::Invalid << none << none << "" << 0.0 << tooMany;
        // Selected and subtracted numbers are counted apart, so a full selection of 10000 still
        // leaves room for a subtraction.
        QTest::newRow("the total and a subtraction") << "1 THRU 10000 - 5 PLEASE" << C::SelectFixtures << allBut5 << none << "" << 0.0 << "";
        // The subtracted side has its own total: two ranges of 10000 each exceed it, although only
        // four numbers are selected.
        QTest::newRow("subtractions past the total") << "1 THRU 4 - 1 THRU 10000 - 10001 THRU 20000 PLEASE" << C::Invalid << none << none << "" << 0.0 << tooMany;

        // A number beyond 32 bits where a fixture or group number is read
        // is refused by name, never read as another number.
        const QString beyond = QStringLiteral("Number out of range: %1 (from -2147483648 to 2147483647)");
        QTest::newRow("beyond int after thru") << "1 THRU 99999999999 @ FULL PLEASE" << C::Invalid << none << none << "" << 0.0 << beyond.arg("99999999999");
        QTest::newRow("beyond int after plus") << "2 THRU 4 + 2147483648 AT 50 PLEASE" << C::Invalid << none << none << "" << 0.0 << beyond.arg("2147483648");
        QTest::newRow("beyond int subtracted") << "1 THRU 4 - 99999999999 PLEASE" << C::Invalid << none << none << "" << 0.0 << beyond.arg("99999999999");
        QTest::newRow("beyond int first") << "-2147483649 PLEASE" << C::Invalid << none << none << "" << 0.0 << beyond.arg("-2147483649");
        // 4294967297 is 2^32 + 1, which would turn into fixture 1 if it were cut down to 32 bits.
        // It must be refused, and the message keeps the typed sign.
        QTest::newRow("beyond int after fixture") << "FIXTURE +4294967297 PLEASE" << C::Invalid << none << none << "" << 0.0 << beyond.arg("+4294967297");
        QTest::newRow("beyond int group") << "GROUP 1 4294967297 PLEASE" << C::Invalid << none << none << "" << 0.0 << beyond.arg("4294967297");
        QTest::newRow("beyond int group in fixtures") << "1 GROUP 99999999999 PLEASE" << C::Invalid << none << none << "" << 0.0 << beyond.arg("99999999999");
        QTest::newRow("beyond int on the selection") << "AT 50 99999999999 PLEASE" << C::Invalid << none << none << "" << 0.0 << beyond.arg("99999999999");
        // Thirty digits are typed, and the message quotes the first twenty followed by an
        // ellipsis.
        QTest::newRow("long digits shortened") << "1 + 123456789012345678901234567890 PLEASE" << C::Invalid << none << none << "" << 0.0 << beyond.arg(QStringLiteral("12345678901234567890\u2026"));
        QTest::newRow("beyond int after please unread") << "1 PLEASE 99999999999" << C::SelectFixtures << QList<int>{1} << none << "" << 0.0 << "";
        // CLEAR does not read a fixture number, so the oversized one is not refused here.
        QTest::newRow("clear reads its second word only") << "CLEAR 99999999999 PLEASE" << C::ClearCommandLine << none << none << "" << 0.0 << "";
        // Levels keep their reading: past 255 is full; a level must be finite.
        QTest::newRow("level beyond int") << "1 AT 99999999999 PLEASE" << C::SetDimmer << QList<int>{1} << none << "" << 1.0 << "";
        QTest::newRow("parameter level beyond int") << "1 RED 99999999999 PLEASE" << C::SetParameters << QList<int>{1} << none << "Red=1" << 1.0 << "";
        QTest::newRow("level infinite") << "1 AT inf PLEASE" << C::Invalid << none << none << "" << 0.0 << "Valeur invalide: INF";
        QTest::newRow("level minus infinite") << "AT -INF PLEASE" << C::Invalid << none << none << "" << 0.0 << "Valeur invalide: -INF";
        QTest::newRow("parameter level infinite") << "1 RED Inf PLEASE" << C::Invalid << none << none << "" << 0.0 << "Valeur invalide pour Red: INF";
        // 1e400 is larger than a double can hold, so it is refused like the infinities above,
        // whereas 99999999999 is finite and simply counts as full.
        QTest::newRow("level past double") << "1 AT 1e400 PLEASE" << C::Invalid << none << none << "" << 0.0 << "Valeur invalide: 1E400";

        // The command, its words before PLEASE joined by single spaces,
        // holds 4096 characters.
        const QString ones = QStringLiteral(" + 1").repeated(1023);
        // Each " + 1" has 4 characters, so 1023 of them make 4092, and "1000" brings the command
        // to exactly 4096. The expected list is 1000 followed by 1023 ones.
        QTest::newRow("line at the limit") << "1000" + ones + " PLEASE" << C::SelectFixtures << QList<int>{1000} + QList<int>(1023, 1) << none << "" << 0.0 << "";
        // One more digit at the front gives 5 + 4092 = 4097 characters.
        QTest::newRow("line past the limit") << "10000" + ones + " PLEASE" << C::Invalid << none << none << "" << 0.0 << "Command line too long: 4097 characters (at most 4096)";
        QTest::newRow("blanks are not counted") << QString(8000, QLatin1Char(' ')) + "1 \t PLEASE" << C::SelectFixtures << QList<int>{1} << none << "" << 0.0 << "";
        QTest::newRow("words after please are not counted") << "1 PLEASE" + QStringLiteral(" 1").repeated(5000) << C::SelectFixtures << QList<int>{1} << none << "" << 0.0 << "";
        const QString tenThousandRanges = "1 THRU 10000" + QStringLiteral(" + 1 THRU 10000").repeated(9999) + " @ FULL";
        // The expected length is taken before " PLEASE" is added, since PLEASE is not counted. The
        // answer is the length error and not the one about too many numbers, so the length is
        // checked before the ranges are totalled.
        QTest::newRow("ten thousand ranges") << tenThousandRanges + " PLEASE" << C::Invalid << none << none << "" << 0.0 << QStringLiteral("Command line too long: %1 characters (at most 4096)").arg(tenThousandRanges.size());
    }
    void parse()
    {
        QFETCH(QString, line);
        QFETCH(C, type);
        QFETCH(QList<int>, fixtures);
        QFETCH(QList<int>, groups);
        QFETCH(QString, assignments);
        QFETCH(double, value);
        QFETCH(QString, error);

        const QList<LightCommandToken> tokens = LightCommandParser::tokenize(line);
        const LightCommand command = LightCommandParser::parse(tokens);
        // The error is compared first, so that a line refused by mistake shows its message in the
        // failure output.
        QCOMPARE(command.error, error);
        QCOMPARE(command.type, type);
        QCOMPARE(command.source, QStringLiteral("Keyboard"));
        // The parser knows numbers only, and the uuid lists stay empty for LightCommandResolver to
        // fill.
        QVERIFY(command.fixtureUuids.isEmpty() && command.groupUuids.isEmpty());
        // For refused lines the target, assignment and value columns are just placeholders and are
        // not compared.
        if (type == C::Invalid)
            return;
        QCOMPARE(command.fixtureNumbers, fixtures);
        QCOMPARE(command.groupNumbers, groups);
        QCOMPARE(assignmentsText(command.assignments), assignments);
        // An absolute tolerance copes with fractions such as 101 / 255 and also works where the
        // expected value is 0.
        QVERIFY2(std::abs(command.value - value) < 1e-9, qPrintable(QString::number(command.value)));
        const bool writes = type == C::SetDimmer || type == C::SetParameters;
        QCOMPARE(command.hasValue, writes);
        // With assignments present, the single parameter repeats the name of the first one.
        // Without any, the command is a plain level and the name is Dimmer.
        if (writes)
            QCOMPARE(command.parameter, command.assignments.isEmpty() ? QStringLiteral("Dimmer")
                                                                      : command.assignments.first().name);
        // The current selection is used only when the line writes something and names no fixture
        // and no group. A CLEAR also has no targets but must leave the flag false.
        QCOMPARE(command.useCurrentSelection, fixtures.isEmpty() && groups.isEmpty() && writes);
    }

    // The range fields describe the last selected range, never a subtracted one.
    void rangeFields()
    {
        // Inside this case the local name hides the test slot parse, so the calls below go to the
        // lambda.
        auto parse = [](const char *line) {
            return LightCommandParser::parse(LightCommandParser::tokenize(QString::fromLatin1(line)));
        };
        LightCommand command = parse("1 THRU 5 PLEASE");
        QVERIFY(command.hasRange);
        QCOMPARE(command.rangeStart, 1);
        QCOMPARE(command.rangeEnd, 5);

        // The subtracted range 3 to 5 comes later in the line but must not overwrite the 1 and 10
        // already recorded.
        command = parse("1 THRU 10 - 3 THRU 5 PLEASE");
        QVERIFY(command.hasRange);
        QCOMPARE(command.rangeStart, 1);
        QCOMPARE(command.rangeEnd, 10);

        // Numbers joined by a plus are not a range, so the flag stays false and both ends stay 0.
        command = parse("1 + 2 PLEASE");
        QVERIFY(!command.hasRange);
        QCOMPARE(command.rangeStart, 0);
        QCOMPARE(command.rangeEnd, 0);
    }

    // Tokens as the keypad builds them: the upper-case word as parameter.
    void keypadParameterTokens()
    {
        QList<LightCommandToken> tokens = LightCommandParser::tokenize(QStringLiteral("1 RED 40 PLEASE"));
        // Token 1 is the word RED, for which tokenize stored the display name "Red". Replacing it
        // shows that parse takes the parameter from the token as it stands and does not look the
        // word up again.
        tokens[1].parameter = QStringLiteral("RED");
        const LightCommand command = LightCommandParser::parse(tokens);
        QCOMPARE(command.type, C::SetParameters);
        QCOMPARE(command.parameter, QStringLiteral("RED"));
        QCOMPARE(assignmentsText(command.assignments), QStringLiteral("RED=0.4"));
    }
};

ORV_TEST_MAIN(TestLightCommandParser)
#include "tst_lightcommandparser.moc"
