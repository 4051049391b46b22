#pragma once

// The video surfaces panel's form: a vertical layout holding the add button
// and a spacer below it; the panel inserts its own widgets between them.

class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

class Ui_VideoSurfaces
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    QPushButton *addButton = nullptr;
    QSpacerItem *verticalSpacer = nullptr;

    void setupUi(QWidget *VideoSurfaces);
    void retranslateUi(QWidget *VideoSurfaces);
};
