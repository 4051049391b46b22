/*
 * Tests writing the light part of a show (patch, programmer, palettes, DMX settings, render
 * settings) to one JSON object and reading it back, whole or by section. Show holds one object of
 * each kind, and its save() and load() pass them to the static functions of
 * LightProjectSerializer. Those functions report in three ways that are checked separately: the
 * returned bool, texts added to an optional error list, and log lines. The patch matters to the
 * programmer, whose entries are restored only for fixtures it contains. Restored entries may fade
 * in, so tests step the clock with tick() before checking final levels.
 */
#include "OrvTest.h"

#include "FakeDmxInterface.h"
#include "LogCapture.h"
#include "RelaxedJson.h"
#include "RenderRig.h"
#include "light/model/LightPatch.h"
#include "light/model/LightProjectSerializer.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/render/LightRenderEngine.h"
#include "light/render/RenderedLightValue.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QRegularExpression>

using namespace Orvalis::Light;

namespace {

using S = LightProjectSerializer;

// Wraps the text in an object, since parse() returns an object. Text that is not an array gives an
// empty array, not a failure.
QJsonArray parseArray(const QByteArray &text)
{
    return parse("{'a': " + text + "}").value(QLatin1String("a")).toArray();
}

// The light objects of one show, with a hand-stepped clock for programmer fades.
struct Show
{
    LightRenderEngine engine;
    // Declared before the programmer, which keeps working on it by address: members are destroyed
    // in reverse order, so the patch outlives it.
    LightPatch patch;
    LightProgrammer programmer;
    LightPaletteManager palettes;
    DmxInterfaceManager dmx;
    // Milliseconds. Only tick() moves it, so no fade advances by itself while a test runs.
    qint64 now = 1000;

    Show()
    {
        programmer.setPatch(&patch);
        // The lambda captures this, so the programmer reads the clock of this very object. A Show
        // has to stay where it was constructed.
        programmer.setFadeClock([this] { return now; });
    }

    // The rig, two palettes, a blind programmer with a 2 s fade and three
    // entries, grand master 0.5 and blackout on.
    void populate()
    {
        // The rig supplies the fixtures w1, w2 and bar, which the programmer entries below refer
        // to.
        fillRig(patch);
        palettes.loadFromJson(parseArray("[{'uuid': 'p1', 'name': 'Warm'}, {'uuid': 'p2', 'name': 'Cold'}]"));
        programmer.setParameter(QStringLiteral("w1"), QStringLiteral("Dimmer"), 0.5, QStringLiteral("Programmer"));
        programmer.setParameter(QStringLiteral("w2"), QStringLiteral("Red"), 0.25, QStringLiteral("Programmer"));
        programmer.setParameter(QStringLiteral("bar"), QStringLiteral("Green"), 1.0, QStringLiteral("Programmer"));
        programmer.setBlindMode(true);
        programmer.setFadeMs(2000);
        // Both differ from a fresh engine, which has grand master 1.0 and no blackout, so a test
        // can tell a reset from a value left alone.
        engine.setGrandMaster(0.5);
        engine.setBlackout(true);
    }

    // The final true asks for the programmer's entries to be written too. With false they would be
    // left out of the file.
    QJsonObject save() const { return S::saveLightProject(&patch, &programmer, &palettes, &dmx, &engine, true); }
    // Returns the serializer's verdict unchanged. It is not the same as an empty error list: an
    // unknown version adds a text and still returns true.
    bool load(const QJsonObject &light, QStringList *errors)
    {
        return S::loadLightProject(light, &patch, &programmer, &palettes, &dmx, &engine, errors);
    }
    // The clock has to move before advanceFades(), because the programmer reads it there to work
    // out how far each fade has got.
    void tick(qint64 ms)
    {
        now += ms;
        programmer.advanceFades();
    }
    // Gives the level at the present point of a fade, not its target: halfway through a fade from
    // 0 to 1 it returns 0.5.
    double value(const char *fixture, const char *parameter) const
    {
        return programmer.parameterValue(QString::fromLatin1(fixture), QString::fromLatin1(parameter));
    }
};

// The pattern is anchored at the start, so a line from another class that merely mentions the
// serializer is not kept.
QStringList serializerLines(const QStringList &lines)
{
    return lines.filter(QRegularExpression(QStringLiteral("^LightProjectSerializer: ")));
}

// One value as shown on stage, used as the starting level of a programmer fade.
RenderedLightValue rendered(const QString &fixture, const QString &parameter, double value)
{
    RenderedLightValue v;
    v.fixtureUuid = fixture;
    v.parameterName = parameter;
    v.finalValue = value;
    return v;
}

// Puts a route into one string so that a single comparison covers all these fields and a failure
// prints them together, for example "9 a out=4 art=0/0/0 Output on". Mode and on/off are filled in
// by one arg() call.
QString describe(const DmxUniverseRoute &r)
{
    return QStringLiteral("%1 %2 out=%3 art=%4/%5/%6 %7 %8")
        .arg(r.universe)
        .arg(r.interfaceId)
        .arg(r.outputIndex)
        .arg(r.artNetNet)
        .arg(r.artNetSubnet)
        .arg(r.artNetUniverse)
        .arg(r.mode, r.enabled ? QStringLiteral("on") : QStringLiteral("off"));
}

// Same idea for an interface configuration. The enabled flag prints as 1 or 0, and direction and
// protocol as their integer values, so the rows below hold numbers where the JSON holds words.
QString describe(const DmxInterfaceConfig &c)
{
    return QStringLiteral("name=%1 enabled=%2 universe=%3 dir=%4 proto=%5 rate=%6 addr=%7 port=%8 serial=%9")
        .arg(c.name)
        .arg(c.enabled)
        .arg(c.universe)
        .arg(c.directionMode)
        .arg(c.protocolType)
        .arg(c.refreshRate)
        .arg(c.targetAddress)
        .arg(c.targetPort)
        .arg(c.targetSerialPort);
}

// A live back end: routes are accepted only for running interfaces.
void addFake(DmxInterfaceManager &manager, const DmxInterfaceDescriptor &descriptor)
{
    manager.addInterface(new FakeDmxInterface(descriptor, &manager));
}

// Entries carry the time of their last write; everything else must match.
QJsonObject withoutEntryTimes(QJsonObject light)
{
    // JSON values are copies, so each changed level has to be put back into the one above it:
    // entries into programmer, programmer into light. A light object without a programmer gets one
    // with empty entries.
    QJsonObject programmer = light.value(QLatin1String("programmer")).toObject();
    QJsonArray entries;
    for (const QJsonValue &value : programmer.value(QLatin1String("entries")).toArray()) {
        QJsonObject entry = value.toObject();
        entry.remove(QStringLiteral("updatedAt"));
        entries.append(entry);
    }
    programmer.insert(QStringLiteral("entries"), entries);
    light.insert(QStringLiteral("programmer"), programmer);
    return light;
}

} // namespace

// A slot ending in _data supplies the rows for the slot of the same name. Several slots are named
// like serializer functions, so calls to the serializer need the S:: prefix; without it
// loadInterfaces would mean the slot.
class TestLightProjectSerializer : public QObject
{
    Q_OBJECT
private slots:
    // Needed once for the whole run: many tests compare debug lines, not only warnings.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("orvalis.light.debug=true")); }
    // Programmer fades start from what the process-wide render shows.
    void init() { LightRenderEngine::instance()->setLastRenderForTesting({}, {}); }
    // The engine instance outlives each test. Stage values left in it would become the starting
    // levels of fades in the next one.
    void cleanup() { LightRenderEngine::instance()->setLastRenderForTesting({}, {}); }

    void saveSections_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("warnings");

        // QJsonObject::keys() returns the keys sorted, so the expected lists are in alphabetical
        // order.
        const QStringList all{"dmx", "palettes", "patch", "programmer", "render", "version"};
        QTest::newRow("everything") << QString() << all << QStringList();
        // The DMX section differs from the others: without its manager the key itself is left out
        // and nothing is logged. The other null objects keep their key with an empty value and
        // cause a warning.
        QTest::newRow("no DMX manager") << "dmx" << QStringList{"palettes", "patch", "programmer", "render", "version"}
                                        << QStringList();
        QTest::newRow("no render engine") << "render" << all
                                          << QStringList{"LightProjectSerializer: cannot save null render engine"};
        QTest::newRow("no patch") << "patch" << all << QStringList{"LightProjectSerializer: cannot save null patch"};
        QTest::newRow("no palette manager")
            << "palettes" << all << QStringList{"LightProjectSerializer: cannot save null palette manager"};
    }
    void saveSections()
    {
        QFETCH(QString, missing);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, warnings);

        Show show;
        show.populate();
        LogCapture capture;
        // Called directly, because Show::save() cannot pass a null pointer.
        const QJsonObject light = S::saveLightProject(
            missing == "patch" ? nullptr : &show.patch, &show.programmer,
            missing == "palettes" ? nullptr : &show.palettes, missing == "dmx" ? nullptr : &show.dmx,
            missing == "render" ? nullptr : &show.engine, true);

        QCOMPARE(light.keys(), keys);
        // Not filtered by prefix, so a warning from another class during the save would fail the
        // test as well.
        QCOMPARE(capture.warnings(), warnings);
        QCOMPARE(light.value("version"), QJsonValue(1));
        // The section is exactly what the patch writes for itself; the serializer adds nothing to
        // it. The same holds for palettes and DMX settings below.
        QCOMPARE(light.value("patch").toObject(), missing == "patch" ? QJsonObject() : show.patch.toJson());
        QCOMPARE(light.value("palettes").toArray(), missing == "palettes" ? QJsonArray() : show.palettes.toJson());
        if (missing != "dmx")
            QCOMPARE(light.value("dmx").toObject(), show.dmx.saveProjectSettings());
        // Constants, whatever the engine holds (grand master 0.5, blackout on).
        const QJsonObject render = parse("{'grandMasterValue': 1.0, 'blackoutEnabled': false, "
                                         "'defaultMergeMode': 'HTP', 'renderRefreshRate': 40, 'debugRender': false}");
        QCOMPARE(light.value("render").toObject(), missing == "render" ? QJsonObject() : render);
        const QStringList lines = serializerLines(capture.debugLines());
        // Only the frame is fixed here. Lines between the first and the last belong to the
        // sections and are not compared.
        QCOMPARE(lines.first(), QStringLiteral("LightProjectSerializer: saveLightProject started"));
        QCOMPARE(lines.last(), QStringLiteral("LightProjectSerializer: saveLightProject finished"));
    }

    void saveProgrammer_data()
    {
        QTest::addColumn<bool>("withProgrammer");
        QTest::addColumn<bool>("flag");

        // Entries are written only when there is a programmer and the flag is on. The other two
        // rows must give the same empty section apart from the flag.
        QTest::newRow("flag on") << true << true;
        QTest::newRow("flag off") << true << false;
        QTest::newRow("no programmer") << false << true;
    }
    void saveProgrammer()
    {
        QFETCH(bool, withProgrammer);
        QFETCH(bool, flag);

        Show show;
        show.populate();
        LogCapture capture;
        const QJsonObject json = S::saveProgrammer(withProgrammer ? &show.programmer : nullptr, flag);

        // The flag is stored as passed, even when there is no programmer to save.
        QCOMPARE(json.value("saveProgrammerWithProject"), QJsonValue(flag));
        if (withProgrammer && flag) {
            // The expected rows come from each entry's own toJson(), in the order of entries().
            QJsonArray entries;
            for (const ProgrammerEntry &entry : show.programmer.entries())
                entries.append(entry.toJson());
            QCOMPARE(entries.size(), 3);
            QCOMPARE(json.value("blindMode"), QJsonValue(true));
            QCOMPARE(json.value("fadeMs"), QJsonValue(2000));
            QCOMPARE(json.value("entries").toArray(), entries);
            QCOMPARE(serializerLines(capture.debugLines()),
                     QStringList{"LightProjectSerializer: programmer saved with 3 entries"});
        } else {
            // The programmer of the "flag off" row is blind with a 2 s fade, yet false and 0 are
            // written: without the flag none of its state reaches the file.
            QCOMPARE(json.value("blindMode"), QJsonValue(false));
            QCOMPARE(json.value("fadeMs"), QJsonValue(0));
            QCOMPARE(json.value("entries").toArray(), QJsonArray());
            QCOMPARE(capture.debugLines(), QStringList());
        }
        // Here a null programmer is no reason for a warning, unlike a null patch, palette manager
        // or render engine.
        QCOMPARE(capture.warnings(), QStringList());
    }

    // Saved at grand master 0.5 with blackout on: reads back as 1 and off.
    void renderReadsBackAsDefaults()
    {
        Show show;
        show.populate();
        const QJsonObject light = show.save();
        QStringList errors;
        // Loads into the same Show, whose engine still has 0.5 and blackout on. A load that
        // skipped the render section would leave them and fail below.
        QVERIFY(show.load(light, &errors));
        QCOMPARE(errors, QStringList());
        QCOMPARE(show.engine.grandMaster(), 1.0);
        QVERIFY(!show.engine.isBlackout());
    }

    void grandMaster_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<double>("expected");
        // The number as read from the file, before clamping: a stored 2.5 is logged as 2.5 while
        // the engine gets 1.
        QTest::addColumn<QString>("logged");

        QTest::newRow("0.25 kept") << QJsonValue(0.25) << 0.25 << "0.25";
        QTest::newRow("2.5 gives 1") << QJsonValue(2.5) << 1.0 << "2.5";
        QTest::newRow("-1 gives 0") << QJsonValue(-1) << 0.0 << "-1";
        QTest::newRow("zero") << QJsonValue(0) << 0.0 << "0";
        // Text is not converted to a number. It counts as no value and gives the default of 1, not
        // the 0.5 it spells.
        QTest::newRow("string reads as 1") << QJsonValue(QStringLiteral("0.5")) << 1.0 << "1";
        QTest::newRow("missing reads as 1") << QJsonValue(QJsonValue::Undefined) << 1.0 << "1";
    }
    void grandMaster()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(double, expected);
        QFETCH(QString, logged);

        Show show;
        // None of the rows expects 0.5, so a load that did not touch the grand master fails in
        // each of them.
        show.engine.setGrandMaster(0.5);
        show.engine.setBlackout(true);
        // Blackout is on both in the file and in the engine, and must still be off afterwards: a
        // loaded show never starts blacked out.
        QJsonObject render{{"blackoutEnabled", true}};
        if (!stored.isUndefined())
            render.insert(QStringLiteral("grandMasterValue"), stored);
        LogCapture capture;
        QStringList errors;
        QVERIFY(S::loadRenderSettings(render, &show.engine, &errors));

        QCOMPARE(errors, QStringList());
        QCOMPARE(show.engine.grandMaster(), expected);
        QVERIFY(!show.engine.isBlackout());
        QCOMPARE(serializerLines(capture.debugLines()),
                 QStringList({"LightProjectSerializer: render settings loading started",
                              "LightProjectSerializer: render settings loaded - grandMaster " + logged
                                  + " blackout forced false"}));
    }

    // A present section with a null target fails with its text; the other
    // sections still load. An absent section needs no target.
    void nullTargets_data()
    {
        // Names the pointer passed as null. When sectionInFile is false, the section of that name
        // is taken out of the file as well.
        QTest::addColumn<QString>("missing");
        QTest::addColumn<bool>("sectionInFile");
        QTest::addColumn<QStringList>("errors");

        QTest::newRow("patch") << "patch" << true << QStringList{"Cannot load patch: null pointer"};
        QTest::newRow("palettes") << "palettes" << true << QStringList{"Cannot load palettes: null pointer"};
        QTest::newRow("programmer") << "programmer" << true << QStringList{"Cannot load programmer: null pointer"};
        QTest::newRow("render") << "render" << true << QStringList{"Cannot load render settings: null pointer"};
        QTest::newRow("DMX manager") << "dmx" << true << QStringList{"Cannot load DMX interfaces: null pointer"};
        // The exception to the rule: a file without DMX settings resets the manager to its
        // defaults, and that needs a manager too.
        QTest::newRow("DMX manager, no DMX in file")
            << "dmx" << false << QStringList{"Cannot load DMX interfaces: null pointer"};
        QTest::newRow("programmer absent from file") << "programmer" << false << QStringList();
        QTest::newRow("render absent from file") << "render" << false << QStringList();
    }
    void nullTargets()
    {
        QFETCH(QString, missing);
        QFETCH(bool, sectionInFile);
        QFETCH(QStringList, errors);

        Show source;
        source.populate();
        QJsonObject light = source.save();
        // Saving always writes a grand master of 1.0, which a fresh engine has anyway. 0.25 makes
        // it visible whether the section was read.
        light.insert(QStringLiteral("render"), parse("{'grandMasterValue': 0.25}"));
        if (!sectionInFile)
            light.remove(missing);

        Show target;
        QStringList list;
        const bool ok = S::loadLightProject(
            light, missing == "patch" ? nullptr : &target.patch,
            missing == "programmer" ? nullptr : &target.programmer,
            missing == "palettes" ? nullptr : &target.palettes, missing == "dmx" ? nullptr : &target.dmx,
            missing == "render" ? nullptr : &target.engine, &list);

        QCOMPARE(list, errors);
        // In these rows a load fails exactly when it reports a text.
        QCOMPARE(ok, errors.isEmpty());
        QCOMPARE(target.patch.fixtures().size(), missing == "patch" ? 0 : 3);
        QCOMPARE(target.palettes.palettes().size(), missing == "palettes" ? 0 : 2);
        // A null patch costs the programmer its entries too: its own patch stays empty, so no
        // stored entry finds its fixture. That adds no second error text.
        QCOMPARE(target.programmer.entries().size(), missing == "programmer" || missing == "patch" ? 0 : 3);
        // 1.0 is the value of an engine that was never touched.
        QCOMPARE(target.engine.grandMaster(), missing == "render" ? 1.0 : 0.25);
    }

    // As written without a patch: the patch fails and stays, the rest loads.
    void emptyPatchFails()
    {
        Show source;
        source.populate();
        QJsonObject light = source.save();
        // An empty object is what saving without a patch writes. It counts as a failed patch,
        // whereas a missing key is simply skipped by loadLightProject().
        light.insert(QStringLiteral("patch"), QJsonObject());
        light.insert(QStringLiteral("render"), parse("{'grandMasterValue': 0.25}"));

        Show target;
        // The user number 7 makes this fixture recognisable afterwards, and its uuid w1 matches
        // one of the stored programmer entries.
        target.patch.insertFixture(rigFixture(QStringLiteral("w1"), washDefinition(), 7, 3, 1));
        LogCapture capture;
        QStringList errors;
        QVERIFY(!target.load(light, &errors));

        QCOMPARE(errors, QStringList{"Failed to load light patch"});
        QVERIFY(capture.warnings().contains("LightProjectSerializer: patch loading failed"));
        // A failed patch load changes nothing: the fixture from before is still there with its own
        // number.
        QCOMPARE(target.patch.fixtures().size(), 1);
        QCOMPARE(target.patch.fixtures().first().userNumber, 7);
        QCOMPARE(target.palettes.palettes().size(), 2);
        QVERIFY(target.programmer.blindMode());
        QCOMPARE(target.programmer.fadeMs(), 2000);
        // This entry can be restored because the fixture that was kept has the uuid it asks for.
        QVERIFY(target.programmer.hasEntry(QStringLiteral("w1"), QStringLiteral("Dimmer")));
        QCOMPARE(target.engine.grandMaster(), 0.25);
        QCOMPARE(serializerLines(capture.debugLines()).last(),
                 QStringLiteral("LightProjectSerializer: loadLightProject finished with errors"));
    }

    void palettes_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        // Palettes left after loading into a Show that already has two.
        QTest::addColumn<int>("kept");

        QTest::newRow("empty array clears") << QJsonValue(QJsonArray()) << 0;
        // The second row has no uuid and is dropped without an error, so one palette remains of
        // the two in the file.
        QTest::newRow("one palette replaces")
            << QJsonValue(parseArray("[{'uuid': 'p9', 'name': 'New'}, {'name': 'no uuid'}]")) << 1;
        // Only an array replaces the palettes. With no key or another type the two existing ones
        // stay, and that is not an error either.
        QTest::newRow("missing keeps") << QJsonValue(QJsonValue::Undefined) << 2;
        QTest::newRow("not an array keeps") << QJsonValue(QJsonObject()) << 2;
    }
    void palettes()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(int, kept);

        Show show;
        show.populate();
        // The other sections are absent, which loadLightProject() accepts without a text.
        QJsonObject light{{"version", 1}};
        if (!stored.isUndefined())
            light.insert(QStringLiteral("palettes"), stored);
        LogCapture capture;
        QStringList errors;
        QVERIFY(show.load(light, &errors));
        QCOMPARE(errors, QStringList());
        QCOMPARE(show.palettes.palettes().size(), kept);
        // The log counts the rows of the file, not the palettes kept: two for the array in which
        // one row has no uuid.
        if (stored.isArray())
            QVERIFY(serializerLines(capture.debugLines())
                        .contains(QStringLiteral("LightProjectSerializer: palettes loaded %1 palettes")
                                      .arg(stored.toArray().size())));
    }

    void version_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        // The version as it appears in the log after reading.
        QTest::addColumn<int>("read");
        QTest::addColumn<QStringList>("errors");

        QTest::newRow("2") << QJsonValue(2) << 2 << QStringList{"Unknown light project version: 2"};
        QTest::newRow("1") << QJsonValue(1) << 1 << QStringList();
        // Text and fractions are not whole numbers, so they give the default version 1 and pass
        // without the warning that a real 2 or 7 would bring.
        QTest::newRow("string counts as 1") << QJsonValue(QStringLiteral("7")) << 1 << QStringList();
        QTest::newRow("fraction counts as 1") << QJsonValue(2.5) << 1 << QStringList();
        QTest::newRow("missing counts as 1") << QJsonValue(QJsonValue::Undefined) << 1 << QStringList();
    }
    void version()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(int, read);
        QFETCH(QStringList, errors);

        Show show;
        show.populate();
        // Differs from the populated Show in palettes and grand master, so the checks at the end
        // prove that loading went on after the version was read.
        QJsonObject light = parse("{'palettes': [], 'dmx': {}, 'render': {'grandMasterValue': 0.25}}");
        if (!stored.isUndefined())
            light.insert(QStringLiteral("version"), stored);
        LogCapture capture;
        QStringList list;
        // The version text alone fails nothing, not even the DMX step.
        QVERIFY(show.load(light, &list));

        // For version 2 the list holds a text although the load has just returned true. Callers
        // must not take an entry in the list for a failure.
        QCOMPARE(list, errors);
        QVERIFY(serializerLines(capture.debugLines())
                    .contains(QStringLiteral("LightProjectSerializer: loadLightProject version %1").arg(read)));
        const QStringList warnings = serializerLines(capture.warnings());
        if (errors.isEmpty())
            QCOMPARE(warnings, QStringList());
        else
            QCOMPARE(warnings, QStringList{"LightProjectSerializer: unknown light project version 2 - attempting to "
                                           "load known fields"});
        QCOMPARE(show.palettes.palettes().size(), 0);
        QCOMPARE(show.engine.grandMaster(), 0.25);
    }

    // Without the flag only the entries go (fading out over the fade time
    // in force); blind mode and fade time stay, the stored entries are ignored.
    void programmerNotSaved_data()
    {
        QTest::addColumn<QJsonObject>("json");
        // Each of these values contradicts the populated programmer, which is blind, fades over
        // 2000 ms and has no Pan entry. Reading one of them by mistake would show.
        const QByteArray rest = "'blindMode': false, 'fadeMs': 0, "
                                "'entries': [{'fixtureUuid': 'w2', 'parameterName': 'Pan', 'normalizedValue': 1}]";
        QTest::newRow("flag missing") << parse("{" + rest + "}");
        QTest::newRow("flag false") << parse("{'saveProgrammerWithProject': false, " + rest + "}");
        // Only a real true counts. The text 'true' is treated like a missing flag.
        QTest::newRow("flag not a boolean") << parse("{'saveProgrammerWithProject': 'true', " + rest + "}");
    }
    void programmerNotSaved()
    {
        QFETCH(QJsonObject, json);

        Show show;
        show.populate();
        LogCapture capture;
        QStringList errors;
        QVERIFY(S::loadProgrammer(json, &show.programmer, &errors));

        QCOMPARE(errors, QStringList());
        QCOMPARE(serializerLines(capture.debugLines()),
                 QStringList{"LightProjectSerializer: programmer not saved with project, clearing"});
        QVERIFY(show.programmer.blindMode());
        QCOMPARE(show.programmer.fadeMs(), 2000);
        QVERIFY(!show.programmer.hasEntry(QStringLiteral("w2"), QStringLiteral("Pan")));
        // Cleared entries fade out over the 2000 ms still in force and are gone only once that
        // time has passed, so the count is checked after the step.
        show.tick(2000);
        QCOMPARE(show.programmer.entries().size(), 0);
    }

    // Only uuid, parameter and level of each stored entry are used.
    void programmerRestored()
    {
        Show show;
        fillRig(show.patch);
        // An entry from before the load, on a parameter the file does not mention. It must be gone
        // afterwards.
        show.programmer.setParameter(QStringLiteral("bar"), QStringLiteral("Red"), 0.9, QStringLiteral("Keyboard"));
        // The first row carries fields with misleading values to show that they are ignored. There
        // is no fadeMs, which reads as 0, so the levels are in place without a tick. Text values
        // again use single quotes.
        const QJsonObject json = parse(R"({'saveProgrammerWithProject': true, 'blindMode': true,
          'entries': [{'fixtureUuid': 'w1', 'parameterName': 'Dimmer', 'normalizedValue': 0.5, 'active': false,
                       'origin': 'Keyboard', 'groupName': 'Face', 'dmx8Value': 3, 'fadeInMs': 900},
                      {'fixtureUuid': 'w2', 'parameterName': 'Red', 'normalizedValue': 0.25},
                      {'fixtureUuid': 'w1', 'parameterName': '', 'normalizedValue': 1},
                      {'fixtureUuid': '', 'parameterName': 'Dimmer', 'normalizedValue': 1},
                      7]})");
        LogCapture capture;
        QStringList errors;
        QVERIFY(S::loadProgrammer(json, &show.programmer, &errors));

        QCOMPARE(errors, QStringList());
        QVERIFY(show.programmer.blindMode());
        QCOMPARE(show.programmer.fadeMs(), 0);
        const QList<ProgrammerEntry> entries = show.programmer.entries();
        // Two of the five rows are usable. An empty parameter name, an empty uuid and the bare
        // number 7 are passed over without an error text.
        QCOMPARE(entries.size(), 2);
        const ProgrammerEntry dimmer = show.programmer.entry(QStringLiteral("w1"), QStringLiteral("Dimmer"));
        QCOMPARE(dimmer.normalizedValue, 0.5);
        // The file says inactive, origin Keyboard and group Face. A restored entry is instead set
        // up like a new one from the programmer.
        QVERIFY(dimmer.active);
        QCOMPARE(dimmer.origin, QStringLiteral("Programmer"));
        QCOMPARE(dimmer.groupName, QString());
        // Worked out again from the level: 0.5 * 255 is 127.5, rounded to 128. The 3 in the file
        // is not used.
        QCOMPARE(dimmer.dmx8Value, 128);
        QCOMPARE(dimmer.fadeInMs, 0);
        QCOMPARE(show.value("w2", "Red"), 0.25);
        QVERIFY(!show.programmer.hasEntry(QStringLiteral("bar"), QStringLiteral("Red")));
        // The count in the log is that of the rows in the file, five, and not of the two entries
        // restored.
        QCOMPARE(serializerLines(capture.debugLines()),
                 QStringList({"LightProjectSerializer: programmer loading started",
                              "LightProjectSerializer: programmer loaded 5 entries"}));
    }

    // Restored with a 2 s fade time, the entries fade in from what is on stage.
    void programmerFadesIn()
    {
        Show show;
        fillRig(show.patch);
        // Gives each of the three parameters a known stage level of 0, the point from which its
        // fade has to start.
        LightRenderEngine::instance()->setLastRenderForTesting(
            {}, {rendered("w1", "Dimmer", 0.0), rendered("w2", "Dimmer", 0.0), rendered("bar", "Red", 0.0)});
        const QJsonObject json = parse(R"({'saveProgrammerWithProject': true, 'fadeMs': 2000,
          'entries': [{'fixtureUuid': 'w1', 'parameterName': 'Dimmer', 'normalizedValue': 1.0},
                      {'fixtureUuid': 'w2', 'parameterName': 'Dimmer', 'normalizedValue': 0.5},
                      {'fixtureUuid': 'bar', 'parameterName': 'Red', 'normalizedValue': 0.8}]})");
        QVERIFY(S::loadProgrammer(json, &show.programmer, nullptr));

        // The stored fade time must be in force before the entries are set, or they would jump
        // straight to their levels.
        QCOMPARE(show.programmer.fadeMs(), 2000);
        // No time has passed since the load, so each parameter still shows its stage level and not
        // its target.
        QCOMPARE(show.value("w1", "Dimmer"), 0.0);
        QCOMPARE(show.value("w2", "Dimmer"), 0.0);
        QCOMPARE(show.value("bar", "Red"), 0.0);
        show.tick(1000);
        // 1000 of 2000 ms have passed and the fade is linear from 0, so each level is half its
        // target: 0.5 of 1.0, 0.25 of 0.5 and 0.4 of 0.8.
        QCOMPARE(show.value("w1", "Dimmer"), 0.5);
        QCOMPARE(show.value("w2", "Dimmer"), 0.25);
        QCOMPARE(show.value("bar", "Red"), 0.4);
        show.tick(1000);
        QCOMPARE(show.value("w1", "Dimmer"), 1.0);
        QCOMPARE(show.value("w2", "Dimmer"), 0.5);
        QCOMPARE(show.value("bar", "Red"), 0.8);
    }

    // A fade time out of the programmer's range is clamped with a warning;
    // the rest of the programmer section loads as usual.
    void programmerFadeTimeClamped_data()
    {
        // Kept as raw text so that forms like 1e12 or a quoted number reach the parser exactly as
        // a file would hold them.
        QTest::addColumn<QByteArray>("fadeMs"); // as written in the file
        QTest::addColumn<int>("read");
        QTest::addColumn<QStringList>("warnings");

        const QString line = QStringLiteral("LightProjectSerializer: invalid programmer fadeMs %1 - clamping to %2");
        // 1e12 does not fit an int, so the limit has to be applied to the number before it is
        // narrowed. The log shows it written out, without an exponent.
        QTest::newRow("beyond the int range") << QByteArray("1e12") << 999000
                                              << QStringList{line.arg("1000000000000").arg(999000)};
        QTest::newRow("above the longest") << QByteArray("1000000") << 999000
                                           << QStringList{line.arg("1000000").arg(999000)};
        QTest::newRow("negative") << QByteArray("-5") << 0 << QStringList{line.arg("-5").arg(0)};
        QTest::newRow("far below") << QByteArray("-1e12") << 0
                                   << QStringList{line.arg("-1000000000000").arg(0)};
        // The upper limit itself is allowed and brings no warning.
        QTest::newRow("the longest") << QByteArray("999000") << 999000 << QStringList();
        // A wrong type is not treated as out of range: it gives 0 silently, where -5 gives 0 with
        // a warning.
        QTest::newRow("not a number reads as 0") << QByteArray("'2000'") << 0 << QStringList();
    }
    void programmerFadeTimeClamped()
    {
        QFETCH(QByteArray, fadeMs);
        QFETCH(int, read);
        QFETCH(QStringList, warnings);

        Show show;
        fillRig(show.patch);
        // No row expects 1500, so a load that left the old fade time alone would fail.
        show.programmer.setFadeMs(1500);
        const QJsonObject json = parse("{'saveProgrammerWithProject': true, 'blindMode': true, 'fadeMs': " + fadeMs
                                       + ", 'entries': [{'fixtureUuid': 'w1', 'parameterName': 'Dimmer', "
                                         "'normalizedValue': 0.5}, {'fixtureUuid': 'w2', 'parameterName': 'Red', "
                                         "'normalizedValue': 0.25}]}");
        LogCapture capture;
        QStringList errors;
        QVERIFY(S::loadProgrammer(json, &show.programmer, &errors));

        QCOMPARE(errors, QStringList());
        QCOMPARE(serializerLines(capture.warnings()), warnings);
        QCOMPARE(show.programmer.fadeMs(), read);
        QVERIFY(show.programmer.blindMode());
        QCOMPARE(show.programmer.entries().size(), 2);
        // The step must cover the longest fade a row can end with, 999000 ms. After a shorter one
        // the levels would still be on their way.
        show.tick(LightProgrammer::MaxFadeMs); // restored entries fade in from the dark stage
        QCOMPARE(show.value("w1", "Dimmer"), 0.5);
        QCOMPARE(show.value("w2", "Red"), 0.25);
    }

    // The DMX manager gets the "dmx" object when there is one, else the two
    // older arrays; its verdict joins the result and later sections still load.
    void dmxSettingsSource_data()
    {
        QTest::addColumn<QJsonObject>("light");
        QTest::addColumn<QString>("loadedId");

        // Both sources hold an interface with a universe out of range under different ids. The
        // error text contains the id and so tells which source was read.
        const QByteArray dmxRows = "{'interfaces': [{'id': 'from-dmx', 'universe': 40000}]}";
        const QByteArray olderRows = "[{'id': 'from-arrays', 'universe': 40000}]";
        QTest::newRow("dmx object wins") << parse("{'dmx': " + dmxRows + ", 'interfaces': " + olderRows + "}")
                                         << "from-dmx";
        // A "dmx" value of the wrong type counts as absent, and the older arrays are used.
        QTest::newRow("dmx not an object") << parse("{'dmx': 3, 'interfaces': " + olderRows + "}") << "from-arrays";
        // The routing value is no array. It is passed over without a text of its own, so the one
        // error is still that of the interface.
        QTest::newRow("older arrays, routing not an array")
            << parse("{'interfaces': " + olderRows + ", 'universeRouting': 'x'}") << "from-arrays";
    }
    void dmxSettingsSource()
    {
        QFETCH(QJsonObject, light);
        QFETCH(QString, loadedId);

        Show show;
        light.insert(QStringLiteral("render"), parse("{'grandMasterValue': 0.25}"));
        QStringList errors;
        QVERIFY(!show.load(light, &errors));
        // The text comes from the manager's own loading, and here it makes the whole load fail,
        // unlike S::loadInterfaces(), which returns true for the same mistake.
        QCOMPARE(errors, QStringList{"Invalid DMX universe for interface " + loadedId});
        // Clamped to the highest universe and kept, not dropped: 40000 becomes 32768.
        QCOMPARE(show.dmx.interfaceConfig(loadedId).universe, 32768);
        QCOMPARE(show.engine.grandMaster(), 0.25);
    }

    // Neither "dmx" nor the older arrays: the manager goes back to defaults.
    void dmxResetWithoutSettings()
    {
        Show show;
        // The interface has to exist before the route is set, otherwise the route would be refused
        // and there would be nothing to reset.
        addFake(show.dmx, FakeDmxInterface::descriptorFor(QStringLiteral("fake"), 7));
        show.dmx.setRouteWithOutputIndex(7, QStringLiteral("fake"), 0, QStringLiteral("Output"), true);
        QCOMPARE(show.dmx.configuredRoutesForUniverse(7).size(), 1);

        LogCapture capture;
        QStringList errors;
        // A null counts as no section, the same as a missing key.
        QVERIFY(show.load(parse("{'version': 1, 'dmx': null}"), &errors));
        QCOMPARE(errors, QStringList());
        QVERIFY(serializerLines(capture.debugLines())
                    .contains("LightProjectSerializer: no project-local DMX section found, using defaults"));
        // The reset removes the interface that was added as well as its route.
        QVERIFY(!show.dmx.interfaceForId(QStringLiteral("fake")));
        QCOMPARE(show.dmx.configuredRoutesForUniverse(7).size(), 0);
    }

    // Texts go nowhere; everything else happens as with a list.
    void nullErrorList()
    {
        Show show;
        // Chosen to produce several texts at once: an unknown version, an unreadable patch and,
        // through the null manager below, a DMX error. With no list each of them has to be
        // discarded.
        const QJsonObject light =
            parse("{'version': 2, 'patch': {}, 'palettes': [], 'render': {'grandMasterValue': 0.25}}");
        QVERIFY(!S::loadLightProject(light, &show.patch, &show.programmer, &show.palettes, nullptr, &show.engine,
                                     nullptr));
        QCOMPARE(show.engine.grandMaster(), 0.25);

        // Every section function fails on a null target, even with nothing to load and no list to
        // report to.
        QVERIFY(!S::loadPatch({}, nullptr, nullptr));
        QVERIFY(!S::loadPalettes({}, nullptr, nullptr));
        QVERIFY(!S::loadProgrammer({}, nullptr, nullptr));
        QVERIFY(!S::loadRenderSettings({}, nullptr, nullptr));
        QVERIFY(!S::loadInterfaces({}, nullptr, nullptr));
        QVERIFY(!S::loadUniverseRouting({}, nullptr, nullptr));
        // Universe 0 is clamped and would add a text, but the function still returns true.
        QVERIFY(S::loadInterfaces(parseArray("[{'id': 'x', 'universe': 0}]"), &show.dmx, nullptr));
    }

    void loadUniverseRouting_data()
    {
        // A plain value and not an object, because one row feeds in something that is not an
        // object.
        QTest::addColumn<QJsonValue>("row");
        QTest::addColumn<QString>("route"); // on universe 9; empty when skipped
        QTest::addColumn<QStringList>("warnings");

        const auto row = [](const QByteArray &text) { return QJsonValue(parse(text)); };
        // A full Art-Net address takes precedence: the output index 4 from the file is dropped and
        // reads back as -1.
        QTest::newRow("Art-Net address")
            << row("{'universe': 9, 'interfaceId': 'a', 'artNetNet': 1, 'artNetSubnet': 2, 'artNetUniverse': 3, "
                   "'outputIndex': 4, 'mode': 'Input', 'enabled': false}")
            << "9 a out=-1 art=1/2/3 Input off" << QStringList();
        // What counts is that subnet and universe are present, not that they are above zero. The
        // net may be missing and is then 0.
        QTest::newRow("zero subnet and universe: Art-Net")
            << row("{'universe': 9, 'interfaceId': 'a', 'artNetSubnet': 0, 'artNetUniverse': 0, 'outputIndex': 4}")
            << "9 a out=-1 art=0/0/0 Output on" << QStringList();
        // Subnet and universe are needed together. With the subnet alone the address is ignored,
        // so its 2 reads back as 0 and the output index 4 is used.
        QTest::newRow("subnet without universe: output index")
            << row("{'universe': 9, 'interfaceId': 'a', 'artNetSubnet': 2, 'outputIndex': 4}")
            << "9 a out=4 art=0/0/0 Output on" << QStringList();
        QTest::newRow("defaults") << row("{'universe': 9, 'interfaceId': 'a'}") << "9 a out=-1 art=0/0/0 Output on"
                                  << QStringList();
        // A route with a bad universe is skipped altogether, whereas an interface with one is
        // clamped and kept.
        QTest::newRow("universe 0 skipped")
            << row("{'universe': 0, 'interfaceId': 'a'}") << QString()
            << QStringList{R"(LightProjectSerializer: skipping invalid universe routing {"interfaceId":"a","universe":0})"};
        // The first number above the highest universe, 32768.
        QTest::newRow("universe 32769 skipped")
            << row("{'universe': 32769, 'interfaceId': 'a'}") << QString()
            << QStringList{
                   R"(LightProjectSerializer: skipping invalid universe routing {"interfaceId":"a","universe":32769})"};
        // The warning prints the row as an object, so a value of another type appears as {}.
        QTest::newRow("not an object skipped")
            << QJsonValue(QStringLiteral("9")) << QString()
            << QStringList{"LightProjectSerializer: skipping invalid universe routing {}"};
    }
    void loadUniverseRouting()
    {
        QFETCH(QJsonValue, row);
        QFETCH(QString, route);
        QFETCH(QStringList, warnings);

        DmxInterfaceManager manager;
        addFake(manager, FakeDmxInterface::descriptorFor(QStringLiteral("a")));
        // The manager may have routes of its own from the start, so skipped rows are judged by the
        // change in number and not by an empty list.
        const QList<DmxUniverseRoute> before = manager.routes();
        LogCapture capture;
        QStringList errors;
        QVERIFY(S::loadUniverseRouting(QJsonArray{row}, &manager, &errors));

        // Skipped rows only cause a warning. They add no error text, and the function returns
        // true.
        QCOMPARE(errors, QStringList());
        QCOMPARE(capture.warnings(), warnings);
        const QList<DmxUniverseRoute> routes = manager.configuredRoutesForUniverse(9);
        if (route.isEmpty()) {
            // The total is compared because a lookup on universe 9 would miss a route wrongly
            // stored under another number.
            QCOMPARE(manager.routes().size(), before.size());
        } else {
            QCOMPARE(routes.size(), 1);
            QCOMPARE(describe(routes.first()), route);
        }
        // Counts the rows given, so it says 1 even when that row was skipped.
        QCOMPARE(serializerLines(capture.debugLines()),
                 QStringList({"LightProjectSerializer: universe routing loading started",
                              "LightProjectSerializer: universe routing loaded 1"}));
    }

    void loadInterfaces_data()
    {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("config");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("warnings");

        // Direction and protocol are stored as words and come back as the numbers 2 and 3.
        QTest::newRow("every field")
            << parse("{'id': 'x', 'name': 'Stage', 'universe': 3, 'directionMode': 'InputOutput', "
                     "'protocolType': 'ArtNet', 'refreshRate': 30, 'targetAddress': '10.0.0.5', 'targetPort': 6454, "
                     "'targetSerialPort': 'ttyS9', 'inputEnabled': false, 'outputEnabled': false}")
            << "name=Stage enabled=0 universe=3 dir=2 proto=3 rate=30 addr=10.0.0.5 port=6454 serial=ttyS9"
            << QStringList() << QStringList();
        QTest::newRow("defaults") << parse("{'id': 'x'}")
                                  << "name= enabled=0 universe=1 dir=0 proto=5 rate=40 addr= port=0 serial="
                                  << QStringList() << QStringList();
        // Unknown words and a refresh rate of 0 fall back to the same values as missing ones,
        // without a warning.
        QTest::newRow("unknown texts")
            << parse("{'id': 'x', 'directionMode': 'Sideways', 'protocolType': 'Pigeon', 'refreshRate': 0}")
            << "name= enabled=0 universe=1 dir=0 proto=5 rate=40 addr= port=0 serial=" << QStringList()
            << QStringList();
        QTest::newRow("universe 40000 clamped")
            << parse("{'id': 'x', 'universe': 40000}")
            << "name= enabled=0 universe=32768 dir=0 proto=5 rate=40 addr= port=0 serial="
            << QStringList{"Invalid DMX universe for interface x"}
            << QStringList{"LightProjectSerializer: invalid universe 40000 for interface x"};
        QTest::newRow("universe 0 clamped")
            << parse("{'id': 'x', 'universe': 0}")
            << "name= enabled=0 universe=1 dir=0 proto=5 rate=40 addr= port=0 serial="
            << QStringList{"Invalid DMX universe for interface x"}
            << QStringList{"LightProjectSerializer: invalid universe 0 for interface x"};
        // Too large for an int, yet it is clamped to the top and logged in full. The name and
        // refresh rate of the same row are still read.
        QTest::newRow("universe beyond the int range clamped")
            << parse("{'id': 'x', 'name': 'Stage', 'universe': 1e10, 'refreshRate': 30}")
            << "name=Stage enabled=0 universe=32768 dir=0 proto=5 rate=30 addr= port=0 serial="
            << QStringList{"Invalid DMX universe for interface x"}
            << QStringList{"LightProjectSerializer: invalid universe 10000000000 for interface x"};
        // Skipped before its universe is looked at, so there is no complaint about 40000. Asking
        // for the configuration of an empty id then gives the defaults.
        QTest::newRow("empty id skipped")
            << parse("{'id': '', 'name': 'Ghost', 'universe': 40000}")
            << "name= enabled=0 universe=1 dir=0 proto=5 rate=40 addr= port=0 serial=" << QStringList()
            << QStringList{"LightProjectSerializer: skipping interface with empty id"};
    }
    void loadInterfaces()
    {
        QFETCH(QJsonObject, row);
        QFETCH(QString, config);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, warnings);

        DmxInterfaceManager manager;
        LogCapture capture;
        QStringList list;
        // True in each row, including those with error texts: a clamped universe does not make
        // this function fail. Callers who care must look at the list.
        QVERIFY(S::loadInterfaces(QJsonArray{row}, &manager, &list));

        QCOMPARE(list, errors);
        QCOMPARE(serializerLines(capture.warnings()), warnings);
        QCOMPARE(describe(manager.interfaceConfig(row.value("id").toString())), config);
        // The row with an empty id is counted too, since the number is that of the rows given.
        QCOMPARE(serializerLines(capture.debugLines()),
                 QStringList({"LightProjectSerializer: dmx interfaces loading started",
                              "LightProjectSerializer: dmx interfaces loaded 1 configs"}));
    }

    void saveDmxRows()
    {
        DmxInterfaceManager manager;
        DmxInterfaceDescriptor d = FakeDmxInterface::descriptorFor(QStringLiteral("a"), 4, DmxProtocol::ArtNet);
        d.name = QStringLiteral("Stage");
        d.directionMode = int(DmxDirection::InputOutput);
        d.refreshRate = 30;
        d.targetAddress = QStringLiteral("10.0.0.9");
        d.targetPort = 6454;
        addFake(manager, d);
        // Sets the Art-Net address 1/2/3 in mode Input and disabled. Those two values are the
        // opposite of the defaults, so a save that ignored them would be noticed.
        manager.setRouteWithArtNetAddress(4, QStringLiteral("a"), 1, 2, 3, QStringLiteral("Input"), false);

        LogCapture capture;
        const QJsonArray interfaces = S::saveInterfaces(&manager);
        const QJsonArray routing = S::saveUniverseRouting(&manager);
        // Compared with the manager's own lists, which can hold more than the interface and route
        // added here.
        QCOMPARE(interfaces.size(), manager.interfaces().size());
        QCOMPARE(routing.size(), manager.routes().size());
        const QString saved = QStringLiteral("LightProjectSerializer: %1 saved %2");
        QCOMPARE(serializerLines(capture.debugLines()),
                 QStringList({saved.arg("interfaces").arg(interfaces.size()),
                              saved.arg("universe routing").arg(routing.size())}));

        // Looked up by id, as its position is not fixed. If the row is missing, this stays empty
        // and the comparison below fails.
        QJsonObject rowOfA;
        for (const QJsonValue &v : interfaces) {
            if (v.toObject().value("id") == QJsonValue("a"))
                rowOfA = v.toObject();
        }
        // Direction and protocol are written as words, the form loadInterfaces() reads, although
        // the descriptor holds the direction as an int.
        QCOMPARE(rowOfA, parse("{'id': 'a', 'name': 'Stage', 'enabled': true, 'universe': 4, "
                               "'directionMode': 'InputOutput', 'protocolType': 'ArtNet', 'refreshRate': 30, "
                               "'targetAddress': '10.0.0.9', 'targetPort': 6454, 'targetSerialPort': '', "
                               "'inputEnabled': true, 'outputEnabled': true}"));
        // A route with an Art-Net address has output index -1. It is still written, and on loading
        // the address decides.
        QVERIFY(routing.contains(parse("{'universe': 4, 'interfaceId': 'a', 'outputIndex': -1, 'artNetNet': 1, "
                                       "'artNetSubnet': 2, 'artNetUniverse': 3, 'mode': 'Input', 'enabled': false}")));

        capture.clear();
        QCOMPARE(S::saveInterfaces(nullptr), QJsonArray());
        QCOMPARE(S::saveUniverseRouting(nullptr), QJsonArray());
        // Each function has its own text, so the log tells which of the two was called with null.
        QCOMPARE(capture.warnings(),
                 QStringList({"LightProjectSerializer: cannot save null interface manager",
                              "LightProjectSerializer: cannot save null interface manager routing"}));
    }

    // A show's light replacing the light of the show open before: what the
    // file lacks or cannot be read is the empty default, and its keys are
    // listed when not read.
    void replaceLeavesNothingOfTheShowBefore_data()
    {
        // Selects the one edit made to a well-formed file. The remaining columns give the texts
        // and the state expected after replacing.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("fixtures");
        QTest::addColumn<int>("palettes");
        QTest::addColumn<int>("entries");
        QTest::addColumn<double>("grandMaster");

        QTest::newRow("as written") << QString() << QStringList() << 3 << 2 << 3 << 0.25;
        // A show without light is valid: no text, and everything is back at its defaults.
        QTest::newRow("no light at all") << "undefined" << QStringList() << 0 << 0 << 0 << 1.0;
        QTest::newRow("unknown key") << "extra" << QStringList{"light/extra: unknown key, not read"} << 3 << 2 << 3
                                     << 0.25;
        // The programmer is still in the file, but its three entries have no fixtures to belong
        // to, so none of them is restored.
        QTest::newRow("patch missing") << "no patch" << QStringList{"light/patch: missing"} << 0 << 2 << 0 << 0.25;
        // A patch that is refused leaves an empty patch here, whereas loadLightProject() would
        // keep the fixtures from before.
        QTest::newRow("patch of another format")
            << "format" << QStringList{"Failed to load light patch"} << 0 << 2 << 0 << 0.25;
        // One renamed key is reported twice: as unknown under its new name, then as missing under
        // the right one. The other renamed keys below follow the same order.
        QTest::newRow("fixtures, one byte")
            << "fixturex"
            << QStringList{"light/patch/fixturex: unknown key, not read", "light/patch/fixtures: missing"} << 0 << 2
            << 0 << 0.25;
        // Groups are optional, so leaving them out is not reported.
        QTest::newRow("groups missing") << "no groups" << QStringList() << 3 << 2 << 3 << 0.25;
        QTest::newRow("palettes missing") << "no palettes" << QStringList{"light/palettes: missing"} << 3 << 0 << 3
                                          << 0.25;
        QTest::newRow("programmer missing")
            << "no programmer" << QStringList{"light/programmer: missing"} << 3 << 2 << 0 << 0.25;
        QTest::newRow("programmer entries, one byte")
            << "entriex"
            << QStringList{"light/programmer/entriex: unknown key, not read", "light/programmer/entries: missing"}
            << 3 << 2 << 0 << 0.25;
        // The section is there but has the wrong type. The grand master then gets its default of
        // 1.0, not the dimmed value of the show before.
        QTest::newRow("render a list") << "render" << QStringList{"light/render: not an object, not read"} << 3 << 2
                                       << 3 << 1.0;
        QTest::newRow("DMX settings, one byte")
            << "interfacex"
            << QStringList{"light/dmx/interfacex: unknown key, not read", "light/dmx/interfaces: missing"} << 3 << 2
            << 3 << 0.25;
    }

    void replaceLeavesNothingOfTheShowBefore()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, texts);
        QFETCH(int, fixtures);
        QFETCH(int, palettes);
        QFETCH(int, entries);
        QFETCH(double, grandMaster);

        Show file;
        file.populate();
        QJsonObject light = file.save();
        light.insert(QStringLiteral("render"), parse("{'grandMasterValue': 0.25}"));
        QJsonObject patch = light.value(QLatin1String("patch")).toObject();
        QJsonObject programmer = light.value(QLatin1String("programmer")).toObject();
        QJsonObject dmx = light.value(QLatin1String("dmx")).toObject();
        // The edits are made on copies of the sections. take() removes a value and returns it, so
        // inserting the result under another key renames it.
        if (change == QLatin1String("format"))
            patch.insert(QStringLiteral("format"), QStringLiteral("OtherPatch"));
        else if (change == QLatin1String("fixturex"))
            patch.insert(QStringLiteral("fixturex"), patch.take(QStringLiteral("fixtures")));
        else if (change == QLatin1String("no groups"))
            patch.remove(QStringLiteral("groups"));
        else if (change == QLatin1String("entriex"))
            programmer.insert(QStringLiteral("entriex"), programmer.take(QStringLiteral("entries")));
        else if (change == QLatin1String("interfacex"))
            dmx.insert(QStringLiteral("interfacex"), dmx.take(QStringLiteral("interfaces")));
        // Puts the edited copies back into the file; until then the edits had no effect on it.
        light.insert(QStringLiteral("patch"), patch);
        light.insert(QStringLiteral("programmer"), programmer);
        light.insert(QStringLiteral("dmx"), dmx);
        // These edits come after the sections are put back, because the inserts above would
        // otherwise bring a removed patch or programmer back in.
        if (change == QLatin1String("extra"))
            light.insert(QStringLiteral("extra"), 1);
        else if (change == QLatin1String("no patch"))
            light.remove(QStringLiteral("patch"));
        else if (change == QLatin1String("no palettes"))
            light.remove(QStringLiteral("palettes"));
        else if (change == QLatin1String("no programmer"))
            light.remove(QStringLiteral("programmer"));
        else if (change == QLatin1String("render"))
            light.insert(QStringLiteral("render"), QJsonArray());
        // Undefined is what a show file without a light key yields when asked for it.
        const QJsonValue value = change == QLatin1String("undefined") ? QJsonValue(QJsonValue::Undefined)
                                                                      : QJsonValue(light);

        // The show open before: its own fixture and group, palettes,
        // programmer, a route, a dimmed grand master and blackout.
        Show open;
        open.populate();
        // The uuid does not occur in the file, so finding it afterwards means something of the old
        // show was left behind.
        open.patch.insertFixture(rigFixture(QStringLiteral("before"), washDefinition(), 9, 1, 100));
        open.patch.groupManager()->createGroup(QStringLiteral("Before"), QString(), 1, QString());
        addFake(open.dmx, FakeDmxInterface::descriptorFor(QStringLiteral("before"), 7));
        open.dmx.setRouteWithOutputIndex(7, QStringLiteral("before"), 0, QStringLiteral("Output"), true);
        QStringList list;
        const bool ok = S::replaceLightProject(value, &open.patch, &open.programmer, &open.palettes, &open.dmx,
                                               &open.engine, &list);
        QCOMPARE(list, texts);
        // Stricter than loading: in these rows each text, even one about an unknown key, makes the
        // result false.
        QCOMPARE(ok, texts.isEmpty());
        QCOMPARE(open.patch.fixtures().size(), fixtures);
        QVERIFY(!open.patch.containsFixture(QStringLiteral("before")));
        // The file's patch has no groups, so the group made above must be gone in each row, even
        // when the key is missing.
        QVERIFY(open.patch.groupManager()->groups().isEmpty());
        QCOMPARE(open.palettes.palettes().size(), palettes);
        // Longer than the 2000 ms fade, so entries of the show before have finished fading out and
        // only restored ones are counted.
        open.tick(5000);
        QCOMPARE(open.programmer.entries().size(), entries);
        // The file's blind mode, else none.
        const bool programmerRead = change != QLatin1String("no programmer") && change != QLatin1String("undefined");
        // Blind mode comes with the programmer section even when its entries cannot be read, as in
        // the row with the renamed entries key.
        QCOMPARE(open.programmer.blindMode(), programmerRead);
        QCOMPARE(open.engine.grandMaster(), grandMaster);
        QVERIFY(!open.engine.isBlackout());
        // No row's file has a route on universe 7, so the one set above must not survive, not even
        // when the DMX settings are only partly readable.
        QCOMPARE(open.dmx.configuredRoutesForUniverse(7).size(), 0);
    }

    // Saved, loaded into fresh objects and saved again: the same object.
    void roundTrip()
    {
        Show source;
        source.populate();
        const QJsonObject first = source.save();

        Show target;
        QStringList errors;
        // The fresh target has nothing of its own, so what the second save writes can only come
        // from the file or from defaults.
        QVERIFY(target.load(first, &errors));
        QCOMPARE(errors, QStringList());
        // Saved at once, while the restored entries still fade in from the
        // dark stage: the file keeps the programmed levels.
        const auto programmerOf = [](const QJsonObject &light) {
            // The section becomes compact text, so a mismatch prints the contents of both
            // programmers.
            return QJsonDocument(withoutEntryTimes(light).value(QLatin1String("programmer")).toObject()).toJson(QJsonDocument::Compact);
        };
        // Compared ahead of the whole object, because the programmer is the part that is still
        // changing at this moment.
        QCOMPARE(programmerOf(target.save()), programmerOf(first));
        QCOMPARE(withoutEntryTimes(target.save()), withoutEntryTimes(first));
        // Long enough for the restored 2 s fade to end. The file must be the same after the fade
        // as during it.
        target.tick(LightProgrammer::MaxFadeMs);
        QCOMPARE(withoutEntryTimes(target.save()), withoutEntryTimes(first));
    }
};

ORV_TEST_MAIN(TestLightProjectSerializer)
#include "tst_lightprojectserializer.moc"
