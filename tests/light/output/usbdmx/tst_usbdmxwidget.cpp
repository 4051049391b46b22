/*
 * Checks how a USB DMX widget opens, configures, shares and releases its device. A fake FTDI
 * driver takes the place of the hardware and records the calls made to it. No widget is handed
 * that driver, so the tests create it first and let it outlive the widgets. Devices are deleted
 * through posted events, which is why the tests flush those events before they look at the final
 * state. The last test puts a recording backend in the driver's place and follows who deletes it.
 */
#include "OrvTest.h"

#include "FakeFtdiDriver.h"
#include "light/output/usbdmx/OrvFtdi.h"
#include "light/output/usbdmx/UsbDmxWidget.h"

#include <QPointer>

namespace {

// Overrides nothing but the type, so the behaviour under test is the base class's own.
class TestWidget : public FtdiUSBWidget
{
public:
    using FtdiUSBWidget::FtdiUSBWidget;
    int type() override { return ProOutput; }
};

// Records what the widget asks of it; counts live instances.
class RecordingBackend : public UsbIoBackend
{
public:
    // The log must outlive the backend, which still writes to it when the widget's destructor
    // closes it.
    explicit RecordingBackend(QStringList *log) : m_log(log) { ++alive; }
    ~RecordingBackend() override { --alive; }
    bool open() override { *m_log << "open"; m_open = true; return true; }
    bool close() override { *m_log << "close"; m_open = false; return true; }
    bool isOpen() override { return m_open; }
    bool write(const QByteArray &) override { return true; }
    QByteArray read(int) override { return {}; }
    bool clearRts() override { return true; }

    // Shared by all instances, so a backend leaked in one step would upset the counts of the later
    // ones.
    static inline int alive = 0;

private:
    QStringList *m_log;
    bool m_open = false;
};

FakeFtdiDriver::Device proDevice()
{
    FakeFtdiDriver::Device device;
    device.serial = "EN012345";
    device.description = "DMX USB PRO";
    return device;
}

void flushDeferredDeletes()
{
    // No event loop runs inside a test function, so pending deleteLater() calls have to be
    // delivered by hand; the null receiver means every object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestUsbDmxWidget : public QObject
{
    Q_OBJECT
private slots:
    void openConfiguresDevice()
    {
        FakeFtdiDriver driver;
        driver.addDevice(proDevice());
        TestWidget widget("EN012345", "DMX USB PRO", "ENTTEC", nullptr, 0, false);
        QCOMPARE(widget.displayName(), QString("DMX USB PRO (S/N: EN012345)"));
        QCOMPARE(widget.vendor(), QString("ENTTEC"));

        QVERIFY(widget.open());
        QVERIFY(widget.isOpen());
        QCOMPARE(driver.callNames(), (QStringList{"open", "resetDevice", "setBaudRate", "setDataCharacteristics",
                                                  "setFlowControl", "purge"}));
        // 250 kbaud with 8 data bits, 2 stop bits and no parity is the DMX512 line format.
        QCOMPARE(driver.device(0).baudRate, quint32(250000));
        QCOMPARE(driver.callsNamed("setDataCharacteristics").first().args, (QList<quint64>{8, 2, 0}));
        // 3 is the receive flag 1 plus the transmit flag 2, so both queues are emptied.
        QCOMPARE(driver.callsNamed("purge").first().args, QList<quint64>{3});
        QVERIFY(widget.close());
        QVERIFY(!driver.device(0).open);
    }

    void openStopsAtFirstFailure_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::newRow("reset") << "resetDevice";
        QTest::newRow("baud rate") << "setBaudRate";
        QTest::newRow("data characteristics") << "setDataCharacteristics";
        QTest::newRow("flow control") << "setFlowControl";
        QTest::newRow("purge") << "purge";
    }
    void openStopsAtFirstFailure()
    {
        QFETCH(QString, failing);
        FakeFtdiDriver driver;
        driver.addDevice(proDevice());
        driver.failCall(failing, FtdiStatusCode::IoError);
        TestWidget widget("EN012345", "DMX USB PRO", "ENTTEC", nullptr, 0, false);

        // Has to come before open(): QtTest fails the test if an announced message doesn't arrive.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("DMX USB PRO"));
        QVERIFY(!widget.open());
        QVERIFY(!widget.isOpen());
        QVERIFY(!driver.device(0).open);
        const QStringList calls = driver.callNames();
        // Setup ends at the failing step and the handle is closed right after. With setBaudRate
        // failing, the calls are open, resetDevice, setBaudRate, close.
        QCOMPARE(calls.last(), QString("close"));
        QCOMPARE(calls.at(calls.size() - 2), failing);
    }

    void openFailsWhenDeviceMissing()
    {
        FakeFtdiDriver driver;
        TestWidget widget(QString(), "DMX USB PRO", "ENTTEC", nullptr, 4, false);
        QTest::ignoreMessage(QtWarningMsg, R"(bool orvftdi::open() "DMX USB PRO" 2)");
        QVERIFY(!widget.open());
        // No handle was obtained, so no close follows, unlike a failure in a later step.
        QCOMPARE(driver.callNames(), QStringList{"open"});
    }

    // Two widgets on one device: the last one destroyed deletes it, which
    // releases the handle.
    void sharedDeviceLivesUntilLastWidget()
    {
        FakeFtdiDriver driver;
        driver.addDevice(proDevice());
        auto *first = new TestWidget("EN012345", "DMX USB PRO", "ENTTEC", nullptr, 0, false);
        auto *second = new TestWidget("EN012345", "DMX USB PRO", "ENTTEC", first->device(), 0, false);
        // Turns null when the device is destroyed, which lets the test watch it without owning it.
        QPointer<orvftdi> device = first->device();
        QCOMPARE(second->device(), device.data());
        QCOMPARE(device->userCount(), 2);

        QVERIFY(first->open());
        QVERIFY(second->open());
        QCOMPARE(device->openCount(), 1);
        QCOMPARE(driver.device(0).opens, 1);

        delete second;
        flushDeferredDeletes();
        QVERIFY(device);
        QCOMPARE(device->userCount(), 1);
        QVERIFY(driver.device(0).open);

        delete first;
        QVERIFY(device);  // deferred
        flushDeferredDeletes();
        QVERIFY(!device);
        QVERIFY(!driver.device(0).open);
    }

    void backendTakesTheIo()
    {
        FakeFtdiDriver driver;
        driver.addDevice(proDevice());
        QStringList log;
        {
            TestWidget widget(new RecordingBackend(&log), "EN012345", "DMX USB PRO", "ENTTEC", 0);
            QCOMPARE(RecordingBackend::alive, 1);
            QVERIFY(widget.open());
            QVERIFY(widget.isOpen());
            QVERIFY(widget.close());
            QVERIFY(!widget.device()->isVcom());
            // Left open so that the destructor has to add the last close to the log.
            QVERIFY(widget.open());
        }
        // The owned backend was closed and deleted; the driver never used.
        QCOMPARE(log, (QStringList{"open", "close", "open", "close"}));
        // The backend goes together with the widget, without waiting for the event flush that the
        // device needs.
        QCOMPARE(RecordingBackend::alive, 0);
        QCOMPARE(driver.calls().size(), 0);
        flushDeferredDeletes();

        // A backend set later is not owned.
        RecordingBackend borrowed(&log);
        {
            TestWidget widget(new RecordingBackend(&log), "EN012345", "DMX USB PRO", "ENTTEC", 0);
            widget.setIoBackend(&borrowed);
            // Two were alive before the call; the replaced backend, which the widget owned, is
            // deleted at once.
            QCOMPARE(RecordingBackend::alive, 1);
            QCOMPARE(widget.ioBackend(), &borrowed);
        }
        QCOMPARE(RecordingBackend::alive, 1);
        flushDeferredDeletes();
    }
};

ORV_TEST_MAIN(TestUsbDmxWidget)
#include "tst_usbdmxwidget.moc"
