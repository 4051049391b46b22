/*
 * Runs one output window around a single renderer: it builds the title, places the window on its
 * screen and switches between windowed and full-screen display. The stored rectangle holds the
 * windowed placement; move and resize events update it while the window is visible and windowed,
 * and applyGeometry fits it into the screen. Calls to setFullscreen and state changes reported by
 * the window system both end in one full-screen flag, and fullscreenChanged is emitted when that
 * flag flips. presentWindow applies geometry and mode together, then takes focus.
 */
#include "video/VideoSurfaceWindow.h"

#include "video/VideoSurfaceRenderer.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QUuid>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

constexpr int kMinWidth = 640;
constexpr int kMinHeight = 360;
constexpr int kCascadeStep = 40;

// Moves and shrinks r so that it lies inside area.
QRect fittedInto(QRect r, const QRect &area)
{
    // Shrinking comes first: once the rectangle is no larger than the area, moving it in from one
    // edge cannot push the opposite edge out. In an area 1920 wide starting at 0, a rectangle 640
    // wide at x 1800 has its right edge at 2439; that edge moves to 1919 and the left one to 1280.
    if (r.width() > area.width())
        r.setWidth(area.width());
    if (r.height() > area.height())
        r.setHeight(area.height());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    return r;
}

} // namespace

bool videoTextInputHasFocus()
{
    QWidget *focus = QApplication::focusWidget();
    // Without a focus widget each cast receives null and yields null, so the answer is false.
    return qobject_cast<QLineEdit *>(focus) || qobject_cast<QTextEdit *>(focus)
           || qobject_cast<QPlainTextEdit *>(focus) || qobject_cast<QAbstractSpinBox *>(focus);
}

VideoSurfaceWindow::VideoSurfaceWindow(int index, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_id(QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_index(index)
{
    retitle();
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_TranslucentBackground, false);
    setWindowOpacity(1.0);
    setFocusPolicy(Qt::StrongFocus);
    resize(kMinWidth, kMinHeight);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_renderer = new VideoSurfaceRenderer(this);
    m_layout->addWidget(m_renderer);
    connect(m_renderer, &VideoSurfaceRenderer::surfaceActivated, this,
            [this](VideoSurface *surface) { emit surfaceActivated(m_id, surface); });

    resize(1280, 720);
    // A starting value, not yet a placement: while the flag is false, setSurfaces replaces its
    // size and applyGeometry would replace all of it.
    m_storedGeometry = geometry();
    m_hasStoredGeometry = false;
}

QScreen *VideoSurfaceWindow::assignedScreen() const
{
    return m_screen;
}

QString VideoSurfaceWindow::displayTitle() const
{
    const QString trimmed = m_name.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    // The title counts from one: index 0 without a name or surfaces reads "Render 1 - Unassigned".
    const QString surfaces = m_surfaceNames.isEmpty() ? tr("Unassigned") : m_surfaceNames.join(QStringLiteral(", "));
    return tr("Render %1 - %2").arg(m_index + 1).arg(surfaces);
}

void VideoSurfaceWindow::retitle()
{
    setWindowTitle(displayTitle());
}

void VideoSurfaceWindow::setWindowName(const QString &name)
{
    m_name = name.trimmed();
    retitle();
}

void VideoSurfaceWindow::setWindowIndex(int index)
{
    m_index = index;
    retitle();
}

void VideoSurfaceWindow::setSurfaceNames(const QStringList &names)
{
    m_surfaceNames = names;
    retitle();
}

void VideoSurfaceWindow::setScreen(QScreen *screen)
{
    m_screen = screen;
    retitle();
    // Also marks the screen the native window is created on when there is
    // none yet (separate X screens are not reachable by position).
    if (m_screen)
        QWidget::setScreen(m_screen);
    applyGeometry();
}

void VideoSurfaceWindow::setSurfaces(const QList<VideoSurface *> &surfaces)
{
    if (!m_renderer)
        return;
    m_renderer->setSurfaces(surfaces);
    m_renderer->setMinimumSize(m_renderer->minimumSizeHint().expandedTo(QSize(kMinWidth, kMinHeight)));

    const QSize wanted = m_renderer->sizeHint().expandedTo(QSize(kMinWidth, kMinHeight));
    // Falling short on either side replaces both width and height with the wanted size; setSize
    // keeps the top-left corner.
    if (!m_hasStoredGeometry || m_storedGeometry.width() < wanted.width()
        || m_storedGeometry.height() < wanted.height()) {
        m_storedGeometry.setSize(wanted);
        m_hasStoredGeometry = true;
    }

    applyGeometry();
    // applyGeometry returns early without a screen, so the size is set here to cover that case.
    resize(m_storedGeometry.size());
    if (isVisible())
        presentWindow();
}

void VideoSurfaceWindow::setWarpVisible(bool visible)
{
    m_warpVisible = visible;
    if (m_renderer)
        m_renderer->setWarpVisible(visible);
}

void VideoSurfaceWindow::setActiveSurface(VideoSurface *surface)
{
    if (m_renderer)
        m_renderer->setActiveSurface(surface);
}

VideoSurface *VideoSurfaceWindow::activeSurface() const
{
    return m_renderer ? m_renderer->activeSurface() : nullptr;
}

void VideoSurfaceWindow::applyGeometry()
{
    if (!m_screen)
        return;
    const QRect area = m_screen->availableGeometry();
    if (m_fullscreen) {
        setGeometry(area);
    } else {
        if (!m_hasStoredGeometry || !m_storedGeometry.isValid()) {
            // Each index starts one step further in: index 2 begins 80 pixels right of and below
            // the area's corner.
            const int offset = kCascadeStep * m_index;
            m_storedGeometry = QRect(area.topLeft() + QPoint(offset, offset),
                                     QSize(std::min(area.width(), kMinWidth), std::min(area.height(), kMinHeight)));
            m_hasStoredGeometry = true;
        }
        setGeometry(fittedInto(m_storedGeometry, area));
    }
    // There is no window handle until the native window exists; setScreen has then already noted
    // the screen on the widget.
    if (QWindow *handle = windowHandle(); handle && handle->screen() != m_screen)
        handle->setScreen(m_screen);
}

void VideoSurfaceWindow::presentWindow()
{
    if (!m_fullscreen) {
        if (windowState() & Qt::WindowFullScreen) {
            setWindowState(windowState() & ~Qt::WindowFullScreen);
            showNormal();
        }
        applyGeometry();
        showNormal();
    } else {
        // The geometry goes first so that the window is on its assigned screen before it turns
        // full screen.
        applyGeometry();
        setWindowState(windowState() | Qt::WindowFullScreen);
        showFullScreen();
    }
    raise();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

void VideoSurfaceWindow::setFullscreen(bool enabled)
{
    // Enabling also shows a hidden window, and a repeated call with the same value just presents
    // it again. Disabling on a hidden window takes the branch below, which changes the mode
    // without showing anything.
    if (enabled || isVisible()) {
        if (enabled != m_fullscreen) {
            // The flag is set before the window state, so the changeEvent that follows finds both
            // equal and does not emit the signal a second time.
            m_fullscreen = enabled;
            emit fullscreenChanged(enabled);
            if (!enabled)
                setWindowState(windowState() & ~Qt::WindowFullScreen);
            applyGeometry();
        }
        presentWindow();
        return;
    }
    if (m_fullscreen) {
        m_fullscreen = false;
        emit fullscreenChanged(false);
        setWindowState(windowState() & ~Qt::WindowFullScreen);
        applyGeometry();
    }
}

void VideoSurfaceWindow::toggleFullscreen()
{
    setFullscreen(!m_fullscreen);
}

void VideoSurfaceWindow::keyPressEvent(QKeyEvent *event)
{
    if (!videoTextInputHasFocus()
        && (event->key() == Qt::Key_F11
            || (event->key() == Qt::Key_F && event->modifiers() == Qt::ControlModifier))) {
        setFullscreen(!m_fullscreen);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VideoSurfaceWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Both flags are tested because they change at different moments: setFullscreen sets the
    // member before the window state, while a switch made by the window system changes the state
    // first. Skipping hidden windows keeps placements made before the first show from counting as
    // stored.
    if (!m_fullscreen && !isFullScreen() && isVisible()) {
        m_storedGeometry = geometry();
        m_hasStoredGeometry = true;
    }
}

void VideoSurfaceWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_fullscreen && !isFullScreen() && isVisible()) {
        m_storedGeometry = geometry();
        m_hasStoredGeometry = true;
    }
}

void VideoSurfaceWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange) {
        const bool full = windowState().testFlag(Qt::WindowFullScreen);
        // Catches switches that did not come through setFullscreen, such as one made by the window
        // manager.
        if (full != m_fullscreen) {
            m_fullscreen = full;
            emit fullscreenChanged(full);
        }
    } else if (event->type() == QEvent::LanguageChange) {
        retitle();
    }
    QWidget::changeEvent(event);
}
