/*
 * Turns an operator's words into a LightCommand in two stages. tokenize() splits text and
 * classifies the words; parse() checks the line as a whole and hands it to the grammar that its
 * first token calls for. The fixture, group and selection grammars walk the tokens by index up to
 * PLEASE and share parseValueStep(), which fills the same command and moves the same index. Until
 * a grammar finishes, the type Invalid also means "not decided yet", so the closing step must run
 * before the command is returned. Failures come back as an Invalid command with a text, and
 * numbers are not looked up in a patch here.
 */
#include "light/command/LightCommandParser.h"

#include "base/Logging.h"
#include "light/model/ParameterType.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Orvalis::Light {

namespace {

using Type = LightCommandTokenType;

// A word must be stored in upper case, because classifyToken() compares it with the upper-cased
// input.
struct Keyword
{
    const char *word;
    Type type;
};

// AT and @ share one type, so the grammars treat them alike. A bare + or - is found here, before
// the number test sees it.
const Keyword kKeywords[] = {
    {"FIXTURE", Type::Fixture}, {"GROUP", Type::Group},       {"THRU", Type::Thru},
    {"+", Type::Plus},          {"-", Type::Minus},           {"AT", Type::At},
    {"@", Type::At},            {"FULL", Type::Full},         {"ZERO", Type::Zero},
    {"CLEAR", Type::Clear},     {"SELECTION", Type::Selection}, {"PROGRAMMER", Type::Programmer},
    {"PLEASE", Type::Please},   {"STORE", Type::Store},       {"UPDATE", Type::Update},
};

// Parameter word -> parameter name, built on first use.
const QHash<QString, QString> &parameterWords()
{
    // Keys are upper case, as callers look up upper-cased words. DIMMER and INTENSITY lead to the
    // same name and therefore write the same parameter.
    static const QHash<QString, QString> words = {
        {QStringLiteral("DIMMER"), QStringLiteral("Dimmer")},
        {QStringLiteral("INTENSITY"), QStringLiteral("Dimmer")},
        {QStringLiteral("RED"), QStringLiteral("Red")},
        {QStringLiteral("GREEN"), QStringLiteral("Green")},
        {QStringLiteral("BLUE"), QStringLiteral("Blue")},
        {QStringLiteral("WHITE"), QStringLiteral("White")},
        {QStringLiteral("AMBER"), QStringLiteral("Amber")},
        {QStringLiteral("UV"), QStringLiteral("UV")},
        {QStringLiteral("CYAN"), QStringLiteral("Cyan")},
        {QStringLiteral("MAGENTA"), QStringLiteral("Magenta")},
        {QStringLiteral("YELLOW"), QStringLiteral("Yellow")},
        {QStringLiteral("PAN"), QStringLiteral("Pan")},
        {QStringLiteral("TILT"), QStringLiteral("Tilt")},
        {QStringLiteral("PANFINE"), QStringLiteral("Pan Fine")},
        {QStringLiteral("TILTFINE"), QStringLiteral("Tilt Fine")},
        {QStringLiteral("STROBE"), QStringLiteral("Strobe")},
        {QStringLiteral("SHUTTER"), QStringLiteral("Shutter")},
        {QStringLiteral("ZOOM"), QStringLiteral("Zoom")},
        {QStringLiteral("FOCUS"), QStringLiteral("Focus")},
        {QStringLiteral("IRIS"), QStringLiteral("Iris")},
        {QStringLiteral("GOBO"), QStringLiteral("Gobo")},
        {QStringLiteral("GOBO_ROTATE"), QStringLiteral("Gobo Rotate")},
        {QStringLiteral("PRISM"), QStringLiteral("Prism")},
        {QStringLiteral("FROST"), QStringLiteral("Frost")},
        {QStringLiteral("MACRO"), QStringLiteral("Macro")},
        {QStringLiteral("SPEED"), QStringLiteral("Speed")},
        {QStringLiteral("COLORWHEEL"), QStringLiteral("ColorWheel")},
        {QStringLiteral("CONTROL"), QStringLiteral("Control")},
    };
    return words;
}

// A parameter word, or one numbered after an underscore for the second
// parameter of its kind on ("GOBO_2": "Gobo 2"); empty for none.
QString parameterWordName(const QString &upper)
{
    const auto &words = parameterWords();
    // The whole word is tried first, so GOBO_ROTATE is found as it stands and is not cut at its
    // underscore.
    if (const auto found = words.constFind(upper); found != words.constEnd())
        return *found;
    // Cutting at the last underscore splits GOBO_ROTATE_2 into GOBO_ROTATE and 2. A result of -1
    // means no underscore, and 0 means nothing stands before it.
    const qsizetype cut = upper.lastIndexOf(QLatin1Char('_'));
    if (cut <= 0)
        return QString();
    const QString digits = upper.mid(cut + 1);
    // At most three digits are accepted, so the toInt() below cannot overflow.
    if (digits.isEmpty() || digits.size() > 3
        || !std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return QString();
    const int number = digits.toInt();
    const auto base = words.constFind(upper.left(cut));
    // Numbering starts at 2: the first parameter of a kind is the plain word, and GOBO_1 is no
    // parameter word.
    if (number < 2 || base == words.constEnd())
        return QString();
    // The number is printed afresh from the integer, so GOBO_02 and GOBO_2 give the same name.
    return canonicalParameterName(*base) + QLatin1Char(' ') + QString::number(number);
}

// An optional sign and ASCII digits only, within 32 bits.
bool readInteger(const QString &word, int *value)
{
    // With the shape checked first, a failing toInt() can only mean that the number passes 32
    // bits. On failure *value keeps its old content.
    if (!LightCommandParser::isIntegerWord(word))
        return false;
    bool ok = false;
    const int n = word.toInt(&ok, 10);
    if (ok && value)
        *value = n;
    return ok;
}

// Takes the command by value, so a caller may pass its own command together with that command's
// own error text and assign the result back. What was gathered before the failure stays in the
// returned copy.
LightCommand invalid(LightCommand command, const QString &error)
{
    command.type = LightCommandType::Invalid;
    command.error = error;
    return command;
}

} // namespace

// Judges the shape only, not the size: a digit string too long for 32 bits passes too, and
// numberBeyondRange() depends on that to tell such a word from other unknown ones.
bool LightCommandParser::isIntegerWord(const QString &word)
{
    qsizetype i = 0;
    if (!word.isEmpty() && (word.at(0) == QLatin1Char('+') || word.at(0) == QLatin1Char('-')))
        i = 1;
    // Catches both the empty word and a sign with no digits after it.
    if (i >= word.size())
        return false;
    for (qsizetype j = i; j < word.size(); ++j) {
        const QChar c = word.at(j);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

qsizetype LightCommandParser::commandLength(const QList<LightCommandToken> &tokens)
{
    // Counts one separating space before each token; starting at -1 takes back the one before the
    // first. "1 THRU 5" gives -1 + 2 + 5 + 2 = 8, the length of the joined text.
    qsizetype length = -1;
    for (const LightCommandToken &token : tokens) {
        if (token.type == Type::Please)
            break;
        length += 1 + token.text.size();
    }
    // Still -1 when the list is empty or starts with PLEASE, which counts as length 0.
    return qMax<qsizetype>(length, 0);
}

QString LightCommandParser::lineTooLongError(qsizetype length)
{
    return QCoreApplication::translate("LightCommandParser", "Command line too long: %1 characters (at most %2)")
        .arg(length)
        .arg(MaxLineLength);
}

QString LightCommandParser::tooManyNumbersError()
{
    return QCoreApplication::translate("LightCommandParser",
                                       "Too many fixture numbers: a command selects and subtracts at most %1 each "
                                       "(THRU ranges counted whole)")
        .arg(MaxCommandNumbers);
}

QString LightCommandParser::numberOutOfRangeError(const QString &word)
{
    // A label as wide as a line of digits would stretch the keypad.
    const QString shown = word.size() > 24 ? word.left(20) + QChar(0x2026) : word;
    // These are the limits of int, the type that readInteger() reads numbers into.
    return QCoreApplication::translate("LightCommandParser", "Number out of range: %1 (from %2 to %3)")
        .arg(shown)
        .arg(std::numeric_limits<int>::min())
        .arg(std::numeric_limits<int>::max());
}

// Keywords are tried first, then integers, then parameter words, and the first match decides. An
// integer word past 32 bits fails readInteger() and ends as Unknown, as does a decimal such as
// 12.5; parseValue() can still read both as levels from the text.
LightCommandTokenType LightCommandParser::classifyToken(const QString &word)
{
    const QString upper = word.toUpper();
    for (const Keyword &keyword : kKeywords) {
        if (upper == QLatin1String(keyword.word))
            return keyword.type;
    }
    if (readInteger(word, nullptr))
        return Type::Number;
    if (!parameterWordName(upper).isEmpty())
        return Type::Parameter;
    return Type::Unknown;
}

bool LightCommandParser::isParameterWord(const QString &word)
{
    return classifyToken(word) == Type::Parameter;
}

// Gives an empty string when the word is no parameter word.
QString LightCommandParser::parameterDisplayName(const QString &word)
{
    return parameterWordName(word.toUpper());
}

QList<LightCommandToken> LightCommandParser::tokenize(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QList<LightCommandToken> tokens;
    // Only white space separates words. "1 + 2" gives three tokens, "1+2" is one Unknown token,
    // and "+2" is the Number 2, not a Plus followed by a Number.
    const QStringList pieces = text.split(blanks, Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        LightCommandToken token;
        token.type = classifyToken(piece);
        token.text = piece.toUpper();
        // The same reading already succeeded inside classifyToken(), so the result needs no check
        // here.
        if (token.type == Type::Number)
            readInteger(piece, &token.number);
        else if (token.type == Type::Parameter)
            token.parameter = parameterDisplayName(piece);
        tokens.append(token);
    }
    return tokens;
}

// Runs the checks on the line as a whole and then passes it to parseTokens(). Their order decides
// which error the operator sees when several apply.
LightCommand LightCommandParser::parse(const QList<LightCommandToken> &tokens)
{
    if (tokens.isEmpty())
        return invalid(LightCommand(), QCoreApplication::translate("LightCommandParser", "Empty command"));
    // Comes before the search for PLEASE, so an overlong line is reported as too long even while
    // it is unfinished.
    if (const qsizetype length = commandLength(tokens); length > MaxLineLength)
        return invalid(LightCommand(), lineTooLongError(length));
    const bool hasPlease = std::any_of(tokens.cbegin(), tokens.cend(), [](const LightCommandToken &token) {
        return token.type == Type::Please;
    });
    if (!hasPlease)
        return invalid(LightCommand(), QCoreApplication::translate("LightCommandParser", "PLEASE manquant"));
    // Must precede parseTokens(), which sees such a word as an Unknown token and could only call
    // it unexpected.
    if (const QString word = numberBeyondRange(tokens); !word.isEmpty())
        return invalid(LightCommand(), numberOutOfRangeError(word));
    return parseTokens(tokens);
}

// Returns the first offending word, or an empty string. The list must not be empty, since its
// first token is read at once; parse() has made sure of that.
QString LightCommandParser::numberBeyondRange(const QList<LightCommandToken> &tokens)
{
    // CLEAR reads its second word only.
    if (tokens.first().type == Type::Clear)
        return QString();
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const LightCommandToken &token = tokens.at(i);
        if (token.type == Type::Please)
            break;
        // The word after AT or a parameter word is a level, read as a decimal.
        const Type before = i > 0 ? tokens.at(i - 1).type : Type::Unknown;
        // In "1 AT 99999999999" the last word is skipped here, and parseValue() later reads it as
        // full.
        if (before == Type::At || before == Type::Parameter)
            continue;
        // Such a word is no Number token only when it passes 32 bits.
        if (token.type == Type::Unknown && isIntegerWord(token.text))
            return token.text;
    }
    return QString();
}

// The index passed on is where the grammar starts reading: 0 when the first token is part of its
// content, 1 when it is just the leading word.
LightCommand LightCommandParser::parseTokens(const QList<LightCommandToken> &tokens)
{
    if (tokens.isEmpty())
        return invalid(LightCommand(), QCoreApplication::translate("LightCommandParser", "Empty command"));
    const LightCommandToken &first = tokens.first();
    switch (first.type) {
    case Type::Number:
        return parseFixtureCommand(tokens, 0);
    case Type::Fixture:
        if (tokens.size() > 1 && tokens.at(1).type == Type::Number)
            return parseFixtureCommand(tokens, 1);
        return invalid(LightCommand(), QCoreApplication::translate("LightCommandParser", "FIXTURE requires a number"));
    // The number after GROUP is not checked here, as it is for FIXTURE; parseGroupCommand()
    // reports a missing one itself.
    case Type::Group:
        return parseGroupCommand(tokens, 1);
    case Type::At:
    case Type::Parameter:
        return parseSelectionAction(tokens, 0);
    case Type::Clear:
        return parseClear(tokens);
    // A line that consists of PLEASE alone also ends here.
    default:
        return invalid(LightCommand(),
                       QCoreApplication::translate("LightCommandParser", "Token inconnu: %1").arg(first.text));
    }
}

// Reads the second token only. Anything other than SELECTION or PROGRAMMER, including PLEASE,
// means the command line, so the result is never Invalid.
LightCommand LightCommandParser::parseClear(const QList<LightCommandToken> &tokens)
{
    LightCommand command;
    const Type second = tokens.size() > 1 ? tokens.at(1).type : Type::Unknown;
    if (second == Type::Selection) {
        command.type = LightCommandType::ClearSelection;
        qCDebug(lcLight) << "LightCommandParser: clear selection";
    } else if (second == Type::Programmer) {
        command.type = LightCommandType::ClearProgrammer;
        qCDebug(lcLight) << "LightCommandParser: clear programmer";
    } else {
        command.type = LightCommandType::ClearCommandLine;
        qCDebug(lcLight) << "LightCommandParser: clear command line";
    }
    return command;
}

// Selected and subtracted numbers are collected apart and combined only after the last token, so
// their order on the line does not matter: "1 THRU 5 - 3" leaves 1, 2, 4, 5, and a subtracted
// number stays out even if it is added again later.
LightCommand LightCommandParser::parseFixtureCommand(const QList<LightCommandToken> &tokens, qsizetype start)
{
    LightCommand command;
    QList<int> selected;  // L: in the order given, may repeat
    QSet<int> inSelected; // what L holds, for linear THRU expansion
    QSet<int> subtracted; // X
    // True when a number may come next: at the start and after + or -. Two numbers in a row, as in
    // "1 2", are therefore refused.
    bool expecting = true;
    bool subtracting = false;
    bool justSubtracted = false; // lastSubtracted holds the number just subtracted
    int lastSubtracted = 0;
    qint64 selectedCount = 0;   // numbers walked into L, THRU ranges whole
    qint64 subtractedCount = 0; // and into X

    qsizetype i = start;
    while (i < tokens.size()) {
        const LightCommandToken &token = tokens.at(i);
        if (token.type == Type::Please)
            break;
        switch (token.type) {
        case Type::Number:
            if (!expecting)
                return invalid(
                    command,
                    QCoreApplication::translate("LightCommandParser", "Nombre inattendu: %1").arg(token.number));
            // The limit applies to each side on its own and is tested before the number is stored.
            // Repeats count as well, since the count follows the numbers walked and not the size
            // of the containers.
            if (++(subtracting ? subtractedCount : selectedCount) > MaxCommandNumbers)
                return invalid(command, tooManyNumbersError());
            if (subtracting) {
                subtracted.insert(token.number);
                lastSubtracted = token.number;
                justSubtracted = true;
            } else {
                selected.append(token.number);
                inSelected.insert(token.number);
            }
            expecting = false;
            ++i;
            break;
        case Type::Plus:
            subtracting = false;
            expecting = true;
            // Forgets the last subtracted number, so a following THRU belongs to the selection
            // again.
            justSubtracted = false;
            ++i;
            break;
        case Type::Minus:
            subtracting = true;
            justSubtracted = false;
            expecting = true;
            ++i;
            break;
        case Type::Thru: {
            // After + or - a number is still due, so "1 + THRU 5" stops here.
            if (expecting || selected.isEmpty())
                return invalid(command,
                               QCoreApplication::translate("LightCommandParser", "THRU requires a number before it"));
            if (i + 1 >= tokens.size() || tokens.at(i + 1).type != Type::Number)
                return invalid(command,
                               QCoreApplication::translate("LightCommandParser", "THRU requires a number after it"));
            // The range starts at the number already taken before THRU, on whichever side that
            // number went. In "1 THRU 10 - 3 THRU 5" the second range starts at 3 and leaves 1, 2
            // and 6 to 10.
            const bool subtractRange = subtracting && justSubtracted;
            const int a = subtractRange ? lastSubtracted : selected.last();
            const int b = tokens.at(i + 1).number;
            // Widened to 64 bits because the difference of two ints can pass 32 bits. The + 1
            // counts both ends, so 1 THRU 10 spans 10.
            if (std::llabs(qint64(b) - qint64(a)) + 1 > MaxRangeSpan)
                return invalid(
                    command,
                    QCoreApplication::translate("LightCommandParser", "Plage THRU trop grande: %1 a %2").arg(a).arg(b));
            qint64 &count = subtractRange ? subtractedCount : selectedCount;
            // The start was counted when its own token was read, so only the rest is added: 1 THRU
            // 10 adds 9 to the 1 already there. Testing the total before the loops keeps an
            // oversized range from being expanded.
            count += std::llabs(qint64(b) - qint64(a));
            if (count > MaxCommandNumbers)
                return invalid(command, tooManyNumbersError());
            // A range may run downwards: 5 THRU 1 yields 5, 4, 3, 2, 1 in that order.
            const int step = a <= b ? 1 : -1;
            if (subtractRange) {
                // While subtracting, the whole range is subtracted.
                for (int n = a;; n += step) {
                    subtracted.insert(n);
                    if (n == b)
                        break;
                }
            } else {
                command.hasRange = true;
                command.rangeStart = a;
                command.rangeEnd = b;
                // Leaves at b before stepping on, so n does not overflow when b is the largest or
                // smallest int.
                for (int n = a;; n += step) {
                    // Numbers already selected keep their place: "3 + 1 THRU 5" gives 3, 1, 2, 4,
                    // 5. This also skips the start of the range, which is in the list already.
                    if (!inSelected.contains(n)) {
                        selected.append(n);
                        inSelected.insert(n);
                    }
                    if (n == b)
                        break;
                }
            }
            i += 2;
            break;
        }
        case Type::Group:
            if (i + 1 >= tokens.size() || tokens.at(i + 1).type != Type::Number)
                return invalid(command,
                               QCoreApplication::translate("LightCommandParser", "GROUP requires a number after it"));
            command.groupNumbers.append(tokens.at(i + 1).number);
            expecting = false;
            i += 2;
            break;
        case Type::At:
        case Type::Parameter:
            // parseValueStep() moves i past what it reads, so there is no increment here. When it
            // returns false the command is already marked Invalid and carries its error.
            if (!parseValueStep(tokens, i, command))
                return command;
            break;
        default:
            return invalid(command,
                           QCoreApplication::translate("LightCommandParser", "Token inattendu: %1").arg(token.text));
        }
    }

    // Filters in the order given. Numbers typed twice with + stay twice, as only THRU leaves out
    // those already held.
    QList<int> remaining;
    remaining.reserve(selected.size());
    for (int n : std::as_const(selected)) {
        if (!subtracted.contains(n))
            remaining.append(n);
    }
    if (remaining.isEmpty())
        return invalid(
            command,
            QCoreApplication::translate("LightCommandParser", "No fixture numbers remaining after subtraction"));
    command.fixtureNumbers = remaining;
    // SelectFixtures applies only when the line carried no level: "1 THRU 5" selects, while "1
    // THRU 5 AT 50" becomes SetDimmer.
    settleType(command, LightCommandType::SelectFixtures);
    qCDebug(lcLight) << "LightCommandParser: fixture command parsed - fixtures:" << command.fixtureNumbers
                     << "type:" << static_cast<int>(command.type) << "value:" << command.value * 100 << "%";
    return command;
}

// Looser than the fixture grammar: numbers may follow each other with or without + or a repeated
// GROUP, so "GROUP 1 2 + 3" names three groups. THRU and - are refused.
LightCommand LightCommandParser::parseGroupCommand(const QList<LightCommandToken> &tokens, qsizetype start)
{
    LightCommand command;
    if (start >= tokens.size())
        return invalid(command, QCoreApplication::translate("LightCommandParser", "GROUP requires a number"));
    qsizetype i = start;
    while (i < tokens.size()) {
        const LightCommandToken &token = tokens.at(i);
        if (token.type == Type::Please)
            break;
        switch (token.type) {
        case Type::Number:
            command.groupNumbers.append(token.number);
            ++i;
            break;
        case Type::Group:
        case Type::Plus:
            ++i;
            break;
        case Type::At:
        case Type::Parameter:
            if (!parseValueStep(tokens, i, command))
                return command;
            break;
        default:
            return invalid(
                command,
                QCoreApplication::translate("LightCommandParser", "Token inattendu dans GROUP: %1").arg(token.text));
        }
    }
    // "GROUP PLEASE" passes the size check at the top, because PLEASE is a token too, and is
    // caught here.
    if (command.groupNumbers.isEmpty())
        return invalid(command, QCoreApplication::translate("LightCommandParser", "No group number specified"));
    settleType(command, LightCommandType::SelectGroups);
    qCDebug(lcLight) << "LightCommandParser: group command parsed - groups:" << command.groupNumbers
                     << "type:" << static_cast<int>(command.type) << "value:" << command.value * 100 << "%";
    return command;
}

// Handles a line that opens with a level or a parameter word and names no fixtures.
// useCurrentSelection tells the later stages where the targets come from.
LightCommand LightCommandParser::parseSelectionAction(const QList<LightCommandToken> &tokens, qsizetype start)
{
    LightCommand command;
    command.useCurrentSelection = true;
    qsizetype i = start;
    while (i < tokens.size()) {
        const LightCommandToken &token = tokens.at(i);
        if (token.type == Type::Please)
            break;
        // A level is consumed together with the word before it, so a number met here is a stray
        // one, such as the 60 in "AT 50 60".
        if (token.type != Type::At && token.type != Type::Parameter)
            return invalid(command,
                           QCoreApplication::translate("LightCommandParser", "Token inattendu: %1").arg(token.text));
        if (!parseValueStep(tokens, i, command))
            return command;
    }
    // Still undecided means that no parameter word was read; a level given by AT alone makes it a
    // dimmer command.
    if (command.type == LightCommandType::Invalid) {
        if (command.hasValue)
            command.type = LightCommandType::SetDimmer;
        else
            command.error
                = QCoreApplication::translate("LightCommandParser", "Commande incomplete: AT ou parametre requis");
    }
    applyFirstAssignment(command);
    qCDebug(lcLight) << "LightCommandParser: action on selection parsed - parameter:" << command.parameter
                     << "value:" << command.value * 100 << "%";
    return command;
}

// Closes a fixture or group command. A type already set by an assignment is kept; otherwise a
// level makes it SetDimmer, and without one the given selection type applies.
void LightCommandParser::settleType(LightCommand &command, LightCommandType selection)
{
    if (command.type == LightCommandType::Invalid)
        command.type = command.hasValue ? LightCommandType::SetDimmer : selection;
    applyFirstAssignment(command);
}

// Reads one AT with its level, or a run of parameter words, starting at position. On success
// position stands on the first token not consumed; on failure the command is Invalid and the
// caller returns it as it is.
bool LightCommandParser::parseValueStep(const QList<LightCommandToken> &tokens, qsizetype &position,
                                        LightCommand &command)
{
    if (tokens.at(position).type == Type::At)
        return parseAtStep(tokens, position, command);
    if (parseAssignments(tokens, position, command))
        return true;
    // An earlier assignment may have set the type to SetParameters already, as RED does in "RED 50
    // GREEN X". Resetting it keeps the half-read line from being carried out.
    command = invalid(command, command.error);
    return false;
}

bool LightCommandParser::parseAtStep(const QList<LightCommandToken> &tokens, qsizetype &position,
                                     LightCommand &command)
{
    if (position + 1 >= tokens.size()) {
        command = invalid(command, QCoreApplication::translate("LightCommandParser", "AT requires a value"));
        return false;
    }
    QString error;
    // The next token is read by its text, whatever its type, so FULL, 50 and 12.5 are all levels.
    // PLEASE or THRU in that place gives an invalid value error.
    const double value = parseValue(tokens.at(position + 1).text, &error);
    if (!error.isEmpty()) {
        command = invalid(command, error);
        return false;
    }
    command.value = value;
    command.hasValue = true;
    command.parameter = QStringLiteral("Dimmer");
    // With assignments present the level must join the list, because a SetParameters command is
    // carried out from the list: "RED 50 AT 80" holds Red 0.5 and then Dimmer 0.8. Without any,
    // the level stays in value alone, and a later AT replaces it.
    if (!command.assignments.isEmpty()) {
        command.assignments.append({QStringLiteral("Dimmer"), value});
        command.type = LightCommandType::SetParameters;
    }
    position += 2;
    return true;
}

bool LightCommandParser::parseAssignments(const QList<LightCommandToken> &tokens, qsizetype &position,
                                          LightCommand &command)
{
    // A level given before the first parameter word is written too, first.
    if (command.assignments.isEmpty() && command.hasValue)
        command.assignments.append({QStringLiteral("Dimmer"), command.value});

    // Takes consecutive parameter words in one go. "RED 50 GREEN BLUE 20" gives Red 0.5, Green 1.0
    // and Blue 0.2, since GREEN is followed by another parameter word and not by a level.
    while (position < tokens.size() && tokens.at(position).type == Type::Parameter) {
        const QString name = tokens.at(position).parameter;
        ++position;
        double value = 1.0; // a parameter word without a value means full
        if (position < tokens.size() && tokens.at(position).type != Type::Please
            && tokens.at(position).type != Type::Parameter) {
            const LightCommandToken &valueToken = tokens.at(position);
            // A level follows its parameter word directly, as in "RED 50"; an AT between them is
            // reported as a missing value.
            if (valueToken.type == Type::At) {
                command.error = QCoreApplication::translate("LightCommandParser", "Valeur manquante pour %1").arg(name);
                return false;
            }
            QString error;
            value = parseValue(valueToken.text, &error);
            // parseValue()'s own text is replaced by one that also names the parameter.
            if (!error.isEmpty()) {
                command.error = QCoreApplication::translate("LightCommandParser", "Valeur invalide pour %1: %2")
                                    .arg(name, valueToken.text);
                return false;
            }
            ++position;
        }
        command.assignments.append({name, value});
        command.hasValue = true;
        command.type = LightCommandType::SetParameters;
    }
    if (command.assignments.isEmpty()) {
        command.error = QCoreApplication::translate("LightCommandParser", "Aucune affectation de parametre");
        return false;
    }
    return true;
}

// Maps a word to a level from 0 to 1. On failure it returns 0.0, which is also a valid level, so
// callers must look at the error text to tell the two apart.
double LightCommandParser::parseValue(const QString &word, QString *error)
{
    const QString upper = word.toUpper();
    if (upper == QLatin1String("FULL"))
        return 1.0;
    if (upper == QLatin1String("ZERO"))
        return 0.0;
    bool ok = false;
    // The C locale fixes the point as decimal sign, whatever the system's language: 12.5 reads the
    // same everywhere.
    const double d = QLocale::c().toDouble(word, &ok);
    // Infinity and NaN are refused along with unreadable words. A NaN would fail each comparison
    // below and come out as full.
    if (!ok || !std::isfinite(d)) {
        if (error)
            *error = QCoreApplication::translate("LightCommandParser", "Valeur invalide: %1").arg(word);
        return 0.0;
    }
    // Negative numbers are taken as zero and not refused.
    if (d <= 0.0)
        return 0.0;
    // Up to 100 the number is a percentage, so 1 means 0.01 and not full.
    if (d <= 100.0)
        return d / 100.0;
    // Above 100 the scale changes to 255 steps: 100 gives 1.0, but 101 gives about 0.396 and 128
    // about 0.502. Anything over 255 is full.
    if (d <= 255.0)
        return d / 255.0;
    return 1.0;
}

// Makes parameter and value describe the first assignment. In "RED 50 AT 80" the AT step has left
// Dimmer and 0.8 there, and this puts back Red and 0.5. Commands without assignments keep what AT
// stored.
void LightCommandParser::applyFirstAssignment(LightCommand &command)
{
    if (command.assignments.isEmpty())
        return;
    command.parameter = command.assignments.first().name;
    command.value = command.assignments.first().value;
}

} // namespace Orvalis::Light
