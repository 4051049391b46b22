/*
 * Drives a Track's fades, delays, stops, pauses and curve choice from a clock that moves only when
 * a test advances it, so no real time passes. A test usually hands the clock to the track, plays a
 * payload, advances the clock and then checks the emitted levels, the timers and the calls logged
 * by a probe player. The clock has to be set before play so that the fades run on it.
 * MasterTrack's manual crossfade state is shared by the whole process and is reset before each
 * test.
 */
#include "OrvTest.h"

#include "audio/Player.h"
#include "base/FadeCurve.h"
#include "tracks/ManualTrackClock.h"
#include "tracks/MasterTrack.h"
#include "tracks/Track.h"
#include "tracks/TrackDelayTimer.h"
#include "tracks/TrackTimeLine.h"

#include <QEasingCurve>
#include <QProgressBar>
#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace {

// Records what the track asks of its player.
class ProbePlayer : public Player
{
    Q_OBJECT
public:
    using Player::Player;
    // Arguments are kept in call order, so a test can check both how often the track called and
    // what it passed.
    QList<QVariantHash> played;
    QList<qreal> stops;
    QList<qreal> stopAlls;
    QList<bool> pauses;
    int recs = 0;

public slots:
    void refreshParameter() override {}
    // Accepts every clip, so a false from Track::play comes from the track and not from its
    // player.
    bool play(QVariantHash clip, bool = true) override
    {
        played << clip;
        return true;
    }
    void Rec(QVariantHash) override { ++recs; }
    void stop(qreal timeout = -1.0) override { stops << timeout; }
    void stopAll(qreal timeout = -1.0) override { stopAlls << timeout; }
    void pause(bool p = true) override { pauses << p; }
};

// A track of a chosen kind wired to a probe player. Its player field hides Track's player()
// method, which gives the tests the probe's logs without a cast.
class ProbeTrack : public Track
{
    Q_OBJECT
public:
    explicit ProbeTrack(int kind, QWidget *parent = nullptr) : Track(parent)
    {
        setType(kind);
        player = new ProbePlayer(this);
        // The track gets a QPointer, which turns null when a test deletes the player. The raw
        // field below does not, so it must not be read after such a delete.
        setPlayer(QPointer<Player>(player));
    }
    ProbePlayer *player = nullptr;

public slots:
    void setDefaultName() override { setName(QStringLiteral("Probe")); }
};

// One emitted fade value and when it came.
struct Sample
{
    // Clock time, not time since the fade began; a fade that starts later needs its start added
    // before a lookup.
    qint64 ms;
    double value;
};

// Stamps each emitted level with the clock's time. It keeps a bare pointer to the clock, so the
// clock must be declared first and outlive it. As the connections' context object it also ends
// them when it is destroyed.
class Recorder : public QObject
{
public:
    Recorder(Track *track, ManualTrackClock *clock) : m_clock(clock)
    {
        connect(track, &Track::fadeInValueChanged, this, [this](double v) { in << Sample{m_clock->nowMs(), v}; });
        connect(track, &Track::fadeOutValueChanged, this, [this](double v) { out << Sample{m_clock->nowMs(), v}; });
    }
    QList<Sample> in;
    QList<Sample> out;

private:
    ManualTrackClock *m_clock;
};

// Progress of a fade after sine easing, before the clip's own curve is applied. A quarter of the
// time gives about 0.146 and half gives 0.5; the clamp holds times past the end at 1.
double eased(double t)
{
    return QEasingCurve(QEasingCurve::InOutSine).valueForProgress(std::clamp(t, 0.0, 1.0));
}

// Builds a clip with its times in milliseconds. It sets no curve, so a test that depends on one
// inserts the override itself.
QVariantHash payload(double timein, double timeout, double delayin = 0, double delayout = 0)
{
    return {{QStringLiteral("filepath"), QStringLiteral("/show/a.wav")},
            {QStringLiteral("timein"), timein},
            {QStringLiteral("timeout"), timeout},
            {QStringLiteral("delayin"), delayin},
            {QStringLiteral("delayout"), delayout}};
}

// The last value emitted at or before ms.
double valueAt(const QList<Sample> &samples, qint64 ms)
{
    // Starts as NaN so that a lookup before the first sample fails the caller's tolerance check,
    // since comparisons with NaN are false.
    double v = std::nan("");
    for (const Sample &s : samples) {
        // Relies on samples being in time order: with samples at 10 and 20, a lookup at 15 stops
        // at the second and returns the first.
        if (s.ms > ms)
            break;
        v = s.value;
    }
    return v;
}

} // namespace

class TestTrackFades : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test and data row. A failed check returns from its test at once, so a
    // crossfade flag cleared only at the end of a test could leak into the next one.
    void init()
    {
        MasterTrack::setManualCrossfadeRunning(false);
        MasterTrack::setManualFadeProgress(0, 0);
    }

    void fadeEnvelopesFollowTheClipCurves()
    {
        ManualTrackClock clock;
        ProbeTrack track(2);
        track.setClock(&clock);
        Recorder rec(&track, &clock);

        QVariantHash clip = payload(500, 300);
        // The two fades get different curves, so using one curve for both would show up in the
        // samples.
        clip.insert(QStringLiteral("fadeInCurveOverride"), QStringLiteral("SCubic"));
        clip.insert(QStringLiteral("fadeOutCurveOverride"), QStringLiteral("Linear"));
        QVERIFY(track.play(clip, 3));
        QCOMPARE(track.player->played.size(), 1);
        QCOMPARE(track.fadeInCurve(), int(FadeCurve::SCubic));
        QCOMPARE(track.fadeInVal, 0.0);
        QVERIFY(track.fadeInTimeLine()->isRunning());

        // Runs 20 ms past the 500 ms fade so that its last step has surely been emitted.
        clock.advance(520, 1);
        QVERIFY(!track.fadeInTimeLine()->isRunning());
        QVERIFY(!rec.in.isEmpty());
        for (int k = 1; k <= 10; ++k) {
            const qint64 t = 50 * k;
            // Easing comes first and the curve second: at t = 250 the eased progress is 0.5, and
            // SCubic is applied to that. The samples can be looked up by t directly because the
            // fade began at clock time 0.
            const double expected = FadeCurve::apply(eased(t / 500.0), FadeCurve::SCubic);
            QVERIFY2(std::fabs(valueAt(rec.in, t) - expected) <= 0.01,
                     qPrintable(QStringLiteral("in t=%1 got %2 want %3").arg(t).arg(valueAt(rec.in, t)).arg(expected)));
        }
        QCOMPARE(rec.in.last().value, 1.0);
        QVERIFY(rec.out.isEmpty());

        // Fade out over 300 ms with the clip's own (Linear) fade-out curve.
        const qint64 start = clock.nowMs();
        track.stop(300, 0);
        QVERIFY(track.fadeOutTimeLine()->isRunning());
        clock.advance(320, 1);
        QVERIFY(!track.fadeOutTimeLine()->isRunning());
        for (int k = 1; k <= 10; ++k) {
            const qint64 t = 30 * k;
            // The level falls as the curve rises: at t = 30 the eased progress is about 0.024, so
            // roughly 0.976 is expected.
            const double expected = 1.0 - FadeCurve::apply(eased(t / 300.0), FadeCurve::Linear);
            QVERIFY2(std::fabs(valueAt(rec.out, start + t) - expected) <= 0.01,
                     qPrintable(QStringLiteral("out t=%1 got %2 want %3").arg(t).arg(valueAt(rec.out, start + t)).arg(expected)));
        }
        QCOMPARE(rec.out.last().value, 0.0);
        // An audio track ends its clip through the fade, not through the player's stop.
        QVERIFY(track.player->stops.isEmpty());
    }

    // Brackets each delay from both sides. The 400 ms delay-in is still pending at 395 and over at
    // 405, and the 200 ms fade is done by 625. The same is then done for a 250 ms delay-out and a
    // 100 ms fade.
    void delaysHoldBeforeTheFades()
    {
        ManualTrackClock clock;
        ProbeTrack track(2);
        track.setClock(&clock);
        Recorder rec(&track, &clock);

        QVERIFY(track.play(payload(200, 100, 400, 0), 0));
        clock.advance(395, 1);
        QVERIFY(rec.in.isEmpty());
        QVERIFY(track.delayInTimer()->isActive());
        QVERIFY(!track.fadeInTimeLine()->isRunning());
        clock.advance(10, 1);
        QVERIFY(!track.delayInTimer()->isActive());
        QVERIFY(track.fadeInTimeLine()->isRunning());
        clock.advance(220, 1);
        QCOMPARE(rec.in.last().value, 1.0);
        QVERIFY(rec.in.first().ms >= 400);

        // Drops earlier samples so that first() below belongs to the fade-out being tested.
        rec.out.clear();
        const qint64 start = clock.nowMs();
        track.stop(100, 250);
        clock.advance(245, 1);
        QVERIFY(rec.out.isEmpty());
        QVERIFY(track.delayOutTimer()->isActive());
        clock.advance(10, 1);
        QVERIFY(track.fadeOutTimeLine()->isRunning());
        clock.advance(120, 1);
        QVERIFY(!rec.out.isEmpty());
        QVERIFY(rec.out.first().ms >= start + 250);
        QCOMPARE(rec.out.last().value, 0.0);
    }

    // The clock is never advanced here, so the single full-level signal must be sent from within
    // play itself.
    void noFadeInSendsFullLevelAtOnce()
    {
        ManualTrackClock clock;
        ProbeTrack track(2);
        track.setClock(&clock);
        QSignalSpy in(&track, &Track::fadeInValueChanged);
        QVERIFY(track.play(payload(0, 0), 0));
        QCOMPARE(in.count(), 1);
        QCOMPARE(in.at(0).at(0).toDouble(), 1.0);
        QVERIFY(!track.fadeInTimeLine()->isRunning());
        QCOMPARE(track.fadeInVal, 1.0);
        // Missing times become the 10 ms minimum on an audio track.
        QCOMPARE(track.storedFadeOutTime(), 10.0);
    }

    // The fade-out's duration is already set while its delay is still pending, so both can be read
    // right after stop.
    void stopWithoutTimesUsesTheClipsOwn()
    {
        ManualTrackClock clock;
        ProbeTrack track(2);
        track.setClock(&clock);
        QVERIFY(track.play(payload(0, 800, 0, 300), 0));
        track.stop();
        QVERIFY(track.delayOutTimer()->isActive());
        QCOMPARE(track.delayOutTimer()->interval(), 300);
        QCOMPARE(track.fadeOutTimeLine()->duration(), 800);
    }

    // Times beyond 59:59.999 (the longest a clip holds) run as that; a time
    // that is no number counts as none. Played with fades of 800 ms and a
    // delay-out of 300 ms, then stopped.
    void timesBeyondTheLongestFadeAreHeld_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<double>("timeOut");
        QTest::addColumn<double>("delayOut");
        QTest::addColumn<int>("fadeOutMs");
        QTest::addColumn<int>("delayOutMs"); // -1: no delay running

        // The held value is 59 x 60000 + 59999 = 3599999 ms. Both 3e9 and 2.2e9 exceed the largest
        // 32-bit int, 2147483647, so the limit has to be applied before the time becomes an int.
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::nan("");
        QTest::newRow("stop 3e9") << "stop" << 3e9 << 0.0 << 3599999 << -1;
        QTest::newRow("stop infinity") << "stop" << inf << 0.0 << 3599999 << -1;
        QTest::newRow("stop delay 1e12") << "stop" << 10.0 << 1e12 << 10 << 3599999;
        QTest::newRow("stop NaN: the clip's own") << "stop" << nan << nan << 800 << 300;
        QTest::newRow("stop row 3e9") << "stopClipRow" << 3e9 << 0.0 << 3599999 << -1;
        QTest::newRow("stop all infinity") << "stopAll" << inf << 0.0 << 3599999 << -1;
        QTest::newRow("stop all 2.2e9") << "stopAll" << 2.2e9 << 0.0 << 3599999 << -1;
        // Unlike stop, stopAll does not fall back to the clip's 800 ms for NaN: no fade runs,
        // which the -1 stands for.
        QTest::newRow("stop all NaN") << "stopAll" << nan << 0.0 << -1 << -1;
    }
    void timesBeyondTheLongestFadeAreHeld()
    {
        QFETCH(QString, call);
        QFETCH(double, timeOut);
        QFETCH(double, delayOut);
        QFETCH(int, fadeOutMs);
        QFETCH(int, delayOutMs);
        ManualTrackClock clock;
        ProbeTrack track(2);
        track.setClock(&clock);
        QVERIFY(track.play(payload(800, 800, 0, 300), 0));
        // Makes sure a delay found active below was started by the call under test.
        track.delayOutTimer()->stop();
        if (call == QLatin1String("stop"))
            track.stop(timeOut, delayOut);
        else if (call == QLatin1String("stopClipRow"))
            track.stopClipRow(0, timeOut, delayOut);
        else
            track.stopAll(timeOut, delayOut);
        // An idle timeline still reports a duration, so it counts only while a fade runs or waits
        // for its delay. In the 1e12 row the delay is pending and the duration is already 10.
        const bool fading = track.fadeOutTimeLine()->isRunning() || track.delayOutTimer()->isActive();
        QCOMPARE(fading ? track.fadeOutTimeLine()->duration() : -1, fadeOutMs);
        QCOMPARE(track.delayOutTimer()->isActive() ? track.delayOutTimer()->interval() : -1, delayOutMs);
        // The player receives the held time, not the raw one: infinity arrives as 3599999 and NaN
        // as 0.
        if (call == QLatin1String("stopAll"))
            QCOMPARE(track.player->stopAlls, QList<qreal>{fadeOutMs > 0 ? qreal(fadeOutMs) : 0.0});
    }

    // A clip's payload gives its times held the same way.
    void playedTimesAreHeld()
    {
        ManualTrackClock clock;
        ProbeTrack track(2);
        track.setClock(&clock);
        // All four times are over the limit. The stop without arguments further down must then
        // pick up the stored, already held values.
        QVERIFY(track.play(payload(2e10, 5e9, 1e10, 7e9), 0));
        QCOMPARE(track.delayInTimer()->interval(), 3599999);
        QCOMPARE(track.fadeInTimeLine()->duration(), 3599999);
        QCOMPARE(track.storedFadeOutTime(), 3599999.0);
        QCOMPARE(track.storedFadeOutDelay(), 3599999.0);
        track.stop();
        QCOMPARE(track.delayOutTimer()->interval(), 3599999);
        QCOMPARE(track.fadeOutTimeLine()->duration(), 3599999);
    }

    // Half of a 1000 ms Linear fade-in reaches about 0.5, and the fade-out has to start from there
    // rather than jump to full level.
    void stopDuringFadeInLeavesFromTheReachedLevel()
    {
        ManualTrackClock clock;
        ProbeTrack track(2);
        track.setClock(&clock);
        QVariantHash clip = payload(1000, 0);
        clip.insert(QStringLiteral("fadeInCurveOverride"), QStringLiteral("Linear"));
        QVERIFY(track.play(clip, 0));
        clock.advance(500, 1);
        const double reached = track.fadeInVal;
        QVERIFY(reached > 0.3 && reached < 0.7);
        // The spy is attached before stop so that a level sent during the call itself is caught
        // too.
        QSignalSpy out(&track, &Track::fadeOutValueChanged);
        track.stop(200, 0);
        QVERIFY(!track.fadeInTimeLine()->isRunning());
        clock.advance(5, 1);
        QVERIFY(!out.isEmpty());
        // Never above the level the clip had reached.
        for (const QList<QVariant> &args : std::as_const(out))
            QVERIFY(args.at(0).toDouble() <= reached + 1e-9);
    }

    // Kind 32 keeps a zero fade time instead of raising it to 10 ms, and its stop reaches the
    // player only once the delay is over: not at 295 ms, but exactly once by 305.
    void automationKeepsItsTimesAndDelaysThePlayersStop()
    {
        ManualTrackClock clock;
        QPointer<ProbeTrack> track = new ProbeTrack(32);
        track->setClock(&clock);
        QSignalSpy in(track.data(), &Track::fadeInValueChanged);
        QVERIFY(track->play(payload(0, 0), 0));
        QCOMPARE(track->storedFadeOutTime(), 0.0);
        track->stop(0, 300);
        clock.advance(295, 5);
        QVERIFY(track->player->stops.isEmpty());
        clock.advance(10, 5);
        QCOMPARE(track->player->stops.size(), 1);

        // A player gone before the delay ends gets nothing.
        track->stop(0, 300);
        // From here the probe field dangles; the remaining lines only let the 300 ms delay run out
        // with no player left.
        delete track->player;
        clock.advance(400, 5);
        delete track;
    }

    // Needs no clock, because the manual calls set the levels directly.
    void manualFadeOutScalesTheStartLevel()
    {
        ProbeTrack track(2);
        QSignalSpy out(&track, &Track::fadeOutValueChanged);
        // Linear fade-out curve: the default preference.
        track.manualFadeOut(0.0);
        track.resetFadeOutStartLevel();
        QCOMPARE(track.fadeOutStartLevel(), track.fadeOutLevel());
        out.clear();
        // Start level captured at 0.6 by hand: (1 - 0.5) x 0.6.
        track.manualFadeIn(0.6);
        track.stopAll(0, 0);
        QCOMPARE(track.fadeOutStartLevel(), 0.6);
        track.manualFadeOut(0.5);
        QCOMPARE(out.last().at(0).toDouble(), 0.3);
    }

    // For stopAll the player gets the fade time and the track emits no fade levels of its own;
    // only its progress bar runs, ending by 3100 ms.
    void stopAllFadesTheBarOnlyAndHandsTheTimeToThePlayer()
    {
        ManualTrackClock clock;
        ProbeTrack track(2);
        track.setClock(&clock);
        QVERIFY(track.play(payload(0, 0), 0));
        QSignalSpy out(&track, &Track::fadeOutValueChanged);
        track.stopAll(3000, 0);
        QCOMPARE(track.player->stopAlls, QList<qreal>{3000});
        QVERIFY(track.isStopAllFadeRunning());
        clock.advance(1500, 5);
        QCOMPARE(out.count(), 0);
        // Asks for visibility relative to the track, since the track itself is never shown and
        // isVisible would be false.
        QVERIFY(track.progressOutBar()->isVisibleTo(&track));
        clock.advance(1600, 5);
        QVERIFY(!track.isStopAllFadeRunning());
        QVERIFY(!track.progressOutBar()->isVisibleTo(&track));

        // Negative times reach the player as 0, meaning they are not passed through as they are.
        track.stopAll(-1, -1);
        QCOMPARE(track.player->stopAlls.last(), 0.0);
    }

    // The 1000 ms spent paused is longer than the 300 ms of fade left, so a fade that kept running
    // would have finished. After resuming, 400 ms covers the rest.
    void pauseHoldsTheFades()
    {
        ManualTrackClock clock;
        ProbeTrack track(2);
        track.setClock(&clock);
        QVERIFY(track.play(payload(400, 0), 0));
        clock.advance(100, 5);
        track.pause(true);
        const double held = track.fadeInVal;
        clock.advance(1000, 5);
        QCOMPARE(track.fadeInVal, held);
        QCOMPARE(track.player->pauses, QList<bool>{true});
        track.pause(false);
        clock.advance(400, 5);
        QCOMPARE(track.fadeInVal, 1.0);
    }

    // While a manual crossfade runs, play takes its level from the crossfade's progress, here
    // 0.25, and starts neither the delay nor the fade the payload asks for.
    void manualCrossfadeTakesOverTheTimers()
    {
        ManualTrackClock clock;
        ProbeTrack track(2);
        track.setClock(&clock);
        MasterTrack::setManualCrossfadeRunning(true);
        MasterTrack::setManualFadeProgress(0.25, 0);
        QVERIFY(track.play(payload(500, 500, 100, 100), 0));
        QCOMPARE(track.fadeInVal, 0.25);
        QVERIFY(!track.delayInTimer()->isActive());
        QVERIFY(!track.fadeInTimeLine()->isRunning());
        MasterTrack::setManualCrossfadeRunning(false);
    }

    // Names are trimmed but matched with their case: padded EaseOut still gives 2, while easeout
    // gives 0 just like an unknown name.
    void curveResolution_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("curve");
        QTest::newRow("spaces around") << QVariant(QStringLiteral("  EaseOut ")) << 2;
        QTest::newRow("lower case") << QVariant(QStringLiteral("easeout")) << 0;
        QTest::newRow("unknown") << QVariant(QStringLiteral("Wobble")) << 0;
        QTest::newRow("scubic") << QVariant(QStringLiteral("SCubic")) << 9;
    }
    void curveResolution()
    {
        QFETCH(QVariant, value);
        QFETCH(int, curve);
        const QVariantHash clip{{QStringLiteral("fadeInCurveOverride"), value}};
        QCOMPARE(Track::resolveFadeCurve(clip, QStringLiteral("fadeInCurveOverride"), 2), curve);
    }

    void refusesWithoutPlayerOrPayload()
    {
        ProbeTrack track(2);
        // An expected message must be announced before the call that logs it, and the test fails
        // if it never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("play skipped: empty clip payload"));
        QVERIFY(!track.play(QVariantHash(), 1));
        // The payload below is valid, so the refusal can only come from the track's QPointer
        // having turned null.
        delete track.player;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("play skipped: null player"));
        QVERIFY(!track.play(payload(0, 0), 1));
    }
};

// The moc include after this is needed because the Q_OBJECT classes are declared in this source
// file and not in a header.
ORV_TEST_MAIN(TestTrackFades)
#include "tst_trackfades.moc"
