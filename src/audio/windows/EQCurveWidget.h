#pragma once

// Response curve of an equaliser over a logarithmic frequency axis, with a
// draggable marker per band. A drag only reports the new frequency and gain
// (bandDragged); the markers move when the bands come back through setBands.

#include "audio/AudioInsertEQ.h"
#include "audio/EqDisplayCurve.h"

#include <QList>
#include <QPointF>
#include <QWidget>

class EQCurveWidget : public QWidget
{
    Q_OBJECT

public:
    explicit EQCurveWidget(QWidget *parent = nullptr);

    void setBands(const QList<EQBand> &bands);
    QList<EQBand> bands() const { return m_bands; }
    int dragIndex() const { return m_dragIndex; }

    QPointF freqGainToPoint(double frequency, double gain) const;
    EqDisplayCurve::FreqGain pointToFreqGain(const QPointF &point) const;
    int hitTest(const QPointF &point) const;

signals:
    void bandDragged(int index, float frequency, float gain);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QList<EQBand> m_bands;
    int m_dragIndex = -1;
};
