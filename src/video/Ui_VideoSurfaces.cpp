/*
 * Builds the form on the widget it is given: setupUi creates the children, then has retranslateUi
 * fill in the texts, so the texts can be set again later without rebuilding the widgets.
 */
#include "video/Ui_VideoSurfaces.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

void Ui_VideoSurfaces::setupUi(QWidget *VideoSurfaces)
{
    if (VideoSurfaces->objectName().isEmpty())
        VideoSurfaces->setObjectName(QStringLiteral("VideoSurfaces"));
    VideoSurfaces->resize(400, 300);

    verticalLayout = new QVBoxLayout(VideoSurfaces);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    addButton = new QPushButton(VideoSurfaces);
    addButton->setObjectName(QStringLiteral("addButton"));
    verticalLayout->addWidget(addButton);
    verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout->addItem(verticalSpacer);

    retranslateUi(VideoSurfaces);
    // Slots are matched by the children's object names, so this comes after the names are set.
    QMetaObject::connectSlotsByName(VideoSurfaces);
}

void Ui_VideoSurfaces::retranslateUi(QWidget *VideoSurfaces)
{
    VideoSurfaces->setWindowTitle(QCoreApplication::translate("VideoSurfaces", "Form"));
    addButton->setText(QCoreApplication::translate("VideoSurfaces", "+"));
}
