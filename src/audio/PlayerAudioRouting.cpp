// PlayerAudio: the routing matrix (channel mix -> track mix) and the output
// matrix (track mix -> device mixer).

#include "audio/AudioPatch.h"
#include "audio/BassEngine.h"
#include "audio/BassMixChanel.h"
#include "audio/PlayerAudio.h"
#include "base/Logging.h"

#include <QDebug>

#include <algorithm>
#include <cstring>

namespace {
// One row per routing channel and two columns, for the left and right source.
constexpr int kWorkFloats = PlayerAudio::kRoutingChannels * 2;
}

// Fills workMatrix for the current panMode and sends it to the link between mixchanel and
// pisteMix. Each row is a track-mix channel and its two entries are the gains of the left and
// right source. It does nothing until both mixers exist.
void PlayerAudio::applyMatrixArtistique()
{
    if (!mixchanel || !workMatrix || !m_currentPatch || !pisteMixChanel || !pisteMix)
        return;
    // Track-mix channels that get a row: never beyond the routing arrays nor
    // beyond the track mix the library reads.
    int n = std::clamp(m_currentPatch->numInputs, 0, kRoutingChannels);
    BASS_CHANNELINFO info;
    if (BASS_ChannelGetInfo(pisteMix, &info))
        n = std::min(n, int(info.chans));
    float *m = workMatrix.get();
    // Clearing keeps rows of disabled outputs at 0. Mode 2 clears later, after its own check, so
    // that a return without a panner matrix leaves the last work matrix intact for refreshMatrix
    // and setSend to send again.
    if (panMode != 2)
        std::fill(m, m + kWorkFloats, 0.0f);
    if (!BASS_SetDevice(DWORD(std::max(0, m_currentPatch->deviceIndex))))
        qCDebug(lcAudio) << "[applyMatrixArtistique] BASS_SetDevice FAILED, device:" << m_currentPatch->deviceIndex;

    switch (panMode) {
    case 0:
    case 1:
        for (int r = 0; r < n; ++r) {
            if (!sortieHP[r])
                continue;
            const float send = panMode == 1 ? sendLevels[r] : 1.0f;
            // Written as a negation so that NaN is skipped as well as zero and negative sends; the
            // row then stays silent.
            if (panMode == 1 && !(send > 0))
                continue;
            // With row 3, a send of 0.5 and centre-free pans of {1, 0} for left and {0, 1} for
            // right, side is 1, so m[6] is 0 and m[7] is 0.5.
            const int side = r % 2; // even rows are left outputs, odd rows right ones
            m[r * 2] = leftPanGains[side] * send;
            m[r * 2 + 1] = rightPanGains[side] * send;
        }
        break;
    case 2: {
        if (!externalMatrixSet || surroundRows * surroundColumns < 1 || !surroundMatrix)
            return;
        // The panner's rows x cols laid out as BASS reads it: 2 source columns.
        std::fill(m, m + kWorkFloats, 0.0f);
        // The panner matrix keeps its own column count as stride while the target has two. With 4
        // panner columns, row 2 is read from indexes 8 and 9 and written to m[4] and m[5].
        // setMatrixDirect limits the rows to kRoutingChannels, which keeps this loop inside
        // sortieHP and the work matrix.
        const int cols = std::min(surroundColumns, 2);
        for (int r = 0; r < surroundRows; ++r) {
            if (!sortieHP[r])
                continue;
            for (int k = 0; k < cols; ++k)
                m[r * 2 + k] = surroundMatrix[size_t(r * surroundColumns + k)];
        }
        if (!BASS_Mixer_ChannelSetMatrix(mixchanel, m))
            Error(QStringLiteral("Can't apply surround matrix"));
        return;
    }
    // An unknown mode still reaches the call below with the cleared matrix, which silences the
    // routing.
    default:
        break;
    }
    if (!BASS_Mixer_ChannelSetMatrix(mixchanel, m))
        qCDebug(lcAudio) << "[applyMatrixArtistique] BASS_Mixer_ChannelSetMatrix FAILED, error:" << BASS_ErrorGetCode();
    BASS_ChannelUpdate(mixchanel, 0);
}

// Outside mode 2 the matrix is rebuilt from the pans. In mode 2 the work matrix is sent again as
// it stands, without reading surroundMatrix or sortieHP.
void PlayerAudio::refreshMatrix()
{
    if (!mixchanel)
        return;
    if (panMode != 2) {
        BassEngine::panGains(panLeft, &leftPanGains[0], &leftPanGains[1]);
        BassEngine::panGains(panRight, &rightPanGains[0], &rightPanGains[1]);
        applyMatrixArtistique();
    } else if (workMatrix && externalMatrixSet) {
        BASS_Mixer_ChannelSetMatrix(mixchanel, workMatrix.get());
    }
}

// The pan and its gains are stored even when there is no mixer yet; applyMatrixArtistique then
// returns early and the next build picks them up.
void PlayerAudio::setPanLeft(float fpanleft)
{
    panLeft = fpanleft;
    BassEngine::panGains(panLeft, &leftPanGains[0], &leftPanGains[1]);
    BassEngine::panGains(panRight, &rightPanGains[0], &rightPanGains[1]);
    applyMatrixArtistique();
}

void PlayerAudio::setPanRight(float fpanright)
{
    panRight = fpanright;
    BassEngine::panGains(panLeft, &leftPanGains[0], &leftPanGains[1]);
    BassEngine::panGains(panRight, &rightPanGains[0], &rightPanGains[1]);
    applyMatrixArtistique();
}

void PlayerAudio::setSortieHP(int chanel, bool activ)
{
    if (chanel < 0 || chanel >= kRoutingChannels)
        return;
    sortieHP[chanel] = activ;
    // Mode 2 needs the full rebuild because refreshMatrix would only resend the old work matrix,
    // in which the changed output still has its previous state.
    if (panMode == 2)
        applyMatrixArtistique();
    else
        refreshMatrix();
}

// The send is kept even without a mixer. Only mode 1 uses sends in the matrix, so in mode 2 the
// existing work matrix is sent again unchanged.
void PlayerAudio::setSend(int chanel, float sendlevel)
{
    if (chanel < 0 || chanel >= kRoutingChannels)
        return;
    sendLevels[chanel] = sendlevel;
    if (!mixchanel)
        return;
    if (panMode != 2) {
        BassEngine::panGains(panLeft, &leftPanGains[0], &leftPanGains[1]);
        BassEngine::panGains(panRight, &rightPanGains[0], &rightPanGains[1]);
        applyMatrixArtistique();
    } else if (workMatrix && externalMatrixSet) {
        BASS_Mixer_ChannelSetMatrix(mixchanel, workMatrix.get());
    }
}

// Takes a copy of the panner's matrix, so the caller may reuse its buffer afterwards. An empty
// matrix is refused and the previous one stays in force.
void PlayerAudio::setMatrixDirect(const float *externalMatrix, int rows, int cols)
{
    if (!externalMatrix || rows < 1 || cols < 1) {
        qWarning() << "[PlayerAudio] setMatrixDirect: empty matrix ignored" << rows << "x" << cols;
        return;
    }
    // Rows and columns beyond the routing are dropped.
    const int r = std::min(rows, kRoutingChannels);
    const int c = std::min(cols, kRoutingChannels);
    surroundMatrix.reset(new float[size_t(r) * size_t(c)]);
    // Rows are copied one by one because the source stride is cols while the stored stride is the
    // limited c; a single block copy would misplace the rows whenever columns are dropped.
    for (int i = 0; i < r; ++i)
        std::memcpy(surroundMatrix.get() + size_t(i) * size_t(c), externalMatrix + size_t(i) * size_t(cols),
                    size_t(c) * sizeof(float));
    externalMatrixSet = true;
    surroundRows = r;
    surroundColumns = c;
    applyMatrixArtistique();
}

// Sends the patch's matrix to the link between the track mix and its parent, with one row per
// output and one column per input.
void PlayerAudio::applyOutputMatrix()
{
    if (!m_currentPatch || !pisteMixChanel || !pisteMix)
        return;
    const int o = m_currentPatch->numOutputs;
    const int i = m_currentPatch->numInputs;
    if (i < 1 || o < 1) {
        qWarning() << "[PlayerAudio] applyOutputMatrix: invalid matrix dimensions" << o << "x" << i;
        return;
    }
    const QList<float> &matrix = m_currentPatch->matrix;
    // Widened before multiplying so that the product cannot overflow an int. For 8 outputs and 2
    // inputs the list must hold 16 values; another size is refused, because it could not be read
    // as rows and columns.
    const qsizetype expected = qsizetype(o) * i;
    if (matrix.size() != expected) {
        qWarning() << "[PlayerAudio] applyOutputMatrix: matrix size mismatch, size=" << matrix.size()
                   << " expected=" << expected;
        return;
    }
    qCDebug(lcAudio) << "[AudioPatch] apply matrix" << o << "x" << i << "size" << matrix.size();
    // Fitted to the device mixer's and the track mix's channel counts, which
    // is what the library reads.
    if (!AudioPatch::setChannelMatrix(pisteMix, matrix, o, i))
        qWarning() << "[PlayerAudio] BASS_Mixer_ChannelSetMatrix failed, error:" << BASS_ErrorGetCode();
}
