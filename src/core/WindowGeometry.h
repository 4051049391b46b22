#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>

class QWidget;

// A window placed from the bytes QWidget::saveGeometry wrote.
class WindowGeometry
{
public:
    // The fields of saved geometry bytes; valid is false when the bytes are
    // not a saved geometry.
    struct Saved
    {
        bool valid = false;
        QRect frame;
        QRect normal;
        QRect geometry;
        int screen = 0;
        bool maximized = false;
        bool fullScreen = false;
        int screenWidth = 0;
    };
    static Saved parse(const QByteArray &bytes);

    // Restores saved geometry. Qt refuses a geometry saved on a screen of
    // another width (a show from a larger screen): the window then takes the
    // saved place fitted into the screen it goes to, and a log line says so.
    // False only when the bytes are not a saved geometry.
    static bool restore(QWidget *window, const QByteArray &bytes);

    // rect moved, and shrunk when needed, to lie within area; never smaller
    // than minimum. An empty rect gives the whole area.
    static QRect fitted(const QRect &rect, const QRect &area, const QSize &minimum = QSize());
};
