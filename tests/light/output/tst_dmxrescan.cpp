/*
 * Checks how DmxInterfaceManager looks for serial ports: on a worker for requestRescan(), at once
 * for rescan(), and what happens when scans overlap or the manager is shut down during one. Each
 * test gives the manager a PortScanner callback with made-up ports, then compares the interfaces,
 * the pending flag or the number of listings with what the scan should have led to. Two semaphores
 * let a test freeze the first listing and act while it is in flight. The callback points back into
 * its PortScanner, so that object must outlive any manager that may still call it.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "PseudoTerminal.h"
#include "light/model/LightProjectSerializer.h"
#include "light/output/DmxInterface.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/output/DmxInterfaceTypes.h"
#include "light/output/SerialPortAccess.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"

#include <QJsonArray>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

namespace {

// The port name is the part after the last slash: "/dev/ttyUSB0" gives "ttyUSB0". The tests expect
// the interface id to carry the serial number in lower case, so "EN111" is looked up as
// "serial:enttecpro:en111".
SerialPortFacts proPort(const QString &location, const QString &serial)
{
    SerialPortFacts facts;
    facts.portName = location.section(QLatin1Char('/'), -1);
    facts.systemLocation = location;
    facts.description = QStringLiteral("DMX USB PRO");
    facts.manufacturer = QStringLiteral("ENTTEC");
    facts.serialNumber = serial;
    facts.hasVendorId = facts.hasProductId = true;
    facts.vendorId = 0x0403;
    facts.productId = 0x6001;
    return facts;
}

// Stands for the system's port list: counts the listings, notes the thread
// they ran on, and can hold the first one until the test lets it go.
struct PortScanner
{
    // Guards the port list between the test and the worker. The two settings for the first listing
    // are written before any scan is requested, so the tests set them without the lock.
    QMutex mutex;
    QList<SerialPortFacts> ports;
    std::atomic<int> calls{0};
    // Starts true and drops to false as soon as one listing runs on the thread that built the
    // scanner. With no listing at all it stays true, so it means something only together with the
    // call count.
    std::atomic<bool> offCallerThread{true};
    std::atomic<bool> returned{false};
    QThread *callerThread = QThread::currentThread();
    bool holdFirst = false;
    // What the first listing returns, when set.
    std::optional<QList<SerialPortFacts>> firstPorts;
    // A held listing releases this one on entry, then blocks on the other. Once a test has
    // acquired it, the worker is known to be inside the listing and stays there until the test
    // releases the second semaphore.
    QSemaphore started;
    QSemaphore release;

    std::function<QList<SerialPortFacts>()> function()
    {
        return [this] {
            // Numbered before the hold, so a second listing gets number 2 and runs through while
            // the first is still blocked.
            const int call = ++calls;
            if (QThread::currentThread() == callerThread)
                offCallerThread = false;
            if (holdFirst && call == 1) {
                started.release();
                release.acquire();
            }
            // Taken after the hold: a blocked first listing must not keep setPorts() or a later
            // listing waiting.
            QMutexLocker locker(&mutex);
            const QList<SerialPortFacts> list = call == 1 && firstPorts ? *firstPorts : ports;
            returned = true;
            return list;
        };
    }
    void setPorts(const QList<SerialPortFacts> &list)
    {
        QMutexLocker locker(&mutex);
        ports = list;
    }
};

bool listed(const QList<DmxInterfaceDescriptor> &list, const QString &id)
{
    return std::any_of(list.cbegin(), list.cend(), [&id](const DmxInterfaceDescriptor &d) { return d.id == id; });
}

QJsonObject showNaming(const QString &id, const QString &serialPort)
{
    return QJsonObject{{"interfaces", QJsonArray{QJsonObject{{"id", id},
                                                             {"protocolType", "EnttecPro"},
                                                             {"enabled", true},
                                                             {"universe", 2},
                                                             {"targetSerialPort", serialPort}}}},
                       {"universeRouting", QJsonArray{QJsonObject{{"universe", 2}, {"interfaceId", id}}}}};
}

} // namespace

// The first test works on the manager of the LightController singleton, the others on a manager of
// their own. Those are declared after the scanner, so they are destroyed before it.
class TestDmxRescan : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function, also after a failed one, so a port allowed by
    // one test does not stay allowed for the next.
    void cleanup() { clearSerialPortsAllowedForTesting(); }

    // The start-up's askers (the engine's connection, again from a window,
    // the template's light settings) share one listing, made off the
    // caller's thread; its result reaches the manager and its listeners.
    void oneScanAtStartOffTheCallerThread()
    {
        using namespace Orvalis::Light;
        PortScanner scanner;
        scanner.setPorts({proPort(QStringLiteral("/dev/ttyUSB0"), QStringLiteral("EN111"))});
        LightController *controller = LightController::instance();
        DmxInterfaceManager *manager = controller->dmxInterfaceManager();
        manager->setSerialPortScanner(scanner.function());
        QSignalSpy finished(manager, &DmxInterfaceManager::rescanFinished);
        QSignalSpy changed(manager, &DmxInterfaceManager::interfacesChanged);
        LogCapture log;

        // Three requests are made before wait() below runs the event loop. They have to join into
        // one, which the single listing and the single "requested" log line show.
        controller->connectRenderEngine();
        controller->connectRenderEngine();
        QStringList errors;
        LightProjectSerializer::replaceLightProject(QJsonObject{{"dmx", QJsonObject{{"version", 1}}}},
                                                    controller->patch(), controller->programmer(),
                                                    controller->paletteManager(), manager,
                                                    LightRenderEngine::instance(), &errors);
        QVERIFY(manager->isRescanPending());
        QVERIFY(!listed(manager->interfaces(), QStringLiteral("serial:enttecpro:en111")));

        QVERIFY(finished.wait(10000));
        QCOMPARE(scanner.calls.load(), 1);
        QVERIFY(scanner.offCallerThread);
        QVERIFY(!manager->isRescanPending());
        QVERIFY(changed.count() > 0);
        QVERIFY(listed(manager->interfaces(), QStringLiteral("serial:enttecpro:en111")));
        QCOMPARE(log.lines(QtInfoMsg).filter(QStringLiteral("[DMX Rescan] requested")).size(), 1);

        // The singleton's manager outlives this function while the scanner is on the stack.
        // Without clearing the callback, a later scan would call into a destroyed object.
        manager->stopDiscovery();
        manager->setSerialPortScanner(nullptr);
    }

    // A show naming a USB interface opens before the scan ends; the
    // interface is opened and routed once the scan finds it.
    void showNamingAnInterfaceRoutesOnceFound()
    {
        PseudoTerminal pty;
        QVERIFY(pty.isValid());
        allowSerialPortForTesting(pty.path());
        const QString id = QStringLiteral("serial:enttecpro:en777");
        PortScanner scanner;
        scanner.holdFirst = true;
        scanner.setPorts({proPort(pty.path(), QStringLiteral("EN777"))});
        DmxInterfaceManager manager;
        manager.setSerialPortScanner(scanner.function());
        QSignalSpy finished(&manager, &DmxInterfaceManager::rescanFinished);

        QStringList errors;
        QVERIFY(manager.loadProjectSettings(showNaming(id, pty.path()), &errors));
        QVERIFY(errors.isEmpty());
        // From here the worker sits inside the listing, so the checks that follow see the state
        // before any port is known: no back end, and the show's route kept but disabled.
        QVERIFY(scanner.started.tryAcquire(1, 10000));
        QVERIFY(!manager.interfaceForId(id));
        QCOMPARE(manager.routesForInterface(id).size(), 1);
        QVERIFY(!manager.routesForInterface(id).constFirst().enabled);

        scanner.release.release();
        QVERIFY(finished.wait(10000));
        DmxInterface *backEnd = manager.interfaceForId(id);
        QVERIFY2(backEnd && backEnd->isOpen(), backEnd ? qPrintable(backEnd->lastError()) : "no back end");
        QCOMPARE(backEnd->descriptor().universe, 2);
        QVERIFY(manager.routesForInterface(id).constFirst().enabled);
        QVERIFY(!manager.hasReconnectableInterfaces());
        QCOMPARE(scanner.calls.load(), 1);
    }

    // The operator's Rescan lists the ports at once; a scan that started
    // before it and ends after it does not bring back its older list.
    void operatorRescanWinsOverAnOlderScan()
    {
        const QString id = QStringLiteral("serial:enttecpro:en555");
        PortScanner scanner;
        scanner.holdFirst = true;
        // The first listing returns nothing and later ones return EN555, so a stale result is
        // distinguishable from a fresh one.
        scanner.firstPorts = QList<SerialPortFacts>();
        scanner.setPorts({proPort(QStringLiteral("/dev/ttyUSB5"), QStringLiteral("EN555"))});
        DmxInterfaceManager manager;
        manager.setSerialPortScanner(scanner.function());
        QSignalSpy finished(&manager, &DmxInterfaceManager::rescanFinished);

        manager.requestRescan();
        QVERIFY(scanner.started.tryAcquire(1, 10000));
        // Listing 2 runs inside this call while listing 1 is still held. It also ends the pending
        // state of the earlier request.
        QVERIFY(listed(manager.rescan(), id));
        QVERIFY(!manager.isRescanPending());

        // The held scan ends with the older, empty list; the next request
        // waits for it and lists again. Results come back in order.
        scanner.release.release();
        manager.requestRescan();
        QVERIFY(finished.wait(10000));
        // One signal for three listings: neither the dropped first result nor the direct rescan()
        // reports through rescanFinished, only the last request does.
        QCOMPARE(finished.count(), 1);
        QVERIFY(listed(manager.interfaces(), id));
        QCOMPARE(scanner.calls.load(), 3);
    }

    // Ports set for testing are used at once, without a worker.
    void fixedPortsRescanAtOnce()
    {
        PortScanner scanner;
        DmxInterfaceManager manager;
        manager.setSerialPortScanner(scanner.function());
        // The scanner stays installed but is not asked: the fixed ports take precedence, hence the
        // call count of 0 at the end.
        manager.setSerialPortsForTesting({proPort(QStringLiteral("/dev/ttyUSB1"), QStringLiteral("EN101"))});
        manager.requestRescan();
        QVERIFY(!manager.isRescanPending());
        QVERIFY(listed(manager.interfaces(), QStringLiteral("serial:enttecpro:en101")));
        QCOMPARE(scanner.calls.load(), 0);
    }

    // Quitting while a scan runs waits for the worker, drops its result and
    // starts no other.
    void quitDuringAScan_data()
    {
        QTest::addColumn<bool>("deleteManager");
        QTest::newRow("manager deleted") << true;
        QTest::newRow("discovery stopped") << false;
    }
    void quitDuringAScan()
    {
        QFETCH(bool, deleteManager);
        PortScanner scanner;
        scanner.holdFirst = true;
        scanner.setPorts({proPort(QStringLiteral("/dev/ttyUSB3"), QStringLiteral("EN303"))});
        auto manager = std::make_unique<DmxInterfaceManager>();
        manager->setSerialPortScanner(scanner.function());
        QSignalSpy finished(manager.get(), &DmxInterfaceManager::rescanFinished);
        manager->requestRescan();
        // The quit must meet a scan that is already running, not one that is still queued.
        QVERIFY(scanner.started.tryAcquire(1, 10000));

        // Let the worker go only once the quit has begun.
        std::thread releaser([&scanner] {
            QThread::msleep(50);
            scanner.release.release();
        });
        if (deleteManager)
            manager.reset();
        else
            manager->stopDiscovery();
        // Checked before the join: the flag is set at the end of the listing, so it is true here
        // only if the destructor or stopDiscovery() blocked until the worker came back.
        QVERIFY(scanner.returned);
        releaser.join();
        // Delivers whatever the worker may have queued, so that a result which was not dropped
        // would show up in the checks below.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();

        if (!deleteManager) {
            QCOMPARE(finished.count(), 0);
            QVERIFY(!listed(manager->interfaces(), QStringLiteral("serial:enttecpro:en303")));
            // A stopped manager ignores new requests: nothing becomes pending and the count stays
            // at the one held listing.
            manager->requestRescan();
            QVERIFY(!manager->isRescanPending());
        }
        QCOMPARE(scanner.calls.load(), 1);
    }
};

ORV_TEST_MAIN(TestDmxRescan)
#include "tst_dmxrescan.moc"
