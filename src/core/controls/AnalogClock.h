#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPoint>
#include <QTime>
#include <QWidget>

#include <functional>

class QTimer;

// Painted clock face with hour, minute and second hands, refreshed every
// second. Ctrl+Q on a visible clock quits the application.
class AnalogClock : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QPixmap background READ background WRITE setBackground)
    Q_PROPERTY(bool scaledContents READ hasScaledContents WRITE setScaledContents)
    Q_PROPERTY(QColor hourColor READ hourColor WRITE setHourColor)
    Q_PROPERTY(QColor minuteColor READ minuteColor WRITE setMinuteColor)
    Q_PROPERTY(QColor secondColor READ secondColor WRITE setSecondColor)
    Q_PROPERTY(QColor numberColor READ numberColor WRITE setNumberColor)
    Q_PROPERTY(QFont numberFont READ numberFont WRITE setNumberFont)

public:
    using TimeSource = std::function<QTime()>;

    explicit AnalogClock(QWidget *parent = nullptr);

    QSize sizeHint() const override;

    QPixmap background() const { return m_background; }
    void setBackground(const QPixmap &background);
    bool hasScaledContents() const { return m_scaledContents; }
    void setScaledContents(bool scaled);

    QColor hourColor() const { return m_hourColor; }
    void setHourColor(const QColor &color) { m_hourColor = color; }
    QColor minuteColor() const { return m_minuteColor; }
    void setMinuteColor(const QColor &color) { m_minuteColor = color; }
    QColor secondColor() const { return m_secondColor; }
    void setSecondColor(const QColor &color) { m_secondColor = color; }
    QColor numberColor() const { return m_numberColor; }
    void setNumberColor(const QColor &color) { m_numberColor = color; }
    QFont numberFont() const { return m_numberFont; }
    void setNumberFont(const QFont &font) { m_numberFont = font; }

    // Where the time shown comes from; the system clock when unset.
    void setTimeSource(TimeSource source);
    QTime currentTime() const;

    // Hand rotations in degrees, clockwise from twelve o'clock.
    static qreal hourHandAngle(const QTime &time);
    static qreal minuteHandAngle(const QTime &time);
    static qreal secondHandAngle(const QTime &time);
    // Baseline origin of the number n (1 … 12) on the 200-unit face.
    static QPoint numberPosition(int n);
    // The centred square the face is drawn in.
    static QRect faceSquare(const QSize &size);
    // The circle the widget is masked to.
    static QRect maskRect(const QSize &size);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void retranslateUi();

    QPoint m_dragPosition;
    QPixmap m_background;
    bool m_scaledContents = true;
    QColor m_hourColor = QColor(44, 85, 252);
    QColor m_minuteColor = QColor(70, 170, 73);
    QColor m_secondColor = Qt::black;
    QColor m_numberColor = Qt::black;
    QFont m_numberFont;
    QColor m_centerColor = Qt::black;
    TimeSource m_timeSource;
    QTimer *m_timer = nullptr;
};
