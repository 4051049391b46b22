#pragma once

#include "core/controls/Slider.h"

#include <QPointer>

// The operator moves the fader to the value: the fader takes it and reports
// the move as its own, as its knob and its readout do.
inline void handMove(Slider *fader, double value)
{
    fader->setValue(value);
    emit fader->needParameterChanged(QPointer<QObject>(fader), value);
}
