/*
 * Checks the surround panning arithmetic on plain arrays, with no audio device and no engine
 * object. The gain tests fill a Scene with input and speaker points in a unit square, y growing
 * downwards, let computeMatrix() write one gain per input and output, and compare with values
 * worked out by hand; the pan law they depend on is a static of BassEngine, set for the length of
 * a test. The other tests cover the helpers that place inputs and speakers and give them areas.
 * Arrays are filled beforehand with values no result can have, so writes past the expected range
 * show up.
 */
#include "OrvTest.h"

#include "audio/BassEngine.h"
#include "audio/SurroundGains.h"

#include <array>
#include <cmath>

using namespace SurroundGains;

namespace {

// The float 0.05 widened to double is slightly more than 0.05, so twice the size is just above
// 0.1. The area rows at 0.1 and 0.1001 rely on that.
const double kSize = double(0.05f);

// Restores the engine's pan law when a test ends.
struct PanLawScope
{
    // The initializer reads the old law before the constructor body replaces it. The destructor
    // also runs when a failed check returns early, so the law does not leak into the next test.
    int saved = BassEngine::panLaw;
    explicit PanLawScope(int law) { BassEngine::panLaw = law; }
    ~PanLawScope() { BassEngine::panLaw = saved; }
};

struct Scene
{
    std::array<QPointF, MaxPoints> inputs{};
    std::array<QPointF, MaxPoints> speakers{};
    // Holds radii as areaRadius() returns them, not area values.
    std::array<double, MaxPoints> areas{};
    std::array<bool, MaxPoints> active{};
    std::array<float, MaxPoints * MaxPoints> gains{};

    Scene() { active.fill(true); }
    void compute(int nbIn, int nbOut)
    {
        // A gain is never negative, so an entry still at -1 was not written by computeMatrix().
        gains.fill(-1.0f);
        computeMatrix(gains.data(), nbIn, nbOut, inputs.data(), speakers.data(), areas.data(), active.data());
    }
};

} // namespace

class TestSurroundGains : public QObject
{
    Q_OBJECT

private slots:
    void gainOfOneSpeaker_data();
    void gainOfOneSpeaker();
    void matrixLayoutAndList();
    void singleInputList();
    void inputPlacement_data();
    void inputPlacement();
    void customSplit_data();
    void customSplit();
    void customLayoutPositions_data();
    void customLayoutPositions();
    void customAreaValues_data();
    void customAreaValues();
    void fixedLayouts();
    void areaRadius_data();
    void areaRadius();
};

// One speaker, two inputs at the same place: input 0 takes L, input 1 R.
void TestSurroundGains::gainOfOneSpeaker_data()
{
    QTest::addColumn<int>("law");
    QTest::addColumn<QPointF>("input");
    QTest::addColumn<QPointF>("speaker");
    QTest::addColumn<double>("radius");
    QTest::addColumn<bool>("active");
    QTest::addColumn<float>("gain0");
    QTest::addColumn<float>("gain1");

    // The test slot of the same name hides the namespace's function inside this class, hence the
    // qualified call. The radius is 1.5 - 0.05 = 1.45.
    const double r145 = SurroundGains::areaRadius(1.5, kSize);
    // g = (1 - 0.5 / 1)^2 = 0.25 straight above the input.
    QTest::newRow("on speaker, constant power") << 1 << QPointF(0.3, 0.6) << QPointF(0.3, 0.6) << r145 << true
                                                << 0.0f << 1.0f;
    QTest::newRow("on speaker, linear") << 0 << QPointF(0.3, 0.6) << QPointF(0.3, 0.6) << r145 << true << 0.0f
                                        << 1.0f;
    // Straight above or below, the input is centred between left and right: each side gets 0.7071
    // under law 1 and 0.5 under law 0, times the distance gain of 0.25, so about 0.177 and 0.125.
    QTest::newRow("same x above, constant power") << 1 << QPointF(0.5, 0.5) << QPointF(0.5, 0.0) << 1.0 << true
                                                  << 0.70710677f * 0.25f << 0.70710677f * 0.25f;
    QTest::newRow("same x below, linear") << 0 << QPointF(0.5, 0.5) << QPointF(0.5, 1.0) << 1.0 << true
                                          << 0.5f * 0.25f << 0.5f * 0.25f;
    // Fully to one side, a single input takes the whole distance gain of 0.25, under either law.
    QTest::newRow("speaker to the left") << 1 << QPointF(0.5, 0.5) << QPointF(0.0, 0.5) << 1.0 << true
                                         << 0.25f << 0.0f;
    QTest::newRow("speaker to the right, linear") << 0 << QPointF(0.5, 0.5) << QPointF(1.0, 0.5) << 1.0 << true
                                                  << 0.0f << 0.25f;
    QTest::newRow("distance equals radius") << 1 << QPointF(0.0, 0.0) << QPointF(0.5, 0.0) << 0.5 << true << 0.0f
                                            << 0.0f;
    // The distance is about 1.414, and (1 - 1.414 / 0.5)^2 would be about 3.34: squaring hides the
    // sign, so points out of reach must be cut off before it.
    QTest::newRow("beyond radius") << 1 << QPointF(0.0, 0.0) << QPointF(1.0, 1.0) << 0.5 << true << 0.0f << 0.0f;
    QTest::newRow("area 0.1 silences") << 1 << QPointF(0.5, 0.5) << QPointF(0.5, 0.5)
                                       << SurroundGains::areaRadius(0.1, kSize) << true << 0.0f << 0.0f;
    // At distance 0 the formula alone would give (1 - 0 / -1)^2 = 1, so a negative radius has to
    // be ruled out separately.
    QTest::newRow("negative radius") << 1 << QPointF(0.5, 0.5) << QPointF(0.5, 0.5) << -1.0 << true << 0.0f << 0.0f;
    // Same as the first row but for the flag. The expected 0 differs from the -1 fill, so an
    // inactive output must be written, not skipped.
    QTest::newRow("inactive output") << 1 << QPointF(0.3, 0.6) << QPointF(0.3, 0.6) << r145 << false << 0.0f
                                     << 0.0f;
}

void TestSurroundGains::gainOfOneSpeaker()
{
    QFETCH(int, law);
    QFETCH(QPointF, input);
    QFETCH(QPointF, speaker);
    QFETCH(double, radius);
    QFETCH(bool, active);
    QFETCH(float, gain0);
    QFETCH(float, gain1);

    PanLawScope scope(law);
    Scene s;
    s.inputs[0] = s.inputs[1] = input;
    s.speakers[0] = speaker;
    s.areas[0] = radius;
    s.active[0] = active;
    s.compute(2, 1);
    QVERIFY2(std::fabs(s.gains[0] - gain0) < 1e-6f, qPrintable(QString::number(s.gains[0])));
    QVERIFY2(std::fabs(s.gains[1] - gain1) < 1e-6f, qPrintable(QString::number(s.gains[1])));
    QCOMPARE(s.gains[2], -1.0f); // nothing written past the matrix
}

// Row j holds the gains of every input to output j; the list keeps only
// inputs 0 and 1.
void TestSurroundGains::matrixLayoutAndList()
{
    PanLawScope scope(1);
    Scene s;
    // Three inputs on speaker 1 (right edge); speaker 0 out of reach.
    s.inputs[0] = s.inputs[1] = s.inputs[2] = QPointF(1.0, 0.5);
    s.speakers[0] = QPointF(0.0, 0.0);
    s.speakers[1] = QPointF(1.0, 0.5);
    // Speaker 0 is about 1.118 away from the inputs, well beyond its radius of 0.2, so its row is
    // all zeros.
    s.areas[0] = 0.2;
    s.areas[1] = 0.5;
    s.compute(3, 2);
    // The gain of input i to output j is at j * 3 + i, so the second row starts at index 3: 0 for
    // the first input, 1 for the second and third.
    const std::array<float, 6> expected{0, 0, 0, 0, 1, 1};
    for (int k = 0; k < 6; ++k)
        QVERIFY2(std::fabs(s.gains[k] - expected[k]) < 1e-6f, qPrintable(QString::number(k)));

    const QList<float> list = matrixList(s.gains.data(), 3, 2);
    QCOMPARE(list.size(), 6);
    // The matrix holds 1 here, so the 0 shows that the list blanks the third input while keeping
    // its slot, and the size stays 3 * 2.
    QCOMPARE(list[5], 0.0f); // third input of output 1
    QCOMPARE(list[4], s.gains[4]);
    QCOMPARE(list[3], s.gains[3]);
    QCOMPARE(list[2], 0.0f);
}

void TestSurroundGains::singleInputList()
{
    const std::array<float, 3> gains{0.1f, 0.2f, 0.3f};
    QCOMPARE(matrixList(gains.data(), 1, 3), QList<float>({0.1f, 0.2f, 0.3f}));
    QVERIFY(matrixList(gains.data(), 0, 3).isEmpty());
}

void TestSurroundGains::inputPlacement_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<QPointF>("expected");
    QTest::newRow("2 inputs, first") << 2 << 0 << QPointF(0.25, 0.25);
    QTest::newRow("2 inputs, second") << 2 << 1 << QPointF(0.75, 0.25);
    // The third and fourth of four inputs are expected at 0.5 / 4 and 1.5 / 4.
    QTest::newRow("4 inputs, third") << 4 << 2 << QPointF(0.125, 0.25);
    QTest::newRow("4 inputs, fourth") << 4 << 3 << QPointF(0.375, 0.25);
    QTest::newRow("1 input") << 1 << 0 << QPointF(0.5, 0.5);
    // A count of 0 must give the default point (0, 0), with no division by the count.
    QTest::newRow("no input") << 0 << 0 << QPointF();
}

void TestSurroundGains::inputPlacement()
{
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(QPointF, expected);
    QCOMPARE(inputPosition(index, count), expected);
}

void TestSurroundGains::customSplit_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("pairs");
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("bottom");
    // In each row, top + 2 * pairs + bottom gives the number of speakers, up to 32: for 13, 5 + 2
    // * 1 + 6. The step is 1 / (pairs + 1), so side speakers divide the height evenly between the
    // two rows, and 0 without pairs.
    QTest::newRow("1") << 1 << 1 << 0 << 0.0 << 0;
    QTest::newRow("3") << 3 << 3 << 0 << 0.0 << 0;
    QTest::newRow("4") << 4 << 2 << 0 << 0.0 << 2;
    QTest::newRow("5") << 5 << 2 << 0 << 0.0 << 3;
    QTest::newRow("6") << 6 << 3 << 0 << 0.0 << 3;
    QTest::newRow("7") << 7 << 2 << 1 << 0.5 << 3;
    QTest::newRow("8") << 8 << 3 << 1 << 0.5 << 3;
    QTest::newRow("12") << 12 << 5 << 1 << 0.5 << 5;
    QTest::newRow("13") << 13 << 5 << 1 << 0.5 << 6;
    QTest::newRow("14") << 14 << 5 << 2 << 1.0 / 3.0 << 5;
    QTest::newRow("32") << 32 << 5 << 11 << 1.0 / 12.0 << 5;
    QTest::newRow("40 reads as 32") << 40 << 5 << 11 << 1.0 / 12.0 << 5;
    QTest::newRow("0") << 0 << 0 << 0 << 0.0 << 0;
    QTest::newRow("-4") << -4 << 0 << 0 << 0.0 << 0;
}

void TestSurroundGains::customSplit()
{
    QFETCH(int, n);
    QFETCH(int, top);
    QFETCH(int, pairs);
    QFETCH(double, step);
    QFETCH(int, bottom);
    const CustomSplit split = SurroundGains::customSplit(n);
    QCOMPARE(split.top, top);
    QCOMPARE(split.sidePairs, pairs);
    QCOMPARE(split.sideStep, step);
    QCOMPARE(split.bottom, bottom);
}

void TestSurroundGains::customLayoutPositions_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QList<QPointF>>("expected");
    QTest::newRow("1: top centre") << 1 << QList<QPointF>{{0.5, 0}};
    QTest::newRow("5") << 5 << QList<QPointF>{{0, 0}, {1, 0}, {0, 1}, {0.5, 1}, {1, 1}};
    QTest::newRow("8") << 8
                       << QList<QPointF>{{0, 0}, {0.5, 0}, {1, 0}, {0, 0.5}, {1, 0.5}, {0, 1}, {0.5, 1}, {1, 1}};
    // Built in the order the layout must use: top row from left to right, side pairs going down
    // with left before right, then the bottom row. That is 5 + 22 + 5 = 32 points.
    QList<QPointF> all;
    for (int k = 0; k < 5; ++k)
        all << QPointF(k / 4.0, 0);
    for (int r = 1; r <= 11; ++r)
        all << QPointF(0, r / 12.0) << QPointF(1, r / 12.0);
    for (int k = 0; k < 5; ++k)
        all << QPointF(k / 4.0, 1);
    QTest::newRow("32") << 32 << all;
}

void TestSurroundGains::customLayoutPositions()
{
    QFETCH(int, n);
    QFETCH(QList<QPointF>, expected);
    std::array<QPointF, MaxPoints> speakers;
    speakers.fill(QPointF(-7, -7));
    // Fills the first n entries only; (-7, -7) lies outside the unit square, so an untouched entry
    // cannot be taken for a speaker.
    customLayout(speakers.data(), n);
    for (int i = 0; i < n; ++i)
        QVERIFY2(speakers[i] == expected[i], qPrintable(QString::number(i)));
    for (int i = n; i < MaxPoints; ++i)
        QCOMPARE(speakers[i], QPointF(-7, -7)); // the others keep their place
}

void TestSurroundGains::customAreaValues_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QList<double>>("expected");
    QTest::newRow("1") << 1 << QList<double>{1.5};
    // Areas follow the order of customLayout(): from 3 speakers up, these rows give corners 1.5
    // and the others 1.0. With 8, the corners are entries 0, 2, 5 and 7.
    QTest::newRow("3") << 3 << QList<double>{1.5, 1.0, 1.5};
    QTest::newRow("5") << 5 << QList<double>{1.5, 1.5, 1.5, 1.0, 1.5};
    QTest::newRow("8") << 8 << QList<double>{1.5, 1.0, 1.5, 1.0, 1.0, 1.5, 1.0, 1.5};
    QTest::newRow("0") << 0 << QList<double>{};
}

void TestSurroundGains::customAreaValues()
{
    QFETCH(int, n);
    QFETCH(QList<double>, expected);
    QCOMPARE(customAreas(n), expected);
}

void TestSurroundGains::fixedLayouts()
{
    // Half the size, about 0.025, is the inset that keeps a point of that size inside the square's
    // edges.
    const double h = kSize / 2;
    std::array<QPointF, MaxPoints> speakers;
    speakers.fill(QPointF(-7, -7));
    heightLayout(speakers.data(), kSize);
    const QList<QPointF> height{{h, h},   {1 - h, h},   {h, 1 - h}, {1 - h, 1 - h},
                                {0.5, h}, {0.5, 1 - h}, {h, 0.5},   {1 - h, 0.5}};
    for (int i = 0; i < 8; ++i)
        QCOMPARE(speakers[i], height[i]);
    QCOMPARE(speakers[8], QPointF(-7, -7));

    heightRoundedLayout(speakers.data(), kSize);
    // The rounded layout pulls the corners in by a further 0.125, to about 0.15 and 0.85, while
    // the middle of the top edge stays at h.
    QCOMPARE(speakers[0], QPointF(0.125 + h, 0.125 + h));
    QCOMPARE(speakers[3], QPointF(0.875 - h, 0.875 - h));
    QCOMPARE(speakers[4], QPointF(0.5, h));
    QCOMPARE(speakers[8], QPointF(-7, -7));
}

void TestSurroundGains::areaRadius_data()
{
    QTest::addColumn<double>("area");
    QTest::addColumn<double>("radius");
    QTest::newRow("1.5") << 1.5 << 1.5 - kSize;
    QTest::newRow("0.2") << 0.2 << 0.2 - kSize;
    QTest::newRow("0.1 silences") << 0.1 << 0.0;
    // The radius is the area less the size, but only above twice the size: 0.1001 leaves about
    // 0.05, whereas 0.1 falls just short of the limit and gives 0. The radius therefore jumps
    // there instead of growing from 0.
    QTest::newRow("just above twice the size") << 0.1001 << 0.1001 - kSize;
    QTest::newRow("0") << 0.0 << 0.0;
    QTest::newRow("negative") << -1.0 << 0.0;
}

void TestSurroundGains::areaRadius()
{
    QFETCH(double, area);
    QFETCH(double, radius);
    QCOMPARE(SurroundGains::areaRadius(area, kSize), radius);
}

ORV_TEST_MAIN(TestSurroundGains)
#include "tst_surroundgains.moc"
