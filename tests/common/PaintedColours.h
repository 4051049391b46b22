#pragma once

// What a widget really paints: its pixels, read back from grab(), and the
// application's style sheet as the program applies it at start-up.

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdlib>

namespace PaintedColours {

// Pixels of the image within a few steps of the colour (antialiased edges
// blend into the background; the strokes' cores keep the colour).
inline int pixelsNear(const QImage &image, const QColor &colour)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor c = rgb.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= 40 && std::abs(c.green() - colour.green()) <= 40
                && std::abs(c.blue() - colour.blue()) <= 40)
                ++count;
        }
    }
    return count;
}

inline int pixelsNear(QWidget *widget, const QColor &colour)
{
    return pixelsNear(widget->grab().toImage(), colour);
}

// Applies the program's bundled style sheet for the scope of the object and
// puts back the one before; ok() is false when the sheet cannot be read.
class AppStyleSheet
{
public:
    AppStyleSheet()
        : m_before(qApp->styleSheet())
    {
        QFile file(QStringLiteral(":/styles/orvalis_dark.qss"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return;
        qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
        m_ok = true;
    }
    ~AppStyleSheet() { qApp->setStyleSheet(m_before); }
    AppStyleSheet(const AppStyleSheet &) = delete;
    AppStyleSheet &operator=(const AppStyleSheet &) = delete;
    bool ok() const { return m_ok; }

private:
    QString m_before;
    bool m_ok = false;
};

} // namespace PaintedColours
