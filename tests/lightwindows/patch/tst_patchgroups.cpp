/*
 * Drives the groups tab of a real LightPatchWindow through its buttons, list and dialogs, and
 * checks the group manager after each step. Qt Test runs init() and cleanup() around every data
 * row, so each row gets cleared light state, a new window and a new Dialogs recorder. A test sets
 * up fixtures and groups through the manager, makes an entry current, sets the answers on the
 * recorder and then clicks. The answers must be in place before the click, because the handler and
 * its dialogs run inside it. The results are read back from the manager, from the list entries
 * written as "name (count)" and from the pickers.
 */
#include "OrvTest.h"

#include "PatchWindowRig.h"
#include "lightwindows/patch/LightPatchWindow.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>

#include <memory>

using namespace Orvalis::Light;
using namespace PatchWindowRig;

// The groups tab of the light patch window: the list and the two group
// pickers of the "Ajout" tab, creating and deleting groups, adding and
// removing the program's selection, and the member dialog.
class TestPatchGroups : public QObject
{
    Q_OBJECT

    std::unique_ptr<Dialogs> m_dialogs;
    // Declared after the recorder, so it is also destroyed before it if the test object goes away
    // without cleanup().
    std::unique_ptr<LightPatchWindow> m_window;
    // Every fixture of these tests comes from this one definition; the addresses they pass (1, 5,
    // 9) lie four apart.
    const FixtureDefinition m_par = parDefinition(QStringLiteral("acme::par"), QStringLiteral("acme"),
                                                  QStringLiteral("Par"), {4});

    // Fetched from the patch at each call, so no pointer is kept across the clearing done by
    // init() and cleanup().
    FixtureGroupManager *groups() const { return patch()->groupManager(); }
    // Looked up by object name at each call because init() replaces the window; the name has to
    // match the one the window gives its list.
    QListWidget *list() const { return m_window->findChild<QListWidget *>(QStringLiteral("lightPatchGroupList")); }
    void click(const char *button) const
    {
        auto *found = m_window->findChild<QPushButton *>(QLatin1String(button));
        // On failure QVERIFY2 leaves only this helper: the test is marked failed, but the calling
        // function runs on.
        QVERIFY2(found, button);
        // A disabled button ignores click(), so a row that expects no dialog holds whether the
        // button is disabled or its handler returns early.
        found->click();
    }
    // Serves the window's group list as well as the list inside the member dialog; an empty widget
    // gives an empty list.
    static QStringList texts(const QListWidget *widget)
    {
        QStringList list;
        for (int i = 0; i < widget->count(); ++i)
            list.append(widget->item(i)->text());
        return list;
    }
    // Makes the group's entry current; false when the list has none.
    bool makeCurrent(const QString &groupUuid) const
    {
        // Searches by the uuid stored in the item, not by text, because the text contains the
        // member count and changes with it.
        for (int i = 0; i < list()->count(); ++i) {
            if (list()->item(i)->data(Qt::UserRole).toString() == groupUuid) {
                list()->setCurrentRow(i);
                return true;
            }
        }
        return false;
    }
    // Returns the uuid of the new fixture, which is what the group manager and the selection are
    // given.
    QString fixture(int address, int userNumber, const QString &name) const
    {
        return patchFixture(m_par, 0, 1, address, userNumber, name);
    }
    // The manager's order is kept, so comparisons check the order of the members as well as their
    // presence.
    QStringList members(const QString &groupUuid) const { return groups()->fixturesOfGroup(groupUuid); }
    QTableWidget *sheet() const
    {
        return m_window->findChild<QTableWidget *>(QStringLiteral("lightPatchSheetTable"));
    }

private slots:
    // The state is cleared before the window is built, so the window does not fill itself with
    // what another test left. The recorder comes before the window, so it is already there for a
    // dialog opened during construction.
    void init()
    {
        clearLightState();
        m_dialogs = std::make_unique<Dialogs>();
        m_window = std::make_unique<LightPatchWindow>();
    }

    // Takes things down in the reverse order: the window goes while the recorder still exists, and
    // the state is cleared when no window is left to follow the change.
    void cleanup()
    {
        m_window.reset();
        m_dialogs.reset();
        clearLightState();
    }

    void createGroup_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("answer");
        // The expected list texts; the size also gives the expected number of groups and of
        // groupCreated signals, 1 or 0.
        QTest::addColumn<QStringList>("listed");

        // The name is trimmed before it is stored: " Wash " becomes "Wash", shown as "Wash (0)"
        // since a new group has no members.
        QTest::newRow("blanks around the name") << false << " Wash " << QStringList{"Wash (0)"};
        QTest::newRow("empty name") << false << "" << QStringList{};
        QTest::newRow("blanks only") << false << "   " << QStringList{};
        // The answer is a valid name, so it is the cancelling alone that stops the creation.
        QTest::newRow("cancelled") << true << "Wash" << QStringList{};
    }

    void createGroup()
    {
        QFETCH(bool, cancel);
        QFETCH(QString, answer);
        QFETCH(QStringList, listed);

        // nullopt stands for a cancelled dialog, while an empty string is a confirmed empty name.
        // The lambda holds the test's locals by reference and stays installed until cleanup(), so
        // it may run only while this function does.
        m_dialogs->onText = [&](const WindowTextDialog &) -> std::optional<QString> {
            if (cancel)
                return std::nullopt;
            return answer;
        };
        // Set up before the click, as a spy records only what is emitted after its construction.
        QSignalSpy created(groups(), &FixtureGroupManager::groupCreated);
        click("btnLightPatchCreateGroup");

        QCOMPARE(m_dialogs->texts.size(), 1);
        QCOMPARE(m_dialogs->texts.first().title, QStringLiteral("Creer un groupe"));
        QCOMPARE(m_dialogs->texts.first().label, QStringLiteral("Nom du groupe:"));
        QCOMPARE(m_dialogs->texts.first().echoMode, QLineEdit::Normal);
        QVERIFY(m_dialogs->texts.first().text.isEmpty());
        // A blank name is dropped silently, without a warning.
        QVERIFY(m_dialogs->boxes.isEmpty());
        QCOMPARE(texts(list()), listed);
        QCOMPARE(groups()->groupCount(), int(listed.size()));
        QCOMPARE(created.count(), int(listed.size()));

        // Both pickers of the "Ajout" tab follow the list, the group's uuid
        // as item data.
        for (const char *name : {"lightPatchGroupCombo", "lightPatchSeriesGroupCombo"}) {
            auto *picker = m_window->findChild<QComboBox *>(QLatin1String(name));
            QVERIFY2(picker, name);
            QCOMPARE(picker->itemText(0), QStringLiteral("Aucun groupe"));
            QVERIFY(picker->itemData(0).toString().isEmpty());
            // "Aucun groupe" always takes index 0 with empty data, so the groups start at index 1:
            // two entries for the "Wash" row, one for the others.
            QCOMPARE(picker->count(), 1 + listed.size());
            if (!listed.isEmpty()) {
                // The pickers show the bare name, without the "(0)" of the list.
                QCOMPARE(picker->itemText(1), QStringLiteral("Wash"));
                QCOMPARE(picker->itemData(1).toString(), groups()->groups().first().uuid);
                QCOMPARE(groups()->groups().first().name, QStringLiteral("Wash"));
            }
        }
    }

    void listFollowsTheManager()
    {
        const QString a = fixture(1, 1, QStringLiteral("A"));
        // The groups are changed on the manager directly, with no button involved, so the window
        // has to follow the manager's own notifications.
        const QString front = groups()->createGroup(QStringLiteral("Front"), QString(), 0, QString());
        const QString back = groups()->createGroup(QStringLiteral("Back"), QString(), 0, QString());
        groups()->addFixtureToGroup(front, a);
        // A member that names no patched fixture still counts.
        groups()->addFixtureToGroup(front, QStringLiteral("not-patched"));
        // The order is that of creation, not of the alphabet: Front stands before Back.
        QCOMPARE(texts(list()), (QStringList{"Front (2)", "Back (0)"}));
        QCOMPARE(list()->item(1)->data(Qt::UserRole).toString(), back);

        // A picker's choice survives a refill while its group exists, and
        // falls back to "Aucun groupe" when it is deleted.
        auto *picker = m_window->findChild<QComboBox *>(QStringLiteral("lightPatchSeriesGroupCombo"));
        // The choice is made by uuid, since refills may move a group to another index.
        picker->setCurrentIndex(picker->findData(back));
        groups()->createGroup(QStringLiteral("Side"), QString(), 0, QString());
        QCOMPARE(entries(picker), (QStringList{"Aucun groupe", "Front", "Back", "Side"}));
        QCOMPARE(picker->currentData().toString(), back);
        groups()->removeGroup(back);
        QCOMPARE(picker->currentIndex(), 0);
        QCOMPARE(texts(list()), (QStringList{"Front (2)", "Side (0)"}));
    }

    void deleteGroup_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");

        QTest::newRow("yes") << int(QMessageBox::Yes) << true;
        QTest::newRow("no") << int(QMessageBox::No) << false;
        // Cancel is not among the buttons offered; it stands for any answer other than Yes, which
        // must leave the group alone.
        QTest::newRow("closed") << int(QMessageBox::Cancel) << false;
    }

    void deleteGroup()
    {
        QFETCH(int, answer);
        QFETCH(bool, deleted);

        const QString wash = groups()->createGroup(QStringLiteral("Wash"), QString(), 0, QString());
        const QString spot = groups()->createGroup(QStringLiteral("Spot"), QString(), 0, QString());
        const QString a = fixture(1, 1, QStringLiteral("A"));
        // A copy: the change below reaches the patch only through replaceFixture(). The groupUuid
        // in the record is separate from the manager's member list, which is why the fixture is
        // also added to the group afterwards.
        FixtureInstance recorded = patch()->fixture(a);
        recorded.groupUuid = wash;
        QVERIFY(patch()->replaceFixture(recorded));
        groups()->addFixtureToGroup(wash, a);

        // Without a current entry: no question.
        list()->setCurrentRow(-1);
        click("btnLightPatchDeleteGroup");
        QVERIFY(m_dialogs->boxes.isEmpty());

        QVERIFY(makeCurrent(wash));
        // Queued after the silent click above, so this answer belongs to the one question that
        // follows.
        m_dialogs->answers = {QMessageBox::StandardButton(answer)};
        click("btnLightPatchDeleteGroup");
        QCOMPARE(m_dialogs->boxes.size(), 1);
        const WindowDialog question = m_dialogs->boxes.first();
        QCOMPARE(question.icon, QMessageBox::Question);
        QCOMPARE(question.title, QStringLiteral("Supprimer le groupe"));
        // The question quotes the list entry's text, member count included, not the bare group
        // name.
        QCOMPARE(question.text, QStringLiteral("Supprimer le groupe 'Wash (1)'?"));
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(question.defaultButton, QMessageBox::NoButton);

        // One comparison covers all rows: the group must be gone exactly when the row expects a
        // deletion.
        QCOMPARE(groups()->findGroup(wash) == nullptr, deleted);
        QVERIFY(groups()->findGroup(spot));
        QCOMPARE(texts(list()), (deleted ? QStringList{"Spot (0)"} : QStringList{"Wash (1)", "Spot (0)"}));
        // The group the fixture recorded stays recorded.
        QCOMPARE(patch()->fixture(a).groupUuid, wash);
    }

    void deletingTheFilterGroupListsTheWholePatch()
    {
        const QString a = fixture(1, 1, QStringLiteral("A"));
        fixture(5, 2, QStringLiteral("B"));
        const QString wash = groups()->createGroup(QStringLiteral("Wash"), QString(), 0, QString());
        const QString spot = groups()->createGroup(QStringLiteral("Spot"), QString(), 0, QString());
        groups()->addFixtureToGroup(wash, a);
        QVERIFY(sheet());
        // Called by name through the meta-object, which also reaches a slot that is not public;
        // the call returns false if no such slot takes a QString.
        QVERIFY(QMetaObject::invokeMethod(m_window.get(), "onGroupSelectionChanged", Q_ARG(QString, wash)));
        // The filter is on: of the two patched fixtures only A belongs to Wash.
        QCOMPARE(sheet()->rowCount(), 1);

        // Another group's deletion keeps the filter.
        m_dialogs->defaultAnswer = QMessageBox::Yes;
        QVERIFY(makeCurrent(spot));
        click("btnLightPatchDeleteGroup");
        QCOMPARE(sheet()->rowCount(), 1);

        QVERIFY(makeCurrent(wash));
        click("btnLightPatchDeleteGroup");
        // With the filter's group gone both fixtures must appear again; a filter left on the dead
        // uuid would have no group to list.
        QCOMPARE(sheet()->rowCount(), 2);
        QVERIFY(groups()->groups().isEmpty());
    }

    void addSelectionToGroup()
    {
        const QString a = fixture(1, 1, QStringLiteral("A"));
        const QString b = fixture(5, 2, QStringLiteral("B"));
        const QString c = fixture(9, 3, QStringLiteral("C"));
        const QString wash = groups()->createGroup(QStringLiteral("Wash"), QString(), 0, QString());
        groups()->addFixtureToGroup(wash, a);
        QVERIFY(makeCurrent(wash));

        // The program-wide selection counts, in its order.
        LightController::instance()->selectionManager()->setSelection({c, a});
        click("btnLightPatchAddSelectionToGroup");
        QVERIFY(m_dialogs->boxes.isEmpty());
        QCOMPARE(members(wash), (QStringList{a, c}));
        QCOMPARE(texts(list()), QStringList{"Wash (2)"});

        // Members already in the group change nothing; the group stayed
        // current through the refill.
        click("btnLightPatchAddSelectionToGroup");
        QVERIFY(m_dialogs->boxes.isEmpty());
        QCOMPARE(members(wash), (QStringList{a, c}));
        QCOMPARE(texts(list()), QStringList{"Wash (2)"});

        LightController::instance()->selectionManager()->setSelection({b, c});
        // From [a, c] the selection {b, c} leaves [a]: c is taken out, and b, which was never a
        // member, is passed over without a warning.
        click("btnLightPatchRemoveSelectionFromGroup");
        QVERIFY(m_dialogs->boxes.isEmpty());
        QCOMPARE(members(wash), QStringList{a});
        QCOMPARE(texts(list()), QStringList{"Wash (1)"});
        QVERIFY(patch()->fixture(c).groupUuid.isEmpty());
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("withGroup");
        QTest::addColumn<bool>("withSelection");
        // Empty means that the refusal is silent. No row lacks both the group and the selection,
        // so which of the two is checked first stays open.
        QTest::addColumn<QString>("warning");

        QTest::newRow("add without a group")
            << "btnLightPatchAddSelectionToGroup" << false << true << "Select a group.";
        QTest::newRow("add without a selection")
            << "btnLightPatchAddSelectionToGroup" << true << false << "No fixture selected in Orvalis.";
        QTest::newRow("remove without a group")
            << "btnLightPatchRemoveSelectionFromGroup" << false << true << "";
        QTest::newRow("remove without a selection")
            << "btnLightPatchRemoveSelectionFromGroup" << true << false << "No fixture selected in Orvalis.";
        QTest::newRow("members without a group") << "btnLightPatchManageGroupFixtures" << false << true << "";
    }

    void refusals()
    {
        QFETCH(QString, button);
        QFETCH(bool, withGroup);
        QFETCH(bool, withSelection);
        QFETCH(QString, warning);

        const QString a = fixture(1, 1, QStringLiteral("A"));
        const QString b = fixture(5, 2, QStringLiteral("B"));
        const QString wash = groups()->createGroup(QStringLiteral("Wash"), QString(), 0, QString());
        // The group holds a but not b, so an action that was wrongly carried out on the selection
        // {a, b} would show: adding would give [a, b], removing would give [].
        groups()->addFixtureToGroup(wash, a);
        list()->setCurrentRow(withGroup ? 0 : -1);
        LightController::instance()->selectionManager()->setSelection(withSelection ? QStringList{a, b}
                                                                                    : QStringList{});
        int dialogs = 0;
        // Counts dialogs run through exec, such as the member dialog; message boxes are recorded
        // separately in boxes.
        m_dialogs->onExec = [&](QDialog *) {
            ++dialogs;
            return int(QDialog::Accepted);
        };

        // The temporary byte array lives until the end of the full expression, so the pointer
        // stays valid during the click.
        click(button.toLatin1().constData());
        QCOMPARE(dialogs, 0);
        QCOMPARE(members(wash), QStringList{a});
        if (warning.isEmpty()) {
            QVERIFY(m_dialogs->boxes.isEmpty());
            return;
        }
        QCOMPARE(m_dialogs->boxes.size(), 1);
        QCOMPARE(m_dialogs->boxes.first().icon, QMessageBox::Warning);
        QCOMPARE(m_dialogs->boxes.first().title, QStringLiteral("Groups"));
        QCOMPARE(m_dialogs->boxes.first().text, warning);
        QCOMPARE(m_dialogs->boxes.first().buttons, QMessageBox::Ok);
    }

    void memberDialog_data()
    {
        // Entry texts in the form "user number - name", as the dialog shows them, not bare names.
        QTest::addColumn<QStringList>("toggle"); // names of the entries to flip
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QStringList>("members"); // names; "ghost" for the unpatched member

        // The ghost is not listed in the dialog, yet confirming must not drop it from the group.
        QTest::newRow("OK without change") << QStringList{} << true << QStringList{"A", "ghost"};
        // From [A, ghost], A is removed and B appended, which leaves [ghost, B].
        QTest::newRow("tick B, untick A") << QStringList{"2 - B", "1 - A"} << true << QStringList{"ghost", "B"};
        QTest::newRow("tick all") << QStringList{"2 - B", "3 - C"} << true << QStringList{"A", "ghost", "B", "C"};
        QTest::newRow("cancel") << QStringList{"2 - B", "1 - A"} << false << QStringList{"A", "ghost"};
    }

    void memberDialog()
    {
        QFETCH(QStringList, toggle);
        QFETCH(bool, accept);
        QFETCH(QStringList, members);

        // Translates the names used in the data rows into uuids; the ghost's uuid belongs to no
        // patched fixture.
        QHash<QString, QString> uuids{{"ghost", QStringLiteral("ghost-uuid")}};
        uuids.insert("A", fixture(1, 1, QStringLiteral("A")));
        uuids.insert("B", fixture(5, 2, QStringLiteral("B")));
        uuids.insert("C", fixture(9, 3, QStringLiteral("C")));
        const QString wash = groups()->createGroup(QStringLiteral("Wash"), QString(), 0, QString());
        groups()->addFixtureToGroup(wash, uuids.value("A"));
        groups()->addFixtureToGroup(wash, uuids.value("ghost"));
        QVERIFY(makeCurrent(wash));

        // QCOMPARE and QVERIFY return without a value when they fail, which a lambda returning int
        // does not allow. The checks therefore sit in an inner lambda without a result, and the
        // dialog gets its answer even after a failed check.
        m_dialogs->onExec = [&](QDialog *dialog) {
            [&] {
                QCOMPARE(dialog->windowTitle(), QStringLiteral("Gerer le groupe: Wash"));
                QCOMPARE(dialog->minimumSize(), QSize(500, 400));
                QCOMPARE(dialog->parentWidget(), m_window.get());
                auto *entries = dialog->findChild<QListWidget *>(QStringLiteral("lightPatchGroupMemberList"));
                QVERIFY(entries);
                // Patched fixtures only, in patch order; the members ticked.
                QCOMPARE(texts(entries), (QStringList{"1 - A", "2 - B", "3 - C"}));
                QCOMPARE(entries->item(0)->checkState(), Qt::Checked);
                QCOMPARE(entries->item(1)->checkState(), Qt::Unchecked);
                QCOMPARE(entries->item(0)->data(Qt::UserRole).toString(), uuids.value("A"));
                QVERIFY(entries->item(1)->flags() & Qt::ItemIsUserCheckable);
                for (const QString &name : toggle) {
                    QListWidgetItem *item = entries->findItems(name, Qt::MatchExactly).value(0);
                    QVERIFY(item);
                    // Flips whatever state the entry has, so the same list of names can both tick
                    // and untick.
                    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
                }
            }();
            return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        // The list refills once for the whole answer.
        QSignalSpy refills(list()->model(), &QAbstractItemModel::modelReset);
        click("btnLightPatchManageGroupFixtures");

        QStringList expected;
        for (const QString &name : members)
            expected.append(uuids.value(name));
        // The local variable members hides the helper of that name, hence this->.
        QCOMPARE(this->members(wash), expected);
        QCOMPARE(texts(list()), QStringList{QStringLiteral("Wash (%1)").arg(members.size())});
        // Ticking B and unticking A are two membership changes but one refill; an unchanged or
        // cancelled dialog causes none.
        QCOMPARE(refills.count(), toggle.isEmpty() || !accept ? 0 : 1);
        QVERIFY(m_dialogs->boxes.isEmpty());
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the moc output has to be included after it.
ORV_TEST_MAIN(TestPatchGroups)
#include "tst_patchgroups.moc"
