/*
 * Runs patches against the engine's null output device and measures what arrives there. Tests of
 * the gain matrix alone work on a bare AudioPatch and compare lists. Routing tests make a patch on
 * the null device, build a track mix from it, add a constant-level source to the mix, connect the
 * mix to the device mixer and read the peak of each output with a DSP probe. As the source holds
 * 0.5 on the left and 0.25 on the right, a peak is simply gain times level, summed over the
 * inputs. The engine, the device number and the source file are shared, and initTestCase must set
 * them before the other tests run.
 */
#include "OrvTest.h"

#include "AudioTestFiles.h"
#include "audio/AudioPatch.h"
#include "audio/BassEngine.h"
#include "audio/BassMixChanel.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <array>
#include <atomic>
#include <memory>

using namespace AudioTestFiles;

namespace {

// The probe splits the device mixer's samples into frames of this many channels, and expected
// lists have this length. It has to match the channel count of the null device's mixer, or peaks
// land on the wrong outputs.
constexpr int kNullOutputs = 8;

// Peak per output of a device mixer, measured on its mixing thread.
struct OutputProbe
{
    // Raised by the mixing thread while the test thread reads and clears them, hence atomics.
    std::array<std::atomic<float>, kNullOutputs> peaks{};
    DWORD mixer = 0;
    HDSP dsp = 0;

    // BASS hands over interleaved float samples with the length in bytes: 256 bytes are 64 floats,
    // so 8 frames of 8 outputs. Output 5 of frame 2 is sample 2 * 8 + 5 = 21. The buffer is read
    // and left unchanged, so the probe does not alter what it measures.
    static void CALLBACK measure(HDSP, DWORD, void *buffer, DWORD length, void *user)
    {
        auto *self = static_cast<OutputProbe *>(user);
        const float *s = static_cast<const float *>(buffer);
        const DWORD frames = length / sizeof(float) / kNullOutputs;
        for (DWORD f = 0; f < frames; ++f) {
            for (int c = 0; c < kNullOutputs; ++c) {
                const float v = std::fabs(s[f * kNullOutputs + c]);
                // Relaxed order is enough: each peak stands alone, and no other data is published
                // through it.
                if (v > self->peaks[c].load(std::memory_order_relaxed))
                    self->peaks[c].store(v, std::memory_order_relaxed);
            }
        }
    }
    bool attach(DWORD deviceMixer)
    {
        mixer = deviceMixer;
        dsp = BASS_ChannelSetDSP(mixer, &OutputProbe::measure, this, 0);
        return dsp != 0;
    }
    // BASS keeps the address of this object as the callback's user pointer. The engine lives on
    // after the test, so the callback has to be taken off before the probe goes out of scope.
    ~OutputProbe()
    {
        if (dsp)
            BASS_ChannelRemoveDSP(mixer, dsp);
    }
    void reset()
    {
        for (auto &p : peaks)
            p.store(0.0f);
    }
    // Peaks over a fresh stretch of output, after pending changes applied.
    QList<float> settle()
    {
        // The first wait lets audio mixed with the old gains pass. Peaks only grow until they are
        // cleared, so without the reset an output that has just gone silent would still show its
        // old level. The second wait then collects the new levels.
        QTest::qWait(60);
        reset();
        QTest::qWait(120);
        QList<float> out;
        for (auto &p : peaks)
            out << p.load();
        return out;
    }
};

// Outputs that are not named are expected to be silent: {{4, 0.25f}} gives 0, 0, 0, 0, 0.25, 0, 0,
// 0.
QList<float> outputs(std::initializer_list<std::pair<int, float>> set)
{
    QList<float> v(kNullOutputs, 0.0f);
    for (const auto &p : set)
        v[p.first] = p.second;
    return v;
}

} // namespace

class TestAudioPatch : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_dc;
    std::unique_ptr<BassEngine> m_engine;
    // Stays 0 until initTestCase finds the null device by name; a real find is above 0.
    int m_null = 0;

    // A 2-channel file: left 0.5, right 0.25, at the mixers' rate.
    HSTREAM openSource()
    {
        // BASS_UNICODE makes BASS read the path as UTF-16, which the local string holds for the
        // length of the call. A mixer takes only decoding channels as sources, hence
        // BASS_STREAM_DECODE. The caller frees the stream.
        const std::u16string p = m_dc.toStdU16String();
        return BASS_StreamCreateFile(FALSE, p.c_str(), 0, 0,
                                     BASS_UNICODE | BASS_STREAM_DECODE | BASS_STREAM_PRESCAN | BASS_SAMPLE_FLOAT);
    }

    // Writes the fields directly, past the setters and their size checks, so a test can hand over
    // any gains. They lie row by row, one row per output: output o, input i is at o * inputs + i.
    // The test object owns the patch, which therefore outlives the function that made it; the
    // engine pointer is borrowed.
    AudioPatch *makePatch(int outputs, int inputs, const QList<float> &gains)
    {
        auto *patch = new AudioPatch(this);
        patch->engine = m_engine.get();
        patch->deviceIndex = m_null;
        patch->numOutputs = outputs;
        patch->numInputs = inputs;
        patch->matrix = gains;
        return patch;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Settings of this test alone, whatever else runs at the same time.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        m_dc = m_dir.filePath(QStringLiteral("dc.wav"));
        // Twenty seconds of constant level, so that a peak does not depend on the moment at which
        // it is taken.
        QVERIFY(writeShorts(m_dc, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2,
                            makeShorts(48000 * 20, 2, [](int, int ch) { return ch == 0 ? 0.5 : 0.25; })));
        // Set before the engine is made, and equal to the rate of the file; the track mix is
        // checked against it later.
        BassEngine::sampleRate = 48000;
        m_engine = std::make_unique<BassEngine>();
        m_engine->setWarningHook([](const QString &, const QString &) {});
        for (const BassEngine::OutputDevice &d : m_engine->outputDevices()) {
            if (d.name == QLatin1String("No sound (null output)"))
                m_null = d.device;
        }
        QVERIFY(m_null > 0);
        // BASS keeps the current device per thread. Later tests check that patch and track mix
        // calls leave it at this one.
        QVERIFY(BASS_SetDevice(DWORD(m_null)));
    }

    void cleanupTestCase() { m_engine.reset(); }

    void newPatch()
    {
        AudioPatch patch;
        QCOMPARE(patch.name, QStringLiteral("Patch"));
        QCOMPARE(patch.deviceIndex, 1);
        QCOMPARE(patch.driverMode, 0);
        QCOMPARE(patch.numOutputs, 2);
        QCOMPARE(patch.numInputs, 2);
        QCOMPARE(patch.matrix, (QList<float>{1, 0, 0, 1}));
        QCOMPARE(patch.connectedMixer, 0u);
    }

    // By default input i goes to output i modulo the number of outputs. With 2 outputs and 4
    // inputs, row 0 is 1, 0, 1, 0 and row 1 is 0, 1, 0, 1, so inputs 2 and 3 fold back onto
    // outputs 0 and 1. With 6 outputs and 2 inputs, the last four rows are zero. Counts below 1
    // are raised to 1, and the raised values are written back to the patch.
    void defaultMatrix_data()
    {
        QTest::addColumn<int>("outputs");
        QTest::addColumn<int>("inputs");
        QTest::addColumn<QList<float>>("expected");
        QTest::newRow("2x2 identity") << 2 << 2 << QList<float>{1, 0, 0, 1};
        QTest::newRow("6 outputs 2 inputs") << 6 << 2 << QList<float>{1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("2 outputs 4 inputs") << 2 << 4 << QList<float>{1, 0, 1, 0, 0, 1, 0, 1};
        QTest::newRow("0 is 1") << 0 << -3 << QList<float>{1};
    }
    void defaultMatrix()
    {
        QFETCH(int, outputs);
        QFETCH(int, inputs);
        QFETCH(QList<float>, expected);
        AudioPatch patch;
        patch.numOutputs = outputs;
        patch.numInputs = inputs;
        QSignalSpy changed(&patch, &AudioPatch::matrixChanged);
        patch.resetMatrix();
        QCOMPARE(patch.matrix, expected);
        QCOMPARE(patch.numOutputs, std::max(1, outputs));
        QCOMPARE(patch.numInputs, std::max(1, inputs));
        QCOMPARE(changed.count(), 1);
    }

    void resizeKeepsOverlap()
    {
        AudioPatch patch;
        QSignalSpy matrixSpy(&patch, &AudioPatch::matrixChanged);
        QSignalSpy patchSpy(&patch, &AudioPatch::patchChanged);
        patch.setNumOutputs(6);
        QCOMPARE(patch.matrix, (QList<float>{1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
        QCOMPARE(matrixSpy.count(), 1);
        QCOMPARE(patchSpy.count(), 1);

        AudioPatch half;
        half.matrix = {0.5f, 0.5f, 0.5f, 0.5f};
        // Old gains stay in their cells and new cells take the default pattern, not zero: the new
        // inputs 2 and 3 bring 1, 0 into row 0 and 0, 1 into row 1.
        half.setNumInputs(4);
        QCOMPARE(half.matrix, (QList<float>{0.5f, 0.5f, 1, 0, 0.5f, 0.5f, 0, 1}));

        half.setNumOutputs(0);
        QCOMPARE(half.numOutputs, 1);
        QCOMPARE(half.matrix, (QList<float>{0.5f, 0.5f, 1, 0}));

        // A broken old matrix gives the default.
        AudioPatch broken;
        // Three gains cannot fill the 2 by 2 matrix the patch claims, so nothing is kept and the
        // result is the plain default for 2 outputs and 3 inputs.
        broken.matrix = {0.3f, 0.3f, 0.3f};
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("resizeMatrix: old matrix has invalid size")));
        broken.setNumInputs(3);
        QCOMPARE(broken.matrix, (QList<float>{1, 0, 1, 0, 1, 0}));
    }

    void setPatchMatrixRefusesWrongSize()
    {
        AudioPatch patch;
        QSignalSpy matrixSpy(&patch, &AudioPatch::matrixChanged);
        // The expected message has to be announced before the call that logs it, and the test
        // fails if it does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("setPatchMatrix: wrong size, expected 4 got 3")));
        patch.setPatchMatrix({0.1f, 0.2f, 0.3f});
        QCOMPARE(patch.matrix, (QList<float>{1, 0, 0, 1}));
        QCOMPARE(matrixSpy.count(), 0);
        patch.setPatchMatrix({0.1f, 0.2f, 0.3f, 0.4f});
        QCOMPARE(patch.matrix, (QList<float>{0.1f, 0.2f, 0.3f, 0.4f}));
        QCOMPARE(matrixSpy.count(), 1);
    }

    // The stored list is cut into rows of the patch's two inputs. Six values are three rows, of
    // which the third is dropped; two values are one row, and the second row comes from the
    // default as 0, 1. An empty list, or one that does not divide into whole rows, is replaced by
    // the default with a warning. None of these repairs emits matrixChanged.
    void ensureMatrixSize_data()
    {
        QTest::addColumn<QList<float>>("stored");
        QTest::addColumn<QList<float>>("expected");
        QTest::addColumn<bool>("warns");
        QTest::newRow("well formed") << QList<float>{2, 3, 4, 5} << QList<float>{2, 3, 4, 5} << false;
        QTest::newRow("6 values: 3 rows") << QList<float>{2, 3, 4, 5, 6, 7} << QList<float>{2, 3, 4, 5} << false;
        QTest::newRow("2 values: 1 row") << QList<float>{2, 3} << QList<float>{2, 3, 0, 1} << false;
        QTest::newRow("3 values: default") << QList<float>{2, 3, 4} << QList<float>{1, 0, 0, 1} << true;
        QTest::newRow("empty: default") << QList<float>{} << QList<float>{1, 0, 0, 1} << true;
    }
    void ensureMatrixSize()
    {
        QFETCH(QList<float>, stored);
        QFETCH(bool, warns);
        AudioPatch patch;
        patch.matrix = stored;
        QSignalSpy matrixSpy(&patch, &AudioPatch::matrixChanged);
        if (warns)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("old matrix has invalid size")));
        patch.ensureMatrixSize();
        QTEST(patch.matrix, "expected");
        QCOMPARE(matrixSpy.count(), 0);
    }

    // Unlike a resize of the patch, this fit fills new cells with zero. Going from 2 by 3 to 2 by
    // 1 keeps column 0, at indexes 0 and 3, so 1 and 4 remain. Gains missing from a short list
    // count as 0, and a target without rows gives an empty list.
    void fitMatrix_data()
    {
        QTest::addColumn<QList<float>>("gains");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("targetRows");
        QTest::addColumn<int>("targetCols");
        QTest::addColumn<QList<float>>("expected");
        QTest::newRow("same") << QList<float>{1, 2, 3, 4} << 2 << 2 << 2 << 2 << QList<float>{1, 2, 3, 4};
        QTest::newRow("pad rows") << QList<float>{1, 2, 3, 4} << 2 << 2 << 3 << 2 << QList<float>{1, 2, 3, 4, 0, 0};
        QTest::newRow("drop rows") << QList<float>{1, 2, 3, 4, 5, 6} << 3 << 2 << 2 << 2 << QList<float>{1, 2, 3, 4};
        QTest::newRow("pad columns") << QList<float>{1, 2, 3, 4} << 2 << 2 << 2 << 3 << QList<float>{1, 2, 0, 3, 4, 0};
        QTest::newRow("drop columns") << QList<float>{1, 2, 3, 4, 5, 6} << 2 << 3 << 2 << 1 << QList<float>{1, 4};
        QTest::newRow("short list") << QList<float>{1, 2, 3} << 2 << 2 << 2 << 2 << QList<float>{1, 2, 3, 0};
        QTest::newRow("empty target") << QList<float>{1} << 1 << 1 << 0 << 4 << QList<float>{};
    }
    void fitMatrix()
    {
        QFETCH(QList<float>, gains);
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(int, targetRows);
        QFETCH(int, targetCols);
        QTEST(AudioPatch::fitMatrix(gains, rows, cols, targetRows, targetCols), "expected");
    }

    // Each step mends what the last refusal named, so the next check is reached. Device index 0 is
    // refused by the patch itself, while 60 gets as far as BASS_SetDevice. After all of them the
    // patch is unconnected and the thread's current device is unchanged.
    void connectRefusals()
    {
        AudioPatch patch;
        QTest::ignoreMessage(QtWarningMsg, "[AudioPatch] connectMixer: engine is null");
        QVERIFY(!patch.connectMixer(1234));
        patch.engine = m_engine.get();
        QTest::ignoreMessage(QtWarningMsg, "[AudioPatch] connectMixer: pisteMix is null");
        QVERIFY(!patch.connectMixer(0));
        patch.deviceIndex = 0;
        QTest::ignoreMessage(QtWarningMsg, "[AudioPatch] connectMixer: invalid device index 0");
        QVERIFY(!patch.connectMixer(1234));
        patch.deviceIndex = 60;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("connectMixer: BASS_SetDevice failed 60")));
        QVERIFY(!patch.connectMixer(1234));
        QCOMPARE(patch.connectedMixer, 0u);
        QCOMPARE(BASS_GetDevice(), DWORD(m_null));
    }

    // The patch's gains reach exactly the device outputs they name, whatever
    // the device's channel count.
    void routesToNamedOutputs_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<float>>("gains");
        QTest::addColumn<QList<float>>("expected");
        // Index 10 is row 5, input 0: 1 * 0.5 = 0.5. Index 5 is row 2, input 1: 0.5 * 0.25 =
        // 0.125.
        QTest::newRow("8 outputs: in 0 -> 5, in 1 -> 2 at half")
            << 8 << QList<float>{0, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}
            << outputs({{5, 0.5f}, {2, 0.125f}});
        // Indexes 14 and 15 are both inputs of row 7, which add up to 0.5 + 0.25 = 0.75.
        QTest::newRow("8 outputs: both to 7")
            << 8 << QList<float>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1} << outputs({{7, 0.75f}});
        // Fewer rows than the device has outputs: the rest stay silent.
        QTest::newRow("2 outputs swapped") << 2 << QList<float>{0, 1, 1, 0} << outputs({{0, 0.25f}, {1, 0.5f}});
        // More rows than the device has: the extra rows go nowhere.
        QTest::newRow("10 outputs")
            << 10 << QList<float>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 1}
            << outputs({{7, 0.5f}});
    }
    void routesToNamedOutputs()
    {
        QFETCH(int, rows);
        QFETCH(QList<float>, gains);
        QFETCH(QList<float>, expected);
        AudioPatch *patch = makePatch(rows, 2, gains);
        OutputProbe probe;
        QVERIFY(probe.attach(m_engine->deviceMixer(m_null)));
        BassMixChanel trackMix;
        const DWORD mix = trackMix.buildFromPatch(patch);
        QVERIFY(mix);
        const HSTREAM source = openSource();
        QVERIFY(source);
        QVERIFY(BASS_Mixer_StreamAddChannel(mix, source, BASS_MIXER_CHAN_MATRIX | BASS_MIXER_CHAN_BUFFER));

        QVERIFY(patch->connectMixer(mix));
        QCOMPARE(patch->connectedMixer, m_engine->deviceMixer(m_null));
        QCOMPARE(BASS_Mixer_ChannelGetMixer(mix), patch->connectedMixer);
        QCOMPARE(probe.settle(), expected);
        // Fitting the gains to the eight outputs must not touch the patch: with 10 rows it still
        // holds all 20 gains.
        QCOMPARE(patch->matrix, gains);
        BASS_StreamFree(source);
    }

    void connectTwiceAddsOnceAndReappliesMatrix()
    {
        AudioPatch *patch = makePatch(8, 2, QList<float>(16, 0.0f));
        patch->matrix[0] = 1.0f; // input 0 -> output 0
        OutputProbe probe;
        QVERIFY(probe.attach(m_engine->deviceMixer(m_null)));
        BassMixChanel trackMix;
        const DWORD mix = trackMix.buildFromPatch(patch);
        const HSTREAM source = openSource();
        QVERIFY(BASS_Mixer_StreamAddChannel(mix, source, BASS_MIXER_CHAN_MATRIX | BASS_MIXER_CHAN_BUFFER));
        QVERIFY(patch->connectMixer(mix));
        QCOMPARE(probe.settle(), outputs({{0, 0.5f}}));

        patch->matrix[0] = 0.0f;
        patch->matrix[2 * 4 + 1] = 1.0f; // input 1 -> output 4
        // The mix is already in the device mixer, so this call has only the gains to renew. Output
        // 0 must fall silent and input 1 must appear on output 4 at 0.25.
        QVERIFY(patch->connectMixer(mix));
        QCOMPARE(probe.settle(), outputs({{4, 0.25f}}));

        // A matrix of the wrong length connects without touching the gains.
        patch->matrix = {1, 1, 1};
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("matrix size mismatch, size= 3 expected= 16")));
        QVERIFY(patch->connectMixer(mix));
        QCOMPARE(probe.settle(), outputs({{4, 0.25f}}));
        BASS_StreamFree(source);
    }

    void trackMixMovesBetweenDevicesMixers()
    {
        // A mix already in another mixer is taken out of it first.
        AudioPatch *patch = makePatch(2, 2, {1, 0, 0, 1});
        BassMixChanel trackMix;
        const DWORD mix = trackMix.buildFromPatch(patch);
        const HSTREAM other = BASS_Mixer_StreamCreate(48000, 2, BASS_STREAM_DECODE | BASS_MIXER_NONSTOP | BASS_SAMPLE_FLOAT);
        // A decoding channel can sit in one mixer at a time, so connecting has to take the mix out
        // of this one before the device mixer can accept it.
        QVERIFY(BASS_Mixer_StreamAddChannel(other, mix, 0));
        QVERIFY(patch->connectMixer(mix));
        QCOMPARE(BASS_Mixer_ChannelGetMixer(mix), m_engine->deviceMixer(m_null));
        BASS_StreamFree(other);
    }

    void trackMixBuildPlayPause()
    {
        BassMixChanel none;
        QTest::ignoreMessage(QtWarningMsg, "[BassMixChanel] Cannot play: invalid mixstream");
        none.play(false);
        QTest::ignoreMessage(QtWarningMsg, "[BassMixChanel] buildFromPatch: patch is null");
        QCOMPARE(none.buildFromPatch(nullptr), 0u);

        AudioPatch *four = makePatch(8, 4, QList<float>(32, 0.0f));
        AudioPatch *two = makePatch(2, 2, {1, 0, 0, 1});
        BassMixChanel trackMix;
        const DWORD mix = trackMix.buildFromPatch(four);
        QVERIFY(mix);
        QVERIFY(trackMix.isValid());
        // Once built, the mix stays: a second build with another patch returns the same handle,
        // and the channel count remains the four inputs of the first patch.
        QCOMPARE(trackMix.buildFromPatch(two), mix);
        BASS_CHANNELINFO info;
        QVERIFY(BASS_ChannelGetInfo(mix, &info));
        QCOMPARE(info.chans, 4u);
        QCOMPARE(info.freq, 48000u);
        // Checks that the bits of the mask are all set and ignores the rest of the flags.
        QCOMPARE(info.flags & 0x222100u, 0x222100u);
        QCOMPARE(BASS_GetDevice(), DWORD(m_null));

        QVERIFY(four->connectMixer(mix));
        QCOMPARE(BASS_ChannelIsActive(mix), DWORD(BASS_ACTIVE_PLAYING));
        trackMix.pause();
        QCOMPARE(BASS_ChannelIsActive(mix), DWORD(BASS_ACTIVE_PAUSED));
        trackMix.resume();
        QCOMPARE(BASS_ChannelIsActive(mix), DWORD(BASS_ACTIVE_PLAYING));
        trackMix.pause();
        trackMix.play(true);
        QCOMPARE(BASS_ChannelIsActive(mix), DWORD(BASS_ACTIVE_PLAYING));

        BassMixChanel noDevice;
        AudioPatch *bad = makePatch(2, 2, {1, 0, 0, 1});
        bad->deviceIndex = 60;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("buildFromPatch: BASS_SetDevice failed 60")));
        QCOMPARE(noDevice.buildFromPatch(bad), 0u);
    }

    // Replacing a track mix takes the old one out of the device mixer and
    // frees it: only the new routing sounds.
    void replacedTrackMixIsFreed()
    {
        AudioPatch *patch = makePatch(8, 2, QList<float>(16, 0.0f));
        patch->matrix[5 * 2] = 1.0f; // input 0 -> output 5
        OutputProbe probe;
        QVERIFY(probe.attach(m_engine->deviceMixer(m_null)));
        // Opened apart from the track mix, so it survives the freeing of the old mix and can be
        // added to the new one.
        const HSTREAM source = openSource();
        auto old = std::make_unique<BassMixChanel>();
        const DWORD oldMix = old->buildFromPatch(patch);
        QVERIFY(BASS_Mixer_StreamAddChannel(oldMix, source, BASS_MIXER_CHAN_MATRIX | BASS_MIXER_CHAN_BUFFER));
        QVERIFY(patch->connectMixer(oldMix));
        QCOMPARE(probe.settle(), outputs({{5, 0.5f}}));

        old.reset();
        BASS_CHANNELINFO info;
        // BASS refuses a handle that has been freed, which shows the mix is gone and not merely
        // disconnected.
        QVERIFY(!BASS_ChannelGetInfo(oldMix, &info));
        QCOMPARE(probe.settle(), outputs({}));

        patch->matrix[5 * 2] = 0.0f;
        patch->matrix[3 * 2 + 1] = 1.0f; // input 1 -> output 3
        BassMixChanel next;
        const DWORD newMix = next.buildFromPatch(patch);
        QVERIFY(newMix);
        QVERIFY(BASS_Mixer_StreamAddChannel(newMix, source, BASS_MIXER_CHAN_MATRIX | BASS_MIXER_CHAN_BUFFER));
        QVERIFY(patch->connectMixer(newMix));
        QCOMPARE(probe.settle(), outputs({{3, 0.25f}}));
        BASS_StreamFree(source);
    }
};

ORV_TEST_MAIN(TestAudioPatch)
#include "tst_audiopatch.moc"
