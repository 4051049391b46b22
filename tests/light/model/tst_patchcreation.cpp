/*
 * Tests how fixtures get from the input fields of the patch window into the shared light patch.
 * One group of tests calls the functions that turn plain form structs into requests and fixture
 * records. The others drive real widgets, found by object name, and read back the patch, the
 * tables, the message pane and the recorded dialogs. The patch, its groups and the selection are
 * shared objects that outlive a window, so init() and cleanup() clear the light state around each
 * test. Blocker fixtures of 8 channels are put at chosen addresses to provoke conflicts, and
 * table-driven tests take their rows from the slot of the same name ending in _data.
 */
#include "OrvTest.h"

#include "PatchWindowLibrary.h"
#include "PatchWindowRig.h"
#include "light/library/FixtureLibraryManager.h"
#include "light/model/PatchCreation.h"
#include "lightwindows/patch/LightPatchWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include <memory>

using namespace Orvalis::Light;
using namespace PatchWindowRig;

namespace {

// These are display names, manufacturer and model joined by " - ", as the definition combo lists
// them; choose() looks them up by this text. The position in the list of modes is the mode index,
// so choose(kPar, 1) picks 8ch.
const QString kPar = QStringLiteral("acme - Par 16"); // modes 16ch, 8ch
const QString kSpot = QStringLiteral("acme - Spot 4"); // mode 4ch

// One patched fixture of a test row: "address:userNumber".
struct Patched
{
    int address;
    int userNumber;
};

// Splits each row at the colon: "100:5" becomes address 100 and user number 5. toInt() gives 0 for
// text that is no number, so a mistyped row is not reported here.
QList<Patched> patched(const QStringList &rows)
{
    QList<Patched> list;
    for (const QString &row : rows)
        list.append({row.section(':', 0, 0).toInt(), row.section(':', 1, 1).toInt()});
    return list;
}

} // namespace

// The "Ajout" tab of the light patch window: one fixture, a series planned
// in the preview and applied, generic dimmers; and the records it builds.
class TestPatchCreation : public QObject
{
    Q_OBJECT

    QTemporaryDir m_library;
    // Holds the recorded message boxes, the answer given to them and the hook for modal dialogs.
    // It is created before the window and destroyed after it, so it is there for as long as the
    // window can open a dialog.
    std::unique_ptr<Dialogs> m_dialogs;
    std::unique_ptr<LightPatchWindow> m_window;
    // Its single mode has 8 channels, so a blocker at address 20 occupies 20 to 27. The expected
    // conflicts in the test rows are worked out from this width.
    const FixtureDefinition m_blocker = parDefinition(QStringLiteral("test::blocker"), QStringLiteral("test"),
                                                      QStringLiteral("Blocker"), {8});

    // Looks the widget up by object name on each call, so nothing is cached across the windows
    // that init() creates. The names in the tests must match those set in the window, and T must
    // match the widget's class.
    template<typename T>
    T *child(const char *name) const
    {
        return namedChild<T>(m_window.get(), name);
    }
    QSpinBox *spin(const char *name) const { return child<QSpinBox>(name); }
    QTableWidget *previewTable() const { return child<QTableWidget>("lightPatchPreviewTable"); }
    QString previewText() const { return child<QTextEdit>("lightPatchPreviewText")->toPlainText(); }
    QPushButton *applyButton() const { return child<QPushButton>("btnLightPatchApply"); }
    QString messages() const { return child<QTextEdit>("lightPatchMessages")->toPlainText(); }
    // QPushButton::click() does nothing on a disabled button. A test that relies on the click
    // therefore checks isEnabled() first, and refusals() calls the slots directly instead.
    void click(const char *button) const { child<QPushButton>(button)->click(); }

    // Chooses the library definition and the mode of the tab.
    bool choose(const QString &definition, int mode) const
    {
        // The definition is set before the mode because the mode list belongs to the chosen
        // definition. The result is true only if the mode index was really taken and a library row
        // is selected too, so wrap the call in QVERIFY: a test going on after a failed choice
        // would check the wrong fixture.
        auto *definitions = child<QComboBox>("lightPatchDefinitionCombo");
        const int index = definitions->findText(definition);
        if (index < 0)
            return false;
        definitions->setCurrentIndex(index);
        auto *modes = child<QComboBox>("lightPatchModeCombo");
        modes->setCurrentIndex(mode);
        return modes->currentIndex() == mode && m_window->selectedLibraryRow() >= 0;
    }
    // Sets only these five fields; universe, start number and group keep what they had. The
    // spacing is written even when automatic spacing has disabled its box, since setValue() works
    // on disabled widgets, so a test can leave a value there that must have no effect.
    void fillSeries(int quantity, int start, bool autoSpacing, int spacing, const QString &baseName) const
    {
        spin("lightPatchQuantity")->setValue(quantity);
        spin("lightPatchStartAddress")->setValue(start);
        child<QCheckBox>("lightPatchAutoSpacing")->setChecked(autoSpacing);
        spin("lightPatchSpacing")->setValue(spacing);
        child<QLineEdit>("lightPatchBaseName")->setText(baseName);
    }
    // "userNumber|name|universe|address|end|footprint|group|conflict" per row.
    QStringList previewRows() const
    {
        // Reads the table as the user sees it, by cell text. Each cell must have an item, because
        // item() returns null for a cell that was never filled.
        QStringList rows;
        for (int row = 0; row < previewTable()->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < previewTable()->columnCount(); ++column)
                cells.append(previewTable()->item(row, column)->text());
            rows.append(cells.join('|'));
        }
        return rows;
    }
    // Gives "name@address#userNumber" in the patch's order, for example "X 2@17#2", so one
    // comparison covers the names, places, numbers, count and order of the fixtures. Universe and
    // group are left out and need their own checks.
    static QStringList names(const QList<FixtureInstance> &fixtures)
    {
        QStringList list;
        for (const FixtureInstance &fixture : fixtures)
            list.append(QStringLiteral("%1@%2#%3").arg(fixture.name).arg(fixture.dmxAddress).arg(fixture.userNumber));
        return list;
    }
    // Patches the blocker into universe 1 and returns the uuid of the new fixture, which the
    // selection tests use. Tests that depend on the blocker being there check that the result is
    // not empty.
    QString block(int address, int userNumber) const
    {
        return patchFixture(m_blocker, 0, 1, address, userNumber, QStringLiteral("Blocker %1").arg(address));
    }

private slots:
    // Runs once, before the first init(). The fixture files have to be on disk by then, because
    // each new window loads its library from this folder.
    void initTestCase()
    {
        QVERIFY(m_library.isValid());
        QVERIFY(PatchWindowLibrary::writeFixture(m_library.path(), "acme", "Par 16", {16, 8}));
        QVERIFY(PatchWindowLibrary::writeFixture(m_library.path(), "acme", "Spot 4", {4}));
    }

    void init()
    {
        // The light state is cleared before the window is built, so the window starts from an
        // empty patch and not from what an earlier test left.
        clearLightState();
        m_dialogs = std::make_unique<Dialogs>();
        m_window = std::make_unique<LightPatchWindow>();
        m_window->setLibraryPath(m_library.path());
        // The two definitions are the files written by initTestCase(). Later tests count from this
        // 2: an accepted dimmer dialog makes it 3.
        QCOMPARE(m_window->libraryManager().count(), 2);
        // The patch has to use the library manager of this very window. It is owned by the window,
        // so the pointer must be renewed for each test.
        QVERIFY(patch()->libraryManager() == &m_window->libraryManager());
    }

    // Qt Test calls this after a failed test as well. The window goes first, while the dialog
    // recorder still exists, and the state is cleared last, when no window is left to react to the
    // change.
    void cleanup()
    {
        m_window.reset();
        m_dialogs.reset();
        clearLightState();
    }

    // ---- records built from the form ----

    void seriesRequestFromForm()
    {
        // The definition lists its modes as 16ch then 8ch, so modeIndex 1 below has to come out as
        // the mode name "8ch".
        const FixtureDefinition par
            = parDefinition(QStringLiteral("acme::par"), QStringLiteral("acme"), QStringLiteral("Par"), {16, 8});

        SeriesForm form;
        form.modeIndex = 1;
        form.quantity = 3;
        form.startUniverse = 2;
        form.startAddress = 17;
        form.autoSpacing = true;
        form.spacing = 40;
        form.baseName = QStringLiteral("  Front  ");
        form.startUserNumber = 101;
        form.groupUuid = QStringLiteral("group-uuid");
        // The expected request carries spacing 40 although useCustomSpacing is 0: the form's
        // number is passed on unchanged, and the flag alone tells whether it counts. The base name
        // loses its outer blanks, and the numbering of names starts at 1.
        const BulkPatchRequest automatic{.definitionId = QStringLiteral("acme::par"),
                                         .modeName = QStringLiteral("8ch"),
                                         .quantity = 3,
                                         .universe = 2,
                                         .startAddress = 17,
                                         .useCustomSpacing = 0,
                                         .spacing = 40,
                                         .baseName = QStringLiteral("Front"),
                                         .nameStartIndex = 1,
                                         .startUserNumber = 101,
                                         .groupUuid = QStringLiteral("group-uuid")};
        QVERIFY(seriesRequest(par, form) == automatic);

        // Fixed spacing; a mode outside the definition names no mode; blanks
        // only are no base name.
        form.autoSpacing = false;
        // With two modes the valid indexes are 0 and 1, so 2 is the first one past the end; the -1
        // further down tests the other side, which is also what a combo box reports when nothing
        // is chosen.
        form.modeIndex = 2;
        form.baseName = QStringLiteral("   ");
        // Starts as a copy, so the comparison also proves that the fields not changed here stay as
        // they were.
        BulkPatchRequest fixed = automatic;
        fixed.useCustomSpacing = 1;
        fixed.modeName.clear();
        fixed.baseName.clear();
        QVERIFY(seriesRequest(par, form) == fixed);
        form.modeIndex = -1;
        QVERIFY(seriesRequest(par, form) == fixed);
    }

    // Covers the choice of the name: the typed text without outer blanks if anything is left of
    // it, otherwise the definition's display name. With an empty manufacturer the display name is
    // the model alone, without the dash.
    void singleFixtureFromForm_data()
    {
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");

        QTest::newRow("typed name, trimmed") << "acme" << "  Front 1 " << "Front 1";
        QTest::newRow("empty: display name") << "acme" << "" << "acme - Par";
        QTest::newRow("blanks: display name") << "acme" << "   " << "acme - Par";
        QTest::newRow("no manufacturer: model") << "" << "" << "Par";
    }

    void singleFixtureFromForm()
    {
        QFETCH(QString, manufacturer);
        QFETCH(QString, typed);
        QFETCH(QString, name);

        const FixtureDefinition par = parDefinition(QStringLiteral("acme::par"), manufacturer, QStringLiteral("Par"),
                                                    {16, 8});
        SingleFixtureForm form;
        form.modeIndex = 1;
        form.name = typed;
        form.universe = 3;
        form.address = 100;
        form.userNumber = 7;
        form.groupUuid = QStringLiteral("group-uuid");
        const FixtureInstance first = singleFixture(par, form);
        // The same form is used twice to show that each call makes a fresh uuid. Two fixtures
        // added from an unchanged form must not share an identity.
        const FixtureInstance second = singleFixture(par, form);
        QCOMPARE(first.name, name);
        QVERIFY(first.uuid != second.uuid);
        QVERIFY(!first.uuid.isEmpty());
        // The fixture carries the whole definition as well as its id, manufacturer and model. The
        // mode is likewise stored both as an index and as a name with its footprint, so these have
        // to agree: index 1, "8ch", 8 channels.
        QCOMPARE(first.definition, par);
        QCOMPARE(first.fixtureDefinitionId, QStringLiteral("acme::par"));
        QCOMPARE(first.manufacturer, manufacturer);
        QCOMPARE(first.model, QStringLiteral("Par"));
        QCOMPARE(first.selectedModeIndex, 1);
        QCOMPARE(first.modeName, QStringLiteral("8ch"));
        QCOMPARE(first.footprint, 8);
        QCOMPARE(first.universe, 3);
        QCOMPARE(first.dmxAddress, 100);
        QCOMPARE(first.userNumber, 7);
        QVERIFY(first.enabled);
        QCOMPARE(first.groupUuid, QStringLiteral("group-uuid"));
    }

    // Pins each field of the definition that is built in code and has no source file. Its id and
    // its mode name are also what dimmerSeriesRequest() puts into a request, so a change here has
    // to be matched in the tests of that function.
    void genericDimmer()
    {
        const FixtureDefinition dimmer = genericDimmerDefinition();
        QVERIFY(dimmer.isValid());
        QCOMPARE(dimmer.id, QStringLiteral("Orvalis::GenericDimmer"));
        QCOMPARE(dimmer.manufacturer, QStringLiteral("Orvalis"));
        QCOMPARE(dimmer.model, QStringLiteral("Generic Dimmer"));
        QCOMPARE(dimmer.categories, QStringList{"Intensity"});
        QCOMPARE(dimmer.keywords, (QStringList{"dimmer", "intensity", "generic"}));
        QVERIFY(dimmer.sourceFile.isEmpty());
        QCOMPARE(dimmer.sourceFormat, QStringLiteral("Orvalis"));
        QCOMPARE(dimmer.modes.size(), 1);
        const FixtureMode &mode = dimmer.modes.first();
        QVERIFY(mode.isValid());
        QCOMPARE(mode.name, QStringLiteral("1ch Dimmer"));
        QCOMPARE(mode.footprint, 1);
        QCOMPARE(mode.channels.size(), 1);
        const FixtureChannel &channel = mode.channels.first();
        // Two ways of counting meet in this record. The fields index and coarseChannel count from
        // 1, while channelIndex, coarseChannelIndex and fineChannelIndex stay at -1, meaning not
        // set. The fine channel is -1 too, in line with the resolution of 8 bits.
        QCOMPARE(channel.channelIndex, -1);
        QCOMPARE(channel.name, QStringLiteral("Dimmer"));
        QCOMPARE(channel.type, QStringLiteral("Intensity"));
        QCOMPARE(channel.parameterName, QStringLiteral("Dimmer"));
        QCOMPARE(channel.parameterType, ParameterType::Dimmer);
        QCOMPARE(channel.index, 1);
        QCOMPARE(channel.coarseChannel, 1);
        QCOMPARE(channel.fineChannel, -1);
        QCOMPARE(channel.resolution, 8);
        QCOMPARE(channel.coarseChannelIndex, -1);
        QCOMPARE(channel.fineChannelIndex, -1);
        QCOMPARE(channel.defaultValue, 0);
        QCOMPARE(channel.highlightValue, 255);
        QCOMPARE(channel.blackoutValue, 0);
        QCOMPARE(channel.minValue, 0);
        QCOMPARE(channel.maxValue, 255);
        QVERIFY(channel.ranges.isEmpty());
        // The mode has a parameter entry beside its channel, and the two must describe the same
        // thing: coarse channel 1, no fine channel, 8 bits.
        QCOMPARE(mode.parameters.size(), 1);
        QCOMPARE(mode.parameters.first().type, ParameterType::Dimmer);
        QCOMPARE(mode.parameters.first().name, QStringLiteral("Dimmer"));
        QCOMPARE(mode.parameters.first().coarseChannel, 1);
        QCOMPARE(mode.parameters.first().fineChannel, -1);
        QCOMPARE(mode.parameters.first().resolution, 8);
        // The mode has a real intensity channel, and its virtual dimmer is off and controls
        // nothing.
        QVERIFY(!mode.virtualDimmer.enabled);
        QCOMPARE(mode.virtualDimmer.name, QStringLiteral("Dimmer"));
        QVERIFY(mode.virtualDimmer.controlledParameterIds.isEmpty());
        // Its dimmer parameter resolves on the fixture's address.
        QVERIFY(mode.findParameter(QStringLiteral("dimmer")));
    }

    // The rows cross the name rule with the spacing flag. Blank text falls back to the default
    // name given by the caller, and automatic spacing turns into useCustomSpacing 0, fixed spacing
    // into 1.
    void dimmerSeriesRequestFromForm_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("autoSpacing");
        QTest::addColumn<QString>("baseName");
        QTest::addColumn<int>("useCustomSpacing");

        QTest::newRow("defaults") << "Gradateur" << true << "Gradateur" << 0;
        QTest::newRow("trimmed, fixed spacing") << "  Dim  " << false << "Dim" << 1;
        QTest::newRow("empty: the default name") << "" << true << "Default" << 0;
        QTest::newRow("blanks: the default name") << "  " << false << "Default" << 1;
    }

    // Mode and definition are not part of the form: the function takes them from the generic
    // dimmer. The spacing of 3 is expected in each row, also in those where automatic spacing
    // makes it irrelevant.
    void dimmerSeriesRequestFromForm()
    {
        QFETCH(QString, typed);
        QFETCH(bool, autoSpacing);
        QFETCH(QString, baseName);
        QFETCH(int, useCustomSpacing);

        DimmerForm form;
        form.quantity = 12;
        form.name = typed;
        form.startUserNumber = 40;
        form.universe = 4;
        form.startAddress = 10;
        form.spacing = 3;
        form.autoSpacing = autoSpacing;
        form.groupUuid = QStringLiteral("group-uuid");
        const BulkPatchRequest expected{.definitionId = QStringLiteral("Orvalis::GenericDimmer"),
                                        .modeName = QStringLiteral("1ch Dimmer"),
                                        .quantity = 12,
                                        .universe = 4,
                                        .startAddress = 10,
                                        .useCustomSpacing = useCustomSpacing,
                                        .spacing = 3,
                                        .baseName = baseName,
                                        .nameStartIndex = 1,
                                        .startUserNumber = 40,
                                        .groupUuid = QStringLiteral("group-uuid")};
        // The fallback name comes in as an argument. "Default" is used here so that a name fixed
        // inside the function could not pass by chance.
        QVERIFY(dimmerSeriesRequest(form, QStringLiteral("Default")) == expected);
    }

    // ---- the tab ----

    void builtState()
    {
        // The tab is found by its position: index 1 is "Ajout". removalButtons() relies on the
        // same index.
        auto *tabs = m_window->findChild<QTabWidget *>();
        QCOMPARE(tabs->tabText(1), QStringLiteral("Ajout"));
        QVERIFY(!applyButton()->isEnabled());
        QCOMPARE(previewTable()->rowCount(), 0);
        QCOMPARE(previewTable()->columnCount(), 8);
        // A spin box shows its special text when it stands at its minimum. Here that is the value
        // 0, which the add tests use to ask for an automatic number.
        QCOMPARE(spin("lightPatchStartUserNumber")->specialValueText(), QStringLiteral("Auto"));
        QCOMPARE(spin("lightPatchQuantity")->maximum(), 100);

        // The spacing counts only without automatic spacing, from the start.
        auto *spacing = spin("lightPatchSpacing");
        auto *automatic = child<QCheckBox>("lightPatchAutoSpacing");
        QVERIFY(automatic->isChecked());
        QVERIFY(!spacing->isEnabled());
        automatic->setChecked(false);
        QVERIFY(spacing->isEnabled());
        automatic->setChecked(true);
        QVERIFY(!spacing->isEnabled());

        // "Verifier les conflits" validates and reports.
        m_window->showMessages({QStringLiteral("old")});
        // The old message must be gone afterwards: validation replaces the text of the pane and
        // does not append to it. An empty patch counts as valid.
        click("btnLightPatchValidatePatch");
        QCOMPARE(messages(), QStringLiteral("Patch valide."));
    }

    // Both buttons have to follow the shared selection, whichever sheet or caller changed it. The
    // test therefore sets the selection on the manager and not in a table.
    void deleteSelectedFollowsTheSheets()
    {
        // Two buttons share the name: the tab's and the sheet's.
        const QList<QPushButton *> buttons
            = m_window->findChildren<QPushButton *>(QStringLiteral("btnPatchSheetDeleteSelected"));
        QCOMPARE(buttons.size(), 2);
        const QString a = block(1, 1);
        // A fixture is patched by now but none is selected, so the existence of fixtures alone
        // must not enable the buttons.
        for (const QPushButton *button : buttons)
            QVERIFY(!button->isEnabled());
        LightController::instance()->selectionManager()->setSelection({a});
        for (const QPushButton *button : buttons)
            QVERIFY(button->isEnabled());
        LightController::instance()->selectionManager()->clearSelection();
        for (const QPushButton *button : buttons)
            QVERIFY(!button->isEnabled());
    }

    void removalButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Supprimer") << "btnLightPatchDeleteFixture";
        QTest::newRow("Delete Selected") << "btnPatchSheetDeleteSelected";
    }

    // Two fixtures are patched and only the second is selected. The first has to survive, which
    // shows that the button removes the selection and not the whole patch.
    void removalButtons()
    {
        QFETCH(QString, button);

        const QString a = block(1, 1);
        const QString b = block(20, 2);
        LightController::instance()->selectionManager()->setSelection({b});
        // The search starts at the page of the tab and not at the window, because two buttons are
        // named btnPatchSheetDeleteSelected and a search from the top could return the one of the
        // sheet.
        QWidget *tab = m_window->findChild<QTabWidget *>()->widget(1);
        auto *found = tab->findChild<QPushButton *>(button);
        QVERIFY(found);
        // Removing asks for confirmation, and this answer lets it go through. The single recorded
        // box checked below proves that the question was asked, and asked once.
        m_dialogs->defaultAnswer = QMessageBox::Yes;
        found->click();
        QCOMPARE(m_dialogs->boxes.size(), 1);
        QCOMPARE(names(patch()->fixtures()), QStringList{"Blocker 1@1#1"});
        QVERIFY(patch()->containsFixture(a));
    }

    // The column boxAfter is what the start number box shows after the click. In refused rows the
    // name "" and the number 0 are fillers, since the test returns before it reads them.
    void addOneFixture_data()
    {
        QTest::addColumn<QStringList>("existing"); // "address:userNumber"
        QTest::addColumn<int>("startNumber");
        QTest::addColumn<int>("address");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("userNumber");
        QTest::addColumn<int>("boxAfter");

        // A start number of 0 takes the lowest free one: with 1 and 3 in use the new fixture gets
        // 2. The box stays at 0, so the next fixture is numbered automatically as well.
        QTest::newRow("Auto beside 1 and 3")
            << QStringList{"100:1", "200:3"} << 0 << 1 << "Front" << true << "Front" << 2 << 0;
        QTest::newRow("Fixture ID Start 5") << QStringList{} << 5 << 1 << " Front " << true << "Front" << 5 << 6;
        // The blocker covers 1 to 8, just where the 8 channels would go. The box moves from 5 to 6
        // although nothing was patched, and the next row expects the same when the number itself
        // is the obstacle.
        QTest::newRow("5, refused by the address") << QStringList{"1:1"} << 5 << 1 << "Front" << false << "" << 0 << 6;
        QTest::newRow("5, refused: taken") << QStringList{"100:5"} << 5 << 1 << "Front" << false << "" << 0 << 6;
        QTest::newRow("empty name") << QStringList{} << 0 << 1 << "" << true << kPar << 1 << 0;
    }

    void addOneFixture()
    {
        QFETCH(QStringList, existing);
        QFETCH(int, startNumber);
        QFETCH(int, address);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, name);
        QFETCH(int, userNumber);
        QFETCH(int, boxAfter);

        // Blockers go in before the snapshot is taken, so the later comparisons count only what
        // the click added.
        for (const Patched &fixture : patched(existing))
            QVERIFY(!block(fixture.address, fixture.userNumber).isEmpty());
        const QList<FixtureInstance> before = patch()->fixtures();
        QVERIFY(choose(kPar, 1));
        spin("lightPatchAddressBox")->setValue(address);
        spin("lightPatchStartUserNumber")->setValue(startNumber);
        child<QLineEdit>("lightPatchInstanceName")->setText(typed);
        click("btnLightPatchAddFixture");

        // Checked ahead of the branch because the box has to reach its expected value for refused
        // fixtures too.
        QCOMPARE(spin("lightPatchStartUserNumber")->value(), boxAfter);
        if (!accepted) {
            QCOMPARE(m_dialogs->boxes.size(), 1);
            QCOMPARE(m_dialogs->boxes.first().icon, QMessageBox::Warning);
            QCOMPARE(m_dialogs->boxes.first().title, QStringLiteral("Patch Lumiere"));
            QCOMPARE(m_dialogs->boxes.first().text, QStringLiteral("Impossible de patcher la fixture."));
            // A refusal leaves the patch exactly as it was, and the typed name stays in its field.
            // After a success the field is emptied instead.
            QCOMPARE(patch()->fixtures(), before);
            QCOMPARE(child<QLineEdit>("lightPatchInstanceName")->text(), typed);
            return;
        }
        QCOMPARE(m_dialogs->boxTexts(), QStringList());
        const QList<FixtureInstance> after = patch()->fixtures();
        QCOMPARE(after.size(), before.size() + 1);
        // This refers into the local copy of the list, so the copy has to stay alive while the
        // reference is used.
        const FixtureInstance &added = after.last();
        QCOMPARE(added.name, name);
        QCOMPARE(added.userNumber, userNumber);
        QCOMPARE(added.dmxAddress, address);
        QCOMPARE(added.modeName, QStringLiteral("8ch"));
        QCOMPARE(added.selectedModeIndex, 1);
        QCOMPARE(added.effectiveFootprint(), 8);
        QCOMPARE(added.fixtureDefinitionId, QStringLiteral("par-16"));
        QVERIFY(added.groupUuid.isEmpty());
        QVERIFY(child<QLineEdit>("lightPatchInstanceName")->text().isEmpty());
    }

    // Follows the group through all the places that show it: the fixture record, the member list
    // of the group, the sheet and the group list with its count.
    void addOneFixtureIntoAGroup()
    {
        const QString wash = patch()->groupManager()->createGroup(QStringLiteral("Wash"), QString(), 0, QString());
        QVERIFY(choose(kSpot, 0));
        auto *picker = child<QComboBox>("lightPatchGroupCombo");
        // The entry is found by its data, the group's uuid, and not by its visible name.
        // findData() gives -1 when the window did not list the group, which would clear the choice
        // and make the group check below fail.
        picker->setCurrentIndex(picker->findData(wash));
        click("btnLightPatchAddFixture");
        QCOMPARE(patch()->fixtures().size(), 1);
        const FixtureInstance added = patch()->fixtures().first();
        QCOMPARE(added.groupUuid, wash);
        QCOMPARE(patch()->groupManager()->fixturesOfGroup(wash), QStringList{added.uuid});
        // The sheet was refilled with the fixture in its group; the group
        // stays chosen for the next fixture.
        auto *sheet = child<QTableWidget>("lightPatchSheetTable");
        QCOMPARE(sheet->rowCount(), 1);
        QCOMPARE(sheet->item(0, 2)->text(), QStringLiteral("Wash"));
        QCOMPARE(picker->currentData().toString(), wash);
        QCOMPARE(child<QListWidget>("lightPatchGroupList")->item(0)->text(), QStringLiteral("Wash (1)"));
    }

    // The situation is a plain keyword that refusals() turns into a state of the window, so a new
    // word needs its own branch there. An empty text means that no message box may appear.
    void refusals_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");

        QTest::newRow("add, no definition") << "btnLightPatchAddFixture" << "no definition" << "Patch Lumiere"
                                            << "Selectionnez une definition de projecteur.";
        QTest::newRow("add, mode outside") << "btnLightPatchAddFixture" << "mode outside" << "Patch Lumiere"
                                           << "Selectionnez un mode valide.";
        QTest::newRow("preview, no definition")
            << "btnLightPatchPreview" << "no definition" << "Preview" << "Selectionnez une definition.";
        QTest::newRow("preview, mode outside")
            << "btnLightPatchPreview" << "mode outside" << "Preview" << "Selectionnez un mode valide.";
        QTest::newRow("apply, empty preview")
            << "btnLightPatchApply" << "no preview" << "Preview" << "Generez d'abord un preview.";
        QTest::newRow("apply, mode outside")
            << "btnLightPatchApply" << "mode outside" << "Preview" << "Selectionnez un mode valide.";
        QTest::newRow("apply, no definition: silent") << "btnLightPatchApply" << "no definition" << "" << "";
    }

    void refusals()
    {
        QFETCH(QString, button);
        QFETCH(QString, situation);
        QFETCH(QString, title);
        QFETCH(QString, text);

        QVERIFY(choose(kPar, 0));
        // A valid preview is made first, so that Apply is enabled and the table holds rows that a
        // refusal could wrongly wipe. Only the "no preview" rows go without it and start from an
        // empty table.
        if (situation != QLatin1String("no preview")) {
            click("btnLightPatchPreview");
            QVERIFY(applyButton()->isEnabled());
        }
        const QStringList rows = previewRows();
        // A search text that matches nothing empties the choice of definitions. This comes after
        // the preview, because the preview itself needs a definition.
        if (situation == QLatin1String("no definition"))
            child<QLineEdit>("lightPatchSearchField")->setText(QStringLiteral("no such fixture"));
        if (situation == QLatin1String("mode outside")) {
            // Par 16 has modes 0 and 1, so the added entry gets index 2. The combo then shows a
            // chosen entry that the definition does not have.
            auto *modes = child<QComboBox>("lightPatchModeCombo");
            modes->addItem(QStringLiteral("stale (4 ch)"));
            modes->setCurrentIndex(2);
        }
        // The slots are invoked by name so that they run even when their button is disabled, as
        // Apply is without a preview. invokeMethod() returns false if no such slot exists, so
        // renaming one fails here and not silently.
        QVERIFY(QMetaObject::invokeMethod(m_window.get(), button == QLatin1String("btnLightPatchAddFixture")
                                                              ? "addFixture"
                                                          : button == QLatin1String("btnLightPatchPreview")
                                                              ? "onPreviewClicked"
                                                              : "onApplyClicked"));
        // Whatever the reason for the refusal, nothing may be patched and the preview must keep
        // its rows.
        QVERIFY(patch()->fixtures().isEmpty());
        QCOMPARE(previewRows(), rows);
        if (text.isEmpty()) {
            QVERIFY(m_dialogs->boxes.isEmpty());
            return;
        }
        QCOMPARE(m_dialogs->boxes.size(), 1);
        QCOMPARE(m_dialogs->boxes.first().icon, QMessageBox::Warning);
        QCOMPARE(m_dialogs->boxes.first().title, title);
        QCOMPARE(m_dialogs->boxes.first().text, text);
        QCOMPARE(m_dialogs->boxes.first().buttons, QMessageBox::Ok);
    }

    // Each expected row follows from address = start + position * step and end = address + 15, as
    // the chosen mode has 16 channels. The step is the footprint with automatic spacing and the
    // spacing value otherwise.
    void preview_data()
    {
        QTest::addColumn<QStringList>("existing"); // "address:userNumber" of 8-channel fixtures
        QTest::addColumn<int>("quantity");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("autoSpacing");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<int>("startNumber");
        QTest::addColumn<QString>("baseName");
        QTest::addColumn<QStringList>("rows");

        const QString none = QStringLiteral("Aucun groupe");
        QTest::newRow("automatic spacing") << QStringList{} << 3 << 1 << true << 0 << 0 << "X"
                                           << QStringList{"1|X 1|1|1|16|16|Aucun groupe|OK",
                                                          "2|X 2|1|17|32|16|Aucun groupe|OK",
                                                          "3|X 3|1|33|48|16|Aucun groupe|OK"};
        // With a step of 20 the second fixture starts at 1 + 20 = 21 and ends at 36, which leaves
        // 17 to 20 free between the first two.
        QTest::newRow("spacing 20") << QStringList{} << 3 << 1 << false << 20 << 0 << "X"
                                    << QStringList{"1|X 1|1|1|16|16|Aucun groupe|OK",
                                                   "2|X 2|1|21|36|16|Aucun groupe|OK",
                                                   "3|X 3|1|41|56|16|Aucun groupe|OK"};
        // With a step of 0 all three lie on channels 1 to 16. The first is still fine, since only
        // a later fixture is reported against an earlier one, and the conflict names universe and
        // address as "1/1".
        QTest::newRow("spacing 0 overlaps within the series")
            << QStringList{} << 3 << 1 << false << 0 << 0 << "X"
            << QStringList{"1|X 1|1|1|16|16|Aucun groupe|OK", "2|X 2|1|1|16|16|Aucun groupe|X 2: conflit sur 1/1",
                           "3|X 3|1|1|16|16|Aucun groupe|X 3: conflit sur 1/1"};
        // The first fixture ends at 490 + 15 = 505 and fits. The second starts at 506 and would
        // end at 521, past the last channel 512, so it is reported as invalid and is not moved on
        // to universe 2.
        QTest::newRow("past 512 stays in the universe")
            << QStringList{} << 3 << 490 << true << 0 << 0 << "X"
            << QStringList{"1|X 1|1|490|505|16|Aucun groupe|OK",
                           "2|X 2|1|506|521|16|Aucun groupe|X 2: adresse invalide",
                           "3|X 3|1|522|537|16|Aucun groupe|X 3: adresse invalide"};
        QTest::newRow("display name without base name")
            << QStringList{} << 2 << 1 << true << 0 << 0 << "  "
            << QStringList{"1|acme - Par 16 1|1|1|16|16|Aucun groupe|OK",
                           "2|acme - Par 16 2|1|17|32|16|Aucun groupe|OK"};
        // The blocker covers 20 to 27. The first fixture ends at 16 and is free; the second spans
        // 17 to 32, and the first channel they share is 20. User number 1 is taken, so automatic
        // numbering starts at 2.
        QTest::newRow("a patched fixture in the way")
            << QStringList{"20:1"} << 2 << 1 << true << 0 << 0 << "X"
            << QStringList{"2|X 1|1|1|16|16|Aucun groupe|OK", "3|X 2|1|17|32|16|Aucun groupe|X 2: conflit sur 1/20"};
        // A start number that was typed in is kept even when it is taken: the first fixture is
        // marked, and the next goes on with 3. Automatic numbering would have looked for a free
        // one instead.
        QTest::newRow("start number taken")
            << QStringList{"200:2"} << 2 << 1 << true << 0 << 2 << "X"
            << QStringList{"2|X 1|1|1|16|16|Aucun groupe|X 1: userNumber 2 deja utilise",
                           "3|X 2|1|17|32|16|Aucun groupe|OK"};
    }

    void preview()
    {
        QFETCH(QStringList, existing);
        QFETCH(int, quantity);
        QFETCH(int, start);
        QFETCH(bool, autoSpacing);
        QFETCH(int, spacing);
        QFETCH(int, startNumber);
        QFETCH(QString, baseName);
        QFETCH(QStringList, rows);

        for (const Patched &fixture : patched(existing))
            QVERIFY(!block(fixture.address, fixture.userNumber).isEmpty());
        const QList<FixtureInstance> before = patch()->fixtures();
        QVERIFY(choose(kPar, 0));
        fillSeries(quantity, start, autoSpacing, spacing, baseName);
        spin("lightPatchStartUserNumber")->setValue(startNumber);
        click("btnLightPatchPreview");

        QVERIFY(m_dialogs->boxes.isEmpty());
        QCOMPARE(previewRows(), rows);
        // Planning a series must not touch the patch; only Apply does.
        QCOMPARE(patch()->fixtures(), before);
        QStringList problems;
        // QCOMPARE leaves the function when it fails, so from here on the table is known to have
        // exactly these rows and the item() calls below cannot return null.
        for (int row = 0; row < rows.size(); ++row) {
            // Takes everything from the eighth field to the end of the row, which is the conflict
            // column, the last one.
            const QString conflict = rows.at(row).section('|', 7);
            const bool marked = previewTable()->item(row, 7)->background() == QBrush(QColor(255, 225, 225));
            QCOMPARE(marked, conflict != QLatin1String("OK"));
            // Only the conflict cell is coloured. The first column must keep no brush at all, also
            // in rows with a problem.
            QCOMPARE(previewTable()->item(row, 0)->background().style(), Qt::NoBrush);
            if (conflict != QLatin1String("OK"))
                problems.append(conflict);
        }
        // One problem in the series is enough to keep Apply disabled, and the text lists the
        // problems in row order, one to a line.
        QCOMPARE(applyButton()->isEnabled(), problems.isEmpty());
        QCOMPARE(previewText(),
                 problems.isEmpty() ? QStringLiteral("Preview valide - aucun conflit detecte.") : problems.join('\n'));
        QCOMPARE(previewTable()->horizontalHeaderItem(7)->text(), QStringLiteral("Conflict"));
    }

    void applySeries()
    {
        const QString wash = patch()->groupManager()->createGroup(QStringLiteral("Wash"), QString(), 0, QString());
        QVERIFY(choose(kPar, 0));
        fillSeries(3, 1, true, 0, QStringLiteral("X"));
        // The series has its own group combo, separate from the one used when a single fixture is
        // added.
        auto *picker = child<QComboBox>("lightPatchSeriesGroupCombo");
        picker->setCurrentIndex(picker->findData(wash));
        click("btnLightPatchPreview");
        QCOMPARE(previewRows().first(), QStringLiteral("1|X 1|1|1|16|16|Wash|OK"));
        QVERIFY(applyButton()->isEnabled());

        // The sheet and the group list refill once, and the count stays.
        auto *list = child<QListWidget>("lightPatchGroupList");
        // Refilling the list widget resets its model, so the number of resets is the number of
        // refills. Three fixtures go in, and a refresh per fixture would count more than 1.
        QSignalSpy refills(list->model(), &QAbstractItemModel::modelReset);
        click("btnLightPatchApply");
        QVERIFY(m_dialogs->boxes.isEmpty());
        QCOMPARE(names(patch()->fixtures()), (QStringList{"X 1@1#1", "X 2@17#2", "X 3@33#3"}));
        QCOMPARE(messages(), QStringLiteral("3 projecteurs ajoutes."));
        QCOMPARE(refills.count(), 1);
        QCOMPARE(list->item(0)->text(), QStringLiteral("Wash (3)"));
        QCOMPARE(child<QTableWidget>("lightPatchSheetTable")->rowCount(), 3);
        for (const FixtureInstance &fixture : patch()->fixtures())
            QCOMPARE(fixture.groupUuid, wash);
        // A successful series empties the preview and disables Apply again, so a second click
        // cannot patch the same plan twice.
        QCOMPARE(previewTable()->rowCount(), 0);
        QVERIFY(previewText().isEmpty());
        QVERIFY(!applyButton()->isEnabled());
        // The series leaves the start number alone.
        QCOMPARE(spin("lightPatchStartUserNumber")->value(), 0);
    }

    // The preview is made for two fixtures named X at address 1, then the form is changed without
    // a new preview. Apply has to use the form as it stands: three named Y at 100, 116 and 132,
    // each 16 channels after the last.
    void applyTakesTheCurrentInputs()
    {
        QVERIFY(choose(kPar, 0));
        fillSeries(2, 1, true, 0, QStringLiteral("X"));
        click("btnLightPatchPreview");
        QVERIFY(applyButton()->isEnabled());
        fillSeries(3, 100, true, 0, QStringLiteral("Y"));
        // Editing the fields leaves Apply enabled. The old preview is therefore no promise of what
        // will be patched.
        QVERIFY(applyButton()->isEnabled());
        click("btnLightPatchApply");
        QVERIFY(m_dialogs->boxes.isEmpty());
        QCOMPARE(names(patch()->fixtures()), (QStringList{"Y 1@100#1", "Y 2@116#2", "Y 3@132#3"}));
    }

    // Checks that a series is all or nothing, even when a conflict arises after the preview and
    // after its first fixture is already in.
    void applyMeetingARefusalLeavesThePatch()
    {
        QVERIFY(choose(kPar, 0));
        fillSeries(3, 1, true, 0, QStringLiteral("X"));
        click("btnLightPatchPreview");
        QVERIFY(applyButton()->isEnabled());
        const QStringList rows = previewRows();

        // Someone patches into the series' way while it goes in.
        QString blocker;
        // The lambda needs the handle of its own connection, which exists only once connect() has
        // returned. Sharing it through a pointer lets the lambda read the value assigned
        // afterwards.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(patch(), &LightPatch::patchChanged, this, [&, connection] {
            // Disconnects before patching, because block() changes the patch as well and would
            // call this lambda again without end. The blocker at 20 to 27 arrives after X 1 on 1
            // to 16 and before X 2 on 17 to 32. Its number 50 is clear of 1 to 3, so the refusal
            // is about the address.
            disconnect(*connection);
            blocker = block(20, 50);
        });
        // ignoreMessage() also demands the message: the test fails if this warning never comes. It
        // has to be announced before the click that causes it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^LightPatchWindow: Bulk patch failed"));
        click("btnLightPatchApply");
        QVERIFY(!blocker.isEmpty());

        // X 1 had been patched and must be taken out again, while the foreign blocker stays.
        // Undoing the series may remove only its own fixtures.
        QCOMPARE(names(patch()->fixtures()), QStringList{"Blocker 20@20#50"});
        QCOMPARE(m_dialogs->boxes.size(), 1);
        QCOMPARE(m_dialogs->boxes.first().title, QStringLiteral("Patch Lumiere"));
        QCOMPARE(m_dialogs->boxes.first().text, QStringLiteral("Impossible de patcher X 2"));
        QCOMPARE(m_dialogs->boxes.first().textFormat, Qt::PlainText);
        // After a failure the preview, its text and the enabled button stay as they were, in
        // contrast to applySeries(), where success clears them.
        QCOMPARE(previewRows(), rows);
        QCOMPARE(previewText(), QStringLiteral("Preview valide - aucun conflit detecte."));
        QVERIFY(applyButton()->isEnabled());
        QCOMPARE(child<QTableWidget>("lightPatchSheetTable")->rowCount(), 1);
    }

    // Each row patches four dimmers from address 10. A dimmer has one channel, so automatic
    // spacing gives 10 to 13, and a spacing of 3 gives 10, 13, 16 and 19.
    void dimmers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("startNumber");
        QTest::addColumn<bool>("autoSpacing");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<QStringList>("patched");

        QTest::newRow("defaults") << "Gradateur" << 0 << true << 1
                                  << QStringList{"Gradateur 1@10#1", "Gradateur 2@11#2", "Gradateur 3@12#3",
                                                 "Gradateur 4@13#4"};
        QTest::newRow("spacing 3") << "Gradateur" << 0 << false << 3
                                   << QStringList{"Gradateur 1@10#1", "Gradateur 2@13#2", "Gradateur 3@16#3",
                                                  "Gradateur 4@19#4"};
        QTest::newRow("own name and numbers")
            << " Dim " << 101 << true << 1 << QStringList{"Dim 1@10#101", "Dim 2@11#102", "Dim 3@12#103", "Dim 4@13#104"};
        QTest::newRow("empty name") << "" << 0 << true << 1
                                    << QStringList{"Gradateur 1@10#1", "Gradateur 2@11#2", "Gradateur 3@12#3",
                                                   "Gradateur 4@13#4"};
    }

    void dimmers()
    {
        QFETCH(QString, name);
        QFETCH(int, startNumber);
        QFETCH(bool, autoSpacing);
        QFETCH(int, spacing);
        QFETCH(QStringList, patched);

        const QString wash = patch()->groupManager()->createGroup(QStringLiteral("Wash"), QString(), 0, QString());
        // The dialog takes its universe and address from these two boxes of the tab, so they are
        // set before it opens; the hook below checks that they arrived.
        spin("lightPatchUniverseBox")->setValue(1);
        spin("lightPatchAddressBox")->setValue(10);
        // Runs in place of the dialog's modal loop and returns its result code. It captures locals
        // by reference, so it may be called only while this test function is running.
        m_dialogs->onExec = [&](QDialog *dialog) {
            const auto field = [dialog](const char *objectName) {
                return dialog->findChild<QWidget *>(QLatin1String(objectName));
            };
            // The checks sit in an inner lambda without a result because QVERIFY and QCOMPARE
            // leave by a plain return, which the outer lambda cannot do as it has to return an
            // int.
            [&] {
                QCOMPARE(dialog->windowTitle(), QStringLiteral("Ajouter un dimmer"));
                auto *quantity = qobject_cast<QSpinBox *>(field("lightPatchDimmerQuantity"));
                auto *text = qobject_cast<QLineEdit *>(field("lightPatchDimmerName"));
                auto *number = qobject_cast<QSpinBox *>(field("lightPatchDimmerStartUserNumber"));
                auto *universe = qobject_cast<QSpinBox *>(field("lightPatchDimmerUniverse"));
                auto *address = qobject_cast<QSpinBox *>(field("lightPatchDimmerStartAddress"));
                auto *step = qobject_cast<QSpinBox *>(field("lightPatchDimmerSpacing"));
                auto *automatic = qobject_cast<QCheckBox *>(field("lightPatchDimmerAutoSpacing"));
                auto *group = qobject_cast<QComboBox *>(field("lightPatchDimmerGroup"));
                // Each cast gives null if the widget is missing or of another class. This stops
                // the inner lambda before any of them is used.
                QVERIFY(quantity && text && number && universe && address && step && automatic && group);
                // The dialog's defaults; the place comes from the tab.
                QCOMPARE(quantity->value(), 1);
                QCOMPARE(quantity->maximum(), 512);
                QCOMPARE(text->text(), QStringLiteral("Gradateur"));
                QCOMPARE(number->value(), 0);
                QCOMPARE(number->specialValueText(), QStringLiteral("Auto"));
                QCOMPARE(universe->value(), 1);
                QCOMPARE(address->value(), 10);
                QCOMPARE(step->value(), 1);
                QVERIFY(automatic->isChecked());
                QVERIFY(!step->isEnabled());
                // The two entries are "Aucun groupe" and the group created above, so index 1,
                // chosen further down, is Wash.
                QCOMPARE(group->count(), 2);
                QCOMPARE(group->itemText(0), QStringLiteral("Aucun groupe"));
                QCOMPARE(group->itemData(1).toString(), wash);

                quantity->setValue(4);
                text->setText(name);
                number->setValue(startNumber);
                automatic->setChecked(autoSpacing);
                // The box for the spacing follows the check box at once. The value set next is
                // written even while the box is disabled, and has no effect then.
                QCOMPARE(step->isEnabled(), !autoSpacing);
                step->setValue(spacing);
                group->setCurrentIndex(1);
            }();
            return int(QDialog::Accepted);
        };
        // The definition chosen in the library stays chosen.
        auto *library = child<QTableView>("lightPatchLibraryTable");
        // Row 1 is chosen rather than the first, so that a selection falling back to the top when
        // the dimmer definition joins the library would be noticed.
        library->setCurrentIndex(library->model()->index(1, 0));
        const QString chosen = child<QComboBox>("lightPatchDefinitionCombo")->currentText();
        auto *list = child<QListWidget>("lightPatchGroupList");
        QSignalSpy refills(list->model(), &QAbstractItemModel::modelReset);
        click("btnLightPatchAddDimmer");
        QCOMPARE(library->currentIndex().row(), 1);
        QCOMPARE(child<QComboBox>("lightPatchDefinitionCombo")->currentText(), chosen);

        QVERIFY(m_dialogs->boxes.isEmpty());
        QCOMPARE(names(patch()->fixtures()), patched);
        QCOMPARE(messages(), QStringLiteral("4 dimmers ajoutes."));
        // Four dimmers go in with a single refill, the same rule that applySeries() checks for
        // fixtures.
        QCOMPARE(refills.count(), 1);
        QCOMPARE(list->item(0)->text(), QStringLiteral("Wash (4)"));
        for (const FixtureInstance &fixture : patch()->fixtures()) {
            QCOMPARE(fixture.fixtureDefinitionId, QStringLiteral("Orvalis::GenericDimmer"));
            QCOMPARE(fixture.modeName, QStringLiteral("1ch Dimmer"));
            QCOMPARE(fixture.groupUuid, wash);
        }
        // The two files from the library folder and the generic dimmer. The definition is
        // registered with the manager when the dialog is accepted, and it has to equal the one
        // built in code.
        QCOMPARE(m_window->libraryManager().count(), 3);
        QCOMPARE(m_window->libraryManager().definitionById(QStringLiteral("Orvalis::GenericDimmer")),
                 genericDimmerDefinition());

        // A second series replaces the definition rather than adding one.
        click("btnLightPatchAddDimmer");
        // The hook runs again for this second click with the same checks on the defaults, so the
        // tab must still offer address 10. Only the number of definitions is compared afterwards.
        QCOMPARE(m_window->libraryManager().count(), 3);
    }

    // The hook changes the quantity before it rejects, so the test would notice if the entered
    // values were used in spite of the cancel.
    void dimmerDialogCancelled()
    {
        const QString before = messages();
        m_dialogs->onExec = [](QDialog *dialog) {
            dialog->findChild<QSpinBox *>(QStringLiteral("lightPatchDimmerQuantity"))->setValue(4);
            return int(QDialog::Rejected);
        };
        click("btnLightPatchAddDimmer");
        QVERIFY(patch()->fixtures().isEmpty());
        QCOMPARE(m_window->libraryManager().count(), 2);
        // Looking up an unknown id yields an invalid definition. The generic dimmer thus enters
        // the library only once the dialog is accepted, not when it opens.
        QVERIFY(!m_window->libraryManager().definitionById(QStringLiteral("Orvalis::GenericDimmer")).isValid());
        QCOMPARE(messages(), before);
        QVERIFY(m_dialogs->boxes.isEmpty());
    }

    // The blocker covers 11 to 18. Of the two dimmers the first fits at 10 and the second meets it
    // at 11, yet neither may be patched: the unchanged patch shows that one conflict refuses the
    // whole series.
    void dimmersRefused()
    {
        block(11, 1);
        const QList<FixtureInstance> before = patch()->fixtures();
        spin("lightPatchAddressBox")->setValue(10);
        m_dialogs->onExec = [](QDialog *dialog) {
            dialog->findChild<QSpinBox *>(QStringLiteral("lightPatchDimmerQuantity"))->setValue(2);
            return int(QDialog::Accepted);
        };
        click("btnLightPatchAddDimmer");
        QCOMPARE(patch()->fixtures(), before);
        QCOMPARE(m_dialogs->boxes.size(), 1);
        QCOMPARE(m_dialogs->boxes.first().title, QStringLiteral("Patch Lumiere"));
        // The name in the message is the one planned for the second dimmer, made of the default
        // name and its number, followed by universe and address.
        QCOMPARE(m_dialogs->boxes.first().text,
                 QStringLiteral("Gradateur 2: conflit sur 1/11"));
        // The definition stays in the library.
        QVERIFY(m_window->libraryManager().definitionById(QStringLiteral("Orvalis::GenericDimmer")).isValid());
    }
};

// The class with Q_OBJECT is declared in a source file and not in a header, so the moc output has
// to be included here, after the class.
ORV_TEST_MAIN(TestPatchCreation)
#include "tst_patchcreation.moc"
