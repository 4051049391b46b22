#pragma once

class QKeyEvent;
class QObject;
class QWidget;

// Who gets a key the program also has as a shortcut. While the focus is in
// something that takes text (a field, an open cell editor, a table marked
// as taking typed values while typing edits it, anything in a dialog), the
// keys a text field uses are the field's: letters, digits, punctuation,
// Space, Return, Backspace, Delete, arrows, Home and End. Keys no field
// uses (function keys, keys with Ctrl, Alt or Meta, Shift+Space) stay the
// shortcuts', even where a Qt field would take them.
namespace TextKeyPolicy {

// Marks a widget (a table of typed values) as taking text, and puts the
// policy in force.
void setTakesText(QWidget *widget);

// The object, or a widget it sits in, takes typed text.
bool takesText(const QObject *object);

// A key a text field uses.
bool isTypingKey(const QKeyEvent *event);

// The key belongs to the focused object rather than to a shortcut.
bool belongsToFocus(const QObject *focus, const QKeyEvent *event);

// Puts the policy in force for the whole program, once; later calls do
// nothing.
void install();

} // namespace TextKeyPolicy
