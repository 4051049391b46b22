/*
 * Stores one point per surround input and lets callers set the two coordinates separately. Both
 * setters go through inPos, which checks the index and grows the list on demand. An index it
 * refuses leaves the stored points unchanged.
 */
#include "tracks/SurroundWindow.h"

#include "core/Factory.h"
#include "core/controls/MainBouton.h"

#include <QDebug>

SurroundWindow::SurroundWindow(QWidget *parent)
    : OrvWindow(parent)
{
    setupForm();
    m_linkInPos = false;
    m_linkOutPos = false;
    m_linkOutVol = false;
    m_inPos.resize(m_nbIn);
    if (m_factory)
        m_factory->connectChild();
}

SurroundWindow::~SurroundWindow() = default;

void SurroundWindow::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("SurroundWindow"));
    resize(600, 423);
    m_pushButton = new MainBouton(this);
    m_pushButton->setObjectName(QStringLiteral("pushButton"));
    m_pushButton->setGeometry(60, 10, 93, 28);
    retranslateUi();
    // Matches slots to children by object name, so the button has to be created and named first.
    QMetaObject::connectSlotsByName(this);
}

void SurroundWindow::retranslateUi()
{
    setWindowTitle(tr("Surround"));
    m_pushButton->setAccessibleName(tr("InLink"));
    m_pushButton->setText(tr("InIink"));
}

QPointF *SurroundWindow::inPos(int index)
{
    if (index < 0)
        return nullptr;
    if (index >= MaxInputs) {
        qWarning() << "[SurroundWindow] input index out of range" << index;
        return nullptr;
    }
    // Writing to index 5 of a two-point list grows it to six; the new points start at (0, 0).
    if (index >= m_inPos.size())
        m_inPos.resize(index + 1);
    // The pointer holds only until the list next grows, so callers use it at once and don't keep
    // it.
    return &m_inPos[index];
}

void SurroundWindow::setInPosX(double val, int index)
{
    if (QPointF *point = inPos(index))
        point->setX(val);
}

void SurroundWindow::setInPosY(double val, int index)
{
    if (QPointF *point = inPos(index))
        point->setY(val);
}
