#pragma once

// A named gain matrix from the channels of a track mix (columns) to the
// outputs of one output device (rows), row-major.

#include "audio/engine/AudioLibrary.h"

#include <QList>
#include <QObject>
#include <QString>

class BassEngine;

class AudioPatch : public QObject
{
    Q_OBJECT

public:
    explicit AudioPatch(QObject *parent = nullptr);

    // Adds the track mix to the device mixer of deviceIndex and applies the
    // matrix; false (with a warning) when that is not possible.
    bool connectMixer(DWORD trackMix);
    void setPatchMatrix(const QList<float> &values);
    void resetMatrix();
    void setNumInputs(int n);
    void setNumOutputs(int n);
    void ensureMatrixSize();
    void resizeMatrix(int oldOutputs, int oldInputs);

    // rows x cols gains laid out as targetRows x targetCols: cells outside
    // the given matrix are 0, cells outside the target are dropped.
    static QList<float> fitMatrix(const QList<float> &gains, int rows, int cols, int targetRows, int targetCols);
    // Sets a rows x cols matrix on a channel inside a mixer, fitted to the
    // mixer's and the channel's channel counts, which is what the library
    // reads. False with the library's error code on failure.
    static bool setChannelMatrix(DWORD channel, const QList<float> &gains, int rows, int cols);
    // The circular-diagonal default: input k to output k mod outputs.
    static QList<float> defaultMatrix(int outputs, int inputs);

    QString name = QStringLiteral("Patch");
    int driverMode = 0;
    int deviceIndex = 1;
    int numOutputs = 2;
    int numInputs = 2;
    QList<float> matrix{1.0f, 0.0f, 0.0f, 1.0f};
    BassEngine *engine = nullptr;
    DWORD connectedMixer = 0;

signals:
    void patchChanged();
    void matrixChanged();
};
