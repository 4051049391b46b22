/*
 * Runs LightCommand values through LightCommandExecutor::execute and checks the reply text, the
 * counts, the programmer's entries and the selection left behind. Most cases build the command by
 * hand with uuids already filled in and run it on a Rig, which ties a patch, a selection and a
 * programmer together. The last case instead sends typed lines through tokenize, parse, resolve
 * and execute on a LightController, and reads the resulting levels back from Art-Net datagrams.
 */
#include "OrvTest.h"

#include "LoopbackArtNet.h"
#include "RelaxedJson.h"
#include "RenderRig.h"
#include "light/command/LightCommandExecutor.h"
#include "light/command/LightCommandParser.h"
#include "light/command/LightCommandResolver.h"
#include "light/model/FixtureGroupManager.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/programmer/ProgrammerEntry.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"

#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QUdpSocket>

using namespace Orvalis::Light;

// Lets a whole LightCommand travel as a QTest data column, which failuresChangeNothing needs for
// its input.
Q_DECLARE_METATYPE(Orvalis::Light::LightCommand)

namespace {

// Dimmer 1, Red 2, Green 3; the wash has Red and Green only.
FixtureDefinition definition(bool withDimmer)
{
    // The single quotes are not valid JSON, so the text goes through parse before fromJson reads
    // it. Without the Dimmer the remaining channels move down by one, and the footprint shrinks
    // from 3 to 2.
    return FixtureDefinition::fromJson(parse(withDimmer ? R"({
      'id': 'acme::led', 'manufacturer': 'Acme', 'model': 'Led',
      'modes': [{'name': 'Std', 'footprint': 3,
                 'parameters': [{'type': 'Dimmer', 'name': 'Dimmer', 'coarseChannel': 1},
                                {'type': 'Red', 'name': 'Red', 'coarseChannel': 2},
                                {'type': 'Green', 'name': 'Green', 'coarseChannel': 3}]}]})"
                                                        : R"({
      'id': 'acme::wash', 'manufacturer': 'Acme', 'model': 'Wash',
      'modes': [{'name': 'Std', 'footprint': 2,
                 'parameters': [{'type': 'Red', 'name': 'Red', 'coarseChannel': 1},
                                {'type': 'Green', 'name': 'Green', 'coarseChannel': 2}]}]})"));
}

FixtureInstance fixture(const QString &uuid, int userNumber, bool withDimmer = true)
{
    // The uuid doubles as the name, and the definition id is copied from the definition itself so
    // that the two agree.
    FixtureInstance f;
    f.uuid = uuid;
    f.name = uuid;
    f.definition = definition(withDimmer);
    f.fixtureDefinitionId = f.definition.id;
    f.userNumber = userNumber;
    f.universe = 1;
    // Addresses are ten apart: user number 1 gives 1, 2 gives 11 and 4 gives 31. Footprints of at
    // most three channels therefore never overlap.
    f.dmxAddress = 1 + 10 * (userNumber - 1);
    return f;
}

// A typed line through the three stages on the controller's objects.
LightCommandResult runLine(LightController &controller, const QString &line)
{
    // The parser yields only fixture and group numbers, so resolve has to run before execute,
    // which works on uuids. Both stages get the same patch, group manager and selection, so a
    // number is resolved against the very objects that are then written.
    LightPatch *patch = controller.patch();
    const LightCommand resolved =
        LightCommandResolver::resolve(LightCommandParser::parse(LightCommandParser::tokenize(line)), patch,
                                      patch->groupManager(), controller.selectionManager());
    return LightCommandExecutor::execute(resolved, patch, patch->groupManager(), controller.selectionManager(),
                                         controller.programmer());
}

// Fixtures A, B, C (and D without a dimmer), a group of B and C.
struct Rig
{
    // Declared first and therefore destroyed last, because selection and programmer are both given
    // its address.
    LightPatch patch;
    LightSelectionManager selection;
    LightProgrammer programmer;
    QString group;
    QString emptyGroup;

    Rig()
    {
        // The letter gives the user number: A is 1, B is 2 and C is 3. D follows as 4.
        for (const char *uuid : {"A", "B", "C"})
            patch.insertFixture(fixture(QString::fromLatin1(uuid), uuid[0] - 'A' + 1));
        patch.insertFixture(fixture(QStringLiteral("D"), 4, false));
        group = patch.groupManager()->createGroup(QStringLiteral("BC"), QString(), 1, QString());
        patch.groupManager()->addFixtureToGroup(group, QStringLiteral("B"));
        patch.groupManager()->addFixtureToGroup(group, QStringLiteral("C"));
        emptyGroup = patch.groupManager()->createGroup(QStringLiteral("Empty"), QString(), 2, QString());
        selection.setPatch(&patch);
        programmer.setPatch(&patch);
        // C is the starting selection, so a command that aims at other fixtures visibly changes it
        // and a refused command visibly leaves it alone.
        selection.setSelection({QStringLiteral("C")});
    }

    LightCommandResult run(const LightCommand &command)
    {
        // Passes all the collaborators. Cases that need one of them to be null call execute
        // directly.
        return LightCommandExecutor::execute(command, &patch, patch.groupManager(), &selection, &programmer);
    }

    // "A Dimmer 0.5 Keyboard", in the programmer's order.
    QStringList writes() const
    {
        QStringList lines;
        for (const ProgrammerEntry &entry : programmer.entries())
            lines.append(QStringLiteral("%1 %2 %3 %4")
                             .arg(entry.fixtureUuid, entry.parameterName)
                             .arg(entry.normalizedValue)
                             .arg(entry.origin));
        // Sorting makes the comparisons independent of the order in which entries were written.
        // Where that order matters, assignmentsFixtureByFixture records it from entryChanged.
        lines.sort();
        return lines;
    }
};

LightCommand command(LightCommandType type, const QStringList &fixtures, const QStringList &groups = {},
                     double value = 0.5)
{
    // The parameter is set to Dimmer for every type, and assignments stays empty, so a caller
    // overrides only what its case is about. With no assignments, the executor uses the single
    // parameter and value.
    LightCommand c;
    c.type = type;
    c.fixtureUuids = fixtures;
    c.groupUuids = groups;
    c.value = value;
    c.parameter = QStringLiteral("Dimmer");
    return c;
}

} // namespace

class TestLightCommandExecutor : public QObject
{
    Q_OBJECT

private slots:
    void levelOnFixturesAndGroup()
    {
        Rig rig;
        QSignalSpy selectionChanges(&rig.selection, &LightSelectionManager::selectionChanged);
        // A and B are named directly and the group adds B and C. B is reached twice but counted
        // and written once, which gives three fixtures and three writes.
        const LightCommandResult result =
            rig.run(command(LightCommandType::SetDimmer, {"A", "B"}, {rig.group}));
        QVERIFY(result.success);
        QCOMPARE(result.message, QStringLiteral("Dimmer 50% sur 3 fixtures"));
        QCOMPARE(result.fixtureCount, 3);
        QCOMPARE(result.writeCount, 3);
        QCOMPARE(rig.writes(), (QStringList{"A Dimmer 0.5 Keyboard", "B Dimmer 0.5 Keyboard",
                                            "C Dimmer 0.5 Keyboard"}));
        // A level command also selects its targets, replacing the C chosen by the Rig. The whole
        // replacement emits one signal, not one per fixture.
        QCOMPARE(rig.selection.selectedFixtureUuids(), (QStringList{"A", "B", "C"}));
        QCOMPARE(selectionChanges.size(), 1);
    }

    void assignmentsFixtureByFixture()
    {
        Rig rig;
        LightCommand c = command(LightCommandType::SetParameters, {"A", "B"});
        c.parameter = QStringLiteral("Red");
        // GREEN is matched without regard to case, and the entry carries the fixture's own
        // spelling, Green, as the recorded order shows.
        c.assignments = {{QStringLiteral("Red"), 0.2}, {QStringLiteral("GREEN"), 1.0}};
        // Records the writes as they happen, since writes() sorts its lines. A gets both
        // parameters before B gets its first, and two assignments on two fixtures make four
        // writes.
        QStringList order;
        connect(&rig.programmer, &LightProgrammer::entryChanged, &rig.programmer,
                [&](const ProgrammerEntry &entry) { order.append(entry.fixtureUuid + QLatin1Char(' ') + entry.parameterName); });
        const LightCommandResult result = rig.run(c);
        QVERIFY(result.success);
        QCOMPARE(result.message, QStringLiteral("2 parametres appliques sur 2 fixtures"));
        QCOMPARE(result.writeCount, 4);
        QCOMPARE(order, (QStringList{"A Red", "A Green", "B Red", "B Green"}));

        // With a single assignment the message names it. It says 20% and not 50%, so the
        // assignment's 0.2 is used and the command's own value of 0.5 is not.
        c.assignments = {{QStringLiteral("Red"), 0.2}};
        QCOMPARE(rig.run(c).message, QStringLiteral("Red 20% sur 2 fixtures"));

        // No assignment: the single parameter and value.
        c.assignments.clear();
        // 128 / 255 is about 0.50196, which the message rounds to 50%.
        c.value = 128.0 / 255.0;
        QCOMPARE(rig.run(c).message, QStringLiteral("Red 50% sur 2 fixtures"));
    }

    void targetsWithoutTheParameterAreLeftOut()
    {
        Rig rig;
        // The targets are A, D, B and C. D has no Dimmer, so three fixtures are written and one is
        // reported as ignored, while the command still succeeds.
        LightCommandResult result = rig.run(command(LightCommandType::SetDimmer, {"A", "D"}, {rig.group}));
        QVERIFY(result.success);
        QCOMPARE(result.message, QStringLiteral("Dimmer 50% sur 3 fixtures (1 ignorees)"));
        QCOMPARE(result.fixtureCount, 3);
        QCOMPARE(result.writeCount, 3);
        QVERIFY(!rig.writes().join(QLatin1Char(',')).contains(QStringLiteral("D ")));
        // An ignored fixture is still selected. Fixtures named directly come first, in their given
        // order, followed by the group's members.
        QCOMPARE(rig.selection.selectedFixtureUuids(), (QStringList{"A", "D", "B", "C"}));

        // D takes Red: nobody is left out.
        LightCommand red = command(LightCommandType::SetParameters, {"A", "D"});
        // The message repeats the name as the command spells it, here in lower case, although the
        // lookup ignores case.
        red.assignments = {{QStringLiteral("red"), 1.0}};
        QCOMPARE(rig.run(red).message, QStringLiteral("red 100% sur 2 fixtures"));
    }

    void failuresChangeNothing_data()
    {
        QTest::addColumn<LightCommand>("input");
        QTest::addColumn<bool>("withProgrammer");
        QTest::addColumn<QString>("error");

        // A default LightCommand is invalid. If it carries an error text the executor hands that
        // text on, and if it has none, as in the next row, a general message takes its place.
        LightCommand parserError;
        parserError.error = QStringLiteral("PLEASE manquant");
        QTest::newRow("invalid with its error") << parserError << true << "PLEASE manquant";
        QTest::newRow("invalid bare") << LightCommand{} << true << "Commande invalide";
        // The cast makes a type that the executor does not handle. It must be refused even though
        // the target A exists and accepts a level.
        LightCommand outside = command(LightCommandType(9), {"A"});
        QTest::newRow("unknown type") << outside << true << "Type de commande non supporte";
        QTest::newRow("level without programmer")
            << command(LightCommandType::SetDimmer, {"A"}) << false << "Programmer indisponible";
        QTest::newRow("clear without programmer")
            << command(LightCommandType::ClearProgrammer, {}) << false << "Programmer indisponible";
        QTest::newRow("level on nothing")
            << command(LightCommandType::SetDimmer, {}) << true << "Aucune fixture ciblee pour le niveau";
        // A fixture without a Dimmer and a uuid that is not in the patch end in the same error as
        // an empty target list, because in each case there is nothing to write.
        QTest::newRow("level on a dimmer-less fixture")
            << command(LightCommandType::SetDimmer, {"D"}) << true << "Aucune fixture ciblee pour le niveau";
        QTest::newRow("level on an unpatched uuid")
            << command(LightCommandType::SetDimmer, {"Z"}) << true << "Aucune fixture ciblee pour le niveau";
        LightCommand nameless = command(LightCommandType::SetParameters, {"A"});
        // With assignments empty as well, no name is left to write under, and the command is
        // refused although its target is valid.
        nameless.parameter.clear();
        QTest::newRow("no parameter name") << nameless << true << "Nom de parametre manquant";
        // Neither definition has a Pan, so both targets drop out. Partial success needs at least
        // one fixture that takes the parameter.
        LightCommand pan = command(LightCommandType::SetParameters, {"A", "B"});
        pan.parameter = QStringLiteral("Pan");
        QTest::newRow("parameter nobody has") << pan << true << "Aucune fixture ciblee pour le parametre";
        QTest::newRow("select nothing") << command(LightCommandType::SelectFixtures, {}) << true
                                        << "Selection manager indisponible ou aucune fixture";
        QTest::newRow("select no group") << command(LightCommandType::SelectGroups, {}) << true
                                         << "Patch/selection manager indisponible ou aucun groupe";
    }

    void failuresChangeNothing()
    {
        QFETCH(LightCommand, input);
        QFETCH(bool, withProgrammer);
        QFETCH(QString, error);

        Rig rig;
        // Gives the programmer an entry that a faulty failure path could lose. This write also
        // selects A, so the selection is set back to C before the snapshot is taken.
        rig.run(command(LightCommandType::SetDimmer, {"A"}, {}, 0.3));
        rig.selection.setSelection({QStringLiteral("C")});
        const QStringList before = rig.writes();
        // The spies are created after the setup, so its own signals are not counted and the
        // expected number is exactly zero.
        QSignalSpy programmerChanges(&rig.programmer, &LightProgrammer::programmerChanged);
        QSignalSpy selectionChanges(&rig.selection, &LightSelectionManager::selectionChanged);

        // The group manager is null for every row. None of the rows names a group, so the expected
        // errors do not depend on it.
        const LightCommandResult result = LightCommandExecutor::execute(
            input, &rig.patch, nullptr, &rig.selection, withProgrammer ? &rig.programmer : nullptr);
        QVERIFY(!result.success);
        QCOMPARE(result.error, error);
        QVERIFY(result.message.isEmpty());
        QCOMPARE(result.writeCount, 0);
        QCOMPARE(rig.writes(), before);
        QCOMPARE(rig.selection.selectedFixtureUuids(), QStringList{"C"});
        QCOMPARE(programmerChanges.size(), 0);
        QCOMPARE(selectionChanges.size(), 0);
    }

    void groupsSelectionAndClears()
    {
        Rig rig;
        // The same group given twice still selects B and C once each.
        LightCommandResult result = rig.run(command(LightCommandType::SelectGroups, {}, {rig.group, rig.group}));
        QCOMPARE(result.message, QStringLiteral("Groupe selectionne - 2 fixtures"));
        QCOMPARE(rig.selection.selectedFixtureUuids(), (QStringList{"B", "C"}));

        // A group that exists but has no members is an error, and the selection made by the
        // previous command stays in place.
        result = rig.run(command(LightCommandType::SelectGroups, {}, {rig.emptyGroup}));
        QCOMPARE(result.error, QStringLiteral("Les groupes selectionnes ne contiennent aucune fixture"));
        QCOMPARE(rig.selection.selectedFixtureUuids(), (QStringList{"B", "C"}));

        result = rig.run(command(LightCommandType::SelectFixtures, {"A", "D"}));
        QCOMPARE(result.message, QStringLiteral("2 fixtures selectionnees"));
        QCOMPARE(rig.selection.selectedFixtureUuids(), (QStringList{"A", "D"}));

        // Leaves one entry and A as the selection, so that the next command has something it could
        // wrongly clear. ClearCommandLine only reports success: both the entry and the selection
        // survive it.
        rig.run(command(LightCommandType::SetDimmer, {"A"}));
        result = rig.run(command(LightCommandType::ClearCommandLine, {}));
        QCOMPARE(result.message, QStringLiteral("Ligne de commande videe"));
        QCOMPARE(rig.selection.selectedFixtureUuids(), QStringList{"A"});
        QCOMPARE(rig.writes().size(), 1);

        QCOMPARE(rig.run(command(LightCommandType::ClearSelection, {})).message, QStringLiteral("Selection videe"));
        QVERIFY(!rig.selection.hasSelection());
        QCOMPARE(rig.run(command(LightCommandType::ClearProgrammer, {})).message, QStringLiteral("Programmer vide"));
        QVERIFY(rig.programmer.isEmpty());
        // With no selection manager, clearing the selection is reported as an error and not
        // treated as already done.
        QCOMPARE(LightCommandExecutor::execute(command(LightCommandType::ClearSelection, {}), &rig.patch, nullptr,
                                               nullptr, nullptr)
                     .error,
                 QStringLiteral("Selection manager indisponible"));
    }

    void withoutPatchEveryTargetCounts()
    {
        // Without a patch the group cannot be expanded, so B and C are not reached. A and D both
        // count as written, although D has no Dimmer.
        Rig rig;
        // No patch: group members are unknown and the programmer's refusal is not seen.
        LightCommandResult result = LightCommandExecutor::execute(
            command(LightCommandType::SetDimmer, {"A", "D"}, {rig.group}), nullptr, nullptr, nullptr,
            &rig.programmer);
        QVERIFY(result.success);
        QCOMPARE(result.message, QStringLiteral("Dimmer 50% sur 2 fixtures"));
        QCOMPARE(result.writeCount, 2);
        // The selection manager was passed as null, so the level was written without touching the
        // rig's own selection.
        QCOMPARE(rig.selection.selectedFixtureUuids(), QStringList{"C"});

        // The only target is a group, and with neither patch nor group manager it yields no
        // fixtures. The result is the same error as for an empty target list.
        result = LightCommandExecutor::execute(command(LightCommandType::SetDimmer, {}, {rig.group}), nullptr,
                                               nullptr, &rig.selection, &rig.programmer);
        QCOMPARE(result.error, QStringLiteral("Aucune fixture ciblee pour le niveau"));
    }

    // Typed lines reach the wire: two washes at 1 and 11 of universe 1, sent
    // over Art-Net to a receiver on loopback.
    void typedLinesReachArtNet()
    {
        QUdpSocket receiver;
        // Port 0 lets the system pick a free port. The chosen number is then given to the sender
        // through localPort.
        QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
        // Declared before the controller, which is given its address, so the engine is destroyed
        // after it.
        LightRenderEngine engine;
        LightController controller;
        controller.patch()->insertFixture(rigFixture(QStringLiteral("w1"), washDefinition(), 1, 1, 1));
        controller.patch()->insertFixture(rigFixture(QStringLiteral("w2"), washDefinition(), 2, 1, 11));
        addLoopbackArtNet(controller.dmxInterfaceManager(), receiver.localPort());
        controller.setRenderEngine(&engine);
        controller.connectRenderEngine();

        // Kept outside the lambda so that the most recent frame survives polls in which nothing
        // new has arrived.
        QByteArray last;
        // Drains the socket and keeps only the newest full frame, so older frames waiting in the
        // queue cannot decide the result. Until a first frame arrives the list is empty and
        // matches neither expectation.
        const auto dimmers = [&] {
            while (receiver.hasPendingDatagrams()) {
                const QByteArray packet = receiver.receiveDatagram().data();
                // An Art-Net DMX packet has an 18-byte header followed by the channel data, here
                // all 512 channels. Packets of other sizes are skipped. Address 1 is therefore
                // byte 18 and address 11 is byte 28.
                if (packet.size() == 18 + 512)
                    last = packet;
            }
            return last.isEmpty() ? QList<int>{} : QList<int>{quint8(last.at(18)), quint8(last.at(28))};
        };

        QCOMPARE(runLine(controller, QStringLiteral("1 THRU 2 AT 100 PLEASE")).message,
                 QStringLiteral("Dimmer 100% sur 2 fixtures"));
        // Frames arrive some time after the command, so the check polls for up to three seconds
        // while events are processed.
        QTRY_COMPARE_WITH_TIMEOUT(dimmers(), (QList<int>{255, 255}), 3000);
        QCOMPARE(runLine(controller, QStringLiteral("CLEAR PROGRAMMER PLEASE")).message, QStringLiteral("Programmer vide"));
        // The last frame still reads 255, 255 at this point, so the zeros can only come from a
        // frame sent after the clear.
        QTRY_COMPARE_WITH_TIMEOUT(dimmers(), (QList<int>{0, 0}), 3000);
        controller.shutdown();
    }
};

ORV_TEST_MAIN(TestLightCommandExecutor)
#include "tst_lightcommandexecutor.moc"
