/*
 * Declares a widget that holds two clocks and the actions of its context menu. All of them are
 * created once, in the constructor, as Qt children, so the raw pointers below are not deleted by
 * hand. Backgrounds and scaling flags are stored here and also passed to the clocks, while colours
 * and the font live only in the analog clock. A change of view is announced through analogChanged.
 */
#pragma once

#include "core/OrvWidget.h"

#include <QColor>
#include <QFont>
#include <QPixmap>

// Only pointers to these are used here; code that calls into a clock or an action has to include
// its header.
class AnalogClock;
class DigitalClock;
class QAction;
class QHBoxLayout;

// Layout widget holding an analog and a digital clock, one shown at a time;
// its context menu switches between them and picks background pictures.
class Clocks : public OrvWidget
{
    Q_OBJECT
    Q_PROPERTY(bool analog READ isAnalog WRITE setAnalog NOTIFY analogChanged)
    Q_PROPERTY(QPixmap analogBackground READ analogBackground WRITE setAnalogBackground)
    Q_PROPERTY(QPixmap digitalBackground READ digitalBackground WRITE setDigitalBackground)
    Q_PROPERTY(bool scaledAnalogContents READ scaledAnalogContents WRITE setScaledAnalogContents)
    Q_PROPERTY(bool scaledDigitalContents READ scaledDigitalContents WRITE setScaledDigitalContents)
    Q_PROPERTY(QColor hourColor READ hourColor WRITE setHourColor)
    Q_PROPERTY(QColor minuteColor READ minuteColor WRITE setMinuteColor)
    Q_PROPERTY(QColor secondColor READ secondColor WRITE setSecondColor)
    Q_PROPERTY(QColor numberColor READ numberColor WRITE setNumberColor)
    Q_PROPERTY(QFont numberFont READ numberFont WRITE setNumberFont)

public:
    explicit Clocks(QWidget *parent = nullptr);
    ~Clocks() override;

    bool isAnalog() const { return m_analog; }
    QPixmap analogBackground() const { return m_analogBackground; }
    QPixmap digitalBackground() const { return m_digitalBackground; }
    bool scaledAnalogContents() const { return m_scaledAnalogContents; }
    bool scaledDigitalContents() const { return m_scaledDigitalContents; }

    // The colours and the font are those of the analog clock.
    QColor hourColor() const;
    void setHourColor(const QColor &color);
    QColor minuteColor() const;
    void setMinuteColor(const QColor &color);
    QColor secondColor() const;
    void setSecondColor(const QColor &color);
    QColor numberColor() const;
    void setNumberColor(const QColor &color);
    QFont numberFont() const;
    void setNumberFont(const QFont &font);

    // The clocks and actions handed out stay owned by this widget and are not null once it is
    // constructed.
    AnalogClock *analogClock() const { return m_analogClock; }
    DigitalClock *digitalClock() const { return m_digitalClock; }
    QAction *switchAction() const { return m_switchAction; }
    QAction *analogBackgroundAction() const { return m_analogBackgroundAction; }
    QAction *digitalBackgroundAction() const { return m_digitalBackgroundAction; }

signals:
    // Sent on every setAnalog() call, even when the view stays the same.
    void analogChanged(bool on);

public slots:
    void setControlableParameters(const QString &key, qreal value) override;
    // Shows the analog clock for true and the digital one for false, then emits analogChanged.
    void setAnalog(bool on);
    void setAnalogBackground(const QPixmap &backgroundFile);
    void setDigitalBackground(const QPixmap &digitalBackgroundFile);
    void setScaledAnalogContents(bool value);
    void setScaledDigitalContents(bool value);
    void openFileSearchAnalog();
    void openFileSearchDigital();
    // Needs both clocks to exist; the actions may still be null.
    void retranslateUi() override;

private:
    // Has to run before createActions(), which sets texts on the clocks too.
    void setupForm();
    void createActions();
    // The picture in the chosen file, or a null pixmap (and a warning) when
    // no picture could be read from it.
    static QPixmap pictureFromFile(const QString &path);

    QHBoxLayout *m_layout = nullptr;
    AnalogClock *m_analogClock = nullptr;
    DigitalClock *m_digitalClock = nullptr;
    // False at the start, as the constructor shows the digital clock; after that only setAnalog()
    // changes it.
    bool m_analog = false;
    // The pictures last set, kept for the getters; null until one is chosen or assigned.
    QPixmap m_analogBackground;
    QPixmap m_digitalBackground;
    bool m_scaledAnalogContents = false;
    bool m_scaledDigitalContents = false;
    // The null defaults matter, because retranslateUi() tests the actions that carry texts before
    // using them.
    QAction *m_switchAction = nullptr;
    QAction *m_separatorAction = nullptr;
    QAction *m_analogBackgroundAction = nullptr;
    QAction *m_digitalBackgroundAction = nullptr;
};
