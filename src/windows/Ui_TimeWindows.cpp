/*
 * Builds a dialog with a time editor on the left, a column of four toggle buttons beside it and OK
 * and Cancel below. setupUi creates the widgets, has retranslateUi set the texts, and then
 * connects the button box to the dialog's accept and reject. The form only holds the state: the
 * caller reads the time and the checked buttons once the dialog closes.
 */
#include "windows/Ui_TimeWindows.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Makes a toggle button owned by the dialog. The caller still has to place it in a layout, and the
// name must be Latin-1 text.
QPushButton *choiceButton(QDialog *host, const char *name, bool checked)
{
    auto *button = new QPushButton(host);
    button->setObjectName(QString::fromLatin1(name));
    // Must come before setChecked, which has no effect on a button that is not checkable.
    button->setCheckable(true);
    button->setChecked(checked);
    return button;
}

} // namespace

void Ui_TimeWindows::setupUi(QDialog *TimeWindows)
{
    if (TimeWindows->objectName().isEmpty())
        TimeWindows->setObjectName(QStringLiteral("TimeWindows"));
    TimeWindows->resize(400, 300);

    verticalLayout = new QVBoxLayout(TimeWindows);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));

    timeEdit = new QTimeEdit(TimeWindows);
    timeEdit->setObjectName(QStringLiteral("timeEdit"));
    horizontalLayout_2->addWidget(timeEdit);

    verticalLayout_2 = new QVBoxLayout();
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    // In and Out start pressed, DIn and Dout released. The buttons share no exclusive group, so
    // any combination can be chosen, including none.
    inButton = choiceButton(TimeWindows, "inButton", true);
    verticalLayout_2->addWidget(inButton);
    outButton = choiceButton(TimeWindows, "outButton", true);
    verticalLayout_2->addWidget(outButton);
    dinButton = choiceButton(TimeWindows, "dinButton", false);
    verticalLayout_2->addWidget(dinButton);
    doutButton = choiceButton(TimeWindows, "doutButton", false);
    verticalLayout_2->addWidget(doutButton);
    horizontalLayout_2->addLayout(verticalLayout_2);
    verticalLayout->addLayout(horizontalLayout_2);

    buttonBox = new QDialogButtonBox(TimeWindows);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    verticalLayout->addWidget(buttonBox);

    retranslateUi(TimeWindows);
    // These two connections are what close the dialog: OK ends it with the Accepted result, Cancel
    // with Rejected.
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, TimeWindows, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, TimeWindows, &QDialog::reject);
    QMetaObject::connectSlotsByName(TimeWindows);
}

void Ui_TimeWindows::retranslateUi(QDialog *TimeWindows)
{
    TimeWindows->setWindowTitle(QCoreApplication::translate("TimeWindows", "Dialog"));
    // The format also decides which parts can be edited: minutes, seconds and the fraction, but no
    // hours. The double quotes are shown as they are, so 1 minute 5 seconds begins 01"05". As the
    // format is translatable, a translation has to keep the mm, ss and z fields.
    timeEdit->setDisplayFormat(QCoreApplication::translate("TimeWindows", "mm\"ss\"z"));
    inButton->setText(QCoreApplication::translate("TimeWindows", "In"));
    outButton->setText(QCoreApplication::translate("TimeWindows", "Out"));
    dinButton->setText(QCoreApplication::translate("TimeWindows", "DIn"));
    doutButton->setText(QCoreApplication::translate("TimeWindows", "Dout"));
}
