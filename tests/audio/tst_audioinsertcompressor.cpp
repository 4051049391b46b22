/*
 * Checks a compressor insert by its output: a square wave of known level is pulled through a
 * decoding channel, and the block that comes back is held against the level that threshold, ratio
 * and makeup gain predict. Pulling data runs the channel's sample callbacks at once on the calling
 * thread, so the tests need no waiting and can count allocations per thread. Envelope timing and
 * block edges are tested without a channel, by handing a state and a buffer straight to the
 * processing function. Generated files live in one temporary directory and are reused.
 */
#include "OrvTest.h"

#include "audio/AudioInsertCompressor.h"
#include "audio/AudioInsertRack.h"

#include <sndfile.h>

#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

// Allocations made while the flag is up on the calling thread.
namespace {
// Thread-local, so that raising it in a sample callback leaves allocations of other threads, such
// as Qt's or BASS's own, out of the count.
thread_local bool t_counting = false;
std::atomic<int> g_allocations{0};
} // namespace

// Replaces the allocator for the whole program. The standard array form calls this one, so
// containers and new[] are counted too; plain malloc calls are not.
void *operator new(std::size_t size)
{
    if (t_counting)
        g_allocations.fetch_add(1);
    // malloc(0) may return null, which would look like exhausted memory here; asking for one byte
    // keeps a zero-size new valid.
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Memory from the operator above comes from malloc, so both the plain and the sized delete must
// hand it to free.
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kRate = 48000;

// Amplitude decibels, 20 per factor of ten: -20 dB gives 0.1 and -8 dB about 0.398.
double dbToLinear(double db) { return std::pow(10.0, db / 20.0); }
// Expects a magnitude: 0 gives minus infinity and a negative value gives NaN.
double linearToDb(double v) { return 20.0 * std::log10(v); }

// A square wave of the given peak (period 96 frames); the right channel is
// inverted. Its magnitude is constant, as a DC level's.
bool writeSquare(const QString &path, int rate, int chans, double peak, int frames)
{
    std::vector<float> data(size_t(frames) * size_t(chans));
    for (int f = 0; f < frames; ++f) {
        // Frames 0 to 47 hold +peak and 48 to 95 hold -peak, which is 500 Hz at 48 kHz. Flipping
        // the sign on odd channels changes no magnitude.
        const float v = float((f / 48) % 2 ? -peak : peak);
        for (int c = 0; c < chans; ++c)
            data[size_t(f * chans + c)] = c % 2 ? -v : v;
    }
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = chans;
    // Float samples keep the level free of 16-bit rounding, as the tests compare to 0.01 dB.
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE *sf = sf_open(path.toUtf8().constData(), SFM_WRITE, &info);
    if (!sf)
        return false;
    // The result is kept until the file is closed, so a short write closes it too.
    const bool ok = sf_writef_float(sf, data.data(), frames) == frames;
    sf_close(sf);
    return ok;
}

// The next frames of a decoding channel, interleaved.
std::vector<float> read(DWORD channel, int chans, int frames)
{
    std::vector<float> buf(size_t(frames) * size_t(chans));
    const DWORD bytes = DWORD(buf.size() * sizeof(float));
    // A stream that ends early returns fewer bytes and an error returns DWORD(-1); both differ
    // from the request and give an empty vector. The stream must have been opened with float
    // samples, since the data arrives in the channel's own format.
    if (BASS_ChannelGetData(channel, buf.data(), bytes) != bytes)
        return {};
    return buf;
}

// Smallest and largest magnitude of a block, in dBFS.
std::pair<double, double> levelRange(const std::vector<float> &v)
{
    // The start values lie outside the expected signal range. An empty block leaves them as they
    // are and gives 180 dB and minus infinity, which match no expected level.
    double lo = 1e9, hi = 0;
    for (float x : v) {
        lo = std::min(lo, double(std::fabs(x)));
        hi = std::max(hi, double(std::fabs(x)));
    }
    return {linearToDb(lo), linearToDb(hi)};
}

} // namespace

// Each test opens its own streams and compressor; what they share is the directory of generated
// files, so the tests do not depend on each other's order.
class TestAudioInsertCompressor : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // A decoding stream of a square wave at the given level.
    HSTREAM openSquare(int chans, double levelDb, int rate = kRate)
    {
        // The name holds everything that shapes the content, so a second request for the same
        // signal opens the existing file as a new stream with its own position.
        const QString path = m_dir.filePath(QStringLiteral("sq_%1_%2_%3.wav").arg(chans).arg(levelDb).arg(rate));
        // Ten seconds is the supply for one stream. Each level measurement takes 0.6 s at 48 kHz,
        // and the longest test makes six of them on one stream, 3.6 s in all.
        if (!QFile::exists(path) && !writeSquare(path, rate, chans, dbToLinear(levelDb), rate * 10))
            return 0;
        const std::u16string p = path.toStdU16String();
        return BASS_StreamCreateFile(FALSE, p.c_str(), 0, 0,
                                     BASS_UNICODE | BASS_STREAM_DECODE | BASS_STREAM_PRESCAN | BASS_SAMPLE_FLOAT);
    }

    // Output level of a settled channel (after half a second), as a range.
    static std::pair<double, double> settledLevel(DWORD channel, int chans)
    {
        // Half a second is 100 times the default 5 ms attack, so the envelope has settled before
        // anything is measured. NaN makes the callers' tolerance checks fail, because a comparison
        // with NaN is false.
        if (read(channel, chans, kRate / 2).empty())
            return {NAN, NAN};
        // 4800 frames span 50 periods of the square wave, enough to show any ripple in the gain as
        // a gap between the two levels.
        return levelRange(read(channel, chans, 4800));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Device 0 is BASS's no-sound device. It is enough for decoding channels, whose data the
        // tests pull themselves.
        QVERIFY(BASS_SetDevice(0));
    }

    void newCompressor()
    {
        QObject owner;
        // Built through the rack's factory, and the cast checks that the factory's type number
        // leads to this class.
        auto *c = qobject_cast<AudioInsertCompressor *>(AudioInsertRack::createInsert(AudioInsert::Compressor, &owner));
        QVERIFY(c);
        QCOMPARE(c->name(), QStringLiteral("Compressor"));
        QCOMPARE(c->parameterNames(), (QStringList{"Threshold", "Ratio", "Attack", "Release", "MakeupGain"}));
        QCOMPARE(c->threshold(), -20.0f);
        QCOMPARE(c->ratio(), 4.0f);
        QCOMPARE(c->attack(), 5.0f);
        QCOMPARE(c->release(), 100.0f);
        QCOMPARE(c->makeupGain(), 0.0f);
        QCOMPARE(c->gainReduction(), 0.0f);
        QVERIFY(!c->updateParameters()); // no callback yet
        QVERIFY(!c->createEditor(nullptr));
        // The coefficient is exp(-1/n) for n samples in the given time: 5 ms at 48000 Hz is 240
        // samples, so exp(-1/240), about 0.99584. A rate of 0 has no such n and must give 0.
        QCOMPARE(AudioInsertCompressor::timeCoefficient(5.0f, 48000), std::exp(-1.0f / 240.0f));
        QVERIFY(std::fabs(AudioInsertCompressor::timeCoefficient(5.0f, 48000) - 0.99584f) < 1e-5f);
        QCOMPARE(AudioInsertCompressor::timeCoefficient(5.0f, 0), 0.0f);
    }

    // Each stored value differs from that parameter's default, so a setter that ignored its input
    // could not pass.
    void setterLimits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("stored");
        QTest::newRow("threshold above 0") << "Threshold" << 5.0 << 0.0;
        QTest::newRow("threshold below -60") << "Threshold" << -100.0 << -60.0;
        QTest::newRow("threshold inside") << "Threshold" << -31.5 << -31.5;
        QTest::newRow("ratio below 1") << "Ratio" << 0.5 << 1.0;
        // The ratio is held from below at 1, and 80 must come through unchanged.
        QTest::newRow("ratio large") << "Ratio" << 80.0 << 80.0;
        // The parameter is a float, and 0.01f widened to double is not the double 0.01. The
        // expected value takes the same path, or the comparison would fail.
        QTest::newRow("attack 0") << "Attack" << 0.0 << double(0.01f);
        QTest::newRow("attack above 1000") << "Attack" << 2000.0 << 1000.0;
        QTest::newRow("release above 5000") << "Release" << 10000.0 << 5000.0;
        QTest::newRow("release negative") << "Release" << -1.0 << double(0.01f);
        QTest::newRow("makeup below -60") << "MakeupGain" << -100.0 << -60.0;
        QTest::newRow("makeup above 60") << "MakeupGain" << 61.0 << 60.0;
        // NaN fails ordinary comparisons, so it could slip past a limit check; it must end at the
        // lower limit of 1.
        QTest::newRow("not a number") << "Ratio" << double(NAN) << 1.0;
    }
    void setterLimits()
    {
        QFETCH(QString, name);
        QFETCH(double, value);
        QFETCH(double, stored);
        AudioInsertCompressor c;
        // One list takes both kinds of signal, so it records their order as well as their number.
        // The slots run directly inside setParameter, and the list is complete when that returns.
        QStringList events;
        const auto own = [&](float v) { events << QStringLiteral("own %1").arg(v); };
        connect(&c, &AudioInsertCompressor::thresholdChanged, this, own);
        connect(&c, &AudioInsertCompressor::ratioChanged, this, own);
        connect(&c, &AudioInsertCompressor::attackChanged, this, own);
        connect(&c, &AudioInsertCompressor::releaseChanged, this, own);
        connect(&c, &AudioInsertCompressor::makeupGainChanged, this, own);
        connect(&c, &AudioInsert::parameterChanged, this,
                [&](const QString &n, double v) { events << QStringLiteral("%1 %2").arg(n).arg(v); });
        c.setParameter(name, value);
        QCOMPARE(c.parameter(name), stored);
        // Exactly two entries: the parameter's own signal first, then the general one, both with
        // the limited value. A signal from any of the other four parameters would add a third
        // entry and fail.
        QCOMPARE(events, (QStringList{QStringLiteral("own %1").arg(float(stored)),
                                      QStringLiteral("%1 %2").arg(name).arg(stored)}));
    }

    void namesAreCaseSensitive()
    {
        AudioInsertCompressor c;
        QSignalSpy changed(&c, &AudioInsert::parameterChanged);
        // The lower-case spelling is a JSON key, not a parameter name. An unknown name is ignored
        // on writing and reads as 0, even though the ratio itself is 4.
        c.setParameter(QStringLiteral("threshold"), -40.0);
        c.setParameter(QStringLiteral("Makeup"), 10.0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(c.threshold(), -20.0f);
        QCOMPARE(c.parameter(QStringLiteral("ratio")), 0.0);
    }

    // JSON values are stored as read, without limits or signals.
    void jsonForm()
    {
        AudioInsertCompressor c;
        // All five values differ from the defaults, so a key lost on the way shows up in the round
        // trip below.
        c.setThreshold(-30.0f);
        c.setRatio(6.0f);
        c.setAttack(12.5f);
        c.setRelease(300.0f);
        c.setMakeupGain(4.0f);
        const QJsonObject saved = c.toJson();
        QCOMPARE(saved.value("threshold").toDouble(), -30.0);
        QCOMPARE(saved.value("makeupGain").toDouble(), 4.0);
        AudioInsertCompressor copy;
        QSignalSpy changed(&copy, &AudioInsert::parameterChanged);
        copy.fromJson(saved);
        QCOMPARE(copy.toJson(), saved);

        // The copy holds a release of 300 at this point. Text in place of a number puts it back to
        // 100, whereas the absent makeupGain keeps its 4.
        copy.fromJson(QJsonObject{{"ratio", 0.5}, {"threshold", 5}, {"attack", 0}, {"release", "slow"}});
        QCOMPARE(copy.ratio(), 0.5f);
        QCOMPARE(copy.threshold(), 5.0f);
        QCOMPARE(copy.attack(), 0.0f);
        QCOMPARE(copy.release(), 100.0f); // not a number: the default
        QCOMPARE(copy.makeupGain(), 4.0f); // absent: kept
        QCOMPARE(changed.count(), 0);
    }

    // The envelope reaches 1 - 1/e of a step after the attack time and falls
    // to 1/e after the release time; with n channels interleaved it takes n
    // steps per frame, so the times shrink by n. (Single-precision
    // coefficients drift by a few samples past about 10000 steps.)
    void timeConstants_data()
    {
        QTest::addColumn<int>("chans");
        QTest::addColumn<int>("rate");
        QTest::addColumn<float>("attack");
        QTest::addColumn<float>("release");
        // 5 ms at 48 kHz is 240 samples: 240 mono frames but 120 stereo frames. The last row
        // expects 22.05 frames for the attack, so 22 or 23 passes.
        QTest::newRow("mono 48k") << 1 << 48000 << 5.0f << 100.0f;
        QTest::newRow("stereo 48k") << 2 << 48000 << 5.0f << 100.0f;
        QTest::newRow("mono 44.1k") << 1 << 44100 << 10.0f << 100.0f;
        QTest::newRow("stereo 44.1k") << 2 << 44100 << 1.0f << 50.0f;
    }
    void timeConstants()
    {
        QFETCH(int, chans);
        QFETCH(int, rate);
        QFETCH(float, attack);
        QFETCH(float, release);
        CompressorDspState state;
        state.attackCoef = AudioInsertCompressor::timeCoefficient(attack, rate);
        state.releaseCoef = AudioInsertCompressor::timeCoefficient(release, rate);
        // Feeds one frame at a time so that the envelope can be read after each, and returns the
        // number of frames needed. If ten seconds do not suffice it returns -1, which misses every
        // expected count by more than the allowed one frame.
        const auto framesUntil = [&](float input, auto reached) {
            std::vector<float> frame(static_cast<size_t>(chans));
            for (int f = 1; f < rate * 10; ++f) {
                // Refilled on each pass because process writes its output over its input.
                frame.assign(size_t(chans), input);
                // The last argument counts samples, not frames, so one call advances the envelope
                // by one step per channel.
                AudioInsertCompressor::process(state, frame.data(), chans);
                if (reached(state.envelope.load()))
                    return f;
            }
            return -1;
        };
        // From 0 towards 1 the envelope after n steps is 1 - c^n. With c = exp(-1/240) and n = 240
        // that is 1 - 1/e, about 0.632.
        const int up = framesUntil(1.0f, [](float e) { return e >= 1.0f - float(std::exp(-1.0)); });
        QVERIFY2(std::abs(up - attack * rate / 1000.0 / chans) <= 1.0, qPrintable(QString::number(up)));
        // The rise stopped near 0.632. The fall has to start from exactly 1, or reaching 1/e would
        // take less than one release time.
        state.envelope = 1.0f;
        const int down = framesUntil(0.0f, [](float e) { return e <= float(std::exp(-1.0)); });
        QVERIFY2(std::abs(down - release * rate / 1000.0 / chans) <= 1.0, qPrintable(QString::number(down)));
    }

    // One state runs through all the blocks below, so each sets the fields it relies on, the
    // envelope above all, before processing.
    void processEdges()
    {
        CompressorDspState state;
        state.attackCoef = AudioInsertCompressor::timeCoefficient(5.0f, kRate);
        state.releaseCoef = AudioInsertCompressor::timeCoefficient(100.0f, kRate);
        state.makeupDb = 12.0f;

        // Silence from a zero envelope passes unchanged, makeup and all.
        std::vector<float> silent(512, 0.0f);
        AudioInsertCompressor::process(state, silent.data(), int(silent.size()));
        QCOMPARE(silent, std::vector<float>(512, 0.0f));
        QCOMPARE(state.gainReductionDb.load(), 0.0f);

        // Ratio 1: only the makeup gain acts, at any level.
        state.ratio = 1.0f;
        // A full-scale envelope would cause reduction at any higher ratio, so a reading of 0 shows
        // that the ratio alone switched it off.
        state.envelope = 1.0f;
        std::vector<float> loud(64, 1.0f);
        AudioInsertCompressor::process(state, loud.data(), int(loud.size()));
        // 12 dB over full scale is about 3.98; the samples are float and must not be clipped to 1.
        QVERIFY(std::fabs(linearToDb(loud.back()) - 12.0) < 1e-3);
        QCOMPARE(state.gainReductionDb.load(), 0.0f);

        // The block's deepest reduction is kept: a loud start, a quiet end.
        state.ratio = 4.0f;
        state.makeupDb = 0.0f;
        // Starting the envelope at the first sample's level makes the reduction exact there: 12 dB
        // above a threshold of -20 dB at 4:1 leaves 3 dB, so 9 dB are taken off.
        state.envelope = float(dbToLinear(-8.0));
        // One second of silence is ten release times, which lowers the envelope by about 87 dB,
        // far below the threshold before the block ends.
        std::vector<float> falling(kRate, 0.0f);
        falling[0] = float(dbToLinear(-8.0));
        AudioInsertCompressor::process(state, falling.data(), int(falling.size()));
        QVERIFY(std::fabs(state.gainReductionDb.load() + 9.0f) < 1e-3f);
        // The reading belongs to one block: the -9 dB of the previous call must not carry over
        // into this silent one.
        AudioInsertCompressor::process(state, falling.data() + 1, 100);
        QVERIFY(state.gainReductionDb.load() == 0.0f); // envelope now below the threshold
    }

    // A constant-magnitude signal settles at the level the static curve gives.
    void settlesOnChannel_data()
    {
        QTest::addColumn<int>("chans");
        QTest::addColumn<double>("inputDb");
        QTest::addColumn<float>("threshold");
        QTest::addColumn<float>("ratio");
        QTest::addColumn<float>("makeup");
        QTest::addColumn<double>("outputDb");
        QTest::addColumn<float>("reduction");
        // Above the threshold the output is threshold + (input - threshold) / ratio + makeup: -20
        // + 12 / 4 = -17, a reduction of -9.
        QTest::newRow("mono -8 into -20 at 4:1") << 1 << -8.0 << -20.0f << 4.0f << 0.0f << -17.0 << -9.0f;
        QTest::newRow("stereo -8 into -20 at 4:1") << 2 << -8.0 << -20.0f << 4.0f << 0.0f << -17.0 << -9.0f;
        QTest::newRow("below threshold") << 1 << -30.0 << -20.0f << 4.0f << 0.0f << -30.0 << 0.0f;
        // Makeup raises the output from -17 to -11 but is not part of the reported reduction,
        // which stays at -9.
        QTest::newRow("makeup after reduction") << 2 << -8.0 << -20.0f << 4.0f << 6.0f << -11.0 << -9.0f;
        QTest::newRow("ratio 1, makeup only") << 1 << -8.0 << -20.0f << 1.0f << 3.0f << -5.0 << 0.0f;
        // -30 + 24 / 50 = -29.52, so 23.52 dB of the 24 dB excess are removed.
        QTest::newRow("hard ratio") << 1 << -6.0 << -30.0f << 50.0f << 0.0f << -29.52 << -23.52f;
    }
    void settlesOnChannel()
    {
        QFETCH(int, chans);
        QFETCH(double, inputDb);
        QFETCH(float, threshold);
        QFETCH(float, ratio);
        QFETCH(float, makeup);
        QFETCH(double, outputDb);
        QFETCH(float, reduction);
        const HSTREAM src = openSquare(chans, inputDb);
        QVERIFY(src);
        AudioInsertCompressor c;
        // Set before the callback exists, so applying must carry these values over.
        c.setThreshold(threshold);
        c.setRatio(ratio);
        c.setMakeupGain(makeup);
        QVERIFY(c.applyToChannel(src));
        QCOMPARE(c.channel(), src);
        const auto [lo, hi] = settledLevel(src, chans);
        // Smallest and largest level must both match, so the gain may not follow the sign changes
        // of the wave.
        QVERIFY2(std::fabs(lo - outputDb) < 0.01 && std::fabs(hi - outputDb) < 0.01,
                 qPrintable(QStringLiteral("%1 .. %2 dBFS").arg(lo).arg(hi)));
        QVERIFY2(std::fabs(c.gainReduction() - reduction) < 0.01f, qPrintable(QString::number(c.gainReduction())));
        // The compressor is still applied at this point and is destroyed after its channel is
        // gone.
        BASS_StreamFree(src);
    }

    // Setters reach a running callback; a ratio read from JSON below 1 does
    // not (the callback keeps to the setters' limits).
    void settingsReachTheCallback()
    {
        const HSTREAM src = openSquare(1, -8.0);
        QVERIFY(src);
        AudioInsertCompressor c;
        QVERIFY(c.applyToChannel(src));
        QVERIFY(std::fabs(settledLevel(src, 1).first + 17.0) < 0.01);
        c.setRatio(2.0f);
        // At 2:1 the 12 dB excess becomes 6, so the level rises from -17 to -14.
        QVERIFY(std::fabs(settledLevel(src, 1).first + 14.0) < 0.01);

        c.fromJson(QJsonObject{{"ratio", 0}, {"makeupGain", 1e6}});
        // fromJson sends no signals; this call is what hands the stored values to the callback,
        // which limits them for itself while ratio() still reads 0.
        QVERIFY(c.updateParameters());
        QCOMPARE(c.ratio(), 0.0f);
        const auto [lo, hi] = settledLevel(src, 1);
        // Ratio 1 leaves the input at -8, and the makeup of 1e6 is held at 60: -8 + 60 = 52 dBFS,
        // which float samples carry without clipping.
        QVERIFY2(std::fabs(lo - 52.0) < 0.01 && std::fabs(hi - 52.0) < 0.01, // ratio 1, makeup 60
                 qPrintable(QStringLiteral("%1 .. %2").arg(lo).arg(hi)));
        BASS_StreamFree(src);
    }

    void bypassRemovalAndDeletion()
    {
        const HSTREAM src = openSquare(2, -8.0);
        QVERIFY(src);
        AudioInsertRack rack;
        // The rack gets its channel first, so an insert added to it is applied straight away.
        rack.setChannel(src);
        // The rack deletes the insert on removal. QPointer then turns null, which is how the test
        // sees the deletion.
        QPointer<AudioInsertCompressor> c = qobject_cast<AudioInsertCompressor *>(rack.addInsert(AudioInsert::Compressor));
        QVERIFY(c);
        QVERIFY(std::fabs(settledLevel(src, 2).first + 17.0) < 0.01);
        QVERIFY(c->gainReduction() < -8.9f);

        rack.setInsertBypassed(0, true);
        QCOMPARE(c->channel(), src);
        QCOMPARE(c->gainReduction(), 0.0f); // the meter falls back
        // With the callback taken off there is nothing to update, although the channel is still
        // remembered for the return from bypass.
        QVERIFY(!c->updateParameters());
        QVERIFY(std::fabs(settledLevel(src, 2).second + 8.0) < 0.01);
        rack.setInsertBypassed(0, false);
        QVERIFY(std::fabs(settledLevel(src, 2).first + 17.0) < 0.01);

        rack.removeInsert(0);
        QVERIFY(!c);
        QVERIFY(std::fabs(settledLevel(src, 2).second + 8.0) < 0.01);

        auto *alone = new AudioInsertCompressor;
        QVERIFY(alone->applyToChannel(src));
        QVERIFY(std::fabs(settledLevel(src, 2).first + 17.0) < 0.01);
        // The destructor must take the callback off the channel; otherwise the next read would
        // call into deleted memory.
        delete alone;
        QVERIFY(std::fabs(settledLevel(src, 2).second + 8.0) < 0.01);
        BASS_StreamFree(src);
    }

    // One channel at a time: applying elsewhere leaves the first one dry,
    // even when asked to remove from a channel it is not on.
    void oneChannelAtATime()
    {
        const HSTREAM a = openSquare(1, -8.0);
        const HSTREAM b = openSquare(1, -8.0);
        QVERIFY(a && b);
        AudioInsertCompressor c;
        QVERIFY(c.applyToChannel(a));
        QVERIFY(c.applyToChannel(b));
        QVERIFY(std::fabs(settledLevel(a, 1).second + 8.0) < 0.01);
        QVERIFY(std::fabs(settledLevel(b, 1).first + 17.0) < 0.01);
        // The compressor sits on b, yet naming a succeeds and takes it off b.
        QVERIFY(c.removeFromChannel(a));
        QCOMPARE(c.channel(), 0u);
        QVERIFY(std::fabs(settledLevel(b, 1).second + 8.0) < 0.01);
        BASS_StreamFree(a);
        BASS_StreamFree(b);
    }

    void applyFailures()
    {
        AudioInsertCompressor c;
        // The expected warning has to be announced before the call that prints it, and the test
        // fails if it never comes.
        QTest::ignoreMessage(QtWarningMsg, "[Compressor] cannot apply DSP on null channel");
        QVERIFY(!c.applyToChannel(0));
        QCOMPARE(c.channel(), 0u);
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("[Compressor] BASS_ChannelGetInfo failed, error: %1").arg(BASS_ERROR_HANDLE)));
        // Not zero, so it passes the null check and fails when BASS looks the handle up.
        QVERIFY(!c.applyToChannel(0x7fff0001u));
        QCOMPARE(c.channel(), 0u);
        QVERIFY(!c.updateParameters());
    }

    // The callback on the mixing thread allocates nothing: sample callbacks
    // just before and after it raise and lower the counting flag.
    void callbackAllocatesNothing()
    {
        const HSTREAM src = openSquare(2, -8.0);
        QVERIFY(src);
        AudioInsertCompressor c;
        QVERIFY(c.applyToChannel(src));
        const auto raise = [](HDSP, DWORD, void *, DWORD, void *) { t_counting = true; };
        const auto lower = [](HDSP, DWORD, void *, DWORD, void *) { t_counting = false; };
        // BASS calls sample callbacks in order of falling priority, so one above and one below
        // enclose the compressor's own.
        const HDSP before = BASS_ChannelSetDSP(src, raise, nullptr, c.priority() + 1);
        const HDSP after = BASS_ChannelSetDSP(src, lower, nullptr, c.priority() - 1);
        QVERIFY(before && after);
        g_allocations = 0;
        // The buffer is allocated before the first callback raises the flag, so it is not counted.
        QVERIFY(!read(src, 2, kRate).empty());
        // Lowered here as well, so that the checks below cannot count their own allocations.
        t_counting = false;
        QCOMPARE(g_allocations.load(), 0);
        QVERIFY(c.gainReduction() < -8.9f); // it did run
        BASS_ChannelRemoveDSP(src, before);
        BASS_ChannelRemoveDSP(src, after);
        BASS_StreamFree(src);
    }
};

// The Q_OBJECT class is defined in this source file, so the moc output included next has to follow
// it here.
ORV_TEST_MAIN(TestAudioInsertCompressor)
#include "tst_audioinsertcompressor.moc"
