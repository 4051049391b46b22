/*
 * Runs command lines such as "1 THRU 4 PLEASE" through the parser and then the resolver, and
 * checks the fixture and group uuids, the command type and the error text that come out. The
 * resolver gets the patch, the group manager and the selection as pointers, taken either from a
 * small rig built inside the test or as nulls. On an error the command turns Invalid, yet uuids
 * found before the error may still be in it. No rig is shared between tests, so they do not depend
 * on their order.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "ParFixture.h"
#include "light/command/LightCommandParser.h"
#include "light/command/LightCommandResolver.h"
#include "light/model/FixtureGroupManager.h"
#include "light/programmer/LightSelectionManager.h"

#include <QLoggingCategory>

using namespace Orvalis::Light;

namespace {

// The uuid serves as the name too, so expected lists can be written as plain "f1" or "f2". The rig
// spaces the addresses by four (1, 5, 9), so no two fixtures start inside the same four channels.
FixtureInstance par(const QString &uuid, int userNumber, int address)
{
    FixtureInstance fixture;
    fixture.uuid = uuid;
    fixture.name = uuid;
    fixture.definition = parDefinition();
    fixture.fixtureDefinitionId = fixture.definition.id;
    fixture.modeName = QStringLiteral("4ch");
    fixture.userNumber = userNumber;
    fixture.universe = 1;
    fixture.dmxAddress = address;
    return fixture;
}

// Stops after parsing, so a test can compare the command before and after resolution.
LightCommand parsed(const QString &line)
{
    return LightCommandParser::parse(LightCommandParser::tokenize(line));
}

// Fixtures numbered 1, 2 and 4 (uuids f1, f2, f4) and group 7 of f2 and f4.
struct Rig
{
    // Declared before the selection, which keeps a pointer to it: members are destroyed in reverse
    // order, so the selection goes first.
    LightPatch patch;
    LightSelectionManager selection;
    QString group;

    // The group has to exist before fixtures join it, because createGroup returns the uuid that
    // the next calls and the expected results use.
    Rig()
    {
        patch.insertFixture(par(QStringLiteral("f1"), 1, 1));
        patch.insertFixture(par(QStringLiteral("f2"), 2, 5));
        patch.insertFixture(par(QStringLiteral("f4"), 4, 9));
        group = patch.groupManager()->createGroup(QStringLiteral("Face"), QString(), 7, QString());
        patch.groupManager()->addFixtureToGroup(group, QStringLiteral("f2"));
        patch.groupManager()->addFixtureToGroup(group, QStringLiteral("f4"));
        selection.setPatch(&patch);
    }

    LightCommand resolve(const QString &line)
    {
        return LightCommandResolver::resolve(parsed(line), &patch, patch.groupManager(), &selection);
    }
};

} // namespace

class TestLightCommandResolver : public QObject
{
    Q_OBJECT

private slots:
    // Expected uuids are listed in the order typed. With an error they show what was found before
    // the command was refused.
    void resolvesNumbersOnThePatch_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fixtures");
        QTest::addColumn<bool>("groupResolved");
        QTest::addColumn<QString>("error");

        const QStringList none;
        QTest::newRow("range skips a gap") << "1 THRU 4 PLEASE" << QStringList{"f1", "f2", "f4"} << false << "";
        // A number named on its own must exist, unlike a gap in a range. Fixture 1 stays in the
        // list although the command becomes Invalid.
        QTest::newRow("missing number") << "1 + 3 PLEASE" << QStringList{"f1"} << false << "Fixture 3 introuvable";
        // Once the line holds a range, an unpatched lone number such as 9 is dropped without an
        // error.
        QTest::newRow("range tolerates a lone number") << "1 THRU 2 + 9 PLEASE" << QStringList{"f1", "f2"} << false
                                                       << "";
        QTest::newRow("empty range") << "10 THRU 20 PLEASE" << none << false
                                     << "Aucun fixture patche dans la plage 10 a 20";
        // Duplicates are kept: the resolver does not merge repeated numbers.
        QTest::newRow("twice") << "1 + 1 PLEASE" << QStringList{"f1", "f1"} << false << "";
        QTest::newRow("group") << "GROUP 7 PLEASE" << none << true << "";
        QTest::newRow("missing group") << "GROUP 8 PLEASE" << none << false << "Groupe 8 introuvable";
        QTest::newRow("fixture and group level") << "1 GROUP 7 AT 50 PLEASE" << QStringList{"f1"} << true << "";
        // Without a level, a group typed after fixtures is neither resolved nor reported. With AT
        // 50, as in the row before, it is.
        QTest::newRow("selection only resolves fixtures") << "1 GROUP 7 PLEASE" << QStringList{"f1"} << false << "";
        QTest::newRow("missing group in a level") << "1 GROUP 8 AT 50 PLEASE" << QStringList{"f1"} << false
                                                  << "Groupe 8 introuvable";
        QTest::newRow("missing fixture in a level") << "3 AT 50 PLEASE" << none << false << "Fixture 3 introuvable";
        QTest::newRow("no selection") << "AT 50 PLEASE" << none << false << "Aucune selection courante";
        QTest::newRow("parser error kept") << "1 AT 50" << none << false << "PLEASE manquant";
    }

    void resolvesNumbersOnThePatch()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, fixtures);
        QFETCH(bool, groupResolved);
        QFETCH(QString, error);

        Rig rig;
        // On success the resolver must leave the parser's type as it is, so the expected type
        // comes from parsing the same line alone.
        const LightCommand before = parsed(line);
        const LightCommand command = rig.resolve(line);
        QCOMPARE(command.error, error);
        QCOMPARE(command.type, error.isEmpty() ? before.type : LightCommandType::Invalid);
        QCOMPARE(command.fixtureUuids, fixtures);
        QCOMPARE(command.groupUuids, groupResolved ? QStringList{rig.group} : QStringList{});
        // Resolving a selection command reports what to select but does not touch the selection
        // manager.
        QVERIFY(!rig.selection.hasSelection());
    }

    void logsTheRangeAndMissingNumbers()
    {
        // The range summary is a debug message, so its category must be on before the line is
        // resolved. The rules hold for the whole process and are reset at the end.
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.light.debug=true"));
        Rig rig;
        {
            LogCapture log;
            rig.resolve(QStringLiteral("1 THRU 4 PLEASE"));
            // Four numbers are requested, 1 to 4; three are patched, and number 3 is the one
            // ignored.
            QVERIFY(log.debugLines().filter(QStringLiteral("requested=1..4 selected=3 ignored=1")).size() == 1);
            QVERIFY(log.warnings().isEmpty());
        }
        {
            LogCapture log;
            rig.resolve(QStringLiteral("1 + 3 PLEASE"));
            // The patch warns about 3, then the resolver reports it.
            QCOMPARE(log.warnings().size(), 2);
            QVERIFY(log.warnings().constLast().contains(QStringLiteral("Fixture 3 introuvable")));
        }
        QLoggingCategory::setFilterRules(QString());
    }

    void levelOnTheCurrentSelection()
    {
        Rig rig;
        // Deliberately not in patch order: the resolved list must follow the selection, f4 before
        // f1.
        rig.selection.setSelection({QStringLiteral("f4"), QStringLiteral("f1")});
        LightCommand command = rig.resolve(QStringLiteral("AT 50 PLEASE"));
        QCOMPARE(command.type, LightCommandType::SetDimmer);
        QCOMPARE(command.fixtureUuids, (QStringList{"f4", "f1"}));

        // Numbers given with the level win over the selection.
        command = rig.resolve(QStringLiteral("2 AT 50 PLEASE"));
        QCOMPARE(command.fixtureUuids, QStringList{"f2"});

        // Clears pass through untouched.
        command = rig.resolve(QStringLiteral("CLEAR PROGRAMMER PLEASE"));
        QCOMPARE(command.type, LightCommandType::ClearProgrammer);
        QVERIFY(command.error.isEmpty());
    }

    void withoutServices_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("error");
        QTest::newRow("no patch, no range") << "1 + 2 PLEASE" << "Aucune fixture correspondante trouvee";
        // With several ranges that find nothing, the error names the last one, here 5 to 6 and not
        // 1 to 2.
        QTest::newRow("no patch, last range named")
            << "1 THRU 2 + 5 THRU 6 PLEASE" << "Aucun fixture patche dans la plage 5 a 6";
        QTest::newRow("no group manager") << "GROUP 7 PLEASE" << "Aucun groupe correspondant trouve";
        QTest::newRow("no selection manager") << "AT 50 PLEASE" << "Aucune selection courante";
        // A group was named, so the resolver does not fall back on the selection as a bare AT 50
        // does, and the message differs.
        QTest::newRow("level on nothing") << "GROUP 7 AT 50 PLEASE" << "Aucune cible (fixture ou groupe) specifiee";
    }

    void withoutServices()
    {
        QFETCH(QString, line);
        QFETCH(QString, error);
        // Null services are valid input: the command comes back Invalid with a message.
        const LightCommand command = LightCommandResolver::resolve(parsed(line), nullptr, nullptr, nullptr);
        QCOMPARE(command.type, LightCommandType::Invalid);
        QCOMPARE(command.error, error);
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the generated moc code has to be included
// below it.
ORV_TEST_MAIN(TestLightCommandResolver)
#include "tst_lightcommandresolver.moc"
