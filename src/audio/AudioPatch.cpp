/*
 * Keeps a gain matrix for one output device and routes a track mix into that device's mixer with
 * it. setPatchMatrix, resetMatrix and the two count setters change the stored list and then emit
 * matrixChanged and patchChanged; they do not touch the sound. connectMixer hands the list to the
 * library through setChannelMatrix, which calls fitMatrix when the channel counts differ. The gain
 * from input i to output o sits at o * numInputs + i, so the list and both counts have to change
 * together.
 */
#include "audio/AudioPatch.h"

#include "audio/BassDeviceScope.h"
#include "audio/BassEngine.h"
#include "base/Logging.h"

#include <QDebug>

#include <algorithm>

AudioPatch::AudioPatch(QObject *parent)
    : QObject(parent)
{
    emit matrixChanged();
    emit patchChanged();
}

// Counts below 1 are raised to 1, so the result is never empty. With 2 outputs and 3 inputs the
// ones land at indexes 0, 4 and 2, giving the rows 1 0 1 and 0 1 0: the third input wraps back to
// the first output.
QList<float> AudioPatch::defaultMatrix(int outputs, int inputs)
{
    outputs = std::max(1, outputs);
    inputs = std::max(1, inputs);
    QList<float> m(qsizetype(outputs) * inputs, 0.0f);
    for (int k = 0; k < inputs; ++k)
        m[qsizetype(k % outputs) * inputs + k] = 1.0f;
    return m;
}

QList<float> AudioPatch::fitMatrix(const QList<float> &gains, int rows, int cols, int targetRows, int targetCols)
{
    targetRows = std::max(0, targetRows);
    targetCols = std::max(0, targetCols);
    QList<float> out(qsizetype(targetRows) * targetCols, 0.0f);
    const int r = std::min(std::max(0, rows), targetRows);
    const int c = std::min(std::max(0, cols), targetCols);
    for (int o = 0; o < r; ++o) {
        for (int i = 0; i < c; ++i) {
            // The source is stepped by cols and the target by targetCols, so a gain keeps its
            // output and input when the width changes: from 2 x 2 to 2 x 3, the gain at index 3
            // moves to index 4. A list shorter than rows x cols leaves the missing cells at 0.
            const qsizetype from = qsizetype(o) * cols + i;
            if (from < gains.size())
                out[qsizetype(o) * targetCols + i] = gains[from];
        }
    }
    return out;
}

bool AudioPatch::setChannelMatrix(DWORD channel, const QList<float> &gains, int rows, int cols)
{
    BASS_CHANNELINFO source, mixer;
    if (!BASS_ChannelGetInfo(channel, &source))
        return false;
    const HSTREAM parent = BASS_Mixer_ChannelGetMixer(channel);
    if (!parent || !BASS_ChannelGetInfo(parent, &mixer))
        return false;
    const int mixerChans = int(mixer.chans);
    const int sourceChans = int(source.chans);
    // The library gets a bare pointer and reads mixer channels times source channels floats from
    // it, so the list is passed straight on only when both counts and the length agree. Otherwise
    // a copy of exactly that size is built.
    if (mixerChans == rows && sourceChans == cols && gains.size() == qsizetype(rows) * cols)
        return BASS_Mixer_ChannelSetMatrix(channel, gains.constData());
    qCDebug(lcAudio) << "[AudioPatch] matrix" << rows << "x" << cols << "fitted to" << mixerChans << "x"
                     << sourceChans;
    const QList<float> fitted = fitMatrix(gains, rows, cols, mixerChans, sourceChans);
    return BASS_Mixer_ChannelSetMatrix(channel, fitted.constData());
}

bool AudioPatch::connectMixer(DWORD trackMix)
{
    if (!engine) {
        qWarning() << "[AudioPatch] connectMixer: engine is null";
        return false;
    }
    if (!trackMix) {
        qWarning() << "[AudioPatch] connectMixer: pisteMix is null";
        return false;
    }
    if (deviceIndex < 1) {
        qWarning() << "[AudioPatch] connectMixer: invalid device index" << deviceIndex;
        return false;
    }
    BassDeviceScope scope;
    if (!scope.switchTo(deviceIndex)) {
        qWarning() << "[AudioPatch] connectMixer: BASS_SetDevice failed" << deviceIndex << BASS_ErrorGetCode();
        return false;
    }
    const DWORD mixer = engine->deviceMixer(deviceIndex);
    if (!mixer) {
        qWarning() << "[AudioPatch] Cannot get device mixstream";
        return false;
    }
    const HSTREAM current = BASS_Mixer_ChannelGetMixer(trackMix);
    // A channel can sit in one mixer at a time, so it leaves a different one before it is added
    // here. When it is already in the right mixer, both steps are skipped and just the matrix is
    // set again.
    if (current != mixer) {
        if (current && !BASS_Mixer_ChannelRemove(trackMix)) {
            qWarning() << "[AudioPatch]"
                       << "ChannelRemove FAILED" << BASS_ErrorGetCode() << "chan=" << trackMix << "curMixer=" << current;
            return false;
        }
        // The matrix flag is what lets BASS_Mixer_ChannelSetMatrix work on this channel
        // afterwards.
        if (!BASS_Mixer_StreamAddChannel(mixer, trackMix,
                                         BASS_MIXER_CHAN_MATRIX | BASS_MIXER_CHAN_DOWNMIX | BASS_MIXER_CHAN_NORAMPIN)) {
            qWarning() << "[AudioPatch]"
                       << "StreamAddChannel FAILED" << BASS_ErrorGetCode() << "chan=" << trackMix
                       << "targetMixer=" << mixer;
            return false;
        }
    }
    const qsizetype expected = qsizetype(numOutputs) * numInputs;
    // A wrong size or a refused matrix is logged and does not undo the connection: the call still
    // returns true.
    if (matrix.size() != expected) {
        qWarning() << "[AudioPatch] connectMixer: matrix size mismatch, size=" << matrix.size()
                   << "expected=" << expected;
    } else if (expected != 0 && !setChannelMatrix(trackMix, matrix, numOutputs, numInputs)) {
        qWarning() << "[AudioPatch] FAILED to apply matrix" << BASS_ErrorGetCode();
    }
    connectedMixer = mixer;
    return true;
}

void AudioPatch::setPatchMatrix(const QList<float> &values)
{
    const qsizetype expected = qsizetype(numOutputs) * numInputs;
    if (values.size() != expected) {
        qWarning() << "[AudioPatch] setPatchMatrix: wrong size, expected" << expected << "got" << values.size();
        return;
    }
    matrix = values;
    emit matrixChanged();
    emit patchChanged();
}

void AudioPatch::resetMatrix()
{
    numOutputs = std::max(1, numOutputs);
    numInputs = std::max(1, numInputs);
    matrix = defaultMatrix(numOutputs, numInputs);
    emit matrixChanged();
    emit patchChanged();
}

void AudioPatch::setNumInputs(int n)
{
    // The old counts are taken before the new one is stored, because resizeMatrix needs the old
    // width to find the old gains.
    const int oldOutputs = std::max(1, numOutputs);
    const int oldInputs = std::max(1, numInputs);
    numInputs = std::max(1, n);
    numOutputs = std::max(1, numOutputs);
    resizeMatrix(oldOutputs, oldInputs);
    emit matrixChanged();
    emit patchChanged();
}

void AudioPatch::setNumOutputs(int n)
{
    const int oldOutputs = std::max(1, numOutputs);
    const int oldInputs = std::max(1, numInputs);
    numOutputs = std::max(1, n);
    numInputs = std::max(1, numInputs);
    resizeMatrix(oldOutputs, oldInputs);
    emit matrixChanged();
    emit patchChanged();
}

void AudioPatch::resizeMatrix(int oldOutputs, int oldInputs)
{
    oldOutputs = std::max(1, oldOutputs);
    oldInputs = std::max(1, oldInputs);
    numOutputs = std::max(1, numOutputs);
    numInputs = std::max(1, numInputs);
    // Starting from the default gives new cells a routing, while the overlap below keeps its
    // gains: a 2 x 2 identity widened to 3 inputs becomes 1 0 1 and 0 1 0.
    QList<float> next = defaultMatrix(numOutputs, numInputs);
    if (!matrix.isEmpty() && matrix.size() == qsizetype(oldOutputs) * oldInputs) {
        const int rows = std::min(oldOutputs, numOutputs);
        const int cols = std::min(oldInputs, numInputs);
        for (int o = 0; o < rows; ++o) {
            for (int i = 0; i < cols; ++i)
                next[qsizetype(o) * numInputs + i] = matrix[qsizetype(o) * oldInputs + i];
        }
    } else {
        qWarning() << "[AudioPatch] resizeMatrix: old matrix has invalid size" << matrix.size() << "expected"
                   << oldOutputs * oldInputs << "- using circular diagonal default";
    }
    matrix = next;
}

void AudioPatch::ensureMatrixSize()
{
    numOutputs = std::max(1, numOutputs);
    numInputs = std::max(1, numInputs);
    const int o = numOutputs;
    const int i = numInputs;
    const qsizetype n = matrix.size();
    if (n == qsizetype(o) * i)
        return;
    // The old shape is inferred from the length, with the current input count tried first as the
    // width. For 2 outputs and 3 inputs, 3 gains are read as 1 x 3, and 4 gains, not divisible by
    // 3, as 2 x 2. An empty list, or one that fits neither count, such as 5 gains, fails the check
    // in resizeMatrix and becomes the default.
    if (n == 0)
        resizeMatrix(o, i);
    else if (n % i == 0)
        resizeMatrix(int(n / i), i);
    else if (n % o == 0)
        resizeMatrix(o, int(n / o));
    else
        resizeMatrix(o, i);
}
