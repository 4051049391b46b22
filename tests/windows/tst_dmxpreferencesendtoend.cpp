/*
 * Takes DMX output from the preferences page to loopback sockets, then from a fired cue to the
 * same receiver and the DMX sheet. All tests share one main window, two sockets and the
 * process-wide LightController. The last test looks up the interface named Stage that the first
 * one added, so their order matters. Dialogs are answered through an exec hook that is set just
 * before the click that opens them and removed right after. Frames are awaited by polling, and the
 * wanted one is picked by its content.
 */
#include "OrvTest.h"

// Binds the fixed Art-Net and sACN ports on loopback: ORV_FIXED_DMX_PORTS.

#include "LightWindowRig.h"
#include "MainWindowRig.h"
#include "PaintedColours.h"

#include "core/WindowDialogs.h"
#include "core/controls/Label.h"
#include "cues/TableauCue.h"
#include "light/model/LightPatch.h"
#include "light/output/DmxInterface.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/render/LightController.h"
#include "lightwindows/preferences/LightPreferencesWindow.h"
#include "lightwindows/programmer/ProgrammerWindow.h"
#include "lightwindows/sheets/DmxSheetWidget.h"
#include "lightwindows/sheets/LightChanel.h"
#include "lightwindows/sheets/Ui_DmxSheet.h"
#include "lightwindows/sheets/Ui_LightChanel.h"
#include "lightwindows/strips/ClipLight.h"
#include "tracks/Mixer.h"
#include "windows/Ui_MainWindow.h"
#include "windows/keyboards/LightKeyBoard.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QUdpSocket>

using namespace Orvalis::Light;
using PaintedColours::pixelsNear;

namespace {

// Looks a button up by its shown caption, so the texts passed in have to match the page's wording
// exactly. The first match wins, and null means none.
QPushButton *button(const QWidget *parent, const QString &text)
{
    for (QPushButton *candidate : parent->findChildren<QPushButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

// Reads the socket's datagrams; the newest whose payload passes the test
// goes to found, which keeps what it had otherwise. True once found holds a
// payload, so that a QTRY may ask again.
bool seen(QUdpSocket &socket, const std::function<bool(const QByteArray &)> &wanted, QByteArray &found)
{
    // Reads on after a match, so found ends up with the newest fitting payload and nothing older
    // stays queued for a later check.
    while (socket.hasPendingDatagrams()) {
        const QByteArray payload = socket.receiveDatagram().data();
        if (wanted(payload))
            found = payload;
    }
    // found is not cleared here. To wait for a fresh frame, the caller has to pass an empty array.
    return !found.isEmpty();
}

// Accepts a full Art-Net DMX packet of 18 header bytes and 512 channels for the given universe.
// The size is tested first, which keeps the byte reads after it in range. The length 8 is spelled
// out so that the zero ending the name is compared too, and the operation code 0x5000 is sent low
// byte first.
bool isArtDmx(const QByteArray &packet, quint8 subUni)
{
    return packet.size() == 530 && packet.startsWith(QByteArray("Art-Net\0", 8)) && quint8(packet.at(8)) == 0x00
           && quint8(packet.at(9)) == 0x50 && quint8(packet.at(14)) == subUni && quint8(packet.at(15)) == 0;
}

} // namespace

// The DMX preferences in the window as the program builds it: an Art-Net
// output added in Preferences > Light reaches a receiver on loopback with
// "Test output" (an sACN one reports that it cannot send yet), a universe
// routed there in the routing tab carries a cue fired by Space, and the DMX
// dock shows the level.
class TestDmxPreferencesEndToEnd : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;
    QUdpSocket m_artNet;
    QUdpSocket m_sacn;

    Ui_MainWindow *ui() const { return m_window->form(); }
    // Searched afresh on each call and null when there is no such page; initTestCase checks it
    // once, and the helpers then use it unchecked.
    LightPreferencesWindow *page() const { return m_window->findChild<LightPreferencesWindow *>(); }
    DmxInterfaceManager *manager() const { return LightController::instance()->dmxInterfaceManager(); }

    // Adds an interface through the page's dialog, filled as the operator does.
    QString addInterface(const QString &name, int protocol, int universe)
    {
        // Takes the place of the dialog's own event loop: it fills in the fields and reports the
        // dialog as accepted. It has to be set before the click, which opens the dialog and
        // returns only when that is done.
        WindowDialogs::setExecHook([&](QDialog *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("nameEdit"))->setText(name);
            auto *protocols = dialog->findChild<QComboBox *>(QStringLiteral("protocolCombo"));
            // Selects by the item's data instead of its position, so reordering the list does no
            // harm. The tests pass 3 for Art-Net and 4 for sACN.
            protocols->setCurrentIndex(protocols->findData(protocol));
            dialog->findChild<QSpinBox *>(QStringLiteral("universeSpin"))->setValue(universe);
            dialog->findChild<QLineEdit *>(QStringLiteral("targetAddressEdit"))->setText(QStringLiteral("127.0.0.1"));
            // 0: the protocol's own port.
            dialog->findChild<QSpinBox *>(QStringLiteral("targetPortSpin"))->setValue(0);
            return int(QDialog::Accepted);
        });
        const auto before = manager()->interfaces();
        button(page(), QStringLiteral("Ajouter interface"))->click();
        // The hook refers to this function's arguments, so it must not outlive the call.
        WindowDialogs::setExecHook(nullptr);
        // The new interface is found by name and the first match wins, so each test uses names of
        // its own. An empty id tells the caller that none was added.
        for (const auto &descriptor : manager()->interfaces()) {
            if (descriptor.name == name)
                return descriptor.id;
        }
        return QString();
    }

    // Makes the interface's row current, opens it and sends the test frame.
    void openAndTest(const QString &id)
    {
        auto *table = page()->findChild<QTableWidget *>(QStringLiteral("interfacesTable"));
        int row = -1;
        // The id is kept as user data in the first column. Rows without an item there are passed
        // over instead of being dereferenced.
        for (int r = 0; r < table->rowCount(); ++r) {
            if (table->item(r, 0) && table->item(r, 0)->data(Qt::UserRole).toString() == id)
                row = r;
        }
        QVERIFY(row >= 0);
        // The two buttons act on the current row, so the row has to be chosen before they are
        // clicked.
        table->setCurrentCell(row, 0);
        button(page(), QStringLiteral("Open selected"))->click();
        button(page(), QStringLiteral("Test output"))->click();
    }

    static int lightColumn(TableauCue *table)
    {
        for (int column = 0; column < table->columnCount(); ++column) {
            const int type = Mixer::getColumnType(column);
            // The type is a set of bits, and 4 marks a light column. Negative answers are ruled
            // out first, because -1 has every bit set and -1 & 4 would pass as a light column.
            if (type >= 0 && (type & 4) != 0)
                return column;
        }
        return -1;
    }

private slots:
    void initTestCase()
    {
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        // These are the standard Art-Net and sACN ports, so no other program may hold them while
        // the test runs. Binding before any output opens means that no frame is lost.
        QVERIFY(m_artNet.bind(QHostAddress::LocalHost, 6454));
        QVERIFY(m_sacn.bind(QHostAddress::LocalHost, 5568));
        m_window = std::make_unique<MainWindow>();
        LightController *light = LightController::instance();
        QVERIFY(light->patch()->insertFixture(
            rigFixture(QStringLiteral("dim5"), LightWindowRig::dimmerDefinition(), 1, 5, 1)));
        light->connectRenderEngine();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(page());
    }

    void cleanupTestCase()
    {
        m_window.reset();
        LightController::instance()->shutdown();
    }

    void testOutputReachesTheArtNetReceiver()
    {
        const QString artNet = addInterface(QStringLiteral("Stage"), 3, 20);
        QVERIFY(!artNet.isEmpty());
        openAndTest(artNet);
        // Universe 20 in the dialog counts from one, while the packet counts from zero: 20 - 1 =
        // 19, or 0x13.
        const auto testFrame = [](const QByteArray &p) { return isArtDmx(p, 0x13); };
        QByteArray packet;
        QTRY_VERIFY(seen(m_artNet, testFrame, packet));
        // The test frame puts channel 1 at full and leaves the other 511 at zero.
        QCOMPARE(quint8(packet.at(18)), quint8(255));
        QCOMPARE(packet.mid(19), QByteArray(511, '\0'));

        const QString sacn = addInterface(QStringLiteral("Hall"), 4, 20);
        QVERIFY(!sacn.isEmpty());
        openAndTest(sacn);
        // The sACN back end sends nothing yet and says so.
        QTRY_COMPARE(manager()->interfaceForId(sacn)->lastError(), QStringLiteral("sACN not fully implemented yet"));
        QByteArray e131;
        // The predicate takes any payload, so a single datagram of whatever kind on the sACN port
        // fails the check.
        QVERIFY(!seen(m_sacn, [](const QByteArray &) { return true; }, e131));
    }

    // Opening and testing an sACN output say on screen that it sends
    // nothing; an Art-Net one says nothing.
    void openAndTestSayWhenNothingIsSent()
    {
        const QString artNet = addInterface(QStringLiteral("Front"), 3, 21);
        const QString sacn = addInterface(QStringLiteral("Back"), 4, 21);
        QVERIFY(!artNet.isEmpty() && !sacn.isEmpty());
        // The test before opened an sACN output as well, and its boxes would spoil the counts
        // here.
        m_dialogs.asked.clear();
        openAndTest(artNet);
        QCOMPARE(m_dialogs.asked.size(), 0);
        openAndTest(sacn);
        // One box comes from opening the output and one from testing it.
        QCOMPARE(m_dialogs.asked.size(), 2);
        for (const WindowDialog &box : std::as_const(m_dialogs.asked)) {
            QCOMPARE(box.icon, QMessageBox::Warning);
            QCOMPARE(box.title, QStringLiteral("No DMX output"));
            QVERIFY2(box.text.startsWith(QStringLiteral("sACN sends nothing")), qPrintable(box.text));
        }
        m_dialogs.asked.clear();
    }

    // Choosing sACN in the add dialog takes its port and shows that it sends
    // nothing; Art-Net again takes its own port back and hides the notice.
    void sacnChoiceSaysItSendsNothing()
    {
        // Filled inside the hook and compared after it. The hook has to return a dialog code, so
        // it cannot use QVERIFY; on trouble it leaves early, and the short list fails the
        // comparison at the end.
        QStringList seen;
        WindowDialogs::setExecHook([&seen](QDialog *dialog) {
            // isVisible() is true for the notice only when the dialog around it is shown, so the
            // dialog really has to appear here.
            dialog->show();
            if (!QTest::qWaitForWindowExposed(dialog))
                return int(QDialog::Rejected);
            auto *protocols = dialog->findChild<QComboBox *>(QStringLiteral("protocolCombo"));
            auto *port = dialog->findChild<QSpinBox *>(QStringLiteral("targetPortSpin"));
            auto *notice = dialog->findChild<QLabel *>(QStringLiteral("protocolNotice"));
            if (!protocols || !port || !notice)
                return int(QDialog::Rejected);
            const auto state = [&] {
                // One line holds the protocol, the port and the notice, with a dash when the
                // notice is hidden, as in "ArtNet 6454 -".
                return QStringLiteral("%1 %2 %3")
                    .arg(protocols->currentText())
                    .arg(port->value())
                    .arg(notice->isVisible() ? notice->text() : QStringLiteral("-"));
            };
            seen << state();
            protocols->setFocus();
            QTest::keyClick(protocols, Qt::Key_Down); // ArtNet
            seen << state();
            QTest::keyClick(protocols, Qt::Key_Down); // sACN
            seen << state();
            QTest::keyClick(protocols, Qt::Key_Up); // ArtNet
            seen << state();
            // Rejecting leaves the list of interfaces as it was, so the next test is not affected.
            return int(QDialog::Rejected);
        });
        button(page(), QStringLiteral("Ajouter interface"))->click();
        WindowDialogs::setExecHook(nullptr);
        const QString notice = LightPreferencesWindow::protocolSendsNothingMessage(4);
        QVERIFY(notice.startsWith(QStringLiteral("sACN sends nothing")));
        QCOMPARE(seen, (QStringList{QStringLiteral("Virtual 6454 -"), QStringLiteral("ArtNet 6454 -"),
                                    QStringLiteral("sACN 5568 ") + notice, QStringLiteral("ArtNet 6454 -")}));
    }

    void routedUniverseCarriesACueToTheReceiverAndTheDock()
    {
        // Universe 5 routed to the Art-Net output in the routing tab.
        const QString artNet = [this] {
            // Reuses the output that testOutputReachesTheArtNetReceiver added and opened under
            // this name.
            for (const auto &descriptor : manager()->interfaces()) {
                if (descriptor.name == QLatin1String("Stage"))
                    return descriptor.id;
            }
            return QString();
        }();
        QVERIFY(!artNet.isEmpty());
        QTableWidget *routing = nullptr;
        // The routing table is recognised as the table on the page that is not the interfaces
        // table, so a third table there would need a better test.
        for (QTableWidget *table : page()->findChildren<QTableWidget *>()) {
            if (table->objectName() != QLatin1String("interfacesTable"))
                routing = table;
        }
        QVERIFY(routing);
        // The last row is the blank one that takes a new route: the universe in column 0 and the
        // output in column 1.
        const int blank = routing->rowCount() - 1;
        auto *universe = qobject_cast<QSpinBox *>(routing->cellWidget(blank, 0));
        auto *interfaces = qobject_cast<QComboBox *>(routing->cellWidget(blank, 1));
        QVERIFY(universe && interfaces);
        universe->setValue(5);
        interfaces->setCurrentIndex(interfaces->findData(artNet));
        QTRY_VERIFY(manager()->routesForUniverse(5).size() == 1);

        // A cue with the dimmer of universe 5 at full, fired by Space.
        LightProgrammer *programmer = LightController::instance()->programmer();
        // With no programmer fade the dimmer stands at full when the cue is recorded.
        programmer->setFadeMs(0);
        programmer->setParameterImmediate(QStringLiteral("dim5"), QStringLiteral("Dimmer"), 1.0,
                                          QStringLiteral("Test"));
        TableauCue *table = ui()->tableCue;
        const int column = lightColumn(table);
        QVERIFY(column >= 0);
        // Recording needs row 0 to exist, so a scene is added when the table has none.
        if (table->rowCount() < 1)
            table->addSceneCmd(-1, -1, QJsonObject());
        // The recording goes to the current cell, which is why the clip is looked up at this same
        // cell afterwards.
        table->setCurrentCell(0, column);
        m_window->findChild<ProgrammerWindow *>()
            ->findChild<QPushButton *>(QStringLiteral("btnProgrammerRecordCue"))
            ->click();
        auto *clip = qobject_cast<ClipLight *>(table->clipAt(0, column).data());
        QVERIFY(clip);
        clip->setFadeInMs(1);
        // With the programmer empty, a full level on the wire can come only from the cue and not
        // from the live value.
        m_window->lightKeyBoard()->triggerClear();
        QTRY_VERIFY(programmer->isEmpty());
        QByteArray before;
        // The predicate refuses everything, so this merely empties the queue. Frames still waiting
        // from the programmer's full dimmer would otherwise be taken for the cue's.
        seen(m_artNet, [](const QByteArray &) { return false; }, before); // drop what came before

        // Space fires the preset row, so row 0 is set first, and the table needs the focus to
        // receive the key.
        table->setPressetAt(0);
        QApplication::setActiveWindow(m_window.get());
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Space);
        // Universe 5 is 4 on the wire, and byte 18 is channel 1, the channel the dimmer is patched
        // to.
        const auto fullOnUniverse5 = [](const QByteArray &p) { return isArtDmx(p, 0x04) && quint8(p.at(18)) == 255; };
        QByteArray packet;
        QTRY_VERIFY_WITH_TIMEOUT(seen(m_artNet, fullOnUniverse5, packet), 5000);

        // The DMX dock on universe 5.
        auto *dock = m_window->findChild<DmxSheetWidget *>(QStringLiteral("dmxWidget"));
        QVERIFY(dock);
        dock->form()->spinBoxuniverse->setValue(5);
        // The first cell is channel 1 of the universe chosen just above. It is polled because the
        // sheet may refresh later than the frame goes out.
        QTRY_COMPARE(dock->cells().first()->form()->LightValueLabel->text(), QStringLiteral("255"));

        // Under the window's style sheet the values are painted red.
        QVERIFY(!qApp->styleSheet().isEmpty());
        // Takes the cell of the raised channel and its neighbour, so the colour is checked on
        // both. A few close pixels are enough, as thin, smoothed digits hold little pure red.
        for (LightChanel *cell : {dock->cells().at(0), dock->cells().at(1)}) {
            QVERIFY2(pixelsNear(cell, QColor(255, 0, 0)) >= 3,
                     qPrintable(cell->form()->LightValueLabel->text()));
        }
    }
};

ORV_TEST_MAIN(TestDmxPreferencesEndToEnd)
#include "tst_dmxpreferencesendtoend.moc"
