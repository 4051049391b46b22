/*
 * Follows a cue with impossible channel and DMX numbers from saved JSON to rendered output. The
 * cue is read with LightCue::fromJson, its active entries are put into a LightProgrammer, and a
 * LightRenderEngine sharing the same patch renders one frame. The reading half expects the odd
 * numbers to survive untouched, and the rendering half expects them to have no influence on the
 * universes. The patch, programmer and engine must be connected before the entries are replaced
 * and the frame is rendered.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "RenderRig.h"
#include "light/programmer/LightProgrammer.h"
#include "light/render/LightCue.h"
#include "light/render/LightRenderEngine.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Orvalis::Light;

namespace {

// A stored entry whose addressing and DMX form are out of every range.
QJsonObject oddEntry(const QString &fixture, double level)
{
    // A universe has 512 channels, a byte ends at 255 and a 16-bit value at 65535, so 9999, 300
    // and 70000 all overshoot while -1 and -5 undershoot. Only the level and the universe are
    // usable.
    return QJsonObject{{"fixtureUuid", fixture},  {"parameterName", "Dimmer"}, {"normalizedValue", level},
                       {"coarseChannel", 9999},   {"fineChannel", -1},         {"dmxAddress", -5},
                       {"dmx8Value", 300},        {"dmx16Value", 70000},       {"universe", 1}};
}

// Channels count from 1. Zero channels are left out, so a dark universe gives an empty map and one
// comparison covers both position and value.
QMap<int, int> litChannels(const DmxUniverse &universe)
{
    QMap<int, int> lit;
    for (int c = 1; c <= 512; ++c) {
        if (universe.channel(c) != 0)
            lit.insert(c, universe.channel(c));
    }
    return lit;
}

} // namespace

// Entries are read as stored; the output takes its channels from the patch
// (or refuses the stored ones when they lie outside a universe) and its bytes
// from the level, never from the stored DMX form.
class TestLightCueOutOfRange : public QObject
{
    Q_OBJECT
private slots:
    void loadsAndPlaysWithoutWritingOutside_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QMap<int, int>>("lit");
        QMap<int, int> w1Dimmer;
        // Level 0.5 gives 0.5 × 255 = 127.5, rounded to 128; the stored byte of 300 plays no part.
        w1Dimmer.insert(1, 128);
        QTest::newRow("patched fixture") << "w1" << w1Dimmer;
        // Without a patched fixture only the stored address remains, and that lies outside the
        // universe, so nothing lights.
        QTest::newRow("unpatched fixture") << "ghost" << QMap<int, int>();
    }
    void loadsAndPlaysWithoutWritingOutside()
    {
        QFETCH(QString, fixture);
        const QJsonObject stored{{"uuid", "cue-odd"},
                                 {"name", "Odd"},
                                 {"state", QJsonObject{{"uuid", "cue-odd"},
                                                       {"name", "Odd"},
                                                       {"entries", QJsonArray{oddEntry(fixture, 0.5)}}}}};
        // Through the saved text, as a show file holds it.
        const LightCue cue = LightCue::fromJson(QJsonDocument::fromJson(QJsonDocument(stored).toJson()).object());
        QCOMPARE(cue.state.entries.size(), 1);
        const ProgrammerEntry &entry = cue.state.entries.first();
        QCOMPARE(entry.coarseChannel, 9999);
        QCOMPARE(entry.dmxAddress, -5);
        QCOMPARE(entry.dmx8Value, 300);
        QCOMPARE(entry.dmx16Value, 70000);
        // Writing the entry out again keeps 300 too, instead of clamping it to 255.
        QCOMPARE(entry.toJson().value(QStringLiteral("dmx8Value")).toInt(), 300);

        LightPatch patch;
        fillRig(patch);
        LightProgrammer programmer;
        programmer.setPatch(&patch);
        LightRenderEngine engine;
        engine.setPatch(&patch);
        engine.setProgrammer(&programmer);

        // Capturing starts after the setup, so the checks below cover only the replacing of
        // entries and the rendering.
        LogCapture log;
        programmer.replaceEntries(cue.state.activeEntries());
        engine.renderNow();
        QVERIFY(log.lines(QtCriticalMsg).isEmpty());
        QVERIFY(log.lines(QtFatalMsg).isEmpty());

        const QHash<int, DmxUniverse> universes = engine.universes();
        for (auto it = universes.cbegin(); it != universes.cend(); ++it) {
            // Light is allowed in universe 1 alone; a lit channel elsewhere would mean a write
            // went astray.
            const QMap<int, int> lit = litChannels(it.value());
            if (it.key() == 1)
                QTEST(lit, "lit");
            else
                QVERIFY2(lit.isEmpty(), qPrintable(QStringLiteral("universe %1").arg(it.key())));
        }
        // The engine was given plain pointers to these local objects, so they are taken back while
        // the objects still exist.
        engine.setProgrammer(nullptr);
        engine.setPatch(nullptr);
    }
};

ORV_TEST_MAIN(TestLightCueOutOfRange)
#include "tst_lightcueoutofrange.moc"
