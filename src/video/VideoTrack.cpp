/*
 * Builds the mixer strip of a video column and keeps its player in step with the alpha fader, the
 * volume fader and the ticked surfaces. The constructor puts a PlayerVideo where the audio player
 * was, adds the extra widgets and connects the signals. Alpha and surface changes meet in
 * applyPlayerState(), which pushes the whole state to the player. m_surfaceIndices is the shared
 * record: the check boxes are rebuilt from it, and a click on one writes it anew. The player's
 * fade signals drive the fade-out bar.
 */
#include "video/VideoTrack.h"

#include "core/controls/LineEdit.h"
#include "core/controls/Slider.h"
#include "tracks/TrackTimeLine.h"
#include "video/PlayerVideo.h"
#include "video/VideoInsertWindow.h"
#include "video/VideoSurfaces.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr int kVideoType = 128;
}

VideoTrack::VideoTrack(QWidget *parent) : AudioTrack(parent)
{
    setType(kVideoType);
    // The qualified name fixes the call to this class's version. A virtual call would end there
    // too, since nothing derived from VideoTrack exists yet while this constructor runs.
    VideoTrack::setDefaultName();

    // The audio strip's own player goes; the video player takes its place.
    if (QPointer<Player> old = player())
        old->deleteLater();
    // deleteLater() only queues the old player for deletion, so it is still alive while the new
    // one is created and put in its place.
    m_videoPlayer = new PlayerVideo(this);
    setPlayer(QPointer<Player>(m_videoPlayer.data()));
    bindAudioPlayerIfAny(m_videoPlayer.data());

    m_fadeOutProgressTimeLine = new TrackTimeLine(this, clock());
    // Only a starting value: startFadeOutProgress() sets the real duration before each start.
    m_fadeOutProgressTimeLine->setDuration(1000);
    connect(m_fadeOutProgressTimeLine, &TrackTimeLine::valueChanged, this,
            &VideoTrack::onVideoFadeProgressTimelineValueChanged);
    connect(m_fadeOutProgressTimeLine, &TrackTimeLine::finished, this, &VideoTrack::finishFadeOutProgress);

    if (QPushButton *insert = insertButton()) {
        // Null receiver and slot drop every connection of clicked(), so a click runs only the slot
        // connected next and not the audio strip's handler as well.
        disconnect(insert, &QPushButton::clicked, nullptr, nullptr);
        connect(insert, &QPushButton::clicked, this, &VideoTrack::showAudioInsertWindowFromVideoTrack);
    }
    if (QPushButton *fx = outButton()) {
        fx->setText(tr("Video FX"));
        fx->setEnabled(true);
        fx->setCheckable(false);
        fx->show();
        disconnect(fx, &QPushButton::clicked, nullptr, nullptr);
        connect(fx, &QPushButton::clicked, this, &VideoTrack::showVideoInsertWindow);
    }

    m_alphaSlider = new Slider(this);
    m_alphaSlider->setIsDb(false);
    m_alphaSlider->setRange(0.0, 1.0);
    m_alphaSlider->setIsPourcent(true);
    m_alphaSlider->setValue(1.0);
    m_alphaSlider->showVumeter(false);
    m_alphaSlider->setName(tr("Alpha"));
    // Found by object name, so it can be null; the slider is then still a child of the strip but
    // sits in no layout.
    auto *faders = findChild<QVBoxLayout *>(QStringLiteral("sliderLayout"));
    if (faders)
        faders->insertWidget(0, m_alphaSlider);
    // Connected after setValue(1.0), so the starting value does not reach the slot; the
    // constructor's later applyPlayerState() hands it to the player.
    connect(m_alphaSlider, &Slider::valueChanged, this, &VideoTrack::onAlphaValueChanged);

    m_surfaceList = new QListWidget(this);
    m_surfaceList->setObjectName(QStringLiteral("videoSurfaceList"));
    m_surfaceList->setToolTip(tr("Video surfaces"));
    // Surfaces are chosen with the check boxes, so the rows themselves need no selection.
    m_surfaceList->setSelectionMode(QAbstractItemView::NoSelection);
    m_surfaceList->setMaximumHeight(110);

    m_fpsLabel = new QLabel(tr("FPS: --"), this);
    m_fpsLabel->setObjectName(QStringLiteral("videoTrackFpsLabel"));

    // Below the fade-in and fade-out bars.
    if (QVBoxLayout *main = stripLayout()) {
        main->insertWidget(2, m_surfaceList);
        main->insertWidget(3, m_fpsLabel);
    } else if (faders) {
        // Both go in above the alpha slider, which moves from position 0 to position 2.
        faders->insertWidget(0, m_surfaceList);
        faders->insertWidget(1, m_fpsLabel);
    }

    connectSurfaceRegistry();
    if (m_surfaceIndices.isEmpty() && VideoSurfaces::instance()) {
        VideoSurfaces::ensureSurface(0);
        m_surfaceIndices = {0};
    }
    refreshSurfaceList();
    // Reads the boxes back, so m_surfaceIndices keeps only indices that have a row in the list.
    onSurfaceSelectionChanged();

    connect(m_videoPlayer, &PlayerVideo::fpsChanged, this, &VideoTrack::updateFpsDisplay);
    connect(m_videoPlayer, &PlayerVideo::fadeOutStarted, this, [this](qint64 durationMs) {
        // The player counts in 64 bits, the bar in int: 3000000000 ms becomes 2147483647, and a
        // negative length becomes 0, which hides the bar at once.
        startFadeOutProgress(int(std::clamp<qint64>(durationMs, 0, std::numeric_limits<int>::max())));
    });
    // The time line's eased curve and the player's straight one differ:
    // while the time line runs it alone moves the bar, which would jump
    // between the two every frame otherwise.
    connect(m_videoPlayer, &PlayerVideo::fadeOutProgress, this, [this](double percent) {
        if (!m_fadeOutProgressTimeLine || !m_fadeOutProgressTimeLine->isRunning())
            updateFadeOutProgress(percent);
    });
    // The time line's end calls the same slot. Whichever comes second only sets the bar to 100 and
    // hides it again.
    connect(m_videoPlayer, &PlayerVideo::fadeOutFinished, this, &VideoTrack::finishFadeOutProgress);

    applyPlayerState();
}

// The player goes first: its last signals must find the whole strip.
VideoTrack::~VideoTrack()
{
    // Members such as m_fpsLabel are destroyed once this body ends, so the player has to be
    // deleted inside it.
    delete m_videoPlayer.data();
}

PlayerVideo *VideoTrack::videoPlayer() const { return m_videoPlayer.data(); }
Slider *VideoTrack::alphaSlider() const { return m_alphaSlider.data(); }
QListWidget *VideoTrack::surfaceList() const { return m_surfaceList.data(); }
QLabel *VideoTrack::fpsLabel() const { return m_fpsLabel.data(); }
VideoInsertWindow *VideoTrack::videoInsertWindow() const { return m_videoInsertWindow.data(); }
TrackTimeLine *VideoTrack::fadeOutProgressTimeLine() const { return m_fadeOutProgressTimeLine.data(); }

void VideoTrack::setClock(TrackClock *clock)
{
    AudioTrack::setClock(clock);
    // The parameter hides the clock() method, hence this->. The time line gets the clock the base
    // class now reports, not the raw argument.
    if (m_fadeOutProgressTimeLine)
        m_fadeOutProgressTimeLine->setClock(this->clock());
}

// ---- alpha -------------------------------------------------------------------------

double VideoTrack::sliderAlpha() const
{
    if (!m_alphaSlider)
        return 1.0;
    if (!m_alphaSlider->isOn())
        return 0.0;
    return m_alphaSlider->volume();
}

void VideoTrack::setAlpha(double value)
{
    if (!m_alphaSlider)
        return;
    // NaN fails both comparisons, so the negated test sends it to 0 together with the negatives:
    // 1.7 gives 1, -0.2 gives 0.
    if (value > 1.0)
        value = 1.0;
    else if (!(value > 0.0))
        value = 0.0;
    // With the signals blocked onAlphaValueChanged() does not run, so applyPlayerState() is called
    // by hand. The earlier blocking state is put back, which keeps a caller's own block in force.
    const bool wasBlocked = m_alphaSlider->blockSignals(true);
    m_alphaSlider->setValue(value);
    applyPlayerState();
    m_alphaSlider->blockSignals(wasBlocked);
}

// The argument is not used: applyPlayerState() reads the fader through sliderAlpha(), which also
// counts its on/off switch.
void VideoTrack::onAlphaValueChanged(double)
{
    applyPlayerState();
}

void VideoTrack::applyPlayerState()
{
    if (!m_videoPlayer)
        return;
    m_videoPlayer->setSurfaceIndices(m_surfaceIndices);
    m_videoPlayer->setMasterAlpha(sliderAlpha());
    m_videoPlayer->setLevelSansFade(volumeSlider() ? volumeSlider()->volume() : 1.0);
}

// ---- surfaces ----------------------------------------------------------------------

void VideoTrack::connectSurfaceRegistry()
{
    // A second round of connects would make each registry signal call its slot twice. The flag is
    // set only once a registry was found, so later calls try again until then.
    if (m_surfaceSignalsConnected)
        return;
    const QPointer<VideoSurfaces> registry = VideoSurfaces::instance();
    if (!registry)
        return;
    connect(registry, &VideoSurfaces::surfaceListChanged, this, &VideoTrack::refreshSurfaceList);
    connect(registry, &VideoSurfaces::surfaceRemoved, this, &VideoTrack::onSurfaceRemoved);
    m_surfaceSignalsConnected = true;
}

void VideoTrack::refreshSurfaceList()
{
    if (!m_surfaceList)
        return;
    connectSurfaceRegistry();
    const QStringList names = VideoSurfaces::instance() ? VideoSurfaces::surfaceNames() : QStringList();

    m_surfaceList->blockSignals(true);
    m_surfaceList->clear();
    m_surfaceCheckBoxes.clear();
    for (int i = 0; i < names.size(); ++i) {
        auto *item = new QListWidgetItem();
        item->setData(Qt::UserRole, i);
        item->setFlags(Qt::ItemIsEnabled);
        auto *box = new QCheckBox(names.at(i), m_surfaceList);
        // Ticked before the connect below. The other way round, with indices {0, 2}, ticking box 0
        // would read a list that has no rows yet, store an empty selection, and box 2 would stay
        // unticked.
        box->setChecked(m_surfaceIndices.contains(i));
        connect(box, &QCheckBox::stateChanged, this, &VideoTrack::onSurfaceSelectionChanged);
        // The list does not size a row by its widget, so the item carries the box's size hint.
        const QSize hint = box->sizeHint();
        if (hint.isValid())
            item->setData(Qt::SizeHintRole, hint);
        m_surfaceList->addItem(item);
        // An item widget can only be set on an item that is already in the list.
        m_surfaceList->setItemWidget(item, box);
        m_surfaceCheckBoxes.append(box);
    }
    m_surfaceList->blockSignals(false);
    // Indices without a row stay in m_surfaceIndices and still go to the player; the next click on
    // a box drops them.
    applyPlayerState();
}

QList<int> VideoTrack::selectedSurfaceIndices() const
{
    QList<int> indices;
    if (!m_surfaceList)
        return indices;
    for (int row = 0; row < m_surfaceList->count(); ++row) {
        QListWidgetItem *item = m_surfaceList->item(row);
        auto *box = qobject_cast<QCheckBox *>(m_surfaceList->itemWidget(item));
        if (box && box->isChecked())
            indices.append(item->data(Qt::UserRole).toInt());
    }
    return indices;
}

void VideoTrack::onSurfaceSelectionChanged()
{
    // Without the list selectedSurfaceIndices() returns nothing, which would wipe the stored
    // surfaces.
    if (!m_videoPlayer || !m_surfaceList)
        return;
    m_surfaceIndices = selectedSurfaceIndices();
    applyPlayerState();
}

void VideoTrack::onSurfaceRemoved(int removedIndex)
{
    // Only the indices and the player change here; the boxes are rebuilt when the registry emits
    // surfaceListChanged.
    m_surfaceIndices = VideoSurfaces::indicesAfterRemoval(m_surfaceIndices, removedIndex);
    applyPlayerState();
}

// ---- read-out, windows, texts ------------------------------------------------------

void VideoTrack::updateFpsDisplay(double fps)
{
    if (!m_fpsLabel)
        return;
    if (!(fps > 0.0))
        m_fpsLabel->setText(tr("FPS: --"));
    else
        m_fpsLabel->setText(tr("FPS: %1").arg(fps, 0, 'f', 1));
}

void VideoTrack::showVideoInsertWindow()
{
    if (!m_videoPlayer || !m_videoPlayer->videoInsertRack())
        return;
    if (m_videoInsertWindow) {
        m_videoInsertWindow->setRack(m_videoPlayer->videoInsertRack());
    } else {
        auto *window = new VideoInsertWindow(m_videoPlayer->videoInsertRack(), this);
        // The strip stays the parent and so the owner, while the flag makes the widget a window of
        // its own.
        window->setWindowFlag(Qt::Window, true);
        window->resize(420, 520);
        connect(this, &Track::nameChanged, window, &VideoInsertWindow::updateTrackName);
        // nameChanged only reports later changes, so the present name is passed once by hand.
        window->updateTrackName(name());
        m_videoInsertWindow = window;
    }
    m_videoInsertWindow->show();
    m_videoInsertWindow->raise();
    m_videoInsertWindow->activateWindow();
}

void VideoTrack::showAudioInsertWindowFromVideoTrack()
{
    showAudioInsertWindow();
}

void VideoTrack::setDefaultName()
{
    // index() counts from 0 and the shown number from 1: index 0 gives "Video Track 1".
    m_name = tr("Video Track") + QLatin1Char(' ') + QString::number(index() + 1);
    setWindowTitle(m_name);
    if (nameEdit())
        nameEdit()->setText(m_name);
}

void VideoTrack::retranslateUi()
{
    AudioTrack::retranslateUi();
    if (outButton())
        outButton()->setText(tr("Video FX"));
    if (m_alphaSlider)
        m_alphaSlider->setName(tr("Alpha"));
    if (m_surfaceList)
        m_surfaceList->setToolTip(tr("Video surfaces"));
    // Writes the label again in the new language; a missing player counts as 0 and shows the
    // dashes.
    updateFpsDisplay(m_videoPlayer ? m_videoPlayer->fps() : 0.0);
}

QString VideoTrack::typeKey() const
{
    return QStringLiteral("video");
}

QString VideoTrack::oscCategory() const
{
    return QStringLiteral("video");
}
