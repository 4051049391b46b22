/*
 * Checks Biquad::processCascade against two references. The first test runs the same filters one
 * by one with Biquad::process and allows a small rounding difference. The second compares the
 * cascade with itself, across channels and across block sizes, and demands equal samples. Both use
 * random input from a generator seeded with the row's parameters, so a failing row fails the same
 * way when run again.
 */
#include "OrvTest.h"

#include "audio/engine/Biquad.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using AudioEngine::Biquad;

// A chain of filters run as one cascade gives what running them one after
// another gives, whatever the block size, channel count and chain length,
// block after block (the filters' states carry over).
class TestBiquadCascade : public QObject
{
    Q_OBJECT

private slots:
    void cascadeEqualsFiltersOneAfterAnother_data()
    {
        QTest::addColumn<int>("stages");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("block");
        // Odd and even stage and channel counts, and blocks from a single frame up, reach the
        // leftovers of any grouping by pairs or larger units.
        for (int stages : {1, 2, 3, 4, 5, 8, 9})
            for (int channels : {1, 2, 3, 8})
                for (int block : {1, 2, 3, 4, 7, 64, 256})
                    QTest::addRow("%d stages, %d channels, blocks of %d", stages, channels, block)
                        << stages << channels << block;
    }
    void cascadeEqualsFiltersOneAfterAnother()
    {
        QFETCH(int, stages);
        QFETCH(int, channels);
        QFETCH(int, block);
        // The seed comes from the row alone: 8 stages, 3 channels and blocks of 64 give 8094.
        std::mt19937 rng(uint32_t(stages * 1000 + channels * 10 + block));
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        const int types[] = {Biquad::LowShelf, Biquad::Peaking, Biquad::HighShelf, Biquad::LowPass,
                             Biquad::HighPass, Biquad::Notch, Biquad::BandPass};
        std::vector<Biquad> alone(static_cast<size_t>(stages));
        std::vector<Biquad> chained(static_cast<size_t>(stages));
        for (int s = 0; s < stages; ++s) {
            // Chains longer than seven start the type list again, so stages 8 and 9 are a low
            // shelf and a peaking filter.
            const int type = types[s % 7];
            // Frequencies spread evenly over nine octaves, from 30 Hz up to 15360 Hz; gains stay
            // within 12 dB either way and Q between 0.3 and 1.0.
            const double freq = 30.0 * std::pow(2.0, unit(rng) * 9.0);
            const double gain = unit(rng) * 24.0 - 12.0;
            const double q = 0.3 + unit(rng) * 0.7;
            alone[size_t(s)].design(type, 48000, freq, gain, q, 1.0, type == Biquad::LowShelf || type == Biquad::HighShelf ? 0.707 : 0.0);
            // The copy is taken before any audio runs, so both chains start with the same
            // coefficients and the same state.
            chained[size_t(s)] = alone[size_t(s)];
        }
        // The cascade takes pointers to its filters. They stay valid because the vector of filters
        // is not resized after this.
        std::vector<Biquad *> chain;
        for (Biquad &b : chained)
            chain.push_back(&b);

        const int frames = 1200;
        std::vector<float> a(size_t(frames) * size_t(channels)), b;
        for (float &x : a)
            x = float(unit(rng) * 2.0 - 1.0);
        b = a;
        for (int start = 0; start < frames; start += block) {
            // The last block may be short: with blocks of 256, four full ones cover 1024 of the
            // 1200 frames and 176 remain.
            const int n = std::min(block, frames - start);
            float *pa = a.data() + size_t(start) * size_t(channels);
            // Each filter works in place on the output of the one before it, which is the order
            // the cascade has to reproduce.
            for (Biquad &f : alone)
                f.process(pa, n, channels, ~0u);
            Biquad::processCascade(chain.data(), stages, b.data() + size_t(start) * size_t(channels), n, channels);
        }
        // The two ways may round differently, so the largest deviation over all samples is held
        // below 1e-5 instead of asking for equality.
        double worst = 0;
        for (size_t i = 0; i < a.size(); ++i)
            worst = std::max(worst, std::fabs(double(a[i]) - double(b[i])));
        QVERIFY2(worst < 1e-5, qPrintable(QStringLiteral("largest difference %1").arg(worst)));
    }

    // The wide path (every pair of channels) and the one-channel path (the
    // odd channel) give the same samples to the last bit, at every block
    // size, and the partition into blocks changes nothing: three channels
    // carry the same signal through eight stages of one type, whose
    // coefficients change between two blocks.
    void everyPathGivesTheSameSamples_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("block");
        const struct { const char *name; int type; } types[] = {
            {"low-pass", Biquad::LowPass}, {"high-pass", Biquad::HighPass}, {"band-pass", Biquad::BandPass},
            {"notch", Biquad::Notch},     {"peaking", Biquad::Peaking},    {"low shelf", Biquad::LowShelf},
            {"high shelf", Biquad::HighShelf}};
        for (const auto &t : types)
            for (int block : {1, 5, 64, 100, 256})
                QTest::addRow("%s, blocks of %d", t.name, block) << t.type << block;
    }
    void everyPathGivesTheSameSamples()
    {
        QFETCH(int, type);
        QFETCH(int, block);
        constexpr int kStages = 8, kFrames = 1500, kChannels = 3;
        const bool shelf = type == Biquad::LowShelf || type == Biquad::HighShelf;
        // Stage s sits at 40 * 2^(s + shift) Hz: 40 to 5120 Hz at shift 0, and half an octave
        // higher at shift 0.5. The gain alternates between -6 and +4.5 dB.
        auto design = [&](std::vector<Biquad> &chain, double shift) {
            for (int s = 0; s < kStages; ++s)
                chain[size_t(s)].design(type, 48000, 40.0 * std::pow(2.0, s + shift), s % 2 ? 4.5 : -6.0, 0.6 + 0.1 * s, 1.0,
                                        shelf ? 0.8 : 0.0);
        };
        std::mt19937 rng(uint32_t(type * 100 + block));
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::vector<float> input(size_t(kFrames) * kChannels);
        for (int f = 0; f < kFrames; ++f) {
            const float x = unit(rng);
            for (int c = 0; c < kChannels; ++c)
                input[size_t(f * kChannels + c)] = x;
        }
        // The coefficients change at the first block boundary past the middle.
        const int change = (kFrames / 2 + block - 1) / block * block;

        // Runs a new chain over a copy of the input, so that two runs differ in nothing but their
        // block size.
        auto run = [&](int blockSize) {
            std::vector<Biquad> chain(kStages);
            std::vector<Biquad *> stages;
            for (Biquad &b : chain)
                stages.push_back(&b);
            design(chain, 0.0);
            std::vector<float> data = input;
            for (int start = 0; start < kFrames;) {
                if (start == change)
                    design(chain, 0.5);
                // A block is cut at the change as well as at the end, so the new coefficients
                // start at the same frame for any block size. The end always lies past the start,
                // so the loop advances.
                const int end = std::min({start + blockSize, kFrames, start < change ? change : kFrames});
                Biquad::processCascade(stages.data(), kStages, data.data() + size_t(start) * kChannels, end - start,
                                       kChannels);
                start = end;
            }
            return data;
        };
        const std::vector<float> blocks = run(block);
        // Even this run is split once, at the change: with change at 768 it has blocks of 768 and
        // 732 frames.
        const std::vector<float> whole = run(kFrames);
        for (int f = 0; f < kFrames; ++f) {
            const float *p = blocks.data() + size_t(f) * kChannels;
            // Two equal infinities would pass the comparison below, so the value is first required
            // to be finite.
            QVERIFY2(std::isfinite(p[2]), qPrintable(QStringLiteral("frame %1").arg(f)));
            QVERIFY2(p[0] == p[2] && p[1] == p[2],
                     qPrintable(QStringLiteral("frame %1: %2 %3 against %4").arg(f).arg(p[0]).arg(p[1]).arg(p[2])));
            // The bytes are compared, which also tells 0.0 from -0.0, where == would not.
            QVERIFY2(std::memcmp(p, whole.data() + size_t(f) * kChannels, kChannels * sizeof(float)) == 0,
                     qPrintable(QStringLiteral("frame %1 depends on the block size").arg(f)));
        }
    }
};

ORV_TEST_MAIN(TestBiquadCascade)
#include "tst_biquadcascade.moc"
