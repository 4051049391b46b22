/*
 * Holds the one installed set of automation services, with a do-nothing set as fallback, and
 * offers a plain JSON reader for clips. Callers ask instance() at the time of use, so a set
 * installed or destroyed later takes effect on their next call.
 */
#include "audio/AutomationPlayerServices.h"

#include <QJsonArray>
#include <QPointer>
#include <QUuid>

namespace {

// Lets callers skip null checks. Its stop emits no clipStopped, so callers get no end report from
// it.
class InertAutomationServices final : public AutomationPlayerServices
{
public:
    bool isProjectLoading() const override { return false; }
    void start(const AutomationPlayerClip &, double, const QString &) override {}
    void stop(const QString &, double) override {}
    void setClipAmount(const QString &, double) override {}
    void setClipBypass(const QString &, bool) override {}
    bool isRecording() const override { return false; }
    void startRecording(QWidget *, const QString &) override {}
    void stopRecording() override {}
    QWidget *automationCell(const QUuid &) const override { return nullptr; }
};

QPointer<AutomationPlayerServices> &installedServices()
{
    // QPointer turns null when the installed object is destroyed, which is how instance() falls
    // back without an explicit uninstall.
    static QPointer<AutomationPlayerServices> installed;
    return installed;
}

bool hasPoints(const QJsonValue &points)
{
    return points.isArray() && !points.toArray().isEmpty();
}

} // namespace

AutomationPlayerClip::Record::~Record() = default;

AutomationPlayerServices::AutomationPlayerServices(QObject *parent)
    : QObject(parent)
{
}

AutomationPlayerServices::~AutomationPlayerServices() = default;

AutomationPlayerServices *AutomationPlayerServices::instance()
{
    if (AutomationPlayerServices *services = installedServices().data())
        return services;
    static InertAutomationServices inert;
    return &inert;
}

void AutomationPlayerServices::install(AutomationPlayerServices *services)
{
    installedServices() = services;
}

AutomationPlayerClip AutomationPlayerServices::clipFromJson(const QJsonObject &automation) const
{
    AutomationPlayerClip clip;
    clip.parameterId = automation.value(QLatin1String("parameterId")).toString();
    clip.parameterName = automation.value(QLatin1String("parameterName")).toString();
    const QJsonObject curves = automation.value(QLatin1String("curvesByOscAddress")).toObject();
    for (auto it = curves.constBegin(); it != curves.constEnd(); ++it) {
        const QJsonObject curve = it.value().toObject();
        const QJsonValue address = curve.value(QLatin1String("oscAddress"));
        // A curve is filed under its own oscAddress when that is a string, else under its member
        // name. If two curves share an address, the later one replaces the earlier.
        clip.curves.insert(address.isString() ? address.toString() : it.key(),
                           hasPoints(curve.value(QLatin1String("points"))));
    }
    // The own points go to the primary curve, else to the first one.
    if (hasPoints(automation.value(QLatin1String("points")))) {
        if (!clip.parameterId.isEmpty())
            clip.curves.insert(clip.parameterId, true);
        else if (!clip.curves.isEmpty())
            clip.curves.first() = true;
        else
            clip.hasOwnPoints = true;
    }
    // Without an id the clip takes the first curve in key order, so curves "/b" and "/a" give
    // "/a".
    if (clip.parameterId.isEmpty() && !clip.curves.isEmpty())
        clip.parameterId = clip.curves.firstKey();
    if (!clip.parameterId.isEmpty()) {
        // From here hasOwnPoints tells whether the primary curve has points, even if they came
        // from the curve table and not from the clip's own list.
        const auto primary = clip.curves.constFind(clip.parameterId);
        if (primary != clip.curves.constEnd())
            clip.hasOwnPoints = primary.value();
        else if (clip.hasOwnPoints)
            clip.curves.insert(clip.parameterId, true);
    } else if (clip.hasOwnPoints) {
        // Points with neither an id nor a curve still need a key to run under, so they get this
        // fixed one and a matching curve entry.
        clip.parameterId = QStringLiteral("/Automation/Default");
        clip.curves.insert(clip.parameterId, true);
    }
    return clip;
}
