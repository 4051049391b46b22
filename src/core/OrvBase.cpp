/*
 * Gives an object an ID, passes load and save on to its factory, and lets a value sent to a path
 * drive one of its actions. The QObject or QWidget side is reached by dynamic_cast, so asQObject()
 * and asWidget() give null when the object has none. Changes of value or ID are announced through
 * needParameterChanged() and needIdChanged(), which do nothing here.
 */
#include "core/OrvBase.h"

#include "core/Factory.h"

#include <QAction>
#include <QWidget>

OrvBase::OrvBase()
    : m_ID(QUuid::createUuid())
{
}

OrvBase::~OrvBase() = default;

QString OrvBase::load(const QJsonObject &object)
{
    // Without a factory nothing is read; the returned string is null either way.
    if (m_factory)
        m_factory->load(object);
    return QString();
}

QString OrvBase::save(QJsonObject &object)
{
    if (m_factory)
        m_factory->save(object);
    return QString();
}

QMap<QString, QPointer<QObject>> OrvBase::getControlableParameters()
{
    return {};
}

void OrvBase::setControlableParameters(const QString &path, qreal value)
{
    // Only a disabled widget is turned away here; an object that is no widget goes on.
    const QPointer<QWidget> widget = asWidget();
    if (widget && !widget->isEnabled())
        return;
    if (!m_automAble || !m_addID)
        return;
    // The path is the ID as QUuid::toString() writes it, braces included, then "/" and the
    // action's text. Anything after a second "/" is ignored.
    if (!path.startsWith(m_ID.toString()))
        return;
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() < 2)
        return;
    const QPointer<QObject> self = asQObject();
    if (!self)
        return;
    QAction *action = nullptr;
    // Searches direct children only; the text must match exactly, and the first match is taken.
    for (QObject *child : self->children()) {
        auto *candidate = qobject_cast<QAction *>(child);
        if (candidate && candidate->text() == parts.at(1)) {
            action = candidate;
            break;
        }
    }
    if (!action)
        return;
    if (action->isCheckable()) {
        // Any value above 0 checks the action; 0 and below uncheck it.
        action->setChecked(value > 0);
        return;
    }
    if (value > 0) {
        const QVariantHash data = action->data().toHash();
        const QVariant lunched = data.value(QStringLiteral("lunched"));
        if (!data.contains(QStringLiteral("lunched")) || lunched.isNull() || lunched == QVariant(false)) {
            action->setData(true);
            action->activate(QAction::Trigger);
        }
    }
}

void OrvBase::notifyParameterChanged(QPointer<QObject> object, qreal value)
{
    needParameterChanged(object, value);
}

void OrvBase::notifyIdChanged(QObject *object)
{
    needIdChanged(QPointer<QObject>(object), m_ID);
}

QPointer<QObject> OrvBase::asQObject()
{
    auto *object = dynamic_cast<QObject *>(this);
    if (!object)
        qWarning() << "virtual QPointer<QObject> OrvBase::asQObject()" << "return NULL";
    return QPointer<QObject>(object);
}

QPointer<QWidget> OrvBase::asWidget()
{
    auto *widget = dynamic_cast<QWidget *>(this);
    if (!widget)
        qWarning() << "virtual QPointer<QWidget> OrvBase::asWidget()" << "return NULL";
    return QPointer<QWidget>(widget);
}

OrvBase *OrvBase::base()
{
    return this;
}

void OrvBase::needParameterChanged(QPointer<QObject>, qreal)
{
}

void OrvBase::needIdChanged(QPointer<QObject>, QUuid)
{
}

void OrvBase::setID(const QUuid &id)
{
    // Stored first, so that the new ID is in place when needIdChanged() runs.
    m_ID = id;
    const QPointer<QObject> object = asQObject();
    if (object)
        needIdChanged(object, m_ID);
    else
        qWarning() << "void OrvBase::setID(const QUuid&)" << "id not set.";
}

Factory *OrvBase::factory() const
{
    return m_factory.data();
}

void OrvBase::setFactory(Factory *factory)
{
    m_factory = factory;
}

OrvBase *orvBaseOf(QObject *object)
{
    // qt_metacast() looks the base up by name and returns a void pointer already adjusted to it,
    // which is why static_cast fits. A class that does not know the name gives null.
    return object ? static_cast<OrvBase *>(object->qt_metacast("OrvBase")) : nullptr;
}
