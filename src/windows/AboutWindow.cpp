/*
 * Shows the about form in a window that stays on top, with the version written over the form's own
 * label text. A language change runs the same text pass again.
 */
#include "windows/AboutWindow.h"

#include "windows/Ui_AboutWindow.h"

#include <QEvent>
#include <QLabel>

AboutWindow::AboutWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
    , m_ui(std::make_unique<Ui_AboutWindow>())
{
    m_ui->setupUi(this);
    m_ui->versionlabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    retranslateUi();
}

AboutWindow::~AboutWindow() = default;

void AboutWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}

// The form's texts, with the program's version in place of the form's.
void AboutWindow::retranslateUi()
{
    // The form goes first: run second, it could put its own version text back.
    m_ui->retranslateUi(this);
    m_ui->versionlabel->setText(QStringLiteral("1.3.8"));
}
