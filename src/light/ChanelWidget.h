#pragma once

#include "core/OrvWidget.h"

#include <QPointer>

namespace Orvalis::Light {
class ChannelWindow;
}

// Dock content of the light control dock: hosts the encoder window and
// passes on its palette and cue requests. The window is made anew on a
// language change; connections to this widget's signals stay.
class ChanelWidget : public OrvWidget
{
    Q_OBJECT
public:
    explicit ChanelWidget(QWidget *parent = nullptr);
    ~ChanelWidget() override;

    // Null while the window is being replaced.
    Orvalis::Light::ChannelWindow *channelWindow() const;
    // Asks the light controller to feed the render engine.
    void connectChannelWindow();

    void retranslateUi() override;

signals:
    void storePaletteRequested();
    void recordCueRequested();

private:
    void rebuildChannelWindow();

    QPointer<Orvalis::Light::ChannelWindow> m_channelWindow;
};
