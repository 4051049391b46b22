#include "base/FadeDefaults.h"

#include <QCoreApplication>
#include <QSettings>
#include <QThread>

#include <atomic>
#include <cstring>

namespace {

const char kFadeInName[] = "defaultFadeInMs";
const char kFadeOutName[] = "defaultFadeOutMs";
const char kDelayInName[] = "defaultDelayInMs";
const char kDelayOutName[] = "defaultDelayOutMs";

QString domainSettingsName(FadeDomain domain)
{
    switch (domain) {
    case FadeDomain::Audio:
        return QStringLiteral("audio");
    case FadeDomain::Video:
        return QStringLiteral("video");
    case FadeDomain::Light:
        return QStringLiteral("light");
    case FadeDomain::Automation:
        return QStringLiteral("automation");
    case FadeDomain::General:
        break;
    }
    return QStringLiteral("default");
}

// Every play asks for its domain's curve: the GUI thread keeps one settings
// object open instead of opening and checking the file each time. Settings
// objects of one file share their contents, so a change written by another
// one in this process reads back at once.
QVariant readSetting(const char *key, const QVariant &fallback)
{
    const QString name = QLatin1String(key);
    QCoreApplication *app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() != app->thread())
        return QSettings().value(name, fallback);
    static QSettings *shared = nullptr; // kept to the end: the file cache outlives no static
    static QString organization;
    static QString application;
    if (shared == nullptr || organization != QCoreApplication::organizationName()
        || application != QCoreApplication::applicationName()) {
        delete shared;
        shared = new QSettings;
        organization = QCoreApplication::organizationName();
        application = QCoreApplication::applicationName();
    }
    return shared->value(name, fallback);
}

const char *const kCurveKeys[] = {"Fade/audioCurve", "Fade/videoCurve", "Fade/lightCurve", "Fade/automationCurve"};

// The curves as last read, for the play path, which never reads settings:
// -1 until read.
std::atomic<int> g_cachedCurves[4] = {-1, -1, -1, -1};

int curveSlot(const char *key)
{
    for (int i = 0; i < 4; ++i) {
        if (std::strcmp(kCurveKeys[i], key) == 0)
            return i;
    }
    return -1;
}

FadeCurve readCurveSetting(const char *key)
{
    const QString text = readSetting(key, FadeCurve::toKey(FadeCurve::Linear)).toString();
    const FadeCurve curve = FadeCurve::fromKey(text);
    // Whoever reads the setting refreshes the copy the play path uses.
    if (const int slot = curveSlot(key); slot >= 0)
        g_cachedCurves[slot].store(int(curve), std::memory_order_relaxed);
    return curve;
}

// A stored time that is not a number keeps the fallback; a negative one
// (hand-edited settings) reads as 0, as it would have been written.
int readTime(const QSettings &settings, FadeDomain domain, const char *name, int fallback)
{
    const QVariant stored = settings.value(fadeSettingKey(domain, QLatin1String(name)));
    if (!stored.isValid())
        return fallback;
    bool ok = false;
    const int value = stored.toInt(&ok);
    if (!ok)
        return fallback;
    return value < 0 ? 0 : value;
}

FadeDefaults readTimes(FadeDomain domain, const FadeDefaults &fallback)
{
    const QSettings settings;
    FadeDefaults result;
    result.fadeInMs = readTime(settings, domain, kFadeInName, fallback.fadeInMs);
    result.fadeOutMs = readTime(settings, domain, kFadeOutName, fallback.fadeOutMs);
    result.delayInMs = readTime(settings, domain, kDelayInName, fallback.delayInMs);
    result.delayOutMs = readTime(settings, domain, kDelayOutName, fallback.delayOutMs);
    return result;
}

} // namespace

FadeCurve defaultAudioFadeCurve()
{
    return readCurveSetting("Fade/audioCurve");
}

FadeCurve defaultLightFadeCurve()
{
    return readCurveSetting("Fade/lightCurve");
}

FadeCurve defaultVideoFadeCurve()
{
    return readCurveSetting("Fade/videoCurve");
}

FadeCurve defaultAutomationFadeCurve()
{
    return readCurveSetting("Fade/automationCurve");
}

void reloadDefaultFadeCurves()
{
    for (const char *key : kCurveKeys)
        readCurveSetting(key);
}

FadeCurve cachedDefaultFadeCurve(FadeDomain domain)
{
    int slot = -1;
    switch (domain) {
    case FadeDomain::Audio: slot = 0; break;
    case FadeDomain::Video: slot = 1; break;
    case FadeDomain::Light: slot = 2; break;
    case FadeDomain::Automation: slot = 3; break;
    case FadeDomain::General: return FadeCurve::Linear;
    }
    const int curve = g_cachedCurves[slot].load(std::memory_order_relaxed);
    if (curve >= 0)
        return FadeCurve(curve);
    return readCurveSetting(kCurveKeys[slot]); // never read yet
}

QString fadeSettingKey(FadeDomain domain, const QString &valueName)
{
    return QStringLiteral("fade/%1/%2").arg(domainSettingsName(domain), valueName);
}

FadeDefaults readGeneralFadeDefaults()
{
    return readTimes(FadeDomain::General, FadeDefaults{1000, 1000, 0, 0});
}

FadeDefaults readFadeDefaults(FadeDomain domain)
{
    const FadeDefaults general = readGeneralFadeDefaults();
    if (domain == FadeDomain::General)
        return general;
    return readTimes(domain, general);
}

void writeFadeDefaults(FadeDomain domain, const FadeDefaults &values)
{
    QSettings settings;
    const auto store = [&](const char *name, int value) {
        settings.setValue(fadeSettingKey(domain, QLatin1String(name)), value < 0 ? 0 : value);
    };
    store(kFadeInName, values.fadeInMs);
    store(kFadeOutName, values.fadeOutMs);
    store(kDelayInName, values.delayInMs);
    store(kDelayOutName, values.delayOutMs);
    // The preferences store the curves with the times: read them again now.
    reloadDefaultFadeCurves();
}
