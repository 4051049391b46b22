#include "control/OscNetworkWindow.h"

#include "control/OscApiServer.h"
#include "control/OscParameterRegistry.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

OscNetworkWindow::OscNetworkWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("OscNetworkWindow"));
    auto *layout = new QVBoxLayout(this);
    m_parameterCountLabel = new QLabel(this);
    m_parameterCountLabel->setObjectName(QStringLiteral("parameterCountLabel"));
    layout->addWidget(m_parameterCountLabel);
    layout->addStretch();
    retranslateUi();
}

void OscNetworkWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void OscNetworkWindow::retranslateUi()
{
    setWindowTitle(tr("OSC"));
    refresh();
}

void OscNetworkWindow::setServer(OscApiServer *server)
{
    if (m_bound || !server)
        return;
    m_bound = true;
    m_server = server;
    connect(server, &OscApiServer::registryRebuilt, this, &OscNetworkWindow::refresh);
    refresh();
}

void OscNetworkWindow::refresh()
{
    const int count = (m_server && m_server->registry()) ? m_server->registry()->count() : 0;
    m_parameterCountLabel->setText(tr("Registered parameters: %1").arg(count));
}
