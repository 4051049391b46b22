#pragma once

// One page of the preset pool's form: an empty 8 x 8 table.

class QGridLayout;
class QTableWidget;
class QWidget;

class Ui_PresetPoolList
{
public:
    QGridLayout *gridLayout = nullptr;
    QTableWidget *tableWidget = nullptr;

    void setupUi(QWidget *PresetPoolList);
    void retranslateUi(QWidget *PresetPoolList);
};
