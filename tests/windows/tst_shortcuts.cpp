/*
 * Drives the shortcut editor through real mouse and key events and checks the result on the
 * actions, in the tree and in the saved JSON. Host builds a main window whose actions differ on
 * purpose in name, text, menu and properties, then puts the editor in it; the first rebuild lists
 * the actions and takes the snapshot that a reset gives back. The tests that change shortcuts
 * build a Host of their own, so no key assignment carries over. The dialog hooks and the language
 * are shared by the whole process, so they are put back after use.
 */
#include "OrvTest.h"

#include "FakeTranslator.h"

#include "core/Language.h"
#include "core/Utility.h"
#include "windows/Shortcuts.h"
#include "windows/Ui_Shortcuts.h"
#include "core/WindowDialogs.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

using Keys = QList<QKeyCombination>;

// Turns portable text such as "Ctrl+S" into the text the running platform displays, so that
// expected rows hold where modifiers are written differently. Rows show native text, while saved
// files hold portable text.
QString native(const char *portable)
{
    return QKeySequence(QString::fromLatin1(portable)).toString(QKeySequence::NativeText);
}

// A small main window with a few actions and the editor as its central widget.
class Host
{
public:
    // The actions must exist before the editor's rebuildTree(), which lists what it finds at that
    // moment and remembers those shortcuts for a reset. A shortcut changed later is therefore a
    // change against this snapshot.
    Host()
    {
        window.resize(700, 600);
        QMenu *file = window.menuBar()->addMenu(QStringLiteral("File"));
        auto *tools = new QMenu(&window); // no title: its object name names the category
        tools->setObjectName(QStringLiteral("menuTools"));
        auto *anonymous = new QMenu(&window); // neither title nor name: passed over
        QMenu *transport = window.menuBar()->addMenu(QStringLiteral("Transport"));

        // In no menu and without a category property, so it is listed under "General". Space is
        // also a key that a capture ignores, which makes this action the probe for whether a
        // capture is still running.
        go = add(QStringLiteral("actionGo"), QStringLiteral("GO"), Qt::Key_Space);
        save = add(QStringLiteral("actionSave"), QStringLiteral("Save"), QKeySequence::fromString("Ctrl+S"));
        file->addAction(save);
        load = add(QStringLiteral("actionLoad"), QStringLiteral("Load"), QKeySequence::fromString("Ctrl+O"));
        tools->addAction(load);
        // Added to the unnamed menu first and to Transport second; the listing has to skip the
        // first and file it under "Transport".
        stop = add(QStringLiteral("actionStop"), QStringLiteral("Stop"), Qt::Key_Escape);
        anonymous->addAction(stop);
        transport->addAction(stop);
        // Without a shortcut an action normally gets no row. The property set next makes this one
        // appear as "Disabled", in contrast to actionQuiet below.
        newShow = add(QStringLiteral("actionNew"), QStringLiteral("New"), QKeySequence());
        newShow->setProperty("showInShortcuts", true);
        file->addAction(newShow);
        at = add(QStringLiteral("lightKeyboard.at"), QStringLiteral("AT"), QKeySequence::fromString("Shift+A"));
        // The spaces around the name are deliberate: the category is expected as "Light Keyboard",
        // trimmed.
        at->setProperty("shortcutCategory", QStringLiteral(" Light Keyboard "));
        // An application-wide shortcut among window-wide ones, so the conflict and capture tests
        // cover both contexts.
        at->setShortcutContext(Qt::ApplicationShortcut);
        file->addAction(at); // the property wins over the menu
        // Has no object name, so its text "Rename" serves as its key in the tree and in saved
        // files. A changed text therefore changes the key.
        rename = add(QString(), QStringLiteral("Rename"), QKeySequence::fromString("Ctrl+R"));
        // Has no text, so the row shows the object name instead.
        blank = add(QStringLiteral("actionBlank"), QString(), Qt::Key_F5);
        // Neither a shortcut nor the property: it gets no row, yet loading a section that names it
        // still assigns its key.
        quiet = add(QStringLiteral("actionQuiet"), QStringLiteral("Quiet"), QKeySequence());
        // Shares its object name with the action above. Only the first of the two is listed and
        // captured, but a loaded "actionSave" entry reaches both.
        saveAgain = add(QStringLiteral("actionSave"), QStringLiteral("Save again"), Qt::Key_F6);
        add(QString(), QString(), Qt::Key_F7); // no key: never listed

        // The window takes ownership through setCentralWidget(). The source has to be set before
        // rebuildTree(), because an editor with no source and no main window lists nothing.
        editor = new Shortcuts;
        window.setCentralWidget(editor);
        editor->setActionSource(&window);
        editor->rebuildTree();
        // These two pointers stay good across rebuilds, which replace the rows and not the
        // widgets. They dangle once a test deletes the editor.
        tree = editor->findChild<QTreeWidget *>(QStringLiteral("shortcutTree"));
        filter = editor->findChild<QLineEdit *>(QStringLiteral("filterEdit"));
    }

    // The window is both parent and carrier of the action. Without addAction() on a widget, an
    // action that is in no menu would have a shortcut that never fires.
    QAction *add(const QString &name, const QString &text, const QKeySequence &keys)
    {
        auto *action = new QAction(text, &window);
        action->setObjectName(name);
        action->setShortcut(keys);
        window.addAction(action);
        return action;
    }

    // Shortcuts only fire in an active window, so tests that send keys must check this result
    // first. It is false when the window does not become active within the wait.
    bool showActive()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }

    // Finds a row by the key kept in column 0's user data, looking only at the second level, since
    // the top level holds categories. Returns null if there is none. Look the row up again after a
    // rebuild, because the old item is gone by then.
    QTreeWidgetItem *row(const QString &key) const
    {
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *category = tree->topLevelItem(i);
            for (int j = 0; j < category->childCount(); ++j) {
                if (category->child(j)->data(0, Qt::UserRole).toString() == key)
                    return category->child(j);
            }
        }
        return nullptr;
    }

    // The marker for a missing row differs from an empty text on purpose: a row whose action was
    // deleted shows an empty shortcut, and the two must not be confused.
    QString shown(const QString &key) const
    {
        QTreeWidgetItem *item = row(key);
        return item ? item->text(1) : QStringLiteral("<no row>");
    }

    // Double-clicks a row's shortcut column, as the operator starts a capture.
    void doubleClickShortcut(const QString &key, int column = 1) const
    {
        // A failed QVERIFY in a helper leaves only the helper. The test is marked as failed, but
        // the calling function runs on.
        QTreeWidgetItem *item = row(key);
        QVERIFY(item);
        // Scroll first: visualItemRect() gives viewport coordinates, which are stale once the view
        // has moved.
        tree->scrollToItem(item);
        const QRect rect = tree->visualItemRect(item);
        // Near the section's right end: the shortcut column narrows when a
        // capture elsewhere ends under the first press.
        const QHeaderView *header = tree->header();
        // For a section that starts at 200 and is 150 wide, x is 200 + 150 - 6 = 344, six pixels
        // inside the right edge.
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) - 6;
        const QPoint at(x, rect.center().y());
        // What a window system delivers: press, release, press, double-click, release.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // The plain click before this already ends a capture running on another row, so the
        // double-click that follows starts a new one on a settled tree.
        QTest::mousePress(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    // Makes the row current with a single click, which starts no capture. The disable button and
    // the language test depend on the current row.
    void clickRow(const QString &key) const
    {
        QTreeWidgetItem *item = row(key);
        QVERIFY(item);
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
    }

    // Clears first so that the text replaces the old filter instead of being appended to it. The
    // keys arrive one by one, so the filter also passes through each shorter text.
    void type(const QString &text) const
    {
        filter->clear();
        QTest::keyClicks(filter, text);
    }

    // Visible rows as "category/action\tshortcut", in tree order.
    QStringList visibleRows() const
    {
        QStringList rows;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *category = tree->topLevelItem(i);
            // isHidden() reports an item's own flag and not its parent's, so a hidden category has
            // to be skipped here or its children could still be counted as visible.
            if (category->isHidden())
                continue;
            for (int j = 0; j < category->childCount(); ++j) {
                QTreeWidgetItem *item = category->child(j);
                if (!item->isHidden())
                    rows << category->text(0) + QLatin1Char('/') + item->text(0) + QLatin1Char('\t') + item->text(1);
            }
        }
        return rows;
    }

    // Owns the menus, the actions and the editor through Qt's parent tree. The pointers below only
    // borrow, and a test that deletes one of these objects must not use its pointer afterwards.
    QMainWindow window;
    Shortcuts *editor = nullptr;
    QTreeWidget *tree = nullptr;
    QLineEdit *filter = nullptr;
    QAction *go = nullptr;
    QAction *save = nullptr;
    QAction *load = nullptr;
    QAction *stop = nullptr;
    QAction *newShow = nullptr;
    QAction *at = nullptr;
    QAction *rename = nullptr;
    QAction *blank = nullptr;
    QAction *quiet = nullptr;
    QAction *saveAgain = nullptr;
};

// What the shortcut column shows while a row waits for a key. The tests compare it for equality,
// so it must match the editor's own text to the letter.
const QString kCapturing = QStringLiteral("[press new shortcut]");


// What the dialogs were asked since the last answerDialogs(). Captions and starts grow together,
// so the same index in both belongs to the same file dialog.
struct Answered
{
    QList<WindowDialog> boxes;
    QStringList captions;
    QStringList starts;
};

} // namespace

// Slots whose names end in _data supply the rows for the slot of the same name, which Qt Test then
// runs once per row.
class TestShortcuts : public QObject
{
    Q_OBJECT

    std::unique_ptr<Answered> m_answered;
    // Returned by the file dialog hook for opening and saving alike. An empty path stands for a
    // cancelled dialog.
    QString m_chosenPath;

    // Replaces both kinds of dialog with immediate answers, since a modal box would block the run.
    // Each call starts an empty record, so counts refer only to what happened after it.
    void answerDialogs(const QString &path)
    {
        m_answered = std::make_unique<Answered>();
        m_chosenPath = path;
        // The hook reads m_chosenPath when a dialog is opened, not when the hook is set. It
        // captures this, which is why cleanup() has to remove it.
        Utility::setFileDialogHook([this](bool, int, const QString &caption, const QString &start) {
            m_answered->captions << caption;
            m_answered->starts << start;
            return m_chosenPath;
        });
        WindowDialogs::setHook([this](const WindowDialog &dialog) {
            m_answered->boxes << dialog;
            return QMessageBox::Ok;
        });
    }

    // Replaces the whole content. The file is flushed and closed when the local QFile goes out of
    // scope, so an import right after the call reads all the bytes.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Maps "objectName|text" to the portable shortcut. Using both parts keeps the two actions
    // named actionSave apart, as "actionSave|Save" and "actionSave|Save again". Comparing whole
    // maps also catches a change to an action the test did not mean to touch.
    static QHash<QString, QString> currentKeys(const Host &host)
    {
        QHash<QString, QString> keys;
        const QList<QAction *> actions = host.window.findChildren<QAction *>();
        for (const QAction *action : actions) {
            // Actions with neither name nor text would all share the key "|" and overwrite one
            // another in an unspecified way, so they are left out.
            if (!action->objectName().isEmpty() || !action->text().isEmpty())
                keys[action->objectName() + QLatin1Char('|') + action->text()]
                    = action->shortcut().toString(QKeySequence::PortableText);
        }
        return keys;
    }

private slots:
    // Qt Test calls this after each test function and each data row, also after a failure, so no
    // hook outlives the test that set it.
    void cleanup()
    {
        Utility::setFileDialogHook(nullptr);
        WindowDialogs::setHook(nullptr);
    }

    void formBuildsTheNamedWidgets()
    {
        // Left unnamed, so setupUi() is expected to give it the form's name. The second half of
        // the test checks that an existing name is kept.
        QWidget host;
        Ui_Shortcuts form;
        form.setupUi(&host);
        QCOMPARE(host.objectName(), QStringLiteral("Shortcuts"));
        QCOMPARE(host.size(), QSize(400, 400));
        QCOMPARE(host.windowTitle(), QStringLiteral("Shortcuts"));
        QCOMPARE(form.verticalLayout->objectName(), QStringLiteral("verticalLayout"));
        QCOMPARE(form.verticalLayout->itemAt(0)->widget(), form.filterEdit);
        QCOMPARE(form.verticalLayout->itemAt(1)->widget(), form.shortcutTree);
        QCOMPARE(form.verticalLayout->itemAt(2)->layout(), form.buttonLayout);
        QCOMPARE(form.buttonLayout->objectName(), QStringLiteral("buttonLayout"));
        const QList<QPushButton *> buttons{form.importButton, form.exportButton, form.disableButton,
                                           form.resetButton};
        const QStringList names{"importButton", "exportButton", "disableButton", "resetButton"};
        const QStringList texts{"Import", "Export", "Disable Selected", "Reset All to Defaults"};
        // The three lists run in parallel, and the index is also the position in the layout: 0 is
        // Import and 3 is Reset. Position 4 is the stretch, checked after the loop.
        for (int i = 0; i < buttons.size(); ++i) {
            QCOMPARE(form.buttonLayout->itemAt(i)->widget(), buttons[i]);
            QCOMPARE(buttons[i]->objectName(), names[i]);
            QCOMPARE(buttons[i]->text(), texts[i]);
        }
        QVERIFY(form.buttonLayout->itemAt(4)->spacerItem());
        QVERIFY(form.buttonLayout->itemAt(4)->expandingDirections() & Qt::Horizontal);
        QVERIFY(form.filterEdit->isClearButtonEnabled());
        QCOMPARE(form.filterEdit->placeholderText(), QStringLiteral("Search shortcuts..."));
        QTreeWidget *tree = form.shortcutTree;
        QCOMPARE(tree->columnCount(), 2);
        QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Action"));
        QCOMPARE(tree->headerItem()->text(1), QStringLiteral("Shortcut"));
        QVERIFY(tree->alternatingRowColors());
        QVERIFY(tree->rootIsDecorated());
        QVERIFY(tree->itemsExpandable());
        QVERIFY(tree->isSortingEnabled());
        QVERIFY(!tree->isHeaderHidden());

        // A named host keeps its name; a retranslation renews the texts in
        // place, in the host's context.
        QWidget named;
        // Differs from the form's own name only in the first letter, so an overwritten name would
        // show up.
        named.setObjectName(QStringLiteral("shortcuts"));
        Ui_Shortcuts second;
        second.setupUi(&named);
        QCOMPARE(named.objectName(), QStringLiteral("shortcuts"));
        // Three texts are translated and "Import" is left out, so the last check can show that an
        // unknown text falls back to its source.
        FakeTranslator translator({{"Action", "ACTION"}, {"Shortcut", "KEY"}, {"Export", "EXPORT"}}, "Shortcuts");
        QCoreApplication::installTranslator(&translator);
        second.retranslateUi(&named);
        QCoreApplication::removeTranslator(&translator);
        // A retranslation must only set texts. A second tree here would mean that the widgets had
        // been built again.
        QCOMPARE(named.findChildren<QTreeWidget *>().size(), 1);
        QCOMPARE(second.shortcutTree->headerItem()->text(0), QStringLiteral("ACTION"));
        QCOMPARE(second.shortcutTree->headerItem()->text(1), QStringLiteral("KEY"));
        QCOMPARE(second.exportButton->text(), QStringLiteral("EXPORT"));
        QCOMPARE(second.importButton->text(), QStringLiteral("Import"));
    }

    // Sorting is by character code, so capitals come before small letters: "actionBlank" follows
    // "Rename", and the category "menuTools" comes last, after "Transport".
    void listsActionsByCategory()
    {
        Host host;
        // Rows sorted by name (ordinal) in categories sorted by name.
        const QStringList expected{
            QStringLiteral("File/New\tDisabled"),
            QStringLiteral("File/Save\t") + native("Ctrl+S"),
            QStringLiteral("General/GO\tSpace"),
            QStringLiteral("General/Rename\t") + native("Ctrl+R"),
            QStringLiteral("General/actionBlank\tF5"),
            QStringLiteral("Light Keyboard/AT\t") + native("Shift+A"),
            QStringLiteral("Transport/Stop\tEsc"),
            QStringLiteral("menuTools/Load\t") + native("Ctrl+O"),
        };
        QCOMPARE(host.visibleRows(), expected);
        // Host adds eleven actions and eight are listed. Missing are actionQuiet, the second
        // actionSave, and the one with neither name nor text.
        QCOMPARE(host.editor->actionCount(), expected.size());

        // Keys: object name, else the text; the first "actionSave" only.
        QCOMPARE(host.row(QStringLiteral("Rename"))->text(0), QStringLiteral("Rename"));
        QCOMPARE(host.row(QStringLiteral("actionSave"))->text(0), QStringLiteral("Save"));
        QVERIFY(!host.row(QStringLiteral("actionQuiet")));

        QTreeWidgetItem *category = host.row(QStringLiteral("actionGo"))->parent();
        // Category rows cannot be selected, as there is no action behind them to assign or
        // disable.
        QVERIFY(!(category->flags() & Qt::ItemIsSelectable));
        QVERIFY(category->isExpanded());
        QCOMPARE(category->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
        QCOMPARE(host.row(QStringLiteral("actionNew"))->toolTip(1), QStringLiteral("Disabled"));

        // With no source and no main window there is nothing to list.
        Shortcuts alone;
        alone.rebuildTree();
        QCOMPARE(alone.actionCount(), 0);
        QJsonObject root;
        QCOMPARE(alone.save(root), QString());
        QCOMPARE(root.value(QStringLiteral("shortcuts")).toObject(), QJsonObject());
    }

    // Each row starts a capture on Save, which holds Ctrl+S, and sends the keys in order. An empty
    // result means the shortcut was cleared, and "capturing" that none of the keys ended the
    // capture.
    void captureKeys_data()
    {
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<QString>("result"); // portable text; "capturing" while it goes on
        const auto k = [](Qt::KeyboardModifiers modifiers, Qt::Key key) { return QKeyCombination(modifiers, key); };
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        QTest::newRow("ctrl+shift+k assigns") << Keys{k(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_K)}
                                              << "Ctrl+Shift+K";
        QTest::newRow("function key") << Keys{k(none, Qt::Key_F9)} << "F9";
        QTest::newRow("alt+letter") << Keys{k(Qt::AltModifier, Qt::Key_X)} << "Alt+X";
        // Backspace and Delete clear only when pressed alone; with a modifier they are ordinary
        // keys to assign, as the rows further down show.
        QTest::newRow("backspace clears") << Keys{k(none, Qt::Key_Backspace)} << "";
        QTest::newRow("delete clears") << Keys{k(none, Qt::Key_Delete)} << "";
        QTest::newRow("ctrl+backspace is captured") << Keys{k(Qt::ControlModifier, Qt::Key_Backspace)}
                                                    << "Ctrl+Backspace";
        QTest::newRow("shift+delete is captured") << Keys{k(Qt::ShiftModifier, Qt::Key_Delete)} << "Shift+Del";
        // A key that is already taken is still assigned. The conflict is marked in the tree and
        // not refused, and the other action must not fire.
        QTest::newRow("another action's window key") << Keys{k(Qt::ControlModifier, Qt::Key_O)} << "Ctrl+O";
        QTest::newRow("an application-wide key") << Keys{k(Qt::ShiftModifier, Qt::Key_A)} << "Shift+A";
        QTest::newRow("its own key") << Keys{k(Qt::ControlModifier, Qt::Key_S)} << "Ctrl+S";
        // Space triggers GO outside a capture. Here it must neither fire GO nor become the new
        // shortcut, whatever modifier is held.
        QTest::newRow("space ignored") << Keys{k(none, Qt::Key_Space)} << "capturing";
        QTest::newRow("ctrl+space ignored") << Keys{k(Qt::ControlModifier, Qt::Key_Space)} << "capturing";
        QTest::newRow("return ignored") << Keys{k(none, Qt::Key_Return)} << "capturing";
        QTest::newRow("shift+return ignored") << Keys{k(Qt::ShiftModifier, Qt::Key_Return)} << "capturing";
        // Real keypad keys carry KeypadModifier, so Enter must be recognised by its key even
        // though its modifiers are not empty.
        QTest::newRow("keypad enter ignored") << Keys{k(Qt::KeypadModifier, Qt::Key_Enter)} << "capturing";
        // Someone pressing Ctrl+K sends Ctrl on its own first, so a bare modifier has to leave the
        // capture waiting.
        QTest::newRow("modifiers alone ignored")
            << Keys{k(none, Qt::Key_Shift), k(none, Qt::Key_Control), k(none, Qt::Key_Alt), k(none, Qt::Key_Meta)}
            << "capturing";
        QTest::newRow("ignored keys, then a key") << Keys{k(none, Qt::Key_Space), k(none, Qt::Key_Shift),
                                                          k(Qt::ControlModifier, Qt::Key_K)}
                                                  << "Ctrl+K";
        // Escape is also the shortcut of Stop. During a capture it only cancels, and the old
        // shortcut returns.
        QTest::newRow("escape restores") << Keys{k(none, Qt::Key_Escape)} << "Ctrl+S";
        // F9 ends the capture, so F10 arrives as a normal key and must not replace it.
        QTest::newRow("only the first key counts") << Keys{k(none, Qt::Key_F9), k(none, Qt::Key_F10)} << "F9";
    }
    // Watches the actions for triggers while the keys are sent, then compares Save's shortcut and
    // row text with the expected result, and finally checks that keys reach the commands again.
    void captureKeys()
    {
        QFETCH(Keys, keys);
        QFETCH(QString, result);
        Host host;
        QVERIFY(host.showActive());
        QList<std::pair<QString, std::shared_ptr<QSignalSpy>>> spies;
        // A QSignalSpy cannot be copied, so the list holds shared pointers. The name is kept
        // beside each spy for the failure message.
        for (QAction *action : host.window.findChildren<QAction *>())
            spies.append({action->objectName(), std::make_shared<QSignalSpy>(action, &QAction::triggered)});

        host.doubleClickShortcut(QStringLiteral("actionSave"));
        QCOMPARE(host.shown(QStringLiteral("actionSave")), kCapturing);
        // Starting a capture makes its row the current one.
        QCOMPARE(host.tree->currentItem(), host.row(QStringLiteral("actionSave")));
        for (const QKeyCombination &key : keys)
            QTest::keyClick(host.tree, key.key(), key.keyboardModifiers());

        // No command fired during the capture, whatever the key.
        for (const auto &[name, spy] : spies)
            QVERIFY2(spy->isEmpty(), qPrintable(name));
        // The capture is still open for these rows. Escape ends it and the expectation becomes
        // Ctrl+S, so the checks below serve all rows alike.
        if (result == QLatin1String("capturing")) {
            QCOMPARE(host.shown(QStringLiteral("actionSave")), kCapturing);
            QCOMPARE(host.save->shortcut(), QKeySequence::fromString("Ctrl+S"));
            QTest::keyClick(host.tree, Qt::Key_Escape);
            result = QStringLiteral("Ctrl+S");
        }
        const QKeySequence expected = QKeySequence::fromString(result);
        QCOMPARE(host.save->shortcut(), expected);
        // The namesake of Save keeps F6: a capture changes the listed action only, unlike a loaded
        // section, which goes by key.
        QCOMPARE(host.saveAgain->shortcut(), QKeySequence(Qt::Key_F6));
        const QString text = expected.toString(QKeySequence::NativeText);
        const QString shown = host.shown(QStringLiteral("actionSave"));
        // Three cases: an empty sequence reads "Disabled"; Ctrl+O and Shift+A belong to Load and
        // AT and so carry the mark; anything else shows its plain text. Ctrl+S, Save's own key, is
        // no conflict.
        if (text.isEmpty())
            QCOMPARE(shown, QStringLiteral("Disabled"));
        else if (result == QLatin1String("Ctrl+O") || result == QLatin1String("Shift+A"))
            QCOMPARE(shown, text + QStringLiteral(" [Conflict]"));
        else
            QCOMPARE(shown, text);

        // The capture is over: the keys reach the commands again.
        QSignalSpy go(host.go, &QAction::triggered);
        // One trigger of GO shows that the capture no longer swallows keys. A capture still open
        // would ignore Space and leave the count at 0.
        QTest::keyClick(host.tree, Qt::Key_Space);
        QCOMPARE(go.count(), 1);
        QCOMPARE(host.save->shortcut(), expected);
    }

    void captureDoesNotStartElsewhere()
    {
        Host host;
        QVERIFY(host.showActive());
        // The action column, and a category row, start nothing.
        host.doubleClickShortcut(QStringLiteral("actionSave"), 0);
        QCOMPARE(host.shown(QStringLiteral("actionSave")), native("Ctrl+S"));
        // Called directly because a category row and a null item are awkward to reach with the
        // mouse. Both must be ignored.
        host.editor->shortcutItemActivated(host.row(QStringLiteral("actionSave"))->parent(), 1);
        host.editor->shortcutItemActivated(nullptr, 1);
        QSignalSpy go(host.go, &QAction::triggered);
        // With no capture expected there is no row text to look at, so GO firing on Space is the
        // evidence that none is open.
        QTest::keyClick(host.tree, Qt::Key_Space);
        QCOMPARE(go.count(), 1);
    }

    void mousePressEndsTheCapture()
    {
        Host host;
        QVERIFY(host.showActive());
        host.doubleClickShortcut(QStringLiteral("actionSave"));
        QCOMPARE(host.shown(QStringLiteral("actionSave")), kCapturing);
        // A press anywhere else cancels like Escape does: the row shows the old shortcut again and
        // the action is unchanged.
        QTest::mouseClick(host.filter, Qt::LeftButton);
        QCOMPARE(host.shown(QStringLiteral("actionSave")), native("Ctrl+S"));
        QCOMPARE(host.save->shortcut(), QKeySequence::fromString("Ctrl+S"));
        QSignalSpy go(host.go, &QAction::triggered);
        QTest::keyClick(host.tree, Qt::Key_Space);
        QCOMPARE(go.count(), 1);

        // A double-click on another row moves the capture there.
        host.doubleClickShortcut(QStringLiteral("actionSave"));
        // The first press ends the capture on Save and the double-click then starts one on Load,
        // so F9 must land on Load alone.
        host.doubleClickShortcut(QStringLiteral("actionLoad"));
        QCOMPARE(host.shown(QStringLiteral("actionSave")), native("Ctrl+S"));
        QCOMPARE(host.shown(QStringLiteral("actionLoad")), kCapturing);
        QTest::keyClick(host.tree, Qt::Key_F9);
        QCOMPARE(host.load->shortcut(), QKeySequence(Qt::Key_F9));
        QCOMPARE(host.save->shortcut(), QKeySequence::fromString("Ctrl+S"));
        QCOMPARE(host.shown(QStringLiteral("actionLoad")), QStringLiteral("F9"));
    }

    // Hiding the editor, rebuilding its rows and deleting it must each end a capture. If one did
    // not, the window's shortcuts would stay blocked with nothing on screen to explain it.
    void captureNeverOutlivesTheEditor()
    {
        Host host;
        QVERIFY(host.showActive());
        // One spy serves all three parts, so the expected counts add up: 1, 2, 3.
        QSignalSpy go(host.go, &QAction::triggered);

        host.doubleClickShortcut(QStringLiteral("actionSave"));
        host.editor->hide();
        QCOMPARE(host.shown(QStringLiteral("actionSave")), native("Ctrl+S"));
        // The key goes to the window and not to the tree, which is hidden here and no longer
        // exists in the last part.
        QTest::keyClick(&host.window, Qt::Key_Space);
        QCOMPARE(go.count(), 1);

        host.editor->show();
        host.doubleClickShortcut(QStringLiteral("actionSave"));
        host.editor->rebuildTree(); // its rows are replaced
        QCOMPARE(host.shown(QStringLiteral("actionSave")), native("Ctrl+S"));
        QTest::keyClick(&host.window, Qt::Key_Space);
        QCOMPARE(go.count(), 2);

        host.doubleClickShortcut(QStringLiteral("actionSave"));
        // Takes the tree and the filter box with it, so from here on only the window and its
        // actions may be used.
        delete host.editor;
        QTest::keyClick(&host.window, Qt::Key_Space);
        QCOMPARE(go.count(), 3);
        QCOMPARE(host.save->shortcut(), QKeySequence::fromString("Ctrl+S"));
    }

    // A conflict belongs to the key sequence and not to one row: all rows that share it carry the
    // mark and the same tip, and changing one of them must refresh the others.
    void conflictsMarkBothRows()
    {
        Host host;
        QVERIFY(host.showActive());
        host.doubleClickShortcut(QStringLiteral("actionSave"));
        QTest::keyClick(host.tree, Qt::Key_O, Qt::ControlModifier);
        const QString ctrlO = native("Ctrl+O");
        const QString marked = ctrlO + QStringLiteral(" [Conflict]");
        const QString tip = QStringLiteral("Shortcut conflict detected. Reassign one of the actions using %1.").arg(ctrlO);
        for (const QString &key : {QStringLiteral("actionSave"), QStringLiteral("actionLoad")}) {
            QCOMPARE(host.shown(key), marked);
            QCOMPARE(host.row(key)->toolTip(1), tip);
        }

        // Across categories too; clearing one clears both marks.
        host.doubleClickShortcut(QStringLiteral("actionGo"));
        // AT is application-wide and GO window-wide, and they sit in different categories. Neither
        // difference prevents the conflict.
        QTest::keyClick(host.tree, Qt::Key_A, Qt::ShiftModifier);
        QCOMPARE(host.shown(QStringLiteral("lightKeyboard.at")), native("Shift+A") + QStringLiteral(" [Conflict]"));
        QCOMPARE(host.shown(QStringLiteral("actionGo")), native("Shift+A") + QStringLiteral(" [Conflict]"));

        host.clickRow(QStringLiteral("actionLoad"));
        // Disabling Load leaves Save as the only holder of Ctrl+O, so Save loses its mark and its
        // tip goes back to the plain shortcut.
        QTest::mouseClick(host.editor->findChild<QPushButton *>(QStringLiteral("disableButton")), Qt::LeftButton);
        QVERIFY(host.load->shortcut().isEmpty());
        QCOMPARE(host.shown(QStringLiteral("actionLoad")), QStringLiteral("Disabled"));
        QCOMPARE(host.shown(QStringLiteral("actionSave")), ctrlO);
        QCOMPARE(host.row(QStringLiteral("actionSave"))->toolTip(1), ctrlO);

        host.doubleClickShortcut(QStringLiteral("actionGo"));
        QTest::keyClick(host.tree, Qt::Key_Backspace);
        QCOMPARE(host.shown(QStringLiteral("actionGo")), QStringLiteral("Disabled"));
        QCOMPARE(host.shown(QStringLiteral("lightKeyboard.at")), native("Shift+A"));

        // Disable with no action row current changes nothing.
        host.tree->setCurrentItem(host.row(QStringLiteral("actionSave"))->parent());
        // The current row is a category, so there is nothing to disable. Save keeps the Ctrl+O it
        // was given at the start.
        host.editor->disableSelectedShortcut();
        QCOMPARE(host.save->shortcut(), QKeySequence::fromString("Ctrl+O"));
    }

    // The expected rows take into account the section that the test loads first: GO is disabled
    // and Rename shares Ctrl+O with Load.
    void filterFindsEitherColumn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("disab: every action without shortcut")
            << "disab" << QStringList{"File/New\tDisabled", "General/GO\tDisabled"};
        QTest::newRow("ctrl+s: the shortcut text")
            << "ctrl+s" << QStringList{QStringLiteral("File/Save\t") + native("Ctrl+S")};
        QTest::newRow("case and the action column") << "gO" << QStringList{"General/GO\tDisabled"};
        // The brackets are matched literally. Read as a pattern they would match any one of those
        // letters and show far more rows.
        QTest::newRow("conflict mark")
            << "[conflict]"
            << QStringList{QStringLiteral("General/Rename\t") + native("Ctrl+O") + " [Conflict]",
                           QStringLiteral("menuTools/Load\t") + native("Ctrl+O") + " [Conflict]"};
        QTest::newRow("nothing matches") << "zzz" << QStringList{};
    }
    void filterFindsEitherColumn()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        Host host;
        // GO stays listed although it is now disabled, because a load does not rebuild the rows.
        host.editor->load(QJsonObject{{"shortcuts", QJsonObject{{"actionGo", ""}, {"Rename", "Ctrl+O"}}}});
        const int all = host.visibleRows().size();
        host.type(text);
        QCOMPARE(host.visibleRows(), rows);
        // Categories left with nothing shown are hidden.
        for (int i = 0; i < host.tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *category = host.tree->topLevelItem(i);
            bool any = false;
            for (int j = 0; j < category->childCount(); ++j)
                any = any || !category->child(j)->isHidden();
            // A category is hidden exactly when none of its rows is visible, so no empty heading
            // remains.
            QCOMPARE(category->isHidden(), !any);
        }
        host.filter->clear();
        QCOMPARE(host.visibleRows().size(), all);
    }

    // Changes shortcuts in three ways, by capture, by clearing and directly on the action, and
    // expects one reset to undo them all.
    void resetGivesBackTheSnapshot()
    {
        Host host;
        QVERIFY(host.showActive());
        host.doubleClickShortcut(QStringLiteral("actionSave"));
        QTest::keyClick(host.tree, Qt::Key_F9);
        host.doubleClickShortcut(QStringLiteral("actionGo"));
        QTest::keyClick(host.tree, Qt::Key_Backspace);
        // Two shortcuts on one action: the reset must put back the whole list. The check below
        // therefore compares shortcuts(), since shortcut() would only show the first.
        host.load->setShortcuts({QKeySequence(Qt::Key_F11), QKeySequence(Qt::Key_F12)});
        // A cleared action keeps its row until the next rebuild.
        QJsonObject root;
        host.editor->save(root);
        QCOMPARE(root.value("shortcuts").toObject().value("actionGo"), QJsonValue(QString()));

        QTest::mouseClick(host.editor->findChild<QPushButton *>(QStringLiteral("resetButton")), Qt::LeftButton);
        QCOMPARE(host.save->shortcut(), QKeySequence::fromString("Ctrl+S"));
        QCOMPARE(host.go->shortcut(), QKeySequence(Qt::Key_Space));
        QCOMPARE(host.load->shortcuts(), QList<QKeySequence>{QKeySequence::fromString("Ctrl+O")});
        QCOMPARE(host.shown(QStringLiteral("actionGo")), QStringLiteral("Space"));

        // After a rebuild a disabled action with nothing else to show is gone.
        host.go->setShortcut(QKeySequence());
        // The rebuild also renews the snapshot. GO has no shortcut and no property now, so it
        // loses its row and its saved entry, and the later reset does not bring Space back.
        host.editor->rebuildTree();
        QVERIFY(!host.row(QStringLiteral("actionGo")));
        root = QJsonObject();
        host.editor->save(root);
        QVERIFY(!root.value("shortcuts").toObject().contains("actionGo"));
        host.editor->resetAllShortcuts();
        QVERIFY(host.go->shortcut().isEmpty());
    }

    // One entry per listed action, keyed by object name or else by text. A disabled one is written
    // as empty text, so that loading the file disables it again.
    void saveWritesPortableText()
    {
        Host host;
        // save() adds its section to the given object and must leave the other members alone,
        // since a show file carries more than shortcuts.
        QJsonObject root{{"version", 3}};
        QCOMPARE(host.editor->save(root), QString());
        QCOMPARE(root.value("version"), QJsonValue(3));
        const QJsonObject expected{{"actionBlank", "F5"},        {"actionGo", "Space"},
                                   {"actionLoad", "Ctrl+O"},     {"actionNew", ""},
                                   {"actionSave", "Ctrl+S"},     {"actionStop", "Esc"},
                                   {"lightKeyboard.at", "Shift+A"}, {"Rename", "Ctrl+R"}};
        QCOMPARE(root.value("shortcuts").toObject(), expected);
    }

    // "changed" lists only what should differ after the load. "actionSave again" is a label of
    // this test for the second action with that name, not a key in any file.
    void loadAppliesTheSection_data()
    {
        QTest::addColumn<QJsonObject>("root");
        QTest::addColumn<QJsonObject>("changed"); // action key -> portable text after loading
        // A section that is absent or is not an object changes nothing. It does not count as an
        // empty set that would disable everything.
        QTest::newRow("no section") << QJsonObject{{"tracks", QJsonArray()}} << QJsonObject{};
        QTest::newRow("section is text") << QJsonObject{{"shortcuts", "Space"}} << QJsonObject{};
        QTest::newRow("section is an array") << QJsonObject{{"shortcuts", QJsonArray{"actionGo", "F1"}}}
                                             << QJsonObject{};
        QTest::newRow("one member") << QJsonObject{{"shortcuts", QJsonObject{{"actionGo", "F12"}}}}
                                    << QJsonObject{{"actionGo", "F12"}};
        QTest::newRow("empty text disables") << QJsonObject{{"shortcuts", QJsonObject{{"actionGo", ""}}}}
                                             << QJsonObject{{"actionGo", ""}};
        // A value that is not text reads as empty text, so the number 5 disables the action just
        // as "" does.
        QTest::newRow("non-text value disables") << QJsonObject{{"shortcuts", QJsonObject{{"actionGo", 5}}}}
                                                 << QJsonObject{{"actionGo", ""}};
        QTest::newRow("unknown key") << QJsonObject{{"shortcuts", QJsonObject{{"actionNope", "F1"}}}}
                                     << QJsonObject{};
        QTest::newRow("key by text") << QJsonObject{{"shortcuts", QJsonObject{{"Rename", "Ctrl+Shift+R"}}}}
                                     << QJsonObject{{"Rename", "Ctrl+Shift+R"}};
        // Both actions with this object name are assigned, although only the first has a row.
        QTest::newRow("one key, two actions")
            << QJsonObject{{"shortcuts", QJsonObject{{"actionSave", "Ctrl+Alt+S"}}}}
            << QJsonObject{{"actionSave", "Ctrl+Alt+S"}, {"actionSave again", "Ctrl+Alt+S"}};
        QTest::newRow("unlisted action") << QJsonObject{{"shortcuts", QJsonObject{{"actionQuiet", "F3"}}}}
                                         << QJsonObject{{"actionQuiet", "F3"}};
    }
    void loadAppliesTheSection()
    {
        QFETCH(QJsonObject, root);
        QFETCH(QJsonObject, changed);
        Host host;
        const QHash<QString, QString> before = currentKeys(host);
        QCOMPARE(host.editor->load(root), QString());

        QHash<QString, QString> expected = before;
        // Translates the labels from the data rows into the "name|text" keys of currentKeys().
        const QHash<QString, QString> byKey{{"actionGo", "actionGo|GO"},
                                           {"Rename", "|Rename"},
                                           {"actionSave", "actionSave|Save"},
                                           {"actionSave again", "actionSave|Save again"},
                                           {"actionQuiet", "actionQuiet|Quiet"}};
        for (auto it = changed.constBegin(); it != changed.constEnd(); ++it)
            expected[byKey.value(it.key())] = it.value().toString();
        // The expectation is the state before the load with the changed entries laid over it, so
        // an action that should have stayed as it was is checked as well.
        QCOMPARE(currentKeys(host), expected);
        // The column follows; the snapshot does not.
        if (changed.contains("actionGo") && changed.value("actionGo").toString().isEmpty())
            QCOMPARE(host.shown(QStringLiteral("actionGo")), QStringLiteral("Disabled"));
        host.editor->resetAllShortcuts();
        for (const QString &key : before.keys()) {
            // These two have no row in the tree, so nothing is claimed about them after a reset.
            if (key != QLatin1String("actionQuiet|Quiet") && key != QLatin1String("actionSave|Save again"))
                QCOMPARE(currentKeys(host).value(key), before.value(key));
        }
    }

    void exportAndImportThroughTheButtons()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("set.json"));
        Host host;
        delete host.saveAgain; // would take "actionSave" from the file too
        QVERIFY(host.showActive());
        auto *importButton = host.editor->findChild<QPushButton *>(QStringLiteral("importButton"));
        auto *exportButton = host.editor->findChild<QPushButton *>(QStringLiteral("exportButton"));

        // Cancelled dialogs do nothing.
        answerDialogs(QString());
        QTest::mouseClick(exportButton, Qt::LeftButton);
        QTest::mouseClick(importButton, Qt::LeftButton);
        // In the order of the clicks, export first. The captions are expected in French as the
        // source writes them, with no translation installed.
        QCOMPARE(m_answered->captions, QStringList({"Exporter les raccourcis", "Importer les raccourcis"}));
        // The export suggests a file name and the import none.
        QCOMPARE(m_answered->starts, QStringList({"shortcuts.json", QString()}));
        QVERIFY(m_answered->boxes.isEmpty());
        QVERIFY(!QFile::exists(path));

        answerDialogs(path);
        QTest::mouseClick(exportButton, Qt::LeftButton);
        QVERIFY(m_answered->boxes.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();
        QJsonObject saved;
        host.editor->save(saved);
        QCOMPARE(QJsonDocument::fromJson(bytes).object(), saved);
        // An export writes the shortcut section alone, exactly as save() fills an empty object,
        // and in indented form.
        QCOMPARE(saved.keys(), QStringList{"shortcuts"});
        QCOMPARE(bytes, QJsonDocument(saved).toJson(QJsonDocument::Indented));

        // Changed keys come back from the file; the snapshot stays.
        const QHash<QString, QString> before = currentKeys(host);
        // Both changes bypass the editor. The import must put the file's values on the actions
        // whatever they hold at that time.
        host.go->setShortcut(Qt::Key_F2);
        host.save->setShortcut(QKeySequence());
        QTest::mouseClick(importButton, Qt::LeftButton);
        QVERIFY(m_answered->boxes.isEmpty());
        QCOMPARE(currentKeys(host), before);

        // A show file is a set too; reset after it gives back the snapshot.
        writeFile(path, QJsonDocument(QJsonObject{{"version", 2},
                                                  {"tracks", QJsonArray{1, 2}},
                                                  {"shortcuts", QJsonObject{{"actionGo", "F11"}}}})
                            .toJson());
        // Only GO is named in this file, so only GO changes; the other members of a show file are
        // passed over.
        QTest::mouseClick(importButton, Qt::LeftButton);
        QCOMPARE(host.go->shortcut(), QKeySequence(Qt::Key_F11));
        QCOMPARE(host.shown(QStringLiteral("actionGo")), QStringLiteral("F11"));
        // Returns to the keys from before the import, since importing does not renew the snapshot.
        host.editor->resetAllShortcuts();
        QCOMPARE(currentKeys(host), before);

        // A file without the section imports silently.
        writeFile(path, R"({"tracks": []})");
        QTest::mouseClick(importButton, Qt::LeftButton);
        QVERIFY(m_answered->boxes.isEmpty());
        QCOMPARE(currentKeys(host), before);
    }

    // Each row must end in exactly one warning, with no shortcut changed.
    void badFilesWarnAndChangeNothing_data()
    {
        QTest::addColumn<bool>("exporting");
        // Null and empty differ here: QByteArray("") creates an empty file, QByteArray() creates
        // none.
        QTest::addColumn<QByteArray>("bytes"); // written to the file first unless null
        QTest::addColumn<QString>("pathName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text"); // %1: the path; %parser: the parser's error
        QTest::newRow("not JSON") << false << QByteArray("{\"shortcuts\": {\"actionGo\": \"F1\"") << "set.json"
                                  << "Import des raccourcis" << "Fichier JSON invalide: %parser";
        QTest::newRow("empty file") << false << QByteArray("") << "set.json" << "Import des raccourcis"
                                    << "Fichier JSON invalide: %parser";
        // Well-formed JSON with the wrong root. It is refused as invalid too, and the message then
        // ends with the parser's text for "no error".
        QTest::newRow("array root") << false << QByteArray("[{\"shortcuts\": {}}]") << "set.json"
                                    << "Import des raccourcis" << "Fichier JSON invalide: %parser";
        QTest::newRow("missing file") << false << QByteArray() << "none/set.json" << "Import des raccourcis"
                                      << "Impossible d'ouvrir le fichier %1.";
        // The folder "none" does not exist and the export must not create it, so opening the file
        // for writing fails.
        QTest::newRow("unwritable place") << true << QByteArray() << "none/set.json" << "Export des raccourcis"
                                          << "Impossible d'écrire le fichier %1.";
    }
    void badFilesWarnAndChangeNothing()
    {
        QFETCH(bool, exporting);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, pathName);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(pathName);
        if (!bytes.isNull())
            writeFile(path, bytes);
        // Parses the same bytes as the import does, so the expected message follows the parser's
        // wording instead of repeating it here.
        QJsonParseError parse;
        QJsonDocument::fromJson(bytes, &parse);
        text.replace(QLatin1String("%parser"), parse.errorString());
        Host host;
        // Moves GO away from its default, so that a reset to the snapshot on failure would be
        // noticed as well.
        host.go->setShortcut(Qt::Key_F2);
        const QHash<QString, QString> before = currentKeys(host);
        answerDialogs(path);
        if (exporting)
            host.editor->exportShortcuts();
        else
            host.editor->importShortcuts();
        QCOMPARE(m_answered->boxes.size(), 1);
        const WindowDialog box = m_answered->boxes.first();
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box.title, title);
        // arg() is applied only where the text has a %1, because Qt prints a warning when the
        // marker is missing.
        QCOMPARE(box.text, text.contains("%1") ? text.arg(path) : text);
        QCOMPARE(currentKeys(host), before);
        // The file exists just when this test wrote it. For the export row this means that no file
        // was left behind.
        QVERIFY(QFile::exists(path) == !bytes.isNull());
    }

    // A language change makes the editor rebuild its rows. The filter text and the current row
    // have to survive that, while keys and snapshot are taken afresh from the actions.
    void languageSwitchRebuildsAndKeepsTheView()
    {
        Host host;
        QVERIFY(host.showActive());
        host.type(QStringLiteral("sav"));
        host.clickRow(QStringLiteral("actionSave"));
        host.save->setShortcut(Qt::Key_F9); // the new snapshot takes this

        // The host renames its text-keyed action, as a form does on a switch.
        host.rename->setText(QStringLiteral("Renommer"));
        // Translates nothing the editor uses. Installing it only serves to raise the language
        // change event.
        FakeTranslator translator({{"Anything", "N'importe"}}, "Elsewhere");
        QCoreApplication::installTranslator(&translator);
        // The event is queued, so it is delivered here instead of waiting for the event loop.
        // Removing the translator queues another, delivered the same way.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCoreApplication::removeTranslator(&translator);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);

        QCOMPARE(host.filter->text(), QStringLiteral("sav"));
        QCOMPARE(host.visibleRows(), QStringList{"File/Save\tF9"});
        // The old item is gone, so the current one is compared with the new row for the same key.
        QCOMPARE(host.tree->currentItem(), host.row(QStringLiteral("actionSave")));
        // This action is keyed by its text, so the new text is its new key and the old one finds
        // nothing.
        QVERIFY(host.row(QStringLiteral("Renommer")));
        QVERIFY(!host.row(QStringLiteral("Rename")));
        host.save->setShortcut(QKeySequence());
        host.editor->resetAllShortcuts();
        // F9 and not Ctrl+S: the snapshot was renewed by the rebuild, after F9 had been set.
        QCOMPARE(host.save->shortcut(), QKeySequence(Qt::Key_F9));
    }

    // The catalogs hold no translation for the editor: French shows it as written.
    void textsStayAsWrittenInFrench()
    {
        Host host;
        // Set directly on the action, so the conflict mark checked below comes from the rebuild
        // that the language switch causes.
        host.save->setShortcut(QKeySequence::fromString("Ctrl+O"));
        QVERIFY(applyLanguage(qApp, QStringLiteral("fr")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        // Restores English however the function ends, including a failed check or the skip below,
        // because the language is shared by the tests that follow. It runs before Host is
        // destroyed.
        const auto restore = qScopeGuard([] {
            applyLanguage(qApp, QStringLiteral("en"));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        });
        if (QCoreApplication::translate("Shortcuts", "Shortcuts") != QLatin1String("Shortcuts"))
            QSKIP("the French catalog still translates the context \"Shortcuts\"");
        QCOMPARE(host.editor->windowTitle(), QStringLiteral("Shortcuts"));
        QCOMPARE(host.filter->placeholderText(), QStringLiteral("Search shortcuts..."));
        QCOMPARE(host.tree->headerItem()->text(0), QStringLiteral("Action"));
        QCOMPARE(host.tree->headerItem()->text(1), QStringLiteral("Shortcut"));
        QStringList buttons;
        for (const char *name : {"importButton", "exportButton", "disableButton", "resetButton"})
            buttons << host.editor->findChild<QPushButton *>(QLatin1String(name))->text();
        QCOMPARE(buttons, QStringList({"Import", "Export", "Disable Selected", "Reset All to Defaults"}));
        QTreeWidgetItem *go = host.row(QStringLiteral("actionGo"));
        QVERIFY(go);
        QCOMPARE(go->parent()->text(0), QStringLiteral("General"));
        QCOMPARE(host.shown(QStringLiteral("actionNew")), QStringLiteral("Disabled"));
        QCOMPARE(host.shown(QStringLiteral("actionSave")), native("Ctrl+O") + QStringLiteral(" [Conflict]"));
        // Starts the capture without the mouse, as the window is not shown here, to check that the
        // prompt stays untranslated too.
        host.editor->shortcutItemActivated(go, 1);
        QCOMPARE(host.shown(QStringLiteral("actionGo")), kCapturing);
        host.editor->hide();
    }

    // Rows can outlive their actions until the next rebuild, so reset, capture and save must each
    // cope with a row that has no action left.
    void deletedActionKeepsItsRow()
    {
        Host host;
        QVERIFY(host.showActive());
        delete host.load;
        host.editor->resetAllShortcuts();
        // An empty text, neither "Disabled" nor the marker for a missing row: the row is there,
        // but no action remains to report a state.
        QCOMPARE(host.shown(QStringLiteral("actionLoad")), QString());
        host.doubleClickShortcut(QStringLiteral("actionLoad"));
        QCOMPARE(host.shown(QStringLiteral("actionLoad")), kCapturing);
        // The capture ends as usual but has nothing to assign to, so the row goes back to empty
        // and Save's row is unaffected.
        QTest::keyClick(host.tree, Qt::Key_F9);
        QCOMPARE(host.shown(QStringLiteral("actionLoad")), QString());
        QCOMPARE(host.shown(QStringLiteral("actionSave")), native("Ctrl+S"));
        QJsonObject root;
        host.editor->save(root);
        QVERIFY(!root.value("shortcuts").toObject().contains("actionLoad"));
    }
};

// A Q_OBJECT class defined in a .cpp file needs its generated moc code included in that same file,
// after the class, as the next line does.
ORV_TEST_MAIN(TestShortcuts)
#include "tst_shortcuts.moc"
