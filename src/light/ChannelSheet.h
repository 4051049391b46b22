#pragma once

#include "core/OrvWidget.h"

#include <QPointer>

namespace Orvalis::Light {
class ChannelSheetWindow;
}

// Content of the "Channels Sheet" dock: hosts a channel sheet window that
// follows the light controller and the render engine.
class ChannelSheet : public OrvWidget
{
    Q_OBJECT
public:
    explicit ChannelSheet(QWidget *parent = nullptr);
    ~ChannelSheet() override;

    // Null once the window is gone.
    Orvalis::Light::ChannelSheetWindow *sheetWindow() const;

private:
    QPointer<Orvalis::Light::ChannelSheetWindow> m_sheetWindow;
};
