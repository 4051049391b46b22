#pragma once

class QColor;
class QWidget;

// Colours a caller chooses for one widget. The application's style sheet
// replaces the palettes of the widgets it styles, so a colour set in the
// palette alone shows as the sheet's: these put the colour in the widget's
// palette (every colour group) and in a style sheet of the widget's own,
// which wins over the application's. That sheet is the widget's whole own
// sheet and reaches none of its children.
namespace WidgetColours {

// The text colour, and the background when valid; an invalid text colour
// leaves the text to the application.
void set(QWidget *widget, const QColor &text, const QColor &background = QColor());
// Drops the own sheet: the application's colours show again. The palette is
// the caller's to restore.
void clear(QWidget *widget);

} // namespace WidgetColours
