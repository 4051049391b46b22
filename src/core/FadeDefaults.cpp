#include "core/FadeDefaults.h"

#include <QCoreApplication>
#include <QSettings>
#include <QThread>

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

FadeCurve readCurveSetting(const char *key)
{
    const QString text = readSetting(key, FadeCurve::toKey(FadeCurve::Linear)).toString();
    return FadeCurve::fromKey(text);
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
}
