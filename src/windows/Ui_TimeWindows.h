#pragma once

// The clip time dialog's form: a time editor, four checkable buttons that
// choose which times take it, and OK / Cancel.

class QDialog;
class QDialogButtonBox;
class QHBoxLayout;
class QPushButton;
class QTimeEdit;
class QVBoxLayout;

class Ui_TimeWindows
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QTimeEdit *timeEdit = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QPushButton *inButton = nullptr;
    QPushButton *outButton = nullptr;
    QPushButton *dinButton = nullptr;
    QPushButton *doutButton = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *TimeWindows);
    void retranslateUi(QDialog *TimeWindows);
};
