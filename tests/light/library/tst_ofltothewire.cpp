/*
 * Follows fixture files from import to the bytes that leave on the network. A file is imported,
 * one of its modes is patched in a WireRig, a command line is run on it, and the levels are read
 * back from Art-Net packets received on loopback. Frames arrive some time after the command, so
 * the tests poll for the expected levels with a time limit. Other tests need no network: they
 * check parameter names, a save and reload of each shared file, and a show with stored names.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "LoopbackArtNet.h"
#include "RelaxedJson.h"
#include "RenderRig.h"
#include "TestData.h"
#include "light/command/LightCommandExecutor.h"
#include "light/command/LightCommandParser.h"
#include "light/command/LightCommandResolver.h"
#include "light/library/FixtureLibraryImporter.h"
#include "light/model/LightPatch.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUdpSocket>

using namespace Orvalis::Light;

// Lets the type be held in a QVariant. The macro specialises a Qt template, so it has to stand
// outside any namespace and needs the full name of the type.
Q_DECLARE_METATYPE(Orvalis::Light::ParameterType)

namespace {

using Importer = OpenFixtureLibraryImporter;

// Gives a default definition when nothing could be read. A mode looked up in it is then reported
// as -1 and isValid() is checked where the whole definition matters, so a failed import ends in a
// failed test.
FixtureDefinition importOfl(const QString &relative)
{
    LogCapture log; // partial modes are expected
    const QList<FixtureDefinition> read = Importer().importFile(TestData::ofl(relative));
    return read.isEmpty() ? FixtureDefinition() : read.constFirst();
}

// Returns an index and not a pointer because a patched fixture stores its selected mode as a
// number. The result is -1 when no mode has the name, which callers check before using it with
// at().
int modeIndex(const FixtureDefinition &definition, const QString &name)
{
    for (qsizetype i = 0; i < definition.modes.size(); ++i) {
        if (definition.modes.at(i).name == name)
            return int(i);
    }
    return -1;
}

// "name kind channel" of each parameter.
QStringList parameterLines(const FixtureMode &mode)
{
    // Name and kind are listed side by side because they can differ: a second red emitter is "Red
    // 2 Red 9", and one without a kind of its own is "Mint Custom 2".
    QStringList lines;
    for (const FixtureParameter &p : mode.parameters)
        lines.append(QStringLiteral("%1 %2 %3").arg(p.name, parameterTypeToString(p.type)).arg(p.coarseChannel));
    return lines;
}

// One imported mode patched as fixture 1 at 1/1 of a controller whose
// universe 1 goes out over Art-Net to a receiver on loopback.
class WireRig
{
public:
    WireRig(const FixtureDefinition &definition, int mode)
    {
        // Port 0 lets the system pick a free port, so tests can run side by side. The number is
        // known only after binding, which is why it is read further down for the sender. On
        // failure the rig stays unbound and bound() tells the test.
        if (!m_receiver.bind(QHostAddress::LocalHost, 0))
            return;
        FixtureInstance fixture = rigFixture(QStringLiteral("f1"), definition, 1, 1, 1);
        fixture.selectedModeIndex = mode;
        fixture.modeName = definition.modes.value(mode).name;
        m_controller.patch()->insertFixture(fixture);
        addLoopbackArtNet(m_controller.dmxInterfaceManager(), m_receiver.localPort());
        m_controller.setRenderEngine(&m_engine);
        m_controller.connectRenderEngine();
        m_bound = true;
    }
    // The shutdown runs while the engine and the receiver still exist, since members are destroyed
    // only after this body.
    ~WireRig() { m_controller.shutdown(); }

    bool bound() const { return m_bound; }

    LightCommandResult run(const QString &line)
    {
        // The line goes through the same stages as a typed one: split into words, parsed, resolved
        // against the patch and selection, then executed into the programmer. The rendered frame
        // follows later, so a successful result does not yet mean that the levels have been sent.
        LightPatch *patch = m_controller.patch();
        const LightCommand resolved
            = LightCommandResolver::resolve(LightCommandParser::parse(LightCommandParser::tokenize(line)), patch,
                                            patch->groupManager(), m_controller.selectionManager());
        return LightCommandExecutor::execute(resolved, patch, patch->groupManager(),
                                             m_controller.selectionManager(), m_controller.programmer());
    }

    // The first count channels of the last universe 1 frame received.
    QList<int> channels(int count)
    {
        // Empties the queue and keeps the newest full frame, so that a poll never compares against
        // an older one still waiting. With nothing new, the last frame is used again.
        while (m_receiver.hasPendingDatagrams()) {
            const QByteArray packet = m_receiver.receiveDatagram().data();
            // An Art-Net DMX packet has an 18-byte header before its levels. The size check passes
            // over other packets and frames of fewer than 512 channels, and makes the reads below
            // stay in bounds for a count up to 512.
            if (packet.size() == 18 + 512)
                m_last = packet;
        }
        QList<int> levels;
        // Before the first frame the list stays empty. It then differs from any expected list, and
        // a polling comparison simply tries again.
        for (int i = 0; i < count && !m_last.isEmpty(); ++i)
            levels.append(quint8(m_last.at(18 + i)));
        return levels;
    }

private:
    // The order of these members matters. They are destroyed from last to first, so the controller
    // goes before the engine it holds a pointer to, and the receiver goes last of the three.
    QUdpSocket m_receiver;
    LightRenderEngine m_engine;
    LightController m_controller;
    QByteArray m_last;
    bool m_bound = false;
};

// Builds a frame that is dark except for the channels given, which count from 1. levelsWith(7,
// {{5, 255}}) gives 0 0 0 0 255 0 0. Each key must lie between 1 and count.
QList<int> levelsWith(int count, const QHash<int, int> &set)
{
    QList<int> levels(count, 0);
    for (auto it = set.constBegin(); it != set.constEnd(); ++it)
        levels[it.key() - 1] = it.value();
    return levels;
}

// Every fixture file of the shared set, relative to its folder.
QStringList oflFiles()
{
    QStringList files;
    QDirIterator it(TestData::oflFolder(), {"*.json"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // A redirect only names another file; its own test follows it.
        const bool redirect = file.open(QIODevice::ReadOnly)
                              && Importer::isRedirect(QJsonDocument::fromJson(file.readAll()).object());
        if (!redirect && Importer().canImport(path))
            files.append(QDir(TestData::oflFolder()).relativeFilePath(path));
    }
    // The paths become the names of test rows, so sorting keeps their order the same on every
    // machine.
    files.sort();
    return files;
}

// The names a file gives its fine channels, a template's for any pixel.
QRegularExpression fineChannelNames(const QString &relative)
{
    QFile file(TestData::ofl(relative));
    // "(?!)" is a pattern that matches nothing, so an unreadable file excuses no channel from the
    // check that uses the result.
    if (!file.open(QIODevice::ReadOnly))
        return QRegularExpression(QStringLiteral("(?!)"));
    const QJsonObject fixture = QJsonDocument::fromJson(file.readAll()).object();
    QStringList patterns;
    for (const char *table : {"availableChannels", "templateChannels"}) {
        for (const QJsonValue &channel : fixture.value(QLatin1String(table)).toObject()) {
            // The alias is escaped first so that signs such as ^ or + in it are taken literally.
            // The pixel key is then looked for in its escaped form, since its $ has been escaped
            // too. 'Red $pixelKey fine' ends up matching "Red 1 fine" and "Red Master fine".
            for (const QJsonValue &alias : channel.toObject().value(QLatin1String("fineChannelAliases")).toArray())
                patterns.append(QRegularExpression::escape(alias.toString())
                                    .replace(QRegularExpression::escape(QStringLiteral("$pixelKey")),
                                             QStringLiteral(".*")));
        }
    }
    // Without aliases the joined pattern would be ^()$, which matches an empty channel name, so
    // the pattern that matches nothing is used instead. The anchors keep an alias from matching
    // just a part of a longer name.
    return QRegularExpression(patterns.isEmpty() ? QStringLiteral("(?!)")
                                                 : QStringLiteral("^(") + patterns.join('|') + QStringLiteral(")$"));
}

} // namespace

class TestOflToTheWire : public QObject
{
    Q_OBJECT

private slots:
    // Emitters are their colour; only the Intensity channel is a dimmer.
    void sourceFourDirectParameters()
    {
        ORV_REQUIRE_TEST_DATA(TestData::ofl("etc/source-four-led-series-2-daylight-hd.json"));
        const FixtureDefinition definition = importOfl("etc/source-four-led-series-2-daylight-hd.json");
        const int direct = modeIndex(definition, QStringLiteral("Direct"));
        QVERIFY(direct >= 0);
        QCOMPARE(parameterLines(definition.modes.at(direct)),
                 QStringList({"Red Red 1", "Mint Custom 2", "Blue Blue 3", "Indigo Custom 4", "Dimmer Dimmer 5",
                              "Strobe Strobe 6", "Control Control 7"}));
        const int plus7 = modeIndex(definition, QStringLiteral("RGB Plus 7"));
        QVERIFY(plus7 >= 0);
        // The numbers skip 4, 7 and 10: those slots have no parameter of their own in this mode.
        // Repeated kinds are numbered, as in "Red 2", so that each can be addressed.
        QCOMPARE(parameterLines(definition.modes.at(plus7)),
                 QStringList({"Red Red 1", "Green Green 2", "Blue Blue 3", "Strobe Strobe 5",
                              "Control Control 6", "Control 2 Control 8", "Red 2 Red 9", "Mint Custom 11",
                              "Blue 2 Blue 12", "Indigo Custom 13"}));
    }

    // Intensity typed on the command line lights the Intensity channel,
    // and no emitter.
    void sourceFourIntensityOnTheWire()
    {
        ORV_REQUIRE_TEST_DATA(TestData::ofl("etc/source-four-led-series-2-daylight-hd.json"));
        const FixtureDefinition definition = importOfl("etc/source-four-led-series-2-daylight-hd.json");
        WireRig rig(definition, modeIndex(definition, QStringLiteral("Direct")));
        QVERIFY(rig.bound());

        QVERIFY(rig.run(QStringLiteral("1 AT 100 PLEASE")).success);
        // The first poll may come before any frame with the new level, so the comparison is
        // repeated for up to three seconds. Comparing all seven channels also shows that no
        // emitter was lit.
        QTRY_COMPARE_WITH_TIMEOUT(rig.channels(7), levelsWith(7, {{5, 255}}), 3000);
        QVERIFY(rig.run(QStringLiteral("1 RED 100 PLEASE")).success);
        // Channel 5 is expected to stay at 255: the second command adds red to what the programmer
        // already holds and does not replace it.
        QTRY_COMPARE_WITH_TIMEOUT(rig.channels(7), levelsWith(7, {{1, 255}, {5, 255}}), 3000);
    }

    // Each named channel of the 19-channel moving head by its word on the
    // command line: the word's channels at full, the others at rest.
    void movingHeadByCommandLine_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<int>>("channels");

        // Full on a 16-bit parameter is 65535, which sets both its bytes to 255, so PAN and TILT
        // each expect two channels.
        QTest::newRow("Pan") << "PAN" << "Pan" << QList<int>{1, 2};
        QTest::newRow("Tilt") << "TILT" << "Tilt" << QList<int>{3, 4};
        QTest::newRow("Dimmer") << "DIMMER" << "Dimmer" << QList<int>{5};
        QTest::newRow("Strobe Functions") << "STROBE" << "Strobe" << QList<int>{6};
        QTest::newRow("Color Wheel 1") << "COLORWHEEL" << "ColorWheel" << QList<int>{7};
        QTest::newRow("Color Wheel 2") << "COLORWHEEL_2" << "ColorWheel 2" << QList<int>{8};
        QTest::newRow("Gobo Wheel 1") << "GOBO" << "Gobo" << QList<int>{9};
        QTest::newRow("Gobo 1 Rotation") << "GOBO_ROTATE" << "GoboRotate" << QList<int>{10};
        QTest::newRow("Gobo 1 Shake") << "GOBO_2" << "Gobo 2" << QList<int>{11};
        // Numbers count the parameters of one kind in channel order, not the wheels. The shake of
        // wheel 1 is already "Gobo 2", so the second wheel answers to GOBO_3.
        QTest::newRow("Gobo Wheel 2") << "GOBO_3" << "Gobo 3" << QList<int>{12};
        QTest::newRow("Gobo 2 Shake") << "GOBO_4" << "Gobo 4" << QList<int>{13};
        QTest::newRow("Prism Wheel") << "PRISM" << "Prism" << QList<int>{14};
        QTest::newRow("Prism Wheel Rotation") << "PRISM_2" << "Prism 2" << QList<int>{15};
        QTest::newRow("Focus") << "FOCUS" << "Focus" << QList<int>{16};
        QTest::newRow("Frost") << "FROST" << "Frost" << QList<int>{17};
        QTest::newRow("Pan/Tilt Speed") << "SPEED" << "Speed" << QList<int>{18};
        QTest::newRow("Reset") << "CONTROL" << "Control" << QList<int>{19};
    }
    void movingHeadByCommandLine()
    {
        QFETCH(QString, word);
        QFETCH(QString, name);
        QFETCH(QList<int>, channels);
        ORV_REQUIRE_TEST_DATA(TestData::ofl("cameo/auro-spot-400.json"));
        const FixtureDefinition definition = importOfl("cameo/auro-spot-400.json");
        const int mode = modeIndex(definition, QStringLiteral("19-channel"));
        QVERIFY(mode >= 0);
        // The table names every parameter of the mode.
        QCOMPARE(definition.modes.at(mode).parameters.size(), 17);

        WireRig rig(definition, mode);
        QVERIFY(rig.bound());
        const LightCommandResult result = rig.run(QStringLiteral("1 %1 PLEASE").arg(word));
        QVERIFY2(result.success, qPrintable(result.message));
        // Checks the word apart from the wire: turned into a display name and then into its
        // canonical form, it must give the parameter's name in the table.
        QCOMPARE(canonicalParameterName(LightCommandParser::parameterDisplayName(word)), name);
        QList<int> expected(19, 0);
        for (const int channel : channels)
            expected[channel - 1] = 255;
        QTRY_COMPARE_WITH_TIMEOUT(rig.channels(19), expected, 3000);
    }

    // Every channel of every mode of the shared set answers to a name of its
    // own, and a save and reload of the definition gives it back as it was.
    void everyFile_data()
    {
        QTest::addColumn<QString>("file");
        ORV_REQUIRE_TEST_DATA(TestData::oflFolder());
        const QStringList files = oflFiles();
        // Without this, a nearly empty folder would make only a few rows and the test would still
        // pass.
        QVERIFY(files.size() > 70);
        for (const QString &file : files)
            QTest::newRow(qPrintable(file)) << file;
    }
    void everyFile()
    {
        QFETCH(QString, file);
        const FixtureDefinition definition = importOfl(file);
        QVERIFY(definition.isValid());
        const QRegularExpression fine = fineChannelNames(file);
        for (const FixtureMode &mode : definition.modes) {
            const QString where = file + QStringLiteral(" / ") + mode.name;
            QSet<int> reached;
            for (const FixtureParameter &parameter : mode.parameters) {
                // The addresses are compared, not the contents. If two parameters shared a name,
                // the lookup would return the first for both, and the second would fail here.
                QVERIFY2(mode.findParameter(parameter.name) == &parameter,
                         qPrintable(where + QStringLiteral(": ") + parameter.name));
                // channels() is used instead of the coarse channel alone, so that the fine byte of
                // a 16-bit pair counts as reached too.
                for (const int channel : parameter.channels())
                    reached.insert(channel);
            }
            // Left out: slots without function, and the fine bytes past a
            // 16-bit pair.
            for (const FixtureChannel &channel : mode.channels)
                QVERIFY2(reached.contains(channel.channelIndex) || channel.type == QLatin1String("NoFunction")
                             || fine.match(channel.name).hasMatch(),
                         qPrintable(where + QStringLiteral(": ") + channel.name));
        }

        QTemporaryDir folder;
        const QString saved = folder.filePath(QStringLiteral("saved.json"));
        QFile out(saved);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(definition.toJson()).toJson());
        // Closed before the import so that buffered data is on disk; otherwise the reload could
        // see a shortened file.
        out.close();
        QStringList errors;
        const QList<FixtureDefinition> reloaded = Importer().importFile(saved, &errors);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        QCOMPARE(reloaded.size(), 1);
        FixtureDefinition back = reloaded.constFirst();
        QCOMPARE(back.sourceFile, saved);
        // The source path is the one field meant to differ after the reload. It is set back so
        // that the comparison of the whole definition at the end can be exact.
        back.sourceFile = definition.sourceFile;
        // Comparing mode by mode first narrows a failure down to one mode. value() gives a default
        // mode if the reload lost one, so this fails cleanly instead of reading past the end.
        for (qsizetype m = 0; m < definition.modes.size(); ++m)
            QCOMPARE(back.modes.value(m).toJson(), definition.modes.at(m).toJson());
        QVERIFY(back == definition);
    }

    // A show saved before keeps the names its fixtures stored: two gobo
    // wheels both "Gobo", an emitter stored as the dimmer.
    void storedShowKeepsItsNames()
    {
        const QJsonObject stored = parse(R"({'uuid': 'f1', 'name': 'Spot', 'userNumber': 1, 'universe': 1,
            'dmxAddress': 1, 'fixtureDefinitionId': 'old', 'selectedModeIndex': 0,
            'definition': {'id': 'old', 'manufacturer': 'Cameo', 'model': 'Spot', 'sourceFormat': 'OpenFixtureLibrary',
                'modes': [{'name': 'm', 'footprint': 3,
                    'parameters': [{'type': 'Gobo', 'name': 'Gobo', 'coarseChannel': 1},
                                   {'type': 'Gobo', 'name': 'Gobo', 'coarseChannel': 2},
                                   {'type': 'Dimmer', 'name': 'Dimmer', 'coarseChannel': 3}]}]}})");
        LightPatch patch;
        patch.insertFixture(FixtureInstance::fromJson(stored));
        const FixtureMode *mode = patch.findFixture(QStringLiteral("f1"))->selectedMode();
        QVERIFY(mode);
        // The fresh import would number the second wheel "Gobo 2", but a stored definition is
        // taken as it is. Renaming it on load would break whatever in the show refers to the old
        // name.
        QCOMPARE(parameterLines(*mode), QStringList({"Gobo Gobo 1", "Gobo Gobo 2", "Dimmer Dimmer 3"}));
        ResolvedParameter resolved;
        QVERIFY(patch.resolveParameter(QStringLiteral("f1"), QStringLiteral("Gobo"), &resolved));
        // With two parameters of the same name, the lookup has to settle on the first, so the
        // stored name keeps meaning channel 1.
        QCOMPARE(resolved.coarseChannel, 1);
        QVERIFY(patch.resolveParameter(QStringLiteral("f1"), QStringLiteral("Dimmer"), &resolved));
        QCOMPARE(resolved.coarseChannel, 3);
    }
};

ORV_TEST_MAIN(TestOflToTheWire)
#include "tst_ofltothewire.moc"
