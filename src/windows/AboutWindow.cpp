#include "windows/AboutWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

AboutWindow::AboutWindow(QWidget *parent)
    : QWidget(parent, Qt::Dialog)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("AboutWindow"));
    resize(600, 300);

    m_imageLabel = new QLabel(this);
    m_imageLabel->setObjectName(QStringLiteral("imagelabel"));
    m_imageLabel->setGeometry(0, 0, 300, 300);
    m_imageLabel->setScaledContents(true);
    m_imageLabel->setPixmap(QPixmap(QStringLiteral(":/images/Orvalis/images/Orvalis/favjaune.png")));

    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("frame"));
    m_frame->setGeometry(300, 0, 300, 300);
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_frame->setFrameShadow(QFrame::Raised);

    m_frameLayout = new QVBoxLayout(m_frame);
    m_frameLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_productLabel = new QLabel(m_frame);
    m_productLabel->setObjectName(QStringLiteral("label"));
    m_productLabel->setAlignment(Qt::AlignCenter);
    m_frameLayout->addWidget(m_productLabel);

    m_versionLayout = new QHBoxLayout;
    m_versionLayout->setObjectName(QStringLiteral("versionLayout"));
    m_tempLabel = new QLabel(m_frame);
    m_tempLabel->setObjectName(QStringLiteral("templabel"));
    m_versionLabel = new QLabel(m_frame);
    m_versionLabel->setObjectName(QStringLiteral("versionlabel"));
    m_versionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_versionLayout->addWidget(m_tempLabel);
    m_versionLayout->addWidget(m_versionLabel, 1);
    m_frameLayout->addLayout(m_versionLayout);

    retranslateUi();
}

AboutWindow::~AboutWindow() = default;

void AboutWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void AboutWindow::retranslateUi()
{
    setWindowTitle(tr("About Orvalis"));
    setAccessibleName(tr("About"));
    m_productLabel->setText(tr("ORVALIS"));
    m_tempLabel->setText(tr("Version:"));
    m_versionLabel->setText(QCoreApplication::applicationVersion());
}
