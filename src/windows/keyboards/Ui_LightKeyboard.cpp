/*
 * Builds the keypad's form from one table: keys() gives an object name and a source text per key,
 * setupUi makes a button from each, and retranslateUi puts the translated text on it. The two
 * passes are tied by position alone, since buttons is filled in table order and read back by
 * index. setupUi has to run first, because retranslateUi uses the command line and the label
 * without a null check. After that, retranslateUi can run again whenever the language changes.
 */
#include "windows/keyboards/Ui_LightKeyboard.h"

#include <QCoreApplication>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

const QList<Ui_LightKeyboard::Key> &Ui_LightKeyboard::keys()
{
    // Built on the first call and shared by all forms. QT_TRANSLATE_NOOP marks a text for
    // extraction and leaves it untranslated, so its context has to match the one that
    // retranslateUi looks up; otherwise the key shows its source text.
    static const QList<Key> table = {
        {"fixtureButton", QT_TRANSLATE_NOOP("LightKeyboard", "FIXTURE")},
        {"groupButton", QT_TRANSLATE_NOOP("LightKeyboard", "GROUP")},
        {"thruButton", QT_TRANSLATE_NOOP("LightKeyboard", "THRU")},
        {"atButton", QT_TRANSLATE_NOOP("LightKeyboard", "@")},
        {"plusButton", QT_TRANSLATE_NOOP("LightKeyboard", "+")},
        {"minusButton", QT_TRANSLATE_NOOP("LightKeyboard", "-")},
        {"fullButton", QT_TRANSLATE_NOOP("LightKeyboard", "FULL")},
        {"keywordZeroButton", QT_TRANSLATE_NOOP("LightKeyboard", "ZERO")},
        {"dimmerButton", QT_TRANSLATE_NOOP("LightKeyboard", "DIMMER")},
        {"redButton", QT_TRANSLATE_NOOP("LightKeyboard", "RED")},
        {"greenButton", QT_TRANSLATE_NOOP("LightKeyboard", "GREEN")},
        {"blueButton", QT_TRANSLATE_NOOP("LightKeyboard", "BLUE")},
        {"whiteButton", QT_TRANSLATE_NOOP("LightKeyboard", "WHITE")},
        {"panButton", QT_TRANSLATE_NOOP("LightKeyboard", "PAN")},
        {"tiltButton", QT_TRANSLATE_NOOP("LightKeyboard", "TILT")},
        {"strobeButton", QT_TRANSLATE_NOOP("LightKeyboard", "STROBE")},
        {"zoomButton", QT_TRANSLATE_NOOP("LightKeyboard", "ZOOM")},
        {"focusButton", QT_TRANSLATE_NOOP("LightKeyboard", "FOCUS")},
        {"selectionButton", QT_TRANSLATE_NOOP("LightKeyboard", "SEL")},
        {"programmerButton", QT_TRANSLATE_NOOP("LightKeyboard", "PROG")},
        {"highlightButton", QT_TRANSLATE_NOOP("LightKeyboard", "HIGHLIGHT")},
        {"previousButton", QT_TRANSLATE_NOOP("LightKeyboard", "PREVIOUS")},
        {"nextButton", QT_TRANSLATE_NOOP("LightKeyboard", "NEXT")},
        {"FonctionButton", QT_TRANSLATE_NOOP("LightKeyboard", "Fn")},
        {"sevenButton", QT_TRANSLATE_NOOP("LightKeyboard", "7")},
        {"heightButton", QT_TRANSLATE_NOOP("LightKeyboard", "8")},
        {"nineButton", QT_TRANSLATE_NOOP("LightKeyboard", "9")},
        {"backspaceButton", QT_TRANSLATE_NOOP("LightKeyboard", "<-")},
        {"fourButton", QT_TRANSLATE_NOOP("LightKeyboard", "4")},
        {"fiveButton", QT_TRANSLATE_NOOP("LightKeyboard", "5")},
        {"sixButton", QT_TRANSLATE_NOOP("LightKeyboard", "6")},
        {"clearButton", QT_TRANSLATE_NOOP("LightKeyboard", "CLEAR")},
        {"oneButton", QT_TRANSLATE_NOOP("LightKeyboard", "1")},
        {"twoButton", QT_TRANSLATE_NOOP("LightKeyboard", "2")},
        {"threeButton", QT_TRANSLATE_NOOP("LightKeyboard", "3")},
        {"PleaseButton", QT_TRANSLATE_NOOP("LightKeyboard", "PLEASE")},
        {"zeroButton", QT_TRANSLATE_NOOP("LightKeyboard", "0")},
        {"pointButton", QT_TRANSLATE_NOOP("LightKeyboard", ".")},
    };
    return table;
}

// Call it once per form object: the button list is appended to and not cleared, and retranslateUi
// pairs its first items with the table.
void Ui_LightKeyboard::setupUi(QWidget *LightKeyboard)
{
    if (LightKeyboard->objectName().isEmpty())
        LightKeyboard->setObjectName(QStringLiteral("LightKeyboard"));
    LightKeyboard->resize(460, 580);

    mainLayout = new QVBoxLayout(LightKeyboard);
    mainLayout->setObjectName(QStringLiteral("mainLayout"));
    mainLayout->setSpacing(4);
    mainLayout->setContentsMargins(4, 4, 4, 4);

    commandLine = new QLineEdit(LightKeyboard);
    commandLine->setObjectName(QStringLiteral("commandLine"));
    // Stops typing and pasting into the field; code can still set its text.
    commandLine->setReadOnly(true);
    commandLine->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont monospace;
    monospace.setFamilies({QStringLiteral("Monospace")});
    monospace.setPointSize(14);
    commandLine->setFont(monospace);
    commandLine->setMinimumHeight(36);
    mainLayout->addWidget(commandLine);

    errorLabel = new QLabel(LightKeyboard);
    errorLabel->setObjectName(QStringLiteral("errorLabel"));
    errorLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // A copy of the label's own font, so the family and weight stay and the size alone changes.
    QFont small = errorLabel->font();
    small.setPointSize(10);
    errorLabel->setFont(small);
    errorLabel->setMinimumHeight(20);
    mainLayout->addWidget(errorLabel);

    buttonGrid = new QGridLayout();
    buttonGrid->setObjectName(QStringLiteral("buttonGrid"));
    buttonGrid->setSpacing(3);
    int index = 0;
    // The position in the table gives the cell: PleaseButton, index 35, lands in row 8, column 3,
    // and the last key, index 37, in row 9, column 1. A key inserted in the middle moves all those
    // after it.
    for (const Key &key : keys()) {
        auto *button = new QPushButton(LightKeyboard);
        button->setObjectName(QString::fromLatin1(key.objectName));
        buttonGrid->addWidget(button, index / 4, index % 4);
        buttons.append(button);
        ++index;
    }
    // Found by object name, so renaming the key in the table would drop this style without any
    // error.
    if (auto *please = LightKeyboard->findChild<QPushButton *>(QStringLiteral("PleaseButton")))
        please->setStyleSheet(QStringLiteral("background-color: #2a7d2a; color: white; font-weight: bold;"));
    // The grid was made without a parent; this hands it to the main layout, below the command line
    // and the label.
    mainLayout->addLayout(buttonGrid);

    // The buttons have no text until this call.
    retranslateUi(LightKeyboard);
}

QString Ui_LightKeyboard::placeholderText()
{
    return QCoreApplication::translate("LightKeyboard", "Enter command...");
}

void Ui_LightKeyboard::retranslateUi(QWidget *LightKeyboard)
{
    LightKeyboard->setWindowTitle(QCoreApplication::translate("LightKeyboard", "Light Keyboard"));
    commandLine->setPlaceholderText(placeholderText());
    // Also wipes a message that is on show when the texts are translated again.
    errorLabel->setText(QString());
    const QList<Key> &table = keys();
    // Stops at the shorter of the two lists, so a mismatch leaves keys without text rather than
    // reading past an end.
    for (int i = 0; i < buttons.size() && i < table.size(); ++i)
        buttons.at(i)->setText(QCoreApplication::translate("LightKeyboard", table.at(i).text));
}
