#pragma once

#include <QList>

class QObject;
class QWidget;

// What an audio strip needs of its surround panner: the gain list (one row
// per output, one value per input), its counts, the output limits, the
// widget to show, and an object that emits sendMatrixToPlayer(float*,int,int)
// and moved(float,float). The surround panner window implements it; the
// audio strip makes one through AudioTrack::setSurroundPannerCreator.
class SurroundPanSource
{
public:
    virtual QList<float> volumeSendMatrix() const = 0;
    virtual int inputCount() const = 0;
    virtual int outputCount() const = 0;
    virtual void setNbSortieMax(int count) = 0;
    virtual void setNbSortie(int count) = 0;
    virtual QWidget *pannerWidget() = 0;
    virtual QObject *pannerSignals() = 0;

protected:
    ~SurroundPanSource() = default;
};
