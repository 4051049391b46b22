/*
 * Drives the light preferences page and its interface dialog without showing a modal window. Page
 * builds a real interface manager filled with chosen descriptors and puts the window on it;
 * Dialogs replaces message boxes, dialog execution and the colour choice with recorded or scripted
 * answers. A test typically prepares the manager, acts through a button or a public method, then
 * checks the table, the manager and the recorded boxes. A Dialogs object has to exist before the
 * action that opens a dialog, and the settings group used here is emptied before each test.
 */
#include "OrvTest.h"

#include "FakeDmxInterface.h"
#include "FakeTranslator.h"
#include "core/WindowDialogs.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/output/DmxInterfaceTypes.h"
#include "light/render/LightController.h"
#include "lightwindows/preferences/LightPreferencesWindow.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <optional>

// Lets a descriptor travel in a QVariant, which addColumn and QFETCH need for the data tables
// below.
Q_DECLARE_METATYPE(DmxInterfaceDescriptor)

namespace {

using Orvalis::Light::LightController;

// A descriptor as the manager would list it; the tests change the fields
// that matter to them.
DmxInterfaceDescriptor descriptor(const QString &id, int protocol, int origin, bool available)
{
    DmxInterfaceDescriptor d;
    d.id = id;
    d.name = id;
    d.protocolType = protocol;
    d.origin = origin;
    d.available = available;
    // Output is the only direction by default, and the expected rows show such a direction combo
    // box as disabled. Tests that need a choice of directions replace this list.
    d.supportedDirections = {0};
    return d;
}

// Starting point for most of the removal tests: disabled, not available and known only from saved
// settings. Changing one field at a time then shows which condition blocks removal.
DmxInterfaceDescriptor savedMissingUsb(const QString &id)
{
    DmxInterfaceDescriptor d = descriptor(id, int(DmxProtocol::OpenDmxUsb), int(DmxInterfaceOrigin::SavedMissing),
                                          false);
    d.model = QStringLiteral("Enttec Open DMX USB");
    d.statusText = QStringLiteral("Saved");
    return d;
}

// Unlike a saved missing interface this one is available, but it still waits for the operator's
// confirmation.
DmxInterfaceDescriptor candidate(const QString &id)
{
    DmxInterfaceDescriptor d =
        descriptor(id, int(DmxProtocol::OpenDmxCandidate), int(DmxInterfaceOrigin::Candidate), true);
    d.requiresConfirmation = true;
    d.statusText = QStringLiteral("Detected");
    return d;
}

// A real manager without any interface, its serial discovery empty and its
// reconnection timer stopped, and the page on it.
struct Page
{
    // Declared before the window so that it is destroyed after it; the window works on a pointer
    // to this manager.
    DmxInterfaceManager manager;
    std::unique_ptr<LightPreferencesWindow> window;

    // The descriptors are stored before the window is built, so its first filling of the table
    // already shows them and no change signal is needed.
    explicit Page(const QList<DmxInterfaceDescriptor> &descriptors = {})
    {
        // An empty port list keeps the serial ports of the machine running the tests out of the
        // table, whose rows are counted exactly.
        manager.setSerialPortsForTesting({});
        manager.clearInterfaceState();
        for (const DmxInterfaceDescriptor &d : descriptors)
            manager.storeDescriptor(d);
        stopReconnection();
        window = std::make_unique<LightPreferencesWindow>(&manager);
    }
    // Stops the timers that are direct children of the manager. Some tests call it again after
    // adding an interface, so that a timer running by then cannot change the state under them.
    void stopReconnection()
    {
        for (QTimer *timer : manager.findChildren<QTimer *>(Qt::FindDirectChildrenOnly))
            timer->stop();
    }
    QTableWidget *table() const { return window->findChild<QTableWidget *>(QStringLiteral("interfacesTable")); }
    QPushButton *button(const char *name) const { return window->findChild<QPushButton *>(QLatin1String(name)); }
    // Recognises the summary by its word wrap, as no object name is used for it. Another wrapped
    // label found earlier in the window would be returned instead.
    QLabel *summary() const
    {
        for (QLabel *label : window->findChildren<QLabel *>()) {
            if (label->wordWrap())
                return label;
        }
        return nullptr;
    }
    // Columns 4 and 5 hold cell widgets rather than items, so they need their own accessors. The
    // result is null when the cell has no combo box.
    QComboBox *directionCombo(int row) const { return qobject_cast<QComboBox *>(table()->cellWidget(row, 4)); }
    // The check box sits inside a holder widget, hence the search among its children. Tests fetch
    // it again after a change instead of keeping the pointer, because a rebuilt table may hold a
    // new box.
    QCheckBox *enabledBox(int row) const
    {
        QWidget *holder = table()->cellWidget(row, 5);
        return holder ? holder->findChild<QCheckBox *>() : nullptr;
    }
    // Returns a copy taken at the time of the call, so a test has to call it again to see a later
    // change. An unknown id gives an empty optional, which the removal tests use to check that an
    // interface is gone.
    std::optional<DmxInterfaceDescriptor> find(const QString &id) const
    {
        for (const DmxInterfaceDescriptor &d : manager.interfaces()) {
            if (d.id == id)
                return d;
        }
        return std::nullopt;
    }
};

// The twelve cells of a row as text; the direction cell as its items (the
// current one in brackets) and "off" when disabled, the enable cell as
// "[x]" or "[ ]" and "off" when disabled.
QStringList rowCells(const Page &page, int row)
{
    QStringList cells;
    // The column numbers follow the header order checked in pageTexts(), from the name at 0 to the
    // refresh rate at 11.
    for (int column = 0; column < 12; ++column) {
        if (column == 4) {
            QComboBox *combo = page.directionCombo(row);
            QStringList items;
            // With Output and Input offered and Input current, this gives "Output|[Input]"; " off"
            // is added after the last item if the box is disabled.
            for (int i = 0; i < combo->count(); ++i)
                items.append(i == combo->currentIndex() ? "[" + combo->itemText(i) + "]" : combo->itemText(i));
            cells.append(items.join('|') + (combo->isEnabled() ? "" : " off"));
        } else if (column == 5) {
            QCheckBox *box = page.enabledBox(row);
            cells.append(QString(box->isChecked() ? "[x]" : "[ ]") + (box->isEnabled() ? "" : " off"));
        } else {
            cells.append(page.table()->item(row, column)->text());
        }
    }
    return cells;
}

// Answers every message box and records it; the own dialogs go to onExec
// and the colour choice to onColor.
struct Dialogs
{
    QList<WindowDialog> boxes;
    // No is the default, so a test has to ask for a confirmation explicitly before anything is
    // removed.
    QMessageBox::StandardButton answer = QMessageBox::No;
    std::function<int(QDialog *)> onExec;
    std::function<QColor(const QColor &, const QString &)> onColor;

    // The hooks are global and capture this object, so a test keeps one Dialogs alive on its stack
    // while it acts. Each hook reads its answer when called, which lets a test set answer, onExec
    // or onColor after construction.
    Dialogs()
    {
        WindowDialogs::setHook([this](const WindowDialog &dialog) {
            boxes.append(dialog);
            return answer;
        });
        // A dialog for which the test gives no script counts as cancelled.
        WindowDialogs::setExecHook([this](QDialog *dialog) { return onExec ? onExec(dialog) : int(QDialog::Rejected); });
        WindowDialogs::setColorHook([this](const QColor &initial, const QString &title) {
            // An invalid colour means that the colour choice was cancelled.
            return onColor ? onColor(initial, title) : QColor();
        });
    }
    // The hooks hold a pointer to this object and must be gone before it is, or the next dialog
    // would call into a dead one.
    ~Dialogs()
    {
        WindowDialogs::setHook(nullptr);
        WindowDialogs::setExecHook(nullptr);
        WindowDialogs::setColorHook(nullptr);
    }
    // A copy would leave the hooks pointing at the first object, and its destructor would remove
    // them while the other is still in use.
    Dialogs(const Dialogs &) = delete;
    Dialogs &operator=(const Dialogs &) = delete;
};

// Finds a dialog's editor by object name and type. A missing one is logged by name, so that a
// failing test points to the renamed or absent editor.
template<typename T>
T *editor(QDialog *dialog, const char *name)
{
    T *found = dialog->findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning("no editor %s", name);
    return found;
}

QStringList itemTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

// Selects by the item's data and not by its position: the dialog lists Virtual, ArtNet, sACN,
// OpenDMX, Enttec Pro, so protocol 3 is the second item. A value that is not offered gives index
// -1 and leaves the combo box without a current item.
void choose(QComboBox *combo, int data)
{
    combo->setCurrentIndex(combo->findData(data));
}

} // namespace

class TestLightPreferences : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, so a dimmer or colour stored by one case
    // cannot become the starting value of the next.
    void init() { QSettings().remove(QStringLiteral("Light")); }

    // --- Interfaces table ---------------------------------------------

    void interfaceRows_data()
    {
        QTest::addColumn<DmxInterfaceDescriptor>("d");
        QTest::addColumn<QStringList>("cells");

        // Fills every field that has a fallback, so this row shows which source wins: the
        // description over the model and the serial number over the serial port.
        DmxInterfaceDescriptor network =
            descriptor("artnet:a", int(DmxProtocol::ArtNet), int(DmxInterfaceOrigin::NetworkConfigured), true);
        network.name = QStringLiteral("Node");
        network.model = QStringLiteral("ArtNet");
        network.description = QStringLiteral("Stage node");
        network.manufacturer = QStringLiteral("Maker");
        // Above the largest universe shown; the cell is expected to read 32768.
        network.universe = 40000;
        network.enabled = true;
        network.targetAddress = QStringLiteral("127.0.0.1");
        network.targetPort = 6454;
        network.serialNumber = QStringLiteral("SN1");
        network.targetSerialPort = QStringLiteral("ttyX");
        network.refreshRate = 30;
        network.statusText = QStringLiteral("Open");
        QTest::newRow("network") << network
                                 << QStringList{"Node", "ArtNet", "Stage node", "Maker", "[Output] off", "[x]",
                                                "32768", "Open", "127.0.0.1", "6454", "SN1", "30"};

        // The opposite of the row above: with the preferred fields empty, the cells fall back to
        // the id for the name, the model for the description and the serial port for the serial
        // number. Refresh 0 shows as 40 and universe 0 as 1.
        DmxInterfaceDescriptor bare = descriptor("virtual:b", int(DmxProtocol::Virtual),
                                                 int(DmxInterfaceOrigin::Virtual), true);
        bare.name.clear();
        bare.model = QStringLiteral("Virtual");
        bare.targetSerialPort = QStringLiteral("ttyUSB3");
        bare.refreshRate = 0;
        bare.universe = 0;
        QTest::newRow("empty name, description, serial; refresh 0")
            << bare
            << QStringList{"virtual:b", "Virtual", "Virtual", "", "[Output] off", "[ ]", "1", "", "", "0", "ttyUSB3",
                           "40"};

        // The stored status "Saved" is replaced by "Deconnectee", and the enable box cannot be
        // used while the interface is missing.
        QTest::newRow("saved missing usb")
            << savedMissingUsb("serial:gone")
            << QStringList{"serial:gone", "OpenDmxUsb", "Enttec Open DMX USB", "", "[Output] off", "[ ] off", "1",
                           "Deconnectee", "", "0", "", "40"};

        // The request for confirmation is appended to the status the descriptor already has.
        QTest::newRow("candidate") << candidate("serial:cand")
                                   << QStringList{"serial:cand", "OpenDmxCandidate", "", "", "[Output] off", "[ ] off",
                                                  "1", "Detected - Confirmation requise", "", "0", "", "40"};
        DmxInterfaceDescriptor silent = candidate("serial:quiet");
        // Without a status, the request stands alone, with no leading " - ".
        silent.statusText.clear();
        QTest::newRow("candidate without status")
            << silent
            << QStringList{"serial:quiet", "OpenDmxCandidate", "", "", "[Output] off", "[ ] off", "1",
                           "Confirmation requise", "", "0", "", "40"};

        DmxInterfaceDescriptor unconfirmed5 = candidate("serial:five");
        // The same protocol without the pending confirmation: its name becomes "Unknown", the
        // request disappears, and the enable box stays disabled.
        unconfirmed5.requiresConfirmation = false;
        QTest::newRow("protocol 5 not awaiting confirmation")
            << unconfirmed5
            << QStringList{"serial:five", "Unknown", "", "", "[Output] off", "[ ] off", "1", "Detected", "", "0", "",
                           "40"};

        DmxInterfaceDescriptor pro = descriptor("serial:pro", int(DmxProtocol::EnttecPro),
                                                int(DmxInterfaceOrigin::Detected), true);
        // Listed as Input, Output on purpose: the combo box is expected in the order Output, Input
        // whatever the order of the list, with the current mode still selected.
        pro.supportedDirections = {1, 0};
        pro.directionMode = 1;
        QTest::newRow("two directions") << pro
                                        << QStringList{"serial:pro", "EnttecPro", "", "", "Output|[Input]", "[ ]",
                                                       "1", "", "", "0", "", "40"};
        pro.supportedDirections = {0, 1, 2};
        // Mode 7 is not among the supported directions 0, 1 and 2, so the first item becomes the
        // current one.
        pro.directionMode = 7;
        QTest::newRow("direction not supported shows the first")
            << pro
            << QStringList{"serial:pro", "EnttecPro", "", "", "[Output]|Input|Input+Output", "[ ]", "1", "", "", "0",
                           "", "40"};
    }
    void interfaceRows()
    {
        QFETCH(DmxInterfaceDescriptor, d);
        QFETCH(QStringList, cells);
        Page page({d});
        QCOMPARE(page.table()->rowCount(), 1);
        QCOMPARE(rowCells(page, 0), cells);
        // The row's id is kept in the first cell's user role, apart from the shown name, so a
        // renamed or unnamed interface can still be identified.
        QCOMPARE(page.table()->item(0, 0)->data(Qt::UserRole).toString(), d.id);
        QCOMPARE(page.window->selectedInterfaceId(0), d.id);
        QCOMPARE(page.summary()->text(), QStringLiteral("1 interface(s) DMX configurée(s)."));
        // Universe, port and refresh rate, the numeric columns, are centred.
        for (int column : {6, 9, 11})
            QCOMPARE(page.table()->item(0, column)->textAlignment(), int(Qt::AlignCenter));
    }

    void emptyManagerShowsNoRows()
    {
        Page page;
        QCOMPARE(page.table()->rowCount(), 0);
        QCOMPARE(page.summary()->text(), QStringLiteral("0 interface(s) DMX configurée(s)."));
        // Asking for a row that does not exist, 0 in an empty table or -1 for no current row,
        // gives an empty id.
        QCOMPARE(page.window->selectedInterfaceId(0), QString());
        QCOMPARE(page.window->selectedInterfaceId(-1), QString());
    }

    // A saved USB interface that is not plugged in is red on every item,
    // with the absent tooltip; others carry their status in the tooltip.
    void missingRowsAreMarked()
    {
        // An available interface as second row, with an error set, to show that the red marking
        // depends on being absent and not on having an error.
        DmxInterfaceDescriptor present = descriptor("sacn:p", int(DmxProtocol::sACN),
                                                    int(DmxInterfaceOrigin::NetworkConfigured), true);
        present.lastError = QStringLiteral("boom");
        Page page({savedMissingUsb("serial:gone"), present});
        const QString absent = QStringLiteral("Interface DMX USB absente. Reconnectez-la puis cliquez sur Rescan.");
        for (int column = 0; column < 12; ++column) {
            QTableWidgetItem *item = page.table()->item(0, column);
            // Direction and enable box are cell widgets; there is no item to colour, and the loop
            // must not read one.
            if (column == 4 || column == 5) {
                QVERIFY(!item);
                continue;
            }
            QCOMPARE(item->foreground().color(), QColor("#9f1d1d"));
            QCOMPARE(item->background().color(), QColor("#fdecec"));
            QCOMPARE(item->toolTip(), absent);
            // No brush means that the row of the present interface keeps the table's own
            // background.
            QCOMPARE(page.table()->item(1, column)->background().style(), Qt::NoBrush);
        }
        // The state cell explains itself with availability, origin and last error, one per line.
        QCOMPARE(page.table()->item(1, 7)->toolTip(),
                 QStringLiteral("available=true\nsource=NetworkConfigured\nerror=boom"));
        QCOMPARE(page.table()->item(1, 0)->toolTip(), QStringLiteral("sacn:p"));
        QCOMPARE(page.summary()->text(), QStringLiteral("2 interface(s) DMX configurée(s)."));
    }

    // The table follows the manager's changes by itself.
    void managerChangesRebuildTheTable()
    {
        Page page;
        page.manager.storeDescriptor(savedMissingUsb("serial:a"));
        // The signal is sent by hand after the descriptor is stored directly. The rename below has
        // no such help, so the manager has to announce that change itself.
        emit page.manager.interfacesChanged();
        QCOMPARE(page.table()->rowCount(), 1);
        page.manager.setInterfaceName(QStringLiteral("serial:a"), QStringLiteral("Dongle"));
        QCOMPARE(page.table()->item(0, 0)->text(), QStringLiteral("Dongle"));
    }

    // Together the rows give the rule: an interface can be removed when it is a candidate or a
    // saved missing USB one, is disabled, and has no runtime object. Nearly every refused row
    // starts from a removable interface and breaks one condition.
    void removeButtonState_data()
    {
        QTest::addColumn<DmxInterfaceDescriptor>("d");
        QTest::addColumn<bool>("runtime");
        QTest::addColumn<bool>("removable");
        QTest::newRow("saved missing open dmx") << savedMissingUsb("serial:a") << false << true;
        DmxInterfaceDescriptor pro = savedMissingUsb("serial:pro");
        pro.protocolType = int(DmxProtocol::EnttecPro);
        QTest::newRow("saved missing usb pro") << pro << false << true;
        QTest::newRow("candidate") << candidate("serial:c") << false << true;
        DmxInterfaceDescriptor virtualOne = savedMissingUsb("virtual:v");
        // Only the protocol changes here and in the two rows after it; origin and availability
        // remain those of a saved missing interface, so the refusal comes from the protocol alone.
        virtualOne.protocolType = int(DmxProtocol::Virtual);
        QTest::newRow("virtual") << virtualOne << false << false;
        DmxInterfaceDescriptor artnet = savedMissingUsb("artnet:x");
        artnet.protocolType = int(DmxProtocol::ArtNet);
        QTest::newRow("artnet") << artnet << false << false;
        DmxInterfaceDescriptor sacn = savedMissingUsb("sacn:x");
        sacn.protocolType = int(DmxProtocol::sACN);
        QTest::newRow("sacn") << sacn << false << false;
        DmxInterfaceDescriptor enabled = savedMissingUsb("serial:on");
        enabled.enabled = true;
        QTest::newRow("enabled") << enabled << false << false;
        // The descriptor is the same as in the removable rows; the difference is the interface
        // object that the test adds to the manager.
        QTest::newRow("with a runtime object") << savedMissingUsb("serial:live") << true << false;
        DmxInterfaceDescriptor detected = savedMissingUsb("serial:here");
        detected.origin = int(DmxInterfaceOrigin::Detected);
        detected.available = true;
        QTest::newRow("detected, not saved missing") << detected << false << false;
    }
    void removeButtonState()
    {
        QFETCH(DmxInterfaceDescriptor, d);
        QFETCH(bool, runtime);
        QFETCH(bool, removable);
        Page page({d});
        // Gives the stored descriptor a live interface with the same id, so the manager knows it
        // both as a record and as a runtime object.
        if (runtime)
            page.manager.addInterface(new FakeDmxInterface(d, &page.manager));
        // The button is still enabled on a fresh page with no current row; its state is expected
        // to follow the interface once a row is chosen.
        QVERIFY(page.button("removeInterfaceButton")->isEnabled()); // nothing chosen yet
        page.table()->setCurrentCell(0, 0);
        QCOMPARE(page.button("removeInterfaceButton")->isEnabled(), removable);
        QVERIFY(page.button("editInterfaceButton")->isEnabled());
        // Closing needs a runtime object, so this button follows that column of the data and not
        // the removable one.
        QCOMPARE(page.button("closeButton")->isEnabled(), runtime);

        // Asked anyway, the action refuses the same rows.
        Dialogs dialogs;
        dialogs.answer = QMessageBox::Yes;
        // Called directly, this bypasses the disabled button, so the method has to check the
        // conditions itself.
        page.window->removeSelectedInterface();
        QCOMPARE(page.find(d.id).has_value(), !removable);
        // A refused removal asks nothing: the check comes before the confirmation box.
        QCOMPARE(dialogs.boxes.size(), removable ? 1 : 0);
    }

    // The row that becomes current is the one that moves into the removed place, or the new last
    // row when the last was removed: removing row 2 of three gives row 1, removing row 1 keeps 1.
    // An emptied table gives -1, and answering No leaves everything as it was.
    void removeKeepsAUsefulCurrentRow_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<int>("currentAfter");
        QTest::newRow("last of three") << 3 << 2 << QMessageBox::Yes << 2 << 1;
        QTest::newRow("first of three") << 3 << 0 << QMessageBox::Yes << 2 << 0;
        QTest::newRow("middle of three") << 3 << 1 << QMessageBox::Yes << 2 << 1;
        QTest::newRow("only row") << 1 << 0 << QMessageBox::Yes << 0 << -1;
        QTest::newRow("answered no") << 3 << 2 << QMessageBox::No << 3 << 2;
    }
    void removeKeepsAUsefulCurrentRow()
    {
        QFETCH(int, rows);
        QFETCH(int, removed);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(int, rowsAfter);
        QFETCH(int, currentAfter);
        QList<DmxInterfaceDescriptor> list;
        for (int i = 0; i < rows; ++i)
            list.append(savedMissingUsb(QStringLiteral("serial:%1").arg(i)));
        Page page(list);
        Dialogs dialogs;
        dialogs.answer = answer;
        // Removal acts on the current row, so it has to be set before the click.
        page.table()->setCurrentCell(removed, 0);
        page.button("removeInterfaceButton")->click();

        QCOMPARE(dialogs.boxes.size(), 1);
        const WindowDialog &box = dialogs.boxes.first();
        QCOMPARE(box.title, QStringLiteral("Supprimer l'interface DMX"));
        QCOMPARE(box.text, QStringLiteral("Voulez-vous supprimer cette interface enregistree ?\nCette action "
                                          "supprimera sa configuration sauvegardee."));
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        // No is the preselected answer, so pressing Enter by reflex does not delete the saved
        // configuration.
        QCOMPARE(box.defaultButton, QMessageBox::No);

        QCOMPARE(page.table()->rowCount(), rowsAfter);
        QCOMPARE(page.table()->currentRow(), currentAfter);
        // The selection has to move along with the current row: a current row without any selected
        // cell would fail here.
        QCOMPARE(page.table()->selectedItems().isEmpty(), currentAfter < 0);
        QCOMPARE(page.find(QStringLiteral("serial:%1").arg(removed)).has_value(), answer != QMessageBox::Yes);
        // The interfaces in this list are all removable, so the button must stay usable for the
        // next removal.
        if (currentAfter >= 0)
            QVERIFY(page.button("removeInterfaceButton")->isEnabled());
    }

    // After a removal the buttons follow the interface now current, even
    // when its row keeps the removed one's index.
    void removalRecomputesTheButtons()
    {
        DmxInterfaceDescriptor enabled = savedMissingUsb(QStringLiteral("serial:2"));
        // Being enabled makes serial:2 the one interface in this list that cannot be removed.
        enabled.enabled = true;
        Page page({savedMissingUsb(QStringLiteral("serial:0")), savedMissingUsb(QStringLiteral("serial:1")), enabled});
        Dialogs dialogs;
        dialogs.answer = QMessageBox::Yes;
        // Removing row 1 moves serial:2 from row 2 up to row 1. The current index is 1 before and
        // after, so an update made only when the index changes would leave the button enabled for
        // an interface that cannot be removed.
        page.table()->setCurrentCell(1, 0);
        QVERIFY(page.button("removeInterfaceButton")->isEnabled());
        page.window->removeSelectedInterface();
        QCOMPARE(page.table()->currentRow(), 1);
        QCOMPARE(page.window->selectedInterfaceId(1), QStringLiteral("serial:2"));
        QVERIFY(!page.button("removeInterfaceButton")->isEnabled());

        // With the last row gone nothing is current, and both buttons have to be disabled rather
        // than keep the state of the removed interface.
        Page single({savedMissingUsb(QStringLiteral("serial:0"))});
        single.table()->setCurrentCell(0, 0);
        single.window->removeSelectedInterface();
        QVERIFY(!single.button("removeInterfaceButton")->isEnabled());
        QVERIFY(!single.button("editInterfaceButton")->isEnabled());
    }

    // Enabling an interface that is not there warns and changes nothing;
    // a present one is enabled in the manager.
    void enableBox()
    {
        DmxInterfaceDescriptor absent = savedMissingUsb("serial:gone");
        // The origin becomes Detected while available stays false, because a saved missing row
        // shows its enable box disabled.
        absent.origin = int(DmxInterfaceOrigin::Detected);
        // The surrounding blanks must not reach the message, which is expected to name "Dongle".
        absent.name = QStringLiteral("  Dongle ");
        DmxInterfaceDescriptor present = FakeDmxInterface::descriptorFor(QStringLiteral("virtual:p"));
        present.enabled = false;
        present.supportedDirections = {0};
        Page page({absent});
        // The second interface needs a runtime object behind it, since enabling it is expected to
        // succeed.
        page.manager.addInterface(new FakeDmxInterface(present, &page.manager));
        page.stopReconnection();
        Dialogs dialogs;

        QCOMPARE(page.table()->rowCount(), 2);
        // setChecked() emits toggled just as a click on the box does, so the page reacts as it
        // would to the operator.
        page.enabledBox(0)->setChecked(true);
        // The box is read from the table again: the refused tick has to be taken back in what the
        // operator now sees.
        QVERIFY(!page.enabledBox(0)->isChecked());
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().title, QStringLiteral("Interface DMX USB absente"));
        QCOMPARE(dialogs.boxes.first().text,
                 QStringLiteral("Impossible d'activer Dongle.\nL'interface n'est pas branchee ou n'est plus "
                                "detectee.\n\nReconnectez-la puis cliquez sur Rescan."));
        QVERIFY(!page.find(QStringLiteral("serial:gone"))->enabled);

        page.enabledBox(1)->setChecked(true);
        // The count is still 1, so enabling the present interface added no warning.
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(page.find(QStringLiteral("virtual:p"))->enabled);
        QVERIFY(page.enabledBox(1)->isChecked());
    }

    // The message names the interface by its trimmed name, then by its id when the name is blank,
    // and by a general phrase when both are empty.
    void unavailableMessage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("shown");
        QTest::newRow("name") << " Dongle " << "serial:1" << "Impossible d'activer Dongle.";
        QTest::newRow("id when no name") << "  " << "serial:1" << "Impossible d'activer serial:1.";
        QTest::newRow("neither") << "" << "" << "Impossible d'activer cette interface DMX USB.";
    }
    void unavailableMessage()
    {
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(QString, shown);
        // The message depends on the descriptor alone, so no page or manager is needed.
        DmxInterfaceDescriptor d;
        d.name = name;
        d.id = id;
        QCOMPARE(LightPreferencesWindow::interfaceUnavailableMessage(d),
                 shown + "\nL'interface n'est pas branchee ou n'est plus detectee.\n\nReconnectez-la puis cliquez sur "
                         "Rescan.");
    }

    // A new direction reaches the manager once; the current one is ignored.
    void directionCombo()
    {
        DmxInterfaceDescriptor pro = descriptor("serial:pro", int(DmxProtocol::EnttecPro),
                                                int(DmxInterfaceOrigin::Detected), true);
        pro.supportedDirections = {0, 1};
        Page page({pro});
        QSignalSpy changes(&page.manager, &DmxInterfaceManager::interfacesChanged);
        QComboBox *combo = page.directionCombo(0);
        // Emitted by hand, because setCurrentIndex() with the index already current emits nothing
        // and the page's own check would never be reached.
        emit combo->currentIndexChanged(combo->currentIndex()); // the direction already set
        QVERIFY(changes.isEmpty());
        QCOMPARE(page.find(pro.id)->directionMode, 0);

        combo->setCurrentIndex(1);
        QCOMPARE(page.find(pro.id)->directionMode, 1);
        QVERIFY(!changes.isEmpty());
        // The combo box is looked up again, since the manager's change signal makes the page
        // rebuild its table.
        QCOMPARE(page.directionCombo(0)->currentData().toInt(), 1);
    }

    void staticCombos()
    {
        QComboBox directions;
        LightPreferencesWindow::fillDirectionCombo(&directions);
        QCOMPARE(itemTexts(&directions), (QStringList{"Output", "Input", "Input+Output"}));
        QComboBox protocols;
        LightPreferencesWindow::fillProtocolCombo(&protocols);
        QCOMPARE(itemTexts(&protocols), (QStringList{"Virtual", "Open DMX USB", "Enttec Pro", "ArtNet", "sACN"}));
        // In this list a protocol's number equals its position. The dialog's list is ordered
        // differently, which is why the tests there select by data.
        for (int i = 0; i < protocols.count(); ++i)
            QCOMPARE(protocols.itemData(i).toInt(), i);
        // A null combo box is accepted; these calls only have to return.
        LightPreferencesWindow::fillDirectionCombo(nullptr);
        LightPreferencesWindow::fillProtocolCombo(nullptr);
    }

    // --- Interface dialog ----------------------------------------------

    void addWithDefaults()
    {
        Page page;
        Dialogs dialogs;
        QString title;
        // Accepts without touching an editor, so whatever ends up in the manager comes from the
        // dialog's starting values.
        dialogs.onExec = [&title](QDialog *dialog) {
            title = dialog->windowTitle();
            return int(QDialog::Accepted);
        };
        page.button("addInterfaceButton")->click();
        QCOMPARE(title, QStringLiteral("Ajouter interface DMX"));

        const QList<DmxInterfaceDescriptor> list = page.manager.interfaces();
        QCOMPARE(list.size(), 1);
        const DmxInterfaceDescriptor d = list.first();
        QVERIFY(d.id.startsWith(QStringLiteral("virtual:")));
        // "virtual:" is 8 characters long; what follows has to be a UUID written without braces.
        const QString uuid = d.id.mid(8);
        QVERIFY(!uuid.contains('{') && !uuid.contains('}'));
        QVERIFY(!QUuid::fromString(uuid).isNull());
        QCOMPARE(d.name, QStringLiteral("Nouvelle interface"));
        QCOMPARE(d.statusText, QStringLiteral("Configured"));
        QCOMPARE(d.origin, int(DmxInterfaceOrigin::Virtual));
        QCOMPARE(d.protocolType, 0);
        // A virtual interface is connected as soon as it is added, unlike the network ones in the
        // next test.
        QVERIFY(d.connected);
        QVERIFY(d.enabled);
        QCOMPARE(d.universe, 1);
        QVERIFY(page.manager.interfaceForId(d.id));

        // Adding an interface also creates its output route. Universe 1 is the first one and maps
        // to net 0, subnet 0, universe 0.
        const QList<DmxUniverseRoute> routes = page.manager.routesForInterface(d.id);
        QCOMPARE(routes.size(), 1);
        QCOMPARE(routes.first().universe, 1);
        QCOMPARE(routes.first().artNetNet, 0);
        QCOMPARE(routes.first().artNetSubnet, 0);
        QCOMPARE(routes.first().artNetUniverse, 0);
        QCOMPARE(routes.first().mode, QStringLiteral("Output"));
        QVERIFY(routes.first().enabled);
        QCOMPARE(page.table()->rowCount(), 1);
    }

    // The expected address is universe - 1 split into net (256s), subnet (16s) and universe
    // (rest). Universe 20 gives 19 = 1 * 16 + 3, so 0, 1, 3; universe 300 gives 299 = 1 * 256 + 2
    // * 16 + 11, so 1, 2, 11. A port of 0 is replaced by the protocol's own, while 7000 is kept.
    void addNetworkInterface_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("universe");
        QTest::addColumn<int>("port"); // typed before the protocol is chosen
        QTest::addColumn<QString>("idPrefix");
        QTest::addColumn<int>("storedPort");
        QTest::addColumn<QList<int>>("address");
        QTest::newRow("art-net on universe 20") << 3 << 20 << 6454 << "artnet:" << 6454 << QList<int>{0, 1, 3};
        QTest::newRow("art-net, port 0") << 3 << 1 << 0 << "artnet:" << 6454 << QList<int>{0, 0, 0};
        QTest::newRow("sacn, port 0") << 4 << 300 << 0 << "sacn:" << 5568 << QList<int>{1, 2, 11};
        QTest::newRow("sacn, own port") << 4 << 16 << 7000 << "sacn:" << 7000 << QList<int>{0, 0, 15};
    }
    void addNetworkInterface()
    {
        QFETCH(int, protocol);
        QFETCH(int, universe);
        QFETCH(int, port);
        QFETCH(QString, idPrefix);
        QFETCH(int, storedPort);
        QFETCH(QList<int>, address);
        Page page;
        Dialogs dialogs;
        dialogs.onExec = [&](QDialog *dialog) {
            // The port is set before the protocol because choosing a protocol is what replaces a
            // 0. In the reverse order the 0 would be entered after that step.
            editor<QSpinBox>(dialog, "targetPortSpin")->setValue(port);
            choose(editor<QComboBox>(dialog, "protocolCombo"), protocol);
            editor<QSpinBox>(dialog, "universeSpin")->setValue(universe);
            editor<QLineEdit>(dialog, "nameEdit")->setText(QStringLiteral("  Node  "));
            return int(QDialog::Accepted);
        };
        page.window->addNewInterface();
        const QList<DmxInterfaceDescriptor> list = page.manager.interfaces();
        QCOMPARE(list.size(), 1);
        const DmxInterfaceDescriptor d = list.first();
        QVERIFY(d.id.startsWith(idPrefix));
        QCOMPARE(d.name, QStringLiteral("Node"));
        QCOMPARE(d.protocolType, protocol);
        QCOMPARE(d.origin, int(DmxInterfaceOrigin::NetworkConfigured));
        // The data rows use protocols 3 and 4 only, so this requires that a network interface is
        // not connected right after being added.
        QVERIFY(!d.connected || protocol == 0);
        QCOMPARE(d.targetAddress, QStringLiteral("127.0.0.1"));
        QCOMPARE(int(d.targetPort), storedPort);
        QCOMPARE(d.universe, universe);
        const QList<DmxUniverseRoute> routes = page.manager.routesForInterface(d.id);
        QCOMPARE(routes.size(), 1);
        QCOMPARE(routes.first().universe, universe);
        // The list order is net, subnet, universe, as in the data table.
        QCOMPARE((QList<int>{routes.first().artNetNet, routes.first().artNetSubnet, routes.first().artNetUniverse}),
                 address);
        // The row offers the protocol's direction.
        QComboBox *direction = page.directionCombo(0);
        QVERIFY(direction);
        QCOMPARE(direction->count(), 1);
        QCOMPARE(direction->currentData().toInt(), 0);
    }

    void cancelledAddAddsNothing()
    {
        Page page;
        Dialogs dialogs;
        // Created after the page, so only saves made from here on are counted.
        QSignalSpy saved(&page.manager, &DmxInterfaceManager::settingsSaved);
        // No script is set, so the dialog hook answers Rejected.
        page.window->addNewInterface();
        QVERIFY(page.manager.interfaces().isEmpty());
        QVERIFY(page.manager.routes().isEmpty());
        QCOMPARE(saved.count(), 0);
    }

    // The editors follow the protocol chosen.
    void dialogFieldsFollowTheProtocol()
    {
        Dialogs dialogs;
        QStringList seen;
        dialogs.onExec = [&seen](QDialog *dialog) {
            auto *protocol = editor<QComboBox>(dialog, "protocolCombo");
            auto *index = editor<QSpinBox>(dialog, "outputIndexSpin");
            auto *address = editor<QLineEdit>(dialog, "targetAddressEdit");
            auto *port = editor<QSpinBox>(dialog, "targetPortSpin");
            auto *serial = editor<QLineEdit>(dialog, "serialPortEdit");
            // Writes all four editors as one line, with " off" after each disabled one, so a
            // failed comparison shows the whole form at that step.
            const auto state = [&] {
                return QStringLiteral("index %1%2 address %3%4 port %5%6 serial '%7'%8")
                    .arg(index->value())
                    .arg(index->isEnabled() ? "" : " off")
                    .arg(address->text())
                    .arg(address->isEnabled() ? "" : " off")
                    .arg(port->value())
                    .arg(port->isEnabled() ? "" : " off")
                    .arg(serial->text())
                    .arg(serial->isEnabled() ? "" : " off");
            };
            seen << itemTexts(protocol).join('|') << state();
            choose(protocol, 3);
            // Set while ArtNet is chosen: Virtual holds the index at 0, and the later steps check
            // that 7 survives a change to sACN but not a return to Virtual.
            index->setValue(7);
            seen << state();
            // With the port at 0, the next choice has to fill in sACN's own port, 5568.
            port->setValue(0);
            choose(protocol, 4);
            seen << state();
            choose(protocol, 0);
            seen << state();
            address->clear();
            serial->setText(QStringLiteral("ttyUSB0"));
            choose(protocol, 1);
            seen << state();
            choose(protocol, 3);
            seen << state();
            return int(QDialog::Rejected);
        };
        InterfaceDialogValues values;
        // The address is shown at once, but output index 5 and serial port "ttyS1" are not: the
        // dialog opens on Virtual, which shows 0 and an empty text in those disabled editors.
        values.targetAddress = QStringLiteral("10.0.0.2");
        values.outputIndex = 5;
        values.targetSerialPort = QStringLiteral("ttyS1");
        QVERIFY(!runInterfaceDialog(nullptr, QStringLiteral("t"), values, true, {}));
        QCOMPARE(seen, (QStringList{"Virtual|ArtNet|sACN|OpenDMX|Enttec Pro",
                                    "index 0 off address 10.0.0.2 port 0 serial '' off",
                                    "index 7 address 10.0.0.2 port 6454 serial '' off",
                                    "index 7 address 10.0.0.2 port 5568 serial '' off",
                                    "index 0 off address 10.0.0.2 port 5568 serial '' off",
                                    "index 0 off address  off port 5568 off serial 'ttyUSB0'",
                                    "index 0 address 127.0.0.1 port 6454 serial '' off"}));
        // Cancelled: the record is untouched.
        QCOMPARE(values.targetAddress, QStringLiteral("10.0.0.2"));
        // The dialog changed its editors many times, yet the record keeps its 5, so values are
        // written back on acceptance only.
        QCOMPARE(values.outputIndex, 5);
        QCOMPARE(values.targetSerialPort, QStringLiteral("ttyS1"));
    }

    // Choosing a network protocol takes its own port unless the operator
    // typed one; steps "pN" choose protocol N, "tN" type port N.
    void dialogPortFollowsTheChosenProtocol_data()
    {
        // After each step the shown port is noted, so "ports" has one entry for each step.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("ports");
        QTest::newRow("sacn, then art-net again") << QStringList{"p4", "p3"} << QList<int>{5568, 6454};
        QTest::newRow("art-net, sacn, art-net") << QStringList{"p3", "p4", "p3"} << QList<int>{6454, 5568, 6454};
        // Virtual leaves 5568 in place, but the dialog still knows that it filled in that number
        // itself, so choosing ArtNet next replaces it with 6454.
        QTest::newRow("through virtual") << QStringList{"p4", "p0", "p3"} << QList<int>{5568, 5568, 6454};
        QTest::newRow("through a serial protocol") << QStringList{"p4", "p1", "p3"} << QList<int>{5568, 5568, 6454};
        QTest::newRow("typed port kept") << QStringList{"p4", "t7000", "p3", "p4"} << QList<int>{5568, 7000, 7000, 7000};
        // The operator types the number already shown. It counts as typed all the same, so sACN
        // does not replace it with 5568.
        QTest::newRow("typed art-net port kept on sacn") << QStringList{"t6454", "p4"} << QList<int>{6454, 6454};
        // 0 is not kept as a typed port; the next network protocol puts its own number there.
        QTest::newRow("typed 0 takes the protocol's port") << QStringList{"p4", "t0", "p3"} << QList<int>{5568, 0, 6454};
    }
    void dialogPortFollowsTheChosenProtocol()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, ports);
        Dialogs dialogs;
        QList<int> seen;
        dialogs.onExec = [&](QDialog *dialog) {
            auto *protocol = editor<QComboBox>(dialog, "protocolCombo");
            auto *port = editor<QSpinBox>(dialog, "targetPortSpin");
            for (const QString &step : std::as_const(steps)) {
                // The letter is cut off and the rest is the number: "t7000" gives 7000.
                const int n = step.mid(1).toInt();
                if (step.startsWith('p')) {
                    choose(protocol, n);
                } else {
                    // Real key presses are needed here, since setValue(6454) on a box already
                    // showing 6454 would change nothing and could not stand for typing. Selecting
                    // everything first makes the digits replace the old number.
                    port->selectAll();
                    QTest::keyClicks(port, QString::number(n));
                }
                seen << port->value();
            }
            return int(QDialog::Accepted);
        };
        // As "Ajouter interface" opens it.
        InterfaceDialogValues values;
        values.targetAddress = QStringLiteral("127.0.0.1");
        values.targetPort = 6454;
        QVERIFY(runInterfaceDialog(nullptr, QStringLiteral("t"), values, true, {0, 3, 4, 1}));
        QCOMPARE(seen, ports);
        // The dialog was accepted, so the record has to hold the port shown last.
        QCOMPARE(values.targetPort, ports.last());
    }

    // A notice under the form says when the chosen protocol sends nothing.
    void dialogSaysWhenTheProtocolSendsNothing_data()
    {
        QTest::addColumn<int>("opensOn");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<bool>("sendsNothing");
        // Goes through the five protocols and expects the notice for sACN alone. Each row is named
        // after its protocol, so a failure tells which one.
        for (const int protocol : {0, 1, 2, 3, 4}) {
            QTest::addRow("%s chosen", qPrintable(dmxProtocolToString(protocol)))
                << 0 << protocol << (protocol == int(DmxProtocol::sACN));
        }
        // -1 leaves the combo box alone: the notice must already be there when the dialog opens,
        // without waiting for a change.
        QTest::newRow("opens on sacn") << 4 << -1 << true;
        // Leaving sACN has to hide the notice and clear its text.
        QTest::newRow("sacn, then art-net") << 4 << 3 << false;
    }
    void dialogSaysWhenTheProtocolSendsNothing()
    {
        QFETCH(int, opensOn);
        QFETCH(int, chosen);
        QFETCH(bool, sendsNothing);
        Dialogs dialogs;
        bool shown = false;
        QString text;
        dialogs.onExec = [&](QDialog *dialog) {
            if (chosen >= 0)
                choose(editor<QComboBox>(dialog, "protocolCombo"), chosen);
            auto *notice = editor<QLabel>(dialog, "protocolNotice");
            // The dialog is never put on screen here, so isVisible() would be false in any case.
            // isVisibleTo() tells whether the notice would show if the dialog did.
            shown = notice->isVisibleTo(dialog);
            text = notice->text();
            return int(QDialog::Rejected);
        };
        InterfaceDialogValues values;
        values.protocol = opensOn;
        runInterfaceDialog(nullptr, QStringLiteral("t"), values, true, {});
        QCOMPARE(shown, sendsNothing);
        QCOMPARE(text, sendsNothing ? QStringLiteral("sACN sends nothing: this version cannot send DMX with this "
                                                     "protocol. Choose ArtNet to send DMX over the network.")
                                    : QString());
    }

    void dialogReturnsTheEditedRecord()
    {
        Dialogs dialogs;
        dialogs.onExec = [](QDialog *dialog) {
            editor<QLineEdit>(dialog, "nameEdit")->setText(QStringLiteral(" Rig "));
            // The protocol is chosen before the output index is set, because the dialog starts on
            // Virtual, where the index is held at 0.
            choose(editor<QComboBox>(dialog, "protocolCombo"), 4);
            choose(editor<QComboBox>(dialog, "directionCombo"), 2);
            editor<QCheckBox>(dialog, "enabledCheck")->setChecked(false);
            // The spin box limits the value to its largest universe, so the record receives 32768.
            editor<QSpinBox>(dialog, "universeSpin")->setValue(99999); // past the range
            editor<QSpinBox>(dialog, "outputIndexSpin")->setValue(3);
            editor<QLineEdit>(dialog, "targetAddressEdit")->setText(QStringLiteral(" 127.0.0.9 "));
            // Limited the other way: the lowest refresh rate is 1.
            editor<QSpinBox>(dialog, "refreshRateSpin")->setValue(0); // below the range
            return int(QDialog::Accepted);
        };
        InterfaceDialogValues values;
        // A starting port other than 0 or a protocol's own counts as the operator's choice, so
        // switching to sACN must leave 100 in place.
        values.targetPort = 100;
        QVERIFY(runInterfaceDialog(nullptr, QStringLiteral("t"), values, true, {}));
        QCOMPARE(values.name, QStringLiteral("Rig"));
        QCOMPARE(values.protocol, 4);
        QCOMPARE(values.direction, 2);
        QVERIFY(!values.enabled);
        QCOMPARE(values.universe, 32768);
        QCOMPARE(values.outputIndex, 3);
        QCOMPARE(values.targetAddress, QStringLiteral("127.0.0.9"));
        QCOMPARE(values.targetPort, 100);
        QCOMPARE(values.refreshRate, 1);
    }

    // The direction items translate in the generic context.
    void dialogDirectionsTranslate()
    {
        // Only two of the three directions have a translation, so "Input+Output" is expected to
        // come back in its source form. The context given here has to match the one the dialog
        // uses, or none would translate.
        FakeTranslator french({{"Output", "Sortie"}, {"Input", "Entree"}}, "QObject");
        // Installed before the dialog is built, since its items take their texts at that moment.
        QCoreApplication::installTranslator(&french);
        Dialogs dialogs;
        QStringList items;
        dialogs.onExec = [&items](QDialog *dialog) {
            items = itemTexts(editor<QComboBox>(dialog, "directionCombo"));
            return int(QDialog::Rejected);
        };
        InterfaceDialogValues values;
        runInterfaceDialog(nullptr, QStringLiteral("t"), values, true, {});
        // Removed before the comparison, because a failing QCOMPARE leaves the function at once.
        QCoreApplication::removeTranslator(&french);
        QCOMPARE(items, (QStringList{"Sortie", "Entree", "Input+Output"}));
    }

    void editProtocolChoice_data()
    {
        QTest::addColumn<DmxInterfaceDescriptor>("d");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<int>("pick"); // -1 leaves the combo box alone
        QTest::addColumn<int>("protocolAfter");

        DmxInterfaceDescriptor network =
            descriptor("artnet:a", int(DmxProtocol::ArtNet), int(DmxInterfaceOrigin::NetworkConfigured), true);
        const QStringList all{"Virtual", "ArtNet", "sACN", "OpenDMX", "Enttec Pro"};
        // An ordinary interface shows its protocol in a disabled combo box; editing it cannot
        // change the protocol.
        QTest::newRow("ordinary interface") << network << all << "ArtNet" << false << -1 << 3;
        // A candidate is offered OpenDMX only, and accepting the dialog is the confirmation: its
        // protocol goes from 5 to 1.
        QTest::newRow("candidate confirmed") << candidate("serial:c") << QStringList{"OpenDMX"} << "OpenDMX" << true
                                             << -1 << 1;
        // Protocol 5 is not among the items, so the combo box shows Virtual. That is not the
        // operator's choice: accepting without touching it must keep 5, while picking sACN stores
        // 4.
        DmxInterfaceDescriptor five = candidate("serial:five");
        five.requiresConfirmation = false;
        QTest::newRow("protocol 5 without confirmation kept") << five << all << "Virtual" << true << -1 << 5;
        QTest::newRow("protocol 5 without confirmation, sACN chosen") << five << all << "Virtual" << true << 4 << 4;
    }
    void editProtocolChoice()
    {
        QFETCH(DmxInterfaceDescriptor, d);
        QFETCH(QStringList, items);
        QFETCH(QString, current);
        QFETCH(bool, editable);
        QFETCH(int, pick);
        QFETCH(int, protocolAfter);
        Page page({d});
        Dialogs dialogs;
        QStringList shownItems;
        QString shownCurrent;
        bool shownEditable = false;
        QString title;
        dialogs.onExec = [&](QDialog *dialog) {
            auto *protocol = editor<QComboBox>(dialog, "protocolCombo");
            shownItems = itemTexts(protocol);
            shownCurrent = protocol->currentText();
            shownEditable = protocol->isEnabled();
            title = dialog->windowTitle();
            // Touching the combo box only on request keeps "left alone" distinct from "chose the
            // item already shown".
            if (pick >= 0)
                choose(protocol, pick);
            return int(QDialog::Accepted);
        };
        page.table()->setCurrentCell(0, 0);
        page.button("editInterfaceButton")->click();
        QCOMPARE(title, QStringLiteral("Éditer interface DMX"));
        QCOMPARE(shownItems, items);
        QCOMPARE(shownCurrent, current);
        QCOMPARE(shownEditable, editable);
        QCOMPARE(page.find(d.id)->protocolType, protocolAfter);
    }

    // Every field goes back to the manager; an empty name shows the id.
    void editWritesEveryField()
    {
        DmxInterfaceDescriptor network =
            descriptor("artnet:a", int(DmxProtocol::ArtNet), int(DmxInterfaceOrigin::NetworkConfigured), true);
        network.targetAddress = QStringLiteral("127.0.0.1");
        network.targetPort = 6454;
        network.supportedDirections = {0};
        Page page;
        // Added with a runtime object after the page was built, so the table learns of it through
        // the manager's signal.
        page.manager.addInterface(new FakeDmxInterface(network, &page.manager));
        page.stopReconnection();
        Dialogs dialogs;
        QSignalSpy saved(&page.manager, &DmxInterfaceManager::settingsSaved);
        dialogs.onExec = [](QDialog *dialog) {
            // The empty name is stored as it is; only the table replaces it with the id, as the
            // checks below show for both places.
            editor<QLineEdit>(dialog, "nameEdit")->setText(QString());
            editor<QSpinBox>(dialog, "universeSpin")->setValue(12);
            editor<QLineEdit>(dialog, "targetAddressEdit")->setText(QStringLiteral("127.0.0.5"));
            editor<QSpinBox>(dialog, "targetPortSpin")->setValue(6455);
            editor<QSpinBox>(dialog, "refreshRateSpin")->setValue(25);
            return int(QDialog::Accepted);
        };
        page.table()->setCurrentCell(0, 0);
        page.window->editSelectedInterface();
        // A snapshot taken after the edit. The id does not change when an interface is edited, so
        // the old one still finds it.
        const DmxInterfaceDescriptor d = *page.find(network.id);
        QCOMPARE(d.name, QString());
        QCOMPARE(d.universe, 12);
        QCOMPARE(d.targetAddress, QStringLiteral("127.0.0.5"));
        QCOMPARE(int(d.targetPort), 6455);
        QCOMPARE(d.refreshRate, 25);
        QCOMPARE(d.protocolType, 3);
        // At least one save is required; how many the single field changes cause is left open.
        QVERIFY(saved.count() >= 1);
        QCOMPARE(page.table()->item(0, 0)->text(), network.id);
        QVERIFY(dialogs.boxes.isEmpty());
    }

    // Ticking "Activée" for an absent USB interface warns and stores it
    // disabled; the other edits still apply.
    void editEnablingAnAbsentInterface()
    {
        DmxInterfaceDescriptor gone = savedMissingUsb("serial:gone");
        gone.name = QStringLiteral("Dongle");
        Page page({gone});
        Dialogs dialogs;
        dialogs.onExec = [](QDialog *dialog) {
            // The interface is absent, so this tick must be refused, whereas the universe set next
            // to it has to be kept.
            editor<QCheckBox>(dialog, "enabledCheck")->setChecked(true);
            editor<QSpinBox>(dialog, "universeSpin")->setValue(3);
            return int(QDialog::Accepted);
        };
        page.table()->setCurrentCell(0, 0);
        page.window->editSelectedInterface();
        // One accepted dialog gives one warning, with the same text as the enable box in the
        // table.
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().title, QStringLiteral("Interface DMX USB absente"));
        QCOMPARE(dialogs.boxes.first().text, LightPreferencesWindow::interfaceUnavailableMessage(gone));
        const DmxInterfaceDescriptor d = *page.find(gone.id);
        QVERIFY(!d.enabled);
        QCOMPARE(d.universe, 3);
        // The manager's separate configuration is checked as well: a tick left there would
        // disagree with the descriptor.
        QVERIFY(!page.manager.interfaceConfig(gone.id).enabled);
    }

    void editWithoutSelectionDoesNothing()
    {
        Page page({savedMissingUsb("serial:a")});
        Dialogs dialogs;
        // Counts the dialogs opened. The script accepts, so a dialog opened without a selection
        // would also carry its edit through.
        int runs = 0;
        dialogs.onExec = [&runs](QDialog *) {
            ++runs;
            return int(QDialog::Accepted);
        };
        // Cell (-1, -1) clears the current cell, so there is no row to edit even though the table
        // has one.
        page.table()->setCurrentCell(-1, -1);
        page.window->editSelectedInterface();
        QCOMPARE(runs, 0);
    }

    // --- Highlight ------------------------------------------------------

    void highlightDimmer_data()
    {
        // An invalid QVariant stands for a setting that does not exist, which gives 70. A stored
        // 150 is limited to 100.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("absent") << QVariant() << 70;
        QTest::newRow("in range") << QVariant(35) << 35;
        QTest::newRow("above 100") << QVariant(150) << 100;
    }
    void highlightDimmer()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, shown);
        // The setting is written before the page is built, because the page reads it while it is
        // being set up.
        if (stored.isValid())
            QSettings().setValue(QStringLiteral("Light/highlightDefaultDimmer"), stored);
        Page page;
        auto *spin = page.window->findChild<QSpinBox *>(QStringLiteral("highlightDimmerSpin"));
        QCOMPARE(spin->value(), shown);
        QCOMPARE(spin->prefix(), QStringLiteral("Highlight dimmer: "));
        QCOMPARE(spin->suffix(), QStringLiteral(" %"));
    }

    void applyStoresTheDimmer_data()
    {
        // Both buttons are expected to do the same work: store the dimmer, save the manager's
        // settings and announce the change once.
        QTest::addColumn<QString>("button");
        QTest::newRow("Appliquer") << "applyButton";
        QTest::newRow("Sauvegarder") << "saveButton";
    }
    void applyStoresTheDimmer()
    {
        QFETCH(QString, button);
        Page page;
        QSignalSpy saved(&page.manager, &DmxInterfaceManager::settingsSaved);
        QSignalSpy preferences(LightController::instance(), &LightController::highlightPreferencesChanged);
        page.window->findChild<QSpinBox *>(QStringLiteral("highlightDimmerSpin"))->setValue(42);
        // Changing the spin box alone must not write anything; the value waits for one of the two
        // buttons.
        QVERIFY(!QSettings().contains(QStringLiteral("Light/highlightDefaultDimmer"))); // not yet
        page.window->findChild<QPushButton *>(button)->click();
        QCOMPARE(QSettings().value(QStringLiteral("Light/highlightDefaultDimmer")).toInt(), 42);
        // The controller shared by the whole program has to report the new value too, not only the
        // settings file.
        QCOMPARE(LightController::instance()->highlightDefaultDimmer(), 42);
        QCOMPARE(saved.count(), 1);
        QCOMPARE(preferences.count(), 1);
    }

    void highlightColourButton_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // The empty text means that no colour is stored, and the page falls back to its default,
        // as it does for a text that is no colour.
        QTest::newRow("absent") << "" << "#ffd54a";
        // The shown name is in lower case because it comes from a parsed colour and not from the
        // stored text.
        QTest::newRow("stored") << "#12AB34" << "#12ab34";
        QTest::newRow("invalid") << "nonsense" << "#ffd54a";
    }
    void highlightColourButton()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        if (!stored.isEmpty())
            QSettings().setValue(QStringLiteral("Light/highlightColor"), stored);
        Page page;
        QCOMPARE(page.button("highlightColorButton")->text(), QStringLiteral("Couleur Highlight"));
        // Showing the page writes no setting.
        QVERIFY(!QSettings().contains(QStringLiteral("Light/highlightDefaultDimmer")));
        // The default colour is only shown: opening the page must not turn it into a stored
        // setting.
        QCOMPARE(QSettings().contains(QStringLiteral("Light/highlightColor")), !stored.isEmpty());
        QCOMPARE(page.button("highlightColorButton")->styleSheet(),
                 QStringLiteral("background-color: %1; color: #202020; font-weight: bold;").arg(shown));
    }

    void chooseHighlightColour_data()
    {
        QTest::addColumn<QColor>("answer");
        QTest::addColumn<QString>("storedAfter");
        QTest::addColumn<QString>("shownAfter");
        QTest::newRow("chosen") << QColor("#336699") << "#336699" << "#336699";
        // An invalid colour is the cancelled choice: nothing is stored, so the button keeps the
        // default.
        QTest::newRow("cancelled") << QColor() << "" << "#ffd54a";
    }
    void chooseHighlightColour()
    {
        QFETCH(QColor, answer);
        QFETCH(QString, storedAfter);
        QFETCH(QString, shownAfter);
        Page page;
        Dialogs dialogs;
        QColor initial;
        QString title;
        dialogs.onColor = [&](const QColor &start, const QString &caption) {
            initial = start;
            title = caption;
            return answer;
        };
        QSignalSpy preferences(LightController::instance(), &LightController::highlightPreferencesChanged);
        page.button("highlightColorButton")->click();
        // The settings were emptied before this test, so the colour choice has to start from the
        // default.
        QCOMPARE(initial, QColor("#FFD54A"));
        QCOMPARE(title, QStringLiteral("Couleur Highlight"));
        QCOMPARE(QSettings().value(QStringLiteral("Light/highlightColor")).toString(), storedAfter);
        // A cancelled choice sends no signal, so listeners have nothing to refresh.
        QCOMPARE(preferences.count(), answer.isValid() ? 1 : 0);
        QCOMPARE(page.button("highlightColorButton")->styleSheet(),
                 QStringLiteral("background-color: %1; color: #202020; font-weight: bold;").arg(shownAfter));
    }

    // --- Page ---------------------------------------------------------

    void pageTexts()
    {
        Page page;
        auto *tabs = page.window->findChild<QTabWidget *>();
        QStringList tabTexts;
        for (int i = 0; i < tabs->count(); ++i)
            tabTexts << tabs->tabText(i);
        QCOMPARE(tabTexts, (QStringList{"Général", "Interfaces DMX", "Routing univers", "Highlight / Programmer"}));
        QStringList headers;
        for (int i = 0; i < page.table()->columnCount(); ++i)
            headers << page.table()->horizontalHeaderItem(i)->text();
        // This order fixes the column numbers used throughout these tests, such as 4 for the
        // direction, 5 for the enable box and 7 for the state.
        QCOMPARE(headers, (QStringList{"Nom", "Protocole", "Modèle", "Fabricant", "Direction", "Activée", "Univers",
                                       "État", "Adresse/IP", "Port", "Série", "Refresh"}));
        const QList<std::pair<const char *, const char *>> buttons{
            {"addInterfaceButton", "Ajouter interface"},
            {"editInterfaceButton", "Éditer interface sélectionnée"},
            {"removeInterfaceButton", "Supprimer interface sélectionnée"},
            {"rescanButton", "Rescan"},
            {"openButton", "Open selected"},
            {"closeButton", "Close selected"},
            {"testButton", "Test output"},
            {"applyButton", "Appliquer"},
            {"saveButton", "Sauvegarder"},
            {"resetButton", "Réinitialiser"}};
        // The labels are UTF-8 bytes with accents, so they are converted explicitly before the
        // comparison.
        for (const auto &[name, text] : buttons)
            QCOMPARE(page.button(name)->text(), QString::fromUtf8(text));
        QVERIFY(page.table()->verticalHeader()->isHidden());
        QCOMPARE(page.table()->selectionBehavior(), QAbstractItemView::SelectRows);
        // Cells cannot be edited in place; apart from the direction and enable widgets, changes go
        // through the dialog.
        QCOMPARE(page.table()->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    // A page without a manager of its own makes one and owns it.
    void ownManager()
    {
        // A QPointer turns null when its object is deleted, which lets the check after the block
        // see whether the manager went away with its window.
        QPointer<DmxInterfaceManager> made;
        {
            LightPreferencesWindow window;
            made = window.dmxInterfaceManager();
            QVERIFY(made);
            QCOMPARE(made->parent(), &window);
            // An explicit null manager has to behave like none given: the window makes its own.
            LightPreferencesWindow passed(nullptr, nullptr);
            QCOMPARE(passed.dmxInterfaceManager()->parent(), &passed);
        }
        QVERIFY(!made);
        // A manager passed in stays the caller's. It must not get the window as parent, or closing
        // the window would delete an object that lives on this stack.
        DmxInterfaceManager manager;
        {
            LightPreferencesWindow window(&manager);
            QCOMPARE(window.dmxInterfaceManager(), &manager);
        }
        QCOMPARE(manager.parent(), nullptr);
    }

    // Open, close and test act on the selected interface's back end.
    void openCloseTest()
    {
        DmxInterfaceDescriptor d = FakeDmxInterface::descriptorFor(QStringLiteral("virtual:f"));
        d.supportedDirections = {0};
        Page page;
        auto *fake = new FakeDmxInterface(d, &page.manager);
        // The fake takes the place of a real back end, so its open state and the frames it was
        // sent can be read directly.
        page.manager.addInterface(fake);
        page.stopReconnection();
        page.table()->setCurrentCell(0, 0);
        QVERIFY(page.button("openButton")->isEnabled());
        page.button("openButton")->click();
        QVERIFY(fake->isOpen());
        page.button("closeButton")->click();
        QVERIFY(!fake->isOpen());
        // The interface was closed one step earlier, so the test output is expected to work
        // without a separate click on Open.
        page.button("testButton")->click();
        QVERIFY(!fake->sends.isEmpty());
        // The first channel has to be at full. Both sides are cast to uchar because a plain char
        // may be signed and would then read as -1.
        QCOMPARE(uchar(fake->sends.last().data.at(0)), uchar(255));
    }

    // "Open selected" and "Test output" say in a warning box when the
    // interface's protocol sends nothing.
    void openAndTestSayWhenNothingIsSent_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<bool>("sendsNothing");
        QTest::newRow("virtual") << 0 << false;
        QTest::newRow("art-net") << 3 << false;
        QTest::newRow("sacn") << 4 << true;
    }
    void openAndTestSayWhenNothingIsSent()
    {
        QFETCH(int, protocol);
        QFETCH(bool, sendsNothing);
        Page page;
        Dialogs dialogs;
        dialogs.onExec = [&](QDialog *dialog) {
            choose(editor<QComboBox>(dialog, "protocolCombo"), protocol);
            return int(QDialog::Accepted);
        };
        // The interface is made through the dialog, not with the fake, so the chosen protocol gets
        // the back end the manager itself creates for it.
        page.window->addNewInterface();
        page.stopReconnection();
        QCOMPARE(page.table()->rowCount(), 1);
        page.table()->setCurrentCell(0, 0);
        // Opening is offered even for sACN; the operator learns from the box that nothing will be
        // sent.
        QVERIFY(page.button("openButton")->isEnabled());
        page.button("openButton")->click();
        page.button("testButton")->click();
        if (!sendsNothing) {
            // Protocols that do send must stay silent for both buttons.
            QCOMPARE(dialogs.boxes.size(), 0);
            return;
        }
        // One box for Open and one for Test, with the same icon, title and text.
        QCOMPARE(dialogs.boxes.size(), 2);
        for (const WindowDialog &box : std::as_const(dialogs.boxes)) {
            QCOMPARE(box.icon, QMessageBox::Warning);
            QCOMPARE(box.title, QStringLiteral("No DMX output"));
            QCOMPARE(box.text, LightPreferencesWindow::protocolSendsNothingMessage(protocol));
        }
    }

    void openRefusedForAnAbsentInterface()
    {
        DmxInterfaceDescriptor gone = savedMissingUsb("serial:gone");
        Page page({gone});
        Dialogs dialogs;
        page.table()->setCurrentCell(0, 0);
        QVERIFY(!page.button("openButton")->isEnabled());
        // Called directly, since the disabled button cannot be clicked. The method has to refuse
        // on its own and explain why with the absent interface warning.
        page.window->openSelectedInterface();
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().title, QStringLiteral("Interface DMX USB absente"));
    }
};

ORV_TEST_MAIN(TestLightPreferences)
#include "tst_lightpreferences.moc"
