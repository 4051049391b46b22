/*
 * Builds the about box's widgets on a host and fills in their texts. setupUi creates the logo and
 * the framed column from top to bottom, using small helpers for fonts, labels and spacers, then
 * calls retranslateUi, which only sets texts and can run again after a language change. The
 * widgets belong to the host through their Qt parents, so the form object's pointers are valid
 * only while the host lives.
 */
#include "windows/Ui_AboutWindow.h"

#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

namespace {

QFont timesFont(int pointSize)
{
    QFont font;
    font.setFamilies({QStringLiteral("Times New Roman")});
    font.setPointSize(pointSize);
    return font;
}

// The label gets its text later, in retranslateUi. The name must be Latin-1 and is what findChild
// and connectSlotsByName go by.
QLabel *textLabel(QWidget *parent, const char *name, int pointSize, Qt::Alignment alignment)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(timesFont(pointSize));
    label->setLineWidth(0);
    label->setAlignment(alignment);
    return label;
}

// The width is only a preferred size: an Expanding spacer may shrink to nothing, and it takes up
// spare room when there is some. The layout that receives the spacer owns it.
QSpacerItem *expandingSpacer(int width)
{
    return new QSpacerItem(width, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

void Ui_AboutWindow::setupUi(QWidget *AboutWindow)
{
    // A name the host already has is kept.
    if (AboutWindow->objectName().isEmpty())
        AboutWindow->setObjectName(QStringLiteral("AboutWindow"));
    AboutWindow->resize(600, 300);

    imagelabel = new QLabel(AboutWindow);
    imagelabel->setObjectName(QStringLiteral("imagelabel"));
    imagelabel->setGeometry(QRect(0, 0, 300, 300));
    imagelabel->setAutoFillBackground(false);
    imagelabel->setPixmap(QPixmap(QStringLiteral(":/images/Orvalis/images/Orvalis/logo.png")));
    // Stretches the pixmap to the 300 by 300 label without keeping its proportions, so a logo that
    // is not square would look distorted.
    imagelabel->setScaledContents(true);
    imagelabel->setWordWrap(false);
    imagelabel->setOpenExternalLinks(false);

    frame = new QFrame(AboutWindow);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setGeometry(QRect(300, 0, 301, 301));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);

    verticalLayout_2 = new QVBoxLayout(frame);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setContentsMargins(0, -1, 0, 0); // -1: the style's top margin

    orvalislabel = textLabel(frame, "orvalislabel", 16, Qt::AlignCenter);
    // font() gives a copy, so the changed font has to be set on the label again.
    QFont titleFont = orvalislabel->font();
    titleFont.setBold(false);
    orvalislabel->setFont(titleFont);
    verticalLayout_2->addWidget(orvalislabel);

    versionLayout = new QHBoxLayout();
    versionLayout->setObjectName(QStringLiteral("versionLayout"));
    // This spacer and its twin after the version share the spare width equally, which keeps the
    // two labels together in the middle.
    horizontalSpacer = expandingSpacer(40);
    versionLayout->addItem(horizontalSpacer);
    templabel = textLabel(frame, "templabel", 12, Qt::AlignCenter);
    versionLayout->addWidget(templabel);
    versionlabel = textLabel(frame, "versionlabel", 12, Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    versionLayout->addWidget(versionlabel);
    horizontalSpacer_2 = expandingSpacer(40);
    versionLayout->addItem(horizontalSpacer_2);
    verticalLayout_2->addLayout(versionLayout);

    copyrightframe = new QFrame(frame);
    copyrightframe->setObjectName(QStringLiteral("copyrightframe"));
    copyrightframe->setFrameShape(QFrame::StyledPanel);
    copyrightframe->setFrameShadow(QFrame::Raised);
    verticalLayout = new QVBoxLayout(copyrightframe);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    coyprightlabel = textLabel(copyrightframe, "coyprightlabel", 10, Qt::AlignCenter);
    coyprightlabel->setWordWrap(true);
    verticalLayout->addWidget(coyprightlabel);

    AutorLayout = new QHBoxLayout();
    AutorLayout->setObjectName(QStringLiteral("AutorLayout"));
    // The two spacers ask for 274 + 274 = 548 pixels, more than the 301 wide frame has, but they
    // shrink before the labels do.
    horizontalSpacer_3 = expandingSpacer(274);
    AutorLayout->addItem(horizontalSpacer_3);
    creatbylabel = textLabel(copyrightframe, "creatbylabel", 12, Qt::AlignCenter);
    AutorLayout->addWidget(creatbylabel);
    authorlabel = textLabel(copyrightframe, "authorlabel", 10, Qt::AlignCenter);
    authorlabel->setWordWrap(false);
    AutorLayout->addWidget(authorlabel);
    horizontalSpacer_4 = expandingSpacer(274);
    AutorLayout->addItem(horizontalSpacer_4);
    verticalLayout->addLayout(AutorLayout);

    rightlabel = textLabel(copyrightframe, "rightlabel", 10, Qt::AlignCenter);
    rightlabel->setWordWrap(true);
    verticalLayout->addWidget(rightlabel);

    verticalLayout_2->addWidget(copyrightframe);

    // Has to come after the last label is created, since it writes to each label without a null
    // check.
    retranslateUi(AboutWindow);
    QMetaObject::connectSlotsByName(AboutWindow);
}

void Ui_AboutWindow::retranslateUi(QWidget *AboutWindow)
{
    AboutWindow->setWindowTitle(QCoreApplication::translate("AboutWindow", "About Orvalis"));
    AboutWindow->setAccessibleName(QCoreApplication::translate("AboutWindow", "About"));
    orvalislabel->setText(QCoreApplication::translate("AboutWindow", "ORVALIS"));
    templabel->setText(QCoreApplication::translate("AboutWindow", "Version:"));
    // The version shown is this literal. Text set on the label from elsewhere is replaced when
    // this method runs again.
    versionlabel->setText(QCoreApplication::translate("AboutWindow", "1.0.0"));
    coyprightlabel->setText(QCoreApplication::translate("AboutWindow", "Copyright © Orvalis"));
    creatbylabel->setText(QCoreApplication::translate("AboutWindow", "Created by:"));
    authorlabel->setText(QCoreApplication::translate("AboutWindow", "Orvalis"));
    rightlabel->setText(QCoreApplication::translate("AboutWindow", "All rights reserved."));
}
