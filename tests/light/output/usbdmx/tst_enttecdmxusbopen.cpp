/*
 * Checks the Open DMX widget, which builds DMX frames itself and sends them over and over from its
 * own thread. Stored settings fix the frame length and the period, so they are written before the
 * widget is constructed. A fake FTDI driver records the calls and the bytes, from which the tests
 * read the set-up order, the frame contents and the timing. Results that the sending thread
 * produces are judged after close() or destruction has joined it, or are polled for with QTRY
 * macros.
 */
#include "OrvTest.h"

#include "FakeFtdiDriver.h"
#include "light/output/usbdmx/EnttecDmxUsbOpen.h"
#include "light/output/usbdmx/OrvFtdi.h"

#include <QElapsedTimer>
#include <QSettings>

#include <atomic>
#include <memory>

namespace {

// The fake driver, kept until devices handed to deferred deletion are gone.
struct Rig
{
    // The destructor body runs before the members are destroyed, so the pending deletions still
    // find the driver. Declare a Rig before the widget, so that the widget goes first.
    ~Rig() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    FakeFtdiDriver driver;
};

// Swallows warnings mentioning marker while it lives, counting them
// (they come from the worker thread).
class WarningCounter
{
public:
    explicit WarningCounter(const char *marker)
    {
        // A Qt message handler is a plain function without an object, so the state is static and
        // just one counter may live at a time. Marker and count are set before the handler is
        // installed, because a message can arrive at once.
        s_marker = marker;
        s_count = 0;
        s_previous = qInstallMessageHandler(handler);
    }
    ~WarningCounter() { qInstallMessageHandler(s_previous); }
    int count() const { return s_count.load(); }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        // Other messages go on to the previous handler, so an unexpected warning still shows up in
        // the test's output.
        if (type == QtWarningMsg && message.contains(QLatin1String(s_marker)))
            ++s_count;
        else
            s_previous(type, context, message);
    }
    // Just the pointer is kept, so the marker text must outlive the counter; a string literal
    // does.
    static inline const char *s_marker = nullptr;
    static inline std::atomic<int> s_count{0};
    static inline QtMessageHandler s_previous = nullptr;
};

const char *const FrequencyKey = "enttecdmxusbopen/frequency";
const char *const ChannelsKey = "enttecdmxusbopen/channels";

FakeFtdiDriver::Device openDevice()
{
    FakeFtdiDriver::Device device;
    device.serial = "OD000001";
    device.description = "FT232R USB UART";
    return device;
}

std::unique_ptr<EnttecDMXUSBOpen> makeWidget()
{
    // Serial and description equal those of openDevice(), so the widget finds that device when a
    // test has added it. Without it the widget can still be built and asked for its frame.
    return std::make_unique<EnttecDMXUSBOpen>("OD000001", "FT232R USB UART", "FTDI", 0);
}

// Stores the keys given (an invalid value removes the key).
void storeSettings(const QVariant &channels, const QVariant &frequency)
{
    QSettings settings;
    // Both keys go first, so a value from an earlier row cannot leak into this one, and two
    // invalid values clear everything, as cleanup() does.
    settings.remove(ChannelsKey);
    settings.remove(FrequencyKey);
    if (channels.isValid())
        settings.setValue(ChannelsKey, channels);
    if (frequency.isValid())
        settings.setValue(FrequencyKey, frequency);
}

QString infoHtml(const QString &channels, const QString &frequency, const QString &accuracy)
{
    // The frequency is passed as text, because the expected form can be "22.5" or "1e+09".
    return QStringLiteral("<P><B>Protocol:</B> Open DMX USB<BR><B>Manufacturer:</B> FTDI<BR>"
                          "<B>DMX Channels:</B> %1<BR><B>DMX Frame Frequency:</B> %2Hz<BR>"
                          "<B>System Timer Accuracy:</B> %3</P>")
        .arg(channels, frequency, accuracy);
}

// One frame on the wire as the fake driver records it.
QStringList frameCalls()
{
    // The order matters on a DMX line: the break marks the start of a frame and must have ended
    // before the data is sent.
    return {"setBreakOn", "setBreakOff", "write"};
}

} // namespace

class TestEnttecDmxUsbOpen : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { storeSettings({}, {}); }

    void settingsShapeFrameAndPeriod_data()
    {
        QTest::addColumn<QVariant>("channels");
        QTest::addColumn<QVariant>("frequency");
        QTest::addColumn<int>("frameSize");
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("shownFrequency");

        // The frame is the start code plus the channels, 1 + 512 = 513 bytes. The period is 1000 /
        // 30 = 33.3, so 33 ms.
        QTest::newRow("nothing stored") << QVariant() << QVariant() << 513 << 33 << "30";
        QTest::newRow("24 channels") << QVariant(24) << QVariant() << 25 << 33 << "30";
        QTest::newRow("1 channel") << QVariant(1) << QVariant() << 2 << 33 << "30";
        // A count outside 1 to 512, or text that is no number, gives the full 512 channels.
        QTest::newRow("0 channels") << QVariant(0) << QVariant() << 513 << 33 << "30";
        QTest::newRow("600 channels") << QVariant(600) << QVariant() << 513 << 33 << "30";
        QTest::newRow("negative channels") << QVariant(-5) << QVariant() << 513 << 33 << "30";
        QTest::newRow("channels not a number") << QVariant("many") << QVariant() << 513 << 33 << "30";
        // The period is rounded to the nearest millisecond: 1000 / 44 = 22.7 gives 23, where
        // cutting off would give 22.
        QTest::newRow("44 Hz") << QVariant() << QVariant(44.0) << 513 << 23 << "44";
        QTest::newRow("40 Hz") << QVariant() << QVariant(40.0) << 513 << 25 << "40";
        QTest::newRow("fractional Hz") << QVariant() << QVariant(22.5) << 513 << 44 << "22.5";
        // Out-of-range frequencies are shown as stored; the period is bounded.
        QTest::newRow("0 Hz") << QVariant() << QVariant(0.0) << 513 << 1000 << "0";
        QTest::newRow("negative Hz") << QVariant() << QVariant(-10.0) << 513 << 1000 << "-10";
        QTest::newRow("below 1 Hz") << QVariant() << QVariant(0.25) << 513 << 1000 << "0.25";
        // 1000 / 1e9 rounds to 0 ms, so the lower bound of 1 ms applies.
        QTest::newRow("huge Hz") << QVariant() << QVariant(1e9) << 513 << 1 << "1e+09";
        // Text converts to the number 0, so this row behaves like "0 Hz" and not like a missing
        // key.
        QTest::newRow("frequency not a number") << QVariant() << QVariant("fast") << 513 << 1000 << "0";
    }
    void settingsShapeFrameAndPeriod()
    {
        QFETCH(QVariant, channels);
        QFETCH(QVariant, frequency);
        QFETCH(int, frameSize);
        QFETCH(int, period);
        QFETCH(QString, shownFrequency);

        Rig rig;
        storeSettings(channels, frequency);
        auto widget = makeWidget();

        QCOMPARE(widget->frame(), QByteArray(frameSize, '\0'));
        QCOMPARE(widget->channelCount(), frameSize - 1);
        QCOMPARE(widget->framePeriod(), period);
        // The loop has not run yet, so the accuracy is unknown and the text asks the user to patch
        // the widget.
        QCOMPARE(widget->infoHtml(), infoHtml(QString::number(frameSize - 1), shownFrequency,
                                              "Patch this widget to a universe to find out."));
        QCOMPARE(widget->type(), int(FtdiUSBWidget::OpenOutput));
        QCOMPARE(widget->displayName(), QString("FT232R USB UART (S/N: OD000001)"));
    }

    void periodIsBounded_data()
    {
        QTest::addColumn<double>("frequency");
        QTest::addColumn<int>("period");
        QTest::newRow("30") << 30.0 << 33;
        QTest::newRow("1") << 1.0 << 1000;
        QTest::newRow("1000") << 1000.0 << 1;
        // 1000 / 3000 = 0.33 would round to no wait at all; the result is held at 1 ms.
        QTest::newRow("3000") << 3000.0 << 1;
        QTest::newRow("0") << 0.0 << 1000;
        QTest::newRow("-1") << -1.0 << 1000;
        // 1000 / 1e-300 is 1e303, far beyond an int, so the bound has to apply before the value is
        // converted.
        QTest::newRow("tiny") << 1e-300 << 1000;
        // NaN makes every ordered comparison false, so a range check written the wrong way round
        // would let it through.
        QTest::newRow("NaN") << qQNaN() << 1000;
        QTest::newRow("infinite") << qInf() << 1;
    }
    void periodIsBounded()
    {
        QFETCH(double, frequency);
        QFETCH(int, period);
        QCOMPARE(EnttecDMXUSBOpen::framePeriodMs(frequency), period);
    }

    void writeUniverseKeepsFrameLength()
    {
        Rig rig;
        storeSettings(24, {});
        auto widget = makeWidget();

        QByteArray full(512, '\0');
        for (int i = 0; i < full.size(); ++i)
            full[i] = char(i + 1);
        QVERIFY(widget->writeUniverse(full));  // closed widget: still true
        // 24 channels are stored, so the other 488 values are dropped and the frame stays at 1 +
        // 24 bytes.
        QCOMPARE(widget->frame(), QByteArray(1, '\0') + full.left(24));

        QVERIFY(widget->writeUniverse(QByteArray(3, char(0xAA))));
        // Three new values replace channels 1 to 3; channels 4 to 24 keep theirs, which is why 21
        // bytes are taken from offset 3.
        QCOMPARE(widget->frame(), QByteArray(1, '\0') + QByteArray(3, char(0xAA)) + full.mid(3, 21));

        QVERIFY(widget->writeUniverse(QByteArray()));
        QCOMPARE(widget->frame().size(), 25);
    }

    void openSendsFramesUntilClosed()
    {
        Rig rig;
        FakeFtdiDriver &driver = rig.driver;
        driver.addDevice(openDevice());
        storeSettings(8, 100.0);  // 10 ms period
        auto widget = makeWidget();
        QVERIFY(widget->writeUniverse(QByteArray("\x01\x02\x03\xFF", 4)));

        // Filled by the sending thread through the hook below and read here only after close() has
        // joined that thread, so no lock is needed.
        QList<qint64> writeTimes;
        QElapsedTimer clock;
        clock.start();
        driver.withDevice(0, [&](FakeFtdiDriver::Device &d) {
            d.onWrite = [&](FakeFtdiDriver::Device &, const QByteArray &) { writeTimes << clock.nsecsElapsed(); };
        });

        QVERIFY(widget->open());
        QVERIFY(widget->isOpen());
        // Opening again while the loop runs sets nothing up a second time.
        QVERIFY(widget->open());
        // Waits for six frames of nine bytes, the start code and eight channels.
        QTRY_VERIFY(driver.device(0).written.size() >= 6 * 9);
        QVERIFY(widget->close());
        QVERIFY(!widget->isRunning());
        QVERIFY(!driver.device(0).open);
        QVERIFY(!driver.device(0).breakOn);

        const QStringList calls = driver.callNames();
        // The line has to be configured and purged before the first break. These seven calls
        // appear once although open() was called twice.
        QCOMPARE(calls.mid(0, 7), (QStringList{"open", "resetDevice", "setBaudRate", "setDataCharacteristics",
                                               "setFlowControl", "purge", "clearRts"}));
        QCOMPARE(driver.device(0).baudRate, quint32(250000));
        // Takes off the seven set-up calls and the final close, 8 in all; what remains must be
        // whole frames.
        const QStringList frames = calls.mid(7, calls.size() - 8);
        QCOMPARE(calls.last(), QString("close"));
        // A remainder would mean that close() cut the loop off between a break and its data.
        QCOMPARE(frames.size() % 3, 0);
        for (int i = 0; i < frames.size(); i += 3)
            QCOMPARE(frames.mid(i, 3), frameCalls());

        // Start code, the four values, the rest of the eight channels at zero.
        const QByteArray frame = QByteArray("\x00\x01\x02\x03\xFF\x00\x00\x00\x00", 9);
        const QByteArray written = driver.device(0).written;
        QCOMPARE(written.size() % frame.size(), 0);
        for (int i = 0; i < written.size(); i += frame.size())
            QCOMPARE(written.mid(i, frame.size()), frame);

        // Frames come no faster than the period. One write may be late on a
        // loaded machine (the next one then follows sooner), so the frames
        // are measured together, with one period of slack.
        driver.withDevice(0, [](FakeFtdiDriver::Device &d) { d.onWrite = nullptr; });
        QVERIFY(writeTimes.size() >= 6);
        // n writes have n - 1 gaps between them, and one is given away as slack. Six writes must
        // therefore span at least 4 * 10 ms = 40 ms.
        const qint64 span = writeTimes.last() - writeTimes.first();
        QVERIFY2(span >= qint64(writeTimes.size() - 2) * 10'000'000,
                 qPrintable(QString("%1 frames in %2 ns").arg(writeTimes.size()).arg(span)));

        // Good or Bad depends on the machine, so either passes; only Unknown would mean that the
        // loop never measured its timer.
        QVERIFY(widget->timerGranularity() != EnttecDMXUSBOpen::Unknown);
        const QString accuracy = widget->timerGranularity() == EnttecDMXUSBOpen::Good
            ? QString("<FONT COLOR=\"#00aa00\">Good</FONT>")
            : QString("<FONT COLOR=\"#aa0000\">Bad</FONT>");
        QCOMPARE(widget->infoHtml(), infoHtml("8", "100", accuracy));
    }

    void valuesWrittenWhileOpenReachTheWire()
    {
        Rig rig;
        FakeFtdiDriver &driver = rig.driver;
        driver.addDevice(openDevice());
        storeSettings(2, 200.0);
        auto widget = makeWidget();
        QVERIFY(widget->open());
        QVERIFY(widget->writeUniverse(QByteArray("\x11\x22", 2)));
        QTRY_VERIFY(driver.device(0).written.endsWith(QByteArray("\x00\x11\x22", 3)));
        // Destruction stops and joins the loop.
        widget.reset();
        const int writes = int(driver.callsNamed("write").size());
        // At 200 Hz a period is 5 ms, so a loop that was still alive would add about four writes
        // in this time.
        QTest::qWait(20);
        QCOMPARE(int(driver.callsNamed("write").size()), writes);
    }

    void failedSetUpLeavesWidgetClosed_data()
    {
        QTest::addColumn<QStringList>("failing");
        // Both ways of opening are made to fail, so the test does not depend on which one the
        // widget uses. The other rows fail a step after the device is open, the last of them at
        // the end of the set-up.
        QTest::newRow("device open") << QStringList{"open", "openEx"};
        QTest::newRow("baud rate") << QStringList{"setBaudRate"};
        QTest::newRow("clear RTS") << QStringList{"clearRts"};
    }
    void failedSetUpLeavesWidgetClosed()
    {
        QFETCH(QStringList, failing);
        Rig rig;
        FakeFtdiDriver &driver = rig.driver;
        driver.addDevice(openDevice());
        for (const QString &call : failing)
            driver.failCall(call, FtdiStatusCode::IoError);
        auto widget = makeWidget();

        // The pattern fits whichever orvftdi method reports the failure. If no such warning comes,
        // the test fails.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^bool orvftdi::"));
        QVERIFY(!widget->open());
        QVERIFY(!widget->isRunning());
        QVERIFY(!widget->isOpen());
        // Also holds for the rows where opening itself worked: the failed step has to close the
        // device again.
        QVERIFY(!driver.device(0).open);
        QVERIFY(driver.callsNamed("write").isEmpty());
    }

    void failedBreakSkipsTheFrame()
    {
        Rig rig;
        FakeFtdiDriver &driver = rig.driver;
        driver.addDevice(openDevice());
        storeSettings({}, 200.0);
        driver.failCall("setBreakOn", FtdiStatusCode::IoError);
        auto widget = makeWidget();

        // The number of failed breaks depends on timing, and ignoreMessage() covers one message
        // per call, so the warnings are counted instead.
        WarningCounter warnings("bool orvftdi::setBreak(bool)");
        QVERIFY(widget->open());
        // A second attempt shows that the loop goes on after a failure.
        QTRY_VERIFY(driver.callsNamed("setBreakOn").size() >= 2);
        // Joins the thread first; otherwise a break could fail between the two counts compared
        // next.
        QVERIFY(widget->close());
        QCOMPARE(warnings.count(), int(driver.callsNamed("setBreakOn").size()));
        QVERIFY(driver.callsNamed("write").isEmpty());
        QVERIFY(driver.callsNamed("setBreakOff").isEmpty());
    }
};

ORV_TEST_MAIN(TestEnttecDmxUsbOpen)
#include "tst_enttecdmxusbopen.moc"
