/*
 * Shows a scrollable grid of level knobs and reports their changes with a list position. The knobs
 * live in a SendFaderList, which must exist before any other method runs, so setupForm creates it
 * before the constructor adds knobs. A moved knob calls setSend, which has the list work out the
 * position and then emits sendChanged. Saving and loading go through the same list in order, so an
 * element's place in the array decides which knob it sets.
 */
#include "tracks/OutsWindow.h"

#include "core/Factory.h"
#include "core/controls/ScrollArea.h"
#include "core/controls/Slider.h"
#include "tracks/SendFaderList.h"

#include <QGridLayout>
#include <QJsonArray>
#include <QVBoxLayout>

#include <algorithm>

OutsWindow::OutsWindow(QWidget *parent)
    : OrvWindow(parent)
{
    m_nbSends = 16;
    setupForm();
    // Each i equals the current count, so every knob is appended: knob 5 lands in row 1, column 1.
    for (int i = 0; i < m_nbSends; ++i)
        addSends(i);
    if (m_factory)
        m_factory->connectChild();
}

OutsWindow::~OutsWindow() = default;

void OutsWindow::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OutsWindow"));
    resize(400, 525);

    m_verticalLayout = new QVBoxLayout(this);
    m_verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_scrollArea = new ScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("outsScrollArea"));
    m_scrollArea->setWidgetResizable(true);
    m_contents = new OrvWidget();
    m_contents->setObjectName(QStringLiteral("outsContents"));
    m_contents->setGeometry(0, 0, 376, 501);
    m_sendLayout = new QGridLayout(m_contents);
    m_sendLayout->setObjectName(QStringLiteral("sendLayout"));
    m_scrollArea->setContent(m_contents);
    m_verticalLayout->addWidget(m_scrollArea);

    m_faders = std::make_unique<SendFaderList>(m_contents, m_sendLayout);
    retranslateUi();
}

void OutsWindow::retranslateUi()
{
    setWindowTitle(tr("Out"));
    setAccessibleName(tr("Outs"));
    m_scrollArea->setAccessibleName(tr("OutScrool"));
    m_contents->setAccessibleName(tr("Outs"));
}

int OutsWindow::sendCount() const
{
    return m_faders->count();
}

Slider *OutsWindow::sendAt(int index) const
{
    return m_faders->at(index);
}

Slider *OutsWindow::sendById(const QUuid &id) const
{
    return m_faders->byId(id);
}

void OutsWindow::addSends(int index)
{
    Slider *fader = m_faders->insert(index);
    // The signal carries only the value, so setSend runs with its default index of -1 and
    // identifies the knob through sender().
    if (fader)
        connect(fader, SIGNAL(valueChanged(qreal)), this, SLOT(setSend(double)));
}

void OutsWindow::setNbSends(int nbSpeakers)
{
    m_nbSends = nbSpeakers;
    // Growing appends at the end and leaves existing knobs and their values alone; shrinking
    // deletes from the end, which also takes the widgets off the grid. Going from 16 to 18 adds
    // positions 16 and 17.
    while (m_faders->count() < nbSpeakers)
        addSends(-1);
    // A negative count empties the list.
    while (m_faders->count() > std::max(nbSpeakers, 0))
        delete m_faders->takeLast().data();
}

void OutsWindow::setSend(double val, int index)
{
    // When a call with an explicit index changes the knob, the knob's valueChanged enters this
    // slot again before apply returns. The comparison in apply keeps that inner call from setting
    // the same value once more.
    const int pos = m_faders->apply(val, index, sender());
    if (pos >= 0)
        emit sendChanged(val, pos);
}

QString OutsWindow::save(QJsonObject &object)
{
    QJsonArray outs;
    for (int i = 0; i < m_faders->count(); ++i) {
        if (Slider *fader = m_faders->at(i))
            outs.append(QJsonObject{{QStringLiteral("val"), fader->volume()}, {QStringLiteral("on"), fader->isOn()}});
    }
    object.insert(QStringLiteral("outs"), outs);
    return QString();
}

QString OutsWindow::load(const QJsonObject &object)
{
    const QJsonValue outs = object.value(QStringLiteral("outs"));
    if (!outs.isArray())
        return tr("out is not defined");

    QString errors;
    const QJsonArray elements = outs.toArray();
    // Surplus elements are ignored, and knobs beyond the end of a shorter array keep their state.
    for (int i = 0; i < elements.size() && i < m_nbSends; ++i) {
        const QJsonObject element = elements.at(i).toObject();
        Slider *fader = m_faders->at(i);
        const QJsonValue val = element.value(QStringLiteral("val"));
        // The two fields are handled independently: a missing or mistyped one adds a message,
        // while the other is still applied and the loop goes on.
        if (val.isDouble()) {
            if (fader)
                fader->setValue(val.toDouble());
        } else {
            errors += tr("no value defined for send");
        }
        const QJsonValue on = element.value(QStringLiteral("on"));
        if (on.isBool()) {
            if (fader)
                fader->setOn(on.toBool());
        } else {
            errors += tr("no on defined for send");
        }
    }
    return errors;
}
