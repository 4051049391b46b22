/*
 * Holds the state shared by audio inserts and moves an effect on and off its BASS channel as the
 * bypassed and active flags change. The setters store the flag first, then call takeOffChannel()
 * or putBackOnChannel(), then emit their signal. The base versions of the parameter and apply
 * methods do nothing, leaving the real work to subclasses.
 */
#include "audio/AudioInsert.h"

#include <QJsonObject>

AudioInsert::AudioInsert(InsertType type, const QString &name, QObject *parent)
    : QObject(parent)
    , m_id(QUuid::createUuid())
    , m_name(name)
    , m_type(type)
{
}

AudioInsert::~AudioInsert()
{
    // The library is called directly because a virtual call made in a destructor no longer reaches
    // a subclass's override.
    if (m_fxHandle && m_channel)
        BASS_ChannelRemoveFX(m_channel, m_fxHandle);
}

bool AudioInsert::applyToChannel(DWORD channel)
{
    Q_UNUSED(channel);
    return false;
}

bool AudioInsert::removeFromChannel(DWORD channel)
{
    if (!channel || !m_fxHandle)
        return false;
    BASS_ChannelRemoveFX(channel, m_fxHandle);
    // Clearing both fields keeps the destructor from removing the same effect again.
    m_fxHandle = 0;
    m_channel = 0;
    return true;
}

bool AudioInsert::updateParameters()
{
    return false;
}

QStringList AudioInsert::parameterNames() const
{
    return {};
}

double AudioInsert::parameter(const QString &name) const
{
    Q_UNUSED(name);
    return 0.0;
}

void AudioInsert::setParameter(const QString &name, double value)
{
    Q_UNUSED(name);
    Q_UNUSED(value);
}

QJsonObject AudioInsert::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), m_id.toString());
    o.insert(QStringLiteral("name"), m_name);
    o.insert(QStringLiteral("type"), int(m_type));
    o.insert(QStringLiteral("bypassed"), m_bypassed);
    o.insert(QStringLiteral("active"), m_active);
    return o;
}

// Keys that are absent leave their fields as they are. The fields are written directly, so no
// signal is emitted and the channel is not touched; the stored type is not read back, since the
// constructor fixes it.
void AudioInsert::fromJson(const QJsonObject &object)
{
    if (object.contains(QStringLiteral("id")))
        m_id = QUuid::fromString(object.value(QStringLiteral("id")).toString());
    if (object.contains(QStringLiteral("name")))
        m_name = object.value(QStringLiteral("name")).toString();
    if (object.contains(QStringLiteral("bypassed")))
        m_bypassed = object.value(QStringLiteral("bypassed")).toBool(false);
    if (object.contains(QStringLiteral("active")))
        m_active = object.value(QStringLiteral("active")).toBool(false);
}

QWidget *AudioInsert::createEditor(QWidget *parent)
{
    Q_UNUSED(parent);
    return nullptr;
}

void AudioInsert::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged(m_name);
}

// removeFromChannel() zeroes m_channel, so the number is saved and restored around it. With
// channel 7 and effect 3, the fields end as 7 and 0, and putBackOnChannel() still knows where to
// go.
void AudioInsert::takeOffChannel()
{
    const DWORD channel = m_channel;
    if (!channel)
        return;
    removeFromChannel(channel);
    m_channel = channel;
}

// Only an insert that is both active and not bypassed processes sound.
void AudioInsert::putBackOnChannel()
{
    if (m_channel && m_active && !m_bypassed)
        applyToChannel(m_channel);
}

void AudioInsert::setBypassed(bool bypassed)
{
    if (bypassed == m_bypassed)
        return;
    // Must be set before putBackOnChannel(), which reads it. Lifting the bypass on an inactive
    // insert leaves the effect off, yet the signal is still emitted.
    m_bypassed = bypassed;
    if (bypassed)
        takeOffChannel();
    else
        putBackOnChannel();
    emit bypassChanged(m_bypassed);
}

void AudioInsert::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (!active)
        takeOffChannel();
    else
        putBackOnChannel();
    emit activeChanged(m_active);
}
