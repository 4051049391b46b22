/*
 * Feeds stored damaged inputs (shows, workspace layouts, import sources, panel sections, command
 * lines, running orders, waveform caches, fixture files, OSC datagrams, MIDI sections) to the
 * entry points of ShowLoadFuzz.h and compares the returned outcomes with literal expectations.
 * Data slots turn files or fixed lists into rows; the slot of the same name without _data then
 * reads the bytes, calls its entry point and checks the outcome. initTestCase prepares the loading
 * first and stops the run when an expected show file is absent. Several groups also fail when a
 * file has no expectation, so an input and its expected result must be added together.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "ShowLoadFuzz.h"

#include "cues/DefaultTable.h"
#include "tracks/Mixer.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>

#include <algorithm>
#include <tuple>
#include <utility>

// Every file of tests/fuzz/regressions/ goes through the fuzzer's show-load
// entry: damaged and oversized shows load what they can, report the rest and
// stay within the program's limits.
class TestFuzzRegressions : public QObject
{
    Q_OBJECT

    static QString folder() { return QStringLiteral(ORVALIS_SOURCE_DIR "/tests/fuzz/regressions"); }

    // QDir::Files leaves out subfolders, so the inputs in workspaces/, osc/, midi/ and the like
    // are never replayed as whole shows. Sorting by name keeps the row order the same on every
    // machine.
    static QStringList files() { return QDir(folder()).entryList(QDir::Files, QDir::Name); }

    static ShowLoadOutcome replay(const QString &name)
    {
        QFile file(folder() + QLatin1Char('/') + name);
        // QVERIFY returns without a value and so can't be used in a function that returns an
        // outcome. qFatal ends the whole run instead.
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(file.fileName()));
        return loadShowBytes(file.readAll());
    }

    // The first clip saved in the cue table's first column.
    static QJsonObject firstClip(const ShowLoadOutcome &outcome)
    {
        // A missing or wrongly typed step gives an empty object or array, and at(0) of an empty
        // array gives an undefined value. The chain therefore needs no checks between steps and
        // ends in an empty clip list.
        const QJsonObject table = outcome.saved.value("tableaucue").toObject().value("tableCue").toObject();
        const QJsonArray clips = table.value("tableColumn").toArray().at(0).toObject().value("clips").toArray();
        for (const QJsonValue &cell : clips) {
            const QJsonObject clip = cell.toObject().value("clip").toObject();
            if (!clip.isEmpty())
                return clip;
        }
        // An empty object means no clip was found. The caller must check a member with a non-zero
        // or non-empty value, because absent numbers also read as 0.
        return {};
    }

    // Joins both lists so that a mismatch in either direction becomes a row. With files a, b and
    // expectations b, c the rows are a, b, c: a gets the caller's fallback expectation and c fails
    // when it is opened.
    static QStringList filesAndExpected(const QStringList &names, const QStringList &expected)
    {
        QStringList all = names + expected;
        all.sort();
        all.removeDuplicates();
        return all;
    }

    // What a file with a clear fault must give: the errors or warnings that
    // name it, and what is kept beside it.
    struct Expected
    {
        // The table fills this struct by position, so a field that is added or moved shifts the
        // values in every row.
        bool parsed = true;
        // Each text has to occur somewhere in the reported errors; further errors beside them are
        // accepted.
        QStringList errors;
        // Compared as a whole list, unlike the errors: an unexpected warning fails the file, and
        // an empty list means there must be none.
        QStringList warnings;
        int scenes = 0;
        int columns = 0;
        int sceneTableRows = 0;
        int fixtures = 0;
    };

    // Returns a reference to one static table. everyFileLoads relies on this, since it compares an
    // iterator from one call with the end from another, which is valid only within the same
    // container.
    static const QHash<QString, Expected> &expectations()
    {
        const QString noMixer = QStringLiteral("Unable to restore the mixer\r\n");
        const QString noCues = QStringLiteral("Unable to restore the cue board\r\n");
        // Row counts follow the constant, but the row number 100001 and the column numbers inside
        // the error and warning texts below are literals that don't move with the limits.
        const int limit = DefaultTable::MaxLoadedRows;
        // Counts run scenes, columns, sceneTableRows, fixtures. A row may hold both errors and
        // non-zero counts: cues-broken-light-kept.json loses its cue board and still keeps 2
        // fixtures. truncated.json names no text, because everyFileLoads itself demands some error
        // from a file that doesn't parse.
        static const QHash<QString, Expected> table{
            {"truncated.json", {false, {}, {}, 0, 0, 0, 0}},
            {"nested-past-parser-limit.json", {false, {"too deeply nested document"}, {}, 0, 0, 0, 0}},
            {"sections-wrong-types.json", {true, {noCues, noMixer}, {}, 0, 0, 0, 0}},
            {"members-wrong-types.json",
             {true,
              {"Error to load tableRow is not defined\r\n", "Error to load tableColumn is not defined\r\n",
               "mixer is not defined\n", "no master track", "Light module warnings:\n", "light/programmer: not an object, not read\n",
               "Failed to load light patch\n"},
              {},
              0, 0, 0, 0}},
            {"strings-for-numbers.json",
             {true,
              {"Error to create track 0 No type.\r\n", "track 0 does not exist\n", "no master table"},
              {},
              2, 0, 2, 1}},
            {"cues-broken-light-kept.json", {true, {noCues}, {}, 0, 0, 0, 2}},
            {"cue-key-one-byte.json", {true, {noCues}, {}, 0, 0, 0, 0}},
            {"clip-type-999.json", {true, {"Unknown clip type 999"}, {}, 1, 1, 1, 0}},
            {"cue-rowcount-over-limit.json",
             {true, {"Error to load row at 100001 is out of range\r\n", noMixer}, {}, limit, 0, limit, 0}},
            {"master-rowcount-int-max.json", {true, {noCues, noMixer}, {}, 0, 0, limit, 0}},
            {"master-rowcount-1e7.json", {true, {noCues, noMixer}, {}, 0, 0, limit, 0}},
            {"duplicate-track-id.json", {true, {"track 2 repeats the id of an earlier track\n"}, {}, 1, 2, 1, 0}},
            {"columns-over-track-limit.json",
             {true,
              {"No track.\r\n"},
              {"You have reached the maximum number of tracks. Columns not loaded (135): 66, 67, 68, 69, 70, 71, 72, "
               "73, 74, 75, \u2026"},
              1, Mixer::MaxTracks + 1, 1, 0}},
        };
        return table;
    }

private slots:
    void initTestCase()
    {
        // Runs before any data or test slot loads a show. A failure in this slot makes Qt Test
        // skip the other test slots.
        prepareShowLoading();
        const QStringList present = files();
        QVERIFY(!present.isEmpty());
        // Rows are made from the files on disk, so an expectation whose file was renamed or
        // deleted would otherwise never be looked up and its check would vanish unnoticed.
        for (const QString &name : expectations().keys())
            QVERIFY2(present.contains(name), qPrintable(name));
    }

    // No file crashes or leaves the program's limits; files with a clear
    // fault report it and keep the rest.
    void everyFileLoads_data()
    {
        QTest::addColumn<QString>("name");
        // A file dropped into the folder becomes a row without any code change. Until it has an
        // entry in expectations() only the general limits are checked for it.
        for (const QString &name : files())
            QTest::newRow(qPrintable(name)) << name;
    }
    void everyFileLoads()
    {
        QFETCH(QString, name);
        const ShowLoadOutcome outcome = replay(name);
        // These four checks hold for any input, with or without an expectation, and so come before
        // the lookup.
        QVERIFY2(outcome.parsed || !outcome.errors.isEmpty(), "a file that is no show must say why");
        QVERIFY(outcome.scenes <= DefaultTable::MaxLoadedRows);
        QVERIFY(outcome.sceneTableRows <= DefaultTable::MaxLoadedRows);
        // The bound is one above MaxTracks; columns-over-track-limit.json expects exactly that
        // many columns, so it tests the edge itself.
        QVERIFY(outcome.columns <= Mixer::MaxTracks + 1);

        const auto expected = expectations().constFind(name);
        if (expected == expectations().cend())
            return;
        QCOMPARE(outcome.parsed, expected->parsed);
        // Matching by substring lets one entry name just the telling part of a longer report, such
        // as "no master track". The appended full text shows what was reported instead.
        for (const QString &error : expected->errors)
            QVERIFY2(outcome.errors.contains(error), qPrintable(error + QStringLiteral(" not in:\n") + outcome.errors));
        QCOMPARE(outcome.warnings, expected->warnings);
        QCOMPARE(outcome.scenes, expected->scenes);
        QCOMPARE(outcome.columns, expected->columns);
        QCOMPARE(outcome.sceneTableRows, expected->sceneTableRows);
        QCOMPARE(outcome.fixtures, expected->fixtures);
    }

    // Workspace layouts: restored within the cap, whatever their members.
    void workspaceLayoutsLoad_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("opened");
        QTest::addColumn<int>("dropped");
        // The two numbers account for the whole layout: 64 opened plus 236 dropped make 300.
        // Changing the cap on opened panels changes both.
        QTest::newRow("three hundred") << QStringLiteral("three-hundred.json") << 64 << 236;
        QTest::newRow("wrong types") << QStringLiteral("wrong-types.json") << 2 << 0;
    }
    void workspaceLayoutsLoad()
    {
        QFETCH(QString, name);
        QFETCH(int, opened);
        QFETCH(int, dropped);
        QFile file(folder() + QStringLiteral("/workspaces/") + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const WorkspaceLoadOutcome outcome = loadWorkspaceBytes(file.readAll());
        QVERIFY(outcome.parsed);
        QCOMPARE(outcome.opened, opened);
        QCOMPARE(outcome.dropped, dropped);
    }

    // Sources of a partial import: merged into the open show and loaded.
    void importSourcesMerge()
    {
        const QStringList names = QDir(folder() + QStringLiteral("/import")).entryList(QDir::Files, QDir::Name);
        // Without this check an empty or misplaced folder would let the loop run zero times and
        // the test pass.
        QVERIFY(!names.isEmpty());
        for (const QString &name : names) {
            QFile file(folder() + QStringLiteral("/import/") + name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const ImportMergeOutcome outcome = mergeImportBytes(file.readAll());
            // Two separate parses are checked: the import source itself, then the show that
            // results from merging it. The limits below apply to the merged show. The first
            // failing file ends the loop, so the files after it aren't tried in that run.
            QVERIFY2(outcome.parsed, qPrintable(name));
            QVERIFY2(outcome.merged.parsed, qPrintable(name));
            QVERIFY(outcome.merged.scenes <= DefaultTable::MaxLoadedRows);
            QVERIFY(outcome.merged.columns <= Mixer::MaxTracks + 1);
        }
    }

    // Panel sections and the settings file: the video surfaces, the
    // shortcuts and the settings readers read what they can of damaged ones.
    void panelSectionsLoad_data()
    {
        QTest::addColumn<QString>("folderName");
        QTest::newRow("video surfaces") << QStringLiteral("surfaces");
        QTest::newRow("shortcuts") << QStringLiteral("shortcuts");
        QTest::newRow("settings file") << QStringLiteral("settings");
    }
    void panelSectionsLoad()
    {
        QFETCH(QString, folderName);
        const QDir inputs(folder() + QLatin1Char('/') + folderName);
        const QStringList names = inputs.entryList(QDir::Files, QDir::Name);
        QVERIFY(!names.isEmpty());
        for (const QString &name : names) {
            QFile file(inputs.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // The row's folder name chooses the reader, and whatever is neither surfaces nor
            // shortcuts goes to the settings reader. A new row needs its own branch here, or its
            // files are read as settings.
            const SectionLoadOutcome outcome = folderName == QLatin1String("surfaces")    ? loadSurfacesBytes(bytes)
                                               : folderName == QLatin1String("shortcuts") ? loadShortcutsBytes(bytes)
                                                                                          : loadSettingsBytes(bytes);
            // Only parsing is checked, so the inputs must be well-formed at the top level even
            // though their members are damaged.
            QVERIFY2(outcome.parsed, qPrintable(name));
        }
    }

    // Light command lines, typed and keyed: a number beyond 32 bits, too
    // many fixture numbers or too long a line is refused by name and writes
    // nothing; a valid line writes.
    void commandLinesRun_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");      // the typed line's answer
        QTest::addColumn<QString>("keyRefused"); // the first key refused
        QTest::addColumn<QString>("keyed");      // the keypad's PLEASE answer
        QTest::addColumn<int>("writes");         // programmer entries, each way
        const QString beyond = QStringLiteral("Number out of range: %1 (from -2147483648 to 2147483647)");
        const QString tooMany = QStringLiteral(
            "Too many fixture numbers: a command selects and subtracts at most 10000 each (THRU ranges counted whole)");
        const QString tooLong = QStringLiteral("Command line too long: %1 characters (at most 4096)");
        // 4294967297 is 2^32 + 1 and would become 1 if cut to 32 bits, so the message must quote
        // the number as written. For the overlong line the two ways differ: typing is refused at
        // 4519 characters, keying is first refused at 4101, and PLEASE then answers with a
        // different refusal, too many fixture numbers.
        const QList<std::tuple<const char *, QString, QString, QString, int>> rows{
            {"number-beyond-int-after-thru.txt", beyond.arg("99999999999"), "", beyond.arg("99999999999"), 0},
            {"number-beyond-int-in-range-command.txt", beyond.arg("99999999999"), "", beyond.arg("99999999999"), 0},
            {"group-number-beyond-int.txt", beyond.arg("4294967297"), "", beyond.arg("4294967297"), 0},
            {"thru-ranges-past-total.txt", tooMany, "", tooMany, 0},
            {"subtracted-ranges-past-total.txt", tooMany, "", tooMany, 0},
            {"thru-ranges-past-line-length.txt", tooLong.arg(4519), tooLong.arg(4101), tooMany, 0},
            {"level-infinite.txt", "Valeur invalide: INF", "", "Valeur invalide: INF", 0},
            {"valid-range-with-subtraction.txt", "Dimmer 50% sur 2 fixtures", "", "Dimmer 50% sur 2 fixtures", 2},
        };
        // Starts as the full folder listing and loses one name per row, so what remains after the
        // loop is exactly the files without an expectation. A row whose file is absent fails
        // later, when it is opened.
        QStringList present = QDir(folder() + QStringLiteral("/commandline")).entryList(QDir::Files, QDir::Name);
        for (const auto &[name, typed, keyRefused, keyed, writes] : rows) {
            QTest::newRow(name) << QString::fromLatin1(name) << typed << keyRefused << keyed << writes;
            present.removeOne(QString::fromLatin1(name));
        }
        // A file without a row fails: every input says what it must give.
        for (const QString &name : std::as_const(present))
            QTest::newRow(qPrintable(name)) << name << QString() << QString() << QString() << -1;
    }
    void commandLinesRun()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, keyRefused);
        QFETCH(QString, keyed);
        QFETCH(int, writes);
        // Catches the -1 given to files without a row, before the empty expected texts could be
        // compared with an answer.
        QVERIFY2(writes >= 0, "no expected outcome for this file");
        QFile file(folder() + QStringLiteral("/commandline/") + name);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const CommandLineOutcome outcome = runCommandLineBytes(file.readAll());
        QCOMPARE(outcome.typed, typed);
        // A line counts as done exactly when it writes something, so a refusal must leave both the
        // done flag false and the write count at 0.
        QCOMPARE(outcome.typedDone, writes > 0);
        QCOMPARE(outcome.typedWrites, writes);
        QCOMPARE(outcome.keyRefused, keyRefused);
        QCOMPARE(outcome.keyed, keyed);
        // The same expected count serves both ways of entry: typing and keying one line must write
        // equally many programmer entries.
        QCOMPARE(outcome.keyedDone, writes > 0);
        QCOMPARE(outcome.keyedWrites, writes);
    }

    // Running-order sections: show times and durations beyond 596:31:23.647
    // are named in the load errors; the replay reads them as 0.
    void runningOrderReplays_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("clicks");
        // The largest 32-bit signed count of milliseconds: 596 h is 2145600000, 31 min adds
        // 1860000 and 23.647 s adds 23647, giving 2147483647.
        const QString limit = QStringLiteral("596:31:23.647");
        QTest::newRow("hours overflow")
            << "timecode-hours-overflow.json"
            << QStringList{"Running order entry 1: timecodeStart \"3000000000000:00:00\" lies beyond " + limit
                           + ": the replay reads it as 0"}
            << QStringList{"play 0,0 @0"};
        // Both the start and the duration are refused, and both are reported, the duration first.
        // The expected clicks still include a stop at 4000, so the duration read as 0 doesn't put
        // the stop at 0.
        QTest::newRow("start plus duration overflow")
            << "start-plus-duration-overflow.json"
            << QStringList{"Running order entry 1: usedDurationMs 9e+18 lies beyond " + limit + ": read as 0",
                           "Running order entry 1: timecodeStart \"100000000000:00:00\" lies beyond " + limit
                               + ": the replay reads it as 0"}
            << QStringList{"play 0,0 @0", "stop 0,0 @4000"};
    }
    void runningOrderReplays()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, clicks);
        const QDir inputs(folder() + QStringLiteral("/runningorder"));
        // Repeated for each row. A third file makes both rows fail until it gets a row and this
        // count is raised.
        QCOMPARE(inputs.entryList(QDir::Files).size(), 2); // a row for every file
        QFile file(inputs.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const RunningOrderOutcome outcome = loadRunningOrderBytes(file.readAll());
        QVERIFY(outcome.parsed);
        // Messages are separated by "\r\n"; skipping empty parts drops the piece after a final
        // separator. The comparison is exact, so order matters and an extra message fails.
        QCOMPARE(outcome.errors.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), errors);
        QCOMPARE(outcome.entries, 1);
        QCOMPARE(outcome.clicks, clicks);
        // With a lone play click nothing has ended the entry, so the replay is still running. The
        // second row also has a stop and must have finished.
        QCOMPARE(outcome.replaying, clicks.size() == 1);
        // The show time is kept as written.
        const QJsonObject saved = outcome.saved.at(0).toObject();
        // The duration is saved as the 0 it was read as, unlike the show time. A missing member
        // would read as 0 too.
        QCOMPARE(saved.value("usedDurationMs").toInteger(), 0);
        // Both inputs end in these characters, while a start rewritten as "00:00:00" is too short
        // to match. This shows that the long hour count survived saving.
        QVERIFY(saved.value("timecodeStart").toString().endsWith(QStringLiteral("00000:00:00")));
    }

    // Waveform caches whose times would draw past the int range: refused
    // with the reason, nothing drawn.
    void waveformCachesDraw_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        // The two rows are stopped at different depths: here the duration alone is refused, in the
        // next row one point lies beyond it and is named by channel, level and index.
        QTest::newRow("time past the int range")
            << "time-past-int-range.owf" << "duration 20000000 s out of range";
        QTest::newRow("time beyond the duration")
            << "time-beyond-duration.owf"
            << "channel 0, level 0, point 2: time beyond the duration (time 18000000, peak 0.5)";
    }
    void waveformCachesDraw()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        const QDir inputs(folder() + QStringLiteral("/owf"));
        QCOMPARE(inputs.entryList(QDir::Files).size(), 2); // a row for every file
        QFile file(inputs.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const WaveformCacheOutcome outcome = drawWaveformCacheBytes(file.readAll());
        // The refusal must come before drawing: an unread cache with even one peak item would mean
        // that part of it was used.
        QVERIFY(!outcome.read);
        QCOMPARE(outcome.error, reason);
        QCOMPARE(outcome.peakItems, 0);
    }

    // Fixture files: each refusal is named in the report, what is kept is
    // whole, the library scan reads the same and a saved definition reads
    // back the same.
    void fixtureFilesImport_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("modes"); // kept, in order
        QTest::addColumn<QList<int>>("footprints");
        QTest::addColumn<QStringList>("reported"); // lines the report holds
        // Builds the start of a report line, which has to match the program's French text
        // character for character. The names go through fromUtf8, since Latin-1 decoding would
        // garble accented letters.
        const auto ignored = [](const char *fixture, const char *mode) {
            return QStringLiteral("[FixtureLibraryManager] Mode ignoré : fixture=\"%1\" mode=\"%2\" "
                                  "reason=\"plus de 512 canaux\"")
                .arg(QString::fromUtf8(fixture), QString::fromUtf8(mode));
        };
        // Same scheme for one channel. Unlike an ignored mode, the mode holding the channel can
        // stay in the kept list, as the rows for aliases and unreadable channels expect.
        const auto unreadable = [](const char *fixture, const char *channel, const char *reason) {
            return QStringLiteral("[FixtureLibraryManager] Canal illisible : fixture=\"%1\" canal=\"%2\" reason=\"%3\"")
                .arg(QString::fromUtf8(fixture), QString::fromUtf8(channel), QString::fromUtf8(reason));
        };
        QTest::newRow("mode past 512 channels")
            << "mode-over-512.json" << QStringList{"1ch"} << QList<int>{1}
            << QStringList{ignored("Strip 513", "513 pixels")};
        QTest::newRow("own form: mode past 512 channels")
            << "own-form-mode-over-512.json" << QStringList{"small"} << QList<int>{1}
            << QStringList{ignored("Big", "huge")};
        QTest::newRow("pixel groups past 512 channels")
            << "pixel-groups.json" << QStringList{"two"} << QList<int>{2}
            << QStringList{ignored("Groups", "groups")};
        QTest::newRow("fine aliases, some unreadable")
            << "fine-aliases.json" << QStringList{"16-bit", "wide"} << QList<int>{3, 300}
            << QStringList{unreadable("Aliases", "Pan", "3 alias fins illisibles"),
                           unreadable("Aliases", "Tilt", "fineChannelAliases n'est pas une liste")};
        // An unreadable channel is replaced by a generic one rather than removed. Both modes keep
        // a footprint of 3, so the channels after it stay on their addresses.
        QTest::newRow("unreadable channels")
            << "unreadable-channels.json" << QStringList{"3ch", "reversed"} << QList<int>{3, 3}
            << QStringList{unreadable("Unreadable", "Broken", "définition qui n'est pas un objet"),
                           unreadable("Unreadable", "Reversed", "1 plages DMX inversées ignorées"),
                           "[FixtureLibraryManager] Mode partiel : fixture=\"Unreadable\" mode=\"3ch\" "
                           "reason=\"1 canaux remplacés par des génériques\"",
                           "[FixtureLibraryManager] Mode partiel : fixture=\"Unreadable\" mode=\"reversed\" "
                           "reason=\"1 canaux remplacés par des génériques\""};
        QTest::newRow("numbers out of range")
            << "numbers-out-of-range.json" << QStringList{"2ch"} << QList<int>{2}
            << QStringList{ignored("Numbers", "pixels")};
        // "wild" is reported as unusable and yet stays in the list with footprint 0, whereas modes
        // past 512 channels are left out of it.
        QTest::newRow("own form: numbers out of range")
            << "own-form-numbers.json" << QStringList{"wild", "fine"} << QList<int>{0, 2}
            << QStringList{"[FixtureLibraryManager] Mode inutilisable : fixture=\"Numbers\" mode=\"wild\" "
                           "reason=\"footprint 0 hors de 1 à 512\""};
        // No modes means the import must fail. The reported text is only the fixed beginning of
        // the message; what follows it isn't compared.
        QTest::newRow("not JSON") << "truncated.json" << QStringList() << QList<int>()
                                  << QStringList{"JSON invalide dans "};
        // Each file of the folder has its row.
        QCOMPARE(QDir(folder() + QStringLiteral("/ofl")).entryList(QDir::Files).size(), 8);
    }
    void fixtureFilesImport()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, modes);
        QFETCH(QList<int>, footprints);
        QFETCH(QStringList, reported);
        QFile file(folder() + QStringLiteral("/ofl/") + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const FixtureImportOutcome outcome = importFixtureBytes(file.readAll());
        QCOMPARE(outcome.imported, !modes.isEmpty());
        QCOMPARE(outcome.modes, modes);
        QCOMPARE(outcome.footprints, footprints);
        // A line matches by its beginning, and other report lines are tolerated. An expected line
        // may therefore stop before a part that varies.
        for (const QString &line : reported) {
            const bool found = std::any_of(outcome.errors.cbegin(), outcome.errors.cend(),
                                           [&line](const QString &error) { return error.startsWith(line); });
            QVERIFY2(found, qPrintable(line + QStringLiteral(" not in:\n") + outcome.errors.join('\n')));
        }
        // Checked before the early return, so the library scan must agree with the importer on
        // refused files as well.
        QVERIFY(outcome.scannedAlike);
        if (!outcome.imported)
            return;
        QVERIFY(outcome.savedAlike);
        // The importer holds levels to DMX; the program's own form keeps
        // whole numbers as written (their users cap them).
        if (outcome.definition.sourceFormat != QLatin1String("OpenFixtureLibrary"))
            return;
        for (const Orvalis::Light::FixtureMode &mode : outcome.definition.modes) {
            for (const Orvalis::Light::FixtureChannel &channel : mode.channels) {
                for (const int level : {channel.defaultValue, channel.blackoutValue, channel.minValue, channel.maxValue})
                    QVERIFY2(level >= 0 && level <= 255, qPrintable(mode.name + QLatin1Char('/') + channel.name));
                // One value wider than the other levels: -1 is also accepted here, while the four
                // above must lie within 0 to 255.
                QVERIFY(channel.highlightValue >= -1 && channel.highlightValue <= 255);
            }
        }
    }

    // Clip times beyond what the time editor can show are held to
    // 59:59.999 either sign; a text that is no number reads as 0; the rest
    // of the clip is kept.
    void clipTimesAreHeld()
    {
        const QJsonObject clip = firstClip(replay(QStringLiteral("clip-huge-times.json")));
        // Comes first because it proves a clip was found. The two delay checks below expect 0,
        // which an empty object would also give.
        QCOMPARE(clip.value("filepath").toString(), QStringLiteral("/a.wav"));
        // 59:59.999 in milliseconds: 59 × 60000 + 59999 = 3599999.
        QCOMPARE(clip.value("timein").toDouble(), 3599999.0);
        QCOMPARE(clip.value("timeout").toDouble(), -3599999.0);
        QCOMPARE(clip.value("delayin").toDouble(), 0.0);
        QCOMPARE(clip.value("delayout").toDouble(), 0.0);
        QCOMPARE(clip.value("timefollow").toDouble(), 3599999.0);
    }

    // OSC datagrams with numbers beyond their parameter: a number that is
    // not finite is refused and named, one out of range is held to it.
    void oscNumbersAreChecked_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("refused"); // the address named, when refused
        QTest::addColumn<double>("masterVolume");
        QTest::addColumn<double>("lightMaster");
        QTest::addColumn<int>("fadeOutMs");
        QTest::addColumn<int>("cellStopMs");
        const QStringList names = QDir(folder() + QStringLiteral("/osc")).entryList(QDir::Files, QDir::Name);
        // The values are the state after the datagram. All six refused rows hold 0.5, 0.5, -1 and
        // 1000, so a refusal must change nothing. The two accepted rows differ from this in one
        // place, where the time is held to 3599999. 1e308 is huge but finite, so it is held and
        // not refused.
        const QHash<QString, std::tuple<QString, double, double, int, int>> expected{
            {"fadeall-inf-text.osc", {"/Orvalis/transport/fadeAll", 0.5, 0.5, -1, 1000}},
            {"fadeall-nan-float.osc", {"/Orvalis/transport/fadeAll", 0.5, 0.5, -1, 1000}},
            {"fadeall-1e308-text.osc", {QString(), 0.5, 0.5, 3599999, 1000}},
            {"cell-fadeout-3e9.osc", {QString(), 0.5, 0.5, -1, 3599999}},
            {"cell-fadein-minus-inf.osc", {"/Orvalis/table/0/0/fadeIn", 0.5, 0.5, -1, 1000}},
            {"master-volume-nan.osc", {"/Orvalis/tracks/0/volume", 0.5, 0.5, -1, 1000}},
            {"light-master-inf-set.osc", {"/Orvalis/light/master", 0.5, 0.5, -1, 1000}},
            {"track-volume-nan-text.osc", {"/Orvalis/tracks/1/volume", 0.5, 0.5, -1, 1000}},
        };
        // Every file, and every file expected (a missing one fails).
        for (const QString &name : filesAndExpected(names, expected.keys())) {
            // A file without an expectation gets an address that no datagram can be refused under,
            // so its row fails instead of passing quietly.
            const auto &[refused, master, light, fadeOut, cellStop] =
                expected.value(name, {QStringLiteral("<no expectation>"), 0.0, 0.0, 0, 0});
            QTest::newRow(qPrintable(name)) << name << refused << master << light << fadeOut << cellStop;
        }
    }
    void oscNumbersAreChecked()
    {
        QFETCH(QString, name);
        QFETCH(QString, refused);
        QFETCH(double, masterVolume);
        QFETCH(double, lightMaster);
        QFETCH(int, fadeOutMs);
        QFETCH(int, cellStopMs);
        QFile file(folder() + QStringLiteral("/osc/") + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Has to exist before the datagram is fed, or the refusal would be logged without being
        // captured.
        LogCapture log;
        const OscFeedOutcome outcome = feedOscBytes(file.readAll());
        // A datagram that failed to decode would leave all values untouched and look like a proper
        // refusal.
        QVERIFY2(outcome.decoded, qPrintable(outcome.error));
        const QStringList named = log.warnings().filter(QStringLiteral("[OSC] refused"));
        if (refused.isEmpty()) {
            QVERIFY2(named.isEmpty(), qPrintable(named.join('\n')));
        } else {
            QCOMPARE(named.size(), 1);
            // The " - " after the address makes it match in full; otherwise an expected address
            // would also accept a longer one that begins with it.
            QVERIFY2(named.first().startsWith(QStringLiteral("[OSC] refused ") + refused + QStringLiteral(" - ")),
                     qPrintable(named.first()));
            QVERIFY(named.first().endsWith(QStringLiteral("is not a finite number")));
        }
        QCOMPARE(outcome.masterVolume, masterVolume);
        QCOMPARE(outcome.lightMaster, lightMaster);
        QCOMPARE(outcome.fadeOutMs, fadeOutMs);
        QCOMPARE(outcome.cellStopMs, cellStopMs);
        // This row also checks the value carried by the outcome, which must be the held number and
        // not the 3e9 that was sent.
        if (name == QLatin1String("cell-fadeout-3e9.osc"))
            QCOMPARE(outcome.value.toDouble(), 3599999.0);
    }
    // Written as a test slot because Qt Test runs slots in declaration order. It must stay below
    // oscNumbersAreChecked, whose rows need to be finished before the show is closed.
    void oscShowClosed() { closeOscShow(); }

    // MIDI sections: every number is checked and named, a mapping that
    // repeats a target is named, and the table, the manager and the saved
    // show hold the same mappings.
    void midiSectionsLoad_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<int>("mappings");
        const QStringList names = QDir(folder() + QStringLiteral("/midi")).entryList(QDir::Files, QDir::Name);
        // The pair holds all messages in order and the number of mappings kept. 2147483648 is one
        // above the largest 32-bit int, so the message needs a wider type to print it.
        // Out-of-range numbers are reported but their mappings stay: only entry 3, which is no
        // mapping, is dropped, leaving 2. In duplicate-target.json mapping 3 takes the place of 1,
        // also leaving 2.
        const QHash<QString, std::pair<QStringList, int>> expected{
            {"channel-int-max.json",
             {{"MIDI mapping 1: channel 2147483648 is not a MIDI channel (1 to 16): the mapping never responds"}, 1}},
            {"duplicate-target.json",
             {{"MIDI mappings 1 and 3 drive the same parameter Orvalis/track/1/volume: mapping 3 is kept, in place "
               "of 1"},
              2}},
            {"numbers-out-of-range.json",
             {{"MIDI mapping 1: channel 0 is not a MIDI channel (1 to 16): the mapping never responds",
               "MIDI mapping 1: number 300 is not a MIDI controller or note number (0 to 127)",
               "MIDI mapping 2: \"channel\" holds no usable whole number: 0 is used",
               "MIDI mapping 2: \"number\" holds no usable whole number: 0 is used",
               "MIDI mapping 2: \"sourceMinimum\" is not a number: 0 is used",
               "MIDI mapping 2: \"destinationMaximum\" is not a number: 1 is used",
               "MIDI mapping 3 is not a mapping: skipped",
               "MIDI filter: \"realtimeFilterMinIntervalMs\" 5000 is not between 0 and 1000: 1000 is used",
               "MIDI filter: \"realtimeFilterSmallDelta\" -3 is not between 0 and 127: 0 is used"},
              2}},
            {"destination-far-apart.json", {{}, 1}},
        };
        for (const QString &name : filesAndExpected(names, expected.keys())) {
            // The fallback count -1 can't equal a real count, so a file without an expectation
            // fails.
            const auto &[errors, mappings] = expected.value(name, {{QStringLiteral("<no expectation>")}, -1});
            QTest::newRow(qPrintable(name)) << name << errors << mappings;
        }
    }
    void midiSectionsLoad()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, errors);
        QFETCH(int, mappings);
        QFile file(folder() + QStringLiteral("/midi/") + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const MidiLoadOutcome outcome = loadMidiSectionBytes(file.readAll());
        QVERIFY(outcome.parsed);
        // Each message ends in a newline, the last one included, while no messages must give an
        // empty string and not a lone newline. The comparison is exact, so an unexpected message
        // fails the row.
        const QString expectedErrors = errors.isEmpty() ? QString() : errors.join('\n') + QLatin1Char('\n');
        QCOMPARE(outcome.errors, expectedErrors);
        // One expected number is compared three times, so a mapping lost or doubled between the
        // table, the manager and the saved show is caught.
        QCOMPARE(outcome.rows, mappings);
        QCOMPARE(outcome.kept, mappings);
        QCOMPARE(outcome.saved, mappings);
        // Holds for all rows, including destination-far-apart.json, which loads without any
        // message.
        QCOMPARE(outcome.unfinite, 0);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp and not
// in a header.
ORV_TEST_MAIN(TestFuzzRegressions)
#include "tst_fuzzregressions.moc"
