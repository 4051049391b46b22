#pragma once

// The light keypad's form: the read-only command line, the message label
// and a grid of 38 keys. The keypad lays the keys out again afterwards.

#include <QList>
#include <QString>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

class Ui_LightKeyboard
{
public:
    // A key of the pad: its object name and its (untranslated) text.
    struct Key
    {
        const char *objectName;
        const char *text;
    };
    // The keys in their final order: row index / 4, column index % 4.
    static const QList<Key> &keys();
    // The empty command line's translated hint.
    static QString placeholderText();

    QVBoxLayout *mainLayout = nullptr;
    QLineEdit *commandLine = nullptr;
    QLabel *errorLabel = nullptr;
    QGridLayout *buttonGrid = nullptr;
    QList<QPushButton *> buttons; // in the order of keys()

    void setupUi(QWidget *LightKeyboard);
    void retranslateUi(QWidget *LightKeyboard);
};
