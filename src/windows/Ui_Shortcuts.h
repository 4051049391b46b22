#pragma once

// The shortcut editor's form: filter field, action tree and the button row.
// The widgets belong to the host; this record only points at them.

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QSpacerItem;
class QTreeWidget;
class QVBoxLayout;
class QWidget;

class Ui_Shortcuts
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    QLineEdit *filterEdit = nullptr;
    QTreeWidget *shortcutTree = nullptr;
    QHBoxLayout *buttonLayout = nullptr;
    QPushButton *importButton = nullptr;
    QPushButton *exportButton = nullptr;
    QPushButton *disableButton = nullptr;
    QPushButton *resetButton = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;

    void setupUi(QWidget *host);
    void retranslateUi(QWidget *host);
};
