/*
 * Checks two value records, the state of a clip and the fades it carries: their default values,
 * their copies and their trip through QVariant. playingState() builds the same filled record on
 * each call, so a test can compare an object against a newly built one to see that nothing in it
 * has changed.
 */
#include "OrvTest.h"

#include "light/render/LightClipState.h"

#include <QVariant>

using namespace Orvalis::Light;

namespace {
LightClipState playingState()
{
    LightClipState state;
    state.clipId = QStringLiteral("clip-1");
    state.name = QStringLiteral("Wash");
    state.row = 3;
    state.column = 2;
    state.trackIndex = 1;
    // Values and fades use the key fx::Dimmer, the fade-in tables fx::dimmer. Keys are
    // case-sensitive, so a lookup has to use the spelling of its table.
    state.cueValues.insert(QStringLiteral("fx::Dimmer"), 0.8);
    state.fadeInByKey.insert(QStringLiteral("fx::dimmer"), 2000);
    state.hasCustomFadeIn.insert(QStringLiteral("fx::dimmer"), true);
    state.startValues.insert(QStringLiteral("fx::Dimmer"), 0.1);
    LightAutoFade fade;
    fade.fixtureId = QStringLiteral("fx");
    fade.parameter = QStringLiteral("Dimmer");
    fade.startValue = 0.1;
    fade.targetValue = 0.8;
    fade.startedAtMs = 1234;
    state.autoFades.insert(QStringLiteral("fx::Dimmer"), fade);
    state.isPlaying = true;
    state.phase = LightClipState::FadingIn;
    state.playOrder = 7;
    return state;
}
} // namespace

class TestLightClipState : public QObject
{
    Q_OBJECT
private slots:
    // The values that mean "unset" or "none" to the engine and the players.
    void freshRecords()
    {
        const LightClipState state;
        QCOMPARE(state.row, -1);
        QCOMPARE(state.column, -1);
        QCOMPARE(state.trackIndex, -1);
        QCOMPARE(state.fadeInCurve, -1);
        QCOMPARE(state.fadeOutCurve, -1);
        QCOMPARE(state.trackMaster, 1.0);
        QCOMPARE(state.phase, int(LightClipState::NotStarted));
        QCOMPARE(state.cueSource, 0);
        QCOMPARE(state.fadeInMs, 0.0);
        QCOMPARE(state.fadeValue, 0.0);
        QCOMPARE(state.playOrder, quint64(0));
        QVERIFY(!state.isPlaying && !state.paused && !state.fading);
        QVERIFY(state.clipId.isEmpty() && state.cueValues.isEmpty() && state.autoFades.isEmpty());

        const LightAutoFade fade;
        // The override times start at -1, which keeps 0 free as a time that was really set.
        QCOMPARE(fade.fadeInOverrideMs, -1);
        QCOMPARE(fade.fadeOutOverrideMs, -1);
        QVERIFY(fade.interpolate);
        QCOMPARE(fade.engineLevel, -1.0);
        QCOMPARE(fade.takeoverProgress, -1.0);
        QVERIFY(!fade.settled && !fade.done && !fade.cancelled && !fade.noChange);
        QCOMPARE(fade.startedAtMs, qint64(0));
        QCOMPARE(fade.durationMs, qint64(0));
        QCOMPARE(fade.curve, 0);
        QCOMPARE(fade.playOrder, quint64(0));
        QVERIFY(fade.startSource.isEmpty() && fade.origin.isEmpty() && fade.auxText.isEmpty());
    }

    // A copy shares its tables until one side writes; the write stays on
    // that side, down to a field of a fade.
    void copiesAreIndependent()
    {
        // Constant, so that the calls on it below cannot detach its tables and spoil the sharing
        // checks.
        const LightClipState original = playingState();
        LightClipState copy = original;
        QVERIFY(copy.autoFades.isSharedWith(original.autoFades));
        QVERIFY(copy.cueValues.isSharedWith(original.cueValues));

        // Writing through the subscript detaches the table of the copy first. The nested fade
        // below is reached the same way, so its field changes in the copy only.
        copy.cueValues[QStringLiteral("fx::Dimmer")] = 0.2;
        copy.fadeInByKey.remove(QStringLiteral("fx::dimmer"));
        copy.autoFades[QStringLiteral("fx::Dimmer")].currentValue = 0.5;
        copy.autoFades[QStringLiteral("fx::Dimmer")].done = true;
        copy.startValues.clear();

        // Compares with a record built from scratch, which catches a change in fields the single
        // checks after it do not name.
        QCOMPARE(original, playingState());
        QCOMPARE(original.cueValues.value(QStringLiteral("fx::Dimmer")), 0.8);
        QCOMPARE(original.fadeInByKey.value(QStringLiteral("fx::dimmer")), 2000);
        QCOMPARE(original.autoFades.value(QStringLiteral("fx::Dimmer")).currentValue, 0.0);
        QVERIFY(!original.autoFades.value(QStringLiteral("fx::Dimmer")).done);
        QCOMPARE(original.startValues.size(), 1);
        QVERIFY(copy != original);
        // A write detaches the written table alone; this one was not touched, so both sides still
        // share it.
        QVERIFY(copy.hasCustomFadeIn.isSharedWith(original.hasCustomFadeIn));
    }

    // The state travels as a signal argument, so as a QVariant too.
    void travelsAsMetaType()
    {
        const QMetaType type = QMetaType::fromType<LightClipState>();
        QVERIFY(type.isValid());

        const LightClipState state = playingState();
        const QVariant variant = QVariant::fromValue(state);
        QVERIFY(variant.canConvert<LightClipState>());
        QCOMPARE(variant.value<LightClipState>(), state);
        // Looks into the nested table, so the fades have to survive the trip as well.
        QCOMPARE(variant.value<LightClipState>().autoFades.value(QStringLiteral("fx::Dimmer")).startedAtMs,
                 qint64(1234));
    }
};

ORV_TEST_MAIN(TestLightClipState)
#include "tst_lightclipstate.moc"
