#pragma once

// The about box's form: the logo on the left half, a framed column with the
// product name, the version and the copyright lines on the right half. The
// host has no layout; both halves are placed by geometry.

class QFrame;
class QHBoxLayout;
class QLabel;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

class Ui_AboutWindow
{
public:
    QLabel *imagelabel = nullptr;
    QFrame *frame = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QLabel *orvalislabel = nullptr;
    QHBoxLayout *versionLayout = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    QLabel *templabel = nullptr;
    QLabel *versionlabel = nullptr;
    QSpacerItem *horizontalSpacer_2 = nullptr;
    QFrame *copyrightframe = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *coyprightlabel = nullptr;
    QHBoxLayout *AutorLayout = nullptr;
    QSpacerItem *horizontalSpacer_3 = nullptr;
    QLabel *creatbylabel = nullptr;
    QLabel *authorlabel = nullptr;
    QSpacerItem *horizontalSpacer_4 = nullptr;
    QLabel *rightlabel = nullptr;

    void setupUi(QWidget *AboutWindow);
    void retranslateUi(QWidget *AboutWindow);
};
