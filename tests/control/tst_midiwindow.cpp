/*
 * Drives the MIDI window from outside and reads back what it shows, stores and saves. A Rig gives
 * a test its own manager over a fake port layer, with a window on top. Raw bytes handed to the
 * manager come out as monitor lines or as learned mappings, while clicks, cell edits and JSON
 * loads must end up in the manager's list. The parameter registry and the learn manager are shared
 * by the whole process even so, and the page and dock tests at the end use the process-wide
 * MidiManager, so state left there by one test is seen by the next.
 */
#include "OrvTest.h"

#include "LogCapture.h"

#include "control/ControllableParameterRegistry.h"
#include "control/MidiAffectations.h"
#include "control/MidiFilterClock.h"
#include "control/MidiLearnManager.h"
#include "control/MidiManager.h"
#include "control/MidiMappingModel.h"
#include "control/MidiWindow.h"
#include "control/midiin/MidiInputLayer.h"
#include "core/OrvDockWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

namespace {

// Input ports that open on request and never send anything by themselves:
// the test hands messages to the manager as its queue would.
class FakeMidiInputLayer : public MidiInputLayer
{
public:
    // The braced lists in the tests give each port a name and a number. A port's place in the list
    // is the index that init() receives and that the tests pass to handleRawMessage().
    explicit FakeMidiInputLayer(QList<Port> ports)
        : m_ports(std::move(ports))
    {
    }
    // Plugs and unplugs, between two listings.
    void setPorts(QList<Port> ports) { m_ports = std::move(ports); }
    // The error string is left untouched, so a listing from this layer carries no error text, even
    // when the list is empty.
    QList<Port> ports(QString *) override { return m_ports; }
    QList<Port> watchPorts() override { return m_ports; }
    // Opening works for an index inside the current list and fails past its end, as after
    // setPorts() has shortened it. The queue is not kept, so nothing can reach the manager through
    // it.
    bool init(int index, MidiInputQueue *) override { return index < m_ports.size(); }
    bool start(int) override { return true; }
    void stop(int) override {}
    void free(int) override {}
    QString errorString() const override { return QString(); }

private:
    // Read afresh at each listing, so a change made by setPorts() shows up at the manager's next
    // refreshInputDevices().
    QList<Port> m_ports;
};

// Fills in just the source port, the controller number and the target. The other fields, such as
// channel and message type, keep the defaults of MidiMapping, and a test that depends on one of
// them sets it itself.
MidiMapping mapping(const QString &target, int number)
{
    MidiMapping m;
    m.sourceInterfaceId = QStringLiteral("17:0");
    m.sourceInterfaceName = QStringLiteral("Nano");
    m.number = number;
    m.targetParameterId = target;
    return m;
}

// Row i drives track i from controller 20 + i, so row 3 is track 3 on number 23. Targets and
// numbers are all different, which lets a test tell from the number alone which mapping ended up
// in which row.
QList<MidiMapping> fiveMappings()
{
    QList<MidiMapping> list;
    for (int i = 0; i < 5; ++i)
        list << mapping(QStringLiteral("Orvalis/track/%1/volume").arg(i), 20 + i);
    return list;
}

// Copies the texts, so the result stays valid when the list later drops or clears its items.
QStringList lines(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// A shown MIDI window on its own manager with two ports, "Nano" (id 17:0)
// and "Pads" (id 42:1), and five mappings.
struct Rig
{
    // The manager takes ownership of the layer just below. This plain pointer is kept so that a
    // test can call setPorts() afterwards, and it must not be deleted here. It has to be declared
    // before the manager, whose initialiser reads it.
    FakeMidiInputLayer *layer =
        new FakeMidiInputLayer({{QStringLiteral("Nano"), 17}, {QStringLiteral("Pads"), 42}});
    MidiManager manager{std::unique_ptr<MidiInputLayer>(layer)};
    // Declared after the manager, so it is built later and destroyed first: the window never
    // outlives the manager it points to. The null first argument means that it has no parent to
    // delete it.
    MidiWindow window{nullptr, &manager};

    explicit Rig(const QList<MidiMapping> &mappings = fiveMappings())
    {
        // The window already exists at this point, so the five rows reach its table through its
        // following of the manager and not through its constructor.
        manager.setMappings(mappings);
        window.resize(900, 700);
        window.show();
        // Clicks and visualRect() need a window that is laid out and on screen, so the constructor
        // waits for that before a test can use the rig.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // The controls carry no object names: found by kind and text.
    QPushButton *button(const QString &text) const
    {
        for (QPushButton *b : window.findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    QCheckBox *check(const QString &text) const
    {
        for (QCheckBox *b : window.findChildren<QCheckBox *>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    // Finds a label by the text it shows now. A test can therefore check a status message by
    // asking whether such a label exists: once the text changes, the old wording gives null.
    QLabel *label(const QString &text) const
    {
        for (QLabel *l : window.findChildren<QLabel *>())
            if (l->text() == text)
                return l;
        return nullptr;
    }
    // The monitor once the lines of this frame reached it.
    QListWidget *monitor() const
    {
        // New lines are collected and put in the list when this timer fires, so reading the list
        // straight after a message could miss them. The wait ends when the timer is idle, or after
        // two seconds. Its result is dropped because the caller's own comparison then fails on the
        // missing lines.
        if (auto *flush = window.findChild<QTimer *>(QStringLiteral("midiMonitorFlush")))
            (void)QTest::qWaitFor([flush] { return !flush->isActive(); }, 2000);
        return window.findChild<QListWidget *>();
    }
    QTableView *mappingsView() const
    {
        // QTableWidget derives from QTableView, so the device table turns up in this search too.
        // The cast skips it and leaves the view that shows the mapping model.
        for (QTableView *v : window.findChildren<QTableView *>())
            if (!qobject_cast<QTableWidget *>(v))
                return v;
        return nullptr;
    }
    QTableWidget *devices() const { return window.findChild<QTableWidget *>(); }
    QComboBox *interfaceFilter() const { return window.findChild<QComboBox *>(); }
    // The spin boxes are told apart by their upper limit: 1000 is the filter's interval in
    // milliseconds and 127 its small delta. Changing either limit in the window makes this return
    // null.
    QSpinBox *spin(int maximum) const
    {
        for (QSpinBox *s : window.findChildren<QSpinBox *>())
            if (s->maximum() == maximum)
                return s;
        return nullptr;
    }
    MidiMappingModel *model() const { return window.mappingModel(); }

    void clickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTableView *view = mappingsView();
        // visualRect() answers in viewport coordinates, so the click must go to the viewport and
        // not to the view, where the headers would shift it. Column 1 is used just to have a cell
        // to hit. Modifiers such as Control extend the selection.
        const QRect rect = view->visualRect(view->model()->index(row, 1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, rect.center());
    }
};

} // namespace

class TestMidiWindow : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs the raw bytes, in hex, with the exact monitor line. The low half of the
    // status byte is the channel counted from 0 and is shown counted from 1. For 7-bit values,
    // norm is the value divided by 127.
    void monitorDecodesMessages_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("line");

        // 0xb2 is a control change on channel index 2, shown as ch=3. 0x07 is controller 7 and
        // 0x64 is 100, and 100 / 127 gives 0.787.
        QTest::newRow("control change") << QByteArray::fromHex("b20764")
                                        << "[MIDI] IN | Nano | CC | ch=3 | cc=7 | value=100 | norm=0.787";
        QTest::newRow("note on") << QByteArray::fromHex("913c7f")
                                 << "[MIDI] IN | Nano | NOTE_ON | ch=2 | note=60 | velocity=127 | norm=1.000";
        // MIDI lets a note on with velocity 0 stand for a note off, and the monitor has to name it
        // that way although the status byte is 0x90.
        QTest::newRow("note on of velocity 0") << QByteArray::fromHex("903c00")
                                               << "[MIDI] IN | Nano | NOTE_OFF | ch=1 | note=60 | velocity=0 | norm=0.000";
        QTest::newRow("note off keeps its velocity")
            << QByteArray::fromHex("8f3c40") << "[MIDI] IN | Nano | NOTE_OFF | ch=16 | note=60 | velocity=64 | norm=0.504";
        // Pitch bend sends its low seven bits first: 0x00 and 0x40 make 64 * 128 + 0 = 8192. The
        // range ends at 16383, so norm is 8192 / 16383, which rounds to 0.500. The next row has
        // both bytes at 127, which makes 127 * 128 + 127 = 16383 and norm 1.000.
        QTest::newRow("pitch bend centre") << QByteArray::fromHex("e00040")
                                           << "[MIDI] IN | Nano | PITCHBEND | ch=1 | value=8192 | norm=0.500";
        QTest::newRow("pitch bend top") << QByteArray::fromHex("e07f7f")
                                        << "[MIDI] IN | Nano | PITCHBEND | ch=1 | value=16383 | norm=1.000";
        // From here on the messages are ones the monitor does not decode: other kinds, a control
        // change cut short, bytes without a status byte first, and no bytes at all. They must
        // still give a line, with the bytes as they came, and must not be read past their end.
        QTest::newRow("clock") << QByteArray::fromHex("f8") << "[MIDI] IN | Nano | RAW | bytes=f8";
        QTest::newRow("short control change") << QByteArray::fromHex("b007") << "[MIDI] IN | Nano | RAW | bytes=b0 07";
        QTest::newRow("program change") << QByteArray::fromHex("c005") << "[MIDI] IN | Nano | RAW | bytes=c0 05";
        QTest::newRow("data byte first") << QByteArray::fromHex("0a0b0c") << "[MIDI] IN | Nano | RAW | bytes=0a 0b 0c";
        QTest::newRow("nothing") << QByteArray() << "[MIDI] IN | Nano | RAW | bytes=<empty>";
    }

    void monitorDecodesMessages()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, line);

        Rig rig;
        LogCapture log;
        // The first argument is the port's place in the layer's list, so 0 is Nano. The port has
        // not been set to listen, and the monitor shows the message all the same.
        rig.manager.handleRawMessage(0, bytes);
        QCOMPARE(lines(rig.monitor()), QStringList{line});
        // Traced only when the perf traces are on, whatever the monitor shows.
        QVERIFY(!log.debugLines().contains(line));
        // Filter rules hold for the whole process, so they are cleared again right after the one
        // message that should be traced. Otherwise later tests would log their messages too.
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.perf.debug=true"));
        rig.manager.handleRawMessage(0, bytes);
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(log.debugLines().contains(line));
    }

    void monitorKeepsTheLastThousandLines()
    {
        Rig rig;
        LogCapture log; // a thousand "[MIDI]" lines
        // Sends the numbers 0 to 1000, split into controller i / 128 and value i % 128, so each
        // line can be traced back to its message. That is one line more than the list holds, so
        // message 0 is dropped and message 1 (cc 0, value 1) comes first. Message 1000 is last: 7
        // * 128 + 104, so cc 7 and value 104.
        for (int i = 0; i < 1001; ++i)
            rig.manager.handleRawMessage(0, QByteArray::fromHex("b0") + char(i / 128) + char(i % 128));
        QListWidget *monitor = rig.monitor();
        QCOMPARE(monitor->count(), 1000);
        QCOMPARE(monitor->item(0)->text(), QStringLiteral("[MIDI] IN | Nano | CC | ch=1 | cc=0 | value=1 | norm=0.008"));
        QCOMPARE(monitor->item(999)->text(),
                 QStringLiteral("[MIDI] IN | Nano | CC | ch=1 | cc=7 | value=104 | norm=0.819"));
        // Auto-scroll follows the newest line, once per frame.
        QTRY_VERIFY(monitor->visualItemRect(monitor->item(999)).intersects(monitor->viewport()->rect()));

        // Later lines push the oldest out of a full list.
        for (int i = 1001; i < 1004; ++i)
            rig.manager.handleRawMessage(0, QByteArray::fromHex("b0") + char(i / 128) + char(i % 128));
        // Three more messages push out numbers 1 to 3. Number 4 (cc 0, value 4) is now the oldest,
        // and 1003 = 7 * 128 + 107 the newest. Calling rig.monitor() again matters here, because
        // it waits for the new lines; the pointer taken earlier does not.
        QCOMPARE(rig.monitor()->count(), 1000);
        QCOMPARE(monitor->item(0)->text(), QStringLiteral("[MIDI] IN | Nano | CC | ch=1 | cc=0 | value=4 | norm=0.031"));
        QCOMPARE(monitor->item(999)->text(),
                 QStringLiteral("[MIDI] IN | Nano | CC | ch=1 | cc=7 | value=107 | norm=0.843"));

        QTest::mouseClick(rig.button("Clear"), Qt::LeftButton);
        QCOMPARE(monitor->count(), 0);
    }

    void pauseAndInterfaceFilterHoldLinesBack()
    {
        Rig rig;
        LogCapture log;
        QLabel *lamp = rig.label("MIDI IN");
        QVERIFY(lamp);
        QVERIFY(lamp->styleSheet().contains("#343434"));

        // Only Pads is shown; learn events are listed all the same.
        QComboBox *filter = rig.interfaceFilter();
        // One entry for all interfaces plus one for each of the two ports. Two steps down from the
        // first entry therefore land on Pads, whose id is the entry's data.
        QCOMPARE(filter->count(), 3);
        QCOMPARE(filter->itemText(0), QStringLiteral("All interfaces"));
        filter->setFocus();
        QTest::keyClick(filter, Qt::Key_Down);
        QTest::keyClick(filter, Qt::Key_Down);
        QCOMPARE(filter->currentData().toString(), QStringLiteral("42:1"));
        // Port 0 is Nano, which the filter leaves out: no line, and the lamp keeps its idle
        // colour. The same bytes from port 1 then light the lamp, and it goes dark by itself after
        // a while, hence the retrying check.
        rig.manager.handleRawMessage(0, QByteArray::fromHex("b00740"));
        QCOMPARE(rig.monitor()->count(), 0);
        QVERIFY(lamp->styleSheet().contains("#343434"));
        rig.manager.handleRawMessage(1, QByteArray::fromHex("b00740"));
        QCOMPARE(lines(rig.monitor()), QStringList{"[MIDI] IN | Pads | CC | ch=1 | cc=7 | value=64 | norm=0.504"});
        QVERIFY(lamp->styleSheet().contains("#00c853"));
        QTRY_VERIFY(lamp->styleSheet().contains("#343434"));
        // The signal is emitted by hand, so the monitor's reaction is tested without having to
        // replace a mapping. It names no interface, and the Pads filter does not hold it back.
        emit rig.manager.mappingReplacedForTarget(QStringLiteral("Orvalis/track/1/volume"));
        QCOMPARE(rig.monitor()->count(), 2);
        QCOMPARE(rig.monitor()->item(1)->text(),
                 QStringLiteral("[MIDI LEARN] replaced existing mapping for Orvalis/track/1/volume"));

        // A refreshed port list keeps the chosen interface.
        QTest::mouseClick(rig.button("Refresh"), Qt::LeftButton);
        QCOMPARE(filter->currentData().toString(), QStringLiteral("42:1"));

        // Paused: neither messages nor events, but the log still has them.
        QTest::mouseClick(rig.check("Pause"), Qt::LeftButton);
        log.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.perf.debug=true"));
        rig.manager.handleRawMessage(1, QByteArray::fromHex("f8"));
        QLoggingCategory::setFilterRules(QString());
        emit rig.manager.midiMappingApplied(QStringLiteral("Orvalis/track/0/volume"), 0.5);
        // The count stays at 2 although a message and a mapping event were sent during the pause.
        QCOMPARE(rig.monitor()->count(), 2);
        QVERIFY(log.debugLines().contains(QStringLiteral("[MIDI] IN | Pads | RAW | bytes=f8")));
        QTest::mouseClick(rig.check("Pause"), Qt::LeftButton);
        emit rig.manager.midiMappingApplied(QStringLiteral("Orvalis/track/0/volume"), 0.5);
        // The third line is the event sent after the pause ended. What came in during the pause
        // was dropped and not kept for later, or it would stand here instead.
        QCOMPARE(rig.monitor()->item(2)->text(), QStringLiteral("[MIDI MAP] applied: Orvalis/track/0/volume = 0.500"));

        MidiMapping learned = mapping(QStringLiteral("Orvalis/track/3/volume"), 7);
        // Channels are stored counted from 0, so 1 is shown as ch=2. The same mapping is then sent
        // as pitch bend, which has no controller number, and the cc part must vanish from the line
        // although number is still 7.
        learned.channel = 1;
        emit rig.manager.mappingLearned(learned);
        learned.messageType = MidiMapping::Pitchbend;
        emit rig.manager.mappingLearned(learned);
        QCOMPARE(lines(rig.monitor()).mid(3),
                 (QStringList{"[MIDI LEARN] mapping created: CC ch=2 cc=7 -> Orvalis/track/3/volume",
                              "[MIDI LEARN] mapping created: PITCHBEND ch=2 -> Orvalis/track/3/volume"}));
    }

    void learnArmedShowsInStatusAndMonitor()
    {
        Rig rig;
        LogCapture log;
        ControllableParameterRegistry *registry = ControllableParameterRegistry::instance();
        QVERIFY(rig.label("MIDI Learn disabled"));

        // Learn is switched on in the shared registry and not through the window, which has to
        // notice it. No parameter has been chosen yet, so the message line ends in learn=armed and
        // not in a target.
        registry->setMidiLearnEnabled(true);
        QVERIFY(rig.label("MIDI Learn active: click a parameter"));
        rig.manager.handleRawMessage(0, QByteArray::fromHex("b00740"));
        QCOMPARE(lines(rig.monitor()),
                 (QStringList{"[MIDI LEARN] enabled", "[MIDI] IN | Nano | CC | ch=1 | cc=7 | value=64 | norm=0.504 | learn=armed"}));

        // Closing the window switches learn off.
        rig.window.close();
        // Closing must reach the registry and not just the window's own label: learn left on would
        // carry over into the rest of the program, and here into the tests that follow.
        QVERIFY(!registry->isMidiLearnEnabled());
        QVERIFY(rig.label("MIDI Learn disabled"));
        QCOMPARE(rig.monitor()->item(rig.monitor()->count() - 1)->text(), QStringLiteral("[MIDI LEARN] disabled"));
    }

    void learnSelectionNeedsACurrentRow()
    {
        Rig rig;
        LogCapture log;
        QTest::mouseClick(rig.button("Learn selection"), Qt::LeftButton);
        QCOMPARE(log.warnings(), QStringList{"[MidiWindow] Learn requested without selected mapping"});
        QVERIFY(!ControllableParameterRegistry::instance()->isMidiLearnEnabled());
    }

    void learnSelectionArmsTheCurrentRowsTarget()
    {
        Rig rig;
        LogCapture log;
        ControllableParameterRegistry *registry = ControllableParameterRegistry::instance();
        // The registry is given the address of this local object, so the parameter has to be taken
        // out again before the function ends. The clear() at the end does that.
        QObject fader;
        ControllableParameter volume;
        volume.id = QStringLiteral("Orvalis/track/1/volume");
        volume.name = QStringLiteral("Volume Piano");
        volume.target = &fader;
        // The setter does nothing: the test follows the mapping and not the value. The parameter's
        // name matters, since the status label shows it in place of the id.
        volume.setter = [](const QVariant &) {};
        registry->registerParameter(volume);

        rig.clickRow(3);
        rig.clickRow(1); // only the current row counts
        QTest::mouseClick(rig.button("Learn selection"), Qt::LeftButton);
        QVERIFY(registry->isMidiLearnEnabled());
        QCOMPARE(registry->pendingLearnParameter(), volume.id);
        QVERIFY(rig.label("Waiting for MIDI: Volume Piano"));
        QVERIFY(lines(rig.monitor()).contains("[MIDI LEARN] target selected: Orvalis/track/1/volume"));
        QCOMPARE(lines(rig.monitor()).last(), QStringLiteral("[MIDI LEARN] waiting input"));

        // A clock message cannot be learned. It is listed with the waiting target and leaves learn
        // armed, which the control change further down depends on.
        rig.manager.handleRawMessage(1, QByteArray::fromHex("f8"));
        QCOMPARE(lines(rig.monitor()).last(),
                 QStringLiteral("[MIDI] IN | Pads | RAW | bytes=f8 | learn=target=Orvalis/track/1/volume"));

        // The next control change of a listening port re-learns row 1 in place.
        rig.manager.setInterfaceActive(QStringLiteral("17:0"), true);
        // 0xb4 is a control change on channel index 4, 0x09 is controller 9 and 0x40 is the value
        // 64. The mapping for track 1 already exists, so it is rewritten where it stands: still
        // five rows, with row 1 now on number 9 and its channel column showing 5. One learned
        // message is enough to switch learn off.
        rig.manager.handleRawMessage(0, QByteArray::fromHex("b40940"));
        QVERIFY(!registry->isMidiLearnEnabled());
        QVERIFY(rig.label("MIDI Learn disabled"));
        QCOMPARE(rig.model()->rowCount(), 5);
        QCOMPARE(rig.model()->mappingAt(1).number, 9);
        QCOMPARE(rig.model()->data(rig.model()->index(1, 2)).toInt(), 5);
        QCOMPARE(rig.model()->mappingAt(1).sourceInterfaceId, QStringLiteral("17:0"));
        QVERIFY(lines(rig.monitor()).contains("[MIDI LEARN] mapping created: CC ch=5 cc=9 -> Orvalis/track/1/volume"));
        registry->clear();
    }

    // The table shows channels 1 to 16 and the mapping stores 0 to 15. An entry of 17 ends at the
    // highest channel, stored as 15. Text that is not a number ends at the lowest, stored as 0. A
    // plain 10 is stored as 9.
    void cellEditsReachTheManager_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("channel");

        QTest::newRow("17") << QVariant("17") << 15;
        QTest::newRow("text") << QVariant("text") << 0;
        QTest::newRow("10") << QVariant(10) << 9;
    }

    void cellEditsReachTheManager()
    {
        QFETCH(QVariant, value);
        QFETCH(int, channel);

        Rig rig;
        QSignalSpy changed(&rig.manager, &MidiManager::mappingsChanged);
        // Column 2 is the channel. One edit must give exactly one change signal, and afterwards
        // the model and the manager must hold equal lists: were the manager's answer applied as a
        // new edit, the count would exceed one.
        QVERIFY(rig.model()->setData(rig.model()->index(3, 2), value));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(rig.manager.mappings().at(3).channel, channel);
        QCOMPARE(rig.model()->mappings(), rig.manager.mappings());

        // A refused edit sends nothing.
        QVERIFY(!rig.model()->setData(rig.model()->index(3, 0), QStringLiteral("Other")));
        QCOMPARE(changed.count(), 1);
    }

    void unCheckingActifPushesTheList()
    {
        Rig rig;
        QSignalSpy changed(&rig.manager, &MidiManager::mappingsChanged);
        // Column 12 holds the enabled flag as a check box, so the edit goes in under the check
        // state role and not as text.
        QVERIFY(rig.model()->setData(rig.model()->index(1, 12), int(Qt::Unchecked), Qt::CheckStateRole));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!rig.manager.mappings().at(1).enabled);
        QCOMPARE(rig.model()->data(rig.model()->index(1, 12), Qt::CheckStateRole), QVariant(Qt::Unchecked));
    }

    void deletingSelectedRowsSendsOneList()
    {
        Rig rig;
        QSignalSpy changed(&rig.manager, &MidiManager::mappingsChanged);
        rig.clickRow(1);
        rig.clickRow(3, Qt::ControlModifier);
        rig.clickRow(4, Qt::ControlModifier);
        QCOMPARE(rig.mappingsView()->selectionModel()->selectedRows().size(), 3);
        QTest::mouseClick(rig.button("Delete"), Qt::LeftButton);

        // Three rows are deleted but the list is sent once, so listeners never see a half-deleted
        // state. Rows 1, 3 and 4 go, and the old rows 0 and 2 remain in their order. Deleting row
        // by row from the top would shift the later rows and take the wrong ones.
        QCOMPARE(changed.count(), 1);
        const QList<MidiMapping> all = fiveMappings();
        QCOMPARE(rig.manager.mappings(), (QList<MidiMapping>{all.at(0), all.at(2)}));
        QCOMPARE(rig.model()->rowCount(), 2);
    }

    // An edit typed into a cell leaves the table as the operator left it:
    // the editor closes normally and the row stays current for "Learn
    // selection".
    void aTypedEditKeepsTheCurrentRow()
    {
        Rig rig;
        rig.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
        LogCapture log;
        QTableView *view = rig.mappingsView();
        rig.clickRow(3);
        const QModelIndex cell = rig.model()->index(3, 2);
        view->setCurrentIndex(cell);
        view->edit(cell);
        // The view creates its cell editor as a child of the viewport while edit() runs, so it can
        // be looked up at once.
        auto *editor = view->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("5"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Return hands the text over through queued events, so these must run before the result is
        // read. The typed 5 is stored as channel 4.
        QCoreApplication::processEvents();

        QCOMPARE(rig.manager.mappings().at(3).channel, 4);
        QCOMPARE(view->currentIndex().row(), 3);
        // Qt logs a warning that mentions closeEditor when an editor is closed that the view no
        // longer knows, as happens if the model is reset while the edit is being committed. Its
        // absence shows that the edit went through without such a reset.
        for (const QString &line : log.warnings())
            QVERIFY2(!line.contains(QLatin1String("closeEditor")), qPrintable(line));
        QTest::mouseClick(rig.button("Learn selection"), Qt::LeftButton);
        QVERIFY(ControllableParameterRegistry::instance()->isMidiLearnEnabled());
        // Learn is shared by the whole process. Left on, it would make the next test start in
        // learn mode.
        MidiLearnManager::instance()->setLearnEnabled(false);
    }

    void anEditedIdTakesTheOtherRowsPlace()
    {
        Rig rig;
        // Column 4 is the target id. Row 2 takes the id of row 0, and since a parameter can have
        // one mapping, one of the two has to go: the edited one survives, at the place of the
        // other. Numbers 20, 21, 22, 23, 24 become 22, 21, 23, 24. The row count is retried
        // because the table may shrink after setData() has returned.
        QVERIFY(rig.model()->setData(rig.model()->index(2, 4), QStringLiteral("Orvalis/track/0/volume")));
        QTRY_COMPARE(rig.model()->rowCount(), 4);
        QCOMPARE(rig.manager.mappings().size(), 4);
        QCOMPARE(rig.model()->mappingAt(0).number, 22); // row 2's values at row 0's place
        QCOMPARE(rig.model()->mappingAt(1).number, 21);
        QCOMPARE(rig.model()->mappingAt(2).number, 23);
    }

    void filterControlsFollowTheManager()
    {
        Rig rig;
        QSpinBox *interval = rig.spin(1000);
        QVERIFY(interval);
        QCOMPARE(interval->minimum(), 0);
        QCOMPARE(interval->suffix(), QStringLiteral(" ms"));
        // A fresh manager starts with 8 ms and a small delta of 1, and the controls must show
        // these before anything is changed.
        QCOMPARE(interval->value(), 8);
        QSpinBox *delta = rig.spin(127);
        QVERIFY(delta);
        QCOMPARE(delta->value(), 1);

        rig.manager.setRealtimeFilterMinIntervalMs(500);
        QCOMPARE(interval->value(), 500);
        rig.manager.setRealtimeFilterEnabled(false);
        QVERIFY(!rig.check("MIDI realtime filter")->isChecked());

        // The operator's hand goes the other way.
        interval->setFocus();
        // The old value is selected first, so the typed digits replace it; otherwise they would be
        // added to 500.
        interval->selectAll();
        QTest::keyClicks(interval, "750");
        QCOMPARE(rig.manager.realtimeFilterMinIntervalMs(), 750);
        delta->setFocus();
        QTest::keyClick(delta, Qt::Key_Up);
        QCOMPARE(rig.manager.realtimeFilterSmallDelta(), 2);
        QTest::mouseClick(rig.check("MIDI realtime filter"), Qt::LeftButton);
        QVERIFY(rig.manager.realtimeFilterEnabled());

        // Only the interval is in this object. It has to reach the manager and come back to the
        // spin box, just like a direct change on the manager.
        rig.window.loadFromJson(QJsonObject{{"realtimeFilterMinIntervalMs", 500}});
        QCOMPARE(interval->value(), 500);
    }

    void listenBoxOpensThePort()
    {
        Rig rig;
        QTableWidget *devices = rig.devices();
        QCOMPARE(devices->rowCount(), 2);
        QCOMPARE(devices->item(1, 0)->text(), QStringLiteral("Pads"));
        QCOMPARE(devices->item(1, 1)->text(), QStringLiteral("Available"));
        QCOMPARE(devices->item(1, 2)->checkState(), Qt::Unchecked);
        QCOMPARE(devices->horizontalHeaderItem(2)->text(), QStringLiteral("Listen"));

        QSignalSpy state(&rig.manager, &MidiManager::interfaceStateChanged);
        devices->setFocus();
        devices->setCurrentCell(1, 2);
        // Space toggles the check box of the current cell, as an operator would do it from the
        // keyboard. The signal must carry the port's id, 42:1, and its new state.
        QTest::keyClick(devices, Qt::Key_Space);
        QCOMPARE(state.count(), 1);
        QCOMPARE(state.first().at(0).toString(), QStringLiteral("42:1"));
        QVERIFY(state.first().at(1).toBool());
        QCOMPARE(devices->item(1, 2)->checkState(), Qt::Checked); // refilled from the manager
        QCOMPARE(rig.window.toJson().value("activeInterfaces").toArray(), QJsonArray{"42:1"});

        // The first toggle made the table refill itself, so the current cell is chosen anew before
        // the second one.
        devices->setCurrentCell(1, 2);
        QTest::keyClick(devices, Qt::Key_Space);
        QCOMPARE(state.count(), 2);
        QVERIFY(!rig.manager.inputDevices().at(1).active);
    }

    // A listened port unplugged: "Disconnected", still ticked and saved, and
    // a line in the monitor; plugged back: "Available" again, and a line.
    void portGoneAndBackShownAndSaid()
    {
        Rig rig;
        rig.manager.setInterfaceActive(QStringLiteral("42:1"), true);
        QTableWidget *devices = rig.devices();
        // Sums up each row in one string: name, state, and "listen" if the box is ticked. A
        // comparison then covers the row order as well.
        const auto rows = [devices] {
            QStringList list;
            for (int row = 0; row < devices->rowCount(); ++row)
                list << devices->item(row, 0)->text() + QLatin1Char(' ') + devices->item(row, 1)->text()
                            + (devices->item(row, 2)->checkState() == Qt::Checked ? QStringLiteral(" listen")
                                                                                    : QString());
            return list;
        };
        // Opening the port may already have put lines in the monitor. They are counted here and
        // skipped in the comparisons below.
        const QStringList before = lines(rig.monitor());

        rig.layer->setPorts({{QStringLiteral("Nano"), 17}});
        rig.manager.refreshInputDevices();
        QCOMPARE(rows(), (QStringList{"Nano Available", "Pads Disconnected listen"}));
        QCOMPARE(lines(rig.monitor()).mid(before.size()),
                 QStringList{"[MIDI] Pads disconnected: listening again when it is back"});
        QCOMPARE(rig.window.toJson().value("activeInterfaces").toArray(), QJsonArray{"42:1"});

        // Pads comes back ahead of Nano, so its index changes from 1 to 0. It must still be
        // recognised as the same port: ticked, and saved under the id 42:1. A manager that went by
        // index would listen to Nano instead.
        rig.layer->setPorts({{QStringLiteral("Pads"), 42}, {QStringLiteral("Nano"), 17}});
        rig.manager.refreshInputDevices();
        QCOMPARE(rows(), (QStringList{"Pads Available listen", "Nano Available"}));
        QCOMPARE(lines(rig.monitor()).mid(before.size()),
                 (QStringList{"[MIDI] Pads disconnected: listening again when it is back",
                              "[MIDI] Pads is back: listening again"}));
        QCOMPARE(rig.window.toJson().value("activeInterfaces").toArray(), QJsonArray{"42:1"});
    }

    void savesAndLoadsTheSetUp()
    {
        Rig rig;
        LogCapture log;
        QList<MidiMapping> doubled = fiveMappings();
        // A sixth entry drives the same parameter as the second, and a bare 3 follows as the
        // seventh. Places in the messages count from 1: entry 7 is skipped, and entry 6 replaces
        // entry 2 at its place. Five mappings remain, with number 99 at index 1.
        doubled << mapping(QStringLiteral("Orvalis/track/1/volume"), 99);
        QJsonArray array;
        for (const MidiMapping &m : doubled)
            array << MidiMapping::toJson(m);
        array << 3;
        const QString errors = rig.window.loadFromJson(QJsonObject{{"mappings", array},
                                                                   {"realtimeFilterEnabled", false},
                                                                   {"realtimeFilterSmallDelta", 4},
                                                                   {"activeInterfaces", QJsonArray{"17:0", "99:9"}}});
        // What was left out is named, by place in the file.
        QCOMPARE(errors, QStringLiteral("MIDI mapping 7 is not a mapping: skipped\n"
                                        "MIDI mappings 2 and 6 drive the same parameter Orvalis/track/1/volume: "
                                        "mapping 6 is kept, in place of 2\n"));
        QCOMPARE(rig.model()->rowCount(), 5);
        QCOMPARE(rig.manager.mappings().at(1).number, 99);
        QVERIFY(rig.manager.inputDevices().at(0).active);

        const QJsonObject saved = rig.window.toJson();
        QCOMPARE(saved.keys(), (QStringList{"activeInterfaces", "mappings", "realtimeFilterEnabled",
                                            "realtimeFilterMinIntervalMs", "realtimeFilterSmallDelta"}));
        QCOMPARE(saved.value("mappings").toArray().size(), 5); // as de-duplicated
        QCOMPARE(saved.value("mappings").toArray().at(1).toObject().value("number").toInt(), 99);
        QCOMPARE(saved.value("realtimeFilterEnabled").toBool(), false);
        QCOMPARE(saved.value("realtimeFilterMinIntervalMs").toInt(), 8);
        QCOMPARE(saved.value("realtimeFilterSmallDelta").toInt(), 4);
        // No port has the id 99:9, so it is not among the active ports and is not written back.
        QCOMPARE(saved.value("activeInterfaces").toArray(), QJsonArray{"17:0"});

        // Without "activeInterfaces" the ports listen on; a mistyped
        // "mappings" leaves the table, an empty one empties it.
        rig.window.loadFromJson(QJsonObject{{"mappings", "none"}});
        QVERIFY(rig.manager.inputDevices().at(0).active);
        QCOMPARE(rig.model()->rowCount(), 5);
        rig.window.loadFromJson(QJsonObject{{"mappings", QJsonArray()}});
        QCOMPARE(rig.model()->rowCount(), 0);
        QVERIFY(rig.manager.mappings().isEmpty());
    }

    // Ten problems in full, then how many more; the page hands them to the
    // show's load.
    void manyProblemsAreCounted()
    {
        Rig rig;
        QJsonArray array;
        // Channels are stored from 0, so 20 is reported as channel 21. None of the entries has a
        // target, and they do not count as duplicates of one another: all twelve rows stay in the
        // table, although each has a problem.
        for (int i = 0; i < 12; ++i)
            array << QJsonObject{{"messageType", "CC"}, {"channel", 20 + i}};
        const QStringList lines = rig.window.loadFromJson(QJsonObject{{"mappings", array}}).split('\n');
        // Ten problems, the line that counts the other two, and the empty piece that split() gives
        // after the final line break make 12.
        QCOMPARE(lines.size(), 12); // ended by a line break
        QCOMPARE(lines.at(0),
                 QStringLiteral("MIDI mapping 1: channel 21 is not a MIDI channel (1 to 16): the mapping never responds"));
        QCOMPARE(lines.at(9).left(19), QStringLiteral("MIDI mapping 10: ch"));
        QCOMPARE(lines.at(10), QStringLiteral("MIDI set-up: 2 more problem(s)"));
        QCOMPARE(rig.model()->rowCount(), 12);

        // MidiAffectations works on the process-wide manager and not on the rig's. It is emptied
        // before and after, so that neither earlier mappings nor this one affect a count.
        MidiManager::instance()->setMappings({});
        MidiAffectations page;
        const QString errors = page.load(QJsonObject{{"MidiMappings", QJsonObject{{"mappings", QJsonArray{
            QJsonObject{{"messageType", "Note"}, {"number", 128}, {"targetParameterId", "a"}}}}}}});
        // An out-of-range number is reported but not corrected or refused: the mapping is loaded
        // with 128 as it stands.
        QCOMPARE(errors, QStringLiteral("MIDI mapping 1: number 128 is not a MIDI controller or note number (0 to 127)\n"));
        QCOMPARE(MidiManager::instance()->mappings().size(), 1);
        QCOMPARE(MidiManager::instance()->mappings().first().number, 128);
        MidiManager::instance()->setMappings({});
    }

    void showSectionSitsUnderMidiAffectations()
    {
        MidiManager::instance()->setMappings({});
        OrvDockWidget dock;
        dock.setObjectName(QStringLiteral("midiDockWidget"));
        auto *page = new MidiAffectations;
        dock.setContent(page);
        QCOMPARE(page->objectName(), QStringLiteral("MidiAffectations"));
        QCOMPARE(page->accessibleName(), QStringLiteral("midi"));
        QVERIFY(page->midiWindow());
        MidiManager::instance()->setMappings(fiveMappings());

        QJsonObject section;
        QCOMPARE(dock.save(section), QString());
        QVERIFY(!section.contains("midiCmd"));
        // The nesting is the page's object name, then MidiMappings, then the window's own keys.
        // The object name is thus part of the show format, and changing it would make saved shows
        // unreadable under the new name.
        const QJsonObject saved = section.value("MidiAffectations").toObject().value("MidiMappings").toObject();
        QCOMPARE(saved.value("mappings").toArray().size(), 5);

        // The manager is emptied before loading; otherwise the mappings already there would make
        // the last check pass without anything being loaded.
        MidiManager::instance()->setMappings({});
        QCOMPARE(dock.load(section), QString());
        QCOMPARE(MidiManager::instance()->mappings(), fiveMappings());
    }

    void anOldShowLoadsItsMappings()
    {
        MidiManager::instance()->setMappings({});
        OrvDockWidget dock;
        dock.setObjectName(QStringLiteral("midiDockWidget"));
        auto *page = new MidiAffectations;
        dock.setContent(page);
        QJsonArray array;
        for (const MidiMapping &m : fiveMappings())
            array << MidiMapping::toJson(m);
        // The same content as a present section, but with midiCmd as the key above MidiMappings.
        // The dock has to accept it and, when it saves, write the new name and no longer the old
        // one.
        const QJsonObject old{{"floating", false},
                              {"fullscreen", false},
                              {"midiCmd", QJsonObject{{"MidiMappings", QJsonObject{{"mappings", array}}}}}};
        QCOMPARE(dock.load(old), QString());
        QCOMPARE(MidiManager::instance()->mappings(), fiveMappings());
        QCOMPARE(page->midiWindow()->mappingModel()->rowCount(), 5);

        QJsonObject section;
        dock.save(section);
        QVERIFY(!section.contains("midiCmd"));
        // The array must come out exactly as it went in: toJson(), loading and saving again
        // neither lose nor add a field.
        QCOMPARE(section.value("MidiAffectations").toObject().value("MidiMappings").toObject().value("mappings"),
                 QJsonValue(array));

        // A section with neither name is reported under the new one.
        const QString errors = dock.load(QJsonObject{{"floating", false}, {"fullscreen", false}});
        QVERIFY2(errors.contains("MidiAffectations"), qPrintable(errors));
        // A section without MIDI content reports an error and leaves the mappings as they were,
        // rather than emptying them.
        QCOMPARE(MidiManager::instance()->mappings(), fiveMappings());

        // Bad values load nothing and report nothing.
        QCOMPARE(page->load(QJsonObject{{"MidiMappings", 3}}), QString());
        QCOMPARE(MidiManager::instance()->mappings(), fiveMappings());
    }

    void aLanguageChangeRebuildsTheWindowKeepingItsSetUp()
    {
        MidiManager::instance()->setMappings(fiveMappings());
        MidiManager::instance()->setRealtimeFilterMinIntervalMs(300);
        MidiAffectations page;
        // QPointer turns null when the window is deleted. Since the event is sent directly, the
        // check below also requires the old window to be gone by the time sendEvent() returns, and
        // not merely marked for later deletion.
        QPointer<MidiWindow> before = page.midiWindow();
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&page, &change);
        QVERIFY(!before);
        QVERIFY(page.midiWindow());
        QCOMPARE(page.findChildren<MidiWindow *>().size(), 1);
        // The new window takes its rows and settings from the manager, which outlives the rebuild.
        // Having a single MidiWindow child shows that the old one was replaced and not kept beside
        // it.
        QCOMPARE(page.midiWindow()->mappingModel()->mappings(), fiveMappings());
        QCOMPARE(MidiManager::instance()->realtimeFilterMinIntervalMs(), 300);
        // Puts the shared manager back to the interval it starts with.
        MidiManager::instance()->setRealtimeFilterMinIntervalMs(8);
    }
};

ORV_TEST_MAIN(TestMidiWindow)
#include "tst_midiwindow.moc"
