/*
 * Sets up a bare widget with a starting size and an empty vertical layout. An object name that is
 * already set is kept, and the texts can be set again later.
 */
#include "control/OscWindow.h"

#include "core/Factory.h"

#include <QMetaObject>
#include <QVBoxLayout>

OscWindow::OscWindow(QWidget *parent)
    : OrvWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OscWindow"));
    resize(400, 300);
    m_verticalLayout = new QVBoxLayout(this);
    m_verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    retranslateUi();
    QMetaObject::connectSlotsByName(this);
    if (m_factory)
        m_factory->connectChild();
}

void OscWindow::retranslateUi()
{
    setWindowTitle(tr("Form"));
    setAccessibleName(tr("osc"));
}
