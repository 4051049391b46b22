/*
 * Sends key events to a complete main window and checks who acts on them: the focused field or a
 * command. One window is built for the whole run and shared by every test, so focusOn() has to
 * place the focus at the start of a test and leave() undoes what was typed after it. Commands are
 * observed through spies on the actions, the log and the keypad display. Light output is observed
 * as datagrams on a loopback socket that the dimmers are patched to.
 */
#include "OrvTest.h"

#include "LightWindowRig.h"
#include "LogCapture.h"
#include "MainWindowRig.h"

#include "automation/AutomationEditorPrompts.h"
#include "automation/AutomationEditorWidget.h"
#include "automation/AutomationRegistry.h"
#include "control/MidiMapping.h"
#include "control/MidiMappingModel.h"
#include "core/OrvDockWidget.h"
#include "core/Utility.h"
#include "core/controls/MainBouton.h"
#include "cues/TableauCue.h"
#include "light/programmer/LightProgrammer.h"
#include "light/render/LightController.h"
#include "lightwindows/patch/FixtureEditorWindow.h"
#include "lightwindows/patch/LightPatchWindow.h"
#include "lightwindows/programmer/ProgrammerWindow.h"
#include "tracks/Mixer.h"
#include "windows/Shortcuts.h"
#include "windows/Ui_MainWindow.h"
#include "windows/inspector/ClipInspector.h"
#include "windows/keyboards/LightKeyBoard.h"
#include "windows/keyboards/MainKeyBoard.h"

#include <QAbstractButton>
#include <QDockWidget>
#include <QNetworkDatagram>
#include <QTabWidget>
#include <QTableWidget>
#include <QUdpSocket>

#include <memory>
#include <vector>

using namespace Orvalis::Light;

namespace {

// Presses of one key that reach one widget.
class KeyPressCounter : public QObject
{
public:
    // The modifiers are not compared: Shift+F counts for a counter made with Key_F.
    explicit KeyPressCounter(int key) : m_key(key) {}
    int count = 0;

protected:
    // Only KeyPress counts. The ShortcutOverride event that Qt sends ahead of it has another type,
    // so a key taken by a shortcut is not counted as having arrived. Returning false lets the
    // event go on to the widget.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == m_key)
            ++count;
        return false;
    }

private:
    int m_key;
};

// One key stroke as QTest::sendKeyEvent takes it. The text is stored apart because it does not
// follow from the key code: Shift+5 carries "%" here.
struct Key
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString text;
};

// The keys by the names the tables use; letters typed with Shift carry
// their capital, as a keyboard gives them.
Key keyNamed(const QString &name)
{
    static const QHash<QString, Key> keys{
        {QStringLiteral("f"), {Qt::Key_F, Qt::NoModifier, QStringLiteral("f")}},
        {QStringLiteral("d"), {Qt::Key_D, Qt::NoModifier, QStringLiteral("d")}},
        {QStringLiteral("g"), {Qt::Key_G, Qt::NoModifier, QStringLiteral("g")}},
        {QStringLiteral("5"), {Qt::Key_5, Qt::NoModifier, QStringLiteral("5")}},
        {QStringLiteral("Shift+F"), {Qt::Key_F, Qt::ShiftModifier, QStringLiteral("F")}},
        {QStringLiteral("Shift+U"), {Qt::Key_U, Qt::ShiftModifier, QStringLiteral("U")}},
        {QStringLiteral("Shift+L"), {Qt::Key_L, Qt::ShiftModifier, QStringLiteral("L")}},
        {QStringLiteral("Shift+5"), {Qt::Key_5, Qt::ShiftModifier, QStringLiteral("%")}},
        {QStringLiteral("Space"), {Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")}},
        {QStringLiteral("Return"), {Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")}},
        {QStringLiteral("Shift+Return"), {Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r")}},
        {QStringLiteral("Delete"), {Qt::Key_Delete, Qt::NoModifier, QString()}},
        {QStringLiteral("Backspace"), {Qt::Key_Backspace, Qt::NoModifier, QString()}},
        {QStringLiteral("Left"), {Qt::Key_Left, Qt::NoModifier, QString()}},
        {QStringLiteral("Up"), {Qt::Key_Up, Qt::NoModifier, QString()}},
        {QStringLiteral("F1"), {Qt::Key_F1, Qt::NoModifier, QString()}},
        {QStringLiteral("Shift+Space"), {Qt::Key_Space, Qt::ShiftModifier, QStringLiteral(" ")}},
        {QStringLiteral("Ctrl+Space"), {Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" ")}},
    };
    // A name that is not in the table gives key code 0 and no text, so a new name in the test rows
    // needs an entry above.
    return keys.value(name);
}

// These strings are both row names and instructions: focusOn() compares them whole or by their
// start and end. A new entry needs a branch there.
const QStringList kFields{
    QStringLiteral("programmer cell"),   QStringLiteral("programmer cell editor"),
    QStringLiteral("patch sheet cell"),  QStringLiteral("fixture editor field"),
    QStringLiteral("fixture editor table"), QStringLiteral("automation editor field"),
    QStringLiteral("keypad command field"), QStringLiteral("dock line edit"),
    QStringLiteral("midi mapping cell"),
};

} // namespace

// Keys typed into the window as the program builds it, every shortcut
// installed: what a field, a cell or a cell editor takes is its own, never
// a fade of every track, a GO or a light keypad word; keys no field uses
// still reach their commands wherever the focus is.
class TestTypingKeysEndToEnd : public QObject
{
    Q_OBJECT

    static constexpr int AutomColumn = 3;

    // Declared before the window, so that it outlives it when the members are destroyed.
    MainWindowRig::Dialogs m_dialogs;
    // Built in initTestCase() and destroyed in cleanupTestCase(). State changed by one row is
    // still there for the next.
    std::unique_ptr<MainWindow> m_window;
    QUdpSocket m_receiver;
    // Kept between calls because the channels are polled: a call that finds no new datagram
    // answers from the last frame.
    QByteArray m_lastFrame;
    // These serve as fixture uuids, both when patching and when setting values in the programmer.
    const QStringList m_dimmers{QStringLiteral("dim1"), QStringLiteral("dim2"), QStringLiteral("dim3")};

    Ui_MainWindow *ui() const { return m_window->form(); }
    LightProgrammer *programmer() const { return LightController::instance()->programmer(); }
    QTableWidget *programmerTable() const
    {
        return m_window->findChild<ProgrammerWindow *>()->findChild<QTableWidget *>(QStringLiteral("programmerTable"));
    }
    LightPatchWindow *patchWindow() const { return m_window->findChild<LightPatchWindow *>(); }
    QTableView *patchSheet() const
    {
        return patchWindow()->findChild<QTableView *>(QStringLiteral("lightPatchSheetTable"));
    }
    // Null until the patch window has its editor, so callers test it or open the editor first.
    FixtureEditorWindow *fixtureEditor() const { return patchWindow()->findChild<FixtureEditorWindow *>(); }
    AutomationEditorWidget *automationEditor() const
    {
        return m_window->clipInspector()->findChild<AutomationEditorWidget *>();
    }
    QLineEdit *commandField() const
    {
        return m_window->lightKeyBoard()->findChild<QLineEdit *>(QStringLiteral("commandLine"));
    }
    QLineEdit *dockLineEdit() const { return ui()->shortcuts->findChild<QLineEdit *>(QStringLiteral("filterEdit")); }

    // Channels 1 to 3 of the last full frame received; empty before any.
    QList<int> firstThreeChannels()
    {
        // Drains all that is waiting, so the answer comes from the newest frame and not from one
        // queued before the last change.
        while (m_receiver.hasPendingDatagrams()) {
            const QByteArray packet = m_receiver.receiveDatagram().data();
            // Packets of any other length than 530 bytes are ignored. Channel 1 is the byte at
            // offset 18.
            if (packet.size() == 18 + 512)
                m_lastFrame = packet;
        }
        if (m_lastFrame.isEmpty())
            return {};
        // The cast matters where char is signed: a full channel would otherwise read as -1 and not
        // 255.
        return {quint8(m_lastFrame.at(18)), quint8(m_lastFrame.at(19)), quint8(m_lastFrame.at(20))};
    }

    // Qt gives keyboard focus only within the active window, so this comes before any focus
    // change. False means that the window did not become active in time.
    static bool activate(QWidget *window)
    {
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        return QTest::qWaitForWindowActive(window);
    }
    static bool focus(QWidget *widget)
    {
        // A null widget is refused here, so callers can pass the result of findChild() straight
        // in.
        if (!widget || !activate(widget->window()))
            return false;
        widget->setFocus(Qt::OtherFocusReason);
        return QTest::qWaitFor([widget] { return QApplication::focusWidget() == widget; });
    }
    // The operator's click on a cell.
    static void clickCell(QAbstractItemView *view, const QModelIndex &index)
    {
        // The index must be in view first, as visualRect() is relative to the viewport. The click
        // goes to the viewport because that is the widget of an item view that receives the mouse.
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
    }
    static QWidget *openCellEditor(QAbstractItemView *view)
    {
        // Works on the current index, so a cell has to be clicked beforehand. An editor is a child
        // of the viewport; if the focus ended elsewhere, no editor opened and the result is null.
        view->edit(view->currentIndex());
        QWidget *editor = QApplication::focusWidget();
        return editor && view->viewport()->isAncestorOf(editor) ? editor : nullptr;
    }

    // The automation cell drives the first audio track's volume: the
    // editor's point fields open.
    bool chooseFirstVolume() const
    {
        for (const AutomationParameterDescriptor &d : AutomationRegistry::instance()->descriptors()) {
            if (d.trackIndex != 0 || d.parameterKey != QLatin1String("Volume"))
                continue;
            // Chosen in this order, and each entry is looked up only after the previous combo was
            // set, so an entry that appears as a result of an earlier choice can be found.
            const QList<std::pair<const char *, QString>> picks{{"domainCombo", d.domainKey},
                                                                {"targetCombo", d.targetKey},
                                                                {"parameterCombo", d.parameterKey},
                                                                {"subParameterCombo", d.subParameterKey}};
            for (const auto &[name, key] : picks) {
                auto *combo = automationEditor()->findChild<QComboBox *>(QLatin1String(name));
                // A missing combo and a missing entry both give -1 and end the attempt.
                const int index = combo ? combo->findData(key) : -1;
                if (index < 0)
                    return false;
                combo->setCurrentIndex(index);
            }
            return true;
        }
        return false;
    }

    // Puts the focus where the operator types; the widget that has it.
    QWidget *focusOn(const QString &where)
    {
        // The prefix covers both the cell and its editor. The two share the click, and the ending
        // decides at the end whether an editor is opened.
        if (where.startsWith(QLatin1String("programmer"))) {
            // A widget in a dock tab that is not in front is not visible and could not take the
            // focus.
            m_window->setActiveDockTab(ui()->programmerDockWidget);
            QTableWidget *table = programmerTable();
            if (!activate(m_window.get()) || !table->isVisible())
                return nullptr;
            // Drops a selection left by an earlier row, so that the key meets just the clicked
            // cell.
            table->clearSelection();
            clickCell(table, table->model()->index(0, ProgrammerWindow::ValueColumn));
            if (QApplication::focusWidget() != table)
                return nullptr;
            return where.endsWith(QLatin1String("editor")) ? openCellEditor(table) : table;
        }
        if (where == QLatin1String("patch sheet cell")) {
            m_window->setActiveDockTab(ui()->lightPatchDockWidget);
            QTableView *sheet = patchSheet();
            auto *tabs = patchWindow()->findChild<QTabWidget *>();
            // The sheet sits on one page of a tab widget; the page that contains it is brought to
            // the front, whatever its position.
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->widget(i)->isAncestorOf(sheet))
                    tabs->setCurrentIndex(i);
            }
            if (!activate(m_window.get()) || !sheet->isVisible())
                return nullptr;
            sheet->clearSelection();
            clickCell(sheet, sheet->model()->index(0, 1)); // "Nom"
            return QApplication::focusWidget() == sheet ? sheet : nullptr;
        }
        if (where.startsWith(QLatin1String("fixture editor"))) {
            // Opened once. Later rows find the same editor again as a child of the patch window.
            if (!fixtureEditor()) {
                auto *open = patchWindow()->findChild<QAbstractButton *>(QStringLiteral("btnLightPatchOpenFixtureEditor"));
                open->click();
            }
            FixtureEditorWindow *editor = fixtureEditor();
            if (!editor || !activate(editor))
                return nullptr;
            if (where.endsWith(QLatin1String("field"))) {
                auto *model = editor->findChild<QLineEdit *>(QStringLiteral("editFixtureEditorModel"));
                return focus(model) ? model : nullptr;
            }
            // The first table of the editor with a row.
            for (QTableWidget *table : editor->findChildren<QTableWidget *>()) {
                // Empty tables have no cell to click, so the search goes on to the next one.
                if (table->rowCount() < 1 || table->columnCount() < 1)
                    continue;
                auto *tabs = editor->findChild<QTabWidget *>(QStringLiteral("tabsFixtureEditor"));
                for (int i = 0; i < tabs->count(); ++i) {
                    if (tabs->widget(i)->isAncestorOf(table))
                        tabs->setCurrentIndex(i);
                }
                // Still hidden although its page was chosen, so another table is tried.
                if (!table->isVisible())
                    continue;
                table->clearSelection();
                clickCell(table, table->model()->index(0, 0));
                // The first visible table with a row decides: if the click did not focus it, no
                // further table is tried.
                return QApplication::focusWidget() == table ? table : nullptr;
            }
            return nullptr;
        }
        if (where == QLatin1String("automation editor field")) {
            TableauCue *table = ui()->tableCue;
            if (!activate(m_window.get()))
                return nullptr;
            // Selects the automation clip made in initTestCase(), so that the inspector has a clip
            // whose editor it can show.
            clickCell(table, table->model()->index(0, AutomColumn));
            // Walks up from the inspector and raises each dock around it, so it also works when
            // docks are nested.
            for (QWidget *w = m_window->clipInspector(); w; w = w->parentWidget()) {
                if (auto *dock = qobject_cast<QDockWidget *>(w))
                    m_window->setActiveDockTab(dock);
            }
            auto *time = automationEditor() ? automationEditor()->findChild<QLineEdit *>(QStringLiteral("timeEdit"))
                                            : nullptr;
            // The time field is disabled until the automation has a target. One is chosen only
            // then, so later rows keep the target already set.
            if (time && !time->isEnabled() && !chooseFirstVolume())
                return nullptr;
            return time && time->isVisible() && focus(time) ? time : nullptr;
        }
        if (where == QLatin1String("keypad command field")) {
            m_window->setActiveDockTab(ui()->lightkeyboardDockWidget);
            return focus(commandField()) ? commandField() : nullptr;
        }
        if (where == QLatin1String("dock line edit")) {
            m_window->setActiveDockTab(ui()->shortcutDockWidget);
            return focus(dockLineEdit()) ? dockLineEdit() : nullptr;
        }
        if (where == QLatin1String("midi mapping cell")) {
            m_window->setActiveDockTab(ui()->midiDockWidget);
            auto *view = m_window->findChild<QTableView *>(QStringLiteral("midiMappingsView"));
            if (!view || !activate(m_window.get()) || !view->isVisible())
                return nullptr;
            auto *model = qobject_cast<MidiMappingModel *>(view->model());
            // An empty mapping list has no cell to type in, so one mapping is added; it stays for
            // the rows that follow. The number 7 is just content for the cell.
            if (model && model->rowCount() < 1) {
                MidiMapping mapping;
                mapping.number = 7;
                model->appendMapping(mapping);
            }
            if (view->model()->rowCount() < 1)
                return nullptr;
            clickCell(view, view->model()->index(0, MidiMappingModel::NumberColumn));
            return QApplication::focusWidget() == view ? view : nullptr;
        }
        // Not in kFields, because it is the opposite case: a place where a plain letter has to
        // reach its command.
        if (where == QLatin1String("cue table")) {
            if (!activate(m_window.get()))
                return nullptr;
            ui()->tableCue->setFocus();
            return QTest::qWaitFor([this] { return QApplication::focusWidget() == ui()->tableCue; }) ? ui()->tableCue
                                                                                                      : nullptr;
        }
        // An unknown name ends here, and the calling test fails with that name as its message.
        return nullptr;
    }

    // Leaves the field as it was: an open cell editor closed unwritten,
    // typed text taken back.
    void leave()
    {
        QWidget *focused = QApplication::focusWidget();
        for (QWidget *w = focused; w; w = w->parentWidget()) {
            // True only for a widget inside the viewport, that is an open editor. A view that has
            // the focus itself is not below its own viewport and gets no Escape.
            if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->viewport()->isAncestorOf(focused)) {
                QTest::keyClick(focused, Qt::Key_Escape);
                // Escape may destroy the editor, so the walk through its parents must not
                // continue.
                break;
            }
        }
        for (QLineEdit *edit : {dockLineEdit(), automationEditor()->findChild<QLineEdit *>(QStringLiteral("timeEdit"))})
            edit->clear();
        if (FixtureEditorWindow *editor = fixtureEditor())
            editor->findChild<QLineEdit *>(QStringLiteral("editFixtureEditorModel"))->clear();
        // A Shift+Space row may leave pause pressed; it is released so that the next row does not
        // start paused.
        if (QAbstractButton *pause = ui()->mainKeyboard->pauseButton(); pause->isChecked())
            pause->toggle();
    }

    // Every action of the window that has a shortcut, watched.
    struct ActionWatch
    {
        // Held by pointer because a QSignalSpy is a QObject and can be neither copied nor moved
        // when the vector grows.
        std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> spies;
        explicit ActionWatch(QWidget *window)
        {
            // Takes the actions that exist at this moment, so the watch is made after focusOn().
            // Anything triggered while placing the focus is then not counted either.
            for (QAction *action : window->findChildren<QAction *>()) {
                if (!action->shortcut().isEmpty())
                    spies.emplace_back(action->objectName(), std::make_unique<QSignalSpy>(action, &QAction::triggered));
            }
        }
        // Lists an action once however often it fired. An action without an object name still adds
        // an empty string, so a comparison with an empty list fails as it should.
        QStringList fired() const
        {
            QStringList names;
            for (const auto &[name, spy] : spies) {
                if (spy->count() > 0)
                    names << name;
            }
            return names;
        }
    };

private slots:
    // The dialog answers and the startup preparation come before the window is constructed, so
    // that they are already in force while it starts up.
    void initTestCase()
    {
        m_dialogs.install();
        AutomationEditorPrompts::setMessageHook([](const AutomationEditorPrompts::Message &) { return QMessageBox::No; });
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        QVERIFY(m_receiver.bind(QHostAddress::LocalHost, 0));
        // Has to follow bind(): port 0 lets the system choose one, and only then is there a port
        // to patch the dimmers to.
        QVERIFY(LightWindowRig::patchLoopbackDimmers(m_dimmers, m_receiver.localPort()));
        for (const QString &uuid : m_dimmers)
            programmer()->setParameter(uuid, QStringLiteral("Dimmer"), 0.5, QStringLiteral("test"));
        TableauCue *table = ui()->tableCue;
        if (table->rowCount() < 1)
            table->addSceneCmd(-1, -1, QJsonObject());
        // The clip below relies on this column holding automation; a changed column layout fails
        // here and not in some later row.
        QCOMPARE(Mixer::getColumnType(AutomColumn), int(Utility::Autom));
        table->createClip(0, AutomColumn, Utility::Autom);
        m_window->show();
        QVERIFY(activate(m_window.get()));
        QTRY_COMPARE(programmerTable()->rowCount(), 3);
        // Half of 255 is 127.5, sent as 128. Waiting for it shows that the path from programmer to
        // socket works before a test depends on it.
        QTRY_COMPARE_WITH_TIMEOUT(firstThreeChannels(), (QList<int>{128, 128, 128}), 3000);
    }

    void cleanupTestCase()
    {
        AutomationEditorPrompts::setMessageHook(nullptr);
        // QTest calls this even when initTestCase() failed, in which case there may be no window.
        if (m_window)
            m_window->onTransportStopAll();
        // Destroyed before the light controller shuts down, so none of its widgets is left to use
        // the controller.
        m_window.reset();
        LightController::instance()->shutdown();
    }

    // QTest runs this after each data row, also after a failed one, so a failure does not leave
    // typed text for the next row.
    void cleanup() { leave(); }

    void typedKeysStayInTheField_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("key");
        const QStringList keys{QStringLiteral("f"),      QStringLiteral("d"),     QStringLiteral("g"),
                               QStringLiteral("5"),      QStringLiteral("Shift+F"), QStringLiteral("Shift+5"),
                               QStringLiteral("Space"),  QStringLiteral("Return"), QStringLiteral("Shift+Return"),
                               QStringLiteral("Delete"), QStringLiteral("Backspace"), QStringLiteral("Left"),
                               QStringLiteral("Up")};
        // Nine places and thirteen keys give 117 rows, each named after its place and key.
        for (const QString &where : kFields) {
            for (const QString &key : keys)
                QTest::addRow("%s %s", qPrintable(where), qPrintable(key)) << where << key;
        }
    }

    // The key reaches the field; no shortcut of the window fires, no GO,
    // no fade of every track.
    void typedKeysStayInTheField()
    {
        QFETCH(QString, where);
        QFETCH(QString, key);
        QWidget *field = focusOn(where);
        QVERIFY2(field, qPrintable(where));

        // Taken after the focus is placed, so that only a change made by the key itself counts.
        const QString commandBefore = m_window->lightKeyBoard()->commandDisplay();
        ActionWatch actions(m_window.get());
        QSignalSpy go(ui()->mainKeyboard, &MainKeyBoard::go);
        const Key pressed = keyNamed(key);
        KeyPressCounter reached(pressed.key);
        field->installEventFilter(&reached);
        LogCapture log;
        // QTest offers the press to the shortcuts first and delivers it only if none takes it. A
        // matching shortcut would therefore show twice: as a fired action and as a key missing
        // from the field.
        QTest::sendKeyEvent(QTest::Click, field, pressed.key, pressed.text, pressed.modifiers);
        QCoreApplication::processEvents();
        field->removeEventFilter(&reached);

        QVERIFY2(reached.count > 0, "the key did not reach the field");
        QCOMPARE(actions.fired(), QStringList());
        QCOMPARE(go.size(), 0);
        // A fade of every track is recognised by its log line, so this check depends on the
        // wording of that message.
        QVERIFY(!log.debugLines().join(QLatin1Char('\n')).contains(QLatin1String("[MIXER] fadeAll")));
        QCOMPARE(m_window->lightKeyBoard()->commandDisplay(), commandBefore);
    }

    void otherKeysStillFire_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("action");
        // Each key is paired with the object name of the action it must trigger, as ActionWatch
        // reports it.
        const struct
        {
            const char *key;
            const char *action;
        } keys[] = {
            {"F1", "actionStoreCue"},
            {"Shift+Space", "actionPause"},
            {"Ctrl+Space", "actionGoBack"},
        };
        for (const QString &where : kFields) {
            for (const auto &k : keys) {
                // The fixture editor is a window of its own: F1 is the main
                // window's key, and the show's keys are no shortcut there.
                const bool ownWindow = where.startsWith(QLatin1String("fixture editor"));
                if (ownWindow && k.key == QLatin1String("F1"))
                    continue;
                QTest::addRow("%s %s", qPrintable(where), k.key)
                    << where << QString::fromLatin1(k.key) << (ownWindow ? QString() : QString::fromLatin1(k.action));
            }
        }
        // Outside a field a plain letter is still its command.
        QTest::newRow("cue table f") << QStringLiteral("cue table") << QStringLiteral("f")
                                     << QStringLiteral("actionFadeAll5s");
    }

    // Function keys and the transport's keys with a modifier are no field's:
    // their command fires wherever the focus is in the show's windows.
    void otherKeysStillFire()
    {
        QFETCH(QString, where);
        QFETCH(QString, key);
        QFETCH(QString, action);
        QWidget *field = focusOn(where);
        QVERIFY2(field, qPrintable(where));
        ActionWatch actions(m_window.get());
        const Key pressed = keyNamed(key);
        QTest::sendKeyEvent(QTest::Click, field, pressed.key, pressed.text, pressed.modifiers);
        QCoreApplication::processEvents();
        // Compares the whole list, so a second action fired by the same key fails the test just as
        // a missing one does.
        QCOMPARE(actions.fired(), action.isEmpty() ? QStringList() : QStringList{action});
    }

    // FULL typed over three "Value %" cells: the batch entry takes every
    // letter, the three dimmers go to full on the wire, the keypad gets
    // nothing.
    void fullTypedOverThreeCells()
    {
        QTableWidget *table = programmerTable();
        QVERIFY(focusOn(QStringLiteral("programmer cell")));
        const QModelIndex first = table->model()->index(0, ProgrammerWindow::ValueColumn);
        const QModelIndex last = table->model()->index(2, ProgrammerWindow::ValueColumn);
        // focusOn() clicked row 0, so this Shift+click on row 2 extends the selection to three
        // cells.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ShiftModifier, table->visualRect(last).center());
        QCOMPARE(table->selectionModel()->selectedIndexes().size(), 3);
        QVERIFY(table->selectionModel()->isSelected(first));

        ActionWatch actions(m_window.get());
        for (const char *name : {"Shift+F", "Shift+U", "Shift+L", "Shift+L"}) {
            const Key pressed = keyNamed(QString::fromLatin1(name));
            // The focus widget is asked for again at each letter: the first one goes to the table
            // and opens the entry field, which has to receive the rest.
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), pressed.key, pressed.text, pressed.modifiers);
        }
        auto *overlayField = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(overlayField);
        // The first letter counts too: "ULL" here would mean that the F opened the field but was
        // lost.
        QCOMPARE(overlayField->text(), QStringLiteral("FULL"));
        QTest::keyClick(overlayField, Qt::Key_Return);
        QCOMPARE(actions.fired(), QStringList());
        QCOMPARE(m_window->lightKeyBoard()->commandDisplay(), QString());
        // Every entry of the programmer must be at full, not just the cell that was clicked first.
        for (const ProgrammerEntry &entry : programmer()->entries())
            QCOMPARE(entry.normalizedValue, 1.0);
        // A value of 1.0 leaves as 255 on each of the three channels; sending takes time, so the
        // frames are polled for up to 3 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(firstThreeChannels(), (QList<int>{255, 255, 255}), 3000);

        // Puts the dimmers back to the half level set in initTestCase(), as the programmer is
        // shared by the whole run.
        for (const QString &uuid : m_dimmers)
            programmer()->setParameter(uuid, QStringLiteral("Dimmer"), 0.5, QStringLiteral("test"));
    }
};

ORV_TEST_MAIN(TestTypingKeysEndToEnd)
#include "tst_typingkeysendtoend.moc"
