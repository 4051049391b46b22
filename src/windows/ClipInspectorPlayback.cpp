/*
 * Preview and play-head functions of the inspector with empty bodies: calling them changes
 * nothing. eventFilter leaves the decision on each event to OrvWidget.
 */
#include "windows/ClipInspector.h"

#include <QMediaPlayer>
#include <QTimer>

void ClipInspector::requestLivePush() {}
void ClipInspector::pushEditsToPlayers() {}
void ClipInspector::updatePlayheadPosition() {}
bool ClipInspector::eventFilter(QObject *watched, QEvent *event)
{
    return OrvWidget::eventFilter(watched, event);
}
void ClipInspector::loadPreview(Clip *) {}
void ClipInspector::stopPreview() {}
void ClipInspector::seekPreview(double, bool) {}
void ClipInspector::onPreviewDuration(qint64) {}
void ClipInspector::onPreviewStatus(int) {}
