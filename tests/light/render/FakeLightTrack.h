/*
 * Supplies a master level, an on state and an LTP flag through the LightTrackSource interface, and
 * tells watchers when they change. set() stores all three values before it calls anyone, so a
 * callback reads the new state. Assigning the public fields directly changes the values without a
 * notification. The crossfade calls do nothing.
 */
#pragma once

// A light track as the render engine sees it, with no widget behind it.

#include "light/render/LightTrackSource.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class FakeLightTrack : public QObject, public Orvalis::Light::LightTrackSource
{
public:
    explicit FakeLightTrack(int index) : m_index(index) {}

    QObject *sourceObject() override { return this; }
    int sourceIndex() const override { return m_index; }
    QString sourceId() const override { return QStringLiteral("fake-%1").arg(m_index); }
    double sourceMaster() const override { return master; }
    bool sourceOn() const override { return on; }
    bool sourceLtp() const override { return ltp; }
    // Each watcher is called for as long as its context lives.
    void watchSource(QObject *context, const std::function<void()> &changed) override
    {
        m_watchers.append({QPointer<QObject>(context), changed});
    }
    void crossfadeIn(double) override {}
    void crossfadeOut(double) override {}
    void freezeForCrossfade() override {}

    // Leaving out newLtp switches LTP off; it does not keep the earlier value.
    void set(double newMaster, bool newOn, bool newLtp = false)
    {
        master = newMaster;
        on = newOn;
        ltp = newLtp;
        // Loops over a copy, so a callback can add a watcher without disturbing the loop.
        const QList<Watcher> watchers = m_watchers;
        for (const Watcher &w : watchers) {
            if (w.context)
                w.changed();
        }
    }

    double master = 1.0;
    bool on = true;
    bool ltp = false;

private:
    struct Watcher
    {
        QPointer<QObject> context;
        std::function<void()> changed;
    };
    QList<Watcher> m_watchers;
    int m_index;
};
