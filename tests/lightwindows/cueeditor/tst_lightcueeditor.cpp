/*
 * Drives a LightCueEditor through its own widgets and checks three things after each action: what
 * the clip stores, what the table shows, and how often cueChanged fires. The four spots and two
 * groups are patched once, while every test gets a fresh clip and editor. A bind helper fills the
 * clip and hands it to the editor. The test then types, clicks, or changes the clip behind the
 * editor's back. Such outside changes show only after refresh() or a timed refresh, so many checks
 * wait with QTRY macros. Patch, palettes and published clip states live in singletons, so tests
 * must undo what they leave there.
 */
#include "OrvTest.h"

#include "../CueEditorRig.h"
#include "PatchWindowRig.h"
#include "light/programmer/LightPalette.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/render/LightClipState.h"
#include "light/render/LightCue.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/cueeditor/LightCueEditor.h"
#include "lightwindows/strips/ClipLight.h"

#include <QGroupBox>
#include <QSpinBox>
#include <QTableWidget>

#include <memory>

using namespace Orvalis::Light;
using PatchWindowRig::namedChild;
using PatchWindowRig::patch;

namespace {

// Indices into the 19 columns of the cue table. The gaps are columns that tests either skip or
// address by bare number, so inserting a column means changing this enum and those literals
// together.
enum Column { FixtureColumn = 0, ValueColumn = 4, FadeInColumn = 5, FadeOutColumn = 6, DelayInColumn = 7,
              CoarseColumn = 13, FineColumn = 14, ActiveColumn = 16, ErrorColumn = 17 };

// Spots #1 to #4; #1 at 2/101 carries the 16-bit Pan on 3 and 4.
const QStringList Spots{QStringLiteral("spot-1"), QStringLiteral("spot-2"), QStringLiteral("spot-3"),
                        QStringLiteral("spot-4")};

// Builds the key under which a clip stores an entry: keyOf("spot-1", "pan") gives "spot-1::pan".
// Callers pass the parameter in lower case, because "spot-1::Dimmer" counts as a different key, as
// damagedKeysAreEditedAndRemovedInPlace shows.
QString keyOf(const QString &uuid, const char *parameter)
{
    return uuid + QStringLiteral("::") + QLatin1String(parameter);
}

// The entry's stored timing: fade in, fade out, delay in, delay out, then
// the three custom flags as 0 or 1.
QList<int> timingOf(const ClipLight &clip, const QString &key)
{
    // The flags are compared along with the times because 0 ms alone is ambiguous: a fade-in of 0
    // with its flag set shows "0", while 0 without the flag shows "Inherit". One flag covers both
    // delays.
    return {clip.cueEntryFadeInMs(key),   clip.cueEntryFadeOutMs(key),     clip.cueEntryDelayInMs(key),
            clip.cueEntryDelayOutMs(key), int(clip.hasCustomFadeIn(key)), int(clip.hasCustomFadeOut(key)),
            int(clip.hasCustomDelay(key))};
}

} // namespace

// Qt Test runs init and cleanup around each test function and also around each data row, so no row
// of cellEditsByKeys sees the edits of the row before.
class TestLightCueEditor : public QObject
{
    Q_OBJECT

    std::unique_ptr<ClipLight> clip;
    // Declared after the clip so that it is destroyed first: it is given the clip as a raw
    // pointer.
    std::unique_ptr<LightCueEditor> editor;
    // Belongs to the editor and dangles once the editor is reset; init looks it up again for each
    // new one.
    QTableWidget *table = nullptr;

    // Finds the row by the entry key held in the user data of its fixture cell. Tests ask again
    // for each access instead of keeping row numbers, since rows can move when entries are added
    // or removed.
    int rowOf(const QString &key) const
    {
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->item(row, FixtureColumn)->data(Qt::UserRole).toString() == key)
                return row;
        }
        // No row carries the key. Passing this on to table->item() would yield null, so it must be
        // checked wherever the row may be missing.
        return -1;
    }

    QString cellText(const QString &key, int column) const
    {
        const int row = rowOf(key);
        // A missing row gives a text no cell shows, so a QCOMPARE on it fails with a readable
        // message instead of dereferencing a null item.
        return row < 0 ? QStringLiteral("<no row>") : table->item(row, column)->text();
    }

    // The open cell editor, or null.
    QLineEdit *cellEditor() const
    {
        // Item views parent their open editors to the viewport. Closed editors may linger there,
        // hidden, until their deferred deletion runs, hence the visibility test.
        const QList<QLineEdit *> edits = table->viewport()->findChildren<QLineEdit *>();
        for (QLineEdit *edit : edits) {
            if (edit->isVisible())
                return edit;
        }
        return nullptr;
    }

    // Types the text into that cell as the operator does: either by
    // opening its editor first or by typing on the selected cell.
    void typeInto(const QString &key, int column, const QString &text, bool openEditorFirst)
    {
        // The text must not be empty, because the typing path sends its first character
        // separately.
        const int row = rowOf(key);
        QVERIFY(row >= 0);
        table->setCurrentCell(row, column);
        if (openEditorFirst) {
            table->editItem(table->item(row, column));
            QVERIFY(cellEditor());
            // The editor opens with the cell's present text, so it is selected for the typed text
            // to replace it rather than join it.
            cellEditor()->selectAll();
            QTest::keyClicks(cellEditor(), text);
        } else {
            // The first key goes to the table, which opens an editor already holding that
            // character; the rest goes to that editor. For "75" the table gets '7' and the editor
            // '5'.
            QTest::keyClick(table, text.at(0).toLatin1());
            QVERIFY(cellEditor());
            QTest::keyClicks(cellEditor(), text.mid(1));
        }
        QTest::keyClick(cellEditor(), Qt::Key_Return);
        // Closing may need the event loop. Without the wait, the next cellEditor() call could
        // return this old editor.
        QTRY_VERIFY(!cellEditor());
    }

    QPushButton *button(const char *name) const { return namedChild<QPushButton>(editor.get(), name); }

    // A fixed cue of spot-1: Pan 0.5, Shutter 0.25 (fade-in 300 of its own),
    // and Dimmer 0.5 of the three other spots.
    void bindFixedCue()
    {
        // The markup is deliberate: showsTheCueAsRows checks that the title shows it as plain
        // characters.
        clip->setName(QStringLiteral("<b>Opening</b>"));
        clip->setCueEntryValue(keyOf(Spots[0], "pan"), 0.5);
        clip->setCueEntryValue(keyOf(Spots[0], "shutter"), 0.25);
        // Times and flags come in the order timingOf returns them, so this entry reads back as
        // {300, 0, 0, 0, 1, 0, 0}.
        clip->setCueEntryTiming(keyOf(Spots[0], "shutter"), 300, 0, 0, 0, true, false, false);
        for (int i = 1; i < 4; ++i)
            clip->setCueEntryValue(keyOf(Spots[i], "dimmer"), 0.5);
        // Bound last, with all five entries in place: the state at binding is the first Revert
        // point, as appliesAndReverts relies on.
        editor->setClip(clip.get());
    }

    // A palette of spot-1 Dimmer 0.8, and the clip linked to it.
    void bindPaletteCue()
    {
        // The palette names its parameter "Dimmer", yet its row is found under the lower-case key
        // "spot-1::dimmer".
        LightPalette palette;
        palette.uuid = QStringLiteral("pal-1");
        palette.name = QStringLiteral("Warm");
        LightPaletteEntry entry;
        entry.fixtureUuid = Spots[0];
        entry.parameterName = QStringLiteral("Dimmer");
        entry.normalizedValue = 0.8;
        entry.active = true;
        palette.addEntry(entry);
        LightController::instance()->paletteManager()->addPalette(palette);
        clip->setCueSource(ClipLight::LinkedPalette);
        clip->setLinkedPaletteId(palette.uuid);
        // The clip's own entry is for another spot and another level than the palette's, so a test
        // can tell which of the two sources the table is showing.
        clip->setCueEntryValue(keyOf(Spots[1], "dimmer"), 0.1);
        editor->setClip(clip.get());
    }

private slots:
    void initTestCase()
    {
        // Short refresh interval: the tests wait for it.
        qputenv("ORVALIS_LIGHT_UI_REFRESH_MS", "20");
        // The patch and its groups are shared state, so the fixture and group lists checked below
        // must start from nothing.
        PatchWindowRig::clearLightState();
        // Number 1 in universe 2 at address 101, and the only spot with a name; the others test
        // how unnamed fixtures are labelled.
        QVERIFY(patch()->insertFixture(spotFixture(Spots[0], 1, 2, 101, QStringLiteral("Spot A"))));
        // Spots 2 to 4 go into universe 1 at addresses 11, 21 and 31. followsThePatch passes
        // universe 1 and address 11 again when it renames spot-2.
        for (int i = 1; i < 4; ++i)
            QVERIFY(patch()->insertFixture(spotFixture(Spots[i], i + 1, 1, 1 + 10 * i, QString())));
        FixtureGroupManager *groups = patch()->groupManager();
        // Solo is created before All, and addsAnEntryForEachFixtureOfAGroup expects them at
        // indices 0 and 1 of the group list. Solo holds one spot, so picking the wrong group would
        // write one entry instead of four.
        const QString solo = groups->createGroup(QStringLiteral("Solo"), QString(), 0, QString());
        groups->addFixtureToGroup(solo, Spots[3]);
        const QString all = groups->createGroup(QStringLiteral("All"), QString(), 0, QString());
        for (const QString &uuid : Spots)
            groups->addFixtureToGroup(all, uuid);
    }

    void cleanupTestCase() { PatchWindowRig::clearLightState(); }

    void init()
    {
        clip = std::make_unique<ClipLight>();
        editor = std::make_unique<LightCueEditor>();
        editor->resize(1200, 900);
        editor->show();
        // The window must really be shown: cellEditor() accepts only visible line edits, and a
        // child of a hidden window is not visible.
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        // Set before a clip is bound, so the first rows already resolve their fixtures.
        editor->setPatch(patch());
        table = namedChild<QTableWidget>(editor.get(), "cueEntryTable");
        QVERIFY(table);
    }

    void cleanup()
    {
        // The editor goes before the clip it was bound to. Resetting it again is harmless in
        // goesWithACellEditorOpen, which has already done so.
        editor.reset();
        clip.reset();
        // Palettes belong to the shared controller and outlive the test, while bindPaletteCue adds
        // "pal-1" anew each time.
        for (const LightPalette &palette : LightController::instance()->paletteManager()->palettes())
            LightController::instance()->paletteManager()->removePalette(palette.uuid);
    }

    // Rows resolved against the patch, with their addresses and errors.
    void showsTheCueAsRows()
    {
        bindFixedCue();
        // Two kinds of unresolved entry: this fixture is not in the patch at all, while spot-1
        // below exists but its mode has no zoom.
        clip->setCueEntryValue(QStringLiteral("gone::dimmer"), 1.0);
        clip->setCueEntryValue(keyOf(Spots[0], "zoom"), 1.0);
        clip->setCueEntryActive(keyOf(Spots[2], "dimmer"), false);
        // The entries above were written straight into the clip after binding, so the table needs
        // an explicit refresh before it is read.
        editor->refresh();

        // Five entries from bindFixedCue plus the two unresolved ones; the inactive entry keeps
        // its row.
        QCOMPARE(table->rowCount(), 7);
        QCOMPARE(table->columnCount(), 19);
        const QString pan = keyOf(Spots[0], "pan");
        QCOMPARE(cellText(pan, FixtureColumn), QStringLiteral("1 - Spot A"));
        QCOMPARE(cellText(pan, ValueColumn), QStringLiteral("50.0"));
        // Channel addresses count from the fixture's start: Pan sits on channels 3 and 4 of a spot
        // at 101, so 101 + 3 - 1 = 103 for coarse and 104 for fine.
        QCOMPARE(cellText(pan, CoarseColumn), QStringLiteral("103"));
        QCOMPARE(cellText(pan, FineColumn), QStringLiteral("104"));
        QCOMPARE(cellText(pan, ErrorColumn), QString());
        const QString shutter = keyOf(Spots[0], "shutter");
        QCOMPARE(cellText(shutter, FineColumn), QStringLiteral("N/A"));
        // The custom flag picks the text: fade-in has its flag and shows 300, while fade-out has
        // none and shows "Inherit" rather than its stored 0.
        QCOMPARE(cellText(shutter, FadeInColumn), QStringLiteral("300"));
        QCOMPARE(cellText(shutter, FadeOutColumn), QStringLiteral("Inherit"));
        QCOMPARE(cellText(keyOf(Spots[1], "dimmer"), FixtureColumn), QStringLiteral("2 - spot-2"));

        const QString gone = QStringLiteral("gone::dimmer");
        QCOMPARE(cellText(gone, ErrorColumn), QStringLiteral("Fixture manquante dans le patch"));
        // Columns 11 and 12 hold universe and address. With no fixture to ask, both fall back to
        // 0; the zoom row below still knows its spot and shows 2 and 101, losing only the channel.
        QCOMPARE((QStringList{cellText(gone, 11), cellText(gone, 12), cellText(gone, CoarseColumn),
                              cellText(gone, FineColumn)}),
                 (QStringList{"0", "0", "0", "N/A"}));
        QCOMPARE(table->item(rowOf(gone), ErrorColumn)->foreground().color(), QColor("#b00020"));
        const QString zoom = keyOf(Spots[0], "zoom");
        QCOMPARE(cellText(zoom, ErrorColumn), QStringLiteral("Paramètre absent du mode"));
        QCOMPARE((QStringList{cellText(zoom, 11), cellText(zoom, 12), cellText(zoom, CoarseColumn),
                              cellText(zoom, FineColumn)}),
                 (QStringList{"2", "101", "0", "N/A"}));

        const int inactive = rowOf(keyOf(Spots[2], "dimmer"));
        QCOMPARE(table->item(inactive, ActiveColumn)->checkState(), Qt::Unchecked);
        // Grey covers every column of an inactive row, the read-only ones included.
        for (int column = 0; column < table->columnCount(); ++column)
            QCOMPARE(table->item(inactive, column)->foreground().color(), QColor("#777777"));
        QCOMPARE(table->item(rowOf(pan), ActiveColumn)->checkState(), Qt::Checked);
        QVERIFY(table->item(rowOf(pan), ValueColumn)->flags().testFlag(Qt::ItemIsEditable));
        QVERIFY(!table->item(rowOf(pan), CoarseColumn)->flags().testFlag(Qt::ItemIsEditable));

        // A name from the show stays text.
        auto *title = namedChild<QLabel>(editor.get(), "cueTitleLabel");
        QCOMPARE(title->text(), QStringLiteral("<b>Opening</b>"));
        QCOMPARE(title->textFormat(), Qt::PlainText);
        QCOMPARE(namedChild<QLabel>(editor.get(), "cueIdLabel")->text(),
                 QStringLiteral("UUID: ") + clip->id().toString(QUuid::WithoutBraces));
        // No clip state has been published for this clip, so the state and track lines show their
        // resting texts.
        QCOMPARE(namedChild<QLabel>(editor.get(), "cueStateLabel")->text(),
                 QStringLiteral("State: stopped | fade=0.000 | output=0.000"));
        QCOMPARE(namedChild<QLabel>(editor.get(), "cueTrackLabel")->text(),
                 QStringLiteral("Track: N/A | Master: N/A"));
    }

    // Typed cell texts land in the clip, or change nothing when they do
    // not read.
    void cellEditsByKeys_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("openEditorFirst");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QList<int>>("timing");
        QTest::addColumn<QString>("shown");

        // The timing bindFixedCue gives the Shutter entry. Rows that edit the level, or whose text
        // is refused, expect it untouched.
        const QList<int> stored{300, 0, 0, 0, 1, 0, 0};
        // Levels are typed in percent and stored from 0 to 1, so "75" becomes 0.75. The entry
        // starts inactive, so the expected true also shows that writing a level switches it on.
        QTest::newRow("75") << int(ValueColumn) << "75" << false << 0.75 << true << stored << "75.0";
        QTest::newRow("75 %") << int(ValueColumn) << "75 %" << true << 0.75 << true << stored << "75.0";
        QTest::newRow("decimal comma") << int(ValueColumn) << "62,5" << true << 0.625 << true << stored << "62.5";
        // A level above 100 is capped, not refused: 140 is stored as 1.0 and counts as an edit.
        QTest::newRow("above full") << int(ValueColumn) << "140" << true << 1.0 << true << stored << "100.0";
        // A refused text must not activate the entry either, hence false beside the old 0.25.
        QTest::newRow("word") << int(ValueColumn) << "bright" << false << 0.25 << false << stored << "25.0";
        // "Clip" and "Inherit", in whatever case, clear both the time and its flag, so the 300 is
        // gone rather than merely hidden.
        QTest::newRow("Clip") << int(FadeInColumn) << "Clip" << true << 0.25 << false
                              << QList<int>{0, 0, 0, 0, 0, 0, 0} << "Inherit";
        QTest::newRow("inherit") << int(FadeInColumn) << "iNHERIT" << false << 0.25 << false
                                 << QList<int>{0, 0, 0, 0, 0, 0, 0} << "Inherit";
        // A negative time becomes 0 but stays the entry's own: the flag remains 1 and the cell
        // reads "0", not "Inherit".
        QTest::newRow("-20") << int(FadeInColumn) << "-20" << false << 0.25 << false
                             << QList<int>{0, 0, 0, 0, 1, 0, 0} << "0";
        // Setting a delay raises only the delay flag; the fade-in of 300 and its flag stay. Unlike
        // a level, a timing edit leaves the entry inactive.
        QTest::newRow("delay") << int(DelayInColumn) << "450" << true << 0.25 << false
                               << QList<int>{300, 0, 450, 0, 1, 0, 1} << "450";
        QTest::newRow("timing word") << int(FadeInColumn) << "soon" << true << 0.25 << false << stored << "300";
    }

    void cellEditsByKeys()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(bool, openEditorFirst);
        QFETCH(double, value);
        QFETCH(bool, active);
        QFETCH(QList<int>, timing);
        QFETCH(QString, shown);

        bindFixedCue();
        const QString key = keyOf(Spots[0], "shutter");
        // Starting inactive lets the test tell edits that activate the entry from those that do
        // not; with an active one the two would look alike.
        clip->setCueEntryActive(key, false);
        editor->refresh();
        QSignalSpy changed(editor.get(), &LightCueEditor::cueChanged);

        typeInto(key, column, text, openEditorFirst);
        QCOMPARE(clip->cueValues().value(key), value);
        QCOMPARE(clip->isCueEntryActive(key), active);
        QCOMPARE(timingOf(*clip, key), timing);
        // An edit counts as taken when the row expects a level or timing other than the starting
        // one. Only "bright" and "soon" expect neither, and they must emit nothing.
        const bool taken = value != 0.25 || timing != QList<int>{300, 0, 0, 0, 1, 0, 0};
        QCOMPARE(changed.size(), taken ? 1 : 0);
        // A text that does not read leaves the cell until the next refresh.
        QTRY_COMPARE(cellText(key, column), shown);
    }

    // One edit among selected cells of a column writes every one of them;
    // typing over the selection does the same through the batch entry.
    void editsEverySelectedCellOfTheColumn()
    {
        bindFixedCue();
        const QStringList keys{keyOf(Spots[1], "dimmer"), keyOf(Spots[2], "dimmer"), keyOf(Spots[3], "dimmer")};
        // Selects the three fade-out cells plus one level cell in another column, which tells the
        // two ways of editing apart: the cell editor must skip it, the batch entry must reach it.
        const auto selectThree = [&] {
            table->clearSelection();
            for (const QString &key : keys)
                table->item(rowOf(key), FadeOutColumn)->setSelected(true);
            table->item(rowOf(keyOf(Spots[0], "pan")), ValueColumn)->setSelected(true); // another column
        };
        selectThree();
        QTableWidgetItem *middle = table->item(rowOf(keys[1]), FadeOutColumn);
        // Opens the ordinary editor on one cell of the selection; its commit must spread to the
        // other selected cells of that column only, so Pan is still 0.5 afterwards.
        table->editItem(middle);
        QVERIFY(cellEditor());
        cellEditor()->selectAll();
        QTest::keyClicks(cellEditor(), "120");
        QTest::keyClick(cellEditor(), Qt::Key_Return);
        QTRY_VERIFY(!cellEditor());
        for (const QString &key : keys)
            QCOMPARE(timingOf(*clip, key), (QList<int>{0, 120, 0, 0, 0, 1, 0}));
        QCOMPARE(clip->cueValues().value(keyOf(Spots[0], "pan")), 0.5);

        selectThree();
        // NoUpdate moves the current cell without touching the selection. A plain setCurrentItem
        // would reduce the selection to this one cell and leave nothing to batch.
        table->setCurrentItem(middle, QItemSelectionModel::NoUpdate);
        QSignalSpy changed(editor.get(), &LightCueEditor::cueChanged);
        QTest::keyClick(table, '2');
        // The entry is found by the same search as a cell editor, being a visible line edit within
        // the viewport. It already holds the '2', so "50" completes 250.
        QLineEdit *entry = cellEditor(); // the batch entry over the table
        QVERIFY(entry);
        QTest::keyClicks(entry, "50");
        QTest::keyClick(entry, Qt::Key_Return);
        for (const QString &key : keys)
            QCOMPARE(timingOf(*clip, key), (QList<int>{0, 250, 0, 0, 0, 1, 0}));
        // The value cell of the Pan row is not a timing: "250" reads as a
        // level there, and each write refreshes once.
        QCOMPARE(clip->cueValues().value(keyOf(Spots[0], "pan")), 1.0);
        // Three fade-outs and one Pan level make four writes. The spy was created after the first
        // edit, so that edit's signals are not counted.
        QTRY_COMPARE(changed.size(), 4);
        QCOMPARE(cellText(keys[0], FadeOutColumn), QStringLiteral("250"));
    }

    void untickingActiveGreysTheRow()
    {
        bindFixedCue();
        const QString key = keyOf(Spots[1], "dimmer");
        // Setting the check state on the item emits the same change signal as a click on the box,
        // so the editor's handler runs without any mouse event.
        table->item(rowOf(key), ActiveColumn)->setCheckState(Qt::Unchecked);
        QVERIFY(!clip->isCueEntryActive(key));
        // Four of the five entries remain: switching one off takes it out of the cue that is
        // played but not out of the clip.
        QCOMPARE(clip->effectiveCue().state.activeEntries().size(), 4);
        QCOMPARE(table->item(rowOf(key), ActiveColumn)->checkState(), Qt::Unchecked);
        QCOMPARE(table->item(rowOf(key), ValueColumn)->foreground().color(), QColor("#777777"));
        QCOMPARE(table->item(rowOf(key), FixtureColumn)->foreground().color(), QColor("#777777"));

        table->item(rowOf(key), ActiveColumn)->setCheckState(Qt::Checked);
        QVERIFY(clip->isCueEntryActive(key));
        // The normal text colour depends on the palette of the platform, so the test asks only
        // that the grey is gone.
        QVERIFY(table->item(rowOf(key), ValueColumn)->foreground().color() != QColor("#777777"));
    }

    // A palette-linked cue shows the palette's entries and takes no edit.
    void paletteLinkedCueTakesNoEdit()
    {
        // Created before Add Entry is clicked, since the message box that click raises is read
        // back from its list.
        PatchWindowRig::Dialogs dialogs;
        bindPaletteCue();
        const QString key = keyOf(Spots[0], "dimmer");
        // Only the palette's entry has a row; the clip's own spot-2 entry stays stored but is not
        // shown while the link resolves.
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(cellText(key, ValueColumn), QStringLiteral("80.0"));
        QCOMPARE(cellText(key, 15), QStringLiteral("Palette"));
        QCOMPARE(cellText(key, 18), QStringLiteral("Preview"));
        QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!table->item(0, ValueColumn)->flags().testFlag(Qt::ItemIsEditable));
        QVERIFY(namedChild<QGroupBox>(editor.get(), "cueFixedActionsBox")->isHidden());
        QVERIFY(namedChild<QGroupBox>(editor.get(), "cueAddEntryBox")->isHidden());
        QVERIFY(!namedChild<QGroupBox>(editor.get(), "cuePaletteActionsBox")->isHidden());
        QVERIFY(!namedChild<QLineEdit>(editor.get(), "cuePaletteIdEdit")->isHidden());
        QCOMPARE(namedChild<QLineEdit>(editor.get(), "cuePaletteIdEdit")->text(), QStringLiteral("pal-1"));

        QSignalSpy changed(editor.get(), &LightCueEditor::cueChanged);
        const QHash<QString, double> before = clip->cueValues();
        // Edit triggers do not stop a check state set from code, so the editor itself must put the
        // tick back. That may take until the next refresh, hence the QTRY below.
        table->item(0, ActiveColumn)->setCheckState(Qt::Unchecked);
        QTRY_COMPARE(table->item(0, ActiveColumn)->checkState(), Qt::Checked);
        const QModelIndex value = table->model()->index(0, ValueColumn);
        // The batch entry writes through these two calls without opening a cell editor, so each
        // must refuse on its own.
        QVERIFY(!editor->canBatchEditCell(value));
        QVERIFY(!editor->applyBatchCellValue(value, QStringLiteral("10")));

        button("btnCueAddEntry")->click();
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().title, QStringLiteral("Cue Lumiere"));
        QCOMPARE(dialogs.boxes.first().icon, QMessageBox::Warning);
        QCOMPARE(dialogs.boxes.first().text, QStringLiteral("Impossible d'ajouter une entree a un cue palette lie. "
                                                            "Convertissez d'abord en cue fixe."));
        QCOMPARE(clip->cueValues(), before);
        QVERIFY(changed.isEmpty());

        // Typing another palette id shows that palette's entries (here none
        // is found: the clip's own entry).
        auto *idEdit = namedChild<QLineEdit>(editor.get(), "cuePaletteIdEdit");
        idEdit->setFocus();
        idEdit->selectAll();
        // No Return is sent: the id reaches the clip as it is typed. The refreshes this causes
        // must leave the field's text alone, which the last check confirms.
        QTest::keyClicks(idEdit, QStringLiteral("pal-2"));
        QCOMPARE(clip->linkedPaletteId(), QStringLiteral("pal-2"));
        QTRY_COMPARE(cellText(keyOf(Spots[1], "dimmer"), ValueColumn), QStringLiteral("10.0"));
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(idEdit->text(), QStringLiteral("pal-2"));
    }

    // Add Entry writes the picked parameter for every fixture of the
    // group, with inherited timing, over an entry of the same key.
    void addsAnEntryForEachFixtureOfAGroup()
    {
        bindFixedCue();
        auto *kind = namedChild<QComboBox>(editor.get(), "cueSourceKindCombo");
        auto *fixtures = namedChild<QComboBox>(editor.get(), "cueFixtureCombo");
        auto *groups = namedChild<QComboBox>(editor.get(), "cueGroupCombo");
        auto *parameters = namedChild<QComboBox>(editor.get(), "cueParameterCombo");
        // The picker and the table label unnamed fixtures differently: here spot-2 is "2 - Acme -
        // Spot", while its rows read "2 - spot-2".
        QCOMPARE(PatchWindowRig::entries(fixtures),
                 (QStringList{"1 - Spot A", "2 - Acme - Spot", "3 - Acme - Spot", "4 - Acme - Spot"}));
        QCOMPARE(PatchWindowRig::entries(parameters), (QStringList{"Dimmer", "Shutter", "Pan", "Pan fine"}));

        // Choices stay while the stage renders.
        fixtures->setCurrentIndex(2);
        groups->setCurrentIndex(1);
        parameters->setCurrentIndex(1);
        const int refreshed = editor->tableRebuildCount();
        // Writing to the clip directly does not rebuild the table; the following render leads to
        // exactly one rebuild, which must not reset the three choices made above.
        clip->setCueEntryValue(keyOf(Spots[0], "pan"), 0.6); // noticed at the next render
        LightRenderEngine::instance()->render();
        QTRY_COMPARE(editor->tableRebuildCount(), refreshed + 1);
        QCOMPARE(fixtures->currentIndex(), 2);
        QCOMPARE(groups->currentIndex(), 1);
        QCOMPARE(parameters->currentText(), QStringLiteral("Shutter"));

        // Another source kind starts both lists again from the top.
        kind->setCurrentIndex(1);
        QCOMPARE(fixtures->currentIndex(), 0);
        QCOMPARE(groups->currentText(), QStringLiteral("Solo"));
        groups->setCurrentIndex(1);
        QCOMPARE(groups->currentText(), QStringLiteral("All"));
        parameters->setCurrentIndex(parameters->findText(QStringLiteral("Dimmer")));
        // The spin box counts in percent, so 60 is stored as 0.6.
        namedChild<QSpinBox>(editor.get(), "cueValueSpin")->setValue(60);
        // Gives an entry that is about to be overwritten timings of its own, so the all-zero check
        // below proves they are replaced and not kept.
        clip->setCueEntryTiming(keyOf(Spots[1], "dimmer"), 100, 200, 300, 400, true, true, true);
        QSignalSpy changed(editor.get(), &LightCueEditor::cueChanged);
        button("btnCueAddEntryFromSource")->click();

        // Four entries are written but the change is announced once.
        QCOMPARE(changed.size(), 1);
        for (const QString &uuid : Spots) {
            const QString key = keyOf(uuid, "dimmer");
            QCOMPARE(clip->cueValues().value(key), 0.6);
            QVERIFY(clip->isCueEntryActive(key));
            QCOMPARE(timingOf(*clip, key), (QList<int>{0, 0, 0, 0, 0, 0, 0}));
            QVERIFY(rowOf(key) >= 0);
        }
        // Pan, Shutter and four Dimmers: only spot-1 gained a new Dimmer, and the other three were
        // overwritten in place.
        QCOMPARE(table->rowCount(), 6);
    }

    // Apply moves the Revert point; Revert restores the cue as it was
    // then, its palette link included.
    void appliesAndReverts()
    {
        bindFixedCue();
        const QString pan = keyOf(Spots[0], "pan");
        typeInto(pan, ValueColumn, QStringLiteral("75"), true);
        // Apply has not been pressed yet, so this returns to the cue as it was bound, with Pan at
        // 0.5.
        button("btnCueRevert")->click();
        QCOMPARE(clip->cueValues().value(pan), 0.5);
        QCOMPARE(cellText(pan, ValueColumn), QStringLiteral("50.0"));

        typeInto(pan, ValueColumn, QStringLiteral("30"), true);
        // Created after the 30 was typed, so the one signal counted is Apply's own.
        QSignalSpy changed(editor.get(), &LightCueEditor::cueChanged);
        button("btnCueApply")->click();
        QCOMPARE(changed.size(), 1);
        typeInto(pan, ValueColumn, QStringLiteral("90"), true);
        button("btnCueRevert")->click();
        // Back to the applied 30, neither the later 90 nor the 0.5 of binding. The checks below
        // show that the other entries and their timing survive the round trip.
        QCOMPARE(clip->cueValues().value(pan), 0.3);
        QCOMPARE(clip->cueValues().size(), 5);
        QCOMPARE(timingOf(*clip, keyOf(Spots[0], "shutter")), (QList<int>{300, 0, 0, 0, 1, 0, 0}));

        // A palette-linked Revert point made fixed by hand comes back linked,
        // with the palette's entries as the clip's own.
        editor->setClip(nullptr);
        clip->clearCue();
        bindPaletteCue();
        // The link is cut on the clip itself, not through the editor, so the Revert point stays
        // and refresh() is needed to show the fixed-cue controls.
        clip->setCueSource(ClipLight::FixedProgrammer);
        clip->setLinkedPaletteId(QString());
        editor->refresh();
        QVERIFY(!namedChild<QGroupBox>(editor.get(), "cueFixedActionsBox")->isHidden());
        button("btnCueRevert")->click();
        QCOMPARE(clip->cueSource(), int(ClipLight::LinkedPalette));
        QCOMPARE(clip->linkedPaletteId(), QStringLiteral("pal-1"));
        // The palette's 0.8 for spot-1 replaces the clip's former entry, the 0.1 for spot-2, which
        // does not come back.
        QCOMPARE(clip->cueValues(), (QHash<QString, double>{{keyOf(Spots[0], "dimmer"), 0.8}}));
        QVERIFY(namedChild<QGroupBox>(editor.get(), "cueFixedActionsBox")->isHidden());
    }

    void removesTheRowsOfSelectedCells()
    {
        bindFixedCue();
        QVERIFY(!button("btnCueRemoveEntry")->isEnabled());
        // Any column may mark a row for removal. The last row below is marked by two cells and
        // must still be removed once, taking no neighbour with it: 5 - 2 = 3 entries stay.
        table->item(rowOf(keyOf(Spots[1], "dimmer")), 2)->setSelected(true);
        table->item(rowOf(keyOf(Spots[2], "dimmer")), 9)->setSelected(true);
        table->item(rowOf(keyOf(Spots[2], "dimmer")), 3)->setSelected(true);
        QVERIFY(button("btnCueRemoveEntry")->isEnabled());
        button("btnCueRemoveEntry")->click();
        QCOMPARE(clip->cueValues().size(), 3);
        QVERIFY(!clip->cueValues().contains(keyOf(Spots[1], "dimmer")));
        QVERIFY(!clip->cueValues().contains(keyOf(Spots[2], "dimmer")));
        QCOMPARE(table->rowCount(), 3);
        // Nothing stays chosen: the rows now in those places are safe.
        QVERIFY(table->selectedItems().isEmpty());
        QVERIFY(!button("btnCueRemoveEntry")->isEnabled());
    }

    // Keys from a file that are not entry keys (upper case, no fixture, no
    // parameter): their rows edit and remove those very entries.
    void damagedKeysAreEditedAndRemovedInPlace()
    {
        const QString upper = Spots[0] + QStringLiteral("::Dimmer");
        // In turn: an empty fixture part, no separator at all, and an empty parameter part.
        const QStringList broken{QStringLiteral("::dimmer"), QStringLiteral("abc"), Spots[1] + QStringLiteral("::")};
        clip->setCueEntryValue(upper, 0.2);
        for (const QString &key : broken)
            clip->setCueEntryValue(key, 0.3);
        editor->setClip(clip.get());
        // One row per stored key; none is dropped or merged for being malformed.
        QCOMPARE(table->rowCount(), 4);
        for (const QString &key : broken)
            QCOMPARE(cellText(key, ErrorColumn), QStringLiteral("Entrée cue invalide"));

        typeInto(upper, ValueColumn, QStringLiteral("40"), true);
        typeInto(QStringLiteral("abc"), ValueColumn, QStringLiteral("60"), true);
        // Still four entries: an edit writes back under the stored key. Had "spot-1::Dimmer" been
        // lowered on the way, a fifth entry would have appeared.
        QCOMPARE(clip->cueValues().size(), 4);
        QCOMPARE(clip->cueValues().value(upper), 0.4);
        QCOMPARE(clip->cueValues().value(QStringLiteral("abc")), 0.6);
        // Renders do not build those rows again and again.
        const int rebuilds = editor->tableRebuildCount();
        // Each wait is twice the 20 ms refresh interval, so a refresh requested by the render has
        // time to run before the count is compared.
        for (int round = 0; round < 3; ++round) {
            LightRenderEngine::instance()->render();
            QTest::qWait(40);
        }
        QCOMPARE(editor->tableRebuildCount(), rebuilds);

        for (const QString &key : broken)
            table->item(rowOf(key), 2)->setSelected(true);
        button("btnCueRemoveEntry")->click();
        // The three broken entries are gone under their exact keys, and the upper-case one, which
        // was not selected, stays.
        QCOMPARE(clip->cueValues().keys(), QList<QString>{upper});
        QCOMPARE(table->rowCount(), 1);
    }

    void withoutClipShowsTheEmptyState()
    {
        PatchWindowRig::Dialogs dialogs;
        bindFixedCue();
        editor->setClip(nullptr);
        QCOMPARE(namedChild<QLabel>(editor.get(), "cueTitleLabel")->text(),
                 QStringLiteral("Aucun clip lumière sélectionné"));
        // The title turns into a notice, while the other three lines are emptied so that nothing
        // of the former clip lingers.
        for (const char *line : {"cueIdLabel", "cueStateLabel", "cueTrackLabel"})
            QCOMPARE(namedChild<QLabel>(editor.get(), line)->text(), QString());
        QCOMPARE(table->rowCount(), 0);
        QVERIFY(!namedChild<QGroupBox>(editor.get(), "cuePaletteActionsBox")->isHidden());
        QVERIFY(namedChild<QGroupBox>(editor.get(), "cueFixedActionsBox")->isHidden());
        QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
        QSignalSpy changed(editor.get(), &LightCueEditor::cueChanged);
        // With no clip bound the buttons do nothing: no signal, no message box, and the released
        // clip keeps its five entries.
        for (const char *name : {"btnCueAddEntry", "btnCueApply", "btnCueRevert"})
            button(name)->click();
        QVERIFY(changed.isEmpty());
        QVERIFY(dialogs.boxes.isEmpty());
        QCOMPARE(clip->cueValues().size(), 5);
    }

    // A patch change shows in the rows and the fixture picker at the next
    // interval, also after refreshes that found nothing new.
    void followsThePatch()
    {
        bindFixedCue();
        const QString key = keyOf(Spots[1], "dimmer");
        auto *fixtures = namedChild<QComboBox>(editor.get(), "cueFixtureCombo");
        fixtures->setCurrentIndex(3);
        // Publishes a state for the clip and returns the track line it should lead to, such as
        // "Track: 5 (Fixed) | Master: 0.750". Waiting for that text proves a refresh has run
        // without touching the cue or the patch.
        const auto refreshedWithMaster = [this](double master) {
            LightClipState state;
            state.clipId = clip->id().toString(QUuid::WithoutBraces);
            state.trackIndex = 5;
            state.trackMaster = master;
            LightRenderEngine::instance()->publishClipState(state);
            return QStringLiteral("Track: 5 (Fixed) | Master: %1").arg(master, 0, 'f', 3);
        };
        auto *track = namedChild<QLabel>(editor.get(), "cueTrackLabel");
        // The second round takes the name away again, which tests the fallback label and leaves
        // the shared patch as initTestCase built it. Each round uses its own master so the wait
        // cannot succeed on the previous text.
        for (const QString &name : {QStringLiteral("Side"), QString()}) {
            const int rebuilds = editor->tableRebuildCount();
            const QString expected = refreshedWithMaster(name.isEmpty() ? 0.5 : 0.75);
            QTRY_COMPARE(track->text(), expected);
            // The refresh that updated the label found the rows unchanged and built nothing. The
            // patch change that follows must still be noticed.
            QCOMPARE(editor->tableRebuildCount(), rebuilds);
            QVERIFY(patch()->updateFixture(Spots[1], name, 0, 1, 11, true));
            QTRY_COMPARE(cellText(key, FixtureColumn), name.isEmpty() ? QStringLiteral("2 - spot-2")
                                                                      : QStringLiteral("2 - Side"));
            QCOMPARE(fixtures->itemText(1), name.isEmpty() ? QStringLiteral("2 - Acme - Spot")
                                                           : QStringLiteral("2 - Side"));
            // The picker's texts were renewed, but its choice stays on the fourth spot.
            QCOMPARE(fixtures->currentIndex(), 3);
        }
        // The engine is shared and would otherwise keep this clip's state after the test.
        LightRenderEngine::instance()->removeClip(clip->id().toString(QUuid::WithoutBraces));
    }

    // The panel may go while the operator still types in a cell: the cell
    // editor's last commit reaches no half-destroyed panel.
    void goesWithACellEditorOpen()
    {
        bindFixedCue();
        // Focus needs an active window, and losing focus is what makes an item view's editor
        // commit; without focus, the destruction below would not exercise that path.
        editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor.get()));
        const QString pan = keyOf(Spots[0], "pan");
        table->setCurrentCell(rowOf(pan), ValueColumn);
        table->editItem(table->currentItem());
        QVERIFY(cellEditor());
        cellEditor()->setFocus();
        QTRY_VERIFY(cellEditor()->hasFocus());
        cellEditor()->selectAll();
        QTest::keyClicks(cellEditor(), "20");
        // Destroys the panel with "20" typed but not confirmed. The clip outlives it and must
        // still hold 0.5; the table pointer may not be used from here on.
        editor.reset();
        QCOMPARE(clip->cueValues().value(pan), 0.5);
    }

    // Renders come by the dozen while the stage plays: the table follows
    // them once per interval, only when the cue changed, and never under
    // an open cell editor.
    void rendersRefreshOncePerInterval()
    {
        bindFixedCue();
        LightRenderEngine *engine = LightRenderEngine::instance();
        auto *track = namedChild<QLabel>(editor.get(), "cueTrackLabel");
        const QString pan = keyOf(Spots[0], "pan");

        int rebuilds = editor->tableRebuildCount();
        clip->setCueEntryValue(pan, 0.6);
        QSignalSpy rendered(engine, &LightRenderEngine::rendered);
        // The loop never returns to the event loop, so no refresh timer can fire during it. All 20
        // renders are counted while the table still waits for its first rebuild.
        for (int i = 0; i < 20; ++i)
            engine->render();
        QCOMPARE(rendered.size(), 20);
        QCOMPARE(editor->tableRebuildCount(), rebuilds);
        QTRY_COMPARE(cellText(pan, ValueColumn), QStringLiteral("60.0"));
        // Twenty renders end in a single rebuild.
        QCOMPARE(editor->tableRebuildCount(), rebuilds + 1);

        // Unchanged rows are not built again, though the status follows.
        rebuilds = editor->tableRebuildCount();
        LightClipState state;
        state.clipId = clip->id().toString(QUuid::WithoutBraces);
        state.trackIndex = 3;
        state.trackMaster = 0.5;
        state.isPlaying = true;
        // Changes only the clip's playing state, not its entries, so the track line must follow
        // without a rebuild.
        engine->publishClipState(state);
        for (int i = 0; i < 20; ++i)
            engine->render();
        QTRY_COMPARE(track->text(), QStringLiteral("Track: 3 (Fixed) | Master: 0.500"));
        QCOMPARE(editor->tableRebuildCount(), rebuilds);

        // An open cell editor outlives the renders and the changes under it.
        table->setCurrentCell(rowOf(pan), ValueColumn);
        table->editItem(table->currentItem());
        QLineEdit *open = cellEditor();
        QVERIFY(open);
        // A real change to another row while the editor is open: it has to wait, since rebuilding
        // would destroy the editor under the operator's hands.
        clip->setCueEntryValue(keyOf(Spots[1], "dimmer"), 0.9);
        state.trackMaster = 0.25;
        engine->publishClipState(state);
        for (int i = 0; i < 20; ++i)
            engine->render();
        // The label proves that a refresh did run, so the same editor and the unchanged count show
        // the table being held back, not merely late.
        QTRY_COMPARE(track->text(), QStringLiteral("Track: 3 (Fixed) | Master: 0.250"));
        QCOMPARE(cellEditor(), open);
        QCOMPARE(editor->tableRebuildCount(), rebuilds);
        open->selectAll();
        QTest::keyClicks(open, "40");
        QTest::keyClick(open, Qt::Key_Return);
        QTRY_COMPARE(clip->cueValues().value(pan), 0.4);
        // Once the editor has closed, the postponed change to spot-2 appears together with the
        // typed 40.
        QCOMPARE(cellText(keyOf(Spots[1], "dimmer"), ValueColumn), QStringLiteral("90.0"));
        engine->removeClip(state.clipId);
    }
};

// The moc include after it is needed because the Q_OBJECT class is declared in a source file
// rather than a header.
ORV_TEST_MAIN(TestLightCueEditor)
#include "tst_lightcueeditor.moc"
