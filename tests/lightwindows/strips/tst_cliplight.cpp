/*
 * Checks ClipLight, a clip that holds light values under keys of the form "fixture::parameter":
 * its JSON, the cue it builds from its own values or from a linked palette, and its playback. All
 * tests share one render engine instance, one patch and one manual clock; init() clears the engine
 * before each test. A clip publishes its state to the engine, and several tests read it back from
 * there. Fade time comes from the manual clock while the fade steps need the event loop, so a test
 * advances the clock and then polls with QTRY macros. A clip that is stopped stays playing until
 * the engine releases it or its own fade-out ends.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "RenderRig.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/render/LightController.h"
#include "light/render/LightCue.h"
#include "light/render/LightRenderEngine.h"
#include "light/render/ManualLightClock.h"
#include "lightwindows/strips/ClipLight.h"

#include <QJsonArray>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

using namespace Orvalis::Light;

namespace {

// The JSON tests see a clip only through save(), so comparing two of these objects compares
// everything the clip would write to a show.
QJsonObject savedOf(ClipLight &clip)
{
    QJsonObject object;
    clip.save(object);
    return object;
}

// The value at a "/"-separated path of members.
QJsonValue at(const QJsonObject &object, const QString &path)
{
    // A step through something that isn't an object, or a name that isn't there, gives an
    // undefined value and not an error, so a wrong path fails the comparison. The keys contain
    // "::", which is why "/" separates the steps.
    QJsonValue value = object;
    for (const QString &name : path.split(QLatin1Char('/')))
        value = value.toObject().value(name);
    return value;
}

// Holds all seven members because JSON objects compare as a whole: a missing or an extra member
// fails the test. One flag covers both delays.
QJsonObject timingOf(int fadeIn, int fadeOut, int delayIn, int delayOut, bool customIn, bool customOut,
                     bool customDelay)
{
    return QJsonObject{{"fadeInMs", fadeIn},          {"fadeOutMs", fadeOut},          {"delayInMs", delayIn},
                       {"delayOutMs", delayOut},      {"hasCustomFadeIn", customIn}, {"hasCustomFadeOut", customOut},
                       {"hasCustomDelay", customDelay}};
}

bool containsLine(const QStringList &lines, const QString &text)
{
    return std::any_of(lines.cbegin(), lines.cend(), [&text](const QString &line) { return line.contains(text); });
}

// Signals of the clip in the order they came.
QStringList *recordSignals(ClipLight &clip)
{
    // The list lives on the heap because the lambdas use it for as long as the clip can emit. It
    // is deleted along with the clip, so callers must neither delete it nor read it afterwards.
    auto *names = new QStringList;
    QObject::connect(&clip, &QObject::destroyed, [names] { delete names; });
    QObject::connect(&clip, &ClipLight::clipBecameActive, [names] { names->append("active"); });
    QObject::connect(&clip, &ClipLight::clipBecameInactive, [names] { names->append("inactive"); });
    QObject::connect(&clip, &ClipLight::started, [names] { names->append("started"); });
    QObject::connect(&clip, &ClipLight::stopped, [names] { names->append("stopped"); });
    // The level is part of the text, for example "fade 0", so one list comparison checks both the
    // order of the signals and the value.
    QObject::connect(&clip, &ClipLight::fadeValueChanged, [names](double v) {
        names->append(QStringLiteral("fade %1").arg(v));
    });
    QObject::connect(&clip, &ClipLight::stateChanged, [names] { names->append("state"); });
    return names;
}

} // namespace

class TestClipLight : public QObject
{
    Q_OBJECT

    LightRenderEngine *engine = nullptr;
    // The engine is handed the addresses of this patch and of the clock below and outlives the
    // test object, so cleanupTestCase() has to take both away from it again.
    LightPatch patch;
    std::unique_ptr<ManualLightClock> clock;

    // A light clip of track 0 holding the given values.
    static std::unique_ptr<ClipLight> lightClip(const QHash<QString, double> &values)
    {
        // Track 0 is set here so that play() has no track index to recover and publishing has no
        // invalid one to report. The tests of those two cases build their clip by hand.
        auto clip = std::make_unique<ClipLight>();
        clip->setTrackIndex(0);
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            clip->setCueEntryValue(it.key(), it.value());
        return clip;
    }

    // The engine knows a clip by this text, without braces. Any other form would match neither
    // published states nor releases.
    QString idOf(const ClipLight &clip) const { return clip.id().toString(QUuid::WithoutBraces); }

    // Gives a default state if the engine has no clip with this id, so a test should check a field
    // that tells the two apart, such as a value or a key.
    LightClipState publishedState(const ClipLight &clip) const
    {
        const QList<LightClipState> states = engine->clipStates();
        for (const LightClipState &state : states) {
            if (state.clipId == idOf(clip))
                return state;
        }
        return {};
    }

    // Stands for another clip holding these values on stage.
    void renderOther(const QHash<QString, double> &values)
    {
        // render() is needed as well as publishing: it puts the values on stage, where a clip
        // played later finds the start of its fades. Track 1 keeps this clip off the track that
        // the test clips use.
        engine->publishClipState(playingClip(QStringLiteral("other"), 1, engine->nextPlayOrder(), values));
        engine->render();
    }

private slots:
    void initTestCase()
    {
        // The engine is fetched once, and the patch is filled before it is handed over, so the
        // engine never sees it half built.
        engine = LightRenderEngine::instance();
        clock = std::make_unique<ManualLightClock>();
        engine->setClock(clock.get());
        fillRig(patch);
        engine->setPatch(&patch);
    }

    // Clears the engine while patch and clock are still set, then detaches both, since they are
    // destroyed with this object.
    void cleanupTestCase()
    {
        engine->clearLightData();
        engine->setPatch(nullptr);
        engine->setClock(nullptr);
    }

    // Runs before every test function and every data row. Without it, levels left on stage would
    // become the start values of the next test's fades.
    void init()
    {
        engine->removeClip(QStringLiteral("other"));
        engine->clearLightData();
    }

    // ---- JSON ----------------------------------------------------------

    void newClipSavesDefaults()
    {
        ClipLight clip;
        const QJsonObject saved = savedOf(clip);
        // Only the listed keys are compared, so the clip may save more. The times appear twice, as
        // light keys and as the general "timein" and "timeout", and both must start at 50.
        const QJsonObject expected{
            {"lightFadeInMs", 50},      {"lightFadeOutMs", 50},        {"lightDelayMs", 0},
            {"lightTimeoutMs", 0},      {"lightDelayOutMs", 0},        {"lightCueSource", "fixedProgrammer"},
            {"linkedPaletteId", ""},    {"lightManualFadeValue", 1},   {"lightTrackIndex", -1},
            {"lightTrackMaster", 1},    {"lightCue", QJsonObject()},   {"lightCueActive", QJsonObject()},
            {"lightCueTiming", QJsonObject()}, {"lightIsPlaying", false}, {"lightIsPaused", false},
            {"lightIsFading", false},   {"lightCurrentFadeValue", 0},  {"lightPlayOrder", 0},
            {"timein", 50},             {"timeout", 50},               {"type", 4},
            {"filepath", "lumiere"},
        };
        // Compares key by key so that a failure names the key that differs.
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
            QVERIFY2(saved.value(it.key()) == it.value(), qPrintable(it.key()));
    }

    void saveLoadSaveKeepsEverything()
    {
        ClipLight clip;
        // The key is trimmed and the value limited to 1, so this entry is read back below as
        // "fx::Dimmer" with 1.0.
        clip.setCueEntryValue(QStringLiteral(" fx::Dimmer "), 1.7);
        clip.setCueEntryValue(QStringLiteral("fx::Pan"), 0.25);
        clip.setCueEntryActive(QStringLiteral("fx::Pan"), false);
        clip.setCueEntryActive(QStringLiteral("fx::Tilt"), false); // no value: ignored
        // The negative fade-out of -5 is stored as 0, while its custom flag stays as given. The
        // saved timing checked below shows both.
        clip.setCueEntryTiming(QStringLiteral("fx::Pan"), 300, -5, 150, 20, true, false, true);
        clip.setCueSource(ClipLight::LinkedPalette);
        clip.setLinkedPaletteId(QStringLiteral("pal-1"));
        clip.setFadeInMs(1200);
        // A negative fade-out is stored as 0, which outtime() returns below.
        clip.setFadeOutMs(-3);
        clip.setDelayOutMs(40);
        clip.setTrackIndex(2);
        clip.setTrackMaster(0.5);
        QCOMPARE(clip.cueValues().value(QStringLiteral("fx::Dimmer")), 1.0);
        QVERIFY(clip.isCueEntryActive(QStringLiteral("fx::Dimmer")));
        // A key without a value counts as active, so switching off "fx::Tilt" above left no trace.
        QVERIFY(clip.isCueEntryActive(QStringLiteral("fx::Tilt")));
        QCOMPARE(clip.outtime(), 0.0);

        QJsonObject first = savedOf(clip);
        QCOMPARE(at(first, "lightCueTiming/fx::Pan").toObject(), timingOf(300, 0, 150, 20, true, false, true));
        // An entry that was never given a timing is still written, with zeros and all flags off.
        QCOMPARE(at(first, "lightCueTiming/fx::Dimmer").toObject(), timingOf(0, 0, 0, 0, false, false, false));
        // An active flag without a value is written among the flags only.
        first.insert("lightCueActive", QJsonObject{{"fx::Dimmer", true}, {"fx::Pan", false}, {"ghost", false}});
        ClipLight copy;
        // load() returns an error text, and an empty string means success.
        QCOMPARE(copy.load(first), QString());
        const QJsonObject again = savedOf(copy);
        // Every key comes back as written (the base clip adds millisecond
        // twins of its points on the way).
        for (const QString &key : first.keys())
            QVERIFY2(again.value(key) == first.value(key), qPrintable(key));
        // The flag of "ghost" survives the round trip, as the loop above proves, but it must not
        // bring an entry or a timing into being.
        QVERIFY(!at(again, "lightCue").toObject().contains("ghost"));
        QVERIFY(!at(again, "lightCueTiming").toObject().contains("ghost"));

        // Removal trims the key as setting does and tells whether there was an entry. It takes the
        // timing along, so the queries below get 0 and false.
        QVERIFY(clip.removeCueEntry(QStringLiteral(" fx::Pan")));
        QVERIFY(!clip.removeCueEntry(QStringLiteral("fx::Pan")));
        QCOMPARE(clip.cueEntryFadeInMs(QStringLiteral("fx::Pan")), 0);
        QVERIFY(!clip.hasCustomDelay(QStringLiteral("fx::Pan")));
    }

    // Each row alters the save of a new clip, taking out the removed keys and then putting in the
    // changes, and names one path whose value after loading is compared. The other keys stay
    // valid, so the result depends on the altered ones alone.
    void loadFallsBack_data()
    {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("expected");

        const QJsonObject one{{"k", 0.5}};
        // Gives "k" a value together with its timing, because timings are saved per value, and a
        // timing alone would leave nothing to look at.
        auto timing = [&one](const QJsonObject &t) {
            return QJsonObject{{"lightCue", one}, {"lightCueTiming", QJsonObject{{"k", t}}}};
        };
        // An old save has a single delay of 250. It becomes the delay-in, and since the flag is
        // missing, the presence of the key turns the custom delay on.
        QTest::newRow("legacy delay only") << timing({{"delayMs", 250}}) << QStringList() << "lightCueTiming/k"
                                           << QJsonValue(timingOf(0, 0, 250, 0, false, false, true));
        // The time is raised from -40 to 0, but the custom flag is still turned on, because the
        // key was present.
        QTest::newRow("negative fade-in") << timing({{"fadeInMs", -40}}) << QStringList() << "lightCueTiming/k"
                                          << QJsonValue(timingOf(0, 0, 0, 0, true, false, false));
        // Of the two delays, "delayInMs" with 100 is used and the 250 dropped. The fade-out of 70
        // turns on its own flag only.
        QTest::newRow("delay-in wins over legacy delay")
            << timing({{"delayMs", 250}, {"delayInMs", 100}, {"fadeOutMs", 70}}) << QStringList()
            << "lightCueTiming/k" << QJsonValue(timingOf(0, 70, 100, 0, false, true, true));
        // A flag that is written wins over the rule that derives it from a present key: 300 is
        // kept but not marked as custom.
        QTest::newRow("flags as written") << timing({{"fadeInMs", 300}, {"hasCustomFadeIn", false}})
                                          << QStringList() << "lightCueTiming/k"
                                          << QJsonValue(timingOf(300, 0, 0, 0, false, false, false));
        QTest::newRow("timing not an object")
            << QJsonObject{{"lightCue", one}, {"lightCueTiming", QJsonObject{{"k", 5}}}} << QStringList()
                                              << "lightCueTiming/k"
                                              << QJsonValue(timingOf(0, 0, 0, 0, false, false, false));
        QTest::newRow("value above 1") << QJsonObject{{"lightCue", QJsonObject{{"k", 1.7}}}} << QStringList()
                                       << "lightCue/k" << QJsonValue(1);
        QTest::newRow("value not a number") << QJsonObject{{"lightCue", QJsonObject{{"k", "high"}}}}
                                            << QStringList() << "lightCue/k" << QJsonValue(0);
        QTest::newRow("cue not an object") << QJsonObject{{"lightCue", QJsonArray{1}}} << QStringList()
                                           << "lightCue" << QJsonValue(QJsonObject());
        // The number 0 is not a boolean, so it doesn't count as false; the entry falls back to
        // active.
        QTest::newRow("active flag not a bool")
            << QJsonObject{{"lightCue", one}, {"lightCueActive", QJsonObject{{"k", 0}}}} << QStringList()
            << "lightCueActive/k" << QJsonValue(true);
        QTest::newRow("source in other case") << QJsonObject{{"lightCueSource", "LinkedPalette"}} << QStringList()
                                              << "lightCueSource" << QJsonValue("fixedProgrammer");
        QTest::newRow("source absent") << QJsonObject() << QStringList{"lightCueSource"} << "lightCueSource"
                                       << QJsonValue("fixedProgrammer");
        // The light key steps in only if the general key is missing, hence the removal of
        // "timein". The next row has both, and there "timein" with 120 beats 800.
        QTest::newRow("light fade-in without timein") << QJsonObject{{"lightFadeInMs", 800}}
                                                      << QStringList{"timein"} << "timein" << QJsonValue(800);
        QTest::newRow("timein wins") << QJsonObject{{"lightFadeInMs", 800}, {"timein", 120}} << QStringList()
                                     << "timein" << QJsonValue(120);
        QTest::newRow("light fade-out without timeout") << QJsonObject{{"lightFadeOutMs", 640}}
                                                        << QStringList{"timeout"} << "timeout" << QJsonValue(640);
        QTest::newRow("light delay without delayin") << QJsonObject{{"lightDelayMs", 90}}
                                                     << QStringList{"delayin"} << "delayin" << QJsonValue(90);
        // The fallback for the delay-out is "lightTimeoutMs", not a key with delay in its name.
        QTest::newRow("light timeout is the delay-out") << QJsonObject{{"lightTimeoutMs", 300}}
                                                        << QStringList{"delayout"} << "delayout" << QJsonValue(300);
        QTest::newRow("fade level above 1") << QJsonObject{{"lightCurrentFadeValue", 1.5}} << QStringList()
                                            << "lightCurrentFadeValue" << QJsonValue(1);
        QTest::newRow("manual level absent") << QJsonObject() << QStringList{"lightManualFadeValue"}
                                             << "lightManualFadeValue" << QJsonValue(1);
        QTest::newRow("manual level below 0") << QJsonObject{{"lightManualFadeValue", -2}} << QStringList()
                                              << "lightManualFadeValue" << QJsonValue(0);
        QTest::newRow("negative play order") << QJsonObject{{"lightPlayOrder", -5}} << QStringList()
                                             << "lightPlayOrder" << QJsonValue(0);
        QTest::newRow("play order") << QJsonObject{{"lightPlayOrder", 42}} << QStringList() << "lightPlayOrder"
                                    << QJsonValue(42);
        // A text where a number belongs counts as absent, which for the track index means -1, no
        // track.
        QTest::newRow("track index not a number") << QJsonObject{{"lightTrackIndex", "two"}} << QStringList()
                                                  << "lightTrackIndex" << QJsonValue(-1);
        QTest::newRow("track master above 1") << QJsonObject{{"lightTrackMaster", 3}} << QStringList()
                                              << "lightTrackMaster" << QJsonValue(1);
        // Playback is never restored: whatever the save says, a loaded clip is idle.
        QTest::newRow("saved while playing") << QJsonObject{{"lightIsPlaying", true}} << QStringList()
                                             << "lightIsPlaying" << QJsonValue(false);
        QTest::newRow("saved while paused") << QJsonObject{{"lightIsPaused", true}, {"lightIsFading", true}}
                                            << QStringList() << "lightIsPaused" << QJsonValue(false);
    }

    // The starting object must be a full save, since an empty one would be refused. Only the
    // single path of the row is compared, so a row says nothing about the other keys.
    void loadFallsBack()
    {
        QFETCH(QJsonObject, changes);
        QFETCH(QStringList, removed);
        QFETCH(QString, path);
        QFETCH(QJsonValue, expected);

        ClipLight fresh;
        QJsonObject object = savedOf(fresh);
        for (const QString &key : removed)
            object.remove(key);
        for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
            object.insert(it.key(), it.value());
        ClipLight clip;
        QCOMPARE(clip.load(object), QString());
        QCOMPARE(at(savedOf(clip), path), expected);
    }

    // An empty object gives an error text, including its line ending, and changes nothing.
    // Comparing whole saves shows that values, timings and palette id are untouched.
    void emptyObjectIsRefused()
    {
        ClipLight clip;
        clip.setCueEntryValue(QStringLiteral("fx::Dimmer"), 0.5);
        clip.setCueEntryTiming(QStringLiteral("fx::Dimmer"), 100, 200, 0, 0, true, true, false);
        clip.setLinkedPaletteId(QStringLiteral("p"));
        const QJsonObject before = savedOf(clip);
        QCOMPARE(clip.load(QJsonObject()), QStringLiteral("impossible de restaurer le clip lumière\r\n"));
        QCOMPARE(savedOf(clip), before);
    }

    // ---- effective cue -------------------------------------------------

    void fixedCueSplitsKeys()
    {
        // A key is split at "::" only if there is text in front of it. "fx-1::Pan" gives fixture
        // "fx-1" and parameter "Pan", while "::Pan" and "plain" stay whole as the fixture, with an
        // empty parameter name.
        ClipLight clip;
        clip.setName(QStringLiteral("Warm"));
        clip.setCueEntryValue(QStringLiteral("fx-1::Pan"), 0.3);
        clip.setCueEntryValue(QStringLiteral("::Pan"), 0.4);
        clip.setCueEntryValue(QStringLiteral("plain"), 0.5);
        clip.setCueEntryValue(QStringLiteral("fx-2::Gobo"), 0.6);
        clip.setCueEntryActive(QStringLiteral("fx-2::Gobo"), false);
        clip.setCueEntryTiming(QStringLiteral("fx-1::Pan"), 300, 0, 150, 0, true, false, false);

        const LightCue cue = clip.effectiveCue();
        QCOMPARE(cue.uuid, idOf(clip));
        QCOMPARE(cue.name, QStringLiteral("Warm"));
        QCOMPARE(cue.cueType, LightCueType::FixedCue);
        QVERIFY(!cue.linkedToPalette);
        // The inactive Gobo entry stays in the cue and is left out only by activeEntries(), hence
        // 4 and 3.
        QCOMPARE(cue.state.entries.size(), 4);
        QCOMPARE(cue.state.activeEntries().size(), 3);
        // The order of the entries isn't part of the check, so they are looked up by fixture. That
        // works because all four keys give a different fixture text.
        QHash<QString, ProgrammerEntry> byFixture;
        for (const ProgrammerEntry &entry : cue.state.entries)
            byFixture.insert(entry.fixtureUuid, entry);
        const ProgrammerEntry pan = byFixture.value(QStringLiteral("fx-1"));
        QCOMPARE(pan.parameterName, QStringLiteral("Pan"));
        QCOMPARE(pan.normalizedValue, 0.3);
        QCOMPARE(pan.fadeInMs, 300);
        QCOMPARE(pan.delayInMs, 150);
        // The delay-in is also written to the single older delay field, so code that reads either
        // gets 150.
        QCOMPARE(pan.delayMs, 150);
        // The custom delay flag was given as false and stays false despite the 150: the cue passes
        // flags on and doesn't derive them.
        QVERIFY(pan.hasCustomFadeIn && !pan.hasCustomDelay && pan.interpolable);
        QVERIFY(byFixture.contains(QStringLiteral("::Pan")));
        QCOMPARE(byFixture.value(QStringLiteral("::Pan")).parameterName, QString());
        QCOMPARE(byFixture.value(QStringLiteral("plain")).parameterName, QString());
        const ProgrammerEntry gobo = byFixture.value(QStringLiteral("fx-2"));
        // Gobo is not interpolable, so its fade has to jump from one value to the other, while Pan
        // glides.
        QVERIFY(!gobo.active && !gobo.interpolable);
    }

    // The clip keeps these times as floating-point numbers and the cue needs whole milliseconds.
    // Halves go away from zero: 249.5 becomes 250 and -0.5 becomes -1.
    void cueTimesAreRounded_data()
    {
        QTest::addColumn<double>("fadeIn");
        QTest::addColumn<int>("expected");
        QTest::newRow("half up") << 249.5 << 250;
        QTest::newRow("negative half away from zero") << -0.5 << -1;
        QTest::newRow("below half") << 100.4 << 100;
    }

    void cueTimesAreRounded()
    {
        QFETCH(double, fadeIn);
        QFETCH(int, expected);
        ClipLight clip;
        // setIntime() lets the negative value through, unlike setFadeOutMs() in the save test
        // above, so the cue really receives -1 in that row.
        clip.setIntime(fadeIn);
        clip.setDelayin(fadeIn);
        const LightCue cue = clip.effectiveCue();
        QCOMPARE(cue.fadeInMs, expected);
        QCOMPARE(cue.state.fadeInMs, expected);
        QCOMPARE(cue.delayMs, expected);
        // The fade-out wasn't touched and keeps its default of 50, which shows that the times are
        // rounded separately.
        QCOMPARE(cue.fadeOutMs, 50);
    }

    void paletteCueFollowsThePalette()
    {
        // This manager is shared by the whole program, so a palette added in a test has to be
        // taken out again before the next one.
        LightPaletteManager *manager = LightController::instance()->paletteManager();
        LightPalette palette;
        palette.uuid = QStringLiteral("pal-look");
        palette.name = QStringLiteral("Look");
        palette.type = LightPaletteType::Beam;
        auto entry = [](const char *fixture, const char *parameter, double value, bool active) {
            LightPaletteEntry e;
            e.fixtureUuid = QString::fromLatin1(fixture);
            e.parameterName = QString::fromLatin1(parameter);
            e.normalizedValue = value;
            e.active = active;
            return e;
        };
        // Three entries, one of them inactive: the cue is expected to leave out "w2" altogether,
        // so 2 remain.
        palette.entries = {entry("w1", "Dimmer", 0.9, true), entry("w1", "Gobo", 0.2, true),
                           entry("w2", "Dimmer", 0.4, false)};
        QVERIFY(manager->addPalette(palette));

        ClipLight clip;
        // The clip's own value and its custom fade-in of 500 must not show while the palette is
        // found. They come back further down, when the palette is missing.
        clip.setCueEntryValue(QStringLiteral("own::Dimmer"), 0.1);
        clip.setCueEntryTiming(QStringLiteral("own::Dimmer"), 500, 0, 0, 0, true, false, false);
        clip.setCueSource(ClipLight::LinkedPalette);
        clip.setLinkedPaletteId(QStringLiteral("pal-look"));
        LightCue cue = clip.effectiveCue();
        QCOMPARE(cue.cueType, LightCueType::PaletteCue);
        QCOMPARE(cue.paletteName, QStringLiteral("Look"));
        QCOMPARE(cue.paletteType, LightPaletteType::Beam);
        QCOMPARE(cue.state.entries.size(), 2);
        for (const ProgrammerEntry &e : cue.state.entries) {
            QCOMPARE(e.fixtureUuid, QStringLiteral("w1"));
            // Palette entries carry no timing of their own, so they start with 0 and no custom
            // flag.
            QVERIFY(e.fadeInMs == 0 && !e.hasCustomFadeIn);
            QCOMPARE(e.interpolable, e.parameterName == QStringLiteral("Dimmer"));
        }

        // A palette gone: its warning, then the clip's own values.
        LogCapture log;
        // With an id that no palette has, the clip warns and falls back to its own entry,
        // including the 500 ms fade-in.
        clip.setLinkedPaletteId(QStringLiteral("pal-gone"));
        cue = clip.effectiveCue();
        QVERIFY(containsLine(log.warnings(), QStringLiteral("PaletteCue missing palette \"pal-gone\"")));
        QCOMPARE(cue.state.entries.size(), 1);
        QCOMPARE(cue.state.entries.first().fixtureUuid, QStringLiteral("own"));
        QCOMPARE(cue.state.entries.first().fadeInMs, 500);

        // No palette id: the fixed values, without a warning.
        log.clear();
        clip.setLinkedPaletteId(QString());
        QCOMPARE(clip.effectiveCue().state.entries.size(), 1);
        QVERIFY(log.warnings().isEmpty());
        manager->removePalette(QStringLiteral("pal-look"));
    }

    // A cell linked to a palette that no palette has is marked (tooltip,
    // repaint), from its JSON or its setters, and follows the palettes
    // coming and going.
    void missingPaletteMarksTheCell_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<bool>("marked");
        // The mark needs three things together: the linked source, an id that isn't empty, and no
        // palette with that id. Each of the other rows lacks one of them.
        QTest::newRow("linked, palette there")
            << QJsonObject{{"lightCueSource", "linkedPalette"}, {"linkedPaletteId", "pal-here"}} << false;
        QTest::newRow("linked, palette gone")
            << QJsonObject{{"lightCueSource", "linkedPalette"}, {"linkedPaletteId", "pal-gone"}} << true;
        QTest::newRow("fixed, unknown id")
            << QJsonObject{{"lightCueSource", "fixedProgrammer"}, {"linkedPaletteId", "pal-gone"}} << false;
        QTest::newRow("linked, no id") << QJsonObject{{"lightCueSource", "linkedPalette"}, {"linkedPaletteId", ""}}
                                       << false;
    }

    void missingPaletteMarksTheCell()
    {
        QFETCH(QJsonObject, json);
        QFETCH(bool, marked);
        LightPaletteManager *manager = LightController::instance()->paletteManager();
        LightPalette here;
        here.uuid = QStringLiteral("pal-here");
        here.name = QStringLiteral("Here");
        QVERIFY(manager->addPalette(here));
        // A failed check returns from the test at once. The guard still removes both palettes
        // then, so the next row starts without them.
        const auto cleanup = qScopeGuard([manager] {
            manager->removePalette(QStringLiteral("pal-here"));
            manager->removePalette(QStringLiteral("pal-gone"));
        });

        // One clip gets the link from JSON and the other through its setters. Both must end in the
        // same state, because each way has to trigger the look-up itself.
        ClipLight loaded;
        loaded.load(json);
        ClipLight set;
        set.setCueSource(json.value("lightCueSource").toString() == QLatin1String("linkedPalette")
                             ? ClipLight::LinkedPalette
                             : ClipLight::FixedProgrammer);
        set.setLinkedPaletteId(json.value("linkedPaletteId").toString());
        for (ClipLight *clip : {&loaded, &set}) {
            QCOMPARE(clip->isLinkedPaletteMissing(), marked);
            // The tooltip is there exactly when the palette is missing, so it has to be cleared as
            // well as set.
            QCOMPARE(clip->toolTip().isEmpty(), !marked);
        }

        // The palette made later, then removed again.
        LightPalette gone;
        gone.uuid = QStringLiteral("pal-gone");
        gone.name = QStringLiteral("Gone");
        QVERIFY(manager->addPalette(gone));
        // Kept for the end of the test, where loading it brings both palettes back in one step.
        const QJsonArray withBoth = manager->toJson();
        for (ClipLight *clip : {&loaded, &set})
            QVERIFY(!clip->isLinkedPaletteMissing() && clip->toolTip().isEmpty());
        // With both palettes removed, it no longer matters which id a row uses: every clip that is
        // linked with an id must now be marked, and the fixed one must not.
        manager->removePalette(gone.uuid);
        manager->removePalette(here.uuid);
        const bool linked = json.value("lightCueSource").toString() == QLatin1String("linkedPalette")
                            && !json.value("linkedPaletteId").toString().isEmpty();
        for (ClipLight *clip : {&loaded, &set})
            QCOMPARE(clip->isLinkedPaletteMissing(), linked);
        // A whole new list (a show opened) that has it again.
        manager->loadFromJson(withBoth);
        // The clips weren't touched since the removal, so they have to hear of a replaced list as
        // well as of single palettes.
        for (ClipLight *clip : {&loaded, &set})
            QVERIFY(!clip->isLinkedPaletteMissing());
    }

    // ---- playback ------------------------------------------------------

    void playWithoutActiveEntryDoesNothing()
    {
        // The entry exists but is inactive, which leaves nothing to play. play() must return
        // before it signals or takes a play order, so the order stays 0.
        auto clip = lightClip({{"w1::Dimmer", 0.5}});
        clip->setCueEntryActive(QStringLiteral("w1::Dimmer"), false);
        QSignalSpy needPlay(clip.get(), &Clip::needPlay);
        QSignalSpy state(clip.get(), &ClipLight::stateChanged);
        clip->play(false);
        QVERIFY(needPlay.isEmpty() && state.isEmpty());
        QVERIFY(!clip->isLightPlaying() && !clip->isplaying());
        QCOMPARE(clip->playOrder(), quint64(0));
    }

    void playMarksTheClipPlaying_data()
    {
        // Without a fade the clip is at full level at once. With one it starts at 0 and has to be
        // raised by the fade.
        QTest::addColumn<bool>("withoutFade");
        QTest::addColumn<double>("level");
        QTest::newRow("with fade") << false << 0.0;
        QTest::newRow("without fade") << true << 1.0;
    }

    void playMarksTheClipPlaying()
    {
        QFETCH(bool, withoutFade);
        QFETCH(double, level);
        auto clip = lightClip({{"w1::Dimmer", 0.5}});
        QStringList *names = recordSignals(*clip);
        QSignalSpy needPlay(clip.get(), &Clip::needPlay);
        // Taking a number here gives a lower bound: the clip must draw a later one when it starts.
        const quint64 before = engine->nextPlayOrder();
        clip->play(withoutFade);
        QCOMPARE(needPlay.size(), 1);
        // The first argument of the signal carries the values nested under "lightCue", and the
        // fourth passes on whether the fade is skipped.
        QCOMPARE(needPlay.first().at(0).toHash().value("lightCue").toHash().value("w1::Dimmer").toDouble(), 0.5);
        QCOMPARE(needPlay.first().at(3).toBool(), withoutFade);
        // Playing isn't fading: play() only marks the clip, and the fade begins with
        // startFadeIn().
        QVERIFY(clip->isLightPlaying() && clip->isplaying() && !clip->isLightFading());
        QCOMPARE(clip->currentFadeValue(), level);
        QVERIFY(clip->playOrder() > before);
        QVERIFY(clip->startedAt().isValid() && clip->stoppedAt().isNull());
        // The order is part of the contract: the clip counts as active before it reports the
        // start, then comes the level, and the general state change is last.
        QCOMPARE(*names, (QStringList{"active", "started", QStringLiteral("fade %1").arg(level), "state"}));
    }

    void playRecoversTrackIndexFromColumn()
    {
        ClipLight clip;
        clip.setCueEntryValue(QStringLiteral("w1::Dimmer"), 0.5);
        // The clip was never given a track, so its index is -1 and play() takes the column, 3,
        // instead.
        clip.setColumn(3);
        LogCapture log;
        clip.play(false);
        QCOMPARE(clip.trackIndex(), 3);
        // The second start finds a valid index, so the warning must have come exactly once.
        clip.play(false);
        const QStringList warnings = log.warnings().filter(QStringLiteral("[LightOwner] trackIndex recovered"));
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings.first().contains(QStringLiteral("column= 3")));
    }

    void stoppedClipEndsOnRelease()
    {
        auto clip = lightClip({{"w1::Dimmer", 0.5}});
        QSignalSpy stopped(clip.get(), &ClipLight::stopped);
        QSignalSpy inactive(clip.get(), &ClipLight::clipBecameInactive);
        clip->play(false);
        // Played twice on purpose: the release further down must still lead to a single stopped
        // signal.
        clip->play(false);
        // The light track's player publishes the clip under its id.
        engine->publishClipState(playingClip(idOf(*clip), 0, clip->playOrder(), {{"w1::dimmer", 0.5}}));

        QSignalSpy needStop(clip.get(), &Clip::needStop);
        // Stopping only asks for the end. The clip stays playing and sends no stopped signal,
        // because the light may still be fading out in the engine.
        clip->stop(-1, -1);
        QCOMPARE(needStop.size(), 1);
        QVERIFY(clip->isLightPlaying());
        QVERIFY(stopped.isEmpty());

        // Releases of another clip change nothing.
        emit engine->clipReleased(QStringLiteral("someone-else"));
        QVERIFY(clip->isLightPlaying());

        // Removing the clip makes the engine release it, and only now does the clip end and reset
        // its level and its pending fade-out, where -1 means none.
        engine->removeClip(idOf(*clip));
        QCOMPARE(stopped.size(), 1);
        QCOMPARE(inactive.size(), 1);
        QCOMPARE(inactive.first().first().toString(), idOf(*clip));
        QVERIFY(!clip->isLightPlaying() && !clip->isplaying());
        QCOMPARE(clip->pendingFadeOutMs(), -1);
        QCOMPARE(clip->currentFadeValue(), 0.0);
        QVERIFY(clip->stoppedAt().isValid());
        // A second release with the same id must change nothing, as the clip is no longer waiting
        // for one.
        emit engine->clipReleased(idOf(*clip));
        QCOMPARE(stopped.size(), 1);
    }

    // A release counts only after stop(). Otherwise one that belongs to an earlier run could end a
    // clip that has just been started again.
    void releaseWithoutStopIsIgnored()
    {
        auto clip = lightClip({{"w1::Dimmer", 0.5}});
        clip->play(true);
        QSignalSpy stopped(clip.get(), &ClipLight::stopped);
        emit engine->clipReleased(idOf(*clip));
        QVERIFY(clip->isLightPlaying() && stopped.isEmpty());
        QCOMPARE(clip->currentFadeValue(), 1.0);
    }

    // A timeout of zero or below means that none was given, so the clip's own fade-out is used:
    // 80.5 with a timeout of 0 gives 81. A positive one replaces it, so 1200.6 gives 1201 despite
    // the own 100.
    void stopRoundsThePendingFadeOut_data()
    {
        QTest::addColumn<double>("fadeOut");
        QTest::addColumn<double>("timeout");
        QTest::addColumn<int>("pending");
        QTest::newRow("clip's own, rounded down") << 750.4 << -1.0 << 750;
        QTest::newRow("given, rounded up") << 100.0 << 1200.6 << 1201;
        QTest::newRow("zero falls back to the clip's") << 80.5 << 0.0 << 81;
    }

    void stopRoundsThePendingFadeOut()
    {
        QFETCH(double, fadeOut);
        QFETCH(double, timeout);
        QFETCH(int, pending);
        auto clip = lightClip({{"w1::Dimmer", 0.5}});
        clip->setOuttime(fadeOut);
        clip->play(false);
        QSignalSpy state(clip.get(), &ClipLight::stateChanged);
        clip->stop(timeout, -1);
        QCOMPARE(clip->pendingFadeOutMs(), pending);
        // The rounded time is only noted for whoever carries out the fade; the clip itself isn't
        // fading yet.
        QVERIFY(clip->isLightPlaying() && !clip->isLightFading());
        QCOMPARE(state.size(), 1);
    }

    // An idle clip passes the request on, so a listener still hears it, but it notes no fade-out.
    // Otherwise the next start would find a pending stop.
    void stopWhileIdleOnlyForwards()
    {
        auto clip = lightClip({{"w1::Dimmer", 0.5}});
        QSignalSpy needStop(clip.get(), &Clip::needStop);
        QSignalSpy state(clip.get(), &ClipLight::stateChanged);
        clip->stop(-1, -1);
        QCOMPARE(needStop.size(), 1);
        QVERIFY(state.isEmpty());
        QCOMPARE(clip->pendingFadeOutMs(), -1);
    }

    void showSavedWhilePlayingStopsAtOnce()
    {
        auto source = lightClip({{"w1::Dimmer", 0.5}});
        QJsonObject object = savedOf(*source);
        // The flags are put in by hand because the clip that was saved isn't playing.
        object.insert("lightIsPlaying", true);
        object.insert("lightIsFading", true);
        ClipLight clip;
        QCOMPARE(clip.load(object), QString());
        QVERIFY(!clip.isLightPlaying() && !clip.isplaying() && !clip.isLightFading());
        QSignalSpy stopped(&clip, &ClipLight::stopped);
        clip.stop(-1, -1);
        // Stopping a clip that was loaded as idle may send the stopped signal once or not at all.
        // What counts is that it doesn't wait for a release.
        QVERIFY(stopped.size() <= 1);
        QVERIFY(!clip.isLightPlaying());
        QCOMPARE(clip.pendingFadeOutMs(), -1);
    }

    // Calls that don't fit the state are ignored without a signal: pausing while idle, resuming
    // when not paused, and repeating either. Each of the doubled calls must therefore count once.
    void pauseAndResumeOnlyWhilePlaying()
    {
        auto clip = lightClip({{"w1::Dimmer", 0.5}});
        QSignalSpy paused(clip.get(), &ClipLight::paused);
        QSignalSpy resumed(clip.get(), &ClipLight::resumed);
        clip->pause();
        clip->resume();
        QVERIFY(paused.isEmpty() && !clip->isLightPaused());
        clip->play(false);
        clip->resume(); // never paused
        QVERIFY(resumed.isEmpty());
        clip->pause();
        clip->pause();
        QCOMPARE(paused.size(), 1);
        QVERIFY(clip->isLightPaused());
        clip->resume();
        clip->resume();
        QCOMPARE(resumed.size(), 1);
        QVERIFY(!clip->isLightPaused());
    }

    // ---- publishing ----------------------------------------------------

    void firstPublicationCapturesStarts()
    {
        // Puts 0.4 and 0.3 on stage for two parameters of "w1". "w2" stays dark, so the clip below
        // meets lit, equal and unlit parameters in one publication.
        renderOther({{"w1::Dimmer", 0.4}, {"w1::Red", 0.3}});
        auto clip = lightClip({{"w1::Dimmer", 0.8},
                               {"w1::Red", 0.3},
                               {"w2::Dimmer", 0.6},
                               {"w2::Pan", 0.5},
                               {"w2::Gobo", 0.5}});
        clip->setIntime(400);
        clip->play(false);
        // The other clip goes before the first publication. The fade must still start from the 0.4
        // that was on stage when this clip was played, or the light would drop first.
        engine->removeClip(QStringLiteral("other"));
        LogCapture log;
        clip->publishToRenderEngine();

        const LightClipState state = publishedState(*clip);
        QCOMPARE(state.trackIndex, 0);
        QCOMPARE(state.fadeValue, 0.0);
        QVERIFY(state.isPlaying);
        // Published keys are in lower case although the clip's own aren't, so look-ups in the
        // state and in the engine have to use this form.
        const QStringList keys{"w1::dimmer", "w1::red", "w2::dimmer", "w2::pan", "w2::gobo"};
        for (const QString &key : keys) {
            QVERIFY2(state.cueValues.contains(key) && state.autoFades.contains(key), qPrintable(key));
            // The engine keeps the fades of all clips in one table, so the clip id goes in front
            // of the key, with a slash between them.
            QVERIFY2(engine->autoFades().contains(idOf(*clip) + "/" + key), qPrintable(key));
        }
        QCOMPARE(state.cueValues.size(), keys.size());

        // The value was lit by something else, so the fade runs from 0.4 to 0.8. Nothing has moved
        // yet, and the current value equals the start.
        const LightAutoFade dimmer = state.autoFades.value("w1::dimmer");
        QCOMPARE(dimmer.startSource, QStringLiteral("replayCurrent"));
        QCOMPARE(dimmer.startValue, 0.4);
        QCOMPARE(dimmer.targetValue, 0.8);
        QCOMPARE(dimmer.currentValue, 0.4);
        QCOMPARE(dimmer.fadeInMs, 400);
        QCOMPARE(dimmer.parameter, QStringLiteral("Dimmer"));
        QVERIFY(!dimmer.done && !dimmer.noChange && dimmer.interpolate);
        QCOMPARE(state.startValues.value("w1::dimmer"), 0.4);

        // An intensity that nobody has lit may start from 0, since dark is its real state.
        const LightAutoFade unlit = state.autoFades.value("w2::dimmer");
        QCOMPARE(unlit.startSource, QStringLiteral("zero"));
        QCOMPARE(unlit.startValue, 0.0);

        // A position has no such zero: starting Pan at 0 would swing the head across the stage. It
        // starts at its target, 0.5, and the rejected zero is logged.
        const LightAutoFade pan = state.autoFades.value("w2::pan");
        QCOMPARE(pan.startSource, QStringLiteral("targetJump"));
        QCOMPARE(pan.startValue, 0.5);
        QVERIFY(containsLine(log.warnings(), QStringLiteral("[LightFadeAudit] rejecting silent zero DMX start")));

        // Start and target are both 0.3, so the fade is finished from the beginning and has no
        // fade-in or delay. Its duration still holds the clip's 400.
        const LightAutoFade red = state.autoFades.value("w1::red");
        QVERIFY(red.noChange && red.done);
        QCOMPARE(red.currentValue, 0.3);
        QCOMPARE(red.progress, 1.0);
        QCOMPARE(red.fadeInMs, 0);
        QCOMPARE(red.delayInMs, 0);
        QCOMPARE(red.durationMs, qint64(400));

        QVERIFY(!state.autoFades.value("w2::gobo").interpolate);

        // A second publication keeps the fades as they are.
        clip->publishToRenderEngine();
        // By now the clip itself may have changed what is on stage. Capturing the start again
        // would make the fade begin anew from there, so the first capture has to stay.
        const LightClipState second = publishedState(*clip);
        QCOMPARE(second.autoFades.value("w1::dimmer").startSource, QStringLiteral("replayCurrent"));
        QCOMPARE(second.autoFades.value("w1::dimmer").startValue, 0.4);
    }

    // The stage already shows 0.7 and the cue asks for 0.7, so there is nothing to fade and the
    // clip goes straight to full level.
    void unchangedCuePublishesAtFullLevel()
    {
        renderOther({{"w1::Dimmer", 0.7}});
        ClipLight clip;
        // With no column either, play() can't recover a track, and the index stays -1. Publishing
        // logs this as critical but still goes through.
        clip.setColumn(-1);
        clip.setCueEntryValue(QStringLiteral("w1::Dimmer"), 0.7);
        clip.play(false);
        QCOMPARE(clip.trackIndex(), -1);
        LogCapture log;
        clip.publishToRenderEngine();
        QVERIFY(containsLine(log.lines(QtCriticalMsg),
                             QStringLiteral("[LightOwner] invalid trackIndex in publishToRenderEngine")));
        const LightClipState state = publishedState(clip);
        QCOMPARE(state.trackIndex, -1);
        QCOMPARE(state.fadeValue, 1.0);
        QVERIFY(!state.fading);
        QCOMPARE(clip.currentFadeValue(), 1.0);
        QVERIFY(!clip.isLightFading());
    }

    void advanceAutoFadesSteps_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("target");
        QTest::addColumn<bool>("interpolate");
        QTest::addColumn<int>("overrideMs");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<bool>("fadeOut");
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("done");
        // Fade-in 1000 after 100; fade-out 200 after 0.
        QTest::newRow("same value") << 0.5 << 0.50005 << true << -1 << 0.0 << false << 0.50005 << 1.0 << true;
        // Progress is the elapsed time less the delay, divided by the duration. At 50 the delay of
        // 100 is still running; at 600 it is (600 - 100) / 1000 = 0.5, and the value is 0.2 + 0.6
        // * 0.5 = 0.5.
        QTest::newRow("within the delay") << 0.2 << 0.8 << true << -1 << 50.0 << false << 0.2 << 0.0 << false;
        QTest::newRow("half way") << 0.2 << 0.8 << true << -1 << 600.0 << false << 0.5 << 0.5 << false;
        QTest::newRow("past the end") << 0.2 << 0.8 << true << -1 << 5000.0 << false << 0.8 << 1.0 << true;
        // A value that can't be interpolated keeps its start while the progress runs on, and takes
        // the target only at progress 1, here at 100 + 1000 = 1100.
        QTest::newRow("jump holds the start") << 0.2 << 0.8 << false << -1 << 600.0 << false << 0.2 << 0.5 << false;
        QTest::newRow("jump at the end") << 0.2 << 0.8 << false << -1 << 1100.0 << false << 0.8 << 1.0 << true;
        // The override replaces the duration but not the delay: (150 - 100) / 100 = 0.5.
        QTest::newRow("override of the fade-in") << 0.0 << 1.0 << true << 100 << 150.0 << false << 0.5 << 0.5
                                                 << false;
        // For a fade-out the other pair of times applies: 50 / 200 = 0.25, with no delay.
        QTest::newRow("fade-out times") << 0.0 << 1.0 << true << -1 << 50.0 << true << 0.25 << 0.25 << false;
    }

    void advanceAutoFadesSteps()
    {
        QFETCH(double, start);
        QFETCH(double, target);
        QFETCH(bool, interpolate);
        QFETCH(int, overrideMs);
        QFETCH(double, elapsed);
        QFETCH(bool, fadeOut);
        QFETCH(double, current);
        QFETCH(double, progress);
        QFETCH(bool, done);
        LightAutoFade fade;
        fade.startValue = start;
        fade.targetValue = target;
        fade.interpolate = interpolate;
        fade.fadeInMs = 1000;
        fade.delayInMs = 100;
        fade.fadeOutMs = 200;
        // A value of -1 means that there is no override and the fade's own 1000 applies.
        fade.fadeInOverrideMs = overrideMs;
        QHash<QString, LightAutoFade> fades{{"k", fade}};
        // QHash shares its data between copies until one is changed. Stepping the fades must
        // detach first, or a state already handed out would change with them.
        const QHash<QString, LightAutoFade> shared = fades;
        advanceAutoFades(fades, elapsed, fadeOut);
        const LightAutoFade stepped = fades.value("k");
        // The values come from floating-point arithmetic, so they are compared with a small
        // tolerance instead of exactly.
        QVERIFY2(qAbs(stepped.currentValue - current) < 1e-9, qPrintable(QString::number(stepped.currentValue)));
        QVERIFY(qAbs(stepped.progress - progress) < 1e-9);
        QCOMPARE(stepped.appliedProgress, stepped.progress);
        QCOMPARE(stepped.done, done);
        QCOMPARE(stepped.origin, QStringLiteral("Auto"));
        QCOMPARE(shared.value("k"), fade); // the copy is left alone
    }

    // ---- fade engine ---------------------------------------------------

    void instantFadeInPublishesOnce()
    {
        auto clip = lightClip({{"w1::Dimmer", 0.7}});
        clip->setFadeInMs(0);
        clip->play(false);
        // Counted before the fade so that the check below can tell whether one was started: a fade
        // of 0 ms must add no timer.
        const qsizetype timers = clip->findChildren<QTimer *>().size();
        QSignalSpy published(engine, &LightRenderEngine::clipStateChanged);
        clip->startFadeIn();
        // Exactly one publication is allowed, and it must already carry the final value of 0.7. An
        // extra one at level 0 would make the light flicker.
        QCOMPARE(published.size(), 1);
        QCOMPARE(clip->currentFadeValue(), 1.0);
        QVERIFY(!clip->isLightFading());
        QCOMPARE(clip->findChildren<QTimer *>().size(), timers);
        QCOMPARE(publishedState(*clip).autoFades.value("w1::dimmer").currentValue, 0.7);
    }

    void fadeInLastsAsLongAsTheLongestFade()
    {
        auto clip = lightClip({{"w1::Dimmer", 0.7}});
        // This entry ends at 800 + 500 = 1300, later than the clip's own 1000, so the whole fade
        // has to last 1300.
        clip->setCueEntryTiming(QStringLiteral("w1::Dimmer"), 500, 0, 800, 0, true, false, true);
        clip->setFadeInMs(1000);
        clip->play(false);
        // Publishing before the fade captures the start values. Nothing is on stage, so the dimmer
        // starts from 0.
        clip->publishToRenderEngine();
        clip->startFadeIn();
        QVERIFY(clip->isLightFading());
        clock->advance(1000);
        // The macro runs the event loop until the fade has taken a step; the clock itself stands
        // still meanwhile, so the expected level, 1000 / 1300, is exact.
        QTRY_VERIFY(qAbs(clip->currentFadeValue() - 1000.0 / 1300.0) < 1e-9);
        // The entry follows its own times: (1000 - 800) / 500 = 0.4 of the way to 0.7 is 0.28.
        QTRY_VERIFY(qAbs(publishedState(*clip).autoFades.value("w1::dimmer").currentValue - 0.28) < 1e-9);
        clock->advance(300);
        QTRY_COMPARE(clip->currentFadeValue(), 1.0);
        QVERIFY(!clip->isLightFading());
        QCOMPARE(publishedState(*clip).autoFades.value("w1::dimmer").currentValue, 0.7);
    }

    // A fade-out starts from the level that was reached, not from 1: halfway through 1000 ms the
    // 0.6 has become 0.3.
    void fadeOutScalesTheLevelAndStops()
    {
        auto clip = lightClip({{"w1::Dimmer", 0.7}});
        clip->setFadeInMs(1000);
        clip->setFadeOutMs(1000);
        clip->play(false);
        clip->startFadeIn();
        clock->advance(600);
        QTRY_VERIFY(qAbs(clip->currentFadeValue() - 0.6) < 1e-9);
        QSignalSpy stopped(clip.get(), &ClipLight::stopped);
        clip->startFadeOut();
        QVERIFY(clip->isLightFading());
        clock->advance(500);
        QTRY_VERIFY(qAbs(clip->currentFadeValue() - 0.3) < 1e-9);
        QVERIFY(clip->isLightPlaying() && stopped.isEmpty());
        clock->advance(500);
        // Here the clip ends by itself when its fade-out has run; no release from the engine is
        // needed.
        QTRY_COMPARE(stopped.size(), 1);
        QVERIFY(!clip->isLightPlaying() && !clip->isLightFading());
        QCOMPARE(clip->currentFadeValue(), 0.0);
        // The end has to reach the engine too, or it would go on treating the clip as playing.
        QVERIFY(!publishedState(*clip).isPlaying);
    }

    // The time before the pause is kept and the time during it dropped: 400 before and 300 after
    // give 0.7, and another 300 completes the 1000.
    void pauseBanksTheElapsedTime()
    {
        auto clip = lightClip({{"w1::Dimmer", 0.7}});
        clip->setFadeInMs(1000);
        clip->play(false);
        clip->startFadeIn();
        clock->advance(400);
        QTRY_VERIFY(qAbs(clip->currentFadeValue() - 0.4) < 1e-9);
        clip->pause();
        clock->advance(2000);
        // Gives a timer that was left running the chance to tick. Without this wait, the unchanged
        // level would prove nothing.
        QTest::qWait(40);
        QVERIFY(qAbs(clip->currentFadeValue() - 0.4) < 1e-9);
        clip->resume();
        clock->advance(300);
        QTRY_VERIFY(qAbs(clip->currentFadeValue() - 0.7) < 1e-9);
        clock->advance(300);
        QTRY_COMPARE(clip->currentFadeValue(), 1.0);
    }

    void manualFadeValueDrivesTheCrossfade()
    {
        auto clip = lightClip({{"w1::Dimmer", 0.7}});
        clip->play(false);
        QSignalSpy level(clip.get(), &ClipLight::fadeValueChanged);
        // The manual value goes to the engine's crossfade, which it switches to manual mode, and
        // doesn't alter the clip's own level.
        clip->setManualFadeValue(0.5);
        QCOMPARE(engine->crossfadeMode(), int(LightRenderEngine::ManualMode));
        QCOMPARE(engine->lastProgress(), 0.5);
        // 1.4 is limited to 1, and reaching that end also puts the crossfade into its finished
        // state.
        clip->setManualFadeValue(1.4);
        QCOMPARE(clip->manualFadeValue(), 1.0);
        QCOMPARE(engine->crossfadeState(), int(LightRenderEngine::FinishedAtOne));
        QCOMPARE(engine->lastProgress(), 1.0);
        QCOMPARE(level.size(), 2);
        // The signal is sent for each of the two changes but carries the clip's own level, which
        // is still 0 because no fade has been started.
        QCOMPARE(level.last().first().toDouble(), 0.0); // the clip's own level is kept
        // NaN would pass through an ordinary range check, as every comparison with it is false, so
        // it needs its own treatment and becomes 0.
        clip->setManualFadeValue(qQNaN());
        QCOMPARE(clip->manualFadeValue(), 0.0);
    }
};

ORV_TEST_MAIN(TestClipLight)
#include "tst_cliplight.moc"
