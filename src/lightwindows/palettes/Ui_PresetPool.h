#pragma once

// The preset pool's form: a tab widget of seven preset lists, one for all
// palettes and one per parameter family; "Control" is shown first.

class PresetPoolList;
class QTabWidget;
class QVBoxLayout;
class QWidget;

class Ui_PresetPool
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    QTabWidget *tabWidget = nullptr;
    PresetPoolList *All = nullptr;
    PresetPoolList *Dimmer = nullptr;
    PresetPoolList *Position = nullptr;
    PresetPoolList *Color = nullptr;
    PresetPoolList *Beam = nullptr;
    PresetPoolList *Focus = nullptr;
    PresetPoolList *Control = nullptr;

    void setupUi(QWidget *PresetPool);
    void retranslateUi(QWidget *PresetPool);
};
