/*
 * Reads the bytes QWidget::saveGeometry wrote and puts a window back from them. restore() first
 * runs them through parse(), so bytes that are no saved geometry leave the window untouched, and
 * then lets Qt do the work. When Qt refuses, it picks a screen itself and places the window with
 * fitted(). The functions share no state.
 */
#include "core/WindowGeometry.h"

#include <QDataStream>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
// What QWidget::saveGeometry writes first, and the newest layout it writes.
constexpr quint32 kMagic = 0x1D9D0CB;
constexpr quint16 kNewestMajor = 3;
} // namespace

WindowGeometry::Saved WindowGeometry::parse(const QByteArray &bytes)
{
    Saved saved;
    // Too short for the magic number; an empty array ends here as well, with valid still false.
    if (bytes.size() < 4)
        return saved;
    QDataStream stream(bytes);
    // saveGeometry writes in this stream format, so the reader has to be set to the same one.
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    stream >> magic >> major >> minor;
    if (magic != kMagic || major > kNewestMajor)
        return saved;
    qint32 screen = 0;
    quint8 maximized = 0;
    quint8 fullScreen = 0;
    stream >> saved.frame >> saved.normal >> screen >> maximized >> fullScreen;
    qint32 screenWidth = 0;
    // Later layouts append fields: 2 adds the screen width, 3 the geometry. Older bytes leave
    // screenWidth at 0 and geometry invalid.
    if (major > 1)
        stream >> screenWidth;
    if (major > 2)
        stream >> saved.geometry;
    // The stream keeps its first error, so one check covers all the reads. On truncated bytes
    // frame and normal may already be filled; only valid tells whether they count.
    if (stream.status() != QDataStream::Ok)
        return saved;
    saved.screen = screen;
    saved.maximized = maximized != 0;
    saved.fullScreen = fullScreen != 0;
    saved.screenWidth = screenWidth;
    saved.valid = true;
    return saved;
}

QRect WindowGeometry::fitted(const QRect &rect, const QRect &area, const QSize &minimum)
{
    if (!rect.isValid() || rect.isEmpty())
        return QRect(area.topLeft(), area.size().expandedTo(minimum));
    // The minimum is applied last and so wins over the area: 2500 px wide in an area of 1920
    // becomes 1920, but 2000 if that is the minimum.
    const QSize size = rect.size().boundedTo(area.size()).expandedTo(minimum);
    // right() is left + width - 1, hence the + 1. With an area from 0 to 1919 and a width of 800,
    // x = 1500 becomes 1120. The outer max keeps the left edge visible when the window is wider
    // than the area.
    const int x = std::max(area.left(), std::min(rect.x(), area.right() + 1 - size.width()));
    const int y = std::max(area.top(), std::min(rect.y(), area.bottom() + 1 - size.height()));
    return QRect(QPoint(x, y), size);
}

bool WindowGeometry::restore(QWidget *window, const QByteArray &bytes)
{
    const Saved saved = parse(bytes);
    if (!window || !saved.valid)
        return false;
    if (window->restoreGeometry(bytes))
        return true;
    const QList<QScreen *> screens = QGuiApplication::screens();
    // An index with no screen behind it now falls back to the primary screen.
    QScreen *screen = screens.value(saved.screen, QGuiApplication::primaryScreen());
    // The bytes were good, so the answer is still true although nothing was placed.
    if (!screen)
        return true;
    const QRect area = screen->availableGeometry();
    // A maximised or full-screen window returns to its normal place.
    const bool normal = saved.maximized || saved.fullScreen || !saved.geometry.isValid();
    const QRect wanted = normal ? saved.normal : saved.geometry;
    const QRect place = fitted(wanted, area, window->minimumSize());
    window->setGeometry(place);
    // Both flags are cleared first, so a state the window is in now does not survive; full screen
    // wins if both were saved.
    Qt::WindowStates states = window->windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen);
    if (saved.fullScreen)
        states |= Qt::WindowFullScreen;
    else if (saved.maximized)
        states |= Qt::WindowMaximized;
    window->setWindowState(states);
    qInfo().noquote() << QStringLiteral("[WindowGeometry] %1 saved on a screen %2 px wide: fitted to %3,%4 %5x%6 "
                                        "on %7 (%8x%9)")
                             .arg(window->objectName())
                             .arg(saved.screenWidth)
                             .arg(place.x())
                             .arg(place.y())
                             .arg(place.width())
                             .arg(place.height())
                             .arg(screen->name())
                             .arg(area.width())
                             .arg(area.height());
    return true;
}
