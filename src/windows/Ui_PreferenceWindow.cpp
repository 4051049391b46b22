/*
 * Builds a three-page tab widget inside the window it is given and then fills in the visible
 * texts. setupUi creates the pages with blank tab labels and calls retranslateUi, which needs
 * those pages to exist and can be run again alone when the language changes.
 */
#include "windows/Ui_PreferenceWindow.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

void Ui_PreferenceWindow::setupUi(QWidget *PreferenceWindow)
{
    if (PreferenceWindow->objectName().isEmpty())
        PreferenceWindow->setObjectName(QStringLiteral("PreferenceWindow"));
    PreferenceWindow->resize(400, 300);

    verticalLayout = new QVBoxLayout(PreferenceWindow);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    tabWidget = new QTabWidget(PreferenceWindow);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));

    // The pages are created without a parent because addTab hands them to the tab widget, which
    // then owns them.
    Audio = new QWidget();
    Audio->setObjectName(QStringLiteral("Audio"));
    tabWidget->addTab(Audio, QString());
    Light = new QWidget();
    Light->setObjectName(QStringLiteral("Light"));
    tabWidget->addTab(Light, QString());
    Video = new QWidget();
    Video->setObjectName(QStringLiteral("Video"));
    tabWidget->addTab(Video, QString());

    verticalLayout->addWidget(tabWidget);

    retranslateUi(PreferenceWindow);
    // Indexes start at 0, so 2 opens the window on the Video page.
    tabWidget->setCurrentIndex(2);
    QMetaObject::connectSlotsByName(PreferenceWindow);
}

void Ui_PreferenceWindow::retranslateUi(QWidget *PreferenceWindow)
{
    PreferenceWindow->setWindowTitle(QCoreApplication::translate("PreferenceWindow", "Preferences"));
    PreferenceWindow->setAccessibleName(QCoreApplication::translate("PreferenceWindow", "Preferences"));
    // The index is looked up from the page pointer, so each label stays with its page even if the
    // tabs are reordered.
    tabWidget->setTabText(tabWidget->indexOf(Audio), QCoreApplication::translate("PreferenceWindow", "Audio"));
    tabWidget->setTabText(tabWidget->indexOf(Light), QCoreApplication::translate("PreferenceWindow", "Light"));
    tabWidget->setTabText(tabWidget->indexOf(Video), QCoreApplication::translate("PreferenceWindow", "Video"));
}
