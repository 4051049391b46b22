#pragma once

#include <QList>
#include <QPointer>
#include <QUuid>

class QGridLayout;
class QWidget;
class Slider;

// The ordered knobs of the outputs and sends windows, laid out four per row
// on the window's content. Shared list logic of both windows.
class SendFaderList
{
public:
    static constexpr int PerRow = 4;

    SendFaderList(QWidget *content, QGridLayout *grid);

    // Creates a knob on the content and inserts it at index (append when the
    // index is negative or past the end); returns it, or null without content.
    Slider *insert(int index);
    // Takes the last knob out of the list (it stays on the grid).
    QPointer<Slider> takeLast();

    int count() const { return int(m_faders.size()); }
    // Null outside the list or once the knob is gone.
    Slider *at(int index) const;
    int indexOf(const QObject *fader) const;
    Slider *byId(const QUuid &id) const;

    // The list position a setSend call addresses: the index itself, or the
    // sender's position when the index is negative; -1 when it lies outside.
    int position(int index, const QObject *sender) const;
    // Sets the addressed knob to val unless it already shows it; returns its
    // position, or -1 when the call cannot be placed. The knob reports its
    // new value through valueChanged before this returns.
    int apply(double val, int index, const QObject *sender) const;
    // Whether a knob showing current must be set to val.
    static bool differs(double current, double val);

private:
    QPointer<QWidget> m_content;
    QPointer<QGridLayout> m_grid;
    QList<QPointer<Slider>> m_faders;
};
