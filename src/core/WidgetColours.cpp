/*
 * Gives one widget its own colours by writing them both to its palette and to a style sheet on the
 * widget itself. A dynamic property marks the widgets treated so: the sheet's selector matches on
 * it, and clear acts on marked widgets alone, leaving any other widget's sheet in place.
 */
#include "core/WidgetColours.h"

#include <QColor>
#include <QPalette>
#include <QStringList>
#include <QVariant>
#include <QWidget>

namespace {

QString sheetColour(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(rgb.red()).arg(rgb.green()).arg(rgb.blue()).arg(rgb.alpha());
}

const char *const OwnColoursProperty = "orvOwnColours";

} // namespace

namespace WidgetColours {

void set(QWidget *widget, const QColor &text, const QColor &background)
{
    if (!widget)
        return;
    QPalette palette = widget->palette();
    QStringList rules;
    // Labels draw with WindowText and Window, text fields and lists with Text and Base, so both
    // pairs are set.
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
    // Matches the widget itself, not its children (a combo box's list).
    widget->setProperty(OwnColoursProperty, true);
    const QString sheet = QStringLiteral("*[%1=\"true\"] { %2 }")
                              .arg(QLatin1String(OwnColoursProperty), rules.join(QLatin1Char(' ')));
    // Setting a sheet re-polishes the widget: only when it changes.
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
    // Written after the sheet, so that re-polishing for the sheet does not have the last word on
    // the palette.
    widget->setPalette(palette);
}

void clear(QWidget *widget)
{
    if (!widget || !widget->property(OwnColoursProperty).toBool())
        return;
    // An invalid QVariant removes the property.
    widget->setProperty(OwnColoursProperty, QVariant());
    widget->setStyleSheet(QString());
}

} // namespace WidgetColours
