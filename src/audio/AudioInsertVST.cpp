/*
 * Stands in a rack as a plugin entry that processes no sound: it records a path and a name derived
 * from it, and writes them to JSON with any parameters. loadPlugin starts from the cleared state
 * that unloadPlugin leaves. Parameter names and values are two lists matched by position.
 */
#include "audio/AudioInsertVST.h"

#include "base/Logging.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonObject>

#include <algorithm>

AudioInsertVST::AudioInsertVST(QObject *parent)
    : AudioInsert(VST, QStringLiteral("VST Plugin"), parent)
{
}

AudioInsertVST::~AudioInsertVST()
{
    unloadPlugin();
}

// The path is only recorded: no code is ever loaded from it.
bool AudioInsertVST::loadPlugin(const QString &path)
{
    // Clears the last plugin's parameters too, and emits pluginUnloaded even when nothing was
    // loaded.
    unloadPlugin();
    m_pluginPath = path;
    // Drops only the last suffix: "synth.v2.dll" becomes "synth.v2".
    m_pluginName = QFileInfo(path).completeBaseName();
    setName(m_pluginName);
    qCDebug(lcAudio) << "[VST] Plugin stub:" << m_pluginName << "at" << m_pluginPath;
    return true;
}

void AudioInsertVST::unloadPlugin()
{
    m_pluginPath.clear();
    m_pluginName.clear();
    m_pluginHandle = nullptr;
    m_parameterNames.clear();
    m_parameterValues.clear();
    emit pluginUnloaded();
}

bool AudioInsertVST::applyToChannel(DWORD channel)
{
    Q_UNUSED(channel);
    // False tells that nothing was placed; the rack does not look at the result.
    return false;
}

bool AudioInsertVST::removeFromChannel(DWORD channel)
{
    Q_UNUSED(channel);
    return false;
}

QStringList AudioInsertVST::parameterNames() const
{
    return m_parameterNames;
}

double AudioInsertVST::parameter(const QString &name) const
{
    const qsizetype i = m_parameterNames.indexOf(name);
    // The second check covers a value list shorter than the name list. An unknown name gives 0.0.
    return (i >= 0 && i < m_parameterValues.size()) ? m_parameterValues.at(i) : 0.0;
}

void AudioInsertVST::setParameter(const QString &name, double value)
{
    const qsizetype i = m_parameterNames.indexOf(name);
    if (i >= 0 && i < m_parameterValues.size())
        m_parameterValues[i] = value;
}

QJsonObject AudioInsertVST::toJson() const
{
    QJsonObject o = AudioInsert::toJson();
    o.insert(QStringLiteral("pluginPath"), m_pluginPath);
    o.insert(QStringLiteral("pluginName"), m_pluginName);
    QJsonObject params;
    const qsizetype n = std::min(m_parameterNames.size(), m_parameterValues.size());
    for (qsizetype i = 0; i < n; ++i)
        params.insert(m_parameterNames.at(i), m_parameterValues.at(i));
    o.insert(QStringLiteral("parameters"), params);
    return o;
}

void AudioInsertVST::fromJson(const QJsonObject &object)
{
    AudioInsert::fromJson(object);
    // Without this key the current plugin record stays. The name is derived from the path again,
    // not taken from "pluginName".
    if (object.contains(QStringLiteral("pluginPath")))
        loadPlugin(object.value(QStringLiteral("pluginPath")).toString());
    if (object.contains(QStringLiteral("parameters"))) {
        const QJsonObject params = object.value(QStringLiteral("parameters")).toObject();
        for (auto it = params.begin(); it != params.end(); ++it)
            setParameter(it.key(), it.value().toDouble(0.0));
    }
}

QWidget *AudioInsertVST::createEditor(QWidget *parent)
{
    Q_UNUSED(parent);
    return nullptr;
}
