// Every DMX value of a rich rig, against a table written by hand: three
// fixture types (a wash with 16-bit pan, an LED bar under a virtual dimmer,
// a 16-bit dimmer), a group, HTP and LTP channels, two tracks merging, a
// fade half way, the programmer, overrides and a highlight. The full and
// the partial cycle must both give it, before and after a fade step.

#include "OrvTest.h"

#include "FakeLightTrack.h"
#include "RenderRig.h"
#include "RenderTestHelpers.h"
#include "light/model/FixtureGroupManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/render/DmxOutputOverride.h"
#include "light/render/LightAutoFade.h"
#include "light/render/LightHighlight.h"
#include "light/render/LightRenderEngine.h"

#include <QLoggingCategory>

using namespace Orvalis::Light;

namespace {

// "dim": one 16-bit Dimmer, coarse 1, fine 2.
FixtureDefinition dimmerDefinition()
{
    return FixtureDefinition::fromJson(parse(R"({
      'id': 'acme::dim16', 'manufacturer': 'Acme', 'model': 'Dim16',
      'modes': [{'name': '2ch', 'footprint': 2, 'channels': [{'channelIndex': 1}, {'channelIndex': 2}],
                 'parameters': [{'type': 'Dimmer', 'name': 'Dimmer', 'coarseChannel': 1,
                                 'fineChannel': 2, 'resolution': 16}]}]})"));
}

// (universe, channel) -> value of every channel that is not 0.
using Wire = QMap<QPair<int, int>, int>;

Wire wireOf(const LightRenderEngine &engine)
{
    Wire wire;
    const QHash<int, DmxUniverse> universes = engine.universes();
    for (auto it = universes.constBegin(); it != universes.constEnd(); ++it) {
        for (int c = 1; c <= 512; ++c) {
            if (it->channel(c) != 0)
                wire.insert({it.key(), c}, it->channel(c));
        }
    }
    return wire;
}

QString describe(const Wire &wire)
{
    QStringList parts;
    for (auto it = wire.constBegin(); it != wire.constEnd(); ++it)
        parts << QStringLiteral("%1/%2=%3").arg(it.key().first).arg(it.key().second).arg(it.value());
    return parts.join(QLatin1Char(' '));
}

LightAutoFade fadeOf(const QString &clipId, const QString &fixture, const QString &parameter, double start,
                     double target, double progress, quint64 playOrder)
{
    LightAutoFade fade;
    fade.fixtureId = fixture;
    fade.parameter = parameter;
    fade.startValue = fade.initialStart = start;
    fade.targetValue = target;
    fade.progress = fade.appliedProgress = progress;
    fade.currentValue = fade.initialCurrent = start + (target - start) * progress;
    fade.durationMs = fade.fadeInMs = 2000;
    fade.playOrder = playOrder;
    fade.clipId = clipId;
    fade.trackText = s("1");
    fade.origin = s("Auto");
    return fade;
}

// Every field of the records but the time stamp, one line each.
QStringList recordsOf(const QList<RenderedLightValue> &values)
{
    QStringList lines;
    for (const RenderedLightValue &v : values)
        lines << QStringList{v.fixtureUuid, QString::number(v.fixtureNumber), v.fixtureName, v.parameterName,
                             v.parameterType, QString::number(v.targetValue), QString::number(v.requestedValue),
                             QString::number(v.fadeLevel), QString::number(v.trackMaster),
                             QString::number(v.finalValue), QString::number(v.universe),
                             QString::number(v.coarseChannel), QString::number(v.fineChannel),
                             QString::number(v.is16Bit), QString::number(v.dmx8Value),
                             QString::number(v.dmx16Value), v.sourceType, v.sourceName, v.sourceId, v.sourceDetail,
                             v.trackId, v.trackName, QString::number(v.trackIndex), v.clipId, v.clipName, v.cueId,
                             v.cueName, v.paletteId, v.paletteName, v.mergeMode, QString::number(v.htp),
                             QString::number(v.ltp), QString::number(v.htpReplaced),
                             QString::number(v.trackMasterScaled), QString::number(v.grandMasterScaled),
                             QString::number(v.blackoutActive), QString::number(v.ltpOrder),
                             QString::number(v.active), v.error}
                     .join(QLatin1Char('|'));
    return lines;
}

// The rig, its tracks, programmer and clips, wired as the program does.
struct Rig
{
    LightPatch patch;
    LightProgrammer programmer;
    FakeLightTrack track0{0};
    FakeLightTrack track1{1};
    LightRenderEngine engine;
    LightClipState fading;

    explicit Rig(bool partial)
    {
        patch.insertFixture(rigFixture(s("w1"), washDefinition(), 1, 1, 1));
        patch.insertFixture(rigFixture(s("w2"), washDefinition(), 2, 1, 11));
        patch.insertFixture(rigFixture(s("bar"), ledBarDefinition(), 3, 2, 1));
        patch.insertFixture(rigFixture(s("bar2"), ledBarDefinition(), 4, 2, 4));
        patch.insertFixture(rigFixture(s("dim"), dimmerDefinition(), 5, 1, 31));
        const QString bars = patch.groupManager()->createGroup(s("Bars"), s("red"), 1, QString());
        patch.groupManager()->addFixtureToGroup(bars, s("bar"));
        patch.groupManager()->addFixtureToGroup(bars, s("bar2"));

        engine.setPartialCyclesEnabled(partial);
        engine.setPatch(&patch);
        programmer.setPatch(&patch);
        programmer.setFadeMs(0);
        engine.setProgrammer(&programmer);
        engine.setOutputOverride(DmxOutputOverride::instance());
        engine.setLightTracks(QList<FakeLightTrack *>{&track0, &track1});
        track1.set(0.5, true);

        // Track 0, first: HTP dimmers, LTP pan and colours, a virtual dimmer.
        engine.publishClipState(playingClip(s("a"), 0, 1,
                                            {{s("w1::Dimmer"), 0.6},
                                             {s("w1::Pan"), 0.25},
                                             {s("w1::Red"), 1.0},
                                             {s("bar::Dimmer"), 0.5},
                                             {s("bar::Red"), 0.8},
                                             {s("bar2::Green"), 1.0},
                                             {s("dim::Dimmer"), 0.75}}));
        // Track 1 at half, later: its HTP dimmer is below, its LTP red wins.
        engine.publishClipState(playingClip(s("b"), 1, 2,
                                            {{s("w1::Dimmer"), 0.8},
                                             {s("w1::Red"), 0.2},
                                             {s("w2::Dimmer"), 0.4},
                                             {s("w2::Blue"), 0.6}}));
        // Track 0, latest, fading in half way: green from 0 to 0.8, the
        // second wash's dimmer from 0.2 to 1.
        fading = playingClip(s("c"), 0, 3, {{s("w1::Green"), 0.8}, {s("w2::Dimmer"), 1.0}});
        fading.phase = LightClipState::FadingIn;
        fading.fading = true;
        fading.fadeValue = 0.5;
        fading.autoFades.insert(s("w1::Green"), fadeOf(s("c"), s("w1"), s("Green"), 0.0, 0.8, 0.5, 3));
        fading.autoFades.insert(s("w2::Dimmer"), fadeOf(s("c"), s("w2"), s("Dimmer"), 0.2, 1.0, 0.5, 3));
        engine.publishClipState(fading);

        // Programmer: a tilt, and the bars' blue through their group.
        programmer.setParameterImmediate(s("w2"), s("Tilt"), 0.25, s("test"));
        programmer.setGroupParameter(bars, s("Blue"), 1.0, s("test"));
        // A manual override on a free channel and over w2's red; a highlight
        // of the dimmer fixture.
        DmxOutputOverride::instance()->setManualChannel(1, 40, 77);
        DmxOutputOverride::instance()->setManualChannel(1, 15, 9);
        writeHighlight(patch, {s("dim")}, 50, *DmxOutputOverride::instance(), s("Highlight"));
    }

    // The fading clip moved on to the progress.
    void step(double progress)
    {
        for (auto it = fading.autoFades.begin(); it != fading.autoFades.end(); ++it) {
            it->progress = it->appliedProgress = progress;
            it->currentValue = it->startValue + (it->targetValue - it->startValue) * progress;
        }
        engine.publishClipState(fading);
        engine.render();
    }
};

// By hand: w1 at 1/1.., w2 at 1/11.., dim at 1/31-32, bar at 2/1-3, bar2
// at 2/4-6. Track 1 at half scales its intensities by 0.5 and moves its
// LTP values half way from what lies beneath.
Wire expectedAtHalf()
{
    return {
        {{1, 1}, 153}, // w1 Dimmer: HTP of 0.6 (track 0) and 0.8 x 0.5 (track 1)
        {{1, 2}, 64}, // w1 Pan 0.25 as 16 bits 0x4000: coarse 64, fine 0
        {{1, 5}, 153}, // w1 Red LTP: track 1 later, half way from 1.0 to 0.2 = 0.6
        {{1, 6}, 102}, // w1 Green: half way up to 0.8 = 0.4
        {{1, 11}, 153}, // w2 Dimmer: HTP of 0.4 x 0.5 and the fade half way from 0.2 to 1 = 0.6
        {{1, 14}, 64}, // w2 Tilt: programmer 0.25
        {{1, 15}, 9}, // w2 Red: manual override only
        {{1, 17}, 77}, // w2 Blue: 0.6 at half from nothing beneath = 0.3
        {{1, 31}, 128}, // dim: highlight at 50 %, coarse
        {{1, 32}, 0}, // dim fine: removed below
        {{1, 40}, 77}, // manual override on a free channel
        {{2, 1}, 102}, // bar Red 0.8 under its virtual dimmer 0.5 = 0.4
        {{2, 3}, 128}, // bar Blue: programmer 1.0 through the group, under the dimmer 0.5
        {{2, 5}, 255}, // bar2 Green: no virtual dimmer value, full
        {{2, 6}, 255}, // bar2 Blue: programmer through the group
    };
}

} // namespace

class TestLightRenderRig : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false")); }

    void everyValueOfTheRig_data()
    {
        QTest::addColumn<bool>("partial");
        QTest::newRow("full cycles") << false;
        QTest::newRow("partial cycles") << true;
    }
    void everyValueOfTheRig()
    {
        QFETCH(bool, partial);
        OverrideGuard guard;
        Rig rig(partial);
        rig.engine.render();
        Wire expected = expectedAtHalf();
        expected.remove({1, 32});
        QCOMPARE(describe(wireOf(rig.engine)), describe(expected));
        QCOMPARE(rig.engine.renderedValues().value(s("bar"), s("Red")), 0.4);
        QCOMPARE(rig.engine.renderedValues().value(s("w1"), s("Pan")), 0.25);

        // The fade moves on to three quarters, then back: only its channels move.
        rig.step(0.75);
        expected[{1, 6}] = 153; // 0.6
        expected[{1, 11}] = 204; // 0.8
        QCOMPARE(describe(wireOf(rig.engine)), describe(expected));
        rig.step(0.5);
        expected[{1, 6}] = 102;
        expected[{1, 11}] = 153;
        QCOMPARE(describe(wireOf(rig.engine)), describe(expected));

        // The override gone, w2's red shows again: nothing drives it.
        DmxOutputOverride::instance()->clearChannel(1, 15);
        rig.engine.render();
        expected.remove({1, 15});
        QCOMPARE(describe(wireOf(rig.engine)), describe(expected));
    }

    // What the cycle keeps from one cycle to the next (plans of the
    // programmer's entries and of the clips' keys) follows every change.
    void keptPlansFollowChanges_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<QList<int>>("channels"); // universe 1
        QTest::addColumn<QList<int>>("values");
        QTest::newRow("patch moves the second wash") << 0 << QList<int>{14, 24, 21, 27} << QList<int>{0, 64, 153, 77};
        QTest::newRow("programmer value changes") << 1 << QList<int>{14} << QList<int>{128};
        QTest::newRow("programmer entry goes") << 2 << QList<int>{14} << QList<int>{0};
        QTest::newRow("clip again, equal values in a table of its own") << 3 << QList<int>{1, 2, 5} << QList<int>{153, 64, 153};
        QTest::newRow("clip again, one value changed") << 4 << QList<int>{1, 2, 5} << QList<int>{153, 128, 153};
    }
    void keptPlansFollowChanges()
    {
        QFETCH(int, change);
        QFETCH(QList<int>, channels);
        QFETCH(QList<int>, values);
        OverrideGuard guard;
        Rig rig(true);
        rig.engine.render();
        rig.engine.render(); // the plans are kept from here
        LightClipState first = rig.engine.clipStates().first();
        QCOMPARE(first.clipId, s("a"));
        QHash<QString, double> own;
        for (auto it = first.cueValues.cbegin(); it != first.cueValues.cend(); ++it)
            own.insert(it.key(), it.value());
        switch (change) {
        case 0:
            QVERIFY(rig.patch.updateFixture(s("w2"), s("w2"), 0, 1, 21, true));
            break;
        case 1:
            rig.programmer.setParameterImmediate(s("w2"), s("Tilt"), 0.5, s("test"));
            break;
        case 2:
            rig.programmer.removeEntry(s("w2"), s("Tilt"));
            break;
        case 3:
        case 4:
            if (change == 4)
                own.insert(s("w1::Pan"), 0.5);
            first.cueValues = own;
            rig.engine.publishClipState(first);
            break;
        }
        rig.engine.render();
        const DmxUniverse u1 = rig.engine.universe(1);
        for (qsizetype i = 0; i < channels.size(); ++i)
            QVERIFY2(int(u1.channel(channels.at(i))) == values.at(i),
                     qPrintable(QStringLiteral("channel %1: %2").arg(channels.at(i)).arg(u1.channel(channels.at(i)))));
    }

    // Records kept from the previous cycle (the programmer's too) read as
    // those a first cycle builds, all but their time stamps.
    void keptRecordsEqualFreshOnes_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("grand master") << 0;
        QTest::newRow("blackout") << 1;
        QTest::newRow("fade moves on") << 2;
        QTest::newRow("programmer value changes") << 3;
    }
    void keptRecordsEqualFreshOnes()
    {
        QFETCH(int, change);
        OverrideGuard guard;
        const auto apply = [change](Rig &rig) {
            switch (change) {
            case 0:
                rig.engine.setGrandMaster(0.5);
                break;
            case 1:
                rig.engine.setBlackout(true);
                break;
            case 2:
                rig.fading.fadeValue = 0.75;
                for (auto it = rig.fading.autoFades.begin(); it != rig.fading.autoFades.end(); ++it) {
                    it->progress = 0.75;
                    it->currentValue = it->startValue + (it->targetValue - it->startValue) * 0.75;
                }
                rig.engine.publishClipState(rig.fading);
                break;
            case 3:
                rig.programmer.setParameterImmediate(s("w2"), s("Tilt"), 0.5, s("test"));
                break;
            }
            rig.engine.render();
        };
        Rig kept(false);
        kept.engine.render();
        kept.engine.render();
        apply(kept);
        Rig fresh(false);
        apply(fresh);
        QCOMPARE(recordsOf(kept.engine.mergedValues().values), recordsOf(fresh.engine.mergedValues().values));
        QCOMPARE(recordsOf(kept.engine.renderedValues().values), recordsOf(fresh.engine.renderedValues().values));
    }
};

QTEST_MAIN(TestLightRenderRig)
#include "tst_lightrenderrig.moc"
