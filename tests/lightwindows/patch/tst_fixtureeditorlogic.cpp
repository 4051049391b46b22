/*
 * Exercises the free functions that build, normalise and edit fixture modes in memory, along with
 * the rules for a definition's file name and id. Each test builds its own records, passes them to
 * one or two functions and compares the changed mode or the returned value, so no state is shared
 * and the tests can run in any order. Where a whole channel or parameter is compared, a change to
 * any compared field shows up, not only the one under test. Channel numbers count from 1, list
 * positions from 0, and -1 stands for no channel.
 */
#include "OrvTest.h"

#include "FixtureRecords.h"

#include "lightwindows/patch/FixtureEditorLogic.h"

using namespace Orvalis::Light;
using PT = Orvalis::Light::ParameterType;

// Has to stay at global scope, because the macro specialises a Qt template that cannot be
// specialised from inside another namespace.
Q_DECLARE_METATYPE(Orvalis::Light::ParameterType)

namespace {


// Channels 1..count named "Channel N".
FixtureMode modeOf(int count, const QList<FixtureParameter> &parameters = {})
{
    // Channel n ends up at mode.channels[n - 1], and a count of 0 gives a mode without channels.
    // Tests that need a footprint at odds with the list overwrite it afterwards.
    FixtureMode mode;
    mode.name = QStringLiteral("Test");
    mode.footprint = count;
    for (int i = 1; i <= count; ++i)
        mode.channels.append(channel(i, QStringLiteral("Channel %1").arg(i)));
    mode.parameters = parameters;
    return mode;
}

// Lets a test check the order and the names of the parameters in one comparison.
QStringList parameterNames(const FixtureMode &mode)
{
    QStringList names;
    for (const FixtureParameter &p : mode.parameters)
        names.append(p.name);
    return names;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot called name_data supplies the rows for the
// slot called name. Renaming one of such a pair without the other breaks the link.
class TestFixtureEditorLogic : public QObject
{
    Q_OBJECT
private slots:
    void defaultDefinition()
    {
        const FixtureDefinition definition = makeDefaultDefinition();
        // The id starts empty even though maker and model are filled in; customDefinitionId is
        // what joins those two into one.
        QVERIFY(definition.id.isEmpty());
        QCOMPARE(definition.manufacturer, QStringLiteral("Custom"));
        QCOMPARE(definition.model, QStringLiteral("New Fixture"));
        QVERIFY(definition.categories.isEmpty() && definition.keywords.isEmpty());
        QVERIFY(definition.sourceFile.isEmpty());
        QCOMPARE(definition.sourceFormat, QStringLiteral("Custom"));
        QCOMPARE(definition.modes.size(), 1);

        const FixtureMode &mode = definition.modes.first();
        QCOMPARE(mode.name, QStringLiteral("Mode 1"));
        QCOMPARE(mode.footprint, 1);
        QCOMPARE(mode.virtualDimmer, VirtualDimmerConfig());

        FixtureChannel dimmer = channel(1, QStringLiteral("Dimmer"), QStringLiteral("Dimmer"));
        dimmer.parameterName = QStringLiteral("Dimmer");
        dimmer.parameterType = ParameterType::Dimmer;
        // A normalised channel repeats its number in all of these fields, so the expected record
        // has to set them too.
        dimmer.channelIndex = dimmer.coarseChannel = dimmer.coarseChannelIndex = 1;
        QCOMPARE(mode.channels, QList<FixtureChannel>{dimmer});
        QCOMPARE(mode.parameters, QList<FixtureParameter>{parameter(PT::Dimmer, "Dimmer", 1)});

        // Already in the form the editor keeps a mode in.
        FixtureMode normalised = mode;
        // Works in place, hence the copy. Comparing with the untouched mode shows that a second
        // pass over normalised data changes nothing.
        normalizeModeChannels(normalised);
        QCOMPARE(normalised, mode);
    }

    void proposedFileName_data()
    {
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("expected");
        QTest::newRow("default") << "Custom" << "New Fixture" << "Custom_-_New_Fixture.json";
        QTest::newRow("slash and space") << "Acme" << "Spot 575/Zoom" << "Acme_-_Spot_575_Zoom.json";
        // With no manufacturer the " - " separator goes as well. Outer blanks are trimmed, and the
        // whole run of spaces and plus signs between "Wash" and "7" turns into a single
        // underscore.
        QTest::newRow("runs become one") << "" << "  Wash   ++ 7  " << "Wash_7.json";
        // The extension is recognised in any case, so no second ".json" is added.
        QTest::newRow("upper-case extension") << "" << "beam.JSON" << "beam.JSON";
        QTest::newRow("kept characters") << "" << "a_b.c-d" << "a_b.c-d.json";
        // Accented letters are replaced like other characters outside the kept set. The underscore
        // for the first letter stays, so trimming applies to blanks and not to the underscores
        // that replacement produces.
        QTest::newRow("accents") << "Élan" << "Lumière" << "_lan_-_Lumi_re.json";
        QTest::newRow("no name") << "" << "" << "fixture-definition.json";
        QTest::newRow("blank name") << "" << "   " << "fixture-definition.json";
    }
    void proposedFileName()
    {
        // The fetched names and types must match the columns added in the _data slot, or the test
        // aborts at run time.
        QFETCH(QString, manufacturer);
        QFETCH(QString, model);
        QFETCH(QString, expected);
        FixtureDefinition definition;
        definition.manufacturer = manufacturer;
        definition.model = model;
        QCOMPARE(proposedDefinitionFileName(definition), expected);
    }

    void definitionIdIsTrimmed()
    {
        FixtureDefinition definition;
        definition.manufacturer = QStringLiteral(" Acme ");
        definition.model = QStringLiteral("\tSpot ");
        // Both parts are trimmed before they are joined, so no blank is left next to the "::".
        QCOMPARE(customDefinitionId(definition), QStringLiteral("Acme::Spot"));
    }

    // Unlike the mode reader, normalising drops the links of channels that
    // no parameter names and takes their kind from their type.
    void normaliseRelinksEveryChannel()
    {
        FixtureMode mode;
        // Its only usable number is channelIndex. The link to "Gone" and the Gobo kind are
        // leftovers that the parameter on channel 3 must replace.
        FixtureChannel stale = channel(-1, QStringLiteral("Old"), QStringLiteral("pan"));
        stale.channelIndex = 3;
        stale.parameterName = QStringLiteral("Gone");
        stale.parameterType = ParameterType::Gobo;
        FixtureChannel untyped = channel(-1, QString(), QStringLiteral("  "));
        untyped.coarseChannel = 9;
        FixtureChannel unnumbered = channel(-1, QStringLiteral("canal 3"), QStringLiteral("Dimmer"));
        mode.channels = {stale, untyped, unnumbered};
        // "Loose" and "Nowhere" reach no channel: one has no number, the other points past the
        // list. Red and Blue share 9, so their order here decides the outcome.
        mode.parameters = {parameter(PT::Macro, "Loose", -1),
                           parameter(PT::Pan, "  Pan ", 3, 4),
                           parameter(PT::Red, "", 9),
                           parameter(PT::Blue, "Later", 9),
                           parameter(PT::Zoom, "Nowhere", 40)};

        normalizeModeChannels(mode);

        // Numbers: channelIndex 3, coarseChannel 9, position 3.
        for (const FixtureChannel &c : std::as_const(mode.channels)) {
            QCOMPARE(c.channelIndex, c.index);
            QCOMPARE(c.coarseChannelIndex, c.coarseChannel);
        }
        // Numbers need not be unique after normalising. Two channels end up as 3 and neither is
        // moved to a free number.
        QCOMPARE(mode.channels[0].index, 3);
        QCOMPARE(mode.channels[1].index, 9);
        QCOMPARE(mode.channels[2].index, 3);

        // The first channel numbered 3 takes Pan (fine 4, 16 bit); its own
        // name is not generic and stays.
        QCOMPARE(mode.channels[0].name, QStringLiteral("Old"));
        // The link carries the trimmed name, not the "  Pan " given above.
        QCOMPARE(mode.channels[0].parameterName, QStringLiteral("Pan"));
        QCOMPARE(mode.channels[0].parameterType, ParameterType::Pan);
        QCOMPARE(mode.channels[0].fineChannel, 4);
        QCOMPARE(mode.channels[0].fineChannelIndex, 4);
        QCOMPARE(mode.channels[0].resolution, 16);

        // Two parameters on 9: the later one's link wins, the blank name
        // follows the first (its type's name), the blank type is Custom.
        QCOMPARE(mode.channels[1].name, QStringLiteral("Red"));
        QCOMPARE(mode.channels[1].parameterName, QStringLiteral("Later"));
        QCOMPARE(mode.channels[1].parameterType, ParameterType::Blue);
        QCOMPARE(mode.channels[1].type, QStringLiteral("Custom"));

        // The second channel numbered 3 is not linked: no name, kind of its type.
        QCOMPARE(mode.channels[2].name, QStringLiteral("canal 3"));
        QVERIFY(mode.channels[2].parameterName.isEmpty());
        QCOMPARE(mode.channels[2].parameterType, ParameterType::Dimmer);

        // Parameters are never changed; the channel-less one keeps -1.
        QCOMPARE(mode.parameters[0].coarseChannel, -1);
        QCOMPARE(mode.parameters[0].fineChannel, -1);
        // A number beyond the three channels is neither clamped nor cleared.
        QCOMPARE(mode.parameters[4].coarseChannel, 40);
    }

    void addAndRemoveChannels()
    {
        FixtureMode mode = modeOf(3, {parameter(PT::Pan, "Pan", 4), parameter(PT::Macro, "M", -1)});
        // Ten disagrees with the three channels, so the 4 below shows that the footprint is taken
        // from the list; adding one to the old value would give 11.
        mode.footprint = 10;
        appendNewChannel(mode);
        QCOMPARE(mode.footprint, 4);
        // A reference into the list, good only until the list changes, so it is read before the
        // removals below.
        const FixtureChannel &added = mode.channels.last();
        QCOMPARE(added.name, QStringLiteral("Channel 4"));
        QCOMPARE(added.type, QStringLiteral("Custom"));
        QCOMPARE(added.index, 4);
        QCOMPARE(added.channelIndex, 4);
        QCOMPARE(added.coarseChannelIndex, 4);
        QCOMPARE(added.fineChannel, -1);
        QCOMPARE(added.highlightValue, -1);

        // The argument is a list position, not a channel number. Four channels allow 0 to 3, so 4
        // is refused, while position 1 removes "Channel 2".
        QVERIFY(!removeChannelAt(mode, 4));
        QVERIFY(removeChannelAt(mode, 1));
        QCOMPARE(mode.footprint, 3);
        QList<int> numbers;
        for (const FixtureChannel &c : std::as_const(mode.channels))
            numbers.append(c.index);
        QCOMPARE(numbers, (QList<int>{1, 2, 3}));
        // Removal renumbers the remaining channels but leaves their names, so the channel now
        // numbered 2 is still called "Channel 3".
        QCOMPARE(mode.channels[1].name, QStringLiteral("Channel 3"));
        // Parameters keep their numbers, now past the last channel.
        QCOMPARE(mode.parameters[0].coarseChannel, 4);
        QCOMPARE(mode.parameters[1].coarseChannel, -1);
    }

    void newParameterChannel_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<QList<int>>("used");
        QTest::addColumn<int>("expected");
        // The new parameter takes the lowest channel number that no parameter uses yet; here 1 and
        // 2 are taken, which leaves 3.
        QTest::newRow("first free") << 4 << QList<int>{1, 2} << 3;
        QTest::newRow("gap first") << 4 << QList<int>{2, 4} << 1;
        // With nothing free the result is one past the last channel, so the parameter points at a
        // channel that does not exist yet.
        QTest::newRow("all used") << 4 << QList<int>{1, 2, 3, 4} << 5;
        QTest::newRow("no channel") << 0 << QList<int>{} << 1;
        QTest::newRow("no channel, parameters") << 0 << QList<int>{1} << 1;
        QTest::newRow("channel-less parameter counts for none") << 2 << QList<int>{-1, 1} << 2;
    }
    void newParameterChannel()
    {
        QFETCH(int, channels);
        QFETCH(QList<int>, used);
        QFETCH(int, expected);
        QList<FixtureParameter> parameters;
        for (int number : used)
            parameters.append(parameter(PT::Custom, "P", number));
        FixtureMode mode = modeOf(channels, parameters);
        appendNewParameter(mode);
        QCOMPARE(mode.parameters.last(), parameter(PT::Custom, "Custom", expected));
    }

    void newModeHasOneChannel()
    {
        const FixtureMode mode = makeNewMode(3);
        QCOMPARE(mode.name, QStringLiteral("Mode 3"));
        QCOMPARE(mode.footprint, 1);
        QVERIFY(mode.parameters.isEmpty());
        QCOMPARE(mode.virtualDimmer, VirtualDimmerConfig());
        QCOMPARE(mode.channels.size(), 1);
        QCOMPARE(mode.channels[0].name, QStringLiteral("Channel 1"));
        QCOMPARE(mode.channels[0].index, 1);
        QCOMPARE(mode.channels[0].coarseChannel, 1);
        // Unlike appendNewChannel, this leaves channelIndex unset; normalizeModeChannels fills it
        // in.
        QCOMPARE(mode.channels[0].channelIndex, -1);
    }

    void virtualDimmerTargets_data()
    {
        QTest::addColumn<QList<FixtureParameter>>("parameters");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("rgb and dimmer")
            << QList<FixtureParameter>{parameter(PT::Red, "Red", 1), parameter(PT::Green, "Green", 2),
                                       parameter(PT::Blue, "Blue", 3), parameter(PT::Dimmer, "Dimmer", 4)}
            << QStringList{"Red", "Green", "Blue"};
        // The result follows a fixed colour order, not the parameter list: Red comes out first
        // although UV and White precede it. "rouge" adds no entry of its own.
        QTest::newRow("target order, first of each")
            << QList<FixtureParameter>{parameter(PT::UV, "Black light", 1), parameter(PT::White, "W", 2),
                                       parameter(PT::Red, "R2", 3), parameter(PT::Custom, "rouge", 4)}
            << QStringList{"R2", "W", "Black light"};
        // A Custom parameter can count as a colour through its name. The label is trimmed but
        // keeps its lower case, and the blank Custom one yields nothing.
        QTest::newRow("by name, any case")
            << QList<FixtureParameter>{parameter(PT::Custom, " amber ", 1), parameter(PT::Custom, "", 2)}
            << QStringList{"amber"};
        // The first Red has no channel and is passed over, so the next Red supplies the target.
        QTest::newRow("no channel, no target")
            << QList<FixtureParameter>{parameter(PT::Red, "Red", -1), parameter(PT::Red, "Red B", 2),
                                       parameter(PT::VirtualDimmer, "Red", -1)}
            << QStringList{"Red B"};
        // Targets are labels, so Green's "Mix" is already in the list and is not added again.
        QTest::newRow("one label once")
            << QList<FixtureParameter>{parameter(PT::Red, "Mix", 1), parameter(PT::Green, "Mix", 2)}
            << QStringList{"Mix"};
    }
    void virtualDimmerTargets()
    {
        QFETCH(QList<FixtureParameter>, parameters);
        QFETCH(QStringList, expected);
        QCOMPARE(defaultVirtualDimmerTargets(modeOf(4, parameters)), expected);
    }

    void virtualDimmerParameterFollowsSettings()
    {
        FixtureMode mode = modeOf(2, {parameter(PT::Dimmer, "Dimmer", 1)});
        mode.virtualDimmer.enabled = true;
        // A blank name falls back to "Dimmer", which the real dimmer also uses, so the two can be
        // told apart only by type.
        mode.virtualDimmer.name = QStringLiteral("  ");
        // The return value is the position of a removed parameter, or -1 when none was removed, as
        // here where one is appended.
        QCOMPARE(syncVirtualDimmerParameter(mode), -1);
        QCOMPARE(mode.parameters.last(), parameter(PT::VirtualDimmer, "Dimmer", -1));

        // The first one found is reset; a second stays as it is.
        mode.parameters.last() = parameter(PT::VirtualDimmer, "Old", 2, 3);
        mode.parameters.append(parameter(PT::VirtualDimmer, "Other", 2));
        mode.virtualDimmer.name = QStringLiteral(" Master ");
        QCOMPARE(syncVirtualDimmerParameter(mode), -1);
        QCOMPARE(parameterNames(mode), (QStringList{"Dimmer", "Master", "Other"}));
        QCOMPARE(mode.parameters[1], parameter(PT::VirtualDimmer, "Master", -1));
        QCOMPARE(virtualDimmerParameterIndex(mode), 1);

        // Disabled: one removed per call.
        mode.virtualDimmer.enabled = false;
        // "Master" goes from position 1, "Other" moves up into it and goes next, and the third
        // call finds nothing left. The real dimmer at position 0 is untouched.
        QCOMPARE(syncVirtualDimmerParameter(mode), 1);
        QCOMPARE(syncVirtualDimmerParameter(mode), 1);
        QCOMPARE(syncVirtualDimmerParameter(mode), -1);
        QCOMPARE(parameterNames(mode), QStringList{"Dimmer"});
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file, and its
// name has to follow this file's name.
ORV_TEST_MAIN(TestFixtureEditorLogic)
#include "tst_fixtureeditorlogic.moc"
