/*
 * Gives widgets an id, a name and JSON load and save, the last two handed to the factory made in
 * the constructor. Qt events are turned into signals that carry the size, the visibility or the
 * click. Closing hides the widget, and a language change calls retranslateUi().
 */
#include "core/OrvWidget.h"

#include "core/Factory.h"

#include <QCloseEvent>
#include <QMouseEvent>

OrvWidget::OrvWidget(QWidget *parent)
    : QWidget(parent)
    , m_ID(QUuid::createUuid())
{
    m_factory = new Factory(this);
}

OrvWidget::~OrvWidget() = default;

QString OrvWidget::load(const QJsonObject &object)
{
    // Without a factory nothing is read, and the result is an empty string in both cases.
    if (m_factory)
        m_factory->load(object);
    return QString();
}

QString OrvWidget::save(QJsonObject &object)
{
    if (m_factory)
        m_factory->save(object);
    return QString();
}

QString OrvWidget::name() const
{
    return m_name;
}

void OrvWidget::setName(const QString &name)
{
    m_name = name;
    setWindowTitle(name);
}

QMap<QString, QPointer<QObject>> OrvWidget::getControlableParameters()
{
    return {};
}

void OrvWidget::setControlableParameters(const QString &, qreal)
{
}

void OrvWidget::retranslateUi()
{
}

QSize OrvWidget::sizeHint() const
{
    return QSize(300, 300);
}

Factory *OrvWidget::factory() const
{
    return m_factory.data();
}

void OrvWidget::setFactory(QPointer<Factory> factory)
{
    m_factory = factory;
}

void OrvWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit isClicked(m_ID, event->modifiers());
    // Stored after the signal: a directly connected slot that calls keyModifiers() during
    // isClicked still gets those of the previous press, so it should use the signal's argument.
    m_keyModifiers = event->modifiers();
    QWidget::mousePressEvent(event);
}

void OrvWidget::resizeEvent(QResizeEvent *event)
{
    emit wasResized(event->size());
    QWidget::resizeEvent(event);
}

void OrvWidget::closeEvent(QCloseEvent *event)
{
    hide();
    event->ignore();
}

void OrvWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    emit visibilityChanged(false);
}

void OrvWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    emit visibilityChanged(true);
}

void OrvWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}
