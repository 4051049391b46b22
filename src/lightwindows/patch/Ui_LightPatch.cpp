/*
 * Builds the patch form's widgets and gives them their texts. setupUi creates the layouts, tabs,
 * trees and button, stores them in the public members and then calls retranslateUi, which reads
 * those members and so cannot run before it. The widgets belong to their Qt parents, so the
 * members are plain pointers that dangle once the form is deleted.
 */
#include "lightwindows/patch/Ui_LightPatch.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

void Ui_LightPatch::setupUi(QWidget *LightPatch)
{
    if (LightPatch->objectName().isEmpty())
        LightPatch->setObjectName(QStringLiteral("LightPatch"));
    LightPatch->resize(499, 343);

    verticalLayout_2 = new QVBoxLayout(LightPatch);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    tabWidget = new QTabWidget(LightPatch);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));

    // Made without a parent; addTab below hands the page to the tab widget, which then owns it.
    Appareil = new QWidget();
    Appareil->setObjectName(QStringLiteral("Appareil"));
    verticalLayout = new QVBoxLayout(Appareil);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    treeWidget = new QTreeWidget(Appareil);
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    treeWidget->setColumnCount(4);
    verticalLayout->addWidget(treeWidget);
    // The title stays empty here because retranslateUi sets it, so all the visible texts can be
    // renewed in one call.
    tabWidget->addTab(Appareil, QString());

    Groupe = new QWidget();
    Groupe->setObjectName(QStringLiteral("Groupe"));
    verticalLayout1 = new QVBoxLayout(Groupe);
    verticalLayout1->setObjectName(QStringLiteral("verticalLayout1"));
    treeWidget_2 = new QTreeWidget(Groupe);
    treeWidget_2->setObjectName(QStringLiteral("treeWidget_2"));
    treeWidget_2->setColumnCount(2);
    verticalLayout1->addWidget(treeWidget_2);
    tabWidget->addTab(Groupe, QString());

    verticalLayout_2->addWidget(tabWidget);

    addButton = new QPushButton(LightPatch);
    addButton->setObjectName(QStringLiteral("addButton"));
    verticalLayout_2->addWidget(addButton);

    retranslateUi(LightPatch);
    tabWidget->setCurrentIndex(0);
    // Looks for slots on the form named after its child objects, so it has to follow the
    // setObjectName calls.
    QMetaObject::connectSlotsByName(LightPatch);
}

void Ui_LightPatch::retranslateUi(QWidget *LightPatch)
{
    LightPatch->setWindowTitle(QCoreApplication::translate("LightPatch", "Form"));
    QTreeWidgetItem *header = treeWidget->headerItem();
    header->setText(0, QCoreApplication::translate("LightPatch", "Channel"));
    header->setText(1, QCoreApplication::translate("LightPatch", "nom"));
    header->setText(2, QCoreApplication::translate("LightPatch", "univers"));
    header->setText(3, QCoreApplication::translate("LightPatch", "adresse"));
    // The tab is found by its page, not by a fixed number, so the title stays right if tabs are
    // reordered.
    tabWidget->setTabText(tabWidget->indexOf(Appareil), QCoreApplication::translate("LightPatch", "Appareils"));
    QTreeWidgetItem *groupHeader = treeWidget_2->headerItem();
    groupHeader->setText(0, QCoreApplication::translate("LightPatch", "Num"));
    groupHeader->setText(1, QCoreApplication::translate("LightPatch", "Nom"));
    tabWidget->setTabText(tabWidget->indexOf(Groupe), QCoreApplication::translate("LightPatch", "Groupe"));
    addButton->setText(QCoreApplication::translate("LightPatch", "+"));
}
