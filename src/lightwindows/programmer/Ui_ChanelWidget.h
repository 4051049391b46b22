#pragma once

// The encoder dock's form: a vertical layout and a placeholder tab widget
// with one empty page per parameter family. The host hides the tabs and
// shows its encoder window in the layout instead.

class QTabWidget;
class QVBoxLayout;
class QWidget;

class Ui_ChanelWidget
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    QTabWidget *tabWidget = nullptr;
    QWidget *Dimmer = nullptr;
    QWidget *Position = nullptr;
    QWidget *Color = nullptr;
    QWidget *Beam = nullptr;
    QWidget *Focus = nullptr;
    QWidget *Control = nullptr;

    void setupUi(QWidget *ChanelWidget);
    void retranslateUi(QWidget *ChanelWidget);
};
