#pragma once

#include "core/OrvBase.h"

#include <QObject>
#include <QVariantHash>

// Playback engine behind one mixer track. Every kind answers the same
// operations (play a clip payload, record, stop, stop all, pause, refresh)
// and reports the cue-table cell it started or stopped with isPlayed.
class Player : public QObject, public OrvBase
{
    Q_OBJECT
public:
    explicit Player(QObject *parent = nullptr);
    ~Player() override;

    // Peak levels (left, right) for the meters; false when the kind has none.
    virtual bool meterLevels(float *levels);
    virtual QString typeKey();

    void setMasterOn(bool on);

    // The track's on switch as the player sees it.
    bool masterOn = true;
    // Cue-table cell of the clip on channel A (0) and B (1).
    int channelRows[2] = {-1, -1};
    int channelColumns[2] = {-1, -1};
    // Channel the last play used: false = A, true = B.
    bool channelFlag = false;

signals:
    void isPlayed(int row, int column, bool play);
    void masterOnChanged(bool master);
    void needParameterChanged(QPointer<QObject> obj, qreal val) override;
    void needIdChanged(QPointer<QObject> ptr, QUuid id = QUuid::createUuid()) override;

public slots:
    virtual void refreshParameter() = 0;
    virtual bool play(QVariantHash clip, bool withfade = true) = 0;
    virtual void Rec(QVariantHash clip) = 0;
    virtual void stop(qreal timeout = -1.0) = 0;
    virtual void stopAll(qreal timeout = -1.0) = 0;
    virtual void pause(bool pause = true) = 0;

protected:
    // Flips channelFlag and takes "row" and "column" of a payload into the
    // channel now named (the bookkeeping of the kinds without their own).
    void noteChannel(const QVariantHash &clip);
};
