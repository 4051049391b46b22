#include "core/WidgetColours.h"

#include <QColor>
#include <QPalette>
#include <QStringList>
#include <QWidget>

namespace {

QString sheetColour(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(rgb.red()).arg(rgb.green()).arg(rgb.blue()).arg(rgb.alpha());
}

} // namespace

namespace WidgetColours {

void set(QWidget *widget, const QColor &text, const QColor &background)
{
    if (!widget)
        return;
    QPalette palette = widget->palette();
    QStringList rules;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        if (text.isValid()) {
            palette.setColor(group, QPalette::WindowText, text);
            palette.setColor(group, QPalette::Text, text);
        }
        if (background.isValid()) {
            palette.setColor(group, QPalette::Window, background);
            palette.setColor(group, QPalette::Base, background);
        }
    }
    if (text.isValid())
        rules << QStringLiteral("color: %1;").arg(sheetColour(text));
    if (background.isValid())
        rules << QStringLiteral("background-color: %1;").arg(sheetColour(background));
    const QString sheet = rules.join(QLatin1Char(' '));
    // Setting a sheet re-polishes the widget: only when it changes.
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
    widget->setPalette(palette);
}

} // namespace WidgetColours
