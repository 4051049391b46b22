/*
 * Gives each declared logging category its one definition and the name, such as orvalis.light, by
 * which Qt's logging rules can select it.
 */
#include "base/Logging.h"

Q_LOGGING_CATEGORY(lcLight, "orvalis.light", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDmx, "orvalis.dmx", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUi, "orvalis.ui", QtWarningMsg)
Q_LOGGING_CATEGORY(lcAudio, "orvalis.audio", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPerf, "orvalis.perf", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCrossfadeManual, "orv.crossfade.manual", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCrossfadeRender, "orv.crossfade.render", QtWarningMsg)
