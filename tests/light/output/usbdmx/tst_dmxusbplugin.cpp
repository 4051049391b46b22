/*
 * Runs the plug-in class DMXUSB against a fake FTDI driver, so that scanning, naming, opening,
 * writing and input relay are checked without hardware. addRig() fills the driver with four
 * devices, and rescan() turns them into widgets that the checks then reach by index or by name.
 * Tests that need devices create the driver before the plug-in, so the plug-in is destroyed first.
 * Deletions that widgets leave to the event loop are flushed by hand while the driver still
 * exists.
 */
#include "OrvTest.h"

#include "FakeFtdiDriver.h"
#include "light/output/usbdmx/ArduinoFtdi.h"
#include "light/output/usbdmx/DmxUsbPlugin.h"
#include "light/output/usbdmx/EnttecDMXUSBProRX.h"
#include "light/output/usbdmx/UsbDmxWidget.h"

#include <QSignalSpy>

#include <memory>
#include <thread>

namespace {

using Device = FakeFtdiDriver::Device;

Device device(const QByteArray &description, const QByteArray &serial)
{
    Device d;
    d.description = description;
    d.serial = serial;
    return d;
}

// A Pro with its input side, two Open DMX boxes of the same name and an
// Arduino box, at device indexes 0 to 3.
void addRig(FakeFtdiDriver &driver)
{
    Device pro = device("DMX USB PRO", "EN0001");
    // The explicit size keeps the second byte, since a plain C string would end at the zero. A
    // label 78 reply carries two bytes like these before the name text.
    QByteArray nameReply("\x01\x00", 2);
    pro.labelReplies.insert(78, FakeFtdiDriver::message(78, nameReply + "DMX USB PRO"));
    driver.addDevice(pro);
    driver.addDevice(device("Open DMX USB", "OD1"));
    driver.addDevice(device("Open DMX USB", "OD2"));
    Device arduino = device("Arduino box", "AR1");
    // The only device that answers label 167. The tests expect it among the Arduino names and not
    // among the outputs.
    arduino.labelReplies.insert(167, FakeFtdiDriver::message(167, "ARDU"));
    driver.addDevice(arduino);
}

void flushDeferredDeletes()
{
    // A null receiver means that pending deletions of every object in this thread run now.
    // Otherwise they could still be waiting when the test's driver is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestDmxUsbPlugin : public QObject
{
    Q_OBJECT
private slots:
    void pagesWithoutWidgets()
    {
        // With neither a fake driver nor a rescan() the plug-in holds no widgets, so each index
        // below is out of range.
        DMXUSB plugin;
        QCOMPARE(plugin.pluginName(), "DMX USB");
        QCOMPARE(plugin.pluginInfo(),
                 "<HTML><HEAD><TITLE>DMX USB</TITLE></HEAD><BODY><P><H3>DMX USB</H3>"
                 "This plugin provides DMX output support for DMXKing ultraDMX range, Enttec DMX USB Pro, "
                 "Enttec Open DMX USB, FTDI USB COM485 Plus1, Vince USB-DMX512 and compatible devices.</P>");
        // The page comes in two halves: pluginInfo() opens HTML and BODY, and outputInfo() or
        // inputInfo() adds the device part and closes both.
        QCOMPARE(plugin.outputInfo(0),
                 "<BR><B>No output support available.</B><P>Make sure that you have your hardware firmly "
                 "plugged in. NOTE: FTDI VCP interface is not supported by this plugin.</P></BODY></HTML>");
        QCOMPARE(plugin.inputInfo(0), "<BR><B>No input support available.</B></BODY></HTML>");
        QVERIFY(plugin.outputNames().isEmpty());
        QVERIFY(!plugin.openOutput(0));
        QVERIFY(!plugin.writeOutput(1, 0, QByteArray(512, '\x01')));
        QVERIFY(!plugin.setInputEnabled(0, true));
    }

    void rescanSortsAndNamesWidgets()
    {
        FakeFtdiDriver driver;
        addRig(driver);
        auto plugin = std::make_unique<DMXUSB>();
        QVERIFY(plugin->rescan());

        // An entry is index, name and a last digit, joined by "/end/". The digit is 1 for the Pro
        // and 0 for both Open DMX boxes.
        QCOMPARE(plugin->outputNames(),
                 (QStringList{"0/end/DMX USB PRO Port 1 (S/N: EN0001)/end/1", "1/end/Open DMX USB (S/N: OD1)/end/0",
                              "2/end/Open DMX USB (S/N: OD2)/end/0"}));
        QCOMPARE(plugin->inputNames(), QStringList{"1: DMX USB PRO - Input"});
        QCOMPARE(plugin->arduinoNames(), QStringList{"0/end/Arduino box"});
        // Three outputs come first and the Pro's input side last, at index 3, although the Pro is
        // device 0. The Arduino box is not counted here.
        QCOMPARE(plugin->allWidgets().size(), 4);
        QCOMPARE(plugin->allWidgets().at(3)->type(), int(FtdiUSBWidget::ProInput));

        FtdiUSBWidget *open = plugin->allWidgets().at(1);
        QCOMPARE(plugin->outputInfo(1), "<H3>1/end/Open DMX USB (S/N: OD1)/end/0</H3><P>Device is operating "
                                        "correctly.</P>"
                                            + open->infoHtml() + "</BODY></HTML>");
        QCOMPARE(plugin->inputInfo(0), "<H3>1: DMX USB PRO - Input</H3><P>Device is operating correctly.</P>"
                                           + plugin->allWidgets().at(3)->infoHtml() + "</BODY></HTML>");
        // Index 3 is a widget but not an output. Once outputs exist, a bad index gives just the
        // closing tags instead of the "No output support" text.
        QCOMPARE(plugin->outputInfo(3), "</BODY></HTML>");
        QCOMPARE(plugin->inputInfo(-1), "</BODY></HTML>");

        QCOMPARE(plugin->outputName(1), "Open DMX USB (S/N: OD1)");
        QCOMPARE(plugin->outputIndex("Open DMX USB (S/N: OD2)"), 2);
        // The name must match in full, serial included, so a shared description finds neither box.
        QCOMPARE(plugin->outputIndex("Open DMX USB"), -1);
        QCOMPARE(plugin->arduinoName(0), "Arduino box");
        QCOMPARE(plugin->arduinoIndex("Arduino box"), 0);
        QCOMPARE(plugin->arduinoName(1), QString());
        QVERIFY(!plugin->closeArduino(1));
        QVERIFY(!plugin->isOutputOpen(7));
        plugin.reset();
        flushDeferredDeletes();
    }

    void writeOutputPadsAndRespectsInputSide()
    {
        FakeFtdiDriver driver;
        addRig(driver);
        DMXUSB plugin;
        plugin.rescan();

        QVERIFY(plugin.openOutput(0));
        QVERIFY(plugin.writeOutput(9, 0, QByteArray(100, '\x11')));
        // Label 6, then the length low byte first: 0x01 + 0x02 * 256 = 513, which is the start
        // code plus 512 channels. The 100 values given are padded with 412 zeros. Opening has
        // already written other messages, hence endsWith().
        QByteArray expected("\x7E\x06\x01\x02\x00", 5);
        expected += QByteArray(100, '\x11') + QByteArray(412, '\0') + char(0xE7);
        QVERIFY(driver.device(0).written.endsWith(expected));
        QVERIFY(!plugin.writeOutput(1, 7, QByteArray(10, '\x01')));
        QVERIFY(plugin.closeOutput(0));

        QVERIFY(!plugin.isInputEnabled(0));
        QVERIFY(!plugin.setInputEnabled(1, true));  // an Open DMX output has no input side
        QVERIFY(plugin.setInputEnabled(0, true));
        QVERIFY(plugin.isInputEnabled(0));
        // Input is switched by the output's index 0, but the widget that opens is the separate
        // input widget at index 3.
        QVERIFY(plugin.allWidgets().at(3)->isOpen());
        QVERIFY(!plugin.writeOutput(1, 0, QByteArray(10, '\x01')));
        QVERIFY(plugin.setInputEnabled(0, false));
        QVERIFY(!plugin.isInputEnabled(0));
        QVERIFY(!plugin.allWidgets().at(3)->isOpen());
        flushDeferredDeletes();
    }

    void rescanReopensByName()
    {
        FakeFtdiDriver driver;
        addRig(driver);
        DMXUSB plugin;
        plugin.rescan();
        QVERIFY(plugin.openOutput(1));
        QVERIFY(plugin.setInputEnabled(0, true));

        QVERIFY(plugin.rescanWidgets());
        // Lets the objects that the rescan replaced go before the new widgets are checked.
        flushDeferredDeletes();
        // Both boxes named like the open one come back open; inputs never do.
        QVERIFY(!plugin.isOutputOpen(0));
        QVERIFY(plugin.isOutputOpen(1));
        QVERIFY(plugin.isOutputOpen(2));
        QVERIFY(!plugin.allWidgets().at(3)->isOpen());
        QVERIFY(!plugin.isInputEnabled(0));
        QVERIFY(plugin.closeOutput(1));
        QVERIFY(plugin.closeOutput(2));
        flushDeferredDeletes();
    }

    void relaysInputFromWorkerThreads()
    {
        FakeFtdiDriver driver;
        addRig(driver);
        DMXUSB plugin;
        plugin.rescan();
        QSignalSpy input(&plugin, &DMXUSB::InvalueChanged);
        QSignalSpy arduino(&plugin, &DMXUSB::InArduinoChanged);
        auto *rx = dynamic_cast<EnttecDMXUSBProRX *>(plugin.allWidgets().at(3));
        // The Arduino box is missing from allWidgets(), so it is looked up as a child object of
        // the plug-in.
        auto *box = plugin.findChild<arduinoftdi *>();
        QVERIFY(rx && box);

        std::thread worker([rx, box] {
            emit rx->valueChanged(0, 0, QByteArray(3, '\x05'));
            emit box->valueChanged(0, 0, QByteArray(2, '\x07'));
        });
        // Joining first means both emissions are over, so a count of 0 shows that delivery waits
        // for this thread's event loop. QTRY_COMPARE then runs that loop.
        worker.join();
        QCOMPARE(input.size(), 0);  // queued to the plug-in's thread
        QTRY_COMPARE(input.size(), 1);
        QTRY_COMPARE(arduino.size(), 1);
        QCOMPARE(input.at(0).at(2).toByteArray(), QByteArray(3, '\x05'));
        QCOMPARE(arduino.at(0).at(2).toByteArray(), QByteArray(2, '\x07'));
        flushDeferredDeletes();
    }
};

ORV_TEST_MAIN(TestDmxUsbPlugin)
#include "tst_dmxusbplugin.moc"
