#pragma once

#include "core/OrvWidget.h"

#include <QPointer>

class Mixer;
class QHBoxLayout;
class ScrollArea;

// Scroll area holding the mixer; relays its scroll position so that the
// mixer, the cue table and the scene table scroll together. Its resizes are
// reported by the base's wasResized.
class MixerWidget : public OrvWidget
{
    Q_OBJECT
public:
    explicit MixerWidget(QWidget *parent = nullptr);
    ~MixerWidget() override;

    QPointer<Mixer> mixer() const;
    QPointer<ScrollArea> scrollArea() const;

signals:
    void scroolChanged(int step, int min, int max, int val, bool horizontal = true);

public slots:
    void setScrool(int step, int min, int max, int val, bool horizontal = true);
    void retranslateUi() override;

private:
    QHBoxLayout *m_horizontalLayout = nullptr;
    ScrollArea *m_scrollArea = nullptr;
    Mixer *m_mixer = nullptr;
};
