#pragma once

#include <QGraphicsScene>

// The waveform of one clip: its peak items, drawn at the view's zoom.
class WaveFormScene : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit WaveFormScene(QObject *parent = nullptr);
    ~WaveFormScene() override;

    // The view's horizontal scale after a zoom change: every peak item
    // picks its level of detail from it.
    void setHorizontalScale(double scale);
};
