/*
 * Plays hand-built cue payloads through a LightPlayer and compares the clip's runtime, the signals
 * and the engine's rendered values at chosen instants. A test builds a rig, plays a payload, moves
 * the clock by hand and then reads either the player's fade or a fresh render. Two kinds of time
 * meet here: fade values follow the stepped clock, while the player's fade steps come from a real
 * Qt timer and need a turning event loop. A value read from the runtime is therefore current after
 * a step has been awaited, whereas a render takes the clock's instant by itself. The manual
 * crossfade flag and the default curve setting are shared beyond one rig, so small guard objects
 * undo them.
 */
#include "OrvTest.h"

#include "FakeDmxInterface.h"
#include "RenderRig.h"
#include "base/FadeCurve.h"
#include "light/model/ParameterType.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/render/LightController.h"
#include "light/render/LightCueKey.h"
#include "light/render/LightRenderEngine.h"
#include "light/render/ManualLightClock.h"
#include "lightwindows/strips/LightPlayer.h"
#include "tracks/MasterTrack.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

using namespace Orvalis::Light;

using Checkpoints = QList<QPair<int, double>>; // clock ms since the start -> expected value
// Lets a data column hold a Checkpoints value and QFETCH read it back. It stands before the
// anonymous namespace because the macro specialises a Qt template and has to be used at global
// scope.
Q_DECLARE_METATYPE(Checkpoints)

namespace {

// Builds the payload of a GO for a clip at row 3, column 0. Tests that ask hasClipAtRow(3) or
// compare the arguments of isPlayed depend on these two numbers; a test that needs another row
// overwrites the key in the returned hash.
QVariantHash payload(const QString &id, const QVariantMap &cue, const QVariantHash &extra = {})
{
    // The extra fields go in first, so the inserts below win over an ID, row, column or lightCue
    // among them.
    QVariantHash p = extra;
    p.insert(QStringLiteral("ID"), id);
    p.insert(QStringLiteral("row"), 3);
    p.insert(QStringLiteral("column"), 0);
    p.insert(QStringLiteral("lightCue"), cue);
    return p;
}

// The player on its own engine and clock, over a small patch.
struct Rig
{
    // The order of these members matters: the player is declared last and so destroyed first,
    // while the engine from which it removes its clips still exists, and the clock and patch
    // outlive the engine that was given their addresses.
    ManualLightClock clock;
    LightPatch patch;
    LightRenderEngine engine;
    std::unique_ptr<LightPlayer> player = std::make_unique<LightPlayer>();

    // The clock and the patch are in place before the player gets the engine, so the first play
    // already finds fixtures and stepped time.
    Rig()
    {
        fillRig(patch);
        engine.setClock(&clock);
        engine.setPatch(&patch);
        player->setRenderEngine(&engine);
        player->setTrackIndex(0);
    }

    // Looks a fade up by its normalised key, such as "w1::dimmer". A clip without runtime and a
    // key without fade both give a default LightAutoFade, so a test that must tell them apart
    // checks the runtime itself.
    LightAutoFade fade(const QString &clipId, const QString &key) const
    {
        const LightClipRuntime *rt = player->runtime(clipId);
        return rt ? rt->state.autoFades.value(key) : LightAutoFade();
    }

    // Moves the clock, then waits for the next publication of a fade step.
    bool advance(qint64 ms)
    {
        // The spy is set up before the event loop turns in wait(), where the step timer fires. The
        // result is false when no step comes within two seconds, as happens with a stopped timer;
        // advance(0) waits for a step without moving time.
        QSignalSpy published(player.get(), &LightPlayer::fadeValueChanged);
        clock.advance(ms);
        return published.wait(2000);
    }

    // Renders at the clock's present instant instead of waiting for a step of the player. A
    // parameter that nothing drives reads -1.0, which the tests tell apart from a dimmer held at
    // 0.0.
    double rendered(const QString &fixture, const QString &parameter)
    {
        engine.render();
        return engine.renderedValues().value(fixture, parameter);
    }

    // The engine's fade keys are the clip id, a slash and the cue key, as in "c/w1::dimmer". The
    // slash belongs to the prefix so that clip "c" does not match the fades of a clip whose id
    // merely begins with c.
    bool engineHoldsFadesOf(const QString &clipId) const
    {
        const QString prefix = clipId + QLatin1Char('/');
        const auto keys = engine.autoFades().keys() + engine.manualFades().keys();
        return std::any_of(keys.cbegin(), keys.cend(), [&prefix](const QString &k) { return k.startsWith(prefix); });
    }

    // Asks the engine, not the player, because the two can differ: a clip played during a manual
    // crossfade is in the engine without a runtime in the player. A state that is still listed but
    // has isPlaying off does not count.
    bool enginePlays(const QString &clipId) const
    {
        const QList<LightClipState> states = engine.clipStates();
        return std::any_of(states.cbegin(), states.cend(),
                           [&clipId](const LightClipState &s) { return s.clipId == clipId && s.isPlaying; });
    }
};

// A second player on another track of the rig's engine.
std::unique_ptr<LightPlayer> playerOnTrack(LightRenderEngine &engine, int trackIndex)
{
    // The engine is held by address, so the caller has to let this player go before the rig; a
    // local declared after the rig does so by itself.
    auto player = std::make_unique<LightPlayer>();
    player->setRenderEngine(&engine);
    player->setTrackIndex(trackIndex);
    return player;
}

// The player on an engine that feeds the light controller, which sends
// universe 1 to a recording back end; all on one stepped clock.
struct DmxRig
{
    // The player comes last here too, so that it is destroyed before the controller and the engine
    // it talks to. The clock comes first because engine and controller both keep its address.
    ManualLightClock clock;
    LightRenderEngine engine;
    LightController controller;
    FakeDmxInterface *output = nullptr;
    LightPlayer player;

    // The interface is added before the route, which names it by its id. Engine and controller get
    // the same clock, so one advance moves the fades and the output's send timing together.
    DmxRig()
    {
        fillRig(*controller.patch());
        DmxInterfaceManager *manager = controller.dmxInterfaceManager();
        output = new FakeDmxInterface(FakeDmxInterface::descriptorFor(QStringLiteral("fake:out")), manager);
        manager->addInterface(output);
        manager->setRouteWithOutputIndex(1, output->id(), -1, QStringLiteral("Output"), true);
        engine.setClock(&clock);
        controller.setClock(&clock);
        controller.setRenderEngine(&engine);
        controller.connectRenderEngine();
        player.setRenderEngine(&engine);
        player.setTrackIndex(0);
    }
    // Channel 1 (w1's dimmer) of every universe 1 sent from the given send on.
    QList<int> dimmerFrames(qsizetype from = 0) const
    {
        // The argument counts sends of all universes, not frames of universe 1. A test notes
        // sends.size() before an action and passes it here to see just the frames sent after it.
        QList<int> levels;
        for (qsizetype i = from; i < output->sends.size(); ++i) {
            if (output->sends[i].universe == 1)
                levels << quint8(output->sends[i].data.at(0));
        }
        return levels;
    }
    // Steps the clock in 10 ms ticks, letting every fade step, render and
    // send of a tick happen before the next.
    void run(qint64 ms)
    {
        // Each tick moves the clock 10 ms but waits 25 ms of real time, so run(400) takes about a
        // second. A duration that is no multiple of 10 is rounded up: run(155) makes 16 ticks and
        // moves the clock 160 ms.
        for (qint64 at = 0; at < ms; at += 10) {
            clock.advance(10);
            QTest::qWait(25);
        }
    }
};

// Puts the default light curve back however the test ends.
struct LightCurveSetting
{
    // The setting has to be written before the clip starts. It outlives the test object, so
    // without the destructor a later test that counts on linear values, such as 0.4 after 400 of
    // 1000 ms, would follow this curve.
    explicit LightCurveSetting(const QString &key) { QSettings().setValue(QStringLiteral("Fade/lightCurve"), key); }
    ~LightCurveSetting() { QSettings().remove(QStringLiteral("Fade/lightCurve")); }
};

// Runs a manual stroke as the program sees it: the players ask the master
// track's flag. Leaves the flag off and the players asking nobody.
struct ManualCrossfade
{
    // The query is static and so serves players that already exist as well as later ones. A test
    // places this object at the point where the stroke is to begin and closes its scope where the
    // stroke is to end.
    ManualCrossfade()
    {
        LightPlayer::setManualCrossfadeQuery(&MasterTrack::isManualCrossfadeRunning);
        MasterTrack::setManualCrossfadeRunning(true);
    }
    // The flag goes down first, then the query is emptied, so that later tests run their fades on
    // the timer again.
    ~ManualCrossfade()
    {
        MasterTrack::setManualCrossfadeRunning(false);
        LightPlayer::setManualCrossfadeQuery({});
    }
};

} // namespace

// Slots with a _data partner run once per row, and QFETCH finds a column by its name. Each test
// builds its own player, so no clip is carried over from one row to the next.
class TestLightPlayer : public QObject
{
    Q_OBJECT
private slots:
    // Lists which payload field wins for each time. A fade that is not given stays -1.0, so that
    // play can tell it from one given as a number, while a missing delay is simply 0.0.
    void payloadFields_data()
    {
        QTest::addColumn<QVariantHash>("payload");
        QTest::addColumn<QString>("clipId");
        QTest::addColumn<int>("row");
        QTest::addColumn<double>("fadeIn");
        QTest::addColumn<double>("fadeOut");
        QTest::addColumn<double>("delayIn");
        QTest::addColumn<double>("delayOut");
        QTest::addColumn<int>("cueSource");

        // Without an ID the clip is named after its cell, and a cell without row or column counts
        // as -1 in both places.
        QTest::newRow("empty") << QVariantHash() << "light:-1:-1" << -1 << -1.0 << -1.0 << 0.0 << 0.0 << 0;
        // An empty ID is treated like a missing one. The made-up id has the column before the row:
        // column 5 and row 3 give "light:5:3".
        QTest::newRow("id from cell") << QVariantHash{{"row", 3}, {"column", 5}, {"ID", ""}} << "light:5:3" << 3
                                      << -1.0 << -1.0 << 0.0 << 0.0 << 0;
        // Presence decides, not the value: lightFadeInMs is there with 0, so timein with 2000 is
        // not looked at. The fade-out and the delay have no light field here and take timeout and
        // delayin.
        QTest::newRow("first present key wins")
            << QVariantHash{{"ID", "c"}, {"lightFadeInMs", 0}, {"timein", 2000}, {"timeout", 700}, {"delayin", 40}}
            << "c" << -1 << 0.0 << 700.0 << 40.0 << 0.0 << 0;
        // In spite of its name, lightTimeoutMs feeds the delay before the fade-out; both fade
        // times stay unset.
        QTest::newRow("delay out from lightTimeoutMs")
            << QVariantHash{{"lightTimeoutMs", 500}, {"lightDelayMs", 20}} << "light:-1:-1" << -1 << -1.0 << -1.0
            << 20.0 << 500.0 << 0;
        // When both are present, delayout (100) is taken and lightTimeoutMs (500) is left. The
        // exact word linkedPalette turns the cue source into 1.
        QTest::newRow("delayout before lightTimeoutMs")
            << QVariantHash{{"delayout", 100}, {"lightTimeoutMs", 500}, {"lightCueSource", "linkedPalette"}}
            << "light:-1:-1" << -1 << -1.0 << -1.0 << 0.0 << 100.0 << 1;
        // lightDelayOutMs comes before delayout, so 300 is taken. The capital L makes the source
        // an unknown word, which leaves the clip on its own values, source 0.
        QTest::newRow("palette source is case-sensitive")
            << QVariantHash{{"lightDelayOutMs", 300}, {"delayout", 100}, {"lightCueSource", "LinkedPalette"}}
            << "light:-1:-1" << -1 << -1.0 << -1.0 << 0.0 << 300.0 << 0;
    }

    void payloadFields()
    {
        QFETCH(QVariantHash, payload);
        LightPlayer player;
        const LightClipState s = buildClipState(player, payload);
        QTEST(s.clipId, "clipId");
        QTEST(s.row, "row");
        QTEST(s.fadeInMs, "fadeIn");
        QTEST(s.fadeOutMs, "fadeOut");
        QTEST(s.delayInMs, "delayIn");
        QTEST(s.delayOutMs, "delayOut");
        QTEST(s.cueSource, "cueSource");
        // These hold for each row because no payload sets them: a player without a track gives
        // index -1, and -1 as a curve means that the clip has chosen none, so the default curve
        // applies when it fades.
        QCOMPARE(s.trackIndex, -1);
        QCOMPARE(s.fadeInCurve, -1);
        QCOMPARE(s.fadeOutCurve, -1);
        QCOMPARE(s.trackMaster, 1.0);
    }

    // Values are brought into 0 to 1: 1.5 becomes 1.0, -0.3 becomes 0.0 and a NaN becomes 0.0. A
    // key switched off in lightCueActive is dropped, so w2::Red is missing from the result, while
    // a key that the active map does not name, such as w1::Pan, stays.
    void payloadCueValues()
    {
        const QVariantHash p{
            {"lightCue", QVariantMap{{"w1::Dimmer", 1.5}, {"w1::Pan", -0.3}, {"w1::Tilt", 0.25}, {"w2::Red", 0.5},
                                     {"w2::Blue", std::numeric_limits<double>::quiet_NaN()}}},
            {"lightCueActive", QVariantMap{{"w2::Red", false}, {"w1::Tilt", true}}},
        };
        // This step keeps the spelling of the keys; lower-casing the parameter name happens later,
        // in buildClipState.
        const QHash<QString, double> raw = cueValuesFromPayload(p);
        const QHash<QString, double> expectedRaw{
            {"w1::Dimmer", 1.0}, {"w1::Pan", 0.0}, {"w1::Tilt", 0.25}, {"w2::Blue", 0.0}};
        QCOMPARE(raw, expectedRaw);

        // The state holds them under the normalised key.
        LightPlayer player;
        const QHash<QString, double> expected{
            {"w1::dimmer", 1.0}, {"w1::pan", 0.0}, {"w1::tilt", 0.25}, {"w2::blue", 0.0}};
        QCOMPARE(buildClipState(player, p).cueValues, expected);
    }

    // Each row gives one timing entry and what it leaves under its key. The custom flags record
    // that a time was given for this parameter, which a plain 0 in the time alone could not tell.
    void payloadTiming_data()
    {
        QTest::addColumn<QVariant>("entry");
        QTest::addColumn<QList<int>>("times"); // fade in, fade out, delay in, delay out
        QTest::addColumn<QList<bool>>("custom"); // fade in, fade out, delay

        // A lone delayMs sets the delay before the fade-in and marks the delay as custom; the
        // delay before the fade-out stays 0.
        QTest::newRow("delayMs only") << QVariant(QVariantMap{{"delayMs", 250}}) << QList<int>{0, 0, 250, 0}
                                      << QList<bool>{false, false, true};
        // A negative time is stored as 0, yet the field was present, so the fade-in still counts
        // as custom.
        QTest::newRow("negative fade in") << QVariant(QVariantMap{{"fadeInMs", -40}, {"fadeOutMs", 900}})
                                          << QList<int>{0, 900, 0, 0} << QList<bool>{true, true, false};
        // delayInMs is the more exact field and wins with 10 over delayMs with 250; delayOutMs
        // goes to the other direction.
        QTest::newRow("delayInMs before delayMs")
            << QVariant(QVariantMap{{"delayInMs", 10}, {"delayMs", 250}, {"delayOutMs", 30}})
            << QList<int>{0, 0, 10, 30} << QList<bool>{false, false, true};
        // A flag in the entry overrules what the presence of a time would suggest. The 300 ms are
        // stored but not marked custom, and the fade-out is marked custom although its time is 0.
        QTest::newRow("explicit flags win")
            << QVariant(QVariantMap{{"fadeInMs", 300}, {"hasCustomFadeIn", false}, {"hasCustomFadeOut", true},
                                    {"hasCustomDelay", false}, {"delayMs", 5}})
            << QList<int>{300, 0, 5, 0} << QList<bool>{false, true, false};
        // An entry that is no map does not make the key vanish: the key is stored with zero times
        // and cleared flags.
        QTest::newRow("not a map") << QVariant(QStringLiteral("fast")) << QList<int>{0, 0, 0, 0}
                                   << QList<bool>{false, false, false};
    }

    void payloadTiming()
    {
        QFETCH(QVariant, entry);
        QFETCH(QList<int>, times);
        QFETCH(QList<bool>, custom);
        // The key carries blanks at its ends and around the colons, to show that both ways of
        // looking it up get past them.
        const QVariantHash p{{"lightCueTiming", QVariantMap{{"  w1 :: Dimmer ", entry}, {"   ", QVariantMap{{"fadeInMs", 1}}}}}};
        LightPlayer player;
        const LightClipState s = buildClipState(player, p);
        // Found by the trimmed and by the normalised key; the blank key is skipped.
        for (const QString &key : {QStringLiteral("w1 :: Dimmer"), QStringLiteral("w1::dimmer")}) {
            QVERIFY2(s.fadeInByKey.contains(key), qPrintable(key));
            // The extra parentheses keep the preprocessor from splitting the braced lists at their
            // commas into more macro arguments.
            QCOMPARE((QList<int>{s.fadeInByKey.value(key), s.fadeOutByKey.value(key), s.delayInByKey.value(key),
                                 s.delayOutByKey.value(key)}),
                     times);
            QCOMPARE((QList<bool>{s.hasCustomFadeIn.value(key), s.hasCustomFadeOut.value(key),
                                  s.hasCustomDelay.value(key)}),
                     custom);
        }
        // One parameter leaves two entries, one per spelling; a third would mean that the blank
        // key had been stored.
        QCOMPARE(s.fadeInByKey.size(), 2);
    }

    void startValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("target");
        QTest::addColumn<double>("start");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("timer");

        // Nothing renders w1: its dimmer starts from black, its pan goes
        // straight to the cue (nothing to fade, so no timer).
        QTest::newRow("unrendered dimmer") << "w1::Dimmer" << 0.8 << 0.0 << "zero" << true;
        // A pan that starts from 0 would sweep the head across the stage, so with nothing rendered
        // the start equals the target, 0.6, and the clip holds at once.
        QTest::newRow("unrendered pan") << "w1::Pan" << 0.6 << 0.6 << "targetJump" << false;
        // A parameter named intensity is taken for a dimmer: it starts from black and needs a
        // timer, where another unrendered parameter would jump.
        QTest::newRow("intensity alias") << "w1::intensity" << 0.8 << 0.0 << "zero" << true;
    }

    // Compares the start that play chose in three places: the fade itself, the state's startValues
    // and the presence of a timer.
    void startValues()
    {
        QFETCH(QString, key);
        QFETCH(double, target);
        Rig rig;
        rig.player->play(payload("c", {{key, target}}));
        const LightClipRuntime *rt = rig.player->runtime("c");
        QVERIFY(rt);
        const QString normalized = normalizeCueKey(key);
        const LightAutoFade fade = rt->state.autoFades.value(normalized);
        QTEST(fade.startValue, "start");
        QTEST(fade.startSource, "source");
        QCOMPARE(rt->state.startValues.value(normalized), fade.startValue);
        QCOMPARE(fade.targetValue, target);
        QTEST(!rt->fadeTimer.isNull(), "timer");
        // Timer and phase go together: without a fade to run there is no timer, and the clip is
        // Holding as soon as play returns.
        QCOMPARE(rt->state.phase, rt->fadeTimer ? int(LightClipState::FadingIn) : int(LightClipState::Holding));
    }

    void fadeInCourse_data()
    {
        QTest::addColumn<QVariantHash>("extra");
        QTest::addColumn<QString>("key");
        QTest::addColumn<Checkpoints>("checkpoints");

        const QVariantMap delayed{{"w1::Dimmer", QVariantMap{{"delayMs", 500}, {"fadeInMs", 1000}}}};
        // The times of the single parameter win over the clip's 3000 ms. At 400 ms the 500 ms
        // delay still runs; at 1000 ms the fade is 500 of 1000 ms in, half of 0.8, which is 0.4;
        // at 1500 ms it has arrived.
        QTest::newRow("delay then fade") << QVariantHash{{"lightCueTiming", delayed}, {"lightFadeInMs", 3000}}
                                         << "w1::Dimmer" << Checkpoints{{400, 0.0}, {1000, 0.4}, {1500, 0.8}};
        // A gobo is not interpolated, since values in between would select other gobos. It keeps
        // its start value through the 2000 ms and takes 0.8 when they are over, hence the
        // checkpoints at 1990 and 2001.
        QTest::newRow("gobo holds then jumps") << QVariantHash{{"lightFadeInMs", 2000}} << "w1::Gobo"
                                               << Checkpoints{{1000, 0.0}, {1990, 0.0}, {2001, 0.8}};
        // The 0 in lightFadeInMs hides timein, and play then replaces the zero time with 1000 ms:
        // 0.4 after 500 ms. Had timein been used, the value there would be 0.08.
        QTest::newRow("zero fade time falls back") << QVariantHash{{"lightFadeInMs", 0}, {"timein", 5000}}
                                                   << "w1::Dimmer" << Checkpoints{{500, 0.4}, {1000, 0.8}};
        // No time at all leads to the same 1000 ms: after 250 ms a quarter of 0.8 is reached, 0.2.
        QTest::newRow("missing fade time falls back")
            << QVariantHash{} << "w1::intensity" << Checkpoints{{250, 0.2}, {1000, 0.8}};
    }

    void fadeInCourse()
    {
        QFETCH(QVariantHash, extra);
        QFETCH(QString, key);
        QFETCH(Checkpoints, checkpoints);
        Rig rig;
        rig.player->play(payload("c", {{key, 0.8}}, extra));
        const QString normalized = normalizeCueKey(key);
        QCOMPARE(rig.fade("c", normalized).startValue, 0.0);
        qint64 at = 0;
        // Checkpoints count from the start of the clip while advance() takes a difference, so 400,
        // 1000 and 1500 become moves of 400, 600 and 500 ms.
        for (const auto &[ms, value] : checkpoints) {
            QVERIFY(rig.advance(ms - at));
            at = ms;
            QVERIFY2(qAbs(rig.fade("c", normalized).currentValue - value) < 1e-9,
                     qPrintable(QStringLiteral("at %1 ms: %2").arg(ms).arg(rig.fade("c", normalized).currentValue)));
        }
        // The last checkpoint is the arrival: the clip holds, fully faded in.
        const LightClipRuntime *rt = rig.player->runtime("c");
        QVERIFY(rig.fade("c", normalized).done);
        QCOMPARE(rt->state.phase, int(LightClipState::Holding));
        QVERIFY(!rt->state.fading);
        QCOMPARE(rt->state.fadeValue, 1.0);
        QTRY_VERIFY(!rt->fadeTimer->isActive());
    }

    // With the second argument of play false the clip skips its fade-in: there is no timer, the
    // level 1.0 is announced once and the fades already stand at their targets, so the next render
    // shows the full cue.
    void withoutFadeLandsAtOnce()
    {
        Rig rig;
        QSignalSpy levels(rig.player.get(), &LightPlayer::fadeValueChanged);
        rig.player->play(payload("c", {{"w1::Dimmer", 0.8}, {"w1::Red", 0.3}}), false);
        const LightClipRuntime *rt = rig.player->runtime("c");
        QVERIFY(rt && !rt->fadeTimer);
        QCOMPARE(rt->state.phase, int(LightClipState::Holding));
        QCOMPARE(levels.size(), 1);
        QCOMPARE(levels.first().first().toDouble(), 1.0);
        QCOMPARE(rig.fade("c", "w1::red").currentValue, 0.3);
        QCOMPARE(rig.rendered("w1", "Dimmer"), 0.8);
        QCOMPARE(rig.rendered("w1", "Red"), 0.3);
    }

    void replayContinuesFromCurrentValue()
    {
        Rig rig;
        // Cues recorded from the programmer carry lower-case parameter names.
        const QVariantHash p = payload("c", {{"w1::dimmer", 1.0}}, {{"lightFadeInMs", 1000}});
        rig.player->play(p);
        QVERIFY(rig.advance(400));
        QCOMPARE(rig.fade("c", "w1::dimmer").currentValue, 0.4);

        rig.player->play(p);
        QCOMPARE(rig.player->runtimeIds(), QStringList{"c"});
        // The replay reuses the one runtime and starts a new fade of the full 1000 ms from 0.4,
        // not from 0. After 500 ms it has covered half of the remaining 0.6, which gives 0.4 + 0.3
        // = 0.7.
        const LightAutoFade fade = rig.fade("c", "w1::dimmer");
        QCOMPARE(fade.startSource, QStringLiteral("replayCurrent"));
        QCOMPARE(fade.startValue, 0.4);
        QVERIFY(rig.advance(500));
        QCOMPARE(rig.fade("c", "w1::dimmer").currentValue, 0.7);
        QCOMPARE(rig.rendered("w1", "Dimmer"), 0.7);
    }

    void linkedPaletteGivesTheValues()
    {
        Rig rig;
        LightPaletteManager palettes;
        LightPalette palette;
        palette.uuid = QStringLiteral("p1");
        LightPaletteEntry entry;
        // Blanks around the fixture id are trimmed, so the value has to turn up under "w1::red".
        entry.fixtureUuid = QStringLiteral(" w1 ");
        entry.parameterName = QStringLiteral("Red");
        entry.normalizedValue = 0.7;
        palette.addEntry(entry);
        // An entry whose fixture id is blank names no fixture and must leave no key behind; the
        // comparisons below would show a second one.
        entry.fixtureUuid = QStringLiteral(" ");
        palette.addEntry(entry);
        palettes.addPalette(palette);
        rig.engine.setPaletteManager(&palettes);

        rig.player->play(payload("c", {}, {{"lightCueSource", "linkedPalette"}, {"linkedPaletteId", "p1"}}), false);
        QVERIFY(rig.player->runtime("c"));
        QCOMPARE(rig.player->runtime("c")->state.cueValues, (QHash<QString, double>{{"w1::red", 0.7}}));
        QCOMPARE(rig.rendered("w1", "Red"), 0.7);

        // The palette wins over the values the clip carries beside it; they
        // stand in when the palette is gone.
        rig.player->play(payload("e", {{"w1::Dimmer", 0.2}}, {{"lightCueSource", "linkedPalette"}, {"linkedPaletteId", "p1"}}),
                         false);
        QCOMPARE(rig.player->runtime("e")->state.cueValues, (QHash<QString, double>{{"w1::red", 0.7}}));
        rig.player->play(payload("f", {{"w1::Dimmer", 0.2}}, {{"lightCueSource", "linkedPalette"}, {"linkedPaletteId", "gone"}}),
                         false);
        QCOMPARE(rig.player->runtime("f")->state.cueValues, (QHash<QString, double>{{"w1::dimmer", 0.2}}));

        // An unknown palette gives nothing to show: no runtime, nothing published.
        QSignalSpy published(&rig.engine, &LightRenderEngine::clipStateChanged);
        rig.player->play(payload("d", {}, {{"lightCueSource", "linkedPalette"}, {"linkedPaletteId", "nope"}}));
        QVERIFY(!rig.player->runtime("d"));
        QCOMPARE(published.size(), 0);
    }

    void pauseKeepsTheClockRunning()
    {
        Rig rig;
        rig.player->play(payload("c", {{"w1::Dimmer", 0.9}}, {{"lightFadeInMs", 3000}}));
        QVERIFY(rig.advance(1000));
        QCOMPARE(rig.fade("c", "w1::dimmer").currentValue, 0.3);

        rig.player->pause(true);
        const LightClipRuntime *rt = rig.player->runtime("c");
        QVERIFY(rt->state.paused);
        // A pause stops the step timer, not the clock. That is why the next second passes without
        // a step, and the wait for one has to time out.
        QVERIFY(!rt->fadeTimer->isActive());
        QSignalSpy published(rig.player.get(), &LightPlayer::fadeValueChanged);
        rig.clock.advance(1000);
        QVERIFY(!published.wait(100));
        QCOMPARE(rig.fade("c", "w1::dimmer").currentValue, 0.3);

        rig.player->pause(false);
        QVERIFY(!rt->state.paused);
        QVERIFY(rt->fadeTimer->isActive());
        // The clock does not move here. The first step after the pause counts from the original
        // start: 2000 of 3000 ms on the way to 0.9 gives 0.6, so the paused second is made up in
        // one jump and not added to the fade.
        QVERIFY(rig.advance(0));
        QTRY_COMPARE(rig.fade("c", "w1::dimmer").currentValue, 0.6);
    }

    void releaseFadesToWhatStaysBeneath()
    {
        Rig rig;
        // Another clip of the same track holds w1 and w2.
        rig.engine.publishClipState(playingClip("other", 0, rig.engine.nextPlayOrder(),
                                                {{"w1::Dimmer", 0.5}, {"w1::Pan", 0.5}, {"w2::Dimmer", 0.6}}));
        // The keys are lower case here and mixed case in the other clip. The release has to see
        // them as the same parameters, or w1 would get a second set of fades.
        rig.player->play(payload("c", {{"w1::dimmer", 0.8}, {"w1::pan", 0.8}},
                                 {{"lightFadeOutMs", 1000}, {"lightDelayOutMs", 500}}),
                         false);
        QCOMPARE(rig.rendered("w1", "Pan"), 0.8);

        QSignalSpy played(rig.player.get(), &Player::isPlayed);
        // The 2000 ms are for parameters without a fade of this clip. The clip's own fade-out time
        // of 1000 ms stays in force for its own keys.
        rig.player->stop(2000);
        const LightClipRuntime *rt = rig.player->runtime("c");
        QCOMPARE(rt->state.phase, int(LightClipState::Releasing));
        QVERIFY(rt->state.fading);
        // The clip's own keys keep their fade-out; what the track also holds
        // is added once, with the release time.
        QCOMPARE(rt->state.autoFades.size(), 3);
        const LightAutoFade dimmer = rig.fade("c", "w1::dimmer");
        QCOMPARE(dimmer.targetValue, 0.0);
        QCOMPARE(dimmer.durationMs, qint64(1000));
        QCOMPARE(dimmer.delayMs, qint64(500));
        // Pan moves to the 0.5 held by the other clip, while the dimmer above goes to 0.0 although
        // that clip holds it at 0.5 as well.
        QCOMPARE(rig.fade("c", "w1::pan").targetValue, 0.5);
        const LightAutoFade added = rig.fade("c", "w2::dimmer");
        QCOMPARE(added.startValue, 0.6);
        QCOMPARE(added.targetValue, 0.0);
        QCOMPARE(added.durationMs, qint64(2000));
        QCOMPARE(added.delayMs, qint64(500));
        QCOMPARE(added.origin, QStringLiteral("Auto"));

        QVERIFY(rig.advance(400));
        QCOMPARE(rig.fade("c", "w1::pan").currentValue, 0.8);
        // This makes 1000 ms since the stop: 500 ms of delay and half of the 1000 ms fade. The
        // dimmer has gone from 0.8 to 0.4, and pan from 0.8 half way towards 0.5, to 0.65. At the
        // checkpoint before, 400 ms, nothing had moved yet.
        QVERIFY(rig.advance(600));
        QCOMPARE(rig.fade("c", "w1::dimmer").currentValue, 0.4);
        QCOMPARE(rig.fade("c", "w1::pan").currentValue, 0.65);
        QCOMPARE(rt->state.fadeValue, 0.0);
        QCOMPARE(rig.rendered("w1", "Pan"), 0.65);

        QVERIFY(rig.advance(500)); // own keys arrived, the added one has not
        QVERIFY(rig.player->runtime("c"));
        QCOMPARE(played.size(), 0);

        // Now at 2500 ms the added fade ends as well, after 500 ms of delay and 2000 ms of fading.
        // The runtime goes with the last of the fades, not with the clip's own keys.
        rig.clock.advance(1000);
        QTRY_VERIFY(!rig.player->runtime("c"));
        // Leaves time for a second isPlayed to arrive, so that the count of one means something.
        QTest::qWait(100);
        QCOMPARE(played.size(), 1);
        QCOMPARE(played.first(), (QVariantList{3, 0, false}));
        QVERIFY(!rig.enginePlays("c"));
        QVERIFY(!rig.engineHoldsFadesOf("c"));
        // With the clip gone, pan is what the other clip holds, the same 0.5 on which the fade had
        // landed, so nothing jumps at the removal.
        QCOMPARE(rig.rendered("w1", "Pan"), 0.5);
    }

    void releaseDuringManualCrossfade()
    {
        Rig rig;
        rig.player->play(payload("c", {{"w1::Dimmer", 0.8}}, {{"lightFadeInMs", 1000}}));
        QVERIFY(rig.advance(500));
        // The stroke begins when the cue is half way in, at 0.4 of 0.8, and that is where the
        // release has to start.
        ManualCrossfade manual;
        QSignalSpy published(rig.player.get(), &LightPlayer::fadeValueChanged);
        rig.player->stop();
        const LightClipRuntime *rt = rig.player->runtime("c");
        QVERIFY(rt);
        // During a stroke the release gets no timer. Its fade is marked ManualOwned and waits for
        // the stroke to move it, so five seconds of clock change nothing and the runtime stays.
        QVERIFY(!rt->fadeTimer);
        QCOMPARE(rt->state.phase, int(LightClipState::Releasing));
        QVERIFY(!rt->state.fading);
        const LightAutoFade fade = rig.fade("c", "w1::dimmer");
        QCOMPARE(fade.origin, QStringLiteral("ManualOwned"));
        QCOMPARE(fade.startValue, 0.4);
        QCOMPARE(fade.targetValue, 0.0);
        rig.clock.advance(5000);
        QVERIFY(!published.wait(100));
        QVERIFY(rig.player->runtime("c"));
    }

    void playDuringManualCrossfadeKeepsNoRuntime()
    {
        Rig rig;
        ManualCrossfade manual;
        rig.player->play(payload("c", {{"w1::Dimmer", 0.8}}));
        // A clip started during a stroke goes to the engine as FadingIn and without automatic
        // fades, while the player keeps just its id as the current clip. Row 3 therefore counts as
        // empty for the player although the engine plays the clip.
        QVERIFY(!rig.player->runtime("c"));
        QVERIFY(!rig.player->hasClipAtRow(3));
        const QList<LightClipState> states = rig.engine.clipStates();
        QCOMPARE(states.size(), 1);
        QCOMPARE(states.first().phase, int(LightClipState::FadingIn));
        QVERIFY(states.first().isPlaying);
        QVERIFY(states.first().autoFades.isEmpty());
        QCOMPARE(rig.player->currentClipId(), QStringLiteral("c"));
    }

    void destroyingThePlayerRemovesItsClips()
    {
        Rig rig;
        rig.player->play(payload("fading", {{"w1::Dimmer", 0.8}}, {{"lightFadeInMs", 1000}}));
        {
            // This scope ends the stroke before the clock moves on. The clip "manual" now lives in
            // the engine without a runtime, so the player has to remember it in some other way to
            // remove it on destruction.
            ManualCrossfade manual;
            rig.player->play(payload("manual", {{"w2::Dimmer", 0.8}}));
        }
        QVERIFY(rig.advance(500));
        QVERIFY(rig.enginePlays("fading"));
        QVERIFY(rig.enginePlays("manual"));

        rig.player.reset();
        QVERIFY(!rig.enginePlays("fading"));
        QVERIFY(!rig.enginePlays("manual"));
        QVERIFY(!rig.engineHoldsFadesOf("fading"));
        QTest::qWait(50); // no timer of the player is left to fire
        QCOMPARE(rig.rendered("w1", "Dimmer"), -1.0);
    }

    void setTrackMasterClamps_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("stored");
        QTest::newRow("above 1") << 1.7 << 1.0;
        QTest::newRow("below 0") << -0.2 << 0.0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0;
        QTest::newRow("inside") << 0.25 << 0.25;
    }

    void setTrackMasterClamps()
    {
        QFETCH(double, level);
        QFETCH(double, stored);
        Rig rig;
        rig.player->setTrackIndex(2);
        rig.player->play(payload("c", {{"w1::Dimmer", 0.8}}), false);
        QSignalSpy published(&rig.engine, &LightRenderEngine::clipStateChanged);
        // A change of the track's master reaches clips that already play: the state is published
        // again with the stored level, and the runtime's copy is kept in step. The NaN row ends at
        // 0.0, so a broken level goes dark rather than full.
        rig.player->setTrackMaster(level);
        QCOMPARE(rig.player->trackMaster(), stored);
        QVERIFY(!published.isEmpty());
        QCOMPARE(published.last().first().value<LightClipState>().trackMaster, stored);
        QCOMPARE(rig.player->runtime("c")->state.trackMaster, stored);
    }

    void stopRowReleasesOnlyThatRow()
    {
        Rig rig;
        QVariantHash first = payload("a", {{"w1::Dimmer", 0.8}});
        QVariantHash second = payload("b", {{"w2::Dimmer", 0.8}});
        second.insert(QStringLiteral("row"), 4);
        rig.player->play(first, false);
        rig.player->play(second, false);
        QVERIFY(rig.player->hasClipAtRow(3) && rig.player->hasClipAtRow(4));
        QVERIFY(!rig.player->hasClipAtRow(5));

        // Even with both times at 0 the clip is not removed inside the call: its runtime is still
        // there right afterwards, in the Releasing phase.
        rig.player->stopRow(4, 0, 0);
        QCOMPARE(rig.player->runtime("a")->state.phase, int(LightClipState::Holding));
        QCOMPARE(rig.player->runtime("b")->state.phase, int(LightClipState::Releasing));

        rig.player->stopAll(0.0, 0.0);
        QCOMPARE(rig.player->runtime("a")->state.phase, int(LightClipState::Releasing));
    }

    // Cue A holds pan 0.2 on track 0, cue B pan 0.8 on track 1; B is
    // stopped. Both played by real players, so their keys are the player's
    // ("w1::pan"). Pan fades to what A holds and lands on it exactly, on the
    // step at which the fade ends, and stays there.
    void stoppedCueLandsOnWhatAnotherCueHolds_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("fadeOutMs");
        QTest::newRow("pan, 300 ms") << "w1::Pan" << 300;
        QTest::newRow("pan, 1000 ms") << "w1::Pan" << 1000;
        QTest::newRow("tilt, 1000 ms") << "w1::tilt" << 1000;
    }

    void stoppedCueLandsOnWhatAnotherCueHolds()
    {
        QFETCH(QString, key);
        QFETCH(int, fadeOutMs);
        // The cue key may be written in lower case, while the rendered values are asked for by the
        // canonical name of the parameter.
        const QString parameter = canonicalParameterName(key.section(QStringLiteral("::"), 1));
        Rig rig;
        auto b = playerOnTrack(rig.engine, 1);
        rig.player->play(payload("a", {{key, 0.2}}), false);
        b->play(payload("b", {{key, 0.8}}, {{"lightFadeOutMs", fadeOutMs}}), false);
        QCOMPARE(rig.rendered("w1", parameter), 0.8);

        b->stop();
        const LightClipRuntime *rt = b->runtime("b");
        QVERIFY(rt);
        const LightAutoFade fade = rt->state.autoFades.value(normalizeCueKey(key));
        QCOMPARE(fade.startValue, 0.8);
        QCOMPARE(fade.targetValue, 0.2);
        QCOMPARE(fade.durationMs, qint64(fadeOutMs));

        // 30 ms steps of the fade-out timer; the cue goes on the first step
        // at or past the fade's end, not later.
        qint64 at = 0;
        // Walks the release in steps of 30 ms with a shorter last one: 300 ms make ten steps, 1000
        // ms make 33 steps and one of 10 ms. The check at the top fails if the clip is still held
        // once the whole fade time has passed.
        while (b->runtime("b")) {
            QVERIFY2(at < fadeOutMs, qPrintable(QStringLiteral("still held %1 ms after the stop").arg(at)));
            const qint64 step = std::min<qint64>(30, fadeOutMs - at);
            QVERIFY(b->runtime("b")->fadeTimer);
            QSignalSpy published(b.get(), &LightPlayer::fadeValueChanged);
            rig.clock.advance(step);
            QVERIFY(published.wait(2000));
            at += step;
            if (b->runtime("b") && at < fadeOutMs) {
                // The straight way from 0.8 to 0.2: at 150 of 300 ms the value is 0.8 - 0.3 = 0.5.
                // The last step is left out because the clip is gone by then.
                const double expected = 0.8 - 0.6 * double(at) / fadeOutMs;
                QVERIFY(qAbs(b->runtime("b")->state.autoFades.value(normalizeCueKey(key)).currentValue - expected)
                        < 1e-9);
                // The render follows the step with some delay, so the engine's value is polled
                // while the player's is read directly.
                QTRY_VERIFY(qAbs(rig.engine.renderedValues().value("w1", parameter) - expected) < 1e-9);
            }
        }
        // Rules out an early end too: the clip must not leave before its fade-out time is up.
        QCOMPARE(at, qint64(fadeOutMs));
        // The render that the removal made, then any later one: the value
        // itself, not one rounding step beside it.
        QVERIFY2(rig.engine.renderedValues().value("w1", parameter) == 0.2,
                 qPrintable(QString::number(rig.engine.renderedValues().value("w1", parameter), 'g', 17)));
        QCOMPARE(rig.rendered("w1", parameter), 0.2);
        QTest::qWait(50);
        QCOMPARE(rig.rendered("w1", parameter), 0.2);
    }

    // A cue that goes while an earlier one still fades out starts from what
    // is on stage, not from the leaving cue's level: no dip.
    void aNewCueStartsFromTheStageNotALeavingCue()
    {
        Rig rig;
        auto row = [](QVariantHash p, int r) {
            p.insert(QStringLiteral("row"), r);
            return p;
        };
        // GO on rows 0, 1 and 2 of one track, as the cue table does it: the
        // row's cue plays, the previous row's cue leaves with its fade-out.
        rig.player->play(row(payload("dim", {{"w1::Dimmer", 0.1}}, {{"lightFadeInMs", 100}}), 0));
        QVERIFY(rig.advance(200));
        rig.player->play(row(payload("full", {{"w1::Dimmer", 1.0}}, {{"lightFadeInMs", 100}}), 1));
        // The cue "dim" now leaves slowly, over 4000 ms. It is still Releasing, at 0.1 or below,
        // when the third cue starts, and so offers a wrong start value to be picked by mistake.
        rig.player->stopRow(0, 4000, 0);
        QVERIFY(rig.advance(200));
        QVERIFY(rig.advance(300));
        QCOMPARE(rig.rendered("w1", "Dimmer"), 1.0);
        QCOMPARE(rig.player->runtime("dim")->state.phase, int(LightClipState::Releasing));
        rig.player->play(row(payload("full2", {{"w1::Dimmer", 1.0}, {"w2::Dimmer", 1.0}}, {{"lightFadeInMs", 4000}}), 2));
        rig.player->stopRow(1, 1000, 0);
        // The start is the 1.0 on stage. Taken from the leaving "dim", it would be at most 0.1 and
        // the dimmer would dip.
        QCOMPARE(rig.fade("full2", "w1::dimmer").startValue, 1.0);
        // Five steps of 300 ms cover 1500 ms, more than the 1000 ms in which "full" leaves, so the
        // moment of its removal is watched as well.
        for (int i = 0; i < 5; ++i) {
            QVERIFY(rig.advance(300));
            QCOMPARE(rig.rendered("w1", "Dimmer"), 1.0);
        }
    }

    // While a cue fades a parameter that an earlier cue of the track holds,
    // the track lists that parameter once: the fade's value, for the cue
    // that fades it.
    void trackValuesListEachParameterOnce()
    {
        Rig rig;
        rig.player->play(payload("a", {{"w1::Pan", 0.2}, {"w1::Dimmer", 1.0}}), false);
        // Puts a's pan on stage at 0.2 before b starts. A pan that is not rendered goes straight
        // to its cue value, and then there would be no fade to list.
        rig.engine.render();
        // Spelled "w1::pan" against "w1::Pan" in the first cue, so a list that compared names by
        // case would show both. Half way from 0.2 to 0.8 the one entry has to read 0.5.
        rig.player->play(payload("b", {{"w1::pan", 0.8}}, {{"lightFadeInMs", 1000}}));
        QVERIFY(rig.advance(500));

        QStringList listed;
        for (const LightTrackContribution &v : rig.engine.trackValues(0))
            listed << QStringLiteral("%1::%2 = %3 [%4]").arg(v.fixtureId, v.parameter).arg(v.value).arg(v.clipId);
        // The names differ in case, and a case-sensitive sort would put "Pan" before "dimmer";
        // ignoring case gives the order expected below.
        listed.sort(Qt::CaseInsensitive);
        QCOMPARE(listed, (QStringList{"w1::dimmer = 1 [a]", "w1::Pan = 0.5 [b]"}));
    }

    // A cue fired again while it is on stage goes on from where its values
    // are: no frame at the DMX output drops below them in between.
    void replayDoesNotFlash_data()
    {
        QTest::addColumn<int>("playedMs"); // how long the first run faded in before the replay
        // 400 ms is past the end of the 300 ms fade-in, so this replay starts from full; the row
        // below catches the fade at its middle.
        QTest::newRow("at full") << 400;
        QTest::newRow("half way in") << 150;
    }

    void replayDoesNotFlash()
    {
        QFETCH(int, playedMs);
        DmxRig rig;
        const QVariantHash cue = payload("c", {{"w1::Dimmer", 1.0}}, {{"lightFadeInMs", 300}});
        rig.player.play(cue);
        rig.run(playedMs);
        // The first run holds still: the clock stands after this render at
        // its instant (a fade runs on the clock, whoever asks for a render),
        // its last frame is out and the output's window is past, so the next
        // frame leaves at once.
        const LightClipRuntime *rt = rig.player.runtime("c");
        QVERIFY(rt);
        // Without this the first run could take another step while the test waits for its last
        // frame, and the level to compare with would move.
        if (rt->fadeTimer)
            rt->fadeTimer->stop();
        // The fade goes on with the clock: in the half-way row it is now 250 of 300 ms in, about
        // 0.83 or a DMX level near 212.
        rig.clock.advance(100);
        rig.engine.render();
        const int level = int(std::lround(rig.engine.renderedValues().value("w1", "Dimmer") * 255.0));
        // At level 0 no frame could fall below it and the comparison at the end would prove
        // nothing.
        QVERIFY(level > 0);
        QTRY_VERIFY(!rig.dimmerFrames().isEmpty() && qAbs(rig.dimmerFrames().last() - level) <= 1);

        // What the engine renders and what the back end is sent: the
        // controller may merge close frames, so both are watched.
        QList<int> rendered;
        // The lambda writes into a local list, so the connection is cut before the list is read
        // and before it goes out of scope.
        const auto watch = connect(&rig.engine, &LightRenderEngine::rendered, this,
                                   [&] { rendered << quint8(rig.engine.frame(1).data.at(0)); });
        // Marks where the replay's sends begin, so that the first run's rise from black is not
        // taken for a dip.
        const qsizetype before = rig.output->sends.size();
        rig.player.play(cue);
        rig.run(400);
        disconnect(watch);
        for (const QList<int> &frames : {rendered, rig.dimmerFrames(before)}) {
            // A frame may lie one step below the level, since engine and test may round
            // differently; a restart from black would show frames near 0.
            for (int sent : frames)
                QVERIFY2(sent >= level - 1,
                         qPrintable(QStringLiteral("frame with %1 across the replay from %2").arg(sent).arg(level)));
        }
        QCOMPARE(rig.engine.renderedValues().value("w1", "Dimmer"), 1.0);
        QTRY_COMPARE(rig.dimmerFrames().last(), 255);
    }

    // A replay with no value to play takes the previous run off the stage
    // at once, as a stop would, and says it is released.
    void replayWithoutValuesClearsTheStage()
    {
        Rig rig;
        rig.player->play(payload("c", {{"w1::Dimmer", 1.0}}), false);
        QCOMPARE(rig.rendered("w1", "Dimmer"), 1.0);
        QSignalSpy released(&rig.engine, &LightRenderEngine::clipReleased);
        // The same clip id with an empty cue. There is nothing to fade to, so the earlier runtime
        // must not be left holding the stage.
        rig.player->play(payload("c", {}), false);
        QVERIFY(!rig.player->runtime("c"));
        QVERIFY(!rig.enginePlays("c"));
        // Written as "not above zero" so that 0.0 and the -1.0 of an undriven parameter both pass.
        QVERIFY(!(rig.engine.renderedValues().value("w1", "Dimmer") > 0.0));
        QCOMPARE(released.size(), 1);
    }

    // The fade-in follows the clip's fade-in curve, else the default light
    // curve of the settings; the release follows its fade-out curve.
    void fadesFollowTheChosenCurve_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("inCurve");
        QTest::addColumn<int>("outCurve");
        QTest::addColumn<int>("expectedIn");
        QTest::addColumn<int>("expectedOut");
        // -1 means that the clip names no curve, so fade-in and release both take the one from the
        // settings.
        QTest::newRow("default curve") << "EaseIn" << -1 << -1 << int(FadeCurve::EaseIn) << int(FadeCurve::EaseIn);
        QTest::newRow("clip curves") << "Linear" << int(FadeCurve::EaseOut) << int(FadeCurve::SCubic)
                                     << int(FadeCurve::EaseOut) << int(FadeCurve::SCubic);
        // Numbers outside the list of curves, 10 above it and -2 below, are treated like no choice
        // and fall back to the setting.
        QTest::newRow("out of range") << "Exp" << 10 << -2 << int(FadeCurve::Exp) << int(FadeCurve::Exp);
    }

    void fadesFollowTheChosenCurve()
    {
        QFETCH(QString, setting);
        QFETCH(int, inCurve);
        QFETCH(int, outCurve);
        QFETCH(int, expectedIn);
        QFETCH(int, expectedOut);
        LightCurveSetting curve(setting);
        Rig rig;
        // The curves are set on the state by hand, as the payload used here carries none. Track
        // index and play order are therefore filled in here too, before startClip takes the state.
        LightClipState state = buildClipState(
            *rig.player, payload("c", {{"w1::Dimmer", 1.0}}, {{"lightFadeInMs", 1000}, {"lightFadeOutMs", 1000}}));
        state.trackIndex = 0;
        state.playOrder = rig.engine.nextPlayOrder();
        state.fadeInCurve = inCurve;
        state.fadeOutCurve = outCurve;
        rig.player->startClip(state, true);
        QCOMPARE(rig.fade("c", "w1::dimmer").curve, expectedIn);

        for (int ms : {250, 500, 750}) {
            QVERIFY(rig.advance(250));
            const double expected = FadeCurve::apply(ms / 1000.0, FadeCurve(expectedIn));
            QVERIFY2(qAbs(rig.fade("c", "w1::dimmer").currentValue - expected) < 1e-9,
                     qPrintable(QStringLiteral("in at %1 ms: %2, not %3")
                                    .arg(ms)
                                    .arg(rig.fade("c", "w1::dimmer").currentValue)
                                    .arg(expected)));
            QVERIFY(qAbs(rig.rendered("w1", "Dimmer") - expected) < 1e-9);
        }
        QVERIFY(rig.advance(250));
        QCOMPARE(rig.fade("c", "w1::dimmer").currentValue, 1.0);

        rig.player->stopAll();
        QCOMPARE(rig.fade("c", "w1::dimmer").curve, expectedOut);
        for (int ms : {250, 500, 750}) {
            QVERIFY(rig.advance(250));
            // The release applies the curve to its progress and takes the result from 1. It is not
            // the fade-in run backwards: a slow start of the curve is a slow start of the release
            // as well.
            const double expected = 1.0 - FadeCurve::apply(ms / 1000.0, FadeCurve(expectedOut));
            QVERIFY2(qAbs(rig.fade("c", "w1::dimmer").currentValue - expected) < 1e-9,
                     qPrintable(QStringLiteral("out at %1 ms: %2, not %3")
                                    .arg(ms)
                                    .arg(rig.fade("c", "w1::dimmer").currentValue)
                                    .arg(expected)));
        }
    }

    // A GO of a cue linked to a palette plays the palette's active entries
    // only; a palette whose entries are all off gives the clip nothing to
    // show, so its own values stand in.
    void inactivePaletteEntriesStayOut()
    {
        Rig rig;
        LightPaletteManager palettes;
        LightPalette palette;
        palette.uuid = QStringLiteral("p1");
        LightPaletteEntry entry;
        entry.fixtureUuid = QStringLiteral("w1");
        entry.parameterName = QStringLiteral("Red");
        entry.normalizedValue = 0.7;
        palette.addEntry(entry);
        entry.parameterName = QStringLiteral("Blue");
        entry.normalizedValue = 0.4;
        // The same entry object is refilled for the next additions and this flag stays off, so
        // w1's Blue and w2's Dimmer in "p1" and the one entry of "off" are all inactive.
        entry.active = false;
        palette.addEntry(entry);
        entry.fixtureUuid = QStringLiteral("w2");
        entry.parameterName = QStringLiteral("Dimmer");
        entry.normalizedValue = 0.9;
        palette.addEntry(entry);
        palettes.addPalette(palette);
        LightPalette off;
        off.uuid = QStringLiteral("off");
        off.addEntry(entry);
        palettes.addPalette(off);
        rig.engine.setPaletteManager(&palettes);

        const QVariantHash linked{{"lightCueSource", "linkedPalette"}, {"linkedPaletteId", "p1"}};
        rig.player->play(payload("c", {}, linked), false);
        QVERIFY(rig.player->runtime("c"));
        QCOMPARE(rig.player->runtime("c")->state.cueValues, (QHash<QString, double>{{"w1::red", 0.7}}));
        // An inactive entry must not get a fade either, or it would pull its parameter towards a
        // value that the cue does not play.
        QCOMPARE(rig.player->runtime("c")->state.autoFades.keys(), QStringList{"w1::red"});
        QCOMPARE(rig.rendered("w1", "Red"), 0.7);
        // -1.0 and not 0.0: the switched-off entries leave their parameters undriven instead of
        // setting them to zero.
        QCOMPARE(rig.rendered("w1", "Blue"), -1.0);
        QCOMPARE(rig.rendered("w2", "Dimmer"), -1.0);

        rig.player->play(payload("d", {{"w1::Green", 0.3}}, {{"lightCueSource", "linkedPalette"}, {"linkedPaletteId", "off"}}),
                         false);
        QCOMPARE(rig.player->runtime("d")->state.cueValues, (QHash<QString, double>{{"w1::green", 0.3}}));
        QCOMPARE(rig.rendered("w2", "Dimmer"), -1.0);
    }

    // Stopping, marking or playing with nothing to work on must be silent: neither isPlayed nor a
    // published state, and the rows kept by the player stay at -1.
    void operationsWithoutRuntime()
    {
        Rig rig;
        QSignalSpy played(rig.player.get(), &Player::isPlayed);
        QSignalSpy published(&rig.engine, &LightRenderEngine::clipStateChanged);
        rig.player->stop();
        rig.player->stopAll();
        rig.player->markClipsAsStopped({QStringLiteral("x")});
        rig.player->play(QVariantHash()); // no cue value
        QVERIFY(rig.player->runtimeIds().isEmpty());
        QCOMPARE(rig.player->channelRows[0], -1);
        QCOMPARE(rig.player->channelRows[1], -1);
        rig.player->stop();
        QCOMPARE(played.size(), 0);
        QCOMPARE(published.size(), 0);

        // An id the player never held still leaves the engine.
        rig.engine.publishClipState(playingClip("ghost", 0, rig.engine.nextPlayOrder(), {{"w1::Dimmer", 0.5}}));
        QVERIFY(rig.enginePlays("ghost"));
        // destroyRuntime passes the removal on to the engine even when the player has no runtime
        // under this id, so a state published by other means can be cleared as well.
        rig.player->destroyRuntime(QStringLiteral("ghost"));
        QVERIFY(!rig.enginePlays("ghost"));
    }
    // A fade's value follows the light clock: any render takes it at the
    // render's instant, the first one at the GO included, whatever the step
    // timers did. Fading in and fading out keep the same pace.
    void renderTakesTheFadeAtItsInstant_data()
    {
        QTest::addColumn<bool>("release");
        QTest::addColumn<QVariantHash>("extra");
        QTest::addColumn<Checkpoints>("checkpoints"); // ms since the GO -> rendered dimmer

        // The checkpoints at 1 and 4 ms lie well within the first timer step, so their values can
        // come just from the render reading the clock. The one at 1200 ms shows that a fade past
        // its end stays at its target.
        QTest::newRow("fade in") << false << QVariantHash{{"lightFadeInMs", 1000}}
                                 << Checkpoints{{0, 0.0}, {1, 0.001}, {4, 0.004}, {500, 0.5}, {1000, 1.0}, {1200, 1.0}};
        // The delay counts from the GO: 101 ms is 1 ms into the fade, 0.001, and the end moves to
        // 1100 ms.
        QTest::newRow("fade in after its delay")
            << false << QVariantHash{{"lightFadeInMs", 1000}, {"lightDelayMs", 100}}
            << Checkpoints{{0, 0.0}, {50, 0.0}, {101, 0.001}, {600, 0.5}, {1100, 1.0}};
        QTest::newRow("release") << true << QVariantHash{{"lightFadeOutMs", 1000}}
                                 << Checkpoints{{0, 1.0}, {1, 0.999}, {4, 0.996}, {500, 0.5}, {1000, 0.0}, {1200, 0.0}};
        QTest::newRow("release after its delay")
            << true << QVariantHash{{"lightFadeOutMs", 1000}, {"lightDelayOutMs", 100}}
            << Checkpoints{{0, 1.0}, {50, 1.0}, {101, 0.999}, {600, 0.5}, {1100, 0.0}};
    }

    void renderTakesTheFadeAtItsInstant()
    {
        QFETCH(bool, release);
        QFETCH(QVariantHash, extra);
        QFETCH(Checkpoints, checkpoints);
        Rig rig;
        const QVariantHash cue = payload("c", {{"w1::Dimmer", 1.0}}, extra);
        if (release) {
            rig.player->play(cue, false);
            QCOMPARE(rig.rendered("w1", "Dimmer"), 1.0);
            // Negative times leave the release to the clip's own fade-out and delay, here 1000 ms
            // and the delay of the row.
            rig.player->releaseClip(QStringLiteral("c"), -1.0, -1.0);
        } else {
            rig.player->play(cue);
        }
        const LightClipRuntime *rt = rig.player->runtime("c");
        QVERIFY(rt && rt->fadeTimer);
        QCOMPARE(rt->fadeTimer->interval(), LightPlayer::FadeStepMs);
        qint64 at = 0;
        for (const auto &[ms, value] : checkpoints) {
            // The event loop does not turn inside this loop, so the step timer has no chance to
            // fire and the player cannot help the render along.
            rig.clock.advance(ms - at);
            at = ms;
            const double rendered = rig.rendered("w1", "Dimmer");
            QVERIFY2(qAbs(rendered - value) < 1e-9, qPrintable(QStringLiteral("at %1 ms: %2").arg(ms).arg(rendered)));
        }
        // The player's own step ends the fade as before: exact end value,
        // then the clip holds, or is released and says so.
        if (release) {
            // Setting up the spy this late loses nothing: the end of the release is handled in a
            // timer step, and the first one can run in the wait below.
            QSignalSpy played(rig.player.get(), &LightPlayer::isPlayed);
            QTRY_VERIFY(!rig.player->runtime("c"));
            QCOMPARE(played.size(), 1);
            QCOMPARE(played.first().at(2).toBool(), false);
            QVERIFY(!rig.enginePlays("c"));
        } else {
            QTRY_COMPARE(rt->state.phase, int(LightClipState::Holding));
            QCOMPARE(rig.fade("c", "w1::dimmer").currentValue, 1.0);
            QVERIFY(rig.fade("c", "w1::dimmer").done);
            // The engine keeps its own copy of the fade, and that one too has to end on the exact
            // target.
            QCOMPARE(rig.engine.autoFades().value("c/w1::dimmer").currentValue, 1.0);
        }
        if (release)
            QVERIFY(!(rig.rendered("w1", "Dimmer") > 0.0));
        else
            QCOMPARE(rig.rendered("w1", "Dimmer"), 1.0);
    }

    // The cue a GO replaces on the track and the one it starts move in the
    // same render: neither waits for the other's step.
    void replacedCueFadesOutAsTheNewOneFadesIn()
    {
        Rig rig;
        rig.player->play(payload("a", {{"w1::Dimmer", 1.0}}, {{"lightFadeOutMs", 1000}}), false);
        QCOMPARE(rig.rendered("w1", "Dimmer"), 1.0);
        rig.player->releaseClip(QStringLiteral("a"), -1.0, -1.0);
        rig.player->play(payload("b", {{"w2::Dimmer", 1.0}}, {{"lightFadeInMs", 1000}}));
        QCOMPARE(rig.rendered("w1", "Dimmer"), 1.0);
        QCOMPARE(rig.rendered("w2", "Dimmer"), 0.0);
        // The clock moves without a timer step in between, so both values come from renders at one
        // instant: 250 of 1000 ms takes the old cue to 0.75 and the new one to 0.25.
        rig.clock.advance(250);
        QCOMPARE(rig.rendered("w1", "Dimmer"), 0.75);
        QCOMPARE(rig.rendered("w2", "Dimmer"), 0.25);
    }

    // A step of a running fade asks for a render; it does not publish the
    // clip again. The clip is published when the fade ends.
    void fadeStepsOnlyAskForRenders()
    {
        Rig rig;
        rig.player->play(payload("c", {{"w1::Dimmer", 1.0}}, {{"lightFadeInMs", 1000}}));
        // Both spies start after play, so the publication that started the clip is not counted.
        QSignalSpy published(&rig.engine, &LightRenderEngine::clipStateChanged);
        QSignalSpy rendered(&rig.engine, &LightRenderEngine::rendered);
        QVERIFY(rig.advance(300));
        QCOMPARE(published.size(), 0);
        // A step asks for a render that comes later, hence the wait for it before the value of 300
        // of 1000 ms is read.
        QVERIFY(rendered.wait(1000));
        QCOMPARE(rig.engine.renderedValues().value("w1", "Dimmer"), 0.3);
        // Brings the fade to its end at 1000 ms; this last step publishes the clip once, now in
        // the Holding phase.
        rig.clock.advance(700);
        QTRY_COMPARE(published.size(), 1);
        QCOMPARE(published.first().first().value<LightClipState>().phase, int(LightClipState::Holding));
    }

    // A pause, or a manual stroke taking the fades over, holds the values
    // of its instant in the engine too.
    void heldFadeKeepsTheRenderedValue_data()
    {
        QTest::addColumn<bool>("pause");
        QTest::newRow("pause") << true;
        QTest::newRow("manual crossfade takes over") << false;
    }

    void heldFadeKeepsTheRenderedValue()
    {
        QFETCH(bool, pause);
        Rig rig;
        rig.player->play(payload("c", {{"w1::Dimmer", 1.0}}, {{"lightFadeInMs", 1000}}));
        // The clock moves without a step, so the player's last known value is still the start.
        // Pause and takeover have to work out the 0.2 of this instant themselves before they hold
        // it.
        rig.clock.advance(200);
        if (pause)
            rig.player->pause(true);
        else
            rig.player->freezeAutoFadesForManualCrossfade();
        // A fade that was not held would be rendered at 0.7 after these 500 ms.
        rig.clock.advance(500);
        QCOMPARE(rig.rendered("w1", "Dimmer"), 0.2);
        QCOMPARE(rig.fade("c", "w1::dimmer").currentValue, 0.2);
    }
};

// The moc output is included after this line because the class with Q_OBJECT is defined in this
// source file, and the generated code needs that definition before it.
ORV_TEST_MAIN(TestLightPlayer)
#include "tst_lightplayer.moc"
