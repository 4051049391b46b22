/*
 * Checks that what is set on a light track reaches its light player and the clips it holds, and
 * that signals and log lines come only on a real change. Each test slot builds its own track or
 * mixer and drives it directly, with spies counting the signals, so the slots don't depend on one
 * another's order. What they share is the logging rule that initTestCase sets before the first of
 * them runs.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "app/WidgetCreators.h"
#include "audio/LightfxPlayer.h"
#include "core/controls/Slider.h"
#include "lightwindows/strips/ClipLight.h"
#include "lightwindows/strips/LightFxTrack.h"
#include "lightwindows/strips/LightPlayer.h"
#include "lightwindows/strips/LightTrack.h"
#include "tracks/Mixer.h"

#include <QLoggingCategory>
#include <QSignalSpy>

class TestLightTrack : public QObject
{
    Q_OBJECT
private slots:
    // mergeModeChangesOnce reads a debug line back from the log, so debug output must be on before
    // any slot runs.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("orvalis.light.debug=true")); }

    void newTrackIsFullAndHtp()
    {
        LightTrack track;
        QCOMPARE(track.type(), 4);
        QCOMPARE(track.typeKey(), QStringLiteral("light"));
        QCOMPARE(track.lightMaster(), 1.0);
        QCOMPARE(track.mergeMode(), 0);
        QCOMPARE(track.volumeSlider()->volume(), 1.0);
        QVERIFY(track.lightPlayer());
        QCOMPARE(track.lightPlayer()->parent(), &track);
        QCOMPARE(track.name(), QStringLiteral("Light Track 1"));
    }

    void faderDrivesTheMaster_data()
    {
        QTest::addColumn<double>("fader");
        QTest::addColumn<double>("master");
        QTest::newRow("half") << 0.5 << 0.5;
        QTest::newRow("above") << 1.7 << 1.0;
        QTest::newRow("below") << -0.2 << 0.0;
    }
    void faderDrivesTheMaster()
    {
        QFETCH(double, fader);
        QFETCH(double, master);
        LightTrack track;
        QSignalSpy changed(&track, &LightTrack::masterChanged);
        track.setLightMasterFromSlider(fader);
        QCOMPARE(track.lightMaster(), master);
        QCOMPARE(track.lightPlayer()->trackMaster(), master);
        // A new track already stands at 1.0, so the "above" row (1.7 clamped to 1.0) changes
        // nothing and emits nothing. The other two rows emit once.
        QCOMPARE(changed.size(), master == 1.0 ? 0 : 1);
        track.setLightMaster(master); // the present value
        QCOMPARE(changed.size(), master == 1.0 ? 0 : 1);
    }

    void mergeModeChangesOnce()
    {
        LightTrack track;
        QSignalSpy changed(&track, &LightTrack::mergeModeChanged);
        // The capture must start before the first call, because that call is the one expected to
        // log. The repeated mode adds neither a signal nor a line.
        LogCapture log;
        track.setMergeMode(1);
        track.setMergeMode(1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toInt(), 1);
        QCOMPARE(log.debugLines().filter(QStringLiteral("LightTrack merge mode changed")),
                 QStringList{QStringLiteral("LightTrack merge mode changed 0 LTP")});
    }

    void holdsClipsAndRelaysIndexAndMaster()
    {
        LightTrack track;
        track.setLightMaster(0.6);
        auto *clip = new ClipLight;
        track.addClip(clip);
        // Adding a clip twice must leave a single entry in the list.
        track.addClip(clip);
        QCOMPARE(track.activeClips(), QList<ClipLight *>{clip});
        // The clip takes the master that was set before it was added, not just later changes.
        QCOMPARE(clip->trackMaster(), 0.6);
        QCOMPARE(clip->trackIndex(), 0);

        track.setIndex(3);
        QCOMPARE(clip->trackIndex(), 3);
        QCOMPARE(track.lightPlayer()->trackIndex(), 3);
        track.setLightMaster(0.25);
        QCOMPARE(clip->trackMaster(), 0.25);
        QVERIFY(track.playingClips().isEmpty());

        // A clip deleted from outside must leave the track's list, or a dangling pointer would
        // stay in it.
        delete clip;
        QVERIFY(track.activeClips().isEmpty());
        track.addClip(nullptr);
        QVERIFY(track.activeClips().isEmpty());
    }

    void lightFxTrackPlaysThroughItsEffectPlayer()
    {
        LightFxTrack track;
        QCOMPARE(track.type(), 64);
        QCOMPARE(track.typeKey(), QStringLiteral("lightfx"));
        QCOMPARE(track.name(), QStringLiteral("LightFx Track 1"));
        QVERIFY(track.lightPlayer());
        QVERIFY(qobject_cast<LightfxPlayer *>(track.player()));
    }

    // The mixer builds both kinds by their registered class names.
    void mixerCreatesLightTracks()
    {
        registerWidgetCreators();
        Mixer mixer;
        const QPointer<Track> light = mixer.addTrack(4);
        const QPointer<Track> fx = mixer.addTrack(64);
        QVERIFY(qobject_cast<LightTrack *>(light.data()));
        QVERIFY(qobject_cast<LightFxTrack *>(fx.data()));
        QCOMPARE(qobject_cast<LightTrack *>(light.data())->lightPlayer()->trackIndex(), light->index());
    }
};

ORV_TEST_MAIN(TestLightTrack)
#include "tst_lighttrack.moc"
