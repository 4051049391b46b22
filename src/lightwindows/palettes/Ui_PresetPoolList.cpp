/*
 * Puts a fixed-size table without items into the caller's widget through a one-cell grid layout.
 * Setup creates the table before setting the window title, the only text that retranslation
 * renews.
 */
#include "lightwindows/palettes/Ui_PresetPoolList.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QWidget>

void Ui_PresetPoolList::setupUi(QWidget *PresetPoolList)
{
    if (PresetPoolList->objectName().isEmpty())
        PresetPoolList->setObjectName(QStringLiteral("PresetPoolList"));
    PresetPoolList->resize(400, 300);

    gridLayout = new QGridLayout(PresetPoolList);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    tableWidget = new QTableWidget(PresetPoolList);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setRowCount(8);
    tableWidget->setColumnCount(8);
    // Once a dragged column reaches its minimum width, the resize carries on into the columns
    // after it.
    tableWidget->horizontalHeader()->setCascadingSectionResizes(true);
    gridLayout->addWidget(tableWidget, 0, 0, 1, 1);

    retranslateUi(PresetPoolList);
    QMetaObject::connectSlotsByName(PresetPoolList);
}

void Ui_PresetPoolList::retranslateUi(QWidget *PresetPoolList)
{
    PresetPoolList->setWindowTitle(QCoreApplication::translate("PresetPoolList", "Form"));
}
