#include "OrvTest.h"

#include "FakeDmxInterface.h"
#include "LogCapture.h"
#include "LoopbackArtNet.h"
#include "RenderRig.h"
#include "light/model/LightPatch.h"
#include "light/output/ArtNetDmxInterface.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/output/DmxInterfaceTypes.h"
#include "light/programmer/LightProgrammer.h"
#include "light/render/DmxOutputOverride.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"
#include "light/render/ManualLightClock.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QNetworkDatagram>
#include <QSettings>
#include <QSignalSpy>
#include <QUdpSocket>

#include <cmath>
#include <functional>

using namespace Orvalis::Light;

using ProgrammerAction = std::function<void(LightProgrammer &)>;
Q_DECLARE_METATYPE(ProgrammerAction)

namespace {

// The forward trace is a debug line of "orvalis.dmx", on for these tests.
int forwardCount(const LogCapture &log)
{
    return int(log.debugLines().filter(QStringLiteral("[DMX Pipeline] forwardToDmx frames=")).size());
}

// Controller wired to an engine of its own, on a clock the test moves.
struct ControllerRig
{
    ManualLightClock clock;
    LightRenderEngine engine;
    LightController controller;
    FakeDmxInterface *output = nullptr;

    ControllerRig()
    {
        fillRig(*controller.patch());
        DmxInterfaceManager *manager = controller.dmxInterfaceManager();
        output = new FakeDmxInterface(FakeDmxInterface::descriptorFor(QStringLiteral("fake:out")), manager);
        manager->addInterface(output);
        manager->setRouteWithOutputIndex(1, output->id(), -1, QStringLiteral("Output"), true);
        controller.setClock(&clock);
        controller.setRenderEngine(&engine);
        controller.connectRenderEngine();
    }
    // A programmer change, rendered at the next pass of the event loop and
    // handed to the controller.
    void setDimmer(double level)
    {
        controller.programmer()->setParameterImmediate(QStringLiteral("w1"), QStringLiteral("Dimmer"), level,
                                                       QStringLiteral("Test"));
        settle();
    }
    // Runs the passes of the event loop that the render of a change takes;
    // a forward timer still waits for its real time.
    void settle()
    {
        for (int pass = 0; pass < 20 && engine.isRenderPending(); ++pass)
            QCoreApplication::processEvents();
    }
    // Channel of the last universe 1 the interface was given, from 1.
    int lastSent(int channel) const
    {
        for (auto it = output->sends.crbegin(); it != output->sends.crend(); ++it) {
            if (it->universe == 1)
                return quint8(it->data.at(channel - 1));
        }
        return -1;
    }
    // Channel 1 of the last universe 1 the interface was given.
    int lastSentDimmer() const
    {
        for (auto it = output->sends.crbegin(); it != output->sends.crend(); ++it) {
            if (it->universe == 1)
                return quint8(it->data.at(0));
        }
        return -1;
    }
};

// Controller with an engine of its own and one dimmer, sending Art-Net to
// a receiver on loopback, on the system clock.
struct LoopbackRig
{
    QUdpSocket receiver;
    bool bound = receiver.bind(QHostAddress::LocalHost, 0);
    LightRenderEngine engine;
    LightController controller;

    LoopbackRig()
    {
        controller.patch()->insertFixture(rigFixture(QStringLiteral("dim"), washDefinition(), 1, 1, 1));
        addLoopbackArtNet(controller.dmxInterfaceManager(), receiver.localPort());
        controller.setRenderEngine(&engine);
        controller.connectRenderEngine();
    }
};

} // namespace

class TestLightController : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("orvalis.dmx.debug=true")); }
    void cleanupTestCase() { QLoggingCategory::setFilterRules(QString()); }

    // A forwarded render traces each step of its road at debug level in
    // "orvalis.dmx" and writes no info line: a fade would flood the log.
    void forwardedRenderTracesAtDebugLevelOnly()
    {
        ControllerRig rig;
        LogCapture log;
        rig.setDimmer(0.2);
        QCOMPARE(rig.lastSentDimmer(), 51);
        QCOMPARE(log.lines(QtInfoMsg), QStringList());
        const QStringList trace = log.debugLines().filter(QStringLiteral("[DMX Pipeline] "));
        for (const char *step : {"[DMX Pipeline] outputChanged pendingFrames=", "[DMX Pipeline] forwardToDmx frames=",
                                 "[DMX Pipeline] sendAllFrames frames=", "[DMX Pipeline] sendUniverse universe=1 routes=",
                                 "[DMX Pipeline] route sent universe=1 interfaceId=fake:out"})
            QVERIFY2(!trace.filter(QLatin1String(step)).isEmpty(), qPrintable(trace.join(QLatin1Char('\n'))));

        // With the category's debug level off, as by default, nothing of it is written.
        QLoggingCategory::setFilterRules(QString());
        log.clear();
        rig.clock.advance(100);
        rig.setDimmer(0.4);
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.dmx.debug=true"));
        QCOMPARE(rig.lastSentDimmer(), 102);
        QCOMPARE(log.lines(QtInfoMsg), QStringList());
        QCOMPARE(log.debugLines().filter(QStringLiteral("[DMX Pipeline] ")), QStringList());
    }

    void ownsTheModelObjects()
    {
        LightController controller;
        QVERIFY(controller.patch() && controller.dmxInterfaceManager() && controller.paletteManager()
                && controller.programmer() && controller.selectionManager());
        QCOMPARE(controller.patch()->parent(), &controller);
        QCOMPARE(controller.outputOverride(), DmxOutputOverride::instance());
        QCOMPARE(controller.programmer()->patch(), controller.patch());
        QCOMPARE(LightController::instance(), LightController::instance());
    }

    void firstSetGoesOutAtOnceAndBurstsAreCoalesced()
    {
        ControllerRig rig;
        LogCapture log;
        rig.setDimmer(0.2);
        QCOMPARE(forwardCount(log), 1);
        QCOMPARE(rig.lastSentDimmer(), 51);

        rig.clock.advance(5);
        rig.setDimmer(0.4);
        QVERIFY(rig.controller.isForwardTimerActive());
        QCOMPARE(rig.controller.forwardTimerInterval(), 15);
        rig.clock.advance(5);
        rig.setDimmer(0.6);
        QCOMPARE(rig.controller.forwardTimerInterval(), 15); // still the first arming
        QCOMPARE(forwardCount(log), 1);

        QTRY_COMPARE(forwardCount(log), 2);
        QCOMPARE(rig.lastSentDimmer(), 153); // the newest set, 0.4 never went out
        QVERIFY(!rig.controller.hasPendingFrames());
    }

    void lateSetGoesOutAtOnceAndTheTimerFindsNothing()
    {
        ControllerRig rig;
        LogCapture log;
        rig.setDimmer(0.2);
        rig.clock.advance(5);
        rig.setDimmer(0.4);
        QVERIFY(rig.controller.isForwardTimerActive());
        rig.clock.advance(20);
        rig.setDimmer(0.8);
        QCOMPARE(forwardCount(log), 2);
        QCOMPARE(rig.lastSentDimmer(), 204);
        QTRY_VERIFY(!rig.controller.isForwardTimerActive());
        QCOMPARE(forwardCount(log), 2);
    }

    // The window is timed in microseconds: a forward 0.9 ms into a
    // millisecond must not shorten the wait of the next one.
    void forwardWindowIsTimedInMicroseconds()
    {
        ControllerRig rig;
        rig.clock.advanceUs(900);
        rig.setDimmer(0.2); // forwarded at once, 0.9 ms into a millisecond
        rig.clock.advanceUs(4100);
        rig.setDimmer(0.4); // 4.1 ms later: 15.9 ms of the window are left
        QVERIFY(rig.controller.isForwardTimerActive());
        QCOMPARE(rig.controller.forwardTimerInterval(), 16);
    }

    // A GO renders and sends at once. Its fades have not moved yet, so that
    // render sends nothing and opens no window; their first step, which a
    // player publishes 10 ms later, goes out at the next pass of the event
    // loop, not at the end of the engine's 16 ms coalescing. Past the GO's
    // window, publications coalesce again.
    void goSendsItsLightAtOnceAndItsFirstFadeStepWithoutWaiting()
    {
        ControllerRig rig;
        rig.engine.setClock(&rig.clock);
        const QString key = QStringLiteral("w1::Dimmer");
        LightClipState snap = playingClip(QStringLiteral("snap"), 0, 1, {{key, 0.6}});
        rig.engine.publishClipState(snap);
        QVERIFY(rig.engine.isRenderPending());
        rig.controller.sendGoNow();
        QCOMPARE(rig.lastSentDimmer(), 153);
        QVERIFY(!rig.engine.isRenderPending());

        rig.clock.advance(100);
        rig.engine.removeClip(snap.clipId);
        rig.engine.renderNow(); // back to black, and the window of that send closes
        rig.clock.advance(100);
        const qsizetype sendsBefore = rig.output->sends.size();
        LightClipState fading = playingClip(QStringLiteral("fade"), 0, 2, {{key, 1.0}});
        LightAutoFade fade;
        fade.clipId = fading.clipId;
        fade.fixtureId = QStringLiteral("w1");
        fade.parameter = QStringLiteral("Dimmer");
        fade.startValue = fade.currentValue = 0.0;
        fade.targetValue = 1.0;
        fade.durationMs = 1000;
        fading.autoFades.insert(key, fade);
        fading.phase = LightClipState::FadingIn;
        fading.fading = true;
        rig.engine.publishClipState(fading);
        rig.controller.sendGoNow();
        QCOMPARE(rig.output->sends.size(), sendsBefore); // nothing moved yet
        QVERIFY(rig.engine.isInGoWindow());

        rig.clock.advance(10);
        fading.autoFades[key].currentValue = 0.2;
        rig.engine.publishClipState(fading);
        for (int pass = 0; pass < 3 && rig.output->sends.size() == sendsBefore; ++pass)
            QCoreApplication::processEvents();
        QCOMPARE(rig.lastSentDimmer(), 51);
        QVERIFY(!rig.controller.isForwardTimerActive());

        rig.clock.advance(LightController::GoPromptMs);
        QVERIFY(!rig.engine.isInGoWindow());
        fading.autoFades[key].currentValue = 0.4;
        rig.engine.publishClipState(fading);
        QCoreApplication::processEvents();
        QVERIFY(rig.engine.isRenderPending());
        QCOMPARE(rig.lastSentDimmer(), 51);
        QTRY_COMPARE(rig.lastSentDimmer(), 102);
    }

    // Only a forward that changed the wire opens the window: a frame sent
    // again with the same values (a refresh, a render that moved nothing)
    // does not hold back the next changed one.
    void unchangedFrameOpensNoWindow_data()
    {
        QTest::addColumn<double>("between"); // level rendered between the two sets
        QTest::addColumn<bool>("held");      // whether the last set waits for the window
        QTest::newRow("same values sent again") << 0.2 << false;
        QTest::newRow("changed values") << 0.6 << true;
    }

    void unchangedFrameOpensNoWindow()
    {
        QFETCH(double, between);
        QFETCH(bool, held);
        ControllerRig rig;
        rig.setDimmer(0.2);
        // Old enough to be sent again whatever changed.
        rig.clock.advance(DmxInterfaceManager::RefreshAgeMs);
        const qsizetype before = rig.output->sends.size();
        if (between == 0.2)
            rig.engine.renderNow();
        else
            rig.setDimmer(between);
        QCOMPARE(rig.output->sends.size(), before + 1);
        rig.clock.advance(2);
        rig.setDimmer(0.4);
        QCOMPARE(rig.controller.isForwardTimerActive(), held);
        QCOMPARE(rig.lastSentDimmer(), held ? int(std::lround(between * 255)) : 102);
        QTRY_COMPARE(rig.lastSentDimmer(), 102);
    }

    // A burst of programmer writes for a second, on the real clock: no two
    // frames of the universe leave closer than the window.
    void framesOfAUniverseStayTwentyMillisecondsApart()
    {
        ControllerRig rig;
        rig.controller.setClock(nullptr);
        QElapsedTimer clock;
        clock.start();
        for (int step = 0; clock.elapsed() < 1000; ++step) {
            rig.setDimmer((step % 200) / 200.0);
            QTest::qWait(1 + step % 3);
        }
        QTRY_VERIFY(!rig.controller.hasPendingFrames());
        QVERIFY2(rig.output->sends.size() >= 30, qPrintable(QString::number(rig.output->sends.size())));
        for (qsizetype i = 1; i < rig.output->sends.size(); ++i) {
            const qint64 gap = rig.output->sends[i].atUs - rig.output->sends[i - 1].atUs;
            QVERIFY2(gap >= 20000, qPrintable(QStringLiteral("%1 us after send %2").arg(gap).arg(i - 1)));
        }
    }

    // Held output goes out again once it is RefreshAgeMs old, and a frame
    // whose send failed goes out again at the next check whatever changed.
    void heldOutputIsRefreshedAndFailedSendsRetried()
    {
        ControllerRig rig;
        rig.setDimmer(0.2);
        QCOMPARE(rig.output->sends.size(), 1);

        rig.clock.advance(DmxInterfaceManager::RefreshAgeMs - 100);
        QTest::qWait(3 * LightController::RefreshCheckMs);
        QCOMPARE(rig.output->sends.size(), 1); // not old enough yet
        rig.clock.advance(100);
        QTRY_COMPARE_WITH_TIMEOUT(rig.output->sends.size(), 2, 2000);
        QCOMPARE(rig.lastSentDimmer(), 51);

        // The last step of a fade meets a failing output...
        rig.clock.advance(30);
        rig.output->sendResult = false;
        rig.setDimmer(1.0);
        QCOMPARE(rig.output->sends.size(), 3);
        QTest::qWait(2 * LightController::RefreshCheckMs); // still failing: tried again, not lost
        QVERIFY(rig.output->sends.size() > 3);
        // ...which comes back: the next check sends the held level.
        rig.output->sendResult = true;
        const int before = int(rig.output->sends.size());
        QTRY_VERIFY_WITH_TIMEOUT(rig.output->sends.size() > before, 2000);
        QCOMPARE(rig.lastSentDimmer(), 255);
        QVERIFY(!rig.controller.dmxInterfaceManager()->outputDue());
        const int settled = int(rig.output->sends.size());
        QTest::qWait(3 * LightController::RefreshCheckMs);
        QCOMPARE(int(rig.output->sends.size()), settled); // delivered: no more retries
    }

    void shutdownStopsForwardingOnce()
    {
        ControllerRig rig;
        LogCapture log;
        rig.setDimmer(0.2);
        rig.clock.advance(5);
        rig.setDimmer(0.4); // pending when shut down
        QSignalSpy closed(rig.controller.dmxInterfaceManager(), &DmxInterfaceManager::interfaceStatusChanged);
        rig.controller.shutdown();
        QVERIFY(!rig.controller.hasPendingFrames());
        QVERIFY(!rig.controller.isForwardTimerActive());
        const int closeSignals = int(closed.size());

        rig.clock.advance(100);
        rig.setDimmer(0.9);
        emit rig.engine.outputChanged();
        QTest::qWait(40);
        QCOMPARE(forwardCount(log), 1);
        QCOMPARE(rig.lastSentDimmer(), 51);

        rig.controller.shutdown();
        QCOMPARE(closed.size(), closeSignals);
        rig.controller.connectRenderEngine(); // does nothing any more
        rig.setDimmer(0.1);
        QCOMPARE(forwardCount(log), 1);
        QVERIFY(rig.controller.patch()); // the model objects stay
    }

    void reconnectingAddsNoDuplicateConnection()
    {
        ControllerRig rig;
        rig.controller.connectRenderEngine();
        QSignalSpy renders(&rig.engine, &LightRenderEngine::renderFinished);
        LogCapture log;
        rig.clock.advance(100);
        rig.setDimmer(0.5);
        QCOMPARE(renders.size(), 1); // one render, and no coalesced one after it
        QCOMPARE(forwardCount(log), 1);
        QCOMPARE(rig.engine.patch(), rig.controller.patch());
        QCOMPARE(rig.engine.programmer(), rig.controller.programmer());
    }

    // The writes of one command, one batch edit or one fixture replacement
    // reach one render and at most one frame, which carries all of them.
    void writesMadeInOneGoReachOneFrame_data()
    {
        QTest::addColumn<ProgrammerAction>("writes");
        QTest::addColumn<QList<int>>("channels"); // w1 dimmer, w1 red, w2 dimmer after the writes
        QTest::addColumn<int>("frames");

        QTest::newRow("one level per fixture") << ProgrammerAction([](LightProgrammer &p) {
            p.setParameterImmediate(QStringLiteral("w1"), QStringLiteral("Dimmer"), 0.5, QStringLiteral("Keyboard"));
            p.setParameterImmediate(QStringLiteral("w2"), QStringLiteral("Dimmer"), 0.5, QStringLiteral("Keyboard"));
            p.setParameterImmediate(QStringLiteral("w1"), QStringLiteral("Red"), 1.0, QStringLiteral("Keyboard"));
        }) << QList<int>{128, 255, 128} << 1;
        // A replacement takes the fixture's entries out and writes them again.
        QTest::newRow("entries taken out and written again") << ProgrammerAction([](LightProgrammer &p) {
            p.removeFixtureEntries(QStringLiteral("w1"));
            p.setParameterImmediate(QStringLiteral("w1"), QStringLiteral("Dimmer"), 0.2, QStringLiteral("Programmer"));
        }) << QList<int>{51, 0, 0} << 0;
        QTest::newRow("cleared, then a level") << ProgrammerAction([](LightProgrammer &p) {
            p.clearImmediately();
            p.setParameterImmediate(QStringLiteral("w2"), QStringLiteral("Dimmer"), 1.0, QStringLiteral("Keyboard"));
        }) << QList<int>{0, 0, 255} << 1;
        QTest::newRow("merged entries") << ProgrammerAction([](LightProgrammer &p) {
            p.setParameterImmediate(QStringLiteral("w2"), QStringLiteral("Dimmer"), 0.6, QStringLiteral("Sheet"));
            QList<ProgrammerEntry> entries = p.entries();
            for (ProgrammerEntry &entry : entries)
                entry.setLevel(1.0);
            p.mergeEntries(entries);
        }) << QList<int>{255, 0, 255} << 1;
    }
    void writesMadeInOneGoReachOneFrame()
    {
        QFETCH(ProgrammerAction, writes);
        QFETCH(QList<int>, channels);
        QFETCH(int, frames);

        ControllerRig rig;
        rig.setDimmer(0.2);
        QTRY_VERIFY(!rig.engine.isRenderPending());
        QCOMPARE(rig.lastSent(1), 51);
        rig.clock.advance(100); // the window of that frame is over
        const qsizetype before = rig.output->sends.size();
        QSignalSpy renders(&rig.engine, &LightRenderEngine::renderFinished);

        writes(*rig.controller.programmer());
        QTRY_VERIFY(!rig.engine.isRenderPending());
        QTRY_VERIFY(!rig.controller.hasPendingFrames());
        QCOMPARE(renders.size(), 1);
        QCOMPARE(int(rig.output->sends.size() - before), frames);
        QCOMPARE((QList<int>{rig.lastSent(1), rig.lastSent(5), rig.lastSent(11)}), channels);
    }

    void highlightPreferences()
    {
        QSettings().remove(QStringLiteral("Light"));
        LightController controller;
        QSignalSpy changed(&controller, &LightController::highlightPreferencesChanged);

        QCOMPARE(controller.highlightDefaultDimmer(), 70);
        QCOMPARE(QSettings().value(QStringLiteral("Light/highlightDefaultDimmer")).toInt(), 70);
        QSettings().setValue(QStringLiteral("Light/highlightDefaultDimmer"), 300);
        QCOMPARE(controller.highlightDefaultDimmer(), 255);
        QSettings().setValue(QStringLiteral("Light/highlightDefaultDimmer"), QStringLiteral("bright"));
        QCOMPARE(controller.highlightDefaultDimmer(), 0);
        controller.setHighlightDefaultDimmer(150);
        QCOMPARE(QSettings().value(QStringLiteral("Light/highlightDefaultDimmer")).toInt(), 100);
        controller.setHighlightDefaultDimmer(-3);
        QCOMPARE(QSettings().value(QStringLiteral("Light/highlightDefaultDimmer")).toInt(), 0);

        QCOMPARE(controller.highlightColor(), QColor(0xFF, 0xD5, 0x4A));
        QCOMPARE(QSettings().value(QStringLiteral("Light/highlightColor")).toString(), QStringLiteral("#FFD54A"));
        QSettings().setValue(QStringLiteral("Light/highlightColor"), QStringLiteral("no colour"));
        QCOMPARE(controller.highlightColor(), QColor(0xFF, 0xD5, 0x4A));
        QCOMPARE(QSettings().value(QStringLiteral("Light/highlightColor")).toString(), QStringLiteral("no colour"));
        controller.setHighlightColor(QColor());
        QCOMPARE(QSettings().value(QStringLiteral("Light/highlightColor")).toString(), QStringLiteral("#FFD54A"));
        controller.setHighlightColor(QColor(18, 171, 205, 40));
        QCOMPARE(QSettings().value(QStringLiteral("Light/highlightColor")).toString(), QStringLiteral("#12ABCD"));
        QCOMPARE(changed.size(), 4);
    }

    // A cue published to the engine reaches an Art-Net receiver on loopback.
    void cueReachesArtNetOnLoopback()
    {
        LoopbackRig rig;
        QVERIFY(rig.bound);
        QUdpSocket &receiver = rig.receiver;
        LightRenderEngine &engine = rig.engine;
        LightController &controller = rig.controller;
        DmxInterfaceManager *manager = controller.dmxInterfaceManager();
        QVERIFY(manager->interfaceForId(QStringLiteral("artnet:loopback")) && manager->interfaceForId(QStringLiteral("artnet:loopback"))->isOpen());
        while (receiver.hasPendingDatagrams())
            receiver.receiveDatagram();

        const auto channelOne = [](const QByteArray &packet) { return packet.size() > 18 ? int(quint8(packet[18])) : -1; };
        QElapsedTimer sincePublication;
        sincePublication.start();
        engine.publishClipState(playingClip(QStringLiteral("cue"), 0, 1, {{QStringLiteral("dim::Dimmer"), 1.0}}));
        QTRY_VERIFY_WITH_TIMEOUT(receiver.hasPendingDatagrams(), 2000);
        const qint64 latency = sincePublication.elapsed();
        const QByteArray first = receiver.receiveDatagram().data();
        QCOMPARE(channelOne(first), 255);
        // The render request's 16 ms and an immediate first forward; a
        // loaded machine may add to it, so only far outliers fail.
        QVERIFY2(latency < 400, qPrintable(QString::number(latency)));
        qInfo("cue to Art-Net receiver: %lld ms", latency);

        QTest::qWait(150);
        QVERIFY(!receiver.hasPendingDatagrams()); // nothing while unchanged

        engine.setBlackout(true);
        QTRY_VERIFY_WITH_TIMEOUT(receiver.hasPendingDatagrams(), 2000);
        const QByteArray dark = receiver.receiveDatagram().data();
        QCOMPARE(dark.size(), 18 + 512);
        QCOMPARE(dark.mid(18), QByteArray(512, '\0'));
        QTest::qWait(150);
        QVERIFY(!receiver.hasPendingDatagrams());
        controller.shutdown();
    }

    // A held cue keeps reaching a receiver that expects a refresh: the
    // same frame again within every second.
    void heldCueIsResentWithinOneSecond()
    {
        LoopbackRig rig;
        QVERIFY(rig.bound);
        QUdpSocket &receiver = rig.receiver;
        LightController &controller = rig.controller;
        rig.engine.publishClipState(playingClip(QStringLiteral("cue"), 0, 1, {{QStringLiteral("dim::Dimmer"), 1.0}}));

        QElapsedTimer clock;
        clock.start();
        QList<qint64> arrivals;
        while (clock.elapsed() < 2600) {
            if (receiver.hasPendingDatagrams() || receiver.waitForReadyRead(10)) {
                const QByteArray packet = receiver.receiveDatagram().data();
                QCOMPARE(packet.size(), 18 + 512);
                QCOMPARE(int(quint8(packet[18])), 255);
                arrivals << clock.elapsed();
            }
            QCoreApplication::processEvents();
        }
        QVERIFY2(arrivals.size() >= 3, qPrintable(QString::number(arrivals.size())));
        for (int i = 1; i < arrivals.size(); ++i)
            QVERIFY2(arrivals[i] - arrivals[i - 1] < 1000, qPrintable(QString::number(arrivals[i] - arrivals[i - 1])));
        QVERIFY(2600 - arrivals.last() < 1000);
        controller.shutdown();
    }
};

ORV_TEST_MAIN(TestLightController)
#include "tst_lightcontroller.moc"
