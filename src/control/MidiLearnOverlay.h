#pragma once

#include <QWidget>

// The translucent frame and banner shown over the main window while MIDI
// learn is on. Mouse events pass through it.
class MidiLearnOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit MidiLearnOverlay(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
