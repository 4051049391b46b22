/*
 * Drives the palette editor window through its named child widgets and compares three things: what
 * the table shows, what the working copy holds, and what the palette manager has stored. Before
 * each test the shared light state is cleared and refilled, and a new window loads the stored
 * palette from it. Edits go through real cell editors, item changes or button clicks. The working
 * copy is read by applying it to a scratch manager, so a test can look at unsaved edits while the
 * stored palette stays as it was.
 */
#include "OrvTest.h"

#include "../CueEditorRig.h"
#include "LogCapture.h"
#include "PatchWindowRig.h"
#include "RelaxedJson.h"
#include "light/model/FixtureGroupManager.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/programmer/LightProgrammer.h"
#include "lightwindows/palettes/PaletteEditorWindow.h"

#include <QCheckBox>
#include <QLoggingCategory>
#include <QEvent>
#include <QGroupBox>
#include <QListWidget>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>

#include <algorithm>
#include <memory>

using namespace Orvalis::Light;
using namespace PatchWindowRig;

namespace {

// Table columns from left to right, 0 to 10. The numbers index the table directly, so a column
// added to or moved in the editor has to be matched here.
enum Column { IdColumn = 0, NameColumn, ParameterColumn, ValueColumn, Dmx8Column, Dmx16Column, UniverseColumn,
              CoarseColumn, FineColumn, ActiveColumn, SourceColumn };

// The first digit differs between the three and equals the user number each fixture gets in
// init(); entryNames() uses that digit to tell the fixtures apart.
const QString Spot1 = QStringLiteral("11111111-1111-1111-1111-111111111111");
const QString Spot2 = QStringLiteral("22222222-2222-2222-2222-222222222222");
const QString Wash = QStringLiteral("33333333-3333-3333-3333-333333333333");
using Cells = QList<QPair<int, int>>; // row, column

const QString StoredUuid = QStringLiteral("pal-stored");

// "Wash" mode "4ch": Dimmer 1, Red 2, Green 3, Blue 4.
FixtureDefinition washDefinition()
{
    return FixtureDefinition::fromJson(parse(R"({
      'id': 'acme::wash', 'manufacturer': 'Acme', 'model': 'Wash',
      'modes': [{'name': '4ch', 'footprint': 4, 'channels': [{}, {}, {}, {}],
                 'parameters': [{'type': 'Dimmer', 'name': 'Dimmer', 'coarseChannel': 1},
                                {'type': 'Red', 'name': 'Red', 'coarseChannel': 2},
                                {'type': 'Green', 'name': 'Green', 'coarseChannel': 3},
                                {'type': 'Blue', 'name': 'Blue', 'coarseChannel': 4}]}]})"));
}

// A spot record with its maker and model, as the patch window makes them.
FixtureInstance spot(const QString &uuid, int userNumber, int universe, int address, const QString &name)
{
    FixtureInstance fixture = spotFixture(uuid, userNumber, universe, address, name);
    fixture.manufacturer = QStringLiteral("Acme");
    fixture.model = QStringLiteral("Spot");
    return fixture;
}

// The defaults give an active entry without a source, which leaves its source cell free for the
// editor's own messages.
LightPaletteEntry paletteEntry(const QString &fixtureUuid, const QString &parameter, double value,
                               bool active = true, const QString &source = QString())
{
    LightPaletteEntry entry;
    entry.fixtureUuid = fixtureUuid;
    entry.parameterName = parameter;
    entry.normalizedValue = value;
    entry.active = active;
    entry.source = source;
    return entry;
}

// Gives each entry as the first character of its fixture uuid and its parameter, in palette order:
// Pan on the first spot becomes "1:Pan". One comparison thus checks the fixtures, the names and
// the order together.
QStringList entryNames(const LightPalette &palette)
{
    QStringList names;
    for (const LightPaletteEntry &entry : palette.entries)
        names.append(entry.fixtureUuid.left(1) + QLatin1Char(':') + entry.parameterName);
    return names;
}

} // namespace

// The palette editor on the light controller's patch, programmer and
// palettes: spots 1 and 2 (user numbers 1 and 2, at 1/1 and 1/10), a wash
// (user number 3, at 2/1), and the group "Front"
// of both spots. Every test starts from a stored Position palette.
class TestPaletteEditorWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<PaletteEditorWindow> editor;
    // Owned by the window and fetched again in init(), because each test gets a new window and the
    // old pointer dies with the old one.
    QTableWidget *table = nullptr;
    QString frontGroup;

    // Palettes, programmer and patch hang on one controller instance that outlives a test.
    // Whatever a test leaves there would reach the next one if init() and cleanup() did not clear
    // it.
    LightPaletteManager *palettes() const { return LightController::instance()->paletteManager(); }
    LightProgrammer *programmer() const { return LightController::instance()->programmer(); }

    template<typename T>
    T *child(const char *name) const
    {
        return namedChild<T>(editor.get(), name);
    }
    void click(const char *name) const { child<QPushButton>(name)->click(); }
    QString cell(int row, int column) const
    {
        const QTableWidgetItem *item = table->item(row, column);
        return item ? item->text() : QStringLiteral("<none>");
    }

    // Spot 1: Dimmer 0.25 and Pan 0.5 (inactive, source "Cue 3"); spot 2 Dimmer 0.75.
    LightPalette storedPalette() const
    {
        LightPalette palette;
        palette.uuid = StoredUuid;
        palette.name = QStringLiteral("Stage left");
        palette.type = LightPaletteType::Position;
        palette.entries = {paletteEntry(Spot1, QStringLiteral("Dimmer"), 0.25),
                           paletteEntry(Spot1, QStringLiteral("Pan"), 0.5, false, QStringLiteral("Cue 3")),
                           paletteEntry(Spot2, QStringLiteral("Dimmer"), 0.75)};
        return palette;
    }

    void store(const LightPalette &palette) { QVERIFY(palettes()->addPalette(palette)); }

    // An item view puts its open editor into the viewport as a child. A closed one is hidden first
    // and deleted later, so hidden editors are passed over and null means that no cell is being
    // edited.
    QLineEdit *cellEditor() const
    {
        for (QLineEdit *edit : table->viewport()->findChildren<QLineEdit *>()) {
            if (edit->isVisible())
                return edit;
        }
        return nullptr;
    }

    // Edits one cell as a user would: open the editor, replace the whole text, press Return. The
    // old selection is cleared first, because a change to a selected cell goes to the other
    // selected cells of its column as well.
    void typeInto(int row, int column, const QString &text)
    {
        table->clearSelection();
        table->setCurrentCell(row, column);
        table->editItem(table->item(row, column));
        QVERIFY(cellEditor());
        cellEditor()->selectAll();
        QTest::keyClicks(cellEditor(), text);
        QTest::keyClick(cellEditor(), Qt::Key_Return);
        // Closing the editor takes a turn of the event loop. Reading the table before that could
        // still show the state from before the edit.
        QTRY_VERIFY(!cellEditor());
        QCoreApplication::processEvents(); // the rebuild that waited for the editor
    }

    // Selects those cells and types the text over them through the batch entry.
    void typeOverSelection(const Cells &cells, const QString &text)
    {
        table->clearSelection();
        for (const auto &[row, column] : cells)
            table->item(row, column)->setSelected(true);
        // NoUpdate moves the current cell without touching the selection just built; the plain
        // call would reduce it to this one cell. The first cell of the list becomes the one where
        // typing starts.
        table->setCurrentItem(table->item(cells.first().first, cells.first().second), QItemSelectionModel::NoUpdate);
        table->setFocus();
        // The first key goes to the table and opens the entry; the remaining characters go to the
        // entry itself. For "FULL" that is F to the table, then "ULL". The function returns right
        // after Return, so callers poll for the result.
        QTest::keyClick(table, text.at(0).toLatin1());
        QLineEdit *entry = cellEditor();
        QVERIFY(entry);
        QTest::keyClicks(entry, text.mid(1));
        QTest::keyClick(entry, Qt::Key_Return);
    }

    // The working copy as Apply stores it, without touching the stored one.
    LightPalette working()
    {
        // Apply writes to whichever manager is set, so a scratch one is set for a single click.
        // The real one goes back before the scratch manager is destroyed at the end of this
        // function. Each call starts with an empty scratch manager, so its first palette is the
        // one just applied; if Apply stored nothing, the result is a default palette.
        LightPaletteManager scratch;
        editor->setPaletteManager(&scratch);
        click("btnPaletteEditorApply");
        editor->setPaletteManager(palettes());
        return scratch.palettes().value(0);
    }

private slots:
    // The order matters: fixtures exist before they join the group, and the palette is stored
    // before the window loads it. The window gets its manager before loadPalette(), which refuses
    // to load without one. It is shown at the end because the visibility checks and the cell
    // editors need a visible window.
    void init()
    {
        clearLightState();
        // The markup in this name, and in the group's name below, has to turn up letter for letter
        // in the table and the combos.
        QVERIFY(patch()->insertFixture(spot(Spot1, 1, 1, 1, QStringLiteral("<b>Spot</b> one"))));
        // Without a name of its own this spot is listed by maker and model, which the fixture
        // combo shows as "2 - Acme - Spot".
        QVERIFY(patch()->insertFixture(spot(Spot2, 2, 1, 10, QString())));
        FixtureInstance wash = spot(Wash, 3, 2, 1, QStringLiteral("Wash"));
        // Replaces the spot definition that spot() started from, and takes the id from the new one
        // so that the two agree.
        wash.definition = washDefinition();
        wash.fixtureDefinitionId = wash.definition.id;
        wash.model = QStringLiteral("Wash");
        QVERIFY(patch()->insertFixture(wash));
        frontGroup = patch()->groupManager()->createGroup(QStringLiteral("Front & <i>centre</i>"), QString(), 1,
                                                          QString());
        patch()->groupManager()->addFixtureToGroup(frontGroup, Spot1);
        patch()->groupManager()->addFixtureToGroup(frontGroup, Spot2);
        store(storedPalette());

        editor = std::make_unique<PaletteEditorWindow>();
        editor->setPaletteManager(palettes());
        editor->setPatch(patch());
        editor->setProgrammer(programmer());
        table = child<QTableWidget>("paletteEditorEntries");
        editor->loadPalette(StoredUuid);
        editor->show();
    }

    void cleanup()
    {
        // The window goes first, while the patch, programmer and manager it was given still hold
        // their state.
        editor.reset();
        clearLightState();
    }

    // The table shows each entry with its patch resolution; an entry that
    // does not resolve says why, and without a patch every row says so.
    void showsEntriesAgainstThePatch()
    {
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->columnCount(), 11);
        const QStringList row1{cell(1, IdColumn), cell(1, NameColumn), cell(1, ParameterColumn),
                               cell(1, ValueColumn), cell(1, Dmx8Column), cell(1, Dmx16Column),
                               cell(1, UniverseColumn), cell(1, CoarseColumn), cell(1, FineColumn),
                               cell(1, SourceColumn)};
        // Pan is at 0.5: times 255 is 127.5, shown as 128, and times 65535 is 32767.5, shown as
        // 32768. The spot starts at address 1, so channels 3 and 4 are also the addresses 3 and 4.
        QCOMPARE(row1, (QStringList{"1", "<b>Spot</b> one", "Pan", "50 %", "128", "32768", "1", "3", "4", "Cue 3"}));
        QCOMPARE(table->item(1, ActiveColumn)->checkState(), Qt::Unchecked);
        QCOMPARE(table->item(0, ActiveColumn)->checkState(), Qt::Checked);
        // The second spot starts at address 10 and its Dimmer is the first channel, so the coarse
        // address is 10 itself. The dash stands for a parameter without a fine channel.
        QCOMPARE(cell(2, CoarseColumn), QStringLiteral("10"));
        QCOMPARE(cell(2, FineColumn), QStringLiteral("-"));
        QCOMPARE(cell(0, SourceColumn), QString());
        for (int column : {IdColumn, NameColumn, Dmx8Column, Dmx16Column, UniverseColumn, CoarseColumn, FineColumn,
                           SourceColumn})
            QVERIFY(!(table->item(0, column)->flags() & Qt::ItemIsEditable));
        QVERIFY(table->item(0, ParameterColumn)->flags() & Qt::ItemIsEditable);
        QVERIFY(table->item(0, ValueColumn)->flags() & Qt::ItemIsEditable);
        // Compared as a whole, so the check box cell must be tickable and at the same time not
        // open a text editor.
        QCOMPARE(table->item(0, ActiveColumn)->flags(),
                 Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);

        // An entry whose fixture is gone, then no patch at all.
        LightPalette palette = storedPalette();
        // No fixture in the patch has this uuid. Its id and address cells become dashes, and its
        // empty source leaves room for the reason, of which just the presence is checked.
        palette.entries.append(paletteEntry(QStringLiteral("gone"), QStringLiteral("Dimmer"), 1.0));
        store(palette);
        editor->loadPalette(StoredUuid);
        QCOMPARE(cell(3, IdColumn), QStringLiteral("-"));
        QCOMPARE(cell(3, UniverseColumn), QStringLiteral("-"));
        QVERIFY(!cell(3, SourceColumn).isEmpty());
        editor->setPatch(nullptr);
        // The message fills a source cell that would be empty. Row 1 has a source of its own, "Cue
        // 3", and keeps showing it even though it does not resolve either.
        QCOMPARE(cell(0, SourceColumn), QStringLiteral("No patch"));
        QCOMPARE(cell(1, SourceColumn), QStringLiteral("Cue 3"));
        QCOMPARE(cell(0, IdColumn), QStringLiteral("-"));
        QCOMPARE(cell(0, CoarseColumn), QStringLiteral("-"));
    }

    void typingAValue_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        QTest::addColumn<QStringList>("shown"); // Value %, DMX 8, DMX 16
        // The value is typed as a percentage and kept from 0 to 1, so 150 ends at 1.0 and -5 at
        // 0.0. The DMX cells come from the exact value, not from the rounded percentage: 12.5
        // shows as 13 %, but 0.125 times 255 is 31.875, hence 32, and times 65535 is 8191.875,
        // hence 8192.
        QTest::newRow("50") << "50" << 0.5 << QStringList{"50 %", "128", "32768"};
        QTest::newRow("150 %") << "150 %" << 1.0 << QStringList{"100 %", "255", "65535"};
        QTest::newRow("-5") << "-5" << 0.0 << QStringList{"0 %", "0", "0"};
        QTest::newRow("12.5%") << "12.5%" << 0.125 << QStringList{"13 %", "32", "8192"};
        // The value stays at the stored 0.25, so the DMX cells still show 64 and 16384 beside the
        // word that was typed.
        QTest::newRow("a word") << "half" << 0.25 << QStringList{"half", "64", "16384"};
    }

    // A typed "Value %" is read as a percentage; a word changes nothing and
    // stays in the cell until the next refresh. The stored palette waits for Apply.
    void typingAValue()
    {
        QFETCH(QString, typed);
        QFETCH(double, value);
        QFETCH(QStringList, shown);
        typeInto(0, ValueColumn, typed);
        // working() runs before the cells are read, so the last data row also requires that Apply
        // and the change of manager leave the typed word where it is.
        QCOMPARE(working().entries.at(0).normalizedValue, value);
        QCOMPARE((QStringList{cell(0, ValueColumn), cell(0, Dmx8Column), cell(0, Dmx16Column)}), shown);
        // The stored entry still has its old value although Apply was clicked, because that click
        // went to the scratch manager.
        QCOMPARE(palettes()->palette(StoredUuid).entries.at(0).normalizedValue, 0.25);
        QCOMPARE(working().entries.at(2).normalizedValue, 0.75);
    }

    // A change to one of several selected cells of its column goes to all of
    // them; a changed cell outside the selection changes its own row only.
    void editsEverySelectedCellOfTheColumn()
    {
        table->clearSelection();
        table->item(0, ValueColumn)->setSelected(true);
        table->item(2, ValueColumn)->setSelected(true);
        // A selected cell in another column must not draw its row into the change: row 1 keeps its
        // value of 0.5 and its inactive state.
        table->item(1, ActiveColumn)->setSelected(true);
        // Changing the item directly sends the same item signal as a finished cell editor, without
        // opening one.
        table->item(0, ValueColumn)->setText(QStringLiteral("40"));
        LightPalette palette = working();
        QCOMPARE(palette.entries.at(0).normalizedValue, 0.4);
        QCOMPARE(palette.entries.at(1).normalizedValue, 0.5);
        QCOMPARE(palette.entries.at(2).normalizedValue, 0.4);
        QVERIFY(!palette.entries.at(1).active);

        table->clearSelection();
        table->item(0, ActiveColumn)->setSelected(true);
        table->item(2, ActiveColumn)->setSelected(true);
        table->item(0, ActiveColumn)->setCheckState(Qt::Unchecked);
        palette = working();
        // Row 1 was inactive from the start, so the change shows in rows 0 and 2, both active
        // until now.
        QCOMPARE((QList<bool>{palette.entries.at(0).active, palette.entries.at(1).active,
                              palette.entries.at(2).active}),
                 (QList<bool>{false, false, false}));

        table->clearSelection();
        table->item(0, ValueColumn)->setSelected(true);
        table->item(2, ValueColumn)->setSelected(true);
        // Row 1 is not part of the selection, so 10 goes to this row alone and the two selected
        // rows stay at 0.4.
        table->item(1, ValueColumn)->setText(QStringLiteral("10"));
        palette = working();
        QCOMPARE((QList<double>{palette.entries.at(0).normalizedValue, palette.entries.at(1).normalizedValue,
                                palette.entries.at(2).normalizedValue}),
                 (QList<double>{0.4, 0.1, 0.4}));
    }

    void batchValues_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<double>>("values");
        // The three numbers are the entries in palette order. The batch covers rows 0 and 2, so
        // the middle one stays at 0.5 in each data row. The words for full and zero are read
        // without regard to case, and a word that is no value leaves all three as stored.
        QTest::newRow("FULL") << "FULL" << QList<double>{1.0, 0.5, 1.0};
        QTest::newRow("zero") << "zero" << QList<double>{0.0, 0.5, 0.0};
        QTest::newRow("30") << "30" << QList<double>{0.3, 0.5, 0.3};
        QTest::newRow("a word") << "warm" << QList<double>{0.25, 0.5, 0.75};
    }

    // A batch over "Value %", "Active" and read-only cells writes the
    // "Value %" cells only; a value that does not read writes nothing.
    void batchValues()
    {
        QFETCH(QString, typed);
        QFETCH(QList<double>, values);
        // Row 1 takes part with its "Active" and DMX cells, row 0 also with its id cell. None of
        // these may change, which the checks on the middle value, the active flag and the entry
        // names confirm.
        typeOverSelection({{0, ValueColumn}, {2, ValueColumn}, {1, ActiveColumn}, {1, Dmx8Column}, {0, IdColumn}},
                          typed);
        // The batch is finished from the event loop, so the cell is polled. 0.3 has to show as "30
        // %".
        QTRY_COMPARE(cell(0, ValueColumn), QStringLiteral("%1 %").arg(qRound(values.at(0) * 100)));
        const LightPalette palette = working();
        QList<double> got;
        for (const LightPaletteEntry &entry : palette.entries)
            got.append(entry.normalizedValue);
        QCOMPARE(got, values);
        QVERIFY(!palette.entries.at(1).active);
        QCOMPARE(entryNames(palette), (QStringList{"1:Dimmer", "1:Pan", "2:Dimmer"}));
    }

    // Parameters renamed by a batch are made canonical and merged once the
    // batch is through, the later entry winning.
    void batchRenameMergesAfterTheBatch()
    {
        // Both entries of the first spot get the same name: Dimmer at 0.25 and Pan at 0.5,
        // inactive. Merged while the batch still runs, the rows would shift under the cells not
        // yet written; afterwards one Tilt entry is left with Pan's value and state, and three
        // rows become two.
        typeOverSelection({{0, ParameterColumn}, {1, ParameterColumn}}, QStringLiteral("tilt"));
        QTRY_COMPARE(table->rowCount(), 2);
        const LightPalette palette = working();
        QCOMPARE(entryNames(palette), (QStringList{"1:Tilt", "2:Dimmer"}));
        QCOMPARE(palette.entries.at(0).normalizedValue, 0.5);
        QVERIFY(!palette.entries.at(0).active);
    }

    void renamingAParameter_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<double>>("values");
        // "intensity" counts as the same parameter as Dimmer, so Pan's row merges with the Dimmer
        // entry. The result stands in row 0, keeps the name as typed and has Pan's value of 0.5.
        QTest::newRow("onto another entry of the fixture")
            << 1 << "intensity" << QStringList{"1:intensity", "2:Dimmer"} << QList<double>{0.5, 0.75};
        // The blanks are cut and the typed case stays. The entry meets its own key here and must
        // not be merged with itself, which would lose a row.
        QTest::newRow("onto its own key") << 0 << " dimmer " << QStringList{"1:dimmer", "1:Pan", "2:Dimmer"}
                                          << QList<double>{0.25, 0.5, 0.75};
        QTest::newRow("a free name") << 0 << "Zoom" << QStringList{"1:Zoom", "1:Pan", "2:Dimmer"}
                                     << QList<double>{0.25, 0.5, 0.75};
        // A name of blanks is no name, so the edit is dropped and Pan stays.
        QTest::newRow("an empty name") << 1 << "  " << QStringList{"1:Dimmer", "1:Pan", "2:Dimmer"}
                                       << QList<double>{0.25, 0.5, 0.75};
    }

    // Renaming onto a parameter the fixture already holds leaves one entry,
    // at the other's place, with the edited row's values.
    void renamingAParameter()
    {
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        QFETCH(QList<double>, values);
        typeInto(row, ParameterColumn, typed);
        const LightPalette palette = working();
        QCOMPARE(entryNames(palette), names);
        QList<double> got;
        for (const LightPaletteEntry &entry : palette.entries)
            got.append(entry.normalizedValue);
        QCOMPARE(got, values);
        QCOMPARE(table->rowCount(), int(names.size()));
        // True for the merging data row alone. The flag and the source have to come from the
        // edited Pan entry too, not from the Dimmer entry whose place it takes.
        if (row == 1 && names.size() == 2) {
            QVERIFY(!palette.entries.at(0).active);
            QCOMPARE(palette.entries.at(0).source, QStringLiteral("Cue 3"));
        }
    }

    // "Add Entry" for a fixture replaces its entry in place; for a group it
    // adds one entry per member, each carrying the group.
    void addsEntriesForAFixtureOrAGroup()
    {
        auto *source = child<QComboBox>("paletteEditorEntrySource");
        auto *fixture = child<QComboBox>("paletteEditorEntryFixture");
        auto *group = child<QComboBox>("paletteEditorEntryGroup");
        auto *parameter = child<QComboBox>("paletteEditorEntryParameter");
        auto *value = child<QSpinBox>("paletteEditorEntryValue");
        QCOMPARE(entries(fixture), (QStringList{"1 - <b>Spot</b> one", "2 - Acme - Spot", "3 - Wash"}));
        QCOMPARE(entries(group), QStringList{"Front & <i>centre</i>"});
        QCOMPARE(entries(parameter).mid(0, 3), (QStringList{"Dimmer", "Shutter", "Pan"}));

        // The spin box works in percent, so 60 becomes 0.6 in the entry.
        value->setValue(60);
        parameter->setCurrentText(QStringLiteral("Dimmer"));
        click("btnPaletteEditorAddEntry");
        LightPalette palette = working();
        QCOMPARE(entryNames(palette), (QStringList{"1:Dimmer", "1:Pan", "2:Dimmer"}));
        QCOMPARE(palette.entries.at(0).normalizedValue, 0.6);
        QCOMPARE(palette.entries.at(0).source, QStringLiteral("PaletteEditor"));
        QCOMPARE(palette.entries.at(0).fixtureId, 1); // stamped from the patch

        source->setCurrentText(QStringLiteral("Group"));
        QCOMPARE(entries(parameter).mid(0, 3), (QStringList{"Dimmer", "Shutter", "Pan"}));
        parameter->setCurrentText(QStringLiteral("Shutter"));
        value->setValue(100);
        click("btnPaletteEditorAddEntry");
        palette = working();
        // Neither spot had a Shutter entry, so both are appended at the end, in the order in which
        // the fixtures joined the group. The three entries before them keep their places.
        QCOMPARE(entryNames(palette), (QStringList{"1:Dimmer", "1:Pan", "2:Dimmer", "1:Shutter", "2:Shutter"}));
        for (int i : {3, 4}) {
            QCOMPARE(palette.entries.at(i).groupUuid, frontGroup);
            QCOMPARE(palette.entries.at(i).groupName, QStringLiteral("Front & <i>centre</i>"));
            QCOMPARE(palette.entries.at(i).normalizedValue, 1.0);
        }
        QCOMPARE(cell(3, NameColumn), QStringLiteral("<b>Spot</b> one"));

        // The choices made above are still in the form, but without a patch they lead to no entry,
        // so the count stays at five.
        editor->setPatch(nullptr);
        click("btnPaletteEditorAddEntry");
        QCOMPARE(table->rowCount(), 5);
    }

    void removesTheRowsOfTheSelectedCells_data()
    {
        QTest::addColumn<Cells>("cells");
        QTest::addColumn<QStringList>("names");
        // Three selected cells in one row have to remove that row once. Counting cells instead of
        // rows would take other entries along.
        QTest::newRow("three cells of one row")
            << Cells{{1, IdColumn}, {1, ValueColumn}, {1, ActiveColumn}}
            << QStringList{"1:Dimmer", "2:Dimmer"};
        // Removing row 0 moves the later rows up by one, so row 2 has to be found by its old
        // position. The entry between them is what must be left.
        QTest::newRow("two rows") << Cells{{0, SourceColumn}, {2, ParameterColumn}}
                                  << QStringList{"1:Pan"};
        QTest::newRow("nothing") << Cells{} << QStringList{"1:Dimmer", "1:Pan", "2:Dimmer"};
    }

    void removesTheRowsOfTheSelectedCells()
    {
        QFETCH(Cells, cells);
        QFETCH(QStringList, names);
        table->clearSelection();
        for (const auto &[row, column] : cells)
            table->item(row, column)->setSelected(true);
        click("btnPaletteEditorRemoveSelected");
        QCOMPARE(entryNames(working()), names);
        QCOMPARE(palettes()->palette(StoredUuid).entries.size(), 3);
    }

    // "Clear Palette" empties the working copy only; Revert brings back the
    // stored palette.
    void clearThenRevertRestores()
    {
        // The name is changed as well, so that Revert has to restore the form fields and not just
        // the entries.
        child<QLineEdit>("paletteEditorName")->setText(QStringLiteral("Renamed"));
        click("btnPaletteEditorClear");
        QCOMPARE(table->rowCount(), 0);
        QCOMPARE(palettes()->palette(StoredUuid).entries.size(), 3);
        click("btnPaletteEditorRevert");
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(child<QLineEdit>("paletteEditorName")->text(), QStringLiteral("Stage left"));
        QCOMPARE(entryNames(working()), (QStringList{"1:Dimmer", "1:Pan", "2:Dimmer"}));
    }

    // Apply on a new palette gives it one uuid; the second Apply updates it.
    void applyTwiceOnANewPaletteMakesOneUuid()
    {
        // A second window without a loaded palette. It shows "(new)" until its first Apply gives
        // it a uuid.
        PaletteEditorWindow fresh;
        fresh.setPaletteManager(palettes());
        QCOMPARE(namedChild<QLabel>(&fresh, "paletteEditorUuid")->text(), QStringLiteral("(new)"));
        // Both spies are set up before the first Apply. One created and one changed signal after
        // two clicks show that the second click updated the palette instead of adding another.
        QSignalSpy created(palettes(), &LightPaletteManager::paletteCreated);
        QSignalSpy changed(palettes(), &LightPaletteManager::paletteChanged);
        namedChild<QLineEdit>(&fresh, "paletteEditorName")->setText(QStringLiteral("  Blue wash "));
        namedChild<QPushButton>(&fresh, "btnPaletteEditorApply")->click();
        const QString uuid = fresh.paletteUuid();
        QVERIFY(!uuid.isEmpty());
        // QUuid writes braces around its text unless told otherwise; the uuid kept here must come
        // without them.
        QVERIFY(!uuid.startsWith(QLatin1Char('{')));
        QCOMPARE(namedChild<QLabel>(&fresh, "paletteEditorUuid")->text(), uuid);
        namedChild<QPushButton>(&fresh, "btnPaletteEditorApply")->click();
        QCOMPARE(fresh.paletteUuid(), uuid);
        QCOMPARE(created.size(), 1);
        QCOMPARE(changed.size(), 1);
        // The palette stored by init() and the new one.
        QCOMPARE(palettes()->palettes().size(), 2);
        QCOMPARE(palettes()->palette(uuid).name, QStringLiteral("Blue wash"));
        QVERIFY(palettes()->palette(uuid).updatedAt.isValid());
    }

    void offersEveryType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("customShown");
        for (int type = 0; type <= 7; ++type)
            QTest::addRow("%s", qPrintable(LightPalette::typeName(LightPaletteType(type))))
                << type << (type == 7);
        // A number beyond the last type, as a damaged show could hold, is shown and stored as
        // Custom, which is index 7.
        QTest::newRow("out of range") << 12 << true;
    }

    // The "Type" combo offers All; a palette keeps its type through the form,
    // Apply and the Programmer buttons.
    void offersEveryType()
    {
        QFETCH(int, type);
        QFETCH(bool, customShown);
        auto *combo = child<QComboBox>("paletteEditorType");
        QCOMPARE(entries(combo),
                 (QStringList{"All", "Color", "Position", "Beam", "Gobo", "Dimmer", "Strobe", "Custom"}));
        LightPalette palette = storedPalette();
        palette.type = LightPaletteType(type);
        store(palette);
        editor->loadPalette(StoredUuid);
        const int expected = type <= 7 ? type : 7;
        QCOMPARE(combo->currentIndex(), expected);
        // isVisible() is true only when the parents are visible too, which works here because
        // init() shows the window.
        QCOMPARE(child<QGroupBox>("paletteEditorCustomBox")->isVisible(), customShown);
        click("btnPaletteEditorApply");
        QCOMPARE(int(palettes()->palette(StoredUuid).type), expected);
        // Both buttons put new entries into the working copy. The type picked in the form has to
        // survive that, and the second Apply shows whether it did.
        click("btnPaletteEditorReplaceFromProgrammer");
        click("btnPaletteEditorMergeFromProgrammer");
        click("btnPaletteEditorApply");
        QCOMPARE(int(palettes()->palette(StoredUuid).type), expected);

        // Switches to the other side of the rule: from Custom to All, which hides the box, and
        // from any other type to Custom, which shows it.
        combo->setCurrentIndex(type == 7 ? 0 : 7);
        QCOMPARE(child<QGroupBox>("paletteEditorCustomBox")->isVisible(), type != 7);
        click("btnPaletteEditorApply");
        QCOMPARE(int(palettes()->palette(StoredUuid).type), type == 7 ? 0 : 7);
    }

    // A fixture number, a fixture type and custom parameters that the patch
    // does not offer stay checked and survive Apply, in their order, until
    // the operator unchecks them.
    void unpatchedChoicesSurviveApply()
    {
        LightPalette palette = storedPalette();
        palette.scope = LightPaletteScope::FixtureIds;
        // Deliberately not sorted, and 99 is not in the patch. The list below shows the numbers
        // sorted, so an Apply that read them back in list order would give 1, 2, 99.
        palette.fixtureIds = {2, 99, 1};
        palette.fixtureTypeId = QStringLiteral("ghost::type");
        palette.customParameters = {QStringLiteral("Pan"), QStringLiteral("Smoke & Haze"), QStringLiteral("Shutter")};
        // Eight digits put alpha first, so this is a half transparent red. The alpha has to get
        // through the text field and back.
        palette.color = QColor(QStringLiteral("#80ff0000"));
        palette.notes = QStringLiteral(" keep ");
        store(palette);
        editor->loadPalette(StoredUuid);

        auto *list = child<QListWidget>("paletteEditorFixtures");
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items.append(list->item(i)->text() + (list->item(i)->checkState() == Qt::Checked ? " [x]" : ""));
        QCOMPARE(items, (QStringList{"1 - Acme Spot [x]", "2 - Acme Spot [x]", "3 - Acme Wash",
                                     "99 - (not patched) [x]"}));
        auto *types = child<QComboBox>("paletteEditorFixtureType");
        QCOMPARE(entries(types), (QStringList{"(select fixture type)", "Acme Spot", "Acme Wash", "ghost::type"}));
        QCOMPARE(types->currentText(), QStringLiteral("ghost::type"));
        QStringList checks;
        for (QCheckBox *check : child<QGroupBox>("paletteEditorCustomBox")->findChildren<QCheckBox *>())
            checks.append(check->text() + (check->isChecked() ? " [x]" : ""));
        // A check box takes a single ampersand as the mark for a shortcut key, so the text has it
        // doubled. The stored name keeps one, as the comparison after Apply shows.
        QVERIFY(checks.contains(QStringLiteral("Smoke && Haze [x]")));
        QVERIFY(checks.contains(QStringLiteral("Pan [x]")));
        QVERIFY(checks.contains(QStringLiteral("Dimmer")));
        QCOMPARE(child<QLineEdit>("paletteEditorColor")->text(), QStringLiteral("#80ff0000"));

        click("btnPaletteEditorApply");
        LightPalette stored = palettes()->palette(StoredUuid);
        QCOMPARE(stored.fixtureIds, (QList<int>{2, 99, 1}));
        QCOMPARE(stored.fixtureTypeId, QStringLiteral("ghost::type"));
        QCOMPARE(stored.customParameters, palette.customParameters);
        QCOMPARE(stored.color, palette.color);
        QCOMPARE(stored.notes, QStringLiteral(" keep "));
        QCOMPARE(int(stored.scope), int(LightPaletteScope::FixtureIds));

        // Unchecking is how they go.
        list->item(3)->setCheckState(Qt::Unchecked);
        list->item(2)->setCheckState(Qt::Checked);
        // Index 0 is the "(select fixture type)" line, which stands for no type and is stored as
        // an empty id.
        types->setCurrentIndex(0);
        for (QCheckBox *check : child<QGroupBox>("paletteEditorCustomBox")->findChildren<QCheckBox *>()) {
            if (check->text() == QLatin1String("Smoke && Haze"))
                check->setChecked(false);
        }
        child<QComboBox>("paletteEditorScope")->setCurrentIndex(0);
        click("btnPaletteEditorApply");
        stored = palettes()->palette(StoredUuid);
        // The kept numbers stay in their old order and a newly checked one goes to the end: 2, 99,
        // 1 loses 99 and gains 3. The list is stored even though the scope is now Global.
        QCOMPARE(stored.fixtureIds, (QList<int>{2, 1, 3}));
        QCOMPARE(stored.fixtureTypeId, QString());
        QCOMPARE(stored.customParameters, (QStringList{"Pan", "Shutter"}));
        QCOMPARE(int(stored.scope), int(LightPaletteScope::Global));
    }

    void showsTheScopePanels_data()
    {
        QTest::addColumn<int>("scope");
        QTest::addColumn<QList<bool>>("shown"); // box, fixtures, fixture type
        QTest::newRow("Global") << 0 << QList<bool>{false, false, false};
        QTest::newRow("Fixtures") << 1 << QList<bool>{true, true, false};
        QTest::newRow("Fixture Type") << 2 << QList<bool>{true, false, true};
        // A scope the editor does not know shows the same as Global: no panel at all, rather than
        // one that does not fit.
        QTest::newRow("unknown") << 5 << QList<bool>{false, false, false};
    }

    void showsTheScopePanels()
    {
        QFETCH(int, scope);
        QFETCH(QList<bool>, shown);
        LightPalette palette = storedPalette();
        palette.scope = LightPaletteScope(scope);
        store(palette);
        editor->loadPalette(StoredUuid);
        auto *box = child<QGroupBox>("paletteEditorScopeBox");
        // The list and the combo lie in the box's part of the form, and the checks ask for what is
        // really on screen, so each scope gives one exact pattern of three flags.
        QCOMPARE((QList<bool>{box->isVisible(), child<QListWidget>("paletteEditorFixtures")->isVisible(),
                              child<QComboBox>("paletteEditorFixtureType")->isVisible()}),
                 shown);
    }

    // Merge on a palette with a uuid adds the Programmer's values the type
    // accepts, replacing those of the same key in place; Load and Replace
    // take them instead of the entries; Merge without uuid acts as Load.
    void takesValuesFromTheProgrammer()
    {
        // Two values for two types: the stored palette is a Position palette and takes Pan but not
        // Red. After the merge Pan goes from 0.5 to 0.9 in its old place, turns active and has the
        // Programmer as its source.
        programmer()->setParameterImmediate(Spot1, QStringLiteral("Pan"), 0.9, QStringLiteral("test"));
        programmer()->setParameterImmediate(Wash, QStringLiteral("Red"), 0.2, QStringLiteral("test"));
        click("btnPaletteEditorMergeFromProgrammer");
        LightPalette palette = working();
        QCOMPARE(palette.uuid, StoredUuid);
        QCOMPARE(entryNames(palette), (QStringList{"1:Dimmer", "1:Pan", "2:Dimmer"}));
        QCOMPARE(palette.entries.at(1).normalizedValue, 0.9);
        QVERIFY(palette.entries.at(1).active);
        QCOMPARE(palette.entries.at(1).source, QStringLiteral("Programmer"));

        // With All both Programmer values are accepted. Load replaces the entries instead of
        // adding to them, so the two Dimmer entries go and Pan and Red are the two that remain,
        // while uuid and name stay.
        child<QComboBox>("paletteEditorType")->setCurrentIndex(0); // All
        click("btnPaletteEditorLoadFromProgrammer");
        palette = working();
        QCOMPARE(palette.uuid, StoredUuid);
        QCOMPARE(palette.name, QStringLiteral("Stage left"));
        QCOMPARE(int(palette.type), 0);
        QCOMPARE(palette.entries.size(), 2);
        QVERIFY(palette.createdAt.isValid());

        // A palette without uuid and name.
        PaletteEditorWindow fresh;
        fresh.setPaletteManager(palettes());
        // Color accepts Red and leaves out Pan, hence a single row. The uuid and the default name
        // are given at once, before anything is stored. This window gets no setProgrammer() call
        // and still takes the values.
        namedChild<QComboBox>(&fresh, "paletteEditorType")->setCurrentIndex(1); // Color
        namedChild<QPushButton>(&fresh, "btnPaletteEditorMergeFromProgrammer")->click();
        QVERIFY(!fresh.paletteUuid().isEmpty());
        QCOMPARE(namedChild<QLineEdit>(&fresh, "paletteEditorName")->text(), QStringLiteral("Nouvelle palette"));
        const auto *freshTable = namedChild<QTableWidget>(&fresh, "paletteEditorEntries");
        QCOMPARE(freshTable->rowCount(), 1);
        QCOMPARE(freshTable->item(0, ParameterColumn)->text(), QStringLiteral("Red"));
        QCOMPARE(palettes()->palettes().size(), 1); // not stored before Apply

        // Load names a palette without name and dates it now.
        const QDateTime before = QDateTime::currentDateTime();
        child<QLineEdit>("paletteEditorName")->setText(QStringLiteral("  "));
        click("btnPaletteEditorLoadFromProgrammer");
        palette = working();
        QCOMPARE(palette.name, QStringLiteral("Nouvelle palette"));
        QCOMPARE(palette.uuid, StoredUuid);
        QVERIFY(palette.createdAt >= before);

        // An empty Programmer: Merge keeps the entries, Load empties them.
        programmer()->clearImmediately();
        click("btnPaletteEditorMergeFromProgrammer");
        QCOMPARE(table->rowCount(), 2);
        click("btnPaletteEditorReplaceFromProgrammer");
        QCOMPARE(table->rowCount(), 0);
    }

    // Without a manager nothing is loaded, applied or taken, with a warning
    // for the first two; an empty uuid is refused with one.
    void refusesWithoutAManager()
    {
        PaletteEditorWindow lonely;
        // Set up before the first call, since it has to catch the warnings of the calls that
        // follow.
        LogCapture log;
        lonely.loadPalette(StoredUuid);
        QVERIFY(log.warnings().contains(QStringLiteral("[PaletteEditorWindow] cannot load palette: manager is null")));
        QCOMPARE(lonely.paletteUuid(), QString());
        namedChild<QPushButton>(&lonely, "btnPaletteEditorApply")->click();
        QVERIFY(log.warnings().contains(
            QStringLiteral("[PaletteEditorWindow] cannot apply palette changes: manager is null")));
        QCOMPARE(lonely.paletteUuid(), QString());
        // A value is waiting in the Programmer, so the empty table below shows that the window
        // refused it and not that there was nothing to take.
        programmer()->setParameterImmediate(Spot1, QStringLiteral("Pan"), 0.9, QStringLiteral("test"));
        namedChild<QPushButton>(&lonely, "btnPaletteEditorLoadFromProgrammer")->click();
        QCOMPARE(namedChild<QTableWidget>(&lonely, "paletteEditorEntries")->rowCount(), 0);

        // A uuid of blanks counts as empty. The refusal must not touch the palette that is already
        // loaded, so the window still reports its uuid afterwards.
        editor->loadPalette(QStringLiteral("  "));
        QVERIFY(log.warnings().contains(QStringLiteral("[PaletteEditorWindow] cannot load palette: uuid is empty")));
        QCOMPARE(editor->paletteUuid(), StoredUuid);
        QCOMPARE(palettes()->palettes().size(), 1);
    }

    // A language change sets the title and button texts again.
    void languageChangeSetsTheTextsAgain()
    {
        auto *apply = child<QPushButton>("btnPaletteEditorApply");
        QCOMPARE(apply->text(), QStringLiteral("Apply"));
        QCOMPARE(editor->windowTitle(), QStringLiteral("Palette Editor"));
        // The texts are spoiled first. Without this the checks would pass even if the language
        // change did nothing, as the right texts were already there.
        apply->setText(QStringLiteral("x"));
        child<QPushButton>("btnPaletteEditorClose")->setText(QStringLiteral("x"));
        editor->setWindowTitle(QStringLiteral("x"));
        QEvent change(QEvent::LanguageChange);
        // Sent and not posted, so the handler has finished when the checks run.
        QCoreApplication::sendEvent(editor.get(), &change);
        QCOMPARE(apply->text(), QStringLiteral("Apply"));
        QCOMPARE(child<QPushButton>("btnPaletteEditorClose")->text(), QStringLiteral("Close"));
        QCOMPARE(editor->windowTitle(), QStringLiteral("Palette Editor"));
    }

    // Button presses, loads, applies and merges leave their debug lines.
    void logsItsActions()
    {
        // Debug lines of this category have to be switched on, or the capture would get none. The
        // rules hold for the whole process and are therefore reset once the clicks are done.
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.light.debug=true"));
        // Begins after init() has loaded the palette, so a load line found below has to come from
        // the Revert click.
        LogCapture log;
        click("btnPaletteEditorApply");
        // Renames Pan to Dimmer, which the same spot already has, and so brings about the merge
        // whose line is looked for below.
        typeInto(1, ParameterColumn, QStringLiteral("Dimmer"));
        click("btnPaletteEditorRevert");
        QLoggingCategory::setFilterRules(QString());
        const QStringList lines = log.debugLines();
        // Looks for a line that begins with the given text. Button lines need no more than that;
        // the others must also name the first spot or the stored palette, so that a log line tells
        // which one it is about.
        const auto has = [&](const QString &start) {
            return std::any_of(lines.begin(), lines.end(), [&](const QString &line) {
                return line.startsWith(start) && (start.startsWith(QLatin1String("[LightUI]")) || line.contains(Spot1)
                                                  || line.contains(StoredUuid));
            });
        };
        QVERIFY(has(QStringLiteral("[LightUI] Button clicked: btnPaletteEditorApply")));
        QVERIFY(has(QStringLiteral("[LightUI] Button clicked: btnPaletteEditorRevert")));
        QVERIFY(has(QStringLiteral("[PaletteEditorWindow] apply palette changes")));
        QVERIFY(has(QStringLiteral("Palette saved")));
        QVERIFY(has(QStringLiteral("[PaletteEditorWindow] merged duplicate entry")));
        QVERIFY(has(QStringLiteral("[PaletteEditorWindow] load palette")));
    }

    // Names from the show stay plain text; "Close" only hides the window.
    void showsNamesAsPlainText()
    {
        QCOMPARE(child<QLabel>("paletteEditorUuid")->textFormat(), Qt::PlainText);
        // The window is hidden and not destroyed, so its loaded palette is still there when it is
        // asked for the uuid.
        click("btnPaletteEditorClose");
        QVERIFY(!editor->isVisible());
        QCOMPARE(editor->paletteUuid(), StoredUuid);
    }
};

ORV_TEST_MAIN(TestPaletteEditorWindow)
#include "tst_paletteeditorwindow.moc"
