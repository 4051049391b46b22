/*
 * Turns positions on a unit square into gains, and supplies the default positions and reach values
 * that go with them. A layout function places the speakers, areaRadius turns each area setting
 * into a radius, and computeMatrix combines them with the inputs into a row-per-speaker matrix
 * that matrixList copies to a list. customLayout and customAreas both rely on customSplit, so
 * their speaker order has to stay the same. Nothing is kept between calls: results go to the
 * caller's arrays or are returned.
 */
#include "audio/SurroundGains.h"

#include "audio/BassEngine.h"

#include <algorithm>
#include <cmath>

namespace SurroundGains {

int clampCount(int count)
{
    return std::clamp(count, 0, MaxPoints);
}

bool validIndex(int index)
{
    return index >= 0 && index < MaxPoints;
}

void computeMatrix(float *gains, int nbIn, int nbOut, const QPointF *inputs, const QPointF *speakers,
                   const double *areas, const bool *active)
{
    // The clamped counts also set the row stride, so a caller that asks for more than MaxPoints
    // inputs must index the result with the clamped count.
    nbIn = clampCount(nbIn);
    nbOut = clampCount(nbOut);
    std::fill(gains, gains + nbIn * nbOut, 0.0f);
    for (int i = 0; i < nbIn; ++i) {
        for (int j = 0; j < nbOut; ++j) {
            const double r = areas[j];
            // A zero radius turns a speaker off and keeps the division below defined; the negated
            // test catches NaN too.
            if (!active[j] || !(r > 0.0))
                continue;
            const double dx = speakers[j].x() - inputs[i].x();
            const double dy = speakers[j].y() - inputs[i].y();
            const double d = std::sqrt(dx * dx + dy * dy);
            if (!(d < r))
                continue;
            // The gain falls with the square of the remaining reach. At distance 0.25 with radius
            // 0.5, fall is 0.5 and the gain 0.25; at the radius it is 0.
            const double fall = 1.0 - d / r;
            const double g = fall * fall;
            // The cosine keeps only the horizontal direction: 1 for a speaker directly right of
            // the input, -1 directly left, 0 straight above or below. When both positions
            // coincide, atan2(0, 0) is 0 and the pan is 1.
            const float p = float(std::cos(std::atan2(dy, dx)));
            float left = 0.0f;
            float right = 0.0f;
            BassEngine::panGains(p, &left, &right);
            // Input 0 takes the left pan gain; the other inputs take the right one.
            gains[j * nbIn + i] = float(g) * (i == 0 ? left : right);
        }
    }
}

QList<float> matrixList(const float *gains, int nbIn, int nbOut)
{
    nbIn = clampCount(nbIn);
    nbOut = clampCount(nbOut);
    QList<float> list(nbIn * nbOut, 0.0f);
    const int copied = std::min(nbIn, 2);
    for (int j = 0; j < nbOut; ++j)
        for (int i = 0; i < copied; ++i)
            list[j * nbIn + i] = gains[j * nbIn + i];
    return list;
}

QPointF inputPosition(int index, int nbIn)
{
    if (nbIn <= 0 || index < 0)
        return QPointF();
    // Inputs go in pairs, two per line. With 2 inputs s is 0.25, giving (0.25, 0.25) and (0.75,
    // 0.25); with 4 inputs s is 0.125 and input 2 starts the second line at (0.125, 0.25).
    const float s = 1.0f / float(2 * nbIn);
    return QPointF(s + 2.0f * s * float(index % 2), s + s * float(index / 2));
}

void placeInputs(QPointF *inputs, int nbIn)
{
    nbIn = clampCount(nbIn);
    for (int i = 0; i < nbIn; ++i)
        inputs[i] = inputPosition(i, nbIn);
}

void heightLayout(QPointF *speakers, double speakerSize)
{
    // Centres are set half a side from the border so that each speaker square stays within the
    // area. The array needs room for 8 points.
    const double h = speakerSize / 2.0;
    speakers[0] = QPointF(h, h);
    speakers[1] = QPointF(1.0 - h, h);
    speakers[2] = QPointF(h, 1.0 - h);
    speakers[3] = QPointF(1.0 - h, 1.0 - h);
    speakers[4] = QPointF(0.5, h);
    speakers[5] = QPointF(0.5, 1.0 - h);
    speakers[6] = QPointF(h, 0.5);
    speakers[7] = QPointF(1.0 - h, 0.5);
}

void heightRoundedLayout(QPointF *speakers, double speakerSize)
{
    heightLayout(speakers, speakerSize);
    const double h = speakerSize / 2.0;
    // Only the four corners move inwards; the middle speakers keep the places heightLayout gave
    // them.
    speakers[0] = QPointF(0.125 + h, 0.125 + h);
    speakers[1] = QPointF(0.875 - h, 0.125 + h);
    speakers[2] = QPointF(0.125 + h, 0.875 - h);
    speakers[3] = QPointF(0.875 - h, 0.875 - h);
}

// Chooses the rows so that top + 2 * sidePairs + bottom equals the clamped n. 5 gives 2 on top and
// 3 below, 8 gives 3, one side pair and 3, and 16 gives 5, three pairs at steps of 0.25, and 5. An
// odd remainder goes to the bottom row.
CustomSplit customSplit(int n)
{
    n = clampCount(n);
    CustomSplit split;
    if (n <= 3) {
        split.top = n;
    } else if (n <= 6) {
        split.top = n / 2;
        split.bottom = n - split.top;
    } else if (n <= 12) {
        split.sidePairs = 1;
        split.sideStep = 0.5;
        split.top = (n - 2) / 2;
        split.bottom = n - 2 - split.top;
    } else {
        split.sidePairs = (n - 10) / 2;
        split.sideStep = 1.0 / double(split.sidePairs + 1);
        split.top = (n - 2 * split.sidePairs) / 2;
        split.bottom = n - 2 * split.sidePairs - split.top;
    }
    return split;
}

namespace {

double rowX(int k, int count)
{
    return count > 1 ? double(k) / double(count - 1) : 0.5;
}

} // namespace

void customLayout(QPointF *speakers, int n)
{
    const CustomSplit split = customSplit(n);
    int s = 0;
    for (int k = 0; k < split.top; ++k)
        speakers[s++] = QPointF(rowX(k, split.top), 0.0);
    for (int r = 1; r <= split.sidePairs; ++r) {
        speakers[s++] = QPointF(0.0, r * split.sideStep);
        speakers[s++] = QPointF(1.0, r * split.sideStep);
    }
    for (int k = 0; k < split.bottom; ++k)
        speakers[s++] = QPointF(rowX(k, split.bottom), 1.0);
}

QList<double> customAreas(int n)
{
    const CustomSplit split = customSplit(n);
    QList<double> areas(split.top + 2 * split.sidePairs + split.bottom, 1.0);
    // A row of one speaker writes the same entry twice, and an empty row must return before
    // indexing. For 8 speakers the list is 1.5, 1, 1.5, 1, 1, 1.5, 1, 1.5.
    auto ends = [&areas](int first, int count) {
        if (count <= 0)
            return;
        areas[first] = 1.5;
        areas[first + count - 1] = 1.5;
    };
    ends(0, split.top);
    ends(split.top + 2 * split.sidePairs, split.bottom);
    return areas;
}

// With a speaker size of 0.125, an area of 0.5 reaches 0.375, while 0.25 or less gives 0, which
// computeMatrix treats as no reach.
double areaRadius(double area, double speakerSize)
{
    return area > 2.0 * speakerSize ? area - speakerSize : 0.0;
}

} // namespace SurroundGains
