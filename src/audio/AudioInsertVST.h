#pragma once

// Plug-in insert placeholder: records the plug-in file it names and a table
// of parameter values, but never loads any code and leaves the sound as it is.

#include "audio/AudioInsert.h"

#include <QList>

class AudioInsertVST : public AudioInsert
{
    Q_OBJECT

public:
    explicit AudioInsertVST(QObject *parent = nullptr);
    ~AudioInsertVST() override;

    bool applyToChannel(DWORD channel) override;
    bool removeFromChannel(DWORD channel) override;
    QStringList parameterNames() const override;
    double parameter(const QString &name) const override;
    void setParameter(const QString &name, double value) override;
    QJsonObject toJson() const override;
    void fromJson(const QJsonObject &object) override;
    QWidget *createEditor(QWidget *parent) override;

    // Records the path and takes its base name; loads nothing.
    bool loadPlugin(const QString &path);
    void unloadPlugin();

    QString pluginPath() const { return m_pluginPath; }
    QString pluginName() const { return m_pluginName; }

signals:
    void pluginLoaded(const QString &name);
    void pluginUnloaded();

private:
    QString m_pluginPath;
    QString m_pluginName;
    void *m_pluginHandle = nullptr;
    QStringList m_parameterNames;
    QList<double> m_parameterValues;
};
