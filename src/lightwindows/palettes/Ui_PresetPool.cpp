/*
 * Builds the tabbed form inside a widget supplied by the caller and sets its texts. Setup creates
 * the layout, the tabs and their pages first, then calls the retranslation, which can be run again
 * later to renew the texts. Setup must come first, since retranslation uses the pointers it
 * stores.
 */
#include "lightwindows/palettes/Ui_PresetPool.h"

#include "lightwindows/palettes/PresetPoolList.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

void Ui_PresetPool::setupUi(QWidget *PresetPool)
{
    if (PresetPool->objectName().isEmpty())
        PresetPool->setObjectName(QStringLiteral("PresetPool"));
    PresetPool->resize(400, 300);

    verticalLayout = new QVBoxLayout(PresetPool);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    tabWidget = new QTabWidget(PresetPool);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    // Each page gets its parent from the tab widget.
    const auto addPage = [this](const char *name) {
        auto *page = new PresetPoolList();
        // The page's constructor runs its own form setup, which fills in an empty object name;
        // this replaces it.
        page->setObjectName(QString::fromLatin1(name));
        // The tab stays untitled until retranslateUi() sets its text.
        tabWidget->addTab(page, QString());
        return page;
    };
    All = addPage("All");
    Dimmer = addPage("Dimmer");
    Position = addPage("Position");
    Color = addPage("Color");
    Beam = addPage("Beam");
    Focus = addPage("Focus");
    Control = addPage("Control");
    verticalLayout->addWidget(tabWidget);

    retranslateUi(PresetPool);
    // Tabs count from 0 in the order added, so 6 is Control; inserting or moving a page changes
    // which one this opens.
    tabWidget->setCurrentIndex(6);
    QMetaObject::connectSlotsByName(PresetPool);
}

void Ui_PresetPool::retranslateUi(QWidget *PresetPool)
{
    PresetPool->setWindowTitle(QCoreApplication::translate("PresetPool", "Form"));
    // Looking the tab up by its page keeps titles right if the tab order changes.
    tabWidget->setTabText(tabWidget->indexOf(All), QCoreApplication::translate("PresetPool", "All"));
    tabWidget->setTabText(tabWidget->indexOf(Dimmer), QCoreApplication::translate("PresetPool", "Dimmer"));
    tabWidget->setTabText(tabWidget->indexOf(Position), QCoreApplication::translate("PresetPool", "Position"));
    tabWidget->setTabText(tabWidget->indexOf(Color), QCoreApplication::translate("PresetPool", "Color"));
    tabWidget->setTabText(tabWidget->indexOf(Beam), QCoreApplication::translate("PresetPool", "Beam"));
    tabWidget->setTabText(tabWidget->indexOf(Focus), QCoreApplication::translate("PresetPool", "Focus"));
    tabWidget->setTabText(tabWidget->indexOf(Control), QCoreApplication::translate("PresetPool", "Control"));
}
