/*
 * Builds the form of the DMX sheet: a label, the universe spin box and a scroll area, stacked
 * vertically. setupUi must run before retranslateUi or any use of the members, which are null
 * until then.
 */
#include "lightwindows/sheets/Ui_DmxSheet.h"

#include <QCoreApplication>
#include <QLabel>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWidget>

void Ui_DmxSheet::setupUi(QWidget *DmxSheet)
{
    if (DmxSheet->objectName().isEmpty())
        DmxSheet->setObjectName(QStringLiteral("DmxSheet"));
    DmxSheet->resize(752, 489);

    verticalLayout = new QVBoxLayout(DmxSheet);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    label = new QLabel(DmxSheet);
    label->setObjectName(QStringLiteral("label"));
    verticalLayout->addWidget(label);
    spinBoxuniverse = new QSpinBox(DmxSheet);
    spinBoxuniverse->setObjectName(QStringLiteral("spinBoxuniverse"));
    // Also lifts the spin box's starting value from 0 to 1.
    spinBoxuniverse->setMinimum(1);
    spinBoxuniverse->setMaximum(16);
    verticalLayout->addWidget(spinBoxuniverse);
    scrollArea = new QScrollArea(DmxSheet);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // Lets mainWidget follow the size its layout needs, as the cells are added later.
    scrollArea->setWidgetResizable(true);
    mainWidget = new QWidget();
    mainWidget->setObjectName(QStringLiteral("mainWidget"));
    // The scroll area takes ownership of mainWidget, which was made without a parent.
    scrollArea->setWidget(mainWidget);
    verticalLayout->addWidget(scrollArea);

    retranslateUi(DmxSheet);
    QMetaObject::connectSlotsByName(DmxSheet);
}

void Ui_DmxSheet::retranslateUi(QWidget *DmxSheet)
{
    DmxSheet->setWindowTitle(QCoreApplication::translate("DmxSheet", "Form"));
    label->setText(QCoreApplication::translate("DmxSheet", "Univers"));
}
