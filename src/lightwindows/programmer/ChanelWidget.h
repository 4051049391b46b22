#pragma once

#include "core/OrvWidget.h"

#include <QPointer>

#include <memory>

class Ui_ChanelWidget;

namespace Orvalis::Light {
class ChannelWindow;
class LightPatch;
class LightProgrammer;
class LightSelectionManager;
} // namespace Orvalis::Light

// Dock content of the light control dock: hosts the encoder window and
// passes on its palette and cue requests. The window is made anew on a
// language change; connections to this widget's signals stay.
class ChanelWidget : public OrvWidget
{
    Q_OBJECT
public:
    explicit ChanelWidget(QWidget *parent = nullptr);
    ~ChanelWidget() override;

    Ui_ChanelWidget *form() const { return m_ui.get(); }

    // Null while the window is being replaced.
    Orvalis::Light::ChannelWindow *channelWindow() const;
    // The hosted window's model; null without a window.
    Orvalis::Light::LightPatch *patch() const;
    Orvalis::Light::LightProgrammer *programmer() const;
    Orvalis::Light::LightSelectionManager *selectionManager() const;
    // Asks the light controller to feed the render engine.
    void connectChannelWindow();

    // Texts again, then a new window in the new language.
    void retranslateUi() override;

signals:
    void storePaletteRequested();
    void recordCueRequested();

private:
    void rebuildChannelWindow();

    std::unique_ptr<Ui_ChanelWidget> m_ui;
    QPointer<Orvalis::Light::ChannelWindow> m_channelWindow;
};
