/*
 * Checks the partial import of one show into another on small JSON shows, from scanning a show for
 * importable components to merging tracks, clips and scene rows. Fixtures pass through json(), go
 * into a scan or merge function, and come back either as a short column text or as compact JSON to
 * compare. The data-driven merge tests compare both inputs before and after the call, so a merge
 * has to leave them alone and return a new show. The fixture functions build fresh objects on each
 * call, so the tests share no changing state and need no order among themselves.
 */
#include "OrvTest.h"

#include "cues/DefaultTable.h"

#include "FakeTranslator.h"
#include "windows/PartialImport.h"

#include <QJsonDocument>

using namespace PartialImport;

namespace {

// The key of the table inside "tableaucue" that gets scanned and merged. Fixtures that put a table
// under another key expect it to be ignored.
const QString kTable = QStringLiteral("tableCue");

// Fixtures are written with single quotes.
QJsonObject json(const char *text)
{
    QJsonParseError error;
    // The replacement is blind, so a fixture cannot hold an apostrophe inside a text. Double
    // quotes pass through unchanged.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text).replace('\'', '"'), &error);
    // A top-level array parses without error but is refused here, because the shows are objects.
    // qFatal ends the whole run, so a typo in a fixture cannot pass as an empty show.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qFatal("bad fixture: %s in %s", qPrintable(error.errorString()), text);
    return document.object();
}

// QJsonObject keeps its keys sorted, so two equal objects give the same text whatever order their
// keys were inserted in. A failed comparison then prints both shows in full.
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Each column in array order as id:type[cells], a cell as its clip's "n" or "-".
QString columnsOf(const QJsonObject &project)
{
    QStringList columns;
    const QJsonArray array = arrayValue(objectValue(objectValue(project, "tableaucue"), kTable), "tableColumn");
    for (const QJsonValue &value : array) {
        const QJsonObject column = value.toObject();
        QStringList cells;
        for (const QJsonValue &cell : arrayValue(column, "clips")) {
            // A clip whose "n" is absent or not a string also prints as "-", so fixtures that are
            // read through this function give their clips text names.
            const QString name = objectValue(cell.toObject(), "clip").value("n").toString();
            cells << (name.isEmpty() ? QStringLiteral("-") : name);
        }
        // An absent type prints as 0 and an absent trackId as nothing. A MIDI column without an id
        // and with three empty cells therefore reads ":8[-,-,-]".
        columns << QStringLiteral("%1:%2[%3]")
                       .arg(column.value("trackId").toString())
                       .arg(column.value("type").toInt())
                       .arg(cells.join(','));
    }
    return columns.join(' ');
}

// What holds after every merge: the column and the track at one position
// belong together and every position key equals the position.
void checkWrittenBack(const QJsonObject &project, int rowCount)
{
    const QJsonObject table = objectValue(objectValue(project, "tableaucue"), kTable);
    const QJsonArray columns = arrayValue(table, "tableColumn");
    const QJsonArray tracks = arrayValue(objectValue(project, "mixer"), "pistes");
    // Comes before the loop, which uses one index for both arrays.
    QCOMPARE(tracks.size(), columns.size());
    QCOMPARE(table.value("columnCount").toInt(), int(columns.size()));
    QCOMPARE(table.value("rowCount").toInt(), rowCount);
    for (int p = 0; p < columns.size(); ++p) {
        const QJsonObject column = columns.at(p).toObject();
        const QJsonObject track = tracks.at(p).toObject();
        // The default of -1 makes an absent key fail at position 0 too, where the usual default of
        // 0 would match by chance.
        for (const char *key : {"logicalIndex", "visualIndex", "displayOrder"})
            QCOMPARE(column.value(key).toInt(-1), p);
        QCOMPARE(track.value("displayOrder").toInt(-1), p);
        // Compares the raw values, so a column and a track that both lack a trackId agree, as
        // happens for a track without any id.
        QCOMPARE(track.value("trackId"), column.value("trackId"));
        // Both cell arrays must be exactly as long as the table has rows, whether they were cut,
        // padded or created by the merge.
        QCOMPARE(arrayValue(column, "clips").size(), rowCount);
        QCOMPARE(arrayValue(column, "items").size(), rowCount);
    }
}

// Current show: 3 scene rows; audio A, light L, MIDI M.
QJsonObject currentShow()
{
    return json(R"({
        'tableaucue': {'tableCue': {'tableRow': [{'r': 'c0'}, {'r': 'c1'}, {'r': 'c2'}], 'rowCount': 3, 'columnCount': 3,
            'tableColumn': [
                {'type': 2, 'trackId': 'A', 'Name': 'audio', 'clips': [{'clip': {'n': 'a0'}}, {}, {}], 'items': [{'text': 'ia'}, {}, {}]},
                {'type': 4, 'trackId': 'L', 'clips': [{}, {'clip': {'n': 'l1'}}, {}], 'items': [{}, {}, {}]},
                {'type': 8, 'trackId': 'M', 'clips': [{}, {}, {'clip': {'n': 'm2'}}], 'items': [{}, {}, {}]}]}},
        'mixer': {'pistes': [{'trackId': 'A', 'gain': 1}, {'trackId': 'L'}, {'trackId': 'M'}], 'master': 5},
        'other': 'kept'})");
}

// Source show: 2 scene rows; light L (shared with the current show), audio
// B, video V with four cells and no "pistes" element. Array order differs
// from display order.
QJsonObject sourceShow()
{
    return json(R"({
        'tableaucue': {'tableCue': {'tableRow': [{'r': 's0'}, {'r': 's1'}], 'rowCount': 2, 'columnCount': 3,
            'tableColumn': [
                {'type': 2, 'trackId': 'B', 'displayOrder': 1, 'clips': [{'clip': {'n': 'b0'}}, {'clip': {'n': 'b1'}}], 'items': [{'text': 'ib0'}, {'text': 'ib1'}]},
                {'type': 4, 'trackId': 'L', 'displayOrder': 0, 'clips': [{'clip': {'n': 'sl0'}}, {}], 'items': [{}, {}]},
                {'type': 128, 'trackId': 'V', 'displayOrder': 2, 'clips': [{'clip': {'n': 'v0'}}, {}, {'clip': {'n': 'v2'}}, {'clip': {'n': 'v3'}}]}]}},
        'mixer': {'pistes': [{'trackId': 'B', 'gain': 2}, {'trackId': 'L', 'gain': 3}]}})");
}

// Reads the ids from the mixer side, to compare the track order independently of the columns.
QStringList pisteIds(const QJsonObject &project)
{
    QStringList ids;
    for (const QJsonValue &track : arrayValue(objectValue(project, "mixer"), "pistes"))
        ids << track.toObject().value("trackId").toString();
    return ids;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name without the ending, which then runs once per row.
class TestPartialImport : public QObject
{
    Q_OBJECT

private slots:
    // The expected lists follow the order of componentKeys(), because selectedComponentKeys()
    // reports in that order. Rows come in pairs where it matters: for some sections being present
    // is enough, others need content.
    void scanFindsComponents_data()
    {
        QTest::addColumn<QJsonObject>("show");
        QTest::addColumn<QStringList>("found");
        const QStringList none;
        QTest::newRow("empty show") << json("{}") << none;
        // For the docks an empty object already counts. The next row shows that the value still
        // has to be an object, not an array or a text.
        QTest::newRow("empty master and MIDI docks count")
            << json("{'masterDockWidget': {}, 'midiDockWidget': {}}") << QStringList{"masterScenes", "midiMappings"};
        QTest::newRow("docks of the wrong type") << json("{'masterDockWidget': [], 'midiDockWidget': 'x'}") << none;
        QTest::newRow("empty palettes and patch do not") << json("{'light': {'palettes': [], 'patch': {}}}") << none;
        QTest::newRow("palettes and patch")
            << json("{'light': {'palettes': [{}], 'patch': {'f': 1}}}") << QStringList{"palettes", "lightPatch"};
        QTest::newRow("routing from dmx universeRouting")
            << json("{'light': {'dmx': {'universeRouting': [1]}}}") << QStringList{"routingMatrices"};
        QTest::newRow("routing from dmx interfaces")
            << json("{'light': {'dmx': {'universeRouting': [], 'interfaces': [1]}}}") << QStringList{"routingMatrices"};
        QTest::newRow("routing from light universeRouting")
            << json("{'light': {'universeRouting': [1]}}") << QStringList{"routingMatrices"};
        // Four places can hold a routing, and an empty array in one must not stop the search in
        // the others. Here dmx.universeRouting is empty and light.interfaces decides.
        QTest::newRow("routing from light interfaces after an empty one")
            << json("{'light': {'dmx': {'universeRouting': []}, 'interfaces': [1]}}") << QStringList{"routingMatrices"};
        QTest::newRow("four empty routings")
            << json("{'light': {'dmx': {'universeRouting': [], 'interfaces': []}, 'universeRouting': [], 'interfaces': []}}")
            << none;
        QTest::newRow("routing object is no array") << json("{'light': {'interfaces': {'a': 1}}}") << none;
        QTest::newRow("audio patch") << json("{'AudioPatches': [{}]}") << QStringList{"audioPatch"};
        QTest::newRow("empty audio patch") << json("{'AudioPatches': []}") << none;
        // An empty text is enough for geo_data, while an object under the same key does not count.
        // Shortcuts work the other way round: there an empty object counts.
        QTest::newRow("lone geo_data string") << json("{'geo_data': ''}") << QStringList{"projectPreferences"};
        QTest::newRow("geo_data object") << json("{'geo_data': {}}") << none;
        QTest::newRow("empty shortcuts") << json("{'shortcuts': {}}") << QStringList{"projectPreferences"};
        QTest::newRow("layout_data string") << json("{'layout_data': 'AA=='}") << QStringList{"projectPreferences"};
        QTest::newRow("OSC dock is not scanned") << json("{'OscCmdDockWidget': {'a': 1}}") << none;
        QTest::newRow("sections of the wrong type")
            << json("{'tableaucue': [], 'light': 'x', 'mixer': 3, 'AudioPatches': {}}") << none;

        // Wraps a column array in the rest of the show, so the rows below spell out just the
        // columns. The joined byte array is a temporary that lives until json() has returned.
        auto table = [](const char *columns) {
            return json(QByteArray("{'tableaucue': {'tableCue': {'tableColumn': ") + columns + "}}}");
        };
        // Types are tested as bits: 6 is 2 + 4, so one column counts as both audio and light.
        // Light has two bits, 4 and 64, and either one or both (68) give lightTracks.
        QTest::newRow("type 6") << table("[{'type': 6}]") << QStringList{"audioTracks", "lightTracks"};
        QTest::newRow("type 68") << table("[{'type': 68}]") << QStringList{"lightTracks"};
        QTest::newRow("type 64") << table("[{'type': 64}]") << QStringList{"lightTracks"};
        QTest::newRow("type 128") << table("[{'type': 128}]") << QStringList{"videoTracks"};
        // The last two elements are a type given as text and an array element that is no object.
        // Neither may be read as a number, or '2' would report audio.
        QTest::newRow("types 8, 32, 256 and none")
            << table("[{'type': 8}, {'type': 32}, {'type': 256}, {}, {'type': '2'}, 7]") << none;
        // The clip sits in the second cell of the second column, so a scan that stops at the first
        // column or the first cell misses it.
        QTest::newRow("clip in the last column")
            << table("[{'clips': [{}]}, {'clips': [{}, {'clip': {'n': 1}}]}]") << QStringList{"clips"};
        // A cell counts when its "clip" is an object with content. An empty object, a text, an
        // array and cells that are not objects are passed over, and so is a "clips" value that is
        // itself an object.
        QTest::newRow("empty, string and stray cells are no clip")
            << table("[{'clips': [{'clip': {}}, {'clip': 'x'}, {'clip': []}, 5, 'c']}, {'clips': {'clip': {'n': 1}}}]")
            << none;
        QTest::newRow("table under another name")
            << json("{'tableaucue': {'otherTable': {'tableColumn': [{'type': 6, 'clips': [{'clip': {'n': 1}}]}]}}}")
            << none;
    }
    void scanFindsComponents()
    {
        QFETCH(QJsonObject, show);
        QFETCH(QStringList, found);
        const ComponentFlags flags = scanProject(show, kTable);
        QCOMPARE(selectedComponentKeys(flags), found);
        // Both entry points have to agree on every row, including the rows with malformed
        // sections.
        QCOMPARE(detectShowComponents(show, kTable), flags);
        // No fixture makes the scan report these two. They exist as flags but stay off, even when
        // an OSC dock with content is present.
        QVERIFY(!flags.oscMappings && !flags.audioInserts);
    }

    void flagsByKey()
    {
        ComponentFlags all;
        // Sets the flags by key and reads them back by key below. A key known to one side and not
        // to the other would shorten the list.
        for (const QString &key : componentKeys())
            setComponentFlag(all, key, true);
        QCOMPARE(componentKeys().size(), 13);
        QCOMPARE(selectedComponentKeys(all), componentKeys());
        QVERIFY(componentFlag(all, "audioTracks"));
        // Keys match exactly, with case and spaces counting. The second argument of QVERIFY2
        // prints the key that matched wrongly.
        for (const char *key : {"AudioTracks", "audiotracks", "", "audioTracks "})
            QVERIFY2(!componentFlag(all, key), key);
        setComponentFlag(all, "Clips", false); // no such key: nothing changes
        QVERIFY(all.clips);

        ComponentFlags some;
        // Set in the reverse of the expected order, to show that the result follows
        // componentKeys() and not the order of setting.
        some.midiMappings = true;
        some.audioTracks = true;
        QCOMPARE(selectedComponentKeys(some), (QStringList{"audioTracks", "midiMappings"}));
        QCOMPARE(selectedComponentKeys(ComponentFlags()), QStringList());
    }

    // Audio gives 2, light 68 (4 + 64) and video 128, joined as bits: audio and light make 70, all
    // three make 198. Keys that are not track kinds, such as clips and palettes, add nothing, so
    // even the full key list stays at 198.
    void trackTypeMaskOfSelection_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("mask");
        QTest::newRow("none") << QStringList{"clips", "palettes"} << 0;
        QTest::newRow("audio") << QStringList{"audioTracks"} << 2;
        QTest::newRow("light") << QStringList{"lightTracks"} << 68;
        QTest::newRow("audio and light") << QStringList{"lightTracks", "audioTracks"} << 70;
        QTest::newRow("video and audio") << QStringList{"videoTracks", "audioTracks"} << 130;
        QTest::newRow("all") << componentKeys() << 198;
    }
    void trackTypeMaskOfSelection()
    {
        QFETCH(QStringList, keys);
        QFETCH(int, mask);
        ComponentFlags selection;
        for (const QString &key : keys)
            setComponentFlag(selection, key, true);
        QCOMPARE(trackTypeMask(selection), mask);
    }

    void summaryLabels()
    {
        QCOMPARE(componentSummaryLabel("masterScenes"), QStringLiteral("master scenes"));
        // These two keys have no label of their own and come back unchanged, just like a key that
        // is unknown because of its case.
        QCOMPARE(componentSummaryLabel("oscMappings"), QStringLiteral("oscMappings"));
        QCOMPARE(componentSummaryLabel("audioInserts"), QStringLiteral("audioInserts"));
        QCOMPARE(componentSummaryLabel("AudioTracks"), QStringLiteral("AudioTracks"));

        // The entry for "OSC mappings" is a trap: if oscMappings were given that label, the
        // translated text "x" would come back instead of the key.
        FakeTranslator translator({{"audio tracks", "pistes audio"}, {"OSC mappings", "x"}}, "QObject");
        QCoreApplication::installTranslator(&translator);
        // Both labels are fetched while the translator is installed and compared after its
        // removal. A failed QCOMPARE returns from the test at once and would otherwise skip the
        // removal.
        const QString translated = componentSummaryLabel("audioTracks");
        const QString osc = componentSummaryLabel("oscMappings");
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(translated, QStringLiteral("pistes audio"));
        QCOMPARE(osc, QStringLiteral("oscMappings"));
    }

    // Cells are cut from the end and padded with empty objects, not with nulls, so padded rows
    // look like the empty cells of a table. A negative size gives an empty array.
    void arrayOperations()
    {
        const QJsonArray three{1, 2, 3};
        QCOMPARE(resizedArray(three, 2), (QJsonArray{1, 2}));
        QCOMPARE(resizedArray(three, 3), three);
        QCOMPARE(resizedArray(QJsonArray{1}, 3), (QJsonArray{1, QJsonObject(), QJsonObject()}));
        QCOMPARE(resizedArray(three, -1), QJsonArray());
        QCOMPARE(emptyObjectArray(2), (QJsonArray{QJsonObject(), QJsonObject()}));
        QCOMPARE(emptyObjectArray(0), QJsonArray());
    }

    // The search goes from the column's own trackId to the track copied into the column and then
    // to the track from "pistes". Blank texts are skipped on the way, but an accepted id is
    // returned as stored, spaces included.
    void trackIdResolution_data()
    {
        QTest::addColumn<QJsonObject>("column");
        QTest::addColumn<QJsonObject>("track");
        QTest::addColumn<QString>("id");
        QTest::newRow("column's own, untrimmed")
            << json("{'trackId': ' a ', 'track': {'trackId': 'b'}}") << json("{'trackId': 'c'}") << " a ";
        QTest::newRow("blank column id: the copied track")
            << json("{'trackId': '  ', 'track': {'trackId': 'b'}}") << json("{'trackId': 'c'}") << "b";
        // A trackId that is a number does not count as present, so the ID beside it is used: 5 is
        // passed over in the column, 7 in the copied track, and "b" is found.
        QTest::newRow("copied track's older ID")
            << json("{'trackId': 5, 'track': {'trackId': 7, 'ID': 'b'}}") << json("{}") << "b";
        // Unlike a number, a blank text does settle the choice between trackId and ID within one
        // object. The copied track therefore yields " ", which is blank, and the search moves on
        // to the last object and finds "c".
        QTest::newRow("blank string trackId hides ID")
            << json("{'track': {'trackId': ' ', 'ID': 'b'}}") << json("{'ID': 'c'}") << "c";
        QTest::newRow("track object last") << json("{'track': 'x'}") << json("{'trackId': 'c'}") << "c";
        // The last place is not tested for blankness, so its single space is returned as it is.
        QTest::newRow("blank everywhere: the track's value")
            << json("{'trackId': ''}") << json("{'trackId': ' '}") << " ";
        QTest::newRow("nothing") << json("{}") << json("{}") << "";
    }
    void trackIdResolution()
    {
        QFETCH(QJsonObject, column);
        QFETCH(QJsonObject, track);
        QFETCH(QString, id);
        QCOMPARE(resolveTrackId(column, track), id);
    }

    // Shows which key decides the order when several are present, and that columns with equal
    // order stay in array order.
    void collectingSortsByOrder_data()
    {
        QTest::addColumn<QJsonObject>("show");
        QTest::addColumn<QString>("order"); // the trackIds in sorted order
        auto show = [](const char *columns, const char *pistes) {
            return json(QByteArray("{'tableaucue': {'tableCue': {'tableColumn': ") + columns
                        + "}}, 'mixer': {'pistes': " + pistes + "}}");
        };
        QTest::newRow("no order key keeps array order")
            << show("[{'trackId': 'a'}, {'trackId': 'b'}, {'trackId': 'c'}]", "[]") << "a b c";
        QTest::newRow("displayOrder 2 first in the array")
            << show("[{'trackId': 'c', 'displayOrder': 2}, {'trackId': 'a', 'displayOrder': 0}, {'trackId': 'b', 'displayOrder': 1}]",
                    "[]")
            << "a b c";
        // Column a has just logicalIndex 3. Column b has visualIndex 2, which beats its
        // logicalIndex 0. Column c has no key but its track has displayOrder 1. Sorted 1, 2, 3
        // this gives c b a.
        QTest::newRow("track's displayOrder, then visualIndex, then logicalIndex")
            << show("[{'trackId': 'a', 'logicalIndex': 3}, {'trackId': 'b', 'visualIndex': 2, 'logicalIndex': 0}, {'trackId': 'c'}]",
                    "[{}, {}, {'displayOrder': 1}]")
            << "c b a";
        // The text 'x' still counts as a displayOrder and reads as 0, so the visualIndex of 5 is
        // not consulted. Columns b and c tie at 0 and keep their array order, then a follows with
        // 1.
        QTest::newRow("presence decides: a text reads 0, ties by position")
            << show("[{'trackId': 'a', 'displayOrder': 1}, {'trackId': 'b', 'displayOrder': 'x', 'visualIndex': 5}, {'trackId': 'c', 'displayOrder': 0}]",
                    "[]")
            << "b c a";
        // The tracks are paired with the columns before the sort: p0 belongs to the first column,
        // which has order 1, and so ends up second.
        QTest::newRow("ids from pistes by array position")
            << show("[{'displayOrder': 1}, {'displayOrder': 0}]", "[{'trackId': 'p0'}, {'ID': 'p1'}]") << "p1 p0";
    }
    void collectingSortsByOrder()
    {
        QFETCH(QJsonObject, show);
        QFETCH(QString, order);
        QStringList ids;
        const QList<TrackEntry> entries = collectTrackEntries(show, kTable);
        for (const TrackEntry &entry : entries)
            ids << entry.trackId;
        QCOMPARE(ids.join(' '), order);
        // Each entry carries the track found at its column's array position.
        for (const TrackEntry &entry : entries)
            QCOMPARE(entry.track, arrayValue(objectValue(show, "mixer"), "pistes").at(entry.sourceIndex).toObject());
    }

    // One small merge written out whole: renumbering, the copied track,
    // the missing "pistes" element, cut and padded cells, other keys kept.
    void trackMergeWritesTheWholeTable()
    {
        // The current show has two rows, and that count sets the length of the cells in the
        // result. The keys "x" and "m" stand for content the merge does not know and must carry
        // over.
        const QJsonObject current = json(R"({
            'tableaucue': {'tableCue': {'tableRow': [{'r': 0}, {'r': 1}], 'rowCount': 2, 'columnCount': 1, 'x': 1,
                'tableColumn': [{'type': 2, 'trackId': 'A', 'clips': [{'clip': {'n': 'a0'}}, {}], 'items': [{}, {}]}]}},
            'mixer': {'pistes': [{'trackId': 'A'}], 'm': 1}})");
        // M is neither of a chosen kind nor present in the current show, so it is dropped. L has
        // three clips and one item, to be cut and padded to two. The column of type 64 has neither
        // an id nor a track at its position.
        const QJsonObject source = json(R"({
            'tableaucue': {'tableCue': {'tableRow': [{'r': 's'}],
                'tableColumn': [
                    {'type': 8, 'trackId': 'M', 'visualIndex': 0},
                    {'type': 4, 'trackId': 'L', 'visualIndex': 1, 'track': {'ID': 'L', 'displayOrder': 9, 'g': 1},
                     'clips': [{'clip': {'n': 'l0'}}, {}, {'clip': {'n': 'l2'}}], 'items': [{'text': 't'}]},
                    {'type': 64, 'visualIndex': 2, 'clips': []}]}},
            'mixer': {'pistes': [{'trackId': 'M'}, {'ID': 'L', 'g': 2}]}})");
        // Mask 68 takes the source's light columns, and the current audio column A stays and goes
        // to the end.
        const QJsonObject merged = mergeTracks(current, source, kTable, 68, true);
        // L's copied track gets the new displayOrder 0 in place of 9 and a trackId beside its ID,
        // and so does its element in "pistes". The column of type 64 gains no trackId anywhere,
        // and its new track holds just the position.
        const QJsonObject expected = json(R"({
            'tableaucue': {'tableCue': {'tableRow': [{'r': 0}, {'r': 1}], 'rowCount': 2, 'columnCount': 3, 'x': 1,
                'tableColumn': [
                    {'type': 4, 'trackId': 'L', 'visualIndex': 0, 'logicalIndex': 0, 'displayOrder': 0,
                     'track': {'ID': 'L', 'trackId': 'L', 'displayOrder': 0, 'g': 1},
                     'clips': [{'clip': {'n': 'l0'}}, {}], 'items': [{'text': 't'}, {}]},
                    {'type': 64, 'visualIndex': 1, 'logicalIndex': 1, 'displayOrder': 1, 'clips': [{}, {}], 'items': [{}, {}]},
                    {'type': 2, 'trackId': 'A', 'visualIndex': 2, 'logicalIndex': 2, 'displayOrder': 2,
                     'clips': [{'clip': {'n': 'a0'}}, {}], 'items': [{}, {}]}]}},
            'mixer': {'m': 1, 'pistes': [{'ID': 'L', 'trackId': 'L', 'g': 2, 'displayOrder': 0}, {'displayOrder': 1},
                                         {'trackId': 'A', 'displayOrder': 2}]}})");
        QCOMPARE(compact(merged), compact(expected));
    }

    // The merge walks the source in display order. A column of a chosen kind comes from the
    // source; for another kind the current track with that id takes the place, if there is one.
    // Current tracks that were not placed follow in their own order, except those of a chosen
    // kind, which leave the show.
    void trackMerge_data()
    {
        QTest::addColumn<QJsonObject>("current");
        QTest::addColumn<QJsonObject>("source");
        QTest::addColumn<int>("mask");
        QTest::addColumn<bool>("withClips");
        QTest::addColumn<QString>("columns");
        const QJsonObject current = currentShow();
        const QJsonObject source = sourceShow();
        // With mask 2 the source order L, B, V gives the current L with its own clip l1, then the
        // source's B. V is not chosen and unknown to the current show, so it is skipped. A is
        // audio and leaves, and M follows at the end.
        QTest::newRow("audio with clips: shared L at its source place, B cells padded")
            << current << source << 2 << true << "L:4[-,l1,-] B:2[b0,b1,-] M:8[-,-,m2]";
        QTest::newRow("audio without clips: empty cells")
            << current << source << 2 << false << "L:4[-,l1,-] B:2[-,-,-] M:8[-,-,m2]";
        QTest::newRow("light: the current L replaced, A kept")
            << current << source << 68 << true << "L:4[sl0,-,-] A:2[a0,-,-] M:8[-,-,m2]";
        QTest::newRow("video: surplus cells cut")
            << current << source << 128 << true << "L:4[-,l1,-] V:128[v0,-,v2] A:2[a0,-,-] M:8[-,-,m2]";
        QTest::newRow("all kinds: only MIDI stays")
            << current << source << 198 << true << "L:4[sl0,-,-] B:2[b0,b1,-] V:128[v0,-,v2] M:8[-,-,m2]";
        QTest::newRow("no kind: shared tracks take the source order")
            << current << source << 0 << true << "L:4[-,l1,-] A:2[a0,-,-] M:8[-,-,m2]";
        // Choosing a kind replaces the current tracks of that kind, even by nothing. An empty
        // "tableRow" does not make the source table count as empty as long as it has columns.
        QTest::newRow("a current audio track goes though the source has no audio")
            << current << json(R"({'tableaucue': {'tableCue': {'tableRow': [], 'tableColumn': [{'type': 4, 'trackId': 'L'}]}}})")
            << 2 << true << "L:4[-,l1,-] M:8[-,-,m2]";
        // The source's audio M and the current MIDI M both remain, since an equal id does not make
        // tracks of different kinds the same.
        QTest::newRow("chosen kind shares an id with a current track of another kind")
            << current
            << json(R"({'tableaucue': {'tableCue': {'tableRow': [{}], 'tableColumn': [{'type': 2, 'trackId': 'M', 'clips': [{'clip': {'n': 'x'}}]}]}}})")
            << 2 << true << "M:2[x,-,-] L:4[-,l1,-] M:8[-,-,m2]";
        QTest::newRow("same id, same chosen kind: only the source's, at its place")
            << current
            << json(R"({'tableaucue': {'tableCue': {'tableRow': [{}], 'tableColumn': [{'type': 4, 'trackId': 'L'}, {'type': 2, 'trackId': 'A', 'clips': [{'clip': {'n': 'x'}}]}]}}})")
            << 2 << true << "L:4[-,l1,-] A:2[x,-,-] M:8[-,-,m2]";
        // The source's L finds the current track by id, and the later of the two wins. The first
        // one is not appended afterwards, although its kind was not chosen.
        QTest::newRow("duplicate current ids: the later one is placed, both leave")
            << json(R"({'tableaucue': {'tableCue': {'tableRow': [{}], 'tableColumn': [
                   {'type': 4, 'trackId': 'L', 'clips': [{'clip': {'n': 'first'}}]},
                   {'type': 4, 'trackId': 'L', 'clips': [{'clip': {'n': 'second'}}]},
                   {'type': 8, 'trackId': 'M'}]}}})")
            << json(R"({'tableaucue': {'tableCue': {'tableRow': [], 'tableColumn': [{'type': 8, 'trackId': 'M'}, {'type': 4, 'trackId': 'L'}]}}})")
            << 2 << true << "M:8[-] L:4[second]";
        // A current track is taken once, even when the source repeats its id.
        QTest::newRow("source repeats an id of another kind")
            << current
            << json(R"({'tableaucue': {'tableCue': {'tableRow': [], 'tableColumn': [{'type': 4, 'trackId': 'L'}, {'type': 128, 'trackId': 'L'}]}}})")
            << 2 << true << "L:4[-,l1,-] M:8[-,-,m2]";
        // The id points at the current track of the other kind, not at the
        // chosen-kind track that is replaced anyway.
        QTest::newRow("current id shared across kinds")
            << json(R"({'tableaucue': {'tableCue': {'tableRow': [{}], 'tableColumn': [
                   {'type': 4, 'trackId': 'X', 'clips': [{'clip': {'n': 'light'}}]},
                   {'type': 2, 'trackId': 'X', 'clips': [{'clip': {'n': 'audio'}}]}]}}})")
            << json(R"({'tableaucue': {'tableCue': {'tableRow': [], 'tableColumn': [{'type': 4, 'trackId': 'X'}]}}})")
            << 2 << true << "X:4[light]";
    }
    // Runs one merge per row and checks the column text, the positions, the untouched inputs and
    // the unchanged scene rows.
    void trackMerge()
    {
        QFETCH(QJsonObject, current);
        QFETCH(QJsonObject, source);
        QFETCH(int, mask);
        QFETCH(bool, withClips);
        QFETCH(QString, columns);
        const QString currentText = compact(current);
        const QString sourceText = compact(source);
        // The row count comes from the current show, since importing tracks must not lengthen or
        // shorten the table.
        const int rows = int(arrayValue(objectValue(objectValue(current, "tableaucue"), kTable), "tableRow").size());

        const QJsonObject merged = mergeTracks(current, source, kTable, mask, withClips);
        QCOMPARE(columnsOf(merged), columns);
        checkWrittenBack(merged, rows);
        QCOMPARE(compact(current), currentText);
        QCOMPARE(compact(source), sourceText);
        QCOMPARE(objectValue(objectValue(merged, "tableaucue"), kTable).value("tableRow"),
                 objectValue(objectValue(current, "tableaucue"), kTable).value("tableRow"));
    }

    void trackMergeTakesTracksAndItems()
    {
        // Audio and video are chosen and clips are not. Tracks and items still come from the
        // source; just the clips stay behind.
        const QJsonObject merged = mergeTracks(currentShow(), sourceShow(), kTable, 2 | 128, false);
        QCOMPARE(pisteIds(merged), (QStringList{"L", "B", "V", "M"}));
        const QJsonArray tracks = arrayValue(objectValue(merged, "mixer"), "pistes");
        QCOMPARE(tracks.at(0).toObject().value("gain").toInt(), 0); // the current L's track, with no gain
        QCOMPARE(tracks.at(1).toObject().value("gain").toInt(), 2); // B's from the source
        // V has no element in the source's "pistes", so the merge creates one with the id from the
        // column and its position.
        QCOMPARE(tracks.at(2).toObject(), json("{'trackId': 'V', 'displayOrder': 2}"));
        const QJsonObject b = arrayValue(objectValue(objectValue(merged, "tableaucue"), kTable), "tableColumn")
                                  .at(1)
                                  .toObject();
        // json() accepts objects alone, so the expected array is wrapped in one. The third, empty
        // item is the padding from two source rows to three current ones.
        QCOMPARE(arrayValue(b, "items"), (json("{'a': [{'text': 'ib0'}, {'text': 'ib1'}, {}]}").value("a").toArray()));
        QCOMPARE(objectValue(merged, "mixer").value("master").toInt(), 5);
        QCOMPARE(merged.value("other").toString(), QStringLiteral("kept"));
    }

    // A current column finds its source by trackId first, and by position when the source does not
    // have that id. Either way the types have to be equal. Cells are then replaced for as many
    // rows as both tables have, and the rest stay.
    void clipMerge_data()
    {
        QTest::addColumn<QJsonObject>("current");
        QTest::addColumn<QJsonObject>("source");
        QTest::addColumn<QString>("columns");
        // The current cells c, the source's s; four rows here, two in the source.
        const QJsonObject current = json(R"({'tableaucue': {'tableCue': {'tableRow': [{}, {}, {}],
            'tableColumn': [
                {'type': 2, 'trackId': 'A', 'clips': [{'clip': {'n': 'ca0'}}, {'clip': {'n': 'ca1'}}, {'clip': {'n': 'ca2'}}]},
                {'type': 4, 'trackId': 'L', 'clips': [{'clip': {'n': 'cl0'}}]},
                {'type': 8, 'clips': [{}, {}, {}]}]}}})");
        // A exists in the source but with type 4, so the current audio A keeps its clips although
        // the source has an audio column at position 0. L is unknown there and takes position 1,
        // which has the same type. The column without an id also goes by position.
        QTest::newRow("id of another type: no fall-back to the position")
            << current
            << json(R"({'tableaucue': {'tableCue': {'tableRow': [{}, {}], 'tableColumn': [
                   {'type': 2, 'trackId': 'Z', 'clips': [{'clip': {'n': 'sz0'}}, {'clip': {'n': 'sz1'}}]},
                   {'type': 4, 'trackId': 'A', 'clips': [{'clip': {'n': 'sa0'}}, {'clip': {'n': 'sa1'}}]},
                   {'type': 8, 'clips': [{'clip': {'n': 'sm0'}}]}]}}})")
            << "A:2[ca0,ca1,ca2] L:4[sa0,sa1,-] :8[sm0,-,-]";
        // A takes rows 0 and 1 from the source, so the empty cell clears ca0. The source has just
        // two rows, so its surplus sa2 is ignored and ca2 stays. L has no clips at all in the
        // source, which clears cl0.
        QTest::newRow("by id, out of place; empty source cells replace")
            << current
            << json(R"({'tableaucue': {'tableCue': {'tableRow': [{}, {}], 'tableColumn': [
                   {'type': 8}, {'type': 4, 'trackId': 'L'},
                   {'type': 2, 'trackId': 'A', 'clips': [{}, {'clip': {'n': 'sa1'}}, {'clip': {'n': 'sa2'}}]}]}}})")
            << "A:2[-,sa1,ca2] L:4[-,-,-] :8[-,-,-]";
        // The source column has no id and is matched to A by position. Its empty cells clear ca1
        // and ca2, and s3 in the fourth row is left out.
        QTest::newRow("more source rows: the current row count stays")
            << current
            << json(R"({'tableaucue': {'tableCue': {'tableRow': [{}, {}, {}, {}], 'tableColumn': [
                   {'type': 2, 'clips': [{'clip': {'n': 's0'}}, {}, {}, {'clip': {'n': 's3'}}]}]}}})")
            << "A:2[s0,-,-] L:4[cl0,-,-] :8[-,-,-]";
        // The id ' A' is not 'A', and positions 0 and 1 hold the opposite types, so neither way
        // leads to a match and the clips stay.
        QTest::newRow("ids are matched as stored, not trimmed")
            << current
            << json(R"({'tableaucue': {'tableCue': {'tableRow': [{}], 'tableColumn': [
                   {'type': 4, 'trackId': 'Q'}, {'type': 2, 'trackId': ' A', 'clips': [{'clip': {'n': 's0'}}]}]}}})")
            << "A:2[ca0,ca1,ca2] L:4[cl0,-,-] :8[-,-,-]";
        // L still has a single cell here, which shows that the merge returns before it would pad
        // any columns.
        QTest::newRow("empty source table: unchanged")
            << current << json("{'tableaucue': {'tableCue': {}}}") << "A:2[ca0,ca1,ca2] L:4[cl0] :8[-,-,-]";
    }
    void clipMerge()
    {
        QFETCH(QJsonObject, current);
        QFETCH(QJsonObject, source);
        QFETCH(QString, columns);
        const QString currentText = compact(current);
        const QString sourceText = compact(source);
        const QJsonObject merged = mergeClips(current, source, kTable);
        QCOMPARE(columnsOf(merged), columns);
        // A merge that returns early leaves the show without position keys, so the check applies
        // just to a changed result. The current fixture has three rows in all these cases.
        if (merged != current)
            checkWrittenBack(merged, 3);
        QCOMPARE(compact(current), currentText);
        QCOMPARE(compact(source), sourceText);
    }

    // Importing scene rows replaces "tableRow" and fits the cells of the current columns to the
    // new count: clips are cut from three to two, items padded from one to two, and absent arrays
    // created.
    void sceneRowMerge()
    {
        const QJsonObject current = json(R"({'tableaucue': {'tableCue': {'tableRow': [{'r': 'c0'}, {'r': 'c1'}, {'r': 'c2'}],
            'rowCount': 3, 'columnCount': 7, 'x': 1,
            'tableColumn': [{'type': 2, 'clips': [{'clip': {'n': 'a'}}, {'clip': {'n': 'b'}}, {}], 'items': [{'text': 't'}]},
                            {'type': 4}]}},
            'mixer': {'pistes': [{}]}})");
        // An empty "tableColumn" does not stop the import, because the source has rows.
        const QJsonObject source = json(R"({'tableaucue': {'tableCue': {'tableRow': [{'r': 's0'}, {'r': 's1'}], 'tableColumn': []}}})");
        const QString currentText = compact(current);
        const QString sourceText = compact(source);
        // columnCount stays at 7 although there are two columns, and the mixer gets no position
        // keys: this merge writes the rows, rowCount and the cells, and nothing else.
        const QJsonObject expected = json(R"({'tableaucue': {'tableCue': {'tableRow': [{'r': 's0'}, {'r': 's1'}],
            'rowCount': 2, 'columnCount': 7, 'x': 1,
            'tableColumn': [{'type': 2, 'clips': [{'clip': {'n': 'a'}}, {'clip': {'n': 'b'}}], 'items': [{'text': 't'}, {}]},
                            {'type': 4, 'clips': [{}, {}], 'items': [{}, {}]}]}},
            'mixer': {'pistes': [{}]}})");
        QCOMPARE(compact(mergeSceneRows(current, source, kTable)), compact(expected));
        // The source has no master dock, and for such a show both functions must give the same
        // result.
        QCOMPARE(compact(mergeMasterScenes(current, source, kTable)), compact(expected));
        QCOMPARE(compact(current), currentText);
        QCOMPARE(compact(source), sourceText);
    }

    // Scenes past what a cue table loads are not carried into the show.
    void sceneRowsCutAtTheTableLimit()
    {
        QJsonArray rows;
        // Three rows more than the limit, so a merge without the cut would give a different count.
        for (int i = 0; i < DefaultTable::MaxLoadedRows + 3; ++i)
            rows.append(QJsonObject());
        QJsonObject source = sourceShow();
        // QJsonObject hands out copies, so the changed table has to be put back into its parent
        // and the parent into the show, from the inside out.
        QJsonObject cue = source.value(QStringLiteral("tableaucue")).toObject();
        QJsonObject table = cue.value(kTable).toObject();
        table.insert(QStringLiteral("tableRow"), rows);
        cue.insert(kTable, table);
        source.insert(QStringLiteral("tableaucue"), cue);
        const QJsonObject merged = mergeSceneRows(currentShow(), source, kTable);
        const QJsonObject mergedTable = merged.value(QStringLiteral("tableaucue")).toObject().value(kTable).toObject();
        QCOMPARE(mergedTable.value(QStringLiteral("tableRow")).toArray().size(), DefaultTable::MaxLoadedRows);
        // rowCount has to follow the shortened array and not the number of rows in the source.
        QCOMPARE(mergedTable.value(QStringLiteral("rowCount")).toInt(), DefaultTable::MaxLoadedRows);
    }

    // A table counts as empty when it has no content, sits under another key or is not an object
    // at all. This holds for the current show as well as for the source.
    void emptyTableChangesNothing_data()
    {
        QTest::addColumn<QJsonObject>("current");
        QTest::addColumn<QJsonObject>("source");
        QTest::newRow("empty current table") << json("{'tableaucue': {'tableCue': {}}, 'mixer': {'pistes': [{}]}}")
                                             << sourceShow();
        QTest::newRow("source table elsewhere")
            << currentShow() << json("{'tableaucue': {'other': {'tableRow': [{}], 'tableColumn': [{'type': 2}]}}}");
        QTest::newRow("source without sections") << currentShow() << json("{'tableaucue': 'x'}");
    }
    void emptyTableChangesNothing()
    {
        QFETCH(QJsonObject, current);
        QFETCH(QJsonObject, source);
        // Compared with the whole current show, so even harmless additions such as position keys
        // or padded cells would fail. Mask 198 chooses all track kinds, which would remove most
        // current tracks if the merge went ahead.
        QCOMPARE(mergeTracks(current, source, kTable, 198, true), current);
        QCOMPARE(mergeClips(current, source, kTable), current);
        QCOMPARE(mergeSceneRows(current, source, kTable), current);
    }
};

// The test class is declared in a source file, so the code that moc generates for it is included
// at the end, after the class it refers to.
ORV_TEST_MAIN(TestPartialImport)
#include "tst_partialimport.moc"
