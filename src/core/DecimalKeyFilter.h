#pragma once

class QAbstractSpinBox;

// A number box that reads "," and "." alike as its decimal point: in a
// locale that groups thousands with one of them, "2,5" typed for 2.5 would
// otherwise read 25.
void acceptEitherDecimalSeparator(QAbstractSpinBox *box);
