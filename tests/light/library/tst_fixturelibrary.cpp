/*
 * Exercises the fixture library from file to catalogue: which files a scan reads, how the importer
 * turns JSON into definitions or errors, and how the manager merges, searches and announces them.
 * Helpers write definitions to temporary folders, the manager loads them in place or on a worker
 * thread, and the tests compare the catalogue, the captured warnings and the recorded signals.
 * Signal order is part of the contract checked here. Background results reach the manager through
 * this thread's event loop or through waitForLoad, so those tests depend on when events are
 * processed.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "TestData.h"
#include "light/library/FixtureLibraryImporter.h"
#include "light/library/FixtureLibraryManager.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

using namespace Orvalis::Light;

namespace {

// Makes one mode per footprint, named from modeNames while names last and "Mode 1", "Mode 2" by
// position after that. Footprints {2, 8} with names {"Standard", "Basic"} give Standard with 2
// channels and Basic with 8. The default {1} is enough for a valid definition; an empty list gives
// one without modes, which the manager refuses.
FixtureDefinition definition(const QString &id, const QString &manufacturer, const QString &model,
                             const QList<int> &footprints = {1}, const QStringList &categories = {},
                             const QStringList &keywords = {}, const QStringList &modeNames = {})
{
    FixtureDefinition result;
    result.id = id;
    result.manufacturer = manufacturer;
    result.model = model;
    result.categories = categories;
    result.keywords = keywords;
    for (qsizetype i = 0; i < footprints.size(); ++i) {
        FixtureMode mode;
        mode.name = i < modeNames.size() ? modeNames.at(i) : QStringLiteral("Mode %1").arg(i + 1);
        mode.footprint = footprints.at(i);
        result.modes.append(mode);
    }
    return result;
}

// "id|manufacturer|model"
FixtureDefinition parse(const QString &text)
{
    // Nothing is trimmed, so blanks in a test row reach the manager as written: " ACME::SPOT
    // |Other|Thing" has an id with a blank at both ends. A missing part becomes an empty string.
    const QStringList parts = text.split(QLatin1Char('|'));
    return definition(parts.value(0), parts.value(1), parts.value(2));
}

// The inverse of parse for id, manufacturer and model. Modes, categories and keywords are left
// out, so equal texts do not prove equal definitions.
QString describe(const FixtureDefinition &d)
{
    return d.id + QLatin1Char('|') + d.manufacturer + QLatin1Char('|') + d.model;
}

QStringList describe(const QList<FixtureDefinition> &list)
{
    QStringList result;
    for (const FixtureDefinition &d : list)
        result.append(describe(d));
    return result;
}

// Creates the parent folders first, so a test can name a nested path directly. False means that
// the folder, the opening or a complete write failed, and callers check it so that a bad setup is
// not mistaken for a scan result.
bool writeFile(const QString &path, const QByteArray &content)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Writes the form that toJson produces, which the importer tests call the own form.
bool writeDefinition(const QString &path, const FixtureDefinition &d)
{
    return writeFile(path, QJsonDocument(d.toJson()).toJson());
}

// Records the manager's signals in emission order.
struct SignalLog
{
    // The lambdas hold a plain pointer to this log and the connections last as long as the
    // manager, so the manager must not emit once the log is gone. Signals sent before construction
    // are not recorded, which lets a test set up its catalogue first.
    explicit SignalLog(FixtureLibraryManager &manager)
    {
        QObject::connect(&manager, &FixtureLibraryManager::libraryChanged, [this] { events.append("changed"); });
        QObject::connect(&manager, &FixtureLibraryManager::scanStarted, [this] { events.append("started"); });
        QObject::connect(&manager, &FixtureLibraryManager::scanFinished,
                         [this](int count) { events.append(QStringLiteral("finished %1").arg(count)); });
    }
    QStringList events;
};

// A fixture in a different layout: it has "name" but no "model", id or manufacturer. The tests
// expect the id from the file name (par.json gives "par") and the manufacturer from the folder
// name.
const char kOtherFormat[] = R"({"name": "Par", "availableChannels": {"Red": {}}, "modes": [{"name": "1ch", "channels": ["Red"]}]})";

} // namespace

// The tests build their own managers, and those that need files their own temporary folders, so no
// catalogue is carried from one test to the next.
class TestFixtureLibrary : public QObject
{
    Q_OBJECT

private slots:
    // Which folders and files of a library folder the scan reads.
    void scanFiltersEntries_data()
    {
        QTest::addColumn<QString>("relativePath");
        QTest::addColumn<bool>("listed");

        QTest::newRow("json file") << "spot.json" << true;
        // The suffix is compared without regard to case.
        QTest::newRow("upper-case suffix") << "spot.JSON" << true;
        QTest::newRow("backup file") << "spot.json.bak" << false;
        QTest::newRow("no suffix") << "spot" << false;
        // The skipped file names are also matched in any case. They are skipped by name, as the
        // content written in these rows is a valid definition.
        QTest::newRow("register file any case") << "Register.JSON" << false;
        QTest::newRow("manufacturers file") << "manufacturers.json" << false;
        QTest::newRow("package file") << "package.json" << false;
        QTest::newRow("project file") << "PROJECT.json" << false;
        QTest::newRow("hidden file") << ".spot.json" << false;
        QTest::newRow("nested folders") << "acme/moving/spot.json" << true;
        QTest::newRow("schemas folder any case") << "Schemas/spot.json" << false;
        QTest::newRow("node_modules folder any case") << "NODE_MODULES/spot.json" << false;
        QTest::newRow("git folder") << ".git/spot.json" << false;
        // A skipped folder is skipped at any depth, not just at the top of the library.
        QTest::newRow("qtcreator folder") << "a/.qtcreator/spot.json" << false;
        QTest::newRow("hidden folder") << ".cache/spot.json" << false;
        // Folder names are compared whole: a name that merely begins with "schemas" is read.
        QTest::newRow("name only near a skipped one") << "schemas2/spot.json" << true;
    }
    void scanFiltersEntries()
    {
        QFETCH(QString, relativePath);
        QFETCH(bool, listed);

        QTemporaryDir dir;
        // The same valid definition is written in each row, so the path alone decides whether it
        // is listed.
        QVERIFY(writeDefinition(dir.filePath(relativePath), definition("acme::spot", "Acme", "Spot")));

        FixtureLibraryManager manager;
        LogCapture log;
        manager.loadLibrary(dir.path());
        QCOMPARE(manager.count(), listed ? 1 : 0);
        // After a scan, isLoaded tells whether anything was found, not whether a scan took place.
        QCOMPARE(manager.isLoaded(), listed);
        // Passing over a file because of its name or folder is silent, unlike refusing one for its
        // content.
        QCOMPARE(log.warnings(), QStringList());
        if (listed)
            QCOMPARE(manager.definitionById("acme::spot").model, QStringLiteral("Spot"));
    }

    // Every fixture file of a real library comes out as a definition; the
    // redirect stubs are declined and passed over silently; nothing crashes.
    void realLibraryFiles()
    {
        const QString folder = TestData::oflFolder();
        ORV_REQUIRE_TEST_DATA(folder);

        QStringList considered;
        // The test walks the folder by itself, so that the manager's result is compared with an
        // independent list of files.
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            if (info.suffix() == QLatin1String("json") && info.fileName() != QLatin1String("manufacturers.json"))
                considered.append(info.absoluteFilePath());
        }
        // The loops below would pass with nothing to look at, so a nearly empty data folder has to
        // fail here.
        QVERIFY(considered.size() > 50);

        FixtureLibraryManager manager;
        SignalLog signalLog(manager);
        LogCapture log;
        manager.loadLibrary(folder);

        // Only the importer's notes on single modes and on redirects whose
        // target the set lacks; no fixture file is lost.
        const QRegularExpression modeNote(QStringLiteral(
            "^(?:FixtureLibraryManager: Redirection non suivie dans .+/[a-z0-9-]+\\.json: fichier cible .+ absent"
            "|FixtureLibraryManager: \\[FixtureLibraryManager\\] Mode ignoré : fixture=\".+\" mode=\".+\" reason=\".+\""
            "|FixtureLibraryManager: \\[FixtureLibraryManager\\] Mode partiel : fixture=\".+\" mode=\".+\" "
            "reason=\"\\d+ canaux remplacés par des génériques\""
            "|\\[FixtureLibraryManager\\] Mode partiel : fixture= .+ mode= .+ \\d+ canaux remplacés par des génériques)$"));
        // The pattern is anchored at both ends, so a warning with unexpected text before or after
        // a known one fails too.
        for (const QString &warning : log.warnings())
            QVERIFY2(modeNote.match(warning).hasMatch(), qPrintable(warning));
        QStringList sources;
        for (const FixtureDefinition &d : manager.definitions()) {
            QVERIFY(d.isValid());
            QCOMPARE(d.sourceFormat, QStringLiteral("OpenFixtureLibrary"));
            sources.append(d.sourceFile);
        }
        // Counts the files that gave no definition. A file is let through this way when the
        // manager reported an unfollowed redirect for it and its JSON does hold "redirectTo".
        int declined = 0;
        for (const QString &path : std::as_const(considered)) {
            if (!sources.contains(path)) {
                // A redirect whose target the set lacks, refused with its reason.
                const QString reason = QStringLiteral("Redirection non suivie dans %1: fichier cible ").arg(path);
                QVERIFY2(std::any_of(manager.lastErrors().cbegin(), manager.lastErrors().cend(),
                                     [&reason](const QString &error) { return error.startsWith(reason); }),
                         qPrintable(path));
                // The file is read again here, so the claim that it is a redirect does not rest on
                // the manager's message alone.
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadOnly));
                QVERIFY2(QJsonDocument::fromJson(file.readAll()).object().contains("redirectTo"), qPrintable(path));
                ++declined;
            }
        }
        // Each considered file is either in the catalogue or declined, with none lost between:
        // with 60 files and 2 declined, the count would have to be 58.
        QCOMPARE(manager.count() + declined, considered.size());
        // Turning the paths into a set drops repeats, so equal sizes mean that no file was listed
        // twice.
        QCOMPARE(QSet<QString>(sources.cbegin(), sources.cend()).size(), manager.count());
        // A scan of one folder announces its start, then a single change for the whole catalogue,
        // then the count.
        QCOMPARE(signalLog.events,
                 QStringList({"started", "changed", QStringLiteral("finished %1").arg(manager.count())}));
        QCOMPARE(manager.definitionById("rgb-fader").manufacturer, QStringLiteral("generic"));
    }

    // Folder links are followed, but a folder already entered is not
    // entered again: a link cycle ends.
    void linkedFolders()
    {
        QTemporaryDir dir;
        QTemporaryDir outside;
        // The real tree is lib/a/spot.json and lib/a/b/wash.json, with par.json in a separate
        // folder that can be reached through links alone.
        QVERIFY(writeDefinition(dir.filePath("lib/a/spot.json"), definition("spot", "Acme", "Spot")));
        QVERIFY(writeDefinition(dir.filePath("lib/a/b/wash.json"), definition("wash", "Acme", "Wash")));
        QVERIFY(writeDefinition(outside.filePath("par.json"), definition("par", "Acme", "Par")));
        // Two cycles: from lib/a/b one link leads back up to lib/a and the other to the library
        // root. Without a record of the folders entered, the scan would go round them.
        QVERIFY(QFile::link(dir.filePath("lib/a"), dir.filePath("lib/a/b/up")));
        QVERIFY(QFile::link(dir.filePath("lib"), dir.filePath("lib/a/b/root")));
        // The same outside folder is linked from two places. It is entered once, so "par" appears
        // once in the list.
        QVERIFY(QFile::link(outside.path(), dir.filePath("lib/a/ext")));
        QVERIFY(QFile::link(outside.path(), dir.filePath("lib/ext2")));

        FixtureLibraryManager manager;
        LogCapture log;
        manager.loadLibrary(dir.filePath("lib"));
        QStringList ids;
        for (const FixtureDefinition &d : manager.definitions())
            ids.append(d.id);
        // Sorted because the order in which links are met is not what this test fixes.
        ids.sort();
        QCOMPARE(ids, QStringList({"par", "spot", "wash"}));
        QCOMPARE(log.warnings(), QStringList());

        // The scan may start at a link too.
        QVERIFY(QFile::link(dir.filePath("lib/a/b"), dir.filePath("entry")));
        manager.loadLibrary(dir.filePath("entry"));
        // From lib/a/b the scan finds wash, then spot through "up", and par through a link to the
        // outside folder. The cycles close again, so the count is still 3.
        QCOMPARE(manager.count(), 3);
    }

    // An unusable file is reported with its reason, the others still load;
    // a file that cannot be parsed is named too, and a mode kept although it
    // cannot be patched.
    void unusableFilesAreReported()
    {
        QTemporaryDir dir;
        QVERIFY(writeDefinition(dir.filePath("good.json"), definition("good", "Acme", "Good")));
        // Read as the other format, not refused. Its id becomes "other" and its manufacturer the
        // name of the temporary folder, as the expected list shows.
        QVERIFY(writeFile(dir.filePath("other.json"), kOtherFormat));
        // The empty "model" makes the definition invalid, and its single mode has no name. The
        // file therefore yields three warnings: one for the mode, one for the definition and one
        // saying that nothing usable is left.
        QVERIFY(writeFile(dir.filePath("nomodel.json"), R"({"name": "X", "model": "", "modes": [{}]})"));
        QVERIFY(writeFile(dir.filePath("truncated.json"), R"({"model": "T", "modes": [)"));
        QVERIFY(writeFile(dir.filePath("empty.json"), ""));
        // No id: manufacturer "::" model. A mode of footprint 0 does not make
        // the definition invalid.
        QVERIFY(writeFile(dir.filePath("noid.json"),
                          R"({"manufacturer": "Acme", "model": "Wash", "modes": [{"name": "m", "footprint": 0}]})"));

        FixtureLibraryManager manager;
        LogCapture log;
        manager.loadLibrary(dir.path());
        QStringList loaded = describe(manager.definitions());
        // Both the catalogue and the warnings are sorted before comparison, so this test does not
        // depend on the order in which the folder is read.
        loaded.sort();
        QCOMPARE(loaded, QStringList({"Acme::Wash|Acme|Wash", "good|Acme|Good",
                                      "other|" + QDir(dir.path()).dirName() + "|Par"}));
        // The definition is kept while its mode is not valid, so code that patches a fixture has
        // to check the mode as well as the definition.
        QVERIFY(!manager.definitionById("Acme::Wash").modes.constFirst().isValid());
        QStringList warnings = log.warnings();
        warnings.sort();
        // The JSON error texts come from Qt, so the expected ones are produced by parsing the same
        // content here instead of being written out.
        QJsonParseError parseError;
        const QString unexpectedEnd = QJsonDocument::fromJson(R"({"model": "T", "modes": [)", &parseError).isNull()
            ? parseError.errorString() : QString();
        const QString empty = QJsonDocument::fromJson("", &parseError).isNull() ? parseError.errorString() : QString();
        // Six warnings in all: three for nomodel.json, one each for the empty and the truncated
        // file, and one for the mode of footprint 0. The texts are listed in sorted order to match
        // the sorted warnings.
        QCOMPARE(warnings, QStringList({
            "FixtureLibraryManager: Aucune définition exploitable dans " + dir.filePath("nomodel.json"),
            "FixtureLibraryManager: Définition Orvalis invalide dans " + dir.filePath("nomodel.json"),
            "FixtureLibraryManager: JSON invalide dans " + dir.filePath("empty.json") + ": " + empty,
            "FixtureLibraryManager: JSON invalide dans " + dir.filePath("truncated.json") + ": " + unexpectedEnd,
            "FixtureLibraryManager: [FixtureLibraryManager] Mode inutilisable : fixture=\"Wash\" mode=\"m\" "
            "reason=\"footprint 0 hors de 1 à 512\"",
            "FixtureLibraryManager: [FixtureLibraryManager] Mode inutilisable : fixture=\"X\" mode=\"\" "
            "reason=\"nom de mode vide\"",
        }));
    }

    void importer_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("id"); // empty: no definition
        QTest::addColumn<QStringList>("errors"); // beginnings; %1: the path

        // Serialised once and used under several file names, so those rows differ in the name
        // alone.
        const QByteArray own = QJsonDocument(definition("acme::spot", "Acme", "Spot").toJson()).toJson();
        const QString unusable = QStringLiteral("Aucune définition exploitable dans %1");
        const QString invalidOwn = QStringLiteral("Définition Orvalis invalide dans %1");
        QTest::newRow("own form") << "spot.json" << own << true << "acme::spot" << QStringList();
        QTest::newRow("own form, upper-case suffix") << "spot.Json" << own << true << "acme::spot" << QStringList();
        // canImport judges this name and refuses it, but importFile does not repeat that check and
        // still returns the definition. Callers that want the name rules have to ask canImport
        // first.
        QTest::newRow("excluded name") << "package.json" << own << false << "acme::spot" << QStringList();
        QTest::newRow("other suffix") << "spot.txt" << own << false << "acme::spot" << QStringList();
        QTest::newRow("other format") << "par.json" << QByteArray(kOtherFormat) << true << "par" << QStringList();
        // The errors come in the order in which the checks run: the mode, then the definition,
        // then the file as a whole. A name of one blank does not stand in for the empty model.
        QTest::newRow("blank name and model") << "x.json" << QByteArray(R"({"name": " ", "model": "", "modes": [{}]})")
                                              << false << ""
                                              << QStringList({"[FixtureLibraryManager] Mode inutilisable : fixture=\" \" "
                                                              "mode=\"\" reason=\"nom de mode vide\"",
                                                              invalidOwn, unusable});
        QTest::newRow("no modes") << "x.json" << QByteArray(R"({"model": "X", "modes": []})") << false << ""
                                  << QStringList({invalidOwn, unusable});
        // An object in place of the array counts as having no modes and gives the same two errors
        // as an empty array.
        QTest::newRow("modes not an array") << "x.json" << QByteArray(R"({"model": "X", "modes": {"a": 1}})") << false
                                            << "" << QStringList({invalidOwn, unusable});
        QTest::newRow("truncated") << "x.json" << QByteArray(R"({"model": "X", "modes": [)") << false << ""
                                   << QStringList({"JSON invalide dans %1: "});
        // This is well-formed JSON, but a fixture file must have an object at its root, so it is
        // reported like a syntax error.
        QTest::newRow("array") << "x.json" << QByteArray("[1, 2]") << false << ""
                               << QStringList({"JSON invalide dans %1: "});
        // The empty file name tells the test to write nothing and to use the path of a file that
        // does not exist.
        QTest::newRow("missing file") << "" << QByteArray() << false << "" << QStringList({"Impossible d'ouvrir %1"});
    }
    void importer()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(bool, accepted);
        QFETCH(QString, id);
        QFETCH(QStringList, errors);

        QTemporaryDir dir;
        const QString path = dir.filePath(fileName.isEmpty() ? QStringLiteral("missing.json") : fileName);
        if (!fileName.isEmpty())
            QVERIFY(writeFile(path, content));

        const OpenFixtureLibraryImporter importer;
        QCOMPARE(importer.name(), QStringLiteral("OpenFixtureLibrary"));
        // For the truncated and array rows this is false although the names are acceptable, so
        // canImport looks at the content as well as the name.
        QCOMPARE(importer.canImport(path), accepted);
        QStringList reported;
        const QList<FixtureDefinition> imported = importer.importFile(path, &reported);
        QCOMPARE(imported.size(), id.isEmpty() ? 0 : 1);
        if (!id.isEmpty())
            QCOMPARE(imported.constFirst().id, id);
        // The sizes must agree before the loop, which indexes the reported list by the positions
        // of the expected one.
        QCOMPARE(reported.size(), errors.size());
        for (qsizetype i = 0; i < errors.size(); ++i)
            QVERIFY2(reported.at(i).startsWith(errors.at(i).arg(path)), qPrintable(reported.at(i)));
        // The error list is optional: leaving it out must not change what is imported.
        QCOMPARE(importer.importFile(path).size(), imported.size()); // no error list
    }

    void scanLibraryPathWithoutFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("empty") << QString();
        QTest::newRow("missing") << QStringLiteral("missing");
        // The path exists but is not a folder, and is treated like a missing one even though the
        // file holds a valid definition.
        QTest::newRow("a file") << QStringLiteral("file.json");
    }
    // Warns once, emits nothing and keeps the catalogue.
    void scanLibraryPathWithoutFolder()
    {
        QFETCH(QString, path);
        QTemporaryDir dir;
        QVERIFY(writeDefinition(dir.filePath("file.json"), definition("a", "Acme", "A")));
        // An empty path is passed on as it is, since joining it to the temporary folder would name
        // that folder, which exists.
        const QString fullPath = path.isEmpty() ? path : dir.filePath(path);

        FixtureLibraryManager manager;
        QVERIFY(manager.addOrReplaceDefinition(definition("kept", "Acme", "Kept")));
        SignalLog signalLog(manager);
        LogCapture log;
        manager.loadLibrary(fullPath);
        // The path is stored although it cannot be read, so libraryPath does not prove that a
        // library was loaded from there.
        QCOMPARE(manager.libraryPath(), fullPath);
        QCOMPARE(log.warnings(), QStringList("FixtureLibraryManager: library path does not exist: " + fullPath));
        QCOMPARE(signalLog.events, QStringList());
        QCOMPARE(describe(manager.definitions()), QStringList("kept|Acme|Kept"));
        // Still true because the earlier catalogue was kept. A failed load does not reset the
        // loaded state.
        QVERIFY(manager.isLoaded());
    }

    // A scan replaces the catalogue whole; custom keys survive it.
    void scanReplacesCatalogue()
    {
        QTemporaryDir dir;
        QVERIFY(writeDefinition(dir.filePath("spot.json"), definition("spot", "Acme", "Spot")));

        FixtureLibraryManager manager;
        // The mark is a key of manufacturer and model kept apart from the catalogue: it can be set
        // before the definition exists and outlives it.
        manager.markCustomDefinition("Acme", "Custom");
        QVERIFY(manager.addOrReplaceDefinition(definition("custom", "Acme", "Custom")));
        SignalLog signalLog(manager);
        // Setting a new path starts the scan at once, with no separate load call.
        manager.setLibraryPath(dir.path());
        QCOMPARE(signalLog.events, QStringList({"started", "changed", "finished 1"}));
        QCOMPARE(describe(manager.definitions()), QStringList("spot|Acme|Spot"));
        QVERIFY(manager.isCustomDefinition("Acme", "Custom"));
        // The key is matched with its case, unlike the matching done by addOrReplaceDefinition.
        QVERIFY(!manager.isCustomDefinition("acme", "Custom"));

        // Same text: nothing; another text for the same folder: a new scan.
        signalLog.events.clear();
        manager.setLibraryPath(dir.path());
        QCOMPARE(signalLog.events, QStringList());
        // The paths are compared as text, not as folders: the added "/." names the same folder and
        // still causes a scan.
        manager.setLibraryPath(dir.path() + "/.");
        QCOMPARE(signalLog.events, QStringList({"started", "changed", "finished 1"}));
        signalLog.events.clear();
        // These three calls scan even though the path has not changed. Each emits started, changed
        // and finished, which makes the nine events checked below.
        manager.loadLibrary(manager.libraryPath());
        manager.rescan();
        manager.reload();
        QCOMPARE(signalLog.events.size(), 9);

        // An emptied folder empties the catalogue.
        QVERIFY(QFile::remove(dir.filePath("spot.json")));
        signalLog.events.clear();
        manager.rescan();
        // Finding nothing is a normal result for an existing folder: the full sequence is sent
        // with a count of 0. A missing folder, by contrast, sends nothing and keeps the catalogue.
        QCOMPARE(signalLog.events, QStringList({"started", "changed", "finished 0"}));
        QCOMPARE(manager.count(), 0);
        QVERIFY(!manager.isLoaded());
    }

    void clearKeepsPathAndCustomKeys()
    {
        QTemporaryDir dir;
        QVERIFY(writeDefinition(dir.filePath("spot.json"), definition("spot", "Acme", "Spot")));
        FixtureLibraryManager manager;
        manager.loadLibrary(dir.path());
        // The blanks are part of the key. Nothing is trimmed, so the check without them must fail
        // at the end of this test.
        manager.markCustomDefinition(" Acme", "Spot ");
        QVERIFY(manager.isLoaded());

        SignalLog signalLog(manager);
        manager.clear();
        // Clearing is a change but not a scan, so neither started nor finished is sent.
        QCOMPARE(signalLog.events, QStringList("changed"));
        QCOMPARE(manager.count(), 0);
        QVERIFY(!manager.isLoaded());
        // The path is kept, so it still names the folder read before the catalogue was cleared.
        QCOMPARE(manager.libraryPath(), dir.path());
        QVERIFY(manager.isCustomDefinition(" Acme", "Spot "));
        QVERIFY(!manager.isCustomDefinition("Acme", "Spot"));
    }

    // Existing folders only, concatenated in list order, never merged.
    void loadFromPaths()
    {
        QTemporaryDir dir;
        QVERIFY(writeDefinition(dir.filePath("a/spot.json"), definition("spot", "Acme", "Spot")));
        QVERIFY(writeDefinition(dir.filePath("b/spot.json"), definition("spot", "Acme", "Spot")));

        FixtureLibraryManager manager;
        QVERIFY(manager.addOrReplaceDefinition(definition("old", "Acme", "Old")));
        SignalLog signalLog(manager);
        // Of the five entries, the empty and the missing one are passed over. Folder "a" is read
        // twice and "b" once, which gives three definitions with the same id.
        const QStringList paths{dir.filePath("a"), QString(), dir.filePath("missing"), dir.filePath("a"),
                                dir.filePath("b")};
        QVERIFY(manager.loadFromPaths(paths));
        QCOMPARE(manager.count(), 3);
        // There is no started signal here, unlike a scan of one library folder.
        QCOMPARE(signalLog.events, QStringList({"changed", "finished 3"}));
        // The list of folders is not remembered: the library path stays empty.
        QCOMPARE(manager.libraryPath(), QString());

        signalLog.events.clear();
        // False means that nothing was loaded. The old catalogue is replaced even so, and
        // listeners are told of the change.
        QVERIFY(!manager.loadFromPaths({dir.filePath("missing")}));
        QCOMPARE(signalLog.events, QStringList({"changed", "finished 0"}));
        QCOMPARE(manager.count(), 0);
    }

    void defaultLibraryPaths()
    {
        // The result is a list of candidates: five subfolders under the program folder, the same
        // five under its parent, then under the current folder, 15 in all. The order matters
        // because definitions are loaded in it. The ".." is left in the text, not resolved.
        const QStringList paths = FixtureLibraryManager::defaultLibraryPaths("/opt/o/bin", "/home/u/show");
        QCOMPARE(paths, QStringList({
            "/opt/o/bin/data/fixtures", "/opt/o/bin/resources/fixtures", "/opt/o/bin/ressources/ofl_export_ofl",
            "/opt/o/bin/fixtures", "/opt/o/bin/ofl_export_ofl", "/opt/o/bin/../data/fixtures",
            "/opt/o/bin/../resources/fixtures", "/opt/o/bin/../ressources/ofl_export_ofl", "/opt/o/bin/../fixtures",
            "/opt/o/bin/../ofl_export_ofl", "/home/u/show/data/fixtures", "/home/u/show/resources/fixtures",
            "/home/u/show/ressources/ofl_export_ofl", "/home/u/show/fixtures", "/home/u/show/ofl_export_ofl",
        }));
    }

    void loadDefaultLibrary()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath("app/bin");
        const QString current = dir.filePath("work");
        // Reached from the program folder as "../fixtures". It is written first but has to be
        // listed second, because the candidate order decides and not the order of creation.
        QVERIFY(writeDefinition(dir.filePath("app/fixtures/b.json"), definition("b", "Acme", "B")));
        QVERIFY(writeDefinition(program + "/data/fixtures/a.json", definition("a", "Acme", "A")));
        QVERIFY(writeDefinition(current + "/ofl_export_ofl/c.json", definition("c", "Acme", "C")));
        // Lies beside a candidate folder but in none of them, so it must not be loaded.
        QVERIFY(writeDefinition(dir.filePath("app/unrelated/d.json"), definition("d", "Acme", "D")));

        FixtureLibraryManager manager;
        // Sets a library path beforehand, to check below that loading the default library leaves
        // it alone.
        manager.loadLibrary(dir.filePath("work"));
        SignalLog signalLog(manager);
        LogCapture log;
        manager.loadDefaultLibrary(program, current);
        QStringList ids;
        for (const FixtureDefinition &d : manager.definitions())
            ids.append(d.id);
        QCOMPARE(ids, QStringList({"a", "b", "c"}));
        // The catalogue changes twice: listeners have to cope with one change before the
        // definitions are in place and another once they are. No started signal is sent.
        QCOMPARE(signalLog.events, QStringList({"changed", "changed", "finished 3"}));
        QCOMPARE(manager.libraryPath(), dir.filePath("work"));
        QCOMPARE(log.warnings(), QStringList());

        // The program run from its own folder lists its definitions twice.
        manager.loadDefaultLibrary(program, program);
        ids.clear();
        for (const FixtureDefinition &d : manager.definitions())
            ids.append(d.id);
        // With both folders the same, data/fixtures under the program is a candidate twice and "a"
        // is read twice. The parent's fixtures folder comes between, which puts "b" in the middle.
        QCOMPARE(ids, QStringList({"a", "b", "a"}));

        signalLog.events.clear();
        manager.loadDefaultLibrary(dir.filePath("nowhere"), dir.filePath("nowhere"));
        // The same capture has run since the first default load, so this also shows that the load
        // with repeated folders gave no warning.
        QCOMPARE(log.warnings(), QStringList("FixtureLibraryManager: default library is empty"));
        QCOMPARE(signalLog.events, QStringList({"changed", "changed", "finished 0"}));
        QVERIFY(!manager.isLoaded());
    }

    // The user library is read after the default folders; a definition of
    // the user's takes the place of the default one it matches, as when it
    // was added.
    void userLibraryBesideTheDefault_data()
    {
        QTest::addColumn<QStringList>("defaults");
        QTest::addColumn<QStringList>("own");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("user library alone") << QStringList() << QStringList{"u|Gamma|Led"}
                                            << QStringList{"u|Gamma|Led"};
        QTest::newRow("beside the default") << QStringList{"a|Acme|A", "b|Acme|B"} << QStringList{"c|Gamma|C"}
                                            << QStringList{"a|Acme|A", "b|Acme|B", "c|Gamma|C"};
        // Ids are compared trimmed and without regard to case. The user's definition is stored
        // with its id as written and takes the position of the one it replaces.
        QTest::newRow("same id: the user's, in its place")
            << QStringList{"acme::spot|Acme|Spot", "b|Acme|B"} << QStringList{" ACME::SPOT |Acme|Spot v2"}
            << QStringList{" ACME::SPOT |Acme|Spot v2", "b|Acme|B"};
        // The ids differ, so the match is made on manufacturer and model, again in any case.
        QTest::newRow("same manufacturer and model") << QStringList{"spot|Acme|Spot", "b|Acme|B"}
                                                     << QStringList{"Acme::Spot|acme|SPOT"}
                                                     << QStringList{"Acme::Spot|acme|SPOT", "b|Acme|B"};
        // An id holding "::local::" is matched by id alone, so the copy does not replace the
        // shared definition of the same manufacturer and model.
        QTest::newRow("local copy beside its type")
            << QStringList{"acme::spot|Acme|Spot"} << QStringList{"acme::spot::local::u1|Acme|Spot"}
            << QStringList{"acme::spot|Acme|Spot", "acme::spot::local::u1|Acme|Spot"};
        // A file named after this id would be hidden and skipped by the scan. userDefinitionPath
        // builds a name without the dot, so the definition is found.
        QTest::newRow("id with a leading dot") << QStringList{"a|Acme|A"} << QStringList{".hidden|Acme|H"}
                                               << QStringList{"a|Acme|A", ".hidden|Acme|H"};
        QTest::newRow("empty user library") << QStringList{"a|Acme|A"} << QStringList() << QStringList{"a|Acme|A"};
    }
    void userLibraryBesideTheDefault()
    {
        QFETCH(QStringList, defaults);
        QFETCH(QStringList, own);
        QFETCH(QStringList, expected);

        QTemporaryDir dir;
        const QString program = dir.filePath("app");
        // The folder must exist even in the row without defaults: the last load of this test scans
        // it, and for a missing folder the manager would keep the old catalogue instead of
        // emptying it.
        QVERIFY(QDir().mkpath(program));
        // One candidate folder each, for their order.
        const QStringList folders = FixtureLibraryManager::defaultLibraryPaths(program, dir.filePath("work"));
        // Default number i goes into candidate folder number i, so the order of loading is the
        // order of the row.
        for (int i = 0; i < defaults.size(); ++i)
            QVERIFY(writeDefinition(folders.at(i) + QStringLiteral("/%1.json").arg(i), parse(defaults.at(i))));
        FixtureLibraryManager manager;
        manager.setUserLibraryPath(dir.filePath("user"));
        // The files are written where the manager says the user's definitions belong, so this also
        // checks that such names are found again by a load.
        for (const QString &entry : own)
            QVERIFY(writeDefinition(manager.userDefinitionPath(parse(entry).id), parse(entry)));

        SignalLog signalLog(manager);
        LogCapture log;
        manager.loadDefaultLibrary(program, dir.filePath("work"));
        QCOMPARE(describe(manager.definitions()), expected);
        QCOMPARE(signalLog.events, (QStringList{"changed", "changed", QStringLiteral("finished %1").arg(expected.size())}));
        // The warning concerns the default folders alone. It is given even when the user library
        // supplies definitions and the manager ends up loaded.
        QCOMPARE(log.warnings(), defaults.isEmpty() ? QStringList("FixtureLibraryManager: default library is empty")
                                                    : QStringList());
        QVERIFY(manager.isLoaded());

        // A folder the user browses to replaces the whole catalogue.
        manager.loadLibrary(program);
        // The defaults lie under the program folder and the user library beside it, so scanning
        // the program folder counts the defaults and drops the user's entries.
        QCOMPARE(manager.count(), int(defaults.size()));
    }

    // The default library read on a worker: the call returns with nothing
    // read yet, the files are read off this thread, and the catalogue,
    // signals and report are then those of the load made in place.
    void backgroundLoad()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath("app/bin");
        const QString current = dir.filePath("work");
        QVERIFY(writeDefinition(program + "/data/fixtures/a.json", definition("a", "Acme", "A")));
        QVERIFY(writeDefinition(current + "/fixtures/c.json", definition("c", "Acme", "C")));
        // A broken file among the good ones checks that errors found on the worker reach
        // lastErrors just as in a direct load.
        QVERIFY(writeFile(current + "/fixtures/broken.json", R"({"model": "B", "modes": [)"));
        QVERIFY(writeDefinition(dir.filePath("user/b.json"), definition("b", "Acme", "B")));

        // The reference: the same folders loaded in place, whose definitions and errors the
        // background load must reproduce in the same order.
        FixtureLibraryManager inPlace;
        inPlace.setUserLibraryPath(dir.filePath("user"));
        {
            LogCapture log;
            inPlace.loadDefaultLibrary(program, current);
        }
        QCOMPARE(inPlace.count(), 3);
        QCOMPARE(inPlace.lastErrors().size(), 1);
        QVERIFY(inPlace.lastErrors().constFirst().startsWith("JSON invalide dans " + current + "/fixtures/broken.json"));

        FixtureLibraryManager manager;
        manager.setUserLibraryPath(dir.filePath("user"));
        SignalLog signalLog(manager);
        // Which threads read the files: the importer names each file it took.
        static QMutex mutex;
        // Static because the message handler is a plain function pointer: its lambda cannot
        // capture and can reach nothing but statics. The set is cleared before use as it outlives
        // the call.
        static QSet<QThread *> readers;
        readers.clear();
        // The importer's note on each file is needed to learn the thread, so debug output is
        // switched on before the load starts.
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.light.debug=true"));
        // Replaces the handler for the whole process and passes nothing on, so other messages are
        // swallowed until the previous one is put back. The load has to be finished before that
        // happens.
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            if (text.startsWith(QLatin1String("OpenFixtureLibraryImporter: imported"))) {
                // Messages are handled on the thread that logs them, so the set may be touched
                // from the worker.
                const QMutexLocker locker(&mutex);
                readers.insert(QThread::currentThread());
            }
        });
        manager.loadDefaultLibraryInBackground(program, current);
        QVERIFY(manager.isLoading());
        // Starting the load has already emptied the catalogue, and that is the one change recorded
        // so far. The definitions follow when the event loop runs.
        QCOMPARE(manager.count(), 0);
        QCOMPARE(signalLog.events, QStringList({"changed"}));
        // Processes events while it waits, which lets the worker's result be delivered to the
        // manager on this thread.
        QTRY_VERIFY(!manager.isLoading());
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());

        // Whole definitions are compared, not just their ids, so order and content must equal
        // those of the load in place.
        QCOMPARE(manager.definitions(), inPlace.definitions());
        QCOMPARE(manager.lastErrors(), inPlace.lastErrors());
        QCOMPARE(signalLog.events, QStringList({"changed", "changed", "finished 3"}));
        QVERIFY(manager.isLoaded());
        // A single worker read the files, and it was not the thread that asked for them. Reading
        // in parallel would make this check fail.
        QCOMPARE(readers.size(), 1);
        QVERIFY(!readers.contains(QThread::currentThread()));
    }

    // Definitions added or removed while the library is read stay added
    // or removed once it is read; a scan started meanwhile wins over it,
    // and a manager that goes away leaves the worker nothing to deliver to.
    void backgroundLoadMeetsOtherChanges()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath("app");
        for (int i = 0; i < 200; ++i)
            QVERIFY(writeDefinition(program + QStringLiteral("/fixtures/d%1.json").arg(i),
                                    definition(QStringLiteral("d%1").arg(i), "Acme", QStringLiteral("D%1").arg(i))));
        QVERIFY(writeDefinition(dir.filePath("other/o.json"), definition("o", "Beta", "O")));

        FixtureLibraryManager manager;
        // An empty path leaves the user library out, so the counts below depend on the files
        // written here alone.
        manager.setUserLibraryPath(QString());
        manager.loadDefaultLibraryInBackground(program, dir.filePath("work"));
        // Edits the definition with id "d7" before the copy on disk has arrived. The edit must not
        // be overwritten by the file's "D7" when the load is delivered.
        QVERIFY(manager.addOrReplaceDefinition(definition("d7", "Acme", "D7 edited")));
        QVERIFY(manager.addOrReplaceDefinition(definition("n", "Gamma", "N")));
        // Added and removed again while the library is being read, so it must not come back with
        // the result.
        QVERIFY(manager.addOrReplaceDefinition(definition("gone", "Gamma", "Gone")));
        QVERIFY(manager.removeDefinition("Gamma", "Gone"));
        QCOMPARE(manager.count(), 2); // what was added, until the library is read
        QTRY_VERIFY(!manager.isLoading());
        // The 200 definitions read plus "n" make 201. The edited "d7" replaces the one read
        // instead of adding to the count, and "gone" is absent.
        QCOMPARE(manager.count(), 201);
        QCOMPARE(manager.definitionById("d7").model, QStringLiteral("D7 edited"));
        QCOMPARE(manager.definitionById("n").model, QStringLiteral("N"));
        QVERIFY(!manager.definitionById("gone").isValid());

        manager.loadDefaultLibraryInBackground(program, dir.filePath("work"));
        // The direct scan ends the pending load at once, so isLoading is false even if the worker
        // is still reading.
        manager.loadLibrary(dir.filePath("other"));
        QVERIFY(!manager.isLoading());
        // The worker must be finished and its posted events processed before the catalogue is
        // checked; otherwise a late result could arrive after the check and go unnoticed.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(describe(manager.definitions()), QStringList({"o|Beta|O"}));

        {
            FixtureLibraryManager leaving;
            // The manager is destroyed at the end of this block, straight after the load was
            // started and possibly while the worker reads.
            leaving.loadDefaultLibraryInBackground(program, dir.filePath("work"));
        }
        // Lets the worker finish and delivers what it posted while the test still runs. Reaching
        // the end without a crash is the check.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        QCoreApplication::sendPostedEvents();
    }

    // What needs a definition while the library is read waits for it: the
    // catalogue is there when waitForLoad returns, with the edits made
    // meanwhile; its signals come from the event loop, once, in order.
    void waitForLoad()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath("app");
        for (int i = 0; i < 20; ++i)
            QVERIFY(writeDefinition(program + QStringLiteral("/fixtures/d%1.json").arg(i),
                                    definition(QStringLiteral("d%1").arg(i), "Acme", QStringLiteral("D%1").arg(i))));
        FixtureLibraryManager manager;
        // Keeps the user's own library out, so that 20 files and one added definition give exactly
        // 21.
        manager.setUserLibraryPath(QString());
        manager.waitForLoad(); // nothing to wait for
        SignalLog signalLog(manager);
        manager.loadDefaultLibraryInBackground(program, dir.filePath("work"));
        QVERIFY(manager.addOrReplaceDefinition(definition("n", "Gamma", "N")));
        QVERIFY(manager.isLoading());
        // The one entry is "n", added just above. Nothing read from disk shows yet.
        QCOMPARE(manager.count(), 1);
        // Drops the changes sent by the start of the load and by the addition, leaving room for
        // what the end of the load sends.
        signalLog.events.clear();

        // Blocks until the definitions are in the catalogue. Callers can use them straight away,
        // but listeners have not been told yet.
        manager.waitForLoad();
        QVERIFY(!manager.isLoading());
        QCOMPARE(manager.count(), 21);
        QVERIFY(manager.definitionById("d13").isValid());
        QVERIFY(manager.definitionById("n").isValid());
        QCOMPARE(signalLog.events, QStringList());
        // A second wait finds nothing pending and must not cause the closing signals to be sent
        // twice.
        manager.waitForLoad();
        QTRY_COMPARE(signalLog.events, QStringList({"changed", "finished 21"}));
        // QTRY_COMPARE stops as soon as the list matches, so the loop runs a little longer to
        // catch a repeated signal.
        QTest::qWait(20);
        QCOMPARE(signalLog.events, QStringList({"changed", "finished 21"}));
    }

    void userDefinitionPath()
    {
        FixtureLibraryManager manager;
        // Without a call to setUserLibraryPath, the folder is "fixtures" under Qt's writable
        // application data location.
        QCOMPARE(manager.userLibraryPath(),
                 QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/fixtures"));
        manager.setUserLibraryPath(QStringLiteral("/u/lib"));
        const QString spot = manager.userDefinitionPath(QStringLiteral("Acme::Spot 250"));
        // The readable part is the id in lower case, with "::" and the blank each turned into one
        // underscore. Twelve hex digits follow. They are what keeps apart ids whose readable parts
        // would be the same.
        QVERIFY2(QRegularExpression(QStringLiteral("^/u/lib/acme_spot_250-[0-9a-f]{12}\\.json$")).match(spot).hasMatch(),
                 qPrintable(spot));
        // One file per id as the library compares ids: trimmed, any case.
        QCOMPARE(manager.userDefinitionPath(QStringLiteral(" acme::spot 250 ")), spot);
        // Ids that differ only in the characters replaced keep their own file.
        QVERIFY(manager.userDefinitionPath(QStringLiteral("acme_spot_250")) != spot);
        // No dot but the suffix's, so that no file is hidden from the scan.
        QCOMPARE(QFileInfo(manager.userDefinitionPath(QStringLiteral(".a.b"))).fileName().count(QLatin1Char('.')), 1);
        // An id that is empty after trimming has no file. The same empty result comes back when no
        // user library is set, so callers have to check for it before writing.
        QCOMPARE(manager.userDefinitionPath(QStringLiteral("  ")), QString());
        manager.setUserLibraryPath(QString());
        QCOMPARE(manager.userDefinitionPath(QStringLiteral("a")), QString());
    }

    void addOrReplace_data()
    {
        QTest::addColumn<QStringList>("catalogue");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QStringList>("expected");

        // The starting catalogue for the rows that need nothing special. In the rows, text after
        // the first bar is the manufacturer and after the second the model.
        const QStringList two{"acme::spot|Acme|Spot", "beta::par|Beta|Par"};
        QTest::newRow("new: appended") << two << "acme::wash|Acme|Wash"
                                       << QStringList({"acme::spot|Acme|Spot", "beta::par|Beta|Par", "acme::wash|Acme|Wash"});
        // The id alone is enough for a match, even if manufacturer and model differ. The new text
        // is stored as given, without trimming.
        QTest::newRow("same id, other case and blanks") << two << " ACME::SPOT |Other|Thing"
                                                        << QStringList({" ACME::SPOT |Other|Thing", "beta::par|Beta|Par"});
        // Manufacturer and model are compared trimmed and in any case too, and both must match
        // when the ids differ.
        QTest::newRow("other id, same manufacturer and model") << two << "x|  acme |SPOT "
                                                               << QStringList({"x|  acme |SPOT ", "beta::par|Beta|Par"});
        // The added entry matches index 1 by manufacturer and model and index 3 by id. It takes
        // index 1, index 3 goes, and four entries become three.
        QTest::newRow("two matches: first kept, second removed")
            << QStringList({"beta::par|Beta|Par", "id1|Acme|Spot", "acme::wash|Acme|Wash", "ACME::NEW|Zeta|Z"})
            << "acme::new|Acme|Spot" << QStringList({"beta::par|Beta|Par", "acme::new|Acme|Spot", "acme::wash|Acme|Wash"});
        // Two blank ids do not count as equal, so the entries stay separate. An id of blanks is
        // accepted here, while an empty one makes the definition invalid.
        QTest::newRow("blank id matches no id") << QStringList({"  |Acme|Spot"}) << "  |Acme|Wash"
                                                << QStringList({"  |Acme|Spot", "  |Acme|Wash"});
        QTest::newRow("same model, other manufacturer") << two << "c|Gamma|Spot"
                                                        << QStringList({"acme::spot|Acme|Spot", "beta::par|Beta|Par", "c|Gamma|Spot"});
        QTest::newRow("empty catalogue") << QStringList() << "a|Acme|A" << QStringList("a|Acme|A");

        // Local copies of one fixture: matched by their own id only.
        const QStringList shared{"acme::spot|Acme|Spot", "beta::par|Beta|Par"};
        QTest::newRow("local copy beside the shared definition")
            << shared << "acme::spot::local::u1|Acme|Spot"
            << QStringList({"acme::spot|Acme|Spot", "beta::par|Beta|Par", "acme::spot::local::u1|Acme|Spot"});
        QTest::newRow("local copy saved again, id in other case and blanks")
            << QStringList({"acme::spot|Acme|Spot", "acme::spot::local::u1|Acme|Spot", "beta::par|Beta|Par"})
            << " ACME::SPOT::LOCAL::U1 |Acme|Spot v2"
            << QStringList({"acme::spot|Acme|Spot", " ACME::SPOT::LOCAL::U1 |Acme|Spot v2", "beta::par|Beta|Par"});
        // The two ids differ after "::local::", so both copies stay although they share a
        // manufacturer and model with each other and with the shared definition.
        QTest::newRow("two local copies of one type")
            << QStringList({"acme::spot|Acme|Spot", "acme::spot::local::u1|Acme|Spot"})
            << "acme::spot::local::u2|Acme|Spot"
            << QStringList({"acme::spot|Acme|Spot", "acme::spot::local::u1|Acme|Spot",
                            "acme::spot::local::u2|Acme|Spot"});
        // The exemption works both ways: saving the shared definition replaces its own entry and
        // leaves the local copy, which stands before it in the list.
        QTest::newRow("shared definition saved again keeps the local copies")
            << QStringList({"acme::spot::local::u1|Acme|Spot", "acme::spot|Acme|Spot"}) << "acme::spot|ACME|spot"
            << QStringList({"acme::spot::local::u1|Acme|Spot", "acme::spot|ACME|spot"});
        QTest::newRow("other id, same type, still replaces the shared one")
            << QStringList({"acme::spot::local::u1|Acme|Spot", "acme::spot|Acme|Spot"}) << "custom|Acme|Spot"
            << QStringList({"acme::spot::local::u1|Acme|Spot", "custom|Acme|Spot"});
    }
    void addOrReplace()
    {
        QFETCH(QStringList, catalogue);
        QFETCH(QString, added);
        QFETCH(QStringList, expected);

        FixtureLibraryManager manager;
        for (const QString &entry : catalogue)
            QVERIFY(manager.addOrReplaceDefinition(parse(entry)));
        // The catalogue is built through the method under test, so this makes sure that its
        // entries did not already replace one another.
        QCOMPARE(describe(manager.definitions()), catalogue);

        // What the addition takes the place of: the entries it leaves out.
        QStringList replaced;
        // Worked out from the row itself: an entry of the old catalogue that is not expected
        // afterwards must have been replaced. For the row with two matches these are "id1" and
        // "ACME::NEW".
        for (const QString &entry : catalogue) {
            if (!expected.contains(entry))
                replaced.append(entry);
        }
        // matchingDefinitions tells beforehand what an addition would replace, in catalogue order.
        // It must follow the same rules as addOrReplaceDefinition, or callers would be told of the
        // wrong entries.
        QCOMPARE(describe(manager.matchingDefinitions(parse(added))), replaced);

        SignalLog signalLog(manager);
        QVERIFY(manager.addOrReplaceDefinition(parse(added)));
        QCOMPARE(describe(manager.definitions()), expected);
        // One signal per addition, even when two entries give way to one.
        QCOMPARE(signalLog.events, QStringList("changed"));
        QVERIFY(manager.isLoaded());
    }

    void invalidDefinitionIsRefused_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("withMode");
        // Each row leaves out one of the three things a definition needs: an id, a model and at
        // least one mode.
        QTest::newRow("no id") << "" << "Spot" << true;
        QTest::newRow("no model") << "acme::spot" << "" << true;
        QTest::newRow("no mode") << "acme::spot" << "Spot" << false;
    }
    void invalidDefinitionIsRefused()
    {
        QFETCH(QString, id);
        QFETCH(QString, model);
        QFETCH(bool, withMode);

        FixtureLibraryManager manager;
        QVERIFY(manager.addOrReplaceDefinition(definition("acme::spot", "Acme", "Spot")));
        SignalLog signalLog(manager);
        // Its manufacturer equals that of the stored entry, and in two of the rows so does its id.
        // A refusal that came after the replacement step would therefore damage the catalogue.
        const FixtureDefinition refused = definition(id, "Acme", model, withMode ? QList<int>{4} : QList<int>{});
        QVERIFY(!manager.addOrReplaceDefinition(refused));
        // A refused definition changes nothing, so listeners must not be told of a change.
        QCOMPARE(signalLog.events, QStringList());
        QCOMPARE(describe(manager.definitions()), QStringList("acme::spot|Acme|Spot"));
    }

    void removeDefinition()
    {
        FixtureLibraryManager manager;
        QVERIFY(manager.addOrReplaceDefinition(definition("a", "Acme", "Spot")));
        SignalLog signalLog(manager);
        // Removal needs the exact manufacturer and model: a different case or a trailing blank
        // finds nothing. This is stricter than the matching used when adding.
        QVERIFY(!manager.removeDefinition("acme", "Spot"));
        QVERIFY(!manager.removeDefinition("Acme", "Spot "));
        QCOMPARE(signalLog.events, QStringList());
        QVERIFY(manager.removeDefinition("Acme", "Spot"));
        QCOMPARE(signalLog.events, QStringList("changed"));
        QCOMPARE(manager.count(), 0);
        QVERIFY(manager.isLoaded()); // not updated by a removal
    }

    void lookups()
    {
        FixtureLibraryManager manager;
        QVERIFY(manager.addOrReplaceDefinition(definition("Acme::Spot", "Acme", "Spot")));
        QVERIFY(manager.addOrReplaceDefinition(definition("beta::par", "Beta", "Par")));
        QVERIFY(manager.addOrReplaceDefinition(definition("acme::wash", "ACME", "Wash")));

        QCOMPARE(manager.definitionCount(), 3);
        QCOMPARE(manager.definitionAt(1).id, QStringLiteral("beta::par"));
        // An index outside the list, below or above, gives a default definition instead of
        // failing, so callers have to test what they get.
        QCOMPARE(manager.definitionAt(-1), FixtureDefinition());
        QCOMPARE(manager.definitionAt(3), FixtureDefinition());
        QCOMPARE(manager.definitionById("Acme::Spot").model, QStringLiteral("Spot"));
        // Lookup by id is exact, without trimming or folding case, although adding treats such ids
        // as the same. Code holding an id in another case will not find the entry.
        QCOMPARE(manager.definitionById("acme::spot"), FixtureDefinition());
        QCOMPARE(manager.definitionById(" Acme::Spot"), FixtureDefinition());
        // The manufacturer is compared in any case but as a whole, so "acme" finds two entries and
        // "Acm" none.
        QCOMPARE(describe(manager.definitionsByManufacturer("acme")),
                 QStringList({"Acme::Spot|Acme|Spot", "acme::wash|ACME|Wash"}));
        QCOMPARE(manager.definitionsByManufacturer("Acm").size(), 0);
    }

    void matchesFilter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<bool>("spot"); // Acme "Spot 575", largest mode 8
        QTest::addColumn<bool>("par"); // Beta "Par", largest mode 2
        QTest::addColumn<bool>("bare"); // no modes

        // A maximum of 0 or less means no upper limit, so 0 to -1 lets everything through, even a
        // definition without modes.
        QTest::newRow("no filter") << "" << "" << "" << 0 << -1 << true << true << true;
        QTest::newRow("manufacturer substring") << "" << "cM" << "" << 0 << 0 << true << false << true;
        QTest::newRow("category substring") << "" << "" << "HEAD" << 0 << 0 << true << false << false;
        // The text is searched as one piece, blank included: "spot 5" is found inside "Spot 575".
        QTest::newRow("text in model") << "spot 5" << "" << "" << 0 << 0 << true << false << false;
        QTest::newRow("text in manufacturer") << "BETA" << "" << "" << 0 << 0 << false << true << false;
        QTest::newRow("text in category") << "changer" << "" << "" << 0 << 0 << false << true << false;
        QTest::newRow("text in mode name") << "basic" << "" << "" << 0 << 0 << true << false << false;
        QTest::newRow("text in keyword") << "Hmi" << "" << "" << 0 << 0 << true << false << false;
        // All three ids contain "zebra", so this row shows that the id is not searched.
        QTest::newRow("text in id only") << "zebra" << "" << "" << 0 << 0 << false << false << false;
        // The text matches one definition and the manufacturer the other two. None passes both, so
        // none is kept.
        QTest::newRow("all filters must pass") << "par" << "acme" << "" << 0 << 0 << false << false << false;
        // The range is compared with the largest mode: 8 passes a minimum of 4, while 2 and 0 do
        // not.
        QTest::newRow("minimum 4, no maximum") << "" << "" << "" << 4 << 0 << true << false << false;
        // The spot fixture is left out although its smaller mode has 2 channels, because its
        // largest has 8.
        QTest::newRow("maximum 4") << "" << "" << "" << 0 << 4 << false << true << true;
        QTest::newRow("exact 8") << "" << "" << "" << 8 << 8 << true << false << false;
        QTest::newRow("negative minimum") << "" << "" << "" << -1 << -5 << true << true << true;
        // Without modes the largest footprint counts as 0, so a minimum of 1 is enough to leave
        // out such definitions.
        QTest::newRow("minimum 1") << "" << "" << "" << 1 << 0 << true << true << false;
    }
    void matchesFilter()
    {
        QFETCH(QString, text);
        QFETCH(QString, manufacturer);
        QFETCH(QString, category);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(bool, spot);
        QFETCH(bool, par);
        QFETCH(bool, bare);

        const FixtureDefinition spotDef = definition("zebra-1", "Acme", "Spot 575", {2, 8}, {"Moving Head", "Spot"},
                                                     {"HMI"}, {"Standard", "Basic"});
        // The footprint of -3 has no influence: the largest mode is still 2.
        const FixtureDefinition parDef = definition("zebra-2", "Beta", "Par", {2, -3}, {"Color Changer"});
        const FixtureDefinition bareDef = definition("zebra-3", "Acme", "Fog", {});
        QCOMPARE(FixtureLibraryManager::matchesFilter(spotDef, text, manufacturer, category, minimum, maximum), spot);
        QCOMPARE(FixtureLibraryManager::matchesFilter(parDef, text, manufacturer, category, minimum, maximum), par);
        QCOMPARE(FixtureLibraryManager::matchesFilter(bareDef, text, manufacturer, category, minimum, maximum), bare);
    }

    void searchAndFilterLists()
    {
        FixtureLibraryManager manager;
        QVERIFY(manager.addOrReplaceDefinition(definition("1", "acme", "Wash", {16}, {"Wash", "Moving Head"})));
        QVERIFY(manager.addOrReplaceDefinition(definition("2", "Beta", "Par", {3}, {"Color Changer"})));
        QVERIFY(manager.addOrReplaceDefinition(definition("3", "Acme", "Spot", {8}, {"Moving Head"})));
        QVERIFY(manager.addOrReplaceDefinition(definition("4", "", "Generic", {1}, {""})));

        // An empty text is no filter: the whole catalogue comes back in its own order.
        QCOMPARE(manager.searchText(QString()), manager.definitions());
        QCOMPARE(describe(manager.searchText("MOVING")), QStringList({"1|acme|Wash", "3|Acme|Spot"}));
        // Manufacturer and category fit both entries 1 and 3. The minimum of 10 keeps the one with
        // 16 channels and drops the one with 8.
        QCOMPARE(describe(manager.search("", "acme", "head", 10, 0)), QStringList("1|acme|Wash"));
        // Spellings that differ in case stay separate, and capitals sort before small letters. The
        // empty manufacturer of entry 4 is left out.
        QCOMPARE(manager.manufacturers(), QStringList({"Acme", "Beta", "acme"}));
        // Unlike the manufacturers, an empty category is kept and sorts first. "Moving Head" is
        // used by two entries but listed once.
        QCOMPARE(manager.categories(), QStringList({"", "Color Changer", "Moving Head", "Wash"}));
        // The result does not fall below 0, so a negative footprint gives the same answer as
        // having no modes.
        QCOMPARE(FixtureLibraryManager::maxFootprint(definition("x", "", "X", {0, -2})), 0);
        QCOMPARE(FixtureLibraryManager::maxFootprint(definition("x", "", "X", {4, 12, 6})), 12);
    }
};

// As the test class with its Q_OBJECT lives in this .cpp file, its moc output is compiled here
// through the include that follows.
ORV_TEST_MAIN(TestFixtureLibrary)
#include "tst_fixturelibrary.moc"
