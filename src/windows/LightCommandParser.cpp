/*
 * Reads a command line into a range of positions with an optional level, and writes position lists
 * in short form. parse() walks the words once from left to right: each optional part takes its own
 * words and fetches the following one, so a word left over at the end makes the line invalid.
 * Failure is reported by a default Command, whose valid is false.
 */
#include "windows/LightCommandParser.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

// A plain decimal number; -1 for anything else (signs, points, overflow).
int number(const QString &word)
{
    // Nine digits give at most 999999999, which fits an int, so toInt() cannot overflow.
    if (word.isEmpty() || word.size() > 9)
        return -1;
    for (const QChar c : word) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    }
    return word.toInt();
}

} // namespace

LightCommandParser::Command LightCommandParser::parse(const QString &line)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    // Words are split at white space alone: "1 @ 50" has three words, while "1@50" is a single one
    // and fails as a number.
    const QStringList words = line.toUpper().split(spaces, Qt::SkipEmptyParts);
    Command command;
    qsizetype i = 0;
    const auto next = [&]() { return i < words.size() ? words.at(i++) : QString(); };

    command.first = number(next());
    if (command.first < 1)
        return {};
    command.last = command.first;
    QString word = next();
    if (word == QLatin1String("THRU")) {
        command.last = number(next());
        if (command.last < 1)
            return {};
        // "5 THRU 2" becomes 2 to 5, which keeps first <= last.
        if (command.last < command.first)
            std::swap(command.first, command.last);
        word = next();
    }
    if (word == QLatin1String("@")) {
        const QString value = next();
        int percent = -1;
        if (value == QLatin1String("FULL"))
            percent = 100;
        else if (value == QLatin1String("ZERO"))
            percent = 0;
        else
            percent = number(value);
        if (percent < 0 || percent > 100)
            return {};
        command.hasLevel = true;
        command.level = percent / 100.0;
        word = next();
    }
    if (!word.isEmpty() || i < words.size())
        return {};
    command.valid = true;
    return command;
}

QString LightCommandParser::rangesText(QList<int> positions)
{
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    QStringList parts;
    for (qsizetype i = 0; i < positions.size();) {
        qsizetype j = i;
        // For 1, 2, 3, 5 the first run ends at index 2 and gives "1-3"; the next starts at index 3
        // and gives "5".
        while (j + 1 < positions.size() && positions.at(j + 1) == positions.at(j) + 1)
            ++j;
        parts << (j == i ? QString::number(positions.at(i))
                         : QStringLiteral("%1-%2").arg(positions.at(i)).arg(positions.at(j)));
        i = j + 1;
    }
    return parts.join(QStringLiteral(", "));
}
