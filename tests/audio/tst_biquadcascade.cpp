#include "OrvTest.h"

#include "audio/engine/Biquad.h"

#include <cmath>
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
        std::mt19937 rng(uint32_t(stages * 1000 + channels * 10 + block));
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        const int types[] = {Biquad::LowShelf, Biquad::Peaking, Biquad::HighShelf, Biquad::LowPass,
                             Biquad::HighPass, Biquad::Notch, Biquad::BandPass};
        std::vector<Biquad> alone(static_cast<size_t>(stages));
        std::vector<Biquad> chained(static_cast<size_t>(stages));
        for (int s = 0; s < stages; ++s) {
            const int type = types[s % 7];
            const double freq = 30.0 * std::pow(2.0, unit(rng) * 9.0);
            const double gain = unit(rng) * 24.0 - 12.0;
            const double q = 0.3 + unit(rng) * 0.7;
            alone[size_t(s)].design(type, 48000, freq, gain, q, 1.0, type == Biquad::LowShelf || type == Biquad::HighShelf ? 0.707 : 0.0);
            chained[size_t(s)] = alone[size_t(s)];
        }
        std::vector<Biquad *> chain;
        for (Biquad &b : chained)
            chain.push_back(&b);

        const int frames = 1200;
        std::vector<float> a(size_t(frames) * size_t(channels)), b;
        for (float &x : a)
            x = float(unit(rng) * 2.0 - 1.0);
        b = a;
        for (int start = 0; start < frames; start += block) {
            const int n = std::min(block, frames - start);
            float *pa = a.data() + size_t(start) * size_t(channels);
            for (Biquad &f : alone)
                f.process(pa, n, channels, ~0u);
            Biquad::processCascade(chain.data(), stages, b.data() + size_t(start) * size_t(channels), n, channels);
        }
        double worst = 0;
        for (size_t i = 0; i < a.size(); ++i)
            worst = std::max(worst, std::fabs(double(a[i]) - double(b[i])));
        QVERIFY2(worst < 1e-5, qPrintable(QStringLiteral("largest difference %1").arg(worst)));
    }
};

ORV_TEST_MAIN(TestBiquadCascade)
#include "tst_biquadcascade.moc"
