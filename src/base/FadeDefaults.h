#pragma once

#include "base/FadeCurve.h"

#include <QString>

// Which default applies to a new fade. Each value but General has its own
// settings under "fade/<name>/..." that fall back to the general ones.
enum class FadeDomain : int {
    General = 0,
    Audio = 1,
    Video = 2,
    Light = 3,
    Automation = 4,
};

// Default fade and delay times of new clips, in milliseconds.
struct FadeDefaults
{
    int fadeInMs = 0;
    int fadeOutMs = 0;
    int delayInMs = 0;
    int delayOutMs = 0;

    friend bool operator==(const FadeDefaults &, const FadeDefaults &) = default;
};

// Default curve of each domain from "Fade/<domain>Curve"; Linear when the
// stored text is no curve key.
FadeCurve defaultAudioFadeCurve();
FadeCurve defaultLightFadeCurve();
FadeCurve defaultVideoFadeCurve();
FadeCurve defaultAutomationFadeCurve();

// The default curve of a domain as last read, without reading the settings:
// for the play path. Read once on first use (or by reloadDefaultFadeCurves),
// and again whenever a reader above runs or the fade defaults are written.
FadeCurve cachedDefaultFadeCurve(FadeDomain domain);
// Reads the four default curves again into the copy above.
void reloadDefaultFadeCurves();

// "fade/<domain settings name>/<valueName>"; General and unknown domains
// use "default".
QString fadeSettingKey(FadeDomain domain, const QString &valueName);

// General times: 1000, 1000, 0, 0 unless stored otherwise.
FadeDefaults readGeneralFadeDefaults();
// Times of a domain, each falling back to the general value of its name.
FadeDefaults readFadeDefaults(FadeDomain domain);
// Stores the four times under the domain's keys; negative times become 0.
void writeFadeDefaults(FadeDomain domain, const FadeDefaults &values);
