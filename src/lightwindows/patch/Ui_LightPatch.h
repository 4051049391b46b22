#pragma once

// The light patch dock's form: a fixture tree and a group tree on two tabs
// and an add button, kept hidden by the host, which shows its light patch
// window in "verticalLayout_2" instead.

class QPushButton;
class QTabWidget;
class QTreeWidget;
class QVBoxLayout;
class QWidget;

class Ui_LightPatch
{
public:
    QVBoxLayout *verticalLayout_2 = nullptr;
    QTabWidget *tabWidget = nullptr;
    QWidget *Appareil = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QTreeWidget *treeWidget = nullptr;
    QWidget *Groupe = nullptr;
    QVBoxLayout *verticalLayout1 = nullptr;
    QTreeWidget *treeWidget_2 = nullptr;
    QPushButton *addButton = nullptr;

    void setupUi(QWidget *LightPatch);
    void retranslateUi(QWidget *LightPatch);
};
