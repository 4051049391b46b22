/*
 * Tests how fades get their start value, their timing and their progress, from the helpers that
 * read cue keys up to whole render cycles. The tests publish clip states with fades, move a manual
 * clock and read back the transitions, track tables and DMX values the engine derived from them. A
 * published fade and a transition are separate things: the transition belongs to a track and runs
 * on the clock, while an untimed fade keeps the value it was published with. Expected values are
 * mostly fractions of simple fades, so they can be worked out by hand.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "RenderRig.h"
#include "light/model/DmxValueMapper.h"
#include "light/render/LightRenderEngine.h"
#include "light/render/LightRenderKeys.h"
#include "light/render/ManualLightClock.h"

#include <QLoggingCategory>

#include <cmath>
#include <limits>

using namespace Orvalis::Light;

namespace {

// The durations, delays, play order and timed flag keep their defaults; a test that needs them
// sets them on the result.
LightAutoFade fadeOf(const QString &clipId, const QString &fixture, const QString &parameter, double start,
                     double target, double current, double progress = 0.0)
{
    LightAutoFade fade;
    fade.clipId = clipId;
    fade.fixtureId = fixture;
    fade.parameter = parameter;
    fade.startValue = start;
    fade.targetValue = target;
    fade.currentValue = current;
    fade.progress = progress;
    return fade;
}

RenderedLightValue finalValueOf(const QString &fixture, const QString &parameter, double value)
{
    RenderedLightValue v;
    v.fixtureUuid = fixture;
    v.parameterName = parameter;
    v.finalValue = value;
    return v;
}

bool anyLineContains(const QStringList &lines, const QString &needle)
{
    for (const QString &line : lines) {
        if (line.contains(needle))
            return true;
    }
    return false;
}

// Wash "16bit-nofine": Pan declared 16-bit without fine channel at 1, Tilt at 2.
FixtureDefinition finelessDefinition()
{
    // Pan asks for 16 bits but names no fine channel, so there is one byte to write and read back.
    // The text uses single quotes, which plain JSON does not allow, so it has to go through
    // parse().
    return FixtureDefinition::fromJson(parse(R"({
      'id': 'acme::fineless', 'manufacturer': 'Acme', 'model': 'Fineless',
      'modes': [{'name': '2ch', 'footprint': 2,
                 'parameters': [{'type': 'Pan', 'name': 'Pan', 'coarseChannel': 1, 'resolution': 16},
                                {'type': 'Tilt', 'name': 'Tilt', 'coarseChannel': 2}]}]})"));
}

} // namespace

class TestLightRenderFades : public QObject
{
    Q_OBJECT
private slots:
    void splitCueKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("splits");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("parameter");

        QTest::newRow("double colon") << "w1::Pan" << true << "w1" << "Pan";
        QTest::newRow("slash") << "w1/Pan" << true << "w1" << "Pan";
        QTest::newRow("dot") << "w1.Pan" << true << "w1" << "Pan";
        // The separators have a rank, not a position: a double colon wins over a slash or dot that
        // comes earlier in the key, and a slash wins over a dot.
        QTest::newRow("double colon before slash and dot") << "a.b/c::Pan" << true << "a.b/c" << "Pan";
        QTest::newRow("slash before dot") << "a.b/Pan.x" << true << "a.b" << "Pan.x";
        // The blanks are trimmed from the key as a whole before it is split, so those next to the
        // separator stay in the parts.
        QTest::newRow("trimmed once, parts kept") << "  w1 :: Pan  " << true << "w1 " << " Pan";
        QTest::newRow("double colon first") << "::Pan" << false << "" << "";
        // Once a double colon is found it decides the result. An empty fixture before it fails the
        // split, and the slash further on is not tried.
        QTest::newRow("double colon first, slash later") << "::a/b" << false << "" << "";
        QTest::newRow("slash first after trimming") << "  /Pan" << false << "" << "";
        QTest::newRow("double colon last") << "w1::" << false << "" << "";
        // The trailing blank is trimmed first, which leaves the dot at the end and the parameter
        // empty.
        QTest::newRow("dot last") << "w1. " << false << "" << "";
        QTest::newRow("single colon") << "w1:Pan" << false << "" << "";
        QTest::newRow("no separator") << "w1 Pan" << false << "" << "";
        QTest::newRow("empty") << "" << false << "" << "";
    }
    void splitCueKey()
    {
        QFETCH(QString, key);
        QFETCH(bool, splits);
        QFETCH(QString, fixture);
        QFETCH(QString, parameter);
        QString gotFixture;
        QString gotParameter;
        QCOMPARE(Orvalis::Light::splitCueKey(key, &gotFixture, &gotParameter, CueKeySeparators::Any), splits);
        // The parts are compared only after a successful split; what the output strings hold after
        // a failed one is not part of the check.
        if (splits) {
            QCOMPARE(gotFixture, fixture);
            QCOMPARE(gotParameter, parameter);
        }
        // Either output may be null, for callers that want just the answer or just one part.
        QCOMPARE(Orvalis::Light::splitCueKey(key, nullptr, nullptr, CueKeySeparators::Any), splits);
        QCOMPARE(Orvalis::Light::splitCueKey(key, &gotFixture, nullptr, CueKeySeparators::Any), splits);
    }

    void resolveManualFadeTime_data()
    {
        QTest::addColumn<double>("raw");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<bool>("fallback");

        const double inf = std::numeric_limits<double>::infinity();
        // A positive time must not end up as 0, so a result below 1 ms is raised to 1. Zero,
        // negative and non-finite times take the fallback of 1000 ms instead.
        QTest::newRow("0.2 rounds to 0, raised to 1") << 0.2 << qint64(1) << false;
        QTest::newRow("2.5 rounds up") << 2.5 << qint64(3) << false;
        QTest::newRow("1000.4 truncates") << 1000.4 << qint64(1000) << false;
        QTest::newRow("zero") << 0.0 << qint64(1000) << true;
        QTest::newRow("negative") << -5.0 << qint64(1000) << true;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << qint64(1000) << true;
        QTest::newRow("infinity") << inf << qint64(1000) << true;
        QTest::newRow("minus infinity") << -inf << qint64(1000) << true;
        // Finite but too large for the integer type, so it is capped at the largest value and does
        // not count as a fallback.
        QTest::newRow("beyond int64 saturates") << 1e30 << std::numeric_limits<qint64>::max() << false;
    }
    void resolveManualFadeTime()
    {
        QFETCH(double, raw);
        QFETCH(qint64, expected);
        QFETCH(bool, fallback);
        // The fallback is reported at debug level, so the category has to be switched on before
        // the call or the capture would stay empty.
        QLoggingCategory::setFilterRules(QStringLiteral("orv.crossfade.manual.debug=true"));
        LogCapture log;
        QCOMPARE(RenderKeys::resolveManualFadeTime(raw, QStringLiteral("c1"), QStringLiteral("w1"),
                                                   QStringLiteral("Pan"), "in"),
                 expected);
        QLoggingCategory::setFilterRules(QString());
        const QStringList lines = log.debugLines();
        // Checked in both directions: the message must be there when the fallback is used and must
        // be absent when the given time was used.
        QCOMPARE(anyLineContains(lines, QStringLiteral("[ManualFadeTimeFallback]")), fallback);
        if (fallback) {
            QVERIFY(anyLineContains(lines, QStringLiteral("clip= \"c1\" fixture= \"w1\" parameter= \"Pan\" direction= in")));
            QVERIFY(anyLineContains(lines, QStringLiteral("fallbackMs= 1000")));
        }
    }

    void cueTimingLookups()
    {
        using namespace RenderKeys;
        // A double-colon key gets trimmed parts and a lower-case parameter. A slash key, or one
        // without a fixture, is just trimmed on the outside, so its parameter keeps its case.
        QCOMPARE(normalizeCueKey(QStringLiteral("  w1 ::  PAN ")), QStringLiteral("w1::pan"));
        QCOMPARE(normalizeCueKey(QStringLiteral(" w1/Pan ")), QStringLiteral("w1/Pan"));
        QCOMPARE(normalizeCueKey(QStringLiteral("::Pan")), QStringLiteral("::Pan"));

        // Dimmer is stored under two spellings with different times, to show that the exact key is
        // tried before the normalised one. A key found under neither gives 0.
        const QHash<QString, int> times{{QStringLiteral("w1::pan"), 700}, {QStringLiteral("w1::Dimmer"), 300},
                                        {QStringLiteral("w1::dimmer"), 900}};
        QCOMPARE(cueTimingValue(times, QStringLiteral("w1::Pan")), 700); // by the normalised key
        QCOMPARE(cueTimingValue(times, QStringLiteral("w1::Dimmer")), 300); // exact key first
        QCOMPARE(cueTimingValue(times, QStringLiteral("w2::Pan")), 0);
        QVERIFY(cueTimingFlag({{QStringLiteral("w1::pan"), true}}, QStringLiteral(" w1::PAN")));
        QVERIFY(!cueTimingFlag({{QStringLiteral("w1::pan"), true}}, QStringLiteral("w2::Pan")));

        LightClipState state;
        state.delayInMs = 2.5;
        state.delayOutMs = -40.0;
        state.hasCustomDelay.insert(QStringLiteral("w1::pan"), true);
        state.delayInByKey.insert(QStringLiteral("w1::pan"), -20);
        state.delayOutByKey.insert(QStringLiteral("w1::pan"), 250);
        // The key has its own delay, so the clip's 2.5 ms is not used. The key's -20 is raised to
        // 0 rather than replaced by the clip's value.
        QCOMPARE(cueDelayMs(state, QStringLiteral("w1::Pan"), true), qint64(0)); // own delay, raised to 0
        QCOMPARE(cueDelayMs(state, QStringLiteral("w1::Pan"), false), qint64(250));
        // Dimmer has no delay of its own and takes the clip's: 2.5 is rounded to 3 on the way in,
        // and -40 is raised to 0 on the way out.
        QCOMPARE(cueDelayMs(state, QStringLiteral("w1::Dimmer"), true), qint64(3)); // the clip's, half away from 0
        QCOMPARE(cueDelayMs(state, QStringLiteral("w1::Dimmer"), false), qint64(0));

        QVERIFY(isIntensityRelatedParameterName(QStringLiteral(" Virtual Dimmer ")));
        QVERIFY(isIntensityRelatedParameterName(QStringLiteral("STROBE")));
        // The whole name has to match after trimming and lowering the case; starting with a known
        // name is not enough.
        QVERIFY(!isIntensityRelatedParameterName(QStringLiteral("Dimmer 2")));
        QVERIFY(!isIntensityRelatedParameterName(QStringLiteral("Pan")));
    }

    // Each source is taken away in turn, so the next one answers.
    void ltpStartValueSources()
    {
        LightPatch patch;
        fillRig(patch);
        LightRenderEngine engine;
        engine.setPatch(&patch);

        // Rendered: a playing clip puts Pan 0.33 into the merged values.
        engine.publishClipState(playingClip(QStringLiteral("live"), -1, 1, {{QStringLiteral("w1::Pan"), 0.33}}));
        // Active fade and tracked value: a clip that does not play.
        LightClipState fader;
        fader.clipId = QStringLiteral("fader");
        fader.playOrder = 2;
        fader.startValues.insert(QStringLiteral("w1::pan"), 0.44);
        fader.autoFades.insert(QStringLiteral("w1::Pan"),
                               fadeOf(fader.clipId, QStringLiteral("w1"), QStringLiteral("Pan"), 0.0, 1.0, 0.22));
        engine.publishClipState(fader);
        engine.render();
        LightAutoFade manual = fadeOf(QStringLiteral("x"), QStringLiteral("w1"), QStringLiteral("Pan"), 0, 1, 0.11);
        // The key is the clip id, a slash and the cue key. The first argument is false, yet the
        // fade is still used as a source.
        engine.setManualStrokeForTesting(false, 0, 0, {{QStringLiteral("x/w1::Pan"), manual}}, {});

        QString source;
        QCOMPARE(engine.ltpStartValue(QStringLiteral(" w1 "), QStringLiteral("pan"), 0.66, &source), 0.11);
        QCOMPARE(source, QStringLiteral("manualFade"));

        // A finished manual fade no longer counts. Its value is moved to 0.9 so that using it by
        // mistake could not pass for another source.
        manual.done = true;
        manual.currentValue = 0.9;
        engine.setManualStrokeForTesting(false, 0, 0, {{QStringLiteral("x/w1::Pan"), manual}}, {});
        QCOMPARE(engine.ltpStartValue(QStringLiteral("w1"), QStringLiteral("Pan"), 0.66, &source), 0.22);
        QCOMPARE(source, QStringLiteral("activeFade"));

        // A negative current value means that the fade has none yet, so it is passed over although
        // it is not done.
        fader.autoFades[QStringLiteral("w1::Pan")].currentValue = -0.5; // no value yet
        engine.publishClipState(fader);
        QCOMPARE(engine.ltpStartValue(QStringLiteral("w1"), QStringLiteral("Pan"), 0.66, &source), 0.33);
        QCOMPARE(source, QStringLiteral("rendered"));
        fader.autoFades[QStringLiteral("w1::Pan")].currentValue = 0.22;
        // The fade has a usable value again but is finished, so the merged value still answers.
        fader.autoFades[QStringLiteral("w1::Pan")].done = true;
        engine.publishClipState(fader);
        QCOMPARE(engine.ltpStartValue(QStringLiteral("w1"), QStringLiteral("Pan"), 0.66, &source), 0.33);
        QCOMPARE(source, QStringLiteral("rendered"));

        engine.removeClip(QStringLiteral("live")); // renders: nothing merged any more
        QCOMPARE(engine.ltpStartValue(QStringLiteral("w1"), QStringLiteral("Pan"), 0.66, &source), 0.44);
        QCOMPARE(source, QStringLiteral("tracking"));

        // With the tracked start value gone as well, the last final value is next. It is 1.3 here
        // and is limited to 1.0.
        fader.startValues.clear();
        engine.publishClipState(fader);
        engine.setLastRenderForTesting({}, {finalValueOf(QStringLiteral("w1"), QStringLiteral("Pan"), 1.3)});
        QCOMPARE(engine.ltpStartValue(QStringLiteral("w1"), QStringLiteral("Pan"), 0.66, &source), 1.0);
        QCOMPARE(source, QStringLiteral("dmx"));

        // Emptying the value lists does not touch the rendered universe, whose bytes still give an
        // answer for a patched fixture. That answer is a real 0, so the default of 0.66 is not
        // taken.
        engine.setLastRenderForTesting({}, {});
        QCOMPARE(engine.ltpStartValue(QStringLiteral("w1"), QStringLiteral("Pan"), 0.66, &source), 0.0);
        QCOMPARE(source, QStringLiteral("dmx")); // read from the rendered universe

        LogCapture log;
        // A fixture that is not patched has no DMX value at all, so the default decides. 1.7 is
        // limited to 1.0, while a negative default counts as no default and leads to zero.
        QCOMPARE(engine.ltpStartValue(QStringLiteral("ghost"), QStringLiteral("Pan"), 1.7, &source), 1.0);
        QCOMPARE(source, QStringLiteral("default"));
        QCOMPARE(engine.ltpStartValue(QStringLiteral("ghost"), QStringLiteral("Pan"), -1.0, &source), 0.0);
        QCOMPARE(source, QStringLiteral("zero"));
        // The output for the source may be left out.
        QCOMPARE(engine.ltpStartValue(QStringLiteral("ghost"), QStringLiteral("Pan"), -1.0), 0.0);
        QVERIFY(anyLineContains(log.warnings(), QStringLiteral("[LIGHT WARNING] dmxOutputValue: no prior value for ghost Pan - caller must handle missing LTP gracefully")));
    }

    void dmxOutputValueReadsTheRenderedUniverse()
    {
        LightPatch patch;
        fillRig(patch);
        patch.insertFixture(rigFixture(QStringLiteral("w3"), finelessDefinition(), 4, 1, 21));
        LightRenderEngine engine;
        engine.setPatch(&patch);
        engine.publishClipState(playingClip(QStringLiteral("c"), -1, 1,
                                            {{QStringLiteral("w1::Pan"), 0.3},
                                             {QStringLiteral("w1::Dimmer"), 0.5},
                                             {QStringLiteral("w3::Pan"), 0.6},
                                             {QStringLiteral("w3::Tilt"), 0.8}}));
        engine.render();
        // While the final values of the last cycle are there, the answer comes from them and is
        // exactly 0.3, without the rounding of the DMX bytes.
        QCOMPARE(engine.dmxOutputValue(QStringLiteral("w1"), QStringLiteral("Pan")), 0.3); // final value

        // With the lists emptied the value has to be read back from the bytes. It then carries
        // their rounding, so the expected values below are built with the mapper and not written
        // as 0.3 or 0.5.
        engine.setLastRenderForTesting({}, {});
        const quint16 pan16 = DmxValueMapper::toDmx16(0.3);
        QCOMPARE(engine.universe(1).channel(2), DmxValueMapper::coarseByte(pan16));
        QCOMPARE(engine.dmxOutputValue(QStringLiteral("w1"), QStringLiteral("Pan")), pan16 / 65535.0);
        QCOMPARE(engine.dmxOutputValue(QStringLiteral("w1"), QStringLiteral("Dimmer")),
                 DmxValueMapper::toDmx8(0.5) / 255.0);
        // Declared 16-bit without fine channel: the coarse channel alone.
        QCOMPARE(engine.dmxOutputValue(QStringLiteral("w3"), QStringLiteral("Pan")), DmxValueMapper::toDmx8(0.6) / 255.0);

        LogCapture log;
        QCOMPARE(engine.dmxOutputValue(QStringLiteral("ghost"), QStringLiteral("Dimmer")), -1.0);
        LightRenderEngine unpatched;
        QCOMPARE(unpatched.dmxOutputValue(QStringLiteral("w1"), QStringLiteral("Dimmer")), -1.0);
        // Two warnings: one for the unknown fixture and one for the engine without a patch.
        QCOMPARE(log.warnings().filter(QStringLiteral("[LIGHT WARNING] dmxOutputValue: no prior value for")).size(), 2);
    }

    void ltpTransitionValue_data()
    {
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<qint64>("delayMs");
        QTest::addColumn<int>("sliderDriven");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("expected");

        // From 0.2 to 0.8.
        QTest::newRow("duration 0 jumps") << qint64(0) << qint64(0) << 0 << qint64(0) << 0.0 << 0.8;
        QTest::newRow("start") << qint64(1000) << qint64(0) << 0 << qint64(0) << 0.0 << 0.2;
        // 0.2 + 0.6 x 0.5 = 0.5.
        QTest::newRow("half way") << qint64(1000) << qint64(0) << 0 << qint64(500) << 0.0 << 0.5;
        QTest::newRow("past the end") << qint64(1000) << qint64(0) << 0 << qint64(5000) << 0.0 << 0.8;
        QTest::newRow("delay holds") << qint64(1000) << qint64(500) << 0 << qint64(400) << 0.0 << 0.2;
        // The delay is taken off the elapsed time first: 1000 - 500 leaves 500 of 1000 ms, so the
        // value is again half way.
        QTest::newRow("after the delay") << qint64(1000) << qint64(500) << 0 << qint64(1000) << 0.0 << 0.5;
        QTest::newRow("negative delay ignored") << qint64(1000) << qint64(-300) << 0 << qint64(500) << 0.0 << 0.5;
        // The position replaces the clock: 0.2 + 0.6 x 0.25 = 0.35, although 900 ms have passed.
        // Positions outside 0 to 1 are held at the ends.
        QTest::newRow("slider follows the position") << qint64(1000) << qint64(0) << 1 << qint64(900) << 0.25 << 0.35;
        QTest::newRow("slider above 1") << qint64(1000) << qint64(0) << 1 << qint64(0) << 1.5 << 0.8;
        QTest::newRow("slider below 0") << qint64(1000) << qint64(0) << 1 << qint64(0) << -1.0 << 0.2;
    }
    void ltpTransitionValue()
    {
        QFETCH(qint64, durationMs);
        QFETCH(qint64, delayMs);
        QFETCH(int, sliderDriven);
        QFETCH(qint64, elapsedMs);
        QFETCH(double, position);
        QFETCH(double, expected);
        ManualLightClock clock;
        clock.advance(10000);
        LightRenderEngine engine;
        engine.setClock(&clock);
        LtpTransition t;
        t.trackIndex = 2;
        t.fixtureId = QStringLiteral("w1");
        t.parameter = QStringLiteral("Pan");
        t.startValue = 0.2;
        t.targetValue = 0.8;
        t.durationMs = int(durationMs);
        t.delayMs = int(delayMs);
        t.startTimeMs = sliderDriven ? 0 : clock.nowMs();
        t.sliderDriven = sliderDriven;
        // Registered by hand, so the value is tested apart from published clips and render cycles.
        engine.registerLtpTransition(t);
        clock.advance(elapsedMs);
        // The parameter is asked in another case than it was registered in and is still found. The
        // fixture id and the track have to match exactly, as the next two checks show; a miss
        // gives -1.
        QVERIFY(std::abs(engine.ltpTransitionValue(2, QStringLiteral("w1"), QStringLiteral("PAN"), position) - expected)
                < 1e-9);
        QCOMPARE(engine.ltpTransitionValue(3, QStringLiteral("w1"), QStringLiteral("Pan"), position), -1.0);
        QCOMPARE(engine.ltpTransitionValue(2, QStringLiteral("W1"), QStringLiteral("Pan"), position), -1.0);
        // Registering the same track, fixture and parameter again replaces the entry. Once done it
        // gives no value and is not counted as active.
        t.done = true;
        engine.registerLtpTransition(t);
        QCOMPARE(engine.ltpTransitionValue(2, QStringLiteral("w1"), QStringLiteral("Pan"), position), -1.0);
        QCOMPARE(engine.activeTransitionCount(), 0);
    }

    // Published fades on a track start transitions on the light clock; a
    // replacing one starts where the replaced one had got to; a fade at
    // progress 1 ends its transition in the next cycle.
    void transitionsFollowPublishedFades()
    {
        ManualLightClock clock;
        clock.advance(999); // now 1000
        LightPatch patch;
        fillRig(patch);
        LightRenderEngine engine;
        engine.setClock(&clock);
        engine.setPatch(&patch);

        LightClipState a = playingClip(QStringLiteral("a"), 2, 1, {{QStringLiteral("w1::Pan"), 0.8}});
        LightAutoFade fade = fadeOf(a.clipId, QStringLiteral("w1"), QStringLiteral("Pan"), 0.2, 0.8, 0.5, 0.5);
        fade.durationMs = 1000;
        a.autoFades.insert(QStringLiteral("w1::Pan"), fade);
        engine.publishClipState(a);
        LightClipState loose = playingClip(QStringLiteral("loose"), -1, 2, {{QStringLiteral("w2::Pan"), 0.5}});
        loose.autoFades.insert(QStringLiteral("w2::Pan"),
                               fadeOf(loose.clipId, QStringLiteral("w2"), QStringLiteral("Pan"), 0, 0.5, 0.1, 0.2));
        engine.publishClipState(loose); // no track: no transition
        QCOMPARE(engine.ltpTransitions().size(), 1);
        // The transition starts at the moment of publication, even though the fade comes in with
        // progress 0.5. It therefore shows 0.2 at first and reaches 0.5 after 500 of 1000 ms.
        QCOMPARE(engine.ltpTransitions().cbegin()->startTimeMs, qint64(1000));
        QCOMPARE(engine.ltpTransitionValue(2, QStringLiteral("w1"), QStringLiteral("Pan"), 1.0), 0.2);
        clock.advance(500);
        QCOMPARE(engine.ltpTransitionValue(2, QStringLiteral("w1"), QStringLiteral("Pan"), 1.0), 0.5);

        engine.render(); // the transition takes the fade's progress 0.5
        QCOMPARE(engine.ltpTransitions().cbegin()->progress, 0.5);
        const TrackLtpValue pan = engine.trackLtpValues().value(2).value(CueKey(QStringLiteral("w1"), QStringLiteral("Pan")));
        QCOMPARE(pan.currentValue, 0.5);
        QCOMPARE(pan.targetValue, 0.8);
        QCOMPARE(pan.ownerClipId, QStringLiteral("a"));
        QCOMPARE(pan.playOrder, quint64(1));
        QVERIFY(!pan.intensityClass);

        // Same parameter in another spelling: replaces, from 0.2 + 0.6 x 0.5.
        LightClipState b = playingClip(QStringLiteral("b"), 2, 2, {{QStringLiteral("w1::pan"), 0.1}});
        // The new fade brings a start value of 0.9, which must not be used: the parameter stands
        // at 0.5 on this track, and starting from 0.9 would make it jump.
        LightAutoFade jump = fadeOf(b.clipId, QStringLiteral("w1"), QStringLiteral("pan"), 0.9, 0.1, 0.9, 0.0);
        b.autoFades.insert(QStringLiteral("w1::pan"), jump);
        engine.publishClipState(b);
        QCOMPARE(engine.ltpTransitions().size(), 1);
        QVERIFY(std::abs(engine.ltpTransitions().cbegin()->startValue - 0.5) < 1e-12);
        QCOMPARE(engine.ltpTransitionValue(2, QStringLiteral("w1"), QStringLiteral("Pan"), 1.0), 0.1); // duration 0

        // Publishing the finished fade does not end the transition yet. It still counts as active
        // and still gives 0.1 until the next cycle removes it.
        jump.progress = 1.0;
        jump.currentValue = 0.1;
        jump.done = true;
        b.autoFades.insert(QStringLiteral("w1::pan"), jump);
        engine.publishClipState(b);
        QCOMPARE(engine.ltpTransitionValue(2, QStringLiteral("w1"), QStringLiteral("Pan"), 1.0), 0.1);
        QCOMPARE(engine.activeTransitionCount(), 1);
        engine.render();
        QCOMPARE(engine.ltpTransitionValue(2, QStringLiteral("w1"), QStringLiteral("Pan"), 1.0), -1.0);
        QVERIFY(engine.ltpTransitions().isEmpty());
        // The transition is gone, but the track's table still has the parameter, now with the play
        // order of the replacing clip.
        QCOMPARE(engine.trackLtpValues().value(2).value(CueKey(QStringLiteral("w1"), QStringLiteral("Pan"))).playOrder,
                 quint64(2));
    }

    // Two clips on one track: one holds w1 Pan without a fade, the other
    // fades it from 0 to 1 over 1 s and publishes each step as it goes. The
    // key shows what it shows when the fade is published once and runs on
    // the clock.
    void aHeldKeyIsNotPushedOnBySteppedPublications_data()
    {
        QTest::addColumn<bool>("heldLater");
        QTest::newRow("held clip played after the fading one") << true;
        QTest::newRow("held clip played before the fading one") << false;
    }
    void aHeldKeyIsNotPushedOnBySteppedPublications()
    {
        QFETCH(bool, heldLater);
        const QString pan = QStringLiteral("w1::Pan");
        LightPatch patch;
        fillRig(patch);
        // Each stage has its own clock, as the two are advanced and rendered one after the other.
        // The clock is declared first so that it outlives the engine reading it.
        struct Stage
        {
            ManualLightClock clock;
            LightRenderEngine engine;
        };
        Stage stepped;
        Stage once;
        // The flag swaps the play orders 1 and 2 of the two clips, while the order of publication
        // below stays the same.
        LightClipState fading = playingClip(QStringLiteral("fading"), 0, heldLater ? 1 : 2, {{pan, 1.0}});
        fading.fading = true;
        fading.phase = LightClipState::FadingIn;
        LightAutoFade fade = fadeOf(fading.clipId, QStringLiteral("w1"), QStringLiteral("Pan"), 0.0, 1.0, 0.0);
        fade.durationMs = 1000;
        fade.fadeInMs = 1000;
        fade.startedAtMs = 1000;
        fade.timed = true;
        fading.autoFades.insert(pan, fade);
        const LightClipState held = playingClip(QStringLiteral("held"), 0, heldLater ? 2 : 1, {{pan, 0.2}});
        for (Stage *stage : {&stepped, &once}) {
            stage->clock.advance(999); // now 1000
            stage->engine.setClock(&stage->clock);
            stage->engine.setPatch(&patch);
            stage->engine.publishClipState(fading);
            stage->engine.publishClipState(held);
            stage->engine.render();
        }
        // Both stages move by the same 100 ms and render, but only the stepped one gets the fade
        // again. The other relies on the fade being timed and started at 1000.
        for (int ms = 100; ms <= 900; ms += 100) {
            fade.progress = fade.currentValue = ms / 1000.0;
            fading.autoFades.insert(pan, fade);
            for (Stage *stage : {&stepped, &once}) {
                stage->clock.advance(100);
                if (stage == &stepped)
                    stage->engine.publishClipState(fading);
                stage->engine.render();
            }
            const double shown = stepped.engine.renderedValues().value(QStringLiteral("w1"), QStringLiteral("Pan"));
            const double expected = once.engine.renderedValues().value(QStringLiteral("w1"), QStringLiteral("Pan"));
            QVERIFY2(std::abs(shown - expected) < 1e-9,
                     qPrintable(QStringLiteral("at %1 ms: %2, expected %3").arg(ms).arg(shown).arg(expected)));
            // The transition runs from the fade's start to its target in the
            // fade's time, as the fade does.
            QVERIFY(std::abs(stepped.engine.ltpTransitionValue(0, QStringLiteral("w1"), QStringLiteral("Pan"), 1.0)
                             - ms / 1000.0) < 1e-9);
        }
    }

    // Cycles with no fade running on the clock walk no fade; a timed fade
    // published after them still moves with the clock, until it ends.
    void timedFadeRunsAfterIdleCycles()
    {
        ManualLightClock clock;
        clock.advance(999); // now 1000
        LightPatch patch;
        fillRig(patch);
        LightRenderEngine engine;
        engine.setClock(&clock);
        engine.setPatch(&patch);

        // This fade is not timed, so the two cycles have no fade to move with the clock. It stays
        // in the engine to show later that it was left alone.
        LightClipState still = playingClip(QStringLiteral("still"), 1, 1, {{QStringLiteral("w2::Pan"), 0.4}});
        still.autoFades.insert(QStringLiteral("w2::Pan"),
                               fadeOf(still.clipId, QStringLiteral("w2"), QStringLiteral("Pan"), 0.0, 0.4, 0.2, 0.5));
        engine.publishClipState(still);
        engine.render();
        engine.render();

        LightClipState timed = playingClip(QStringLiteral("t"), 2, 2, {{QStringLiteral("w1::Pan"), 1.0}});
        timed.fading = true;
        timed.phase = LightClipState::FadingIn;
        LightAutoFade fade = fadeOf(timed.clipId, QStringLiteral("w1"), QStringLiteral("Pan"), 0.0, 1.0, 0.0);
        fade.timed = true;
        fade.durationMs = 1000;
        fade.startedAtMs = 1000;
        timed.autoFades.insert(QStringLiteral("w1::Pan"), fade);
        engine.publishClipState(timed);
        const QString key = RenderKeys::fadeKey(timed.clipId, QStringLiteral("w1::Pan"));
        // Looks the fade up again on every call, so each check sees the state after the latest
        // cycle and not a copy taken earlier.
        const auto current = [&engine, &key] { return engine.autoFades().value(key).currentValue; };

        clock.advance(500);
        engine.render();
        QVERIFY(std::abs(current() - 0.5) < 1e-9);
        clock.advance(200);
        engine.render();
        QVERIFY(std::abs(current() - 0.7) < 1e-9);
        // 1500 ms after the start the fade is past its end: the value stops at 1.0 and the fade is
        // marked as done.
        clock.advance(800);
        engine.render();
        QCOMPARE(current(), 1.0);
        QVERIFY(engine.autoFades().value(key).done);
        // The clock has moved by 1500 ms and the untimed fade still has the 0.2 it was published
        // with.
        const double still02 = engine.autoFades().value(RenderKeys::fadeKey(still.clipId, QStringLiteral("w2::Pan"))).currentValue;
        QCOMPARE(still02, 0.2);

        // Published again from the start: it runs again.
        fade.startedAtMs = clock.nowMs();
        timed.autoFades.insert(QStringLiteral("w1::Pan"), fade);
        engine.publishClipState(timed);
        engine.render();
        clock.advance(250);
        engine.render();
        QVERIFY(std::abs(current() - 0.25) < 1e-9);
    }

    // A removed clip takes its intensity with it, but a parameter such as Pan stays where it was,
    // held by the track without an owner. The clip on track 3 is there to show that the release
    // reaches just the clip it names.
    void releasingAClipKeepsItsLtpValues()
    {
        LightPatch patch;
        fillRig(patch);
        LightRenderEngine engine;
        engine.setPatch(&patch);
        LightClipState c = playingClip(QStringLiteral("c"), 2, 1,
                                       {{QStringLiteral("w1::Dimmer"), 1.0}, {QStringLiteral("w1::Pan"), 0.4}});
        c.autoFades.insert(QStringLiteral("w1::Dimmer"),
                           fadeOf(c.clipId, QStringLiteral("w1"), QStringLiteral("Dimmer"), 0, 1.0, 1.0, 0.5));
        c.autoFades.insert(QStringLiteral("w1::Pan"),
                           fadeOf(c.clipId, QStringLiteral("w1"), QStringLiteral("Pan"), 0, 0.4, 0.4, 0.5));
        engine.publishClipState(c);
        LightClipState d = playingClip(QStringLiteral("d"), 3, 2, {{QStringLiteral("w2::Tilt"), 0.7}});
        d.autoFades.insert(QStringLiteral("w2::Tilt"),
                           fadeOf(d.clipId, QStringLiteral("w2"), QStringLiteral("Tilt"), 0, 0.7, 0.3, 0.5));
        engine.publishClipState(d);
        engine.render();
        QCOMPARE(engine.trackLtpValues().value(2).size(), 2);
        // Two transitions belong to track 2, for Dimmer and Pan, and one to track 3 for Tilt.
        QCOMPARE(engine.ltpTransitions().size(), 3);

        engine.removeClip(QStringLiteral("c"));
        const QHash<CueKey, TrackLtpValue> track2 = engine.trackLtpValues().value(2);
        QCOMPARE(track2.size(), 1);
        const TrackLtpValue pan = track2.value(CueKey(QStringLiteral("w1"), QStringLiteral("Pan")));
        QVERIFY(pan.ownerClipId.isEmpty());
        QVERIFY(pan.active);
        QCOMPARE(pan.currentValue, 0.4);
        // The value is kept but the movement is not: the transition of the removed clip ends with
        // it, so Pan stands still.
        QCOMPARE(engine.ltpTransitionValue(2, QStringLiteral("w1"), QStringLiteral("Pan"), 1.0), -1.0);
        QCOMPARE(engine.ltpTransitions().size(), 1); // the other clip's transition stays
        QVERIFY(engine.ltpTransitionValue(3, QStringLiteral("w2"), QStringLiteral("Tilt"), 1.0) >= 0.0);
        // The track still holds Pan on stage; the Dimmer went with its clip.
        QCOMPARE(engine.renderedValues().value(QStringLiteral("w1"), QStringLiteral("Pan")), 0.4);
        QCOMPARE(engine.renderedValues().value(QStringLiteral("w1"), QStringLiteral("Dimmer")), -1.0);

        // Releasing the track drops its table and its transitions together, though the clip on it
        // has not been removed.
        engine.releaseTrackLtpState(3);
        QVERIFY(!engine.trackLtpValues().contains(3));
        QVERIFY(engine.ltpTransitions().isEmpty());
    }

    // The second update spells the parameter differently but meets the same entry. The values and
    // the owner come from the later call, the play order is the higher of 5 and 3, and the class
    // and spelling remain those of the first call.
    void trackValueKeepsItsFirstClassAndHighestOrder()
    {
        LightRenderEngine engine;
        engine.updateTrackLtpValue(QStringLiteral("a"), 1, QStringLiteral("w1"), QStringLiteral("Pan"), 0.2, 0.5, 5,
                                   false);
        engine.updateTrackLtpValue(QStringLiteral("b"), 1, QStringLiteral("w1"), QStringLiteral("PAN"), 0.3, 0.6, 3,
                                   true);
        QCOMPARE(engine.trackLtpValues().value(1).size(), 1);
        const TrackLtpValue v = engine.trackLtpValues().value(1).cbegin().value();
        QCOMPARE(v.currentValue, 0.3);
        QCOMPARE(v.targetValue, 0.6);
        QCOMPARE(v.ownerClipId, QStringLiteral("b"));
        QCOMPARE(v.playOrder, quint64(5));
        QVERIFY(!v.intensityClass);
        QCOMPARE(v.parameter, QStringLiteral("Pan"));
    }

    // The progress is that of the fade that has come furthest, measured against the longest one.
    // With no fades there is nothing left to wait for, so it is 1.
    void autoFadeProgress()
    {
        LightRenderEngine engine;
        QCOMPARE(engine.longestAutoFadeMs(), qint64(0));
        QCOMPARE(engine.autoFadeProgress(), 1.0);

        LightClipState c = playingClip(QStringLiteral("c"), -1, 1, {});
        LightAutoFade in = fadeOf(c.clipId, QStringLiteral("w1"), QStringLiteral("Dimmer"), 0.0, 1.0, 0.5);
        in.fadeInMs = 1000;
        in.delayInMs = 500;
        in.durationMs = 1000;
        // Half of 1000 ms plus the delay of 500 is 1000, which is 0.5 of the longest fade's 2000
        // ms.
        in.delayMs = 500; // (1000 x 0.5 + 500) / 2000
        LightAutoFade out = fadeOf(c.clipId, QStringLiteral("w1"), QStringLiteral("Pan"), 1.0, 0.0, 0.25);
        out.fadeOutMs = 2000;
        // From 1.0 down to 0.25 is three quarters of the way: 1500 of 2000 ms gives 0.75, the
        // larger of the two results.
        out.durationMs = 2000; // 2000 x 0.75 / 2000
        // Finished and cancelled fades are left out. If either counted, its 9000 ms would become
        // the longest time and push the progress of the others down.
        LightAutoFade finished = fadeOf(c.clipId, QStringLiteral("w1"), QStringLiteral("Tilt"), 0, 1, 1);
        finished.fadeInMs = 9000;
        finished.durationMs = 9000;
        finished.done = true;
        LightAutoFade cancelled = finished;
        cancelled.done = false;
        cancelled.cancelled = true;
        c.autoFades = {{QStringLiteral("w1::Dimmer"), in},
                       {QStringLiteral("w1::Pan"), out},
                       {QStringLiteral("w1::Tilt"), finished},
                       {QStringLiteral("w1::Red"), cancelled}};
        engine.publishClipState(c);
        QCOMPARE(engine.longestAutoFadeMs(), qint64(2000));
        QCOMPARE(engine.autoFadeProgress(), 0.75);

        // Start equal to target counts as reached.
        LightAutoFade flat = fadeOf(c.clipId, QStringLiteral("w1"), QStringLiteral("Green"), 0.4, 0.4, 0.0);
        flat.durationMs = 2000;
        c.autoFades.insert(QStringLiteral("w1::Green"), flat);
        engine.publishClipState(c);
        QCOMPARE(engine.autoFadeProgress(), 1.0);
    }
};

ORV_TEST_MAIN(TestLightRenderFades)
#include "tst_lightrenderfades.moc"
