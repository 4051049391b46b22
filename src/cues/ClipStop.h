#pragma once

#include "cues/Clip.h"

class ManualCrossfadeCleanup;

// Stop cell of a track column: shows only its Stop button. Playing it asks
// the table to stop the column's other clips; stopping it asks the table to
// stop every clip of the column.
class ClipStop : public Clip
{
    Q_OBJECT
public:
    explicit ClipStop(QWidget *parent = nullptr);
    ~ClipStop() override;

    // Consulted by play while the master strip runs a manual crossfade;
    // null (the default) when nothing is installed.
    static void setCrossfadeCleanup(ManualCrossfadeCleanup *cleanup);
    static ManualCrossfadeCleanup *crossfadeCleanup();

public slots:
    void play(bool withoutfade = false) override;
    void stop(double timeout = -1, double delayout = -1) override;
    void setTimeVisible(bool visible) override;

protected:
    void controlsMade() override;
};
