#pragma once

#include "core/OrvWidget.h"

#include <QPointer>

namespace Orvalis::Light {
class ChannelSheetWindow;
class LightPatch;
class LightRenderEngine;
class LightSelectionManager;
} // namespace Orvalis::Light

// Places one channel sheet window in the show layout, bound to the
// process-wide light controller and render engine. A language change
// replaces the window by a new one.
class ChannelSheet : public OrvWidget
{
    Q_OBJECT
public:
    explicit ChannelSheet(QWidget *parent = nullptr);
    ~ChannelSheet() override;

    // Deletes the hosted window at once and places a new, bound one.
    void rebuildWindow();
    void retranslateUi() override;
    // Null while the window is being replaced.
    Orvalis::Light::ChannelSheetWindow *channelSheetWindow() const;

    void setRenderEngine(Orvalis::Light::LightRenderEngine *engine);
    void setPatch(Orvalis::Light::LightPatch *patch);
    void setSelectionManager(Orvalis::Light::LightSelectionManager *selectionManager);

private:
    QPointer<Orvalis::Light::ChannelSheetWindow> m_window;
};
