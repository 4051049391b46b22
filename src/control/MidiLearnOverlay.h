#pragma once

#include <QWidget>

// The translucent red layer with its banner shown over the main window
// while MIDI learn is on. Mouse events pass through it.
class MidiLearnOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit MidiLearnOverlay(QWidget *parent = nullptr);

    // The banner's text, font and place for the current size and language.
    QString bannerText() const;
    QFont bannerFont() const;
    QRect bannerRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
};
