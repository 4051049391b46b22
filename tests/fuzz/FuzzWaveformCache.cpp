// A waveform cache file from untrusted bytes: read as the inspector reads
// one, then drawn as the inspector draws it, into small images.

#include "ShowLoadFuzz.h"

#include "audio/waveform/WaveformCache.h"
#include "windows/inspector/WaveFormEditor.h"
#include "windows/inspector/WaveFormScene.h"
#include "windows/inspector/WaveformItem.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace {

void paintInto(QGraphicsScene &scene)
{
    QImage image(64, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    scene.render(&painter, QRectF(0, 0, 64, 32), scene.sceneRect());
}

} // namespace

WaveformCacheOutcome drawWaveformCacheBytes(const QByteArray &bytes)
{
    WaveformCacheOutcome outcome;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QList<WaveformChannelLevels> levels;
    outcome.read = readWaveformData(buffer, &outcome.duration, &levels, &outcome.error);
    if (!outcome.read)
        return outcome;
    outcome.channels = int(levels.size());

    // The paths built ahead, as the inspector's task builds them, and the
    // item building its own at each zoom.
    QList<WaveformChannelLanes> lanes;
    for (qsizetype c = 0; c < levels.size(); ++c)
        lanes.append(buildChannelLanes(levels.at(c), 50.0 + 120.0 * double(c), c % 2 == 1));
    WaveFormScene scene;
    WaveFormEditor view(nullptr, &scene);
    view.resize(160, 90);
    for (const bool prepared : {true, false}) {
        if (prepared)
            scene.setWaveform(levels, lanes, outcome.duration);
        else
            scene.setWaveform(levels, outcome.duration);
        scene.setMarkers(0, -1, 0, -1);
        view.fitWholeClipHorizontally();
        for (const double zoom : {0.1, 0.5, 1.0, 4.0}) {
            scene.setHorizontalScale(zoom);
            paintInto(scene);
        }
        view.grab();
        outcome.peakItems = int(scene.peakItems().size());
    }
    return outcome;
}
