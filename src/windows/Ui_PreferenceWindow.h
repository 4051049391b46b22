#pragma once

// The preferences window's form: a tab widget with the empty Audio, Light
// and Video pages that the window fills.

class QTabWidget;
class QVBoxLayout;
class QWidget;

class Ui_PreferenceWindow
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    QTabWidget *tabWidget = nullptr;
    QWidget *Audio = nullptr;
    QWidget *Light = nullptr;
    QWidget *Video = nullptr;

    void setupUi(QWidget *PreferenceWindow);
    void retranslateUi(QWidget *PreferenceWindow);
};
