#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

// Peak meter of the faders: a cube-root scaled bar with a dB text band
// that turns red on clipping until clicked.
class LevelMeter : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue)
    Q_PROPERTY(bool horizontal READ isHorizontal WRITE setHorizontal)
public:
    explicit LevelMeter(QWidget *parent = nullptr);

    double value() const { return m_level; }
    bool isHorizontal() const { return m_horizontal; }
    double levelDb() const { return m_levelDb; }
    bool isClipped() const { return m_clip; }
    int bandSize() const { return m_bandSize; }
    QString labelText() const { return m_labelText; }
    QRectF barRect() const { return m_barRect; }
    // The text shows the current level, no peak held: a steady reading then
    // paints nothing more.
    bool isSettled() const { return labelSettled(); }
    // Readings of one level after which the text has surely caught up with
    // it (two text cycles), when each reading is painted.
    static constexpr int SettleReadings = 22;
    // Drops the held peak: the text shows the current level now (what the
    // readings' owner calls when it stops reading).
    void settle();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    // Linear amplitude, 0 … 1; louder values light the clip band.
    void setValue(double amplitude);
    // Takes effect at the next resize and paint.
    void setHorizontal(bool horizontal);

signals:
    // The level, once per paint.
    void valueChanged(double level);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void paintBar();
    void paintLabel();
    bool labelSettled() const { return m_labelPeak == m_level && m_peak == m_level; }

    double m_level = 0.0;
    double m_peak = 0.0;
    double m_levelDb = -100.0;
    int m_dbOffset = 6;
    int m_bandSize = 20;
    double m_scaleExponent = 3.0;
    int m_tickCount = 10;
    double m_height = 700.0;
    double m_width = 70.0;
    QColor m_backgroundColor = QColor(40, 40, 40);
    QColor m_textColor = Qt::white;
    QColor m_topColor = Qt::red;
    QColor m_middleColor = Qt::yellow;
    QColor m_bottomColor = Qt::green;
    int m_paintCounter = 0;
    QRectF m_barRect;
    bool m_clip = false;
    bool m_horizontal = false;
    QString m_labelText;
    // The peak the text was last formatted from; below 0 before the first.
    double m_labelPeak = -1.0;
};
