#pragma once

#include <QLoggingCategory>

// The program's logging categories. Debug and info lines are off unless
// Qt's logging rules enable them; warnings and above are always written.
Q_DECLARE_LOGGING_CATEGORY(lcLight)
Q_DECLARE_LOGGING_CATEGORY(lcDmx)
Q_DECLARE_LOGGING_CATEGORY(lcUi)
Q_DECLARE_LOGGING_CATEGORY(lcAudio)
Q_DECLARE_LOGGING_CATEGORY(lcPerf)
Q_DECLARE_LOGGING_CATEGORY(lcCrossfadeManual)
Q_DECLARE_LOGGING_CATEGORY(lcCrossfadeRender)
