#pragma once

#include "audio/AutomationPlayerServices.h"
#include "audio/Player.h"

// Player of the automation track. Renders nothing itself: each clip it is
// given runs in the automation engine under a key of its own (the clip's
// primary parameter, "__CH" and "A" or "B"), on two alternating channels so
// that a new clip starts on one while the other fades out. Rec binds the
// automation recorder to the clip's cell. Everything it runs is weighted by
// the track's automation amount (0..1) and can be bypassed.
//
// The engine, recorder and cells are reached through
// AutomationPlayerServices::instance(). isPlayed is the base's signal; an
// immediate stop reports false twice for its channel (once from the
// engine's clipStopped, once from the stop itself).
class AutomPlayer : public Player
{
    Q_OBJECT
public:
    explicit AutomPlayer(QObject *parent = nullptr);

    QString typeKey() override;
    double automationAmount() const { return amount; }
    bool isBypassed() const { return bypass; }

    // Channel state, 0 = A, 1 = B.
    QString channelKey(int channel) const;
    bool isChannelPlaying(int channel) const;
    int channelRow(int channel) const;
    int channelColumn(int channel) const;
    AutomationPlayerClip channelClip(int channel) const;
    int currentChannelIndex() const { return currentChannel; }
    // Channel whose clip fades out under the manual fade; -1 for none.
    int fadingChannelIndex() const { return fadingChannel; }

    // "A" for 0, "B" for 1.
    static QString automationChannelTag(int channel);
    // base + "__CH" + the channel's tag.
    static QString channelClipKey(const QString &base, int channel);
    // The parameter a clip runs under: its parameterId unless that curve is
    // empty while the clip has no points of its own, else the first curve
    // with points, else parameterId.
    static QString primaryParameterId(const AutomationPlayerClip &clip);
    // The clip of a play payload ("clip"/"automation", then the top-level
    // "automation", "parameterId" and "parameterName"). An "automation"
    // value is a clip a cell handed over, taken as it is, or a JSON object.
    static AutomationPlayerClip clipFromHash(const QVariantHash &clip);

signals:
    void fadeInValueChanged(double value);
    void fadeOutValueChanged(double value);

public slots:
    bool play(QVariantHash clip, bool withfade = true) override;
    void Rec(QVariantHash clip) override;
    // Milliseconds; not above 0 stops at once.
    void stop(qreal timeout = -1.0) override;
    // No fade, whatever the argument.
    void stopAll(qreal timeout = -1.0) override;
    void pause(bool pause = true) override;
    void refreshParameter() override;
    void onClipStopped(const QString &clipKey);
    void switchChannel();
    // Clamped to 0..1 (NaN gives 0).
    void setAutomationAmount(double a);
    void setBypass(bool b);
    // Manual fade steps, 0..1.
    void applyFadeIn(double value);
    void applyFadeOut(double value);

private:
    AutomationPlayerServices *services();
    void takeRowAndColumn(const QVariantHash &clip);
    void markIdle(int channel);
    double startAmount() const { return bypass ? 0.0 : amount; }

    AutomationPlayerClip clips[2];
    int rows[2] = {-1, -1};
    int columns[2] = {-1, -1};
    bool playing[2] = {false, false};
    QString clipKeys[2];
    int otherChannel = 1;
    int currentChannel = 0;
    bool toggle = false;
    int fadingChannel = -1;
    double amount = 1.0;
    bool bypass = false;
};
