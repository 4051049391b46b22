/*
 * Passes the view's horizontal scale on to each WaveformItem in the scene; the dynamic_cast skips
 * graphics items of other types.
 */
#include "windows/WaveFormScene.h"

#include "windows/WaveformItem.h"

WaveFormScene::WaveFormScene(QObject *parent)
    : QGraphicsScene(parent)
{
}

WaveFormScene::~WaveFormScene() = default;

void WaveFormScene::setHorizontalScale(double scale)
{
    const QList<QGraphicsItem *> all = items();
    for (QGraphicsItem *item : all) {
        if (auto *peaks = dynamic_cast<WaveformItem *>(item))
            peaks->updateLevelOfDetail(scale);
    }
}
