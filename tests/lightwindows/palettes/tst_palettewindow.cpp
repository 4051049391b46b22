/*
 * Drives a real palette window through its own widgets and public methods and checks the resulting
 * tiles, selection, programmer values, dialogs and log lines. Each test builds a fresh rig, adds
 * palettes to the manager, then acts on the window. Changes in the manager reach the grid through
 * a deferred rebuild, so tests wait for it with QTRY checks, whereas tab, search and refresh act
 * at once. Applying a palette also depends on the fixture selection, the timing field and the
 * programmer's fade, which have to be set before the tile is double-clicked.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "PaletteWindowRig.h"
#include "PatchWindowRig.h"
#include "RenderRig.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightPalette.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "lightwindows/palettes/PaletteBrowsing.h"
#include "lightwindows/palettes/PaletteEditorWindow.h"
#include "lightwindows/palettes/PaletteTileWidget.h"
#include "lightwindows/palettes/PaletteWindow.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QTabWidget>

using namespace Orvalis::Light;
using PatchWindowRig::Dialogs;

namespace {

// Kept short because a tile holds a single click back until the double-click interval has passed.
// Tests that wait for a click to settle pay for this time, for example 180 ms in timingField.
constexpr int kDoubleClickMs = 60;

// The level is stored as the normalized value, so tests pass 0 to 1 rather than a DMX level. An
// empty fixture uuid is a legal argument and makes an entry that names no fixture.
LightPaletteEntry value(const QString &fixture, const QString &parameter, double level, bool active = true)
{
    LightPaletteEntry entry;
    entry.fixtureUuid = fixture;
    entry.parameterName = parameter;
    entry.normalizedValue = level;
    entry.active = active;
    return entry;
}

// Fields not passed here, such as notes and color, keep the defaults of LightPalette; tests that
// need them set them on the returned copy before adding it to a manager.
LightPalette makePalette(const QString &uuid, const QString &name, LightPaletteType type,
                         const QList<LightPaletteEntry> &entries = {})
{
    LightPalette palette;
    palette.uuid = uuid;
    palette.name = name;
    palette.type = type;
    palette.entries = entries;
    return palette;
}

// Widgets are looked up by object name on each call instead of being cached, so the object names
// in the window are part of what these tests rely on. Renaming one there means renaming it here.
struct Rig : PaletteWindowRig
{

    // Names come in the order of window.tiles(), so comparing the list checks order as well as
    // content.
    QStringList tileNames() const
    {
        QStringList names;
        for (const PaletteTileWidget *tile : window.tiles())
            names.append(tile->palette().name);
        return names;
    }
    // Returns null when the palette has no tile under the current tab and search. Fetch the tile
    // again after a palette was removed and added back, because the old widget is deleted then.
    PaletteTileWidget *tile(const QString &uuid) const
    {
        for (PaletteTileWidget *tile : window.tiles()) {
            if (tile->paletteUuid() == uuid)
                return tile;
        }
        return nullptr;
    }
    QLineEdit *search() const { return window.findChild<QLineEdit *>(QStringLiteral("editPaletteSearch")); }
    QLineEdit *timing() const { return window.findChild<QLineEdit *>(QStringLiteral("editPaletteTiming")); }
    QPushButton *button(const char *name) const { return window.findChild<QPushButton *>(QString::fromLatin1(name)); }
    QTabWidget *tabs() const { return window.findChild<QTabWidget *>(); }
    QLabel *status() const { return window.findChild<QLabel *>(QStringLiteral("paletteStatusLabel")); }
    // The refusal under the timing field, empty while it is hidden.
    QString refusal() const { return status()->isHidden() ? QString() : status()->text(); }
    // isHidden() is used rather than isVisible() because children of a window that has not been
    // shown are not visible, yet they are hidden only when told to be. Both halves must hold: the
    // label is up and the scroll area is down.
    bool emptyShown() const
    {
        return !window.findChild<QLabel *>(QStringLiteral("paletteEmptyLabel"))->isHidden()
            && window.findChild<QScrollArea *>()->isHidden();
    }
};

// A line counts when it contains the text anywhere, case included, so callers may pass just the
// distinctive part of a message.
bool logged(const QStringList &lines, const QString &text)
{
    return !lines.filter(text).isEmpty();
}

} // namespace

// The palette browser: what the grid shows, selection, the buttons and the
// tile's requests.
class TestPaletteWindow : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests. Both settings apply to the whole process, not to one window;
    // without the debug rule timingField could not find the "palette applied" line, which it reads
    // from the debug output.
    void initTestCase()
    {
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(kDoubleClickMs);
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.light.debug=true"));
    }
    void cleanupTestCase() { QLoggingCategory::setFilterRules(QString()); }

    // Each click is written as "uuid keys" and the clicks of a row are played in order on one
    // selection. The expected current palette is listed apart from the selected set because the
    // two can differ.
    void clickRule_data()
    {
        QTest::addColumn<QStringList>("clicks"); // uuid, then c (Ctrl), s (Shift), cs or -
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("current");
        QTest::newRow("plain") << QStringList{"A -", "B -"} << QStringList{"B"} << "B";
        QTest::newRow("ctrl adds") << QStringList{"A -", "B c"} << QStringList{"A", "B"} << "B";
        // Current follows the last palette clicked, even when that click took it out of the set:
        // A, then Ctrl B, then Ctrl B again leaves {A} selected with B current.
        QTest::newRow("ctrl removes, current stays") << QStringList{"A -", "B c", "B c"} << QStringList{"A"} << "B";
        // Once the last selected palette is toggled off, current is cleared too instead of staying
        // on A.
        QTest::newRow("ctrl removes the last") << QStringList{"A -", "B c", "B c", "A c"} << QStringList{} << "";
        QTest::newRow("shift adds, never removes") << QStringList{"A -", "B s", "B s"} << QStringList{"A", "B"}
                                                   << "B";
        // Ctrl wins when both keys are held: the second click on A removes it, where Shift alone
        // would have kept it.
        QTest::newRow("ctrl with shift toggles") << QStringList{"A -", "A cs"} << QStringList{} << "";
        QTest::newRow("blank changes nothing") << QStringList{"A -", "  c"} << QStringList{"A"} << "A";
    }
    void clickRule()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, selected);
        QFETCH(QString, current);
        PaletteSelection selection;
        for (const QString &click : clicks) {
            // Splitting at the last space lets the uuid part be blank. "  c" gives " " on the
            // left, which trims to an empty uuid, and "c" as the keys.
            const QString uuid = click.left(click.lastIndexOf(QLatin1Char(' '))).trimmed();
            const QString keys = click.mid(click.lastIndexOf(QLatin1Char(' ')) + 1);
            Qt::KeyboardModifiers modifiers;
            if (keys.contains(QLatin1Char('c')))
                modifiers |= Qt::ControlModifier;
            if (keys.contains(QLatin1Char('s')))
                modifiers |= Qt::ShiftModifier;
            // The return value tells whether the click counted: false for an empty uuid, true
            // otherwise, including clicks that leave the set as it was, such as the second Shift
            // click on B.
            QCOMPARE(clickPalette(selection, uuid, modifiers), !uuid.isEmpty());
        }
        QCOMPARE(selection.selected, QSet<QString>(selected.cbegin(), selected.cend()));
        QCOMPARE(selection.current, current);

        // The uuid may be the selection's own element.
        if (!selection.selected.isEmpty()) {
            // The copy is taken before the click because a plain click replaces the set, and the
            // element passed in may go with it. Rows that end with nothing selected skip this
            // part.
            const QString first = *selection.selected.cbegin();
            QVERIFY(clickPalette(selection, *selection.selected.cbegin(), Qt::NoModifier));
            QCOMPARE(selection.selected, QSet<QString>{first});
            QCOMPARE(selection.current, first);
        }
    }

    // The count is of distinct fixtures that are in the patch, not of entries.
    void usageCountsPatchedFixtures()
    {
        Rig rig;
        // Five entries give 2: w1 appears twice but counts once, w2 counts although its value is
        // inactive, "gone" is not in the patch, and the last entry names no fixture.
        const LightPalette palette =
            makePalette(QStringLiteral("p"), QStringLiteral("Look"), LightPaletteType::All,
                        {value(QStringLiteral("w1"), QStringLiteral("Dimmer"), 1),
                         value(QStringLiteral("w1"), QStringLiteral("Red"), 1),
                         value(QStringLiteral("w2"), QStringLiteral("Dimmer"), 1, false),
                         value(QStringLiteral("gone"), QStringLiteral("Dimmer"), 1),
                         value(QString(), QStringLiteral("Dimmer"), 1)});
        PaletteUsageCounter counter(rig.patch);
        QCOMPARE(counter.count(palette), 2);
        // Each palette counts its own fixtures.
        QCOMPARE(counter.count(palette), 2);
        // The same counter is used again on purpose: the result must be 1 for the bar alone, not 3
        // with w1 and w2 carried over from the previous palette.
        QCOMPARE(counter.count(makePalette(QStringLiteral("q"), QStringLiteral("Bar"), LightPaletteType::All,
                                           {value(QStringLiteral("bar"), QStringLiteral("Red"), 1)})),
                 1);
        QCOMPARE(rig.window.usageCount(palette), 2);
        // The window's own count goes through the patch it was given; without one it reports 0
        // rather than failing.
        rig.window.setPatch(nullptr);
        QCOMPARE(rig.window.usageCount(palette), 0);
    }

    // Covers the two filters, tab and search text, and the switch between grid and empty label
    // that follows from them.
    void gridFollowsTypeAndSearch()
    {
        Rig rig;
        QVERIFY(rig.emptyShown());
        const QList<LightPaletteType> types = {LightPaletteType::Color,  LightPaletteType::Dimmer,
                                               LightPaletteType::All,    LightPaletteType::Position,
                                               LightPaletteType::Dimmer, LightPaletteType::Beam,
                                               LightPaletteType::Color};
        // Runs parallel to the types above: entry i becomes palette "p" plus i. "Dim blue" is a
        // Color palette whose name contains "dim", which lets the search below tell a match by
        // name from one by type.
        const QStringList names = {"Warm", "Full", "Look", "Centre", "Half", "Narrow", "Dim blue"};
        for (int i = 0; i < types.size(); ++i)
            rig.palettes.addPalette(makePalette(QStringLiteral("p%1").arg(i), names.at(i), types.at(i),
                                                {value(QStringLiteral("w1"), QStringLiteral("Dimmer"), 0.5)}));
        // Adding palettes only schedules a rebuild, so the first comparison has to wait for the
        // event loop. The later ones, after a tab or search change, do not.
        QTRY_COMPARE(rig.tileNames(), names);
        QVERIFY(!rig.emptyShown());
        // Three to a row, in the manager's order.
        auto *grid = qobject_cast<QGridLayout *>(rig.window.tiles().first()->parentWidget()->layout());
        QVERIFY(grid);
        // Positions are read from the layout, since the tile list alone does not prove where a
        // tile sits. Index 4 must be at row 1, column 1, and index 6 starts row 2.
        for (int i = 0; i < names.size(); ++i) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(grid->indexOf(rig.window.tiles().at(i)), &row, &column, &rowSpan, &columnSpan);
            QCOMPARE(QPair(row, column), QPair(i / 3, i % 3));
        }
        QCOMPARE(rig.window.tiles().first()->palette().entries.size(), 1);

        // The tab index is the type; All palettes show under All only.
        rig.tabs()->setCurrentIndex(int(LightPaletteType::Dimmer));
        // The filter is the tab index taken as the enum value, so the tabs must stay in the order
        // of LightPaletteType. Inserting one in the middle would shift the types after it.
        QCOMPARE(rig.window.typeFilter(), int(LightPaletteType::Dimmer));
        QCOMPARE(rig.tileNames(), (QStringList{"Full", "Half"}));
        rig.tabs()->setCurrentIndex(int(LightPaletteType::Gobo));
        QVERIFY(rig.tileNames().isEmpty());
        QVERIFY(rig.emptyShown());
        // Index 0 lifts the type filter, so the search below runs over all seven palettes.
        rig.tabs()->setCurrentIndex(0);

        // The type name is searched with the name.
        rig.search()->setText(QStringLiteral("  DiM "));
        // The text is trimmed and compared without regard to case. "DiM" finds Full and Half
        // through their type name Dimmer and "Dim blue" through its own name, in manager order.
        QCOMPARE(rig.tileNames(), (QStringList{"Full", "Half", "Dim blue"}));
        rig.search()->setText(QStringLiteral("nothing like it"));
        QVERIFY(rig.emptyShown());
        rig.search()->clear();
        QVERIFY(!rig.emptyShown());
        QCOMPARE(rig.tileNames().size(), 7);
    }

    void followsItsManager()
    {
        Rig rig;
        rig.palettes.addPalette(makePalette(QStringLiteral("a"), QStringLiteral("A"), LightPaletteType::Color));
        QTRY_COMPARE(rig.tileNames(), QStringList{"A"});
        // palette() hands out a copy: changing the name here does nothing until updatePalette()
        // stores it, and the unchanged uuid tells the manager which palette is meant.
        LightPalette renamed = rig.palettes.palette(QStringLiteral("a"));
        renamed.name = QStringLiteral("A2");
        rig.palettes.updatePalette(renamed);
        QTRY_COMPARE(rig.tileNames(), QStringList{"A2"});
        rig.palettes.removePalette(QStringLiteral("a"));
        QTRY_VERIFY(rig.tileNames().isEmpty());

        // A manager set later is followed in place of the first.
        LightPaletteManager other;
        // From here on the first manager still exists and can still change, but its changes must
        // no longer reach the grid.
        rig.window.setPaletteManager(&other);
        other.addPalette(makePalette(QStringLiteral("b"), QStringLiteral("B"), LightPaletteType::Color));
        QTRY_COMPARE(rig.tileNames(), QStringList{"B"});
        rig.palettes.addPalette(makePalette(QStringLiteral("c"), QStringLiteral("C"), LightPaletteType::Color));
        // Gives a rebuild a chance to run before checking that nothing changed; without it the
        // comparison would pass even if the old manager were still connected.
        QCoreApplication::processEvents();
        QCOMPARE(rig.tileNames(), QStringList{"B"});

        // A rebuild keeps the tiles of palettes still listed; a burst of
        // changes rebuilds once the current event is handled.
        PaletteTileWidget *kept = rig.tile(QStringLiteral("b"));
        LightPalette changed = other.palette(QStringLiteral("b"));
        changed.name = QStringLiteral("B2");
        changed.color = QColor(255, 0, 0);
        other.updatePalette(changed);
        for (int i = 0; i < 50; ++i)
            other.addPalette(makePalette(QStringLiteral("n%1").arg(i), QStringLiteral("N"), LightPaletteType::Beam));
        // Still one tile, because the update and the 50 additions have not been handled by the
        // event loop yet. The rebuild then brings the count to 51: "b" and the 50 new ones.
        QCOMPARE(rig.window.tiles().size(), 1);
        QTRY_COMPARE(rig.window.tiles().size(), 51);
        // Compares the widget pointer, not the content: the tile is reused and given the new
        // palette data, so pointers to tiles of listed palettes survive a rebuild.
        QCOMPARE(rig.tile(QStringLiteral("b")), kept);
        QCOMPARE(kept->palette().name, QStringLiteral("B2"));
        // The colour is written with alpha first, so opaque red (255, 0, 0) becomes #ffff0000.
        QCOMPARE(kept->findChild<QLabel *>(QStringLiteral("paletteTileSwatch"))->styleSheet(),
                 QStringLiteral("border-radius: 3px; background: #ffff0000;"));

        LogCapture log;
        // Clearing the manager also refreshes the window, hence two warnings, one from the setter
        // and one from the skipped refresh. It also detaches the window from the local manager,
        // which is destroyed before the rig.
        rig.window.setPaletteManager(nullptr);
        QVERIFY(logged(log.warnings(), QStringLiteral("[PaletteWindow] paletteManager is null")));
        QVERIFY(logged(log.warnings(), QStringLiteral("[PaletteWindow] refresh skipped: paletteManager is null")));
        QVERIFY(rig.emptyShown());
    }

    // A few tiles in a tall dock keep their own height; an empty tab says so.
    void tilesKeepTheirHeight()
    {
        Rig rig;
        for (int i = 0; i < 4; ++i)
            rig.palettes.addPalette(makePalette(QStringLiteral("p%1").arg(i), QStringLiteral("Look %1").arg(i),
                                                LightPaletteType::Dimmer));
        // Four tiles fill two rows at three per row, far less than 900 pixels, so the layout has
        // spare height that it could wrongly hand to the tiles.
        rig.window.resize(800, 900);
        rig.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
        QTRY_COMPARE(rig.window.tiles().size(), 4);
        QTRY_VERIFY(rig.window.tiles().last()->isVisible());
        // Twice the size hint leaves room for style differences while still catching a tile
        // stretched over the free space. The height is printed on failure.
        for (const PaletteTileWidget *tile : rig.window.tiles())
            QVERIFY2(tile->height() < 2 * tile->sizeHint().height(), qPrintable(QString::number(tile->height())));
        const int firstRowHeight = rig.window.tiles().first()->height();
        rig.palettes.removePalette(QStringLiteral("p3"));
        // With the fourth tile gone one row is left. Its height must equal the earlier one, which
        // shows that the freed space does not go to the remaining tiles.
        QTRY_COMPARE(rig.window.tiles().size(), 3);
        QTRY_COMPARE(rig.window.tiles().first()->height(), firstRowHeight);

        rig.tabs()->setCurrentIndex(int(LightPaletteType::Position));
        QVERIFY(rig.window.findChild<QLabel *>(QStringLiteral("paletteEmptyLabel"))->isVisible());
    }

    // Applying from a tile far down the grid rebuilds it: the view stays
    // where the operator scrolled.
    void rebuildKeepsTheScrollPosition()
    {
        Rig rig;
        for (int i = 0; i < 30; ++i)
            rig.palettes.addPalette(makePalette(QStringLiteral("p%1").arg(i), QStringLiteral("Look %1").arg(i),
                                                LightPaletteType::Dimmer,
                                                {value(QStringLiteral("w1"), QStringLiteral("Dimmer"), 0.5)}));
        // Thirty tiles make ten rows, more than 400 pixels can show, so the view has something to
        // scroll.
        rig.window.resize(700, 400);
        rig.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
        QTRY_COMPARE(rig.window.tiles().size(), 30);
        QScrollBar *bar = rig.window.findChild<QScrollArea *>()->verticalScrollBar();
        // The scroll range is known only after the layout has run. Setting the value earlier would
        // clamp it to 0 and make the test meaningless.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        const int scrolled = bar->value();
        QVERIFY(scrolled > 0);

        // Applying needs a selected fixture that the palette has values for; w1 is the one used in
        // all thirty palettes.
        rig.selection.setSelection({QStringLiteral("w1")});
        rig.window.applyPaletteFromTimingField(QStringLiteral("p29"));
        QCOMPARE(rig.window.currentPaletteUuid(), QStringLiteral("p29"));
        // Lets a rebuild caused by the apply take place before the scroll position is compared.
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), scrolled);
        // The second trigger is a change in the manager. The position is compared only after the
        // new name shows on the tile, which proves that the rebuild has happened.
        LightPalette renamed = rig.palettes.palette(QStringLiteral("p29"));
        renamed.name = QStringLiteral("Last");
        rig.palettes.updatePalette(renamed);
        QTRY_COMPARE(rig.window.tiles().last()->palette().name, QStringLiteral("Last"));
        QCOMPARE(bar->value(), scrolled);
    }

    void selectionMarksTiles()
    {
        Rig rig;
        rig.palettes.addPalette(makePalette(QStringLiteral("a"), QStringLiteral("A"), LightPaletteType::Color));
        rig.palettes.addPalette(makePalette(QStringLiteral("b"), QStringLiteral("B"), LightPaletteType::Color));
        QTRY_COMPARE(rig.window.tiles().size(), 2);
        rig.window.selectPalette(QStringLiteral("a"), Qt::NoModifier);
        // Two Ctrl clicks on "b" add it and take it away again, leaving it current but not
        // selected. The tiles must mark the selected set, not the current palette.
        rig.window.selectPalette(QStringLiteral("b"), Qt::ControlModifier);
        rig.window.selectPalette(QStringLiteral("b"), Qt::ControlModifier);
        QCOMPARE(rig.window.selectedPalettes(), QSet<QString>{QStringLiteral("a")});
        QCOMPARE(rig.window.currentPaletteUuid(), QStringLiteral("b"));
        QVERIFY(rig.tile(QStringLiteral("a"))->isSelected());
        QVERIFY(!rig.tile(QStringLiteral("b"))->isSelected());
        // The selection survives a rebuild.
        rig.window.refresh();
        QVERIFY(rig.tile(QStringLiteral("a"))->isSelected());

        LogCapture log;
        // The uuid is trimmed before the check, so a lone space counts as empty. The call warns
        // and leaves the selection as it was.
        rig.window.selectPalette(QStringLiteral(" "), Qt::NoModifier);
        QVERIFY(logged(log.warnings(), QStringLiteral("[PaletteWindow] cannot select palette: uuid is empty")));
        QCOMPARE(rig.window.selectedPalettes(), QSet<QString>{QStringLiteral("a")});

        // A real click selects once the double-click interval has passed.
        QTest::mouseClick(rig.tile(QStringLiteral("b")), Qt::LeftButton, Qt::ShiftModifier);
        // The wait is needed because the tile delays the click in case a second one follows. Shift
        // adds "b" to the "a" that was already selected.
        QTRY_COMPARE(rig.window.selectedPalettes(), (QSet<QString>{QStringLiteral("a"), QStringLiteral("b")}));
        QVERIFY(rig.tile(QStringLiteral("b"))->isSelected());
    }

    void editButtonWantsOnePalette()
    {
        Rig rig;
        // Message boxes and text dialogs end up in this object instead of waiting for an operator,
        // so click() returns and the test can read what was asked.
        Dialogs dialogs;
        rig.palettes.addPalette(makePalette(QStringLiteral("a"), QStringLiteral("A"), LightPaletteType::Color));
        rig.palettes.addPalette(makePalette(QStringLiteral("b"), QStringLiteral("B"), LightPaletteType::Color));
        {
            LogCapture log;
            rig.button("btnPaletteEdit")->click();
            QCOMPARE(dialogs.boxes.size(), 1);
            QCOMPARE(dialogs.boxes.last().text, QStringLiteral("Aucune palette selectionnee."));
            QCOMPARE(dialogs.boxes.last().title, QStringLiteral("Palette"));
            QVERIFY(logged(log.warnings(), QStringLiteral("Edit Palette refused: no palette selected")));
        }
        rig.window.selectPalette(QStringLiteral("a"), Qt::NoModifier);
        // Shift adds, so two palettes are selected now and Edit has no single one to open.
        rig.window.selectPalette(QStringLiteral("b"), Qt::ShiftModifier);
        rig.button("btnPaletteEdit")->click();
        QCOMPARE(dialogs.boxes.size(), 2);
        QCOMPARE(dialogs.boxes.last().text, QStringLiteral("Selectionne une seule palette a editer."));
        QCOMPARE(dialogs.boxes.last().icon, QMessageBox::Warning);
        // The editor is created on the first successful opening; both refusals above must leave it
        // null.
        QVERIFY(!rig.window.paletteEditor());

        rig.window.selectPalette(QStringLiteral("a"), Qt::NoModifier);
        rig.button("btnPaletteEdit")->click();
        // No third box: the count is unchanged from the refusal before.
        QCOMPARE(dialogs.boxes.size(), 2);
        PaletteEditorWindow *editor = rig.window.paletteEditor();
        QVERIFY(editor && editor->isVisible());
        QVERIFY(editor->isWindow());
        QCOMPARE(editor->paletteUuid(), QStringLiteral("a"));
        // The same editor serves every opening.
        rig.window.editPalette(QStringLiteral("b"));
        QCOMPARE(rig.window.paletteEditor(), editor);
        QCOMPARE(editor->paletteUuid(), QStringLiteral("b"));
        // Opening the editor directly also makes that palette the sole selected and current one,
        // so the grid matches what is being edited.
        QCOMPARE(rig.window.selectedPalettes(), QSet<QString>{QStringLiteral("b")});
        QCOMPARE(rig.window.currentPaletteUuid(), QStringLiteral("b"));
        // Closed first, so that the check at the end proves the refused call did not show the
        // editor again.
        editor->close();

        LogCapture log;
        rig.window.editPalette(QString());
        QVERIFY(logged(log.warnings(), QStringLiteral("cannot open PaletteEditorWindow: invalid manager or uuid")));
        QVERIFY(!editor->isVisible());
    }

    void duplicateRenameDelete()
    {
        Rig rig;
        Dialogs dialogs;
        LightPalette warm = makePalette(QStringLiteral("warm"), QStringLiteral("Warm"), LightPaletteType::Color,
                                        {value(QStringLiteral("w1"), QStringLiteral("Red"), 0.8)});
        // Notes are set so that the test can tell a full copy of the palette from one that takes
        // over just name, type and entries.
        warm.notes = QStringLiteral("front");
        rig.palettes.addPalette(warm);

        // Nothing current: the three buttons do nothing.
        rig.button("btnPaletteDuplicate")->click();
        rig.button("btnPaletteRename")->click();
        rig.button("btnPaletteDelete")->click();
        QCOMPARE(rig.palettes.palettes().size(), 1);
        QVERIFY(dialogs.texts.isEmpty());

        rig.window.selectPalette(QStringLiteral("warm"), Qt::NoModifier);
        rig.button("btnPaletteDuplicate")->click();
        QCOMPARE(rig.palettes.palettes().size(), 2);
        // The copy is appended, so it is the last palette in the manager.
        const LightPalette copy = rig.palettes.palettes().last();
        QCOMPARE(copy.name, QStringLiteral("Warm copy"));
        // The copy gets an identity of its own, written without the braces QUuid adds by default.
        // Sharing the uuid of the source would make later lookups, renames and deletes ambiguous.
        QVERIFY(!copy.uuid.isEmpty() && copy.uuid != warm.uuid && !copy.uuid.startsWith(QLatin1Char('{')));
        QCOMPARE(copy.entries.size(), 1);
        QCOMPARE(copy.notes, QStringLiteral("front"));
        // Duplicating moves on to the copy: the editor opens on it and it replaces "warm" in the
        // selection, so the buttons pressed next act on the copy.
        QCOMPARE(rig.window.paletteEditor()->paletteUuid(), copy.uuid);
        QCOMPARE(rig.window.selectedPalettes(), QSet<QString>{copy.uuid});
        QCOMPARE(rig.window.currentPaletteUuid(), copy.uuid);

        // Rename: the name as typed; empty or Cancel keeps it.
        dialogs.onText = [](const WindowTextDialog &) { return std::optional<QString>(QStringLiteral(" Amber ")); };
        rig.button("btnPaletteRename")->click();
        QCOMPARE(dialogs.texts.last().title, QStringLiteral("Rename palette"));
        // The dialog starts with the current name, so the operator edits it instead of typing it
        // anew.
        QCOMPARE(dialogs.texts.last().text, QStringLiteral("Warm copy"));
        // The spaces around "Amber" are kept; the name is not trimmed on its way to the manager.
        QCOMPARE(rig.palettes.palette(copy.uuid).name, QStringLiteral(" Amber "));
        dialogs.onText = [](const WindowTextDialog &) { return std::optional<QString>(QString()); };
        rig.button("btnPaletteRename")->click();
        // With no handler set the text dialog counts as cancelled, which is a different case from
        // the accepted but empty text just before.
        dialogs.onText = nullptr;
        rig.button("btnPaletteRename")->click();
        QCOMPARE(rig.palettes.palette(copy.uuid).name, QStringLiteral(" Amber "));

        // Delete asks nothing; the selection may keep the uuid, and Edit
        // then opens the editor on a palette the manager no longer has.
        const int boxes = dialogs.boxes.size();
        rig.button("btnPaletteDelete")->click();
        QCOMPARE(dialogs.boxes.size(), boxes);
        QVERIFY(!rig.palettes.contains(copy.uuid));
        // Delete clears current but leaves the selected set alone. Rename, Duplicate and Delete
        // work on current, while Edit looks at the set, so Edit still has a uuid to open.
        QVERIFY(rig.window.currentPaletteUuid().isEmpty());
        QCOMPARE(rig.window.selectedPalettes(), QSet<QString>{copy.uuid});
        QTRY_COMPARE(rig.tileNames(), QStringList{"Warm"});
        rig.button("btnPaletteEdit")->click();
        QVERIFY(rig.window.paletteEditor()->isVisible());
    }

    void newFromProgrammer()
    {
        Rig rig;
        Dialogs dialogs;
        // The programmer holds a single Dimmer value on w1, the sole material for the palettes
        // created below.
        rig.programmer.setParameterImmediate(QStringLiteral("w1"), QStringLiteral("Dimmer"), 0.6, QStringLiteral("Test"));

        // Under Color, dimmer values alone make no palette.
        rig.tabs()->setCurrentIndex(int(LightPaletteType::Color));
        // The type of the new palette comes from the current tab, and the name from this dialog.
        // The name is asked for first, so it was given even when no values of that type turn out
        // to exist.
        dialogs.onText = [](const WindowTextDialog &) { return std::optional<QString>(QStringLiteral("Warm")); };
        {
            LogCapture log;
            rig.button("btnPaletteNew")->click();
            QCOMPARE(dialogs.texts.last().title, QStringLiteral("New palette"));
            QVERIFY(dialogs.texts.last().text.isEmpty());
            QVERIFY(rig.palettes.palettes().isEmpty());
            QVERIFY(logged(log.warnings(), QStringLiteral("PaletteWindow: programmer empty, palette not created")));
            QVERIFY(!rig.window.paletteEditor());
        }

        // Cancel or an empty name stores nothing either.
        rig.tabs()->setCurrentIndex(int(LightPaletteType::Dimmer));
        dialogs.onText = nullptr;
        rig.button("btnPaletteNew")->click();
        QVERIFY(rig.palettes.palettes().isEmpty());

        dialogs.onText = [](const WindowTextDialog &) { return std::optional<QString>(QStringLiteral("Warm")); };
        rig.button("btnPaletteNew")->click();
        QCOMPARE(rig.palettes.palettes().size(), 1);
        const LightPalette stored = rig.palettes.palettes().first();
        QCOMPARE(stored.name, QStringLiteral("Warm"));
        // Same programmer content as before, but under the Dimmer tab the value fits the type and
        // is stored as one entry.
        QCOMPARE(stored.type, LightPaletteType::Dimmer);
        QCOMPARE(stored.entries.size(), 1);
        QTRY_COMPARE(rig.tileNames(), QStringList{"Warm"});
        QCOMPARE(rig.tile(stored.uuid)->palette().entries.size(), 1);
        // A new palette is opened in the editor right away, as a duplicate is.
        QCOMPARE(rig.window.paletteEditor()->paletteUuid(), stored.uuid);

        // Called directly (the main window's store): an empty name is "Palette".
        rig.window.createPaletteFromProgrammer(int(LightPaletteType::All), QString());
        // The empty name is replaced here, unlike in the rename dialog, where it leaves everything
        // as it was. The type All accepts the dimmer value as well.
        QCOMPARE(rig.palettes.palettes().size(), 2);
        QCOMPARE(rig.palettes.palettes().last().name, QStringLiteral("Palette"));

        LogCapture log;
        // The programmer can be taken away at run time. Creating then logs a warning and leaves
        // the two stored palettes alone.
        rig.window.setProgrammer(nullptr);
        rig.window.createPaletteFromProgrammer(int(LightPaletteType::All), QStringLiteral("X"));
        QVERIFY(logged(log.warnings(), QStringLiteral("Cannot create palette: manager or programmer is null")));
        QCOMPARE(rig.palettes.palettes().size(), 2);
    }

    // The field is typed in seconds and the expected times are in milliseconds. One number sets
    // both fades, two set fade in and fade out, and four add delay in and delay out.
    void timingField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("programmerFade");
        QTest::addColumn<QList<int>>("times"); // in, out, delay in, delay out; empty when refused
        QTest::newRow("5") << "5" << 0 << QList<int>{5000, 5000, 0, 0};
        QTest::newRow("3/5") << "3/5" << 0 << QList<int>{3000, 5000, 0, 0};
        QTest::newRow("1/5*6*9") << "1/5*6*9" << 0 << QList<int>{1000, 5000, 6000, 9000};
        // A star does not by itself mean a delay: numbers are assigned by position, so the second
        // one is still the fade out, exactly as in "1/5".
        QTest::newRow("1*5") << "1*5" << 0 << QList<int>{1000, 5000, 0, 0};
        QTest::newRow("2 / 3") << "2 / 3" << 0 << QList<int>{2000, 3000, 0, 0};
        QTest::newRow("0.25") << "0.25" << 0 << QList<int>{250, 250, 0, 0};
        // A typed 0 is a value and overrides the programmer's 2000 ms; only an empty or blank
        // field falls back to the programmer fade, which then fills both fades and neither delay.
        QTest::newRow("typed 0 over a programmer fade") << "0" << 2000 << QList<int>{0, 0, 0, 0};
        QTest::newRow("empty takes the programmer fade") << "" << 2000 << QList<int>{2000, 2000, 0, 0};
        QTest::newRow("empty without a programmer fade") << "  " << 0 << QList<int>{0, 0, 0, 0};
        // The refused rows: a unit letter, a third number after a slash, a missing number, a
        // negative time, and 1e12 seconds, which would be 1e15 ms and does not fit the int that
        // holds the times.
        QTest::newRow("5s") << " 5s " << 0 << QList<int>{};
        QTest::newRow("3/5/7") << "3/5/7" << 0 << QList<int>{};
        QTest::newRow("2/") << "2/" << 0 << QList<int>{};
        QTest::newRow("-1") << "-1" << 0 << QList<int>{};
        QTest::newRow("1e12") << "1e12" << 0 << QList<int>{};
    }
    void timingField()
    {
        QFETCH(QString, field);
        QFETCH(int, programmerFade);
        QFETCH(QList<int>, times);
        Rig rig;
        rig.palettes.addPalette(makePalette(QStringLiteral("warm"), QStringLiteral("Warm"), LightPaletteType::Dimmer,
                                            {value(QStringLiteral("w2"), QStringLiteral("Dimmer"), 0.6)}));
        // A second palette is selected beforehand, so that the test can see whether the double
        // click moved the selection or left it alone.
        rig.palettes.addPalette(makePalette(QStringLiteral("other"), QStringLiteral("Other"), LightPaletteType::Dimmer));
        QTRY_COMPARE(rig.window.tiles().size(), 2);
        rig.window.selectPalette(QStringLiteral("other"), Qt::NoModifier);
        // The palette has its value on w2, so w2 must be selected; otherwise the apply would be
        // refused for a reason unrelated to the timing.
        rig.selection.setSelection({QStringLiteral("w2")});
        rig.programmer.setFadeMs(programmerFade);
        rig.timing()->setText(field);

        LogCapture log;
        QTest::mouseDClick(rig.tile(QStringLiteral("warm")), Qt::LeftButton);
        if (times.isEmpty()) {
            // The reason is quoted inside the log line, so the phrase appears twice. It carries
            // the trimmed text: " 5s " is reported as 5s.
            QVERIFY(logged(log.warnings(),
                           QStringLiteral("[PaletteWindow] Timing palette invalide: \"Timing palette invalide: %1\"")
                               .arg(field.trimmed())));
            // A bad timing stops the apply before anything is touched: no programmer value, and
            // selection and current still on "other".
            QVERIFY(rig.programmer.isEmpty());
            QCOMPARE(rig.window.selectedPalettes(), QSet<QString>{QStringLiteral("other")});
            QCOMPARE(rig.window.currentPaletteUuid(), QStringLiteral("other"));
            // The operator sees why, not only the log.
            QCOMPARE(rig.refusal(), QStringLiteral("Timing palette invalide: %1").arg(field.trimmed()));
            return;
        }
        QVERIFY(rig.refusal().isEmpty());
        // The log line is where the parsed times can be read back. For "3/5" it must contain
        // fadeIn 3000 fadeOut 5000 delayIn 0 delayOut 0.
        const QString line = QStringLiteral("[PaletteWindow] palette applied to Programmer \"warm\" \"Warm\" entries "
                                            "= 1 fadeIn %1 fadeOut %2 delayIn %3 delayOut %4")
                                 .arg(times.at(0))
                                 .arg(times.at(1))
                                 .arg(times.at(2))
                                 .arg(times.at(3));
        QVERIFY2(logged(log.debugLines(), line), qPrintable(log.debugLines().join(QLatin1Char('\n'))));
        QVERIFY(!rig.programmer.isEmpty());
        // A successful apply also selects the palette as a plain click would, replacing "other".
        QCOMPARE(rig.window.selectedPalettes(), QSet<QString>{QStringLiteral("warm")});
        QCOMPARE(rig.window.currentPaletteUuid(), QStringLiteral("warm"));
        // A double click never selects as a single click afterwards.
        QTest::qWait(kDoubleClickMs * 3);
        QCOMPARE(rig.window.selectedPalettes(), QSet<QString>{QStringLiteral("warm")});
    }

    // A double click that applies nothing says why under the timing field;
    // the next one that applies clears it.
    void refusalsShowTheirReason_data()
    {
        // Each row spoils one condition of an apply: no fixture selected, the value inactive, or
        // w1 selected while the palette holds a value for w2 alone.
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("reason");
        QTest::newRow("nothing selected") << QStringList{} << true
                                          << QStringLiteral("Warm : aucune fixture sélectionnée");
        QTest::newRow("no active value") << QStringList{QStringLiteral("w2")} << false
                                         << QStringLiteral("Warm : aucune valeur active dans la palette");
        QTest::newRow("values for other fixtures")
            << QStringList{QStringLiteral("w1")} << true
            << QStringLiteral("Warm : ne s'applique à aucune fixture sélectionnée");
    }
    void refusalsShowTheirReason()
    {
        QFETCH(QStringList, selected);
        QFETCH(bool, active);
        QFETCH(QString, reason);
        Rig rig;
        rig.palettes.addPalette(makePalette(QStringLiteral("warm"), QStringLiteral("Warm"), LightPaletteType::Dimmer,
                                            {value(QStringLiteral("w2"), QStringLiteral("Dimmer"), 0.6, active)}));
        // An entry without a fixture uuid applies to whatever is selected, so this palette works
        // in each row for the second, successful double click.
        rig.palettes.addPalette(makePalette(QStringLiteral("all"), QStringLiteral("All"), LightPaletteType::Dimmer,
                                            {value(QString(), QStringLiteral("Dimmer"), 0.4)}));
        QTRY_COMPARE(rig.window.tiles().size(), 2);
        QVERIFY(rig.refusal().isEmpty());
        rig.programmer.setFadeMs(0);
        rig.selection.setSelection(selected);

        QTest::mouseDClick(rig.tile(QStringLiteral("warm")), Qt::LeftButton);
        // A refusal must leave the programmer empty, not merely show a message.
        QVERIFY(rig.programmer.isEmpty());
        QCOMPARE(rig.refusal(), reason);

        // Set again because the rows start with different selections, one of them empty.
        rig.selection.setSelection({QStringLiteral("w1")});
        QTest::mouseDClick(rig.tile(QStringLiteral("all")), Qt::LeftButton);
        // The 0.4 reaching w1 shows that the entry without a uuid was resolved to the selected
        // fixture. The message of the first double click must be gone afterwards.
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("w1"), QStringLiteral("Dimmer")), 0.4);
        QVERIFY(rig.refusal().isEmpty());
    }

    void tileMenuReachesTheWindow()
    {
        Rig rig;
        Dialogs dialogs;
        rig.palettes.addPalette(makePalette(QStringLiteral("warm"), QStringLiteral("Warm"), LightPaletteType::Dimmer,
                                            {value(QStringLiteral("w1"), QStringLiteral("Dimmer"), 0.6)}));
        // Apply from the menu follows the same rule as a double click and needs a selected fixture
        // that the palette covers.
        rig.selection.setSelection({QStringLiteral("w1")});
        QTRY_COMPARE(rig.window.tiles().size(), 1);

        dialogs.menuChoice = QStringLiteral("Apply to Programmer");
        // The event is sent straight to the tile instead of simulating a right click, and the same
        // object serves for each menu choice below; menuChoice names the entry that is picked.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
        QApplication::sendEvent(rig.tile(QStringLiteral("warm")), &menu);
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("w1"), QStringLiteral("Dimmer")), 0.6);

        dialogs.menuChoice = QStringLiteral("Edit");
        QApplication::sendEvent(rig.tile(QStringLiteral("warm")), &menu);
        QVERIFY(rig.window.paletteEditor() && rig.window.paletteEditor()->isVisible());

        dialogs.menuChoice = QStringLiteral("Duplicate");
        QApplication::sendEvent(rig.tile(QStringLiteral("warm")), &menu);
        QTRY_COMPARE(rig.tileNames(), (QStringList{"Warm", "Warm copy"}));

        // The palette goes and comes back while the rename dialog is open:
        // the tile that asked is deleted; the rename still reaches the
        // palette.
        dialogs.menuChoice = QStringLiteral("Rename");
        // Runs while the rename is waiting for its text. The palette is copied before it is
        // removed, refresh() drops its tile at once, and the deferred deletion is forced, since
        // otherwise the tile would outlive the dialog and the case would not be tested.
        dialogs.onText = [&rig](const WindowTextDialog &) {
            const LightPalette warm = rig.palettes.palette(QStringLiteral("warm"));
            rig.palettes.removePalette(warm.uuid);
            rig.window.refresh();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            rig.palettes.addPalette(warm);
            rig.palettes.addPalette(makePalette(QStringLiteral("new"), QStringLiteral("New"), LightPaletteType::Beam));
            return std::optional<QString>(QStringLiteral("Amber"));
        };
        // A guarded pointer turns null when the widget is destroyed, so the check after the event
        // proves that the tile really died during its own request.
        QPointer<PaletteTileWidget> asking = rig.tile(QStringLiteral("warm"));
        QApplication::sendEvent(asking, &menu);
        QVERIFY(!asking);
        // The rename finds its palette by uuid, which is the same after the return, so it does not
        // depend on the tile that started it.
        QCOMPARE(rig.palettes.palette(QStringLiteral("warm")).name, QStringLiteral("Amber"));
        dialogs.onText = nullptr;
        // "Amber" comes after "Warm copy" now because the palette was appended again when it came
        // back, followed by "New".
        QTRY_COMPARE(rig.tileNames(), (QStringList{"Warm copy", "Amber", "New"}));

        dialogs.menuChoice = QStringLiteral("Delete");
        // The tile is looked up afresh, as the earlier one is gone. The uuid is still "warm"
        // although the name has changed.
        QApplication::sendEvent(rig.tile(QStringLiteral("warm")), &menu);
        QTRY_COMPARE(rig.tileNames(), (QStringList{"Warm copy", "New"}));
    }

    void textsStayInEveryLanguage()
    {
        Rig rig;
        QCOMPARE(rig.window.windowTitle(), QStringLiteral("Palettes"));
        QCOMPARE(rig.window.objectName(), QStringLiteral("PaletteWindow"));
        // Tab order matters beyond the labels, because the index doubles as the type filter.
        QCOMPARE(rig.tabs()->count(), 8);
        QCOMPARE(rig.tabs()->tabText(0), QStringLiteral("All"));
        QCOMPARE(rig.tabs()->tabText(7), QStringLiteral("Custom"));
        // The hint shows the one, two and four number forms that the timing field accepts.
        QCOMPARE(rig.timing()->placeholderText(), QStringLiteral("ex: 5 | 3/5 | 1/5*6*9"));
        QCOMPARE(rig.button("btnPaletteNew")->text(), QStringLiteral("New Palette From Programmer"));
        // A language change makes Qt widgets set their texts again; the labels are expected to
        // read the same afterwards, whatever language is active.
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(&rig.window, &change);
        QCOMPARE(rig.button("btnPaletteRefresh")->text(), QStringLiteral("Refresh"));
        QCOMPARE(rig.window.findChild<QLabel *>(QStringLiteral("paletteEmptyLabel"))->text(),
                 QStringLiteral("Aucune palette"));
    }
};

// The include below is needed because the Q_OBJECT class is declared in a .cpp file: its generated
// meta-object code has to be compiled as part of this same source.
ORV_TEST_MAIN(TestPaletteWindow)
#include "tst_palettewindow.moc"
