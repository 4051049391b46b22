/*
 * Shows the selected clip on a page chosen by its type and writes edits back to it. setClip()
 * builds the pages once and fills their fields with m_applying set, so that filling is not taken
 * for an edit. A field's signal then writes its value to the clip and asks for a live push. Edited
 * position points pass in milliseconds through consistentPointsMs(), after which markers, ranges
 * and duration labels are refreshed. A language change saves the form, tears the widgets down,
 * resets the members and shows the same clip again.
 */
#include "windows/inspector/ClipInspector.h"

#include "automation/AutomationEditorWidget.h"
#include "base/FadeCurve.h"
#include "core/Factory.h"
#include "core/Utility.h"
#include "core/controls/FadeCurveIcons.h"
#include "cues/Clip.h"
#include "cues/ClipAutom.h"
#include "cues/ClipVideo.h"
#include "light/render/LightController.h"
#include "lightwindows/cueeditor/LightCueEditor.h"
#include "lightwindows/strips/ClipLight.h"
#include "tracks/Mixer.h"
#include "windows/inspector/ClipInspectorSupport.h"
#include "windows/inspector/WaveFormEditor.h"
#include "windows/inspector/WaveFormScene.h"

#include <QAudioOutput>
#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QProcess>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVideoWidget>

#include <cmath>

using namespace ClipInspectorSupport;
using Orvalis::Light::defaultFadeCurveIcon;
using Orvalis::Light::fadeCurveIcon;

namespace {

// The fade choices, in the order the operator meets them.
constexpr int kFadeItems[] = {FadeCurve::Linear,    FadeCurve::Log,    FadeCurve::Exp,    FadeCurve::SCubic,
                              FadeCurve::SineInOut, FadeCurve::SineIn, FadeCurve::SineOut, FadeCurve::EaseIn,
                              FadeCurve::EaseOut,   FadeCurve::EaseInOut};

// The curve id is kept as item data, with -1 for the preference entry, so other code reads and
// selects by id and not by row. That entry has to stay at row 0, the fallback of
// selectComboData().
void fillFadeCurveCombo(QComboBox *combo)
{
    const QSize iconSize(64, 24);
    combo->setIconSize(iconSize);
    combo->addItem(defaultFadeCurveIcon(iconSize),
                   QCoreApplication::translate("FadeCurve", "Default / Use preference"), -1);
    for (int curve : kFadeItems)
        combo->addItem(fadeCurveIcon(curve, iconSize), FadeCurve::displayName(curve), curve);
}

// Selects the first row whose data equals value. An unlisted value falls back to row 0, which in
// the fade combos is the preference entry. Changing the row emits currentIndexChanged, so callers
// set m_applying first.
void selectComboData(QComboBox *combo, int value)
{
    if (!combo)
        return;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i).toInt() == value) {
            combo->setCurrentIndex(i);
            return;
        }
    }
    combo->setCurrentIndex(0);
}

// A missing combo reads as -1, the id of the preference entry. A combo with no current item gives
// an invalid QVariant, which reads as 0.
int comboDataInt(const QComboBox *combo)
{
    return combo ? combo->currentData().toInt() : -1;
}

QDoubleSpinBox *createPositionSpinBox(QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setDecimals(3);
    box->setSingleStep(0.1);
    box->setSuffix(QStringLiteral(" s"));
    // No media length is known yet, so the box is pinned to 0. The range updaters widen it later;
    // a value set before that would be clamped to 0.
    box->setRange(0.0, 0.0);
    return box;
}

QDoubleSpinBox *createTransformSpinBox(QWidget *parent, double minimum, double maximum, double step, int decimals)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    box->setDecimals(decimals);
    return box;
}

// Empties the layout recursively and deletes the widgets it manages, leaving the outer layout
// itself to the caller.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        // QLayout inherits QLayoutItem, so a nested layout is the very item taken. Deleting it
        // frees the item too, and the continue avoids a second delete.
        if (QLayout *nested = item->layout()) {
            clearLayout(nested);
            delete nested;
            continue;
        }
        // widget() is null for a spacer, and deleting null does nothing. The item is deleted apart
        // from its widget because a layout item does not own it.
        delete item->widget();
        delete item;
    }
}

// The layout has no parent at first; the addLayout() or addRow() call that receives it takes
// ownership.
QHBoxLayout *row()
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

// Formats as hours, minutes, seconds and milliseconds: 3725042 ms gives 1 h, 2 min, 5 s and 42 ms,
// so "01:02:05.042". Negative input counts as 0. Hours are not wrapped, and since the pad width is
// a minimum, 100 hours take three digits.
QString formatMediaDuration(qint64 ms)
{
    ms = std::max<qint64>(ms, 0);
    const auto pad = [](qint64 value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); };
    return QStringLiteral("%1:%2:%3.%4")
        .arg(pad(ms / 3600000, 2), pad(ms / 60000 % 60, 2), pad(ms / 1000 % 60, 2), pad(ms % 1000, 3));
}

// Only the placeholder and the timers are made here. The clip pages wait for ensurePages(), which
// calls connectChild() again once their widgets exist.
ClipInspector::ClipInspector(QWidget *parent)
    : OrvWidget(parent)
{
    setObjectName(QStringLiteral("ClipInspector"));
    setupUi();
    if (m_factory)
        m_factory->connectChild();
}

ClipInspector::~ClipInspector()
{
    // No handler of a pending extraction may reach a half-destroyed panel.
    stopExtraction();
}

void ClipInspector::setMixer(Mixer *mixer)
{
    m_mixer = mixer;
}

Mixer *ClipInspector::mixer() const
{
    return m_mixer.data();
}

// Builds the pages on demand, so the editor is available before a clip has been shown. Building
// changes members, hence the const_cast in a const getter.
LightCueEditor *ClipInspector::lightCueEditor() const
{
    const_cast<ClipInspector *>(this)->ensurePages();
    return m_lightCueEditor.data();
}

AutomationEditorWidget *ClipInspector::automationEditor() const
{
    const_cast<ClipInspector *>(this)->ensurePages();
    return m_automationEditor.data();
}

QMediaPlayer *ClipInspector::previewPlayer() const
{
    const_cast<ClipInspector *>(this)->ensurePages();
    return m_previewPlayer.data();
}

QProcess *ClipInspector::extractionProcess() const
{
    return m_extractProcess.data();
}

int ClipInspector::currentPage() const
{
    return m_pages ? m_pages->currentIndex() : PlaceholderPage;
}

bool ClipInspector::isVideoClip() const
{
    return m_clip && m_clip->type() == Utility::Video;
}

// A clip that is not video, and no clip at all, maps to the audio page's widgets, so the result
// alone does not prove that an audio clip is shown.
const ClipInspector::PageWidgets &ClipInspector::currentPageWidgets() const
{
    return isVideoClip() ? m_video : m_audio;
}

WaveFormScene *ClipInspector::currentWaveformScene() const
{
    return currentPageWidgets().scene;
}

WaveFormEditor *ClipInspector::currentWaveformView() const
{
    return currentPageWidgets().view;
}

// Returns milliseconds, where a value below 1 means unknown. For video the stored duration wins
// over the player's, so a player that has not loaded its media does not hide a length already
// learned. The player's own answer is the fallback, and -1 stands for no player.
qint64 ClipInspector::knownMediaLengthMs() const
{
    if (!isVideoClip())
        return m_mediaLengthMs;
    if (m_videoDurationMs >= 1)
        return m_videoDurationMs;
    return m_previewPlayer ? m_previewPlayer->duration() : -1;
}

// --- Building -------------------------------------------------------------

void ClipInspector::buildWaveformArea(QLayout *layout, PageWidgets &page, int minimumHeight, int maximumHeight)
{
    auto *area = new QWidget(this);
    // The stack shows either the view or the relink button, never both. The view is added first
    // and is therefore the current one at the start.
    auto *stack = new QStackedLayout(area);
    stack->setContentsMargins(0, 0, 0, 0);
    page.scene = new WaveFormScene(this);
    page.view = new WaveFormEditor(area, page.scene);
    page.view->setMinimumHeight(minimumHeight);
    page.view->setMaximumHeight(maximumHeight);
    page.view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Mouse events of a scroll area arrive at its viewport, so a filter on the view itself would
    // miss them.
    page.view->viewport()->installEventFilter(this);
    stack->addWidget(page.view);
    page.relink = createRelinkButton(area);
    stack->addWidget(page.relink);
    // No taller than the view: the page's stretch takes the rest.
    area->setMaximumHeight(maximumHeight);
    layout->addWidget(area);

    auto *fit = new QPushButton(tr("Afficher tout le clip"), this);
    fit->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The cast needs a QBoxLayout. buildMediaPage() passes its QVBoxLayout; with any other kind of
    // layout this would be undefined behaviour.
    static_cast<QBoxLayout *>(layout)->addWidget(fit, 0, Qt::AlignRight);
    // The guarded pointer turns a click into a no-op once the view is gone, as the lambda's
    // context object is the inspector and not the view.
    const QPointer<WaveFormEditor> view = page.view;
    connect(fit, &QPushButton::clicked, this, [view] {
        if (view)
            view->fitWholeClipHorizontally();
    });
}

// Hands both combos back through the out-pointers. They are filled before ensurePages() connects
// them, so the first item becoming current writes nothing to a clip.
QHBoxLayout *ClipInspector::createCurvesRow(QWidget *parent, const QString &text, QComboBox **fadeIn,
                                            QComboBox **fadeOut)
{
    auto *layout = new QHBoxLayout;
    layout->addWidget(new QLabel(text, parent));
    layout->addWidget(new QLabel(tr("Fade In:"), parent));
    *fadeIn = new QComboBox(parent);
    fillFadeCurveCombo(*fadeIn);
    layout->addWidget(*fadeIn);
    layout->addSpacing(12);
    layout->addWidget(new QLabel(tr("Fade Out:"), parent));
    *fadeOut = new QComboBox(parent);
    fillFadeCurveCombo(*fadeOut);
    layout->addWidget(*fadeOut);
    layout->addStretch();
    return layout;
}

// Stores the fields in page, so one body serves audio and video; the flag changes labels and adds
// the end-mode row. Nothing is connected here, so the initial values of the widgets reach no clip.
QLayout *ClipInspector::buildClipParameters(QWidget *parent, PageWidgets &page, bool video)
{
    auto *group = new QGroupBox(tr("Clip Parameters"), parent);
    auto *layout = new QVBoxLayout(group);
    layout->setSpacing(2);
    layout->setContentsMargins(2, 2, 2, 2);

    auto *nameRow = row();
    nameRow->addWidget(new QLabel(tr("Name:"), group));
    page.name = new QLineEdit(group);
    nameRow->addWidget(page.name, 1);
    layout->addLayout(nameRow);

    auto *gainRow = row();
    gainRow->addWidget(new QLabel(tr("Gain:"), group));
    page.gain = new QDoubleSpinBox(group);
    page.gain->setRange(0.0, 99.0);
    page.gain->setSingleStep(0.1);
    page.gain->setDecimals(2);
    gainRow->addWidget(page.gain);
    gainRow->addSpacing(8);
    gainRow->addWidget(new QLabel(tr("Loops:"), group));
    page.loops = new QSpinBox(group);
    page.loops->setRange(0, 999);
    // The special text replaces the minimum value on screen only: 0 is shown as infinite, while
    // value() still returns 0.
    page.loops->setSpecialValueText(tr("infinite"));
    page.loops->setToolTip(tr("0 = infinite loop"));
    gainRow->addWidget(page.loops);
    gainRow->addSpacing(8);
    page.loop = new QCheckBox(tr("Loop"), group);
    page.loop->setToolTip(tr("Enable/disable loop playback"));
    gainRow->addWidget(page.loop);
    gainRow->addStretch();
    layout->addLayout(gainRow);

    if (video) {
        auto *endRow = row();
        endRow->addWidget(new QLabel(tr("Fin de lecture"), group));
        m_endMode = new QComboBox(group);
        m_endMode->addItem(tr("Noir"), ClipVideo::Black);
        m_endMode->addItem(tr("Freeze dernière image"), ClipVideo::FreezeLastFrame);
        m_endMode->addItem(tr("Boucle"), ClipVideo::Loop);
        endRow->addWidget(m_endMode, 1);
        layout->addLayout(endRow);
    }

    auto *positions = new QGroupBox(video ? tr("Positions vidéo") : tr("Positions média"), group);
    auto *form = new QFormLayout(positions);
    // The order is a contract: indexes 0 to 3 are start, end, loop start and loop end, as in
    // writePosition() and in the arrays from videoPointsMs() and clipPointsMs(). Reordering the
    // labels alone would make a box edit the wrong point.
    const QString labels[4] = {video ? tr("Entrée vidéo") : tr("Entrée"), video ? tr("Sortie vidéo") : tr("Sortie"),
                               tr("Début de boucle"), tr("Fin de boucle")};
    for (int i = 0; i < 4; ++i) {
        page.positions[size_t(i)] = createPositionSpinBox(positions);
        form->addRow(labels[i], page.positions[size_t(i)]);
    }
    page.resetPositions = new QPushButton(tr("Réinitialiser aux limites du média"), positions);
    // The empty label fills the label column, which keeps the button in line with the boxes.
    form->addRow(new QLabel(positions), page.resetPositions);
    layout->addWidget(positions);

    layout->addLayout(createCurvesRow(group, tr("Curves"), &page.fadeIn, &page.fadeOut));

    auto *durations = new QGroupBox(tr("Durées"), group);
    auto *durationForm = new QFormLayout(durations);
    page.mediaDuration = new QLabel(QStringLiteral("--"), durations);
    page.clipDuration = new QLabel(QStringLiteral("--"), durations);
    page.loopDuration = new QLabel(QStringLiteral("--"), durations);
    durationForm->addRow(tr("Durée du média"), page.mediaDuration);
    durationForm->addRow(tr("Durée utile du clip"), page.clipDuration);
    durationForm->addRow(tr("Durée de la boucle"), page.loopDuration);
    layout->addWidget(durations);

    auto *positionRow = row();
    positionRow->addWidget(new QLabel(tr("Position:"), group));
    page.position = new QLabel(QStringLiteral("--"), group);
    page.position->setStyleSheet(QStringLiteral("font-weight: bold;"));
    positionRow->addWidget(page.position);
    positionRow->addStretch();
    layout->addLayout(positionRow);

    auto *outer = new QVBoxLayout;
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(group);
    return outer;
}

QWidget *ClipInspector::buildMediaPage(PageWidgets &page, bool video)
{
    // Made without a parent; ensurePages() adds the page to m_pages, which takes ownership.
    auto *widget = new QWidget;
    auto *layout = new QVBoxLayout(widget);
    layout->setSpacing(2);
    layout->setContentsMargins(2, 2, 2, 2);
    if (video) {
        m_videoWidget = new QVideoWidget(widget);
        m_videoWidget->setMinimumHeight(140);
        m_videoWidget->setMaximumHeight(220);
        m_videoWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        layout->addWidget(m_videoWidget);
        // Player and output are children of the inspector and not of the page, so retranslateUi()
        // removes them in its loop over children() and not along with the page.
        m_previewPlayer = new QMediaPlayer(this);
        m_previewOutput = new QAudioOutput(this);
        // Muted and at volume 0, the preview shows its picture without adding sound.
        m_previewOutput->setMuted(true);
        m_previewOutput->setVolume(0.0f);
        m_previewPlayer->setAudioOutput(m_previewOutput);
        m_previewPlayer->setVideoOutput(m_videoWidget);
        connect(m_previewPlayer.data(), &QMediaPlayer::durationChanged, this, &ClipInspector::onPreviewDuration);
        connect(m_previewPlayer.data(), &QMediaPlayer::mediaStatusChanged, this,
                [this](QMediaPlayer::MediaStatus status) { onPreviewStatus(int(status)); });
        buildWaveformArea(layout, page, 120, 190);
    } else {
        buildWaveformArea(layout, page, 150, 250);
    }
    layout->addLayout(buildClipParameters(widget, page, video));
    if (video) {
        auto *transform = new QGroupBox(tr("Transform source"), widget);
        auto *form = new QFormLayout(transform);
        const QString labels[3] = {tr("Size X / Y / Z"), tr("Translation X / Y / Z"), tr("Rotation X / Y / Z")};
        // The nine boxes are stored by group, then axis: 0 to 2 size, 3 to 5 translation, 6 to 8
        // rotation. Group 1 with axis 2 gives 1 * 3 + 2 = 5, the Z translation. fillTransform()
        // and writeTransform() depend on this order.
        for (int group = 0; group < 3; ++group) {
            auto *boxes = row();
            for (int axis = 0; axis < 3; ++axis) {
                QDoubleSpinBox *box = group < 2 ? createTransformSpinBox(transform, -10.0, 10.0, 0.1, 3)
                                                : createTransformSpinBox(transform, -360.0, 360.0, 1.0, 2);
                m_transform[size_t(group * 3 + axis)] = box;
                boxes->addWidget(box);
            }
            form->addRow(labels[group], boxes);
        }
        m_resetTransform = new QPushButton(tr("Reset transform"), transform);
        form->addRow(new QLabel(transform), m_resetTransform);
        layout->addWidget(transform);
    }
    layout->addStretch(1);
    return widget;
}

void ClipInspector::setupUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    layout->setContentsMargins(2, 2, 2, 2);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);

    auto *placeholder = new QLabel(tr("Select a clip to edit"));
    placeholder->setAlignment(Qt::AlignCenter);
    placeholder->setStyleSheet(QStringLiteral("color: #888; font-size: 14px;"));
    // The page constants serve as stack indexes, so the order of the addWidget() calls, here and
    // in ensurePages(), must match them.
    m_pages->addWidget(placeholder);

    m_positionTimer = new QTimer(this);
    // At 50 ms the playhead is updated about 20 times a second. The timer is started only when a
    // media clip is shown.
    m_positionTimer->setInterval(50);
    connect(m_positionTimer, &QTimer::timeout, this, &ClipInspector::updatePlayheadPosition);
    m_livePushTimer = new QTimer(this);
    // A single-shot timer that is started again before it fires begins its 35 ms anew, so restarts
    // during a run of edits lead to one pushEditsToPlayers() at the end.
    m_livePushTimer->setSingleShot(true);
    m_livePushTimer->setInterval(35);
    connect(m_livePushTimer, &QTimer::timeout, this, &ClipInspector::pushEditsToPlayers);

    showPage(PlaceholderPage);
}

// Shown as its own window, it shows its pages at once; in a panel, the
// placeholder says what to do.
void ClipInspector::setVisible(bool visible)
{
    if (visible && isWindow())
        ensurePages();
    OrvWidget::setVisible(visible);
}

void ClipInspector::ensurePages()
{
    if (m_pagesBuilt || !m_pages)
        return;
    // Set before the building starts, so a nested call from one of the getters returns at once and
    // no page is added twice.
    m_pagesBuilt = true;
    m_pages->addWidget(buildMediaPage(m_audio, false));
    m_pages->addWidget(buildMediaPage(m_video, true));
    // The waiting picture is made now rather than at the first selection.
    for (WaveFormScene *scene : {m_audio.scene, m_video.scene})
        scene->showPlaceholder();

    auto *automation = new QWidget;
    auto *automationLayout = new QVBoxLayout(automation);
    automationLayout->setContentsMargins(4, 4, 4, 4);
    automationLayout->addLayout(createCurvesRow(automation, tr("Curves"), &m_automationFadeIn, &m_automationFadeOut));
    m_automationEditor = new AutomationEditorWidget(automation);
    automationLayout->addWidget(m_automationEditor);
    m_pages->addWidget(automation);

    auto *light = new QWidget;
    auto *lightLayout = new QVBoxLayout(light);
    lightLayout->setContentsMargins(4, 4, 4, 4);
    lightLayout->addLayout(createCurvesRow(light, tr("Curves"), &m_lightFadeIn, &m_lightFadeOut));
    m_lightCueEditor = new LightCueEditor(light);
    Orvalis::Light::LightController *controller = Orvalis::Light::LightController::instance();
    m_lightCueEditor->setPatch(controller->patch());
    m_lightCueEditor->setSelectionManager(controller->selectionManager());
    connect(m_lightCueEditor.data(), &LightCueEditor::openPaletteEditorRequested, this,
            &ClipInspector::openPaletteEditorRequested);
    lightLayout->addWidget(m_lightCueEditor);
    m_pages->addWidget(light);

    // The signals are connected once all widgets exist and hold their first values, so building
    // the pages triggers no write.
    connectPage(m_audio, false);
    connectPage(m_video, true);
    connect(m_endMode, &QComboBox::currentIndexChanged, this, [this] { writeEndMode(); });
    // Each of the nine boxes writes the whole transform, because the clip takes it as one value.
    for (QDoubleSpinBox *box : m_transform)
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { writeTransform(); });
    connect(m_resetTransform, &QPushButton::clicked, this, &ClipInspector::resetVideoSourceTransform);
    for (QComboBox *combo : {m_automationFadeIn, m_lightFadeIn})
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo] { writeFade(combo, true); });
    for (QComboBox *combo : {m_automationFadeOut, m_lightFadeOut})
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo] { writeFade(combo, false); });

    // The new pages arrive with their own size policies. Showing the current index again applies
    // the rule of showPage() to them without changing the page.
    showPage(m_pages->currentIndex());
    if (m_factory)
        m_factory->connectChild();
}

void ClipInspector::connectPage(PageWidgets &page, bool video)
{
    connect(page.relink, &QPushButton::clicked, this, &ClipInspector::onRelinkMediaClicked);
    connectScene(page.scene, video);
    // The lambdas capture the widget pointer by value and not the page struct, whose members
    // resetMembers() replaces on a language change.
    QLineEdit *name = page.name;
    // editingFinished comes on Return or when focus is lost, so a half-typed name is not written
    // letter by letter. This is why retranslateUi() has to save the form itself.
    connect(name, &QLineEdit::editingFinished, this, [this, name] { writeName(name); });
    QDoubleSpinBox *gain = page.gain;
    connect(gain, &QDoubleSpinBox::valueChanged, this, [this, gain] { writeGain(gain); });
    QSpinBox *loops = page.loops;
    connect(loops, &QSpinBox::valueChanged, this, [this, loops] { writeLoops(loops); });
    QCheckBox *loop = page.loop;
    connect(loop, &QCheckBox::toggled, this, [this, loop] { writeLooped(loop); });
    for (int i = 0; i < 4; ++i)
        connect(page.positions[size_t(i)], &QDoubleSpinBox::valueChanged, this, [this, i] { writePosition(i); });
    QComboBox *fadeIn = page.fadeIn;
    connect(fadeIn, &QComboBox::currentIndexChanged, this, [this, fadeIn] { writeFade(fadeIn, true); });
    QComboBox *fadeOut = page.fadeOut;
    connect(fadeOut, &QComboBox::currentIndexChanged, this, [this, fadeOut] { writeFade(fadeOut, false); });
    if (video)
        connect(page.resetPositions, &QPushButton::clicked, this, &ClipInspector::resetVideoPositions);
    else
        connect(page.resetPositions, &QPushButton::clicked, this, &ClipInspector::resetAudioPositions);
}

// --- Showing a clip -------------------------------------------------------

void ClipInspector::setClip(Clip *clip)
{
    // Both links to the previous clip are dropped first; otherwise its later gain changes or its
    // destruction would act on the page of the new clip.
    if (m_clipGainConnection)
        disconnect(m_clipGainConnection);
    if (m_clipGoneConnection)
        disconnect(m_clipGoneConnection);
    if (!clip) {
        // Cleared before clearInspector(), which does not touch m_clip itself.
        m_clip = nullptr;
        clearInspector();
        return;
    }
    // The show functions use the page widgets without null checks, so the pages must exist first.
    ensurePages();
    m_clip = clip;
    m_clipGainConnection = connect(clip, &Clip::gainChanged, this, &ClipInspector::followClipGain);
    // A clip that goes (a show opened, its scene deleted) leaves no page
    // whose edits would go nowhere.
    // A widget says so from inside its destructor: the page lets it go once
    // it is gone.
    m_clipGoneConnection = connect(clip, &QObject::destroyed, this, [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The call is queued, so another clip may have been chosen by the time it runs.
                // m_clip is then set and the new page stays.
                if (!m_clip)
                    setClip(nullptr);
            },
            Qt::QueuedConnection);
    });
    // The casts give null when type() and the actual class disagree; showAutomationClip() and
    // showLightClip() answer that by clearing the inspector.
    switch (clip->type()) {
    case Utility::Audio: showAudioClip(clip); break;
    case Utility::Video: showVideoClip(clip); break;
    case Utility::Autom: showAutomationClip(qobject_cast<ClipAutom *>(clip)); break;
    case Utility::Light: showLightClip(qobject_cast<ClipLight *>(clip)); break;
    default: clearInspector(); break;
    }
}

// The inspector takes the height of the page shown, not of its tallest
// page: the placeholder's text stays in sight in a short dock.
void ClipInspector::showPage(int index)
{
    // A stacked widget takes its size hint from the largest of its pages, but a page with an
    // Ignored policy counts as zero. Hence each hidden page is set to Ignored and the shown one
    // back to Preferred, before the switch.
    for (int i = 0; i < m_pages->count(); ++i) {
        const QSizePolicy::Policy policy = i == index ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        m_pages->widget(i)->setSizePolicy(policy, policy);
    }
    m_pages->setCurrentIndex(index);
}

// The editors of the other pages let their clip go.
void ClipInspector::unbindPageEditors(int keptPage)
{
    // The clip() test avoids resetting an editor that holds no clip. The null test covers the time
    // before ensurePages(), when clearInspector() can already run.
    if (m_automationEditor && keptPage != AutomationPage && m_automationEditor->clip())
        m_automationEditor->setClip(nullptr);
    if (m_lightCueEditor && keptPage != LightPage && m_lightCueEditor->clip())
        m_lightCueEditor->setClip(nullptr);
}

// Timers, preview and waveform work stop before the placeholder appears, so nothing started for
// the last clip goes on behind it. It works without built pages, but needs the timers and m_pages
// from setupUi().
void ClipInspector::clearInspector()
{
    m_positionTimer->stop();
    m_livePushTimer->stop();
    stopPreview();
    cancelWaveformWork();
    forgetWaveformWatcher();
    unbindPageEditors(PlaceholderPage);
    showPage(PlaceholderPage);
}

// Callers must set m_applying: setValue() and setChecked() emit signals whose handlers would write
// the shown value back. A gain of 0.756 appears as 0.76 with two decimals and would then replace
// the clip's finer value.
void ClipInspector::fillCommonFields(PageWidgets &page, const Clip *clip)
{
    page.name->setText(clip->name());
    page.gain->setValue(clip->gain());
    page.loops->setValue(clip->numberOfLoop());
    page.loop->setChecked(clip->islooped());
    page.position->setText(QStringLiteral("--"));
    selectComboData(page.fadeIn, clip->fadeInCurveOverride());
    selectComboData(page.fadeOut, clip->fadeOutCurveOverride());
}

void ClipInspector::showAudioClip(Clip *clip)
{
    if (!clip) {
        clearInspector();
        return;
    }
    stopPreview();
    cancelWaveformWork();
    m_applying = true;
    fillCommonFields(m_audio, clip);
    // The length is set to unknown before ranges and labels are refreshed. The position boxes are
    // thus disabled and the durations read "--" instead of showing figures of the clip shown
    // before.
    m_mediaLengthMs = -1;
    updateAudioPositionRanges(-1);
    refreshDurations();
    m_applying = false;

    showWaveformOrRelink(clip, m_audio.view, m_audio.relink);
    // Without the file, the scene's length comes from the clip's own points, the later of end and
    // loop end: 8 s and 10 s give 10 s.
    if (mediaFileExists(clip))
        prepareWaveform(clip, m_audio.scene, m_audio.view, 0.0);
    else
        m_audio.scene->setDurationOnly(std::max(clip->end(), clip->loopEnd()));
    m_positionTimer->start();
    unbindPageEditors(AudioPage);
    showPage(AudioPage);
}

void ClipInspector::fillTransform(const ClipVideo *clip)
{
    const VideoTransform transform = clip ? clip->sourceTransform() : VideoTransform();
    const float values[9] = {transform.scaleX,      transform.scaleY,      transform.scaleZ,
                             transform.translationX,  transform.translationY,  transform.translationZ,
                             transform.rotationX,     transform.rotationY,     transform.rotationZ};
    for (size_t i = 0; i < m_transform.size(); ++i) {
        // Blocked because writeTransform() reads all nine boxes at once. A signal after the first
        // box would write one new value together with eight old ones. A null clip fills the boxes
        // from a default VideoTransform.
        const QSignalBlocker blocker(m_transform[i]);
        m_transform[i]->setValue(double(values[i]));
    }
}

void ClipInspector::showVideoClip(Clip *clip)
{
    if (!clip) {
        clearInspector();
        return;
    }
    auto *video = qobject_cast<ClipVideo *>(clip);
    m_applying = true;
    fillCommonFields(m_video, clip);
    if (video)
        selectComboData(m_endMode, video->videoEndMode());
    fillTransform(video);
    fillVideoPositions(video, knownMediaLengthMs());
    refreshDurations();
    m_applying = false;
    m_positionTimer->start();
    unbindPageEditors(VideoPage);
    showPage(VideoPage);

    showWaveformOrRelink(clip, m_video.view, m_video.relink);
    if (mediaFileExists(clip)) {
        loadPreview(clip);
        // The stored duration comes first, then the player's, and -1 means not known yet, which
        // leads to the placeholder. A known 12500 ms is handed on as 12.5 s.
        const qint64 known = m_videoDurationMs > 0 ? m_videoDurationMs
                             : m_previewPlayer && m_previewPlayer->duration() >= 1 ? m_previewPlayer->duration()
                                                                                    : -1;
        if (known > 0) {
            prepareWaveform(clip, m_video.scene, m_video.view, double(known) / 1000.0);
        } else {
            m_video.scene->showPlaceholder();
            m_video.view->updateMinimumScale();
        }
    } else {
        // The length is read before stopPreview() is called, so the scene gets what was known
        // while the preview was still in place.
        const qint64 known = knownMediaLengthMs();
        stopPreview();
        m_video.scene->setDurationOnly(known > 0 ? double(known) / 1000.0 : 0.0);
    }
}

// The automation and light pages play no media: what the media pages ran
// stops, and the page's fade choices show the clip's.
void ClipInspector::leaveMediaPages(const Clip *clip, QComboBox *fadeIn, QComboBox *fadeOut)
{
    stopPreview();
    cancelWaveformWork();
    m_positionTimer->stop();
    m_livePushTimer->stop();
    // The guard is needed for the two combos: a changed row would otherwise reach writeFade() as
    // if the operator had picked it.
    m_applying = true;
    selectComboData(fadeIn, clip->fadeInCurveOverride());
    selectComboData(fadeOut, clip->fadeOutCurveOverride());
    m_applying = false;
}

void ClipInspector::showAutomationClip(ClipAutom *clip)
{
    if (!clip) {
        clearInspector();
        return;
    }
    leaveMediaPages(clip, m_automationFadeIn, m_automationFadeOut);
    m_automationEditor->reloadParameters();
    m_automationEditor->setClip(clip);
    // AutomationPage names the page to keep, so the editor bound above holds on to its clip while
    // the light cue editor lets go of its own.
    unbindPageEditors(AutomationPage);
    showPage(AutomationPage);
}

void ClipInspector::showLightClip(ClipLight *clip)
{
    if (!clip) {
        clearInspector();
        return;
    }
    leaveMediaPages(clip, m_lightFadeIn, m_lightFadeOut);
    m_lightCueEditor->setClip(clip);
    unbindPageEditors(LightPage);
    showPage(LightPage);
}

// --- Form to clip ---------------------------------------------------------

void ClipInspector::updateClipFromForm()
{
    // Writes the whole form at once; field edits use the write functions instead. Nothing is
    // written while m_applying is set, since the fields may then be only partly filled from the
    // clip.
    if (m_applying || !m_clip)
        return;
    Clip *clip = m_clip;
    switch (clip->type()) {
    case Utility::Video: {
        clip->setName(m_video.name->text());
        clip->setGain(m_video.gain->value());
        clip->setNumberOfLoop(m_video.loops->value());
        clip->setIslooped(m_video.loop->isChecked());
        clip->setFadeInCurveOverride(comboDataInt(m_video.fadeIn));
        clip->setFadeOutCurveOverride(comboDataInt(m_video.fadeOut));
        if (auto *video = qobject_cast<ClipVideo *>(clip)) {
            video->setVideoEndMode(comboDataInt(m_endMode));
            // While the length is unknown the boxes show 0 and not the clip's points. Applying
            // them in that state would wipe the points, so the length is required below.
            const qint64 length = knownMediaLengthMs();
            qint64 points[4];
            for (size_t i = 0; i < 4; ++i)
                points[i] = secondsToMs(m_video.positions[i]->value());
            if (m_clip && length > 0)
                applyPointsMs(video, points[0], points[1], points[2], points[3], length);
            writeTransform();
        }
        break;
    }
    case Utility::Audio:
        clip->setName(m_audio.name->text());
        clip->setGain(m_audio.gain->value());
        clip->setNumberOfLoop(m_audio.loops->value());
        clip->setIslooped(m_audio.loop->isChecked());
        // With an unknown length the audio boxes are disabled and limited to 0, so their values
        // say nothing about the clip and its points are left alone.
        if (m_mediaLengthMs >= 1) {
            applyPointsMs(clip, secondsToMs(m_audio.positions[0]->value()), secondsToMs(m_audio.positions[1]->value()),
                          secondsToMs(m_audio.positions[2]->value()), secondsToMs(m_audio.positions[3]->value()),
                          m_mediaLengthMs);
        }
        clip->setFadeInCurveOverride(comboDataInt(m_audio.fadeIn));
        clip->setFadeOutCurveOverride(comboDataInt(m_audio.fadeOut));
        break;
    case Utility::Autom:
        clip->setFadeInCurveOverride(comboDataInt(m_automationFadeIn));
        clip->setFadeOutCurveOverride(comboDataInt(m_automationFadeOut));
        break;
    case Utility::Light:
        clip->setFadeInCurveOverride(comboDataInt(m_lightFadeIn));
        clip->setFadeOutCurveOverride(comboDataInt(m_lightFadeOut));
        break;
    default: break;
    }
    afterFieldWrite();
}

// Each widget writes its own field only, so a value another part of the
// program set (a gain from a controller, an undone marker) stays.
void ClipInspector::afterFieldWrite()
{
    if (m_clip) {
        if (WaveFormScene *scene = currentWaveformScene()) {
            // The earlier value is saved and put back. Setting plain false at the end would lift
            // the guard of an outer caller too early.
            const bool applying = std::exchange(m_applying, true);
            scene->setLooped(m_clip->islooped());
            m_applying = applying;
        }
    }
    requestLivePush();
}

void ClipInspector::writeName(QLineEdit *edit)
{
    if (m_applying || !m_clip)
        return;
    // editingFinished also comes when Return is pressed without an edit; the comparison keeps an
    // unchanged name from being set again.
    if (m_clip->name() != edit->text())
        m_clip->setName(edit->text());
    afterFieldWrite();
}

void ClipInspector::writeGain(QDoubleSpinBox *box)
{
    // All the write functions start with this test. It keeps values that the code itself puts into
    // the fields from travelling back to the clip, and covers edits made with no clip.
    if (m_applying || !m_clip)
        return;
    m_clip->setGain(box->value());
    afterFieldWrite();
}

void ClipInspector::writeLoops(QSpinBox *box)
{
    if (m_applying || !m_clip)
        return;
    m_clip->setNumberOfLoop(box->value());
    afterFieldWrite();
}

void ClipInspector::writeLooped(QCheckBox *box)
{
    if (m_applying || !m_clip)
        return;
    m_clip->setIslooped(box->isChecked());
    afterFieldWrite();
}

// Serves the fade combos of all four clip pages. The id -1 of the preference entry is written like
// any other, so choosing it replaces an earlier curve of the clip.
void ClipInspector::writeFade(QComboBox *combo, bool fadeIn)
{
    if (m_applying || !m_clip)
        return;
    if (fadeIn)
        m_clip->setFadeInCurveOverride(comboDataInt(combo));
    else
        m_clip->setFadeOutCurveOverride(comboDataInt(combo));
    afterFieldWrite();
}

// Changes one of the four points. The other three are read from the clip and not from their boxes,
// then the full set goes through applyPointsMs(). With which = 1 and the box at 12.5 s, points[1]
// becomes 12500 and the rest keep their values. An unknown media length leaves the clip's points
// unchanged.
void ClipInspector::writePosition(int which)
{
    if (m_applying || !m_clip)
        return;
    const PageWidgets &page = currentPageWidgets();
    const qint64 value = secondsToMs(page.positions[size_t(which)]->value());
    if (auto *video = isVideoClip() ? qobject_cast<ClipVideo *>(m_clip.data()) : nullptr) {
        std::array<qint64, 4> points = videoPointsMs(video);
        points[size_t(which)] = value;
        const qint64 length = knownMediaLengthMs();
        if (length > 0)
            applyPointsMs(video, points[0], points[1], points[2], points[3], length);
    } else if (!isVideoClip() && m_mediaLengthMs >= 1) {
        std::array<qint64, 4> points = clipPointsMs(m_clip);
        points[size_t(which)] = value;
        applyPointsMs(m_clip, points[0], points[1], points[2], points[3], m_mediaLengthMs);
    }
    afterFieldWrite();
}

void ClipInspector::writeEndMode()
{
    if (m_applying || !m_clip)
        return;
    if (auto *video = qobject_cast<ClipVideo *>(m_clip.data()))
        video->setVideoEndMode(comboDataInt(m_endMode));
    afterFieldWrite();
}

void ClipInspector::writeTransform()
{
    if (m_applying || !m_clip)
        return;
    auto *video = qobject_cast<ClipVideo *>(m_clip.data());
    if (!video)
        return;
    // A box that does not exist counts as neutral: 1 for a scale, 0 for a translation or rotation,
    // so that axis is left unchanged by the transform.
    const auto value = [this](size_t i, float missing) {
        return m_transform[i] ? float(m_transform[i]->value()) : missing;
    };
    VideoTransform transform;
    transform.scaleX = value(0, 1.0f);
    transform.scaleY = value(1, 1.0f);
    transform.scaleZ = value(2, 1.0f);
    transform.translationX = value(3, 0.0f);
    transform.translationY = value(4, 0.0f);
    transform.translationZ = value(5, 0.0f);
    transform.rotationX = value(6, 0.0f);
    transform.rotationY = value(7, 0.0f);
    transform.rotationZ = value(8, 0.0f);
    video->setSourceTransform(transform);
    // Asks for the push directly: the scene update in afterFieldWrite() concerns looping, which a
    // transform does not affect.
    requestLivePush();
}

void ClipInspector::followClipGain(double gain)
{
    PageWidgets &page = isVideoClip() ? m_video : m_audio;
    // qFuzzyCompare() is of no use when one side is 0, so 1.0 is added to both: 0 against 0 is
    // compared as 1 against 1. A gain that the box already holds leaves it untouched, so typing is
    // not disturbed by its own echo.
    if (page.gain && !qFuzzyCompare(page.gain->value() + 1.0, gain + 1.0)) {
        // Without the guard, the box would write its two-decimal rounding over the gain that the
        // clip has just reported.
        const bool applying = std::exchange(m_applying, true);
        page.gain->setValue(gain);
        m_applying = applying;
    }
    requestLivePush();
}

// --- Points ---------------------------------------------------------------

void ClipInspector::applyPointsMs(Clip *clip, qint64 start, qint64 end, qint64 loopStart, qint64 loopEnd,
                                  qint64 mediaLength)
{
    if (!clip || mediaLength <= 0)
        return;
    // The points are handled as one set because their limits depend on each other, and this
    // happens before any setter runs. The setters below therefore use only the values in points,
    // not the raw arguments.
    const ClipPoints points = consistentPointsMs(start, end, loopStart, loopEnd, mediaLength);
    if (auto *video = qobject_cast<ClipVideo *>(clip)) {
        video->setVideoInMs(points.start);
        video->setVideoOutMs(points.end);
        video->setLoopInMs(points.loopStart);
        video->setLoopOutMs(points.loopEnd);
        // False, because the markers are pushed once below for audio and video alike; true would
        // push them twice.
        applyVideoMediaDuration(video, mediaLength, false);
    } else {
        clip->setPointsMs(mediaLength, points.start, points.end, points.loopStart, points.loopEnd);
        if (clip == m_clip)
            updateAudioPositionRanges(mediaLength);
    }
    // A clip other than the one shown still gets its points, but the markers and labels on screen
    // belong to the current clip and stay.
    if (clip == m_clip) {
        pushMarkersToScene();
        refreshDurations();
    }
}

void ClipInspector::applyPreparedDuration(Clip *clip, qint64 mediaLength)
{
    if (!clip || mediaLength <= 0 || clip->type() == Utility::Video)
        return;
    double s = clip->start();
    double e = clip->end();
    double ls = clip->loopStart();
    double le = clip->loopEnd();
    // A clip counts as fresh with start and loop start at 0, both ends at 5 s and a length of 0.
    // The comparisons have tolerances because the values are doubles. Such a clip is spread over
    // the whole file: 183250 ms gives an end and loop end of 183.25 s.
    const bool fresh = std::abs(s) <= 1e-12 && std::abs(ls) <= 1e-12 && std::abs(e - 5.0) < 0.0005
                       && std::abs(le - 5.0) < 0.0005 && std::abs(clip->lenght()) <= 1e-12;
    // Points that leave no playable span, such as start and end both at 4 s, are replaced by the
    // whole media in the same way. Any other points are kept and pass on to applyPointsMs().
    const bool inconsistent = s >= e || ls >= le || e <= 0.0 || le <= 0.0;
    if (fresh || inconsistent) {
        s = 0.0;
        e = double(mediaLength) / 1000.0;
        ls = 0.0;
        le = e;
    }
    applyPointsMs(clip, secondsToMs(s), secondsToMs(e), secondsToMs(ls), secondsToMs(le), mediaLength);
}

void ClipInspector::updateAudioPositionRanges(qint64 mediaLength)
{
    const double maximum = double(std::max<qint64>(mediaLength, 0)) / 1000.0;
    for (QDoubleSpinBox *box : m_audio.positions) {
        // Lowering the maximum can clamp the current value and emit valueChanged; unblocked, that
        // could reach writePosition() as an edit.
        const QSignalBlocker blocker(box);
        box->setEnabled(mediaLength > 0);
        box->setMaximum(maximum);
    }
    m_audio.resetPositions->setEnabled(mediaLength > 0);
    if (mediaLength <= 0 || !m_clip)
        return;
    const bool applying = std::exchange(m_applying, true);
    const double s = m_clip->start();
    const double e = m_clip->end();
    const double ls = m_clip->loopStart();
    const double le = m_clip->loopEnd();
    // Each box is bounded by its neighbours with a gap of 1 ms. For a 12 s file with start 2, end
    // 10 and loop 3 to 9, start may run from 0 to 9.999, end from 2.001 to 12, loop start from 2
    // to 9.999 and loop end from 3.001 to 10.
    const auto set = [](QDoubleSpinBox *box, double low, double high, double value) {
        const QSignalBlocker blocker(box);
        box->setRange(low, std::max(low, high));
        // Set after the range, since a spin box clamps to the limits in force at that moment.
        box->setValue(value);
    };
    set(m_audio.positions[0], 0.0, std::max(e - 0.001, 0.0), s);
    set(m_audio.positions[1], std::min(s + 0.001, maximum), maximum, e);
    set(m_audio.positions[2], s, std::max(e - 0.001, s), ls);
    set(m_audio.positions[3], std::min(ls + 0.001, e), e, le);
    m_applying = applying;
}

void ClipInspector::updateVideoPositionRanges(qint64 mediaLength)
{
    const double maximum = double(std::max<qint64>(mediaLength, 0)) / 1000.0;
    for (QDoubleSpinBox *box : m_video.positions) {
        const QSignalBlocker blocker(box);
        box->setEnabled(mediaLength > 0);
        box->setMaximum(maximum);
    }
    m_video.resetPositions->setEnabled(mediaLength > 0);
    auto *video = qobject_cast<ClipVideo *>(m_clip.data());
    if (mediaLength < 1 || !video)
        return;
    const double i = double(video->videoInMs()) / 1000.0;
    const double o = double(video->videoOutMs()) / 1000.0;
    const double li = double(video->loopInMs()) / 1000.0;
    // Sets limits only, with the same 1 ms gaps as for audio; the values follow in
    // fillVideoPositions(). The loop end is not read, as none of the four ranges depends on it.
    const auto range = [](QDoubleSpinBox *box, double low, double high) {
        const QSignalBlocker blocker(box);
        box->setRange(low, std::max(low, high));
    };
    range(m_video.positions[0], 0.0, std::max(o - 0.001, 0.0));
    range(m_video.positions[1], std::min(maximum, i + 0.001), maximum);
    range(m_video.positions[2], i, std::max(o - 0.001, i));
    range(m_video.positions[3], std::min(o, li + 0.001), o);
}

void ClipInspector::fillVideoPositions(ClipVideo *clip, qint64 mediaLength)
{
    // The ranges come first because setValue() clamps: with an old maximum of 5 s, a point at 8 s
    // would be shown as 5 s.
    updateVideoPositionRanges(mediaLength);
    if (!clip)
        return;
    const bool applying = std::exchange(m_applying, true);
    const std::array<qint64, 4> points = videoPointsMs(clip);
    for (size_t i = 0; i < 4; ++i) {
        const QSignalBlocker blocker(m_video.positions[i]);
        // An unknown length shows 0 in the disabled boxes, while the clip keeps its points. The
        // form must therefore not be written back in this state.
        m_video.positions[i]->setValue(mediaLength <= 0 ? 0.0 : double(points[i]) / 1000.0);
    }
    m_applying = applying;
    refreshDurations();
}

void ClipInspector::applyVideoMediaDuration(ClipVideo *clip, qint64 mediaLength, bool pushMarkers)
{
    if (!clip)
        return;
    // The duration is stored on whichever clip is passed, but the form and markers below follow
    // only when that clip is the one shown.
    clip->setMediaDurationMs(mediaLength);
    if (clip != m_clip)
        return;
    fillVideoPositions(clip, mediaLength);
    if (pushMarkers && m_video.scene) {
        // The guard keeps the scene's reaction to these markers from being handled as an edit by
        // code that tests m_applying.
        const bool applying = std::exchange(m_applying, true);
        const std::array<qint64, 4> points = clipPointsMs(clip);
        m_video.scene->setMarkers(points[0], points[1], points[2], points[3]);
        m_applying = applying;
    }
}

void ClipInspector::resetAudioPositions()
{
    // Start and loop start go to 0, end and loop end to the media length: a 4000 ms file gives 0,
    // 4000, 0, 4000. An unknown length changes no point.
    if (m_clip && m_mediaLengthMs > 0)
        applyPointsMs(m_clip, 0, m_mediaLengthMs, 0, m_mediaLengthMs, m_mediaLengthMs);
    requestLivePush();
}

void ClipInspector::resetVideoPositions()
{
    auto *video = qobject_cast<ClipVideo *>(m_clip.data());
    if (!video || !m_previewPlayer)
        return;
    const qint64 length = m_videoDurationMs >= 1 ? m_videoDurationMs : m_previewPlayer->duration();
    // Without a length the out points would become 0 or negative, so the clip is left as it is.
    if (length < 1)
        return;
    // Zero and the full length already fit together, so these values are set directly without
    // consistentPointsMs(). The form, markers and labels then have to be refreshed here.
    video->setVideoInMs(0);
    video->setVideoOutMs(length);
    video->setLoopInMs(0);
    video->setLoopOutMs(length);
    fillVideoPositions(video, length);
    pushMarkersToScene();
    refreshDurations();
    requestLivePush();
}

void ClipInspector::resetVideoSourceTransform()
{
    auto *video = qobject_cast<ClipVideo *>(m_clip.data());
    if (!video)
        return;
    // The clip is reset first and the boxes are then read from it. fillTransform() blocks their
    // signals, so no write function runs and the live push must be requested here.
    video->resetSourceTransform();
    fillTransform(video);
    requestLivePush();
}

void ClipInspector::refreshDurations()
{
    const bool video = isVideoClip();
    const PageWidgets &page = video ? m_video : m_audio;
    const qint64 length = video ? knownMediaLengthMs() : m_mediaLengthMs;
    if (length <= 0 || !m_clip) {
        for (QLabel *label : {page.mediaDuration, page.clipDuration, page.loopDuration})
            label->setText(QStringLiteral("--"));
        return;
    }
    page.mediaDuration->setText(formatMediaDuration(length));
    // Rounding to the nearest millisecond hides binary fractions: 2.3 - 2.0 times 1000 is slightly
    // below 300, and plain truncation would show 299. The lower limit of 0 covers an end that lies
    // before the start.
    page.clipDuration->setText(
        formatMediaDuration(std::max<qint64>(std::llround((m_clip->end() - m_clip->start()) * 1000.0), 0)));
    page.loopDuration->setText(
        formatMediaDuration(std::max<qint64>(std::llround((m_clip->loopEnd() - m_clip->loopStart()) * 1000.0), 0)));
}

// --- Language change ------------------------------------------------------

void ClipInspector::resetMembers()
{
    // Runs after retranslateUi() has deleted the children, so the pointers must be dropped before
    // setupUi() and ensurePages() build again. m_pagesBuilt matters most: left true, ensurePages()
    // would return without making any page.
    m_pages = nullptr;
    m_pagesBuilt = false;
    m_audio = PageWidgets();
    m_video = PageWidgets();
    m_endMode = nullptr;
    m_transform = {};
    m_resetTransform = nullptr;
    m_videoWidget = nullptr;
    m_automationFadeIn = m_automationFadeOut = m_lightFadeIn = m_lightFadeOut = nullptr;
    m_previewPlayer = nullptr;
    m_previewOutput = nullptr;
    m_positionTimer = nullptr;
    m_livePushTimer = nullptr;
    m_clip = nullptr;
    m_clipGainConnection = {};
    m_applying = false;
    m_mediaLengthMs = -1;
    m_videoDurationMs = -1;
    m_previewTargetMs = -1;
    m_previewSeekAtMs = 0;
    m_dragStartPoints = {};
    m_waveformWatcher = nullptr;
    m_extractProcess = nullptr;
    m_extractPartPath.clear();
    m_extractRawPath.clear();
}

void ClipInspector::retranslateUi()
{
    if (!m_pages)
        return;
    if (m_clip && !m_applying) {
        // A name typed but not yet confirmed is kept.
        updateClipFromForm();
    }
    // Local copies are needed because resetMembers() clears m_clip. As guarded pointers they turn
    // null if their object goes during the teardown, and the inspector then ends on the
    // placeholder.
    const QPointer<Clip> kept = m_clip;
    const QPointer<Mixer> mixer = m_mixer;
    if (m_clipGainConnection)
        disconnect(m_clipGainConnection);
    // Timers, preview and waveform work are stopped while their objects still exist, so that none
    // of them acts on widgets deleted below.
    m_livePushTimer->stop();
    m_positionTimer->stop();
    stopPreview();
    cancelWaveformWork();
    forgetWaveformWatcher();

    // The light cue editor stops its own test as it goes.
    QLayout *old = layout();
    clearLayout(old);
    // A widget accepts a new layout only when it has none, so the old one must be gone before
    // setupUi() creates the next.
    delete old;
    // A copy of the list, because each deletion changes the inspector's own one. The loop removes
    // what no layout managed, such as timers, scenes and the preview player, and spares m_factory,
    // which is used again below.
    const QObjectList children = this->children();
    for (QObject *child : children) {
        if (child != m_factory.data())
            delete child;
    }
    const int requestId = m_waveformRequestId;
    resetMembers();
    // Results of requests made before the rebuild must never match.
    m_waveformRequestId = requestId + 1;
    m_mixer = mixer;
    setupUi();
    if (m_factory)
        m_factory->connectChild();
    // setClip() builds the new pages through ensurePages() and fills them from the clip, which
    // already holds the edits saved at the top.
    if (kept)
        setClip(kept);
    else
        clearInspector();
}
