#pragma once

// One DMX cell's form: the channel number above its value, both centred,
// on a grey cell.

class Label;
class QVBoxLayout;
class QWidget;

class Ui_LightChanel
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    Label *LightChanelLabel = nullptr;
    Label *LightValueLabel = nullptr;

    void setupUi(QWidget *LightChanel);
    void retranslateUi(QWidget *LightChanel);
};
