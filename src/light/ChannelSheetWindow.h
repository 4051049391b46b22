#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;

namespace Orvalis::Light {

class LightController;
class LightPatch;
class LightProgrammer;
class LightRenderEngine;

// The channel sheet: what the render engine puts out, refreshed by a timer
// while the window follows the controller's patch and programmer, the
// render engine and the controller.
class ChannelSheetWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RefreshIntervalMs = 100;

    explicit ChannelSheetWindow(QWidget *parent = nullptr);
    ~ChannelSheetWindow() override;

    // Follows the process-wide controller and render engine and starts the
    // refresh timer; connects again from scratch when already connected.
    void connectSources();
    // A connected sheet filling host, for the dock contents that show one.
    static ChannelSheetWindow *fillHost(QWidget *host);
    // Stops the refresh timer and drops every connection; safe to repeat.
    void disconnectSources();
    bool isConnected() const { return m_connected; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void markDirty() { m_dirty = true; }
    void refresh();

    QLabel *m_label = nullptr;
    QTimer *m_refreshTimer = nullptr;
    QPointer<LightPatch> m_patch;
    QPointer<LightRenderEngine> m_engine;
    QPointer<LightProgrammer> m_programmer;
    QPointer<LightController> m_controller;
    bool m_connected = false;
    bool m_dirty = false;
};

} // namespace Orvalis::Light
