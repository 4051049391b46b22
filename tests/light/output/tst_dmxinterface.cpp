/*
 * Tests the common DmxInterface base, its descriptor and config records, the text conversions and
 * the virtual back end. ProbeInterface opens up the protected state changes, and SignalLog writes
 * down the signals, so the tests can pin both the resulting state and the exact order of
 * notifications. VirtualDmxInterface is then used to check a real send path: refuse if disabled,
 * open if needed, keep the universe, announce it. The timing trace depends on a clock shared by
 * the whole process, which is why its test must run before any other sends on a virtual interface.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "light/model/DmxUniverse.h"
#include "light/output/DmxInterface.h"
#include "light/output/DmxInterfaceConfig.h"
#include "light/output/DmxInterfaceDescriptor.h"
#include "light/output/DmxInterfaceTypes.h"
#include "light/output/VirtualDmxInterface.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>

#include <functional>

using Orvalis::Light::DmxUniverse;

namespace {

// Records the interface's signals in the order they come.
class SignalLog
{
public:
    // Functors connected without a context object run directly inside the emit. The names are
    // therefore complete as soon as the call under test returns, and no event loop is needed.
    explicit SignalLog(DmxInterface *iface)
    {
        QObject::connect(iface, &DmxInterface::opened, [this] { names << QStringLiteral("opened"); });
        QObject::connect(iface, &DmxInterface::closed, [this] { names << QStringLiteral("closed"); });
        QObject::connect(iface, &DmxInterface::statusChanged, [this] { names << QStringLiteral("statusChanged"); });
        QObject::connect(iface, &DmxInterface::errorOccurred,
                         [this](const QString &text) { names << QStringLiteral("error:") + text; });
        QObject::connect(iface, &DmxInterface::dataSent,
                         [this](int universe) { names << QStringLiteral("dataSent:%1").arg(universe); });
    }
    // Hands over the names and empties the list in one step, so each check sees just the signals
    // since the previous take().
    QStringList take() { return std::exchange(names, {}); }
    QStringList names;
};

// A back end that exposes the protected state changes and counts sends.
class ProbeInterface : public DmxInterface
{
public:
    using DmxInterface::DmxInterface;
    using DmxInterface::send;
    using DmxInterface::setError;
    using DmxInterface::setOpen;

    bool open() override
    {
        setOpen(true);
        return true;
    }
    void close() override { setOpen(false); }
    // Declaring this overload would hide the base's four-argument send; the using declaration
    // above keeps that one callable on a ProbeInterface. The recorded numbers show whether the
    // base forwarded to this override.
    bool send(const DmxUniverse &universe) override
    {
        sentUniverses << universe.universe();
        return true;
    }
    QList<int> sentUniverses;
};

// Universe 3 is relied on elsewhere: setUniverseClamps treats it as the value already stored, and
// the virtual back end must report it before anything has been sent.
DmxInterfaceDescriptor virtualDescriptor(bool enabled = true)
{
    DmxInterfaceDescriptor d;
    d.id = QStringLiteral("virtual:test");
    d.name = QStringLiteral("Virtual");
    d.protocolType = int(DmxProtocol::Virtual);
    d.universe = 3;
    d.enabled = enabled;
    return d;
}

// The fields of a "[DmxTiming]" line.
struct TimingLine
{
    qint64 elapsedMs = -1;
    qint64 deltaMs = -1;
    int universe = -1;
    int changedChannels = -1;
    QStringList samples;
};

// A line that does not match leaves the fields at -1, which no expected value equals, so a changed
// log format fails the checks instead of passing as zeros. The delta may carry a minus sign in the
// pattern, so that a wrong negative delta is still parsed and then reported by the range check.
TimingLine parseTiming(const QString &line)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^\[DmxTiming\] elapsedMs= (\d+) deltaMs= (-?\d+) universe= (\d+) changedChannels= (\d+) sampleChannels= ?(.*)$)"));
    const auto m = re.match(line);
    TimingLine t;
    if (!m.hasMatch())
        return t;
    t.elapsedMs = m.captured(1).toLongLong();
    t.deltaMs = m.captured(2).toLongLong();
    t.universe = m.captured(3).toInt();
    t.changedChannels = m.captured(4).toInt();
    // With no changed channels the captured text is empty. Skipping empty parts turns that into an
    // empty list and not a list of one empty string.
    t.samples = m.captured(5).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return t;
}

} // namespace

class TestDmxInterface : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and data row, also after a failed check has
    // returned early. Environment and filter rules belong to the process, so leftovers would add
    // trace lines to the logs that later tests compare.
    void cleanup()
    {
        QLoggingCategory::setFilterRules(QString());
        qunsetenv("ORVALIS_DEBUG_DMX");
        qunsetenv("ORVALIS_DEBUG_DMX_TIMING");
    }

    // First so that its first send is the first of the process.
    void virtualTimingTrace()
    {
        qputenv("ORVALIS_DEBUG_DMX_TIMING", "1");
        // The debug lines go through a logging category, so the environment variable alone is not
        // enough: the category must let debug messages pass too.
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.light.debug=true"));
        VirtualDmxInterface first(virtualDescriptor());
        VirtualDmxInterface second(virtualDescriptor());

        DmxUniverse full(7);
        // The values run from 1 to 251 and are never 0, so all 512 channels differ from a fresh
        // universe. Channel 250 gets 251, channel 251 starts again at 1, and channel 512 gets 512
        // % 251 + 1 = 11.
        for (int ch = 1; ch <= DmxUniverse::ChannelCount; ++ch)
            full.setChannel(ch, quint8(ch % 251 + 1));
        LogCapture log;
        QVERIFY(first.send(full));
        QCOMPARE(log.debugLines().size(), 1);
        const TimingLine start = parseTiming(log.debugLines().constFirst());
        QVERIFY2(start.universe == 7, qPrintable(log.debugLines().constFirst()));
        QVERIFY(start.elapsedMs < 1000);
        // There is no earlier send to measure from, so the first delta equals the elapsed time.
        // This holds just for the first traced send of the process.
        QCOMPARE(start.deltaMs, start.elapsedMs);
        QCOMPARE(start.changedChannels, 512);
        // The trace lists a handful of channels as samples, even though 512 have changed.
        QCOMPARE(start.samples.size(), 6);
        static const QRegularExpression sample(QStringLiteral(R"(^ch(\d+)=(\d+)$)"));
        for (const QString &text : start.samples) {
            const auto m = sample.match(text);
            QVERIFY2(m.hasMatch(), qPrintable(text));
            // Looks up each sample by the channel number it names, so the test does not depend on
            // which channels are picked, but it does catch a number that is off by one.
            QCOMPARE(m.captured(2).toInt(), int(full.channel(m.captured(1).toInt())));
        }

        // The clock is shared: the delta spans sends of two interfaces.
        QThread::msleep(25);
        log.clear();
        QVERIFY(second.send(DmxUniverse(9)));
        const TimingLine next = parseTiming(log.debugLines().value(0));
        QCOMPARE(next.universe, 9);
        QCOMPARE(next.changedChannels, 0);
        QVERIFY(next.samples.isEmpty());
        // The lower bound comes from the sleep above. The upper one is wide, because a loaded
        // machine may wake the thread late.
        QVERIFY2(next.deltaMs >= 25 && next.deltaMs < 2000, qPrintable(QString::number(next.deltaMs)));
        // Both numbers must come from the same clock reading. If the first line says 0 ms and the
        // second has a delta of 26, its elapsed time must be 26 exactly.
        QCOMPARE(next.elapsedMs, start.elapsedMs + next.deltaMs);

        // Without the timing variable, ORVALIS_DEBUG_DMX gives the short trace.
        qunsetenv("ORVALIS_DEBUG_DMX_TIMING");
        // Both interfaces already exist at this point, so the switch takes effect only because the
        // variables are looked up after construction.
        qputenv("ORVALIS_DEBUG_DMX", "1");
        DmxUniverse one(4);
        one.setChannel(10, 200);
        log.clear();
        // The earlier send opened this interface, so there is something to close. The next send
        // has to open it again by itself, which gives the closed, opened and universe lines in
        // that order.
        second.close();
        QVERIFY(second.send(one));
        QCOMPARE(log.debugLines(), (QStringList{QStringLiteral("VirtualDmxInterface closed virtual:test"),
                                                QStringLiteral("VirtualDmxInterface opened virtual:test"),
                                                QStringLiteral("VirtualDmxInterface: universe 4 ch10=200")}));
    }

    // One table serves both parsers, with "kind" choosing between them. The usual fallback of 9 is
    // no valid value of either, so a recognised text cannot be confused with the fallback.
    void textConversions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fallback");
        QTest::addColumn<int>("expected");

        const QString dir = QStringLiteral("direction");
        const QString proto = QStringLiteral("protocol");
        QTest::newRow("direction Output") << dir << "Output" << 9 << 0;
        QTest::newRow("direction input, lower case") << dir << "input" << 9 << 1;
        QTest::newRow("direction InputOutput") << dir << "INPUTOUTPUT" << 9 << 2;
        QTest::newRow("direction input+output, lower case") << dir << "input+output" << 9 << 2;
        QTest::newRow("direction not trimmed") << dir << " Input" << 9 << 9;
        // Here the fallback equals the value of "Output", so the result alone does not tell that
        // the text was unknown. Callers who need to know must pass a value outside the range.
        QTest::newRow("direction unknown, fallback 0") << dir << "Both" << 0 << 0;
        QTest::newRow("direction empty") << dir << "" << 4 << 4;
        QTest::newRow("protocol SACN") << proto << "SACN" << 9 << 4;
        QTest::newRow("protocol Sacn") << proto << "Sacn" << 9 << 4;
        QTest::newRow("protocol artnet") << proto << "artnet" << 9 << 3;
        QTest::newRow("protocol Virtual") << proto << "Virtual" << 9 << 0;
        QTest::newRow("protocol OpenDmxUsb") << proto << "opendmxusb" << 9 << 1;
        QTest::newRow("protocol EnttecPro") << proto << "EnttecPro" << 9 << 2;
        // "Unknown" is a text of its own with value 5, so it is parsed and does not lead to the
        // fallback.
        QTest::newRow("protocol Unknown") << proto << "Unknown" << 9 << 5;
        QTest::newRow("protocol enumerator name is not a text") << proto << "OpenDmxCandidate" << 9 << 9;
        QTest::newRow("protocol empty") << proto << "" << 5 << 5;
    }
    void textConversions()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(int, fallback);
        QFETCH(int, expected);
        // Anything but "direction" goes to the protocol parser, so a misspelt kind in a new row
        // would silently test the wrong function.
        const int parsed = kind == QLatin1String("direction") ? dmxDirectionFromString(text, fallback)
                                                              : dmxProtocolFromString(text, fallback);
        QCOMPARE(parsed, expected);
    }

    // The position of a text in each list is its numeric value, so reordering a list changes what
    // is checked. Directions and protocols are also parsed back, with -1 as fallback, so that a
    // text the parser does not know cannot pass as a match.
    void textsOfValues()
    {
        const QStringList directions{QStringLiteral("Output"), QStringLiteral("Input"), QStringLiteral("InputOutput")};
        for (int v = 0; v < directions.size(); ++v) {
            QCOMPARE(dmxDirectionToString(v), directions.at(v));
            QCOMPARE(dmxDirectionFromString(dmxDirectionToString(v), -1), v);
        }
        // Values outside the range do not fail but read as a fixed text: "Output" for directions,
        // "Unknown" for protocols and "Detected" for origins. Converting such a value to text and
        // back therefore changes it, as 3 becomes "Output" and then 0.
        QCOMPARE(dmxDirectionToString(-1), QStringLiteral("Output"));
        QCOMPARE(dmxDirectionToString(3), QStringLiteral("Output"));

        const QStringList protocols{QStringLiteral("Virtual"), QStringLiteral("OpenDmxUsb"), QStringLiteral("EnttecPro"),
                                    QStringLiteral("ArtNet"),  QStringLiteral("sACN"),       QStringLiteral("Unknown")};
        for (int v = 0; v < protocols.size(); ++v) {
            QCOMPARE(dmxProtocolToString(v), protocols.at(v));
            QCOMPARE(dmxProtocolFromString(dmxProtocolToString(v), -1), v);
        }
        QCOMPARE(dmxProtocolToString(9), QStringLiteral("Unknown"));
        QCOMPARE(dmxProtocolToString(-1), QStringLiteral("Unknown"));

        const QStringList origins{QStringLiteral("Detected"), QStringLiteral("SavedMissing"),
                                  QStringLiteral("NetworkConfigured"), QStringLiteral("Virtual"),
                                  QStringLiteral("Candidate")};
        for (int v = 0; v < origins.size(); ++v)
            QCOMPARE(dmxInterfaceOriginToString(v), origins.at(v));
        QCOMPARE(dmxInterfaceOriginToString(-1), QStringLiteral("Detected"));
        QCOMPARE(dmxInterfaceOriginToString(5), QStringLiteral("Detected"));
    }

    // Both records share the defaults universe 1, protocol 5 and 40 for the rate. A fresh config
    // has output on although it is not enabled: the direction flags and the enabled flag are
    // independent.
    void recordDefaults()
    {
        const DmxInterfaceDescriptor d;
        QCOMPARE(d.refreshRate, 40);
        QCOMPARE(d.universe, 1);
        QCOMPARE(d.protocolType, 5);
        QCOMPARE(d.targetPort, quint16(0));
        QCOMPARE(d.directionMode, 0);
        QVERIFY(!d.enabled && !d.connected && !d.available && !d.requiresConfirmation);
        QVERIFY(d.id.isEmpty() && d.statusText.isEmpty() && d.supportedDirections.isEmpty());

        const DmxInterfaceConfig c;
        QCOMPARE(c.universe, 1);
        QCOMPARE(c.protocolType, 5);
        QCOMPARE(c.refreshRate, 40);
        QVERIFY(c.outputEnabled);
        QVERIFY(!c.enabled && !c.inputEnabled && !c.reconnectOnReturn);
    }

    // The direction number is split into two flags: 0 sets output, 1 input, 2 both. Any other
    // number sets neither, so such an interface would not be treated as an output by mistake.
    void configFromDescriptor_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("universe");
        QTest::addColumn<int>("refreshRate");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("input");
        QTest::addColumn<bool>("output");
        QTest::addColumn<int>("expectedUniverse");
        QTest::addColumn<int>("expectedRate");

        QTest::newRow("output") << 0 << 5 << 30 << true << false << true << 5 << 30;
        QTest::newRow("input only") << 1 << 5 << 30 << false << true << false << 5 << 30;
        QTest::newRow("input and output") << 2 << 5 << 30 << true << true << true << 5 << 30;
        QTest::newRow("unknown direction: neither") << 3 << 5 << 30 << true << false << false << 5 << 30;
        QTest::newRow("negative direction: neither") << -1 << 5 << 30 << true << false << false << 5 << 30;
        // Values below 1 are replaced and not rejected: the universe becomes 1 and the rate its
        // default of 40.
        QTest::newRow("universe 0 and rate 0") << 0 << 0 << 0 << true << false << true << 1 << 40;
        QTest::newRow("negative universe and rate") << 0 << -7 << -3 << true << false << true << 1 << 40;
        // Just the lower end is corrected here. A universe of 40000 passes through unchanged,
        // whereas setUniverse limits it to 32768.
        QTest::newRow("no upper clamp") << 0 << 40000 << 1000 << true << false << true << 40000 << 1000;
    }
    void configFromDescriptor()
    {
        QFETCH(int, direction);
        QFETCH(int, universe);
        QFETCH(int, refreshRate);
        QFETCH(bool, enabled);
        QFETCH(bool, input);
        QFETCH(bool, output);
        QFETCH(int, expectedUniverse);
        QFETCH(int, expectedRate);

        DmxInterfaceDescriptor d;
        d.id = QStringLiteral("artnet:1");
        d.name = QStringLiteral("Node");
        d.directionMode = direction;
        d.universe = universe;
        d.refreshRate = refreshRate;
        d.enabled = enabled;
        d.protocolType = 3;
        // The blanks around the address are deliberate input: the conversion must copy the text as
        // given and leave trimming to others.
        d.targetAddress = QStringLiteral(" 127.0.0.1 ");
        d.targetPort = 6455;
        d.targetSerialPort = QStringLiteral("ttyUSB0");

        const DmxInterfaceConfig c = DmxInterfaceConfig::fromDescriptor(d);
        QCOMPARE(c.id, d.id);
        QCOMPARE(c.name, d.name);
        QCOMPARE(c.enabled, enabled);
        // There is no such field in the descriptor; the flag is taken from "enabled", so that an
        // interface in use is also one to reconnect.
        QCOMPARE(c.reconnectOnReturn, enabled);
        QCOMPARE(c.directionMode, direction);
        QCOMPARE(c.protocolType, 3);
        QCOMPARE(c.inputEnabled, input);
        QCOMPARE(c.outputEnabled, output);
        QCOMPARE(c.universe, expectedUniverse);
        QCOMPARE(c.refreshRate, expectedRate);
        QCOMPARE(c.targetAddress, d.targetAddress);
        QCOMPARE(c.targetPort, quint16(6455));
        QCOMPARE(c.targetSerialPort, d.targetSerialPort);
    }

    void configAppliedToDescriptor()
    {
        DmxInterfaceConfig().applyTo(nullptr); // does nothing

        DmxInterfaceDescriptor d;
        d.id = QStringLiteral("serial:enttecpro:A1");
        d.name = QStringLiteral("Pro");
        d.model = QStringLiteral("DMX USB Pro");
        d.statusText = QStringLiteral("Open");
        d.origin = int(DmxInterfaceOrigin::Detected);
        d.available = true;
        d.supportedDirections = {0, 1};

        // The name is left empty and the id differs from the one in the descriptor. Applying must
        // then keep the descriptor's name and must not touch its id, since the id is what
        // identifies the device.
        DmxInterfaceConfig c;
        c.id = QStringLiteral("other");
        c.enabled = true;
        // This 0 and the rate of -1 below go through the same correction as in the other direction
        // and arrive as 1 and 40.
        c.universe = 0;
        c.directionMode = 2;
        c.protocolType = 2;
        c.refreshRate = -1;
        c.targetAddress = QStringLiteral("x");
        c.targetPort = 1;
        c.targetSerialPort = QStringLiteral("ttyUSB1");
        c.applyTo(&d);

        QCOMPARE(d.id, QStringLiteral("serial:enttecpro:A1"));
        QCOMPARE(d.name, QStringLiteral("Pro"));
        QVERIFY(d.enabled);
        QCOMPARE(d.universe, 1);
        QCOMPARE(d.directionMode, 2);
        QCOMPARE(d.protocolType, 2);
        QCOMPARE(d.refreshRate, 40);
        QCOMPARE(d.targetAddress, QStringLiteral("x"));
        QCOMPARE(d.targetPort, quint16(1));
        QCOMPARE(d.targetSerialPort, QStringLiteral("ttyUSB1"));
        // Run-time and device fields are left alone.
        QCOMPARE(d.model, QStringLiteral("DMX USB Pro"));
        QCOMPARE(d.statusText, QStringLiteral("Open"));
        QVERIFY(d.available);
        QCOMPARE(d.supportedDirections, (QList<int>{0, 1}));

        // A name that is not empty does replace the old one, in contrast to the first call.
        c.name = QStringLiteral("Renamed");
        c.universe = 12;
        c.applyTo(&d);
        QCOMPARE(d.name, QStringLiteral("Renamed"));
        QCOMPARE(d.universe, 12);
    }

    // Each setter stores a changed value with one statusChanged; the same
    // value again emits nothing.
    void settersEmitOnlyOnChange()
    {
        ProbeInterface iface(virtualDescriptor());
        SignalLog signalLog(&iface);
        // The new values all differ from those in virtualDescriptor() or from the record defaults.
        // A setter given the value already stored would emit nothing and fail the first check. The
        // lambdas take the interface by reference and are run twice each.
        const QList<std::pair<QString, std::function<void()>>> setters{
            {QStringLiteral("name"), [&] { iface.setName(QStringLiteral("New")); }},
            {QStringLiteral("universe"), [&] { iface.setUniverse(9); }},
            {QStringLiteral("enabled"), [&] { iface.setEnabled(false); }},
            {QStringLiteral("direction"), [&] { iface.setDirectionMode(7); }},
            {QStringLiteral("address"), [&] { iface.setTargetAddress(QStringLiteral(" 127.0.0.1 ")); }},
            {QStringLiteral("port"), [&] { iface.setTargetPort(6000); }},
            {QStringLiteral("serial"), [&] { iface.setTargetSerialPort(QStringLiteral(" ttyS0")); }},
            {QStringLiteral("rate"), [&] { iface.setRefreshRate(25); }},
        };
        for (const auto &[name, set] : setters) {
            set();
            QVERIFY2(signalLog.take() == QStringList{QStringLiteral("statusChanged")}, qPrintable(name));
            set();
            QVERIFY2(signalLog.take().isEmpty(), qPrintable(name));
        }
        const DmxInterfaceDescriptor &d = iface.descriptor();
        QCOMPARE(iface.name(), QStringLiteral("New"));
        QCOMPARE(iface.universe(), 9);
        QVERIFY(!iface.isEnabled());
        // The direction 7 is kept although it has no meaning of its own, and the texts keep their
        // blanks: these setters store what they get.
        QCOMPARE(d.directionMode, 7);
        QCOMPARE(d.targetAddress, QStringLiteral(" 127.0.0.1 "));
        QCOMPARE(d.targetPort, quint16(6000));
        QCOMPARE(d.targetSerialPort, QStringLiteral(" ttyS0"));
        QCOMPARE(d.refreshRate, 25);
        QVERIFY(!iface.isOpen());
    }

    // The accepted range is 1 to 32768, and both the upper limit itself and values past it are
    // covered. The descriptor starts at universe 3, so the last row changes nothing.
    void setUniverseClamps_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("warns");
        QTest::newRow("0") << 0 << 1 << true;
        QTest::newRow("negative") << -4 << 1 << true;
        QTest::newRow("40000") << 40000 << 32768 << true;
        QTest::newRow("32768") << 32768 << 32768 << false;
        QTest::newRow("the stored value") << 3 << 3 << false;
    }
    void setUniverseClamps()
    {
        QFETCH(int, value);
        QFETCH(int, stored);
        QFETCH(bool, warns);
        ProbeInterface iface(virtualDescriptor());
        QSignalSpy status(&iface, &DmxInterface::statusChanged);
        LogCapture log;
        iface.setUniverse(value);
        QCOMPARE(iface.universe(), stored);
        // A clamped value is compared like any other: 0 becomes 1, which differs from the stored
        // 3, and so gives one signal. Only the row that stores 3 again stays silent.
        QCOMPARE(status.size(), stored == 3 ? 0 : 1);
        // The warning quotes the value that was passed in, not the clamped one, so the log shows
        // what the caller asked for.
        QCOMPARE(log.warnings(),
                 warns ? QStringList{QStringLiteral("DmxInterface: invalid universe %1 - clamping").arg(value)}
                       : QStringList());
    }

    void setRefreshRateDefaults()
    {
        ProbeInterface iface(virtualDescriptor());
        for (int rate : {0, -3}) {
            // Moves the rate away from 40 first, in both rounds. Otherwise the default would
            // already be stored and the check would pass even if the setter ignored the bad value.
            iface.setRefreshRate(44);
            iface.setRefreshRate(rate);
            QCOMPARE(iface.descriptor().refreshRate, 40);
        }
    }

    void openAndErrorStatus()
    {
        ProbeInterface iface(virtualDescriptor());
        SignalLog signalLog(&iface);

        // An empty error on a closed interface leaves the status text.
        iface.setError(QStringLiteral("Port busy"));
        // The order matters to listeners: statusChanged comes first, and by the time errorOccurred
        // arrives the descriptor already holds the new text.
        QCOMPARE(signalLog.take(), (QStringList{"statusChanged", "error:Port busy"}));
        QCOMPARE(iface.descriptor().statusText, QStringLiteral("Port busy"));
        // Repeating the current error is silent, so a back end that fails on each send does not
        // flood its listeners.
        iface.setError(QStringLiteral("Port busy"));
        QVERIFY(signalLog.take().isEmpty());
        // Clearing is a change of state but not an error, so statusChanged comes alone.
        iface.setError(QString());
        QCOMPARE(signalLog.take(), QStringList{"statusChanged"});
        QCOMPARE(iface.descriptor().statusText, QStringLiteral("Port busy"));
        QVERIFY(iface.lastError().isEmpty());
        QVERIFY(iface.descriptor().lastError.isEmpty());

        iface.setOpen(true);
        QCOMPARE(signalLog.take(), (QStringList{"statusChanged", "opened"}));
        QVERIFY(iface.isOpen());
        QVERIFY(iface.descriptor().connected);
        QCOMPARE(iface.descriptor().statusText, QStringLiteral("Open"));
        // Setting the state it already has emits nothing, so calling this twice does not announce
        // a second opening.
        iface.setOpen(true);
        QVERIFY(signalLog.take().isEmpty());

        // The same failure after a success is reported again.
        iface.setError(QStringLiteral("Port busy"));
        QCOMPARE(signalLog.take(), (QStringList{"statusChanged", "error:Port busy"}));
        QCOMPARE(iface.descriptor().lastError, QStringLiteral("Port busy"));
        // On an open interface, clearing the error brings back the "Open" text. On the closed one
        // above, the old error text stayed.
        iface.setError(QString());
        QCOMPARE(signalLog.take(), QStringList{"statusChanged"});
        QCOMPARE(iface.descriptor().statusText, QStringLiteral("Open"));

        iface.setError(QStringLiteral("Lost"));
        // Drops the signals of the new error so that the next check sees those of closing alone.
        signalLog.take();
        iface.setOpen(false);
        QCOMPARE(signalLog.take(), (QStringList{"statusChanged", "closed"}));
        QVERIFY(!iface.descriptor().connected);
        QCOMPARE(iface.descriptor().statusText, QStringLiteral("Closed"));
        QCOMPARE(iface.lastError(), QStringLiteral("Lost")); // closing keeps the error
    }

    void setDescriptorKeepsRunTimeState()
    {
        ProbeInterface iface(virtualDescriptor());
        // State and error are set before the log is attached, so the log holds nothing but what
        // setDescriptor emits.
        iface.setOpen(true);
        iface.setError(QStringLiteral("Lost"));
        SignalLog signalLog(&iface);

        DmxInterfaceDescriptor replacement;
        replacement.id = QStringLiteral("virtual:other");
        replacement.universe = 0; // stored as given
        // This error text and the connected flag below contradict the live interface. Both must
        // lose against its actual state, or a descriptor saved earlier could make an open
        // interface look closed.
        replacement.lastError = QStringLiteral("stale");
        replacement.connected = false;
        iface.setDescriptor(replacement);

        QCOMPARE(signalLog.take(), QStringList{"statusChanged"});
        QCOMPARE(iface.id(), QStringLiteral("virtual:other"));
        // Unlike setUniverse, replacing the whole descriptor does no clamping, so a 0 can get in
        // this way.
        QCOMPARE(iface.universe(), 0);
        QCOMPARE(iface.descriptor().lastError, QStringLiteral("Lost"));
        QVERIFY(iface.descriptor().connected);
        QVERIFY(iface.isOpen());
    }

    void fourArgumentSendForwards()
    {
        ProbeInterface probe(virtualDescriptor());
        // The three extra numbers have no effect on the probe: the base passes the universe on to
        // the one-argument override, which records 12.
        QVERIFY(probe.send(DmxUniverse(12), 3, 4, 5));
        QCOMPARE(probe.sentUniverses, QList<int>{12});

        VirtualDmxInterface iface(virtualDescriptor());
        SignalLog signalLog(&iface);
        DmxUniverse universe(12);
        universe.setChannel(1, 99);
        // The cast selects the four-argument overload of the base. Its inner call is virtual, so
        // it must still end in the virtual back end, as the dataSent signal and the stored
        // universe show.
        QVERIFY(static_cast<DmxInterface &>(iface).send(universe, 127, 15, 15));
        QCOMPARE(signalLog.take(), (QStringList{"statusChanged", "opened", "dataSent:12"}));
        QCOMPARE(iface.lastUniverse().universe(), 12);
        QCOMPARE(iface.lastUniverse().channel(1), quint8(99));
    }

    void virtualKeepsTheLastUniverse()
    {
        VirtualDmxInterface iface(virtualDescriptor());
        // Before the first send, the stored universe already carries the number from the
        // descriptor, so readers get a usable object and not an undefined one.
        QCOMPARE(iface.lastUniverse().universe(), 3);
        QVERIFY(!iface.isOpen());

        DmxUniverse universe(20);
        // Channels count from 1, so 1 and 512 are the two ends of the range and would reveal an
        // index that is off by one.
        universe.setChannel(1, 10);
        universe.setChannel(512, 255);
        SignalLog signalLog(&iface);
        QVERIFY(iface.send(universe));
        // The interface was closed, so send opens it first; the two signals of opening come before
        // the one for the data.
        QCOMPARE(signalLog.take(), (QStringList{"statusChanged", "opened", "dataSent:20"}));
        const DmxUniverse last = iface.lastUniverse();
        QCOMPARE(last.universe(), 20);
        // Compares the raw bytes of all 512 channels, so a value that strays into a channel nobody
        // set is noticed as well.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(last.data()), 512),
                 QByteArray(reinterpret_cast<const char *>(universe.data()), 512));
        // The set of changed channels is carried over with the values and is not reset by sending.
        QCOMPARE(last.changedChannels(), (QSet<int>{1, 512}));

        iface.close();
        QCOMPARE(signalLog.take(), (QStringList{"statusChanged", "closed"}));
    }

    void virtualRefusesWhenDisabled()
    {
        VirtualDmxInterface iface(virtualDescriptor(false));
        SignalLog signalLog(&iface);
        // The enabled flag is checked before anything else happens, so a refused send does not
        // open the interface.
        QVERIFY(!iface.send(DmxUniverse(3)));
        QCOMPARE(signalLog.take(), (QStringList{"statusChanged", "error:Virtual output disabled"}));
        QVERIFY(!iface.isOpen());
        QCOMPARE(iface.lastUniverse().universe(), 3);

        // Open, refused, re-enabled: the send succeeds and the error stays.
        QVERIFY(iface.open());
        // open() works on a disabled interface too, and a successful opening clears the error left
        // by the refusal. The next send is refused all the same, which sets it again.
        QVERIFY(iface.lastError().isEmpty());
        QVERIFY(!iface.send(DmxUniverse(4)));
        iface.setEnabled(true);
        // Discards what opening, the second refusal and re-enabling emitted. The interface is
        // still open, so the send below adds dataSent alone.
        signalLog.take();
        QVERIFY(iface.send(DmxUniverse(4)));
        QCOMPARE(signalLog.take(), QStringList{"dataSent:4"});
        QCOMPARE(iface.lastError(), QStringLiteral("Virtual output disabled"));
        QCOMPARE(iface.lastUniverse().universe(), 4);
    }
};

// The slots are found through the meta-object, and since the class is declared in a source file,
// its generated code has to be included after it.
ORV_TEST_MAIN(TestDmxInterface)
#include "tst_dmxinterface.moc"
