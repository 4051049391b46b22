/*
 * Declares a widget that keeps one normalised volume and presents it through several child
 * controls. The properties give Qt's property system access by name, and their getters return
 * stored fields without asking a child widget. Changes come in through the public slots, while the
 * protected slots each cover one direction between the stored volume, the fader or knob, and the
 * spin box. The overrides from the base class add access by key.
 */
#pragma once

#include "core/OrvContainer.h"

#include <QList>
#include <QPointer>

// The class holds only pointers to these types, so their names are enough here. A source file that
// calls through one of the pointers must include its header.
class CheckBox;
class DoubleSpinBox;
class Label;
class LevelMeter;
class OrvSlider;
class Potentiometer;
class QAbstractSlider;
class QAction;
class QBoxLayout;
class QHBoxLayout;
class QTimer;
class QVBoxLayout;

// The fader of the strips: one normalised volume shown on a vertical fader,
// a horizontal fader or a knob, with a name, an "On" box, a spin box in
// value, percent or decibel display and one level meter per channel.
class Slider : public OrvContainer
{
    Q_OBJECT
    Q_PROPERTY(bool on READ isOn WRITE setOn)
    Q_PROPERTY(bool isDb READ isDb WRITE setIsDb)
    Q_PROPERTY(bool isPourcent READ isPourcent WRITE setIsPourcent NOTIFY pourcentChanged)
    Q_PROPERTY(bool InvertedAppearance READ invertedAppearance WRITE setInvertedAppearance)
    Q_PROPERTY(bool InvertedControls READ invertedControls WRITE setInvertedControls)
    Q_PROPERTY(bool VisibleVu READ isVumeterVisible WRITE showVumeter)
    Q_PROPERTY(bool VisibleSpin READ isSpinBoxVisible WRITE showSpinBox)
    Q_PROPERTY(bool VisibleOn READ isOnVisible WRITE showOn)
    Q_PROPERTY(bool VisibleName READ isNameVisible WRITE showName)
    Q_PROPERTY(double volume READ volume WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(double factor READ factor WRITE setFactor)
    Q_PROPERTY(double min READ minimum WRITE setMin)
    Q_PROPERTY(double max READ maximum WRITE setMax)
    Q_PROPERTY(double minDb READ minDb WRITE setMinDb)
    Q_PROPERTY(double maxDb READ maxDb WRITE setMaxDb)
    Q_PROPERTY(double nbChannels READ nbChannelsValue WRITE setNbChannelsValue)
    Q_PROPERTY(SliderTypes sliderType READ sliderType WRITE setSliderType NOTIFY sliderTypeChanged)

public:
    // A fixed underlying type: a stored or scripted int outside the three
    // is a valid value that setSliderType can refuse.
    enum SliderTypes : int { Vertical = 0, Horizontal = 1, Rotary = 2 };
    // Registers the enum with the meta-object system, so the sliderType property can be read and
    // written by enumerator name as well as by number.
    Q_ENUM(SliderTypes)

    explicit Slider(QWidget *parent = nullptr);
    ~Slider() override;

    // Gives the stored volume even while the slider is off; the 0 sent by valueChanged in that
    // state is not reflected here.
    double volume() const { return m_volume; }
    bool isOn() const { return m_on; }
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    double span() const { return m_span; }
    double factor() const { return m_factor; }
    double minDb() const { return m_minDb; }
    double maxDb() const { return m_maxDb; }
    // The two display flags are stored separately and can both be true; SliderLaw::displayFor
    // settles that case in favour of percent.
    bool isDb() const { return m_isDb; }
    bool isPourcent() const { return m_isPourcent; }
    bool invertedAppearance() const { return m_invertedAppearance; }
    bool invertedControls() const { return m_invertedControls; }
    bool isVumeterVisible() const { return m_visibleVu; }
    bool isSpinBoxVisible() const { return m_visibleSpin; }
    bool isOnVisible() const { return m_visibleOn; }
    bool isNameVisible() const { return m_visibleName; }
    int nbChannels() const { return m_nbChannels; }
    double nbChannelsValue() const { return m_nbChannels; }
    // The property is a double, so the fraction is cut off before the count is set: 2.9 asks for 2
    // channels. The value must fit in an int.
    void setNbChannelsValue(double value) { setNbChannels(int(value)); }
    SliderTypes sliderType() const { return m_sliderType; }
    void setSliderType(SliderTypes type);

    // The level meters, one per channel.
    QList<LevelMeter *> meters() const;
    // Every meter's held peak dropped: see LevelMeter::settle.
    void settleMeters();
    QAction *percentAction() const { return m_percentAction; }

    void setName(const QString &name) override;
    // The map holds guarded pointers, which turn null when their object is destroyed, so test an
    // entry before using it.
    QMap<QString, QPointer<QObject>> getControlableParameters() override;

signals:
    // The volume, or 0 while off.
    void valueChanged(qreal value);
    void sliderPressed();
    void sliderReleased();
    // The argument type is written with its class name because string-based connections compare
    // signatures as text.
    void sliderTypeChanged(Slider::SliderTypes type);
    void pourcentChanged(bool isPourcent);

public slots:
    void setInvertedControls(bool value);
    void setInvertedAppearance(bool value);
    void setOn(bool on);
    void setNbChannels(int value);
    void setFactor(qreal factor);
    void setMin(qreal min);
    void setMax(qreal max);
    void setControlableParameters(const QString &key, qreal value) override;
    void setValue(qreal qrealvol);
    void setIsPourcent(bool isPourcent);
    void setIsDb(bool isDb);
    void setVumeterLevel(qreal vol, int index = -1);
    void setRange(qreal min, qreal max);
    void showVumeter(bool on);
    void showSpinBox(bool on);
    void showOn(bool on);
    void showName(bool VisibleName);
    void setMinDb(qreal minDb);
    void setMaxDb(qreal maxDb);
    void retranslateUi() override;

protected slots:
    void refreshType();
    void refreshSpin();
    // An integer position is coarser than the stored volume. On SliderLaw's linear scale 0.3
    // becomes 1228 of 4096, which reads back as about 0.2998, so echoing a programmatic move
    // through here would coarsen an exact volume.
    void setVolumeFromSlider(int val);
    void setVolumeFromLCD(qreal val);
    void setLCDFromVolume(qreal val);
    void setSliderFromVolume(qreal val);
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void createActions();

private:
    void setupForm();
    // The common Qt base class lets the caller treat the faders and the knob alike.
    QAbstractSlider *currentControl() const;
    void showLcdVolume();

    // An entry turns null if its meter is deleted elsewhere, so check it before use. The raw
    // pointers handed out by meters() carry no such guard.
    QList<QPointer<LevelMeter>> m_meters;
    double m_volume = 1.0;
    // SliderLaw uses such a factor as the exponent of its decibel curve: with 3, half the travel
    // gives 0.5 cubed, a volume of 0.125.
    double m_factor = 3.0;
    // Stored rather than computed, so it has to be kept in step with the two bounds below; the
    // defaults agree, 255 - 0 = 255.
    double m_span = 255.0;
    double m_min = 0.0;
    double m_max = 255.0;
    // Equals SliderLaw::FloorDb, the level displayed for silence. The 0 dB maximum is a volume of
    // 1, since 20 × log10(1) = 0.
    double m_minDb = -100.0;
    double m_maxDb = 0.0;
    bool m_on = true;
    bool m_visibleVu = false;
    bool m_visibleSpin = true;
    bool m_visibleName = true;
    bool m_visibleOn = true;
    bool m_isDb = false;
    bool m_isPourcent = false;
    bool m_invertedAppearance = false;
    bool m_invertedControls = false;
    // Starts at 2 while m_meters starts empty, so the count and the list agree only after the
    // meters have been built.
    int m_nbChannels = 2;
    SliderTypes m_sliderType = Vertical;

    // The form.
    QVBoxLayout *m_verticalLayout = nullptr;
    QHBoxLayout *m_vSliderLayout = nullptr;
    QVBoxLayout *m_hSliderLayout = nullptr;
    QHBoxLayout *m_onLayout = nullptr;
    OrvSlider *m_slider = nullptr;
    Potentiometer *m_rotary = nullptr;
    Label *m_nameLabel = nullptr;
    CheckBox *m_onBox = nullptr;
    OrvSlider *m_horizontalSlider = nullptr;
    DoubleSpinBox *m_spinbox = nullptr;
    // The readout follows a fast stream of values (a MIDI controller, a
    // fade) once per frame: laying its text out costs more than the rest.
    QTimer *m_lcdTimer = nullptr;
    double m_lcdVolume = 1.0;
    bool m_lcdPending = false;

    QAction *m_percentAction = nullptr;
    QAction *m_separatorAction = nullptr;
};
