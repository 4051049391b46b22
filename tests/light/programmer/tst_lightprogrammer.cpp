/*
 * Exercises the light programmer, the store of hand-set parameter levels, through its public
 * calls, checking the stored entries, the signals in their order, the logged warnings and the
 * fades over time. The tests build a Rig, attach a SignalLog once their setup writes are done, run
 * an action and compare the outcome. Data-driven tests carry that action as a std::function
 * column, so one body can serve many ways of writing or clearing. Fades start from the last render
 * of a process-wide render engine, which tests fake through setLastRender or produce for real
 * through LiveEngine. Time in fades comes from a hand-stepped clock except where the real timer
 * itself is under test, and the clock has to be installed before the fade that uses it starts.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "RelaxedJson.h"
#include "light/model/FixtureGroupManager.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/programmer/PaletteTiming.h"
#include "light/render/LightCueState.h"
#include "light/render/LightRenderEngine.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

using namespace Orvalis::Light;

namespace {

// Dimmer 1, 16-bit Pan 3/4, Red 6.
FixtureDefinition spotDefinition()
{
    // The text is single-quoted, which strict JSON does not accept, so it goes through parse
    // first. Channels are 1-based offsets in the fixture: at address 201 the coarse Pan channel is
    // 201 + 3 - 1 = 203 and the fine one 204.
    return FixtureDefinition::fromJson(parse(R"({
      'id': 'acme::spot', 'manufacturer': 'Acme', 'model': 'Spot',
      'modes': [{'name': 'Standard', 'footprint': 6,
                 'parameters': [{'type': 'Dimmer', 'name': 'Dimmer', 'coarseChannel': 1},
                                {'type': 'Pan', 'name': 'Pan', 'coarseChannel': 3, 'fineChannel': 4},
                                {'type': 'Red', 'name': 'Red', 'coarseChannel': 6}]}]})"));
}

// A single dimmer channel: no Pan.
FixtureDefinition parDefinition()
{
    // Leaving Pan out matters: writes of Pan to this fixture are how the tests reach the resolve
    // failure and the skipped group member.
    return FixtureDefinition::fromJson(parse(R"({
      'id': 'acme::par', 'manufacturer': 'Acme', 'model': 'Par',
      'modes': [{'name': 'One', 'footprint': 1,
                 'parameters': [{'type': 'Dimmer', 'name': 'Dimmer', 'coarseChannel': 1}]}]})"));
}

// Every fixture lands in universe 2, so only the address tells them apart on the wire. The caller
// picks addresses that leave room for the footprint; the rig spaces them by 100 while the largest
// footprint is 6.
FixtureInstance makeFixture(const QString &uuid, const FixtureDefinition &definition, int userNumber, int address,
                            const QString &name)
{
    FixtureInstance fixture;
    fixture.uuid = uuid;
    fixture.name = name;
    fixture.definition = definition;
    // The id is stored beside the full definition, and the two have to name the same definition.
    fixture.fixtureDefinitionId = definition.id;
    fixture.userNumber = userNumber;
    fixture.universe = 2;
    fixture.dmxAddress = address;
    return fixture;
}

// Spots A1 (2/101, #1) and A10 (2/201, #2), a par P1 (2/301) and a group of all three.
struct Rig
{
    // Declared before the programmer so that it is destroyed after it: the programmer is handed a
    // pointer to this patch and must not outlive it.
    LightPatch patch;
    LightProgrammer programmer;
    // The uuid that createGroup returned, which the group calls of the programmer take; the
    // display name "Face" is not a key.
    QString group;

    Rig()
    {
        patch.insertFixture(makeFixture(QStringLiteral("A1"), spotDefinition(), 1, 101, QStringLiteral("Alpha")));
        patch.insertFixture(makeFixture(QStringLiteral("A10"), spotDefinition(), 2, 201, QStringLiteral("Beta")));
        patch.insertFixture(makeFixture(QStringLiteral("P1"), parDefinition(), 3, 301, QStringLiteral("Par")));
        // The par goes in between the two spots on purpose. A group write of Pan then fails in the
        // middle, which shows that the loop goes on to A10 instead of stopping.
        group = patch.groupManager()->createGroup(QStringLiteral("Face"), QString(), 1, QString());
        for (const char *uuid : {"A1", "P1", "A10"})
            patch.groupManager()->addFixtureToGroup(group, QString::fromLatin1(uuid));
        // Without a patch the programmer refuses writes, so this belongs to the rig and the tests
        // of a missing patch take it away again with setPatch(nullptr).
        programmer.setPatch(&patch);
    }
};

// Every signal of the programmer, in emission order.
struct SignalLog
{
    // One string per signal, with its arguments where they matter, so that a single list
    // comparison checks the kind, the number and the order of the signals together.
    QStringList names;
    // The payloads of entryChanged alone, in the order they came; index 0 belongs to the first
    // "entryChanged" in names, not to names[0].
    QList<ProgrammerEntry> changed;

    // The lambdas capture this and are connected without a context object, so they stay connected
    // as long as the programmer lives. The log must keep its address, and the programmer must not
    // signal once the log is gone.
    explicit SignalLog(LightProgrammer &p)
    {
        QObject::connect(&p, &LightProgrammer::programmerChanged, [this] { names << "programmerChanged"; });
        QObject::connect(&p, &LightProgrammer::entryChanged, [this](const ProgrammerEntry &e) {
            names << "entryChanged";
            changed << e;
        });
        QObject::connect(&p, &LightProgrammer::entryRemoved, [this](const QString &f, const QString &n) {
            // The names in the signal are the stored ones: removing by the alias "intensité" is
            // logged as "entryRemoved A1 Dimmer".
            names << QStringLiteral("entryRemoved %1 %2").arg(f, n);
        });
        QObject::connect(&p, &LightProgrammer::programmerCleared, [this] { names << "programmerCleared"; });
        QObject::connect(&p, &LightProgrammer::blindModeChanged,
                         [this](bool on) { names << QStringLiteral("blindModeChanged %1").arg(on ? 1 : 0); });
        QObject::connect(&p, &LightProgrammer::programmerFadeChanged,
                         [this](int ms) { names << QStringLiteral("programmerFadeChanged %1").arg(ms); });
        QObject::connect(&p, &LightProgrammer::cleared, [this] { names << "cleared"; });
    }
    // Forgets what was recorded but keeps the connections, so one log can check several steps in
    // turn.
    void clear()
    {
        names.clear();
        changed.clear();
    }
};

// Fills only the fixture, the parameter and the final level; the other fields keep their defaults.
RenderedLightValue rendered(const QString &fixture, const QString &parameter, double value)
{
    RenderedLightValue v;
    v.fixtureUuid = fixture;
    v.parameterName = parameter;
    v.finalValue = value;
    return v;
}

// Sets what the last render put out and what the playing cues alone gave.
void setLastRender(const QList<RenderedLightValue> &final, const QList<RenderedLightValue> &playback = {})
{
    // The engine takes the playback list first while this helper takes the final one first, so the
    // arguments are swapped here. Both lists are replaced together: leaving out playback means
    // that no cue gives a level, and a clear then fades towards 0.
    LightRenderEngine::instance()->setLastRenderForTesting(playback, final);
}

QTimer *fadeTimer(LightProgrammer &p)
{
    // Finds the timer by type because the programmer offers no accessor for it here. findChild
    // returns the first QTimer below the programmer, or null when there is none, so a second
    // QTimer child would make this ambiguous.
    return p.findChild<QTimer *>();
}

// A timer that does not exist counts as not running, so callers can ask before any fade has
// started.
bool fadeTimerRunning(LightProgrammer &p)
{
    QTimer *timer = fadeTimer(p);
    return timer && timer->isActive();
}

// A hand-stepped clock for the fades.
struct ManualClock
{
    // In milliseconds. Only differences matter to the fades, so the starting value is arbitrary;
    // tests add to it and then call advanceFades themselves.
    qint64 now = 1000;
    void install(LightProgrammer &p)
    {
        // The programmer keeps a lambda that reads this object, so the clock must stay in place
        // for as long as the programmer may ask for the time. Install it before the write that
        // starts a fade, or start and progress would be read from two different clocks.
        p.setFadeClock([this] { return now; });
    }
};

// Puts the rig on the process-wide render engine, whose last render the
// fades read; takes it off again, with the masters back at full.
struct LiveEngine
{
    LightRenderEngine *engine = LightRenderEngine::instance();

    // Takes the rig by reference and leaves pointers to its members in a singleton. Declare it
    // after the rig, so that its destructor runs while the patch and the programmer still exist.
    explicit LiveEngine(Rig &rig)
    {
        engine->setPatch(&rig.patch);
        engine->setProgrammer(&rig.programmer);
    }
    ~LiveEngine()
    {
        // The masters belong to the process-wide engine, so a value left at 0.5 or a blackout left
        // on would leak into the tests that run later.
        engine->setGrandMaster(1.0);
        engine->setBlackout(false);
        // The pointers have to be taken back before the rig dies, or the singleton would go on
        // pointing at destroyed objects.
        engine->setProgrammer(nullptr);
        engine->setPatch(nullptr); // renders nothing: no last render stays
    }
    // A1's dimmer on the wire after a fresh render.
    int dimmerOut()
    {
        // Renders on the spot instead of waiting for the engine's own pace, so the channel read
        // next reflects the level just programmed. The dimmer is channel 1 of a fixture at 101,
        // hence 101 + 1 - 1 = 101 in universe 2.
        engine->renderNow();
        return engine->universe(2).channel(101);
    }
};

using Action = std::function<void(Rig &)>;

} // namespace

// Lets an Action travel in a QVariant, which addColumn and QFETCH need. The macro has to stand
// outside any namespace, so it comes after the anonymous one is closed.
Q_DECLARE_METATYPE(Action)

class TestLightProgrammer : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row. The last render is shared by
    // the whole process, so without this reset a fade could start from a level that an earlier row
    // left behind.
    void init() { setLastRender({}); }

    // Each row gives the spelling and level written, then the key, the name, the clamped level and
    // the DMX values that must be stored. A fine channel of -1 stands for an 8-bit parameter.
    void immediateWrite_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("parameterName");
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("dmx8");
        QTest::addColumn<int>("dmx16");
        QTest::addColumn<int>("coarse");
        QTest::addColumn<int>("fine");

        // Both widths round to nearest: 0.5 * 255 = 127.5 gives 128 and 0.5 * 65535 = 32767.5
        // gives 32768. The 16-bit value is filled in even though the dimmer has no fine channel.
        QTest::newRow("half dimmer") << "A1" << "Dimmer" << 0.5 << "A1::dimmer" << "Dimmer" << 0.5 << 128 << 32768
                                     << 101 << -1;
        // Three tolerances in one row: blanks around the fixture id are cut, the alias resolves to
        // the definition's name "Dimmer", and 1.5 is clamped to 1.0, hence 255 and 65535.
        QTest::newRow("above one, french alias, blanks") << " A1 " << "intensité" << 1.5 << "A1::dimmer" << "Dimmer"
                                                         << 1.0 << 255 << 65535 << 101 << -1;
        QTest::newRow("negative") << "A1" << "DIMMER" << -0.2 << "A1::dimmer" << "Dimmer" << 0.0 << 0 << 0 << 101
                                  << -1;
        // NaN compares false with both bounds, so a clamp made of plain comparisons would let it
        // through. It has to be stored as 0.0, or it would reach the DMX conversion.
        QTest::newRow("not a number") << "A1" << "Dimmer" << std::numeric_limits<double>::quiet_NaN() << "A1::dimmer"
                                      << "Dimmer" << 0.0 << 0 << 0 << 101 << -1;
        // 0.25 * 255 = 63.75 gives 64 and 0.25 * 65535 = 16383.75 gives 16384. With the fixture at
        // 201, channels 3 and 4 become 203 and 204.
        QTest::newRow("16-bit pan") << "A10" << "pan" << 0.25 << "A10::pan" << "Pan" << 0.25 << 64 << 16384 << 203
                                    << 204;
    }
    // Writes with the fade time still at 0, so the level is stored within the call and no tick is
    // needed.
    void immediateWrite()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, parameter);
        QFETCH(double, value);
        QFETCH(QString, key);
        QFETCH(QString, parameterName);
        QFETCH(double, stored);
        QFETCH(int, dmx8);
        QFETCH(int, dmx16);
        QFETCH(int, coarse);
        QFETCH(int, fine);

        Rig rig;
        SignalLog log(rig.programmer);
        // One second of slack, so that a coarser or slightly earlier timestamp on the entry does
        // not fail the comparison.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        // The last argument only says where the write came from. It ends up in origin, while
        // source is "Programmer" whoever the caller was.
        rig.programmer.setParameter(fixture, parameter, value, QStringLiteral("Keyboard"));

        QCOMPARE(log.names, QStringList({"entryChanged", "programmerChanged"}));
        // Looks up with the spelling that was written, not the stored one: " A1 " and "intensité"
        // must lead to "A1::dimmer".
        QCOMPARE(rig.programmer.findEntryKey(fixture, parameter), key);
        const ProgrammerEntry e = rig.programmer.entry(fixture, parameter);
        // value(0) yields a default entry when no signal came, so a missing payload is a failed
        // comparison and not an out-of-range access.
        QCOMPARE(log.changed.value(0).normalizedValue, e.normalizedValue);
        QCOMPARE(e.fixtureUuid, fixture.trimmed());
        QCOMPARE(e.parameterName, parameterName);
        QCOMPARE(e.normalizedValue, stored);
        QCOMPARE(e.dmx8Value, dmx8);
        QCOMPARE(e.dmx16Value, dmx16);
        QCOMPARE(e.universe, 2);
        QCOMPARE(e.coarseChannel, coarse);
        QCOMPARE(e.fineChannel, fine);
        // The flag has to agree with the channels: rows without a fine channel expect -1, which
        // makes this false.
        QCOMPARE(e.is16Bit, fine > 0);
        QCOMPARE(e.source, QStringLiteral("Programmer"));
        QCOMPARE(e.origin, QStringLiteral("Keyboard"));
        QVERIFY(e.updatedAt.isValid() && e.updatedAt >= before);
        QVERIFY(e.error.isEmpty());
        QVERIFY(e.active);
        QVERIFY(!fadeTimerRunning(rig.programmer));
    }

    // A rewrite keeps group and carried fields but zeroes the entry's own timing.
    void immediateWriteKeepsCarriedFields()
    {
        // The seed carries a group, a timing mode and an old error that a plain write would never
        // produce, so what survives the rewrite can be told from what is reset.
        Rig rig;
        ProgrammerEntry seeded;
        seeded.fixtureUuid = QStringLiteral("A1");
        seeded.parameterName = QStringLiteral("Dimmer");
        seeded.groupUuid = QStringLiteral("g");
        seeded.timingMode = QStringLiteral("custom");
        seeded.fadeInMs = 300;
        seeded.hasCustomFadeIn = true;
        seeded.error = QStringLiteral("old");
        // Putting the entry in with replaceEntries bypasses the write path, which would have
        // zeroed the fade time straight away.
        rig.programmer.replaceEntries({seeded});

        rig.programmer.setParameterImmediate(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.4, QStringLiteral("OSC"));
        const ProgrammerEntry e = rig.programmer.entry(QStringLiteral("A1"), QStringLiteral("Dimmer"));
        QCOMPARE(e.normalizedValue, 0.4);
        QCOMPARE(e.groupUuid, QStringLiteral("g"));
        // Only the mode text is carried over. The fade time and its flag just below are reset, so
        // "custom" here does not mean that the entry still has a time of its own.
        QCOMPARE(e.timingMode, QStringLiteral("custom"));
        QCOMPARE(e.fadeInMs, 0);
        QVERIFY(!e.hasCustomFadeIn);
        QVERIFY(e.error.isEmpty());
        // The seed had neither name nor number: the write fills both from the patch, the name as
        // user number, dash and fixture name.
        QCOMPARE(e.fixtureName, QStringLiteral("1 - Alpha"));
        QCOMPARE(e.fixtureId, 1);
    }

    // Each row is one write that must be refused, with the exact warnings it ends with. The rows
    // cover both entry points, since setParameter and setParameterImmediate report under their own
    // names.
    void refusedWrites_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("warnings");

        // The copied captures are pointers to string literals, which live as long as the process,
        // so running the action after this function has returned is fine.
        const auto set = [](const char *fixture, const char *parameter) {
            return Action([=](Rig &rig) {
                rig.programmer.setParameter(QString::fromUtf8(fixture), QString::fromUtf8(parameter), 0.9,
                                            QStringLiteral("Channel"));
            });
        };
        // With both arguments blank only the fixture is reported: that check comes first and ends
        // the call.
        QTest::newRow("blank fixture before blank parameter")
            << set("  ", " ") << QStringList{"[LightProgrammer] setParameter failed: empty fixtureUuid"};
        QTest::newRow("blank parameter")
            << set("A1", "  ") << QStringList{"[LightProgrammer] setParameter failed: empty parameterName"};
        // An empty origin is no reason for refusal; the missing patch alone is.
        QTest::newRow("no patch") << Action([](Rig &rig) {
            rig.programmer.setPatch(nullptr);
            rig.programmer.setParameter(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.9, QString());
        }) << QStringList{"[LightProgrammer] setParameter failed: no LightPatch set"};
        QTest::newRow("immediate, blank fixture") << Action([](Rig &rig) {
            rig.programmer.setParameterImmediate(QString(), QStringLiteral("Dimmer"), 0.9, QString());
        }) << QStringList{"[LightProgrammer] setParameterImmediate failed: empty fixtureUuid"};
        QTest::newRow("immediate, blank parameter") << Action([](Rig &rig) {
            rig.programmer.setParameterImmediate(QStringLiteral("A1"), QString(), 0.9, QString());
        }) << QStringList{"[LightProgrammer] setParameterImmediate failed: empty parameterName"};
        QTest::newRow("immediate, no patch") << Action([](Rig &rig) {
            rig.programmer.setPatch(nullptr);
            rig.programmer.setParameterImmediate(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.9, QString());
        }) << QStringList{"[LightProgrammer] setParameterImmediate failed: no LightPatch set"};
        // Two layers speak in turn: the resolve step names its reason, then the write names
        // itself. Neither may leave a Pan entry behind for the par.
        QTest::newRow("parameter the mode lacks")
            << set("P1", "Pan")
            << QStringList{"LightProgrammer: parameter resolve failed \"P1\" \"Pan\" \"Parametre introuvable: Pan\"",
                           "[LightProgrammer] resolve failed \"P1\" \"Pan\""};
        QTest::newRow("unknown fixture")
            << set("ZZ", "Dimmer")
            << QStringList{"LightProgrammer: parameter resolve failed \"ZZ\" \"Dimmer\" \"Fixture introuvable: ZZ\"",
                           "[LightProgrammer] resolve failed \"ZZ\" \"Dimmer\""};
        // With the programmer's fade time at 0, a fallback to an immediate write would go through
        // and store 0.9. An invalid timing must refuse the write instead, and the warning quotes
        // the timing's own error text.
        QTest::newRow("invalid timing, fade time 0") << Action([](Rig &rig) {
            PaletteTiming timing;
            timing.valid = false;
            timing.error = QStringLiteral("Timing palette invalide: 1/2/3");
            rig.programmer.setParameterWithTiming(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.9, timing,
                                                  QStringLiteral("Palette"));
        }) << QStringList{"[LightProgrammer] setParameterWithTiming refused invalid timing \"A1\" \"Dimmer\" "
                          "\"Timing palette invalide: 1/2/3\""};
    }
    // Runs the refused action against a programmer that already holds levels, since a refusal must
    // leave earlier entries as they were and emit nothing.
    void refusedWrites()
    {
        QFETCH(Action, action);
        QFETCH(QStringList, warnings);

        Rig rig;
        // The seeds use 0.3 and 0.2 while the refused writes use 0.9, so a write that slipped
        // through shows in the level.
        rig.programmer.setParameter(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.3, QStringLiteral("Channel"));
        rig.programmer.setParameter(QStringLiteral("P1"), QStringLiteral("Dimmer"), 0.2, QStringLiteral("Channel"));
        const QList<ProgrammerEntry> before = rig.programmer.entries();

        // Capture and log start only after the seeding, so they hold nothing but what the action
        // caused.
        LogCapture capture;
        SignalLog log(rig.programmer);
        action(rig);
        // The patch's own resolve warning may come first.
        const QStringList got = capture.warnings().mid(capture.warnings().size() - warnings.size());
        QCOMPARE(got, warnings);
        QCOMPARE(log.names, QStringList());
        QCOMPARE(rig.programmer.entries().size(), before.size());
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("A1"), QStringLiteral("Dimmer")), 0.3);
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("P1"), QStringLiteral("Dimmer")), 0.2);
    }

    // Repeating the same state is silent, which is why two calls yield one pair of signals. The
    // specific signal comes before the general programmerChanged.
    void blindMode()
    {
        Rig rig;
        SignalLog log(rig.programmer);
        rig.programmer.setBlindMode(true);
        rig.programmer.setBlindMode(true);
        QVERIFY(rig.programmer.blindMode());
        QCOMPARE(log.names, QStringList({"blindModeChanged 1", "programmerChanged"}));

        // Writes go on in blind mode.
        rig.programmer.setParameter(QStringLiteral("A1"), QStringLiteral("Red"), 1.0, QStringLiteral("Channel"));
        // "rouge" is an alias of Red, so the entry written under the English name is found by the
        // French one.
        QVERIFY(rig.programmer.hasEntry(QStringLiteral("A1"), QStringLiteral("rouge")));

        log.clear();
        rig.programmer.setBlindMode(false);
        QCOMPARE(log.names, QStringList({"blindModeChanged 0", "programmerChanged"}));
    }

    // The fade time is clamped to 0 to 999000 ms instead of being refused.
    void fadeTime_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("stored");
        QTest::newRow("negative") << -5 << 0;
        QTest::newRow("in range") << 1500 << 1500;
        QTest::newRow("above the maximum") << 1000000 << 999000;
    }
    void fadeTime()
    {
        QFETCH(int, asked);
        QFETCH(int, stored);
        Rig rig;
        // Starts from 250 so that each row is a real change. From the initial 0, the row that
        // clamps -5 to 0 would change nothing and emit nothing.
        rig.programmer.setFadeMs(250);
        SignalLog log(rig.programmer);
        rig.programmer.setFadeMs(asked);
        QCOMPARE(rig.programmer.fadeMs(), stored);
        // The signal carries the clamped time, not the one asked for: 1000000 is announced as
        // 999000.
        QCOMPARE(log.names, QStringList{QStringLiteral("programmerFadeChanged %1").arg(stored)});
        log.clear();
        rig.programmer.setFadeMs(stored);
        QCOMPARE(log.names, QStringList());
    }

    // Covers the read side in one go: tolerant lookups, the sorted list, the filters on active
    // entries and the snapshot as a cue state.
    void reading()
    {
        Rig rig;
        LightProgrammer &p = rig.programmer;
        // Written out of display order on purpose, so that the sorted result below cannot come
        // from insertion order.
        p.setParameter(QStringLiteral("A10"), QStringLiteral("Pan"), 0.6, QStringLiteral("Channel"));
        p.setParameter(QStringLiteral("A1"), QStringLiteral("Pan"), 0.2, QStringLiteral("Channel"));
        p.setParameter(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.7, QStringLiteral("Channel"));
        p.setParameter(QStringLiteral("P1"), QStringLiteral("Dimmer"), 0.1, QStringLiteral("Channel"));

        // Tolerant lookup: aliases, case and blanks of the name, exact fixture id.
        QVERIFY(p.hasEntry(QStringLiteral("A1"), QStringLiteral(" INTENSITY ")));
        // Blanks around a fixture id are forgiven but its case is not, unlike the case of
        // parameter names.
        QVERIFY(!p.hasEntry(QStringLiteral("a1"), QStringLiteral("Dimmer")));
        QCOMPARE(p.parameterValue(QStringLiteral("A1"), QStringLiteral("dimmer")), 0.7);
        // Absence is -1, because 0 is a valid level. The same goes for the channel of the default
        // entry returned on the next line.
        QCOMPARE(p.parameterValue(QStringLiteral("A1"), QStringLiteral("Red")), -1.0);
        QCOMPARE(p.entry(QStringLiteral("A1"), QStringLiteral("Red")).coarseChannel, -1);
        QVERIFY(p.findEntryKey(QStringLiteral("A1"), QStringLiteral("Red")).isNull());

        // Entry order: display name, then parameter name.
        QStringList order;
        for (const ProgrammerEntry &e : p.entries())
            order << e.fixtureName + "/" + e.parameterName;
        QCOMPARE(order, QStringList({"1 - Alpha/Dimmer", "1 - Alpha/Pan", "2 - Beta/Pan", "3 - Par/Dimmer"}));

        // Deactivating keeps the entry: it still counts in entries() but drops out of everything
        // that works on active values.
        p.setEntryActive(QStringLiteral("A1"), QStringLiteral("Pan"), false);
        QCOMPARE(p.activeEntryCount(), 3);
        QVERIFY(p.hasActiveEntries());
        QCOMPARE(p.entries().size(), 4);
        // A1 stays in the set because its dimmer is still active; a fixture leaves only with its
        // last active entry.
        QCOMPARE(p.activeFixtureUuids(), QSet<QString>({"A1", "A10", "P1"}));
        QCOMPARE(p.activeValuesForFixture(QStringLiteral(" A1 ")), (QHash<QString, double>{{"Dimmer", 0.7}}));
        // Three fixtures for three active entries, one entry each: A1's dimmer, A10's pan and P1's
        // dimmer.
        const auto byFixture = p.activeValuesByFixture();
        QCOMPARE(byFixture.size(), 3);
        QCOMPARE(byFixture.value("A10"), (QHash<QString, double>{{"Pan", 0.6}}));

        const LightCueState state = p.toCueState();
        QCOMPARE(state.name, QStringLiteral("Programmer"));
        // 36 characters is a UUID in text form with its hyphens but without braces, which the next
        // line checks as well.
        QCOMPARE(state.uuid.size(), 36);
        QVERIFY(!state.uuid.startsWith('{'));
        // The inactive Pan of A1 is left out, so index 1 is already A10: the snapshot holds the
        // active entries in display order.
        QCOMPARE(state.entries.size(), 3);
        QCOMPARE(state.entries.at(0).parameterName, QStringLiteral("Dimmer"));
        QCOMPARE(state.entries.at(1).fixtureUuid, QStringLiteral("A10"));
        QCOMPARE(state.fadeInMs + state.fadeOutMs + state.delayMs, 0);
        QVERIFY(state.createdAt.isValid());
        // Both times must be equal, so the snapshot has to take the clock once and use that value
        // twice.
        QCOMPARE(state.createdAt, state.updatedAt);
        QCOMPARE(state.createdAt.timeSpec(), Qt::UTC);
        // Each call makes a new identity, so two snapshots of the same levels are not the same
        // cue.
        QVERIFY(p.toCueState().uuid != state.uuid);

        for (const ProgrammerEntry &e : p.entries())
            p.setEntryActive(e.fixtureUuid, e.parameterName, false);
        QVERIFY(p.toCueState().entries.isEmpty());
        // A programmer full of inactive entries still gives an empty cue state, because emptiness
        // there is about what would be played.
        QVERIFY(p.toCueState().isEmpty());
    }

    // Lookups by any tolerated spelling after each way entries come and go:
    // nothing removed is still found, nothing stored is missed.
    void lookupAfterEveryChange_data()
    {
        // Each row changes a programmer holding A1 Dimmer 0.7, A1 Pan 0.2, A10 Pan 0.6 and P1
        // Dimmer 0.1. The expected list has five numbers for four entries, since the first two
        // probes are spellings of the same dimmer and must always agree.
        QTest::addColumn<Action>("change");
        QTest::addColumn<QList<double>>("expected"); // per probe, -1 when absent

        // Builds entries by hand for the bulk calls. The rows that use it capture it by copy,
        // because they run after this function has returned.
        auto entry = [](const char *fixture, const char *parameter, double level, bool active = true) {
            ProgrammerEntry e;
            e.fixtureUuid = QString::fromLatin1(fixture);
            e.parameterName = QString::fromLatin1(parameter);
            e.normalizedValue = level;
            e.active = active;
            return e;
        };
        // The control row: it shows what the five probes read when nothing is changed.
        QTest::newRow("nothing") << Action([](Rig &) {}) << QList<double>{0.7, 0.7, 0.2, 0.6, 0.1};
        QTest::newRow("removed by alias") << Action([](Rig &r) {
            r.programmer.removeEntry(QStringLiteral(" A1"), QStringLiteral("INTENSITY"));
        }) << QList<double>{-1, -1, 0.2, 0.6, 0.1};
        // Both A1 entries go, so the first three probes miss, while A10, whose id merely begins
        // with "A1", stays.
        QTest::newRow("fixture removed") << Action([](Rig &r) {
            r.programmer.removeFixtureEntries(QStringLiteral("A1 "));
        }) << QList<double>{-1, -1, -1, 0.6, 0.1};
        QTest::newRow("cleared") << Action([](Rig &r) { r.programmer.clearAll(); })
                                 << QList<double>{-1, -1, -1, -1, -1};
        QTest::newRow("cleared at once") << Action([](Rig &r) { r.programmer.clearImmediately(); })
                                         << QList<double>{-1, -1, -1, -1, -1};
        // The blanks and the lower case come in through replaceEntries rather than through a
        // write. The lookup of "A10" with "PAN " has to find 0.3, so the bulk path must normalize
        // its keys in the same way.
        QTest::newRow("replaced") << Action([entry](Rig &r) {
            r.programmer.replaceEntries({entry(" A10 ", "pan", 0.3)});
        }) << QList<double>{-1, -1, -1, 0.3, -1};
        // "Intensity" lands on the existing dimmer entry and makes it 0.9 instead of adding a
        // second one. The P1 entry is inactive, so the merge passes over it and 0.1 stays.
        QTest::newRow("merged over an alias") << Action([entry](Rig &r) {
            r.programmer.mergeEntries({entry("A1", "Intensity", 0.9), entry("P1", "Dimmer", 0.5, false)});
        }) << QList<double>{0.9, 0.9, 0.2, 0.6, 0.1};
        // The second write must be found under the same key although its spelling has blanks and
        // lower case; a leftover of the removal would show as a miss or as the old 0.7.
        QTest::newRow("removed then written again") << Action([](Rig &r) {
            r.programmer.removeEntry(QStringLiteral("A1"), QStringLiteral("Dimmer"));
            r.programmer.setParameter(QStringLiteral("A1"), QStringLiteral(" dimmer "), 0.4, QString());
        }) << QList<double>{0.4, 0.4, 0.2, 0.6, 0.1};
        QTest::newRow("faded out and removed") << Action([](Rig &r) {
            // Held by shared_ptr because the clock function stored in the programmer and this
            // action both use it, and the stored copy may live longer than the action.
            auto clock = std::make_shared<qint64>(1000);
            r.programmer.setFadeClock([clock] { return *clock; });
            r.programmer.setFadeMs(200);
            // With no render, the clear fades from the entry's own 0.7 to 0 over 200 ms. Stepping
            // the clock by exactly 200 makes the next advanceFades the last tick, which removes
            // the entry.
            r.programmer.clearParameter(QStringLiteral("A1"), QStringLiteral("Dimmer"));
            *clock += 200;
            r.programmer.advanceFades();
            // Takes the hand-stepped clock off again, so the probes that follow run without it.
            r.programmer.setFadeClock(nullptr);
        }) << QList<double>{-1, -1, 0.2, 0.6, 0.1};
        // Empties the programmer through finished fades, then writes again. The fade time goes
        // back to 0 first, or A10 would start a new fade at 0 instead of holding 0.8 at once.
        QTest::newRow("cleared with a fade, written again") << Action([](Rig &r) {
            auto clock = std::make_shared<qint64>(1000);
            r.programmer.setFadeClock([clock] { return *clock; });
            r.programmer.setFadeMs(100);
            r.programmer.clearAll();
            *clock += 100;
            r.programmer.advanceFades();
            r.programmer.setFadeMs(0);
            r.programmer.setParameter(QStringLiteral("A10"), QStringLiteral("Pan"), 0.8, QString());
            r.programmer.setFadeClock(nullptr);
        }) << QList<double>{-1, -1, -1, 0.8, -1};
    }

    // Seeds four entries, applies the change, then reads each probe through four different calls
    // that have to tell the same story.
    void lookupAfterEveryChange()
    {
        QFETCH(Action, change);
        QFETCH(QList<double>, expected);
        Rig rig;
        LightProgrammer &p = rig.programmer;
        p.setParameter(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.7, QString());
        p.setParameter(QStringLiteral("A1"), QStringLiteral("Pan"), 0.2, QString());
        p.setParameter(QStringLiteral("A10"), QStringLiteral("Pan"), 0.6, QString());
        p.setParameter(QStringLiteral("P1"), QStringLiteral("Dimmer"), 0.1, QString());
        change(rig);

        // Spellings differ from the seeded ones in blanks, case and alias. A lookup that worked
        // only for the stored spelling would fail here.
        const QList<QPair<QString, QString>> probes{{"A1", "Dimmer"},
                                                   {" A1 ", "intensity"},
                                                   {"A1", "pan"},
                                                   {"A10", "PAN "},
                                                   {"P1", " dimmer"}};
        QList<double> found;
        for (const auto &[fixture, parameter] : probes) {
            const double value = p.parameterValue(fixture, parameter);
            found << value;
            // Relies on -1 for absence: the sign of the value predicts what hasEntry, findEntryKey
            // and entry must say about the same probe.
            QCOMPARE(p.hasEntry(fixture, parameter), value >= 0.0);
            QCOMPARE(p.findEntryKey(fixture, parameter).isNull(), value < 0.0);
            // entry() gives a default entry with level 0.0 when nothing is found, so its level
            // alone cannot tell absence from a parameter held at 0.
            QCOMPARE(p.entry(fixture, parameter).normalizedValue, value < 0.0 ? 0.0 : value);
        }
        QCOMPARE(found, expected);
        // Every listed entry is found again by its own fields.
        for (const ProgrammerEntry &e : p.entries())
            QVERIFY2(p.hasEntry(e.fixtureUuid, e.parameterName), qPrintable(e.key()));
    }

    // The sorted list is kept between reads: every change must show at once.
    void entriesFollowEveryChange()
    {
        // Alternates reads and changes: the read before each change fills the kept list, so a
        // change that failed to drop it would show the previous content.
        Rig rig;
        LightProgrammer &p = rig.programmer;
        // Renders the list as text such as "A1/Dimmer=0.7-", where the trailing dash marks an
        // inactive entry. Order, level and flag are thus compared together.
        auto listed = [&p] {
            QStringList out;
            for (const ProgrammerEntry &e : p.entries())
                out << QStringLiteral("%1/%2=%3%4").arg(e.fixtureUuid, e.parameterName).arg(e.normalizedValue).arg(e.active ? "" : "-");
            return out;
        };
        QVERIFY(listed().isEmpty());
        p.setParameter(QStringLiteral("A10"), QStringLiteral("Pan"), 0.6, QStringLiteral("Channel"));
        QCOMPARE(listed(), QStringList{"A10/Pan=0.6"});
        // The same read twice with nothing in between: the second one has to give the same list as
        // the first.
        QCOMPARE(listed(), QStringList{"A10/Pan=0.6"});
        p.setParameter(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.7, QStringLiteral("Channel"));
        QCOMPARE(listed(), QStringList({"A1/Dimmer=0.7", "A10/Pan=0.6"}));
        // Changes a level without adding or removing anything, so a check based on the number of
        // entries would miss it.
        p.setParameter(QStringLiteral("A10"), QStringLiteral("Pan"), 0.2, QStringLiteral("Channel"));
        QCOMPARE(listed(), QStringList({"A1/Dimmer=0.7", "A10/Pan=0.2"}));
        p.setEntryActive(QStringLiteral("A1"), QStringLiteral("Dimmer"), false);
        QCOMPARE(listed(), QStringList({"A1/Dimmer=0.7-", "A10/Pan=0.2"}));
        // The fade time is 0 here, so the clear removes within the call and the list has to show
        // it at once.
        p.clearParameter(QStringLiteral("A1"), QStringLiteral("Dimmer"));
        QCOMPARE(listed(), QStringList{"A10/Pan=0.2"});
        p.clearAll();
        QVERIFY(listed().isEmpty());
        // Refilling after a clear makes sure that the empty list is not kept either.
        p.setParameter(QStringLiteral("P1"), QStringLiteral("Dimmer"), 0.1, QStringLiteral("Channel"));
        QCOMPARE(listed(), QStringList{"P1/Dimmer=0.1"});
    }

    // The flag is changed through an alias, and the signal carries the entry with its new state.
    void setEntryActive()
    {
        Rig rig;
        rig.programmer.setParameter(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.5, QStringLiteral("Channel"));
        SignalLog log(rig.programmer);
        rig.programmer.setEntryActive(QStringLiteral("A1"), QStringLiteral("intensity"), false);
        QCOMPARE(log.names, QStringList({"entryChanged", "programmerChanged"}));
        QVERIFY(!log.changed.at(0).active);
        QVERIFY(!rig.programmer.hasActiveEntries());

        log.clear();
        LogCapture capture;
        // Toggling a parameter without an entry is refused with a warning; it must not create one,
        // as no signal comes.
        rig.programmer.setEntryActive(QStringLiteral("A1"), QStringLiteral("Pan"), true);
        QCOMPARE(capture.warnings(),
                 QStringList{"LightProgrammer: cannot toggle active state for missing entry \"A1\" \"Pan\""});
        QCOMPARE(log.names, QStringList());
    }

    // The rows start from A1 Dimmer, A1 Pan and A10 Dimmer, all at 0.5, with no fade time. A
    // trailing "*" in an expected signal stands for any parameter name; "left" lists the keys that
    // must remain.
    void immediateRemovals_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("left");

        QTest::newRow("removeEntry") << Action([](Rig &rig) {
            rig.programmer.removeEntry(QStringLiteral("A1"), QStringLiteral("intensité"));
        }) << QStringList{"entryRemoved A1 Dimmer", "programmerChanged"} << QStringList{"A1::pan", "A10::dimmer"};
        // Unlike setEntryActive, removing something absent is no error for the caller: no signal,
        // and the entries stay.
        QTest::newRow("removeEntry of a missing entry")
            << Action([](Rig &rig) { rig.programmer.removeEntry(QStringLiteral("A1"), QStringLiteral("Red")); })
            << QStringList() << QStringList{"A1::dimmer", "A1::pan", "A10::dimmer"};
        QTest::newRow("clearParameter") << Action([](Rig &rig) {
            rig.programmer.clearParameter(QStringLiteral("A1"), QStringLiteral("Pan"));
        }) << QStringList{"entryRemoved A1 Pan", "programmerChanged"} << QStringList{"A1::dimmer", "A10::dimmer"};
        // With the last argument false even entryRemoved is held back, so a caller that passes it
        // has to announce the change itself.
        QTest::newRow("clearParameterEntry without notification") << Action([](Rig &rig) {
            rig.programmer.clearParameterEntry(QStringLiteral("A1"), QStringLiteral("Pan"), false);
        }) << QStringList() << QStringList{"A1::dimmer", "A10::dimmer"};
        // The id "A1" is also the beginning of "A10", so a removal that matched key prefixes
        // without the separator would take A10 along.
        QTest::newRow("removeFixtureEntries leaves A10") << Action([](Rig &rig) {
            rig.programmer.removeFixtureEntries(QStringLiteral(" A1 "));
        }) << QStringList{"entryRemoved A1 *", "entryRemoved A1 *", "programmerChanged"} << QStringList{"A10::dimmer"};
        // Silent refers to programmerChanged only: entryRemoved still comes once per entry.
        QTest::newRow("removeFixtureEntriesSilently") << Action([](Rig &rig) {
            rig.programmer.removeFixtureEntriesSilently(QStringLiteral("A1"));
        }) << QStringList{"entryRemoved A1 *", "entryRemoved A1 *"} << QStringList{"A10::dimmer"};
        QTest::newRow("removeFixtureEntries of a fixture without entries")
            << Action([](Rig &rig) { rig.programmer.removeFixtureEntries(QStringLiteral("P1")); }) << QStringList()
            << QStringList{"A1::dimmer", "A1::pan", "A10::dimmer"};
        QTest::newRow("clearFixture") << Action([](Rig &rig) {
            rig.programmer.clearFixture(QStringLiteral("A10"));
        }) << QStringList{"entryRemoved A10 Dimmer", "programmerChanged"} << QStringList{"A1::dimmer", "A1::pan"};
        // Members are cleared in group order, each with its own programmerChanged. P1 is a member
        // without entries and adds no signal.
        QTest::newRow("clearGroup clears each member")
            << Action([](Rig &rig) { rig.programmer.clearGroup(rig.group); })
            << QStringList{"entryRemoved A1 *", "entryRemoved A1 *", "programmerChanged", "entryRemoved A10 Dimmer",
                           "programmerChanged"}
            << QStringList();
        QTest::newRow("clearGroup of an unknown group")
            << Action([](Rig &rig) { rig.programmer.clearGroup(QStringLiteral("nope")); }) << QStringList()
            << QStringList{"A1::dimmer", "A1::pan", "A10::dimmer"};
        // A full clear does not announce its entries one by one; listeners learn of it from the
        // three general signals, with programmerChanged last.
        QTest::newRow("clearAll") << Action([](Rig &rig) { rig.programmer.clearAll(); })
                                  << QStringList{"programmerCleared", "cleared", "programmerChanged"} << QStringList();
        // The fade time of 1000 must not matter: the signals are those of an unfaded clear, and
        // the entries are gone when the call returns.
        QTest::newRow("clearImmediately with a fade time") << Action([](Rig &rig) {
            rig.programmer.setFadeMs(1000);
            rig.programmer.clearImmediately();
        }) << QStringList{"programmerFadeChanged 1000", "programmerCleared", "cleared", "programmerChanged"}
                                                           << QStringList();
        QTest::newRow("clearParameterForSelection") << Action([](Rig &rig) {
            // Parented to the programmer, which therefore deletes it. The action returns before
            // the checks run, so a local object would leave the programmer with a dangling
            // pointer.
            auto *selection = new LightSelectionManager(&rig.programmer);
            selection->setPatch(&rig.patch);
            // Selected in the order A10, A1, and the removals follow it. A1's Pan stays, since
            // only the named parameter is cleared.
            selection->setSelection({QStringLiteral("A10"), QStringLiteral("A1")});
            rig.programmer.setSelectionManager(selection);
            rig.programmer.clearParameterForSelection(QStringLiteral("Dimmer"));
        }) << QStringList{"entryRemoved A10 Dimmer", "programmerChanged", "entryRemoved A1 Dimmer", "programmerChanged"}
                                                    << QStringList{"A1::pan"};
        // Replacing with nothing empties the programmer but counts as a change and not as a clear:
        // neither programmerCleared nor cleared is emitted.
        QTest::newRow("replaceEntries with an empty list")
            << Action([](Rig &rig) { rig.programmer.replaceEntries({}); }) << QStringList{"programmerChanged"}
            << QStringList();
    }
    // Compares the signals first and then the surviving keys, so a row fails both for a wrong
    // announcement and for a wrong entry left over.
    void immediateRemovals()
    {
        QFETCH(Action, action);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, left);

        Rig rig;
        for (const auto &[fixture, parameter] :
             {std::pair{"A1", "Dimmer"}, std::pair{"A1", "Pan"}, std::pair{"A10", "Dimmer"}})
            rig.programmer.setParameter(QString::fromLatin1(fixture), QString::fromLatin1(parameter), 0.5,
                                        QStringLiteral("Channel"));
        SignalLog log(rig.programmer);
        action(rig);

        // Entries of one fixture go in hash order: compare without their names.
        QStringList got = log.names;
        // Rewrites a matching signal to its wildcard: "entryRemoved A1 Pan" begins with
        // "entryRemoved A1 " and becomes "entryRemoved A1 *". expected.value(i) gives an empty
        // string past the end, so surplus signals stay as they are and fail the comparison.
        for (int i = 0; i < got.size(); ++i) {
            if (expected.value(i).endsWith('*') && got[i].startsWith(expected[i].chopped(1)))
                got[i] = expected[i];
        }
        QCOMPARE(got, expected);
        QStringList keys;
        for (const ProgrammerEntry &e : rig.programmer.entries())
            keys << e.key();
        // entries() follows display order while the rows list keys in their own order, so both
        // sides are sorted and compared as sets.
        keys.sort();
        left.sort();
        QCOMPARE(keys, left);
        QCOMPARE(rig.programmer.isEmpty(), left.isEmpty());
    }

    // Runs calls that have nothing to act on. None may emit a signal, and the list of warnings at
    // the end also shows which of them say nothing at all.
    void refusedClears()
    {
        Rig rig;
        LogCapture capture;
        SignalLog log(rig.programmer);
        // Clearing an empty programmer is silent in both forms: neither call appears among the
        // warnings below.
        rig.programmer.clearAll();
        rig.programmer.clearImmediately();
        rig.programmer.clearParameterForSelection(QStringLiteral("Dimmer"));
        rig.programmer.setGroupParameter(QStringLiteral("nope"), QStringLiteral("Dimmer"), 1.0, QString());
        rig.programmer.applyToPatch();
        // From here on there is no patch, and therefore no group manager either, so the two group
        // calls warn although the group uuid itself is valid.
        rig.programmer.setPatch(nullptr);
        rig.programmer.clearGroup(rig.group);
        rig.programmer.setGroupParameter(rig.group, QStringLiteral("Dimmer"), 1.0, QString());
        QCOMPARE(log.names, QStringList());
        QCOMPARE(capture.warnings(),
                 QStringList({"LightProgrammer: clearParameterForSelection without selection manager or selection",
                              "LightProgrammer: group is empty or unknown \"nope\"",
                              "LightProgrammer::applyToPatch is deprecated and does not write to the patch",
                              "LightProgrammer: cannot clear group, patch unavailable",
                              "LightProgrammer: group parameter ignored because patch/group manager is unavailable"}));
    }

    // Contrasts the two bulk calls: replacing takes inactive entries and makes them active, while
    // merging skips them.
    void replaceAndMerge()
    {
        Rig rig;
        ProgrammerEntry a;
        a.fixtureUuid = QStringLiteral("A1");
        a.parameterName = QStringLiteral("Dimmer");
        a.normalizedValue = 0.4;
        a.active = false;
        a.source = QStringLiteral("Cue");
        a.error = QStringLiteral("kept");
        // The copy names the same parameter by an alias, so both entries of the list fall on one
        // key.
        ProgrammerEntry later = a;
        later.parameterName = QStringLiteral("intensity");
        later.normalizedValue = 0.6;

        SignalLog log(rig.programmer);
        // The later entry wins, so one entry with 0.6 remains, and the whole list costs a single
        // programmerChanged.
        rig.programmer.replaceEntries({a, later});
        QCOMPARE(log.names, QStringList{"programmerChanged"});
        QCOMPARE(rig.programmer.entries().size(), 1);
        ProgrammerEntry stored = rig.programmer.entries().at(0);
        QCOMPARE(stored.normalizedValue, 0.6);
        // The input was inactive and came from "Cue"; both are overwritten, because what is loaded
        // here becomes the programmer's own.
        QVERIFY(stored.active);
        QCOMPARE(stored.source, QStringLiteral("Programmer"));
        // Unlike a write, which empties the error and stamps a time, a bulk load keeps the error
        // text and leaves updatedAt unset, as the next check shows.
        QCOMPARE(stored.error, QStringLiteral("kept"));
        QVERIFY(!stored.updatedAt.isValid());

        log.clear();
        ProgrammerEntry pan = a;
        pan.parameterName = QStringLiteral("Pan");
        pan.active = true;
        ProgrammerEntry dimmer = a;
        dimmer.active = true;
        dimmer.normalizedValue = 0.9;
        // The inactive first entry is passed over, so three inputs give two entryChanged and one
        // closing programmerChanged. Pan is added, and the dimmer goes from 0.6 to 0.9.
        rig.programmer.mergeEntries({a, pan, dimmer});
        QCOMPARE(log.names, QStringList({"entryChanged", "entryChanged", "programmerChanged"}));
        QCOMPARE(rig.programmer.entries().size(), 2);
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("A1"), QStringLiteral("Dimmer")), 0.9);
        QCOMPARE(rig.programmer.entry(QStringLiteral("A1"), QStringLiteral("Pan")).source, QStringLiteral("Programmer"));
    }

    // A group write is a normal write per member followed by a step that adds the group to the
    // entry.
    void groupParameter()
    {
        Rig rig;
        SignalLog log(rig.programmer);
        LogCapture capture;
        rig.programmer.setGroupParameter(rig.group, QStringLiteral("PAN"), 0.5, QStringLiteral("Keyboard"));

        // A1, then P1 (no Pan: skipped with its resolve warnings), then A10.
        QCOMPARE(log.names, QStringList({"entryChanged", "programmerChanged", "entryChanged", "entryChanged",
                                         "programmerChanged", "entryChanged"}));
        // Index 1 is the second announcement of A1, the first one made with the group in place.
        // Index 3 is then the first announcement of A10.
        QCOMPARE(log.changed.at(1).groupName, QStringLiteral("Face"));
        QCOMPARE(log.changed.at(3).fixtureUuid, QStringLiteral("A10"));
        QVERIFY(capture.warnings().last().startsWith("[LightProgrammer] resolve failed \"P1\""));
        QCOMPARE(rig.programmer.entries().size(), 2);
        // "PAN" was asked for, but the stored name is the definition's "Pan", and the origin is
        // passed through from the group call.
        for (const ProgrammerEntry &e : rig.programmer.entries()) {
            QCOMPARE(e.groupUuid, rig.group);
            QCOMPARE(e.groupName, QStringLiteral("Face"));
            QCOMPARE(e.parameterName, QStringLiteral("Pan"));
            QCOMPARE(e.origin, QStringLiteral("Keyboard"));
        }
    }

    // From the rendered 0 to 1 over 2 s, stepped by hand every 10 ms.
    void fadeInFromRenderedLevel()
    {
        Rig rig;
        ManualClock clock;
        clock.install(rig.programmer);
        // Gives the fade a known start. The level rendered last is what the audience sees, so
        // starting there avoids a jump.
        setLastRender({rendered(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.0)});
        rig.programmer.setFadeMs(2000);
        SignalLog log(rig.programmer);

        rig.programmer.setParameter(QStringLiteral("A1"), QStringLiteral("Dimmer"), 1.0, QStringLiteral("Channel"));
        // The start is announced like any write, but with the entry at the start level and not at
        // its target.
        QCOMPARE(log.names, QStringList({"entryChanged", "programmerChanged"}));
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("A1"), QStringLiteral("Dimmer")), 0.0);
        QVERIFY(fadeTimerRunning(rig.programmer));
        // The interval sets how finely a fade is stepped. The event loop does not run in this
        // loop, so the timer never fires and the ticks are the calls below.
        QCOMPARE(fadeTimer(rig.programmer)->interval(), 10);
        QCOMPARE(fadeTimer(rig.programmer)->timerType(), Qt::PreciseTimer);

        double previous = 0.0;
        // 200 steps of 10 ms make the 2000 ms, so the level after step n is n / 200: 0.5 at step
        // 100, where 127.5 rounds to 128.
        for (int step = 1; step <= 200; ++step) {
            log.clear();
            clock.now += 10;
            rig.programmer.advanceFades();
            const double level = rig.programmer.parameterValue(QStringLiteral("A1"), QStringLiteral("Dimmer"));
            // Strictly greater on each tick: a step that repeated the last level would mean that
            // the fade does not follow the clock.
            QVERIFY2(level > previous, qPrintable(QString::number(step)));
            previous = level;
            QCOMPARE(log.names, QStringList({"entryChanged", "programmerChanged"}));
            QCOMPARE(log.changed.at(0).normalizedValue, level);
            if (step == 100) {
                QCOMPARE(level, 0.5);
                QCOMPARE(log.changed.at(0).dmx8Value, 128);
            }
            // Left out on the last step, when the fade ends and the timer has to stop, which is
            // checked after the loop.
            if (step < 200)
                QVERIFY(fadeTimerRunning(rig.programmer));
        }
        const ProgrammerEntry done = rig.programmer.entry(QStringLiteral("A1"), QStringLiteral("Dimmer"));
        QCOMPARE(done.normalizedValue, 1.0);
        QCOMPARE(done.dmx16Value, 65535);
        // The origin given with the write must survive all the ticks, since each of them writes
        // the entry again.
        QCOMPARE(done.origin, QStringLiteral("Channel"));
        QVERIFY(!fadeTimerRunning(rig.programmer));

        // The fade is gone: a later tick writes nothing.
        log.clear();
        clock.now += 10;
        rig.programmer.advanceFades();
        QCOMPARE(log.names, QStringList());
    }

    // The real timer and process clock drive a short fade to its end.
    void fadeRunsOnItsTimer()
    {
        // No manual clock here: the event loop runs inside the QTRY macros and lets the real timer
        // fire.
        Rig rig;
        setLastRender({rendered(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.0)});
        // Long enough for several ticks even on a loaded machine.
        rig.programmer.setFadeMs(400);
        QSignalSpy changes(&rig.programmer, &LightProgrammer::programmerChanged);
        rig.programmer.setParameter(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.8, QStringLiteral("Channel"));
        QTRY_COMPARE(rig.programmer.parameterValue(QStringLiteral("A1"), QStringLiteral("Dimmer")), 0.8);
        QTRY_VERIFY(!fadeTimerRunning(rig.programmer));
        // One signal comes from the write and the others from ticks, so three means at least two
        // ticks and not a jump straight to the target.
        QVERIFY(changes.size() >= 3);
    }

    // Each row pairs a last render and an existing entry with the level the fade must start from.
    // The order of choice is the rendered level, then the entry's own level, then 0.
    void fadeStart_data()
    {
        QTest::addColumn<QList<RenderedLightValue>>("render");
        QTest::addColumn<double>("existing"); // -1: no entry
        QTest::addColumn<double>("target");
        QTest::addColumn<double>("start");
        QTest::addColumn<bool>("fades");

        // The rendered name has odd case and blanks, so the level is found only if the lookup in
        // the render is as tolerant as the one for entries.
        const auto at = [](double v) { return QList<RenderedLightValue>{rendered("A1", " DIMMER ", v)}; };
        // A parameter no render gave is dark on stage: the fade starts at 0.
        QTest::newRow("no render, no entry: from darkness")
            << QList<RenderedLightValue>() << -1.0 << 0.7 << 0.0 << true;
        // Start and target are both 0, so there is nothing to fade and the entry is written at
        // once.
        QTest::newRow("no render, no entry, to 0: at once") << QList<RenderedLightValue>() << -1.0 << 0.0 << 0.0 << false;
        QTest::newRow("no render: from the entry") << QList<RenderedLightValue>() << 0.2 << 0.7 << 0.2 << true;
        // The entry says 0.2 but the stage shows 0.9, so the fade has to go down from 0.9 and not
        // up from 0.2.
        QTest::newRow("render wins over the entry") << at(0.9) << 0.2 << 0.7 << 0.9 << true;
        QTest::newRow("other fixture's render ignored")
            << QList<RenderedLightValue>{rendered("A10", "Dimmer", 0.9)} << -1.0 << 0.7 << 0.0 << true;
        // |0.70005 - 0.7| = 0.00005 is below the threshold of 0.0001, so the target is written
        // without a fade and the entry reads 0.7 from the beginning.
        QTest::newRow("target within 0.0001 of render") << at(0.70005) << -1.0 << 0.7 << 0.7 << false;
        QTest::newRow("render above one clamped") << at(1.5) << -1.0 << 0.5 << 1.0 << true;
    }
    void fadeStart()
    {
        QFETCH(QList<RenderedLightValue>, render);
        QFETCH(double, existing);
        QFETCH(double, target);
        QFETCH(double, start);
        QFETCH(bool, fades);

        Rig rig;
        ManualClock clock;
        clock.install(rig.programmer);
        // Written while the fade time is still 0, so the entry holds its level at once; the render
        // and the fade time follow only then.
        if (existing >= 0)
            rig.programmer.setParameter(QStringLiteral("A1"), QStringLiteral("Dimmer"), existing, QString());
        setLastRender(render);
        rig.programmer.setFadeMs(1000);
        SignalLog log(rig.programmer);
        rig.programmer.setParameter(QStringLiteral("A1"), QStringLiteral("Dimmer"), target, QString());

        // The same two signals come whether or not a fade starts, so listeners cannot tell the two
        // cases apart from them.
        QCOMPARE(log.names, QStringList({"entryChanged", "programmerChanged"}));
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("A1"), QStringLiteral("Dimmer")), start);
        QCOMPARE(fadeTimerRunning(rig.programmer), fades);
        // The full time passes at once. Rows without a fade already hold the target and this tick
        // must not disturb it; the others arrive exactly at it.
        clock.now += 1000;
        rig.programmer.advanceFades();
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("A1"), QStringLiteral("Dimmer")), target);
        QVERIFY(!fadeTimerRunning(rig.programmer));
    }

    // Every programmer write that fades starts a dark parameter at 0 and
    // moves it over its time: the keypad's level, a palette's timing, a
    // group's level.
    void fadeFromDarkness_data()
    {
        // The second column is the total time until the target is reached, with any delay
        // included.
        QTest::addColumn<Action>("write");
        QTest::addColumn<qint64>("fadeMs");

        QTest::newRow("level with the programmer fade") << Action([](Rig &rig) {
            rig.programmer.setFadeMs(2500);
            rig.programmer.setParameter(QStringLiteral("A1"), QStringLiteral("Dimmer"), 1.0, QStringLiteral("Keyboard"));
        }) << qint64(2500);
        // The programmer's own fade time stays at 0, so the 3000 ms can come only from the timing:
        // "3" is read as seconds of fade-in.
        QTest::newRow("palette timing") << Action([](Rig &rig) {
            rig.programmer.setParameterWithTiming(QStringLiteral("A1"), QStringLiteral("Dimmer"), 1.0,
                                                  parsePaletteTiming(QStringLiteral("3")), QStringLiteral("Palette"));
        }) << qint64(3000);
        QTest::newRow("group level with the programmer fade") << Action([](Rig &rig) {
            rig.programmer.setFadeMs(1000);
            rig.programmer.setGroupParameter(rig.group, QStringLiteral("Dimmer"), 1.0, QStringLiteral("Keyboard"));
        }) << qint64(1000);
        // 400 ms of fade after 100 ms of delay. 100 ms before the end, 300 of the 400 ms have run,
        // so the level is 0.75.
        QTest::newRow("fade with a delay") << Action([](Rig &rig) {
            rig.programmer.startParameterFade(QStringLiteral("A1"), QStringLiteral("Dimmer"), 1.0, 400, 100, false,
                                              QStringLiteral("Test"));
        }) << qint64(500);
    }
    void fadeFromDarkness()
    {
        QFETCH(Action, write);
        QFETCH(qint64, fadeMs);

        Rig rig;
        ManualClock clock;
        clock.install(rig.programmer);
        write(rig);
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("A1"), QStringLiteral("Dimmer")), 0.0);
        QVERIFY(fadeTimerRunning(rig.programmer));
        // Stops 100 ms short of the end, where each row has to be under way but not finished: a
        // 1000 ms fade is at 0.9 there, the one of 2500 ms at 0.96.
        clock.now += fadeMs - 100;
        rig.programmer.advanceFades();
        const double late = rig.programmer.parameterValue(QStringLiteral("A1"), QStringLiteral("Dimmer"));
        QVERIFY2(late > 0.0 && late < 1.0, qPrintable(QString::number(late)));
        clock.now += 100;
        rig.programmer.advanceFades();
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("A1"), QStringLiteral("Dimmer")), 1.0);
        QVERIFY(!fadeTimerRunning(rig.programmer));
    }

    // Fade-in 0 with a delay: held (and announced) until the delay has passed.
    void delayedWrite()
    {
        // A delay without a fade runs on the same clock as a fade: the level holds at the rendered
        // 0.1 and then jumps to 0.9.
        Rig rig;
        ManualClock clock;
        clock.install(rig.programmer);
        setLastRender({rendered(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.1)});
        PaletteTiming timing;
        timing.fadeInMs = 0;
        timing.delayInMs = 500;
        // The fade-out time plays no part in a write. If it did, the level could not be at the
        // target after 500 ms.
        timing.fadeOutMs = 9000;
        rig.programmer.setParameterWithTiming(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.9, timing,
                                              QStringLiteral("Palette"));
        SignalLog log(rig.programmer);
        // 49 ticks bring the clock to 490 ms, one tick short of the delay. Each of them announces
        // the entry again although its level does not move.
        for (int step = 1; step < 50; ++step) {
            clock.now += 10;
            rig.programmer.advanceFades();
        }
        QCOMPARE(log.names.count("entryChanged"), 49);
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("A1"), QStringLiteral("Dimmer")), 0.1);
        // The fiftieth tick reaches 500 ms exactly, and the delay counts as passed at that moment,
        // not one tick later.
        clock.now += 10;
        rig.programmer.advanceFades();
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("A1"), QStringLiteral("Dimmer")), 0.9);
        QCOMPARE(rig.programmer.entry(QStringLiteral("A1"), QStringLiteral("Dimmer")).origin, QStringLiteral("Palette"));
        QVERIFY(!fadeTimerRunning(rig.programmer));

        // A timing of no fade and no delay writes at once.
        PaletteTiming none;
        // A fade-out time alone must not start a fade, since neither a fade-in nor a delay is set.
        none.fadeOutMs = 4000;
        rig.programmer.setParameterWithTiming(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.3, none,
                                              QStringLiteral("Palette"));
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("A1"), QStringLiteral("Dimmer")), 0.3);
        QVERIFY(!fadeTimerRunning(rig.programmer));
    }

    // A clear fades from the rendered level to the playback level, then removes.
    void clearFadesToPlayback()
    {
        // Clearing must hand over to the cues without a jump, so the fade ends at the level the
        // output has once the entry is gone.
        Rig rig;
        ManualClock clock;
        clock.install(rig.programmer);
        rig.programmer.setParameter(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.8, QStringLiteral("Channel"));
        // The first list is the final output with the programmer in it, the second what the cues
        // give by themselves. The first gives the start of the clear and the second its target.
        setLastRender({rendered(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.8)},
                      {rendered(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.3)});
        rig.programmer.setFadeMs(1000);
        SignalLog log(rig.programmer);

        rig.programmer.clearParameter(QStringLiteral("A1"), QStringLiteral("Dimmer"));
        QCOMPARE(log.names, QStringList({"entryChanged", "programmerChanged"}));
        QVERIFY(fadeTimerRunning(rig.programmer));
        clock.now += 500;
        rig.programmer.advanceFades();
        // Halfway from 0.8 to 0.3 is 0.55. The entry still exists and is still in charge until the
        // last tick.
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("A1"), QStringLiteral("Dimmer")), 0.55);
        // The clear writes the entry under its own origin, replacing the "Channel" of the first
        // write.
        QCOMPARE(rig.programmer.entry(QStringLiteral("A1"), QStringLiteral("Dimmer")).origin,
                 QStringLiteral("ProgrammerClear"));
        log.clear();
        clock.now += 500;
        rig.programmer.advanceFades();
        // The last tick first announces the final level and only then the removal, so listeners
        // see 0.3 before the entry goes. programmerCleared follows because this was the last
        // entry.
        QCOMPARE(log.names, QStringList({"entryChanged", "entryRemoved A1 Dimmer", "programmerChanged",
                                         "programmerCleared"}));
        QCOMPARE(log.changed.at(0).normalizedValue, 0.3);
        QVERIFY(rig.programmer.isEmpty());
        QVERIFY(!fadeTimerRunning(rig.programmer));
    }

    // When the start and the target of a clear are equal there is nothing to fade, and the fade
    // time of 1000 ms is passed over.
    void clearAtPlaybackLevelRemovesAtOnce()
    {
        Rig rig;
        rig.programmer.setParameter(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.3, QStringLiteral("Channel"));
        rig.programmer.setParameter(QStringLiteral("A1"), QStringLiteral("Pan"), 0.3, QStringLiteral("Channel"));
        setLastRender({rendered(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.3)},
                      {rendered(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.3)});
        rig.programmer.setFadeMs(1000);
        SignalLog log(rig.programmer);
        rig.programmer.clearParameter(QStringLiteral("A1"), QStringLiteral("Dimmer"));
        // No programmerCleared here, because A1's Pan is still in the programmer.
        QCOMPARE(log.names, QStringList({"entryRemoved A1 Dimmer", "programmerChanged"}));
        QVERIFY(!fadeTimerRunning(rig.programmer));

        // The last entry's removal also says the programmer is empty; with
        // no render value the start is the entry's own level.
        setLastRender({}, {rendered(QStringLiteral("A1"), QStringLiteral("Pan"), 0.3)});
        log.clear();
        rig.programmer.clearFixture(QStringLiteral("A1"));
        QCOMPARE(log.names, QStringList({"entryRemoved A1 Pan", "programmerChanged", "programmerCleared"}));
    }

    // clearAll with a fade: every entry fades out, cleared once at the start,
    // programmerCleared with the last removal.
    void clearAllWithFade()
    {
        // The two entries run as fades of their own but are stepped by one advanceFades call, so
        // the general signals come once per tick.
        Rig rig;
        ManualClock clock;
        clock.install(rig.programmer);
        rig.programmer.setParameter(QStringLiteral("A1"), QStringLiteral("Dimmer"), 1.0, QString());
        rig.programmer.setParameter(QStringLiteral("A10"), QStringLiteral("Dimmer"), 0.5, QString());
        // An inactive entry is not shown on stage, yet the clear has to take it out as well, and
        // it fades like the other.
        rig.programmer.setEntryActive(QStringLiteral("A10"), QStringLiteral("Dimmer"), false);
        rig.programmer.setFadeMs(200);
        SignalLog log(rig.programmer);
        rig.programmer.clearAll();
        // Without a render, each entry starts from its own level towards 0.
        QCOMPARE(log.names, QStringList({"entryChanged", "programmerChanged", "entryChanged", "programmerChanged",
                                         "cleared"}));
        log.clear();
        clock.now += 100;
        rig.programmer.advanceFades();
        // Half of the 200 ms has run: 1.0 has come down to 0.5 and 0.5 to 0.25.
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("A1"), QStringLiteral("Dimmer")), 0.5);
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("A10"), QStringLiteral("Dimmer")), 0.25);
        QCOMPARE(log.names, QStringList({"entryChanged", "entryChanged", "programmerChanged"}));
        log.clear();
        clock.now += 100;
        rig.programmer.advanceFades();
        QCOMPARE(log.names.count("programmerChanged"), 1);
        // Both entries are removed in this tick, but the programmer becomes empty only once, so
        // the signal must come once and after everything else.
        QCOMPARE(log.names.count("programmerCleared"), 1);
        QCOMPARE(log.names.last(), QStringLiteral("programmerCleared"));
        QVERIFY(rig.programmer.isEmpty());
    }

    // A clear cannot fade an entry whose fixture left the patch: it removes it.
    void clearWithFadeOfUnresolvableEntry()
    {
        Rig rig;
        rig.programmer.setParameter(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.6, QString());
        // Takes the fixture away while its entry stays behind, which leaves an entry whose
        // channels can no longer be resolved.
        rig.patch.removeFixture(QStringLiteral("A1"));
        rig.programmer.setFadeMs(1000);
        LogCapture capture;
        SignalLog log(rig.programmer);
        rig.programmer.clearAll();
        // The removal happens inside clearAll, so programmerCleared comes before cleared; in a
        // clear that fades it is the other way round.
        QCOMPARE(log.names, QStringList({"entryRemoved A1 Dimmer", "programmerChanged", "programmerCleared", "cleared"}));
        QVERIFY(rig.programmer.isEmpty());
        QVERIFY(!fadeTimerRunning(rig.programmer));
    }

    // Follows one parameter through a running fade, a changed fade time, a replacing fade and an
    // immediate write.
    void fadeReplacedAndRetimed()
    {
        Rig rig;
        ManualClock clock;
        clock.install(rig.programmer);
        setLastRender({rendered(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.0)});
        rig.programmer.setFadeMs(1000);
        rig.programmer.setParameter(QStringLiteral("A1"), QStringLiteral("Dimmer"), 1.0, QString());
        clock.now += 400;
        rig.programmer.advanceFades();
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("A1"), QStringLiteral("Dimmer")), 0.4);

        // A new fade time leaves the running fade's duration alone.
        rig.programmer.setFadeMs(5000);
        clock.now += 100;
        rig.programmer.advanceFades();
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("A1"), QStringLiteral("Dimmer")), 0.5);

        // A second write starts from the level rendered now, over the new time.
        setLastRender({rendered(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.45)});
        rig.programmer.setParameter(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.95, QString());
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("A1"), QStringLiteral("Dimmer")), 0.45);
        clock.now += 2500;
        rig.programmer.advanceFades();
        // Half of the new 5000 ms has run: 0.45 + (0.95 - 0.45) * 0.5 = 0.7.
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("A1"), QStringLiteral("Dimmer")), 0.7);

        // An immediate write cancels the fade.
        rig.programmer.setParameterImmediate(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.2, QString());
        QVERIFY(!fadeTimerRunning(rig.programmer));
        clock.now += 2500;
        rig.programmer.advanceFades();
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("A1"), QStringLiteral("Dimmer")), 0.2);
    }

    // Each row ends a fade that stands at 0.5 on its way to 1.0. The level column is what has to
    // remain long after the fade would have finished.
    void fadesDropped_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<double>("level"); // -1: entry gone

        QTest::newRow("clearAll at fade time 0") << Action([](Rig &rig) {
            rig.programmer.setFadeMs(0);
            rig.programmer.clearAll();
        }) << QStringList{"programmerFadeChanged 0", "programmerCleared", "cleared", "programmerChanged"} << -1.0;
        // Only the fade is dropped: the entry stays where it was, and no signal comes since no
        // value changed.
        QTest::newRow("clearFades keeps the level reached")
            << Action([](Rig &rig) { rig.programmer.clearFades(); }) << QStringList() << 0.5;
        // Puts back the very same entry, so a level of 1.0 at the end could come only from a fade
        // that outlived the replacement.
        QTest::newRow("replaceEntries") << Action([](Rig &rig) {
            ProgrammerEntry e = rig.programmer.entry(QStringLiteral("A1"), QStringLiteral("Dimmer"));
            rig.programmer.replaceEntries({e});
        }) << QStringList{"programmerChanged"} << 0.5;
        QTest::newRow("removeEntry") << Action([](Rig &rig) {
            rig.programmer.removeEntry(QStringLiteral("A1"), QStringLiteral("Dimmer"));
        }) << QStringList{"entryRemoved A1 Dimmer", "programmerChanged"} << -1.0;
    }
    void fadesDropped()
    {
        QFETCH(Action, action);
        QFETCH(QStringList, expected);
        QFETCH(double, level);

        Rig rig;
        ManualClock clock;
        clock.install(rig.programmer);
        setLastRender({rendered(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.0)});
        rig.programmer.setFadeMs(1000);
        rig.programmer.setParameter(QStringLiteral("A1"), QStringLiteral("Dimmer"), 1.0, QString());
        clock.now += 500;
        // Half of the 1000 ms has run, so the action meets a fade that is really under way and not
        // one just started.
        rig.programmer.advanceFades();

        SignalLog log(rig.programmer);
        action(rig);
        QCOMPARE(log.names, expected);
        QVERIFY(!fadeTimerRunning(rig.programmer));
        log.clear();
        // Passes the end of the original fade. A fade left behind would write 1.0 here and bring a
        // removed entry back.
        clock.now += 1000;
        rig.programmer.advanceFades();
        QCOMPARE(log.names, QStringList());
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("A1"), QStringLiteral("Dimmer")), level);
    }

    // Active flag and merges leave a running fade going.
    void fadeSurvivesActiveAndMerge()
    {
        // Changes around a fade must not end it: toggling the flag touches the fading entry
        // itself, the merge another parameter of the same fixture.
        Rig rig;
        ManualClock clock;
        clock.install(rig.programmer);
        setLastRender({rendered(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.0)});
        rig.programmer.setFadeMs(1000);
        rig.programmer.setParameter(QStringLiteral("A1"), QStringLiteral("Dimmer"), 1.0, QString());
        rig.programmer.setEntryActive(QStringLiteral("A1"), QStringLiteral("Dimmer"), false);
        ProgrammerEntry pan;
        pan.fixtureUuid = QStringLiteral("A1");
        pan.parameterName = QStringLiteral("Pan");
        rig.programmer.mergeEntries({pan});
        clock.now += 1000;
        rig.programmer.advanceFades();
        const ProgrammerEntry e = rig.programmer.entry(QStringLiteral("A1"), QStringLiteral("Dimmer"));
        QCOMPARE(e.normalizedValue, 1.0);
        // The ticks rewrite the level but must keep the flag that was set while the fade was
        // running.
        QVERIFY(!e.active);
    }

    // A listener that writes again on the last tick keeps its new fade.
    void fadeReplacedFromListener()
    {
        // The listener runs inside advanceFades, so the new fade for the same parameter is stored
        // while the old one is being finished. Finishing must not drop whatever is stored under
        // that key by then.
        Rig rig;
        ManualClock clock;
        clock.install(rig.programmer);
        setLastRender({rendered(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.0)});
        rig.programmer.setFadeMs(100);
        rig.programmer.setParameter(QStringLiteral("A1"), QStringLiteral("Dimmer"), 1.0, QString());
        bool once = true;
        connect(&rig.programmer, &LightProgrammer::entryChanged, this, [&](const ProgrammerEntry &e) {
            // A level of exactly 1.0 is reached only on the last tick. The guard has to be lowered
            // before the write below, because that write announces its start at 1.0 and would call
            // this listener again without end.
            if (once && e.normalizedValue == 1.0) {
                once = false;
                // Without a render of 1.0 the new fade would start from the old 0.0, which is also
                // its target, and would be written at once instead of fading.
                setLastRender({rendered(QStringLiteral("A1"), QStringLiteral("Dimmer"), 1.0)});
                rig.programmer.setParameter(QStringLiteral("A1"), QStringLiteral("Dimmer"), 0.0, QString());
            }
        });
        clock.now += 100;
        rig.programmer.advanceFades();
        QVERIFY(!once);
        // The timer must go on for the fade started by the listener even though the one that drove
        // this tick is over.
        QVERIFY(fadeTimerRunning(rig.programmer));
        clock.now += 100;
        rig.programmer.advanceFades();
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("A1"), QStringLiteral("Dimmer")), 0.0);
    }
    // Grand master and blackout scale the output, not what is programmed: a
    // programmer fade from 1.0 starts at 1.0 under any master, and its
    // output never leaves the span between where it was and where it goes.
    void fadeUnderMastersStartsFromProgrammedLevel_data()
    {
        // Each row expects the programmed levels and the DMX output at the start, the middle and
        // the end of a fade of 1000 ms. The programmed levels stay the same under any master; only
        // the output changes.
        QTest::addColumn<double>("grandMaster");
        QTest::addColumn<bool>("blackout");
        QTest::addColumn<bool>("clear"); // else a write of 0.9
        QTest::addColumn<QList<double>>("levels"); // at 0, 500 and 1000 ms; -1: gone
        QTest::addColumn<QList<int>>("dmx"); // A1's dimmer at the same times

        // The output is the level times 255, rounded: 0.95 * 255 = 242.25 gives 242 and 0.9 * 255
        // = 229.5 gives 230.
        QTest::newRow("grand master 1.0") << 1.0 << false << false << QList<double>{1.0, 0.95, 0.9}
                                          << QList<int>{255, 242, 230};
        // Half of that: 127.5 gives 128, 121.125 gives 121 and 114.75 gives 115. A fade that took
        // the scaled output 0.5 as its start would drop to 64 at once, outside the span from 115
        // to 128.
        QTest::newRow("grand master 0.5") << 0.5 << false << false << QList<double>{1.0, 0.95, 0.9}
                                          << QList<int>{128, 121, 115};
        QTest::newRow("blackout") << 1.0 << true << false << QList<double>{1.0, 0.95, 0.9} << QList<int>{0, 0, 0};
        // No cue plays, so the clear goes to 0 and the entry is gone at the end. Halfway, 0.5 *
        // 0.5 * 255 = 63.75 gives 64.
        QTest::newRow("clear under grand master 0.5") << 0.5 << false << true << QList<double>{1.0, 0.5, -1.0}
                                                      << QList<int>{128, 64, 0};
    }
    void fadeUnderMastersStartsFromProgrammedLevel()
    {
        QFETCH(double, grandMaster);
        QFETCH(bool, blackout);
        QFETCH(bool, clear);
        QFETCH(QList<double>, levels);
        QFETCH(QList<int>, dmx);

        Rig rig;
        ManualClock clock;
        clock.install(rig.programmer);
        // Declared after the rig so that it lets go of the patch and the programmer before they
        // are destroyed.
        LiveEngine live(rig);
        live.engine->setGrandMaster(grandMaster);
        live.engine->setBlackout(blackout);
        const QString a1 = QStringLiteral("A1");
        const QString dimmer = QStringLiteral("Dimmer");
        rig.programmer.setParameter(a1, dimmer, 1.0, QStringLiteral("Channel"));
        // More than a check: dimmerOut renders, and that render is the one from which the fade
        // started below takes its first level.
        QCOMPARE(live.dimmerOut(), dmx.at(0));

        rig.programmer.setFadeMs(1000);
        if (clear)
            rig.programmer.clearParameter(a1, dimmer);
        else
            rig.programmer.setParameter(a1, dimmer, 0.9, QStringLiteral("Channel"));
        QCOMPARE(rig.programmer.parameterValue(a1, dimmer), levels.at(0));
        // Rendered again with the clock unmoved: starting the fade must not change the output by
        // itself.
        QCOMPARE(live.dimmerOut(), dmx.at(0));

        // The fades here go down, so the last output is the low end; min and max keep the check
        // independent of the direction.
        const int low = std::min(dmx.first(), dmx.last());
        const int high = std::max(dmx.first(), dmx.last());
        // 100 steps of 10 ms cover the fade. Each step is rendered, so every tick also starts from
        // a fresh last render, as in live use.
        for (int step = 1; step <= 100; ++step) {
            clock.now += 10;
            rig.programmer.advanceFades();
            const int out = live.dimmerOut();
            QVERIFY2(out >= low && out <= high, qPrintable(QStringLiteral("step %1: %2").arg(step).arg(out)));
            if (step == 50 || step == 100) {
                // Integer division turns step 50 into index 1 and step 100 into index 2 of the
                // expected lists; index 0 was checked before the loop.
                const int at = step / 50;
                QCOMPARE(rig.programmer.parameterValue(a1, dimmer), levels.at(at));
                QCOMPARE(out, dmx.at(at));
            }
        }
        QVERIFY(!fadeTimerRunning(rig.programmer));
    }
};

// The test class is declared in a .cpp file with Q_OBJECT, so the generated moc source has to be
// included below it, or its meta-object code would be missing when linking.
ORV_TEST_MAIN(TestLightProgrammer)
#include "tst_lightprogrammer.moc"
