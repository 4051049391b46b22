/*
 * Carries an automation record alongside the ordinary clip data. Saving nests the record as JSON
 * under "automation" in the object the base class fills, while playback gets it as a native value
 * in the payload. The setters announce their change by signal; loading replaces the record without
 * one.
 */
#include "cues/ClipAutom.h"

#include "base/Logging.h"
#include "core/Utility.h"
#include "cues/AutomationClipRecord.h"

ClipAutom::ClipAutom(QWidget *parent)
    : Clip(parent)
{
    setType(Utility::Autom);
}

ClipAutom::~ClipAutom() = default;

void ClipAutom::setAutomationParameterId(const QString &parameterId)
{
    m_automationClip.parameterId = parameterId;
    emit automationParameterIdChanged(parameterId);
}

void ClipAutom::setAutomationClip(const AutomationClip &clip)
{
    m_automationClip = clip;
    qCDebug(lcUi) << "[ClipAutom] automation clip set" << m_automationClip.parameterId
                  << m_automationClip.points.size() << "points";
    emit automationClipChanged();
}

QString ClipAutom::load(const QJsonObject &object)
{
    const QString errors = Clip::load(object);
    if (!isReadable() || object.isEmpty())
        return errors;
    // A save without an automation object leaves the current record in place.
    const QJsonValue automation = object.value(QStringLiteral("automation"));
    if (automation.isObject())
        m_automationClip = AutomationClip::fromJson(automation.toObject());
    return errors;
}

QString ClipAutom::save(QJsonObject &object)
{
    const QString errors = Clip::save(object);
    if (isReadable())
        object.insert(QStringLiteral("automation"), m_automationClip.toJson());
    return errors;
}

QVariantHash ClipAutom::playPayload()
{
    QJsonObject object;
    // The base save is named explicitly: the virtual one would also turn the record into JSON,
    // only for it to be replaced below.
    Clip::save(object);
    QVariantHash payload = payloadOf(object);
    if (isReadable())
        payload.insert(QStringLiteral("automation"),
                       QVariant::fromValue(AutomationClipRecord::playerClip(m_automationClip)));
    return payload;
}
