/*
 * Moves the master strip's crossfade faders and checks when a stroke starts, ends, is refused or
 * is armed again. A move makes the strip ask for a GO, which passes through the mixer to the cue
 * table and shows up as needPlay; fade positions are read from the strip's signals and from a
 * light engine that records its calls. A normal stroke goes from Armed to RunningManual, then
 * EmptyReturn at the top, and back to Armed at zero, so the order of moves inside a test matters.
 * The crossfade flags are static and the engine is shared, so init resets both before each test.
 */
#include "OrvTest.h"

#include "../cues/CueTableRig.h"
#include "LogCapture.h"
#include "StripServices.h"

#include "core/Utility.h"
#include "core/controls/Slider.h"
#include "cues/CueTableServices.h"
#include "light/render/TrackLightEngine.h"
#include "tracks/MasterTrack.h"

#include <QSignalSpy>

namespace {

// Records every call the master strip makes on the light engine.
class RecordingEngine : public TrackLightEngine
{
public:
    // Calls are kept as text in the order they came, so tests can check sequence as well as
    // content. Whole numbers print without decimals: 1.0 is logged as "pos 1".
    QStringList calls;
    QList<ManualCrossfadeTarget> targets;
    void setGrandMaster(double) override {}
    void setBlackout(bool) override {}
    void prepareGo() override { calls << QStringLiteral("prepareGo"); }
    void resetManualCrossfade() override { calls << QStringLiteral("reset"); }
    void setManualCrossfadeInPosition(double v) override { calls << QStringLiteral("in %1").arg(v); }
    void setManualCrossfadeOutPosition(double v) override { calls << QStringLiteral("out %1").arg(v); }
    void setManualCrossfadePosition(double v) override { calls << QStringLiteral("pos %1").arg(v); }
    // The log holds only the row, so the target is also stored whole for tests that look at its
    // cells.
    void setManualTarget(const ManualCrossfadeTarget &target) override
    {
        targets << target;
        calls << QStringLiteral("target %1").arg(target.row);
    }
    void cancelManualLaunch() override { calls << QStringLiteral("cancel"); }
    void clearLaunchCancelled() override { calls << QStringLiteral("clear"); }
    void scheduleRender() override {}
    // These answers are fixed, so nothing the strip sends here can change what it reads back.
    int crossfadeMode() const override { return 1; }
    int crossfadeState() const override { return 0; }
    int activeFadeCount() const override { return 0; }

    // Keeps the three kinds of position call in their order and drops the rest, so a test can
    // compare fader traffic without listing targets and resets.
    QStringList positions() const
    {
        QStringList result;
        for (const QString &call : calls)
            if (call.startsWith(QLatin1String("pos")) || call.startsWith(QLatin1String("in "))
                || call.startsWith(QLatin1String("out ")))
                result << call;
        return result;
    }
};

// The master strip wired to a cue table of an audio and a light column as
// the main window wires them; row 0 holds clips, row 1 none.
struct StripRig
{
    CueTableRig cues;
    StripServices services;
    MasterTrack strip;
    // The spies attach to strip and to the table in cues, so they must be declared after both.
    QSignalSpy gos{&strip, &MasterTrack::goWithoutFade};
    QSignalSpy ins{&strip, &MasterTrack::fadeInChanged};
    QSignalSpy outs{&strip, &MasterTrack::fadeOutChanged};
    QSignalSpy played{cues.table.get(), &TableauCue::needPlay};

    // With knowsTable false the strip has no table to look at, so it cannot tell beforehand that
    // the preset row is empty.
    explicit StripRig(bool knowsTable = true)
    {
        cues.build({Utility::Audio, Utility::Light}, 3);
        cues.table->createClipAction(0, 0, Utility::Audio, QJsonObject());
        cues.table->createClipAction(0, 1, Utility::Light, QJsonObject());
        // A clip in row 2 makes row 1 a gap between filled rows, not the end of the show.
        cues.table->createClipAction(2, 0, Utility::Stop, QJsonObject());
        cues.table->setServices(&services);
        CueGridState::setPresetRow(0);
        MasterTrack::setCueTable(knowsTable ? cues.table.get() : nullptr);
        QObject::connect(&strip, &MasterTrack::goWithoutFade, cues.mixer.get(), &Mixer::setGoWithoutFade);
        QObject::connect(cues.mixer.get(), &Mixer::goWithoutFade, cues.table.get(), &TableauCue::goWithoutFade);
        // Drops whatever the set-up emitted, so the tests count plays from zero.
        played.clear();
    }
    // The static pointer must not outlive the table, which is destroyed with the members after
    // this body.
    ~StripRig() { MasterTrack::setCueTable(nullptr); }

    // Fader positions lie between 0 and 1, so -1 clearly means the signal has not been sent.
    double lastIn() const { return ins.isEmpty() ? -1 : ins.last().at(0).toDouble(); }
    double lastOut() const { return outs.isEmpty() ? -1 : outs.last().at(0).toDouble(); }
};

} // namespace

class TestManualCrossfade : public QObject
{
    Q_OBJECT

    RecordingEngine m_engine;

private slots:
    void initTestCase()
    {
        registerCueKinds();
        // The engine is a member of the test object and is taken out again in cleanupTestCase, so
        // the instance pointer does not outlive it.
        TrackLightEngine::setInstance(&m_engine);
    }
    void cleanupTestCase() { TrackLightEngine::setInstance(nullptr); }
    // Runs before each data row too. Tests leave static values changed, such as the link switched
    // off or another crossfade type, and these would alter the next stroke.
    void init()
    {
        m_engine.calls.clear();
        m_engine.targets.clear();
        MasterTrack::setCrossLink(true);
        MasterTrack::setCrossFadeType(0);
        MasterTrack::setManualCrossfadeRunning(false);
        MasterTrack::setManualFadeProgress(0, 0);
    }

    void linkedStrokeRunsOneGoAndEndsAtTheTop()
    {
        StripRig rig;
        // The request counter is static and init does not reset it, so only the difference is
        // checked.
        const quint64 before = MasterTrack::goRequestCount();
        rig.strip.setCrossFadeIn(0.3);
        QCOMPARE(rig.gos.size(), 1);
        QCOMPARE(MasterTrack::goRequestCount(), before + 1);
        QVERIFY(!rig.played.isEmpty()); // the preset row played
        // needPlay carries payload, row and column, so index 2 is the column.
        QCOMPARE(rig.played.at(0).at(2).toInt(), 0);
        const qsizetype playedByGo = rig.played.size();
        QCOMPARE(rig.strip.crossOutSlider()->volume(), 0.3);
        QCOMPARE(rig.lastIn(), 0.3);
        QCOMPARE(rig.lastOut(), 0.3);
        QVERIFY(MasterTrack::isManualCrossfadeRunning());
        QVERIFY(MasterTrack::isManualLightCrossfadeRunning());
        QCOMPARE(rig.strip.crossfadeState(), int(MasterTrack::RunningManual));
        QCOMPARE(MasterTrack::manualFadeInProgress(), 0.3);
        // The engine must have its target before the first position arrives, otherwise that
        // position would have nothing to apply to.
        QCOMPARE(m_engine.calls.mid(0, 2), (QStringList{"clear", "target 0"}));
        // Linked faders stand at the same value, so one common position is sent instead of
        // separate "in" and "out" calls.
        QCOMPARE(m_engine.positions(), QStringList{"pos 0.3"});
        // One cell for the audio clip and one for the light clip of row 0.
        QCOMPARE(m_engine.targets.constFirst().cells->size(), 2);

        // While the stroke runs a transport GO is refused.
        {
            LogCapture log;
            rig.cues.table->go();
            QVERIFY(log.warnings().contains(
                QStringLiteral("[GO TRACE] blocked: manual crossfade is active, use slider instead")));
        }
        QCOMPARE(rig.played.size(), playedByGo);

        // Down to zero mid-stroke and up again: the same stroke, no second GO.
        rig.strip.setCrossFadeIn(0.0);
        // Zero is passed on as a position but does not end the stroke, which is why 0.6 below
        // needs no new GO.
        QCOMPARE(rig.lastIn(), 0.0);
        QVERIFY(MasterTrack::isManualCrossfadeRunning());
        rig.strip.setCrossFadeIn(0.6);
        QCOMPARE(rig.gos.size(), 1);
        QCOMPARE(rig.lastIn(), 0.6);

        // The top ends the stroke.
        m_engine.calls.clear();
        rig.strip.setCrossFadeIn(1.0);
        QCOMPARE(rig.lastIn(), 1.0);
        QCOMPARE(rig.lastOut(), 1.0);
        QCOMPARE(rig.strip.crossfadeState(), int(MasterTrack::EmptyReturn));
        QVERIFY(!MasterTrack::isManualCrossfadeRunning());
        QCOMPARE(m_engine.positions(), QStringList{"pos 1"});

        // The way back does nothing until both faders are at zero.
        const qsizetype signalsBefore = rig.ins.size() + rig.outs.size();
        m_engine.calls.clear();
        rig.strip.setCrossFadeIn(0.5);
        // 0.0002 lies just above the limit of 1e-4 up to which a value counts as zero, so the
        // strip must not arm yet.
        rig.strip.setCrossFadeIn(0.0002);
        QCOMPARE(rig.ins.size() + rig.outs.size(), signalsBefore);
        QVERIFY(m_engine.calls.isEmpty());
        rig.strip.setCrossFadeIn(0.0);
        QCOMPARE(rig.strip.crossfadeState(), int(MasterTrack::Armed));
        QVERIFY(!rig.strip.isWaitingForRearm());
        // Arming again sends the engine a single reset to position 0, and no GO.
        QCOMPARE(m_engine.calls, QStringList{"pos 0"});
        QCOMPARE(rig.gos.size(), 1);
    }

    void jumpStraightToTheTopPlaysNothing()
    {
        StripRig rig;
        // From rest the first value already meets the end condition, so the strip goes straight to
        // EmptyReturn without a GO and has to come back to zero first.
        rig.strip.setCrossFadeIn(1.0);
        QCOMPARE(rig.gos.size(), 0);
        QCOMPARE(rig.played.size(), 0);
        QCOMPARE(rig.strip.crossfadeState(), int(MasterTrack::EmptyReturn));
        QVERIFY(rig.strip.isWaitingForRearm());
    }

    void unlinkedFadersEndTheStrokeTogether()
    {
        StripRig rig;
        MasterTrack::setCrossLink(false);
        rig.strip.setCrossFadeIn(1.0); // an In move needs both faders at the top
        QVERIFY(rig.strip.isFading());
        QCOMPARE(rig.gos.size(), 1);
        QCOMPARE(rig.outs.size(), 0); // In alone moves only the incoming side
        QCOMPARE(rig.lastIn(), 1.0);
        rig.strip.setCrossFadeOut(0.5);
        QVERIFY(rig.strip.isFading());
        QCOMPARE(rig.lastOut(), 0.5);
        // Now both faders are at the top, which ends the stroke and sends the engine the common
        // position after the separate ones.
        rig.strip.setCrossFadeOut(1.0);
        QVERIFY(!rig.strip.isFading());
        QCOMPARE(rig.strip.crossfadeState(), int(MasterTrack::EmptyReturn));
        QCOMPARE(m_engine.positions().last(), QStringLiteral("pos 1"));
        QVERIFY(m_engine.positions().contains(QStringLiteral("in 1")));
        QVERIFY(m_engine.positions().contains(QStringLiteral("out 0.5")));
    }

    void outFaderAtZeroWithInAtTheTopEndsTheStroke()
    {
        StripRig rig;
        MasterTrack::setCrossLink(false);
        rig.strip.setCrossFadeOut(0.4);
        QVERIFY(rig.strip.isFading());
        rig.strip.setCrossFadeIn(1.0);
        QVERIFY(rig.strip.isFading());
        // The second way to end an unlinked stroke: an Out move to zero while In is at the top. In
        // the test above Out also stood at zero with In at 1, but that was an In move, so the
        // stroke went on.
        rig.strip.setCrossFadeOut(0.0);
        QVERIFY(!rig.strip.isFading());
        QCOMPARE(rig.strip.crossfadeState(), int(MasterTrack::EmptyReturn));
        QCOMPARE(rig.gos.size(), 1);
    }

    void emptyPresetRowIsANoOp()
    {
        StripRig rig;
        CueGridState::setPresetRow(1);
        // The strip sees the empty row itself and sends neither a GO nor a position. Its own state
        // still becomes RunningManual, while the static running flag stays false.
        rig.strip.setCrossFadeIn(0.3);
        QCOMPARE(rig.gos.size(), 0);
        QCOMPARE(rig.ins.size(), 0);
        QVERIFY(rig.strip.isEmptyTarget());
        QVERIFY(!MasterTrack::isManualCrossfadeRunning());
        QVERIFY(m_engine.positions().isEmpty());
        QCOMPARE(rig.strip.crossfadeState(), int(MasterTrack::RunningManual));

        // Nothing until both faders are back at zero; then a stroke works.
        CueGridState::setPresetRow(0);
        // The row has clips again, yet the empty stroke holds until the faders return to zero, so
        // 0.6 must not start anything halfway up.
        rig.strip.setCrossFadeIn(0.6);
        QCOMPARE(rig.gos.size(), 0);
        rig.strip.setCrossFadeIn(0.0);
        QCOMPARE(rig.strip.crossfadeState(), int(MasterTrack::Armed));
        QVERIFY(!rig.strip.isEmptyTarget());
        rig.strip.setCrossFadeIn(0.2);
        QCOMPARE(rig.gos.size(), 1);

        // The transport GO stays available after an empty stroke.
        MasterTrack::setManualCrossfadeRunning(false);
        // The 0.2 stroke had set the running flag, which would make go() refuse; with it cleared,
        // the preset row is set again so that row 0 is known to be the one to play.
        CueGridState::setPresetRow(0);
        rig.played.clear();
        rig.cues.table->go();
        QVERIFY(!rig.played.isEmpty());
        QCOMPARE(rig.played.at(0).at(1).toInt(), 0);
    }

    void cueTableCancelsAnEmptyRow()
    {
        // The strip knows no cue table: it asks GO for row -1 and the table,
        // finding its preset row empty, resets the crossfade during the GO.
        StripRig rig(false);
        CueGridState::setPresetRow(1);
        rig.strip.setCrossFadeIn(0.3);
        // One GO is counted although nothing plays, unlike emptyPresetRowIsANoOp, where the strip
        // stops before asking.
        QCOMPARE(rig.gos.size(), 1);
        QCOMPARE(rig.played.size(), 0);
        QVERIFY(rig.strip.isEmptyStroke());
        QVERIFY(!rig.strip.isFading());
        QVERIFY(!MasterTrack::isManualCrossfadeRunning());
        QCOMPARE(rig.ins.size(), 0);
        QVERIFY(m_engine.calls.contains(QStringLiteral("cancel")));
        QVERIFY(!m_engine.calls.contains(QStringLiteral("target 0")));
        // The state is Armed with the fader still at 0.3, so only the empty-stroke mark keeps the
        // move to 0.5 from asking for a second GO. Zero clears the mark.
        QCOMPARE(rig.strip.crossfadeState(), int(MasterTrack::Armed));
        rig.strip.setCrossFadeIn(0.5);
        QCOMPARE(rig.gos.size(), 1);
        rig.strip.setCrossFadeIn(0.0);
        QVERIFY(!rig.strip.isEmptyStroke());
    }

    void thresholds_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<bool>("endsAtOnce");
        // Both flags false means the value is taken as zero: 1e-4 itself, negatives and NaN.
        // Values from 0.9999 up count as the top, so 7 behaves like 1 and ends at once without a
        // GO.
        QTest::newRow("1e-4 is zero") << 1e-4 << false << false;
        QTest::newRow("just above zero") << 2e-4 << true << false;
        QTest::newRow("0.9999 is the top") << 0.9999 << false << true;
        QTest::newRow("negative") << -0.5 << false << false;
        QTest::newRow("NaN") << qQNaN() << false << false;
        QTest::newRow("above one") << 7.0 << false << true;
    }
    void thresholds()
    {
        QFETCH(double, value);
        QFETCH(bool, starts);
        QFETCH(bool, endsAtOnce);
        StripRig rig;
        rig.strip.setCrossFadeIn(value);
        QCOMPARE(rig.gos.size(), starts ? 1 : 0);
        QCOMPARE(rig.strip.isWaitingForRearm(), endsAtOnce);
    }

    void maskWithoutLightKeepsTheEngineOutOfTheStroke_data()
    {
        QTest::addColumn<int>("routing");
        QTest::newRow("audio") << 1;
        QTest::newRow("video") << 3;
        QTest::newRow("audio+video") << 4;
    }
    void maskWithoutLightKeepsTheEngineOutOfTheStroke()
    {
        QFETCH(int, routing);
        // Set ahead of the rig; the type is static, and init puts it back to 0 for the next row.
        MasterTrack::setCrossFadeType(routing);
        StripRig rig;
        rig.strip.setCrossFadeIn(0.4);
        // The light players are not told of the stroke: their cues fade alone.
        QVERIFY(MasterTrack::isManualCrossfadeRunning());
        // The general flag and the light flag part here: the crossfade runs, but light is not in
        // it.
        QVERIFY(!MasterTrack::isManualLightCrossfadeRunning());
        rig.strip.setCrossFadeIn(1.0);
        rig.strip.setCrossFadeIn(0.0);
        QCOMPARE(rig.gos.size(), 1);
        // The engine still gets its target with the GO; only the positions during the stroke are
        // held back.
        QVERIFY(m_engine.calls.contains(QStringLiteral("target 0")));
        QCOMPARE(m_engine.positions(), QStringList{"pos 0"}); // only the re-arm
    }

    void reentrantDecisionIsRefused()
    {
        StripRig rig;
        // Starts as true, so the check below passes only if the nested call really ran and
        // returned false.
        bool inner = true;
        // The slot runs directly inside the strip's GO signal, so applyCrossFade is entered again
        // while the outer decision is unfinished. The nested call must be refused and the outer
        // stroke must still give exactly one GO.
        QObject::connect(&rig.strip, &MasterTrack::goWithoutFade, &rig.strip,
                         [&]() { inner = rig.strip.applyCrossFade(0.5, 0.5, MasterTrack::ControlBoth); });
        LogCapture log;
        rig.strip.setCrossFadeIn(0.3);
        QVERIFY(!inner);
        QVERIFY(log.warnings().contains(QStringLiteral("[GO TRACE] ignore duplicate re-entrant applyCrossFade")));
        QCOMPARE(rig.gos.size(), 1);
    }

    void checkGoRerunsTheDecision()
    {
        StripRig rig;
        MasterTrack::setCrossLink(false);
        {
            // With their signals blocked, the sliders take their values without the strip deciding
            // anything. The block ends with this scope, before checkGo, so the GO counted below
            // comes from that call.
            const QSignalBlocker in(rig.strip.crossInSlider());
            const QSignalBlocker out(rig.strip.crossOutSlider());
            rig.strip.crossInSlider()->setValue(0.25);
            rig.strip.crossOutSlider()->setValue(0.5);
        }
        rig.strip.checkGo();
        QCOMPARE(rig.gos.size(), 1);
        QCOMPARE(rig.lastIn(), 0.25);
        QCOMPARE(rig.lastOut(), 0.5);
        // With the faders apart, at 0.25 and 0.5, the common position sent to the engine is that
        // of In; the two fade signals carry each side's own value.
        QCOMPARE(m_engine.positions(), QStringList{"pos 0.25"});
    }

    void controlNames()
    {
        QCOMPARE(MasterTrack::controlName(0), QStringLiteral("In"));
        QCOMPARE(MasterTrack::controlName(1), QStringLiteral("Out"));
        QCOMPARE(MasterTrack::controlName(2), QStringLiteral("Both"));
        // A number outside 0 to 2 must give a printable name instead of an empty one.
        QCOMPARE(MasterTrack::controlName(9), QStringLiteral("Unknown"));
    }
};

ORV_TEST_MAIN(TestManualCrossfade)
#include "tst_manualcrossfade.moc"
