/*
 * Drives programmer changes and a published cue through LightRenderEngine into LightController and
 * checks which frames reach a DMX interface. Forwards are counted from the controller's log lines
 * and their levels read back from a fake interface, except in the last test, which receives real
 * Art-Net datagrams over loopback. The pacing tests move a manual clock by hand, but the forward
 * timer still needs the event loop to run before it can fire. The preference test uses no engine
 * and works on the application's QSettings.
 */
#include "OrvTest.h"

#include "FakeDmxInterface.h"
#include "LogCapture.h"
#include "RenderRig.h"
#include "LoopbackArtNet.h"
#include "light/ArtNetDmxInterface.h"
#include "light/DmxInterfaceManager.h"
#include "light/DmxInterfaceTypes.h"
#include "light/DmxOutputOverride.h"
#include "light/LightController.h"
#include "light/LightPatch.h"
#include "light/LightProgrammer.h"
#include "light/LightRenderEngine.h"
#include "light/ManualLightClock.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QSettings>
#include <QSignalSpy>
#include <QUdpSocket>

using namespace Orvalis::Light;

namespace {

// Matches the controller's info message as a plain substring, so rewording that message drops
// these counts to zero. The capture has to exist before the forwards it is meant to count.
int forwardCount(const LogCapture &log)
{
    return int(log.lines(QtInfoMsg).filter(QStringLiteral("[DMX Pipeline] forwardToDmx frames=")).size());
}

// Controller wired to an engine of its own, on a clock the test moves.
struct ControllerRig
{
    // Declared first so that it is destroyed last: the controller is given its address and must
    // not outlive it.
    ManualLightClock clock;
    LightRenderEngine engine;
    LightController controller;
    FakeDmxInterface *output = nullptr;

    // Fills the patch, routes universe 1 to the fake interface and sets the clock before
    // connecting the engine. The first rendered frame therefore already has an output, and pacing
    // runs on test time from the start.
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
    // A programmer change renders at once and reaches the controller.
    void setDimmer(double level)
    {
        controller.programmer()->setParameterImmediate(QStringLiteral("w1"), QStringLiteral("Dimmer"), level,
                                                       QStringLiteral("Test"));
    }
    // Channel 1 of the last universe 1 the interface was given.
    int lastSentDimmer() const
    {
        // Goes backwards from the newest send, because a frame of another universe may have been
        // sent after it. The cast matters since QByteArray holds char: 204 would read as -52 where
        // char is signed.
        for (auto it = output->sends.crbegin(); it != output->sends.crend(); ++it) {
            if (it->universe == 1)
                return quint8(it->data.at(0));
        }
        // Outside 0 to 255, so "nothing sent" cannot be mistaken for a dimmer at 0.
        return -1;
    }
};

} // namespace

class TestLightController : public QObject
{
    Q_OBJECT
private slots:
    void ownsTheModelObjects()
    {
        LightController controller;
        QVERIFY(controller.patch() && controller.dmxInterfaceManager() && controller.paletteManager()
                && controller.programmer() && controller.selectionManager());
        QCOMPARE(controller.patch()->parent(), &controller);
        // The override is the process-wide instance, not an object made for this controller.
        QCOMPARE(controller.outputOverride(), DmxOutputOverride::instance());
        QCOMPARE(controller.programmer()->patch(), controller.patch());
        QCOMPARE(LightController::instance(), LightController::instance());
    }

    // Forwards are spaced 20 ms apart. The first set has nothing to wait for; the one 5 ms later
    // arms the timer for the remaining 20 - 5 = 15 ms, and the one at 10 ms replaces the pending
    // frame without arming the timer again.
    void firstSetGoesOutAtOnceAndBurstsAreCoalesced()
    {
        ControllerRig rig;
        LogCapture log;
        rig.setDimmer(0.2);
        QCOMPARE(forwardCount(log), 1);
        // The level is scaled to a byte: 0.2 * 255 = 51.
        QCOMPARE(rig.lastSentDimmer(), 51);

        rig.clock.advance(5);
        rig.setDimmer(0.4);
        QVERIFY(rig.controller.isForwardTimerActive());
        QCOMPARE(rig.controller.forwardTimerInterval(), 15);
        rig.clock.advance(5);
        rig.setDimmer(0.6);
        QCOMPARE(rig.controller.forwardTimerInterval(), 15); // still the first arming
        QCOMPARE(forwardCount(log), 1);

        // The manual clock stands still here, so it is the timer, run by the event loop inside
        // QTRY_COMPARE, that brings the second forward.
        QTRY_COMPARE(forwardCount(log), 2);
        // 0.6 * 255 = 153, where 0.4 would have given 102.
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
        // Now 5 + 20 = 25 ms after the first forward, so the spacing has passed and the next set
        // need not wait for the timer armed by 0.4.
        rig.clock.advance(20);
        rig.setDimmer(0.8);
        QCOMPARE(forwardCount(log), 2);
        QCOMPARE(rig.lastSentDimmer(), 204);
        // Waits until the timer is idle before counting again; a third forward would mean it had
        // resent a frame already delivered.
        QTRY_VERIFY(!rig.controller.isForwardTimerActive());
        QCOMPARE(forwardCount(log), 2);
    }

    void shutdownStopsForwardingOnce()
    {
        ControllerRig rig;
        LogCapture log;
        rig.setDimmer(0.2);
        rig.clock.advance(5);
        rig.setDimmer(0.4); // pending when shut down
        // The spy is attached before the shutdown so that the signals from closing the interfaces
        // form the baseline for the second call.
        QSignalSpy closed(rig.controller.dmxInterfaceManager(), &DmxInterfaceManager::interfaceStatusChanged);
        rig.controller.shutdown();
        QVERIFY(!rig.controller.hasPendingFrames());
        QVERIFY(!rig.controller.isForwardTimerActive());
        const int closeSignals = int(closed.size());

        // After 100 ms a set would go out at once if the controller were still forwarding. The
        // signal emitted by hand covers the connection itself, and the 40 ms wait outlasts the 15
        // ms timer that was armed.
        rig.clock.advance(100);
        rig.setDimmer(0.9);
        emit rig.engine.outputChanged();
        QTest::qWait(40);
        QCOMPARE(forwardCount(log), 1);
        // The pending 0.4 is dropped, not flushed: it would have shown as 102.
        QCOMPARE(rig.lastSentDimmer(), 51);

        rig.controller.shutdown();
        QCOMPARE(closed.size(), closeSignals);
        rig.controller.connectRenderEngine(); // does nothing any more
        rig.setDimmer(0.1);
        QCOMPARE(forwardCount(log), 1);
        QVERIFY(rig.controller.patch()); // the model objects stay
    }

    // The rig has already connected once. A plain Qt connection made twice calls its slot twice,
    // so one set would then give two renders.
    void reconnectingAddsNoDuplicateConnection()
    {
        ControllerRig rig;
        rig.controller.connectRenderEngine();
        QSignalSpy renders(&rig.engine, &LightRenderEngine::renderFinished);
        LogCapture log;
        rig.clock.advance(100);
        rig.setDimmer(0.5);
        QCOMPARE(renders.size(), 1); // one immediate render, the coalesced one comes later
        QCOMPARE(forwardCount(log), 1);
        // The rig hands the engine neither object itself; the controller does so while being
        // attached to it.
        QCOMPARE(rig.engine.patch(), rig.controller.patch());
        QCOMPARE(rig.engine.programmer(), rig.controller.programmer());
    }

    // Reading a missing preference returns the default and also stores it. Values are written past
    // the controller in between, to show how it reads settings it did not write itself.
    void highlightPreferences()
    {
        QSettings().remove(QStringLiteral("Light"));
        LightController controller;
        QSignalSpy changed(&controller, &LightController::highlightPreferencesChanged);

        QCOMPARE(controller.highlightDefaultDimmer(), 70);
        QCOMPARE(QSettings().value(QStringLiteral("Light/highlightDefaultDimmer")).toInt(), 70);
        // Reading and setting have different bounds: a stored 300 reads as 255, while setting 150
        // stores 100.
        QSettings().setValue(QStringLiteral("Light/highlightDefaultDimmer"), 300);
        QCOMPARE(controller.highlightDefaultDimmer(), 255);
        // Text that is no number reads as 0, not as the default of 70.
        QSettings().setValue(QStringLiteral("Light/highlightDefaultDimmer"), QStringLiteral("bright"));
        QCOMPARE(controller.highlightDefaultDimmer(), 0);
        controller.setHighlightDefaultDimmer(150);
        QCOMPARE(QSettings().value(QStringLiteral("Light/highlightDefaultDimmer")).toInt(), 100);
        controller.setHighlightDefaultDimmer(-3);
        QCOMPARE(QSettings().value(QStringLiteral("Light/highlightDefaultDimmer")).toInt(), 0);

        QCOMPARE(controller.highlightColor(), QColor(0xFF, 0xD5, 0x4A));
        QCOMPARE(QSettings().value(QStringLiteral("Light/highlightColor")).toString(), QStringLiteral("#FFD54A"));
        // An unreadable colour falls back to the default on reading but stays in the settings,
        // unlike a missing one, which is filled in.
        QSettings().setValue(QStringLiteral("Light/highlightColor"), QStringLiteral("no colour"));
        QCOMPARE(controller.highlightColor(), QColor(0xFF, 0xD5, 0x4A));
        QCOMPARE(QSettings().value(QStringLiteral("Light/highlightColor")).toString(), QStringLiteral("no colour"));
        controller.setHighlightColor(QColor());
        QCOMPARE(QSettings().value(QStringLiteral("Light/highlightColor")).toString(), QStringLiteral("#FFD54A"));
        // The alpha of 40 is lost, as the colour is stored as #RRGGBB: 18, 171, 205 is 12, AB, CD
        // in hex.
        controller.setHighlightColor(QColor(18, 171, 205, 40));
        QCOMPARE(QSettings().value(QStringLiteral("Light/highlightColor")).toString(), QStringLiteral("#12ABCD"));
        // One signal for each of the four setter calls; the reads and the direct writes to
        // QSettings add none.
        QCOMPARE(changed.size(), 4);
    }

    // A cue published to the engine reaches an Art-Net receiver on loopback.
    void cueReachesArtNetOnLoopback()
    {
        QUdpSocket receiver;
        // Port 0 lets the system pick a free port, which localPort() reports once the socket is
        // bound.
        QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));

        LightRenderEngine engine;
        LightController controller;
        controller.patch()->insertFixture(rigFixture(QStringLiteral("dim"), washDefinition(), 1, 1, 1));
        DmxInterfaceManager *manager = controller.dmxInterfaceManager();

        addLoopbackArtNet(manager, receiver.localPort());

        controller.setRenderEngine(&engine);
        controller.connectRenderEngine();
        QVERIFY(manager->interfaceForId(QStringLiteral("artnet:loopback")) && manager->interfaceForId(QStringLiteral("artnet:loopback"))->isOpen());
        // Discards what connecting may already have sent, so that the next datagram belongs to the
        // cue.
        while (receiver.hasPendingDatagrams())
            receiver.receiveDatagram();

        // An ArtDmx packet has an 18-byte header, so channel 1 is byte 18. A shorter packet gives
        // -1, which matches no level.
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
        // Blackout sends the whole universe of 512 channels as zeros, not just those the fixture
        // occupies.
        QCOMPARE(dark.size(), 18 + 512);
        QCOMPARE(dark.mid(18), QByteArray(512, '\0'));
        QTest::qWait(150);
        QVERIFY(!receiver.hasPendingDatagrams());
        controller.shutdown();
    }
};

ORV_TEST_MAIN(TestLightController)
#include "tst_lightcontroller.moc"
