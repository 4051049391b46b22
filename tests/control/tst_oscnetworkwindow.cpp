/*
 * Drives the OSC network window against a real OscApiServer and checks what its controls, table
 * and clipboard end up holding. Data starts in a provider callback that fills the server's
 * registry; rebuildRegistry runs it, and a bound window that is shown brings its category list and
 * table in line. Most tests therefore change the provider or the value behind a getter, rebuild,
 * and read the widgets, which they look up by object name. The order of binding, showing, holding
 * and rebuilding is the main thing under test, so moving such a call changes what a test proves.
 * The settings test goes the other way, from the controls through Apply into the server. A last
 * short test covers the separate OscWindow form.
 */
#include "OrvTest.h"

#include "control/OscApiServer.h"
#include "control/OscNetworkWindow.h"
#include "control/OscParameterRegistry.h"
#include "control/OscWindow.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

OscParameterDescriptor parameter(const QString &address, const QString &name, const QString &category,
                                 const QString &description = QString())
{
    // Descriptors made here have no getter and no tags; a test that needs a live value or a tag
    // sets it on the returned copy.
    OscParameterDescriptor p;
    p.address = address;
    p.name = name;
    p.category = category;
    p.type = QStringLiteral("float");
    p.access = QStringLiteral("rw");
    p.description = description;
    return p;
}

// A small tree: two transport entries, a light level with a live value,
// a custom category and one without category.
void fillTree(OscParameterRegistry *registry, const double *level)
{
    // The registration order differs from the address order the tests expect in the table, so the
    // rows cannot come out right by insertion order alone.
    registry->registerParameter(parameter("/Orvalis/transport/play", "Transport Play", "transport", "Trigger GO"));
    registry->registerParameter(parameter("/Orvalis/transport/stop", "Transport Stop", "transport", "Stop transport"));
    OscParameterDescriptor master = parameter("/Orvalis/light/master", "Light Master", "light", "Light grand master");
    master.tags = {QStringLiteral("dimmer")};
    // The getter keeps the pointer, not the number, so a later read sees the value level has by
    // then. The pointed-to double must outlive every registry filled with it.
    master.getter = [level] { return QVariant(*level); };
    registry->registerParameter(master);
    // The capital Z matters for the order of the category list: Z is 0x5A and a is 0x61, so Zed
    // comes before all the lower-case keys.
    registry->registerParameter(parameter("/Orvalis/custom/x", "Custom Thing", "Zed"));
    // The empty category gives the list a second entry with empty data, next to the one for "All".
    registry->registerParameter(parameter("/Orvalis/odd", "Odd", ""));
}

QStringList shownAddresses(const QTableWidget *table)
{
    // Expects an item in column 0, the address, of every row; a row without one would be a null
    // dereference. Rows come out in display order, so comparing the result also checks the
    // sorting.
    QStringList out;
    for (int row = 0; row < table->rowCount(); ++row)
        out << table->item(row, 0)->text();
    return out;
}

// A shown window bound to a server whose tree fillTree makes with level.
struct BoundWindow
{
    // Members are destroyed in reverse order: the window goes before the server it is bound to,
    // and level goes last because the registry's getter points at it.
    double level = 0.25;
    OscApiServer server;
    OscNetworkWindow window;

    BoundWindow()
    {
        // Captures this, so the provider is valid only as long as this object stays where it is.
        // Tests that replace the provider still use the same server and window.
        server.setRegistryProvider([this](OscParameterRegistry *registry) { fillTree(registry, &level); });
        server.rebuildRegistry();
        window.show();
        // Binding comes last, when the tree is built and the window is shown, so the table is
        // filled as soon as the constructor returns. Tests rely on its five rows without another
        // rebuild.
        window.setServer(&server);
    }
};

} // namespace

class TestOscNetworkWindow : public QObject
{
    Q_OBJECT

    template<typename T>
    static T *child(QWidget *window, const char *name)
    {
        // The search takes in nested children and needs both the type and the object name to
        // match, so renaming a widget or changing its class ends the run at qFatal. Callers can
        // use the result without a null check.
        T *found = window->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("missing %s", name);
        return found;
    }

private slots:
    // Qt Test calls init before each test function and each data row, so nothing kept in the
    // default QSettings passes from one to the next.
    void init() { QSettings().clear(); }

    void unboundWindow()
    {
        OscNetworkWindow window;
        QCOMPARE(window.objectName(), QStringLiteral("OscNetworkWindow"));
        QCOMPARE(window.windowTitle(), QStringLiteral("OSC Network"));
        QCOMPARE(child<QLabel>(&window, "statusLabel")->text(), QStringLiteral("Server inactive"));
        auto *combo = child<QComboBox>(&window, "categoryComboBox");
        QCOMPARE(combo->count(), 1);
        QCOMPARE(combo->itemText(0), QStringLiteral("All"));
        QCOMPARE(combo->itemData(0), QVariant(QString()));
        auto *table = child<QTableWidget>(&window, "parameterTable");
        QStringList headers;
        for (int c = 0; c < table->columnCount(); ++c)
            headers << table->horizontalHeaderItem(c)->text();
        QCOMPARE(headers, (QStringList{"Address", "Category", "Type", "Access", "Value", "Description"}));
        QCOMPARE(child<QLineEdit>(&window, "listenAddressEdit")->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(child<QSpinBox>(&window, "listenPortSpinBox")->value(), 9000);
        QCOMPARE(child<QSpinBox>(&window, "listenPortSpinBox")->minimum(), 1);
        // The two ports differ in range: 0 can be entered for the response port but not for the
        // listening port.
        QCOMPARE(child<QSpinBox>(&window, "responsePortSpinBox")->minimum(), 0);
        // Without a server the buttons do nothing.
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        child<QPushButton>(&window, "applyButton")->click();
        child<QPushButton>(&window, "exposeApiButton")->click();
        child<QPushButton>(&window, "copyAddressButton")->click();
        // The text set before the clicks is a marker: had either copying button written anything,
        // even an empty string, it would be gone.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    }

    // The category list: "All", then the known keys and those in use, in
    // code-unit order; the filter and a search in any case.
    void categoryAndSearchFilter_data()
    {
        // A null string and an empty one mean different things here: null picks "All" at index 0,
        // while "" picks the entry for the empty category at index 1.
        QTest::addColumn<QString>("category"); // item data to choose
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown");

        const QStringList all{"/Orvalis/custom/x", "/Orvalis/light/master", "/Orvalis/odd", "/Orvalis/transport/play",
                              "/Orvalis/transport/stop"};
        QTest::newRow("All") << QString() << QString() << all;
        QTest::newRow("transport") << "transport" << QString()
                                   << QStringList{"/Orvalis/transport/play", "/Orvalis/transport/stop"};
        QTest::newRow("known key without rows") << "video" << QString() << QStringList();
        QTest::newRow("custom key") << "Zed" << QString() << QStringList{"/Orvalis/custom/x"};
        // The blanks around the word must be trimmed before matching, since no entry contains
        // them, and the case must be ignored.
        QTest::newRow("search in capitals with blanks") << QString() << "  TRANSPORT "
                                                        << QStringList{"/Orvalis/transport/play",
                                                                       "/Orvalis/transport/stop"};
        QTest::newRow("search finds the name") << QString() << "custom thing" << QStringList{"/Orvalis/custom/x"};
        // Only the master's description, "Light grand master", holds this word; its name is "Light
        // Master".
        QTest::newRow("search finds the description") << QString() << "GRAND" << QStringList{"/Orvalis/light/master"};
        // The word occurs only in the tags of the light master, so a match would mean that tags
        // are searched.
        QTest::newRow("search ignores type and tags") << QString() << "dimmer" << QStringList();
        // Every entry has the access "rw" and none has these letters in its address, name,
        // category or description, so a single row here would mean that the access is searched.
        QTest::newRow("search ignores the access") << QString() << "rw" << QStringList();
        // Matches "Trigger GO" in the description of the play entry; the stop entry is in the same
        // category but drops out.
        QTest::newRow("category and search") << "transport" << "go" << QStringList{"/Orvalis/transport/play"};
        QTest::newRow("empty category shows all") << "" << QString() << all;
    }
    void categoryAndSearchFilter()
    {
        QFETCH(QString, category);
        QFETCH(QString, search);
        QFETCH(QStringList, shown);
        double level = 0.25;
        OscApiServer server;
        server.setRegistryProvider([&level](OscParameterRegistry *registry) { fillTree(registry, &level); });
        OscNetworkWindow window;
        window.show();
        // Bound before the rebuild, the reverse of BoundWindow, so the list and the rows have to
        // follow a rebuild that happens while the window is bound.
        window.setServer(&server);
        server.rebuildRegistry();

        auto *combo = child<QComboBox>(&window, "categoryComboBox");
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemData(i).toString();
        // The first empty string is "All", the second the empty category, which sorts ahead of
        // every other key. Keys such as audio and video have no entry in this tree and are listed
        // all the same.
        QCOMPARE(items, (QStringList{"", "", "Zed", "audio", "automation", "clips", "light", "meters", "status",
                                     "surfaces", "table", "tracks", "transport", "video"}));
        QCOMPARE(combo->itemText(0), QStringLiteral("All"));
        QCOMPARE(combo->itemText(1), QString());

        // A null category skips the lookup. For the others findData gives -1 when the key is not
        // listed, which the next check catches before the index is used.
        const int index = category.isNull() ? 0 : combo->findData(category);
        QVERIFY(index >= 0);
        // findData returns the first match, and for "" that is "All" at index 0, as both entries
        // hold empty data. Index 1 is therefore set by hand. A null QString also equals "", hence
        // the extra isNull test.
        combo->setCurrentIndex(category == QLatin1String("") && !category.isNull() ? 1 : index);
        child<QLineEdit>(&window, "searchEdit")->setText(search);
        auto *table = child<QTableWidget>(&window, "parameterTable");
        QCOMPARE(shownAddresses(table), shown);
    }

    // Rows show the value read at the refill; a rebuild keeps the chosen
    // category and refills.
    void rebuildKeepsTheCategoryAndRereads()
    {
        BoundWindow bound;
        double &level = bound.level;
        OscApiServer &server = bound.server;
        OscNetworkWindow &window = bound.window;
        auto *combo = child<QComboBox>(&window, "categoryComboBox");
        auto *table = child<QTableWidget>(&window, "parameterTable");
        combo->setCurrentIndex(combo->findData(QStringLiteral("light")));
        QCOMPARE(table->rowCount(), 1);
        const QStringList row{"/Orvalis/light/master", "light", "float", "rw", "0.25", "Light grand master"};
        for (int c = 0; c < row.size(); ++c)
            QCOMPARE(table->item(0, c)->text(), row.at(c));

        level = 0.5;
        QCOMPARE(table->item(0, 4)->text(), QStringLiteral("0.25")); // not live
        // The rebuild makes the window read the getter again, which now gives 0.5; the assignment
        // to level alone reached no cell.
        server.rebuildRegistry();
        QCOMPARE(combo->currentData().toString(), QStringLiteral("light"));
        QCOMPARE(table->item(0, 4)->text(), QStringLiteral("0.5"));
    }

    // Binding another server follows it alone; the same one again is a no-op.
    void rebindingFollowsTheNewServer()
    {
        // The servers and level are declared before the window, so the window is destroyed while
        // all of them still exist.
        double level = 0.25;
        OscApiServer first;
        OscApiServer second;
        first.setRegistryProvider([&level](OscParameterRegistry *registry) { fillTree(registry, &level); });
        second.setRegistryProvider([](OscParameterRegistry *registry) {
            registry->registerParameter(parameter("/Orvalis/only", "Only", "status"));
        });
        OscNetworkWindow window;
        window.show();
        auto *table = child<QTableWidget>(&window, "parameterTable");
        window.setServer(&first);
        first.rebuildRegistry();
        QCOMPARE(table->rowCount(), 5);
        window.setServer(&second);
        QCOMPARE(window.server(), &second);
        second.rebuildRegistry();
        QCOMPARE(shownAddresses(table), QStringList{"/Orvalis/only"});
        // The tree of the server bound earlier has five entries, so any of its rows getting into
        // the table would show up in the next comparison.
        first.rebuildRegistry();
        QCOMPARE(shownAddresses(table), QStringList{"/Orvalis/only"});
        window.setServer(&second);
        QCOMPARE(shownAddresses(table), QStringList{"/Orvalis/only"});
    }

    // Hidden, the window leaves its table for later; shown, it fills it.
    void hiddenWindowFillsWhenShown()
    {
        double level = 0.25;
        OscApiServer server;
        server.setRegistryProvider([&level](OscParameterRegistry *registry) { fillTree(registry, &level); });
        OscNetworkWindow window;
        window.setServer(&server);
        server.rebuildRegistry();
        auto *table = child<QTableWidget>(&window, "parameterTable");
        QCOMPARE(table->rowCount(), 0);
        // Changed after the rebuild but before the first show. Finding 0.75 afterwards proves that
        // values are read when the table is filled, not when the tree is built.
        level = 0.75;
        window.show();
        QCOMPARE(table->rowCount(), 5);
        // Row 1 is the light master: by address it follows /Orvalis/custom/x in row 0. Column 4 is
        // the value.
        QCOMPARE(table->item(1, 4)->text(), QStringLiteral("0.75"));
    }

    // A rebuild brings the shown rows to the new tree in place: rows that
    // stay keep their items, a changed value is rewritten, a new address is
    // inserted at its place and a gone one removed. Many new rows (another
    // show's tree) give the same table as a window filled afresh.
    void rebuildUpdatesTheRowsInPlace_data()
    {
        QTest::addColumn<int>("added"); // entries "/Orvalis/extra/N" added
        QTest::newRow("one added, one gone, one changed") << 1;
        QTest::newRow("many added") << 200;
    }
    void rebuildUpdatesTheRowsInPlace()
    {
        QFETCH(int, added);
        BoundWindow bound;
        auto *table = child<QTableWidget>(&bound.window, "parameterTable");
        QCOMPARE(table->rowCount(), 5);
        // The items as they are now carry a mark.
        for (int row = 0; row < table->rowCount(); ++row) {
            // The mark sits in the item itself, so it lasts as long as the item does. An item
            // created later has no data for this role, and toBool then gives false.
            for (int column = 0; column < table->columnCount(); ++column)
                table->item(row, column)->setData(Qt::UserRole, true);
        }

        bound.level = 0.5;
        bound.server.setRegistryProvider([&bound, added](OscParameterRegistry *registry) {
            fillTree(registry, &bound.level);
            // Taking one of the five entries away leaves four, so the table must end with 5 rows
            // when one is added and 204 when 200 are.
            registry->unregisterParameter(QStringLiteral("/Orvalis/odd"));
            // The number is padded to three digits, 000 to 199, so that text order equals number
            // order. These addresses sort between custom and light, so the new rows go into the
            // middle: the master moves from row 1 to row 2, or to row 201.
            for (int i = 0; i < added; ++i)
                registry->registerParameter(
                    parameter(QStringLiteral("/Orvalis/extra/%1").arg(i, 3, 10, QLatin1Char('0')), "Extra", "status"));
        });
        bound.server.rebuildRegistry();

        // The same rows as a window that fills its table now.
        OscNetworkWindow fresh;
        fresh.show();
        fresh.setServer(&bound.server);
        auto *expected = child<QTableWidget>(&fresh, "parameterTable");
        QCOMPARE(table->rowCount(), 4 + added);
        QCOMPARE(expected->rowCount(), table->rowCount());
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column)
                QCOMPARE(table->item(row, column)->text(), expected->item(row, column)->text());
        }
        QVERIFY(!shownAddresses(table).contains(QStringLiteral("/Orvalis/odd")));
        // Looked up by address because its row depends on how many entries were inserted before
        // it.
        const int master = shownAddresses(table).indexOf(QStringLiteral("/Orvalis/light/master"));
        QCOMPARE(table->item(master, 4)->text(), QStringLiteral("0.5"));
        // Items are required to survive only in the small update. With 200 new entries just the
        // texts are compared, so the table may be filled anew.
        if (added == 1) {
            for (int row = 0; row < table->rowCount(); ++row) {
                // The four old rows must keep the mark in every column. That includes the master's
                // value cell, so its text has to be changed on the existing item and not by
                // putting in a new one.
                const bool stays = !table->item(row, 0)->text().startsWith(QLatin1String("/Orvalis/extra/"));
                for (int column = 0; column < table->columnCount(); ++column)
                    QCOMPARE(table->item(row, column)->data(Qt::UserRole).toBool(), stays);
            }
        }
    }

    // While held (a show being restored), showing, hiding and rebuilding
    // leave the table as it is; released, a shown window fills it once
    // and a hidden one when it is shown.
    void heldTableFillsOnceWhenReleased()
    {
        BoundWindow bound;
        auto *table = child<QTableWidget>(&bound.window, "parameterTable");
        QCOMPARE(table->rowCount(), 5);
        // A tree of one entry makes a fill easy to see: five rows mean that the table was left
        // alone.
        bound.server.setRegistryProvider([](OscParameterRegistry *registry) {
            registry->registerParameter(parameter("/Orvalis/only", "Only", "status"));
        });
        bound.window.holdTable(true);
        bound.server.rebuildRegistry();
        bound.window.hide();
        bound.window.show();
        QCOMPARE(table->rowCount(), 5);
        // The window is shown at this point, so the release itself must fill the table; no rebuild
        // or show follows before the check.
        bound.window.holdTable(false);
        QCOMPARE(shownAddresses(table), QStringList{"/Orvalis/only"});

        bound.window.hide();
        bound.window.holdTable(true);
        bound.window.show();
        bound.window.hide();
        bound.server.setRegistryProvider([](OscParameterRegistry *registry) {
            registry->registerParameter(parameter("/Orvalis/other", "Other", "status"));
        });
        bound.server.rebuildRegistry();
        bound.window.holdTable(false);
        // Releasing a hidden window does not fill it: the row from the first half is still there,
        // and the new tree appears only with the next show.
        QCOMPARE(shownAddresses(table), QStringList{"/Orvalis/only"});
        bound.window.show();
        QCOMPARE(shownAddresses(table), QStringList{"/Orvalis/other"});
    }

    void clipboardCopies()
    {
        BoundWindow bound;
        OscApiServer &server = bound.server;
        OscNetworkWindow &window = bound.window;
        auto *table = child<QTableWidget>(&window, "parameterTable");
        QClipboard *clipboard = QGuiApplication::clipboard();

        clipboard->setText(QStringLiteral("kept"));
        // Without a current item there is no row to take an address from, and the clipboard must
        // keep its text instead of being emptied.
        table->setCurrentItem(nullptr);
        child<QPushButton>(&window, "copyAddressButton")->click();
        QCOMPARE(clipboard->text(), QStringLiteral("kept"));

        // Cell 4 holds the value, yet the copied text must be the address in column 0 of the same
        // row.
        table->setCurrentCell(1, 4); // any cell of the row
        child<QPushButton>(&window, "copyAddressButton")->click();
        QCOMPARE(clipboard->text(), QStringLiteral("/Orvalis/light/master"));

        child<QPushButton>(&window, "exposeApiButton")->click();
        // Compared as UTF-8 bytes, so the clipboard must carry the server's JSON unchanged,
        // including its spacing and key order.
        QCOMPARE(clipboard->text().toUtf8(), server.apiJson());
        const QJsonObject doc = QJsonDocument::fromJson(clipboard->text().toUtf8()).object();
        QCOMPARE(doc.value("parameters").toArray().size(), 5);
    }

    // The controls show the settings; Apply stores what they hold (the
    // peers' list included), then starts or stops the server; a failed
    // start shows its error until the refresh says "Server inactive".
    void applyStoresStartsAndStops()
    {
        OscApiServer server;
        OscApiSettings stored;
        stored.listenPort = 9100;
        stored.allowedPeers = {QStringLiteral("10.0.0.5"), QStringLiteral("192.168.1.0/24")};
        // Set before the window is bound, so the values checked below can only have come into the
        // controls through setServer. The window is never shown in this test; controls and status
        // must be kept up even so.
        server.setSettings(stored);
        OscNetworkWindow window;
        window.setServer(&server);
        QCOMPARE(child<QSpinBox>(&window, "listenPortSpinBox")->value(), 9100);
        QCOMPARE(child<QLineEdit>(&window, "allowedPeersEdit")->text(), QStringLiteral("10.0.0.5, 192.168.1.0/24"));

        // A port the test holds: the start fails.
        QUdpSocket holder;
        // Port 0 lets the system choose a free port, and localPort tells which. The socket must
        // stay open until Apply has been clicked, or the server could take the port and the start
        // would succeed.
        QVERIFY(holder.bind(QHostAddress::Any, 0));
        const quint16 held = holder.localPort();
        child<QCheckBox>(&window, "enableOscCheckBox")->setChecked(true);
        child<QCheckBox>(&window, "allowLanCheckBox")->setChecked(true);
        child<QLineEdit>(&window, "listenAddressEdit")->setText(QStringLiteral("  0.0.0.0 "));
        child<QSpinBox>(&window, "listenPortSpinBox")->setValue(held);
        child<QLineEdit>(&window, "responseAddressEdit")->setText(QStringLiteral(" 127.0.0.1"));
        child<QSpinBox>(&window, "responsePortSpinBox")->setValue(9300);
        // Mixes blanks, commas, an empty part and a semicolon; three peers must come out, in the
        // order typed.
        child<QLineEdit>(&window, "allowedPeersEdit")->setText(QStringLiteral(" 10.0.0.7 ,, fe80::/64;10.1.0.0/16 "));

        QStringList statuses;
        auto *status = child<QLabel>(&window, "statusLabel");
        // The error text has to be caught during the signal, because the label is back to "Server
        // inactive" when Apply returns. Slots run in the order they were connected, so this must
        // come after setServer for the window to have set the label first.
        connect(&server, &OscApiServer::errorOccurred, this, [&] { statuses << status->text(); });
        QSignalSpy states(&server, &OscApiServer::serverStateChanged);
        child<QPushButton>(&window, "applyButton")->click();
        const OscApiSettings applied = server.settings();
        // The settings stay as applied although the start failed: enabled is still true while the
        // status says that the server is inactive.
        QVERIFY(applied.enabled);
        QVERIFY(applied.allowLan);
        QCOMPARE(applied.listenAddress, QStringLiteral("0.0.0.0"));
        QCOMPARE(applied.listenPort, held);
        QCOMPARE(applied.responseAddress, QStringLiteral("127.0.0.1"));
        QCOMPARE(applied.responsePort, quint16(9300));
        QCOMPARE(applied.allowedPeers, (QStringList{"10.0.0.7", "fe80::/64", "10.1.0.0/16"}));
        // Needed before last(), which must not be called on an empty list.
        QVERIFY(!statuses.isEmpty());
        QVERIFY(statuses.last().startsWith(QStringLiteral("Error: ")));
        QCOMPARE(status->text(), QStringLiteral("Server inactive"));

        // Drops the state changes of the failed start, so that the count below belongs to the
        // second Apply alone.
        states.clear();
        child<QCheckBox>(&window, "enableOscCheckBox")->setChecked(false);
        child<QPushButton>(&window, "applyButton")->click();
        QVERIFY(!server.settings().enabled);
        QCOMPARE(states.size(), 1); // stopped
        QCOMPARE(status->text(), QStringLiteral("Server inactive"));

        // A later error stays until the next refresh.
        emit server.errorOccurred(QStringLiteral("send failed"));
        QCOMPARE(status->text(), QStringLiteral("Error: send failed"));
        // Passing the server its own settings changes no value but still triggers the refresh that
        // replaces the error text.
        server.setSettings(server.settings());
        QCOMPARE(status->text(), QStringLiteral("Server inactive"));
    }

    void peerListParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("peers");
        QTest::newRow("empty") << "" << QStringList();
        // A tab counts as a blank, and text made only of separators gives an empty list, not a
        // list with one empty peer.
        QTest::newRow("blanks") << "  \t " << QStringList();
        // The parts are only split, not checked: a, b and c are no addresses and still come
        // through.
        QTest::newRow("commas and blanks") << "a, b  c" << QStringList{"a", "b", "c"};
        // Leading, doubled and trailing separators add nothing. Colons and the slash do not split,
        // so ::1/128 stays whole.
        QTest::newRow("semicolons and empty parts") << ";10.0.0.1;;::1/128," << QStringList{"10.0.0.1", "::1/128"};
    }
    void peerListParsing()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, peers);
        QCOMPARE(OscNetworkWindow::parsePeerList(text), peers);
    }

    void emptyOscWindow()
    {
        OscWindow window;
        QCOMPARE(window.objectName(), QStringLiteral("OscWindow"));
        // Read without showing the window, so this is the size the form itself sets, before any
        // window manager can alter it.
        QCOMPARE(window.size(), QSize(400, 300));
        QCOMPARE(window.windowTitle(), QStringLiteral("Form"));
        QCOMPARE(window.accessibleName(), QStringLiteral("osc"));
        QVERIFY(window.findChild<QVBoxLayout *>(QStringLiteral("verticalLayout")));
    }
};

// The test class is declared in this source file, so the .moc file included below must supply its
// meta-object code; without it the program would not link.
ORV_TEST_MAIN(TestOscNetworkWindow)
#include "tst_oscnetworkwindow.moc"
