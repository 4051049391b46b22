#pragma once

#include "cues/Clip.h"

// Master cell of a scene in the scene table: the scene's name centred on a
// dark red field. Playing it asks for a GO of its row (sendGo).
class ClipMaster : public Clip
{
    Q_OBJECT
public:
    explicit ClipMaster(QWidget *parent = nullptr);
    ~ClipMaster() override;

signals:
    void sendGo(int row, bool withoutfade);

public slots:
    void play(bool withoutfade = false) override;
    void setName(const QString &name) override;
    void setTimeVisible(bool visible) override;

protected:
    void controlsMade() override;
};
