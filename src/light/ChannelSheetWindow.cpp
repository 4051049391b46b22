/*
 * Shows how many values the render engine has rendered, without redrawing on each change. Signals
 * from the patch, programmer, engine and controller only set a dirty flag, and the refresh timer
 * turns that flag into at most one label update per tick. connectSources() starts this cycle and
 * disconnectSources() ends it, clearing the source pointers.
 */
#include "light/ChannelSheetWindow.h"

#include "light/LightController.h"
#include "light/LightPatch.h"
#include "light/LightProgrammer.h"
#include "light/LightRenderEngine.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace Orvalis::Light {

ChannelSheetWindow::ChannelSheetWindow(QWidget *parent)
    : QWidget(parent)
{
    m_label = new QLabel(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addStretch();

    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(RefreshIntervalMs);
    // However many changes arrive within one 100 ms interval, the label is set once; a tick with
    // no change does nothing.
    connect(m_refreshTimer, &QTimer::timeout, this, [this] {
        if (m_dirty)
            refresh();
    });
    // No engine is followed yet, so the label starts with a count of 0. The timer stays idle until
    // connectSources().
    refresh();
}

ChannelSheetWindow::~ChannelSheetWindow() = default;

void ChannelSheetWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}

ChannelSheetWindow *ChannelSheetWindow::fillHost(QWidget *host)
{
    auto *sheet = new ChannelSheetWindow(host);
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheet);
    sheet->connectSources();
    return sheet;
}

void ChannelSheetWindow::connectSources()
{
    // Without this, a second call would leave signals of the earlier sources connected and double
    // those of the same ones.
    disconnectSources();
    m_controller = LightController::instance();
    m_patch = m_controller->patch();
    m_programmer = m_controller->programmer();
    m_engine = LightRenderEngine::instance();

    if (m_patch)
        connect(m_patch, &LightPatch::patchChanged, this, &ChannelSheetWindow::markDirty);
    if (m_programmer)
        connect(m_programmer, &LightProgrammer::programmerChanged, this, &ChannelSheetWindow::markDirty);
    connect(m_engine, &LightRenderEngine::outputChanged, this, &ChannelSheetWindow::markDirty);
    connect(m_controller, &LightController::engineStarted, this, &ChannelSheetWindow::markDirty);
    connect(m_controller, &LightController::engineStopped, this, &ChannelSheetWindow::markDirty);

    m_connected = true;
    m_refreshTimer->start();
    refresh();
}

void ChannelSheetWindow::disconnectSources()
{
    m_refreshTimer->stop();
    // The casts give the four pointers one common type for the list. A source that has already
    // been destroyed reads as null and is skipped.
    for (QObject *source : {static_cast<QObject *>(m_patch), static_cast<QObject *>(m_engine),
                            static_cast<QObject *>(m_programmer), static_cast<QObject *>(m_controller)}) {
        if (source)
            disconnect(source, nullptr, this, nullptr);
    }
    m_patch = nullptr;
    m_engine = nullptr;
    m_programmer = nullptr;
    m_controller = nullptr;
    m_connected = false;
}

void ChannelSheetWindow::refresh()
{
    m_dirty = false;
    const int count = m_engine ? int(m_engine->renderedValues().values.size()) : 0;
    m_label->setText(tr("%n rendered value(s)", nullptr, count));
}

} // namespace Orvalis::Light
