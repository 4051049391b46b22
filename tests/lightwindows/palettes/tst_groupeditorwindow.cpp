/*
 * Drives a GroupEditorWindow through its child widgets and checks the result in three places: the
 * group stored in the manager, the dialog's own fields and list, and the captured log. Most tests
 * build a fresh EditorRig, adjust the model, call open(), and only then create the signal spy and
 * log capture, so set-up emissions and messages are not counted. Text fields reach the group only
 * through Save, whereas the membership buttons write to the manager at once, and the tests rely on
 * that difference. Fixtures are named by patch position, which is also their row in the dialog's
 * list.
 */
#include "OrvTest.h"

#include "FakeTranslator.h"
#include "LogCapture.h"
#include "TestFixtureDefinitions.h"
#include "light/model/FixtureGroupManager.h"
#include "light/model/FixtureInstance.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightSelectionManager.h"
#include "lightwindows/palettes/GroupEditorWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <algorithm>

using namespace Orvalis::Light;

using Indices = QList<int>;

namespace {

// Save is left out because canEdit() and the failed-load test check it separately, and Cancel
// because it must stay enabled when no group is loaded.
const char *const kMembershipButtons[] = {"btnGroupEditorAddSelection", "btnGroupEditorRemoveSelection",
                                          "btnGroupEditorAddCurrentSelection",
                                          "btnGroupEditorRemoveCurrentSelection"};

// Four pars in patch order: "1 - Face jardin", "2 - Face cour", one whose name
// looks like markup, "4 - Douche"; group "Front" (#1, red)
// holds the first one. The dialog is wired as the group window wires it.
struct EditorRig
{
    // Declaration order matters here: members are destroyed in reverse, so the dialog goes first
    // while the patch, the group manager and the selection it points to still exist.
    LightPatch patch;
    LightSelectionManager selection;
    // Uuids in patch order. An Indices value refers to positions in this list, so {0, 3} means
    // "Face jardin" and "Douche".
    QStringList fixtures;
    QString group;
    GroupEditorWindow dialog;

    // Fills the models but leaves the dialog unwired, so a test can still rename, recolour or
    // repopulate the group before open() loads it.
    EditorRig()
    {
        const FixtureDefinition par = TestFixtureDefinitions::parDefinition(QStringLiteral("acme::par"),
                                                                            QStringLiteral("Acme"), QStringLiteral("Par"));
        const QList<QPair<int, QString>> names = {{1, QStringLiteral("Face jardin")},
                                                  {2, QStringLiteral("Face cour")},
                                                  {3, QStringLiteral("<b>Contre</b>")},
                                                  {4, QStringLiteral("Douche")}};
        // Start addresses come out as 1, 11, 21 and 31, so no two fixtures share one.
        int address = 1;
        for (const auto &[number, name] : names) {
            FixtureInstance fixture;
            fixture.definition = par;
            fixture.fixtureDefinitionId = par.id;
            fixture.modeName = par.modes.first().name;
            fixture.userNumber = number;
            fixture.name = name;
            fixture.dmxAddress = address;
            address += 10;
            // QVERIFY would merely return from the constructor and let the test go on with a
            // partly filled patch, so a failed insertion aborts the run instead.
            if (!patch.insertFixture(fixture))
                qFatal("the rig's fixture %s was not patched", qPrintable(name));
            // Appending in insertion order is what makes a fixture's index here equal to its row
            // in the dialog's list.
            fixtures.append(fixture.uuid);
        }
        selection.setPatch(&patch);
        group = manager()->createGroup(QStringLiteral("Front"), QStringLiteral("#ff0000"), 1,
                                       QStringLiteral("Premier rang"));
        // Unless a test changes it, the membership is therefore uuids({0}).
        manager()->addFixtureToGroup(group, fixtures.value(0));
    }

    FixtureGroupManager *manager() { return patch.groupManager(); }
    // The models are set before loadGroup() because loading without a group manager fails with a
    // warning. It can be called again on the same rig, which also gives the dialog back a manager
    // that a test had set to null.
    void open(const QString &groupUuid)
    {
        dialog.setGroupManager(manager());
        dialog.setPatch(&patch);
        dialog.setSelectionManager(&selection);
        dialog.loadGroup(groupUuid);
        dialog.show();
    }

    // The widgets are reached by object name, so renaming one in the dialog makes findChild()
    // return null here and the tests dereference it.
    QLineEdit *nameEdit() const { return dialog.findChild<QLineEdit *>(QStringLiteral("groupEditorName")); }
    QLineEdit *colorEdit() const { return dialog.findChild<QLineEdit *>(QStringLiteral("groupEditorColor")); }
    QPlainTextEdit *notesEdit() const { return dialog.findChild<QPlainTextEdit *>(QStringLiteral("groupEditorNotes")); }
    QListWidget *list() const { return dialog.findChild<QListWidget *>(QStringLiteral("groupEditorFixtureList")); }
    QString status() const { return dialog.findChild<QLabel *>(QStringLiteral("groupEditorStatus"))->text(); }
    QPushButton *button(const char *name) const { return dialog.findChild<QPushButton *>(QLatin1String(name)); }
    // QAbstractButton::click() silently does nothing on a disabled button, so the state is checked
    // first and reported. Tests use a true result to show that the action really ran, and a false
    // one to show that the button was disabled.
    bool click(const char *name)
    {
        QPushButton *target = button(name);
        if (!target || !target->isEnabled())
            return false;
        target->click();
        return true;
    }

    // Keeps the order of the indices, since the results are compared with the group's membership
    // list, where order counts. An index out of range gives an empty string.
    QStringList uuids(const Indices &indices) const
    {
        QStringList result;
        for (int index : indices)
            result.append(fixtures.value(index));
        return result;
    }
    // Empties the group before adding, so the rig's initial member does not linger and the final
    // order is exactly that of the indices. It goes through the manager, so call it before
    // creating a spy.
    void setMembers(const Indices &indices)
    {
        for (const QString &uuid : manager()->fixturesOfGroup(group))
            manager()->removeFixtureFromGroup(group, uuid);
        for (const QString &uuid : uuids(indices))
            manager()->addFixtureToGroup(group, uuid);
    }
    // Patch positions whose items are checked.
    Indices checkedRows() const
    {
        // Rows are gathered from top to bottom, so the result is ascending whatever order the
        // members have in the group.
        Indices rows;
        for (int row = 0; row < list()->count(); ++row) {
            if (list()->item(row)->checkState() == Qt::Checked)
                rows.append(row);
        }
        return rows;
    }
    // Replaces the selection instead of extending it. Selecting several rows works only while the
    // list allows multiple selection; in single-selection mode the last row alone would remain.
    void selectRows(const Indices &rows)
    {
        list()->clearSelection();
        for (int row : rows)
            list()->item(row)->setSelected(true);
    }
    // True only when the four membership buttons and Save are all enabled. A false result does not
    // tell which one is disabled, so the failed-load test tries each button itself.
    bool canEdit() const
    {
        for (const char *name : kMembershipButtons) {
            if (!button(name)->isEnabled())
                return false;
        }
        return button("btnGroupEditorSave")->isEnabled();
    }
};

// Brings an expected membership into the order checkedRows() gives: {1, 0, 3} becomes {0, 1, 3}.
// The argument is a copy, so the caller's list keeps its order.
Indices sorted(Indices indices)
{
    std::sort(indices.begin(), indices.end());
    return indices;
}

} // namespace

class TestGroupEditorWindow : public QObject
{
    Q_OBJECT
private slots:
    // The button clicks are logged at debug level in this category, so it must be enabled before
    // any test reads debugLines().
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("orvalis.light.debug=true")); }

    // Surrounding blanks and the trailing newline are dropped from the fields, the membership is
    // left alone, and a successful save closes the dialog as accepted.
    void saveWritesTheTrimmedFields()
    {
        EditorRig rig;
        const QString other = rig.manager()->createGroup(QStringLiteral("Back"), QString(), 2, QString());
        rig.open(rig.group);
        rig.nameEdit()->setText(QStringLiteral("  Front  "));
        rig.colorEdit()->setText(QStringLiteral("#00ff00"));
        rig.notesEdit()->setPlainText(QStringLiteral("  Face et contre  \n"));

        QSignalSpy changed(rig.manager(), &FixtureGroupManager::groupsChanged);
        LogCapture log;
        QVERIFY(rig.click("btnGroupEditorSave"));

        const FixtureGroup saved = rig.manager()->group(rig.group);
        QCOMPARE(saved.name, QStringLiteral("Front"));
        QCOMPARE(saved.color, QColor(0, 255, 0));
        QCOMPARE(saved.notes, QStringLiteral("Face et contre"));
        QCOMPARE(saved.fixtures, rig.uuids({0}));
        // Three signals are expected although the trimmed name equals the stored one, so only the
        // colour and the notes end up different.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(rig.status(), QStringLiteral("Group saved."));
        QVERIFY(!rig.dialog.isVisible());
        QCOMPARE(rig.dialog.result(), int(QDialog::Accepted));
        // The whole list is compared, so any further debug line during a save would fail here.
        QCOMPARE(log.debugLines(), QStringList{QStringLiteral("[LightUI] Button clicked: btnGroupEditorSave")});
        QVERIFY(log.warnings().isEmpty());

        // The next group opens with the last save's message still shown.
        rig.open(other);
        QCOMPARE(rig.nameEdit()->text(), QStringLiteral("Back"));
        QCOMPARE(rig.status(), QStringLiteral("Group saved."));
    }

    void saveRefused_data()
    {
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<bool>("deleteGroup");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("warnings");

        const QString emptyName = QStringLiteral("Le nom ne peut pas etre vide.");
        QTest::newRow("empty name") << "Front" << "" << false << emptyName << QStringList();
        QTest::newRow("blank name") << "Front" << "   " << false << emptyName << QStringList();
        // Loading a group with an empty name works, yet saving it untouched is refused: the check
        // applies to the field's content, not to whether it was edited.
        QTest::newRow("group without a name, saved as loaded") << "" << "" << false << emptyName << QStringList();
        // The group's uuid exists only once the rig is built, so the expected warning carries %1
        // and the test fills it in.
        QTest::newRow("group deleted since it was loaded")
            << "Front" << "Back" << true << "Groupe introuvable."
            << QStringList{QStringLiteral("[GroupEditorWindow] cannot save group: group not found %1")};
    }
    // A refused save must leave everything as it was: no signal, the dialog still open, and the
    // typed text still in the fields so the user can correct it.
    void saveRefused()
    {
        QFETCH(QString, storedName);
        QFETCH(QString, typedName);
        QFETCH(bool, deleteGroup);
        QFETCH(QString, status);
        QFETCH(QStringList, warnings);

        EditorRig rig;
        rig.manager()->renameGroup(rig.group, storedName);
        rig.open(rig.group);
        QCOMPARE(rig.nameEdit()->text(), storedName);
        rig.nameEdit()->setText(typedName);
        // A valid new colour is typed next to the bad name to show that refusal stops the whole
        // save. Otherwise the colour could be written before the name is rejected.
        rig.colorEdit()->setText(QStringLiteral("#0000ff"));
        // Removal happens after loading, so the dialog holds the uuid of a group that is gone, and
        // before the spy exists, so its own signal is not counted.
        if (deleteGroup)
            QVERIFY(rig.manager()->removeGroup(rig.group));

        QSignalSpy changed(rig.manager(), &FixtureGroupManager::groupsChanged);
        LogCapture log;
        QVERIFY(rig.click("btnGroupEditorSave"));

        QCOMPARE(rig.status(), status);
        QCOMPARE(changed.count(), 0);
        QVERIFY(rig.dialog.isVisible());
        QCOMPARE(rig.nameEdit()->text(), typedName);
        QCOMPARE(rig.colorEdit()->text(), QStringLiteral("#0000ff"));
        for (QString &warning : warnings)
            warning = warning.arg(rig.group);
        QCOMPARE(log.warnings(), warnings);
        // A deleted group has nothing left to read back, so only the surviving ones are compared
        // with their stored name and the rig's red.
        if (!deleteGroup) {
            QCOMPARE(rig.manager()->group(rig.group).name, storedName);
            QCOMPARE(rig.manager()->group(rig.group).color, QColor(255, 0, 0));
        }
    }

    void colourRoundTrip_data()
    {
        QTest::addColumn<QColor>("stored");
        QTest::addColumn<QString>("field");

        QTest::newRow("opaque red") << QColor(255, 0, 0) << "#ffff0000";
        // The field puts alpha first, as #AARRGGBB: an alpha of 128 is 0x80, followed by 00, 00
        // and ff for blue.
        QTest::newRow("half-transparent blue") << QColor(0, 0, 255, 128) << "#800000ff";
        QTest::newRow("no colour") << QColor() << "";
    }
    // Saves straight after loading, without touching the field, so the text the dialog writes
    // there must parse back to the same colour, transparency included.
    void colourRoundTrip()
    {
        QFETCH(QColor, stored);
        QFETCH(QString, field);

        EditorRig rig;
        rig.manager()->setGroupColor(rig.group, stored);
        rig.open(rig.group);
        QCOMPARE(rig.colorEdit()->text(), field);

        QVERIFY(rig.click("btnGroupEditorSave"));
        QCOMPARE(rig.status(), QStringLiteral("Group saved."));
        const QColor saved = rig.manager()->group(rig.group).color;
        // Validity needs its own comparison: an invalid QColor still reports the rgba of opaque
        // black, so the next check alone could not tell "no colour" from black.
        QCOMPARE(saved.isValid(), stored.isValid());
        QCOMPARE(saved.rgba(), stored.rgba());
    }

    void typedColour_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QColor>("saved");

        QTest::newRow("the placeholder's example") << "#ff0000" << QColor(255, 0, 0);
        // Alpha leads in typed text too: 80 is the alpha (128) and ff0000 the red. The blanks are
        // trimmed before parsing.
        QTest::newRow("alpha first, blanks around") << "  #80ff0000 " << QColor(255, 0, 0, 128);
        QTest::newRow("colour keyword") << "orange" << QColor(255, 165, 0);
        // An unknown word is not an error. The save succeeds without a warning and the group, red
        // until then, ends up with no colour.
        QTest::newRow("no colour word") << "rougeoyant" << QColor();
        QTest::newRow("empty") << "" << QColor();
    }
    void typedColour()
    {
        QFETCH(QString, typed);
        QFETCH(QColor, saved);

        EditorRig rig;
        rig.open(rig.group);
        rig.colorEdit()->setText(typed);
        LogCapture log;
        QVERIFY(rig.click("btnGroupEditorSave"));

        QCOMPARE(rig.status(), QStringLiteral("Group saved."));
        const QColor stored = rig.manager()->group(rig.group).color;
        QCOMPARE(stored.isValid(), saved.isValid());
        QCOMPARE(stored.rgba(), saved.rgba());
        QVERIFY(log.warnings().isEmpty());
    }

    void listShowsThePatchAsPlainText()
    {
        EditorRig rig;
        rig.manager()->addFixtureToGroup(rig.group, rig.fixtures.value(3));
        // No patched fixture has this uuid. The list follows the patch, not the membership, so it
        // must still show exactly four rows.
        rig.manager()->addFixtureToGroup(rig.group, QStringLiteral("no-longer-patched"));
        rig.open(rig.group);

        QStringList texts;
        for (int row = 0; row < rig.list()->count(); ++row) {
            const QListWidgetItem *item = rig.list()->item(row);
            texts.append(item->text());
            // Each item carries its fixture's uuid under Qt::UserRole, separately from the
            // displayed text.
            QCOMPARE(item->data(Qt::UserRole).toString(), rig.fixtures.value(row));
            // The check mark only displays membership. Without the user-checkable flag a click
            // cannot toggle it, which leaves the buttons as the way to change the group.
            QVERIFY(!(item->flags() & Qt::ItemIsUserCheckable));
        }
        QCOMPARE(texts, (QStringList{QStringLiteral("1 - Face jardin"), QStringLiteral("2 - Face cour"),
                                     QStringLiteral("3 - <b>Contre</b>"), QStringLiteral("4 - Douche")}));
        QCOMPARE(rig.checkedRows(), (Indices{0, 3}));
        QVERIFY(rig.list()->selectedItems().isEmpty());
        QCOMPARE(rig.dialog.findChild<QLabel *>(QStringLiteral("groupEditorStatus"))->textFormat(), Qt::PlainText);
    }

    void listSelectionButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<Indices>("before");
        QTest::addColumn<Indices>("selectedRows");
        QTest::addColumn<Indices>("after");
        QTest::addColumn<int>("changes");

        // Starting from {1}, rows 0 and 3 are appended after it, giving {1, 0, 3}. Row 1 is
        // already a member and is not added twice, but the signal count is still 3, one for each
        // selected row.
        QTest::newRow("add three, one already in")
            << "btnGroupEditorAddSelection" << Indices{1} << Indices{0, 1, 3} << Indices{1, 0, 3} << 3;
        // Row 2 is not a member, so only 1 and 3 leave and {0} remains. The outsider still counts
        // towards the three signals.
        QTest::newRow("remove two members and an outsider")
            << "btnGroupEditorRemoveSelection" << Indices{0, 1, 3} << Indices{1, 2, 3} << Indices{0} << 3;
        QTest::newRow("add with nothing selected")
            << "btnGroupEditorAddSelection" << Indices{2} << Indices{} << Indices{2} << 0;
    }
    // After the click the list must match the group again: same number of rows, check marks on the
    // new members, and no selection left.
    void listSelectionButtons()
    {
        QFETCH(QString, button);
        QFETCH(Indices, before);
        QFETCH(Indices, selectedRows);
        QFETCH(Indices, after);
        QFETCH(int, changes);

        EditorRig rig;
        rig.setMembers(before);
        rig.open(rig.group);
        rig.selectRows(selectedRows);

        QSignalSpy changed(rig.manager(), &FixtureGroupManager::groupsChanged);
        LogCapture log;
        QVERIFY(rig.click(qPrintable(button)));

        QCOMPARE(rig.manager()->fixturesOfGroup(rig.group), rig.uuids(after));
        QCOMPARE(changed.count(), changes);
        QCOMPARE(rig.list()->count(), rig.fixtures.size());
        QCOMPARE(rig.checkedRows(), sorted(after));
        QVERIFY(rig.list()->selectedItems().isEmpty());
        // Only the first line is compared, since the action may log more after the click. value(0)
        // gives an empty string if nothing was logged, so the check fails instead of reading past
        // the end.
        QCOMPARE(log.debugLines().value(0), QStringLiteral("[LightUI] Button clicked: ") + button);
        QVERIFY(log.warnings().isEmpty());
        QVERIFY(rig.dialog.isVisible());
    }

    void currentSelectionButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("withSelectionManager");
        QTest::addColumn<Indices>("before");
        QTest::addColumn<Indices>("selection");
        QTest::addColumn<Indices>("after");
        // Holds the start of a debug line in the rows that succeed, and the complete warning in
        // the rows that are refused.
        QTest::addColumn<QString>("logged");

        const QString none = QStringLiteral("[GroupEditorWindow] Aucune fixture selectionnee dans Orvalis.");
        const QString add = QStringLiteral("btnGroupEditorAddCurrentSelection");
        const QString remove = QStringLiteral("btnGroupEditorRemoveCurrentSelection");
        // The group {0} receives 3, 0, 1 in that order. 0 is already in, so 3 and then 1 are
        // appended, giving {0, 3, 1} rather than patch order.
        QTest::newRow("add in selection order") << add << true << Indices{0} << Indices{3, 0, 1} << Indices{0, 3, 1}
                                                << "[GroupEditorWindow] add current Orvalis selection";
        QTest::newRow("remove") << remove << true << Indices{0, 1, 3} << Indices{3, 1} << Indices{0}
                                << "[GroupEditorWindow] remove current Orvalis selection";
        QTest::newRow("add with nothing selected") << add << true << Indices{1} << Indices{} << Indices{1} << none;
        QTest::newRow("remove with nothing selected") << remove << true << Indices{1} << Indices{} << Indices{1} << none;
        QTest::newRow("add without a selection manager")
            << add << false << Indices{1} << Indices{2} << Indices{1}
            << "[GroupEditorWindow] cannot add current selection: selectionManager is null";
    }
    void currentSelectionButtons()
    {
        QFETCH(QString, button);
        QFETCH(bool, withSelectionManager);
        QFETCH(Indices, before);
        QFETCH(Indices, selection);
        QFETCH(Indices, after);
        QFETCH(QString, logged);

        EditorRig rig;
        rig.setMembers(before);
        rig.open(rig.group);
        // Only the dialog loses its pointer. The rig's selection manager still receives a
        // selection below, so the refusal comes from the missing link and not from an empty
        // selection.
        if (!withSelectionManager)
            rig.dialog.setSelectionManager(nullptr);
        rig.selection.setSelection(rig.uuids(selection));
        // Row 2 serves as a marker. It is in no expected membership, which shows that these
        // buttons ignore the list's selection, and whether it stays selected tells whether the
        // list was rebuilt.
        rig.selectRows({2});

        QSignalSpy changed(rig.manager(), &FixtureGroupManager::groupsChanged);
        LogCapture log;
        QVERIFY(rig.click(qPrintable(button)));

        QCOMPARE(rig.manager()->fixturesOfGroup(rig.group), rig.uuids(after));
        QCOMPARE(rig.checkedRows(), sorted(after));
        const bool refused = selection.isEmpty() || !withSelectionManager;
        if (refused) {
            // Only the log hears of it; the list is not even rebuilt.
            QCOMPARE(log.warnings(), QStringList{logged});
            QCOMPARE(changed.count(), 0);
            QCOMPARE(rig.list()->selectedItems().size(), 1);
        } else {
            QVERIFY(log.warnings().isEmpty());
            // As with the list buttons, there is one signal for each selected fixture, including
            // one that was already a member: three for {3, 0, 1}.
            QCOMPARE(changed.count(), selection.size());
            const QStringList lines = log.debugLines().filter(logged);
            QCOMPARE(lines.size(), 1);
            const QString &line = lines.first();
            QVERIFY2(line.startsWith(logged), qPrintable(line));
            for (const QString &uuid : rig.uuids(selection))
                QVERIFY2(line.contains(uuid), qPrintable(line));
            QVERIFY(rig.list()->selectedItems().isEmpty());
        }
        QCOMPARE(log.debugLines().value(0), QStringLiteral("[LightUI] Button clicked: ") + button);
    }

    // Cancel discards only what is typed. Row 2 was added to the manager as soon as its button was
    // clicked, so it stays in the group, while the new name never reaches it.
    void cancelKeepsMembershipChanges()
    {
        EditorRig rig;
        rig.open(rig.group);
        rig.selectRows({2});
        QVERIFY(rig.click("btnGroupEditorAddSelection"));
        rig.nameEdit()->setText(QStringLiteral("Pas sauve"));

        LogCapture log;
        QVERIFY(rig.click("btnGroupEditorCancel"));

        QVERIFY(!rig.dialog.isVisible());
        QCOMPARE(rig.dialog.result(), int(QDialog::Rejected));
        QCOMPARE(rig.manager()->fixturesOfGroup(rig.group), rig.uuids({0, 2}));
        QCOMPARE(rig.manager()->group(rig.group).name, QStringLiteral("Front"));
        // Cancelling does not reset the fields; the unsaved name stays there until something
        // replaces it.
        QCOMPARE(rig.nameEdit()->text(), QStringLiteral("Pas sauve"));
        QCOMPARE(log.debugLines(), QStringList{QStringLiteral("[LightUI] Button clicked: btnGroupEditorCancel")});
    }

    void failedLoadClearsAndDisables_data()
    {
        QTest::addColumn<bool>("withManager");
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<QString>("warning");

        QTest::newRow("no group manager") << false << "some-group"
                                          << "[GroupEditorWindow] cannot load group: groupManager is null";
        QTest::newRow("empty uuid") << true << "" << "[GroupEditorWindow] cannot load group: uuid is empty";
        QTest::newRow("unknown group")
            << true << "no-such-group" << "[GroupEditorWindow] cannot load group: group not found no-such-group";
    }
    // A good load comes first, so that there are filled fields, a list and enabled buttons for the
    // failed load to clear.
    void failedLoadClearsAndDisables()
    {
        QFETCH(bool, withManager);
        QFETCH(QString, uuid);
        QFETCH(QString, warning);

        EditorRig rig;
        rig.open(rig.group);
        QVERIFY(rig.canEdit());
        QSignalSpy changed(rig.manager(), &FixtureGroupManager::groupsChanged);

        LogCapture log;
        if (!withManager)
            rig.dialog.setGroupManager(nullptr);
        rig.dialog.loadGroup(uuid);
        // Only the last warning is compared because setGroupManager(nullptr) logs one of its own
        // before the load does.
        QCOMPARE(log.warnings().last(), warning);
        // The requested uuid is kept even though loading failed, so a non-empty groupUuid() does
        // not prove that a group is loaded.
        QCOMPARE(rig.dialog.groupUuid(), uuid);
        QVERIFY(rig.nameEdit()->text().isEmpty());
        QVERIFY(rig.colorEdit()->text().isEmpty());
        QVERIFY(rig.notesEdit()->toPlainText().isEmpty());
        QCOMPARE(rig.list()->count(), 0);
        for (const char *name : kMembershipButtons)
            QVERIFY2(!rig.click(name), name);
        QVERIFY(!rig.click("btnGroupEditorSave"));
        QVERIFY(rig.button("btnGroupEditorCancel")->isEnabled());
        // A new patch does not bring back a list for a group that is not loaded.
        rig.dialog.setPatch(&rig.patch);
        QCOMPARE(rig.list()->count(), 0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(rig.manager()->group(rig.group).name, QStringLiteral("Front"));

        // Opening again restores the manager where it was removed, and shows that a failed load
        // does not leave the dialog disabled for good.
        rig.open(rig.group);
        QVERIFY(rig.canEdit());
        QCOMPARE(rig.nameEdit()->text(), QStringLiteral("Front"));
        QCOMPARE(rig.list()->count(), rig.fixtures.size());
    }

    void missingModelsAreReported()
    {
        EditorRig rig;
        rig.open(rig.group);
        LogCapture log;
        rig.dialog.setPatch(nullptr);
        // One call to setPatch(nullptr) is expected to log the same warning twice; this
        // constructor builds a list of two equal strings.
        QCOMPARE(log.warnings(), QStringList(2, QStringLiteral("[GroupEditorWindow] patch is null")));
        QCOMPARE(rig.list()->count(), 0);

        log.clear();
        rig.dialog.setGroupManager(nullptr);
        QCOMPARE(log.warnings(), QStringList{QStringLiteral("[GroupEditorWindow] groupManager is null")});
        // Dropping the manager does not disable the buttons, unlike a failed load. The click
        // therefore goes through, and must end in a warning instead of using a null pointer.
        QVERIFY(rig.click("btnGroupEditorAddSelection"));
        QVERIFY(log.warnings().last().startsWith(
            QStringLiteral("[GroupEditorWindow] cannot add fixtures: invalid manager or uuid")));
        QCOMPARE(rig.manager()->fixturesOfGroup(rig.group), rig.uuids({0}));
    }

    void modelessWithItsOwnTexts()
    {
        // Built without the rig, so no models are set and no group is loaded; that is why the
        // buttons must be disabled below.
        GroupEditorWindow dialog;
        dialog.show();
        QVERIFY(!dialog.isModal());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Editeur de groupe"));
        const auto *add = dialog.findChild<QPushButton *>(QStringLiteral("btnGroupEditorAddSelection"));
        QCOMPARE(add->text(), QStringLiteral("Ajouter selection"));
        QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("btnGroupEditorAddCurrentSelection"))->text(),
                 QStringLiteral("Add Current Orvalis Selection"));
        QVERIFY(!add->isEnabled());
        QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("btnGroupEditorSave"))->isEnabled());

        // Qt looks translations up by context and source text, so the context given here has to
        // match the class's qualified name for the dialog to find them.
        FakeTranslator translator({{QStringLiteral("Ajouter selection"), QStringLiteral("Add selection")},
                                   {QStringLiteral("Editeur de groupe"), QStringLiteral("Group editor")}},
                                  "Orvalis::Light::GroupEditorWindow");
        QCoreApplication::installTranslator(&translator);
        // Widgets learn of a new translator through a posted LanguageChange event, so the texts
        // change only once the event loop has run. The same holds after the removal below.
        QCoreApplication::processEvents();
        // The pointer fetched earlier is reused, so the dialog has to retext its existing button
        // rather than build a new one.
        QCOMPARE(add->text(), QStringLiteral("Add selection"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Group editor"));
        QCoreApplication::removeTranslator(&translator);
        QCoreApplication::processEvents();
        QCOMPARE(add->text(), QStringLiteral("Ajouter selection"));
    }
};

ORV_TEST_MAIN(TestGroupEditorWindow)
#include "tst_groupeditorwindow.moc"
