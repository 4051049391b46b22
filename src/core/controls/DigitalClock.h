#pragma once

#include <QLCDNumber>
#include <QPixmap>
#include <QTime>

#include <functional>

class QTimer;

// LCD display of the time as hh:mm, the colon blinking with the seconds.
class DigitalClock : public QLCDNumber
{
    Q_OBJECT
    Q_PROPERTY(QPixmap background READ background WRITE setBackground)
    Q_PROPERTY(bool scaledContents READ hasScaledContents WRITE setScaledContents)

public:
    using TimeSource = std::function<QTime()>;

    explicit DigitalClock(QWidget *parent = nullptr);

    QPixmap background() const { return m_background; }
    void setBackground(const QPixmap &background);
    bool hasScaledContents() const { return m_scaledContents; }
    void setScaledContents(bool scaled);

    // Where the time shown comes from; the system clock when unset.
    void setTimeSource(TimeSource source);
    QTime currentTime() const;
    // The text last displayed.
    QString text() const { return m_text; }

    // "hh:mm", with a space for the colon on even seconds.
    static QString timeText(const QTime &time);

public slots:
    void showTime();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void installBackgroundBrush();

    QPixmap m_background;
    bool m_scaledContents = false;
    TimeSource m_timeSource;
    QString m_text;
    QTimer *m_timer = nullptr;
};
