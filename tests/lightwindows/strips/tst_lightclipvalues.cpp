/*
 * Publishes clip states into a small rig, renders and checks which value wins for each fixture
 * parameter and who owns it. Stage ties a patch to an engine, and its rendered() publishes,
 * renders and returns the merge, because publishing alone only requests a cycle. The slots cover
 * the layers of the merge: clips by highest value or by play order, the track's master and memory,
 * automatic and manual fades, and the programmer on top. In a merged state, -1.0 from value()
 * means that nothing gives the parameter, which is different from a level of 0.
 */
#include "OrvTest.h"

#include "RenderRig.h"
#include "light/programmer/LightPalette.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/ProgrammerEntry.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/strips/LightTrack.h"

#include <QSignalSpy>

#include <algorithm>
#include <limits>
#include <numeric>

using namespace Orvalis::Light;

namespace {

const QString W1 = QStringLiteral("w1");
const QString W2 = QStringLiteral("w2");

// One line per merge key: value, owner, play order and merge mode; sorted,
// so two states compare as maps.
QStringList summary(const RenderedLightState &state)
{
    QStringList lines;
    // Seventeen significant digits tell any two different doubles apart, so even a rounding
    // difference between two merges shows up in the text.
    for (const RenderedLightValue &v : state.values)
        lines.append(QStringLiteral("%1 = %2 [%3] order %4 %5")
                         .arg(v.mergeKey())
                         .arg(v.finalValue, 0, 'g', 17)
                         .arg(v.clipId)
                         .arg(v.ltpOrder)
                         .arg(v.mergeMode));
    lines.sort();
    return lines;
}

// The value with the merge key of fixture and parameter; active false when
// there is none.
RenderedLightValue find(const RenderedLightState &state, const QString &fixture, const QString &parameter)
{
    // The key is built by the same class that makes it for a rendered value, so the test does not
    // depend on how a key is written. Unlike value(), this lookup also gives the owner, merge mode
    // and address.
    const QString key = RenderedLightValue::mergeKeyOf(fixture, parameter);
    for (const RenderedLightValue &v : state.values) {
        if (v.mergeKey() == key)
            return v;
    }
    RenderedLightValue none;
    none.active = false;
    return none;
}

// Takes the first argument of each recorded signal. The list is sorted so that a comparison does
// not depend on the order in which the keys were handled.
QStringList texts(const QSignalSpy &spy)
{
    QStringList list;
    for (const QList<QVariant> &arguments : spy)
        list.append(arguments.at(0).toString());
    list.sort();
    return list;
}

LightAutoFade fadeOf(const QString &clipId, const QString &fixture, const QString &parameter, double start,
                     double target, qint64 durationMs, qint64 delayMs)
{
    LightAutoFade fade;
    fade.clipId = clipId;
    fade.fixtureId = fixture;
    fade.parameter = parameter;
    // A new fade stands at its start value. Tests that need one under way set currentValue
    // themselves.
    fade.startValue = fade.currentValue = start;
    fade.targetValue = target;
    fade.durationMs = durationMs;
    fade.delayMs = delayMs;
    return fade;
}

ProgrammerEntry entryOf(const QString &fixture, const QString &parameter, const QString &type, double value)
{
    ProgrammerEntry entry;
    entry.fixtureUuid = fixture;
    // The name repeats the id and no address is set, so a channel found later in the merge must
    // come from the patch.
    entry.fixtureName = fixture;
    entry.parameterName = parameter;
    entry.parameterType = type;
    entry.normalizedValue = value;
    return entry;
}

// The rig with its own engine; tracks are added by the tests.
struct Stage
{
    // The patch is declared before the engine and is therefore destroyed after it, so the engine's
    // pointer to it stays valid for the engine's whole life.
    LightPatch patch;
    LightRenderEngine engine;

    Stage()
    {
        fillRig(patch);
        engine.setPatch(&patch);
    }
    RenderedLightState rendered(const LightClipState &state)
    {
        // Clips published earlier stay in the table, so the result includes them and not just this
        // state.
        engine.publishClipState(state);
        engine.render();
        return engine.mergedValues();
    }
};

} // namespace

// A slot ending in _data fills the rows for the slot of the same name without the suffix. That
// slot runs once per row and reads each column with QFETCH, so column names and types must agree
// in both.
class TestLightClipValues : public QObject
{
    Q_OBJECT
private slots:
    // Several clips on several tracks (HTP and LTP parameters, equal and
    // different play orders), remembered track values and the programmer:
    // the cycle merges the same values whatever order the clips came in.
    void mergeDoesNotDependOnPublishOrder()
    {
        LightTrack track0;
        track0.setIndex(0);
        LightTrack track1;
        track1.setIndex(1);
        track1.setLightMaster(0.6);
        // The programmer is shared by all permutations while a new Stage is built for each, so it
        // has its own patch and does not point into a Stage that is already gone.
        LightPatch programmerPatch;
        fillRig(programmerPatch);
        LightProgrammer programmer;
        programmer.setPatch(&programmerPatch);
        // The Dimmer override lies below what every clip gives, so it can win only by replacing
        // them. No clip gives Pan on w2, so that override has to add a value.
        programmer.setParameterImmediate(W1, QStringLiteral("Dimmer"), 0.05, QStringLiteral("test"));
        programmer.setParameterImmediate(W2, QStringLiteral("Pan"), 0.55, QStringLiteral("test"));

        // A and B share play order 3, C and E share 5, and D is the oldest with 1. The equal
        // orders are what would expose a merge that relies on the order of arrival.
        const QList<LightClipState> clips{
            playingClip(QStringLiteral("A"), 0, 3,
                        {{QStringLiteral("w1::Dimmer"), 0.5}, {QStringLiteral("w1::Pan"), 0.3},
                         {QStringLiteral("w2::Red"), 0.9}}),
            playingClip(QStringLiteral("B"), 1, 3,
                        {{QStringLiteral("w1::Dimmer"), 1.0}, {QStringLiteral("w1::Pan"), 0.6},
                         {QStringLiteral("w2::Dimmer"), 0.4}}),
            playingClip(QStringLiteral("C"), -1, 5,
                        {{QStringLiteral("w1::Pan"), 0.9}, {QStringLiteral("w2::Dimmer"), 0.4},
                         {QStringLiteral("w2::Tilt"), 0.2}}),
            playingClip(QStringLiteral("D"), 0, 1,
                        {{QStringLiteral("w2::Dimmer"), 0.4}, {QStringLiteral("w2::Tilt"), 0.7},
                         {QStringLiteral("bar::Red"), 0.5}}),
            playingClip(QStringLiteral("E"), 2, 5, {{QStringLiteral("w2::Tilt"), 0.8}, {QStringLiteral("bar::Green"), 0.1}}),
        };

        QList<int> order(clips.size());
        // next_permutation visits everything only from the sorted order, and it returns false when
        // it wraps around. Five clips give 120 rounds.
        std::iota(order.begin(), order.end(), 0);
        QStringList baseline;
        do {
            Stage stage;
            stage.engine.setLightTracks({&track0, &track1});
            stage.engine.setProgrammer(&programmer);
            // X and Y are not in the clip table, so their values count purely as track memory. The
            // last call gives running clip A a remembered Pan of 0.1, which must not show in the
            // result.
            stage.engine.updateTrackLtpValue(QStringLiteral("X"), 0, W1, QStringLiteral("Tilt"), 0.45, 0.45, 2, false);
            stage.engine.updateTrackLtpValue(QStringLiteral("Y"), 1, QStringLiteral("bar"), QStringLiteral("Red"), 0.8,
                                             0.8, 9, false);
            stage.engine.updateTrackLtpValue(QStringLiteral("A"), 0, W1, QStringLiteral("Pan"), 0.1, 0.1, 3, false);
            QSignalSpy errors(&stage.engine, &LightRenderEngine::renderError);
            for (int i : std::as_const(order))
                stage.engine.publishClipState(clips.at(i));
            stage.engine.render();
            QCOMPARE(errors.count(), 0);
            const RenderedLightState merged = stage.engine.mergedValues();
            const QStringList lines = summary(merged);
            // The first round sets the baseline and checks each winner by hand. Later rounds need
            // only the text comparison, which also covers owner, order and merge mode.
            if (baseline.isEmpty()) {
                baseline = lines;
                // The nine keys are Dimmer, Pan and Tilt on w1, Dimmer, Pan, Tilt and Red on w2,
                // and Red and Green on bar.
                QCOMPARE(merged.values.size(), 9);
                // A gives 0.5 and B gives 1.0 * 0.6 = 0.6, yet the result is 0.05, because the
                // programmer replaces the highest value instead of competing with it.
                const RenderedLightValue dimmer = find(merged, W1, QStringLiteral("Dimmer"));
                QCOMPARE(dimmer.finalValue, 0.05);
                QCOMPARE(dimmer.mergeMode, QStringLiteral("ProgrammerOverride"));
                QCOMPARE(merged.value(W1, QStringLiteral("Pan")), 0.9); // newest clip
                QCOMPARE(find(merged, W2, QStringLiteral("Tilt")).clipId, QStringLiteral("C")); // tie: first by id
                // B's 0.4 is scaled by its track to 0.24 and drops out. C and D tie at 0.4, and D
                // wins because clips are taken in play order and an equal value does not displace
                // the earlier one.
                QCOMPARE(find(merged, W2, QStringLiteral("Dimmer")).clipId, QStringLiteral("D")); // equal HTP: first
                QCOMPARE(find(merged, W2, QStringLiteral("Red")).clipId, QStringLiteral("A"));
                const RenderedLightValue tilt = find(merged, W1, QStringLiteral("Tilt"));
                QCOMPARE(tilt.finalValue, 0.45);
                // No running clip gives this value, so the remembered one has no owner.
                QVERIFY(tilt.clipId.isEmpty());
                // Track 1 at 0.6 over D's 0.5: (0.8 - 0.5) * 0.6 + 0.5.
                QCOMPARE(merged.value(QStringLiteral("bar"), QStringLiteral("Red")), 0.68);
            } else {
                QCOMPARE(lines, baseline);
            }
        } while (std::next_permutation(order.begin(), order.end()));
    }

    void programmerOnTop()
    {
        Stage stage;
        LightProgrammer programmer;
        ProgrammerEntry pan = entryOf(W1, QStringLiteral("Pan"), QStringLiteral("Pan"), 0.7);
        ProgrammerEntry dimmer = entryOf(W1, QStringLiteral("Dimmer"), QStringLiteral("Dimmer"), 0.3);
        const ProgrammerEntry tilt = entryOf(W1, QStringLiteral("Tilt"), QStringLiteral("Tilt"), 0.1);
        ProgrammerEntry ghost = entryOf(QStringLiteral("ghost"), QStringLiteral("Dimmer"), QStringLiteral("Dimmer"), 0.33);
        // The fixture is not in the patch, so this address and error are all that is known about
        // it and have to pass through the merge unchanged.
        ghost.universe = 3;
        ghost.coarseChannel = 40;
        ghost.error = QStringLiteral("not patched");
        programmer.replaceEntries({pan, dimmer, tilt, ghost});
        // An inactive entry must behave as if it were absent and let the clip's Tilt through.
        programmer.setEntryActive(W1, QStringLiteral("Tilt"), false);
        stage.engine.setProgrammer(&programmer);

        // Play order 50 is far above the clips in the other tests, to show that a recent clip does
        // not beat the programmer.
        const RenderedLightState merged = stage.rendered(playingClip(
            QStringLiteral("c"), -1, 50,
            {{QStringLiteral("w1::Pan"), 0.2}, {QStringLiteral("w1::Tilt"), 0.6}, {QStringLiteral("w1::Dimmer"), 0.9}}));

        const RenderedLightValue programmed = find(merged, W1, QStringLiteral("Pan"));
        QCOMPARE(programmed.finalValue, 0.7);
        QCOMPARE(programmed.mergeMode, QStringLiteral("ProgrammerOverride"));
        QCOMPARE(programmed.clipId, QStringLiteral("programmer"));
        QCOMPARE(programmed.sourceType, QStringLiteral("Programmer"));
        // The entry itself carried no channel; this one was resolved through the patch for w1.
        QCOMPARE(programmed.coarseChannel, 2);
        // Replaces a higher HTP value too.
        QCOMPARE(merged.value(W1, QStringLiteral("Dimmer")), 0.3);
        QCOMPARE(find(merged, W1, QStringLiteral("Tilt")).clipId, QStringLiteral("c"));
        QCOMPARE(merged.value(W1, QStringLiteral("Tilt")), 0.6);
        const RenderedLightValue unpatched = find(merged, QStringLiteral("ghost"), QStringLiteral("Dimmer"));
        QCOMPARE(unpatched.finalValue, 0.33);
        QCOMPARE(unpatched.universe, 3);
        QCOMPARE(unpatched.coarseChannel, 40);
        // The largest possible order keeps the value above any clip's play order. Unlike the
        // patched Pan, it has no clip id.
        QCOMPARE(unpatched.ltpOrder, std::numeric_limits<qint64>::max());
        QVERIFY(unpatched.clipId.isEmpty());
        QCOMPARE(unpatched.error, QStringLiteral("not patched"));
        QCOMPARE(unpatched.mergeMode, QStringLiteral("ProgrammerOverride"));
        // Playback alone does not hold the programmer's values.
        QCOMPARE(stage.engine.playbackValue(W1, QStringLiteral("Pan")), 0.2);

        // Blind mode takes effect in the next cycle, hence the explicit render. The clip's own
        // values return, and the unpatched entry, which had nothing beneath it, disappears.
        programmer.setBlindMode(true);
        stage.engine.render();
        const RenderedLightState blind = stage.engine.mergedValues();
        QCOMPARE(blind.value(W1, QStringLiteral("Pan")), 0.2);
        QCOMPARE(blind.value(W1, QStringLiteral("Dimmer")), 0.9);
        QCOMPARE(blind.value(QStringLiteral("ghost"), QStringLiteral("Dimmer")), -1.0);
    }

    void trackKeepsItsLastValue_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<double>("master");
        QTest::addColumn<bool>("lowerClip");
        QTest::addColumn<double>("pan");

        // A pan of -1.0 means that the track gives nothing at all. The lower clip is outside any
        // track and holds Pan at 0.1.
        QTest::newRow("on") << true << 1.0 << false << 0.3;
        QTest::newRow("off") << false << 1.0 << false << -1.0;
        // A master of 0 takes the remembered value out instead of pulling Pan to 0, so with a clip
        // beneath it that clip's 0.1 shows.
        QTest::newRow("master 0") << true << 0.0 << false << -1.0;
        QTest::newRow("master 0 over a clip") << true << 0.0 << true << 0.1;
        // With nothing beneath, the value is scaled from 0: 0.3 * 0.5 = 0.15.
        QTest::newRow("master 0.5") << true << 0.5 << false << 0.15;
        // (0.3 - 0.1) * 0.5 + 0.1
        QTest::newRow("master 0.5 over a clip") << true << 0.5 << true << 0.2;
    }
    void trackKeepsItsLastValue()
    {
        QFETCH(bool, on);
        QFETCH(double, master);
        QFETCH(bool, lowerClip);
        QFETCH(double, pan);

        Stage stage;
        LightTrack track;
        track.setIndex(0);
        stage.engine.setLightTracks({&track});
        stage.rendered(playingClip(QStringLiteral("c1"), 0, 2,
                                   {{QStringLiteral("w1::Pan"), 0.3}, {QStringLiteral("w1::Dimmer"), 0.8}}));
        // The removal renders by itself, so the merged values read next are already those without
        // the clip.
        stage.engine.removeClip(QStringLiteral("c1"));

        RenderedLightState merged = stage.engine.mergedValues();
        const RenderedLightValue kept = find(merged, W1, QStringLiteral("Pan"));
        QCOMPARE(kept.finalValue, 0.3);
        QVERIFY(kept.clipId.isEmpty());
        QCOMPARE(kept.sourceType, QStringLiteral("Track"));
        QCOMPARE(kept.trackIndex, 0);
        // After a removal the track keeps Pan but not Dimmer; otherwise a light would stay lit
        // with no clip behind it.
        QCOMPARE(merged.value(W1, QStringLiteral("Dimmer")), -1.0);

        // The switch and the master are set after the value has been remembered, so the rows test
        // how memory is used and not how it is stored.
        track.setOn(on);
        track.setLightMaster(master);
        // Play order 1 is older than the remembered clip's 2, so this clip lies beneath the
        // track's value.
        if (lowerClip)
            stage.engine.publishClipState(playingClip(QStringLiteral("low"), -1, 1, {{QStringLiteral("w1::Pan"), 0.1}}));
        stage.engine.render();
        merged = stage.engine.mergedValues();
        QCOMPARE(merged.value(W1, QStringLiteral("Pan")), pan);
    }

    void whichClipsGiveValues_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::addColumn<int>("phase");
        QTest::addColumn<double>("master");
        QTest::addColumn<bool>("gives");

        // Playing is not enough: the clip must also be in a started phase, not paused, and on a
        // track whose light master is above 0.
        QTest::newRow("holding") << false << int(LightClipState::Holding) << 1.0 << true;
        QTest::newRow("fading in") << false << int(LightClipState::FadingIn) << 1.0 << true;
        QTest::newRow("paused") << true << int(LightClipState::Holding) << 1.0 << false;
        QTest::newRow("released") << false << int(LightClipState::Released) << 1.0 << false;
        QTest::newRow("not started") << false << int(LightClipState::NotStarted) << 1.0 << false;
        QTest::newRow("light master 0") << false << int(LightClipState::Holding) << 0.0 << false;
    }
    void whichClipsGiveValues()
    {
        QFETCH(bool, paused);
        QFETCH(int, phase);
        QFETCH(double, master);
        QFETCH(bool, gives);

        Stage stage;
        LightTrack track;
        track.setIndex(0);
        track.setLightMaster(master);
        stage.engine.setLightTracks({&track});
        // Dimmer merges by highest value and Pan by latest, so each row covers both ways. That
        // makes the count either 2 or 0.
        LightClipState clip =
            playingClip(QStringLiteral("c"), 0, 1, {{QStringLiteral("w1::Dimmer"), 0.8}, {QStringLiteral("w1::Pan"), 0.8}});
        clip.paused = paused;
        clip.phase = phase;
        const RenderedLightState merged = stage.rendered(clip);
        // What the clip itself gives; a paused clip's values stay on stage
        // through its track's memory.
        const auto fromClip = std::count_if(merged.values.cbegin(), merged.values.cend(),
                                            [](const RenderedLightValue &v) { return v.clipId == QLatin1String("c"); });
        QCOMPARE(int(fromClip), gives ? 2 : 0);
        QCOMPARE(int(merged.values.size()), gives || paused ? 2 : 0);
    }

    void trackMasterScales()
    {
        Stage stage;
        LightTrack track;
        track.setIndex(0);
        track.setLightMaster(0.5);
        stage.engine.setLightTracks({&track});
        // Gives Pan something to blend from. It is on no track, so the master does not touch it.
        stage.engine.publishClipState(playingClip(QStringLiteral("under"), -1, 1, {{QStringLiteral("w1::Pan"), 0.2}}));
        const RenderedLightState merged = stage.rendered(playingClip(
            QStringLiteral("c"), 0, 2, {{QStringLiteral("w1::Dimmer"), 0.8}, {QStringLiteral("w1::Pan"), 0.8}}));

        const RenderedLightValue dimmer = find(merged, W1, QStringLiteral("Dimmer"));
        // An intensity is scaled towards 0 and ignores what lies beneath: 0.8 * 0.5 = 0.4, which
        // is 102 of 255.
        QCOMPARE(dimmer.finalValue, 0.4);
        QVERIFY(dimmer.trackMasterScaled);
        QCOMPARE(dimmer.dmx8Value, 102);
        const RenderedLightValue pan = find(merged, W1, QStringLiteral("Pan"));
        // Pan blends from the value beneath rather than from 0: (0.8 - 0.2) * 0.5 + 0.2 = 0.5. The
        // upper clip remains the owner of the blended value.
        QCOMPARE(pan.finalValue, 0.5);
        QCOMPARE(pan.clipId, QStringLiteral("c"));
    }

    void unresolvableKeyIsReported()
    {
        Stage stage;
        QStringList expected;
        // One pair has an unknown fixture and the other a parameter that w1 does not have. The
        // expected texts are taken from the patch, so its wording can change without breaking this
        // test.
        for (const auto &[fixture, parameter] : {std::pair{"ghost", "Dimmer"}, std::pair{"w1", "Zoom"}}) {
            ResolvedParameter resolution;
            QVERIFY(!stage.patch.resolveParameter(QString::fromLatin1(fixture), QString::fromLatin1(parameter),
                                                  &resolution));
            // Guards the comparison below, which would mean little if the texts were empty.
            QVERIFY(!resolution.error.isEmpty());
            expected.append(resolution.error);
        }
        expected.sort();
        QSignalSpy errors(&stage.engine, &LightRenderEngine::renderError);
        const RenderedLightState merged = stage.rendered(playingClip(
            QStringLiteral("c"), -1, 1,
            {{QStringLiteral("ghost::Dimmer"), 0.5}, {QStringLiteral("w1::Zoom"), 0.5}, {QStringLiteral("w1::Dimmer"), 0.7}}));
        // One cycle reports each bad key exactly once, and the good key of the same clip is still
        // rendered.
        QCOMPARE(texts(errors), expected);
        QCOMPARE(merged.values.size(), 1);
        QCOMPARE(merged.value(W1, QStringLiteral("Dimmer")), 0.7);
    }

    void paletteCue_data()
    {
        QTest::addColumn<bool>("withManager");
        QTest::addColumn<QString>("paletteId");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<double>("dimmer");

        // An unknown palette id gives no value and no error, while an engine without a palette
        // manager reports one. The message is compared as text.
        QTest::newRow("palette") << true << QStringLiteral("p1") << QStringList() << 0.6;
        QTest::newRow("unknown palette") << true << QStringLiteral("nope") << QStringList() << -1.0;
        QTest::newRow("no palette manager")
            << false << QStringLiteral("p1") << QStringList{QStringLiteral("Palette manager indisponible")} << -1.0;
    }
    void paletteCue()
    {
        QFETCH(bool, withManager);
        QFETCH(QString, paletteId);
        QFETCH(QStringList, errors);
        QFETCH(double, dimmer);

        LightPaletteManager palettes;
        LightPalette palette;
        palette.uuid = QStringLiteral("p1");
        LightPaletteEntry entry;
        entry.fixtureUuid = W1;
        entry.parameterName = QStringLiteral("Dimmer");
        entry.normalizedValue = 0.6;
        palette.entries.append(entry);
        entry.parameterName = QStringLiteral("Pan");
        // The entry object is reused, so it is still on w1 with value 0.6. Being inactive, its Pan
        // must stay out of the merge.
        entry.active = false;
        palette.entries.append(entry);
        QVERIFY(palettes.addPalette(palette));

        Stage stage;
        if (withManager)
            stage.engine.setPaletteManager(&palettes);
        // The clip has no cue values of its own, so whatever appears in the merge can have come
        // only from the linked palette.
        LightClipState clip = playingClip(QStringLiteral("c"), -1, 1, {});
        clip.cueSource = 1;
        clip.linkedPaletteId = paletteId;
        QSignalSpy spy(&stage.engine, &LightRenderEngine::renderError);
        const RenderedLightState merged = stage.rendered(clip);
        QCOMPARE(texts(spy), errors);
        QCOMPARE(merged.value(W1, QStringLiteral("Dimmer")), dimmer);
        QCOMPARE(merged.value(W1, QStringLiteral("Pan")), -1.0);
    }

    void automaticFadeGivesItsCurrentValue_data()
    {
        QTest::addColumn<bool>("done");
        QTest::newRow("running") << false;
        QTest::newRow("done") << true;
    }
    void automaticFadeGivesItsCurrentValue()
    {
        QFETCH(bool, done);
        Stage stage;
        LightClipState clip = playingClip(QStringLiteral("c"), -1, 1, {{QStringLiteral("w1::Dimmer"), 0.9}});
        LightAutoFade fade = fadeOf(QStringLiteral("c"), W1, QStringLiteral("Dimmer"), 0.0, 0.9, 1000, 0);
        // 0.35 is neither the start nor the target, so the result shows which of the three the
        // merge reads. A finished fade gives it too: done does not make the value jump to 0.9.
        fade.currentValue = 0.35;
        fade.done = done;
        clip.autoFades.insert(QStringLiteral("w1::Dimmer"), fade);
        const RenderedLightValue v = find(stage.rendered(clip), W1, QStringLiteral("Dimmer"));
        QCOMPARE(v.finalValue, 0.35);
        QCOMPARE(v.targetValue, 0.9);
    }

    // The engine keeps its own fade table when a caller holds a copy of it
    // and a later cycle or removal would otherwise copy it apart.
    void heldFadeTableCopyChangesNothing()
    {
        Stage stage;
        LightClipState clip = playingClip(QStringLiteral("c"), -1, 1, {{QStringLiteral("w1::Dimmer"), 0.9}});
        LightAutoFade fade = fadeOf(QStringLiteral("c"), W1, QStringLiteral("Dimmer"), 0.0, 0.9, 1000, 0);
        fade.currentValue = 0.3;
        clip.autoFades.insert(QStringLiteral("w1::Dimmer"), fade);
        QCOMPARE(stage.rendered(clip).value(W1, QStringLiteral("Dimmer")), 0.3);
        {
            // QHash is implicitly shared, so this copy uses the same elements until one side is
            // accessed for writing, and that side then gets its own. Pointers into the elements
            // taken before the split would from then on belong to the other side.
            QHash<QString, LightAutoFade> held = stage.engine.autoFades();
            stage.engine.render();
            // Goes through the removal path without anything to remove, while the table is still
            // shared.
            stage.engine.removeClip(QStringLiteral("unknown"));
            // Writing through the copy must not reach the engine, so the next cycle still gives
            // 0.3 and not 0.9.
            held[QStringLiteral("c/w1::Dimmer")].currentValue = 0.9;
            stage.engine.render();
            QCOMPARE(stage.engine.mergedValues().value(W1, QStringLiteral("Dimmer")), 0.3);
        }
        stage.engine.render(); // the copy is gone: nothing may point into it
        QCOMPARE(stage.engine.mergedValues().value(W1, QStringLiteral("Dimmer")), 0.3);
    }

    // A clip whose intensity goes down shows the new level in the cycle that
    // renders it: its track's memory of the previous cycle must not win the
    // highest-takes-precedence merge (nothing may render again soon).
    void loweredClipShowsAtOnce()
    {
        Stage stage;
        stage.rendered(playingClip(QStringLiteral("c"), 0, 1, {{QStringLiteral("w1::Dimmer"), 1.0}}));
        // Index 0 of universe 1 is the first channel, which carries the w1 Dimmer. The casts keep
        // the comparison unsigned, since 255 and 128 do not fit a signed 8-bit value.
        QCOMPARE(quint8(stage.engine.frame(1).data.at(0)), quint8(255));
        stage.rendered(playingClip(QStringLiteral("c"), 0, 2, {{QStringLiteral("w1::Dimmer"), 0.5}}));
        // 0.5 * 255 is 127.5, which rounds up to 128. A remembered 1.0 from the first cycle would
        // have left 255 here.
        QCOMPARE(quint8(stage.engine.frame(1).data.at(0)), quint8(128));
    }

    // While running up, a key is written only through a manual fade or a
    // track transition.
    void manualStrokeHoldsBackDirectWrites()
    {
        Stage stage;
        // The three keys take three routes: Dimmer has a manual fade, Pan has a track transition,
        // and Red has neither and must be held back.
        stage.engine.publishClipState(playingClip(
            QStringLiteral("in"), 0, 2,
            {{QStringLiteral("w2::Dimmer"), 0.6}, {QStringLiteral("w2::Pan"), 0.4}, {QStringLiteral("w2::Red"), 0.9}}));
        stage.engine.publishClipState(playingClip(QStringLiteral("free"), -1, 3, {{QStringLiteral("w2::Tilt"), 0.3}}));
        LtpTransition transition;
        transition.trackIndex = 0;
        transition.fixtureId = W2;
        transition.parameter = QStringLiteral("Pan");
        transition.startValue = 0.1;
        transition.targetValue = 0.4;
        // Makes the transition follow the slider instead of the time.
        transition.sliderDriven = 1;
        stage.engine.registerLtpTransition(transition);
        // The In slider stands at 0.5 and the clip is not listed as outgoing, so that slider
        // drives both of its keys.
        stage.engine.setManualStrokeForTesting(
            true, 0.5, 0.0,
            {{QStringLiteral("in/w2::Dimmer"), fadeOf(QStringLiteral("in"), W2, QStringLiteral("Dimmer"), 0.0, 0.6, 1000, 0)}},
            {});
        stage.engine.render();

        const RenderedLightState merged = stage.engine.mergedValues();
        QStringList fromClip;
        for (const RenderedLightValue &v : merged.values) {
            if (v.clipId == QLatin1String("in"))
                fromClip << v.parameterName;
        }
        fromClip.sort();
        QCOMPARE(fromClip, (QStringList{QStringLiteral("Dimmer"), QStringLiteral("Pan")}));
        // Halfway from 0.0 to 0.6 is 0.3. Pan goes from 0.1 to 0.4 and stands at 0.1 + 0.3 * 0.5 =
        // 0.25.
        QCOMPARE(merged.value(W2, QStringLiteral("Dimmer")), 0.3);
        QCOMPARE(merged.value(W2, QStringLiteral("Pan")), 0.25);
    }

    // Outgoing clip, Out slider against a longest manual fade of 2000 ms
    // (the Tilt fade), Dimmer fading 0.8 -> 0.2 over 1000 ms.
    void manualProgress_data()
    {
        QTest::addColumn<double>("outSlider");
        QTest::addColumn<qint64>("delay");
        QTest::addColumn<double>("applied");
        QTest::addColumn<double>("takeover");
        QTest::addColumn<double>("progress"); // -1: done, settled and dropped
        QTest::addColumn<double>("dimmer");

        // The slider covers the longest fade, so 0.5 stands for 1000 of 2000 ms. That is the whole
        // Dimmer fade, which ends at 0.2.
        QTest::newRow("no delay") << 0.5 << qint64(0) << 0.0 << -1.0 << -1.0 << 0.2;
        // 1000 ms less the delay of 500 leaves 500 of 1000 ms, so progress is 0.5 and the level is
        // 0.8 - 0.6 * 0.5 = 0.5.
        QTest::newRow("500 ms delay") << 0.5 << qint64(500) << 0.0 << -1.0 << 0.5 << 0.5;
        // 1999.8 ms less 500 is past the fade's 1000 ms, so it is finished although the slider has
        // not quite reached the end.
        QTest::newRow("slider 0.9999") << 0.9999 << qint64(500) << 0.0 << -1.0 << -1.0 << 0.2;
        // The slider gives 0.5, but 0.6 has been applied before and progress does not go back: 0.8
        // - 0.6 * 0.6 = 0.44.
        QTest::newRow("applied holds") << 0.5 << qint64(500) << 0.6 << -1.0 << 0.6 << 0.44;
        // A takeover progress of 0.7 is ahead of the slider's 0.5 and is used instead: 0.8 - 0.6 *
        // 0.7 = 0.38. The -1.0 in the other rows stands for no takeover.
        QTest::newRow("takeover") << 0.5 << qint64(500) << 0.0 << 0.7 << 0.7 << 0.38;
        QTest::newRow("slider 0") << 0.0 << qint64(0) << 0.0 << -1.0 << 0.0 << 0.8;
    }
    void manualProgress()
    {
        QFETCH(double, outSlider);
        QFETCH(qint64, delay);
        QFETCH(double, applied);
        QFETCH(double, takeover);
        QFETCH(double, progress);
        QFETCH(double, dimmer);

        Stage stage;
        stage.engine.publishClipState(
            playingClip(QStringLiteral("out"), 0, 1, {{QStringLiteral("w1::Dimmer"), 0.2}, {QStringLiteral("w1::Tilt"), 1.0}}));
        LightAutoFade fade = fadeOf(QStringLiteral("out"), W1, QStringLiteral("Dimmer"), 0.8, 0.2, 1000, delay);
        fade.appliedProgress = applied;
        fade.takeoverProgress = takeover;
        const QString key = QStringLiteral("out/w1::Dimmer");
        // Being in this set is what makes the clip follow the Out slider.
        const QSet<QString> outgoing{QStringLiteral("out")};
        // The In slider at 0.1 would give other values.
        stage.engine.setManualStrokeForTesting(
            true, 0.1, outSlider,
            {{key, fade}, {QStringLiteral("out/w1::Tilt"), fadeOf(QStringLiteral("out"), W1, QStringLiteral("Tilt"), 0.0, 1.0, 2000, 0)}},
            outgoing);
        stage.engine.render();

        QCOMPARE(stage.engine.mergedValues().value(W1, QStringLiteral("Dimmer")), dimmer);
        // A finished fade leaves the manual table, so there is no stored progress to compare. The
        // merged value checked just above still shows its target.
        if (progress < 0.0) {
            QVERIFY(!stage.engine.manualFades().contains(key));
            return;
        }
        LightAutoFade stored = stage.engine.manualFades().value(key);
        QCOMPARE(stored.progress, progress);
        // The applied progress is stored with the fade, and it is what the second render below
        // relies on to hold its position.
        QCOMPARE(stored.appliedProgress, stored.progress);
        QCOMPARE(stored.currentValue, dimmer);
        QVERIFY(!stored.done && !stored.settled);

        // A lower slider later in the stroke does not move it back.
        stage.engine.setManualStrokeForTesting(true, 0.1, outSlider / 2.0, stage.engine.manualFades(), outgoing);
        stage.engine.render();
        stored = stage.engine.manualFades().value(key);
        QCOMPARE(stored.progress, progress);
        QCOMPARE(stage.engine.mergedValues().value(W1, QStringLiteral("Dimmer")), dimmer);
    }

    void underlyingValue()
    {
        Stage stage;
        // c1 is newer than c2 and wins Pan, while Tilt belongs to c1 alone. Leaving c1 out
        // therefore has a fallback for one parameter and none for the other.
        stage.engine.publishClipState(playingClip(QStringLiteral("c1"), -1, 2,
                                                  {{QStringLiteral("w1::Pan"), 0.2}, {QStringLiteral("w1::Tilt"), 0.4}}));
        stage.engine.publishClipState(playingClip(QStringLiteral("c2"), -1, 1, {{QStringLiteral("w1::Pan"), 0.6}}));
        // Nothing rendered yet: from the other clips, else 0.
        QCOMPARE(stage.engine.underlyingValue(W1, QStringLiteral("Pan"), QStringLiteral("c1")), 0.6);
        QCOMPARE(stage.engine.underlyingValue(W1, QStringLiteral("Tilt"), QStringLiteral("c1")), 0.0);

        stage.engine.render();
        QCOMPARE(stage.engine.mergedValues().value(W1, QStringLiteral("Pan")), 0.2);
        // The merged Pan belongs to c1, the clip to be left out, so its 0.2 cannot be used and the
        // answer comes from c2. Leaving c2 out keeps the merged 0.2.
        QCOMPARE(stage.engine.underlyingValue(W1, QStringLiteral("Pan"), QStringLiteral("c1")), 0.6);
        QCOMPARE(stage.engine.underlyingValue(W1, QStringLiteral("Pan"), QStringLiteral("c2")), 0.2);

        LightProgrammer programmer;
        programmer.replaceEntries({entryOf(W1, QStringLiteral("Pan"), QStringLiteral("Pan"), 0.7)});
        stage.engine.setProgrammer(&programmer);
        // The programmer counts at once, without another render, and goes before both clips.
        QCOMPARE(stage.engine.underlyingValue(W1, QStringLiteral("Pan"), QStringLiteral("c1")), 0.7);
        // The parameter name matches regardless of case here, and naming the programmer as the one
        // to leave out does not take its value away.
        QCOMPARE(stage.engine.underlyingValue(W1, QStringLiteral("pan"), QStringLiteral("programmer")), 0.7);
    }

    void trackValues()
    {
        Stage stage;
        LightClipState clip = playingClip(QStringLiteral("c1"), 2, 1,
                                          {{QStringLiteral("w1::Dimmer"), 0.9}, {QStringLiteral("w1::Pan"), 0.4}});
        LightAutoFade fade = fadeOf(QStringLiteral("c1"), W1, QStringLiteral("Dimmer"), 0.0, 0.9, 1000, 0);
        // The track must report where the fade stands, 0.3, and not the cue's 0.9. Pan has no fade
        // and reports its cue value.
        fade.currentValue = 0.3;
        fade.trackText = QStringLiteral("2");
        clip.autoFades.insert(QStringLiteral("w1::Dimmer"), fade);
        stage.engine.publishClipState(clip);
        stage.engine.publishClipState(playingClip(QStringLiteral("other"), 3, 2, {{QStringLiteral("w1::Tilt"), 0.5}}));
        // On the same track but paused, so its Pan must not be listed.
        LightClipState paused = playingClip(QStringLiteral("paused"), 2, 3, {{QStringLiteral("w2::Pan"), 0.1}});
        paused.paused = true;
        stage.engine.publishClipState(paused);

        QStringList listed;
        // No render has run, so the list comes from the clip table itself. Clips on other tracks
        // are left out.
        for (const LightTrackContribution &v : stage.engine.trackValues(2))
            listed.append(QStringLiteral("%1::%2 = %3 [%4]").arg(v.fixtureId, v.parameter).arg(v.value).arg(v.clipId));
        listed.sort();
        QCOMPARE(listed, (QStringList{QStringLiteral("w1::Dimmer = 0.3 [c1]"), QStringLiteral("w1::Pan = 0.4 [c1]")}));
    }
};

ORV_TEST_MAIN(TestLightClipValues)
#include "tst_lightclipvalues.moc"
