/*
 * Keeps the waveform's markers and the clip's four points in step, and swaps the waveform for a
 * relink button when the media file is missing. A drag runs in three stages: its start stores the
 * clip's points, each move goes through applyPointsMs and asks for a live push, and its end
 * records one undo step if a point changed. Writes that go from the clip to the scene or the form
 * raise m_applying, so the signals they cause are not taken for edits by the operator. Point
 * arrays are ordered start, end, loop start, loop end throughout.
 */
#include "windows/inspector/ClipInspector.h"

#include "core/UndoStack.h"
#include "core/Utility.h"
#include "cues/Clip.h"
#include "cues/ClipVideo.h"
#include "cues/commands/MoveMarkerCommand.h"
#include "windows/inspector/ClipInspectorSupport.h"
#include "windows/inspector/ClipInspectorWaveform.h"
#include "windows/inspector/WaveFormEditor.h"
#include "windows/inspector/WaveFormScene.h"

#include <QDebug>
#include <QFileInfo>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>

using namespace ClipInspectorSupport;

// A null clip or an empty path also counts as missing but logs nothing; the warning is kept for a
// path that is set and leads nowhere.
bool ClipInspector::mediaFileExists(const Clip *clip)
{
    if (!clip)
        return false;
    const QString path = clip->absoluteFilepath();
    if (path.isEmpty())
        return false;
    if (QFileInfo::exists(path))
        return true;
    qWarning().noquote() << QStringLiteral("[MEDIA] missing file: %1").arg(path);
    return false;
}

// Exactly one of the two widgets ends up visible. The stacked layout is looked up through the
// button's parent; where there is none, the visibility flags alone make the switch.
void ClipInspector::showWaveformOrRelink(Clip *clip, WaveFormEditor *view, QPushButton *relink)
{
    if (!view || !relink)
        return;
    const bool exists = mediaFileExists(clip);
    view->setVisible(exists);
    relink->setVisible(!exists);
    if (auto *stack = relink->parentWidget() ? qobject_cast<QStackedLayout *>(relink->parentWidget()->layout())
                                             : nullptr) {
        stack->setCurrentWidget(exists ? static_cast<QWidget *>(view) : relink);
        // The stack sizes only its current widget, and only when the area
        // is resized.
        stack->currentWidget()->setGeometry(relink->parentWidget()->contentsRect());
    }
}

QPushButton *ClipInspector::createRelinkButton(QWidget *parent)
{
    auto *button = new QPushButton(tr("Relier un fichier audio/vidéo"), parent);
    button->setMinimumHeight(120);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { font-size: 18px; font-weight: bold; padding: 20px; border: 2px dashed #d8d8d8; "
        "background: #3a3a3a; color: white;}QPushButton:hover { background: #4a4a4a; border-color: #ffffff;}"));
    return button;
}

void ClipInspector::applyPreparedWaveform(WaveFormScene *scene, WaveFormEditor *view, Clip *clip,
                                          const WaveformPreparedResult &result, double knownSeconds)
{
    if (!scene || !view)
        return;
    // Without usable levels the scene still gets a time axis from the known length, and the clip's
    // markers are left alone.
    if (!result.valid) {
        scene->setDurationOnly(knownSeconds);
        view->updateMinimumScale();
        fitWholeClipLater(view);
        return;
    }
    // A length the caller already knows wins over the scanned one: with 12.5 known and 12.48
    // scanned the scene spans 12.5 s, with 0.0 known it spans 12.48 s.
    const double length = knownSeconds > 0.0 ? knownSeconds : result.durationSeconds;
    {
        // The previous flag value is put back afterwards rather than false, so this also works
        // when called from within another guarded write.
        const bool applying = std::exchange(m_applying, true);
        scene->setWaveform(result.levels, result.paths, length);
        if (clip) {
            const std::array<qint64, 4> points = clipPointsMs(clip);
            scene->setMarkers(points[0], points[1], points[2], points[3]);
            scene->setLooped(clip->islooped());
            // The playhead is parked on the clip's start point, not on the beginning of the media.
            scene->setPlayheadMs(points[0]);
        }
        m_applying = applying;
    }
    view->updateMinimumScale();
    fitWholeClipLater(view);
}

// The zero timer runs the fit once control is back in the event loop, after the caller has
// finished its own updates. The view is the timer's context, so destroying it first cancels the
// fit.
void ClipInspector::fitWholeClipLater(WaveFormEditor *view)
{
    const QPointer<WaveFormEditor> guarded = view;
    QTimer::singleShot(0, view, [guarded] {
        if (guarded)
            guarded->fitWholeClipHorizontally();
    });
}

void ClipInspector::pushMarkersToScene()
{
    WaveFormScene *scene = currentWaveformScene();
    if (!m_clip || !scene)
        return;
    // Guarded so that a marker signal raised by setMarkers is dropped in onMarkerChanged instead
    // of being written back into the clip.
    const bool applying = std::exchange(m_applying, true);
    const std::array<qint64, 4> points = clipPointsMs(m_clip);
    scene->setMarkers(points[0], points[1], points[2], points[3]);
    m_applying = applying;
}

// The number given to onMarkerChanged is the index into the point array, so 0 to 3 must keep the
// order start, end, loop start, loop end.
void ClipInspector::connectScene(WaveFormScene *scene, bool video)
{
    connect(scene, &WaveFormScene::markerDragStarted, this, &ClipInspector::onMarkerDragStarted);
    connect(scene, &WaveFormScene::changeStartPoint, this,
            [this, scene, video](qlonglong t) { onMarkerChanged(scene, 0, t, video); });
    connect(scene, &WaveFormScene::changeEndPoint, this,
            [this, scene, video](qlonglong t) { onMarkerChanged(scene, 1, t, video); });
    connect(scene, &WaveFormScene::changeStartLoop, this,
            [this, scene, video](qlonglong t) { onMarkerChanged(scene, 2, t, video); });
    connect(scene, &WaveFormScene::changeEndLoop, this,
            [this, scene, video](qlonglong t) { onMarkerChanged(scene, 3, t, video); });
    connect(scene, &WaveFormScene::needRefrechClip, this, [this, scene, video] { onMarkerDragFinished(scene, video); });
}

void ClipInspector::onMarkerChanged(const WaveFormScene *scene, int which, qint64 timeMs, bool video)
{
    if (m_applying || !m_clip)
        return;
    // The scene's points are the ones the operator sees: a marker that
    // pushes another one says so before its own move reaches the clip.
    std::array<qint64, 4> points = clipPointsMs(m_clip);
    // A scene without a duration has no usable points yet, so the clip's own are kept as the base.
    if (scene && scene->durationMs() > 0)
        points = {scene->startMs(), scene->endMs(), scene->loopStartMs(), scene->loopEndMs()};
    // With scene points 1000, 9000, 2000, 8000 and the loop start moved to 3000, the set passed on
    // is 1000, 9000, 3000, 8000.
    points[size_t(which)] = timeMs;
    if (!video) {
        if (m_mediaLengthMs > 0)
            applyPointsMs(m_clip, points[0], points[1], points[2], points[3], m_mediaLengthMs);
    } else if (m_previewPlayer) {
        // Until the video's length is recorded, the preview player's duration stands in; if that
        // is 0 too, the clip's points stay unchanged.
        const qint64 length = m_videoDurationMs > 0 ? m_videoDurationMs : m_previewPlayer->duration();
        if (length > 0)
            applyPointsMs(m_clip, points[0], points[1], points[2], points[3], length);
    }
    // Only the start marker moves the preview frame: 2500 ms seeks to 2.5 s, and a negative time
    // is passed as -1.
    if (video && which == 0)
        seekPreview(timeMs < 0 ? -1.0 : double(timeMs) / 1000.0, true);
    requestLivePush();
}

// These values are both the "before" side of the undo step and the reference for telling whether
// the drag changed anything, so they must be taken before the first move reaches the clip.
void ClipInspector::onMarkerDragStarted()
{
    if (m_clip)
        m_dragStartPoints = {m_clip->start(), m_clip->end(), m_clip->loopStart(), m_clip->loopEnd()};
}

void ClipInspector::onMarkerDragFinished(WaveFormScene *scene, bool video)
{
    if (!m_clip)
        return;
    const std::array<double, 4> now = {m_clip->start(), m_clip->end(), m_clip->loopStart(), m_clip->loopEnd()};
    bool moved = false;
    // One differing point is enough; a marker pressed and released in place leaves no undo entry.
    for (size_t i = 0; i < 4; ++i)
        moved = moved || !qFuzzyCompare(now[i], m_dragStartPoints[i]);
    if (!moved)
        return;
    // Without an undo stack the move stays, unrecorded.
    const QSharedPointer<UndoStack> stack = sharedUndoStack();
    if (!stack)
        return;
    const QPointer<WaveFormScene> guardedScene = scene;
    // Handed to the command to bring the display in line with the clip. It reads the points when
    // it runs, not when the drag ended, and skips the markers and form if the scene or the clip is
    // gone by then.
    std::function<void()> refresh = [this, guardedScene, video] {
        if (guardedScene && m_clip) {
            const std::array<qint64, 4> points = clipPointsMs(m_clip);
            guardedScene->setMarkers(points[0], points[1], points[2], points[3]);
            // The form follows the step too.
            if (video)
                fillVideoPositions(qobject_cast<ClipVideo *>(m_clip.data()), knownMediaLengthMs());
            else
                updateAudioPositionRanges(m_mediaLengthMs);
            refreshDurations();
        }
        if (video)
            seekPreview(m_clip ? m_clip->start() : 0.0, true);
        requestLivePush();
    };
    auto *command = new MoveMarkerCommand(m_clip, m_dragStartPoints[0], m_dragStartPoints[1], m_dragStartPoints[2],
                                          m_dragStartPoints[3], now[0], now[1], now[2], now[3], std::move(refresh));
    command->setText(tr("Move Markers"));
    stack->push(command);
}

void ClipInspector::onRelinkMediaClicked()
{
    if (!m_clip)
        return;
    const QString path = Utility::askFilePath(
        false, this, tr("Relier un fichier audio/vidéo"), QString(),
        tr("Audio/Video (*.wav *.mp3 *.flac *.ogg *.aiff *.aif *.mp4 *.mov *.mkv *.avi *.webm);;Audio (*.wav *.mp3 "
           "*.flac *.ogg *.aiff *.aif);;Video (*.mp4 *.mov *.mkv *.avi *.webm);;Tous les fichiers (*.*)"));
    // The clip is tested again because it can be deleted while the file dialog is open, which
    // turns the guarded pointer null.
    if (path.isEmpty() || !m_clip)
        return;
    if (!QFileInfo::exists(path)) {
        qWarning().noquote() << QStringLiteral("[MEDIA] missing file: %1").arg(path);
        return;
    }
    Clip *clip = m_clip;
    const bool video = clip->type() == Utility::Video;
    if (clip->relinkMedia(path)) {
        QLineEdit *edit = video ? m_video.name : m_audio.name;
        // Setting the name field under the guard keeps the new name from being handled as typing.
        const bool applying = std::exchange(m_applying, true);
        edit->setText(clip->name());
        m_applying = applying;
    }
    if (video) {
        // The old length belongs to the previous file, so it is marked unknown before the preview
        // loads the new one.
        m_videoDurationMs = -1;
        updateVideoPositionRanges(-1);
        showWaveformOrRelink(clip, m_video.view, m_video.relink);
        loadPreview(clip);
        m_video.scene->showPlaceholder();
        m_video.view->updateMinimumScale();
    } else {
        showWaveformOrRelink(clip, m_audio.view, m_audio.relink);
        prepareWaveform(clip, m_audio.scene, m_audio.view, 0.0);
    }
    if (clip->isplaying())
        clip->play(true);
    else
        requestLivePush();
}
