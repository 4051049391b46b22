/*
 * Builds the small form of one channel cell and fills in its texts. setupUi() sets the palette,
 * stacks the two labels in a vertical layout, then calls retranslateUi() for the wording.
 * retranslateUi() can run again after a language change, but not before setupUi(), because it
 * dereferences both labels.
 */
#include "lightwindows/sheets/Ui_LightChanel.h"

#include "core/controls/Label.h"

#include <QCoreApplication>
#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

void Ui_LightChanel::setupUi(QWidget *LightChanel)
{
    // A name already given by the caller is kept.
    if (LightChanel->objectName().isEmpty())
        LightChanel->setObjectName(QStringLiteral("LightChanel"));
    LightChanel->resize(47, 59);

    const QColor white(255, 255, 255);
    const QColor grey(149, 149, 149);
    QPalette palette = LightChanel->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, white);
        palette.setColor(group, QPalette::Window, grey);
    }
    // A disabled cell loses its white base: base and window are then the same grey.
    palette.setColor(QPalette::Disabled, QPalette::Base, grey);
    palette.setColor(QPalette::Disabled, QPalette::Window, grey);
    LightChanel->setPalette(palette);

    // Constructing the layout with the widget installs it there, so no setLayout() call is needed.
    verticalLayout = new QVBoxLayout(LightChanel);
    verticalLayout->setSpacing(5);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    LightChanelLabel = new Label(LightChanel);
    LightChanelLabel->setObjectName(QStringLiteral("LightChanelLabel"));
    LightChanelLabel->setAlignment(Qt::AlignCenter);
    LightChanelLabel->setIsValuable(false);
    LightChanelLabel->setIsAutomable(false);
    LightChanelLabel->setIsReadable(true);
    verticalLayout->addWidget(LightChanelLabel);

    LightValueLabel = new Label(LightChanel);
    LightValueLabel->setObjectName(QStringLiteral("LightValueLabel"));
    LightValueLabel->setAlignment(Qt::AlignCenter);
    LightValueLabel->setIsValuable(true);
    LightValueLabel->setIsAutomable(true);
    LightValueLabel->setIsReadable(true);
    verticalLayout->addWidget(LightValueLabel);

    retranslateUi(LightChanel);
    // Matches slots to child widgets by object name, so it has to come after the setObjectName()
    // calls above.
    QMetaObject::connectSlotsByName(LightChanel);
}

void Ui_LightChanel::retranslateUi(QWidget *LightChanel)
{
    LightChanel->setWindowTitle(QCoreApplication::translate("LightChanel", "Form"));
    LightChanel->setAccessibleName(QCoreApplication::translate("LightChanel", "Channel"));
    LightChanelLabel->setAccessibleName(QCoreApplication::translate("LightChanel", "chanelNum"));
    LightChanelLabel->setText(QCoreApplication::translate("LightChanel", "1"));
    LightValueLabel->setAccessibleName(QCoreApplication::translate("LightChanel", "chanelValue"));
    LightValueLabel->setText(QCoreApplication::translate("LightChanel", "0"));
}
