#pragma once

#include "core/OrvWidget.h"

#include <QPointer>

class QPushButton;

namespace Orvalis::Light {
class ChannelWindow;
}

// Dock content of the light control dock: hosts the channel window, with
// the buttons that ask for a palette store and a cue record.
class ChanelWidget : public OrvWidget
{
    Q_OBJECT
public:
    explicit ChanelWidget(QWidget *parent = nullptr);
    ~ChanelWidget() override;

    // Null once the window is gone.
    Orvalis::Light::ChannelWindow *channelWindow() const;
    // Connects the hosted window to the light controller's selection and
    // programmer and to the process-wide render engine.
    void connectChannelWindow();

    void retranslateUi() override;

signals:
    void storePaletteRequested();
    void recordCueRequested();

private:
    QPointer<Orvalis::Light::ChannelWindow> m_channelWindow;
    QPushButton *m_storePaletteButton = nullptr;
    QPushButton *m_recordCueButton = nullptr;
};
