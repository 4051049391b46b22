/*
 * Checks how encoder parameters are gathered from patched light fixtures, ranked by family and
 * name, and laid out on pages with banks of four. Small JSON fixture definitions are put into a
 * LightPatch, the collecting functions run over lists of fixture ids, and the resulting records
 * and pages are flattened to one-line texts, so that one list comparison covers content and order
 * together. Page layout is checked both against exact expected texts and against general rules in
 * checkPages, which also runs over the channel names of real fixture files. Helpers that use
 * QVERIFY return only from themselves on failure, so tests with more work to do afterwards ask
 * currentTestFailed() before going on.
 */
#include "OrvTest.h"

#include "RenderRig.h"
#include "TestData.h"
#include "light/model/LightPatch.h"
#include "light/model/ParameterType.h"
#include "light/programmer/LightSelectionManager.h"
#include "lightwindows/programmer/EncoderParameters.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

using namespace Orvalis::Light;

namespace {

// "name|key|typeLabel|family|uuids|16|rank": one line per record, so a
// failure shows the whole record.
QString recordText(const EncoderParameter &p)
{
    // The first arg() fills %1 to %3 in one pass; each later call fills the lowest marker still
    // left, so the calls must stay in the order of the format.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(p.name, p.key, p.typeLabel)
        .arg(p.family)
        .arg(p.fixtureUuids.join(QLatin1Char(',')))
        .arg(p.is16Bit ? QStringLiteral("16") : QStringLiteral("8"))
        .arg(p.sortRank);
}

// Keeps the order of the records, so comparing the result also checks how the collecting function
// sorted them.
QStringList recordTexts(const QList<EncoderParameter> &records)
{
    QStringList texts;
    for (const EncoderParameter &record : records)
        texts.append(recordText(record));
    return texts;
}

// "Color: Red,Green,Blue,White | Amber": one line per page.
QStringList pageTexts(const QList<ChannelPageDefinition> &pages)
{
    QStringList texts;
    for (const ChannelPageDefinition &page : pages) {
        QStringList banks;
        for (const QStringList &bank : page.banks)
            banks.append(bank.join(QLatin1Char(',')));
        // Banks are split by " | " and names by a comma, so a name that moves to another bank
        // changes the text even when the order of names stays the same.
        texts.append(page.name + QStringLiteral(": ") + banks.join(QStringLiteral(" | ")));
    }
    return texts;
}

// Dimmer named "Intensité", 8-bit Pan named " pan ", Tilt 16-bit by its
// resolution alone, and a Custom parameter without a name.
FixtureDefinition aliasDefinition()
{
    // The names differ from the types on purpose: "Intensité" can merge with another fixture's
    // Dimmer only through its type, " pan " has to be trimmed, and the empty name has to be
    // replaced by the type text "Custom".
    return FixtureDefinition::fromJson(parse(R"({
      'id': 'acme::alias', 'manufacturer': 'Acme', 'model': 'Alias',
      'modes': [{'name': '4ch', 'footprint': 4,
                 'parameters': [{'type': 'Dimmer', 'name': 'Intensité', 'coarseChannel': 1},
                                {'type': 'Pan', 'name': ' pan ', 'coarseChannel': 2},
                                {'type': 'Tilt', 'name': 'Tilt', 'coarseChannel': 3, 'resolution': 16},
                                {'type': 'Custom', 'name': '', 'coarseChannel': 4}]}]})"));
}

// Used for fixtures that must contribute nothing. If one of them were collected after all, its
// uuid or an additional record would show up in the compared texts.
FixtureDefinition lampDefinition()
{
    return FixtureDefinition::fromJson(parse(R"({
      'id': 'acme::lamp', 'manufacturer': 'Acme', 'model': 'Lamp',
      'modes': [{'name': '1ch', 'footprint': 1,
                 'parameters': [{'type': 'Custom', 'name': 'Lamp On', 'coarseChannel': 1}]}]})"));
}

// Channels only: Zoom typed "Unknown", 16-bit iris typed "Beam", a channel
// with neither name nor type text (Focus by its parameter type), and Zoom
// again, 16-bit and typed.
FixtureDefinition channelsOnlyDefinition()
{
    FixtureDefinition definition = FixtureDefinition::fromJson(parse(R"({
      'id': 'acme::channels', 'manufacturer': 'Acme', 'model': 'Channels',
      'modes': [{'name': '4ch', 'footprint': 4,
                 'channels': [{'type': 'Unknown', 'parameterName': 'Zoom'},
                              {'type': 'Beam', 'parameterName': 'iris', 'fineChannel': 4},
                              {'type': 'Custom', 'parameterName': 'Focus'},
                              {'type': 'Zoom', 'parameterName': 'ZOOM', 'resolution': 16}]}]})"));
    // The third channel is emptied after parsing, so its "Custom" and "Focus" texts are gone and
    // parameterType alone can yield the Focus record. The index relies on the channel order in the
    // JSON above.
    FixtureChannel &blank = definition.modes[0].channels[2];
    blank.type.clear();
    blank.parameterName.clear();
    blank.parameterType = ParameterType::Focus;
    return definition;
}

// A Dimmer parameter over a mode whose channels also carry a Strobe.
FixtureDefinition mixedDefinition()
{
    return FixtureDefinition::fromJson(parse(R"({
      'id': 'acme::mixed', 'manufacturer': 'Acme', 'model': 'Mixed',
      'modes': [{'name': '2ch', 'footprint': 2,
                 'channels': [{'type': 'Dimmer', 'parameterName': 'Dimmer'},
                              {'type': 'Strobe', 'parameterName': 'Strobe'}],
                 'parameters': [{'type': 'Dimmer', 'name': 'Dimmer', 'coarseChannel': 1}]}]})"));
}

// Wash "a", alias fixture "b", a disabled lamp "off" and a lamp "gone"
// whose mode no longer exists.
void fillAliasRig(LightPatch &patch)
{
    // A failing QVERIFY leaves only this function, with the rig half filled; callers must test
    // currentTestFailed() before they use the patch.
    QVERIFY(patch.insertFixture(rigFixture(QStringLiteral("a"), washDefinition(), 1, 1, 1)));
    QVERIFY(patch.insertFixture(rigFixture(QStringLiteral("b"), aliasDefinition(), 2, 1, 11)));
    FixtureInstance off = rigFixture(QStringLiteral("off"), lampDefinition(), 3, 1, 21);
    off.enabled = false;
    QVERIFY(patch.insertFixture(off));
    QVERIFY(patch.insertFixture(rigFixture(QStringLiteral("gone"), lampDefinition(), 4, 1, 31)));
    // Inserted with a valid mode first and spoiled afterwards through the patch's own instance.
    // Index 5 is out of range for a definition with one mode, and "missing" matches no mode name,
    // so neither the index nor the name leads back to "1ch".
    FixtureInstance *gone = patch.mutableFixture(QStringLiteral("gone"));
    QVERIFY(gone);
    gone->selectedModeIndex = 5;
    gone->modeName = QStringLiteral("missing");
}

// Keeps the first occurrence of each name in the original order. checkPages needs this: it
// compares the number of placed names with names.size(), so {"Pan", "Pan"} would fail there even
// with a correct page.
QStringList distinct(const QStringList &names)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString &name : names) {
        if (!seen.contains(name)) {
            seen.insert(name);
            result.append(name);
        }
    }
    return result;
}

// The position of a name is its family number, from Intensity at 0 to Custom at 8. checkPages
// turns page names back into family numbers through this order, so it must match the values in
// ParameterFamily.
const QStringList familyNames = {
    QStringLiteral("Intensity"), QStringLiteral("Position"), QStringLiteral("Beam"),
    QStringLiteral("Color"),     QStringLiteral("Gobo"),     QStringLiteral("Prism"),
    QStringLiteral("Shutter"),   QStringLiteral("Control"),  QStringLiteral("Custom"),
};

// Every name on exactly one page, the page of its family; pages in family
// order; inside a page the parameter order; full banks of four but the last.
void checkPages(const QStringList &names, const QString &where)
{
    const QList<ChannelPageDefinition> pages = buildChannelPageDefinitions(names);
    QHash<QString, int> placed;
    // Starting at -1 lets Intensity, family 0, come first. It also rejects an unknown page name,
    // for which indexOf gives -1, and the strict comparison below rejects a second page of the
    // same family.
    int lastFamily = -1;
    for (const ChannelPageDefinition &page : pages) {
        const int family = static_cast<int>(familyNames.indexOf(page.name));
        QVERIFY2(family > lastFamily, qPrintable(where + QStringLiteral(": page order at ") + page.name));
        lastFamily = family;
        QVERIFY2(!page.banks.isEmpty(), qPrintable(where));
        // Reset for each page but carried over from bank to bank, so the first name of a bank is
        // also compared with the last name of the bank before it.
        QString previous;
        for (qsizetype b = 0; b < page.banks.size(); ++b) {
            const QStringList &bank = page.banks.at(b);
            const bool last = b == page.banks.size() - 1;
            // Only the last bank may be short, and it may not be empty: five names must give banks
            // of 4 and 1, while 3 and 2 would fail at the first bank.
            QVERIFY2(last ? !bank.isEmpty() && bank.size() <= 4 : bank.size() == 4,
                     qPrintable(where + QStringLiteral(": bank size on ") + page.name));
            for (const QString &name : bank) {
                ++placed[name];
                QVERIFY2(parameterFamily(name) == family,
                         qPrintable(where + QStringLiteral(": ") + name + QStringLiteral(" on ") + page.name));
                // Asks only that the name does not sort before its predecessor, so two names that
                // compare as equal may stand in either order.
                QVERIFY2(previous.isNull() || !parameterNameLess(name, previous),
                         qPrintable(where + QStringLiteral(": ") + name + QStringLiteral(" after ") + previous));
                previous = name;
            }
        }
    }
    // value() gives 0 for a name that is on no page, so this finds lost names as well as names
    // placed twice.
    for (const QString &name : names)
        QVERIFY2(placed.value(name) == 1, qPrintable(where + QStringLiteral(": ") + name + QStringLiteral(" placed ")
                                                     + QString::number(placed.value(name)) + QStringLiteral(" times")));
    // Finds the opposite case, a name on a page that was not in the input. It holds only when the
    // input has no duplicates.
    QCOMPARE(placed.size(), names.size());
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data runs first and fills the table,
// then the slot of the same name without the suffix runs once for each row.
class TestEncoderParameters : public QObject
{
    Q_OBJECT
private slots:
    void familyAndRank_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("rank");

        // The rank is the family number times 100 plus a place within the family. Names without a
        // place of their own get offset 50: "Cyan" is Color, 3 * 100 + 50 = 350, and so sorts
        // after "Amber" at 304. The family therefore decides the order before the place does.
        // "Zoom_2" still counts as Beam because the underscore ends the word, whereas the digit in
        // "Zoom2" continues it and the name falls to Custom, 850.
        const struct
        {
            const char *name;
            int family;
            int rank;
        } rows[] = {
            {"Pan", ParameterFamily::Position, 100},
            {"Pan Fine", ParameterFamily::Position, 101},
            {"pan fine", ParameterFamily::Position, 101},
            {"Tilt", ParameterFamily::Position, 102},
            {"Tilt Fine", ParameterFamily::Position, 103},
            {"Intensité", ParameterFamily::Intensity, 0},
            {"Virtual Dimmer", ParameterFamily::Intensity, 0},
            {"Dimmer fine", ParameterFamily::Intensity, 50},
            {"Focus Fine", ParameterFamily::Beam, 250},
            {"Zoom_2", ParameterFamily::Beam, 250},
            {"Zoom2", ParameterFamily::Custom, 850},
            {"Roue de couleur", ParameterFamily::Color, 306},
            {"Amber", ParameterFamily::Color, 304},
            {"Cyan", ParameterFamily::Color, 350},
            {"Gobo Shake", ParameterFamily::Gobo, 450},
            {"Gobo Rotation", ParameterFamily::Gobo, 401},
            {"Prism Rotation", ParameterFamily::Prism, 501},
            {"Strobe Speed", ParameterFamily::Shutter, 650},
            {"Lamp On", ParameterFamily::Control, 750},
            {"Pan/Tilt Speed", ParameterFamily::Control, 750},
            {"fan", ParameterFamily::Control, 702},
            {"Lampe", ParameterFamily::Custom, 850},
            {"fanfare fan", ParameterFamily::Custom, 850},
            {"", ParameterFamily::Custom, 850},
            {"   ", ParameterFamily::Custom, 850},
        };
        // The empty name gets the tag "blank" so that its row can be recognised in the output.
        // fromUtf8 is needed for the accented name.
        for (const auto &row : rows)
            QTest::newRow(row.name[0] ? row.name : "blank") << QString::fromUtf8(row.name) << row.family << row.rank;
    }

    void familyAndRank()
    {
        QFETCH(QString, name);
        QFETCH(int, family);
        QFETCH(int, rank);
        QCOMPARE(parameterFamily(name), family);
        QCOMPARE(parameterSortRank(name), rank);
    }

    void familyNamesFallBackToCustom()
    {
        for (int family = 0; family <= ParameterFamily::Custom; ++family)
            QCOMPARE(parameterFamilyName(family), familyNames.at(family));
        // -1 and 9 lie just outside the valid range of 0 to 8, one on either side.
        QCOMPARE(parameterFamilyName(-1), QStringLiteral("Custom"));
        QCOMPARE(parameterFamilyName(9), QStringLiteral("Custom"));
    }

    // A word counts as whole when no letter or digit touches it. Underscore, slash and the middle
    // dot separate words, while an accented letter counts as a letter. Only the first match is
    // judged: in "fanfare fan" the match at position 0 is followed by "f", so the answer is false
    // although a free-standing "fan" comes later.
    void wholeWord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("found");

        QTest::newRow("alone") << "lamp" << "lamp" << true;
        QTest::newRow("first word") << "lamp on" << "lamp" << true;
        QTest::newRow("last word") << "main lamp" << "lamp" << true;
        QTest::newRow("underscore") << "zoom_2" << "zoom" << true;
        QTest::newRow("punctuation") << "pan/tilt" << "tilt" << true;
        QTest::newRow("letter after") << "lampe" << "lamp" << false;
        QTest::newRow("digit after") << "zoom2" << "zoom" << false;
        QTest::newRow("digit before") << "2zoom" << "zoom" << false;
        QTest::newRow("accented letter before") << QStringLiteral("élamp") << "lamp" << false;
        QTest::newRow("non-letter above 128") << QStringLiteral("lamp·x") << "lamp" << true;
        QTest::newRow("only the first occurrence") << "fanfare fan" << "fan" << false;
        QTest::newRow("case-sensitive") << "Lamp on" << "lamp" << false;
        QTest::newRow("absent") << "shutter" << "strobe" << false;
    }

    void wholeWord()
    {
        QFETCH(QString, text);
        QFETCH(QString, word);
        QFETCH(bool, found);
        QCOMPARE(containsWholeWord(text, word), found);
    }

    void collectMergesAliasesAndSkipsUnusableFixtures()
    {
        LightPatch patch;
        fillAliasRig(patch);
        if (QTest::currentTestFailed())
            return;

        // Four entries must leave no trace: the second "a", the disabled "off", "ghost", which is
        // not in the patch, and "gone", which has no usable mode. Records are merged by key, so
        // "Intensité" joins the wash's Dimmer, and they come out by rank, not in the order in
        // which they were met.
        const QList<EncoderParameter> records = collectParameterNames(
            &patch, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("off"),
                     QStringLiteral("ghost"), QStringLiteral("gone")});
        // Pan stays 16-bit after the 8-bit alias; Tilt becomes 16-bit on
        // the second fixture.
        QCOMPARE(recordTexts(records), QStringList({
                                           "Dimmer|dimmer|Dimmer|0|a,b|8|0",
                                           "Pan|pan|Pan|1|a,b|16|100",
                                           "Tilt|tilt|Tilt|1|a,b|16|102",
                                           "Red|red|Red|3|a|8|300",
                                           "Green|green|Green|3|a|8|301",
                                           "Blue|blue|Blue|3|a|8|302",
                                           "Shutter|shutter|Shutter|6|a|8|600",
                                           "Custom|custom|Custom|8|b|8|850",
                                       }));

        // The name met first is kept.
        const QList<EncoderParameter> reversed =
            collectParameterNames(&patch, {QStringLiteral("b"), QStringLiteral("a")});
        // With "b" first, its name wins and the uuids read "b,a", while key, label and rank stay
        // the same. The display name therefore depends on the selection order, but the sorting
        // does not.
        QCOMPARE(recordText(reversed.first()), QStringLiteral("Intensité|dimmer|Dimmer|0|b,a|8|0"));
        QCOMPARE(reversed.at(1).name, QStringLiteral("pan"));

        QVERIFY(collectParameterNames(&patch, {QStringLiteral("off"), QStringLiteral("ghost"), QStringLiteral("gone")})
                    .isEmpty());
        QVERIFY(collectParameterNames(&patch, {}).isEmpty());
        // A null patch is allowed and gives an empty list, just like an empty list of ids.
        QVERIFY(collectParameterNames(nullptr, {QStringLiteral("a")}).isEmpty());
    }

    // Fixture "c" has no parameters, so its channels are read; "mixed" has one, which is enough
    // for its channels to be ignored. The two Zoom channels of "c" become one record: the first
    // gives the name "Zoom", the last gives the type label and raises it to 16 bits. The iris is
    // 16-bit because it has a fine channel, and it keeps the label "Beam".
    void collectFallsBackToChannelsOnlyWithoutParameters()
    {
        LightPatch patch;
        QVERIFY(patch.insertFixture(rigFixture(QStringLiteral("c"), channelsOnlyDefinition(), 1, 1, 1)));
        QVERIFY(patch.insertFixture(rigFixture(QStringLiteral("mixed"), mixedDefinition(), 2, 1, 11)));

        // "Unknown" gives way to the later type text; the mixed mode's
        // Strobe channel, covered by no parameter, is not offered.
        QCOMPARE(recordTexts(collectParameterNames(&patch, {QStringLiteral("c"), QStringLiteral("mixed")})),
                 QStringList({
                     "Dimmer|dimmer|Dimmer|0|mixed|8|0",
                     "Zoom|zoom|Zoom|2|c|16|200",
                     "Focus|focus|Focus|2|c|8|201",
                     "Iris|iris|Beam|2|c|16|202",
                 }));
    }

    void collectSelectionFollowsTheSelectedFixtures()
    {
        LightPatch patch;
        fillAliasRig(patch);
        if (QTest::currentTestFailed())
            return;
        LightSelectionManager selection;
        selection.setPatch(&patch);
        // The order "b", "a" is deliberate. Names and uuid lists depend on it, so the comparison
        // below would fail if the selection were handed on in another order.
        selection.setSelection({QStringLiteral("b"), QStringLiteral("a")});

        QCOMPARE(recordTexts(collectSelectionParameters(&patch, &selection)),
                 recordTexts(collectParameterNames(&patch, {QStringLiteral("b"), QStringLiteral("a")})));
        QVERIFY(collectSelectionParameters(&patch, nullptr).isEmpty());
    }

    // A name is skipped when nothing but blanks is in it, but names that are kept are not altered:
    // "Tilt " comes back with its trailing space. Names are compared exactly, so "Pan" and "pan"
    // both stay, and the seven inputs give three results.
    void uniqueNamesKeepFirstAndSkipBlanks()
    {
        QList<EncoderParameter> records;
        for (const char *name : {"Pan", " ", "Tilt ", "Pan", "pan", "", "Tilt "}) {
            EncoderParameter record;
            record.name = QString::fromUtf8(name);
            records.append(record);
        }
        QCOMPARE(uniqueTrimmedStrings(records), QStringList({"Pan", "Tilt ", "pan"}));
    }

    void pageDefinitions_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("pages");

        QTest::newRow("no names") << QStringList() << QStringList();
        // The input is exactly reversed: ranks 103, 102, 101, 100 must come out ascending, with
        // each fine name directly after its coarse one.
        QTest::newRow("position order")
            << QStringList({"Tilt Fine", "Tilt", "Pan Fine", "Pan"})
            << QStringList({"Position: Pan,Pan Fine,Tilt,Tilt Fine"});
        // Ten names for nine families, since Position gets two. "Tilt" is given before "Pan", so
        // the order within that page is checked here too.
        QTest::newRow("every family")
            << QStringList({"Lampe", "Macro", "Strobe", "Prism", "Gobo Shake", "Red", "Zoom", "Tilt", "Dimmer", "Pan"})
            << QStringList({"Intensity: Dimmer", "Position: Pan,Tilt", "Beam: Zoom", "Color: Red", "Gobo: Gobo Shake",
                            "Prism: Prism", "Shutter: Strobe", "Control: Macro", "Custom: Lampe"});
        // "Zoom_2" belongs to Beam but has no place of its own, so at rank 250 it comes after the
        // four named ones and starts the second bank.
        QTest::newRow("five of a family")
            << QStringList({"Frost", "Iris", "Focus", "Zoom", "Zoom_2"})
            << QStringList({"Beam: Zoom,Focus,Iris,Frost | Zoom_2"});
    }

    void pageDefinitions()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, pages);
        QCOMPARE(pageTexts(buildChannelPageDefinitions(names)), pages);
    }

    // Seven of the names have their own place in the Color family and six share rank 350. Together
    // these 13 names on one page give 4 + 4 + 4 + 1.
    void thirteenColoursMakeBanksOfFourFourFourOne()
    {
        const QStringList names = {"Magenta Fine", "Yellow", "Cyan Fine", "Red Fine", "Magenta", "Cyan", "ColorWheel",
                                   "UV", "Amber", "White", "Blue", "Green", "Red"};
        const QList<ChannelPageDefinition> pages = buildChannelPageDefinitions(names);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.first().name, QStringLiteral("Color"));
        const QList<QStringList> &banks = pages.first().banks;
        QCOMPARE(banks.size(), 4);
        QCOMPARE(banks.at(0), QStringList({"Red", "Green", "Blue", "White"}));
        // Only three names are compared, since the seven ranked colours end here. The fourth slot
        // already holds the first of the names that share rank 350, and their order is left to
        // checkPages.
        QCOMPARE(banks.at(1).mid(0, 3), QStringList({"Amber", "UV", "ColorWheel"}));
        QCOMPARE(banks.at(2).size(), 4);
        QCOMPARE(banks.at(3).size(), 1);
        // The six at offset 50 follow, in the name order.
        checkPages(names, QStringLiteral("colours"));
    }

    void realFixtureChannelNamesEachFindOnePage()
    {
        const QString folder = TestData::oflFolder();
        ORV_REQUIRE_TEST_DATA(folder);
        QDirIterator it(folder, {QStringLiteral("*.json")}, QDir::Files, QDirIterator::Subdirectories);
        int fixtures = 0;
        int lists = 0;
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            // A file that does not parse gives an empty object without "modes", so it is skipped
            // below like the other files that are not fixtures.
            const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
            if (!root.value(QLatin1String("modes")).isArray())
                continue; // manufacturers.json and other non-fixture files
            ++fixtures;
            const QString where = QDir(folder).relativeFilePath(path);

            // A fixture without "availableChannels" gives an empty list here, for which checkPages
            // accepts only an empty set of pages.
            checkPages(distinct(root.value(QLatin1String("availableChannels")).toObject().keys()), where);
            ++lists;
            // checkPages returns only to this point on failure. Stopping here keeps the first
            // failing fixture from being followed by a flood of further messages.
            if (QTest::currentTestFailed())
                return;
            for (const QJsonValue &modeValue : root.value(QLatin1String("modes")).toArray()) {
                const QJsonObject mode = modeValue.toObject();
                QStringList names;
                // Only string entries are channel names; null or object entries in the array are
                // passed over. A mode may repeat a name, hence distinct() below.
                for (const QJsonValue &channel : mode.value(QLatin1String("channels")).toArray())
                    if (channel.isString())
                        names.append(channel.toString());
                checkPages(distinct(names), where + QStringLiteral(" / ") + mode.value(QLatin1String("name")).toString());
                ++lists;
                if (QTest::currentTestFailed())
                    return;
            }
        }
        // Without a lower limit the test would pass on a folder in which no file was recognised as
        // a fixture, having checked nothing.
        QVERIFY2(fixtures >= 50, qPrintable(QString::number(fixtures)));
        qInfo("%d name lists of %d fixtures", lists, fixtures);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it; otherwise its meta-object code would be missing when linking.
ORV_TEST_MAIN(TestEncoderParameters)
#include "tst_encoderparameters.moc"
