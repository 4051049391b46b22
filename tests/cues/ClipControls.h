#pragma once

#include "cues/Clip.h"

#include <QLabel>
#include <QList>

// A clip's child controls for tests: they are made on first use, and these
// make them.
inline QList<QLabel *> labels(Clip &clip)
{
    clip.ensureControls();
    return clip.findChildren<QLabel *>();
}

template<typename W>
W *control(Clip &clip, const QString &name)
{
    clip.ensureControls();
    return clip.findChild<W *>(name);
}
