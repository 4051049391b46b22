#pragma once

// Vertical bar of a compressor's gain reduction (0 to 30 dB), hanging from
// the top: green, then yellow, then red.

#include <QColor>
#include <QWidget>

class GainReductionMeter : public QWidget
{
    Q_OBJECT

public:
    explicit GainReductionMeter(QWidget *parent = nullptr);

    // dB is the gain change: 0 or negative; -30 and below fill the bar.
    void setGainReduction(float dB);
    // The reduction shown, as a positive number of dB.
    float value() const { return m_value; }

    // Bar height in pixels and colour for a reduction shown in a widget of
    // height h.
    static int barHeight(float value, int h);
    static QColor barColor(float value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    float m_value = 0.0f;
};
