/*
 * Checks the undo stack that the whole program shares and the panel that lists it. Building an
 * UndoWidget makes a new stack and puts it behind sharedUndoStack(), which hands out shared
 * pointers; the panel's view shows that stack and moves through it. The stack outlives its panel,
 * so the tests run in one process against state left by earlier ones, and the check for a null
 * stack has to come first. The commands write to local integers, so tests that push onto a stack
 * which stays shared clear it before they return.
 */
#include "OrvTest.h"

#include "core/UndoStack.h"
#include "core/UndoView.h"
#include "core/UndoWidget.h"

#include <QLayout>
#include <QScopedPointer>

namespace {

// Adds a step to a counter; undo takes it off again.
class AddCommand : public QUndoCommand
{
public:
    // The target is not owned and must outlive the command, since undo and redo write through the
    // pointer. The text, such as "Add 10", is what the list shows.
    AddCommand(int *target, int step)
        : QUndoCommand(QStringLiteral("Add %1").arg(step))
        , m_target(target)
        , m_step(step)
    {
    }
    // QUndoStack::push calls redo() at once, so pushing a command already applies its step.
    void redo() override { *m_target += m_step; }
    void undo() override { *m_target -= m_step; }

private:
    int *m_target;
    int m_step;
};

// Searches the panel's children at all depths and returns the first view, or null if there is
// none.
UndoView *viewOf(QWidget &panel)
{
    return panel.findChild<UndoView *>();
}

// The model has one row more than the stack has commands, because row 0 stands for the state
// before the first one.
QStringList listed(UndoView *view)
{
    QStringList texts;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        texts << view->model()->index(row, 0).data().toString();
    return texts;
}

} // namespace

class TestUndoStack : public QObject
{
    Q_OBJECT
private slots:
    // Runs first: no panel has been built yet.
    void emptyBeforePanelExists()
    {
        QVERIFY(sharedUndoStack().isNull());
    }

    void panelMakesOneSharedStack()
    {
        UndoWidget panel;
        const QSharedPointer<UndoStack> stack = sharedUndoStack();
        QVERIFY(!stack.isNull());
        QCOMPARE(sharedUndoStack(), stack);
        // The shared pointer alone owns the stack; a QObject parent would delete it a second time.
        QVERIFY(stack->parent() == nullptr);
        QCOMPARE(stack->count(), 0);

        UndoView *view = viewOf(panel);
        QVERIFY(view);
        QCOMPARE(view->parentWidget(), &panel);
        QCOMPARE(view->stack(), stack.data());
        QVERIFY(panel.layout());
        QCOMPARE(panel.layout()->contentsMargins(), QMargins(0, 0, 0, 0));
        // indexOf gives -1 for a widget that is not in the layout, so 0 means that the view is
        // there and comes first.
        QCOMPARE(panel.layout()->indexOf(view), 0);
        stack->clear();
    }

    void panelListsPushedCommandsAndMovesThroughThem()
    {
        UndoWidget panel;
        panel.show();
        UndoView *view = viewOf(panel);
        int value = 0;

        // Pushed through one copy, seen through another and in the list.
        sharedUndoStack()->push(new AddCommand(&value, 1));
        sharedUndoStack()->push(new AddCommand(&value, 10));
        sharedUndoStack()->push(new AddCommand(&value, 100));
        QCOMPARE(value, 111);
        const QStringList entries = listed(view);
        QCOMPARE(entries.size(), 4); // the clean state comes first
        QCOMPARE(entries.mid(1), (QStringList{"Add 1", "Add 10", "Add 100"}));
        // The current row equals the stack's index: three commands are applied, so it is row 3,
        // and row 0 means that none is.
        QCOMPARE(view->currentIndex().row(), 3);

        const QSharedPointer<UndoStack> stack = sharedUndoStack();
        // Takes off the last step: 111 - 100 = 11.
        stack->undo();
        QCOMPARE(value, 11);
        QCOMPARE(view->currentIndex().row(), 2);

        // Choosing an entry in the list undoes or redoes up to it.
        view->setCurrentIndex(view->model()->index(0, 0));
        QCOMPARE(value, 0);
        QCOMPARE(stack->index(), 0);
        view->setCurrentIndex(view->model()->index(3, 0));
        QCOMPARE(value, 111);
        QCOMPARE(stack->index(), 3);

        // From 111 the two undos lead to 11 and 1, and the redo adds 10 again: 11, at row 2.
        stack->undo();
        stack->undo();
        stack->redo();
        QCOMPARE(value, 11);
        QCOMPARE(view->currentIndex().row(), 2);

        // A new command drops the undone ones from the list.
        stack->push(new AddCommand(&value, 5));
        // The push came at index 2, so "Add 100", undone but still listed until then, is deleted.
        // 11 + 5 gives 16.
        QCOMPARE(listed(view).mid(1), (QStringList{"Add 1", "Add 10", "Add 5"}));
        QCOMPARE(value, 16);
        stack->clear();
        QCOMPARE(listed(view).size(), 1);
    }

    void stackOutlivesPanel()
    {
        int value = 0;
        // Held by pointer, so that the panel can be destroyed in the middle of the test.
        QScopedPointer<UndoWidget> panel(new UndoWidget);
        QPointer<UndoView> view = viewOf(*panel);
        const QSharedPointer<UndoStack> stack = sharedUndoStack();
        stack->push(new AddCommand(&value, 3));
        stack->push(new AddCommand(&value, 4));
        // Deletes the panel and with it the view, its child; both commands stay on the stack.
        panel.reset();
        QVERIFY(view.isNull());
        QCOMPARE(sharedUndoStack(), stack);
        QCOMPARE(stack->count(), 2);
        // 3 + 4 made 7; undoing the last step leaves 3, with no panel there to help.
        stack->undo();
        QCOMPARE(value, 3);
        // The stack is still shared after this test, and its commands point at value, which is
        // about to go out of scope.
        stack->clear();
    }

    void secondPanelStartsFreshStack()
    {
        UndoWidget first;
        // A QPointer watches the stack without keeping it alive, so it shows when the last shared
        // pointer is gone.
        QPointer<UndoStack> old = sharedUndoStack().data();
        int value = 0;
        sharedUndoStack()->push(new AddCommand(&value, 2));

        {
            // Taken before the second panel replaces the shared stack; from then on this is what
            // keeps the old one alive.
            QSharedPointer<UndoStack> holder = sharedUndoStack();
            UndoWidget second;
            QVERIFY(sharedUndoStack() != holder);
            QCOMPARE(sharedUndoStack()->count(), 0);
            QCOMPARE(viewOf(second)->stack(), sharedUndoStack().data());
            // The old stack lives on while someone holds it.
            QVERIFY(!old.isNull());
            QCOMPARE(holder->count(), 1);
        }
        // Released with its last holder; the first panel's list lets go of it.
        QVERIFY(old.isNull());
        QVERIFY(viewOf(first)->stack() == nullptr);
        // Without a stack the list loses even the row for the clean state, so it has 0 rows and
        // not 1.
        QCOMPARE(viewOf(first)->model()->rowCount(), 0);
        // Deleting a stack deletes its commands without undoing them, so the step of 2 remains.
        QCOMPARE(value, 2);
    }
};

ORV_TEST_MAIN(TestUndoStack)
#include "tst_undostack.moc"
