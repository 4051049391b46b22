/*
 * Checks how DmxInterfaceManager registers DMX back ends, stores their settings and waits for
 * those that drop out. The tests build their own managers, so no state passes from one to the
 * next. Settings travel as a descriptor into storeConfigFromDescriptor, are read back through
 * interfaceConfig, and reach a back end when it is added or, for the virtual test interface, at a
 * rescan. Fakes replace hardware so that opening and failing can be steered, while signal spies
 * and captured log lines show what the manager did. A spy or capture must exist before the action
 * it watches.
 */
#include "OrvTest.h"

#include "FakeDmxInterface.h"
#include "LogCapture.h"
#include "light/output/ArtNetDmxInterface.h"
#include "light/output/DmxInterfaceConfig.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/output/SacnDmxInterface.h"
#include "light/output/VirtualDmxInterface.h"

#include <QSignalSpy>
#include <QTimer>

// Qt Test runs the private slots as test functions; a slot named like another with "_data" added
// fills the table whose rows that other slot is run with.
class TestDmxManager : public QObject
{
    Q_OBJECT

    static QTimer *reconnectTimer(DmxInterfaceManager &manager) { return manager.findChild<QTimer *>(); }

    // Keeps the order of the list, so a comparison with the result checks the places of the
    // interfaces as well as their presence.
    static QStringList ids(const QList<DmxInterfaceDescriptor> &list)
    {
        QStringList result;
        for (const DmxInterfaceDescriptor &d : list)
            result.append(d.id);
        return result;
    }

private slots:
    // Without hardware or saved settings only the virtual test interface
    // exists: disabled, with a default row on universe 1, nothing waited for.
    void freshManagerKnowsTheVirtualTestInterface()
    {
        DmxInterfaceManager manager;
        QCOMPARE(ids(manager.interfaces()), QStringList{QStringLiteral("virtual:test")});
        // runtimeInterfaces() gives the live back ends, interfaces() their descriptors; both must
        // agree on the one entry a new manager has.
        const QList<DmxInterface *> live = manager.runtimeInterfaces();
        QCOMPARE(live.size(), 1);
        QVERIFY(qobject_cast<VirtualDmxInterface *>(live.first()));
        QVERIFY(!live.first()->isEnabled());
        QVERIFY(!manager.hasReconnectableInterfaces());
        QVERIFY(!reconnectTimer(manager)->isActive());
        // The interval can be read while the timer is stopped, so the period of 2000 ms is checked
        // without waiting for a tick.
        QCOMPARE(reconnectTimer(manager)->interval(), 2000);

        const QList<DmxUniverseRoute> routes = manager.routes();
        QCOMPARE(routes.size(), 1);
        QCOMPARE(routes.first().interfaceId, QStringLiteral("virtual:test"));
        QCOMPARE(routes.first().mode, QStringLiteral("Output"));
        QVERIFY(!routes.first().enabled);
    }

    // An empty class name marks a protocol number for which no back end may be created: 5, 7 and
    // -1 here.
    void createInterfaceByProtocol_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QString>("className");
        QTest::newRow("virtual") << 0 << "VirtualDmxInterface";
        QTest::newRow("open dmx") << 1 << "EnttecOpenDmxInterface";
        QTest::newRow("usb pro") << 2 << "EnttecUsbProInterface";
        QTest::newRow("art-net") << 3 << "ArtNetDmxInterface";
        QTest::newRow("sacn") << 4 << "SacnDmxInterface";
        QTest::newRow("candidate") << 5 << "";
        QTest::newRow("seven") << 7 << "";
        QTest::newRow("negative") << -1 << "";
    }
    void createInterfaceByProtocol()
    {
        QFETCH(int, protocol);
        QFETCH(QString, className);
        DmxInterfaceManager manager;
        DmxInterfaceDescriptor d;
        d.id = QStringLiteral("x");
        // The field is a plain integer, which is what lets the table pass numbers such as 7 or -1
        // that have no back end.
        d.protocolType = protocol;
        DmxInterface *created = manager.createInterface(d);
        if (className.isEmpty()) {
            // The return after this check matters: the checks further down dereference the
            // pointer, which is null for these rows.
            QVERIFY(!created);
            return;
        }
        QVERIFY(created);
        // The meta-object names the concrete class behind the base pointer, so the Enttec classes
        // can be checked without including their headers.
        QCOMPARE(QString::fromLatin1(created->metaObject()->className()), className);
        // The manager is the QObject parent, so a back end that is created but not registered, as
        // here, is still deleted together with the manager.
        QCOMPARE(created->parent(), &manager);
        // Asking twice with the same id yields two separate objects; createInterface does not hand
        // out an existing back end.
        QVERIFY(created != manager.createInterface(d));
    }

    // The rows differ in which fields may change. Protocol 5 with confirmation pending gets a new
    // model and stays unconfirmed; without it the model is left alone. Protocol 3 keeps both the
    // model and the confirmation flag. The direction list is replaced throughout, and its order
    // counts: protocol 2 gives 1 before 0.
    void protocolDefaults_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<bool>("confirmation");
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("confirmationAfter");
        QTest::addColumn<QList<int>>("directions");
        QTest::newRow("usb pro") << 2 << true << "Enttec DMX USB Pro" << false << QList<int>{1, 0};
        QTest::newRow("open dmx") << 1 << true << "Enttec Open DMX USB" << false << QList<int>{0};
        QTest::newRow("unconfirmed candidate") << 5 << true << "OpenDmxCandidate" << true << QList<int>{0};
        QTest::newRow("protocol 5 without confirmation") << 5 << false << "kept" << false << QList<int>{0};
        QTest::newRow("art-net") << 3 << true << "kept" << true << QList<int>{0};
    }
    void protocolDefaults()
    {
        QFETCH(int, protocol);
        QFETCH(bool, confirmation);
        QFETCH(QString, model);
        QFETCH(bool, confirmationAfter);
        QFETCH(QList<int>, directions);
        DmxInterfaceDescriptor d;
        d.protocolType = protocol;
        d.requiresConfirmation = confirmation;
        // A marker value: where the table expects "kept" again, the function must have left the
        // model untouched.
        d.model = QStringLiteral("kept");
        applyProtocolDefaults(&d);
        QCOMPARE(d.model, model);
        QCOMPARE(d.requiresConfirmation, confirmationAfter);
        QCOMPARE(d.supportedDirections, directions);
        // A null descriptor has to be accepted; the check is simply that the call returns.
        applyProtocolDefaults(nullptr);
    }

    // A rescan gives the virtual test interface its stored settings, opens
    // it when they enable it and keeps its rows in step.
    void rescanAppliesStoredSettingsToTheVirtualInterface()
    {
        DmxInterfaceManager manager;
        // Starting from the virtual interface's own descriptor gives the record the matching id,
        // by which the rescan finds the settings.
        DmxInterfaceDescriptor saved = virtualTestDescriptor();
        saved.enabled = true;
        saved.universe = 4;
        saved.name = QStringLiteral("Bench");
        manager.storeConfigFromDescriptor(saved);

        // This call has done its work when it returns, so the results can be checked at once,
        // unlike the reconnection scan, which has to be waited for.
        manager.rescan();
        // The pointer is fetched after the rescan because the rescan replaces the virtual back
        // end; one taken earlier would refer to the old object.
        DmxInterface *backEnd = manager.interfaceForId(QStringLiteral("virtual:test"));
        QVERIFY(backEnd);
        QVERIFY(backEnd->isEnabled());
        QVERIFY(backEnd->isOpen());
        QCOMPARE(backEnd->universe(), 4);
        QCOMPARE(backEnd->name(), QStringLiteral("Bench"));
        const DmxInterfaceDescriptor listed = manager.interfaces().first();
        QCOMPARE(listed.id, QStringLiteral("virtual:test"));
        QCOMPARE(listed.location, QStringLiteral("internal://dmx-virtual"));
        QCOMPARE(listed.supportedDirections, QList<int>{0});
        // The default row of a fresh manager is on universe 1 and disabled. With universe 4 stored
        // and the interface enabled, a row for universe 4 must exist and be enabled. The check of
        // the index comes first because at() needs a valid one.
        const int row = manager.indexOfRoute(4, QStringLiteral("virtual:test"));
        QVERIFY(row >= 0);
        QVERIFY(manager.routes().at(row).enabled);
    }

    // Ids are compared as they stand: neither surrounding blanks nor letter case are evened out,
    // and an empty or blank id finds nothing.
    void lookupsByExactId()
    {
        DmxInterfaceManager manager;
        manager.addInterface(new FakeDmxInterface(FakeDmxInterface::descriptorFor(QStringLiteral("fake:a")), &manager));
        QVERIFY(manager.interfaceForId(QStringLiteral("fake:a")));
        QVERIFY(!manager.interfaceForId(QString()));
        QVERIFY(!manager.interfaceForId(QStringLiteral("   ")));
        QVERIFY(!manager.interfaceForId(QStringLiteral(" fake:a")));
        QVERIFY(!manager.interfaceForId(QStringLiteral("FAKE:A")));
        QVERIFY(manager.findDescriptor(QStringLiteral("fake:a")));
        QVERIFY(!manager.findDescriptor(QStringLiteral("fake:b")));

        // An id without a record still yields a usable configuration, filled with defaults under
        // the requested id. A caller therefore cannot tell from this result alone whether anything
        // was stored.
        const DmxInterfaceConfig unknown = manager.interfaceConfig(QStringLiteral("nowhere"));
        QCOMPARE(unknown.id, QStringLiteral("nowhere"));
        QCOMPARE(unknown.universe, 1);
        QCOMPARE(unknown.protocolType, 5);
        QCOMPARE(unknown.refreshRate, 40);
        QVERIFY(unknown.outputEnabled);
        QVERIFY(!unknown.enabled);
    }

    // The live back end's descriptor wins over the stored one; known
    // interfaces keep their places.
    void interfacesMergeLiveStatus()
    {
        DmxInterfaceManager manager;
        auto *a = new FakeDmxInterface(FakeDmxInterface::descriptorFor(QStringLiteral("fake:a")), &manager);
        auto *b = new FakeDmxInterface(FakeDmxInterface::descriptorFor(QStringLiteral("fake:b")), &manager);
        manager.addInterface(a);
        manager.addInterface(b);
        // findDescriptor returns a pointer into the stored list, so these two assignments change
        // the manager's own copy and leave the back end as it was.
        manager.findDescriptor(QStringLiteral("fake:a"))->statusText = QStringLiteral("stale");
        manager.findDescriptor(QStringLiteral("fake:a"))->name = QStringLiteral("stored name");

        // descriptors() shows the stored copy with the altered text. Index 1 is "fake:a", because
        // the virtual test interface holds index 0.
        QCOMPARE(manager.descriptors().at(1).statusText, QStringLiteral("stale"));
        const QList<DmxInterfaceDescriptor> merged = manager.interfaces();
        QCOMPARE(ids(merged), QStringList({"virtual:test", "fake:a", "fake:b"}));
        // The name comes from the back end, which still has its id as its name, and not from the
        // altered stored copy.
        QCOMPARE(merged.at(1).name, QStringLiteral("fake:a"));
        QVERIFY(merged.at(1).statusText.isEmpty());

        // Opening touches just the back end; interfaces() must pick up the new status on its next
        // call, without a new registration.
        a->open();
        QCOMPARE(manager.interfaces().at(1).statusText, QStringLiteral("Open"));
        QVERIFY(manager.interfaces().at(1).connected);
    }

    // An enabled interface is to be reconnected whatever its protocol. Disabling makes the
    // difference: protocol 1, enabled before, keeps the flag, while protocol 3 loses it. An
    // interface that was not enabled before or now does not get it.
    void storeConfigFromDescriptorRules_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<bool>("enabledBefore");
        QTest::addColumn<bool>("enabledNow");
        QTest::addColumn<bool>("reconnect");
        QTest::newRow("usb disabled keeps waiting") << 1 << true << false << true;
        QTest::newRow("usb never enabled") << 2 << false << false << false;
        QTest::newRow("art-net disabled stops") << 3 << true << false << false;
        QTest::newRow("art-net enabled") << 3 << false << true << true;
        QTest::newRow("usb enabled") << 2 << false << true << true;
    }
    void storeConfigFromDescriptorRules()
    {
        QFETCH(int, protocol);
        QFETCH(bool, enabledBefore);
        QFETCH(bool, enabledNow);
        QFETCH(bool, reconnect);
        DmxInterfaceManager manager;
        DmxInterfaceDescriptor d = FakeDmxInterface::descriptorFor(QStringLiteral("dev"), 1, DmxProtocol(protocol));
        d.enabled = enabledBefore;
        // The first call lays down the earlier record. The second is judged against it, which is
        // how "enabled before" can influence the reconnection flag; a single call could not show
        // that.
        manager.storeConfigFromDescriptor(d);
        d.enabled = enabledNow;
        manager.storeConfigFromDescriptor(d);
        const DmxInterfaceConfig config = manager.interfaceConfig(QStringLiteral("dev"));
        QCOMPARE(config.enabled, enabledNow);
        QCOMPARE(config.reconnectOnReturn, reconnect);
        QCOMPARE(config.protocolType, protocol);
    }

    void storeConfigFromDescriptorRepairsNumbers()
    {
        DmxInterfaceManager manager;
        DmxInterfaceDescriptor d = FakeDmxInterface::descriptorFor(QStringLiteral("dev"));
        // Zero is not kept for either number: universe 0 is stored as 1 and refresh rate 0 as 40,
        // the same values an unknown id has by default.
        d.universe = 0;
        d.refreshRate = 0;
        d.directionMode = int(DmxDirection::InputOutput);
        d.targetAddress = QStringLiteral("127.0.0.1");
        d.targetPort = 7000;
        manager.storeConfigFromDescriptor(d);
        DmxInterfaceConfig config = manager.interfaceConfig(QStringLiteral("dev"));
        QCOMPARE(config.universe, 1);
        QCOMPARE(config.refreshRate, 40);
        QVERIFY(config.inputEnabled);
        QVERIFY(config.outputEnabled);
        QCOMPARE(config.targetAddress, QStringLiteral("127.0.0.1"));
        QCOMPARE(config.targetPort, quint16(7000));

        // The same descriptor is stored again with another direction. Output must be switched off
        // by this, so the flags follow the latest mode and do not add up over calls.
        d.directionMode = int(DmxDirection::Input);
        d.universe = 40000; // no upper bound here
        manager.storeConfigFromDescriptor(d);
        config = manager.interfaceConfig(QStringLiteral("dev"));
        QCOMPARE(config.universe, 40000);
        QVERIFY(config.inputEnabled);
        QVERIFY(!config.outputEnabled);
    }

    // A USB interface that should come back is waited for until it is
    // present, connected and open.
    void reconnectableWhileUsbInterfaceIsNotOpen()
    {
        DmxInterfaceManager manager;
        DmxInterfaceDescriptor missing = FakeDmxInterface::descriptorFor(QStringLiteral("serial:enttecpro:gone"), 1,
                                                                        DmxProtocol::EnttecPro);
        manager.storeConfigFromDescriptor(missing); // enabled: reconnectOnReturn set, no descriptor known
        QVERIFY(manager.hasReconnectableInterfaces());

        // A second manager is needed because the first keeps waiting for the missing device and
        // would answer true whatever this interface does.
        DmxInterfaceManager second;
        auto *usb = new FakeDmxInterface(
            FakeDmxInterface::descriptorFor(QStringLiteral("serial:enttecpro:x"), 1, DmxProtocol::EnttecPro), &second);
        second.addInterface(usb);
        // Being registered is not enough: the interface is known and enabled but still closed, so
        // it counts as waited for.
        QVERIFY(second.hasReconnectableInterfaces());
        QVERIFY(usb->open());
        QVERIFY(!second.hasReconnectableInterfaces());
        // Closing brings the waiting back, which shows that the answer follows the present state
        // of the back end and is not settled by one successful opening.
        usb->close();
        QVERIFY(second.hasReconnectableInterfaces());
    }

    // Any back-end error is a lost interface: closed, kept enabled for
    // reconnection, reported, and the reconnection scan runs.
    void backEndErrorIsCommunicationFailure()
    {
        DmxInterfaceManager manager;
        auto *usb = new FakeDmxInterface(
            FakeDmxInterface::descriptorFor(QStringLiteral("serial:opendmxusb:y"), 1, DmxProtocol::OpenDmxUsb),
            &manager);
        manager.addInterface(usb);
        QVERIFY(usb->open());
        // The timer must be idle beforehand, or finding it active after the failure would prove
        // nothing.
        QVERIFY(!reconnectTimer(manager)->isActive());
        QSignalSpy errors(&manager, &DmxInterfaceManager::errorOccurred);

        // The fake reports an error as a back end does, and the manager reacts before the call
        // returns: the checks that follow do not wait for the event loop.
        usb->fail(QStringLiteral("write error"));

        QVERIFY(!usb->isOpen());
        QCOMPARE(errors.size(), 1);
        // The line break belongs to the comparison, so the title must stand alone on the first
        // line of the message.
        QVERIFY(errors.first().first().toString().startsWith(QStringLiteral("Perte de communication DMX\n")));
        const DmxInterfaceConfig config = manager.interfaceConfig(usb->id());
        QVERIFY(config.enabled);
        QVERIFY(config.reconnectOnReturn);
        QVERIFY(reconnectTimer(manager)->isActive());
        // The merged list carries the reason of the failure next to the lost connection, so the
        // text outlives the closing of the interface.
        const QList<DmxInterfaceDescriptor> list = manager.interfaces();
        QCOMPARE(list.at(1).lastError, QStringLiteral("write error"));
        QVERIFY(!list.at(1).connected);

        // The next tick rescans off the GUI thread, which reopens the
        // interface; then nothing waits and monitoring stops.
        LogCapture log;
        // The scan finishes on a later turn of the event loop, so the spy has to be connected
        // before the tick is triggered.
        QSignalSpy scanned(&manager, &DmxInterfaceManager::rescanFinished);
        // Calling the slot by name triggers the tick at once instead of after 2000 ms.
        QVERIFY(QMetaObject::invokeMethod(&manager, "checkReconnectableInterfaces"));
        // The 10000 ms are an upper limit; the wait ends as soon as the signal arrives. It also
        // runs the event loop, which the result of the scan needs to get back to this thread.
        QVERIFY(scanned.wait(10000));
        QVERIFY(usb->isOpen());
        QVERIFY(!reconnectTimer(manager)->isActive());
        const QStringList info = log.lines(QtInfoMsg);
        QVERIFY(info.contains(QStringLiteral("[DMX Scan] periodic reconnect scan requested")));
        QVERIFY(info.contains(QStringLiteral("[DMX Device] opened=true id=serial:opendmxusb:y")));
        // Exactly one line is expected, so the end of monitoring must not be reported twice for a
        // single recovery.
        QCOMPARE(info.filter(QStringLiteral("[DMX Reconnect] monitoring stopped")).size(), 1);

        // A tick with nothing waiting only stops the timer.
        reconnectTimer(manager)->start();
        // Without clearing, the lines of the earlier scan would still be there and the check for
        // no "requested" line would fail.
        log.clear();
        QVERIFY(QMetaObject::invokeMethod(&manager, "checkReconnectableInterfaces"));
        QVERIFY(!reconnectTimer(manager)->isActive());
        QVERIFY(log.lines(QtInfoMsg).filter(QStringLiteral("[DMX Rescan] requested")).isEmpty());
    }

    // The operator's message of a lost network interface names it (its
    // name, else its id) and its target, with the back end's own error; a
    // USB interface keeps the general text.
    void failureMessageNamesNetworkInterfaces_data()
    {
        // "fake" rows fail on command, "real" rows use the back end that createInterface builds,
        // so that its own error text ends up in the message.
        QTest::addColumn<QString>("backEnd");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("message");
        // The placeholders are the name or id, the target with its port, and the back end's error,
        // in that order.
        const QString network = QStringLiteral(
            "Perte de communication DMX\n"
            "La communication avec l'interface reseau %1 (cible %2) a echoue : %3\n"
            "Orvalis l'a placee en echec propre et va tenter une reconnexion automatique.");
        const QString usb = QStringLiteral(
            "Perte de communication DMX\n"
            "La communication avec l'interface DMX USB active a echoue.\n"
            "Orvalis l'a placee en echec propre et va tenter une reconnexion automatique.");
        const int artNet = int(DmxProtocol::ArtNet);
        const int sacn = int(DmxProtocol::sACN);
        QTest::newRow("art-net write error")
            << "fake" << artNet << "Face jardin" << "127.0.0.1" << 6454
            << network.arg("Face jardin", "127.0.0.1:6454", "write error");
        QTest::newRow("art-net without a name shows its id")
            << "fake" << artNet << "" << "127.0.0.1" << 6455 << network.arg("net:x", "127.0.0.1:6455", "write error");
        QTest::newRow("ipv6 target in brackets")
            << "fake" << sacn << "Salle" << "::1" << 5570 << network.arg("Salle", "[::1]:5570", "write error");
        // The expected target is node.local and not the address in the row, because the test
        // changes the address after opening and the message must show the one that was refused.
        QTest::newRow("art-net back end, address refused")
            << "real" << artNet << "Face" << "127.0.0.1" << 6454
            << network.arg("Face", "node.local:6454", "Adresse ArtNet invalide: node.local");
        // Port 0 in the descriptor appears as 5568 in the message: the target shown is the one in
        // effect, not the raw field.
        QTest::newRow("sacn back end, default port")
            << "real" << sacn << "Salle" << "127.0.0.1" << 0
            << network.arg("Salle", "127.0.0.1:5568", "sACN not fully implemented yet");
        QTest::newRow("usb keeps the general text")
            << "fake" << int(DmxProtocol::EnttecPro) << "Pro" << "" << 0 << usb;
    }
    void failureMessageNamesNetworkInterfaces()
    {
        QFETCH(QString, backEnd);
        QFETCH(int, protocol);
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(int, port);
        QFETCH(QString, message);
        DmxInterfaceManager manager;
        DmxInterfaceDescriptor d = FakeDmxInterface::descriptorFor(QStringLiteral("net:x"), 3, DmxProtocol(protocol));
        d.name = name;
        d.targetAddress = address;
        d.targetPort = quint16(port);
        // A fake can carry any protocol in its descriptor, so the choice between the network text
        // and the general text is tested without real network back ends.
        DmxInterface *live = backEnd == QLatin1String("fake") ? new FakeDmxInterface(d, &manager)
                                                              : manager.createInterface(d);
        manager.addInterface(live);
        QVERIFY(live->open());
        QSignalSpy errors(&manager, &DmxInterfaceManager::errorOccurred);

        // There are three ways to provoke the loss: a fake is told to fail, the Art-Net back end
        // is given an address it refuses while open, and the sACN back end fails when a universe
        // is sent.
        if (auto *fake = dynamic_cast<FakeDmxInterface *>(live))
            fake->fail(QStringLiteral("write error"));
        else if (protocol == int(DmxProtocol::ArtNet))
            manager.setInterfaceTargetAddress(d.id, QStringLiteral("node.local"));
        else
            manager.sendUniverse(3, Orvalis::Light::DmxUniverse(3));

        // errorOccurred may carry other texts besides the operator's message, so those are
        // filtered out before counting. Comparing the remaining list with a single entry checks
        // the wording and that the loss is reported once.
        QStringList lost;
        for (const QList<QVariant> &arguments : std::as_const(errors)) {
            if (arguments.first().toString().startsWith(QStringLiteral("Perte de communication DMX")))
                lost.append(arguments.first().toString());
        }
        QCOMPARE(lost, QStringList{message});
        QVERIFY(!live->isOpen());
    }

    void addInterfaceRefusesDuplicateAndSurvivesRescan()
    {
        DmxInterfaceManager manager;
        auto *first = new FakeDmxInterface(FakeDmxInterface::descriptorFor(QStringLiteral("fake:a")), &manager);
        manager.addInterface(first);
        // Connected after the first registration, so a count of 0 means that the refused one
        // announced no change.
        QSignalSpy changed(&manager, &DmxInterfaceManager::interfacesChanged);
        LogCapture log;
        // A QPointer turns null when its object is destroyed, which makes the deletion of the
        // refused back end observable without touching freed memory.
        QPointer<FakeDmxInterface> duplicate =
            new FakeDmxInterface(FakeDmxInterface::descriptorFor(QStringLiteral("fake:a")), &manager);
        manager.addInterface(duplicate);
        QVERIFY(log.warnings().join('\n').contains(QStringLiteral("refusing duplicate interface id")));
        QCOMPARE(changed.size(), 0);
        // The manager disposes of the object it refuses, possibly not before the event loop runs;
        // this macro keeps processing events until it is gone. The caller must not use or delete a
        // back end after handing it over.
        QTRY_VERIFY(duplicate.isNull());
        QCOMPARE(manager.runtimeInterfaces().size(), 2);

        DmxInterface *virtualBefore = manager.interfaceForId(QStringLiteral("virtual:test"));
        manager.rescan();
        // Back ends added by hand keep their object through a rescan, so pointers to them stay
        // usable.
        QCOMPARE(manager.interfaceForId(QStringLiteral("fake:a")), first);
        // The virtual test interface is built anew by every rescan.
        QVERIFY(manager.interfaceForId(QStringLiteral("virtual:test")) != virtualBefore);
        QCOMPARE(ids(manager.interfaces()), QStringList({"virtual:test", "fake:a"}));
    }

    // Settings stored for an id reach its back end when it registers.
    void storedSettingsReachANewBackEnd()
    {
        DmxInterfaceManager manager;
        // The record differs from the back end created below in universe (7 against 1), name and
        // refresh rate, so each checked value can only have come from the record.
        DmxInterfaceDescriptor saved = FakeDmxInterface::descriptorFor(QStringLiteral("fake:s"), 7);
        saved.name = QStringLiteral("Balcony");
        saved.refreshRate = 25;
        manager.storeConfigFromDescriptor(saved);

        auto *backEnd = new FakeDmxInterface(FakeDmxInterface::descriptorFor(QStringLiteral("fake:s"), 1), &manager);
        // Disabled on purpose: being enabled after registration then proves that the stored flag
        // was applied too.
        backEnd->setEnabled(false);
        manager.addInterface(backEnd);
        QCOMPARE(backEnd->universe(), 7);
        QCOMPARE(backEnd->name(), QStringLiteral("Balcony"));
        QCOMPARE(backEnd->descriptor().refreshRate, 25);
        QVERIFY(backEnd->isEnabled());

        // Without a stored record the back end keeps what its creator gave it.
        DmxInterfaceDescriptor fresh = FakeDmxInterface::descriptorFor(QStringLiteral("fake:n"), 9, DmxProtocol::ArtNet);
        fresh.targetAddress = QStringLiteral("127.0.0.1");
        fresh.targetPort = 7000;
        auto *added = new FakeDmxInterface(fresh, &manager);
        manager.addInterface(added);
        QCOMPARE(added->universe(), 9);
        QVERIFY(added->isEnabled());
        QCOMPARE(added->descriptor().targetAddress, QStringLiteral("127.0.0.1"));
        QCOMPARE(added->descriptor().targetPort, quint16(7000));
        // Nothing was stored for this id by hand, yet its configuration now shows port 7000, so
        // registration makes the back end's own settings available there.
        QCOMPARE(manager.interfaceConfig(QStringLiteral("fake:n")).targetPort, quint16(7000));
    }
};

ORV_TEST_MAIN(TestDmxManager)
#include "tst_dmxmanager.moc"
