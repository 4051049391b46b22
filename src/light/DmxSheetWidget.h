#pragma once

#include "core/OrvWidget.h"

#include <QPointer>

namespace Orvalis::Light {
class ChannelSheetWindow;
}

// Content of the "DMX Sheet" dock: a channel sheet window that follows the
// light controller and the render engine, standing in for a DMX view.
class DmxSheetWidget : public OrvWidget
{
    Q_OBJECT
public:
    explicit DmxSheetWidget(QWidget *parent = nullptr);
    ~DmxSheetWidget() override;

    // Null once the window is gone.
    Orvalis::Light::ChannelSheetWindow *sheetWindow() const;

private:
    QPointer<Orvalis::Light::ChannelSheetWindow> m_sheetWindow;
};
