/*
 * Checks renderManualFrame, which turns a ManualRenderInput into a plan: the values to show, the
 * transitions from the previous output, the entries that completed and whether the end was
 * reached. The frame table writes the lists of the plan as text through the describe overloads and
 * compares them with its columns. Two more tests look at the fields a value takes from its target
 * and at the debug log. The logging test changes process-wide filter rules, which cleanup resets
 * after each test.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "light/render/ManualCrossfadeFrameRenderer.h"

#include <QLoggingCategory>

#include <limits>

using namespace Orvalis::Light;

namespace {

// The input carries its state as a number, so these four have to agree with the numbering the
// renderer uses.
constexpr int Armed = 0;
constexpr int Running = 1;
constexpr int Finished = 2;
// In this state the renderer hands back the previous output and writes no log lines.
constexpr int Returning = 3;
constexpr int In = ManualRenderTarget::In;
constexpr int Out = ManualRenderTarget::Out;

// Uses one text for both parameter and type, and leaves done and the address fields at their
// defaults; tests that need those set them afterwards.
ManualRenderTarget target(const QString &clip, const QString &fixture, const QString &parameter, int role,
                          double origin, double to, qint64 duration, qint64 order = 1)
{
    ManualRenderTarget t;
    t.clipId = clip;
    t.fixtureId = fixture;
    t.parameter = parameter;
    t.parameterType = parameter;
    t.role = role;
    // 0 comes out as HTP and 1 as LTP. The comparison is case-sensitive, so a row has to spell
    // Dimmer exactly to get an HTP target.
    t.merge = parameter == QLatin1String("Dimmer") ? 0 : 1;
    t.origin = origin;
    t.target = to;
    t.duration = duration;
    t.playOrder = order;
    return t;
}

// Takes a copy, so it can wrap a target() call inside a row.
ManualRenderTarget doneTarget(ManualRenderTarget t)
{
    t.done = true;
    return t;
}

// Leaves the merge mode empty. A mode in the described output was therefore set by the renderer,
// and a value passed through untouched shows none.
RenderedLightValue value(const QString &fixture, const QString &parameter, double v, const QString &clip = {},
                         qint64 order = 0)
{
    RenderedLightValue r;
    r.fixtureUuid = fixture;
    r.parameterName = parameter;
    r.parameterType = parameter;
    r.finalValue = v;
    r.clipId = clip;
    r.ltpOrder = order;
    return r;
}

// "key=value owner mode[ raised]" per value, in list order.
QStringList describe(const QList<RenderedLightValue> &values)
{
    // Numbers are printed with at most six significant digits, so a result that is off by a
    // rounding step still reads as 0.1.
    QStringList lines;
    for (const RenderedLightValue &v : values)
        lines.append(QStringLiteral("%1=%2 %3 %4%5")
                         .arg(v.mergeKey())
                         .arg(v.finalValue)
                         .arg(v.clipId, v.mergeMode, v.htpReplaced ? QStringLiteral(" raised") : QString()));
    return lines;
}

// Reads as previous value > value of this frame.
QStringList describe(const QList<ManualRenderTransition> &transitions)
{
    QStringList lines;
    for (const ManualRenderTransition &t : transitions)
        lines.append(QStringLiteral("%1/%2 %3>%4").arg(t.fixtureId, t.parameter).arg(t.from).arg(t.to));
    return lines;
}

QStringList describe(const QList<ManualRenderEntry> &entries)
{
    QStringList lines;
    for (const ManualRenderEntry &e : entries)
        lines.append(QStringLiteral("%1 %2/%3").arg(e.clipId, e.fixtureId, e.parameter));
    return lines;
}

} // namespace

// Needed for the targets column; stands at global scope because the macro specialises a Qt
// template.
Q_DECLARE_METATYPE(QList<ManualRenderTarget>)

class TestManualFrameRenderer : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after a test has failed as well. A reset at the end of logging() would be
    // skipped there, since a failed check returns at once, and debug output would stay on for
    // later tests.
    void cleanup() { QLoggingCategory::setFilterRules(QString()); }

    // The slider always decides whether the end is reached. The In and Out sliders take part when
    // separate is true; otherwise rows give them values to show that they are ignored. Of the
    // duration, what matters in these rows is whether it is 0.
    void frame_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<double>("slider");
        QTest::addColumn<bool>("separate");
        QTest::addColumn<double>("inSlider");
        QTest::addColumn<double>("outSlider");
        QTest::addColumn<QList<ManualRenderTarget>>("targets");
        // Values lying under the targets, which the targets are merged onto.
        QTest::addColumn<QList<RenderedLightValue>>("base");
        // Output of the frame before, which the transitions start from.
        QTest::addColumn<QList<RenderedLightValue>>("previous");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("transitions");
        QTest::addColumn<QStringList>("completed");
        QTest::addColumn<bool>("reachedEnd");

        using Targets = QList<ManualRenderTarget>;
        using Values = QList<RenderedLightValue>;
        const double nan = std::numeric_limits<double>::quiet_NaN();

        // Neither the Pan target nor the Dimmer base value leaves a trace. The trailing blank in
        // the expected text is the empty merge mode of a value that was not merged again.
        QTest::newRow("ReturningToZero gives the previous output as it is")
            << Returning << 1.0 << false << 0.0 << 0.0 << Targets{target("c1", "w1", "Pan", In, 0, 1, 1000)}
            << Values{value("w1", "Dimmer", 0.9, "b")} << Values{value("w1", "Pan", 0.3, "p")}
            << QStringList{"w1::pan=0.3 p "} << QStringList{} << QStringList{} << false;
        // 0.2 + (0.8 - 0.2) * 0.5 = 0.5, and the transition starts from the previous 0.2.
        QTest::newRow("fade midway")
            << Running << 0.5 << false << 0.0 << 0.0 << Targets{target("c1", "w1", "Pan", In, 0.2, 0.8, 1000)}
            << Values{} << Values{value("w1", "Pan", 0.2)} << QStringList{"w1::pan=0.5 c1 LTP"}
            << QStringList{"w1/Pan 0.2>0.5"} << QStringList{} << false;
        // The origin equals the previous value, so there is no transition to list.
        QTest::newRow("ArmedAtZero at 0 shows the origin")
            << Armed << 0.0 << false << 0.0 << 0.0 << Targets{target("c1", "w1", "Pan", In, 0.2, 0.8, 1000)}
            << Values{} << Values{value("w1", "Pan", 0.2)} << QStringList{"w1::pan=0.2 c1 LTP"} << QStringList{}
            << QStringList{} << false;
        // At slider 0.1 a fade would stand at 0.26; without a duration the target jumps to 0.8.
        // Completing an entry does not mean the end is reached, which depends on the slider.
        QTest::newRow("duration 0 completes and shows the target")
            << Running << 0.1 << false << 0.0 << 0.0 << Targets{target("c1", "w1", "Pan", In, 0.2, 0.8, 0)}
            << Values{} << Values{value("w1", "Pan", 0.2)} << QStringList{"w1::pan=0.8 c1 LTP"}
            << QStringList{"w1/Pan 0.2>0.8"} << QStringList{"c1 w1/Pan"} << false;
        // The difference is 0.00005. The value goes straight to the target, though slider 0.3
        // would give 0.500015, and a step this small from the previous 0.5 is not listed as a
        // transition.
        QTest::newRow("origin within 1e-4 of the target completes")
            << Running << 0.3 << false << 0.0 << 0.0
            << Targets{target("c1", "w1", "Pan", In, 0.5, 0.50005, 1000)} << Values{}
            << Values{value("w1", "Pan", 0.5)} << QStringList{"w1::pan=0.50005 c1 LTP"} << QStringList{}
            << QStringList{"c1 w1/Pan"} << false;
        // A fade at slider 0.2 would give 0.2. The entry is reported as completed again although
        // it was already done, so a caller has to expect repeats.
        QTest::newRow("done target shows its target whatever the slider")
            << Running << 0.2 << false << 0.0 << 0.0
            << Targets{doneTarget(target("c1", "w1", "Pan", In, 0, 1, 1000))} << Values{}
            << Values{value("w1", "Pan", 1)} << QStringList{"w1::pan=1 c1 LTP"} << QStringList{}
            << QStringList{"c1 w1/Pan"} << false;
        // In gives 0 + 0.25 = 0.25 and Out gives 1 - 0.75 = 0.25. With the sliders swapped both
        // would be 0.75, and the main slider's 0.9 would show as 0.9 and 0.1.
        QTest::newRow("separate sliders: each role follows its own")
            << Running << 0.9 << true << 0.25 << 0.75
            << Targets{target("c2", "w1", "Pan", In, 0, 1, 1000), target("c1", "w2", "Pan", Out, 1, 0, 1000)}
            << Values{} << Values{value("w1", "Pan", 0), value("w2", "Pan", 1)}
            << QStringList{"w1::pan=0.25 c2 LTP", "w2::pan=0.25 c1 LTP"}
            << QStringList{"w1/Pan 0>0.25", "w2/Pan 1>0.25"} << QStringList{} << false;
        QTest::newRow("one slider: both roles follow it")
            << Running << 0.9 << false << 0.25 << 0.75
            << Targets{target("c2", "w1", "Pan", In, 0, 1, 1000), target("c1", "w2", "Pan", Out, 1, 0, 1000)}
            << Values{} << Values{value("w1", "Pan", 0), value("w2", "Pan", 1)}
            << QStringList{"w1::pan=0.9 c2 LTP", "w2::pan=0.1 c1 LTP"}
            << QStringList{"w1/Pan 0>0.9", "w2/Pan 1>0.1"} << QStringList{} << false;
        // 1.5 counts as 1, which takes Out from 1 down to 0. The main slider is at 0.5, so the end
        // is not reached.
        QTest::newRow("separate Out slider above 1 completes, clamped")
            << Running << 0.5 << true << 0.0 << 1.5 << Targets{target("c1", "w2", "Pan", Out, 1, 0, 1000)}
            << Values{} << Values{value("w2", "Pan", 0)} << QStringList{"w2::pan=0 c1 LTP"} << QStringList{}
            << QStringList{"c1 w2/Pan"} << false;
        // The main slider is within 1e-4 of 1 and overrules the separate sliders: both entries
        // jump to their targets from where 0.2 had left them, 0.2 and 0.8.
        QTest::newRow("RunningUp at 0.99995 completes all and reaches the end")
            << Running << 0.99995 << true << 0.2 << 0.2
            << Targets{target("c2", "w1", "Pan", In, 0, 1, 1000), target("c1", "w2", "Pan", Out, 1, 0, 1000)}
            << Values{} << Values{value("w1", "Pan", 0.2), value("w2", "Pan", 0.8)}
            << QStringList{"w1::pan=1 c2 LTP", "w2::pan=0 c1 LTP"} << QStringList{"w1/Pan 0.2>1", "w2/Pan 0.8>0"}
            << QStringList{"c2 w1/Pan", "c1 w2/Pan"} << true;
        // The same slider as above, but this state does not snap to the target: the value stays at
        // 0.99995 while the entry still counts as completed. Against the previous 1 the step is
        // too small for a transition.
        QTest::newRow("FinishedAtOne at 0.99995 completes without reaching the end")
            << Finished << 0.99995 << false << 0.0 << 0.0 << Targets{target("c1", "w1", "Pan", In, 0, 1, 1000)}
            << Values{} << Values{value("w1", "Pan", 1)} << QStringList{"w1::pan=0.99995 c1 LTP"}
            << QStringList{} << QStringList{"c1 w1/Pan"} << false;
        // 0.0002 short of 1 is outside the tolerance, so the value is an ordinary point of the
        // fade and nothing completes.
        QTest::newRow("RunningUp at 0.9998 is not the end")
            << Running << 0.9998 << false << 0.0 << 0.0 << Targets{target("c1", "w1", "Pan", In, 0, 1, 1000)}
            << Values{} << Values{value("w1", "Pan", 0.5)} << QStringList{"w1::pan=0.9998 c1 LTP"}
            << QStringList{"w1/Pan 0.5>0.9998"} << QStringList{} << false;
        // Unclamped, 0.6 * 1.7 would give 1.02; the result is the target 0.6.
        QTest::newRow("slider above 1 counts as 1")
            << Finished << 1.7 << false << 0.0 << 0.0 << Targets{target("c1", "w1", "Pan", In, 0, 0.6, 1000)}
            << Values{} << Values{value("w1", "Pan", 0.6)} << QStringList{"w1::pan=0.6 c1 LTP"} << QStringList{}
            << QStringList{"c1 w1/Pan"} << false;
        QTest::newRow("slider not a number counts as 0")
            << Running << nan << false << 0.0 << 0.0 << Targets{target("c1", "w1", "Pan", In, 0.3, 0.6, 1000)}
            << Values{} << Values{value("w1", "Pan", 0.3)} << QStringList{"w1::pan=0.3 c1 LTP"} << QStringList{}
            << QStringList{} << false;
        // The previous output holds Pan but no Dimmer, so the new 0.3 serves as its own start. The
        // entry is listed even though from and to are equal.
        QTest::newRow("absent previous value: transition from and to the new value")
            << Running << 0.5 << false << 0.0 << 0.0 << Targets{target("c1", "w1", "Dimmer", In, 0, 0.6, 1000)}
            << Values{} << Values{value("w1", "Pan", 0.5)} << QStringList{"w1::dimmer=0.3 c1 HTP"}
            << QStringList{"w1/Dimmer 0.3>0.3"} << QStringList{} << false;
        // The transition check sees the clamped value: 1 equals the previous 1, where the raw 1.4
        // would have been listed as a change.
        QTest::newRow("target beyond 1 is clamped")
            << Running << 0.4 << false << 0.0 << 0.0 << Targets{target("c1", "w1", "Dimmer", In, 0, 1.4, 0)}
            << Values{} << Values{value("w1", "Dimmer", 1)} << QStringList{"w1::dimmer=1 c1 HTP"} << QStringList{}
            << QStringList{"c1 w1/Dimmer"} << false;
        // Transitions are found per target, not from the merged result: c2 lists 0.7>0.4 although
        // its 0.4 loses and the output stays at 0.7. Losing the merge does not keep an entry from
        // completing either.
        QTest::newRow("two HTP targets: the higher stays")
            << Running << 0.5 << false << 0.0 << 0.0
            << Targets{target("c1", "w1", "Dimmer", In, 0, 0.7, 0, 1), target("c2", "w1", "Dimmer", In, 0, 0.4, 0, 2)}
            << Values{} << Values{value("w1", "Dimmer", 0.7)} << QStringList{"w1::dimmer=0.7 c1 HTP"}
            << QStringList{"w1/Dimmer 0.7>0.4"} << QStringList{"c1 w1/Dimmer", "c2 w1/Dimmer"} << false;
        // c1 comes later in the list, but its order 1 does not beat 2; its transition is listed
        // all the same.
        QTest::newRow("two LTP targets: the higher play order wins, merged first")
            << Running << 0.5 << false << 0.0 << 0.0
            << Targets{target("c2", "w1", "Pan", In, 0, 0.8, 0, 2), target("c1", "w1", "Pan", In, 0, 0.2, 0, 1)}
            << Values{} << Values{value("w1", "Pan", 0.8)} << QStringList{"w1::pan=0.8 c2 LTP"}
            << QStringList{"w1/Pan 0.8>0.2"} << QStringList{"c2 w1/Pan", "c1 w1/Pan"} << false;
        // On Pan the base order 5 beats 3 and 0.4 stays; on Dimmer 0.6 raises 0.3 whatever the
        // order; w2 has no base value and is appended. The base Pan went in without a merge mode
        // and comes out tagged LTP.
        QTest::newRow("targets merge onto the base values")
            << Running << 0.5 << false << 0.0 << 0.0
            << Targets{target("c1", "w1", "Pan", In, 0, 0.9, 0, 3), target("c1", "w1", "Dimmer", In, 0, 0.6, 0, 3),
                       target("c1", "w2", "Pan", In, 0, 0.1, 0, 3)}
            << Values{value("w1", "Pan", 0.4, "b", 5), value("w1", "Dimmer", 0.3, "b", 5)}
            << Values{value("w1", "Pan", 0.4), value("w1", "Dimmer", 0.3), value("w2", "Pan", 0.1)}
            << QStringList{"w1::pan=0.4 b LTP", "w1::dimmer=0.6 c1 HTP raised", "w2::pan=0.1 c1 LTP"}
            << QStringList{"w1/Pan 0.4>0.9", "w1/Dimmer 0.3>0.6"}
            << QStringList{"c1 w1/Pan", "c1 w1/Dimmer", "c1 w2/Pan"} << false;
    }
    void frame()
    {
        QFETCH(int, state);
        QFETCH(double, slider);
        QFETCH(bool, separate);
        QFETCH(double, inSlider);
        QFETCH(double, outSlider);
        QFETCH(QList<ManualRenderTarget>, targets);
        QFETCH(QList<RenderedLightValue>, base);
        QFETCH(QList<RenderedLightValue>, previous);

        ManualRenderInput input;
        input.state = state;
        input.slider = slider;
        input.separateSliders = separate;
        input.inSlider = inSlider;
        input.outSlider = outSlider;
        input.targets = targets;
        input.baseValues = base;
        input.previousValues = previous;
        // A fresh input per row: whatever the renderer knows of earlier frames has to come in
        // through previousValues and the done flags.
        const ManualRenderPlan plan = renderManualFrame(input);

        // QTEST compares with the column of that name, so the last four columns need no QFETCH.
        QTEST(describe(plan.values), "values");
        QTEST(describe(plan.transitions), "transitions");
        QTEST(describe(plan.completedEntries), "completed");
        QTEST(plan.reachedEnd, "reachedEnd");
    }

    // The value of a target takes its address and origin from the target and
    // keeps the rest of a value already held for its key.
    void valueCarriesTheTarget()
    {
        // The name "pan " with its blank has the same merge key as the target's Pan. Order 1 is
        // below the target's 7, so the target wins the merge.
        RenderedLightValue held = value("w1", "pan ", 0.2, "b", 1);
        held.fixtureName = QStringLiteral("Wash 1");
        held.trackIndex = 4;
        held.universe = 2;

        ManualRenderTarget t = target("c1", "w1", "Pan", In, 0, 1, 1000, 7);
        t.universe = 3;
        t.coarseChannel = 11;
        t.fineChannel = 12;
        t.is16Bit = true;
        t.sourceType = QStringLiteral("Track");
        // Arrives in the value as sourceId.
        t.sourceLabel = QStringLiteral("track:2");

        ManualRenderInput input;
        input.state = Running;
        input.slider = 0.5;
        // The second target has no value held under its key, which makes it the case of a new key.
        input.targets = {t, target("c1", "w2", "Pan", In, 0, 1, 1000, 7)};
        input.baseValues = {held};
        const ManualRenderPlan plan = renderManualFrame(input);

        QCOMPARE(plan.values.size(), 2);
        const RenderedLightValue &v = plan.values.at(0);
        QCOMPARE(v.parameterName, QStringLiteral("Pan"));
        QCOMPARE(v.parameterType, QStringLiteral("Pan"));
        QCOMPARE(v.requestedValue, 0.5);
        // The value reached in this frame, not the target's goal of 1.
        QCOMPARE(v.targetValue, 0.5);
        QCOMPARE(v.finalValue, 0.5);
        QCOMPARE(v.universe, 3);
        QCOMPARE(v.coarseChannel, 11);
        QCOMPARE(v.fineChannel, 12);
        QVERIFY(v.is16Bit);
        QCOMPARE(v.ltpOrder, qint64(7));
        QCOMPARE(v.clipId, QStringLiteral("c1"));
        QCOMPARE(v.sourceType, QStringLiteral("Track"));
        QCOMPARE(v.sourceId, QStringLiteral("track:2"));
        // The name and track index come from the held value and survive the merge.
        QCOMPARE(v.fixtureName, QStringLiteral("Wash 1"));
        QCOMPARE(v.trackIndex, 4);
        // A new key starts from a default value.
        const RenderedLightValue &fresh = plan.values.at(1);
        QCOMPARE(fresh.fixtureName, QString());
        QCOMPARE(fresh.trackIndex, -1);
        QCOMPARE(fresh.universe, 1);
    }

    void logging()
    {
        ManualRenderInput input;
        // None of the four states; the log below names it ArmedAtZero.
        input.state = 7;
        input.slider = 0.5;
        input.inSlider = 0.25;
        input.outSlider = 0.75;
        // An Out target while separateSliders stays unset: the log has to show it following the
        // main slider at 0.5, not the Out slider at 0.75.
        ManualRenderTarget t = target("c1", "w1", "Pan", Out, 0, 1, 1000);
        input.targets = {t};
        {
            // The inner scope ends this capture before the next one is created.
            LogCapture log;
            renderManualFrame(input);
            // Runs before the filter rule is set, so it holds as long as debug output of this
            // category is off by default.
            QVERIFY(log.debugLines().isEmpty());
        }

        QLoggingCategory::setFilterRules(QStringLiteral("orv.crossfade.render.debug=true"));
        LogCapture log;
        renderManualFrame(input);
        const QStringList lines = log.debugLines();
        // One line for the frame and one for its single target.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), QStringLiteral("[ManualRenderer] frame inSlider= 0.25 outSlider= 0.75 slider= 0.5 "
                                             "state= ArmedAtZero entryCount= 1"));
        // 0 + (1 - 0) * 0.5 = 0.5.
        QCOMPARE(lines.at(1), QStringLiteral("[ManualRenderer] entry w1 Pan role= Out entrySlider= 0.5 origin= 0 "
                                             "target= 1 current= 0.5 completed= false duration= 1000 merge= LTP"));

        // Drops the two lines above, so the last check sees the returning frame alone, with the
        // category still switched on.
        log.clear();
        input.state = Returning;
        renderManualFrame(input);
        QVERIFY(log.debugLines().isEmpty());
    }
};

ORV_TEST_MAIN(TestManualFrameRenderer)
#include "tst_manualframerenderer.moc"
