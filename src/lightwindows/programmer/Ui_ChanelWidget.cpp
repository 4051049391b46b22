/*
 * Builds the form in one call of setupUi, which has to run before retranslateUi because the latter
 * uses the tab widget and pages it creates. Pages start with object names but no titles;
 * retranslateUi supplies the titles and can be called again after a language change.
 */
#include "lightwindows/programmer/Ui_ChanelWidget.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

void Ui_ChanelWidget::setupUi(QWidget *ChanelWidget)
{
    // A name the host has already given is kept.
    if (ChanelWidget->objectName().isEmpty())
        ChanelWidget->setObjectName(QStringLiteral("ChanelWidget"));
    ChanelWidget->resize(1012, 566);
    QSizePolicy sizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    sizePolicy.setHorizontalStretch(0);
    sizePolicy.setVerticalStretch(0);
    // Carries over the host's height-for-width flag, which the fresh policy would otherwise reset.
    sizePolicy.setHeightForWidth(ChanelWidget->sizePolicy().hasHeightForWidth());
    ChanelWidget->setSizePolicy(sizePolicy);
    ChanelWidget->setContextMenuPolicy(Qt::DefaultContextMenu);

    verticalLayout = new QVBoxLayout(ChanelWidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    tabWidget = new QTabWidget(ChanelWidget);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    const auto addPage = [this](const char *name) {
        // Created without a parent; addTab hands the page to the tab widget, which then owns it.
        auto *page = new QWidget();
        page->setObjectName(QString::fromLatin1(name));
        tabWidget->addTab(page, QString());
        return page;
    };
    Dimmer = addPage("Dimmer");
    Position = addPage("Position");
    Color = addPage("Color");
    Beam = addPage("Beam");
    Focus = addPage("Focus");
    Control = addPage("Control");
    verticalLayout->addWidget(tabWidget);

    retranslateUi(ChanelWidget);
    tabWidget->setCurrentIndex(0);
    // Matches slots to children by object name, so it has to come after all names are set.
    QMetaObject::connectSlotsByName(ChanelWidget);
}

void Ui_ChanelWidget::retranslateUi(QWidget *ChanelWidget)
{
    ChanelWidget->setWindowTitle(QCoreApplication::translate("ChanelWidget", "Form"));
    // Tabs are looked up by page, so the titles stay right if the order changes.
    tabWidget->setTabText(tabWidget->indexOf(Dimmer), QCoreApplication::translate("ChanelWidget", "Dimmer"));
    tabWidget->setTabText(tabWidget->indexOf(Position), QCoreApplication::translate("ChanelWidget", "Position"));
    tabWidget->setTabText(tabWidget->indexOf(Color), QCoreApplication::translate("ChanelWidget", "Color"));
    tabWidget->setTabText(tabWidget->indexOf(Beam), QCoreApplication::translate("ChanelWidget", "Beam"));
    tabWidget->setTabText(tabWidget->indexOf(Focus), QCoreApplication::translate("ChanelWidget", "Focus"));
    tabWidget->setTabText(tabWidget->indexOf(Control), QCoreApplication::translate("ChanelWidget", "Control"));
}
