#pragma once

#include "light/render/LightAutoFade.h"

#include <QHash>
#include <QMetaType>
#include <QString>

namespace Orvalis::Light {

// One playing light clip as the render engine sees it. A producer (the light
// player or the light clip) fills its own copy and publishes copies; the
// tables are implicitly shared, so a copy is cheap and stays independent.
// Keys of cueValues, startValues and autoFades are cue keys as the producer
// got them ("fixture::parameter"); the per-key timing tables hold each entry
// under the trimmed key and under normalizeCueKey of it.
struct LightClipState
{
    enum Phase : int {
        NotStarted = 0,
        FadingIn = 1, // or handed to the manual crossfade
        Holding = 2,
        Releasing = 3, // fade-out running, or owned by the manual crossfade
        Released = 4,
    };

    QString clipId; // key of the engine's table, prefix of its fade keys
    QString name;
    int row = -1;
    int column = -1;
    int trackIndex = -1; // light track playing the clip
    int cueSource = 0; // 1: values come from the linked palette
    QString linkedPaletteId;
    QHash<QString, double> cueValues; // target 0..1
    QHash<QString, int> fadeInByKey;
    QHash<QString, int> fadeOutByKey;
    QHash<QString, int> delayInByKey;
    QHash<QString, int> delayOutByKey;
    QHash<QString, bool> hasCustomFadeIn;
    QHash<QString, bool> hasCustomFadeOut;
    QHash<QString, bool> hasCustomDelay;
    QHash<QString, double> startValues; // value each key faded from
    QHash<QString, LightAutoFade> autoFades;
    double fadeInMs = 0.0; // negative: not given
    double fadeOutMs = 0.0; // negative: not given
    double delayInMs = 0.0;
    double delayOutMs = 0.0;
    int fadeInCurve = -1; // 0..9; anything else: the default light curve
    int fadeOutCurve = -1;
    bool isPlaying = false;
    bool paused = false;
    bool fading = false; // an automatic fade of the clip runs
    int phase = NotStarted;
    double fadeValue = 0.0; // fade-in level of the whole clip, 0..1
    double trackMaster = 1.0;
    quint64 playOrder = 0; // from the render engine at play; higher is later

    bool operator==(const LightClipState &other) const = default;
};

} // namespace Orvalis::Light

Q_DECLARE_METATYPE(Orvalis::Light::LightClipState)
