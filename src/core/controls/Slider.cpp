/*
 * Combines a vertical fader, a horizontal fader and a rotary knob, one of them shown at a time,
 * with a readout, an on box, a name and level meters around one stored volume. setValue clamps
 * m_volume, moves the shown control and the readout with their signals blocked, and emits
 * valueChanged. Edits by the user enter through setVolumeFromSlider or setVolumeFromLCD, which
 * call setValue and then emit needParameterChanged; a plain setValue does not emit it. SliderLaw
 * converts between volume, position and display. setupForm runs first because the other methods
 * rely on its widgets.
 */
#include "core/controls/Slider.h"

#include "core/controls/CheckBox.h"
#include "core/controls/DoubleSpinBox.h"
#include "core/controls/Label.h"
#include "core/controls/LevelMeter.h"
#include "core/controls/OrvSlider.h"
#include "core/controls/Potentiometer.h"
#include "core/controls/SliderLaw.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// How often a readout in motion is drawn again.
constexpr int kLcdFrameMs = 40;

// Gives the three controls the same position range, so one SliderLaw conversion serves whichever
// is shown. The maximum must precede the value: a fresh QAbstractSlider ends at 99 and would clamp
// it.
void setupControl(QAbstractSlider *control)
{
    control->setMinimum(0);
    control->setMaximum(SliderLaw::MaxPosition);
    control->setSingleStep(50);
    control->setPageStep(100);
    control->setValue(SliderLaw::MaxPosition);
}

void setFrameworkFlags(QObject *object, bool valueAble, bool automAble, bool readAble)
{
    object->setProperty("ValueAble", valueAble);
    object->setProperty("AutomAble", automAble);
    object->setProperty("ReadAble", readAble);
}
} // namespace

Slider::Slider(QWidget *parent)
    : OrvContainer(parent)
{
    // Form and actions come before the first refreshSpin, which already writes to the spin box and
    // the current control.
    setupForm();
    createActions();
    setContentsMargins(0, 0, 0, 0);
    setMinimumSize(10, 10);

    m_min = 0;
    m_max = 255;
    m_span = 255;
    refreshSpin();

    m_isPourcent = false;
    emit pourcentChanged(false);
    refreshSpin();

    connect(m_spinbox, &QDoubleSpinBox::valueChanged, this, &Slider::setVolumeFromLCD);
    // Uses clicked, which only the user triggers, so the setChecked call inside setOn does not
    // call setOn again.
    connect(m_onBox, &QAbstractButton::clicked, this, &Slider::setOn);

    refreshType();
    refreshSpin();
    showVumeter(m_visibleVu);
}

Slider::~Slider() = default;

// Stacks two groups: a row with the vertical fader between two spacers, and below it a column of
// rotary, name and on row, horizontal fader and spin box. showVumeter inserts meters by index into
// both, so adding or moving an item here shifts where they land.
void Slider::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MultiSlider"));
    resize(287, 399);
    setMinimumSize(100, 20);
    // The menu is built from the actions that createActions adds to the strip. Children set to
    // NoContextMenu pass the request up to it.
    setContextMenuPolicy(Qt::ActionsContextMenu);

    m_verticalLayout = new QVBoxLayout(this);
    m_verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_verticalLayout->setSpacing(0);
    m_verticalLayout->setContentsMargins(0, 0, 0, 0);

    m_vSliderLayout = new QHBoxLayout();
    m_vSliderLayout->setObjectName(QStringLiteral("VSliderLayout"));
    m_vSliderLayout->setSpacing(0);
    m_vSliderLayout->addItem(new QSpacerItem(40, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

    m_slider = new OrvSlider(Qt::Vertical, this);
    m_slider->setObjectName(QStringLiteral("m_Slider"));
    m_slider->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_slider->setMinimumSize(30, 0);
    m_slider->setContextMenuPolicy(Qt::NoContextMenu);
    setupControl(m_slider);
    m_slider->setInvertedControls(false);
    m_vSliderLayout->addWidget(m_slider);
    m_vSliderLayout->addItem(new QSpacerItem(40, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_verticalLayout->addLayout(m_vSliderLayout);

    m_hSliderLayout = new QVBoxLayout();
    m_hSliderLayout->setObjectName(QStringLiteral("HSliderLayout"));
    m_hSliderLayout->setSpacing(0);

    m_rotary = new Potentiometer(this);
    m_rotary->setObjectName(QStringLiteral("rotary"));
    m_rotary->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setupControl(m_rotary);
    setFrameworkFlags(m_rotary, true, true, true);
    m_hSliderLayout->addWidget(m_rotary);

    m_onLayout = new QHBoxLayout();
    m_onLayout->setObjectName(QStringLiteral("onLayout"));
    m_onLayout->setSpacing(0);

    m_nameLabel = new Label(this);
    m_nameLabel->setObjectName(QStringLiteral("namelabel"));
    m_nameLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_nameLabel->setContextMenuPolicy(Qt::NoContextMenu);
    m_nameLabel->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    setFrameworkFlags(m_nameLabel, false, false, true);
    m_onLayout->addWidget(m_nameLabel);

    m_onBox = new CheckBox(this);
    m_onBox->setObjectName(QStringLiteral("On"));
    m_onBox->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_onBox->setContextMenuPolicy(Qt::NoContextMenu);
    m_onBox->setLayoutDirection(Qt::RightToLeft);
    m_onBox->setChecked(true);
    setFrameworkFlags(m_onBox, false, true, true);
    m_onLayout->addWidget(m_onBox);
    m_hSliderLayout->addLayout(m_onLayout);

    m_horizontalSlider = new OrvSlider(Qt::Horizontal, this);
    m_horizontalSlider->setObjectName(QStringLiteral("horizontalSlider"));
    m_horizontalSlider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_horizontalSlider->setMinimumSize(10, 30);
    m_horizontalSlider->setContextMenuPolicy(Qt::NoContextMenu);
    setupControl(m_horizontalSlider);
    m_hSliderLayout->addWidget(m_horizontalSlider);

    m_spinbox = new DoubleSpinBox(this);
    m_spinbox->setObjectName(QStringLiteral("m_spinbox"));
    m_spinbox->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_spinbox->setContextMenuPolicy(Qt::NoContextMenu);
    m_spinbox->setFrame(false);
    m_spinbox->setAlignment(Qt::AlignCenter);
    m_spinbox->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    m_spinbox->setAccelerated(true);
    m_spinbox->setDecimals(1);
    m_spinbox->setMaximum(100);
    setFrameworkFlags(m_spinbox, false, false, false);
    m_hSliderLayout->addWidget(m_spinbox);
    m_verticalLayout->addLayout(m_hSliderLayout);

    m_verticalLayout->addItem(new QSpacerItem(0, 1, QSizePolicy::Minimum, QSizePolicy::Minimum));
}

void Slider::createActions()
{
    m_percentAction = new QAction(this);
    m_percentAction->setCheckable(true);
    m_percentAction->setChecked(false);
    connect(m_percentAction, &QAction::toggled, this, &Slider::setIsPourcent);
    // The check mark follows without toggling the display a second time.
    connect(this, &Slider::pourcentChanged, m_percentAction, [this](bool on) {
        const QSignalBlocker blocker(m_percentAction);
        m_percentAction->setChecked(on);
    });
    addAction(m_percentAction);

    m_separatorAction = new QAction(this);
    m_separatorAction->setSeparator(true);
    addAction(m_separatorAction);

    // Comes last, as it sets the text of the action created above.
    retranslateUi();
}

void Slider::retranslateUi()
{
    setWindowTitle(QCoreApplication::translate("MultiSlider", "Form"));
    setAccessibleName(QCoreApplication::translate("MultiSlider", "slider"));
    m_slider->setAccessibleName(QCoreApplication::translate("MultiSlider", "Vslider"));
    m_rotary->setAccessibleName(QCoreApplication::translate("MultiSlider", "rotary"));
    m_nameLabel->setAccessibleName(QCoreApplication::translate("MultiSlider", "Name"));
    m_nameLabel->setText(QCoreApplication::translate("MultiSlider", "Volume"));
    m_onBox->setAccessibleName(QCoreApplication::translate("MultiSlider", "On"));
    m_onBox->setText(QCoreApplication::translate("MultiSlider", "On"));
    m_horizontalSlider->setAccessibleName(QCoreApplication::translate("MultiSlider", "Hslider"));
    m_spinbox->setAccessibleName(QCoreApplication::translate("MultiSlider", "Slider"));
    m_spinbox->setSuffix(QCoreApplication::translate("MultiSlider", " %"));

    // A strip's name outlives a change of language.
    if (!m_name.isEmpty()) {
        setWindowTitle(m_name);
        m_nameLabel->setText(m_name);
    }

    if (m_percentAction) {
        m_percentAction->setText(tr("%"));
        m_percentAction->setStatusTip(tr("Switch between the value and % display"));
    }
    // Must stay at the end: it replaces the percent suffix set above with the one for the display
    // in use.
    refreshSpin();
}

void Slider::setName(const QString &name)
{
    OrvContainer::setName(name);
    m_nameLabel->setText(name);
}

// Lists no parameters, although setControlableParameters still passes keyed values on to the
// container.
QMap<QString, QPointer<QObject>> Slider::getControlableParameters()
{
    return {};
}

void Slider::setControlableParameters(const QString &key, qreal value)
{
    if (isAutomable() && isEnabled())
        OrvContainer::setControlableParameters(key, value);
}

QList<LevelMeter *> Slider::meters() const
{
    // Destroyed meters leave null entries, which are skipped here, so a position in the returned
    // list can differ from the channel index used by setVumeterLevel.
    QList<LevelMeter *> list;
    for (const QPointer<LevelMeter> &meter : m_meters) {
        if (meter)
            list.append(meter.data());
    }
    return list;
}

void Slider::settleMeters()
{
    for (const QPointer<LevelMeter> &meter : std::as_const(m_meters)) {
        if (meter)
            meter->settle();
    }
}

void Slider::setInvertedControls(bool value)
{
    m_invertedControls = value;
    m_slider->setInvertedControls(value);
    m_horizontalSlider->setInvertedControls(value);
    m_rotary->setInvertedControls(value);
}

void Slider::setInvertedAppearance(bool value)
{
    m_invertedAppearance = value;
    m_slider->setInvertedAppearance(value);
    m_horizontalSlider->setInvertedAppearance(value);
    m_rotary->setInvertedAppearance(value);
}

void Slider::setOn(bool on)
{
    m_on = on;
    m_onBox->setChecked(on);
    // The volume itself survives switching off. With 0.8 stored, setOn(false) makes setValue emit
    // 0 while control and readout stay at 0.8, and setOn(true) emits 0.8 again.
    setValue(m_volume);
}

void Slider::setNbChannels(int value)
{
    m_nbChannels = value;
    showVumeter(m_visibleVu);
}

// Only stores the factor; it takes effect at the next conversion between volume and position.
void Slider::setFactor(qreal factor)
{
    m_factor = factor;
}

void Slider::setMin(qreal min)
{
    m_min = min;
    // m_span has to follow each change of either limit, because the display conversions take the
    // minimum and the span, not the maximum.
    m_span = m_max - m_min;
    refreshSpin();
}

void Slider::setMax(qreal max)
{
    m_max = max;
    m_span = m_max - m_min;
    refreshSpin();
}

// Changes both limits with a single refresh, so valueChanged goes out once and the spin box never
// sees a new minimum paired with an old maximum.
void Slider::setRange(qreal min, qreal max)
{
    m_min = min;
    m_max = max;
    m_span = m_max - m_min;
    refreshSpin();
}

// Like setMaxDb, only stores the limit. The spin box takes it over at the next refreshSpin in
// decibel display, for example through setIsDb.
void Slider::setMinDb(qreal minDb)
{
    m_minDb = minDb;
}

void Slider::setMaxDb(qreal maxDb)
{
    m_maxDb = maxDb;
}

void Slider::setIsDb(bool isDb)
{
    m_isDb = isDb;
    refreshSpin();
}

void Slider::setIsPourcent(bool isPourcent)
{
    m_isPourcent = isPourcent;
    emit pourcentChanged(isPourcent);
    refreshSpin();
}

void Slider::setValue(qreal qrealvol)
{
    // Stops NaN and infinity before they reach m_volume, from where each later refresh would
    // spread them to the widgets and listeners.
    if (!std::isfinite(qrealvol)) {
        qWarning() << "void Slider::setValue(qreal)" << "ignored non-finite value" << qrealvol;
        return;
    }
    m_volume = SliderLaw::clampVolume(qrealvol);
    setSliderFromVolume(m_volume);
    setLCDFromVolume(m_volume);
    // Emitted on each accepted call, even for an unchanged volume; setOn relies on this to
    // announce the switch.
    emit valueChanged(m_on ? m_volume : 0.0);
}

void Slider::setVumeterLevel(qreal vol, int index)
{
    if (index < 0 || index >= m_meters.size()) {
        qWarning() << "void Slider::setVumeterLevel(qreal, int)" << "index out of range" << index;
        return;
    }
    // The entry is null once its meter has been destroyed; the level is then dropped.
    if (LevelMeter *meter = m_meters.at(index))
        meter->setValue(vol);
}

void Slider::showSpinBox(bool on)
{
    m_visibleSpin = on;
    m_spinbox->setVisible(on);
}

void Slider::showOn(bool on)
{
    m_visibleOn = on;
    m_onBox->setVisible(on);
}

void Slider::showName(bool VisibleName)
{
    m_visibleName = VisibleName;
    m_nameLabel->setVisible(VisibleName);
}

// Brings the number of meters in line with m_nbChannels, places them for the current slider type
// and applies the visibility. Changes of channel count or type call it with the stored flag, so it
// has to cope with meters that are already in a layout.
void Slider::showVumeter(bool on)
{
    m_visibleVu = on;

    while (m_meters.size() < m_nbChannels)
        m_meters.append(new LevelMeter(this));
    // A negative channel count is treated as zero, which empties the list without taking from an
    // empty one.
    while (m_meters.size() > std::max(m_nbChannels, 0)) {
        const QPointer<LevelMeter> meter = m_meters.takeLast();
        if (meter) {
            m_vSliderLayout->removeWidget(meter);
            m_hSliderLayout->removeWidget(meter);
            // deleteLater waits for the event loop, so the meter is hidden at once and does not
            // linger at its old place.
            meter->hide();
            meter->deleteLater();
        }
    }

    const int n = m_nbChannels;
    // The first group gets the odd meter: 3 channels give 1 + 1 = 2.
    const int half = n / 2 + n % 2;
    for (int i = 0; i < m_meters.size(); ++i) {
        LevelMeter *meter = m_meters.at(i);
        if (!meter)
            continue;
        // Taken out of both layouts because the type may have changed since the last placement,
        // and a widget must not be held by two layouts.
        m_vSliderLayout->removeWidget(meter);
        m_hSliderLayout->removeWidget(meter);
        meter->setMinimumSize(20, 20);
        // The extra 1 steps over the item behind the first group. In the vertical row, two meters
        // take slots 0 and 2: the first stands before the left spacer, the second between that
        // spacer and the fader.
        const int slot = i < half ? i : i + 1;
        switch (m_sliderType) {
        case Vertical:
            meter->setHorizontal(false);
            m_vSliderLayout->insertWidget(slot, meter);
            break;
        case Horizontal:
        case Rotary:
            meter->setHorizontal(true);
            // The offset of 3 skips rotary, name row and horizontal fader. Two meters go to
            // indexes 3 and 5, so the first lies above the spin box and the second below it.
            m_hSliderLayout->insertWidget(3 + slot, meter);
            break;
        }
    }
    for (const QPointer<LevelMeter> &meter : std::as_const(m_meters)) {
        if (meter)
            meter->setVisible(on);
    }
}

void Slider::setSliderType(SliderTypes type)
{
    // A stored or scripted value outside the enum keeps the present type.
    if (type != Vertical && type != Horizontal && type != Rotary) {
        qWarning() << "[Slider] unknown slider type" << int(type) << "refused";
        return;
    }
    m_sliderType = type;
    refreshType();
    emit sliderTypeChanged(type);
}

QAbstractSlider *Slider::currentControl() const
{
    switch (m_sliderType) {
    case Vertical:
        return m_slider;
    case Horizontal:
        return m_horizontalSlider;
    case Rotary:
        return m_rotary;
    }
    // Reached only with a value outside the enum; refreshType and setSliderFromVolume check for
    // the null.
    return nullptr;
}

// Shows the control for the current type and lets it alone drive the volume. The hidden controls
// are disconnected, so a change of their position cannot alter the volume.
void Slider::refreshType()
{
    QAbstractSlider *shown = currentControl();
    if (shown) {
        m_slider->setVisible(shown == m_slider);
        m_horizontalSlider->setVisible(shown == m_horizontalSlider);
        m_rotary->setVisible(shown == m_rotary);
        for (QAbstractSlider *control : {static_cast<QAbstractSlider *>(m_slider),
                                         static_cast<QAbstractSlider *>(m_horizontalSlider),
                                         static_cast<QAbstractSlider *>(m_rotary)}) {
            if (control == shown)
                connect(control, &QAbstractSlider::valueChanged, this, &Slider::setVolumeFromSlider,
                        Qt::UniqueConnection);
            else
                disconnect(control, &QAbstractSlider::valueChanged, this, &Slider::setVolumeFromSlider);
        }
    }
    showVumeter(m_visibleVu);
}

void Slider::refreshSpin()
{
    {
        // A new range must not read as an edit of the display.
        const QSignalBlocker blocker(m_spinbox);
        switch (SliderLaw::displayFor(m_isPourcent, m_isDb)) {
        case SliderLaw::Display::Percent:
            m_spinbox->setSuffix(tr("%"));
            // Going from a range of 0 to 255 at 200 to percent clamps the box to 100. Unblocked,
            // setVolumeFromLCD would take that as an entry of 100 %.
            m_spinbox->setRange(0, 100);
            break;
        case SliderLaw::Display::Decibel:
            m_spinbox->setSuffix(tr("dB"));
            m_spinbox->setRange(m_minDb, m_maxDb);
            break;
        case SliderLaw::Display::Value:
            m_spinbox->setSuffix(QString());
            m_spinbox->setRange(m_min, m_max);
            break;
        }
    }
    // Shows the unchanged volume in the new unit, and also emits valueChanged, so each change of
    // range or display is heard by listeners.
    setValue(m_volume);
}

void Slider::setVolumeFromSlider(int val)
{
    const double volume = SliderLaw::volumeFromPosition(val, m_isDb, m_factor);
    // Goes first, so that the strip already holds the new volume when needParameterChanged is
    // heard. Unlike valueChanged, that signal carries the volume even while the strip is off.
    setValue(volume);
    emit needParameterChanged(this, volume);
}

void Slider::setVolumeFromLCD(qreal val)
{
    const double volume = SliderLaw::volumeFromDisplay(val, SliderLaw::displayFor(m_isPourcent, m_isDb), m_min,
                                                       m_span);
    // An empty value range (max equal to min) gives no volume at all.
    if (!std::isfinite(volume)) {
        qWarning() << "void Slider::setVolumeFromLCD(qreal)" << "ignored non-finite value" << volume;
        return;
    }
    setValue(volume);
    emit needParameterChanged(this, volume);
}

// A value shows at once when the readout is at rest; values that follow
// show once per frame, the last one at the frame's end.
void Slider::setLCDFromVolume(qreal val)
{
    // Each call overwrites the value still waiting. With calls at 0, 10 and 25 ms, the first is
    // drawn at once, the second is never drawn and the third appears at 40 ms.
    m_lcdVolume = val;
    if (m_lcdTimer && m_lcdTimer->isActive()) {
        m_lcdPending = true;
        return;
    }
    if (!m_lcdTimer) {
        m_lcdTimer = new QTimer(this);
        m_lcdTimer->setObjectName(QStringLiteral("lcdFrame"));
        m_lcdTimer->setSingleShot(true);
        m_lcdTimer->setInterval(kLcdFrameMs);
        connect(m_lcdTimer, &QTimer::timeout, this, [this] {
            // A frame without new values leaves the timer stopped, so the next value is drawn
            // immediately again.
            if (!m_lcdPending)
                return;
            m_lcdPending = false;
            showLcdVolume();
            // Starts another frame after a late draw, which keeps a steady stream of values at one
            // draw per 40 ms.
            m_lcdTimer->start();
        });
    }
    showLcdVolume();
    m_lcdTimer->start();
}

// Converts at drawing time, so a value that waited through a change of display appears in the new
// unit. The box rounds to one decimal; without the blocker, that rounded number would return
// through setVolumeFromLCD and replace the exact volume.
void Slider::showLcdVolume()
{
    const QSignalBlocker blocker(m_spinbox);
    m_spinbox->setValue(
        SliderLaw::displayFromVolume(m_lcdVolume, SliderLaw::displayFor(m_isPourcent, m_isDb), m_min, m_span));
}

void Slider::setSliderFromVolume(qreal val)
{
    QAbstractSlider *control = currentControl();
    if (!control)
        return;
    // Positions are whole numbers, so an unblocked move would come back through
    // setVolumeFromSlider as a rounded volume and be announced as an edit by the user.
    const QSignalBlocker blocker(control);
    control->setValue(SliderLaw::positionFromVolume(val, m_isDb, m_factor));
}

void Slider::resizeEvent(QResizeEvent *event)
{
    // Painting is held back while the container handles the new size, so the strip is redrawn once
    // afterwards.
    setUpdatesEnabled(false);
    OrvContainer::resizeEvent(event);
    setUpdatesEnabled(true);
}

void Slider::mousePressEvent(QMouseEvent *event)
{
    // Only the left button counts as taking hold, so a right click for the context menu does not
    // emit sliderPressed.
    if (event->button() == Qt::LeftButton)
        emit sliderPressed();
    OrvContainer::mousePressEvent(event);
}

void Slider::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit sliderReleased();
    QWidget::mouseReleaseEvent(event);
}
