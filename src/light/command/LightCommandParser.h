#pragma once

#include "light/command/LightCommand.h"
#include "light/command/LightCommandToken.h"

#include <QList>
#include <QString>

namespace Orvalis::Light {

// The words of the light command line and their parsing into one command.
// Stateless: it knows neither the patch nor the groups.
class LightCommandParser
{
public:
    static LightCommandTokenType classifyToken(const QString &word);
    static bool isParameterWord(const QString &word);
    // The parameter a parameter word stands for, any letter case; empty for
    // any other word.
    static QString parameterDisplayName(const QString &word);
    // Splits at runs of white space and classifies each piece.
    static QList<LightCommandToken> tokenize(const QString &text);

    // Never fails otherwise than with type Invalid and error set. Tokens
    // after the first Please are not read.
    static LightCommand parse(const QList<LightCommandToken> &tokens);

    // Widest THRU span accepted, in numbers.
    static constexpr qint64 MaxRangeSpan = 10000;
    // Fixture numbers one command selects at most, and subtracts at most,
    // every number of its THRU ranges counted.
    static constexpr qint64 MaxCommandNumbers = 10000;
    // Longest command line, in characters, its words joined by single
    // spaces; the parser counts the words before the first Please.
    static constexpr qsizetype MaxLineLength = 4096;

    // A sign and digits: a number written out, whatever its size.
    static bool isIntegerWord(const QString &word);
    // The refusals of the limits above and of a number beyond 32 bits,
    // translated; the keypad shows the same texts.
    static QString lineTooLongError(qsizetype length);
    static QString tooManyNumbersError();
    static QString numberOutOfRangeError(const QString &word);

private:
    // The words before the first Please, joined by single spaces.
    static qsizetype commandLength(const QList<LightCommandToken> &tokens);
    // The first word before the first Please that writes a number beyond
    // 32 bits where a fixture or group number is read; empty when none.
    static QString numberBeyondRange(const QList<LightCommandToken> &tokens);
    static LightCommand parseTokens(const QList<LightCommandToken> &tokens);
    static LightCommand parseClear(const QList<LightCommandToken> &tokens);
    static LightCommand parseFixtureCommand(const QList<LightCommandToken> &tokens, qsizetype start);
    static LightCommand parseGroupCommand(const QList<LightCommandToken> &tokens, qsizetype start);
    static LightCommand parseSelectionAction(const QList<LightCommandToken> &tokens, qsizetype start);
    static bool parseAssignments(const QList<LightCommandToken> &tokens, qsizetype &position,
                                 LightCommand &command);
    static double parseValue(const QString &word, QString *error = nullptr);
    static void applyFirstAssignment(LightCommand &command);
    // A command still without a type is a level with AT, else the selection.
    static void settleType(LightCommand &command, LightCommandType selection);
    // An AT level or parameter words at position; false with the command
    // made Invalid.
    static bool parseValueStep(const QList<LightCommandToken> &tokens, qsizetype &position,
                               LightCommand &command);
    // The level after AT at position (the AT token); false with the error set.
    static bool parseAtStep(const QList<LightCommandToken> &tokens, qsizetype &position,
                            LightCommand &command);
};

} // namespace Orvalis::Light
