/*
 * Checks how fixture files in JSON, either Open Fixture Library ones or the program's own form,
 * become definitions with modes, DMX channel records and parameters. Most tests are tables: a data
 * slot holds short JSON texts with the expected results, and its partner runs once per row. The
 * JSON either goes into a temporary folder for canImport and importFile, or is parsed and handed
 * straight to convertMode and the static helpers beneath it. Results are flattened into short
 * strings so that a whole mode compares in one step, and messages are checked both in the caller's
 * error list and in the captured log. The closing tests run the same path over a folder of real
 * files and compare it with a stored list of digests.
 */
#include "OrvTest.h"

#include "LargeFixtureFiles.h"
#include "LogCapture.h"
#include "RelaxedJson.h"
#include "TestData.h"
#include "light/library/FixtureLibraryImporter.h"
#include "light/library/FixtureLibraryManager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <algorithm>

using namespace Orvalis::Light;

// Lets the enum travel in a QVariant, which addColumn and QFETCH need for the type column of
// classifyChannel_data. The macro specialises a Qt template, so it has to stand at global scope,
// outside the namespace below.
Q_DECLARE_METATYPE(Orvalis::Light::ParameterType)

namespace {

using Importer = OpenFixtureLibraryImporter;

// Creates the parent folders first, because QFile does not, and rows use paths such as
// "fixtures/acme/spot-250.json". A failed folder, a failed open or a short write gives false. The
// file is flushed and closed when it goes out of scope, before the caller reads the path.
bool writeFile(const QString &path, const QByteArray &content)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Turns every apostrophe into a double quote, so test JSON can be written without escapes. It
// works on its own copy, and the text must hold no apostrophe that is meant to stay one.
QByteArray relaxed(QByteArray text)
{
    return text.replace('\'', '"');
}

// A small fixture: plain channels, 16-bit pan and tilt, two pixel templates.
QJsonObject fixture(const QByteArray &matrix = "{}")
{
    // The matrix is spliced in as text before parsing, so the argument must be one complete JSON
    // value, single quotes allowed. The default {} gives neither pixel keys nor a pixel count. The
    // order of the two Zoom aliases matters: the pairing tests expect the first listed one to be
    // preferred. The mode list is a filler, as the tests bring their own modes.
    return parse(R"({'name': 'Bar', 'categories': ['Pixel Bar'],
        'availableChannels': {
            'Dimmer': {'capability': {'type': 'Intensity'}},
            'Strobe': {'capability': {'type': 'ShutterStrobe'}},
            'Pan': {'fineChannelAliases': ['Pan fine'], 'capability': {'type': 'Pan'}},
            'Tilt': {'fineChannelAliases': ['Tilt fine'], 'capability': {'type': 'Tilt'}},
            'Zoom': {'fineChannelAliases': ['Zoom fine', 'Zoom fine^2'], 'capability': {'type': 'Zoom'}}},
        'templateChannels': {
            'Red $pixelKey': {'fineChannelAliases': ['Red $pixelKey fine'],
                              'capability': {'type': 'ColorIntensity', 'color': 'Red'}},
            'Green $pixelKey': {'capability': {'type': 'ColorIntensity', 'color': 'Green'}}},
        'matrix': )" + matrix + R"(,
        'modes': [{'name': 'm', 'channels': ['Dimmer']}]})");
}

// Keeps the order of the channel list, so comparing the result checks the DMX order as well as the
// names.
QStringList channelNames(const FixtureMode &mode)
{
    QStringList names;
    for (const FixtureChannel &channel : mode.channels)
        names.append(channel.name);
    return names;
}

// "name coarse/fine/resolution" of each parameter.
QStringList parameterLines(const FixtureMode &mode)
{
    // "Pan 1/2/16" is a parameter on channel 1 with its fine part on channel 2. A channel without
    // a fine partner shows -1 and 8, as in "Strobe 3/-1/8".
    QStringList lines;
    for (const FixtureParameter &p : mode.parameters)
        lines.append(QStringLiteral("%1 %2/%3/%4").arg(p.name).arg(p.coarseChannel).arg(p.fineChannel).arg(p.resolution));
    return lines;
}

// "number/fine/resolution" of each channel record.
QStringList channelLines(const FixtureMode &mode)
{
    // "2/4/16" is channel 2 paired with fine channel 4. Unlike the parameter lines, this list also
    // has entries for fine channels and unused slots.
    QStringList lines;
    for (const FixtureChannel &c : mode.channels)
        lines.append(QStringLiteral("%1/%2/%3").arg(c.channelIndex).arg(c.fineChannel).arg(c.resolution));
    return lines;
}

// Returns the first mode with that exact name, or nullptr. The pointer leads into the definition's
// own list, so the caller must keep the imported list alive and unchanged while using it.
const FixtureMode *findMode(const FixtureDefinition &definition, const QString &name)
{
    for (const FixtureMode &mode : definition.modes) {
        if (mode.name == name)
            return &mode;
    }
    return nullptr;
}

} // namespace

// Qt Test runs the private slots as tests and uses a slot ending in _data to fill the rows of the
// slot it is named after. A failing QCOMPARE or QVERIFY returns from the slot at once, so anything
// that must be undone has to be undone before the next check.
class TestOpenFixtureLibraryImporter : public QObject
{
    Q_OBJECT

private slots:
    void canImport_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("accepted");

        // The same accepted content goes under several file names, so in the rows refused with it
        // the name alone is the cause. The suffix and the two reserved names are compared without
        // regard to case.
        const QByteArray ofl = relaxed(R"({'name': 'Par', 'availableChannels': {'Red': {}},
                                           'modes': [{'name': 'a', 'channels': ['Red']}]})");
        QTest::newRow("upper-case suffix") << "Fixture.JSON" << ofl << true;
        QTest::newRow("register file") << "Register.json" << ofl << false;
        QTest::newRow("project file") << "PROJECT.JSON" << ofl << false;
        QTest::newRow("other suffix") << "par.json5" << ofl << false;
        QTest::newRow("array") << "par.json" << QByteArray("[{}]") << false;
        // Left in single quotes on purpose and cut short, so it cannot be read as JSON at all.
        QTest::newRow("not JSON") << "par.json" << QByteArray("{'name'") << false;
        QTest::newRow("empty modes") << "par.json"
                                     << relaxed("{'name': 'Par', 'availableChannels': {'Red': {}}, 'modes': []}")
                                     << false;
        // Both channel lists are empty or absent and no model is given, so a non-empty mode list
        // is not enough by itself.
        QTest::newRow("no channels, no model") << "par.json"
                                               << relaxed("{'name': 'Par', 'availableChannels': {}, 'modes': [{}]}")
                                               << false;
        // Template channels count as channels. The mode list only has to be non-empty at this
        // stage: its single element here is a number, not a mode.
        QTest::newRow("templates only") << "par.json"
                                        << relaxed("{'name': 'Par', 'templateChannels': {'R $pixelKey': {}}, 'modes': [1]}")
                                        << true;
        // A model stands in for the blank name and for the missing channels. The next row has
        // channels but a name of one blank and no model, and is refused.
        QTest::newRow("blank name, model given") << "par.json"
                                                 << relaxed("{'name': ' ', 'model': 'Par', 'modes': [{}]}") << true;
        QTest::newRow("blank name and model") << "par.json"
                                              << relaxed("{'name': ' ', 'availableChannels': {'R': {}}, 'modes': [{}]}")
                                              << false;
        // Followed, or refused with its reason, by importFile.
        QTest::newRow("redirect stub") << "par.json"
                                       << relaxed("{'name': 'Par', 'redirectTo': 'x/y', 'reason': 'SameAsDifferentBrand'}")
                                       << true;
    }
    void canImport()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(bool, accepted);

        // The folder is deleted with its contents when dir goes out of scope, so dir has to
        // outlive every read of the path.
        QTemporaryDir dir;
        const QString path = dir.filePath(fileName);
        QVERIFY(writeFile(path, content));
        QCOMPARE(Importer().canImport(path), accepted);
    }

    // Each refused file leaves its texts in order, the same result with no
    // list, and nothing is written into a file.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("errors"); // %1: the path
        QTest::addColumn<QStringList>("warnings");

        // The closing text when nothing usable is left. It follows the detailed reasons in every
        // row but the last, where the content is not an object and the reading stops earlier.
        const QString unusable = QStringLiteral("Aucune définition exploitable dans %1");
        QTest::newRow("minimal properties missing")
            << relaxed("{'name': 'Par', 'availableChannels': {'Red': {}}, 'modes': []}")
            << QStringList({"Définition OFL ignorée dans %1: propriétés minimales absentes", unusable}) << QStringList();
        QTest::newRow("no channels at all")
            << relaxed("{'name': 'Par', 'availableChannels': {}, 'templateChannels': {}, 'modes': [{}]}")
            << QStringList({"Définition OFL ignorée dans %1: propriétés minimales absentes", unusable}) << QStringList();
        // Three modes fail for three different reasons, and the texts come in file order. The last
        // one has a usable channel, so its empty name alone rejects it. The remark that no mode
        // was usable goes to the log, not into the caller's list.
        QTest::newRow("every mode rejected")
            << relaxed(R"({'name': 'Par', 'availableChannels': {'Red': {}}, 'modes': [
                   {'name': 'a', 'channels': []},
                   {'name': 'b', 'channels': [{'insert': 'matrixChannels', 'repeatFor': 'eachPixelSpiral',
                                               'templateChannels': ['R']}]},
                   {'name': '', 'channels': ['Red']}]})")
            << QStringList({"[FixtureLibraryManager] Mode ignoré : fixture=\"Par\" mode=\"a\" reason=\"aucun canal "
                            "exploitable\"",
                            "[FixtureLibraryManager] Mode ignoré : fixture=\"Par\" mode=\"b\" reason=\"repeatFor "
                            "\"eachPixelSpiral\" non pris en charge\"",
                            "[FixtureLibraryManager] Mode ignoré : fixture=\"Par\" mode=\"\" reason=\"nom de mode vide\"",
                            unusable})
            << QStringList({"[FixtureLibraryManager] Aucun mode exploitable pour Par"});
        // No sourceFormat is written, yet the file is judged as the program's own form and gets
        // that form's text instead of the one about minimal properties.
        QTest::newRow("own form without model")
            << relaxed("{'name': 'X', 'model': '', 'modes': [{'name': 'm', 'footprint': 1}]}")
            << QStringList({"Définition Orvalis invalide dans %1", unusable}) << QStringList();
        // The array is well-formed JSON but not an object, so there is no parse error to describe.
        // The expected text therefore ends in what Qt says for a default, error-free
        // QJsonParseError.
        QTest::newRow("array") << QByteArray("[1, 2]")
                               << QStringList({"JSON invalide dans %1: " + QJsonParseError().errorString()})
                               << QStringList();
    }
    void refusals()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, warnings);

        QTemporaryDir dir;
        const QString path = dir.filePath("acme/par.json");
        QVERIFY(writeFile(path, content));
        const Importer importer;
        // The list starts with a text of its own to show that importFile appends and leaves
        // earlier entries in place.
        QStringList reported{"earlier text"};
        LogCapture log;
        QCOMPARE(importer.importFile(path, &reported).size(), 0);
        QStringList expected{"earlier text"};
        // Only some texts hold a %1. Qt prints a warning when arg finds no place marker, and the
        // log is already being captured here, so the others are added untouched.
        for (const QString &error : std::as_const(errors))
            expected.append(error.contains("%1") ? error.arg(path) : error);
        QCOMPARE(reported, expected);
        // Has to come before the second import below, which runs while the same capture is still
        // active.
        QCOMPARE(log.warnings(), warnings);
        // A null list means the caller does not want the texts. The outcome must not change.
        QCOMPARE(importer.importFile(path, nullptr).size(), 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }

    // The folder exists and the file does not, so only the opening can fail. The failure is
    // reported as the single text, without the closing line about unusable definitions, and
    // canImport simply answers false.
    void missingFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("gone.json");
        QStringList errors;
        QCOMPARE(Importer().importFile(path, &errors).size(), 0);
        QCOMPARE(errors, QStringList({"Impossible d'ouvrir " + path}));
        QVERIFY(!Importer().canImport(path));
    }

    // Which form a file is read in, and what fills the fields it lacks.
    void fixtureFields_data()
    {
        QTest::addColumn<QString>("relativePath");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("sourceFormat");
        QTest::addColumn<QStringList>("keywords");
        QTest::addColumn<QStringList>("errors");

        // A fragment without outer braces, joined into each row's object and converted together
        // with it. The rows for the program's own form write their own modes instead.
        const QByteArray spot = R"('availableChannels': {'Dimmer': {}}, 'modes': [{'name': 'a', 'channels': ['Dimmer']}])";
        // The id comes from the file name without its suffix, the manufacturer from the folder
        // that holds the file, and the keywords from manufacturer, model and categories in that
        // order.
        QTest::newRow("no id, no manufacturer")
            << "fixtures/acme/spot-250.json" << relaxed("{'name': 'Spot 250', 'categories': ['Moving Head', 'Spot'], " + spot + "}")
            << "spot-250" << "acme" << "Spot 250" << "OpenFixtureLibrary"
            << QStringList({"acme", "Spot 250", "Moving Head", "Spot"}) << QStringList();
        // Cutting at the first dot would give "spot". Only ".json" is removed, which keeps
        // "spot.alt".
        QTest::newRow("only the last suffix goes")
            << "acme/spot.alt.json" << relaxed("{'name': 'Spot', " + spot + "}") << "spot.alt" << "acme" << "Spot"
            << "OpenFixtureLibrary" << QStringList({"acme", "Spot"}) << QStringList();
        // Given keywords replace the derived ones altogether. The number 7 is not text and becomes
        // an empty keyword in its place rather than being dropped.
        QTest::newRow("given fields kept")
            << "acme/x.json"
            << relaxed("{'id': 'i', 'manufacturer': 'M', 'name': 'N', 'keywords': ['k', 7], " + spot + "}")
            << "i" << "M" << "N" << "OpenFixtureLibrary" << QStringList({"k", ""}) << QStringList();
        // A number as id and a list as manufacturer count as absent, so file name and folder step
        // in. A category that is not text still leaves an empty keyword.
        QTest::newRow("fields of the wrong type")
            << "acme/x.json" << relaxed("{'id': 3, 'manufacturer': [], 'name': 'N', 'categories': ['c', 1], " + spot + "}")
            << "x" << "acme" << "N" << "OpenFixtureLibrary" << QStringList({"acme", "N", "c", ""}) << QStringList();
        // The id is built from the trimmed manufacturer and model, giving "Acme::Spot", while the
        // two fields keep their blanks as written. An empty sourceFormat becomes "Custom".
        QTest::newRow("own form, blank id")
            << "acme/x.json"
            << relaxed("{'id': '  ', 'manufacturer': ' Acme', 'model': 'Spot ', 'sourceFormat': '', 'modes': "
                       "[{'name': 'm', 'footprint': 1}]}")
            << "Acme::Spot" << " Acme" << "Spot " << "Custom" << QStringList({" Acme", "Spot "}) << QStringList();
        // Having a model does not make a file the program's own form. It is read as OFL, so the
        // name "New" wins over the model "Old" and the id comes from the file name.
        QTest::newRow("named OFL, no native sign")
            << "acme/x.json"
            << relaxed("{'model': 'Old', 'name': 'New', 'sourceFormat': 'OpenFixtureLibrary', " + spot + "}") << "x"
            << "acme" << "New" << "OpenFixtureLibrary" << QStringList({"acme", "New"}) << QStringList();
        // The format word is recognised in lower case and kept as written. In this form the folder
        // does not fill a missing manufacturer: it stays empty, and so does its keyword.
        QTest::newRow("written custom in lower case")
            << "acme/x.json"
            << relaxed("{'id': 'own', 'model': 'Old', 'name': 'New', 'sourceFormat': 'custom', 'availableChannels': {'D': {}}, "
                       "'modes': [{'name': 'm', 'footprint': 1}]}")
            << "own" << "" << "Old" << "custom" << QStringList({"", "Old"}) << QStringList();
        // No sourceFormat is given and availableChannels is present, so the parameterName in the
        // second channel is what marks the own form. The 3 before it cannot be read as a channel;
        // it is taken as an empty one and counted in the report.
        QTest::newRow("native sign in a channel")
            << "acme/x.json"
            << relaxed("{'id': 'own', 'model': 'Old', 'availableChannels': {'D': {}}, "
                       "'modes': [{'name': 'm', 'footprint': 1, 'channels': [3, {'parameterName': 'Dimmer'}]}]}")
            << "own" << "" << "Old" << "Custom" << QStringList({"", "Old"})
            << QStringList({"[FixtureLibraryManager] Mode partiel : fixture=\"Old\" mode=\"m\" "
                            "reason=\"1 canaux illisibles lus comme vides\""});
    }
    void fixtureFields()
    {
        QFETCH(QString, relativePath);
        QFETCH(QByteArray, content);
        QFETCH(QString, id);
        QFETCH(QString, manufacturer);
        QFETCH(QString, model);
        QFETCH(QString, sourceFormat);
        QFETCH(QStringList, keywords);
        QFETCH(QStringList, errors);

        QTemporaryDir dir;
        const QString path = dir.filePath(relativePath);
        QVERIFY(writeFile(path, content));
        QStringList reported;
        // Kept in a local variable because d below refers into this list.
        const QList<FixtureDefinition> imported = Importer().importFile(path, &reported);
        // Compared before the size, so an import that failed shows its texts instead of just a
        // count of 0.
        QCOMPARE(reported, errors);
        QCOMPARE(imported.size(), 1);
        const FixtureDefinition &d = imported.constFirst();
        QCOMPARE(d.id, id);
        QCOMPARE(d.manufacturer, manufacturer);
        QCOMPARE(d.model, model);
        QCOMPARE(d.sourceFormat, sourceFormat);
        QCOMPARE(d.keywords, keywords);
        // The path is stored exactly as it was passed in.
        QCOMPARE(d.sourceFile, path);
    }

    // The summary line counts each mode once: whole, partial or rejected.
    void importSummary()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("acme/bar.json");
        // The shared fixture has no manufacturer, so the log line further down names it after the
        // folder: "acme - Bar".
        QJsonObject bar = fixture();
        // The helper takes an object, so the list is wrapped under a key and taken out again. The
        // null slot in the first mode does not make it partial, the unknown "Smoke" does that to
        // the second, and the third has only a break, which yields no channel.
        bar.insert("modes", parse(R"({'m': [{'name': 'whole', 'channels': ['Dimmer', null, 'Strobe']},
                                          {'name': 'partial', 'channels': ['Dimmer', 'Smoke']},
                                          {'name': 'empty', 'channels': [{'break': 1}]}]})").value("m"));
        QVERIFY(writeFile(path, QJsonDocument(bar).toJson()));

        // The summary is a debug message, so the category must have debug output turned on before
        // the import runs.
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.light.debug=true"));
        LogCapture log;
        QStringList errors;
        const QList<FixtureDefinition> imported = Importer().importFile(path, &errors);
        // Restored before the first check, because a failing check leaves the slot and the rule
        // would then stay on for the tests that follow.
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(imported.size(), 1);
        // The whole and the partial mode are kept. With the rejected one that makes the 3 = 1 + 1
        // + 1 of the summary line.
        QCOMPARE(imported.constFirst().modes.size(), 2);
        QCOMPARE(errors, QStringList({"[FixtureLibraryManager] Mode partiel : fixture=\"Bar\" mode=\"partial\" "
                                      "reason=\"1 canaux remplacés par des génériques\"",
                                      "[FixtureLibraryManager] Mode ignoré : fixture=\"Bar\" mode=\"empty\" "
                                      "reason=\"aucun canal exploitable\""}));
        // The log writes the same facts with other spacing and without quotes, so the expected
        // texts cannot be shared with the error list above.
        QCOMPARE(log.debugLines(),
                 QStringList({"[FixtureLibraryManager] Résumé import : fixture= Bar modes= 3 importés= 1 partiels= 1 "
                              "rejetés= 1",
                              "OpenFixtureLibraryImporter: imported acme - Bar from " + path}));
        QCOMPARE(log.warnings(), QStringList({"[FixtureLibraryManager] Mode partiel : fixture= Bar mode= partial "
                                              "1 canaux remplacés par des génériques"}));
    }

    void parseDmxValue_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("fallback");
        QTest::addColumn<int>("level");

        // Half of 255 is 127.5, which becomes 128. Cutting off the fraction would give 127.
        QTest::newRow("half, rounded away from zero") << QJsonValue("50%") << 0 << 128;
        QTest::newRow("full percent") << QJsonValue("100%") << 0 << 255;
        QTest::newRow("over full percent") << QJsonValue("150%") << 0 << 255;
        // A readable value outside the range is brought to the nearest limit and does not fall
        // back: the result is 0, not 7. In the same way 150% gives 255.
        QTest::newRow("negative percent") << QJsonValue("-10%") << 7 << 0;
        // Blanks around the number are ignored: 20% of 255 is exactly 51.
        QTest::newRow("blank before percent") << QJsonValue(" 20 %") << 7 << 51;
        QTest::newRow("percent of nothing") << QJsonValue("%") << 7 << 7;
        QTest::newRow("percent of a word") << QJsonValue("half%") << 7 << 7;
        QTest::newRow("number above range") << QJsonValue(300) << 7 << 255;
        QTest::newRow("negative number") << QJsonValue(-4) << 7 << 0;
        // The fallback -1 stands for "no level given", and a written -1 must not be mistaken for
        // it. It is a number below the range and becomes 0.
        QTest::newRow("minus one") << QJsonValue(-1) << -1 << 0;
        // A number with a fraction gives 0, neither 12 nor the fallback, and so does one too large
        // for an int. The same fraction written as text, a few rows down, does give the fallback.
        QTest::newRow("fractional number") << QJsonValue(12.5) << 7 << 0;
        QTest::newRow("huge number") << QJsonValue(1e12) << 7 << 0;
        QTest::newRow("integer text with blanks") << QJsonValue(" 42 ") << 7 << 42;
        QTest::newRow("integer text above range") << QJsonValue("999") << 7 << 255;
        QTest::newRow("fraction text") << QJsonValue("12.5") << 7 << 7;
        QTest::newRow("empty text") << QJsonValue("") << 7 << 7;
        QTest::newRow("boolean") << QJsonValue(true) << 7 << 7;
        // The fallback comes back as it is, without being brought into 0 to 255. The channel
        // records depend on this for levels the file leaves out, which they hold as -1.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << -1 << -1;
        QTest::newRow("null") << QJsonValue() << 3 << 3;
        QTest::newRow("array") << QJsonValue(QJsonArray{1}) << 3 << 3;
    }
    void parseDmxValue()
    {
        QFETCH(QJsonValue, value);
        QFETCH(int, fallback);
        QFETCH(int, level);
        QCOMPARE(Importer::parseDmxValue(value, fallback), level);
    }

    void normalizeChannelKey_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("form");

        QTest::newRow("case and blanks") << " Red Master " << "redmaster";
        QTest::newRow("accents") << QString::fromUtf8("Intensité") << "intensite";
        // The input puts one separator between each pair of letters: hyphen, underscore, slash,
        // backslash, dot, apostrophe and double quote. All of them vanish.
        QTest::newRow("separators") << "a-b_c/d\\e.f'g\"h" << "abcdefgh";
        // Spaces are removed but a tab is not, so this is not a general whitespace clean-up.
        QTest::newRow("tab stays") << "a\tb" << "a\tb";
        QTest::newRow("digits and dollar stay") << "Red $pixelKey 2" << "red$pixelkey2";
        // The input starts with the single character for the ligature "fi" and ends in a
        // superscript two. Both are replaced by their plain equivalents, which turns four
        // characters into five.
        QTest::newRow("compatibility form") << QString::fromUtf8("ﬁne²") << "fine2";
    }
    void normalizeChannelKey()
    {
        QFETCH(QString, text);
        QFETCH(QString, form);
        QCOMPARE(Importer::normalizeChannelKey(text), form);
    }

    void channelNamesMatch_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("match");

        QTest::newRow("equal") << "smoke" << "smoke" << true;
        QTest::newRow("row key and alias") << "red" << "rouge" << true;
        QTest::newRow("alias and row key") << "shutter" << "strobe" << true;
        // Matching holds between a row's key and one of its aliases, in either direction, but not
        // between two aliases. It is therefore not transitive, and names must not be grouped by
        // chaining matches.
        QTest::newRow("two aliases of a row") << "redmaster" << "rouge" << false;
        QTest::newRow("two row keys") << "red" << "green" << false;
        // The function does no normalising of its own. Callers have to pass both names through
        // normalizeChannelKey first, or even "Red" is not recognised.
        QTest::newRow("not in comparison form") << "Red" << "rouge" << false;
    }
    void channelNamesMatch()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, match);
        QCOMPARE(Importer::channelNamesMatch(a, b), match);
    }

    // Where a mode's key finds its definition; the name tells which one.
    void findChannelDefinition_data()
    {
        QTest::addColumn<QByteArray>("channels"); // availableChannels
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");

        // Each entry carries a type of its own, so the type in the result tells which entry was
        // picked. QJsonObject keeps its keys sorted, which makes Amber, Red, Rouge the order of
        // the search.
        const QByteArray colours = R"({'Amber': {'capability': {'type': 'A'}},
                                       'Red': {'name': 'Red LED', 'capability': {'type': 'R'}},
                                       'Rouge': {'capability': {'type': 'F'}}})";
        // An exact key leaves the definition's own name text alone. When a key is found by a
        // looser match, the definition is named after the key that was asked for.
        QTest::newRow("exact key keeps its name") << colours << "Red" << true << "Red LED" << "R";
        // The first entry that matches wins: Red before Rouge.
        QTest::newRow("alias finds the row key") << colours << QString::fromUtf8("Rougé") << true
                                                 << QString::fromUtf8("Rougé") << "R";
        QTest::newRow("alias of a row key") << QByteArray(R"({'Red': {'capability': {'type': 'R'}}})") << "rouge"
                                            << true << "rouge" << "R";
        // Both words belong to Red, but "red" itself is not in the list, so nothing links them.
        QTest::newRow("aliases do not match each other")
            << QByteArray(R"({'Rouge': {'capability': {'type': 'F'}}})") << "redmaster" << false << "" << "";
        QTest::newRow("case, blanks and punctuation") << colours << "a-m B_E.r" << true << "a-m B_E.r" << "A";
        // A request may be the beginning of a key but not the reverse: "Amb" finds Amber, while
        // "Amber 2" in the next row does not.
        QTest::newRow("prefix of a key") << colours << "Amb" << true << "Amb" << "A";
        QTest::newRow("longer than the key") << QByteArray(R"({'Amber': {}})") << "Amber 2" << false << "" << "";
        // Prefix and alias have equal rank and the order of the entries decides. "Dimmer 2" comes
        // first and matches as a prefix, so the alias "Intensity" is not reached.
        QTest::newRow("earlier prefix beats later alias")
            << QByteArray(R"({'Dimmer 2': {'capability': {'type': 'P'}}, 'Intensity': {'capability': {'type': 'Q'}}})")
            << "Dimmer" << true << "Dimmer" << "P";
        // The key "ch1" says nothing, so the match is made through the entry's name text. The
        // result still carries the requested name, not "Intensity".
        QTest::newRow("by the name text")
            << QByteArray(R"({'ch1': {'name': 'Intensity', 'capability': {'type': 'I'}}})") << "Dimmer" << true
            << "Dimmer" << "I";
        // Asking for a fine channel gives the definition of the coarse channel that lists it,
        // renamed after the request.
        QTest::newRow("fine alias") << QByteArray(R"({'Pan': {'fineChannelAliases': ['Pan fine'], 'capability': {'type': 'Pan'}}})")
                                    << "Pan fine" << true << "Pan fine" << "Pan";
        // availableChannels is empty here, so the match can only come from the shared fixture's
        // template channels.
        QTest::newRow("template by key") << QByteArray("{}") << "Green $pixelKey" << true << "Green $pixelKey"
                                         << "ColorIntensity";
        // The key is empty once normalised. An empty text is the beginning of every key, so
        // without a guard it would match the first entry.
        QTest::newRow("nothing left to compare") << colours << " - " << false << "" << "";
        QTest::newRow("nothing") << colours << "Smoke" << false << "" << "";
    }
    void findChannelDefinition()
    {
        QFETCH(QByteArray, channels);
        QFETCH(QString, key);
        QFETCH(bool, found);
        QFETCH(QString, name);
        QFETCH(QString, type);

        QJsonObject f = fixture();
        f.insert("availableChannels", parse(channels));
        // Filled beforehand, so that a failed search is seen to clear the result rather than leave
        // old content in it.
        QJsonObject definition{{"stale", 1}};
        QCOMPARE(Importer::findChannelDefinition(key, f, &definition), found);
        if (!found) {
            QCOMPARE(definition, QJsonObject());
            return;
        }
        // The expected name also serves as the default: a definition without a name text passes
        // this line, and one with a different name fails.
        QCOMPARE(definition.value("name").toString(name), name);
        QCOMPARE(Importer::channelCapabilityType(definition), type);
        // Without a place to store the definition the answer is false, even for a key that was
        // just found.
        QVERIFY(!Importer::findChannelDefinition(key, f, nullptr));
    }

    void channelCapabilityType_data()
    {
        QTest::addColumn<QByteArray>("channel");
        QTest::addColumn<QString>("type");

        QTest::newRow("single capability") << QByteArray("{'capability': {'type': 'Pan'}}") << "Pan";
        QTest::newRow("single without type") << QByteArray("{'capability': {'x': 1}}") << "Custom";
        // An empty capability object counts as absent, so the first element of the list decides.
        QTest::newRow("empty single falls through")
            << QByteArray("{'capability': {}, 'capabilities': [{'type': 'Tilt'}, {'type': 'Pan'}]}") << "Tilt";
        // Only the first element is looked at. If it is not an object the type is Custom, and the
        // usable second element is not tried.
        QTest::newRow("first not an object") << QByteArray("{'capabilities': [1, {'type': 'Pan'}]}") << "Custom";
        QTest::newRow("empty list") << QByteArray("{'capabilities': []}") << "Custom";
        QTest::newRow("neither") << QByteArray("{}") << "Custom";
    }
    void channelCapabilityType()
    {
        QFETCH(QByteArray, channel);
        QFETCH(QString, type);
        QCOMPARE(Importer::channelCapabilityType(parse(channel)), type);
    }

    void classifyChannel_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("channel");
        QTest::addColumn<ParameterType>("type");
        QTest::addColumn<QString>("parameterName");

        // The colour capability names no colour here, so the channel name has to supply it.
        QTest::newRow("the name outranks the capability")
            << "Red" << QByteArray("{'capability': {'type': 'ColorIntensity'}}") << ParameterType::Red << "Red";
        QTest::newRow("warm white colour") << "Warm White" << QByteArray("{'capability': {'type': 'ColorIntensity'}}")
                                           << ParameterType::White << "White";
        QTest::newRow("capability when the name says nothing")
            << "Master" << QByteArray("{'capability': {'type': 'Intensity'}}") << ParameterType::Dimmer << "Dimmer";
        QTest::newRow("shutter") << "Shutter" << QByteArray("{'capability': {'type': 'ShutterStrobe'}}")
                                 << ParameterType::Strobe << "Strobe";
        // Keywords are found anywhere in the name, even inside a word: "Spanner" contains "pan".
        QTest::newRow("keyword inside a word") << "Spanner" << QByteArray("{}") << ParameterType::Pan << "Pan";
        QTest::newRow("name text over the key") << "ch7" << QByteArray("{'name': 'Colour Wheel'}")
                                                << ParameterType::ColorWheel << "ColorWheel";
        // A channel without a known kind keeps its own key as parameter name. Known kinds use the
        // name of the kind, as with "Shutter" becoming "Strobe".
        QTest::newRow("nothing known") << "Smoke" << QByteArray("{'capability': {'type': 'Fog'}}")
                                       << ParameterType::Custom << "Smoke";
        // The capabilities decide before the name.
        QTest::newRow("emitter of a colour without a kind") << "Mint"
            << QByteArray("{'capability': {'type': 'ColorIntensity', 'color': 'Lime'}}") << ParameterType::Custom
            << "Mint";
        // The colour is stated but has no kind of its own, so the result is Custom, named after
        // the channel. It is not rounded to a neighbour such as blue.
        QTest::newRow("indigo emitter") << "Indigo"
            << QByteArray("{'capability': {'type': 'ColorIntensity', 'color': 'Indigo'}}") << ParameterType::Custom
            << "Indigo";
        QTest::newRow("emitter by its colour") << "LED 2"
            << QByteArray("{'capability': {'type': 'ColorIntensity', 'color': 'Green'}}") << ParameterType::Green
            << "Green";
        QTest::newRow("cold white emitter") << "CW"
            << QByteArray("{'capability': {'type': 'ColorIntensity', 'color': 'Cold White'}}") << ParameterType::White
            << "White";
        // A colour emitter whose colour is neither stated nor known from its name must not become
        // a dimmer, because it would then act on the overall brightness.
        QTest::newRow("emitter without colour is no dimmer") << "Lime"
            << QByteArray("{'capability': {'type': 'ColorIntensity'}}") << ParameterType::Custom << "Lime";
        // NoFunction is passed over and Maintenance decides, although the name contains "Dimmer".
        // The same skipping lets Effect and WheelSlotRotation decide in rows further down.
        QTest::newRow("dimmer curve is upkeep") << "Dimmer Curve"
            << QByteArray("{'capabilities': [{'type': 'NoFunction'}, {'type': 'Maintenance'}]}")
            << ParameterType::Control << "Control";
        QTest::newRow("pan/tilt speed") << "Pan/Tilt Speed" << QByteArray("{'capability': {'type': 'PanTiltSpeed'}}")
                                        << ParameterType::Speed << "Speed";
        QTest::newRow("program") << "Auto Programs"
            << QByteArray("{'capabilities': [{'type': 'NoFunction'}, {'type': 'Effect'}]}") << ParameterType::Macro
            << "Macro";
        QTest::newRow("gobo rotation") << "Gobo 1 Rotation"
            << QByteArray("{'capabilities': [{'type': 'NoFunction'}, "
                          "{'type': 'WheelSlotRotation', 'wheel': 'Gobo Wheel 1'}]}")
            << ParameterType::GoboRotate << "GoboRotate";
        // The wheel may be given as a list as well as a plain text. The name "Shake" alone would
        // not lead to Gobo.
        QTest::newRow("gobo shake") << "Shake"
            << QByteArray("{'capabilities': [{'type': 'WheelShake', 'wheel': ['Gobo Wheel 2']}]}")
            << ParameterType::Gobo << "Gobo";
        // No wheel is named in the capability, so the channel's own name tells which wheel is
        // meant.
        QTest::newRow("prism wheel by its name") << "Prism Wheel"
            << QByteArray("{'capabilities': [{'type': 'WheelSlot'}]}") << ParameterType::Prism << "Prism";
        QTest::newRow("colour wheel") << "CW1"
            << QByteArray("{'capabilities': [{'type': 'WheelSlot', 'wheel': 'Color Wheel'}]}")
            << ParameterType::ColorWheel << "ColorWheel";
        // Neither the capability nor "Effect" identifies the wheel, and the word "Wheel" then
        // leads to ColorWheel.
        QTest::newRow("unknown wheel goes by the words") << "Effect Wheel"
            << QByteArray("{'capabilities': [{'type': 'WheelSlot'}]}") << ParameterType::ColorWheel << "ColorWheel";
        QTest::newRow("generic goes by the name") << "Dimmer"
            << QByteArray("{'capabilities': [{'type': 'Generic'}]}") << ParameterType::Dimmer << "Dimmer";
    }
    void classifyChannel()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, channel);
        QFETCH(ParameterType, type);
        QFETCH(QString, parameterName);

        QCOMPARE(Importer::classifyChannel(key, parse(channel)), type);
        // The parameter must agree with the plain classification, and the channel number 4 must
        // pass through unchanged.
        const FixtureParameter parameter = Importer::parameterForChannel(key, 4, parse(channel), nullptr);
        QCOMPARE(parameter.type, type);
        QCOMPARE(parameter.name, parameterName);
        QCOMPARE(parameter.coarseChannel, 4);
    }

    // Each parameter of a mode gets a name of its own: a name met again is
    // numbered, past any name the mode already holds.
    void parametersNamedApart_data()
    {
        QTest::addColumn<QByteArray>("channels");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("one of each") << QByteArray("['Gobo A', 'Speed A']") << QStringList({"Gobo", "Speed"});
        // Numbers are counted by parameter name, not by channel: "Gobo B" gets 2 and the repeated
        // "Gobo A" gets 3, while "Speed" in between is not affected.
        QTest::newRow("a kind again") << QByteArray("['Gobo A', 'Speed A', 'Gobo B', 'Gobo A']")
                                      << QStringList({"Gobo", "Speed", "Gobo 2", "Gobo 3"});
        // The third channel is called "Speed 2" by its own key. The second Speed has to skip that
        // number although the name comes later in the list, so held names must be known before
        // numbering starts.
        QTest::newRow("a name the mode holds") << QByteArray("['Speed A', 'Speed B', 'Speed 2']")
                                               << QStringList({"Speed", "Speed 3", "Speed 2"});
        QTest::newRow("own names again") << QByteArray("['Hue', 'Hue', 'Hue']")
                                         << QStringList({"Hue", "Hue 2", "Hue 3"});
        // "R" is free as a literal name, but it is an alias of Red, so a lookup of "R" could reach
        // the wrong parameter. It is numbered at once and becomes "R 2".
        QTest::newRow("alias of a kind") << QByteArray("['Red', 'R']") << QStringList({"Red", "R 2"});
    }
    void parametersNamedApart()
    {
        QFETCH(QByteArray, channels);
        QFETCH(QStringList, names);
        // A and B of each pair reach the same kind through different capabilities, which makes
        // their names collide. "Hue" and the Rotation channel go by their own keys.
        const QJsonObject head = parse(R"({'name': 'Head', 'availableChannels': {
            'Gobo A': {'capability': {'type': 'WheelSlot', 'wheel': 'Gobo Wheel'}},
            'Gobo B': {'capability': {'type': 'WheelShake', 'wheel': 'Gobo Wheel'}},
            'Speed A': {'capability': {'type': 'Speed'}}, 'Speed B': {'capability': {'type': 'PanTiltSpeed'}},
            'Speed 2': {'capability': {'type': 'Rotation'}}, 'Hue': {'capability': {'type': 'Generic'}},
            'Red': {'capability': {'type': 'ColorIntensity', 'color': 'Red'}}, 'R': {'capability': {'type': 'Fog'}}},
            'modes': []})");
        const FixtureMode mode
            = Importer().convertMode(head, parse("{'name': 'm', 'channels': " + channels + "}"), nullptr);
        QStringList got;
        // Iterates by reference because the check compares addresses: looking up a name must lead
        // back to this very parameter, not to another that shares the name or an alias.
        for (const FixtureParameter &parameter : mode.parameters) {
            got.append(parameter.name);
            QCOMPARE(mode.findParameter(parameter.name), &parameter);
        }
        QCOMPARE(got, names);
    }

    // Levels, kinds and ranges of one channel record.
    void channelRecord()
    {
        // Four capabilities give three ranges. The one running from 200 down to 100 is dropped.
        // The one without a dmxRange covers 0 to 255, and so does the bare 7, which has no type
        // either.
        const QJsonObject channel = parse(R"({'defaultValue': '50%', 'blackoutValue': 300,
            'capabilities': [
                {'dmxRange': [0, 9], 'type': 'Intensity', 'comment': 'off'},
                {'dmxRange': [200, 100], 'type': 'Backwards'},
                {'name': 'Full', 'type': 'Intensity'},
                7]})");
        const FixtureChannel record = Importer::channelFromDefinition("Dim", 3, channel);
        QCOMPARE(record.name, QStringLiteral("Dim"));
        QCOMPARE(record.parameterName, QStringLiteral("Dim"));
        QCOMPARE(record.type, QStringLiteral("Intensity"));
        // The record and the parameter answer differently for the same channel: the record keeps
        // the kind Intensity, while the parameter is a Dimmer. Code that compares the two must
        // allow for this.
        QCOMPARE(record.parameterType, ParameterType::Intensity);
        QCOMPARE(Importer::parameterForChannel("Dim", 3, channel, nullptr).type, ParameterType::Dimmer);
        // All four number fields hold the same DMX number, counted from 1. The two named as an
        // index are not list positions.
        QCOMPARE(QList<int>({record.channelIndex, record.index, record.coarseChannel, record.coarseChannelIndex}),
                 QList<int>({3, 3, 3, 3}));
        // A record made on its own has no fine channel and is 8-bit. The tests below see the
        // pairing appear once a whole mode is converted.
        QCOMPARE(QList<int>({record.fineChannel, record.fineChannelIndex, record.resolution}), QList<int>({-1, -1, 8}));
        // 50% becomes 128, the 300 is cut to 255, and the highlight level, which the file leaves
        // out, is -1.
        QCOMPARE(QList<int>({record.defaultValue, record.highlightValue, record.blackoutValue}),
                 QList<int>({128, -1, 255}));
        QCOMPARE(record.ranges.size(), 3);
        // A range without a name of its own takes the channel's name, and its comment is kept in a
        // separate field.
        QCOMPARE(record.ranges.at(0), (FixtureChannelRange{0, 9, "Dim", "off", "Intensity"}));
        QCOMPARE(record.ranges.at(1), (FixtureChannelRange{0, 255, "Full", "", "Intensity"}));
        QCOMPARE(record.ranges.at(2), (FixtureChannelRange{0, 255, "Dim", "", ""}));
        // Ranges come from the capabilities list. A single capability object gives the channel a
        // type but no ranges.
        QCOMPARE(Importer::channelFromDefinition("X", 1, parse("{'capability': {'type': 'Pan'}}")).ranges.size(), 0);
    }

    // One mode's channel list: the records in DMX order, the parameters
    // with their 16-bit pairing, and why the mode is partial.
    void modeChannels_data()
    {
        QTest::addColumn<QByteArray>("channels");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("records"); // number/fine/resolution
        QTest::addColumn<QStringList>("parameters"); // name coarse/fine/resolution
        QTest::addColumn<QString>("reason");

        // The null slot gets a record named after its position and no parameter. If it were
        // dropped, Strobe would move to channel 2 and answer on the wrong address.
        QTest::newRow("unused slot keeps its address")
            << QByteArray("['Dimmer', null, 'Strobe']") << QStringList({"Dimmer", "Ch2", "Strobe"})
            << QStringList({"1/-1/8", "2/-1/8", "3/-1/8"}) << QStringList({"Dimmer 1/-1/8", "Strobe 3/-1/8"})
            << "";
        // A break takes no DMX channel but does count as a list position. The 7 is the fourth
        // element and therefore called "Ch4", while its address is 3.
        QTest::newRow("number after a break")
            << QByteArray("['Dimmer', {'break': true}, 'Strobe', 7]") << QStringList({"Dimmer", "Strobe", "Ch4"})
            << QStringList({"1/-1/8", "2/-1/8", "3/-1/8"})
            << QStringList({"Dimmer 1/-1/8", "Strobe 2/-1/8", "Ch4 3/-1/8"}) << "1 canaux remplacés par des génériques";
        // An unknown key keeps its name and other elements are named by position. An insert other
        // than matrixChannels is one generic channel, not a refusal of the mode.
        QTest::newRow("unknown key and other elements")
            << QByteArray("['Smoke', true, {'insert': 'pixels'}, [1]]") << QStringList({"Smoke", "Ch2", "Ch3", "Ch4"})
            << QStringList({"1/-1/8", "2/-1/8", "3/-1/8", "4/-1/8"})
            << QStringList({"Smoke 1/-1/8", "Ch2 2/-1/8", "Ch3 3/-1/8", "Ch4 4/-1/8"})
            << "4 canaux remplacés par des génériques";
        // The fine channel has a record, since it takes an address, but no parameter. It is
        // reached through Pan's fine number.
        QTest::newRow("fine channel next")
            << QByteArray("['Pan', 'Pan fine']") << QStringList({"Pan", "Pan fine"})
            << QStringList({"1/2/16", "2/-1/8"}) << QStringList({"Pan 1/2/16"}) << "";
        QTest::newRow("8-bit pan and tilt")
            << QByteArray("['Pan', 'Tilt']") << QStringList({"Pan", "Tilt"}) << QStringList({"1/-1/8", "2/-1/8"})
            << QStringList({"Pan 1/-1/8", "Tilt 2/-1/8"}) << "";
        // Fine channels are found by their alias, not by being next to the coarse one: Pan on 1
        // pairs with 3, Tilt on 2 with 4.
        QTest::newRow("fine channels apart")
            << QByteArray("['Pan', 'Tilt', 'Pan fine', 'Tilt fine']")
            << QStringList({"Pan", "Tilt", "Pan fine", "Tilt fine"})
            << QStringList({"1/3/16", "2/4/16", "3/-1/8", "4/-1/8"}) << QStringList({"Pan 1/3/16", "Tilt 2/4/16"})
            << "";
        // The order of the aliases in the definition decides, not the order in the mode. "Zoom
        // fine" on channel 3 wins over "Zoom fine^2" on 2, and the resolution stays 16 with two
        // fine channels present.
        QTest::newRow("first listed alias present")
            << QByteArray("['Zoom', 'Zoom fine^2', 'Zoom fine']") << QStringList({"Zoom", "Zoom fine^2", "Zoom fine"})
            << QStringList({"1/3/16", "2/-1/8", "3/-1/8"}) << QStringList({"Zoom 1/3/16"}) << "";
        QTest::newRow("second alias when the first is absent")
            << QByteArray("['Zoom', 'Zoom fine^2']") << QStringList({"Zoom", "Zoom fine^2"})
            << QStringList({"1/2/16", "2/-1/8"}) << QStringList({"Zoom 1/2/16"}) << "";
        // Without its coarse channel in the mode a fine channel gets a record and no parameter, so
        // nothing in the parameter list can drive it.
        QTest::newRow("fine channel alone stays 8-bit")
            << QByteArray("['Dimmer', 'Pan fine']") << QStringList({"Dimmer", "Pan fine"})
            << QStringList({"1/-1/8", "2/-1/8"}) << QStringList({"Dimmer 1/-1/8"}) << "";
        // "Pan fine" stands on channels 1 and 3. The later number replaces the earlier one, so Pan
        // on 2 pairs with 3.
        QTest::newRow("key named twice: the later number")
            << QByteArray("['Pan fine', 'Pan', 'Pan fine']") << QStringList({"Pan fine", "Pan", "Pan fine"})
            << QStringList({"1/-1/8", "2/3/16", "3/-1/8"}) << QStringList({"Pan 2/3/16"}) << "";
        // A fine channel given inside an object is placed directly after its coarse one. An empty
        // name there adds nothing. "Dim2" is unknown and becomes the generic fifth channel.
        QTest::newRow("channel objects with fine channels")
            << QByteArray("[{'channel': 'Pan', 'fineChannel': 'Pan fine'}, {'channel': 'Tilt', 'fineChannel': "
                          "{'channel': ''}}, {'channel': 'Dimmer', 'fineChannel': {'templateChannel': 'Dim2'}}]")
            << QStringList({"Pan", "Pan fine", "Tilt", "Dimmer", "Dim2"})
            << QStringList({"1/2/16", "2/-1/8", "3/-1/8", "4/-1/8", "5/-1/8"})
            << QStringList({"Pan 1/2/16", "Tilt 3/-1/8", "Dimmer 4/-1/8", "Dim2 5/-1/8"})
            << "1 canaux remplacés par des génériques";
        // There is no pixel here, so the placeholder is replaced by nothing, which leaves the
        // trailing blank in "Green ". The unknown template keeps its text, placeholder included,
        // and an empty name takes no channel.
        QTest::newRow("template channel outside a matrix")
            << QByteArray("[{'templateChannel': 'Green $pixelKey'}, {'templateChannel': 'Blue $pixelKey'}, "
                          "{'templateChannel': ''}]")
            << QStringList({"Green ", "Blue $pixelKey"}) << QStringList({"1/-1/8", "2/-1/8"})
            << QStringList({"Green 1/-1/8", "Blue 2/-1/8"}) << "1 canaux remplacés par des génériques";
    }
    void modeChannels()
    {
        QFETCH(QByteArray, channels);
        QFETCH(QStringList, names);
        QFETCH(QStringList, records);
        QFETCH(QStringList, parameters);
        QFETCH(QString, reason);

        const QJsonObject mode{{"name", "m"}, {"channels", parse("{'c': " + channels + "}").value("c")}};
        QStringList errors;
        LogCapture log;
        const FixtureMode converted = Importer().convertMode(fixture(), mode, &errors);
        // Channels made generic are named where the operator reads the import's report.
        QCOMPARE(errors, reason.isEmpty() ? QStringList()
                                          : QStringList({"[FixtureLibraryManager] Mode partiel : fixture=\"Bar\" "
                                                         "mode=\"m\" reason=\"" + reason + "\""}));
        QVERIFY(converted.isValid());
        QCOMPARE(channelNames(converted), names);
        // The footprint counts every record, including unused slots and fine channels.
        QCOMPARE(converted.footprint, int(names.size()));
        QCOMPARE(channelLines(converted), records);
        QCOMPARE(parameterLines(converted), parameters);
        QCOMPARE(log.warnings(), reason.isEmpty() ? QStringList()
                                                  : QStringList({"[FixtureLibraryManager] Mode partiel : fixture= Bar "
                                                                 "mode= m " + reason}));
        // In these rows a mode is partial exactly when some channel was made generic. An unused
        // slot must not count, which is why its record has a type of its own.
        int generic = 0;
        for (const FixtureChannel &channel : converted.channels)
            generic += channel.type == QLatin1String("Generic");
        QCOMPARE(generic > 0, !reason.isEmpty());

        // What the definition file keeps of the pairing survives a reload.
        const FixtureMode reloaded = FixtureMode::fromJson(converted.toJson());
        QCOMPARE(channelLines(reloaded), records);
        QCOMPARE(parameterLines(reloaded), parameters);
    }

    // The slot is marked NoFunction, not Generic, which tells a gap left on purpose from a channel
    // that could not be resolved. Its address is used up, so Strobe stays on channel 3.
    void unusedSlotRecord()
    {
        const QJsonObject mode = parse("{'name': 'm', 'channels': ['Dimmer', null, 'Strobe']}");
        const FixtureMode converted = Importer().convertMode(fixture(), mode, nullptr);
        const FixtureChannel &slot = converted.channels.at(1);
        QCOMPARE(slot.name, QStringLiteral("Ch2"));
        QCOMPARE(slot.type, QStringLiteral("NoFunction"));
        QCOMPARE(slot.parameterType, ParameterType::Custom);
        QCOMPARE(converted.channels.at(2).name, QStringLiteral("Strobe"));
        QCOMPARE(converted.channels.at(2).channelIndex, 3);
    }

    void modeRefusals_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("error");

        QTest::newRow("no channels") << QByteArray("{'name': 'm', 'channels': []}")
                                     << "[FixtureLibraryManager] Mode ignoré : fixture=\"Bar\" mode=\"m\" "
                                        "reason=\"aucun canal exploitable\"";
        // A mode without any name is reported as "Mode". A name that is present but empty, as in
        // the next row, is a reason to refuse the mode.
        QTest::newRow("channels not a list, no name") << QByteArray("{'channels': 'Dimmer'}")
                                                      << "[FixtureLibraryManager] Mode ignoré : fixture=\"Bar\" "
                                                         "mode=\"Mode\" reason=\"aucun canal exploitable\"";
        QTest::newRow("empty name") << QByteArray("{'name': '', 'channels': ['Dimmer']}")
                                    << "[FixtureLibraryManager] Mode ignoré : fixture=\"Bar\" mode=\"\" "
                                       "reason=\"nom de mode vide\"";
        // The refusal quotes the repeat word without the blanks around it. A block that cannot be
        // expanded refuses the whole mode instead of leaving a gap, which would shift every later
        // address.
        QTest::newRow("unknown repeat")
            << QByteArray("{'name': 'm', 'channels': [{'insert': 'matrixChannels', 'repeatFor': ' eachRow ', "
                          "'templateChannels': ['Red $pixelKey']}]}")
            << "[FixtureLibraryManager] Mode ignoré : fixture=\"Bar\" mode=\"m\" reason=\"repeatFor \"eachRow\" non "
               "pris en charge\"";
    }
    void modeRefusals()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QString, error);

        QStringList errors;
        const FixtureMode converted = Importer().convertMode(fixture(), parse(mode), &errors);
        QVERIFY(!converted.isValid());
        // Exactly one text: a refused mode gives its reason and no further line.
        QCOMPARE(errors, QStringList({error}));
    }

    // Matrix blocks: which channels come out, in which order, or why the
    // mode is refused.
    void matrixExpansion_data()
    {
        QTest::addColumn<QByteArray>("matrix");
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QStringList>("keys"); // empty: refused
        QTest::addColumn<QString>("reason");

        // One layer of two rows: A and B above, C and an empty place below. The null is a hole and
        // yields no channel.
        const QByteArray abc = "{'pixelKeys': [[['A', 'B'], ['C', null]]]}";
        const QByteArray both = "'templateChannels': ['Red $pixelKey', 'Green $pixelKey']";
        // All templates of one pixel come before the next pixel: three pixels with two templates
        // give six channels.
        QTest::newRow("per pixel by default")
            << abc << "{'repeatFor': 'eachPixelXYZ', " + both + "}"
            << QStringList({"Red A", "Green A", "Red B", "Green B", "Red C", "Green C"}) << "";
        QTest::newRow("per channel, any case")
            << abc << "{'repeatFor': 'eachPixelXYZ', 'channelOrder': 'PERCHANNEL', " + both + "}"
            << QStringList({"Red A", "Red B", "Red C", "Green A", "Green B", "Green C"}) << "";
        // For the first column Y runs over A and C, then the second column gives B and the hole.
        // Row by row the order would be A, B, C.
        QTest::newRow("Z fastest, then Y, then X")
            << abc << QByteArray("{'repeatFor': 'eachPixelZYX', 'templateChannels': ['Red $pixelKey']}")
            << QStringList({"Red A", "Red C", "Red B"}) << "";
        // Two layers of one row each. Z runs fastest, so the first column gives a and c, the
        // second b and d.
        QTest::newRow("ZYX over layers")
            << QByteArray("{'pixelKeys': [[['a', 'b']], [['c', 'd']]]}")
            << QByteArray("{'repeatFor': 'eachpixelzyx', 'templateChannels': ['Red $pixelKey']}")
            << QStringList({"Red a", "Red c", "Red b", "Red d"}) << "";
        // Counted pixels are numbered along X first, so the rows are 1 2 and 3 4. Reading down the
        // columns gives 1, 3, 2, 4.
        QTest::newRow("ZYX over a counted matrix")
            << QByteArray("{'pixelCount': [2, 2, 1]}")
            << QByteArray("{'repeatFor': 'eachPixelZYX', 'templateChannels': ['Red $pixelKey']}")
            << QStringList({"Red 1", "Red 3", "Red 2", "Red 4"}) << "";
        // Compared as text, "10" would come before "9".
        QTest::newRow("ABC: numbers by value")
            << QByteArray("{'pixelKeys': [[['10', '9', '1']]]}")
            << QByteArray("{'repeatFor': 'eachPixelABC', 'templateChannels': ['Red $pixelKey']}")
            << QStringList({"Red 1", "Red 9", "Red 10"}) << "";
        // Case is ignored and runs of digits compare by value, so "beam 2" and "02x" both come
        // before "Beam 10" although their characters would sort differently.
        QTest::newRow("ABC: words and numbers")
            << QByteArray("{'pixelKeys': [[['Beam 10', 'beam 2', 'Arm', 'Beam 02x']]]}")
            << QByteArray("{'repeatFor': 'eachPixelABC', 'templateChannels': ['Red $pixelKey']}")
            << QStringList({"Red Arm", "Red beam 2", "Red Beam 02x", "Red Beam 10"}) << "";
        // Keys are trimmed before they are compared, so the first two are the same pixel. The
        // number 3 is not a text key and is left out.
        QTest::newRow("repeated key once")
            << QByteArray("{'pixelKeys': [[[' A', 'A ', 'B', 3]]]}")
            << QByteArray("{'repeatFor': 'eachPixelXYZ', 'templateChannels': ['Red $pixelKey']}")
            << QStringList({"Red A", "Red B"}) << "";
        QTest::newRow("counted pixels")
            << QByteArray("{'pixelCount': [4, 1, 1]}")
            << QByteArray("{'repeatFor': 'eachPixelABC', 'templateChannels': ['Red $pixelKey']}")
            << QStringList({"Red 1", "Red 2", "Red 3", "Red 4"}) << "";
        // A count of zero leaves no pixel to repeat for, which gives the same reason as an
        // explicit list without keys.
        QTest::newRow("no pixel counted")
            << QByteArray("{'pixelCount': [0, 0, 0]}")
            << QByteArray("{'repeatFor': 'eachPixelXYZ', 'templateChannels': ['Red $pixelKey']}") << QStringList()
            << "repeatFor vide";
        // A list written in the block is followed as it stands: blanks are trimmed and empty keys
        // dropped, but the repeated X stays. The keys need not exist in the matrix, which has only
        // A, B and C.
        QTest::newRow("explicit keys")
            << abc << QByteArray("{'repeatFor': [' X ', '', 'Y', 'X'], 'templateChannels': ['Green $pixelKey']}")
            << QStringList({"Green X", "Green Y", "Green X"}) << "";
        QTest::newRow("empty explicit keys")
            << abc << QByteArray("{'repeatFor': [], 'templateChannels': ['Red $pixelKey']}") << QStringList()
            << "repeatFor vide";
        QTest::newRow("repeat missing") << abc << QByteArray("{'templateChannels': ['Red $pixelKey']}")
                                        << QStringList() << "repeatFor absent";
        QTest::newRow("unknown repeat")
            << abc << QByteArray("{'repeatFor': 'eachPixelSpiral', 'templateChannels': ['Red $pixelKey']}")
            << QStringList() << "repeatFor \"eachPixelSpiral\" non pris en charge";
        QTest::newRow("no template") << abc << QByteArray("{'repeatFor': 'eachPixelXYZ', 'templateChannels': ['', 3]}")
                                     << QStringList() << "templateChannels vide";
        // An order that is absent means per pixel, as in the first row. One that is present but
        // empty is not treated as absent and refuses the block.
        QTest::newRow("empty order")
            << abc << QByteArray("{'repeatFor': 'eachPixelXYZ', 'channelOrder': '', 'templateChannels': ['Red $pixelKey']}")
            << QStringList() << "channelOrder \"\" non pris en charge";
        // The reason can be filled on success too: the block is collected, and the text then says
        // how many channels became generic.
        QTest::newRow("template through a fine alias, unknown template generic")
            << QByteArray("{'pixelKeys': [[['A']]]}")
            << QByteArray("{'repeatFor': 'eachPixelXYZ', 'templateChannels': ['Red $pixelKey', 'Red $pixelKey fine', "
                          "'Blue $pixelKey']}")
            << QStringList({"Red A", "Red A fine", "Blue A"}) << "1 canaux remplacés par des génériques";
    }
    void matrixExpansion()
    {
        QFETCH(QByteArray, matrix);
        QFETCH(QByteArray, block);
        QFETCH(QStringList, keys);
        QFETCH(QString, reason);

        QJsonObject insert = parse(block);
        // Added here so that the rows only have to show what differs between the blocks.
        insert.insert("insert", "matrixChannels");
        QList<Importer::ModeChannelEntry> entries;
        QString why;
        const bool collected = Importer::collectModeChannels(QJsonArray{insert}, fixture(matrix), &entries, &why);
        // No row expects a success without channels, so an empty key list can stand for a refusal.
        // What the entries hold after a refusal is not checked.
        QCOMPARE(collected, !keys.isEmpty());
        QCOMPARE(why, reason);
        if (keys.isEmpty())
            return;
        QStringList got;
        for (const Importer::ModeChannelEntry &entry : std::as_const(entries))
            got.append(entry.key);
        QCOMPARE(got, keys);
    }

    // A template found through a fine alias is named after the request;
    // the records pair the coarse pixel channel with its fine one.
    void templateFineAlias()
    {
        const QJsonObject mode = parse(R"({'name': 'm', 'channels': [{'insert': 'matrixChannels',
            'repeatFor': 'eachPixelXYZ', 'templateChannels': ['Red $pixelKey', 'Red $pixelKey fine', 'Blue $pixelKey']}]})");
        // The pixel keys have two levels here instead of three. A single layer may be written
        // without its outer list.
        const FixtureMode converted = Importer().convertMode(fixture("{'pixelKeys': [['1', '2']]}"), mode, nullptr);
        QCOMPARE(channelNames(converted),
                 QStringList({"Red 1", "Red 1 fine", "Blue 1", "Red 2", "Red 2 fine", "Blue 2"}));
        QCOMPARE(converted.channels.at(1).type, QStringLiteral("ColorIntensity"));
        QCOMPARE(converted.channels.at(2).type, QStringLiteral("Generic"));
        // Each pixel pairs its own channels: Red on 1 with 2, then Red on 4 with 5. The 2 in "Red
        // 2" is the number given to a repeated parameter name, which happens to equal the pixel
        // key here.
        QCOMPARE(parameterLines(converted), QStringList({"Red 1/2/16", "Blue 3/-1/8", "Red 2 4/5/16", "Blue 2 6/-1/8"}));

        Importer::ModeChannelEntry entry;
        QVERIFY(Importer::resolveTemplateChannel("Red $pixelKey fine", "7", fixture(), &entry));
        QCOMPARE(entry.key, QStringLiteral("Red 7 fine"));
        QCOMPARE(entry.definition.value("name").toString(), QStringLiteral("Red 7 fine"));
        // The placeholder is replaced inside the definition as well. Otherwise the coarse channel
        // would list an alias that no channel of the mode carries, and the two would not pair.
        QCOMPARE(Importer::fineChannelAliasesOf(entry.definition), QStringList({"Red 7 fine"}));
        QVERIFY(!Importer::resolveTemplateChannel("Amber $pixelKey", "7", fixture(), &entry));
        QVERIFY(!Importer::resolveTemplateChannel("Red $pixelKey", "7", fixture(), nullptr));
    }

    void substitutePixelKey()
    {
        // Replacement goes through nested objects and lists, covers the keys of objects, and takes
        // every occurrence in a text. Numbers, null and booleans come back unchanged.
        const QJsonValue value = parse(R"({'x': {'$pixelKey name': ['a $pixelKey $pixelKey', 3, null],
                                               'b': true}})").value("x");
        QCOMPARE(Importer::substitutePixelKey(value, "P"),
                 QJsonValue(parse("{'x': {'P name': ['a P P', 3, null], 'b': true}}").value("x")));
        QCOMPARE(Importer::substitutePixelKey(QJsonValue(5), "P"), QJsonValue(5));
    }

    void modeChannelEntryName_data()
    {
        QTest::addColumn<QJsonValue>("entry");
        QTest::addColumn<QString>("name");

        // The text is returned with its blanks, so trimming is left to whoever uses the name.
        QTest::newRow("text") << QJsonValue(" Pan ") << " Pan ";
        // The channel takes precedence over the insert when an object has both.
        QTest::newRow("channel object") << QJsonValue(QJsonObject{{"channel", "Tilt"}, {"insert", "x"}}) << "Tilt";
        QTest::newRow("insert block") << QJsonValue(QJsonObject{{"insert", "matrixChannels"}}) << "matrixChannels";
        QTest::newRow("null") << QJsonValue() << "";
        QTest::newRow("number") << QJsonValue(4) << "";
    }
    void modeChannelEntryName()
    {
        QFETCH(QJsonValue, entry);
        QFETCH(QString, name);
        QCOMPARE(Importer::modeChannelEntryName(entry), name);
    }

    // Pixel groups repeat in the order the file writes them.
    void pixelGroupsInFileOrder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("acme/ring.json");
        QVERIFY(writeFile(path, relaxed(R"({"name": "Ring",
            "matrix": {"pixelKeys": [["1", "2"]], "pixelGroups": {"Outer": ["1"], "\u0049nner": ["2"], "Mid": "all"}},
            "templateChannels": {"Red $pixelKey": {"capability": {"type": "ColorIntensity"}}},
            "modes": [{"name": "m", "channels": [{"insert": "matrixChannels", "repeatFor": "eachPixelGroup",
                                                  "templateChannels": ["Red $pixelKey"]}]}]})")));
        // Has to go through importFile. A QJsonObject sorts its keys, so the written order can
        // only come from the file's text.
        const QList<FixtureDefinition> imported = Importer().importFile(path, nullptr);
        QCOMPARE(imported.size(), 1);
        QCOMPARE(channelNames(imported.constFirst().modes.constFirst()),
                 QStringList({"Red Outer", "Red Inner", "Red Mid"}));
        // Without the file, by name.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(Importer::matrixPixelGroupKeys(QJsonDocument::fromJson(file.readAll()).object()),
                 QStringList({"Inner", "Mid", "Outer"}));
    }

    // Modes are refused past 512 channels, and say so; a huge pixel count
    // stops early.
    void footprintLimit_data()
    {
        QTest::addColumn<QByteArray>("pixelCount");
        QTest::addColumn<QByteArray>("templates");
        QTest::addColumn<bool>("valid");

        // 512 is the last size allowed. The next row reaches it by another way: 16 times 16 pixels
        // with two templates each.
        QTest::newRow("512 channels") << QByteArray("[512]") << QByteArray("['Red $pixelKey']") << true;
        QTest::newRow("256 pixels of two") << QByteArray("[16, 16]") << QByteArray("['Red $pixelKey', 'Green $pixelKey']")
                                           << true;
        QTest::newRow("600 channels") << QByteArray("[600]") << QByteArray("['Red $pixelKey']") << false;
        QTest::newRow("300 pixels of two") << QByteArray("[300, 1, 1]")
                                           << QByteArray("['Red $pixelKey', 'Green $pixelKey']") << false;
        // The product is 10 to the power of 15, beyond a 32-bit int. In the row after it the
        // single sizes are already too large. Neither may wrap round to a small number that looks
        // acceptable.
        QTest::newRow("product past int") << QByteArray("[100000, 100000, 100000]") << QByteArray("['Red $pixelKey']")
                                          << false;
        QTest::newRow("sizes past int") << QByteArray("[4e12, 3e15]") << QByteArray("['Red $pixelKey']") << false;
    }
    void footprintLimit()
    {
        QFETCH(QByteArray, pixelCount);
        QFETCH(QByteArray, templates);
        QFETCH(bool, valid);

        const QJsonObject mode = parse("{'name': 'm', 'channels': [{'insert': 'matrixChannels', "
                                       "'repeatFor': 'eachPixelZYX', 'templateChannels': " + templates + "}]}");
        QStringList errors;
        const FixtureMode converted
            = Importer().convertMode(fixture("{'pixelCount': " + pixelCount + "}"), mode, &errors);
        QCOMPARE(converted.isValid(), valid);
        QCOMPARE(errors, valid ? QStringList()
                               : QStringList({"[FixtureLibraryManager] Mode ignoré : fixture=\"Bar\" mode=\"m\" "
                                              "reason=\"plus de 512 canaux\""}));
        // Holds for refused modes as well, so even an invalid result does not report a huge
        // footprint.
        QVERIFY(converted.footprint <= Importer::ExpansionLimit);
        // The last channel shows that the expansion ran to its end and was not cut short at the
        // limit.
        if (valid)
            QCOMPARE(converted.channels.constLast().name,
                     QString(templates.contains("Green") ? "Green 256" : "Red 512"));
        // The key list is bounded by itself, so a huge count costs little time or memory, even for
        // a caller that does not build a mode.
        QVERIFY(Importer::matrixPixelKeys(fixture("{'pixelCount': " + pixelCount + "}")).size()
                <= Importer::ExpansionLimit);
    }

    // Files far larger than any real one, as the issue met them: what they
    // hold that fits is kept whole, what does not is refused and named.
    void largeFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("modes"); // "name footprint", kept in order
        QTest::addColumn<QStringList>("refused");
        QTest::newRow("100,000 fine aliases")
            << LargeFixtureFiles::fineAliases(100000) << QStringList{"16-bit 2", "wide 512", "unknown 101"}
            << QStringList();
        QTest::newRow("100,000 pixel groups")
            << LargeFixtureFiles::pixelGroups(100000) << QStringList{"two 2"} << QStringList{"groups"};
        QTest::newRow("own form, 100,000 channels")
            << LargeFixtureFiles::ownFormChannels(100000) << QStringList{"small 3"} << QStringList{"huge"};
    }
    void largeFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, modes);
        QFETCH(QStringList, refused);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("acme/large.json"));
        QVERIFY(writeFile(path, content));
        QStringList errors;
        const QList<FixtureDefinition> read = Importer().importFile(path, &errors);
        QCOMPARE(read.size(), 1);
        QStringList kept;
        for (const FixtureMode &mode : read.first().modes)
            kept.append(QStringLiteral("%1 %2").arg(mode.name).arg(mode.footprint));
        QCOMPARE(kept, modes);
        // The reason may stand among other texts, so the list is searched for one line that has
        // the refusal, the mode's name and the limit together.
        for (const QString &mode : refused) {
            QVERIFY2(std::any_of(errors.cbegin(), errors.cend(),
                                 [&mode](const QString &error) {
                                     return error.contains(QStringLiteral("Mode ignoré")) && error.contains(mode)
                                         && error.contains(QStringLiteral("plus de 512 canaux"));
                                 }),
                     qPrintable(errors.join('\n')));
        }
        // Only the first row has this mode. Its 512 channels run from Pan, paired with channel 2,
        // to "F511" on the last address.
        if (const FixtureMode *wide = findMode(read.first(), QStringLiteral("wide"))) {
            QCOMPARE(wide->channels.at(0).name, QStringLiteral("Pan"));
            QCOMPARE(wide->channels.at(0).fineChannel, 2);
            QCOMPARE(wide->channels.constLast().name, QStringLiteral("F511"));
        }
    }

    // The library of real fixture files: the manufacturers' list declined,
    // redirects whose target the set lacks refused by importFile, every
    // fixture a valid definition whose channel numbering and 16-bit pairing
    // survive a save and reopen.
    void realFiles()
    {
        const QString folder = TestData::oflFolder();
        ORV_REQUIRE_TEST_DATA(folder);
        const Importer importer;
        QVERIFY(!importer.canImport(folder + "/manufacturers.json"));
        for (const char *redirect : {"cameo/ts60.json", "lixada/mini-moving-head-rgbw.json", "stairville/mh-x30.json"}) {
            QVERIFY2(importer.canImport(folder + "/" + redirect), redirect);
            QVERIFY2(importer.importFile(folder + "/" + redirect).isEmpty(), redirect);
        }

        FixtureLibraryManager manager;
        LogCapture log; // partial modes are expected
        manager.loadLibrary(folder);
        // Tied to the content of the data folder: adding or removing a fixture file there changes
        // this number.
        QCOMPARE(manager.count(), 73);
        for (const FixtureDefinition &d : manager.definitions()) {
            QVERIFY2(d.isValid(), qPrintable(d.sourceFile));
            // Goes through JSON text and back instead of from object to object, so the values are
            // those a saved file would give.
            const FixtureDefinition reopened
                = FixtureDefinition::fromJson(QJsonDocument::fromJson(QJsonDocument(d.toJson()).toJson()).object());
            QCOMPARE(reopened.modes.size(), d.modes.size());
            for (qsizetype m = 0; m < d.modes.size(); ++m) {
                const FixtureMode &mode = d.modes.at(m);
                QVERIFY2(mode.isValid(), qPrintable(d.sourceFile + " " + mode.name));
                QCOMPARE(mode.footprint, int(mode.channels.size()));
                QCOMPARE(channelLines(reopened.modes.at(m)), channelLines(mode));
                QCOMPARE(parameterLines(reopened.modes.at(m)), parameterLines(mode));
            }
            // The modes of one file share their channel records: each comes
            // out as it would alone.
            QFile file(d.sourceFile);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QJsonObject fixtureObject = QJsonDocument::fromJson(file.readAll()).object();
            // Counts along the modes the library kept. If the file's second of three modes is
            // refused, its third is compared with position 1 here, and the final count must use up
            // the whole list.
            qsizetype kept = 0;
            for (const QJsonValue &modeValue : fixtureObject.value("modes").toArray()) {
                const FixtureMode alone = importer.convertMode(fixtureObject, modeValue.toObject(), nullptr);
                if (alone.isValid())
                    QCOMPARE(alone, d.modes.at(kept++));
            }
            QCOMPARE(kept, d.modes.size());
        }
    }

    // What every real file reads as, and what its definition reads as once
    // saved in the program's own form, kept as a digest of the JSON: the
    // reader's results stay the same through any rework of it.
    void realFilesReadAsBefore()
    {
        const QString folder = TestData::oflFolder();
        const QString expectedPath = QStringLiteral(ORVALIS_SOURCE_DIR "/tests/light/library/ofl-import.sha256");
        ORV_REQUIRE_TEST_DATA(folder);
        ORV_REQUIRE_TEST_DATA(expectedPath);
        QStringList files;
        QDirIterator it(folder, {"*.json"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(folder).relativeFilePath(it.next()));
        // A directory walk has no fixed order, so without sorting the lines could differ from the
        // stored list on another machine.
        files.sort();

        // Takes a copy so that the path can be replaced by the relative one. The digest then
        // depends neither on where the folder lies nor on the temporary name of the saved form.
        const auto digest = [](FixtureDefinition definition, const QString &relative) {
            definition.sourceFile = relative;
            return QCryptographicHash::hash(QJsonDocument(definition.toJson()).toJson(QJsonDocument::Compact),
                                            QCryptographicHash::Sha256)
                .toHex();
        };
        const Importer importer;
        QTemporaryDir saved;
        LogCapture log; // partial modes are expected
        QStringList lines;
        for (const QString &relative : std::as_const(files)) {
            const QString path = folder + QLatin1Char('/') + relative;
            const QList<FixtureDefinition> read = importer.canImport(path) ? importer.importFile(path) : QList<FixtureDefinition>();
            if (read.isEmpty()) {
                // Files that are declined or give nothing keep a line with a dash, so a file that
                // starts or stops being readable shows up in the comparison.
                lines.append("-  " + relative);
                continue;
            }
            lines.append(digest(read.constFirst(), relative) + "  " + relative);
            // Folders are folded into the file name, so "a/b.json" becomes "a-b.json" in one flat
            // folder. The copy is needed because replace changes the string it is called on.
            const QString own = saved.filePath(QString(relative).replace('/', '-'));
            QVERIFY(writeFile(own, QJsonDocument(read.constFirst().toJson()).toJson()));
            // The definition as written by toJson must be readable again as a single one. Its
            // digest gets a line of its own and need not equal the first.
            const QList<FixtureDefinition> reread = importer.importFile(own);
            QCOMPARE(reread.size(), 1);
            lines.append(digest(reread.constFirst(), relative) + "  " + relative + " (own form)");
        }

        QFile expectedFile(expectedPath);
        QVERIFY(expectedFile.open(QIODevice::ReadOnly));
        const QStringList expected = QString::fromUtf8(expectedFile.readAll()).split('\n', Qt::SkipEmptyParts);
        // Written out before the comparison, which leaves the slot when it fails. The complete new
        // list can then be compared with the stored one; an intended change of results needs that
        // stored list updated.
        if (lines != expected) {
            QFile actual(QDir::temp().filePath("ofl-import.sha256"));
            if (actual.open(QIODevice::WriteOnly | QIODevice::Truncate))
                actual.write((lines.join('\n') + '\n').toUtf8());
            qWarning("digests written to %s", qPrintable(actual.fileName()));
        }
        QCOMPARE(lines, expected);
    }

    void realFileChannels_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("footprint");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("record"); // number/fine/resolution

        QTest::newRow("8-bit pan") << "generic/pan-tilt.json" << "8 bit" << 2 << 1 << "Pan" << "1/-1/8";
        QTest::newRow("pan fine apart") << "generic/pan-tilt.json" << "16 bit (alternate)" << 4 << 1 << "Pan"
                                        << "1/3/16";
        QTest::newRow("tilt fine apart") << "generic/pan-tilt.json" << "16 bit (alternate)" << 4 << 2 << "Tilt"
                                         << "2/4/16";
        // Both fine channels take addresses, but only the first is paired, so the record says 16
        // bits and not 24.
        QTest::newRow("24-bit pan pairs its first fine") << "generic/pan-tilt.json" << "24 bit" << 6 << 1 << "Pan"
                                                         << "1/2/16";
        // Together with the next row this shows on a real file that an unused slot on 4 leaves the
        // strobe on 5.
        QTest::newRow("unused slot") << "etc/source-four-led-series-2-daylight-hd.json" << "Studio" << 6 << 4 << "Ch4"
                                     << "4/-1/8";
        QTest::newRow("strobe after an unused slot") << "etc/source-four-led-series-2-daylight-hd.json" << "Studio"
                                                     << 6 << 5 << "Strobe" << "5/-1/8";
        // Pixel 1 comes first among the sorted pixels, directly after 21 other channels.
        QTest::newRow("pixels sorted by number") << "prolights/diamond19.json" << "Extended 2" << 98 << 22 << "Red 1"
                                                 << "22/-1/8";
        QTest::newRow("pixel template with a slash") << "american-dj/revo-burst.json" << "10-channel" << 10 << 2
                                                     << "Pattern / Chase Beam 1" << "2/-1/8";
        // 32 pixels of three channels make 96, so the second pixel starts on channel 4.
        QTest::newRow("counted pixels") << "astera/fp3-hyperion-tube.json" << "42: RGB RGB 32pix" << 96 << 4
                                        << "Red 2" << "4/-1/8";
    }
    void realFileChannels()
    {
        QFETCH(QString, file);
        QFETCH(QString, mode);
        QFETCH(int, footprint);
        QFETCH(int, channel);
        QFETCH(QString, name);
        QFETCH(QString, record);

        const QString path = TestData::ofl(file);
        ORV_REQUIRE_TEST_DATA(path);
        const Importer importer;
        QVERIFY(importer.canImport(path));
        LogCapture log; // partial modes are expected
        const QList<FixtureDefinition> imported = importer.importFile(path, nullptr);
        QCOMPARE(imported.size(), 1);
        const FixtureMode *found = findMode(imported.constFirst(), mode);
        QVERIFY(found);
        QCOMPARE(found->footprint, footprint);
        // Every DMX channel of the mode has a record, unused slots included, so channel n is found
        // at position n - 1.
        QCOMPARE(found->channels.at(channel - 1).name, name);
        QCOMPARE(channelLines(*found).at(channel - 1), record);
    }
};

// The .moc include after this line is needed because the Q_OBJECT class is defined in a source
// file. Without it the class's generated meta-object code would be missing and the test would not
// link.
ORV_TEST_MAIN(TestOpenFixtureLibraryImporter)
#include "tst_openfixturelibraryimporter.moc"
