/*
 * Lays out a filter field, a two-column tree and a row of buttons from top to bottom in the host
 * widget. setupUi creates everything empty and calls retranslateUi for the texts, so the latter
 * must not run first. Filling the tree, filtering it and reacting to the buttons are left to the
 * code that uses the form.
 */
#include "windows/Ui_Shortcuts.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QSpacerItem>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

void Ui_Shortcuts::setupUi(QWidget *host)
{
    // A name the host already carries is kept, so style sheets or lookups that rely on it go on
    // working.
    if (host->objectName().isEmpty())
        host->setObjectName(QStringLiteral("Shortcuts"));
    host->resize(400, 400);

    verticalLayout = new QVBoxLayout(host);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    filterEdit = new QLineEdit(host);
    filterEdit->setObjectName(QStringLiteral("filterEdit"));
    filterEdit->setClearButtonEnabled(true);
    verticalLayout->addWidget(filterEdit);

    shortcutTree = new QTreeWidget(host);
    shortcutTree->setObjectName(QStringLiteral("shortcutTree"));
    shortcutTree->setColumnCount(2);
    shortcutTree->setAlternatingRowColors(true);
    shortcutTree->setRootIsDecorated(true);
    shortcutTree->setItemsExpandable(true);
    // With sorting on, rows move to their sorted place as they are added or edited, so code that
    // fills the tree cannot count on insertion order or fixed row numbers.
    shortcutTree->setSortingEnabled(true);
    shortcutTree->header()->setVisible(true);
    verticalLayout->addWidget(shortcutTree);

    // Created without a parent; addLayout below attaches it to the vertical layout. The buttons
    // themselves are children of the host from the start.
    buttonLayout = new QHBoxLayout();
    buttonLayout->setObjectName(QStringLiteral("buttonLayout"));
    importButton = new QPushButton(host);
    importButton->setObjectName(QStringLiteral("importButton"));
    buttonLayout->addWidget(importButton);
    exportButton = new QPushButton(host);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    buttonLayout->addWidget(exportButton);
    disableButton = new QPushButton(host);
    disableButton->setObjectName(QStringLiteral("disableButton"));
    buttonLayout->addWidget(disableButton);
    resetButton = new QPushButton(host);
    resetButton->setObjectName(QStringLiteral("resetButton"));
    buttonLayout->addWidget(resetButton);
    // The expanding spacer takes up the spare width, which keeps the buttons together at the left
    // at their natural size.
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    buttonLayout->addItem(horizontalSpacer);
    verticalLayout->addLayout(buttonLayout);

    retranslateUi(host);
    // Matches slots of the form on_objectName_signal on the host with its child objects, so it
    // must follow the setObjectName calls, and renaming an object breaks such a slot.
    QMetaObject::connectSlotsByName(host);
}

void Ui_Shortcuts::retranslateUi(QWidget *host)
{
    host->setWindowTitle(QCoreApplication::translate("Shortcuts", "Shortcuts"));
    filterEdit->setPlaceholderText(QCoreApplication::translate("Shortcuts", "Search shortcuts..."));
    // The header item belongs to the tree and is only borrowed here. Column 0 holds the action and
    // column 1 its shortcut, matching the column count set in setupUi.
    QTreeWidgetItem *header = shortcutTree->headerItem();
    header->setText(1, QCoreApplication::translate("Shortcuts", "Shortcut"));
    header->setText(0, QCoreApplication::translate("Shortcuts", "Action"));
    importButton->setText(QCoreApplication::translate("Shortcuts", "Import"));
    exportButton->setText(QCoreApplication::translate("Shortcuts", "Export"));
    disableButton->setText(QCoreApplication::translate("Shortcuts", "Disable Selected"));
    resetButton->setText(QCoreApplication::translate("Shortcuts", "Reset All to Defaults"));
}
