/*
 * Clicks the buttons of an insert rack widget attached to a real rack, then checks both sides: the
 * order, count and bypass state in the rack, and the texts, indexes and identity of the rows on
 * screen. Creators must be registered before a test fills a rack, so that happens once, ahead of
 * the tests. Signal spies count what the rack reports, and comparing row pointers before and after
 * an action tells a rebuild from an update in place. Menus run their own event loop during the
 * click, so their answer has to be queued first.
 */
#include "OrvTest.h"

#include "audio/AudioInsertCompressor.h"
#include "audio/AudioInsertEQ.h"
#include "audio/AudioInsertRack.h"
#include "audio/AudioInsertVST.h"
#include "audio/windows/AudioInsertCompressorWidget.h"
#include "audio/windows/AudioInsertEQWidget.h"
#include "audio/windows/AudioInsertRackWidget.h"
#include "audio/windows/InsertSlotWidget.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// Each creator hands the parent on to the insert and returns the base type, so that its address
// can be registered with the rack.
AudioInsert *makeEq(QObject *parent) { return new AudioInsertEQ(parent); }
AudioInsert *makeCompressor(QObject *parent) { return new AudioInsertCompressor(parent); }
AudioInsert *makeVst(QObject *parent) { return new AudioInsertVST(parent); }

// Answers the next popup menu: triggers the action at `choice`, or closes
// the menu for a negative choice. Records the menu's texts.
struct MenuAnswer
{
    // Filled in menu order before a choice is made, so the texts are there even when the menu is
    // dismissed.
    QStringList texts;
    // Stays false when no menu was open as the timer fired, which tells "no menu" from "a menu
    // without entries".
    bool seen = false;
};

// Call this before the click that opens the menu: the click returns only after the menu has
// closed, and the zero timer fires inside the menu's event loop. The answer is captured by
// pointer, so it must still be alive then.
void answerNextMenu(int choice, MenuAnswer *answer)
{
    QTimer::singleShot(0, [choice, answer]() {
        // The cast gives null both when no popup is open and when the popup is not a menu.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        answer->seen = true;
        for (QAction *a : menu->actions())
            answer->texts.append(a->text());
        // Closing the menu lets the blocked click return with nothing chosen.
        if (choice < 0) {
            menu->close();
            return;
        }
        // The choice is a position in the full action list and must be within it. Return then
        // triggers the highlighted action through the menu's own key handling.
        menu->setActiveAction(menu->actions().at(choice));
        QTest::keyClick(menu, Qt::Key_Return);
    });
}

// Reads the button texts and not the names in the rack, so a row that shows an outdated name is
// noticed.
QStringList rowNames(const AudioInsertRackWidget &w)
{
    QStringList names;
    for (InsertSlotWidget *row : w.slotWidgets())
        names.append(row->nameButton()->text());
    return names;
}

// Reads the index each row holds; after a move or removal these must again run from 0 without
// gaps.
QList<int> rowIndexes(const AudioInsertRackWidget &w)
{
    QList<int> indexes;
    for (InsertSlotWidget *row : w.slotWidgets())
        indexes.append(row->index());
    return indexes;
}

// Finds dialogs parented directly to the widget. Hidden ones count too, so a closed dialog stays
// in the list until its deferred deletion has run.
QList<QDialog *> openDialogs(const QWidget &w)
{
    return w.findChildren<QDialog *>(Qt::FindDirectChildrenOnly);
}

} // namespace

class TestInsertRackWidget : public QObject
{
    Q_OBJECT

    // A rack of EQ8, Compressor, VST Plugin, named by position.
    static void fillThree(AudioInsertRack &rack)
    {
        // The order matters: tests rely on the equaliser at index 0, the compressor at 1 and the
        // plug-in at 2.
        rack.addInsert(AudioInsert::EQ8);
        rack.addInsert(AudioInsert::Compressor);
        rack.addInsert(AudioInsert::VST);
    }

private slots:
    void initTestCase()
    {
        // The registration is static, so it serves the racks of all later tests; Qt Test runs this
        // slot before the first of them.
        AudioInsertRack::setCreator(AudioInsert::EQ8, &makeEq);
        AudioInsertRack::setCreator(AudioInsert::Compressor, &makeCompressor);
        AudioInsertRack::setCreator(AudioInsert::VST, &makeVst);
    }

    void formAndTitle()
    {
        AudioInsertRack rack;
        rack.addInsert(AudioInsert::Compressor);
        AudioInsertRackWidget w(&rack);
        QCOMPARE(w.addButton()->text(), QStringLiteral("+ Add Insert"));
        QCOMPARE(rowNames(w), QStringList{QStringLiteral("Compressor")});
        InsertSlotWidget *row = w.slotWidgets().at(0);
        QCOMPARE(row->bypassButton()->text(), QStringLiteral("B"));
        QVERIFY(row->bypassButton()->isCheckable());
        QVERIFY(!row->bypassButton()->isChecked());
        QCOMPARE(row->editButton()->text(), QStringLiteral("E"));
        QCOMPARE(row->upButton()->text(), QStringLiteral("▲"));
        QCOMPARE(row->downButton()->text(), QStringLiteral("▼"));
        QCOMPARE(row->removeButton()->text(), QStringLiteral("✖"));
        w.updateTrackName(QStringLiteral("Piano"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Insert Rack - Piano"));
        // The audio strip connects its name changes by signature.
        QVERIFY(w.metaObject()->indexOfSlot("updateTrackName(QString)") >= 0);

        // A row without an insert must still be constructible and show a placeholder text.
        InsertSlotWidget empty(nullptr, 0);
        QCOMPARE(empty.nameButton()->text(), QStringLiteral("Empty"));
        QSignalSpy toggled(&empty, &InsertSlotWidget::bypassToggled);
        empty.bypassButton()->click();
        // The row itself reports the click, even with no insert behind it. The second argument is
        // the new checked state: the button starts unchecked, so one click gives true.
        QCOMPARE(toggled.size(), 1);
        QCOMPARE(toggled[0][1].toBool(), true);
    }

    void addMenu_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        // For a dismissed menu the type and name are not read, so they hold fillers.
        QTest::newRow("dismissed") << -1 << -1 << QString();
        QTest::newRow("EQ8") << 0 << int(AudioInsert::EQ8) << "EQ8";
        QTest::newRow("Compressor") << 1 << int(AudioInsert::Compressor) << "Compressor";
        // The menu entry ends in dots, but the insert it creates is named without them.
        QTest::newRow("VST Plugin...") << 2 << int(AudioInsert::VST) << "VST Plugin";
    }
    void addMenu()
    {
        QFETCH(int, choice);
        QFETCH(int, type);
        QFETCH(QString, name);
        AudioInsertRack rack;
        // One insert is present from the start, so appending can be told from inserting at the
        // front: choosing EQ8 must give Compressor, EQ8.
        rack.addInsert(AudioInsert::Compressor);
        AudioInsertRackWidget w(&rack);
        const QList<InsertSlotWidget *> before = w.slotWidgets();
        QSignalSpy changed(&rack, &AudioInsertRack::rackChanged);

        MenuAnswer answer;
        answerNextMenu(choice, &answer);
        w.addButton()->click();
        QVERIFY(answer.seen);
        QCOMPARE(answer.texts, (QStringList{"EQ8", "Compressor", "VST Plugin..."}));

        if (choice < 0) {
            QCOMPARE(rack.count(), 1);
            QCOMPARE(changed.size(), 0);
            // The same row pointers show that dismissing the menu did not rebuild the rows.
            QCOMPARE(w.slotWidgets(), before);
            return;
        }
        // Appended after the existing insert, no further dialog.
        QCOMPARE(rack.count(), 2);
        // The data column holds an int, and QCOMPARE needs both sides to have the same type.
        QCOMPARE(int(rack.insertAt(1)->type()), type);
        QCOMPARE(rowNames(w), (QStringList{"Compressor", name}));
        QCOMPARE(rowIndexes(w), (QList<int>{0, 1}));
        QVERIFY(openDialogs(w).isEmpty());
    }

    void moveRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QStringList>("order");
        const QStringList start = {"EQ8", "Compressor", "VST Plugin"};
        // The first two cases push a row past an end of the list and must leave the order as it
        // was.
        QTest::newRow("up on the first row") << 0 << true << start;
        QTest::newRow("down on the last row") << 2 << false << start;
        QTest::newRow("down on the first row") << 0 << false << QStringList{"Compressor", "EQ8", "VST Plugin"};
        // Moving up from index 2 swaps indexes 1 and 2, so the plug-in ends up before the
        // compressor.
        QTest::newRow("up on the last row") << 2 << true << QStringList{"EQ8", "VST Plugin", "Compressor"};
    }
    void moveRows()
    {
        QFETCH(int, row);
        QFETCH(bool, up);
        QFETCH(QStringList, order);
        AudioInsertRack rack;
        fillThree(rack);
        AudioInsertRackWidget w(&rack);
        const QList<InsertSlotWidget *> before = w.slotWidgets();
        QSignalSpy changed(&rack, &AudioInsertRack::rackChanged);
        // Use this pointer for the click only, since a successful move replaces the rows.
        InsertSlotWidget *r = before.at(row);
        (up ? r->upButton() : r->downButton())->click();

        QStringList rackOrder;
        for (int i = 0; i < rack.count(); ++i)
            rackOrder.append(rack.insertAt(i)->name());
        QCOMPARE(rackOrder, order);
        QCOMPARE(rowNames(w), order);
        QCOMPARE(rowIndexes(w), (QList<int>{0, 1, 2}));
        // Derived from the expected order: a move that changes nothing must emit no signal and
        // keep the same row widgets, while a real move emits once and brings new ones.
        const bool moved = order != QStringList{"EQ8", "Compressor", "VST Plugin"};
        QCOMPARE(changed.size(), moved ? 1 : 0);
        QCOMPARE(w.slotWidgets() == before, !moved);
        // Names alone would not show which insert a row acts on, so the pointers are compared as
        // well.
        for (int i = 0; i < rack.count(); ++i)
            QCOMPARE(w.slotWidgets().at(i)->insert(), rack.insertAt(i));
    }

    void removeRebuildsFromIndexZero()
    {
        AudioInsertRack rack;
        fillThree(rack);
        AudioInsertRackWidget w(&rack);
        // A guarded pointer, because the row is destroyed later as a result of its own button's
        // click; it turns null when that happens.
        QPointer<InsertSlotWidget> first = w.slotWidgets().at(0);
        first->removeButton()->click();
        QCOMPARE(rack.count(), 2);
        QCOMPARE(rowNames(w), (QStringList{"Compressor", "VST Plugin"}));
        QCOMPARE(rowIndexes(w), (QList<int>{0, 1}));
        // The old row goes once control is back in the event loop.
        QTRY_VERIFY(first.isNull());

        // The new first row acts on index 0: removing it leaves the plug-in.
        w.slotWidgets().at(0)->removeButton()->click();
        // Had the new row kept its former index 1, this click would have removed the plug-in and
        // left the compressor.
        QCOMPARE(rowNames(w), QStringList{"VST Plugin"});
        QCOMPARE(rack.insertAt(0)->type(), AudioInsert::VST);
    }

    void bypassFromTheRow()
    {
        AudioInsertRack rack;
        fillThree(rack);
        AudioInsertRackWidget w(&rack);
        AudioInsert *comp = rack.insertAt(1);
        QSignalSpy insertBypass(comp, &AudioInsert::bypassChanged);
        QSignalSpy rackBypass(&rack, &AudioInsertRack::insertBypassChanged);
        QSignalSpy changed(&rack, &AudioInsertRack::rackChanged);
        // This pointer is outdated after the click, because a bypass change rebuilds the rows; the
        // row must be fetched again.
        InsertSlotWidget *before = w.slotWidgets().at(1);

        before->bypassButton()->click();
        QVERIFY(comp->isBypassed());
        QCOMPARE(insertBypass.size(), 1); // the rack's second call changes nothing
        QCOMPARE(rackBypass.size(), 1);
        // The rack reports the position of the insert first and the new state second.
        QCOMPARE(rackBypass[0][0].toInt(), 1);
        QCOMPARE(rackBypass[0][1].toBool(), true);
        QCOMPARE(changed.size(), 1);
        InsertSlotWidget *after = w.slotWidgets().at(1);
        QVERIFY(after != before);
        QVERIFY(after->bypassButton()->isChecked());
        QVERIFY(!w.slotWidgets().at(0)->bypassButton()->isChecked());

        after->bypassButton()->click();
        QVERIFY(!comp->isBypassed());
        // The spy keeps counting across both clicks, so two means one more change.
        QCOMPARE(insertBypass.size(), 2);
        QVERIFY(!w.slotWidgets().at(1)->bypassButton()->isChecked());
    }

    void bypassFromElsewhereReachesTheRackAndTheRow()
    {
        AudioInsertRack rack;
        fillThree(rack);
        AudioInsertRackWidget w(&rack);
        QSignalSpy rackBypass(&rack, &AudioInsertRack::insertBypassChanged);
        // Set on the insert directly, without the row or the rack, so the rack has to notice the
        // change and pass it on with index 2.
        rack.insertAt(2)->setBypassed(true);
        QCOMPARE(rackBypass.size(), 1);
        QCOMPARE(rackBypass[0][0].toInt(), 2);
        QVERIFY(w.slotWidgets().at(2)->bypassButton()->isChecked());
        QVERIFY(rack.insertAt(2)->isBypassed());
    }

    void renameShowsWithoutRebuild()
    {
        AudioInsertRack rack;
        fillThree(rack);
        AudioInsertRackWidget w(&rack);
        const QList<InsertSlotWidget *> before = w.slotWidgets();
        QSignalSpy changed(&rack, &AudioInsertRack::rackChanged);
        rack.insertAt(0)->setName(QStringLiteral("Vocal EQ"));
        QCOMPARE(changed.size(), 0);
        // A rename is no rack change: the existing row only updates its button text.
        QCOMPARE(w.slotWidgets(), before);
        QCOMPARE(before.at(0)->nameButton()->text(), QStringLiteral("Vocal EQ"));
    }

    void editOpensADialogByKind_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("eqEditor");
        QTest::addColumn<bool>("compressorEditor");
        QTest::newRow("EQ8") << 0 << "EQ8" << true << false;
        QTest::newRow("Compressor") << 1 << "Compressor" << false << true;
        // The plug-in has neither editor, so its dialog is expected to hold just the label and the
        // Close button.
        QTest::newRow("VST Plugin") << 2 << "VST Plugin" << false << false;
    }
    void editOpensADialogByKind()
    {
        QFETCH(int, row);
        QFETCH(QString, title);
        QFETCH(bool, eqEditor);
        QFETCH(bool, compressorEditor);
        AudioInsertRack rack;
        fillThree(rack);
        AudioInsertRackWidget w(&rack);
        w.slotWidgets().at(row)->editButton()->click();
        const QList<QDialog *> dialogs = openDialogs(w);
        QCOMPARE(dialogs.size(), 1);
        QDialog *d = dialogs.at(0);
        QVERIFY(d->isVisible());
        QVERIFY(!d->isModal());
        QVERIFY(d->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(d->windowTitle(), title);
        // Limited to direct children so that labels inside an embedded editor are not picked up.
        auto *label = d->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Editor for: %1").arg(title));
        QCOMPARE(d->findChildren<AudioInsertEQWidget *>().size(), eqEditor ? 1 : 0);
        QCOMPARE(d->findChildren<AudioInsertCompressorWidget *>().size(), compressorEditor ? 1 : 0);
        auto *box = d->findChild<QDialogButtonBox *>();
        QVERIFY(box);
        QCOMPARE(box->standardButtons(), QDialogButtonBox::Close);
        QCOMPARE(box->buttons().size(), 1);
        // Checked for the plug-in alone, where the single push button is Close; an embedded editor
        // may have push buttons of its own.
        if (!eqEditor && !compressorEditor)
            QCOMPARE(d->findChildren<QPushButton *>().size(), 1);

        // Close rejects and deletes the dialog.
        QPointer<QDialog> guard = d;
        box->button(QDialogButtonBox::Close)->click();
        // The dialog is hidden at once but deleted only from the event loop, so the plain pointer
        // is still valid here.
        QVERIFY(!d->isVisible());
        QTRY_VERIFY(guard.isNull());
    }

    void twoClicksOpenTwoDialogs()
    {
        AudioInsertRack rack;
        fillThree(rack);
        AudioInsertRackWidget w(&rack);
        w.slotWidgets().at(0)->editButton()->click();
        w.slotWidgets().at(0)->editButton()->click();
        const QList<QDialog *> dialogs = openDialogs(w);
        QCOMPARE(dialogs.size(), 2);
        QVERIFY(dialogs[0]->isVisible() && dialogs[1]->isVisible());

        // Both edit the same equaliser; closing one leaves the other working.
        dialogs[0]->close();
        auto *editor = dialogs[1]->findChild<AudioInsertEQWidget *>();
        editor->row(2).gainSpin->setValue(4.5);
        // The cast relies on the equaliser being at index 0. The value 4.5 is exact in a float, so
        // nothing is lost between spin box and band.
        QCOMPARE(static_cast<AudioInsertEQ *>(rack.insertAt(0))->band(2).gain, 4.5f);

        // An editor that outlives its removed insert stops reacting.
        w.slotWidgets().at(0)->removeButton()->click();
        editor->row(2).gainSpin->setValue(-3.0);
        // Only the spin box is checked, since the edited insert has left the rack and index 0 now
        // holds the compressor.
        QCOMPARE(editor->row(2).gainSpin->value(), -3.0);
    }

    void setRackFollowsOnlyTheNewRack()
    {
        AudioInsertRack first;
        fillThree(first);
        AudioInsertRack second;
        second.addInsert(AudioInsert::VST);
        AudioInsertRackWidget w(&first);
        w.setRack(&second);
        QCOMPARE(rowNames(w), QStringList{"VST Plugin"});
        // The first rack is still alive and changes. If the widget still followed it, the rows
        // would now read Compressor, VST Plugin.
        first.removeInsert(0);
        QCOMPARE(rowNames(w), QStringList{"VST Plugin"});
        second.addInsert(AudioInsert::EQ8);
        QCOMPARE(rowNames(w), (QStringList{"VST Plugin", "EQ8"}));
        // Null detaches the widget and leaves it without rows; the constructor accepts null in the
        // same way.
        w.setRack(nullptr);
        QVERIFY(w.slotWidgets().isEmpty());

        AudioInsertRackWidget none(nullptr);
        QVERIFY(none.slotWidgets().isEmpty());
    }

    void aDeletedRackIsLeftAlone()
    {
        // Allocated on the heap so that it can be destroyed before the widget; elsewhere the rack
        // is declared first and outlives it.
        auto *rack = new AudioInsertRack;
        fillThree(*rack);
        AudioInsertRackWidget w(rack);
        QList<QPointer<InsertSlotWidget>> rows;
        for (InsertSlotWidget *row : w.slotWidgets())
            rows.append(row);
        delete rack;
        MenuAnswer answer;
        answerNextMenu(-1, &answer);
        w.addButton()->click();
        // With no rack left, the add button must not open a menu at all.
        QVERIFY(!answer.seen);
        for (const QPointer<InsertSlotWidget> &row : rows) {
            // Deleting the rack leaves the rows in place. Their buttons can still be clicked, and
            // each click must do nothing.
            QVERIFY(row);
            row->editButton()->click();
            row->upButton()->click();
            row->downButton()->click();
            row->bypassButton()->click();
            row->removeButton()->click();
        }
        QVERIFY(openDialogs(w).isEmpty());
    }
};

// The test class uses Q_OBJECT in a source file and not in a header, so its moc output has to be
// included here, after the class.
ORV_TEST_MAIN(TestInsertRackWidget)
#include "tst_insertrackwidget.moc"
