#pragma once

// The DMX dock's form: the universe chooser above a scroll area whose
// widget "mainWidget" receives the grid of channel cells.

class QLabel;
class QScrollArea;
class QSpinBox;
class QVBoxLayout;
class QWidget;

class Ui_DmxSheet
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *label = nullptr;
    QSpinBox *spinBoxuniverse = nullptr;
    QScrollArea *scrollArea = nullptr;
    QWidget *mainWidget = nullptr;

    void setupUi(QWidget *DmxSheet);
    void retranslateUi(QWidget *DmxSheet);
};
