/*
 * Defers a call until the event loop has dealt with a first paint. If no window is exposed yet, an
 * application-wide event filter waits for a widget's paint event; otherwise a zero timer is
 * enough. Both routes hang on the context object, whose end cancels the call.
 */
#include "core/AfterFirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {

// Waits for the first paint of any widget, then calls at the next event.
class FirstPaintWatch : public QObject
{
public:
    FirstPaintWatch(QObject *context, std::function<void()> call)
        : QObject(context)
        , m_call(std::move(call))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter runs before the widget paints, so the call itself must wait for the timer.
        if (!m_fired && event->type() == QEvent::Paint && watched->isWidgetType()) {
            m_fired = true;
            QCoreApplication::instance()->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                // The call may destroy the context and this watch with it; the local function
                // outlives both.
                const std::function<void()> call = std::move(m_call);
                deleteLater();
                call();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_call;
    bool m_fired = false;
};

} // namespace

void callAfterFirstPaint(QObject *context, std::function<void()> call)
{
    if (!context || !call || !QCoreApplication::instance())
        return;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    const bool shown = std::any_of(windows.cbegin(), windows.cend(), [](QWindow *window) {
        return window->isExposed();
    });
    if (shown) {
        QTimer::singleShot(0, context, std::move(call));
        return;
    }
    new FirstPaintWatch(context, std::move(call));
}
