/*
 * Plays two sound files on the null output device and measures whether the fader position sets the
 * output levels it should. The files and the engine are made once; each data row then builds a
 * Show, starts the first clip with a GO, moves the fader along a stroke and waits for the levels
 * to stand still. The clips sound on opposite channels, so old and new can be read apart while
 * both play. The crossfade flags and progress are static in MasterTrack and outlive a Show, so
 * init resets them before each row.
 */
#include "OrvTest.h"
#include "TestPatchList.h"

#include "../audio/AudioTestFiles.h"
#include "../cues/CueTableRig.h"
#include "StripServices.h"
#include "TrackLevels.h"

#include "audio/AudioPatch.h"
#include "audio/BassEngine.h"
#include "core/Utility.h"
#include "core/controls/Slider.h"
#include "cues/Masters.h"
#include "tracks/MasterTrack.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

// The fader positions of a stroke to `target`: in jumps of a quarter or in
// steps of 0.02. A stroke to 0 goes up a quarter and comes back.
QList<double> strokeTo(double target, bool steps)
{
    // For a target of 0.5, jumps give 0.25, 0.5, while steps give 0.02, 0.04 and so on to 0.48,
    // then 0.5.
    const double step = steps ? 0.02 : 0.25;
    const double top = target > 0 ? target : 0.25;
    QList<double> positions;
    // The 1e-9 margin stops a multiple that equals the top, give or take rounding, from being
    // added twice, as the top itself is appended after the loop.
    for (int k = 1; k * step < top - 1e-9; ++k)
        positions << k * step;
    positions << top;
    if (target == 0.0) {
        // Starts at the second last entry so the top is not repeated. With jumps the list is just
        // 0.25, so k starts at -1, the loop is skipped and the stroke is 0.25, 0; this relies on
        // qsizetype being signed.
        for (qsizetype k = positions.size() - 2; k >= 0; --k)
            positions << positions.at(k);
        positions << 0.0;
    }
    return positions;
}

// The track's output levels once they have stopped moving.
Levels settledLevels(int column)
{
    Levels last = trackLevels(column);
    int steady = 0;
    QElapsedTimer clock;
    clock.start();
    // Six steady readings in a row, 25 ms apart, count as settled, and one change of 0.001 or more
    // starts the count again. After four seconds the last reading is returned even if the level
    // still moves, and the caller's tolerance then decides.
    while (steady < 6 && clock.elapsed() < 4000) {
        QTest::qWait(25);
        const Levels now = trackLevels(column);
        const bool same = std::fabs(now.left - last.left) < 0.001 && std::fabs(now.right - last.right) < 0.001;
        steady = same ? steady + 1 : 0;
        last = now;
    }
    return last;
}

} // namespace

// The manual crossfade heard on the null output device: the old clip of a
// column (0.5 on the left) and the new one (0.25 on the right) follow the
// fader, old = 0.5 (1 - p) and new = 0.25 p, whichever way the fader got to p.
class TestCrossfadeLevels : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_left;
    QString m_right;
    std::unique_ptr<BassEngine> m_engine;
    TestPatchList m_patches;

    // One full set-up for a data row: cue table, mixer and masters with their signals joined. It
    // registers its table in a static of MasterTrack, so two of them must not be alive at once.
    struct Show
    {
        CueTableRig cues;
        StripServices services;
        Masters masters;
        // Members are initialised in declaration order, so this has to stay below masters.
        MasterTrack *strip = masters.masterTrack().data();

        Show(TestPatchList *patches, const QList<int> &kinds, int rows)
        {
            cues.mixer->setAudioPatchWindows(patches);
            cues.build(kinds, rows);
            TableauCue *table = cues.table.get();
            Mixer *mixer = cues.mixer.get();
            table->setServices(&services);
            MasterTrack::setCueTable(table);
            connect(table, &TableauCue::needPlay, mixer,
                    [mixer](const QVariantHash &payload, int row, int column) { mixer->play(payload, row, column); });
            connect(table, &TableauCue::needStop, mixer, &Mixer::stop);
            // A GO from the fader goes from the masters to the mixer, from there to the table, and
            // returns to the mixer as needPlay. The fade positions go straight from the masters to
            // the mixer.
            connect(mixer, &Mixer::goWithoutFade, table, &TableauCue::goWithoutFade);
            connect(&masters, &Masters::goWithoutFade, mixer, &Mixer::setGoWithoutFade);
            connect(&masters, &Masters::fadeInChanged, mixer, &Mixer::setManualFadeIn);
            connect(&masters, &Masters::fadeOutChanged, mixer, &Mixer::setManualFadeOut);
        }
        // The table is destroyed with this object, so the static pointer must be dropped first.
        ~Show() { MasterTrack::setCueTable(nullptr); }

        void audioClip(int row, int column, const QString &file)
        {
            QJsonObject object;
            object.insert(QStringLiteral("filepath"), file);
            cues.table->createClipAction(row, column, Utility::Audio, object);
        }
    };

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_left = m_dir.filePath(QStringLiteral("left.wav"));
        m_right = m_dir.filePath(QStringLiteral("right.wav"));
        // Twenty seconds outlast the 3 s allowed for the start plus the 4 s allowed for settling,
        // so neither clip runs out during a measurement.
        const int frames = 48000 * 20;
        // Constant samples give a level that changes only with the fader: 0.5 on the left here,
        // 0.25 on the right below.
        QVERIFY(AudioTestFiles::writeShorts(
            m_left, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2,
            AudioTestFiles::makeShorts(frames, 2, [](int, int ch) { return ch == 0 ? 0.5 : 0.0; })));
        QVERIFY(AudioTestFiles::writeShorts(
            m_right, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2,
            AudioTestFiles::makeShorts(frames, 2, [](int, int ch) { return ch == 1 ? 0.25 : 0.0; })));

        m_engine = std::make_unique<BassEngine>();
        m_engine->setWarningHook([](const QString &, const QString &) {});
        m_engine->initAllDevices();
        int null = 0;
        for (const BassEngine::OutputDevice &d : m_engine->outputDevices()) {
            if (d.name == QLatin1String("No sound (null output)"))
                null = d.device;
        }
        // Zero doubles as "not found", so the null device must have been matched by its name and
        // have a positive number.
        QVERIFY(null > 0);
        auto *patch = new AudioPatch(&m_patches);
        patch->name = QStringLiteral("Null");
        patch->engine = m_engine.get();
        patch->deviceIndex = null;
        m_patches.patches << patch;
        registerWidgetCreators();
        Mixer::setWarningHook([](const QString &, const QString &) {});
    }

    void cleanupTestCase()
    {
        // The patches hold a plain pointer to the engine, so they go before it.
        qDeleteAll(m_patches.patches);
        m_patches.patches.clear();
        m_engine.reset();
    }

    void init()
    {
        MasterTrack::setCrossLink(true);
        MasterTrack::setCrossFadeType(0);
        MasterTrack::setManualCrossfadeRunning(false);
        MasterTrack::setManualFadeProgress(0, 0);
    }

    void faderPositionSetsBothLevels_data()
    {
        QTest::addColumn<double>("p");
        QTest::addColumn<bool>("steps");
        // Five positions, each reached by jumps and by steps, make ten rows; the expected levels
        // depend on p alone, not on the path.
        for (double p : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            QTest::addRow("jump %g", p) << p << false;
            QTest::addRow("steps %g", p) << p << true;
        }
    }

    void faderPositionSetsBothLevels()
    {
        QFETCH(double, p);
        QFETCH(bool, steps);
        Show show(&m_patches, {Utility::Audio}, 3);
        show.audioClip(0, 0, m_left);
        show.audioClip(1, 0, m_right);
        show.cues.table->go();
        // The old clip must be at full level before the fader moves, as the expected values are
        // shares of that level.
        QTRY_VERIFY_WITH_TIMEOUT(near(trackLevels(0).left, 0.5), 3000);

        const QList<double> stroke = strokeTo(p, steps);
        // The loop does not wait between positions; the levels get their time in settledLevels.
        for (double v : stroke)
            show.strip->crossInSlider()->setValue(v);
        // At 1 the stroke has already ended, so the flag is checked only for positions strictly in
        // between.
        if (p > 0 && p < 1)
            QVERIFY(MasterTrack::isManualCrossfadeRunning());

        const Levels heard = settledLevels(0);
        // At p = 0.75 the old clip should be heard at 0.125 and the new one at 0.1875.
        const double oldExpected = 0.5 * (1.0 - p);
        const double newExpected = 0.25 * p;
        const QString report = QStringLiteral("old %1 (expected %2), new %3 (expected %4)")
                                   .arg(heard.left)
                                   .arg(oldExpected)
                                   .arg(heard.right)
                                   .arg(newExpected);
        // The tolerance is one percent of each clip's full level, 0.005 and 0.0025, not of the
        // expected value, so a side expected at 0 still has a margin.
        QVERIFY2(std::fabs(heard.left - oldExpected) <= 0.01 * 0.5, qPrintable(report));
        QVERIFY2(std::fabs(heard.right - newExpected) <= 0.01 * 0.25, qPrintable(report));

        // Back to zero ends the stroke of a fader that went to the top.
        if (p >= 1.0) {
            show.strip->crossInSlider()->setValue(0.0);
            QCOMPARE(show.strip->crossfadeState(), int(MasterTrack::Armed));
        }
        show.cues.mixer->stopAll();
    }
};

ORV_TEST_MAIN(TestCrossfadeLevels)
#include "tst_crossfadelevels.moc"
