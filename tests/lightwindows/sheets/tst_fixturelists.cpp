/*
 * Checks two Qt windows that show, row by row, the user parameters and the DMX channels of the
 * first selected fixture. A small rig of four patched fixtures and a selection manager feeds them,
 * and a type-erased wrapper lets one data-driven test run against either window, picked by the
 * string "parameters" or "channels". Binding a patch and a selection manager lists nothing by
 * itself: rows come from a later selection change or from refresh(). The expected cells are worked
 * out from the fixture definition built here, so a change to its channels or parameters has to be
 * carried into the data rows of the tests.
 */
#include "OrvTest.h"

#include "FakeTranslator.h"
#include "light/model/FixtureInstance.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightSelectionManager.h"
#include "lightwindows/sheets/DmxChannelsWindow.h"
#include "lightwindows/sheets/FixtureParametersWindow.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <functional>
#include <memory>

using namespace Orvalis::Light;

namespace {

// A highlight of -1 means that the channel has none and is expected to show as "-", while 0 is a
// real level and shows as "0". Fields that are not passed keep the defaults of FixtureChannel, and
// the cell tests count on those, for instance on "8-bit" and on a default of "0".
FixtureChannel makeChannel(int index, const QString &name, const QString &type, const QString &parameterName,
                           int highlight)
{
    FixtureChannel channel;
    channel.index = index;
    channel.name = name;
    channel.type = type;
    channel.parameterName = parameterName;
    channel.highlightValue = highlight;
    return channel;
}

// Channel numbers count from 1 within the mode, and -1 stands for no channel. The resolution
// follows from the fine channel: Pan with 2 and 3 becomes 16-bit, Dimmer with 1 alone stays 8-bit.
FixtureParameter makeParameter(ParameterType type, const QString &name, int coarse, int fine = -1)
{
    FixtureParameter parameter(type, name, coarse);
    parameter.fineChannel = fine;
    parameter.resolution = fine > 0 ? 16 : 8;
    return parameter;
}

// Mode "10ch": five named channels, then five spares so that a parameter can
// point past the named ones; parameters Dimmer 1, Pan 2 + fine 3, "Ghost" on
// channel 12 (beyond the mode), "Reset" on no channel.
FixtureDefinition spotDefinition()
{
    // The footprint of 12 takes in the channel of "Ghost", but no channel record stands at that
    // position. Its row can therefore give an address and the bare number "#12", without a channel
    // name behind it.
    FixtureMode mode;
    mode.name = QStringLiteral("10ch");
    mode.footprint = 12;
    // The indexes run from 7 to 11 while the positions run from 1 to 5, so a window that mixed up
    // the two would fail: the first row has to read "7" and "rel.1". The last three channels have
    // no usable parameter name, which exercises the fallback to the type and then to "-".
    mode.channels = {makeChannel(7, QStringLiteral("Dimmer"), QStringLiteral("Intensity"), QStringLiteral("Dimmer"), 255),
                     makeChannel(8, QStringLiteral("Pan"), QStringLiteral("Pan"), QStringLiteral("Pan"), -1),
                     makeChannel(9, QStringLiteral("Pan fine"), QStringLiteral("Pan"), QString(), 0),
                     makeChannel(10, QStringLiteral("Spare"), QString(), QString(), -1),
                     makeChannel(11, QStringLiteral("Spare 2"), QString(), QStringLiteral("  "), -1)};
    // Only Pan points to a fine channel, so it alone is expected to read "C:2 F:3" and "16-bit".
    // The fine channel itself still gets a row of its own, with "C:3".
    mode.channels[1].fineChannel = 3;
    mode.channels[1].resolution = 16;
    // Default 12, blackout 34 and highlight 255 all differ, so swapped columns can't go unnoticed.
    // The "Home" column is expected to show the blackout value.
    mode.channels[0].defaultValue = 12;
    mode.channels[0].blackoutValue = 34;
    mode.parameters = {makeParameter(ParameterType::Dimmer, QStringLiteral("Dimmer"), 1),
                       makeParameter(ParameterType::Pan, QStringLiteral("Pan"), 2, 3),
                       makeParameter(ParameterType::Custom, QStringLiteral("Ghost"), 12),
                       makeParameter(ParameterType::Control, QStringLiteral("Reset"), -1)};

    FixtureDefinition definition;
    definition.id = QStringLiteral("acme::spot");
    definition.manufacturer = QStringLiteral("Acme");
    definition.model = QStringLiteral("Spot");
    definition.modes = {mode};
    return definition;
}

// The uuid doubles as the name, so tests can select a fixture by the same short text. The
// definition travels inside the fixture, which lets categories() alter the parameters of one
// fixture without touching another.
FixtureInstance spot(const QString &uuid, int userNumber, int universe, int address, bool enabled = true)
{
    FixtureInstance fixture;
    fixture.uuid = uuid;
    fixture.name = uuid;
    fixture.definition = spotDefinition();
    fixture.fixtureDefinitionId = fixture.definition.id;
    fixture.userNumber = userNumber;
    fixture.universe = universe;
    fixture.dmxAddress = address;
    fixture.enabled = enabled;
    return fixture;
}

// "a" at 2/100, "b" at 1/10, "c" at 1/30, "off" (disabled) at 1/50.
struct Rig
{
    // Declared before the selection manager, which is given its address: members are destroyed in
    // reverse order, so the patch outlives its user.
    LightPatch patch;
    LightSelectionManager selection;

    Rig()
    {
        // With footprints of 12, the fixtures in universe 1 take 10 to 21, 30 to 41 and 50 to 61,
        // so none overlap. The user numbers and the addresses run in different orders, which lets
        // a test tell the selection order from a sorted one.
        selection.setPatch(&patch);
        for (const FixtureInstance &fixture : {spot(QStringLiteral("a"), 1, 2, 100), spot(QStringLiteral("b"), 2, 1, 10),
                                               spot(QStringLiteral("c"), 3, 1, 30),
                                               spot(QStringLiteral("off"), 4, 1, 50, false)}) {
            // A failed QVERIFY would only return from this constructor and let the test go on with
            // half a rig, so a refused fixture ends the program instead.
            if (!patch.insertFixture(fixture))
                qFatal("rig fixture refused");
        }
    }
};

// Either window behind one face, so that both can share a test table.
struct ListWindow
{
    // Owns the window. The three functions below hold a plain pointer to the same object, so they
    // may only be called while this wrapper, or the one it was moved into, still holds it.
    std::unique_ptr<OrvWidget> widget;
    std::function<void(LightPatch *)> setPatch;
    std::function<void(LightSelectionManager *)> setSelectionManager;
    std::function<void()> refresh;

    // Searches the widget's children at any depth and gives null if there is no table. The tests
    // use the result unchecked, so a window must have its table from construction on, and a second
    // table would make the choice ambiguous.
    QTableWidget *table() const { return widget->findChild<QTableWidget *>(); }
    QLabel *intro() const { return widget->findChild<QLabel *>(); }
};

// Keeps the concrete window type inside the lambdas, because the calls go to the methods of that
// class while the widget is stored as its base. Ownership passes to the unique_ptr; the captured
// pointer stays valid when the struct is moved, since the window itself doesn't move.
template <typename Window>
ListWindow make()
{
    auto *window = new Window;
    return {std::unique_ptr<OrvWidget>(window), [window](LightPatch *p) { window->setPatch(p); },
            [window](LightSelectionManager *m) { window->setSelectionManager(m); }, [window] { window->refresh(); }};
}

// Anything other than "parameters" gives the channels window, so a misspelt kind in a data row
// would quietly test the channels.
ListWindow makeWindow(const QString &kind)
{
    return kind == QLatin1String("parameters") ? make<FixtureParametersWindow>() : make<DmxChannelsWindow>();
}

// The window receives pointers into the rig. The tests declare the rig before the window, so it is
// destroyed after it.
ListWindow boundWindow(const QString &kind, Rig &rig)
{
    ListWindow window = makeWindow(kind);
    window.setPatch(&rig.patch);
    window.setSelectionManager(&rig.selection);
    return window;
}

// Reads the header items themselves, so every column needs one: horizontalHeaderItem() returns
// null for a column whose header was never set.
QStringList headers(const QTableWidget *table)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column)
        texts.append(table->horizontalHeaderItem(column)->text());
    return texts;
}

// Finds the column by its header text, so the cell checks name what they read instead of counting
// columns. Null comes back for an unknown header, for a row past the end, and for a cell in which
// no item was ever set.
QTableWidgetItem *item(const QTableWidget *table, int row, const QString &header)
{
    const int column = int(headers(table).indexOf(header));
    if (column < 0 || row >= table->rowCount())
        return nullptr;
    return table->item(row, column);
}

QString cell(const QTableWidget *table, int row, const QString &header)
{
    const QTableWidgetItem *found = item(table, row, header);
    return found ? found->text() : QStringLiteral("<none>");
}

// The order is the column order. frame() compares the whole list, and parameterCells() pairs its
// expected cells with these headers by position, so a new column has to be added here and in each
// of those rows. Column 8, "Adresse Coarse", is also used by number in retranslate_data().
const QStringList parameterHeaders = {QStringLiteral("Nom affiché"),     QStringLiteral("Nom OFL original"),
                                      QStringLiteral("Catégorie"),       QStringLiteral("Type"),
                                      QStringLiteral("HTP/LTP"),         QStringLiteral("Défaut"),
                                      QStringLiteral("Canaux DMX liés"), QStringLiteral("Résolution"),
                                      QStringLiteral("Adresse Coarse"),  QStringLiteral("Adresse Fine")};
// In column order too, and paired by position with the rows of channelCells_data(). Column 9,
// "Paramètre lié", is the one that retranslate_data() addresses by number.
const QStringList channelHeaders = {QStringLiteral("Index"),            QStringLiteral("Nom OFL"),
                                    QStringLiteral("Adresse relative"), QStringLiteral("Coarse/Fine"),
                                    QStringLiteral("Résolution"),       QStringLiteral("Défaut"),
                                    QStringLiteral("Highlight"),        QStringLiteral("Home"),
                                    QStringLiteral("Type"),             QStringLiteral("Paramètre lié")};

} // namespace

// Qt Test runs each private slot as a test, once for every row of the slot with the same name plus
// "_data". Every test builds its own patch, selection and window, so no row depends on what
// another one left behind.
class TestFixtureLists : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test stores a streamed char literal as a QString, decoded from UTF-8, which is why the
    // columns are declared as QString and the accents come through.
    void frame_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QString>("intro");
        QTest::newRow("parameters") << "parameters" << "FixtureParametersWindow" << parameterHeaders
                                    << "Paramètres utilisateur du projecteur sélectionné.\n"
                                       "Un paramètre peut contrôler un ou plusieurs canaux DMX.";
        QTest::newRow("channels") << "channels" << "DmxChannelsWindow" << channelHeaders
                                  << "Canaux DMX physiques du projecteur sélectionné.\n"
                                     "Chaque canal correspond à une adresse DMX réelle.";
    }

    // A new window: its texts, an empty read-only table whose click takes a
    // whole row, and no editor on a double click or a typed key.
    void frame()
    {
        QFETCH(QString, kind);
        Rig rig;
        ListWindow window = boundWindow(kind, rig);
        QTableWidget *table = window.table();
        QFETCH(QString, objectName);
        QCOMPARE(window.widget->objectName(), objectName);
        QFETCH(QStringList, headers);
        // QFETCH has just declared a local variable named headers that hides the helper function,
        // so the function needs the leading "::".
        QCOMPARE(::headers(table), headers);
        QFETCH(QString, intro);
        QCOMPARE(window.intro()->text(), intro);
        QVERIFY(window.intro()->wordWrap());
        // The window is bound to a patch and a manager here, but nothing is selected yet, so no
        // row may be there.
        QCOMPARE(table->rowCount(), 0);
        QVERIFY(table->verticalHeader()->isHidden());

        rig.selection.selectFixtures({QStringLiteral("b")});
        window.widget->resize(900, 400);
        window.widget->show();
        // The click below aims at coordinates, which are only reliable once the window is on
        // screen and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(window.widget.get()));
        QVERIFY(table->rowCount() >= 2);
        // Cell (1, 1) lies neither in the first row nor in the first column, so the result can't
        // come from a default current cell. An item view takes its mouse events on the viewport,
        // and visualRect() is in viewport coordinates.
        const QRect second = table->visualRect(table->model()->index(1, 1));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, second.center());
        // selectedRows() reports a row only if all of its columns are selected. Together with the
        // index count below this proves that exactly one whole row is selected.
        const QModelIndexList rows = table->selectionModel()->selectedRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().row(), 1);
        QCOMPARE(table->selectionModel()->selectedIndexes().size(), table->columnCount());

        const QString before = table->item(1, 1)->text();
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, second.center());
        QTest::keyClicks(table, QStringLiteral("x"));
        QTest::keyClick(table, Qt::Key_F2);
        // An open cell editor would be a line edit inside the viewport. The double click, the
        // typed letter and F2 cover the usual ways to open one, and the check of the trigger flags
        // covers the rest.
        QVERIFY(!table->viewport()->findChild<QLineEdit *>());
        QCOMPARE(table->item(1, 1)->text(), before);
        QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    void listedFixture_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("bindPatch");
        QTest::addColumn<bool>("bindSelection");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("firstAddress");

        // "b" leads although "a" has the lower user number and was patched first, so the expected
        // address U1:10 can only come from the selection order. The "first of two" rows turn this
        // round: "a" leads although "b" has the lower universe and address.
        const QStringList three = {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")};
        for (const QString &kind : {QStringLiteral("parameters"), QStringLiteral("channels")}) {
            const bool parameters = kind == QLatin1String("parameters");
            const int rows = parameters ? 4 : 5;
            // The tag is copied by newRow; the bytes must live until then.
            const auto tag = [&kind](const char *name) { return (kind + QLatin1Char('/') + name).toUtf8(); };
            QTest::newRow(tag("first of three").constData()) << kind << true << true << three << rows
                                                 << (parameters ? "U1:10" : "U1:10 (rel.1)");
            QTest::newRow(tag("first of two").constData()) << kind << true << true << QStringList{QStringLiteral("a"), QStringLiteral("b")}
                                               << rows << (parameters ? "U2:100" : "U2:100 (rel.1)");
            QTest::newRow(tag("no patch").constData()) << kind << false << true << three << 0 << "";
            QTest::newRow(tag("no selection manager").constData()) << kind << true << false << three << 0 << "";
            QTest::newRow(tag("empty selection").constData()) << kind << true << true << QStringList() << 0 << "";
            QTest::newRow(tag("disabled").constData()) << kind << true << true << QStringList{QStringLiteral("off")} << 0 << "";
            // A disabled fixture in front empties the list; the window must not move on to "a",
            // which is enabled.
            QTest::newRow(tag("disabled first").constData()) << kind << true << true
                                                 << QStringList{QStringLiteral("off"), QStringLiteral("a")} << 0 << "";
        }
    }

    // Only the first selected fixture is listed, and only when the window
    // has a patch and a selection and the fixture is enabled.
    void listedFixture()
    {
        QFETCH(QString, kind);
        QFETCH(bool, bindPatch);
        QFETCH(bool, bindSelection);
        QFETCH(QStringList, selected);
        Rig rig;
        rig.selection.selectFixtures(selected);
        // Makes sure that the manager keeps the order and accepts the disabled fixture. Otherwise
        // the rows that expect an empty table could pass for the wrong reason.
        QCOMPARE(rig.selection.selectedFixtureUuids(), selected);

        ListWindow window = makeWindow(kind);
        if (bindPatch)
            window.setPatch(&rig.patch);
        if (bindSelection)
            window.setSelectionManager(&rig.selection);
        // Rows left from an earlier listing must go as well.
        if (bindPatch && bindSelection) {
            // Selecting "c" first fills the table, so the cases that expect 0 rows also prove that
            // old rows are taken away.
            rig.selection.selectFixtures({QStringLiteral("c")});
            rig.selection.selectFixtures(selected);
        }
        // In the cases without a patch or a manager no selection change ran above, so this call is
        // what puts the missing binding to the test.
        window.refresh();

        QFETCH(int, rows);
        QTableWidget *table = window.table();
        QCOMPARE(table->rowCount(), rows);
        if (rows == 0)
            return;
        QFETCH(QString, firstAddress);
        const QString addressHeader = kind == QLatin1String("parameters") ? QStringLiteral("Adresse Coarse")
                                                                          : QStringLiteral("Adresse relative");
        QCOMPARE(cell(table, 0, addressHeader), firstAddress);
    }

    // An address is the fixture's start plus the channel number minus one: for "a" at 100, Pan
    // with coarse 2 and fine 3 gives U2:101 and U2:102.
    void parameterCells_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("cells");
        // Fixture "a" at universe 2, address 100.
        QTest::newRow("8-bit dimmer") << 0
                                      << QStringList{"Dimmer", "Dimmer", "Intensity", "Dimmer", "HTP", "0", "#1 Dimmer",
                                                     "8-bit", "U2:100", "-"};
        QTest::newRow("16-bit pan") << 1
                                    << QStringList{"Pan", "Pan", "Position", "Pan", "LTP", "0", "#2 Pan, #3 Pan fine",
                                                   "16-bit", "U2:101", "U2:102"};
        // Channel 12 has no record in the mode, yet its address is still worked out: 100 + 12 - 1
        // = 111. Only the channel name is left out of the linked channels.
        QTest::newRow("channel beyond the mode") << 2
                                                 << QStringList{"Ghost", "Ghost", "Custom", "Custom", "LTP", "0", "#12",
                                                                "8-bit", "U2:111", "-"};
        // A coarse channel of -1 gives "-" for the address and an empty list of linked channels,
        // while the resolution still reads "8-bit".
        QTest::newRow("no channel") << 3
                                    << QStringList{"Reset", "Reset", "Control", "Control", "LTP", "0", "", "8-bit", "-",
                                                   "-"};
    }

    void parameterCells()
    {
        QFETCH(int, row);
        QFETCH(QStringList, cells);
        Rig rig;
        ListWindow window = boundWindow(QStringLiteral("parameters"), rig);
        rig.selection.selectFixtures({QStringLiteral("a")});
        QTableWidget *table = window.table();
        QCOMPARE(table->rowCount(), 4);
        for (int column = 0; column < cells.size(); ++column)
            QCOMPARE(cell(table, row, parameterHeaders.at(column)), cells.at(column));
        // Both name columns can be checked against the first cell because displayed name and
        // original name are equal in every row of this data.
        QCOMPARE(item(table, row, QStringLiteral("Nom affiché"))->toolTip(), cells.first());
        QCOMPARE(item(table, row, QStringLiteral("Nom OFL original"))->toolTip(), cells.first());
    }

    // Walks through every parameter type by number. The type is an int column so that numbers
    // outside the enum can be given as rows too.
    void categories_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("merge");
        // Indexed by the numeric value of ParameterType, with 28 entries for 0 to 27. The loop
        // below runs to ParameterTypeCount, so a new type needs its entry here, at the position of
        // its value.
        const char *categories[] = {"Intensity", "Intensity", "Intensity", "Position", "Position", "Color", "Color",
                                    "Color",     "Color",     "Color",     "Color",    "Color",    "Color", "Color",
                                    "Shutter",   "Shutter",   "Beam",      "Beam",     "Beam",     "Gobo",  "Gobo",
                                    "Color",     "Prism",     "Beam",      "Control",  "Control",  "Control", "Custom"};
        for (int type = 0; type < ParameterTypeCount; ++type) {
            // HTP is expected for the three Intensity types, 0 to 2, and the two Shutter types, 14
            // and 15; everything else is LTP.
            const bool htp = type <= 2 || type == 14 || type == 15;
            QTest::newRow(qPrintable(parameterTypeToString(ParameterType(type))))
                << type << categories[type] << (htp ? "HTP" : "LTP");
        }
        // Numbers that no type has must come out as Custom and LTP, both above the range and below
        // it.
        QTest::newRow("unknown number") << 40 << "Custom" << "LTP";
        QTest::newRow("negative number") << -1 << "Custom" << "LTP";
    }

    // Builds its own patch instead of using Rig, because the single parameter has to be in the
    // definition before the fixture is inserted. The selection is made after binding, since it is
    // the selection change that fills the table.
    void categories()
    {
        QFETCH(int, type);
        LightPatch patch;
        LightSelectionManager selection;
        selection.setPatch(&patch);
        FixtureInstance fixture = spot(QStringLiteral("one"), 1, 1, 1);
        fixture.definition.modes[0].parameters = {makeParameter(ParameterType(type), QStringLiteral("P"), 1)};
        QVERIFY(patch.insertFixture(fixture));
        FixtureParametersWindow window;
        window.setPatch(&patch);
        window.setSelectionManager(&selection);
        selection.selectFixtures({QStringLiteral("one")});

        const QTableWidget *table = window.findChild<QTableWidget *>();
        QCOMPARE(table->rowCount(), 1);
        QFETCH(QString, category);
        QFETCH(QString, merge);
        QCOMPARE(cell(table, 0, QStringLiteral("Catégorie")), category);
        QCOMPARE(cell(table, 0, QStringLiteral("HTP/LTP")), merge);
        QCOMPARE(cell(table, 0, QStringLiteral("Type")), parameterTypeToString(ParameterType(type)));
    }

    // The relative address is the channel's position from 1, and the real one is the start plus
    // that position minus one: the third channel of "b" at 10 gives "U1:12 (rel.3)".
    void channelCells_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("cells");
        // Fixture "b" at universe 1, address 10.
        QTest::newRow("dimmer") << 0
                                << QStringList{"7", "Dimmer", "U1:10 (rel.1)", "C:1", "8-bit", "12", "255", "34",
                                               "Intensity", "Dimmer"};
        QTest::newRow("16-bit pan, no highlight") << 1
                                                  << QStringList{"8", "Pan", "U1:11 (rel.2)", "C:2 F:3", "16-bit", "0",
                                                                 "-", "0", "Pan", "Pan"};
        // Highlight 0 is shown as a number, unlike the -1 of the row above. The parameter name is
        // empty here, so the linked parameter falls back to the type, "Pan".
        QTest::newRow("highlight 0, parameter from the type") << 2
                                                              << QStringList{"9", "Pan fine", "U1:12 (rel.3)", "C:3",
                                                                             "8-bit", "0", "0", "0", "Pan", "Pan"};
        QTest::newRow("no parameter, no type") << 3
                                               << QStringList{"10", "Spare", "U1:13 (rel.4)", "C:4", "8-bit", "0", "-",
                                                              "0", "", "-"};
        // A parameter name of blanks counts as no name, and as the type is empty too, the cell
        // reads "-".
        QTest::newRow("blank parameter") << 4
                                         << QStringList{"11", "Spare 2", "U1:14 (rel.5)", "C:5", "8-bit", "0", "-", "0",
                                                        "", "-"};
    }

    void channelCells()
    {
        QFETCH(int, row);
        QFETCH(QStringList, cells);
        Rig rig;
        ListWindow window = boundWindow(QStringLiteral("channels"), rig);
        rig.selection.selectFixtures({QStringLiteral("b")});
        QTableWidget *table = window.table();
        QCOMPARE(table->rowCount(), 5);
        for (int column = 0; column < cells.size(); ++column)
            QCOMPARE(cell(table, row, channelHeaders.at(column)), cells.at(column));
    }

    void followsSelectionNotPatch_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("parameters") << "parameters" << "Adresse Coarse" << "U2:100" << "U3:200";
        QTest::newRow("channels") << "channels" << "Adresse relative" << "U2:100 (rel.1)" << "U3:200 (rel.1)";
    }

    // Binding refreshes nothing; the selection and refresh() do, a patch
    // edit does not; a replaced selection manager is no longer heard.
    void followsSelectionNotPatch()
    {
        QFETCH(QString, kind);
        QFETCH(QString, header);
        QFETCH(QString, before);
        QFETCH(QString, after);
        // The selection is made before the window is bound, so the empty table below shows that
        // binding alone doesn't list a fixture that is already selected.
        Rig rig;
        rig.selection.selectFixtures({QStringLiteral("a")});
        ListWindow window = boundWindow(kind, rig);
        QTableWidget *table = window.table();
        QCOMPARE(table->rowCount(), 0);

        // Going through "b" makes the second call a real change of the selection, which the window
        // can hear.
        rig.selection.selectFixtures({QStringLiteral("b")});
        rig.selection.selectFixtures({QStringLiteral("a")});
        QCOMPARE(cell(table, 0, header), before);

        // Moves "a" to universe 3, address 200. The old address has to stay on show until
        // refresh() reads the patch again.
        QVERIFY(rig.patch.updateFixture(QStringLiteral("a"), QStringLiteral("a"), 0, 3, 200, true));
        QCOMPARE(cell(table, 0, header), before);
        window.refresh();
        QCOMPARE(cell(table, 0, header), after);

        // Moves "a" back without a refresh. The selection change after it must read the patch
        // afresh, and since "a" still leads, the first address is the old one again.
        QVERIFY(rig.patch.updateFixture(QStringLiteral("a"), QStringLiteral("a"), 0, 2, 100, true));
        rig.selection.selectFixtures({QStringLiteral("a"), QStringLiteral("c")});
        QCOMPARE(cell(table, 0, header), before);

        LightSelectionManager other;
        other.setPatch(&rig.patch);
        // The new manager has nothing selected, yet the rows stay: changing the manager neither
        // clears nor lists.
        window.setSelectionManager(&other);
        QCOMPARE(cell(table, 0, header), before);
        rig.selection.clearSelection();
        // Had the old manager still been heard, clearing it would have emptied the table. The
        // comparison adds 1 for the channels window, giving 5 rows against 4.
        QCOMPARE(table->rowCount(), 4 + (kind == QLatin1String("channels")));
        // Shows that the new manager is connected: its disabled fixture empties the table.
        other.selectFixtures({QStringLiteral("off")});
        QCOMPARE(table->rowCount(), 0);
    }

    // The context is the fully qualified class name under which tr() looks texts up, and the
    // column must be the position of the source text in the header lists above.
    void retranslate_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("context");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("translation");
        QTest::newRow("parameters") << "parameters" << QByteArray("Orvalis::Light::FixtureParametersWindow") << 8
                                    << "Adresse Coarse" << "Coarse address";
        QTest::newRow("channels") << "channels" << QByteArray("Orvalis::Light::DmxChannelsWindow") << 9
                                  << "Paramètre lié" << "Linked parameter";
    }

    // A language change sets the header and intro texts again from each
    // class's own context; the other class's context does not reach it.
    void retranslate()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, context);
        QFETCH(int, column);
        QFETCH(QString, source);
        QFETCH(QString, translation);
        ListWindow window = makeWindow(kind);
        // The twin is the other kind of window. Its header in the same column is put into the
        // translator under the first window's context, so if the twin looked texts up there, it
        // would show "twin".
        ListWindow twin = makeWindow(kind == QLatin1String("parameters") ? QStringLiteral("channels")
                                                                         : QStringLiteral("parameters"));
        const QString twinHeader = twin.table()->horizontalHeaderItem(column)->text();
        // The translator knows only the first line of the intro. The check below expects that line
        // translated with a line break after it, so the two lines have to be separate source
        // texts.
        const QString firstIntroLine = window.intro()->text().section(QLatin1Char('\n'), 0, 0);

        FakeTranslator english({{source, translation},
                                {twinHeader, QStringLiteral("twin")},
                                {firstIntroLine, QStringLiteral("First line.")}},
                               context.constData());
        // Installing a translator makes the application post a language change to its top-level
        // widgets. Sending the posted events delivers it now, without running an event loop.
        QCoreApplication::installTranslator(&english);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);

        QCOMPARE(window.table()->horizontalHeaderItem(column)->text(), translation);
        QVERIFY(window.intro()->text().startsWith(QStringLiteral("First line.\n")));
        QCOMPARE(twin.table()->horizontalHeaderItem(column)->text(), twinHeader);

        // Removing the translator causes another language change, and the window has to return to
        // its source texts.
        QCoreApplication::removeTranslator(&english);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCOMPARE(window.table()->horizontalHeaderItem(column)->text(), source);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included here for
// the slots to be found and linked.
ORV_TEST_MAIN(TestFixtureLists)
#include "tst_fixturelists.moc"
