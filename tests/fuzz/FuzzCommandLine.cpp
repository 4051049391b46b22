// A light command line from untrusted bytes, typed and keyed.

#include "ShowLoadFuzz.h"

#include "light/command/LightCommandExecutor.h"
#include "light/command/LightCommandParser.h"
#include "light/command/LightCommandResolver.h"
#include "light/model/FixtureDefinition.h"
#include "light/model/FixtureGroupManager.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "windows/keyboards/LightKeyBoard.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

using namespace Orvalis::Light;

namespace {

// Fixtures 1, 2 and 4 (uuids f1, f2, f4) with a dimmer and red; group 1
// holds fixtures 1 and 2.
struct SmallPatch
{
    // Declared first so that it is destroyed last: selection and programmer are both given its
    // address.
    LightPatch patch;
    LightSelectionManager selection;
    LightProgrammer programmer;

    SmallPatch()
    {
        // Static, so the JSON is parsed once for the whole process and not again for the two
        // patches that a call of runCommandLineBytes() builds.
        static const FixtureDefinition definition = FixtureDefinition::fromJson(QJsonDocument::fromJson(R"({
            "id": "acme::led", "manufacturer": "Acme", "model": "Led",
            "modes": [{"name": "Std", "footprint": 2,
                       "parameters": [{"type": "Dimmer", "name": "Dimmer", "coarseChannel": 1},
                                      {"type": "Red", "name": "Red", "coarseChannel": 2}]}]})")
                                                                                    .object());
        // Number 3 is left out, so a range from 1 to 4 meets a gap.
        for (const int number : {1, 2, 4}) {
            FixtureInstance fixture;
            fixture.uuid = QStringLiteral("f%1").arg(number);
            fixture.name = fixture.uuid;
            fixture.definition = definition;
            fixture.fixtureDefinitionId = definition.id;
            fixture.userNumber = number;
            fixture.universe = 1;
            // Gives the addresses 1, 11 and 31, far enough apart for a footprint of 2.
            fixture.dmxAddress = 1 + 10 * (number - 1);
            patch.insertFixture(fixture);
        }
        const QString group = patch.groupManager()->createGroup(QStringLiteral("Front"), QString(), 1, QString());
        patch.groupManager()->addFixtureToGroup(group, QStringLiteral("f1"));
        patch.groupManager()->addFixtureToGroup(group, QStringLiteral("f2"));
        selection.setPatch(&patch);
        programmer.setPatch(&patch);
    }

    int writes() const { return int(programmer.entries().size()); }
};

// Takes ASCII digits only, where QChar::isDigit() would let those of other scripts through. An
// empty word would count as digits, but the caller skips empty parts.
bool allDigits(const QString &word)
{
    return std::all_of(word.cbegin(), word.cend(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

} // namespace

// Runs one line twice, through the parser and through the keyboard, with a fresh SmallPatch each
// time, so neither run sees what the other selected or wrote. Bytes that aren't valid UTF-8 become
// replacement characters and go on as text.
CommandLineOutcome runCommandLineBytes(const QByteArray &bytes)
{
    CommandLineOutcome outcome;
    const QString line = QString::fromUtf8(bytes);
    {
        SmallPatch typed;
        FixtureGroupManager *groups = typed.patch.groupManager();
        // No stage is checked before the next one runs, so a line that makes no sense has to come
        // out of execute() as an error.
        const LightCommand parsed = LightCommandParser::parse(LightCommandParser::tokenize(line));
        const LightCommand resolved = LightCommandResolver::resolve(parsed, &typed.patch, groups, &typed.selection);
        const LightCommandResult result =
            LightCommandExecutor::execute(resolved, &typed.patch, groups, &typed.selection, &typed.programmer);
        outcome.typedDone = result.success;
        outcome.typed = result.success ? result.message : result.error;
        outcome.typedWrites = typed.writes();
    }
    {
        SmallPatch keyed;
        LightKeyBoard keys;
        keys.setPatch(&keyed.patch);
        keys.setProgrammer(&keyed.programmer);
        keys.setSelectionManager(&keyed.selection);
        QString last;
        QObject::connect(&keys, &LightKeyBoard::commandError, [&last](const QString &error) { last = error; });
        QObject::connect(&keys, &LightKeyBoard::commandExecuted, [&last](const QString &message) { last = message; });
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        for (const QString &word : line.split(blanks, Qt::SkipEmptyParts)) {
            if (allDigits(word)) {
                // A number is keyed digit by digit: 12 becomes addNumber(1), then addNumber(2). A
                // mixed word such as 1.5 goes to appendToken() whole.
                for (const QChar digit : word)
                    keys.addNumber(digit.digitValue());
            } else {
                keys.appendToken(word);
            }
            // Keeps the first message that appears while keying; later ones find the field filled.
            if (outcome.keyRefused.isEmpty())
                outcome.keyRefused = last;
        }
        // From here on messages belong to executePlease() alone. The slot that sets keyedDone is
        // connected only now, so a command executed earlier, while keying, doesn't set it.
        last.clear();
        QObject::connect(&keys, &LightKeyBoard::commandExecuted, [&outcome] { outcome.keyedDone = true; });
        keys.executePlease();
        outcome.keyed = last;
        outcome.keyedWrites = keyed.writes();
    }
    return outcome;
}
