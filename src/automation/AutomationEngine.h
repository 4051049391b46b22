#pragma once

#include <QHash>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QStringList>

// The process-wide automation engine: the running automation clips and the
// parameters the operator took over by hand while a clip drove them.
class AutomationEngine : public QObject
{
    Q_OBJECT
public:
    // Created on first use, never deleted.
    static AutomationEngine *instance();

    // Setting the flag stops every running clip.
    void setProjectLoading(bool loading);
    bool isProjectLoading() const { return m_projectLoading; }

    // Marks the source as manually overridden for the running clips that
    // drive it. Nothing once shut down.
    void handleManualChange(QObject *source, double value);

    QStringList runningClipKeys() const;

    // Once only: stops the clips; manual changes are ignored afterwards.
    void shutdown();
    bool isShutdown() const { return m_shutdown; }

signals:
    void manualChangeHandled(QObject *source, double value);

private:
    explicit AutomationEngine(QObject *parent = nullptr);
    void stopAllClips();

    // Clip key -> the object the clip drives.
    QHash<QString, QPointer<QObject>> m_runningClips;
    QSet<QPair<QString, const QObject *>> m_overrides;
    bool m_projectLoading = false;
    bool m_shutdown = false;
};
