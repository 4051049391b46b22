/*
 * Checks how a cue table shows itself through an OSC parameter registry: which addresses it
 * publishes, what they read and what a write does to the clip, track or signals behind them. Tests
 * usually build a CueTableRig, register its table and then speak to the registry by address alone,
 * comparing the answers with the clip, with signal spies or with a recording player. Registration
 * comes before the change under test in the cases about deleted clips, new clips and a destroyed
 * table, because those check that entries follow the live table and are no snapshot.
 */
#include "OrvTest.h"

#include "CueTableRig.h"
#include "control/OscParameterRegistry.h"
#include "core/Utility.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace {

// Records the pauses its track hands on.
class PauseProbePlayer : public ProbePlayer
{
public:
    using ProbePlayer::ProbePlayer;
    // The call is only recorded and not passed to ProbePlayer, so the player's own state does not
    // change. A test therefore sees a pause in this list and not in what "/pause" reads
    // afterwards.
    void pause(bool pause = true) override { pauses << pause; }
    QList<bool> pauses;
};

// Kept in alphabetical order, since the list is compared as a whole with registry.addresses(). A
// new table-wide parameter has to be added here at its sorted place, and the counts below follow
// by themselves.
const QStringList kTableAddresses{"/Orvalis/table/activeRow", "/Orvalis/table/columnCount",
                                  "/Orvalis/table/currentColumn", "/Orvalis/table/currentRow",
                                  "/Orvalis/table/rowCount"};
// One set per cell that holds a clip. The expected totals are built from it: one clip gives 5 + 6
// = 11 entries, two clips give 5 + 12 = 17.
const QStringList kCellSuffixes{"/play", "/stop", "/pause", "/status", "/fadeIn", "/fadeOut"};

QString cell(int row, int column, const QString &suffix)
{
    // The suffix brings its own slash, so cell(2, 0, "/play") gives "/Orvalis/table/2/0/play".
    return QStringLiteral("/Orvalis/table/%1/%2%3").arg(row).arg(column).arg(suffix);
}

PauseProbePlayer *pauseProbe(int column)
{
    // The column's track must exist already, so the rig has to be built before this is called. The
    // returned pointer is for reading the recorded pauses; the tests do not delete it.
    const QPointer<Track> track = Mixer::trackAt(column);
    auto *player = new PauseProbePlayer(track.data());
    track->setPlayer(QPointer<Player>(player));
    return player;
}

} // namespace

class TestCueOsc : public QObject
{
    Q_OBJECT

    // Two columns (audio, light), three scenes, a clip at row 2, column 0.
    static Clip *fill(CueTableRig &rig)
    {
        rig.build({Utility::Audio, Utility::Light}, 3);
        rig.table->createClip(2, 0, Utility::Audio);
        Clip *clip = rig.clip(2, 0);
        // Three different values, so that a test notices when one time is read or sent in place of
        // another.
        clip->setIntime(250);
        clip->setOuttime(700);
        clip->setDelayout(100);
        return clip;
    }

private slots:
    // Qt Test runs this once, before the first test function.
    void initTestCase() { registerCueKinds(); }

    void emptyTablePublishesItsSizeAndPositions()
    {
        CueTableRig rig;
        rig.build({Utility::Audio, Utility::Light}, 3);
        CueGridState::setActiveRow(1);
        // Clears the current cell, which is why currentRow and currentColumn are expected to read
        // -1 further down.
        rig.table->setCurrentCell(-1, -1);
        OscParameterRegistry registry;
        // A null registry must be accepted and leave nothing behind: the exact address list
        // checked next comes from the second call alone.
        rig.table->registerOscParameters(nullptr);
        rig.table->registerOscParameters(&registry);

        // With scenes and columns but no clip, there are no cell addresses, just the five of the
        // table.
        QCOMPARE(registry.addresses(), kTableAddresses);
        for (const QString &address : kTableAddresses) {
            const OscParameterDescriptor p = registry.descriptor(address);
            QCOMPARE(p.category, QStringLiteral("table"));
            QCOMPARE(p.type, QStringLiteral("int"));
            QCOMPARE(p.access, QStringLiteral("ro"));
            QVERIFY(p.min.isNull() && p.max.isNull() && p.tags.isEmpty());
            // Read-only entries refuse a write even when the value has the right type.
            QVERIFY(!registry.setValue(address, 1));
        }
        QCOMPARE(registry.descriptor("/Orvalis/table/rowCount").name, QStringLiteral("Table Row Count"));
        QCOMPARE(registry.value("/Orvalis/table/rowCount"), QVariant(3));
        QCOMPARE(registry.value("/Orvalis/table/columnCount"), QVariant(2));
        QCOMPARE(registry.value("/Orvalis/table/activeRow"), QVariant(1));
        QCOMPARE(registry.value("/Orvalis/table/currentRow"), QVariant(-1));
        QCOMPARE(registry.value("/Orvalis/table/currentColumn"), QVariant(-1));

        // The getters read the table at each call.
        rig.table->setCurrentCell(2, 1);
        QCOMPARE(registry.value("/Orvalis/table/currentRow"), QVariant(2));
        QCOMPARE(registry.value("/Orvalis/table/currentColumn"), QVariant(1));
    }

    // Each row is one suffix of the clip that fill() makes. Triggers hold no value, hence the
    // invalid QVariant, and the two fade rows expect the 250 and 700 that fill() sets.
    void filledCellPublishesItsControls_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("access");
        QTest::addColumn<bool>("hasMin");
        QTest::addColumn<QVariant>("value");

        QTest::newRow("play") << "/play" << "Play row 2 column 0" << "trigger" << "trigger" << false << QVariant();
        QTest::newRow("stop") << "/stop" << "Stop row 2 column 0" << "trigger" << "trigger" << false << QVariant();
        QTest::newRow("pause") << "/pause" << "Pause row 2 column 0" << "bool" << "rw" << false << QVariant(false);
        QTest::newRow("status") << "/status" << "Status row 2 column 0" << "string" << "ro" << false
                                << QVariant(QStringLiteral("stopped"));
        QTest::newRow("fadeIn") << "/fadeIn" << "Fade in row 2 column 0" << "float" << "rw" << true << QVariant(250.0);
        QTest::newRow("fadeOut") << "/fadeOut" << "Fade out row 2 column 0" << "float" << "rw" << true
                                 << QVariant(700.0);
    }
    void filledCellPublishesItsControls()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, access);
        QFETCH(bool, hasMin);
        QFETCH(QVariant, value);
        CueTableRig rig;
        fill(rig);
        OscParameterRegistry registry;
        rig.table->registerOscParameters(&registry);

        // The single clip adds six entries to the five of the table; the empty cells add none.
        QCOMPARE(registry.count(), kTableAddresses.size() + kCellSuffixes.size());
        const OscParameterDescriptor p = registry.descriptor(cell(2, 0, suffix));
        QCOMPARE(p.address, cell(2, 0, suffix));
        QCOMPARE(p.name, name);
        QCOMPARE(p.category, QStringLiteral("clips"));
        QCOMPARE(p.type, type);
        QCOMPARE(p.access, access);
        // Just the fade times publish a lower bound. No upper bound is published, although a
        // written time is capped, as fadeTimesAreStoredNotBelowZero shows.
        QCOMPARE(p.min, hasMin ? QVariant(0.0) : QVariant());
        QVERIFY(p.max.isNull());
        QCOMPARE(p.value, value);
    }

    void deletedClipAnswersEmpty()
    {
        CueTableRig rig;
        fill(rig);
        OscParameterRegistry registry;
        rig.table->registerOscParameters(&registry);
        rig.table->deleteClip(2, 0);
        // Lets the pending deletion happen, so that the registry is asked when the clip is really
        // gone.
        flushDeletes();
        QVERIFY(!rig.clip(2, 0));

        QSignalSpy played(rig.table.get(), &TableauCue::needPlay);
        QSignalSpy stopped(rig.table.get(), &TableauCue::needStop);
        QCOMPARE(registry.value(cell(2, 0, "/status")), QVariant(QStringLiteral("empty")));
        // 100 is a value the fade entries take while the clip lives, so a refusal here can only
        // come from the missing clip. The spies then show that the refused triggers sent no signal
        // either.
        for (const char *suffix : {"/play", "/stop", "/fadeIn", "/fadeOut"})
            QVERIFY2(!registry.setValue(cell(2, 0, suffix), 100), qPrintable(suffix));
        QVERIFY(!registry.value(cell(2, 0, "/fadeIn")).isValid());
        QVERIFY(!registry.value(cell(2, 0, "/fadeOut")).isValid());
        QVERIFY(!registry.value(cell(2, 0, "/pause")).isValid());
        QCOMPARE(played.count(), 0);
        QCOMPARE(stopped.count(), 0);
    }

    // "/play" plays the cell's clip through the table and asks no other
    // clip of the column to stop; "/stop" takes the clip's fade-out.
    void playAndStopGoThroughTheTable()
    {
        CueTableRig rig;
        Clip *clip = fill(rig);
        // A second clip in the same column, the one that a play could wrongly ask to stop.
        rig.table->createClip(0, 0, Utility::Audio);
        OscParameterRegistry registry;
        rig.table->registerOscParameters(&registry);
        QCOMPARE(registry.count(), kTableAddresses.size() + 2 * kCellSuffixes.size());

        QSignalSpy played(rig.table.get(), &TableauCue::needPlay);
        QSignalSpy stopped(rig.table.get(), &TableauCue::needStop);
        // A trigger needs no argument; an invalid QVariant is enough to fire it.
        QVERIFY(registry.setValue(cell(2, 0, "/play"), QVariant()));
        QCOMPARE(played.count(), 1);
        // needPlay carries the clip's data first, then row and column.
        QCOMPARE(played.at(0).at(1).toInt(), 2);
        QCOMPARE(played.at(0).at(2).toInt(), 0);
        const QVariantHash payload = played.at(0).at(0).value<QVariantHash>();
        QCOMPARE(payload.value("timein").toDouble(), 250.0);
        QCOMPARE(payload.value("ID").toString(), clip->id().toString(QUuid::WithoutBraces));
        QCOMPARE(stopped.count(), 0);

        QVERIFY(registry.setValue(cell(2, 0, "/stop"), QVariant()));
        QCOMPARE(stopped.count(), 1);
        // needStop carries row, column, fade-out and delay: the 700 and 100 set by fill().
        QCOMPARE(stopped.at(0), (QList<QVariant>{2, 0, 700.0, 100.0}));
    }

    // Within 0 .. 59:59.999, the longest time a clip holds; a number that
    // is not finite is refused and the time stays.
    void fadeTimesAreStoredNotBelowZero_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QVariant>("given");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("stored");

        const double inf = std::numeric_limits<double>::infinity();
        for (const char *suffix : {"/fadeIn", "/fadeOut"}) {
            // The value from fill(), which has to survive a refused write.
            const double before = QLatin1String(suffix) == QLatin1String("/fadeIn") ? 250.0 : 700.0;
            // Accepted but raised to the lower bound: -500 is stored as 0.
            QTest::addRow("%s -500", suffix) << suffix << QVariant(-500) << true << 0.0;
            QTest::addRow("%s 1500", suffix) << suffix << QVariant(1500) << true << 1500.0;
            QTest::addRow("%s zero", suffix) << suffix << QVariant(0.0) << true << 0.0;
            // Text that is no number counts as 0 and is still accepted, whereas text that reads as
            // an infinity is refused.
            QTest::addRow("%s text", suffix) << suffix << QVariant(QStringLiteral("slow")) << true << 0.0;
            // 59:59.999 is 59 * 60000 + 59999 = 3599999 ms. 3e9 is also beyond a 32-bit int, so
            // the cap has to be applied before any narrowing to int.
            QTest::addRow("%s 3e9", suffix) << suffix << QVariant(3e9f) << true << 3599999.0;
            QTest::addRow("%s 1e308 text", suffix) << suffix << QVariant(QStringLiteral("1e308")) << true
                                                   << 3599999.0;
            QTest::addRow("%s NaN", suffix) << suffix << QVariant(std::nan("")) << false << before;
            QTest::addRow("%s infinity", suffix) << suffix << QVariant(inf) << false << before;
            QTest::addRow("%s -inf text", suffix) << suffix << QVariant(QStringLiteral("-inf")) << false << before;
        }
    }
    void fadeTimesAreStoredNotBelowZero()
    {
        QFETCH(QString, suffix);
        QFETCH(QVariant, given);
        QFETCH(bool, accepted);
        QFETCH(double, stored);
        CueTableRig rig;
        Clip *clip = fill(rig);
        OscParameterRegistry registry;
        rig.table->registerOscParameters(&registry);

        QCOMPARE(registry.setValue(cell(2, 0, suffix), given), accepted);
        // Checked twice, on the clip and through the registry, so that both agree on the stored
        // time.
        QCOMPARE(suffix == "/fadeIn" ? clip->intime() : clip->outtime(), stored);
        QCOMPARE(registry.value(cell(2, 0, suffix)).toDouble(), stored);
    }

    void pausePausesTheColumnsTrack()
    {
        CueTableRig rig;
        fill(rig);
        // Column 1 needs a clip of its own, or it would have no "/pause" address to write to.
        rig.table->createClip(0, 1, Utility::Light);
        PauseProbePlayer *audio = pauseProbe(0);
        PauseProbePlayer *light = pauseProbe(1);
        OscParameterRegistry registry;
        rig.table->registerOscParameters(&registry);

        QVERIFY(registry.setValue(cell(2, 0, "/pause"), true));
        QCOMPARE(audio->pauses, QList<bool>{true});
        QVERIFY(light->pauses.isEmpty());
        // The write reached the player, but the probe only noted it, so the cell still reads as
        // not paused.
        QCOMPARE(registry.value(cell(2, 0, "/pause")), QVariant(false));
        QVERIFY(registry.setValue(cell(0, 1, "/pause"), false));
        QCOMPARE(light->pauses, QList<bool>{false});

        // Without its mixer the table pauses nothing.
        rig.table->setMixer(nullptr);
        // The address still exists, so it is the write itself that fails, and the probe's list
        // stays at one entry.
        QVERIFY(!registry.setValue(cell(2, 0, "/pause"), true));
        QCOMPARE(audio->pauses.size(), 1);
        rig.table->setMixer(rig.mixer.get());
    }

    // A loaded show's clips wait in their JSON form; registering them makes
    // none, and their times read as the made clips will.
    void waitingClipsRegisterWithoutBeingMade()
    {
        CueTableRig filled;
        fill(filled);
        filled.table->createClip(0, 0, Utility::Audio);
        filled.table->createClip(1, 0, Utility::Audio);
        filled.clip(1, 0)->setIntime(9e9); // clamped when read back
        QJsonObject saved;
        filled.table->save(saved);
        // The clip at row 0 loses its times: it starts from the clip's own.
        QJsonObject inner = saved.value("tableCue").toObject();
        // Qt's JSON values are copies, so a change deep inside does not reach the outer object.
        // Each level taken out here is put back in reverse order below, from the clip up to
        // "tableCue".
        QJsonArray columns = inner.value("tableColumn").toArray();
        QJsonObject first = columns.at(0).toObject();
        QJsonArray cells = first.value("clips").toArray();
        QJsonObject entry = cells.at(0).toObject();
        QJsonObject json = entry.value("clip").toObject();
        json.remove("timein");
        json.remove("timeout");
        entry.insert("clip", json);
        cells.replace(0, entry);
        first.insert("clips", cells);
        columns.replace(0, first);
        inner.insert("tableColumn", columns);
        saved.insert("tableCue", inner);

        CueTableRig loaded;
        // Built without scenes, so the three rows come from the loaded section.
        loaded.build({Utility::Audio, Utility::Light}, 0);
        QVERIFY(loaded.table->load(saved).isEmpty());
        QCOMPARE(loaded.table->waitingClipCount(), 3);
        OscParameterRegistry registry;
        loaded.table->registerOscParameters(&registry);
        QCOMPARE(loaded.table->waitingClipCount(), 3);
        QCOMPARE(registry.value(cell(2, 0, "/status")), QVariant(QStringLiteral("stopped")));
        QList<double> times;
        // The rows cover three cases: times missing from the JSON, a fade-in beyond the limit, and
        // plain stored times. They are read while the clips still wait, which the count after the
        // loop confirms.
        for (int row = 0; row < 3; ++row)
            times << registry.value(cell(row, 0, "/fadeIn")).toDouble()
                  << registry.value(cell(row, 0, "/fadeOut")).toDouble();
        QCOMPARE(loaded.table->waitingClipCount(), 3);
        QList<double> made;
        // Asking the rig for a clip makes it, so this must come after the times were read from the
        // waiting form.
        for (int row = 0; row < 3; ++row)
            made << loaded.clip(row, 0)->intime() << loaded.clip(row, 0)->outtime();
        QCOMPARE(times, made);
    }

    // The cells' entries follow the table between two rebuilds: a clip
    // made since is an address at once, and a number written otherwise
    // names no cell.
    void cellsFollowTheTable()
    {
        CueTableRig rig;
        fill(rig);
        OscParameterRegistry registry;
        rig.table->registerOscParameters(&registry);
        QVERIFY(!registry.contains(cell(1, 1, "/play")));
        rig.table->createClip(1, 1, Utility::Light);
        QVERIFY(registry.contains(cell(1, 1, "/play")));
        QCOMPARE(registry.value(cell(1, 1, "/status")), QVariant(QStringLiteral("stopped")));
        QVERIFY(registry.addresses().contains(cell(1, 1, "/fadeOut")));
        QCOMPARE(registry.count(), kTableAddresses.size() + 2 * kCellSuffixes.size());
        // Near misses of an existing cell: a leading zero that would still parse as 1, a part too
        // many, a column that does not exist, a negative row and an unknown suffix.
        for (const char *odd : {"/Orvalis/table/01/1/play", "/Orvalis/table/1/1/play/x", "/Orvalis/table/1/9/play",
                                "/Orvalis/table/-1/1/status", "/Orvalis/table/1/1/volume"})
            QVERIFY2(!registry.contains(odd), odd);
    }

    void entriesOfAGoneTableAnswerNothing()
    {
        // Held by pointer so that the rig can be destroyed while the registry lives on.
        auto rig = std::make_unique<CueTableRig>();
        fill(*rig);
        OscParameterRegistry registry;
        rig->table->registerOscParameters(&registry);
        rig.reset();
        // The table's own entries may stay listed, but they must answer with an invalid value and
        // not touch the destroyed table.
        QVERIFY(!registry.value("/Orvalis/table/rowCount").isValid());
        // Its cells are no addresses any more.
        QVERIFY(!registry.value(cell(2, 0, "/status")).isValid());
        QVERIFY(!registry.contains(cell(2, 0, "/status")));
        QVERIFY(registry.addresses().filter(QStringLiteral("/Orvalis/table/2/")).isEmpty());
        for (const QString &suffix : kCellSuffixes)
            QVERIFY2(!registry.setValue(cell(2, 0, suffix), 1), qPrintable(suffix));
    }
};

ORV_TEST_MAIN(TestCueOsc)
#include "tst_cueosc.moc"
