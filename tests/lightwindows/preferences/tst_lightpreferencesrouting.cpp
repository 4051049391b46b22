/*
 * Drives the routing table of the light preferences page as an operator would and checks what
 * reaches the DMX manager. A rig joins a real manager, fake interfaces and the page. Tests edit a
 * row's widgets, then let the queued applies run, and compare the manager's routes with the
 * rebuilt rows. Most rules tested here come from that round trip: a route is identified by its
 * universe and interface together, edits are written after the widget's signal, and rows are
 * replaced when routes change. Widgets therefore have to be looked up again after each settle.
 */
#include "OrvTest.h"

#include "FakeDmxInterface.h"
#include "LogCapture.h"
#include "core/WindowDialogs.h"
#include "light/output/DmxInterfaceManager.h"
#include "lightwindows/preferences/LightPreferencesWindow.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <memory>

namespace {

// Stands between the universe and the interface id in a route key. Interface ids hold colons, as
// in "artnet:a", so a colon could not mark the split.
const QChar Sep(0x1F);

// The order has to match the headers checked in blankRowWithoutRoutes, because the values are used
// directly as column indexes. Universe is column 0, headed "Univers Orvalis", while ArtUniverse is
// column 4, headed just "Universe".
enum Column { Universe, Interface, Net, Subnet, ArtUniverse, Mode, Enabled, Action };

// A page on a manager of hand-made live interfaces and no routes.
struct RoutingRig
{
    // Declared before the page so that it is destroyed after it: the page is built on a pointer to
    // this manager.
    DmxInterfaceManager manager;
    std::unique_ptr<LightPreferencesWindow> page;

    RoutingRig()
    {
        // Routes the manager starts with are dropped before the page is built, so its first table
        // has nothing but the blank row.
        for (const DmxUniverseRoute &route : manager.routes())
            manager.removeRoute(route.universe, route.interfaceId);
        page = std::make_unique<LightPreferencesWindow>(&manager);
    }

    // Leaves the new interface without routes, so that a test's routes are just those it adds
    // itself. The final refresh rebuilds the table, and row widgets fetched before this call must
    // not be used after it.
    FakeDmxInterface *addInterface(const QString &id, DmxProtocol protocol = DmxProtocol::ArtNet,
                                   DmxDirection direction = DmxDirection::InputOutput)
    {
        DmxInterfaceDescriptor d = FakeDmxInterface::descriptorFor(id, 1, protocol);
        d.directionMode = int(direction);
        auto *fake = new FakeDmxInterface(d, &manager);
        manager.addInterface(fake);
        for (const DmxUniverseRoute &route : manager.routesForInterface(id))
            manager.removeRoute(route.universe, route.interfaceId);
        page->refreshRoutingTable();
        return fake;
    }

    // Adds an enabled route through the manager and does not refresh the page. Tests use the new
    // row straight after this call, so they also rely on the page following the manager's changes
    // by itself.
    void addRoute(int universe, const QString &id, int net = 0, int subnet = 0, int artUniverse = 0,
                  const QString &mode = QStringLiteral("Output"))
    {
        manager.setRouteWithArtNetAddress(universe, id, net, subnet, artUniverse, mode, true);
    }

    // Picks the routing table out of the page's tables by its column count and first header. The
    // other helpers use the result unchecked, so a changed header or column count has to be
    // followed here first.
    QTableWidget *table() const
    {
        for (QTableWidget *t : page->findChildren<QTableWidget *>()) {
            const QTableWidgetItem *header = t->horizontalHeaderItem(0);
            if (t->columnCount() == 8 && header && header->text() == QStringLiteral("Univers Orvalis"))
                return t;
        }
        return nullptr;
    }
    // A cell may hold the editor itself or a container around it, so both are tried. The result is
    // null when the cell has no such widget, which is how tests show that the blank row has no
    // button.
    template<typename W>
    W *cell(int row, int column) const
    {
        QWidget *w = table()->cellWidget(row, column);
        if (auto *direct = qobject_cast<W *>(w))
            return direct;
        return w ? w->findChild<W *>() : nullptr;
    }
    QSpinBox *spin(int row, int column) const { return cell<QSpinBox>(row, column); }
    QComboBox *combo(int row, int column) const { return cell<QComboBox>(row, column); }
    QCheckBox *check(int row) const { return cell<QCheckBox>(row, Enabled); }

    // Works by the id stored in the list, not by its label. Setting the index the box already has
    // emits no change, so the id must differ from the current one for an edit to happen. A failed
    // check leaves just this helper, and the calling test runs on.
    void choose(int row, const QString &interfaceId) const
    {
        QComboBox *c = combo(row, Interface);
        const int index = c->findData(interfaceId);
        QVERIFY(index >= 0);
        c->setCurrentIndex(index);
    }
    // Runs the queued applies (and the deletion of replaced widgets).
    static void settle()
    {
        // The order matters: the applies rebuild rows and so post deletions of the old widgets.
        // Deferred deletions are not handled by processEvents when no event loop is running, so
        // they are sent explicitly afterwards.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // With no route or several, a placeholder with universe 0 and a telling id comes back. The
    // caller's next comparison then fails with a readable value instead of reading from an empty
    // list.
    DmxUniverseRoute onlyRoute() const
    {
        const QList<DmxUniverseRoute> routes = manager.routes();
        return routes.size() == 1 ? routes.first() : DmxUniverseRoute{0, QStringLiteral("<not one route>")};
    }
};

// Joins the parts by hand rather than with makeRouteId, so an expected key does not depend on the
// code being tested. For example, 5 and "net:a" give "5", the separator, then "net:a".
QString key(int universe, const QString &id)
{
    return QString::number(universe) + Sep + id;
}

// Counts every box and own dialog the page would show.
struct NoDialogs
{
    int asked = 0;
    // The hooks answer at once with Yes or Accepted, so an unexpected dialog cannot block the
    // test. It shows up in the count instead.
    NoDialogs()
    {
        WindowDialogs::setHook([this](const WindowDialog &) {
            ++asked;
            return QMessageBox::Yes;
        });
        WindowDialogs::setExecHook([this](QDialog *) {
            ++asked;
            return int(QDialog::Accepted);
        });
    }
    // The hooks capture this object, so they have to be cleared before it is gone.
    ~NoDialogs()
    {
        WindowDialogs::setHook(nullptr);
        WindowDialogs::setExecHook(nullptr);
    }
};

} // namespace

class TestLightPreferencesRouting : public QObject
{
    Q_OBJECT

private slots:
    // Refused rows expect -5 and "untouched", the values routeKeys puts in its outputs before
    // parsing.
    void routeKeys_data()
    {
        QTest::addColumn<QString>("routeId");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("universe");
        QTest::addColumn<QString>("interfaceId");
        QTest::newRow("artnet id") << QString(QStringLiteral("3") + Sep + QStringLiteral("artnet:a")) << true << 3
                                   << "artnet:a";
        // An id may contain the separator itself: the first one ends the universe and the rest
        // stays in the id.
        QTest::newRow("split at first") << key(32768, QStringLiteral("a") + Sep + QStringLiteral("b")) << true
                                        << 32768 << QString(QStringLiteral("a") + Sep + QStringLiteral("b"));
        QTest::newRow("id trimmed") << key(7, QStringLiteral(" b ")) << true << 7 << "b";
        // Universes count from 1, so 0 is refused although it is a number.
        QTest::newRow("universe 0") << key(0, QStringLiteral("a")) << false << -5 << "untouched";
        QTest::newRow("no universe") << QString(Sep + QStringLiteral("a")) << false << -5 << "untouched";
        // An id of spaces alone counts as missing, in line with the trimming in the row above.
        QTest::newRow("blank id") << key(3, QStringLiteral(" ")) << false << -5 << "untouched";
        QTest::newRow("no separator") << "3" << false << -5 << "untouched";
        // A sign is refused even when the number is positive, so universe 3 is not accepted under
        // a second spelling.
        QTest::newRow("signed") << QString(QStringLiteral("+3") + Sep + QStringLiteral("a")) << false << -5
                                << "untouched";
        QTest::newRow("negative") << QString(QStringLiteral("-3") + Sep + QStringLiteral("a")) << false << -5
                                  << "untouched";
        QTest::newRow("not a number") << QString(QStringLiteral("3x") + Sep + QStringLiteral("a")) << false << -5
                                      << "untouched";
        // 99999999999 is beyond the 32-bit maximum of 2147483647 and must be refused, not wrapped
        // to some other universe.
        QTest::newRow("overflow") << QString(QStringLiteral("99999999999") + Sep + QStringLiteral("a")) << false
                                  << -5 << "untouched";
    }
    // Keys round-trip; a bad key is refused and leaves the outputs alone.
    void routeKeys()
    {
        QFETCH(QString, routeId);
        QFETCH(bool, valid);
        QFETCH(int, universe);
        QFETCH(QString, interfaceId);
        int parsedUniverse = -5;
        QString parsedId = QStringLiteral("untouched");
        QCOMPARE(parseRouteId(routeId, &parsedUniverse, &parsedId), valid);
        QCOMPARE(parsedUniverse, universe);
        QCOMPARE(parsedId, interfaceId);
        // A key with spaces cannot round-trip: universe 7 with " b " parses to "b", and building
        // the key again gives one without the spaces.
        if (valid && !routeId.contains(QLatin1Char(' ')))
            QCOMPARE(makeRouteId(universe, interfaceId), routeId);
    }

    // The table as built, and its one blank row while there are no routes.
    void blankRowWithoutRoutes()
    {
        RoutingRig rig;
        rig.addInterface(QStringLiteral("net:a"));
        QTableWidget *table = rig.table();
        QVERIFY(table);
        QStringList headers;
        for (int c = 0; c < table->columnCount(); ++c)
            headers << table->horizontalHeaderItem(c)->text();
        QCOMPARE(headers, QStringList({"Univers Orvalis", "Interface", "Net", "Subnet", "Universe", "Mode", "Activé",
                                       "Action"}));
        QVERIFY(!table->verticalHeader()->isVisible());
        QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);

        QCOMPARE(table->rowCount(), 1);
        QComboBox *interfaces = rig.combo(0, Interface);
        QCOMPARE(interfaces->currentText(), QStringLiteral("Aucune"));
        // The extra entry is "Aucune" at index 0, whose data is an empty id. The count is taken
        // from the manager, so interfaces it may hold besides the rig's are allowed for.
        QCOMPARE(interfaces->count(), rig.manager.interfaces().size() + 1);
        QCOMPARE(interfaces->itemData(0).toString(), QString());
        QCOMPARE(interfaces->itemText(interfaces->findData(QStringLiteral("net:a"))), QStringLiteral("net:a (net:a)"));
        // The box carries its row's route key as a property. An empty key marks the blank row, and
        // later tests recognise it by that.
        QCOMPARE(interfaces->property("routeId").toString(), QString());
        QCOMPARE(interfaces->property("routeIsExisting").toBool(), false);
        QCOMPARE(rig.spin(0, Universe)->value(), 1);
        QVERIFY(rig.spin(0, Universe)->isEnabled());
        QVERIFY(interfaces->isEnabled());
        // Without an interface there is nothing to address, so just the universe and the interface
        // can be edited at first.
        for (int column : {Net, Subnet, ArtUniverse})
            QVERIFY2(!rig.spin(0, column)->isEnabled(), qPrintable(headers.at(column)));
        QVERIFY(!rig.combo(0, Mode)->isEnabled());
        QCOMPARE(rig.combo(0, Mode)->currentData().toString(), QStringLiteral("Output"));
        QVERIFY(!rig.check(0)->isEnabled());
        // The box is ticked although it is disabled: a route added from an untouched blank row
        // would start enabled.
        QVERIFY(rig.check(0)->isChecked());
        QVERIFY(!rig.cell<QPushButton>(0, Action));
        // The action cell still holds a widget, but a disabled one that is no button, since there
        // is no route to remove.
        QVERIFY(!table->cellWidget(0, Action)->isEnabled());
    }

    // Edits on the blank row stay there until an interface is chosen; the
    // choice adds the route as the row shows it, after the queued call.
    void choosingInterfaceOnBlankRowAddsRoute()
    {
        RoutingRig rig;
        rig.addInterface(QStringLiteral("net:a"));
        rig.spin(0, Universe)->setValue(5);
        // The box is still disabled here, which stops the operator but not code. The unticked
        // state must survive until the interface is chosen.
        rig.check(0)->setChecked(false);
        // Any apply queued by the two edits would run here, so an empty route list afterwards
        // shows that they wrote nothing.
        RoutingRig::settle();
        QVERIFY(rig.manager.routes().isEmpty());
        QCOMPARE(rig.spin(0, Universe)->value(), 5);

        rig.choose(0, QStringLiteral("net:a"));
        // The row itself reacts at once, while the route is written later by the queued call.
        QVERIFY(rig.spin(0, Net)->isEnabled());
        QVERIFY(rig.manager.routes().isEmpty()); // not inside the combo box's signal
        RoutingRig::settle();

        const DmxUniverseRoute route = rig.onlyRoute();
        QCOMPARE(route.universe, 5);
        QCOMPARE(route.interfaceId, QStringLiteral("net:a"));
        QCOMPARE(route.mode, QStringLiteral("Output"));
        QCOMPARE(route.enabled, false);
        // The blank row has become the route's row, and a fresh blank one follows it.
        QCOMPARE(rig.table()->rowCount(), 2);
        QCOMPARE(rig.combo(0, Interface)->property("routeId").toString(), key(5, QStringLiteral("net:a")));
        QCOMPARE(rig.combo(0, Interface)->currentData().toString(), QStringLiteral("net:a"));
        QVERIFY(rig.cell<QPushButton>(0, Action));
        QCOMPARE(rig.combo(1, Interface)->currentText(), QStringLiteral("Aucune"));
        QCOMPARE(rig.combo(1, Interface)->property("routeId").toString(), QString());
    }

    // An interface the manager does not run is refused with a warning.
    void blankRowRefusesDeadInterface()
    {
        RoutingRig rig;
        FakeDmxInterface *fake = rig.addInterface(QStringLiteral("net:a"));
        // The page is not refreshed, so the list still offers "net:a" and the choice below can be
        // made at all.
        rig.manager.removeRuntimeInterface(QStringLiteral("net:a"));
        LogCapture log;
        rig.choose(0, QStringLiteral("net:a"));
        RoutingRig::settle();
        QVERIFY(rig.manager.routes().isEmpty());
        QVERIFY2(log.warnings().join('\n').contains(QStringLiteral("[DMX Routing] unknown/dead interface")),
                 qPrintable(log.warnings().join('\n')));
        delete fake;
    }

    // "Aucune" on a route changes nothing and says why.
    void noneOnExistingRouteIsRefused()
    {
        RoutingRig rig;
        rig.addInterface(QStringLiteral("net:a"));
        rig.addRoute(4, QStringLiteral("net:a"), 1, 2, 3);
        // Capturing starts after the setup, so the single warning expected below comes from the
        // refused choice.
        LogCapture log;
        rig.combo(0, Interface)->setCurrentIndex(0);
        RoutingRig::settle();
        QCOMPARE(log.warnings().size(), 1);
        QVERIFY2(log.warnings().first().startsWith(QStringLiteral("[RoutingUI] invalid routeId/interfaceId")),
                 qPrintable(log.warnings().first()));
        const DmxUniverseRoute route = rig.onlyRoute();
        QCOMPARE(route.universe, 4);
        QCOMPARE(route.interfaceId, QStringLiteral("net:a"));
        QCOMPARE(QList<int>({route.artNetNet, route.artNetSubnet, route.artNetUniverse}), QList<int>({1, 2, 3}));
        // The row keeps showing the refused choice. This differs from a clash with another route,
        // where anEditNeverReplacesAnotherRoute expects the row to go back to the route's values.
        QCOMPARE(rig.combo(0, Interface)->currentText(), QStringLiteral("Aucune"));
    }

    // Choosing another interface moves the route, keeping its settings.
    void interfaceChangeMovesRoute()
    {
        RoutingRig rig;
        rig.addInterface(QStringLiteral("net:a"));
        rig.addInterface(QStringLiteral("net:b"));
        rig.addRoute(4, QStringLiteral("net:a"), 1, 2, 3, QStringLiteral("Input+Output"));
        rig.choose(0, QStringLiteral("net:b"));
        RoutingRig::settle();
        const DmxUniverseRoute route = rig.onlyRoute();
        QCOMPARE(route.universe, 4);
        QCOMPARE(route.interfaceId, QStringLiteral("net:b"));
        QCOMPARE(QList<int>({route.artNetNet, route.artNetSubnet, route.artNetUniverse}), QList<int>({1, 2, 3}));
        QCOMPARE(route.mode, QStringLiteral("Input+Output"));
        // One route row and the blank one: the old key is gone, so the route was moved rather than
        // copied.
        QCOMPARE(rig.table()->rowCount(), 2);
    }

    // Universe and interface together identify a route, so an edit that lands on a pair already in
    // use must be refused. Otherwise the route there would be overwritten and lost.
    void anEditNeverReplacesAnotherRoute()
    {
        RoutingRig rig;
        rig.addInterface(QStringLiteral("net:a"));
        rig.addInterface(QStringLiteral("net:b"));
        // Each route gets its own address, so an overwritten one would show in artNetNet even if
        // universe and interface still matched. The rows are 1 on net:a, 2 on net:a and 2 on
        // net:b, in that order.
        rig.addRoute(1, QStringLiteral("net:a"), 1, 1, 1);
        rig.addRoute(2, QStringLiteral("net:a"), 5, 5, 5);
        rig.addRoute(2, QStringLiteral("net:b"), 6, 6, 6);
        const QList<DmxUniverseRoute> before = rig.manager.routes();
        QCOMPARE(before.size(), 3);

        // Route 1 moved onto universe 2, and route 2 of net:b onto net:a.
        rig.spin(0, 0)->setValue(2);
        RoutingRig::settle();
        rig.choose(2, QStringLiteral("net:a"));
        RoutingRig::settle();
        const QList<DmxUniverseRoute> after = rig.manager.routes();
        QCOMPARE(after.size(), 3);
        // Entries are compared by position, so the order of the routes must hold as well.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(after.at(i).universe, before.at(i).universe);
            QCOMPARE(after.at(i).interfaceId, before.at(i).interfaceId);
            QCOMPARE(after.at(i).artNetNet, before.at(i).artNetNet);
        }
        // The rows show the routes as they are.
        QCOMPARE(rig.spin(0, 0)->value(), 1);
        QCOMPARE(rig.combo(2, 1)->currentData().toString(), QStringLiteral("net:b"));
    }

    // The expected address is the universe less one, split as Net = n / 256, Subnet = n / 16 % 16
    // and Universe = n % 16. For 17, n is 16 and gives 0, 1, 0; for 257, n is 256 and gives 1, 0,
    // 0. With 32768, n is 32767, which gives 127, 15, 15, the highest Art-Net address.
    void artNetAutoFill_data()
    {
        QTest::addColumn<QString>("interfaceId");
        QTest::addColumn<int>("universe");
        QTest::addColumn<QList<int>>("address");
        QTest::newRow("17") << "artnet:a" << 17 << QList<int>({0, 1, 0});
        QTest::newRow("256") << "artnet:a" << 256 << QList<int>({0, 15, 15});
        QTest::newRow("257") << "artnet:a" << 257 << QList<int>({1, 0, 0});
        QTest::newRow("32768") << "artnet:a" << 32768 << QList<int>({127, 15, 15});
        // Only ids that begin with "artnet:" exactly are filled.
        QTest::newRow("other id keeps") << "ArtNet:a" << 257 << QList<int>({2, 3, 4});
    }
    // A new universe on an "artnet:" interface rewrites the address, on
    // the row and in the manager.
    void artNetAutoFill()
    {
        QFETCH(QString, interfaceId);
        QFETCH(int, universe);
        QFETCH(QList<int>, address);
        RoutingRig rig;
        rig.addInterface(interfaceId);
        // The starting address 2, 3, 4 differs from every computed one, so a row that was not
        // filled is easy to tell from one that was.
        rig.addRoute(1, interfaceId, 2, 3, 4);
        rig.spin(0, Universe)->setValue(universe);
        // Read before settling: the row's address boxes must follow the universe at once. The same
        // check after settling covers the rebuilt row.
        QCOMPARE(QList<int>({rig.spin(0, Net)->value(), rig.spin(0, Subnet)->value(),
                             rig.spin(0, ArtUniverse)->value()}),
                 address);
        RoutingRig::settle();
        const DmxUniverseRoute route = rig.onlyRoute();
        QCOMPARE(route.universe, universe);
        QCOMPARE(QList<int>({route.artNetNet, route.artNetSubnet, route.artNetUniverse}), address);
        QCOMPARE(rig.spin(0, Universe)->value(), universe);
        QCOMPARE(QList<int>({rig.spin(0, Net)->value(), rig.spin(0, Subnet)->value(),
                             rig.spin(0, ArtUniverse)->value()}),
                 address);
    }

    // Each editor of a route's row writes the route, one edit at a time.
    void rowEditorsWriteRoute()
    {
        RoutingRig rig;
        rig.addInterface(QStringLiteral("net:a"));
        rig.addRoute(2, QStringLiteral("net:a"));
        // Reading through onlyRoute also checks after each edit that the route was changed in
        // place and no second one was added.
        auto field = [&](auto read) { return read(rig.onlyRoute()); };

        rig.spin(0, Universe)->setValue(9);
        RoutingRig::settle();
        QCOMPARE(field([](const DmxUniverseRoute &r) { return r.universe; }), 9);
        // The universe is part of the key, so the row must take the new key. The edits that follow
        // would otherwise refer to a route that no longer exists.
        QCOMPARE(rig.combo(0, Interface)->property("routeId").toString(), key(9, QStringLiteral("net:a")));

        rig.spin(0, Net)->setValue(3);
        RoutingRig::settle();
        QCOMPARE(field([](const DmxUniverseRoute &r) { return r.artNetNet; }), 3);

        rig.spin(0, Subnet)->setValue(4);
        RoutingRig::settle();
        QCOMPARE(field([](const DmxUniverseRoute &r) { return r.artNetSubnet; }), 4);

        rig.spin(0, ArtUniverse)->setValue(5);
        RoutingRig::settle();
        QCOMPARE(field([](const DmxUniverseRoute &r) { return r.artNetUniverse; }), 5);

        QComboBox *mode = rig.combo(0, Mode);
        QVERIFY(mode->isEnabled());
        mode->setCurrentIndex(mode->findData(QStringLiteral("Input")));
        RoutingRig::settle();
        QCOMPARE(field([](const DmxUniverseRoute &r) { return r.mode; }), QStringLiteral("Input"));

        rig.check(0)->setChecked(false);
        RoutingRig::settle();
        // The last edit must not have reset the earlier ones. The id does not begin with
        // "artnet:", so the address is the typed 3, 4, 5 and not one computed from universe 9.
        const DmxUniverseRoute route = rig.onlyRoute();
        QCOMPARE(route.enabled, false);
        QCOMPARE(route.universe, 9);
        QCOMPARE(QList<int>({route.artNetNet, route.artNetSubnet, route.artNetUniverse}), QList<int>({3, 4, 5}));
        QCOMPARE(route.mode, QStringLiteral("Input"));
        QCOMPARE(rig.table()->rowCount(), 2);
        QVERIFY(!rig.check(0)->isChecked());
    }

    // A typed universe is written once, when it is complete: the row is not
    // rebuilt under the operator after the first digit.
    void typedUniverseWrittenWhenComplete()
    {
        RoutingRig rig;
        rig.addInterface(QStringLiteral("artnet:a"));
        rig.addRoute(1, QStringLiteral("artnet:a"));
        rig.page->show();
        // The pointer turns null if the box is deleted, so checking it after the typing shows that
        // the row was not rebuilt in between.
        QPointer<QSpinBox> universe = rig.spin(0, Universe);
        universe->setFocus();
        // The typed digits replace the 1 shown in the box instead of being added to it.
        universe->selectAll();
        // On the way to 257 the text passes through 2 and 25, both valid universes. Neither may be
        // written as a route.
        QTest::keyClicks(universe, QStringLiteral("257"));
        RoutingRig::settle();
        QVERIFY(universe);
        QCOMPARE(rig.onlyRoute().universe, 1);
        // Return completes the entry. The route then gets universe 257 and, being on an "artnet:"
        // interface, the address 1, 0, 0.
        QTest::keyClick(universe, Qt::Key_Return);
        RoutingRig::settle();
        const DmxUniverseRoute route = rig.onlyRoute();
        QCOMPARE(route.universe, 257);
        QCOMPARE(QList<int>({route.artNetNet, route.artNetSubnet, route.artNetUniverse}), QList<int>({1, 0, 0}));
    }

    // The address is open for live Art-Net and sACN interfaces, and the mode just where the
    // interface can go both ways. A live one-way interface shows its own direction, although the
    // route stores "Input+Output".
    void editorsFollowInterface_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("addressEnabled");
        QTest::addColumn<bool>("modeEnabled");
        QTest::addColumn<QString>("mode");
        QTest::newRow("artnet in+out") << int(DmxProtocol::ArtNet) << int(DmxDirection::InputOutput) << true << true
                                       << true << "Input+Output";
        QTest::newRow("sacn output") << int(DmxProtocol::sACN) << int(DmxDirection::Output) << true << true << false
                                     << "Output";
        QTest::newRow("usb input") << int(DmxProtocol::EnttecPro) << int(DmxDirection::Input) << true << false
                                   << false << "Input";
        QTest::newRow("virtual output") << int(DmxProtocol::Virtual) << int(DmxDirection::Output) << true << false
                                        << false << "Output";
        // Without a running interface the address, mode and enabled box are locked, and the row
        // shows the mode stored in the route.
        QTest::newRow("no back end") << int(DmxProtocol::ArtNet) << int(DmxDirection::InputOutput) << false
                                     << false << false << "Input+Output";
    }
    // What a route's row lets the operator edit follows its interface; the
    // universe, interface and "Supprimer" stay usable.
    void editorsFollowInterface()
    {
        QFETCH(int, protocol);
        QFETCH(int, direction);
        QFETCH(bool, live);
        QFETCH(bool, addressEnabled);
        QFETCH(bool, modeEnabled);
        QFETCH(QString, mode);
        RoutingRig rig;
        FakeDmxInterface *fake =
            rig.addInterface(QStringLiteral("dev:a"), DmxProtocol(protocol), DmxDirection(direction));
        rig.addRoute(3, QStringLiteral("dev:a"), 0, 0, 0, QStringLiteral("Input+Output"));
        if (!live) {
            rig.manager.removeRuntimeInterface(QStringLiteral("dev:a"));
            // Rebuilds the row after the interface is gone. The route itself stays, so the table
            // still has two rows.
            rig.page->refreshRoutingTable();
        }
        QCOMPARE(rig.table()->rowCount(), 2);
        for (int column : {Net, Subnet, ArtUniverse})
            QCOMPARE(rig.spin(0, column)->isEnabled(), addressEnabled);
        QCOMPARE(rig.combo(0, Mode)->isEnabled(), modeEnabled);
        QCOMPARE(rig.combo(0, Mode)->currentData().toString(), mode);
        QCOMPARE(rig.check(0)->isEnabled(), live);
        QVERIFY(rig.spin(0, Universe)->isEnabled());
        QVERIFY(rig.combo(0, Interface)->isEnabled());
        QVERIFY(rig.cell<QPushButton>(0, Action)->isEnabled());
        // Showing the interface's own mode writes nothing by itself.
        RoutingRig::settle();
        QCOMPARE(rig.manager.routes().size(), 1);
        QCOMPARE(rig.manager.routes().first().mode, QStringLiteral("Input+Output"));
        // Just the case that took the fake out of the manager deletes it; in the others the
        // manager still holds it.
        if (!live)
            delete fake;
    }

    // Two routes of one universe are two rows, by interface id; "Supprimer"
    // removes its own route at once, and the blank row stays last.
    void removeWithoutAsking()
    {
        // Created before the rig, so the hooks stay in place until the page is destroyed.
        NoDialogs dialogs;
        RoutingRig rig;
        rig.addInterface(QStringLiteral("net:b"));
        rig.addInterface(QStringLiteral("net:a"));
        // Added in the reverse of the expected order, so the rows can match just by being sorted
        // by interface id.
        rig.addRoute(6, QStringLiteral("net:b"));
        rig.addRoute(6, QStringLiteral("net:a"));
        QCOMPARE(rig.table()->rowCount(), 3);
        QCOMPARE(rig.combo(0, Interface)->currentData().toString(), QStringLiteral("net:a"));
        QCOMPARE(rig.combo(1, Interface)->currentData().toString(), QStringLiteral("net:b"));

        QTest::mouseClick(rig.cell<QPushButton>(0, Action), Qt::LeftButton);
        RoutingRig::settle();
        QCOMPARE(dialogs.asked, 0);
        // Row 0 showed "net:a", so the route left must be the other one of universe 6. A removal
        // by universe alone would have taken both.
        QCOMPARE(rig.onlyRoute().interfaceId, QStringLiteral("net:b"));
        QCOMPARE(rig.table()->rowCount(), 2);
        QCOMPARE(rig.combo(0, Interface)->currentData().toString(), QStringLiteral("net:b"));
        QCOMPARE(rig.combo(1, Interface)->property("routeId").toString(), QString());
        QVERIFY(!rig.cell<QPushButton>(1, Action));
    }

    // "Ajouter route" leads to the blank row's interface list.
    void addRouteButtonOpensBlankRow()
    {
        RoutingRig rig;
        rig.addInterface(QStringLiteral("net:a"));
        rig.addRoute(2, QStringLiteral("net:a"));
        QPushButton *add = nullptr;
        for (QPushButton *b : rig.page->findChildren<QPushButton *>()) {
            if (b->text() == QStringLiteral("Ajouter route"))
                add = b;
        }
        QVERIFY(add);
        // The list can be visible only if the page is shown.
        rig.page->show();
        add->click();
        // With one route in row 0, the blank row is row 1.
        QCOMPARE(rig.table()->currentRow(), 1);
        QCOMPARE(rig.table()->currentColumn(), int(Interface));
        QComboBox *blank = rig.combo(1, Interface);
        QVERIFY(blank->view()->isVisible());
        // The popup is a window of its own, so it is closed before the test ends.
        blank->hidePopup();
        // Opening the list is not a choice, so no route may be added yet.
        QCOMPARE(rig.manager.routes().size(), 1);
    }
};

// The moc output is included after the class because a Q_OBJECT class defined in a .cpp file needs
// its generated code in the same translation unit.
ORV_TEST_MAIN(TestLightPreferencesRouting)
#include "tst_lightpreferencesrouting.moc"
