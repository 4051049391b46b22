#pragma once

#include <functional>

class QObject;

// Calls call once a window has painted (after that paint and its flush),
// at the next event when a window is shown already: work the first window
// need not wait for. Dropped if context goes first. GUI thread only.
void callAfterFirstPaint(QObject *context, std::function<void()> call);
