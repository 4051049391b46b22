// Fixture files read as their format means them: values written in a
// channel's own resolution, template channels named with a pixel key,
// switching channels, redirect files, and every partial mode named.

#include "OrvTest.h"

#include "LogCapture.h"
#include "RelaxedJson.h"
#include "TestData.h"
#include "light/library/FixtureLibraryImporter.h"
#include "light/library/FixtureLibraryManager.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace Orvalis::Light;

namespace {

using Importer = OpenFixtureLibraryImporter;

// Creates the missing parent folders, then writes the whole content. The byte count from write()
// is compared with the size, so a short write counts as failure. The QFile closes when the
// function returns, so the importer can read the finished file straight after.
bool writeFile(const QString &path, const QByteArray &content)
{
    // mkpath() also succeeds when the folder is already there, so a redirect and its target can be
    // written into the same folder one after the other.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // Opening for writing truncates, so a second write to the same path replaces the first
    // content.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Takes the text by value and swaps every single quote for a double one, so the caller's bytes
// stay as they are. The fixture text must therefore hold no apostrophe inside a name or a comment:
// it would end the JSON string early.
QByteArray relaxed(QByteArray text)
{
    return text.replace('\'', '"');
}

// A fixture of one mode whose channel list is given.
QJsonObject fixtureWith(const QByteArray &available, const QByteArray &templates, const QByteArray &matrix,
                        const QByteArray &channels)
{
    // The four arguments are spliced in as text, so each must be one complete JSON value; an
    // absent table is passed as "{}". Pieces may arrive in either quoting: the frame here is
    // single-quoted, while callers hand over some pieces already run through relaxed().
    return parse("{'name': 'Bar', 'availableChannels': " + available + ", 'templateChannels': " + templates
                 + ", 'matrix': " + matrix + ", 'modes': [{'name': 'm', 'channels': " + channels + "}]}");
}

// "default/highlight from-to from-to ..." of a channel record.
QString levels(const FixtureChannel &channel)
{
    // A highlight of -1 in the result means the channel gave none. For a channel at rest on 128
    // with two halves and a highlight of 255 the text is "128/255 0-127 128-255".
    QStringList parts{QStringLiteral("%1/%2").arg(channel.defaultValue).arg(channel.highlightValue)};
    for (const FixtureChannelRange &range : channel.ranges)
        parts.append(QStringLiteral("%1-%2").arg(range.from).arg(range.to));
    // Ranges stay in the order the channel holds them, so a comparison also catches ranges that
    // were reordered, merged or lost.
    return parts.join(QLatin1Char(' '));
}

// "name type number/fine/resolution" of each channel record.
QStringList channelLines(const FixtureMode &mode)
{
    // "Gobo / Rotation WheelSlotRotation 2/3/16" reads as that name and type on channel 2, with
    // its fine byte on channel 3, 16 bits in all. A fine number of -1 means there is none. Fine
    // channels have a record of their own, so they show up as separate lines.
    QStringList lines;
    for (const FixtureChannel &c : mode.channels)
        lines.append(QStringLiteral("%1 %2 %3/%4/%5")
                         .arg(c.name, c.type)
                         .arg(c.channelIndex)
                         .arg(c.fineChannel)
                         .arg(c.resolution));
    return lines;
}

// "coarse/fine/resolution" of each parameter: names are another matter.
QStringList parameterChannels(const FixtureMode &mode)
{
    // There can be fewer lines here than in channelLines(): a fine channel paired with its coarse
    // one is folded into a single parameter. 'Red 1' and 'Red 1 fine' make two records but the one
    // line "1/2/16".
    QStringList lines;
    for (const FixtureParameter &p : mode.parameters)
        lines.append(QStringLiteral("%1/%2/%3").arg(p.coarseChannel).arg(p.fineChannel).arg(p.resolution));
    return lines;
}

// Gives the first mode with exactly this name, or null. The pointer goes into the definition's own
// list, so the definition must outlive it and its modes must not be changed meanwhile; the callers
// keep the imported list in a local for that reason.
const FixtureMode *findMode(const FixtureDefinition &definition, const QString &name)
{
    for (const FixtureMode &mode : definition.modes) {
        if (mode.name == name)
            return &mode;
    }
    return nullptr;
}

// Converts a fixture object directly, without a file on disk: the path is only passed along as the
// place the fixture is said to come from. The mode is returned by value because the definition
// ends with this call.
FixtureMode onlyMode(const QJsonObject &fixture, QStringList *errors)
{
    const FixtureDefinition definition = Importer().convertFixture(QStringLiteral("/lib/acme/bar.json"), fixture,
                                                                   errors);
    // No mode, or more than one, gives a default mode. The caller's checks then fail on it instead
    // of comparing whichever mode happened to come first.
    return definition.modes.size() == 1 ? definition.modes.constFirst() : FixtureMode();
}

// The trigger 'Function' has two halves, 0-127 and 128-255, and each points the same switching
// names at different channels. Both gobo targets have a fine alias, so coarse and fine must be
// switched by the same half to form a pair. 'Lost' points at 'Nowhere', which the table does not
// define. The text is single-quoted and needs relaxed() before use.
const QByteArray kSwitching = R"({
    'Function': {'capabilities': [
        {'dmxRange': [0, 127], 'type': 'Maintenance',
         'switchChannels': {'Program Selection': 'Program', 'Speed / Sensitivity': 'Speed',
                            'Gobo / Rotation': 'Gobo Index', 'Gobo / Rotation fine': 'Gobo Index fine',
                            'Lost': 'Nowhere'}},
        {'dmxRange': [128, 255], 'type': 'Maintenance',
         'switchChannels': {'Program Selection': 'Program Selection Mode', 'Speed / Sensitivity': 'Sensitivity',
                            'Gobo / Rotation': 'Gobo Spin', 'Gobo / Rotation fine': 'Gobo Spin fine',
                            'Lost': 'Nowhere'}}]},
    'Program': {'capability': {'type': 'Effect', 'effectName': 'Programs'}},
    'Program Selection Mode': {'capability': {'type': 'Maintenance'}},
    'Speed': {'capability': {'type': 'EffectSpeed'}},
    'Sensitivity': {'capability': {'type': 'SoundSensitivity'}},
    'Gobo Index': {'fineChannelAliases': ['Gobo Index fine'], 'capability': {'type': 'WheelSlotRotation'}},
    'Gobo Spin': {'fineChannelAliases': ['Gobo Spin fine'], 'capability': {'type': 'WheelRotation'}}})";

} // namespace

// Qt Test calls each slot ending in _data first and then runs the slot of the same name once per
// row. Most rules are checked twice: on small fixtures built in memory, where one rule stands
// alone, and in the slots named "real", which read the shared fixture files and need them present.
class TestOflFormatImport : public QObject
{
    Q_OBJECT

private slots:
    // Whatever resolution a channel is written in, its record holds 8-bit levels: the top byte of
    // each value. A 16-bit default of 32768 becomes 32768 / 256 = 128, and a highlight of 65535
    // becomes 255.
    void valuesInTheChannelsResolution_data()
    {
        QTest::addColumn<QByteArray>("channel");
        QTest::addColumn<QByteArray>("channels");
        QTest::addColumn<QString>("levels");

        // Two 16-bit halves that meet at 32767 and 32768. Their top bytes are 127 and 128, so the
        // halves still meet without gap or overlap once scaled down.
        const QByteArray halves = "'capabilities': [{'dmxRange': [0, 32767], 'type': 'Pan'}, "
                                  "{'dmxRange': [32768, 65535], 'type': 'Pan'}]";
        QTest::newRow("16-bit through a fine alias")
            << "{'fineChannelAliases': ['Pan fine'], 'defaultValue': 32768, 'highlightValue': 65535, " + halves + "}"
            << QByteArray("['Pan', 'Pan fine']") << "128/255 0-127 128-255";
        // The resolution belongs to the channel, not to the mode. This mode has no fine channel,
        // yet 32768 must still be read as 16-bit and give 128; read as 8-bit it would be clamped
        // to 255.
        QTest::newRow("16-bit in a mode without the fine channel")
            << "{'fineChannelAliases': ['Pan fine'], 'defaultValue': 32768, " + halves + "}"
            << QByteArray("['Pan']") << "128/-1 0-127 128-255";
        // Here the declared resolution is the only sign of 16 bits. The default is also written as
        // text: '256' must be read as a number and scaled to 1.
        QTest::newRow("16-bit declared, no fine alias")
            << "{'dmxValueResolution': '16bit', 'defaultValue': '256', " + halves + "}" << QByteArray("['Pan']")
            << "1/-1 0-127 128-255";
        // A declared resolution wins over the one the fine alias suggests. The default of 128
        // stays 128; scaled as a 16-bit value it would come out as 0.
        QTest::newRow("8-bit declared beside a fine alias")
            << QByteArray("{'fineChannelAliases': ['Pan fine'], 'dmxValueResolution': '8bit', 'defaultValue': 128, "
                          "'capabilities': [{'dmxRange': [0, 127], 'type': 'Pan'}, "
                          "{'dmxRange': [128, 255], 'type': 'Pan'}]}")
            << QByteArray("['Pan', 'Pan fine']") << "128/-1 0-127 128-255";
        // Two fine aliases make three bytes, so values are divided by 65536: 8388608 gives 128,
        // 8388607 gives 127 and 16777215 gives 255.
        QTest::newRow("24-bit through two fine aliases")
            << QByteArray("{'fineChannelAliases': ['Pan fine', 'Pan fine^2'], 'defaultValue': 8388608, "
                          "'capabilities': [{'dmxRange': [0, 8388607], 'type': 'Pan'}, "
                          "{'dmxRange': [8388608, 16777215], 'type': 'Pan'}]}")
            << QByteArray("['Pan', 'Pan fine', 'Pan fine^2']") << "128/-1 0-127 128-255";
        // A percentage is already relative to the full range, so it must not be scaled by the
        // resolution as well. '50%' gives 128, the same level that 32768 gives in a 16-bit
        // channel.
        QTest::newRow("percentages whatever the resolution")
            << "{'fineChannelAliases': ['Pan fine'], 'defaultValue': '50%', " + halves + "}"
            << QByteArray("['Pan']") << "128/-1 0-127 128-255";
        // With neither alias nor declared resolution the channel is 8-bit, and 300 does not fit.
        // Both the default and the end of the range are held at 255 instead of wrapping round to
        // 44.
        QTest::newRow("8-bit values past 255 clamped")
            << QByteArray("{'defaultValue': 300, 'capabilities': [{'dmxRange': [0, 300], 'type': 'Pan'}]}")
            << QByteArray("['Pan']") << "255/-1 0-255";
        // A range whose start lies above its end is left out and its neighbour kept, so one range
        // of 0-255 remains. With no default given, the channel rests at 0.
        QTest::newRow("16-bit range written backwards dropped")
            << QByteArray("{'fineChannelAliases': ['Pan fine'], 'capabilities': [{'dmxRange': [40000, 30000], "
                          "'type': 'Pan'}, {'dmxRange': [0, 65535], 'type': 'Pan'}]}")
            << QByteArray("['Pan']") << "0/-1 0-255";
    }
    void valuesInTheChannelsResolution()
    {
        QFETCH(QByteArray, channel);
        QFETCH(QByteArray, channels);
        QFETCH(QString, levels);

        QStringList errors;
        const FixtureMode mode
            = onlyMode(fixtureWith("{'Pan': " + channel + "}", "{}", "{}", relaxed(channels)), &errors);
        // Must come before the channel list is read: onlyMode() gives a default mode on failure,
        // and constFirst() on an empty list is not allowed.
        QVERIFY(mode.isValid());
        // The fetched column is a local variable named levels and hides the helper of that name,
        // hence the leading :: on the call.
        QCOMPARE(::levels(mode.channels.constFirst()), levels);
    }

    void realValuesInTheChannelsResolution_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("levels");

        // Channel numbers in these rows count from 1, as on the fixture's own sheet.
        QTest::newRow("pan rests at its centre") << "martin/mac-encore-performance.json" << "CLD" << 29 << "Pan"
                                                 << "128/-1";
        // Neighbouring ranges share an end here because two 16-bit values next to each other can
        // have the same top byte. For example 5000 and 5001 both give 19, so one range ends at 19
        // and the next starts there.
        QTest::newRow("16-bit green-magenta ranges")
            << "arri/l5-c.json" << "P06: CCT & RGBW 16bit" << 5 << "Green-Magenta Point"
            << "0/-1 0-19 19-39 39-117 117-156 156-234 234-255";
    }
    void realValuesInTheChannelsResolution()
    {
        QFETCH(QString, file);
        QFETCH(QString, mode);
        QFETCH(int, channel);
        QFETCH(QString, name);
        QFETCH(QString, levels);

        const QString path = TestData::ofl(file);
        ORV_REQUIRE_TEST_DATA(path);
        LogCapture log;
        const QList<FixtureDefinition> read = Importer().importFile(path);
        QCOMPARE(read.size(), 1);
        const FixtureMode *found = findMode(read.constFirst(), mode);
        QVERIFY(found);
        // The list counts from 0 and the row from 1. The name is compared before the levels, so a
        // shifted channel list shows up as a wrong name rather than as puzzling numbers.
        const FixtureChannel &record = found->channels.at(channel - 1);
        QCOMPARE(record.name, name);
        // Only the beginning has to match. The pan row gives "128/-1" alone and so leaves that
        // channel's ranges unchecked, while the other row spells its ranges out.
        QVERIFY2(::levels(record).startsWith(levels), qPrintable(::levels(record)));
    }

    void templateChannelsNamedByAPixelKey_data()
    {
        QTest::addColumn<QByteArray>("channels");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QStringList>("parameters");
        QTest::addColumn<QStringList>("errors");

        // Template names are matched after the pixel key is filled in. 'Red 1' and 'Red 2' come
        // from the same template but are two separate channels, each with its own parameter.
        QTest::newRow("pixel keys")
            << QByteArray("['Red 1', 'Green 1', 'Red 2']")
            << QStringList{"Red 1 ColorIntensity 1/-1/8", "Green 1 ColorIntensity 2/-1/8",
                           "Red 2 ColorIntensity 3/-1/8"}
            << QStringList{"1/-1/8", "2/-1/8", "3/-1/8"} << QStringList{};
        // The key has to be filled in inside the alias too: 'Red $pixelKey fine' becomes 'Red 1
        // fine', which lets channel 2 pair with channel 1 as "1/2/16". The fine channel keeps its
        // record but makes no parameter.
        QTest::newRow("fine template alias with its pixel key")
            << QByteArray("['Red 1', 'Red 1 fine']")
            << QStringList{"Red 1 ColorIntensity 1/2/16", "Red 1 fine ColorIntensity 2/-1/8"}
            << QStringList{"1/2/16"} << QStringList{};
        // A group name can stand where a pixel key does. 'Master' is a group of the matrix, so
        // 'Red Master' is one channel driving the group, not one channel for each pixel in it.
        QTest::newRow("pixel group") << QByteArray("['Red Master', 'Green Master']")
                                     << QStringList{"Red Master ColorIntensity 1/-1/8",
                                                    "Green Master ColorIntensity 2/-1/8"}
                                     << QStringList{"1/-1/8", "2/-1/8"} << QStringList{};
        // The matrix has no pixel 9, so the channel becomes a Generic one. It still takes slot 2
        // and gets a parameter, which keeps later channels at their addresses, and the mode is
        // reported once with the number of channels replaced.
        QTest::newRow("no such pixel") << QByteArray("['Red 1', 'Red 9']")
                                       << QStringList{"Red 1 ColorIntensity 1/-1/8", "Red 9 Generic 2/-1/8"}
                                       << QStringList{"1/-1/8", "2/-1/8"}
                                       << QStringList{"[FixtureLibraryManager] Mode partiel : fixture=\"Bar\" "
                                                      "mode=\"m\" reason=\"1 canaux remplacés par des génériques\""};
    }
    void templateChannelsNamedByAPixelKey()
    {
        QFETCH(QByteArray, channels);
        QFETCH(QStringList, records);
        QFETCH(QStringList, parameters);
        QFETCH(QStringList, errors);

        // The comment inside the capability also holds the pixel key, which lets the test see
        // whether the key is filled in below the channel's name as well.
        const QByteArray templates = "{'Red $pixelKey': {'fineChannelAliases': ['Red $pixelKey fine'], "
                                     "'capabilities': [{'dmxRange': [0, 65535], 'type': 'ColorIntensity', "
                                     "'color': 'Red', 'comment': 'pixel $pixelKey'}]}, "
                                     "'Green $pixelKey': {'capability': {'type': 'ColorIntensity', 'color': 'Green'}}}";
        // Pixel keys are nested by depth, row and column, so this is one row of two pixels named 1
        // and 2, with a group covering both.
        const QByteArray matrix = "{'pixelKeys': [[['1', '2']]], 'pixelGroups': {'Master': 'all'}}";
        QStringList problems;
        LogCapture log;
        const FixtureMode mode
            = onlyMode(fixtureWith("{'Dimmer': {'capability': {'type': 'Intensity'}}}", templates, matrix,
                                   relaxed(channels)),
                       &problems);
        QCOMPARE(channelLines(mode), records);
        QCOMPARE(parameterChannels(mode), parameters);
        QCOMPARE(problems, errors);
        // The template's capabilities come along, pixel key filled in.
        QCOMPARE(mode.channels.constFirst().ranges.size(), 1);
        // The second word of the name is the key: "Red 1" expects "pixel 1" and "Red Master"
        // expects "pixel Master". The Green template has no comment, so a row must start with a
        // Red channel.
        QCOMPARE(mode.channels.constFirst().ranges.constFirst().description,
                 "pixel " + mode.channels.constFirst().name.section(' ', 1, 1));
    }

    // A switching channel keeps the name the mode gives it and takes its type from the channel it
    // is switched to. 'Program Selection' is therefore listed under its own name, with the type
    // Effect when it leads to 'Program'.
    void switchingChannels_data()
    {
        QTest::addColumn<QString>("triggerDefault");
        QTest::addColumn<QByteArray>("channels");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QStringList>("parameters");

        QTest::newRow("trigger at rest: its first capability")
            << QString() << QByteArray("['Function', 'Program Selection', 'Speed / Sensitivity']")
            << QStringList{"Function Maintenance 1/-1/8", "Program Selection Effect 2/-1/8",
                           "Speed / Sensitivity EffectSpeed 3/-1/8"}
            << QStringList{"1/-1/8", "2/-1/8", "3/-1/8"};
        // The value 200 lies in 128-255, so both switching channels follow the second capability:
        // 'Program Selection' turns into Maintenance and 'Speed / Sensitivity' into
        // SoundSensitivity.
        QTest::newRow("trigger default in the second capability")
            << "200" << QByteArray("['Function', 'Program Selection', 'Speed / Sensitivity']")
            << QStringList{"Function Maintenance 1/-1/8", "Program Selection Maintenance 2/-1/8",
                           "Speed / Sensitivity SoundSensitivity 3/-1/8"}
            << QStringList{"1/-1/8", "2/-1/8", "3/-1/8"};
        // The mode lists only switching names, and none of them has an alias itself. The pair is
        // found through the targets: 'Gobo Index fine' is an alias of 'Gobo Index', so channel 2
        // takes channel 3 as its fine byte.
        QTest::newRow("switched fine channel pairs with its coarse one")
            << QString() << QByteArray("['Function', 'Gobo / Rotation', 'Gobo / Rotation fine']")
            << QStringList{"Function Maintenance 1/-1/8", "Gobo / Rotation WheelSlotRotation 2/3/16",
                           "Gobo / Rotation fine WheelSlotRotation 3/-1/8"}
            << QStringList{"1/-1/8", "2/3/16"};
        // 128 is the first value of the second range, so this row also checks the boundary. The
        // trigger sits between coarse and fine: pairing must go by name and not by adjacent slots,
        // and the trigger is found wherever it stands in the mode.
        QTest::newRow("fine and coarse apart, second capability")
            << "128" << QByteArray("['Gobo / Rotation', 'Function', 'Gobo / Rotation fine']")
            << QStringList{"Gobo / Rotation WheelRotation 1/3/16", "Function Maintenance 2/-1/8",
                           "Gobo / Rotation fine WheelRotation 3/-1/8"}
            << QStringList{"1/3/16", "2/-1/8"};
        // The switching name is known but its target is not. The channel becomes Generic under its
        // own name and keeps slot 2 and a parameter.
        QTest::newRow("target that is not there") << QString() << QByteArray("['Function', 'Lost']")
                                                  << QStringList{"Function Maintenance 1/-1/8",
                                                                 "Lost Generic 2/-1/8"}
                                                  << QStringList{"1/-1/8", "2/-1/8"};
    }
    void switchingChannels()
    {
        QFETCH(QString, triggerDefault);
        QFETCH(QByteArray, channels);
        QFETCH(QStringList, records);
        QFETCH(QStringList, parameters);

        QJsonObject fixture = fixtureWith(relaxed(kSwitching), "{}", "{}", relaxed(channels));
        // An empty column leaves the trigger without any default, which is a different case from a
        // default of 0 written in the file.
        if (!triggerDefault.isEmpty()) {
            // QJsonObject::value() hands out copies, so changing the trigger alone has no effect
            // on the fixture. Each changed object is put back into the one around it, from the
            // inside out.
            QJsonObject available = fixture.value("availableChannels").toObject();
            QJsonObject trigger = available.value("Function").toObject();
            trigger.insert("defaultValue", triggerDefault.toInt());
            available.insert("Function", trigger);
            fixture.insert("availableChannels", available);
        }
        QStringList errors;
        LogCapture log;
        const FixtureMode mode = onlyMode(fixture, &errors);
        QCOMPARE(channelLines(mode), records);
        QCOMPARE(parameterChannels(mode), parameters);
    }

    // Trigger, switching name and targets all carry the pixel key here, so every pixel has its own
    // trigger and its own switched channel.
    void switchingChannelsOfTemplates_data()
    {
        QTest::addColumn<QByteArray>("channels");
        QTest::addColumn<QStringList>("records");

        // Two templates over two pixels make four channels. The order 'perPixel' finishes pixel 1
        // before pixel 2 starts, so the slots alternate between Mode and Speed / Sensitivity.
        QTest::newRow("in a matrix block")
            << QByteArray("[{'insert': 'matrixChannels', 'repeatFor': 'eachPixelABC', 'channelOrder': 'perPixel', "
                          "'templateChannels': ['Mode $pixelKey', 'Speed / Sensitivity $pixelKey']}]")
            << QStringList{"Mode 1 Maintenance 1/-1/8", "Speed / Sensitivity 1 EffectSpeed 2/-1/8",
                           "Mode 2 Maintenance 3/-1/8", "Speed / Sensitivity 2 EffectSpeed 4/-1/8"};
        // Pixel 2 is used without pixel 1. The switched channel must look for its trigger under
        // the same key, 'Mode 2', and not under the first pixel of the matrix.
        QTest::newRow("named with the pixel key")
            << QByteArray("['Mode 2', 'Speed / Sensitivity 2']")
            << QStringList{"Mode 2 Maintenance 1/-1/8", "Speed / Sensitivity 2 EffectSpeed 2/-1/8"};
    }
    void switchingChannelsOfTemplates()
    {
        QFETCH(QByteArray, channels);
        QFETCH(QStringList, records);

        // No default is given, so the first capability decides and 'Speed / Sensitivity 1' leads
        // to 'Speed 1', of type EffectSpeed. A result of SoundSensitivity would mean the second
        // capability was taken.
        const QByteArray templates
            = "{'Mode $pixelKey': {'capabilities': ["
              "{'dmxRange': [0, 127], 'type': 'Maintenance', "
              "'switchChannels': {'Speed / Sensitivity $pixelKey': 'Speed $pixelKey'}}, "
              "{'dmxRange': [128, 255], 'type': 'Maintenance', "
              "'switchChannels': {'Speed / Sensitivity $pixelKey': 'Sensitivity $pixelKey'}}]}, "
              "'Speed $pixelKey': {'capability': {'type': 'EffectSpeed'}}, "
              "'Sensitivity $pixelKey': {'capability': {'type': 'SoundSensitivity'}}}";
        QStringList errors;
        LogCapture log;
        const FixtureMode mode
            = onlyMode(fixtureWith("{}", relaxed(templates), relaxed("{'pixelKeys': [[['1', '2']]]}"),
                                   relaxed(channels)),
                       &errors);
        QCOMPARE(channelLines(mode), records);
        // An unresolved channel would be replaced by a Generic one and reported, so an empty list
        // shows that every name was found.
        QCOMPARE(errors, QStringList());
    }

    void realSwitchingAndPixelChannels_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("record");

        // Coarse and fine are checked as separate rows on the same mode: channel 10 must carry the
        // pair, 10/11/16, while channel 11 is listed as a plain 8-bit record.
        QTest::newRow("16-bit switched gobo")
            << "martin/mac-encore-performance.json" << "CLD" << 10
            << "Gobo Indexing / Rotation WheelSlotRotation 10/11/16";
        QTest::newRow("its fine channel")
            << "martin/mac-encore-performance.json" << "CLD" << 11
            << "Gobo Indexing / Rotation fine WheelSlotRotation 11/-1/8";
        QTest::newRow("pixel group master") << "astera/fp3-hyperion-tube.json" << "1: RGB" << 1
                                            << "Red Master ColorIntensity 1/-1/8";
    }
    void realSwitchingAndPixelChannels()
    {
        QFETCH(QString, file);
        QFETCH(QString, mode);
        QFETCH(int, channel);
        QFETCH(QString, record);

        const QString path = TestData::ofl(file);
        ORV_REQUIRE_TEST_DATA(path);
        LogCapture log;
        const QList<FixtureDefinition> read = Importer().importFile(path);
        QCOMPARE(read.size(), 1);
        const FixtureMode *found = findMode(read.constFirst(), mode);
        QVERIFY(found);
        QCOMPARE(channelLines(*found).at(channel - 1), record);
    }

    // Over every real file: what the import leaves out is named, and only
    // that. Switching channels and channels named with a pixel key are
    // read, so no mode of the set is partial any more.
    void realFilesLeaveOutOnlyWhatTheySay()
    {
        const QString folder = TestData::oflFolder();
        ORV_REQUIRE_TEST_DATA(folder);
        QStringList files;
        QDirIterator it(folder, {"*.json"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        // A directory iterator promises no order. Sorting makes the messages come in path order,
        // which is the order of the expected list below.
        files.sort();
        // Guards against a folder that is there but nearly empty, where the comparison below would
        // say little about the importer.
        QVERIFY(files.size() > 30);
        QStringList said;
        LogCapture log;
        const Importer importer;
        for (const QString &path : std::as_const(files)) {
            if (!importer.canImport(path))
                continue;
            QStringList errors;
            importer.importFile(path, &errors);
            // The folder differs from machine to machine, so it is replaced by a fixed mark. The
            // replacement is made on a copy because replace() changes the string and the list is
            // read as const.
            for (const QString &error : std::as_const(errors))
                said.append(QString(error).replace(folder, QStringLiteral("<ofl>")));
        }
        const QStringList expected{
            "Redirection non suivie dans <ofl>/cameo/ts60.json: fichier cible <ofl>/cameo/ts-60-rgbw.json absent",
            "Redirection non suivie dans <ofl>/lixada/mini-moving-head-rgbw.json: fichier cible "
            "<ofl>/stage-right/stage-wash-7x10w-led-moving-head.json absent",
            "Redirection non suivie dans <ofl>/stairville/mh-x30.json: fichier cible "
            "<ofl>/stairville/mh-x30-led-spot.json absent",
        };
        QCOMPARE(said, expected);
    }

    void partialMatrixModeNamed()
    {
        // Only the Red template is defined. Two names over two pixels make four channels, and the
        // two Blue ones have nothing to be read from, hence the count of 2 in the message.
        const QByteArray channels = "[{'insert': 'matrixChannels', 'repeatFor': 'eachPixelABC', "
                                    "'templateChannels': ['Red $pixelKey', 'Blue $pixelKey']}]";
        QStringList errors;
        LogCapture log;
        const FixtureMode mode = onlyMode(
            fixtureWith("{}", relaxed("{'Red $pixelKey': {'capability': {'type': 'ColorIntensity', 'color': 'Red'}}}"),
                        relaxed("{'pixelKeys': [[['1', '2']]]}"), relaxed(channels)),
            &errors);
        // The replaced channels still count towards the footprint; if they were dropped, Red of
        // pixel 2 would move to a wrong address.
        QCOMPARE(mode.footprint, 4);
        QCOMPARE(errors, QStringList{"[FixtureLibraryManager] Mode partiel : fixture=\"Bar\" mode=\"m\" "
                                     "reason=\"2 canaux remplacés par des génériques\""});
    }

    void redirects_data()
    {
        QTest::addColumn<QByteArray>("redirect");
        QTest::addColumn<QString>("target"); // relative path the target is written to, or none
        QTest::addColumn<QByteArray>("targetContent");
        QTest::addColumn<QString>("identity"); // id|manufacturer|model of the definition, or none
        QTest::addColumn<QString>("error"); // %1 the redirect's path, %2 the library's

        // The target has another name than the redirects that lead to it, so the expected identity
        // shows which of the two files it was taken from.
        const QByteArray fixture = relaxed("{'name': 'TS-60 RGBW', 'categories': ['Color Changer'], "
                                           "'availableChannels': {'Red': {'capability': {'type': 'ColorIntensity', "
                                           "'color': 'Red'}}}, 'modes': [{'name': '1ch', 'channels': ['Red']}]}");
        QTest::newRow("renamed fixture followed")
            << relaxed("{'name': 'TS60', 'redirectTo': 'cameo/ts-60-rgbw', 'reason': 'FixtureRenamed'}")
            << "cameo/ts-60-rgbw.json" << fixture << "ts60|cameo|TS60" << QString();
        // The target lies in another maker's folder, yet the definition keeps the maker and the id
        // of the redirect's own path. Only the content comes from the target.
        QTest::newRow("same fixture by another maker followed")
            << relaxed("{'name': 'TS60', 'redirectTo': 'acme/ts-60-rgbw', 'reason': 'SameAsDifferentBrand'}")
            << "acme/ts-60-rgbw.json" << fixture << "ts60|cameo|TS60" << QString();
        QTest::newRow("target missing")
            << relaxed("{'name': 'TS60', 'redirectTo': 'cameo/ts-60-rgbw', 'reason': 'FixtureRenamed'}")
            << QString() << QByteArray() << QString()
            << "Redirection non suivie dans %1: fichier cible %2/cameo/ts-60-rgbw.json absent";
        // The target file is really written at that place, so the refusal must come from the form
        // of the name and not from a missing file. Only a maker and a fixture name, joined by one
        // slash, are accepted.
        QTest::newRow("path out of the library refused")
            << relaxed("{'name': 'TS60', 'redirectTo': '../../etc/passwd', 'reason': 'FixtureRenamed'}")
            << "../../etc/passwd.json" << fixture << QString()
            << "Redirection non suivie dans %1: cible \"../../etc/passwd\" illisible (fabricant/projecteur attendu)";
        // A target that is not text cannot be quoted in the message, which shows "?" in its place.
        QTest::newRow("target no text")
            << relaxed("{'name': 'TS60', 'redirectTo': 7}") << QString() << QByteArray() << QString()
            << "Redirection non suivie dans %1: cible \"?\" illisible (fabricant/projecteur attendu)";
        // One step is followed and no more. This also rules out two redirects that point at each
        // other in a loop.
        QTest::newRow("redirect to a redirect")
            << relaxed("{'name': 'TS60', 'redirectTo': 'cameo/ts-60'}") << "cameo/ts-60.json"
            << relaxed("{'name': 'TS-60', 'redirectTo': 'cameo/ts-60-rgbw'}") << QString()
            << "Redirection non suivie dans %1: le fichier cible %2/cameo/ts-60.json est lui aussi une redirection";
        // The first 40 bytes end inside the string "Color Changer", just after its first letter,
        // which is why the parser speaks of an unterminated string.
        QTest::newRow("target truncated")
            << relaxed("{'name': 'TS60', 'redirectTo': 'cameo/ts-60'}") << "cameo/ts-60.json" << fixture.left(40)
            << QString()
            << "Redirection non suivie dans %1: JSON invalide dans le fichier cible %2/cameo/ts-60.json: "
               "unterminated string";
        QTest::newRow("target no fixture")
            << relaxed("{'name': 'TS60', 'redirectTo': 'cameo/ts-60'}") << "cameo/ts-60.json"
            << relaxed("{'name': 'TS-60'}") << QString()
            << "Redirection non suivie dans %1: le fichier cible %2/cameo/ts-60.json n'est pas un projecteur";
    }
    void redirects()
    {
        QFETCH(QByteArray, redirect);
        QFETCH(QString, target);
        QFETCH(QByteArray, targetContent);
        QFETCH(QString, identity);
        QFETCH(QString, error);

        QTemporaryDir root;
        // The library lies two folders deep so that a target starting with '../../' still lands
        // inside the temporary folder and is removed with it.
        const QString library = root.filePath(QStringLiteral("a/library"));
        const QString path = library + QStringLiteral("/cameo/ts60.json");
        QVERIFY(writeFile(path, redirect));
        // An empty target means that nothing is written, which sets up the missing-target row.
        if (!target.isEmpty())
            QVERIFY(writeFile(library + QLatin1Char('/') + target, targetContent));

        const Importer importer;
        // A redirect counts as importable even when its target turns out to be missing or
        // unreadable; the failure is reported by importFile(), not by this check.
        QVERIFY(importer.canImport(path));
        QStringList errors;
        LogCapture log;
        const QList<FixtureDefinition> read = importer.importFile(path, &errors);
        if (identity.isEmpty()) {
            QCOMPARE(read.size(), 0);
            QCOMPARE(errors, QStringList{error.arg(path, library)});
        } else {
            QCOMPARE(errors, QStringList());
            QCOMPARE(read.size(), 1);
            const FixtureDefinition &definition = read.constFirst();
            QCOMPARE(QStringList({definition.id, definition.manufacturer, definition.model}).join('|'), identity);
            // The source is the redirect and not the file that supplied the modes, in keeping with
            // the id, which also comes from the redirect.
            QCOMPARE(definition.sourceFile, path);
            QCOMPARE(definition.modes.size(), 1);
            QCOMPARE(definition.modes.constFirst().channels.constFirst().type, QStringLiteral("ColorIntensity"));
            QVERIFY(definition.keywords.contains(QStringLiteral("TS60")));
        }
        // The library scan takes the same.
        QList<FixtureDefinition> scanned;
        QStringList scanErrors;
        // Only the cameo folder is scanned, yet the row whose target lies under acme must be found
        // too: a redirect is followed outside the scanned folder.
        FixtureLibraryManager::scanDirectory(library + QStringLiteral("/cameo"), scanned, scanErrors);
        // The scan may also pick up the target file as a fixture of its own when both share the
        // folder, so the redirect's id is looked for instead of counting the results.
        const bool found = std::any_of(scanned.cbegin(), scanned.cend(),
                                       [](const FixtureDefinition &d) { return d.id == QLatin1String("ts60"); });
        QCOMPARE(found, !identity.isEmpty());
        // A search and not an exact comparison: a broken target in the same folder can bring
        // messages of its own into the scan.
        if (identity.isEmpty())
            QVERIFY2(scanErrors.contains(error.arg(path, library)), qPrintable(scanErrors.join('\n')));
    }

    // The real redirect files: followed when their target is beside them,
    // refused with the reason when it is not.
    void realRedirects_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("model");

        QTest::newRow("renamed") << "cameo/ts60.json" << "cameo/ts-60-rgbw.json" << "ts60";
        QTest::newRow("renamed moving head") << "stairville/mh-x30.json" << "stairville/mh-x30-led-spot.json"
                                             << "MH-x30";
        QTest::newRow("another brand") << "lixada/mini-moving-head-rgbw.json"
                                       << "stage-right/stage-wash-7x10w-led-moving-head.json"
                                       << "Mini Moving Head RGBW";
    }
    void realRedirects()
    {
        QFETCH(QString, file);
        QFETCH(QString, target);
        QFETCH(QString, model);

        const QString real = TestData::ofl(file);
        // Any complete fixture will do as the target's content. Its own name does not matter,
        // since the result has to carry the redirect's model.
        const QString stand = TestData::ofl(QStringLiteral("cameo/auro-spot-400.json"));
        ORV_REQUIRE_TEST_DATA(real);
        ORV_REQUIRE_TEST_DATA(stand);
        const Importer importer;
        QVERIFY(importer.canImport(real));
        QStringList errors;
        QCOMPARE(importer.importFile(real, &errors).size(), 0);
        // The importer's message holds a normalised path, so the expected one is normalised in the
        // same way before the texts are compared.
        const QString missing = QDir::cleanPath(TestData::ofl(target));
        QCOMPARE(errors, QStringList{QStringLiteral("Redirection non suivie dans %1: fichier cible %2 absent")
                                         .arg(real, missing)});

        // With a real fixture file in the target's place.
        QTemporaryDir library;
        const QString copy = library.filePath(file);
        // QFile::copy() does not create folders. Redirect and target each need theirs made first,
        // and they can differ, as in the row with another brand.
        QVERIFY(QDir().mkpath(QFileInfo(copy).absolutePath()));
        QVERIFY(QFile::copy(real, copy));
        QVERIFY(QDir().mkpath(QFileInfo(library.filePath(target)).absolutePath()));
        QVERIFY(QFile::copy(stand, library.filePath(target)));
        // The list still holds the refusal from the first import, which would make the check for
        // no errors fail.
        errors.clear();
        LogCapture log;
        const QList<FixtureDefinition> read = importer.importFile(copy, &errors);
        QCOMPARE(errors, QStringList());
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.constFirst().model, model);
        // The number of modes ties the result to the file put in the target's place, while the
        // model checked just above ties it to the redirect.
        QCOMPARE(read.constFirst().modes.size(), importer.importFile(stand).constFirst().modes.size());
    }
};

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
ORV_TEST_MAIN(TestOflFormatImport)
#include "tst_oflformatimport.moc"
