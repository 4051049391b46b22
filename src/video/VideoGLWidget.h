#pragma once

#include <QPointF>
#include <QVideoWidget>

#include <array>

class QVideoFrame;

// Preview of a video output: black with a notice while it has no frame,
// and four corner points (normalised, top-left first, clockwise) that the
// user picks and drags with the mouse.
class VideoGLWidget : public QVideoWidget
{
    Q_OBJECT
public:
    explicit VideoGLWidget(QWidget *parent = nullptr);
    ~VideoGLWidget() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Above 1 gives 1, anything not above 0 (NaN too) gives 0.
    void setOpacity(double opacity);
    void presentFrame(const QVideoFrame &frame);
    void clearFrame();

    const std::array<QPointF, 4> &corners() const { return m_corners; }
    int dragCorner() const { return m_dragCorner; }
    bool hasFrame() const { return m_hasFrame; }
    double opacity() const { return m_opacity; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::array<QPointF, 4> m_corners{QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)};
    int m_dragCorner = -1;
    bool m_hasFrame = false;
    double m_opacity = 1.0;
};
