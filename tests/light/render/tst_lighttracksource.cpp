// Runs under a QCoreApplication: a widget made on the way would abort the run.

#include "FakeLightTrack.h"
#include "RenderRig.h"
#include "core/AppIdentity.h"
#include "light/model/LightPatch.h"
#include "light/render/LightRenderEngine.h"
#include "light/render/LightTrackSource.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Orvalis::Light;

namespace {

const QString W1 = QStringLiteral("w1");

} // namespace

class TestLightTrackSource : public QObject
{
    Q_OBJECT
private slots:
    void runsWithoutWidgets() { QVERIFY(!QCoreApplication::instance()->inherits("QApplication")); }

    // The track's master, on state and merge mode reach the engine's reads
    // and the cycle: a clip on the track scales with the master and gives
    // nothing when the track is off; a clip on no track stays under it.
    void cycleReadsTheSource_data()
    {
        QTest::addColumn<double>("master");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("ltp");
        QTest::addColumn<double>("dimmer");
        QTest::addColumn<double>("pan");

        QTest::newRow("full, HTP") << 1.0 << true << false << 0.8 << 0.8;
        QTest::newRow("half, LTP") << 0.5 << true << true << 0.4 << 0.5;
        QTest::newRow("off") << 1.0 << false << false << -1.0 << 0.2;
        QTest::newRow("master 0") << 0.0 << true << true << -1.0 << 0.2;
    }
    void cycleReadsTheSource()
    {
        QFETCH(double, master);
        QFETCH(bool, on);
        QFETCH(bool, ltp);
        QFETCH(double, dimmer);
        QFETCH(double, pan);

        LightPatch patch;
        fillRig(patch);
        LightRenderEngine engine;
        engine.setPatch(&patch);
        FakeLightTrack track(0);
        track.set(master, on, ltp);
        FakeLightTrack other(3);
        other.set(0.25, false, !ltp);
        engine.setLightTracks({&other, &track});

        QCOMPARE(engine.trackMasterLevel(0), master);
        QCOMPARE(engine.isTrackOn(0), on);
        QCOMPARE(engine.isTrackLtp(0), ltp);
        QCOMPARE(engine.isTrackLtp(3), !ltp);
        // A track the engine does not hold.
        QCOMPARE(engine.trackMasterLevel(1), 1.0);
        QVERIFY(engine.isTrackOn(1));
        QVERIFY(!engine.isTrackLtp(1));

        engine.publishClipState(playingClip(QStringLiteral("under"), -1, 1, {{QStringLiteral("w1::Pan"), 0.2}}));
        engine.publishClipState(playingClip(QStringLiteral("c"), 0, 2,
                                            {{QStringLiteral("w1::Dimmer"), 0.8}, {QStringLiteral("w1::Pan"), 0.8}}));
        engine.render();
        const RenderedLightState merged = engine.mergedValues();
        QCOMPARE(merged.value(W1, QStringLiteral("Dimmer")), dimmer);
        QCOMPARE(merged.value(W1, QStringLiteral("Pan")), pan);
    }

    // A change the source reports asks for a render, once however often
    // the track was set; a source removed by id or destroyed is read no more.
    void changesAndLifetime()
    {
        LightPatch patch;
        fillRig(patch);
        LightRenderEngine engine;
        engine.setPatch(&patch);
        auto *track = new FakeLightTrack(4);
        FakeLightTrack kept(5);
        engine.setLightTrack(track);
        engine.setLightTrack(track);
        engine.setLightTracks({track, &kept, track});
        engine.setLightTrack(nullptr);
        QVERIFY(!engine.isRenderPending());

        track->set(0.5, true, true);
        QVERIFY(engine.isRenderPending());
        QCOMPARE(engine.trackMasterLevel(4), 0.5);
        QVERIFY(engine.isTrackLtp(4));
        engine.render();
        QVERIFY(!engine.isRenderPending());

        QSignalSpy started(&engine, &LightRenderEngine::renderStarted);
        delete track;
        QCOMPARE(started.size(), 1);
        QCOMPARE(engine.trackMasterLevel(4), 1.0);
        QVERIFY(!engine.isTrackLtp(4));

        kept.set(0.1, false, false);
        engine.removeLightTrack(QStringLiteral("fake-9"));
        QCOMPARE(engine.trackMasterLevel(5), 0.1);
        QVERIFY(!engine.isTrackOn(5));
        engine.removeLightTrack(QStringLiteral("fake-5"));
        QCOMPARE(engine.trackMasterLevel(5), 1.0);
        QVERIFY(engine.isTrackOn(5));
        QCOMPARE(started.size(), 3);
    }
};

int main(int argc, char *argv[])
{
    QStandardPaths::setTestModeEnabled(true);
    applyApplicationIdentity();
    QCoreApplication app(argc, argv);
    TestLightTrackSource tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_lighttracksource.moc"
