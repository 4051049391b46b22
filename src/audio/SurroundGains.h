#pragma once

#include <QList>
#include <QPointF>

// Pure computations of the surround panner: gain matrix, its list form,
// input placement, speaker layouts and speaker areas. Positions are
// normalised (0..1 across the area, origin top left, y downwards).
namespace SurroundGains {

constexpr int MaxPoints = 32;

// Counts and maxima kept within 0..MaxPoints.
int clampCount(int count);
// True for 0..MaxPoints - 1.
bool validIndex(int index);

// Fills gains[j * nbIn + i] (nbOut rows of nbIn) from the positions, the
// area radius of each speaker and the active flags; every array holds at
// least nbIn (inputs) or nbOut (speakers, areas, active) entries.
void computeMatrix(float *gains, int nbIn, int nbOut, const QPointF *inputs, const QPointF *speakers,
                   const double *areas, const bool *active);

// List form of a matrix: only the entries of inputs 0 and 1 are copied,
// the other inputs read 0.
QList<float> matrixList(const float *gains, int nbIn, int nbOut);

// Position of input index among nbIn inputs.
QPointF inputPosition(int index, int nbIn);
void placeInputs(QPointF *inputs, int nbIn);

// Speakers 1 to 8 on the edge of the area; speakerSize is a speaker's side.
void heightLayout(QPointF *speakers, double speakerSize);
void heightRoundedLayout(QPointF *speakers, double speakerSize);

// Row split of the custom layout for n speakers.
struct CustomSplit
{
    int top = 0;
    int sidePairs = 0;
    double sideStep = 0.0;
    int bottom = 0;
};
CustomSplit customSplit(int n);
// Places n speakers (top row, side pairs, bottom row); a row of a single
// speaker is centred.
void customLayout(QPointF *speakers, int n);
// Area spin values of the custom preset for its n speakers: 1.5 at both ends
// of the top and bottom rows, 1.0 elsewhere.
QList<double> customAreas(int n);

// Reach radius of a speaker from its area setting.
double areaRadius(double area, double speakerSize);

} // namespace SurroundGains
