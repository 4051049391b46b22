#pragma once

#include "lightwindows/programmer/EncoderParameters.h"

#include <QPoint>
#include <QString>
#include <QWidget>

class QLabel;
class QRectF;
class QSize;

namespace Orvalis::Light {

// The dial square of an encoder of that size: the largest square between
// the 30-pixel name line and the 30 pixels of the lines below, centred.
QRectF rotaryEncoderDialRect(const QSize &size);

// An on-screen rotary encoder: a painted dial and four text lines (name,
// percent, DMX values, status). A vertical drag or the wheel turns it; a
// right click asks for the value to be cleared. It knows nothing of
// fixtures: its page assigns it, sets its value and listens to it.
class RotaryEncoderWidget : public QWidget
{
    Q_OBJECT
public:
    explicit RotaryEncoderWidget(QWidget *parent = nullptr);
    ~RotaryEncoderWidget() override;

    QString parameterName() const { return m_parameterName; }
    int family() const { return m_family; }
    int encoderIndex() const { return m_encoderIndex; }
    bool isAvailable() const { return m_enabled; }
    bool isPartial() const { return m_partial; }
    double value() const { return m_value; }
    int dmx8() const { return m_dmx8; }
    int dmx16() const { return m_dmx16; }
    int displayState() const { return m_displayState; }
    bool isSixteenBit() const { return m_sixteenBit; }
    bool isInteractive() const { return m_interactive; }

    void setParameterName(const QString &name);
    // Clamps to 0..1 and keeps the DMX values in step; emits nothing.
    void setValue(double value);
    void setDmx8(int value);
    void setDmx16(int value);
    void setDisplayState(int state);
    void setSixteenBit(bool sixteenBit);
    void setInteractive(bool interactive);
    // Takes the assignment's name, family, index and flags; a disabled one
    // shows Unavailable, a partial one Partial.
    void setAssignment(const EncoderAssignment &assignment);

    // The four text lines, as shown.
    QString nameText() const;
    QString valueText() const;
    QString dmxText() const;
    QString statusText() const;

signals:
    void valueChanged(double normalizedValue);
    void userValueChanged(double normalizedValue);
    void encoderPressed();
    void encoderReleased();
    void clearRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refreshLabels();
    void setUserValue(double value);

    QString m_parameterName;
    int m_family = ParameterFamily::Custom;
    int m_encoderIndex = -1;
    bool m_enabled = false;
    bool m_partial = false;
    double m_value = 0.0;
    int m_dmx8 = 0;
    int m_dmx16 = 0;
    int m_displayState = EncoderState::Empty;
    bool m_sixteenBit = false;
    bool m_interactive = true;
    bool m_dragging = false;
    double m_dragStartValue = 0.0;
    QPoint m_pressPosition;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_valueLabel = nullptr;
    QLabel *m_dmxLabel = nullptr;
    QLabel *m_statusLabel = nullptr;
};

} // namespace Orvalis::Light
