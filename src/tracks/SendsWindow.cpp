/*
 * Shows a scrollable grid of send knobs that starts empty and is filled through setNbSends or
 * addSends. The list object is created at the end of setupForm, and the other methods rely on it.
 * A knob's change reaches setSend, which resolves the position through the list and emits
 * sendChanged only when one is found.
 */
#include "tracks/SendsWindow.h"

#include "core/Factory.h"
#include "core/OrvContainer.h"
#include "core/controls/ScrollArea.h"
#include "core/controls/Slider.h"
#include "tracks/SendFaderList.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <algorithm>

SendsWindow::SendsWindow(QWidget *parent)
    : OrvWindow(parent)
{
    m_nbSends = 0;
    setupForm();
    if (m_factory)
        m_factory->connectChild();
}

SendsWindow::~SendsWindow() = default;

void SendsWindow::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("SendsWindow"));
    resize(586, 376);

    m_verticalLayout = new QVBoxLayout(this);
    m_verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_scrollArea = new ScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("sendScrollArea"));
    m_scrollArea->setWidgetResizable(true);
    m_contents = new OrvContainer();
    m_contents->setObjectName(QStringLiteral("sendsContents"));
    m_contents->setGeometry(0, 0, 562, 352);
    m_sendLayout = new QGridLayout(m_contents);
    m_sendLayout->setObjectName(QStringLiteral("sendLayout"));
    m_scrollArea->setContent(m_contents);
    m_verticalLayout->addWidget(m_scrollArea);

    // The content and its grid must exist by now, because the list creates its knobs as children
    // of the one and places them on the other.
    m_faders = std::make_unique<SendFaderList>(m_contents, m_sendLayout);
    retranslateUi();
}

void SendsWindow::retranslateUi()
{
    setWindowTitle(tr("Sends"));
}

int SendsWindow::sendCount() const
{
    return m_faders->count();
}

Slider *SendsWindow::sendAt(int index) const
{
    return m_faders->at(index);
}

Slider *SendsWindow::sendById(const QUuid &id) const
{
    return m_faders->byId(id);
}

void SendsWindow::addSends(int index)
{
    Slider *fader = m_faders->insert(index);
    // insert returns null once the content widget is gone, leaving nothing to connect.
    if (fader)
        connect(fader, SIGNAL(valueChanged(qreal)), this, SLOT(setSend(double)));
}

void SendsWindow::setNbSends(int nbSpeakers)
{
    m_nbSends = nbSpeakers;
    // Appending fills the grid row by row: going from 0 to 6 knobs fills row 0 and the first two
    // columns of row 1.
    while (m_faders->count() < nbSpeakers)
        addSends(-1);
    // Dropped knobs stay on the grid; setSend no longer finds them. A
    // negative count empties the list.
    while (m_faders->count() > std::max(nbSpeakers, 0))
        m_faders->takeLast();
}

void SendsWindow::setSend(double val, int index)
{
    // sender() names the knob only while its signal is being delivered, so a direct call must pass
    // an index of 0 or more to be placed.
    const int pos = m_faders->apply(val, index, sender());
    if (pos >= 0)
        emit sendChanged(val, pos);
}
